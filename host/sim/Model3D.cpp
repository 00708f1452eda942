/*
 * Builds the 3D bodies of terrain elements on demand and answers the host API's queries about
 * them: body ranges, single components, bounds, polygons near a box, and solid links. Current does
 * the central work. It takes a triangulated surface, applies the cut and fill links, wraps the
 * result with a skirt and bottom, then applies a probe slab's holes and any operator effects.
 * Results are cached per element under text keys made of stamps, story level and links, so a
 * change shows as a new key. Component reads work on the body read last, so a body has to be asked
 * for before its parts.
 */
#include "Model3D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "APIReport.h"
#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimReport.h"
#include "SimText.h"
#include "SurfaceCells.h"

namespace sim {

namespace {

// The plan's points in the order they are merged: the rings', the lines',
// the loose points'; until visit answers false.
template <typename Visit>
bool EachPlanPoint(const MeshPlan& plan, Visit visit)
{
    // Listing the two members by address lets one loop nest serve both without copying them.
    // KeptPlan matches points against surface vertices by position, so this order has to stay the
    // order of merging.
    for (const auto* lines : {&plan.contours, &plan.levelLines})
        for (const auto& line : *lines)
            for (const API_Coord3D& c : line)
                if (!visit(c)) return false;
    for (const API_Coord3D& c : plan.levelPoints)
        if (!visit(c)) return false;
    return true;
}

// Puts ring lengths, line lengths and the count of loose points into one flat list. Rings of 4 and
// 3 points, a line of 2 and 5 loose points give {4, 3, 2, 5}. The list does not say where the
// rings stop, so KeptPlan compares the number of rings beside it.
std::vector<size_t> PlanLengths(const MeshPlan& plan)
{
    std::vector<size_t> lengths;
    for (const auto* lines : {&plan.contours, &plan.levelLines})
        for (const auto& line : *lines) lengths.push_back(line.size());
    lengths.push_back(plan.levelPoints.size());
    return lengths;
}

// Bit for bit, so that the triangulation would come out the same.
bool Same(const API_Coord3D& a, const API_Coord3D& b)
{
    // Comparing bytes is stricter than comparing doubles: 0.0 and -0.0 differ here, while two NaNs
    // with the same bits match.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Counts points before merging, duplicates included. Surface uses the count to decide whether a
// plan is long enough for the user to be asked about cancelling.
size_t PlanPoints(const MeshPlan& plan)
{
    size_t points = plan.levelPoints.size();
    for (const auto* lines : {&plan.contours, &plan.levelLines})
        for (const auto& line : *lines) points += line.size();
    return points;
}

// Solid links join model elements, seen from the floor plan and the 3D window
// alike; a section or a worksheet has none.
bool ModelDatabase(Int32 database)
{
    return database == APIWind_FloorPlan || database == APIWind_3DModel;
}

// The rings of a polygon from its memo: contour k runs from coordinate
// ends[k - 1] + 1 to ends[k]; the closing coordinate is left out. Without
// contour ends the coordinates are one ring.
std::vector<std::vector<Int32>> RingIndices(Int32 coordCount, Int32 contourCount,
                                            const std::vector<API_Coord>& coords,
                                            const std::vector<Int32>& ends)
{
    std::vector<std::vector<Int32>> rings;
    // Coordinates are used from index 1 on and entry 0 is not read, so the highest usable index is
    // one less than the size. An empty list gives -1 here and so no rings.
    const Int32 n = std::min(coordCount, Int32(coords.size()) - 1);
    if (n < 1) return rings;
    std::vector<Int32> bounds{0};
    // Entry 0 of the ends is skipped as well, so contourCount ends need contourCount + 1 entries.
    // With fewer, the whole run of coordinates is taken as one ring.
    if (contourCount < 1 || ends.size() < size_t(contourCount) + 1) {
        bounds.push_back(n);
    } else {
        // Clamping each end between the one before it and n keeps the bounds ascending and in
        // range. An end that runs backwards gives an empty contour instead of an index outside
        // coords.
        for (Int32 k = 1; k <= contourCount; ++k)
            bounds.push_back(std::clamp(ends[size_t(k)], bounds.back(), n));
    }
    for (size_t k = 1; k < bounds.size(); ++k) {
        std::vector<Int32> ring;
        // With ends {0, 5, 9} the bounds are 0, 5, 9, so the rings start as 1 to 5 and 6 to 9. If
        // coordinate 5 repeats coordinate 1, the first ring becomes 1 to 4.
        for (Int32 i = bounds[k - 1] + 1; i <= bounds[k]; ++i) ring.push_back(i);
        const auto same = [&](Int32 a, Int32 b) {
            return coords[size_t(a)].x == coords[size_t(b)].x &&
                   coords[size_t(a)].y == coords[size_t(b)].y;
        };
        // The closing point is recognised by exact equality. A ring whose last point differs at
        // all from its first keeps that point as a vertex of its own.
        if (ring.size() > 1 && same(ring.front(), ring.back())) ring.pop_back();
        // Empty rings are dropped, so a ring's place in the result can be lower than its contour
        // number. Callers that treat ring 0 as the outline rely on the first contour not being
        // empty.
        if (!ring.empty()) rings.push_back(std::move(ring));
    }
    return rings;
}

// The ring's vertices as vertex(index from 0) gives them.
template <typename VertexAt>
double SignedArea(const VertexAt& vertex, const std::vector<Int32>& ring)
{
    // Sums the cross products of successive vertices: positive for a counter-clockwise ring,
    // negative for a clockwise one. The square (0,0), (1,0), (1,1), (0,1) sums to 2 and gives 1.
    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord3D a = vertex(ring[i]);
        const API_Coord3D b = vertex(ring[(i + 1) % ring.size()]);
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2.0;
}

// Counts how often a ray from the point towards larger x crosses the ring; an odd count means
// inside. Comparing both ends with > y counts a vertex on the ray for one of its two edges, and
// skips level edges, so the division by b.y - a.y cannot be by zero. An empty ring gives false.
template <typename VertexAt>
bool PointInRing(const VertexAt& vertex, const std::vector<Int32>& ring, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const API_Coord3D a = vertex(ring[i]);
        const API_Coord3D b = vertex(ring[j]);
        if ((a.y > y) != (b.y > y) && x < a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// Returns a vector of length 1. A zero vector, or one with a NaN in it, fails the length test and
// becomes the upward vector, so a face without area still gets a usable direction.
API_Coord3D Normalised(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    return length > 0.0 ? API_Coord3D{x / length, y / length, z / length} : API_Coord3D{0, 0, 1};
}

// A horizontal face shares the upward vector 1.
bool FacesUp(const API_Coord3D& normal)
{
    // The zeros are compared exactly, so a face tilted by however little gets a vector of its own.
    // A face of no area has z = 0 and does not count as facing up, nor does one that faces down.
    // The length of the vector does not matter.
    return normal.x == 0.0 && normal.y == 0.0 && normal.z > 0.0;
}

// The face's normal vector, listed.
Int32 NormalIndex(Body3D& body, const API_Coord3D& normal)
{
    // Index 1 is right because MeshBody and SolidBody both list {0, 0, 1} first, before any face.
    // A builder that did not do so would give its level faces a wrong vector.
    if (FacesUp(normal)) return 1;
    body.vectors.push_back(Normalised(normal.x, normal.y, normal.z));
    return Int32(body.vectors.size());
}

// Of a mesh's triangle, as built and as read.
API_Coord3D TriangleNormal(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    // The cross product of b - a and c - a, left unscaled, so its length is twice the triangle's
    // area. UpTriangles sorts triangles by this result and Vector reads their directions from it,
    // so both have to go through the same arithmetic to agree on which triangles are level.
    return {(b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y),
            (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z),
            (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)};
}

// Of a skirt face from the top edge a to b.
API_Coord3D SkirtNormal(const API_Coord3D& a, const API_Coord3D& b)
{
    // Turns the edge's direction a quarter clockwise in plan. With the surface on the left of a to
    // b, that points away from it: the edge (0,0) to (1,0) has the surface above it in plan and
    // gets (0, -1, 0).
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    return Normalised(dy, -dx, 0.0);
}

// Sums a term for every edge of the ring, so the result does not hang on three corners that may
// lie in a line, and a ring that is not quite plane still gets a mean direction. Indices count
// from 0. For a ring that is counter-clockwise in plan z comes out positive.
API_Coord3D NewellNormal(const std::vector<API_Coord3D>& vertices, const std::vector<Int32>& ring)
{
    API_Coord3D n{0, 0, 0};
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord3D& a = vertices[size_t(ring[i])];
        const API_Coord3D& b = vertices[size_t(ring[(i + 1) % ring.size()])];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// A directed border edge of the top: its vertices (from 0) and the signed
// index of the top edge that runs from a to b.
struct BorderEdge {
    Int32 a;
    Int32 b;
    // Negative when the stored edge runs from b to a. Negating it therefore walks the edge from b
    // to a, which is how the skirt face uses it.
    Int32 edge;
};

// The skirt down from the border and the bottom faces, one per outer border
// ring with the rings inside it as holes. The bottom vertices come after
// every top vertex. The skirt's vectors are worked out when read.
void AppendSkirtAndBottom(Body3D& body, const std::vector<BorderEdge>& border, double bottomZ)
{
    // The top's vertices, from 0; those added come after them.
    const auto top = [&body](Int32 v) { return body.Vertex(v + 1); };

    // Border rings, each walked with the surface on its left.
    std::unordered_map<Int32, std::vector<size_t>> outgoing;
    // Lists the border edges that leave a vertex. Where two rings touch in one vertex there is
    // more than one, so a list is kept instead of a single edge.
    for (size_t i = 0; i < border.size(); ++i) outgoing[border[i].a].push_back(i);
    std::vector<bool> used(border.size(), false);
    std::vector<std::vector<size_t>> rings;
    // Starting from every edge not yet used puts each border edge into exactly one ring, so the
    // later passes over the rings reach them all.
    for (size_t start = 0; start < border.size(); ++start) {
        if (used[start]) continue;
        std::vector<size_t> ring;
        size_t current = start;
        for (;;) {
            used[current] = true;
            ring.push_back(current);
            const Int32 v = border[current].b;
            // The ring closes as soon as the walk is back at its first vertex, before another way
            // out is looked for. A second ring that touches there is left for a later start
            // instead of being joined to this one.
            if (v == border[start].a) break;
            // The size of the border stands for no edge found, as no index can have that value.
            size_t next = border.size();
            for (size_t candidate : outgoing[v])
                if (!used[candidate]) {
                    next = candidate;
                    break;
                }
            // A walk that can go no further before it is back at its start is kept as it is. Its
            // last vertex may start no border edge, which the pass over the vertical edges allows
            // for.
            if (next == border.size()) break;
            current = next;
        }
        rings.push_back(std::move(ring));
    }

    std::unordered_map<Int32, Int32> bottomOf;    // top vertex -> bottom vertex (from 1)
    std::unordered_map<Int32, Int32> verticalOf;  // top vertex -> edge from it down
    for (const auto& ring : rings)
        for (size_t i : ring) {
            const Int32 v = border[i].a;
            // A vertex shared by two rings gets one bottom vertex. Without this test the skirts
            // meeting there would stand on separate points.
            if (bottomOf.count(v)) continue;
            body.vertices.push_back({top(v).x, top(v).y, bottomZ});
            bottomOf[v] = body.VertexCount();
        }
    for (const auto& ring : rings)
        for (size_t i : ring) {
            for (Int32 v : {border[i].a, border[i].b}) {
                if (verticalOf.count(v)) continue;
                // The first pass gave bottom vertices to the starts of edges. The end of a walk
                // that did not close can lack one, so it is made here before the vertical edge
                // refers to it.
                if (!bottomOf.count(v)) {
                    body.vertices.push_back({top(v).x, top(v).y, bottomZ});
                    bottomOf[v] = body.VertexCount();
                }
                // A vertical edge runs from the top vertex down, so its positive index walks down
                // and its negative index walks up. One edge per vertex is shared by the two skirt
                // faces beside it.
                body.edges.push_back({v + 1, bottomOf[v]});
                verticalOf[v] = body.EdgeCount();
            }
        }
    // Runs parallel to border. Every entry is filled by the loop below because each border edge
    // lies in a ring; a 0 left over would read as the separator between contours in the bottom's
    // edge list.
    std::vector<Int32> bottomEdge(border.size(), 0);
    for (const auto& ring : rings)
        for (size_t i : ring) {
            body.edges.push_back({bottomOf[border[i].a], bottomOf[border[i].b]});
            bottomEdge[i] = body.EdgeCount();
        }

    // The skirt: top a, bottom a, bottom b, top b faces outward.
    for (const auto& ring : rings)
        for (size_t i : ring) {
            const BorderEdge& e = border[i];
            const Int32 first = body.PedgeCount() + 1;
            // The walk goes down from a, along the bottom to b, up to b, and back along the top
            // from b to a. Vector depends on this order: it takes a from the start of the first
            // entry and b from the start of the fourth.
            body.pedges.push_back(verticalOf[e.a]);
            body.pedges.push_back(bottomEdge[i]);
            body.pedges.push_back(-verticalOf[e.b]);
            body.pedges.push_back(-e.edge);
            // Stored before the polygon is added, so the count is the new face's index from 0. Its
            // vector is not computed here; the polygon's vector number counts the listed vectors
            // and the skirt faces so far, this one included.
            body.vectorFaces.push_back(body.PolygonCount());
            body.polygons.push_back(
                {first, body.PedgeCount(), Int32(body.vectors.size() + body.vectorFaces.size())});
        }

    // The bottom faces down: each ring walked backwards.
    std::vector<std::vector<Int32>> plans;
    std::vector<bool> outer;
    for (const auto& ring : rings) {
        std::vector<Int32> plan;
        for (size_t i : ring) plan.push_back(border[i].a);
        // The border keeps the surface on its left, so a ring round the outside has a positive
        // area and one round an opening a negative one. A ring with zero area is handled as a
        // hole.
        outer.push_back(SignedArea(top, plan) > 0.0);
        plans.push_back(std::move(plan));
    }
    std::vector<std::vector<size_t>> holesOf(rings.size());
    for (size_t h = 0; h < rings.size(); ++h) {
        if (outer[h]) continue;
        // One vertex of the hole decides which outer ring it belongs to, and the first outer ring
        // that holds it is taken. If rounding or touching rings leave it in none, the first outer
        // ring takes it instead, so that the hole is not lost while an outer ring exists.
        const API_Coord3D probe = top(plans[h][0]);
        size_t owner = rings.size();
        for (size_t o = 0; o < rings.size() && owner == rings.size(); ++o)
            if (outer[o] && PointInRing(top, plans[o], probe.x, probe.y)) owner = o;
        if (owner == rings.size())
            for (size_t o = 0; o < rings.size() && owner == rings.size(); ++o)
                if (outer[o]) owner = o;
        if (owner < rings.size()) holesOf[owner].push_back(h);
    }
    auto walkBack = [&](const std::vector<size_t>& ring) {
        // Reversing both the order and the signs walks the ring the other way round, which turns
        // the face downwards.
        for (auto i = ring.rbegin(); i != ring.rend(); ++i) body.pedges.push_back(-bottomEdge[*i]);
    };
    for (size_t o = 0; o < rings.size(); ++o) {
        if (!outer[o]) continue;
        const Int32 first = body.PedgeCount() + 1;
        walkBack(rings[o]);
        for (size_t h : holesOf[o]) {
            // A 0 separates the outer contour from a hole, and one hole from the next, within one
            // polygon's run of edges.
            body.pedges.push_back(0);
            walkBack(rings[h]);
        }
        // Vector 1 points up, so -1 is the same vector reversed. There is one bottom polygon per
        // outer ring, and the range from first takes in the separators.
        body.polygons.push_back({first, body.PedgeCount(), -1});
    }
}

// A mesh's body: the triangles of its surface, read in place, with the
// skirt and bottom.
Body3D MeshBody(const std::shared_ptr<const MeshSurface>& shared, double base, double bottomZ)
{
    const MeshSurface& surface = *shared;
    Body3D body;
    // The top has to be set before AppendSkirtAndBottom runs, because that reads vertices through
    // the body and numbers its additions by the body's counts. The shared pointer also keeps the
    // surface alive as long as the body.
    body.top = shared;
    body.topBase = base;
    body.vectors.push_back({0, 0, 1});
    const auto& edges = surface.Border();
    // Each border edge brings about one bottom vertex, two edges (one vertical, one bottom), five
    // edge references (four in the skirt face, one in the bottom) and one skirt polygon. A border
    // of 4 edges reserves 4, 8, 20 and 5. Separators and further bottoms can go beyond that, and
    // the vectors then grow as usual.
    body.vertices.reserve(edges.size());
    body.edges.reserve(2 * edges.size());
    body.pedges.reserve(5 * edges.size());
    body.polygons.reserve(edges.size() + 1);
    body.vectorFaces.reserve(edges.size());
    std::vector<BorderEdge> border;
    border.reserve(edges.size());
    for (const auto& e : edges) border.push_back({e[0], e[1], e[2]});
    AppendSkirtAndBottom(body, border, bottomZ);
    return body;
}

// A body from top faces given as counter-clockwise rings of vertex indices.
Body3D SolidBody(const std::vector<API_Coord3D>& top, const std::vector<std::vector<Int32>>& faces,
                 double bottomZ)
{
    Body3D body;
    // Has to come first: NormalIndex returns 1 for level faces without looking.
    body.vectors.push_back({0, 0, 1});
    body.vertices = top;
    struct Use {
        Int32 index;
        Int32 count;
        // Matters for edges used once. For those this is the direction in which their one face
        // walks them, with the face on the left, as the border needs it.
        Int32 a;  // the direction of its last use
        Int32 b;
    };
    std::unordered_map<UInt64, Use> edgeOf;
    // Keeps the keys in order of first use. The order of a hash map is not fixed, and going by it
    // could number the skirt differently for the same input.
    std::vector<UInt64> order;
    for (const auto& face : faces) {
        const Int32 first = Int32(body.pedges.size()) + 1;
        for (size_t i = 0; i < face.size(); ++i) {
            const Int32 a = face[i];
            const Int32 b = face[(i + 1) % face.size()];
            // The smaller vertex goes into the upper 32 bits, so both directions of an edge give
            // the same key: 3 to 7 and 7 to 3 both become 3 << 32 | 7. Neighbouring faces find
            // each other's edge this way.
            const UInt64 key = UInt64(UInt32(std::min(a, b))) << 32 | UInt32(std::max(a, b));
            auto [slot, added] = edgeOf.try_emplace(key, Use{0, 0, a, b});
            if (added) {
                body.edges.push_back({a + 1, b + 1});
                slot->second.index = Int32(body.edges.size());
                order.push_back(key);
            }
            ++slot->second.count;
            slot->second.a = a;
            slot->second.b = b;
            // Edges store vertices from 1 while faces count them from 0, hence a + 1. The first
            // face to use an edge fixes its direction; a neighbour walking it the other way refers
            // to it by the negative index.
            const bool forward = body.edges[size_t(slot->second.index - 1)][0] == a + 1;
            body.pedges.push_back(forward ? slot->second.index : -slot->second.index);
        }
        body.polygons.push_back(
            {first, Int32(body.pedges.size()), NormalIndex(body, NewellNormal(top, face))});
    }
    std::vector<BorderEdge> border;
    for (UInt64 key : order) {
        // An edge used by one face lies on the border and gets a skirt. An edge between two faces
        // has a count of 2 and is passed over.
        const Use& use = edgeOf[key];
        if (use.count != 1) continue;
        const bool forward = body.edges[size_t(use.index - 1)][0] == use.a + 1;
        border.push_back({use.a, use.b, forward ? use.index : -use.index});
    }
    AppendSkirtAndBottom(body, border, bottomZ);
    return body;
}

// Positive when x lies to the left of the line from p to q, zero on it, negative to the right. The
// size is twice the area of the triangle p, q, x.
double Cross(const API_Coord& p, const API_Coord& q, const API_Coord& x)
{
    return (q.x - p.x) * (x.y - p.y) - (q.y - p.y) * (x.x - p.x);
}

// The part of the ring inside the triangle (counter-clockwise): the ring
// clipped by each side in turn. Points on a side count as inside.
std::vector<API_Coord> ClipByTriangle(std::vector<API_Coord> ring, const API_Coord tri[3])
{
    // Every pass keeps what is left of one side and hands the result to the next, so the triangle
    // has to be counter-clockwise. The loop stops once nothing is left. The ring keeps its own
    // sense of turning, so a clockwise hole gives clockwise pieces, which ColumnBody turns round.
    for (int k = 0; k < 3 && !ring.empty(); ++k) {
        const API_Coord& p = tri[k];
        const API_Coord& q = tri[(k + 1) % 3];
        std::vector<API_Coord> out;
        for (size_t i = 0; i < ring.size(); ++i) {
            const API_Coord& s = ring[i];
            const API_Coord& e = ring[(i + 1) % ring.size()];
            const double cs = Cross(p, q, s);
            const double ce = Cross(p, q, e);
            if (cs >= 0.0) out.push_back(s);
            // Both tests are strict: a point exactly on the side was already kept by the line
            // above, and counting it as a crossing too would put it in twice.
            if ((cs > 0.0 && ce < 0.0) || (cs < 0.0 && ce > 0.0)) {
                // The share of the way from s to e at which the side is crossed. With cs = 3 and
                // ce = -1, t is 0.75. The signs differ here, so the divisor is not zero.
                const double t = cs / (cs - ce);
                out.push_back({s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)});
            }
        }
        ring = std::move(out);
    }
    return ring;
}

// The z of the triangle's plane at a point; a triangle vertex gives its own z.
double ZOnTriangle(const API_Coord3D v[3], const API_Coord& p)
{
    // A corner gives its stored height without arithmetic, so that triangles sharing the corner
    // agree on it to the last bit.
    for (int k = 0; k < 3; ++k)
        if (v[k].x == p.x && v[k].y == p.y) return v[k].z;
    // Twice the triangle's area in plan. It is zero for a triangle that stands upright or has
    // shrunk to a line, where no single height belongs to a plan point and the first corner's is
    // taken.
    const double d = (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
    if (d == 0.0) return v[0].z;
    // The weights of the second and third corner. For (0,0,0), (2,0,4), (0,2,6) and the point (1,
    // 0.5), d is 4, l1 is 0.5 and l2 is 0.25, so z is 0.5 * 4 + 0.25 * 6 = 3.5.
    const double l1 = ((p.x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (p.y - v[0].y)) / d;
    const double l2 = ((v[1].x - v[0].x) * (p.y - v[0].y) - (p.x - v[0].x) * (v[1].y - v[0].y)) / d;
    return v[0].z + l1 * (v[1].z - v[0].z) + l2 * (v[2].z - v[0].z);
}

// The surface under one hole as a solid body: the hole clipped by every
// triangle it overlaps. False when the hole covers no part of the surface.
// Only the triangles a box finder gives (ascending) are looked at.
bool ColumnBody(
    const MeshSurface& surface, double base, double bottomZ, const std::vector<API_Coord>& hole,
    const std::function<void(double, double, double, double, std::vector<Int32>&)>& trianglesIn,
    Body3D* body)
{
    // The bound keeps the cell numbers further down within 64 bits: 1e9 divided by 4e-9 is 2.5e17.
    // A NaN or an infinite coordinate could not be turned into a cell number at all.
    for (const API_Coord& c : hole)
        if (!std::isfinite(c.x) || !std::isfinite(c.y) || std::fabs(c.x) > 1e9 ||
            std::fabs(c.y) > 1e9)
            return false;
    // The hole needs at least one point here. Current passes on rings of three or more.
    double xmin = hole[0].x, xmax = hole[0].x, ymin = hole[0].y, ymax = hole[0].y;
    for (const API_Coord& c : hole) {
        xmin = std::min(xmin, c.x);
        xmax = std::max(xmax, c.x);
        ymin = std::min(ymin, c.y);
        ymax = std::max(ymax, c.y);
    }
    // Pieces of neighbouring triangles meet in points computed twice.
    constexpr double kSame = 1e-9;
    std::vector<API_Coord3D> top;
    // Cells by mixed key. Two different cells may fall on the same key, which does no harm because
    // the coordinates are compared before a vertex is reused.
    std::unordered_map<UInt64, std::vector<Int32>> cells;
    auto cellKey = [](Int64 cx, Int64 cy) {
        return UInt64(cx) * 0x9E3779B97F4A7C15ULL ^ UInt64(cy);
    };
    auto vertexOf = [&](const API_Coord& p, double z) {
        // A cell is four tolerances wide, so a vertex closer than one tolerance lies in the same
        // cell or in one next to it. The nine cells round the point are therefore enough.
        const Int64 cx = Int64(std::floor(p.x / (4 * kSame)));
        const Int64 cy = Int64(std::floor(p.y / (4 * kSame)));
        for (Int64 dx = -1; dx <= 1; ++dx)
            for (Int64 dy = -1; dy <= 1; ++dy) {
                auto found = cells.find(cellKey(cx + dx, cy + dy));
                if (found == cells.end()) continue;
                // Only the plan position is compared, so the vertex found keeps the height of the
                // piece that came first. Sharing the index lets SolidBody see the edge between two
                // pieces as an inner one; with two vertices it would put a skirt there.
                for (Int32 i : found->second)
                    if (std::fabs(top[size_t(i)].x - p.x) < kSame &&
                        std::fabs(top[size_t(i)].y - p.y) < kSame)
                        return i;
            }
        top.push_back({p.x, p.y, z});
        cells[cellKey(cx, cy)].push_back(Int32(top.size() - 1));
        return Int32(top.size() - 1);
    };
    std::vector<std::vector<Int32>> faces;
    std::vector<Int32> candidates;
    trianglesIn(xmin, ymin, xmax, ymax, candidates);
    for (Int32 ti : candidates) {
        const std::array<Int32, 3> t = surface.Triangle(size_t(ti));
        API_Coord3D v[3];
        API_Coord plan[3];
        for (int k = 0; k < 3; ++k) {
            const API_Coord3D s = surface.Vertex(size_t(t[size_t(k)]));
            // The base is added once here, so the column's vertices hold absolute heights, like
            // the ones MeshBody reads through its base.
            v[k] = {s.x, s.y, base + s.z};
            plan[k] = {s.x, s.y};
        }
        // The finder may give triangles that merely share a cell with the box. This drops them
        // before the costlier clipping.
        if (std::max({v[0].x, v[1].x, v[2].x}) < xmin ||
            std::min({v[0].x, v[1].x, v[2].x}) > xmax ||
            std::max({v[0].y, v[1].y, v[2].y}) < ymin || std::min({v[0].y, v[1].y, v[2].y}) > ymax)
            continue;
        const std::vector<API_Coord> piece = ClipByTriangle(hole, plan);
        if (piece.size() < 3) continue;
        // Taken about the piece's first point: products of national
        // coordinates would cancel away a sliver's whole area.
        double area = 0.0;
        const API_Coord& o = piece[0];
        // A fan of triangles from the first point, summed to twice the piece's area with the sign
        // of its turning. The size test below drops slivers, and the sign decides whether the face
        // is reversed.
        for (size_t i = 1; i + 1 < piece.size(); ++i) {
            const API_Coord a{piece[i].x - o.x, piece[i].y - o.y};
            const API_Coord b{piece[i + 1].x - o.x, piece[i + 1].y - o.y};
            area += a.x * b.y - b.x * a.y;
        }
        if (std::fabs(area) < 1e-12) continue;
        std::vector<Int32> face;
        // Points that merge into one vertex would leave an edge from a vertex to itself, so an
        // index equal to the last or to the first is skipped. Indices 4, 5, 5, 6, 4 become 4, 5,
        // 6. With fewer than three left there is no face.
        for (const API_Coord& p : piece) {
            const Int32 index = vertexOf(p, ZOnTriangle(v, p));
            if (face.empty() || (face.back() != index && face.front() != index))
                face.push_back(index);
        }
        if (face.size() < 3) continue;
        // SolidBody takes counter-clockwise faces. A hole drawn clockwise gives clockwise pieces,
        // which would point the top down and the skirt inwards.
        if (area < 0.0) std::reverse(face.begin(), face.end());
        faces.push_back(std::move(face));
    }
    // On this path, as on the earlier one, the caller's body is left untouched.
    if (faces.empty()) return false;
    *body = SolidBody(top, faces, bottomZ);
    return true;
}

// This and the functions after it are plain functions because the table holds function pointers,
// which carry no object. They look up the current host on each call and pass the arguments on to
// its Model3D. Without a current host the answer is APIERR_GENERAL.
GSErrCode TableGetElement3DInfo(const API_Elem_Head* head, API_ElemInfo3D* info)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().GetElement3DInfo(head, info) : APIERR_GENERAL;
}
GSErrCode TableGet3DComponent(API_Component3D* component)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().Get3DComponent(component) : APIERR_GENERAL;
}
GSErrCode TableGet3DPolygonsIn(Int32 body, const API_Box3D* box, GS::Array<Int32>* polygons,
                               Int32* polygonCount)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().Get3DPolygonsIn(body, box, polygons, polygonCount)
                           : APIERR_GENERAL;
}
GSErrCode TableCreateSolidLink(const API_Guid* target, const API_Guid* operatorGuid,
                               UInt32 operation, UInt32 flags)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().CreateSolidLink(target, operatorGuid, operation, flags)
                           : APIERR_GENERAL;
}
GSErrCode TableGetSolidLinkedElements(const API_Guid* guid, GS::Array<API_Guid>* linked)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().GetSolidLinkedElements(guid, linked) : APIERR_GENERAL;
}
GSErrCode TableGetSolidLinkInfo(const API_Guid* target, const API_Guid* operatorGuid,
                                API_SolidLinkInfo* info)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().GetSolidLinkInfo(target, operatorGuid, info)
                           : APIERR_GENERAL;
}
GSErrCode TableGetElementVolume(const API_Guid* guid, double minOpening, double* volume)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().GetElementVolume(guid, minOpening, volume)
                           : APIERR_GENERAL;
}
GSErrCode TableRemoveSolidLink(const API_Guid* element, const API_Guid* other)
{
    HostSim* host = HostSim::Current();
    return host != nullptr ? host->Models().RemoveSolidLink(element, other) : APIERR_GENERAL;
}

}  // namespace

