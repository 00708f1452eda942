// Retaining walls on a tilted plane terrain, z = 100 + 0.1 x + 0.05 y, so
// that every height can be worked out by hand; the geometry steps on small
// lists, the command and its edits through the objects the host holds.

#include "elements/site/ObstacleCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/RetainingWallSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/HeightEngine.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double kPi = 3.141592653589793;

using sitefixture::PlaneZ;

// A straight path piece. The arc's fields stay zero from the initialiser, and straight = 1 marks
// it as a line.
PrimPoly Segment(API_Coord a, API_Coord b)
{
    PrimPoly s{};
    s.start = a;
    s.end = b;
    s.straight = 1;
    return s;
}

using sitefixture::Items;

template <typename T>
TQ_List<T> ListOf(const std::vector<T>& items)
{
    TQ_List<T> list;
    list.Append(items.data(), Int32(items.size()));
    return list;
}

// What a placed wall holds.
struct Wall {
    // The points below count from this element's position, so tests add object.position to x and y
    // to get back to plan coordinates.
    API_Element element;
    std::vector<TQ_Coord3DLong> left;   // perimetro_base_SX, in the object's frame
    std::vector<TQ_Coord3DLong> right;  // perimetro_base_DX
    // The line as the user drew it, before the faces were offset from it. Regeneration has to
    // leave it as it is.
    std::vector<TQ_CoordLong> original;
    // The value of a_sinistra: 0 for a wall to the right of its line, seen in the direction in
    // which it was drawn.
    double side = 0.0;
    std::string name;
};

class ObstacleClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // Both settings are global and the command stores what the user confirms, so each test
        // begins again from the defaults. The thickness of 0.5 is what sets face B off from face A
        // in the expected numbers.
        gAppData->obstacleSettings.SetDefaults();
        gAppData->generalSettings.SetDefaults();
        gAppData->generalSettings.retainingThickness = 0.5;
        // Has to come before any command, so that contourUpdates holds the updates the command
        // sends.
        HearContourUpdates();
    }

    // A plateau's result object of the loaded part at (x, 0), tagged and
    // naming the terrain, holding the obstacles given (points relative).
    API_Element Plateau(double x, const std::vector<Int32>& counts,
                        const std::vector<TQ_CoordLong>& points)
    {
        Int32 index = LoadedObjectPart("LV_PLATEAU");
        // The part's parameters are fetched for the placing and released right after it. The
        // values the plateau keeps are read back through its own memo.
        API_AddParType** params = nullptr;
        EXPECT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        API_Element plateau = PlaceObjectOfPart(index, x, params);
        HostDisposeLibPartParams(&params);
        ElementTag tag;
        tag.terrainRef = GuidToTQString(terrain.header.guid);
        EXPECT_TRUE(tag.Write(TagKind::Digging, plateau));
        // With no counts the parameters are left as the part supplies them.
        if (!counts.empty()) WriteObstacles(plateau, counts, points);
        return plateau;
    }
    // Replaces the plateau's obstacle lists: the memo is read, changed through a bound view and
    // written back. The 1 in the transfer call writes the lists into the parameters. The view lets
    // go of the memo before it is disposed.
    static void WriteObstacles(const API_Element& plateau, std::vector<Int32> counts,
                               std::vector<TQ_CoordLong> points)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, plateau), NoError);
        BaseIDLP view(7);
        view.Bind(memo.params);
        TQ_List<Int32> c = ListOf(counts);
        TQ_List<TQ_CoordLong> p = ListOf(points);
        EXPECT_TRUE(TransferObstacleNodes(view, c, p, 1));
        view.SetUnbound();
        EXPECT_EQ(ChangeElementParameters(plateau, &memo), NoError);
        DisposeElementMemo(memo);
    }
    static void ReadObstacles(const API_Element& plateau, std::vector<Int32>& counts,
                              std::vector<TQ_CoordLong>& points)
    {
        // The copy passed in may date from before the command under test, so the element is
        // fetched again before its parameters are read.
        API_Element now = plateau;
        ASSERT_EQ(HostGetElement(&now), NoError);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, now), NoError);
        BaseIDLP view(7);
        view.Bind(memo.params);
        TQ_List<Int32> c;
        TQ_List<TQ_CoordLong> p;
        EXPECT_TRUE(TransferObstacleNodes(view, c, p, 0));
        view.SetUnbound();
        DisposeElementMemo(memo);
        counts = Items(c);
        points = Items(p);
    }

    // Queues a confirmed settings dialog. A height of 0 and a null name mean that the field is
    // left as the dialog shows it, so the defaults go through.
    void ExpectDialog(double height = 0.0, const char* name = nullptr)
    {
        ExpectOk(kRetainingWallSettingsDialogId, [=](sim::DialogDriver& d) {
            if (height > 0.0) d.Type(ItemNamed(d, "height"), height);
            if (name != nullptr) d.Type(ItemNamed(d, "id"), name);
        });
    }

    static std::vector<Wall> Walls()
    {
        std::vector<Wall> found;
        // Built from the host's objects on each call, in the order in which Tagged gives them. A
        // list taken before a command does not follow later changes, so tests call this again
        // after every edit.
        for (const API_Element& element : sitefixture::Tagged(TagKind::Obstacle)) {
            Wall wall;
            wall.element = element;
            TQ_List<TQ_Coord3DLong> left, right;
            TQ_List<TQ_CoordLong> original;
            sitefixture::ReadParams<ObstacleLP>(element, [&](ObstacleLP& view) {
                EXPECT_TRUE(TransferLeftPerimeter(view, left, 0));
                EXPECT_TRUE(TransferRightPerimeter(view, right, 0));
                EXPECT_TRUE(TransferObstacleOriginal(view, original, 0));
            });
            wall.left = Items(left);
            wall.right = Items(right);
            wall.original = Items(original);
            wall.side = ParamNumber(element, "a_sinistra");
            wall.name = GetElementInfoString(element).ToUniString().ToUtf8();
            found.push_back(wall);
        }
        return found;
    }

    // Places a wall along the line on the side of the point through the
    // palette command; the command's alerts are left in the host.
    void PlaceWall(const std::vector<API_Coord>& line, API_Coord side, double height = 0.0,
                   const char* name = nullptr)
    {
        // The selection, the dialog's answer and the side point are all set up before the command
        // starts, since it asks for them while it runs.
        SelectElements({Polyline(line), terrain});
        ExpectDialog(height, name);
        host.Input().QueuePoint({side.x, side.y, 0});
        RunRetainingWallCommand(*gAppData);
    }
};

