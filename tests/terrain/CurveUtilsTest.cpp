#include "terrain/CurveUtils.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "HostFixture.h"
#include "foundation/PlaneGeometry.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;

class CurveUtilsTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

API_Coord At(const TQ_CoordLong& record)
{
    return {record.x, record.y};
}

// The exact area of an arc-tagged closed contour (900 centre, then middle
// and end), positive clockwise: the chord polygon plus each arc's segment.
double ExactArea(const TQ_List<TQ_CoordLong>& contour)
{
    std::vector<API_Coord> chords;
    double segments = 0;  // counter-clockwise positive
    for (Int32 i = 0; i < contour.Count(); ++i) {
        if (contour[i].tag != kBandCentre) {
            chords.push_back(At(contour[i]));
            continue;
        }
        const API_Coord start = chords.back();
        const API_Coord middle = At(contour[i + 1]);
        const API_Coord end = At(contour[i + 2]);
        TQ_Arc arc;
        ArcFromThreePoints(arc, start, end, middle);
        const double sweep = arc.endAngle - arc.startAngle;
        segments += arc.rx * arc.rx / 2 * (sweep - std::sin(sweep));
        chords.push_back(end);
        i += 2;
    }
    double shoelace = 0;
    for (size_t i = 0; i + 1 < chords.size(); ++i)
        shoelace += chords[i].x * chords[i + 1].y - chords[i + 1].x * chords[i].y;
    return -(shoelace / 2 + segments);
}

bool IsClosedContour(const TQ_List<TQ_CoordLong>& contour)
{
    const Int32 n = contour.Count();
    if (n < 4 || contour[n - 1].tag != kBandContourEnd) return false;
    for (Int32 i = 0; i + 1 < n; ++i)
        if (contour[i].tag == kBandContourEnd) return false;
    return contour[0].x == contour[n - 1].x && contour[0].y == contour[n - 1].y;
}

void AddArcEdge(TQ_Poly& poly, Int32 edge, const API_Coord& start, const API_Coord& end,
                const API_Coord& through)
{
    TQ_Arc arc;
    ArcFromThreePoints(arc, start, end, through);
    ASSERT_TRUE(poly.arcs.Insert(arc, -1));
    poly.edges[edge] = poly.arcs.Count() - 1;
}

// A 10 x 10 outline whose lower-left and upper-right corners are rounded
// by quarter circles of radius 2, so that an arc's middle point is the
// outline point nearest to each corner of the grown box. The lower-left arc
// closes the contour. Clockwise.
TQ_Poly RoundedOutline()
{
    TQ_Poly poly;
    const API_Coord vertices[] = {{0, 2}, {0, 10}, {8, 10}, {10, 8}, {10, 0}, {2, 0}};
    for (const API_Coord& v : vertices) {
        poly.vertices.Insert(v, -1);
        poly.edges.Insert(TQ_Poly::Straight, -1);
    }
    const double s = std::sqrt(0.5) * 2;
    AddArcEdge(poly, 2, {8, 10}, {10, 8}, {8 + s, 8 + s});
    AddArcEdge(poly, 5, {2, 0}, {0, 2}, {2 - s, 2 - s});
    poly.clockwise = poly.Area() > 0 ? 1 : 0;
    return poly;
}

API_Box3D PlanBox(const TQ_Poly& poly)
{
    const TQ_Box b = poly.BoundingBox();
    return {b.xmin, b.ymin, -5, b.xmax, b.ymax, 5};
}

// The half arc that a part holds after its cut point on an arc: the entry
// after the cut is the arc's centre, the next the half arc's middle point,
// a quarter of the full sweep (pi/2 here) away from the cut.
void ExpectHalfArcAfter(const TQ_List<TQ_CoordLong>& part, Int32 cutEntry, const API_Coord& centre)
{
    ASSERT_LT(cutEntry + 2, part.Count());
    EXPECT_EQ(part[cutEntry + 1].tag, kBandCentre);
    EXPECT_NEAR(part[cutEntry + 1].x, centre.x, 1e-12);
    EXPECT_NEAR(part[cutEntry + 1].y, centre.y, 1e-12);
    EXPECT_EQ(part[cutEntry + 2].tag, kBandArcPoint);
    const double a1 = AngleAboutCentre(centre, At(part[cutEntry]));
    const double a2 = AngleAboutCentre(centre, At(part[cutEntry + 2]));
    EXPECT_NEAR(std::fabs(a2 - a1), Pi / 8, 1e-9);
    EXPECT_NEAR(std::hypot(part[cutEntry + 2].x - centre.x, part[cutEntry + 2].y - centre.y), 2.0,
                1e-9);
}

