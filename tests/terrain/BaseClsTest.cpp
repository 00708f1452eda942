/*
 * Checks how BaseCls turns host elements into its own point, segment, side and prim lists, and how
 * it loads a terrain mesh. A test describes a polygon as a Shape, Create stores it in the
 * simulated host, and Read puts the element's header into inputHead before calling the reader
 * under test, because the readers find their element through that field. The lists stay in the
 * object for the checks and for later calls: CreateHatchFromPrims works on segments that
 * ReadPolylineSegments must have read first. Terrain tests also need a tag on the mesh before
 * FillTerrainData accepts it. Each test ends with a leak check.
 */
#include "terrain/BaseCls.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "terrain/CurveUtils.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;

// A polygon element as the host stores it: coordinates from 1, contour ends
// after a leading 0, arcs by begin index.
struct Shape {
    // Given without the unused entry at index 0, which Create adds. Closed contours must repeat
    // their first point.
    std::vector<API_Coord> coords;
    // The 1-based index of each contour's last point: {5, 9} means a first contour of points 1 to
    // 5 and a second of points 6 to 9.
    std::vector<Int32> contourEnds;
    // Begin index, end index and angle in radians. A positive angle runs counter-clockwise from
    // begin to end, so {1, 2, Pi} on a side drawn from left to right bulges downwards.
    std::vector<API_PolyArc> arcs;
    std::vector<double> heights;  // meshes: one per coordinate
};

class BaseClsTest : public HostTest {
protected:
    // Runs after each test, so a reader that leaves a memo handle undisposed fails even when its
    // results are right.
    void TearDown() override { ExpectNoLeaks(); }

    // Stores the shape as a host element and returns it with the header the host has filled in,
    // which is what tests later pass to the readers. setUp may set fields particular to the type,
    // such as the mesh level.
    API_Element Create(Int32 type, const Shape& shape, void (*setUp)(API_Element&) = nullptr)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = 1;
        // The polygon record sits in a different union member for each type; any type other than
        // mesh or hatch is treated as a polyline.
        API_Polygon* poly = type == API_MeshID    ? &element.mesh.poly
                            : type == API_HatchID ? &element.hatch.poly
                                                  : &element.polyLine.poly;
        // The counts leave out the padding entry: five points give coordCount 5 although the
        // coordinate handle holds six.
        poly->coordCount = Int32(shape.coords.size());
        poly->contourCount = Int32(shape.contourEnds.size());
        poly->arcCount = Int32(shape.arcs.size());
        if (setUp != nullptr) setUp(element);

        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // The host counts coordinates from 1, so a dummy goes in front. Without it each index in
        // contourEnds and arcs would point one vertex too far.
        std::vector<API_Coord> coords{{0, 0}};
        coords.insert(coords.end(), shape.coords.begin(), shape.coords.end());
        std::vector<Int32> ends{0};
        ends.insert(ends.end(), shape.contourEnds.begin(), shape.contourEnds.end());
        memo.coords = NewHandle(coords);
        memo.contourEnds = NewHandle(ends);
        // Arcs take no dummy entry; they are stored from index 0.
        memo.arcs = NewHandle(shape.arcs);
        // For shapes without heights the handle stays null from the memset above.
        if (!shape.heights.empty()) {
            std::vector<double> heights{0};
            heights.insert(heights.end(), shape.heights.begin(), shape.heights.end());
            memo.heights = NewHandle(heights);
        }
        EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
        // The handles were allocated here, so they are released here, whether or not the host
        // accepted the element; otherwise TearDown would report them.
        HostDisposeElementMemo(&memo);
        return element;
    }

    // Reads the element with the reader given.
    template <typename Reader>
    bool Read(BaseCls& object, const API_Element& element, Reader reader)
    {
        // Just the header is handed over. The reader has to fetch the element and its memo from
        // the host itself.
        object.inputHead = element.header;
        return reader(object);
    }
};

std::vector<TQ_CoordLong> Points(const TQ_List<TQ_CoordLong>& list)
{
    // A copy, so the points stay as they were even if the object is read again.
    return std::vector<TQ_CoordLong>(list.Data(), list.Data() + list.Count());
}

