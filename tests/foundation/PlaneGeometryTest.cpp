/*
 * Pins down the results of plane geometry functions with tables of cases: how two segments meet,
 * the centre of a circle through three points, the angle of a point about a centre, and arcs built
 * from three points or from a chord and a sweep. A test walks its table, names the row with
 * SCOPED_TRACE so that a failure can be traced to it, and compares the output with the row.
 * Degenerate input has its own rows or tests, where the output must be left untouched or become
 * the zero arc. The cases share no state, so rows can be added in any order.
 */
#include "foundation/PlaneGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;

// The comparisons are exact, because a degenerate arc has to be written as the zero arc and not
// merely come out small. Note that circleMark is 1.0 in the zero arc, not 0.
void ExpectZeroArc(const TQ_Arc& arc)
{
    const TQ_Arc zero = TQ_Arc::Zero();
    EXPECT_EQ(arc.cx, zero.cx);
    EXPECT_EQ(arc.cy, zero.cy);
    EXPECT_EQ(arc.startAngle, 0);
    EXPECT_EQ(arc.endAngle, 0);
    EXPECT_EQ(arc.rx, 0);
    EXPECT_EQ(arc.ry, 0);
    EXPECT_EQ(arc.circleMark, 1.0);
    EXPECT_EQ(arc.rotation, 0);
}

// Passing 0 for within turns this into a test for equality.
void ExpectNear(const API_Coord& actual, const API_Coord& expected, double within = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, within);
    EXPECT_NEAR(actual.y, expected.y, within);
}

}  // namespace

