/*
 * Checks boolean operations on polygons, first with small shapes whose exact output is known, then
 * with random shapes whose areas must satisfy set identities. Input goes from plain point lists
 * through Ring and Shape into the polygon types; output comes back through Regions as point lists,
 * which are compared point by point or by area. Other tests make host allocations fail, reuse a
 * workspace over calls of changing size, and withdraw the host's services. Shapes and results live
 * in an inner block of a test, so they are destroyed before the host's memory is checked.
 */
#include "foundation/PolyBoolean.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include "HostFixture.h"

// Declared here so that the last test can pass a null table, which is how the host withdraws its
// services.
extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

// Readable coordinates in failure messages.
void PrintTo(const API_Coord& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

namespace LV_TEST_UNIT {

namespace {

using Points = std::vector<API_Coord>;

// Plain ints, so that the tests can loop over the codes 0 to 3 and use them as indexes into arrays
// of four areas.
constexpr int kDifference = PolyBooleanDifference;
constexpr int kIntersection = PolyBooleanIntersection;
constexpr int kExclusiveOr = PolyBooleanExclusiveOr;
constexpr int kUnion = PolyBooleanUnion;

// The ring is closed by giving the first point again with the closing flag set. This adds no
// vertex: a square still has four afterwards. The list must not be empty, since points[0] is read.
TQ_Poly Ring(const Points& points)
{
    TQ_Poly polygon;
    for (const API_Coord& p : points) polygon.AddVertex(p.x, p.y, false, 0.0);
    polygon.AddVertex(points[0].x, points[0].y, true, 0.0);
    return polygon;
}

TQ_HPoly Shape(const std::vector<Points>& contours)
{
    TQ_HPoly shape;
    for (const Points& contour : contours) shape.Insert(Ring(contour), -1);
    return shape;
}

// Counter-clockwise square.
Points Square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Points Reversed(Points points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

Points PointsOf(const TQ_Poly& polygon)
{
    return Points(polygon.vertices.Data(), polygon.vertices.Data() + polygon.vertices.Count());
}

// Copies the result into plain vectors, indexed by region, contour and point. The copy stays valid
// when the same list is passed to the next PolyBoolean call, which replaces its contents. Contour
// 0 of a region is the outer one.
std::vector<std::vector<Points>> Regions(const TQ_List<TQ_HPoly>& result)
{
    std::vector<std::vector<Points>> regions;
    for (Int32 r = 0; r < result.Count(); ++r) {
        std::vector<Points> region;
        for (Int32 c = 0; c < result[r].Count(); ++c) region.push_back(PointsOf(result[r][c]));
        regions.push_back(region);
    }
    return regions;
}

// Sums the trapezoids between the edges and the x axis, with j trailing i and starting at the last
// point so that the closing edge is included. The absolute value makes the direction of the ring
// irrelevant. For the square from (0, 0) to (2, 2) only the top edge contributes, (2 + 2) * 0.5 *
// (0 - 2) = -4, giving 4. An empty list gives 0.
double RingArea(const Points& points)
{
    double area = 0.0;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
        area += (points[j].y + points[i].y) * 0.5 * (points[i].x - points[j].x);
    return std::fabs(area);
}

// The first contour is the outer one, the others its holes.
double ShapeArea(const std::vector<Points>& contours)
{
    // A 10 by 10 square with a 2 by 2 hole gives 100 - 4 = 96. The sum is the true area only if
    // the holes lie inside the outer contour and do not overlap one another.
    double area = 0.0;
    for (size_t c = 0; c < contours.size(); ++c)
        area += c == 0 ? RingArea(contours[c]) : -RingArea(contours[c]);
    return area;
}

double ResultArea(const std::vector<std::vector<Points>>& regions)
{
    double area = 0.0;
    for (const auto& region : regions) area += ShapeArea(region);
    return area;
}

double ResultArea(const TQ_List<TQ_HPoly>& result)
{
    return ResultArea(Regions(result));
}

// Compares exactly and in order, so the same ring started at another vertex, or run the other way,
// counts as different. Tests built on this also pin down the starting vertex and the direction of
// the output.
bool SamePoints(const Points& a, const Points& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    }
    return true;
}

MATCHER_P(PointsAre, expected, "")
{
    return SamePoints(arg, expected);
}

class PolyBooleanTest : public HostTest {
protected:
    // The plain call's working memory stays with the module; that is not a leak.
    void ExpectNoLeaks()
    {
        // The release has to come first: the base check looks at what is still held, and the
        // working memory of a plain call would be counted.
        ReleasePolyBooleanMemory();
        HostTest::ExpectNoLeaks();
    }
};

TEST_F(PolyBooleanTest, UnionOfOverlappingSquares)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 2, 2)});
        TQ_HPoly b = Shape({Square(1, 1, 3, 3)});
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, b, result);
        auto regions = Regions(result);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions[0].size(), 1u);
        // The corners (1, 1) and (2, 2) lie inside the union and disappear, while the crossings
        // (1, 2) and (2, 1) become vertices. The ring starts at the top right and runs
        // counter-clockwise.
        EXPECT_THAT(
            regions[0][0],
            PointsAre(Points{{3, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 0}, {2, 0}, {2, 1}, {3, 1}}));
        // The inputs are left as they were.
        EXPECT_THAT(PointsOf(a[0]), PointsAre(Square(0, 0, 2, 2)));
        EXPECT_THAT(PointsOf(b[0]), PointsAre(Square(1, 1, 3, 3)));
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, SeparateSquaresComeHigherFirst)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 1, 1)});
        TQ_HPoly b = Shape({Square(5, 3, 6, 4)});
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, b, result);
        auto regions = Regions(result);
        ASSERT_EQ(regions.size(), 2u);
        ASSERT_EQ(regions[0].size(), 1u);
        ASSERT_EQ(regions[1].size(), 1u);
        // The regions are told apart by height: the square starting at y = 3 must come before the
        // one starting at y = 0, although it was passed in the second input.
        EXPECT_EQ(regions[0][0].size(), 4u);
        EXPECT_EQ(RingArea(regions[0][0]), 1.0);
        for (const API_Coord& p : regions[0][0]) EXPECT_GE(p.y, 3.0);
        for (const API_Coord& p : regions[1][0]) EXPECT_LE(p.y, 1.0);
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, EmptyInputs)
{
    {
        TQ_HPoly square = Shape({Square(0, 0, 2, 2)});
        TQ_HPoly empty;
        TQ_List<TQ_HPoly> result;
        // A result list that is not empty is cleared first.
        PolyBoolean(square, kUnion, empty, result);
        // The union before this call left a region in the list, so a count of 0 shows that the old
        // contents are dropped even when the operation yields nothing.
        PolyBoolean(square, kIntersection, empty, result);
        EXPECT_EQ(result.Count(), 0);
        PolyBoolean(square, kUnion, empty, result);
        // Difference depends on the order of its inputs: nothing minus the square is empty, while
        // the square minus nothing, further down, keeps its area of 4.
        PolyBoolean(empty, kDifference, square, result);
        EXPECT_EQ(result.Count(), 0);
        PolyBoolean(empty, kUnion, empty, result);
        EXPECT_EQ(result.Count(), 0);

        PolyBoolean(square, kUnion, empty, result);
        auto regions = Regions(result);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions[0].size(), 1u);
        EXPECT_EQ(RingArea(regions[0][0]), 4.0);

        PolyBoolean(empty, kUnion, square, result);
        EXPECT_EQ(ResultArea(result), 4.0);
        PolyBoolean(square, kDifference, empty, result);
        EXPECT_EQ(ResultArea(result), 4.0);
        PolyBoolean(square, kExclusiveOr, empty, result);
        EXPECT_EQ(ResultArea(result), 4.0);

        // Unknown operation codes give nothing.
        PolyBoolean(square, 4, square, result);
        // The exclusive-or above left a region in the list, so an unknown code must clear it too
        // and not just return.
        EXPECT_EQ(result.Count(), 0);
        PolyBoolean(square, -1, square, result);
        EXPECT_EQ(result.Count(), 0);
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, DifferenceMakesHole)
{
    {
        // The direction of the input rings must not matter. Both rounds expect the same output,
        // with the outer contour counter-clockwise and the hole clockwise, down to the starting
        // vertex.
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(reverse);
            Points outer = Square(0, 0, 10, 10);
            Points inner = Square(2, 2, 4, 4);
            if (reverse) {
                outer = Reversed(outer);
                inner = Reversed(inner);
            }
            TQ_HPoly a = Shape({outer});
            TQ_HPoly b = Shape({inner});
            TQ_List<TQ_HPoly> result;
            PolyBoolean(a, kDifference, b, result);
            auto regions = Regions(result);
            ASSERT_EQ(regions.size(), 1u);
            ASSERT_EQ(regions[0].size(), 2u);
            EXPECT_THAT(regions[0][0], PointsAre(Points{{10, 10}, {0, 10}, {0, 0}, {10, 0}}));
            EXPECT_THAT(regions[0][1], PointsAre(Points{{4, 2}, {2, 2}, {2, 4}, {4, 4}}));
        }
    }
    ExpectNoLeaks();
}

