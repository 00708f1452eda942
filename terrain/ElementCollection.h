// Finding elements: the module's own elements of one kind in the whole
// project (recognised by their element tag), what the user has selected, the
// object tool's defaults, and bringing the floor plan or the 3D window to the
// front.
//
// The collectors append to their out lists (unless a clear flag says
// otherwise); elements that cannot be read, have no user data or carry a tag
// of another kind are skipped. The module's user data is read on the floor
// plan: with onFloorPlan set while the 3D window is current, a helper makes
// the floor plan the current database before reading and the 3D window's
// database current again afterwards.
#pragma once

#include <functional>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/ElementTag.h"
#include "terrain/BaseCls.h"

// Every element of elementType in the project, in the host's order, whose
// tag is of the kind. False only when the switch to the floor plan fails
// (out is then unchanged).
bool CollectTaggedElements(TagKind kind, Int32 elementType, bool onFloorPlan,
                           TQ_List<API_Element>& out);
// Hands visit() each of those elements (hotspots or lines) whose place in
// plan meets the box, reading only the elements near it.
bool ForEachTaggedElementIn(TagKind kind, Int32 elementType, const API_Box3D& box, bool onFloorPlan,
                            const std::function<void(const API_Element&)>& visit);
// Hands visit() each of those elements in turn, keeping no list of them.
bool ForEachTaggedElement(TagKind kind, Int32 elementType, bool onFloorPlan,
                          const std::function<void(const API_Element&)>& visit);
bool CollectTaggedElementHeads(TagKind kind, Int32 elementType, bool onFloorPlan,
                               TQ_List<API_Elem_Head>& out);
// Each element with the kind it was collected for.
bool CollectTaggedElementData(TagKind kind, Int32 elementType, bool onFloorPlan,
                              TQ_List<ElemData>& out);

// Hands visit() every element of the type in the current database, in the
// host's order, passing over those that cannot be read.
void ForEachElement(Int32 elementType, const std::function<void(API_Element&)>& visit);

// Reads every element of the type in the project with its user data, on the
// current database, passing over those that cannot be read; each element
// accept() takes is handed to use() once its user data is released.
using UserDataFilter =
    std::function<bool(const API_Element& element, const API_ElementUserData& data)>;
void ForEachElementByUserData(Int32 elementType, const UserDataFilter& accept,
                              const std::function<void(const API_Element&)>& use);

// True when the element's user data is a tag of the kind; tag is then filled
// from it.
bool HasElementTag(ElementTag& tag, TagKind kind, const API_Element& element, bool onFloorPlan);

// The selection readers pass their filters on to GetSelectionElements
// (typeFilter 0: every type; libPartFilter used when above 0, -1: none).
//
// The number of selected elements kept, 0 when nothing is selected, -1 when
// the selection cannot be read.
Int32 CountSelectedElements(bool clear, Int32 typeFilter, bool onlyEditable, bool leave3D,
                            Int32 libPartFilter);
// Appends the kept elements in selection order (with clear, out is emptied
// first). True when the selection was read.
bool CollectSelectedElements(TQ_List<API_Element>& out, bool clear, Int32 typeFilter,
                             bool onlyEditable, bool leave3D, Int32 libPartFilter);
bool CollectSelectedElementHeads(TQ_List<API_Elem_Head>& out, bool clear, Int32 typeFilter,
                                 bool onlyEditable, bool leave3D, Int32 libPartFilter);
// Appends the selected elements of elementType whose tag is of the kind; out
// is never emptied (clear applies to the selection read only). True when the
// selection was read.
bool CollectSelectedTaggedElements(TagKind kind, Int32 elementType, bool onlyEditable, bool leave3D,
                                   TQ_List<API_Element>& out, bool clear);

// The object tool's defaults (memo may be null; when given the caller
// disposes of it). The toolbox is switched to the object tool for the read
// when needed, and back afterwards. True when the host gave the defaults.
bool GetObjectDefaults(API_Element* element, API_ElementMemo* memo);
// Makes the element and memo the object tool's defaults. The memo (may be
// null) is disposed on every path. True when the toolbox could be read and,
// when needed, switched; the host's answer to the change itself is not part
// of the result.
bool SetObjectDefaults(const API_Element& element, API_ElementMemo* memo);

// Brings the floor plan (or the 3D window) to the front; with deselect the
// selection is cleared after a switch, never when the window was already in
// front. True when that window is current.
bool EnsureFloorPlanWindow(bool deselect);
bool EnsureWindow3D(bool deselect);
// Takes an edit of selected objects to the floor plan with the selection
// cleared: from the 3D window only the floor plan's database is made current,
// so the window the user worked in can come back (was3D says so). False when
// neither could be done.
bool EnterFloorPlanForEdit(bool& was3D);
