/*
 * Tests orienting, measuring, checking and copying polygons whose arrays live in raw host memory
 * handles. Make turns plain lists into a polygon that owns its handles, and Sample gives the
 * square with an arc and a hole that most checks start from. The arrays are one-based: entry 0 is
 * a filler that the counts leave out. Tests read and spoil the handles directly, and have to free
 * their polygons before TearDown looks for leaks.
 */
#include "Polygon2DData.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

using Geometry::PolyArcRec;
using Geometry::Polygon2DData;

constexpr double Pi = std::numbers::pi;

// Copies the items byte for byte into a new handle, which the caller then owns. An empty list
// skips the copy, since its data pointer may be null.
template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

// Vertex and edge information: one byte per entry, its own index.
Polygon2DData Make(const std::vector<API_Coord>& vertices, const std::vector<Int32>& ends,
                   const std::vector<PolyArcRec>& arcs)
{
    Polygon2DData p;
    Geometry::InitPolygon2DData(&p, 1, 1, 0, nullptr, nullptr, nullptr);
    std::vector<API_Coord> v = {{0, 0}};
    v.insert(v.end(), vertices.begin(), vertices.end());
    std::vector<Int32> e = {0};
    e.insert(e.end(), ends.begin(), ends.end());
    std::vector<PolyArcRec> a = {{0, 0, 0}};
    a.insert(a.end(), arcs.begin(), arcs.end());
    std::vector<char> info;
    for (size_t i = 0; i < v.size(); ++i) info.push_back(char(i));
    p.nVertices = Int32(vertices.size());
    p.nContours = Int32(ends.size());
    p.nArcs = Int32(arcs.size());
    p.vertices = HandleOf(v);
    p.contourEnds = HandleOf(e);
    p.arcs = arcs.empty() ? nullptr : HandleOf(a);
    p.vertexInfos = HandleOf(info);
    p.edgeInfos = HandleOf(info);
    return p;
}

// A clockwise 4 x 4 outline whose edge from (4, 4) to (4, 0) bulges
// outwards, and a counter-clockwise hole.
Polygon2DData Sample()
{
    // Each contour repeats its first vertex at its end, so the outline is vertices 1 to 5 and the
    // hole 6 to 9, as the ends {5, 9} say. The arc lies on the edge from vertex 3 to vertex 4.
    return Make({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 1}}, {5, 9},
                {{3, 4, -Pi / 2}});
}

}  // namespace

class Polygon2DDataTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(Polygon2DDataTest, OrientingReversesContoursWithTheirArcsAndInformation)
{
    Polygon2DData p = Sample();
    ASSERT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), NoError);
    ASSERT_EQ(Geometry::OrientPolygon2DData(&p), NoError);
    EXPECT_TRUE(p.status & Geometry::Polygon2DData_Oriented);

    // Each contour is reversed within its own range: vertex i of the outline goes to 6 - i, vertex
    // i of the hole to 15 - i.
    const std::vector<API_Coord> expected = {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4},
                                             {0, 0}, {1, 1}, {2, 2}, {2, 1}, {1, 1}};
    for (size_t i = 1; i < expected.size(); ++i) {
        EXPECT_EQ((*p.vertices)[i].x, expected[i].x) << i;
        EXPECT_EQ((*p.vertices)[i].y, expected[i].y) << i;
    }
    // The arc from (4, 4) to (4, 0) now runs from (4, 0) to (4, 4), the
    // other way round.
    EXPECT_EQ((*p.arcs)[1].begIndex, 2);
    EXPECT_EQ((*p.arcs)[1].endIndex, 3);
    EXPECT_DOUBLE_EQ((*p.arcs)[1].arcAngle, Pi / 2);
    // Vertex information moves with its vertex, edge information with its
    // edge (old edge 3, from vertex 3 to 4, is new edge 2).
    const std::vector<int> vertexInfo = {0, 5, 4, 3, 2, 1, 9, 8, 7, 6};
    // Edge i runs from vertex i to i + 1, so outline edge i goes to 5 - i and hole edge i to 14 -
    // i. Entries 5 and 9 belong to closing vertices, where no edge starts, and stay in place.
    const std::vector<int> edgeInfo = {0, 4, 3, 2, 1, 5, 8, 7, 6, 9};
    for (size_t i = 0; i < vertexInfo.size(); ++i) {
        EXPECT_EQ((*p.vertexInfos)[i], vertexInfo[i]) << i;
        EXPECT_EQ((*p.edgeInfos)[i], edgeInfo[i]) << i;
    }
    EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), NoError);

    // A second run changes nothing.
    Polygon2DData again{};
    ASSERT_EQ(Geometry::CopyPolygon2DData(&again, p), NoError);
    ASSERT_EQ(Geometry::OrientPolygon2DData(&again), NoError);
    EXPECT_EQ(std::memcmp(*again.vertices, *p.vertices, 10 * sizeof(API_Coord)), 0);
    Geometry::FreePolygon2DData(&again);
    Geometry::FreePolygon2DData(&p);
}

