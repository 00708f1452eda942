#include "foundation/TQ_Poly.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "foundation/PlaneGeometry.h"
#include "foundation/Tolerances.h"

namespace {

constexpr double Turn = 2.0 * std::numbers::pi;
constexpr double AngleEpsilon = 1e-5;

// Area samples an arc at 1 mm chord deviation; a radius so large that the
// step underflows would otherwise ask for an unbounded number of samples.
constexpr double ChordDeviation = 0.001;
constexpr double MaxArcSamples = 1e6;

Int32 ArcSampleCount(const TQ_Arc& arc)
{
    const double r = arc.rx;
    if (r < ChordDeviation) return 3;
    const double steps =
        std::fabs(arc.endAngle - arc.startAngle) / (2 * std::acos(1 - ChordDeviation / r));
    if (std::isnan(steps)) return 3;
    if (!(steps < MaxArcSamples)) return Int32(MaxArcSamples);
    const Int32 m = Int32(steps) + 1;
    return m < 3 ? 3 : m;
}

double Trapezoid(const API_Coord& a, const API_Coord& b)
{
    return (a.y + b.y) * 0.5 * (b.x - a.x);
}

// Whether an axis angle lies on the arc running between lo and hi.
bool AxisAngleOnArc(double axis, double lo, double hi)
{
    // An arc of a full turn or more passes every angle. (Raising lo by whole
    // turns first would keep, of a turn and a half, only the last half.)
    if (hi - lo >= Turn - kCoincide) return true;
    double offset = std::fmod(axis - lo, Turn);
    if (offset < 0) offset += Turn;
    if (offset < kCoincide || Turn - offset < kCoincide) return true;
    return lo + offset < hi + kCoincide;
}

bool ValidCounts(Int32 vertexCount, Int32 edgeCount, Int32 arcCount)
{
    if (vertexCount < 2) return false;
    if (edgeCount != vertexCount && edgeCount != vertexCount - 1) return false;
    return !(vertexCount == 2 && edgeCount == 2 && arcCount != 2);
}

// Two edges run back along each other: the previous edge's direction p and
// this edge's direction d are parallel with a negative ratio. Components
// below the minimum length count as zero.
bool TurnsBack(API_Coord p, API_Coord d, double minLength)
{
    auto zeroed = [minLength](double value) { return std::fabs(value) < minLength ? 0.0 : value; };
    const double px = zeroed(p.x), py = zeroed(p.y), dx = zeroed(d.x), dy = zeroed(d.y);
    double ratio;
    if (px == 0 && dx == 0 && py != 0) {
        ratio = dy / py;
    } else if (px != 0 && py == 0 && dy == 0) {
        ratio = dx / px;
    } else if (px != 0 && py != 0) {
        ratio = dx / px;
        if (!(std::fabs(ratio - dy / py) <= std::fabs(minLength / py))) return false;
    } else {
        return false;
    }
    return ratio < 0;
}

// Keeps the elements [lowBegin, lowEnd) and [highBegin, count) of a plain
// list, in order, and drops the rest.
template <typename T>
void KeepTwoRuns(TQ_List<T>& list, Int32 lowBegin, Int32 lowEnd, Int32 highBegin)
{
    T* data = list.Data();
    const Int32 count = list.Count();
    if (data == nullptr) return;
    const Int32 low = lowEnd - lowBegin;
    std::memmove(data, data + lowBegin, size_t(low) * sizeof(T));
    std::memmove(data + low, data + highBegin, size_t(count - highBegin) * sizeof(T));
    list.Resize(low + count - highBegin, true);
}

// Removes arc record `index` and renumbers the live edge entries, which are
// those in [0, lowEnd) and [highBegin, edge count). An entry that shared the
// removed record loses its arc.
void DeleteArc(TQ_Poly& poly, Int32 index, Int32 lowEnd, Int32 highBegin)
{
    TQ_Arc* arcs = poly.arcs.Data();
    const Int32 arcCount = poly.arcs.Count();
    std::memmove(arcs + index, arcs + index + 1, size_t(arcCount - index - 1) * sizeof(TQ_Arc));
    poly.arcs.Resize(arcCount - 1, true);

    Int32* edges = poly.edges.Data();
    auto renumber = [&](Int32 from, Int32 to) {
        for (Int32 i = from; i < to; ++i) {
            if (edges[i] == index) {
                edges[i] = TQ_Poly::Straight;
            } else if (edges[i] > index) {
                --edges[i];
            }
        }
    };
    renumber(0, lowEnd);
    renumber(highBegin, poly.edges.Count());
}

// An arc edge whose end vertex moved gets a circular arc of the same sweep
// between its vertices, so arcs keep ending where their edges do.
void RefitArc(TQ_Poly& poly, Int32 entry, const API_Coord& from, const API_Coord& to)
{
    if (entry < 0 || entry >= poly.arcs.Count()) return;
    TQ_Arc& arc = poly.arcs[entry];
    ArcFromChordAndAngle(arc, from, to, arc.endAngle - arc.startAngle);
}

API_Coord Minus(const API_Coord& a, const API_Coord& b)
{
    return {a.x - b.x, a.y - b.y};
}

// The passes below walk the edges from the last to the first and compact in
// place: the edges and vertices already walked and kept are moved to the top
// of their lists, so every removal costs O(1) instead of a block move. A pass
// returns false when a removal left the polygon invalid (the removals made
// are kept).

// Drops the vertex where a straight edge doubles back on the next one. The
// ends of an open polyline make no such pair.
bool RemoveSpikes(TQ_Poly& poly, double minLength, Int32& removed)
{
    const Int32 n = poly.vertices.Count();
    const Int32 edgeCount = poly.edges.Count();
    const bool closed = edgeCount == n;
    API_Coord* v = poly.vertices.Data();
    Int32* e = poly.edges.Data();

    // Walked and kept: vertices [vTop + 1, n), edges [eTop + 1, edgeCount).
    // The last vertex of an open polyline starts no edge and is kept as is.
    Int32 vTop = edgeCount - 1;
    Int32 eTop = edgeCount - 1;
    Int32 vertexCount = n;
    Int32 liveEdges = edgeCount;
    bool firstDropped = false;  // the turn back ran through vertex 0

    // Previous edge of the last one: edge 0, for a closed polygon.
    bool previousStraight = closed && poly.EdgeArc(0) == nullptr;
    API_Coord previous = closed ? Minus(v[1], v[0]) : API_Coord{0, 0};

    for (Int32 k = edgeCount - 1; k >= (firstDropped ? 1 : 0); --k) {
        const bool straight = poly.EdgeArc(k) == nullptr;
        if (straight) {
            const API_Coord& end = vTop + 1 < n ? v[vTop + 1] : v[0];
            const API_Coord direction = Minus(end, v[k]);
            if (previousStraight && TurnsBack(previous, direction, minLength)) {
                if (k == edgeCount - 1) {
                    firstDropped = true;
                } else {
                    ++vTop;
                    ++eTop;
                }
                --vertexCount;
                --liveEdges;
                ++removed;
                if (!ValidCounts(vertexCount, liveEdges, poly.arcs.Count())) {
                    const Int32 first = firstDropped ? 1 : 0;
                    KeepTwoRuns(poly.vertices, first, k + 1, vTop + 1);
                    KeepTwoRuns(poly.edges, first, k + 1, eTop + 1);
                    return false;
                }
            }
            previous = direction;
        }
        previousStraight = straight;
        v[vTop--] = v[k];
        e[eTop--] = e[k];
    }
    KeepTwoRuns(poly.vertices, 0, 0, vTop + 1);
    KeepTwoRuns(poly.edges, 0, 0, eTop + 1);
    return true;
}

// Drops every edge shorter than minLength together with one of its vertices.
bool RemoveShortOnes(TQ_Poly& poly, double minLength, Int32& removed)
{
    const Int32 n = poly.vertices.Count();
    const Int32 edgeCount = poly.edges.Count();
    API_Coord* v = poly.vertices.Data();
    Int32* e = poly.edges.Data();

    Int32 vTop = edgeCount - 1;
    Int32 eTop = edgeCount - 1;
    Int32 vertexCount = n;
    Int32 liveEdges = edgeCount;

    auto length = [&](Int32 k, const API_Coord& end) {
        const TQ_Arc* arc = poly.EdgeArc(k);
        return arc != nullptr ? arc->Length() : std::hypot(end.x - v[k].x, end.y - v[k].y);
    };

    for (Int32 k = edgeCount - 1; k >= 1; --k) {
        const API_Coord end = vTop + 1 < n ? v[vTop + 1] : v[0];
        if (!(length(k, end) < minLength)) {
            v[vTop--] = v[k];
            e[eTop--] = e[k];
            continue;
        }
        // Vertex k goes: the previous edge now ends where edge k ended.
        if (poly.EdgeArc(k) != nullptr) DeleteArc(poly, e[k], k, eTop + 1);
        RefitArc(poly, e[k - 1], v[k - 1], end);
        --vertexCount;
        --liveEdges;
        ++removed;
        if (!ValidCounts(vertexCount, liveEdges, poly.arcs.Count())) {
            KeepTwoRuns(poly.vertices, 0, k, vTop + 1);
            KeepTwoRuns(poly.edges, 0, k, eTop + 1);
            return false;
        }
    }

    // Edge 0: its end vertex goes, and the next edge then starts at vertex 0.
    Int32 keepFirstEdge = 1;
    if (edgeCount > 0 && vTop + 1 < n && length(0, v[vTop + 1]) < minLength) {
        if (poly.EdgeArc(0) != nullptr) DeleteArc(poly, e[0], 0, eTop + 1);
        ++vTop;
        keepFirstEdge = 0;
        if (eTop + 1 < edgeCount) {
            const API_Coord end = vTop + 1 < n ? v[vTop + 1] : v[0];
            RefitArc(poly, e[eTop + 1], v[0], end);
        }
        --vertexCount;
        --liveEdges;
        ++removed;
    }
    KeepTwoRuns(poly.vertices, 0, 1, vTop + 1);
    KeepTwoRuns(poly.edges, 0, keepFirstEdge, eTop + 1);
    return ValidCounts(vertexCount, liveEdges, poly.arcs.Count());
}

}  // namespace