// Lists, in ascending order, the triangles from first on that are exactly level and face up. The
// base is added before the comparison because bodies are read with it: rounding in base + z can
// make two slightly different heights equal, and the answer has to fit the heights as read.
std::vector<Int32> UpTriangles(const MeshSurface& surface, double base, size_t first)
{
    std::vector<Int32> up;
    // A layered surface is spread over its ground and its changes, so it is read through
    // accessors. A plain one is read from its arrays directly, which allows the look ahead below.
    if (surface.layer) {
        const auto at = [&](Int32 v) {
            const API_Coord3D p = surface.Vertex(size_t(v));
            return API_Coord3D{p.x, p.y, base + p.z};
        };
        for (size_t t = first; t < surface.TriangleCount(); ++t) {
            const std::array<Int32, 3> c = surface.Triangle(t);
            if (FacesUp(TriangleNormal(at(c[0]), at(c[1]), at(c[2])))) up.push_back(Int32(t));
        }
        return up;
    }
    const auto& triangles = surface.triangles;
    const auto at = [&](Int32 v) {
        const API_Coord3D& p = surface.vertices[size_t(v)];
        return API_Coord3D{p.x, p.y, base + p.z};
    };
    for (size_t t = first; t < triangles.size(); ++t) {
        // The vertices lie in input order, which the triangles jump about in.
        if (t + 32 < triangles.size())
            for (Int32 v : triangles[t + 32]) __builtin_prefetch(&surface.vertices[size_t(v)]);
        if (FacesUp(TriangleNormal(at(triangles[t][0]), at(triangles[t][1]), at(triangles[t][2]))))
            up.push_back(Int32(t));
    }
    return up;
}

