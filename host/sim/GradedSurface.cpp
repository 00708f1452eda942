#include "GradedSurface.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// A piece is plane enough when its middles lie within 2 cm of the plane
// through its corners, or when what they stray from it amounts to less than
// this volume.
constexpr double kPlaneTolerance = 0.02;
constexpr double kStrayVolume = 0.0005;
constexpr double kSmallestPiece = 0.05;
constexpr int kDeepest = 18;
constexpr double kGridLines = 250.0;

double Cross(const API_Coord3D& a, const API_Coord3D& b, double x, double y)
{
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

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
    bool At(double x, double y, double* z) const
    {
        const Int32 c = Int32(std::floor((x - x0) / cell)), r = Int32(std::floor((y - y0) / cell));
        if (c < 0 || r < 0 || c >= nx || r >= ny) return false;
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
            return true;
        }
        return false;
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

struct Piece {
    API_Coord3D p[3];  // z: the graded height less the ground's
};

class Integrator {
public:
    Integrator(const std::vector<const GradedOperation*>& operations, double groundGradientX,
               double groundGradientY, double groundAt0)
        : operations(operations), gx(groundGradientX), gy(groundGradientY), g0(groundAt0)
    {
    }

    double Difference(double x, double y) const
    {
        const double ground = g0 + gx * x + gy * y;
        return GradedHeight(operations, x, y, ground) - ground;
    }

    double Integrate(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                     int depth) const
    {
        const API_Coord3D ab = Middle(a, b), bc = Middle(b, c), ca = Middle(c, a);
        const double area = 0.5 * std::fabs(Cross(a, b, c.x, c.y));
        const double wide = std::max({Length(a, b), Length(b, c), Length(c, a)});
        bool split = false;
        const double stray =
            std::max({std::fabs(ab.z - 0.5 * (a.z + b.z)), std::fabs(bc.z - 0.5 * (b.z + c.z)),
                      std::fabs(ca.z - 0.5 * (c.z + a.z))});
        const bool plane = !(stray > kPlaneTolerance && stray * area > kStrayVolume);
        if (depth >= kDeepest || !(wide > kSmallestPiece)) {
            // The smallest piece across a step (an upright side): its middles
            // would weigh the step by thirds; sixteen centres weigh it finer.
            if (!plane) return Centres(a, b, c, 2);
        } else {
            split = !plane;
            if (!split) {
                const double cx = (a.x + b.x + c.x) / 3, cy = (a.y + b.y + c.y) / 3;
                for (const GradedOperation* op : operations) {
                    if (!(wide > op->body->Narrowest() / 3)) continue;
                    if (!op->reach.Meets(PlanBox{cx - wide, cy - wide, cx + wide, cy + wide}))
                        continue;
                    if (op->body->BendDistance(cx, cy, wide) <= wide) {
                        split = true;
                        break;
                    }
                }
            }
        }
        if (!split) return area * (ab.z + bc.z + ca.z) / 3;
        return Integrate(a, ab, ca, depth + 1) + Integrate(ab, b, bc, depth + 1) +
               Integrate(ca, bc, c, depth + 1) + Integrate(ab, bc, ca, depth + 1);
    }

private:
    double Centres(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                   int levels) const
    {
        if (levels == 0) {
            const double area = 0.5 * std::fabs(Cross(a, b, c.x, c.y));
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
};

}  // namespace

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

double GradedDifference(const API_Coord3D (&t)[3],
                        const std::vector<const GradedOperation*>& operations)
{
    // The ground's plane: z = g0 + gx x + gy y, taken about the first corner
    // so that large coordinates keep their digits.
    const double det =
        (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
    if (!(std::fabs(det) > 0)) return 0.0;
    const double dz1 = t[1].z - t[0].z, dz2 = t[2].z - t[0].z;
    const double gx = (dz1 * (t[2].y - t[0].y) - dz2 * (t[1].y - t[0].y)) / det;
    const double gy = ((t[1].x - t[0].x) * dz2 - (t[2].x - t[0].x) * dz1) / det;
    const Integrator integrator(operations, gx, gy, t[0].z - gx * t[0].x - gy * t[0].y);
    API_Coord3D corners[3];
    for (int k = 0; k < 3; ++k)
        corners[k] = {t[k].x, t[k].y, GradedHeight(operations, t[k].x, t[k].y, t[k].z) - t[k].z};
    return integrator.Integrate(corners[0], corners[1], corners[2], 0);
}

bool GradeSurface(const MeshPlan& ground, const MeshSurface& groundSurface, double base,
                  const std::vector<GradedOperation>& operations, MeshSurface* graded,
                  MeshWorkspace* workspace)
{
    PlanBox mesh;
    for (const API_Coord3D& v : groundSurface.vertices) mesh.Add(v.x, v.y);
    std::vector<const GradedOperation*> all;
    all.reserve(operations.size());
    PlanBox reached;
    for (const GradedOperation& op : operations) {
        if (!op.reach.Meets(mesh)) continue;
        all.push_back(&op);
        reached.Add(std::max(op.reach.x0, mesh.x0), std::max(op.reach.y0, mesh.y0));
        reached.Add(std::min(op.reach.x1, mesh.x1), std::min(op.reach.y1, mesh.y1));
    }
    const auto gradedAt = [&](const API_Coord3D& p) {
        return GradedHeight(all, p.x, p.y, base + p.z) - base;
    };

    MeshPlan plan;
    plan.contours.reserve(ground.contours.size());
    for (const auto& contour : ground.contours) {
        plan.contours.push_back(contour);
        for (API_Coord3D& p : plan.contours.back()) p.z = gradedAt(p);
    }
    const double step = std::max(mesh.x1 - mesh.x0, mesh.y1 - mesh.y0) / kGridLines;
    const bool grid = !all.empty() && step > 0 && std::isfinite(step);

    // The lines where a body bends go first: where they cross a level line,
    // the added vertex takes their height.
    std::vector<std::vector<API_Coord3D>> bends;
    if (grid) {
        const GroundFinder finder(groundSurface, mesh);
        std::vector<API_Coord3D> run;
        const auto close = [&]() {
            if (run.size() >= 2) bends.push_back(std::move(run));
            run.clear();
        };
        for (const GradedOperation* op : all)
            for (const auto& line : op->body->BendLines()) {
                for (size_t i = 0; i < line.size(); ++i) {
                    const API_Coord3D& a = line[i];
                    const size_t pieces =
                        i + 1 < line.size()
                            ? std::max<size_t>(1, size_t(std::ceil(std::hypot(line[i + 1].x - a.x,
                                                                              line[i + 1].y - a.y) /
                                                                   step)))
                            : 1;
                    for (size_t k = 0; k < pieces; ++k) {
                        const double f = double(k) / double(pieces);
                        API_Coord3D p = a;
                        if (k > 0) {
                            p.x += f * (line[i + 1].x - a.x);
                            p.y += f * (line[i + 1].y - a.y);
                        }
                        double z = 0;
                        if (!finder.At(p.x, p.y, &z)) {
                            close();
                            continue;
                        }
                        p.z = GradedHeight(all, p.x, p.y, base + z) - base;
                        if (run.empty() || run.back().x != p.x || run.back().y != p.y)
                            run.push_back(p);
                    }
                }
                close();
            }
    }

    // The grid's points where an operation reaches, each found in the ground
    // triangle that holds it.
    std::vector<API_Coord3D> points;
    if (grid) {
        const Int64 nx = Int64((mesh.x1 - mesh.x0) / step) + 1;
        const Int64 ny = Int64((mesh.y1 - mesh.y0) / step) + 1;
        std::vector<char> taken(size_t(nx * ny), 0);
        for (const auto& t : groundSurface.triangles) {
            const API_Coord3D& a = groundSurface.vertices[size_t(t[0])];
            const API_Coord3D& b = groundSurface.vertices[size_t(t[1])];
            const API_Coord3D& c = groundSurface.vertices[size_t(t[2])];
            PlanBox box;
            box.Add(a.x, a.y), box.Add(b.x, b.y), box.Add(c.x, c.y);
            if (!box.Meets(reached)) continue;
            const double area = Cross(a, b, c.x, c.y);
            if (!(area > 0)) continue;
            const Int64 i0 = std::max<Int64>(0, Int64(std::ceil((box.x0 - mesh.x0) / step)));
            const Int64 i1 = std::min<Int64>(nx - 1, Int64(std::floor((box.x1 - mesh.x0) / step)));
            const Int64 j0 = std::max<Int64>(0, Int64(std::ceil((box.y0 - mesh.y0) / step)));
            const Int64 j1 = std::min<Int64>(ny - 1, Int64(std::floor((box.y1 - mesh.y0) / step)));
            for (Int64 j = j0; j <= j1; ++j)
                for (Int64 i = i0; i <= i1; ++i) {
                    char& seen = taken[size_t(j * nx + i)];
                    if (seen != 0) continue;
                    const double x = mesh.x0 + double(i) * step, y = mesh.y0 + double(j) * step;
                    const double wa = Cross(b, c, x, y), wb = Cross(c, a, x, y),
                                 wc = Cross(a, b, x, y);
                    if (wa < 0 || wb < 0 || wc < 0) continue;
                    seen = 1;
                    bool near = false;
                    for (const GradedOperation* op : all) near = near || op->reach.Holds(x, y);
                    if (!near) continue;
                    const double z = (wa * a.z + wb * b.z + wc * c.z) / area;
                    points.push_back({x, y, GradedHeight(all, x, y, base + z) - base});
                }
        }
    }

    plan.levelLines.reserve(bends.size() + ground.levelLines.size() + points.size());
    for (auto& line : bends) plan.levelLines.push_back(std::move(line));
    for (const auto& line : ground.levelLines) {
        plan.levelLines.push_back(line);
        for (API_Coord3D& p : plan.levelLines.back()) p.z = gradedAt(p);
    }
    for (const API_Coord3D& p : points) plan.levelLines.push_back({p});
    return TriangulateMesh(plan, graded, workspace);
}

}  // namespace sim
