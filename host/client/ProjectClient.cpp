// The add-on's side of the project services: each call goes through the
// project sub-table of the service table.

#include <vector>

#include "APIProject.h"

namespace {

// Looked up afresh for each call. Null when there is no service table or it has no project
// sub-table; the functions below then answer APIERR_GENERAL and leave their output arguments
// untouched.
const HostProjectTable* Project()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->project : nullptr;
}

}  // namespace

GSErrCode HostGetEventParentElement(API_Element* element)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->getEventParentElement(element) : APIERR_GENERAL;
}

GSErrCode HostGetEditTransform(API_EditPars* edit)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->getEditTransform(edit) : APIERR_GENERAL;
}

// The table takes a plain pointer and a count, so the array is copied into contiguous storage.
// That copy lives only until this function returns. An empty array is still passed on, with count
// 0.
GSErrCode HostEditElements(const GS::Array<API_Neig>& neigs, const API_EditPars& edit,
                           bool withDelete)
{
    const HostProjectTable* t = Project();
    if (t == nullptr) return APIERR_GENERAL;
    std::vector<API_Neig> list;
    for (UInt32 i = 0; i < neigs.GetSize(); ++i) list.push_back(neigs[i]);
    return t->editElements(list.data(), UInt32(list.size()), &edit, withDelete);
}

// The table takes the name by address, so the caller's string is handed over without a copy. The
// host's own error code comes back unchanged.
GSErrCode HostGetProjectData(API_ProjectData* data, const GS::UniString& name)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->getProjectData(data, &name) : APIERR_GENERAL;
}

GSErrCode HostStoreProjectData(const API_ProjectData* data, const GS::UniString& name)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->storeProjectData(data, &name) : APIERR_GENERAL;
}

GSErrCode HostClearProjectData(const GS::UniString& name)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->clearProjectData(&name) : APIERR_GENERAL;
}

GSErrCode HostConvertOldElemIdToGuid(const API_Guid& databaseGuid, Int32 oldId, API_Guid* guid)
{
    const HostProjectTable* t = Project();
    return t != nullptr ? t->convertOldElemIdToGuid(&databaseGuid, oldId, guid) : APIERR_GENERAL;
}

// The indices are copied for the same reason as in HostEditElements. typeID and the indices are
// not checked here; the host's answer decides.
GSErrCode HostDeleteAttributes(Int32 typeID, const GS::Array<Int32>& indices)
{
    const HostProjectTable* t = Project();
    if (t == nullptr) return APIERR_GENERAL;
    std::vector<Int32> list(indices.begin(), indices.end());
    return t->deleteAttributes(typeID, list.data(), UInt32(list.size()));
}
