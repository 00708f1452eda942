#include "GradedSurface.h"
#include "GradedSurfacePhases.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace sim {

namespace {

constexpr double kGridLines = 250.0;
// A fence point stays this far off an upright side: a change of more than
// kStepHeight right where it begins.
constexpr double kFenceOffset = 1e-2;
constexpr double kStepHeight = 1e-4;
// Steeper than this is a step.
constexpr double kUpright = 100.0;
// How far, in grid steps, a narrow body's fence is sought from its lines.
constexpr double kProbeSteps = 32.0;
// A narrow body's fence round the end of a line: its probes stand this far
// apart (radians), so that over a cone 10 m out its chords stray by 0.5 mm.
constexpr double kEndStep = 0.02;
// A ray of a body's slope is followed at most this many grid steps.
constexpr int kRaySteps = 256;
// Points closer than this to a ground vertex or edge are taken onto it.
constexpr double kSnap = 1e-6;

double Cross(const API_Coord3D& a, const API_Coord3D& b, double x, double y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// How far a line turns left at b, in radians (right: negative).
double Turn(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

namespace grading {

// Ground triangles found by their boxes, for points off the resampled grid.
class GroundFinder {
public:
    GroundFinder(const MeshSurface& surface, const PlanBox& over) : surface(surface)
    {
        const size_t count = surface.triangles.size();
        const double side = std::max(1.0, std::sqrt(double(count) / 2));
        x0 = over.x0, y0 = over.y0;
        cell = std::max({(over.x1 - over.x0) / side, (over.y1 - over.y0) / side, 1e-3});
        nx = Int32((over.x1 - over.x0) / cell) + 1;
        ny = Int32((over.y1 - over.y0) / cell) + 1;
        std::vector<UInt32> counts(size_t(nx) * size_t(ny) + 1, 0);
        Each([&](size_t at, UInt32) { ++counts[at]; });
        start.assign(counts.size(), 0);
        for (size_t i = 1; i < counts.size(); ++i) start[i] = start[i - 1] + counts[i - 1];
        items.assign(start.back(), 0);
        std::vector<UInt32> fill(start.begin(), start.end() - 1);
        Each([&](size_t at, UInt32 t) { items[fill[at]++] = t; });
    }

    // The ground's height at (x, y); false off the surface.
    bool At(double x, double y, double* z) const { return Find(x, y, z) >= 0; }

    // The triangle holding (x, y), and the height there; -1 off the surface.
    Int64 Find(double x, double y, double* z) const
    {
        const Int32 c = Int32(std::floor((x - x0) / cell)), r = Int32(std::floor((y - y0) / cell));
        if (c < 0 || r < 0 || c >= nx || r >= ny) return -1;
        const size_t at = size_t(r) * size_t(nx) + size_t(c);
        for (UInt32 k = start[at]; k < start[at + 1]; ++k) {
            const auto& t = surface.triangles[items[k]];
            const API_Coord3D& a = surface.vertices[size_t(t[0])];
            const API_Coord3D& b = surface.vertices[size_t(t[1])];
            const API_Coord3D& v = surface.vertices[size_t(t[2])];
            const double area = Cross(a, b, v.x, v.y);
            if (!(area > 0)) continue;
            const double wa = Cross(b, v, x, y), wb = Cross(v, a, x, y), wc = Cross(a, b, x, y);
            const double tolerance = -1e-9 * area;
            if (wa < tolerance || wb < tolerance || wc < tolerance) continue;
            *z = (wa * a.z + wb * b.z + wc * v.z) / area;
            return Int64(items[k]);
        }
        return -1;
    }

    // Where the segment from p to q crosses the ground's edges, as sorted
    // fractions strictly inside it: the ground bends only there.
    void Bends(const API_Coord3D& p, const API_Coord3D& q, std::vector<double>* at) const
    {
        at->clear();
        PlanBox box;
        box.Add(p.x, p.y), box.Add(q.x, q.y);
        Near(box, [&](size_t t) {
            const auto& corners = surface.triangles[t];
            for (size_t k = 0; k < 3; ++k) {
                const API_Coord3D& a = surface.vertices[size_t(corners[k])];
                const API_Coord3D& b = surface.vertices[size_t(corners[(k + 1) % 3])];
                const double d1 = Cross(a, b, p.x, p.y), d2 = Cross(a, b, q.x, q.y);
                const double d3 = Cross(p, q, a.x, a.y), d4 = Cross(p, q, b.x, b.y);
                if ((d1 >= 0) == (d2 >= 0) || (d1 <= 0) == (d2 <= 0)) continue;
                if ((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0)) continue;
                const double s = d1 / (d1 - d2);
                if (s > 0 && s < 1) at->push_back(s);
            }
        });
        std::sort(at->begin(), at->end());
        at->erase(std::unique(at->begin(), at->end()), at->end());
    }

    // Each triangle whose box may meet the box, some more than once.
    template <class Visit>
    void Near(const PlanBox& b, Visit visit) const
    {
        const Int32 c0 = std::clamp(Int32(std::floor((b.x0 - x0) / cell)), 0, nx - 1);
        const Int32 c1 = std::clamp(Int32(std::floor((b.x1 - x0) / cell)), 0, nx - 1);
        const Int32 r0 = std::clamp(Int32(std::floor((b.y0 - y0) / cell)), 0, ny - 1);
        const Int32 r1 = std::clamp(Int32(std::floor((b.y1 - y0) / cell)), 0, ny - 1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c) {
                const size_t at = size_t(r) * size_t(nx) + size_t(c);
                for (UInt32 k = start[at]; k < start[at + 1]; ++k) visit(size_t(items[k]));
            }
    }

private:
    template <class Visit>
    void Each(Visit visit) const
    {
        for (size_t t = 0; t < surface.triangles.size(); ++t) {
            double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
            for (Int32 v : surface.triangles[t]) {
                const API_Coord3D& p = surface.vertices[size_t(v)];
                bx0 = std::min(bx0, p.x), by0 = std::min(by0, p.y);
                bx1 = std::max(bx1, p.x), by1 = std::max(by1, p.y);
            }
            const Int32 c0 = std::clamp(Int32(std::floor((bx0 - x0) / cell)), 0, nx - 1);
            const Int32 c1 = std::clamp(Int32(std::floor((bx1 - x0) / cell)), 0, nx - 1);
            const Int32 r0 = std::clamp(Int32(std::floor((by0 - y0) / cell)), 0, ny - 1);
            const Int32 r1 = std::clamp(Int32(std::floor((by1 - y0) / cell)), 0, ny - 1);
            for (Int32 r = r0; r <= r1; ++r)
                for (Int32 c = c0; c <= c1; ++c)
                    visit(size_t(r) * size_t(nx) + size_t(c), UInt32(t));
        }
    }

    const MeshSurface& surface;
    double x0 = 0, y0 = 0, cell = 1;
    Int32 nx = 1, ny = 1;
    std::vector<UInt32> start, items;
};

}  // namespace grading

using namespace grading;

namespace {

// The graded height over the ground's height z, both above base: z itself
// where the links leave the ground, so that the ground keeps its digits.
double GradedAbove(const std::vector<const GradedOperation*>& operations, double x, double y,
                   double base, double z)
{
    const double ground = base + z, graded = GradedHeight(operations, x, y, ground);
    return graded == ground ? z : graded - base;
}

// The graded height on a line of the body the links in same belong to:
// those links take the line's own height there, which an upright side
// would leave to rounding (the core's or the ground's).
double GradedOnLine(const std::vector<const GradedOperation*>& operations,
                    const std::vector<char>& same, double lineZ, double x, double y, double base,
                    double z)
{
    const double ground = base + z;
    double graded = ground;
    for (size_t o = 0; o < operations.size(); ++o) {
        const GradedOperation* op = operations[o];
        if (!same[o] && !op->reach.Holds(x, y)) continue;
        if (op->cut)
            graded = std::min(graded, same[o] ? lineZ : op->body->Cut(x, y, graded));
        else
            graded = std::max(graded, same[o] ? lineZ : op->body->Fill(x, y, graded));
    }
    // Where the two agree but for rounding, the links' own height.
    const double linked = GradedAbove(operations, x, y, base, z);
    if (!(std::fabs(graded - base - linked) > kStepHeight)) return linked;
    return graded == ground ? z : graded - base;
}

// Narrows [kept, moved] by halving `times` over to where `keeps` turns:
// kept stays on its side, moved on the other.
template <class Keeps>
void Halve(double& kept, double& moved, int times, Keeps keeps)
{
    for (int k = 0; k < times; ++k) {
        const double f = 0.5 * (kept + moved);
        (keeps(f) ? kept : moved) = f;
    }
}

// A point of a fence of the wide bodies, on the ground: lifted where a
// narrow body changes it, as the wide ones do not.
double NarrowlyGraded(const std::vector<const GradedOperation*>& all,
                      const std::vector<const GradedOperation*>& wide, const API_Coord3D& p,
                      double base)
{
    const double graded = GradedAbove(all, p.x, p.y, base, p.z);
    return graded != GradedAbove(wide, p.x, p.y, base, p.z) ? graded : p.z;
}

// From an unchanged point towards a changed one: the last point the links
// leave as it is, by halving, at its height. Unchanged is the ground, or
// the surface the links under make (a narrow body over wide ones).
API_Coord3D ChangeBegins(const GroundFinder& finder,
                         const std::vector<const GradedOperation*>& operations, double base,
                         const API_Coord3D& same, const API_Coord3D& changed,
                         const std::vector<const GradedOperation*>* under = nullptr)
{
    const auto reference = [&](double x, double y, double g) {
        return under == nullptr ? g : GradedAbove(*under, x, y, base, g);
    };
    const double dx = changed.x - same.x, dy = changed.y - same.y;
    double kept = 0, moved = 1;
    Halve(kept, moved, 40, [&](double f) {
        double g = 0;
        const double x = same.x + f * dx, y = same.y + f * dy;
        return finder.At(x, y, &g) && GradedAbove(operations, x, y, base, g) == reference(x, y, g);
    });
    // Where the change begins with a step (an upright side), the fence
    // stays a little off it: a triangle up the step is steep but not upright.
    const double length = std::hypot(dx, dy);
    double g = 0;
    const double x = same.x + moved * dx, y = same.y + moved * dy;
    if (length > 0 && finder.At(x, y, &g) &&
        std::fabs(GradedAbove(operations, x, y, base, g) - reference(x, y, g)) > kStepHeight)
        kept = std::max(0.0, kept - kFenceOffset / length);
    API_Coord3D at{same.x + kept * dx, same.y + kept * dy, 0.0};
    if (!finder.At(at.x, at.y, &at.z))
        at.z = same.z;
    else
        at.z = reference(at.x, at.y, at.z);
    return at;
}

// Whether (x, y) is on a body's core, where its cut and fill surfaces meet.
bool OnCore(const std::vector<const GradedOperation*>& operations, double x, double y)
{
    for (const GradedOperation* op : operations)
        if (op->reach.Holds(x, y) && op->body->Cut(x, y, 1e300) == op->body->Fill(x, y, -1e300))
            return true;
    return false;
}

// Two links of one object give two bodies with the same lines.
bool SameLines(const std::vector<std::vector<API_Coord3D>>& a,
               const std::vector<std::vector<API_Coord3D>>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t l = 0; l < a.size(); ++l) {
        if (a[l].size() != b[l].size()) return false;
        for (size_t i = 0; i < a[l].size(); ++i)
            if (a[l][i].x != b[l][i].x || a[l][i].y != b[l][i].y || a[l][i].z != b[l][i].z)
                return false;
    }
    return true;
}

// Whether the segment from p to q meets the counter-clockwise triangle a b
// c, touching included.
bool Meets(const API_Coord3D& p, const API_Coord3D& q, const API_Coord3D& a, const API_Coord3D& b,
           const API_Coord3D& c)
{
    const API_Coord3D* corners[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
        const API_Coord3D& u = *corners[k];
        const API_Coord3D& v = *corners[(k + 1) % 3];
        const double spare = kSnap * std::hypot(v.x - u.x, v.y - u.y);
        if (Cross(u, v, p.x, p.y) < -spare && Cross(u, v, q.x, q.y) < -spare) return false;
    }
    const double spare = kSnap * std::hypot(q.x - p.x, q.y - p.y);
    int left = 0, right = 0;
    for (const API_Coord3D* v : corners) {
        const double side = Cross(p, q, v->x, v->y);
        left += side > spare ? 1 : 0;
        right += side < -spare ? 1 : 0;
    }
    return left < 3 && right < 3;
}

}  // namespace

namespace {

// The crossing of segment p q with edge a b, if any; within kSnap of an
// end it is that end.
bool Crosses(const API_Coord3D& p, const API_Coord3D& q, const API_Coord3D& a, const API_Coord3D& b,
             Crossing* crossing)
{
    const double d1 = Cross(a, b, p.x, p.y), d2 = Cross(a, b, q.x, q.y);
    const double d3 = Cross(p, q, a.x, a.y), d4 = Cross(p, q, b.x, b.y);
    if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0) || (d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))
        return false;
    if (d1 == d2 || d3 == d4) return false;  // along the edge
    const double t = d3 / (d3 - d4), s = d1 / (d1 - d2);
    const double edge = std::hypot(b.x - a.x, b.y - a.y), line = std::hypot(q.x - p.x, q.y - p.y);
    Crossing& c = *crossing;
    c.t = t, c.s = s;
    c.splitsEdge = c.splitsSegment = true;
    if (t * edge <= kSnap || (1 - t) * edge <= kSnap) {
        c.at = t < 0.5 ? a : b;
        c.splitsEdge = false;
    } else if (s * line <= kSnap || (1 - s) * line <= kSnap) {
        c.at = s < 0.5 ? p : q;
        c.splitsSegment = false;
    } else {
        c.at = {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), 0.0};
    }
    c.at.z = a.z + std::clamp(t, 0.0, 1.0) * (b.z - a.z);
    return true;
}

