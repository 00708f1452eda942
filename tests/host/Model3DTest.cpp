/*
 * Checks the 3D bodies the simulated host builds for meshes and slabs, and the boxes, volumes,
 * face lists and solid links that go with them. Most tests make an element through the host's
 * calls, ask for its range of bodies, and read a body component by component into a ReadBody,
 * whose faces and normals are then compared with values worked out here. Components are numbered
 * within the body read last, so a body has to be read before its vertices, edges, faces or
 * vectors. Other tests change, delete, undo, link or grade an element and read it again, to see
 * that a kept surface or model is neither stale nor lost. Where box and vertices, or vector and
 * face, must come from the same arithmetic, the comparison is exact and not within a tolerance.
 */
#include "Model3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "API3D.h"
#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimReport.h"
#include "SiteFixture.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"

namespace LV_TEST_UNIT {

namespace {

// A body as the add-on reads it through the component interface.
struct ReadBody {
    std::vector<API_Coord3D> vertices;
    // The two ends of each edge as vertex indices from 1, so 1 has to be taken off before looking
    // into vertices.
    std::vector<std::array<Int32, 2>> edges;
    // Each face: its rings of vertex indices (from 1) and its normal.
    std::vector<std::vector<std::vector<Int32>>> faces;
    // One per face, in the order of faces, with the sign of the face's normal index already
    // applied.
    std::vector<API_Coord3D> normals;
};

// Clears the whole component first, so that nothing from an earlier read can pass for an answer.
// Only the kind and the index go in. Any kind but a body is looked up in the body read last, so
// the order of calls matters to every caller.
GSErrCode Read(Int32 kind, Int32 index, API_Component3D* c)
{
    std::memset(c, 0, sizeof *c);
    c->header.typeID = kind;
    c->header.index = index;
    return HostGet3DComponent(c);
}

// Reads vertices and edges before the faces, because a face names its edges and an edge its
// vertices. Failed reads are reported without stopping the walk. It leaves bodyIndex as the body
// read last, and callers go on to read its faces and vectors.
ReadBody ReadWholeBody(Int32 bodyIndex)
{
    ReadBody body;
    API_Component3D c;
    EXPECT_EQ(Read(API_BodyID, bodyIndex, &c), NoError);
    // Copied out, since the reads below reuse c and overwrite the counts.
    const API_BodyType counts = c.body;
    for (Int32 v = 1; v <= counts.vertexCount; ++v) {
        EXPECT_EQ(Read(API_VertID, v, &c), NoError);
        body.vertices.push_back({c.vert.x, c.vert.y, c.vert.z});
    }
    for (Int32 e = 1; e <= counts.edgeCount; ++e) {
        EXPECT_EQ(Read(API_EdgeID, e, &c), NoError);
        body.edges.push_back({c.edge.vertex1, c.edge.vertex2});
    }
    for (Int32 p = 1; p <= counts.polygonCount; ++p) {
        EXPECT_EQ(Read(API_PgonID, p, &c), NoError);
        const API_PgonType pgon = c.pgon;
        // The outline's ring is there from the start, and each edge index 0 opens another. Edge
        // indices 1, 2, 3, 0, 4, 5, 6 give two rings of three vertices.
        std::vector<std::vector<Int32>> rings(1);
        for (Int32 k = pgon.firstPedge; k <= pgon.lastPedge; ++k) {
            EXPECT_EQ(Read(API_PedgID, k, &c), NoError);
            const Int32 e = c.pedg.edgeIndex;
            if (e == 0) {
                rings.emplace_back();
                continue;
            }
            const auto& edge = body.edges[size_t(std::abs(e) - 1)];
            // Each edge adds the vertex it starts from in the direction it is walked. With edge 3
            // joining vertices 4 and 9, index 3 adds 4 and index -3 adds 9. The end is left to the
            // next edge, so no vertex is entered twice.
            rings.back().push_back(e > 0 ? edge[0] : edge[1]);
            // Consecutive edges of a ring meet.
            if (k < pgon.lastPedge && Read(API_PedgID, k + 1, &c) == NoError &&
                c.pedg.edgeIndex != 0) {
                // The read in the condition has overwritten c.pedg, which is why e was copied out
                // before. The last edge of a ring has no next one to compare, so its return to the
                // ring's start is not checked here.
                const Int32 n = c.pedg.edgeIndex;
                const auto& next = body.edges[size_t(std::abs(n) - 1)];
                EXPECT_EQ(e > 0 ? edge[1] : edge[0], n > 0 ? next[0] : next[1]);
            }
        }
        // A negative index means the vector turned round. Index -1 reads vector 1 and flips it,
        // which is how a bottom face shares the upward vector of the level triangles.
        EXPECT_EQ(Read(API_VectID, std::abs(pgon.normalIndex), &c), NoError);
        const double sign = pgon.normalIndex < 0 ? -1.0 : 1.0;
        body.normals.push_back({sign * c.vect.x, sign * c.vect.y, sign * c.vect.z});
        body.faces.push_back(rings);
    }
    return body;
}

// The bodies run from firstBody to lastBody, both included. If the call fails, the test is marked
// as failed and goes on with the zeros set here.
API_ElemInfo3D InfoOf(const API_Element& element)
{
    API_ElemInfo3D info{};
    EXPECT_EQ(HostGetElement3DInfo(element.header, &info), NoError);
    return info;
}

// Sums over the ring's sides to a vector along the face's normal, twice as long as the face's
// area. Its z is positive for a ring that runs counter-clockwise seen from above: the unit square
// (0,0), (1,0), (1,1), (0,1) at height 0 gives z = 2. It works for rings of any length, holes
// included.
API_Coord3D Newell(const ReadBody& body, const std::vector<Int32>& ring)
{
    API_Coord3D n{0, 0, 0};
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord3D& a = body.vertices[size_t(ring[i] - 1)];
        // The remainder joins the last vertex to the first, as the rings hold no closing vertex.
        const API_Coord3D& b = body.vertices[size_t(ring[(i + 1) % ring.size()] - 1)];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Makes a slab from open rings, the outline first and then its holes, and returns it with the guid
// its creation gave. The host wants each ring closed and counts coordinates from 1, so both are
// added here.
API_Element Slab(const std::vector<std::vector<API_Coord>>& rings)
{
    API_Element slab;
    std::memset(&slab, 0, sizeof slab);
    slab.header.type = API_SlabID;
    EXPECT_EQ(HostGetElementDefaults(&slab, nullptr), NoError);
    // Entry 0 of both lists is a filler, because the host's polygon lists start at 1. A single
    // triangle becomes 5 coordinates (filler, three corners, the first corner again), ends {0, 4}
    // and a polygon of 4 coordinates in 1 ring.
    std::vector<API_Coord> coords{{0, 0}};
    std::vector<Int32> ends{0};
    for (const auto& ring : rings) {
        // Running to ring.size() inclusive repeats the first corner at the end, which closes the
        // ring.
        for (size_t i = 0; i <= ring.size(); ++i) coords.push_back(ring[i % ring.size()]);
        ends.push_back(Int32(coords.size() - 1));
    }
    // The coordinate count leaves out the filler at 0. The last number is the count of arcs, none
    // here.
    slab.slab.poly = {Int32(coords.size() - 1), Int32(rings.size()), 0};
    slab.slab.thickness = 1;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The memo's lists are handles allocated here. They stay this function's own and are freed
    // after the create call, whether or not it succeeded.
    GSHandle c = BMAllocateHandle(GSSize(coords.size() * sizeof(API_Coord)), 0, 0);
    std::memcpy(*c, coords.data(), coords.size() * sizeof(API_Coord));
    GSHandle e = BMAllocateHandle(GSSize(ends.size() * sizeof(Int32)), 0, 0);
    std::memcpy(*e, ends.data(), ends.size() * sizeof(Int32));
    memo.coords = reinterpret_cast<API_Coord**>(c);
    memo.contourEnds = reinterpret_cast<Int32**>(e);
    EXPECT_EQ(HostCreateElement(&slab, &memo), NoError);
    BMKillHandle(&c);
    BMKillHandle(&e);
    return slab;
}

// The host's box of a mesh is exactly the box of the vertices its model gives.
void ExpectBoxOfVertices(const API_Box3D& box, const std::vector<API_Coord3D>& vertices)
{
    // Starts inside out, so that the first vertex sets all six sides.
    API_Box3D read{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const API_Coord3D& v : vertices) {
        read.xMin = std::min(read.xMin, v.x), read.xMax = std::max(read.xMax, v.x);
        read.yMin = std::min(read.yMin, v.y), read.yMax = std::max(read.yMax, v.y);
        read.zMin = std::min(read.zMin, v.z), read.zMax = std::max(read.zMax, v.z);
    }
    // Compared for equality on purpose: a box worked out from heights added up in another order
    // could differ in the last bit, and that counts as a failure.
    EXPECT_EQ(box.xMin, read.xMin);
    EXPECT_EQ(box.yMin, read.yMin);
    EXPECT_EQ(box.zMin, read.zMin);
    EXPECT_EQ(box.xMax, read.xMax);
    EXPECT_EQ(box.yMax, read.yMax);
    EXPECT_EQ(box.zMax, read.zMax);
}

// The cross product of a triangle's edges from its first corner.
API_Coord3D TriangleNormal(const ReadBody& body, const std::vector<Int32>& ring)
{
    // The ring must have at least three vertices; callers check the count first.
    const API_Coord3D& a = body.vertices[size_t(ring[0] - 1)];
    const API_Coord3D& b = body.vertices[size_t(ring[1] - 1)];
    const API_Coord3D& d = body.vertices[size_t(ring[2] - 1)];
    // Left at its full length. Callers take x and y both exactly 0 as a level triangle, which
    // holds when its three heights are equal, since each height difference is then 0. They divide
    // by the length themselves.
    return {(b.y - a.y) * (d.z - a.z) - (b.z - a.z) * (d.y - a.y),
            (b.z - a.z) * (d.x - a.x) - (b.x - a.x) * (d.z - a.z),
            (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)};
}

}  // namespace

// Adds to the host fixture what the cancel tests share. The tests reach the models through
// host.Models() and the elements through host.Elements().
class Model3DTest : public HostTest {
protected:
    // Opens the add-on's progress window on a phase of that text, which the
    // user cancels at its first step.
    void OpenPhaseCancelledAtOnce(const char* phase)
    {
        // The interface takes plain pointers, hence the const_casts below.
        const GS::UniString title("Lomvandor");
        const GS::UniString text(phase);
        Int16 phases = 1;
        Int32 maximum = 1;
        // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(
            HostInterface(APIIo_InitProcessWindow, const_cast<GS::UniString*>(&title), &phases),
            NoError);
        ASSERT_EQ(
            HostInterface(APIIo_SetNextProcessPhase, const_cast<GS::UniString*>(&text), &maximum),
            NoError);
        // Set last, once the window and its phase are there to be cancelled.
        host.Reports().CancelProgressAt(0);
    }
};

// Sorts the faces by the z of their normal into top, skirt and bottom, and checks count, winding
// and normal for each kind. The numbers follow from the plan: 4 outline corners, 4 hole corners
// and 2 level points make 10 top vertices, and the 8 border vertices appear again at the bottom.
TEST_F(Model3DTest, MeshBodyIsAClosedSolidWithUpwardTopAndBottomRingLast)
{
    // The story at 100 and the mesh's level of 10 put the base at 110. The heights in the shape
    // count from there, and the skirt goes 3 below it, to 107.
    host.Elements().SetStories(0, {100.0});
    MeshShape shape;
    shape.contours = {{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 2}},
                      {{4, 4, 0}, {4, 6, 0}, {6, 6, 0}, {6, 4, 0}}};  // a hole, given clockwise
    shape.levelLines = {{{2, 8, 5}}, {{8, 2, 4}}};
    shape.level = 10.0;
    shape.skirtLevel = 3.0;
    const API_Element mesh = CreateMesh(shape);
    ASSERT_EQ(mesh.header.type, API_MeshID);

