// The only user of the geometry library: it is header-only and slow to
// compile, so it stays in this one file.
#include "Triangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <unordered_map>

#include "SpatialOrder.h"

namespace sim {

namespace {

struct VertexInfo {
    // The merged input point; for a crossing -2 less its index among the
    // crossings; -1 while not known.
    Int32 source = -1;
    // The vertex's index in the surface once written out; before that one
    // of the marks below, or -1.
    Int32 output = -1;
    static constexpr Int32 kShown = -2;    // an inside face has it
    static constexpr Int32 kLeftOut = -3;  // no inside face has it
    static constexpr Int32 kChecked = -4;  // an inside face has it
};

// Whether a face is inside, and once written out its triangle's index.
struct FaceInfo {
    static constexpr Int32 kUnknown = -1;
    static constexpr Int32 kOutside = -2;
    static constexpr Int32 kInside = -3;  // and not yet written out
    // The triangle's index in the surface once written out.
    Int32 state = kUnknown;
};

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_2;
using VertexBase = CGAL::Triangulation_vertex_base_with_info_2<VertexInfo, Kernel>;
// A face of 64 bytes: with the information after the constraint flags, in
// their padding, it would be 56, but most faces would then straddle two
// cache lines, which cost a triangulation of 10,000 points a fifth more and
// saved nothing that could be measured at a million.
using FaceInfoBase = CGAL::Triangulation_face_base_with_info_2<FaceInfo, Kernel>;
using FaceBase = CGAL::Constrained_triangulation_face_base_2<Kernel, FaceInfoBase>;
using Tds = CGAL::Triangulation_data_structure_2<VertexBase, FaceBase>;
// Crossing constraints are split where they cross.
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds, CGAL::Exact_predicates_tag>;
using VertexHandle = Cdt::Vertex_handle;
using FaceHandle = Cdt::Face_handle;

constexpr double kCoordinateLimit = 1e9;

bool Usable(const API_Coord3D& c)
{
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) &&
           std::fabs(c.x) <= kCoordinateLimit && std::fabs(c.y) <= kCoordinateLimit;
}

// A merged point to insert and its index: sorted as they are, the points
// are read in memory order rather than through their indices.
struct PlacedPoint {
    Point at;
    size_t index;
};

struct PlacedCoords {
    static double X(const PlacedPoint& p) { return p.at.x(); }
    static double Y(const PlacedPoint& p) { return p.at.y(); }
};

// The merged points: where each lies, in the order it is to be inserted
// once sorted, and its height by index.
struct MergedPoints {
    std::vector<PlacedPoint> placed;
    std::vector<double> heights;

    size_t Size() const { return heights.size(); }
    const Point& At(size_t i) const { return placed[i].at; }
    void Push(const API_Coord3D& c)
    {
        placed.push_back({Point(c.x, c.y), heights.size()});
        heights.push_back(c.z);
    }
};

// GCC (12) drops some prefetches behind a branch: the merger's were not in
// the built code at all. This one is always kept.
inline void Fetch(const void* at)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
#else
    __builtin_prefetch(at);
#endif
}

// Merges plan points closer than kMeshMergeDistance into the first of them.
class PointMerger {
public:
    explicit PointMerger(size_t expected)
    {
        size_t size = 16;
        while (size < 2 * expected) size *= 2;
        slots.assign(size, Slot{-1, 0});
        mask = size - 1;
        seen.assign(size / 8, 0);
        seenMask = size * 8 - 1;
        next.reserve(expected);
        fetching = size * sizeof(Slot) > kCachedTable;
    }

    // Cells are wider than the distance, so a point near none of its
    // cell's sides has no neighbour to look into. Points a millimetre apart
    // lie on cell corners: four cells each.
    struct Cells {
        Int64 cx, cy;
        int x0, x1, y0, y1;
    };
    // A usable point's cell and neighbours, with the hash of each (by
    // (dx - x0) * 2 + dy - y0).
    struct Key {
        Cells cells;
        std::array<size_t, 4> hashes;
    };

    // Points come in input order, each to a random slot: a point's key is
    // worked out, and its slot and bits fetched, while the points before it
    // are added.
    Key Look(const API_Coord3D& c) const
    {
        Key key{CellsOf(c), {}};
        const Cells& k = key.cells;
        for (int dx = k.x0; dx <= k.x1; ++dx)
            for (int dy = k.y0; dy <= k.y1; ++dy) {
                const size_t h = Hash(k.cx + dx, k.cy + dy);
                key.hashes[size_t((dx - k.x0) * 2 + dy - k.y0)] = h;
                if (!fetching) continue;
                if (dx == 0 && dy == 0) Fetch(&slots[h & mask]);
                Fetch(&seen[(h & seenMask) / 64]);
            }
        return key;
    }
    void Prefetch(const API_Coord3D& c) const
    {
        if (fetching && Usable(c)) Look(c);
    }

