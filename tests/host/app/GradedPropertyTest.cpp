// The graded terrain against its definition, on earthworks a seeded
// generator lays out as a user would: plateaus level and sloped, roads and
// railways of two to eight legs with sharp turns, sidewalks, ditches of
// several legs and of varied sections, some of a section drawn in the
// profile manager, two or three of them overlapping in either order, some
// running over the terrain's outline, now and then curbs laid first (the
// terrain cuts them: no height changes) and the last road or railway
// dragged once laid (it keeps its heights), on the survey terrain and on
// the grid sample's.
//
// Each case is a scenario played through the host program with
// --raw --plan-triangles: a plan of the bare terrain, the earthworks (a
// plan before each but the first), the calculation, a plan of the graded
// terrain. The oracle here knows nothing
// of the code that grades: the ground is the bare plan's triangles; each
// body is written again from its parameters' meaning (the outline, level
// and section the user typed, the edges and paths where the plan draws
// them, their heights measured here on the terrain where they were laid, as
// the plan drew it just before, off it at the outline's nearest point) and
// the links are applied in the order they were made: a cut link takes the
// ground down to the body's cut surface, a fill link up to its fill
// surface. It is
// evaluated on a grid of 0.125 m wherever a body can reach and 0.25 m
// elsewhere, and of 2 mm within 3 cm of a road's end corners, and the
// graded plan must lie within 1 cm of it everywhere (on cores, on slopes,
// on the ground; within 1.6 cm of an upright side at any height the step
// spans); the printed fill and cut within 0.02 % (at least
// 0.01 m3) of the oracle's, give or take the oracle's own error, which its
// 0.125 m cells and blocks of four of them tell (where the height bends,
// steps or jumps between slopes both weigh at more points, cut along the
// lines and round the circles it steps across); the plan's own triangles
// against the ground give the printed volumes within 0.05 % (or 0.5 m3:
// fill and cut apart where no two links change one point, else their
// difference); and
// the contour lines of both plans follow their triangles, none inside a
// level platform, no piece of them shorter than 1 mm (a dot).
//
// Running it:
//   build/tests/test_host_app --gtest_filter='GradedPropertyTest.*'
// plays the fixed seeds. Environment:
//   LV_HOST_BIN=/path/to/lvhost     play another build's host program
//   LV_GRADED_SEEDS=200             the long run: seeds 1 to 200 (or
//                                   "FROM-TO"), a line per seed and the
//                                   worst of each figure with its seed
//   LV_GRADED_KEEP=1                keep each case's folder (scenario, plans)
//   LV_GRADED_ONLY=2                play only a seed's second earthwork
//   LV_GRADED_JOBS=2                play that many seeds at once
//   LV_GRADED_CAP=300               seconds the host program may play a
//                                   case (300); a case it does not
//                                   finish misses
//   LV_GRADED_CELL=0.0625           the oracle's finer cell (0.125)
//   LV_GRADED_PROBE="x y"           print each body's surfaces there
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "PlanContours.h"

#include "GridTerrain.h"
#include "PlanReading.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;
constexpr double kTolerance = 0.01;
// A change whose centre lies this far off its cell's corners' mean bends in
// the cell.
constexpr double kBentChange = 1e-4;

double Tan(double degrees)
{
    return std::tan(degrees * kPi / 180.0);
}

struct P2 {
    double x, y;
};

struct P3 {
    double x, y, z;
};

struct Box {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    Box Grown(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
    bool Meets(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};

// ---- Plane geometry.

double PointToSegment(double x, double y, const P3& a, const P3& b, double* t)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    double u = l2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / l2 : 0.0;
    u = std::clamp(u, 0.0, 1.0);
    if (t != nullptr) *t = u;
    return std::hypot(x - a.x - u * dx, y - a.y - u * dy);
}

double PointToBox(double x, double y, const Box& b)
{
    const double dx = std::max({b.x0 - x, 0.0, x - b.x1});
    const double dy = std::max({b.y0 - y, 0.0, y - b.y1});
    return std::hypot(dx, dy);
}

// Whether the segment meets the box (Liang-Barsky clipping).
bool SegmentMeetsBox(const P3& a, const P3& b, const Box& box)
{
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double lo[2] = {box.x0 - a.x, box.y0 - a.y}, hi[2] = {box.x1 - a.x, box.y1 - a.y};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0) return false;
            continue;
        }
        double ta = lo[k] / d[k], tb = hi[k] / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta), t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// The nearest and farthest a segment comes to a box's points.
void SegmentBoxDistances(const P3& a, const P3& b, const Box& box, double* near, double* far)
{
    const double corners[4][2] = {
        {box.x0, box.y0}, {box.x1, box.y0}, {box.x0, box.y1}, {box.x1, box.y1}};
    *far = 0;
    double n = kInf;
    for (const auto& c : corners) {
        const double d = PointToSegment(c[0], c[1], a, b, nullptr);
        *far = std::max(*far, d), n = std::min(n, d);
    }
    if (SegmentMeetsBox(a, b, box)) {
        *near = 0;
        return;
    }
    *near = std::min({n, PointToBox(a.x, a.y, box), PointToBox(b.x, b.y, box)});
}

bool InRing(const std::vector<P3>& ring, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > y) != (ring[j].y > y) &&
            x < ring[j].x + (y - ring[j].y) / (ring[i].y - ring[j].y) * (ring[i].x - ring[j].x))
            inside = !inside;
    return inside;
}

// The height of the triangle's plane at (x, y) when it holds the point.
bool InTriangle(const P3& a, const P3& b, const P3& c, double x, double y, double* z)
{
    const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (d == 0) return false;
    const double u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
    const double v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
    const double w = 1 - u - v;
    constexpr double e = -1e-9;
    if (u < e || v < e || w < e) {
        // On the long side of a sliver the weights' rounding may put a point
        // outside both triangles that share the side: within a nanometre of
        // each side it is on the triangle.
        const auto beside = [&](const P3& p, const P3& q) {
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            const double cross = (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
            return length > 0 && (d > 0 ? cross : -cross) >= -1e-9 * length;
        };
        if (!beside(a, b) || !beside(b, c) || !beside(c, a)) return false;
    }
    *z = u * a.z + v * b.z + w * c.z;
    return true;
}

using Polygon = std::vector<P2>;

// The convex polygon's parts on either side of the line through l, added to
// out (the polygon itself where the line misses it).
void SplitPolygon(const Polygon& poly, const std::array<P3, 2>& l, std::vector<Polygon>* out)
{
    const double dx = l[1].x - l[0].x, dy = l[1].y - l[0].y;
    const auto side = [&](const P2& p) { return dx * (p.y - l[0].y) - dy * (p.x - l[0].x); };
    bool above = false, below = false;
    for (const P2& p : poly) {
        const double d = side(p);
        above = above || d > 0, below = below || d < 0;
    }
    if (!above || !below) {
        out->push_back(poly);
        return;
    }
    Polygon part[2];
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& p = poly[i];
        const P2& q = poly[(i + 1) % poly.size()];
        const double dp = side(p), dq = side(q);
        if (dp >= 0) part[0].push_back(p);
        if (dp <= 0) part[1].push_back(p);
        if ((dp > 0 && dq < 0) || (dp < 0 && dq > 0)) {
            const double t = dp / (dp - dq);
            const P2 m{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
            part[0].push_back(m), part[1].push_back(m);
        }
    }
    for (Polygon& p : part)
        if (p.size() >= 3) out->push_back(std::move(p));
}

P2 Centroid(const Polygon& poly, double* area)
{
    double a = 0, cx = 0, cy = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2& p = poly[i];
        const P2& q = poly[(i + 1) % poly.size()];
        const double w = p.x * q.y - q.x * p.y;
        a += w, cx += (p.x + q.x) * w, cy += (p.y + q.y) * w;
    }
    *area = std::abs(a) / 2;
    return a != 0 ? P2{cx / (3 * a), cy / (3 * a)} : poly.front();
}

// ---- Bodies, as decision 34 of the design defines them: a cut surface C
// (+inf where none) and a fill surface F (-inf where none); over the core
// both are the design height D; outside it, from the nearest border point q
// at plan distance d, C = D(q) + d tan(cut angle), F = D(q) - d tan(fill
// angle).

struct Surfaces {
    double cut = kInf, fill = -kInf;
    bool core = false;
    int nearest = -1;  // the border segment a slope comes from (-1: none, the core)
};

// A border part: a line with heights along it and its slopes' tangents
// (0: upright, no slope).
struct Part {
    std::vector<P3> line;
    double cutTan = 0, fillTan = 0;
    bool end = false;  // a road's end line: no slope where it is nearest
};

struct Circle {
    double x, y, r;
    bool operator<(const Circle& o) const { return std::tie(x, y, r) < std::tie(o.x, o.y, o.r); }
    bool operator==(const Circle& o) const { return x == o.x && y == o.y && r == o.r; }
};

// The points where a circle crosses a convex polygon's edges.
void CircleCrossings(const Polygon& poly, const Circle& c, std::vector<P2>* out)
{
    out->clear();
    for (size_t i = 0; i < poly.size(); ++i) {
        const P2 &p = poly[i], &q = poly[(i + 1) % poly.size()];
        const double dx = q.x - p.x, dy = q.y - p.y, fx = p.x - c.x, fy = p.y - c.y;
        const double a = dx * dx + dy * dy, b = fx * dx + fy * dy,
                     d = b * b - a * (fx * fx + fy * fy - c.r * c.r);
        if (a == 0 || d < 0) continue;
        for (const double t : {(-b - std::sqrt(d)) / a, (-b + std::sqrt(d)) / a})
            if (t >= 0 && t < 1) out->push_back({p.x + t * dx, p.y + t * dy});
    }
}

struct Segment {
    P3 a, b;
    const Part* part;
    size_t index;  // along its part
};

class Body {
public:
    virtual ~Body() = default;
    bool cuts = true, fills = true;
    // Level platform: its level, and its ring.
    bool level = false;
    double levelZ = 0;
    std::vector<P3> ring;  // the core's ring (empty: a ditch, no core)
    // The range of its design heights.
    double low = kInf, high = -kInf;
    Box coreBox;
    // The gentlest slopes, which run farthest (0: none).
    double cutTan = 0, fillTan = 0, margin = 0;

    void SetBorder(std::vector<Part> parts)
    {
        border = std::move(parts);
        segments.clear();
        for (const Part& p : border)
            for (size_t i = 0; i + 1 < p.line.size(); ++i)
                segments.push_back({p.line[i], p.line[i + 1], &p, i});
        for (const Part& p : border) {
            if (p.cutTan > 0) cutTan = cutTan == 0 ? p.cutTan : std::min(cutTan, p.cutTan);
            if (p.fillTan > 0) fillTan = fillTan == 0 ? p.fillTan : std::min(fillTan, p.fillTan);
            for (const P3& q : p.line) {
                low = std::min(low, q.z), high = std::max(high, q.z);
                coreBox.Add(q.x, q.y);
            }
        }
    }

    // Prepares a tile: whether the body can change a surface lying between
    // zlo and zhi there.
    bool Prepare(const Box& tile, double zlo, double zhi)
    {
        candidates.clear(), steps.clear();
        if (segments.empty()) return false;
        double bound = kInf, nearest = kInf;
        std::vector<double> near(segments.size());
        bool crossed = false;
        for (size_t i = 0; i < segments.size(); ++i) {
            double far = 0;
            SegmentBoxDistances(segments[i].a, segments[i].b, tile, &near[i], &far);
            bound = std::min(bound, far), nearest = std::min(nearest, near[i]);
            crossed = crossed || near[i] == 0;
        }
        // Inside the core: the tile's core state, constant unless a border
        // segment crosses the tile.
        coreState = 0;
        if (!ring.empty() && coreBox.Meets(tile)) {
            if (crossed)
                coreState = 2;
            else
                coreState =
                    InRing(ring, 0.5 * (tile.x0 + tile.x1), 0.5 * (tile.y0 + tile.y1)) ? 1 : 0;
        }
        const double d = std::max(0.0, nearest - margin);
        const bool reaches = coreState != 0 || (cutTan > 0 && low + d * cutTan < zhi) ||
                             (fillTan > 0 && high - d * fillTan > zlo) ||
                             (cutTan == 0 && fillTan == 0 && nearest <= margin);
        if (!reaches) return false;
        steps.clear();
        for (size_t i = 0; i < segments.size(); ++i) {
            if (near[i] <= bound + 1e-9) candidates.push_back(i);
            const Part& part = *segments[i].part;
            if (near[i] == 0 &&
                (part.end || (cuts && part.cutTan == 0) || (fills && part.fillTan == 0)))
                steps.push_back(i);
        }
        PrepareCore(tile);
        return true;
    }

    // The lines the surfaces may step across on the tile last prepared: its
    // upright sides, and the planes a road's slopes stop in.
    virtual void StepLines(std::vector<std::array<P3, 2>>* lines) const
    {
        for (size_t i : steps) lines->push_back({segments[i].a, segments[i].b});
    }

    // The circles they may step across: an upright side round a path's end
    // or the outer side of its turn, about the path's points (the whole
    // circle, which is cut along harmlessly where no step lies).
    virtual void StepCircles(std::vector<Circle>*) const {}

    // Whether the slopes from border segments a and b may meet in a jump:
    // two segments (not the core), even with an end in common, for across a
    // concave corner each side's height comes from another point of the
    // border.
    static bool MayJump(int a, int b) { return a != b && a >= 0 && b >= 0; }

    Surfaces At(double x, double y) const
    {
        Surfaces s;
        if (coreState == 1 || (coreState == 2 && InRing(ring, x, y))) {
            double z = 0;
            if (Design(x, y, &z)) {
                s.cut = s.fill = z;
                s.core = true;
                return s;
            }
        }
        return Slope(x, y);
    }

protected:
    virtual bool Design(double x, double y, double* z) const = 0;
    virtual void PrepareCore(const Box&) {}

    // The slopes from the nearest border point; a road's end line, nearest
    // alone, gives none (a tie goes to the side), and a slope from a side's
    // first or last piece stops at the upright plane of the end line there.
    virtual bool BeyondEnd(double, double, const Segment&) const { return false; }