// Output order alone would give the higher region both holes; each hole
// belongs to the region that contains it.
TEST_F(PolyBooleanTest, HolesGoToTheRegionThatContainsThem)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 10, 10), Square(2, 2, 4, 4), Square(20, 5, 30, 15),
                            Square(22, 7, 24, 9)});
        TQ_HPoly empty;
        TQ_List<TQ_HPoly> result;
        // A union with nothing leaves the covered area as it is, so this call shows how the
        // contours of a single input are sorted into regions and holes.
        PolyBoolean(a, kUnion, empty, result);
        auto regions = Regions(result);
        ASSERT_EQ(regions.size(), 2u);
        ASSERT_EQ(regions[0].size(), 2u);
        ASSERT_EQ(regions[1].size(), 2u);
        // The region whose lowest point is higher comes first.
        EXPECT_EQ(RingArea(regions[0][0]), 100.0);
        for (const API_Coord& p : regions[0][0]) EXPECT_GE(p.x, 20.0);
        for (const API_Coord& p : regions[0][1]) EXPECT_GE(p.x, 22.0);
        for (const API_Coord& p : regions[1][0]) EXPECT_LE(p.x, 10.0);
        for (const API_Coord& p : regions[1][1]) EXPECT_LE(p.x, 4.0);

        // Nested: an island inside the hole of a larger region.
        TQ_HPoly nested = Shape(
            {Square(0, 0, 10, 10), Square(1, 1, 9, 9), Square(3, 3, 7, 7), Square(4, 4, 6, 6)});
        PolyBoolean(nested, kUnion, empty, result);
        regions = Regions(result);
        ASSERT_EQ(regions.size(), 2u);
        // Counting inwards, the squares have areas 100, 64, 16 and 4 and alternate between filled
        // and empty. That makes two regions, 100 with a hole of 64 and 16 with a hole of 4. They
        // are recognised by outer area, so their order is left open here.
        for (const auto& region : regions) {
            ASSERT_EQ(region.size(), 2u);
            const double outer = RingArea(region[0]);
            EXPECT_TRUE(outer == 100.0 || outer == 16.0) << outer;
            EXPECT_EQ(RingArea(region[1]), outer == 100.0 ? 64.0 : 4.0);
        }
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, InnerContourActsAsHoleWhateverItsOrientation)
{
    {
        // A point in the inner square is enclosed by two contours, and an even number means
        // outside. Parity ignores direction, so reversing the inner ring must not fill the hole.
        for (bool reverse : {false, true}) {
            Points inner = Square(1, 1, 2, 2);
            TQ_HPoly a = Shape({Square(0, 0, 3, 3), reverse ? Reversed(inner) : inner});
            TQ_HPoly empty;
            TQ_List<TQ_HPoly> result;
            PolyBoolean(a, kUnion, empty, result);
            auto regions = Regions(result);
            ASSERT_EQ(regions.size(), 1u);
            ASSERT_EQ(regions[0].size(), 2u);
            EXPECT_EQ(RingArea(regions[0][0]), 9.0);
            EXPECT_EQ(RingArea(regions[0][1]), 1.0);
        }
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, ArcEdgesCountAsChords)
{
    {
        // A square whose top edge bulges outwards as a half circle.
        TQ_HPoly a = Shape({Square(0, 0, 2, 2)});
        TQ_Arc arc{1, 2, 0, 3.141592653589793, 1, 1, 1.0, 0};
        a[0].arcs.Insert(arc, -1);
        // Edge 2 runs from (2, 2) to (0, 2). Its entry is an index into arcs, here the arc just
        // inserted, in place of TQ_Poly::Straight.
        a[0].edges[2] = 0;
        TQ_HPoly empty;
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, empty, result);
        auto regions = Regions(result);
        ASSERT_EQ(regions.size(), 1u);
        ASSERT_EQ(regions[0].size(), 1u);
        EXPECT_EQ(regions[0][0].size(), 4u);
        // With the half disk the area would be 4 + Pi / 2, about 5.57. Exactly 4 shows that the
        // arc was replaced by its chord.
        EXPECT_EQ(RingArea(regions[0][0]), 4.0);
        EXPECT_EQ(result[0][0].arcs.Count(), 0);
        for (Int32 i = 0; i < result[0][0].edges.Count(); ++i)
            EXPECT_EQ(result[0][0].edges[i], TQ_Poly::Straight);
    }
    ExpectNoLeaks();
}