    // The index of the point it merges into, or of the new point.
    Int32 Add(const API_Coord3D& c, MergedPoints& points) { return Add(c, Look(c), points); }
    // The same with the point's key worked out before.
    Int32 Add(const API_Coord3D& c, const Key& key, MergedPoints& points)
    {
        const Cells& k = key.cells;
        const Int64 cx = k.cx, cy = k.cy;
        size_t own = 0;
        for (int dx = k.x0; dx <= k.x1; ++dx)
            for (int dy = k.y0; dy <= k.y1; ++dy) {
                const size_t h = key.hashes[size_t((dx - k.x0) * 2 + dy - k.y0)];
                const bool mine = dx == 0 && dy == 0;
                // Most neighbour cells are empty, and their bit says so.
                if (!mine && !Seen(h)) continue;
                const size_t at = Find(h, cx + dx, cy + dy, points);
                if (mine) own = at;
                for (Int32 index = slots[at].last; index >= 0; index = next[size_t(index)]) {
                    const Point& p = points.At(size_t(index));
                    if (std::fabs(p.x() - c.x) < kMeshMergeDistance &&
                        std::fabs(p.y() - c.y) < kMeshMergeDistance)
                        return index;
                }
            }
        const Int32 index = Int32(points.Size());
        points.Push(c);
        Slot& slot = slots[own];
        next.push_back(slot.last);
        const bool newCell = slot.last < 0;
        const size_t h = key.hashes[size_t(-k.x0 * 2 - k.y0)];
        slot = {index, UInt32(h >> 32)};
        seen[(h & seenMask) / 64] |= UInt64(1) << (h % 64);
        if (newCell && ++used * 2 > slots.size()) Grow(points);
        return index;
    }

private:
    // A slot holds the last point in its cell (-1 for a free slot) and high
    // bits of the cell's hash, so that a probe past another cell seldom
    // reads that cell's point.
    struct Slot {
        Int32 last;
        UInt32 tag;
    };

    // Floor without the library call, exact for the coordinates Usable
    // lets through.
    static Int64 Floor(double f)
    {
        const Int64 t = Int64(f);
        return double(t) > f ? t - 1 : t;
    }
    static Int64 CellOf(double v) { return Floor(v / kCell); }
    static Cells CellsOf(const API_Coord3D& c)
    {
        const double fx = c.x / kCell, fy = c.y / kCell;
        const Int64 cx = Floor(fx);
        const Int64 cy = Floor(fy);
        const double near = 2 * kMeshMergeDistance / kCell;
        return {cx,
                cy,
                fx - double(cx) < near ? -1 : 0,
                double(cx + 1) - fx < near ? 1 : 0,
                fy - double(cy) < near ? -1 : 0,
                double(cy + 1) - fy < near ? 1 : 0};
    }
    // Open addressing without node allocations: a million level points
    // would otherwise cost a million small blocks.
    static size_t Hash(Int64 x, Int64 y)
    {
        UInt64 h = UInt64(x) * 0x9E3779B97F4A7C15ull ^ (UInt64(y) + 0x632BE59BD9B4E019ull);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return size_t(h ^ (h >> 32));
    }
    // A cell's bit is clear when no point lies in it: with eight bits a
    // slot, the table is mostly read for cells that hold points.
    bool Seen(size_t h) const { return (seen[(h & seenMask) / 64] >> (h % 64)) & 1; }
    static bool InCell(const Point& p, Int64 x, Int64 y)
    {
        return CellOf(p.x()) == x && CellOf(p.y()) == y;
    }
    // The slot of the cell, or the free slot where it would go.
    size_t Find(size_t h, Int64 x, Int64 y, const MergedPoints& points) const
    {
        const UInt32 tag = UInt32(h >> 32);
        size_t at = h & mask;
        while (slots[at].last >= 0 &&
               (slots[at].tag != tag || !InCell(points.At(size_t(slots[at].last)), x, y)))
            at = (at + 1) & mask;
        return at;
    }
    void Grow(const MergedPoints& points)
    {
        std::vector<Slot> old(slots.size() * 2, Slot{-1, 0});
        old.swap(slots);
        mask = slots.size() - 1;
        for (const Slot& kept : old)
            if (kept.last >= 0) {
                const Point& p = points.At(size_t(kept.last));
                const Int64 x = CellOf(p.x()), y = CellOf(p.y());
                slots[Find(Hash(x, y), x, y, points)] = kept;
            }
    }
    static constexpr double kCell = 16 * kMeshMergeDistance;
    // A table this small stays in the core's cache, where working out a
    // fetch costs more than the miss it would spare.
    static constexpr size_t kCachedTable = 256 * 1024;
    std::vector<Slot> slots;
    std::vector<Int32> next;  // the point before it in its cell
    std::vector<UInt64> seen;
    size_t mask = 0;
    size_t seenMask = 0;
    size_t used = 0;
    bool fetching = true;
};

struct EdgeKey {
    const void* a;
    const void* b;
    bool operator==(const EdgeKey& other) const { return a == other.a && b == other.b; }
};

struct EdgeKeyHash {
    size_t operator()(const EdgeKey& k) const
    {
        return std::hash<const void*>()(k.a) * 31 + std::hash<const void*>()(k.b);
    }
};

EdgeKey UndirectedKey(VertexHandle u, VertexHandle v)
{
    const void* a = &*u;
    const void* b = &*v;
    return a < b ? EdgeKey{a, b} : EdgeKey{b, a};
}