// Whether segment p q runs along edge a b, sharing more than a point.
bool Along(const API_Coord3D& p, const API_Coord3D& q, const API_Coord3D& a, const API_Coord3D& b)
{
    const double edge = std::hypot(b.x - a.x, b.y - a.y), line = std::hypot(q.x - p.x, q.y - p.y);
    if (!(edge > 0) || !(line > 0)) return false;
    if (std::fabs(Cross(p, q, a.x, a.y)) > kSnap * line ||
        std::fabs(Cross(p, q, b.x, b.y)) > kSnap * line)
        return false;
    const auto along = [&](const API_Coord3D& v) {
        return ((v.x - p.x) * (q.x - p.x) + (v.y - p.y) * (q.y - p.y)) / line;
    };
    const double from = std::min(along(a), along(b)), to = std::max(along(a), along(b));
    return to - kSnap > 0 && from + kSnap < line;
}

// Where segment p q runs along edge a b: each end of either lying inside
// the other splits it there, so that both share their vertices.
void Overlaps(const API_Coord3D& p, const API_Coord3D& q, const API_Coord3D& a,
              const API_Coord3D& b, std::vector<Crossing>* out)
{
    const double edge = std::hypot(b.x - a.x, b.y - a.y), line = std::hypot(q.x - p.x, q.y - p.y);
    if (!(edge > 0) || !(line > 0)) return;
    if (std::fabs(Cross(a, b, p.x, p.y)) > kSnap * edge ||
        std::fabs(Cross(a, b, q.x, q.y)) > kSnap * edge)
        return;
    const auto along = [](const API_Coord3D& from, const API_Coord3D& to, double length,
                          const API_Coord3D& v) {
        return ((v.x - from.x) * (to.x - from.x) + (v.y - from.y) * (to.y - from.y)) /
               (length * length);
    };
    for (const API_Coord3D* v : {&a, &b}) {
        const double s = along(p, q, line, *v);
        if (s * line > kSnap && (1 - s) * line > kSnap)
            out->push_back({0, 0, v == &a ? 0.0 : 1.0, s, *v, false, true});
    }
    for (const API_Coord3D* v : {&p, &q}) {
        const double t = along(a, b, edge, *v);
        if (t * edge > kSnap && (1 - t) * edge > kSnap) {
            API_Coord3D at{v->x, v->y, a.z + t * (b.z - a.z)};
            out->push_back({0, 0, t, v == &p ? 0.0 : 1.0, at, true, false});
        }
    }
}

// Between a point on the surface and one off it: the last point on it, by
// halving; its height the line's, from inside to outside.
API_Coord3D Outline(const GroundFinder& finder, const API_Coord3D& inside,
                    const API_Coord3D& outside)
{
    double kept = 0, moved = 1, z = 0;
    for (int k = 0; k < 60; ++k) {
        const double f = 0.5 * (kept + moved);
        (finder.At(inside.x + f * (outside.x - inside.x), inside.y + f * (outside.y - inside.y), &z)
             ? kept
             : moved) = f;
    }
    return {inside.x + kept * (outside.x - inside.x), inside.y + kept * (outside.y - inside.y),
            inside.z + kept * (outside.z - inside.z)};
}

// Points along an outline edge of the ground where the links change the
// ground, each step and where their change begins, with graded heights.
void SplitOutline(const MeshSurface& ground, size_t e,
                  const std::vector<const GradedOperation*>& all, double base, double step,
                  std::vector<Crossing>* out)
{
    const API_Coord3D& a = ground.vertices[size_t(ground.edges[e][0])];
    const API_Coord3D& b = ground.vertices[size_t(ground.edges[e][1])];
    const auto at = [&](double t) {
        API_Coord3D p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
        const double graded = GradedAbove(all, p.x, p.y, base, p.z);
        const bool changed = graded != p.z;
        p.z = graded;
        return std::make_pair(p, changed);
    };
    const size_t pieces =
        std::max<size_t>(1, size_t(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)));
    std::vector<std::pair<API_Coord3D, bool>> samples;
    bool any = false;
    for (size_t k = 0; k <= pieces; ++k) {
        samples.push_back(at(double(k) / double(pieces)));
        any = any || samples.back().second;
    }
    if (!any) return;
    const auto add = [&](double t, const API_Coord3D& p) {
        Crossing c;
        c.edge = UInt32(e), c.t = t, c.at = p;
        out->push_back(c);
    };
    for (size_t k = 0; k < pieces; ++k) {
        if (k > 0) add(double(k) / double(pieces), samples[k].first);
        if (samples[k].second == samples[k + 1].second) continue;
        double kept = double(k) / double(pieces), moved = double(k + 1) / double(pieces);
        if (samples[k].second) std::swap(kept, moved);
        Halve(kept, moved, 50, [&](double f) { return !at(f).second; });
        add(kept, at(kept).first);
    }
}

}  // namespace

namespace grading {

// A polyline of the display where a body bends, with its heights, and the
// body it comes from.
struct Run {
    std::vector<API_Coord3D> points;
    const PartBody* body;
    bool inner = false;  // a crease inside the core: no fence
    // The body's own heights along it, and the links of that body (none
    // for a ray, which runs over its slopes).
    std::vector<double> design;
    std::vector<char> same;
};

}  // namespace grading

namespace {

// The display's lines where the bodies bend, cut into steps of the grid's
// and lifted to the graded height. A body linked twice gives its lines once.
std::vector<Run> BendRuns(const std::vector<const GradedOperation*>& all,
                          const std::vector<const GradedOperation*>& wide,
                          const GroundFinder& finder, double base, double step,
                          std::vector<std::pair<API_Coord3D, bool>>* toes)
{
    std::vector<Run> runs;
    std::vector<API_Coord3D> run;
    std::vector<double> design;
    std::vector<char> same;
    const PartBody* body = nullptr;
    bool inner = false;
    const auto close = [&]() {
        if (run.size() >= 2) runs.push_back({std::move(run), body, inner, design, same});
        run.clear();
        design.clear();
    };
    for (size_t o = 0; o < all.size(); ++o) {
        body = all[o]->body.get();
        bool again = false;
        for (size_t before = 0; before < o && !again; ++before)
            again = SameLines(all[before]->body->BendLines(), body->BendLines());
        if (again) continue;
        same.assign(all.size(), 0);
        for (size_t other = 0; other < all.size(); ++other)
            same[other] = other == o || SameLines(all[other]->body->BendLines(), body->BendLines());
        std::vector<const std::vector<API_Coord3D>*> lines;
        for (const auto& line : body->BendLines()) lines.push_back(&line);
        const size_t outer = lines.size();
        for (const auto& line : body->Creases()) lines.push_back(&line);
        API_Coord3D last{};
        bool lastOn = false;
        // A point of the line with the body's own height, lifted.
        const bool narrow = body->Narrowest() < 2 * step;
        const auto add = [&](API_Coord3D p) {
            double z = 0;
            if (!finder.At(p.x, p.y, &z)) return;
            const double own = p.z;
            p.z = GradedOnLine(all, same, own, p.x, p.y, base, z);
            // Where a narrow body's line leaves the ground, the surface
            // bends on it: a vertex there.
            double back = 0;
            if (narrow && !run.empty() && finder.At(run.back().x, run.back().y, &back) &&
                (run.back().z == back) != (p.z == z)) {
                const API_Coord3D a = run.back();
                const double from = design.back();
                double lo = 0, hi = 1;  // lo on a's side
                API_Coord3D at = (p.z == z) ? p : a;
                double atOwn = (p.z == z) ? own : from;
                for (int k = 0; k < 48; ++k) {
                    const double f = (lo + hi) / 2;
                    API_Coord3D q{a.x + f * (p.x - a.x), a.y + f * (p.y - a.y), 0};
                    const double qOwn = from + f * (own - from);
                    if (!finder.At(q.x, q.y, &q.z)) break;
                    const bool unchanged =
                        GradedOnLine(all, same, qOwn, q.x, q.y, base, q.z) == q.z;
                    if (unchanged == (a.z == back)) {
                        lo = f;
                    } else {
                        hi = f;
                    }
                    if (unchanged) at = q, atOwn = qOwn;
                }
                if ((at.x != a.x || at.y != a.y) && (at.x != p.x || at.y != p.y)) {
                    run.push_back(at);
                    design.push_back(atOwn);
                }
            }
            if (run.empty() || run.back().x != p.x || run.back().y != p.y) {
                run.push_back(p);
                design.push_back(own);
            }
        };
        for (size_t l = 0; l < lines.size(); ++l) {
            const auto& line = *lines[l];
            inner = l >= outer;
            for (size_t i = 0; i < line.size(); ++i) {
                const API_Coord3D& a = line[i];
                const size_t pieces =
                    i + 1 < line.size()
                        ? std::max<size_t>(
                              1, size_t(std::ceil(
                                     std::hypot(line[i + 1].x - a.x, line[i + 1].y - a.y) / step)))
                        : 1;
                for (size_t k = 0; k < pieces; ++k) {
                    const double f = double(k) / double(pieces);
                    API_Coord3D p = a;
                    if (k > 0) {
                        p.x += f * (line[i + 1].x - a.x);
                        p.y += f * (line[i + 1].y - a.y);
                        p.z += f * (line[i + 1].z - a.z);
                    }
                    double z = 0;
                    const bool on = finder.At(p.x, p.y, &z);
                    // A line across the terrain's outline runs to it.
                    if (on != lastOn && (i > 0 || k > 0))
                        add(Outline(finder, on ? p : last, on ? last : p));
                    last = p, lastOn = on;
                    if (!on) {
                        close();
                        continue;
                    }
                    add(p);
                }
            }
            close();
        }
        // Out along each ray while the links change the ground.
        inner = true;
        same.assign(all.size(), 0);
        for (const PartBody::Ray& ray : body->Rays()) {
            for (int k = 0; k < kRaySteps; ++k) {
                const double d = double(k) * step;
                API_Coord3D p{ray.from.x + d * ray.ux, ray.from.y + d * ray.uy, 0.0};
                double z = 0;
                if (!finder.At(p.x, p.y, &z)) {
                    if (k > 0) {
                        p = Outline(finder, run.empty() ? ray.from : run.back(), p);
                        if (finder.At(p.x, p.y, &z)) {
                            p.z = GradedAbove(all, p.x, p.y, base, z);
                            run.push_back(p);
                            design.push_back(p.z);
                        }
                    }
                    break;
                }
                p.z = GradedAbove(all, p.x, p.y, base, z);
                // It ends where the change begins, a point the fence then
                // takes: the line where the slope meets the ground bends
                // there.
                if (p.z == z && k > 0) {
                    const bool narrow = body->Narrowest() < 2 * step;
                    const API_Coord3D toe =
                        narrow ? ChangeBegins(finder, all, base, p, run.back(), &wide)
                               : ChangeBegins(finder, wide, base, p, run.back());
                    if (toe.x != run.back().x || toe.y != run.back().y) {
                        run.push_back(toe);
                        design.push_back(toe.z);
                        toes->push_back({toe, narrow});
                    }
                    break;
                }
                run.push_back(p);
                design.push_back(p.z);
            }
            close();
        }
    }
    // In an order of their own: the same bodies give the same triangles
    // whatever order their links came back in (an undo, a project opened).
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        const auto key = [](const std::vector<API_Coord3D>& line) {
            return std::make_tuple(line.front().x, line.front().y, line.back().x, line.back().y,
                                   line.size());
        };
        return key(a.points) < key(b.points);
    });
    return runs;
}