// ---------------------------------------------------------------------------
// Geometry steps

class ObstacleGeometryTest : public HostTest {};

TEST_F(ObstacleGeometryTest, ArcsBecomeChordsEndingExactlyAtTheArcsEnd)
{
    // A half circle of radius 10 about (10, 0) from (0, 0) to (20, 0) over
    // (10, 10): counter-clockwise seen from the centre... its middle lies
    // left of start -> end, so it turns clockwise.
    PrimPoly arc{};
    // A half turn over the top: the middle point tells which of the two half circles between these
    // ends is meant.
    arc.start = {0, 0};
    arc.end = {20, 0};
    arc.middle = {10, 10};
    arc.centre = {10, 0};
    arc.radius = 10;
    arc.straight = 0;
    struct Case {
        Int16 resolution;
        Int32 chords;
    };
    // Below one chord the arc would leave a gap in the wall.
    const Case cases[] = {{6, 6}, {1, 1}, {0, 1}, {-4, 1}};
    // The resolution is the number of chords. Values below 1 count as 1, so that the arc still
    // joins the lines on either side of it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resolution);
        ObstacleCls wall;
        wall.settings.resolution = c.resolution;
        // Straight pieces before and after the arc, to check that the chords take the arc's place
        // in the list and join both neighbours.
        wall.pathSegments.Insert(Segment({-5, 0}, {0, 0}), -1);
        wall.pathSegments.Insert(arc, -1);
        wall.pathSegments.Insert(Segment({20, 0}, {25, 0}), -1);
        wall.ArcsToChords();
        ASSERT_EQ(wall.pathSegments.Count(), c.chords + 2);
        for (Int32 k = 1; k <= c.chords; ++k) {
            const PrimPoly& chord = wall.pathSegments[k];
            EXPECT_EQ(chord.straight, 1);
            // Compared exactly: each chord starts at the very coordinates where the last one
            // ended, so no gap can come from rounding.
            EXPECT_EQ(chord.start.x, wall.pathSegments[k - 1].end.x);
            EXPECT_EQ(chord.start.y, wall.pathSegments[k - 1].end.y);
            // Each end on the circle, at the k-th sixth of the half turn,
            // going over the top.
            const double a = kPi - k * kPi / c.chords;
            EXPECT_NEAR(chord.end.x, 10 + 10 * std::cos(a), 1e-9);
            EXPECT_NEAR(chord.end.y, 10 * std::sin(a), 1e-9);
        }
        // The last chord takes the arc's own end and not a computed one. 10 * sin(pi) is not quite
        // 0 in floating point, which would part it from the next line.
        EXPECT_EQ(wall.pathSegments[c.chords].end.x, 20.0);
        EXPECT_EQ(wall.pathSegments[c.chords].end.y, 0.0);
        // A path has one point more than it has pieces: the chords and two lines make chords + 2
        // pieces and so chords + 3 points. The heights are still 0 at this stage.
        ASSERT_EQ(wall.pathPoints.Count(), c.chords + 3);
        ASSERT_EQ(wall.pathPoints3D.Count(), c.chords + 3);
        EXPECT_EQ(wall.pathPoints[0].x, -5.0);
        EXPECT_EQ(wall.pathPoints[c.chords + 2].x, 25.0);
        for (Int32 i = 0; i < wall.pathPoints.Count(); ++i) {
            EXPECT_EQ(wall.pathPoints[i].tag, 0);
            EXPECT_EQ(wall.pathPoints3D[i].z, 0.0);
        }
    }
    // The other way round the same circle, under it.
    ObstacleCls wall;
    wall.settings.resolution = 4;
    PrimPoly below = arc;
    // Ends, centre and radius are unchanged; the middle point alone turns the arc round. With four
    // chords the second one ends at the lowest point, (10, -10).
    below.middle = {10, -10};
    wall.pathSegments.Insert(below, -1);
    wall.ArcsToChords();
    ASSERT_EQ(wall.pathSegments.Count(), 4);
    EXPECT_NEAR(wall.pathSegments[1].end.x, 10.0, 1e-9);
    EXPECT_NEAR(wall.pathSegments[1].end.y, -10.0, 1e-9);
}

TEST_F(ObstacleGeometryTest, SideTable)
{
    const API_Coord p0{0, 0}, p1{10, 5};
    struct Case {
        API_Coord c;
        Int32 side;
    };
    // 1 is strictly left of p0 -> p1; the line itself, also beyond both ends, gives 0 like the
    // right side. For (5, 2.6) the cross product is 10 * 2.6 - 5 * 5 = 1, above 0; for (5, 2.5) it
    // is 0.
    const Case cases[] = {{{0, 5}, 1},    {{10, 0}, 0},  {{20, 10}, 0},
                          {{-10, -5}, 0}, {{5, 2.5}, 0}, {{5, 2.6}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ObstacleCls::SideOfPoint(c.c, p0, p1), c.side) << c.c.x << " " << c.c.y;
}

TEST_F(ObstacleGeometryTest, CloseProbeVerticesMergeIntoTheFirstWithTheHigherZ)
{
    // Two points are close when x and y each differ by less than 0.01. The fourth is 0.009 off on
    // both axes and merges, though its distance is about 0.013. The first keeps its place and
    // takes the highest z, 3; (0.02, 5) is too far from (0, 5).
    TQ_List<API_Coord3D> vertices = ListOf<API_Coord3D>(
        {{0, 0, 1}, {0.005, 0.005, 3}, {1, 1, 0}, {0.009, -0.009, 2}, {0, 5, 0}, {0.02, 5, 0}});
    MergeCloseProbeVertices(vertices);
    const std::vector<API_Coord3D> merged = Items(vertices);
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0].x, 0.0);
    EXPECT_EQ(merged[0].z, 3.0);
    EXPECT_EQ(merged[1].x, 1.0);
    EXPECT_EQ(merged[2].x, 0.0);
    EXPECT_EQ(merged[3].x, 0.02);

    // The cells give what the pairwise scan gives.
    std::mt19937 random(42);
    // 400 points in a 0.2 m square lie about one to each 0.01 x 0.01 patch, so close pairs and
    // chains of them are common. The order of merging then shows in the result. The fixed seed
    // makes a failure repeatable.
    std::uniform_real_distribution<double> coordinate(0.0, 0.2);
    std::vector<API_Coord3D> points;
    for (int i = 0; i < 400; ++i)
        points.push_back({coordinate(random), coordinate(random), coordinate(random)});
    std::vector<API_Coord3D> plain = points;
    // The plain scan that the function must match: each point still in the list takes in the later
    // ones near it, measured from its own unchanged place. After an erase the next point has moved
    // to index j, so j stays.
    for (size_t i = 0; i < plain.size(); ++i)
        for (size_t j = i + 1; j < plain.size();) {
            if (std::fabs(plain[i].x - plain[j].x) < 0.01 &&
                std::fabs(plain[i].y - plain[j].y) < 0.01) {
                plain[i].z = std::max(plain[i].z, plain[j].z);
                plain.erase(plain.begin() + long(j));
            } else {
                ++j;
            }
        }
    TQ_List<API_Coord3D> indexed = ListOf(points);
    MergeCloseProbeVertices(indexed);
    ASSERT_EQ(size_t(indexed.Count()), plain.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        // Exact, because a kept point retains its own coordinates and its z is a copy of one of
        // the given values, not a mean.
        EXPECT_EQ(indexed[Int32(i)].x, plain[i].x);
        EXPECT_EQ(indexed[Int32(i)].z, plain[i].z);
    }
}

