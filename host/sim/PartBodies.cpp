#include "PartBodies.h"

#include <algorithm>
#include <cmath>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimParams.h"

namespace sim {

void PlanBox::Add(double x, double y)
{
    if (Empty()) {
        *this = {x, y, x, y};
        return;
    }
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
}

namespace {

constexpr double kTie = 1e-9;
// A focus weighs the parts this much farther than any that can be nearest.
constexpr double kFocusMargin = 1e-6;
// A focus weighing no more than this many parts is kept for the pieces
// within it.
constexpr size_t kFocusKept = 4;
// Fewer parts than this are scanned whole.
constexpr size_t kScanned = 16;
// A run of this many items or fewer is not halved.
constexpr UInt32 kRunLeaf = 8;
// A run's box is grown by this to hold the points a triangle holds within
// its tolerance.
constexpr double kRunMargin = 1e-6;

double Cross(const API_Coord& a, const API_Coord& b, double x, double y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

API_Coord Plan(const API_Coord3D& p)
{
    return {p.x, p.y};
}

// The tangent of a slope angle; an angle not strictly between 0 and 90
// degrees stands upright.
double SlopeTangent(double angle)
{
    constexpr double kRight = 1.5707963267948966;
    if (!std::isfinite(angle) || !(angle > 0) || !(angle < kRight)) return PartBody::kNone;
    return std::tan(angle);
}

// A border's height bends at a corner where its grade changes by more than
// this: less is rounding.
constexpr double kGradeBend = 1e-9;

// The rise of the height from a to b over its run in plan.
double Grade(const API_Coord3D& a, const API_Coord3D& b)
{
    const double run = std::hypot(b.x - a.x, b.y - a.y);
    return run > 0 ? (b.z - a.z) / run : 0.0;
}

// The point of segment ab nearest (x, y): its squared distance and height.
PartBody::Nearest OnSegment(const API_Coord3D& a, const API_Coord3D& b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = x - a.x - t * dx, qy = y - a.y - t * dy;
    return {qx * qx + qy * qy, a.z + t * (b.z - a.z), 0};
}

PlanBox BoxOf(const API_Coord3D& a, const API_Coord3D& b)
{
    PlanBox box;
    box.Add(a.x, a.y);
    box.Add(b.x, b.y);
    return box;
}

}  // namespace

void PartBody::Runs::Build(const std::vector<API_Coord>& corners)
{
    nodes.clear();
    const size_t count = corners.size() / 3;
    if (count == 0) return;
    nodes.reserve(2 * (count / kRunLeaf + 1));
    nodes.push_back({});
    nodes.back().end = UInt32(count);
    // Breadth first: a node's halves come after it, side by side.
    for (size_t at = 0; at < nodes.size(); ++at) {
        Node& node = nodes[at];
        const API_Coord& a = corners[3 * size_t(node.begin)];
        const API_Coord& b = corners[3 * size_t(node.end) - 1];
        node.ax = a.x, node.ay = a.y, node.dx = b.x - a.x, node.dy = b.y - a.y;
        const double length2 = node.dx * node.dx + node.dy * node.dy;
        node.inverse = length2 > 0 ? 1 / length2 : 0.0;
        double r = 0;
        for (size_t k = 3 * size_t(node.begin); k < 3 * size_t(node.end); ++k) {
            const API_Coord& c = corners[k];
            node.box.Add(c.x, c.y);
            const double t = std::clamp(
                ((c.x - node.ax) * node.dx + (c.y - node.ay) * node.dy) * node.inverse, 0.0, 1.0);
            const double ox = c.x - node.ax - t * node.dx, oy = c.y - node.ay - t * node.dy;
            r = std::max(r, std::sqrt(ox * ox + oy * oy));
        }
        // Rounding's room.
        node.r = r * (1 + 1e-9) + kRunMargin;
        node.box = node.box.Grown(kRunMargin);
        if (node.end - node.begin <= kRunLeaf) continue;
        // Halved where a chain breaks (a border's sides and end lines), the
        // break nearest the middle, else in the middle.
        const UInt32 begin = node.begin, end = node.end;
        UInt32 middle = begin + (end - begin) / 2;
        for (UInt32 off = 0; off < (end - begin) / 2; ++off) {
            const auto breaks = [&](UInt32 i) {
                return i > begin && i < end &&
                       (corners[3 * size_t(i) - 1].x != corners[3 * size_t(i)].x ||
                        corners[3 * size_t(i) - 1].y != corners[3 * size_t(i)].y);
            };
            if (breaks(middle - off) || breaks(middle + off)) {
                middle = breaks(middle - off) ? middle - off : middle + off;
                break;
            }
        }
        node.first = UInt32(nodes.size());
        nodes.push_back({});
        nodes.back().begin = begin, nodes.back().end = middle;
        nodes.push_back({});
        nodes.back().begin = middle, nodes.back().end = end;
    }
}

// A fan's rays stand this far apart (radians): over a cone 30 m out at 60
// degrees the chords between them stray by less than 5 mm.
constexpr double kFanStep = 0.02;

std::shared_ptr<PartBody> PartBody::Platform(const std::vector<API_Coord>& ring, double level,
                                             API_Coord origin, API_Coord gradient, double tanCut,
                                             double tanFill)
{
    if (ring.size() < 3) return nullptr;
    auto body = std::make_shared<PartBody>();
    body->core = Core::Polygon;
    body->ring = ring;
    body->level = level;
    body->origin = origin;
    body->gradient = gradient;
    const auto height = [&](const API_Coord& p) {
        return level + gradient.x * (p.x - origin.x) + gradient.y * (p.y - origin.y);
    };
    body->parts.reserve(ring.size());
    std::vector<API_Coord3D> bend;
    bend.reserve(ring.size() + 1);
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[(i + 1) % ring.size()];
        body->parts.push_back({{a.x, a.y, height(a)}, {b.x, b.y, height(b)}, tanCut, tanFill});
        bend.push_back(body->parts.back().a);
    }
    bend.push_back(bend.front());
    if (tanCut != kNone || tanFill != kNone) {
        std::vector<API_Coord3D> corners(bend.begin(), bend.end() - 1);
        body->AddRays(corners, std::vector<char>(corners.size(), 1));
    }
    body->bends.push_back(std::move(bend));
    body->hasCut = body->hasFill = true;
    body->Finish();
    // Its narrowest: the shorter side of its box.
    body->narrowest = std::min(body->box.x1 - body->box.x0, body->box.y1 - body->box.y0);
    return body;
}

std::shared_ptr<PartBody> PartBody::Strip(const std::vector<API_Coord3D>& left,
                                          const std::vector<API_Coord3D>& right, double leftCut,
                                          double leftFill, double rightCut, double rightFill)
{
    const size_t n = std::min(left.size(), right.size());
    if (n < 2) return nullptr;
    auto body = std::make_shared<PartBody>();
    body->core = Core::Triangles;
    body->triangles.reserve(2 * (n - 1));
    for (size_t i = 0; i + 1 < n; ++i) {
        body->triangles.push_back({left[i], left[i + 1], right[i + 1]});
        body->triangles.push_back({left[i], right[i + 1], right[i]});
    }
    body->parts.reserve(2 * n);
    for (size_t i = 0; i + 1 < n; ++i)
        body->parts.push_back({left[i], left[i + 1], leftCut, leftFill});
    for (size_t i = 0; i + 1 < n; ++i)
        body->parts.push_back({right[i], right[i + 1], rightCut, rightFill});
    body->parts.push_back({left[0], right[0], kNone, kNone});
    body->parts.push_back({left[n - 1], right[n - 1], kNone, kNone});
    body->bends.push_back(std::vector<API_Coord3D>(left.begin(), left.begin() + Int64(n)));
    body->bends.push_back(std::vector<API_Coord3D>(right.begin(), right.begin() + Int64(n)));
    body->bends.push_back({left[0], right[0]});
    body->bends.push_back({left[n - 1], right[n - 1]});
    {
        // The ring: the left edge, the far end, the right edge back, the
        // near end.
        std::vector<API_Coord3D> ring(left.begin(), left.begin() + Int64(n));
        std::vector<char> sloped(n - 1, leftCut != kNone || leftFill != kNone);
        sloped.push_back(0);
        for (size_t i = n; i-- > 0;) ring.push_back(right[i]);
        sloped.resize(2 * n - 1, rightCut != kNone || rightFill != kNone);
        sloped.push_back(0);
        body->AddRays(ring, sloped);
    }
    // The body ends in the upright planes of its end lines: out of each end
    // corner along its end line, the slope beside it stops.
    for (const auto& [from, other] :
         {std::pair{left[0], right[0]}, std::pair{right[0], left[0]},
          std::pair{left[n - 1], right[n - 1]}, std::pair{right[n - 1], left[n - 1]}}) {
        const double dx = from.x - other.x, dy = from.y - other.y, length = std::hypot(dx, dy);
        if (length > 0) body->rays.push_back({from, dx / length, dy / length});
    }
    body->ends = {{left[0], right[0], left[1], right[1]}};
    body->ends.push_back({left[n - 1], right[n - 1], left[n - 2], right[n - 2]});
    body->legs = n - 1;
    for (size_t e = 0; e < 2; ++e) {
        const auto& [a, b, c, d] = body->ends[e];
        body->endDeck[e] = Cross({a.x, a.y}, {b.x, b.y}, 0.5 * (c.x + d.x), 0.5 * (c.y + d.y));
        body->endLength[e] = std::hypot(b.x - a.x, b.y - a.y);
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        if (i > 0) body->creases.push_back({left[i], right[i]});
        body->creases.push_back({left[i], right[i + 1]});
    }
    body->hasCut = body->hasFill = true;
    body->Finish();
    double narrow = kNone;
    for (size_t i = 0; i < n; ++i)
        narrow = std::min(narrow, std::hypot(left[i].x - right[i].x, left[i].y - right[i].y));
    body->narrowest = narrow;
    return body;
}

std::shared_ptr<PartBody> PartBody::Channel(const std::vector<API_Coord3D>& path, double halfTop,
                                            double halfBottom, double depth)
{
    if (path.size() < 2 || !std::isfinite(halfTop) || !std::isfinite(halfBottom) ||
        !std::isfinite(depth) || !(halfBottom >= 0) || !(halfTop > 0 || halfBottom > 0) ||
        !(depth > 0))
        return nullptr;
    auto body = std::make_shared<PartBody>();
    body->channel = true;
    body->halfTop = halfTop;
    body->halfBottom = halfBottom;
    body->depth = depth;
    body->parts.reserve(path.size());
    // The path lies at the channel's bottom (the object stands a depth
    // below the ground it was measured on).
    for (size_t i = 0; i + 1 < path.size(); ++i)
        body->parts.push_back({path[i], path[i + 1], kNone, kNone});
    body->bends.push_back(path);
    body->hasCut = true;
    body->Finish();
    body->narrowest = 2 * std::max(halfTop, halfBottom);
    if (halfBottom > 0) body->AddBottomEdge(path);
    body->AddTurnRays(path);
    return body;
}

std::shared_ptr<PartBody> PartBody::Profiled(const std::vector<API_Coord3D>& path,
                                             std::vector<SectionPiece> pieces)
{
    if (path.size() < 2 || pieces.empty()) return nullptr;
    double low = kNone, high = -kNone, steep = 0, narrow = kNone;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const SectionPiece& p = pieces[i];
        if (!std::isfinite(p.s0) || !std::isfinite(p.s1) || !std::isfinite(p.y0) ||
            !std::isfinite(p.y1) || !(p.s1 > p.s0) || (i > 0 && p.s0 < pieces[i - 1].s1))
            return nullptr;
        low = std::min({low, p.y0, p.y1}), high = std::max({high, p.y0, p.y1});
        steep = std::max(steep, std::fabs(p.y1 - p.y0) / (p.s1 - p.s0));
        narrow = std::min(narrow, p.s1 - p.s0);
    }
    auto body = std::make_shared<PartBody>();
    body->section = std::move(pieces);
    body->halfTop = std::max(-body->section.front().s0, body->section.back().s1);
    for (size_t i = 0; i + 1 < path.size(); ++i)
        body->parts.push_back({path[i], path[i + 1], kNone, kNone});
    body->bends.push_back(path);
    body->hasCut = true;
    body->Finish();
    // The section hangs from the path: its lowest and highest point, and its
    // steepest side on top of the path's grade.
    const double pathLow = body->designLow, pathHigh = body->designHigh;
    body->designLow = pathLow + low, body->designHigh = pathHigh + high;
    body->steepestCut += steep;
    body->steppedCut = true;  // its ends are cut off square
    body->narrowest = narrow;
    std::vector<double> edges;
    for (const SectionPiece& p : body->section) {
        if (edges.empty() || edges.back() != p.s0) edges.push_back(p.s0);
        edges.push_back(p.s1);
    }
    for (double e : edges) body->AddOffsetLine(path, e);
    body->AddTurnRays(path);
    // The square ends, where the section stands upright.
    for (const API_Coord3D* end : {&path.front(), &path.back()}) {
        const API_Coord3D& a = end == &path.front() ? path[0] : path[path.size() - 2];
        const API_Coord3D& b = end == &path.front() ? path[1] : path.back();
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) continue;
        const double lx = -(b.y - a.y) / length, ly = (b.x - a.x) / length;  // left
        std::vector<API_Coord3D> across;
        for (double e : edges) {
            double y = 0;
            if (!body->SectionAt(e, &y)) continue;
            across.push_back({end->x + e * lx, end->y + e * ly, end->z + y});
        }
        if (across.size() > 1) body->bends.push_back(std::move(across));
    }
    return body;
}

