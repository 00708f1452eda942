/*
 * Checks the passes that prepare a set of shapes for import: thinning line vertices, thinning
 * point shapes, judging polygon rings and framing the shapes in a box. Small builders make the
 * shapes in memory, so no shapefile is read. The thinning, ring and box tests let a pass change a
 * ShpShapeSet in place and read the result back from the same set. The import options come last,
 * as they take up the counts and limits found before.
 */
#include "import/shapefile/ShapeData.h"

#include <random>
#include <vector>

#include "HostFixture.h"
#include "SimReport.h"

namespace LV_TEST_UNIT {

namespace {

using Coords = std::vector<API_Coord3D>;

SHPEntityData Shape(UInt32 type, const std::vector<Coords>& parts)
{
    SHPEntityData shape;
    shape.shapeType = type;
    for (const Coords& coords : parts) {
        SHPPolyData part;
        for (const API_Coord3D& c : coords) part.points.Insert(c, -1);
        shape.parts.Insert(part, -1);
    }
    return shape;
}

SHPEntityData PointShape(double x, double y, UInt32 type = kShpPointZ)
{
    SHPEntityData shape;
    shape.shapeType = type;
    shape.x = x;
    shape.y = y;
    return shape;
}

std::vector<double> Xs(const SHPPolyData& part)
{
    std::vector<double> xs;
    for (Int32 k = 0; k < part.points.Count(); ++k) xs.push_back(part.points[k].x);
    return xs;
}

// Derives the height from x, so a height shows which vertex it came with: x 30 has z 3.
Coords Row(std::vector<double> xs)
{
    Coords coords;
    for (double x : xs) coords.push_back({x, 0.0, x / 10.0});
    return coords;
}

class ShapeDataTest : public HostTest {
protected:
    // Runs after the test body has ended, when its local shape sets are already destroyed, so
    // whatever they failed to release counts as a leak.
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(ShapeDataTest, LineVerticesAreThinnedAndRingsKept)
{
    struct Case {
        UInt32 type;
        double minDistance;
        std::vector<double> in;
        std::vector<double> out;
    };
    // The distance is measured from the last kept vertex, not from the previous one. A minimum of
    // 0.0005 is too small to thin at all, so vertices 0.0001 apart stay.
    const Case cases[] = {
        // 30 is the first farther than 25 from 0; 50 is added as the end.
        {kShpPolyLine, 25.0, {0, 10, 20, 30, 40, 50}, {0, 30, 50}},
        {kShpPolyLineZ, 25.0, {0, 10, 20, 30, 40, 50}, {0, 30, 50}},
        // The end within 1e-5 of the last kept vertex is not added twice.
        {kShpPolyLine, 25.0, {0, 10, 30, 30.000001}, {0, 30}},
        // Exactly the minimum distance is not farther.
        {kShpPolyLine, 25.0, {0, 25, 26}, {0, 26}},
        {kShpPolygon, 25.0, {0, 10, 20, 30, 0}, {0, 10, 20, 30, 0}},
        {kShpPolygonZ, 25.0, {0, 10, 20, 30, 0}, {0, 10, 20, 30, 0}},
        {kShpPolyLine, 0.0005, {0, 0.0001, 0.0002}, {0, 0.0001, 0.0002}},
        // An empty part stays empty.
        {kShpPolyLine, 25.0, {}, {}},
    };
    for (const Case& c : cases) {
        ShpShapeSet data;
        data.options.minDistance = c.minDistance;
        data.entities.Insert(Shape(c.type, {Row(c.in)}), -1);
        FilterNearVertices(data);
        EXPECT_EQ(Xs(data.entities[0].parts[0]), c.out) << c.type << " " << c.in.size();
    }
    // Heights travel with their vertices.
    ShpShapeSet data;
    data.options.minDistance = 25.0;
    data.entities.Insert(Shape(kShpPolyLineZ, {Row({0, 10, 20, 30, 40, 50})}), -1);
    FilterNearVertices(data);
    EXPECT_EQ(data.entities[0].parts[0].points[1].z, 3.0);
    EXPECT_FALSE(host.Reports().ProgressOpen());
}

TEST_F(ShapeDataTest, NearPointShapesGoAndPointsMoveBehindTheOtherShapes)
{
    ShpShapeSet data;
    data.options.minDistance = 25.0;
    for (int i = 0; i < 8; ++i) data.entities.Insert(PointShape(10.0 * i, 0.0), -1);
    data.entities.Insert(Shape(kShpPolyLine, {Row({0, 100})}), 3);
    RemoveNearPoints(data);
    // Of the points at 0 to 70, 10 and 20 are within 25 of 0, 40 and 50 within 25 of 30, and 70
    // within 25 of 60; three points and the line are left.
    ASSERT_EQ(data.entities.Count(), 4);
    EXPECT_EQ(data.entities[0].shapeType, kShpPolyLine);
    // The 1st, 4th and 7th points remain.
    EXPECT_EQ(data.entities[1].x, 0.0);
    EXPECT_EQ(data.entities[2].x, 30.0);
    EXPECT_EQ(data.entities[3].x, 60.0);
    EXPECT_EQ(host.Reports().Phases().size(), 3u);

    // Below 0.001 nothing is thinned or moved.
    ShpShapeSet kept;
    kept.options.minDistance = 0.0005;
    kept.entities.Insert(PointShape(0, 0), -1);
    kept.entities.Insert(PointShape(0, 0), -1);
    kept.entities.Insert(Shape(kShpPolyLine, {Row({0, 1})}), -1);
    RemoveNearPoints(kept);
    EXPECT_EQ(kept.entities.Count(), 3);
    EXPECT_EQ(kept.entities[2].shapeType, kShpPolyLine);

    // Shapes with parts between the points keep their order and their
    // vertices; the dropped points leave nothing behind (the fixture's check).
    {
        ShpShapeSet mixed;
        mixed.options.minDistance = 25.0;
        mixed.entities.Insert(PointShape(0, 0), -1);
        mixed.entities.Insert(Shape(kShpPolyLine, {Row({1, 2})}), -1);
        mixed.entities.Insert(PointShape(5, 0), -1);
        mixed.entities.Insert(Shape(kShpPolyLine, {Row({3, 4, 5})}), -1);
        mixed.entities.Insert(PointShape(100, 0), -1);
        mixed.entities.Insert(Shape(kShpPolyLine, {Row({6})}), -1);
        RemoveNearPoints(mixed);
        ASSERT_EQ(mixed.entities.Count(), 5);
        EXPECT_EQ(Xs(mixed.entities[0].parts[0]), (std::vector<double>{1, 2}));
        EXPECT_EQ(Xs(mixed.entities[1].parts[0]), (std::vector<double>{3, 4, 5}));
        EXPECT_EQ(Xs(mixed.entities[2].parts[0]), (std::vector<double>{6}));
        EXPECT_EQ(mixed.entities[3].x, 0.0);
        EXPECT_EQ(mixed.entities[4].x, 100.0);
    }
}

TEST_F(ShapeDataTest, IndexedPointThinningMatchesThePlainScan)
{
    std::mt19937 random(7);
    for (double minDistance : {0.5, 3.0, 25.0}) {
        std::uniform_real_distribution<double> at(-50.0, 50.0);
        std::vector<API_Coord> points(3000);
        for (API_Coord& p : points) p = {at(random), at(random)};
        // Exact distances and repeated points too.
        points[10] = {points[9].x + minDistance, points[9].y};
        // A repeated point is dropped whether or not its twin was kept: either the twin itself, at
        // distance 0, or the point that dropped the twin is near it.
        points[20] = points[19];
        const std::vector<char> keep = NearPointsToKeep(points, minDistance);
        // Holds the indexes kept so far, the only points a new one is compared with. With distance
        // 25, points at 0, 20 and 40 keep 0 and 40, since 20 is already gone when 40 is judged.
        std::vector<size_t> plain;
        for (size_t i = 0; i < points.size(); ++i) {
            bool near = false;
            for (size_t j : plain) {
                const double dx = points[i].x - points[j].x, dy = points[i].y - points[j].y;
                if (dx * dx + dy * dy < minDistance * minDistance) near = true;
            }
            if (!near) plain.push_back(i);
        }
        std::vector<size_t> indexed;
        for (size_t i = 0; i < keep.size(); ++i)
            if (keep[i]) indexed.push_back(i);
        EXPECT_EQ(indexed, plain) << minDistance;
    }
}

TEST_F(ShapeDataTest, DegenerateRingsAreCountedAndTheBoxFramesTheShapes)
{
    ShpShapeSet data;
    const Coords square = {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}, {0, 0, 0}};
    const Coords flat = {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {0, 0, 0}};
    // Parts are counted, not shapes: the two flat rings of this one polygon give the degenerate
    // count of 2, and its good square does not save the shape from being marked.
    data.entities.Insert(Shape(kShpPolygonZ, {square, flat, flat}), -1);
    data.entities.Insert(Shape(kShpPolygon, {square}), -1);
    // A line of no area is no ring.
    data.entities.Insert(Shape(kShpPolyLine, {flat}), -1);
    data.entities.Insert(PointShape(-5, 20), -1);
    // A ring crossing itself is to be corrected; the flat rings fold back on
    // themselves and count too, but stay degenerate.
    const Coords bowTie = {{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 4, 0}, {0, 0, 0}};
    // The 4 in the last corner matters: the edges cross near (2.86, 2.86), yet the signed area is
    // 30 in size. With 10 there the two loops would cancel to 0 and the ring would have no area.
    data.entities.Insert(Shape(kShpPolygon, {bowTie}), -1);
    CheckPolygonParts(data);
    EXPECT_EQ(data.degenerateCount, 2u);
    EXPECT_EQ(data.crossingCount, 3u);
    EXPECT_EQ(data.importableCount, 3u);
    EXPECT_EQ(data.entities[0].state, kShpDegenerate);
    EXPECT_EQ(data.entities[1].state, 0);
    EXPECT_EQ(data.entities[2].state, 0);
    EXPECT_EQ(data.entities[4].state, kShpToCorrect);

