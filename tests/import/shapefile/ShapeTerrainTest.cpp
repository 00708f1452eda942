/*
 * Checks the way from shapes to terrain elements. Vertices become one list of mesh positions,
 * which is thinned, shifted and clipped; neighbours in a part are then joined into segments, and
 * crossing segments are dropped. The creation tests run the whole way and look at the hotspots,
 * lines and tags in the host. The indexed searches are compared with plain double loops on random
 * data. Global offsets, height and creation flag are shared between tests and have to be put back.
 */
#include "import/shapefile/ShapeTerrain.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "GSArray.h"
#include "HostFixture.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using Coords = std::vector<API_Coord3D>;
using Pairs = std::vector<std::pair<Int32, Int32>>;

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

SHPEntityData PointShape(double x, double y, double z)
{
    SHPEntityData shape;
    shape.shapeType = kShpPointZ;
    shape.x = x;
    shape.y = y;
    shape.z = z;
    return shape;
}

Pairs Segments(const ShpShapeSet& data)
{
    Pairs pairs;
    for (Int32 k = 0; k < data.constraintCount; ++k)
        pairs.push_back({data.constraints[k].from, data.constraints[k].to});
    return pairs;
}

// The positions, thinning, clipping and segments, as the creation makes them.
void Prepare(ShpShapeSet& data)
{
    // The order matters: segments hold indexes into the mesh positions, so they can be built only
    // after thinning and clipping have settled which positions remain.
    CollectShapeMeshCoords(data);
    ThinShapeMeshCoords(data);
    ShiftAndClipMeshCoords(data);
    BuildShapeConstraints(data);
}

class ShapeTerrainTest : public HostTest {
protected:
    void TearDown() override
    {
        // These globals outlive a test, so a leftover offset or height would reach the next one.
        // gOwnElementCreation is not among them; the creation tests clear it themselves.
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        gShapeHeight = kNoShapeHeight;
        ExpectNoLeaks();
    }
};

TEST_F(ShapeTerrainTest, ConsecutiveVerticesOfOnePartBecomeSegments)
{
    const Coords ring = {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}, {0, 10, 1}, {0, 0, 1}};
    const Coords hole = {{4, 4, 1}, {6, 4, 1}, {6, 6, 1}, {4, 4, 1}};
    struct Case {
        const char* name;
        std::vector<SHPEntityData> shapes;
        Int32 positions;
        Pairs segments;
    };
    // Positions are numbered through all shapes, so a missing pair marks a break: with lines of 3
    // and 2 vertices there is no {2, 3}, and with a ring of 5 and a hole of 4 no {4, 5}.
    const Case cases[] = {
        {"lines of 3 and 2",
         {Shape(kShpPolyLine, {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}}),
          Shape(kShpPolyLine, {{{0, 5, 0}, {1, 5, 0}}})},
         5,
         {{0, 1}, {1, 2}, {3, 4}}},
        // The closing edge ends on the repeated first vertex.
        {"ring of 5", {Shape(kShpPolygonZ, {ring})}, 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},
        // A hole is not joined to its outer ring.
        {"ring with hole",
         {Shape(kShpPolygonZ, {ring, hole})},
         9,
         {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {7, 8}}},
        {"points", {PointShape(0, 0, 0), PointShape(5, 5, 0)}, 2, {}},
    };
    for (const Case& c : cases) {
        ShpShapeSet data;
        data.options.withContours = true;
        for (const SHPEntityData& shape : c.shapes) data.entities.Insert(shape, -1);
        Prepare(data);
        EXPECT_EQ(data.meshCoords.Count(), c.positions) << c.name;
        EXPECT_EQ(Segments(data), c.segments) << c.name;
    }

    // Without "with contours" no segments; a degenerate shape gives nothing.
    ShpShapeSet data;
    data.entities.Insert(Shape(kShpPolyLine, {{{0, 0, 0}, {1, 0, 0}}}), -1);
    data.entities.Insert(Shape(kShpPolygon, {ring}), -1);
    // Set by hand, as the ring check is not run here. The ring has area and would otherwise give 5
    // more positions; now only the line's 2 remain.
    data.entities[1].state = kShpDegenerate;
    Prepare(data);
    EXPECT_EQ(data.meshCoords.Count(), 2);
    EXPECT_EQ(data.constraintCount, -1);
    EXPECT_EQ(data.meshCoords[1].shapeIndex, 0);
}