    virtual Surfaces Slope(double x, double y) const
    {
        double side = kInf, end = kInf, zq = 0;
        const Segment* nearest = nullptr;
        int sideIndex = -1, endIndex = -1;
        for (size_t i : candidates) {
            const Segment& s = segments[i];
            double t = 0;
            const double d = PointToSegment(x, y, s.a, s.b, &t);
            if (s.part->end) {
                if (d < end) end = d, endIndex = int(i);
            } else if (d < side) {
                side = d, zq = s.a.z + t * (s.b.z - s.a.z), nearest = &s, sideIndex = int(i);
            }
        }
        Surfaces out;
        out.nearest = end < side - 1e-9 ? endIndex : sideIndex;
        if (nearest == nullptr || end < side - 1e-9 || BeyondEnd(x, y, *nearest)) return out;
        const Part* part = nearest->part;
        if (part->cutTan > 0) out.cut = zq + side * part->cutTan;
        if (part->fillTan > 0) out.fill = zq - side * part->fillTan;
        return out;
    }

    std::vector<Part> border;
    std::vector<Segment> segments;
    std::vector<size_t> candidates, steps;
    int coreState = 0;
};

// A plateau, level or sloped: the drawn outline, D = level + tan(slope)
// ((p - O) . u).
class PlateauBody : public Body {
public:
    PlateauBody(const std::vector<P2>& outline, double levelZ, double slope, P2 origin, P2 u,
                double cutAngle, double fillAngle)
        : origin(origin), u(u), rise(slope == 0 ? 0.0 : Tan(slope)), base(levelZ)
    {
        Part p;
        for (const P2& q : outline) p.line.push_back({q.x, q.y, D(q.x, q.y)});
        p.line.push_back(p.line.front());
        ring.assign(p.line.begin(), p.line.end() - 1);
        p.cutTan = cutAngle > 0 && cutAngle < 90 ? Tan(cutAngle) : 0;
        p.fillTan = fillAngle > 0 && fillAngle < 90 ? Tan(fillAngle) : 0;
        SetBorder({p});
        level = slope == 0;
        this->levelZ = levelZ;
    }

protected:
    double D(double x, double y) const
    {
        return base + rise * ((x - origin.x) * u.x + (y - origin.y) * u.y);
    }
    bool Design(double x, double y, double* z) const override
    {
        *z = D(x, y);
        return true;
    }
    P2 origin, u;
    double rise, base;
};

// A road, a railway or a sidewalk: the deck between its left and right
// edges (both running the same way) on the triangles (L[i], L[i+1], R[i+1])
// and (L[i], R[i+1], R[i]), the first holding the point giving its height;
// the sides' slopes; upright end lines.
class DeckBody : public Body {
public:
    DeckBody(std::vector<P3> left, std::vector<P3> right, double raise, double leftCut,
             double leftFill, double rightCut, double rightFill)
    {
        const size_t n = std::min(left.size(), right.size());
        left.resize(n), right.resize(n);
        for (P3& p : left) p.z += raise;
        for (P3& p : right) p.z += raise;
        for (size_t i = 0; i + 1 < n; ++i) {
            deck.push_back({left[i], left[i + 1], right[i + 1]});
            deck.push_back({left[i], right[i + 1], right[i]});
        }
        ring = left;
        ring.insert(ring.end(), right.rbegin(), right.rend());
        auto tan = [](double a) { return a > 0 && a < 90 ? Tan(a) : 0.0; };
        Part l{left, tan(leftCut), tan(leftFill)}, r{right, tan(rightCut), tan(rightFill)};
        Part a{{left.front(), right.front()}, 0, 0, true},
            b{{left.back(), right.back()}, 0, 0, true};
        SetBorder({l, r, a, b});
        ends[0] = {left[0], right[0], left[1], right[1]};
        ends[1] = {left[n - 1], right[n - 1], left[n - 2], right[n - 2]};
    }
    // Points inside the ring that no deck triangle holds.
    mutable size_t gaps = 0;
    // The corners of its end lines.
    std::array<P2, 4> Corners() const
    {
        return {P2{ends[0][0].x, ends[0][0].y}, P2{ends[0][1].x, ends[0][1].y},
                P2{ends[1][0].x, ends[1][0].y}, P2{ends[1][1].x, ends[1][1].y}};
    }

    void StepLines(std::vector<std::array<P3, 2>>* lines) const override
    {
        Body::StepLines(lines);
        if (cutTan == 0 && fillTan == 0) return;
        // A side's slope stops in the upright plane of the end line, as
        // far as a slope runs.
        constexpr double kRun = 500;
        for (const auto& [a, b, c, d] : ends) {
            const double l = std::hypot(b.x - a.x, b.y - a.y);
            if (l == 0) continue;
            const double ux = (b.x - a.x) / l * kRun, uy = (b.y - a.y) / l * kRun;
            lines->push_back({P3{a.x - ux, a.y - uy, 0}, a});
            lines->push_back({b, P3{b.x + ux, b.y + uy, 0}});
        }
    }

protected:
    void PrepareCore(const Box& tile) override
    {
        deckCandidates.clear();
        if (coreState == 0) return;
        for (size_t i = 0; i < deck.size(); ++i) {
            Box b;
            for (const P3& p : deck[i]) b.Add(p.x, p.y);
            if (b.Meets(tile)) deckCandidates.push_back(i);
        }
    }
    bool Design(double x, double y, double* z) const override
    {
        for (size_t i : deckCandidates)
            if (InTriangle(deck[i][0], deck[i][1], deck[i][2], x, y, z)) return true;
        ++gaps;
        return false;
    }
    bool BeyondEnd(double x, double y, const Segment& s) const override
    {
        const auto cross = [](const P3& a, const P3& b, double px, double py) {
            return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        };
        for (int e = 0; e < 2; ++e) {
            if (s.index != (e == 0 ? 0 : s.part->line.size() - 2)) continue;
            const auto& [a, b, c, d] = ends[e];
            const double deckSide = cross(a, b, 0.5 * (c.x + d.x), 0.5 * (c.y + d.y));
            const double here = cross(a, b, x, y);
            if ((deckSide > 0 && here < 0) || (deckSide < 0 && here > 0)) return true;
        }
        return false;
    }
    std::array<P3, 4> ends[2];
    std::vector<std::array<P3, 3>> deck;
    std::vector<size_t> deckCandidates;
};

// A ditch: its path is the channel's bottom, z linear along it; b and t
// half its bottom and top widths, h its depth: C = z(q) within b of the
// path, rising at h / (t - b) beyond. No fill.
class DitchBody : public Body {
public:
    DitchBody(const std::vector<P3>& path, double top, double bottom, double depth)
        : half(bottom / 2), rise(top > bottom ? depth / ((top - bottom) / 2) : 0.0)
    {
        fills = false;
        Part p{path, rise, 0};
        SetBorder({p});
        margin = half;
        cutTan = rise;
    }

    // Upright sides step up to the ground along both sides of each leg.
    void StepLines(std::vector<std::array<P3, 2>>* lines) const override
    {
        if (rise > 0) return;
        for (size_t i : candidates) {
            const Segment& g = segments[i];
            const double l = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
            if (l == 0) continue;
            const double nx = -(g.b.y - g.a.y) / l * half, ny = (g.b.x - g.a.x) / l * half;
            for (const double s : {-1.0, 1.0})
                lines->push_back(
                    {P3{g.a.x + s * nx, g.a.y + s * ny, 0}, P3{g.b.x + s * nx, g.b.y + s * ny, 0}});
        }
    }
    void StepCircles(std::vector<Circle>* circles) const override
    {
        if (rise > 0 || half == 0) return;
        for (size_t i : candidates)
            for (const P3* p : {&segments[i].a, &segments[i].b})
                circles->push_back({p->x, p->y, half});
    }

protected:
    bool Design(double, double, double*) const override { return false; }
    Surfaces Slope(double x, double y) const override
    {
        double best = kInf, zq = 0;
        int nearest = -1;
        for (size_t i : candidates) {
            double t = 0;
            const double d = PointToSegment(x, y, segments[i].a, segments[i].b, &t);
            if (d < best)
                best = d, zq = segments[i].a.z + t * (segments[i].b.z - segments[i].a.z),
                nearest = int(i);
        }
        Surfaces s;
        s.nearest = nearest;
        if (best <= half)
            s.cut = zq;
        else if (rise > 0)
            s.cut = zq + (best - half) * rise;
        return s;
    }
    double half, rise;
};

// A ditch of a drawn section: with q the nearest path point and s the
// distance to it (positive left of the path), C = z(q) + y(s), y the
// section's underside, none beyond the section's sides nor past the path's
// ends (cut off square). The path's heights are those of the ground the
// section's origin stands on.
class ProfileDitchBody : public Body {
public:
    ProfileDitchBody(const std::vector<P3>& path, std::vector<P2> underside)
        : underside(std::move(underside))
    {
        fills = false;
        SetBorder({Part{path, 0, 0}});
        double deepest = 0;
        for (const P2& u : this->underside) deepest = std::min(deepest, u.y);
        low += deepest;
        margin = std::max(-this->underside.front().x, this->underside.back().x);
    }

    // Where the section stops, its cut steps up to the ground: along both
    // its sides, and across the path's square ends.
    void StepLines(std::vector<std::array<P3, 2>>* lines) const override
    {
        Body::StepLines(lines);
        const double right = underside.front().x, left = underside.back().x;
        for (size_t i : candidates) {
            const Segment& g = segments[i];
            const double l = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
            if (l == 0) continue;
            const double nx = -(g.b.y - g.a.y) / l, ny = (g.b.x - g.a.x) / l;
            const auto at = [&](const P3& p, double s) { return P3{p.x + s * nx, p.y + s * ny, 0}; };
            for (const double s : {right, left}) lines->push_back({at(g.a, s), at(g.b, s)});
            if (g.index == 0) lines->push_back({at(g.a, right), at(g.a, left)});
            if (g.index + 2 == g.part->line.size())
                lines->push_back({at(g.b, right), at(g.b, left)});
        }
    }
    void StepCircles(std::vector<Circle>* circles) const override
    {
        for (size_t i : candidates)
            for (const P3* p : {&segments[i].a, &segments[i].b})
                for (const double r : {-underside.front().x, underside.back().x})
                    if (r > 0) circles->push_back({p->x, p->y, r});
    }

protected:
    bool Design(double, double, double*) const override { return false; }
    Surfaces Slope(double x, double y) const override
    {
        double best = kInf, zq = 0, along = 0;
        int nearest = -1;
        for (size_t i : candidates) {
            double t = 0;
            const double d = PointToSegment(x, y, segments[i].a, segments[i].b, &t);
            if (d < best)
                best = d, zq = segments[i].a.z + t * (segments[i].b.z - segments[i].a.z),
                nearest = int(i), along = t;
        }
        Surfaces out;
        out.nearest = nearest;
        if (nearest < 0) return out;
        const Segment& g = segments[size_t(nearest)];
        const double dx = g.b.x - g.a.x, dy = g.b.y - g.a.y;
        const double dot = (x - g.a.x) * dx + (y - g.a.y) * dy;
        if ((g.index == 0 && along == 0 && dot < 0) ||
            (g.index + 2 == g.part->line.size() && along == 1 && dot > dx * dx + dy * dy))
            return out;
        const double s = dx * (y - g.a.y) - dy * (x - g.a.x) > 0 ? best : -best;
        for (size_t k = 0; k + 1 < underside.size(); ++k) {
            const P2 &u = underside[k], &v = underside[k + 1];
            if (s >= u.x && s <= v.x) {
                out.cut = zq + u.y + (s - u.x) / (v.x - u.x) * (v.y - u.y);
                break;
            }
        }
        return out;
    }
    std::vector<P2> underside;
};

// ---- A triangulated surface read from a plan, binned for rasterising.

struct Tri {
    P3 a, b, c;
    Box box;
};

class TriSet {
public:
    TriSet(const PlanContours& plan, double dx, double dy, double cell) : cell(cell)
    {
        for (const PlanTriangle& t : plan.triangles) {
            Tri tri{{t.x[0] + dx, t.y[0] + dy, t.z[0]},
                    {t.x[1] + dx, t.y[1] + dy, t.z[1]},
                    {t.x[2] + dx, t.y[2] + dy, t.z[2]},
                    {}};
            for (const P3* p : {&tri.a, &tri.b, &tri.c}) {
                tri.box.Add(p->x, p->y), all.Add(p->x, p->y);
                low = std::min(low, p->z), high = std::max(high, p->z);
            }
            tris.push_back(tri);
        }
        columns = size_t(std::max(0.0, std::floor((all.x1 - all.x0) / cell))) + 1;
        rows = size_t(std::max(0.0, std::floor((all.y1 - all.y0) / cell))) + 1;
        bins.resize(columns * rows);
        for (size_t i = 0; i < tris.size(); ++i) {
            const Box& b = tris[i].box;
            for (size_t cy = Row(b.y0); cy <= Row(b.y1); ++cy)
                for (size_t cx = Column(b.x0); cx <= Column(b.x1); ++cx)
                    bins[cy * columns + cx].push_back(i);
        }
    }

    // The triangles meeting a box, and their heights' range.
    std::vector<size_t> Meeting(const Box& box, double* zlo, double* zhi) const
    {
        std::vector<size_t> out;
        if (!all.Meets(box)) return out;
        for (size_t cy = Row(box.y0); cy <= Row(box.y1); ++cy)
            for (size_t cx = Column(box.x0); cx <= Column(box.x1); ++cx)
                for (size_t i : bins[cy * columns + cx])
                    if (tris[i].box.Meets(box)) out.push_back(i);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        for (size_t i : out)
            for (const P3* p : {&tris[i].a, &tris[i].b, &tris[i].c})
                *zlo = std::min(*zlo, p->z), *zhi = std::max(*zhi, p->z);
        return out;
    }

