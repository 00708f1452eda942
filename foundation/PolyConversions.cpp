/*
 * Moves polygon outlines with arcs between TQ_Poly, an element with its memo, lists of tagged
 * coordinate records and the host's Polygon2DData. In a TQ_Poly, edge i starts at vertex i and
 * holds either Straight or an index into the arcs; as many edges as vertices means the outline
 * runs back to vertex 0, one edge fewer means it is open. The host's coordinate arrays count from
 * 1 instead, and a closed contour repeats its first point there, so the conversions shift indices
 * and add or drop that point. Readers size their lists to an upper bound, fill them, trim them and
 * then set the clockwise flag from the area, which needs the final sizes. Failures come back as
 * false.
 */
#include "foundation/PolyConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "APIOperations.h"
#include "foundation/PlaneGeometry.h"
#include "foundation/Tolerances.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Turn = 2.0 * Pi;
// In radians: sweeps below this count as no arc at all, and AngleAroundCentre receives it as its
// tolerance.
constexpr double AngleEpsilon = 1e-5;
// Squared so that Near can compare squared distances without taking a root.
constexpr double SameDistance2 = kCoincide * kCoincide;
// An arc is never cut into more pieces than this: a huge radius or a tiny
// step would otherwise ask for unbounded memory.
constexpr double MaxArcPieces = 1e6;
// Grid angles this close to an arc's start or end would put a vertex on top
// of the arc's own end points.
constexpr double GridMargin = 1e-9;

// Marks the last record of a contour in modes 0, 1 and 2. The record is still a vertex with valid
// coordinates, so readers store it before they stop.
constexpr Int32 TagContourEnd = -1;
constexpr Int32 TagVertex = 15;
constexpr Int32 TagMode1Vertex = 0;
// A plain vertex becomes 15 + 64 = 79; a vertex that ends one arc and starts the next becomes 3015
// + 64 = 3079.
constexpr Int32 TagArcStart = 64;  // added to the vertex where a mode-0 arc starts
constexpr Int32 TagCentre = 900;
constexpr Int32 TagArcPoint = 3015;
constexpr Int32 TagMiddle = 2;
// Announces an arc in the lists given to CoordLongsToPolygon2DData. It stands before the middle
// point, unlike TagMiddle, which is on the middle point itself.
constexpr Int32 TagArcMarker = 1;

// Compares per axis with a strict limit, so the match area is a square. Near below uses the true
// distance and includes the limit.
bool Same(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide;
}

API_Coord At(const TQ_CoordLong& record)
{
    return API_Coord{record.x, record.y};
}

// A zero arc stands for a straight edge; kept as an arc record it would make
// the edge count for nothing in the area.
bool IsZeroArc(const TQ_Arc& arc)
{
    // Written as a negated comparison so that a NaN sweep also counts as zero and the edge stays
    // straight.
    return !(std::fabs(arc.endAngle - arc.startAngle) >= AngleEpsilon);
}

// Whether a memo handle backs `entries` items of `itemSize` bytes.
bool HandleHolds(const void* handle, Int64 entries, size_t itemSize)
{
    // Nothing to read needs no handle, so null passes here. Callers use this for absent arcs by
    // passing 0 entries.
    if (entries <= 0) return true;
    if (handle == nullptr) return false;
    const GSSize size = BMGetHandleSize(static_cast<GSHandle>(const_cast<void*>(handle)));
    // The division drops a partly filled last item: 40 bytes hold two items of 16 bytes, not
    // three.
    return size >= 0 && Int64(size_t(size) / itemSize) >= entries;
}

// Takes the handle by reference and clears it, so a memo field passed through AsHandle cannot keep
// pointing at released memory.
void KillHandle(GSHandle& handle)
{
    if (handle != nullptr) BMKillHandle(&handle);
    handle = nullptr;
}

// Gives a reference to the typed field itself, not a copy, so that it can be assigned or cleared
// as a plain handle.
template <typename T>
GSHandle& AsHandle(T**& field)
{
    return reinterpret_cast<GSHandle&>(field);
}

// A twin of the simulated host's own (host/sim/ElementFields.cpp), kept on
// purpose: the add-on shares only the service table's records with its host.
API_Polygon* PolygonOf(API_Element& element)
{
    // Element types without an outline here give null, which the callers report as "no polygon" or
    // ignore.
    switch (element.header.type) {
        case API_WallID:
            return &element.wall.poly;
        case API_RoofID:
            return &element.roof.poly;
        case API_ZoneID:
            return &element.zone.poly;
        case API_DetailID:
            return &element.detail.poly;
        case API_SlabID:
            return &element.slab.poly;
        case API_MeshID:
            return &element.mesh.poly;
        case API_HatchID:
            return &element.hatch.poly;
        case API_PolyLineID:
            return &element.polyLine.poly;
        default:
            return nullptr;
    }
}

// Per-edge entries for a new edge count: the old ones that fit, and entries
// added beyond them repeat entry 1 (zero when there is none).
void ResizeEdgeEntries(char* target, const char* old, GSSize oldCount, GSSize count, size_t size)
{
    const GSSize kept = std::min(oldCount, count);
    if (kept > 0) std::memcpy(target, old, size_t(kept) * size);
    for (GSSize i = kept; i < count && oldCount > 1; ++i)
        std::memcpy(target + size_t(i) * size, old + size, size);
}

// Appends vertices (with or without their straight edge) to a polygon,
// growing its lists geometrically; Finish trims them to what was added.
class ChainBuilder {
public:
    // The counts are kept apart from the list sizes, which run ahead of them while the lists grow.
    // Between the first Add and Finish the polygon's own Count() values may therefore be too
    // large.
    explicit ChainBuilder(TQ_Poly& poly)
        : poly(poly), vertexCount(poly.vertices.Count()), edgeCount(poly.edges.Count())
    {
    }

