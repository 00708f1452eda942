#include "terrain/HeightEngine.h"

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimReport.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace LV_TEST_UNIT {

namespace {

// The plane the plane mesh lies on, relative to its base.
double Plane(double x, double y)
{
    return 1.0 + 0.5 * x + 0.25 * y;
}

std::vector<API_Coord3D> OnPlane(std::vector<API_Coord3D> points)
{
    for (API_Coord3D& p : points) p.z = Plane(p.x, p.y);
    return points;
}

TQ_List<TQ_Coord3DLong> PointList(const std::vector<API_Coord>& points)
{
    TQ_List<TQ_Coord3DLong> list;
    for (size_t i = 0; i < points.size(); ++i)
        list.Insert({points[i].x, points[i].y, -99.0, Int32(100 + i)}, -1);
    return list;
}

GS::Array<API_Coord3D> Ring(const std::vector<API_Coord3D>& points)
{
    GS::Array<API_Coord3D> ring;
    for (const API_Coord3D& p : points) ring.Push(p);
    return ring;
}

// The module's faces, read last.
HeightFaces& Faces()
{
    return gHeightFaceSet->Faces();
}

std::vector<std::string> ReportTexts(sim::HostSim& host)
{
    std::vector<std::string> texts;
    for (const auto& line : host.Reports().ReportLines()) texts.push_back(line.text);
    return texts;
}

}  // namespace

class HeightEngineTest : public HostTest {
protected:
    HeightEngineTest() { ReleaseHeightPolys(); }
    ~HeightEngineTest() override { ReleaseHeightPolys(); }

    // On story level 2 with the mesh level 3: heights are 5 above the plane.
    API_Element PlaneMesh()
    {
        host.Elements().SetStories(0, {2.0});
        MeshShape shape;
        shape.contours = {OnPlane(Square(0, 0, 10, 10)), OnPlane(Square(4, 4, 6, 6))};
        shape.levelLines = {OnPlane({{1, 1, 0}, {3, 3, 0}}),  // a slanted edge between faces
                            OnPlane({{7, 1, 0}, {9, 1, 0}}),  // a horizontal one
                            OnPlane({{8, 6, 0}}), OnPlane({{2, 8, 0}})};
        shape.level = 3.0;
        shape.skirtLevel = 20.0;
        return CreateMesh(shape);
    }

    // A roof: from 0 at x 0 and x 10 up to 10 along x = 5, with a level line
    // along the ridge.
    API_Element RidgeMesh()
    {
        MeshShape shape;
        shape.contours = {{{0, 0, 0}, {5, 0, 10}, {10, 0, 0}, {10, 4, 0}, {5, 4, 10}, {0, 4, 0}}};
        shape.levelLines = {{{5, 0, 10}, {5, 4, 10}}};
        shape.skirtLevel = 1.0;
        return CreateMesh(shape);
    }
};

TEST_F(HeightEngineTest, PlaneMeshGivesThePlaneAndReportsPointsNoFaceAnswers)
{
    const API_Element mesh = PlaneMesh();
    ASSERT_EQ(mesh.header.type, API_MeshID);
    struct Case {
        API_Coord p;
        bool answered;
    };
    const std::vector<Case> cases = {
        {{1.3, 2.7}, true},        // inside a triangle
        {{0, 0}, true},            // an outline vertex
        {{8, 6}, true},            // a level point
        {{2, 2}, true},            // on the slanted level line, between two faces
        {{8, 1}, true},            // on the horizontal level line
        {{5, 0}, true},            // on the outline's lower edge: the face above
        {{0, 5}, true},            // on its left edge: the face to the right
        {{10, 5}, false},          // on its right edge: no face to the right
        {{5, 5}, false},           // in the hole
        {{4.5, 4.000001}, false},  // just inside the hole
        {{11, 5}, false},          // outside
        {{-0.001, 3}, false},
    };
    {
        std::vector<API_Coord> points;
        for (const Case& c : cases) points.push_back(c.p);
        TQ_List<TQ_Coord3DLong> list = PointList(points);
        const TerrainHeights result = CalcZOnTriangles(mesh, list);
        ASSERT_TRUE(result.ok);
        EXPECT_FALSE(result.AllAnswered());
        std::vector<Int32> unanswered;
        for (Int32 k = 0; k < result.unanswered.Count(); ++k)
            unanswered.push_back(result.unanswered[k]);
        std::vector<Int32> expectedUnanswered;
        for (size_t i = 0; i < cases.size(); ++i)
            if (!cases[i].answered) expectedUnanswered.push_back(Int32(i));
        EXPECT_EQ(unanswered, expectedUnanswered);
        for (size_t i = 0; i < cases.size(); ++i) {
            const API_Coord& p = cases[i].p;
            const double expected = cases[i].answered ? 5.0 + Plane(p.x, p.y) : 0.0;
            EXPECT_NEAR(list[Int32(i)].z, expected, 1e-9) << p.x << " " << p.y;
            EXPECT_EQ(list[Int32(i)].tag, Int32(100 + i));  // tags and order stay
            EXPECT_EQ(list[Int32(i)].x, p.x);
        }
        // One summary line, not one per point.
        ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
        EXPECT_EQ(host.Reports().ReportLines()[0].text.rfind("Insidechecks per hit: ", 0), 0u);

        TQ_List<TQ_Coord3DLong> empty;
        EXPECT_TRUE(CalcZOnTriangles(mesh, empty).AllAnswered());
    }
    ExpectNoLeaks();
}

TEST_F(HeightEngineTest, OnlyUpwardFacesAreKeptAndAFailedReadLeavesThePointsAlone)
{
    const API_Element mesh = PlaneMesh();
    ASSERT_TRUE(BuildHeightPolys(mesh));
    // 14 vertices, 8 of them on the border, one hole: 2n - b - 2 + 2h.
    EXPECT_EQ(Faces().GetSize(), 2u * 14 - 8 - 2 + 2);
    for (UInt32 f = 0; f < Faces().GetSize(); ++f) {
        EXPECT_EQ(Faces().Contour(f).GetSize(), 3u);
        EXPECT_GT(NewellNormal(Faces().Contour(f)).z, 0.0);
        EXPECT_EQ(Faces().HoleCount(f), 0u);
    }
    // A point on the skirt or under the terrain is never answered.
    double z = 123;
    EXPECT_FALSE(InterpolateZAtPoint({10.5, 5}, z));
    EXPECT_EQ(z, 123.0);

    const std::vector<std::pair<const char*, int>> failures = {
        {"HostGetElement3DInfo", 1},    {"HostGet3DComponent body", 1},
        {"HostGet3DComponent pgon", 5}, {"HostGet3DComponent vect", 5},
        {"HostGet3DComponent pedg", 5}, {"HostGet3DComponent edge", 5},
        {"HostGet3DComponent vert", 5}};
    for (const auto& [kind, nth] : failures) {
        host.Failures().FailNthCall(kind, nth, APIERR_GENERAL);
        TQ_List<TQ_Coord3DLong> list = PointList({{1, 1}});
        EXPECT_FALSE(CalcZOnTriangles(mesh, list).ok) << kind;
        EXPECT_EQ(list[0].z, -99.0);
        host.Failures().Reset();
        // The faces read before the failure stay whole; the one cut short is gone.
        for (UInt32 f = 0; f < Faces().GetSize(); ++f) {
            EXPECT_EQ(Faces().Contour(f).GetSize(), 3u) << kind;
            EXPECT_EQ(Faces().HoleCount(f), 0u) << kind;
        }
    }
    // Three edges to a face: the fifth edge read fails in the second face.
    host.Failures().FailNthCall("HostGet3DComponent pedg", 5, APIERR_GENERAL);
    ReleaseHeightPolys();
    const UInt32 before = host.Reports().ReportLines().size();
    EXPECT_FALSE(BuildHeightPolys(mesh));
    host.Failures().Reset();
    EXPECT_LE(Faces().GetSize(), 1u);
    EXPECT_EQ(host.Reports().ReportLines().size(), before);
}

// The faces are the module's from the host's handover to its withdrawal: a
// withdrawn module answers no height, and the next handover starts empty.
TEST_F(HeightEngineTest, FacesLiveFromHandoverToWithdrawal)
{
    const API_Element mesh = PlaneMesh();
    const API_Coord p{2.5, 7.5};
    double z = 0.0;
    ASSERT_TRUE(BuildHeightPolys(mesh));
    ASSERT_TRUE(InterpolateZAtPoint(p, z));
    EXPECT_NEAR(z, 5.0 + Plane(p.x, p.y), 1e-9);

    SetImportedFuncAddrs(nullptr);
    EXPECT_FALSE(gHeightFaceSet.IsBuilt());
    z = -1.0;
    EXPECT_FALSE(InterpolateZAtPoint(p, z));
    EXPECT_FALSE(BuildHeightPolys(mesh));
    EXPECT_EQ(z, -1.0);

    SetImportedFuncAddrs(&host.Table());
    ASSERT_TRUE(gHeightFaceSet.IsBuilt());
    EXPECT_TRUE(Faces().IsEmpty());
    EXPECT_FALSE(InterpolateZAtPoint(p, z));
    ASSERT_TRUE(BuildHeightPolys(mesh));
    ASSERT_TRUE(InterpolateZAtPoint(p, z));
    EXPECT_NEAR(z, 5.0 + Plane(p.x, p.y), 1e-9);
}

TEST_F(HeightEngineTest, FacesWithHolesAnswerAroundTheHoleOnly)
{
    auto square = [](double x0, double y0, double x1, double y1, double z) {
        return Ring({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}});
    };
    for (int padding : {0, 100}) {
        ReleaseHeightPolys();
        GS::Array<GS::Array<API_Coord3D>> holes;
        holes.Push(square(2, 2, 4, 4, 1));
        holes.Push(square(6, 6, 8, 8, 1));
        Faces().Push(square(0, 0, 10, 10, 1), holes);
        Faces().Push(square(5, 5, 9, 9, 2));  // under the second hole
        for (int i = 0; i < padding; ++i) Faces().Push(square(100 + i, 100, 100.5 + i, 101, 9));
        ASSERT_EQ(Faces().HoleCount(0), 2u);
        EXPECT_EQ(Faces().Hole(0, 1)[0].x, 6.0);
        double z = 0;
        EXPECT_FALSE(InterpolateZAtPoint({3, 3}, z)) << padding;
        ASSERT_TRUE(InterpolateZAtPoint({7, 7}, z));
        EXPECT_EQ(z, 2.0) << padding;
        ASSERT_TRUE(InterpolateZAtPoint({5, 5.5}, z));
        EXPECT_EQ(z, 1.0) << padding;
        ASSERT_TRUE(InterpolateZAtPoint({100.25, 100.5}, z) == (padding > 0));
    }
}