// Worked out at the first ask and kept, unless KnowTopUp has already supplied the list. Numbers
// the vectors of the top: TopNormal and TopVectorFace both count with it. The body needs a top.
const std::vector<Int32>& Body3D::TopUp() const
{
    if (!topUp) topUp = std::make_shared<const std::vector<Int32>>(UpTriangles(*top, topBase));
    return *topUp;
}

// Gives the vector number of top triangle t, counted from 0. Level triangles share vector 1; the
// others are numbered after the listed vectors in triangle order. With one listed vector and level
// triangles {0, 2}, triangle 1 gets 1 + 1 - 1 + 1 = 2 and triangle 3 gets 1 + 3 - 2 + 1 = 3.
Int32 Body3D::TopNormal(Int32 t) const
{
    const std::vector<Int32>& up = TopUp();
    const auto at = std::lower_bound(up.begin(), up.end(), t);
    if (at != up.end() && *at == t) return 1;
    return Int32(vectors.size()) + t - Int32(at - up.begin()) + 1;
}

Int32 Body3D::TopVectorFace(Int32 k) const
{
    // Before up[i] come up[i] - i triangles with vectors of their own: the
    // k-th comes after each up[i] with up[i] - i <= k.
    const std::vector<Int32>& up = TopUp();
    // The list ascends strictly, so up[i] - i does not fall and can be searched by halves. With
    // level triangles {0, 2} these values are 0 and 1: k = 0 gives low = 1 and triangle 1, k = 1
    // gives low = 2 and triangle 3. This undoes the numbering of TopNormal.
    size_t low = 0, high = up.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (up[mid] - Int32(mid) <= k)
            low = mid + 1;
        else
            high = mid;
    }
    return k + Int32(low);
}

API_Coord3D Body3D::Vector(Int32 index) const
{
    // Numbers run from 1 through three groups: the listed vectors, then those of the top's
    // triangles that are not level, then those of the skirt faces. The last two are computed from
    // the face each time they are read.
    if (size_t(index) <= vectors.size()) return vectors[size_t(index - 1)];
    const Int32 own = index - 1 - Int32(vectors.size());
    const Int32 topVectors = TopVectorCount();
    const Int32 faceIndex =
        own < topVectors ? TopVectorFace(own) : vectorFaces[size_t(own - topVectors)];
    const Polygon face = Face(faceIndex + 1);
    // The vertex at which the face's k-th edge starts. A negative reference walks the edge
    // backwards, so its start is the stored end.
    const auto start = [this, &face](Int32 k) {
        const Int32 e = Pedge(face.firstPedge + k);
        return Vertex(e > 0 ? Edge(e)[0] : Edge(-e)[1]);
    };
    // A top triangle's edge k runs from its vertex k; a skirt face runs top
    // a, bottom a, bottom b, top b.
    if (face.lastPedge - face.firstPedge == 2) {
        // Three edges mean a top triangle, as a skirt face has four.
        const API_Coord3D n = TriangleNormal(start(0), start(1), start(2));
        return Normalised(n.x, n.y, n.z);
    }
    return SkirtNormal(start(0), start(3));
}

void Body3D::ListAll()
{
    // Nothing is read in place in such a body, so its lists are complete already.
    if (!top && vectorFaces.empty()) return;
    // Read while the top is there: each face's vector keeps its index.
    std::vector<API_Coord3D> allVectors;
    // Vectors have to be read first, because Vector goes through the faces, edges and vertices
    // that are replaced below.
    allVectors.reserve(size_t(VectorCount()));
    for (Int32 i = 1; i <= VectorCount(); ++i) allVectors.push_back(Vector(i));
    if (top) {
        std::vector<API_Coord3D> allVertices;
        std::vector<std::array<Int32, 2>> allEdges;
        std::vector<Polygon> allPolygons;
        std::vector<Int32> allPedges;
        allVertices.reserve(size_t(VertexCount()));
        allEdges.reserve(size_t(EdgeCount()));
        allPolygons.reserve(size_t(PolygonCount()));
        allPedges.reserve(size_t(PedgeCount()));
        // All four lists are read into new vectors before one is put in place. The accessors
        // combine the top with the body's own lists, so replacing a list early would shift the
        // numbers still to be read.
        for (Int32 i = 1; i <= VertexCount(); ++i) allVertices.push_back(Vertex(i));
        for (Int32 i = 1; i <= EdgeCount(); ++i) allEdges.push_back(Edge(i));
        for (Int32 i = 1; i <= PolygonCount(); ++i) allPolygons.push_back(Face(i));
        for (Int32 i = 1; i <= PedgeCount(); ++i) allPedges.push_back(Pedge(i));
        vertices = std::move(allVertices);
        edges = std::move(allEdges);
        polygons = std::move(allPolygons);
        pedges = std::move(allPedges);
        // From here on the lists hold the top as well, and letting go of it stops the counts from
        // including it twice. The list of level triangles belonged to the top and goes with it.
        top.reset();
        topUp.reset();
    }
    vectors = std::move(allVectors);
    // Swapping with an empty vector gives the memory back, which clear need not do. The skirt's
    // vectors are listed now, so leaving their faces here would count them again.
    std::vector<Int32>().swap(vectorFaces);
}

// Each triangle is listed in every cell its plan box touches; a cut looks at
// the cells of its hole only, so a probe costs the same on any mesh size.
struct Model3D::TriangleGrid {
    // Stays false when the constructor gives up on cells. Find then returns every triangle, which
    // is slower but leaves out none.
    bool usable = false;
    double x0 = 0, y0 = 0, cell = 1;
    Int32 nx = 0, ny = 0;
    // The triangles of cell c are tris[start[c]] up to, but not including, tris[start[c + 1]].
    // Cells are numbered row by row.
    std::vector<Int32> start;  // per cell, into tris; one more at the end
    std::vector<Int32> tris;
    Int32 count = 0;

    Int32 CellOf(double value, double origin, Int32 cells) const
    {
        // The comparisons are made on the double, so a value far outside is clamped before the
        // cast could overflow, and a NaN ends in cell 0. With origin 10, cell 5 and 4 cells, 23
        // gives 2, 40 gives 3 and 3 gives 0.
        const double at = std::floor((value - origin) / cell);
        if (!(at >= 0)) return 0;
        return at >= double(cells) ? cells - 1 : Int32(at);
    }

    explicit TriangleGrid(const MeshSurface& surface)
    {
        // Reads the plain arrays, so a layered surface has to be made whole before it comes here.
        // The grid keeps indices alone and does not need the surface afterwards.
        count = Int32(surface.triangles.size());
        if (count == 0) return;
        double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
        bool any = false;
        for (const API_Coord3D& v : surface.vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y)) return;  // every triangle is looked at
            if (!any) xmin = xmax = v.x, ymin = ymax = v.y;
            any = true;
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
            ymin = std::min(ymin, v.y);
            ymax = std::max(ymax, v.y);
        }
        const double width = xmax - xmin, height = ymax - ymin;
        // A cell has four times the plan area that falls to one triangle, so there is about one
        // cell for four triangles. A plan of 100 by 50 with 5000 triangles gives a side of 2 and
        // 50 by 25 cells.
        cell = 2 * std::sqrt(width * height / double(count));
        // A plan with no width or no height has no area, so the side is taken from its length.
        // When all the vertices lie in one point even that is zero, and the grid stays unusable.
        if (!(cell > 0) || !std::isfinite(cell)) cell = std::max(width, height) / double(count);
        if (!(cell > 0) || !std::isfinite(cell)) return;
        const double cx = std::ceil(width / cell), cy = std::ceil(height / cell);
        // A long narrow plan can need far more cells than it has triangles. The product is tested
        // as a double, before the casts to Int32.
        if (cx * cy > 4.0 * count + 16) return;
        x0 = xmin;
        y0 = ymin;
        nx = std::max(Int32(1), Int32(cx));
        ny = std::max(Int32(1), Int32(cy));
        // Used twice, to count the entries and then to place them. Both runs have to visit the
        // same cells, or the second would write outside the room that the first one measured.
        auto forCells = [&](const std::array<Int32, 3>& t, auto&& visit) {
            double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
            for (int k = 0; k < 3; ++k) {
                const API_Coord3D& v = surface.vertices[size_t(t[size_t(k)])];
                if (k == 0) bx0 = bx1 = v.x, by0 = by1 = v.y;
                bx0 = std::min(bx0, v.x);
                bx1 = std::max(bx1, v.x);
                by0 = std::min(by0, v.y);
                by1 = std::max(by1, v.y);
            }
            const Int32 ix0 = CellOf(bx0, x0, nx), ix1 = CellOf(bx1, x0, nx);
            const Int32 iy0 = CellOf(by0, y0, ny), iy1 = CellOf(by1, y0, ny);
            for (Int32 iy = iy0; iy <= iy1; ++iy)
                for (Int32 ix = ix0; ix <= ix1; ++ix) visit(size_t(iy) * size_t(nx) + size_t(ix));
        };
        const size_t cells = size_t(nx) * size_t(ny);
        // Counts go one place further up than their cell, so that the running sum below turns them
        // into starting positions. Counts 2, 0, 3 become {0, 2, 2, 5}.
        start.assign(cells + 1, 0);
        size_t total = 0;
        for (const auto& t : surface.triangles) {
            forCells(t, [&](size_t c) {
                ++start[c + 1];
                ++total;
            });
            // Long thin triangles across the whole plan: every triangle is looked at.
            if (total > 64ull * size_t(count) + 1024) {
                start.clear();
                return;
            }
        }
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        tris.resize(total);
        // A copy of the starts, moved on as entries are written, which leaves start itself intact.
        // Placing the triangles in ascending order makes every cell's list ascend too.
        std::vector<Int32> next(start.begin(), start.end() - 1);
        for (Int32 i = 0; i < count; ++i)
            forCells(surface.triangles[size_t(i)], [&](size_t c) { tris[size_t(next[c]++)] = i; });
        usable = true;
    }

    // The triangles whose cells meet the box, ascending (the surface's order).
    void Find(double xmin, double ymin, double xmax, double ymax, std::vector<Int32>& out) const
    {
        out.clear();
        if (!usable) {
            for (Int32 i = 0; i < count; ++i) out.push_back(i);
            return;
        }
        // CellOf clamps to the outer cells, so a box wholly outside the grid would otherwise get
        // the triangles along its edge.
        if (xmax < x0 || ymax < y0 || xmin > x0 + nx * cell || ymin > y0 + ny * cell) return;
        const Int32 ix0 = CellOf(xmin, x0, nx), ix1 = CellOf(xmax, x0, nx);
        const Int32 iy0 = CellOf(ymin, y0, ny), iy1 = CellOf(ymax, y0, ny);
        for (Int32 iy = iy0; iy <= iy1; ++iy)
            for (Int32 ix = ix0; ix <= ix1; ++ix) {
                const size_t c = size_t(iy) * size_t(nx) + size_t(ix);
                out.insert(out.end(), tris.begin() + start[c], tris.begin() + start[c + 1]);
            }
        // A triangle that touches several cells was collected once for each of them. Sorting
        // brings the copies together for unique to drop.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }
};

