// Offsets of paths to either side, their joins and loop clean-up, the road
// outline built from two offsets and its self-crossing test.

#include "terrain/PolylineOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

PrimPoly Line(double x0, double y0, double x1, double y1)
{
    PrimPoly s{};
    s.start = {x0, y0};
    s.end = {x1, y1};
    s.straight = 1;
    return s;
}

// The arc about the centre from start to end through middle.
PrimPoly Arc(API_Coord start, API_Coord middle, API_Coord end, API_Coord centre)
{
    PrimPoly s{};
    s.start = start;
    s.middle = middle;
    s.end = end;
    s.centre = centre;
    s.radius = std::hypot(start.x - centre.x, start.y - centre.y);
    s.straight = 0;
    return s;
}

struct Pt {
    double x, y;
};

struct Seg {
    Pt start, end;
};

std::vector<Seg> Segs(const TQ_List<PrimPoly>& list)
{
    std::vector<Seg> out;
    for (Int32 i = 0; i < list.Count(); ++i)
        out.push_back({{list[i].start.x, list[i].start.y}, {list[i].end.x, list[i].end.y}});
    return out;
}

std::string Text(const std::vector<Seg>& segs)
{
    std::string s;
    char buf[128];
    for (const Seg& g : segs) {
        std::snprintf(buf, sizeof buf, "(%g,%g)-(%g,%g) ", g.start.x, g.start.y, g.end.x, g.end.y);
        s += buf;
    }
    return s;
}

bool Same(const std::vector<Seg>& a, const std::vector<Seg>& b)
{
    if (a.size() != b.size()) return false;
    auto near = [](Pt p, Pt q) {
        return std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6;
    };
    for (size_t i = 0; i < a.size(); ++i)
        if (!near(a[i].start, b[i].start) || !near(a[i].end, b[i].end)) return false;
    return true;
}

// Distance from p to the segment a-b.
double PointSegment(Pt p, Pt a, Pt b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Distance from p to the line through a and b.
double PointLine(Pt p, Pt a, Pt b)
{
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) /
           std::hypot(b.x - a.x, b.y - a.y);
}

class PolylineOffsetTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    void SetPath(BaseCls& owner, const std::vector<PrimPoly>& path)
    {
        owner.pathSegments.Clear();
        for (const PrimPoly& s : path) ASSERT_TRUE(owner.pathSegments.Insert(s, -1));
    }

    // A seeded run of random paths of straight segments whose heading stays
    // within 1.2 rad of the x axis, so that no part of a path comes back near
    // another; short segments make bends tighter than the distance, whose
    // loops the clean-up must cut off. Each offset must keep its distance.
    void CheckRandomPaths(unsigned seed, double shortest, double longest, double largestOffset);
};

// A path turning left twice, with a short middle segment: its inside offset
// at distance 2 folds back over itself in a small loop near (9, 2).
const std::vector<PrimPoly> kTightBend = {Line(0, 0, 10, 0), Line(10, 0, 11, 1),
                                          Line(11, 1, 11, 10)};