TEST_F(ShapeTerrainTest, ALaterCrossingSegmentIsDropped)
{
    ShpShapeSet data;
    data.options.withContours = true;
    // An X: the second line crosses the first; the third meets it at an end.
    data.entities.Insert(Shape(kShpPolyLine, {{{0, 0, 0}, {10, 10, 0}}}), -1);
    data.entities.Insert(Shape(kShpPolyLine, {{{0, 10, 0}, {10, 0, 0}}}), -1);
    data.entities.Insert(Shape(kShpPolyLine, {{{10, 10, 0}, {20, 0, 0}}}), -1);
    Prepare(data);
    // The second line meets the first at (5, 5) and loses its segment {2, 3}, but its two
    // positions stay, so the third line is still {4, 5}.
    EXPECT_EQ(Segments(data), (Pairs{{0, 1}, {4, 5}}));

    struct Case {
        ShapeSegment a;
        ShapeSegment b;
        bool cross;
    };
    // Touching counts as crossing unless the segments meet at a common end: (5, 0) lies inside the
    // first segment, while (10, 0) ends both.
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, true},
        {{0, 0, 10, 0}, {5, 0, 5, 10}, true},     // touching at an inner point
        {{0, 0, 10, 0}, {10, 0, 10, 10}, false},  // shared end
        {{0, 0, 10, 0}, {0, 1, 10, 1}, false},    // parallel
        {{0, 0, 10, 0}, {11, -1, 11, 1}, false},  // beyond the end
        {{5, -5, 5, 5}, {0, 0, 10, 0}, true},     // a vertical
    };
    for (const Case& c : cases) {
        API_Coord point;
        EXPECT_EQ(ShapeSegmentsCross(c.a, c.b, point), c.cross) << c.a.x1 << "," << c.b.x1;
        if (c.cross) {
            EXPECT_NEAR(point.y, c.a.y1 + (point.x - c.a.x1) * 0.0, 10.0);
        }
    }
    API_Coord point;
    ASSERT_TRUE(ShapeSegmentsCross({0, 0, 10, 10}, {0, 10, 10, 0}, point));
    EXPECT_DOUBLE_EQ(point.x, 5.0);
    EXPECT_DOUBLE_EQ(point.y, 5.0);
}

TEST_F(ShapeTerrainTest, IndexedCrossingRemovalMatchesThePlainScan)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> at(0.0, 100.0);
    std::uniform_real_distribution<double> step(-6.0, 6.0);
    // Long oblique ones first, kept before the short ones that they cross.
    std::vector<ShapeSegment> segments = {{0, 100, 100, 0}, {0, 30, 100, 35}};
    // These reach at most 6 along an axis, while some segments before and after them span the
    // whole field, so the index has to cope with both sizes.
    for (int k = 0; k < 2000; ++k) {
        const double x = at(random), y = at(random);
        segments.push_back({x, y, x + step(random), y + step(random)});
    }
    // A long one and ones sharing ends.
    segments.push_back({0, 0, 100, 100});
    segments.push_back({segments[5].x2, segments[5].y2, 50, 50});
    const std::vector<char> keep = SegmentsToKeep(segments);
    std::vector<char> plain(segments.size(), 1);
    for (size_t a = 0; a < segments.size(); ++a) {
        // A dropped segment drops nothing itself: if a drops b, and b crosses c, then c stays
        // unless a kept one crosses it.
        if (!plain[a]) continue;
        for (size_t b = a + 1; b < segments.size(); ++b) {
            if (!plain[b]) continue;
            const ShapeSegment& s = segments[a];
            const ShapeSegment& t = segments[b];
            if (std::max(s.x1, s.x2) < std::min(t.x1, t.x2) ||
                std::min(s.x1, s.x2) > std::max(t.x1, t.x2) ||
                std::max(s.y1, s.y2) < std::min(t.y1, t.y2) ||
                std::min(s.y1, s.y2) > std::max(t.y1, t.y2))
                continue;
            API_Coord point;
            if (ShapeSegmentsCross(s, t, point)) plain[b] = 0;
        }
    }
    EXPECT_EQ(keep, plain);
    // Makes sure that something was dropped, since two lists of ones would also be equal.
    EXPECT_LT(std::count(keep.begin(), keep.end(), 1), Int32(segments.size()));
}