// Coordinates may differ by rounding, but the tag must match exactly: in these tests 0 is an
// ordinary vertex, 2 the middle point of an arc and -1 the end of a ring.
void ExpectPoint(const TQ_CoordLong& p, double x, double y, Int32 tag)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_EQ(p.tag, tag);
}

// Shoelace area of a straight closed contour, positive clockwise.
double StraightArea(const TQ_List<TQ_CoordLong>& contour)
{
    // The contour must repeat its first point, since the loop does not wrap around. For the
    // clockwise square of side 10 the terms are 0, -100, -100 and 0; the sum of -200 is negated
    // and halved to 100.
    double sum = 0;
    for (Int32 i = 0; i + 1 < contour.Count(); ++i)
        sum += contour[i].x * contour[i + 1].y - contour[i + 1].x * contour[i].y;
    return -sum / 2;
}

TEST_F(BaseClsTest, NewObjectsAreCleared)
{
    BaseRSWCls object;
    EXPECT_EQ(object.libPartIndex, -1);
    // An unloaded box has kNoValue as its minimum and the negative of it as its maximum. A failed
    // load must leave the same values, as WithoutBoundsNothingLoads checks.
    EXPECT_EQ(object.terrainBox.xMin, kNoValue);
    EXPECT_EQ(object.terrainBox.zMax, -kNoValue);
    EXPECT_EQ(object.pathPoints.Count(), 0);
    EXPECT_EQ(object.cutOutlineA.Count(), 0);
    EXPECT_FALSE(object.pathClosed);
    EXPECT_EQ(object.firstSide, 0);
    EXPECT_EQ(object.lastSide, 0);
    EXPECT_TRUE(object.PlaceGeneratedObject(TQ_String("part"), 0, 0, nullptr, nullptr));
}

TEST_F(BaseClsTest, PolylineSkipsZeroLengthSegments)
{
    const API_Element line =
        Create(API_PolyLineID, {{{0, 0}, {10, 0}, {10, 0}, {10, 10}}, {4}, {}, {}});
    BaseCls object;
    ASSERT_TRUE(Read(object, line, [](BaseCls& o) { return o.ReadPolylineSegments(); }));
    const auto points = Points(object.pathPoints);
    ASSERT_EQ(points.size(), 3u);
    ExpectPoint(points[1], 10, 0, 0);
    ExpectPoint(points[2], 10, 10, 0);
    // Four vertices with (10, 0) given twice leave three points and two segments. The second
    // segment must start at the repeated vertex, so that dropping the duplicate opens no gap in
    // the path.
    ASSERT_EQ(object.pathSegments.Count(), 2);
    EXPECT_EQ(object.pathSegments[1].start.x, 10);
    EXPECT_EQ(object.pathSegments[1].start.y, 0);
    EXPECT_EQ(object.pathSegments[1].straight, 1);
    EXPECT_EQ(object.pathPoints3D.Count(), 3);
    EXPECT_EQ(object.pathPoints3D[2].z, 0);
    EXPECT_FALSE(object.pathClosed);
}