TEST_F(HeightEngineTest, FacesAreKeptForTheSameModelAndReadAgainWhenItChanges)
{
    API_Element mesh = PlaneMesh();
    auto heightAt = [&](const API_Element& terrain, const char* failing) {
        if (failing != nullptr) host.Failures().FailNthCall(failing, 1, APIERR_GENERAL);
        TQ_List<TQ_Coord3DLong> list = PointList({{2, 7}});
        const TerrainHeights result = CalcZOnTriangles(terrain, list);
        host.Failures().Reset();
        return result.AllAnswered() ? list[0].z : -1.0;
    };
    EXPECT_NEAR(heightAt(mesh, nullptr), 5.0 + Plane(2, 7), 1e-9);
    // The same model again: nothing is read, so a failing read does not show.
    EXPECT_NEAR(heightAt(mesh, "HostGet3DComponent body"), 5.0 + Plane(2, 7), 1e-9);

    // The mesh raised: its faces are read again.
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    mask.header.type = API_MeshID;
    mask.mesh.level = 1;
    mesh.mesh.level = 4.0;
    ASSERT_EQ(HostChangeElement(&mesh, &mask, nullptr, 0, true), NoError);
    EXPECT_EQ(heightAt(mesh, "HostGet3DComponent body"), -1.0);
    EXPECT_NEAR(heightAt(mesh, nullptr), 6.0 + Plane(2, 7), 1e-9);

    // A copy of the record from before the change still meets the new model.
    API_Element stale = mesh;
    mesh.mesh.level = 3.0;
    ASSERT_EQ(HostChangeElement(&mesh, &mask, nullptr, 0, true), NoError);
    EXPECT_NEAR(heightAt(stale, nullptr), 5.0 + Plane(2, 7), 1e-9);

    // The story moved: the model changed though the record did not.
    host.Elements().SetStories(0, {7.0});
    EXPECT_NEAR(heightAt(mesh, nullptr), 10.0 + Plane(2, 7), 1e-9);

    // A probe cuts the model and gives it back: still the same heights.
    {
        BaseCls marker;
        marker.terrainElement = mesh;
        double z = 0;
        ASSERT_TRUE(ProbeTerrainHeight(marker, {2, 7}, z));
        EXPECT_NEAR(z, 10.0 + Plane(2, 7), 1e-9);
    }
    EXPECT_NEAR(heightAt(mesh, nullptr), 10.0 + Plane(2, 7), 1e-9);
    // Faces dropped: read again.
    ReleaseHeightPolys();
    EXPECT_EQ(heightAt(mesh, "HostGet3DComponent body"), -1.0);
    ExpectNoLeaks();
}