bool PartBody::SectionAt(double s, double* y) const
{
    // The first piece reaching s; at a shared edge the lower of the two.
    const auto at = std::lower_bound(section.begin(), section.end(), s,
                                     [](const SectionPiece& p, double v) { return p.s1 < v; });
    if (at == section.end() || s < at->s0) return false;
    const double t = (s - at->s0) / (at->s1 - at->s0);
    *y = at->y0 + t * (at->y1 - at->y0);
    const auto next = at + 1;
    if (s == at->s1 && next != section.end() && next->s0 == s) *y = std::min(*y, next->y0);
    return true;
}

namespace {

// The path without repeated points, and each segment's unit direction.
void DistinctNodes(const std::vector<API_Coord3D>& path, std::vector<API_Coord3D>* nodes,
                   std::vector<API_Coord>* dirs)
{
    for (const API_Coord3D& p : path) {
        if (!nodes->empty()) {
            const double dx = p.x - nodes->back().x, dy = p.y - nodes->back().y;
            const double length = std::hypot(dx, dy);
            if (!(length > 0)) continue;
            dirs->push_back({dx / length, dy / length});
        }
        nodes->push_back(p);
    }
}

}  // namespace

void PartBody::AddOffsetLine(const std::vector<API_Coord3D>& path, double s)
{
    // The line s to the left of the path (right for s < 0): round about a
    // vertex on the outer side of a turn, where the nearest path point is
    // the vertex, mitred on the inner side.
    double y = 0;
    if (!SectionAt(s, &y)) return;
    std::vector<API_Coord3D> nodes;
    std::vector<API_Coord> dirs;  // each segment's unit direction
    DistinctNodes(path, &nodes, &dirs);
    if (dirs.empty()) return;
    std::vector<API_Coord3D> line;
    const auto add = [&](const API_Coord3D& c, double ux, double uy) {
        line.push_back({c.x + s * ux, c.y + s * uy, c.z + y});
    };
    for (size_t i = 0; i < dirs.size(); ++i) {
        const API_Coord left{-dirs[i].y, dirs[i].x};
        add(nodes[i], left.x, left.y);
        if (i + 1 == dirs.size()) {
            add(nodes[i + 1], left.x, left.y);
            break;
        }
        const API_Coord next{-dirs[i + 1].y, dirs[i + 1].x};
        const double turn = std::atan2(dirs[i].x * dirs[i + 1].y - dirs[i].y * dirs[i + 1].x,
                                       dirs[i].x * dirs[i + 1].x + dirs[i].y * dirs[i + 1].y);
        // Turning right puts the left side (s > 0) outside.
        if ((turn < 0) == (s > 0) && turn != 0) {
            const int steps = std::max(1, int(std::ceil(std::fabs(turn) / kFanStep)));
            const double from = std::atan2(left.y, left.x);
            for (int k = 0; k <= steps; ++k) {
                const double a = from + turn * double(k) / double(steps);
                add(nodes[i + 1], std::cos(a), std::sin(a));
            }
        } else {
            const double dot = left.x * next.x + left.y * next.y;
            if (dot > -0.999)
                add(nodes[i + 1], (left.x + next.x) / (1 + dot), (left.y + next.y) / (1 + dot));
        }
    }
    creases.push_back(std::move(line));
}