    bool Add(const API_Coord& point, bool withEdge)
    {
        // Room is made in both lists before either count moves, so a failed Add leaves the counts
        // as they were.
        if (!Room(poly.vertices, vertexCount + 1)) return false;
        if (withEdge && !Room(poly.edges, edgeCount + 1)) return false;
        poly.vertices[vertexCount++] = point;
        if (withEdge) poly.edges[edgeCount++] = TQ_Poly::Straight;
        return true;
    }

    void DropLastVertex()
    {
        // Leaves the edge in place: dropping the repeated start point of a closed outline makes
        // the edge count equal the vertex count again.
        if (vertexCount > 0) --vertexCount;
    }

    void Finish()
    {
        poly.vertices.Resize(vertexCount, true);
        poly.edges.Resize(edgeCount, true);
    }

    // Back to the counts it started from.
    void Undo(Int32 vertices, Int32 edges)
    {
        // Counts taken before the first Add bring the polygon back to its old contents, because
        // Add writes beyond them and never over them.
        vertexCount = vertices;
        edgeCount = edges;
        Finish();
    }

private:
    template <typename T>
    static bool Room(TQ_List<T>& list, Int32 needed)
    {
        // Room doubles the list, with a minimum of 16, so a run of Adds copies each point a small
        // number of times on average. A full list of 16 that needs 17 grows to 32. If the doubled
        // size cannot be had, the exact size is tried before giving up.
        if (needed <= list.Count()) return true;
        if (needed == INT32_MAX) return false;
        const Int64 grown =
            std::min<Int64>(std::max<Int64>({needed, Int64(list.Count()) * 2, 16}), INT32_MAX - 1);
        return list.Resize(Int32(grown), true) || list.Resize(needed, true);
    }

    TQ_Poly& poly;
    Int32 vertexCount;
    Int32 edgeCount;
};

// The points of an arc after its start: the multiples of the grid step
// strictly inside the arc, then its end point.
bool AddArcPoints(ChainBuilder& out, const TQ_Arc& arc, double step)
{
    // The grid is laid over the angle itself, not measured from the arc's start. A quarter arc
    // from 0 to pi/2 with step pi/6 has step / pi = 0.167, whose log2 is -2.58, so k = -3 and the
    // grid is pi/8. Points are added at pi/8, 2pi/8 and 3pi/8 and then at the end, which makes
    // four pieces where three were asked for.
    double a0 = arc.startAngle;
    double a1 = arc.endAngle;
    if (!std::isfinite(a0) || !std::isfinite(a1)) return false;
    if (a0 < 0) {
        // Both ends move by the same whole turns, which keeps the sweep and its direction. The
        // loop after it catches a start that rounding still leaves below zero.
        const double turns = std::ceil(-a0 / Turn) * Turn;
        a0 += turns;
        a1 += turns;
        while (a0 < 0) {
            a0 += Turn;
            a1 += Turn;
        }
    }
    const double span = std::fabs(a1 - a0);
    if (span > 0 && std::isfinite(step) && step > 0) {
        // The step rounded down to pi * 2^k, taken in single precision.
        double k = std::floor(std::log2(static_cast<float>(step / Pi)));
        // The smallest exponent whose grid cuts this span into at most MaxArcPieces pieces.
        const double kMin = std::ceil(std::log2(span / (MaxArcPieces * Pi)));
        // The negated test also replaces a NaN or minus infinity, which a plain k < kMin would let
        // through for NaN.
        if (!(k >= kMin)) k = kMin;  // also a step that underflowed to 0
        // A step too large for single precision makes k infinite. The grid is then skipped and the
        // arc becomes one edge to its end point; the test also keeps the cast to int below within
        // range.
        if (k <= 1024) {
            const double grid = std::ldexp(Pi, int(k));
            // Counted, as multiples of huge angles need not differ.
            const double limit = std::ceil(span / grid) + 1;
            if (a1 > a0) {
                // Floor plus one gives the first multiple strictly above the start, even when the
                // start itself is on the grid. The falling branch mirrors this with ceil minus
                // one.
                const double first = std::floor(a0 / grid) + 1;
                for (double j = 0; j < limit; ++j) {
                    // Each angle is computed from its index instead of by adding the grid
                    // repeatedly, so rounding errors do not build up along the arc.
                    const double x = (first + j) * grid;
                    if (!(x < a1 - GridMargin)) break;
                    if (x > a0 + GridMargin && !out.Add(arc.PointAt(x), true)) return false;
                }
            } else {
                const double first = std::ceil(a0 / grid) - 1;
                for (double j = 0; j < limit; ++j) {
                    const double x = (first - j) * grid;
                    if (!(x > a1 + GridMargin)) break;
                    if (x < a0 - GridMargin && !out.Add(arc.PointAt(x), true)) return false;
                }
            }
        }
    }
    // The end is computed from the arc, not taken from the polygon's vertex, so a flattened
    // outline can differ from the stored vertex by the arc's rounding.
    return out.Add(arc.PointAt(a1), true);
}

// Into how many pieces FlattenArcs cuts an arc.
double ArcPieces(const TQ_Arc& arc, Int32 segments, double deviation)
{
    // A positive deviation takes precedence over the segment count. A chord over the angle 2t lies
    // r * (1 - cos t) from its arc, hence the acos. With r = 1 and deviation 0.01, a half circle
    // gives 3.1416 / 0.2831 = 11.1 and so 12 pieces.
    const double r = arc.rx;
    double pieces;
    if (!(deviation > 0)) {
        pieces = segments;
    } else if (deviation > r) {
        pieces = 3;
    } else {
        const double steps =
            std::fabs(arc.endAngle - arc.startAngle) / (2 * std::acos(1 - deviation / r));
        pieces = std::isfinite(steps) ? std::floor(steps) + 1 : 3;
    }
    // The lower bound also applies to a given segment count, so 0, 1 or 2 segments still cut the
    // arc into 3.
    return std::clamp(pieces, 3.0, MaxArcPieces);
}

