/*
 * Checks the geometry behind SOSI objects: centres and angles of arcs and circles, their division
 * into points, Bezier nodes, and the extents and altitude filter of an import. The first tests
 * build a single SOSIData with Object() and compare results with values worked out by hand. The
 * extents tests fill an import object by object; ComputeSosiExtents derives its box and altitude
 * range, and FilterSosiContoursByAltitude then removes level curves by that range, so a test that
 * wants other limits sets them after the extents are computed.
 */
#include "sosi/SosiGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// Radians in one degree; the tables give angles in degrees and are multiplied by this.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

SOSIData Object(UInt16 kind, const std::vector<API_Coord3D>& points, double radius = 0.0)
{
    SOSIData object;
    object.kind = kind;
    object.points.Append(points.data(), Int32(points.size()));
    object.radius = radius;
    return object;
}

class SosiGeometryTest : public HostTest {};

TEST_F(SosiGeometryTest, ArcsOfTheWorkedExamples)
{
    // Half the chord is 1 and the radius 2, so the centre lies √(4 − 1) = √3 from the chord's
    // midpoint, on the side the radius sign picks. Seen from (1, √3) the first point is at 240°
    // and the last at 300°. In the last row they are at 120° and 60°, but the arc runs 60° to
    // 120°, through 90°, where the given middle point (1, 2 − √3) lies.
    const double r3 = std::sqrt(3.0);
    const struct {
        UInt16 kind;
        std::vector<API_Coord3D> points;
        double radius;
        double cx, cy, start, end, r;
    } cases[] = {
        // Clockwise from the first point to the last: the angles swap.
        {SosiKind_Bue, {{0, 0, 0}, {2, 0, 0}}, 2.0, 1, r3, 300, 240, 2},
        {SosiKind_Bue, {{0, 0, 0}, {2, 0, 0}}, -2.0, 1, -r3, 120, 60, 2},
        // Radius half the chord: the midpoint.
        {SosiKind_Bue, {{0, 0, 0}, {2, 0, 0}}, -1.0, 1, 0, 180, 0, 1},
        {SosiKind_BueP, {{0, 0, 0}, {1, -0.2679492, 0}, {2, 0, 0}}, 0, 1, r3, 240, 300, 2},
        {SosiKind_BueP, {{0, 0, 0}, {1, 0.2679492, 0}, {2, 0, 0}}, 0, 1, -r3, 60, 120, 2},
    };
    for (const auto& c : cases) {
        TQ_Arc arc;
        ASSERT_TRUE(ComputeSosiArc(Object(c.kind, c.points, c.radius), arc));
        EXPECT_NEAR(arc.cx, c.cx, 1e-6);
        EXPECT_NEAR(arc.cy, c.cy, 1e-6);
        EXPECT_NEAR(arc.startAngle, c.start * kDeg, 1e-6);
        EXPECT_NEAR(arc.endAngle, c.end * kDeg, 1e-6);
        EXPECT_NEAR(arc.rx, c.r, 1e-6);
        EXPECT_EQ(arc.ry, arc.rx);
        EXPECT_EQ(arc.circleMark, 1.0);
    }
    // Start and end on one angle: no arc.
    TQ_Arc arc;
    // A result of true does not promise an arc: here the call succeeds and yields a zero arc,
    // whereas the refused cases below return false.
    EXPECT_TRUE(ComputeSosiArc(Object(SosiKind_Bue, {{0, 0, 0}, {0, 0, 0}}, 5.0), arc));
    EXPECT_TRUE(IsZeroArc(arc));
}

