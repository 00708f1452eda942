// Shell services whose own code comes with later work: the start-up and the
// library relocation already call them by their names, and their bodies in
// NotYetBuilt.cpp do the least that keeps those callers sound.
#pragma once

#include "APIAddon.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The survey points' notification handler.
bool PointNotifyHandler(void* context, Int32 eventCode, TQ_List<API_Elem_Head>* heads,
                        TQ_List<API_Element>* before);