// A cut's triangles are found by walking the surface from a landmark near
// the cut (one triangle in kStride) and spreading over the neighbours whose
// boxes meet the cut's box, so that the first cut of a surface costs a
// sequential pass over its edges where a grid of its triangles would read
// every vertex again. Where that spread meets the border, the pieces under
// the box may not all be joined: the grid answers instead, built then.
struct Model3D::TriangleFinder {
    static constexpr size_t kStride = 64;
    // Wider than any rounding of the walk's tests: a triangle this far off
    // the box cannot give a piece of it.
    static constexpr double kMargin = 1e-3;

    // Shared, so the surface lives as long as its finder. Callers also compare this pointer to see
    // whether a finder still fits a surface.
    std::shared_ptr<const MeshSurface> surface;
    // Per edge, its triangles + 1 summed: the neighbour across an edge is
    // the sum less the triangle + 1, less 1 (-1 across the border).
    std::vector<Int32> edgeSums;
    double x0 = 0, y0 = 0, cell = 1;
    Int32 nx = 0, ny = 0;
    std::vector<Int32> landmarks;  // per cell, a triangle of it or -1
    // The triangle found last, a start for a walk whose cell has no landmark.
    Int32 hint = 0;
    // Made the first time a walk cannot answer, then kept for later calls.
    std::unique_ptr<TriangleGrid> grid;
    std::vector<Int32> queue;

    explicit TriangleFinder(std::shared_ptr<const MeshSurface> from) : surface(std::move(from))
    {
        const auto& triangles = surface->triangles;
        const auto& triangleEdges = surface->triangleEdges;
        // Leaving landmarks empty is how the constructor gives up: Walk then returns false at once
        // and Find turns to the grid. This covers a surface that does not list edges for each of
        // its triangles.
        if (triangles.empty() || triangleEdges.size() != triangles.size()) return;
        const size_t edgeCount = surface->edges.size();
        edgeSums.assign(edgeCount, 0);
        for (size_t t = 0; t < triangles.size(); ++t)
            for (Int32 e : triangleEdges[t]) {
                // Edge numbers are signed and count from 1. The value is widened before it is
                // negated because the smallest Int32 has no positive counterpart. A number out of
                // range drops the whole table, and the grid answers instead.
                const size_t at = size_t(e < 0 ? -Int64(e) : Int64(e));
                if (at < 1 || at > edgeCount) {
                    edgeSums.clear();
                    return;
                }
                edgeSums[at - 1] += Int32(t) + 1;
            }

        std::vector<API_Coord> centres;
        centres.reserve(triangles.size() / kStride + 1);
        double x1 = 0, y1 = 0;
        for (size_t t = 0; t < triangles.size(); t += kStride) {
            API_Coord c{0, 0};
            for (Int32 v : triangles[t]) {
                c.x += surface->vertices[size_t(v)].x / 3;
                c.y += surface->vertices[size_t(v)].y / 3;
            }
            if (centres.empty()) x0 = x1 = c.x, y0 = y1 = c.y;
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
            centres.push_back(c);
        }
        // Two landmarks a cell on average; an empty cell takes one of a cell
        // beside it in its row, or else of the row beside it.
        const double side = std::ceil(std::sqrt(double(centres.size()) / 2));
        // The longer side sets the cell size, so the cells are square and the shorter side gets
        // fewer. 100 centres give a side of 8, so at most 64 cells. When the centres all lie in
        // one point the size falls back to 1 and there is a single cell.
        cell = std::max(x1 - x0, y1 - y0) / side;
        if (!(cell > 0) || !std::isfinite(cell)) cell = 1;
        nx = std::min(Int32(side), Int32((x1 - x0) / cell) + 1);
        ny = std::min(Int32(side), Int32((y1 - y0) / cell) + 1);
        landmarks.assign(size_t(nx) * size_t(ny), -1);
        for (size_t i = 0; i < centres.size(); ++i) {
            // The first centre to fall in a cell becomes its landmark. Its triangle number is its
            // place in the list times the stride.
            Int32& slot = landmarks[CellOf(centres[i].x, centres[i].y)];
            if (slot < 0) slot = Int32(i * kStride);
        }
        // One run to the right and one to the left fill a row that has at least one landmark: {-1,
        // 7, -1, -1} becomes {-1, 7, 7, 7} and then {7, 7, 7, 7}.
        for (Int32 row = 0; row < ny; ++row) {
            Int32* cells = landmarks.data() + size_t(row) * size_t(nx);
            for (Int32 i = 1; i < nx; ++i)
                if (cells[i] < 0) cells[i] = cells[i - 1];
            for (Int32 i = nx - 2; i >= 0; --i)
                if (cells[i] < 0) cells[i] = cells[i + 1];
        }
        // After the row runs a row is either full or wholly empty. Copying from the row above and
        // then from the row below fills the empty ones, and as there is at least one centre, no -1
        // remains.
        for (Int32 pass = 0; pass < 2; ++pass)
            for (Int32 step = 1; step < ny; ++step) {
                const Int32 row = pass == 0 ? step : ny - 1 - step;
                const Int32 from = pass == 0 ? row - 1 : row + 1;
                for (Int32 i = 0; i < nx; ++i) {
                    Int32& cell = landmarks[size_t(row) * size_t(nx) + size_t(i)];
                    if (cell < 0) cell = landmarks[size_t(from) * size_t(nx) + size_t(i)];
                }
            }
    }

    // The triangle on the other side of edge k of triangle t. An edge between triangles 4 and 9
    // holds 5 + 10 = 15, so from 4 the answer is 15 - 5 - 1 = 9. A border edge of triangle 4 holds
    // 5 and gives -1.
    Int32 Across(Int32 t, Int32 k) const
    {
        const Int32 e = surface->triangleEdges[size_t(t)][size_t(k)];
        return edgeSums[size_t(e < 0 ? -e : e) - 1] - (t + 1) - 1;
    }

    // The flat, row by row index of the cell for a point. A point outside is moved to the nearest
    // outer cell, so the index is valid once the landmarks are laid out.
    size_t CellOf(double x, double y) const
    {
        const auto clamp = [this](double at, Int32 cells) {
            at = std::floor(at / cell);
            return !(at >= 0) ? 0 : at >= double(cells) ? cells - 1 : Int32(at);
        };
        return size_t(clamp(y - y0, ny)) * size_t(nx) + size_t(clamp(x - x0, nx));
    }

    const API_Coord3D& Vertex(Int32 t, Int32 k) const
    {
        // The remainder lets callers write k + 1 for the end of edge k, also when k is 2.
        return surface->vertices[size_t(surface->triangles[size_t(t)][size_t(k % 3)])];
    }

    // Compares plan boxes, not the triangles themselves, and touching counts as meeting. It may
    // say yes for a triangle that passes by a corner of the box, but it does not miss one that
    // meets it.
    bool BoxMeets(Int32 t, double bx0, double by0, double bx1, double by1) const
    {
        const API_Coord3D &a = Vertex(t, 0), &b = Vertex(t, 1), &c = Vertex(t, 2);
        return std::max({a.x, b.x, c.x}) >= bx0 && std::min({a.x, b.x, c.x}) <= bx1 &&
               std::max({a.y, b.y, c.y}) >= by0 && std::min({a.y, b.y, c.y}) <= by1;
    }

    // The triangle holding the point, walked to from the landmark of its
    // cell; -1 when the walk leaves the surface or goes on too long.
    Int32 Locate(double x, double y)
    {
        Int32 t = landmarks[CellOf(x, y)];
        if (t < 0) t = hint;
        // A limit on the steps, growing with the square root of the number of triangles, as a walk
        // across a mesh does. A million triangles allow 5000 steps.
        const size_t most = 1000 + 4 * size_t(std::sqrt(double(surface->triangles.size())));
        for (size_t step = 0; step < most; ++step) {
            // -2 means that no edge has the point on its far side. It has to differ from -1, which
            // Across returns for the border.
            Int32 next = -2;
            for (Int32 i = 0; i < 3 && next == -2; ++i) {
                // Edges tried from a turning start, so that a walk cannot cycle.
                const Int32 k = (i + Int32(step)) % 3;
                const API_Coord3D &p = Vertex(t, k), &q = Vertex(t, k + 1);
                // A negative value puts the point to the right of the edge, outside a
                // counter-clockwise triangle, so the walk crosses there. A point on an edge counts
                // as held.
                if ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x) < 0.0) next = Across(t, k);
            }
            if (next == -2) return hint = t;
            if (next < 0) return -1;
            t = next;
        }
        return -1;
    }

    bool Holds(Int32 t, double x, double y) const
    {
        for (Int32 k = 0; k < 3; ++k) {
            const API_Coord3D &p = Vertex(t, k), &q = Vertex(t, k + 1);
            if ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x) < 0.0) return false;
        }
        return true;
    }

    // The triangles that meet the box and its margin, ascending; false when
    // the walk cannot tell them all. The triangles under the box are joined
    // unless the border runs through it; then every part of them has a
    // border edge in the box, and the spread starts again from each of those.
    bool Walk(double bx0, double by0, double bx1, double by1, std::vector<Int32>& out)
    {
        out.clear();
        // The constructor gave up on this surface, so the grid has to answer.
        if (landmarks.empty()) return false;
        const double cx = (bx0 + bx1) / 2, cy = (by0 + by1) / 2;
        // The centre is located before the margin is added. A result below 0 does not end the
        // search yet: the border edges in the box may still lead to the triangles.
        const Int32 seed = Locate(cx, cy);
        bx0 -= kMargin, by0 -= kMargin, bx1 += kMargin, by1 += kMargin;
        // Tests the box of an edge, not the edge itself. It can report a border that passes close
        // by, which costs a pass over the border but loses nothing.
        const auto inBox = [&](const API_Coord3D& p, const API_Coord3D& q) {
            return std::max(p.x, q.x) >= bx0 && std::min(p.x, q.x) <= bx1 &&
                   std::max(p.y, q.y) >= by0 && std::min(p.y, q.y) <= by1;
        };
        std::unordered_set<Int32> seen;
        bool borderMet = false;
        const auto spread = [&](Int32 from) {
            // Later calls start from border edges whose triangles may have been reached already.
            // Those return here without adding anything.
            if (!seen.insert(from).second) return;
            // Taken from the back, so it works as a stack. The order of visits does not matter
            // because the result is sorted at the end.
            queue.assign(1, from);
            while (!queue.empty()) {
                const Int32 t = queue.back();
                queue.pop_back();
                out.push_back(t);
                for (Int32 k = 0; k < 3; ++k) {
                    const Int32 n = Across(t, k);
                    if (n < 0) {
                        // An edge with no neighbour is where the spread can be cut off from other
                        // parts under the box. It matters only if the edge itself may lie in the
                        // box.
                        borderMet = borderMet || inBox(Vertex(t, k), Vertex(t, k + 1));
                        continue;
                    }
                    if (seen.count(n) != 0 || !BoxMeets(n, bx0, by0, bx1, by1)) continue;
                    // Marked when it is queued, not when it is taken out, so a triangle reachable
                    // from two neighbours is queued once.
                    seen.insert(n);
                    queue.push_back(n);
                }
            }
        };
        if (seed >= 0) spread(seed);
        // No border in the box means that everything under it is joined to the seed, so one spread
        // found it all.
        if (seed >= 0 && !borderMet) {
            std::sort(out.begin(), out.end());
            return true;
        }
        // The border runs through the box, or the walk could not reach its
        // centre: on the border or beyond it, or round a bend of it, which
        // the centre's side of the border tells.
        const auto& vertices = surface->vertices;
        // Flipped at each border edge that a ray from the centre towards larger x crosses. An odd
        // number of crossings puts the centre inside the surface.
        bool inside = false;
        for (const auto& [a, b, e] : surface->border) {
            if (a < 0 || b < 0 || size_t(a) >= vertices.size() || size_t(b) >= vertices.size() ||
                e == 0 || size_t(e < 0 ? -e : e) > edgeSums.size())
                return false;
            const API_Coord3D &p = vertices[size_t(a)], &q = vertices[size_t(b)];
            if ((p.y > cy) != (q.y > cy) && cx < p.x + (cy - p.y) * (q.x - p.x) / (q.y - p.y))
                inside = !inside;
            if (!inBox(p, q)) continue;
            // A border edge has one triangle, so its sum less 1 is that triangle: a sum of 5 is
            // triangle 4.
            const Int32 t = edgeSums[size_t(e < 0 ? -e : e) - 1] - 1;
            if (t < 0 || size_t(t) >= surface->triangles.size()) return false;
            spread(t);
        }
        // The centre lies on the surface but the walk did not reach it. If no triangle found holds
        // it, a part with no border edge in the box was missed, and the grid has to answer.
        if (seed < 0 && inside &&
            std::none_of(out.begin(), out.end(), [&](Int32 t) { return Holds(t, cx, cy); }))
            return false;
        std::sort(out.begin(), out.end());
        return true;
    }

    // The triangles whose plan may meet the box, ascending (the surface's order).
    void Find(double bx0, double by0, double bx1, double by1, std::vector<Int32>& out)
    {
        // When the walk gives up, out may hold part of an answer. The grid's Find clears it before
        // filling it.
        if (Walk(bx0, by0, bx1, by1, out)) return;
        if (!grid) grid = std::make_unique<TriangleGrid>(*surface);
        grid->Find(bx0, by0, bx1, by1, out);
    }
};

const HostModelTable& Model3D::Table()
{
    // The entries are matched to the table's members by position, and the order here is not that
    // of the functions above. A new member needs its function at the same place. The table is
    // built once and shared by the callers.
    static const HostModelTable table = {TableGetElement3DInfo, TableGet3DComponent,
                                         TableCreateSolidLink,  TableGetSolidLinkedElements,
                                         TableRemoveSolidLink,  TableGetSolidLinkInfo,
                                         TableGetElementVolume, TableGet3DPolygonsIn};
    return table;
}

GSErrCode Model3D::Log(const std::string& line, GSErrCode code)
{
    // Adds the call and its result to the journal and hands the code back, so that a query can log
    // and return in one statement.
    host.Log().Add(line + ": " + ResultText(code));
    return code;
}

bool Model3D::Exists(const API_Guid& guid) const
{
    return host.Elements().StoredRecord(guid).has_value();
}