    // Heights at the points x0 + i h, y0 + j h (i < n, j < n) of the
    // triangles given; NaN where none holds a point.
    void Raster(const std::vector<size_t>& which, double x0, double y0, double h, int n,
                std::vector<double>* z) const
    {
        z->assign(size_t(n) * n, NAN);
        for (size_t k : which) {
            const Tri& t = tris[k];
            const int i0 = std::max(0, int(std::ceil((t.box.x0 - x0) / h - 1e-9)));
            const int i1 = std::min(n - 1, int(std::floor((t.box.x1 - x0) / h + 1e-9)));
            const int j0 = std::max(0, int(std::ceil((t.box.y0 - y0) / h - 1e-9)));
            const int j1 = std::min(n - 1, int(std::floor((t.box.y1 - y0) / h + 1e-9)));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) {
                    double v = 0;
                    if (InTriangle(t.a, t.b, t.c, x0 + i * h, y0 + j * h, &v))
                        (*z)[size_t(j) * n + i] = v;
                }
        }
    }

    // The edges of one triangle only: the outline.
    std::vector<std::array<P3, 2>> Outline() const
    {
        std::map<std::array<double, 4>, std::pair<int, std::array<P3, 2>>> edges;
        for (const Tri& t : tris)
            for (const auto& [p, q] : {std::pair{t.a, t.b}, {t.b, t.c}, {t.c, t.a}}) {
                const bool flip = std::tie(p.x, p.y) > std::tie(q.x, q.y);
                const P3& a = flip ? q : p;
                const P3& b = flip ? p : q;
                auto& e = edges[{a.x, a.y, b.x, b.y}];
                ++e.first, e.second = {a, b};
            }
        std::vector<std::array<P3, 2>> out;
        for (const auto& [key, e] : edges)
            if (e.first == 1) out.push_back(e.second);
        return out;
    }

    double Z(double x, double y) const
    {
        if (x < all.x0 || x > all.x1 || y < all.y0 || y > all.y1) return NAN;
        for (size_t i : bins[Row(y) * columns + Column(x)]) {
            double z = 0;
            if (InTriangle(tris[i].a, tris[i].b, tris[i].c, x, y, &z)) return z;
        }
        return NAN;
    }

    Box all;
    double low = kInf, high = -kInf;

private:
    size_t Column(double x) const
    {
        return std::min(columns - 1, size_t(std::max(0.0, (x - all.x0) / cell)));
    }
    size_t Row(double y) const
    {
        return std::min(rows - 1, size_t(std::max(0.0, (y - all.y0) / cell)));
    }
    std::vector<Tri> tris;
    double cell;
    size_t columns = 1, rows = 1;
    std::vector<std::vector<size_t>> bins;
};

// ---- Random layouts.

class Random {
public:
    explicit Random(uint64_t seed) : engine(seed * 0x9E3779B97F4A7C15ull + 12345) {}
    double Uniform(double a, double b)
    {
        return a + (b - a) * double(engine() >> 11) * (1.0 / 9007199254740992.0);
    }
    int Int(int a, int b) { return a + int(engine() % uint64_t(b - a + 1)); }
    bool Chance(double p) { return Uniform(0, 1) < p; }

private:
    std::mt19937_64 engine;
};

enum class Kind { Plateau, SlopedPlateau, Road, Railway, Sidewalk, Ditch };
const char* const kKindNames[] = {"plateau", "sloped plateau", "road",
                                  "railway", "sidewalk",       "ditch"};

// One earthwork as the user lays it out.
struct Earthwork {
    Kind kind;
    std::string id;
    std::vector<P2> line;  // outline, road line, ditch path, sidewalk line
    double level = 0, slope = 0;
    P2 from{}, towards{};  // a sloped plateau's slope line
    double width = 0;
    double cutAngle = 60, fillAngle = 45;  // plateau
    double angles[4] = {60, 45, 60, 45};   // left cut, left fill, right cut, right fill
    P2 side{};                             // a sidewalk's side
    double top = 3, bottom = 1, depth = 1;  // a ditch's section
    // A ditch of a section from the profile manager: its underside from
    // left to right across the drawing (x positive lies left of the line),
    // its ends on the ground (y 0); empty for the simple section above.
    std::vector<P2> profile;
    P2 moved{0, 0};  // dragged by this once laid
};

std::string Fixed(double v, int digits = 3)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
}

std::string Coordinates(const std::vector<P2>& points)
{
    std::string text;
    for (const P2& p : points) text += " " + Fixed(p.x) + " " + Fixed(p.y);
    return text;
}

// The dialogs' check boxes keep their state from one placement to the
// next: what the scenario has set so far.
struct DialogState {
    bool sloping = false, secondTrack = false;
    int profiles = 0;  // made in the profile manager so far
};

// A curb the user sets along a line on the side pointed at: the terrain
// cuts it, and it changes no height.
struct Curb {
    std::vector<P2> line;
    P2 side{};
    double height = 0.15;
};

std::string Lines(const Earthwork& e, DialogState* state)
{
    const std::string id = "type id \"" + e.id + "\" click ok\n";
    switch (e.kind) {
        case Kind::Plateau:
        case Kind::SlopedPlateau: {
            const bool sloped = e.kind == Kind::SlopedPlateau;
            const bool was = state->sloping;
            state->sloping = sloped;
            return "click earthmoving-palette hatch\ndraw" + Coordinates(e.line) +
                   "\nshift-click mesh 1\nanswer plateau-settings " +
                   (sloped != was ? "click sloping " : "") +
                   (sloped ? "type slope " + Fixed(e.slope, 2) + " " : "") + "type level " +
                   Fixed(e.level, 2) + " type cut-angle " + Fixed(e.cutAngle, 0) +
                   " type fill-angle " + Fixed(e.fillAngle, 0) + " " + id +
                   (sloped ? "point" + Coordinates({e.from}) + "\npoint" +
                                 Coordinates({e.towards}) + "\n"
                           : "") +
                   "click earthmoving-palette plateau\n";
        }
        case Kind::Road:
        case Kind::Railway: {
            const std::string kind = e.kind == Kind::Road ? "road" : "railway";
            return "click earthmoving-palette polygon\ndraw" + Coordinates(e.line) +
                   "\nshift-click mesh 1\nanswer " + kind + "-settings type width " +
                   Fixed(e.width, 1) + " click " + kind + "-centred " +
                   (e.kind == Kind::Railway && !std::exchange(state->secondTrack, true)
                        ? "click second-track "
                        : "") +
                   "type left-cut-angle " + Fixed(e.angles[0], 0) + " type left-fill-angle " +
                   Fixed(e.angles[1], 0) + " type right-cut-angle " + Fixed(e.angles[2], 0) +
                   " type right-fill-angle " + Fixed(e.angles[3], 0) + " " + id +
                   "click earthmoving-palette " + kind + "\n";
        }
        case Kind::Sidewalk:
            return "click earthmoving-palette polygon\ndraw" + Coordinates(e.line) +
                   "\nshift-click mesh 1\nanswer sidewalk-settings type width " +
                   Fixed(e.width, 1) + " " + id + "point" + Coordinates({e.side}) +
                   "\nclick earthmoving-palette sidewalk\n";
        case Kind::Ditch: {
            const std::string line = "click earthmoving-palette polygon\ndraw" +
                                     Coordinates(e.line) + "\nshift-click mesh 1\n";
            if (!e.profile.empty())
                return "profile \"" + e.id + "\"" + Coordinates(e.profile) + "\n" + line +
                       "answer ditch-settings click profile-from-manager pick profile " +
                       std::to_string(++state->profiles) + " " + id +
                       "click earthmoving-palette ditch\n";
            return line + "answer ditch-settings click simple-geometry type top-width " +
                   Fixed(e.top, 1) + " type bottom-width " + Fixed(e.bottom, 1) + " type depth " +
                   Fixed(e.depth, 1) + " " + id + "click earthmoving-palette ditch\n";
        }
    }
    return {};
}

struct Terrain {
    const char* name;
    const char* file;
    std::string lines;
};

const Terrain& SurveyTerrain()
{
    static const Terrain t{"survey", "data.txt", surveyterrain::kLines};
    return t;
}

const Terrain& GridTerrain()
{
    static const Terrain t{"grid", "hugo_site.asc", gridterrain::kLines};
    return t;
}

std::string ScenarioText(const Terrain& terrain, const std::vector<Earthwork>& earthworks,
                         const std::vector<Curb>& curbs)
{
    std::string text =
        terrain.lines + "plan C:\\Output\\ground.svg\nclick main-palette earthmoving\n";
    for (const Curb& c : curbs)
        text += "click earthmoving-palette polygon\ndraw" + Coordinates(c.line) +
                "\nshift-click mesh 1\nanswer curb-settings type height " + Fixed(c.height, 2) +
                " click ok\npoint" + Coordinates({c.side}) + "\nclick earthmoving-palette curb\n";
    DialogState state;
    // A plan before each earthwork but the first: the terrain it measures.
    for (const Earthwork& e : earthworks)
        text += (&e == &earthworks.front() ? "" : "plan C:\\Output\\before-" + e.id + ".svg\n") +
                Lines(e, &state);
    // The last one dragged by its result object, the last object laid but
    // the contour lines placed anew after it: its other objects go along.
    const Earthwork& last = earthworks.back();
    if (last.moved.x != 0 || last.moved.y != 0) {
        size_t objects = curbs.size();
        for (const Earthwork& e : earthworks) objects += e.kind == Kind::Ditch ? 2 : 3;
        text += "deselect\nselect object " + std::to_string(objects) + "\ndrag " +
                Fixed(last.moved.x) + " " + Fixed(last.moved.y) + "\n";
    }
    return text +
           "deselect\nclick main-palette parameters\nclick calculation-palette calculate\n"
           "report\nplan C:\\Output\\graded.svg\nrelease\n";
}

// The generator: heights of the bare ground (NaN off it) and its box, in
// national coordinates.
struct Site {
    std::function<double(double, double)> ground;
    Box box;
};

P2 Along(P2 p, double heading, double length)
{
    return {p.x + length * std::cos(heading), p.y + length * std::sin(heading)};
}

double SegmentGap(P2 a, P2 b, P2 c, P2 d)
{
    const P3 A{a.x, a.y, 0}, B{b.x, b.y, 0}, C{c.x, c.y, 0}, D{d.x, d.y, 0};
    // Crossing segments: no gap.
    auto orient = [](P2 p, P2 q, P2 r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    if (orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0) return 0;
    return std::min(
        {PointToSegment(a.x, a.y, C, D, nullptr), PointToSegment(b.x, b.y, C, D, nullptr),
         PointToSegment(c.x, c.y, A, B, nullptr), PointToSegment(d.x, d.y, A, B, nullptr)});
}

// A path of legs from a start, turning up to maxTurn degrees, its legs long
// enough for the edges' corners at half the width and apart from each other.
std::vector<P2> RandomPath(Random& random, P2 start, int legs, double maxTurn, double shortest,
                           double longest, double halfWidth)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::vector<P2> path{start};
        std::vector<double> turns(legs + 1, 0.0);
        for (int i = 1; i < legs; ++i) turns[i] = random.Uniform(-maxTurn, maxTurn) * kPi / 180;
        double heading = random.Uniform(0, 2 * kPi);
        bool fine = true;
        for (int i = 0; i < legs && fine; ++i) {
            heading += turns[i];
            // Each corner's offset runs halfWidth tan(turn / 2) along the leg.
            const double inset = halfWidth * (std::tan(std::abs(turns[i]) / 2) +
                                              std::tan(std::abs(turns[i + 1]) / 2));
            const double length = random.Uniform(shortest, longest) + inset;
            path.push_back(Along(path.back(), heading, length));
        }
        // Legs apart from the ones not next to them.
        for (size_t i = 0; i + 1 < path.size() && fine; ++i)
            for (size_t j = i + 2; j + 1 < path.size() && fine; ++j)
                fine = SegmentGap(path[i], path[i + 1], path[j], path[j + 1]) > 4 * halfWidth + 10;
        if (fine) return path;
    }
    return {start, Along(start, 0, shortest)};
}

// A point of the terrain, well inside it or near its outline.
P2 RandomPlace(Random& random, const Site& site, bool onOutline)
{
    for (int attempt = 0; attempt < 5000; ++attempt) {
        const P2 p{random.Uniform(site.box.x0, site.box.x1),
                   random.Uniform(site.box.y0, site.box.y1)};
        if (std::isnan(site.ground(p.x, p.y))) continue;
        bool inside = true;
        for (int k = 0; k < 8 && inside; ++k) {
            const P2 q = Along(p, k * kPi / 4, 40);
            inside = !std::isnan(site.ground(q.x, q.y));
        }
        if (inside != onOutline) return p;
    }
    return {0.5 * (site.box.x0 + site.box.x1), 0.5 * (site.box.y0 + site.box.y1)};
}