// Each side of a narrow body's lines, ends round included, gets a fence
// where the change begins, unless that is nearer another line (across
// the body, along its side from a corner).
void AddNarrowFences(const std::vector<Run>& runs, const std::vector<const GradedOperation*>& all,
                     const std::vector<const GradedOperation*>& wide, const GroundFinder& finder,
                     double base, double step,
                     const std::vector<std::pair<API_Coord3D, bool>>& toes,
                     std::vector<std::vector<API_Coord3D>>* lines,
                     std::vector<const PartBody*>* fenceBodies)
{
    // Unchanged: as the wide bodies leave it (the ground, where they do
    // not reach).
    const auto unchanged = [&](double x, double y) {
        double g = 0;
        return finder.At(x, y, &g) &&
               GradedAbove(all, x, y, base, g) == GradedAbove(wide, x, y, base, g);
    };
    const auto distance = [](const std::vector<API_Coord3D>& line, double x, double y) {
        double best = PartBody::kNone;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
            const double length = dx * dx + dy * dy;
            const double f =
                length > 0
                    ? std::clamp(((x - line[i].x) * dx + (y - line[i].y) * dy) / length, 0.0, 1.0)
                    : 0.0;
            best = std::min(best, std::hypot(line[i].x + f * dx - x, line[i].y + f * dy - y));
        }
        return best;
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        const auto& points = runs[r].points;
        if (runs[r].inner || !(runs[r].body->Narrowest() < 2 * step)) continue;
        const auto probe = [&](const API_Coord3D& p, double ux, double uy,
                               std::vector<API_Coord3D>* fence) {
            double g = 0;
            bool found = finder.At(p.x, p.y, &g);
            const bool interior = &p != &points.front() && &p != &points.back();
            API_Coord3D at{};
            if (found) {
                // Where the line leaves the ground as it is, its fence
                // runs alongside; where it only crosses it, through there.
                const bool same = p.z == GradedAbove(wide, p.x, p.y, base, g);
                const bool spot =
                    same && std::any_of(toes.begin(), toes.end(), [&](const auto& t) {
                        // Within rounding on a point between the ends.
                        return t.second &&
                               (interior ? std::hypot(t.first.x - p.x, t.first.y - p.y) <= kSnap
                                         : t.first.x == p.x && t.first.y == p.y);
                    });
                found = false;
                for (double d = kFenceOffset, inner = 0; d <= kProbeSteps * step;
                     inner = d, d *= 2) {
                    const API_Coord3D out{p.x + d * ux, p.y + d * uy, 0};
                    if (!unchanged(out.x, out.y)) continue;
                    at = same && inner == 0
                             ? (spot ? p : out)
                             : ChangeBegins(finder, all, base, out,
                                            {p.x + inner * ux, p.y + inner * uy, 0}, &wide);
                    // Where an upright side leaves the ground at the line,
                    // the fence stays off it.
                    const double off = std::hypot(at.x - p.x, at.y - p.y);
                    if (inner == 0 && off < 0.5 * kFenceOffset &&
                        std::fabs(p.z - at.z) > kUpright * off + kStepHeight)
                        at = out;
                    found = finder.At(at.x, at.y, &at.z);
                    if (found) at.z = GradedAbove(wide, at.x, at.y, base, at.z);
                    break;
                }
            }
            if (found) {
                const double own = distance(points, at.x, at.y);
                for (size_t other = 0; other < runs.size() && found; ++other)
                    if (other != r && !runs[other].inner && runs[other].body == runs[r].body)
                        found =
                            distance(runs[other].points, at.x, at.y) >= own - 0.5 * kFenceOffset;
            }
            if (found && (fence->empty() || fence->back().x != at.x || fence->back().y != at.y))
                fence->push_back(at);
            if (!found) {
                if (fence->size() >= 2) {
                    lines->push_back(*fence);
                    fenceBodies->push_back(runs[r].body);
                }
                fence->clear();
            }
        };
        const size_t n = points.size();
        const auto along = [&](size_t i) {
            const API_Coord3D& a = points[i > 0 ? i - 1 : 0];
            const API_Coord3D& b = points[std::min(i + 1, n - 1)];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            return std::array<double, 2>{(b.x - a.x) / length, (b.y - a.y) / length};
        };
        const bool ring =
            points.front().x == points.back().x && points.front().y == points.back().y;
        for (const double side : {1.0, -1.0}) {
            std::vector<API_Coord3D> fence;
            // Round an end the change begins on a cone: a fan of probes
            // from the side round to straight on (or back), kEndStep apart.
            const auto end = [&](size_t i, double forward) {
                const auto t = along(i);
                const int steps = int(std::ceil(1.5707963267948966 / kEndStep));
                for (int k = 1; k <= steps; ++k) {
                    const double a =
                        1.5707963267948966 * double(forward > 0 ? k : steps + 1 - k) / steps;
                    const double c = std::cos(a), s = std::sin(a);
                    probe(points[i], -side * t[1] * c + forward * t[0] * s,
                          side * t[0] * c + forward * t[1] * s, &fence);
                }
            };
            if (!ring) end(0, -1.0);
            for (size_t i = 0; i < n; ++i) {
                const auto t = along(i);
                // Outside a turn too the change begins on a cone.
                const double turn =
                    i > 0 && i + 1 < n ? Turn(points[i - 1], points[i], points[i + 1]) : 0.0;
                if (side * turn < -kEndStep) {
                    const double dx = points[i].x - points[i - 1].x,
                                 dy = points[i].y - points[i - 1].y, length = std::hypot(dx, dy);
                    const double nx = -side * dy / length, ny = side * dx / length;
                    const int steps = int(std::ceil(std::fabs(turn) / kEndStep));
                    for (int k = 0; k <= steps; ++k) {
                        const double a = turn * double(k) / steps;
                        const double c = std::cos(a), s = std::sin(a);
                        probe(points[i], nx * c - ny * s, nx * s + ny * c, &fence);
                    }
                    continue;
                }
                probe(points[i], -side * t[1], side * t[0], &fence);
            }
            if (!ring) end(n - 1, 1.0);
            if (fence.size() >= 2) {
                lines->push_back(std::move(fence));
                fenceBodies->push_back(runs[r].body);
            }
        }
    }
}

// A point added to a run: on its segment j at s along it.
struct RunPoint {
    size_t r, j;
    double s;
    API_Coord3D at;
};

void AddToRuns(std::vector<RunPoint>& added, std::vector<Run>& runs,
               std::vector<std::vector<API_Coord3D>>* lines)
{
    std::sort(added.begin(), added.end(), [](const RunPoint& a, const RunPoint& b) {
        return std::tie(a.r, a.j, a.s) < std::tie(b.r, b.j, b.s);
    });
    for (size_t k = 0; k < added.size();) {
        const size_t r = added[k].r;
        Run& run = runs[r];
        std::vector<API_Coord3D> points;
        std::vector<double> design;
        for (size_t j = 0; j < run.points.size(); ++j) {
            points.push_back(run.points[j]);
            design.push_back(run.design[j]);
            for (; k < added.size() && added[k].r == r && added[k].j == j; ++k) {
                const API_Coord3D& p = added[k].at;
                if (p.x == points.back().x && p.y == points.back().y) continue;
                points.push_back(p);
                design.push_back(run.design[j] + added[k].s * (run.design[j + 1] - run.design[j]));
            }
        }
        run.points = std::move(points);
        run.design = std::move(design);
        (*lines)[r] = run.points;
    }
}