// The counter-clockwise arc around centre from p to q.
TQ_Arc ArcAroundCentre(const API_Coord& centre, const API_Coord& p, const API_Coord& q)
{
    // The radius comes from p alone; q only supplies a direction. If q is not on that circle, the
    // arc ends beside it.
    const double radius = std::hypot(p.x - centre.x, p.y - centre.y);
    const double start = AngleAroundCentre(centre, p, AngleEpsilon);
    double end = AngleAroundCentre(centre, q, AngleEpsilon);
    // Equal directions are read as no arc, never as a full circle.
    if (std::fabs(end - start) < AngleEpsilon) return TQ_Arc::Zero();
    // Raising the end above the start makes the sweep counter-clockwise: a start of 3pi/2 and an
    // end of pi/2 become 3pi/2 and 5pi/2, a half circle.
    if (start > end) end += Turn;
    return TQ_Arc{centre.x, centre.y, start, end, radius, radius, 1.0, 0};
}

// In modes 0 and 2 an arc is introduced by its centre, in mode 1 by a point on it. ReadContour
// relies on this one test for sizing the arcs and for telling vertices apart.
bool IsArcRecord(Int32 mode, Int32 tag)
{
    return mode == 1 ? tag == TagMiddle : tag == TagCentre;
}

// One contour of tagged records as a closed polygon.
bool ReadContour(TQ_Poly& poly, const TQ_CoordLong* records, Int32 count, Int32 mode)
{
    // The old contents go even when the read fails. A list with fewer than two records is accepted
    // and leaves the polygon empty.
    poly.Clear();
    if (mode < 0 || mode > 2) return false;
    if (count < 2) return true;

    Int32 arcRecords = 0;
    // An upper bound: an arc that turns out to be zero takes no entry, and the arc list is trimmed
    // at the end.
    for (Int32 i = 0; i < count; ++i) arcRecords += IsArcRecord(mode, records[i].tag) ? 1 : 0;
    if (!poly.vertices.Resize(count, false) || !poly.edges.Resize(count, false) ||
        !poly.arcs.Resize(arcRecords, false)) {
        poly.Clear();
        return false;
    }
    auto fail = [&poly] {
        poly.Clear();
        return false;
    };
    API_Coord* vertices = poly.vertices.Data();
    Int32* edges = poly.edges.Data();
    TQ_Arc* arcs = poly.arcs.Data();
    Int32 vertexCount = 0;
    Int32 arcCount = 0;
    // True when the record just handled was a vertex. It makes two arcs in a row without a vertex
    // between them an error, as well as an arc at the very start.
    bool afterVertex = false;
    for (Int32 i = 0; i < count; ++i) {
        const TQ_CoordLong& record = records[i];
        if (!IsArcRecord(mode, record.tag)) {
            vertices[vertexCount] = At(record);
            edges[vertexCount] = TQ_Poly::Straight;
            ++vertexCount;
            afterVertex = true;
            // The end mark is tested after the vertex is stored, since the marked record carries a
            // real point. Records after it are ignored.
            if (record.tag == TagContourEnd) break;
            continue;
        }
        // An arc record needs the vertex it starts from and the one it ends
        // at (the first record when the list ends first).
        if (!afterVertex) return fail();
        const API_Coord start = vertices[vertexCount - 1];
        // In mode 2 the centre is followed by the middle point, so the end vertex is two records
        // on.
        const Int32 endIndex = mode == 2 ? i + 2 : i + 1;
        if (endIndex < count && IsArcRecord(mode, records[endIndex].tag)) return fail();
        // The end is only looked at here; the loop reaches that record next and stores it as a
        // vertex. When the list stops first, the arc closes onto record 0.
        const API_Coord end = At(records[endIndex < count ? endIndex : 0]);
        TQ_Arc arc;
        if (mode == 1) {
            ArcFromThreePoints(arc, start, end, At(record));
        } else if (mode == 0) {
            arc = ArcAroundCentre(At(record), start, end);
        } else {
            if (i + 1 >= count || records[i + 1].tag == TagContourEnd) return fail();
            // ArcFromThreePoints takes the middle point last, after start and end, while
            // ArcAngleThrough takes it in the middle.
            ArcFromThreePoints(arc, start, end, At(records[i + 1]));
            ++i;  // the middle point is no vertex
        }
        afterVertex = false;
        if (!IsZeroArc(arc)) {
            arcs[arcCount] = arc;
            // The edge was entered as straight along with its start vertex and is now redirected
            // to the arc. A zero arc leaves it straight.
            edges[vertexCount - 1] = arcCount++;
        }
    }

    // Mode 2 repeats a closing arc's end point: of two equal last vertices
    // the zero-length edge between them goes, not the arc after them.
    if (mode == 2 && vertexCount > 2 &&
        Same(vertices[vertexCount - 1], vertices[vertexCount - 2])) {
        edges[vertexCount - 2] = edges[vertexCount - 1];
        --vertexCount;
    }
    // A repeated start point goes together with its zero-length edge, and the edge before it then
    // runs to vertex 0. Records A, B, C, A become three vertices and three edges.
    if (vertexCount >= 2 && Same(vertices[vertexCount - 1], vertices[0])) --vertexCount;
    poly.vertices.Resize(vertexCount, true);
    poly.edges.Resize(vertexCount, true);
    poly.arcs.Resize(arcCount, true);
    poly.clockwise = poly.Area() > 0 ? 1 : 0;
    return true;
}

// The angle of the arc from s through m to e, counter-clockwise positive; 0
// for collinear points.
double ArcAngleThrough(const API_Coord& s, const API_Coord& m, const API_Coord& e)
{
    API_Coord centre;
    // Without a circle the arc degenerates to a straight edge, which angle 0 expresses.
    if (!CircleCentreFromThreePoints(s, m, e, centre)) return 0;
    const double a0 = AngleAroundCentre(centre, s, AngleEpsilon);
    double a1 = AngleAroundCentre(centre, e, AngleEpsilon);
    if (std::fabs(a1 - a0) < AngleEpsilon) return 0;
    const double am = AngleAroundCentre(centre, m, AngleEpsilon);
    // The direct sweep from a0 to a1 is kept if the middle point lies on it; otherwise the arc
    // goes the other way round. With a0 = 0, a1 = pi/2 and the middle at pi, a1 becomes -3pi/2 and
    // the angle is -3pi/2.
    if (a1 > a0) {
        if (am < a0 || am > a1) a1 -= Turn;
    } else if (am < a1 || am > a0) {
        a1 += Turn;
    }
    return a1 - a0;
}

