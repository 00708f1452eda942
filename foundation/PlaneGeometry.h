// Plane geometry shared by the path readers, the offsets and the polygon code:
// segment meeting test, circle centre, point angle and arc construction.
// Pure functions; angles in radians, counter-clockwise positive.
#pragma once

#include <optional>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_Poly.h"

// Results of IntersectSegments2D.
constexpr Int32 SegmentsApart = 0;
constexpr Int32 SegmentsCross = 1;
constexpr Int32 SegmentsTouch = 2;  // an end point of one lies on the other

// Segments a1-a2 and b1-b2. The tolerance is used by its absolute value; the
// extent test widens each segment by it at the lower end and by 1e-7 at the
// upper end. Collinear segments that do not touch at an end point are apart.
Int32 IntersectSegments2D(const API_Coord& a1, const API_Coord& a2, const API_Coord& b1,
                          const API_Coord& b2, double tolerance);

// The centre of the circle through three points; false (centre untouched)
// when the points are collinear or coincide, as near-straight arcs would
// otherwise bring huge or non-finite centres into the geometry.
bool CircleCentreFromThreePoints(const API_Coord& p1, const API_Coord& p2, const API_Coord& p3,
                                 API_Coord& centre);

// The angle of point about centre in [0, 2pi); 0 when the point lies within
// the tolerance of the centre in both coordinates.
double AngleAroundCentre(const API_Coord& centre, const API_Coord& point, double tolerance);

// The arc from start through third to end. With `clockwise` given, the sweep
// runs in that sense instead of through `third`. Collinear points and zero
// sweeps give the zero arc, i.e. a straight edge.
TQ_Arc& ArcFromThreePoints(TQ_Arc& arc, const API_Coord& start, const API_Coord& end,
                           const API_Coord& third, std::optional<bool> clockwise = std::nullopt);

// The circular arc from start to end that turns by sweep (counter-clockwise
// positive); a sweep within 1e-5 of zero gives the zero arc.
TQ_Arc& ArcFromChordAndAngle(TQ_Arc& arc, const API_Coord& start, const API_Coord& end,
                             double sweep);