std::vector<PartBody::SectionPiece> PartBody::LowerEnvelope(
    const std::vector<std::vector<API_Coord>>& hatches)
{
    struct Edge {
        API_Coord a, b;
    };
    std::vector<Edge> edges;
    std::vector<double> xs;
    for (const std::vector<API_Coord>& ring : hatches)
        for (size_t i = 0; i < ring.size(); ++i) {
            const API_Coord& a = ring[i];
            const API_Coord& b = ring[(i + 1) % ring.size()];
            if (!std::isfinite(a.x) || !std::isfinite(a.y)) return {};
            xs.push_back(a.x);
            if (a.x != b.x) edges.push_back(a.x < b.x ? Edge{a, b} : Edge{b, a});
        }
    const auto yAt = [](const Edge& e, double x) {
        return e.a.y + (x - e.a.x) * (e.b.y - e.a.y) / (e.b.x - e.a.x);
    };
    // Where two hatches' edges cross, the lower one changes.
    for (size_t i = 0; i < edges.size(); ++i)
        for (size_t j = i + 1; j < edges.size(); ++j) {
            const double x0 = std::max(edges[i].a.x, edges[j].a.x);
            const double x1 = std::min(edges[i].b.x, edges[j].b.x);
            if (!(x1 > x0)) continue;
            const double d0 = yAt(edges[i], x0) - yAt(edges[j], x0);
            const double d1 = yAt(edges[i], x1) - yAt(edges[j], x1);
            if ((d0 < 0) != (d1 < 0) && d0 != 0 && d1 != 0)
                xs.push_back(x0 + (x1 - x0) * d0 / (d0 - d1));
        }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<SectionPiece> pieces;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const double x0 = xs[k], x1 = xs[k + 1], mid = 0.5 * (x0 + x1);
        const Edge* lowest = nullptr;
        for (const Edge& e : edges)
            if (e.a.x <= mid && e.b.x >= mid &&
                (lowest == nullptr || yAt(e, mid) < yAt(*lowest, mid)))
                lowest = &e;
        if (lowest == nullptr) continue;  // a gap between hatches
        pieces.push_back({x0, x1, yAt(*lowest, x0), yAt(*lowest, x1)});
    }
    return pieces;
}

void PartBody::AddBottomEdge(const std::vector<API_Coord3D>& path)
{
    // The sides rise from the bottom's edge, a ring round the path at half
    // the bottom's width, round at the ends and at the outer side of each
    // turn, where the sides form a cone. Its chords stray by at most 2 mm.
    const double b = halfBottom;
    const double arcStep = 2 * std::acos(std::max(0.0, 1 - 0.002 / b));
    std::vector<API_Coord3D> nodes;
    std::vector<API_Coord> dirs;  // each segment's unit direction
    DistinctNodes(path, &nodes, &dirs);
    if (dirs.empty()) return;
    std::vector<API_Coord3D> ring;
    const auto add = [&](const API_Coord3D& centre, double ux, double uy) {
        const double x = centre.x + b * ux, y = centre.y + b * uy;
        if (!ring.empty() && ring.back().x == x && ring.back().y == y) return;
        ring.push_back({x, y, centre.z});
    };
    // Round from direction angle `from`, turning left by `turn`, about c.
    // The sides form a cone there: a ray out of each point between the
    // arc's ends, as from a plateau's convex corner, so that the display's
    // triangles run up the cone, not across it. The rays stand halfway
    // between the directions the display probes for the cone's toe, so
    // that their ends fall between the fence's points, not onto them.
    // The arc's points stand as far apart as its chords allow: rays a
    // centimetre apart at a narrow bottom's edge would have the display
    // split the cone far finer than its tolerance asks.
    const auto arc = [&](const API_Coord3D& c, double from, double turn) {
        const int steps = std::max(1, int(std::ceil(std::fabs(turn) / arcStep)));
        add(c, std::cos(from), std::sin(from));
        for (int k = 0; k < steps; ++k) {
            const double a = from + turn * (double(k) + 0.5) / double(steps);
            add(c, std::cos(a), std::sin(a));
            rays.push_back({ring.back(), std::cos(a), std::sin(a)});
        }
        add(c, std::cos(from + turn), std::sin(from + turn));
    };
    // One side, walking the path forward (right side) then back.
    const auto side = [&](const std::vector<API_Coord3D>& at, const std::vector<API_Coord>& u) {
        bool mitred = false;
        for (size_t i = 0; i + 1 < at.size(); ++i) {
            const double right = std::atan2(-u[i].x, u[i].y);  // the right normal's angle
            if (!mitred) add(at[i], std::cos(right), std::sin(right));
            mitred = false;
            if (i + 2 == at.size()) {
                // Round the far end: from the right normal to the left one.
                arc(at[i + 1], right, 3.141592653589793);
                break;
            }
            const double turn = std::atan2(u[i].x * u[i + 1].y - u[i].y * u[i + 1].x,
                                           u[i].x * u[i + 1].x + u[i].y * u[i + 1].y);
            if (turn > 0) {
                // Turning left: the right side is outside, a cone.
                arc(at[i + 1], right, turn);
            } else if (turn < 0) {
                mitred = true;
                // Inside: where the two sides' edges meet (the line where
                // their slopes meet is the turn's ray).
                const double h = std::tan(-turn / 2);
                add(at[i + 1], std::cos(right) - h * u[i].x, std::sin(right) - h * u[i].y);
            }
        }
    };
    side(nodes, dirs);
    std::vector<API_Coord3D> back(nodes.rbegin(), nodes.rend());
    std::vector<API_Coord> backDirs;
    for (size_t i = dirs.size(); i-- > 0;) backDirs.push_back({-dirs[i].x, -dirs[i].y});
    side(back, backDirs);
    ring.push_back(ring.front());
    // Each point at the body's own bottom height.
    for (API_Coord3D& p : ring) p.z = NearestPart(p.x, p.y, 2 * b + 1).z;
    creases.push_back(std::move(ring));
}

void PartBody::AddTurnRays(const std::vector<API_Coord3D>& path)
{
    // Inside a turn the nearest path point jumps from one leg to the other
    // on the line halving the turn, right from its vertex: the bottom's
    // height steps there where the legs' grades differ, and the sides'
    // slopes meet on it.
    std::vector<API_Coord3D> nodes;
    std::vector<API_Coord> dirs;
    DistinctNodes(path, &nodes, &dirs);
    for (size_t i = 0; i + 1 < dirs.size(); ++i) {
        const API_Coord& u = dirs[i];
        const API_Coord& v = dirs[i + 1];
        // Straight on to rounding, no side is inside.
        const double turn = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
        if (!(std::fabs(turn) > 1e-9)) continue;
        // The two legs' normals on the inner side.
        const double side = turn > 0 ? 1.0 : -1.0;
        const double ux = side * (-u.y - v.y), uy = side * (u.x + v.x);
        const double length = std::hypot(ux, uy);
        if (length > 0) rays.push_back({nodes[i + 1], ux / length, uy / length, true});
    }
}

void PartBody::AddRays(const std::vector<API_Coord3D>& ring, const std::vector<char>& sloped)
{
    const size_t n = ring.size();
    if (n < 3) return;
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        const API_Coord3D& a = ring[i];
        const API_Coord3D& b = ring[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    const double turn = area > 0 ? 1.0 : -1.0;  // outward: the right of a ring turning left
    const auto outward = [&](const API_Coord3D& a, const API_Coord3D& b, double* ux, double* uy) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
        if (!(length > 0)) return false;
        *ux = turn * dy / length, *uy = -turn * dx / length;
        return true;
    };
    for (size_t i = 0; i < n; ++i) {
        const size_t before = (i + n - 1) % n;
        if (!sloped[before] && !sloped[i]) continue;
        double ax = 0, ay = 0, bx = 0, by = 0;
        if (!outward(ring[before], ring[i], &ax, &ay) ||
            !outward(ring[i], ring[(i + 1) % n], &bx, &by))
            continue;
        const double angle = std::atan2(ax * by - ay * bx, ax * bx + ay * by) * turn;
        if (angle > 1e-9) {
            // Convex: a cone between the two sides' normals; where a side's
            // height runs along it, its face and the cone bend on its normal.
            if (sloped[before]) rays.push_back({ring[i], ax, ay});
            if (sloped[i]) rays.push_back({ring[i], bx, by});
        } else if (angle < -1e-9) {
            if (!sloped[before] || !sloped[i]) continue;
            const double ux = ax + bx, uy = ay + by, length = std::hypot(ux, uy);
            if (length > 0) rays.push_back({ring[i], ux / length, uy / length, true});
        } else if (sloped[before] != sloped[i] ||
                   std::fabs(Grade(ring[before], ring[i]) - Grade(ring[i], ring[(i + 1) % n])) >
                       kGradeBend) {
            // Straight on: the slope bends on the normal where it starts or
            // stops there, or where the border's height bends (a strip's
            // heights taken at points along a straight leg).
            rays.push_back({ring[i], ax, ay});
        }
    }
}