TEST_F(ShapeTerrainTest, VerticalThinningUsesTheDistanceInSpace)
{
    ShpShapeSet data;
    data.options.verticalThinning = true;
    data.options.minDistance = 25.0;
    // 10 apart in plan, 30 in height: both stay; the same height: the later goes.
    data.entities.Insert(PointShape(0, 0, 0), -1);
    data.entities.Insert(PointShape(10, 0, 30), -1);
    data.entities.Insert(PointShape(0, 10, 0), -1);
    data.entities.Insert(PointShape(200, 0, 0), -1);
    Prepare(data);
    // The first two points are the root of 100 + 900, about 31.6, apart and stay; the third is 10
    // from the first and goes. The cell counts steps of the minimum distance along x: 200 / 25 =
    // 8.
    ASSERT_EQ(data.meshCoords.Count(), 3);
    EXPECT_EQ(data.meshCoords[1].z, 30.0);
    EXPECT_EQ(data.meshCoords[2].x, 200.0);
    EXPECT_EQ(data.meshCoords[2].cellX, 8);

    // Without the flag nothing goes.
    data.options.verticalThinning = false;
    // The shapes still hold all four points, as thinning removed only a mesh position. Clearing
    // keeps the first run's positions out of the new count.
    data.meshCoords.Clear();
    Prepare(data);
    EXPECT_EQ(data.meshCoords.Count(), 4);

    // A thinned vertex leaves no gap in its line's chain.
    ShpShapeSet line;
    line.options.verticalThinning = true;
    line.options.withContours = true;
    line.options.minDistance = 25.0;
    // The vertex at 10 is within 25 of 0 and goes, and 0 and 100 are then joined directly.
    // Clipping behaves otherwise: there the gap stays open.
    line.entities.Insert(Shape(kShpPolyLine, {{{0, 0, 0}, {10, 0, 0}, {100, 0, 0}}}), -1);
    Prepare(line);
    EXPECT_EQ(line.meshCoords.Count(), 2);
    EXPECT_EQ(Segments(line), (Pairs{{0, 1}}));
}

