/*
 * Turns SOSI objects into plan geometry: arcs and circles become TQ_Arc records, Bezier points
 * become nodes with directions, and both can be cut into point lists. ComputeSosiExtents runs this
 * over all objects to fill the import's bounding box and the height range of its level curves.
 * FilterSosiContoursByAltitude reads that range, so the extents have to be computed first. An
 * all-zero arc record means that there is no arc to draw, and the object's own points are used
 * instead.
 */
#include "sosi/SosiGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Spline2D.h"
#include "foundation/Tolerances.h"

namespace {

constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
constexpr double kPi = 3.14159265358979323846;

// Shifts atan2's negative half up by a full turn, so angles count from 0: a point straight below
// the centre gives 3π/2 and not -π/2. A point on the centre has no direction and gets 0.
double AngleFrom(double cx, double cy, double x, double y)
{
    const double dx = x - cx;
    const double dy = y - cy;
    if (std::fabs(dx) < 0.00001 && std::fabs(dy) < 0.00001) return 0.0;
    double angle = std::atan2(dy, dx);
    if (angle < 0.0) angle += kTwoPi;
    return angle;
}

// The centre of the circle through three points; false for points on a line.
bool CircleCentre(const API_Coord3D& p1, const API_Coord3D& p2, const API_Coord3D& p3, double& cx,
                  double& cy)
{
    // Twice the signed area of the triangle, 0 for points on a line. For (0,0), (1,0), (0,1) it is
    // 1, and the centre comes out as (0.5, 0.5).
    const double d = p2.x * (p3.y - p1.y) + p1.x * (p2.y - p3.y) + p3.x * (p1.y - p2.y);
    const double s1 = p1.x * p1.x + p1.y * p1.y;
    const double s2 = p2.x * p2.x + p2.y * p2.y;
    const double s3 = p3.x * p3.x + p3.y * p3.y;
    const double scale = std::fabs(p2.x - p1.x) + std::fabs(p2.y - p1.y) + std::fabs(p3.x - p1.x) +
                         std::fabs(p3.y - p1.y);
    // The bound grows with the square of the points' spread, as the area does, so small and large
    // triangles are judged alike. Three equal points give 0 > 0 and fail, and the negated form
    // also rejects NaN.
    if (!(std::fabs(d) > 1e-12 * scale * scale)) return false;
    cx = (s1 * (p2.y - p3.y) + s2 * (p3.y - p1.y) + s3 * (p1.y - p2.y)) / (2.0 * d);
    cy = -((p2.x - p3.x) * s1 + (p3.x - p1.x) * s2 + (p1.x - p2.x) * s3) / (2.0 * d);
    return std::isfinite(cx) && std::isfinite(cy);
}

// Applies the two radii along the unrotated axes first and then turns the point about the centre;
// a rotation below kCoincide is skipped.
API_Coord PointAtAngle(const TQ_Arc& arc, double angle)
{
    API_Coord p{arc.cx + arc.rx * std::cos(angle), arc.cy + arc.ry * std::sin(angle)};
    if (std::fabs(arc.rotation) >= kCoincide) {
        const double c = std::cos(arc.rotation);
        const double s = std::sin(arc.rotation);
        const double dx = p.x - arc.cx;
        const double dy = p.y - arc.cy;
        p = {arc.cx + dx * c - dy * s, arc.cy + dx * s + dy * c};
    }
    return p;
}

void To3D(const TQ_List<API_Coord>& plan, TQ_List<API_Coord3D>& points)
{
    points.Clear();
    if (plan.Count() == 0) return;
    points.Resize(plan.Count(), false);
    // Checked before the loop, which would otherwise write past the end of a list that did not get
    // its full size.
    if (points.Count() != plan.Count()) return;
    for (Int32 i = 0; i < plan.Count(); ++i) points[i] = {plan[i].x, plan[i].y, 0.0};
}

// Four separate tests and no else: in an empty box the first point has to set both the minimum and
// the maximum.
void Extend(SOSIFileCls& import, double x, double y)
{
    if (x < import.xMin) import.xMin = x;
    if (y < import.yMin) import.yMin = y;
    if (x > import.xMax) import.xMax = x;
    if (y > import.yMax) import.yMax = y;
}

// Run breaks are markers inside the point list, not positions, and would distort the box.
void ExtendAll(SOSIFileCls& import, const TQ_List<API_Coord3D>& points)
{
    for (Int32 i = 0; i < points.Count(); ++i)
        if (!IsSosiRunBreak(points[i])) Extend(import, points[i].x, points[i].y);
}

}  // namespace