void PartBody::Finish()
{
    std::vector<PlanBox> boxes;
    boxes.reserve(parts.size());
    designLow = kNone, designHigh = -kNone;
    for (const BorderPart& part : parts) {
        boxes.push_back(BoxOf(part.a, part.b));
        box.Add(part.a.x, part.a.y);
        box.Add(part.b.x, part.b.y);
        designLow = std::min({designLow, part.a.z, part.b.z});
        designHigh = std::max({designHigh, part.a.z, part.b.z});
        minTanCut = std::min(minTanCut, part.tanCut);
        minTanFill = std::min(minTanFill, part.tanFill);
    }
    for (const auto& t : triangles)
        for (const API_Coord3D& v : t) {
            box.Add(v.x, v.y);
            designLow = std::min(designLow, v.z);
            designHigh = std::max(designHigh, v.z);
        }
    if (channel) {
        // The channel's sides rise from its bottom at h over (top - bottom).
        minTanCut = halfTop > halfBottom ? depth / (halfTop - halfBottom) : kNone;
    }
    // A slope rises at its tangent across its part and at the part's own
    // grade along it.
    double steepest = std::hypot(gradient.x, gradient.y);
    for (const auto& t : triangles) {
        const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
        const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
        const double det = ux * vy - vx * uy;
        if (det != 0)
            steepest = std::max(steepest,
                                std::hypot(uz * vy - vz * uy, ux * vz - vx * uz) / std::fabs(det));
    }
    steepestCut = steepestFill = steepest;
    for (const BorderPart& part : parts) {
        const double length = std::hypot(part.b.x - part.a.x, part.b.y - part.a.y);
        const double along = length > 0 ? std::fabs(part.b.z - part.a.z) / length : 0.0;
        const double tanCut = channel ? minTanCut : part.tanCut;
        steepestCut = std::max(steepestCut, along + (tanCut != kNone ? tanCut : 0.0));
        steepestFill = std::max(steepestFill, along + (part.tanFill != kNone ? part.tanFill : 0.0));
        steppedCut = steppedCut || tanCut == kNone;
        steppedFill = steppedFill || part.tanFill == kNone;
    }
    segments.clear();
    segments.reserve(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        const BorderPart& part = parts[i];
        const double dx = part.b.x - part.a.x, dy = part.b.y - part.a.y;
        // The leg of L or R the part belongs to: the first ends at the first
        // end line, the last at the last.
        UInt8 endLines = 0;
        if (!ends.empty() && i < 2 * legs) {
            const size_t leg = i < legs ? i : i - legs;
            endLines = UInt8((leg == 0 ? 1 : 0) | (leg == legs - 1 ? 2 : 0));
        }
        segments.push_back({part.a.x, part.a.y, part.a.z, dx, dy, part.b.z - part.a.z,
                            dx * dx + dy * dy, std::hypot(dx, dy),
                            !channel && part.tanCut == kNone && part.tanFill == kNone, endLines});
    }
    coreTriangles.clear();
    coreTriangles.reserve(triangles.size());
    for (const auto& t : triangles)
        coreTriangles.push_back(
            {Plan(t[0]), Plan(t[1]), Plan(t[2]), Cross(Plan(t[0]), Plan(t[1]), t[2].x, t[2].y)});
    std::vector<API_Coord> corners;
    if (parts.size() > kScanned) {
        corners.reserve(3 * parts.size());
        for (const BorderPart& part : parts)
            corners.insert(corners.end(), {Plan(part.a), Plan(part.b), Plan(part.b)});
        partRuns.Build(corners);
    }
    if (triangles.size() > kScanned) {
        corners.clear();
        for (const auto& t : triangles)
            corners.insert(corners.end(), {Plan(t[0]), Plan(t[1]), Plan(t[2])});
        triangleRuns.Build(corners);
    }
}

bool PartBody::InCore(double x, double y, double* z) const
{
    if (!box.Holds(x, y)) return false;
    CoreMemo& coreMemo = searches->core;
    if (x == coreMemo.x && y == coreMemo.y) {
        *z = coreMemo.z;
        return coreMemo.inside;
    }
    coreMemo.x = x, coreMemo.y = y;
    coreMemo.inside = InCoreSearch(x, y, &coreMemo.z);
    *z = coreMemo.z;
    return coreMemo.inside;
}

bool PartBody::InCoreSearch(double x, double y, double* z) const
{
    if (core == Core::Polygon) {
        bool inside = false;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const API_Coord& a = ring[i];
            const API_Coord& b = ring[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
        if (inside) *z = level + gradient.x * (x - origin.x) + gradient.y * (y - origin.y);
        return inside;
    }
    if (core != Core::Triangles) return false;
    const auto holds = [&](size_t t) {
        const auto& [a, b, c, signedArea] = coreTriangles[t];
        double area = signedArea;
        if (area == 0) return false;
        const double s = area > 0 ? 1.0 : -1.0;
        const double wa = s * Cross(b, c, x, y), wb = s * Cross(c, a, x, y),
                     wc = s * Cross(a, b, x, y);
        const double tolerance = -1e-12 * std::fabs(area);
        if (wa < tolerance || wb < tolerance || wc < tolerance) return false;
        area = std::fabs(area);
        *z = (wa * triangles[t][0].z + wb * triangles[t][1].z + wc * triangles[t][2].z) / area;
        return true;
    };
    const Focus& focus = searches->focus;
    if (focus.Holds(x, y)) {
        for (const UInt32 t : focus.triangles)
            if (holds(t)) return true;
        return false;
    }
    if (triangles.size() <= kScanned) {
        for (size_t t = 0; t < triangles.size(); ++t)
            if (holds(t)) return true;
        return false;
    }
    // The first triangle holding the point gives its height: runs are
    // searched lower half first.
    return triangleRuns.Each([&](const Runs::Node& node) { return !node.Near(x, y); }, holds);
}

bool PartBody::ShareSearches(const PartBody& a, const PartBody& b)
{
    if (&a == &b || a.searches == b.searches) return true;
    if (!SameBorder(a, b)) return false;
    b.searches = a.searches;
    return true;
}

bool PartBody::Same(const PartBody& a, const PartBody& b)
{
    if (&a == &b) return true;
    if (!SameBorder(a, b) || a.hasCut != b.hasCut || a.hasFill != b.hasFill ||
        a.halfTop != b.halfTop || a.halfBottom != b.halfBottom || a.depth != b.depth ||
        a.section.size() != b.section.size())
        return false;
    for (size_t i = 0; i < a.section.size(); ++i) {
        const SectionPiece &p = a.section[i], &q = b.section[i];
        if (p.s0 != q.s0 || p.s1 != q.s1 || p.y0 != q.y0 || p.y1 != q.y1) return false;
    }
    return true;
}

bool PartBody::SameBorder(const PartBody& a, const PartBody& b)
{
    const auto same3 = [](const API_Coord3D& p, const API_Coord3D& q) {
        return p.x == q.x && p.y == q.y && p.z == q.z;
    };
    const auto sameParts = [&] {
        for (size_t i = 0; i < a.parts.size(); ++i) {
            const BorderPart &p = a.parts[i], &q = b.parts[i];
            if (!same3(p.a, q.a) || !same3(p.b, q.b) || p.tanCut != q.tanCut ||
                p.tanFill != q.tanFill)
                return false;
        }
        return true;
    };
    const auto sameTriangles = [&] {
        for (size_t i = 0; i < a.triangles.size(); ++i)
            for (size_t k = 0; k < 3; ++k)
                if (!same3(a.triangles[i][k], b.triangles[i][k])) return false;
        return true;
    };
    const auto sameRing = [&] {
        for (size_t i = 0; i < a.ring.size(); ++i)
            if (a.ring[i].x != b.ring[i].x || a.ring[i].y != b.ring[i].y) return false;
        return true;
    };
    return a.core == b.core && a.channel == b.channel && a.parts.size() == b.parts.size() &&
           a.triangles.size() == b.triangles.size() && a.ring.size() == b.ring.size() &&
           a.level == b.level && a.origin.x == b.origin.x && a.origin.y == b.origin.y &&
           a.gradient.x == b.gradient.x && a.gradient.y == b.gradient.y && sameParts() &&
           sameTriangles() && sameRing();
}

PartBody::Nearest PartBody::NearestPart(double x, double y, double limit) const
{
    // A cut and a fill of one body ask for the same point one after the other.
    Memo& memo = searches->memo;
    // A best found with its ties inside the limit searched is the nearest
    // of all, whatever the limit.
    if (x == memo.x && y == memo.y &&
        (limit <= memo.limit || memo.nearest.distance + kTie < memo.limit)) {
        if (memo.nearest.distance <= limit) return memo.nearest;
        return Nearest{};
    }
    // Squared distances while searching.
    Nearest best;
    bool bestUpright = true;
    // Squared distances: a tie of kTie in the distance, taken when the best
    // changes rather than at every part weighed.
    double tie = 0.0;
    // Within the focus its few parts are all weighed whatever the limit:
    // searched without one, the answer also serves the twin's search at
    // the point (a fill's limit mostly lies beyond its cut's).
    const Focus& focus = searches->focus;
    const bool focused = focus.Holds(x, y);
    const double searched = focused ? kNone : limit;
    const double limit2 = searched * searched;
    // No part farther than this can be better than the best.
    double bound = searched, bound2 = limit2;
    // Inlined at each use: the call would cost as much as the weighing.
    const auto consider = [&](size_t i) __attribute__((always_inline))
    {
        const Segment& s = segments[i];
        double t = 0;
        const double distance = s.Distance2(x, y, &t);
        if (distance > limit2) return;
        const bool better = best.distance == kNone || distance < best.distance - tie ||
                            (distance <= best.distance + tie &&
                             (s.upright != bestUpright ? !s.upright : i < best.part));
        if (!better) return;
        best = {distance, s.az + t * s.dz, i};
        bestUpright = s.upright;
        const double root = std::sqrt(best.distance);
        tie = 2 * kTie * root;
        if (root + kTie < bound) bound = root + kTie, bound2 = bound * bound;
    };
    if (focused) {
        for (const UInt32 i : focus.parts) consider(i);
        if (best.distance != kNone) searches->lastPart = best.part;
    } else if (parts.size() <= kScanned) {
        for (size_t i = 0; i < parts.size(); ++i) consider(i);
    } else {
        // Nearer runs first, from the part found last; a run farther than
        // the best so far (and its tie) or the limit holds no better part.
        size_t& lastPart = searches->lastPart;
        if (lastPart < parts.size()) consider(lastPart);
        const auto& nodes = partRuns.nodes;
        const auto beyond = [&](const Runs::Node& n) { return n.Beyond(x, y, bound, bound2); };
        UInt32 stack[64];
        size_t top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const auto& node = nodes[stack[--top]];
            // The best may have come nearer since the run was put by.
            if (beyond(node)) continue;
            if (node.first == 0) {
                for (UInt32 i = node.begin; i < node.end; ++i) consider(i);
                continue;
            }
            // The half whose chord lies nearer is searched first.
            const bool second = nodes[node.first + 1].Chord(x, y) < nodes[node.first].Chord(x, y);
            stack[top++] = node.first + (second ? 0 : 1);
            stack[top++] = node.first + (second ? 1 : 0);
        }
        if (best.distance != kNone) lastPart = best.part;
    }
    if (best.distance != kNone) best.distance = std::sqrt(best.distance);
    memo = {x, y, searched, best};
    return focused && !(best.distance <= limit) ? Nearest{} : best;
}