Earthwork RandomEarthwork(Random& random, const Site& site, Kind kind, P2 at, double scale,
                          double fallback, const std::string& id)
{
    Earthwork e;
    e.kind = kind;
    e.id = id;
    const double g = std::isnan(site.ground(at.x, at.y)) ? fallback : site.ground(at.x, at.y);
    // Slopes from 25 to 75 degrees, now and then upright (90: no slope).
    auto angle = [&random] {
        return random.Chance(0.1) ? 90.0 : std::round(random.Uniform(25, 75));
    };
    switch (kind) {
        case Kind::Plateau:
        case Kind::SlopedPlateau: {
            // A turned rectangle, or a star of five or six corners (may be
            // concave).
            const double turn = random.Uniform(0, 2 * kPi);
            if (random.Chance(0.5)) {
                const double a = random.Uniform(20, 60) * scale, b = random.Uniform(20, 60) * scale;
                for (const auto& c : {std::array<double, 2>{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
                    e.line.push_back(
                        {at.x + c[0] * a * std::cos(turn) - c[1] * b * std::sin(turn),
                         at.y + c[0] * a * std::sin(turn) + c[1] * b * std::cos(turn)});
            } else {
                const int corners = random.Int(5, 6);
                for (int k = 0; k < corners; ++k)
                    e.line.push_back(
                        Along(at, turn + 2 * kPi * (k + random.Uniform(-0.25, 0.25)) / corners,
                              random.Uniform(20, 60) * scale));
            }
            e.level = std::round((g + random.Uniform(-4, 4)) * 100) / 100;
            e.cutAngle = angle(), e.fillAngle = angle();
            if (kind == Kind::SlopedPlateau) {
                e.slope = std::round(random.Uniform(1, 8) * 100) / 100;
                e.from = at;
                e.towards = Along(at, random.Uniform(0, 2 * kPi), 30);
            }
            break;
        }
        case Kind::Road:
        case Kind::Railway: {
            e.width = kind == Kind::Road ? std::round(random.Uniform(5, 10)) : 4.0;
            const int legs = random.Int(2, 8);
            // The path starts so that its middle lies near the place.
            e.line = RandomPath(random, at, legs, 150, 30 * scale, 70 * scale, e.width / 2);
            const P2 mid = e.line[e.line.size() / 2];
            for (P2& p : e.line) p.x += at.x - mid.x, p.y += at.y - mid.y;
            for (double& a : e.angles) a = angle();
            break;
        }
        case Kind::Sidewalk: {
            e.width = std::round(random.Uniform(1.5, 3) * 10) / 10;
            const double heading = random.Uniform(0, 2 * kPi),
                         length = random.Uniform(30, 80) * scale;
            e.line = {Along(at, heading + kPi, length / 2), Along(at, heading, length / 2)};
            e.side = Along(at, heading + (random.Chance(0.5) ? 1 : -1) * kPi / 2, e.width / 2);
            break;
        }
        case Kind::Ditch: {
            // A ditch measures the ground at its points: it lies on the
            // terrain (off it the tool refuses with an error), near the
            // place if it can, else well inside.
            P2 centre = at;
            for (int attempt = 0; attempt < 200; ++attempt) {
                if (attempt == 100) centre = RandomPlace(random, site, false);
                e.line =
                    RandomPath(random, centre, random.Int(2, 5), 120, 20 * scale, 50 * scale, 2);
                const P2 mid = e.line[e.line.size() / 2];
                bool on = true;
                for (P2& p : e.line) {
                    p.x += centre.x - mid.x, p.y += centre.y - mid.y;
                    for (int k = 0; k < 8; ++k) {
                        const P2 q = Along(p, k * kPi / 4, 3);
                        on = on && !std::isnan(site.ground(q.x, q.y));
                    }
                }
                if (on) break;
            }
            break;
        }
    }
    return e;
}

// A case: one to three earthworks, the later ones laid over the first.
std::vector<Earthwork> RandomLayout(uint64_t seed, const Site& site, double scale, bool* outline,
                                    std::vector<Curb>* curbs)
{
    Random random(seed);
    const int count = random.Chance(0.4) ? 1 : random.Int(2, 3);
    *outline = random.Chance(0.3);
    const P2 at = RandomPlace(random, site, *outline);
    std::vector<Earthwork> earthworks;
    for (int k = 0; k < count; ++k) {
        const Kind kind = Kind(random.Int(0, 5));
        const P2 here =
            k == 0 ? at : Along(at, random.Uniform(0, 2 * kPi), random.Uniform(0, 25) * scale);
        earthworks.push_back(RandomEarthwork(random, site, kind, here, scale,
                                             site.ground(at.x, at.y), "E" + std::to_string(k + 1)));
    }
    // Drawn apart, so that every seed keeps its layout: a ditch's section
    // (its half top, mitred at a turn of 120 degrees, stays within the 3 m
    // the path keeps on the terrain), now and then upright, or one drawn in
    // the profile manager; curbs; the last road or railway dragged once
    // laid, which keeps its heights.
    Random more(seed * 7919 + 17);
    const auto tenths = [&more](double a, double b) {
        return std::round(more.Uniform(a, b) * 10) / 10;
    };
    for (Earthwork& e : earthworks)
        if (e.kind == Kind::Ditch) {
            e.top = tenths(1.2, 3.0);
            e.bottom = more.Chance(0.15) ? e.top : tenths(0, e.top - 0.4);
            e.depth = tenths(0.5, 2.0);
            // Or a section of the user's own, up to 1.5 m to either side,
            // its bottom flat or tilted.
            if (more.Chance(0.35)) {
                const double right = -tenths(0.8, 1.5), left = tenths(0.8, 1.5);
                const double deep = -tenths(0.4, 1.5);
                e.profile = {{right, 0},
                             {right + tenths(0.2, 0.6), deep},
                             {left - tenths(0.2, 0.6), deep + tenths(0, 0.4)},
                             {left, 0}};
            }
        }
    // Now and then a curb or two across the place, laid first.
    for (int k = more.Chance(0.3) ? more.Int(1, 2) : 0; k > 0; --k) {
        const P2 from = Along(at, more.Uniform(0, 2 * kPi), more.Uniform(0, 30) * scale);
        const double heading = more.Uniform(0, 2 * kPi);
        Curb c;
        c.line = {from, Along(from, heading, more.Uniform(20, 50) * scale)};
        c.line.push_back(Along(c.line.back(), heading + more.Uniform(-1, 1), 20 * scale));
        c.side = Along(from, heading + kPi / 2, 1);
        c.side = Along(c.side, heading, 2);
        c.height = tenths(1, 3) / 10;
        curbs->push_back(c);
    }
    Earthwork& last = earthworks.back();
    if ((last.kind == Kind::Road || last.kind == Kind::Railway) && more.Chance(0.4))
        last.moved = {std::round(more.Uniform(-12, 12)), std::round(more.Uniform(-12, 12))};
    return earthworks;
}

// ---- Playing a case.

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string HostProgram()
{
    const char* other = std::getenv("LV_HOST_BIN");
    return other != nullptr && *other != 0 ? other : LV_HOST_PROGRAM;
}

// How long the host program may play one case, in seconds: a case it
// does not finish in that time misses.
int PlayCap()
{
    const char* cap = std::getenv("LV_GRADED_CAP");
    const int seconds = cap != nullptr ? std::atoi(cap) : 0;
    return seconds > 0 ? seconds : 300;
}

// Plays the scenario in the folder: the exit status (kTimedOut past the
// cap); the transcript in folder/stdout.txt.
constexpr int kTimedOut = -2;
int Play(const fs::path& folder, const std::string& text)
{
    fs::create_directories(folder / "out");
    fs::create_directories(folder / "tmp");
    std::ofstream(folder / "case.scenario") << text;
    const std::string command =
        "TMPDIR='" + (folder / "tmp").string() + "' timeout -s KILL " + std::to_string(PlayCap()) +
        " '" + HostProgram() + "' --raw --plan-triangles --out '" + (folder / "out").string() +
        "' '" + (folder / "case.scenario").string() + "' >'" + (folder / "stdout.txt").string() +
        "' 2>'" + (folder / "stderr.txt").string() + "'";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status)) return -1;
    // timeout exits 137 when it kills the program.
    return WEXITSTATUS(status) == 137 ? kTimedOut : WEXITSTATUS(status);
}

struct Row {
    std::string id;
    double fill = 0, cut = 0;
};

// The last report's volume rows, newest first.
std::vector<Row> PrintedRows(const std::string& out)
{
    std::vector<Row> rows;
    const size_t table = out.rfind("  volumes:\n");
    if (table == std::string::npos) return rows;
    std::istringstream in(out.substr(table + 11));
    for (std::string line; std::getline(in, line) && line.rfind("    ", 0) == 0;) {
        const size_t on = line.find(" on "), fill = line.find(": fill "),
                     cut = line.find(" m3, cut ");
        if (on == std::string::npos || fill == std::string::npos || cut == std::string::npos) break;
        rows.push_back({line.substr(4, on - 4), std::stod(line.substr(fill + 7)),
                        std::stod(line.substr(cut + 9))});
    }
    return rows;
}

// ---- The outcome of a case.

enum Place { kCore, kSlope, kGround, kPlaces };
const char* const kPlaceNames[] = {"core", "slope", "ground"};

struct Outcome {
    std::string what;     // the case in words
    std::string failure;  // a case that could not be judged
    double worst[kPlaces] = {0, 0, 0};
    std::string where[kPlaces];
    double area[kPlaces] = {0, 0, 0};  // m2 off by more than the tolerance
    size_t uncovered = 0;              // points on one surface and off the other
    size_t gaps = 0;                   // points of a deck's ring no triangle holds
    std::vector<std::string> contours;
    size_t insidePlatform = 0;
    // Relative misses of the printed volumes: against the oracle, and the
    // plan's integral against the printed totals.
    double volumeMiss = 0, planVolumeMiss = 0;
    std::string volumeText, planVolumeText;
    double playSeconds = 0;
};

// What a walk over the terrain finds: how the plan misses the oracle per
// kind of place; the oracle's fill and cut per body on cells of 0.125 m
// ([0]) and on blocks of four of them ([1]); the plan's own fill and cut
// against the ground.
struct Walked {
    double worst[kPlaces] = {0, 0, 0};
    std::string where[kPlaces];
    double area[kPlaces] = {0, 0, 0};
    size_t uncovered = 0;
    std::vector<double> fill[2], cut[2];
    double planFill = 0, planCut = 0;
    bool interacting = false;
    // A body's fill or cut on the finer (r = 0) or coarser (1) cells.
    double Volume(bool fills, int r, size_t k) const
    {
        const std::vector<double>* v = fills ? fill : cut;
        return v[r][k];
    }
    // The finer figure's error shrinks with the square of the points'
    // spacing: a third of what the two figures differ by, which the
    // estimate takes off and the check allows for.
    double Error(bool fills, size_t k) const
    {
        const std::vector<double>* v = fills ? fill : cut;
        return std::abs(v[0][k] - v[1][k]) / 3;
    }
    double Estimate(bool fills, size_t k) const
    {
        const std::vector<double>* v = fills ? fill : cut;
        return v[0][k] + (v[0][k] - v[1][k]) / 3;
    }
};

// Beside an upright side the plan's triangles stand steep: within 1.6 cm
// of a step any height it spans, added to low and high. A step is a jump
// between points 2 mm apart that no slope makes (none here rises more than
// 5 in 1), however low; at(x, y) is the oracle's height (NaN off the
// ground).
template <class At>
void StepSpan(double x, double y, const At& at, double* low, double* high)
{
    for (const auto& d :
         {std::array<double, 2>{1, 0}, {0, 1}, {0.7071, 0.7071}, {0.7071, -0.7071}}) {
        double before = NAN;
        for (int s = -8; s <= 8; ++s) {
            const double w = at(x + 0.002 * s * d[0], y + 0.002 * s * d[1]);
            if (std::abs(w - before) > 0.012)
                *low = std::min({*low, w, before}), *high = std::max({*high, w, before});
            before = w;
        }
    }
}

// The oracle's cell where a body can reach (LV_GRADED_CELL, 0.125 m by
// default), twice that elsewhere: a finer one tells whether a printed
// volume or the oracle misses.
double FineCell()
{
    const char* cell = std::getenv("LV_GRADED_CELL");
    const double h = cell != nullptr ? std::atof(cell) : 0.0;
    return h > 0 && h <= 0.125 ? h : 0.125;
}

// Walks tiles of 8 m over both surfaces (in the bare plan's frame; ox, oy
// its corner, for the places told).
Walked Walk(const TriSet& groundSet, const TriSet& gradedSet,
            const std::vector<std::unique_ptr<Body>>& bodies, double ox, double oy)
{
    Walked o;
    for (int r = 0; r < 2; ++r)
        o.fill[r].assign(bodies.size(), 0.0), o.cut[r].assign(bodies.size(), 0.0);
    Box all = groundSet.all;
    all.Add(gradedSet.all.x0, gradedSet.all.y0), all.Add(gradedSet.all.x1, gradedSet.all.y1);
    constexpr double kTile = 8.0;
    const double fineCell = FineCell();
    const std::vector<std::array<P3, 2>> outline = groundSet.Outline();
    const double X0 = std::floor(all.x0 / kTile) * kTile, Y0 = std::floor(all.y0 / kTile) * kTile;
    std::vector<double> gz, pz, az, corner, centre;
    std::vector<int> points;
    std::vector<bool> divided;
    std::vector<Body*> acting;
    std::vector<size_t> actingIndex;
    // Each acting body's border segment nearest the point last applied,
    // and at the tile's cells' corners.
    std::vector<int> nearestIds, cornerIds;
    // The links applied at a point: the graded height; each body's fill
    // and cut there added at the weight given.
    const auto apply = [&](double x, double y, double g, double weight, int r, int* changers,
                           bool* core) {
        double z = g;
        for (size_t a = 0; a < acting.size(); ++a) {
            const Surfaces s = acting[a]->At(x, y);
            nearestIds[a] = s.nearest;
            const size_t k = actingIndex[a];
            bool changed = false;
            if (acting[a]->cuts && s.cut < z) {
                if (r >= 0) o.cut[r][k] += (z - s.cut) * weight;
                z = s.cut, changed = true;
            }
            if (acting[a]->fills && s.fill > z) {
                if (r >= 0) o.fill[r][k] += (s.fill - z) * weight;
                z = s.fill, changed = true;
            }
            if (changed)
                ++*changers, *core = s.core;
            else if (s.core && z == s.cut)
                *core = true;
        }
        return z;
    };
    // A cell that bends or steps is weighed at m x m points; a square of
    // them that a line the height may step across crosses is cut along it
    // and each piece weighed at its centroid, so that the step counts where
    // it lies rather than at the nearest point, which would err by the
    // step's height times a fraction of the points' spacing along it.
    std::vector<std::array<P3, 2>> lines;
    std::vector<const std::array<P3, 2>*> nearLines;
    // A circle it may step across cuts a square along the chord between
    // the points where it crosses the square's edges, which strays from the
    // arc by the square's width squared over eight radii.
    std::vector<Circle> circles;
    std::vector<const Circle*> nearCircles;
    std::vector<P2> crossed;
    std::vector<Polygon> pieces, split;
    // Across a divide (where the border segment nearest a point changes,
    // and a slope may jump) each square is also cut along the chord
    // between the points where its edges cross it, found by bisection.
    std::vector<std::array<P3, 2>> chords;
    const auto divide = [&](const Polygon& square) {
        chords.clear();
        for (const Body* b : acting) {
            std::array<int, 4> ids;
            for (size_t c = 0; c < 4; ++c) ids[c] = b->At(square[c].x, square[c].y).nearest;
            std::vector<P3> crossings;
            for (size_t c = 0; c < 4; ++c) {
                const P2 &u = square[c], &v = square[(c + 1) % 4];
                const int from = ids[c];
                if (from == ids[(c + 1) % 4]) continue;
                double lo = 0, hi = 1;
                for (int k = 0; k < 30; ++k) {
                    const double t = (lo + hi) / 2;
                    (b->At(u.x + t * (v.x - u.x), u.y + t * (v.y - u.y)).nearest == from ? lo
                                                                                         : hi) = t;
                }
                const double t = (lo + hi) / 2;
                crossings.push_back({u.x + t * (v.x - u.x), u.y + t * (v.y - u.y), 0});
            }
            for (size_t c = 0; c + 1 < crossings.size(); c += 2)
                chords.push_back({crossings[c], crossings[c + 1]});
        }
    };
    const auto weigh = [&](double x, double y, double size, int m, bool divided, const auto& at) {
        const double step = size / m;
        nearLines.clear();
        for (const auto& l : lines)
            if (PointToSegment(x, y, l[0], l[1], nullptr) <= size) nearLines.push_back(&l);
        nearCircles.clear();
        for (const Circle& c : circles)
            if (std::abs(std::hypot(x - c.x, y - c.y) - c.r) <= size) nearCircles.push_back(&c);
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < m; ++j) {
                const double sx = x - size / 2 + i * step, sy = y - size / 2 + j * step;
                pieces.assign(
                    1, Polygon{{sx, sy}, {sx + step, sy}, {sx + step, sy + step}, {sx, sy + step}});
                for (const auto* l : nearLines) {
                    split.clear();
                    for (const Polygon& piece : pieces) SplitPolygon(piece, *l, &split);
                    pieces.swap(split);
                }
                for (const Circle* c : nearCircles) {
                    CircleCrossings(
                        {{sx, sy}, {sx + step, sy}, {sx + step, sy + step}, {sx, sy + step}}, *c,
                        &crossed);
                    for (size_t k = 0; k + 1 < crossed.size(); k += 2) {
                        split.clear();
                        const std::array<P3, 2> chord{P3{crossed[k].x, crossed[k].y, 0},
                                                      P3{crossed[k + 1].x, crossed[k + 1].y, 0}};
                        for (const Polygon& piece : pieces) SplitPolygon(piece, chord, &split);
                        pieces.swap(split);
                    }
                }
                if (divided) {
                    divide(pieces.size() == 1 ? pieces.front()
                                              : Polygon{{sx, sy},
                                                        {sx + step, sy},
                                                        {sx + step, sy + step},
                                                        {sx, sy + step}});
                    for (const auto& l : chords) {
                        split.clear();
                        for (const Polygon& piece : pieces) SplitPolygon(piece, l, &split);
                        pieces.swap(split);
                    }
                }
                for (const Polygon& piece : pieces) {
                    double area = 0;
                    const P2 c = Centroid(piece, &area);
                    at(c.x, c.y, area);
                }
            }
    };
    const auto cell = [&](double x, double y, double size, int m, bool divided, int r) {
        int changers = 0;
        bool core = false;
        weigh(x, y, size, m, divided, [&](double px, double py, double area) {
            const double g = groundSet.Z(px, py);
            if (!std::isnan(g)) apply(px, py, g, area, r, &changers, &core);
        });
    };
    for (double tx = X0; tx < all.x1; tx += kTile)
        for (double ty = Y0; ty < all.y1; ty += kTile) {
            const Box tile{tx, ty, tx + kTile, ty + kTile};
            double zlo = kInf, zhi = -kInf, plo = kInf, phi = -kInf;
            const std::vector<size_t> gt = groundSet.Meeting(tile, &zlo, &zhi);
            const std::vector<size_t> pt = gradedSet.Meeting(tile, &plo, &phi);
            if (gt.empty() && pt.empty()) continue;
            acting.clear(), actingIndex.clear();
            for (size_t k = 0; k < bodies.size(); ++k)
                if (!gt.empty() && bodies[k]->Prepare(tile.Grown(0.3), zlo, zhi)) {
                    acting.push_back(bodies[k].get()), actingIndex.push_back(k);
                    zlo = std::min(zlo, bodies[k]->low), zhi = std::max(zhi, bodies[k]->high);
                }
            const size_t A = acting.size();
            nearestIds.assign(A, -1);
            // An even count of cells a side, for the blocks.
            const int n = 2 * std::max(1, int(kTile / (acting.empty() ? 4 : 2) / fineCell + 0.5));
            const double h = kTile / n;
            lines.clear(), circles.clear();
            if (!acting.empty()) {
                for (const Body* b : acting) b->StepLines(&lines), b->StepCircles(&circles);
                std::sort(circles.begin(), circles.end());
                circles.erase(std::unique(circles.begin(), circles.end()), circles.end());
                const Box near = tile.Grown(4 * h);
                for (const auto& e : outline)
                    if (SegmentMeetsBox(e[0], e[1], near)) lines.push_back(e);
            }
            const auto nearStep = [&](double x, double y, double r) {
                for (const auto& l : lines)
                    if (PointToSegment(x, y, l[0], l[1], nullptr) <= r) return true;
                for (const Circle& c : circles)
                    if (std::abs(std::hypot(x - c.x, y - c.y) - c.r) <= r) return true;
                return false;
            };
            groundSet.Raster(gt, tx + h / 2, ty + h / 2, h, n, &gz);
            gradedSet.Raster(pt, tx + h / 2, ty + h / 2, h, n, &pz);
            // Where the change bends inside a cell (a slope meeting the
            // ground, a core's border, a crease), its centre weighs it
            // wrongly by an amount that swings with where the bend crosses:
            // the change at the corners against the centre's finds those
            // cells, which are weighed at 4 x 4 points, and those a step
            // line crosses at 8 x 8. The coarse cells are blocks of 2 x 2
            // fine ones weighed at the same count of points as their finest
            // (or at their centre), so that every point of the coarse pass
            // lies twice as far from the next as in the fine pass: their
            // figures then differ by three times the fine one's error, and
            // the estimate takes that error off.
            corner.assign(size_t(n + 1) * (n + 1), NAN), centre.assign(size_t(n) * n, NAN);
            cornerIds.assign(corner.size() * A, -1);
            if (!acting.empty()) {
                double alo = kInf, ahi = -kInf;
                const std::vector<size_t> around = groundSet.Meeting(tile.Grown(h), &alo, &ahi);
                const auto changes = [&](double x0, double y0, int m, std::vector<double>* c) {
                    groundSet.Raster(around, x0, y0, h, m, &az);
                    for (int j = 0; j < m; ++j)
                        for (int i = 0; i < m; ++i) {
                            const double g = az[size_t(j) * m + i];
                            if (std::isnan(g)) continue;
                            int k = 0;
                            bool core = false;
                            (*c)[size_t(j) * m + i] =
                                apply(x0 + i * h, y0 + j * h, g, 0, -1, &k, &core) - g;
                            if (c == &corner)
                                std::copy(nearestIds.begin(), nearestIds.end(),
                                          cornerIds.begin() + (size_t(j) * m + i) * A);
                        }
                };
                changes(tx, ty, n + 1, &corner);
                changes(tx + h / 2, ty + h / 2, n, &centre);
            }
            // Each fine cell's count of points a side, and whether a divide
            // crosses it.
            points.assign(size_t(n) * n, 1), divided.assign(size_t(n) * n, false);
            if (!acting.empty())
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i) {
                        const double x = tx + (i + 0.5) * h, y = ty + (j + 0.5) * h;
                        const auto cornerAt = [&](int a, int b) {
                            return corner[size_t(b) * (n + 1) + a];
                        };
                        const double middle = centre[size_t(j) * n + i];
                        const double mean = (cornerAt(i, j) + cornerAt(i + 1, j) +
                                             cornerAt(i, j + 1) + cornerAt(i + 1, j + 1)) /
                                            4;
                        int& m = points[size_t(j) * n + i];
                        if (nearStep(x, y, h))
                            m = 8;
                        else if (std::abs(middle - mean) > kBentChange)
                            m = 4;
                        const size_t at[4] = {size_t(j) * (n + 1) + i, size_t(j) * (n + 1) + i + 1,
                                              size_t(j + 1) * (n + 1) + i,
                                              size_t(j + 1) * (n + 1) + i + 1};
                        for (size_t a = 0; a < A; ++a)
                            for (int u = 0; u < 4; ++u)
                                for (int v = u + 1; v < 4; ++v)
                                    if (Body::MayJump(cornerIds[at[u] * A + a],
                                                      cornerIds[at[v] * A + a]))
                                        divided[size_t(j) * n + i] = true, m = 8;
                    }
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const double x = tx + (i + 0.5) * h, y = ty + (j + 0.5) * h;
                    const double g = gz[size_t(j) * n + i], p = pz[size_t(j) * n + i];
                    // The block this cell heads: the coarse pass.
                    int block = 1;
                    bool blockDivided = false;
                    for (int b = j & ~1; b <= (j | 1); ++b)
                        for (int a = i & ~1; a <= (i | 1); ++a)
                            block = std::max(block, points[size_t(b) * n + a]),
                            blockDivided = blockDivided || divided[size_t(b) * n + a];
                    if (!acting.empty() && i % 2 == 0 && j % 2 == 0) {
                        const double bx = x + h / 2, by = y + h / 2;
                        if (block > 1) {
                            cell(bx, by, 2 * h, block, blockDivided, 1);
                        } else if (const double bg = groundSet.Z(bx, by); !std::isnan(bg)) {
                            int c = 0;
                            bool k = false;
                            apply(bx, by, bg, 4 * h * h, 1, &c, &k);
                        }
                    }
                    if (block > 1) cell(x, y, h, block, blockDivided, 0);
                    // The plan's own change, weighed at as many points as
                    // the oracle's where the change bends or steps: near a
                    // step a point may fall on the step's steep triangles or
                    // beside them, and cells across a bend weighed at their
                    // centres err by the bend's change of slope times the
                    // cell's width squared over 24 a metre of it, one way
                    // where the change turns up, the other where it turns
                    // down: a ditch whose sides are weighed finely along
                    // their step lines would keep its bottom's bends'.
                    const auto planAt = [&](double sg, double sp, double area) {
                        if (std::isnan(sg) || std::isnan(sp)) return;
                        o.planFill += std::max(0.0, sp - sg) * area;
                        o.planCut += std::max(0.0, sg - sp) * area;
                    };
                    const int planPoints = points[size_t(j) * n + i];
                    if (planPoints > 1)
                        weigh(x, y, h, planPoints, false, [&](double sx, double sy, double area) {
                            planAt(groundSet.Z(sx, sy), gradedSet.Z(sx, sy), area);
                        });
                    if (std::isnan(g) || std::isnan(p)) {
                        if (std::isnan(g) != std::isnan(p)) ++o.uncovered;
                        if (!std::isnan(g) && block == 1) {
                            int c = 0;
                            bool k = false;
                            apply(x, y, g, h * h, 0, &c, &k);
                        }
                        continue;
                    }
                    int changers = 0;
                    bool core = false;
                    const double z = apply(x, y, g, h * h, block > 1 ? -1 : 0, &changers, &core);
                    o.interacting = o.interacting || changers > 1;
                    if (planPoints == 1) planAt(g, p, h * h);
                    double miss = std::abs(p - z);
                    if (miss <= kTolerance) continue;
                    double low = z, high = z;
                    StepSpan(
                        x, y,
                        [&](double sx, double sy) {
                            const double gd = groundSet.Z(sx, sy);
                            int c = 0;
                            bool k = false;
                            return std::isnan(gd) ? gd : apply(sx, sy, gd, 0, -1, &c, &k);
                        },
                        &low, &high);
                    miss = std::max({0.0, low - p, p - high});
                    if (miss <= kTolerance) continue;
                    const Place place = core ? kCore : z != g ? kSlope : kGround;
                    o.area[place] += h * h;
                    if (miss > o.worst[place]) {
                        o.worst[place] = miss;
                        char text[200];
                        std::snprintf(text, sizeof text, "%.3f %.3f: plan %.3f, oracle %.3f",
                                      x + ox, y + oy, p, z);
                        o.where[place] = text;
                    }
                }
        }
    return o;
}