double TQ_Arc::Length() const
{
    const double sweep = endAngle - startAngle;
    if (circleMark == 1.0) return std::fabs(sweep * rx);
    return std::fabs(sweep) * std::sqrt((rx * rx + ry * ry) / 2);
}

API_Coord TQ_Arc::PointAt(double angle) const
{
    const double x = cx + rx * std::cos(angle);
    const double y = cy + ry * std::sin(angle);
    if (std::fabs(rotation) < kCoincide) return {x, y};
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    return {cx + c * (x - cx) - s * (y - cy), cy + s * (x - cx) + c * (y - cy)};
}

void TQ_Poly::Clear()
{
    vertices.Clear();
    arcs.Clear();
    edges.Clear();
}

bool TQ_Poly::IsValid() const
{
    return ValidCounts(vertices.Count(), edges.Count(), arcs.Count());
}

bool TQ_Poly::IsClosed() const
{
    const Int32 n = vertices.Count();
    return edges.Count() == n && n >= 2 && !(n == 2 && arcs.Count() == 0);
}

const TQ_Arc* TQ_Poly::EdgeArc(Int32 edge) const
{
    if (edge < 0 || edge >= edges.Count()) return nullptr;
    const Int32 index = edges[edge];
    if (index < 0 || index >= arcs.Count()) return nullptr;
    return &arcs[index];
}

