// Segment lists, densified edges and the object frame, checked against
// points worked out by hand.

#include "elements/roads/RoadGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "HostFixture.h"
#include "ParamRecords.h"
#include "params/ElementLPs.h"
#include "params/PlacedObjectParams.h"

namespace LV_TEST_UNIT {

namespace {

// These tests check the geometry helpers for roads against tables of small cases with round
// numbers. A polyline of tagged points becomes a list of straight and arc segments, segments
// become axis points again, and edges are densified to eight steps a segment. Tag 2 marks the
// middle point of an arc, and much of the tables is about when such a point counts as one. Further
// tests move points between an object's own frame and the plan, and fail allocations to check what
// the output then holds.
constexpr double Pi = std::numbers::pi;

// A short form of a tagged point for the tables. Tag 0 is a plain corner, 2 the middle of an arc
// and -1 the end of a contour.
struct P {
    double x, y, z;
    Int32 tag;
};

TQ_List<TQ_Coord3DLong> Points(const std::vector<P>& points)
{
    TQ_List<TQ_Coord3DLong> list;
    // Position -1 appends, so the list keeps the order of the table.
    for (const P& p : points) list.Insert(TQ_Coord3DLong{p.x, p.y, p.z, p.tag}, -1);
    return list;
}

std::vector<API_Coord3D> Coords(const TQ_List<API_Coord3D>& list)
{
    // The copy lets the results be compared as plain vectors, also when the list is empty.
    return std::vector<API_Coord3D>(list.Data(), list.Data() + list.Count());
}

// The points at angles a0 + k * step on the circle, z 0 but for the ends.
std::vector<API_Coord3D> OnCircle(double cx, double cy, double r, double a0, double step, double z0,
                                  double z8)
{
    std::vector<API_Coord3D> points;
    // Nine points bound eight steps, so a step of Pi / 8 covers a half circle. A negative step
    // runs clockwise.
    for (int k = 0; k <= 8; ++k)
        points.push_back({cx + r * std::cos(a0 + k * step), cy + r * std::sin(a0 + k * step),
                          k == 0   ? z0
                          : k == 8 ? z8
                                   : 0.0});
    return points;
}

void ExpectCoords(const std::vector<API_Coord3D>& got, const std::vector<API_Coord3D>& want)
{
    // A different count ends this helper before the loop could index past the shorter vector. It
    // does not end the test that called it.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9);
        EXPECT_NEAR(got[i].z, want[i].z, 1e-9);
    }
}

class RoadGeometryTest : public HostTest {};

TEST_F(RoadGeometryTest, DensifyEdgePoints)
{
    std::vector<API_Coord3D> straight;
    // A segment 8 long gives points at x = 0, 1, 2 and so on to 8. Only the two ends keep a
    // height; the points between get 0.
    for (int k = 0; k <= 8; ++k)
        straight.push_back({double(k), 0.0, k == 0 ? 5.0 : k == 8 ? 7.0 : 0.0});
    std::vector<API_Coord3D> twoStraight = straight;
    // The second segment starts at k = 1 because the shared corner appears once. That makes 9 + 8
    // = 17 points, with steps of 4 / 8 = 0.5 and the corner's height of 7 kept.
    for (int k = 1; k <= 8; ++k) twoStraight.push_back({8.0, k * 0.5, k == 8 ? 1.0 : 0.0});
    // A middle point that the list ends with, or one whose arc is a line,
    // cannot bend: the segment runs straight to the next point.
    std::vector<API_Coord3D> collinear;
    // The line runs from 0 to 16 in steps of 2. It is divided evenly from end to end, without
    // regard to the middle point at x = 4.
    for (int k = 0; k <= 8; ++k) collinear.push_back({k * 2.0, 0.0, 0.0});

    struct Case {
        const char* what;
        std::vector<P> edge;
        std::vector<API_Coord3D> want;
    };
    // The arc cases give the middle point a height of 9, which must not appear in the result: the
    // point only bends the segment. Its side decides the direction, so from (1, 0) to (-1, 0) the
    // arc runs counter-clockwise through (0, 1) and clockwise through (0, -1).
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{3, 4, 5, 0}}, {{3, 4, 5}}},
        {"straight 0 to 8", {{0, 0, 5, 0}, {8, 0, 7, 0}}, straight},
        {"two straight", {{0, 0, 5, 0}, {8, 0, 7, 0}, {8, 4, 1, 0}}, twoStraight},
        {"half circle counter-clockwise",
         {{1, 0, 2, 0}, {0, 1, 9, 2}, {-1, 0, 3, 0}},
         OnCircle(0, 0, 1, 0, Pi / 8, 2, 3)},
        {"half circle clockwise through 270 degrees",
         {{1, 0, 2, 0}, {0, -1, 9, 2}, {-1, 0, 3, 0}},
         OnCircle(0, 0, 1, 0, -Pi / 8, 2, 3)},
        {"arc across angle 0",
         {{0, -1, 0, 0}, {1, 0, 0, 2}, {0, 1, 0, 0}},
         OnCircle(0, 0, 1, -Pi / 2, Pi / 8, 0, 0)},
        {"collinear arc", {{0, 0, 0, 0}, {4, 0, 0, 2}, {16, 0, 0, 0}}, collinear},
        // A contour-end tag is no arc middle: two straight segments.
        {"tag -1 is a corner", {{0, 0, 5, 0}, {8, 0, 7, -1}, {8, 4, 1, 0}}, twoStraight},
        {"trailing middle point", {{0, 0, 5, 0}, {8, 0, 7, 2}}, straight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TQ_List<TQ_Coord3DLong> edge = Points(c.edge);
        TQ_List<API_Coord3D> out;
        // A leftover point in the output must be gone afterwards, also for the empty edge, which
        // has nothing to write over it.
        out.Insert(API_Coord3D{99, 99, 99}, -1);
        ASSERT_TRUE(DensifyEdgePoints(edge, out));
        ExpectCoords(Coords(out), c.want);
    }
}