// Exact comparison works because ZeroRecord writes exact zeros. The last two fields are not looked
// at, and a circle of radius 0 at the origin counts as zero too.
bool IsZeroArc(const TQ_Arc& arc)
{
    return arc.cx == 0.0 && arc.cy == 0.0 && arc.startAngle == 0.0 && arc.endAngle == 0.0 &&
           arc.rx == 0.0 && arc.ry == 0.0;
}

static void ZeroRecord(TQ_Arc& arc)
{
    arc = TQ_Arc{0, 0, 0, 0, 0, 0, 0, 0};
}

// A BueP arc is found from its first three points, any other from its first and last point and the
// signed radius. False means that no circle fits; true can still leave the zero record, so callers
// must also ask IsZeroArc.
bool ComputeSosiArc(const SOSIData& object, TQ_Arc& arc)
{
    ZeroRecord(arc);
    const Int32 count = object.points.Count();
    double cx = 0.0;
    double cy = 0.0;
    double radius = 0.0;
    bool clockwise = false;
    API_Coord3D first{};
    API_Coord3D last{};
    if (object.kind == SosiKind_BueP) {
        if (count < 3) return false;
        const API_Coord3D& p1 = object.points[0];
        const API_Coord3D& p2 = object.points[1];
        const API_Coord3D& p3 = object.points[2];
        if (!CircleCentre(p1, p2, p3, cx, cy)) return false;
        radius = std::hypot(p1.x - cx, p1.y - cy);
        clockwise = (p2.y - p1.y) * (p3.x - p1.x) - (p2.x - p1.x) * (p3.y - p1.y) > 0.0;
        first = p1;
        last = p3;
    } else {
        if (count < 2) return false;
        first = object.points[0];
        last = object.points[count - 1];
        const double r = object.radius;
        const double mx = (first.x + last.x) / 2.0;
        const double my = (first.y + last.y) / 2.0;
        const double h = std::hypot(first.x - mx, first.y - my);
        // The radius is half the chord, so the arc is a half circle about the chord's midpoint.
        // Taken apart because rounding could make r * r - h * h below slightly negative.
        if (std::fabs(std::fabs(r) - h) < kCoincide) {
            cx = mx;
            cy = my;
        } else {
            // A chord longer than the diameter has no centre.
            if (!(std::fabs(r) > h)) return false;
            // Distance from the chord's midpoint to the centre, by Pythagoras: a radius of 5 and a
            // chord of 6 give h = 3 and d = 4.
            const double d = std::sqrt(r * r - h * h);
            const double length = std::hypot(last.x - first.x, last.y - first.y);
            double a;
            double b;
            double c;
            // a, b, c describe the chord's perpendicular bisector as ax + by + c = 0. For a level
            // chord the bisector is vertical and has no slope, so it is written as x = mx.
            if (std::fabs(first.y - last.y) < 0.0001) {
                a = 1.0;
                b = 0.0;
                c = -mx;
            } else {
                const double k = (last.x - first.x) / (first.y - last.y);
                a = k;
                b = -1.0;
                c = my - k * mx;
            }
            // The line through the chord, moved sideways by d; its crossing with the bisector is
            // the centre. The factor length is there because (a2, b2) is as long as the chord. The
            // sign of r picks the side: from (0,0) to (6,0), r = 5 gives the centre (3,4) and r =
            // -5 gives (3,-4).
            const double a2 = first.y - last.y;
            const double b2 = last.x - first.x;
            const double cross = first.x * last.y - last.x * first.y;
            const double c2 = r > 0.0 ? cross - length * d : cross + length * d;
            // Kept away from 0 because both coordinates are divided by it. When the first and last
            // point coincide it is exactly 0; the two angles below then agree and the record stays
            // zero.
            double det = b2 * a - a2 * b;
            if (det > 0.0 && det < 0.0001)
                det = 0.0001;
            else if (det < 0.0 && det > -0.0001)
                det = -0.0001;
            else if (det == 0.0)
                det = 0.00000001;
            cx = (c2 * b - b2 * c) / det;
            cy = (c * a2 - c2 * a) / det;
        }
        clockwise = r > 0.0;
        radius = std::fabs(r);
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius)) return false;
    double start = AngleFrom(cx, cy, first.x, first.y);
    double end = AngleFrom(cx, cy, last.x, last.y);
    if (clockwise) std::swap(start, end);
    // Ends in the same direction leave no arc, yet the answer is true with the zero record still
    // in place.
    if (std::fabs(end - start) < 0.00001) return true;
    arc = TQ_Arc{cx, cy, start, end, radius, radius, 1.0, 0.0};
    return true;
}

