/*
 * Checks the polygon type on shapes small enough to work out by hand and on seeded random ones,
 * some compared with a plain reference. Edge i joins vertex i to the next one, wrapping in a
 * closed polygon, and its entry is -1 for a straight edge or an index into the arcs. Operations
 * that reorder or delete vertices therefore have to keep vertices, edges and arcs in step. Area is
 * signed, positive for clockwise, and the clockwise flag has to follow it as vertices are added.
 * Helpers build the shapes and verify that arcs still meet their vertices.
 */
#include "foundation/TQ_Poly.h"

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>
#include <vector>

#include "HostFixture.h"
#include "foundation/PlaneGeometry.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double Pi = std::numbers::pi;
// Offsets of 5e-8 in the tests are half of this and count as the same point.
constexpr double Tol = 1e-7;

// A plain pair for expected values, with its own equality and printing so that the test macros can
// compare and show vectors of it.
struct Pt {
    double x, y;
};

// A polygon of straight edges, closed or open.
TQ_Poly Straight(std::initializer_list<Pt> points, bool closed = true)
{
    TQ_Poly poly;
    for (const Pt& p : points) poly.vertices.Insert(API_Coord{p.x, p.y}, -1);
    // A closed ring has as many edges as vertices, the last one leading back to vertex 0; an open
    // chain has one fewer.
    const Int32 edges = closed ? poly.vertices.Count() : poly.vertices.Count() - 1;
    for (Int32 i = 0; i < edges; ++i) poly.edges.Insert(TQ_Poly::Straight, -1);
    // Set here because the lists are filled directly, without AddVertex. SetOrientation goes by
    // this flag when it decides whether to reverse.
    poly.clockwise = poly.Area() > 0 ? 1 : 0;
    return poly;
}

// Makes edge i an arc of the given sweep between its vertices.
void MakeArc(TQ_Poly& poly, Int32 edge, double sweep)
{
    // The modulo takes the last edge back to vertex 0. The arc goes to the end of the list and the
    // edge stores its index, so arcs are numbered in the order they are made and not by edge. A
    // positive sweep runs counter-clockwise. The clockwise flag is left as it was.
    const Int32 n = poly.vertices.Count();
    TQ_Arc arc;
    ArcFromChordAndAngle(arc, poly.vertices[edge], poly.vertices[(edge + 1) % n], sweep);
    poly.arcs.Insert(arc, -1);
    poly.edges[edge] = poly.arcs.Count() - 1;
}

std::vector<Pt> Vertices(const TQ_Poly& poly)
{
    std::vector<Pt> out;
    for (Int32 i = 0; i < poly.vertices.Count(); ++i)
        out.push_back({poly.vertices[i].x, poly.vertices[i].y});
    return out;
}

std::vector<Int32> Edges(const TQ_Poly& poly)
{
    return std::vector<Int32>(poly.edges.Data(), poly.edges.Data() + poly.edges.Count());
}

// Exact, with no tolerance: the operations compared through it reorder or delete vertices, so a
// surviving coordinate must not change at all. It shares the namespace of the type so that
// comparing vectors finds it.
bool operator==(const Pt& a, const Pt& b)
{
    return a.x == b.x && a.y == b.y;
}

// The test library finds this through the argument's namespace; without it a mismatch would be
// printed as raw bytes.
void PrintTo(const Pt& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// Every arc edge must start and end at its two vertices.
void ExpectArcsEndAtVertices(const TQ_Poly& poly)
{
    const Int32 n = poly.vertices.Count();
    for (Int32 i = 0; i < poly.edges.Count(); ++i) {
        const TQ_Arc* arc = poly.EdgeArc(i);
        if (arc == nullptr) continue;
        SCOPED_TRACE(testing::Message() << "edge " << i);
        // The start angle has to belong to the edge's first vertex even for a clockwise arc, where
        // it is the larger of the two. An arc with the right shape but exchanged angles fails
        // here.
        const API_Coord from = arc->PointAt(arc->startAngle);
        const API_Coord to = arc->PointAt(arc->endAngle);
        EXPECT_NEAR(from.x, poly.vertices[i].x, 1e-9);
        EXPECT_NEAR(from.y, poly.vertices[i].y, 1e-9);
        EXPECT_NEAR(to.x, poly.vertices[(i + 1) % n].x, 1e-9);
        EXPECT_NEAR(to.y, poly.vertices[(i + 1) % n].y, 1e-9);
    }
}

}  // namespace