// Coinciding edges of one kind cancel, of different kinds combine.
TEST_F(PolyBooleanTest, IdenticalInputs)
{
    {
        Points hexagon = {{0, 0}, {4, -1}, {6, 2}, {4, 5}, {0, 4}, {-2, 2}};
        TQ_HPoly a = Shape({hexagon});
        TQ_HPoly b = Shape({hexagon});
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, b, result);
        ASSERT_EQ(result.Count(), 1);
        ASSERT_EQ(result[0].Count(), 1);
        // Six vertices mean that the doubled edges were merged into one ring, with no point
        // repeated.
        EXPECT_EQ(result[0][0].vertices.Count(), 6);
        // The output ring may start at another vertex, so its area can be summed in another order.
        // EXPECT_DOUBLE_EQ accepts the few last-place units by which the sums may then differ.
        EXPECT_DOUBLE_EQ(ResultArea(result), RingArea(hexagon));
        PolyBoolean(a, kIntersection, b, result);
        EXPECT_DOUBLE_EQ(ResultArea(result), RingArea(hexagon));
        PolyBoolean(a, kDifference, b, result);
        EXPECT_EQ(result.Count(), 0);
        PolyBoolean(a, kExclusiveOr, b, result);
        EXPECT_EQ(result.Count(), 0);

        // The same contour twice in one input cancels itself.
        TQ_HPoly twice = Shape({hexagon, hexagon});
        TQ_HPoly empty;
        PolyBoolean(twice, kUnion, empty, result);
        EXPECT_EQ(result.Count(), 0);
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, DegenerateContoursContributeNothing)
{
    {
        const double nan = std::nan("");
        TQ_HPoly a = Shape({Square(0, 0, 2, 2)});
        // Three points on one line, which enclose nothing; the ring is not closed either.
        TQ_Poly flat;
        for (const API_Coord& p : Points{{0, 5}, {3, 5}, {6, 5}})
            flat.AddVertex(p.x, p.y, false, 0);
        a.Insert(flat, -1);
        TQ_Poly single;
        single.AddVertex(1, 1, false, 0);
        a.Insert(single, -1);
        // This ring lies within the first square. If it counted as the 1 by 1 square it started
        // as, parity would cut it out and the union would be 5, not 6.
        TQ_Poly broken = Ring(Square(0, 0, 1, 1));
        broken.vertices[2].x = nan;
        a.Insert(broken, -1);
        a.Insert(TQ_Poly(), -1);
        TQ_HPoly b = Shape({Square(1, 0, 3, 2)});
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, b, result);
        // Two squares of area 4 that share a strip of area 2: the union is 4 + 4 - 2, the
        // intersection the strip itself.
        EXPECT_EQ(ResultArea(result), 6.0);
        PolyBoolean(a, kIntersection, b, result);
        EXPECT_EQ(ResultArea(result), 2.0);
    }
    ExpectNoLeaks();
}

