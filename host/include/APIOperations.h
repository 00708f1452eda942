// The host's element database as the add-on calls it. Every operation answers
// a host error code (NoError on success); without a service table each one
// answers APIERR_GENERAL.
#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "APIElements.h"
#include "APIErrors.h"
#include "GSArray.h"
#include "GSString.h"

// The element named by element->header.guid, whole record.
GSErrCode HostGetElement(API_Element* element);
// The memo parts the mask selects, in new handles; dispose of the memo after.
GSErrCode HostGetElementMemo(const API_Guid& guid, API_ElementMemo* memo,
                             UInt64 mask = APIMemoMask_All);
// Frees every handle of the memo and clears it.
GSErrCode HostDisposeElementMemo(API_ElementMemo* memo);
// The defaults of the tool of element->header.type and .variation; memo may
// be null.
GSErrCode HostGetElementDefaults(API_Element* element, API_ElementMemo* memo);
// Makes the masked fields of element (a field is marked when any of its mask
// bytes is non-zero) and the memo's parameters (memo may be null) the
// defaults of the tool of element->header.type and .variation.
GSErrCode HostChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                    const API_Element* mask);
// Creates the element with the memo's parts (memo may be null); the new GUID
// and stamp are written into element->header.
GSErrCode HostCreateElement(API_Element* element, const API_ElementMemo* memo);
// Changes the fields of the element that the mask marks (any non-zero byte of
// a field marks it), and the memo parts of memoMask (memo may be null).
GSErrCode HostChangeElement(API_Element* element, const API_Element* mask,
                            const API_ElementMemo* memo, UInt64 memoMask, bool finalChange);
// Applies the masked fields of values to every listed element; a memo's
// parameters and info string, where present, replace the elements' own.
GSErrCode HostChangeElementParameters(const GS::Array<API_Guid>& guids, const API_Element* values,
                                      const API_ElementMemo* memo, const API_Element* mask);
// Deletes all of them, or none when one is missing or protected.
GSErrCode HostDeleteElements(const GS::Array<API_Guid>& guids);
// The elements of a type (API_ZombieElemID: all) in creation order.
GSErrCode HostGetElementList(Int32 type, GS::Array<API_Guid>* guids);
// The hotspots or lines whose place in plan (a hotspot's position, the box of
// a line's ends) meets the box's x and y, each once; a search by place
// reads only the elements near it.
GSErrCode HostGetElementListIn(Int32 type, const API_Box3D& box, GS::Array<API_Guid>* guids);
// Whether the element passes every filter flag given.
bool HostFilterElement(const API_Guid& guid, UInt32 flags, Int32 variation = 0,
                       const API_Guid& renovationFilter = APINULLGuid);

// The element joins the elements whose changes the host reports to the
// add-on's element observer.
GSErrCode HostAttachElementObserver(const API_Guid& guid, UInt32 flags);

// User data: the element is named by head->guid. Get hands out a new handle
// (null when the element has none) that the caller frees; Set copies the
// caller's handle. All three fail while the 3D database is current.
GSErrCode HostGetElementUserData(const API_Elem_Head* head, API_ElementUserData* userData);
GSErrCode HostSetElementUserData(const API_Elem_Head* head, const API_ElementUserData* userData);
GSErrCode HostClearElementUserData(const API_Elem_Head* head);

// Answers APIERR_NOSELECTION when nothing is selected.
GSErrCode HostGetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable);
GSErrCode HostSelectElements(const GS::Array<API_Neig>& neigs, bool add);
GSErrCode HostDeselectAll();

GSErrCode HostUndoableCommandProc(const GS::UniString& name, GSErrCode (*body)(void* context),
                                  void* context);

// Runs body() as one undoable step named name. A body that answers an error
// has its changes rolled back, and the error is answered; a command inside
// another is refused. An exception never crosses the host: the step keeps
// it, answers APIERR_MEMFULL so that the host rolls back, and throws it
// again once the host has returned.
template <typename Body>
GSErrCode HostUndoableCommand(const GS::UniString& name, Body&& body)
{
    using Callable = std::remove_reference_t<Body>;
    struct Step {
        Callable* body;
        std::exception_ptr failure;
    } step{std::addressof(body), nullptr};
    const GSErrCode result = HostUndoableCommandProc(
        name,
        [](void* context) -> GSErrCode {
            Step& s = *static_cast<Step*>(context);
            try {
                return (*s.body)();
            } catch (...) {
                s.failure = std::current_exception();
                return APIERR_MEMFULL;
            }
        },
        &step);
    if (step.failure) std::rethrow_exception(step.failure);
    return result;
}

// Attributes by type and index, or by name when the index is 0.
GSErrCode HostGetAttribute(API_Attribute* attribute);
// The highest index of the attribute type; indices from 1 up to it.
GSErrCode HostGetAttributeCount(Int32 typeID, Int32* count);
// Assigns the new index; APIERR_NAMEEXISTS when the name is taken.
GSErrCode HostCreateAttribute(API_Attribute* attribute);
GSErrCode HostModifyAttribute(API_Attribute* attribute);

// Requests by code (APIDb_..., APIEnv_..., APIDo_...).
GSErrCode HostDatabase(UInt32 code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode HostEnvironment(UInt32 code, void* par1 = nullptr, void* par2 = nullptr);
GSErrCode HostAutomate(UInt32 code, void* par1 = nullptr, void* par2 = nullptr);
// An operation on the listed elements by code (APITool_...).
GSErrCode HostElementTool(const GS::Array<API_Guid>& guids, UInt32 code);
