#include "GradedSurface.h"
#include "GradedSurfaceSteps.h"
#include "HostSim.h"
#include "PairTable.h"
#include "SurfaceCells.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace sim {

namespace {

// The display's triangles lie within this of the graded height at their
// samples; between samples a little more.
constexpr double kTolerance = 0.005;
// On average over a triangle the display lies no farther than this to one
// side of the graded height.
constexpr double kBias = 0.001;
// Where the height is plane on either side of a bend, the display bends
// there to within this.
constexpr double kExact = 1e-7;
// No edge shorter than this is split, no triangle narrower split inside.
constexpr double kShortest = 0.01;
// A step's two lines stand this far to either side of it; samples nearer
// to it than kStepBand may take any height between its two sides' there
// (the triangles between stand up the step), but no other.
constexpr double kStepOffset = 0.004;
constexpr double kStepBand = 0.012;
// Where one side of a step is a body's own, its two lines stand this far to
// either side of its border: the triangles up the step take inside what
// they add outside, so that the drawn surface holds the volume measured
// however tall and long the step (one line on the border would leave the
// triangles up the step all outside it).
constexpr double kStepBeside = 0.0005;
// At a corner two steps' offset lines meet no farther than this from it.
constexpr double kStepCorner = 0.02;
// A point this near a step's line lies on it.
constexpr double kStepLine = 1e-7;
// Across a line, a change of more than this over 2 mm (plus what its
// steepest slope makes there) is a step.
constexpr double kStepHeight = 0.004;
// A line is probed for a step at least this often along it.
constexpr double kStepProbe = 0.25;
// A triangle flatter than this (twice its area over its longest side
// squared) is no triangle to split.
constexpr double kFlat = 1e-6;
// Points closer than this to a vertex or an edge are taken onto it.
constexpr double kSnap = 1e-6;
// A line's way is cleared by turning an edge only where each turned
// triangle's third corner stands this far off its long side.
constexpr double kTurnRoom = 10 * kSnap;
// A link changes a height by more than this, or leaves it.
constexpr double kHair = 1e-9;
// A triangle no sample of which the links change is split while a body may
// still reach the ground on it, down to this size.
constexpr double kReachPiece = 8.0;
// A ray is followed in steps of this, as far as the links change the ground.
constexpr double kRayStep = 0.25;
// Probes are passed over a stretch of at least this where no link can
// change the ground.
constexpr double kSkipFirst = 2.0;
// Probes along a line ask the bodies' searches about a stretch this long.
constexpr double kFocusStretch = 2.0;
// The user is asked whether to stop after this many ray probes or checks;
// the lines going in count for this share of the work.
constexpr size_t kAskEvery = 4096;
constexpr double kLinesShare = 0.2;
// A check asks the links that reach this near its triangle.
constexpr double kNearLinks = 0.1;
// The graded heights asked last kept: 2^kAskedBits of them.
constexpr int kAskedBits = 12;
// Two bodies' surfaces are taken to meet where they lie this near.
constexpr double kMeeting = 1e-6;
// A meeting is told from either side this far off it.
constexpr double kMeetingSide = 1e-4;
// No more vertices than this are added to one surface.
constexpr size_t kMostAdded = 6000000;
// No triangle is turned more often than this: between two close lines of
// many vertices a sliver turned stays one a step further along, and would
// walk the whole line, and every sliver so, at every check.
constexpr UInt8 kMostTurns = 16;

// Whether std::hypot(dx, dy) < r, for r far above the smallest normal
// number: told from the squares where they stand apart by far more than
// their rounding, else by hypot itself, so that the answer is always its.
bool Within(double dx, double dy, double r)
{
    const double d2 = dx * dx + dy * dy, r2 = r * r;
    if (d2 < r2 * (1 - 1e-9)) return true;
    if (d2 > r2 * (1 + 1e-9)) return false;
    return std::hypot(dx, dy) < r;
}

double Orient(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

double Orient(const API_Coord3D& a, const API_Coord3D& b, double cx, double cy)
{
    return Orient(a.x, a.y, b.x, b.y, cx, cy);
}

// Room for n items, on large pages where that is much: a grading of a large
// terrain fills some hundred megabytes afresh.
template <typename T>
void Reserve(std::vector<T>& items, size_t n)
{
    items.reserve(n);
    AdviseLargePages(items.data(), items.capacity() * sizeof(T));
}

UInt64 Pair(Int32 a, Int32 b)
{
    return (UInt64(UInt32(std::min(a, b))) << 32) | UInt32(std::max(a, b));
}

// A triangle's shape: twice its area over its longest side squared (0 for
// a sliver).
double Shape(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const double area = Orient(a, b, c.x, c.y);
    const double longest = std::max({(b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y),
                                     (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y),
                                     (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y)});
    return longest > 0 ? area / longest : 0.0;
}

// Whether a triangle's third corner lies on its longest side, as near as
// a split of that side may stand to a vertex: it has no area to show.
bool Flat(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    const double longest =
        std::sqrt(std::max({(b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y),
                            (c.x - b.x) * (c.x - b.x) + (c.y - b.y) * (c.y - b.y),
                            (a.x - c.x) * (a.x - c.x) + (a.y - c.y) * (a.y - c.y)}));
    return !(Orient(a, b, c.x, c.y) > 2 * kSnap * longest);
}

// Whether two bodies have one shape, as a plateau's cut and fill objects
// have: their surfaces meet only on their own lines.
bool SameShape(const PartBody& a, const PartBody& b)
{
    const auto& p = a.BendLines();
    const auto& q = b.BendLines();
    if (&a == &b) return true;
    if (p.size() != q.size()) return false;
    for (size_t i = 0; i < p.size(); ++i) {
        if (p[i].size() != q[i].size()) return false;
        for (size_t k = 0; k < p[i].size(); ++k)
            if (p[i][k].x != q[i][k].x || p[i][k].y != q[i][k].y || p[i][k].z != q[i][k].z)
                return false;
    }
    return true;
}

// The line where two planes meet, o + t d for t0 <= t <= t1 within both
// regions and the box; false where it is no longer than kShortest there.
struct MeetingLine {
    double ox = 0, oy = 0, dx = 0, dy = 0, t0 = 0, t1 = 0;
};

bool Meeting(const PartBody::Plane& a, const PartBody::Plane& b, const PlanBox& within,
             MeetingLine* line)
{
    // z_a - z_b = f + h . (p - a.at) vanishes on the line.
    const double hx = a.gx - b.gx, hy = a.gy - b.gy, h = std::hypot(hx, hy);
    if (!(h > 1e-9)) return false;
    const double f = a.at.z - (b.at.z + b.gx * (a.at.x - b.at.x) + b.gy * (a.at.y - b.at.y));
    const double ox = a.at.x - f * hx / (h * h), oy = a.at.y - f * hy / (h * h);
    const double dx = -hy / h, dy = hx / h;
    // At + t rate >= 0 for each region's side and the box's.
    double t0 = -std::numeric_limits<double>::infinity(), t1 = -t0;
    const auto keep = [&](double at, double rate) {
        if (rate > 0)
            t0 = std::max(t0, -at / rate);
        else if (rate < 0)
            t1 = std::min(t1, -at / rate);
        else if (at < 0)
            t1 = t0 - 1;
    };
    for (const auto* region : {&a.region, &b.region})
        for (size_t k = 0; k < region->size() && t0 <= t1; ++k) {
            const API_Coord& e0 = (*region)[k];
            const API_Coord& e1 = (*region)[(k + 1) % region->size()];
            const double ex = e1.x - e0.x, ey = e1.y - e0.y;
            keep(ex * (oy - e0.y) - ey * (ox - e0.x), ex * dy - ey * dx);
        }
    keep(ox - within.x0, dx), keep(within.x1 - ox, -dx);
    keep(oy - within.y0, dy), keep(within.y1 - oy, -dy);
    *line = {ox, oy, dx, dy, t0, t1};
    return t1 - t0 > kShortest;
}

// The gradient of the plane through a, b and c, whose plan area doubled
// (counter-clockwise) is area.
std::array<double, 2> Gradient(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                               double area)
{
    return {((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area,
            ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / area};
}

// The plane of a ground triangle over it, at absolute heights; false for
// one of no area.
bool GroundPlane(const MeshSurface& surface, UInt32 triangle, double base, PartBody::Plane* plane)
{
    const auto& t = surface.triangles[triangle];
    const API_Coord3D& u = surface.vertices[size_t(t[0])];
    const API_Coord3D& v = surface.vertices[size_t(t[1])];
    const API_Coord3D& w = surface.vertices[size_t(t[2])];
    const double area = Orient(u, v, w.x, w.y);
    if (!(area > 0)) return false;
    plane->at = {u.x, u.y, base + u.z};
    const auto [gx, gy] = Gradient(u, v, w, area);
    plane->gx = gx, plane->gy = gy;
    plane->region = {{u.x, u.y}, {v.x, v.y}, {w.x, w.y}};
    return true;
}

}  // namespace

namespace grading {

Refinement::Refinement(const MeshSurface& groundSurface, double base,
                       const std::vector<GradedOperation>& operations, const SurfaceCells* cells)
    : groundSurface(groundSurface), groundCells(cells), base(base)
{
    if (cells != nullptr && &cells->Surface() == &groundSurface)
        mesh = cells->Extent();
    else
        for (const API_Coord3D& v : groundSurface.vertices) mesh.Add(v.x, v.y);
    for (const GradedOperation& op : operations)
        if (op.reach.Meets(mesh)) all.push_back(&op);
    asking = &all;
}

double Refinement::GradedAt(double x, double y, double groundZ) const
{
    const std::array<UInt64, 3> at{std::bit_cast<UInt64>(x), std::bit_cast<UInt64>(y),
                                   std::bit_cast<UInt64>(groundZ)};
    if (asked.empty()) asked.resize(size_t(1) << kAskedBits);
    Asked& known = asked[SlotOf(at[0], at[1], at[2], kAskedBits)];
    if (known.at[0] == at[0] && known.at[1] == at[1] && known.at[2] == at[2] &&
        at[0] != Asked::kUnasked)
        return known.z;
    // The ground keeps its digits where the links leave it.
    const double ground = base + groundZ, graded = GradedHeight(*asking, x, y, ground);
    known = {at, graded == ground ? groundZ : graded - base};
    return known.z;
}

double Refinement::Height(Int32 v) const
{
    double& h = heights[size_t(v)];
    if (std::isnan(h)) h = GradedAt(points[size_t(v)].x, points[size_t(v)].y, points[size_t(v)].z);
    return h;
}

void Refinement::TakeReached()
{
    const auto& triangles = groundSurface.triangles;
    const auto& vertices = groundSurface.vertices;
    std::vector<PlanBox> boxes;
    for (const UInt32 t : ReachedByCells(groundCells, triangles.size(), all)) {
        PlanBox box;
        for (Int32 v : triangles[t]) box.Add(vertices[size_t(v)].x, vertices[size_t(v)].y);
        bool reached = false;
        for (const GradedOperation* op : all) reached = reached || op->reach.Meets(box);
        if (!reached) continue;
        groundOf.push_back(UInt32(t));
        boxes.push_back(box);
        reachedBox.Add(box.x0, box.y0), reachedBox.Add(box.x1, box.y1);
    }
    // Only the reached triangles' corners are taken, numbered as first met,
    // so that a placement costs what it reaches however large the ground.
    PairTable<Int32> local;
    local.Reserve(groundOf.size() / 2 + 1024);
    groundVertices.clear();
    tris.resize(groundOf.size());
    for (size_t o = 0; o < groundOf.size(); ++o)
        for (size_t k = 0; k < 3; ++k) {
            const Int32 g = triangles[groundOf[o]][k];
            const auto [at, fresh] = local.Emplace(UInt32(g));
            if (fresh) *at = Int32(groundVertices.size()), groundVertices.push_back(g);
            tris[o].v[k] = *at;
        }
    // Room for the vertices the steps add, so that no step moves them all.
    const size_t room = groundVertices.size() + groundVertices.size() / 4 + 4096;
    Reserve(points, room);
    points.clear();
    for (const Int32 g : groundVertices) points.push_back(vertices[size_t(g)]);
    Reserve(heights, room);
    heights.assign(points.size(), std::numeric_limits<double>::quiet_NaN());
    Reserve(vertexTriangle, room);
    vertexTriangle.assign(points.size(), -1);
    // Each vertex added splits about two triangles into four.
    Reserve(tris, tris.size() + 2 * (room - groundVertices.size()));
    pieces.assign(groundOf.size(), {});
    // Neighbours through the ground's edges; an edge no other reached
    // triangle shares is the outline's or a border to unreached ground.
    PairTable<Int32> firstOnEdge;
    firstOnEdge.Reserve(groundOf.size() * 2 + 16);
    kept.reserve(kept.size() + groundOf.size() * 3);
    for (size_t o = 0; o < groundOf.size(); ++o) {
        Triangle& tri = tris[o];
        tri.origin = UInt32(o);
        pieces[o].push_back(Int32(o));
        for (int k = 0; k < 3; ++k) {
            vertexTriangle[size_t(tri.v[size_t(k)])] = Int32(o);
            tri.n[size_t(k)] = kOutline;
        }
        for (int k = 0; k < 3; ++k) kept.insert(Pair(tri.v[size_t(k)], tri.v[size_t((k + 1) % 3)]));
    }
    std::unordered_set<Int32> border;
    for (const auto& b : groundSurface.border) border.insert(b[2]);
    outlineSides.assign(groundOf.size(), 0);
    for (size_t o = 0; o < groundOf.size(); ++o)
        for (int k = 0; k < 3; ++k) {
            const Int32 e = std::abs(groundSurface.triangleEdges[groundOf[o]][size_t(k)]);
            if (border.count(e) != 0) {
                outlineSides[o] |= UInt8(1u << k);
                continue;
            }
            const auto [at, fresh] = firstOnEdge.Emplace(UInt32(e));
            if (fresh) {
                *at = Int32(o * 3 + size_t(k));
                tris[o].n[size_t(k)] = kBeyond;
                continue;
            }
            const Int32 other = *at / 3, side = *at % 3;
            tris[o].n[size_t(k)] = other;
            tris[size_t(other)].n[size_t(side)] = Int32(o);
        }
    // Cells over the reached triangles' boxes.
    cells = BoxCells(boxes);
    // GroundAt's slack reaches 1e-9 of a triangle's height out of it (none
    // is taller than the reached box is wide); its weights round off far
    // less than 1e-8.
    groundInside = 2e-9 * std::hypot(reachedBox.x1 - reachedBox.x0, reachedBox.y1 - reachedBox.y0) +
                   1e-8;
}

bool Refinement::GroundAt(double x, double y, double* z) const
{
    const auto corners = [&](UInt32 o) {
        const auto& t = groundSurface.triangles[groundOf[o]];
        return std::array<const API_Coord3D*, 3>{&groundSurface.vertices[size_t(t[0])],
                                                 &groundSurface.vertices[size_t(t[1])],
                                                 &groundSurface.vertices[size_t(t[2])]};
    };
    // Probes come along lines: the triangle that held the last one mostly
    // holds this one. Where it holds it farther inside than any triangle's
    // slack reaches out (a share of its size, none larger than the reached
    // box), no other triangle holds it, and the search would find it alone.
    if (lastGround < groundOf.size()) {
        const auto [a, b, c] = corners(lastGround);
        const double area = Orient(*a, *b, c->x, c->y);
        const double wa = Orient(*b, *c, x, y), wb = Orient(*c, *a, x, y),
                     wc = Orient(*a, *b, x, y);
        const auto inside = [&](double w, const API_Coord3D& p, const API_Coord3D& q) {
            const double dx = q.x - p.x, dy = q.y - p.y;
            return w > 0 && w * w > groundInside * groundInside * (dx * dx + dy * dy);
        };
        if (area > 0 && inside(wa, *b, *c) && inside(wb, *c, *a) && inside(wc, *a, *b)) {
            *z = (wa * a->z + wb * b->z + wc * c->z) / area;
            return true;
        }
    }
    bool found = false;
    cells.ForEachNear(PlanBox{x, y, x, y}, [&](UInt32 o) {
        if (found) return;
        const auto [a, b, c] = corners(o);
        const double area = Orient(*a, *b, c->x, c->y);
        if (!(area > 0)) return;
        const double wa = Orient(*b, *c, x, y), wb = Orient(*c, *a, x, y),
                     wc = Orient(*a, *b, x, y);
        const double spare = -1e-9 * area;
        if (wa < spare || wb < spare || wc < spare) return;
        *z = (wa * a->z + wb * b->z + wc * c->z) / area;
        found = true;
        lastGround = o;
    });
    return found;
}

void Refinement::MarkSteps() const
{
    constexpr double kStepCells = 4096;
    stepsMarked = steps.size();
    stepsBox = {};
    stepMarks.clear();
    for (const Step& s : steps)
        if (!s.box.Empty()) stepsBox.Add(s.box.x0, s.box.y0), stepsBox.Add(s.box.x1, s.box.y1);
    const double w = stepsBox.x1 - stepsBox.x0, h = stepsBox.y1 - stepsBox.y0;
    // Without a finite box every point is weighed against every step.
    if (stepsBox.Empty() || !std::isfinite(w) || !std::isfinite(h)) return;
    const double cell =
        std::max({std::sqrt(w * h / kStepCells), std::max(w, h) / kStepCells, 1e-3});
    stepScale = 1 / cell;
    stepColumns = Int32(w * stepScale) + 1, stepRows = Int32(h * stepScale) + 1;
    stepMarks.assign(size_t(stepColumns) * size_t(stepRows), 0);
    for (const Step& s : steps) {
        if (s.box.Empty()) continue;
        for (Int32 r = StepCell(s.box.y0 - stepsBox.y0, stepRows);
             r <= StepCell(s.box.y1 - stepsBox.y0, stepRows); ++r)
            for (Int32 c = StepCell(s.box.x0 - stepsBox.x0, stepColumns);
                 c <= StepCell(s.box.x1 - stepsBox.x0, stepColumns); ++c)
                stepMarks[size_t(r) * size_t(stepColumns) + size_t(c)] = 1;
    }
}

bool Refinement::NearStep(double x, double y) const
{
    if (!MayNearStep(x, y)) return false;
    for (const Step& s : steps) {
        if (!s.box.Holds(x, y)) continue;
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, length2 = dx * dx + dy * dy;
        double f = length2 > 0 ? ((x - s.a.x) * dx + (y - s.a.y) * dy) / length2 : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        if (Within(x - s.a.x - f * dx, y - s.a.y - f * dy, kStepBand)) return true;
    }
    return false;
}

bool Refinement::StepSpanNear(double x, double y, double* low, double* high) const
{
    bool near = false;
    for (const Step& s : steps) {
        if (!s.box.Holds(x, y)) continue;
        const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y, length2 = dx * dx + dy * dy;
        double f = length2 > 0 ? ((x - s.a.x) * dx + (y - s.a.y) * dy) / length2 : 0.0;
        f = std::clamp(f, 0.0, 1.0);
        if (!Within(x - s.a.x - f * dx, y - s.a.y - f * dy, kStepBand) || !(length2 > 0)) continue;
        const double length = std::sqrt(length2), nx = -dy / length, ny = dx / length;
        // Along the step, on its lines and beyond them each side keeps its
        // own height: only the triangles between them stand up the step.
        const double along = (x - s.a.x) * dx + (y - s.a.y) * dy;
        const double offset = (x - s.a.x) * nx + (y - s.a.y) * ny;
        if (along > 0 && along < length2 &&
            (offset <= s.low + kStepLine || offset >= s.high - kStepLine))
            continue;
        near = true;
        for (const double side : {-kStepBand, kStepBand}) {
            const double sx = x + side * nx, sy = y + side * ny;
            double g = 0;
            if (!GroundAt(sx, sy, &g)) continue;
            const double z = GradedAt(sx, sy, g);
            *low = std::min(*low, z), *high = std::max(*high, z);
        }
    }
    return near;
}

void Refinement::Relink(Int32 t, Int32 from, Int32 to)
{
    if (t < 0) return;
    for (Int32& n : tris[size_t(t)].n)
        if (n == from) n = to;
}

Int32 Refinement::SplitEdge(Int32 t, int k, double s)
{
    const Triangle tri = tris[size_t(t)];
    const Int32 a = tri.v[size_t(k)], b = tri.v[size_t((k + 1) % 3)],
                c = tri.v[size_t((k + 2) % 3)];
    const Int32 u = tri.n[size_t(k)], nb = tri.n[size_t((k + 1) % 3)],
                nc = tri.n[size_t((k + 2) % 3)];
    ++splitTries;
    if (u == kBeyond) return -1;
    {
        // No vertex right beside another: the split would leave a sliver
        // of no area.
        const API_Coord3D& pa = points[size_t(a)];
        const API_Coord3D& pb = points[size_t(b)];
        const double x = pa.x + s * (pb.x - pa.x), y = pa.y + s * (pb.y - pa.y);
        const double length = std::hypot(pb.x - pa.x, pb.y - pa.y);
        if (!(s * length > kSnap && (1 - s) * length > kSnap)) return -1;
        std::vector<Int32> opposite{c};
        if (u >= 0)
            for (Int32 w : tris[size_t(u)].v)
                if (w != a && w != b) opposite.push_back(w);
        for (Int32 w : opposite)
            if (std::fabs(Orient(pa, pb, points[size_t(w)].x, points[size_t(w)].y)) <=
                    kSnap * length &&
                std::hypot(points[size_t(w)].x - x, points[size_t(w)].y - y) < length)
                return -1;
    }
    if (kept.erase(Pair(a, b)) != 0) {
        kept.insert(Pair(a, Int32(points.size())));
        kept.insert(Pair(Int32(points.size()), b));
    }
    const API_Coord3D& pa = points[size_t(a)];
    const API_Coord3D& pb = points[size_t(b)];
    const Int32 m = Int32(points.size());
    points.push_back(
        {pa.x + s * (pb.x - pa.x), pa.y + s * (pb.y - pa.y), pa.z + s * (pb.z - pa.z)});
    heights.push_back(std::numeric_limits<double>::quiet_NaN());
    vertexTriangle.push_back(t);
    const Int32 t2 = Int32(tris.size());
    tris.push_back({{m, b, c}, {u, nb, t}, tri.origin});
    tris[size_t(t)] = {{a, m, c}, {u, t2, nc}, tri.origin};
    pieces[tri.origin].push_back(t2);
    Relink(nb, t, t2);
    vertexTriangle[size_t(a)] = t, vertexTriangle[size_t(c)] = t, vertexTriangle[size_t(b)] = t2;
    if (u >= 0) {
        const Triangle other = tris[size_t(u)];
        int j = 0;
        while (j < 3 && !(other.v[size_t(j)] == b && other.v[size_t((j + 1) % 3)] == a)) ++j;
        const Int32 d = other.v[size_t((j + 2) % 3)];
        const Int32 ua = other.n[size_t((j + 1) % 3)], ub = other.n[size_t((j + 2) % 3)];
        const Int32 u2 = Int32(tris.size());
        tris.push_back({{m, a, d}, {t, ua, u}, other.origin});
        tris[size_t(u)] = {{b, m, d}, {t2, u2, ub}, other.origin};
        pieces[other.origin].push_back(u2);
        Relink(ua, u, u2);
        tris[size_t(t)].n[0] = u2;
        tris[size_t(t2)].n[0] = u;
        vertexTriangle[size_t(d)] = u;
    }
    return m;
}

Int32 Refinement::SplitTriangle(Int32 t, double x, double y)
{
    const Triangle tri = tris[size_t(t)];
    const API_Coord3D& a = points[size_t(tri.v[0])];
    const API_Coord3D& b = points[size_t(tri.v[1])];
    const API_Coord3D& c = points[size_t(tri.v[2])];
    const double area = Orient(a, b, c.x, c.y);
    const double wa = Orient(b, c, x, y) / area, wb = Orient(c, a, x, y) / area;
    const Int32 p = Int32(points.size());
    points.push_back({x, y, wa * a.z + wb * b.z + (1 - wa - wb) * c.z});
    heights.push_back(std::numeric_limits<double>::quiet_NaN());
    vertexTriangle.push_back(t);
    const Int32 t2 = Int32(tris.size()), t3 = t2 + 1;
    tris[size_t(t)] = {{tri.v[0], tri.v[1], p}, {tri.n[0], t2, t3}, tri.origin};
    tris.push_back({{tri.v[1], tri.v[2], p}, {tri.n[1], t3, t}, tri.origin});
    tris.push_back({{tri.v[2], tri.v[0], p}, {tri.n[2], t, t2}, tri.origin});
    pieces[tri.origin].push_back(t2);
    pieces[tri.origin].push_back(t3);
    Relink(tri.n[1], t, t2);
    Relink(tri.n[2], t, t3);
    vertexTriangle[size_t(tri.v[2])] = t2;
    return p;
}

Int32 Refinement::Locate(double x, double y) const
{
    Int32 found = -1;
    cells.ForEachNear(PlanBox{x, y, x, y}, [&](UInt32 o) {
        if (found >= 0) return;
        for (Int32 t : pieces[o]) {
            const Triangle& tri = tris[size_t(t)];
            const API_Coord3D& a = points[size_t(tri.v[0])];
            const API_Coord3D& b = points[size_t(tri.v[1])];
            const API_Coord3D& c = points[size_t(tri.v[2])];
            bool inside = true;
            for (const auto& [p, q] : {std::pair{&a, &b}, std::pair{&b, &c}, std::pair{&c, &a}})
                inside =
                    inside && Orient(*p, *q, x, y) >= -kSnap * std::hypot(q->x - p->x, q->y - p->y);
            if (inside) {
                found = t;
                return;
            }
        }
    });
    return found;
}

Int32 Refinement::InsertPoint(double x, double y)
{
    const Int32 t = Locate(x, y);
    if (t < 0) return -1;
    const Triangle& tri = tris[size_t(t)];
    for (int k = 0; k < 3; ++k) {
        const API_Coord3D& a = points[size_t(tri.v[size_t(k)])];
        if (std::hypot(x - a.x, y - a.y) <= kSnap) return tri.v[size_t(k)];
    }
    for (int k = 0; k < 3; ++k) {
        const API_Coord3D& a = points[size_t(tri.v[size_t(k)])];
        const API_Coord3D& b = points[size_t(tri.v[size_t((k + 1) % 3)])];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(Orient(a, b, x, y) <= kSnap * length)) continue;
        const double s = ((x - a.x) * (b.x - a.x) + (y - a.y) * (b.y - a.y)) / (length * length);
        return SplitEdge(t, k, std::clamp(s, 0.0, 1.0));
    }
    return SplitTriangle(t, x, y);
}

void Refinement::Fan(Int32 v, std::vector<Int32>* fan) const
{
    fan->clear();
    const Int32 start = vertexTriangle[size_t(v)];
    if (start < 0) return;
    const auto at = [&](Int32 t) {
        const auto& corners = tris[size_t(t)].v;
        return corners[0] == v ? 0 : corners[1] == v ? 1 : 2;
    };
    Int32 t = start;
    bool open = false;
    for (size_t guard = 0; guard < 4096; ++guard) {
        fan->push_back(t);
        const Int32 next = tris[size_t(t)].n[size_t((at(t) + 2) % 3)];
        if (next < 0) {
            open = true;
            break;
        }
        if (next == start) break;
        t = next;
    }
    if (!open) return;
    t = start;
    for (size_t guard = 0; guard < 4096; ++guard) {
        const Int32 before = tris[size_t(t)].n[size_t(at(t))];
        if (before < 0) break;
        t = before;
        fan->push_back(t);
    }
}

Int32 Refinement::Keep(Int32 v, Int32 w)
{
    if (w >= 0 && w != v) kept.insert(Pair(v, w));
    return w;
}

void Refinement::Flip(Int32 t, int k)
{
    const Triangle tri = tris[size_t(t)];
    const Int32 a = tri.v[size_t(k)], b = tri.v[size_t((k + 1) % 3)],
                c = tri.v[size_t((k + 2) % 3)];
    const Int32 u = tri.n[size_t(k)], nb = tri.n[size_t((k + 1) % 3)],
                nc = tri.n[size_t((k + 2) % 3)];
    const Triangle other = tris[size_t(u)];
    int j = 0;
    while (j < 2 && !(other.v[size_t(j)] == b && other.v[size_t((j + 1) % 3)] == a)) ++j;
    const Int32 d = other.v[size_t((j + 2) % 3)];
    const Int32 ua = other.n[size_t((j + 1) % 3)], ub = other.n[size_t((j + 2) % 3)];
    tris[size_t(t)] = {{a, d, c}, {ua, u, nc}, tri.origin};
    tris[size_t(u)] = {{b, c, d}, {nb, t, ub}, other.origin};
    Relink(ua, u, t);
    Relink(nb, t, u);
    vertexTriangle[size_t(a)] = t, vertexTriangle[size_t(c)] = t, vertexTriangle[size_t(d)] = t;
    vertexTriangle[size_t(b)] = u;
}

bool Refinement::Mend(Int32 t)
{
    // A sliver across an edge that is neither the ground's nor a line's:
    // the edge turned to the other diagonal when both new triangles are
    // better shaped.
    const Triangle& tri = tris[size_t(t)];
    const API_Coord3D* p[3];
    for (int k = 0; k < 3; ++k) p[k] = &points[size_t(tri.v[size_t(k)])];
    const double shape = Shape(*p[0], *p[1], *p[2]);
    if (!(shape < 0.05)) return false;
    int longest = 0;
    double most = -1;
    for (int k = 0; k < 3; ++k) {
        const double length = std::hypot(p[(k + 1) % 3]->x - p[k]->x, p[(k + 1) % 3]->y - p[k]->y);
        if (length > most) most = length, longest = k;
    }
    const Int32 u = tri.n[size_t(longest)];
    if (u < 0) return false;
    const Int32 a = tri.v[size_t(longest)], b = tri.v[size_t((longest + 1) % 3)],
                c = tri.v[size_t((longest + 2) % 3)];
    // A line's or the ground's edge turns only where the triangle lies flat
    // along it: its third corner on the edge, which then runs through it.
    const bool flat = Flat(*p[0], *p[1], *p[2]);
    const bool line = kept.count(Pair(a, b)) != 0;
    if (line && !flat && !(shape < kFlat)) return false;
    const Triangle& other = tris[size_t(u)];
    Int32 d = -1;
    for (int j = 0; j < 3; ++j)
        if (other.v[size_t(j)] != a && other.v[size_t(j)] != b) d = other.v[size_t(j)];
    if (d < 0) return false;
    const API_Coord3D &pa = points[size_t(a)], &pb = points[size_t(b)], &pc = points[size_t(c)],
                      &pd = points[size_t(d)];
    const double before = std::min(shape, Shape(pb, pa, pd));
    const double after = std::min(Shape(pa, pd, pc), Shape(pb, pc, pd));
    // A triangle of no area turns whenever that gives both new ones area:
    // it hides its third corner on the edge, where no split of the edge may
    // then stand, and the triangle across would keep its chord.
    if (!(after > before) || !(after > (flat ? 0.0 : 1e-6))) return false;
    turns.resize(tris.size(), 0);
    if (turns[size_t(t)] >= kMostTurns || turns[size_t(u)] >= kMostTurns) return false;
    ++turns[size_t(t)], ++turns[size_t(u)], ++turned;
    Flip(t, longest);
    if (line) {
        kept.erase(Pair(a, b));
        kept.insert(Pair(a, c));
        kept.insert(Pair(c, b));
    }
    return true;
}

bool Refinement::Trim(Int32 t)
{
    // A triangle of no area along the outline hides the outline's edge from
    // every split (none splits it, none may turn it), and each split of its
    // other long edge leaves a vertex nearer still: its third corner, one
    // the steps added, goes onto the edge (a split of it there; the outline
    // stays where it is) and the triangle goes.
    const Triangle tri = tris[size_t(t)];
    int k = 0;
    while (k < 3 && tri.n[size_t(k)] != kOutline) ++k;
    if (k == 3) return false;
    const Int32 a = tri.v[size_t(k)], b = tri.v[size_t((k + 1) % 3)],
                c = tri.v[size_t((k + 2) % 3)];
    const Int32 nb = tri.n[size_t((k + 1) % 3)], nc = tri.n[size_t((k + 2) % 3)];
    if (nb < 0 || nc < 0 || size_t(c) < groundVertices.size()) return false;
    const API_Coord3D pa = points[size_t(a)], pb = points[size_t(b)], pc = points[size_t(c)];
    const double dx = pb.x - pa.x, dy = pb.y - pa.y, length2 = dx * dx + dy * dy;
    const double along = (pc.x - pa.x) * dx + (pc.y - pa.y) * dy;
    if (!(along > 0 && along < length2) || !(Orient(pa, pb, pc.x, pc.y) <= kFlat * length2))
        return false;
    const double s = along / length2;
    const API_Coord3D on{pa.x + s * dx, pa.y + s * dy, pa.z + s * (pb.z - pa.z)};
    // Every other triangle round the corner keeps its way round.
    std::vector<Int32> fan;
    Fan(c, &fan);
    for (const Int32 u : fan) {
        if (u == t) continue;
        const auto& v = tris[size_t(u)].v;
        const int i = v[0] == c ? 0 : v[1] == c ? 1 : 2;
        const API_Coord3D& p = points[size_t(v[size_t((i + 1) % 3)])];
        const API_Coord3D& q = points[size_t(v[size_t((i + 2) % 3)])];
        if (!(Orient(p, q, on.x, on.y) > 0)) return false;
    }
    points[size_t(c)] = on;
    heights[size_t(c)] = std::numeric_limits<double>::quiet_NaN();
    Relink(nb, t, kOutline);
    Relink(nc, t, kOutline);
    vertexTriangle[size_t(a)] = nc, vertexTriangle[size_t(b)] = nb, vertexTriangle[size_t(c)] = nb;
    kept.erase(Pair(a, b));
    kept.insert(Pair(a, c));
    kept.insert(Pair(c, b));
    auto& of = pieces[tri.origin];
    of.erase(std::find(of.begin(), of.end(), t));
    tris[size_t(t)].v = {-1, -1, -1};
    tris[size_t(t)].n = {kOutline, kOutline, kOutline};
    return true;
}

Int32 Refinement::InsertSegment(Int32 v, double x, double y)
{
    std::vector<Int32> fan;
    for (size_t guard = 0; guard < 1000000 && v >= 0; ++guard) {
        const API_Coord3D pv = points[size_t(v)];
        const double dx = x - pv.x, dy = y - pv.y, length = std::hypot(dx, dy);
        if (length <= kSnap) return v;
        Fan(v, &fan);
        Int32 next = -1;
        for (Int32 t : fan) {
            const Triangle tri = tris[size_t(t)];
            const int i = tri.v[0] == v ? 0 : tri.v[1] == v ? 1 : 2;
            const Int32 a = tri.v[size_t((i + 1) % 3)], b = tri.v[size_t((i + 2) % 3)];
            const API_Coord3D pa = points[size_t(a)], pb = points[size_t(b)];
            const double la = std::hypot(pa.x - pv.x, pa.y - pv.y);
            const double lb = std::hypot(pb.x - pv.x, pb.y - pv.y);
            const double sa = Orient(pv, pa, x, y) / (la * length);
            const double sb = Orient(pv, pb, x, y) / (lb * length);
            // Along an edge out of v.
            if (std::fabs(sa) * length <= kSnap && (pa.x - pv.x) * dx + (pa.y - pv.y) * dy > 0) {
                if (length < la - kSnap) return Keep(v, SplitEdge(t, i, length / la));
                next = Keep(v, a);
                break;
            }
            if (std::fabs(sb) * length <= kSnap && (pb.x - pv.x) * dx + (pb.y - pv.y) * dy > 0) {
                if (length < lb - kSnap) return Keep(v, SplitEdge(t, (i + 2) % 3, 1 - length / lb));
                next = Keep(v, b);
                break;
            }
            if (!(sa > 0 && sb < 0)) continue;
            if (std::hypot(x - pa.x, y - pa.y) <= kSnap) return Keep(v, a);
            if (std::hypot(x - pb.x, y - pb.y) <= kSnap) return Keep(v, b);
            const double lab = std::hypot(pb.x - pa.x, pb.y - pa.y);
            const double beyond = Orient(pa, pb, x, y) / lab;
            if (beyond > kSnap) return Keep(v, SplitTriangle(t, x, y));
            const double oa = Orient(pv.x, pv.y, x, y, pa.x, pa.y);
            const double ob = Orient(pv.x, pv.y, x, y, pb.x, pb.y);
            double s = oa / (oa - ob);
            if (beyond >= -kSnap)
                s = ((x - pa.x) * (pb.x - pa.x) + (y - pa.y) * (pb.y - pa.y)) / (lab * lab);
            s = std::clamp(s, 0.0, 1.0);
            Int32 reached = -1;
            if (s * lab <= kSnap)
                reached = a;
            else if ((1 - s) * lab <= kSnap)
                reached = b;
            else if (tri.n[size_t((i + 1) % 3)] == kOutline) {
                SplitEdge(t, (i + 1) % 3, s);
                return -1;
            } else {
                // An edge neither the ground's nor a line's turns out of the
                // way where both turned triangles keep their way round: a
                // split would leave a vertex there and edges to the far
                // corners across the way of every line that follows (a fan
                // of lines out of one corner would cross each other's).
                const Int32 u = tri.n[size_t((i + 1) % 3)];
                if (u >= 0 && kept.count(Pair(a, b)) == 0 && tris[size_t(u)].origin == tri.origin) {
                    const auto& across = tris[size_t(u)].v;
                    const Int32 d = *std::find_if(across.begin(), across.end(),
                                                  [&](Int32 w) { return w != a && w != b; });
                    const API_Coord3D& pd = points[size_t(d)];
                    const double lad = std::hypot(pd.x - pa.x, pd.y - pa.y);
                    const double lbd = std::hypot(pd.x - pb.x, pd.y - pb.y);
                    if (Orient(pv, pa, pd.x, pd.y) > kTurnRoom * std::max(la, lad) &&
                        Orient(pv, pd, pb.x, pb.y) > kTurnRoom * std::max(lb, lbd)) {
                        Flip(t, (i + 1) % 3);
                        next = v;
                        break;
                    }
                }
                reached = SplitEdge(t, (i + 1) % 3, s);
                // v lies on the far edge, where no split may stand: the
                // edge turned, the chain goes on from v.
                if (reached < 0 && Flat(pv, pa, pb) && Mend(t)) {
                    next = v;
                    break;
                }
            }
            if (beyond >= -kSnap) return Keep(v, reached);
            next = Keep(v, reached);
            break;
        }
        v = next;
    }
    return -1;
}

void Refinement::InsertLine(const std::vector<API_Coord3D>& line)
{
    std::vector<std::pair<double, double>> spans;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const API_Coord3D& p = line[i];
        const API_Coord3D& q = line[i + 1];
        const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
        if (!(length > kSnap)) continue;
        // The stretches of the segment on reached ground triangles.
        spans.clear();
        PlanBox box;
        box.Add(p.x, p.y), box.Add(q.x, q.y);
        cells.ForEachNear(box.Grown(kSnap), [&](UInt32 o) {
            const auto& t = groundSurface.triangles[groundOf[o]];
            double from = 0, to = 1;
            for (int k = 0; k < 3 && from <= to; ++k) {
                const API_Coord3D& a = groundSurface.vertices[size_t(t[size_t(k)])];
                const API_Coord3D& b = groundSurface.vertices[size_t(t[size_t((k + 1) % 3)])];
                const double spare = kSnap * std::hypot(b.x - a.x, b.y - a.y);
                const double atP = Orient(a, b, p.x, p.y), atQ = Orient(a, b, q.x, q.y);
                // Across the terrain's outline the piece inside ends on it,
                // where its end goes in as a split of the outline's edge: a
                // hair beyond, nothing would hold it. Between the reached
                // triangles the spare joins their pieces.
                const bool along = std::fabs(atP) <= spare && std::fabs(atQ) <= spare;
                const double at = atP + ((outlineSides[o] >> k) & 1u && !along ? 0.0 : spare);
                const double slope = atQ - atP;
                if (slope == 0) {
                    if (at < 0) from = 2;
                } else if (slope > 0) {
                    from = std::max(from, -at / slope);
                } else {
                    to = std::min(to, -at / slope);
                }
            }
            if (from <= to) spans.push_back({from, to});
        });
        std::sort(spans.begin(), spans.end());
        const double joined = kSnap / length;
        for (size_t s = 0; s < spans.size();) {
            double from = spans[s].first, to = spans[s].second;
            for (++s; s < spans.size() && spans[s].first <= to + joined; ++s)
                to = std::max(to, spans[s].second);
            if ((to - from) * length <= kSnap) continue;
            const Int32 v = InsertPoint(p.x + from * dx, p.y + from * dy);
            if (v >= 0) InsertSegment(v, p.x + to * dx, p.y + to * dy);
        }
    }
}

bool Refinement::Ask(double done, size_t units)
{
    if (stopped) return true;
    const size_t was = work;
    if (!cancel) return false;
    work += units;
    for (size_t passed = was / kAskEvery; passed < work / kAskEvery; ++passed)
        if (cancel(done)) return stopped = true;
    return false;
}

void Refinement::FocusAll(double x, double y, double r) const
{
    const PlanBox box{x - r, y - r, x + r, y + r};
    for (const GradedOperation* op : all)
        if (op->reach.Meets(box)) op->body->FocusOn(x, y, r);
}

bool Refinement::Unchanged(double x, double y, double r) const
{
    const PlanBox box{x - r, y - r, x + r, y + r};
    double low = PartBody::kNone, high = -PartBody::kNone;
    // A box over many blocks takes their ground's range rather than each
    // triangle's: wider at most by a block's, and read from far fewer.
    const Blocks& b = ReachedBlocks();
    if (b.columns > 0 && r > 4 * b.side && std::isfinite(x) && std::isfinite(y)) {
        const auto at = [&](double v, double from, size_t n) {
            return size_t(std::clamp((v - from) / b.side, 0.0, double(n - 1)));
        };
        // A block's triangles may reach past the cell of their middles.
        const double grow = b.spill + b.side;
        const size_t c0 = at(box.x0 - grow, b.x0, b.columns), c1 = at(box.x1 + grow, b.x0, b.columns);
        const size_t r0 = at(box.y0 - grow, b.y0, b.rows), r1 = at(box.y1 + grow, b.y0, b.rows);
        for (size_t row = r0; row <= r1; ++row)
            for (size_t c = c0; c <= c1; ++c) {
                const size_t k = row * b.columns + c;
                if (b.boxes[k].Meets(box)) low = std::min(low, b.low[k]), high = std::max(high, b.high[k]);
            }
        if (!(low <= high)) return true;
        return KeepsClear(all, x, y, r, low, high);
    }
    cells.ForEachNear(box, [&](UInt32 o) {
        const auto& t = groundSurface.triangles[groundOf[o]];
        const API_Coord3D& a = groundSurface.vertices[size_t(t[0])];
        const API_Coord3D& b = groundSurface.vertices[size_t(t[1])];
        const API_Coord3D& c = groundSurface.vertices[size_t(t[2])];
        double lo = std::min({a.z, b.z, c.z}), hi = std::max({a.z, b.z, c.z});
        // Over a box far smaller than the triangle its plane ranges less
        // than its corners do.
        const double area = Orient(a, b, c.x, c.y);
        if (area > 0) {
            const auto [gx, gy] = Gradient(a, b, c, area);
            const double z = a.z + gx * (x - a.x) + gy * (y - a.y);
            const double spread = r * (std::fabs(gx) + std::fabs(gy)) + 1e-9 * (1 + std::fabs(z));
            lo = std::max(lo, z - spread), hi = std::min(hi, z + spread);
        }
        low = std::min(low, lo), high = std::max(high, hi);
    });
    if (!(low <= high)) return true;
    return KeepsClear(all, x, y, r, low, high);
}

bool Refinement::KeepsClear(const std::vector<const GradedOperation*>& ops, double x, double y,
                            double r, double low, double high) const
{
    const PlanBox box{x - r, y - r, x + r, y + r};
    for (const GradedOperation* op : ops) {
        if (!op->reach.Meets(box)) continue;
        const double bound = op->body->SurfaceBound(op->cut, x, y, r);
        if (op->cut ? !(bound >= base + high) : !(bound <= base + low)) return false;
    }
    return true;
}

double Refinement::RayExit(double x, double y, double ux, double uy, double margin) const
{
    double exit = -1;
    for (const GradedOperation* op : all) {
        // The part of the link's reach over the reached ground.
        const PlanBox box{std::max(op->reach.x0, reachedBox.x0) - margin,
                          std::max(op->reach.y0, reachedBox.y0) - margin,
                          std::min(op->reach.x1, reachedBox.x1) + margin,
                          std::min(op->reach.y1, reachedBox.y1) + margin};
        if (box.Empty()) continue;
        double t0 = 0, t1 = PartBody::kNone;
        for (const auto& [from, u, lo, hi] :
             {std::array{x, ux, box.x0, box.x1}, std::array{y, uy, box.y0, box.y1}}) {
            if (u == 0) {
                if (from < lo || from > hi) t1 = -1;
                continue;
            }
            const double a = (lo - from) / u, b = (hi - from) / u;
            t0 = std::max(t0, std::min(a, b)), t1 = std::min(t1, std::max(a, b));
        }
        if (t0 <= t1) exit = std::max(exit, t1);
    }
    return exit;
}

void Refinement::InsertLines()
{
    // A body linked twice (its cut and its fill) gives its lines once.
    std::vector<const PartBody*> done;
    for (const GradedOperation* op : all) {
        const PartBody* body = op->body.get();
        if (std::any_of(done.begin(), done.end(),
                        [&](const PartBody* d) { return PartBody::Same(*d, *body); }))
            continue;
        done.push_back(body);
        std::vector<std::vector<API_Coord3D>> lines = body->BendLines();
        for (const auto& crease : body->Creases()) lines.push_back(crease);
        // The lines halving a turn, by their place in lines.
        std::vector<size_t> halving;
        const double share = kLinesShare * double(done.size() - 1) / double(all.size());
        if (!AddRayLines(*op, share, &lines, &halving)) return;
        AddDivideLines(*body, &lines);
        std::vector<StepPiece> stepPieces;
        for (size_t l = 0; l < lines.size(); ++l)
            InsertLineOrSteps(*body, lines[l],
                              std::find(halving.begin(), halving.end(), l) != halving.end(),
                              &stepPieces);
        InsertSteps(stepPieces);
    }
    InsertMeetings();
}

bool Refinement::AddRayLines(const GradedOperation& link, double share,
                             std::vector<std::vector<API_Coord3D>>* lines,
                             std::vector<size_t>* halving)
{
    const GradedOperation* op = &link;
    const PartBody* body = op->body.get();
    // Each ray as far as the links change the ground along it, and on
    // past a stretch where they leave it (a slope above a dip) where
    // the height steps across it again (a road's end line, where its
    // slope cuts a hill beyond).
    const double steepest = std::max(body->Steepest(true), body->Steepest(false));
    // As far as the farthest reach of its links (its cut's and its fill's).
    double extent = 0;
    for (const GradedOperation* o : all)
        if (PartBody::Same(*o->body, *body))
            extent = std::max({extent, o->reach.x1 - o->reach.x0, o->reach.y1 - o->reach.y0});
    // A ray given twice (an end corner's side normal along its end line) is
    // walked once: the second takes the first's lines and work.
    struct Walked {
        size_t first, end, work;
    };
    std::map<std::array<UInt64, 6>, Walked> walked;
    for (const PartBody::Ray& ray : body->Rays()) {
        if (stopped) return false;
        const std::array<UInt64, 6> key{
            std::bit_cast<UInt64>(ray.from.x), std::bit_cast<UInt64>(ray.from.y),
            std::bit_cast<UInt64>(ray.from.z), std::bit_cast<UInt64>(ray.ux),
            std::bit_cast<UInt64>(ray.uy),     UInt64(ray.halving)};
        if (const auto again = walked.find(key); again != walked.end()) {
            for (size_t l = again->second.first; l < again->second.end; ++l) {
                if (ray.halving) halving->push_back(lines->size());
                std::vector<API_Coord3D> line = (*lines)[l];
                lines->push_back(std::move(line));
            }
            if (Ask(share, again->second.work)) return false;
            continue;
        }
        const size_t linesBefore = lines->size(), workBefore = work;
        double first = 0, last = -1;
        bool past = false;
        // Probes change nothing off the reached ground or beyond every
        // link's reach: however far a body reaches, a ray is followed
        // only across the ground it covers.
        const double most =
            std::min(extent, RayExit(ray.from.x, ray.from.y, ray.ux, ray.uy, 2 * kStepOffset));
        const auto stretch = [&] {
            const double end = last + kRayStep;
            if (ray.halving) halving->push_back(lines->size());
            lines->push_back(
                {{ray.from.x + first * ray.ux, ray.from.y + first * ray.uy, ray.from.z},
                 {ray.from.x + end * ray.ux, ray.from.y + end * ray.uy, ray.from.z}});
        };
        // Where no link changes the ground within a stretch ahead, its probes
        // would find it unchanged: they are passed, the stretch doubled
        // while it holds.
        double skip = kSkipFirst, nextSkip = 0, focusUntil = -1;
        for (double f = kRayStep; f <= most; f += kRayStep) {
            if (Ask(share)) return false;
            const double x = ray.from.x + f * ray.ux, y = ray.from.y + f * ray.uy;
            if ((past || last < 0) && f >= nextSkip) {
                if (Unchanged(x, y, skip)) {
                    // The probes within skip (less their sides' offset) of this one.
                    const double passed =
                        std::floor((skip - 2 * kStepOffset) / kRayStep) * kRayStep;
                    const double to = std::min(f + passed, std::floor(most / kRayStep) * kRayStep);
                    if (Ask(share, size_t((to - f) / kRayStep))) return false;
                    f = to;
                    skip *= 2;
                    continue;
                }
                skip = kSkipFirst;
                nextSkip = f + skip;
            }
            // The bodies' searches about the next stretch of probes.
            if (!(f < focusUntil)) {
                const double half = 0.5 * kFocusStretch;
                FocusAll(x + half * ray.ux, y + half * ray.uy, half + 2 * kStepOffset);
                focusUntil = f + kFocusStretch;
            }
            bool changed = false;
            std::array<double, 3> h{};
            // The middle first: before the first stretch ends, a change
            // there is all a probe need find.
            for (const size_t k : {size_t(1), size_t(0), size_t(2)}) {
                if (changed && !past) break;
                const double side = (double(k) - 1) * 2 * kStepOffset;
                const double sx = x - side * ray.uy, sy = y + side * ray.ux;
                double g = 0;
                const bool ground = GroundAt(sx, sy, &g);
                h[k] = ground ? GradedAt(sx, sy, g) : g;
                changed = changed || (ground && h[k] != g);
            }
            if (!changed) {
                if (last >= 0 && !past && f > last + 4 * kRayStep) stretch(), past = true;
                continue;
            }
            if (!past) {
                last = f;
                continue;
            }
            if (!(std::fabs(h[2] - h[0]) > kStepHeight + 4 * kStepOffset * (steepest + 1)))
                continue;
            if (f > last + 4 * kRayStep) {
                if (first > 0) stretch();
                first = f - kRayStep;
            }
            last = f;
        }
        if (last >= 0 && (!past || first > 0)) stretch();
        walked[key] = {linesBefore, lines->size(), work - workBefore};
    }
    return true;
}

void Refinement::AddDivideLines(const PartBody& body,
                                std::vector<std::vector<API_Coord3D>>* lines) const
{
    // Its divides in the stretches where the links change the ground
    // along them (and a little on).
    PlanBox reach;
    for (const GradedOperation* o : all)
        if (o->body.get() == &body && !o->reach.Empty())
            reach.Add(o->reach.x0, o->reach.y0), reach.Add(o->reach.x1, o->reach.y1);
    for (const auto& divide : body.Divides(reach)) {
        // Whether the links change the ground on either side of it,
        // out to where a toe running close along it may lie.
        const auto changed = [&](double x, double y, double nx, double ny) {
            for (const double off :
                 {0.0, kStepOffset, -kStepOffset, 0.05, -0.05, kRayStep, -kRayStep}) {
                double g = 0;
                const double sx = x + off * nx, sy = y + off * ny;
                if (GroundAt(sx, sy, &g) && GradedAt(sx, sy, g) != g) return true;
            }
            return false;
        };
        // Samples along it (the segment, how far along), then the runs
        // within two samples of a change.
        std::vector<std::pair<size_t, double>> samples;
        std::vector<char> change;
        for (size_t i = 0; i + 1 < divide.size(); ++i) {
            const API_Coord3D& p = divide[i];
            const API_Coord3D& q = divide[i + 1];
            const double length = std::hypot(q.x - p.x, q.y - p.y);
            if (!(length > 0)) continue;
            const int n = std::max(1, int(std::ceil(length / kRayStep)));
            for (int k = samples.empty() ? 0 : 1; k <= n; ++k) {
                const double f = double(k) / n;
                samples.push_back({i, f});
                change.push_back(changed(p.x + f * (q.x - p.x), p.y + f * (q.y - p.y),
                                         -(q.y - p.y) / length, (q.x - p.x) / length));
            }
        }
        const auto point = [&](size_t k) {
            const API_Coord3D& p = divide[samples[k].first];
            const API_Coord3D& q = divide[samples[k].first + 1];
            const double f = samples[k].second;
            return API_Coord3D{p.x + f * (q.x - p.x), p.y + f * (q.y - p.y), 0};
        };
        const auto near = [&](size_t k) {
            for (size_t j = k >= 2 ? k - 2 : 0; j <= k + 2 && j < change.size(); ++j)
                if (change[j]) return true;
            return false;
        };
        for (size_t k = 0; k < samples.size();) {
            if (!near(k)) {
                ++k;
                continue;
            }
            size_t last = k;
            while (last + 1 < samples.size() && near(last + 1)) ++last;
            std::vector<API_Coord3D> piece{point(k)};
            for (size_t i = samples[k].first + 1; i <= samples[last].first; ++i)
                piece.push_back(divide[i]);
            piece.push_back(point(last));
            if (last > k) lines->push_back(std::move(piece));
            k = last + 1;
        }
    }
}

void Refinement::InsertLineOrSteps(const PartBody& body, const std::vector<API_Coord3D>& line,
                                   bool halves, std::vector<StepPiece>* stepPieces)
{
    // Runs of the line: where the height steps across it, its two
    // offsets; elsewhere the line itself.
    const double steepest = std::max(body.Steepest(true), body.Steepest(false));
    std::vector<API_Coord3D> run;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const API_Coord3D& p = line[i];
        const API_Coord3D& q = line[i + 1];
        const double dx = q.x - p.x, dy = q.y - p.y, length = std::hypot(dx, dy);
        if (!(length > kSnap)) continue;
        const double nx = -dy / length, ny = dx / length;
        // Whether the height steps across the segment at f: 1 or 0,
        // -1 off the reached ground.
        const auto stepAt = [&](double f) {
            const double x = p.x + f * dx, y = p.y + f * dy, d = 0.001;
            double g1 = 0, g2 = 0;
            if (!GroundAt(x + d * nx, y + d * ny, &g1) || !GroundAt(x - d * nx, y - d * ny, &g2))
                return -1;
            const double h1 = GradedAt(x + d * nx, y + d * ny, g1);
            const double h2 = GradedAt(x - d * nx, y - d * ny, g2);
            return std::fabs(h1 - h2) > kStepHeight + 2 * d * (steepest + 1) ? 1 : 0;
        };
        // The segment in pieces that step or do not: a side may
        // stand upright where it cuts and slope where it fills.
        const int samples = std::max(9, int(std::ceil(length / kStepProbe)));
        std::vector<std::pair<double, bool>> parts;  // (start, steps)
        double focusUntil = -1;
        for (int k = 0; k < samples; ++k) {
            const double f = (k + 0.5) / samples;
            // The bodies' searches about the next stretch of samples.
            if (!(f * length < focusUntil)) {
                const double half = 0.5 * kFocusStretch, mid = f + half / length;
                FocusAll(p.x + mid * dx, p.y + mid * dy, half + 2 * kStepOffset);
                focusUntil = f * length + kFocusStretch;
            }
            const int at = stepAt(f);
            if (at < 0) continue;
            if (parts.empty()) {
                parts.push_back({0.0, at == 1});
                continue;
            }
            if ((at == 1) == parts.back().second) continue;
            // Where it changes, to a hair.
            double lo = (k - 0.5) / samples, hi = f;
            while ((hi - lo) * length > kSnap * 10) {
                const double mid = (lo + hi) / 2;
                const int there = stepAt(mid);
                (there >= 0 && (there == 1) == (at == 1) ? hi : lo) = mid;
            }
            parts.push_back({hi, at == 1});
        }
        if (parts.empty()) parts.push_back({0.0, false});
        for (size_t j = 0; j < parts.size(); ++j) {
            const double f0 = parts[j].first, f1 = j + 1 < parts.size() ? parts[j + 1].first : 1.0;
            const API_Coord3D a{p.x + f0 * dx, p.y + f0 * dy, p.z + f0 * (q.z - p.z)};
            const API_Coord3D b{p.x + f1 * dx, p.y + f1 * dy, p.z + f1 * (q.z - p.z)};
            if (!parts[j].second) {
                if (run.empty()) run.push_back(a);
                run.push_back(b);
                continue;
            }
            if (run.size() >= 2) InsertLine(run);
            run.clear();
            // Where one side is the body's own (its core, where both
            // surfaces are its design height, before a slope, before
            // nothing of it), the lines stand close beside its
            // border, so that it keeps its height nearly up to it.
            const auto bodyThere = [&](double x, double y) {
                const double c = body.Cut(x, y, 1e6), f = body.Fill(x, y, -1e6);
                return c < 1e6 && f > -1e6 && c == f ? 2 : c < 1e6 || f > -1e6 ? 1 : 0;
            };
            const double e = 0.002, mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
            const int left = bodyThere(mx + e * nx, my + e * ny);
            const int right = bodyThere(mx - e * nx, my - e * ny);
            StepPiece piece{a, b, nx, ny, {kStepOffset, -kStepOffset}, {}, {}};
            // Across a line halving a turn the step lies on the
            // line itself, each side's slope running up to it.
            if (left != right || halves) piece.side = {kStepBeside, -kStepBeside};
            for (int k = 0; k < 2; ++k) {
                piece.from[size_t(k)] = {a.x + piece.side[size_t(k)] * nx,
                                         a.y + piece.side[size_t(k)] * ny, 0};
                piece.to[size_t(k)] = {b.x + piece.side[size_t(k)] * nx,
                                       b.y + piece.side[size_t(k)] * ny, 0};
            }
            stepPieces->push_back(piece);
        }
    }
    if (run.size() >= 2) InsertLine(run);
}

void Refinement::Meet(const PartBody::Plane& a, const PartBody::Plane& b, const PlanBox& within,
                      std::vector<API_Coord>* ends)
{
    MeetingLine line;
    if (!Meeting(a, b, within, &line)) return;
    const double ox = line.ox, oy = line.oy, dx = line.dx, dy = line.dy, t0 = line.t0, t1 = line.t1;
    // The stretches where the graded height is the one plane's on one side
    // of the line and the other's on the other: there it bends on the line.
    // 1 where the height there is the plane's, 0 where not, -1 off the
    // terrain, where it may be either: a stretch that crosses the outline
    // runs on across it, so that it ends on the outline, not a hair inside.
    // Each side's graded height is asked once for both planes.
    struct Side {
        double x, y, h;
        bool ground;
    };
    const auto at = [&](double x, double y) {
        double g = 0;
        const bool ground = GroundAt(x, y, &g);
        return Side{x, y, ground ? GradedHeight(all, x, y, base + g) : 0.0, ground};
    };
    const auto side = [&](const Side& p, const PartBody::Plane& plane) {
        if (!p.ground) return -1;
        const double z =
            plane.at.z + plane.gx * (p.x - plane.at.x) + plane.gy * (p.y - plane.at.y);
        return std::fabs(p.h - z) <= kMeeting ? 1 : 0;
    };
    const double sx = kMeetingSide * dy, sy = -kMeetingSide * dx;
    const auto active = [&](double t) {
        const double x = ox + t * dx, y = oy + t * dy;
        const Side one = at(x + sx, y + sy), two = at(x - sx, y - sy);
        const int a1 = side(one, a), b2 = side(two, b);
        const int b1 = side(one, b), a2 = side(two, a);
        const auto apart = [](int one, int other) {
            return one != 0 && other != 0 && (one == 1 || other == 1);
        };
        return apart(a1, b2) || apart(b1, a2);
    };
    // Where a stretch begins or ends, to a hair.
    const auto edge = [&](double in, double out) {
        while (std::fabs(out - in) > kSnap) {
            const double mid = 0.5 * (in + out);
            (active(mid) ? in : out) = mid;
        }
        return in;
    };
    const auto insert = [&](double from, double to, bool open0, bool open1) {
        if (!(to - from > kShortest)) return;
        InsertLine({{ox + from * dx, oy + from * dy, 0}, {ox + to * dx, oy + to * dy, 0}});
        if (ends == nullptr) return;
        if (open0) ends->push_back({ox + from * dx, oy + from * dy});
        if (open1) ends->push_back({ox + to * dx, oy + to * dy});
    };
    const int n = std::max(1, int(std::ceil((t1 - t0) / kRayStep)));
    double from = 0, last = 0;
    bool was = false, open = false;
    for (int k = 0; k <= n; ++k) {
        const double t = t0 + (t1 - t0) * k / n;
        const bool is = active(t);
        if (is && !was) from = k == 0 ? t : edge(t, last), open = k > 0;
        if (!is && was) insert(from, edge(last, t), open, true);
        was = is, last = t;
    }
    if (was) insert(from, t1, open, false);
}

void Refinement::InsertMeetings()
{
    // Two bodies' surfaces (a fill's slope and a later cut's, a deck and a
    // slope cutting into it) meet where neither meets the ground: there the
    // graded height bends along a line that a triangle's samples can all
    // miss, a wedge of one surface between the other and the ground.
    std::vector<std::vector<PartBody::Plane>> planes(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        const PlanBox& r = all[i]->reach;
        planes[i] = all[i]->body->Planes(all[i]->cut, std::hypot(r.x1 - r.x0, r.y1 - r.y0));
    }
    std::vector<API_Coord> ends;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const GradedOperation& p = *all[i];
            const GradedOperation& q = *all[j];
            const PlanBox both{std::max({p.reach.x0, q.reach.x0, mesh.x0}),
                               std::max({p.reach.y0, q.reach.y0, mesh.y0}),
                               std::min({p.reach.x1, q.reach.x1, mesh.x1}),
                               std::min({p.reach.y1, q.reach.y1, mesh.y1})};
            if (SameShape(*p.body, *q.body)) {
                if (p.cut != q.cut && !both.Empty())
                    InsertGroundBetween(planes[p.cut ? i : j], planes[p.cut ? j : i], both);
                continue;
            }
            if (both.Empty()) continue;
            for (const PartBody::Plane& a : planes[i])
                for (const PartBody::Plane& b : planes[j]) {
                    ends.clear();
                    Meet(a, b, both, &ends);
                    // Where such a line ends on the ground, the lines where
                    // each meets the ground start: a wedge of the ground or
                    // of one surface between them, as narrow there.
                    for (const API_Coord& e : ends)
                        cells.ForEachNear(PlanBox{e.x, e.y, e.x, e.y}, [&](UInt32 o) {
                            PartBody::Plane ground{};
                            if (!GroundPlane(groundSurface, groundOf[o], base, &ground)) return;
                            const auto& r = ground.region;
                            const auto orient = [&](size_t k, double x, double y) {
                                return Orient(r[k].x, r[k].y, r[(k + 1) % 3].x, r[(k + 1) % 3].y, x,
                                              y);
                            };
                            const double spare = -kSnap * std::sqrt(orient(0, r[2].x, r[2].y));
                            for (size_t k = 0; k < 3; ++k)
                                if (orient(k, e.x, e.y) < spare) return;
                            Meet(a, ground, both, nullptr);
                            Meet(b, ground, both, nullptr);
                        });
                }
        }
}

