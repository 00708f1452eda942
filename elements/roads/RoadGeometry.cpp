/*
 * Converts paths between segment lists, where an arc has its centre and radius, and tagged point
 * lists, where an arc is a corner, a middle point and a corner. BuildAxisPoints3D flattens
 * segments into points, BuildSegmentsFromPolyline goes back and works out each circle again, and
 * DensifyEdgePoints cuts every segment of an edge into equal parts. The last two count segments
 * first and fill afterwards; both passes must step through the points alike, or the filling would
 * not match the sized output.
 */
#include "elements/roads/RoadGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "params/PlacedObjectParams.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Used as a length in AngleAbout and as an angle in radians in SweepThrough.
constexpr double kOnCentre = 1e-5;

bool IsArcMiddle(const TQ_Coord3DLong& point)
{
    return point.tag == kPathArcMiddle;
}

// An arc starts at i when its middle point follows and its end exists.
bool ArcStartsAt(const TQ_List<TQ_Coord3DLong>& points, Int32 i)
{
    // The bound guarantees that both i + 1 and i + 2 can be read. The tag of point i itself is not
    // tested.
    return i + 2 < points.Count() && IsArcMiddle(points[i + 1]);
}

// The segments of an edge list, each advancing one entry or, for an arc,
// two. A trailing middle point makes a straight last segment.
Int32 CountEdgeSegments(const TQ_List<TQ_Coord3DLong>& points)
{
    // Tags 0, 2, 0, 0 give two segments: an arc from entry 0 to 2, then a line from 2 to 3.
    Int32 segments = 0;
    for (Int32 i = 0; i + 1 < points.Count(); i += ArcStartsAt(points, i) ? 2 : 1) ++segments;
    return segments;
}

double AngleAbout(const API_Coord& centre, double x, double y)
{
    const double dx = x - centre.x;
    const double dy = y - centre.y;
    // A point on the centre has no direction and gets angle 0.
    if (std::fabs(dx) < kOnCentre && std::fabs(dy) < kOnCentre) return 0.0;
    double angle = std::atan2(dy, dx);
    if (angle < 0.0) angle += kTwoPi;
    // Adding a whole turn to a tiny negative angle can round up to kTwoPi itself; this keeps the
    // result below a full turn.
    if (angle >= kTwoPi) angle -= kTwoPi;
    return angle;
}

// The signed sweep from start to end that passes the middle angle.
double SweepThrough(double start, double middle, double end)
{
    // Start and end at one angle: a whole turn.
    if (std::fabs(end - start) < kOnCentre) return kTwoPi;
    // In degrees, start 350, middle 10 and end 30: the middle is not between, so the end becomes
    // 390 and the sweep is +40. With start 30 and end 350 the end becomes -10 and the sweep is
    // -40.
    const bool between = middle > std::min(start, end) && middle < std::max(start, end);
    if (!between) end += end > start ? -kTwoPi : kTwoPi;
    return end - start;
}

}  // namespace

bool InsertPrimPolyList(TQ_List<PrimPoly>& destination, const TQ_List<PrimPoly>& source,
                        Int32 index)
{
    // A destination without a handle is left alone and also answers true.
    if (destination.Handle() == nullptr || source.Count() == 0) return true;
    const Int32 before = destination.Count();
    if (index < 0 || index > before) index = before;
    // Comparing against INT32_MAX - before keeps the sum itself from overflowing. The old entries
    // must survive the resize, since the move below shifts them.
    if (source.Count() > INT32_MAX - before || !destination.Resize(before + source.Count(), true)) {
        destination.Clear();
        return false;
    }
    PrimPoly* data = destination.Data();
    // The tail moves first, with memmove because the ranges can overlap. Two segments inserted at
    // index 1 of 4 move entries 1 to 3 up to 3 to 5, then fill 1 and 2.
    std::memmove(data + index + source.Count(), data + index,
                 size_t(before - index) * sizeof(PrimPoly));
    std::memcpy(data + index, source.Data(), size_t(source.Count()) * sizeof(PrimPoly));
    return true;
}

