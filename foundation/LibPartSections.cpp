/*
 * Moves library-part sections between the host and owned memory, and builds new parts from them.
 * Parameter sections take a separate path throughout: they are read through the host's parameter
 * utility, copied and freed together with their array handles, and turned into a section handle
 * before the host takes them. Other sections travel as text when the host supplies some, otherwise
 * as raw bytes. header.sectType decides which path applies, so it must be set before data is
 * copied or freed. Creation runs in a fixed order: create the part, add its sections, save it.
 */
#include "foundation/LibPartSections.h"

#include <cstring>

#include "APIAddon.h"
#include "APIOperations.h"
#include "foundation/LibPartLookup.h"

namespace {

// An empty source gives an empty handle, not null, so for a non-null source a null result means
// the allocation failed.
GSHandle CopyHandle(GSHandle source)
{
    if (source == nullptr) return nullptr;
    const GSSize size = BMGetHandleSize(source);
    GSHandle copy = BMAllocateHandle(size, 0, 0);
    if (copy != nullptr && size > 0) std::memcpy(*copy, *source, size_t(size));
    return copy;
}

// A parameter list with copies of its array handles; null when memory runs out.
GSHandle CopyParamHandle(GSHandle source)
{
    GSHandle copy = CopyHandle(source);
    if (copy == nullptr) return nullptr;
    const GSSize count = BMGetHandleSize(copy) / GSSize(sizeof(API_AddParType));
    auto* records = reinterpret_cast<API_AddParType*>(*copy);
    bool complete = true;
    for (GSSize i = 0; i < count; ++i) {
        API_AddParType& record = records[i];
        if (record.dim1 == 0 || record.dim2 == 0 || record.value.array == nullptr) continue;
        // The byte copy still holds the source's array handles, so each one is replaced by its own
        // copy. After a failed copy the remaining ones are set to null; otherwise disposing of the
        // partial list below would free arrays that belong to the source.
        record.value.array = complete ? CopyHandle(record.value.array) : nullptr;
        complete = complete && record.value.array != nullptr;
    }
    if (complete) return copy;
    auto* params = reinterpret_cast<API_AddParType**>(copy);
    HostDisposeLibPartParams(&params);
    return nullptr;
}

// A parameter section: the part's sizes and its current parameter list.
bool ReadParamSection(Int32 libIndex, TQ_LibPartSection& section)
{
    API_AddParType** params = nullptr;
    if (!ReadLibPartParams(libIndex, &params, &section.a, &section.b)) return false;
    // Ownership of the list passes to the section without freeing earlier data, so callers hand in
    // a section whose data is null.
    section.data = reinterpret_cast<GSHandle>(params);
    return true;
}

// Any other section: with its text when the host keeps one, else its bytes.
bool ReadOtherSection(Int32 libIndex, TQ_LibPartSection& section)
{
    GSHandle data = nullptr;
    GS::UniString text;
    GSErrCode err = HostGetLibPartSection(libIndex, &section.header, &data, &text);
    // A refusal may concern only the text, so the section is asked for once more as bytes alone.
    if (err != NoError) {
        text = GS::UniString();
        err = HostGetLibPartSection(libIndex, &section.header, &data, nullptr);
    }
    if (err != NoError) return false;
    section.data = data;
    // Text stays null unless the host gave some; the writing functions take a non-null text as the
    // sign to send text instead of data.
    if (!text.IsEmpty()) section.text = TQ_String(text);
    return true;
}

}  // namespace

bool ReadLibPartParams(Int32 libIndex, API_AddParType*** params, double* a, double* b)
{
    *params = nullptr;
    API_LibPartParams defaults{};
    if (HostGetLibPartParams(libIndex, &defaults) != NoError) return false;
    // Only the sizes a and b are wanted from this call. The list that comes with it is dropped at
    // once, and the one returned to the caller is read through the parameter utility below.
    HostDisposeLibPartParams(&defaults.params);

    API_ParamOwnerType owner{};
    owner.libInd = libIndex;
    if (HostUtility(APIAny_OpenParametersID, &owner) != NoError) return false;
    API_GetParamsType current{};
    const GSErrCode err = HostUtility(APIAny_GetActParametersID, &current);
    // Closed before the result is looked at, so that a failed read does not leave the parameters
    // open.
    HostUtility(APIAny_CloseParametersID);
    if (err != NoError) {
        if (current.params != nullptr) HostDisposeLibPartParams(&current.params);
        return false;
    }
    if (a != nullptr) *a = defaults.a;
    if (b != nullptr) *b = defaults.b;
    *params = current.params;
    return true;
}