TEST_F(ShapeTerrainTest, IndexedVerticalThinningMatchesThePlainScanAlsoOnWideGrids)
{
    std::mt19937 random(5);
    struct Case {
        double extent;
        double minDistance;
    };
    // The second grid has more than 32767 cells along x.
    for (const Case& c : {Case{100.0, 4.0}, Case{100000.0, 0.002}}) {
        std::uniform_real_distribution<double> at(0.0, c.extent);
        std::uniform_real_distribution<double> near(-c.minDistance, c.minDistance);
        TQ_List<SHPMeshCoord> coords;
        for (int k = 0; k < 1500; ++k) {
            SHPMeshCoord coord;
            // Every third position is the one before it, moved a little in plan at the same
            // height. This supplies near pairs on the wide grid; a move along both axes can still
            // exceed the distance, so not all of them go.
            if (k % 3 == 2) {
                coord = coords[k - 1];
                coord.x += near(random);
                coord.y += near(random);
            } else {
                coord.x = at(random);
                coord.y = at(random) / 1000.0;
                coord.z = at(random) / 1000.0;
            }
            coords.Insert(coord, -1);
        }
        // Also writes the cells into the list, where they are read below: 100000 / 0.002 gives up
        // to 50 million cells along x, far beyond a 16-bit index.
        const std::vector<char> keep = MeshCoordsToKeep(coords, c.minDistance);
        std::vector<char> plain(size_t(coords.Count()), 1);
        for (Int32 i = 0; i < coords.Count(); ++i) {
            if (!plain[size_t(i)]) continue;
            for (Int32 j = i + 1; j < coords.Count(); ++j) {
                const double dx = coords[i].x - coords[j].x, dy = coords[i].y - coords[j].y,
                             dz = coords[i].z - coords[j].z;
                if (dx * dx + dy * dy + dz * dz < c.minDistance * c.minDistance)
                    plain[size_t(j)] = 0;
            }
        }
        EXPECT_EQ(keep, plain) << c.extent;
        Int32 widest = 0;
        for (Int32 i = 0; i < coords.Count(); ++i) widest = std::max(widest, coords[i].cellX);
        if (c.extent > 1000.0) {
            EXPECT_GT(widest, 32767);
        }
    }
}

TEST_F(ShapeTerrainTest, TheAreaClipsPositionsAndNoSegmentJumpsTheGap)
{
    ShpShapeSet data;
    data.options.withContours = true;
    data.options.limitedImport = true;
    // The area is in the coordinates of the shapes, before the shift: 110 lies in 100 to 130 and
    // becomes 110 - 100 = 10.
    data.options.offsetX = 100.0;
    data.options.offsetY = 0.0;
    data.options.areaXMin = 100.0;
    data.options.areaXMax = 130.0;
    data.options.areaYMin = -1.0;
    data.options.areaYMax = 1.0;
    // 110 and 120 inside, 140 outside, 130 on the border (within 1e-7).
    data.entities.Insert(
        Shape(kShpPolyLine,
              {{{110, 0, 1}, {120, 0, 2}, {140, 0, 3}, {130.00000005, 0, 4}, {120, 0.5, 5}}}),
        -1);
    Prepare(data);
    ASSERT_EQ(data.meshCoords.Count(), 4);
    EXPECT_EQ(data.meshCoords[0].x, 10.0);
    EXPECT_NEAR(data.meshCoords[2].x, 30.0, 1e-6);
    // 120 and 130 were not neighbours before the clipping.
    EXPECT_EQ(Segments(data), (Pairs{{0, 1}, {2, 3}}));
}

class ShapeCreationTest : public ShapeTerrainTest {
protected:
    static void Fill(ShpShapeSet& data)
    {
        // One line of 5 vertices gives 5 points and 4 segments, the totals the tests count on. The
        // heights fall to 10 in the middle and rise again, so the lowest is neither first nor
        // last.
        data.options.withContours = true;
        data.pointSettings.pen = 5;
        data.pointSettings.layer = 1;
        data.pointSettings.counter = 17;
        data.constraintPen = 9;
        data.constraintLayer = 1;
        data.constraintLineType = 1;
        data.entities.Insert(
            Shape(kShpPolyLineZ,
                  {{{0, 0, 12}, {10, 0, 11}, {20, 0, 10}, {30, 0, 11}, {40, 0, 12}}}),
            -1);
    }
};