TEST_F(ObstacleGeometryTest, PointsOnAFaceSplitItsSegmentsInOrder)
{
    TQ_List<PrimPoly> segments =
        ListOf<PrimPoly>({Segment({0, 0}, {10, 0}), Segment({10, 0}, {10, 10})});
    TQ_List<TQ_Coord3DLong> face =
        ListOf<TQ_Coord3DLong>({{0, 0, 1, 0}, {10, 0, 2, 0}, {10, 10, 3, 0}});
    // Given out of order on purpose: 4 comes before 2 on the first segment. The list also holds a
    // point away from both segments, one on the corner and one 1e-8 off the line, which still
    // counts as on it.
    TQ_List<API_Coord3D> points = ListOf<API_Coord3D>(
        {{4, 0, 7}, {2, 0, 5}, {10, 3, 9}, {5, 5, 0}, {10, 0, 8}, {6, 1e-8, 4}});
    TQ_List<Int32> indices;
    ASSERT_TRUE(AssignPointsToSegments(points, segments, indices));
    // The corner belongs to the first segment that holds it; the point
    // inside the footprint lies on none.
    EXPECT_EQ(Items(indices), (std::vector<Int32>{0, 0, 1, -1, 0, 0}));
    // New points are sorted along their segment. The one at the corner (10, 0) adds nothing, and
    // the corner keeps its height 2, not 8. Three face points and four new ones make seven points
    // and six segments.
    ASSERT_TRUE(InsertPointsIntoFace(points, face, segments, indices));
    const std::vector<TQ_Coord3DLong> after = Items(face);
    const double want[][3] = {{0, 0, 1},  {2, 0, 5},  {4, 0, 7},  {6, 0, 4},
                              {10, 0, 2}, {10, 3, 9}, {10, 10, 3}};
    ASSERT_EQ(after.size(), 7u);
    ASSERT_EQ(segments.Count(), 6);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(after[i].x, want[i][0], 1e-7);
        EXPECT_NEAR(after[i].y, want[i][1], 1e-7);
        EXPECT_EQ(after[i].z, want[i][2]);
        if (i < 6) {
            // The segments are split along with the points, so segment i still starts at face
            // point i.
            EXPECT_EQ(segments[Int32(i)].start.x, after[i].x);
        }
    }
    // No point on any segment: nothing to insert.
    TQ_List<API_Coord3D> off = ListOf<API_Coord3D>({{5, 5, 0}});
    EXPECT_FALSE(AssignPointsToSegments(off, segments, indices));

    // Heights carried onto face points at the same place leave the list.
    TQ_List<API_Coord3D> carried = ListOf<API_Coord3D>({{10, 3, 50}, {3, 3, 60}});
    // The point at (10, 3) hands its height 50 to face point 5 and is dropped from the list. (3,
    // 3) matches no face point and stays.
    MatchHeightsToFacePoints(carried, face);
    EXPECT_EQ(face[5].z, 50.0);
    ASSERT_EQ(carried.Count(), 1);
    EXPECT_EQ(carried[0].z, 60.0);
}