// Difference and intersection leave out contours whose box meets nothing of
// the other input; the result is as without them.
TEST_F(PolyBooleanTest, PrefilteredContoursStillCount)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 4, 4), Square(10, 0, 12, 2)});
        TQ_HPoly b = Shape({Square(2, 2, 6, 6), Square(20, 20, 21, 21)});
        TQ_List<TQ_HPoly> result;
        // The first squares of the two inputs share the area from (2, 2) to (4, 4). The difference
        // is therefore 16 - 4 = 12, plus the distant square of 4, which must survive although
        // nothing of the other input is near it.
        PolyBoolean(a, kDifference, b, result);
        EXPECT_EQ(ResultArea(result), 12.0 + 4.0);
        PolyBoolean(a, kIntersection, b, result);
        EXPECT_EQ(ResultArea(result), 4.0);
        PolyBoolean(a, kUnion, b, result);
        // The union must keep both distant squares, the 4 from the first input and the 1 from the
        // second, and count the shared 4 once.
        EXPECT_EQ(ResultArea(result), 16.0 + 4.0 + 16.0 - 4.0 + 1.0);
    }
    ExpectNoLeaks();
}

TEST_F(PolyBooleanTest, FailedAllocationGivesNothingAndLeaksNothing)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 10, 10), Square(2, 2, 4, 4)});
        TQ_HPoly b = Shape({{{5, -1}, {12, 3}, {6, 12}, {1, 6}}});
        TQ_List<TQ_HPoly> expected;
        PolyBoolean(a, kUnion, b, expected);
        ASSERT_EQ(expected.Count(), 1);
        const auto wanted = Regions(expected);
        bool completed = false;
        // Lets the first allocation of the call fail, then the second, and so on, until a call
        // gets through with a complete result. The bound of 500 stops the loop if that does not
        // happen, and the check after the loop then fails.
        for (int nth = 1; nth < 500 && !completed; ++nth) {
            TQ_List<TQ_HPoly> result;
            // Each call starts without working memory, so every allocation can fail.
            ReleasePolyBooleanMemory();
            host.Mem().FailNthAllocation(nth);
            PolyBoolean(a, kUnion, b, result);
            // Switched off before the result is read, so that a failure still pending cannot
            // strike outside the call under test.
            host.Mem().FailNthAllocation(0);
            // Either the whole result or none of it.
            const auto got = Regions(result);
            if (got.empty()) continue;
            ASSERT_EQ(got.size(), 1u) << nth;
            ASSERT_EQ(got[0].size(), wanted[0].size()) << nth;
            for (size_t c = 0; c < got[0].size(); ++c)
                EXPECT_THAT(got[0][c], PointsAre(wanted[0][c])) << nth;
            // A complete result at nth 1 does not end the loop, so failure of the second
            // allocation is tried as well.
            completed = nth > 1 && result.Count() == 1;
        }
        EXPECT_TRUE(completed);
    }
    ExpectNoLeaks();
}

// --- Random shapes --------------------------------------------------------

using Shapes = std::vector<Points>;

// Source of random test shapes. The draws come from one engine in sequence, so adding, removing or
// reordering a draw changes the shapes that follow, and with them what a given round number stands
// for. The engine's sequence is fixed by the standard but the distributions are not, so another
// standard library can produce other shapes from the same seed.
class Generator {
public:
    explicit Generator(unsigned seed) : random(seed) {}