// Remembers which constraint each constrained edge came from first, and
// gives a vertex added where two constraints cross the height of the first
// of them, interpolated along it from its ends.
class MeshCdt : public Cdt {
public:
    // Per constraint its two ends as given.
    std::vector<std::array<VertexHandle, 2>> ends;
    std::vector<double> crossingHeights;
    // The vertices added where constraints cross, as they were made.
    std::vector<VertexHandle> crossingVertices;
    // Calls to intersect(), whether or not a vertex was added.
    size_t crossingCalls = 0;
    // The vertices constraints passed through between their ends, and
    // whether the edges of one could not be followed from end to end.
    std::vector<VertexHandle> passed;
    bool lost = false;
    const std::vector<double>* heights = nullptr;  // the merged points'

    double Height(VertexHandle v) const
    {
        const Int32 source = v->info().source;
        return source >= 0 ? (*heights)[size_t(source)] : crossingHeights[size_t(-2 - source)];
    }

    // The constraint an edge came from first, -1 for none.
    Int32 Owner(VertexHandle u, VertexHandle v) const
    {
        const auto found = owners.find(UndirectedKey(u, v));
        return found != owners.end() ? found->second : -1;
    }

    // A point inserted before any constraint: as insert() does it, with the
    // same faces made and flipped in the same order, but without the
    // upkeep of constraint flags that are all still clear.
    VertexHandle InsertPoint(const Point& p, FaceHandle hint)
    {
        Locate_type lt;
        int li;
        const FaceHandle loc = locate(p, lt, li, hint);
        // A point on an edge is common on a grid.
        if (dimension() != 2 || (lt != FACE && lt != EDGE)) return insert(p, lt, loc, li);
        const VertexHandle v =
            lt == FACE ? tds().insert_in_face(loc) : tds().insert_in_edge(loc, li);
        v->set_point(p);
        FlipAround(v);
        return v;
    }

    void InsertConstraint(VertexHandle a, VertexHandle b)
    {
        current = Int32(ends.size());
        ends.push_back({a, b});
        crossed = false;
        insert_constraint(a, b);
        if (!crossed && is_edge(a, b))
            owners.emplace(UndirectedKey(a, b), current);
        else
            FollowConstraint(a, b);
    }

    Vertex_handle intersect(Face_handle f, int i, Vertex_handle vaa, Vertex_handle vbb) override
    {
        crossed = true;
        ++crossingCalls;
        const VertexHandle vcc = f->vertex(cw(i));
        const VertexHandle vdd = f->vertex(ccw(i));
        const Int32 found = Owner(vcc, vdd);
        const Int32 owner = found >= 0 ? std::min(found, current) : current;
        const VertexHandle vi = Cdt::intersect(f, i, vaa, vbb);
        if (vi != vcc && vi != vdd) {
            owners.erase(UndirectedKey(vcc, vdd));
            owners.emplace(UndirectedKey(vcc, vi), found >= 0 ? found : current);
            owners.emplace(UndirectedKey(vi, vdd), found >= 0 ? found : current);
        }
        if (vi->info().source == -1) {
            const VertexHandle first = ends[size_t(owner)][0];
            const VertexHandle last = ends[size_t(owner)][1];
            const double dx = last->point().x() - first->point().x();
            const double dy = last->point().y() - first->point().y();
            const double length2 = dx * dx + dy * dy;
            const double t = length2 > 0.0 ? ((vi->point().x() - first->point().x()) * dx +
                                              (vi->point().y() - first->point().y()) * dy) /
                                                 length2
                                           : 0.0;
            const double z0 = Height(first);
            vi->info().source = -2 - Int32(crossingHeights.size());
            crossingHeights.push_back(z0 + std::clamp(t, 0.0, 1.0) * (Height(last) - z0));
            crossingVertices.push_back(vi);
        }
        return vi;
    }

private:
    // The constrained edges from a to b, each taken along the direction
    // closest to the segment's.
    void FollowConstraint(VertexHandle a, VertexHandle b)
    {
        const double dx = b->point().x() - a->point().x();
        const double dy = b->point().y() - a->point().y();
        VertexHandle at = a;
        VertexHandle previous;
        for (size_t steps = 0; at != b && steps <= number_of_vertices(); ++steps) {
            VertexHandle best;
            double bestCos = 0.0;
            auto edge = incident_edges(at);
            const auto done = edge;
            do {
                if (!is_infinite(*edge) && is_constrained(*edge)) {
                    const FaceHandle f = edge->first;
                    VertexHandle w = f->vertex(cw(edge->second));
                    if (w == at) w = f->vertex(ccw(edge->second));
                    const double wx = w->point().x() - at->point().x();
                    const double wy = w->point().y() - at->point().y();
                    const double length = std::hypot(wx, wy);
                    const double cosine = length > 0.0 ? (wx * dx + wy * dy) / length : 0.0;
                    if (w != previous && cosine > bestCos) {
                        best = w;
                        bestCos = cosine;
                    }
                }
            } while (++edge != done);
            if (best == VertexHandle()) break;
            owners.emplace(UndirectedKey(at, best), current);
            previous = at;
            at = best;
            if (at != b) passed.push_back(at);
        }
        if (at != b) lost = true;
    }