TEST_F(ObstacleGeometryTest, ObstacleOfANodeOnlyWhenTheCountsHoldIt)
{
    // The obstacles own the nodes 1 to 3, 4 to 5 and 6 to 9.
    TQ_List<Int32> counts = ListOf<Int32>({3, 2, 4});
    struct Case {
        Int32 node;
        bool found;
        Int32 obstacle;
        Int32 first;
    };
    // Nodes count from 1, while the obstacle and its first point count from 0. Node 5 is past the
    // three nodes of obstacle 0 and within the two of obstacle 1, whose first point has index 3.
    // Nodes 0, -2 and 10 belong to none.
    const Case cases[] = {{1, true, 0, 0}, {3, true, 0, 0},   {4, true, 1, 3},  {5, true, 1, 3},
                          {9, true, 2, 5}, {10, false, 0, 0}, {0, false, 0, 0}, {-2, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        Int32 obstacle = -1, first = -1;
        EXPECT_EQ(FindObstacleOfNode(counts, 9, c.node, obstacle, first), c.found);
        if (c.found) {
            EXPECT_EQ(obstacle, c.obstacle);
            EXPECT_EQ(first, c.first);
        }
    }
    Int32 obstacle = 0, first = 0;
    // Counts the user edited out of step with the points, or below 0.
    EXPECT_FALSE(FindObstacleOfNode(counts, 8, 1, obstacle, first));
    TQ_List<Int32> negative = ListOf<Int32>({3, -1});
    // The counts 3 and -1 add up to the given 2 points, so comparing the sum alone would accept
    // them. Each count has to be checked as well.
    EXPECT_FALSE(FindObstacleOfNode(negative, 2, 1, obstacle, first));
}

// ---------------------------------------------------------------------------
// Faces on the terrain

TEST_F(ObstacleClsTest, FacesStandOnTheSideGivenAndCarryTheTerrain)
{
    struct Case {
        Int32 side;
        double faceA;  // y of face A
        double faceB;
    };
    // Face A lies 0.001 beyond the line on the side away from the wall, and face B lies the
    // thickness of 0.5 back from it. To the left, y = 100 - 0.001 = 99.999 and 99.999 + 0.5 =
    // 100.499; to the right, 100.001 and 99.501.
    const Case cases[] = {{1, 99.999, 100.499}, {0, 100.001, 99.501}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        // The geometry runs inside an undoable command, as it would in use. The lambda returns an
        // error code, so it checks with EXPECT and returns by hand where ASSERT would have
        // stopped.
        HostUndoableCommand(GS::UniString("test"), [&]() -> GSErrCode {
            ObstacleCls wall;
            // The terrain, the side and the path have to be set before ComputeGeometry, which
            // reads all three.
            EXPECT_TRUE(wall.FillTerrainData(terrain, true));
            wall.leftSide = c.side;
            wall.pathSegments.Insert(Segment({20, 100}, {120, 100}), -1);
            EXPECT_TRUE(wall.ComputeGeometry());
            for (const auto* face : {&wall.pathPoints3D, &wall.faceBPoints}) {
                const double y = face == &wall.pathPoints3D ? c.faceA : c.faceB;
                EXPECT_GE(face->Count(), 2);
                if (face->Count() < 2) return NoError;
                EXPECT_NEAR((*face)[0].x, 20.0, 1e-9);
                EXPECT_NEAR((*face)[face->Count() - 1].x, 120.0, 1e-9);
                for (Int32 i = 0; i < face->Count(); ++i) {
                    EXPECT_NEAR((*face)[i].y, y, 1e-9);
                    // Strictly rising x shows that no vertex is doubled and that the added ones
                    // were put in order.
                    if (i > 0) {
                        EXPECT_GT((*face)[i].x, (*face)[i - 1].x);
                    }
                }
            }
            // Face A follows the terrain; the terrain's diagonal under it
            // gives it a vertex of its own.
            EXPECT_EQ(wall.pathPoints3D.Count(), 3);
            for (Int32 i = 0; i < wall.pathPoints3D.Count(); ++i)
                EXPECT_NEAR(wall.pathPoints3D[i].z,
                            PlaneZ(wall.pathPoints3D[i].x, wall.pathPoints3D[i].y), 1e-9);
            // Face B takes face A's heights across the thickness.
            for (Int32 i = 0; i < wall.faceBPoints.Count(); ++i)
                EXPECT_NEAR(wall.faceBPoints[i].z, PlaneZ(wall.faceBPoints[i].x, c.faceA), 1e-9);
            return NoError;
        });
    }
}

TEST_F(ObstacleClsTest, FaceBCopiesFaceAsHeightsByIndexAtABend)
{
    HostUndoableCommand(GS::UniString("test"), [&]() -> GSErrCode {
        ObstacleCls wall;
        EXPECT_TRUE(wall.FillTerrainData(terrain, true));
        wall.leftSide = 1;
        wall.pathSegments.Insert(Segment({20, 30}, {60, 30}), -1);
        // The path turns left at (60, 30) with the wall on its left, so face B has the inner
        // corner: 60.001 - 0.5 = 59.501 and 29.999 + 0.5 = 30.499.
        wall.pathSegments.Insert(Segment({60, 30}, {60, 50}), -1);
        EXPECT_TRUE(wall.ComputeGeometry());
        // The inner corner of face B lies nowhere opposite face A's corner at
        // (60.001, 29.999), yet takes its height.
        EXPECT_EQ(wall.faceBPoints.Count(), 3);
        if (wall.faceBPoints.Count() != 3) return NoError;
        EXPECT_NEAR(wall.faceBPoints[1].x, 59.501, 1e-9);
        EXPECT_NEAR(wall.faceBPoints[1].y, 30.499, 1e-9);
        // Face A's corner has the height 100 + 6.0001 + 1.49995 = 107.50005. The plane at face B's
        // own corner would give 107.47505, so the tolerance tells the two apart.
        EXPECT_NEAR(wall.faceBPoints[1].z, PlaneZ(60.001, 29.999), 1e-9);
        EXPECT_NEAR(wall.faceBPoints[2].z, PlaneZ(60.001, 50), 1e-9);
        return NoError;
    });
}

TEST_F(ObstacleClsTest, FacePointsOffTheTerrainStandAtZero)
{
    HostUndoableCommand(GS::UniString("test"), [&]() -> GSErrCode {
        ObstacleCls wall;
        EXPECT_TRUE(wall.FillTerrainData(terrain, true));
        wall.leftSide = 1;
        // The line leaves the terrain between its ends. The start keeps the plane's height,
        // 119.99995, and the end, which has no ground, gets 0.
        wall.pathSegments.Insert(Segment({150, 100}, {250, 100}), -1);
        EXPECT_TRUE(wall.ComputeGeometry());
        const Int32 n = wall.pathPoints3D.Count();
        EXPECT_GE(n, 2);
        if (n < 2) return NoError;
        EXPECT_NEAR(wall.pathPoints3D[0].z, PlaneZ(150, 99.999), 1e-9);
        EXPECT_EQ(wall.pathPoints3D[n - 1].z, 0.0);
        return NoError;
    });
}

// A square terrain (0, 0)-(200, 200) at 100 m with one survey point of
// 140 m at (100, 100.002): four triangles from the point to the corners,
// whose heights the test works out for itself.
class ObstaclePeakTest : public ObstacleClsTest {
protected:
    // The y of 100.002 puts the peak 3 mm from face A, which runs at 99.999 for a wall on the left
    // of the line y = 100. The two are close but not at the same place.
    static constexpr API_Coord3D kPeak{100, 100.002, 140};

    void SetUp() override
    {
        // The plane terrain of the base fixture is still there. Tests of this class pass peak to
        // the wall explicitly.
        ASSERT_NO_FATAL_FAILURE(ObstacleClsTest::SetUp());
        MeshShape shape;
        shape.contours = {Square(0, 0, 200, 200, 100)};
        shape.levelLines = {{kPeak}};
        peak = CreateMesh(shape);
        ASSERT_EQ(peak.header.type, API_MeshID);
        ASSERT_TRUE(sitefixture::TagAsTerrain(peak));
    }

    // The ground at p, from the triangle of the peak and two neighbouring
    // corners that holds it; NaN off the square.
    static double Ground(double x, double y)
    {
        const API_Coord3D corners[] = {{0, 0, 100}, {200, 0, 100}, {200, 200, 100}, {0, 200, 100}};
        for (int k = 0; k < 4; ++k) {
            // Weights each corner of the triangle by how near the point is to it; the three
            // weights add up to 1. At (100, 50.001) the peak has the weight 0.5 and the two lower
            // corners 0.25 each, so the ground is 70 + 25 + 25 = 120.
            const API_Coord3D a = kPeak, b = corners[k], c = corners[(k + 1) % 4];
            const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            const double u = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / d;
            const double v = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / d;
            const double w = 1 - u - v;
            // A point on an edge shared by two triangles may get a weight just below 0 through
            // rounding. The small margin keeps it from falling between them and coming out as NaN.
            if (u >= -1e-12 && v >= -1e-12 && w >= -1e-12) return u * a.z + v * b.z + w * c.z;
        }
        return std::nan("");
    }

    API_Element peak;
};

// Face A follows the ground between its vertices too: the middle of each of
// its edges on the terrain lies on the ground, also where the line passes a
// few millimetres from the survey point, and a vertex on the terrain's
// outline has the ground's height.
TEST_F(ObstaclePeakTest, FaceAFollowsTheGroundAlongEveryEdge)
{
    struct Case {
        const char* what;
        API_Coord from, to;
    };
    const Case cases[] = {
        {"beside the survey point", {50, 100}, {150, 100}},
        {"across the outline", {150, 100}, {250, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostUndoableCommand(GS::UniString("test"), [&]() -> GSErrCode {
            ObstacleCls wall;
            EXPECT_TRUE(wall.FillTerrainData(peak, true));
            wall.leftSide = 1;
            wall.pathSegments.Insert(Segment(c.from, c.to), -1);
            EXPECT_TRUE(wall.ComputeGeometry());
            const TQ_List<TQ_Coord3DLong>& face = wall.pathPoints3D;
            int checked = 0;
            for (Int32 i = 0; i < face.Count(); ++i) {
                const double ground = Ground(face[i].x, face[i].y);
                // Vertices off the square have no ground to compare with and are left out; face A
                // stands at 0 there.
                if (!std::isnan(ground)) {
                    EXPECT_NEAR(face[i].z, ground, 1e-6) << face[i].x;
                }
            }
            for (Int32 i = 0; i + 1 < face.Count(); ++i) {
                const double x = (face[i].x + face[i + 1].x) / 2;
                const double y = (face[i].y + face[i + 1].y) / 2;
                // An edge with one end off the terrain drops towards 0 and does not follow the
                // ground, so just the edges with both ends on it are measured.
                if (std::isnan(Ground(face[i].x, face[i].y)) ||
                    std::isnan(Ground(face[i + 1].x, face[i + 1].y)))
                    continue;
                // Checks the middles as well as the vertices: a face that ran straight across a
                // crease would have the right heights at its ends and the wrong one halfway.
                EXPECT_NEAR((face[i].z + face[i + 1].z) / 2, Ground(x, y), 1e-6) << x;
                ++checked;
            }
            // Guards against passing with nothing measured, should every edge have been skipped.
            EXPECT_GE(checked, 1);
            return NoError;
        });
    }
}

// ---------------------------------------------------------------------------
// The command

TEST_F(ObstacleClsTest, PlacesOneWallTaggedLinkedAndRelativeToItsOrigin)
{
    // Counted before the command so that the end of the test can compare. Both numbers have to be
    // the same again once the wall is placed.
    const auto handles = host.Mem().LiveHandles();
    const auto blocks = host.Mem().LiveBlocks();
    PlaceWall({{20, 100}, {120, 100}}, {70, 90}, 1.5, "BACK");
    EXPECT_TRUE(host.UI().Alerts().empty());
    const std::vector<Wall> walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    const Wall& w = walls[0];
    // Right of the line: face A 0.001 left of it, face B on the right; the
    // origin is face B's first point.
    EXPECT_EQ(w.side, 0.0);
    const API_Coord at = w.element.object.position;
    EXPECT_NEAR(at.x, 20.0, 1e-9);
    EXPECT_NEAR(at.y, 99.501, 1e-9);
    // The wall stands at the terrain's level, while the heights of its faces are in their own z
    // values.
    EXPECT_EQ(w.element.object.level, terrain.mesh.level);
    EXPECT_EQ(w.name, "BACK");
    EXPECT_EQ(ParamNumber(w.element, "ZZYZX"), 1.5);
    // 0 for a wall that belongs to its terrain. A copy cut loose from it has -1.
    EXPECT_EQ(ParamNumber(w.element, "IDterrain"), 0.0);
    ASSERT_FALSE(w.left.empty());
    ASSERT_FALSE(w.right.empty());
    // Side 0 at creation: SX is face A, DX face B.
    for (const TQ_Coord3DLong& p : w.left) EXPECT_NEAR(p.y + at.y, 100.001, 1e-9);
    for (const TQ_Coord3DLong& p : w.right) EXPECT_NEAR(p.y + at.y, 99.501, 1e-9);
    for (const TQ_Coord3DLong& p : w.left) EXPECT_NEAR(p.z, PlaneZ(p.x + at.x, 100.001), 1e-9);
    // The drawn line is kept on y = 100, not on the offset face, so that the wall can be built
    // again from it.
    ASSERT_EQ(w.original.size(), 2u);
    EXPECT_NEAR(w.original[0].x + at.x, 20.0, 1e-9);
    EXPECT_NEAR(w.original[1].y + at.y, 100.0, 1e-9);
    {
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::Obstacle, w.element));
        EXPECT_EQ(GuidFromTQString(tag.terrainRef), terrain.header.guid);
    }
    ASSERT_EQ(host.Models().Links().size(), 1u);
    EXPECT_EQ(contourUpdates.size(), 1u);
    // The confirmed settings are the next defaults.
    EXPECT_EQ(gAppData->obstacleSettings.height, 1.5);
    // Nothing of the command stays in the host's memory.
    ReleaseHeightPolys();
    EXPECT_EQ(host.Mem().LiveHandles(), handles);
    EXPECT_EQ(host.Mem().LiveBlocks(), blocks);
}

TEST_F(ObstacleClsTest, RefusalsAndCancelsPlaceNothing)
{
    struct Case {
        const char* what;
        bool closed;
        bool confirm;
        GSErrCode sideInput;
        // An empty string means that no alert may appear: a cancel by the user ends the command
        // silently.
        std::string alert;
    };
    const Case cases[] = {
        {"closed polyline", true, true, NoError, "The selected polygon must be open"},
        {"dialog cancelled", false, false, NoError, ""},
        {"side cancelled", false, true, APIERR_CANCEL, ""},
        {"side failed", false, true, APIERR_GENERAL, "Error while inserting direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.UI().ClearAlerts();
        gAppData->obstacleSettings.SetDefaults();
        // The closed case repeats its first point at the end. It is refused before the settings
        // open, so no dialog is expected for it.
        const API_Element line = c.closed ? Polyline({{20, 20}, {60, 20}, {60, 60}, {20, 20}})
                                          : Polyline({{20, 20}, {60, 20}});
        SelectElements({line, terrain});
        if (!c.closed) {
            host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [&c](sim::DialogDriver& d) {
                d.Type(ItemNamed(d, "height"), 2.0);
                d.Click(ItemNamed(d, c.confirm ? "ok" : "cancel"));
            });
        }
        if (c.confirm && !c.closed) {
            if (c.sideInput == APIERR_CANCEL)
                host.Input().QueueCancel();
            else
                host.Input().QueueError(c.sideInput);
        }
        RunRetainingWallCommand(*gAppData);
        EXPECT_TRUE(Walls().empty());
        if (c.alert.empty()) {
            EXPECT_TRUE(host.UI().Alerts().empty());
        } else {
            ASSERT_EQ(host.UI().Alerts().size(), 1u);
            EXPECT_NE(host.UI().Alerts()[0].largeText.find(c.alert), std::string::npos);
        }
        // The settings are stored when the dialog is confirmed, before the side is asked for. The
        // height 2 therefore stays even when the side is cancelled or fails, while a cancelled
        // dialog leaves the default 0.5.
        EXPECT_EQ(gAppData->obstacleSettings.height, c.confirm && !c.closed ? 2.0 : 0.5);
    }
}

TEST_F(ObstacleClsTest, OddSelectionsOpenTheDefaults)
{
    const API_Element line = Polyline({{20, 20}, {60, 20}});
    const API_Element other = Polyline({{20, 40}, {60, 40}});
    const API_Element plateau = Plateau(50, {}, {});
    const API_Element road = PlaceRoadObject(false, Int32(TagKind::Road));
    // Two lines beside a terrain, or a plateau together with a road, do not say which wall is
    // meant. The dialog then edits the defaults, and OK places no wall.
    for (const std::vector<API_Element>& selection :
         {std::vector<API_Element>{line, other, terrain},
          std::vector<API_Element>{line, plateau, road, terrain}}) {
        SelectElements(selection);
        host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
            d.Type(ItemNamed(d, "arc-resolution"), 9);
            d.Click(ItemNamed(d, "ok"));
        });
        RunRetainingWallCommand(*gAppData);
        EXPECT_TRUE(Walls().empty());
        EXPECT_EQ(gAppData->obstacleSettings.resolution, 9);
        // Put back so that the second selection has to write the 9 itself.
        gAppData->obstacleSettings.resolution = 6;
    }
}

