/*
 * Builds a new library part file from a prototype's sections, with a parameter list generated from
 * table fields. BuildNewGisParamList fills the shared gShpParamList from the selected fields, and
 * WriteGisParamSection turns that list into parameter records behind the subtype's.
 * CreateGisLibPart checks the name, finds the embedded library and the parent, loads the sections,
 * calls WriteGisParamSection when asked, and saves the result. With writeParams set, gShpParamList
 * must therefore be filled before CreateGisLibPart is called.
 */
#include "import/gis/GisObjectPart.h"

#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "foundation/FilePaths.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "foundation/Localization.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapefileImport.h"
#include "terrain/ElementAccess.h"

ModuleGlobal<TQ_List<SHPParamData>> gShpParamList;

namespace {

// Listed under the title in the host's settings dialog.
constexpr UInt16 kChildParamFlag = 1;

// A part's file is its name plus ".gsm" in a record of 255 units.
constexpr UInt32 kMaxObjectNameUnits = 255 - 4;

// The prefix starts a generated parameter's name. The cases match the six entries of types in
// WriteGisParamSection, so a type added there needs a prefix here: null must not reach the "%s" of
// the name.
const char* PrefixOfType(UInt32 type)
{
    switch (type) {
        case APIParT_Title:
            return "C_";
        case APIParT_Integer:
            return "I_";
        case APIParT_Length:
            return "L_";
        case APIParT_Angle:
            return "A_";
        case APIParT_RealNum:
            return "R_";
        case APIParT_CString:
            return "T_";
        default:
            return nullptr;
    }
}

// Writes no terminator: the target must be cleared beforehand, and one unit is left for its zero.
// With a capacity of 512 at most 511 units are copied.
void CopyUnits(const TQ_String& text, GSUniChar* target, UInt32 capacity)
{
    if (text.IsNull()) return;
    const UInt32 count = text.Length() < capacity - 1 ? text.Length() : capacity - 1;
    std::memcpy(target, text.Units(), count * sizeof(GSUniChar));
}

// Frees the array handles of records [first, last). A record is an array when both dimensions are
// set; otherwise value holds a number or text, and taking that for a handle would free garbage.
void DisposeArrays(API_AddParType* records, Int32 first, Int32 last)
{
    for (Int32 i = first; i < last; ++i)
        if (records[i].dim1 != 0 && records[i].dim2 != 0 && records[i].value.array != nullptr)
            BMKillHandle(&records[i].value.array);
}

}  // namespace

bool IsSafeLibPartFileName(const TQ_String& name)
{
    if (!IsSafeLibraryPartName(name) || name.Length() > kMaxObjectNameUnits) return false;
    // Trailing dots and blanks vanish from file names, so two names would meet.
    const GSUniChar last = name.GetChar(name.Length() - 1);
    if (last == '.' || last == ' ') return false;
    return name.Find(TQ_String("..")) < 0;
}

bool BuildNewGisParamList(const TQ_List<DBFFieldData>& fields)
{
    Int32 picked = 0;
    for (Int32 i = 0; i < fields.Count(); ++i)
        if (fields[i].selected) ++picked;
    TQ_List<SHPParamData>& list = *gShpParamList;
    // One entry more than the picked fields, for the title at 0: with 2 of 5 fields selected the
    // list has 3 entries and the fields go to 1 and 2.
    if (!list.Resize(picked + 1, false)) return false;
    list[0].description = LoadLocalizedString(TQ_StrGeneral + gLanguageIndex, 182);
    list[0].type = APIParT_Title;
    Int32 k = 1;
    for (Int32 i = 0; i < fields.Count(); ++i) {
        if (!fields[i].selected) continue;
        const Int16 kind = fields[i].kind;
        // kind is 0 for whole numbers, negative for decimals and positive for text;
        // ParamTypeFitsField goes by the same signs when the values are written.
        list[k].type = kind == 0 ? APIParT_Integer : kind < 0 ? APIParT_RealNum : APIParT_CString;
        list[k].description = fields[i].name;
        ++k;
    }
    return true;
}