TEST_F(PolylineOffsetTest, OffsetTable)
{
    const PrimPoly bulgingLeft = Arc({-1, 0}, {0, 1}, {1, 0}, {0, 0});
    struct Case {
        const char* name;
        std::vector<PrimPoly> path;
        bool flip;
        double distance;
        std::vector<Seg> expected;
    } cases[] = {
        {"straight, left", {Line(0, 0, 10, 0)}, false, 2, {{{0, 2}, {10, 2}}}},
        {"straight, right runs back", {Line(0, 0, 10, 0)}, true, 2, {{{10, -2}, {0, -2}}}},
        {"straight, negative distance goes the other way",
         {Line(0, 0, 10, 0)},
         false,
         -2,
         {{{0, -2}, {10, -2}}}},
        {"arc grown", {bulgingLeft}, false, 2, {{{-3, 0}, {3, 0}}}},
        {"arc shrunk", {bulgingLeft}, true, 0.5, {{{0.5, 0}, {-0.5, 0}}}},
        {"arc removed", {bulgingLeft}, true, 2, {}},
        {"right angle outside",
         {Line(0, 0, 10, 0), Line(10, 0, 10, 10)},
         true,
         1,
         {{{11, 10}, {11, -1}}, {{11, -1}, {0, -1}}}},
        {"right angle inside",
         {Line(0, 0, 10, 0), Line(10, 0, 10, 10)},
         false,
         1,
         {{{0, 1}, {9, 1}}, {{9, 1}, {9, 10}}}},
        {"collinear pair, then a right angle",
         {Line(0, 0, 5, 0), Line(5, 0, 10, 0), Line(10, 0, 10, 10)},
         false,
         2,
         {{{0, 2}, {5, 2}}, {{5, 2}, {8, 2}}, {{8, 2}, {8, 10}}}},
        {"line then arc meet on the circle",
         {Line(-10, 1, 0, 1),
          Arc({0, 1}, {0.70710678118654752, 0.70710678118654752}, {1, 0}, {0, 0})},
         false,
         1,
         {{{-10, 2}, {0, 2}}, {{0, 2}, {2, 0}}}},
        // The first arc grows to radius 1.5, the second, turning the other
        // way, shrinks to sqrt 2 - 0.5; they meet where the circles cross.
        {"arc then arc meet where the circles cross",
         {bulgingLeft, Arc({1, 0}, {2, 1 - std::sqrt(2.0)}, {3, 0}, {2, 1})},
         false,
         0.5,
         {{{-1.5, 0}, {1.4792571818059044, 0.24859241757473904}},
          {{1.4792571818059044, 0.24859241757473904},
           {2 + 1 - 0.5 / std::sqrt(2.0), 1 - 1 + 0.5 / std::sqrt(2.0)}}}},
        {"arc then line meet where the circle crosses the line",
         {Arc({0, 1}, {0.70710678118654752, 0.70710678118654752}, {1, 0}, {0, 0}),
          Line(1, 0, 11, 0)},
         false,
         0.5,
         {{{0, 1.5}, {std::sqrt(2.0), 0.5}}, {{std::sqrt(2.0), 0.5}, {11, 0.5}}}},
        // The shrunk arc misses the next line: it goes, and the lines on
        // either side of it are joined with each other.
        {"arc that misses the next line is dropped",
         {Line(-10, 0, 0, 0),
          Arc({0, 0}, {0.70710678118654752, 1 - 0.70710678118654752}, {1, 1}, {0, 1}),
          Line(1, 1, -4, 6)},
         false,
         0.9,
         {{{-10, 0.9}, {2 - 0.9 * std::sqrt(2.0) - 0.9, 0.9}},
          {{2 - 0.9 * std::sqrt(2.0) - 0.9, 0.9},
           {-4 - 0.9 / std::sqrt(2.0), 6 - 0.9 / std::sqrt(2.0)}}}},
        {"tight bend without clean-up keeps its loop",
         kTightBend,
         false,
         2,
         {{{0, 2}, {12 - 2 * std::sqrt(2.0), 2}},
          {{12 - 2 * std::sqrt(2.0), 2}, {9, 2 * std::sqrt(2.0) - 1}},
          {{9, 2 * std::sqrt(2.0) - 1}, {9, 10}}}},
    };
    for (const Case& c : cases) {
        BaseCls owner;
        SetPath(owner, c.path);
        TQ_List<PrimPoly> out;
        OffsetPolyline(owner, c.flip, c.distance, out, false);
        EXPECT_TRUE(Same(Segs(out), c.expected)) << c.name << ": " << Text(Segs(out));
        // The owner's path is left as it was.
        ASSERT_EQ(owner.pathSegments.Count(), Int32(c.path.size())) << c.name;
        EXPECT_EQ(owner.pathSegments[0].start.x, c.path[0].start.x) << c.name;
    }
}

TEST_F(PolylineOffsetTest, PointsMoveAlongTheirRayFromTheCentre)
{
    const API_Coord c{1, 2};
    const struct {
        API_Coord point;
        API_Coord expected;
    } cases[] = {
        {{4, 6}, {1 + 3 * 2, 2 + 4 * 2}},    // distance 5 becomes 10
        {{-2, 6}, {1 - 3 * 2, 2 + 4 * 2}},   // each quadrant keeps its signs
        {{-2, -2}, {1 - 3 * 2, 2 - 4 * 2}},  //
        {{4, -2}, {1 + 3 * 2, 2 - 4 * 2}},   //
        {{1, -7}, {1, 2 - 10}},              // straight below
        {{9, 2}, {1 + 10, 2}},               // level with the centre
        {{1, 2}, {1, 2}},                    // the centre itself stays
    };
    for (const auto& c2 : cases) {
        const API_Coord p = ProjectPointToRadius(c, c2.point, 10);
        EXPECT_NEAR(p.x, c2.expected.x, 1e-12) << c2.point.x << "," << c2.point.y;
        EXPECT_NEAR(p.y, c2.expected.y, 1e-12) << c2.point.x << "," << c2.point.y;
    }
}