void Model3D::SortOutLinks() const
{
    const UInt64 restorations = host.Elements().Restorations();
    // Links to deleted elements are set aside, not erased, so that an element brought back has its
    // links again. They are looked at again only when the count of restorations has moved on.
    if (restorations != restorationsSeen && !dormant.empty()) {
        restorationsSeen = restorations;
        links.insert(links.end(), dormant.begin(), dormant.end());
        dormant.clear();
        // Revived links were appended at the end; sorting by creation number puts them back in
        // place. The order matters because the first probe slab wins and effects run in link
        // order. Links 1, 2, 3 with 2 set aside are 1, 3, and become 1, 2, 3 again.
        std::sort(links.begin(), links.end(),
                  [](const StoredLink& a, const StoredLink& b) { return a.order < b.order; });
    }
    restorationsSeen = restorations;
    // The stable partition keeps the live links in creation order, with those that lost an end
    // behind them. They are copied to the dormant list before the erase removes them here.
    auto dead = std::stable_partition(links.begin(), links.end(), [this](const StoredLink& l) {
        return Exists(l.link.target) && Exists(l.link.operatorGuid);
    });
    dormant.insert(dormant.end(), dead, links.end());
    links.erase(dead, links.end());
}

// Returns a copy of the links whose two ends both exist. Callers may therefore look up an
// operator's record without testing for its absence.
std::vector<Model3D::Link> Model3D::Links() const
{
    SortOutLinks();
    std::vector<Link> live;
    live.reserve(links.size());
    for (const StoredLink& stored : links) live.push_back(stored.link);
    return live;
}

void Model3D::RestoreLinks(std::vector<Link> restored)
{
    links.clear();
    dormant.clear();
    links.reserve(restored.size());
    // Numbering goes on from the links made earlier instead of starting anew, so a creation number
    // is not used twice.
    for (const Link& link : restored) links.push_back({link, ++linkCount});
    cache.clear();
    gradings.clear();
    // Slots are emptied but stay in the list. An old body number then answers APIERR_BADINDEX, and
    // new bodies get higher numbers, so an old one cannot come to mean another body.
    measured.clear();
    // The bodies get new numbers, as a regenerated model's do.
    for (BodySlot& slot : bodies) slot.model.reset();
    // currentBody points into currentModel, so the two have to be dropped together.
    currentModel.reset();
    currentBody = nullptr;
}

void Model3D::SetOperatorEffect(const API_Guid& operatorGuid,
                                std::function<void(ElementModel& target)> effect)
{
    // Replaces an effect set earlier for the same operator. The new version number is part of
    // every model key, so models already cached are built again at the next ask.
    effects[GuidText(operatorGuid)] = std::move(effect);
    ++effectsVersion;
}

std::shared_ptr<const MeshSurface> Model3D::SurfaceOf(const API_Guid& guid)
{
    // Current grades the terrain if its links call for it. No result means that the element is
    // missing or the user cancelled. An element that is not a mesh has a null surface.
    Cached* cached = Current(guid);
    if (cached == nullptr) return nullptr;
    return cached->graded ? WholeOf(*cached) : cached->surface;
}

std::shared_ptr<const MeshSurface> Model3D::LayeredSurfaceOf(const API_Guid& guid)
{
    Cached* cached = Current(guid);
    if (cached == nullptr) return nullptr;
    // Hands out the graded surface as a layer over its ground, which spares the copy that
    // SurfaceOf makes for callers that need whole arrays.
    return cached->graded ? cached->graded : cached->surface;
}

std::shared_ptr<const MeshSurface> Model3D::WholeOf(Cached& cached)
{
    // Kept while a reader holds it.
    std::shared_ptr<const MeshSurface> whole = cached.whole.lock();
    // Both pointers are weak. The copy is made again when no reader holds it any more, or when it
    // was made from a grading that has since been replaced.
    if (!whole || cached.wholeOf.lock() != cached.graded) {
        whole = std::make_shared<const MeshSurface>(WholeSurface(*cached.graded));
        cached.whole = whole;
        cached.wholeOf = cached.graded;
    }
    return whole;
}

std::shared_ptr<const MeshSurface> Model3D::GroundOf(const API_Guid& guid)
{
    // The terrain before any cut or fill. A null result can also mean a cancelled triangulation,
    // which surfaceCancelled tells apart.
    return Surface(guid, CacheOf(guid));
}

MeshPlan Model3D::PlanOf(const API_Guid& guid, const API_MeshType& mesh)
{
    ElementDatabase& db = host.Elements();
    const auto coords = db.StoredItems<API_Coord>(guid, ElementDatabase::Coords);
    const auto ends = db.StoredItems<Int32>(guid, ElementDatabase::ContourEnds);
    const auto heights = db.StoredItems<double>(guid, ElementDatabase::Heights);
    // The level coordinates are read where the element keeps them: a copy of
    // a million would take room the triangulation is about to need.
    const std::vector<char>* levelBytes = db.StoredPart(guid, ElementDatabase::LevelCoords);
    // Whole records only: left-over bytes at the end are not counted. Without the part the count
    // is 0, and level is then not called.
    const size_t levelsStored =
        levelBytes != nullptr ? levelBytes->size() / sizeof(API_MeshLevelCoord) : 0;
    const auto level = [levelBytes](Int32 i) {
        API_Coord3D c;
        // Copies just the leading coordinate out of a record. Copying bytes also avoids any demand
        // on how the stored bytes are aligned.
        std::memcpy(&c, levelBytes->data() + size_t(i) * sizeof(API_MeshLevelCoord), sizeof c);
        return c;
    };
    const auto lineEnds = db.StoredItems<Int32>(guid, ElementDatabase::LevelLineEnds);

    // Arcs of the outline are taken as straight edges.
    MeshPlan plan;
    for (const auto& ring :
         RingIndices(mesh.poly.coordCount, mesh.poly.contourCount, coords, ends)) {
        std::vector<API_Coord3D> contour;
        contour.reserve(ring.size());
        // Heights share the index of the coordinates. A vertex without a stored height is put at
        // 0.
        for (Int32 i : ring)
            contour.push_back({coords[size_t(i)].x, coords[size_t(i)].y,
                               size_t(i) < heights.size() ? heights[size_t(i)] : 0.0});
        plan.contours.push_back(std::move(contour));
    }
    // Level coordinates after the last line's end are loose points.
    const Int32 levelCount = std::max(std::min(mesh.levelCoordCount, Int32(levelsStored)), 0);
    const Int32 lineCount = std::max(std::min(mesh.levelLineCount, Int32(lineEnds.size())), 0);
    // bounds[k] and bounds[k + 1] enclose line k. Clamping keeps them ascending and within
    // levelCount, so a wrong end gives an empty line.
    std::vector<Int32> bounds(size_t(lineCount) + 1, 0);
    for (Int32 k = 0; k < lineCount; ++k)
        bounds[size_t(k) + 1] = std::clamp(lineEnds[size_t(k)], bounds[size_t(k)], levelCount);
    // A line of one point after the last longer line is a loose point: the
    // points go into one array, not a vector each, and keep their order.
    Int32 lines = lineCount;
    while (lines > 0 && bounds[size_t(lines)] - bounds[size_t(lines) - 1] < 2) --lines;
    // Line ends 3, 3, 4, 5 with 7 level points give bounds 0, 3, 3, 4, 5. The last three lines
    // have fewer than two points, so lines falls to 1: points 0 to 2 make the line and 3 to 6 are
    // loose.
    for (Int32 k = 0; k < lines; ++k) {
        std::vector<API_Coord3D> line;
        for (Int32 i = bounds[size_t(k)]; i < bounds[size_t(k) + 1]; ++i) line.push_back(level(i));
        // Empty lines are left out, while a line of one point that stands before a longer line is
        // kept as a line, so the order of the points does not change.
        if (!line.empty()) plan.levelLines.push_back(std::move(line));
    }
    plan.levelPoints.reserve(size_t(levelCount - bounds[size_t(lines)]));
    for (Int32 i = bounds[size_t(lines)]; i < levelCount; ++i) plan.levelPoints.push_back(level(i));
    return plan;
}

Model3D::KeptPlan::KeptPlan(const MeshPlan& plan, const MeshSurface& surface)
    : rings(plan.contours.size()), lengths(PlanLengths(plan))
{
    // The crossings' vertices come after the points'.
    const size_t given = surface.vertices.size() - surface.crossings.size();
    size_t next = 0;
    EachPlanPoint(plan, [&](const API_Coord3D& c) {
        // Vertices follow the order of the points, so one index walking along is enough. Points A,
        // B, A, C with vertices A, B, C give the flags 1, 1, 0, 1, and the second A goes to
        // others. Just the flags and the odd points are stored; the surface holds the rest.
        const bool vertex = next < given && Same(c, surface.vertices[next]);
        fromVertex.push_back(vertex);
        if (vertex)
            ++next;
        else
            others.push_back(c);
        return true;
    });
}

bool Model3D::KeptPlan::Is(const MeshPlan& plan, const MeshSurface& surface) const
{
    // Has to come before the points are compared. Equal lengths mean as many points as when the
    // flags were made, which keeps the three indices below in range. The surface has to be the one
    // that the plan was kept with.
    if (plan.contours.size() != rings || PlanLengths(plan) != lengths) return false;
    size_t at = 0, next = 0, other = 0;
    return EachPlanPoint(plan, [&](const API_Coord3D& c) {
        return Same(c, fromVertex[at++] ? surface.vertices[next++] : others[other++]);
    });
}

std::shared_ptr<const MeshSurface> Model3D::Surface(const API_Guid& guid, Cached& cached)
{
    surfaceCancelled = false;
    const auto record = host.Elements().StoredRecord(guid);
    if (!record || record->header.type != API_MeshID) return nullptr;
    // The stamp stands for the element's content: as long as it is the same, the triangles are
    // too. A null surface is not accepted here, so a triangulation that failed is tried again.
    if (cached.surface && cached.surfaceStamp == record->header.stamp) return cached.surface;

    MeshPlan plan = PlanOf(guid, record->mesh);
    // The user may cancel a long triangulation in the progress window open.
    bool cancelled = false;
    // Assigns and returns at once: the triangulation gets its answer, and the code below learns
    // whether the user stopped it.
    const auto ask = [&] { return cancelled = host.Reports().UserCancelled(); };
    std::shared_ptr<const MeshSurface> surface;
    // Holds for another element with the same plan, and for this one if a change to it left the
    // plan as it was.
    if (shared.surface && shared.plan.Is(plan, *shared.surface)) {
        // The same plan gives the same triangles: taken, and the user asked
        // as a triangulation this long would have asked.
        if (PlanPoints(plan) >= kMeshAskEvery) ask();
        surface = shared.surface;
    } else {
        auto made = std::make_shared<MeshSurface>();
        // The plan goes once its points are merged, for the triangulation to
        // take its room; it is read again after, into room the triangulation
        // gave back, for what the surface does not hold of it to be kept.
        if (!TriangulateMesh(std::move(plan), made.get(), &meshWorkspace, ask)) made.reset();
        if (!cancelled && made) {
            // A whole new record, so that the cells, box, level triangles and finder of the
            // surface before do not outlive it. It is replaced only by a triangulation that was
            // finished.
            shared = SharedSurface{};
            shared.plan = KeptPlan(PlanOf(guid, record->mesh), *made);
            shared.surface = made;
        }
        surface = made;
    }
    // Not kept: asked for again, it is made anew.
    if (cancelled) {
        surfaceCancelled = true;
        return nullptr;
    }
    // Reported each time an element takes a surface, a shared one included, so the journal reads
    // the same whether the triangles were made or reused.
    for (const API_Coord3D& c : surface ? surface->crossings : std::vector<API_Coord3D>{}) {
        char text[96];
        std::snprintf(text, sizeof text, "mesh triangulation: constraints cross at %.6f %.6f", c.x,
                      c.y);
        host.Log().Add(text);
    }
    cached.surfaceStamp = record->header.stamp;
    cached.surface = surface;
    // The walk over a new surface is made with it, a share of its
    // triangulation, so that the first heights asked of the terrain read
    // what is near them only.
    if (surface && surface == shared.surface && !shared.finder)
        shared.finder = std::make_shared<TriangleFinder>(surface);
    cached.finder = surface && surface == shared.surface ? shared.finder : nullptr;
    // These remember their surface by address alone. A new surface may be allocated where the old
    // one lay, and the comparison would then take old results for its own.
    cached.boxOf = nullptr;
    cached.upOf = nullptr;
    // A new surface may lie where the one gone lay: its prisms are its own.
    cached.prismsOf = nullptr;
    cached.graded.reset();
    cached.gradedUp.reset();
    // An empty key matches no real one, so Current grades the new surface afresh.
    cached.gradedKey.clear();
    cached.differences.reset();
    return surface;
}

const SurfaceCells& Model3D::CellsOf(Cached& cached,
                                     const std::shared_ptr<const MeshSurface>& surface,
                                     bool indexed)
{
    // Cells built with the index also serve a caller that does not need it, but not the other way
    // round. Comparing addresses ensures that they belong to this very surface.
    const auto fits = [&](const std::shared_ptr<const SurfaceCells>& cells) {
        return cells && &cells->Surface() == surface.get() && (cells->Indexed() || !indexed);
    };
    if (fits(cached.cells)) return *cached.cells;
    if (shared.surface == surface) {
        // Replaces shared cells that lack an index when one is asked for. Elements still holding
        // the earlier cells keep them until they ask themselves.
        if (!fits(shared.cells)) shared.cells = std::make_shared<SurfaceCells>(surface, indexed);
        cached.cells = shared.cells;
    } else {
        cached.cells = std::make_shared<SurfaceCells>(surface, indexed);
    }
    return *cached.cells;
}

const API_Box3D& Model3D::SurfaceBox(Cached& cached, const MeshSurface& surface)
{
    // The surface needs at least one vertex, as the first one starts the box. The heights are the
    // surface's own, without the base.
    if (cached.boxOf == &surface) return cached.surfaceBox;
    if (shared.surface.get() == &surface && shared.boxKnown) {
        cached.surfaceBox = shared.box;
        cached.atLowest = shared.atLowest;
        cached.atHighest = shared.atHighest;
        cached.boxOf = &surface;
        return cached.surfaceBox;
    }
    const API_Coord3D& first = surface.vertices[0];
    API_Box3D b{first.x, first.y, first.z, first.x, first.y, first.z};
    size_t atLowest = 0, atHighest = 0;
    for (const API_Coord3D& v : surface.vertices) {
        // Counts the vertices at the lowest height so far: a lower one starts again at 1, an equal
        // one adds 1. Heights 2, 1, 1, 3 give 1, 1, 2, 2. The comparison has to come before
        // GrowBox moves the limit. KnowGraded uses the counts to tell whether a limit survives.
        atLowest = v.z < b.zMin ? 1 : atLowest + (v.z == b.zMin);
        atHighest = v.z > b.zMax ? 1 : atHighest + (v.z == b.zMax);
        GrowBox(b, v);
    }
    cached.surfaceBox = b;
    cached.atLowest = atLowest;
    cached.atHighest = atHighest;
    cached.boxOf = &surface;
    if (shared.surface.get() == &surface) {
        shared.boxKnown = true;
        shared.box = b;
        shared.atLowest = atLowest;
        shared.atHighest = atHighest;
    }
    return cached.surfaceBox;
}

