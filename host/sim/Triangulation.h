// The surface of a mesh: a constrained Delaunay triangulation of its outline
// (with holes) whose vertices are the outline's vertices and the level
// points, constrained by the outline's edges and the segments of every level
// line. Heights are linear on each triangle.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "APIElements.h"

namespace sim {

struct MeshPlan {
    // The outline first, then its holes; each ring without a closing vertex.
    std::vector<std::vector<API_Coord3D>> contours;
    // A line of one coordinate is a loose level point.
    std::vector<std::vector<API_Coord3D>> levelLines;
    // Loose level points as well, after the lines' points: one array, not a
    // line each.
    std::vector<API_Coord3D> levelPoints;
};

struct MeshSurface {
    // The vertices the triangles use: outline vertices, then level points (in
    // input order), then the vertices added where constraints cross.
    std::vector<API_Coord3D> vertices;
    // Vertex indices from 0, counter-clockwise seen from above.
    std::vector<std::array<Int32, 3>> triangles;
    // Each triangle edge once: its first and second vertex.
    std::vector<std::array<Int32, 2>> edges;
    // Per triangle, the edge from its vertex k to vertex k + 1 (mod 3): edge
    // index from 1, negative when that edge runs the other way.
    std::vector<std::array<Int32, 3>> triangleEdges;
    // The border of the surface: directed edges with the surface on their
    // left, as first vertex, second vertex and the index of that edge (it
    // runs the same way).
    std::vector<std::array<Int32, 3>> border;
    // Where two constraints crossed and a vertex was added; its height comes
    // from the constraint given first (outline edges before level lines,
    // level lines in order).
    std::vector<API_Coord3D> crossings;

    // A graded surface shares its ground rather than copying it (a million
    // points' surface is some hundred MB): then the lists above are empty
    // and the layer tells what it changed. The readers below read either.
    std::shared_ptr<const struct SurfaceLayer> layer;

    size_t VertexCount() const;
    API_Coord3D Vertex(size_t v) const;
    size_t TriangleCount() const;
    std::array<Int32, 3> Triangle(size_t t) const;
    size_t EdgeCount() const;
    std::array<Int32, 2> Edge(size_t e) const;
    std::array<Int32, 3> TriangleEdges(size_t t) const;
    const std::vector<std::array<Int32, 3>>& Border() const;
    // The vertices, edges and triangles' edges in order, each once: a pass
    // that reads the ground's lists in order.
    template <class Visit>
    void EachVertex(Visit visit) const;
    template <class Visit>
    void EachEdge(Visit visit) const;
    template <class Visit>
    void EachTriangleEdges(Visit visit) const;
};

// What a graded surface changed of its ground: the ground's vertices keep
// their numbers (some with a new height) and the added ones follow; the
// ground's triangles and edges it keeps come first in their order, less
// those it left out, then its own.
struct SurfaceLayer {
    std::shared_ptr<const MeshSurface> ground;  // one without a layer
    // The ground vertices whose height changed, ascending, and their heights.
    std::vector<Int32> moved;
    std::vector<double> movedZ;
    std::vector<API_Coord3D> added;
    // The ground's triangles and edges (from 0) left out, ascending.
    std::vector<UInt32> replaced;
    std::vector<Int32> dropped;
    std::vector<std::array<Int32, 3>> triangles;
    std::vector<std::array<Int32, 3>> triangleEdges;  // numbered as the graded surface's
    std::vector<std::array<Int32, 2>> edges;
    std::vector<std::array<Int32, 3>> border;  // the whole border

    size_t KeptTriangles() const { return ground->triangles.size() - replaced.size(); }
    size_t KeptEdges() const { return ground->edges.size() - dropped.size(); }
    // Visits the items not in the ascending list of their numbers, in order.
    template <class Item, class Number, class Visit>
    static void EachKept(const std::vector<Item>& items, const std::vector<Number>& left,
                         Visit visit)
    {
        size_t next = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            if (next < left.size() && size_t(left[next]) == i) {
                ++next;
                continue;
            }
            visit(items[i]);
        }
    }
    // The k-th (from 0) of 0, 1, 2 ... not in the ascending list.
    template <class T>
    static size_t NotIn(const std::vector<T>& sorted, size_t k)
    {
        size_t low = 0, high = sorted.size();
        while (low < high) {
            const size_t mid = (low + high) / 2;
            if (size_t(sorted[mid]) - mid <= k)
                low = mid + 1;
            else
                high = mid;
        }
        return k + low;
    }
    // The dropped edges by bits, 64 a word, and how many come before each
    // word: a kept edge's new number without a search.
    std::vector<UInt64> droppedBits;
    std::vector<Int32> droppedBefore;
    // Fills the bits from dropped.
    void KnowDropped();
    // The bits set, counted in line: without the processor's instruction
    // for it the compiler calls a library routine, six million times for
    // a million points' saved model.
    static Int32 Bits(UInt64 w)
    {
        w -= (w >> 1) & 0x5555555555555555ull;
        w = (w & 0x3333333333333333ull) + ((w >> 2) & 0x3333333333333333ull);
        w = (w + (w >> 4)) & 0x0f0f0f0f0f0f0f0full;
        return Int32((w * 0x0101010101010101ull) >> 56);
    }
    // A ground edge's signed number (from 1) as the graded surface's.
    Int32 Renumbered(Int32 e) const
    {
        const Int32 at = e < 0 ? -e - 1 : e - 1;
        const size_t word = size_t(at) / 64;
        const UInt64 lower = droppedBits[word] & ((UInt64(1) << (size_t(at) % 64)) - 1);
        const Int32 number = at - droppedBefore[word] - Bits(lower) + 1;
        return e < 0 ? -number : number;
    }
};