TEST_F(BaseClsTest, PolylineArcGivesItsMiddlePoint)
{
    // Used doubled: a quarter circle over a chord of 10 has the radius 5 / sin(45°) = 7.071, which
    // equals 2 * sqrt(12.5). With the centre at (5, 5), the middle point comes to (5, -2.071).
    const double r = std::sqrt(12.5);
    struct Row {
        const char* name;
        API_Coord start, end;
        double angle;
        API_Coord middle, centre;
        double radius;
    };
    const double h = 5 * std::sqrt(0.5);
    // In the last two rows the start has the same x as the centre, where a slope dy / dx does not
    // exist. The direction of the start must still come out right, or the middle point lands on
    // the wrong side.
    const Row rows[] = {
        {"bulging down", {0, 0}, {10, 0}, Pi / 2, {5, 5 - 2 * r}, {5, 5}, 2 * r},
        {"start straight above the centre", {0, 5}, {5, 0}, -Pi / 2, {h, h}, {0, 0}, 5},
        {"start straight below the centre", {0, -5}, {5, 0}, Pi / 2, {h, -h}, {0, 0}, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The third vertex adds a straight segment after the arc, so the path has two segments but
        // four points: start, middle, end and (20, 20).
        const API_Element line =
            Create(API_PolyLineID, {{row.start, row.end, {20, 20}}, {3}, {{1, 2, row.angle}}, {}});
        BaseCls object;
        ASSERT_TRUE(Read(object, line, [](BaseCls& o) { return o.ReadPolylineSegments(); }));
        const auto points = Points(object.pathPoints);
        ASSERT_EQ(points.size(), 4u);
        ExpectPoint(points[0], row.start.x, row.start.y, 0);
        ExpectPoint(points[1], row.middle.x, row.middle.y, 2);
        ExpectPoint(points[2], row.end.x, row.end.y, 0);
        EXPECT_EQ(object.pathPoints3D[1].tag, 2);
        ASSERT_EQ(object.pathSegments.Count(), 2);
        const PrimPoly& arc = object.pathSegments[0];
        EXPECT_EQ(arc.straight, 0);
        EXPECT_NEAR(arc.middle.x, row.middle.x, 1e-9);
        EXPECT_NEAR(arc.middle.y, row.middle.y, 1e-9);
        EXPECT_NEAR(arc.centre.x, row.centre.x, 1e-9);
        EXPECT_NEAR(arc.centre.y, row.centre.y, 1e-9);
        EXPECT_NEAR(arc.radius, row.radius, 1e-9);
        // The arc counts once, although its middle point adds an extra entry to pathPoints.
        EXPECT_EQ(object.CountArcSegments(), 1);
    }
}

TEST_F(BaseClsTest, PolylineArcTooFlatForACentreIsStraight)
{
    // An angle of 1e-9 over a chord of 10 would mean a radius of about 1e10, with the arc leaving
    // the chord by roughly 1e-9. The reader is expected to drop the arc and add no middle point.
    const API_Element line = Create(API_PolyLineID, {{{0, 0}, {10, 0}}, {2}, {{1, 2, 1e-9}}, {}});
    BaseCls object;
    ASSERT_TRUE(Read(object, line, [](BaseCls& o) { return o.ReadPolylineSegments(); }));
    ASSERT_EQ(object.pathPoints.Count(), 2);
    ASSERT_EQ(object.pathSegments.Count(), 1);
    EXPECT_EQ(object.pathSegments[0].straight, 1);
    EXPECT_EQ(object.pathSegments[0].radius, 0);
}

TEST_F(BaseClsTest, PolylineClosesWithin1e7)
{
    // One gap on each side of the tolerance: a last vertex 5e-8 from the first closes the path,
    // one 1e-6 away leaves it open.
    for (double gap : {5e-8, 1e-6}) {
        const API_Element line =
            Create(API_PolyLineID, {{{0, 0}, {10, 0}, {10, 10}, {gap, 0}}, {4}, {}, {}});
        BaseCls object;
        ASSERT_TRUE(Read(object, line, [](BaseCls& o) { return o.ReadPolylineSegments(); }));
        EXPECT_EQ(object.pathClosed, gap < 1e-7) << gap;
    }
}

TEST_F(BaseClsTest, ReadersFailOnElementsTheyCannotRead)
{
    BaseCls object;
    object.inputHead.guid = APINULLGuid;
    EXPECT_FALSE(object.ReadPolylineSegments());
    EXPECT_FALSE(object.ReadElementPrims(false, true, false, false, false));

    // A record whose memo does not hold what its counts promise.
    const API_Element line = Create(API_PolyLineID, {{{0, 0}, {10, 0}}, {2}, {}, {}});
    // The element itself can be read and only fetching its memo fails. The reader must then return
    // false with no points left in the list.
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    object.inputHead = line.header;
    EXPECT_FALSE(object.ReadPolylineSegments());
    EXPECT_EQ(object.pathPoints.Count(), 0);
}

const Shape kSquareCounterClockwise = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {5}, {}, {}};
const Shape kSquareClockwise = {{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, {5}, {}, {}};

TEST_F(BaseClsTest, FillPrimsRunClockwiseWhicheverWayItWasDrawn)
{
    const auto readPrims = [](BaseCls& o) {
        return o.ReadElementPrims(false, true, false, false, false);
    };

    BaseCls drawnClockwise;
    // Reference run: drawn clockwise already, so these prims are in reading order and serve as the
    // expected values for the other direction.
    ASSERT_TRUE(Read(drawnClockwise, Create(API_HatchID, kSquareClockwise), readPrims));
    ASSERT_EQ(drawnClockwise.pathPrims.Count(), 4);
    EXPECT_EQ(drawnClockwise.pathPrims[0].p2.y, 10);  // (0, 0) to (0, 10) as read

    BaseCls drawnCounterClockwise;
    ASSERT_TRUE(
        Read(drawnCounterClockwise, Create(API_HatchID, kSquareCounterClockwise), readPrims));
    // Reversing the order alone would not do. The side read last runs from (0, 10) to (0, 0); with
    // its ends exchanged it becomes (0, 0) to (0, 10), the first clockwise prim.
    const TQ_List<Prim>& prims = drawnCounterClockwise.pathPrims;
    ASSERT_EQ(prims.Count(), 4);
    // The same prims as drawn clockwise: order reversed, ends exchanged.
    for (Int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(prims[i].p1.x, drawnClockwise.pathPrims[i].p1.x) << i;
        EXPECT_EQ(prims[i].p1.y, drawnClockwise.pathPrims[i].p1.y) << i;
        EXPECT_EQ(prims[i].p2.x, drawnClockwise.pathPrims[i].p2.x) << i;
        EXPECT_EQ(prims[i].p2.y, drawnClockwise.pathPrims[i].p2.y) << i;
    }
    // The sides stay in reading order.
    EXPECT_EQ(drawnCounterClockwise.pathSides[0].end.x, 10);
    // After a reversal pathSides and pathPrims no longer share an index: for n sides, side i
    // matches prim n - 1 - i, so side 0 here is prim 3.
    EXPECT_EQ(drawnCounterClockwise.pathSides[0].end.y, 0);
    // Without closing, the point lists start with the first vertex.
    ExpectPoint(drawnCounterClockwise.pathPoints[0], 0, 0, 0);
}

TEST_F(BaseClsTest, FillArcPrimCarriesItsMiddlePoint)
{
    // The bottom side bulges down by a half circle about (5, 0).
    Shape shape = kSquareCounterClockwise;
    // Half a turn from (0, 0) to (10, 0) has its centre at (5, 0) and radius 5, which puts the
    // middle point at (5, -5).
    shape.arcs = {{1, 2, Pi}};
    BaseCls object;
    ASSERT_TRUE(Read(object, Create(API_HatchID, shape), [](BaseCls& o) {
        return o.ReadElementPrims(false, true, false, false, false);
    }));
    ASSERT_EQ(object.pathPrims.Count(), 4);
    // Turning an arc round exchanges p1 and p2 but leaves p3 alone, since the middle point is the
    // same in both directions.
    const Prim& arc = object.pathPrims[3];  // read first, turned round last
    EXPECT_EQ(arc.straight, 0);
    EXPECT_EQ(arc.p1.x, 10);
    EXPECT_EQ(arc.p2.x, 0);
    EXPECT_NEAR(arc.p3.x, 5, 1e-9);
    EXPECT_NEAR(arc.p3.y, -5, 1e-9);
    EXPECT_EQ(arc.p3.tag, 2);
    EXPECT_EQ(object.pathSides[0].straight, 0);
}

TEST_F(BaseClsTest, FillWithHoleGivesTwoClosedMarkedRings)
{
    const Shape shape = {
        {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 2}},
        {5, 9},
        {},
        {}};
    BaseCls object;
    ASSERT_TRUE(Read(object, Create(API_HatchID, shape), [](BaseCls& o) {
        return o.ReadElementPrims(false, false, true, true, true);
    }));
    const auto points = Points(object.pathPoints);
    ASSERT_EQ(points.size(), 9u);
    // Each ring starts on its last point and ends tagged -1.
    ExpectPoint(points[0], 0, 0, 0);
    // The -1 tag is what separates the rings inside the one flat list; the next point begins the
    // hole.
    ExpectPoint(points[4], 0, 0, -1);
    ExpectPoint(points[5], 2, 2, 0);
    ExpectPoint(points[8], 2, 2, -1);
    EXPECT_EQ(object.pathPoints3D[8].tag, -1);
    EXPECT_EQ(object.pathPoints3D[4].tag, -1);
    // Four sides from the square and three from the triangle. The step from the end of one ring to
    // the start of the next must not count as a side.
    EXPECT_EQ(object.pathSides.Count(), 7);
    EXPECT_EQ(object.pathPrims.Count(), 0);

    // Only the first contour without allContours.
    ASSERT_TRUE(object.ReadElementPrims(false, false, false, true, true));
    // The same object is read a second time, with inputHead still set. A reader that did not empty
    // its lists first would end up with 14 points instead of 5.
    EXPECT_EQ(object.pathPoints.Count(), 5);
}