std::shared_ptr<const std::vector<Int32>> Model3D::UpOf(
    Cached& cached, const std::shared_ptr<const MeshSurface>& surface, double base)
{
    // The base is compared exactly because it enters the sums that decide whether a triangle is
    // level.
    if (cached.up && cached.upOf == surface.get() && cached.upBase == base) return cached.up;
    if (shared.surface == surface && shared.up && shared.upBase == base) {
        cached.up = shared.up;
    } else {
        cached.up = std::make_shared<const std::vector<Int32>>(UpTriangles(*surface, base));
        if (shared.surface == surface) shared.up = cached.up, shared.upBase = base;
    }
    cached.upOf = surface.get();
    cached.upBase = base;
    return cached.up;
}

bool Model3D::KeptGrading::Grades(const std::vector<GradedOperation>& operations) const
{
    // The same bodies in the same order with the same roles give the same grading. This finds a
    // match also where the links differ, for instance when the operators were replaced by equal
    // ones.
    if (bodies.size() != operations.size()) return false;
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].first != operations[i].cut ||
            !PartBody::Same(*bodies[i].second, *operations[i].body))
            return false;
    return true;
}

void Model3D::TrimGradings()
{
    // Those no model holds any more are kept only while they are few and
    // small: a layer holds what it changed, not its ground.
    size_t held = 0;
    // Goes from the newest to the oldest, so the oldest are the first to go, and erasing leaves
    // the indices still to come valid.
    for (size_t i = gradings.size(); i-- > 0;) {
        const KeptGrading& g = gradings[i];
        // A count of 1 means that the list itself is the last holder. A grading that a model or a
        // reader still uses is not counted and not dropped for its size.
        const bool alone = g.graded.use_count() == 1;
        if (alone)
            held += g.graded->layer ? g.graded->layer->added.size() : g.graded->VertexCount();
        // Once the ground is gone, no surface can match the entry again. Otherwise an unused
        // grading goes when the unused ones so far hold too many vertices, or while the list is
        // too long.
        if (g.ground.expired() || (alone && (held > kKeptGradedVertices ||
                                             gradings.size() > kKeptGradings)))
            gradings.erase(gradings.begin() + std::ptrdiff_t(i));
    }
}

void Model3D::KnowGraded(Cached& cached, const std::shared_ptr<const MeshSurface>& surface,
                         double base)
{
    const MeshSurface& graded = *cached.graded;
    const GradedChanges& changes = cached.changes;
    const std::vector<API_Coord3D>& ground = surface->vertices;
    // The ground's vertices keep their plan; its lowest and highest heights
    // stay unless every vertex there moved.
    API_Box3D b = SurfaceBox(cached, *surface);
    size_t lowMoved = 0, highMoved = 0;
    // Counts the moved vertices that lay at the lowest or highest height. If three lie lowest and
    // two were moved, the third still holds the limit, and growing the box is enough.
    for (const Int32 v : changes.moved) {
        lowMoved += ground[size_t(v)].z == b.zMin;
        highMoved += ground[size_t(v)].z == b.zMax;
    }
    // Every vertex at one of the limits has moved, so the range may have shrunk, which growing
    // cannot show. The box is then taken from all the vertices.
    if (lowMoved == cached.atLowest || highMoved == cached.atHighest) {
        const API_Coord3D first = graded.Vertex(0);
        b = {first.x, first.y, first.z, first.x, first.y, first.z};
        graded.EachVertex([&b](const API_Coord3D& v) { GrowBox(b, v); });
    } else {
        for (const Int32 v : changes.moved) GrowBox(b, graded.Vertex(size_t(v)));
        // Vertices numbered after the ground's are those that the grading added.
        for (size_t v = ground.size(); v < graded.VertexCount(); ++v) GrowBox(b, graded.Vertex(v));
    }
    cached.gradedBox = b;
    // The ground's triangles kept keep their corners' heights, so whether
    // they face up; the ones replaced leave a gap in the numbers after them.
    const std::vector<UInt32>& replaced = changes.replaced;
    const std::vector<Int32>& groundUp = *UpOf(cached, surface, base);
    std::vector<Int32> up;
    up.reserve(groundUp.size());
    // Both ascend: one walk along the two.
    auto at = replaced.begin();
    // Triangle numbers close up over the replaced ones: with 2 and 5 replaced, level triangles 1,
    // 2, 6 become 1 and 4, and 2 drops out.
    for (const Int32 t : groundUp) {
        while (at != replaced.end() && *at < UInt32(t)) ++at;
        if (at != replaced.end() && *at == UInt32(t)) continue;
        up.push_back(t - Int32(at - replaced.begin()));
    }
    // The pieces come after the triangles kept from the ground, so the scan starts at that count.
    // Its numbers are higher than those before, and the list still ascends once they are appended.
    const std::vector<Int32> pieces =
        UpTriangles(graded, base, surface->triangles.size() - replaced.size());
    up.insert(up.end(), pieces.begin(), pieces.end());
    cached.gradedUp = std::make_shared<const std::vector<Int32>>(std::move(up));
}

namespace {

// A cache's entry for guid, made when missing; sweep runs first, before the
// table can grow.
template <class Table, class Sweep>
typename Table::mapped_type& EntryIn(Table& table, const API_Guid& guid, Sweep sweep)
{
    std::string key = GuidText(guid);
    auto found = table.find(key);
    if (found != table.end()) return found->second;
    sweep();
    auto& added = table[std::move(key)];
    // The table is keyed by text, so the guid is kept in the entry for DropDeleted to test whether
    // the element still exists.
    added.guid = guid;
    return added;
}

}  // namespace

Model3D::Cached& Model3D::CacheOf(const API_Guid& guid)
{
    return EntryIn(cache, guid, [this] { SweepWhenGrown(); });
}

Model3D::CachedBody& Model3D::BodyCacheOf(const API_Guid& guid)
{
    return EntryIn(bodyCache, guid, [this] { SweepWhenGrown(); });
}

void Model3D::SweepWhenGrown()
{
    // After a sweep that kept 100 entries, the next one comes when there are more than 216. The 16
    // keeps small caches from being swept at almost every new entry.
    if (cache.size() + bodyCache.size() > 2 * keptAfterSweep + 16) DropDeleted();
}

// Sweeping only when the caches have doubled keeps each new entry's share of
// the sweeps constant.
void Model3D::DropDeleted()
{
    for (auto it = cache.begin(); it != cache.end();) {
        if (Exists(it->second.guid)) {
            ++it;
            continue;
        }
        // The body numbers of a deleted element are made invalid before its entry goes, because
        // its slots can be reached through firstBody alone.
        const Cached& dropped = it->second;
        if (dropped.model)
            for (size_t b = 0; b < dropped.model->bodies.size(); ++b)
                bodies[size_t(dropped.firstBody - 1) + b].model.reset();
        it = cache.erase(it);
    }
    std::erase_if(bodyCache, [this](const auto& entry) { return !Exists(entry.second.guid); });
    keptAfterSweep = cache.size() + bodyCache.size();
}

std::shared_ptr<const PartBody> Model3D::BodyOf(const API_Guid& guid)
{
    const auto record = host.Elements().StoredRecord(guid);
    if (!record) return nullptr;
    CachedBody& cached = BodyCacheOf(guid);
    // A stamp of 0 marks an entry not filled yet. Otherwise the body is rebuilt when the element's
    // stamp has changed, and a null result is kept in the same way as a body.
    if (cached.stamp != record->header.stamp || cached.stamp == 0) {
        cached.body = BodyOfElement(host, guid);
        cached.stamp = record->header.stamp;
    }
    return cached.body;
}

// Names the operator, its present state and the operation. An operator that is edited gets a new
// stamp and so changes the target's key. The operator has to exist, which holds for links that
// come from Links.
std::string Model3D::LinkIdentity(const Link& link) const
{
    return GuidText(link.operatorGuid) + ":" +
           std::to_string(host.Elements().StoredRecord(link.operatorGuid)->header.stamp) + ":" +
           RequestText(link.operation);
}

std::vector<GradedOperation> Model3D::Operations(const std::vector<Link>& targeting, double low,
                                                 double high)
{
    std::vector<GradedOperation> operations;
    operations.reserve(targeting.size());
    for (const Link& link : targeting) {
        // Probes do not shape the surface and are handled in Current. A cut whose body has nothing
        // to cut, or a fill with nothing to fill, is left out further down, so an empty result
        // means that no grading is needed.
        if (link.operation != APISolid_Substract && link.operation != APISolid_Add) continue;
        std::shared_ptr<const PartBody> body = BodyOf(link.operatorGuid);
        if (!body || (link.operation == APISolid_Substract ? !body->HasCut() : !body->HasFill()))
            continue;
        const std::string identity = LinkIdentity(link);
        // Folds the identity text byte by byte into 64 bits, so an operation has the same number
        // whenever its link, operator stamp and kind are the same.
        UInt64 hash = 1469598103934665603ull;
        for (unsigned char ch : identity) hash = (hash ^ ch) * 1099511628211ull;
        operations.push_back({body, link.operation == APISolid_Substract, {}, hash});
    }
    // A cut and a fill object of one earthwork ask at the same points.
    for (size_t i = 0; i < operations.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (PartBody::ShareSearches(*operations[j].body, *operations[i].body)) break;
    SetReaches(operations, low, high);
    return operations;
}

std::function<bool(double)> Model3D::GradingAsk()
{
    // The count starts anew for every grading. The function returned belongs to this object and
    // answers true when the grading should stop.
    gradingAsks = 0;
    return [this](double done) {
        Reporting& reports = host.Reports();
        // A long grading shows its own progress where no window is open:
        // counted in work done, not time, so a run tells the same each time.
        if (!reports.ProgressOpen() && !gradingWindow && ++gradingAsks >= kGradingWindowAfter) {
            GSErrCode result = NoError;
            const GS::UniString title("Grading the terrain");
            const Int16 phases = 1;
            const Int32 maximum = 100;
            reports.Request(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title),
                            const_cast<Int16*>(&phases), &result);
            reports.Request(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(&title),
                            const_cast<Int32*>(&maximum), &result);
            // Keeps the window from being opened twice, and tells CloseGradingWindow that there is
            // one to close.
            gradingWindow = true;
        }
        if (gradingWindow) {
            GSErrCode result = NoError;
            // The share done as whole percent, held within the maximum of 100 announced above: 0.5
            // becomes 50.
            Int32 value = std::clamp(Int32(done * 100), Int32(0), Int32(100));
            reports.Request(APIIo_SetProcessValue, &value, nullptr, &result);
        }
        return reports.UserCancelled();
    };
}

void Model3D::CloseGradingWindow()
{
    // Closes the window only if GradingAsk opened it, so one that the caller has open stays.
    // Current calls this on both ways out of a grading.
    if (!gradingWindow) return;
    gradingWindow = false;
    GSErrCode result = NoError;
    host.Reports().Request(APIIo_CloseProcessWindow, nullptr, nullptr, &result);
}

Model3D::Keys Model3D::KeysOf(const API_Guid& guid, const API_Element& record)
{
    Keys keys;
    host.Elements().StoryLevel(record.header.story, &keys.storyLevel);
    char level[32];
    // Seventeen significant digits tell any two doubles apart, so the smallest change of the story
    // level gives another key.
    std::snprintf(level, sizeof level, "%.17g", keys.storyLevel);
    // plainKey holds the element alone, gradedKey adds the cut and fill links, and key adds the
    // version of the effects and all links. A new probe changes key but not gradedKey, so the
    // grading and the model without probes can be used again.
    keys.plainKey = std::to_string(record.header.stamp) + " " + level;
    keys.key = keys.plainKey + " " + std::to_string(effectsVersion);
    // The cut and fill links shape the surface; probes come and go.
    for (const Link& link : Links()) {
        if (link.target != guid) continue;
        keys.targeting.push_back(link);
        const std::string part = " " + LinkIdentity(link);
        keys.key += part;
        if (link.operation == APISolid_Substract || link.operation == APISolid_Add)
            keys.gradedLinks += part;
    }
    keys.gradedKey = keys.plainKey + keys.gradedLinks;
    return keys;
}

const Model3D::KeptGrading* Model3D::KeptFor(const std::shared_ptr<const MeshSurface>& surface,
                                             double base, const std::string& links,
                                             const std::vector<GradedOperation>& operations) const
{
    const KeptGrading* kept = nullptr;
    for (const KeptGrading& g : gradings)
        if (g.ground.lock() == surface && g.base == base &&
            (g.links == links || g.Grades(operations)))
            kept = &g;
    return kept;
}

// With base 10, a skirt of 2 and a lowest surface height of -3, the skirt would end at 8 while the
// surface reaches down to 7, so the bottom is put at 7.
double Model3D::BottomOf(const API_Element& record, double base, double low)
{
    // The bottom never rises above the surface.
    return std::min(base - record.mesh.skirtLevel, base + low);
}