// Where lines of two bodies cross, the surface bends along both: a vertex
// of each, at the height the later body's line gives there. Else the
// earlier line's chord, not the surface, gives the crossing its height.
void CrossRuns(std::vector<Run>& runs, const std::vector<const GradedOperation*>& all,
               const GroundFinder& finder, double base, double step,
               std::vector<std::vector<API_Coord3D>>* lines)
{
    // Only runs that meet another body's lines' box.
    std::vector<std::pair<const PartBody*, PlanBox>> bodies;
    std::vector<PlanBox> boxes(runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
        for (const API_Coord3D& p : runs[r].points) boxes[r].Add(p.x, p.y);
        auto at = std::find_if(bodies.begin(), bodies.end(),
                               [&](const auto& b) { return b.first == runs[r].body; });
        if (at == bodies.end()) at = bodies.insert(bodies.end(), {runs[r].body, PlanBox{}});
        at->second.Add(boxes[r].x0, boxes[r].y0), at->second.Add(boxes[r].x1, boxes[r].y1);
    }
    if (bodies.size() < 2) return;
    // Each segment filed under the cells of step its box meets.
    std::vector<std::pair<UInt64, std::array<UInt32, 2>>> filed;
    const auto cellOf = [step](double v) { return Int64(std::floor(v / step)); };
    const auto key = [](Int64 i, Int64 j) { return (UInt64(UInt32(i)) << 32) | UInt32(j); };
    for (size_t r = 0; r < runs.size(); ++r) {
        if (std::none_of(bodies.begin(), bodies.end(), [&](const auto& b) {
                return b.first != runs[r].body && b.second.Meets(boxes[r]);
            }))
            continue;
        for (size_t j = 0; j + 1 < runs[r].points.size(); ++j) {
            const API_Coord3D& p = runs[r].points[j];
            const API_Coord3D& q = runs[r].points[j + 1];
            for (Int64 i = cellOf(std::min(p.x, q.x)); i <= cellOf(std::max(p.x, q.x)); ++i)
                for (Int64 k = cellOf(std::min(p.y, q.y)); k <= cellOf(std::max(p.y, q.y)); ++k)
                    filed.push_back({key(i, k), {UInt32(r), UInt32(j)}});
        }
    }
    std::sort(filed.begin(), filed.end());
    // Per run the place of its body's last link.
    std::vector<size_t> order(runs.size(), 0);
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t o = 0; o < all.size(); ++o)
            if (all[o]->body.get() == runs[r].body) order[r] = o;
    std::vector<RunPoint> added;
    for (size_t from = 0; from < filed.size();) {
        size_t to = from;
        while (to < filed.size() && filed[to].first == filed[from].first) ++to;
        for (size_t u = from; u < to; ++u)
            for (size_t v = u + 1; v < to; ++v) {
                size_t r1 = filed[u].second[0], j1 = filed[u].second[1];
                size_t r2 = filed[v].second[0], j2 = filed[v].second[1];
                if (runs[r1].body == runs[r2].body) continue;
                const API_Coord3D& p = runs[r1].points[j1];
                const API_Coord3D& q = runs[r1].points[j1 + 1];
                const API_Coord3D& a = runs[r2].points[j2];
                const API_Coord3D& b = runs[r2].points[j2 + 1];
                const double d1 = Cross(a, b, p.x, p.y), d2 = Cross(a, b, q.x, q.y);
                const double d3 = Cross(p, q, a.x, a.y), d4 = Cross(p, q, b.x, b.y);
                if ((d1 < 0) == (d2 < 0) || (d3 < 0) == (d4 < 0) || d1 == d2 || d3 == d4) continue;
                double s1 = d1 / (d1 - d2), s2 = d3 / (d3 - d4);
                API_Coord3D at{p.x + s1 * (q.x - p.x), p.y + s1 * (q.y - p.y), 0.0};
                // Once, in the cell that holds it.
                if (key(cellOf(at.x), cellOf(at.y)) != filed[from].first) continue;
                const double l1 = std::hypot(q.x - p.x, q.y - p.y);
                const double l2 = std::hypot(b.x - a.x, b.y - a.y);
                const bool end1 = s1 * l1 <= kSnap || (1 - s1) * l1 <= kSnap;
                const bool end2 = s2 * l2 <= kSnap || (1 - s2) * l2 <= kSnap;
                if (end1 && end2) continue;
                // Near one line's point, that point is the crossing.
                if (end1) at = s1 < 0.5 ? p : q;
                if (end2) at = s2 < 0.5 ? a : b;
                const size_t later = order[r1] >= order[r2] ? r1 : r2;
                const Run& run = runs[later];
                const size_t j = later == r1 ? j1 : j2;
                const double s = later == r1 ? s1 : s2;
                const bool ownPoint = later == r1 ? end1 : end2;
                if (!ownPoint) {
                    double g = 0;
                    if (!finder.At(at.x, at.y, &g)) continue;
                    const double own = run.design[j] + s * (run.design[j + 1] - run.design[j]);
                    at.z = GradedOnLine(all, run.same, own, at.x, at.y, base, g);
                }
                if (!end1) added.push_back({r1, j1, s1, at});
                if (!end2) added.push_back({r2, j2, s2, at});
            }
        from = to;
    }
    AddToRuns(added, runs, lines);
}

// Where a narrow body's change begins on a wide body's line, the narrow
// body's fence there takes the same point, at the line's height. Else the
// line's chord runs over the narrow body's slope and the fence's cuts into
// it, since the change bends where the wide body does.
void JoinFencesToWideRuns(std::vector<Run>& runs, const std::vector<const GradedOperation*>& all,
                          const std::vector<const GradedOperation*>& wide,
                          const GroundFinder& finder, double base, double step,
                          std::vector<std::vector<API_Coord3D>>* lines)
{
    const size_t bendCount = runs.size();
    if (lines->size() == bendCount || wide.empty()) return;
    const auto unchanged = [&](const API_Coord3D& p) {
        double g = 0;
        return finder.At(p.x, p.y, &g) &&
               GradedAbove(all, p.x, p.y, base, g) == GradedAbove(wide, p.x, p.y, base, g);
    };
    std::vector<PlanBox> fenceBoxes;
    for (size_t f = bendCount; f < lines->size(); ++f) {
        PlanBox box;
        for (const API_Coord3D& p : (*lines)[f]) box.Add(p.x, p.y);
        fenceBoxes.push_back(box);
    }
    // A point to add to fence f's segment i, at t along it.
    struct FencePoint {
        size_t f, i;
        double t;
        API_Coord3D at;
    };
    std::vector<FencePoint> fenced;
    std::vector<RunPoint> added;
    for (size_t r = 0; r < bendCount; ++r) {
        const Run& run = runs[r];
        if (std::none_of(wide.begin(), wide.end(),
                         [&](const GradedOperation* op) { return op->body.get() == run.body; }))
            continue;
        std::vector<char> moved;
        for (const API_Coord3D& p : run.points) moved.push_back(unchanged(p) ? 0 : 1);
        for (size_t j = 0; j + 1 < moved.size(); ++j) {
            if (moved[j] == moved[j + 1]) continue;
            const API_Coord3D& p = run.points[j];
            const API_Coord3D& q = run.points[j + 1];
            API_Coord3D at = moved[j] ? ChangeBegins(finder, all, base, q, p, &wide)
                                      : ChangeBegins(finder, all, base, p, q, &wide);
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            const double s = std::hypot(at.x - p.x, at.y - p.y) / length;
            if (s * length <= kSnap || (1 - s) * length <= kSnap) continue;
            // The fence of that change: the nearest, within a grid step.
            FencePoint join{0, 0, 0.0, at};
            double nearest = step;
            const PlanBox around = PlanBox{at.x, at.y, at.x, at.y}.Grown(step);
            for (size_t f = bendCount; f < lines->size(); ++f) {
                if (!fenceBoxes[f - bendCount].Meets(around)) continue;
                const std::vector<API_Coord3D>& fence = (*lines)[f];
                for (size_t i = 0; i + 1 < fence.size(); ++i) {
                    const API_Coord3D& a = fence[i];
                    const API_Coord3D& b = fence[i + 1];
                    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
                    if (!(length2 > 0)) continue;
                    const double t =
                        std::clamp(((at.x - a.x) * dx + (at.y - a.y) * dy) / length2, 0.0, 1.0);
                    const double d = std::hypot(a.x + t * dx - at.x, a.y + t * dy - at.y);
                    if (d < nearest) nearest = d, join.f = f, join.i = i, join.t = t;
                }
            }
            if (join.f == 0) continue;
            double g = 0;
            finder.At(at.x, at.y, &g);
            const double own = run.design[j] + s * (run.design[j + 1] - run.design[j]);
            at.z = join.at.z = GradedOnLine(all, run.same, own, at.x, at.y, base, g);
            fenced.push_back(join);
            added.push_back({r, j, s, at});
        }
    }
    std::sort(fenced.begin(), fenced.end(), [](const FencePoint& a, const FencePoint& b) {
        return std::tie(a.f, a.i, a.t) < std::tie(b.f, b.i, b.t);
    });
    for (size_t k = 0; k < fenced.size();) {
        const size_t f = fenced[k].f;
        const std::vector<API_Coord3D>& fence = (*lines)[f];
        std::vector<API_Coord3D> joined;
        for (size_t i = 0; i < fence.size(); ++i) {
            joined.push_back(fence[i]);
            for (; k < fenced.size() && fenced[k].f == f && fenced[k].i == i; ++k)
                joined.push_back(fenced[k].at);
        }
        (*lines)[f] = std::move(joined);
    }
    AddToRuns(added, runs, lines);
}

// A point of a narrow body's line that lies on the surface the wide bodies
// make while a neighbour along the line does not: the line touches
// or crosses it there, so both slopes start at that point, and the body's
// fences pass through it, not beside it. Other fences do not take it.
void AddTouchingSpots(const Run& run, const std::vector<const GradedOperation*>& wide,
                      const GroundFinder& finder, double base, double step,
                      std::vector<std::pair<API_Coord3D, bool>>* spots)
{
    // Not on a line across the body (an end), which its sides' fences
    // fan round.
    const size_t n = run.points.size();
    if (run.inner || !(run.body->Narrowest() < 2 * step) ||
        std::hypot(run.points.back().x - run.points.front().x,
                   run.points.back().y - run.points.front().y) <= 2 * run.body->Narrowest())
        return;
    std::vector<char> on(n, 0);
    for (size_t j = 0; j < n; ++j) {
        const API_Coord3D& p = run.points[j];
        double g = 0;
        if (!finder.At(p.x, p.y, &g)) continue;
        on[j] = p.z == GradedAbove(wide, p.x, p.y, base, g) ? 1 : 0;
    }
    // Not at a line's ends, round which its fence fans out.
    for (size_t j = 1; j + 1 < n; ++j)
        if (on[j] && (!on[j - 1] || !on[j + 1])) spots->push_back({run.points[j], true});
}

// Where a narrow body's line inside it (a channel's bottom) leaves the
// ground, its side there has no width: the change begins at that spot, and
// the nearest fence of the body passes through it, not past it across the
// line. Only the body's own fences: another's may be near by chance.
void JoinLeavingSpots(const std::vector<Run>& runs, const std::vector<const GradedOperation*>& wide,
                      const GroundFinder& finder, double base, double step, size_t fencesFrom,
                      const std::vector<const PartBody*>& fenceBodies,
                      std::vector<std::vector<API_Coord3D>>* lines)
{
    struct Insert {
        size_t line, segment;
        double along;
        API_Coord3D at;
    };
    std::vector<Insert> inserts;
    for (const Run& run : runs) {
        if (!run.inner || !(run.body->Narrowest() < 2 * step)) continue;
        const size_t n = run.points.size();
        std::vector<char> on(n, 0);
        for (size_t j = 0; j < n; ++j) {
            const API_Coord3D& p = run.points[j];
            double g = 0;
            on[j] = finder.At(p.x, p.y, &g) && p.z == GradedAbove(wide, p.x, p.y, base, g);
        }
        for (size_t j = 1; j + 1 < n; ++j) {
            if (!on[j] || (on[j - 1] && on[j + 1])) continue;
            const API_Coord3D& spot = run.points[j];
            double best = 0.5 * run.body->Narrowest();
            Insert found{0, 0, 0, spot};
            bool any = false;
            for (size_t f = 0; f < fenceBodies.size(); ++f) {
                if (fenceBodies[f] != run.body) continue;
                const std::vector<API_Coord3D>& fence = (*lines)[fencesFrom + f];
                for (size_t i = 0; i + 1 < fence.size(); ++i) {
                    const API_Coord3D& p = fence[i];
                    const API_Coord3D& q = fence[i + 1];
                    const double dx = q.x - p.x, dy = q.y - p.y, length2 = dx * dx + dy * dy;
                    if (!(length2 > 0)) continue;
                    const double t = ((spot.x - p.x) * dx + (spot.y - p.y) * dy) / length2;
                    const double length = std::sqrt(length2);
                    const double off = std::hypot(p.x + t * dx - spot.x, p.y + t * dy - spot.y);
                    if (t * length <= 10 * kSnap || (1 - t) * length <= 10 * kSnap) {
                        // A fence already through it takes it no more.
                        if (std::hypot(p.x - spot.x, p.y - spot.y) <= kSnap ||
                            std::hypot(q.x - spot.x, q.y - spot.y) <= kSnap)
                            best = 0, any = false;
                        continue;
                    }
                    if (off < best) best = off, found = {fencesFrom + f, i, t, spot}, any = true;
                }
            }
            if (any) inserts.push_back(found);
        }
    }
    std::sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
        return std::tie(a.line, a.segment, a.along) > std::tie(b.line, b.segment, b.along);
    });
    for (const Insert& insert : inserts)
        (*lines)[insert.line].insert((*lines)[insert.line].begin() + Int64(insert.segment) + 1,
                                     insert.at);
}