TEST_F(BaseClsTest, ClockwiseFillIsReversedForDigging)
{
    BaseCls object;
    // With the first argument true the 3D points must run counter-clockwise, the opposite of the
    // prims in the tests above. Index 1 is checked because (0, 0) comes first in either direction.
    ASSERT_TRUE(Read(object, Create(API_HatchID, kSquareClockwise), [](BaseCls& o) {
        return o.ReadElementPrims(true, true, false, true, false);
    }));
    // Only the 3D list is reversed, and no prims are kept.
    EXPECT_EQ(object.pathPoints3D[1].x, 10);
    EXPECT_EQ(object.pathPoints3D[1].y, 0);
    EXPECT_EQ(object.pathPoints[1].x, 0);
    EXPECT_EQ(object.pathPoints[1].y, 10);
    EXPECT_EQ(object.pathPrims.Count(), 0);
}

TEST_F(BaseClsTest, HatchFromPrimsReadsBackAndLeavesNothing)
{
    // A closed path drawn counter-clockwise whose first side bulges down.
    Shape path = kSquareCounterClockwise;
    // The arc is on the first side and the path runs counter-clockwise, so after the turn to
    // clockwise it must be found in the last prim, index 3.
    path.arcs = {{1, 2, Pi / 2}};
    BaseCls object;
    ASSERT_TRUE(Read(object, Create(API_PolyLineID, path),
                     [](BaseCls& o) { return o.ReadPolylineSegments(); }));
    // Taken from the polyline's own segment before the hatch is made, so the check below compares
    // two separate results for the same arc.
    const API_Coord middle = object.pathSegments[0].middle;
    const size_t elements = host.Elements().ElementCount();

    ASSERT_TRUE(object.CreateHatchFromPrims(0));
    // The hatch is a temporary element: it is created from pathSegments, read back into pathPrims
    // and removed again, so the element count must not change.
    EXPECT_EQ(host.Elements().ElementCount(), elements);
    ASSERT_EQ(object.pathPrims.Count(), 4);
    const Prim& arc = object.pathPrims[3];
    EXPECT_EQ(arc.straight, 0);
    EXPECT_NEAR(arc.p3.x, middle.x, 1e-9);
    EXPECT_NEAR(arc.p3.y, middle.y, 1e-9);
    EXPECT_EQ(arc.p1.x, 10);

    // A story the host does not know: nothing is created.
    EXPECT_FALSE(object.CreateHatchFromPrims(7));
    EXPECT_EQ(host.Elements().ElementCount(), elements);
}