// A SirkelP circle runs through its first three points; any other has its centre in the first
// point and uses the radius without its sign. The record spans the full turn from 0 to 2π.
bool ComputeSosiCircle(const SOSIData& object, TQ_Arc& arc)
{
    ZeroRecord(arc);
    const Int32 count = object.points.Count();
    double cx = 0.0;
    double cy = 0.0;
    double radius = 0.0;
    if (object.kind == SosiKind_SirkelP) {
        if (count < 3) return false;
        if (!CircleCentre(object.points[0], object.points[1], object.points[2], cx, cy))
            return false;
        radius = std::hypot(object.points[0].x - cx, object.points[0].y - cy);
    } else {
        if (count < 1) return false;
        cx = object.points[0].x;
        cy = object.points[0].y;
        radius = std::fabs(object.radius);
    }
    // The centre needs no such test for three points, as CircleCentre has made it already.
    if (!std::isfinite(radius)) return false;
    arc = TQ_Arc{cx, cy, 0.0, kTwoPi, radius, radius, 1.0, 0.0};
    return true;
}

// Gives n + 1 points for n equal steps, both ends included: 0 to π with n = 2 gives the angles 0,
// π/2 and π. A negative n counts as 0 and gives the start point alone; a list that cannot be sized
// comes back empty.
void DiscretiseArc(const TQ_Arc& arc, TQ_List<API_Coord>& points, Int32 n)
{
    points.Clear();
    if (n < 0) n = 0;
    points.Resize(n + 1, false);
    if (points.Count() != n + 1) {
        points.Clear();
        return;
    }
    const double sweep = arc.endAngle - arc.startAngle;
    const double step = n > 0 ? std::fabs(sweep / n) : 0.0;
    points[0] = PointAtAngle(arc, arc.startAngle);
    for (Int32 k = 1; k <= n; ++k)
        points[k] =
            PointAtAngle(arc, sweep > 0.0 ? arc.startAngle + k * step : arc.startAngle - k * step);
}

void ArcToPoints3D(const TQ_Arc& arc, TQ_List<API_Coord3D>& points, Int32 n)
{
    TQ_List<API_Coord> plan;
    DiscretiseArc(arc, plan, n);
    To3D(plan, points);
}

