// Polygon booleans: scanbeam clipping of two sets of contours. This file
// prepares the sweep (contour prefilter, bounds between local minima and
// maxima, the table of scanbeams) and turns the output contours into
// polygons with holes; the sweep itself is in PolyBooleanSweep.cpp.
#include "foundation/PolyBoolean.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/PolyBooleanSweep.h"

using namespace polybool;

namespace {

bool IsFiniteContour(const TQ_Poly& contour)
{
    const API_Coord* points = contour.vertices.Data();
    for (Int32 i = 0; i < contour.vertices.Count(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
    }
    return true;
}

bool BoxesOverlap(const TQ_Box& s, const TQ_Box& c)
{
    return !(s.xmax < c.xmin || s.xmin > c.xmax || s.ymax < c.ymin || s.ymin > c.ymax);
}

// A vertex between two of the same height adds nothing to the sweep.
bool IsKept(const API_Coord* points, Int32 n, Int32 i)
{
    const double y = points[i].y;
    return points[(i + n - 1) % n].y != y || points[(i + 1) % n].y != y;
}

Int32 KeptCount(const TQ_Poly& contour)
{
    const Int32 n = contour.vertices.Count();
    Int32 kept = 0;
    for (Int32 i = 0; i < n; ++i) kept += IsKept(contour.vertices.Data(), n, i) ? 1 : 0;
    return kept;
}

// Orders doubles with NaN (from overflowing slopes) after every number, so
// sorting stays well defined.
int Compare(double a, double b)
{
    const bool aNaN = std::isnan(a);
    const bool bNaN = std::isnan(b);
    if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool BoundBefore(const Bound& a, const Bound& b)
{
    if (int c = Compare(a.y, b.y)) return c < 0;
    if (int c = Compare(a.x, b.x)) return c < 0;
    if (int c = Compare(a.dx, b.dx)) return c < 0;
    return a.order < b.order;
}

// Collects the bounds of both inputs and the heights of their kept vertices.
class BoundBuilder {
public:
    BoundBuilder(int operation, Bound* bounds, double* heights)
        : operation(operation), bounds(bounds), heights(heights)
    {
    }

    // Stores the contour's kept vertices from slot 0 of edges on, then the
    // edge records of its bounds from slot 0 again: a ring of v kept vertices
    // has at most v edges that are not level, so no bound overwrites a
    // vertex it still has to read.
    // Returns the count of kept vertices.
    Int32 AddContour(const TQ_Poly& contour, int kind, Edge* edges)
    {
        const API_Coord* points = contour.vertices.Data();
        const Int32 n = contour.vertices.Count();
        Int32 v = 0;
        for (Int32 i = 0; i < n; ++i) {
            if (!IsKept(points, n, i)) continue;
            edges[v].vertex = points[i];
            heights[heightCount++] = points[i].y;
            ++v;
        }
        auto y = [&](Int32 i) { return edges[i].vertex.y; };
        auto next = [&](Int32 i) { return (i + 1) % v; };
        auto prev = [&](Int32 i) { return (i + v - 1) % v; };

        Int32 used = 0;
        for (Int32 i = 0; i < v; ++i) {
            if (y(prev(i)) >= y(i) && y(next(i)) > y(i)) AddBound(edges, i, next, kind, used);
            if (y(prev(i)) > y(i) && y(next(i)) >= y(i)) AddBound(edges, i, prev, kind, used);
        }
        return v;
    }

    Int32 BoundCount() const { return boundCount; }
    Int32 HeightCount() const { return heightCount; }

private:
    // The bound from local minimum i, stepping by step while the ring rises.
    template <typename Step>
    void AddBound(Edge* edges, Int32 i, Step step, int kind, Int32& used)
    {
        Int32 count = 0;
        for (Int32 at = i; edges[step(at)].vertex.y > edges[at].vertex.y; at = step(at)) ++count;
        Edge* bound = edges + used;
        used += count;
        Int32 from = i;
        for (Int32 j = 0; j < count; ++j) {
            const Int32 to = step(from);
            Edge& edge = bound[j];
            edge.bottom = edges[from].vertex;
            edge.top = edges[to].vertex;
            edge.xb = edge.bottom.x;
            edge.xt = 0.0;
            edge.dx = (edge.top.x - edge.bottom.x) / (edge.top.y - edge.bottom.y);
            edge.kind = kind;
            std::memset(edge.bundle, 0, sizeof edge.bundle);
            edge.bundleSide[kClip] = operation == kDifference ? kRight : kLeft;
            edge.bundleSide[kSubject] = kLeft;
            edge.bundleState[kAbove] = edge.bundleState[kBelow] = kUnbundled;
            edge.out[kAbove] = edge.out[kBelow] = nullptr;
            edge.prev = edge.next = nullptr;
            edge.pred = j > 0 ? &bound[j - 1] : nullptr;
            edge.succ = j + 1 < count ? &bound[j + 1] : nullptr;
            from = to;
        }
        bounds[boundCount] = Bound{bound->bottom.y, bound->bottom.x, bound->dx, boundCount, bound};
        ++boundCount;
    }

    int operation;
    Bound* bounds;
    double* heights;
    Int32 boundCount = 0;
    Int32 heightCount = 0;
};

// --- Output -----------------------------------------------------------------

struct OutputContour {
    Int32 start;  // into the coordinate block
    Int32 count;
    bool hole;
    double size;  // absolute area
    TQ_Box box;
    Int32 firstHole;  // outer contours: their holes, in record order
    Int32 lastHole;
    Int32 holeCount;
    Int32 nextHole;
};

// 1 inside, 0 on the boundary (to a tolerance relative to the edge), -1
// outside.
int Locate(const API_Coord& p, const API_Coord* ring, Int32 n)
{
    bool inside = false;
    for (Int32 i = 0, j = n - 1; i < n; j = i++) {
        const API_Coord& a = ring[j];
        const API_Coord& b = ring[i];
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double length2 = ex * ex + ey * ey;
        const double cross = ex * (p.y - a.y) - ey * (p.x - a.x);
        const double dot = ex * (p.x - a.x) + ey * (p.y - a.y);
        const double tolerance = 1e-9 * length2;
        if (std::fabs(cross) <= tolerance && dot >= -tolerance && dot <= length2 + tolerance) {
            if (length2 > 0.0 || (p.x == a.x && p.y == a.y)) return 0;
        }
        if ((a.y > p.y) != (b.y > p.y)) {
            const double x = a.x + (p.y - a.y) * ex / ey;
            if (p.x < x) inside = !inside;
        }
    }
    return inside ? 1 : -1;
}

// Decided by the first hole vertex, or else edge midpoint, off the outer
// boundary; a hole lying wholly on it is inside when it is the smaller.
bool HoleInside(const OutputContour& hole, const OutputContour& outer, const API_Coord* coords)
{
    const API_Coord* h = coords + hole.start;
    const API_Coord* o = coords + outer.start;
    for (Int32 i = 0; i < hole.count; ++i) {
        if (int where = Locate(h[i], o, outer.count)) return where > 0;
    }
    for (Int32 i = 0; i < hole.count; ++i) {
        const API_Coord& a = h[i];
        const API_Coord& b = h[(i + 1) % hole.count];
        if (int where = Locate(API_Coord{(a.x + b.x) / 2, (a.y + b.y) / 2}, o, outer.count))
            return where > 0;
    }
    return outer.size > hole.size;
}

bool BoxWithin(const TQ_Box& inner, const TQ_Box& outer)
{
    return inner.xmin >= outer.xmin && inner.xmax <= outer.xmax && inner.ymin >= outer.ymin &&
           inner.ymax <= outer.ymax;
}

// Fills polygon from points through coords, a list reused between calls.
bool SetContour(TQ_Poly& polygon, const API_Coord* points, Int32 count, TQ_List<API_Coord>& coords)
{
    if (!coords.Resize(count, false)) return false;
    std::memcpy(coords.Data(), points, sizeof(API_Coord) * size_t(count));
    polygon.SetFromCoords(coords, true);
    return polygon.vertices.Count() >= count - 1 &&
           polygon.edges.Count() == polygon.vertices.Count();
}

// Turns the active output records into regions. Each hole goes with the
// smallest outer contour that contains it. False when memory ran out.
bool ConvertOutput(OutContour* list, TQ_List<TQ_HPoly>& result, Block<OutputContour>& contours,
                   Block<API_Coord>& coords, TQ_List<API_Coord>& scratch)
{
    Int32 contourCount = 0;
    Int64 vertexTotal = 0;
    for (OutContour* record = list; record != nullptr; record = record->next) {
        if (record->active == 0) continue;
        Int32 count = 0;
        for (OutVertex* v = record->left; v != nullptr; v = v->next) ++count;
        record->active = count > 2 ? count : 0;
        if (record->active != 0) {
            ++contourCount;
            vertexTotal += count;
        }
    }
    if (contourCount == 0) return true;

    if (!contours.Allocate(contourCount) || !coords.Allocate(vertexTotal)) return false;
    Int32 index = 0;
    Int32 start = 0;
    for (OutContour* record = list; record != nullptr; record = record->next) {
        if (record->active == 0) continue;
        OutputContour& contour = contours[index++];
        contour.start = start;
        contour.count = record->active;
        contour.hole = record->hole;
        contour.firstHole = contour.lastHole = contour.nextHole = -1;
        contour.holeCount = 0;
        double area = 0.0;
        TQ_Box box{record->left->x, record->left->y, record->left->x, record->left->y};
        API_Coord* points = coords.Data() + start;
        Int32 k = 0;
        for (OutVertex* v = record->left; v != nullptr; v = v->next, ++k) {
            points[k] = API_Coord{v->x, v->y};
            box.xmin = std::min(box.xmin, v->x);
            box.xmax = std::max(box.xmax, v->x);
            box.ymin = std::min(box.ymin, v->y);
            box.ymax = std::max(box.ymax, v->y);
        }
        for (Int32 i = 0, j = k - 1; i < k; j = i++)
            area += (points[j].y + points[i].y) * 0.5 * (points[i].x - points[j].x);
        contour.size = std::fabs(area);
        contour.box = box;
        start += k;
    }

    for (Int32 h = 0; h < contourCount; ++h) {
        OutputContour& hole = contours[h];
        if (!hole.hole) continue;
        Int32 owner = -1;
        Int32 candidates = 0;
        Int32 single = -1;
        for (Int32 o = 0; o < contourCount; ++o) {
            if (contours[o].hole || !BoxWithin(hole.box, contours[o].box)) continue;
            ++candidates;
            single = o;
        }
        if (candidates == 1) {
            owner = single;
        } else if (candidates > 1) {
            for (Int32 o = 0; o < contourCount; ++o) {
                const OutputContour& outer = contours[o];
                if (outer.hole || !BoxWithin(hole.box, outer.box)) continue;
                if (owner >= 0 && outer.size >= contours[owner].size) continue;
                if (HoleInside(hole, outer, coords.Data())) owner = o;
            }
        }
        // A hole in no outer contour encloses nothing and is dropped.
        if (owner < 0) continue;
        OutputContour& outer = contours[owner];
        if (outer.lastHole < 0)
            outer.firstHole = h;
        else
            contours[outer.lastHole].nextHole = h;
        outer.lastHole = h;
        ++outer.holeCount;
    }

    // The regions are built in place: copying large polygons into the
    // result would double the work.
    Int32 regionCount = 0;
    for (Int32 o = 0; o < contourCount; ++o) regionCount += contours[o].hole ? 0 : 1;
    if (!result.Resize(regionCount, false)) return false;
    Int32 r = 0;
    for (Int32 o = 0; o < contourCount; ++o) {
        const OutputContour& outer = contours[o];
        if (outer.hole) continue;
        TQ_HPoly& region = result[r++];
        if (!region.Resize(1 + outer.holeCount, false)) return false;
        if (!SetContour(region[0], coords.Data() + outer.start, outer.count, scratch)) return false;
        Int32 c = 1;
        for (Int32 h = outer.firstHole; h >= 0; h = contours[h].nextHole) {
            const OutputContour& hole = contours[h];
            if (!SetContour(region[c++], coords.Data() + hole.start, hole.count, scratch))
                return false;
        }
    }
    return true;
}

bool Prefilter(const TQ_HPoly& subject, const TQ_HPoly& clip, int operation, Block<int>& skipS,
               Block<int>& skipC, Block<TQ_Box>& boxesS, Block<TQ_Box>& boxesC)
{
    const Int32 nS = subject.Count();
    const Int32 nC = clip.Count();
    if (!boxesS.Allocate(nS) || !boxesC.Allocate(nC)) return false;
    for (Int32 s = 0; s < nS; ++s) boxesS[s] = subject[s].BoundingBox();
    for (Int32 c = 0; c < nC; ++c) boxesC[c] = clip[c].BoundingBox();
    for (Int32 c = 0; c < nC; ++c) {
        bool overlaps = false;
        for (Int32 s = 0; s < nS && !overlaps; ++s) overlaps = BoxesOverlap(boxesS[s], boxesC[c]);
        if (!overlaps) skipC[c] = 1;
    }
    if (operation == kIntersection) {
        for (Int32 s = 0; s < nS; ++s) {
            bool overlaps = false;
            for (Int32 c = 0; c < nC && !overlaps; ++c)
                overlaps = BoxesOverlap(boxesS[s], boxesC[c]);
            if (!overlaps) skipS[s] = 1;
        }
    }
    return true;
}

// Skips contours with non-finite coordinates and counts the kept vertices of
// the others.
Int64 PrepareInput(const TQ_HPoly& input, Block<int>& skip)
{
    Int64 kept = 0;
    for (Int32 i = 0; i < input.Count(); ++i) {
        if (skip[i] != 0) continue;
        if (!IsFiniteContour(input[i])) {
            skip[i] = 1;
            continue;
        }
        kept += KeptCount(input[i]);
    }
    return kept;
}

}  // namespace

struct PolyBooleanWorkspace::Data {
    Block<int> skipS;
    Block<int> skipC;
    Block<TQ_Box> boxesS;
    Block<TQ_Box> boxesC;
    Block<Edge> edgesS;
    Block<Edge> edgesC;
    Block<Bound> bounds;
    Block<double> heights;
    Arena records;
    Arena scratch;
    Block<OutputContour> contours;
    Block<API_Coord> coords;
    TQ_List<API_Coord> ring;
};

// The record sits in a host block of its own, which is never moved.
PolyBooleanWorkspace::Data* PolyBooleanWorkspace::Get()
{
    if (handle == nullptr) {
        handle = BMAllocateHandle(GSSize(sizeof(Data)), 0, 0);
        if (handle == nullptr) return nullptr;
        new (*handle) Data();
    }
    return reinterpret_cast<Data*>(*handle);
}

void PolyBooleanWorkspace::Release()
{
    if (handle == nullptr) return;
    reinterpret_cast<Data*>(*handle)->~Data();
    BMKillHandle(&handle);
}

namespace {

// Holds no memory until the first call; released when the host withdraws.
PolyBooleanWorkspace gSharedWorkspace;

}  // namespace

void ReleasePolyBooleanMemory()
{
    gSharedWorkspace.Release();
}

void PolyBoolean(const TQ_HPoly& subject, int operation, const TQ_HPoly& clip,
                 TQ_List<TQ_HPoly>& result)
{
    PolyBoolean(subject, operation, clip, result, gSharedWorkspace);
}

void PolyBoolean(const TQ_HPoly& subject, int operation, const TQ_HPoly& clip,
                 TQ_List<TQ_HPoly>& result, PolyBooleanWorkspace& workspace)
{
    result.Clear();
    if (operation < kDifference || operation > kUnion) return;
    const Int32 nS = subject.Count();
    const Int32 nC = clip.Count();
    if (nS == 0 && nC == 0) return;
    if (nS == 0 && (operation == kDifference || operation == kIntersection)) return;
    if (nC == 0 && operation == kIntersection) return;

    PolyBooleanWorkspace::Data* work = workspace.Get();
    if (work == nullptr) return;
    Block<int>& skipS = work->skipS;
    Block<int>& skipC = work->skipC;
    if (!skipS.Allocate(nS, true) || !skipC.Allocate(nC, true)) return;
    if ((operation == kDifference || operation == kIntersection) && nS > 0 && nC > 0) {
        if (!Prefilter(subject, clip, operation, skipS, skipC, work->boxesS, work->boxesC)) return;
    }

    const Int64 keptS = PrepareInput(subject, skipS);
    const Int64 keptC = PrepareInput(clip, skipC);
    if (keptS + keptC > INT32_MAX) return;
    Block<Edge>& edgesS = work->edgesS;
    Block<Edge>& edgesC = work->edgesC;
    Block<Bound>& bounds = work->bounds;
    Block<double>& heights = work->heights;
    if (!edgesS.Allocate(keptS) || !edgesC.Allocate(keptC) || !bounds.Allocate(keptS + keptC) ||
        !heights.Allocate(keptS + keptC))
        return;

    BoundBuilder builder(operation, bounds.Data(), heights.Data());
    Int64 base = 0;
    for (Int32 s = 0; s < nS; ++s) {
        if (skipS[s] != 0) continue;
        base += builder.AddContour(subject[s], kSubject, edgesS.Data() + base);
    }
    base = 0;
    for (Int32 c = 0; c < nC; ++c) {
        if (skipC[c] != 0) continue;
        base += builder.AddContour(clip[c], kClip, edgesC.Data() + base);
    }
    if (builder.BoundCount() == 0) return;

    // The local minima table and the scanbeam table as sorted arrays.
    Bound* boundData = bounds.Data();
    std::sort(boundData, boundData + builder.BoundCount(), BoundBefore);
    double* heightData = heights.Data();
    std::sort(heightData, heightData + builder.HeightCount());
    const Int32 scanbeamCount =
        Int32(std::unique(heightData, heightData + builder.HeightCount()) - heightData);

    Arena& records = work->records;
    Arena& scratch = work->scratch;
    records.Restart();
    scratch.Restart();
    const SweepInput input{operation, boundData, builder.BoundCount(), heightData, scanbeamCount};
    OutContour* out = Sweep(input, records, scratch);
    if (records.Failed() || scratch.Failed()) return;
    if (!ConvertOutput(out, result, work->contours, work->coords, work->ring)) result.Clear();
}
