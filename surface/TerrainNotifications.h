// The terrain mesh's hook in the notification chain: copies, changes, edits
// and deletions of terrain meshes reach the objects linked to them.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"

// context is the operator engine's block of the batch, whose skirtChanged
// the hook sets when it made a skirt visible; false ends the chain.
bool TerrainNotifyHandler(void* context, Int32 code, TQ_List<API_Elem_Head>* heads,
                          TQ_List<API_Element>* before);