// Terrain meshes.

void MeshFields(API_Element& element)
{
    // Point heights count from this level: the highest point, 5, ends up at 2.0 + 5 = 7.0 in the
    // terrain box.
    element.mesh.level = 2.0;
    element.mesh.skirtLevel = -0.5;
    element.mesh.sideMaterial = {17, true};
}

// Adds meshes and their terrain tags to the fixture. FillTerrainData is given a mesh directly, so
// finding the terrain is left to FirstTerrain.
class TerrainLoadTest : public BaseClsTest {
protected:
    // A 20 x 10 mesh drawn counter-clockwise at x0, with point heights 1 to 5.
    API_Element MakeMesh(double x0, bool tagged)
    {
        // The fifth height repeats the first, as the fifth point closes the contour. The mesh
        // covers 20 x 10 = 200, the area taken off in OneTerrain.
        const Shape shape = {
            {{x0, 0}, {x0 + 20, 0}, {x0 + 20, 10}, {x0, 10}, {x0, 0}}, {5}, {}, {1, 3, 5, 2, 1}};
        API_Element mesh = Create(API_MeshID, shape, MeshFields);
        if (tagged) {
            ElementTag tag;
            // The tag refers to the mesh it is written on, so it can be filled in only after
            // Create, when the host has assigned the guid and stamp.
            tag.meshGuid = mesh.header.guid;
            tag.meshStamp = mesh.header.stamp;
            EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
        }
        return mesh;
    }