void Refinement::InsertGroundBetween(const std::vector<PartBody::Plane>& cut,
                                     const std::vector<PartBody::Plane>& fill,
                                     const PlanBox& within)
{
    // A side that cuts a little into ground falling away from it faster
    // than its fill's slope (or fills a little under ground rising faster
    // than its cut's): out from the side its cut's face meets the ground and
    // its fill's face leaves it again, a strip of ground between them as
    // narrow as the side lies near the ground, and narrowing to nothing
    // where the side crosses it, between any samples of a triangle reaching
    // out from the side. Where a ground triangle holds both lines, they go
    // in.
    // Where the cut's line meets a triangle's ground G = C and the fill's
    // leaves it G = F, C - F <= G - F = (G - G') + (F' - F) there, for G'
    // and F' at the fill's line in the same triangle: no more than the
    // triangle's rise plus the fill's rise across it. The faces reach out as
    // far as the links can, so only the band of the face where C - F stays
    // within the reached triangles' largest such span is searched.
    double tallest = 0, widest = 0;
    for (const UInt32 g : groundOf) {
        const auto& t = groundSurface.triangles[g];
        PlanBox b;
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (const Int32 v : t) {
            const API_Coord3D& p = groundSurface.vertices[size_t(v)];
            b.Add(p.x, p.y), low = std::min(low, p.z), high = std::max(high, p.z);
        }
        tallest = std::max(tallest, high - low);
        widest = std::max(widest, std::hypot(b.x1 - b.x0, b.y1 - b.y0));
    }
    // Well past any rounding of the lines' ends.
    constexpr double kSpare = 1e-3;
    std::vector<UInt32> near;
    std::vector<API_Coord> band;
    for (const PartBody::Plane& c : cut) {
        if (c.part < 0) continue;
        const auto f = std::find_if(fill.begin(), fill.end(), [&](const PartBody::Plane& p) {
            return p.part == c.part && p.side == c.side;
        });
        if (f == fill.end()) continue;
        // C - F over the plan: s + hx (x - c.at.x) + hy (y - c.at.y).
        const double hx = c.gx - f->gx, hy = c.gy - f->gy;
        const double s =
            c.at.z - (f->at.z + f->gx * (c.at.x - f->at.x) + f->gy * (c.at.y - f->at.y));
        const double most = tallest + std::hypot(f->gx, f->gy) * widest + kSpare;
        const auto over = [&](const API_Coord& e) {
            return s + hx * (e.x - c.at.x) + hy * (e.y - c.at.y) - most;
        };
        // The face's region cut to where C - F <= most.
        band.clear();
        for (size_t k = 0; k < c.region.size(); ++k) {
            const API_Coord& e0 = c.region[k];
            const API_Coord& e1 = c.region[(k + 1) % c.region.size()];
            const double d0 = over(e0), d1 = over(e1);
            if (!(d0 > 0)) band.push_back(e0);
            if ((d0 > 0) != (d1 > 0) && d0 != d1) {
                const double t = d0 / (d0 - d1);
                band.push_back({e0.x + t * (e1.x - e0.x), e0.y + t * (e1.y - e0.y)});
            }
        }
        PlanBox box, search;
        for (const API_Coord& e : c.region) box.Add(e.x, e.y);
        box = {std::max(box.x0, within.x0), std::max(box.y0, within.y0),
               std::min(box.x1, within.x1), std::min(box.y1, within.y1)};
        for (const API_Coord& e : band) search.Add(e.x, e.y);
        search = search.Grown(kSpare);
        search = {std::max(search.x0, box.x0), std::max(search.y0, box.y0),
                  std::min(search.x1, box.x1), std::min(search.y1, box.y1)};
        near.clear();
        cells.ForEachNear(search, [&](UInt32 o) { near.push_back(o); });
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const UInt32 o : near) {
            PartBody::Plane ground{};
            MeetingLine line;
            if (!GroundPlane(groundSurface, groundOf[o], base, &ground) ||
                !Meeting(c, ground, box, &line) || !Meeting(*f, ground, box, &line))
                continue;
            Meet(c, ground, box, nullptr);
            Meet(*f, ground, box, nullptr);
        }
    }
}