TEST_F(HeightEngineTest, PointOnASharedEdgeBelongsToTheFaceOnItsPlusXOrPlusYSide)
{
    // Two steps of different heights meet along x = 5 and along y = 5; the
    // set lists the face that must not answer first.
    auto fill = [](double x0, double y0, double x1, double y1, double z) {
        Faces().Push(Ring({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}));
    };
    for (int padding : {0, 100}) {
        ReleaseHeightPolys();
        fill(0, 0, 5, 4, 1);    // left
        fill(5, 0, 10, 4, 2);   // right
        fill(0, 5, 4, 4.5, 3);  // below, given clockwise
        fill(0, 5, 4, 10, 4);   // above
        // Far-away faces make the set large enough for the face grid.
        for (int i = 0; i < padding; ++i) fill(100 + i, 100, 100.5 + i, 101, 9);
        double z = 0;
        ASSERT_TRUE(InterpolateZAtPoint({5, 2}, z));
        EXPECT_EQ(z, 2.0) << padding;
        ASSERT_TRUE(InterpolateZAtPoint({2, 5}, z));
        EXPECT_EQ(z, 4.0) << padding;
        ASSERT_TRUE(InterpolateZAtPoint({5, 0}, z));  // a shared vertex: the first face
        EXPECT_EQ(z, 1.0) << padding;
        EXPECT_FALSE(InterpolateZAtPoint({4.5, 7}, z));
    }

    // The ridge: both faces give the ridge's height, the right one answers.
    ReleaseHeightPolys();
    const API_Element ridge = RidgeMesh();
    ASSERT_TRUE(BuildHeightPolys(ridge));
    Int32 left = 0, right = 0;
    for (UInt32 f = 0; f < Faces().GetSize(); ++f) {
        const RingView contour = Faces().Contour(f);
        double xmin = 1e9, xmax = -1e9;
        for (const API_Coord3D& v : contour) {
            xmin = std::min(xmin, v.x);
            xmax = std::max(xmax, v.x);
        }
        if (!PointInContour(contour, {5, 2})) continue;
        (xmin >= 5 ? right : left)++;
    }
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 1);
    double z = 0;
    ASSERT_TRUE(InterpolateZAtPoint({5, 2}, z));
    EXPECT_NEAR(z, 10.0, 1e-12);
    ASSERT_TRUE(InterpolateZAtPoint({2.5, 1}, z));
    EXPECT_NEAR(z, 5.0, 1e-12);
}

