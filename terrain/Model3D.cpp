/*
 * Copies the 3D model of one element out of the host, body by body, and thins it for two uses. For
 * slopes, polygon edges are chained into closed rings, faces touching the lowest level are
 * dropped, and ComputeFaceSlopes measures the rest. For the export, vertices without an edge and
 * those on the lowest level are dropped, and the others are gathered as plain points. Component
 * indices count within the body last read, so its record is fetched before its parts. Both readers
 * append to the bodies list, so a model used again needs Clear first.
 */
#include "terrain/Model3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Vector3D.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"

namespace {

// "No Title", the phase text of every reader.
GS::UniString PhaseText()
{
    return LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), TQ_GeneralNoTitle)
        .ToUniString();
}

GSErrCode ReadComponent(Int32 kind, Int32 index, API_Component3D* component)
{
    // Zeroing lets one record serve for different kinds in turn without leftovers from the
    // previous read.
    std::memset(component, 0, sizeof *component);
    component->header.typeID = kind;
    component->header.index = index;
    return HostGet3DComponent(component);
}

}  // namespace

void MeshBody::Clear()
{
    std::memset(&body, 0, sizeof body);
    vertices.Clear();
    edges.Clear();
}

ElementBody3D::ElementBody3D()
{
    Clear();
}

ElementBody3D::~ElementBody3D()
{
    Clear();
}

void ElementBody3D::Clear()
{
    std::memset(&element, 0, sizeof element);
    std::memset(&probe, 0, sizeof probe);
    bodies.Clear();
    vertices.Clear();
    polygons.Clear();
    polygonPointCounts.Clear();
    slopes.Clear();
}

bool ReadEdgeEnds(Int32 edgeIndex, API_Coord3D& first, API_Coord3D& second)
{
    API_Component3D c;
    // INT32_MIN has no positive counterpart; it asks for edge 0, which fails.
    const Int32 index = edgeIndex == INT32_MIN ? 0 : (edgeIndex < 0 ? -edgeIndex : edgeIndex);
    if (ReadComponent(API_EdgeID, index, &c) != NoError) return false;
    // Both numbers are copied out because the next read overwrites c.
    const Int32 v1 = c.edge.vertex1;
    const Int32 v2 = c.edge.vertex2;
    API_Coord3D p1, p2;
    if (ReadComponent(API_VertID, v1, &c) != NoError) return false;
    p1 = {c.vert.x, c.vert.y, c.vert.z};
    if (ReadComponent(API_VertID, v2, &c) != NoError) return false;
    p2 = {c.vert.x, c.vert.y, c.vert.z};
    // If edge 7 runs from vertex 3 to vertex 5, index 7 gives 3 then 5, and index -7 gives 5 then
    // 3.
    first = edgeIndex >= 1 ? p1 : p2;
    second = edgeIndex >= 1 ? p2 : p1;
    return true;
}

bool ElementBody3D::ReadTerrainModel(const API_Element& source)
{
    const GS::UniString text = PhaseText();
    element = source;
    API_ElemInfo3D info{};
    if (HostGetElement3DInfo(element.header, &info) != NoError) return false;

    TQ_List<TQ_Poly3D> allPolygons;
    TQ_List<Int32> allCounts;
    for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c;
        if (ReadComponent(API_BodyID, b, &c) != NoError) return false;
        const API_BodyType bodyRecord = c.body;
        // The member lists are the work area for one body; finished bodies wait in allPolygons and
        // allCounts.
        polygons.Clear();
        polygonPointCounts.Clear();
        {
            ProgressWindow progress(text, bodyRecord.polygonCount);
            for (Int32 p = 1; p <= bodyRecord.polygonCount; ++p) {
                progress.Step();
                if (ReadComponent(API_PgonID, p, &c) != NoError) return false;
                const API_PgonType pgon = c.pgon;
                TQ_Poly3D ring;
                for (Int32 k = pgon.firstPedge; k <= pgon.lastPedge; ++k) {
                    if (ReadComponent(API_PedgID, k, &c) != NoError) return false;
                    API_Coord3D first, second;
                    // An edge index of 0 is asked for like any other.
                    if (!ReadEdgeEnds(c.pedg.edgeIndex, first, second)) return false;
                    // The first edge gives both its ends and later ones just their far end, so a
                    // triangle's three edges make four points, the last repeating the first.
                    if (k == pgon.firstPedge && !ring.Insert(first, -1)) return false;
                    if (!ring.Insert(second, -1)) return false;
                }
                if (!polygons.Insert(ring, -1) || !polygonPointCounts.Insert(ring.Count(), -1))
                    return false;
            }
        }
        // Runs once per body, while the lists hold this body's faces alone, so the lowest level is
        // the body's own.
        DropBaseFaces(*this);

        MeshBody mesh;
        mesh.body = bodyRecord;
        if (!bodies.Insert(mesh, -1)) return false;
        // The rings move over; only their places are made.
        const Int32 first = allPolygons.Count();
        if (!allPolygons.Resize(first + polygons.Count(), true) ||
            !allCounts.Append(polygonPointCounts.Data(), polygonPointCounts.Count()))
            return false;
        for (Int32 i = 0; i < polygons.Count(); ++i) allPolygons[first + i].Swap(polygons[i]);
    }
    // The gathered faces of all bodies replace the work lists. Until this point the members hold
    // just the body in work.
    polygons.Swap(allPolygons);
    polygonPointCounts.Swap(allCounts);
    return true;
}