    // The edge opposite vertex i of f is not locally Delaunay.
    bool Flipable(FaceHandle f, int i) const
    {
        const FaceHandle n = f->neighbor(i);
        if (is_infinite(f) || is_infinite(n)) return false;
        return side_of_oriented_circle(n->vertex(0)->point(), n->vertex(1)->point(),
                                       n->vertex(2)->point(), f->vertex(i)->point(),
                                       true) == CGAL::ON_POSITIVE_SIDE;
    }

    void FlipAround(VertexHandle v)
    {
        FaceHandle f = v->face();
        const FaceHandle start = f;
        FaceHandle next;
        do {
            const int i = f->index(v);
            next = f->neighbor(ccw(i));
            PropagatingFlip(f, i, 0);
            f = next;
        } while (next != start);
    }

    // Recursion as deep as the library's own, then its stack.
    void PropagatingFlip(FaceHandle f, int i, int depth)
    {
        if (!Flipable(f, i)) return;
        constexpr int kMaxDepth = 100;
        if (depth == kMaxDepth) {
            StackedFlip(f, i);
            return;
        }
        const FaceHandle n = f->neighbor(i);
        tds().flip(f, i);
        PropagatingFlip(f, i, depth + 1);
        i = n->index(f->vertex(i));
        PropagatingFlip(n, i, depth + 1);
    }

    void StackedFlip(FaceHandle f, int i)
    {
        std::vector<Edge> edges{Edge(f, i)};
        const VertexHandle v = f->vertex(i);
        while (!edges.empty()) {
            f = edges.back().first;
            i = edges.back().second;
            const FaceHandle n = f->neighbor(i);
            tds().flip(f, i);
            if (!Flipable(f, i)) edges.pop_back();
            i = n->index(v);
            if (Flipable(n, i)) edges.push_back(Edge(n, i));
        }
    }

    std::unordered_map<EdgeKey, Int32, EdgeKeyHash> owners;
    Int32 current = -1;
    bool crossed = false;
};

// Faces and vertices met in the container's order jump about in memory:
// fetched this many steps ahead, they are there when they are read.
constexpr int kAhead = 8;

// Both cache lines a face may straddle.
void PrefetchFace(FaceHandle f)
{
    const char* at = reinterpret_cast<const char*>(&*f);
    __builtin_prefetch(at);
    __builtin_prefetch(at + sizeof(*f) - 1);
}

// Inside or outside by nesting level, flood filled from the outside:
// crossing an outline edge goes one level deeper, an odd level is inside;
// level lines do not count. The triangulation is new: its faces were made
// with no level. Each face found inside goes to inside().
template <typename Visit>
void MarkNesting(MeshCdt& cdt, Int32 outlineConstraints, Visit inside)
{
    const auto mark = [&](FaceHandle f, Int32 level) {
        const bool in = level % 2 == 1 && !cdt.is_infinite(f);
        f->info().state = in ? FaceInfo::kInside : FaceInfo::kOutside;
    };
    std::deque<std::pair<FaceHandle, Int32>> border;
    border.push_back({cdt.infinite_face(), 0});
    std::vector<FaceHandle> queue;
    while (!border.empty()) {
        auto [start, level] = border.front();
        border.pop_front();
        if (start->info().state != FaceInfo::kUnknown) continue;
        mark(start, level);
        queue.assign(1, start);
        while (!queue.empty()) {
            FaceHandle f = queue.back();
            queue.pop_back();
            if (f->info().state == FaceInfo::kInside) inside(f);
            for (int i = 0; i < 3; ++i) {
                FaceHandle n = f->neighbor(i);
                if (n->info().state != FaceInfo::kUnknown) continue;
                const bool outline = f->is_constrained(i) && [&] {
                    const Int32 owner = cdt.Owner(f->vertex(f->cw(i)), f->vertex(f->ccw(i)));
                    return owner >= 0 && owner < outlineConstraints;
                }();
                if (outline) {
                    border.push_back({n, level + 1});
                } else {
                    mark(n, level);
                    // Its neighbours and vertices are read when it comes off
                    // the stack.
                    for (int k = 0; k < 3; ++k) {
                        PrefetchFace(n->neighbor(k));
                        __builtin_prefetch(&*n->vertex(k));
                    }
                    queue.push_back(n);
                }
            }
        }
    }
}

// For one outline that is a simple polygon: its inside is one region, at
// level one, so only the faces outside are flood filled and the faces left
// unknown are inside. A vertex of a face outside whose faces are all
// outside is marked as left out. The number of finite faces outside.
size_t MarkOutside(MeshCdt& cdt, Int32 outlineConstraints)
{
    // The faces found, each marked when found; those after `next` are
    // still to be spread from.
    std::vector<FaceHandle> found{cdt.infinite_face()};
    cdt.infinite_face()->info().state = FaceInfo::kOutside;
    for (size_t next = 0; next < found.size(); ++next) {
        const FaceHandle f = found[next];
        for (int i = 0; i < 3; ++i) {
            const FaceHandle n = f->neighbor(i);
            if (n->info().state != FaceInfo::kUnknown) continue;
            if (f->is_constrained(i)) {
                const Int32 owner = cdt.Owner(f->vertex(f->cw(i)), f->vertex(f->ccw(i)));
                if (owner >= 0 && owner < outlineConstraints) continue;
            }
            n->info().state = FaceInfo::kOutside;
            found.push_back(n);
        }
    }
    size_t finite = 0;
    for (const FaceHandle f : found) {
        if (cdt.is_infinite(f)) continue;
        ++finite;
        for (int i = 0; i < 3; ++i) {
            const VertexHandle v = f->vertex(i);
            if (v->info().output != -1) continue;
            bool shown = false;
            auto around = cdt.incident_faces(v);
            const auto done = around;
            do {
                shown = around->info().state != FaceInfo::kOutside;
            } while (!shown && ++around != done);
            v->info().output = shown ? VertexInfo::kChecked : VertexInfo::kLeftOut;
        }
    }
    return finite;
}