double TQ_Poly::EdgeTerm(Int32 edge) const
{
    const Int32 n = vertices.Count();
    if (edge >= n) return 0;  // more edges than vertices: nothing to measure
    const TQ_Arc* arc = EdgeArc(edge);
    if (arc == nullptr) return Trapezoid(vertices[edge], vertices[(edge + 1) % n]);

    const Int32 m = ArcSampleCount(*arc);
    const double sweep = arc->endAngle - arc->startAngle;
    const double step = std::fabs(sweep) / m;
    const double sense = arc->endAngle > arc->startAngle ? 1.0 : -1.0;
    double sum = 0;
    API_Coord previous = arc->PointAt(arc->startAngle);
    for (Int32 k = 1; k <= m; ++k) {
        const API_Coord point = arc->PointAt(arc->startAngle + sense * k * step);
        sum += Trapezoid(previous, point);
        previous = point;
    }
    return sum;
}

double TQ_Poly::Area() const
{
    double sum = 0;
    for (Int32 i = 0; i < edges.Count(); ++i) sum += EdgeTerm(i);
    return sum;
}

bool TQ_Poly::AddVertex(double x, double y, bool close, double tolerance)
{
    const double t = std::fabs(tolerance);
    const Int32 n = vertices.Count();
    if (n == 0) return vertices.Insert(API_Coord{x, y}, -1);

    const Int32 edgeCount = edges.Count();
    if (edgeCount == n) return false;
    const API_Coord last = vertices[n - 1];
    if (std::fabs(x - last.x) <= t && std::fabs(y - last.y) <= t) return true;

    const API_Coord first = vertices[0];
    const bool closing = close && std::fabs(x - first.x) <= t && std::fabs(y - first.y) <= t;
    if (closing && n < 3) return false;

    if (!closing && !vertices.Insert(API_Coord{x, y}, -1)) return false;
    if (!edges.Insert(Straight, -1)) {
        if (!closing) vertices.Resize(n, true);
        return false;
    }
    // Over every edge present now: vertices may have been moved in place
    // since the last call.
    clockwise = Area() > 0 ? 1 : 0;
    return true;
}

