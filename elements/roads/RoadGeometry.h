// Geometry of the road-like kinds and of the site objects that store a path:
// segment lists and the point lists made from them, the densified road
// edges, and the mapping between a placed object's frame and the plan.
//
// Point lists tag an ordinary vertex 0 and an arc's middle point 2 (the arc
// runs from the vertex before it to the vertex after it). The lists that
// outside data can reach (stored parameters the user may edit) are read with
// bounds checks: a middle point without a vertex after it, and an arc whose
// three points lie on one line, become straight segments.
//
// Every builder sizes its output once; when that fails the output is left
// empty and the builder answers false.
#pragma once

#include "params/PlacedObjectParams.h"

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "params/BaseLP.h"
#include "terrain/BaseCls.h"

// The parts each edge segment is cut into by DensifyEdgePoints.
constexpr Int32 kEdgeSubdivisions = 8;

// Inserts every source segment before index (negative or past the end: at
// the end). True with nothing done for an empty source; false, with the
// destination emptied, when it cannot grow.
bool InsertPrimPolyList(TQ_List<PrimPoly>& destination, const TQ_List<PrimPoly>& source,
                        Int32 index);

// The point lists of a segment list: each segment's start (tag 0), an arc's
// middle point (tag 2), and the last segment's end. The 3D list has z 0.
bool BuildAxisPoints(const TQ_List<PrimPoly>& segments, TQ_List<TQ_CoordLong>& points);
bool BuildAxisPoints3D(const TQ_List<PrimPoly>& segments, TQ_List<TQ_Coord3DLong>& points);

// Each segment of the edge becomes kEdgeSubdivisions parts: the edge's own
// points keep their z, the points put in between have z 0. A list of one
// point gives that point; an empty list gives nothing.
bool DensifyEdgePoints(const TQ_List<TQ_Coord3DLong>& edge, TQ_List<API_Coord3D>& out);

// The segments of a stored path; z and tags are not carried over.
bool BuildSegmentsFromPolyline(const TQ_List<TQ_Coord3DLong>& points, TQ_List<PrimPoly>& segments);

// The centre of the circle through three points; false when they lie on one
// line (or two of them coincide).
bool CircleThroughPoints(const API_Coord& a, const API_Coord& b, const API_Coord& c,
                         API_Coord& centre);

// Reverses the list in place.
void ReversePoints(TQ_List<TQ_Coord3DLong>& points);

