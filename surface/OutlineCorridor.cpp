/*
 * Finds the survey points lying in a band around a closed guide polygon and links them into a
 * terrain outline. Each guide vertex is offset to both sides, loops in the two boundaries are
 * collapsed, and the points between them become candidates in the tool data. The candidates are
 * then handed out edge by edge, sorted along the edge and filtered by direction into the vertices.
 * The boundaries must keep one point per guide vertex throughout, because the chaining pairs them
 * by index. The preview functions offset an open chain with the same line helpers.
 */
#include "surface/OutlineCorridor.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "APIOperations.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/TQ_Poly.h"
#include "foundation/Tolerances.h"
#include "params/ElementTag.h"
#include "surface/TerrainOutline.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The mitre reaches at most this many half widths from its vertex (a corner
// of 60 degrees).
constexpr double kMitreLimit = 2.0;

using Line = CorridorLine;

// The normal (a, b) is as long as the segment, and a·x + b·y + c is positive left of the direction
// p1 to p2. Moved and CornerBisector rely on both.
Line Through(const API_Coord& p1, const API_Coord& p2)
{
    return {p1.y - p2.y, p2.x - p1.x, p1.x * p2.y - p2.x * p1.y};
}

// Since (a, b) is not a unit vector, the distance is scaled by its length. From (0,0) to (10,0)
// the line is 0, 10, 0; moved left by 2, c becomes -20, which is y = 2.
Line Moved(Line line, double d, CorridorSide side)
{
    const double shift = d * std::sqrt(line.a * line.a + line.b * line.b);
    line.c += side == CorridorSide::Left ? -shift : shift;
    return line;
}

Line PerpendicularThrough(const Line& line, const API_Coord& p)
{
    // A nearly horizontal line gets an exactly vertical perpendicular; this also gives a usable
    // line when the segment is empty and a and b are both 0.
    if (std::fabs(line.a) < 1e-4) return {1.0, 0.0, -p.x};
    return {line.b, -line.a, line.a * p.y - line.b * p.x};
}

API_Coord Intersect(const Line& l1, const Line& l2)
{
    // The determinant is kept away from zero with its sign preserved, so nearly parallel lines
    // give a finite, possibly very distant point instead of a division by zero.
    double d = l1.a * l2.b - l2.a * l1.b;
    if (d > 0.0 && d < 1e-4)
        d = 1e-4;
    else if (d < 0.0)
        d = std::min(d, -1e-4);
    else if (d == 0.0)
        d = 1e-8;
    return {(l1.b * l2.c - l2.b * l1.c) / d, (l2.a * l1.c - l1.a * l2.c) / d};
}

double Distance(const API_Coord& p, const API_Coord& q)
{
    return std::hypot(p.x - q.x, p.y - q.y);
}

bool Same(const API_Coord& p, const API_Coord& q)
{
    return std::fabs(p.x - q.x) < kCoincide && std::fabs(p.y - q.y) < kCoincide;
}

// Compares slopes, not directions, so an edge that doubles back on the previous one counts as
// parallel too. Vertical edges are settled first because they have no slope.
bool Parallel(const Line& in, const Line& out)
{
    if (std::fabs(in.b) < 1e-4 && std::fabs(out.b) < 1e-4) return true;
    if (std::fabs(in.b) < 1e-12) return std::fabs(out.b) < 1e-12;
    const double slopeIn = -in.a / in.b;
    const double slopeOut = out.b != 0.0 ? -out.a / out.b : (out.a > 0.0 ? -DBL_MAX : DBL_MAX);
    return std::fabs(slopeIn - slopeOut) < 1e-12;
}

// The angle runs counterclockwise from the x axis, with atan2's negative half moved up by a full
// turn. Coincident points have no direction and answer 0.
double Direction(const API_Coord& from, const API_Coord& to)
{
    if (std::fabs(to.x - from.x) < 1e-5 && std::fabs(to.y - from.y) < 1e-5) return 0.0;
    double angle = std::atan2(to.y - from.y, to.x - from.x);
    if (angle < 0.0) angle += kTwoPi;
    return angle;
}

