#include "foundation/LibPartSections.h"

#include <cstring>

#include "APIAddon.h"

namespace {

// A parameter section: the part's sizes and its current parameter list.
bool ReadParamSection(Int32 libIndex, TQ_LibPartSection& section)
{
    API_AddParType** params = nullptr;
    if (!ReadLibPartParams(libIndex, &params, &section.a, &section.b)) return false;
    section.data = reinterpret_cast<GSHandle>(params);
    return true;
}

// Any other section: with its text when the host keeps one, else its bytes.
bool ReadOtherSection(Int32 libIndex, TQ_LibPartSection& section)
{
    GSHandle data = nullptr;
    GS::UniString text;
    GSErrCode err = HostGetLibPartSection(libIndex, &section.header, &data, &text);
    if (err != NoError) {
        text = GS::UniString();
        err = HostGetLibPartSection(libIndex, &section.header, &data, nullptr);
    }
    if (err != NoError) return false;
    section.data = data;
    if (!text.IsEmpty()) section.text = TQ_String(text);
    return true;
}

}  // namespace

bool ReadLibPartParams(Int32 libIndex, API_AddParType*** params, double* a, double* b)
{
    *params = nullptr;
    API_LibPartParams defaults{};
    if (HostGetLibPartParams(libIndex, &defaults) != NoError) return false;
    HostDisposeLibPartParams(&defaults.params);

    API_ParamOwnerType owner{};
    owner.libInd = libIndex;
    if (HostUtility(APIAny_OpenParametersID, &owner) != NoError) return false;
    API_GetParamsType current{};
    const GSErrCode err = HostUtility(APIAny_GetActParametersID, &current);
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

void TQ_LibPartSection::Clear()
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
    if (count > listed) count = Int32(listed);
    bool found = false;
    for (Int32 i = 0; i < count && headers != nullptr && !found; ++i) {
        if ((*headers)[i].sectType != sectionType) continue;
        section.header = (*headers)[i];
        found = sectionType == API_SectParamDef ? ReadParamSection(libIndex, section)
                                                : ReadOtherSection(libIndex, section);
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
    delete record.location;
    if (err != NoError || record.missingDefinition) return false;
    GSHandle paramSection = nullptr;
    if (HostSetUpLibPartParamSection(&record, reinterpret_cast<API_AddParType**>(section.data),
                                     section.a, section.b, &paramSection) != NoError)
        return false;
    const bool updated =
        HostUpdateLibPartSection(libIndex, &section.header, paramSection, nullptr) == NoError;
    BMKillHandle(&paramSection);
    return updated;
}