// Where a body's edge crosses the ground (a narrow body's: the surface the
// wide ones make) at the edge's own height, its slope there has no width:
// the cut slope's toe and the fill slope's both start at that spot, with a
// wedge of untouched ground between them that the grid misses. The spot
// becomes a vertex of the edge and a toe the fences pass through.
void AddLevelSpots(std::vector<Run>& runs, const std::vector<const GradedOperation*>& all,
                   const std::vector<const GradedOperation*>& wide, const GroundFinder& finder,
                   double base, std::vector<std::pair<API_Coord3D, bool>>* toes,
                   std::vector<std::vector<API_Coord3D>>* lines)
{
    std::vector<RunPoint> added;
    for (size_t r = 0; r < runs.size(); ++r) {
        const Run& run = runs[r];
        if (run.inner) continue;
        const bool narrow = std::none_of(wide.begin(), wide.end(), [&](const GradedOperation* op) {
            return op->body.get() == run.body;
        });
        const auto above = [&](size_t j, double s, double* x, double* y) {
            const API_Coord3D& p = run.points[j];
            const API_Coord3D& q = run.points[j + 1];
            *x = p.x + s * (q.x - p.x), *y = p.y + s * (q.y - p.y);
            double g = 0;
            if (!finder.At(*x, *y, &g)) return 0.0;
            if (narrow) g = GradedAbove(wide, *x, *y, base, g);
            return run.design[j] + s * (run.design[j + 1] - run.design[j]) - (base + g);
        };
        std::vector<double> pieces;
        for (size_t j = 0; j + 1 < run.points.size(); ++j) {
            // Between the ground's bends the edge's height over the ground
            // is linear: one spot at most in each piece, also where both
            // ends of the segment lie on one side.
            finder.Bends(run.points[j], run.points[j + 1], &pieces);
            pieces.insert(pieces.begin(), 0.0);
            pieces.push_back(1.0);
            double x = 0, y = 0, g = 0;
            for (size_t k = 0; k + 1 < pieces.size(); ++k) {
                const double from = above(j, pieces[k], &x, &y);
                const double to = above(j, pieces[k + 1], &x, &y);
                if (!((from < 0 && to > 0) || (from > 0 && to < 0))) continue;
                double lo = pieces[k], hi = pieces[k + 1];
                Halve(lo, hi, 60,
                      [&](double f) { return (above(j, f, &x, &y) < 0) == (from < 0); });
                const double s = 0.5 * (lo + hi);
                above(j, s, &x, &y);
                const API_Coord3D& p = run.points[j];
                const API_Coord3D& q = run.points[j + 1];
                const double length = std::hypot(q.x - p.x, q.y - p.y);
                if (s * length <= 10 * kSnap || (1 - s) * length <= 10 * kSnap) continue;
                API_Coord3D at{x, y, 0.0};
                finder.At(x, y, &g);
                const double own = run.design[j] + s * (run.design[j + 1] - run.design[j]);
                at.z = GradedOnLine(all, run.same, own, x, y, base, g);
                added.push_back({r, j, s, at});
                toes->push_back({at, narrow});
            }
        }
    }
    AddToRuns(added, runs, lines);
}

}  // namespace

namespace grading {

Grading::Grading(const MeshSurface& groundSurface, double base,
                 const std::vector<GradedOperation>& operations)
    : groundSurface(groundSurface),
      vertices(groundSurface.vertices),
      triangles(groundSurface.triangles),
      base(base)
{
    for (const API_Coord3D& v : vertices) mesh.Add(v.x, v.y);
    all.reserve(operations.size());
    for (const GradedOperation& op : operations) {
        if (!op.reach.Meets(mesh)) continue;
        all.push_back(&op);
        reached.Add(std::max(op.reach.x0, mesh.x0), std::max(op.reach.y0, mesh.y0));
        reached.Add(std::min(op.reach.x1, mesh.x1), std::min(op.reach.y1, mesh.y1));
    }
    step = std::max(mesh.x1 - mesh.x0, mesh.y1 - mesh.y0) / kGridLines;
    if (!Reaches()) return;
    // A body narrower than two grid steps changes the ground between the
    // grid's nodes: its own lines and fences draw it, and the grid sees
    // only the wider ones.
    for (const GradedOperation* op : all)
        if (!(op->body->Narrowest() < 2 * step)) wide.push_back(op);
    finderStore = std::make_unique<GroundFinder>(groundSurface, mesh);
}

Grading::~Grading() = default;

const API_Coord3D& Grading::corner(size_t t, int k) const
{
    return vertices[size_t(triangles[t][size_t(k)])];
}

size_t Grading::edgeOf(size_t t, int k) const
{
    return size_t(std::abs(groundSurface.triangleEdges[t][size_t(k)]) - 1);
}

template <class Visit>
void Grading::eachMet(const API_Coord3D& p, const API_Coord3D& q, Visit visit) const
{
    PlanBox box;
    box.Add(p.x, p.y), box.Add(q.x, q.y);
    finderStore->Near(box.Grown(kSnap), [&](size_t t) {
        if (Meets(p, q, corner(t, 0), corner(t, 1), corner(t, 2))) visit(t);
    });
}

void Grading::GradeVertices()
{
    // The region re-triangulated: the ground triangles the links change or
    // a line of the display runs through. Every other ground triangle stays
    // as it is, and the region's border is ground the links leave alone.
    region.assign(triangles.size(), 0);
    heights.resize(vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v) {
        const API_Coord3D& p = vertices[v];
        heights[v] = reached.Holds(p.x, p.y) ? GradedAbove(all, p.x, p.y, base, p.z) : p.z;
    }
    for (size_t t = 0; t < triangles.size(); ++t)
        for (Int32 v : triangles[t])
            if (heights[size_t(v)] != vertices[size_t(v)].z) region[t] = 1;
}

void Grading::CollectLines()
{
    const GroundFinder& finder = *finderStore;
    // The lines of the display: where a body bends, then the fences around
    // each change, each a polyline with its heights. A body linked twice
    // gives its lines once.
    runs = BendRuns(all, wide, finder, base, step, &toes);
    lines.reserve(runs.size());
    for (const Run& run : runs) lines.push_back(run.points);
    bendCount = lines.size();

    CrossRuns(runs, all, finder, base, step, &lines);
    AddLevelSpots(runs, all, wide, finder, base, &toes, &lines);
    std::vector<std::pair<API_Coord3D, bool>> spots = toes;
    for (const Run& run : runs) AddTouchingSpots(run, wide, finder, base, step, &spots);
    const size_t fencesFrom = lines.size();
    std::vector<const PartBody*> fenceBodies;
    AddNarrowFences(runs, all, wide, finder, base, step, spots, &lines, &fenceBodies);
    JoinLeavingSpots(runs, wide, finder, base, step, fencesFrom, fenceBodies, &lines);
    JoinFencesToWideRuns(runs, all, wide, finder, base, step, &lines);
    gridFrom = lines.size();
}

void Grading::ResampleGrid()
{
    // The grid's points where the links change the ground, and their
    // neighbours; each found in the ground triangle that holds it. Where a
    // grid line runs from a changed node to an unchanged one, the last point
    // of the ground on it is where the change begins: joined cell by cell,
    // these points fence the change in, so that no triangle spans from a
    // changed point over unchanged ground.
    nx = Int64((mesh.x1 - mesh.x0) / step) + 1;
    ny = Int64((mesh.y1 - mesh.y0) / step) + 1;
    // Per node: 0 not on the surface or far from the links, 1 unchanged,
    // 2 changed.
    state.assign(size_t(nx * ny), 0);
    nodeHeights.assign(size_t(nx * ny), 0.0);
    nodeTriangles.assign(size_t(nx * ny), 0);
    PlanBox near;
    for (const GradedOperation* op : wide)
        near.Add(op->reach.x0, op->reach.y0), near.Add(op->reach.x1, op->reach.y1);
    near = near.Grown(step);
    for (size_t t = 0; t < triangles.size() && !wide.empty(); ++t) {
        const API_Coord3D& a = vertices[size_t(triangles[t][0])];
        const API_Coord3D& b = vertices[size_t(triangles[t][1])];
        const API_Coord3D& c = vertices[size_t(triangles[t][2])];
        PlanBox box;
        box.Add(a.x, a.y), box.Add(b.x, b.y), box.Add(c.x, c.y);
        if (!box.Meets(near)) continue;
        const double area = Cross(a, b, c.x, c.y);
        if (!(area > 0)) continue;
        const Int64 i0 = std::max<Int64>(0, Int64(std::ceil((box.x0 - mesh.x0) / step)));
        const Int64 i1 = std::min<Int64>(nx - 1, Int64(std::floor((box.x1 - mesh.x0) / step)));
        const Int64 j0 = std::max<Int64>(0, Int64(std::ceil((box.y0 - mesh.y0) / step)));
        const Int64 j1 = std::min<Int64>(ny - 1, Int64(std::floor((box.y1 - mesh.y0) / step)));
        for (Int64 j = j0; j <= j1; ++j)
            for (Int64 i = i0; i <= i1; ++i) {
                const size_t at = size_t(j * nx + i);
                if (state[at] != 0) continue;
                const double x = mesh.x0 + double(i) * step, y = mesh.y0 + double(j) * step;
                const double wa = Cross(b, c, x, y), wb = Cross(c, a, x, y), wc = Cross(a, b, x, y);
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const double z = (wa * a.z + wb * b.z + wc * c.z) / area;
                nodeHeights[at] = GradedAbove(all, x, y, base, z);
                nodeTriangles[at] = UInt32(t);
                const double widely =
                    wide.size() == all.size() ? nodeHeights[at] : GradedAbove(wide, x, y, base, z);
                state[at] = widely != z ? 2 : 1;
                if (nodeHeights[at] != z) region[t] = 1;
                // Where a narrow body changes it, the node is no point.
                if (widely != nodeHeights[at]) state[at] |= 4;
            }
    }
}

void Grading::FenceGrid()
{
    const GroundFinder& finder = *finderStore;
    const auto node = [&](Int64 i, Int64 j) { return char(state[size_t(j * nx + i)] & 3); };
    const auto nodeAt = [&](Int64 i, Int64 j) {
        return API_Coord3D{mesh.x0 + double(i) * step, mesh.y0 + double(j) * step, 0.0};
    };
    {
        // Per cell, its corners counter-clockwise from (i, j); side k runs
        // from corner k to corner k + 1.
        static constexpr Int64 kCorner[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (Int64 j = 0; j + 1 < ny; ++j)
            for (Int64 i = 0; i + 1 < nx; ++i) {
                char s[4];
                int changed = 0;
                for (int k = 0; k < 4; ++k) {
                    s[k] = node(i + kCorner[k][0], j + kCorner[k][1]);
                    changed += s[k] == 2 ? 1 : 0;
                }
                if (changed == 0 || changed == 4 || std::find(s, s + 4, 0) != s + 4) continue;
                API_Coord3D cross[4];
                for (int k = 0; k < 4; ++k) {
                    const int n = (k + 1) % 4;
                    if (s[k] == s[n]) continue;
                    const int from = s[k] == 1 ? k : n, to = s[k] == 1 ? n : k;
                    cross[k] = ChangeBegins(finder, wide, base,
                                            nodeAt(i + kCorner[from][0], j + kCorner[from][1]),
                                            nodeAt(i + kCorner[to][0], j + kCorner[to][1]));
                    // A narrow body may change the ground where the wide
                    // ones leave it.
                    if (wide.size() != all.size())
                        cross[k].z = NarrowlyGraded(all, wide, cross[k], base);
                }
                // A saddle: the changed corners are fenced off each alone.
                if (changed == 2 && s[0] == s[2]) {
                    for (int k = 0; k < 4; ++k)
                        if (s[k] == 2) lines.push_back({cross[(k + 3) % 4], cross[k]});
                    continue;
                }
                API_Coord3D ends[2];
                int found = 0;
                for (int k = 0; k < 4; ++k)
                    if (s[k] != s[(k + 1) % 4]) ends[found++] = cross[k];
                lines.push_back({ends[0], ends[1]});
            }
    }
}

void Grading::BendFences()
{
    // Each fence segment by the grid's cells its box meets.
    const auto cellOf = [&](double x, double y) {
        return std::make_pair(Int64(std::floor((x - mesh.x0) / step)),
                              Int64(std::floor((y - mesh.y0) / step)));
    };
    std::unordered_map<Int64, std::vector<std::array<size_t, 2>>> cells;
    const auto key = [](Int64 i, Int64 j) { return (j << 32) ^ (i & 0xffffffff); };
    for (size_t l = bendCount; l < lines.size(); ++l)
        for (size_t i = 0; i + 1 < lines[l].size(); ++i) {
            const auto [i0, j0] = cellOf(std::min(lines[l][i].x, lines[l][i + 1].x),
                                         std::min(lines[l][i].y, lines[l][i + 1].y));
            const auto [i1, j1] = cellOf(std::max(lines[l][i].x, lines[l][i + 1].x),
                                         std::max(lines[l][i].y, lines[l][i + 1].y));
            for (Int64 v = j0; v <= j1; ++v)
                for (Int64 u = i0; u <= i1; ++u) cells[key(u, v)].push_back({l, i});
        }
    // A ray's end is a bend of the line where the slope meets the ground:
    // the nearest fence of its kind runs through it.
    struct Insert {
        size_t line, segment;
        double along;
        API_Coord3D at;
    };
    std::vector<Insert> inserts;
    for (const auto& [toe, narrow] : toes) {
        const auto [ci, cj] = cellOf(toe.x, toe.y);
        double best = step;
        Insert found{0, 0, 0, toe};
        bool any = false;
        for (Int64 v = cj - 1; v <= cj + 1; ++v)
            for (Int64 u = ci - 1; u <= ci + 1; ++u) {
                const auto cell = cells.find(key(u, v));
                if (cell == cells.end()) continue;
                for (const auto& [l, i] : cell->second) {
                    if ((l < gridFrom) != narrow) continue;
                    const API_Coord3D& p = lines[l][i];
                    const API_Coord3D& q = lines[l][i + 1];
                    const double dx = q.x - p.x, dy = q.y - p.y, length2 = dx * dx + dy * dy;
                    if (!(length2 > 0)) continue;
                    const double f = ((toe.x - p.x) * dx + (toe.y - p.y) * dy) / length2;
                    const double length = std::sqrt(length2);
                    if (f * length <= 10 * kSnap || (1 - f) * length <= 10 * kSnap) continue;
                    const double off = std::hypot(p.x + f * dx - toe.x, p.y + f * dy - toe.y);
                    if (off < best) best = off, found = {l, i, f, toe}, any = true;
                }
            }
        if (any) inserts.push_back(found);
    }
    std::sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
        return std::tie(a.line, a.segment, a.along) > std::tie(b.line, b.segment, b.along);
    });
    for (const Insert& insert : inserts)
        lines[insert.line].insert(lines[insert.line].begin() + Int64(insert.segment) + 1,
                                  insert.at);
}