    const API_ElemInfo3D info = InfoOf(mesh);
    ASSERT_EQ(info.firstBody, info.lastBody);
    const ReadBody body = ReadWholeBody(info.firstBody);

    // Top vertices are absolute and each plan point is there once at the top.
    const double base = 110.0, bottom = base - 3.0;
    std::set<std::pair<double, double>> topPlan;
    size_t topCount = 0;
    for (const API_Coord3D& v : body.vertices) {
        // The bottom can be told by its height alone, because no surface point lies below 110.
        if (v.z == bottom) continue;
        ++topCount;
        // The insertion fails if two top vertices share a plan point, for instance a corner made
        // once for each triangle that meets there.
        EXPECT_TRUE(topPlan.insert({v.x, v.y}).second);
    }
    EXPECT_EQ(topCount, 10u);
    EXPECT_EQ(body.vertices[0].z, base + 1);  // the outline's first vertex comes first
    // Bottom copies of the 8 border vertices come last.
    for (size_t i = topCount; i < body.vertices.size(); ++i) EXPECT_EQ(body.vertices[i].z, bottom);
    EXPECT_EQ(body.vertices.size(), topCount + 8);

    int top = 0, skirt = 0, bottoms = 0;
    for (size_t f = 0; f < body.faces.size(); ++f) {
        const API_Coord3D& n = body.normals[f];
        const auto& rings = body.faces[f];
        const API_Coord3D newell = Newell(body, rings[0]);
        if (n.z > 0) {
            ++top;
            ASSERT_EQ(rings.size(), 1u);
            EXPECT_EQ(rings[0].size(), 3u);
            EXPECT_GT(newell.z, 0.0);  // counter-clockwise from above
            const double length =
                std::sqrt(newell.x * newell.x + newell.y * newell.y + newell.z * newell.z);
            // The Newell vector is scaled to length 1 first, as the stored normals are unit
            // vectors.
            EXPECT_NEAR(newell.x / length, n.x, 1e-9);
            EXPECT_NEAR(newell.z / length, n.z, 1e-9);
        } else if (n.z == 0) {
            ++skirt;
            EXPECT_EQ(rings[0].size(), 4u);
            EXPECT_NEAR(newell.z, 0.0, 1e-9);
            // The ring's winding and the stored vector must point to the same side of the wall, or
            // the face would look inwards from one of them.
            EXPECT_GT(newell.x * n.x + newell.y * n.y, 0.0);
        } else {
            ++bottoms;
            EXPECT_EQ(n.z, -1.0);
            ASSERT_EQ(rings.size(), 2u);  // outline and hole, separated by edge 0
            // The bottom is seen from below, so its outline runs clockwise from above and its hole
            // the other way.
            EXPECT_LT(newell.z, 0.0);
            EXPECT_GT(Newell(body, rings[1]).z, 0.0);
            for (const auto& ring : rings)
                for (Int32 v : ring) EXPECT_EQ(body.vertices[size_t(v - 1)].z, bottom);
        }
    }
    // One wall for each border side, 4 round the outline and 4 round the hole.
    EXPECT_EQ(skirt, 8);
    EXPECT_EQ(bottoms, 1);
    // 20 - 8 - 2 + 2 = 12 triangles.
    EXPECT_EQ(top,
              2 * 10 - 8 - 2 + 2 * 1);  // 2n - b - 2 + 2h: n vertices, b on the border, h holes

    // Edge 0 and indexes past the counts are errors.
    API_Component3D c;
    EXPECT_EQ(Read(API_EdgeID, 0, &c), APIERR_BADINDEX);
    EXPECT_EQ(Read(API_VertID, Int32(body.vertices.size()) + 1, &c), APIERR_BADINDEX);
    EXPECT_EQ(Read(API_BodyID, info.lastBody + 1, &c), APIERR_BADINDEX);
    EXPECT_EQ(Read(99, 1, &c), APIERR_BADPARS);

    // The box spans the model, the bottom included.
    API_Box3D box{};
    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&mesh.header), &box),
              NoError);
    EXPECT_EQ(box.xMin, 0.0);
    EXPECT_EQ(box.yMax, 10.0);
    EXPECT_EQ(box.zMin, bottom);
    // The highest point is the level point of height 5 at (2, 8).
    EXPECT_EQ(box.zMax, base + 5);
    ExpectNoLeaks();
}