bool OnSegment(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    // The points the test takes lie within sqrt(k (|ab| + k)) of the segment
    // (k the tolerance): a point well beyond the segment's box is none of
    // them, and a survey of a million points spares three distances each.
    const double reach =
        2.0 * std::sqrt(kCoincide * (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + kCoincide)) +
        1e-6;
    if (p.x < std::min(a.x, b.x) - reach || p.x > std::max(a.x, b.x) + reach ||
        p.y < std::min(a.y, b.y) - reach || p.y > std::max(a.y, b.y) + reach)
        return false;
    // The detour over p may exceed the segment by less than the tolerance, so the accepted strip
    // widens with length: 0.01 beside the middle of a segment of length 100 adds only about
    // 0.000002.
    return Distance(p, a) + Distance(p, b) - Distance(a, b) < kCoincide;
}

// On the side s1-s2 as the sash test takes it: the parameter along the
// larger extent, the other coordinate within the tolerance.
bool OnSashSide(const API_Coord& p, const API_Coord& s1, const API_Coord& s2)
{
    if (Distance(s1, s2) < kCoincide) return false;
    const double dx = s1.x - s2.x;
    const double dy = s1.y - s2.y;
    // Dividing by the larger extent keeps u well defined for steep and flat sides alike; u is 1 at
    // s1 and 0 at s2.
    if (std::fabs(dx) >= std::fabs(dy)) {
        const double u = (p.x - s2.x) / dx;
        return u >= 0.0 && u <= 1.0 && std::fabs(p.y - (u * s1.y + (1.0 - u) * s2.y)) < kCoincide;
    }
    const double u = (p.y - s2.y) / dy;
    return u >= 0.0 && u <= 1.0 && std::fabs(p.x - (u * s1.x + (1.0 - u) * s2.x)) < kCoincide;
}

// Tests consecutive pairs only, so the list must repeat its first point at the end for the closing
// edge to count.
bool OnBoundary(const API_Coord& p, const TQ_List<API_Coord>& boundary)
{
    for (Int32 i = 0; i + 1 < boundary.Count(); ++i)
        if (OnSegment(p, boundary[i], boundary[i + 1])) return true;
    return false;
}

template <typename T>
void Append(TQ_List<T>& list, const T& value)
{
    list.Insert(value, list.Count());
}

template <typename T>
void DropLast(TQ_List<T>& list)
{
    if (list.Count() > 0) list.Resize(list.Count() - 1, true);
}

// A survey point taken by one guide edge: its plan position, and its position in the edge's own
// frame, where x runs along the edge and gives the sorting order.
struct OutlineSash {
    API_Coord point;
    API_Coord local;
};

}  // namespace

bool ForEachSurveyPointOnStory(ProgressWindow& progress,
                               const std::function<void(const API_Coord&)>& visit)
{
    std::vector<SurveyHotspot> hotspots;
    ReadSurveyHotspots(hotspots, false, nullptr);
    return ForEachSurveyPointOnStory(progress, hotspots, visit);
}

bool ForEachSurveyPointOnStory(ProgressWindow& progress, const std::vector<SurveyHotspot>& hotspots,
                               const std::function<void(const API_Coord&)>& visit)
{
    const Int32 story = GetCurrentStoryIndex();
    progress.NextPhase(Int32(hotspots.size()));
    Int32 passed = 0;
    for (const SurveyHotspot& hotspot : hotspots) {
        progress.Step();
        // Counts hotspots before the filter below, so cancelling also works through a long run of
        // hotspots that are on other stories or are no survey points.
        if (++passed % kItemsBetweenCancelAsks == 0 && progress.Cancelled()) return false;
        if (!hotspot.surveyPoint || hotspot.story != story) continue;
        visit(API_Coord{hotspot.point.x, hotspot.point.y});
    }
    return true;
}

