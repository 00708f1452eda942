#include "terrain/CurveUtils.h"

#include <cmath>
#include <numbers>

#include "foundation/PlaneGeometry.h"
#include "foundation/Tolerances.h"

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Turn = 2.0 * Pi;
constexpr double ParallelTolerance = 1e-5;
constexpr double LineTolerance = 1e-5;
constexpr double ChordTolerance = 0.0001;
constexpr double TouchTolerance = 0.003;

API_Coord At(const TQ_CoordLong& record)
{
    return API_Coord{record.x, record.y};
}

bool Append(TQ_List<TQ_CoordLong>& target, const TQ_CoordLong& record, Int32 tag)
{
    return target.Insert(TQ_CoordLong{record.x, record.y, tag}, -1);
}

bool Append(TQ_List<TQ_CoordLong>& target, const API_Coord& point, Int32 tag)
{
    return target.Insert(TQ_CoordLong{point.x, point.y, tag}, -1);
}

double SquaredDistance(const TQ_CoordLong& record, double x, double y)
{
    return (record.x - x) * (record.x - x) + (record.y - y) * (record.y - y);
}

// The entry of the outline nearest to (x, y) among 0 to n - 2, leaving out
// arc centres and the entry skip; the first of equal distances wins.
Int32 NearestCutPoint(const TQ_List<TQ_CoordLong>& outline, double x, double y, Int32 skip)
{
    Int32 best = -1;
    double bestDistance = 0;
    for (Int32 i = 0; i + 1 < outline.Count(); ++i) {
        if (i == skip || outline[i].tag == kBandCentre) continue;
        const double distance = SquaredDistance(outline[i], x, y);
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// The points of the arc cut at entry cut (its middle point M): its start S,
// centre K and end E, the radius |KS|, and the full arc through S, M and E.
struct CutArc {
    API_Coord start, centre, middle, end;
    double radius;
    TQ_Arc arc;
};

// False when the entries around the cut do not form an arc, or the arc is
// so flat that it has no usable centre: the cut then lies on a straight
// edge.
bool ArcAtCut(const CutOutlineBand& band, Int32 cut, CutArc& out)
{
    const TQ_List<TQ_CoordLong>& outline = band.outline;
    if (cut < 2 || cut + 1 >= outline.Count() || outline[cut - 1].tag != kBandCentre) return false;
    out.start = At(outline[cut - 2]);
    out.centre = At(outline[cut - 1]);
    out.middle = At(outline[cut]);
    out.end = At(outline[cut + 1]);
    out.radius = std::hypot(out.centre.x - out.start.x, out.centre.y - out.start.y);
    ArcFromThreePoints(out.arc, out.start, out.end, out.middle);
    return out.arc.endAngle != out.arc.startAngle;
}

// The point a quarter of the arc's sweep back from the angle of from.
API_Coord QuarterBack(const CutArc& cut, const API_Coord& from)
{
    const API_Coord c{cut.arc.cx, cut.arc.cy};
    const double sweep = cut.arc.endAngle - cut.arc.startAngle;
    const double angle = AngleAboutCentre(c, from) - sweep / 4;
    return API_Coord{c.x + cut.radius * std::cos(angle), c.y + cut.radius * std::sin(angle)};
}

// One step down the outline; index 0 is never visited, as the last entry
// repeats its point.
Int32 StepDown(Int32 index, Int32 count)
{
    return index - 1 <= 0 ? count - 1 : index - 1;
}

// Appends the outline entries from first down to last (both outline cut
// points) to part, splitting arcs cut at their middle point.
bool WalkOutline(CutOutlineBand& band, TQ_List<TQ_CoordLong>& part, Int32 first, Int32 last)
{
    const Int32 n = band.outline.Count();
    if (first == 0) first = n - 1;
    if (last == 0) last = n - 1;
    bool ok = true;
    Int32 index = first;
    if (band.outline[index].tag == kBandMiddle && index != last) {
        ok = AppendArcFromCut(band, part, index);
        // On to the arc's start, past its centre; a straight cut goes on at
        // the entry below it.
        if (index >= 2 && band.outline[index - 1].tag == kBandCentre)
            index = StepDown(StepDown(index, n), n);
        else
            index = StepDown(index, n);
    }
    // Each entry is visited at most once.
    for (Int32 steps = 0; ok && steps < n; ++steps) {
        const TQ_CoordLong entry = band.outline[index];
        if (index == last) {
            ok = entry.tag == kBandMiddle ? AppendArcToCut(band, part, index)
                                          : Append(part, entry, entry.tag);
            break;
        }
        ok = Append(part, entry, entry.tag);
        index = StepDown(index, n);
    }
    return ok;
}

}  // namespace

API_Box3D NoBoundsBox()
{
    return API_Box3D{kNoValue, kNoValue, kNoValue, -kNoValue, -kNoValue, -kNoValue};
}

double AngleAboutCentre(const API_Coord& centre, const API_Coord& point)
{
    const double dx = point.x - centre.x;
    const double dy = point.y - centre.y;
    if (std::fabs(dx) < kCoincide) {
        if (std::fabs(dy) < kCoincide) return 0;
        return dy > 0 ? Pi / 2 : 3 * Pi / 2;
    }
    double angle = std::atan(dy / dx);
    if (dx < 0)
        angle += Pi;
    else if (dy <= 0)
        angle += Turn;
    if (angle >= Turn)
        angle -= Turn;
    else if (angle < 0)
        angle += Turn;
    return angle;
}

void CutOutlineBand::Clear()
{
    margin = 0;
    box = NoBoundsBox();
    rectangle.Clear();
    outline.Clear();
    partA.Clear();
    partB.Clear();
}

bool BuildCutOutlineBand(CutOutlineBand& band, const API_Box3D& box, const TQ_Poly& outline,
                         double margin)
{
    band.margin = margin;
    band.box = box;

    // The walks join the outline to the box's left and top sides (part A)
    // and right and bottom sides (part B) only when it runs clockwise.
    band.outline.Clear();
    if (outline.Area() > 0) {
        if (!outline.ToCoordLongs(band.outline, 2)) return false;
    } else {
        TQ_Poly clockwise(outline);
        if (clockwise.vertices.Count() != outline.vertices.Count() ||
            clockwise.edges.Count() != outline.edges.Count() ||
            clockwise.arcs.Count() != outline.arcs.Count())
            return false;
        clockwise.clockwise = 0;  // the area says so, whatever the flag held
        clockwise.SetOrientation(1);
        if (!clockwise.ToCoordLongs(band.outline, 2)) return false;
    }

    TQ_List<TQ_CoordLong>& o = band.outline;
    Int32 n = o.Count();
    if (n >= 2 && std::fabs(o[n - 1].x - o[n - 2].x) < kCoincide &&
        std::fabs(o[n - 1].y - o[n - 2].y) < kCoincide) {
        o.Resize(--n, true);
        o[n - 1].tag = kBandContourEnd;
    }
    for (Int32 i = n - 1; i >= 1; --i)
        if (o[i - 1].tag == kBandCentre) o[i].tag = kBandMiddle;

    band.box.xMin -= margin;
    band.box.yMin -= margin;
    band.box.xMax += margin;
    band.box.yMax += margin;
    const API_Box3D& b = band.box;
    band.rectangle.Clear();
    const TQ_CoordLong corners[5] = {{b.xMin, b.yMin, kBandVertex},
                                     {b.xMin, b.yMax, kBandVertex},
                                     {b.xMax, b.yMax, kBandVertex},
                                     {b.xMax, b.yMin, kBandVertex},
                                     {b.xMin, b.yMin, kBandContourEnd}};
    for (const TQ_CoordLong& corner : corners)
        if (!band.rectangle.Insert(corner, -1)) return false;

    const Int32 cutLow = NearestCutPoint(o, b.xMin, b.yMin, -1);
    if (cutLow < 0) return false;
    const Int32 cutHigh = NearestCutPoint(o, b.xMax, b.yMax, cutLow);
    if (cutHigh < 0) return false;

    return SplitBandAtCutPoints(band, cutLow, cutHigh) && FinishBandPolygon(band.partA) &&
           FinishBandPolygon(band.partB);
}

bool SplitBandAtCutPoints(CutOutlineBand& band, Int32 cutLow, Int32 cutHigh)
{
    band.partA.Clear();
    band.partB.Clear();
    const Int32 n = band.outline.Count();
    if (band.rectangle.Count() != 5 || cutLow < 0 || cutHigh < 0 || cutLow >= n || cutHigh >= n ||
        cutLow == cutHigh)
        return false;
    bool ok = true;
    for (Int32 i : {0, 1, 2})
        ok = ok && Append(band.partA, band.rectangle[i], band.rectangle[i].tag);
    for (Int32 i : {2, 3, 4})
        ok = ok && Append(band.partB, band.rectangle[i], band.rectangle[i].tag);
    return ok && WalkOutline(band, band.partA, cutHigh, cutLow) &&
           WalkOutline(band, band.partB, cutLow, cutHigh);
}

bool AppendArcFromCut(CutOutlineBand& band, TQ_List<TQ_CoordLong>& target, Int32 cut)
{
    CutArc arc;
    if (!ArcAtCut(band, cut, arc)) return Append(target, band.outline[cut], kBandVertex);
    return Append(target, arc.middle, kBandVertex) && Append(target, arc.centre, kBandCentre) &&
           Append(target, QuarterBack(arc, arc.middle), kBandArcPoint);
}

bool AppendArcToCut(CutOutlineBand& band, TQ_List<TQ_CoordLong>& target, Int32 cut)
{
    CutArc arc;
    if (!ArcAtCut(band, cut, arc)) return Append(target, band.outline[cut], kBandVertex);
    return Append(target, arc.centre, kBandCentre) &&
           Append(target, QuarterBack(arc, arc.end), kBandArcPoint) &&
           Append(target, arc.middle, kBandArcPoint);
}

bool FinishBandPolygon(TQ_List<TQ_CoordLong>& part)
{
    const Int32 n = part.Count();
    if (n == 0) return false;
    for (Int32 i = 0; i < n; ++i)
        if (part[i].tag == kBandContourEnd) part[i].tag = kBandVertex;
    // An arc walked backwards comes as end, middle, centre, start.
    for (Int32 i = 1; i < n; ++i) {
        if (part[i].tag == kBandCentre && part[i - 1].tag == kBandMiddle) {
            const TQ_CoordLong middle = part[i - 1];
            part[i - 1] = part[i];
            part[i] = middle;
        }
    }
    for (Int32 i = 0; i < n; ++i) {
        if (part[i].tag != kBandCentre) {
            part[i].tag = kBandVertex;
            continue;
        }
        for (Int32 k = i + 1; k <= i + 2 && k < n; ++k) part[k].tag = kBandArcPoint;
        i += 2;
    }
    const TQ_CoordLong first = part[0];
    if (!part.Insert(first, -1)) return false;
    part[n].tag = kBandContourEnd;
    return true;
}

bool SegmentIntersection(const TQ_Segment2D& a, const TQ_Segment2D& b, API_Coord& point)
{
    const double dax = a.x1 - a.x0, day = a.y1 - a.y0;
    const double dbx = b.x1 - b.x0, dby = b.y1 - b.y0;
    const double den = dby * dax - dbx * day;
    if (!(std::fabs(den) >= ParallelTolerance)) return false;
    const double u = ((b.x0 - a.x0) * day + (a.y0 - b.y0) * dax) / den;
    const double t = std::fabs(dax) < ParallelTolerance ? (u * dby + b.y0 - a.y0) / day
                                                        : (u * dbx + b.x0 - a.x0) / dax;
    if (!(t >= 0 && t <= 1 && u >= 0 && u <= 1)) return false;
    point = API_Coord{a.x0 + t * dax, a.y0 + t * day};
    return true;
}

bool SegmentCrossesAny(const TQ_Segment2D& segment, const TQ_List<TQ_Segment2D>& segments)
{
    auto same = [](double x0, double y0, double x1, double y1) {
        return std::fabs(x0 - x1) < kCoincide && std::fabs(y0 - y1) < kCoincide;
    };
    const TQ_Segment2D& s = segment;
    for (Int32 i = 0; i < segments.Count(); ++i) {
        const TQ_Segment2D& other = segments[i];
        if (same(s.x0, s.y0, other.x0, other.y0) || same(s.x0, s.y0, other.x1, other.y1) ||
            same(s.x1, s.y1, other.x0, other.y0) || same(s.x1, s.y1, other.x1, other.y1))
            continue;
        API_Coord point;
        if (SegmentIntersection(s, other, point)) return true;
    }
    return false;
}

bool LineCircleIntersection(const API_Coord& p, const API_Coord& q, const API_Coord& centre,
                            double radius, API_Coord& first, API_Coord& second)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    // Two points closer than the tolerance give no line to meet.
    if (std::fabs(dx) <= LineTolerance && std::fabs(dy) <= LineTolerance) return false;

    // In the form v = m u + k, with u = x for a line that is not vertical.
    const bool byX = std::fabs(dx) > LineTolerance;
    const double m = byX ? dy / dx : dx / dy;
    const double k = byX ? (q.x * p.y - p.x * q.y) / dx : (p.x * q.y - q.x * p.y) / dy;
    const double cu = byX ? centre.x : centre.y;
    const double cv = byX ? centre.y : centre.x;
    const double qa = 1 + m * m;
    const double qb = 2 * m * k - 2 * cu - 2 * m * cv;
    const double qc = cu * cu + cv * cv + k * k - 2 * k * cv - radius * radius;
    const double d = qb * qb - 4 * qa * qc;
    if (!(d >= 0)) return false;
    const double u1 = (-qb + std::sqrt(d)) / (2 * qa);
    const double u2 = (-qb - std::sqrt(d)) / (2 * qa);
    const double v1 = m * u1 + k;
    const double v2 = m * u2 + k;
    first = byX ? API_Coord{u1, v1} : API_Coord{v1, u1};
    second = byX ? API_Coord{u2, v2} : API_Coord{v2, u2};
    return true;
}