// Cuts the arc at multiples of a step that is π times a power of two, so the inner points lie on a
// fixed raster of angles whatever the start angle. Counts or a threshold that are not positive
// give an empty list.
void DiscretiseArcAdaptive(const TQ_Arc& arc, TQ_List<API_Coord>& points, Int32 countLarge,
                           Int32 countSmall, double thresholdRadius)
{
    points.Clear();
    if (!(countLarge > 0 && countSmall > 0 && thresholdRadius > 0.0)) return;
    const double sweep = arc.endAngle - arc.startAngle;
    Int32 n = arc.rx > thresholdRadius ? countLarge : countSmall;
    if (n < 3) n = 3;
    // Without a sweep the logarithm below has no finite value, so the two ends are returned as
    // they are.
    if (!(std::fabs(sweep) > 0.0)) {
        const API_Coord ends[2] = {PointAtAngle(arc, arc.startAngle),
                                   PointAtAngle(arc, arc.endAngle)};
        points.Append(ends, 2);
        return;
    }
    // Rounding the exponent down makes the step no longer than the wanted one, apart from float
    // rounding. A full circle with n = 36 wants 2π/36, or π times 0.056; the exponent becomes -5
    // and the step π/32, 64 to the turn.
    const float exponent = std::floor(std::log2(float(std::fabs(sweep) / n / kPi)));
    const double step = kPi * std::pow(2.0, double(exponent));
    double a0 = arc.startAngle;
    double e = arc.endAngle;
    // Both ends move by whole turns, which changes neither their position nor the sweep.
    while (a0 < 0.0) {
        a0 += kTwoPi;
        e += kTwoPi;
    }
    // Gathered first, the list grows once.
    const Int32 inner = Int32(std::ceil(std::fabs(e - a0) / step)) + 1;
    std::vector<API_Coord> gathered;
    gathered.reserve(size_t(inner) + 2);
    gathered.push_back(PointAtAngle(arc, arc.startAngle));
    if (sweep > 0.0) {
        // Starts at the first multiple of the step beyond the start, so the start point is not
        // repeated: with a0 = 1 and a step of π/8, floor(2.55) + 1 = 3 gives 1.178. The falling
        // case below mirrors this with ceil and gives 0.785.
        for (double a = (std::floor(a0 / step) + 1.0) * step; a < e; a += step)
            gathered.push_back(PointAtAngle(arc, a));
    } else {
        for (double a = (std::ceil(a0 / step) - 1.0) * step; a > e; a -= step)
            gathered.push_back(PointAtAngle(arc, a));
    }
    gathered.push_back(PointAtAngle(arc, e));
    points.Append(gathered.data(), Int32(gathered.size()));
}

void ArcToPoints3DAdaptive(const TQ_Arc& arc, TQ_List<API_Coord3D>& points, Int32 countLarge,
                           Int32 countSmall, double thresholdRadius)
{
    TQ_List<API_Coord> plan;
    DiscretiseArcAdaptive(arc, plan, countLarge, countSmall, thresholdRadius);
    To3D(plan, points);
}

// Every third point is a node and the two between are handles: 7 points give 3 nodes, from the
// indexes 0, 3 and 6. With 8 points there are still 3, and the last point serves as the handle
// leaving node 6.
void BuildSosiBezierNodes(const SOSIData& object, TQ_List<API_Coord>& nodes,
                          TQ_List<API_SplineDir>& directions)
{
    nodes.Clear();
    directions.Clear();
    const Int32 count = object.points.Count();
    if (count < 1) return;
    const Int32 nodeCount = (count - 1) / 3 + 1;
    nodes.Resize(nodeCount, false);
    directions.Resize(nodeCount, false);
    if (nodes.Count() != nodeCount || directions.Count() != nodeCount) {
        nodes.Clear();
        directions.Clear();
        return;
    }
    for (Int32 k = 0; k < nodeCount; ++k) {
        const Int32 i = 3 * k;
        const API_Coord3D& node = object.points[i];
        // The first node has no point before it and a last one may have none after it; the node
        // then stands in its own place, which makes that handle's length 0.
        const API_Coord3D& previous = object.points[i > 0 ? i - 1 : i];
        const API_Coord3D& next = object.points[i + 1 < count ? i + 1 : i];
        nodes[k] = {node.x, node.y};
        API_SplineDir& dir = directions[k];
        dir.lenPrev = std::hypot(node.x - previous.x, node.y - previous.y);
        dir.lenNext = std::hypot(next.x - node.x, next.y - node.y);
        // A node keeps one angle for both handles, taken from the leaving one. The arriving handle
        // decides only where the leaving one has no length, as at the end of the curve.
        if (dir.lenNext > 0.0)
            dir.dirAngle = std::atan2(next.y - node.y, next.x - node.x);
        else if (dir.lenPrev > 0.0)
            dir.dirAngle = std::atan2(node.y - previous.y, node.x - previous.x);
        else
            dir.dirAngle = 0.0;
    }
}