class TQ_PolyTest : public HostTest {
protected:
    // The polygons and lists of a test are local to its body and gone by now, so an allocation
    // still open is a leak.
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(TQ_PolyTest, AddVertexBuildsAndCloses)
{
    TQ_Poly poly;
    // The third argument lets a point on the first vertex close the polygon, the fourth is the
    // tolerance. The first vertex brings no edge; a later one adds the edge that leads to it.
    EXPECT_TRUE(poly.AddVertex(0, 0, true, Tol));
    EXPECT_EQ(poly.edges.Count(), 0);
    EXPECT_TRUE(poly.AddVertex(0, 1, true, Tol));
    EXPECT_TRUE(poly.AddVertex(0, 1 + 5e-8, true, Tol));  // on the last vertex: dropped
    EXPECT_EQ(poly.vertices.Count(), 2);
    // Two vertices joined by two straight edges enclose nothing, so closing is refused and the
    // polygon can still grow.
    EXPECT_FALSE(poly.AddVertex(0, 0, true, Tol));  // closing two vertices
    EXPECT_TRUE(poly.AddVertex(1, 1, true, Tol));
    EXPECT_EQ(poly.edges.Count(), 2);
    EXPECT_TRUE(poly.AddVertex(1, 0, true, Tol));
    // A copy, so that the same four vertices can go on both ways, once left open and once closed.
    TQ_Poly open = poly;
    EXPECT_TRUE(open.AddVertex(5e-8, 0, false, Tol));  // no close flag: a vertex
    EXPECT_EQ(open.vertices.Count(), 5);
    // A negative tolerance counts by its size. The point lies within it of vertex 0, so an edge is
    // added but no vertex, which makes 4 of each.
    EXPECT_TRUE(poly.AddVertex(5e-8, -5e-8, true, -Tol));  // closes without a vertex
    EXPECT_EQ(poly.vertices.Count(), 4);
    EXPECT_EQ(poly.edges.Count(), 4);
    EXPECT_TRUE(poly.IsClosed());
    EXPECT_FALSE(poly.AddVertex(5, 5, false, Tol));  // closed: refused
    EXPECT_EQ(poly.vertices.Count(), 4);
}

TEST_F(TQ_PolyTest, AddVertexOrientationFollowsArea)
{
    struct Case {
        const char* name;
        std::vector<Pt> points;
        double area;
    };
    // The areas fit a sum of (x2 - x1) * (y1 + y2) / 2 over the edges. In the triangle the edge
    // from (0, 4) to (3, 0) gives 3 * 4 / 2 = 6 and the others 0. The open chain is not closed for
    // the sum: its edge at height 1 gives 1, while the triangle through its points would have 0.5.
    const Case cases[] = {
        {"unit square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}, 1},
        {"unit square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, -1},
        {"triangle", {{0, 0}, {0, 4}, {3, 0}, {0, 0}}, 6},
        {"open chain", {{0, 0}, {0, 1}, {1, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly;
        for (const Pt& p : c.points) {
            ASSERT_TRUE(poly.AddVertex(p.x, p.y, true, Tol));
            // Checked after each vertex, because the flag has to follow the area of the unfinished
            // chain too.
            EXPECT_EQ(poly.clockwise, poly.Area() > 0 ? 1 : 0);
        }
        EXPECT_DOUBLE_EQ(poly.Area(), c.area);
    }
}

TEST_F(TQ_PolyTest, AddVertexFlagMatchesAreaAfterOtherChanges)
{
    // The running sum must not outlive changes made between vertices.
    TQ_Poly poly;
    for (const Pt& p : {Pt{0, 0}, Pt{0, 10}, Pt{10, 10}}) poly.AddVertex(p.x, p.y, false, Tol);
    ASSERT_EQ(poly.clockwise, 1);
    poly.SetOrientation(2);  // reversed: (10,10), (0,10), (0,0)
    ASSERT_TRUE(poly.AddVertex(-30, 0, false, Tol));
    EXPECT_EQ(poly.clockwise, poly.Area() > 0 ? 1 : 0);

    TQ_Poly other = poly;
    // Written through the vertex list, so the polygon gets no notice of the change.
    other.vertices[other.vertices.Count() - 1] = API_Coord{50, -50};  // edited in place
    ASSERT_TRUE(other.AddVertex(60, -60, false, Tol));
    EXPECT_EQ(other.clockwise, other.Area() > 0 ? 1 : 0);

    // A middle vertex moved in place: counts and last vertex stay as they were.
    TQ_Poly moved;
    for (const Pt& p : {Pt{0, 0}, Pt{0, 10}, Pt{10, 10}}) moved.AddVertex(p.x, p.y, false, Tol);
    ASSERT_EQ(moved.clockwise, 1);
    // The sum was 10 * (10 + 10) / 2 = 100; with the vertex moved it is 10 * (-50 + 10) / 2 =
    // -200. A remembered 100 would keep the flag at 1.
    moved.vertices[1] = API_Coord{0, -50};
    ASSERT_TRUE(moved.AddVertex(10, 0, false, Tol));
    ASSERT_LT(moved.Area(), 0);
    EXPECT_EQ(moved.clockwise, 0);

    // An arc made between vertices counts in the flag.
    TQ_Poly bulge;
    bulge.AddVertex(0, 0, false, Tol);
    bulge.AddVertex(2, 0, false, Tol);
    MakeArc(bulge, 0, -1.9 * Pi);  // a large clockwise loop over the chord
    ASSERT_TRUE(bulge.AddVertex(2, 0.1, false, Tol));
    // The straight chords alone give an area of 0 and so a flag of 0; the loop is what makes it 1.
    EXPECT_EQ(bulge.clockwise, 1);

    // A chain whose area changes sign with every vertex.
    TQ_Poly zigzag;
    double y = 0;
    for (Int32 i = 0; i < 50; ++i) {
        ASSERT_TRUE(zigzag.AddVertex(i, y, false, Tol));
        EXPECT_EQ(zigzag.clockwise, zigzag.Area() > 0 ? 1 : 0);
        // The vertices run (0, 0), (1, 1), (2, -3), (3, 5), (4, -7), and the sum goes 0.5, -0.5,
        // 0.5, -0.5 as they are added, so the flag flips each time.
        y = i % 2 == 0 ? 2 * i + 1 : -(2 * i + 1);
    }
}

TEST_F(TQ_PolyTest, AreaOfArcEdgesUsesTheArc)
{
    struct Case {
        const char* name;
        double sweep;  // of edge 0, from (1,0) to (-1,0)
        double area;
    };
    // The chord is the diameter, so the radius is 1 and a half disc has the area pi / 2. Going
    // from (1, 0) over the top to (-1, 0) is counter-clockwise and makes it negative. A sweep of 0
    // leaves the chord, which lies on the x axis and adds nothing.
    const Case cases[] = {
        {"half disc above, counter-clockwise", Pi, -Pi / 2},
        {"half disc below, clockwise", -Pi, Pi / 2},
        {"straight", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly = Straight({{1, 0}, {-1, 0}});
        poly.edges.Insert(TQ_Poly::Straight, -1);  // a two-vertex closed ring
        MakeArc(poly, 0, c.sweep);
        EXPECT_NEAR(poly.Area(), c.area, 3e-3);  // sampled at 1 mm chord deviation
    }
    TQ_Poly empty;
    EXPECT_EQ(empty.Area(), 0);
}

TEST_F(TQ_PolyTest, AreaOfHugeRadiusArcIsBounded)
{
    // A radius so large that the sampling step underflows must not ask for
    // an unbounded number of samples.
    TQ_Poly poly = Straight({{0, 0}, {10, 0}, {5, 5}});
    poly.arcs.Insert(TQ_Arc{0, -1e18, Pi / 2, Pi / 2 + 1e-17, 1e18, 1e18, 1.0, 0}, -1);
    poly.edges[0] = 0;
    // Returning at all is the point, since endless sampling would hang here; the value itself is
    // asked to be finite and no more.
    EXPECT_TRUE(std::isfinite(poly.Area()));
}

TEST_F(TQ_PolyTest, ValidAndClosed)
{
    struct Case {
        const char* name;
        Int32 vertices, edges, arcs;
        bool valid, closed;
    };
    // By this table, closed means as many edges as vertices, and for two vertices at least one arc
    // besides. Valid asks for two vertices or more and for as many edges or one fewer; a closed
    // pair needs two arcs, so with one arc it is closed yet not valid.
    const Case cases[] = {
        {"empty", 0, 0, 0, false, false},
        {"one vertex", 1, 0, 0, false, false},
        {"segment", 2, 1, 0, true, false},
        {"two vertices, two straight edges", 2, 2, 0, false, false},
        {"two vertices, two arcs", 2, 2, 2, true, true},
        {"two vertices, one arc", 2, 2, 1, false, true},
        {"triangle", 3, 3, 0, true, true},
        {"open chain", 3, 2, 0, true, false},
        {"too few edges", 4, 2, 0, false, false},
        {"too many edges", 3, 4, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly;
        for (Int32 i = 0; i < c.vertices; ++i) poly.vertices.Insert(API_Coord{double(i), 0}, -1);
        for (Int32 i = 0; i < c.edges; ++i) poly.edges.Insert(TQ_Poly::Straight, -1);
        // No edge entry points at these arcs, so the answers rest on the counts alone.
        for (Int32 i = 0; i < c.arcs; ++i) poly.arcs.Insert(TQ_Arc::Zero(), -1);
        EXPECT_EQ(poly.IsValid(), c.valid);
        EXPECT_EQ(poly.IsClosed(), c.closed);
    }
}

TEST_F(TQ_PolyTest, ClassifyPoint)
{
    // Edge k runs from vertex k - 1 to vertex k: 1 left, 2 top, 3 right, 4 bottom.
    const TQ_Poly square = Straight({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // A U shape open at the top: the notch (4..6 × 5..10) is outside.
    const TQ_Poly u =
        Straight({{0, 0}, {0, 10}, {4, 10}, {4, 5}, {6, 5}, {6, 10}, {10, 10}, {10, 0}});
    struct Case {
        const char* name;
        const TQ_Poly* poly;
        Pt point;
        Int32 result, edge;
    };
    // The result is 1 inside, 0 on the boundary and -1 outside. Edge 0 means no hit, which is why
    // edges count from 1 here. The corner (0, 0) belongs to edges 1 and 4 and reports the first.
    // Points level with a vertex or with the notch floor are where a count of crossings could take
    // a vertex twice or miss it.
    const Case cases[] = {
        {"inside", &square, {5, 5}, 1, 0},
        {"outside right", &square, {15, 5}, -1, 0},
        {"outside left", &square, {-5, 5}, -1, 0},
        {"below", &square, {5, -1}, -1, 0},
        {"left of a vertex's level", &square, {-5, 10}, -1, 0},
        {"on the left edge", &square, {0, 5}, 0, 1},
        {"on the top edge", &square, {5, 10}, 0, 2},
        {"on the right edge", &square, {10, 5}, 0, 3},
        {"on the bottom edge", &square, {5, 0}, 0, 4},
        {"on a corner", &square, {0, 0}, 0, 1},
        {"within the tolerance of an edge", &square, {10 + 5e-8, 5}, 0, 3},
        {"in the notch", &u, {5, 8}, -1, 0},
        {"in a leg", &u, {2, 8}, 1, 0},
        {"under the notch", &u, {5, 2}, 1, 0},
        {"level with the notch floor", &u, {8, 5}, 1, 0},
        {"on the notch floor", &u, {5, 5}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that no row expects, to show that the edge is written even without a hit.
        Int32 edge = -9;
        EXPECT_EQ(c.poly->ClassifyPoint({c.point.x, c.point.y}, &edge, Tol), c.result);
        EXPECT_EQ(edge, c.edge);
        // The edges within twice the tolerance of the point's y give the same answer.
        std::vector<Int32> near;
        const Int32 walked = c.poly->WalkedEdgeCount();
        for (Int32 k = 1; k <= walked; ++k) {
            const API_Coord a = c.poly->vertices[k - 1], b = c.poly->vertices[k % walked];
            // The edge numbers go in from 1 and rising. For the point (5, -1) no edge of the
            // square qualifies, so the call gets an empty list and has to answer outside.
            if (std::fmin(a.y, b.y) - 2 * Tol <= c.point.y &&
                c.point.y <= std::fmax(a.y, b.y) + 2 * Tol)
                near.push_back(k);
        }
        EXPECT_EQ(c.poly->ClassifyPointOnEdges({c.point.x, c.point.y}, near.data(),
                                               Int32(near.size()), Tol),
                  c.result);
    }

    TQ_Poly empty;
    Int32 edge = -9;
    EXPECT_EQ(empty.ClassifyPoint({0, 0}, &edge, Tol), -1);
    EXPECT_EQ(edge, 0);
    // The edge pointer may be null when the caller does not want the number.
    EXPECT_EQ(square.ClassifyPoint({5, 5}, nullptr, Tol), 1);
}

// The stripes answer as the walk over every edge: star-shaped polygons on
// a coarse grid far from the origin (level edges, repeated heights, points
// on vertices and edges and just off them), drawn by a seeded generator;
// every fourth one a few tolerances wide in stripes far thinner than them.
TEST_F(TQ_PolyTest, StripesClassifyAsEveryEdge)
{
    // The fixed seed gives the same sequence in each run, so a failing round can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double nudges[] = {0.0, 0.5 * Tol, -0.5 * Tol, 1.5 * Tol, -1.5 * Tol, 3 * Tol};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        const int n = 3 + int(unit(random) * 150);
        const bool tiny = round % 4 == 3;
        // Near 6642000 neighbouring doubles are about 1e-9 apart, so the tolerance of 1e-7 spans
        // roughly a hundred of them and rounding can show.
        const double x0 = 600000, y0 = 6642000;
        // Tiny polygons snap to a quarter of the tolerance. Of the others, every third round snaps
        // to 0.25, which repeats heights often, and the rest to 1e-3.
        const double scale = tiny ? 1e-6 : 1.0, step = tiny ? Tol / 4 : round % 3 == 0 ? 0.25 : 1e-3;
        TQ_Poly poly;
        for (int i = 0; i < n; ++i) {
            // The random part stays below 0.8 of a step, so the angle rises from vertex to vertex
            // and the outline goes round its centre once.
            const double angle = 2 * Pi * (i + 0.8 * unit(random)) / n;
            const double radius = (20 + 80 * unit(random)) * scale;
            const double x = x0 + std::round(radius * std::cos(angle) / step) * step;
            const double y = y0 + std::round(radius * std::sin(angle) / step) * step;
            poly.vertices.Insert(API_Coord{x, y}, -1);
            poly.edges.Insert(TQ_Poly::Straight, -1);
        }
        const TQ_Box box = poly.BoundingBox();
        TQ_PolyStripes stripes;
        // A tiny polygon is at most about 2e-4 high, so 1 << 12 stripes over it are each less than
        // 5e-8 high, half a tolerance, and a point's tolerance reaches across several. The others
        // use 1 to 5 stripes.
        stripes.Build(poly, box.ymin - 4 * Tol, box.ymax + 4 * Tol, tiny ? 1 << 12 : 1 + round % 5,
                      4 * Tol);
        std::vector<API_Coord> points;
        const double off = 5 * scale;
        for (int i = 0; i < 200; ++i)
            points.push_back({box.xmin - off + (box.xmax - box.xmin + 2 * off) * unit(random),
                              box.ymin - off + (box.ymax - box.ymin + 2 * off) * unit(random)});
        for (int i = 0; i < n; ++i) {
            const API_Coord a = poly.vertices[i], b = poly.vertices[(i + 1) % n];
            // Each vertex and edge middle is tried level, and just above and below, within the
            // tolerance and beyond it. The third point lies to the left at the vertex's height, so
            // a level line from it can run straight into the vertex.
            for (const double dy : nudges) {
                points.push_back({a.x, a.y + dy});
                points.push_back({(a.x + b.x) / 2, (a.y + b.y) / 2 + dy});
                points.push_back({a.x - 3 * scale, a.y + dy});
            }
        }
        // The walk over all edges is the reference. The message gives the point relative to the
        // centre, as full coordinates would hide the small offsets.
        for (const API_Coord& p : points)
            ASSERT_EQ(stripes.Classify(poly, p, Tol), poly.ClassifyPoint(p, nullptr, Tol))
                << p.x - x0 << " " << p.y - y0;
    }
    // Unbuilt, or over a polygon without finite heights, every edge is walked.
    const TQ_Poly square = Straight({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    TQ_PolyStripes unbuilt;
    EXPECT_EQ(unbuilt.Classify(square, {5, 5}, Tol), 1);
    TQ_Poly broken = Straight({{0, 0}, {0, NAN}, {10, 10}, {10, 0}});
    TQ_PolyStripes stripes;
    stripes.Build(broken, -1, 11, 1, 4 * Tol);
    EXPECT_EQ(stripes.Classify(broken, {8, 5}, Tol), broken.ClassifyPoint({8, 5}, nullptr, Tol));
}

TEST_F(TQ_PolyTest, ClassifyPoly)
{
    const TQ_Poly big = Straight({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    struct Case {
        const char* name;
        TQ_Poly other;
        Int32 result;        // with a touch flag
        bool touch;          // the flag it leaves
        Int32 resultNoFlag;  // without one
    };
    // -1 is apart, 0 boundaries that meet, 1 the other polygon within this one and 2 this one
    // within the other. In the second row the boxes overlap, but the slanted side is the line x +
    // y = 21 and the square's corner reaches 20. The open polyline gives -1 although its points
    // lie within the square.
    const Case cases[] = {
        {"apart", Straight({{20, 0}, {20, 5}, {25, 5}, {25, 0}}), -1, false, -1},
        {"boxes overlap, shapes apart", Straight({{9, 12}, {12, 12}, {12, 9}}), -1, false, -1},
        {"crossing", Straight({{5, 5}, {5, 15}, {15, 15}, {15, 5}}), 0, false, 0},
        {"touching along an edge", Straight({{12, 2}, {10, 2}, {10, 4}, {12, 4}}), 0, true, 0},
        {"touching at a corner", Straight({{12, 12}, {12, 10}, {10, 10}, {10, 12}}), 0, true, 0},
        {"contained", Straight({{2, 2}, {2, 4}, {4, 4}, {4, 2}}), 1, false, 1},
        {"contained, touching inside", Straight({{0, 2}, {0, 4}, {4, 4}, {4, 2}}), 1, true, 0},
        {"containing", Straight({{-5, -5}, {-5, 15}, {15, 15}, {15, -5}}), 2, false, 2},
        {"open polyline", Straight({{2, 2}, {2, 4}, {4, 4}}, false), -1, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails.
        bool touch = !c.touch;
        EXPECT_EQ(big.ClassifyPoly(c.other, Tol, &touch), c.result);
        EXPECT_EQ(touch, c.touch);
        // Without a flag to carry the touch, a polygon that is contained but touches from inside
        // counts as 0 instead of 1.
        EXPECT_EQ(big.ClassifyPoly(c.other, Tol), c.resultNoFlag);
    }
}

TEST_F(TQ_PolyTest, BoundingBox)
{
    struct Case {
        const char* name;
        TQ_Poly poly;
        TQ_Box box;
    };
    // A circle of radius 2 about (5, 5) as two half arcs.
    TQ_Poly circle = Straight({{7, 5}, {3, 5}});
    circle.edges.Insert(TQ_Poly::Straight, -1);
    MakeArc(circle, 0, Pi);
    // The lowest and highest points, (5, 3) and (5, 7), are not vertices, so the box has to take
    // in the extremes within each sweep.
    MakeArc(circle, 1, Pi);
    // A quarter arc from (7,5) clockwise to (5,3), closed by a straight edge.
    TQ_Poly quarter = Straight({{7, 5}, {5, 3}});
    quarter.edges.Insert(TQ_Poly::Straight, -1);
    MakeArc(quarter, 0, -Pi / 2);
    // The same chord bulging the other way: three quarters of the circle.
    TQ_Poly threeQuarters = Straight({{7, 5}, {5, 3}});
    threeQuarters.edges.Insert(TQ_Poly::Straight, -1);
    MakeArc(threeQuarters, 0, 3 * Pi / 2);
    // An arc across angle 0: from -45 to +45 degrees.
    TQ_Poly acrossZero = Straight({{5 + std::sqrt(2.0), 5 - std::sqrt(2.0)}, {5, 9}});
    // Both ends of the arc have x = 5 + sqrt(2), about 6.41; the 7 in the expected box comes from
    // angle 0 between them. The fields are centre, start and end angle, two radii, circle mark and
    // rotation.
    acrossZero.arcs.Insert(TQ_Arc{5, 5, -Pi / 4, Pi / 4, 2, 2, 1.0, 0}, -1);
    acrossZero.edges[0] = 0;
    // One and a half turns cover every extreme.
    TQ_Poly loops = Straight({{7, 5}, {3, 5}});
    loops.edges.Insert(TQ_Poly::Straight, -1);
    // The sweep of 3 * pi ends at the same point as a half circle over the top. Reducing the end
    // angle to one turn would lose the lower half, and ymin would be 5 instead of 3.
    loops.arcs.Insert(TQ_Arc{5, 5, 0, 3 * Pi, 2, 2, 1.0, 0}, -1);
    loops.edges[0] = 0;

    const Case cases[] = {
        {"no vertex", TQ_Poly(), {0, 0, 0, 0}},
        {"straight", Straight({{1, 2}, {-3, 5}, {4, -1}}), {-3, -1, 4, 5}},
        {"two half circles", circle, {3, 3, 7, 7}},
        {"quarter arc", quarter, {5, 3, 7, 5}},
        {"three quarters", threeQuarters, {3, 3, 7, 7}},
        {"across angle zero", acrossZero, {5, 5 - std::sqrt(2.0), 7, 9}},
        {"one and a half turns", loops, {3, 3, 7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TQ_Box box = c.poly.BoundingBox();
        EXPECT_NEAR(box.xmin, c.box.xmin, 1e-9);
        EXPECT_NEAR(box.ymin, c.box.ymin, 1e-9);
        EXPECT_NEAR(box.xmax, c.box.xmax, 1e-9);
        EXPECT_NEAR(box.ymax, c.box.ymax, 1e-9);
    }
}

TEST_F(TQ_PolyTest, ArcPointAndLength)
{
    TQ_Arc arc{1, 2, 0, Pi / 2, 3, 1, 0.5, 5e-8};
    API_Coord p = arc.PointAt(0);
    EXPECT_EQ(p.x, 4);  // rotation below 1e-7: not applied
    EXPECT_EQ(p.y, 2);
    arc.rotation = 1e-7;
    p = arc.PointAt(0);
    EXPECT_NEAR(p.x, 1 + 3 * std::cos(1e-7), 1e-15);
    EXPECT_NEAR(p.y, 2 + 3 * std::sin(1e-7), 1e-15);
    EXPECT_NE(p.y, 2);
    // A quarter turn carries the first radius upright, so the point is (1, 2 + 3).
    arc.rotation = Pi / 2;
    p = arc.PointAt(0);
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 5, 1e-12);

    // An ellipse uses the mean of the squared radii, here pi / 2 * sqrt(5), about 3.51. This
    // approximates the true length of an elliptic arc.
    EXPECT_NEAR(arc.Length(), Pi / 2 * std::sqrt((9.0 + 1.0) / 2), 1e-12);  // ellipse
    // The end angle is below the start angle; the length goes by the size of the sweep.
    const TQ_Arc circle{0, 0, Pi, 0, 2, 2, 1.0, 0};
    EXPECT_DOUBLE_EQ(circle.Length(), 2 * Pi);
}

TEST_F(TQ_PolyTest, SetOrientation)
{
    // A, B, C, D counter-clockwise, edge 1 an arc.
    TQ_Poly poly = Straight({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    MakeArc(poly, 1, Pi / 2);
    const TQ_Arc before = poly.arcs[0];
    ASSERT_EQ(poly.clockwise, 0);

    // 0 leaves the order alone, 1 asks for clockwise and 2 for counter-clockwise.
    poly.SetOrientation(0);
    EXPECT_EQ(Vertices(poly), (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    poly.SetOrientation(2);  // already counter-clockwise
    EXPECT_EQ(Vertices(poly), (std::vector<Pt>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));

    // A closed polygon keeps A in front: A, B, C, D becomes A, D, C, B. The arc joined B to C as
    // edge 1 and is edge 2 afterwards, from C to B. Its record stays in place with start and end
    // angle exchanged.
    poly.SetOrientation(1);
    EXPECT_EQ(Vertices(poly), (std::vector<Pt>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
    EXPECT_EQ(Edges(poly), (std::vector<Int32>{-1, -1, 0, -1}));
    EXPECT_EQ(poly.clockwise, 1);
    EXPECT_EQ(poly.arcs[0].startAngle, before.endAngle);
    EXPECT_EQ(poly.arcs[0].endAngle, before.startAngle);
    ExpectArcsEndAtVertices(poly);
    EXPECT_GT(poly.Area(), 0);

    poly.SetOrientation(1);  // a second call changes nothing
    EXPECT_EQ(Vertices(poly), (std::vector<Pt>{{0, 0}, {0, 10}, {10, 10}, {10, 0}}));

    // An open polyline is reversed whole.
    TQ_Poly line = Straight({{0, 0}, {1, 0}, {1, 1}}, false);
    // Set by hand: the area of this chain is 0, which gives a flag of 0, and the call would then
    // find nothing to turn.
    line.clockwise = 1;
    line.SetOrientation(2);
    EXPECT_EQ(Vertices(line), (std::vector<Pt>{{1, 1}, {1, 0}, {0, 0}}));
    EXPECT_EQ(line.clockwise, 0);

    // An arc without sweep becomes the zero arc.
    TQ_Poly flat = Straight({{0, 0}, {0, 1}, {1, 1}});
    // The angles differ by 1e-6, which counts as no sweep. The record is kept, so the edge's index
    // stays valid.
    flat.arcs.Insert(TQ_Arc{3, 3, 1, 1 + 1e-6, 2, 2, 1.0, 0}, -1);
    flat.edges[0] = 0;
    flat.SetOrientation(2);
    EXPECT_EQ(flat.arcs[0].cx, 0);
    EXPECT_EQ(flat.arcs[0].rx, 0);
    EXPECT_EQ(flat.arcs[0].circleMark, 1.0);
}

TEST_F(TQ_PolyTest, RemoveShortEdges)
{
    struct Case {
        const char* name;
        TQ_Poly poly;
        double minLength;
        Int32 result;
        std::vector<Pt> vertices;
    };
    // The result is 0 for no change, 1 for a change and 2 when the polygon is not valid, at the
    // start or after a removal. In the triangle, removing vertex 0 leaves two vertices and two
    // straight edges, hence 2. In the spike case (4, 0) goes first; that leaves (3, 0) twice, and
    // the edge of length 0 between them goes as a short one.
    const Case cases[] = {
        {"nothing short",
         Straight({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),
         0.01,
         0,
         {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        // The two long edges turn back on each other: vertex 0 goes as a spike.
        {"triangle with a short edge",
         Straight({{0, 0}, {0, 10}, {0.001, 10}}),
         0.01,
         2,
         {{0, 10}, {0.001, 10}}},
        {"invalid from the start", Straight({{0, 0}}), 0.01, 2, {{0, 0}}},
        {"spike",
         Straight({{0, 0}, {0, 5}, {5, 5}, {5, 0}, {3, 0}, {4, 0}, {3, 0}, {1, 0}}),
         0.01,
         1,
         {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {3, 0}, {1, 0}}},
        // A short edge loses its start vertex, edge 0 its end vertex.
        {"short middle edge",
         Straight({{0, 0}, {0, 5}, {0.005, 5}, {5, 5}, {5, 0}}),
         0.01,
         1,
         {{0, 0}, {0.005, 5}, {5, 5}, {5, 0}}},
        {"short first edge",
         Straight({{0, 0}, {0, 0.005}, {0, 5}, {5, 5}, {5, 0}}),
         0.01,
         1,
         {{0, 0}, {0, 5}, {5, 5}, {5, 0}}},
        {"short closing edge",
         Straight({{0, 0}, {0, 5}, {5, 5}, {5, 0}, {0.005, 0}}),
         0.01,
         1,
         {{0, 0}, {0, 5}, {5, 5}, {5, 0}}},
        {"minimum length by absolute value",
         Straight({{0, 0}, {0, 5}, {0.005, 5}, {5, 5}, {5, 0}}),
         -0.01,
         1,
         {{0, 0}, {0.005, 5}, {5, 5}, {5, 0}}},
        {"open polyline",
         Straight({{0, 0}, {0, 5}, {0.005, 5}, {5, 5}}, false),
         0.01,
         1,
         {{0, 0}, {0.005, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly = c.poly;
        EXPECT_EQ(poly.RemoveShortEdges(c.minLength), c.result);
        EXPECT_EQ(Vertices(poly), c.vertices);
        // A result of 2 leaves the polygon as it was when it became invalid. Otherwise an edge
        // goes with each vertex, so a closed polygon stays closed and an open one open.
        if (c.result != 2) {
            EXPECT_TRUE(poly.IsValid());
            EXPECT_EQ(poly.edges.Count(),
                      c.poly.IsClosed() ? poly.vertices.Count() : poly.vertices.Count() - 1);
        }
    }
}

TEST_F(TQ_PolyTest, RemoveShortEdgesKeepsArcsOnTheirVertices)
{
    struct Case {
        const char* name;
        std::vector<Pt> points;
        std::vector<std::pair<Int32, double>> arcs;  // edge, sweep
        std::vector<Pt> vertices;
        Int32 arcCount;
    };
    const Case cases[] = {
        // The short edge after an arc: the arc must now end at (10,10).
        {"short edge after an arc",
         {{0, 0}, {10, 0}, {10, 9.995}, {10, 10}, {0, 10}},
         {{1, 0.5}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         1},
        // Short edge 0 followed by an arc: the arc must now start at vertex 0.
        {"short first edge before an arc",
         {{0, 0}, {0.005, 0}, {10, 0}, {10, 10}, {0, 10}},
         {{1, -0.3}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         1},
        // A short arc edge goes with its record; later arcs are renumbered.
        {"short arc edge",
         {{0, 0}, {10, 0}, {10, 0.005}, {10, 10}, {0, 10}},
         {{1, 0.5}, {3, 0.4}, {0, -0.2}},
         {{0, 0}, {10, 0.005}, {10, 10}, {0, 10}},
         2},
        // The closing edge is short and edge 3 is an arc.
        {"short closing edge after an arc",
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0.004}},
         {{3, 0.6}},
         {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly;
        for (const Pt& p : c.points) poly.vertices.Insert(API_Coord{p.x, p.y}, -1);
        for (size_t i = 0; i < c.points.size(); ++i) poly.edges.Insert(TQ_Poly::Straight, -1);
        // Arcs are numbered in the order listed. In the third case the short edge 1 uses record 0;
        // removing it turns records 1 and 2 into 0 and 1, so the entries of edges 3 and 0 go down
        // by one. The arc on edge 0 must also be fitted anew to end at (10, 0.005), the vertex
        // that is left.
        for (const auto& [edge, sweep] : c.arcs) MakeArc(poly, edge, sweep);

        EXPECT_EQ(poly.RemoveShortEdges(0.01), 1);
        EXPECT_EQ(Vertices(poly), c.vertices);
        EXPECT_EQ(poly.arcs.Count(), c.arcCount);
        ASSERT_TRUE(poly.IsValid());
        ExpectArcsEndAtVertices(poly);
        // Every arc record is used by exactly one edge.
        std::vector<int> uses(size_t(poly.arcs.Count()), 0);
        // An entry that was not renumbered either runs past the list, where at throws, or doubles
        // up on another record.
        for (Int32 i = 0; i < poly.edges.Count(); ++i)
            if (poly.edges[i] >= 0) ++uses.at(size_t(poly.edges[i]));
        for (int u : uses) EXPECT_EQ(u, 1);
    }
}

TEST_F(TQ_PolyTest, RemoveShortEdgesOnDenseOutline)
{
    // 100,000 vertices 1 mm apart around a square; one pass per removal with
    // block moves would take minutes.
    TQ_Poly poly;
    const Int32 side = 25000;
    ASSERT_TRUE(poly.vertices.Resize(4 * side, false));
    for (Int32 s = 0; s < 4; ++s) {
        for (Int32 i = 0; i < side; ++i) {
            const double t = i * 0.001;
            // Up the left side, along the top, down the right and back along the bottom:
            // clockwise, so the area is positive. 25000 steps of 0.001 make a side of 25.
            const API_Coord p = s == 0   ? API_Coord{0, t}
                                : s == 1 ? API_Coord{t, 25}
                                : s == 2 ? API_Coord{25, 25 - t}
                                         : API_Coord{25 - t, 0};
            poly.vertices[s * side + i] = p;
        }
    }
    ASSERT_TRUE(poly.edges.Resize(poly.vertices.Count(), false));
    for (Int32 i = 0; i < poly.edges.Count(); ++i) poly.edges[i] = TQ_Poly::Straight;

    EXPECT_EQ(poly.RemoveShortEdges(0.01), 1);
    // The outline is 100 long, so about 10,000 edges of 0.01 fit into it; the bound leaves some
    // room.
    EXPECT_LT(poly.vertices.Count(), 12000);
    for (Int32 i = 0; i < poly.vertices.Count(); ++i) {
        const API_Coord& a = poly.vertices[i];
        const API_Coord& b = poly.vertices[(i + 1) % poly.vertices.Count()];
        ASSERT_GE(std::hypot(b.x - a.x, b.y - a.y), 0.01 - 1e-9) << i;
    }
    // Removing a corner vertex cuts the corner off, which costs a little of the 25 * 25.
    EXPECT_NEAR(poly.Area(), 625, 0.5);
}

TEST_F(TQ_PolyTest, PolygonListsCopyAndResize)
{
    TQ_HPoly region;
    region.Insert(Straight({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), -1);
    region.Insert(Straight({{2, 2}, {4, 2}, {4, 4}}), -1);
    TQ_HPoly copy = region;
    copy[1].vertices[0] = API_Coord{3, 3};
    EXPECT_EQ(region[1].vertices[0].x, 2);  // deep copy

    TQ_List<TQ_HPoly> regions;
    regions.Insert(region, -1);
    regions.Insert(copy, -1);
    // The copies are still separate two levels down, in a list of lists of polygons.
    EXPECT_EQ(regions[1][1].vertices[0].x, 3);

    // With true the old items stay and the new slots are empty polygons; with false, as further
    // down, even the slots that existed come back empty. A negative size counts as 0.
    EXPECT_TRUE(copy.Resize(3, true));
    EXPECT_EQ(copy[0].vertices.Count(), 4);
    EXPECT_EQ(copy[2].vertices.Count(), 0);
    copy[2].AddVertex(1, 1, false, Tol);  // the new slot is a working polygon
    EXPECT_EQ(copy[2].vertices.Count(), 1);
    EXPECT_TRUE(copy.Resize(1, true));
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_TRUE(copy.Resize(2, false));
    EXPECT_EQ(copy[0].vertices.Count(), 0);
    EXPECT_EQ(copy[1].vertices.Count(), 0);
    EXPECT_TRUE(copy.Resize(-4, true));
    EXPECT_EQ(copy.Count(), 0);

    TQ_List<Int32> numbers;
    numbers.Insert(7, -1);
    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(numbers.Resize(100, true));  // a failed grow leaves the list as it was
    EXPECT_EQ(numbers.Count(), 1);
    EXPECT_EQ(numbers[0], 7);
}

namespace {

// The two passes as written: walk down, deleting at once with block moves.
// Straight edges only. Returns 0/1/2 as RemoveShortEdges does.
bool NaiveValid(const std::vector<Pt>& v, size_t edges)
{
    // Two vertices or more, with as many edges when closed or one fewer when open. Two straight
    // edges between two vertices are ruled out.
    return v.size() >= 2 && (edges == v.size() || edges + 1 == v.size()) &&
           !(v.size() == 2 && edges == 2);
}

bool NaiveTurnsBack(Pt p, Pt d, double m)
{
    // Components smaller than m count as 0, so an almost upright edge is handled as upright and
    // its tiny x is not divided by.
    auto z = [m](double value) { return std::fabs(value) < m ? 0.0 : value; };
    const double px = z(p.x), py = z(p.y), dx = z(d.x), dy = z(d.y);
    if (px == 0 && dx == 0 && py != 0) return dy / py < 0;
    if (px != 0 && py == 0 && dy == 0) return dx / px < 0;
    // Slanted directions are opposite when both components have the same negative ratio. For p =
    // (1, 1) and d = (-2, -2) both ratios are -2, so the edge turns back; for d = (2, 2) they are
    // positive and it goes on ahead. A direction of length 0 passes none of the tests and makes no
    // spike.
    if (px != 0 && py != 0) return std::fabs(dx / px - dy / py) <= std::fabs(m / py) && dx / px < 0;
    return false;
}

Int32 NaiveRemoveShortEdges(std::vector<Pt>& v, bool closed, double m)
{
    size_t edges = closed ? v.size() : v.size() - 1;
    if (!NaiveValid(v, edges)) return 2;
    bool changed = false;
    // One pass can make work for the other: a removed spike may leave a short edge, and a removed
    // vertex may line two edges up. The rounds go on until one removes nothing.
    for (;;) {
        bool any = false;
        // Spike pass.
        {
            const Int32 count = Int32(edges);
            // The walk goes down, so previous is the edge after k. For the last edge of a closed
            // polygon that is edge 0; an open one has none there, so its first comparison is
            // skipped.
            bool previousStraight = closed;
            Pt previous = closed ? Pt{v[1].x - v[0].x, v[1].y - v[0].y} : Pt{0, 0};
            for (Int32 k = count - 1; k >= 0; --k) {
                const size_t n = v.size();
                const Pt end = v[(size_t(k) + 1) % n];
                const Pt dir{end.x - v[size_t(k)].x, end.y - v[size_t(k)].y};
                if (previousStraight && NaiveTurnsBack(previous, dir, m)) {
                    const size_t at = (size_t(k) + 1) % n;
                    v.erase(v.begin() + long(at));
                    --edges;
                    any = true;
                    if (!NaiveValid(v, edges)) return 2;
                    // At 0 means that edge k closes the ring. Erasing vertex 0 shifts the start of
                    // edge k to k - 1, and the extra step down keeps the walk from visiting that
                    // edge twice.
                    if (at == 0) --k;  // everything moved down by one
                }
                // The direction measured before a removal is kept, although edge k then leads to
                // another vertex. Later comparisons in this pass depend on it, and
                // RemoveShortEdges has to agree vertex for vertex.
                previous = dir;
                previousStraight = true;
            }
        }
        // Short-edge pass.
        for (Int32 k = Int32(edges) - 1; k >= 0; --k) {
            const size_t n = v.size();
            const size_t from = size_t(k);
            const Pt end = v[(from + 1) % n];
            if (std::hypot(end.x - v[from].x, end.y - v[from].y) < m) {
                // A short edge loses its start vertex, but edge 0 loses its end so that vertex 0
                // stays first. Walking down, the erasure shifts vertices above k and leaves the
                // indexes still to come as they were.
                v.erase(v.begin() + long(k == 0 ? 1 : from));
                --edges;
                any = true;
                if (!NaiveValid(v, edges)) return 2;
            }
        }
        if (!any) break;
        changed = true;
    }
    return changed ? 1 : 0;
}

}  // namespace

TEST_F(TQ_PolyTest, RemoveShortEdgesMatchesStepByStepRemoval)
{
    // Random rectilinear walks with tiny steps and reversals: many spikes
    // and short edges, removed in every order the passes can meet them.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> direction(0, 3);
    // Steps are 0, 0.004, 0.008, 0.012 or 0.016, so three of the five lengths are under the
    // minimum of 0.01.
    std::uniform_int_distribution<int> length(0, 4);
    for (int round = 0; round < 3000; ++round) {
        // Every third round is open, and the vertex count runs from 3 to 19.
        const bool closed = round % 3 != 0;
        const size_t count = 3 + size_t(round % 17);
        std::vector<Pt> points;
        Pt at{0, 0};
        for (size_t i = 0; i < count; ++i) {
            points.push_back(at);
            const double step = length(random) * 0.004;  // below and above the minimum
            switch (direction(random)) {
                case 0:
                    at.x += step;
                    break;
                case 1:
                    at.x -= step;
                    break;
                case 2:
                    at.y += step;
                    break;
                default:
                    at.y -= step;
                    break;
            }
        }
        SCOPED_TRACE(round);
        TQ_Poly poly;
        for (const Pt& p : points) poly.vertices.Insert(API_Coord{p.x, p.y}, -1);
        const size_t edges = closed ? count : count - 1;
        for (size_t i = 0; i < edges; ++i) poly.edges.Insert(TQ_Poly::Straight, -1);

        std::vector<Pt> expected = points;
        const Int32 result = NaiveRemoveShortEdges(expected, closed, 0.01);
        ASSERT_EQ(poly.RemoveShortEdges(0.01), result);
        // Compared even when the result is 2, so both have to stop at the same removal.
        ASSERT_EQ(Vertices(poly), expected);
        const size_t edgesLeft = size_t(poly.edges.Count());
        if (result != 2) {
            ASSERT_EQ(edgesLeft, closed ? expected.size() : expected.size() - 1);
        }
    }
}

TEST_F(TQ_PolyTest, RemoveShortEdgesKeepsRandomArcsOnTheirVertices)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> gap(0.0, 0.03);
    std::uniform_real_distribution<double> sweep(-0.8, 0.8);
    std::uniform_int_distribution<int> coin(0, 2);
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        // Points around a circle, some very close together; a third of the
        // edges are arcs.
        TQ_Poly poly;
        const int count = 4 + round % 30;
        double angle = 0;
        for (int i = 0; i < count; ++i) {
            // About one step in three is cut to a thousandth. Even with 4 points that is 2 * pi /
            // 4 * 0.001, about 0.0016, plus at most 0.0003, well under the minimum of 0.01. A full
            // step is at least 2 * pi / 33, about 0.19.
            angle += 2 * Pi / count * (coin(random) == 0 ? 0.001 : 1.0) + gap(random) * 0.01;
            poly.vertices.Insert(API_Coord{std::cos(angle), std::sin(angle)}, -1);
            poly.edges.Insert(TQ_Poly::Straight, -1);
        }
        for (int i = 0; i < count; ++i)
            if (coin(random) == 0) MakeArc(poly, i, sweep(random));

        const Int32 result = poly.RemoveShortEdges(0.01);
        if (result == 2) continue;
        ASSERT_TRUE(poly.IsValid());
        ExpectArcsEndAtVertices(poly);
        std::vector<int> uses(size_t(poly.arcs.Count()), 0);
        for (Int32 i = 0; i < poly.edges.Count(); ++i) {
            // Asserted before the index is used, since an entry that was not renumbered would
            // count past the end of uses.
            ASSERT_LT(poly.edges[i], poly.arcs.Count());
            if (poly.edges[i] >= 0) ++uses[size_t(poly.edges[i])];
        }
        for (int u : uses) EXPECT_EQ(u, 1);
    }
}

TEST_F(TQ_PolyTest, SetFromCoords)
{
    struct Case {
        const char* name;
        std::vector<Pt> coords;
        bool close;
        Int32 vertices, edges;
        unsigned char clockwise;
    };
    // In the first row the last point repeats the first within the tolerance, so it is dropped and
    // the ring closed even without the flag: 3 vertices and 3 edges. A single coordinate gives an
    // empty polygon with the clockwise flag at 1.
    const Case cases[] = {
        {"first repeated at the end", {{0, 0}, {0, 1}, {1, 1}, {1e-8, 0}}, false, 3, 3, 1},
        {"closed by the flag", {{0, 0}, {1, 0}, {1, 1}}, true, 3, 3, 0},
        {"open", {{0, 0}, {1, 0}, {1, 1}}, false, 3, 2, 0},
        {"one coordinate", {{4, 4}}, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQ_Poly poly = Straight({{0, 0}, {0, 9}, {9, 9}});  // replaced, arcs too
        MakeArc(poly, 0, 0.3);
        TQ_List<API_Coord> coords;
        for (const Pt& p : c.coords) coords.Insert(API_Coord{p.x, p.y}, -1);
        poly.SetFromCoords(coords, c.close);
        EXPECT_EQ(poly.vertices.Count(), c.vertices);
        EXPECT_EQ(poly.edges.Count(), c.edges);
        EXPECT_EQ(poly.arcs.Count(), 0);
        EXPECT_EQ(poly.clockwise, c.clockwise);
        for (Int32 i = 0; i < poly.edges.Count(); ++i) EXPECT_EQ(poly.edges[i], -1);
    }

    // In 3D the heights take part in the repeat test.
    TQ_List<API_Coord3D> coords;
    // The last point has the x and y of the first but lies 5 higher, so it is a vertex of its own.
    // Ignoring the height would drop it and close the polygon with 3 vertices.
    for (const API_Coord3D& p : {API_Coord3D{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 5}})
        coords.Insert(p, -1);
    TQ_Poly poly;
    poly.SetFromCoords3D(coords, false);
    EXPECT_EQ(poly.vertices.Count(), 4);
    EXPECT_EQ(poly.edges.Count(), 3);
}

}  // namespace LV_TEST_UNIT