// One contour of host polygon data from tagged records, `marker` announcing
// an arc (then its middle point, then its end vertex).
bool BuildPolygon2DData(Geometry::Polygon2DData& target, const TQ_CoordLong* records, Int32 count,
                        Int32 marker)
{
    // The previous contents are released first, so the target must have been initialised before
    // the call. The failure returns below leave it empty but initialised or freed.
    Geometry::FreePolygon2DData(&target);
    InitPolygon2DData(target);

    Int32 vertexCount = 0;
    Int32 arcCount = 0;
    bool afterVertex = false;
    for (Int32 i = 0; i < count;) {
        if (records[i].tag == marker) {
            // The record before the marker, the middle point and the end vertex are all read later
            // without further checks, so this first pass must prove that they exist.
            if (!afterVertex || i + 2 >= count || records[i + 2].tag == marker) return false;
            ++arcCount;
            // Skips the marker and the middle point; the end vertex is counted in the next round.
            // For vertex, marker, middle, vertex, vertex, vertex this gives four vertices and one
            // arc.
            i += 2;
            afterVertex = false;
        } else {
            ++vertexCount;
            ++i;
            afterVertex = true;
        }
    }
    if (vertexCount < 3) return false;

    auto allocate = [](Int64 entries, size_t size) {
        return BMAllocateHandle(GSSize(entries) * GSSize(size), ALLOCATE_CLEAR, 0);
    };
    // One more than the count, because entry 0 is unused and the vertices start at 1.
    const Int64 entries = Int64(vertexCount) + 1;
    AsHandle(target.vertices) = allocate(entries, sizeof(API_Coord));
    AsHandle(target.arcs) =
        arcCount > 0 ? allocate(Int64(arcCount) + 1, sizeof(Geometry::PolyArcRec)) : nullptr;
    AsHandle(target.contourEnds) = allocate(2, sizeof(Int32));
    // Four bytes per information entry, matching the Int32 sizes that InitPolygon2DData announces
    // for them.
    target.vertexInfos = allocate(entries, 4);
    target.edgeInfos = allocate(entries, 4);
    target.contourInfos = allocate(2, 4);
    // A missing arc array is a failure only when there are arcs. Whatever was allocated is
    // released through the target.
    if (target.vertices == nullptr || (arcCount > 0 && target.arcs == nullptr) ||
        target.contourEnds == nullptr || target.vertexInfos == nullptr ||
        target.edgeInfos == nullptr || target.contourInfos == nullptr) {
        Geometry::FreePolygon2DData(&target);
        return false;
    }
    // Four blanks in every information entry.
    std::memset(*target.vertexInfos, ' ', size_t(entries) * 4);
    std::memset(*target.edgeInfos, ' ', size_t(entries) * 4);
    std::memset(*target.contourInfos, ' ', 2 * 4);

    API_Coord* vertices = *target.vertices;
    Int32 vertex = 0;
    Int32 arc = 0;
    for (Int32 i = 0; i < count;) {
        if (records[i].tag == marker) {
            // At this point vertex is the number of the arc's start, and its end will be stored
            // next as vertex + 1. The marker's own coordinates are not used.
            const double angle =
                ArcAngleThrough(At(records[i - 1]), At(records[i + 1]), At(records[i + 2]));
            (*target.arcs)[++arc] = Geometry::PolyArcRec{vertex, vertex + 1, angle};
            i += 2;
        } else {
            vertices[++vertex] = At(records[i]);
            ++i;
        }
    }
    (*target.contourEnds)[0] = 0;
    (*target.contourEnds)[1] = vertexCount;
    // The counts are set once the arrays they describe are filled, and before the host calls below
    // read the structure.
    target.nVertices = vertexCount;
    target.nArcs = arcCount;
    target.nContours = 1;

    GSErrCode err = NoError;
    if (!(target.status & Geometry::Polygon2DData_BoxComputed)) {
        err = Geometry::GetPolygon2DDataBoundBox(target, &target.boundBox);
        target.status |= Geometry::Polygon2DData_BoxComputed;
    }
    if (err == NoError && !(target.status & Geometry::Polygon2DData_Oriented)) {
        err = Geometry::OrientPolygon2DData(&target);
        target.status |= Geometry::Polygon2DData_Oriented;
    }
    // The integrity check comes last, on the oriented polygon. If it or an earlier step fails, the
    // target is freed rather than handed back half finished.
    if (err == NoError) err = Geometry::CheckPolygon2DDataIntegrity(target);
    if (err != NoError) {
        Geometry::FreePolygon2DData(&target);
        return false;
    }
    return true;
}

// Whether the three arrays SamePolygon2DData reads back what the counts say.
bool Readable(const Geometry::Polygon2DData& p)
{
    // The arc array may be null when there are no arcs, as BuildPolygon2DData leaves it, so its
    // spare entry 0 is demanded only when arcs exist.
    return p.nVertices >= 0 && p.nArcs >= 0 && p.nContours >= 0 &&
           HandleHolds(p.vertices, Int64(p.nVertices) + 1, sizeof(API_Coord)) &&
           HandleHolds(p.contourEnds, Int64(p.nContours) + 1, sizeof(Int32)) &&
           HandleHolds(p.arcs, p.nArcs > 0 ? Int64(p.nArcs) + 1 : 0, sizeof(Geometry::PolyArcRec));
}

bool Near(const API_Coord& a, const API_Coord& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= SameDistance2;
}