TEST_F(CurveUtilsTest, BandAroundOutlineCutOnArcsAddsUpInBothOrientations)
{
    const TQ_Poly clockwise = RoundedOutline();
    ASSERT_GT(clockwise.Area(), 0);
    TQ_Poly counterClockwise = clockwise;
    counterClockwise.SetOrientation(2);
    ASSERT_LT(counterClockwise.Area(), 0);

    const TQ_Poly* outlines[] = {&clockwise, &counterClockwise};
    for (const TQ_Poly* outline : outlines) {
        SCOPED_TRACE(outline == &clockwise ? "clockwise" : "counter-clockwise");
        CutOutlineBand band;
        ASSERT_TRUE(BuildCutOutlineBand(band, PlanBox(*outline), *outline, 100.0));

        // The closing arc's repeated end point was dropped: the outline ends
        // on the arc's end vertex, which repeats the first point.
        const Int32 n = band.outline.Count();
        EXPECT_EQ(band.outline[n - 1].tag, kBandContourEnd);
        EXPECT_EQ(band.outline[n - 2].tag, kBandMiddle);
        EXPECT_EQ(band.outline[n - 3].tag, kBandCentre);
        EXPECT_DOUBLE_EQ(band.outline[n - 1].x, band.outline[0].x);
        EXPECT_DOUBLE_EQ(band.outline[n - 1].y, band.outline[0].y);

        const TQ_List<TQ_CoordLong>& a = band.partA;
        const TQ_List<TQ_CoordLong>& b = band.partB;
        ASSERT_TRUE(IsClosedContour(a));
        ASSERT_TRUE(IsClosedContour(b));
        EXPECT_DOUBLE_EQ(band.box.xMin, -100);
        EXPECT_DOUBLE_EQ(band.box.yMax, 110);

        // Part A: low corner, upper-left corner, high corner, then the cut on
        // the upper-right arc with the half arc back to the arc's start.
        EXPECT_DOUBLE_EQ(a[0].x, -100);
        EXPECT_DOUBLE_EQ(a[0].y, -100);
        EXPECT_DOUBLE_EQ(a[2].x, 110);
        EXPECT_DOUBLE_EQ(a[2].y, 110);
        const double s = std::sqrt(0.5) * 2;
        EXPECT_NEAR(a[3].x, 8 + s, 1e-12);
        EXPECT_NEAR(a[3].y, 8 + s, 1e-12);
        ExpectHalfArcAfter(a, 3, {8, 8});
        // It ends with the half arc from the lower-left arc's end to its cut.
        EXPECT_NEAR(a[a.Count() - 2].x, 2 - s, 1e-12);
        EXPECT_EQ(a[a.Count() - 4].tag, kBandCentre);
        // Part B starts on the high corner and cuts the lower-left arc.
        EXPECT_DOUBLE_EQ(b[0].x, 110);
        EXPECT_NEAR(b[3].x, 2 - s, 1e-12);
        ExpectHalfArcAfter(b, 3, {2, 2});

        const double box = 210.0 * 210.0;
        const double areaA = ExactArea(a);
        const double areaB = ExactArea(b);
        EXPECT_GT(areaA, 0);
        EXPECT_GT(areaB, 0);
        EXPECT_NEAR(areaA + areaB, box - std::fabs(ExactArea(band.outline)), 1e-9);
        EXPECT_NEAR(std::fabs(ExactArea(band.outline)), 100 - 2 * (4 - Pi), 1e-9);
        // The module's own polygon reads each part as one closed contour.
        TQ_Poly read;
        EXPECT_TRUE(read.SetFromCoordLongs(a, 2));
        EXPECT_NEAR(read.Area(), areaA, 1e-2);
    }
}