API_Coord OffsetCorridorVertex(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                               double halfWidth, CorridorSide side)
{
    const Line in = Through(prev, cur);
    const Line out = Through(cur, next);
    const bool inEmpty = Distance(prev, cur) < kCoincide;
    const bool outEmpty = Distance(cur, next) < kCoincide;
    const bool horizontal = std::fabs(in.a) < kCoincide && std::fabs(out.a) < kCoincide;
    // Without a corner to mitre, the vertex moves straight out from cur, at right angles to the
    // outgoing edge. If that edge is empty, cur comes back unmoved.
    if (horizontal || inEmpty || Parallel(in, out)) {
        if (outEmpty) return cur;
        return Intersect(Moved(out, halfWidth, side), PerpendicularThrough(out, cur));
    }
    if (outEmpty) return Intersect(Moved(in, halfWidth, side), PerpendicularThrough(in, cur));
    // The offsets meet at halfWidth / sin(half the corner angle) from cur. A right angle gives
    // 1.41 half widths and stays; a 30 degree corner would give 3.86 and is pulled back to 2 along
    // the same ray.
    API_Coord mitre = Intersect(Moved(in, halfWidth, side), Moved(out, halfWidth, side));
    const double reach = Distance(mitre, cur);
    const double limit = kMitreLimit * std::fabs(halfWidth);
    if (reach > limit) {
        mitre.x = cur.x + (mitre.x - cur.x) * limit / reach;
        mitre.y = cur.y + (mitre.y - cur.y) * limit / reach;
    }
    return mitre;
}

// Solves for s along b and t along a. For a from (0,0) to (4,0) and b from (1,-1) to (1,3), d is
// 16 and s and t are both 0.25, so they cross at (1,0). Parallel segments answer false even where
// they overlap, and out is then left untouched.
bool SegmentIntersection(const API_Coord& a1, const API_Coord& a2, const API_Coord& b1,
                         const API_Coord& b2, API_Coord& out)
{
    const double d = (b2.y - b1.y) * (a2.x - a1.x) - (b2.x - b1.x) * (a2.y - a1.y);
    if (std::fabs(d) < 1e-5) return false;
    const double s = ((a1.y - b1.y) * (a2.x - a1.x) + (b1.x - a1.x) * (a2.y - a1.y)) / d;
    double t;
    // t is taken from y when a is nearly vertical, since its x extent could not serve as a
    // divisor.
    if (std::fabs(a2.x - a1.x) < 1e-5)
        t = (s * (b2.y - b1.y) + b1.y - a1.y) / (a2.y - a1.y);
    else
        t = (s * (b2.x - b1.x) + b1.x - a1.x) / (a2.x - a1.x);
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0) return false;
    out = {a1.x + t * (a2.x - a1.x), a1.y + t * (a2.y - a1.y)};
    return true;
}

void BuildCorridorSide(OutlineToolData& tool, CorridorSide side)
{
    TQ_List<API_Coord>& boundary = side == CorridorSide::Left ? tool.outer : tool.inner;
    TQ_List<Int16>& numbers = side == CorridorSide::Left ? tool.outerVertex : tool.innerVertex;
    boundary.Clear();
    numbers.Clear();
    // The guide must arrive closed: its repeated first point is taken off so that the neighbours
    // wrap by modulo, and put back below. On an open guide a real node would be lost here.
    DropLast(tool.guide);
    const Int32 n = tool.guide.Count();
    for (Int32 k = 0; k < n; ++k) {
        const API_Coord& prev = tool.guide[(k + n - 1) % n];
        const API_Coord& next = tool.guide[(k + 1) % n];
        Append(boundary,
               OffsetCorridorVertex(prev, tool.guide[k], next, tool.corridorHalfWidth, side));
        // Guide vertex numbers count from 1. The closing point of the boundary gets no number, so
        // this list is one shorter than the boundary.
        Append(numbers, Int16(k + 1));
    }
    if (n > 0) {
        Append(boundary, API_Coord(boundary[0]));
        Append(tool.guide, API_Coord(tool.guide[0]));
    }
}