TEST_F(HeightEngineTest, FaceGridGivesTheSameAnswersAsTheWalkThroughTheSet)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coord(0, 100), height(0, 30);
    MeshShape shape;
    shape.contours = {Square(0, 0, 100, 100, 5), Square(30, 30, 45, 60, 5)};
    for (int i = 0; i < 400; ++i) {
        const double x = coord(random), y = coord(random);
        if (x > 29 && x < 46 && y > 29 && y < 61) continue;
        shape.levelLines.push_back({{x, y, height(random)}});
    }
    const API_Element mesh = CreateMesh(shape);
    ASSERT_TRUE(BuildHeightPolys(mesh));
    ASSERT_GT(Faces().GetSize(), 500u);

    // Random points, the vertices and the middles of the edges, and points off the terrain.
    std::vector<API_Coord> points;
    for (int i = 0; i < 3000; ++i)
        points.push_back({coord(random) * 1.1 - 5, coord(random) * 1.1 - 5});
    for (UInt32 f = 0; f < Faces().GetSize(); f += 3) {
        const RingView c = Faces().Contour(f);
        points.push_back({c[0].x, c[0].y});
        points.push_back({(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2});
    }
    for (const API_Coord& p : points) {
        // The walk, face by face in set order.
        bool expected = false;
        double expectedZ = 0;
        for (UInt32 f = 0; f < Faces().GetSize(); ++f) {
            const RingView contour = Faces().Contour(f);
            bool vertex = false;
            for (const API_Coord3D& v : contour)
                if (!vertex && std::fabs(v.x - p.x) < 1e-7 && std::fabs(v.y - p.y) < 1e-7) {
                    vertex = true;
                    expectedZ = v.z;
                }
            if (vertex || PointInContour(contour, p)) {
                if (!vertex) expectedZ = PlaneZAt(contour[0], contour[1], contour[2], p);
                expected = true;
                break;
            }
        }
        double z = -1;
        ASSERT_EQ(InterpolateZAtPoint(p, z), expected) << p.x << " " << p.y;
        if (expected) {
            EXPECT_EQ(z, expectedZ) << p.x << " " << p.y;
        }
    }
}

