// Shell services whose own code comes with later work: the start-up already
// calls them by their names, and their bodies in NotYetBuilt.cpp do the
// least that keeps that caller sound.
#pragma once

#include "APIAddon.h"
#include "foundation/TQ_List.h"

// The survey points' notification handler.
bool PointNotifyHandler(void* context, Int32 eventCode, TQ_List<API_Elem_Head>* heads,
                        TQ_List<API_Element>* before);