bool BuildAxisPoints3D(const TQ_List<PrimPoly>& segments, TQ_List<TQ_Coord3DLong>& points)
{
    points.Clear();
    if (segments.Count() == 0) return true;
    // One start per segment, one final end and one middle per arc: a line followed by an arc needs
    // 2 + 1 + 1 = 4 points.
    Int32 total = segments.Count() + 1;
    for (Int32 i = 0; i < segments.Count(); ++i)
        if (segments[i].straight == 0) ++total;
    if (!points.Resize(total, false)) {
        points.Clear();
        return false;
    }
    Int32 at = 0;
    for (Int32 i = 0; i < segments.Count(); ++i) {
        const PrimPoly& s = segments[i];
        // The end of an inner segment is not written, so the points describe the same path only if
        // each segment starts where the one before it ended.
        points[at++] = TQ_Coord3DLong{s.start.x, s.start.y, 0.0, kPathCorner};
        if (s.straight == 0)
            points[at++] = TQ_Coord3DLong{s.middle.x, s.middle.y, 0.0, kPathArcMiddle};
    }
    const PrimPoly& last = segments[segments.Count() - 1];
    points[at] = TQ_Coord3DLong{last.end.x, last.end.y, 0.0, kPathCorner};
    return true;
}

bool BuildAxisPoints(const TQ_List<PrimPoly>& segments, TQ_List<TQ_CoordLong>& points)
{
    TQ_List<TQ_Coord3DLong> full;
    points.Clear();
    if (!BuildAxisPoints3D(segments, full)) return false;
    if (!points.Resize(full.Count(), false)) {
        points.Clear();
        return false;
    }
    for (Int32 i = 0; i < full.Count(); ++i)
        points[i] = TQ_CoordLong{full[i].x, full[i].y, full[i].tag};
    return true;
}