    // The tool's terrain: the first mesh, in the host's order, tagged as one.
    bool FirstTerrain(API_Element& terrain)
    {
        // The result depends on the host's order of elements. When no mesh carries the tag,
        // terrain is left untouched, so callers must check the return value before using it.
        for (const API_Element& mesh : ElementsOfType(API_MeshID)) {
            ElementTag tag;
            if (tag.Read(TagKind::TerrainMesh, mesh)) {
                terrain = mesh;
                return true;
            }
        }
        return false;
    }
};

TEST_F(TerrainLoadTest, NoTerrain)
{
    const API_Element untagged = MakeMesh(0, false);
    API_Element terrain;
    EXPECT_FALSE(FirstTerrain(terrain));
    // A mesh without a terrain tag does not load.
    BaseCls object;
    EXPECT_FALSE(object.FillTerrainData(untagged, false));
}

TEST_F(TerrainLoadTest, OneTerrain)
{
    const API_Element mesh = MakeMesh(0, true);
    API_Element terrain;
    ASSERT_TRUE(FirstTerrain(terrain));
    BaseCls object;
    ASSERT_TRUE(object.FillTerrainData(terrain, false));

    EXPECT_EQ(object.terrainElement.header.guid, mesh.header.guid);
    const API_Box3D& box = object.terrainBox;
    EXPECT_EQ(box.xMin, 0);
    EXPECT_EQ(box.yMin, 0);
    EXPECT_EQ(box.xMax, 20);
    EXPECT_EQ(box.yMax, 10);
    // The heights over the mesh level, and the skirt below it.
    EXPECT_EQ(box.zMax, 7.0);
    EXPECT_EQ(box.zMin, 2.5);
    EXPECT_EQ(object.terrainMinZ, 2.5);
    EXPECT_EQ(object.terrainMaxZ, 7.0);
    EXPECT_EQ(object.skirtLevel, -0.5);
    EXPECT_EQ(object.skirtMaterial, 17);

    ElementTag written;
    ASSERT_TRUE(written.Read(TagKind::TerrainMesh, mesh));
    EXPECT_EQ(object.terrainTag.meshRef.Compare(written.meshRef), 0);
    // Two null references would also compare as equal, so the check above proves something only
    // together with this one.
    EXPECT_FALSE(object.terrainTag.meshRef.IsNull());

    // The band around the outline, grown by 100, minus the terrain.
    ASSERT_GE(object.cutOutlineA.Count(), 4);
    ASSERT_GE(object.cutOutlineB.Count(), 4);
    EXPECT_EQ(object.cutOutlineA[0].x, -100);
    EXPECT_EQ(object.cutOutlineA[0].y, -100);
    const double areaA = StraightArea(object.cutOutlineA);
    const double areaB = StraightArea(object.cutOutlineB);
    // Positive means clockwise; both must be, or the areas could not simply be added.
    EXPECT_GT(areaA, 0);
    EXPECT_GT(areaB, 0);
    // The 20 x 10 box grown by 100 on each side measures 220 x 210 = 46200. Less the terrain's
    // 200, the two parts must cover 46000 without a gap or an overlap.
    EXPECT_NEAR(areaA + areaB, 220.0 * 210.0 - 200.0, 1e-9);

    // Shifting moves the cut outlines only.
    object.pathPoints.Insert({5, 5, 0}, -1);
    // The offset is subtracted: x goes from -100 to -110, and y in the second outline from 110 to
    // 90.
    object.ShiftByOffset({10, 20});
    EXPECT_EQ(object.cutOutlineA[0].x, -110);
    EXPECT_EQ(object.cutOutlineB[0].y, 90);
    EXPECT_EQ(object.pathPoints[0].x, 5);
}