// Whether every vertex of a lies on a vertex of b; both have n vertices.
bool VerticesCovered(const API_Coord* a, const API_Coord* b, Int32 n)
{
    // b's indices sorted by x, so each search looks at a narrow band only.
    GSHandle order = BMAllocateHandle(GSSize(n) * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0);
    // Without memory for the index, every pair is compared. The answer is the same, but the time
    // grows with the square of n.
    if (order == nullptr) {
        for (Int32 i = 1; i <= n; ++i) {
            bool found = false;
            for (Int32 j = 1; j <= n && !found; ++j) found = Near(a[i], b[j]);
            if (!found) return false;
        }
        return true;
    }
    Int32* sorted = reinterpret_cast<Int32*>(*order);
    // Indices run from 1 to n because entry 0 of the vertex arrays is not a vertex.
    for (Int32 j = 0; j < n; ++j) sorted[j] = j + 1;
    std::sort(sorted, sorted + n, [b](Int32 p, Int32 q) { return b[p].x < b[q].x; });
    bool covered = true;
    for (Int32 i = 1; i <= n && covered; ++i) {
        // Two points within kCoincide of each other cannot differ by more than that in x, so the
        // search starts at the lower edge of this band and stops past the upper one.
        const double low = a[i].x - kCoincide;
        Int32* from = std::lower_bound(sorted, sorted + n, low,
                                       [b](Int32 j, double x) { return b[j].x < x; });
        covered = false;
        for (Int32* j = from; j != sorted + n && b[*j].x <= a[i].x + kCoincide && !covered; ++j)
            covered = Near(a[i], b[*j]);
    }
    KillHandle(order);
    return covered;
}

}  // namespace

// Element polygons.

bool GetElementPolyCounts(const API_Element& element, Int32& coords, Int32& arcs, Int32& contours)
{
    // The const is cast away just to share PolygonOf; the element is only read here.
    const API_Polygon* poly = PolygonOf(const_cast<API_Element&>(element));
    coords = poly != nullptr ? poly->coordCount : 0;
    arcs = poly != nullptr ? poly->arcCount : 0;
    contours = poly != nullptr ? poly->contourCount : 0;
    return poly != nullptr;
}

void SetElementPolyCounts(API_Element& element, Int32 coords, Int32 arcs, Int32 contours)
{
    API_Polygon* poly = PolygonOf(element);
    if (poly == nullptr) return;
    poly->coordCount = coords;
    poly->arcCount = arcs;
    poly->contourCount = contours;
}

bool TQ_Poly::SetFromElementMemo(const API_Element& element, const API_ElementMemo& memo)
{
    Clear();
    Int32 coordCount, arcCount, contourCount;
    if (!GetElementPolyCounts(element, coordCount, arcCount, contourCount)) return false;
    // The counts must be backed by the memo before anything is read.
    if (coordCount < 0 || arcCount < 0 || contourCount < 0 ||
        !HandleHolds(memo.coords, coordCount > 0 ? Int64(coordCount) + 1 : 0, sizeof(API_Coord)) ||
        !HandleHolds(memo.contourEnds, contourCount > 0 ? Int64(contourCount) + 1 : 0,
                     sizeof(Int32)) ||
        !HandleHolds(memo.arcs, arcCount, sizeof(API_PolyArc)))
        return false;
    if (coordCount == 0) {
        clockwise = 0;
        return true;
    }

    // The first arc record of each begin index, counted from 1 (0: none).
    TQ_List<Int32> firstArc;
    // An edge can carry one arc at most, so more records than coordinates are never needed.
    const Int32 maxArcs = std::min(arcCount, coordCount);
    if (!vertices.Resize(coordCount, false) || !edges.Resize(coordCount, false) ||
        !arcs.Resize(maxArcs, false) || (arcCount > 0 && !firstArc.Resize(coordCount + 1, false))) {
        Clear();
        return false;
    }
    const API_Coord* coords = *memo.coords;
    if (arcCount > 0) {
        const API_PolyArc* records = *memo.arcs;
        // Runs backwards so that the earliest record wins: if records 0 and 2 both begin at point
        // 4, entry 4 is first set to 3 and then to 1. Begin indices outside the coordinates are
        // skipped.
        for (Int32 k = arcCount - 1; k >= 0; --k) {
            const Int32 begin = records[k].begIndex;
            if (begin >= 1 && begin <= coordCount) firstArc[begin] = k + 1;
        }
    }
    // The last coordinate of the first contour. With no contours it is 0, which no index below
    // matches, so the coordinates are read to the end as an open line.
    const Int32 contourEnd = contourCount > 0 ? (*memo.contourEnds)[1] : 0;

    Int32 vertexCount = 1;
    Int32 edgeCount = 0;
    Int32 arcRecords = 0;
    bool atContourEnd = false;
    vertices[0] = coords[1];
    // Edge i joins coords[i] and coords[i + 1]. Both are in range because the handle was checked
    // for coordCount + 1 entries.
    for (Int32 i = 1; i + 1 <= coordCount; ++i) {
        vertices[vertexCount++] = coords[i + 1];
        Int32 entry = Straight;
        if (arcCount > 0 && firstArc[i] != 0) {
            TQ_Arc arc;
            ArcFromChordAndAngle(arc, coords[i], coords[i + 1],
                                 (*memo.arcs)[firstArc[i] - 1].arcAngle);
            if (!IsZeroArc(arc) && arcRecords < maxArcs) {
                arcs[arcRecords] = arc;
                entry = arcRecords++;
            }
        }
        edges[edgeCount++] = entry;
        // Reading stops with the first contour, so the contours behind it do not reach the
        // polygon.
        if (i + 1 == contourEnd) {
            atContourEnd = true;
            break;
        }
    }
    // A contour repeating its first point exactly is closed.
    if (atContourEnd && vertices[vertexCount - 1].x == vertices[0].x &&
        vertices[vertexCount - 1].y == vertices[0].y)
        --vertexCount;
    // For a triangle stored as A, B, C, A the loop makes four vertices and three edges, and
    // dropping the repeated one leaves three of each, hence closed. An open line of three points
    // stays at three vertices and two edges.
    vertices.Resize(vertexCount, true);
    edges.Resize(edgeCount, true);
    arcs.Resize(arcRecords, true);
    // Also for a contour cut short: a flag left from earlier contents would
    // mislead SetOrientation.
    clockwise = Area() > 0 ? 1 : 0;
    return true;
}

