/*
 * Collects the host's selected elements into two parallel lists, and builds from elements the neig
 * records that the host takes to select them. Reading goes from the host's neigs to full element
 * records, which pass a type and library-part filter before they are appended. The way back runs
 * through one table lookup, shared by the single-element selection and both handle builders, so an
 * element type missing from the table is skipped in each of them. Nothing is kept between calls.
 */
#include "foundation/Selection.h"

#include <algorithm>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "foundation/LibPartLookup.h"

namespace {

struct NeigKind {
    Int32 type;
    Int32 kind;
    bool inIndex;
};

// The host's neig kind of each element type; types not listed have none.
constexpr NeigKind kNeigKinds[] = {
    {1, 1, true},     {2, 5, false},   {3, 6, true},    {4, 10, false},  {5, 12, false},
    {6, 13, true},    {7, 14, true},   {8, 15, true},   {9, 17, true},   {10, 21, true},
    {11, 27, true},   {12, 28, true},  {13, 29, true},  {14, 31, true},  {15, 32, true},
    {16, 33, true},   {17, 34, true},  {18, 38, true},  {19, 40, true},  {20, 42, true},
    {21, 44, true},   {22, 46, true},  {23, 48, true},  {24, 50, true},  {25, 51, true},
    {26, 53, true},   {29, 55, true},  {30, 77, true},  {31, 57, true},  {32, 58, true},
    {33, 88, true},   {34, 91, true},  {35, 84, true},  {37, 97, true},  {38, 101, true},
    {39, 105, true},  {40, 108, true}, {41, 110, true}, {42, 112, true}, {43, 114, true},
    {44, 117, false}, {45, 122, true},
};

// Windows, doors, objects and lamps; every other type (zones too) fails a
// library-part filter.
bool LibPartIndexOf(const API_Element& element, Int32* index)
{
    // A door is read through the window member and a lamp through the object member. For other
    // types index stays unwritten, so callers must test the result first.
    switch (element.header.type) {
        case API_WindowID:
        case API_DoorID:
            *index = element.window.libPartIndex;
            return true;
        case API_ObjectID:
        case API_LampID:
            *index = element.object.libPartIndex;
            return true;
        default:
            return false;
    }
}

bool Kept(const API_Element& element, Int32 typeFilter, Int32 libPartFilter)
{
    if (typeFilter != 0 && element.header.type != typeFilter) return false;
    // Without a library-part filter every element of the right type passes, also types that have
    // no library part. With filter 12, a wall fails and an object passes only if its index is 12.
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
    // No records give size 0: the handle is still allocated and the result is true, so an empty
    // list differs from a failed one.
    const GSSize size = GSSize(records.Count()) * GSSize(sizeof(API_Neig));
    *neigs = BMAllocateHandle(size, ALLOCATE_CLEAR, 0);
    if (*neigs == nullptr) return false;
    if (size > 0) std::memcpy(**neigs, records.Data(), size_t(size));
    return true;
}

}  // namespace

bool MakeNeigForElement(API_Neig& neig, const API_Elem_Head& head)
{
    std::memset(&neig, 0, sizeof(neig));
    neig.guid = head.guid;
    // Type 2 gets kind 5 with inIndex false; type 27 has no row, so the result is false with the
    // guid set and the kind still 0.
    for (const NeigKind& entry : kNeigKinds) {
        if (entry.type != head.type) continue;
        neig.kind = entry.kind;
        neig.inIndex = entry.inIndex;
        return true;
    }
    return false;
}

bool GetSelectionElements(SelectionLists& selection, bool clear, Int32 typeFilter,
                          bool onlyEditable, bool leave3D, Int32 libPartFilter)
{
    API_WindowInfo window{};
    // If the host cannot name the window, it counts as not 3D and no database switch is tried.
    const bool in3D =
        HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_3DModel;
    if (clear) {
        selection.heads.Clear();
        selection.elements.Clear();
    }

    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    const GSErrCode err = HostGetSelection(&info, &neigs, onlyEditable);
    // Released before any return below, so the early exits do not leak it.
    if (info.marquee != nullptr) BMKillHandle(&info.marquee);
    if (err == APIERR_NOSELECTION || (err == NoError && info.typeID == 0)) return true;
    if (err != NoError) return false;

    const bool switched = leave3D && in3D;
    if (switched && MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return false;
    // The host's counts say how many neigs to take; never more than it gave.
    const Int32 wanted = onlyEditable ? info.editableCount : info.count;
    // With 5 wanted and 3 neigs given, 3 are read; a count of 0 or less reads none.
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
            // With 2 entries before the call and the third new element failing in the second list,
            // the lists hold 5 and 4; both go back to 2.
            selection.heads.Resize(headsBefore, true);
            selection.elements.Resize(elementsBefore, true);
            grown = false;
            break;
        }
    }
    // Also reached after a failed grow, since the loop breaks instead of returning.
    if (switched) MakeDatabaseCurrent(APIWind_3DModel);
    return grown;
}

bool SelectElementByGuid(const API_Elem_Head& head, bool add)
{
    API_Neig neig{};
    // Returns before the host is called, so the current selection stays even when add is false.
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
        // An element without a neig fails the first test and is passed over; only a failed insert
        // ends the loop.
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