// On a large terrain the heights of a few points read only the faces near
// them (far apart, as a yard's corners, not the faces between them), and
// give what a read of every face gives, bit for bit: on edges and vertices
// the model's order still picks the face, and a point off the terrain still
// takes the outline's height.
TEST_F(HeightEngineTest, HeightsOfAFewPointsReadTheirFacesOnlyAndAnswerAsAWholeRead)
{
    std::mt19937 random(23);
    std::uniform_real_distribution<double> height(0, 30);
    MeshShape shape;
    shape.contours = {Square(0, 0, 120, 120, 5)};
    // A jittered grid: some 29,000 faces, above the whole read's limit.
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    for (int i = 1; i < 120; ++i)
        for (int j = 1; j < 120; ++j)
            shape.levelLines.push_back({{i + jitter(random), j + jitter(random), height(random)}});
    const API_Element mesh = CreateMesh(shape);

    // Whole: the faces' vertices and edge middles near two spots, random
    // points there, and points on and off the outline.
    ASSERT_TRUE(BuildHeightPolys(mesh));
    const UInt32 whole = Faces().GetSize();
    ASSERT_GT(whole, 28000u);
    std::vector<std::vector<API_Coord>> batches(3);
    for (UInt32 f = 0; f < whole; ++f) {
        const RingView c = Faces().Contour(f);
        for (const size_t b : {size_t(0), size_t(2)}) {
            const double x0 = b == 0 ? 40 : 100, y0 = b == 0 ? 50 : 0;
            if (c[0].x < x0 || c[0].x > x0 + 8 || c[0].y < y0 || c[0].y > y0 + 8) continue;
            batches[b].push_back({c[0].x, c[0].y});
            batches[b].push_back({(c[0].x + c[1].x) / 2, (c[0].y + c[1].y) / 2});
        }
    }
    std::uniform_real_distribution<double> offset(0, 8);
    for (int i = 0; i < 200; ++i) batches[0].push_back({40 + offset(random), 50 + offset(random)});
    for (const API_Coord& p : std::vector<API_Coord>{{104, 0}, {120, 3}, {107, -2}, {121, 6}})
        batches[2].push_back(p);
    batches[1] = {{10.25, 10.5}, {110.5, 10.25}, {110.75, 110.5}, {10.5, 110.75}};
    struct Answer {
        std::vector<double> z;
        std::vector<Int32> unanswered;
        Int32 off = 0;
    };
    const auto heights = [&](const std::vector<API_Coord>& points) {
        TQ_List<TQ_Coord3DLong> list = PointList(points);
        const TerrainHeights result = CalcZOnTriangles(mesh, list);
        EXPECT_TRUE(result.ok);
        Answer answer;
        for (Int32 k = 0; k < result.unanswered.Count(); ++k)
            answer.unanswered.push_back(result.unanswered[k]);
        answer.off = KeepOutlineHeights(list, result);
        for (Int32 i = 0; i < list.Count(); ++i) answer.z.push_back(list[i].z);
        return answer;
    };
    std::vector<Answer> expected;
    for (const auto& batch : batches) expected.push_back(heights(batch));
    ASSERT_EQ(expected[2].off, 2);

    ReleaseHeightPolys();
    for (size_t b = 0; b < batches.size(); ++b) {
        const Answer near = heights(batches[b]);
        EXPECT_EQ(near.z, expected[b].z) << b;
        EXPECT_EQ(near.unanswered, expected[b].unanswered) << b;
        EXPECT_EQ(near.off, expected[b].off) << b;
        // The first spot and the corners are read alone; the off-terrain
        // points of the last need the whole outline.
        if (b < 2) {
            EXPECT_LT(Faces().GetSize(), whole / 20);
        }
    }
    EXPECT_EQ(Faces().GetSize(), whole);
}

TEST_F(HeightEngineTest, HeightsNewWritesBothListsWithFiveTimingLines)
{
    UInt64 now = 1'000'000'000;
    host.Reports().SetClock([&now] { return now += 1'600'000; });  // 1.6 ms a reading
    BaseRSWCls road;
    road.terrainElement = PlaneMesh();
    road.edgePointsB.Insert({1, 2, 0, 7}, -1);
    road.edgePointsB.Insert({20, 2, 0, 8}, -1);
    {
        const EdgeHeights result = HeightsNew(road);
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.unansweredA.Count(), 0);
        ASSERT_EQ(result.unansweredB.Count(), 1);
        EXPECT_EQ(result.unansweredB[0], 1);
    }
    EXPECT_NEAR(road.edgePointsB[0].z, 5 + Plane(1, 2), 1e-9);
    EXPECT_EQ(road.edgePointsB[1].z, 0.0);
    EXPECT_EQ(road.edgePointsB[1].tag, 8);
    const std::vector<std::string> lines = ReportTexts(host);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "--- In HeightsNew - first loop: 1");
    EXPECT_EQ(lines[1], "--- In HeightsNew - second loop: 3");
    EXPECT_EQ(lines[2].rfind("Insidechecks per hit: ", 0), 0u);
    EXPECT_EQ(lines[3], "--- In HeightsNew - heightspoly2: 4");
    EXPECT_EQ(lines[4], "--- In HeightsNew - third loop: 6");
    EXPECT_EQ(lines[5], "--- In HeightsNew - fourth loop: 8");

    // A terrain that cannot be read: 0 after the first two lines.
    host.Reports().ClearReport();
    road.edgePointsA.Insert({1, 1, 0, 0}, -1);
    road.terrainElement.header.guid.time ^= 0x5A5A;
    EXPECT_FALSE(HeightsNew(road).ok);
    EXPECT_EQ(ReportTexts(host).size(), 2u);
    EXPECT_EQ(road.edgePointsA[0].z, 0.0);

    BaseCls curb;
    curb.terrainElement = PlaneMesh();
    curb.pathPoints3D.Insert({3, 7, 0, 0}, -1);
    ASSERT_TRUE(ComputeTerrainHeights(curb).AllAnswered());
    EXPECT_NEAR(curb.pathPoints3D[0].z, 5 + Plane(3, 7), 1e-9);
}