// Fixes the numbering of vectors: vector 1 points straight up and is shared by the level triangles
// and, turned round, by the bottom, and every other face has its own vector from 2 on in face
// order. A solid link whose effect moves the vertices must then leave the vectors alone.
TEST_F(Model3DTest, EveryVectorIsItsFacesNormalAndStaysSoUnderAnOperatorEffect)
{
    // A flat square on the left (two horizontal triangles), a hill on the
    // right, and a skirt all round.
    MeshShape shape;
    shape.contours = {{{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {0, 10, 0}}};
    shape.levelLines = {{{17, 5, 3}}};
    shape.level = 2.0;
    shape.skirtLevel = 1.5;
    const API_Element mesh = CreateMesh(shape);
    const Int32 bodyIndex = InfoOf(mesh).firstBody;
    const ReadBody body = ReadWholeBody(bodyIndex);
    // The surface's triangles hold vertex indices from 0, while the rings read from the body count
    // from 1.
    const auto surface = host.Models().SurfaceOf(mesh.header.guid);
    ASSERT_TRUE(surface);
    API_Component3D c;
    ASSERT_EQ(Read(API_BodyID, bodyIndex, &c), NoError);
    const Int32 vectorCount = c.body.vectorCount;
    std::vector<API_Coord3D> vectors;
    for (Int32 i = 1; i <= vectorCount; ++i) {
        ASSERT_EQ(Read(API_VectID, i, &c), NoError);
        vectors.push_back({c.vect.x, c.vect.y, c.vect.z});
    }
    EXPECT_EQ(Read(API_VectID, vectorCount + 1, &c), APIERR_BADINDEX);
    EXPECT_EQ(vectors[0].z, 1.0);

    const auto unit = [](const API_Coord3D& n) {
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        return API_Coord3D{n.x / length, n.y / length, n.z / length};
    };
    int flat = 0, sloped = 0, skirt = 0;
    // Goes up only at a face that should have its own vector, so one number skipped or given twice
    // fails at the face where it happens.
    Int32 next = 2;  // each face's own vector comes next, in face order
    for (size_t f = 0; f < body.faces.size(); ++f) {
        ASSERT_EQ(Read(API_PgonID, Int32(f) + 1, &c), NoError);
        const Int32 index = c.pgon.normalIndex;
        const std::vector<Int32>& ring = body.faces[f][0];
        std::vector<API_Coord3D> p;
        for (Int32 v : ring) {
            const API_Coord3D& q = body.vertices[size_t(v - 1)];
            // A vertex that repeats the one before is passed over, so that the cross product below
            // is not taken along a side of no length.
            if (p.empty() || q.x != p.back().x || q.y != p.back().y || q.z != p.back().z)
                p.push_back(q);
        }
        ASSERT_GE(p.size(), 3u);
        const API_Coord3D u{p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z};
        const API_Coord3D w{p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z};
        const API_Coord3D cross{u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z,
                                u.x * w.y - u.y * w.x};
        if (index == -1) continue;  // the bottom
        // The first faces are the surface's triangles in the surface's own order; the skirt's
        // walls come after them.
        if (f < surface->triangles.size()) {
            // The ring runs through the triangle's vertices in their order.
            ASSERT_EQ(ring.size(), 3u);
            for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ring[k] - 1, surface->triangles[f][k]);
            if (cross.x == 0 && cross.y == 0) {
                ++flat;
                EXPECT_GT(cross.z, 0.0);
                EXPECT_EQ(index, 1);
                continue;
            }
            ++sloped;
            ASSERT_EQ(index, next++);
            const API_Coord3D n = unit(cross);
            const API_Coord3D& v = vectors[size_t(index - 1)];
            // Exact, so the host must build the vector from the same corner, in the same order of
            // operations, as cross and unit do here.
            EXPECT_EQ(v.x, n.x);
            EXPECT_EQ(v.y, n.y);
            EXPECT_EQ(v.z, n.z);
            continue;
        }
        ++skirt;
        ASSERT_EQ(index, next++);
        const API_Coord3D n = unit(cross);
        const API_Coord3D& v = vectors[size_t(index - 1)];
        // A wall's vector may be reached by other arithmetic, so its plan part gets a tolerance.
        // Its z must still be exactly 0.
        EXPECT_NEAR(v.x, n.x, 1e-12);
        EXPECT_NEAR(v.y, n.y, 1e-12);
        EXPECT_EQ(v.z, 0.0);
    }
    EXPECT_EQ(flat, 2);
    // 7 vertices with 6 on the border give 14 - 6 - 2 = 6 triangles, of which 2 are level and 4
    // rise to the point at (17, 5).
    EXPECT_EQ(sloped, 4);  // 2n - b - 2 triangles in all
    EXPECT_EQ(skirt, 6);
    // The shared vector, 4 slopes and 6 walls make 11 vectors, so next ends at 12.
    EXPECT_EQ(next, vectorCount + 1);

    // An effect that moves the vertices leaves the vectors as they were.
    const API_Element object = Slab({{{0, 0}, {1, 0}, {1, 1}}});
    // The effect belongs to the operator's guid and does nothing until that element is linked to a
    // target. The new coordinates are built in full before they are assigned, so 2 * v.x still
    // uses the old x.
    host.Models().SetOperatorEffect(object.header.guid, [](sim::ElementModel& model) {
        for (sim::Body3D& b : model.bodies)
            for (API_Coord3D& v : b.vertices) v = {v.y, 2 * v.x, 3 * v.z};
    });
    ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, object.header.guid, APISolid_Substract, 1),
              NoError);
    // The link gives the mesh a body with a new index. It has to be read before its vectors, or
    // these would be looked up in the body read before.
    const Int32 changed = InfoOf(mesh).firstBody;
    ASSERT_NE(changed, bodyIndex);
    ASSERT_EQ(Read(API_BodyID, changed, &c), NoError);
    ASSERT_EQ(c.body.vectorCount, vectorCount);
    for (Int32 i = 1; i <= vectorCount; ++i) {
        ASSERT_EQ(Read(API_VectID, i, &c), NoError);
        EXPECT_EQ(c.vect.x, vectors[size_t(i - 1)].x);
        EXPECT_EQ(c.vect.y, vectors[size_t(i - 1)].y);
        EXPECT_EQ(c.vect.z, vectors[size_t(i - 1)].z);
    }
}

// The top's own vectors are numbered past the flat triangles, wherever
// those lie in the surface's order: each face's index and vector are
// checked against a count kept while walking the faces read.
TEST_F(Model3DTest, FlatTrianglesAnywhereLeaveTheOtherFacesVectorsInFaceOrder)
{
    // Heights on a 9 x 9 grid inside the square 0..10: two plateaus and a
    // flat strip among slopes; all flat; nothing flat.
    const auto plateaus = [](int i, int j) {
        // Within a plateau the grid points have equal heights, so triangles whose corners all lie
        // on it are level. The row j = 0 is at the outline's height and makes the strip along the
        // lower side.
        if (i >= 1 && i <= 3 && j >= 1 && j <= 3) return 4.0;
        if (i >= 5 && i <= 8 && j >= 5 && j <= 7) return 2.5;
        if (j == 0) return 0.0;
        return 0.25 * i + 0.5 * j + 0.125 * ((i * j) % 3);
    };
    const auto level = [](int, int) { return 0.0; };
    // Grows with both i and j and starts at 1, above the outline's 0, so that no triangle comes
    // out level.
    const auto sloped = [](int i, int j) { return 1.0 + 0.3 * i + 0.7 * j + 0.01 * (i * i); };
    struct Case {
        const char* name;
        std::function<double(int, int)> height;
        // What the case has to contain. Without this check, a case whose heights gave no level
        // triangle would pass without testing anything.
        bool someFlat, someSloped;
    };
    const Case cases[] = {{"plateaus", plateaus, true, true},
                          {"level", level, true, false},
                          {"sloped", sloped, false, true}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        MeshShape shape;
        shape.contours = {Square(0, 0, 10, 10, 0.0)};
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 9; ++j)
                shape.levelLines.push_back({{1.0 + i, 1.0 + j, tc.height(i, j)}});
        shape.level = 0.3;
        const API_Element mesh = CreateMesh(shape);
        const Int32 bodyIndex = InfoOf(mesh).firstBody;
        const auto surface = host.Models().SurfaceOf(mesh.header.guid);
        ASSERT_TRUE(surface);
        // The faces first, the vectors only then: the count comes from the faces.
        const ReadBody body = ReadWholeBody(bodyIndex);
        API_Component3D c;
        // Read again for its count of vectors, because the single component has been overwritten
        // many times since.
        ASSERT_EQ(Read(API_BodyID, bodyIndex, &c), NoError);
        const Int32 vectorCount = c.body.vectorCount;

        const size_t triangles = surface->triangles.size();
        // Vector 1 is the shared upward one, so the first face with its own vector should have 2.
        Int32 next = 2;
        std::vector<size_t> flat, own;
        for (size_t f = 0; f < body.faces.size(); ++f) {
            ASSERT_EQ(Read(API_PgonID, Int32(f) + 1, &c), NoError);
            const Int32 index = c.pgon.normalIndex;
            if (index == -1) continue;  // the bottom
            if (f >= triangles) {
                EXPECT_EQ(index, next++);  // a skirt face
                continue;
            }
            const std::vector<Int32>& ring = body.faces[f][0];
            ASSERT_EQ(ring.size(), 3u);
            const API_Coord3D n = TriangleNormal(body, ring);
            // A level triangle refers to vector 1 and uses up no number.
            if (n.x == 0 && n.y == 0) {
                flat.push_back(f);
                EXPECT_EQ(index, 1);
                continue;
            }
            own.push_back(f);
            ASSERT_EQ(index, next++);
            const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
            EXPECT_EQ(body.normals[f].x, n.x / length);
            EXPECT_EQ(body.normals[f].y, n.y / length);
            EXPECT_EQ(body.normals[f].z, n.z / length);
        }
        // In the level case only the 4 walls have their own vectors: next goes from 2 to 6, and
        // the body has 5 vectors.
        EXPECT_EQ(vectorCount, next - 1);
        EXPECT_EQ(!flat.empty(), tc.someFlat);
        EXPECT_EQ(!own.empty(), tc.someSloped);
        // The flat ones are not all at the ends: others lie between them.
        if (tc.someFlat && tc.someSloped) {
            // Both lists were filled in rising face order, so front and back are the lowest and
            // highest level faces. A sloped face between them has a number that depends on how
            // many level ones came before it, which a fixed offset would get wrong.
            EXPECT_TRUE(std::any_of(own.begin(), own.end(),
                                    [&](size_t f) { return f > flat.front() && f < flat.back(); }));
        }
        // Read backwards, each vector is its face's still.
        for (size_t k = own.size(); k-- > 0;) {
            // The sloped top faces take the vectors from 2 on, before any wall, so own[0] has
            // vector 2 and own[k] has vector k + 2.
            ASSERT_EQ(Read(API_VectID, Int32(k) + 2, &c), NoError);
            EXPECT_EQ(c.vect.x, body.normals[own[k]].x);
            EXPECT_EQ(c.vect.y, body.normals[own[k]].y);
            EXPECT_EQ(c.vect.z, body.normals[own[k]].z);
        }
    }
}