void Refinement::InsertSteps(std::vector<StepPiece>& pieces)
{
    // Where two pieces of a body's steps meet at a corner, each of their
    // offset lines runs on to where it meets the other's on the same side,
    // so that the body keeps its height into the corner and nothing of it
    // spills past the other side.
    const auto same = [](const API_Coord3D& p, const API_Coord3D& q) {
        return std::hypot(p.x - q.x, p.y - q.y) <= kSnap;
    };
    std::vector<API_Coord3D> corners;
    for (size_t i = 0; i < pieces.size(); ++i)
        for (size_t j = i + 1; j < pieces.size(); ++j)
            for (const bool endI : {false, true})
                for (const bool endJ : {false, true}) {
                    StepPiece& p = pieces[i];
                    StepPiece& q = pieces[j];
                    const API_Coord3D& c = endI ? p.b : p.a;
                    if (!same(c, endJ ? q.b : q.a)) continue;
                    corners.push_back(c);
                    // Each piece's direction away from the corner; a side
                    // is the same side of both where the normals, turned to
                    // point the same way round the corner, agree in sign.
                    const double pux = (endI ? -1 : 1) * (p.b.x - p.a.x),
                                 puy = (endI ? -1 : 1) * (p.b.y - p.a.y);
                    const double qux = (endJ ? -1 : 1) * (q.b.x - q.a.x),
                                 quy = (endJ ? -1 : 1) * (q.b.y - q.a.y);
                    const double turn = pux * quy - puy * qux;
                    const double lp = std::hypot(pux, puy), lq = std::hypot(qux, quy);
                    // Nearly straight on or folded back: the ends stay.
                    if (!(std::fabs(turn) > 1e-6 * lp * lq)) continue;
                    for (size_t k = 0; k < 2; ++k) {
                        // Offset k of p, as a signed distance to the left of
                        // its way out of the corner.
                        const double dp = (endI ? -1 : 1) * p.side[k];
                        size_t m = 0;
                        double dq = 0;
                        for (size_t l = 0; l < 2; ++l) {
                            // Left of p's way out is right of q's on the
                            // same side of the corner's bisector: signs
                            // differ.
                            const double d = (endJ ? -1 : 1) * q.side[l];
                            if ((d > 0) != (dp > 0)) m = l, dq = d;
                        }
                        // The two offset lines: c + dp np + s up and
                        // c + dq nq + t uq, np the left normal of up.
                        const double px = c.x - dp * puy / lp, py = c.y + dp * pux / lp;
                        const double qx = c.x - dq * quy / lq, qy = c.y + dq * qux / lq;
                        const double t = ((qx - px) * quy - (qy - py) * qux) / turn;
                        const API_Coord3D meet{px + t * pux, py + t * puy, 0};
                        // A sharp corner's meeting point runs far off: there
                        // the ends stay.
                        if (std::hypot(meet.x - c.x, meet.y - c.y) > kStepCorner) continue;
                        (endI ? p.to : p.from)[k] = meet;
                        (endJ ? q.to : q.from)[m] = meet;
                    }
                }
    for (const StepPiece& piece : pieces) {
        Step s{piece.a,
               piece.b,
               {},
               std::min(piece.side[0], piece.side[1]),
               std::max(piece.side[0], piece.side[1])};
        s.box.Add(piece.a.x, piece.a.y), s.box.Add(piece.b.x, piece.b.y);
        s.box = s.box.Grown(kStepBand);
        steps.push_back(s);
        for (size_t k = 0; k < 2; ++k) InsertLine({piece.from[k], piece.to[k]});
    }
    // The corners themselves, at the body's height there.
    for (const API_Coord3D& c : corners) InsertPoint(c.x, c.y);
}