TEST_F(HeightEngineTest, OffTerrainPointsAreListedByEveryResult)
{
    {
        BaseRSWCls road;
        road.terrainElement = PlaneMesh();
        for (const API_Coord& p : std::vector<API_Coord>{{30, 1}, {1, 1}, {-4, 2}})
            road.edgePointsA.Insert({p.x, p.y, 0, 0}, -1);
        for (const API_Coord& p : std::vector<API_Coord>{{2, 2}, {5, 5}})
            road.edgePointsB.Insert({p.x, p.y, 0, 0}, -1);
        const EdgeHeights edges = HeightsNew(road);
        ASSERT_TRUE(edges.ok);
        EXPECT_FALSE(edges.AllAnswered());
        ASSERT_EQ(edges.unansweredA.Count(), 2);
        EXPECT_EQ(edges.unansweredA[0], 0);
        EXPECT_EQ(edges.unansweredA[1], 2);
        ASSERT_EQ(edges.unansweredB.Count(), 1);
        EXPECT_EQ(edges.unansweredB[0], 1);  // in the hole

        BaseCls curb;
        curb.terrainElement = road.terrainElement;
        curb.pathPoints3D.Insert({3, 7, 0, 0}, -1);
        curb.pathPoints3D.Insert({3, 70, 0, 0}, -1);
        const TerrainHeights path = ComputeTerrainHeights(curb);
        ASSERT_TRUE(path.ok);
        ASSERT_EQ(path.unanswered.Count(), 1);
        EXPECT_EQ(path.unanswered[0], 1);
        EXPECT_EQ(curb.pathPoints3D[1].z, 0.0);

        // Memory running out anywhere, also while listing the points: a
        // failure, with the points as they were.
        for (int nth = 1;; ++nth) {
            ASSERT_LT(nth, 100000);
            TQ_List<TQ_Coord3DLong> list = PointList({{1, 1}, {30, 30}, {40, 40}});
            host.Mem().FailNthAllocation(nth);
            const TerrainHeights result = CalcZOnTriangles(curb.terrainElement, list);
            host.Mem().FailNthAllocation(0);
            if (result.ok) {
                EXPECT_EQ(result.unanswered.Count(), 2);
                break;
            }
            for (Int32 i = 0; i < list.Count(); ++i) EXPECT_EQ(list[i].z, -99.0) << nth;
        }
    }
    ExpectNoLeaks();
}

TEST_F(HeightEngineTest, ProbeGivesTheInterpolatedHeightAndLeavesNothingBehind)
{
    {
        BaseCls marker;
        marker.terrainElement = RidgeMesh();
        marker.terrainMinZ = -7;
        marker.terrainMaxZ = 77;
        const size_t elements = host.Elements().ElementCount();
        ASSERT_TRUE(BuildHeightPolys(marker.terrainElement));

        const std::vector<API_Coord> points = {{0, 4},     {5, 4},    {5, 2},  {2.5, 3.5},
                                               {7.3, 1.9}, {1, 0.75}, {9.5, 3}};
        for (const API_Coord& p : points) {
            double expected = 0, z = -1;
            ASSERT_TRUE(InterpolateZAtPoint(p, expected));
            ASSERT_TRUE(TerrainHeightAt(marker, p, z)) << p.x << " " << p.y;
            EXPECT_NEAR(z, expected, 1e-9) << p.x << " " << p.y;
        }
        EXPECT_EQ(host.Elements().ElementCount(), elements);
        EXPECT_TRUE(host.Models().Links().empty());
        EXPECT_EQ(marker.terrainMinZ, -7.0);
        EXPECT_EQ(marker.terrainMaxZ, 77.0);

        // The probe square lies right of and below the point: at the lower
        // border no terrain is under it, and off the terrain nothing is found.
        for (const API_Coord& p : std::vector<API_Coord>{{3, 0}, {20, 2}, {10, 2}}) {
            double z = -1;
            EXPECT_FALSE(ProbeTerrainHeight(marker, p, z)) << p.x << " " << p.y;
            EXPECT_EQ(z, 0.0);
        }
        EXPECT_EQ(host.Elements().ElementCount(), elements);
    }
    ExpectNoLeaks();
}

