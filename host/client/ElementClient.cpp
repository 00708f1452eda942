// The add-on's side of the element database: each operation forwards to the
// project sub-table of the service table.

#include "APIOperations.h"
#include "HostElementTable.h"

namespace {

// Used by every wrapper below; null means that the service table or its element part is absent.
// The lookup is repeated on each call, so no pointer to the table is kept here.
const HostElementTable* Elements()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->elements : nullptr;
}

}  // namespace

GSErrCode HostGetElement(API_Element* element)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getElement(element) : APIERR_GENERAL;
}

// The guid comes in by reference and goes out by address, because the table entry takes a pointer.
// The mask is passed on as it is.
GSErrCode HostGetElementMemo(const API_Guid& guid, API_ElementMemo* memo, UInt64 mask)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getElementMemo(&guid, memo, mask) : APIERR_GENERAL;
}

// Disposal goes through the table too, so it fails with APIERR_GENERAL when the table is absent
// and the memo is then left as it was.
GSErrCode HostDisposeElementMemo(API_ElementMemo* memo)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->disposeElementMemo(memo) : APIERR_GENERAL;
}

GSErrCode HostGetElementDefaults(API_Element* element, API_ElementMemo* memo)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getElementDefaults(element, memo) : APIERR_GENERAL;
}

GSErrCode HostCreateElement(API_Element* element, const API_ElementMemo* memo)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->createElement(element, memo) : APIERR_GENERAL;
}

// Two separate masks travel along: mask belongs to the element's fields and memoMask to the memo.
// All the arguments are forwarded without a check for null.
GSErrCode HostChangeElement(API_Element* element, const API_Element* mask,
                            const API_ElementMemo* memo, UInt64 memoMask, bool finalChange)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->changeElement(element, mask, memo, memoMask, finalChange)
                        : APIERR_GENERAL;
}

GSErrCode HostChangeElementParameters(const GS::Array<API_Guid>& guids, const API_Element* values,
                                      const API_ElementMemo* memo, const API_Element* mask)
{
    const HostElementTable* t = Elements();
    if (t == nullptr) return APIERR_GENERAL;
    // Indexing an empty array for its address would be out of range, so an empty list goes out as
    // null with size 0. Note the order here: values, memo, then mask.
    return t->changeElementParameters(guids.IsEmpty() ? nullptr : &guids[0], guids.GetSize(),
                                      values, memo, mask);
}

GSErrCode HostDeleteElements(const GS::Array<API_Guid>& guids)
{
    const HostElementTable* t = Elements();
    if (t == nullptr) return APIERR_GENERAL;
    // The same form of pointer and count as above; three guids go out as the address of the first
    // and 3, none as null and 0. The call is still made for an empty list, so its result is the
    // host's.
    return t->deleteElements(guids.IsEmpty() ? nullptr : &guids[0], guids.GetSize());
}

GSErrCode HostGetElementList(Int32 type, GS::Array<API_Guid>* guids)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getElementList(type, guids) : APIERR_GENERAL;
}

// The getElementListIn entry is tested as well as the table, because a table may be present
// without it. A caller that gets APIERR_GENERAL can't tell which of the two was absent.
GSErrCode HostGetElementListIn(Int32 type, const API_Box3D& box, GS::Array<API_Guid>* guids)
{
    const HostElementTable* t = Elements();
    return t != nullptr && t->getElementListIn != nullptr ? t->getElementListIn(type, &box, guids)
                                                          : APIERR_GENERAL;
}

// Returns a bool rather than an error code, so an absent table looks the same as an element that
// doesn't pass the filter.
bool HostFilterElement(const API_Guid& guid, UInt32 flags, Int32 variation,
                       const API_Guid& renovationFilter)
{
    const HostElementTable* t = Elements();
    return t != nullptr && t->filterElement(&guid, flags, variation, &renovationFilter);
}

GSErrCode HostAttachElementObserver(const API_Guid& guid, UInt32 flags)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->attachElementObserver(&guid, flags) : APIERR_GENERAL;
}

