// Splitting a self-crossing ring into simple rings.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "HostFixture.h"
#include "Polygon2DData.h"

namespace LV_TEST_UNIT {

namespace {

using Geometry::PolyArcRec;
using Geometry::Polygon2DData;

template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

// One closed contour (the first vertex repeated at the end); vertex
// information: one byte, the vertex's own index.
Polygon2DData Ring(std::vector<API_Coord> vertices, const std::vector<PolyArcRec>& arcs = {})
{
    // The closing vertex counts in nVertices: four corners give 5 vertices and, with the filler at
    // entry 0, 6 entries.
    vertices.push_back(vertices.front());
    Polygon2DData p;
    Geometry::InitPolygon2DData(&p, 1, 0, 0, nullptr, nullptr, nullptr);
    std::vector<API_Coord> v = {{0, 0}};
    v.insert(v.end(), vertices.begin(), vertices.end());
    std::vector<char> info;
    for (size_t i = 0; i < v.size(); ++i) info.push_back(char(i));
    std::vector<PolyArcRec> a = {{0, 0, 0}};
    a.insert(a.end(), arcs.begin(), arcs.end());
    p.nVertices = Int32(vertices.size());
    p.nContours = 1;
    p.nArcs = Int32(arcs.size());
    p.vertices = HandleOf(v);
    p.contourEnds = HandleOf(std::vector<Int32>{0, p.nVertices});
    p.arcs = arcs.empty() ? nullptr : HandleOf(a);
    p.vertexInfos = HandleOf(info);
    return p;
}

// Signed area by the shoelace formula, positive for a counter-clockwise ring. It takes the
// vertices as one contour whose closing vertex ends the last edge, so the loop stops one short of
// nVertices.
double Area(const Polygon2DData& p)
{
    double twice = 0;
    for (Int32 i = 1; i < p.nVertices; ++i) {
        const API_Coord& a = (*p.vertices)[i];
        const API_Coord& b = (*p.vertices)[i + 1];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice / 2;
}

class PolygonRegularizeTest : public HostTest {
protected:
    // The rings in result own their handles and have to go before the leak check.
    void TearDown() override
    {
        for (Polygon2DData& p : result) Geometry::FreePolygon2DData(&p);
        ExpectNoLeaks();
    }

    // Takes over the input and frees it whether the call succeeds or not, so a test can pass a
    // temporary ring. The rings found stay in result until TearDown.
    GSErrCode Regularize(Polygon2DData input)
    {
        const GSErrCode err = Geometry::RegularizePolygon2DData(input, nullptr, true, 2, &result);
        Geometry::FreePolygon2DData(&input);
        return err;
    }

    GS::Array<Polygon2DData> result;
};

TEST_F(PolygonRegularizeTest, ASimpleRingComesBackAsItselfCounterClockwise)
{
    ASSERT_EQ(Regularize(Ring({{0, 0}, {0, 4}, {4, 4}, {4, 0}})), NoError);
    ASSERT_EQ(result.GetSize(), 1u);
    const Polygon2DData& p = result[0];
    ASSERT_EQ(p.nVertices, 5);
    EXPECT_EQ(p.nContours, 1);
    EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), NoError);
    // The input runs clockwise, with a signed area of -16, so the positive 16 shows that it was
    // turned round.
    EXPECT_DOUBLE_EQ(Area(p), 16);
    // Each vertex keeps its information.
    for (Int32 i = 1; i < p.nVertices; ++i) {
        const API_Coord& v = (*p.vertices)[i];
        // The position tells which input vertex this was, wherever the ring now starts: (0, 0) was
        // 1, (0, 4) was 2, (4, 4) was 3 and (4, 0) was 4.
        const char expected = v.x == 0 ? (v.y == 0 ? 1 : 2) : (v.y == 4 ? 3 : 4);
        EXPECT_EQ((*p.vertexInfos)[i], expected) << i;
    }
}

TEST_F(PolygonRegularizeTest, AFigureEightSplitsAtItsCrossing)
{
    // The bow tie (0,0) (4,4) (4,0) (0,4) crosses itself at (2, 2).
    ASSERT_EQ(Regularize(Ring({{0, 0}, {4, 4}, {4, 0}, {0, 4}})), NoError);
    ASSERT_EQ(result.GetSize(), 2u);
    for (const Polygon2DData& p : result) {
        EXPECT_EQ(p.nVertices, 4);
        // Each half is a triangle with a base of 4 and a height of 2. In the input the halves run
        // in opposite directions and their areas cancel to 0, so 4 for both shows that each was
        // oriented.
        EXPECT_DOUBLE_EQ(Area(p), 4);
        bool centre = false;
        for (Int32 i = 1; i <= p.nVertices; ++i)
            centre = centre || ((*p.vertices)[i].x == 2 && (*p.vertices)[i].y == 2);
        EXPECT_TRUE(centre);
        EXPECT_EQ(Geometry::CheckPolygon2DDataIntegrity(p), NoError);
    }
}

TEST_F(PolygonRegularizeTest, RingsWithoutAreaGoAndArcsAreRefused)
{
    // A square with a spike out and back along one line.
    ASSERT_EQ(Regularize(Ring({{0, 0}, {0, 4}, {2, 4}, {2, 8}, {2, 4}, {4, 4}, {4, 0}})), NoError);
    ASSERT_EQ(result.GetSize(), 1u);
    EXPECT_DOUBLE_EQ(Area(result[0]), 16);

    const size_t before = result.GetSize();
    // One arc is enough for a refusal. The square from the first call is still in result, so the
    // count also shows that a refused call adds nothing.
    EXPECT_EQ(Regularize(Ring({{0, 0}, {0, 4}, {4, 4}, {4, 0}}, {{1, 2, 0.5}})),
              Geometry::ErrBadPolygon);
    EXPECT_EQ(result.GetSize(), before);
}

}  // namespace

}  // namespace LV_TEST_UNIT
