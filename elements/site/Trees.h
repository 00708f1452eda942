// Parametric trees.
#pragma once

#include "APIElements.h"
#include "foundation/TQ_List.h"

// Trees of "VT_TREE" at input points; terrain null when there is none.
// Reports its own failures.
void PlaceTrees(const API_Element* terrain);
void RegenerateTrees(TQ_List<API_Element>& selected);