bool WriteGisParamSection(const TQ_String& /*name*/, TQ_List<TQ_LibPartSection>& sections)
{
    TQ_LibPartSection* pard = nullptr;
    for (Int32 i = 0; i < sections.Count() && pard == nullptr; ++i)
        if (sections[i].header.sectType == API_SectParamDef) pard = &sections[i];
    if (pard == nullptr || pard->data == nullptr) return false;

    GSHandle& data = pard->data;
    const Int32 subtypeCount = gGisSubtypeParamCount > 0 ? gGisSubtypeParamCount : 0;
    const Int32 oldCount = Int32(BMGetHandleSize(data) / GSSize(sizeof(API_AddParType)));
    // The prototype's own parameters behind the subtype's give way to the
    // generated ones.
    const Int32 kept = oldCount < subtypeCount ? oldCount : subtypeCount;
    // The arrays are freed before the resize, because the records that hold their handles are then
    // cut off or overwritten.
    DisposeArrays(reinterpret_cast<API_AddParType*>(*data), kept, oldCount);

    const TQ_List<SHPParamData>& list = *gShpParamList;
    // With 10 old records, 6 of them the subtype's, and a list of 4, the arrays of records 6 to 9
    // are freed and the section ends up with 6 + 4 = 10 records.
    const Int32 newCount = kept + list.Count();
    GSHandle resized =
        BMReallocHandle(data, GSSize(newCount) * GSSize(sizeof(API_AddParType)), REALLOC_CLEAR, 0);
    if (resized == nullptr) {
        // Without the room the list keeps what it still validly holds.
        if (oldCount > kept) {
            GSHandle shrunk =
                BMReallocHandle(data, GSSize(kept) * GSSize(sizeof(API_AddParType)), 0, 0);
            if (shrunk != nullptr) data = shrunk;
        }
        return false;
    }
    data = resized;

    Int32 counters[6] = {0, 0, 0, 0, 0, 0};
    const UInt32 types[6] = {APIParT_Title, APIParT_Integer, APIParT_Length,
                             APIParT_Angle, APIParT_RealNum, APIParT_CString};
    // Dereferenced after the resize, as the block may have moved.
    auto* records = reinterpret_cast<API_AddParType*>(*data);
    for (Int32 k = 0; k < list.Count(); ++k) {
        const SHPParamData& entry = list[k];
        API_AddParType& record = records[kept + k];
        // The block may still hold an old record of the prototype here. Clearing it gives the zero
        // ends that CopyUnits and the name copy rely on, and sets both dimensions to 0, so the
        // record is no array.
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.typeID = Int32(entry.type);
        record.index = Int16(subtypeCount + k);
        record.flags = entry.type == APIParT_Title ? 0 : kChildParamFlag;
        CopyUnits(entry.description, record.uDescname, 512);
        if (entry.type == APIParT_CString)
            CopyUnits(entry.textValue, record.value.uStr, API_ParamTextUnits);
        else if (entry.type != APIParT_Title)
            record.value.real = entry.value;
        for (int t = 0; t < 6; ++t) {
            if (types[t] != entry.type) continue;
            // Each type has its own count: title, integer, text, integer become C_1, I_1, T_1,
            // I_2.
            const TQ_String number = FormatLong(++counters[t]);
            std::snprintf(record.name, sizeof record.name, "%s", PrefixOfType(entry.type));
            const size_t used = std::strlen(record.name);
            for (UInt32 u = 0; u < number.Length() && used + u + 1 < sizeof record.name; ++u)
                record.name[used + u] = char(number.GetChar(u));
        }
    }
    return true;
}

bool CreateGisLibPart(const TQ_String& name, Int32 prototypeIndex, bool writeParams)
{
    if (!IsSafeLibPartFileName(name)) return false;

    TQ_String folder;
    folder.AssignAnsi("");
    GS::Array<API_LibraryInfo> libraries;
    Int32 embedded = -1;
    if (HostEnvironment(APIEnv_GetLibrariesID, &libraries, &embedded) == NoError && embedded >= 0 &&
        embedded < Int32(libraries.GetSize())) {
        const TQ_String path = LocationToPath(libraries[UInt32(embedded)].location);
        if (!path.IsNull()) folder = path;
    }

    TQ_String parentId;
    parentId.AssignAnsi("");
    API_LibPart subtype;
    if (FindLibPartByName(TQ_String("GIS_SUBTYPE"), APILib_ObjectID, &subtype)) {
        // The found record serves for its index alone: its location is freed and the identifier
        // comes from a fresh read by index. Without the subtype parentId stays empty and the work
        // goes on.
        delete subtype.location;
        API_LibPart record;
        std::memset(static_cast<void*>(&record), 0, sizeof record);
        record.index = subtype.index;
        if (HostGetLibPart(&record) == NoError) {
            delete record.location;
            parentId = TQ_String(record.ownId, TQ_Enc_Ansi);
        }
    }

    TQ_List<TQ_LibPartSection> sections;
    if (!LoadLibPartSections(prototypeIndex, sections)) return false;
    if (writeParams) WriteGisParamSection(name, sections);
    // The generated part must not carry the prototype's 'ANCS' section.
    TQ_List<TQ_LibPartSection> kept;
    if (!AppendSectionsWithoutFirst(sections, HostRequestCode("ANCS"), kept)) return false;

    TQ_NewLibPart part;
    part.placeable = true;
    part.isTemplate = false;
    part.name = name;
    part.setParentId = true;
    const TQ_ByteText parentBytes = parentId.ToBytes(TQ_Enc_Ansi);
    part.parentId = parentBytes.bytes != nullptr ? parentBytes.bytes : "";
    const bool created = CreateLibPartFile(prototypeIndex, folder, kept, part);
    // part.parentId may view these bytes, so they stay until CreateLibPartFile has returned.
    if (parentBytes.bytes != nullptr) GS_MemoryManager_Free(parentBytes.bytes);
    return created;
}