bool TQ_Poly::SetFromElement(const API_Elem_Head& head, Int32 wanted)
{
    Clear();
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = head.guid;
    if (HostGetElement(&element) != NoError) return false;
    API_ElementMemo memo;
    // Zeroed so that disposing of it after a failed fetch meets null fields, not stray values.
    std::memset(&memo, 0, sizeof memo);
    // The outline's parts alone: a terrain's memo also holds every survey point.
    if (HostGetElementMemo(head.guid, &memo, APIMemoMask_Polygon) != NoError) {
        HostDisposeElementMemo(&memo);
        return false;
    }
    const bool read = SetFromElementMemo(element, memo);
    // The polygon holds copies of the points by now, so the memo can go whether or not the read
    // succeeded.
    HostDisposeElementMemo(&memo);
    if (!read) {
        Clear();
        return false;
    }
    // Must follow the read, which sets the clockwise flag this depends on.
    SetOrientation(wanted);
    return true;
}

// On false, the element and the memo are exactly as they were. On success the memo owns the new
// blocks, and the element describes a single contour.
bool TQ_Poly::ToElementPolygon(API_Element& element, API_ElementMemo& memo) const
{
    Int32 unused;
    if (!GetElementPolyCounts(element, unused, unused, unused)) return false;
    const Int32 n = vertices.Count();
    const Int32 edgeCount = edges.Count();
    // Accepts just the two consistent shapes: closed with n edges, or open with n - 1.
    if (n < 2 || (edgeCount != n && edgeCount != n - 1)) return false;
    // One edge per vertex runs back to vertex 0, also for two vertices
    // without arcs.
    const bool closed = edgeCount == n;
    Int32 arcEdges = 0;
    for (Int32 i = 0; i < edgeCount; ++i) arcEdges += EdgeArc(i) != nullptr ? 1 : 0;

    // Everything is allocated before the memo is touched.
    const GSSize entries = GSSize(edgeCount) + 2;
    // In order: coordinates, contour ends, arcs, vertex ids, edge ids, contour ids. The arcs alone
    // have no unused first entry.
    GSHandle made[6] = {
        BMAllocateHandle(entries * GSSize(sizeof(API_Coord)), ALLOCATE_CLEAR, 0),
        BMAllocateHandle(2 * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0),
        arcEdges > 0 ? BMAllocateHandle(arcEdges * GSSize(sizeof(API_PolyArc)), ALLOCATE_CLEAR, 0)
                     : nullptr,
        BMAllocateHandle(entries * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0),
        BMAllocateHandle(entries * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0),
        BMAllocateHandle(2 * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0)};
    // The per-edge parts the memo holds follow the new edge count.
    GSHandle sides =
        memo.edgeSides != nullptr
            ? BMAllocateHandle(entries * GSSize(sizeof(API_EdgeSide)), ALLOCATE_CLEAR, 0)
            : nullptr;
    // The materials live in a plain pointer block, not a handle, and need the matching allocate,
    // size and release calls.
    GSPtr materials =
        memo.edgeMaterials != nullptr
            ? BMAllocatePtr(entries * GSSize(sizeof(API_OverriddenMaterial)), ALLOCATE_CLEAR, 0)
            : nullptr;
    // The first two conditions hold when a part was obtained exactly where the memo had one.
    bool allocated = (sides != nullptr) == (memo.edgeSides != nullptr) &&
                     (materials != nullptr) == (memo.edgeMaterials != nullptr);
    for (int part = 0; part < 6; ++part)
        allocated = allocated && (made[part] != nullptr || (part == 2 && arcEdges == 0));
    if (!allocated) {
        for (GSHandle& handle : made) KillHandle(handle);
        KillHandle(sides);
        BMKillPtr(&materials);
        return false;
    }
    // Nothing from here on can fail, so the memo may now be changed piece by piece.
    if (sides != nullptr) {
        GSHandle old = AsHandle(memo.edgeSides);
        ResizeEdgeEntries(*sides, *old, BMGetHandleSize(old) / GSSize(sizeof(API_EdgeSide)),
                          entries, sizeof(API_EdgeSide));
        KillHandle(old);
        AsHandle(memo.edgeSides) = sides;
    }
    if (materials != nullptr) {
        GSPtr old = reinterpret_cast<GSPtr>(memo.edgeMaterials);
        ResizeEdgeEntries(materials, old,
                          BMGetPtrSize(old) / GSSize(sizeof(API_OverriddenMaterial)), entries,
                          sizeof(API_OverriddenMaterial));
        BMKillPtr(&old);
        memo.edgeMaterials = reinterpret_cast<API_OverriddenMaterial*>(materials);
    }

    API_Coord* coords = reinterpret_cast<API_Coord*>(*made[0]);
    Int32* contourEnds = reinterpret_cast<Int32*>(*made[1]);
    API_PolyArc* arcRecords =
        made[2] != nullptr ? reinterpret_cast<API_PolyArc*>(*made[2]) : nullptr;
    Int32* vertexIds = reinterpret_cast<Int32*>(*made[3]);
    Int32* edgeIds = reinterpret_cast<Int32*>(*made[4]);
    Int32* contourIds = reinterpret_cast<Int32*>(*made[5]);

    Int32 arc = 0;
    for (Int32 k = 0; k < edgeCount; ++k) {
        const Int32 m = k + 1;
        coords[m] = vertices[k];
        vertexIds[m] = m;
        edgeIds[m] = m;
        // The end index m + 1 also holds for the closing edge, since the last entry repeats vertex
        // 0. The signed difference keeps the arc's direction.
        if (const TQ_Arc* edgeArc = EdgeArc(k))
            arcRecords[arc++] = API_PolyArc{m, m + 1, edgeArc->endAngle - edgeArc->startAngle};
    }
    const Int32 last = edgeCount + 1;
    coords[last] = closed ? vertices[0] : vertices[edgeCount];
    vertexIds[last] = closed ? 1 : last;
    edgeIds[last] = closed ? 1 : last;
    // Entry 0 holds the highest vertex id in use. A closed triangle gives 3, 1, 2, 3, 1, where the
    // repeated point shares id 1; an open line of three points gives 3, 1, 2, 3.
    vertexIds[0] = closed ? edgeCount : last;
    contourEnds[1] = last;
    contourIds[1] = 1;

    KillHandle(AsHandle(memo.coords));
    KillHandle(AsHandle(memo.contourEnds));
    KillHandle(AsHandle(memo.arcs));
    KillHandle(AsHandle(memo.vertexIds));
    KillHandle(AsHandle(memo.edgeIds));
    KillHandle(AsHandle(memo.contourIds));
    AsHandle(memo.coords) = made[0];
    AsHandle(memo.contourEnds) = made[1];
    AsHandle(memo.arcs) = made[2];
    AsHandle(memo.vertexIds) = made[3];
    AsHandle(memo.edgeIds) = made[4];
    AsHandle(memo.contourIds) = made[5];
    // The coordinate count includes the repeated closing point but not entry 0.
    SetElementPolyCounts(element, last, arcEdges, 1);
    return true;
}