    // A star-shaped outline with up to two star-shaped holes in the disk
    // about its centre that the outline encloses.
    Shapes General()
    {
        const double cx = Uniform(-5, 5);
        const double cy = Uniform(-5, 5);
        const double r = Uniform(2, 8);
        Shapes shapes{Star(cx, cy, r / 2, r, Count(4, 12))};
        // Becomes the radius of the largest disk about the centre that stays inside the outline,
        // which is the distance to the nearest edge.
        double inner = r;
        const Points& outline = shapes[0];
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
            inner = std::min(inner, Distance(API_Coord{cx, cy}, outline[j], outline[i]));
        std::vector<std::array<double, 3>> holes;
        for (int h = Count(0, 2); h > 0; --h) {
            // The range needs inner / 3 to be at least 0.05. In the worst case, r = 2 with 4
            // points, the points are at least 1 from the centre and at most 162 degrees apart, so
            // inner is at least cos(81 degrees), about 0.156, and a third of that is 0.052.
            // Smaller outlines or fewer points would break this.
            const double hr = Uniform(0.05, inner / 3);
            const double angle = Uniform(0, 2 * std::numbers::pi);
            // A hole reaches at most hr from its own centre, so it keeps at least 0.2 * hr clear
            // of the disk's rim and cannot touch the outline.
            const double distance = Uniform(0, inner - hr * 1.2);
            const double hx = cx + distance * std::cos(angle);
            const double hy = cy + distance * std::sin(angle);
            bool apart = true;
            for (const auto& other : holes)
                apart = apart && std::hypot(hx - other[0], hy - other[1]) > (hr + other[2]) * 1.1;
            // A hole too close to an earlier one is dropped, not drawn again. Overlapping holes
            // would make ShapeArea subtract their common part twice.
            if (!apart) continue;
            holes.push_back({hx, hy, hr});
            shapes.push_back(Star(hx, hy, hr / 2, hr, Count(4, 7)));
        }
        return shapes;
    }

    // A histogram outline on the integer grid (columns of random height on a
    // common base, maybe turned on its side), with up to one rectangular
    // hole, so that edges and vertices of two shapes often coincide.
    Shapes Rectilinear()
    {
        const int x0 = Count(-4, 4);
        const int y0 = Count(-4, 4);
        const int columns = Count(1, 6);
        Points outline{{double(x0), double(y0)}};
        // Starts above the greatest possible height, 7, so the first column replaces it.
        int lowest = 100;
        for (int c = 0; c < columns; ++c) {
            const int height = Count(1, 7);
            lowest = std::min(lowest, height);
            // Two points per column make its top edge. When neighbouring columns have the same
            // height, the point between them appears twice, so the input also contains edges of
            // zero length.
            outline.push_back({double(x0 + c), double(y0 + height)});
            outline.push_back({double(x0 + c + 1), double(y0 + height)});
        }
        outline.push_back({double(x0 + columns), double(y0)});
        Shapes shapes{outline};
        // A hole at least one unit from the outline on every side needs three columns and a lowest
        // height of three. With three columns the ranges below leave just 1 to 2; with fewer, the
        // lower bound passed to Count would exceed the upper.
        if (columns >= 3 && lowest >= 3 && Count(0, 1) == 1) {
            const int hx0 = Count(1, columns - 2);
            const int hx1 = Count(hx0 + 1, columns - 1);
            const int hy0 = Count(1, lowest - 2);
            const int hy1 = Count(hy0 + 1, lowest - 1);
            shapes.push_back(Square(x0 + hx0, y0 + hy0, x0 + hx1, y0 + hy1));
        }
        const bool transpose = Count(0, 1) == 1;
        for (Points& contour : shapes) {
            // The choice is made once for the whole shape, so outline and hole are turned together
            // and the hole stays inside.
            if (transpose) {
                for (API_Coord& p : contour) std::swap(p.x, p.y);
            }
            // Direction and starting vertex are drawn separately for each contour, since neither
            // may influence the result.
            if (Count(0, 1) == 1) contour = Reversed(contour);
            std::rotate(contour.begin(), contour.begin() + Count(0, int(contour.size()) - 1),
                        contour.end());
        }
        return shapes;
    }

    // A ring through random points: it crosses itself wherever it likes.
    Points Tangle()
    {
        Points points;
        for (int i = Count(3, 9); i > 0; --i) points.push_back({Uniform(-6, 6), Uniform(-6, 6)});
        return points;
    }

    // Both bounds can be drawn, and lo must not exceed hi. It is public because a test also uses
    // it to choose between shape families.
    int Count(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

private:
    double Uniform(double lo, double hi)
    {
        return std::uniform_real_distribution<>(lo, hi)(random);
    }

    // Distance from p to the segment from a to b, which must differ or the division is by zero.
    // The projection of p is clamped to the segment: for p = (0, 0), a = (1, -1), b = (1, 1), t is
    // 2 / 4 = 0.5, the nearest point is (1, 0) and the distance 1.
    static double Distance(const API_Coord& p, const API_Coord& a, const API_Coord& b)
    {
        const double ex = b.x - a.x;
        const double ey = b.y - a.y;
        const double t =
            std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
        return std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y);
    }

    // Angles jittered about even steps: every gap stays below half a turn,
    // so the outline encloses a disk about its centre.
    Points Star(double cx, double cy, double rmin, double rmax, int count)
    {
        const double phase = Uniform(0, 2 * std::numbers::pi);
        Points points;
        for (int i = 0; i < count; ++i) {
            // Successive angles are at most 1.8 steps apart. With 4 points that is 162 degrees,
            // below half a turn; with 3 it could reach 216, and the centre could fall outside the
            // outline. So count must be at least 4.
            const double a = phase + 2 * std::numbers::pi * (i + Uniform(0.1, 0.9)) / count;
            const double r = Uniform(rmin, rmax);
            points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
        }
        if (Count(0, 1) == 1) points = Reversed(points);
        return points;
    }