// Looks for two segments that cross without being neighbours and moves the points between them
// onto the crossing. The search then starts over, because the moved points change the segments
// already tested.
void RemoveOffsetLoops(TQ_List<API_Coord>& p)
{
    const Int32 n = p.Count();
    // Every collapse makes at least one more segment empty.
    for (Int32 rounds = 0; rounds <= n; ++rounds) {
        bool collapsed = false;
        for (Int32 i = 0; i < n - 2 && !collapsed; ++i) {
            if (Distance(p[i], p[i + 1]) < kCoincide) continue;
            for (Int32 j = i + 2; j <= n - 2; ++j) {
                if (Distance(p[j], p[j + 1]) < kCoincide) continue;
                // Segments that share an end point, such as the first and the closing one, meet
                // there by design and form no loop.
                if (Same(p[i], p[j]) || Same(p[i], p[j + 1]) || Same(p[i + 1], p[j]) ||
                    Same(p[i + 1], p[j + 1]))
                    continue;
                API_Coord crossing;
                if (!SegmentIntersection(p[i], p[i + 1], p[j], p[j + 1], crossing)) continue;
                // If segments 1 and 4 cross, points 2, 3 and 4 all land on the crossing. Segments
                // 2 and 3 become empty, but no index shifts, so boundary point k still belongs to
                // guide vertex k.
                for (Int32 k = i + 1; k <= j; ++k) p[k] = crossing;
                collapsed = true;
                break;
            }
        }
        if (!collapsed) return;
    }
}