// Flattening.

bool TQ_Poly::AppendArcPoints(TQ_Poly& out, const TQ_Arc& arc, double step)
{
    // The arc's start is expected to be in the polygon already. These counts let a failure take
    // back the points added so far.
    const Int32 vertexCount = out.vertices.Count();
    const Int32 edgeCount = out.edges.Count();
    ChainBuilder builder(out);
    if (!AddArcPoints(builder, arc, step)) {
        builder.Undo(vertexCount, edgeCount);
        return false;
    }
    builder.Finish();
    return true;
}

bool TQ_Poly::FlattenArcs(TQ_Poly& out, Int32 segments, double deviation) const
{
    // Clearing the output would erase the source when both are the same object, so a copy is
    // flattened instead.
    if (&out == this) {
        const TQ_Poly source(*this);
        return source.FlattenArcs(out, segments, deviation);
    }
    out.Clear();
    // The negated comparison also rejects a NaN deviation.
    if (segments < 0 || !(deviation >= 0)) return false;
    const Int32 n = vertices.Count();
    if (n == 0) {
        out.clockwise = 0;
        return true;
    }
    ChainBuilder builder(out);
    // The first vertex goes in without an edge; every later one brings the edge that leads to it.
    bool ok = builder.Add(vertices[0], false);
    const Int32 edgeCount = std::min(edges.Count(), n);
    for (Int32 i = 0; i < edgeCount && ok; ++i) {
        const TQ_Arc* arc = EdgeArc(i);
        if (arc == nullptr) {
            ok = builder.Add(vertices[(i + 1) % n], true);
        } else {
            const double pieces = ArcPieces(*arc, segments, deviation);
            // The step is an upper limit here, as AddArcPoints rounds it down to its grid. The arc
            // may therefore get more pieces than ArcPieces returned.
            ok = AddArcPoints(builder, *arc, std::fabs(arc->endAngle - arc->startAngle) / pieces);
        }
    }
    if (!ok) {
        out.Clear();
        return false;
    }
    // The last point repeats vertex 0.
    if (IsClosed()) builder.DropLastVertex();
    // The lists may still be longer than what was added, so they must be trimmed before Area reads
    // them.
    builder.Finish();
    out.clockwise = out.Area() > 0 ? 1 : 0;
    return true;
}

// Tagged encodings.

bool TQ_Poly::ToCoordLongs(TQ_List<TQ_CoordLong>& out, Int32 mode) const
{
    // Records are appended behind those already in the list, which lets a caller collect several
    // contours. An empty polygon adds none.
    const Int32 n = vertices.Count();
    if (n == 0) return true;
    const Int32 edgeCount = std::min(edges.Count(), n);
    const bool closed = IsClosed();
    const bool lastArc = edgeCount > 0 && EdgeArc(edgeCount - 1) != nullptr;

    // Records added per arc beyond its start vertex: modes 0 and 1 write one helper point and the
    // end, mode 2 writes centre, middle and end.
    const Int32 arcRecords = mode == 0 || mode == 1 ? 2 : mode == 2 ? 3 : 0;
    Int64 records = 1;
    for (Int32 i = 0; i < edgeCount; ++i) records += EdgeArc(i) != nullptr ? arcRecords : 1;
    // In mode 2 a closing arc keeps its own end record, so the contour end needs one of its own.
    if (closed && mode == 2 && lastArc) ++records;
    const Int32 base = out.Count();
    // The sum is checked in 64 bits before it is narrowed to the list's index type.
    if (records > Int64(INT32_MAX) - base || !out.Resize(base + Int32(records), true)) return false;

    // Taken after the resize, which may have moved the data.
    TQ_CoordLong* r = out.Data() + base;
    Int32 k = 0;
    auto put = [&](const API_Coord& p, Int32 tag) { r[k++] = TQ_CoordLong{p.x, p.y, tag}; };
    const Int32 plain = mode == 1 ? TagMode1Vertex : TagVertex;
    put(vertices[0], plain);
    for (Int32 i = 0; i < edgeCount; ++i) {
        const API_Coord& end = vertices[(i + 1) % n];
        const TQ_Arc* arc = EdgeArc(i);
        if (arc == nullptr) {
            put(end, plain);
            continue;
        }
        const API_Coord centre{arc->cx, arc->cy};
        const API_Coord middle = arc->PointAt((arc->startAngle + arc->endAngle) / 2);
        switch (mode) {
            case 0:
                // Marks the vertex already written as the arc's start, adding to its tag so that
                // an earlier arc ending there stays visible.
                r[k - 1].tag += TagArcStart;
                put(centre, TagCentre);
                put(end, TagArcPoint);
                break;
            case 1:
                put(middle, TagMiddle);
                put(end, TagMode1Vertex);
                break;
            case 2:
                put(centre, TagCentre);
                put(middle, TagArcPoint);
                put(end, TagArcPoint);
                break;
            default:
                break;
        }
    }
    if (closed) {
        // Mode 0 ends its contour on -1 also after an arc: without the mark
        // the next contour of a list would run on into this one.
        if (mode == 0 || mode == 1 || (mode == 2 && !lastArc)) {
            // Replaces the tag of the repeated first vertex: a straight triangle in mode 0 has the
            // tags 15, 15, 15, -1.
            r[k - 1].tag = TagContourEnd;
        } else if (mode == 2) {
            const API_Coord repeat = At(r[k - 1]);
            put(repeat, TagContourEnd);
        }
    }
    return true;
}

