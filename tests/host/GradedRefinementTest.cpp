// The display surface as a refinement of the graded height, step by step,
// against plain computations of the test's own: the bodies written out here.

#include "GradedSurfaceSteps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

using sim::GradedOperation;
using sim::PartBody;

// The ground: a plane rising east and north.
double Ground(double x, double y)
{
    return 100 + 0.08 * x + 0.03 * y;
}

// A bumpy ground on few points: wide triangles that bend at their edges.
double Bumpy(double x, double y)
{
    return 100 + 6 * std::sin(x / 23) + 4 * std::cos(y / 17);
}

// The 200 m square on a ground, with its inner points.
sim::MeshSurface Over(double (*ground)(double, double), const std::vector<API_Coord>& inner)
{
    sim::MeshPlan plan;
    plan.contours.push_back({{0, 0, ground(0, 0)},
                             {200, 0, ground(200, 0)},
                             {200, 200, ground(200, 200)},
                             {0, 200, ground(0, 200)}});
    for (const API_Coord& p : inner) plan.levelLines.push_back({{p.x, p.y, ground(p.x, p.y)}});
    sim::MeshSurface surface;
    EXPECT_TRUE(sim::TriangulateMesh(plan, &surface));
    return surface;
}

// The plane ground on a few points.
sim::MeshSurface PlaneGround()
{
    std::vector<API_Coord> inner;
    for (int i = 1; i < 10; ++i) inner.push_back({20.0 * i + 3, 17.0 * i + 5});
    return Over(Ground, inner);
}

// The bumpy ground on a skewed 7 x 7 lattice.
sim::MeshSurface BumpyGround()
{
    std::vector<API_Coord> inner;
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) inner.push_back({13.0 + 27 * i + 3 * j, 11.0 + 26 * j + 2 * i});
    return Over(Bumpy, inner);
}

std::vector<GradedOperation> CutThenFill(const std::shared_ptr<PartBody>& body)
{
    std::vector<GradedOperation> ops(2);
    ops[0].body = body, ops[0].cut = true, ops[0].identity = 1;
    ops[1].body = body, ops[1].cut = false, ops[1].identity = 2;
    sim::SetReaches(ops, 90, 130);
    return ops;
}

// A yard level at 110 m over [70, 130] x [80, 120], cut at 60 and fill at
// 45 degrees.
struct Yard {
    double tanCut = std::tan(60 * M_PI / 180), tanFill = 1.0;
    std::shared_ptr<PartBody> Body() const
    {
        return PartBody::Platform({{70, 80}, {130, 80}, {130, 120}, {70, 120}}, 110.0, {0, 0},
                                  {0, 0}, tanCut, tanFill);
    }
};

// Whether every neighbour link of the refinement's triangles is answered
// by the neighbour, across the same two corners.
bool Linked(const sim::grading::Refinement& r)
{
    const auto& tris = r.Triangles();
    for (size_t t = 0; t < tris.size(); ++t)
        for (size_t k = 0; k < 3; ++k) {
            const Int32 n = tris[t].n[k];
            if (n < 0) continue;
            const Int32 a = tris[t].v[k], b = tris[t].v[(k + 1) % 3];
            bool back = false;
            for (size_t j = 0; j < 3; ++j)
                back = back || (tris[size_t(n)].n[j] == Int32(t) && tris[size_t(n)].v[j] == b &&
                                tris[size_t(n)].v[(j + 1) % 3] == a);
            if (!back) return false;
        }
    return true;
}

// Whether the plan point lies on an edge of the refinement's triangles
// (or at a vertex), not inside one.
bool OnAnEdge(const sim::grading::Refinement& r, double x, double y)
{
    for (const auto& t : r.Triangles()) {
        const API_Coord3D& a = r.Points()[size_t(t.v[0])];
        const API_Coord3D& b = r.Points()[size_t(t.v[1])];
        const API_Coord3D& c = r.Points()[size_t(t.v[2])];
        const auto side = [&](const API_Coord3D& p, const API_Coord3D& q) {
            return ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) /
                   std::hypot(q.x - p.x, q.y - p.y);
        };
        if (side(a, b) > 1e-6 && side(b, c) > 1e-6 && side(c, a) > 1e-6) return false;
    }
    return true;
}

TEST(GradedRefinementTest, TakingTheReachedTrianglesLinksThemAcrossTheGroundsEdges)
{
    const sim::MeshSurface ground = PlaneGround();
    const Yard yard;
    const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    sim::grading::Refinement r(ground, 0.0, ops);
    ASSERT_TRUE(r.Reaches());
    r.TakeReached();
    // Every ground triangle whose box meets a reach, and only those.
    size_t reached = 0;
    for (const auto& t : ground.triangles) {
        sim::PlanBox box;
        for (Int32 v : t) box.Add(ground.vertices[size_t(v)].x, ground.vertices[size_t(v)].y);
        reached += ops[0].reach.Meets(box) || ops[1].reach.Meets(box);
    }
    EXPECT_EQ(r.Triangles().size(), reached);
    EXPECT_TRUE(Linked(r));
    double z = 0;
    ASSERT_TRUE(r.GroundAt(100.3, 100.2, &z));
    EXPECT_NEAR(z, Ground(100.3, 100.2), 1e-9);
}

