#include "Triangulation.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>

namespace LV_TEST_UNIT {

namespace {

using sim::MeshPlan;
using sim::MeshSurface;
using sim::TriangulateMesh;

struct Segment {
    API_Coord3D a;
    API_Coord3D b;
};

double Orient(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Interiors cross at one point, beyond rounding.
bool CrossProperly(const API_Coord3D& p, const API_Coord3D& q, const Segment& s)
{
    const double scale =
        1e-9 * (std::hypot(q.x - p.x, q.y - p.y) + std::hypot(s.b.x - s.a.x, s.b.y - s.a.y));
    const double o1 = Orient(p, q, s.a) / std::hypot(q.x - p.x, q.y - p.y);
    const double o2 = Orient(p, q, s.b) / std::hypot(q.x - p.x, q.y - p.y);
    const double o3 = Orient(s.a, s.b, p) / std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    const double o4 = Orient(s.a, s.b, q) / std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
    return ((o1 > scale && o2 < -scale) || (o1 < -scale && o2 > scale)) &&
           ((o3 > scale && o4 < -scale) || (o3 < -scale && o4 > scale));
}

bool Near(const API_Coord3D& a, const API_Coord3D& b, double tolerance = 1e-7)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// The constraint segments of a plan: outline edges and level-line segments.
std::vector<Segment> Constraints(const MeshPlan& plan)
{
    std::vector<Segment> segments;
    for (const auto& ring : plan.contours)
        for (size_t i = 0; i < ring.size(); ++i)
            segments.push_back({ring[i], ring[(i + 1) % ring.size()]});
    for (const auto& line : plan.levelLines)
        for (size_t i = 1; i < line.size(); ++i) segments.push_back({line[i - 1], line[i]});
    return segments;
}

// Where two segments cross (proper crossings only).
bool Crossing(const Segment& s, const Segment& t, API_Coord3D* at)
{
    if (!CrossProperly(s.a, s.b, t)) return false;
    const double d = Orient(s.a, s.b, t.b) - Orient(s.a, s.b, t.a);
    const double u = -Orient(s.a, s.b, t.a) / d;
    *at = {t.a.x + u * (t.b.x - t.a.x), t.a.y + u * (t.b.y - t.a.y), 0};
    return true;
}

bool Blocked(const API_Coord3D& from, const API_Coord3D& to, const std::vector<Segment>& walls)
{
    for (const Segment& wall : walls)
        if (CrossProperly(from, to, wall)) return true;
    return false;
}

// A random plan: a square outline with a square hole, loose points and
// level lines, some of which cross.
MeshPlan RandomPlan(std::mt19937& random, int points, int lines)
{
    std::uniform_real_distribution<double> coord(0.0, 100.0);
    std::uniform_real_distribution<double> height(0.0, 20.0);
    MeshPlan plan;
    plan.contours.push_back({{0, 0, 1}, {100, 0, 2}, {100, 100, 3}, {0, 100, 4}});
    plan.contours.push_back({{40, 40, 5}, {40, 55, 5}, {55, 55, 5}, {55, 40, 5}});
    auto outsideHole = [](double x, double y) { return !(x > 39 && x < 56 && y > 39 && y < 56); };
    for (int i = 0; i < points; ++i) {
        const double x = coord(random), y = coord(random);
        if (outsideHole(x, y)) plan.levelLines.push_back({{x, y, height(random)}});
    }
    for (int l = 0; l < lines; ++l) {
        std::vector<API_Coord3D> line;
        for (int k = 0; k < 3; ++k) {
            double x = coord(random), y = coord(random);
            while (!outsideHole(x, y)) x = coord(random), y = coord(random);
            line.push_back({x, y, height(random)});
        }
        // Keep the line clear of the hole.
        bool clear = true;
        for (size_t k = 1; k < line.size(); ++k)
            for (const auto& e : Constraints({{plan.contours[1]}, {}, {}}))
                if (CrossProperly(line[k - 1], line[k], e)) clear = false;
        if (clear) plan.levelLines.push_back(line);
    }
    return plan;
}

}  // namespace

TEST(TriangulationTest, LevelLinesAreHonouredAndTrianglesAreConstrainedDelaunay)
{
    std::mt19937 random(7);
    for (int round = 0; round < 4; ++round) {
        const MeshPlan plan = RandomPlan(random, 120, 6);
        MeshSurface surface;
        ASSERT_TRUE(TriangulateMesh(plan, &surface));
        const std::vector<Segment> constraints = Constraints(plan);

        // Counter-clockwise triangles covering the outline less its hole.
        double area = 0.0;
        for (const auto& t : surface.triangles) {
            const double a = Orient(surface.vertices[size_t(t[0])], surface.vertices[size_t(t[1])],
                                    surface.vertices[size_t(t[2])]);
            EXPECT_GT(a, 0.0);
            area += a / 2.0;
        }
        EXPECT_NEAR(area, 100.0 * 100.0 - 15.0 * 15.0, 1e-6);

        // No triangle edge crosses a constraint.
        for (const auto& e : surface.edges)
            for (const Segment& c : constraints)
                EXPECT_FALSE(CrossProperly(surface.vertices[size_t(e[0])],
                                           surface.vertices[size_t(e[1])], c));

        // Each edge is numbered by the first triangle that has it, the
        // triangle beyond takes it reversed, and the border (round the hole
        // as well) is the edges only one triangle has, as they were numbered.
        std::map<std::pair<Int32, Int32>, Int32> numbered;
        std::vector<std::array<Int32, 3>> triangleEdges;
        std::set<Int32> shared;
        for (const auto& t : surface.triangles) {
            auto& steps = triangleEdges.emplace_back();
            for (size_t k = 0; k < 3; ++k) {
                const Int32 a = t[k], b = t[(k + 1) % 3];
                const auto beyond = numbered.find({b, a});
                if (beyond != numbered.end()) shared.insert(beyond->second);
                steps[k] = beyond != numbered.end() ? -beyond->second
                                                    : numbered[{a, b}] = Int32(numbered.size()) + 1;
            }
        }
        EXPECT_EQ(surface.triangleEdges, triangleEdges);
        std::vector<std::array<Int32, 2>> edges(numbered.size());
        std::vector<std::array<Int32, 3>> border;
        for (const auto& [ends, number] : numbered) {
            edges[size_t(number - 1)] = {ends.first, ends.second};
            if (shared.count(number) == 0) border.push_back({ends.first, ends.second, number});
        }
        std::sort(border.begin(), border.end(),
                  [](const auto& a, const auto& b) { return a[2] < b[2]; });
        EXPECT_EQ(surface.edges, edges);
        EXPECT_EQ(surface.border, border);

        // Vertices are input points, or crossings of two constraints.
        std::vector<API_Coord3D> crossings;
        for (size_t i = 0; i < constraints.size(); ++i)
            for (size_t j = i + 1; j < constraints.size(); ++j) {
                API_Coord3D at;
                if (Crossing(constraints[i], constraints[j], &at)) crossings.push_back(at);
            }
        size_t added = 0;
        for (const API_Coord3D& v : surface.vertices) {
            bool input = false;
            for (const auto& ring : plan.contours)
                for (const API_Coord3D& c : ring) input = input || Near(v, c);
            for (const auto& line : plan.levelLines)
                for (const API_Coord3D& c : line) input = input || Near(v, c);
            if (input) continue;
            ++added;
            bool atCrossing = false;
            for (const API_Coord3D& c : crossings) atCrossing = atCrossing || Near(v, c, 1e-6);
            EXPECT_TRUE(atCrossing) << v.x << " " << v.y;
        }
        EXPECT_EQ(added, surface.crossings.size());
        EXPECT_LE(added, crossings.size());
        EXPECT_GT(crossings.size(), 0u);

        // No vertex visible from a triangle lies inside its circumcircle.
        for (const auto& t : surface.triangles) {
            const API_Coord3D& a = surface.vertices[size_t(t[0])];
            const API_Coord3D& b = surface.vertices[size_t(t[1])];
            const API_Coord3D& c = surface.vertices[size_t(t[2])];
            const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
            const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y,
                         c2 = c.x * c.x + c.y * c.y;
            const API_Coord3D centre{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                                     (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d,
                                     0};
            const double radius = std::hypot(a.x - centre.x, a.y - centre.y);
            const API_Coord3D inside{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, 0};
            for (const API_Coord3D& v : surface.vertices) {
                if (std::hypot(v.x - centre.x, v.y - centre.y) >= radius * (1 - 1e-9)) continue;
                EXPECT_TRUE(Blocked(inside, v, constraints))
                    << "vertex " << v.x << " " << v.y << " in the circle of a triangle";
            }
        }
    }
}

TEST(TriangulationTest, CrossingLevelLinesAreSplitWithTheFirstLinesHeight)
{
    MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    plan.levelLines.push_back({{2, 2, 10}, {8, 8, 20}});
    plan.levelLines.push_back({{2, 8, 0}, {8, 2, 0}});
    MeshSurface surface;
    ASSERT_TRUE(TriangulateMesh(plan, &surface));

    ASSERT_EQ(surface.crossings.size(), 1u);
    EXPECT_NEAR(surface.crossings[0].x, 5.0, 1e-12);
    EXPECT_NEAR(surface.crossings[0].y, 5.0, 1e-12);
    EXPECT_NEAR(surface.crossings[0].z, 15.0, 1e-9);
    ASSERT_EQ(surface.vertices.size(), 9u);
    EXPECT_TRUE(Near(surface.vertices[8], {5, 5, 0}));  // after the input points

    // The crossing is joined to the four ends of the two lines.
    std::set<std::pair<Int32, Int32>> edges;
    for (const auto& e : surface.edges) edges.insert({std::min(e[0], e[1]), std::max(e[0], e[1])});
    for (Int32 end = 4; end < 8; ++end) EXPECT_TRUE(edges.count({end, 8})) << end;
}

// Later lines cross pieces of lines already split by a crossing or passing
// through a point: each crossing still takes the height of the first line
// through it, interpolated between that line's ends.
TEST(TriangulationTest, CrossingsOfSplitLinesTakeTheFirstLinesHeight)
{
    MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    plan.levelLines = {
        {{0.5, 5, 0}, {9.5, 5, 9}},  // height x - 0.5
        {{3, 2, 50}},                // the next line passes through it
        {{3, 1, 100}, {3, 9, 100}},  // crosses the first at (3, 5)
        {{7, 1, 200}, {7, 9, 200}},  // crosses the first's second piece
        {{1, 4, 300}, {9, 6, 300}},  // crosses all three, between their crossings
    };
    MeshSurface surface;
    ASSERT_TRUE(TriangulateMesh(plan, &surface));

    const std::vector<API_Coord3D> expected = {
        {3, 4.5, 100}, {3, 5, 2.5}, {5, 5, 4.5}, {7, 5, 6.5}, {7, 5.5, 200}};
    ASSERT_EQ(surface.crossings.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(surface.crossings[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(surface.crossings[i].y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(surface.crossings[i].z, expected[i].z, 1e-9) << i;
    }
    bool pointKept = false;
    for (const API_Coord3D& v : surface.vertices)
        pointKept = pointKept || (v.x == 3 && v.y == 2 && v.z == 50);
    EXPECT_TRUE(pointKept);
}

TEST(TriangulationTest, CloseAndOutsidePointsAndLinesLeavingTheOutline)
{
    MeshPlan plan;
    plan.contours.push_back({{0, 0, 1}, {10, 0, 1}, {10, 10, 3}, {0, 10, 3}});
    plan.levelLines = {
        {{0.00000005, 0, 99}},  // on an outline vertex: the outline's height wins
        {{5, 5, 7}},
        {{5.00000001, 5.00000001, 8}},  // merged into the point before it
        {{20, 20, 4}},                  // outside: no vertex
        {{5, 8, 2}, {15, 8, 2}},        // leaves the outline across its right edge
    };
    MeshSurface surface;
    ASSERT_TRUE(TriangulateMesh(plan, &surface));

    std::map<std::pair<double, double>, double> heights;
    for (const API_Coord3D& v : surface.vertices) heights[{v.x, v.y}] = v.z;
    EXPECT_EQ(heights.size(), 7u);  // 4 corners, (5, 5), (5, 8) and the crossing at x 10
    EXPECT_EQ(heights[std::make_pair(0.0, 0.0)], 1.0);
    EXPECT_EQ(heights[std::make_pair(5.0, 5.0)], 7.0);
    ASSERT_EQ(surface.crossings.size(), 1u);
    // The outline edge, given first, gives the crossing its height.
    EXPECT_NEAR(surface.crossings[0].x, 10.0, 1e-12);
    EXPECT_NEAR(surface.crossings[0].z, 1.0 + 2.0 * 0.8, 1e-9);
}

TEST(TriangulationTest, UnusableOutlinesGiveNoSurface)
{
    const double nan = std::nan("");
    const std::vector<std::vector<API_Coord3D>> outlines = {
        {},
        {{0, 0, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},  // no area
        {{0, 0, 0}, {1e-8, 0, 0}, {0, 1e-8, 0}},
        {{0, 0, 0}, {nan, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1e300, 0, 0}, {1, 1, 0}},
    };
    for (const auto& outline : outlines) {
        MeshPlan plan;
        plan.contours.push_back(outline);
        plan.levelLines.push_back({{0.5, 0.1, 1}});
        MeshSurface surface;
        EXPECT_FALSE(TriangulateMesh(plan, &surface)) << outline.size();
        EXPECT_TRUE(surface.triangles.empty());
    }
    // Points all on one line make no triangle.
    MeshPlan line;
    line.contours.push_back({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    line.levelLines.push_back({{3, 0, 1}});
    MeshSurface none;
    EXPECT_FALSE(TriangulateMesh(line, &none));
    EXPECT_TRUE(none.triangles.empty());
    // A level point that is not a number is left out.
    MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    plan.levelLines.push_back({{nan, 0.5, 1}});
    MeshSurface surface;
    EXPECT_TRUE(TriangulateMesh(plan, &surface));
    EXPECT_EQ(surface.vertices.size(), 3u);
}

// Inside by the crossing parity of a ray, from a plain scan of the ring's
// edges: one ring's nesting levels are that parity.
bool InsideRing(const std::vector<API_Coord3D>& ring, double x, double y)
{
    bool inside = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((ring[i].y > y) != (ring[j].y > y) &&
            x < ring[j].x + (y - ring[j].y) * (ring[i].x - ring[j].x) / (ring[i].y - ring[j].y))
            inside = !inside;
    return inside;
}

bool InTriangle(const MeshSurface& s, const std::array<Int32, 3>& t, double x, double y)
{
    const API_Coord3D p{x, y, 0};
    const API_Coord3D& a = s.vertices[size_t(t[0])];
    const API_Coord3D& b = s.vertices[size_t(t[1])];
    const API_Coord3D& c = s.vertices[size_t(t[2])];
    return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

// One outline ring: a simple one, with level points on its edges and a
// level line leaving it, is read apart from rings that touch or cross
// themselves, whose lobes within lobes lie outside.
TEST(TriangulationTest, OneRingsInsideIsItsCrossingParity)
{
    const std::vector<std::pair<const char*, std::vector<API_Coord3D>>> rings = {
        {"notched",
         {{0, 0, 1},
          {10, 0, 2},
          {10, 10, 3},
          {6, 10, 4},
          {6, 4, 5},
          {4, 4, 6},
          {4, 10, 7},
          {0, 10, 8}}},
        {"lobe at a corner",
         {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}, {0, 0, 5}, {2, 6, 6}, {6, 2, 7}}},
        {"pentagram", {{5, 0, 1}, {8, 9.5, 2}, {0, 3.6, 3}, {10, 3.6, 4}, {2, 9.5, 5}}},
        {"corner on an edge", {{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {5, 0, 4}}},
    };
    for (const auto& [name, ring] : rings) {
        MeshPlan plan;
        plan.contours.push_back(ring);
        // Points on the notched ring's edges, inside and outside it; a line
        // from outside into the notch and on.
        for (const API_Coord3D& p : std::vector<API_Coord3D>{{5, 0, 9},
                                                             {10, 5, 9},
                                                             {6, 7, 9},
                                                             {2.5, 2.5, 9},
                                                             {7.5, 2.5, 9},
                                                             {5, 8, 9},
                                                             {12, 5, 9},
                                                             {5, 3, 9},
                                                             {1, 9, 9},
                                                             {9, 9, 9}})
            plan.levelLines.push_back({p});
        plan.levelLines.push_back({{-2, 6, 0}, {5, 6.5, 10}, {8, 7, 20}});
        MeshSurface surface;
        ASSERT_TRUE(TriangulateMesh(plan, &surface)) << name;
        for (double x = 0.0137; x < 10; x += 0.25)
            for (double y = 0.0291; y < 10; y += 0.25) {
                bool covered = false;
                for (const auto& t : surface.triangles)
                    covered = covered || InTriangle(surface, t, x, y);
                EXPECT_EQ(covered, InsideRing(ring, x, y)) << name << " at " << x << " " << y;
            }
        // A vertex no triangle has is not written out.
        std::vector<bool> used(surface.vertices.size(), false);
        for (const auto& t : surface.triangles)
            for (const Int32 k : t) used[size_t(k)] = true;
        for (size_t k = 0; k < used.size(); ++k) EXPECT_TRUE(used[k]) << name << " vertex " << k;
        for (const API_Coord3D& v : surface.vertices)
            EXPECT_TRUE(v.x != -2.0 && v.x != 12.0) << name << " keeps a point outside";
    }
}

bool SameSurface(const MeshSurface& a, const MeshSurface& b)
{
    auto same = [](const auto& x, const auto& y) {
        // Empty arrays may hold no storage at all, which memcmp must not see.
        return x.size() == y.size() &&
               (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof x[0]) == 0);
    };
    return same(a.vertices, b.vertices) && same(a.triangles, b.triangles) &&
           same(a.edges, b.edges) && same(a.triangleEdges, b.triangleEdges) &&
           same(a.border, b.border) && same(a.crossings, b.crossings);
}

// A kept workspace and surface carry nothing from one plan to the next,
// failed plans included.
TEST(TriangulationTest, KeptWorkspaceGivesTheSameSurfaces)
{
    MeshPlan crossing;
    crossing.contours.push_back({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    crossing.levelLines = {{{0.5, 5, 0}, {9.5, 5, 9}},
                           {{3, 1, 100}, {3, 9, 100}},
                           {{1, 4, 300}, {9, 6, 300}},
                           {{4, 4, 1}}};
    MeshPlan holed;
    holed.contours = {{{0, 0, 0}, {20, 0, 0}, {20, 20, 5}, {0, 20, 5}},
                      {{0, 0, 0}, {0, 0, 0}},  // no ring: dropped
                      {{5, 5, 1}, {5, 15, 1}, {15, 15, 1}, {15, 5, 1}}};
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coord(0.0, 20.0);
    for (int i = 0; i < 300; ++i) holed.levelLines.push_back({{coord(random), coord(random), 2}});
    MeshPlan broken;
    broken.contours.push_back({{0, 0, 0}, {std::nan(""), 0, 0}, {1, 1, 0}});

    sim::MeshWorkspace workspace;
    MeshSurface kept;
    for (const MeshPlan* plan : {&holed, &crossing, &broken, &holed, &crossing}) {
        MeshSurface fresh;
        const bool ok = TriangulateMesh(*plan, &fresh);
        EXPECT_EQ(TriangulateMesh(*plan, &kept, &workspace), ok);
        EXPECT_TRUE(SameSurface(kept, fresh));
    }
    EXPECT_EQ(kept.crossings.size(), 3u);
}

// Loose points in one array are one-point lines after the others; a plan
// given up gives the same surface and is emptied.
TEST(TriangulationTest, LoosePointsInOneArrayAndAPlanGivenUp)
{
    std::mt19937 random(3);
    std::uniform_int_distribution<int> millimetres(1, 99999);
    MeshPlan lines;
    lines.contours.push_back({{0, 0, 1}, {100, 0, 1}, {100, 100, 3}, {0, 100, 3}});
    lines.levelLines.push_back({{10, 10, 5}, {90, 80, 6}});
    MeshPlan loose = lines;
    for (int i = 0; i < 2000; ++i) {
        // Millimetre points lie on corners of the merge cells; the point
        // after some lies closer than the merge distance, in the next cell.
        const API_Coord3D p{millimetres(random) / 1000.0, millimetres(random) / 1000.0, double(i)};
        lines.levelLines.push_back({p});
        loose.levelPoints.push_back(p);
        if (i % 7 == 0) {
            const API_Coord3D q{p.x - 5e-8, p.y + 5e-8, -1.0};
            lines.levelLines.push_back({q});
            loose.levelPoints.push_back(q);
        }
    }
    MeshSurface expected, fromArray, givenUp;
    ASSERT_TRUE(TriangulateMesh(lines, &expected));
    ASSERT_TRUE(TriangulateMesh(loose, &fromArray));
    EXPECT_TRUE(SameSurface(expected, fromArray));
    ASSERT_TRUE(TriangulateMesh(std::move(loose), &givenUp));
    EXPECT_TRUE(SameSurface(expected, givenUp));
    EXPECT_TRUE(loose.contours.empty() && loose.levelLines.empty() && loose.levelPoints.empty());
    // Every close point went into the one before it.
    EXPECT_EQ(expected.vertices.size(), 4u + 2u + 2000u);
    for (const API_Coord3D& v : expected.vertices) EXPECT_NE(v.z, -1.0);
}

// The surface is the geometry library's own constrained Delaunay
// triangulation of the same points (its range insert, then the outline's
// edges), face for face in the library's order and each face from the same
// vertex: on a grid, where every four neighbours lie on one circle and the
// library's tie-break decides each diagonal, as well as on scattered points.
TEST(TriangulationTest, SurfaceIsTheLibrarysOwnTriangulationFaceForFace)
{
    using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Library = CGAL::Constrained_Delaunay_triangulation_2<Kernel, CGAL::Default,
                                                               CGAL::Exact_predicates_tag>;
    enum class Layout { Grid, Scattered, GridAndScattered };
    for (const Layout layout : {Layout::Grid, Layout::Scattered, Layout::GridAndScattered}) {
        constexpr double kSide = 39.0;
        MeshPlan plan;
        plan.contours.push_back({{0, 0, 1}, {kSide, 0, 2}, {kSide, kSide, 3}, {0, kSide, 4}});
        // The points the library is given: the corners, then the level points
        // that are not a corner again.
        std::vector<Kernel::Point_2> points;
        for (const API_Coord3D& c : plan.contours[0]) points.push_back({c.x, c.y});
        const auto add = [&](double x, double y) {
            plan.levelPoints.push_back({x, y, x + y});
            const bool corner = (x == 0 || x == kSide) && (y == 0 || y == kSide);
            if (!corner) points.push_back({x, y});
        };
        if (layout != Layout::Scattered)
            for (int j = 0; j <= int(kSide); ++j)
                for (int i = 0; i <= int(kSide); ++i) add(i, j);
        if (layout != Layout::Grid) {
            std::mt19937 random(7);
            std::uniform_real_distribution<double> coord(0.5, kSide - 0.5);
            for (int i = 0; i < 2000; ++i) add(coord(random), coord(random));
        }
        MeshSurface surface;
        ASSERT_TRUE(TriangulateMesh(plan, &surface));

        Library library;
        library.insert(points.begin(), points.end());
        std::vector<Library::Vertex_handle> corners;
        for (const API_Coord3D& c : plan.contours[0])
            for (auto v = library.finite_vertices_begin(); v != library.finite_vertices_end(); ++v)
                if (v->point() == Kernel::Point_2(c.x, c.y)) corners.push_back(v);
        ASSERT_EQ(corners.size(), 4u);
        for (size_t i = 0; i < 4; ++i) library.insert_constraint(corners[i], corners[(i + 1) % 4]);

        ASSERT_EQ(surface.triangles.size(), library.number_of_faces()) << int(layout);
        size_t t = 0;
        for (auto f = library.finite_faces_begin(); f != library.finite_faces_end(); ++f, ++t)
            for (int k = 0; k < 3; ++k) {
                const API_Coord3D& ours = surface.vertices[size_t(surface.triangles[t][size_t(k)])];
                ASSERT_EQ(ours.x, f->vertex(k)->point().x()) << int(layout) << " face " << t;
                ASSERT_EQ(ours.y, f->vertex(k)->point().y()) << int(layout) << " face " << t;
            }
    }
}

}  // namespace LV_TEST_UNIT
