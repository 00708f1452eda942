// Services of other subsystems that the terrain core calls by their names
// before their own code is written. Their bodies, in NotYetBuilt.cpp, do the
// least that keeps the callers here sound.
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

// Appends the selected elements (with clear, the lists are emptied first)
// of the type (0: all) and, when libPartFilter is above 0, of that library
// part; with leave3D the elements are read on the floor plan. True also when
// nothing is selected; false when the host cannot give the selection.
bool GetSelectionElements(SelectionLists& selection, bool clear, Int32 typeFilter,
                          bool onlyEditable, bool leave3D, Int32 libPartFilter);

// Selects the element, added to the selection or in its place; false when
// the host refuses.
bool SelectElementByGuid(const API_Elem_Head& head, bool add);