// The box is the vertices' own, whatever rounding the levels bring, before
// and after the mesh's level changes.
TEST_F(Model3DTest, TheBoxIsExactlyThatOfTheVerticesRead)
{
    struct Case {
        // The skirt level counts downwards from the mesh's level. At -50 the skirt's bottom would
        // be 50 above that level and over the whole surface, so the surface's lowest point has to
        // serve as the bottom.
        double story, level, skirtLevel;
    };
    // The skirt's bottom lowest; the surface's lowest point as the bottom.
    const Case cases[] = {{100.1, 0.37, 2.9}, {-7.3, 1e-3, -50.0}, {0.1, 0.2, 0.0}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.story);
        host.Elements().SetStories(0, {tc.story});
        MeshShape shape;
        // Tenths have no exact double, so adding story, level and height in a different order can
        // change the last bit, and the exact comparison would show it.
        shape.contours = {{{0.1, 0.2, 1.7}, {9.3, 0.4, 2.2}, {9.7, 8.9, 0.3}, {0.3, 9.1, 3.3}}};
        shape.levelLines = {{{2.2, 3.3, 0.7}, {6.1, 2.9, 0.1}}, {{4.4, 7.7, 5.9}}};
        shape.level = tc.level;
        shape.skirtLevel = tc.skirtLevel;
        API_Element mesh = CreateMesh(shape);
        // The first pass reads the mesh as created, the second after its level has gone up by 0.7.
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                ASSERT_EQ(ChangeMeshLevel(mesh, tc.level + 0.7), NoError);
                // The element's header is taken from the stored record again after the change, as
                // the calls below are given this header.
                mesh.header = host.Elements().StoredRecord(mesh.header.guid)->header;
            }
            API_Box3D box{};
            // The box is asked for before any vertex is read in this pass, so it cannot lean on a
            // model made for the reads.
            ASSERT_EQ(HostDatabase(APIDb_CalcBounds, &mesh.header, &box), NoError);
            const ReadBody body = ReadWholeBody(InfoOf(mesh).firstBody);
            ASSERT_FALSE(body.vertices.empty());
            ExpectBoxOfVertices(box, body.vertices);
        }
    }
}

// A skirt level of 0 would end the skirt at height 0, above the point at -1, so the bottom goes
// down to -1. The second half covers an element with no model and a guid no element has, which get
// different answers.
TEST_F(Model3DTest, BottomNeverRisesAboveTheSurfaceAndElementsWithoutModelHaveNoBodies)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 2.0)};
    shape.levelLines = {{{2, 2, -1}}};
    shape.skirtLevel = 0.0;
    const API_Element mesh = CreateMesh(shape);
    API_Box3D box{};
    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&mesh.header), &box),
              NoError);
    EXPECT_EQ(box.zMin, -1.0);

    API_Element spot;
    std::memset(&spot, 0, sizeof spot);
    spot.header.type = API_HotspotID;
    ASSERT_EQ(HostGetElementDefaults(&spot, nullptr), NoError);
    ASSERT_EQ(HostCreateElement(&spot, nullptr), NoError);
    const API_ElemInfo3D info = InfoOf(spot);
    // An empty range is told by a first body past the last, so a loop from first to last runs no
    // turn.
    EXPECT_GT(info.firstBody, info.lastBody);
    EXPECT_EQ(HostDatabase(APIDb_CalcBounds, &spot.header, &box), APIERR_GENERAL);

    API_Elem_Head missing{};
    // A guid made up by its time alone, which belongs to no element created here.
    missing.guid.time = 12345;
    API_ElemInfo3D none{};
    EXPECT_EQ(HostGetElement3DInfo(missing, &none), APIERR_BADID);
}

// The user's cancel in the progress window open stops a long triangulation:
// the reads that needed the surface answer the cancel (a volume is not told
// as 0), the cancelled surface is not kept, and once the window closes it
// is made.
TEST_F(Model3DTest, ACancelledTriangulationAnswersTheCancelAndIsNotKept)
{
    MeshShape shape;
    shape.contours = {Square(-1, -1, 71, 71, 0.0)};
    // Each point is a level line of its own, in rows of 70, with heights going round from 1 to 7.
    // The number of points makes the triangulation long enough to meet a cancel on its way.
    for (int i = 0; i < 5000; ++i)
        shape.levelLines.push_back({{double(i % 70), double(i / 70), 1.0 + (i % 7)}});
    const API_Element mesh = CreateMesh(shape);
    ASSERT_EQ(mesh.header.type, API_MeshID);

    ASSERT_NO_FATAL_FAILURE(OpenPhaseCancelledAtOnce("Creation..."));
    double volume = -1.0;
    EXPECT_EQ(HostGetElementVolume(mesh.header.guid, 0.0, &volume), APIERR_CANCEL);
    API_Box3D box{};
    // A copy, because the database call takes a plain pointer and mesh is const.
    API_Elem_Head head = mesh.header;
    EXPECT_EQ(HostDatabase(APIDb_CalcBounds, &head, &box), APIERR_CANCEL);
    API_ElemInfo3D info{};
    EXPECT_EQ(HostGetElement3DInfo(head, &info), APIERR_CANCEL);
    // The cancel holds while the window is open, so the same reads can succeed only after it is
    // closed.
    ASSERT_EQ(HostInterface(APIIo_CloseProcessWindow), NoError);
    ASSERT_TRUE(host.Reports().Phases().back().cancelled);

    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, &head, &box), NoError);
    EXPECT_EQ(box.zMin, -1.0);  // the skirt's bottom
    // The highest of the heights 1 + i % 7.
    EXPECT_EQ(box.zMax, 7.0);
    EXPECT_EQ(HostGetElementVolume(mesh.header.guid, 0.0, &volume), NoError);
}