TEST_F(ObstacleClsTest, AWallRegisteredAsAnObstacleOfAPlateau)
{
    // The plateau stands at (50, 0) and already has one obstacle of two points, so the new wall
    // must be added after it and not replace it.
    const API_Element plateau = Plateau(50, {2}, {{1, 1, 0}, {2, 2, 0}});
    SelectElements({Polyline({{20, 100}, {80, 100}, {80, 140}}), plateau, terrain});
    ExpectDialog();
    host.Input().QueuePoint({70, 120, 0});
    RunRetainingWallCommand(*gAppData);
    EXPECT_TRUE(host.UI().Alerts().empty());
    EXPECT_EQ(Walls().size(), 1u);
    std::vector<Int32> counts;
    std::vector<TQ_CoordLong> points;
    ReadObstacles(plateau, counts, points);
    EXPECT_EQ(counts, (std::vector<Int32>{2, 3}));
    ASSERT_EQ(points.size(), 5u);
    // Relative to the plateau at (50, 0).
    const double want[][2] = {{-30, 100}, {30, 100}, {30, 140}};
    for (size_t i = 0; i < 3; ++i) {
        // The first two points belong to the obstacle that was there before, so the wall's own
        // start at index 2.
        EXPECT_EQ(points[2 + i].x, want[i][0]);
        EXPECT_EQ(points[2 + i].y, want[i][1]);
    }
}