TEST_F(HeightEngineTest, ProbeWorksWithThe3DWindowCurrent)
{
    {
        BaseCls marker;
        marker.terrainElement = RidgeMesh();
        const size_t elements = host.Elements().ElementCount();
        ASSERT_TRUE(BuildHeightPolys(marker.terrainElement));
        BringToFront(APIWind_3DModel);

        double expected = 0, z = -1;
        ASSERT_TRUE(InterpolateZAtPoint({2.5, 3.5}, expected));
        ASSERT_TRUE(TerrainHeightAt(marker, {2.5, 3.5}, z));
        EXPECT_NEAR(z, expected, 1e-9);

        ElementBody3D body;
        TQ_List<TQ_Coord3DLong> probe =
            PointList({{0.5, 2}, {1, 2}, {1, 1.5}, {0.5, 1.5}, {0.5, 2}});
        EXPECT_TRUE(ProbeMeshVertices(body, marker.terrainElement, probe));

        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        EXPECT_EQ(host.Elements().ElementCount(), elements);
    }
    ExpectNoLeaks();
}

TEST_F(HeightEngineTest, ProbeStepsThatFailStillRemoveTheSlab)
{
    BaseCls marker;
    marker.terrainElement = RidgeMesh();
    const size_t elements = host.Elements().ElementCount();
    for (const char* step :
         {"HostGetElementDefaults", "HostDatabase CABO", "HostCreateElement", "HostCreateSolidLink",
          "HostGetElement3DInfo", "HostGet3DComponent vert"}) {
        host.Failures().FailNthCall(step, 1, APIERR_GENERAL);
        double z = -1;
        EXPECT_FALSE(ProbeTerrainHeight(marker, {2, 2}, z)) << step;
        EXPECT_EQ(z, 0.0);
        EXPECT_EQ(host.Elements().ElementCount(), elements) << step;
        host.Failures().Reset();
    }
    // A link the host says it has already counts as made: the model is read.
    ElementBody3D body;
    // A square inside one face, clear of both diagonals the left half may have.
    TQ_List<TQ_Coord3DLong> probe = PointList({{0.5, 2}, {1, 2}, {1, 1.5}, {0.5, 1.5}, {0.5, 2}});
    host.Failures().FailNthCall("HostCreateSolidLink", 1, APIERR_LINKEXISTS);
    double minZ = 0, maxZ = 0;
    host.Log().Clear();
    ProbeMeshHeights(body, marker.terrainElement, probe, minZ, maxZ);
    bool read = false;
    for (const std::string& line : host.Log().Lines())
        read = read || line.rfind("HostGetElement3DInfo", 0) == 0;
    EXPECT_TRUE(read);
    EXPECT_EQ(host.Elements().ElementCount(), elements);

    // ProbeMeshVertices hands back the cut terrain: its top and base but the last vertex.
    ASSERT_TRUE(ProbeMeshVertices(body, marker.terrainElement, probe));
    Int32 top = 0;
    for (Int32 i = 0; i < body.vertices.Count(); ++i) top += body.vertices[i].z > -1;
    EXPECT_EQ(top, 4);
    EXPECT_EQ(body.vertices.Count(), 4 + 3);
    EXPECT_EQ(host.Elements().ElementCount(), elements);

    // An open probe polygon is refused.
    TQ_List<TQ_Coord3DLong> open = PointList({{0.5, 2}, {1, 2}, {1, 1.5}, {0.5, 1.5}});
    EXPECT_FALSE(ProbeMeshVertices(body, marker.terrainElement, open));
}

TEST_F(HeightEngineTest, ProbeBaseAndHeightsFromTheKeptVertices)
{
    ElementBody3D body;
    for (API_Coord3D v : std::vector<API_Coord3D>{
             {0, 0, -5}, {0, 0, 3}, {0, 0, 4}, {1, 0, 2}, {1, 0, -5}, {2, 2, 6}})
        body.vertices.Insert(v, -1);
    double minZ = 0, maxZ = 0;
    DropProbeBase(body, minZ, maxZ);
    EXPECT_EQ(body.vertices.Count(), 4);
    EXPECT_EQ(minZ, 2.0);
    EXPECT_EQ(maxZ, 6.0);
    TQ_List<TQ_Coord3DLong> probe = PointList({{0, 0}, {1, 0}, {5, 5}, {0, 0}});
    EXPECT_TRUE(AssignProbeHeights(body, probe, minZ));
    EXPECT_EQ(probe[0].z, 4.0);  // the highest at the point
    EXPECT_EQ(probe[1].z, 2.0);
    EXPECT_EQ(probe[2].z, 2.0);  // no vertex: the lowest kept z
    EXPECT_EQ(probe[3].z, 4.0);  // the closing point follows the first

    // Only base left: nothing kept, 0 and 0, and no success.
    ElementBody3D flat;
    flat.vertices.Insert({0, 0, 1}, -1);
    flat.vertices.Insert({1, 0, 1}, -1);
    DropProbeBase(flat, minZ, maxZ);
    EXPECT_EQ(flat.vertices.Count(), 0);
    EXPECT_EQ(minZ, 0.0);
    EXPECT_EQ(maxZ, 0.0);
    EXPECT_FALSE(AssignProbeHeights(flat, probe, minZ));
    EXPECT_EQ(probe[0].z, 0.0);
}