TEST_F(PolylineOffsetTest, TheLoopOfATightBendIsCutOffOnEitherSide)
{
    BaseCls owner;
    SetPath(owner, kTightBend);
    TQ_List<PrimPoly> left;
    OffsetPolyline(owner, false, 2, left, true);
    EXPECT_TRUE(Same(Segs(left), {{{0, 2}, {9, 2}}, {{9, 2}, {9, 10}}})) << Text(Segs(left));

    // The same bend turned the other way round, offset to the right.
    BaseCls mirrored;
    SetPath(mirrored, {Line(0, 0, 10, 0), Line(10, 0, 11, -1), Line(11, -1, 11, -10)});
    TQ_List<PrimPoly> right;
    OffsetPolyline(mirrored, true, 2, right, true);
    EXPECT_TRUE(Same(Segs(right), {{{9, -10}, {9, -2}}, {{9, -2}, {0, -2}}})) << Text(Segs(right));
}

TEST_F(PolylineOffsetTest, TheBandCleanUpCutsTheLoopOffTheOffset)
{
    BaseCls owner;
    SetPath(owner, kTightBend);
    TQ_List<PrimPoly> loop;
    OffsetPolyline(owner, false, 2, loop, false);
    ASSERT_EQ(loop.Count(), 3);
    ASSERT_TRUE(RegularizeOffsetLine(owner, loop));
    EXPECT_TRUE(Same(Segs(loop), {{{0, 2}, {9, 2}}, {{9, 2}, {9, 10}}})) << Text(Segs(loop));

    // A band with an arc is beyond the host's regularisation: the offset
    // stays as it was.
    BaseCls curved;
    SetPath(curved, {Line(-10, 1, 0, 1),
                     Arc({0, 1}, {0.70710678118654752, 0.70710678118654752}, {1, 0}, {0, 0})});
    TQ_List<PrimPoly> offset;
    OffsetPolyline(curved, false, 1, offset, false);
    EXPECT_FALSE(RegularizeOffsetLine(curved, offset));
    EXPECT_EQ(offset.Count(), 2);
}

TEST_F(PolylineOffsetTest, OutlineOfTwoOffsetsClosesWithTwoEnds)
{
    BaseRSWCls road;
    SetPath(road, {Line(0, 0, 10, 0)});
    OffsetPolyline(road, false, 2, road.sideLineA, true);
    OffsetPolyline(road, true, 2, road.sideLineB, true);
    ASSERT_TRUE(BuildOffsetOutline(road));
    EXPECT_TRUE(
        Same(Segs(road.pathSegments),
             {{{0, 2}, {10, 2}}, {{10, 2}, {10, -2}}, {{10, -2}, {0, -2}}, {{0, -2}, {0, 2}}}))
        << Text(Segs(road.pathSegments));
    EXPECT_EQ(road.lastSide, 2);
    EXPECT_EQ(road.firstSide, 4);
}

TEST_F(PolylineOffsetTest, OutlineThatCrossesItselfIsRefused)
{
    BaseRSWCls road;
    SetPath(road, kTightBend);
    OffsetPolyline(road, false, 2, road.sideLineA, false);
    OffsetPolyline(road, true, 2, road.sideLineB, false);
    EXPECT_FALSE(BuildOffsetOutline(road));

    // A side that lost every segment leaves nothing to close.
    BaseRSWCls shrunk;
    SetPath(shrunk, {Arc({-1, 0}, {0, 1}, {1, 0}, {0, 0})});
    OffsetPolyline(shrunk, false, 2, shrunk.sideLineA, false);
    OffsetPolyline(shrunk, true, 2, shrunk.sideLineB, false);
    ASSERT_EQ(shrunk.sideLineB.Count(), 0);
    EXPECT_FALSE(BuildOffsetOutline(shrunk));
}