TEST_F(ObstacleClsTest, RemovingTheObstacleOfTheClickedNode)
{
    const std::vector<TQ_CoordLong> two = {{1, 1, 0}, {2, 1, 0}, {5, 5, 0}, {6, 5, 0}, {7, 6, 0}};
    // Two obstacles: nodes 1 and 2 are the first, nodes 3 to 5 the second.
    const API_Element plateau = Plateau(50, {2, 3}, two);
    const API_Element stranger = Polyline({{0, 0}, {5, 5}});
    // The click always lands at (50, 0). What the command goes by is the neig: the element hit and
    // the number of the node on it.
    auto click = [&](const API_Element& on, Int32 node) {
        API_Neig neig{};
        neig.guid = on.header.guid;
        neig.inIndex = true;
        neig.index = node;
        host.Input().QueuePoint({50, 0, 0}, {}, neig);
    };
    auto remove = [&] {
        SelectElements({plateau, terrain});
        RunRetainingWallCommand(*gAppData);
    };
    std::vector<Int32> counts;
    std::vector<TQ_CoordLong> points;

    // Another element, a node beyond the obstacles (its counts hold 5
    // points), then Escape: alert 39 twice, nothing removed, the mark back
    // at 0.
    click(stranger, 1);
    click(plateau, 6);
    host.Input().QueueCancel();
    remove();
    ASSERT_EQ(host.UI().Alerts().size(), 2u);
    for (const sim::AlertRecord& alert : host.UI().Alerts())
        EXPECT_NE(alert.largeText.find("You must click on an obstacle"), std::string::npos);
    ReadObstacles(plateau, counts, points);
    EXPECT_EQ(counts, (std::vector<Int32>{2, 3}));
    EXPECT_EQ(ParamNumber(plateau, "cancella_obs"), 0.0);

    // Node 1 takes the first obstacle out.
    host.UI().ClearAlerts();
    // Both points of the first obstacle go together with its count, and the first point left is
    // (5, 5).
    click(plateau, 1);
    remove();
    EXPECT_TRUE(host.UI().Alerts().empty());
    ReadObstacles(plateau, counts, points);
    EXPECT_EQ(counts, (std::vector<Int32>{3}));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 5.0);
    EXPECT_EQ(ParamNumber(plateau, "cancella_obs"), 0.0);
    // One update over both runs so far: the cancelled run sent none, and the removal sent one for
    // the plateau's terrain.
    EXPECT_EQ(contourUpdates.size(), 1u);
    ASSERT_FALSE(contourUpdates.empty());
    EXPECT_EQ(contourUpdates[0], terrain.header.guid);

    // The last node of the last obstacle.
    click(plateau, 3);
    remove();
    ReadObstacles(plateau, counts, points);
    EXPECT_TRUE(counts.empty());

    // Nothing left to remove.
    host.UI().ClearAlerts();
    // No click is queued: without obstacles the command has to stop with its message before it
    // asks for one.
    remove();
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_NE(host.UI().Alerts()[0].largeText.find("does not have obstacles"), std::string::npos);
}