bool TQ_Poly::AddVertexPoint(const API_Coord& point, bool close, double tolerance)
{
    return AddVertex(point.x, point.y, close, tolerance);
}

namespace {

template <typename Coord, typename Same>
void SetStraightChain(TQ_Poly& poly, const TQ_List<Coord>& coords, bool close, Same same)
{
    const Int32 n = coords.Count();
    if (n < 2) {
        poly.Clear();
        return;
    }
    const bool repeated = same(coords[0], coords[n - 1]);
    const Int32 vertexCount = repeated ? n - 1 : n;
    const Int32 edgeCount = repeated || close ? vertexCount : n - 1;
    poly.arcs.Clear();
    if (!poly.vertices.Resize(vertexCount, false) || !poly.edges.Resize(edgeCount, false)) {
        poly.Clear();
        return;
    }
    for (Int32 i = 0; i < vertexCount; ++i) poly.vertices[i] = API_Coord{coords[i].x, coords[i].y};
    for (Int32 i = 0; i < edgeCount; ++i) poly.edges[i] = TQ_Poly::Straight;
    poly.clockwise = poly.Area() > 0 ? 1 : 0;
}

}  // namespace

void TQ_Poly::SetFromCoords(const TQ_List<API_Coord>& coords, bool close)
{
    SetStraightChain(*this, coords, close, [](const API_Coord& a, const API_Coord& b) {
        return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide;
    });
}

void TQ_Poly::SetFromCoords3D(const TQ_List<API_Coord3D>& coords, bool close)
{
    SetStraightChain(*this, coords, close, [](const API_Coord3D& a, const API_Coord3D& b) {
        return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide &&
               std::fabs(a.z - b.z) < kCoincide;
    });
}

namespace {

// One edge p0-p1 of the point test: true when the point lies on it,
// otherwise inside flips when the ray from the point towards +x crosses it.
bool ClassifyStep(double px, double py, const API_Coord& p0, const API_Coord& p1, double t,
                  bool& inside)
{
    const double ymin = std::fmin(p0.y, p1.y);
    const double ymax = std::fmax(p0.y, p1.y);
    const double xmin = std::fmin(p0.x, p1.x);
    const double xmax = std::fmax(p0.x, p1.x);
    const bool level = std::fabs(p0.y - p1.y) <= t;
    if (py > ymin + t) {
        if (py <= ymax + t && px <= xmax + t) {
            if (level) return px >= xmin - t;
            const double xi = p0.x + (p1.x - p0.x) * (py - p0.y) / (p1.y - p0.y);
            if (std::fabs(xi - px) < t) return true;
            if (std::fabs(p0.x - p1.x) <= t || xi + t >= px) inside = !inside;
        }
        return false;
    }
    if (std::fabs(py - ymin) < t) {
        if (level) return px >= xmin - t && px <= xmax + t;
        auto near = [&](const API_Coord& q) {
            return std::fabs(px - q.x) < t && std::fabs(py - q.y) < t;
        };
        return near(p0) || near(p1);
    }
    return false;
}

}  // namespace

Int32 TQ_Poly::WalkedEdgeCount() const
{
    // Every edge runs from vertex k - 1 to vertex k mod E; stray extra edges
    // of an invalid polygon are not walked.
    return edges.Count() < vertices.Count() ? edges.Count() : vertices.Count();
}

