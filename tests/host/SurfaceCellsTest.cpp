// The cells over a surface's triangles against a plain scan of every
// triangle's box.

#include "SurfaceCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

// A jittered grid of n x n squares, each halved, over [0, side]^2.
std::shared_ptr<sim::MeshSurface> JitteredGrid(int n, double side, unsigned seed)
{
    auto surface = std::make_shared<sim::MeshSurface>();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    const double step = side / n;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool inside = i > 0 && i < n && j > 0 && j < n;
            surface->vertices.push_back({(i + (inside ? jitter(random) : 0.0)) * step,
                                         (j + (inside ? jitter(random) : 0.0)) * step, 0.0});
        }
    const auto at = [n](int i, int j) { return Int32(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            surface->triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            surface->triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return surface;
}

// The grid with long slivers fanned from a corner over its west side: boxes
// spanning many cells beside boxes within one.
std::shared_ptr<sim::MeshSurface> GridWithFan(int n, double side, unsigned seed)
{
    auto surface = JitteredGrid(n, side, seed);
    const Int32 apex = Int32(surface->vertices.size());
    surface->vertices.push_back({-side, -side, 0.0});
    for (int j = 0; j < n; ++j)
        surface->triangles.push_back({apex, Int32((j + 1) * (n + 1)), Int32(j * (n + 1))});
    return surface;
}

std::vector<UInt32> Scanned(const sim::MeshSurface& surface, const std::vector<sim::PlanBox>& boxes)
{
    std::vector<UInt32> found;
    for (size_t t = 0; t < surface.triangles.size(); ++t) {
        sim::PlanBox box;
        for (Int32 v : surface.triangles[t])
            box.Add(surface.vertices[size_t(v)].x, surface.vertices[size_t(v)].y);
        if (std::any_of(boxes.begin(), boxes.end(),
                        [&](const sim::PlanBox& b) { return b.Meets(box); }))
            found.push_back(UInt32(t));
    }
    return found;
}

}  // namespace

TEST(SurfaceCellsTest, FindsWhatAScanOfEveryTriangleFinds)
{
    // Indexed and not; small boxes through the cells, large ones (up to the
    // whole surface) by the pass over every triangle; one box to nine,
    // beyond the seven whose sides each vertex keeps.
    for (const auto& surface : {JitteredGrid(40, 400.0, 7), GridWithFan(40, 400.0, 5)})
        for (const bool indexed : {true, false}) {
            const sim::SurfaceCells cells(surface, indexed);
            EXPECT_EQ(cells.Indexed(), indexed);
            std::mt19937 random(11);
            std::uniform_real_distribution<double> at(-450.0, 450.0), size(0.0, 120.0);
            for (int round = 0; round < 300; ++round) {
                std::vector<sim::PlanBox> boxes;
                const double scale = round % 3 == 2 ? 6.0 : 1.0;
                for (int k = round % 9; k >= 0; --k) {
                    const double x = at(random), y = at(random);
                    boxes.push_back({x, y, x + scale * size(random), y + scale * size(random)});
                }
                EXPECT_EQ(cells.MeetingAny(boxes), Scanned(*surface, boxes))
                    << "round " << round << (indexed ? " indexed" : "");
            }
        }
}

TEST(SurfaceCellsTest, BoxesOnEdgesBeyondAndUnboundedAreMetAsAScanMeetsThem)
{
    auto surface = JitteredGrid(10, 100.0, 3);
    // A triangle with a corner of NaN, which its box leaves out.
    surface->vertices.push_back({std::numeric_limits<double>::quiet_NaN(), 50.0, 0.0});
    surface->triangles.push_back({0, 1, Int32(surface->vertices.size() - 1)});
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::vector<sim::PlanBox>> cases = {
        {},                                  // nothing asked
        {{100, 100, 100, 100}},              // the far corner alone
        {{-10, 40, 0, 60}},                  // touching the west outline
        {{200, 200, 300, 300}},              // beyond the surface
        {{-inf, -inf, inf, inf}},            // everything
        {{nan, 0, 10, 10}},                  // no box
        {sim::PlanBox{}},                    // empty
        {{0, 0, 30, 30}, {20, 20, 50, 50}},  // overlapping: each triangle once
    };
    for (const bool indexed : {true, false}) {
        const sim::SurfaceCells cells(surface, indexed);
        for (size_t c = 0; c < cases.size(); ++c)
            EXPECT_EQ(cells.MeetingAny(cases[c]), Scanned(*surface, cases[c]))
                << "case " << c << (indexed ? " indexed" : "");
    }
}

}  // namespace LV_TEST_UNIT