// The header is copied in the initializer list because SetData reads its type to choose between a
// plain copy and one with array handles.
TQ_LibPartSection::TQ_LibPartSection(const TQ_LibPartSection& other)
    : header(other.header), a(other.a), b(other.b), text(other.text)
{
    SetData(other.data);
}

TQ_LibPartSection& TQ_LibPartSection::operator=(const TQ_LibPartSection& other)
{
    // Without this test Clear would free the very data that is to be copied.
    if (this == &other) return *this;
    // Clear has to run while the old header is still in place, since the old data is freed
    // according to the old type.
    Clear();
    header = other.header;
    a = other.a;
    b = other.b;
    text = other.text;
    SetData(other.data);
    return *this;
}

// The type in the header must fit both the data held now and the handle given. The old data is
// freed before the copy is made, so the handle must not be the section's own data.
bool TQ_LibPartSection::SetData(GSHandle handle)
{
    if (data != nullptr) {
        if (header.sectType == API_SectParamDef) {
            auto* params = reinterpret_cast<API_AddParType**>(data);
            HostDisposeLibPartParams(&params);
        } else {
            BMKillHandle(&data);
        }
    }
    data = nullptr;
    if (handle == nullptr) return true;
    data = header.sectType == API_SectParamDef ? CopyParamHandle(handle) : CopyHandle(handle);
    return data != nullptr;
}

void TQ_LibPartSection::Clear()
{
    // The data goes first: once the header is zeroed, a parameter list would no longer be
    // recognised and its array handles would not be freed.
    SetData(nullptr);
    header = API_LibPartSection{};
    a = b = 0.0;
    text.Clear();
}

bool GetLibPartSection(Int32 libIndex, UInt32 sectionType, TQ_LibPartSection& section, Int32* error)
{
    section.Clear();
    if (error != nullptr) *error = TQ_SectionNotFound;
    Int32 count = 0;
    API_LibPartSection** headers = nullptr;
    if (HostGetLibPartSectionList(libIndex, &count, &headers) != NoError) return false;
    GSHandle list = reinterpret_cast<GSHandle>(headers);
    const GSSize listed = list != nullptr ? BMGetHandleSize(list) / GSSize(sizeof(**headers)) : 0;
    // The count is limited to the headers the handle really holds: with a count of 12 and room for
    // 10, only 10 are read.
    if (count > listed) count = Int32(listed);
    bool found = false;
    for (Int32 i = 0; i < count && headers != nullptr && !found; ++i) {
        if ((*headers)[i].sectType != sectionType) continue;
        section.header = (*headers)[i];
        found = sectionType == API_SectParamDef ? ReadParamSection(libIndex, section)
                                                : ReadOtherSection(libIndex, section);
        // Whatever a failed read left behind is removed, and the loop goes on to a later section
        // of the same type.
        if (!found) section.Clear();
    }
    if (list != nullptr) BMKillHandle(&list);
    if (found && error != nullptr) *error = 0;
    return found;
}

bool UpdateLibPartSection(Int32 libIndex, const TQ_LibPartSection& section)
{
    if (section.data == nullptr && section.text.IsNull()) return false;
    if (section.header.sectType != API_SectParamDef) {
        if (!section.text.IsNull()) {
            const GS::UniString text = section.text.ToUniString();
            return HostUpdateLibPartSection(libIndex, &section.header, nullptr, &text) == NoError;
        }
        return HostUpdateLibPartSection(libIndex, &section.header, section.data, nullptr) ==
               NoError;
    }
    if (section.data == nullptr) return false;

    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = libIndex;
    const GSErrCode err = HostGetLibPart(&record);
    // The host's location is not needed and is deleted before either check can return.
    delete record.location;
    if (err != NoError || record.missingDefinition) return false;
    // The host takes parameters as a finished section, so the list and the sizes are first
    // converted into a temporary handle, which is freed after the update whether or not that
    // succeeded.
    GSHandle paramSection = nullptr;
    if (HostSetUpLibPartParamSection(&record, reinterpret_cast<API_AddParType**>(section.data),
                                     section.a, section.b, &paramSection) != NoError)
        return false;
    const bool updated =
        HostUpdateLibPartSection(libIndex, &section.header, paramSection, nullptr) == NoError;
    BMKillHandle(&paramSection);
    return updated;
}