bool ChainSashPoints(OutlineToolData& tool, ProgressWindow* progress)
{
    DropLast(tool.outer);
    DropLast(tool.inner);
    const Int32 edges = tool.guide.Count() - 1;
    const Int32 sides = std::min(tool.outer.Count(), tool.inner.Count());
    if (edges < 1 || sides < 1) return true;
    TQ_List<OutlineSash> sash;
    for (Int32 k = 0; k < edges; ++k) {
        // Each edge walks every candidate left.
        if (progress != nullptr) {
            progress->Step();
            if (progress->Cancelled()) return false;
        }
        // With the closing points gone, the last edge wraps round to corner 0.
        const Int32 k1 = (k + 1) % sides;
        const API_Coord o0 = tool.outer[k % sides], o1 = tool.outer[k1];
        const API_Coord i0 = tool.inner[k % sides], i1 = tool.inner[k1];
        // The inner side gives the edge's direction unless it has shrunk to a point, as it may
        // after a loop collapse; then the outer side does.
        const double a = Same(i0, i1) ? Direction(o0, o1) : Direction(i0, i1);
        TQ_List<API_Coord> corners;
        Append(corners, o0);
        Append(corners, o1);
        Append(corners, i1);
        Append(corners, i0);
        TQ_Poly quad;
        quad.SetFromCoords(corners, true);
        const double ca = std::cos(a), sa = std::sin(a);
        // Nothing off the quad's box (widened by the sides' tolerance) is
        // inside it or on a side.
        const double margin = 2.0 * kCoincide;
        const double left = std::min({o0.x, o1.x, i0.x, i1.x}) - margin;
        const double right = std::max({o0.x, o1.x, i0.x, i1.x}) + margin;
        const double bottom = std::min({o0.y, o1.y, i0.y, i1.y}) - margin;
        const double top = std::max({o0.y, o1.y, i0.y, i1.y}) + margin;
        // The points taken leave the candidates, the others keep their order.
        Int32 kept = 0;
        const Int32 count = tool.candidates.Count();
        for (Int32 c = 0; c < count; ++c) {
            const API_Coord p = tool.candidates[c];
            const bool taken =
                p.x >= left && p.x <= right && p.y >= bottom && p.y <= top &&
                (quad.ClassifyPoint(p, nullptr, kCoincide) == 1 || OnSashSide(p, o0, o1) ||
                 OnSashSide(p, o1, i1) || OnSashSide(p, i1, i0) || OnSashSide(p, i0, o0));
            if (!taken) {
                // Compacts in place: kept never passes c, so no unread candidate is overwritten. A
                // point taken here is gone for later edges and cannot be chained twice where quads
                // overlap.
                tool.candidates[kept++] = p;
                continue;
            }
            // Rotates the offset from the inner corner by -a. With an edge pointing at 90 degrees,
            // a point 5 above the corner gets local x 5 and y 0.
            const double dx = p.x - i0.x, dy = p.y - i0.y;
            Append(sash, OutlineSash{p, {dx * ca + dy * sa, -dx * sa + dy * ca}});
        }
        tool.candidates.Resize(kept, true);
        if (sash.Count() > 0) {
            std::stable_sort(
                &sash[0], &sash[0] + sash.Count(),
                [](const OutlineSash& x, const OutlineSash& y) { return x.local.x < y.local.x; });
            // The nearest point along the edge is accepted without a direction test; the others
            // are measured from the last accepted point, so a rejected one does not divert the
            // chain.
            API_Coord last = sash[0].point;
            Append(tool.vertices, last);
            for (Int32 r = 1; r < sash.Count(); ++r) {
                // Folds the difference into half a turn: directions of 350 and 10 degrees differ
                // by 340, which becomes 20. The search angle is the full opening, hence half of it
                // to either side.
                double diff = std::fmod(std::fabs(Direction(last, sash[r].point) - a), kTwoPi);
                if (diff > std::numbers::pi) diff = kTwoPi - diff;
                if (diff <= tool.searchAngle / 2.0) {
                    last = sash[r].point;
                    Append(tool.vertices, last);
                }
            }
        }
        sash.Clear();
    }
    return true;
}

Int32 BuildOutlineFromCorridor(OutlineToolData& tool, const API_Elem_Head* source,
                               const std::vector<SurveyHotspot>* hotspots)
{
    tool.vertices.Clear();
    tool.candidates.Clear();
    // Either order of the sides works, as each call leaves the guide closed again; the loops can
    // only be removed once a side is complete.
    BuildCorridorSide(tool, CorridorSide::Right);
    BuildCorridorSide(tool, CorridorSide::Left);
    RemoveOffsetLoops(tool.inner);
    RemoveOffsetLoops(tool.outer);

    TQ_Poly outerPoly, innerPoly;
    outerPoly.SetFromCoords(tool.outer, true);
    innerPoly.SetFromCoords(tool.inner, true);
    {
        ProgressWindow progress(2);
        // Must live as long as the block, because hotspots may point to it during the search.
        std::vector<SurveyHotspot> read;
        if (hotspots == nullptr) {
            ReadSurveyHotspots(read, false, nullptr);
            hotspots = &read;
        }
        const bool searched =
            ForEachSurveyPointOnStory(progress, *hotspots, [&](const API_Coord& p) {
                // The boundaries are tested first so that points on them count whatever the
                // polygons answer; otherwise a point must not be outside the outer polygon nor
                // inside the inner one.
                const bool inBand = OnBoundary(p, tool.outer) || OnBoundary(p, tool.inner) ||
                                    (outerPoly.ClassifyPoint(p, nullptr, kCoincide) != -1 &&
                                     innerPoly.ClassifyPoint(p, nullptr, kCoincide) != 1);
                if (inBand) Append(tool.candidates, p);
            });
        if (!searched) return kOutlineBuildCancelled;
        // Checked before the chaining, which removes the points it takes from the candidates.
        if (tool.candidates.Count() < 3) return TQ_ErrOutlineTooFewNodes;
        progress.NextPhase(tool.guide.Count() - 1);
        if (!ChainSashPoints(tool, &progress)) return kOutlineBuildCancelled;
    }
    // Closes the boundaries again after the chaining opened them; the vertices are closed the same
    // way before the element is made.
    if (tool.outer.Count() > 0) Append(tool.outer, API_Coord(tool.outer[0]));
    if (tool.inner.Count() > 0) Append(tool.inner, API_Coord(tool.inner[0]));
    if (tool.vertices.Count() == 0) return TQ_ErrOutlineTooFewNodes;
    Append(tool.vertices, API_Coord(tool.vertices[0]));
    if (CreateOutlineElement(tool) != 0) return TQ_ErrObject;
    // Comes last, so a failed creation leaves the source element in place.
    if (source != nullptr) DeleteElementByHead(*source);
    return 0;
}