// Each body's surfaces at points given in national coordinates ("x y;
// x y"), the height after each link and the plan's: where a miss comes
// from.
void Probe(const std::string& at, const TriSet& groundSet, const TriSet& gradedSet,
           const std::vector<std::unique_ptr<Body>>& bodies, double ox, double oy)
{
    if (const size_t next = at.find(';'); next != std::string::npos) {
        Probe(at.substr(0, next), groundSet, gradedSet, bodies, ox, oy);
        Probe(at.substr(next + 1), groundSet, gradedSet, bodies, ox, oy);
        return;
    }
    double x = 0, y = 0;
    if (std::sscanf(at.c_str(), "%lf %lf", &x, &y) != 2) return;
    x -= ox, y -= oy;
    double z = groundSet.Z(x, y);
    std::printf("probe %s: ground %.4f\n", at.c_str(), z);
    const Box spot{x - 0.05, y - 0.05, x + 0.05, y + 0.05};
    for (size_t k = 0; k < bodies.size(); ++k) {
        if (!bodies[k]->Prepare(spot, -1e9, 1e9)) {
            std::printf("  E%zu: out of reach, %.4f\n", k + 1, z);
            continue;
        }
        const Surfaces s = bodies[k]->At(x, y);
        if (bodies[k]->cuts) z = std::min(z, s.cut);
        if (bodies[k]->fills) z = std::max(z, s.fill);
        std::printf("  E%zu: cut %.4f fill %.4f%s, %.4f\n", k + 1, s.cut, s.fill,
                    s.core ? " (core)" : "", z);
    }
    std::printf("  plan %.4f\n", gradedSet.Z(x, y));
}