TEST_F(ObstacleClsTest, EditingWritesOnlyTheFlaggedFieldsAndKeepsEachName)
{
    PlaceWall({{20, 100}, {120, 100}}, {70, 110}, 1.0, "NORTH");
    PlaceWall({{20, 50}, {120, 50}}, {70, 60}, 2.0, "SOUTH");
    std::vector<Wall> walls = Walls();
    ASSERT_EQ(walls.size(), 2u);
    // Kept so that the heights of the second wall's face can be compared after the edit.
    const std::vector<TQ_Coord3DLong> faces = walls[1].left;

    SelectElements({walls[0].element, walls[1].element});
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
        // With several walls selected the dialog shows the first one's values. The thickness and
        // the arc resolution are locked, because they would call for new faces and an edit does
        // not compute any.
        EXPECT_EQ(d.Text(ItemNamed(d, "id")), "NORTH");
        EXPECT_EQ(d.Real(ItemNamed(d, "height")), 1.0);
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "thickness")));
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "arc-resolution")));
        d.Pick(ItemNamed(d, "fill"), 12);
        d.Click(ItemNamed(d, "ok"));
    });
    RunRetainingWallCommand(*gAppData);
    EXPECT_TRUE(host.UI().Alerts().empty());
    walls = Walls();
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[0].name, "NORTH");
    EXPECT_EQ(walls[1].name, "SOUTH");
    for (const Wall& w : walls) EXPECT_EQ(ParamNumber(w.element, "retino"), 12.0);
    // The dialog showed the first wall's height, 1.0. The second must still have 2.0, since a
    // field that the user left alone is not written.
    EXPECT_EQ(ParamNumber(walls[1].element, "ZZYZX"), 2.0);
    // Editing leaves the faces and the defaults as they were.
    ASSERT_EQ(walls[1].left.size(), faces.size());
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(walls[1].left[i].z, faces[i].z);
    EXPECT_EQ(gAppData->obstacleSettings.fill, 4);

    // A changed name goes to every wall.
    SelectElements({walls[0].element, walls[1].element});
    // The name and the height are both typed this time, so both reach the two walls. Above, an
    // untouched name left NORTH and SOUTH as they were.
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "id"), "BOTH");
        d.Type(ItemNamed(d, "height"), 3.0);
        d.Click(ItemNamed(d, "ok"));
    });
    RunRetainingWallCommand(*gAppData);
    for (const Wall& w : Walls()) {
        EXPECT_EQ(w.name, "BOTH");
        EXPECT_EQ(ParamNumber(w.element, "ZZYZX"), 3.0);
    }
}

TEST_F(ObstacleClsTest, RegenerationTakesTheTerrainAsItIsNowAndWritesFaceBAsSX)
{
    PlaceWall({{20, 100}, {120, 100}}, {70, 90});
    std::vector<Wall> walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    const Wall before = walls[0];
    ASSERT_EQ(before.side, 0.0);

    // The terrain goes up by 2 m.
    ASSERT_EQ(ChangeMeshLevel(terrain, terrain.mesh.level + 2.0), NoError);
    // Cleared so that the count at the end is that of the regeneration alone.
    contourUpdates.clear();

    ObstacleCls wall;
    ASSERT_EQ(RegenerateObstacleObject(wall, before.element), 0);
    walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    const Wall& after = walls[0];
    EXPECT_EQ(after.side, 0.0);
    EXPECT_EQ(after.element.object.position.x, before.element.object.position.x);
    EXPECT_EQ(after.element.object.position.y, before.element.object.position.y);
    ASSERT_EQ(after.original.size(), before.original.size());
    // The drawn line and the position must come through unchanged. If they shifted, the wall would
    // move a little with every update.
    for (size_t i = 0; i < after.original.size(); ++i) {
        EXPECT_NEAR(after.original[i].x, before.original[i].x, 1e-9);
        EXPECT_NEAR(after.original[i].y, before.original[i].y, 1e-9);
    }
    // A right-side wall regenerated: SX is face B, DX face A, the reverse of
    // its creation.
    const double y0 = after.element.object.position.y;
    for (const TQ_Coord3DLong& p : after.left) EXPECT_NEAR(p.y + y0, 99.501, 1e-9);
    for (const TQ_Coord3DLong& p : after.right) {
        EXPECT_NEAR(p.y + y0, 100.001, 1e-9);
        // x counts from the wall's position at 20. The plane is raised by the 2 m the terrain went
        // up.
        EXPECT_NEAR(p.z, PlaneZ(p.x + 20.0, 100.001) + 2.0, 1e-9);
    }
    // The link from before is still the only one: regenerating adds no second link to the same
    // terrain.
    EXPECT_EQ(host.Models().Links().size(), 1u);
    EXPECT_EQ(contourUpdates.size(), 1u);
}