TEST_F(TerrainLoadTest, TwoTerrainsLoadTheFirst)
{
    const API_Element first = MakeMesh(0, true);
    // Lies from x = 50 to 70, so an xMax of 20 shows that the two boxes were not merged.
    MakeMesh(50, true);
    API_Element terrain;
    ASSERT_TRUE(FirstTerrain(terrain));
    BaseCls object;
    ASSERT_TRUE(object.FillTerrainData(terrain, false));
    EXPECT_EQ(object.terrainElement.header.guid, first.header.guid);
    EXPECT_EQ(object.terrainBox.xMax, 20);
}

TEST_F(TerrainLoadTest, TagIsReadOnTheFloorPlanWhenAsked)
{
    const API_Element mesh = MakeMesh(0, true);
    API_WindowInfo window{};
    window.typeID = APIWind_3DModel;
    ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &window), NoError);
    BaseCls object;
    // With the 3D window in front the tag cannot be read from the current database. Passing true
    // makes the load use the floor plan for that step and then return, as the last check confirms.
    EXPECT_FALSE(object.FillTerrainData(mesh, false));
    EXPECT_TRUE(object.FillTerrainData(mesh, true));
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
}

TEST_F(TerrainLoadTest, WithoutBoundsNothingLoads)
{
    const API_Element mesh = MakeMesh(0, true);
    BaseCls object;
    // The mesh is tagged, so the missing bounds are the sole reason for this load to fail.
    host.Failures().FailNthCall("HostDatabase CABO", 1, APIERR_GENERAL);
    EXPECT_FALSE(object.FillTerrainData(mesh, false));
    EXPECT_EQ(object.terrainBox.xMin, kNoValue);
    EXPECT_EQ(object.terrainBox.xMax, -kNoValue);

    // A fill has no model, so no bounds.
    const API_Element fill = Create(API_HatchID, kSquareClockwise);
    EXPECT_FALSE(object.FillTerrainData(fill, false));
    EXPECT_EQ(object.terrainBox.zMin, kNoValue);
}

TEST_F(BaseClsTest, EdgeListsShiftWithTheCutOutlines)
{
    BaseRSWCls object;
    object.edgePointsA.Insert({1, 2, 3, 0}, -1);
    object.edgePointsB.Insert({4, 5, 6, 0}, -1);
    object.cutOutlineB.Insert({7, 8, 15}, -1);
    // One call moves the edge lists of BaseRSWCls together with the cut outlines, which keeps them
    // aligned. The offset has no height, so z stays at 3.
    object.ShiftByOffset({1, 1});
    EXPECT_EQ(object.edgePointsA[0].x, 0);
    EXPECT_EQ(object.edgePointsA[0].z, 3);
    EXPECT_EQ(object.edgePointsB[0].y, 4);
    EXPECT_EQ(object.cutOutlineB[0].x, 6);
}

TEST_F(BaseClsTest, ReversePrimPolyListTurnsSegmentsRound)
{
    TQ_List<PrimPoly> list;
    list.Insert({{0, 0}, {1, 0}, 1, {0, 0}, {0, 0}, 0}, -1);
    // A half circle from (1, 0) to (3, 0) about (2, 0). After the reversal it comes first and runs
    // from 3 to 1, with middle point and radius unchanged because they do not depend on direction.
    list.Insert({{1, 0}, {3, 0}, 0, {2, -1}, {2, 0}, 1}, -1);
    ReversePrimPolyList(list);
    EXPECT_EQ(list[0].start.x, 3);
    EXPECT_EQ(list[0].end.x, 1);
    EXPECT_EQ(list[0].middle.y, -1);
    EXPECT_EQ(list[0].radius, 1);
    EXPECT_EQ(list[1].start.x, 1);
    EXPECT_EQ(list[1].end.x, 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