bool AppendSectionsWithoutFirst(const TQ_List<TQ_LibPartSection>& sections, UInt32 sectionType,
                                TQ_List<TQ_LibPartSection>& kept)
{
    const Int32 count = sections.Count();
    // An empty list has no first element whose address could be taken below.
    if (count == 0) return true;
    Int32 skip = count;
    for (Int32 i = 0; i < count && skip == count; ++i)
        if (sections[i].header.sectType == sectionType) skip = i;
    // With 5 sections and the match at index 2, skip is 2 and after is 3, so two are appended from
    // each side. Without a match both are 5: all five go in with the first Append and none with
    // the second.
    const Int32 after = skip < count ? skip + 1 : count;
    const TQ_LibPartSection* all = &sections[0];
    return kept.Reserve(kept.Count() + skip + (count - after)) && kept.Append(all, skip) &&
           kept.Append(all + after, count - after);
}

bool LoadLibPartSections(Int32 libIndex, TQ_List<TQ_LibPartSection>& list)
{
    list.Clear();
    Int32 count = 0;
    API_LibPartSection** headers = nullptr;
    if (HostGetLibPartSectionList(libIndex, &count, &headers) != NoError) return false;
    GSHandle handle = reinterpret_cast<GSHandle>(headers);
    const GSSize listed =
        handle != nullptr ? BMGetHandleSize(handle) / GSSize(sizeof(API_LibPartSection)) : 0;
    if (count > listed) count = Int32(listed);
    // Read in place: a saved model's section is large, and a copy of it
    // would be made only to be dropped.
    if (!list.Resize(count, false)) {
        if (handle != nullptr) BMKillHandle(&handle);
        return false;
    }
    Int32 kept = 0;
    for (Int32 i = 0; i < count; ++i) {
        // An unreadable section is cleared and its slot used for the next header. If the second of
        // 4 fails, the others land in slots 0, 1 and 2, and the list is cut to 3 at the end.
        TQ_LibPartSection& section = list[kept];
        section.header = (*headers)[i];
        const bool read = section.header.sectType == API_SectParamDef
                              ? ReadParamSection(libIndex, section)
                              : ReadOtherSection(libIndex, section);
        if (read)
            ++kept;
        else
            section.Clear();
    }
    list.Resize(kept, true);
    if (handle != nullptr) BMKillHandle(&handle);
    return true;
}

bool UpdateLibPartTextSection(Int32 libIndex, UInt32 sectionType, const TQ_List<TQ_String>& lines,
                              Int16 subIdent)
{
    TQ_LibPartSection section;
    section.header.sectType = sectionType;
    section.header.subIdent = subIdent;
    section.text.AssignAnsi("");
    section.text.Reserve(10000, true);
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (!section.text.Append(lines[i])) return false;
    return UpdateLibPartSection(libIndex, section);
}