// The element is named by its header, not by a bare guid as in HostGetElementMemo; the set and
// clear calls below do the same.
GSErrCode HostGetElementUserData(const API_Elem_Head* head, API_ElementUserData* userData)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getUserData(head, userData) : APIERR_GENERAL;
}

GSErrCode HostSetElementUserData(const API_Elem_Head* head, const API_ElementUserData* userData)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->setUserData(head, userData) : APIERR_GENERAL;
}

GSErrCode HostClearElementUserData(const API_Elem_Head* head)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->clearUserData(head) : APIERR_GENERAL;
}

GSErrCode HostGetSelection(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getSelection(info, neigs, onlyEditable) : APIERR_GENERAL;
}

// Passes add on unchanged, and an empty list is sent as null with count 0 rather than being
// skipped.
GSErrCode HostSelectElements(const GS::Array<API_Neig>& neigs, bool add)
{
    const HostElementTable* t = Elements();
    if (t == nullptr) return APIERR_GENERAL;
    return t->selectElements(neigs.IsEmpty() ? nullptr : &neigs[0], neigs.GetSize(), add);
}

GSErrCode HostDeselectAll()
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->deselectAll() : APIERR_GENERAL;
}

// The body is a plain function pointer with an untyped context, so state has to be handed over
// through context. Without a table the body is not run from here and APIERR_GENERAL is returned;
// code after the call can't assume that it ran.
GSErrCode HostUndoableCommandProc(const GS::UniString& name, GSErrCode (*body)(void* context),
                                  void* context)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->undoableCommand(&name, body, context) : APIERR_GENERAL;
}

GSErrCode HostGetAttribute(API_Attribute* attribute)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getAttribute(attribute) : APIERR_GENERAL;
}

// When the table is absent, count is not written, so the result has to be checked before count is
// read.
GSErrCode HostGetAttributeCount(Int32 typeID, Int32* count)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->getAttributeCount(typeID, count) : APIERR_GENERAL;
}

GSErrCode HostCreateAttribute(API_Attribute* attribute)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->createAttribute(attribute) : APIERR_GENERAL;
}

GSErrCode HostModifyAttribute(API_Attribute* attribute)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->modifyAttribute(attribute) : APIERR_GENERAL;
}

// The meaning of par1 and par2 depends on code, and nothing here checks them. HostEnvironment and
// HostAutomate have the same form but use table entries of their own, so a code belongs to one of
// the three.
GSErrCode HostDatabase(UInt32 code, void* par1, void* par2)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->database(code, par1, par2) : APIERR_GENERAL;
}

GSErrCode HostEnvironment(UInt32 code, void* par1, void* par2)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->environment(code, par1, par2) : APIERR_GENERAL;
}

GSErrCode HostAutomate(UInt32 code, void* par1, void* par2)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->automate(code, par1, par2) : APIERR_GENERAL;
}

// The order is element, memo, mask, whereas HostChangeElement takes the mask before the memo.
GSErrCode HostChangeElementDefaults(API_Element* element, const API_ElementMemo* memo,
                                    const API_Element* mask)
{
    const HostElementTable* t = Elements();
    return t != nullptr ? t->changeElementDefaults(element, memo, mask) : APIERR_GENERAL;
}

// One code applies to the whole list of guids, which may be empty and is then sent as null and 0.
GSErrCode HostElementTool(const GS::Array<API_Guid>& guids, UInt32 code)
{
    const HostElementTable* t = Elements();
    if (t == nullptr) return APIERR_GENERAL;
    return t->elementTool(guids.IsEmpty() ? nullptr : &guids[0], guids.GetSize(), code);
}

// As with getElementListIn, the shapePrims entry may be null in a table that is otherwise present,
// so it is tested before the call. The callback takes no context argument here, so anything it
// collects must be reachable by other means.
GSErrCode HostElementShapePrims(const API_Elem_Head& head, API_ShapePrimsProc proc)
{
    const HostElementTable* t = Elements();
    return t != nullptr && t->shapePrims != nullptr ? t->shapePrims(&head, proc) : APIERR_GENERAL;
}