// The plan against the oracle on a grid of 2 mm within 3 cm of each deck's
// end corners, where an upright end meets the sides' slopes and the cells
// of the walk rarely fall: the worst misses added to the outcome's.
void CheckCorners(const TriSet& groundSet, const TriSet& gradedSet,
                  const std::vector<std::unique_ptr<Body>>& bodies, double ox, double oy,
                  Outcome* o)
{
    const auto oracle = [&](double x, double y, bool* core) {
        double z = groundSet.Z(x, y);
        if (std::isnan(z)) return z;
        const Box spot{x - 0.05, y - 0.05, x + 0.05, y + 0.05};
        *core = false;
        for (const auto& b : bodies) {
            if (!b->Prepare(spot, -1e9, 1e9)) continue;
            const Surfaces s = b->At(x, y);
            const double was = z;
            if (b->cuts) z = std::min(z, s.cut);
            if (b->fills) z = std::max(z, s.fill);
            if (z != was) *core = s.core;
        }
        return z;
    };
    for (const auto& body : bodies) {
        const auto* deck = dynamic_cast<const DeckBody*>(body.get());
        if (deck == nullptr) continue;
        for (const P2& c : deck->Corners())
            for (int i = -15; i <= 15; ++i)
                for (int j = -15; j <= 15; ++j) {
                    const double x = c.x + 0.002 * i + 1e-4, y = c.y + 0.002 * j + 1e-4;
                    bool core = false;
                    const double z = oracle(x, y, &core), p = gradedSet.Z(x, y),
                                 g = groundSet.Z(x, y);
                    if (std::isnan(z) || std::isnan(p)) continue;
                    if (std::abs(p - z) <= kTolerance) continue;
                    double low = z, high = z;
                    StepSpan(
                        x, y,
                        [&](double sx, double sy) {
                            bool k = false;
                            return oracle(sx, sy, &k);
                        },
                        &low, &high);
                    const double miss = std::max({0.0, low - p, p - high});
                    if (miss <= kTolerance) continue;
                    const Place place = core ? kCore : z != g ? kSlope : kGround;
                    if (miss > o->worst[place]) {
                        o->worst[place] = miss;
                        char text[200];
                        std::snprintf(text, sizeof text,
                                      "%.4f %.4f (by an end corner): plan %.3f, oracle %.3f",
                                      x + ox, y + oy, p, z);
                        o->where[place] = text;
                    }
                }
    }
}

// The contour pieces that lie inside a level platform the graded terrain
// shows (the plan moved by dx, dy into the bodies' frame): 5 cm inside its
// outline, and the graded height at its level there and all round within
// 1.5 cm. A later body bounds the platform as its outline does, where its
// slope leaves the level (the level's contour runs along there) or where it
// stands upright (the plan's step).
size_t PiecesInsidePlatforms(const PlanContours& graded, double dx, double dy,
                             const TriSet& groundSet,
                             const std::vector<std::unique_ptr<Body>>& bodies)
{
    size_t inside = 0;
    for (const auto& [level, segments] : graded.levels)
        for (const auto& s : segments) {
            const double x = dx + 0.5 * (s[0] + s[2]), y = dy + 0.5 * (s[1] + s[3]);
            const Box spot{x - 0.05, y - 0.05, x + 0.05, y + 0.05};
            const auto gradedAt = [&](double px, double py) {
                double z = groundSet.Z(px, py);
                for (const auto& other : bodies) {
                    if (!other->Prepare(spot, -1e9, 1e9)) continue;
                    const Surfaces sf = other->At(px, py);
                    if (other->cuts) z = std::min(z, sf.cut);
                    if (other->fills) z = std::max(z, sf.fill);
                }
                return z;
            };
            for (const auto& body : bodies) {
                const Body& b = *body;
                if (!b.level || !InRing(b.ring, x, y)) continue;
                double edge = kInf;
                for (size_t i = 0; i < b.ring.size(); ++i)
                    edge = std::min(edge, PointToSegment(x, y, b.ring[i],
                                                         b.ring[(i + 1) % b.ring.size()], nullptr));
                bool shown = edge >= 0.05 && std::abs(gradedAt(x, y) - b.levelZ) < 1e-9;
                for (const auto& d :
                     {std::array<double, 2>{0.015, 0}, {-0.015, 0}, {0, 0.015}, {0, -0.015}})
                    shown = shown && std::abs(gradedAt(x + d[0], y + d[1]) - b.levelZ) < 1e-9;
                if (shown) ++inside;
            }
        }
    return inside;
}

// Plays one seed and judges it.
Outcome PlaySeed(uint64_t seed, const fs::path& root)
{
    Outcome o;
    const bool survey = seed % 2 == 1;
    const Terrain& terrain = survey ? SurveyTerrain() : GridTerrain();
    const double scale = survey ? 1.5 : 1.0;

    // The bare terrain, once per terrain: the generator's heights.
    static std::mutex bareMutex;
    static std::map<std::string, std::shared_ptr<PlanContours>> bare;
    const fs::path folder = root / ("seed-" + std::to_string(seed));
    fs::create_directories(folder / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / terrain.file, folder / "data" / terrain.file,
                  fs::copy_options::overwrite_existing);
    std::shared_ptr<PlanContours> barePlan;
    {
        const std::lock_guard<std::mutex> lock(bareMutex);
        std::shared_ptr<PlanContours>& plan = bare[terrain.name];
        if (!plan) {
            if (Play(folder, terrain.lines + "plan C:\\Output\\ground.svg\nrelease\n") != 0)
                return o.failure = "the bare terrain did not play", o;
            plan = std::make_shared<PlanContours>(
                planreading::ReadTerrain(ReadFile(folder / "out" / "ground.svg")));
        }
        barePlan = plan;
    }
    const TriSet bareSet(*barePlan, barePlan->originX, barePlan->originY, 8.0);
    const Site site{[&bareSet](double x, double y) { return bareSet.Z(x, y); }, bareSet.all};
    bool outline = false;
    std::vector<Curb> curbs;
    std::vector<Earthwork> earthworks = RandomLayout(seed, site, scale, &outline, &curbs);
    if (const char* only = std::getenv("LV_GRADED_ONLY"); only != nullptr && *only != 0) {
        const size_t k = std::strtoul(only, nullptr, 10);
        if (k >= 1 && k <= earthworks.size()) earthworks = {earthworks[k - 1]};
    }
    o.what = std::string(terrain.name) + ":";
    for (const Earthwork& e : earthworks) o.what += std::string(" ") + kKindNames[int(e.kind)];
    for (const Earthwork& e : earthworks)
        if (!e.profile.empty()) o.what += ", a ditch of a profile";
    if (earthworks.back().moved.x != 0 || earthworks.back().moved.y != 0)
        o.what += ", the last dragged";
    if (!curbs.empty()) o.what += ", " + std::to_string(curbs.size()) + " curb(s) first";
    if (outline) o.what += ", at the outline";

    const auto started = std::chrono::steady_clock::now();
    const int status = Play(folder, ScenarioText(terrain, earthworks, curbs));
    o.playSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string out = ReadFile(folder / "stdout.txt");
    if (status == kTimedOut)
        return o.failure = "the host program did not finish in " + std::to_string(PlayCap()) + " s",
               o;
    if (status != 0)
        return o.failure = "exit " + std::to_string(status) + ": " +
                           out.substr(out.size() > 600 ? out.size() - 600 : 0),
               o;
    const size_t built = out.find("ground.svg");
    // A warning (a road partly off the terrain) is the user's; an error
    // leaves an earthwork out.
    if (const size_t error = out.find("alert \"Error\"", built); error != std::string::npos)
        return o.failure = out.substr(error, 200), o;

    const PlanContours ground = planreading::ReadTerrain(ReadFile(folder / "out" / "ground.svg"));
    const std::string gradedSvg = ReadFile(folder / "out" / "graded.svg");
    const PlanContours graded = planreading::ReadTerrain(gradedSvg);
    if (ground.triangles.empty() || graded.triangles.empty()) return o.failure = "no plan", o;
    // Everything in the bare plan's frame.
    const double ox = ground.originX, oy = ground.originY;
    const TriSet groundSet(ground, 0, 0, 8.0);
    const TriSet gradedSet(graded, graded.originX - ox, graded.originY - oy, 8.0);

    // The bodies, in link order.
    std::vector<std::unique_ptr<Body>> bodies;
    // The drawn lines, in the bare plan's frame.
    const auto edgesOf = [&](const char* cls) {
        return planreading::Edges(gradedSvg, cls, graded.originX - ox, graded.originY - oy);
    };
    const std::vector<planreading::PlanEdge> roadEdges = edgesOf("road-edge"),
                                             railEdges = edgesOf("railway-edge"),
                                             walkEdges = edgesOf("sidewalk-edge"),
                                             ditchPaths = edgesOf("ditch-path");
    // A point as the scenario typed it (to the millimetre): a sloped
    // plateau's line 30 m long turns by its rounding enough to tilt the
    // platform a tenth of a millimetre at its far side.
    auto local = [&](const P2& p) {
        return P2{std::stod(Fixed(p.x)) - ox, std::stod(Fixed(p.y)) - oy};
    };
    auto line3 = [](const planreading::PlanEdge& e) {
        std::vector<P3> l;
        for (size_t i = 0; i < e.points.size() && i < e.z.size(); ++i)
            l.push_back({e.points[i].x, e.points[i].y, e.z[i]});
        return l;
    };
    auto near = [](const planreading::XY& a, P2 b) {
        return std::hypot(a.x - b.x, a.y - b.y) < 1e-3;
    };
    // The terrain where an element measures it: the model the plan drew
    // just before it was laid (the bare ground for the first); off it the
    // height of the outline's nearest point.
    std::unique_ptr<TriSet> before;
    std::vector<std::array<P3, 2>> outlineEdges;
    auto measured = [&](double x, double y) {
        double z = before->Z(x, y);
        if (!std::isnan(z)) return z;
        double best = kInf;
        for (const auto& [a, b] : outlineEdges) {
            double t = 0;
            const double d = PointToSegment(x, y, a, b, &t);
            if (d < best) best = d, z = a.z + t * (b.z - a.z);
        }
        return z;
    };
    for (const Earthwork& e : earthworks) {
        std::vector<P2> line;
        for (const P2& p : e.line) line.push_back(local(p));
        if (&e == &earthworks.front()) {
            before = std::make_unique<TriSet>(ground, 0, 0, 8.0);
        } else {
            const PlanContours plan =
                planreading::ReadTerrain(ReadFile(folder / "out" / ("before-" + e.id + ".svg")));
            if (plan.triangles.empty()) return o.failure = "no plan before " + e.id, o;
            before = std::make_unique<TriSet>(plan, plan.originX - ox, plan.originY - oy, 8.0);
        }
        outlineEdges = before->Outline();
        switch (e.kind) {
            case Kind::Plateau:
            case Kind::SlopedPlateau: {
                const P2 from = local(e.from), to = local(e.towards);
                const double l = std::hypot(to.x - from.x, to.y - from.y);
                const P2 u = l > 0 ? P2{(to.x - from.x) / l, (to.y - from.y) / l} : P2{1, 0};
                bodies.push_back(std::make_unique<PlateauBody>(line, e.level, e.slope, from, u,
                                                               e.cutAngle, e.fillAngle));
                break;
            }
            case Kind::Road:
            case Kind::Railway: {
                // The drawn edges: the left one from the line's first point,
                // the right one stored back to front.
                const auto& edges = e.kind == Kind::Road ? roadEdges : railEdges;
                const double dx = line[1].x - line[0].x, dy = line[1].y - line[0].y,
                             l = std::hypot(dx, dy);
                const P2 start{line[0].x + e.moved.x, line[0].y + e.moved.y};
                const P2 left0{start.x - dy / l * e.width / 2, start.y + dx / l * e.width / 2};
                const P2 right0{start.x + dy / l * e.width / 2, start.y - dx / l * e.width / 2};
                std::vector<P3> left, right;
                for (const auto& edge : edges) {
                    if (edge.points.empty()) continue;
                    if (near(edge.points.front(), left0)) left = line3(edge);
                    if (near(edge.points.back(), right0)) {
                        right = line3(edge);
                        std::reverse(right.begin(), right.end());
                    }
                }
                if (left.size() < 2 || right.size() < 2)
                    return o.failure = "edges of " + e.id + " not drawn", o;
                // Its heights are the terrain's where it was laid, before it
                // was dragged.
                for (auto* edge : {&left, &right})
                    for (P3& q : *edge) q.z = measured(q.x - e.moved.x, q.y - e.moved.y);
                bodies.push_back(std::make_unique<DeckBody>(left, right, 0.0, e.angles[0],
                                                            e.angles[1], e.angles[2], e.angles[3]));
                break;
            }
            case Kind::Sidewalk: {
                // The offset edge and the drawn one, level across, its top
                // 0.15 m above them, upright all round.
                std::vector<P3> drawn, offset;
                // The plan draws the strip's two edges one after the other,
                // the drawn line first or second.
                const auto isDrawn = [&](const planreading::PlanEdge& edge) {
                    return edge.points.size() == 2 && near(edge.points[0], line[0]) &&
                           near(edge.points[1], line[1]);
                };
                for (size_t k = 0; k + 1 < walkEdges.size(); k += 2)
                    if (isDrawn(walkEdges[k]) || isDrawn(walkEdges[k + 1])) {
                        const bool first = isDrawn(walkEdges[k]);
                        drawn = line3(walkEdges[first ? k : k + 1]);
                        offset = line3(walkEdges[first ? k + 1 : k]);
                    }
                if (drawn.size() < 2 || offset.size() < 2)
                    return o.failure = "sidewalk not drawn", o;
                bodies.push_back(std::make_unique<DeckBody>(offset, drawn, 0.15, 0, 0, 0, 0));
                break;
            }
            case Kind::Ditch: {
                std::vector<P3> path;
                for (const auto& p : ditchPaths)
                    if (!p.points.empty() && near(p.points.front(), line[0])) path = line3(p);
                // A drawn section's ditch is drawn as wide as its section,
                // off its line where the section lies to one side: its
                // path is the line drawn.
                if (!e.profile.empty()) {
                    path.clear();
                    for (const P2& q : line) path.push_back({q.x, q.y, 0});
                }
                if (path.size() < 2) return o.failure = "ditch not drawn", o;
                // Each path point takes the lower of the ground's heights at
                // the two edges of the ditch's top (the path offset to
                // either side, mitred at a turn); the channel's bottom lies
                // its depth below.
                const double half = e.top / 2;
                // A drawn section measures the ground at its sides.
                const double toLeft = e.profile.empty() ? half : e.profile.back().x;
                const double toRight = e.profile.empty() ? -half : e.profile.front().x;
                for (size_t i = 0; i < path.size(); ++i) {
                    // The sum of the legs' left normals there, stretched
                    // to the mitre.
                    P2 n{0, 0};
                    double k = 1;
                    for (size_t j = i > 0 ? i - 1 : 0; j <= i && j + 1 < path.size(); ++j) {
                        const double dx = path[j + 1].x - path[j].x, dy = path[j + 1].y - path[j].y;
                        const double l = std::hypot(dx, dy);
                        const P2 m{-dy / l, dx / l};
                        if (j + 1 == i + 1 && i > 0) k = 1 / (1 + n.x * m.x + n.y * m.y);
                        n = {n.x + m.x, n.y + m.y};
                    }
                    double low = kInf;
                    for (const double side : {toLeft, toRight})
                        low = std::min(
                            low, measured(path[i].x + side * k * n.x, path[i].y + side * k * n.y));
                    path[i].z = e.profile.empty() ? low - e.depth : low;
                }
                if (!e.profile.empty())
                    bodies.push_back(std::make_unique<ProfileDitchBody>(path, e.profile));
                else
                    bodies.push_back(std::make_unique<DitchBody>(path, e.top, e.bottom, e.depth));
                break;
            }
        }
    }

    // The printed rows, newest first.
    const std::vector<Row> rows = PrintedRows(out);
    if (rows.size() != earthworks.size())
        return o.failure = "volume rows: " + std::to_string(rows.size()), o;

    if (const char* probe = std::getenv("LV_GRADED_PROBE"); probe != nullptr && *probe != 0)
        Probe(probe, groundSet, gradedSet, bodies, ox, oy);
    const Walked w = Walk(groundSet, gradedSet, bodies, ox, oy);
    for (int k = 0; k < kPlaces; ++k)
        o.worst[k] = w.worst[k], o.where[k] = w.where[k], o.area[k] = w.area[k];
    CheckCorners(groundSet, gradedSet, bodies, ox, oy, &o);
    o.uncovered = w.uncovered;
    const double planFill = w.planFill, planCut = w.planCut;
    const bool interacting = w.interacting;
    for (const auto& b : bodies)
        if (const auto* deck = dynamic_cast<const DeckBody*>(b.get())) o.gaps += deck->gaps;

    // The printed volumes against the oracle's, and against the plan.
    double printedFill = 0, printedCut = 0;
    std::ostringstream volumes, planVolumes;
    volumes.setf(std::ios::fixed);
    volumes.precision(3);
    for (size_t k = 0; k < earthworks.size(); ++k) {
        const Row& row = rows[earthworks.size() - 1 - k];
        if (row.id != earthworks[k].id)
            return o.failure = "row " + row.id + " for " + earthworks[k].id, o;
        printedFill += row.fill, printedCut += row.cut;
        // How many allowances the printed figure lies off: 0.02 % of the
        // oracle's figure (at least 0.01 m3), widened by the oracle's own
        // error.
        const auto miss = [&](double printed, bool fills) {
            const double estimate = w.Estimate(fills, k);
            return std::abs(printed - estimate) /
                   (std::max(2e-4 * std::abs(estimate), 0.01) + w.Error(fills, k));
        };
        o.volumeMiss = std::max({o.volumeMiss, miss(row.fill, true), miss(row.cut, false)});
        volumes << " " << row.id << " fill " << row.fill << " / " << w.Estimate(true, k) << " ("
                << w.Volume(true, 0, k) << ", " << w.Volume(true, 1, k) << "), cut " << row.cut
                << " / " << w.Estimate(false, k) << " (" << w.Volume(false, 0, k) << ", "
                << w.Volume(false, 1, k) << ");";
    }
    o.volumeText = volumes.str();
    // The plan's own change: its net always; its fill and cut apart where
    // no two links change one point.
    const double net = printedFill - printedCut;
    // How many allowances (0.05 % of the printed figure, at least 0.5 m3)
    // the plan's figure lies off; the net's allowance is the fill's and
    // the cut's together.
    const auto allowance = [](double printed) { return std::max(std::abs(printed) * 5e-4, 0.5); };
    o.planVolumeMiss =
        std::abs(net - (planFill - planCut)) / (allowance(printedFill) + allowance(printedCut));
    if (!interacting)
        o.planVolumeMiss =
            std::max({o.planVolumeMiss, std::abs(printedFill - planFill) / allowance(printedFill),
                      std::abs(printedCut - planCut) / allowance(printedCut)});
    planVolumes.setf(std::ios::fixed);
    planVolumes.precision(3);
    planVolumes << "printed fill " << printedFill << " cut " << printedCut << "; plan fill "
                << planFill << " cut " << planCut
                << (interacting ? " (bodies interact: net only)" : "");
    o.planVolumeText = planVolumes.str();

    // The contour lines on the graded plan, and none inside a level
    // platform that no later body covers.
    o.contours = ContourFaults(graded, LevelsOver(graded, 5.0));
    for (const std::string& piece : ShortPieces(graded, 1e-3)) o.contours.push_back(piece);
    for (const std::string& fault : ContourFaults(ground, LevelsOver(ground, 5.0)))
        o.contours.push_back("bare terrain: " + fault);
    for (const std::string& piece : ShortPieces(ground, 1e-3))
        o.contours.push_back("bare terrain: " + piece);
    o.insidePlatform =
        PiecesInsidePlatforms(graded, graded.originX - ox, graded.originY - oy, groundSet, bodies);
    return o;
}