template <class Changed>
bool Grading::NearestTurn(API_Coord3D* p, double ux, double uy, Changed changed) const
{
    const auto at = [&](double d) { return changed(p->x + d * ux, p->y + d * uy); };
    const bool here = at(0);
    double best = 0, bestOff = step;
    bool found = false;
    for (const double way : {-1.0, 1.0}) {
        double last = 0;
        for (double d = kFenceOffset; d < 2 * bestOff; d *= 2) {
            const double t = way * std::min(d, bestOff);
            if (at(t) != here) {
                double kept = here ? t : last, moved = here ? last : t;
                Halve(kept, moved, 48, [&](double f) { return !at(f); });
                if (std::fabs(kept) <= bestOff)
                    best = kept, bestOff = std::fabs(kept), found = true;
                break;
            }
            last = t;
        }
    }
    if (!found) return false;
    p->x += best * ux, p->y += best * uy;
    return true;
}

void Grading::MeetToes()
{
    if (wide.empty() || wide.size() == all.size() || bendCount == gridFrom ||
        gridFrom == lines.size())
        return;
    const GroundFinder& finder = *finderStore;
    // Changed by the wide bodies; by the narrow ones over the wide ones.
    const auto widely = [&](double x, double y) {
        double g = 0;
        return finder.At(x, y, &g) && GradedAbove(wide, x, y, base, g) != g;
    };
    const auto narrowly = [&](double x, double y) {
        double g = 0;
        return finder.At(x, y, &g) &&
               GradedAbove(all, x, y, base, g) != GradedAbove(wide, x, y, base, g);
    };
    // The grid's fence segments by the cells their boxes meet.
    const auto cellOf = [&](double v, double from) { return Int64(std::floor((v - from) / step)); };
    const auto key = [](Int64 i, Int64 j) { return (j << 32) ^ (i & 0xffffffff); };
    std::unordered_map<Int64, std::vector<std::array<size_t, 2>>> cells;
    for (size_t l = gridFrom; l < lines.size(); ++l)
        for (size_t i = 0; i + 1 < lines[l].size(); ++i) {
            const API_Coord3D& a = lines[l][i];
            const API_Coord3D& b = lines[l][i + 1];
            for (Int64 v = cellOf(std::min(a.y, b.y), mesh.y0);
                 v <= cellOf(std::max(a.y, b.y), mesh.y0); ++v)
                for (Int64 u = cellOf(std::min(a.x, b.x), mesh.x0);
                     u <= cellOf(std::max(a.x, b.x), mesh.x0); ++u)
                    cells[key(u, v)].push_back({l, i});
        }
    struct Insert {
        size_t line, segment;
        double along;
        API_Coord3D at;
    };
    std::vector<Insert> inserts;
    for (size_t l = bendCount; l < gridFrom; ++l)
        for (size_t i = 0; i + 1 < lines[l].size(); ++i) {
            const API_Coord3D& p = lines[l][i];
            const API_Coord3D& q = lines[l][i + 1];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (!(length > 0)) continue;
            std::vector<std::array<size_t, 2>> met;
            for (Int64 v = cellOf(std::min(p.y, q.y), mesh.y0);
                 v <= cellOf(std::max(p.y, q.y), mesh.y0); ++v)
                for (Int64 u = cellOf(std::min(p.x, q.x), mesh.x0);
                     u <= cellOf(std::max(p.x, q.x), mesh.x0); ++u) {
                    const auto cell = cells.find(key(u, v));
                    if (cell != cells.end())
                        met.insert(met.end(), cell->second.begin(), cell->second.end());
                }
            std::sort(met.begin(), met.end());
            met.erase(std::unique(met.begin(), met.end()), met.end());
            for (const auto& [g, j] : met) {
                const API_Coord3D& a = lines[g][j];
                const API_Coord3D& b = lines[g][j + 1];
                Crossing c;
                if (!Crosses(p, q, a, b, &c) || !c.splitsEdge || !c.splitsSegment) continue;
                // The crossing of the chords, moved in turns onto the wide
                // toe across the narrow fence and onto the narrow body's
                // change along the wide fence: both are straight near it.
                const double edge = std::hypot(b.x - a.x, b.y - a.y);
                const double vx = (q.x - p.x) / length, vy = (q.y - p.y) / length;
                const double ux = (b.x - a.x) / edge, uy = (b.y - a.y) / edge;
                API_Coord3D at = c.at;
                bool meets = NearestTurn(&at, vx, vy, widely);
                for (int k = 0; k < 8 && meets; ++k) {
                    const API_Coord3D before = at;
                    meets = NearestTurn(&at, ux, uy, narrowly) && NearestTurn(&at, vx, vy, widely);
                    if (std::hypot(at.x - before.x, at.y - before.y) < kSnap) break;
                }
                double z = 0;
                if (!meets || !finder.At(at.x, at.y, &z)) continue;
                at.z = GradedAbove(all, at.x, at.y, base, z);
                inserts.push_back({l, i, c.s, at});
                inserts.push_back({g, j, c.t, at});
            }
        }
    std::sort(inserts.begin(), inserts.end(), [](const Insert& a, const Insert& b) {
        return std::tie(a.line, a.segment, a.along) > std::tie(b.line, b.segment, b.along);
    });
    for (const Insert& insert : inserts)
        lines[insert.line].insert(lines[insert.line].begin() + Int64(insert.segment) + 1,
                                  insert.at);
}

bool Grading::JoinRegion()
{
    // Every ground triangle a line runs through joins the region.
    firstSegment.assign(lines.size() + 1, 0);
    for (size_t l = 0; l < lines.size(); ++l)
        firstSegment[l + 1] = firstSegment[l] + lines[l].size() - 1;
    for (const auto& line : lines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            eachMet(line[i], line[i + 1], [&](size_t t) { region[t] = 1; });

    // Each ground edge's number of region triangles: 2 inside, 1 on its border.
    uses.assign(groundSurface.edges.size(), 0);
    inRegion = 0;
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (!region[t]) continue;
        ++inRegion;
        for (int k = 0; k < 3; ++k) ++uses[edgeOf(t, k)];
    }
    return inRegion > 0;
}

