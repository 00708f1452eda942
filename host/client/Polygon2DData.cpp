// The host geometry library's polygon record. Linked into the add-on like the
// real library; it works on host memory handles only.

#include "Polygon2DData.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace Geometry {

namespace {

// Builds, copies, measures, orients and checks polygon records whose arrays sit in host memory
// handles. Arrays are 1-based, and contour k covers vertices contourEnds[k - 1] + 1 to
// contourEnds[k], with contourEnds[0] being 0 and the last vertex repeating the first. The
// functions that read a polygon's arrays run Consistent first, and the helpers rely on it when
// they index without size checks. Temporary handles are released on failure as well as on success.
constexpr double Turn = 2.0 * std::numbers::pi;
// Largest gap, per axis, at which a contour's first and last vertex still count as the same point.
constexpr double Coincide = 1e-7;
// Arcs that turn by less are treated as straight, since the radius formulas divide by the sine or
// tangent of half the angle.
constexpr double TinyAngle = 1e-12;

// Whether the handle backs `entries` items of `itemSize` bytes. Nothing is
// needed of an array without items.
bool Holds(const void* handle, Int64 entries, GSSize itemSize)
{
    if (entries == 0 || itemSize == 0) return true;
    if (handle == nullptr) return false;
    const GSSize size = BMGetHandleSize(static_cast<GSHandle>(const_cast<void*>(handle)));
    // Dividing avoids the overflow that a product could cause. With items of 16 bytes, 79 bytes
    // hold 79 / 16 = 4 entries, so 5 are refused.
    return size >= 0 && size / itemSize >= entries;
}

// The upper bound matters to ReverseEntries, whose swap buffer has just MaxInfoSize bytes.
bool InfoSizeOk(GSSize size)
{
    return size >= 0 && size <= MaxInfoSize;
}

// Entries of a 1-based array of `count` items (entry 0 included).
Int64 Entries(Int32 count)
{
    // Widened before adding 1, so the largest Int32 does not overflow. Four vertices need 5
    // entries, none need 0 and thus no handle.
    return count > 0 ? Int64(count) + 1 : 0;
}

// The counts are sane and every array holds what they promise.
bool Consistent(const Polygon2DData& p)
{
    if (p.nVertices < 0 || p.nArcs < 0 || p.nContours < 0) return false;
    if (!InfoSizeOk(p.vertexInfoSize) || !InfoSizeOk(p.edgeInfoSize) ||
        !InfoSizeOk(p.contourInfoSize))
        return false;
    // Edge infos are sized by the vertex count because an edge is numbered by the vertex it starts
    // from.
    return Holds(p.vertices, Entries(p.nVertices), sizeof(API_Coord)) &&
           Holds(p.arcs, Entries(p.nArcs), sizeof(PolyArcRec)) &&
           Holds(p.contourEnds, Entries(p.nContours), sizeof(Int32)) &&
           Holds(p.vertexInfos, Entries(p.nVertices), p.vertexInfoSize) &&
           Holds(p.edgeInfos, Entries(p.nVertices), p.edgeInfoSize) &&
           Holds(p.contourInfos, Entries(p.nContours), p.contourInfoSize);
}

// Tests the range only; whether the two indices are neighbours is left to
// CheckPolygon2DDataIntegrity.
bool ArcIndicesInRange(const Polygon2DData& p, const PolyArcRec& arc)
{
    return arc.begIndex >= 1 && arc.begIndex <= p.nVertices && arc.endIndex >= 1 &&
           arc.endIndex <= p.nVertices;
}

void Kill(GSHandle& handle)
{
    if (handle != nullptr) BMKillHandle(&handle);
    handle = nullptr;
}

// Views a typed array field as a plain handle by reference, so that Kill sets the field itself to
// null.
template <typename T>
GSHandle& AsHandle(T**& field)
{
    return reinterpret_cast<GSHandle&>(field);
}

// A copy of the first `entries` items, or null for none; false when the
// memory runs out.
bool Duplicate(const void* source, Int64 entries, GSSize itemSize, GSHandle& copy)
{
    copy = nullptr;
    if (entries == 0 || itemSize == 0 || source == nullptr) return true;
    // Copies only the entries the counts call for; spare room in the source handle is not carried
    // over.
    const GSSize bytes = GSSize(entries) * itemSize;
    copy = BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
    if (copy == nullptr) return false;
    std::memcpy(*copy, *static_cast<GSHandle>(const_cast<void*>(source)), size_t(bytes));
    return true;
}

// Centre and radius of the circular arc from s to e turning by angle.
bool ArcCircle(const API_Coord& s, const API_Coord& e, double angle, API_Coord& centre,
               double& radius)
{
    const double dx = e.x - s.x, dy = e.y - s.y;
    const double chord = std::hypot(dx, dy);
    // Written as !(chord > 0) so that a NaN chord is refused along with a zero one.
    if (!(chord > 0) || !std::isfinite(angle) || std::fabs(angle) < TinyAngle) return false;
    const double half = angle / 2;
    const double offset = (chord / 2) / std::tan(half);
    // The centre lies on the chord's perpendicular bisector, left of the chord for a positive
    // angle below a half turn. From (0,0) to (2,0) with a quarter turn, offset is 1 / tan(45
    // degrees) = 1, so the centre is (1,1) and the radius 1.414. Past a half turn the tangent is
    // negative and the centre changes sides.
    centre = {(s.x + e.x) / 2 - dy / chord * offset, (s.y + e.y) / 2 + dx / chord * offset};
    radius = chord / (2 * std::fabs(std::sin(half)));
    return std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(radius);
}

// The signed area between an arc and its chord, counter-clockwise positive.
double ArcSegmentArea(const API_Coord& s, const API_Coord& e, double angle)
{
    const double chord = std::hypot(e.x - s.x, e.y - s.y);
    if (!(chord > 0) || !std::isfinite(angle) || std::fabs(angle) < TinyAngle) return 0;
    const double radius = chord / (2 * std::fabs(std::sin(angle / 2)));
    // Sector less triangle, with the sign of the angle. A half turn over a chord of 2 has radius 1
    // and gives 3.14 / 2 = 1.57, half a disc.
    const double area = radius * radius / 2 * (angle - std::sin(angle));
    return std::isfinite(area) ? area : 0;
}

// The contour (1-based) that holds vertex index v; 0 when none does.
Int32 ContourOf(const Polygon2DData& p, Int32 v)
{
    // Binary search for the first contour ending at or after v; it needs at least one contour and
    // ascending ends. With ends 0, 4, 8 and v = 5, ends[1] = 4 is too small, so contour 2 is
    // returned. The last test turns away v = 0 and v = 9.
    const Int32* ends = *p.contourEnds;
    Int32 lo = 1, hi = p.nContours;
    while (lo < hi) {
        const Int32 mid = lo + (hi - lo) / 2;
        if (ends[mid] < v) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo <= p.nContours && ends[lo] >= v && ends[lo - 1] < v ? lo : 0;
}

// Swaps whole items from both ends inwards. When first is not below last nothing moves, and a null
// base or zero size means there is no such info.
void ReverseEntries(char* base, GSSize size, Int32 first, Int32 last)
{
    if (base == nullptr || size == 0) return;
    char swap[MaxInfoSize];
    for (; first < last; ++first, --last) {
        char* a = base + GSSize(first) * size;
        char* b = base + GSSize(last) * size;
        std::memcpy(swap, a, size_t(size));
        std::memcpy(a, b, size_t(size));
        std::memcpy(b, swap, size_t(size));
    }
}

// Turns one contour round in place, keeping infos and arcs with their vertices and edges. It stays
// closed, as the equal first and last vertices merely trade places.
void ReverseContour(Polygon2DData& p, Int32 first, Int32 last)
{
    API_Coord* v = *p.vertices;
    for (Int32 a = first, b = last; a < b; ++a, --b) std::swap(v[a], v[b]);
    ReverseEntries(p.vertexInfos != nullptr ? *p.vertexInfos : nullptr, p.vertexInfoSize, first,
                   last);
    // Edge i runs from vertex i to i + 1: the edges are first .. last - 1.
    ReverseEntries(p.edgeInfos != nullptr ? *p.edgeInfos : nullptr, p.edgeInfoSize, first,
                   last - 1);
    for (Int32 k = 1; k <= p.nArcs; ++k) {
        PolyArcRec& arc = (*p.arcs)[k];
        if (arc.begIndex < first || arc.begIndex >= last) continue;
        // With first = 1 and last = 5, the edge from 2 to 3 becomes the one from 3 to 4, and 1 + 5
        // - 2 - 1 = 3 is its new start. Walking it backwards also flips the sign of the angle.
        arc.begIndex = first + last - arc.begIndex - 1;
        arc.endIndex = arc.begIndex + 1;
        arc.arcAngle = -arc.arcAngle;
    }
}

}  // namespace

void InitPolygon2DData(Polygon2DData* polygon, GSSize vertexInfoSize, GSSize edgeInfoSize,
                       GSSize contourInfoSize, const void* defaultVertexInfo,
                       const void* defaultEdgeInfo, const void* defaultContourInfo)
{
    if (polygon == nullptr) return;
    // Overwrites the handles without freeing them, so a record that still owns arrays must go
    // through FreePolygon2DData first.
    std::memset(polygon, 0, sizeof(Polygon2DData));
    polygon->vertexInfoSize = vertexInfoSize;
    polygon->edgeInfoSize = edgeInfoSize;
    polygon->contourInfoSize = contourInfoSize;
    auto setDefault = [](char* target, GSSize size, const void* source) {
        // An oversized or negative info size skips the default but is still stored above;
        // Consistent then refuses the record.
        if (source != nullptr && InfoSizeOk(size)) std::memcpy(target, source, size_t(size));
    };
    setDefault(polygon->defaultVertexInfo, vertexInfoSize, defaultVertexInfo);
    setDefault(polygon->defaultEdgeInfo, edgeInfoSize, defaultEdgeInfo);
    setDefault(polygon->defaultContourInfo, contourInfoSize, defaultContourInfo);
}

// Info sizes and default infos are kept, so the emptied record can be filled again without a new
// Init. Handles become null, so a second call frees nothing.
void FreePolygon2DData(Polygon2DData* polygon)
{
    if (polygon == nullptr) return;
    Kill(AsHandle(polygon->vertices));
    Kill(AsHandle(polygon->arcs));
    Kill(AsHandle(polygon->contourEnds));
    Kill(polygon->vertexInfos);
    Kill(polygon->edgeInfos);
    Kill(polygon->contourInfos);
    polygon->nVertices = 0;
    polygon->nArcs = 0;
    polygon->nContours = 0;
    polygon->status = 0;
    polygon->boundBox = Box2DData{0, 0, 0, 0};
}

// The target must be initialised, since its old arrays are freed. It keeps its contents until all
// six copies exist, so an error leaves it unchanged.
GSErrCode CopyPolygon2DData(Polygon2DData* target, const Polygon2DData& source)
{
    if (target == nullptr) return ErrBadPolygon;
    if (target == &source) return NoError;
    if (!Consistent(source)) return ErrBadPolygon;

    // Carries over counts, sizes, defaults and status, but for now also the source's own handles;
    // until they are replaced below, this record must not be freed.
    Polygon2DData copy = source;
    GSHandle handles[6] = {};
    const bool copied =
        Duplicate(source.vertices, Entries(source.nVertices), sizeof(API_Coord), handles[0]) &&
        Duplicate(source.arcs, Entries(source.nArcs), sizeof(PolyArcRec), handles[1]) &&
        Duplicate(source.contourEnds, Entries(source.nContours), sizeof(Int32), handles[2]) &&
        Duplicate(source.vertexInfos, Entries(source.nVertices), source.vertexInfoSize,
                  handles[3]) &&
        Duplicate(source.edgeInfos, Entries(source.nVertices), source.edgeInfoSize, handles[4]) &&
        Duplicate(source.contourInfos, Entries(source.nContours), source.contourInfoSize,
                  handles[5]);
    if (!copied) {
        // Frees whatever was copied before memory ran out; handles not reached are still null and
        // are skipped.
        for (GSHandle& handle : handles) Kill(handle);
        return ErrMemoryFull;
    }
    copy.vertices = reinterpret_cast<API_Coord**>(handles[0]);
    copy.arcs = reinterpret_cast<PolyArcRec**>(handles[1]);
    copy.contourEnds = reinterpret_cast<Int32**>(handles[2]);
    copy.vertexInfos = handles[3];
    copy.edgeInfos = handles[4];
    copy.contourInfos = handles[5];
    FreePolygon2DData(target);
    *target = copy;
    return NoError;
}

GSErrCode GetPolygon2DDataBoundBox(const Polygon2DData& polygon, Box2DData* box)
{
    if (box == nullptr || !Consistent(polygon)) return ErrBadPolygon;
    *box = Box2DData{0, 0, 0, 0};
    if (polygon.nVertices == 0) return NoError;

    const API_Coord* v = *polygon.vertices;
    // Starts from the first vertex, not from zeros, which would pull the origin into the box.
    Box2DData b{v[1].x, v[1].y, v[1].x, v[1].y};
    auto widen = [&b](double x, double y) {
        b.xMin = std::fmin(b.xMin, x);
        b.yMin = std::fmin(b.yMin, y);
        b.xMax = std::fmax(b.xMax, x);
        b.yMax = std::fmax(b.yMax, y);
    };
    for (Int32 i = 2; i <= polygon.nVertices; ++i) widen(v[i].x, v[i].y);

    for (Int32 k = 1; k <= polygon.nArcs; ++k) {
        const PolyArcRec& arc = (*polygon.arcs)[k];
        if (!ArcIndicesInRange(polygon, arc)) return ErrBadPolygon;
        const API_Coord& s = v[arc.begIndex];
        API_Coord centre;
        double r;
        // A straight or degenerate arc adds nothing beyond its end points, which are already in
        // the box.
        if (!ArcCircle(s, v[arc.endIndex], arc.arcAngle, centre, r)) continue;
        const double start = std::atan2(s.y - centre.y, s.x - centre.x);
        // Measured from the lower angle, a clockwise arc covers the same span as a
        // counter-clockwise one, so a single test serves both.
        const double lo = std::fmin(start, start + arc.arcAngle);
        const double sweep = std::fabs(arc.arcAngle);
        const double axes[4][3] = {
            {0, 1, 0}, {Turn / 4, 0, 1}, {Turn / 2, -1, 0}, {3 * Turn / 4, 0, -1}};
        for (const auto& axis : axes) {
            // Distance from the arc's start to the axis direction, brought into one turn. A half
            // turn from (0,0) to (2,0) starts pointing left of its centre (1,0): down is a quarter
            // turn on and widens the box to (1,-1), while up is three quarters on, past the sweep,
            // and is skipped.
            double offset = std::fmod(axis[0] - lo, Turn);
            if (offset < 0) offset += Turn;
            if (offset <= sweep) widen(centre.x + axis[1] * r, centre.y + axis[2] * r);
        }
    }
    *box = b;
    return NoError;
}

// Makes the first contour counter-clockwise and the others clockwise. Errors are returned before
// anything is reversed, so a refused polygon is unchanged.
GSErrCode OrientPolygon2DData(Polygon2DData* polygon)
{
    if (polygon == nullptr || !Consistent(*polygon)) return ErrBadPolygon;
    Polygon2DData& p = *polygon;
    if (p.nContours == 0) {
        p.status |= Polygon2DData_Oriented;
        return NoError;
    }
    const Int32* ends = *p.contourEnds;
    if (ends[0] != 0) return ErrBadPolygon;
    for (Int32 k = 1; k <= p.nContours; ++k) {
        // ContourOf needs strictly ascending ends, and the upper limit keeps the vertex loops
        // inside the array.
        if (ends[k] <= ends[k - 1] || ends[k] > p.nVertices) return ErrBadPolygon;
    }

    GSHandle areaHandle =
        BMAllocateHandle(GSSize(p.nContours + 1) * GSSize(sizeof(double)), ALLOCATE_CLEAR, 0);
    if (areaHandle == nullptr) return ErrMemoryFull;
    double* areas = reinterpret_cast<double*>(*areaHandle);
    const API_Coord* v = *p.vertices;
    for (Int32 k = 1; k <= p.nContours; ++k) {
        // Shoelace sum over the edges; it stops at the last vertex, which repeats the first. The
        // closed unit square gives 1, or -1 when walked the other way.
        for (Int32 i = ends[k - 1] + 1; i < ends[k]; ++i)
            areas[k] += (v[i].x * v[i + 1].y - v[i + 1].x * v[i].y) / 2;
    }
    for (Int32 a = 1; a <= p.nArcs; ++a) {
        const PolyArcRec& arc = (*p.arcs)[a];
        const Int32 k = ContourOf(p, arc.begIndex);
        if (k == 0 || !ArcIndicesInRange(p, arc)) {
            Kill(areaHandle);
            return ErrBadPolygon;
        }
        // Arcs can decide the sign: a circle made of two half turns between (0,0) and (2,0) has a
        // shoelace sum of 0 and gets its whole area, twice 1.57, here. All areas must therefore be
        // complete before the reversing starts.
        areas[k] += ArcSegmentArea(v[arc.begIndex], v[arc.endIndex], arc.arcAngle);
    }
    for (Int32 k = 1; k <= p.nContours; ++k) {
        const double area = reinterpret_cast<double*>(*areaHandle)[k];
        // A contour with an area of exactly 0 has no direction and is left as it is.
        const bool wrong = k == 1 ? area < 0 : area > 0;
        if (wrong) ReverseContour(p, (*p.contourEnds)[k - 1] + 1, (*p.contourEnds)[k]);
    }
    Kill(areaHandle);
    p.status |= Polygon2DData_Oriented;
    return NoError;
}

GSErrCode CheckPolygon2DDataIntegrity(const Polygon2DData& polygon)
{
    const Polygon2DData& p = polygon;
    if (!Consistent(p)) return ErrBadPolygon;
    // An empty polygon is valid only if it has no contours and no arcs either.
    if (p.nVertices == 0) return p.nContours == 0 && p.nArcs == 0 ? NoError : ErrBadPolygon;
    if (p.nContours == 0) return ErrBadPolygon;

    const API_Coord* v = *p.vertices;
    for (Int32 i = 1; i <= p.nVertices; ++i) {
        if (!std::isfinite(v[i].x) || !std::isfinite(v[i].y)) return ErrBadPolygon;
    }
    const Int32* ends = *p.contourEnds;
    // The contours must cover the vertices completely, with none left over after the last end.
    if (ends[0] != 0 || ends[p.nContours] != p.nVertices) return ErrBadPolygon;
    for (Int32 k = 1; k <= p.nContours; ++k) {
        const Int32 first = ends[k - 1] + 1;
        const Int32 last = ends[k];
        // Three entries include the repeated closing vertex, so two distinct points suffice, as in
        // a circle of two arcs. The test on last has to come before v[last] is read below.
        if (last - first + 1 < 3 || last > p.nVertices) return ErrBadPolygon;
        if (!(std::fabs(v[first].x - v[last].x) < Coincide) ||
            !(std::fabs(v[first].y - v[last].y) < Coincide))
            return ErrBadPolygon;
    }
    if (p.nArcs == 0) return NoError;

    // One mark per vertex: 1 ends a contour (starts no edge), 2 starts an arc.
    GSHandle marks = BMAllocateHandle(GSSize(p.nVertices) + 1, ALLOCATE_CLEAR, 0);
    // Running out of memory is reported apart from a bad polygon, as it says nothing about the
    // data.
    if (marks == nullptr) return ErrMemoryFull;
    for (Int32 k = 1; k <= p.nContours; ++k) (*marks)[ends[k]] = 1;
    GSErrCode result = NoError;
    for (Int32 a = 1; a <= p.nArcs && result == NoError; ++a) {
        const PolyArcRec& arc = (*p.arcs)[a];
        // An arc must follow an existing edge. The mark rules out both an arc from a contour's end
        // into the next contour and a second arc on the same edge.
        const bool edge = arc.begIndex >= 1 && arc.begIndex < p.nVertices &&
                          arc.endIndex == arc.begIndex + 1 && (*marks)[arc.begIndex] == 0;
        if (!edge || !std::isfinite(arc.arcAngle) || !(std::fabs(arc.arcAngle) < Turn)) {
            // Sets the result and lets the loop condition stop, so the marks are freed below on
            // this path too.
            result = ErrBadPolygon;
        } else {
            (*marks)[arc.begIndex] = 2;
        }
    }
    Kill(marks);
    return result;
}

}  // namespace Geometry