double Refinement::Kink(Int32 a, Int32 b, bool* clean) const
{
    // Where the graded height bends along the edge: its two ends' lines
    // meet there, when it bends once.
    const API_Coord3D& pa = points[size_t(a)];
    const API_Coord3D& pb = points[size_t(b)];
    const double length = std::hypot(pb.x - pa.x, pb.y - pa.y);
    const double e = std::min(length / 16, 0.02) / length;
    const auto at = [&](double f) {
        return GradedAt(pa.x + f * (pb.x - pa.x), pa.y + f * (pb.y - pa.y),
                        pa.z + f * (pb.z - pa.z));
    };
    const double ha = Height(a), hb = Height(b);
    const double sa = (at(e) - ha) / e, sb = (hb - at(1 - e)) / e;
    *clean = false;
    if (!(std::fabs(sa - sb) > 1e-9)) return 0.5;
    const double f = (hb - ha - sb) / (sa - sb);
    if (!(f > e && f < 1 - e)) return 0.5;
    // Plane on either side: the bend is there to rounding.
    *clean = std::fabs(at(f) - (ha + sa * f)) < kExact;
    return f;
}

bool Refinement::MayChange(Int32 t) const
{
    const Triangle& tri = tris[size_t(t)];
    const API_Coord3D& a = points[size_t(tri.v[0])];
    const API_Coord3D& b = points[size_t(tri.v[1])];
    const API_Coord3D& c = points[size_t(tri.v[2])];
    const double area = Orient(a, b, c.x, c.y);
    if (!(area > 0)) return false;
    const auto [gx, gy] = Gradient(a, b, c, area);
    const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
    const double r = std::max({std::hypot(a.x - cx, a.y - cy), std::hypot(b.x - cx, b.y - cy),
                               std::hypot(c.x - cx, c.y - cy)});
    return BodyMayReach(all, cx, cy, r, base + (a.z + b.z + c.z) / 3, std::hypot(gx, gy));
}