Model3D::Cached* Model3D::Current(const API_Guid& guid)
{
    surfaceCancelled = false;
    const auto record = host.Elements().StoredRecord(guid);
    if (!record) return nullptr;
    Cached& cached = CacheOf(guid);

    const Keys keys = KeysOf(guid, *record);
    const double storyLevel = keys.storyLevel;
    const std::string& key = keys.key;
    const std::string& gradedLinks = keys.gradedLinks;
    const std::string& gradedKey = keys.gradedKey;
    const std::vector<Link>& targeting = keys.targeting;
    // The key covers the element's stamp, its story level, the effects and all links with their
    // operators' stamps, so an equal key means that nothing the model is made of has changed.
    if (cached.model && cached.key == key) return &cached;

    std::shared_ptr<const MeshSurface> surface = Surface(guid, cached);
    if (surfaceCancelled) return nullptr;
    double base = 0.0, bottomZ = 0.0;
    if (surface) {
        base = storyLevel + record->mesh.level;
        // Also fills cached.surfaceBox, which the call to Operations below reads.
        const double low = SurfaceBox(cached, *surface).zMin;
        bottomZ = BottomOf(*record, base, low);
        // The surface is graded again only when the element, its level or a cut or fill link has
        // changed. With no operation left over, graded stays null and the key is still noted.
        if (cached.gradedKey != gradedKey) {
            cached.graded.reset();
            cached.gradedUp.reset();
            const std::vector<GradedOperation> operations =
                Operations(targeting, base + low, base + cached.surfaceBox.zMax);
            if (!operations.empty()) {
                const KeptGrading* kept = KeptFor(surface, base, gradedLinks, operations);
                if (kept != nullptr) {
                    // Copied at once, since kept points into the list of gradings, which
                    // TrimGradings may change further down.
                    cached.graded = kept->graded;
                    cached.changes = kept->changes;
                    cached.gradedBox = kept->box;
                    cached.gradedUp = kept->up;
                } else {
                    // Those no model holds go before the grading takes its room.
                    TrimGradings();
                    std::shared_ptr<const MeshSurface> graded;
                    if (!GradeSurface(surface, base, operations, &graded,
                                      &CellsOf(cached, surface), &cached.changes, GradingAsk())) {
                        CloseGradingWindow();
                        // Not kept: asked for again, it is graded anew.
                        cached.gradedKey.clear();
                        surfaceCancelled = true;
                        return nullptr;
                    }
                    CloseGradingWindow();
                    cached.graded = graded;
                    // Fills the box and the level triangles of the graded surface, and has to run
                    // before the record below copies them.
                    KnowGraded(cached, surface, base);
                    KeptGrading made{surface, base, gradedLinks, {}, cached.graded,
                                     cached.changes, cached.gradedBox, cached.gradedUp};
                    for (const GradedOperation& op : operations)
                        made.bodies.emplace_back(op.cut, op.body);
                    // The bodies are stored along with the links' text, so that a later grading by
                    // equal bodies finds this one through Grades.
                    gradings.push_back(std::move(made));
                    TrimGradings();
                }
            }
            cached.gradedKey = gradedKey;
        }
        // Adding the base keeps the heights' order: the lowest raised is the
        // lowest of those raised.
        if (cached.graded) {
            surface = cached.graded;
            bottomZ = std::min(bottomZ, base + cached.gradedBox.zMin);
        }
    }
    // Probes come and go: the model without them is kept for their return.
    if (!cached.plain || cached.plainKey != gradedKey) {
        auto plain = std::make_shared<ElementModel>();
        if (surface) {
            plain->bodies.push_back(MeshBody(surface, base, bottomZ));
            // Hands over the list of level triangles already at hand, so the body does not scan
            // its top for it.
            plain->bodies.back().KnowTopUp(surface == cached.graded ? cached.gradedUp
                                                                    : UpOf(cached, surface, base));
        }
        cached.plain = plain;
        cached.plainKey = gradedKey;
        cached.plainBoxKnown = false;
        // The plain model replaced here may have been what held an older grading, so the list is
        // looked through again.
        TrimGradings();
    }

    // One probe at a time: the first slab with holes cuts the terrain.
    const Link* cut = nullptr;
    bool affected = false;
    for (const Link& link : targeting) {
        // Two contours are an outline and at least one hole. A slab without holes is no probe and
        // leaves the terrain uncut.
        const auto op = host.Elements().StoredRecord(link.operatorGuid);
        if (cut == nullptr && surface && link.operation == APISolid_SubstDown &&
            op->header.type == API_SlabID && op->slab.poly.contourCount >= 2)
            cut = &link;
        affected = affected || effects.count(GuidText(link.operatorGuid)) != 0;
    }
    // Without a probe or an effect the model is the plain one itself, not a copy. CalcBounds
    // compares the two pointers to know that the plain box applies.
    std::shared_ptr<const ElementModel> model = cached.plain;
    if (cut != nullptr || affected) {
        // Built apart, because the plain model is kept and must not change. With a probe the new
        // model holds one column for each hole that meets the terrain, and not the terrain itself.
        auto changed = std::make_shared<ElementModel>();
        if (cut != nullptr) {
            ElementDatabase& db = host.Elements();
            const auto slab = db.StoredRecord(cut->operatorGuid);
            const auto coords =
                db.StoredItems<API_Coord>(cut->operatorGuid, ElementDatabase::Coords);
            const auto ends =
                db.StoredItems<Int32>(cut->operatorGuid, ElementDatabase::ContourEnds);
            const auto rings =
                RingIndices(slab->slab.poly.coordCount, slab->slab.poly.contourCount, coords, ends);
            // Ring 0 is the slab's outline, the rings after it are its holes. A hole that meets no
            // triangle adds no body, so the model can end up empty.
            for (size_t r = 1; r < rings.size(); ++r) {
                if (rings[r].size() < 3) continue;
                std::vector<API_Coord> hole;
                for (Int32 i : rings[r]) hole.push_back(coords[size_t(i)]);
                Body3D body;
                std::function<void(double, double, double, double, std::vector<Int32>&)>
                    trianglesIn;
                if (surface == cached.graded) {
                    // Through the ground's cells and the pieces', as the
                    // graded top is read by plan.
                    trianglesIn = [&](double x0, double y0, double x1, double y1,
                                      std::vector<Int32>& out) {
                        // ColumnBody needs its candidates in ascending order, which GradedTopIn
                        // provides.
                        out = GradedTopIn(cached, surface, {x0, y0, x1, y1});
                    };
                } else {
                    // The finder is made once per surface and kept with the element, so that
                    // moving a probe does not build it again.
                    if (!cached.finder || cached.finder->surface != surface)
                        cached.finder = std::make_shared<TriangleFinder>(surface);
                    TriangleFinder& finder = *cached.finder;
                    trianglesIn = [&finder](double x0, double y0, double x1, double y1,
                                            std::vector<Int32>& out) {
                        finder.Find(x0, y0, x1, y1, out);
                    };
                }
                if (ColumnBody(*surface, base, bottomZ, hole, trianglesIn, &body))
                    changed->bodies.push_back(std::move(body));
            }
        } else {
            *changed = *cached.plain;
        }
        // The effects change listed vertices; the vectors stay as built.
        if (affected)
            for (Body3D& body : changed->bodies) body.ListAll();
        // The effects run in the order of the links, and each sees what the ones before it did to
        // the model.
        for (const Link& link : targeting) {
            auto effect = effects.find(GuidText(link.operatorGuid));
            if (effect != effects.end()) effect->second(*changed);
        }
        model = changed;
    }

    // A new model gets new body indexes; the old ones are gone.
    if (model != cached.model) {
        // The slots stay in the list, empty, so an old body number fails instead of showing a body
        // of the new model.
        if (cached.model)
            for (size_t b = 0; b < cached.model->bodies.size(); ++b)
                bodies[size_t(cached.firstBody - 1) + b].model.reset();
        cached.model = model;
        // Body numbers count from 1 and run on without gaps within one model, so the first one and
        // the number of bodies are enough to find them all.
        cached.firstBody = Int32(bodies.size()) + 1;
        for (size_t b = 0; b < model->bodies.size(); ++b) bodies.push_back({model, Int32(b)});
        cached.boxKnown = false;
    }
    // Set last. A return on the way here leaves the old key, and the next ask tries again.
    cached.key = key;
    return &cached;
}

GSErrCode Model3D::GetElement3DInfo(const API_Elem_Head* head, API_ElemInfo3D* info)
{
    if (GSErrCode err = host.Failures().Check("HostGetElement3DInfo"))
        return Log("HostGetElement3DInfo", err);
    if (head == nullptr || info == nullptr) return Log("HostGetElement3DInfo", APIERR_BADPARS);
    const std::string line = "HostGetElement3DInfo " + GuidText(head->guid);
    Cached* cached = Current(head->guid);
    if (cached == nullptr) return Log(line, surfaceCancelled ? APIERR_CANCEL : APIERR_BADID);
    info->firstBody = cached->firstBody;
    // A model without bodies gives a last body one below the first, which a loop from first to
    // last passes over.
    info->lastBody = cached->firstBody + Int32(cached->model->bodies.size()) - 1;
    return Log(line, NoError);
}

GSErrCode Model3D::Get3DComponent(API_Component3D* component)
{
    // Models are read a component at a time: no journal line per read.
    static const std::string kOperation[] = {"HostGet3DComponent",      "HostGet3DComponent body",
                                             "HostGet3DComponent pgon", "HostGet3DComponent pedg",
                                             "HostGet3DComponent edge", "HostGet3DComponent vert",
                                             "HostGet3DComponent vect"};
    if (component == nullptr) return APIERR_BADPARS;
    const Int32 kind = component->header.typeID;
    if (kind < API_BodyID || kind > API_VectID) return APIERR_BADPARS;
    if (GSErrCode err = host.Failures().Check(kOperation[kind])) return err;
    const Int32 index = component->header.index;
    // Saved because the component is cleared before it is filled. Type and index are then put back
    // with the result.
    const API_3D_Head head = component->header;

    if (kind == API_BodyID) {
        if (index < 1 || size_t(index) > bodies.size() || !bodies[size_t(index - 1)].model)
            return APIERR_BADINDEX;
        // Holding the model keeps its bodies alive while a reader goes through them, even if the
        // element gets a new model in between.
        currentModel = bodies[size_t(index - 1)].model;
        currentBody = &currentModel->bodies[size_t(bodies[size_t(index - 1)].body)];
        std::memset(component, 0, sizeof *component);
        component->body.head = head;
        component->body.polygonCount = currentBody->PolygonCount();
        component->body.edgeCount = currentBody->EdgeCount();
        component->body.vertexCount = currentBody->VertexCount();
        component->body.vectorCount = currentBody->VectorCount();
        return NoError;
    }
    // Polygons, edges and the rest carry no body number: they are read from the body asked for
    // last. Before any body has been read, there is nothing to index.
    if (currentBody == nullptr) return APIERR_BADINDEX;
    const Body3D& body = *currentBody;
    auto inRange = [index](Int32 count) { return index >= 1 && index <= count; };
    switch (kind) {
        case API_PgonID: {
            if (!inRange(body.PolygonCount())) return APIERR_BADINDEX;
            const Body3D::Polygon face = body.Face(index);
            // Cleared after the index test, so a bad index leaves the caller's component as it
            // was.
            std::memset(component, 0, sizeof *component);
            component->pgon = {head, face.firstPedge, face.lastPedge, face.normalIndex};
            return NoError;
        }
        case API_PedgID:
            if (!inRange(body.PedgeCount())) return APIERR_BADINDEX;
            std::memset(component, 0, sizeof *component);
            component->pedg = {head, body.Pedge(index)};
            return NoError;
        case API_EdgeID: {
            if (!inRange(body.EdgeCount())) return APIERR_BADINDEX;
            const std::array<Int32, 2> edge = body.Edge(index);
            std::memset(component, 0, sizeof *component);
            component->edge = {head, edge[0], edge[1]};
            return NoError;
        }
        case API_VertID: {
            if (!inRange(body.VertexCount())) return APIERR_BADINDEX;
            const API_Coord3D v = body.Vertex(index);
            std::memset(component, 0, sizeof *component);
            component->vert = {head, v.x, v.y, v.z};
            return NoError;
        }
        default: {
            if (!inRange(body.VectorCount())) return APIERR_BADINDEX;
            const API_Coord3D v = body.Vector(index);
            std::memset(component, 0, sizeof *component);
            component->vect = {head, v.x, v.y, v.z};
            return NoError;
        }
    }
}

std::vector<Int32> Model3D::TopTrianglesIn(const std::shared_ptr<const ElementModel>& model,
                                           const Body3D& body, const PlanBox& box)
{
    std::vector<Int32> found;
    Cached* owner = nullptr;
    // Looks for the element whose cached model this is, as its cells and finder fit the top. The
    // top has to be the element's present surface or grading, because the cells belong to those.
    for (auto& [key, cached] : cache)
        if (cached.model == model && cached.surface &&
            (body.top == cached.surface || body.top == cached.graded))
            owner = &cached;
    if (owner == nullptr) {
        // No cached element fits, so a grid is built for this top and kept while the same top is
        // asked about. A layered top is made whole first, as the grid reads plain arrays.
        if (regions.top.lock() != body.top) {
            regions = TopRegions{};
            regions.grid = std::make_shared<TriangleGrid>(
                body.top->layer ? WholeSurface(*body.top) : *body.top);
            regions.top = body.top;
        }
        if (!regions.grid) return found;
        regions.grid->Find(box.x0, box.y0, box.x1, box.y1, found);
        return found;
    }
    if (body.top == owner->surface &&
        !(owner->cells && &owner->cells->Surface() == body.top.get())) {
        // The ungraded terrain before its first grading: the probes' walk,
        // which costs a pass over the edges where cells would cost a box
        // per triangle.
        if (!owner->finder || owner->finder->surface != body.top)
            owner->finder = shared.finder && shared.finder->surface == body.top
                                ? shared.finder
                                : std::make_shared<TriangleFinder>(body.top);
        owner->finder->Find(box.x0, box.y0, box.x1, box.y1, found);
        return found;
    }
    if (body.top == owner->surface) {
        // Once the cells are there they answer directly, without a walk. They number triangles
        // unsigned, hence the conversion.
        const std::vector<UInt32> ground =
            CellsOf(*owner, owner->surface, true).MeetingAny({box});
        return {ground.begin(), ground.end()};
    }
    return GradedTopIn(*owner, body.top, box);
}

std::vector<Int32> Model3D::GradedTopIn(Cached& owner, const std::shared_ptr<const MeshSurface>& top,
                                        const PlanBox& box)
{
    std::vector<Int32> found;
    // The ground's cells are reused rather than building cells for the whole graded top. Only the
    // pieces need cells of their own, and those are made once for a top.
    const std::vector<UInt32> ground = CellsOf(owner, owner.surface, true).MeetingAny({box});
    // The graded top keeps the ground's triangles it did not replace first,
    // in their order, then the pieces.
    const std::vector<UInt32>& replaced = owner.changes.replaced;
    // The triangles kept from the ground, and so the number of the first piece. With 100 triangles
    // and 10 and 20 replaced it is 98: ground triangle 15 becomes 14, 25 becomes 23, and the first
    // piece is 98.
    const size_t own = owner.surface->triangles.size() - replaced.size();
    if (regions.top.lock() != top) {
        regions = TopRegions{};
        for (size_t k = own; k < top->TriangleCount(); ++k)
            regions.others.push_back(SurfaceCells::BoxOf(*top, k));
        regions.otherCells = std::make_shared<const BoxCells>(regions.others);
        regions.top = top;
    }
    // lower_bound gives the number of replaced triangles before g, which is how far its number
    // moves down. A triangle found in the list itself is gone from the graded top.
    for (const UInt32 g : ground) {
        const auto at = std::lower_bound(replaced.begin(), replaced.end(), g);
        if (at == replaced.end() || *at != g)
            found.push_back(Int32(g) - Int32(at - replaced.begin()));
    }
    // Marks where the pieces begin, so that dropping repeats touches them alone.
    const size_t kept = found.size();
    regions.otherCells->ForEachNear(box, [&](UInt32 k) {
        if (box.Meets(regions.others[k])) found.push_back(Int32(own + k));
    });
    // A piece spanning several cells comes once for each.
    std::sort(found.begin() + std::ptrdiff_t(kept), found.end());
    found.erase(std::unique(found.begin() + std::ptrdiff_t(kept), found.end()), found.end());
    // ColumnBody takes its candidates in ascending order, so the whole list is sorted whatever
    // order the cells gave.
    std::sort(found.begin(), found.end());
    return found;
}

