/*
 * Looks parts up through FindLibPartByName, frees the location of the record it gets back, and
 * hands out one value of it, the index or the identifier. Both output pointers may be null.
 */
#include "import/gis/LibPartByName.h"

#include <cstring>

bool FindLibPartIndexByName(const TQ_String& name, Int32 typeId, Int32* index)
{
    API_LibPart record;
    const bool found = FindLibPartByName(name, typeId, &record);
    if (found) delete record.location;
    const Int32 result = found ? record.index : -1;
    if (index != nullptr) *index = result;
    return result != -1;
}

bool FindLibPartUnIdByName(const TQ_String& name, Int32 typeId, TQ_String* unId)
{
    if (unId != nullptr) unId->AssignAnsi("");
    API_LibPart record;
    if (!FindLibPartByName(name, typeId, &record)) return false;
    delete record.location;
    if (unId != nullptr) {
        // ownId may fill its array without a zero end.
        const size_t length = strnlen(record.ownId, sizeof record.ownId);
        if (length > 0) *unId = TQ_String(record.ownId, UInt32(length), TQ_Enc_Ansi);
    }
    return true;
}
