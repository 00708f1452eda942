#include "terrain/Model3D.h"

#include <cmath>
#include <set>

#include "APIErrors.h"
#include "APIOperations.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimReport.h"

namespace LV_TEST_UNIT {

class ElementBody3DTest : public HostTest {
protected:
    // z = 0.5 x on a 4 by 4 square with a level point inside; the bottom 1
    // below the lowest point.
    API_Element SlopedMesh(double skirtLevel = 1.0)
    {
        MeshShape shape;
        shape.contours = {{{0, 0, 0}, {4, 0, 2}, {4, 4, 2}, {0, 4, 0}}};
        shape.levelLines = {{{1, 3, 0.5}}};
        shape.skirtLevel = skirtLevel;
        return CreateMesh(shape);
    }
};

TEST_F(ElementBody3DTest, TerrainModelKeepsTheTopFacesAsClosedRings)
{
    const API_Element mesh = SlopedMesh();
    ElementBody3D model;
    ASSERT_TRUE(model.ReadTerrainModel(mesh));
    EXPECT_EQ(model.element.header.guid, mesh.header.guid);
    ASSERT_EQ(model.bodies.Count(), 1);
    EXPECT_EQ(model.bodies[0].body.polygonCount, 4 + 4 + 1);  // top, skirt, bottom
    EXPECT_EQ(model.bodies[0].vertices.Count(), 0);
    ASSERT_EQ(model.polygons.Count(), 4);
    ASSERT_EQ(model.polygonPointCounts.Count(), 4);
    for (Int32 p = 0; p < model.polygons.Count(); ++p) {
        const TQ_Poly3D& ring = model.polygons[p];
        ASSERT_EQ(ring.Count(), 4);
        EXPECT_EQ(model.polygonPointCounts[p], 4);
        EXPECT_EQ(ring[0].x, ring[3].x);
        EXPECT_EQ(ring[0].y, ring[3].y);
        for (Int32 i = 0; i < 3; ++i) EXPECT_NEAR(ring[i].z, 0.5 * ring[i].x, 1e-12);
    }

    // Every reader shows the progress window, closed at the end.
    EXPECT_FALSE(host.Reports().ProgressOpen());
    const auto& phases = host.Reports().Phases();
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0].title, "Lomvandor");
    EXPECT_EQ(phases[0].text, "No Title");
    EXPECT_EQ(phases[0].maximum, 9);
    EXPECT_EQ(phases[0].lastValue, 9);
    EXPECT_EQ(phases[1].maximum, 18);  // the thinning's two passes
    EXPECT_EQ(phases[1].steps, 18);

    model.ComputeFaceSlopes();
    ASSERT_EQ(model.slopes.Count(), 4);
    for (Int32 p = 0; p < 4; ++p) EXPECT_NEAR(model.slopes[p], std::atan(0.5), 1e-12);

    model.Clear();
    EXPECT_EQ(model.polygons.Count(), 0);
    EXPECT_EQ(model.bodies.Count(), 0);
    EXPECT_NE(model.polygons.Handle(), nullptr);

    // With the bottom at the surface's lowest point, the faces that touch it
    // with a single vertex go with the base: of the four faces round the
    // level point only the one on the right side stays.
    const API_Element low = SlopedMesh(0.0);
    ASSERT_TRUE(model.ReadTerrainModel(low));
    ASSERT_EQ(model.polygons.Count(), 1);
    for (Int32 i = 0; i < 4; ++i) EXPECT_GT(model.polygons[0][i].z, 0.0);
}

TEST_F(ElementBody3DTest, SlopeIsTheSameWhicheverWayAFaceRuns)
{
    ElementBody3D model;
    const std::vector<std::vector<API_Coord3D>> faces = {
        {{0, 0, 0}, {1, 0, 1}, {0, 1, 0}},  // counter-clockwise, 45 degrees
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}},  // the same, clockwise
        {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}},  // horizontal
    };
    for (const auto& face : faces) {
        TQ_Poly3D ring;
        for (const API_Coord3D& v : face) ring.Insert(v, -1);
        ring.Insert(face[0], -1);
        model.polygons.Insert(ring, -1);
    }
    model.ComputeFaceSlopes();
    ASSERT_EQ(model.slopes.Count(), 3);
    EXPECT_NEAR(model.slopes[0], std::atan(1.0), 1e-12);
    EXPECT_NEAR(model.slopes[1], std::atan(1.0), 1e-12);
    EXPECT_EQ(model.slopes[2], 0.0);
}