// Walks the spline in steps of its length divided by n. The first and last node are added outside
// the division, so if the length is 0 or the division fails the curve becomes the straight line
// between them; a single node gives one point.
void DiscretiseSosiBezier(const SOSIData& object, Int32 n, TQ_List<API_Coord3D>& points)
{
    points.Clear();
    TQ_List<API_Coord> nodes;
    TQ_List<API_SplineDir> directions;
    BuildSosiBezierNodes(object, nodes, directions);
    const Int32 count = nodes.Count();
    if (count < 1) return;
    std::vector<API_Coord3D> gathered;
    gathered.push_back({nodes[0].x, nodes[0].y, 0.0});
    if (count >= 2 && n > 0) {
        const Geometry::BezierDetails details(count, nodes.Data(), directions.Data(), false);
        const double length = Geometry::SplineLen(details, 0.001, count - 1.001);
        GS::Array<double> parameters;
        if (length > 0.0 &&
            Geometry::DivSplinePart(details, 0.0, count - 1.0, length / n, parameters) == NoError) {
            for (UInt32 k = 0; k < parameters.GetSize(); ++k) {
                const API_Coord p = Geometry::GetSplineVal(details, parameters[k]);
                gathered.push_back({p.x, p.y, 0.0});
            }
        }
        gathered.push_back({nodes[count - 1].x, nodes[count - 1].y, 0.0});
    }
    points.Append(gathered.data(), Int32(gathered.size()));
}

// Compares neighbours only, and not across a run break, so runs at different heights still pass
// when each is level. A list with fewer than two points is level as well, and a NaN height is not.
bool IsLevelSosiCurve(const SOSIData& object)
{
    for (Int32 i = 1; i < object.points.Count(); ++i) {
        const API_Coord3D& a = object.points[i - 1];
        const API_Coord3D& b = object.points[i];
        if (IsSosiRunBreak(a) || IsSosiRunBreak(b)) continue;
        if (!(std::fabs(b.z - a.z) < kCoincide)) return false;
    }
    return true;
}

// Starts from empty boxes, so a repeated call does not add to earlier results. Only level curves
// feed levelExtent, and the first and final altitude are taken from its heights; without a level
// curve they keep the empty box's values.
void ComputeSosiExtents(SOSIFileCls& import)
{
    import.xMin = import.yMin = kEmptyBoxMin;
    import.xMax = import.yMax = kEmptyBoxMax;
    API_Box3D& box = import.levelExtent;
    box = {kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMin, kEmptyBoxMax, kEmptyBoxMax, kEmptyBoxMax};
    import.levelCurveCount = 0;
    TQ_List<API_Coord3D> points;
    for (Int32 o = 0; o < import.objects.Count(); ++o) {
        const SOSIData& object = import.objects[o];
        // In this mode points, swarms and texts do not count towards the extents.
        if (import.mode == SosiMode_Objects &&
            (object.kind == SosiKind_Punkt || object.kind == SosiKind_Sverm ||
             object.kind == SosiKind_Tekst))
            continue;
        TQ_Arc arc;
        switch (object.kind) {
            case SosiKind_Punkt:
            case SosiKind_Tekst:
                if (object.points.Count() > 0)
                    Extend(import, object.points[0].x, object.points[0].y);
                break;
            case SosiKind_Sverm:
            case SosiKind_Linje:
                ExtendAll(import, object.points);
                break;
            case SosiKind_Kurve:
                if (IsLevelSosiCurve(object)) {
                    ++import.levelCurveCount;
                    for (Int32 i = 0; i < object.points.Count(); ++i) {
                        const API_Coord3D& p = object.points[i];
                        if (IsSosiRunBreak(p)) continue;
                        box.xMin = std::min(box.xMin, p.x);
                        box.yMin = std::min(box.yMin, p.y);
                        box.zMin = std::min(box.zMin, p.z);
                        box.xMax = std::max(box.xMax, p.x);
                        box.yMax = std::max(box.yMax, p.y);
                        box.zMax = std::max(box.zMax, p.z);
                    }
                }
                ExtendAll(import, object.points);
                break;
            case SosiKind_Bue:
            case SosiKind_BueP:
            case SosiKind_Sirkel:
            case SosiKind_SirkelP: {
                const bool circle =
                    object.kind == SosiKind_Sirkel || object.kind == SosiKind_SirkelP;
                const bool found =
                    circle ? ComputeSosiCircle(object, arc) : ComputeSosiArc(object, arc);
                // Both tests are needed: an arc whose ends coincide is reported as found but
                // leaves the zero record.
                if (found && !IsZeroArc(arc)) {
                    // With 36 steps a step is at most 10 degrees, so the polygon falls short of
                    // the true curve by no more than r * (1 - cos 5°), about 0.4 percent of the
                    // radius.
                    ArcToPoints3D(arc, points, 36);
                    ExtendAll(import, points);
                } else {
                    // Drawn as its chord.
                    ExtendAll(import, object.points);
                }
                break;
            }
            case SosiKind_Bezier:
                DiscretiseSosiBezier(object, 36, points);
                ExtendAll(import, points);
                break;
            case SosiKind_Flate:
                for (Int32 r = 0; r < object.rings.Count(); ++r)
                    ExtendAll(import, object.rings[r].points);
                break;
            default:
                break;
        }
    }
    import.firstAltitude = box.zMin;
    import.finalAltitude = box.zMax;
}