bool Refinement::Check(Int32 t)
{
    if (tris[size_t(t)].v[0] < 0) return false;
    if (Mend(t)) return true;
    const Triangle tri = tris[size_t(t)];
    // No split mends a triangle of no area; a sliver whose third corner
    // stands off its long edge is split like any other, for no other
    // triangle may check that edge, unless it lies along the outline: there
    // it goes, or it would hold the outline a hair inside where it runs.
    const API_Coord3D &p0 = points[size_t(tri.v[0])], &p1 = points[size_t(tri.v[1])],
                      &p2 = points[size_t(tri.v[2])];
    if (Flat(p0, p1, p2)) return Trim(t);
    if (!(Shape(p0, p1, p2) > kFlat) && Trim(t)) return true;
    // Checked before as it is and found within: it is again.
    UInt8 beyond = 0;
    for (size_t k = 0; k < 3; ++k) beyond |= UInt8(tri.n[k] == kBeyond ? 1u << k : 0u);
    if (size_t(t) < passed.size() && passed[size_t(t)].v == tri.v &&
        passed[size_t(t)].beyond == beyond)
        return false;
    const size_t triesBefore = splitTries;
    // Every height asked below lies on the triangle or a step's band off
    // it: a link whose reach misses the box round it holds none of them.
    PlanBox box;
    for (const API_Coord3D* q : {&p0, &p1, &p2}) box.Add(q->x, q->y);
    box = box.Grown(kNearLinks);
    nearby.clear();
    for (const GradedOperation* op : all)
        if (op->reach.Meets(box)) nearby.push_back(op);
    // The bodies' searches while it is checked: about its middle, out to
    // its corners and a step's band beyond.
    const double cx = (p0.x + p1.x + p2.x) / 3, cy = (p0.y + p1.y + p2.y) / 3;
    const double corner =
        std::max({std::hypot(p0.x - cx, p0.y - cy), std::hypot(p1.x - cx, p1.y - cy),
                  std::hypot(p2.x - cx, p2.y - cy)});
    const double r = corner + kStepBand + kNearLinks;
    // Where no link changes the ground anywhere on it, every sample would
    // find the ground, on the drawn triangle, and ask no split: its corners
    // keep their heights and no search is focused for it.
    const bool clear =
        (tri.origin < clearOrigins.size() && clearOrigins[tri.origin] != 0) ||
        KeepsClear(nearby, cx, cy, corner + kSnap, std::min({p0.z, p1.z, p2.z}),
                   std::max({p0.z, p1.z, p2.z}));
    if (!clear)
        for (const GradedOperation* op : nearby) op->body->FocusOn(cx, cy, r);
    struct Asking {
        const std::vector<const GradedOperation*>*& asking;
        const std::vector<const GradedOperation*>* was;
        ~Asking() { asking = was; }
    } restore{asking, asking};
    asking = &nearby;
    const API_Coord3D* p[3];
    double h[3];
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        p[k] = &points[size_t(tri.v[size_t(k)])];
        if (clear) heights[size_t(tri.v[size_t(k)])] = p[k]->z;
        h[k] = Height(tri.v[size_t(k)]);
        changed = changed || h[k] != p[k]->z;
    }
    EdgeMisses edges;
    if (clear) {
        for (int k = 0; k < 3; ++k) {
            const double length =
                std::hypot(p[(k + 1) % 3]->x - p[k]->x, p[(k + 1) % 3]->y - p[k]->y);
            if (tri.n[size_t(k)] != kBeyond && length > edges.longest)
                edges.longest = length, edges.longestEdge = k;
        }
    } else {
        SampleEdges(tri, p, h, &edges, &changed);
        if (SplitAtEdge(t, tri, edges) || SplitLacking(t, edges) ||
            SplitInside(t, p, h, edges, &changed))
            return true;
    }
    // Unchanged at every sample: a body may still reach the ground between
    // them on a large triangle.
    if (!changed && edges.longestEdge >= 0 && edges.longest > kReachPiece && MayChange(t))
        if (SplitEdge(t, edges.longestEdge, 0.5) >= 0) return true;
    // Found within by its own samples alone, no split tried (a split's
    // room depends on its neighbours).
    if (splitTries == triesBefore) {
        if (passed.size() <= size_t(t)) passed.resize(tris.size());
        passed[size_t(t)] = {tri.v, beyond};
    }
    return false;
}

