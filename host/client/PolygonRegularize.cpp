// Splitting a self-crossing ring into simple rings. The rings are few and
// small (offset bands, shape parts), so every pair of edges is tested.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Polygon2DData.h"

namespace Geometry {

namespace {

// Absolute, in coordinate units and per axis. It is divided by an edge's length where a tolerance
// along that edge is needed.
constexpr double Coincide = 1e-7;
constexpr double NoArea = 1e-12;

bool Same(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < Coincide && std::fabs(a.y - b.y) < Coincide;
}

// Indices 0 to m-1 are the corners in ring order. Crossings are appended after them, so a node's
// index stays valid while the list grows.
struct Node {
    API_Coord at;
    Int32 source;  // the input vertex, 0 for a crossing
};

// A node on an edge, by its position along the edge.
struct EdgeStop {
    double t;
    Int32 node;
};

// The node at that point: an existing one within the tolerance, else a new
// crossing node.
Int32 NodeAt(std::vector<Node>& nodes, const API_Coord& at)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        if (Same(nodes[i].at, at)) return Int32(i);
    nodes.push_back(Node{at, 0});
    return Int32(nodes.size() - 1);
}

// Signed area by the shoelace sum, positive when counterclockwise. The unit square (0,0), (1,0),
// (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2, so the result is 1.
double Area(const std::vector<Node>& nodes, const std::vector<Int32>& ring)
{
    double twice = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& a = nodes[size_t(ring[i])].at;
        const API_Coord& b = nodes[size_t(ring[(i + 1) % ring.size()])].at;
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

// The block is zero-filled. A null result for a zero item size is no failure, so callers must look
// at the size before they take null for lack of memory.
template <typename T>
T** NewArray(Int64 entries, GSSize itemSize)
{
    if (entries == 0 || itemSize == 0) return nullptr;
    return reinterpret_cast<T**>(BMAllocateHandle(GSSize(entries) * itemSize, ALLOCATE_CLEAR, 0));
}

// One polygon of the ring; edge k of the ring (from its node k) came from
// input edge edgeSource[k]. False when memory runs out.
bool MakeRing(const Polygon2DData& input, bool keepInfo, const std::vector<Node>& nodes,
              const std::vector<Int32>& ring, const std::vector<Int32>& edgeSource,
              Polygon2DData& out)
{
    InitPolygon2DData(&out, input.vertexInfoSize, input.edgeInfoSize, input.contourInfoSize,
                      input.defaultVertexInfo, input.defaultEdgeInfo, input.defaultContourInfo);
    // The closing vertex counts too, and entry 0 of each array is unused: a ring of 4 nodes gives
    // n = 5 and room for 6 vertices.
    const Int32 n = Int32(ring.size()) + 1;
    out.vertices = NewArray<API_Coord>(n + 1, sizeof(API_Coord));
    out.contourEnds = NewArray<Int32>(2, sizeof(Int32));
    out.vertexInfos = NewArray<char>(n + 1, out.vertexInfoSize);
    out.edgeInfos = NewArray<char>(n + 1, out.edgeInfoSize);
    out.contourInfos = NewArray<char>(2, out.contourInfoSize);
    if (out.vertices == nullptr || out.contourEnds == nullptr ||
        (out.vertexInfoSize > 0 && out.vertexInfos == nullptr) ||
        (out.edgeInfoSize > 0 && out.edgeInfos == nullptr) ||
        (out.contourInfoSize > 0 && out.contourInfos == nullptr)) {
        FreePolygon2DData(&out);
        return false;
    }
    out.nVertices = n;
    out.nContours = 1;
    (*out.contourEnds)[1] = n;
    auto info = [](char** handle, GSSize size, Int32 index) { return *handle + size * index; };
    for (Int32 i = 1; i <= n; ++i) {
        // Wraps at the end so that vertex n repeats vertex 1: with 4 nodes, i = 1..5 gives k = 0,
        // 1, 2, 3, 0.
        const Int32 k = (i - 1) % Int32(ring.size());
        const Node& node = nodes[size_t(ring[size_t(k)])];
        (*out.vertices)[i] = node.at;
        // A crossing has no input vertex to take information from, so it gets the default even
        // when keepInfo is set.
        if (out.vertexInfoSize > 0)
            std::memcpy(info(out.vertexInfos, out.vertexInfoSize, i),
                        keepInfo && node.source > 0
                            ? info(input.vertexInfos, input.vertexInfoSize, node.source)
                            : input.defaultVertexInfo,
                        size_t(out.vertexInfoSize));
        // There is one edge fewer than vertices, so entry n stays zero. Pieces of a split input
        // edge each get that edge's information.
        if (out.edgeInfoSize > 0 && i < n)
            std::memcpy(info(out.edgeInfos, out.edgeInfoSize, i),
                        keepInfo ? info(input.edgeInfos, input.edgeInfoSize, edgeSource[size_t(k)])
                                 : input.defaultEdgeInfo,
                        size_t(out.edgeInfoSize));
    }
    if (out.contourInfoSize > 0)
        std::memcpy(info(out.contourInfos, out.contourInfoSize, 1),
                    keepInfo ? info(input.contourInfos, input.contourInfoSize, 1)
                             : input.defaultContourInfo,
                    size_t(out.contourInfoSize));
    return OrientPolygon2DData(&out) == NoError;
}

}  // namespace

// Builds the corner nodes, finds where edges meet, walks the ring through those points and cuts a
// loop off whenever a node comes round again. Polygons are added to result only once all of them
// are built, so on an error it is unchanged. The handles are not freed here on success; they pass
// to the caller with result.
GSErrCode RegularizePolygon2DData(const Polygon2DData& polygon, const void*, bool keepInfo,
                                  Int32 holeHandling, GS::Array<Polygon2DData>* result)
{
    if (result == nullptr || holeHandling != 2) return ErrBadPolygon;
    if (CheckPolygon2DDataIntegrity(polygon) != NoError) return ErrBadPolygon;
    // The crossing test below is for straight edges, and the walk follows a single ring.
    if (polygon.nContours != 1 || polygon.nArcs != 0) return ErrBadPolygon;

    // The ring's corners without repeats; edge k runs from corner k to the next.
    std::vector<Node> nodes;
    const API_Coord* v = *polygon.vertices;
    // Vertices count from 1 and the last one repeats the first, so the loop stops before it. Each
    // node keeps its input index for the information lookup.
    for (Int32 i = 1; i < polygon.nVertices; ++i)
        if (nodes.empty() || !Same(nodes.back().at, v[i])) nodes.push_back(Node{v[i], i});
    while (nodes.size() > 1 && Same(nodes.back().at, nodes.front().at)) nodes.pop_back();
    // Fixed before crossings are added: from here on m, not nodes.size(), is the number of corners
    // and of edges.
    const size_t m = nodes.size();
    // Fewer than three distinct corners enclose nothing; that is a success with no polygons.
    if (m < 3) return NoError;

    // A corner met again later is the same node.
    std::vector<Int32> corner(m);
    // In a ring A B C A D E the second A, at index 3, gets corner 0. The walk then meets node 0
    // twice and splits there, though no edges cross.
    for (size_t i = 0; i < m; ++i) {
        corner[i] = Int32(i);
        for (size_t j = 0; j < i; ++j)
            if (Same(nodes[j].at, nodes[i].at)) {
                corner[i] = corner[j];
                break;
            }
    }

    std::vector<std::vector<EdgeStop>> stops(m);
    for (size_t k = 0; k < m; ++k) {
        // Copies: NodeAt may grow the node list under them.
        const API_Coord a = nodes[k].at;
        const API_Coord b = nodes[(k + 1) % m].at;
        for (size_t l = k + 1; l < m; ++l) {
            // Neighbouring edges share a corner already, and the last edge is also a neighbour of
            // edge 0.
            if (l == k + 1 || (k == 0 && l == m - 1)) continue;
            const API_Coord c = nodes[l].at;
            const API_Coord d = nodes[(l + 1) % m].at;
            const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
            const double den = rx * sy - ry * sx;
            if (std::fabs(den) < 1e-15) continue;  // parallel: an overlap has no single point
            // Solves a + t*r = c + u*s. For a (0,0), b (2,2), c (2,0), d (0,2): den = 8, t = 4/8
            // and u = 4/8, so the edges meet at (1,1).
            const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
            const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
            // Turns the coordinate tolerance into one along the edge, so a corner that just
            // touches the other edge still counts. The lengths can't be zero here, since den would
            // have been zero as well.
            const double slackT = Coincide / std::hypot(rx, ry);
            const double slackU = Coincide / std::hypot(sx, sy);
            if (t < -slackT || t > 1 + slackT || u < -slackU || u > 1 + slackU) continue;
            const API_Coord at{a.x + t * rx, a.y + t * ry};
            Int32 node;
            // The ends are tried before NodeAt, and through corner[], so that a touch at a corner
            // gets the shared node of that corner and the walk recognises it.
            if (Same(at, a))
                node = corner[k];
            else if (Same(at, b))
                node = corner[(k + 1) % m];
            else if (Same(at, c))
                node = corner[l];
            else if (Same(at, d))
                node = corner[(l + 1) % m];
            else
                node = NodeAt(nodes, at);
            // An edge's own ends are in the walk already. Where a corner of one edge lies inside
            // the other, only the other edge gets a stop.
            if (node != corner[k] && node != corner[(k + 1) % m])
                stops[k].push_back(EdgeStop{std::clamp(t, 0.0, 1.0), node});
            if (node != corner[l] && node != corner[(l + 1) % m])
                stops[l].push_back(EdgeStop{std::clamp(u, 0.0, 1.0), node});
        }
    }

    // The walk round the ring through every node, with the input edge (its
    // first vertex) of each step.
    std::vector<Int32> walk;
    std::vector<Int32> walkEdge;
    for (size_t k = 0; k < m; ++k) {
        // Stops were found in the order of the other edges, not along this one; unsorted, the walk
        // would run back and forth.
        std::sort(stops[k].begin(), stops[k].end(),
                  [](const EdgeStop& x, const EdgeStop& y) { return x.t < y.t; });
        walk.push_back(corner[k]);
        walkEdge.push_back(nodes[k].source);
        for (const EdgeStop& stop : stops[k]) {
            // Two neighbouring edges whose common corner lies on this edge both record it, which
            // would otherwise give a step of no length.
            if (stop.node == walk.back()) continue;
            walk.push_back(stop.node);
            walkEdge.push_back(nodes[k].source);
        }
    }
    // Coming back to the start closes the last loop. This leaves walk one entry longer than
    // walkEdge.
    walk.push_back(corner[0]);

    // A node met again closes the loop since its last visit.
    std::vector<std::vector<Int32>> rings;
    std::vector<std::vector<Int32>> ringEdges;
    std::vector<Int32> stack;
    std::vector<Int32> stackEdge;
    // A node's position on the stack, -1 while it is not there. Sized after the crossings were
    // added, so it covers them too.
    std::vector<Int32> at(nodes.size(), -1);
    // For a bow tie A B C D with AB and CD crossing at X, the walk is A X B C X D A. The second X
    // cuts off X B C and leaves A X on the stack; D is pushed, and the final A closes A X D.
    for (size_t w = 0; w < walk.size(); ++w) {
        const Int32 node = walk[w];
        if (at[size_t(node)] >= 0) {
            const size_t from = size_t(at[size_t(node)]);
            rings.emplace_back(stack.begin() + long(from), stack.end());
            ringEdges.emplace_back(stackEdge.begin() + long(from), stackEdge.end());
            // Nodes of the loop leave the stack and may be met afresh. The node at from stays, as
            // the outer loop goes on through it.
            for (size_t s = from + 1; s < stack.size(); ++s) at[size_t(stack[s])] = -1;
            stack.resize(from + 1);
            stackEdge.resize(from + 1);
        } else {
            at[size_t(node)] = Int32(stack.size());
            stack.push_back(node);
            stackEdge.push_back(0);
        }
        // Also replaces the edge of a node just met again, because the outer loop leaves it along
        // a different edge: in the bow tie, X goes from AB to CD.
        if (w < walkEdge.size()) stackEdge.back() = walkEdge[w];
    }

    std::vector<Polygon2DData> made;
    for (size_t r = 0; r < rings.size(); ++r) {
        // Going out and back over the same line leaves loops of two nodes or no area; these are
        // dropped.
        if (rings[r].size() < 3 || std::fabs(Area(nodes, rings[r])) < NoArea) continue;
        Polygon2DData ring;
        if (!MakeRing(polygon, keepInfo, nodes, rings[r], ringEdges[r], ring)) {
            for (Polygon2DData& p : made) FreePolygon2DData(&p);
            return ErrMemoryFull;
        }
        made.push_back(ring);
    }
    for (const Polygon2DData& p : made) result->Push(p);
    return NoError;
}

}  // namespace Geometry