double PartBody::Cut(double x, double y, double cap) const
{
    if (!hasCut || !(cap > designLow)) return kNone;
    if (!section.empty()) {
        const Nearest n = NearestPart(x, y, halfTop);
        if (n.distance > halfTop) return kNone;
        const BorderPart& part = parts[n.part];
        const double dx = part.b.x - part.a.x, dy = part.b.y - part.a.y;
        const double along = (x - part.a.x) * dx + (y - part.a.y) * dy;
        // Beyond the path's ends nothing is cut.
        if ((n.part == 0 && along < 0) || (n.part + 1 == parts.size() && along > dx * dx + dy * dy))
            return kNone;
        const double s = Cross(Plan(part.a), Plan(part.b), x, y) > 0 ? n.distance : -n.distance;
        double below = 0;
        return SectionAt(s, &below) ? n.z + below : kNone;
    }
    double z = 0;
    if (InCore(x, y, &z)) return z;
    if (minTanCut == kNone && !channel) return kNone;
    if (channel) {
        const double limit =
            minTanCut == kNone ? halfBottom : halfBottom + (cap - designLow) / minTanCut;
        const Nearest n = NearestPart(x, y, limit);
        if (n.distance > limit) return kNone;
        if (n.distance <= halfBottom) return n.z;
        return minTanCut == kNone ? kNone : n.z + (n.distance - halfBottom) * minTanCut;
    }
    const double limit = (cap - designLow) / minTanCut;
    const Nearest n = NearestPart(x, y, limit);
    if (n.distance > limit || parts[n.part].tanCut == kNone || BeyondEnd(x, y, n.part))
        return kNone;
    // A point on the border, found just outside, keeps the core's height.
    return n.distance <= kTie ? n.z : n.z + n.distance * parts[n.part].tanCut;
}

double PartBody::Fill(double x, double y, double floor) const
{
    if (!hasFill || !(floor < designHigh)) return -kNone;
    double z = 0;
    if (InCore(x, y, &z)) return z;
    if (minTanFill == kNone) return -kNone;
    const double limit = (designHigh - floor) / minTanFill;
    const Nearest n = NearestPart(x, y, limit);
    if (n.distance > limit || parts[n.part].tanFill == kNone || BeyondEnd(x, y, n.part))
        return -kNone;
    return n.distance <= kTie ? n.z : n.z - n.distance * parts[n.part].tanFill;
}

bool PartBody::BeyondEnd(double x, double y, size_t part, double margin) const
{
    const UInt8 endLines = segments[part].endLines;
    if (endLines == 0) return false;
    for (size_t e = 0; e < 2; ++e) {
        if ((endLines & (1u << e)) == 0) continue;
        const auto& [a, b, c, d] = ends[e];
        // The deck's side of the end line: its next corners'.
        const double deck = endDeck[e];
        const double here = Cross({a.x, a.y}, {b.x, b.y}, x, y);
        const double by = margin * endLength[e];
        if ((deck > 0 && here < -by) || (deck < 0 && here > by)) return true;
    }
    return false;
}

// Divides are followed to this (in plan) between their samples, and
// sampled this often along the border and round its corners at first.
constexpr double kDivideChord = 5e-4;
constexpr double kDivideStep = 0.5;
// Reaches whose divides a body keeps.
constexpr size_t kDividesKept = 4;

PartBody::DivideAt PartBody::DivideAlong(const API_Coord& q, bool qCorner, double ux, double uy,
                                         double reach) const
{
    DivideAt at;
    // s - d(q + s u) grows with s; it leaves 0 where another part is nearer.
    const auto past = [&](double s) {
        return s - NearestPart(q.x + s * ux, q.y + s * uy, s + 1).distance > 1e-8;
    };
    if (!past(reach)) return at;
    double lo = 0, hi = reach;
    for (int k = 0; k < 64 && hi - lo > 1e-9; ++k) {
        const double mid = 0.5 * (lo + hi);
        (past(mid) ? hi : lo) = mid;
    }
    if (!(lo > 1e-7)) return at;
    at.p = {q.x + lo * ux, q.y + lo * uy};
    at.nearPart = NearestPart(q.x + 0.5 * lo * ux, q.y + 0.5 * lo * uy, lo).part;
    at.farPart = NearestPart(q.x + hi * ux, q.y + hi * uy, hi + 1).part;
    if (at.nearPart == at.farPart) return at;
    double z = 0;
    if (InCore(at.p.x, at.p.y, &z)) return at;
    // Parts meeting at a corner divide along its rays, unless a foot lies on
    // the far end of either (round a short leg).
    const BorderPart& a = parts[at.nearPart];
    const BorderPart& b = parts[at.farPart];
    const auto same = [](const API_Coord3D& u, const API_Coord3D& v) {
        return u.x == v.x && u.y == v.y;
    };
    const API_Coord3D* shared = same(a.a, b.a) || same(a.a, b.b)   ? &a.a
                                : same(a.b, b.a) || same(a.b, b.b) ? &a.b
                                                                   : nullptr;
    if (shared != nullptr) {
        const API_Coord3D& nearEnd = same(a.a, *shared) ? a.b : a.a;
        const API_Coord3D& farEnd = same(b.a, *shared) ? b.b : b.a;
        const bool nearFoot = qCorner && q.x == nearEnd.x && q.y == nearEnd.y;
        const double dx = b.b.x - b.a.x, dy = b.b.y - b.a.y, length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? ((at.p.x - b.a.x) * dx + (at.p.y - b.a.y) * dy) / length2 : 0.0;
        const API_Coord3D& footEnd = t <= 0 ? b.a : b.b;
        const bool farFoot = (t <= 0 || t >= 1) && same(footEnd, farEnd);
        if (!nearFoot && !farFoot) return at;
    }
    // Some surface on either side.
    bool some = false;
    for (const double side : {-1e-4, 1e-4}) {
        const double x = at.p.x + side * ux, y = at.p.y + side * uy;
        some = some || Cut(x, y, kNone) < kNone || Fill(x, y, -kNone) > -kNone;
    }
    at.valid = some;
    return at;
}

std::vector<std::vector<API_Coord3D>> PartBody::Divides(const PlanBox& reachBox) const
{
    const double reach = std::max(
        {box.x0 - reachBox.x0, reachBox.x1 - box.x1, box.y0 - reachBox.y0, reachBox.y1 - box.y1});
    if (parts.size() < 3 || reachBox.Empty() || !(reach > 0)) return {};
    // The host grades on one thread: the memo needs no lock.
    const auto found = std::find_if(dividesFound.begin(), dividesFound.end(),
                                    [&](const auto& entry) { return entry.first == reach; });
    if (found != dividesFound.end()) {
        std::rotate(found, found + 1, dividesFound.end());
        return dividesFound.back().second;
    }
    if (dividesFound.size() >= kDividesKept) dividesFound.erase(dividesFound.begin());
    dividesFound.emplace_back(reach, DividesWithin(reach));
    return dividesFound.back().second;
}