// A mesh of the plan triangulated last (the calculation's copy of a
// terrain) takes that surface: it still answers a cancel as its own
// triangulation would have, and then measures as the first does.
TEST_F(Model3DTest, AMeshOfThePlanTriangulatedLastTakesItsSurfaceAndStillAnswersACancel)
{
    MeshShape shape;
    shape.contours = {Square(-1, -1, 71, 71, 0.0)};
    for (int i = 0; i < 5000; ++i)
        shape.levelLines.push_back({{double(i % 70), double(i / 70), 1.0 + (i % 7)}});
    const API_Element first = CreateMesh(shape);
    double firstVolume = -1.0;
    // Measured with no window open, so this triangulation runs to its end and becomes the one made
    // last.
    ASSERT_EQ(HostGetElementVolume(first.header.guid, 0.0, &firstVolume), NoError);
    const API_Element copy = CreateMesh(shape);

    ASSERT_NO_FATAL_FAILURE(OpenPhaseCancelledAtOnce("Calculation..."));
    double volume = -1.0;
    // The copy has not been read before, so this call is the first to need its surface. A surface
    // that is ready to be taken must not hide the cancel.
    EXPECT_EQ(HostGetElementVolume(copy.header.guid, 0.0, &volume), APIERR_CANCEL);
    ASSERT_EQ(HostInterface(APIIo_CloseProcessWindow), NoError);

    EXPECT_EQ(HostGetElementVolume(copy.header.guid, 0.0, &volume), NoError);
    // Equal to the last bit, which two meshes measured on one and the same surface must give.
    EXPECT_EQ(volume, firstVolume);
    // Taken, not made again: the first's very surface.
    EXPECT_EQ(host.Models().GroundOf(copy.header.guid), host.Models().GroundOf(first.header.guid));
}

// Only the very same plan takes the surface triangulated last, also where
// the plan differs in a point the surface does not hold: one merged into
// another, one outside the outline, or where its lines break.
TEST_F(Model3DTest, APlanThatDiffersAtAllIsTriangulatedAnew)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 0.0)};
    // Two lines that cross, a point given twice (the second merged into the
    // first) and a point outside the outline.
    shape.levelLines = {{{2, 2, 1.0}, {8, 8, 4.0}},
                        {{2, 8, 2.0}, {8, 2, 3.0}},
                        {{5, 7, 1.5}},
                        {{5, 7, 2.5}},
                        {{20, 20, 9.0}}};
    MeshShape higher = shape;
    // The smallest step a double can take, which any comparison with a tolerance would overlook.
    higher.levelLines[0][1].z = std::nextafter(4.0, 5.0);
    MeshShape merged = shape;
    // Only the second of the two points at (5, 7) changes. The surface holds the first one's
    // height, so the difference shows only in the plan as it was given.
    merged.levelLines[3][0].z = 2.75;
    MeshShape outside = shape;
    outside.levelLines[4][0].x = 21.0;
    MeshShape rebroken = shape;
    // Moves the first point of the second line to the end of the first line. The points and their
    // order stay the same, and only the place where one line ends and the next begins is
    // different.
    rebroken.levelLines[0].push_back(rebroken.levelLines[1][0]);
    rebroken.levelLines[1].erase(rebroken.levelLines[1].begin());
    // The outline ring: a corner moved in plan, a corner raised, the ring
    // begun at another corner.
    MeshShape movedCorner = shape;
    movedCorner.contours[0][2].x = std::nextafter(10.0, 11.0);
    MeshShape raisedCorner = shape;
    raisedCorner.contours[0][1].z = 0.5;
    MeshShape turnedRing = shape;
    // The same corners in the same sense, begun one corner later.
    std::rotate(turnedRing.contours[0].begin(), turnedRing.contours[0].begin() + 1,
                turnedRing.contours[0].end());
    for (const MeshShape* other :
         {&higher, &merged, &outside, &rebroken, &movedCorner, &raisedCorner, &turnedRing}) {
        // Made again in each round, because the different plan of the round before is by then the
        // one triangulated last.
        const API_Element first = CreateMesh(shape);
        // Holding on to this surface keeps it in being, so a new surface cannot have the same
        // address and comparing the pointers is sound.
        const auto ground = host.Models().GroundOf(first.header.guid);
        ASSERT_NE(ground, nullptr);
        // The first two lines cross once, at (5, 5).
        ASSERT_EQ(ground->crossings.size(), 1u);
        // The counterpart of the check below: the same plan does get this surface, so a difference
        // there comes from the plan and not from sharing that never happens.
        EXPECT_EQ(host.Models().GroundOf(CreateMesh(shape).header.guid).get(), ground.get());
        EXPECT_NE(host.Models().GroundOf(CreateMesh(*other).header.guid).get(), ground.get());
    }
}

// Body indices tell the caller whether what it read still holds: they stay while the mesh is
// unchanged, and after a change new ones are given and the old ones answer an error.
TEST_F(Model3DTest, ChangedMeshGetsNewBodiesAndTheOldOnesAreGone)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 0.0)};
    API_Element mesh = CreateMesh(shape);
    const API_ElemInfo3D before = InfoOf(mesh);
    EXPECT_EQ(InfoOf(mesh).firstBody, before.firstBody);  // unchanged: same bodies

    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    mask.header.type = API_MeshID;
    // In a mask a field that is not zero marks what to change. Only the level is marked, so the
    // other fields of the record are left as stored.
    mask.mesh.level = 1;
    mesh.mesh.level = 5.0;
    ASSERT_EQ(HostChangeElement(&mesh, &mask, nullptr, 0, true), NoError);
    const API_ElemInfo3D after = InfoOf(mesh);
    EXPECT_GT(after.firstBody, before.lastBody);
    API_Component3D c;
    EXPECT_EQ(Read(API_BodyID, before.firstBody, &c), APIERR_BADINDEX);
    EXPECT_EQ(Read(API_BodyID, after.firstBody, &c), NoError);
    // Vertex 1 of the new body, which the line before made the body read last.
    EXPECT_EQ(Read(API_VertID, 1, &c), NoError);
    EXPECT_EQ(c.vert.z, 5.0);
}

TEST_F(Model3DTest, DeletedMeshesLeaveTheCacheAndAnUndoBuildsTheirModelAgain)
{
    // Meshes made, read and deleted one after another, as a working copy is:
    // their surfaces must not pile up.
    API_Element last{};
    for (int k = 0; k < 60; ++k) {
        MeshShape shape;
        shape.contours = {Square(10.0 * k, 0, 10.0 * k + 4, 4, double(k))};
        last = CreateMesh(shape);
        // Asking for the bodies makes the model, so that there is something in the cache for the
        // deletion to leave behind.
        InfoOf(last);
        // The last mesh is kept for the undo below; the other 59 are deleted.
        if (k == 59) break;
        GS::Array<API_Guid> gone;
        gone.Push(last.header.guid);
        ASSERT_EQ(HostDeleteElements(gone), NoError);
    }
    // Well below the 60 models made, without fixing how many the cache may keep.
    EXPECT_LT(host.Models().CachedModels(), 40u);

    // The last one, deleted in a step and brought back, reads as before.
    API_Component3D c;
    ASSERT_EQ(Read(API_BodyID, InfoOf(last).firstBody, &c), NoError);
    ASSERT_EQ(Read(API_VertID, 1, &c), NoError);
    const double z = c.vert.z;
    // Run as a command, so that the deletion is a step that can be undone, unlike the ones in the
    // loop above.
    ASSERT_EQ(HostUndoableCommand("Delete",
                                  [&]() -> GSErrCode {
                                      GS::Array<API_Guid> gone;
                                      gone.Push(last.header.guid);
                                      return HostDeleteElements(gone);
                                  }),
              NoError);
    // Another 60 models go through the cache while the deleted mesh is away. They are created
    // outside a command, so the deletion is still the last step to undo.
    for (int k = 0; k < 60; ++k) {
        MeshShape shape;
        shape.contours = {Square(10.0 * k, 20, 10.0 * k + 4, 24, 1.0)};
        InfoOf(CreateMesh(shape));
    }
    ASSERT_TRUE(host.Elements().UndoLastStep());
    ASSERT_EQ(Read(API_BodyID, InfoOf(last).firstBody, &c), NoError);
    ASSERT_EQ(Read(API_VertID, 1, &c), NoError);
    EXPECT_EQ(c.vert.z, z);
}