void Grading::CrossEdges()
{
    // Where the lines cross the ground edges inside the region. A line that
    // leaves the region (off the surface) loses that segment.
    std::vector<Crossing> along;
    // Where each fence segment's crossing with a ground edge went: both
    // triangles of the edge meet it.
    std::unordered_map<UInt64, Crossing> toeOf;
    dropped.assign(firstSegment.back(), 0);
    outline.assign(groundSurface.edges.size(), 0);
    for (const auto& b : groundSurface.border) outline[size_t(b[2] - 1)] = 1;
    // Per ground edge a bend line runs along: the edge, the line and its
    // segment. A fence crossing such an edge crosses the bend line there.
    std::vector<std::array<size_t, 3>> bendAlong;
    for (size_t l = 0; l < lines.size(); ++l) {
        if (l == bendCount) std::sort(bendAlong.begin(), bendAlong.end());
        for (size_t i = 0; i + 1 < lines[l].size(); ++i) {
            const size_t segment = firstSegment[l] + i;
            eachMet(lines[l][i], lines[l][i + 1], [&](size_t t) {
                for (int k = 0; k < 3; ++k) {
                    const size_t e = edgeOf(t, k);
                    const auto& ends = groundSurface.edges[e];
                    if (l < bendCount &&
                        Along(lines[l][i], lines[l][i + 1], vertices[size_t(ends[0])],
                              vertices[size_t(ends[1])]))
                        bendAlong.push_back({e, l, i});
                    Crossing c;
                    along.clear();
                    if (Crosses(lines[l][i], lines[l][i + 1], vertices[size_t(ends[0])],
                                vertices[size_t(ends[1])], &c))
                        along.push_back(c);
                    else
                        Overlaps(lines[l][i], lines[l][i + 1], vertices[size_t(ends[0])],
                                 vertices[size_t(ends[1])], &along);
                    for (Crossing& found : along) {
                        if (uses[e] < 2) {
                            // A line ending on the terrain's outline splits it.
                            if (outline[e] && found.splitsEdge && !found.splitsSegment) {
                                found.edge = UInt32(e);
                                found.at.z = found.s < 0.5 ? lines[l][i].z : lines[l][i + 1].z;
                                outlineSplits.push_back(found);
                            } else if (found.splitsEdge) {
                                dropped[segment] = 1;
                            }
                            continue;
                        }
                        found.edge = UInt32(e), found.segment = UInt32(segment);
                        // A fence is a chord of the line where the change
                        // begins, which bends at every ground edge: its
                        // vertex on the edge goes to where that line
                        // crosses it.
                        if (l >= bendCount && found.splitsEdge && found.splitsSegment) {
                            const auto [known, fresh] =
                                toeOf.try_emplace((UInt64(segment) << 32) | e, found);
                            if (fresh) ToeOnEdge(e, l < gridFrom, &known->second);
                            found = known->second;
                        }
                        // A fence runs on the ground, but a narrow body
                        // may change it where the wide ones do not.
                        if (l < bendCount) {
                            const Run& run = runs[l];
                            const double own =
                                run.design[i] +
                                std::clamp(found.s, 0.0, 1.0) * (run.design[i + 1] - run.design[i]);
                            found.at.z = GradedOnLine(all, run.same, own, found.at.x, found.at.y,
                                                      base, found.at.z);
                        } else if (l < gridFrom) {
                            found.at.z =
                                GradedAbove(wide, found.at.x, found.at.y, base, found.at.z);
                        } else if (wide.size() != all.size()) {
                            found.at.z = NarrowlyGraded(all, wide, found.at, base);
                        }
                        // A fence taken to a ground vertex has its height.
                        if (l >= bendCount && !found.splitsEdge)
                            found.at.z = GradedAbove(all, found.at.x, found.at.y, base, found.at.z);
                        // Where it crosses a bend line, the vertex is on the
                        // body's surface, whatever the fence's rule.
                        if (l >= bendCount) OnBendLine(bendAlong, e, &found.at);
                        // A grid fence is a chord: where it cuts across a
                        // core, the vertex is on the core.
                        if (l >= gridFrom && OnCore(wide, found.at.x, found.at.y)) {
                            const API_Coord3D& a = vertices[size_t(ends[0])];
                            const API_Coord3D& b = vertices[size_t(ends[1])];
                            found.at.z =
                                GradedAbove(all, found.at.x, found.at.y, base,
                                            a.z + std::clamp(found.t, 0.0, 1.0) * (b.z - a.z));
                        }
                        crossings.push_back(found);
                    }
                }
            });
        }
    }
    std::sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) {
        return std::tie(a.segment, a.s, a.edge) < std::tie(b.segment, b.s, b.edge);
    });
    crossings.erase(std::unique(crossings.begin(), crossings.end(),
                                [](const Crossing& a, const Crossing& b) {
                                    return a.segment == b.segment && a.edge == b.edge && a.s == b.s;
                                }),
                    crossings.end());
}

void Grading::ToeOnEdge(size_t e, bool narrow, Crossing* crossing) const
{
    // Unchanged is the ground for the wide bodies' fences, the surface the
    // wide bodies make for a narrow body's.
    const std::vector<const GradedOperation*>& operations = narrow ? all : wide;
    const auto& ends = groundSurface.edges[e];
    const API_Coord3D& a = vertices[size_t(ends[0])];
    const API_Coord3D& b = vertices[size_t(ends[1])];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    if (!(length > 0)) return;
    // How far the links change the edge's point at t from the unchanged.
    const auto change = [&](double t) {
        const double x = a.x + t * (b.x - a.x), y = a.y + t * (b.y - a.y);
        const double z = a.z + t * (b.z - a.z);
        const double reference = narrow ? GradedAbove(wide, x, y, base, z) : z;
        return GradedAbove(operations, x, y, base, z) - reference;
    };
    const bool here = change(crossing->t) != 0;
    const double ends0 = 2 * kSnap / length;
    // The nearer of the two ways, no farther than a grid step.
    double best = -1, bestOff = step;
    // The nearer end the change runs on to, from a changed crossing: the
    // line where it begins passes round that end's vertex, and the fence
    // goes through it, the nearest point of the ground it has to the line.
    double beyond = -1, beyondOff = step;
    // From an unchanged one, the ends it stays unchanged to.
    bool open[2] = {false, false};
    for (const double way : {-1.0, 1.0}) {
        double last = crossing->t;
        for (double d = kFenceOffset; d < 2 * bestOff; d *= 2) {
            const double t =
                std::clamp(crossing->t + way * std::min(d, bestOff) / length, ends0, 1 - ends0);
            if ((t == ends0 || t == 1 - ends0) && (change(t) != 0) == here) {
                const double off = std::fabs(t - crossing->t) * length;
                if (!here) open[t < 0.5 ? 0 : 1] = true;
                // Only to a vertex the links change less.
                const double end = t < 0.5 ? 0.0 : 1.0;
                if (here && off < beyondOff &&
                    std::fabs(change(end)) < std::fabs(change(crossing->t)))
                    beyond = end, beyondOff = off;
                break;
            }
            if ((change(t) != 0) != here) {
                // Halve towards the last unchanged point.
                double kept = here ? t : last, moved = here ? last : t;
                while (std::fabs(moved - kept) * length > 1e-3 * kSnap) {
                    const double f = 0.5 * (kept + moved);
                    if (f == kept || f == moved) break;
                    (change(f) != 0 ? moved : kept) = f;
                }
                // Where the change begins with a step, the fence stays off it.
                const double off = std::fabs(kept - crossing->t) * length;
                if (!(std::fabs(change(moved)) > kStepHeight) && off <= bestOff)
                    best = kept, bestOff = off;
                break;
            }
            if (t == ends0 || t == 1 - ends0) break;
            last = t;
        }
    }
    if (best < 0 && !here && !narrow) {
        // The change begins round the end of the edge nearer to it, if
        // nearer than the crossing: the fence keeps closer to where it
        // begins through that end's vertex.
        const auto slack = [&](double x, double y, double z) {
            double s = step;
            for (const GradedOperation* op : wide) {
                if (!op->reach.Holds(x, y)) continue;
                s = op->cut ? std::min(s, op->body->Cut(x, y, base + z + s) - (base + z))
                            : std::min(s, base + z - op->body->Fill(x, y, base + z - s));
            }
            return s;
        };
        double least = slack(crossing->at.x, crossing->at.y, crossing->at.z);
        for (int end = 0; end < 2; ++end) {
            const API_Coord3D& v = end == 0 ? a : b;
            if (!open[end] || change(double(end)) != 0 || !(slack(v.x, v.y, v.z) < least)) continue;
            least = slack(v.x, v.y, v.z), beyond = double(end);
        }
    }
    if (best < 0 && beyond >= 0) {
        crossing->t = beyond;
        crossing->at = beyond == 0 ? a : b;
        crossing->splitsEdge = false;
        return;
    }
    if (best < 0) return;
    crossing->t = best;
    crossing->at = {a.x + best * (b.x - a.x), a.y + best * (b.y - a.y), a.z + best * (b.z - a.z)};
}

