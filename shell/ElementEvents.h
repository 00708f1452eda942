// The element handler: the host reports what the user did to elements in
// batches (begin, one notification per element, end). The handler gathers
// one batch in gPendingElementEvents and hands it to the operator engine at
// its end.
#pragma once

#include "APIAddon.h"

struct PendingElementEvents;
struct ElementEventHooks;

// Installed for new elements of every type and as the element observer;
// answers 0 always.
GSErrCode ElementEventHandler(const API_NotifyElementType* event);

// Appends the element as it was before the current change or edit to the
// block's previous-element list. When the host cannot give it, a cleared
// record (null GUID) keeps the list beside the head list.
void StoreEventParentElement(PendingElementEvents& pending);

// The hooks the operator engine calls for the module's element kinds, in
// the order of its chain.
const ElementEventHooks& ModuleElementEventHooks();