// Whether the outline is one ring that is a simple polygon: its vertices
// differ, no edge of it crossed another or passed through one of its
// vertices (level points on its edges may split them). Asked before the
// level lines go in.
bool SimpleOutline(const MeshCdt& cdt, const std::vector<std::vector<Int32>>& rings,
                   size_t ringCount, const std::vector<VertexHandle>& handles)
{
    if (ringCount != 1 || cdt.crossingCalls != 0 || cdt.lost) return false;
    const std::vector<Int32>& ring = rings[0];
    std::vector<const void*> vertices;
    vertices.reserve(ring.size());
    for (const Int32 id : ring) vertices.push_back(&*handles[size_t(id)]);
    std::sort(vertices.begin(), vertices.end());
    if (std::adjacent_find(vertices.begin(), vertices.end()) != vertices.end()) return false;
    for (const VertexHandle v : cdt.passed)
        if (std::binary_search(vertices.begin(), vertices.end(), &*v)) return false;
    return true;
}

// Faces inside are marked insideMark (kInside, or kUnknown after
// MarkOutside) until written out.
bool Inside(FaceHandle f, Int32 insideMark)
{
    const Int32 state = f->info().state;
    return state >= 0 || state == insideMark;
}

// The faces inside in the container's order. Two faces further on are
// handed to fetch meanwhile: the one 2 kAhead on (whose faces and vertices
// are to be read) and the one kAhead on (whose neighbours have come).
template <typename Far, typename Near, typename Visit>
void EachInsideFace(const Cdt& cdt, Int32 insideMark, Far far, Near near, Visit visit)
{
    const auto end = cdt.finite_faces_end();
    auto farAhead = cdt.finite_faces_begin();
    auto nearAhead = farAhead;
    for (int k = 0; k < kAhead && nearAhead != end; ++k) ++nearAhead;
    farAhead = nearAhead;
    for (int k = 0; k < kAhead && farAhead != end; ++k) ++farAhead;
    for (auto f = cdt.finite_faces_begin(); f != end; ++f) {
        if (farAhead != end) {
            if (Inside(farAhead, insideMark)) far(FaceHandle(farAhead));
            ++farAhead;
        }
        if (nearAhead != end) {
            if (Inside(nearAhead, insideMark)) near(FaceHandle(nearAhead));
            ++nearAhead;
        }
        if (Inside(f, insideMark)) visit(FaceHandle(f));
    }
}

void Clear(MeshSurface& surface)
{
    surface.vertices.clear();
    surface.triangles.clear();
    surface.edges.clear();
    surface.triangleEdges.clear();
    surface.border.clear();
    surface.crossings.clear();
}

// A vector's room back to the process.
template <typename T>
void Release(std::vector<T>& items)
{
    std::vector<T>().swap(items);
}

}  // namespace

struct MeshWorkspace::Arrays {
    std::vector<std::vector<Int32>> rings;
    std::vector<std::array<Int32, 2>> segments;
    std::vector<VertexHandle> crossingVertices;
};

MeshWorkspace::MeshWorkspace() : arrays(std::make_unique<Arrays>()) {}
MeshWorkspace::~MeshWorkspace() = default;