std::string Describe(uint64_t seed, const Outcome& o)
{
    std::ostringstream text;
    text << "seed " << seed << " " << o.what;
    if (!o.failure.empty()) return text.str() + "\n  FAILED: " + o.failure;
    for (int k = 0; k < kPlaces; ++k) {
        char line[400];
        std::snprintf(line, sizeof line, "\n  %-6s worst %.3f m over %.2f m2 %s", kPlaceNames[k],
                      o.worst[k], o.area[k], o.where[k].c_str());
        text << line;
    }
    text << "\n  points on one surface only: " << o.uncovered << ", deck gaps: " << o.gaps
         << "\n  volumes:" << o.volumeText << " off by " << o.volumeMiss << " allowances"
         << "\n  plan: " << o.planVolumeText << " off by " << o.planVolumeMiss << " allowances"
         << "\n  contour faults: " << o.contours.size()
         << (o.contours.empty() ? "" : " (" + o.contours.front() + ")")
         << ", contour pieces inside a platform: " << o.insidePlatform;
    return text.str();
}

class GradedPropertyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "lvhost-graded-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        const char* keep = std::getenv("LV_GRADED_KEEP");
        if (keep == nullptr || *keep == 0)
            fs::remove_all(root);
        else
            std::printf("kept %s\n", root.c_str());
    }
    fs::path root;
};