std::vector<API_Coord> PartBody::OutsideLoop() const
{
    // The border walked with the outside on its right: a core's ring (a
    // strip's left side, far end, right side back, near end), a path there
    // and back.
    std::vector<API_Coord> loop;
    if (core == Core::Polygon) {
        loop = ring;
    } else if (core == Core::Triangles) {
        for (size_t i = 0; i < legs; ++i) loop.push_back(Plan(parts[i].a));
        loop.push_back(Plan(parts[legs - 1].b));
        loop.push_back(Plan(parts[2 * legs - 1].b));
        for (size_t i = 2 * legs; i-- > legs;) loop.push_back(Plan(parts[i].a));
    } else {
        for (const BorderPart& part : parts) loop.push_back(Plan(part.a));
        loop.push_back(Plan(parts.back().b));
        for (size_t i = parts.size(); i-- > 1;) loop.push_back(Plan(parts[i].a));
    }
    if (core != Core::None) {
        double area = 0;
        for (size_t i = 0; i < loop.size(); ++i) {
            const API_Coord& a = loop[i];
            const API_Coord& b = loop[(i + 1) % loop.size()];
            area += a.x * b.y - b.x * a.y;
        }
        if (area < 0) std::reverse(loop.begin(), loop.end());
    }
    return loop;
}

namespace {

// The points of a line on a straight stretch of it gone.
void DropStraightPoints(std::vector<API_Coord3D>& line)
{
    std::vector<API_Coord3D> thin{line.front()};
    size_t kept = 0;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const API_Coord3D& a = line[kept];
        const API_Coord3D& c = line[i + 1];
        const double cx = c.x - a.x, cy = c.y - a.y, chord = std::hypot(cx, cy);
        bool straight = chord > 0;
        for (size_t j = kept + 1; straight && j <= i; ++j)
            straight = std::fabs(cx * (line[j].y - a.y) - cy * (line[j].x - a.x)) <= 1e-7 * chord;
        if (!straight) thin.push_back(line[i]), kept = i;
    }
    thin.push_back(line.back());
    line = std::move(thin);
}

}  // namespace

std::vector<std::vector<API_Coord3D>> PartBody::DividesWithin(double reach) const
{
    std::vector<std::vector<API_Coord3D>> lines;
    const std::vector<API_Coord> loop = OutsideLoop();
    const size_t count = loop.size();
    // A place on the border's outside: u in [2k, 2k + 1] along side k, out
    // of its right; in [2k + 1, 2k + 2] round the corner after it, where it
    // turns left (outside convex).
    struct Side {
        API_Coord a, d;  // its start and unit direction
        double length = 0, turn = 0;
    };
    std::vector<Side> sides(count);
    for (size_t k = 0; k < count; ++k) {
        const API_Coord& a = loop[k];
        const API_Coord& b = loop[(k + 1) % count];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        sides[k] = {a, {0, 0}, length, 0};
        if (length > 0) sides[k].d = {(b.x - a.x) / length, (b.y - a.y) / length};
    }
    for (size_t k = 0; k < count; ++k) {
        const API_Coord& d = sides[k].d;
        const API_Coord& e = sides[(k + 1) % count].d;
        double turn = std::atan2(d.x * e.y - d.y * e.x, d.x * e.x + d.y * e.y);
        if (std::fabs(turn) > 3.141592653589793 - 1e-12) turn = 3.141592653589793;
        sides[k].turn = std::max(0.0, turn);
    }
    const auto at = [&](double u) {
        const size_t k = std::min(size_t(u / 2), count - 1);
        const Side& s = sides[k];
        const double f = std::clamp(u - 2.0 * double(k), 0.0, 2.0);
        if (s.length == 0) return DivideAt{};
        if (f <= 1)
            return DivideAlong({s.a.x + f * s.length * s.d.x, s.a.y + f * s.length * s.d.y}, f == 0,
                               s.d.y, -s.d.x, reach);
        const double angle = std::atan2(-s.d.x, s.d.y) + (f - 1) * s.turn;
        return DivideAlong(loop[(k + 1) % count], true, std::cos(angle), std::sin(angle), reach);
    };
    const auto same = [](const DivideAt& p, const DivideAt& q) {
        return p.valid && q.valid && p.nearPart == q.nearPart && p.farPart == q.farPart;
    };
    // The samples, then each pair of them followed.
    std::vector<double> us;
    for (size_t k = 0; k < count; ++k) {
        const int along = std::max(1, int(std::ceil(sides[k].length / kDivideStep)));
        for (int j = 0; j < along; ++j) us.push_back(2.0 * double(k) + double(j) / along);
        const int round = int(std::ceil(sides[k].turn / kFanStep));
        for (int j = 0; j < round; ++j) us.push_back(2.0 * double(k) + 1 + double(j) / round);
    }
    us.push_back(2.0 * double(count));
    std::vector<API_Coord3D> chain;
    const auto close = [&](const DivideAt& last) {
        // Each divide is found from both sides: kept from its lower part's.
        if (chain.size() >= 2 && last.nearPart < last.farPart) lines.push_back(chain);
        chain.clear();
    };
    const auto follow = [&](auto&& self, double u0, const DivideAt& p0, double u1,
                            const DivideAt& p1, int depth) -> void {
        const double um = 0.5 * (u0 + u1);
        const DivideAt pm = at(um);
        const double cx = p1.p.x - p0.p.x, cy = p1.p.y - p0.p.y, chord = std::hypot(cx, cy);
        const double off =
            chord > 0 ? std::fabs(cx * (pm.p.y - p0.p.y) - cy * (pm.p.x - p0.p.x)) / chord : 0.0;
        if (depth < 24 && (!same(pm, p0) || off > kDivideChord)) {
            if (same(pm, p0)) {
                self(self, u0, p0, um, pm, depth + 1);
                self(self, um, pm, u1, p1, depth + 1);
                return;
            }
        }
        chain.push_back({p1.p.x, p1.p.y, 0});
    };
    DivideAt prev = at(us[0]);
    if (prev.valid) chain.push_back({prev.p.x, prev.p.y, 0});
    for (size_t i = 1; i < us.size(); ++i) {
        const double u0 = us[i - 1], u1 = us[i];
        const DivideAt next = at(u1);
        if (same(prev, next)) {
            follow(follow, u0, prev, u1, next, 0);
        } else {
            // Where the divide ends, and where the next begins, to a hair:
            // the sample nearest the change on the given one's side.
            const auto bisect = [&](const DivideAt& of, bool low) {
                double lo = u0, hi = u1;
                DivideAt kept = of;
                for (int k = 0; k < 48; ++k) {
                    const double mid = 0.5 * (lo + hi);
                    const DivideAt m = at(mid);
                    const bool side = same(m, of);
                    (side == low ? lo : hi) = mid;
                    if (side) kept = m;
                }
                return kept;
            };
            if (prev.valid) {
                const DivideAt last = bisect(prev, true);
                chain.push_back({last.p.x, last.p.y, 0});
                close(prev);
            }
            if (next.valid) {
                const DivideAt first = bisect(next, false);
                chain.push_back({first.p.x, first.p.y, 0});
                chain.push_back({next.p.x, next.p.y, 0});
            }
        }
        prev = next;
    }
    if (prev.valid) close(prev);
    for (auto& line : lines) DropStraightPoints(line);
    return lines;
}

std::vector<PartBody::Plane> PartBody::Planes(bool cut, double reach) const
{
    std::vector<Plane> planes;
    if (!(cut ? hasCut : hasFill) || !section.empty()) return planes;
    const auto add = [&](const API_Coord3D& at, double gx, double gy,
                         std::vector<API_Coord> region) {
        double area = 0;
        for (size_t i = 0; i < region.size(); ++i) {
            const API_Coord& a = region[i];
            const API_Coord& b = region[(i + 1) % region.size()];
            area += (a.x - at.x) * (b.y - at.y) - (b.x - at.x) * (a.y - at.y);
        }
        if (area == 0) return;
        if (area < 0) std::reverse(region.begin(), region.end());
        planes.push_back({at, gx, gy, std::move(region)});
    };
    if (core == Core::Polygon)
        add({origin.x, origin.y, level}, gradient.x, gradient.y,
            {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}});
    for (const auto& t : triangles) {
        const double ux = t[1].x - t[0].x, uy = t[1].y - t[0].y, uz = t[1].z - t[0].z;
        const double vx = t[2].x - t[0].x, vy = t[2].y - t[0].y, vz = t[2].z - t[0].z;
        const double det = ux * vy - vx * uy;
        if (det == 0) continue;
        add(t[0], (uz * vy - vz * uy) / det, (ux * vz - vx * uz) / det,
            {Plan(t[0]), Plan(t[1]), Plan(t[2])});
    }
    for (const BorderPart& part : parts) {
        const double dx = part.b.x - part.a.x, dy = part.b.y - part.a.y;
        const double length = std::hypot(dx, dy);
        if (!(length > 0)) continue;
        const double ux = dx / length, uy = dy / length, along = (part.b.z - part.a.z) / length;
        // A channel's sides rise from its bottom's edge, halfBottom off its path.
        const double offset = channel ? halfBottom : 0.0;
        const auto band = [&](double from, double to) {
            return std::vector<API_Coord>{{part.a.x - uy * from, part.a.y + ux * from},
                                          {part.b.x - uy * from, part.b.y + ux * from},
                                          {part.b.x - uy * to, part.b.y + ux * to},
                                          {part.a.x - uy * to, part.a.y + ux * to}};
        };
        if (channel && offset > 0) add(part.a, along * ux, along * uy, band(-offset, offset));
        const double tan = channel ? minTanCut : cut ? part.tanCut : part.tanFill;
        if (tan == kNone) continue;
        const double k = cut ? tan : -tan;
        // Left of the part (side 1) the distance is (p - a) . (-uy, ux).
        for (const double side : {1.0, -1.0}) {
            const size_t before = planes.size();
            add({part.a.x, part.a.y, part.a.z - k * offset}, along * ux - k * side * uy,
                along * uy + k * side * ux, band(side * offset, side * (offset + reach)));
            if (planes.size() > before)
                planes.back().part = Int32(&part - parts.data()), planes.back().side = Int32(side);
        }
    }
    return planes;
}