namespace {

// The plan's points merged, outline vertices first, so they win over level
// points; its rings and level lines as the merged points' numbers. False
// where an outline point cannot be placed or no ring is left.
bool MergeInput(const MeshPlan& plan, MeshWorkspace::Arrays& work, MergedPoints& points,
                size_t* ringsMerged)
{
    size_t total = plan.levelPoints.size();
    for (const auto& ring : plan.contours) total += ring.size();
    for (const auto& line : plan.levelLines) total += line.size();
    points.placed.reserve(total);
    points.heights.reserve(total);
    std::vector<std::vector<Int32>>& rings = work.rings;
    std::vector<std::array<Int32, 2>>& segments = work.segments;
    size_t& ringCount = *ringsMerged;
    segments.clear();
    {
        // The merger's tables go back before the triangulation grows.
        PointMerger merger(total);
        for (const auto& ring : plan.contours) {
            if (rings.size() == ringCount) rings.emplace_back();
            std::vector<Int32>& ids = rings[ringCount];
            ids.clear();
            for (const API_Coord3D& c : ring) {
                if (!Usable(c)) return false;
                const Int32 id = merger.Add(c, points);
                if (ids.empty() || ids.back() != id) ids.push_back(id);
            }
            while (ids.size() > 1 && ids.back() == ids.front()) ids.pop_back();
            if (ids.size() >= 3) ++ringCount;
        }
        if (ringCount == 0) return false;

        const auto& lines = plan.levelLines;
        for (size_t l = 0; l < lines.size(); ++l) {
            // Most lines are loose points: the next lines' first points are
            // fetched as well as the line's own.
            if (l + kAhead < lines.size() && !lines[l + kAhead].empty())
                merger.Prefetch(lines[l + kAhead][0]);
            Int32 previous = -1;
            for (size_t k = 0; k < lines[l].size(); ++k) {
                if (k + kAhead < lines[l].size()) merger.Prefetch(lines[l][k + kAhead]);
                const API_Coord3D& c = lines[l][k];
                // A point that cannot be placed also breaks its line there.
                if (!Usable(c)) {
                    previous = -1;
                    continue;
                }
                const Int32 id = merger.Add(c, points);
                if (previous >= 0 && previous != id) segments.push_back({previous, id});
                previous = id;
            }
        }
        const auto& loose = plan.levelPoints;
        // Each point's key is worked out once, kAhead points before its turn.
        std::array<PointMerger::Key, 2 * kAhead> keys;
        const auto look = [&](size_t k) {
            if (Usable(loose[k])) keys[k % keys.size()] = merger.Look(loose[k]);
        };
        for (size_t k = 0; k < kAhead && k < loose.size(); ++k) look(k);
        for (size_t k = 0; k < loose.size(); ++k) {
            if (k + kAhead < loose.size()) look(k + kAhead);
            if (Usable(loose[k])) merger.Add(loose[k], keys[k % keys.size()], points);
        }
    }
    return true;
}

// The merged points into the triangulation, their vertices by input order
// in handles; false when stopped.
template <typename Stop>
bool InsertPoints(MeshCdt& cdt, MergedPoints& points, std::vector<VertexHandle>& handles,
                  MeshSurface* surface, const Stop& stop)
{
    // Points in spatial order make the insertion fast.
    std::vector<PlacedPoint>& placed = points.placed;
    SpatialOrder<PlacedCoords>(placed.data(), placed.data() + placed.size());
    FaceHandle hint;
    for (size_t k = 0; k < placed.size(); ++k) {
        if (stop()) return false;
        // The handles are written in input order, which jumps about.
        if (k + kAhead < placed.size()) __builtin_prefetch(&handles[placed[k + kAhead].index], 1);
        const size_t i = placed[k].index;
        VertexHandle v = cdt.InsertPoint(placed[k].at, hint);
        if (v->info().source == -1) v->info().source = Int32(i);
        handles[i] = v;
        hint = v->face();
    }
    Release(placed);
    // The triangles, at most two a point before crossings, take the
    // room of the points just let go (as many bytes), before anything
    // smaller splits it.
    surface->triangles.reserve(2 * handles.size());
    return true;
}

// The outline's edges, then the level lines' segments, as constraints;
// how many are the outline's and whether it is simple. False when stopped.
template <typename Stop>
bool InsertConstraints(MeshCdt& cdt, const std::vector<std::vector<Int32>>& rings, size_t ringCount,
                       const std::vector<std::array<Int32, 2>>& segments,
                       const std::vector<VertexHandle>& handles, Int32* outlineConstraints,
                       bool* simple, const Stop& stop)
{
    // Outline edges first: a crossing takes its height from the first
    // constraint through it.
    for (size_t r = 0; r < ringCount; ++r) {
        const std::vector<Int32>& ring = rings[r];
        for (size_t i = 0; i < ring.size(); ++i) {
            if (stop()) return false;
            VertexHandle a = handles[size_t(ring[i])];
            VertexHandle b = handles[size_t(ring[(i + 1) % ring.size()])];
            if (a != b) cdt.InsertConstraint(a, b);
        }
    }
    *outlineConstraints = Int32(cdt.ends.size());
    *simple = SimpleOutline(cdt, rings, ringCount, handles);
    for (const auto& s : segments) {
        if (stop()) return false;
        VertexHandle a = handles[size_t(s[0])];
        VertexHandle b = handles[size_t(s[1])];
        if (a != b) cdt.InsertConstraint(a, b);
    }
    return true;
}

// The faces inside found and counted, with the mark they bear; the
// vertices shown numbered for output, input points first, then the
// crossings, sorted. How many are shown.
Int32 NumberVertices(MeshCdt& cdt, bool simple, Int32 outlineConstraints,
                     const std::vector<VertexHandle>& handles,
                     std::vector<VertexHandle>& crossingVertices, size_t* inside, Int32* mark)
{
    // The vertices of the faces inside are marked as the faces are found.
    // Output vertices in input order, the crossings after them.
    // Each input point is the source of one vertex at most: those go by their
    // source, only the crossings need sorting.
    crossingVertices.clear();
    size_t& insideFaces = *inside;
    insideFaces = 0;
    Int32& insideMark = *mark;
    insideMark = FaceInfo::kInside;
    if (simple) {
        // Only the faces outside are visited: most are inside.
        insideFaces = cdt.number_of_faces() - MarkOutside(cdt, outlineConstraints);
        insideMark = FaceInfo::kUnknown;
        for (const VertexHandle v : cdt.crossingVertices)
            if (v->info().output != VertexInfo::kLeftOut) crossingVertices.push_back(v);
    } else {
        MarkNesting(cdt, outlineConstraints, [&](FaceHandle f) {
            ++insideFaces;
            for (int i = 0; i < 3; ++i) {
                VertexHandle v = f->vertex(i);
                if (v->info().output == -1) {
                    v->info().output = VertexInfo::kShown;
                    if (v->info().source < 0) crossingVertices.push_back(v);
                }
            }
        });
    }
    const auto shown = [simple](VertexHandle v) {
        const Int32 output = v->info().output;
        return simple ? output != VertexInfo::kLeftOut : output == VertexInfo::kShown;
    };
    std::sort(crossingVertices.begin(), crossingVertices.end(),
              [](VertexHandle a, VertexHandle b) { return a->point() < b->point(); });
    // A point merged into another, or one given twice, shares its vertex:
    // the vertex goes out once, at the place of its source. Numbered here,
    // written once the faces have gone.
    Int32 vertexCount = 0;
    for (size_t i = 0; i < handles.size(); ++i) {
        if (i + 2 * kAhead < handles.size()) __builtin_prefetch(&*handles[i + 2 * kAhead], 1);
        const VertexHandle v = handles[i];
        if (v->info().source == Int32(i) && shown(v)) v->info().output = vertexCount++;
    }
    for (VertexHandle v : crossingVertices) v->info().output = vertexCount++;
    return vertexCount;
}

// The faces inside as the surface's triangles, each with its edges'
// numbers, and the border; how many edges.
Int32 WriteTriangles(MeshCdt& cdt, Int32 insideMark, size_t insideFaces, MeshSurface* surface)
{
    const auto fetchVertices = [](FaceHandle f) {
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&*f->vertex(i));
    };
    // Crossings can make more triangles than the room sized first: sized
    // once again then, as growing by doubling copies them again and again.
    surface->triangles.reserve(insideFaces);
    surface->triangleEdges.reserve(insideFaces);
    // Each edge is numbered by the first triangle that has it; the second
    // takes it from there, reversed.
    Int32 edgeCount = 0;
    const auto fetchAround = [&](FaceHandle f) {
        fetchVertices(f);
        for (int i = 0; i < 3; ++i) PrefetchFace(f->neighbor(i));
    };
    // A neighbour written before holds the edge's number.
    const auto fetchEdges = [&](FaceHandle f) {
        for (int i = 0; i < 3; ++i) {
            const FaceHandle n = f->neighbor(i);
            if (n->info().state >= 0)
                __builtin_prefetch(&surface->triangleEdges[size_t(n->info().state)]);
        }
    };
    EachInsideFace(cdt, insideMark, fetchAround, fetchEdges, [&](FaceHandle f) {
        const Int32 t = Int32(surface->triangles.size());
        f->info().state = t;
        const std::array<Int32, 3> tri{f->vertex(0)->info().output, f->vertex(1)->info().output,
                                       f->vertex(2)->info().output};
        surface->triangles.push_back(tri);
        std::array<Int32, 3>& triEdges = surface->triangleEdges.emplace_back();
        for (int k = 0; k < 3; ++k) {
            // Ring edge k runs from vertex k to k + 1, opposite vertex k + 2.
            FaceHandle n = f->neighbor((k + 2) % 3);
            const bool shared = Inside(n, insideMark);
            if (shared && n->info().state >= 0) {
                const int j = n->index(f);
                triEdges[size_t(k)] =
                    -surface->triangleEdges[size_t(n->info().state)][size_t((j + 1) % 3)];
                continue;
            }
            triEdges[size_t(k)] = ++edgeCount;
            if (!shared)
                surface->border.push_back({tri[size_t(k)], tri[size_t((k + 1) % 3)], edgeCount});
        }
    });
    return edgeCount;
}

