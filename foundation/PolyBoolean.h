// Boolean operations on polygons with holes.
#pragma once

#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// Operation codes of PolyBoolean.
constexpr int PolyBooleanDifference = 0;  // subject minus clip
constexpr int PolyBooleanIntersection = 1;
constexpr int PolyBooleanExclusiveOr = 2;
constexpr int PolyBooleanUnion = 3;

// Combines subject and clip and replaces result with the regions found: each
// an outer contour followed by the holes it contains. Every contour of the
// inputs counts as a closed ring of its vertices (arc edges as their chords),
// and a point is inside an input when it is enclosed by an odd number of its
// contours, so which contour is listed first plays no part. Result polygons
// have straight edges only and keep the orientation they come out with.
// An unknown operation code, or a lack of working memory, gives no regions.
void PolyBoolean(const TQ_HPoly& subject, int operation, const TQ_HPoly& clip,
                 TQ_List<TQ_HPoly>& result);
