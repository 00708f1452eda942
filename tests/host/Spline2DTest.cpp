// Plan splines: points, lengths and division by length.

#include "Spline2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;

// A straight spline from (0, 0) to (10, 0) with handles along it, and a
// closed one round a square.
TEST(Spline2D, AStraightSplineMeasuresAndDividesLikeALine)
{
    const API_Coord nodes[] = {{0, 0}, {10, 0}};
    const API_SplineDir dirs[] = {{0, 10.0 / 3, 0}, {10.0 / 3, 0, 0}};
    const Geometry::BezierDetails details(2, nodes, dirs, false);
    EXPECT_EQ(details.SpanCount(), 1);
    EXPECT_NEAR(Geometry::SplineLen(details, 0, 1), 10, 1e-9);
    EXPECT_NEAR(Geometry::GetSplineVal(details, 0.5).x, 5, 1e-12);

    GS::Array<double> parameters;
    ASSERT_EQ(Geometry::DivSplinePart(details, 0, 1, 2.5, parameters), NoError);
    ASSERT_EQ(parameters.GetSize(), 3u);
    for (UInt32 i = 0; i < 3; ++i)
        EXPECT_NEAR(Geometry::GetSplineVal(details, parameters[i]).x, 2.5 * (i + 1), 1e-6);

    // A step of nothing, a negative one or one giving too many spans.
    for (double step : {0.0, -1.0, 1e-9, std::nan("")}) {
        GS::Array<double> none;
        EXPECT_EQ(Geometry::DivSplinePart(details, 0, 1, step, none), Geometry::ErrBadSplineStep);
        EXPECT_TRUE(none.IsEmpty());
    }
}

TEST(Spline2D, AClosedSplineRunsBackToItsFirstNode)
{
    const API_Coord nodes[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const API_SplineDir dirs[] = {
        {2, 2, -Pi / 4}, {2, 2, Pi / 4}, {2, 2, 3 * Pi / 4}, {2, 2, -3 * Pi / 4}};
    const Geometry::BezierDetails details(4, nodes, dirs, true);
    EXPECT_EQ(details.SpanCount(), 4);
    const API_Coord end = Geometry::GetSplineVal(details, 4);
    EXPECT_NEAR(end.x, 0, 1e-12);
    EXPECT_NEAR(end.y, 0, 1e-12);
    const double length = Geometry::SplineLen(details, 0, 4);
    EXPECT_GT(length, 40);
    EXPECT_LT(length, 50);
}

}  // namespace

}  // namespace LV_TEST_UNIT