// Removes level curves outside the chosen heights and keeps everything else, sloping curves
// included. With an equidistance near 0 the range from first to final altitude decides alone;
// otherwise a height must also lie on a multiple of it. The boxes and levelCurveCount are not
// recomputed here.
void FilterSosiContoursByAltitude(SOSIFileCls& import)
{
    if (import.altitudeFilter == 0) return;
    const double e = import.equidistance;
    const double first = import.firstAltitude;
    const double final = import.finalAltitude;
    bool removeOutside = true;
    // Without an equidistance, a range equal to the full height extent would remove nothing, so
    // the pass is skipped.
    if (!(std::fabs(e) >= kCoincide)) {
        if (std::fabs(first - import.levelExtent.zMin) < kCoincide &&
            std::fabs(final - import.levelExtent.zMax) < kCoincide)
            return;
    } else {
        removeOutside = false;
    }
    // The kept heights are first, first + e, ... up to final; the nearest is
    // found by division rather than by a walk that a tiny step would make
    // endless.
    const double step = std::fabs(e);
    // With first 10, step 5 and final 22, a height of 20 gives k = 2 and is kept; 25 gives level
    // 25, above 22, and is dropped; 17 rounds to level 15, is 2 away from it and is dropped. A
    // first above final keeps no level curve.
    const auto keep = [&](double height) {
        if (removeOutside) return !(height < first || height > final);
        if (first > final) return false;
        const double k = std::round((height - first) / step);
        if (k < 0.0) return false;
        const double level = first + k * step;
        return level <= final + kCoincide && std::fabs(height - level) < kCoincide;
    };
    Int32 write = 0;
    for (Int32 i = 0; i < import.objects.Count(); ++i) {
        const SOSIData& object = import.objects[i];
        // The point count is asked as well because an empty curve counts as level, and keep reads
        // its first point.
        const bool level =
            object.kind == SosiKind_Kurve && object.points.Count() > 0 && IsLevelSosiCurve(object);
        if (level && !keep(object.points[0].z)) continue;
        // Moves each kept object forward over the dropped ones, so the kept ones hold their order
        // and the dropped ones collect at the end, where the resize cuts them off. The object
        // reference must not be used after the swap, since its place then holds another object.
        if (write != i) import.objects.SwapElements(write, i);
        ++write;
    }
    import.objects.Resize(write, true);
}