TEST_F(ObstacleClsTest, CopiedWallsLeaveTheirTerrain)
{
    PlaceWall({{20, 100}, {120, 100}}, {70, 110});
    const std::vector<Wall> walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    ASSERT_EQ(host.Models().Links().size(), 1u);
    TQ_List<API_Elem_Head> heads;
    heads.Insert(walls[0].element.header, -1);

    // The add-on's own creation is left alone.
    gOwnElementCreation = true;
    EXPECT_TRUE(RefreshObstaclesOnEvent(nullptr, 1, &heads));
    gOwnElementCreation = false;
    EXPECT_EQ(ParamNumber(walls[0].element, "IDterrain"), 0.0);
    EXPECT_EQ(host.Models().Links().size(), 1u);

    EXPECT_TRUE(RefreshObstaclesOnEvent(nullptr, 2, &heads));
    // Three things go together when a copy is cut loose: the parameter becomes -1, the link is
    // removed and the tag's terrain reference becomes null.
    EXPECT_EQ(ParamNumber(walls[0].element, "IDterrain"), -1.0);
    EXPECT_TRUE(host.Models().Links().empty());
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::Obstacle, walls[0].element));
    EXPECT_EQ(GuidFromTQString(tag.terrainRef), APINULLGuid);
}

TEST_F(ObstacleClsTest, EditingUpdatingAndCopyingFromThe3DWindowComeBackToIt)
{
    PlaceWall({{20, 100}, {120, 100}}, {70, 110}, 1.0, "WALL");
    const API_Element placed = Walls()[0].element;
    // Counts the rebuilds in the host's log. Comparing before and after shows how many a single
    // edit caused.
    const auto rebuilds = [this] { return CountLogLines(host, "HostAutomate RBLD"); };
    for (const WindowEdit& c : kWindowEdits) {
        SCOPED_TRACE(c.what);
        StartEditFrom3DWindow(c, kRetainingWallSettingsDialogId,
                              [](sim::DialogDriver& d) { d.Pick(ItemNamed(d, "fill"), 12); });
        const size_t before = rebuilds();
        TQ_List<API_Element> selected;
        selected.Insert(placed, -1);
        ObstacleCls wall;
        // A failed read is returned as an error. In each case the 3D window's database must be
        // current again afterwards; a rebuild happens just when the read succeeded.
        EXPECT_EQ(wall.EditSelected(selected), c.failRead ? TQ_ErrObject : 0);
        // The failure is switched off before the checks, because ParamNumber below has to read the
        // wall.
        host.Failures().Reset();
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        EXPECT_EQ(rebuilds(), before + (c.failRead ? 0 : 1));
        // The first, confirmed, edit's fill stays.
        EXPECT_EQ(ParamNumber(placed, "retino"), 12.0);
    }

    // The update gives the 3D window back.
    BringToFront(APIWind_3DModel);
    ObstacleCls updating;
    EXPECT_EQ(RegenerateObstacleObject(updating, placed), 0);
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_3DModel);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

    // A copy seen from the 3D window is cut loose on the floor plan.
    TQ_List<API_Elem_Head> heads;
    heads.Insert(placed.header, -1);
    // The call is handed the header while the 3D window is current. Both the unlinking and the
    // return to that window are checked.
    EXPECT_TRUE(RefreshObstaclesOnEvent(nullptr, 2, &heads));
    EXPECT_EQ(ParamNumber(placed, "IDterrain"), -1.0);
    EXPECT_TRUE(host.Models().Links().empty());
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
}

TEST_F(ObstacleClsTest, TheSideArrowFollowsTheCursor)
{
    // At (20, 100) on a first segment running east in a view 400 m wide:
    // size 10, shaft to 11 m, head 4 m wide with its tip at 15 m; by hand.
    host.Elements().SetZoomSource([](API_Box3D& box) {
        // The box runs from x = -50 to 350, which makes the view 400 m wide. A fixed view is
        // needed because the arrow's size depends on it.
        box = {-50, 0, 0, 350, 250, 0};
        return true;
    });
    // The cursor is put once to the left and once to the right of the line. The arrow has to be
    // the mirror image, with the same x values.
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        SelectElements({Polyline({{20, 100}, {120, 100}}), terrain});
        ExpectDialog(0.0, nullptr);
        const API_Coord3D cursor{70, 100 + 10 * sign, 0};
        // The cursor's position is given twice: as a movement, during which the arrow is drawn,
        // and as the click that ends the input.
        host.Input().QueuePoint(cursor, {cursor});
        // The host keeps the rubber lines of both runs, so the ones drawn in this run start at
        // this index.
        const size_t before = host.Input().RubberLines().size();
        RunRetainingWallCommand(*gAppData);
        const std::vector<API_RubberLine>& all = host.Input().RubberLines();
        // One movement draws four lines: the shaft, the base of the head and its two sides.
        ASSERT_EQ(all.size(), before + 4);
        const double base = 100 + 11 * sign, tip = 100 + 15 * sign;
        // For the left side the shaft goes from y = 100 to 111, the base of the head from x = 18
        // to 22, and both sides meet at (20, 115). The shaft has another line kind than the head.
        const API_RubberLine want[] = {{{20, 100, 0}, {20, base, 0}, 2},
                                       {{18, base, 0}, {22, base, 0}, 1},
                                       {{18, base, 0}, {20, tip, 0}, 1},
                                       {{22, base, 0}, {20, tip, 0}, 1}};
        for (size_t i = 0; i < 4; ++i) {
            const API_RubberLine& got = all[before + i];
            EXPECT_NEAR(got.start.x, want[i].start.x, 1e-9);
            EXPECT_NEAR(got.start.y, want[i].start.y, 1e-9);
            EXPECT_NEAR(got.end.x, want[i].end.x, 1e-9);
            EXPECT_NEAR(got.end.y, want[i].end.y, 1e-9);
            EXPECT_EQ(got.lineKind, want[i].lineKind);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
