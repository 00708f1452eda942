// The picking of a fill's two end sides by clicks in the plan, and the split
// of its outline at those sides into the two edges of a road-like element.
// The operations are members of BaseRSWCls (BaseCls.h).
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "terrain/BaseCls.h"

// Prompt entries.
constexpr Int32 kPromptFirstSide = 3;
constexpr Int32 kPromptLastSide = 4;

// Whether the click lies on the straight line from the side's start to its
// end (also for an arc side). The start counts, the end belongs to the next
// side; a side without length is never hit.
bool PointOnSide(const PrimSeg& side, const API_Coord& point);