void DropBaseFaces(ElementBody3D& model)
{
    const Int32 n = model.polygons.Count();
    if (n < 1) return;
    ProgressWindow progress(PhaseText(), 2 * n);
    // The 0.0 is a placeholder until any is set; without that flag a body lying wholly above 0
    // would get 0 as its lowest level.
    double lowest = 0.0;
    bool any = false;
    for (Int32 p = 0; p < n; ++p) {
        progress.Step();
        const TQ_Poly3D& ring = model.polygons[p];
        for (Int32 i = 0; i < ring.Count(); ++i)
            if (!any || ring[i].z < lowest) {
                lowest = ring[i].z;
                any = true;
            }
    }
    // The kept faces move forward in place.
    TQ_List<Int32>& counts = model.polygonPointCounts;
    const Int32 countsGiven = counts.Count();
    // The count list may be shorter than the polygon list and is lengthened so that kept faces
    // have a place to write to. If that fails, nothing is dropped.
    if (!counts.Resize(std::max(n, countsGiven), true)) return;
    Int32 kept = 0;
    for (Int32 p = 0; p < n; ++p) {
        progress.Step();
        const TQ_Poly3D& ring = model.polygons[p];
        // One point at the lowest level is enough: with a lowest z of -2, a side face from -2 to 3
        // goes and a top face from 3 to 4 stays.
        bool base = false;
        for (Int32 i = 0; i < ring.Count() && !base; ++i)
            base = std::fabs(ring[i].z - lowest) < kCoincide;
        if (base) continue;
        counts[kept] = p < countsGiven ? counts[p] : ring.Count();
        // With faces A, B, C and A a base face, B swaps into place 0 and C into place 1, giving B,
        // C, A; the resize below then cuts off A.
        model.polygons.SwapElements(kept++, p);
    }
    model.polygons.Resize(kept, true);
    counts.Resize(kept, true);
}

void DropLooseVertices(MeshBody& body)
{
    const Int32 n = body.vertices.Count();
    ProgressWindow progress(PhaseText(), 2 * n);
    // Marked from the edges in one pass; the vertex pass only counts steps.
    TQ_List<unsigned char> named;
    if (!named.Resize(n, false)) return;
    // Edges number vertices from 1, so vertex 3 marks place 2; numbers outside 1 to n are ignored.
    for (Int32 e = 0; e < body.edges.Count(); ++e)
        for (Int32 v : {body.edges[e].vertex1, body.edges[e].vertex2})
            if (v >= 1 && v <= n) named[v - 1] = 1;
    for (Int32 v = 1; v <= n; ++v) progress.Step();
    Int32 kept = 0;
    for (Int32 v = 0; v < n; ++v) {
        progress.Step();
        if (named[v]) body.vertices[kept++] = body.vertices[v];
    }
    body.vertices.Resize(kept, true);
    // The edges still name the old vertex positions, which no longer hold once vertices have moved
    // forward.
    body.edges.Clear();
}