void Refinement::SampleEdges(const Triangle& tri, const API_Coord3D* const p[3], const double h[3],
                             EdgeMisses* m, bool* changed)
{
    double worst = kTolerance, bent = 0;
    for (int k = 0; k < 3; ++k) {
        const API_Coord3D& a = *p[k];
        const API_Coord3D& b = *p[(k + 1) % 3];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (tri.n[size_t(k)] != kBeyond && length > m->longest)
            m->longest = length, m->longestEdge = k;
        if (length < kShortest || tri.n[size_t(k)] == kBeyond) {
            m->weighed = false;
            continue;
        }
        for (const double f : {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875}) {
            const double x = a.x + f * (b.x - a.x), y = a.y + f * (b.y - a.y);
            const double g = a.z + f * (b.z - a.z), z = GradedAt(x, y, g);
            *changed = *changed || z != g;
            const double drawn = h[k] + f * (h[(k + 1) % 3] - h[k]);
            double low = z, high = z;
            const bool near = StepSpan(x, y, &low, &high);
            const double miss = std::max({0.0, low - drawn, drawn - high});
            if (miss > worst) worst = miss, m->worstEdge = k, m->worstNear = near;
            if (!near && miss > kExact && miss > bent) bent = miss, m->bentEdge = k;
            if (f == 0.5) m->lacks[k] = z - drawn;
            m->weighed = m->weighed && !near;
        }
    }
}