bool TQ_Poly::SetFromCoordLongs(const TQ_List<TQ_CoordLong>& coords, Int32 mode)
{
    return ReadContour(*this, coords.Data(), coords.Count(), mode);
}

bool TQ_HPoly::SetFromCoordLongs(const TQ_List<TQ_CoordLong>& coords, Int32 mode)
{
    Clear();
    if (mode < 0 || mode > 2) return false;
    const Int32 n = coords.Count();
    Int32 contours = 0;
    for (Int32 i = 0; i < n; ++i) {
        // The last record ends a contour even without the mark, so an unterminated list is still
        // read whole.
        if (coords[i].tag == TagContourEnd || i == n - 1) ++contours;
    }
    // An empty list yields one empty contour rather than none.
    if (n == 0) contours = 1;
    if (!Resize(contours, false)) return false;
    for (Int32 i = 0, begin = 0, k = 0; i < n; ++i) {
        if (coords[i].tag != TagContourEnd && i != n - 1) continue;
        // The end mark is passed along with its contour. An arc that runs off the end thus wraps
        // to the first record of its own contour, not to that of the whole list.
        if (!ReadContour((*this)[k++], coords.Data() + begin, i + 1 - begin, mode)) {
            Clear();
            return false;
        }
        begin = i + 1;
    }
    return true;
}

// Host polygon data.

void InitPolygon2DData(Geometry::Polygon2DData& polygon)
{
    const Int32 zero = 0;
    Geometry::InitPolygon2DData(&polygon, sizeof zero, sizeof zero, sizeof zero, &zero, &zero,
                                &zero);
}

bool CopyToPolygon2DData(Geometry::Polygon2DData& target, const Geometry::Polygon2DData& source)
{
    // Freeing the target would destroy the source if they were the same object.
    if (&target == &source) return true;
    Geometry::FreePolygon2DData(&target);
    InitPolygon2DData(target);
    return Geometry::CopyPolygon2DData(&target, source) == NoError;
}

bool CoordLongsToPolygon2DData(Geometry::Polygon2DData& target, const TQ_List<TQ_CoordLong>& coords)
{
    // Tags other than the marker count as plain vertices, -1 included, so the whole list becomes a
    // single contour.
    return BuildPolygon2DData(target, coords.Data(), coords.Count(), TagArcMarker);
}

bool PolyToPolygon2DData(Geometry::Polygon2DData& target, const TQ_Poly& poly)
{
    TQ_List<TQ_CoordLong> coords;
    // Mode 2 writes centre, middle and end, the layout BuildPolygon2DData expects when the
    // centre's tag serves as the marker.
    if (!poly.ToCoordLongs(coords, 2)) {
        Geometry::FreePolygon2DData(&target);
        InitPolygon2DData(target);
        return false;
    }
    Int32 count = coords.Count();
    const Int32 edgeCount = std::min(poly.edges.Count(), poly.vertices.Count());
    // That record repeats the closing arc's end point.
    if (edgeCount > 0 && poly.EdgeArc(edgeCount - 1) != nullptr) --count;
    return BuildPolygon2DData(target, coords.Data(), count, TagCentre);
}

bool SamePolygon2DData(const Geometry::Polygon2DData& a, const Geometry::Polygon2DData& b)
{
    if (a.nContours != b.nContours || a.nVertices != b.nVertices || a.nArcs != b.nArcs)
        return false;
    // Must come before the handles are read below, as the counts alone do not prove that the
    // arrays are that long.
    if (!Readable(a) || !Readable(b)) return false;
    for (Int32 k = 0; k <= a.nContours; ++k) {
        if ((*a.contourEnds)[k] != (*b.contourEnds)[k]) return false;
    }
    const Int32 n = a.nVertices;
    // Vertices are matched by position and not by index, so a contour that starts elsewhere or
    // runs backwards can still match.
    if (n > 0 && !VerticesCovered(*a.vertices, *b.vertices, n)) return false;

    // An arc matches one between the same points in the same direction with
    // the same angle, or in the other direction with the opposite angle.
    auto ends = [n](const Geometry::Polygon2DData& p, Int32 k, API_Coord& s, API_Coord& e,
                    double& angle) {
        const Geometry::PolyArcRec& arc = (*p.arcs)[k];
        // Indices are checked before they are used, and one out of range makes the whole
        // comparison false.
        if (arc.begIndex < 1 || arc.begIndex > n || arc.endIndex < 1 || arc.endIndex > n)
            return false;
        s = (*p.vertices)[arc.begIndex];
        e = (*p.vertices)[arc.endIndex];
        angle = arc.arcAngle;
        return true;
    };
    for (Int32 i = 1; i <= a.nArcs; ++i) {
        API_Coord s, e;
        double angle;
        if (!ends(a, i, s, e, angle)) return false;
        bool found = false;
        for (Int32 j = 1; j <= b.nArcs && !found; ++j) {
            API_Coord bs, be;
            double bAngle;
            if (!ends(b, j, bs, be, bAngle)) return false;
            // An arc from P to Q with +pi/2 equals one from Q to P with -pi/2, as the angles then
            // add up to 0. The length tolerance serves for the angles too, in radians.
            found = (Near(s, bs) && Near(e, be) && std::fabs(bAngle - angle) <= kCoincide) ||
                    (Near(s, be) && Near(e, bs) && std::fabs(bAngle + angle) <= kCoincide);
        }
        if (!found) return false;
    }
    return true;
}