TEST_F(PolylineOffsetTest, CrossingAndFoldTest)
{
    auto poly = [](std::vector<API_Coord> points) {
        TQ_Poly p;
        for (size_t i = 0; i < points.size(); ++i) p.AddVertexPoint(points[i], false, 1e-9);
        p.AddVertexPoint(points[0], true, 1e-9);
        return p;
    };
    EXPECT_FALSE(CheckOffsetPolygonCrossing(poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}})));
    EXPECT_TRUE(CheckOffsetPolygonCrossing(poly({{0, 0}, {10, 10}, {10, 0}, {0, 10}})));
    // An edge that runs back along the one before it.
    EXPECT_TRUE(CheckOffsetPolygonCrossing(poly({{0, 0}, {0, 10}, {10, 10}, {5, 10}, {5, 0}})));
    // Three points on a line fold back at both ends even though every edge
    // meets only its neighbours.
    EXPECT_TRUE(CheckOffsetPolygonCrossing(poly({{0, 0}, {10, 0}, {5, 0}})));
    // A straight angle is no fold.
    EXPECT_FALSE(CheckOffsetPolygonCrossing(poly({{0, 0}, {0, 5}, {0, 10}, {10, 10}, {10, 0}})));

    // The top edge as an arc about (1.5, 9) the long way round, down
    // through the left edge: its chord crosses nothing, the arc does.
    TQ_Poly bulge = poly({{0, 0}, {0, 10}, {3, 10}, {3, 0}});
    const double r = std::hypot(1.5, 1.0);
    ASSERT_TRUE(bulge.arcs.Insert(TQ_Arc{1.5, 9, std::atan2(1.0, -1.5),
                                         std::atan2(1.0, 1.5) + 2 * std::acos(-1.0), r, r, 1.0, 0},
                                  -1));
    bulge.edges[1] = 0;
    EXPECT_TRUE(CheckOffsetPolygonCrossing(bulge));
    bulge.arcs[0].endAngle -= 2 * std::acos(-1.0);  // the short way, bulging up
    bulge.arcs[0].startAngle = std::atan2(1.0, -1.5);
    EXPECT_FALSE(CheckOffsetPolygonCrossing(bulge));
}

void PolylineOffsetTest::CheckRandomPaths(unsigned seed, double shortest, double longest,
                                          double largestOffset)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> length(shortest, longest);
    std::uniform_real_distribution<double> turn(-1.2, 1.2);
    std::uniform_real_distribution<double> offset(0.2, largestOffset);
    for (int round = 0; round < 300; ++round) {
        std::vector<Pt> points{{0, 0}};
        double heading = 0;
        const int n = 2 + round % 7;
        for (int i = 0; i < n; ++i) {
            heading = std::clamp(heading + turn(random), -1.2, 1.2);
            const double l = length(random);
            points.push_back(
                {points.back().x + l * std::cos(heading), points.back().y + l * std::sin(heading)});
        }
        std::vector<PrimPoly> path;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            path.push_back(Line(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y));
        BaseCls owner;
        SetPath(owner, path);
        const double d = offset(random);
        const bool flip = round % 2 == 1;
        TQ_List<PrimPoly> out;
        OffsetPolyline(owner, flip, d, out, true);
        std::vector<Seg> segs = Segs(out);
        ASSERT_FALSE(segs.empty()) << round;
        if (flip) {
            std::reverse(segs.begin(), segs.end());
            for (Seg& g : segs) std::swap(g.start, g.end);
        }
        const std::string where = "round " + std::to_string(round) + ", distance " +
                                  std::to_string(d) + ", path " + Text(Segs(owner.pathSegments)) +
                                  ", offset " + Text(segs);
        for (size_t k = 0; k < segs.size(); ++k) {
            for (const Pt& v : {segs[k].start, segs[k].end}) {
                // At the distance from a line of the path, and nowhere nearer
                // to the path itself.
                double offLine = 1e300, nearest = 1e300;
                for (size_t i = 0; i + 1 < points.size(); ++i) {
                    offLine =
                        std::min(offLine, std::fabs(PointLine(v, points[i], points[i + 1]) - d));
                    nearest = std::min(nearest, PointSegment(v, points[i], points[i + 1]));
                }
                EXPECT_LT(offLine, 1e-6) << where;
                EXPECT_GT(nearest, d - 1e-6) << where;
            }
            for (int step = 1; step < 10; ++step) {
                const double t = step / 10.0;
                const Pt q{segs[k].start.x + t * (segs[k].end.x - segs[k].start.x),
                           segs[k].start.y + t * (segs[k].end.y - segs[k].start.y)};
                for (size_t i = 0; i + 1 < points.size(); ++i)
                    EXPECT_GT(PointSegment(q, points[i], points[i + 1]), d - 1e-6) << where;
            }
            if (k > 0) {
                EXPECT_NEAR(segs[k].start.x, segs[k - 1].end.x, 1e-9) << where;
                EXPECT_NEAR(segs[k].start.y, segs[k - 1].end.y, 1e-9) << where;
            }
        }
    }
}

TEST_F(PolylineOffsetTest, RandomPathsKeepTheirDistance)
{
    CheckRandomPaths(20261214, 3, 8, 1.0);
}

TEST_F(PolylineOffsetTest, RandomPathsWithTightBendsKeepTheirDistance)
{
    CheckRandomPaths(1214, 0.2, 4, 1.5);
}

}  // namespace

}  // namespace LV_TEST_UNIT
