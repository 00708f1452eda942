#include "foundation/PlaneGeometry.h"

#include <cmath>
#include <numbers>

#include "foundation/Tolerances.h"

namespace {

constexpr double Turn = 2.0 * std::numbers::pi;
constexpr double AngleEpsilon = 1e-5;
// Below this sine of the angle at the points, the middle point strays from
// the chord by less than the module's point tolerance at any usual scale:
// such points make a straight edge, not a circle.
constexpr double CollinearSine = 1e-9;

// Whether q lies within the extent of segment p1-p2, widened by t at the
// lower end and by a fixed 1e-7 at the upper end; a vertical segment is
// measured along y, any other along x.
bool WithinExtent(const API_Coord& p1, const API_Coord& p2, const API_Coord& q, double t)
{
    if (std::fabs(p2.x - p1.x) <= t) {
        return q.y >= std::fmin(p1.y, p2.y) - t && q.y <= std::fmax(p1.y, p2.y) + kCoincide;
    }
    return q.x >= std::fmin(p1.x, p2.x) - t && q.x <= std::fmax(p1.x, p2.x) + kCoincide;
}

// The side of q against the line through p1 and p2, scaled by its length.
double Side(const API_Coord& p1, const API_Coord& p2, const API_Coord& q)
{
    return (q.y - p1.y) * (p2.x - p1.x) - (q.x - p1.x) * (p2.y - p1.y);
}

}  // namespace

Int32 IntersectSegments2D(const API_Coord& a1, const API_Coord& a2, const API_Coord& b1,
                          const API_Coord& b2, double tolerance)
{
    const double t = std::fabs(tolerance);

    const double d1 = Side(a1, a2, b1);
    const double d2 = Side(a1, a2, b2);
    if (std::fabs(d1) < t && WithinExtent(a1, a2, b1, t)) return SegmentsTouch;
    if (std::fabs(d2) < t && WithinExtent(a1, a2, b2, t)) return SegmentsTouch;
    if (std::fabs(d1) < t && std::fabs(d2) < t) return SegmentsApart;
    if (d1 * d2 >= t * t) return SegmentsApart;

    const double d3 = Side(b1, b2, a1);
    const double d4 = Side(b1, b2, a2);
    if (std::fabs(d3) < t && WithinExtent(b1, b2, a1, t)) return SegmentsTouch;
    if (std::fabs(d4) < t && WithinExtent(b1, b2, a2, t)) return SegmentsTouch;
    if (std::fabs(d3) < t && std::fabs(d4) < t) return SegmentsApart;
    return d3 * d4 < t * t ? SegmentsCross : SegmentsApart;
}

bool CircleCentreFromThreePoints(const API_Coord& p1, const API_Coord& p2, const API_Coord& p3,
                                 API_Coord& centre)
{
    // Measured from p1: survey coordinates in the millions would otherwise
    // lose the centre's millimetres in the squared terms.
    const double x2 = p2.x - p1.x, y2 = p2.y - p1.y;
    const double x3 = p3.x - p1.x, y3 = p3.y - p1.y;
    const double denominator = x2 * y3 - x3 * y2;

    // The denominator is the cross product of two sides: compare it with the
    // square of the longest side, so the test does not depend on the scale.
    const double s2 = x2 * x2 + y2 * y2;
    const double s3 = x3 * x3 + y3 * y3;
    const double s23 = (x3 - x2) * (x3 - x2) + (y3 - y2) * (y3 - y2);
    const double longest = std::fmax(s23, std::fmax(s2, s3));
    if (!(std::fabs(denominator) > CollinearSine * longest)) return false;  // NaN too

    const double x = p1.x + (s2 * y3 - s3 * y2) / denominator / 2;
    const double y = p1.y - (x3 * s2 - x2 * s3) / denominator / 2;
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    centre = {x, y};
    return true;
}

double AngleAroundCentre(const API_Coord& centre, const API_Coord& point, double tolerance)
{
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    const double t = std::fabs(tolerance);
    if (std::fabs(dx) < t && std::fabs(dy) < t) return 0;
    double angle = std::atan2(dy, dx);
    if (angle < 0) angle += Turn;
    // A tiny negative angle rounds up to a full turn.
    if (angle >= Turn) angle -= Turn;
    return angle;
}

TQ_Arc& ArcFromThreePoints(TQ_Arc& arc, const API_Coord& start, const API_Coord& end,
                           const API_Coord& third, std::optional<bool> clockwise)
{
    API_Coord centre;
    if (!CircleCentreFromThreePoints(start, end, third, centre)) {
        arc = TQ_Arc::Zero();
        return arc;
    }
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a1 = AngleAroundCentre(centre, start, AngleEpsilon);
    double a2 = AngleAroundCentre(centre, end, AngleEpsilon);
    if (std::fabs(a2 - a1) < AngleEpsilon) {
        arc = TQ_Arc::Zero();
        return arc;
    }
    if (!clockwise.has_value()) {
        const double a3 = AngleAroundCentre(centre, third, AngleEpsilon);
        const bool passes = a2 > a1 ? (a1 <= a3 && a3 <= a2) : (a2 <= a3 && a3 <= a1);
        if (!passes) a2 += a2 > a1 ? -Turn : Turn;
    } else if (*clockwise) {
        if (a2 > a1) a2 -= Turn;
    } else {
        if (a2 < a1) a2 += Turn;
    }
    arc = TQ_Arc{centre.x, centre.y, a1, a2, radius, radius, 1.0, 0};
    return arc;
}

TQ_Arc& ArcFromChordAndAngle(TQ_Arc& arc, const API_Coord& start, const API_Coord& end,
                             double sweep)
{
    if (!std::isfinite(sweep) || std::fabs(sweep) < AngleEpsilon) {
        arc = TQ_Arc::Zero();
        return arc;
    }
    API_Coord centre;
    if (std::fabs(std::fabs(sweep) - std::numbers::pi) < AngleEpsilon) {
        centre = {(start.x + end.x) / 2, (start.y + end.y) / 2};
    } else {
        const double k = 1 / std::tan(sweep / 2);
        centre = {((start.x + end.x) - (end.y - start.y) * k) / 2,
                  ((start.y + end.y) + (end.x - start.x) * k) / 2};
    }
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    const double a1 = AngleAroundCentre(centre, start, AngleEpsilon);
    arc = TQ_Arc{centre.x, centre.y, a1, a1 + sweep, radius, radius, 1.0, 0};
    return arc;
}