Int32 TQ_Poly::ClassifyPoint(const API_Coord& point, Int32* edge, double tolerance) const
{
    const double t = std::fabs(tolerance);
    if (edge != nullptr) *edge = 0;
    const Int32 edgeCount = WalkedEdgeCount();
    if (edgeCount == 0) return -1;
    bool inside = false;
    for (Int32 k = 1; k <= edgeCount; ++k) {
        if (ClassifyStep(point.x, point.y, vertices[k - 1], vertices[k % edgeCount], t, inside)) {
            if (edge != nullptr) *edge = k;
            return 0;
        }
    }
    return inside ? 1 : -1;
}

Int32 TQ_Poly::ClassifyPointOnEdges(const API_Coord& point, const Int32* edgeNumbers, Int32 count,
                                    double tolerance) const
{
    const double t = std::fabs(tolerance);
    const Int32 edgeCount = WalkedEdgeCount();
    if (edgeCount == 0) return -1;
    bool inside = false;
    for (Int32 i = 0; i < count; ++i) {
        const Int32 k = edgeNumbers[i];
        if (ClassifyStep(point.x, point.y, vertices[k - 1], vertices[k % edgeCount], t, inside))
            return 0;
    }
    return inside ? 1 : -1;
}

void TQ_PolyStripes::Clear()
{
    stripes = 0;
    start.clear();
    edges.clear();
}

Int32 TQ_PolyStripes::StripeOf(double y) const
{
    return std::clamp(Int32(std::floor((y - y0) / stripeHeight)), 0, stripes - 1);
}

void TQ_PolyStripes::Build(const TQ_Poly& polygon, double yLow, double yHigh, Int32 minStripes,
                           double widen)
{
    Clear();
    const Int32 walked = polygon.WalkedEdgeCount();
    const auto range = [&](Int32 k) {
        const double a = polygon.vertices[k - 1].y, b = polygon.vertices[k % walked].y;
        return std::pair{std::fmin(a, b) - widen, std::fmax(a, b) + widen};
    };
    // As many stripes as edges, fewer when tall edges would be listed in
    // too many of them.
    double reach = 0.0;
    for (Int32 k = 1; k <= walked; ++k) {
        if (!std::isfinite(polygon.vertices[k - 1].y)) return;
        const auto [low, high] = range(k);
        reach += high - low;
    }
    const double height = yHigh - yLow;
    if (walked == 0 || !(height > 0.0) || !std::isfinite(height)) return;
    double wanted = double(walked);
    if (reach > 0.0) wanted = std::min(wanted, 8.0 * walked * height / reach);
    stripes = Int32(std::clamp(wanted, double(std::max(minStripes, 1)), double(1 << 22)));
    y0 = yLow;
    stripeHeight = height / stripes;
    // Counted first, then filled: one flat list.
    start.assign(size_t(stripes) + 1, 0);
    const auto each = [&](auto&& visit) {
        for (Int32 k = 1; k <= walked; ++k) {
            const auto [low, high] = range(k);
            // A stripe either side as well, whatever the rounding of StripeOf.
            const Int32 r0 = std::max(StripeOf(low) - 1, 0);
            const Int32 r1 = std::min(StripeOf(high) + 1, stripes - 1);
            for (Int32 r = r0; r <= r1; ++r)
                if (low <= Top(r) && high >= Bottom(r)) visit(r, k);
        }
    };
    each([&](Int32 r, Int32) { ++start[size_t(r) + 1]; });
    for (size_t r = 0; r < size_t(stripes); ++r) start[r + 1] += start[r];
    edges.resize(start.back());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    each([&](Int32 r, Int32 k) { edges[next[size_t(r)]++] = k; });
}

Int32 TQ_PolyStripes::Classify(const TQ_Poly& polygon, const API_Coord& point,
                               double tolerance) const
{
    if (stripes > 0 && point.y >= Bottom(0) && point.y <= Top(stripes - 1)) {
        const Int32 stripe = StripeOf(point.y);
        if (point.y >= Bottom(stripe) && point.y <= Top(stripe)) {
            const size_t first = start[size_t(stripe)];
            return polygon.ClassifyPointOnEdges(point, edges.data() + first,
                                                Int32(start[size_t(stripe) + 1] - first),
                                                tolerance);
        }
    }
    return polygon.ClassifyPoint(point, nullptr, tolerance);
}