// Compares the host's list for a box with a plain search over every face read. The list may hold
// more faces than needed, but a face that meets the box must be in it, and the numbers must rise
// so that callers can search them.
TEST_F(Model3DTest, PolygonsInABoxListEveryFaceThatMeetsItInOrder)
{
    // A fixed seed, so each run of one build tests the same points and boxes.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coord(0, 50), height(0, 10);
    MeshShape shape;
    shape.contours = {Square(0, 0, 50, 50, 2), Square(20, 20, 30, 25, 2)};
    for (int i = 0; i < 300; ++i) {
        const double x = coord(random), y = coord(random);
        // Keeps the points at least 1 away from the hole, so that none falls inside it or on its
        // sides.
        if (x > 19 && x < 31 && y > 19 && y < 26) continue;
        shape.levelLines.push_back({{x, y, height(random)}});
    }
    const API_Element mesh = CreateMesh(shape);
    const API_ElemInfo3D info = InfoOf(mesh);
    const ReadBody body = ReadWholeBody(info.firstBody);
    // Boxes inside, across the outline and the hole, beyond it, and a point.
    std::vector<API_Box3D> boxes = {{-5, -5, 0, 60, 60, 0},
                                    {70, 70, 0, 80, 80, 0},
                                    {20, 20, 0, 20, 20, 0},
                                    {49, 10, 0, 55, 12, 0}};
    for (int i = 0; i < 30; ++i) {
        const double x = coord(random), y = coord(random), w = coord(random) / 5;
        // Both heights are 0 because only the plan of the box matters; the faces lie higher or
        // lower and are still listed.
        boxes.push_back({x, y, 0, x + w, y + w / 2, 0});
    }
    for (const API_Box3D& box : boxes) {
        GS::Array<Int32> listed;
        Int32 count = 0;
        ASSERT_EQ(HostGet3DPolygonsIn(info.firstBody, box, &listed, &count), NoError);
        // The count is that of all the body's faces, not of those listed.
        EXPECT_EQ(count, Int32(body.faces.size()));
        std::vector<Int32> got;
        for (UInt32 i = 0; i < listed.GetSize(); ++i) got.push_back(listed[i]);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        for (size_t f = 0; f < body.faces.size(); ++f) {
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            // The first ring is enough for a face's extent, as a hole lies within its outline.
            for (Int32 v : body.faces[f][0]) {
                const API_Coord3D& p = body.vertices[size_t(v - 1)];
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            // Strict comparisons, so a face that just touches the box counts as meeting it. The
            // box that is the single point (20, 20) must therefore list the faces at that corner
            // of the hole.
            if (x1 < box.xMin || x0 > box.xMax || y1 < box.yMin || y0 > box.yMax) continue;
            EXPECT_TRUE(std::binary_search(got.begin(), got.end(), Int32(f + 1)))
                << "face " << f + 1 << " box " << box.xMin << " " << box.yMin;
        }
    }
    GS::Array<Int32> listed;
    Int32 count = 0;
    EXPECT_EQ(HostGet3DPolygonsIn(info.lastBody + 1, boxes[0], &listed, &count), APIERR_BADINDEX);
}

// A graded terrain's model is read in place of its graded surface, with what
// the grading left of the ground's own taken from the ground: every face
// still has its own vector, a box lists every face it meets and the model's
// box is its vertices'. Level ground lies under the platform, beside it and
// away from it, so that level triangles are kept and replaced.
class GradedModel3DTest : public SiteFixture {};

TEST_F(GradedModel3DTest, AGradedTerrainReadsFaceByFaceAsItsSurface)
{
    // The digging reads these shared settings, so they are put back to known values first.
    gAppData->diggingSettings.SetDefaults();
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    MeshShape shape;
    shape.contours = {Square(0, 0, 60, 60, 100)};
    for (int i = 1; i < 30; ++i)
        for (int j = 1; j < 30; ++j) {
            // A grid 2 apart, moved by up to 0.3 each way. West of x = 30 the ground is level, and
            // east of it it rises by 0.2 per unit, so the fill from x = 22 to 40 lies across both.
            const double x = 2 * i + jitter(random), y = 2 * j + jitter(random);
            shape.levelLines.push_back({{x, y, x < 30 ? 100.0 : 100.0 + 0.2 * (x - 30)}});
        }
    shape.level = 0.25;
    const API_Element mesh = CreateTaggedTerrain(shape);
    const API_Element fill = Rectangle(22, 20, 40, 34);
    // The answer to the settings dialog is given before the call that opens it. It types in a
    // platform level of 107.
    ExpectOk(kPlateauSettingsDialogId,
             [](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), 107.0); });
    DiggingCls digging;
    ASSERT_EQ(digging.CreateFromFill(fill, mesh), 0);

    const auto graded = host.Models().SurfaceOf(mesh.header.guid);
    const auto ground = host.Models().GroundOf(mesh.header.guid);
    ASSERT_TRUE(graded && ground);
    // Two different surfaces: SurfaceOf gives the one after grading, GroundOf the one made from
    // the mesh's own points.
    ASSERT_NE(graded, ground);
    const API_ElemInfo3D info = InfoOf(mesh);
    // The box first, before any face is read.
    API_Box3D box{};
    API_Elem_Head head = mesh.header;
    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, &head, &box), NoError);
    const ReadBody body = ReadWholeBody(info.firstBody);
    ExpectBoxOfVertices(box, body.vertices);

    API_Component3D c;
    size_t levelKept = 0, levelPieces = 0;
    // The ground's triangles the grading kept come first.
    size_t kept = 0;
    // Counts the leading triangles that the ground has with the same three vertex indices, and
    // stops at the first that is the grading's own.
    while (kept < graded->triangles.size() &&
           std::find(ground->triangles.begin(), ground->triangles.end(), graded->triangles[kept]) !=
               ground->triangles.end())
        ++kept;
    for (size_t f = 0; f < graded->triangles.size(); ++f) {
        ASSERT_EQ(Read(API_PgonID, Int32(f) + 1, &c), NoError);
        const Int32 index = c.pgon.normalIndex;
        const std::vector<Int32>& ring = body.faces[f][0];
        ASSERT_EQ(ring.size(), 3u);
        const API_Coord3D n = TriangleNormal(body, ring);
        if (n.x == 0 && n.y == 0) {
            // Adds to one count or the other, so that level triangles are known to occur among
            // both the kept and the new ones.
            ++(f < kept ? levelKept : levelPieces);
            EXPECT_EQ(index, 1) << "face " << f + 1;
            continue;
        }
        // The number itself is left open here, unlike in the tests of ungraded meshes. What counts
        // is that the face has its own vector and that it matches exactly.
        ASSERT_GT(index, 1) << "face " << f + 1;
        const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        EXPECT_EQ(body.normals[f].x, n.x / length) << "face " << f + 1;
        EXPECT_EQ(body.normals[f].y, n.y / length) << "face " << f + 1;
        EXPECT_EQ(body.normals[f].z, n.z / length) << "face " << f + 1;
    }
    EXPECT_GT(levelKept, 0u);
    EXPECT_GT(levelPieces, 0u);

    // One box inside the platform's rectangle, one over its corner at (22, 20), one over its
    // corner at (40, 34) and one well away on the slope.
    for (const API_Box3D& near : std::vector<API_Box3D>{{25, 25, 0, 26, 27, 0},
                                                        {10, 10, 0, 24, 22, 0},
                                                        {39, 33, 0, 41, 36, 0},
                                                        {50, 5, 0, 58, 9, 0}}) {
        GS::Array<Int32> listed;
        Int32 count = 0;
        ASSERT_EQ(HostGet3DPolygonsIn(info.firstBody, near, &listed, &count), NoError);
        std::vector<Int32> got;
        for (UInt32 i = 0; i < listed.GetSize(); ++i) got.push_back(listed[i]);
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
        for (size_t f = 0; f < graded->triangles.size(); ++f) {
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            for (Int32 v : body.faces[f][0]) {
                const API_Coord3D& p = body.vertices[size_t(v - 1)];
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            const bool meets =
                !(x1 < near.xMin || x0 > near.xMax || y1 < near.yMin || y0 > near.yMax);
            // Stricter than for an ungraded mesh: a triangle is listed if and only if its plan
            // extent meets the box, so one too many fails as well. Only the top's triangles are
            // compared, not the walls or the bottom.
            EXPECT_EQ(std::binary_search(got.begin(), got.end(), Int32(f + 1)), meets)
                << "face " << f + 1 << " box " << near.xMin << " " << near.yMin;
        }
    }
}