    std::mt19937 random;
};

// Positive when b lies to the left of the line from o through a, negative to the right, and zero
// on it. The size is the distance of b from that line times the length from o to a.
double Cross(const API_Coord& o, const API_Coord& a, const API_Coord& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Two edges that cross at a point inside both of them.
bool ProperlyCross(const API_Coord& a, const API_Coord& b, const API_Coord& c, const API_Coord& d)
{
    const double scale = std::max(
        {std::fabs(a.x - b.x) + std::fabs(a.y - b.y), std::fabs(c.x - d.x) + std::fabs(c.y - d.y)});
    // A cross product grows with the square of the lengths, so the tolerance does too. Ends that
    // merely touch the other edge, or lie along it, stay within it and do not count as a crossing.
    const double tolerance = 1e-9 * scale * scale;
    const double d1 = Cross(a, b, c);
    const double d2 = Cross(a, b, d);
    const double d3 = Cross(c, d, a);
    const double d4 = Cross(c, d, b);
    // The ends of the second edge must lie clearly on opposite sides of the first, and the other
    // way round. One half alone would also accept edges that miss each other but whose extension
    // is crossed.
    return ((d1 > tolerance && d2 < -tolerance) || (d1 < -tolerance && d2 > tolerance)) &&
           ((d3 > tolerance && d4 < -tolerance) || (d3 < -tolerance && d4 > tolerance));
}

int ProperCrossings(const std::vector<std::vector<Points>>& regions)
{
    // Edges of all regions go into one list, so a contour crossing itself, a hole crossing its
    // outer contour and two regions crossing are found alike. Neighbouring edges share an end
    // point, which makes a cross product zero, so they are not reported.
    std::vector<std::pair<API_Coord, API_Coord>> edges;
    for (const auto& region : regions) {
        for (const Points& contour : region) {
            for (size_t i = 0; i < contour.size(); ++i)
                edges.push_back({contour[i], contour[(i + 1) % contour.size()]});
        }
    }
    int crossings = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        for (size_t j = i + 1; j < edges.size(); ++j) {
            if (ProperlyCross(edges[i].first, edges[i].second, edges[j].first, edges[j].second))
                ++crossings;
        }
    }
    return crossings;
}

double Total(const Shapes& shapes)
{
    return ShapeArea(shapes);
}

// True when no vertex of a hole lies clearly outside its region's outer
// contour (vertices on that contour are allowed).
bool HolesLieInTheirRegion(const std::vector<std::vector<Points>>& regions)
{
    for (const auto& region : regions) {
        const Points& outer = region[0];
        for (size_t h = 1; h < region.size(); ++h) {
            for (const API_Coord& p : region[h]) {
                bool inside = false;
                bool onEdge = false;
                for (size_t i = 0, j = outer.size() - 1; i < outer.size(); j = i++) {
                    const API_Coord& a = outer[j];
                    const API_Coord& b = outer[i];
                    const double length = std::hypot(b.x - a.x, b.y - a.y);
                    const double along = (p.x - a.x) * (b.x - a.x) + (p.y - a.y) * (b.y - a.y);
                    // The cross product is the distance from the line times the edge length, so
                    // this accepts points within 1e-9 of the line. The bounds on along, which runs
                    // from 0 to length squared over the edge, keep out points beyond its ends.
                    if (std::fabs(Cross(a, b, p)) <= 1e-9 * length && along >= -1e-9 &&
                        along <= length * length + 1e-9)
                        onEdge = true;
                    // Counts the edges crossed by a ray from p towards greater x; an odd number
                    // means inside. Treating one end of an edge as belonging to it and the other
                    // not counts a shared vertex properly, and skips horizontal edges, for which
                    // the division below would be by zero.
                    if ((a.y > p.y) != (b.y > p.y) &&
                        p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                        inside = !inside;
                }
                if (!inside && !onEdge) return false;
            }
        }
    }
    return true;
}

// Area identities of the four operations over random pairs of shapes, and,
// in every other triple of rounds (the pairwise check is quadratic), no output
// contour crossing another or itself.
TEST_F(PolyBooleanTest, RandomShapesKeepAreaIdentities)
{
    {
        Generator generator(20240611);
        int failures = 0;
        // Stops after five failing rounds, which keeps the log readable when a fault affects many
        // shapes.
        for (int round = 0; round < 1500 && failures < 5; ++round) {
            const int family = round % 3;  // general, rectilinear, mixed
            const bool checkCrossings = (round / 3) % 2 == 0;
            // Family 0 pairs two general shapes, family 1 two rectilinear ones, and family 2 a
            // general first shape with a rectilinear second.
            Shapes a = family == 1 ? generator.Rectilinear() : generator.General();
            Shapes b = family == 0 ? generator.General() : generator.Rectilinear();
            const double areaA = Total(a);
            const double areaB = Total(b);
            TQ_HPoly subject = Shape(a);
            TQ_HPoly clip = Shape(b);

            TQ_List<TQ_HPoly> result;
            double area[4];
            int crossings = 0;
            bool holesPlaced = true;
            for (int op = 0; op < 4; ++op) {
                PolyBoolean(subject, op, clip, result);
                const auto regions = Regions(result);
                area[op] = ResultArea(regions);
                holesPlaced = holesPlaced && HolesLieInTheirRegion(regions);
                if (checkCrossings) crossings += ProperCrossings(regions);
            }
            // The loop covers A minus B only. The reverse difference is needed because the
            // exclusive-or must equal the two differences together.
            PolyBoolean(clip, kDifference, subject, result);
            const double reverseDifference = ResultArea(result);

            // Grows with the areas, since their rounding errors do; the added 1.0 keeps it from
            // vanishing for small shapes.
            const double tolerance = 1e-9 * (areaA + areaB + 1.0);
            const double intersection = area[kIntersection];
            bool ok = crossings == 0 && holesPlaced;
            // For two squares of area 4 sharing an area of 1, the identities read: union 4 + 4 - 1
            // = 7, difference 4 - 1 = 3, exclusive-or 7 - 1 = 6, which is also 3 + 3.
            ok = ok && std::fabs(area[kUnion] - (areaA + areaB - intersection)) <= tolerance;
            ok = ok && std::fabs(area[kDifference] - (areaA - intersection)) <= tolerance;
            ok = ok && std::fabs(area[kExclusiveOr] - (area[kUnion] - intersection)) <= tolerance;
            ok = ok && std::fabs(area[kExclusiveOr] - (area[kDifference] + reverseDifference)) <=
                           tolerance;
            ok = ok && intersection <= std::min(areaA, areaB) + tolerance && intersection >= 0;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "round " << round << ": A " << areaA << ", B " << areaB
                              << ", difference " << area[kDifference] << ", intersection "
                              << intersection << ", xor " << area[kExclusiveOr] << ", union "
                              << area[kUnion] << ", B - A " << reverseDifference << ", crossings "
                              << crossings << ", holes placed " << holesPlaced;
            }
        }
    }
    ExpectNoLeaks();
}