TEST_F(Polygon2DDataTest, BoundBoxTakesInTheArcBulge)
{
    Polygon2DData p = Sample();
    Geometry::Box2DData box;
    ASSERT_EQ(Geometry::GetPolygon2DDataBoundBox(p, &box), NoError);
    EXPECT_DOUBLE_EQ(box.xMin, 0);
    EXPECT_DOUBLE_EQ(box.yMin, 0);
    EXPECT_DOUBLE_EQ(box.yMax, 4);
    // A quarter turn over a chord of 4 has the radius 4 / (2 sin 45°) = 2√2 and its centre 2
    // inside the chord, at x = 2, so the arc reaches about 4.83.
    EXPECT_NEAR(box.xMax, 2 + 2 * std::sqrt(2.0), 1e-12);
    Geometry::FreePolygon2DData(&p);

    Polygon2DData empty;
    Geometry::InitPolygon2DData(&empty, 4, 4, 4, nullptr, nullptr, nullptr);
    // The box still holds the 4.83 from above, so the zero below shows that it is written for an
    // empty polygon as well.
    ASSERT_EQ(Geometry::GetPolygon2DDataBoundBox(empty, &box), NoError);
    EXPECT_EQ(box.xMax, 0);
    EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(empty), NoError);
}

TEST_F(Polygon2DDataTest, IntegrityCheckFindsSelfInconsistentData)
{
    struct Case {
        const char* what;
        std::function<void(Polygon2DData&)> spoil;
    };
    // Each change spoils a fresh sample. With nContours at 1 the last end is 5 while there are 9
    // vertices; 12 vertices would need 13 entries where the handle has 10; an arc from 5 to 6
    // would join the outline's closing vertex to the hole's first.
    const Case cases[] = {
        {"contour not ending on its first vertex",
         [](Polygon2DData& p) { (*p.vertices)[5].x = 1; }},
        {"contour of two entries", [](Polygon2DData& p) { (*p.contourEnds)[1] = 2; }},
        {"last contour end short of the vertices", [](Polygon2DData& p) { p.nContours = 1; }},
        {"more vertices than the handle holds", [](Polygon2DData& p) { p.nVertices = 12; }},
        {"arc leaving its contour",
         [](Polygon2DData& p) {
             (*p.arcs)[1] = {5, 6, 1.0};
         }},
        {"arc skipping a vertex", [](Polygon2DData& p) { (*p.arcs)[1].endIndex = 5; }},
        {"arc of a full turn", [](Polygon2DData& p) { (*p.arcs)[1].arcAngle = 2 * Pi; }},
        {"vertex not a number", [](Polygon2DData& p) { (*p.vertices)[2].y = std::nan(""); }},
        {"information size too large", [](Polygon2DData& p) { p.vertexInfoSize = 9; }},
        {"negative count", [](Polygon2DData& p) { p.nArcs = -1; }},
    };
    for (const Case& c : cases) {
        Polygon2DData p = Sample();
        c.spoil(p);
        EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), Geometry::ErrBadPolygon) << c.what;
        p.vertexInfoSize = 1;
        Geometry::FreePolygon2DData(&p);
    }

    // Two arcs on one edge.
    Polygon2DData p = Make({{0, 0}, {0, 4}, {4, 4}, {0, 0}}, {4}, {{2, 3, 1.0}, {2, 3, -1.0}});
    EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), Geometry::ErrBadPolygon);
    // Readers of inconsistent data refuse it too.
    p.nVertices = 40;
    Geometry::Box2DData box;
    EXPECT_EQ(Geometry::GetPolygon2DDataBoundBox(p, &box), Geometry::ErrBadPolygon);
    EXPECT_EQ(Geometry::OrientPolygon2DData(&p), Geometry::ErrBadPolygon);
    Polygon2DData copy{};
    EXPECT_EQ(Geometry::CopyPolygon2DData(&copy, p), Geometry::ErrBadPolygon);
    EXPECT_EQ(copy.vertices, nullptr);
    Geometry::FreePolygon2DData(&p);
}

TEST_F(Polygon2DDataTest, CopiesOwnTheirArraysAndFailWithoutHarm)
{
    Polygon2DData source = Sample();
    // The target already owns arrays, so the copy has to release them or the leak check fails.
    Polygon2DData copy = Make({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {4}, {});
    ASSERT_EQ(Geometry::CopyPolygon2DData(&copy, source), NoError);
    EXPECT_EQ(copy.nVertices, 9);
    EXPECT_NE(copy.vertices, source.vertices);
    (*source.vertices)[1].x = 99;
    EXPECT_EQ((*copy.vertices)[1].x, 0);

    // Memory running out leaves the target as it was.
    Polygon2DData kept = Make({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, {4}, {});
    // The third allocation fails after two have succeeded: those two have to be released again,
    // and the target's own arrays may not be given up before the new ones are complete.
    host.Mem().FailNthAllocation(3);
    EXPECT_EQ(Geometry::CopyPolygon2DData(&kept, source), Geometry::ErrMemoryFull);
    EXPECT_EQ(kept.nVertices, 4);
    EXPECT_EQ((*kept.vertices)[2].x, 1);
    for (Polygon2DData* p : {&source, &copy, &kept}) Geometry::FreePolygon2DData(p);
}

}  // namespace LV_TEST_UNIT