TEST_F(ElementBody3DTest, FailedReadsAndFacesWithHolesEndTheReaderWithTheWindowClosed)
{
    const API_Element mesh = SlopedMesh();
    for (const char* kind :
         {"HostGet3DComponent body", "HostGet3DComponent pgon", "HostGet3DComponent pedg",
          "HostGet3DComponent edge", "HostGet3DComponent vert"}) {
        host.Failures().FailNthCall(kind, 1, APIERR_GENERAL);
        ElementBody3D model;
        EXPECT_FALSE(model.ReadTerrainModel(mesh)) << kind;
        EXPECT_FALSE(host.Reports().ProgressOpen()) << kind;
        host.Failures().Reset();
    }
    // The bottom of a mesh with a hole has two rings; the reader asks for edge 0.
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 1), Square(1, 1, 2, 2, 1)};
    const API_Element holed = CreateMesh(shape);
    {
        ElementBody3D model;
        EXPECT_FALSE(model.ReadTerrainModel(holed));
        EXPECT_FALSE(host.Reports().ProgressOpen());
    }
    ExpectNoLeaks();
}

TEST_F(ElementBody3DTest, ExportKeepsTheVerticesOfEdgesAboveTheLowestLevel)
{
    const API_Element mesh = SlopedMesh(0.0);
    // A linked element that leaves a vertex no edge uses in the model.
    API_Element spot{};
    spot.header.type = API_HotspotID;
    ASSERT_EQ(HostGetElementDefaults(&spot, nullptr), NoError);
    ASSERT_EQ(HostCreateElement(&spot, nullptr), NoError);
    host.Models().SetOperatorEffect(spot.header.guid, [](sim::ElementModel& target) {
        target.bodies[0].vertices.push_back({9, 9, 9});
    });
    ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, spot.header.guid, APISolid_Add, 1), NoError);

    ElementBody3D model;
    TQ_List<API_Coord3D> out;
    out.Insert({7, 7, 7}, -1);
    ASSERT_TRUE(ReadModelForExport(model, mesh, out));
    // The top vertices above the lowest level (z 0, where the bottom lies).
    std::set<std::pair<double, double>> kept;
    for (Int32 i = 0; i < out.Count(); ++i) kept.insert({out[i].x, out[i].y});
    EXPECT_EQ(kept, (std::set<std::pair<double, double>>{{4, 0}, {4, 4}, {1, 3}}));
    EXPECT_EQ(out.Count(), 3);
    ASSERT_EQ(model.bodies.Count(), 1);
    EXPECT_EQ(model.bodies[0].edges.Count(), 0);
    EXPECT_FALSE(host.Reports().ProgressOpen());

    host.Failures().FailNthCall("HostGet3DComponent edge", 2, APIERR_GENERAL);
    ElementBody3D failing;
    EXPECT_FALSE(ReadModelForExport(failing, mesh, out));
    EXPECT_FALSE(host.Reports().ProgressOpen());
}

TEST_F(ElementBody3DTest, ThinningDropsLooseAndLowestVertices)
{
    MeshBody body;
    for (API_VertType v : std::vector<API_VertType>{
             {{}, 0, 0, 1}, {{}, 1, 0, 1.00000005}, {{}, 2, 0, 3}, {{}, 3, 0, 4}})
        body.vertices.Insert(v, -1);
    body.edges.Insert({{}, 1, 3}, -1);
    body.edges.Insert({{}, 3, 2}, -1);
    DropLooseVertices(body);  // vertex 4 is loose
    EXPECT_EQ(body.vertices.Count(), 3);
    EXPECT_EQ(body.edges.Count(), 0);
    DropLowestVertices(body);  // 1 and 1.00000005 are one level
    ASSERT_EQ(body.vertices.Count(), 1);
    EXPECT_EQ(body.vertices[0].z, 3.0);

    // A body whose vertices all lie on one level keeps none.
    MeshBody flat;
    flat.vertices.Insert({{}, 0, 0, 2}, -1);
    flat.vertices.Insert({{}, 1, 0, 2}, -1);
    DropLowestVertices(flat);
    EXPECT_EQ(flat.vertices.Count(), 0);
}

TEST_F(ElementBody3DTest, ReadEdgeEndsRunsBackwardsForIndexesBelowOne)
{
    const API_Element mesh = SlopedMesh();
    API_ElemInfo3D info{};
    ASSERT_EQ(HostGetElement3DInfo(mesh.header, &info), NoError);
    API_Component3D c{};
    c.header.typeID = API_BodyID;
    c.header.index = info.firstBody;
    ASSERT_EQ(HostGet3DComponent(&c), NoError);
    API_Coord3D a, b, ra, rb;
    ASSERT_TRUE(ReadEdgeEnds(1, a, b));
    ASSERT_TRUE(ReadEdgeEnds(-1, ra, rb));
    EXPECT_EQ(a.x, rb.x);
    EXPECT_EQ(b.y, ra.y);
    EXPECT_FALSE(ReadEdgeEnds(0, a, b));
    EXPECT_FALSE(ReadEdgeEnds(100000, a, b));
}

}  // namespace LV_TEST_UNIT
