// Parallel offsets of a path of straight segments and circular arcs, the
// clean-up of the loops an offset makes at bends tighter than its distance,
// and the closed outline of a road-like element built from its two offsets.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "terrain/BaseCls.h"

// Tags of the point lists the offsetting writes for the host's polygon code.
constexpr Int32 kOffsetVertex = 0;
constexpr Int32 kOffsetArcCentre = 1;
constexpr Int32 kOffsetArcMiddle = 2;
constexpr Int32 kOffsetContourEnd = -1;

// Fills out (emptied first) with the offset of the owner's pathSegments at
// distance: to the left of the path's direction, or with flip to the right
// and running against it. A negative distance offsets to the other side.
// Arcs that shrink below radius 0, or that no longer meet their neighbour,
// are dropped. With regularize, bends tighter than the distance are cleaned
// up: straight segments the joins turned backwards are dropped and their
// neighbours joined anew, and loops are cut off when the host's polygon
// regularisation can do it. The owner stays unchanged.
void OffsetPolyline(const BaseCls& owner, bool flip, double distance, TQ_List<PrimPoly>& out,
                    bool regularize);

// Cuts the loops out of an offset of the owner's path, the offset running
// in the path's direction as before. The list stays as it was when the band
// between path and offset cannot be regularised. True when it was replaced.
bool RegularizeOffsetLine(const BaseCls& owner, TQ_List<PrimPoly>& list);

// The point moved from centre along the ray towards point to the distance
// radius.
API_Coord ProjectPointToRadius(const API_Coord& centre, const API_Coord& point, double radius);

// The meeting point of arcA's circle with arcB's circle (line null), or with
// the line through line's start and end. Of the two meeting points the one
// nearer to the joint is kept: the joint is arcA's end and arcB's start for
// two circles, line's start and arcA's end when the line follows the arc,
// line's end and arcA's start when it precedes it (lineFirst). False when
// they do not meet.
bool IntersectArcWith(const PrimPoly* line, const PrimPoly& arcA, const PrimPoly& arcB,
                      bool lineFirst, API_Coord& point);

// Replaces road's pathSegments by the closed outline: sideLineA, a straight
// end from it to sideLineB, sideLineB, and a straight end back. lastSide
// becomes the number (from 1) of the first end, firstSide that of the
// second. False when the outline crosses or folds back on itself.
bool BuildOffsetOutline(BaseRSWCls& road);

// Whether the closed polygon crosses itself or has two neighbouring edges
// that fold back onto each other. Arcs are tested as chains of short chords.
bool CheckOffsetPolygonCrossing(const TQ_Poly& polygon);