Int32 TQ_Poly::ClassifyPoly(const TQ_Poly& other, double tolerance, bool* touch) const
{
    const double t = std::fabs(tolerance);
    if (touch != nullptr) *touch = false;
    if (!IsClosed() || !other.IsClosed()) return -1;

    const TQ_Box a = BoundingBox();
    const TQ_Box b = other.BoundingBox();
    if (b.xmin > a.xmax + t || b.ymin > a.ymax + t || a.xmin - t > b.xmax || a.ymin - t > b.ymax)
        return -1;

    const Int32 na = vertices.Count();
    const Int32 nb = other.vertices.Count();
    for (Int32 j = 0; j < nb; ++j) {
        const API_Coord& b1 = other.vertices[j];
        const API_Coord& b2 = other.vertices[(j + 1) % nb];
        for (Int32 i = 0; i < na; ++i) {
            const Int32 meet = IntersectSegments2D(vertices[i], vertices[(i + 1) % na], b1, b2, t);
            if (meet == SegmentsCross) {
                if (touch != nullptr) *touch = false;
                return 0;
            }
            if (meet == SegmentsTouch) {
                if (touch == nullptr) return 0;
                *touch = true;
            }
        }
    }

    if (ClassifyPoint(other.vertices[0], nullptr, t) >= 0) return 1;
    if (other.ClassifyPoint(vertices[0], nullptr, t) >= 0) return 2;
    return touch != nullptr && *touch ? 0 : -1;
}

TQ_Box TQ_Poly::BoundingBox() const
{
    const Int32 n = vertices.Count();
    if (n == 0) return TQ_Box{0, 0, 0, 0};
    TQ_Box box{vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    auto widen = [&box](double x, double y) {
        box.xmin = std::fmin(box.xmin, x);
        box.ymin = std::fmin(box.ymin, y);
        box.xmax = std::fmax(box.xmax, x);
        box.ymax = std::fmax(box.ymax, y);
    };
    const Int32 edgeCount = edges.Count() < n ? edges.Count() : n;
    for (Int32 i = 0; i < edgeCount; ++i) {
        const API_Coord& end = vertices[(i + 1) % n];
        widen(end.x, end.y);
        const TQ_Arc* arc = EdgeArc(i);
        if (arc == nullptr) continue;
        const double lo = std::fmin(arc->startAngle, arc->endAngle);
        const double hi = std::fmax(arc->startAngle, arc->endAngle);
        const double r = arc->rx;
        const double pi = std::numbers::pi;
        if (AxisAngleOnArc(0, lo, hi)) widen(arc->cx + r, arc->cy);
        if (AxisAngleOnArc(pi / 2, lo, hi)) widen(arc->cx, arc->cy + r);
        if (AxisAngleOnArc(pi, lo, hi)) widen(arc->cx - r, arc->cy);
        if (AxisAngleOnArc(3 * pi / 2, lo, hi)) widen(arc->cx, arc->cy - r);
    }
    return box;
}

void TQ_Poly::SetOrientation(Int32 wanted)
{
    if (wanted == 0 || (wanted == 1) == (clockwise != 0)) return;

    const Int32 n = vertices.Count();
    API_Coord* v = vertices.Data();
    if (v != nullptr) {
        // A closed polygon keeps vertex 0 first.
        Int32 lo = IsClosed() ? 1 : 0;
        for (Int32 hi = n - 1; lo < hi; ++lo, --hi) std::swap(v[lo], v[hi]);
    }
    Int32* e = edges.Data();
    if (e != nullptr) {
        for (Int32 lo = 0, hi = edges.Count() - 1; lo < hi; ++lo, --hi) std::swap(e[lo], e[hi]);
    }
    for (Int32 i = 0; i < arcs.Count(); ++i) {
        TQ_Arc& arc = arcs[i];
        if (std::fabs(arc.endAngle - arc.startAngle) < AngleEpsilon) {
            arc = TQ_Arc::Zero();
        } else {
            std::swap(arc.startAngle, arc.endAngle);
        }
    }
    clockwise = wanted == 1 ? 1 : 0;
}

Int32 TQ_Poly::RemoveShortEdges(double minLength)
{
    if (!IsValid()) return 2;
    const double d = std::fabs(minLength);
    bool changed = false;
    for (;;) {
        Int32 removed = 0;
        if (!RemoveSpikes(*this, d, removed)) return 2;
        if (!RemoveShortOnes(*this, d, removed)) return 2;
        if (removed == 0) break;
        changed = true;
    }
    return changed ? 1 : 0;
}
