#include "SimBasinBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

using Face = std::vector<API_Coord3D>;

double Area(const std::vector<API_Coord>& ring)
{
    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& p = ring[i];
        const API_Coord& q = ring[(i + 1) % ring.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return area / 2.0;
}

// A grid of 2 x 2 cells of 10 m, each as two triangles looking up, with
// the heights of its 3 x 3 nodes row by row from the south.
std::vector<Face> Grid(const double (&z)[9])
{
    std::vector<Face> faces;
    auto node = [&](int i, int j) { return API_Coord3D{10.0 * i, 10.0 * j, z[3 * j + i]}; };
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            faces.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1)});
            faces.push_back({node(i, j), node(i + 1, j + 1), node(i, j + 1)});
        }
    return faces;
}

TEST(SimBasinBuilderTest, AreasBelowTheLevelWithTheirHoles)
{
    // A bowl: every border node at 0, the middle at 10. Below 5 lies the
    // whole square but the hexagon round the middle (its six edges cut
    // halfway), a hole.
    const double bowl[9] = {0, 0, 0, 0, 10, 0, 0, 0, 0};
    std::vector<sim::LevelArea> areas = sim::AreasBelowLevel(Grid(bowl), 5.0);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(Area(areas[0].outer), 400.0, 1e-9);
    ASSERT_EQ(areas[0].holes.size(), 1u);
    EXPECT_NEAR(Area(areas[0].holes[0]), -75.0, 1e-9);  // clockwise

    // A pit in the middle: one area round it, none at a level below it.
    const double pit[9] = {10, 10, 10, 10, 0, 10, 10, 10, 10};
    areas = sim::AreasBelowLevel(Grid(pit), 5.0);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_NEAR(Area(areas[0].outer), 75.0, 1e-9);
    EXPECT_TRUE(areas[0].holes.empty());
    EXPECT_TRUE(sim::AreasBelowLevel(Grid(pit), 0.0).empty());

    // Faces that look down (the model's bottom) draw nothing.
    std::vector<Face> down = Grid(pit);
    for (Face& face : down) std::swap(face[1], face[2]);
    EXPECT_TRUE(sim::AreasBelowLevel(down, 5.0).empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
