// Copying the fields a settings dialog marked as changed from the dialog's
// record into a record read from one of the edited objects, and whether
// any field was marked; for every element kind.
#pragma once

#include <initializer_list>

#include "params/SettingsRecords.h"

template <class Record>
void CopyFlaggedField(const UInt8* flags, Record& into, const Record& from, UInt16 id)
{
    if (flags[id] == 0) return;
    const SettingsFieldTable& table = Record::kFields;
    for (UInt16 i = 0; i < table.count; ++i) {
        const SettingsField& field = table.fields[i];
        if (field.id != id) continue;
        switch (field.access) {
            case SettingsAccess::Int:
                into.SetInt(id, from.GetInt(id));
                break;
            case SettingsAccess::Double:
                into.SetDouble(id, from.GetDouble(id));
                break;
            case SettingsAccess::Short:
                into.SetShort(id, Int16(from.GetShort(id)));
                break;
            case SettingsAccess::Text:
                into.SetText(id, from.GetText(id));
                break;
        }
    }
}

template <class Record>
void CopyFlaggedFields(const UInt8* flags, Record& into, const Record& from,
                       std::initializer_list<UInt16> ids)
{
    for (UInt16 id : ids) CopyFlaggedField(flags, into, from, id);
}

inline bool AnyFlagSet(const UInt8* flags, UInt16 count)
{
    for (UInt16 i = 0; i < count; ++i)
        if (flags[i] != 0) return true;
    return false;
}