    ShapeBoundingBox(data, false);
    EXPECT_EQ(data.xMin, 0.0);
    EXPECT_EQ(data.yMax, 10.0);
    ShapeBoundingBox(data, true);
    EXPECT_EQ(data.xMin, -5.0);
    EXPECT_EQ(data.yMax, 20.0);
    // Must follow both passes: the options repeat the counts of the ring check and the limits of
    // the latest box. The distance of 25 is not set in this test, so it is the default.
    InitShpImportOptions(data, nullptr);
    EXPECT_EQ(data.options.shapeCount, 5u);
    EXPECT_EQ(data.options.importableCount, 3u);
    EXPECT_EQ(data.options.toCorrectCount, 3u);
    EXPECT_EQ(data.options.areaXMin, -5.0);
    EXPECT_EQ(data.options.dataYMax, 20.0);
    EXPECT_EQ(data.options.minDistance, 25.0);

    // No shapes: the empty box.
    ShpShapeSet empty;
    ShapeBoundingBox(empty, true);
    // An empty box is inverted, its minimum above its maximum. The comparison is exact, so the
    // literal matters: DBL_MAX is slightly larger and would fail here.
    EXPECT_EQ(empty.xMin, 1.79769313486231e308);
    EXPECT_EQ(empty.xMax, -1.79769313486231e308);
}

}  // namespace

}  // namespace LV_TEST_UNIT