TEST_F(SosiGeometryTest, ArcsWithoutCentreAreRefusedNotNaN)
{
    const struct {
        UInt16 kind;
        std::vector<API_Coord3D> points;
        double radius;
    } cases[] = {
        {SosiKind_BueP, {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 0},  // on a line
        {SosiKind_Bue, {{0, 0, 0}, {10, 0, 0}}, 2.0},           // chord above the diameter
        {SosiKind_SirkelP, {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, 0},
    };
    for (const auto& c : cases) {
        // Filled with ones beforehand, so the zero check proves that a refused call clears the arc
        // instead of leaving old values in it.
        TQ_Arc arc{1, 1, 1, 1, 1, 1, 1, 1};
        const SOSIData object = Object(c.kind, c.points, c.radius);
        const bool found = c.kind == SosiKind_SirkelP ? ComputeSosiCircle(object, arc)
                                                      : ComputeSosiArc(object, arc);
        EXPECT_FALSE(found);
        EXPECT_TRUE(IsZeroArc(arc));
    }
}

TEST_F(SosiGeometryTest, CirclesAndTheirPoints)
{
    TQ_Arc arc;
    // The negative radius is used by its size: rx is 3.
    ASSERT_TRUE(ComputeSosiCircle(Object(SosiKind_Sirkel, {{5, 6, 0}}, -3.0), arc));
    EXPECT_EQ(arc.cx, 5.0);
    EXPECT_EQ(arc.cy, 6.0);
    EXPECT_EQ(arc.rx, 3.0);
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_NEAR(arc.endAngle, 2 * 3.14159265358979323846, 1e-15);
    // Three points of the unit circle around the origin.
    ASSERT_TRUE(
        ComputeSosiCircle(Object(SosiKind_SirkelP, {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}}), arc));
    EXPECT_NEAR(arc.cx, 0, 1e-12);
    EXPECT_NEAR(arc.rx, 1, 1e-12);

    TQ_List<API_Coord> points;
    DiscretiseArc(arc, points, 36);
    // 36 steps need 37 points, because the last repeats the first. Each step is 10°, so point 9 is
    // at 90°.
    ASSERT_EQ(points.Count(), 37);
    EXPECT_NEAR(points[9].x, 0.0, 1e-12);  // a quarter turn
    EXPECT_NEAR(points[9].y, 1.0, 1e-12);
    EXPECT_NEAR(points[36].x, points[0].x, 1e-12);
    // A division of 0 gives one point rather than dividing by zero.
    DiscretiseArc(arc, points, 0);
    EXPECT_EQ(points.Count(), 1);
    TQ_List<API_Coord3D> points3D;
    ArcToPoints3D(arc, points3D, 36);
    ASSERT_EQ(points3D.Count(), 37);
    EXPECT_EQ(points3D[5].z, 0.0);
}

TEST_F(SosiGeometryTest, AdaptiveDivisionSharesMultiplesOfItsStep)
{
    // A twelfth of the circle is 0.524. π/8 = 0.393 is the largest halving of π that does not
    // exceed it, and 2π in steps of π/8 makes 16 steps and 17 points.
    const TQ_Arc circle{0, 0, 0, 2 * 3.14159265358979323846, 1, 1, 1, 0};
    TQ_List<API_Coord> points;
    DiscretiseArcAdaptive(circle, points, 12, 3, 0.1);
    ASSERT_EQ(points.Count(), 17);  // steps of π/8
    EXPECT_NEAR(points[1].x, std::cos(3.14159265358979323846 / 8), 1e-12);
    EXPECT_NEAR(points[16].x, points[0].x, 1e-12);
    EXPECT_NEAR(points[16].y, points[0].y, 1e-12);
    // A small arc takes the small count; a part of the circle lands on the
    // same points.
    const TQ_Arc small{0, 0, 0.1, 1.0, 0.05, 0.05, 1, 0};
    DiscretiseArcAdaptive(small, points, 12, 3, 0.1);
    // Sweep 0.9 / 3 / π: step π/16; inner points π/16 .. 5π/16.
    ASSERT_EQ(points.Count(), 2 + 5);
    EXPECT_NEAR(points[1].x, 0.05 * std::cos(3.14159265358979323846 / 16), 1e-12);
    // A count that is not positive or a threshold of 0 is refused. The list still holds seven
    // points before the first row, so the call also has to empty it.
    const struct {
        Int32 large, small;
        double threshold;
    } refused[] = {{0, 3, 0.1}, {12, 0, 0.1}, {12, 3, 0.0}, {-1, 3, 0.1}};
    for (const auto& c : refused) {
        DiscretiseArcAdaptive(circle, points, c.large, c.small, c.threshold);
        EXPECT_EQ(points.Count(), 0);
    }
}

TEST_F(SosiGeometryTest, BezierNodesAndPoints)
{
    // Seven points are two cubic pieces: 0, 3 and 6 are nodes and the rest are handles.
    const SOSIData curve =
        Object(SosiKind_Bezier,
               {{0, 0, 1}, {1, 1, 1}, {2, 1, 1}, {3, 0, 1}, {4, -1, 1}, {5, -1, 1}, {6, 0, 1}});
    TQ_List<API_Coord> nodes;
    TQ_List<API_SplineDir> directions;
    BuildSosiBezierNodes(curve, nodes, directions);
    ASSERT_EQ(nodes.Count(), 3);
    ASSERT_EQ(directions.Count(), 3);
    EXPECT_EQ(nodes[1].x, 3.0);
    EXPECT_EQ(nodes[2].x, 6.0);
    // The first node's previous handle and the last's next are the nodes.
    EXPECT_EQ(directions[0].lenPrev, 0.0);
    // The handle from (0, 0) to (1, 1) has length √2; at the middle node the curve heads from (2,
    // 1) to (4, −1), which is −45°.
    EXPECT_NEAR(directions[0].lenNext, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(directions[2].lenNext, 0.0);
    EXPECT_NEAR(directions[1].dirAngle, -45 * kDeg, 1e-12);

    TQ_List<API_Coord3D> points;
    DiscretiseSosiBezier(curve, 36, points);
    ASSERT_GE(points.Count(), 36);
    EXPECT_EQ(points[0].x, 0.0);
    EXPECT_EQ(points[points.Count() - 1].x, 6.0);
    // Strictly rising x also rules out a doubled point where the two pieces meet.
    for (Int32 i = 1; i < points.Count(); ++i) EXPECT_GT(points[i].x, points[i - 1].x);
    // The middle node lies on the curve.
    bool throughMiddle = false;
    for (Int32 i = 0; i < points.Count(); ++i)
        if (std::fabs(points[i].x - 3.0) < 0.2) throughMiddle |= std::fabs(points[i].y) < 0.05;
    EXPECT_TRUE(throughMiddle);
}

class SosiExtentsTest : public HostTest {
protected:
    // Appends at the end, so the objects keep the order of the calls.
    void Add(UInt16 kind, const std::vector<API_Coord3D>& points, double radius = 0.0)
    {
        SOSIData object = Object(kind, points, radius);
        import.objects.Insert(object, -1);
    }
    SOSIFileCls import;
};

TEST_F(SosiExtentsTest, PlanBoxAndLevelCurves)
{
    import.mode = SosiMode_Terrain;
    Add(SosiKind_Punkt, {{-5, 2, 9}});
    Add(SosiKind_Kurve, {{0, 0, 100}, {10, 10, 100}});
    Add(SosiKind_Kurve, {{1, 1, 102.5}});  // one point: level
    // Heights 100 and 101 differ, so this curve widens the box but is no level curve.
    Add(SosiKind_Kurve, {{0, 0, 100}, {20, 1, 101}});
    // The radius counts: 50 + 5 gives the upper limit 55 in both directions.
    Add(SosiKind_Sirkel, {{50, 50, 0}}, 5.0);
    ComputeSosiExtents(import);
    EXPECT_EQ(import.xMin, -5.0);
    EXPECT_EQ(import.yMin, 0.0);
    EXPECT_EQ(import.xMax, 55.0);
    EXPECT_EQ(import.yMax, 55.0);
    EXPECT_EQ(import.levelCurveCount, 2);
    // The altitude range comes from the level curves alone; the point at 9 would otherwise be the
    // minimum.
    EXPECT_EQ(import.levelExtent.zMin, 100.0);
    EXPECT_EQ(import.levelExtent.zMax, 102.5);
    EXPECT_EQ(import.firstAltitude, 100.0);
    EXPECT_EQ(import.finalAltitude, 102.5);
    // The object mode places no points: they make no extent.
    import.mode = SosiMode_Objects;
    // The extents are computed afresh, so the −5 from the first run does not linger.
    ComputeSosiExtents(import);
    EXPECT_EQ(import.xMin, 0.0);
}

TEST_F(SosiExtentsTest, RunBreaksAndAFarPointStayApart)
{
    import.mode = SosiMode_Objects;
    // A real point at 999 is no break; a break is no point.
    Add(SosiKind_Kurve, {{0, 0, 5}, {999, 999, 999}, SosiRunBreak(), {-3, -4, 5}});
    ComputeSosiExtents(import);
    EXPECT_EQ(import.xMax, 999.0);
    EXPECT_EQ(import.xMin, -3.0);
    EXPECT_EQ(import.levelCurveCount, 0);
}

TEST_F(SosiExtentsTest, AltitudeFilter)
{
    const auto heights = [&]() {
        std::vector<double> z;
        for (Int32 i = 0; i < import.objects.Count(); ++i)
            z.push_back(import.objects[i].points[0].z);
        return z;
    };
    const auto fill = [&]() {
        import.objects.Clear();
        for (double z : {100.0, 102.5, 105.0, 110.0, 120.0, 125.0})
            Add(SosiKind_Kurve, {{0, 0, z}, {1, 1, z}});
        // Its first height is 100, so it appears as the last entry in the expected lists below.
        Add(SosiKind_Kurve, {{0, 0, 100}, {1, 1, 101}});  // rising: always stays
        // Sets firstAltitude and finalAltitude to 100 and 125, overwriting earlier values; tests
        // assign their own limits after fill().
        ComputeSosiExtents(import);
    };
    fill();
    import.altitudeFilter = 1;
    import.equidistance = 5;
    import.firstAltitude = 100;
    import.finalAltitude = 120;
    // Steps of 5 from 100 to 120: 102.5 falls between steps and 125 above the end.
    FilterSosiContoursByAltitude(import);
    EXPECT_EQ(heights(), (std::vector<double>{100, 105, 110, 120, 100}));
    // No step: the data's own range keeps all; a raised first drops below.
    fill();
    import.altitudeFilter = 1;
    import.equidistance = 0;
    FilterSosiContoursByAltitude(import);
    EXPECT_EQ(import.objects.Count(), 7);
    import.firstAltitude += 1;
    // Runs on the list already filtered; with the first altitude at 101 the level curve at 100
    // goes.
    FilterSosiContoursByAltitude(import);
    EXPECT_EQ(heights(), (std::vector<double>{102.5, 105, 110, 120, 125, 100}));
    // First above final: every level curve goes.
    fill();
    import.altitudeFilter = 1;
    import.equidistance = 5;
    import.firstAltitude = 130;
    import.finalAltitude = 120;
    FilterSosiContoursByAltitude(import);
    EXPECT_EQ(heights(), (std::vector<double>{100}));
    // Off: nothing.
    fill();
    import.altitudeFilter = 0;
    import.firstAltitude = 130;
    FilterSosiContoursByAltitude(import);
    EXPECT_EQ(import.objects.Count(), 7);
}

}  // namespace

}  // namespace LV_TEST_UNIT