// The box of a graded terrain, asked before anything else is read of it
// after its level changed: a yard within the ground's heights leaves the
// ground's box, one above them raises it. Either way it is the box of the
// vertices then read.
TEST_F(GradedModel3DTest, TheBoxAskedBeforeTheGradingIsThatOfTheVerticesRead)
{
    gAppData->diggingSettings.SetDefaults();
    // The ground formula stays below 110, so 104 falls within its heights and 112 above them.
    for (const double level : {104.0, 112.0}) {
        SCOPED_TRACE(level);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        const auto bumpy = [](double x, double y) {
            return 100 + 0.1 * x + 0.05 * y + 0.5 * std::sin(x / 5) * std::cos(y / 4);
        };
        MeshShape shape;
        shape.contours = {{{0, 0, bumpy(0, 0)},
                           {60, 0, bumpy(60, 0)},
                           {60, 60, bumpy(60, 60)},
                           {0, 60, bumpy(0, 60)}}};
        for (int i = 1; i < 20; ++i)
            for (int j = 1; j < 20; ++j) {
                const double x = 3 * i + jitter(random), y = 3 * j + jitter(random);
                shape.levelLines.push_back({{x, y, bumpy(x, y)}});
            }
        shape.level = 0.25;
        API_Element mesh = CreateTaggedTerrain(shape);
        ExpectOk(kPlateauSettingsDialogId,
                 [level](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), level); });
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(Rectangle(22, 20, 40, 34), mesh), 0);
        // The level goes from 0.25 to 0.4 after the grading, so anything worked out for the old
        // level no longer holds.
        ASSERT_EQ(ChangeMeshLevel(mesh, 0.4), NoError);
        mesh.header = host.Elements().StoredRecord(mesh.header.guid)->header;
        API_Box3D box{};
        // Has to stay ahead of the reads in the next line, which would have the graded surface
        // made before the box is asked for.
        ASSERT_EQ(HostDatabase(APIDb_CalcBounds, &mesh.header, &box), NoError);
        ExpectBoxOfVertices(box, ReadWholeBody(InfoOf(mesh).firstBody).vertices);
    }
}

// Follows links from creation to removal. One pair can be linked once, an element cannot be linked
// to itself and an unknown operation is refused, and these refusals leave the list below at two.
TEST_F(Model3DTest, SolidLinksAreListedRemovedAndDroppedWithTheirElements)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 0.0)};
    const API_Element mesh = CreateMesh(shape);
    const API_Element cut = Slab({{{0, 0}, {1, 0}, {1, 1}}});
    const API_Element fill = Slab({{{2, 2}, {3, 2}, {3, 3}}});
    const API_Guid& t = mesh.header.guid;

    EXPECT_EQ(HostCreateSolidLink(t, cut.header.guid, APISolid_Substract, 1), NoError);
    EXPECT_EQ(HostCreateSolidLink(t, fill.header.guid, APISolid_Add, 1), NoError);
    EXPECT_EQ(HostCreateSolidLink(t, cut.header.guid, APISolid_Substract, 1), APIERR_LINKEXISTS);
    EXPECT_EQ(HostCreateSolidLink(t, t, APISolid_Add, 1), APIERR_BADPARS);
    EXPECT_EQ(HostCreateSolidLink(t, cut.header.guid, HostRequestCode("XXXX"), 1), APIERR_BADPARS);

    GS::Array<API_Guid> linked;
    // Linked elements are listed in the order in which the links were made. Asked of an operator,
    // the same call gives its target.
    ASSERT_EQ(HostGetSolidLinkedElements(t, &linked), NoError);
    ASSERT_EQ(linked.GetSize(), 2u);
    EXPECT_EQ(linked[0], cut.header.guid);
    EXPECT_EQ(linked[1], fill.header.guid);
    ASSERT_EQ(HostGetSolidLinkedElements(fill.header.guid, &linked), NoError);
    ASSERT_EQ(linked.GetSize(), 1u);
    EXPECT_EQ(linked[0], t);

    // Links recorded only: the model stays the mesh's.
    const API_ElemInfo3D info = InfoOf(mesh);
    API_Component3D c;
    ASSERT_EQ(Read(API_BodyID, info.firstBody, &c), NoError);
    // 4 corners at the top and 4 at the bottom, so neither of the two links has changed the mesh.
    EXPECT_EQ(c.body.vertexCount, 8);

    EXPECT_EQ(HostRemoveSolidLink(fill.header.guid, t), NoError);  // either order
    EXPECT_EQ(HostRemoveSolidLink(t, fill.header.guid), APIERR_LINKNOTEXISTS);

    // Links belong to the model: made from the 3D window too, not from a section.
    BringToFront(APIWind_3DModel);
    EXPECT_EQ(HostCreateSolidLink(t, fill.header.guid, APISolid_Add, 1), NoError);
    EXPECT_EQ(HostRemoveSolidLink(t, fill.header.guid), NoError);
    BringToFront(APIWind_Section);
    EXPECT_EQ(HostCreateSolidLink(t, fill.header.guid, APISolid_Add, 1), APIERR_BADDATABASE);
    EXPECT_EQ(HostRemoveSolidLink(t, cut.header.guid), APIERR_BADDATABASE);
    // Back on the floor plan before the deletion, since the section refused the link calls above.
    BringToFront(APIWind_FloorPlan);
    GS::Array<API_Guid> gone{};
    gone.Push(cut.header.guid);
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    ASSERT_EQ(HostGetSolidLinkedElements(t, &linked), NoError);
    // The link to the cut was never removed by a call; it went with its element.
    EXPECT_TRUE(linked.IsEmpty());
    EXPECT_TRUE(host.Models().Links().empty());
}

// Links are kept in order of creation even when one is away for a time. The first is dropped and
// comes back by undo after the second was made, and must still be listed before it.
TEST_F(Model3DTest, LinksOfDeletedElementsComeBackWithTheirUndoInCreationOrder)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 0.0)};
    const API_Guid t = CreateMesh(shape).header.guid;
    const API_Guid first = Slab({{{0, 0}, {1, 0}, {1, 1}}}).header.guid;
    API_Guid second{};
    ASSERT_EQ(HostCreateSolidLink(t, first, APISolid_Substract, 1), NoError);
    ASSERT_EQ(HostUndoableCommand("Delete",
                                  [&]() -> GSErrCode {
                                      GS::Array<API_Guid> gone;
                                      gone.Push(first);
                                      return HostDeleteElements(gone);
                                  }),
              NoError);
    EXPECT_TRUE(host.Models().Links().empty());
    // Probes that come and go meanwhile leave nothing behind.
    for (int i = 0; i < 3; ++i) {
        // Made and deleted outside a command, so these are no steps, and the undo below still
        // reaches the deletion of the first slab.
        const API_Guid probe = Slab({{{2, 2}, {3, 2}, {3, 3}}}).header.guid;
        ASSERT_EQ(HostCreateSolidLink(t, probe, APISolid_Substract, 1), NoError);
        GS::Array<API_Guid> gone;
        gone.Push(probe);
        ASSERT_EQ(HostDeleteElements(gone), NoError);
    }
    second = Slab({{{2, 2}, {3, 2}, {3, 3}}}).header.guid;
    ASSERT_EQ(HostCreateSolidLink(t, second, APISolid_Add, 1), NoError);
    ASSERT_EQ(host.Models().Links().size(), 1u);

    ASSERT_TRUE(host.Elements().UndoLastStep());
    // A copy of the list, so that removing a link below does not alter what is compared.
    const std::vector<sim::Model3D::Link> links = host.Models().Links();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].operatorGuid, first);
    EXPECT_EQ(links[1].operatorGuid, second);
    // A link that came back is removed like any other.
    EXPECT_EQ(HostRemoveSolidLink(t, first), NoError);
    EXPECT_EQ(host.Models().Links().size(), 1u);
}

// The box is asked for before and after the link. The effect is already registered the first time
// and changes nothing, so it is the link that brings it in and makes the box be worked out again.
TEST_F(Model3DTest, OperatorEffectRegisteredByATestChangesTheTarget)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 0.0)};
    const API_Element mesh = CreateMesh(shape);
    const API_Element object = Slab({{{0, 0}, {1, 0}, {1, 1}}});
    host.Models().SetOperatorEffect(object.header.guid, [](sim::ElementModel& model) {
        for (sim::Body3D& body : model.bodies)
            for (API_Coord3D& v : body.vertices) v.z -= 1;
    });
    API_Box3D box{};
    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&mesh.header), &box),
              NoError);
    EXPECT_EQ(box.zMax, 0.0);
    ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, object.header.guid, APISolid_Substract, 1),
              NoError);
    ASSERT_EQ(HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&mesh.header), &box),
              NoError);
    EXPECT_EQ(box.zMax, -1.0);
}

