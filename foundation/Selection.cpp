#include "foundation/Selection.h"

#include <algorithm>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "surface/TerrainMesh.h"

namespace {

GSErrCode MakeDatabaseCurrent(Int32 windowType)
{
    API_DatabaseInfo database{};
    database.typeID = windowType;
    return HostDatabase(APIDb_ChangeDatabase, &database);
}

// Only placed library parts have one; the others never pass a library-part
// filter.
bool LibPartIndexOf(const API_Element& element, Int32* index)
{
    if (element.header.type != API_ObjectID) return false;
    *index = element.object.libPartIndex;
    return true;
}

bool Kept(const API_Element& element, Int32 typeFilter, Int32 libPartFilter)
{
    if (typeFilter != 0 && element.header.type != typeFilter) return false;
    if (libPartFilter <= 0) return true;
    Int32 index = 0;
    return LibPartIndexOf(element, &index) && index == libPartFilter;
}

// Out of memory while collecting: no handle rather than one that lacks
// records.
bool Refuse(GSHandle* neigs)
{
    *neigs = nullptr;
    return false;
}

// A handle of exactly the neig records.
bool NeigHandle(const TQ_List<API_Neig>& records, GSHandle* neigs)
{
    const GSSize size = GSSize(records.Count()) * GSSize(sizeof(API_Neig));
    *neigs = BMAllocateHandle(size, ALLOCATE_CLEAR, 0);
    if (*neigs == nullptr) return false;
    if (size > 0) std::memcpy(**neigs, records.Data(), size_t(size));
    return true;
}

}  // namespace

bool GetSelectionElements(SelectionLists& selection, bool clear, Int32 typeFilter,
                          bool onlyEditable, bool leave3D, Int32 libPartFilter)
{
    API_WindowInfo window{};
    const bool in3D =
        HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_3DModel;
    if (clear) {
        selection.heads.Clear();
        selection.elements.Clear();
    }

    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    const GSErrCode err = HostGetSelection(&info, &neigs, onlyEditable);
    if (info.marquee != nullptr) BMKillHandle(&info.marquee);
    if (err == APIERR_NOSELECTION || (err == NoError && info.typeID == 0)) return true;
    if (err != NoError) return false;

    const bool switched = leave3D && in3D;
    if (switched && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    // The host's counts say how many neigs to take; never more than it gave.
    const Int32 wanted = onlyEditable ? info.editableCount : info.count;
    const UInt32 count = wanted > 0 ? std::min(UInt32(wanted), neigs.GetSize()) : 0;
    const Int32 headsBefore = selection.heads.Count();
    const Int32 elementsBefore = selection.elements.Count();
    bool grown = true;
    for (UInt32 i = 0; i < count; ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = neigs[i].guid;
        if (HostGetElement(&element) != NoError) continue;
        if (!Kept(element, typeFilter, libPartFilter)) continue;
        // A failed grow takes back what this call added, so the lists stay
        // in step and keep what the caller had (shrinking never fails).
        if (!selection.heads.Insert(element.header, -1) ||
            !selection.elements.Insert(element, -1)) {
            selection.heads.Resize(headsBefore, true);
            selection.elements.Resize(elementsBefore, true);
            grown = false;
            break;
        }
    }
    if (switched) MakeDatabaseCurrent(APIWind_3DModel);
    return grown;
}

bool SelectElementByGuid(const API_Elem_Head& head, bool add)
{
    API_Neig neig{};
    if (!MakeNeigForElement(neig, head)) return true;
    GS::Array<API_Neig> neigs;
    neigs.Push(neig);
    return HostSelectElements(neigs, add) == NoError;
}

bool NeigListFromElements(const TQ_List<API_Element>& elements, GSHandle* neigs)
{
    TQ_List<API_Neig> records;
    for (Int32 i = 0; i < elements.Count(); ++i) {
        API_Neig neig{};
        if (MakeNeigForElement(neig, elements[i].header) && !records.Insert(neig, -1))
            return Refuse(neigs);
    }
    return NeigHandle(records, neigs);
}

bool NeigListFromElementHeads(const TQ_List<API_Elem_Head>& heads, GSHandle* neigs)
{
    TQ_List<API_Neig> records;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        API_Neig neig{};
        if (MakeNeigForElement(neig, heads[i]) && !records.Insert(neig, -1)) return Refuse(neigs);
    }
    return NeigHandle(records, neigs);
}