GSErrCode Model3D::Get3DPolygonsIn(Int32 index, const API_Box3D* box, GS::Array<Int32>* polygons,
                                   Int32* polygonCount)
{
    // Read a component at a time, as the components are: no journal line.
    if (GSErrCode err = host.Failures().Check("HostGet3DPolygonsIn")) return err;
    if (box == nullptr || polygons == nullptr || polygonCount == nullptr) return APIERR_BADPARS;
    const Body3D* body = BodyAt(index);
    if (body == nullptr) return APIERR_BADINDEX;
    polygons->Clear();
    const Int32 count = body->PolygonCount();
    Int32 topCount = 0;
    if (body->top) {
        // The body's own list holds the skirt and the bottom; the rest of the count is the top,
        // read in place.
        topCount = count - Int32(body->polygons.size());
        const PlanBox plan{box->xMin, box->yMin, box->xMax, box->yMax};
        // Triangles count from 0 and polygons from 1. Only the plan of the box is used, not its
        // heights.
        for (Int32 t : TopTrianglesIn(bodies[size_t(index - 1)].model, *body, plan))
            polygons->Push(t + 1);
    }
    // The skirt and the bottom are given whatever the box, and so are all faces of a body without
    // a top. With 1000 top triangles and 41 other faces, polygons 1001 to 1041 are added here.
    for (Int32 p = topCount + 1; p <= count; ++p) polygons->Push(p);
    *polygonCount = count;
    return NoError;
}

const Body3D* Model3D::BodyAt(Int32 index) const
{
    // The number is refused when it is out of range and also when its slot has been emptied, which
    // is the mark of a body that is gone.
    if (index < 1 || size_t(index) > bodies.size() || !bodies[size_t(index - 1)].model)
        return nullptr;
    const BodySlot& slot = bodies[size_t(index - 1)];
    return &slot.model->bodies[size_t(slot.body)];
}

std::shared_ptr<const ElementModel> Model3D::ModelAt(Int32 index) const
{
    // Sharing the model lets the caller keep reading after the element has been given a new one.
    return BodyAt(index) != nullptr ? bodies[size_t(index - 1)].model : nullptr;
}

bool Model3D::BoxOfModel(const Cached& cached, const ElementModel& model, API_Box3D* box)
{
    bool any = false;
    API_Box3D b{};
    for (const Body3D& body : model.bodies) {
        Int32 i = 1;
        // The surface's box came with its lowest point: raised by the
        // base, it is the top's, as adding the base keeps their order.
        const API_Box3D* known = !body.top                        ? nullptr
                                 : body.top.get() == cached.boxOf ? &cached.surfaceBox
                                 : body.top == cached.graded      ? &cached.gradedBox
                                                                  : nullptr;
        // A known box can stand in only for the first body, since b is set and not grown here.
        // Later bodies go through their vertices.
        if (!any && known != nullptr) {
            const API_Box3D& s = *known;
            b = {s.xMin, s.yMin, body.topBase + s.zMin, s.xMax, s.yMax, body.topBase + s.zMax};
            any = true;
            // Skips the top's vertices, which the known box covers. With 5000 vertices, 200 of
            // them the body's own, reading starts at 4801.
            i = body.VertexCount() - Int32(body.vertices.size()) + 1;
        }
        for (; i <= body.VertexCount(); ++i) {
            const API_Coord3D v = body.Vertex(i);
            if (!any) b = {v.x, v.y, v.z, v.x, v.y, v.z};
            any = true;
            GrowBox(b, v);
        }
    }
    // A model without vertices returns false and leaves the caller's box as it was.
    if (any) *box = b;
    return any;
}

bool Model3D::GroundBoxKept(const API_Guid& guid, std::shared_ptr<const MeshSurface>* surface,
                            double* base, API_Box3D* ground)
{
    // Callers read this flag after a false result to tell a cancelled triangulation from a plain
    // no.
    surfaceCancelled = false;
    const auto record = host.Elements().StoredRecord(guid);
    if (!record || record->header.type != API_MeshID) return false;
    Cached& cached = CacheOf(guid);
    const Keys keys = KeysOf(guid, *record);
    // The model at hand, or its grading, tells it at once.
    if (keys.gradedLinks.empty() || (cached.model && cached.key == keys.key) ||
        cached.gradedKey == keys.gradedKey)
        return false;
    if (!GradedOnly(keys)) return false;
    *surface = Surface(guid, cached);
    if (!*surface) return false;
    *base = keys.storyLevel + record->mesh.level;
    *ground = SurfaceBox(cached, **surface);
    const std::vector<GradedOperation> operations =
        Operations(keys.targeting, *base + ground->zMin, *base + ground->zMax);
    // The tests go from cheap to costly. True means that a grading is due, none is kept for it,
    // and it would leave the ground's box unchanged. The outputs may have been written even when
    // the answer is false.
    return !operations.empty() &&
           KeptFor(*surface, *base, keys.gradedLinks, operations) == nullptr &&
           GradingKeepsBox(**surface, *base, operations, &CellsOf(cached, *surface),
                           {ground->xMin, ground->yMin, ground->xMax, ground->yMax},
                           ground->zMin, ground->zMax);
}

bool Model3D::GradedOnly(const Keys& keys) const
{
    // A probe or an effect can change more than the surface, so the ground's box would say nothing
    // about the final model.
    for (const Link& link : keys.targeting)
        if ((link.operation != APISolid_Substract && link.operation != APISolid_Add) ||
            effects.count(GuidText(link.operatorGuid)) != 0)
            return false;
    return true;
}

bool Model3D::BoxBeforeGrading(const API_Guid& guid, API_Box3D* box)
{
    std::shared_ptr<const MeshSurface> surface;
    double base = 0.0;
    API_Box3D ground{};
    if (!GroundBoxKept(guid, &surface, &base, &ground)) return false;
    // Then the graded model's box is the ground's model's: the graded top
    // keeps the ground's, its outline and so its skirt and bottom.
    ElementModel plain;
    // A passing model that is not cached: its top is read in place, so just the skirt and bottom
    // are built. The ground's box is already in the cache entry, which spares BoxOfModel the top's
    // vertices.
    plain.bodies.push_back(
        MeshBody(surface, base, BottomOf(*host.Elements().StoredRecord(guid), base, ground.zMin)));
    return BoxOfModel(CacheOf(guid), plain, box);
}

bool Model3D::SurfaceHeights(const API_Guid& guid, double* low, double* high)
{
    std::shared_ptr<const MeshSurface> surface;
    double base = 0.0;
    API_Box3D ground{};
    if (GroundBoxKept(guid, &surface, &base, &ground)) {
        *low = ground.zMin, *high = ground.zMax;
        return surface->VertexCount() != 0;
    }
    // The user stopped the triangulation. Going on would start it once more.
    if (surfaceCancelled) return false;
    surface = LayeredSurfaceOf(guid);
    if (!surface || surface->VertexCount() == 0) return false;
    *low = std::numeric_limits<double>::max(), *high = std::numeric_limits<double>::lowest();
    // Heights are given without the base, as on the path above. Going through the layer avoids
    // making the surface whole.
    surface->EachVertex([&](const API_Coord3D& v) {
        *low = std::min(*low, v.z), *high = std::max(*high, v.z);
    });
    return true;
}

GSErrCode Model3D::CalcBounds(const API_Elem_Head* head, API_Box3D* box)
{
    const std::string line = "HostDatabase CABO";
    if (GSErrCode err = host.Failures().Check(line)) return Log(line, err);
    if (head == nullptr || box == nullptr) return Log(line, APIERR_BADPARS);
    // What reads only the box need not wait for a grading that keeps it.
    if (BoxBeforeGrading(head->guid, box)) return Log(line, NoError);
    // BoxBeforeGrading also returns false after a cancel. Without this test Current would begin
    // the triangulation again.
    if (surfaceCancelled) return Log(line, APIERR_CANCEL);
    Cached* cached = Current(head->guid);
    if (cached == nullptr) return Log(line, surfaceCancelled ? APIERR_CANCEL : APIERR_BADID);
    const bool plain = cached->model == cached->plain;
    // The plain model's box is kept apart from the current one, so it is at hand again when a
    // probe has come and gone.
    if (plain && cached->plainBoxKnown) {
        cached->box = cached->plainBox;
        cached->boxKnown = true;
    }
    if (!cached->boxKnown) {
        API_Box3D b{};
        if (!BoxOfModel(*cached, *cached->model, &b)) return Log(line, APIERR_GENERAL);
        cached->box = b;
        cached->boxKnown = true;
        if (plain) {
            cached->plainBox = b;
            cached->plainBoxKnown = true;
        }
    }
    *box = cached->box;
    return Log(line, NoError);
}

GSErrCode Model3D::CreateSolidLink(const API_Guid* target, const API_Guid* operatorGuid,
                                   UInt32 operation, UInt32 flags)
{
    if (GSErrCode err = host.Failures().Check("HostCreateSolidLink"))
        return Log("HostCreateSolidLink", err);
    if (target == nullptr || operatorGuid == nullptr)
        return Log("HostCreateSolidLink", APIERR_BADPARS);
    const std::string line = "HostCreateSolidLink " + GuidText(*target) + " " +
                             GuidText(*operatorGuid) + " " + RequestText(operation) + " " +
                             std::to_string(flags);
    if (operation != APISolid_Substract && operation != APISolid_Add &&
        operation != APISolid_SubstDown)
        return Log(line, APIERR_BADPARS);
    // The order of these tests decides which error a call with several faults gets: a missing
    // element is reported before a link of an element to itself.
    if (!Exists(*target) || !Exists(*operatorGuid)) return Log(line, APIERR_BADID);
    if (*target == *operatorGuid) return Log(line, APIERR_BADPARS);
    if (!ModelDatabase(host.Elements().CurrentDatabase())) return Log(line, APIERR_BADDATABASE);
    // The pair is compared in its direction, so two elements may be linked once each way, but not
    // twice the same way, whatever the operation.
    for (const Link& link : Links())
        if (link.target == *target && link.operatorGuid == *operatorGuid)
            return Log(line, APIERR_LINKEXISTS);
    // No cache is cleared. The new link enters the target's key in KeysOf, and the next ask for
    // its model sees the change.
    links.push_back({{*target, *operatorGuid, operation, flags}, ++linkCount});
    return Log(line, NoError);
}

GSErrCode Model3D::GetSolidLinkedElements(const API_Guid* guid, GS::Array<API_Guid>* linked)
{
    if (GSErrCode err = host.Failures().Check("HostGetSolidLinkedElements"))
        return Log("HostGetSolidLinkedElements", err);
    if (guid == nullptr || linked == nullptr)
        return Log("HostGetSolidLinkedElements", APIERR_BADPARS);
    const std::string line = "HostGetSolidLinkedElements " + GuidText(*guid);
    if (!Exists(*guid)) return Log(line, APIERR_BADID);
    linked->Clear();
    // Looks at both ends, so an element finds its operators as well as its targets. Two elements
    // linked both ways appear twice.
    for (const Link& link : Links()) {
        if (link.target == *guid) linked->Push(link.operatorGuid);
        if (link.operatorGuid == *guid) linked->Push(link.target);
    }
    return Log(line, NoError);
}

GSErrCode Model3D::RemoveSolidLink(const API_Guid* element, const API_Guid* other)
{
    if (GSErrCode err = host.Failures().Check("HostRemoveSolidLink"))
        return Log("HostRemoveSolidLink", err);
    if (element == nullptr || other == nullptr) return Log("HostRemoveSolidLink", APIERR_BADPARS);
    const std::string line = "HostRemoveSolidLink " + GuidText(*element) + " " + GuidText(*other);
    if (!ModelDatabase(host.Elements().CurrentDatabase())) return Log(line, APIERR_BADDATABASE);
    // Removes the link in either direction, so the caller need not know which element is the
    // operator.
    const auto joins = [&](const StoredLink& stored) {
        const Link& l = stored.link;
        return (l.target == *element && l.operatorGuid == *other) ||
               (l.target == *other && l.operatorGuid == *element);
    };
    // Links set aside are removed as well; otherwise one would come back with a restored element.
    // Comparing the total before and after tells whether there was anything to remove.
    const size_t before = links.size() + dormant.size();
    std::erase_if(links, joins);
    std::erase_if(dormant, joins);
    return Log(line, links.size() + dormant.size() < before ? NoError : APIERR_LINKNOTEXISTS);
}

GSErrCode Model3D::GetSolidLinkInfo(const API_Guid* target, const API_Guid* operatorGuid,
                                    API_SolidLinkInfo* info)
{
    if (GSErrCode err = host.Failures().Check("HostGetSolidLinkInfo"))
        return Log("HostGetSolidLinkInfo", err);
    if (target == nullptr || operatorGuid == nullptr || info == nullptr)
        return Log("HostGetSolidLinkInfo", APIERR_BADPARS);
    const std::string line =
        "HostGetSolidLinkInfo " + GuidText(*target) + " " + GuidText(*operatorGuid);
    // Reads the stored links rather than the copy from Links, because the creation number is part
    // of the answer. They have to be sorted out first, so that a link with a deleted end is not
    // found.
    SortOutLinks();
    for (const StoredLink& stored : links) {
        if (stored.link.target != *target || stored.link.operatorGuid != *operatorGuid) continue;
        *info = {Int32(stored.order), 0, stored.link.operation, stored.link.flags};
        return Log(line, NoError);
    }
    return Log(line, APIERR_LINKNOTEXISTS);
}

}  // namespace sim