// A slab linked with this operation takes away the terrain under it, so that only the ground below
// its holes is left, one body for each hole that meets the terrain. Heights on a known plane make
// each cut vertex easy to check.
TEST_F(Model3DTest, SlabWithHolesLeavesTheColumnUnderEachHole)
{
    // The plane z = x + 2y on a square with a vertex at (5, 5).
    MeshShape shape;
    shape.contours = {{{0, 0, 0}, {10, 0, 10}, {10, 10, 30}, {0, 10, 20}}};
    shape.levelLines = {{{5, 5, 15}}};
    // Puts the bottom at -5, below every surface point, so bottom vertices are known by that
    // height.
    shape.skirtLevel = 5;
    const API_Element mesh = CreateMesh(shape);
    const API_Element probe =
        Slab({{{-100, -100}, {-100, 100}, {100, 100}, {100, -100}},
              {{4.2, 6.1}, {6.5, 6.1}, {6.5, 4.5}, {4.2, 4.5}},  // round the vertex
              {{9.5, 9.5}, {11, 9.5}, {11, 11}, {9.5, 11}},      // a corner
              {{20, 20}, {21, 20}, {21, 21}}});                  // off the terrain
    ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, probe.header.guid, APISolid_SubstDown, 1),
              NoError);

    const API_ElemInfo3D info = InfoOf(mesh);
    // Two bodies for three holes, as the one at (20, 20) misses the terrain.
    ASSERT_EQ(info.lastBody - info.firstBody, 1);
    const ReadBody around = ReadWholeBody(info.firstBody);
    std::map<std::pair<double, double>, double> tops;
    size_t firstBottom = around.vertices.size();
    for (size_t i = 0; i < around.vertices.size(); ++i) {
        const API_Coord3D& v = around.vertices[i];
        if (v.z == -5.0) {
            // Keeps the index of the first bottom vertex. A top vertex found after it fails the
            // check below.
            firstBottom = std::min(firstBottom, i);
            continue;
        }
        EXPECT_LT(i, firstBottom);  // bottom vertices last
        EXPECT_NEAR(v.z, v.x + 2 * v.y, 1e-9);
        // Rounded to six decimals, so that a cut point with a small error still matches the
        // corners written out below and vertices at one plan point count once.
        tops[{std::round(v.x * 1e6) / 1e6, std::round(v.y * 1e6) / 1e6}] = v.z;
    }
    // The hole's corners, the mesh vertex inside, and where the two
    // diagonals through it cross the hole's sides.
    for (auto corner : {std::make_pair(4.2, 4.5), {4.2, 6.1}, {6.5, 6.1}, {6.5, 4.5}, {5.0, 5.0}})
        EXPECT_TRUE(tops.count(corner)) << corner.first << " " << corner.second;
    // Four corners, the vertex at (5, 5), and the crossings at (4.5, 4.5), (6.1, 6.1), (4.2, 5.8)
    // and (5.5, 4.5).
    EXPECT_EQ(tops.size(), 5u + 4u);

    const ReadBody corner = ReadWholeBody(info.lastBody);
    std::set<std::pair<double, double>> cornerTops;
    for (const API_Coord3D& v : corner.vertices)
        if (v.z != -5.0) cornerTops.insert({v.x, v.y});
    // The hole reaches to 11 but the terrain ends at 10, so the column is cut off at the outline.
    // The terrain's diagonal runs through two of its corners and adds no vertex.
    EXPECT_EQ(cornerTops,
              (std::set<std::pair<double, double>>{{9.5, 9.5}, {10, 9.5}, {10, 10}, {9.5, 10}}));

    // Deleting the slab gives the terrain back.
    GS::Array<API_Guid> gone;
    gone.Push(probe.header.guid);
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    const API_ElemInfo3D whole = InfoOf(mesh);
    EXPECT_EQ(whole.firstBody, whole.lastBody);
    ExpectNoLeaks();
}

// Cuts anywhere on a large surface: inside, across the outline's notch and
// its hole, and off it. Each column's top covers exactly the part of its
// hole over the surface, which tells a triangle left out under a cut.
TEST_F(Model3DTest, ColumnsCoverTheirHolesWhereverTheyLie)
{
    // An L of 60 x 60 less its upper right 30 x 30, with a hole, on z = x + 2y.
    auto plane = [](double x, double y) { return API_Coord3D{x, y, x + 2 * y}; };
    MeshShape shape;
    shape.contours = {
        {plane(0, 0), plane(60, 0), plane(60, 30), plane(30, 30), plane(30, 60), plane(0, 60)},
        {plane(10, 10), plane(10, 20), plane(20, 20), plane(20, 10)}};
    std::mt19937 random(11);
    std::uniform_real_distribution<double> along(0.0, 60.0);
    for (int i = 0; i < 1500; ++i) {
        const double x = along(random), y = along(random);
        // Keeps the points on the L and out of its hole; those in the notch or the hole are
        // dropped.
        if ((x < 30 || y < 30) && !(x > 10 && x < 20 && y > 10 && y < 20))
            shape.levelLines.push_back({plane(x, y)});
    }
    const API_Element mesh = CreateMesh(shape);
    ASSERT_EQ(mesh.header.type, API_MeshID);

    // The surface's area inside a box: the L's two rectangles less the hole.
    auto overlap = [](double a0, double a1, double b0, double b1) {
        // The length two intervals have in common, or 0 when they are apart.
        return std::max(0.0, std::min(a1, b1) - std::max(a0, b0));
    };
    auto covered = [&](double x0, double y0, double x1, double y1) {
        // For the hole from (8, 12) to (40, 13) this gives 32 from the lower rectangle, 0 from the
        // upper and 10 less for the surface's hole, so 22.
        return overlap(x0, x1, 0, 60) * overlap(y0, y1, 0, 30) +
               overlap(x0, x1, 0, 30) * overlap(y0, y1, 30, 60) -
               overlap(x0, x1, 10, 20) * overlap(y0, y1, 10, 20);
    };
    std::vector<std::vector<API_Coord>> rings{{{-100, -100}, {-100, 100}, {100, 100}, {100, -100}}};
    std::vector<double> expected;
    std::uniform_real_distribution<double> side(0.2, 6.0);
    for (int i = 0; i < 80; ++i) {
        // Stretched to run from -6 to 66, so that some holes lie across the outline or wholly off
        // the surface.
        const double x = along(random) * 1.2 - 6, y = along(random) * 1.2 - 6, w = side(random);
        rings.push_back({{x, y}, {x, y + w}, {x + w, y + w}, {x + w, y}});
        const double area = covered(x, y, x + w, y + w);
        // A hole that misses the surface gives no body, so it gets no entry. The entries must stay
        // in the order of the rings, as the bodies are matched to them by position. Holes may
        // overlap each other, and each still counts with its full area.
        if (area > 1e-6) expected.push_back(area);
    }
    // Long holes across the surface's hole: their parts over the surface
    // are not joined under them.
    for (const auto& [x0, y0, x1, y1] : {std::array<double, 4>{8, 12, 40, 13}, {-5, 11, 21, 12}}) {
        rings.push_back({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
        // Still one body each, although the surface under it is in two parts. The first has 2 on
        // one side of the surface's hole and 20 on the other.
        expected.push_back(covered(x0, y0, x1, y1));
    }
    const API_Element probe = Slab(rings);
    ASSERT_EQ(HostCreateSolidLink(mesh.header.guid, probe.header.guid, APISolid_SubstDown, 1),
              NoError);

    const API_ElemInfo3D info = InfoOf(mesh);
    ASSERT_EQ(size_t(info.lastBody - info.firstBody + 1), expected.size());
    for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
        const ReadBody column = ReadWholeBody(b);
        double top = 0.0;
        for (size_t f = 0; f < column.faces.size(); ++f) {
            // Walls and bottom are passed over; only faces that look up make the column's top.
            if (column.normals[f].z <= 0.0) continue;
            const std::vector<Int32>& ring = column.faces[f][0];
            for (size_t i = 0; i < ring.size(); ++i) {
                const API_Coord3D& p = column.vertices[size_t(ring[i] - 1)];
                const API_Coord3D& q = column.vertices[size_t(ring[(i + 1) % ring.size()] - 1)];
                EXPECT_NEAR(p.z, p.x + 2 * p.y, 1e-9);
                // The plan area by the shoelace sum, with each side's share added directly to the
                // total. Top faces run counter-clockwise, so their shares add up, and a missing
                // triangle leaves the total short.
                top += (p.x * q.y - q.x * p.y) / 2;
            }
        }
        EXPECT_NEAR(top, expected[size_t(b - info.firstBody)], 1e-7) << "column " << b;
    }
}

}  // namespace LV_TEST_UNIT