// Inside and outside of one input follow from crossing parity: contours of
// one input that overlap, and rings that cross themselves, count where an
// odd number of them wind. Two shapes put into one input must act as their
// exclusive-or; a tangled ring must keep the area identities with its own
// parity area.
TEST_F(PolyBooleanTest, OverlappingContoursOfOneInputCountByParity)
{
    {
        Generator generator(7);
        TQ_HPoly empty;
        TQ_List<TQ_HPoly> result;
        int failures = 0;
        for (int round = 0; round < 400 && failures < 5; ++round) {
            const Shapes b = round % 3 == 0 ? generator.Rectilinear() : generator.General();
            const TQ_HPoly clip = Shape(b);
            TQ_HPoly subject;
            TQ_HPoly flat;  // the same region as disjoint regions
            // Even rounds put two shapes into one input and take their exclusive-or as the
            // reference. Odd rounds use one self-crossing ring and let a union with nothing
            // resolve it.
            if (round % 2 == 0) {
                const Shapes a1 = round % 4 == 0 ? generator.Rectilinear() : generator.General();
                const Shapes a2 =
                    generator.Count(0, 1) ? generator.Rectilinear() : generator.General();
                Shapes both = a1;
                both.insert(both.end(), a2.begin(), a2.end());
                subject = Shape(both);
                PolyBoolean(Shape(a1), kExclusiveOr, Shape(a2), result);
            } else {
                subject = Shape({generator.Tangle()});
                PolyBoolean(subject, kUnion, empty, result);
            }
            // Contours and area have to be taken from result now, because the loop below passes
            // the same list to further calls.
            for (Int32 r = 0; r < result.Count(); ++r) {
                for (Int32 c = 0; c < result[r].Count(); ++c) flat.Insert(result[r][c], -1);
            }
            const double areaA = ResultArea(result);
            const double areaB = Total(b);
            const double tolerance = 1e-9 * (areaA + areaB + 1.0);

            double area[4];
            bool same = true;
            for (int op = 0; op < 4; ++op) {
                PolyBoolean(subject, op, clip, result);
                area[op] = ResultArea(result);
                // The same operation on the resolved regions must cover the same area as on the
                // overlapping contours. Areas are compared, not points, as the two inputs may lead
                // to different vertices.
                PolyBoolean(flat, op, clip, result);
                same = same && std::fabs(area[op] - ResultArea(result)) <= tolerance;
            }
            PolyBoolean(subject, kUnion, empty, result);
            // In the even rounds this ties the parity rule to the operation itself: resolving both
            // shapes from one input must give the area of the exclusive-or of two inputs.
            same = same && std::fabs(ResultArea(result) - areaA) <= tolerance;
            const double intersection = area[kIntersection];
            bool ok = same;
            ok = ok && std::fabs(area[kUnion] - (areaA + areaB - intersection)) <= tolerance;
            ok = ok && std::fabs(area[kDifference] - (areaA - intersection)) <= tolerance;
            ok = ok && std::fabs(area[kExclusiveOr] - (area[kUnion] - intersection)) <= tolerance;
            if (!ok) {
                ++failures;
                ADD_FAILURE() << "round " << round << ": A " << areaA << ", B " << areaB
                              << ", difference " << area[kDifference] << ", intersection "
                              << intersection << ", xor " << area[kExclusiveOr] << ", union "
                              << area[kUnion] << ", as disjoint regions " << same;
            }
        }
    }
    ExpectNoLeaks();
}

