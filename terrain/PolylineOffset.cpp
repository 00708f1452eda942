#include "terrain/PolylineOffset.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "GSArray.h"
#include "Polygon2DData.h"
#include "foundation/PlaneGeometry.h"
#include "foundation/PolyConversions.h"
#include "foundation/Tolerances.h"
#include "terrain/CurveUtils.h"

namespace {

constexpr double kJointTolerance = 0.0001;
constexpr double kDeterminantFloor = 0.0001;
constexpr double kSlopeTolerance = 0.001;
constexpr double kMatchTolerance = 1e-5;

bool Coincide(const API_Coord& a, const API_Coord& b, double tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

double Distance(const API_Coord& a, const API_Coord& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Keeps a near-singular system solvable: the offsets only meet lines that
// are not parallel, so a tiny determinant is noise, not a true answer.
double FloorDeterminant(double det)
{
    if (det > 0 && det < kDeterminantFloor) return kDeterminantFloor;
    if (det < 0 && det > -kDeterminantFloor) return -kDeterminantFloor;
    if (det == 0) return 1e-8;
    return det;
}

// Where the lines through the two segments meet.
API_Coord LineIntersection(const PrimPoly& p, const PrimPoly& q)
{
    const double a1 = p.start.y - p.end.y, b1 = p.end.x - p.start.x;
    const double a2 = q.start.y - q.end.y, b2 = q.end.x - q.start.x;
    const double c1 = a1 * p.start.x + b1 * p.start.y;
    const double c2 = a2 * q.start.x + b2 * q.start.y;
    const double det = FloorDeterminant(a1 * b2 - a2 * b1);
    return {(c1 * b2 - c2 * b1) / det, (a1 * c2 - a2 * c1) / det};
}

bool Parallel(const PrimPoly& p, const PrimPoly& q)
{
    const double a1 = p.start.y - p.end.y, b1 = p.end.x - p.start.x;
    const double a2 = q.start.y - q.end.y, b2 = q.end.x - q.start.x;
    if (std::fabs(a1) < kJointTolerance && std::fabs(a2) < kJointTolerance) return true;
    if (std::fabs(b1) < kJointTolerance && std::fabs(b2) < kJointTolerance) return true;
    if (std::fabs(b1) < kSlopeTolerance) return std::fabs(b2) < kSlopeTolerance;
    if (std::fabs(b2) < kSlopeTolerance) return false;
    return std::fabs(-a1 / b1 + a2 / b2) < kSlopeTolerance;
}

// After a join moved an arc's ends: the middle of the arc through the new
// ends that still passes the old middle point. A collapsed arc keeps it.
void RecomputeMiddle(PrimPoly& arc)
{
    TQ_Arc circle;
    ArcFromThreePoints(circle, arc.start, arc.end, arc.middle);
    if (circle.rx == 0 && circle.startAngle == circle.endAngle) return;
    arc.middle = circle.PointAt((circle.startAngle + circle.endAngle) / 2);
}

void MoveStraight(PrimPoly& segment, bool flip, double distance)
{
    const double dx = segment.end.x - segment.start.x;
    const double dy = segment.end.y - segment.start.y;
    const double length = std::hypot(dx, dy);
    if (length == 0) return;
    // Left normal of the direction; the right one is its opposite.
    double nx = -dy / length * distance, ny = dx / length * distance;
    if (flip) {
        nx = -nx;
        ny = -ny;
    }
    segment.start = {segment.start.x + nx, segment.start.y + ny};
    segment.end = {segment.end.x + nx, segment.end.y + ny};
}

// False when the arc shrinks below radius 0.
bool MoveArc(PrimPoly& arc, bool flip, double distance)
{
    const double c = (arc.end.x - arc.start.x) * (arc.middle.y - arc.start.y) -
                     (arc.end.y - arc.start.y) * (arc.middle.x - arc.start.x);
    const bool grows = (!flip && c > 0) || (flip && c <= 0);
    const double radius = grows ? arc.radius + distance : arc.radius - distance;
    if (radius < 0) return false;
    arc.radius = radius;
    arc.start = ProjectPointToRadius(arc.centre, arc.start, radius);
    arc.end = ProjectPointToRadius(arc.centre, arc.end, radius);
    arc.middle = ProjectPointToRadius(arc.centre, arc.middle, radius);
    return true;
}

// The offset segments with, per segment, the direction of the path
// segment it came from.
struct OffsetWork {
    TQ_List<PrimPoly> list;
    std::vector<API_Coord> directions;

    void RemoveAt(Int32 index)
    {
        for (Int32 k = index; k + 1 < list.Count(); ++k) list[k] = list[k + 1];
        list.Resize(list.Count() - 1, true);
        directions.erase(directions.begin() + index);
    }
};

// Joins each segment to the one before it; segments that cannot be joined
// are removed (always an arc).
void JoinNeighbours(OffsetWork& work)
{
    TQ_List<PrimPoly>& list = work.list;
    for (Int32 i = 1; i < list.Count();) {
        PrimPoly& prev = list[i - 1];
        PrimPoly& cur = list[i];
        const bool coincide = Coincide(prev.end, cur.start, kJointTolerance);
        API_Coord point;
        if (!prev.straight && !cur.straight) {
            if (coincide) {
                prev.end = cur.start;
            } else if (!IntersectArcWith(nullptr, prev, cur, false, point)) {
                work.RemoveAt(i);
                continue;
            } else {
                prev.end = cur.start = point;
                RecomputeMiddle(prev);
                RecomputeMiddle(cur);
            }
        } else if (!prev.straight) {
            if (coincide) {
                cur.start = prev.end;
            } else if (!IntersectArcWith(&cur, prev, prev, false, point)) {
                work.RemoveAt(i - 1);
                // The segment before the removed arc now meets cur.
                if (i > 1) --i;
                continue;
            } else {
                prev.end = cur.start = point;
                RecomputeMiddle(prev);
            }
        } else if (!cur.straight) {
            if (coincide) {
                prev.end = cur.start;
            } else if (!IntersectArcWith(&prev, cur, cur, true, point)) {
                work.RemoveAt(i);
                continue;
            } else {
                prev.end = cur.start = point;
                RecomputeMiddle(cur);
            }
        } else if (coincide || Parallel(prev, cur)) {
            cur.start = prev.end;
        } else {
            prev.end = cur.start = LineIntersection(prev, cur);
        }
        ++i;
    }
}

// Drops the straight segments that the joins turned against the direction
// of their path segment, and joins their neighbours anew. Such a segment
// lies where a bend is tighter than the distance; where it makes no loop
// the band's regularisation cannot see it, and the offset would come
// nearer to the path than the distance.
void RemoveReversedSegments(OffsetWork& work)
{
    for (Int32 i = 0; i < work.list.Count();) {
        const PrimPoly& s = work.list[i];
        const API_Coord& d = work.directions[size_t(i)];
        if (s.straight && (s.end.x - s.start.x) * d.x + (s.end.y - s.start.y) * d.y < 0) {
            work.RemoveAt(i);
            JoinNeighbours(work);
            i = 0;
            continue;
        }
        ++i;
    }
}

// The path as tagged points: the first start, then per segment an arc's
// centre (with centres) and middle point, and the end.
bool AppendPathPoints(const TQ_List<PrimPoly>& path, TQ_List<TQ_CoordLong>& points,
                      bool withCentres)
{
    if (path.Count() == 0) return true;
    bool ok = points.Insert({path[0].start.x, path[0].start.y, kOffsetVertex}, -1);
    for (Int32 i = 0; ok && i < path.Count(); ++i) {
        const PrimPoly& s = path[i];
        if (!s.straight) {
            if (withCentres) ok = points.Insert({s.centre.x, s.centre.y, kOffsetArcCentre}, -1);
            ok = ok && points.Insert({s.middle.x, s.middle.y, kOffsetArcMiddle}, -1);
        }
        ok = ok && points.Insert({s.end.x, s.end.y, kOffsetVertex}, -1);
    }
    return ok;
}

PrimPoly StraightSegment(const API_Coord& start, const API_Coord& end)
{
    PrimPoly s{};
    s.start = start;
    s.end = end;
    s.straight = 1;
    return s;
}

bool SameSegment(const PrimPoly& a, const PrimPoly& b)
{
    if (a.straight != b.straight) return false;
    const bool forward =
        Coincide(a.start, b.start, kMatchTolerance) && Coincide(a.end, b.end, kMatchTolerance);
    const bool backward =
        Coincide(a.start, b.end, kMatchTolerance) && Coincide(a.end, b.start, kMatchTolerance);
    return forward || backward;
}

// The segments of contour k (1-based) of the host polygon.
bool ContourSegments(const Geometry::Polygon2DData& polygon, Int32 k, TQ_List<PrimPoly>& out)
{
    out.Clear();
    const Int32 first = (*polygon.contourEnds)[k - 1] + 1;
    const Int32 last = (*polygon.contourEnds)[k];
    const API_Coord* v = *polygon.vertices;
    for (Int32 i = first; i < last; ++i) {
        PrimPoly s = StraightSegment(v[i], v[i + 1]);
        for (Int32 a = 1; a <= polygon.nArcs; ++a) {
            const Geometry::PolyArcRec& rec = (*polygon.arcs)[a];
            if (rec.begIndex != i) continue;
            TQ_Arc arc;
            ArcFromChordAndAngle(arc, s.start, s.end, rec.arcAngle);
            if (arc.rx == 0) break;
            s.straight = 0;
            s.centre = {arc.cx, arc.cy};
            s.radius = arc.rx;
            s.middle = arc.PointAt((arc.startAngle + arc.endAngle) / 2);
            break;
        }
        if (!out.Insert(s, -1)) return false;
    }
    return true;
}

// Whether every point of the path has a vertex, arc centre or arc middle
// of the contour near it.
bool ContourHoldsPath(const TQ_List<PrimPoly>& contour, const TQ_List<TQ_CoordLong>& path)
{
    for (Int32 p = 0; p < path.Count(); ++p) {
        const API_Coord point{path[p].x, path[p].y};
        bool found = false;
        for (Int32 i = 0; !found && i < contour.Count(); ++i) {
            const PrimPoly& s = contour[i];
            found = Coincide(point, s.start, kMatchTolerance) ||
                    (!s.straight && (Coincide(point, s.centre, kMatchTolerance) ||
                                     Coincide(point, s.middle, kMatchTolerance)));
        }
        if (!found) return false;
    }
    return true;
}

}  // namespace

API_Coord ProjectPointToRadius(const API_Coord& centre, const API_Coord& point, double radius)
{
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const bool sameX = std::fabs(dx) < kCoincide;
    const bool sameY = std::fabs(dy) < kCoincide;
    double phi;
    if (sameX) {
        phi = std::numbers::pi / 2;
    } else if (sameY) {
        phi = 0;
    } else {
        // The angle folded into the first quadrant; the signs come back below.
        phi = std::atan2(std::fabs(dy), std::fabs(dx));
    }
    API_Coord result = centre;
    if (!sameX) result.x += (dx > 0 ? 1 : -1) * radius * std::cos(phi);
    if (!sameY) result.y += (dy > 0 ? 1 : -1) * radius * std::sin(phi);
    return result;
}

bool IntersectArcWith(const PrimPoly* line, const PrimPoly& arcA, const PrimPoly& arcB,
                      bool lineFirst, API_Coord& point)
{
    API_Coord first, second, ref1, ref2;
    if (line == nullptr) {
        if (!CircleCircleIntersection(arcA.centre, arcB.centre, arcA.radius, arcB.radius, first,
                                      second))
            return false;
        ref1 = arcA.end;
        ref2 = arcB.start;
    } else {
        if (!LineCircleIntersection(line->start, line->end, arcA.centre, arcA.radius, first,
                                    second))
            return false;
        ref1 = lineFirst ? line->end : line->start;
        ref2 = lineFirst ? arcA.start : arcA.end;
    }
    const bool secondFarther = Distance(second, ref1) > Distance(first, ref1) &&
                               Distance(second, ref2) > Distance(first, ref2);
    point = secondFarther ? first : second;
    return true;
}

void OffsetPolyline(const BaseCls& owner, bool flip, double distance, TQ_List<PrimPoly>& out,
                    bool regularize)
{
    out.Clear();
    OffsetWork work;
    for (Int32 i = 0; i < owner.pathSegments.Count(); ++i) {
        PrimPoly segment = owner.pathSegments[i];
        const API_Coord direction{segment.end.x - segment.start.x, segment.end.y - segment.start.y};
        if (segment.straight) {
            MoveStraight(segment, flip, distance);
        } else if (!MoveArc(segment, flip, distance)) {
            continue;
        }
        if (!work.list.Insert(segment, -1)) return;
        work.directions.push_back(direction);
    }
    JoinNeighbours(work);
    if (regularize) {
        RemoveReversedSegments(work);
        RegularizeOffsetLine(owner, work.list);
    }
    if (flip) ReversePrimPolyList(work.list);
    out = work.list;
}

bool RegularizeOffsetLine(const BaseCls& owner, TQ_List<PrimPoly>& list)
{
    if (list.Count() == 0 || owner.pathSegments.Count() == 0) return false;
    TQ_List<PrimPoly> reversed = list;
    ReversePrimPolyList(reversed);

    TQ_List<TQ_CoordLong> pathPoints;
    TQ_List<TQ_CoordLong> band;
    if (!AppendPathPoints(owner.pathSegments, pathPoints, true)) return false;
    band = pathPoints;
    if (!AppendPathPoints(reversed, band, true)) return false;
    const PrimPoly& head = owner.pathSegments[0];
    if (!band.Insert({head.start.x, head.start.y, kOffsetContourEnd}, -1)) return false;

    Geometry::Polygon2DData polygon;
    InitPolygon2DData(polygon);
    if (!CoordLongsToPolygon2DData(polygon, band)) {
        Geometry::FreePolygon2DData(&polygon);
        return false;
    }
    GS::Array<Geometry::Polygon2DData> results;
    const GSErrCode err = Geometry::RegularizePolygon2DData(polygon, nullptr, true, 2, &results);
    Geometry::FreePolygon2DData(&polygon);

    TQ_List<PrimPoly> contour;
    bool found = false;
    if (err == NoError) {
        for (UInt32 r = 0; !found && r < results.GetSize(); ++r) {
            if (results[r].nContours < 1) continue;
            found =
                ContourSegments(results[r], 1, contour) && ContourHoldsPath(contour, pathPoints);
        }
    }
    for (UInt32 r = 0; r < results.GetSize(); ++r) Geometry::FreePolygon2DData(&results[r]);
    if (!found) return false;

    // The path and the band's two ends go; what stays is the offset.
    const API_Coord pathStart = head.start;
    const API_Coord pathEnd = owner.pathSegments[owner.pathSegments.Count() - 1].end;
    const Int32 n = contour.Count();
    std::vector<bool> keep(n, true);
    for (Int32 i = 0; i < n; ++i) {
        const PrimPoly& s = contour[i];
        for (Int32 k = 0; keep[i] && k < owner.pathSegments.Count(); ++k)
            keep[i] = !SameSegment(s, owner.pathSegments[k]);
        if (Coincide(s.start, pathStart, kMatchTolerance) ||
            Coincide(s.end, pathStart, kMatchTolerance) ||
            Coincide(s.start, pathEnd, kMatchTolerance) ||
            Coincide(s.end, pathEnd, kMatchTolerance))
            keep[i] = false;
    }
    // Taken round the contour from the first kept segment after a removed
    // one, so that the offset comes out in one run wherever the contour
    // starts.
    Int32 begin = 0;
    for (Int32 i = 0; i < n; ++i) {
        if (keep[i] && !keep[(i + n - 1) % n]) {
            begin = i;
            break;
        }
    }
    TQ_List<PrimPoly> remainder;
    for (Int32 k = 0; k < n; ++k) {
        const Int32 i = (begin + k) % n;
        if (keep[i] && !remainder.Insert(contour[i], -1)) return false;
    }
    if (remainder.Count() == 0) return false;
    // The regularised contour may run either way round; the offset keeps
    // the path's direction.
    const API_Coord offsetStart = list[0].start;
    if (Distance(remainder[0].start, offsetStart) >
        Distance(remainder[remainder.Count() - 1].end, offsetStart))
        ReversePrimPolyList(remainder);
    list = remainder;
    return true;
}

bool BuildOffsetOutline(BaseRSWCls& road)
{
    const TQ_List<PrimPoly>& left = road.sideLineA;
    const TQ_List<PrimPoly>& right = road.sideLineB;
    if (left.Count() == 0 && right.Count() == 0) {
        road.pathSegments.Clear();
        return true;
    }
    // One side without segments leaves no outline to close.
    if (left.Count() == 0 || right.Count() == 0) return false;

    TQ_List<PrimPoly> outline = left;
    bool ok = outline.Insert(StraightSegment(left[left.Count() - 1].end, right[0].start), -1);
    const Int32 firstEnd = outline.Count();
    for (Int32 i = 0; ok && i < right.Count(); ++i) ok = outline.Insert(right[i], -1);
    ok = ok && outline.Insert(StraightSegment(right[right.Count() - 1].end, left[0].start), -1);
    if (!ok) return false;
    road.pathSegments = outline;
    road.lastSide = firstEnd;
    road.firstSide = outline.Count();

    TQ_List<TQ_CoordLong> points;
    if (!AppendPathPoints(outline, points, false)) return false;
    points[points.Count() - 1].tag = kOffsetContourEnd;
    TQ_Poly polygon;
    if (!polygon.SetFromCoordLongs(points, 1)) return false;
    if (polygon.arcs.Count() > 0) {
        TQ_Poly flat;
        if (!polygon.FlattenArcs(flat, 15, 0)) return false;
        polygon = flat;
    }
    polygon.RemoveShortEdges(kJointTolerance);
    return !CheckOffsetPolygonCrossing(polygon);
}

namespace {

// Whether the edges meeting at a vertex run back onto each other: u and w
// point away from the shared vertex along the two edges.
bool FoldsBack(const API_Coord& u, const API_Coord& w)
{
    double ratio;
    if (std::fabs(w.x) < kCoincide) {
        if (!(std::fabs(u.x) < kCoincide && std::fabs(w.y) >= kCoincide)) return false;
        ratio = u.y / w.y;
    } else {
        ratio = u.x / w.x;
        if (std::fabs(w.y) < kCoincide) {
            if (!(std::fabs(u.y) < kCoincide)) return false;
        } else if (std::fabs(u.y / w.y - ratio) > kCoincide / std::fabs(w.y)) {
            return false;
        }
    }
    return ratio > 0;
}

}  // namespace

bool CheckOffsetPolygonCrossing(const TQ_Poly& polygon)
{
    TQ_Poly flat;
    const TQ_Poly* poly = &polygon;
    if (polygon.arcs.Count() > 0) {
        if (!polygon.FlattenArcs(flat, 12, 0.001)) return false;
        poly = &flat;
    }
    const Int32 n = poly->vertices.Count();
    if (n < 2) return false;
    const API_Coord* v = poly->vertices.Data();
    // Edge i (1..n) runs from vertex i - 1 to vertex i.
    auto from = [&](Int32 i) { return v[i - 1]; };
    auto to = [&](Int32 i) { return v[i % n]; };
    for (Int32 i = 1; i <= n; ++i) {
        for (Int32 j = i + 1; j <= n; ++j) {
            const bool next = j == i + 1;
            const bool wrap = i == 1 && j == n;
            if (!next && !wrap) {
                if (IntersectSegments2D(from(i), to(i), from(j), to(j), kCoincide) > 0) return true;
                continue;
            }
            if (next) {
                const API_Coord u{from(i).x - to(i).x, from(i).y - to(i).y};
                const API_Coord w{to(j).x - from(j).x, to(j).y - from(j).y};
                if (FoldsBack(u, w)) return true;
            }
            if (wrap) {
                const API_Coord u{to(1).x - from(1).x, to(1).y - from(1).y};
                const API_Coord w{from(n).x - to(n).x, from(n).y - to(n).y};
                if (FoldsBack(u, w)) return true;
            }
        }
    }
    return false;
}