TEST_F(CurveUtilsTest, ArcCentreIsNeverACutPoint)
{
    // A corner scooped out by a quarter circle about the corner itself: the
    // arc's centre lies nearest to the low corner of the box.
    TQ_Poly poly;
    for (const API_Coord& v : {API_Coord{0, 2}, API_Coord{0, 10}, API_Coord{10, 10},
                               API_Coord{10, 0}, API_Coord{2, 0}}) {
        poly.vertices.Insert(v, -1);
        poly.edges.Insert(TQ_Poly::Straight, -1);
    }
    const double s = std::sqrt(0.5) * 2;
    AddArcEdge(poly, 4, {2, 0}, {0, 2}, {s, s});
    poly.clockwise = 1;
    ASSERT_GT(poly.Area(), 0);

    CutOutlineBand band;
    ASSERT_TRUE(BuildCutOutlineBand(band, {0, 0, 0, 10, 10, 0}, poly, 100.0));
    // Of (0, 2) and (2, 0), equally near, the first entry wins.
    EXPECT_DOUBLE_EQ(band.partB[3].x, 0);
    EXPECT_DOUBLE_EQ(band.partB[3].y, 2);
    EXPECT_NEAR(ExactArea(band.partA) + ExactArea(band.partB), 210.0 * 210.0 - (100 - Pi), 1e-9);
}

TEST_F(CurveUtilsTest, FlatArcAtCutIsTakenAsStraight)
{
    // An arc whose middle point lies on its chord has no centre to build half
    // arcs on: the cut point is joined by straight edges.
    CutOutlineBand band;
    const TQ_CoordLong outline[] = {{0, 0, 15},     {5, -1e12, 900}, {5, 5, kBandMiddle},
                                    {10, 10, 3015}, {0, 10, 15},     {0, 0, -1}};
    for (const TQ_CoordLong& record : outline) band.outline.Insert(record, -1);

    TQ_List<TQ_CoordLong> from, to;
    EXPECT_TRUE(AppendArcFromCut(band, from, 2));
    EXPECT_TRUE(AppendArcToCut(band, to, 2));
    for (const TQ_List<TQ_CoordLong>* list : {&from, &to}) {
        ASSERT_EQ(list->Count(), 1);
        EXPECT_EQ((*list)[0].x, 5);
        EXPECT_EQ((*list)[0].tag, kBandVertex);
    }
}

TEST_F(CurveUtilsTest, OutlineWithoutTwoCutPointsGivesNoBand)
{
    CutOutlineBand band;
    EXPECT_FALSE(BuildCutOutlineBand(band, NoBoundsBox(), TQ_Poly(), 100.0));
}

