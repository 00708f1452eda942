// The service sub-table of the project: element database, user data,
// selection, undoable commands, layers and the request functions.
#pragma once

#include "APIElements.h"
#include "APIPrimitives.h"
#include "GSArray.h"
#include "GSString.h"
#include "HostTable.h"

// Carries project operations across the module boundary as plain function pointers, mostly
// returning a GSErrCode and delivering results through pointer arguments. Host and add-on must
// agree on the order of the slots, because a slot inserted in the middle shifts the later ones.
// The table has no size field of its own to reveal such a difference.
struct HostElementTable {
    // No separate identifier is passed, so the record itself must say which element is wanted
    // before the call.
    GSErrCode (*getElement)(API_Element* element);
    GSErrCode (*getElementMemo)(const API_Guid* guid, API_ElementMemo* memo, UInt64 mask);
    GSErrCode (*disposeElementMemo)(API_ElementMemo* memo);
    GSErrCode (*getElementDefaults)(API_Element* element, API_ElementMemo* memo);
    GSErrCode (*createElement)(API_Element* element, const API_ElementMemo* memo);
    GSErrCode (*changeElement)(API_Element* element, const API_Element* mask,
                               const API_ElementMemo* memo, UInt64 memoMask, bool finalChange);
    // One set of values and one mask serve all count elements; both are const, so nothing is
    // written back into them.
    GSErrCode (*changeElementParameters)(const API_Guid* guids, UInt32 count,
                                         const API_Element* values, const API_ElementMemo* memo,
                                         const API_Element* mask);
    GSErrCode (*deleteElements)(const API_Guid* guids, UInt32 count);
    GSErrCode (*getElementList)(Int32 type, GS::Array<API_Guid>* guids);
    bool (*filterElement)(const API_Guid* guid, UInt32 flags, Int32 variation,
                          const API_Guid* renovationFilter);

    GSErrCode (*getUserData)(const API_Elem_Head* head, API_ElementUserData* userData);
    GSErrCode (*setUserData)(const API_Elem_Head* head, const API_ElementUserData* userData);
    GSErrCode (*clearUserData)(const API_Elem_Head* head);

    GSErrCode (*getSelection)(API_SelectionInfo* info, GS::Array<API_Neig>* neigs,
                              bool onlyEditable);
    GSErrCode (*selectElements)(const API_Neig* neigs, UInt32 count, bool add);
    GSErrCode (*deselectAll)();

    // Runs body(context) as one undoable step named name.
    GSErrCode (*undoableCommand)(const GS::UniString* name, GSErrCode (*body)(void* context),
                                 void* context);

    GSErrCode (*getAttribute)(API_Attribute* attribute);
    GSErrCode (*createAttribute)(API_Attribute* attribute);
    GSErrCode (*modifyAttribute)(API_Attribute* attribute);

    // The code decides what par1 and par2 point to, here and in the next two slots. The compiler
    // cannot check the types, so a mismatch shows only at run time.
    GSErrCode (*database)(UInt32 code, void* par1, void* par2);
    GSErrCode (*environment)(UInt32 code, void* par1, void* par2);
    GSErrCode (*automate)(UInt32 code, void* par1, void* par2);

    GSErrCode (*attachElementObserver)(const API_Guid* guid, UInt32 flags);

    GSErrCode (*getAttributeCount)(Int32 typeID, Int32* count);

    // The memo comes before the mask here, the reverse of changeElement.
    GSErrCode (*changeElementDefaults)(API_Element* element, const API_ElementMemo* memo,
                                       const API_Element* mask);
    GSErrCode (*elementTool)(const API_Guid* guids, UInt32 count, UInt32 code);
    // Null unless the table sets it, as is the next slot, so test before calling. Unlike
    // undoableCommand it takes no context pointer for the callback.
    GSErrCode (*shapePrims)(const API_Elem_Head* head, API_ShapePrimsProc proc) = nullptr;
    GSErrCode (*getElementListIn)(Int32 type, const API_Box3D* box,
                                  GS::Array<API_Guid>* guids) = nullptr;
};
