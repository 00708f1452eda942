// Layers the add-on keeps for itself.
#pragma once

#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The flags of the add-on's own hidden layers: hidden (1) and 16.
constexpr Int32 TQ_HiddenLayerFlags = 17;

// Creates the layer named by the list's first entry with TQ_HiddenLayerFlags,
// or gives those flags to the layer of that name when it exists already.
// Failures are the host's to report; nothing is answered.
void CreateHiddenLayerFromList(const TQ_List<TQ_String>& names);