TEST_F(RoadGeometryTest, DensifyFailsWhole)
{
    const TQ_List<TQ_Coord3DLong> edge = Points({{0, 0, 0, 0}, {8, 0, 0, 0}, {8, 8, 0, 0}});
    TQ_List<API_Coord3D> out;
    // The leftover point makes the final count of 0 mean something: after a failure the output
    // holds neither old points nor part of the new ones.
    out.Insert(API_Coord3D{1, 2, 3}, -1);
    // The output is emptied first, then sized once: the sizing fails.
    host.Mem().FailNthAllocation(2);
    EXPECT_FALSE(DensifyEdgePoints(edge, out));
    EXPECT_EQ(out.Count(), 0);
}

TEST_F(RoadGeometryTest, BuildSegmentsFromPolyline)
{
    // The expected segment. For a straight one the middle, centre and radius are all zero, and
    // that is checked too.
    struct Seg {
        API_Coord start, end;
        int straight;
        API_Coord middle, centre;
        double radius;
    };
    struct Case {
        const char* what;
        std::vector<P> points;
        std::vector<Seg> want;
    };
    // An arc takes up three points and yields one segment, whose end is the start of the next. In
    // the case with two middle points running, (1, 1) is used as a middle and (2, 2) is the end
    // whatever its tag. As these lie on one line, the first segment is straight and (1, 1) drops
    // out.
    const Case cases[] = {
        {"empty", {}, {}},
        {"one point", {{1, 1, 0, 0}}, {}},
        {"straight only",
         {{0, 0, 4, 0}, {3, 0, 5, 0}, {3, 4, 6, 0}},
         {{{0, 0}, {3, 0}, 1, {0, 0}, {0, 0}, 0}, {{3, 0}, {3, 4}, 1, {0, 0}, {0, 0}, 0}}},
        {"arc then straight",
         {{1, 0, 0, 0}, {0, 1, 0, 2}, {-1, 0, 0, 0}, {-1, -5, 0, 0}},
         {{{1, 0}, {-1, 0}, 0, {0, 1}, {0, 0}, 1}, {{-1, 0}, {-1, -5}, 1, {0, 0}, {0, 0}, 0}}},
        {"two arcs in a row",
         {{0, 0, 0, 0}, {1, 1, 0, 2}, {2, 0, 0, 0}, {3, -1, 0, 2}, {4, 0, 0, 0}},
         {{{0, 0}, {2, 0}, 0, {1, 1}, {1, 0}, 1}, {{2, 0}, {4, 0}, 0, {3, -1}, {3, 0}, 1}}},
        {"middle point after a middle point is a corner",
         {{0, 0, 0, 0}, {1, 1, 0, 2}, {2, 2, 0, 2}, {3, 3, 0, 0}},
         {{{0, 0}, {2, 2}, 1, {0, 0}, {0, 0}, 0}, {{2, 2}, {3, 3}, 1, {0, 0}, {0, 0}, 0}}},
        {"trailing middle point",
         {{0, 0, 0, 0}, {5, 0, 0, 2}},
         {{{0, 0}, {5, 0}, 1, {0, 0}, {0, 0}, 0}}},
        {"collinear arc is straight",
         {{0, 0, 0, 0}, {1, 0, 0, 2}, {2, 0, 0, 0}},
         {{{0, 0}, {2, 0}, 1, {0, 0}, {0, 0}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQ_List<PrimPoly> segments;
        ASSERT_TRUE(BuildSegmentsFromPolyline(Points(c.points), segments));
        // The count is checked before the loop, which indexes the segments by the size of the
        // expected list.
        ASSERT_EQ(segments.Count(), Int32(c.want.size()));
        for (size_t i = 0; i < c.want.size(); ++i) {
            const PrimPoly& s = segments[Int32(i)];
            const Seg& w = c.want[i];
            // End points are taken over unchanged and must match exactly. The centre and radius
            // are computed, so they get a tolerance.
            EXPECT_EQ(s.start.x, w.start.x);
            EXPECT_EQ(s.start.y, w.start.y);
            EXPECT_EQ(s.end.x, w.end.x);
            EXPECT_EQ(s.end.y, w.end.y);
            EXPECT_EQ(s.straight, w.straight);
            EXPECT_NEAR(s.middle.x, w.middle.x, 1e-12);
            EXPECT_NEAR(s.middle.y, w.middle.y, 1e-12);
            EXPECT_NEAR(s.centre.x, w.centre.x, 1e-12);
            EXPECT_NEAR(s.centre.y, w.centre.y, 1e-12);
            EXPECT_NEAR(s.radius, w.radius, 1e-12);
        }
    }
}

TEST_F(RoadGeometryTest, AxisPointsOfSegments)
{
    TQ_List<PrimPoly> segments;
    // The six points make two arcs and a straight segment. Going back, the start gives one point,
    // each arc two and the straight segment one: 1 + 2 + 2 + 1 = 6, the same list with its tags.
    ASSERT_TRUE(BuildSegmentsFromPolyline(
        Points(
            {{0, 0, 0, 0}, {1, 1, 0, 2}, {2, 0, 0, 0}, {3, -1, 0, 2}, {4, 0, 0, 0}, {9, 0, 0, 0}}),
        segments));
    TQ_List<TQ_Coord3DLong> points3D;
    TQ_List<TQ_CoordLong> points;
    ASSERT_TRUE(BuildAxisPoints3D(segments, points3D));
    ASSERT_TRUE(BuildAxisPoints(segments, points));
    const std::vector<P> want = {{0, 0, 0, 0},  {1, 1, 0, 2}, {2, 0, 0, 0},
                                 {3, -1, 0, 2}, {4, 0, 0, 0}, {9, 0, 0, 0}};
    ASSERT_EQ(points3D.Count(), 6);
    ASSERT_EQ(points.Count(), 6);
    for (Int32 i = 0; i < 6; ++i) {
        EXPECT_EQ(points3D[i].x, want[i].x);
        EXPECT_EQ(points3D[i].y, want[i].y);
        EXPECT_EQ(points3D[i].z, 0);
        EXPECT_EQ(points3D[i].tag, want[i].tag);
        EXPECT_EQ(points[i].x, want[i].x);
        EXPECT_EQ(points[i].tag, want[i].tag);
    }
    // The output still holds six points from the call before, so a count of 0 shows that it is
    // emptied even when there are no segments.
    segments.Clear();
    ASSERT_TRUE(BuildAxisPoints(segments, points));
    EXPECT_EQ(points.Count(), 0);
}

TEST_F(RoadGeometryTest, InsertPrimPolyList)
{
    // The segments differ only in their start x, which then serves to tell them apart in the
    // result.
    auto segment = [](double x) { return PrimPoly{{x, 0}, {x + 1, 0}, 1, {}, {}, 0}; };
    TQ_List<PrimPoly> destination;
    for (double x : {0.0, 1.0}) destination.Insert(segment(x), -1);
    TQ_List<PrimPoly> source;
    for (double x : {10.0, 11.0}) source.Insert(segment(x), -1);
    // Inserting at 1 gives 0, 10, 11, 1. The negative position then appends, which adds 10, 11 at
    // the end. The source keeps its order both times and is left as it was.
    ASSERT_TRUE(InsertPrimPolyList(destination, source, 1));
    ASSERT_TRUE(InsertPrimPolyList(destination, source, -5));
    std::vector<double> starts;
    for (Int32 i = 0; i < destination.Count(); ++i) starts.push_back(destination[i].start.x);
    EXPECT_EQ(starts, (std::vector<double>{0, 10, 11, 1, 10, 11}));

    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(InsertPrimPolyList(destination, source, 0));
    // A failed insertion does not leave the six earlier segments in place: the destination ends up
    // empty, so a caller cannot go on with the old list.
    EXPECT_EQ(destination.Count(), 0);
}

TEST_F(RoadGeometryTest, PlacementRoundTrip)
{
    const std::vector<API_Coord3D> local = {{0, 0, 1}, {3, 4, 2}, {-2, 5, 3}};
    struct Case {
        bool mirrored;
        double angle;
        std::vector<API_Coord3D> plan;  // worked out by hand
    };
    // The second case by numbers: (3, 4) is mirrored to (-3, 4), turned to (-4, -3) and moved by
    // (10, 20) to (6, 17). Turning before mirroring would give a different point. Heights are not
    // touched, and the local origin lands on the position.
    const Case cases[] = {
        {false, 0.0, {{10, 20, 1}, {13, 24, 2}, {8, 25, 3}}},
        // Mirrored first (x negated), then turned a quarter to the left.
        {true, Pi / 2, {{10, 20, 1}, {6, 17, 2}, {5, 22, 3}}},
        {false, Pi, {{10, 20, 1}, {7, 16, 2}, {12, 15, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.object.mirrored = c.mirrored;
        object.object.angle = c.angle;
        object.object.position = {10, 20};
        TQ_List<API_Coord3D> points;
        for (const API_Coord3D& p : local) points.Insert(p, -1);
        TransformCoordsToPlacement(object, points);
        ExpectCoords(Coords(points), c.plan);
        // The same list goes back through the inverse, so an error in the order of its steps shows
        // in the mirrored and turned case.
        TransformCoordsFromPlacement(object, points);
        ExpectCoords(Coords(points), local);

        TQ_List<TQ_Coord3DLong> tagged;
        // Tagged points take the same path through the placement, and their tag must come through
        // unchanged.
        for (const API_Coord3D& p : local) tagged.Insert(TQ_Coord3DLong{p.x, p.y, p.z, 2}, -1);
        TransformPointsToPlacement(object, tagged);
        for (Int32 i = 0; i < tagged.Count(); ++i) {
            EXPECT_NEAR(tagged[i].x, c.plan[size_t(i)].x, 1e-9);
            EXPECT_NEAR(tagged[i].y, c.plan[size_t(i)].y, 1e-9);
            EXPECT_EQ(tagged[i].tag, 2);
        }
    }
}

TEST_F(RoadGeometryTest, ReversePoints)
{
    // With three points the middle one keeps its place and its tag, so the reversed list describes
    // the same arc from the other end.
    TQ_List<TQ_Coord3DLong> points = Points({{1, 0, 0, 0}, {2, 0, 0, 2}, {3, 0, 0, 0}});
    ReversePoints(points);
    EXPECT_EQ(points[0].x, 3);
    EXPECT_EQ(points[1].x, 2);
    EXPECT_EQ(points[1].tag, 2);
    EXPECT_EQ(points[2].x, 1);
}

TEST_F(RoadGeometryTest, OriginalMeshLevelNeedsAKnownStory)
{
    API_AddParType** params =
        ParamRecords().Number("original_mesh_level", 0.0, APIParT_Length).Build();
    RoadLP view;
    view.Bind(params);
    const double storyLevel = GetStoryLevel(0);
    // The later sums need a real level for story 0; with the marker for a missing level they would
    // prove nothing.
    ASSERT_NE(storyLevel, kNoStoryLevel);
    EXPECT_TRUE(SetOriginalMeshLevel(view, 2.5, 0, 1));
    EXPECT_DOUBLE_EQ(view.GetDoubleByName("original_mesh_level"), 2.5 + storyLevel);

    // Story 99 has no level. The call reports this and leaves the parameter alone, so the earlier
    // value must still be there and not 7.
    EXPECT_FALSE(SetOriginalMeshLevel(view, 7.0, 99, 1));
    EXPECT_DOUBLE_EQ(view.GetDoubleByName("original_mesh_level"), 2.5 + storyLevel);
    // The view lets go of the records before they are freed.
    view.SetUnbound();
    FreeParamRecords(params);
}

}  // namespace

}  // namespace LV_TEST_UNIT