TEST(PlaneGeometryTest, IntersectSegments)
{
    struct Case {
        const char* name;
        API_Coord a1, a2, b1, b2;
        double tolerance;
        // The table uses three results: 0 when the segments do not meet, 1 when they cross inside
        // both, and 2 when an end point of one lies on the other or they overlap along a common
        // line.
        Int32 expected;
    };
    const Case cases[] = {
        {"end point on the other's interior", {0, 0}, {2, 0}, {1, 0}, {1, 1}, 1e-7, 2},
        {"diagonals cross", {0, 0}, {2, 2}, {0, 2}, {2, 0}, 1e-7, 1},
        {"collinear, apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, 1e-7, 0},
        {"collinear, overlapping", {0, 0}, {2, 0}, {1, 0}, {3, 0}, 1e-7, 2},
        {"shared end point", {0, 0}, {1, 1}, {1, 1}, {2, 0}, 1e-7, 2},
        {"parallel", {0, 0}, {2, 0}, {0, 1}, {2, 1}, 1e-7, 0},
        {"same side of the line", {0, 0}, {2, 0}, {1, 1}, {3, 2}, 1e-7, 0},
        {"lines cross beyond a segment", {0, 0}, {1, 0}, {2, -1}, {2, 1}, 1e-7, 0},
        {"first segment's end on the second", {1, 0}, {1, 1}, {0, 0}, {2, 0}, 1e-7, 2},
        {"vertical segment touched", {0, 0}, {0, 2}, {0, 1}, {1, 1}, 1e-7, 2},
        {"vertical, touch point past its end", {0, 0}, {0, 2}, {0, 3}, {1, 3}, 1e-7, 0},
        {"tolerance used by its absolute value", {0, 0}, {2, 0}, {1, 0}, {1, 1}, -1e-7, 2},
        {"end point just off the line", {0, 0}, {2, 0}, {1, 1e-9}, {1, 1}, 1e-7, 2},
        {"end point clearly off the line", {0, 0}, {2, 0}, {1, 1e-3}, {1, 1}, 1e-7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntersectSegments2D(c.a1, c.a2, c.b1, c.b2, c.tolerance), c.expected);
    }
}

TEST(PlaneGeometryTest, IntersectSegmentsExtentIsAsymmetric)
{
    // The extent is widened by the tolerance below and by 1e-7 above.
    const double t = 1e-3;
    // The first segment covers x from 0 to 2. Here the second one ends 5e-4 short of 0, which the
    // tolerance of 1e-3 bridges. In the next call it starts 5e-4 past 2, which is more than 1e-7,
    // so the same gap counts as a miss.
    EXPECT_EQ(IntersectSegments2D({0, 0}, {2, 0}, {-1, 0}, {-5e-4, 0}, t), 2);
    EXPECT_EQ(IntersectSegments2D({0, 0}, {2, 0}, {2 + 5e-4, 0}, {3, 0}, t), 0);
}

TEST(PlaneGeometryTest, CircleCentre)
{
    struct Case {
        const char* name;
        API_Coord p1, p2, p3;
        bool found;
        API_Coord centre;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"unit circle", {1, 0}, {-1, 0}, {0, 1}, true, {0, 0}},
        {"offset circle", {5, 3}, {3, 5}, {1, 3}, true, {3, 3}},
        {"far from the origin", {1e6 + 1, 1e6}, {1e6 - 1, 1e6}, {1e6, 1e6 + 1}, true, {1e6, 1e6}},
        {"collinear", {0, 0}, {1, 1}, {2, 2}, false, {}},
        {"coincident points", {1, 1}, {1, 1}, {1, 1}, false, {}},
        {"two points the same", {0, 0}, {1, 0}, {0, 0}, false, {}},
        {"nearly straight", {0, 0}, {100, 0}, {50, 1e-9}, false, {}},
        {"not a number", {0, 0}, {1, 0}, {nan, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value that no row expects as its centre, so a write on the failing path shows
        // up.
        API_Coord centre{-7, -7};
        EXPECT_EQ(CircleCentreFromThreePoints(c.p1, c.p2, c.p3, centre), c.found);
        if (c.found) {
            // The tolerance allows for the row at 1e6, where neighbouring doubles are already
            // about 1e-10 apart and the calculation loses further digits.
            ExpectNear(centre, c.centre, 1e-6);
        } else {
            ExpectNear(centre, {-7, -7}, 0);  // untouched
        }
    }
}

TEST(PlaneGeometryTest, AngleAroundCentre)
{
    struct Case {
        API_Coord point;
        double tolerance;
        double expected;
    };
    // Points are taken about the centre (2, 2): (3, 1) is offset by (1, -1), which is 7/4 Pi
    // counter-clockwise from the x axis.
    const Case cases[] = {
        {{3, 2}, 1e-5, 0},
        {{2, 3}, 1e-5, Pi / 2},
        {{1, 2}, 1e-5, Pi},
        {{2, 1}, 1e-5, 3 * Pi / 2},
        {{3, 1}, 1e-5, 7 * Pi / 4},
        {{2 + 1e-6, 2 - 1e-6}, 1e-5, 0},  // on the centre within the tolerance
        {{2 + 1e-6, 2 - 1e-6}, -1e-5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        EXPECT_NEAR(AngleAroundCentre({2, 2}, c.point, c.tolerance), c.expected, 1e-12);
    }
    // Just below the x axis the angle stays below a full turn.
    const double angle = AngleAroundCentre({0, 0}, {1, -1e-300}, 1e-5);
    EXPECT_GE(angle, 0);
    // Adding a full turn to an angle of about -1e-300 rounds to exactly 2 * Pi, so the upper bound
    // needs care here.
    EXPECT_LT(angle, 2 * Pi);
}

// Without a direction the arc runs through the third point. With one, the third point merely helps
// to fix the circle: in "clockwise, already so" the arc goes from Pi / 2 to 0 and does not pass
// (-1, 0), which lies at Pi. The end angle is not wrapped into one turn, so its being above or
// below the start angle gives the direction; "across angle zero" ends at 5/2 Pi for a sweep of Pi.
TEST(PlaneGeometryTest, ArcFromThreePoints)
{
    struct Case {
        const char* name;
        API_Coord start, end, third;
        std::optional<bool> clockwise;
        double startAngle, endAngle;
    };
    const Case cases[] = {
        {"through the bottom", {1, 0}, {-1, 0}, {0, -1}, std::nullopt, 0, -Pi},
        {"through the top", {1, 0}, {-1, 0}, {0, 1}, std::nullopt, 0, Pi},
        {"across angle zero", {0, -1}, {0, 1}, {1, 0}, std::nullopt, 3 * Pi / 2, Pi / 2 + 2 * Pi},
        {"clockwise asked", {1, 0}, {0, 1}, {-1, 0}, true, 0, Pi / 2 - 2 * Pi},
        {"clockwise, already so", {0, 1}, {1, 0}, {-1, 0}, true, Pi / 2, 0},
        {"counter-clockwise asked", {0, 1}, {1, 0}, {-1, 0}, false, Pi / 2, 2 * Pi},
        {"counter-clockwise, already so", {1, 0}, {0, 1}, {-1, 0}, false, 0, Pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Arc arc;
        ArcFromThreePoints(arc, c.start, c.end, c.third, c.clockwise);
        EXPECT_NEAR(arc.cx, 0, 1e-12);
        EXPECT_NEAR(arc.cy, 0, 1e-12);
        EXPECT_NEAR(arc.rx, 1, 1e-12);
        EXPECT_EQ(arc.ry, arc.rx);
        EXPECT_EQ(arc.circleMark, 1.0);
        EXPECT_EQ(arc.rotation, 0);
        EXPECT_NEAR(arc.startAngle, c.startAngle, 1e-12);
        EXPECT_NEAR(arc.endAngle, c.endAngle, 1e-12);
        ExpectNear(arc.PointAt(arc.startAngle), c.start);
        ExpectNear(arc.PointAt(arc.endAngle), c.end);
    }
}

TEST(PlaneGeometryTest, ArcFromThreePointsDegenerateIsStraight)
{
    struct Case {
        const char* name;
        API_Coord start, end, third;
    };
    const Case cases[] = {
        {"collinear", {0, 0}, {2, 0}, {1, 0}},
        {"middle beyond the end", {0, 0}, {2, 0}, {3, 0}},
        {"nearly straight", {0, 0}, {1000, 0}, {500, 1e-9}},
        {"start equals end", {1, 0}, {1, 0}, {-1, 0}},
        {"all the same", {4, 4}, {4, 4}, {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with nines so that a field left unwritten fails the check.
        TQ_Arc arc{9, 9, 9, 9, 9, 9, 9, 9};
        ArcFromThreePoints(arc, c.start, c.end, c.third);
        ExpectZeroArc(arc);
    }
}

// The sign of the sweep gives the direction. In "shallow" the chord is 2 long and the sweep a
// quarter turn, so the radius is 1 / sin(Pi / 4) = sqrt(2) and the centre lies 1 / tan(Pi / 4) = 1
// from the chord. Running clockwise from (-1, 0) over the top puts that centre below, at (0, -1).
TEST(PlaneGeometryTest, ArcFromChordAndAngle)
{
    struct Case {
        const char* name;
        API_Coord start, end;
        double sweep;
        API_Coord centre;
        double radius, startAngle;
    };
    const double r2 = std::sqrt(2.0);
    const Case cases[] = {
        {"half circle", {1, 0}, {-1, 0}, Pi, {0, 0}, 1, 0},
        {"half circle clockwise", {1, 0}, {-1, 0}, -Pi, {0, 0}, 1, 0},
        {"quarter counter-clockwise", {1, 0}, {0, 1}, Pi / 2, {0, 0}, 1, 0},
        {"quarter clockwise", {0, 1}, {1, 0}, -Pi / 2, {0, 0}, 1, Pi / 2},
        {"three quarters", {1, 0}, {0, -1}, 3 * Pi / 2, {0, 0}, 1, 0},
        {"quarter of a larger circle", {2, 0}, {0, 2}, -Pi / 2, {2, 2}, 2, 3 * Pi / 2},
        {"shallow", {-1, 0}, {1, 0}, -Pi / 2, {0, -1}, r2, 3 * Pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Arc arc;
        ArcFromChordAndAngle(arc, c.start, c.end, c.sweep);
        ExpectNear({arc.cx, arc.cy}, c.centre);
        EXPECT_NEAR(arc.rx, c.radius, 1e-12);
        EXPECT_EQ(arc.ry, arc.rx);
        EXPECT_NEAR(arc.startAngle, c.startAngle, 1e-12);
        EXPECT_NEAR(arc.endAngle - arc.startAngle, c.sweep, 1e-12);
        EXPECT_EQ(arc.circleMark, 1.0);
        EXPECT_EQ(arc.rotation, 0);
        ExpectNear(arc.PointAt(arc.endAngle), c.end);
    }
}

TEST(PlaneGeometryTest, ArcFromChordAndAngleZeroSweepIsStraight)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Sweeps of 9e-6 and 2e-5 bracket the threshold from both sides; NaN and infinity must take
    // the straight path as well.
    for (double sweep : {0.0, 9e-6, -9e-6, std::numeric_limits<double>::quiet_NaN(), inf}) {
        SCOPED_TRACE(sweep);
        TQ_Arc arc{9, 9, 9, 9, 9, 9, 9, 9};
        ArcFromChordAndAngle(arc, {0, 0}, {1, 1}, sweep);
        ExpectZeroArc(arc);
    }
    // Just above the threshold the arc is real and finite.
    TQ_Arc arc;
    ArcFromChordAndAngle(arc, {0, 0}, {1, 0}, 2e-5);
    EXPECT_TRUE(std::isfinite(arc.cx) && std::isfinite(arc.cy) && std::isfinite(arc.rx));
    // The radius is about 0.5 / 1e-5 = 50000 for a chord of 1, so rounding in the end point is
    // larger than elsewhere and the tolerance is wider.
    ExpectNear(arc.PointAt(arc.endAngle), {1, 0}, 1e-6);
}

}  // namespace LV_TEST_UNIT
