// Polygons to and from element records and the host geometry library's
// polygon data. The TQ_Poly members of the conversions are declared with the
// polygon (TQ_Poly.h) and defined beside these.
#pragma once

#include "APIElements.h"
#include "Polygon2DData.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// The polygon counts of the element record for the element types that have a
// polygon; false, with zeros, for the others.
bool GetElementPolyCounts(const API_Element& element, Int32& coords, Int32& arcs, Int32& contours);
// Writes them for the types with a polygon; does nothing for the others.
void SetElementPolyCounts(API_Element& element, Int32 coords, Int32 arcs, Int32 contours);

// An empty polygon with 4-byte information entries, each 0 by default.
void InitPolygon2DData(Geometry::Polygon2DData& polygon);

// The three builders release what the target held first (it must be
// initialised or zero-filled), and leave it empty when they fail.

// The target becomes a copy of the source.
bool CopyToPolygon2DData(Geometry::Polygon2DData& target, const Geometry::Polygon2DData& source);
// One contour from tagged points: a record tagged 1 announces an arc, the
// next record is a point halfway along it and the record after that its end
// vertex; every other record is a vertex. The contour must end on its first
// point. Informations are four blanks; the contour is oriented.
bool CoordLongsToPolygon2DData(Geometry::Polygon2DData& target,
                               const TQ_List<TQ_CoordLong>& coords);
// The same from a closed polygon.
bool PolyToPolygon2DData(Geometry::Polygon2DData& target, const TQ_Poly& poly);

// Whether b has a's counts and contour ends, a vertex on each of a's vertices
// and, for each of a's arcs, an arc between the same points turning the same
// way by the same angle (within 1e-7). Not symmetric: it starts from a.
bool SamePolygon2DData(const Geometry::Polygon2DData& a, const Geometry::Polygon2DData& b);