// The shown vertices at their numbers, and the crossings.
void WriteVertices(const MeshCdt& cdt, Int32 vertexCount,
                   const std::vector<VertexHandle>& crossingVertices, MeshSurface* surface)
{
    surface->vertices.resize(size_t(vertexCount));
    for (auto v = cdt.tds().vertices_begin(); v != cdt.tds().vertices_end(); ++v) {
        const Int32 output = v->info().output;
        if (output >= 0)
            surface->vertices[size_t(output)] = {v->point().x(), v->point().y(), cdt.Height(v)};
    }
    for (VertexHandle v : crossingVertices)
        surface->crossings.push_back(surface->vertices[size_t(v->info().output)]);
}

// The edges, in the order they were numbered.
void WriteEdges(Int32 edgeCount, MeshSurface* surface)
{
    surface->edges.reserve(size_t(edgeCount));
    for (size_t t = 0; t < surface->triangles.size(); ++t)
        for (size_t k = 0; k < 3; ++k)
            if (surface->triangleEdges[t][k] > 0)
                surface->edges.push_back(
                    {surface->triangles[t][k], surface->triangles[t][(k + 1) % 3]});
}

// The plan given up, when there is one, is emptied once its points are merged.
bool Triangulate(const MeshPlan& plan, MeshPlan* givenUp, MeshSurface* surface,
                 MeshWorkspace* workspace, const std::function<bool()>& cancelled)
{
    Clear(*surface);
    size_t inserted = 0;
    const auto stop = [&] { return cancelled && ++inserted % kMeshAskEvery == 0 && cancelled(); };
    if (plan.contours.empty()) return false;
    std::unique_ptr<MeshWorkspace> own;
    if (workspace == nullptr) {
        own = std::make_unique<MeshWorkspace>();
        workspace = own.get();
    }
    MeshWorkspace::Arrays& work = workspace->Get();

    // The surface's arrays are each taken in the room of one the call has
    // let go: the triangles in the sorted points', the vertices in the
    // triangulation's faces', the edges in the triangulation's.
    // The big arrays are the call's own: each goes back as soon as it is done
    // with, for the next to take its room rather than fresh memory.
    MergedPoints points;
    size_t ringCount = 0;
    if (!MergeInput(plan, work, points, &ringCount)) return false;
    if (givenUp != nullptr) *givenUp = MeshPlan{};

    // The triangulation is the call's own: its memory goes back for the
    // steps after this one rather than staying until the next surface.
    std::optional<MeshCdt> made(std::in_place);
    MeshCdt& cdt = *made;
    // n points make 2n - 2 faces, the infinite ones too, before crossings:
    // their blocks, taken before the vertices', lie together, so that the
    // room they give back holds the surface's vertices whole.
    cdt.tds().faces().reserve(2 * std::max<size_t>(points.Size(), 1) - 2);
    std::vector<VertexHandle> handles(points.Size());
    std::vector<double>& heights = points.heights;
    cdt.heights = &heights;
    if (!InsertPoints(cdt, points, handles, surface, stop)) return false;
    Int32 outlineConstraints = 0;
    bool simple = false;
    if (!InsertConstraints(cdt, work.rings, ringCount, work.segments, handles, &outlineConstraints,
                           &simple, stop))
        return false;
    // Points all on one line have faces of two sides, and no surface.
    if (cdt.dimension() < 2) return false;
    std::vector<VertexHandle>& crossingVertices = work.crossingVertices;
    size_t insideFaces = 0;
    Int32 insideMark = FaceInfo::kInside;
    const Int32 vertexCount = NumberVertices(cdt, simple, outlineConstraints, handles,
                                             crossingVertices, &insideFaces, &insideMark);
    if (vertexCount == 0) return false;
    Release(handles);

    const Int32 edgeCount = WriteTriangles(cdt, insideMark, insideFaces, surface);
    // The faces go first, for the vertices to take their room; the
    // triangulation's vertices are read in the order they lie.
    cdt.tds().faces().clear();
    WriteVertices(cdt, vertexCount, crossingVertices, surface);
    cdt.heights = nullptr;
    Release(heights);
    made.reset();
    // The edges take the room the triangulation gives back rather than
    // fresh memory.
    WriteEdges(edgeCount, surface);
    return true;
}

}  // namespace