void DropLowestVertices(MeshBody& body)
{
    const Int32 n = body.vertices.Count();
    ProgressWindow progress(PhaseText(), 2 * n);
    double lowest = 0.0;
    for (Int32 v = 0; v < n; ++v) {
        progress.Step();
        if (v == 0 || body.vertices[v].z < lowest) lowest = body.vertices[v].z;
    }
    Int32 kept = 0;
    for (Int32 v = 0; v < n; ++v) {
        progress.Step();
        // Vertices at z 0, 0, 4 and 5 leave 4 and 5; a body lying wholly at one level loses all of
        // its vertices.
        if (std::fabs(body.vertices[v].z - lowest) >= kCoincide)
            body.vertices[kept++] = body.vertices[v];
    }
    body.vertices.Resize(kept, true);
}

bool ReadModelForExport(ElementBody3D& model, const API_Element& source, TQ_List<API_Coord3D>& out)
{
    const GS::UniString text = PhaseText();
    model.element = source;
    API_ElemInfo3D info{};
    if (HostGetElement3DInfo(model.element.header, &info) != NoError) return false;
    for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
        MeshBody work;
        work.Clear();
        API_Component3D c;
        if (ReadComponent(API_BodyID, b, &c) != NoError) return false;
        work.body = c.body;
        {
            ProgressWindow progress(text, work.body.vertexCount + work.body.edgeCount);
            if (!work.vertices.Reserve(std::max(work.body.vertexCount, Int32(0))) ||
                !work.edges.Reserve(std::max(work.body.edgeCount, Int32(0))))
                return false;
            for (Int32 v = 1; v <= work.body.vertexCount; ++v) {
                progress.Step();
                if (ReadComponent(API_VertID, v, &c) != NoError) return false;
                if (!work.vertices.Insert(c.vert, -1)) return false;
            }
            for (Int32 e = 1; e <= work.body.edgeCount; ++e) {
                progress.Step();
                if (ReadComponent(API_EdgeID, e, &c) != NoError) return false;
                if (!work.edges.Insert(c.edge, -1)) return false;
            }
        }
        // Loose vertices go first: finding them needs the original numbering, and one lying below
        // the rest would otherwise set the lowest level.
        DropLooseVertices(work);
        DropLowestVertices(work);
        // The body's lists move into the model.
        if (!model.bodies.Insert(MeshBody{}, -1)) return false;
        MeshBody& kept = model.bodies[model.bodies.Count() - 1];
        kept.body = work.body;
        kept.vertices.Swap(work.vertices);
        kept.edges.Swap(work.edges);
    }
    // out is emptied here and not earlier, so a failed host read leaves its former contents.
    out.Clear();
    Int32 total = 0;
    for (Int32 b = 0; b < model.bodies.Count(); ++b) total += model.bodies[b].vertices.Count();
    if (!out.Reserve(total)) return false;
    for (Int32 b = 0; b < model.bodies.Count(); ++b) {
        const MeshBody& body = model.bodies[b];
        for (Int32 v = 0; v < body.vertices.Count(); ++v)
            if (!out.Insert({body.vertices[v].x, body.vertices[v].y, body.vertices[v].z}, -1))
                return false;
    }
    return true;
}

// Fills slopes in step with polygons, so it has to run after ReadTerrainModel and again whenever
// the polygons change.
void ElementBody3D::ComputeFaceSlopes()
{
    const Int32 n = polygons.Count();
    if (n < 1) return;
    if (!slopes.Resize(n, true)) return;
    for (Int32 p = 0; p < n; ++p) {
        const TQ_Poly3D& ring = polygons[p];
        const Int32 m = ring.Count();
        if (m < 1) continue;
        const API_Coord3D& q0 = ring[0];
        // The remainder keeps short rings in range: with two points, q2 is ring[0] again.
        const API_Coord3D& q1 = ring[1 % m];
        const API_Coord3D& q2 = ring[2 % m];
        const API_Coord3D face = Geometry::NormVector3D(q0, q1, q2);
        // The same three points flattened to z 0 keep their winding, so the angle between the two
        // normals is the tilt of the face. For (0,0,0), (1,0,0), (0,1,1) the normals point along
        // (0,-1,1) and (0,0,1), which gives 45 degrees, about 0.785.
        const API_Coord3D plan =
            Geometry::NormVector3D({q0.x, q0.y, 0}, {q1.x, q1.y, 0}, {q2.x, q2.y, 0});
        slopes[p] = std::fabs(Geometry::GetVectors3DAngle(face, plan));
    }
}
