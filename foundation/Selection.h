// Reading the host's selection into element lists, and turning elements back
// into the neig records the host needs to select them. Host errors are not
// shown here; callers see them only through the results.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"

// The host selection as element heads and whole element records, entry i of
// both lists being the same element.
struct SelectionLists {
    TQ_List<API_Elem_Head> heads;
    TQ_List<API_Element> elements;
};

// Appends the selected elements (with clear, both lists are emptied first)
// of typeFilter (0: every type) and, when libPartFilter is above 0, only the
// placements of that library part. onlyEditable takes the elements the user
// may edit rather than all selected ones; with leave3D while the 3D window
// is current, the elements are read on the floor plan and the 3D database is
// made current again afterwards. True also when nothing is selected; false
// when the host cannot give the selection or cannot switch to the floor
// plan, and, with both lists emptied, when memory runs out. Elements the
// host cannot return are left out.
bool GetSelectionElements(SelectionLists& selection, bool clear, Int32 typeFilter,
                          bool onlyEditable, bool leave3D, Int32 libPartFilter);

// The host's neig record for the element; false for element types it does
// not handle.
bool MakeNeigForElement(API_Neig& neig, const API_Elem_Head& head);

// Selects the element, added to the selection or in its place. An element
// without a neig selects nothing and still gives true; false only when the
// host refuses the selection.
bool SelectElementByGuid(const API_Elem_Head& head, bool add);

// A new handle of API_Neig records, one per element that has a neig, in list
// order (the others are left out); the caller kills it. False, with *neigs
// null, when the handle cannot be allocated.
bool NeigListFromElements(const TQ_List<API_Element>& elements, GSHandle* neigs);
bool NeigListFromElementHeads(const TQ_List<API_Elem_Head>& heads, GSHandle* neigs);