void Grading::OnBendLine(const std::vector<std::array<size_t, 3>>& bendAlong, size_t e,
                         API_Coord3D* at) const
{
    auto found =
        std::lower_bound(bendAlong.begin(), bendAlong.end(), std::array<size_t, 3>{e, 0, 0});
    for (; found != bendAlong.end() && (*found)[0] == e; ++found) {
        const size_t l = (*found)[1], i = (*found)[2];
        const API_Coord3D& p = lines[l][i];
        const API_Coord3D& q = lines[l][i + 1];
        const double length2 = (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
        const double s = ((at->x - p.x) * (q.x - p.x) + (at->y - p.y) * (q.y - p.y)) / length2;
        const double snap = kSnap / std::sqrt(length2);
        if (s < -snap || s > 1 + snap) continue;
        const auto& ends = groundSurface.edges[e];
        const API_Coord3D& a = vertices[size_t(ends[0])];
        const API_Coord3D& b = vertices[size_t(ends[1])];
        const double edge2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
        const double t = std::clamp(
            ((at->x - a.x) * (b.x - a.x) + (at->y - a.y) * (b.y - a.y)) / edge2, 0.0, 1.0);
        const Run& run = runs[l];
        const double own =
            run.design[i] + std::clamp(s, 0.0, 1.0) * (run.design[i + 1] - run.design[i]);
        at->z = GradedOnLine(all, run.same, own, at->x, at->y, base, a.z + t * (b.z - a.z));
        return;
    }
}

void Grading::BorderRings(MeshPlan& plan)
{
    // The region's border, ring by ring: directed edges with the region on
    // their left.
    {
        // The terrain's outline in the region is split where the links
        // bend along it, where their change begins and where lines end on it.
        for (size_t e = 0; e < uses.size(); ++e)
            if (uses[e] == 1 && outline[e])
                SplitOutline(groundSurface, e, all, base, step, &outlineSplits);
        std::sort(outlineSplits.begin(), outlineSplits.end(),
                  [](const Crossing& a, const Crossing& b) {
                      return std::tie(a.edge, a.t) < std::tie(b.edge, b.t);
                  });
        std::vector<std::array<Int32, 3>> rim;
        for (size_t t = 0; t < triangles.size(); ++t)
            if (region[t])
                for (int k = 0; k < 3; ++k)
                    if (uses[edgeOf(t, k)] == 1)
                        rim.push_back({triangles[t][size_t(k)], triangles[t][size_t((k + 1) % 3)],
                                       Int32(edgeOf(t, k))});
        std::sort(rim.begin(), rim.end());
        std::vector<char> used(rim.size(), 0);
        for (size_t first = 0; first < rim.size(); ++first) {
            if (used[first]) continue;
            std::vector<API_Coord3D> ring;
            for (size_t at = first;;) {
                used[at] = 1;
                ring.push_back(vertices[size_t(rim[at][0])]);
                const size_t e = size_t(rim[at][2]);
                if (outline[e]) {
                    auto from = std::lower_bound(
                        outlineSplits.begin(), outlineSplits.end(), e,
                        [](const Crossing& c, size_t edge) { return c.edge < edge; });
                    auto to = from;
                    while (to != outlineSplits.end() && to->edge == e) ++to;
                    const size_t before = ring.size();
                    double lastT = -1;
                    for (auto c = from; c != to; ++c)
                        if (c->t > 0 && c->t < 1 && c->t != lastT) {
                            ring.push_back(c->at);
                            lastT = c->t;
                        }
                    if (groundSurface.edges[e][0] != rim[at][0])
                        std::reverse(ring.begin() + Int64(before), ring.end());
                }
                const Int32 next = rim[at][1];
                auto from =
                    std::lower_bound(rim.begin(), rim.end(), std::array<Int32, 3>{next, -1, -1});
                while (from != rim.end() && (*from)[0] == next && used[size_t(from - rim.begin())])
                    ++from;
                if (from == rim.end() || (*from)[0] != next) break;
                at = size_t(from - rim.begin());
            }
            if (ring.size() >= 3) plan.contours.push_back(std::move(ring));
        }
    }
}

void Grading::RegionLines(MeshPlan& plan)
{
    // The ground's edges inside the region, split where lines cross them:
    // a display triangle never spans a ground edge, so where the links leave
    // the ground it is the ground's own plane.
    {
        std::vector<const Crossing*> byEdge;
        byEdge.reserve(crossings.size());
        for (const Crossing& c : crossings)
            if (c.splitsEdge) byEdge.push_back(&c);
        std::sort(byEdge.begin(), byEdge.end(), [](const Crossing* a, const Crossing* b) {
            return std::tie(a->edge, a->t) < std::tie(b->edge, b->t);
        });
        auto split = byEdge.begin();
        for (size_t e = 0; e < uses.size(); ++e) {
            if (uses[e] != 2) continue;
            const auto& ends = groundSurface.edges[e];
            std::vector<API_Coord3D> line{vertices[size_t(ends[0])]};
            line.back().z = heights[size_t(ends[0])];
            while (split != byEdge.end() && (*split)->edge < e) ++split;
            for (; split != byEdge.end() && (*split)->edge == e; ++split)
                line.push_back((*split)->at);
            line.push_back(vertices[size_t(ends[1])]);
            line.back().z = heights[size_t(ends[1])];
            plan.levelLines.push_back(std::move(line));
        }
    }
    // The bend lines before the fences: where they cross, the vertex is on
    // the bend line.
    for (size_t l = 0; l < lines.size(); ++l) {
        auto split = std::lower_bound(crossings.begin(), crossings.end(), firstSegment[l],
                                      [](const Crossing& c, size_t s) { return c.segment < s; });
        std::vector<API_Coord3D> out{lines[l][0]};
        for (size_t i = 0; i + 1 < lines[l].size(); ++i) {
            const size_t segment = firstSegment[l] + i;
            if (dropped[segment]) {
                if (out.size() >= 2) plan.levelLines.push_back(std::move(out));
                out = {lines[l][i + 1]};
                continue;
            }
            while (split != crossings.end() && split->segment < segment) ++split;
            for (; split != crossings.end() && split->segment == segment; ++split)
                if (split->splitsSegment) out.push_back(split->at);
            out.push_back(lines[l][i + 1]);
        }
        if (out.size() >= 2) plan.levelLines.push_back(std::move(out));
    }
    // The grid's points in the region, off its ground edges.
    const auto node = [&](Int64 i, Int64 j) { return char(state[size_t(j * nx + i)] & 3); };
    const auto nodeAt = [&](Int64 i, Int64 j) {
        return API_Coord3D{mesh.x0 + double(i) * step, mesh.y0 + double(j) * step, 0.0};
    };
    for (Int64 j = 0; j < ny; ++j)
        for (Int64 i = 0; i < nx; ++i) {
            const size_t at = size_t(j * nx + i);
            if (node(i, j) == 0 || (state[at] & 4) || !region[nodeTriangles[at]]) continue;
            bool kept = false;
            for (Int64 v = std::max<Int64>(0, j - 1); v <= std::min(ny - 1, j + 1); ++v)
                for (Int64 u = std::max<Int64>(0, i - 1); u <= std::min(nx - 1, i + 1); ++u)
                    kept = kept || node(u, v) == 2;
            if (!kept) continue;
            API_Coord3D p = nodeAt(i, j);
            const size_t t = nodeTriangles[at];
            for (int k = 0; k < 3 && kept; ++k) {
                const API_Coord3D& a = corner(t, k);
                const API_Coord3D& b = corner(t, (k + 1) % 3);
                kept = std::fabs(Cross(a, b, p.x, p.y)) > kSnap * std::hypot(b.x - a.x, b.y - a.y);
            }
            if (!kept) continue;
            p.z = nodeHeights[at];
            plan.levelLines.push_back({p});
        }
}

void Grading::Merge(const MeshSurface& inside, MeshSurface& out) const
{
    // The ground's triangles outside the region, then the region's.
    const auto key = [](const API_Coord3D& p) { return std::make_pair(p.x, p.y); };
    std::vector<std::pair<std::pair<double, double>, Int32>> known;
    for (size_t t = 0; t < triangles.size(); ++t)
        if (region[t])
            for (Int32 v : triangles[t]) known.push_back({key(vertices[size_t(v)]), v});
    std::sort(known.begin(), known.end());
    out = MeshSurface{};
    out.vertices.reserve(vertices.size() + inside.vertices.size());
    out.vertices = vertices;
    for (size_t v = 0; v < vertices.size(); ++v) out.vertices[v].z = heights[v];
    std::vector<Int32> index(inside.vertices.size());
    for (size_t v = 0; v < inside.vertices.size(); ++v) {
        const auto at = std::lower_bound(known.begin(), known.end(),
                                         std::make_pair(key(inside.vertices[v]), Int32(-1)));
        if (at != known.end() && at->first == key(inside.vertices[v])) {
            index[v] = at->second;
            continue;
        }
        index[v] = Int32(out.vertices.size());
        out.vertices.push_back(inside.vertices[v]);
    }
    out.crossings = inside.crossings;
    out.triangles.reserve(triangles.size() - inRegion + inside.triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t)
        if (!region[t]) out.triangles.push_back(triangles[t]);
    for (const auto& t : inside.triangles)
        out.triangles.push_back({index[size_t(t[0])], index[size_t(t[1])], index[size_t(t[2])]});
    // The ground's edges a kept triangle has keep their order and way; the
    // region's own come after them. A region edge on its border is the
    // ground's edge there.
    std::vector<Int32> renumbered(groundSurface.edges.size(), 0);
    for (size_t t = 0; t < triangles.size(); ++t)
        if (!region[t])
            for (int k = 0; k < 3; ++k) renumbered[edgeOf(t, k)] = 1;
    out.edges.reserve(groundSurface.edges.size() + inside.edges.size());
    for (size_t e = 0; e < renumbered.size(); ++e)
        if (renumbered[e] != 0) {
            out.edges.push_back(groundSurface.edges[e]);
            renumbered[e] = Int32(out.edges.size());
        }
    out.triangleEdges.reserve(out.triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        if (region[t]) continue;
        std::array<Int32, 3>& edges = out.triangleEdges.emplace_back();
        for (size_t k = 0; k < 3; ++k) {
            const Int32 e = groundSurface.triangleEdges[t][k];
            edges[k] = e > 0 ? renumbered[size_t(e - 1)] : -renumbered[size_t(-e - 1)];
        }
    }
    for (const auto& b : groundSurface.border)
        if (renumbered[size_t(b[2] - 1)] != 0)
            out.border.push_back({b[0], b[1], renumbered[size_t(b[2] - 1)]});
    std::unordered_map<UInt64, size_t> rimEdges;
    const auto pairKey = [](Int32 a, Int32 b) {
        return (UInt64(UInt32(std::min(a, b))) << 32) | UInt32(std::max(a, b));
    };
    for (size_t e = 0; e < uses.size(); ++e)
        if (uses[e] == 1)
            rimEdges.emplace(pairKey(groundSurface.edges[e][0], groundSurface.edges[e][1]), e);
    // Per region edge, its number and whether it runs the other way.
    std::vector<Int32> mapped(inside.edges.size());
    std::vector<char> shared(inside.edges.size(), 0);
    for (size_t j = 0; j < inside.edges.size(); ++j) {
        const Int32 a = index[size_t(inside.edges[j][0])], b = index[size_t(inside.edges[j][1])];
        const auto rim = rimEdges.find(pairKey(a, b));
        const Int32 kept = rim == rimEdges.end() ? 0 : renumbered[rim->second];
        if (kept != 0) {
            mapped[j] = out.edges[size_t(kept - 1)][0] == a ? kept : -kept;
            shared[j] = 1;
            continue;
        }
        out.edges.push_back({a, b});
        mapped[j] = Int32(out.edges.size());
    }
    for (const auto& t : inside.triangleEdges) {
        std::array<Int32, 3>& edges = out.triangleEdges.emplace_back();
        for (size_t k = 0; k < 3; ++k)
            edges[k] = t[k] > 0 ? mapped[size_t(t[k] - 1)] : -mapped[size_t(-t[k] - 1)];
    }
    // The region's border is the mesh's where no kept triangle lies beyond.
    for (const auto& b : inside.border)
        if (!shared[size_t(b[2] - 1)])
            out.border.push_back(
                {index[size_t(b[0])], index[size_t(b[1])], mapped[size_t(b[2] - 1)]});
}

}  // namespace grading

void SetReaches(std::vector<GradedOperation>& operations, double low, double high)
{
    for (const GradedOperation& op : operations) {
        low = std::min(low, op.body->LowestDesign());
        high = std::max(high, op.body->HighestDesign());
    }
    for (GradedOperation& op : operations)
        op.reach = op.cut ? op.body->CutReach(high) : op.body->FillReach(low);
}

double GradedHeight(const std::vector<const GradedOperation*>& operations, double x, double y,
                    double z)
{
    for (const GradedOperation* op : operations) {
        if (!op->reach.Holds(x, y)) continue;
        if (op->cut)
            z = std::min(z, op->body->Cut(x, y, z));
        else
            z = std::max(z, op->body->Fill(x, y, z));
    }
    return z;
}

bool GradeSurface(const MeshSurface& groundSurface, double base,
                  const std::vector<GradedOperation>& operations, MeshSurface* graded,
                  MeshWorkspace* workspace)
{
    grading::Grading grading(groundSurface, base, operations);
    if (!grading.Reaches()) {
        *graded = groundSurface;
        return true;
    }
    grading.GradeVertices();
    grading.CollectLines();
    grading.ResampleGrid();
    grading.FenceGrid();
    grading.BendFences();
    grading.MeetToes();
    if (!grading.JoinRegion()) {
        *graded = groundSurface;
        return true;
    }
    grading.CrossEdges();
    MeshPlan plan;
    grading.BorderRings(plan);
    grading.RegionLines(plan);
    MeshSurface inside;
    if (!TriangulateMesh(plan, &inside, workspace)) return false;
    *graded = MeshSurface{};
    grading.Merge(inside, *graded);
    return true;
}

}  // namespace sim