TEST_F(ShapeCreationTest, TaggedPointsAndConstraintLinesAreCreated)
{
    // Starts above the lowest vertex, so the creation has to bring it down to 10.0.
    gShapeHeight = 10.5;
    ShpShapeSet data;
    Fill(data);
    EXPECT_TRUE(CreateShapeTerrainElements(data));
    const std::vector<API_Element> points = ElementsOfType(API_HotspotID);
    const std::vector<API_Element> lines = ElementsOfType(API_LineID);
    ASSERT_EQ(points.size(), 5u);
    ASSERT_EQ(lines.size(), 4u);
    ElementTag tag;
    // The hotspot is checked in plan only; the height 10 of the third vertex is found in the tag.
    ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, points[2]));
    EXPECT_EQ(tag.value, 10.0);
    EXPECT_EQ(points[2].hotspot.position.x, 20.0);
    EXPECT_EQ(points[2].hotspot.pen, 5);
    EXPECT_TRUE(tag.Read(TagKind::ConstraintLine, lines[3]));
    EXPECT_EQ(lines[3].line.begin.x, 30.0);
    EXPECT_EQ(lines[3].line.end.x, 40.0);
    EXPECT_EQ(lines[3].line.pen, 9);
    EXPECT_EQ(gShapeHeight, 10.0);
    EXPECT_TRUE(gOwnElementCreation);
    gOwnElementCreation = false;
}

TEST_F(ShapeCreationTest, SharedVerticesGiveOnePointAPositionAndEachLineOnce)
{
    // Two lines closing a square through shared ends, and a third that runs
    // back along an edge of the first, one end a hair off the corner.
    ShpShapeSet data;
    data.options.withContours = true;
    data.pointSettings.layer = 1;
    data.constraintLayer = 1;
    data.entities.Insert(Shape(kShpPolyLineZ, {{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}}}), -1);
    data.entities.Insert(Shape(kShpPolyLineZ, {{{10, 10, 3}, {0, 10, 4}, {0, 0, 1}}}), -1);
    // The three lines have 8 vertices at 4 corners and 2 + 2 + 1 segments. This last one repeats
    // the edge from (10, 0) to (10, 10), so 4 lines remain; 1e-8 off the corner still counts as
    // the same position, and the earlier exact one stands.
    data.entities.Insert(Shape(kShpPolyLineZ, {{{10, 10 + 1e-8, 3}, {10, 0, 2}}}), -1);
    EXPECT_TRUE(CreateShapeTerrainElements(data));

    std::vector<std::pair<double, double>> points;
    for (const API_Element& e : ElementsOfType(API_HotspotID))
        points.push_back({e.hotspot.position.x, e.hotspot.position.y});
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{0, 0}, {0, 10}, {10, 0}, {10, 10}}));
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 4u);
    gOwnElementCreation = false;
}

TEST_F(ShapeCreationTest, AFailureStopsTheStageAndIsReported)
{
    struct Case {
        const char* operation;
        int nth;
        size_t points;
        size_t lines;
    };
    // What was made before the failure stays. The second defaults call fails before any point
    // exists; the third creation leaves 2 points; the seventh comes after 5 points and 1 line, so
    // it is the second line.
    for (const Case& c : {Case{"HostGetElementDefaults", 2, 0, 0},
                          Case{"HostCreateElement", 3, 2, 0}, Case{"HostCreateElement", 7, 5, 1}}) {
        ShpShapeSet data;
        Fill(data);
        host.Failures().FailNthCall(c.operation, c.nth, APIERR_GENERAL);
        EXPECT_FALSE(CreateShapeTerrainElements(data)) << c.operation << c.nth;
        EXPECT_EQ(ElementsOfType(API_HotspotID).size(), c.points) << c.operation << c.nth;
        EXPECT_EQ(ElementsOfType(API_LineID).size(), c.lines) << c.operation << c.nth;
        // When the defaults fail the flag stays down; once elements were made it is up, even
        // though the run failed.
        EXPECT_EQ(gOwnElementCreation, c.points > 0);
        // Lifts the planned failure before the cleanup, which calls the host too; the elements
        // must go so that the next case counts from zero.
        host.Failures().Reset();
        for (Int32 type : {Int32(API_HotspotID), Int32(API_LineID)}) {
            GS::Array<API_Guid> made;
            HostGetElementList(type, &made);
            HostDeleteElements(made);
        }
        gOwnElementCreation = false;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