bool Refinement::SplitAtEdge(Int32 t, const Triangle& tri, const EdgeMisses& m)
{
    if (m.worstEdge >= 0) {
        const Int32 a = tri.v[size_t(m.worstEdge)], b = tri.v[size_t((m.worstEdge + 1) % 3)];
        bool clean = false;
        // Up a step no bend is sought: a vertex there would stand on the
        // body's border and take the height of one side or the other.
        if (!m.worstNear && SplitEdge(t, m.worstEdge, Kink(a, b, &clean)) >= 0) return true;
        // Where no vertex may stand at the bend, the middle.
        if (SplitEdge(t, m.worstEdge, 0.5) >= 0) return true;
        // Neither, for a triangle of no area across the edge: turned, it
        // splits the edge at its third corner.
        const Int32 u = tri.n[size_t(m.worstEdge)];
        if (u >= 0 &&
            Flat(points[size_t(tris[size_t(u)].v[0])], points[size_t(tris[size_t(u)].v[1])],
                 points[size_t(tris[size_t(u)].v[2])]) &&
            Mend(u))
            return true;
    }
    // Within the tolerance but for a bend between planes: split exactly there.
    if (m.bentEdge >= 0) {
        const Int32 a = tri.v[size_t(m.bentEdge)], b = tri.v[size_t((m.bentEdge + 1) % 3)];
        bool clean = false;
        const double f = Kink(a, b, &clean);
        const double length = std::hypot(points[size_t(b)].x - points[size_t(a)].x,
                                         points[size_t(b)].y - points[size_t(a)].y);
        if (clean && f * length > kSnap * 10 && (1 - f) * length > kSnap * 10 &&
            SplitEdge(t, m.bentEdge, f) >= 0)
            return true;
    }
    return false;
}

bool Refinement::SplitLacking(Int32 t, const EdgeMisses& m)
{
    // Within the tolerance everywhere, but lying to one side of a curved
    // height (under a fill's cone) by so much on average that the drawn
    // surface would not hold the volume measured: the edge that lacks most
    // is halved.
    if (m.weighed) {
        const double mean = (m.lacks[0] + m.lacks[1] + m.lacks[2]) / 3;
        int most = -1;
        for (int k = 0; k < 3; ++k)
            if (m.lacks[k] * mean > 0 &&
                (most < 0 || std::fabs(m.lacks[k]) > std::fabs(m.lacks[most])))
                most = k;
        if (std::fabs(mean) > kBias && most >= 0 && SplitEdge(t, most, 0.5) >= 0) return true;
    }
    return false;
}

bool Refinement::SplitInside(Int32 t, const API_Coord3D* const p[3], const double h[3],
                             const EdgeMisses& m, bool* changed)
{
    const double area = Orient(*p[0], *p[1], p[2]->x, p[2]->y);
    const double narrow = area / std::max(m.longest, 1e-12);
    // The middle, and the points of a grid of fifths inside.
    static constexpr double kInside[7][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3},
                                             {0.2, 0.2, 0.6},
                                             {0.2, 0.6, 0.2},
                                             {0.6, 0.2, 0.2},
                                             {0.4, 0.4, 0.2},
                                             {0.4, 0.2, 0.4},
                                             {0.2, 0.4, 0.4}};
    int worstAt = -1;
    double inside = kTolerance;
    bool insideNear = false;
    for (int s = 0; s < 7; ++s) {
        const double* w = kInside[s];
        const double x = w[0] * p[0]->x + w[1] * p[1]->x + w[2] * p[2]->x;
        const double y = w[0] * p[0]->y + w[1] * p[1]->y + w[2] * p[2]->y;
        const double g = w[0] * p[0]->z + w[1] * p[1]->z + w[2] * p[2]->z;
        const double z = GradedAt(x, y, g);
        *changed = *changed || z != g;
        const double drawn = w[0] * h[0] + w[1] * h[1] + w[2] * h[2];
        double low = z, high = z;
        const bool near = StepSpan(x, y, &low, &high);
        const double miss = std::max({0.0, low - drawn, drawn - high});
        if (miss > inside) inside = miss, worstAt = s, insideNear = near;
    }
    if (worstAt >= 0 && narrow >= kShortest && !insideNear) {
        const double* w = kInside[worstAt];
        SplitTriangle(t, w[0] * p[0]->x + w[1] * p[1]->x + w[2] * p[2]->x,
                      w[0] * p[0]->y + w[1] * p[1]->y + w[2] * p[2]->y);
        return true;
    }
    // A sliver, or a miss up a step: halved across its longest side
    // instead.
    if (worstAt >= 0 && m.longestEdge >= 0 && m.longest >= kShortest &&
        SplitEdge(t, m.longestEdge, 0.5) >= 0)
        return true;
    return false;
}

const Refinement::Blocks& Refinement::ReachedBlocks() const
{
    if (blocksMade) return blocks;
    blocksMade = true;
    constexpr size_t kBlock = 32;
    Blocks& made = blocks;
    if (groundOf.empty() || reachedBox.Empty()) return made;
    const double w = reachedBox.x1 - reachedBox.x0, d = reachedBox.y1 - reachedBox.y0;
    made.x0 = reachedBox.x0, made.y0 = reachedBox.y0;
    made.side = std::max(std::sqrt(w * d * double(kBlock) / double(groundOf.size())), 1e-3);
    made.columns = size_t(w / made.side) + 1, made.rows = size_t(d / made.side) + 1;
    const size_t count = made.columns * made.rows;
    const auto cornerOf = [&](size_t o, size_t k) -> const API_Coord3D& {
        return groundSurface.vertices[size_t(groundSurface.triangles[groundOf[o]][k])];
    };
    std::vector<UInt32> block(groundOf.size());
    made.start.assign(count + 1, 0);
    for (size_t o = 0; o < groundOf.size(); ++o) {
        const double x = (cornerOf(o, 0).x + cornerOf(o, 1).x + cornerOf(o, 2).x) / 3;
        const double y = (cornerOf(o, 0).y + cornerOf(o, 1).y + cornerOf(o, 2).y) / 3;
        const size_t c = std::min(made.columns - 1, size_t(std::max(0.0, (x - made.x0) / made.side)));
        const size_t r = std::min(made.rows - 1, size_t(std::max(0.0, (y - made.y0) / made.side)));
        block[o] = UInt32(r * made.columns + c);
        ++made.start[block[o] + 1];
    }
    for (size_t b = 0; b < count; ++b) made.start[b + 1] += made.start[b];
    made.members.resize(groundOf.size());
    std::vector<UInt32> next(made.start.begin(), made.start.end() - 1);
    for (size_t o = 0; o < groundOf.size(); ++o) made.members[next[block[o]]++] = UInt32(o);
    made.boxes.assign(count, PlanBox{});
    made.low.assign(count, std::numeric_limits<double>::infinity());
    made.high.assign(count, -std::numeric_limits<double>::infinity());
    for (size_t b = 0; b < count; ++b)
        for (UInt32 i = made.start[b]; i < made.start[b + 1]; ++i)
            for (size_t k = 0; k < 3; ++k) {
                const API_Coord3D& p = cornerOf(made.members[i], k);
                made.boxes[b].Add(p.x, p.y);
                made.low[b] = std::min(made.low[b], p.z), made.high[b] = std::max(made.high[b], p.z);
            }
    for (size_t b = 0; b < count; ++b) {
        if (made.start[b] == made.start[b + 1]) continue;
        const double cx = made.x0 + double(b % made.columns) * made.side;
        const double cy = made.y0 + double(b / made.columns) * made.side;
        const PlanBox& box = made.boxes[b];
        made.spill = std::max({made.spill, cx - box.x0, box.x1 - cx - made.side, cy - box.y0,
                               box.y1 - cy - made.side});
    }
    return made;
}

void Refinement::FindClearOrigins()
{
    // Far from the bodies most of a box's reach: one bound for a block
    // tells its triangles all, where one for each cost as much as their
    // checks.
    clearOrigins.assign(groundOf.size(), 0);
    const Blocks& b = ReachedBlocks();
    // The pieces' corners lie on their ground triangle's plane, to a
    // rounding far inside this.
    constexpr double kRounding = 1e-6;
    for (size_t k = 0; k + 1 < b.start.size(); ++k) {
        if (b.start[k] == b.start[k + 1]) continue;
        const PlanBox& box = b.boxes[k];
        const double cx = 0.5 * (box.x0 + box.x1), cy = 0.5 * (box.y0 + box.y1);
        const double r = 0.5 * std::hypot(box.x1 - box.x0, box.y1 - box.y0) + kSnap;
        if (!KeepsClear(all, cx, cy, r, b.low[k] - kRounding, b.high[k] + kRounding)) continue;
        for (UInt32 i = b.start[k]; i < b.start[k + 1]; ++i) clearOrigins[b.members[i]] = 1;
    }
}

void Refinement::Refine()
{
    FindClearOrigins();
    // The checks focus the bodies' searches, each on its triangle.
    struct Unfocus {
        const std::vector<const GradedOperation*>& all;
        ~Unfocus()
        {
            for (const GradedOperation* op : all) op->body->Unfocus();
        }
    } unfocus{all};
    std::vector<Int32> queue;
    std::vector<char> queued(tris.size(), 1);
    queue.reserve(tris.size());
    for (size_t t = tris.size(); t-- > 0;) queue.push_back(Int32(t));
    const size_t most = points.size() + kMostAdded;
    size_t checked = 0;
    while (!queue.empty() && points.size() < most) {
        ++checked;
        if (Ask(kLinesShare + (1 - kLinesShare) * double(checked) /
                                  double(checked + queue.size())))
            return;
        const Int32 t = queue.back();
        queue.pop_back();
        queued[size_t(t)] = 0;
        const size_t before = tris.size();
        const Triangle was = tris[size_t(t)];
        if (!Check(t)) continue;
        queued.resize(tris.size(), 0);
        const auto push = [&](Int32 u) {
            if (u < 0 || queued[size_t(u)]) return;
            queued[size_t(u)] = 1;
            queue.push_back(u);
        };
        push(t);
        for (Int32 n : was.n) push(n);
        for (size_t u = before; u < tris.size(); ++u) push(Int32(u));
    }
    // The triangles trimmed off the outline leave their places.
    std::vector<Int32> to(tris.size(), -1);
    Int32 live = 0;
    for (size_t t = 0; t < tris.size(); ++t)
        if (tris[t].v[0] >= 0) to[t] = live++;
    if (size_t(live) == tris.size()) return;
    for (size_t t = 0; t < tris.size(); ++t) {
        if (to[t] < 0) continue;
        Triangle tri = tris[t];
        for (Int32& n : tri.n)
            if (n >= 0) n = to[size_t(n)];
        tris[size_t(to[t])] = tri;
        if (t < turns.size()) turns[size_t(to[t])] = turns[t];
    }
    tris.resize(size_t(live));
    turns.resize(std::min(turns.size(), tris.size()));
    for (auto& of : pieces)
        for (Int32& t : of) t = to[size_t(t)];
    for (Int32& t : vertexTriangle)
        if (t >= 0) t = to[size_t(t)];
}

