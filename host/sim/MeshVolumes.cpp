// The volume of a mesh with its cut and fill links: each of the ground's own
// triangles gives its prism down to the bottom, plus the graded surface's
// difference from the ground integrated over it. A triangle's difference is
// kept with the operations that reach it, for the surface (a copy of the
// terrain takes the terrain's), so that reading the volume again after one
// link is removed integrates and visits only where it reached, and a
// calculation made again integrates only where something changed.
// The integral over one triangle lives here too, beside its loop.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "PairTable.h"
#include "SimText.h"
#include "SurfaceCells.h"

namespace sim {

namespace {

// A piece is plane enough when its middles lie within 5 mm of the plane
// through its corners, or when what they stray from it amounts to less than
// this volume.
constexpr double kPlaneTolerance = 0.005;
constexpr double kStrayVolume = 0.0005;
constexpr double kSmallestPiece = 0.05;
constexpr int kDeepest = 18;
// A bend running along a line of a piece's samples can leave them all on
// one plane: no piece wider than this lies within its own width of a bend.
constexpr double kBendPiece = 3.0;
// A piece whose middles stray less than this from its corners' plane is
// plane; a link's surface is taken as a plane over a piece when its middles
// stray no more than kFit from it.
constexpr double kFlat = 1e-9;
constexpr double kFit = 1e-4;
// A piece crossed by no more of the links' lines than this is cut along
// them; a line within kOnLine of a piece's corners leaves it whole.
constexpr size_t kMostLines = 12;
constexpr size_t kMostCells = 32;
constexpr double kOnLine = 1e-7;
// A cell's samples lie this share of the way in from its corners towards
// its middle, so that each reads its own side of a line it is cut along.
constexpr double kInward = 1e-6;
// A height above any surface, to read a link's whole surface.
constexpr double kAbove = 1e7;
constexpr double kOpen = std::numeric_limits<double>::infinity();

double Cross(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A link's surface over a convex piece of the plan, linear there: z + gx x +
// gy y, taking the height down (a cut) or up (a fill).
struct Linear {
    bool cut;
    double z, gx, gy;
};

// The integral over a convex polygon of the height the surfaces make in
// turn from 0: each cuts every piece where it takes the height over, so the
// height is linear on every piece, which stays convex.
double TakenInTurn(const double* x, const double* y, int n, const std::vector<Linear>& surfaces)
{
    using Corner = std::array<double, 3>;  // x, y and the height
    thread_local std::vector<std::vector<Corner>> pieces, next;
    pieces.assign(1, {});
    for (int i = 0; i < n; ++i) pieces[0].push_back({x[i], y[i], 0.0});
    for (const Linear& s : surfaces) {
        const auto level = [&](const Corner& v) { return s.z + s.gx * v[0] + s.gy * v[1]; };
        next.clear();
        for (const std::vector<Corner>& piece : pieces) {
            std::vector<Corner> taken, kept;
            const size_t m = piece.size();
            for (size_t i = 0; i < m; ++i) {
                const Corner& u = piece[i];
                const Corner& v = piece[(i + 1) % m];
                const double eu = s.cut ? u[2] - level(u) : level(u) - u[2];
                const double ev = s.cut ? v[2] - level(v) : level(v) - v[2];
                (eu > 0 ? taken : kept).push_back(u);
                if ((eu > 0) != (ev > 0)) {
                    const double t = eu / (eu - ev);
                    const Corner w{u[0] + t * (v[0] - u[0]), u[1] + t * (v[1] - u[1]),
                                   u[2] + t * (v[2] - u[2])};
                    taken.push_back(w);
                    kept.push_back(w);
                }
            }
            for (Corner& v : taken) v[2] = level(v);
            if (taken.size() >= 3) next.push_back(std::move(taken));
            if (kept.size() >= 3) next.push_back(std::move(kept));
        }
        pieces.swap(next);
    }
    double sum = 0;
    for (const std::vector<Corner>& piece : pieces)
        for (size_t i = 1; i + 1 < piece.size(); ++i) {
            const Corner &u = piece[0], &v = piece[i], &w = piece[i + 1];
            const double area =
                0.5 * std::fabs((v[0] - u[0]) * (w[1] - u[1]) - (w[0] - u[0]) * (v[1] - u[1]));
            sum += area * (u[2] + v[2] + w[2]) / 3;
        }
    return sum;
}

// A link's surface at a sample while one triangle is integrated: a piece's
// corners are its parent's samples, and each is weighed again for every link.
struct SurfaceAt {
    const GradedOperation* op = nullptr;
    UInt64 x = 0, y = 0;
    UInt64 triangle = 0;
    double value = 0;
};
constexpr int kSurfacesBits = 10;
// The graded difference at a sample while one triangle is integrated.
struct SampleAt {
    UInt64 x = 0, y = 0;
    UInt64 triangle = 0;
    double value = 0;
};
constexpr int kSamplesBits = 14;

class Integrator {
public:
    // The box of the triangle integrated: only the lines that come onto it
    // are weighed.
    PlanBox whole;

    Integrator(const std::vector<const GradedOperation*>& operations, double groundGradientX,
               double groundGradientY, double groundAt0, bool halving)
        : operations(operations), gx(groundGradientX), gy(groundGradientY), g0(groundAt0),
          halving(halving)
    {
        // A surface kept for another triangle is none of this one's.
        thread_local UInt64 triangles = 0;
        triangle = ++triangles;
        thread_local std::vector<SurfaceAt> kept(size_t(1) << kSurfacesBits);
        surfaces = kept.data();
        thread_local std::vector<SampleAt> weighed(size_t(1) << kSamplesBits);
        samples = weighed.data();
    }

    // A piece's middles are its neighbours' too: each is weighed once per
    // triangle.
    double Difference(double x, double y) const
    {
        const UInt64 bx = std::bit_cast<UInt64>(x), by = std::bit_cast<UInt64>(y);
        SampleAt& known = samples[SlotOf(bx, by, triangle, kSamplesBits)];
        if (known.triangle == triangle && known.x == bx && known.y == by) return known.value;
        const double ground = g0 + gx * x + gy * y;
        const double value = GradedHeight(operations, x, y, ground) - ground;
        known = {bx, by, triangle, value};
        return value;
    }

    double Integrate(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                     int depth)
    {
        return Integrate(a, b, c, Middle(a, b), Middle(b, c), Middle(c, a), depth);
    }

private:
    // With the middles of its edges: a piece's inner edges are two pieces'.
    double Integrate(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                     const API_Coord3D& ab, const API_Coord3D& bc, const API_Coord3D& ca,
                     int depth)
    {
        const double area = 0.5 * std::fabs(Cross(a, b, c));
        const double wide = std::max({Length(a, b), Length(b, c), Length(c, a)});
        const double stray =
            std::max({std::fabs(ab.z - 0.5 * (a.z + b.z)), std::fabs(bc.z - 0.5 * (b.z + c.z)),
                      std::fabs(ca.z - 0.5 * (c.z + a.z))});
        const bool plane =
            !(stray > kPlaneTolerance && (stray * area > kStrayVolume || NearStep(a, b, c, wide)));
        const bool flat = !(stray > kFlat);
        const API_Coord3D* samples[6] = {&a, &b, &c, &ab, &bc, &ca};
        double exact = 0;
        if (depth >= kDeepest || !(wide > kSmallestPiece)) {
            if (!flat && Kinked(samples, area, &exact)) return exact;
            if (!plane && !halving && AlongLines(a, b, c, &exact)) return exact;
            // The smallest piece across a step (an upright side): its middles
            // would weigh the step by thirds; sixteen centres weigh it finer.
            if (!plane) return Centres(a, b, c, 2);
            return area * (ab.z + bc.z + ca.z) / 3;
        }
        // Where no sample is changed, a body may still reach in between; a
        // change of a hair is none (a deck laid on the ground lies on it to
        // its rounding).
        const auto unchanged = [](const API_Coord3D* p) { return !(std::fabs(p->z) > kFlat); };
        const bool untouched = std::all_of(std::begin(samples), std::end(samples), unchanged);
        bool split = flat && (untouched ? MayReach(a, b, c) : MayReachPlane(samples));
        // Where a body may reach between the samples but every link's
        // surface is a plane over the piece, the piece is cut exactly where
        // a plane meets the height, as a kinked one is, instead of halving it
        // down to where the samples find the line.
        if (split && !halving && Smooth(a, b, c) && Kinked(samples, area, &exact))
            return exact;
        if (!split && !flat) split = !plane;
        if (!split || !flat) {
            const bool bend = NearBend(a, b, c, wide);
            if (!bend && !flat) {
                // Where the links meet the ground or each other the height
                // bends along a line between the samples: the middles alone
                // would weigh it wrongly however close they lie to a plane.
                if (Kinked(samples, area, &exact)) return exact;
                split = split || Clipped(samples);
            }
            split = split || bend;
        }
        if (!split) return area * (ab.z + bc.z + ca.z) / 3;
        // A piece crossed by lines where a link's surfaces bend or step is
        // cut along them, rather than halved down to where the samples find
        // them.
        if (!halving && AlongLines(a, b, c, &exact)) return exact;
        const API_Coord3D abca = Middle(ab, ca), abbc = Middle(ab, bc), bcca = Middle(bc, ca);
        return Integrate(a, ab, ca, Middle(a, ab), abca, Middle(ca, a), depth + 1) +
               Integrate(ab, b, bc, Middle(ab, b), Middle(b, bc), abbc, depth + 1) +
               Integrate(ca, bc, c, bcca, Middle(bc, c), Middle(c, ca), depth + 1) +
               Integrate(ab, bc, ca, abbc, bcca, abca, depth + 1);
    }

    // The lines where the links' surfaces bend or step (a core's border and
    // creases, the rays out of its corners, the divides) that come onto the
    // box of the triangle, as segments.
    void GatherLines()
    {
        gathered = true;
        if (divides.size() != operations.size()) {
            divides.clear();
            for (const GradedOperation* op : operations)
                divides.push_back(op->body->Divides(op->reach));
        }
        const auto add = [&](double x0, double y0, double x1, double y1) {
            if (std::max(x0, x1) < whole.x0 || std::min(x0, x1) > whole.x1 ||
                std::max(y0, y1) < whole.y0 || std::min(y0, y1) > whole.y1)
                return;
            if (x0 == x1 && y0 == y1) return;
            lines.push_back({x0, y0, x1, y1});
        };
        const auto addAll = [&](const std::vector<std::vector<API_Coord3D>>& chains) {
            for (const std::vector<API_Coord3D>& chain : chains)
                for (size_t i = 0; i + 1 < chain.size(); ++i)
                    add(chain[i].x, chain[i].y, chain[i + 1].x, chain[i + 1].y);
        };
        const PartBody* last = nullptr;
        corners.assign(operations.size(), {});
        for (size_t k = 0; k < operations.size(); ++k) {
            const GradedOperation& op = *operations[k];
            if (!op.reach.Meets(whole)) continue;
            for (const PartBody::Ray& ray : op.body->Rays())
                if (corners[k].empty() || corners[k].back().x != ray.from.x ||
                    corners[k].back().y != ray.from.y)
                    corners[k].push_back({ray.from.x, ray.from.y});
            addAll(divides[k]);
            // A cut and a fill of one body share their lines.
            if (op.body.get() == last) continue;
            last = op.body.get();
            addAll(op.body->BendLines());
            addAll(op.body->Creases());
            // A ray as far as it runs over the box.
            for (const PartBody::Ray& ray : op.body->Rays()) {
                double t0 = 0, t1 = kOpen;
                const auto clip = [&](double from, double u, double low, double high) {
                    if (u == 0) {
                        if (from < low || from > high) t1 = -1;
                        return;
                    }
                    double ta = (low - from) / u, tb = (high - from) / u;
                    if (ta > tb) std::swap(ta, tb);
                    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
                };
                clip(ray.from.x, ray.ux, whole.x0, whole.x1);
                clip(ray.from.y, ray.uy, whole.y0, whole.y1);
                if (!(t1 > t0)) continue;
                add(ray.from.x + t0 * ray.ux, ray.from.y + t0 * ray.uy, ray.from.x + t1 * ray.ux,
                    ray.from.y + t1 * ray.uy);
            }
        }
    }

    // A convex piece of the plan, its corners in order.
    struct Cell {
        int n = 0;
        double x[kMostLines + 4], y[kMostLines + 4];
    };

    // Where the piece is crossed by lines where the links' surfaces bend or
    // step, it is cut along them into convex cells; on each, every link's
    // surface is a plane (or absent) as samples just inside its corners,
    // its sides' middles and its middle show, and the cell is integrated
    // exactly as a kinked piece is. False where no line crosses the piece,
    // too many do, or a surface is no plane on some cell.
    bool AlongLines(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                    double* integral)
    {
        if (!gathered) GatherLines();
        thread_local std::vector<Cell> cells, next;
        cells.clear();
        Cell first;
        first.n = 3;
        first.x[0] = a.x, first.y[0] = a.y, first.x[1] = b.x, first.y[1] = b.y;
        first.x[2] = c.x, first.y[2] = c.y;
        cells.push_back(first);
        size_t crossing = 0;
        double side[kMostLines + 4];
        for (const Line& line : lines) {
            const double dx = line.x1 - line.x0, dy = line.y1 - line.y0;
            const double length = std::hypot(dx, dy);
            next.clear();
            bool cut = false;
            for (const Cell& cell : cells) {
                double low = kOpen, high = -kOpen;
                for (int i = 0; i < cell.n; ++i) {
                    side[i] = (dx * (cell.y[i] - line.y0) - dy * (cell.x[i] - line.x0)) / length;
                    low = std::min(low, side[i]), high = std::max(high, side[i]);
                }
                bool crosses = low < -kOnLine && high > kOnLine;
                if (crosses) {
                    // Where the line runs through the cell, along it.
                    double t0 = kOpen, t1 = -kOpen;
                    for (int i = 0; i < cell.n; ++i) {
                        const int j = (i + 1) % cell.n;
                        if ((side[i] < 0) == (side[j] < 0)) continue;
                        const double s = side[i] / (side[i] - side[j]);
                        const double px = cell.x[i] + s * (cell.x[j] - cell.x[i]),
                                     py = cell.y[i] + s * (cell.y[j] - cell.y[i]);
                        const double t =
                            ((px - line.x0) * dx + (py - line.y0) * dy) / (length * length);
                        t0 = std::min(t0, t), t1 = std::max(t1, t);
                    }
                    const double margin = kOnLine / length;
                    crosses = t1 > margin && t0 < 1 - margin && t1 - t0 > margin;
                }
                if (!crosses) {
                    next.push_back(cell);
                    continue;
                }
                if (cell.n + 1 >= int(std::size(cell.x))) return false;
                cut = true;
                Cell left, right;
                for (int i = 0; i < cell.n; ++i) {
                    const int j = (i + 1) % cell.n;
                    if (side[i] >= -kOnLine)
                        left.x[left.n] = cell.x[i], left.y[left.n++] = cell.y[i];
                    if (side[i] <= kOnLine)
                        right.x[right.n] = cell.x[i], right.y[right.n++] = cell.y[i];
                    if ((side[i] < -kOnLine && side[j] > kOnLine) ||
                        (side[i] > kOnLine && side[j] < -kOnLine)) {
                        const double s = side[i] / (side[i] - side[j]);
                        const double px = cell.x[i] + s * (cell.x[j] - cell.x[i]),
                                     py = cell.y[i] + s * (cell.y[j] - cell.y[i]);
                        left.x[left.n] = px, left.y[left.n++] = py;
                        right.x[right.n] = px, right.y[right.n++] = py;
                    }
                }
                if (left.n >= 3) next.push_back(left);
                if (right.n >= 3) next.push_back(right);
            }
            if (!cut) continue;
            if (++crossing > kMostLines || next.size() > kMostCells) return false;
            cells.swap(next);
        }

        // Each cell: each link's plane over it, then the height they make.
        struct Planar {
            bool cut;
            double z, gx, gy;  // about the cell's middle
            // A cone instead: absolute height z + gx r at r from the apex.
            const API_Coord* apex = nullptr;
        };
        thread_local std::vector<Planar> planes;
        thread_local std::vector<Linear> linear;
        double sum = 0;
        for (const Cell& cell : cells) {
            double mx = 0, my = 0;
            for (int i = 0; i < cell.n; ++i) mx += cell.x[i], my += cell.y[i];
            mx /= cell.n, my /= cell.n;
            double cellArea = 0;
            for (int i = 1; i + 1 < cell.n; ++i)
                cellArea += std::fabs((cell.x[i] - cell.x[0]) * (cell.y[i + 1] - cell.y[0]) -
                                      (cell.x[i + 1] - cell.x[0]) * (cell.y[i] - cell.y[0]));
            cellArea *= 0.5;
            if (!(cellArea > 0)) continue;
            // The samples: the middle, then inside each corner and each side's middle.
            double sx[2 * (kMostLines + 4) + 1], sy[2 * (kMostLines + 4) + 1];
            int count = 0;
            sx[count] = mx, sy[count++] = my;
            for (int i = 0; i < cell.n; ++i) {
                const int j = (i + 1) % cell.n;
                sx[count] = cell.x[i] + kInward * (mx - cell.x[i]);
                sy[count++] = cell.y[i] + kInward * (my - cell.y[i]);
                const double hx = 0.5 * (cell.x[i] + cell.x[j]), hy = 0.5 * (cell.y[i] + cell.y[j]);
                sx[count] = hx + kInward * (mx - hx);
                sy[count++] = hy + kInward * (my - hy);
            }
            // The two corners' samples that span most with the middle.
            int p = 1, q = 3;
            double span = 0;
            for (int i = 1; i < count; i += 2)
                for (int j = i + 2; j < count; j += 2) {
                    const double s =
                        std::fabs((sx[i] - mx) * (sy[j] - my) - (sx[j] - mx) * (sy[i] - my));
                    if (s > span) span = s, p = i, q = j;
                }
            if (!(span > 0)) return false;
            planes.clear();
            const API_Coord* cone = nullptr;
            for (const GradedOperation* const& op : operations) {
                double z[2 * (kMostLines + 4) + 1];
                int open = 0;
                for (int k = 0; k < count; ++k) {
                    z[k] = Surface(*op, sx[k], sy[k]);
                    open += std::isinf(z[k]) ? 1 : 0;
                }
                if (open == count) continue;
                if (open != 0) return false;
                const double px = sx[p] - mx, py = sy[p] - my, qx = sx[q] - mx, qy = sy[q] - my;
                const double det = px * qy - qx * py;
                const double ex = ((z[p] - z[0]) * qy - (z[q] - z[0]) * py) / det;
                const double ey = (px * (z[q] - z[0]) - qx * (z[p] - z[0])) / det;
                bool fits = true;
                for (int k = 1; k < count && fits; ++k)
                    fits = std::fabs(z[0] + ex * (sx[k] - mx) + ey * (sy[k] - my) - z[k]) <= kFit;
                if (fits) {
                    planes.push_back({op->cut, z[0], ex, ey});
                    continue;
                }
                // Round a corner a slope is a cone from the corner, the
                // nearest point of the border to all the cell: its height
                // rises linearly with the distance from it.
                const API_Coord* apex = nullptr;
                double nearest = kOpen;
                for (const API_Coord& o : corners[size_t(&op - operations.data())]) {
                    const double d = (o.x - mx) * (o.x - mx) + (o.y - my) * (o.y - my);
                    if (d < nearest) nearest = d, apex = &o;
                }
                if (apex == nullptr ||
                    (cone != nullptr && (cone->x != apex->x || cone->y != apex->y)))
                    return false;
                double r[2 * (kMostLines + 4) + 1], h[2 * (kMostLines + 4) + 1];
                int far = 0;
                for (int k = 0; k < count; ++k) {
                    r[k] = std::hypot(sx[k] - apex->x, sy[k] - apex->y);
                    h[k] = z[k] + g0 + gx * sx[k] + gy * sy[k];
                    if (std::fabs(r[k] - r[0]) > std::fabs(r[far] - r[0])) far = k;
                }
                if (!(std::fabs(r[far] - r[0]) > 0)) return false;
                const double rise = (h[far] - h[0]) / (r[far] - r[0]), at = h[0] - rise * r[0];
                for (int k = 1; k < count; ++k)
                    if (std::fabs(at + rise * r[k] - h[k]) > kFit) return false;
                cone = apex;
                planes.push_back({op->cut, at, rise, 0.0, apex});
            }
            if (cone != nullptr) {
                double value = 0;
                if (!AroundApex(cell, mx, my, *cone, planes, cellArea, &value)) return false;
                sum += value;
                continue;
            }
            // Planes alone: the cell cut where each takes the height over.
            double x[std::size(cell.x)], y[std::size(cell.x)];
            for (int i = 0; i < cell.n; ++i) x[i] = cell.x[i] - mx, y[i] = cell.y[i] - my;
            linear.clear();
            for (const Planar& plane : planes)
                linear.push_back({plane.cut, plane.z, plane.gx, plane.gy});
            sum += TakenInTurn(x, y, cell.n, linear);
        }
        *integral = sum;
        return true;
    }

    // The integral over a convex cell of the height the links make, where
    // each link's surface is a plane or a cone from one apex: along each ray
    // from the apex every surface, and the ground, is linear in the
    // distance, so the height is cut where each takes it over exactly, ray
    // by ray, and the rays are summed by Gauss-Legendre over the angle,
    // halved until two orders agree to a millionth of a millimetre over the
    // cell.
    template <class Planars>
    bool AroundApex(const Cell& cell, double mx, double my, const API_Coord& apex,
                    const Planars& planes, double cellArea, double* integral) const
    {
        // About the cell's middle, counter-clockwise.
        const double ax = apex.x - mx, ay = apex.y - my;
        double cx[std::size(cell.x)], cy[std::size(cell.x)];
        double turning = 0;
        for (int i = 0; i < cell.n; ++i) cx[i] = cell.x[i] - mx, cy[i] = cell.y[i] - my;
        for (int i = 0; i < cell.n; ++i) {
            const int j = (i + 1) % cell.n;
            turning += cx[i] * cy[j] - cx[j] * cy[i];
        }
        const double orient = turning > 0 ? 1.0 : -1.0;
        // The angles of the corners seen from the apex, about the way to the
        // middle: the apex lies outside the cell or on its border.
        const double towards = std::atan2(-ay, -ax);
        double angles[std::size(cell.x) + 1];
        int count = 0;
        double scale = 0;
        for (int i = 0; i < cell.n; ++i)
            scale = std::max(scale, std::hypot(cx[i] - ax, cy[i] - ay));
        for (int i = 0; i < cell.n; ++i) {
            const double dx = cx[i] - ax, dy = cy[i] - ay;
            if (!(std::hypot(dx, dy) > 1e-9 * scale)) continue;
            double a = std::atan2(dy, dx) - towards;
            while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
            while (a <= -std::numbers::pi) a += 2 * std::numbers::pi;
            if (std::fabs(a) > 0.5 * std::numbers::pi + 1e-9) return false;
            angles[count++] = a;
        }
        if (count < 2) return false;
        std::sort(angles, angles + count);
        const double ground0 = g0 + gx * (mx + ax) + gy * (my + ay);
        bool failed = false;
        // Along the ray at angle a: the height's integral times the distance.
        const auto ray = [&](double a) {
            const double ux = std::cos(a + towards), uy = std::sin(a + towards);
            double r0 = 0, r1 = kOpen;
            for (int i = 0; i < cell.n; ++i) {
                const int j = (i + 1) % cell.n;
                const double nx = -orient * (cy[j] - cy[i]), ny = orient * (cx[j] - cx[i]);
                const double c = nx * (ax - cx[i]) + ny * (ay - cy[i]), d = nx * ux + ny * uy;
                if (d > 0)
                    r0 = std::max(r0, -c / d);
                else if (d < 0)
                    r1 = std::min(r1, -c / d);
                else if (c < 0)
                    return 0.0;
            }
            if (!(r1 > r0)) return 0.0;
            struct Piece {
                double u, v, a, b;  // a + b r on [u, v]
            };
            constexpr int kMost = 32;
            Piece pieces[kMost], next[kMost];
            int n = 1;
            pieces[0] = {r0, r1, 0.0, 0.0};
            const double along = gx * ux + gy * uy;
            for (const auto& plane : planes) {
                double la = 0, lb = 0;
                if (plane.apex != nullptr) {
                    la = plane.z - ground0, lb = plane.gx - along;
                } else {
                    la = plane.z + plane.gx * ax + plane.gy * ay;
                    lb = plane.gx * ux + plane.gy * uy;
                }
                int m = 0;
                for (int i = 0; i < n; ++i) {
                    const Piece& q = pieces[i];
                    const double ea = plane.cut ? q.a - la : la - q.a;
                    const double eb = plane.cut ? q.b - lb : lb - q.b;
                    const double eu = ea + eb * q.u, ev = ea + eb * q.v;
                    if (m + 2 > kMost) {
                        failed = true;
                        return 0.0;
                    }
                    if ((eu > 0) == (ev > 0)) {
                        next[m++] = eu > 0 ? Piece{q.u, q.v, la, lb} : q;
                        continue;
                    }
                    const double w = q.u + (q.v - q.u) * eu / (eu - ev);
                    next[m++] = eu > 0 ? Piece{q.u, w, la, lb} : Piece{q.u, w, q.a, q.b};
                    next[m++] = eu > 0 ? Piece{w, q.v, q.a, q.b} : Piece{w, q.v, la, lb};
                }
                std::copy(next, next + m, pieces);
                n = m;
            }
            double sum = 0;
            for (int i = 0; i < n; ++i) {
                const Piece& q = pieces[i];
                sum += q.a * (q.v * q.v - q.u * q.u) / 2 +
                       q.b * (q.v * q.v * q.v - q.u * q.u * q.u) / 3;
            }
            return sum;
        };
        static constexpr double kNodes[3] = {0.2386191860831909, 0.6612093864662645,
                                             0.9324695142031521};
        static constexpr double kWeights[3] = {0.4679139345726910, 0.3607615730481386,
                                               0.1713244923791704};
        const auto gauss = [&](double a, double b) {
            const double half = 0.5 * (b - a), middle = 0.5 * (a + b);
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum +=
                    kWeights[k] * (ray(middle - half * kNodes[k]) + ray(middle + half * kNodes[k]));
            return half * sum;
        };
        const double tolerance = 1e-9 * cellArea;
        int budget = 64;
        const double span = angles[count - 1] - angles[0];
        if (!(span > 0)) return false;
        double total = 0;
        struct Range {
            double a, b, whole;
            int depth;
        };
        Range stack[64];
        for (int i = 0; i + 1 < count; ++i) {
            if (!(angles[i + 1] > angles[i])) continue;
            int top = 0;
            stack[top++] = {angles[i], angles[i + 1], gauss(angles[i], angles[i + 1]), 0};
            while (top > 0) {
                const Range range = stack[--top];
                const double middle = 0.5 * (range.a + range.b);
                const double left = gauss(range.a, middle), right = gauss(middle, range.b);
                const double allowed = tolerance * (range.b - range.a) / span;
                if (std::fabs(left + right - range.whole) <= allowed) {
                    total += left + right;
                    continue;
                }
                if (--budget < 0 || top + 2 > int(std::size(stack))) return false;
                stack[top++] = {range.a, middle, left, range.depth + 1};
                stack[top++] = {middle, range.b, right, range.depth + 1};
            }
        }
        if (failed) return false;
        *integral = total;
        return true;
    }

    // Whether a line where a body bends lies within the piece's width.
    bool NearBend(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                  double wide) const
    {
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        for (const GradedOperation* op : operations) {
            if (!(wide > std::min(op->body->Narrowest() / 3, kBendPiece))) continue;
            if (!op->reach.Meets(PlanBox{cx - wide, cy - wide, cx + wide, cy + wide})) continue;
            if (op->body->BendDistance(cx, cy, wide) <= wide) return true;
        }
        return false;
    }

    // Whether no line where a link's surfaces bend or step (its core's
    // border, a deck's creases, a corner's rays, a divide) comes onto the
    // piece: its samples then tell its surface's plane, however small what
    // it reaches between them.
    bool Smooth(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
    {
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        const auto square = [&](double x, double y) {
            return (x - cx) * (x - cx) + (y - cy) * (y - cy);
        };
        const double r2 = std::max({square(a.x, a.y), square(b.x, b.y), square(c.x, c.y)});
        const double r = std::sqrt(r2);
        const PlanBox box{cx - r, cy - r, cx + r, cy + r};
        const auto near = [&](const API_Coord3D& p, const API_Coord3D& q) {
            if (std::max(p.x, q.x) < box.x0 || std::min(p.x, q.x) > box.x1 ||
                std::max(p.y, q.y) < box.y0 || std::min(p.y, q.y) > box.y1)
                return false;
            const double dx = q.x - p.x, dy = q.y - p.y, length = dx * dx + dy * dy;
            double t = length > 0 ? ((cx - p.x) * dx + (cy - p.y) * dy) / length : 0;
            t = std::clamp(t, 0.0, 1.0);
            return square(p.x + t * dx, p.y + t * dy) <= r2;
        };
        const auto onto = [&](const std::vector<std::vector<API_Coord3D>>& lines) {
            for (const std::vector<API_Coord3D>& line : lines)
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    if (near(line[i], line[i + 1])) return true;
            return false;
        };
        if (divides.size() != operations.size()) {
            divides.clear();
            for (const GradedOperation* op : operations)
                divides.push_back(op->body->Divides(op->reach));
        }
        for (size_t k = 0; k < operations.size(); ++k) {
            const GradedOperation& op = *operations[k];
            if (!op.reach.Meets(box)) continue;
            if (op.body->BendDistance(cx, cy, r) <= r) return false;
            if (onto(op.body->Creases()) || onto(divides[k])) return false;
            for (const PartBody::Ray& ray : op.body->Rays()) {
                const double u2 = ray.ux * ray.ux + ray.uy * ray.uy;
                const double t =
                    std::max(0.0, (cx - ray.from.x) * ray.ux + (cy - ray.from.y) * ray.uy) / u2;
                if (square(ray.from.x + t * ray.ux, ray.from.y + t * ray.uy) <= r2) return false;
            }
        }
        return true;
    }

    // Whether an upright side may stand on the piece (a border of a body
    // that has one lies within its width): there its middles stray by the
    // step's height however small the piece, and weigh it wrongly the same
    // way all along a straight side.
    bool NearStep(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                  double wide) const
    {
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        for (const GradedOperation* op : operations) {
            if (!op->body->Stepped(op->cut)) continue;
            if (!op->reach.Meets(PlanBox{cx - wide, cy - wide, cx + wide, cy + wide})) continue;
            if (op->body->BendDistance(cx, cy, wide) <= wide) return true;
        }
        return false;
    }

    // Whether some samples are changed and others not: a link meets the
    // ground in between.
    static bool Clipped(const API_Coord3D* const (&samples)[6])
    {
        int changed = 0;
        for (const API_Coord3D* p : samples) changed += p->z != 0;
        return changed > 0 && changed < 6;
    }

    // A link's surface less the ground, or an infinity where it has none.
    double Surface(const GradedOperation& op, double x, double y) const
    {
        const UInt64 bx = std::bit_cast<UInt64>(x), by = std::bit_cast<UInt64>(y);
        SurfaceAt& known =
            surfaces[SlotOf(bx, by, UInt64(reinterpret_cast<uintptr_t>(&op)), kSurfacesBits)];
        if (known.triangle == triangle && known.op == &op && known.x == bx && known.y == by)
            return known.value;
        const double ground = g0 + gx * x + gy * y;
        double value = 0;
        if (op.cut)
            value = op.reach.Holds(x, y) ? op.body->Cut(x, y, kAbove) - ground : kOpen;
        else
            value = op.reach.Holds(x, y) ? op.body->Fill(x, y, -kAbove) - ground : -kOpen;
        known = {&op, bx, by, triangle, value};
        return value;
    }

    // Where every link's surface is a plane over the piece, the graded
    // height is the ground taken down and up to planes in link order: the
    // piece is cut along the lines where each plane meets the height so far
    // and integrated exactly. False where a surface bends or steps on the
    // piece, or the planes do not give the height the samples show.
    bool Kinked(const API_Coord3D* const (&samples)[6], double area, double* integral) const
    {
        if (!(area > 0)) return false;
        // Each active link's plane through the piece's corners.
        struct Plane {
            bool cut;
            double at[3];
        };
        std::vector<Plane> planes;
        for (const GradedOperation* op : operations) {
            double z[6];
            int open = 0;
            for (int k = 0; k < 6; ++k) {
                z[k] = Surface(*op, samples[k]->x, samples[k]->y);
                open += std::isinf(z[k]) ? 1 : 0;
            }
            if (open == 6) continue;
            if (open != 0) return false;
            for (int k = 0; k < 3; ++k)
                if (std::fabs(z[3 + k] - 0.5 * (z[k] + z[(k + 1) % 3])) > kFit) return false;
            planes.push_back({op->cut, {z[0], z[1], z[2]}});
        }
        // The planes must give the height at every sample.
        const auto heightAt = [&](const double(&w)[3]) {
            double d = 0;
            for (const Plane& p : planes) {
                const double s = w[0] * p.at[0] + w[1] * p.at[1] + w[2] * p.at[2];
                d = p.cut ? std::min(d, s) : std::max(d, s);
            }
            return d;
        };
        static constexpr double kWeights[6][3] = {{1, 0, 0},   {0, 1, 0},   {0, 0, 1},
                                                  {.5, .5, 0}, {0, .5, .5}, {.5, 0, .5}};
        for (int k = 0; k < 6; ++k)
            if (std::fabs(heightAt(kWeights[k]) - samples[k]->z) > kFit) return false;

        // In the triangle's weights of its second and third corners, each
        // plane is linear and the triangle's area is a half.
        static constexpr double kX[3] = {0, 1, 0}, kY[3] = {0, 0, 1};
        std::vector<Linear> linear;
        for (const Plane& p : planes)
            linear.push_back({p.cut, p.at[0], p.at[1] - p.at[0], p.at[2] - p.at[0]});
        *integral = 2 * area * TakenInTurn(kX, kY, 3, linear);
        return true;
    }

    // Whether a body may change the ground somewhere on the triangle.
    bool MayReach(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c) const
    {
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        const double r = std::max({std::hypot(a.x - cx, a.y - cy), std::hypot(b.x - cx, b.y - cy),
                                   std::hypot(c.x - cx, c.y - cy)});
        const double ground = g0 + gx * cx + gy * cy, rise = std::hypot(gx, gy);
        return BodyMayReach(operations, cx, cy, r, ground, rise);
    }

    // Whether a link that gives none of the samples its height may still
    // change the plane they lie on between them: a later cut whose slope
    // jumps across a concave corner's ray leaves a strip cut into a fill's
    // slope however far from the samples it runs.
    bool MayReachPlane(const API_Coord3D* const (&samples)[6]) const
    {
        const API_Coord3D &a = *samples[0], &b = *samples[1], &c = *samples[2];
        const double area = Cross(a, b, c);
        if (!(std::fabs(area) > 0)) return false;
        // The links after the last one that gives every sample its height,
        // which took the height over from those before it there; its body's
        // cut lies above its fill everywhere, so its other link changes
        // nothing it gives.
        std::vector<const GradedOperation*> later;
        const PartBody* giver = nullptr;
        for (const GradedOperation* op : operations) {
            const auto gives = [&](const API_Coord3D* p) {
                return std::fabs(Surface(*op, p->x, p->y) - p->z) <= kFit;
            };
            if (std::all_of(std::begin(samples), std::end(samples), gives)) {
                later.clear();
                giver = op->body.get();
            } else if (op->body.get() != giver) {
                later.push_back(op);
            }
        }
        if (later.empty()) return false;
        // The plane through the corners, with the ground under it.
        const double px = gx + ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / area;
        const double py = gy + ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / area;
        const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
        const double r = std::max({std::hypot(a.x - cx, a.y - cy), std::hypot(b.x - cx, b.y - cy),
                                   std::hypot(c.x - cx, c.y - cy)});
        const double height = g0 + gx * cx + gy * cy + (a.z + b.z + c.z) / 3;
        return BodyMayReach(later, cx, cy, r, height, std::hypot(px, py));
    }

    double Centres(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                   int levels) const
    {
        if (levels == 0) {
            const double area = 0.5 * std::fabs(Cross(a, b, c));
            return area * Difference((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3);
        }
        const auto half = [](const API_Coord3D& p, const API_Coord3D& q) {
            return API_Coord3D{0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.0};
        };
        const API_Coord3D ab = half(a, b), bc = half(b, c), ca = half(c, a);
        return Centres(a, ab, ca, levels - 1) + Centres(ab, b, bc, levels - 1) +
               Centres(ca, bc, c, levels - 1) + Centres(ab, bc, ca, levels - 1);
    }

    API_Coord3D Middle(const API_Coord3D& p, const API_Coord3D& q) const
    {
        const double x = 0.5 * (p.x + q.x), y = 0.5 * (p.y + q.y);
        return {x, y, Difference(x, y)};
    }

    static double Length(const API_Coord3D& p, const API_Coord3D& q)
    {
        return std::hypot(p.x - q.x, p.y - q.y);
    }

    const std::vector<const GradedOperation*>& operations;
    double gx, gy, g0;
    bool halving = false;
    std::vector<std::vector<std::vector<API_Coord3D>>> divides;
    struct Line {
        double x0, y0, x1, y1;
    };
    std::vector<Line> lines;
    // Each link's body's corners the rays start from.
    std::vector<std::vector<API_Coord>> corners;
    bool gathered = false;
    UInt64 triangle = 0;
    SurfaceAt* surfaces = nullptr;
    SampleAt* samples = nullptr;
};

// Per triangle found, whether no operation can change the ground anywhere
// on it: its difference is +0, which leaves any sum as it is, with these
// operations or any of them. Tested by blocks of some dozens of triangles
// over a grid: a triangle lying within its block (the cell of its box's
// middle, grown by half a cell) is untouched where each operation's
// surface keeps beyond the ground's lowest and highest corners of the
// block's triangles all round the block (a cut's above them, a fill's
// below), as the grading's refinement tells a place unchanged.
std::vector<char> Untouched(const MeshSurface& surface, double base,
                            const std::vector<GradedOperation>& operations,
                            const std::vector<UInt32>& found)
{
    std::vector<char> untouched(found.size(), 0);
    if (found.empty()) return untouched;
    PlanBox over;
    for (const UInt32 t : found) {
        const PlanBox b = SurfaceCells::BoxOf(surface, t);
        if (!b.Empty()) over.Add(b.x0, b.y0), over.Add(b.x1, b.y1);
    }
    if (over.Empty() || !std::isfinite(over.x1 - over.x0) || !std::isfinite(over.y1 - over.y0))
        return untouched;
    constexpr double kPerBlock = 32;
    CellGrid grid;
    grid.Cover(over, size_t(double(found.size()) / kPerBlock * 2) + 1);
    const size_t cells = size_t(grid.columns) * size_t(grid.rows);
    std::vector<Int32> block(found.size(), -1);
    std::vector<double> low(cells, PartBody::kNone), high(cells, -PartBody::kNone);
    const double half = grid.cell / 2;
    for (size_t i = 0; i < found.size(); ++i) {
        const PlanBox b = SurfaceCells::BoxOf(surface, found[i]);
        if (b.Empty()) continue;
        const Int32 c = grid.Column((b.x0 + b.x1) / 2), r = grid.Row((b.y0 + b.y1) / 2);
        const double cx0 = grid.x0 + c * grid.cell, cy0 = grid.y0 + r * grid.cell;
        if (!(b.x0 >= cx0 - half && b.x1 <= cx0 + grid.cell + half && b.y0 >= cy0 - half &&
              b.y1 <= cy0 + grid.cell + half))
            continue;
        const size_t at = size_t(r) * size_t(grid.columns) + size_t(c);
        block[i] = Int32(at);
        for (const Int32 v : surface.triangles[found[i]]) {
            const double z = surface.vertices[size_t(v)].z;
            low[at] = std::min(low[at], z), high[at] = std::max(high[at], z);
        }
    }
    // 0 not asked, 1 untouched, 2 touched.
    std::vector<char> verdict(cells, 0);
    const auto untouchedBlock = [&](size_t at) {
        if (!(low[at] <= high[at])) return false;
        const Int32 c = Int32(at % size_t(grid.columns)), r = Int32(at / size_t(grid.columns));
        const double cx = grid.x0 + (c + 0.5) * grid.cell, cy = grid.y0 + (r + 0.5) * grid.cell;
        const double reach = grid.cell;  // half the grown block's side
        const PlanBox region{cx - reach, cy - reach, cx + reach, cy + reach};
        const double radius = reach * std::numbers::sqrt2;
        for (const GradedOperation& op : operations) {
            if (!op.reach.Meets(region)) continue;
            const double bound = op.body->SurfaceBound(op.cut, cx, cy, radius);
            if (op.cut ? !(bound >= base + high[at]) : !(bound <= base + low[at])) return false;
        }
        return true;
    };
    for (size_t i = 0; i < found.size(); ++i) {
        if (block[i] < 0) continue;
        char& v = verdict[size_t(block[i])];
        if (v == 0) v = untouchedBlock(size_t(block[i])) ? 1 : 2;
        untouched[i] = v == 1;
    }
    return untouched;
}

}  // namespace

double GradedDifference(const API_Coord3D (&t)[3],
                        const std::vector<const GradedOperation*>& operations, bool halving)
{
    // The ground's plane: z = g0 + gx x + gy y, taken about the first corner
    // so that large coordinates keep their digits.
    const double det =
        (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (!(std::fabs(det) > 0)) return 0.0;
    const double dz1 = t[1].z - t[0].z, dz2 = t[2].z - t[0].z;
    const double gx = (dz1 * (t[2].y - t[0].y) - dz2 * (t[1].y - t[0].y)) / det;
    const double gy = ((t[1].x - t[0].x) * dz2 - (t[2].x - t[0].x) * dz1) / det;
    Integrator integrator(operations, gx, gy, t[0].z - gx * t[0].x - gy * t[0].y, halving);
    for (int k = 0; k < 3; ++k) integrator.whole.Add(t[k].x, t[k].y);
    API_Coord3D corners[3];
    for (int k = 0; k < 3; ++k)
        corners[k] = {t[k].x, t[k].y, GradedHeight(operations, t[k].x, t[k].y, t[k].z) - t[k].z};
    return integrator.Integrate(corners[0], corners[1], corners[2], 0);
}

bool Model3D::MeshGrading(const API_Guid& guid, std::shared_ptr<const MeshSurface>* surface,
                          double* base, double* bottom, std::vector<GradedOperation>* operations)
{
    const auto record = host.Elements().StoredRecord(guid);
    if (!record || record->header.type != API_MeshID) return false;
    // An entry that knows its element: reading the operators' bodies may
    // sweep the caches, which drop the entries of elements that are gone.
    Cached& cached = CacheOf(guid);
    *surface = Surface(guid, cached);
    if (!*surface || (*surface)->vertices.empty()) return false;
    double storyLevel = 0.0;
    host.Elements().StoryLevel(record->header.story, &storyLevel);
    *base = storyLevel + record->mesh.level;
    const API_Box3D& box = SurfaceBox(cached, **surface);
    *bottom = std::min(-record->mesh.skirtLevel, box.zMin);
    std::vector<Link> targeting;
    for (const Link& link : Links())
        if (link.target == guid) targeting.push_back(link);
    *operations = Operations(targeting, *base + box.zMin, *base + box.zMax);
    return true;
}

bool Model3D::MeshVolume(const API_Guid& guid, double* prisms, double* graded)
{
    *prisms = *graded = 0.0;
    std::shared_ptr<const MeshSurface> surface;
    double base = 0.0, bottom = 0.0;
    std::vector<GradedOperation> operations;
    if (!MeshGrading(guid, &surface, &base, &bottom, &operations)) return false;
    Cached& cached = CacheOf(guid);

    // A copy of the terrain takes the sum made for its surface.
    if (cached.prismsOf != surface.get() && shared.surface == surface && shared.prismsKnown &&
        shared.prismsBottom == bottom) {
        cached.prisms = shared.prisms;
        cached.prismsOf = surface.get();
        cached.prismsBottom = bottom;
    }
    if (cached.prismsOf != surface.get() || cached.prismsBottom != bottom) {
        double sum = 0.0;
        for (const auto& triangle : surface->triangles) {
            const API_Coord3D& a = surface->vertices[size_t(triangle[0])];
            const API_Coord3D& b = surface->vertices[size_t(triangle[1])];
            const API_Coord3D& c = surface->vertices[size_t(triangle[2])];
            const double area =
                0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            sum += area * ((a.z + b.z + c.z) / 3.0 - bottom);
        }
        cached.prisms = sum;
        cached.prismsOf = surface.get();
        cached.prismsBottom = bottom;
        if (shared.surface == surface) {
            shared.prismsKnown = true;
            shared.prismsBottom = bottom;
            shared.prisms = sum;
        }
    }
    *prisms = cached.prisms;
    if (operations.empty()) return true;

    // The copies of a surface (the calculation's) share its differences.
    if (shared.surface == surface) {
        if (!shared.differences) shared.differences = std::make_shared<Differences>();
        cached.differences = shared.differences;
    } else if (!cached.differences || cached.differences == shared.differences) {
        cached.differences = std::make_shared<Differences>();
    }
    Differences& kept = *cached.differences;
    if (kept.of != surface.get() || kept.base != base) {
        kept = Differences{};
        kept.of = surface.get();
        kept.base = base;
    }
    const auto integrate = [&](UInt32 t, const std::vector<const GradedOperation*>& reaching,
                               UInt64 key) {
        const Differences::Integrated asked{t, key};
        if (const auto found = kept.kept.find(asked); found != kept.kept.end())
            return found->second;
        double value = 0.0;
        if (const auto found = kept.before.find(asked); found != kept.before.end()) {
            value = found->second;
        } else {
            const auto& triangle = surface->triangles[t];
            API_Coord3D absolute[3] = {surface->vertices[size_t(triangle[0])],
                                       surface->vertices[size_t(triangle[1])],
                                       surface->vertices[size_t(triangle[2])]};
            for (API_Coord3D& c : absolute) c.z += base;
            value = GradedDifference(absolute, reaching);
        }
        kept.kept.emplace(asked, value);
        return value;
    };
    const auto fold = [](UInt64 key, const GradedOperation& op) {
        return (key ^ op.identity) * 1099511628211ull + 0x9e3779b97f4a7c15ull;
    };
    std::vector<const GradedOperation*> reaching;
    reaching.reserve(operations.size());

    // Which of the last search's operations these are, in their order, or
    // none when one is new or reaches elsewhere.
    UInt64 present = 0;
    std::vector<size_t> at(kept.operations.size(), operations.size());
    bool among = !kept.operations.empty();
    for (size_t i = 0, j = 0; i < operations.size() && among; ++i, ++j) {
        const GradedOperation& op = operations[i];
        while (j < kept.operations.size() &&
               !(kept.operations[j].identity == op.identity && kept.operations[j].cut == op.cut &&
                 std::memcmp(&kept.operations[j].reach, &op.reach, sizeof op.reach) == 0))
            ++j;
        among = j < kept.operations.size();
        if (among) present |= UInt64(1) << j, at[j] = i;
    }
    if (among && present == kept.summedWith) {
        *graded = kept.sum;
        RememberMeasured(surface, base, operations, *graded);
        return true;
    }
    if (among) {
        // The triangles these reach are among those found, each met by the
        // same of them: only those of an operation removed or back change.
        const UInt64 changed = present ^ kept.summedWith;
        for (UInt64 ops = changed; ops != 0; ops &= ops - 1)
            for (const UInt32 e : kept.byOperation[size_t(std::countr_zero(ops))]) {
                Differences::Reached& r = kept.reached[e];
                const UInt64 with = r.met & present;
                if (with == r.with) continue;
                r.with = with;
                if (with == 0 || with == r.met) {
                    kept.values[e] = with == 0 ? 0.0 : r.whole;
                    continue;
                }
                reaching.clear();
                UInt64 key = 0;
                for (UInt64 bits = with; bits != 0; bits &= bits - 1) {
                    const GradedOperation& op = operations[at[size_t(std::countr_zero(bits))]];
                    reaching.push_back(&op);
                    key = fold(key, op);
                }
                kept.values[e] = integrate(r.triangle, reaching, key);
            }
        // Summed in the surface's order as found; a triangle none of these
        // meets adds +0, which leaves any sum as it is.
        double sum = 0.0;
        for (const double value : kept.values) sum += value;
        kept.summedWith = present;
        kept.sum = sum;
        *graded = sum;
        RememberMeasured(surface, base, operations, *graded);
        return true;
    }

    // Only the triangles a link reaches, in the surface's order.
    std::vector<PlanBox> reaches;
    reaches.reserve(operations.size());
    for (const GradedOperation& op : operations) reaches.push_back(op.reach);
    const bool listed = operations.size() <= 64;
    kept.operations.clear();
    kept.reached.clear();
    kept.values.clear();
    kept.byOperation.assign(listed ? operations.size() : 0, {});
    kept.summedWith = 0;
    kept.before = std::move(kept.kept);
    kept.kept.clear();
    const std::vector<UInt32> found = CellsOf(cached, surface).MeetingAny(reaches);
    const std::vector<char> untouched = Untouched(*surface, base, operations, found);
    for (size_t i = 0; i < found.size(); ++i) {
        // Nothing changes it, with these operations or fewer: +0 is added.
        if (untouched[i]) continue;
        const UInt32 t = found[i];
        const PlanBox box = SurfaceCells::BoxOf(*surface, t);
        reaching.clear();
        UInt64 key = 0, met = 0;
        for (size_t i = 0; i < operations.size(); ++i) {
            const GradedOperation& op = operations[i];
            if (!op.reach.Meets(box)) continue;
            reaching.push_back(&op);
            key = fold(key, op);
            if (listed) met |= UInt64(1) << i;
        }
        if (reaching.empty()) continue;
        const double value = integrate(t, reaching, key);
        if (listed) {
            for (UInt64 bits = met; bits != 0; bits &= bits - 1)
                kept.byOperation[size_t(std::countr_zero(bits))].push_back(
                    UInt32(kept.reached.size()));
            kept.reached.push_back({t, met, met, value});
            kept.values.push_back(value);
        }
        *graded += value;
    }
    if (listed) {
        for (const GradedOperation& op : operations)
            kept.operations.push_back({op.identity, op.cut, op.reach});
        kept.summedWith = (UInt64(1) << (operations.size() - 1) << 1) - 1;
        kept.sum = *graded;
    }
    RememberMeasured(surface, base, operations, *graded);
    return true;
}

void Model3D::RememberMeasured(const std::shared_ptr<const MeshSurface>& ground, double base,
                               const std::vector<GradedOperation>& operations, double change)
{
    std::vector<UInt64> identities;
    for (const GradedOperation& op : operations) identities.push_back(op.identity);
    std::erase_if(measured, [&](const Measured& m) {
        return m.ground.expired() ||
               (m.ground.lock() == ground && m.base == base && m.operations == identities);
    });
    measured.push_back({ground, base, std::move(identities), change});
    if (measured.size() > kMeasuredKept) measured.erase(measured.begin());
}

bool Model3D::MeasuredChange(const API_Guid& guid, double* change, bool* groundMeasured)
{
    *change = 0.0;
    *groundMeasured = false;
    std::shared_ptr<const MeshSurface> surface;
    double base = 0.0, bottom = 0.0;
    std::vector<GradedOperation> operations;
    if (!MeshGrading(guid, &surface, &base, &bottom, &operations) || operations.empty())
        return true;
    std::vector<UInt64> identities;
    for (const GradedOperation& op : operations) identities.push_back(op.identity);
    for (const Measured& m : measured) {
        if (m.ground.lock() != surface || m.base != base) continue;
        *groundMeasured = true;
        if (m.operations == identities) {
            *change = m.change;
            return true;
        }
    }
    return false;
}

double Model3D::GradedChange(const API_Guid& guid)
{
    double prisms = 0.0, graded = 0.0;
    MeshVolume(guid, &prisms, &graded);
    return graded;
}

GSErrCode Model3D::GetElementVolume(const API_Guid* guid, double minOpening, double* volume)
{
    if (GSErrCode err = host.Failures().Check("HostGetElementVolume"))
        return Log("HostGetElementVolume", err);
    if (guid == nullptr || volume == nullptr || !(minOpening >= 0))
        return Log("HostGetElementVolume", APIERR_BADPARS);
    const std::string line = "HostGetElementVolume " + GuidText(*guid);
    if (!host.Elements().StoredRecord(*guid)) return Log(line, APIERR_BADID);
    double prisms = 0.0, graded = 0.0;
    MeshVolume(*guid, &prisms, &graded);
    if (surfaceCancelled) return Log(line, APIERR_CANCEL);
    *volume = prisms + graded;
    return Log(line, NoError);
}

}  // namespace sim