// The chain's two ends are offset at right angles to their segments, and the nodes between them by
// their corners. Fewer than two nodes leave the result empty.
void BuildCorridorPreviewSide(const TQ_List<API_Coord>& nodes, double halfWidth, CorridorSide side,
                              TQ_List<API_Coord>& out)
{
    out.Clear();
    const Int32 n = nodes.Count();
    if (n < 2) return;
    auto segmentEnd = [&](const API_Coord& p1, const API_Coord& p2, const API_Coord& at) {
        if (Distance(p1, p2) < kCoincide) return;
        const Line line = Through(p1, p2);
        Append(out, Intersect(Moved(line, halfWidth, side), PerpendicularThrough(line, at)));
    };
    segmentEnd(nodes[0], nodes[1], nodes[0]);
    for (Int32 k = 1; k + 1 < n; ++k) {
        // A repeated node would make the corner's angle divide by zero, and a chain that returns
        // to the same node has no usable corner, so such nodes add no point.
        if (Same(nodes[k - 1], nodes[k]) || Same(nodes[k], nodes[k + 1]) ||
            Same(nodes[k - 1], nodes[k + 1]))
            continue;
        OffsetPreviewCorner(nodes[k - 1], nodes[k], nodes[k + 1], halfWidth, side, out);
    }
    segmentEnd(nodes[n - 2], nodes[n - 1], nodes[n - 1]);
}

// Finds the shared end s, then adds or subtracts the two edge lines weighted to equal length,
// which gives the two bisectors. For s (0,0), p (1,0) and q (0,1) the sum is -1, 1, 0, the line y
// = x between the edges.
bool CornerBisector(const API_Coord& s1, const API_Coord& s2, const API_Coord& t1,
                    const API_Coord& t2, CorridorLine& out)
{
    API_Coord s, p, q;
    if (Same(s1, t1) || Same(s1, t2)) {
        s = s1;
        p = s2;
        q = Same(s1, t1) ? t2 : t1;
    } else if (Same(s2, t1) || Same(s2, t2)) {
        s = s2;
        p = s1;
        q = Same(s2, t1) ? t2 : t1;
    } else {
        return false;
    }
    const Line sp = Through(s, p);
    const Line sq = Through(s, q);
    const double ps = Distance(p, s);
    const double qs = Distance(q, s);
    // Each line's normal is as long as its own edge, so multiplying by the other edge's length
    // makes both ps·qs long; unequal weights would tilt the result towards one edge.
    auto combine = [&](double sign) {
        Line line{qs * sp.a + sign * ps * sq.a, qs * sp.b + sign * ps * sq.b,
                  qs * sp.c + sign * ps * sq.c};
        // Keeps b away from zero for the division by it below; a value near zero becomes +0.001
        // whatever its sign.
        if (std::fabs(line.a) < 0.001) line.a = 0.001;
        if (std::fabs(line.b) < 0.001) line.b = 0.001;
        return line;
    };
    out = combine(1.0);
    // The inner bisector lies on the same side of both directed edges.
    const double x = s.x + 0.001;
    // A point of the candidate line just beside s. It may fall inside the corner or beyond it,
    // since both signs flip together on the inner bisector; on the outer one they differ.
    const API_Coord probe{x, -(out.a * x + out.c) / out.b};
    const Line ps_ = Through(p, s);
    auto value = [](const Line& l, const API_Coord& at) { return l.a * at.x + l.b * at.y + l.c; };
    if ((value(ps_, probe) < 0.0) != (value(sq, probe) < 0.0)) out = combine(-1.0);
    return true;
}