TEST_F(CurveUtilsTest, SegmentIntersection)
{
    struct Row {
        const char* name;
        TQ_Segment2D a, b;
        bool meet;
        API_Coord point;
    };
    const Row rows[] = {
        {"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, {5, 5}},
        {"touching at end points", {0, 0, 10, 0}, {10, 0, 10, 5}, true, {10, 0}},
        {"vertical first segment", {3, -5, 3, 5}, {0, 1, 10, 1}, true, {3, 1}},
        {"short of each other", {0, 0, 4, 4}, {0, 10, 10, 0}, false, {}},
        {"parallel", {0, 0, 10, 0}, {0, 1, 10, 1}, false, {}},
        {"collinear overlapping", {0, 0, 10, 0}, {5, 0, 15, 0}, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        API_Coord point{-1, -1};
        EXPECT_EQ(SegmentIntersection(row.a, row.b, point), row.meet);
        if (row.meet) {
            EXPECT_NEAR(point.x, row.point.x, 1e-12);
            EXPECT_NEAR(point.y, row.point.y, 1e-12);
        } else {
            EXPECT_EQ(point.x, -1);
        }
    }
}

TEST_F(CurveUtilsTest, SegmentCrossesAnyPassesOverSegmentsSharingAnEnd)
{
    TQ_List<TQ_Segment2D> list;
    const TQ_Segment2D diagonal{0, 0, 10, 10};
    EXPECT_FALSE(SegmentCrossesAny(diagonal, list));
    // Shares the end (10, 10), though it would touch there.
    list.Insert({10, 10, 20, 0}, -1);
    // Shares the start within 1e-7.
    list.Insert({5e-8, 0, 0, 10}, -1);
    EXPECT_FALSE(SegmentCrossesAny(diagonal, list));
    list.Insert({0, 10, 10, 0}, -1);
    EXPECT_TRUE(SegmentCrossesAny(diagonal, list));
}

TEST_F(CurveUtilsTest, LineCircleIntersection)
{
    struct Row {
        const char* name;
        API_Coord p, q;
        bool meet;
        API_Coord first, second;
    };
    const Row rows[] = {
        {"horizontal", {-10, 0}, {10, 0}, true, {5, 0}, {-5, 0}},
        {"vertical", {3, -10}, {3, 10}, true, {3, 4}, {3, -4}},
        {"nearly vertical", {3, -10}, {3 + 1e-6, 10}, true, {3, 4}, {3, -4}},
        {"tangent", {-10, 5}, {10, 5}, true, {0, 5}, {0, 5}},
        {"missing", {-10, 6}, {10, 6}, false, {}, {}},
        {"one point, no line", {3, 0}, {3 + 1e-6, 1e-6}, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        API_Coord first{-99, -99}, second{-99, -99};
        EXPECT_EQ(LineCircleIntersection(row.p, row.q, {0, 0}, 5, first, second), row.meet);
        if (!row.meet) {
            EXPECT_EQ(first.x, -99);
            continue;
        }
        EXPECT_NEAR(first.x, row.first.x, 1e-5);
        EXPECT_NEAR(first.y, row.first.y, 1e-5);
        EXPECT_NEAR(second.x, row.second.x, 1e-5);
        EXPECT_NEAR(second.y, row.second.y, 1e-5);
    }
}

TEST_F(CurveUtilsTest, CircleCircleIntersection)
{
    struct Row {
        const char* name;
        API_Coord c1, c2;
        double r1, r2;
        bool meet;
        API_Coord first, second;
    };
    const Row rows[] = {
        {"side by side", {0, 0}, {8, 0}, 5, 5, true, {4, -3}, {4, 3}},
        {"one above the other", {0, 0}, {0, 8}, 5, 5, true, {-3, 4}, {3, 4}},
        {"missing by less than 0.003", {0, 0}, {10.002, 0}, 5, 5, true, {5.001, 0}, {5.001, 0}},
        {"apart", {0, 0}, {10.004, 0}, 5, 5, false, {}, {}},
        {"one inside the other", {0, 0}, {1, 0}, 5, 2, false, {}, {}},
        {"same centre, radii 0.003 apart", {1, 1}, {1, 1}, 5, 5.003, false, {}, {}},
        {"same circle", {1, 1}, {1, 1}, 5, 5, false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        API_Coord first{-99, -99}, second{-99, -99};
        EXPECT_EQ(CircleCircleIntersection(row.c1, row.c2, row.r1, row.r2, first, second),
                  row.meet);
        if (!row.meet) {
            EXPECT_EQ(first.x, -99);
            continue;
        }
        EXPECT_NEAR(first.x, row.first.x, 1e-9);
        EXPECT_NEAR(first.y, row.first.y, 1e-9);
        EXPECT_NEAR(second.x, row.second.x, 1e-9);
        EXPECT_NEAR(second.y, row.second.y, 1e-9);
    }
}

TEST_F(CurveUtilsTest, AngleAboutCentreStraightAboveAndBelow)
{
    EXPECT_EQ(AngleAboutCentre({1, 1}, {1 + 5e-8, 4}), Pi / 2);
    EXPECT_EQ(AngleAboutCentre({1, 1}, {1, -4}), 3 * Pi / 2);
    EXPECT_EQ(AngleAboutCentre({1, 1}, {1, 1}), 0);
    EXPECT_EQ(AngleAboutCentre({0, 0}, {5, 0}), 0);
    EXPECT_NEAR(AngleAboutCentre({0, 0}, {-1, -1}), 5 * Pi / 4, 1e-15);
    EXPECT_NEAR(AngleAboutCentre({0, 0}, {1, -1}), 7 * Pi / 4, 1e-15);
}

TEST_F(CurveUtilsTest, ChordStepNeverStallsNorTurnsIntoNaN)
{
    struct Row {
        double length;
        double radius;
        double step;
    };
    const Row rows[] = {
        {1.0, 1.0, Pi / 3},  // a chord as long as the radius: 60 degrees
        {2.0, 1.0, Pi},      // the diameter
        {5.0, 1.0, Pi},      // longer than the diameter: no NaN
        {0.0, 1.0, 0.0},     // would never advance
        {-1.0, 1.0, 0.0},    // would run backwards
        {1.0, 0.0, 0.0},     // a degenerate arc
        {NAN, 1.0, 0.0},    {1.0, INFINITY, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.length << " on " << row.radius);
        EXPECT_NEAR(ChordStepAngle(row.length, row.radius), row.step, 1e-12);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