PlanBox PartBody::CutReach(double high) const
{
    if (!hasCut || !(high > designLow)) return {};
    double grow = 0;
    if (!section.empty())
        grow = halfTop;
    else if (channel)
        grow = halfBottom + (minTanCut == kNone ? 0.0 : (high - designLow) / minTanCut);
    else if (minTanCut != kNone)
        grow = (high - designLow) / minTanCut;
    return box.Grown(grow + 1e-6);
}

PlanBox PartBody::FillReach(double low) const
{
    if (!hasFill || !(low < designHigh)) return {};
    const double grow = minTanFill == kNone ? 0.0 : (designHigh - low) / minTanFill;
    return box.Grown(grow + 1e-6);
}

double PartBody::BendDistance(double x, double y, double limit) const
{
    const double extra = channel || !section.empty() ? halfTop : 0.0;
    const Nearest n = NearestPart(x, y, limit + extra);
    if (n.distance == kNone) return kNone;
    return std::max(0.0, n.distance - extra);
}

void PartBody::FocusOn(double x, double y, double r) const
{
    Focus& focus = searches->focus;
    // A piece within the focus (a triangle's split, or the same one asked
    // by a twin of one border, a cut and its fill) keeps it while it weighs
    // few parts: they include all that can answer there.
    if (focus.on && ((focus.x == x && focus.y == y && focus.r2 == r * r) ||
                     (focus.parts.size() <= kFocusKept && focus.triangles.size() <= kFocusKept &&
                      std::hypot(x - focus.x, y - focus.y) + r <= std::sqrt(focus.r2))))
        return;
    focus.on = false;
    focus.parts.clear();
    focus.triangles.clear();
    if (parts.empty()) return;
    // A point within r lies no farther from its nearest part than r beyond
    // the centre's nearest; a part farther than r beyond that from the
    // centre (and a margin past any tie) is never nearest there.
    const double nearest = NearestPart(x, y, kNone).distance;
    const double reach = nearest + 2 * r + kFocusMargin, reach2 = reach * reach;
    const auto weigh = [&](size_t i) {
        double t = 0;
        if (!(segments[i].Distance2(x, y, &t) > reach2)) focus.parts.push_back(UInt32(i));
        return false;
    };
    if (partRuns.nodes.empty()) {
        for (size_t i = 0; i < parts.size(); ++i) weigh(i);
    } else {
        partRuns.Each([&](const Runs::Node& node) { return node.Beyond(x, y, reach, reach2); },
                      weigh);
        std::sort(focus.parts.begin(), focus.parts.end());
    }
    if (core == Core::Triangles) {
        // The core's triangles that can hold a point within r.
        const double within = r + kFocusMargin, within2 = within * within;
        const auto near = [&](size_t t) {
            const auto& c = triangles[t];
            bool meets = !(OnSegment(c[0], c[1], x, y).distance > within2) ||
                         !(OnSegment(c[1], c[2], x, y).distance > within2) ||
                         !(OnSegment(c[2], c[0], x, y).distance > within2);
            if (!meets) {
                const double a = Cross(Plan(c[0]), Plan(c[1]), x, y),
                             b = Cross(Plan(c[1]), Plan(c[2]), x, y),
                             d = Cross(Plan(c[2]), Plan(c[0]), x, y);
                meets = (a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0);
            }
            if (meets) focus.triangles.push_back(UInt32(t));
            return false;
        };
        if (triangleRuns.nodes.empty()) {
            for (size_t t = 0; t < triangles.size(); ++t) near(t);
        } else {
            triangleRuns.Each(
                [&](const Runs::Node& node) { return node.Beyond(x, y, within, within2); }, near);
            std::sort(focus.triangles.begin(), focus.triangles.end());
        }
    }
    focus.x = x, focus.y = y, focus.r2 = r * r;
    focus.on = true;
}

double PartBody::SurfaceBound(bool cut, double x, double y, double r) const
{
    const double unbounded = cut ? -kNone : kNone;
    if (!(cut ? hasCut : hasFill)) return -unbounded;
    if (!section.empty() || (channel && minTanCut == kNone)) return unbounded;
    // Off the core both surfaces are its slopes: the bound weighs them all.
    double z = 0;
    if (core == Core::Polygon &&
        (InCore(x, y, &z) || !(NearestPart(x, y, kNone).distance > r + kTie)))
        return unbounded;
    if (core == Core::Triangles) {
        const auto near = [&](size_t t) {
            const auto& c = triangles[t];
            const double area = Cross(Plan(c[0]), Plan(c[1]), c[2].x, c[2].y);
            const double s = area < 0 ? -1.0 : 1.0;
            if (s * Cross(Plan(c[0]), Plan(c[1]), x, y) >= 0 &&
                s * Cross(Plan(c[1]), Plan(c[2]), x, y) >= 0 &&
                s * Cross(Plan(c[2]), Plan(c[0]), x, y) >= 0)
                return true;
            const double within = (r + kTie) * (r + kTie);
            for (size_t k = 0; k < 3; ++k)
                if (!(OnSegment(c[k], c[(k + 1) % 3], x, y).distance > within)) return true;
            return false;
        };
        const double reach = r + kTie;
        if (triangleRuns.nodes.empty()) {
            for (size_t t = 0; t < triangles.size(); ++t)
                if (near(t)) return unbounded;
        } else if (triangleRuns.Each(
                       [&](const Runs::Node& node) {
                           return node.Beyond(x, y, reach, reach * reach);
                       },
                       near))
            return unbounded;
    }
    return SlopeBound(cut, x, y, r);
}

double PartBody::SlopeBound(bool cut, double x, double y, double r) const
{
    const double none = cut ? kNone : -kNone;
    const double tan = channel ? minTanCut : cut ? minTanCut : minTanFill;
    if (!(cut ? hasCut : hasFill) || !section.empty() || tan == kNone) return none;
    // A point within r of (x, y) lies no farther from its nearest part than
    // r beyond the nearest part of (x, y), so its part lies within reach.
    const Nearest n = NearestPart(x, y, kNone);
    if (n.distance == kNone) return none;
    const double reach = n.distance + 2 * r;
    const double offset = channel ? halfBottom : 0.0;
    double bound = none;
    const auto weigh = [&](size_t i) {
        const BorderPart& part = parts[i];
        const double partTan = channel ? minTanCut : cut ? part.tanCut : part.tanFill;
        // Wholly past the end line its leg ends at, the leg has no slope.
        if (partTan == kNone || BeyondEnd(x, y, i, r)) return;
        const Segment& s = segments[i];
        double along = 0;
        const double distance = std::sqrt(s.Distance2(x, y, &along));
        if (distance > reach) return;
        // The part's heights where a point within r finds its nearest
        // point of the part: its foot, within r of (x, y)'s along the part.
        const double dx = s.dx, dy = s.dy, length = s.length;
        double t0 = 0, t1 = 1;
        if (length > 0) {
            const double t = ((x - part.a.x) * dx + (y - part.a.y) * dy) / (length * length);
            t0 = std::clamp(t - r / length, 0.0, 1.0), t1 = std::clamp(t + r / length, 0.0, 1.0);
        }
        const double z0 = part.a.z + t0 * (part.b.z - part.a.z),
                     z1 = part.a.z + t1 * (part.b.z - part.a.z);
        const double run = std::max(0.0, distance - r - offset) * partTan;
        bound =
            cut ? std::min(bound, std::min(z0, z1) + run) : std::max(bound, std::max(z0, z1) - run);
    };
    // The parts within reach, by their runs where there are some: the
    // bound is the lowest (highest) of them, in any order.
    if (partRuns.nodes.empty()) {
        for (size_t i = 0; i < parts.size(); ++i) weigh(i);
        return bound;
    }
    partRuns.Each([&](const Runs::Node& node) { return node.Beyond(x, y, reach, reach * reach); },
                  [&](size_t i) {
                      weigh(i);
                      return false;
                  });
    return bound;
}