void Refinement::Emit(SurfaceLayer* out, GradedChanges* changes) const
{
    const auto& triangleEdges = groundSurface.triangleEdges;
    // The reached ground triangles that change: split, or a corner moved.
    std::vector<UInt32> changedOrigins;
    for (size_t o = 0; o < groundOf.size(); ++o) {
        // One piece left of several, the others trimmed, has a corner the
        // steps added.
        bool changed = pieces[o].size() != 1;
        if (!changed)
            for (Int32 v : tris[size_t(pieces[o][0])].v)
                changed = changed || size_t(v) >= groundVertices.size() ||
                          Height(v) != points[size_t(v)].z;
        if (!changed) continue;
        changedOrigins.push_back(UInt32(o));
        // A vertex whose triangles all have no area was never checked, its
        // height never asked: it would stand at the ground's.
        for (const Int32 t : pieces[o])
            for (const Int32 v : tris[size_t(t)].v) Height(v);
    }
    // The ground's vertices keep their numbers; the added ones follow them.
    const size_t taken = groundVertices.size(), groundCount = groundSurface.vertices.size();
    const auto number = [&](Int32 v) {
        return size_t(v) < taken ? groundVertices[size_t(v)]
                                 : Int32(groundCount + size_t(v) - taken);
    };
    SurfaceLayer& layer = *out;
    layer.added.assign(points.begin() + std::ptrdiff_t(taken), points.end());
    for (size_t v = taken; v < points.size(); ++v)
        if (!std::isnan(heights[v])) layer.added[v - taken].z = heights[v];
    std::vector<std::pair<Int32, double>> moved;
    for (size_t v = 0; v < taken; ++v)
        if (!std::isnan(heights[v]) && heights[v] != points[v].z)
            moved.push_back({groundVertices[v], heights[v]});
    std::sort(moved.begin(), moved.end());
    for (const auto& [v, z] : moved) layer.moved.push_back(v), layer.movedZ.push_back(z);
    // The reached triangles come in the ground's order.
    for (const UInt32 o : changedOrigins) layer.replaced.push_back(groundOf[o]);
    if (changes != nullptr) {
        *changes = GradedChanges{};
        changes->replaced = layer.replaced;
        changes->moved = layer.moved;
    }
    // An edge no kept triangle has goes: one on the outline, or between two
    // replaced triangles.
    std::vector<Int32> sides;
    sides.reserve(3 * changedOrigins.size());
    for (const UInt32 o : changedOrigins)
        for (size_t k = 0; k < 3; ++k) {
            const Int32 e = std::abs(triangleEdges[groundOf[o]][k]) - 1;
            sides.push_back((outlineSides[o] >> k) & 1u ? -e - 1 : e);
        }
    std::sort(sides.begin(), sides.end());
    for (size_t i = 0; i < sides.size(); ++i) {
        if (sides[i] < 0)
            layer.dropped.push_back(-sides[i] - 1);
        else if (i + 1 < sides.size() && sides[i + 1] == sides[i])
            layer.dropped.push_back(sides[i++]);
    }
    std::sort(layer.dropped.begin(), layer.dropped.end());
    layer.KnowDropped();
    const Int32 keptEdges = Int32(layer.KeptEdges());
    for (const auto& b : groundSurface.border) {
        const Int32 e = layer.Renumbered(b[2]);
        const Int32 at = b[2] - 1;
        const auto gone = std::lower_bound(layer.dropped.begin(), layer.dropped.end(), at);
        if (gone == layer.dropped.end() || *gone != at) layer.border.push_back({b[0], b[1], e});
    }
    // The region's pieces: an edge it shares with a kept triangle is the
    // ground's edge there (never split, or the kept one would be in it).
    const auto pairKey = [](Int32 a, Int32 b) {
        return (UInt64(UInt32(std::min(a, b))) << 32) | UInt32(std::max(a, b));
    };
    PairTable<Int32> numbered;
    size_t regionPieces = 0;
    for (const UInt32 o : changedOrigins) regionPieces += pieces[o].size();
    numbered.Reserve(2 * regionPieces + 3);
    for (const UInt32 o : changedOrigins) {
        const UInt32 g = groundOf[o];
        for (size_t k = 0; k < 3; ++k) {
            const Int32 e = std::abs(triangleEdges[g][k]) - 1;
            if (std::binary_search(layer.dropped.begin(), layer.dropped.end(), e)) continue;
            const auto& ends = groundSurface.edges[size_t(e)];
            const auto [at, fresh] = numbered.Emplace(pairKey(ends[0], ends[1]));
            if (fresh) *at = layer.Renumbered(e + 1);
        }
    }
    const auto ends = [&](Int32 e) {
        return e > keptEdges ? layer.edges[size_t(e - keptEdges - 1)]
                             : groundSurface.edges[SurfaceLayer::NotIn(layer.dropped,
                                                                       size_t(e - 1))];
    };
    layer.triangles.reserve(regionPieces);
    layer.triangleEdges.reserve(regionPieces);
    for (const UInt32 o : changedOrigins)
        for (const Int32 t : pieces[o]) {
            const Triangle& tri = tris[size_t(t)];
            const std::array<Int32, 3> corners{number(tri.v[0]), number(tri.v[1]),
                                               number(tri.v[2])};
            layer.triangles.push_back(corners);
            std::array<Int32, 3>& edges = layer.triangleEdges.emplace_back();
            for (size_t k = 0; k < 3; ++k) {
                const Int32 a = corners[k], b = corners[(k + 1) % 3];
                const auto [at, fresh] = numbered.Emplace(pairKey(a, b));
                if (fresh) {
                    layer.edges.push_back({a, b});
                    *at = keptEdges + Int32(layer.edges.size());
                    if (tri.n[k] == kOutline) layer.border.push_back({a, b, *at});
                }
                edges[k] = ends(*at)[0] == a ? *at : -*at;
            }
        }
}

void Refinement::Emit(MeshSurface* out, GradedChanges* changes) const
{
    MeshSurface layered;
    auto layer = std::make_shared<SurfaceLayer>();
    // Over the ground as it is, not kept past the call.
    layer->ground = std::shared_ptr<const MeshSurface>(std::shared_ptr<const MeshSurface>{},
                                                       &groundSurface);
    Emit(layer.get(), changes);
    layered.layer = std::move(layer);
    *out = WholeSurface(layered);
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
    // Where a later body's surface meets an earlier one's (a slope reaching
    // a platform's level), a change of less than kHair is rounding: the
    // earlier keeps its digits, so a level platform stays exactly at its
    // level up to where the slope leaves it.
    double hair = 0;
    for (const GradedOperation* op : operations) {
        if (!op->reach.Holds(x, y)) continue;
        if (op->cut) {
            const double c = op->body->Cut(x, y, z);
            if (c < z - hair) z = c, hair = kHair;
        } else {
            const double f = op->body->Fill(x, y, z);
            if (f > z + hair) z = f, hair = kHair;
        }
    }
    return z;
}

bool BodyMayReach(const std::vector<const GradedOperation*>& operations, double x, double y,
                  double r, double ground, double rise)
{
    const PlanBox box{x - r, y - r, x + r, y + r};
    for (const GradedOperation* op : operations) {
        if (!op->reach.Meets(box)) continue;
        if (op->body->Stepped(op->cut) && op->body->BendDistance(x, y, r) <= r) return true;
        const double margin = (op->body->Steepest(op->cut) + rise) * r + 1e-4;
        if (op->cut ? op->body->Cut(x, y, ground + margin) < ground + margin
                    : op->body->Fill(x, y, ground - margin) > ground - margin)
            return true;
        // A slope jumps where its nearest border part changes (between the
        // sides of a hairpin, across a concave corner of a sloped yard): no
        // rise from the middle bounds it there.
        const double low = ground - rise * r - 1e-4, high = ground + rise * r + 1e-4;
        if (op->cut ? op->body->SlopeBound(true, x, y, r) < high
                    : op->body->SlopeBound(false, x, y, r) > low)
            return true;
    }
    return false;
}

bool GradingKeepsBox(const MeshSurface& groundSurface, double base,
                     const std::vector<GradedOperation>& operations, const SurfaceCells* cells,
                     const PlanBox& plan, double low, double high)
{
    // Far above the rounding of heights designed or interpolated (some
    // billionths of a micrometre), far below what is drawn.
    constexpr double kMargin = 1e-6;
    // A vertex added beside one at an extreme lies at least kSnap from it,
    // so a ground rising from there at least this steeply stays above it
    // (below it) by far more than rounding.
    constexpr double kRising = 1e-3;
    const double inLow = low + kMargin, inHigh = high - kMargin;
    std::vector<const GradedOperation*> meeting;
    for (const GradedOperation& op : operations) {
        if (!op.reach.Meets(plan)) continue;
        if (!(op.body->LowestDesign() - base > inLow && op.body->HighestDesign() - base < inHigh))
            return false;
        meeting.push_back(&op);
    }
    const auto& triangles = groundSurface.triangles;
    const auto& vertices = groundSurface.vertices;
    // The triangles the grading takes; the others it leaves as they are.
    for (const UInt32 t : ReachedByCells(cells, triangles.size(), meeting)) {
        const PlanBox box = SurfaceCells::BoxOf(groundSurface, t);
        bool reached = false;
        for (const GradedOperation* op : meeting) reached = reached || op->reach.Meets(box);
        if (!reached) continue;
        for (size_t k = 0; k < 3; ++k) {
            const API_Coord3D& a = vertices[size_t(triangles[t][k])];
            const bool lowest = !(a.z > inLow), highest = !(a.z < inHigh);
            if (!lowest && !highest) continue;
            // A corner at an extreme keeps its height, and the ground rises
            // (falls) from it towards the others.
            if (GradedHeight(meeting, a.x, a.y, base + a.z) != base + a.z) return false;
            for (size_t j = 1; j < 3; ++j) {
                const API_Coord3D& b = vertices[size_t(triangles[t][(k + j) % 3])];
                const double rise = kRising * std::hypot(b.x - a.x, b.y - a.y);
                if (!(lowest ? b.z - a.z >= rise : a.z - b.z >= rise)) return false;
            }
        }
    }
    return true;
}

bool GradeSurface(const std::shared_ptr<const MeshSurface>& groundSurface, double base,
                  const std::vector<GradedOperation>& operations,
                  std::shared_ptr<const MeshSurface>* graded, const SurfaceCells* cells,
                  GradedChanges* changes, std::function<bool(double)> cancelled)
{
    auto layer = std::make_shared<SurfaceLayer>();
    layer->ground = groundSurface;
    grading::Refinement refinement(*groundSurface, base, operations, cells);
    if (refinement.Reaches()) {
        refinement.WatchCancel(std::move(cancelled));
        refinement.TakeReached();
        refinement.InsertLines();
        if (!refinement.Stopped()) refinement.Refine();
        if (refinement.Stopped()) return false;
        refinement.Emit(layer.get(), changes);
    } else {
        layer->border = groundSurface->border;
        layer->KnowDropped();
        if (changes != nullptr) *changes = GradedChanges{};
    }
    auto surface = std::make_shared<MeshSurface>();
    surface->layer = std::move(layer);
    *graded = std::move(surface);
    return true;
}

bool GradeSurface(const MeshSurface& groundSurface, double base,
                  const std::vector<GradedOperation>& operations, MeshSurface* graded,
                  const SurfaceCells* cells, GradedChanges* changes,
                  std::function<bool(double)> cancelled)
{
    // Over the ground as it is, not kept past the call.
    const std::shared_ptr<const MeshSurface> ground(std::shared_ptr<const MeshSurface>{},
                                                    &groundSurface);
    std::shared_ptr<const MeshSurface> layered;
    if (!GradeSurface(ground, base, operations, &layered, cells, changes, std::move(cancelled)))
        return false;
    *graded = WholeSurface(*layered);
    // Where it changed nothing, the ground as it is.
    const SurfaceLayer& layer = *layered->layer;
    if (layer.replaced.empty() && layer.moved.empty() && layer.added.empty())
        graded->crossings = groundSurface.crossings;
    return true;
}

}  // namespace sim
