// The typical spacing of survey points that sizes their dots on the plan,
// against a plain scan of every pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "plan/PlanCanvas.h"

namespace LV_TEST_UNIT {

namespace {

// The median of each point's distance to its nearest other point at
// another place: every pair looked at.
double PlainSpacing(const std::vector<API_Coord>& points)
{
    std::vector<double> nearest;
    for (size_t k = 0; k < points.size(); ++k) {
        const API_Coord& p = points[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        double best = HUGE_VAL;
        for (size_t other = 0; other < points.size(); ++other) {
            const API_Coord& q = points[other];
            if (other == k || !std::isfinite(q.x) || !std::isfinite(q.y)) continue;
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (d > 0) best = std::min(best, d);
        }
        if (std::isfinite(best)) nearest.push_back(best);
    }
    std::sort(nearest.begin(), nearest.end());
    return nearest.empty() ? 0.0 : nearest[nearest.size() / 2];
}

}  // namespace

TEST(PointSpacingTest, MedianNearestDistanceAsEveryPairGivesIt)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Case {
        const char* what;
        std::vector<API_Coord> points;
    };
    std::vector<Case> cases(6);
    // Spread over a square, in national coordinates.
    cases[0].what = "spread";
    for (int k = 0; k < 3000; ++k)
        cases[0].points.push_back({598000 + 300 * unit(random), 6642000 + 300 * unit(random)});
    // A jittered grid with every third point twice and a point without a
    // place: the repeats are no neighbours.
    cases[1].what = "grid with repeats";
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const API_Coord p{i * 10 + 4 * unit(random), j * 10 + 4 * unit(random)};
            cases[1].points.push_back(p);
            if ((i * 40 + j) % 3 == 0) cases[1].points.push_back(p);
        }
    cases[1].points.push_back({std::numeric_limits<double>::quiet_NaN(), 5.0});
    // Close pairs along a line a millimetre wide: a box far wider than the
    // points are many.
    cases[2].what = "pairs along a line";
    for (int k = 0; k < 200; ++k) {
        const double x = 5.0 * k, y = 0.001 * unit(random);
        cases[2].points.push_back({x, y});
        cases[2].points.push_back({x + 0.005 + 0.035 * unit(random), y});
    }
    // Two tight clusters far apart.
    cases[3].what = "two clusters";
    for (int k = 0; k < 400; ++k) {
        const double offset = k % 2 == 0 ? 0.0 : 5000.0;
        cases[3].points.push_back({offset + unit(random), offset + unit(random)});
    }
    // Spacings whose squares under- or overflow: ranked by their distances,
    // not by their squares.
    cases[4].what = "a spread over 1e-156";
    cases[5].what = "a spread over 1e160";
    for (int k = 0; k < 2000; ++k) {
        cases[4].points.push_back({1e-156 * unit(random), 1e-156 * unit(random)});
        cases[5].points.push_back({1e160 * unit(random), 1e160 * unit(random)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double expected = PlainSpacing(c.points);
        ASSERT_GT(expected, 0.0);
        EXPECT_EQ(lvhost::plan::TypicalSpacing(c.points), expected);
    }
}

TEST(PointSpacingTest, NoSpacingWithoutTwoPlaces)
{
    using lvhost::plan::TypicalSpacing;
    EXPECT_EQ(TypicalSpacing({}), 0.0);
    EXPECT_EQ(TypicalSpacing({{1.0, 2.0}}), 0.0);
    EXPECT_EQ(TypicalSpacing({{1.0, 2.0}, {1.0, 2.0}, {1.0, 2.0}}), 0.0);
}

}  // namespace LV_TEST_UNIT