// The surface with its lists written out: a layer's read through it.
MeshSurface WholeSurface(const MeshSurface& surface);

inline size_t MeshSurface::VertexCount() const
{
    return layer ? layer->ground->vertices.size() + layer->added.size() : vertices.size();
}

inline API_Coord3D MeshSurface::Vertex(size_t v) const
{
    if (!layer) return vertices[v];
    const std::vector<API_Coord3D>& ground = layer->ground->vertices;
    if (v >= ground.size()) return layer->added[v - ground.size()];
    API_Coord3D c = ground[v];
    const auto at = std::lower_bound(layer->moved.begin(), layer->moved.end(), Int32(v));
    if (at != layer->moved.end() && *at == Int32(v))
        c.z = layer->movedZ[size_t(at - layer->moved.begin())];
    return c;
}

inline size_t MeshSurface::TriangleCount() const
{
    return layer ? layer->KeptTriangles() + layer->triangles.size() : triangles.size();
}

inline std::array<Int32, 3> MeshSurface::Triangle(size_t t) const
{
    if (!layer) return triangles[t];
    const size_t kept = layer->KeptTriangles();
    if (t >= kept) return layer->triangles[t - kept];
    return layer->ground->triangles[SurfaceLayer::NotIn(layer->replaced, t)];
}

inline size_t MeshSurface::EdgeCount() const
{
    return layer ? layer->KeptEdges() + layer->edges.size() : edges.size();
}

inline std::array<Int32, 2> MeshSurface::Edge(size_t e) const
{
    if (!layer) return edges[e];
    const size_t kept = layer->KeptEdges();
    if (e >= kept) return layer->edges[e - kept];
    return layer->ground->edges[SurfaceLayer::NotIn(layer->dropped, e)];
}

inline std::array<Int32, 3> MeshSurface::TriangleEdges(size_t t) const
{
    if (!layer) return triangleEdges[t];
    const size_t kept = layer->KeptTriangles();
    if (t >= kept) return layer->triangleEdges[t - kept];
    const auto& own = layer->ground->triangleEdges[SurfaceLayer::NotIn(layer->replaced, t)];
    return {layer->Renumbered(own[0]), layer->Renumbered(own[1]), layer->Renumbered(own[2])};
}

inline const std::vector<std::array<Int32, 3>>& MeshSurface::Border() const
{
    return layer ? layer->border : border;
}

template <class Visit>
void MeshSurface::EachVertex(Visit visit) const
{
    if (!layer) {
        for (const API_Coord3D& v : vertices) visit(v);
        return;
    }
    const std::vector<API_Coord3D>& ground = layer->ground->vertices;
    size_t next = 0;
    for (size_t v = 0; v < ground.size(); ++v) {
        if (next < layer->moved.size() && size_t(layer->moved[next]) == v) {
            visit(API_Coord3D{ground[v].x, ground[v].y, layer->movedZ[next++]});
            continue;
        }
        visit(ground[v]);
    }
    for (const API_Coord3D& v : layer->added) visit(v);
}

template <class Visit>
void MeshSurface::EachEdge(Visit visit) const
{
    if (!layer) {
        for (const auto& e : edges) visit(e);
        return;
    }
    SurfaceLayer::EachKept(layer->ground->edges, layer->dropped, visit);
    for (const auto& e : layer->edges) visit(e);
}

template <class Visit>
void MeshSurface::EachTriangleEdges(Visit visit) const
{
    if (!layer) {
        for (const auto& t : triangleEdges) visit(t);
        return;
    }
    const SurfaceLayer& over = *layer;
    SurfaceLayer::EachKept(over.ground->triangleEdges, over.replaced,
                           [&](const std::array<Int32, 3>& own) {
                               visit(std::array<Int32, 3>{over.Renumbered(own[0]),
                                                          over.Renumbered(own[1]),
                                                          over.Renumbered(own[2])});
                           });
    for (const auto& t : layer->triangleEdges) visit(t);
}

// Two plan points closer than this in x and y are one vertex; the first
// given (outline before level points) keeps its height.
constexpr double kMeshMergeDistance = 1e-7;

// Points and constraints inserted between two asks whether the user
// cancelled a triangulation.
constexpr size_t kMeshAskEvery = 4096;

// The working tables of TriangulateMesh, kept from one call to the next.
// Its big arrays (some hundred megabytes for a million points) are each
// let go as soon as the call is done with them: the process keeps freed
// memory, and fresh pages cost about as much as the work.
class MeshWorkspace {
public:
    MeshWorkspace();
    ~MeshWorkspace();
    MeshWorkspace(const MeshWorkspace&) = delete;
    MeshWorkspace& operator=(const MeshWorkspace&) = delete;

    struct Arrays;
    Arrays& Get() { return *arrays; }

private:
    std::unique_ptr<Arrays> arrays;
};

// False, with the surface empty, when the outline encloses no triangle, a
// coordinate is not a finite number within 1e9, or cancelled (asked every
// 4,096 points or constraints) answers true. The surface's arrays keep
// their room; without a workspace the call uses one of its own.
bool TriangulateMesh(const MeshPlan& plan, MeshSurface* surface, MeshWorkspace* workspace = nullptr,
                     const std::function<bool()>& cancelled = {});
// The same for a plan the caller gives up: its arrays go back once its
// points are merged, for the triangulation to take their room.
bool TriangulateMesh(MeshPlan&& plan, MeshSurface* surface, MeshWorkspace* workspace = nullptr,
                     const std::function<bool()>& cancelled = {});

}  // namespace sim