bool CircleCircleIntersection(const API_Coord& centre1, const API_Coord& centre2, double radius1,
                              double radius2, API_Coord& first, API_Coord& second)
{
    const API_Coord& c1 = centre1;
    const API_Coord& c2 = centre2;
    const double distance = std::hypot(c2.x - c1.x, c2.y - c1.y);
    const double smaller = std::fmin(radius1, radius2);
    const double larger = std::fmax(radius1, radius2);
    if (radius1 + radius2 - distance <= -TouchTolerance) return false;  // apart
    if (smaller + distance - larger <= -TouchTolerance) return false;   // one inside the other

    // The common chord's line A x + B y + C = 0.
    const double A = 2 * (c1.x - c2.x);
    const double B = 2 * (c1.y - c2.y);
    const double C = (c2.x * c2.x + c2.y * c2.y - radius2 * radius2) -
                     (c1.x * c1.x + c1.y * c1.y - radius1 * radius1);
    // Circles about one centre have no common chord.
    if (std::fabs(A) < ChordTolerance && std::fabs(B) < ChordTolerance) return false;

    if (std::fabs(A) < ChordTolerance) {
        const double y0 = -C / B;
        const double qb = -2 * c1.x;
        const double qc = c1.x * c1.x + (y0 - c1.y) * (y0 - c1.y) - radius1 * radius1;
        const double root = std::sqrt(std::fmax(qb * qb - 4 * qc, 0.0));
        first = API_Coord{(-qb - root) / 2, y0};
        second = API_Coord{(-qb + root) / 2, y0};
        return true;
    }
    const double m = -B / A;
    const double k = -C / A;
    const double qa = m * m + 1;
    const double qb = 2 * m * k - 2 * c1.x * m - 2 * c1.y;
    const double qc = k * k - 2 * c1.x * k + c1.x * c1.x + c1.y * c1.y - radius1 * radius1;
    const double root = std::sqrt(std::fmax(qb * qb - 4 * qa * qc, 0.0));
    const double y1 = (-qb - root) / (2 * qa);
    const double y2 = (-qb + root) / (2 * qa);
    first = API_Coord{m * y1 + k, y1};
    second = API_Coord{m * y2 + k, y2};
    return true;
}

double ChordStepAngle(double chordLength, double radius)
{
    if (!(chordLength > 0.0) || !(radius > 0.0) || !std::isfinite(radius)) return 0.0;
    if (chordLength >= 2.0 * radius) return std::numbers::pi;
    return 2.0 * std::asin(chordLength / (2.0 * radius));
}