bool CreateLibPartFromSections(const API_LibPart& record,
                               const TQ_List<TQ_LibPartSection>& sections, API_AddParType** params,
                               const double* a, const double* b)
{
    for (Int32 i = 0; i < sections.Count(); ++i) {
        const TQ_LibPartSection& entry = sections[i];
        if (entry.header.sectType != API_SectParamDef) {
            if (entry.data == nullptr && entry.text.IsNull()) return false;
            GSErrCode err = NoError;
            if (!entry.text.IsNull()) {
                const GS::UniString text = entry.text.ToUniString();
                err = HostAddLibPartSection(&entry.header, nullptr, &text);
            } else {
                err = HostAddLibPartSection(&entry.header, entry.data, nullptr);
            }
            if (err != NoError) return false;
            continue;
        }
        // The caller's list and sizes override the entry's one by one: with a given and b null, a
        // comes from the caller and b from the entry.
        auto* list = params != nullptr ? params : reinterpret_cast<API_AddParType**>(entry.data);
        if (list == nullptr) return false;
        GSHandle handle = nullptr;
        if (HostSetUpLibPartParamSection(&record, list, a != nullptr ? *a : entry.a,
                                         b != nullptr ? *b : entry.b, &handle) != NoError)
            return false;
        const GSErrCode err = HostAddLibPartSection(&entry.header, handle, nullptr);
        BMKillHandle(&handle);
        if (err != NoError) return false;
    }
    return true;
}

bool CreateLibPartFile(Int32 templateIndex, const TQ_String& path,
                       const TQ_List<TQ_LibPartSection>& sections, const TQ_NewLibPart& part,
                       Int32* outIndex)
{
    if (outIndex != nullptr) *outIndex = -1;
    API_LibPart source;
    std::memset(static_cast<void*>(&source), 0, sizeof source);
    source.index = templateIndex;
    const GSErrCode err = HostGetLibPart(&source);
    // Only the identifier and the missing mark are used from the template's record, so its
    // location is released straight away.
    delete source.location;
    if (err != NoError || source.missingDefinition) return false;

    TQ_String name(part.name);
    TQ_String folder(path);
    if (name.IsNull() || name.Length() == 0) {
        const Int32 slash = path.FindLastChar('\\');
        name = slash >= 0 ? path.MidToEnd(UInt32(slash + 1)) : TQ_String(path);
        // The dot is looked for after the folder is cut off: "C:\Lib\v1.2\Door.gsm" gives the name
        // "Door" and the folder "C:\Lib\v1.2".
        const Int32 dot = name.FindLastChar('.');
        if (dot >= 0) name = name.Mid(0, UInt32(dot));
        CutPathToFolder(&folder);
    }
    if (name.IsNull() || name.Length() == 0 || folder.IsNull()) return false;

    API_LibPart record;
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.typeId = APILib_ObjectID;
    record.isPlaceable = part.placeable;
    record.isTemplate = part.isTemplate;
    const UInt32 length = name.Length() < 255 ? name.Length() : 255;
    std::memcpy(record.name, name.Units(), length * sizeof(GSUniChar));
    if (part.setParentId) {
        const char* parent = part.parentId != nullptr ? part.parentId : source.ownId;
        // At most one byte less than the field is copied, so the zeros from memset above end the
        // text.
        std::memcpy(record.parentId, parent, strnlen(parent, sizeof record.parentId - 1));
    }
    IO::Location location(folder.ToUniString());
    // The record only borrows this local location, which is why it is not deleted here as the
    // host's own locations are.
    record.location = &location;

    bool on = true;
    HostEnvironment(APIEnv_OverwriteLibPartID, &on);
    const GSErrCode created = HostCreateLibPart(&record);
    // Overwriting is allowed for the creation call alone and is switched off again before the
    // result is tested, so a failure cannot leave it on.
    on = false;
    HostEnvironment(APIEnv_OverwriteLibPartID, &on);
    if (created != NoError) return false;
    if (!CreateLibPartFromSections(record, sections, part.params, part.a, part.b) ||
        HostSaveLibPart(&record) != NoError)
        return false;
    if (outIndex != nullptr) *outIndex = record.index;
    return true;
}

bool ResaveLibPartWithFlag(const TQ_String& fileName, bool flag)
{
    API_LibPart found;
    if (!FindLibPartByName(fileName, 0, &found)) return false;
    TQ_String path;
    if (found.location != nullptr) LocationToPath(&path, *found.location);
    delete found.location;
    TQ_List<TQ_LibPartSection> sections;
    // The sections are held in memory before the part is created again, because creation replaces
    // the file they come from.
    if (path.IsNull() || !LoadLibPartSections(found.index, sections)) return false;
    TQ_NewLibPart part;
    part.placeable = flag;
    return CreateLibPartFile(found.index, path, sections, part);
}
