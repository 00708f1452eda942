// Plane polygons whose edges are straight or circular arcs, and the small
// coordinate records shared across the module.
//
// Orientation convention: the y axis points up, and a clockwise polygon has a
// positive signed area (the unit square listed (0,0), (0,1), (1,1), (1,0) has
// area +1).
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"

#include <vector>

// The arc of one edge. Every arc this module builds is circular: rx == ry,
// circleMark 1.0, rotation 0. The arc runs from startAngle to endAngle; end
// above start is counter-clockwise, and the sweep may exceed a full turn.
struct TQ_Arc {
    double cx;
    double cy;
    double startAngle;
    double endAngle;
    double rx;          // radius along x of the unrotated ellipse
    double ry;          // radius along y
    double circleMark;  // 1.0 for a circle; anything else measures as an ellipse
    double rotation;    // turn of the ellipse about its centre

    // Stands for an arc whose start and end angles coincide (a straight edge).
    static TQ_Arc Zero() { return TQ_Arc{0, 0, 0, 0, 0, 0, 1.0, 0}; }

    double Length() const;
    API_Coord PointAt(double angle) const;
};

struct TQ_CoordLong {
    double x;
    double y;
    Int32 tag;
};

struct TQ_Coord3DLong {
    double x;
    double y;
    double z;
    Int32 tag;
};

struct TQ_Box {
    double xmin;
    double ymin;
    double xmax;
    double ymax;
};

struct TQ_Segment2D {
    double x0;
    double y0;
    double x1;
    double y1;
};

struct TQ_Segment3D {
    double x0;
    double y0;
    double z0;
    double x1;
    double y1;
    double z1;
};

// A 3D polyline or ring.
using TQ_Poly3D = TQ_List<API_Coord3D>;

// A chain of vertices, open (a polyline, n - 1 edges) or closed (n edges; the
// first vertex is not repeated at the end). Callers read and edit the lists
// in place.
class TQ_Poly {
public:
    TQ_Poly() = default;

    // Entry i describes the edge from vertex i to vertex i + 1 (the last
    // entry of a closed polygon runs back to vertex 0): -1 straight, else the
    // index of the edge's arc in `arcs`.
    static constexpr Int32 Straight = -1;

    TQ_List<API_Coord> vertices;
    TQ_List<TQ_Arc> arcs;  // in no particular order
    TQ_List<Int32> edges;
    unsigned char clockwise = 0;  // 1 when Area() > 0

    // Empties the three lists; the orientation flag stays.
    void Clear();

    // At least 2 vertices, one edge per vertex or one fewer, and a closed
    // two-vertex polygon needs its two arcs.
    bool IsValid() const;
    // One edge per vertex, at least 2 vertices, and not two vertices joined
    // by two straight edges.
    bool IsClosed() const;

    // Appends a vertex and a straight edge, or with `close` set closes the
    // polygon when the point meets vertex 0. A point on the last vertex is
    // dropped (true); a closed polygon, or closing fewer than 3 vertices,
    // refuses (false). The orientation flag follows every vertex added.
    // Tolerances are used by their absolute value.
    bool AddVertex(double x, double y, bool close, double tolerance);
    bool AddVertexPoint(const API_Coord& point, bool close, double tolerance);

    // Signed area, positive clockwise; arc edges count through points
    // sampled along the arc, not through their chord.
    double Area() const;

    // 1 inside, 0 on the boundary (edge gets the number k of the edge from
    // vertex k - 1 to vertex k), -1 outside. Arc edges count as their chords.
    // `edge` may be null.
    Int32 ClassifyPoint(const API_Coord& point, Int32* edge, double tolerance) const;
    // The same answer from the listed edges only (numbers k as above), which
    // must hold every edge whose y range, widened by twice the tolerance,
    // holds the point's y: no other edge touches the point or crosses its
    // ray.
    Int32 ClassifyPointOnEdges(const API_Coord& point, const Int32* edgeNumbers, Int32 count,
                               double tolerance) const;
    // The number of edges the point test walks.
    Int32 WalkedEdgeCount() const;

    // 1 when other lies in this polygon, 2 when this lies in other, 0 when the
    // boundaries meet, -1 when apart or either is not closed. With `touch`
    // given, boundaries that only touch set it and the containment tests
    // still run. Edges count as their chords.
    Int32 ClassifyPoly(const TQ_Poly& other, double tolerance, bool* touch = nullptr) const;

    // Includes the axis extremes of arc edges; all zero without vertices.
    TQ_Box BoundingBox() const;

    // 0 keeps the order, 1 makes the polygon clockwise, anything else
    // counter-clockwise. Vertex 0 of a closed polygon stays first.
    void SetOrientation(Int32 wanted);

    // Removes spikes (edges doubling back on the previous one) and edges
    // shorter than minLength until nothing changes. An arc edge whose
    // vertex moved gets an arc of the same sweep between its new vertices. 0 unchanged, 1 changed,
    // 2 invalid (before, or after a removal; removals made are kept).
    Int32 RemoveShortEdges(double minLength);