bool CircleThroughPoints(const API_Coord& a, const API_Coord& b, const API_Coord& c,
                         API_Coord& centre)
{
    // Twice the signed area of the triangle a, b, c, hence zero when the points lie on one line.
    const double d = b.x * (c.y - a.y) + a.x * (b.y - c.y) + c.x * (a.y - b.y);
    const double scale = std::max(
        {std::fabs(a.x - c.x), std::fabs(a.y - c.y), std::fabs(a.x - b.x), std::fabs(a.y - b.y)});
    // The limit grows with the square of the size, as the area does, so small and large arcs are
    // judged alike. Written as a negated comparison, it also rejects NaN and three coinciding
    // points.
    if (!(std::fabs(d) > 1e-12 * scale * scale) || !std::isfinite(d)) return false;
    const double a2 = a.x * a.x + a.y * a.y;
    const double b2 = b.x * b.x + b.y * b.y;
    const double c2 = c.x * c.x + c.y * c.y;
    centre.x = 0.5 * (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    centre.y = -0.5 * ((b.x - c.x) * a2 + (c.x - a.x) * b2 + (a.x - b.x) * c2) / d;
    return std::isfinite(centre.x) && std::isfinite(centre.y);
}

bool DensifyEdgePoints(const TQ_List<TQ_Coord3DLong>& edge, TQ_List<API_Coord3D>& out)
{
    out.Clear();
    if (edge.Count() == 0) return true;
    const Int32 segments = CountEdgeSegments(edge);
    // Dividing the limit avoids overflow in the product. A line and an arc give 2 * 8 + 1 = 17
    // points; a single point has no segments and gives 1.
    if (segments > (INT32_MAX - 1) / kEdgeSubdivisions ||
        !out.Resize(segments * kEdgeSubdivisions + 1, false)) {
        out.Clear();
        return false;
    }
    Int32 at = 0;
    Int32 i = 0;
    for (Int32 s = 0; s < segments; ++s) {
        const TQ_Coord3DLong& start = edge[i];
        out[at++] = API_Coord3D{start.x, start.y, start.z};
        API_Coord centre{0.0, 0.0};
        const bool arc = ArcStartsAt(edge, i) &&
                         CircleThroughPoints({start.x, start.y}, {edge[i + 1].x, edge[i + 1].y},
                                             {edge[i + 2].x, edge[i + 2].y}, centre);
        if (arc) {
            // The middle point only fixes the circle and the direction of the sweep. It is not
            // copied, so its z does not reach the output.
            const TQ_Coord3DLong& middle = edge[i + 1];
            const TQ_Coord3DLong& end = edge[i + 2];
            const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
            const double from = AngleAbout(centre, start.x, start.y);
            const double sweep = SweepThrough(from, AngleAbout(centre, middle.x, middle.y),
                                              AngleAbout(centre, end.x, end.y));
            // Stops before the last part: the segment's end is written as the next segment's
            // start, or after the loop for the last one.
            for (Int32 k = 1; k < kEdgeSubdivisions; ++k) {
                const double angle = from + k * sweep / kEdgeSubdivisions;
                out[at++] = API_Coord3D{centre.x + radius * std::cos(angle),
                                        centre.y + radius * std::sin(angle), 0.0};
            }
        } else {
            // A collinear arc runs straight to its end.
            const TQ_Coord3DLong& end = edge[ArcStartsAt(edge, i) ? i + 2 : i + 1];
            for (Int32 k = 1; k < kEdgeSubdivisions; ++k) {
                const double t = double(k) / kEdgeSubdivisions;
                out[at++] = API_Coord3D{start.x + t * (end.x - start.x),
                                        start.y + t * (end.y - start.y), 0.0};
            }
        }
        // Must advance as CountEdgeSegments does, also for a collinear arc, or i and s would drift
        // apart.
        i += ArcStartsAt(edge, i) ? 2 : 1;
    }
    const TQ_Coord3DLong& last = edge[edge.Count() - 1];
    out[at] = API_Coord3D{last.x, last.y, last.z};
    return true;
}

bool BuildSegmentsFromPolyline(const TQ_List<TQ_Coord3DLong>& points, TQ_List<PrimPoly>& segments)
{
    segments.Clear();
    if (points.Count() < 2) return true;
    // An arc needs a corner before its middle point here.
    auto arcAt = [&points](Int32 i) {
        return points[i].tag == kPathCorner && ArcStartsAt(points, i);
    };
    Int32 count = 0;
    for (Int32 i = 0; i + 1 < points.Count(); i += arcAt(i) ? 2 : 1) ++count;
    if (!segments.Resize(count, false)) {
        segments.Clear();
        return false;
    }
    Int32 at = 0;
    for (Int32 i = 0; i + 1 < points.Count();) {
        PrimPoly& s = segments[at++];
        // Leaves middle, centre and radius at zero for a straight segment.
        std::memset(&s, 0, sizeof s);
        s.start = {points[i].x, points[i].y};
        s.straight = 1;
        if (arcAt(i)) {
            const API_Coord middle{points[i + 1].x, points[i + 1].y};
            s.end = {points[i + 2].x, points[i + 2].y};
            API_Coord centre{0.0, 0.0};
            // When there is no circle the segment stays straight from start to end, but both
            // entries are still consumed so that the number of segments matches count.
            if (CircleThroughPoints(s.start, middle, s.end, centre)) {
                s.straight = 0;
                s.middle = middle;
                s.centre = centre;
                s.radius = std::hypot(s.start.x - centre.x, s.start.y - centre.y);
            }
            i += 2;
        } else {
            s.end = {points[i + 1].x, points[i + 1].y};
            i += 1;
        }
    }
    return true;
}

void ReversePoints(TQ_List<TQ_Coord3DLong>& points)
{
    if (points.Count() < 2) return;
    std::reverse(points.Data(), points.Data() + points.Count());
}