TEST_F(HeightEngineTest, PlaneAndRingHelpers)
{
    EXPECT_DOUBLE_EQ(PlaneZAt({0, 0, 1}, {2, 0, 2}, {0, 4, 3}, {1, 2}), 2.5);
    const API_Coord3D c = CrossProduct3D({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(c.z, 1.0);
    const GS::Array<API_Coord3D> ccw = Ring({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 0}});
    EXPECT_EQ(NewellNormal(ccw).z, 12.0);
    EXPECT_FALSE(PointInContour(GS::Array<API_Coord3D>(), {0, 0}));
    EXPECT_TRUE(PointInContour(ccw, {0, 1}));   // the left edge: the face to its +x side
    EXPECT_FALSE(PointInContour(ccw, {2, 1}));  // the right edge belongs to the next face
    EXPECT_TRUE(PointInContour(ccw, {1, 0}));   // the bottom edge: the face above
    EXPECT_FALSE(PointInContour(ccw, {1, 3}));

    host.Elements().SetStories(-1, {-3.0, 0.0, 3.5});
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.story = 1;
    EXPECT_EQ(GetElementStoryLevel(element), 3.5);
    element.header.story = 4;
    EXPECT_EQ(GetElementStoryLevel(element), 1.79769313486231e308);
    ExpectNoLeaks();
}

// In national coordinates, points half a millimetre either side of every
// inner edge: the probe's sliver in the near triangle still gives the corner.
TEST_F(HeightEngineTest, ProbeBesideAnInnerEdgeInNationalCoordinates)
{
    const double x0 = 500000, y0 = 6500000;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(0.5, 49.5), height(100, 110);
    MeshShape shape;
    shape.contours = {
        {{x0, y0, 100}, {x0 + 50, y0, 101}, {x0 + 50, y0 + 50, 102}, {x0, y0 + 50, 103}}};
    for (int i = 0; i < 200; ++i)
        shape.levelLines.push_back({{x0 + at(rng), y0 + at(rng), height(rng)}});
    BaseCls marker;
    marker.terrainElement = CreateMesh(shape);
    const auto surface = host.Models().SurfaceOf(marker.terrainElement.header.guid);
    ASSERT_NE(surface, nullptr);
    const auto heightAt = [&](const API_Coord& p, double& z) {
        for (const auto& t : surface->triangles) {
            const API_Coord3D& a = surface->vertices[size_t(t[0])];
            const API_Coord3D& b = surface->vertices[size_t(t[1])];
            const API_Coord3D& c = surface->vertices[size_t(t[2])];
            const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            const double l1 = ((p.x - a.x) * (c.y - a.y) - (c.x - a.x) * (p.y - a.y)) / d;
            const double l2 = ((b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y)) / d;
            if (l1 < -1e-12 || l2 < -1e-12 || l1 + l2 > 1 + 1e-12) continue;
            z = a.z + l1 * (b.z - a.z) + l2 * (c.z - a.z);
            return true;
        }
        return false;
    };
    int tried = 0, wrong = 0;
    for (double side : {0.0005, -0.0005}) {
        for (const auto& e : surface->edges) {
            const API_Coord3D& a = surface->vertices[size_t(e[0])];
            const API_Coord3D& b = surface->vertices[size_t(e[1])];
            const double length = std::hypot(b.x - a.x, b.y - a.y);
            const API_Coord p{(a.x + b.x) / 2 - side * (b.y - a.y) / length,
                              (a.y + b.y) / 2 + side * (b.x - a.x) / length};
            double expected = 0, z = -1;
            // Beside the outline the square may hang off the terrain.
            if (!heightAt(p, expected) || !heightAt({p.x + 0.5, p.y - 0.5}, z)) continue;
            ++tried;
            if (!TerrainHeightAt(marker, p, z) || std::fabs(z - expected) > 1e-6) ++wrong;
        }
    }
    EXPECT_GT(tried, 1000);
    EXPECT_EQ(wrong, 0);
}

}  // namespace LV_TEST_UNIT