// What the case misses, in a few words each; empty when it holds.
std::vector<std::string> Misses(const Outcome& o)
{
    if (!o.failure.empty()) return {o.failure.substr(0, o.failure.find('\n'))};
    std::vector<std::string> misses;
    for (int k = 0; k < kPlaces; ++k)
        if (o.worst[k] > kTolerance) misses.push_back(kPlaceNames[k]);
    if (o.uncovered != 0) misses.push_back("uncovered");
    if (o.volumeMiss > 1.0) misses.push_back("volume");
    if (o.planVolumeMiss > 1.0) misses.push_back("plan volume");
    if (!o.contours.empty()) misses.push_back("contours");
    if (o.insidePlatform != 0) misses.push_back("contours in a platform");
    return misses;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

// The seed's line of the long run's table.
std::string Summary(uint64_t seed, const Outcome& o)
{
    char line[400];
    std::snprintf(line, sizeof line,
                  "seed %3llu  core %.3f slope %.3f ground %.3f m  volume %5.2f plan %5.2f  "
                  "contours %zu/%zu  %6.1f s  %s: %s",
                  (unsigned long long)seed, o.worst[kCore], o.worst[kSlope], o.worst[kGround],
                  o.volumeMiss, o.planVolumeMiss, o.contours.size(), o.insidePlatform,
                  o.playSeconds, o.what.c_str(), Misses(o).empty() ? "ok" : "MISS");
    return line;
}

void Expect(uint64_t seed, const Outcome& o)
{
    SCOPED_TRACE(Describe(seed, o));
    EXPECT_EQ(Joined(Misses(o)), "");
}

// The oracle itself, by hand: on flat ground at 100 m a plateau of
// 100 x 80 m at 96 m cuts its area times 4 m, a wedge along each side
// (4 m high, 4 / tan 60 wide) and a cone round the corners, which add up
// to one cone; at 104 m it fills the same at 45 degrees. A straight road's
// deck, its side slope and its end: beyond the end line no slope, not even
// beside its corner, where the side's slope stops in the end line's plane.
TEST_F(GradedPropertyTest, OracleAgreesWithAHandComputation)
{
    PlanContours flat;
    flat.triangles = {{{-300, 300, 300}, {-300, -300, 300}, {100, 100, 100}},
                      {{-300, 300, -300}, {-300, 300, 300}, {100, 100, 100}}};
    const TriSet ground(flat, 0, 0, 8.0);
    const std::vector<P2> yard{{0, 0}, {100, 0}, {100, 80}, {0, 80}};
    const double area = 8000, perimeter = 360, h = 4;
    for (const auto& [level, angle, fills] :
         {std::tuple<double, double, bool>{96, 60, false}, {104, 45, true}}) {
        SCOPED_TRACE(level);
        std::vector<std::unique_ptr<Body>> bodies;
        bodies.push_back(std::make_unique<PlateauBody>(yard, level, 0, P2{0, 0}, P2{1, 0}, 60, 45));
        const Walked w = Walk(ground, ground, bodies, 0, 0);
        const double t = Tan(angle);
        const double want = area * h + perimeter * h * h / (2 * t) + kPi * h * h * h / (3 * t * t);
        const double estimate = w.Estimate(fills, 0);
        std::printf("hand %.3f, oracle %.3f (cells %.3f, blocks %.3f)\n", want, estimate,
                    w.Volume(fills, 0, 0), w.Volume(fills, 1, 0));
        // Well inside the bound the printed volumes are held to.
        EXPECT_NEAR(estimate, want, 5e-5 * want);
        EXPECT_NEAR(w.Volume(!fills, 0, 0), 0.0, 1e-9);
        // The plan of the bare ground misses it on the slopes and the core.
        EXPECT_GT(w.area[kCore], 7990);
        EXPECT_NEAR(w.planFill + w.planCut, 0.0, 1e-9);
    }

    // A road along the x axis from 0 to 100, 8 m wide, its deck rising
    // 1 in 100, cut at 60 and fill at 45 degrees on both sides.
    std::vector<P3> left, right;
    for (int i = 0; i <= 8; ++i) {
        left.push_back({12.5 * i, 4, 100 + 0.125 * i});
        right.push_back({12.5 * i, -4, 100 + 0.125 * i});
    }
    DeckBody road(left, right, 0.0, 60, 45, 60, 45);
    const struct {
        double x, y, cut, fill;
    } points[] = {
        {50, 0, 100.5, 100.5},                        // deck
        {50, 7, 100.5 + 3 * Tan(60), 100.5 - 3},      // left slope
        {25, -10, 100.25 + 6 * Tan(60), 100.25 - 6},  // right slope
        {-3, 0, kInf, -kInf},                         // beyond the start
        {103, -2, kInf, -kInf},                       // beyond the end
        {3, 8, 100.03 + 4 * Tan(60), 100.03 - 4},     // beside the start's corner
        {-3, 8, kInf, -kInf},                         // past it: the end's plane stops it
    };
    for (const auto& p : points) {
        SCOPED_TRACE(std::to_string(p.x) + " " + std::to_string(p.y));
        ASSERT_TRUE(road.Prepare({p.x - 1, p.y - 1, p.x + 1, p.y + 1}, 0, 200));
        const Surfaces s = road.At(p.x, p.y);
        EXPECT_TRUE(s.cut == p.cut || std::abs(s.cut - p.cut) < 1e-9) << s.cut;
        EXPECT_TRUE(s.fill == p.fill || std::abs(s.fill - p.fill) < 1e-9) << s.fill;
    }
}

// An upright-sided platform on tilted ground, the terrain's outline
// running through it: its fill is its area inside the outline times its
// height above the ground at that area's centroid, to the rounding,
// wherever its sides and the outline fall between the oracle's points.
TEST_F(GradedPropertyTest, OracleWeighsStepsWhereTheyLie)
{
    const auto ground = [](double x, double y) { return 95 + 0.05 * x + 0.02 * y; };
    const double x0 = -50, x1 = 10.17, y0 = -50, y1 = 50;
    PlanContours plan;
    plan.triangles = {
        {{x0, x1, x1}, {y0, y0, y1}, {ground(x0, y0), ground(x1, y0), ground(x1, y1)}},
        {{x0, x1, x0}, {y0, y1, y1}, {ground(x0, y0), ground(x1, y1), ground(x0, y1)}}};
    const TriSet set(plan, 0, 0, 8.0);
    std::vector<std::unique_ptr<Body>> bodies;
    bodies.push_back(std::make_unique<PlateauBody>(
        std::vector<P2>{{0.3, 0.3}, {20.3, 0.3}, {20.3, 12.3}, {0.3, 12.3}}, 100, 0, P2{0, 0},
        P2{1, 0}, 90, 90));
    const Walked w = Walk(set, set, bodies, 0, 0);
    const double want = (x1 - 0.3) * 12 * (100 - ground((0.3 + x1) / 2, 6.3));
    EXPECT_NEAR(w.Estimate(true, 0), want, 1e-7 * want);
    EXPECT_LT(w.Error(true, 0), 1e-7 * want);
    EXPECT_EQ(w.Estimate(false, 0), 0.0);
}

// A ditch of a drawn section, its sides steep, straight across a turned
// yard of flat ground that it runs off at both ends: the plan drawn as its
// section swept along gives the section's area times the yard's width, as
// the oracle does. Its sides' tops lie on the oracle's step lines and are
// weighed finely; the bends at its bottom must be too, or weighed at cell
// centres they add 4 dm3 a metre.
TEST_F(GradedPropertyTest, PlanOfADitchWeighsItsBottomsBends)
{
    const double turn = 0.37, c = std::cos(turn), s = std::sin(turn), along = 15, across = 10;
    const auto at = [&](double a, double b, double z) {
        return P3{a * c - b * s, a * s + b * c, z};
    };
    const auto quad = [&](PlanContours* plan, double b0, double b1, double z0, double z1) {
        const P3 p[4] = {at(-along, b0, z0), at(along, b0, z0), at(along, b1, z1),
                         at(-along, b1, z1)};
        for (const auto& t : {std::array<int, 3>{0, 1, 2}, {0, 2, 3}})
            plan->triangles.push_back({{p[t[0]].x, p[t[1]].x, p[t[2]].x},
                                       {p[t[0]].y, p[t[1]].y, p[t[2]].y},
                                       {p[t[0]].z, p[t[1]].z, p[t[2]].z}});
    };
    const std::vector<P2> section{{-1.3, 0}, {-1.1, -1}, {1.0, -0.9}, {1.5, 0}};
    PlanContours ground, graded;
    quad(&ground, -across, across, 100, 100);
    quad(&graded, -across, section.front().x, 100, 100);
    for (size_t k = 0; k + 1 < section.size(); ++k)
        quad(&graded, section[k].x, section[k + 1].x, 100 + section[k].y, 100 + section[k + 1].y);
    quad(&graded, section.back().x, across, 100, 100);
    double area = 0;
    for (size_t k = 0; k + 1 < section.size(); ++k)
        area -= (section[k + 1].x - section[k].x) * (section[k].y + section[k + 1].y) / 2;
    const double want = area * 2 * along;
    const TriSet groundSet(ground, 0, 0, 8.0), gradedSet(graded, 0, 0, 8.0);
    std::vector<std::unique_ptr<Body>> bodies;
    bodies.push_back(std::make_unique<ProfileDitchBody>(
        std::vector<P3>{at(-along - 5, 0, 100), at(along + 5, 0, 100)}, section));
    const Walked w = Walk(groundSet, gradedSet, bodies, 0, 0);
    std::printf("cut %.4f: plan %.4f, oracle %.4f\n", want, w.planCut, w.Estimate(false, 0));
    EXPECT_NEAR(w.planCut, want, 0.02);
    EXPECT_NEAR(w.planFill, 0.0, 1e-9);
    EXPECT_NEAR(w.Estimate(false, 0), want, w.Error(false, 0) + 1e-3);
}

// An upright-sided ditch on flat ground, one round end under a later
// upright platform that fills over it: the ditch's cut and the platform's
// fill step along the ditch's straight sides and round its ends, and come
// out as the shapes' areas times their depths. Its ends' steps weighed at
// points rather than cut along where they lie leave the cut 0.07 m3 off,
// more than the oracle's error on its two cells tells.
TEST_F(GradedPropertyTest, OracleWeighsAnUprightDitchsSidesAndEnds)
{
    PlanContours flat;
    flat.triangles = {{{-300, 300, 300}, {-300, -300, 300}, {100, 100, 100}},
                      {{-300, 300, -300}, {-300, 300, 300}, {100, 100, 100}}};
    const TriSet ground(flat, 0, 0, 8.0);
    const double turn = 0.41, c = std::cos(turn), s = std::sin(turn);
    const auto at = [&](double a, double b) { return P2{a * c - b * s, a * s + b * c}; };
    const double half = 1.2, depth = 0.9, length = 20;
    std::vector<std::unique_ptr<Body>> bodies;
    const P2 from = at(0, 0), to = at(length, 0);
    bodies.push_back(std::make_unique<DitchBody>(
        std::vector<P3>{{from.x, from.y, 100 - depth}, {to.x, to.y, 100 - depth}}, 2 * half,
        2 * half, depth));
    bodies.push_back(
        std::make_unique<PlateauBody>(std::vector<P2>{at(15, -5), at(30, -5), at(30, 5), at(15, 5)},
                                      101, 0, P2{0, 0}, P2{1, 0}, 90, 90));
    const Walked w = Walk(ground, ground, bodies, 0, 0);
    const double cut = (2 * half * length + kPi * half * half) * depth;
    const double fill = 150 * 1 + (2 * half * (length - 15) + kPi * half * half / 2) * depth;
    std::printf("cut %.4f / %.4f (%.4f, %.4f), fill %.4f / %.4f (%.4f, %.4f)\n", cut,
                w.Estimate(false, 0), w.Volume(false, 0, 0), w.Volume(false, 1, 0), fill,
                w.Estimate(true, 1), w.Volume(true, 0, 1), w.Volume(true, 1, 1));
    EXPECT_NEAR(w.Estimate(false, 0), cut, w.Error(false, 0) + 1e-3);
    EXPECT_NEAR(w.Estimate(true, 1), fill, w.Error(true, 1) + 1e-3);
}

// On bumpy ground (heights on a 1 m grid) a platform and a road turning
// back on itself cut and fill with sloped sides: each estimate lies within
// its own error of a plain grid of 1 cm over the same body (give or take
// 2 dm3 for the road, whose jumps the plain grid samples too).
// Cells weighed finer near a bend alone would leave the midpoints' bias of
// the cells beside them, which no comparison of two cell sizes that weigh
// the bends alike would tell; between the road's first and last legs the
// fill slope of the higher one stops where the lower one's comes nearer, a
// jump along a line no border draws, 0.45 m3 off if weighed at points.
TEST_F(GradedPropertyTest, OracleEstimateAgreesWithAPlainFineGrid)
{
    const auto ground = [](int i, int j) {
        return 100 + 0.2 * i + 0.025 * ((i * 7 + j * 13) % 5 - 2);
    };
    PlanContours plan;
    for (int i = -15; i < 15; ++i)
        for (int j = -15; j < 15; ++j) {
            plan.triangles.push_back({{double(i), i + 1.0, i + 1.0},
                                      {double(j), double(j), j + 1.0},
                                      {ground(i, j), ground(i + 1, j), ground(i + 1, j + 1)}});
            plan.triangles.push_back({{double(i), i + 1.0, double(i)},
                                      {double(j), j + 1.0, j + 1.0},
                                      {ground(i, j), ground(i + 1, j + 1), ground(i, j + 1)}});
        }
    const TriSet set(plan, 0, 0, 8.0);
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<double> slack;
    bodies.push_back(
        std::make_unique<PlateauBody>(std::vector<P2>{{-8, -6}, {7, -7}, {9, 4}, {0, 8}, {-9, 3}},
                                      100, 0, P2{0, 0}, P2{1, 0}, 60, 45));
    slack.push_back(1e-4);
    bodies.push_back(std::make_unique<DeckBody>(
        std::vector<P3>{{-6, 1.04, 100}, {8, 1.04, 101}, {8, 5.04, 103}, {-6, 5.04, 105}},
        std::vector<P3>{{-6, -0.96, 100}, {10, -0.96, 101}, {10, 7.04, 103}, {-6, 7.04, 105}}, 0.0,
        60, 45, 60, 45));
    slack.push_back(2e-3);
    for (size_t k = 0; k < bodies.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<std::unique_ptr<Body>> one;
        one.push_back(std::move(bodies[k]));
        const Walked w = Walk(set, set, one, 0, 0);
        double fill = 0, cut = 0;
        constexpr double kStep = 0.01;
        for (int tx = -15; tx < 15; ++tx)
            for (int ty = -15; ty < 15; ++ty) {
                if (!one[0]->Prepare({double(tx), double(ty), tx + 1.0, ty + 1.0}, -1e9, 1e9))
                    continue;
                for (int a = 0; a < 100; ++a)
                    for (int b = 0; b < 100; ++b) {
                        const double x = tx + (a + 0.5) * kStep, y = ty + (b + 0.5) * kStep;
                        const double g = set.Z(x, y);
                        const Surfaces s = one[0]->At(x, y);
                        const double z = std::min(g, s.cut);
                        cut += (g - z) * kStep * kStep;
                        fill += std::max(0.0, s.fill - z) * kStep * kStep;
                    }
            }
        std::printf("fill %.4f / %.4f (%.4f, %.4f), cut %.4f / %.4f (%.4f, %.4f)\n", fill,
                    w.Estimate(true, 0), w.Volume(true, 0, 0), w.Volume(true, 1, 0), cut,
                    w.Estimate(false, 0), w.Volume(false, 0, 0), w.Volume(false, 1, 0));
        EXPECT_NEAR(w.Estimate(true, 0), fill, w.Error(true, 0) + slack[k]);
        EXPECT_NEAR(w.Estimate(false, 0), cut, w.Error(false, 0) + slack[k]);
    }
}

// A platform at 100 m that a later one at 97.5 m cuts into: the later one's
// 45 degree slope leaves the level 2.5 m before its outline, and the level's
// contour runs along there, on the platform's border; a piece 20 m inside
// lies inside it.
TEST_F(GradedPropertyTest, ALaterSlopeBoundsAPlatformAsItsOutlineDoes)
{
    PlanContours plan;
    plan.triangles = {{{-300, 300, 300}, {-300, -300, 300}, {95, 95, 95}},
                      {{-300, 300, -300}, {-300, 300, 300}, {95, 95, 95}}};
    const TriSet ground(plan, 0, 0, 8.0);
    std::vector<std::unique_ptr<Body>> bodies;
    bodies.push_back(std::make_unique<PlateauBody>(
        std::vector<P2>{{0, 0}, {100, 0}, {100, 80}, {0, 80}}, 100, 0, P2{0, 0}, P2{1, 0}, 60, 45));
    bodies.push_back(
        std::make_unique<PlateauBody>(std::vector<P2>{{60, 0}, {140, 0}, {140, 80}, {60, 80}}, 97.5,
                                      0, P2{0, 0}, P2{1, 0}, 45, 45));
    plan.levels[100] = {{57.5, 10, 57.5, 20}, {20, 10, 20, 20}};
    EXPECT_EQ(PiecesInsidePlatforms(plan, 0, 0, ground, bodies), 1u);
}

// Every kind on the grid sample's terrain, which plays quickly: a sloped
// plateau and a railway over the outline; a plateau, a road and a sidewalk
// over the outline; two ditches; a sidewalk under a sloped plateau and
// another sidewalk, over the outline. And on the survey sample's terrain
// a plateau beside two sloped ones, where a sliver's long edge ran from
// bare ground up to a filled vertex and no triangle checked it. And a road,
// a plateau and a railway where the grid's outline slants and slivers along
// it, split rather than taken off, held the outline a rounding inside.
// And a sloped plateau and a dragged railway on the grid, whose graded
// plan holds a corner a rounding below a contour level.
TEST_F(GradedPropertyTest, FixedSeeds)
{
    for (uint64_t seed : {4, 6, 32, 72, 80, 94, 289}) {
        const Outcome o = PlaySeed(seed, root);
        std::printf("%s\n", Describe(seed, o).c_str());
        Expect(seed, o);
    }
}

// The long run, with LV_GRADED_SEEDS set: a line per seed (its worst
// misses in metres and in allowances, its contour faults, its play time)
// and the worst of all with their seeds; LV_GRADED_JOBS=N plays N seeds
// at once.
TEST_F(GradedPropertyTest, LongRun)
{
    const char* seeds = std::getenv("LV_GRADED_SEEDS");
    if (seeds == nullptr || *seeds == 0) GTEST_SKIP() << "set LV_GRADED_SEEDS=200 for the long run";
    uint64_t from = 1, to = std::strtoull(seeds, nullptr, 10);
    if (const char* dash = std::strchr(seeds, '-'))
        from = to, to = std::strtoull(dash + 1, nullptr, 10);
    const char* jobsText = std::getenv("LV_GRADED_JOBS");
    const int jobs = std::max(1, jobsText != nullptr ? std::atoi(jobsText) : 1);
    const char* keep = std::getenv("LV_GRADED_KEEP");
    const bool keeping = keep != nullptr && *keep != 0;

    std::vector<Outcome> outcomes(to >= from ? to - from + 1 : 0);
    std::atomic<size_t> next{0};
    std::mutex printing;
    const auto work = [&] {
        for (size_t i; (i = next++) < outcomes.size();) {
            const uint64_t seed = from + i;
            outcomes[i] = PlaySeed(seed, root);
            if (!keeping) fs::remove_all(root / ("seed-" + std::to_string(seed)));
            const std::lock_guard<std::mutex> lock(printing);
            if (!Misses(outcomes[i]).empty())
                std::printf("%s\n", Describe(seed, outcomes[i]).c_str());
            std::printf("%s\n", Summary(seed, outcomes[i]).c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < jobs; ++k) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();

    // The worst of each figure over the seeds that played, with its seed.
    enum { kVolume = kPlaces, kPlan, kContours, kTime, kFigures };
    const char* const names[kFigures] = {"core", "slope",          "ground", "volume",
                                         "plan", "contour faults", "play"};
    const char* const units[kFigures] = {" m", " m", " m", " allowances", " allowances", "", " s"};
    double worst[kFigures] = {};
    uint64_t worstSeed[kFigures] = {};
    std::string missed;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const Outcome& o = outcomes[i];
        const uint64_t seed = from + i;
        if (const std::vector<std::string> m = Misses(o); !m.empty())
            missed += " " + std::to_string(seed) + " (" + Joined(m) + ")";
        const double figures[kFigures] = {
            o.worst[kCore], o.worst[kSlope],  o.worst[kGround],
            o.volumeMiss,   o.planVolumeMiss, double(o.contours.size() + o.insidePlatform),
            o.playSeconds};
        for (int k = 0; k < kFigures; ++k)
            if (worstSeed[k] == 0 || figures[k] > worst[k])
                worst[k] = figures[k], worstSeed[k] = seed;
    }
    int height = kCore;
    for (int k : {kSlope, kGround})
        if (worst[k] > worst[height]) height = k;
    std::string line = "worst of seeds " + std::to_string(from) + "-" + std::to_string(to) + ": " +
                       Fixed(worst[height]) + " m on a " + names[height] + " at seed " +
                       std::to_string(worstSeed[height]) + ";";
    for (int k = 0; k < kFigures; ++k)
        line += std::string(" ") + names[k] + " " + Fixed(worst[k], k == kContours ? 0 : 3) +
                units[k] + " (seed " + std::to_string(worstSeed[k]) + ")" +
                (k + 1 < kFigures ? "," : "");
    std::printf("%s\nseeds that miss:%s\n", line.c_str(),
                missed.empty() ? " none" : missed.c_str());
    EXPECT_EQ(missed, "");
}

}  // namespace

}  // namespace LV_TEST_UNIT