API_Coord PlacedPoint(const API_Element& object, double x, double y)
{
    if (object.object.mirrored) x = -x;
    const double c = std::cos(object.object.angle), s = std::sin(object.object.angle);
    return {object.object.position.x + c * x - s * y, object.object.position.y + s * x + c * y};
}

API_Coord PlacedDirection(const API_Element& object, double angle)
{
    API_Coord u{std::cos(angle), std::sin(angle)};
    if (object.object.mirrored) u.x = -u.x;
    const double c = std::cos(object.object.angle), s = std::sin(object.object.angle);
    return {c * u.x - s * u.y, s * u.x + c * u.y};
}

double PlacedHeight(HostSim& host, const API_Element& object, double h)
{
    double storyLevel = 0.0;
    host.Elements().StoryLevel(object.header.story, &storyLevel);
    return storyLevel + object.object.level + h;
}

namespace {

// An object's parameters and placement, as its body reads them.
class Placed {
public:
    Placed(HostSim& host, const API_Element& record, std::vector<PartParam> params)
        : host(host), record(record), params(std::move(params))
    {
    }

    double Number(const char* name, double fallback) const
    {
        const PartParam* p = Find(name);
        if (p == nullptr) return fallback;
        if (p->rows == 0 && p->columns == 0) return p->number;
        return p->numbers.empty() ? fallback : p->numbers[0];
    }

    // The rows of a list with at least zColumn + 1 columns: placed points
    // with their absolute heights from that column.
    std::vector<API_Coord3D> Points(const char* name, size_t zColumn) const
    {
        std::vector<API_Coord3D> points;
        const PartParam* p = Find(name);
        if (p == nullptr || p->columns < 1 || size_t(p->columns) <= zColumn) return points;
        const size_t columns = size_t(p->columns);
        const size_t rows = p->numbers.size() / columns;
        points.reserve(rows);
        for (size_t r = 0; r < rows; ++r) {
            const double* cell = &p->numbers[r * columns];
            if (!std::isfinite(cell[0]) || !std::isfinite(cell[1]) || !std::isfinite(cell[zColumn]))
                continue;
            const API_Coord at = Point(cell[0], cell[1]);
            points.push_back({at.x, at.y, Height(cell[zColumn])});
        }
        return points;
    }

    API_Coord Point(double x, double y) const { return PlacedPoint(record, x, y); }
    API_Coord Direction(double angle) const { return PlacedDirection(record, angle); }

    double Height(double h) const { return PlacedHeight(host, record, h); }
    HostSim& Host() const { return host; }

private:
    const PartParam* Find(const char* name) const
    {
        for (const PartParam& p : params)
            if (p.name == name) return &p;
        return nullptr;
    }

    HostSim& host;
    const API_Element& record;
    std::vector<PartParam> params;
};

std::shared_ptr<PartBody> PlateauBody(const Placed& placed, bool sloped)
{
    std::vector<API_Coord3D> outline = placed.Points("perimetro_base", 3);
    if (outline.size() > 3 && outline.front().x == outline.back().x &&
        outline.front().y == outline.back().y)
        outline.pop_back();
    std::vector<API_Coord> ring;
    ring.reserve(outline.size());
    for (const API_Coord3D& p : outline) ring.push_back({p.x, p.y});
    const double level = placed.Height(placed.Number("livello", 0.0));
    if (!std::isfinite(level)) return nullptr;
    API_Coord origin{0, 0}, gradient{0, 0};
    if (sloped) {
        origin = placed.Point(placed.Number("X_origo", 0.0), placed.Number("Y_origo", 0.0));
        const double slope = placed.Number("slope", 0.0);
        const double direction = placed.Number("slope_direction", 0.0);
        if (std::isfinite(slope) && std::fabs(slope) < 1.5707963267948966 &&
            std::isfinite(direction) && std::isfinite(origin.x) && std::isfinite(origin.y)) {
            const API_Coord u = placed.Direction(direction);
            gradient = {std::tan(slope) * u.x, std::tan(slope) * u.y};
        }
    }
    return PartBody::Platform(ring, level, origin, gradient,
                              SlopeTangent(placed.Number("slope_angle_cut", 0.0)),
                              SlopeTangent(placed.Number("slope_angle_fill", 0.0)));
}

std::shared_ptr<PartBody> RoadBody(const Placed& placed)
{
    if (placed.Number("sezione", 0.0) != 0) return nullptr;
    std::vector<API_Coord3D> left = placed.Points("road_SX", 2);
    std::vector<API_Coord3D> right = placed.Points("road_DX", 2);
    std::reverse(right.begin(), right.end());
    return PartBody::Strip(left, right, SlopeTangent(placed.Number("slope_SX_cut", 0.0)),
                           SlopeTangent(placed.Number("slope_SX_fill", 0.0)),
                           SlopeTangent(placed.Number("slope_DX_cut", 0.0)),
                           SlopeTangent(placed.Number("slope_DX_fill", 0.0)));
}

std::shared_ptr<PartBody> SideWalkBody(const Placed& placed)
{
    std::vector<API_Coord3D> left = placed.Points("perimetro_base_SX", 3);
    std::vector<API_Coord3D> right = placed.Points("perimetro_base_DX", 3);
    const double thickness = placed.Number("thck", 0.0);
    if (!std::isfinite(thickness)) return nullptr;
    for (auto* edge : {&left, &right})
        for (API_Coord3D& p : *edge) p.z += thickness;
    return PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone, PartBody::kNone,
                           PartBody::kNone);
}

std::shared_ptr<PartBody> DitchBody(const Placed& placed)
{
    std::vector<API_Coord3D> path = placed.Points("et_curb_node", 3);
    const double depth = placed.Number("yCutGeom", 0.0);
    if (placed.Number("bUIProfile", 1.0) != 0)
        return PartBody::Channel(path, placed.Number("xTopCutGeom", 0.0) / 2,
                                 placed.Number("xBotCutGeom", 0.0) / 2, depth);
    // The profile's origin lies on the ground the path was measured on, a
    // depth above the path.
    const auto* hatches =
        placed.Host().Attrs().ProfileHatches(Int32(placed.Number("myProfileIdx", 0)));
    if (hatches == nullptr || !std::isfinite(depth)) return nullptr;
    for (API_Coord3D& p : path) p.z += depth;
    return PartBody::Profiled(path, PartBody::LowerEnvelope(*hatches));
}

struct PartBodyRow {
    const char* part;
    std::shared_ptr<PartBody> (*build)(const Placed& placed);
};

// Walls, retaining walls, buildings, basins, bridges, curbs and markers
// have no row: the terrain is their operator, and cuts them.
const PartBodyRow kPartBodies[] = {
    {"LV_PLATEAU", [](const Placed& p) { return PlateauBody(p, false); }},
    {"LV_SLOPED_PLATEAU", [](const Placed& p) { return PlateauBody(p, true); }},
    {"LV_ROAD", RoadBody},
    {"LV_RAILWAY", RoadBody},
    {"LV_SIDEWALK", SideWalkBody},
    {"LV_DITCH", DitchBody},
};

}  // namespace

bool DitchSpan(HostSim& host, bool fromProfile, Int32 profileIndex, double topWidth, double* left,
               double* right)
{
    if (!fromProfile) {
        *left = -topWidth / 2, *right = topWidth / 2;
        return true;
    }
    const auto* hatches = host.Attrs().ProfileHatches(profileIndex);
    if (hatches == nullptr) return false;
    const std::vector<PartBody::SectionPiece> section = PartBody::LowerEnvelope(*hatches);
    if (section.empty()) return false;
    *left = section.front().s0, *right = section.back().s1;
    return true;
}

std::shared_ptr<const PartBody> BodyOfElement(HostSim& host, const API_Guid& guid)
{
    const auto record = host.Elements().StoredRecord(guid);
    if (!record || record->header.type != API_ObjectID) return nullptr;
    Libraries::PartRef part;
    if (!host.Libs().PartOfIndex(record->object.libPartIndex, &part) || part.missing)
        return nullptr;
    for (const PartBodyRow& row : kPartBodies) {
        if (part.name != row.part) continue;
        const std::vector<char>* bytes = host.Elements().StoredPart(guid, ElementDatabase::Params);
        if (bytes == nullptr || bytes->empty()) return nullptr;
        GSHandle handle = UnpackParamHandle(host.Mem(), *bytes);
        if (handle == nullptr) return nullptr;
        std::vector<PartParam> params = ReadParamHandle(host.Mem(), handle);
        KillParamHandle(host.Mem(), handle);
        return row.build(Placed(host, *record, std::move(params)));
    }
    return nullptr;
}

}  // namespace sim