// A kept workspace serves calls of every size, larger and smaller than the
// ones before, and one that ran out of memory: each call gives, bit for bit,
// what a call with fresh memory gives.
TEST_F(PolyBooleanTest, KeptWorkspaceGivesWhatFreshMemoryGives)
{
    {
        // A circle of radius 100 with five waves of height 10 and noise of up to 0.3. The engine
        // is local, so an outline depends on its arguments alone and not on the calls before it.
        auto outline = [](int n, double cx, double cy, unsigned seed) {
            std::mt19937 random(seed);
            std::uniform_real_distribution<double> unit(-1.0, 1.0);
            Points points;
            for (int i = 0; i < n; ++i) {
                const double a = 2 * std::numbers::pi * i / n;
                const double r = 100 * (1 + 0.1 * std::sin(5 * a)) + 0.3 * unit(random);
                points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            return points;
        };
        // Requires the same regions, contours and points in the same order, with no tolerance.
        auto same = [](const TQ_List<TQ_HPoly>& a, const TQ_List<TQ_HPoly>& b) {
            const auto ra = Regions(a);
            const auto rb = Regions(b);
            if (ra.size() != rb.size()) return false;
            for (size_t r = 0; r < ra.size(); ++r) {
                if (ra[r].size() != rb[r].size()) return false;
                for (size_t c = 0; c < ra[r].size(); ++c)
                    if (!SamePoints(ra[r][c], rb[r][c])) return false;
            }
            return true;
        };
        PolyBooleanWorkspace workspace;
        TQ_List<TQ_HPoly> fresh;
        TQ_List<TQ_HPoly> kept;
        unsigned seed = 1;
        // The sizes jump down and up again, so the workspace meets calls far smaller than the
        // memory it holds as well as ones that need it in full.
        for (int n : {2000, 12, 300, 2000, 5, 700}) {
            const TQ_HPoly a = Shape({outline(n, 0, 0, seed++)});
            // The small square lies well inside the second outline, whose centre is (60, 25), so
            // by parity it is a hole and the second input has two contours.
            const TQ_HPoly b = Shape({outline(n, 60, 25, seed++), Square(50, -10, 70, 10)});
            for (int op = 0; op < 4; ++op) {
                // Makes the plain call start without memory from the previous round, which is what
                // the kept workspace is compared against.
                ReleasePolyBooleanMemory();
                PolyBoolean(a, op, b, fresh);
                PolyBoolean(a, op, b, kept, workspace);
                // Two empty results would compare as equal, so a result must be there first.
                ASSERT_GT(fresh.Count(), 0) << n << " " << op;
                EXPECT_TRUE(same(fresh, kept)) << n << " " << op;
            }
        }

        // Larger than every call before: the workspace must grow, and cannot.
        // The first allocation of the call is the result list shrinking.
        ReleasePolyBooleanMemory();
        const TQ_HPoly a = Shape({outline(5000, 0, 0, 90)});
        const TQ_HPoly b = Shape({outline(5000, 60, 25, 91)});
        host.Mem().FailNthAllocation(2);
        PolyBoolean(a, kUnion, b, kept, workspace);
        host.Mem().FailNthAllocation(0);
        // The list still held the regions of the last loop round. A call that runs out of memory
        // must clear them, not leave them looking like its own result.
        EXPECT_EQ(kept.Count(), 0);
        ReleasePolyBooleanMemory();
        PolyBoolean(a, kUnion, b, fresh);
        // Uses the workspace whose growth has just failed: the failure must leave it able to grow
        // in a later call.
        PolyBoolean(a, kUnion, b, kept, workspace);
        EXPECT_TRUE(same(fresh, kept));

        // Given back, it serves again.
        workspace.Release();
        ReleasePolyBooleanMemory();
        PolyBoolean(a, kDifference, b, fresh);
        PolyBoolean(a, kDifference, b, kept, workspace);
        EXPECT_TRUE(same(fresh, kept));
    }
    ExpectNoLeaks();
}

// The plain call's working memory lives with the module and goes back to the
// host when the host withdraws it.
TEST_F(PolyBooleanTest, WorkingMemoryGoesBackWhenTheHostWithdraws)
{
    {
        TQ_HPoly a = Shape({Square(0, 0, 2, 2)});
        TQ_HPoly b = Shape({Square(1, 1, 3, 3)});
        TQ_List<TQ_HPoly> result;
        PolyBoolean(a, kUnion, b, result);
        ASSERT_EQ(result.Count(), 1);
    }
    // The shapes and the result are gone by now, so the handles still counted are those of the
    // module's working memory. ExpectNoLeaks is not used in this test because it would release
    // that memory itself and hide whether the withdrawal does.
    EXPECT_GT(host.Mem().LiveHandles(), 0u);
    SetImportedFuncAddrs(nullptr);
    EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
    // Memory must also go back in a proper way: the count of bad releases has to stay at zero.
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