TEST(GradedRefinementTest, ASegmentGoesInAsAChainOfEdgesAcrossWhatItMeets)
{
    const sim::MeshSurface ground = BumpyGround();
    const Yard yard;
    const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    // Across several ground triangles, then back along part of itself and
    // through a vertex it made.
    r.InsertLine({{61.3, 72.1, 0}, {139.7, 127.9, 0}, {100.5, 100.0, 0}});
    r.InsertLine({{61.3, 127.9, 0}, {139.7, 72.1, 0}});
    EXPECT_TRUE(Linked(r));
    for (double f = 0; f <= 1; f += 0.01) {
        EXPECT_TRUE(OnAnEdge(r, 61.3 + f * 78.4, 72.1 + f * 55.8)) << f;
        EXPECT_TRUE(OnAnEdge(r, 61.3 + f * 78.4, 127.9 - f * 55.8)) << f;
    }
}

TEST(GradedRefinementTest, TheLinesGoInAndAStepGoesInAsItsTwoOffsets)
{
    const sim::MeshSurface ground = PlaneGround();
    // The yard's border bends the height: its sides go in themselves.
    {
        const Yard yard;
        const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
        sim::grading::Refinement r(ground, 0.0, ops);
        r.TakeReached();
        r.InsertLines();
        EXPECT_TRUE(Linked(r));
        EXPECT_TRUE(r.Steps().empty());
        for (double f = 0.01; f < 1; f += 0.02) {
            EXPECT_TRUE(OnAnEdge(r, 70 + 60 * f, 80)) << f;
            EXPECT_TRUE(OnAnEdge(r, 130, 80 + 40 * f)) << f;
        }
    }
    // A raised strip's sides step it: not the sides themselves but lines
    // 4 mm to either side of them go in.
    const auto raised = [](double x, double y) { return API_Coord3D{x, y, Ground(x, y) + 0.3}; };
    const auto strip = PartBody::Strip({raised(30, 150.3), raised(170, 160.3)},
                                       {raised(30, 149.7), raised(170, 159.7)}, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone, PartBody::kNone);
    const std::vector<GradedOperation> ops = CutThenFill(strip);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    for (double f = 0.01; f < 1; f += 0.02) {
        const double x = 30 + 140 * f, y = 150.3 + 10 * f, nx = -10 / 140.36, ny = 140 / 140.36;
        EXPECT_TRUE(OnAnEdge(r, x + 0.004 * nx, y + 0.004 * ny)) << f;
        EXPECT_TRUE(OnAnEdge(r, x - 0.004 * nx, y - 0.004 * ny)) << f;
        EXPECT_TRUE(r.NearStep(x, y));
        EXPECT_FALSE(r.NearStep(x + 0.1 * nx, y + 0.1 * ny));
    }
    EXPECT_FALSE(r.Steps().empty());
}

TEST(GradedRefinementTest, RefiningLeavesEveryTriangleWithinTheToleranceAndEmittingJoinsTheGround)
{
    const sim::MeshSurface ground = BumpyGround();
    const Yard yard;
    const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    r.Refine();
    EXPECT_TRUE(Linked(r));
    // Every triangle at nine points inside, against the yard written out
    // here on the bumpy ground's own plane there.
    double worst = 0;
    for (const auto& t : r.Triangles()) {
        const API_Coord3D* p[3];
        for (int k = 0; k < 3; ++k) p[k] = &r.Points()[size_t(t.v[size_t(k)])];
        // A triangle of no area shows nothing.
        const double area =
            (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
        if (!(area > 1e-9)) continue;
        for (int i = 1; i < 4; ++i)
            for (int j = 1; i + j < 5; ++j) {
                const double wa = i / 5.0, wb = j / 5.0, wc = 1 - wa - wb;
                const double x = wa * p[0]->x + wb * p[1]->x + wc * p[2]->x;
                const double y = wa * p[0]->y + wb * p[1]->y + wc * p[2]->y;
                const double g = wa * p[0]->z + wb * p[1]->z + wc * p[2]->z;
                const double dx = std::max({70 - x, 0.0, x - 130}),
                             dy = std::max({80 - y, 0.0, y - 120});
                const double d = std::hypot(dx, dy);
                const double want =
                    std::max(std::min(g, 110 + d * yard.tanCut), 110 - d * yard.tanFill);
                const double drawn =
                    wa * r.Height(t.v[0]) + wb * r.Height(t.v[1]) + wc * r.Height(t.v[2]);
                worst = std::max(worst, std::fabs(drawn - want));
            }
    }
    EXPECT_LT(worst, 0.01);
    sim::MeshSurface graded;
    r.Emit(&graded);
    // The ground's triangles the yard does not reach come first, as they are.
    size_t kept = 0;
    while (kept < graded.triangles.size() && kept < ground.triangles.size() &&
           graded.triangles[kept] == ground.triangles[kept])
        ++kept;
    EXPECT_GT(kept, 0u);
    EXPECT_GT(graded.triangles.size(), ground.triangles.size());
}

}  // namespace

}  // namespace LV_TEST_UNIT