    // Straight edges through the coordinates. A last coordinate repeating the
    // first (within 1e-7) closes the polygon and is dropped; otherwise `close`
    // decides. Fewer than 2 coordinates clear the polygon. On a failed
    // allocation the polygon is left empty.
    void SetFromCoords(const TQ_List<API_Coord>& coords, bool close);
    // The same in plan; z takes part in the coincidence test only.
    void SetFromCoords3D(const TQ_List<API_Coord3D>& coords, bool close);

    // The arc of edge i, or null for a straight edge (or a stray index).
    const TQ_Arc* EdgeArc(Int32 edge) const;

    // Conversions (PolyConversions.cpp). Those that build a polygon or a list
    // answer false when memory runs out or the input is malformed; the
    // target is then left empty (lists: as it was).

    // `out` gets this polygon with every arc edge replaced by chords: into
    // `segments` pieces (at least 3) when `deviation` is not above 0, else
    // into as many as keep the chords within `deviation` of the arc. Negative
    // arguments leave `out` empty (false).
    bool FlattenArcs(TQ_Poly& out, Int32 segments, double deviation) const;
    // Appends the points of the arc after its start, each with a straight
    // edge: the multiples of the largest pi / 2^k step not above `step`
    // strictly inside the arc, then the arc's end point.
    static bool AppendArcPoints(TQ_Poly& out, const TQ_Arc& arc, double step);

    // Tagged encodings, appended to `out`. Mode 0: vertices 15, an arc's
    // start vertex + 64, its centre 900 and end vertex 3015. Mode 1: vertices
    // 0, an arc's middle point 2. Mode 2: vertices 15, an arc as centre 900,
    // middle point 3015 and end vertex 3015. A closed contour repeats vertex 0
    // and ends with a -1 record.
    bool ToCoordLongs(TQ_List<TQ_CoordLong>& out, Int32 mode) const;
    // Reads one contour in mode 0, 1 or 2 as a closed polygon, up to the
    // first -1 record. False for another mode, or for an arc record without
    // the points it needs.
    bool SetFromCoordLongs(const TQ_List<TQ_CoordLong>& coords, Int32 mode);

    // The first contour of the element's polygon (holes are ignored),
    // oriented as SetOrientation(wanted). False when the element or its
    // memo cannot be read, the type has no polygon, or the memo does not
    // hold what the element's counts promise.
    bool SetFromElement(const API_Elem_Head& head, Int32 wanted);
    // The same from a record and memo at hand; keeps the drawn orientation.
    bool SetFromElementMemo(const API_Element& element, const API_ElementMemo& memo);
    // Writes the polygon as the element's only contour: its counts and the
    // memo's coordinates, contour ends, arcs and ids (old handles are
    // freed); the per-edge parts the memo holds follow the new edge count.
    // False, with both untouched, for a type without polygon, an invalid
    // polygon or a failed allocation.
    bool ToElementPolygon(API_Element& element, API_ElementMemo& memo) const;

private:
    double EdgeTerm(Int32 edge) const;
};

// A polygon's edges by horizontal stripe: a point test walks the edges of
// its point's stripe, not all of them, and answers as ClassifyPoint does.
// Built over one state of the polygon: a change to it needs a new build.
class TQ_PolyStripes {
public:
    // Lists the edges over y0 to y1 in at least minStripes stripes, each
    // edge in every stripe its y range widened by `widen` meets. The tests
    // then hold for tolerances up to half of widen. A vertex without a
    // finite y leaves nothing listed.
    void Build(const TQ_Poly& polygon, double y0, double y1, Int32 minStripes, double widen);
    void Clear();
    // polygon.ClassifyPoint(point, nullptr, tolerance) for the polygon it
    // was built over: from the point's stripe when it lies in one.
    Int32 Classify(const TQ_Poly& polygon, const API_Coord& point, double tolerance) const;

private:
    Int32 StripeOf(double y) const;
    double Bottom(Int32 stripe) const { return y0 + stripe * stripeHeight; }
    double Top(Int32 stripe) const { return y0 + (stripe + 1) * stripeHeight; }

    double y0 = 0.0;
    double stripeHeight = 0.0;
    Int32 stripes = 0;
    std::vector<size_t> start;  // by stripe, then the end
    std::vector<Int32> edges;   // edge numbers k, as ClassifyPointOnEdges takes them
};

// A polygon with holes: the outer contour first, then its holes.
class TQ_HPoly : public TQ_List<TQ_Poly> {
public:
    using TQ_List<TQ_Poly>::TQ_List;

    // One polygon per contour of the list (each up to its -1 record), read
    // as TQ_Poly::SetFromCoordLongs does; an empty list gives one empty
    // polygon. False, leaving no polygon, when a contour cannot be read.
    bool SetFromCoordLongs(const TQ_List<TQ_CoordLong>& coords, Int32 mode);
};