API_Coord PointOnLineAtDistance(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                                const CorridorLine& line, double d)
{
    const double b = std::fabs(line.b) < 1e-4 ? 1e-4 : line.b;
    // Turns the distance into a step in x through the slope. On 3x - 4y = 0 with cur at the origin
    // and d 5, dx is 4 and the points are (4,3) and (-4,-3). The line has to pass through cur.
    const double dx = std::sqrt(d * d / ((line.a / b) * (line.a / b) + 1.0));
    const API_Coord p1{cur.x + dx, -(line.a * (cur.x + dx) + line.c) / b};
    const API_Coord p2{cur.x - dx, -(line.a * (cur.x - dx) + line.c) / b};
    // Towards the neighbours: the sum of the unit directions to them.
    const double lp = std::max(Distance(prev, cur), kCoincide);
    const double ln = std::max(Distance(next, cur), kCoincide);
    const double tx = (prev.x - cur.x) / lp + (next.x - cur.x) / ln;
    const double ty = (prev.y - cur.y) / lp + (next.y - cur.y) / ln;
    const double along1 = (p1.x - cur.x) * tx + (p1.y - cur.y) * ty;
    // Unit directions keep a long edge from outweighing a short one. The point whose offset runs
    // against their sum lies beyond the corner.
    return along1 <= 0.0 ? p1 : p2;
}

void OffsetPreviewCorner(const API_Coord& prev, const API_Coord& cur, const API_Coord& next,
                         double halfWidth, CorridorSide side, TQ_List<API_Coord>& out)
{
    // The cross product of the two edges: negative for a clockwise turn, whose outer side is the
    // left one.
    const double turn = (cur.x - prev.x) * (next.y - cur.y) - (cur.y - prev.y) * (next.x - cur.x);
    const double lp = Distance(prev, cur);
    const double ln = Distance(cur, next);
    const double lpn = Distance(prev, next);
    // Law of cosines, so the three nodes must differ. Edges of 1 and 1 with 0.5 between their far
    // ends give 0.875, about 29 degrees, which is sharp enough to square off. The clamp below
    // keeps rounding out of acos's undefined range.
    const double cosine = (lp * lp + ln * ln - lpn * lpn) / (2.0 * lp * ln);
    const double interior = std::acos(std::clamp(cosine, -1.0, 1.0));
    Line bisector;
    // Only the outer side of the turn squares off: on the inner side the
    // offsets meet inside the corner and the capped vertex is right.
    if (side == CorridorSide::Left && turn < 0.0 && interior < 2.0 * std::asin(0.5) &&
        CornerBisector(prev, cur, cur, next, bisector)) {
        // The cut runs across the bisector at the half width beyond the node, and each edge's
        // offset line ends where it meets the cut.
        const API_Coord tip = PointOnLineAtDistance(prev, cur, next, bisector, halfWidth);
        const Line across = PerpendicularThrough(bisector, tip);
        Append(out, Intersect(Moved(Through(prev, cur), halfWidth, side), across));
        Append(out, Intersect(Moved(Through(cur, next), halfWidth, side), across));
        return;
    }
    Append(out, OffsetCorridorVertex(prev, cur, next, halfWidth, side));
}