bool TriangulateMesh(const MeshPlan& plan, MeshSurface* surface, MeshWorkspace* workspace,
                     const std::function<bool()>& cancelled)
{
    return Triangulate(plan, nullptr, surface, workspace, cancelled);
}

bool TriangulateMesh(MeshPlan&& plan, MeshSurface* surface, MeshWorkspace* workspace,
                     const std::function<bool()>& cancelled)
{
    return Triangulate(plan, &plan, surface, workspace, cancelled);
}

void SurfaceLayer::KnowDropped()
{
    const size_t words = ground->edges.size() / 64 + 1;
    droppedBits.assign(words, 0);
    droppedBefore.assign(words, 0);
    for (const Int32 e : dropped) droppedBits[size_t(e) / 64] |= UInt64(1) << (size_t(e) % 64);
    for (size_t w = 1; w < words; ++w)
        droppedBefore[w] =
            droppedBefore[w - 1] + Int32(__builtin_popcountll(droppedBits[w - 1]));
}

MeshSurface WholeSurface(const MeshSurface& surface)
{
    if (!surface.layer) return surface;
    MeshSurface whole;
    whole.vertices.reserve(surface.VertexCount());
    surface.EachVertex([&](const API_Coord3D& v) { whole.vertices.push_back(v); });
    const SurfaceLayer& layer = *surface.layer;
    whole.triangles.reserve(surface.TriangleCount());
    SurfaceLayer::EachKept(layer.ground->triangles, layer.replaced,
                           [&](const std::array<Int32, 3>& t) { whole.triangles.push_back(t); });
    whole.triangles.insert(whole.triangles.end(), layer.triangles.begin(), layer.triangles.end());
    whole.edges.reserve(surface.EdgeCount());
    surface.EachEdge([&](const std::array<Int32, 2>& e) { whole.edges.push_back(e); });
    whole.triangleEdges.reserve(surface.TriangleCount());
    surface.EachTriangleEdges(
        [&](const std::array<Int32, 3>& t) { whole.triangleEdges.push_back(t); });
    whole.border = layer.border;
    return whole;
}

}  // namespace sim
