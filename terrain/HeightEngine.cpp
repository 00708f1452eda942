#include "terrain/HeightEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "terrain/CurveUtils.h"
#include "terrain/ElementAccess.h"

HeightFaces gHeightFaces;

namespace {

// Faces in the set before the grid pays for itself.
constexpr UInt32 kIndexFrom = 64;

// A grid over the faces' plan boxes. A face can answer a point only when the
// point lies in its box (widened by the vertex tolerance), so the faces of
// the point's cell, visited in set order, give the same answer as a walk
// through the whole set.
struct FaceGrid {
    UInt64 generation = 0;
    UInt32 faceCount = 0;
    bool built = false;
    bool usable = false;
    double x0 = 0, y0 = 0, cell = 1;
    Int32 nx = 0, ny = 0;
    std::vector<Int32> start;  // per cell, into faces; one more entry at the end
    std::vector<Int32> faces;
};

FaceGrid gGrid;
UInt64 gGeneration = 1;

// What gHeightFaces was read from. The host gives a regenerated model new
// body indexes, so an element changed (or cut) since is read again.
struct ReadFrom {
    bool valid = false;
    API_Guid guid{};
    UInt64 stamp = 0;
    Int32 firstBody = 0;
    Int32 lastBody = 0;
};
ReadFrom gReadFrom;

// Work of the interpolations since the last CalcZOnTriangles started.
UInt64 gInsideChecks = 0;
UInt64 gHits = 0;

Int32 CellOf(double value, double origin, double cell, Int32 count)
{
    const double at = std::floor((value - origin) / cell);
    if (!(at >= 0)) return 0;
    return at >= double(count) ? count - 1 : Int32(at);
}

void BuildGrid()
{
    gGrid = FaceGrid();
    gGrid.generation = gGeneration;
    gGrid.faceCount = gHeightFaces.GetSize();
    gGrid.built = true;
    const UInt32 n = gGrid.faceCount;
    using Box = HeightFaces::Box;
    if (!gHeightFaces.AllFinite()) return;  // walk the set instead
    Box all{0, 0, 0, 0};
    if (!gHeightFaces.Bounds(all)) return;
    const double width = all.xmax - all.xmin, height = all.ymax - all.ymin;
    // Some four faces to a cell.
    double cell = 2 * std::sqrt(width * height / double(n));
    if (!(cell > 0)) cell = std::fmax(width, height) / double(n);
    if (!(cell > 0) || !std::isfinite(cell)) return;
    const double nx = std::ceil(width / cell), ny = std::ceil(height / cell);
    if (nx * ny > 4.0 * n + 16) return;
    gGrid.x0 = all.xmin;
    gGrid.y0 = all.ymin;
    gGrid.cell = cell;
    gGrid.nx = std::max(Int32(1), Int32(nx));
    gGrid.ny = std::max(Int32(1), Int32(ny));

    const Int32 cells = gGrid.nx * gGrid.ny;
    std::vector<Int32> counts(size_t(cells) + 1, 0);
    UInt64 total = 0;
    auto forCells = [](const Box& b, auto&& visit) {
        const Int32 ix0 = CellOf(b.xmin, gGrid.x0, gGrid.cell, gGrid.nx);
        const Int32 ix1 = CellOf(b.xmax, gGrid.x0, gGrid.cell, gGrid.nx);
        const Int32 iy0 = CellOf(b.ymin, gGrid.y0, gGrid.cell, gGrid.ny);
        const Int32 iy1 = CellOf(b.ymax, gGrid.y0, gGrid.cell, gGrid.ny);
        for (Int32 iy = iy0; iy <= iy1; ++iy)
            for (Int32 ix = ix0; ix <= ix1; ++ix) visit(iy * gGrid.nx + ix);
    };
    for (UInt32 i = 0; i < n; ++i) {
        const Box& b = gHeightFaces.BoxOf(i);
        if (b.xmax < b.xmin) continue;
        forCells(b, [&](Int32 c) {
            ++counts[UInt32(c)];
            ++total;
        });
        // Long thin faces across the whole plan: the walk is as good.
        if (total > 64ull * n + 1024) return;
    }
    gGrid.start.assign(size_t(cells) + 1, 0);
    for (Int32 c = 0; c < cells; ++c)
        gGrid.start[UInt32(c + 1)] = gGrid.start[UInt32(c)] + counts[UInt32(c)];
    gGrid.faces.assign(size_t(total), 0);
    for (Int32 c = 0; c < cells; ++c) counts[UInt32(c)] = gGrid.start[UInt32(c)];
    // Faces in ascending order within each cell: the set's order is the tie-break.
    for (UInt32 i = 0; i < n; ++i) {
        const Box& b = gHeightFaces.BoxOf(i);
        if (b.xmax < b.xmin) continue;
        forCells(b, [&](Int32 c) { gGrid.faces[UInt32(counts[UInt32(c)]++)] = Int32(i); });
    }
    gGrid.usable = true;
}

bool SameVertex(const API_Coord3D& a, const API_Coord3D& b)
{
    return std::fabs(a.x - b.x) < kCoincide && std::fabs(a.y - b.y) < kCoincide &&
           std::fabs(a.z - b.z) < kCoincide;
}

bool InRing(RingView ring, const API_Coord3D& v)
{
    for (const API_Coord3D& r : ring)
        if (SameVertex(r, v)) return true;
    return false;
}

// Whether the face answers for p, and its z.
bool FaceAnswers(UInt32 face, const API_Coord& p, double& z)
{
    const RingView contour = gHeightFaces.Contour(face);
    const UInt32 n = contour.GetSize();
    if (n == 0) return false;
    UInt32 left = 0, right = 0, below = 0, above = 0;
    for (UInt32 k = 0; k < n; ++k) {
        const API_Coord3D& v = contour[k];
        if (std::fabs(v.x - p.x) < kCoincide && std::fabs(v.y - p.y) < kCoincide) {
            z = v.z;
            return true;
        }
        left += v.x < p.x;
        right += v.x > p.x;
        below += v.y < p.y;
        above += v.y > p.y;
    }
    if (left == n || right == n || below == n || above == n) return false;
    ++gInsideChecks;
    if (!PointInContour(contour, p)) return false;
    for (UInt32 h = 0, holes = gHeightFaces.HoleCount(face); h < holes; ++h)
        if (PointInContour(gHeightFaces.Hole(face, h), p)) return false;
    for (UInt32 k = 0; k < n; ++k) {
        const API_Coord3D& a = contour[k];
        const API_Coord3D& b = contour[(k + 1) % n];
        const API_Coord3D& c = contour[(k + 2) % n];
        const API_Coord3D cross =
            CrossProduct3D({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - b.x, c.y - b.y, c.z - b.z});
        if (std::fabs(cross.x) < kCoincide && std::fabs(cross.y) < kCoincide &&
            std::fabs(cross.z) < kCoincide)
            continue;
        // A triple that stands upright in plan has no height to give.
        const double planeZ = PlaneZAt(a, b, c, p);
        if (!std::isfinite(planeZ)) continue;
        z = planeZ;
        return true;
    }
    HostWriteReport("Face without a plane under %.3f %.3f: first vertices %.3f %.3f, %.3f %.3f",
                    false, p.x, p.y, contour[0].x, contour[0].y, contour[n > 1 ? 1 : 0].x,
                    contour[n > 1 ? 1 : 0].y);
    return false;
}

GSErrCode ReadComponent(Int32 kind, Int32 index, API_Component3D* component)
{
    std::memset(component, 0, sizeof *component);
    component->header.typeID = kind;
    component->header.index = index;
    return HostGet3DComponent(component);
}

// The index a signed reference names; 0, which no component has, for one
// without a positive counterpart.
Int32 Magnitude(Int32 index)
{
    return index == INT32_MIN ? 0 : (index < 0 ? -index : index);
}

UInt32 MillisecondsSince(UInt64 start)
{
    return UInt32((HostPerformanceCounter() - start) / 1000000u);
}

}  // namespace

void HeightFaces::Clear()
{
    vertices.clear();
    rings.assign(1, 0);
    faces.assign(1, 0);
    boxes.clear();
    allFinite = true;
    anyBox = false;
}

namespace {

// Room for more items; a list that must grow at least doubles, so that many
// small bodies do not move it each time.
template <typename T>
void RoomFor(std::vector<T>& list, size_t more)
{
    const size_t needed = list.size() + more;
    if (needed > list.capacity()) list.reserve(std::max(needed, 2 * list.capacity()));
}

}  // namespace

void HeightFaces::ReserveMore(size_t faceCount, size_t vertexCount)
{
    RoomFor(vertices, vertexCount);
    RoomFor(rings, faceCount);
    RoomFor(faces, faceCount);
    RoomFor(boxes, faceCount);
}

void HeightFaces::Push(const GS::Array<API_Coord3D>& contour,
                       const GS::Array<GS::Array<API_Coord3D>>& holes)
{
    for (const API_Coord3D& v : contour) AddVertex(v);
    CloseRing();
    for (const GS::Array<API_Coord3D>& hole : holes) {
        for (const API_Coord3D& v : hole) AddVertex(v);
        CloseRing();
    }
    CloseFace();
}

void HeightFaces::CloseFace()
{
    faces.push_back(UInt32(rings.size() - 1));
    const RingView contour = Contour(UInt32(boxes.size()));
    Box b{0, 0, -1, -1};  // empty: never a candidate
    for (UInt32 k = 0; k < contour.GetSize(); ++k) {
        const API_Coord3D& v = contour[k];
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) allFinite = false;
        if (k == 0) b = {v.x, v.y, v.x, v.y};
        b = {std::fmin(b.xmin, v.x), std::fmin(b.ymin, v.y), std::fmax(b.xmax, v.x),
             std::fmax(b.ymax, v.y)};
    }
    if (b.xmax >= b.xmin) {
        const double margin = 2 * kCoincide;
        b = {b.xmin - margin, b.ymin - margin, b.xmax + margin, b.ymax + margin};
        all = anyBox ? Box{std::fmin(all.xmin, b.xmin), std::fmin(all.ymin, b.ymin),
                           std::fmax(all.xmax, b.xmax), std::fmax(all.ymax, b.ymax)}
                     : b;
        anyBox = true;
    }
    boxes.push_back(b);
}

void HeightFaces::DropOpen()
{
    rings.resize(faces.back() + 1);
    vertices.resize(rings.back());
}

void ReleaseHeightPolys()
{
    gHeightFaces.Clear();
    ++gGeneration;
    gGrid = FaceGrid();
    gReadFrom = ReadFrom();
}

bool BuildHeightPolys(const API_Element& terrain)
{
    API_ElemInfo3D info{};
    if (HostGetElement3DInfo(terrain.header, &info) != NoError) {
        ReleaseHeightPolys();
        return false;
    }
    const ReadFrom source{true, terrain.header.guid, UInt64(terrain.header.stamp), info.firstBody,
                          info.lastBody};
    // The same model as last time: its faces are still in the set.
    if (gReadFrom.valid && gReadFrom.guid == source.guid && gReadFrom.stamp == source.stamp &&
        gReadFrom.firstBody == source.firstBody && gReadFrom.lastBody == source.lastBody)
        return true;
    ReleaseHeightPolys();

    API_Component3D c;
    HeightFaces& faces = gHeightFaces;
    // Neighbouring faces share their edges and vertices: each is read from
    // the model once per body, when a face first needs it. Faces name them in
    // no useful order, so the marks of what was read are bits, which stay in
    // the cache, and an edge keeps only its ends.
    struct EdgeEnds {
        Int32 vertex1, vertex2;
    };
    TQ_List<API_Coord3D> vertices;
    TQ_List<UInt64> vertexRead;
    TQ_List<EdgeEnds> edges;
    TQ_List<UInt64> edgeRead;
    auto isSet = [](const TQ_List<UInt64>& bits, Int32 i) {
        return ((bits[i >> 6] >> (i & 63)) & 1u) != 0;
    };
    auto set = [](TQ_List<UInt64>& bits, Int32 i) { bits[i >> 6] |= UInt64(1) << (i & 63); };
    // The ends of one face's polygon edges, in edge order, and the
    // vertices read past the memo.
    struct FaceEdge {
        Int32 edgeIndex;  // 0 between rings
        Int32 ends[2];    // into the memo, or (direct) into unmemoised
        bool direct[2];
    };
    std::vector<FaceEdge> faceEdges;
    std::vector<API_Coord3D> unmemoised;
    std::vector<API_Coord3D> ends;
    for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
        if (ReadComponent(API_BodyID, b, &c) != NoError) return false;
        const Int32 polygonCount = c.body.polygonCount;
        // Room for every polygon as a triangle, taken once; what stays
        // unused is never touched.
        faces.ReserveMore(size_t(std::max(Int32(0), polygonCount)),
                          3 * size_t(std::max(Int32(0), polygonCount)));
        const Int32 vertexCount = std::max(Int32(0), c.body.vertexCount);
        const Int32 edgeCount = std::max(Int32(0), c.body.edgeCount);
        // Without room for the memo every read goes to the model.
        const bool memoVertices = vertices.Resize(vertexCount + 1, false) &&
                                  vertexRead.Resize(vertexCount / 64 + 1, false);
        const bool memoEdges =
            edges.Resize(edgeCount + 1, false) && edgeRead.Resize(edgeCount / 64 + 1, false);
        // Reads the vertex unless it is known; where it lies goes to ref.
        auto readVertex = [&](Int32 index, Int32& ref, bool& direct) {
            const bool memo = memoVertices && index > 0 && index <= vertexCount;
            direct = !memo;
            if (memo && isSet(vertexRead, index)) {
                // Fetched while the face's other edges are read.
                __builtin_prefetch(&vertices[index]);
                ref = index;
                return true;
            }
            if (ReadComponent(API_VertID, index, &c) != NoError) return false;
            const API_Coord3D v{c.vert.x, c.vert.y, c.vert.z};
            if (memo) {
                vertices[index] = v;
                set(vertexRead, index);
                ref = index;
            } else {
                ref = Int32(unmemoised.size());
                unmemoised.push_back(v);
            }
            return true;
        };
        auto readEdge = [&](Int32 index, EdgeEnds& e) {
            const bool memo = memoEdges && index > 0 && index <= edgeCount;
            if (memo && isSet(edgeRead, index)) {
                e = edges[index];
                return true;
            }
            if (ReadComponent(API_EdgeID, index, &c) != NoError) return false;
            e = {c.edge.vertex1, c.edge.vertex2};
            if (memo) {
                edges[index] = e;
                set(edgeRead, index);
            }
            return true;
        };
        // Builds the face from the edges read; false when it is dropped. A
        // face cut short gives the reports of its edges only.
        auto buildFace = [&](Int32 p, const API_Coord3D& normal, bool complete) {
            // All coordinates first: the look-ups do not wait for each other.
            ends.resize(2 * faceEdges.size());
            for (size_t k = 0; k < faceEdges.size(); ++k) {
                const FaceEdge& fe = faceEdges[k];
                if (fe.edgeIndex == 0) continue;
                for (int e = 0; e < 2; ++e)
                    ends[2 * k + size_t(e)] = fe.direct[e] ? unmemoised[size_t(fe.ends[e])]
                                                           : vertices[fe.ends[e]];
            }
            bool haveContour = false;
            for (size_t k = 0; k < faceEdges.size(); ++k) {
                const Int32 edgeIndex = faceEdges[k].edgeIndex;
                if (edgeIndex == 0) {
                    faces.CloseRing();
                    haveContour = true;
                    continue;
                }
                if (!faces.OpenRing().IsEmpty() && !InRing(faces.OpenRing(), ends[2 * k]))
                    HostWriteReport("Polygon %d: edge %d does not start in its ring", false, p,
                                    edgeIndex);
                for (int e = 0; e < 2; ++e)
                    if (!InRing(faces.OpenRing(), ends[2 * k + size_t(e)]))
                        faces.AddVertex(ends[2 * k + size_t(e)]);
            }
            if (!complete) {
                faces.DropOpen();
                return false;
            }
            const RingView ring = faces.OpenRing();
            if (ring.GetSize() < 3)
                HostWriteReport("Polygon %d: ring of %u vertices", false, p, ring.GetSize());
            const API_Coord3D newell = NewellNormal(ring);
            const bool accepted = haveContour ? newell.z <= 0 : newell.z >= 0;
            if (!accepted) {
                HostWriteReport(
                    "Polygon %d dropped: normal %.6f %.6f %.6f, ring normal %.6f %.6f %.6f", false,
                    p, normal.x, normal.y, normal.z, newell.x, newell.y, newell.z);
                faces.DropOpen();
                return false;
            }
            faces.CloseRing();
            faces.CloseFace();
            return true;
        };
        for (Int32 p = 1; p <= polygonCount; ++p) {
            if (ReadComponent(API_PgonID, p, &c) != NoError) return false;
            const API_PgonType pgon = c.pgon;
            if (ReadComponent(API_VectID, Magnitude(pgon.normalIndex), &c) != NoError)
                return false;
            API_Coord3D normal{c.vect.x, c.vect.y, c.vect.z};
            if (pgon.normalIndex < 0) normal = {-normal.x, -normal.y, -normal.z};
            if (normal.z < 0 || std::fabs(normal.z) < kCoincide) continue;

            // The face's edges are read first and its rings built after, in
            // the same order; a face cut short by a failed read still gives
            // the reports of the edges read, and is dropped.
            faceEdges.clear();
            unmemoised.clear();
            bool complete = true;
            for (Int32 k = pgon.firstPedge; complete && k <= pgon.lastPedge; ++k) {
                if (ReadComponent(API_PedgID, k, &c) != NoError) {
                    complete = false;
                    break;
                }
                // Filled in place: a copy from the stack would wait for its parts.
                faceEdges.push_back({c.pedg.edgeIndex, {0, 0}, {false, false}});
                FaceEdge& fe = faceEdges.back();
                if (fe.edgeIndex != 0) {
                    EdgeEnds edge;
                    if (!readEdge(Magnitude(fe.edgeIndex), edge)) {
                        faceEdges.pop_back();
                        complete = false;
                        break;
                    }
                    const Int32 order[2] = {fe.edgeIndex > 0 ? edge.vertex1 : edge.vertex2,
                                            fe.edgeIndex > 0 ? edge.vertex2 : edge.vertex1};
                    // A vertex that cannot be read would put a false point in the face.
                    for (int e = 0; e < 2 && complete; ++e)
                        complete = readVertex(order[e], fe.ends[e], fe.direct[e]);
                    if (!complete) {
                        faceEdges.pop_back();
                        break;
                    }
                }
            }
            buildFace(p, normal, complete);
            if (!complete) return false;
        }
    }
    ++gGeneration;
    gReadFrom = source;
    return true;
}

bool PointInContour(RingView ring, const API_Coord& p)
{
    const UInt32 n = ring.GetSize();
    if (n == 0) return false;
    bool inside = false;
    for (UInt32 i = 0, j = n - 1; i < n; j = i++) {
        const API_Coord3D& a = ring[i];
        const API_Coord3D& b = ring[j];
        if ((a.y > p.y) != (b.y > p.y) && a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y) > p.x)
            inside = !inside;
    }
    return inside;
}

double PlaneZAt(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                const API_Coord& p)
{
    const double d = (c.y - a.y) * (b.x - a.x) - (b.y - a.y) * (c.x - a.x);
    const double gx = ((b.y - a.y) * (c.z - a.z) - (c.y - a.y) * (b.z - a.z)) / d;
    const double gy = ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / d;
    return a.z - gx * (p.x - a.x) + gy * (p.y - a.y);
}

API_Coord3D CrossProduct3D(const API_Coord3D& u, const API_Coord3D& v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

API_Coord3D NewellNormal(RingView ring)
{
    API_Coord3D n{0, 0, 0};
    const UInt32 count = ring.GetSize();
    for (UInt32 i = 0; i < count; ++i) {
        const API_Coord3D& a = ring[i];
        const API_Coord3D& b = ring[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

bool InterpolateZAtPoint(const API_Coord& p, double& z)
{
    const UInt32 n = gHeightFaces.GetSize();
    if (n == 0) return false;
    if (n >= kIndexFrom &&
        (!gGrid.built || gGrid.generation != gGeneration || gGrid.faceCount != n))
        BuildGrid();
    if (n >= kIndexFrom && gGrid.usable) {
        const Int32 ix = CellOf(p.x, gGrid.x0, gGrid.cell, gGrid.nx);
        const Int32 iy = CellOf(p.y, gGrid.y0, gGrid.cell, gGrid.ny);
        const UInt32 c = UInt32(iy * gGrid.nx + ix);
        for (Int32 k = gGrid.start[c]; k < gGrid.start[c + 1]; ++k) {
            const UInt32 face = UInt32(gGrid.faces[UInt32(k)]);
            const HeightFaces::Box& b = gHeightFaces.BoxOf(face);
            if (p.x < b.xmin || p.x > b.xmax || p.y < b.ymin || p.y > b.ymax) continue;
            if (FaceAnswers(face, p, z)) {
                ++gHits;
                return true;
            }
        }
        return false;
    }
    for (UInt32 i = 0; i < n; ++i)
        if (FaceAnswers(i, p, z)) {
            ++gHits;
            return true;
        }
    return false;
}

bool InterpolateZNearPoint(const API_Coord& p, double& z)
{
    if (InterpolateZAtPoint(p, z)) return true;
    // The face is a plane: two heights on the way in give the one at p.
    constexpr double d = 1e-7;
    const API_Coord ways[] = {{-1, 0}, {0, -1}, {-1, -1}, {1, 1}, {1, 0}, {0, 1}};
    for (const API_Coord& w : ways) {
        double near = 0.0, far = 0.0;
        if (!InterpolateZAtPoint({p.x + w.x * d, p.y + w.y * d}, near)) continue;
        z = InterpolateZAtPoint({p.x + 2 * w.x * d, p.y + 2 * w.y * d}, far) ? 2 * near - far
                                                                             : near;
        return true;
    }
    return false;
}

TerrainHeights CalcZOnTriangles(const API_Element& terrain, TQ_List<TQ_Coord3DLong>& points)
{
    TerrainHeights result;
    if (!BuildHeightPolys(terrain)) return result;
    gInsideChecks = 0;
    gHits = 0;
    // Gathered first, so that a list that cannot grow leaves the points alone.
    TQ_List<double> heights;
    if (!heights.Resize(points.Count(), false)) return result;
    for (Int32 i = 0; i < points.Count(); ++i) {
        double z = 0.0;
        if (!InterpolateZAtPoint({points[i].x, points[i].y}, z)) {
            z = 0.0;
            if (!result.unanswered.Insert(i, -1)) {
                result.unanswered.Clear();
                return result;
            }
        }
        heights[i] = z;
    }
    for (Int32 i = 0; i < points.Count(); ++i) points[i].z = heights[i];
    HostWriteReport("Insidechecks per hit: %u", false,
                    unsigned(gHits > 0 ? gInsideChecks / gHits : 0));
    result.ok = true;
    return result;
}

EdgeHeights HeightsNew(BaseRSWCls& element)
{
    EdgeHeights result;
    const UInt64 start = HostPerformanceCounter();
    TQ_List<TQ_Coord3DLong> work;
    for (Int32 i = 0; i < element.edgePointsA.Count(); ++i)
        if (!work.Insert(element.edgePointsA[i], -1)) return result;
    HostWriteReport("--- In HeightsNew - first loop: %u", false, MillisecondsSince(start));
    for (Int32 i = 0; i < element.edgePointsB.Count(); ++i)
        if (!work.Insert(element.edgePointsB[i], -1)) return result;
    HostWriteReport("--- In HeightsNew - second loop: %u", false, MillisecondsSince(start));

    const TerrainHeights heights = CalcZOnTriangles(element.terrainElement, work);
    if (!heights.ok) return result;
    const Int32 countA = element.edgePointsA.Count();
    for (Int32 k = 0; k < heights.unanswered.Count(); ++k) {
        const Int32 i = heights.unanswered[k];
        if (!(i < countA ? result.unansweredA.Insert(i, -1)
                         : result.unansweredB.Insert(i - countA, -1))) {
            result.unansweredA.Clear();
            result.unansweredB.Clear();
            return result;
        }
    }

    HostWriteReport("--- In HeightsNew - heightspoly2: %u", false, MillisecondsSince(start));
    for (Int32 i = 0; i < countA; ++i) element.edgePointsA[i].z = work[i].z;
    HostWriteReport("--- In HeightsNew - third loop: %u", false, MillisecondsSince(start));
    for (Int32 i = 0; i < element.edgePointsB.Count(); ++i)
        element.edgePointsB[i].z = work[countA + i].z;
    HostWriteReport("--- In HeightsNew - fourth loop: %u", false, MillisecondsSince(start));
    result.ok = true;
    return result;
}

TerrainHeights ComputeTerrainHeights(BaseCls& element)
{
    return CalcZOnTriangles(element.terrainElement, element.pathPoints3D);
}

bool ProbeTerrainHeight(BaseCls& element, const API_Coord& p, double& z)
{
    z = 0.0;
    TQ_List<TQ_Coord3DLong> probe;
    const TQ_Coord3DLong corners[5] = {{p.x, p.y, 0, 15},
                                       {p.x + 0.5, p.y, 0, 15},
                                       {p.x + 0.5, p.y - 0.5, 0, 15},
                                       {p.x, p.y - 0.5, 0, 15},
                                       {p.x, p.y, 0, -1}};
    for (const TQ_Coord3DLong& corner : corners)
        if (!probe.Insert(corner, -1)) return false;
    ElementBody3D body;
    // The element's own terrain range stays as FillTerrainData left it.
    double minZ = 0.0, maxZ = 0.0;
    const bool found = ProbeMeshHeights(body, element.terrainElement, probe, minZ, maxZ);
    if (found) z = probe[0].z;
    return found;
}

bool TerrainHeightAt(BaseCls& element, API_Coord p, double& z)
{
    return ProbeTerrainHeight(element, p, z);
}

double GetElementStoryLevel(const API_Element& element)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    if (HostEnvironment(APIEnv_GetStories, &info) != NoError) return kNoValue;
    double level = kNoValue;
    if (info.stories != nullptr) {
        const Int32 count = Int32(info.lastStory) - Int32(info.firstStory) + 1;
        const Int32 held = Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(info.stories)) /
                                 GSSize(sizeof(API_StoryType)));
        for (Int32 i = 0; i < count && i < held; ++i)
            if ((*info.stories)[i].index == element.header.story) {
                level = (*info.stories)[i].level;
                break;
            }
        GSHandle handle = reinterpret_cast<GSHandle>(info.stories);
        BMKillHandle(&handle);
    }
    return level;
}

bool CreateProbeSlab(ElementBody3D& body, const TQ_List<TQ_Coord3DLong>& probe, bool& created)
{
    created = false;
    std::memset(&body.probe, 0, sizeof body.probe);
    body.probe.header.type = API_SlabID;
    body.probe.header.variation = 0;
    if (HostGetElementDefaults(&body.probe, nullptr) != NoError) return false;
    API_Box3D box{};
    if (HostDatabase(APIDb_CalcBounds, &body.element.header, &box) != NoError) return false;

    // The probe becomes the slab's hole, so it must be a closed ring.
    const Int32 n = probe.Count();
    if (n < 4 || std::fabs(probe[n - 1].x - probe[0].x) >= kCoincide ||
        std::fabs(probe[n - 1].y - probe[0].y) >= kCoincide)
        return false;

    body.probe.header.story = body.element.header.story;
    body.probe.header.layer = 1;
    const double storyLevel = GetElementStoryLevel(body.probe);
    if (storyLevel == kNoValue) return false;
    body.probe.slab.thickness = std::fabs(box.zMax - box.zMin) + 102;
    body.probe.slab.level = box.zMax + 101 - storyLevel;
    body.probe.slab.poly = {n + 5, 2, 0};

    GSHandle coords =
        BMAllocateHandle(GSSize(n + 6) * GSSize(sizeof(API_Coord)), ALLOCATE_CLEAR, 0);
    GSHandle ends = BMAllocateHandle(3 * GSSize(sizeof(Int32)), ALLOCATE_CLEAR, 0);
    if (coords == nullptr || ends == nullptr) {
        if (coords != nullptr) BMKillHandle(&coords);
        if (ends != nullptr) BMKillHandle(&ends);
        return false;
    }
    API_Coord* c = reinterpret_cast<API_Coord*>(*coords);
    c[1] = {box.xMin - 200, box.yMin - 200};
    c[2] = {box.xMin - 200, box.yMax + 200};
    c[3] = {box.xMax + 200, box.yMax + 200};
    c[4] = {box.xMax + 200, box.yMin - 200};
    c[5] = c[1];
    for (Int32 i = 0; i < n; ++i) c[6 + i] = {probe[i].x, probe[i].y};
    Int32* e = reinterpret_cast<Int32*>(*ends);
    e[0] = 0;
    e[1] = 5;
    e[2] = n + 5;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = reinterpret_cast<API_Coord**>(coords);
    memo.contourEnds = reinterpret_cast<Int32**>(ends);
    // Made through the floor plan also when the 3D window is current; the
    // memo is released by it.
    created = CreateElementAndSelect(&body.probe, &memo, true) == NoError;
    return created;
}

bool ReadElementVertices(ElementBody3D& body)
{
    body.vertices.Clear();
    API_ElemInfo3D info{};
    if (HostGetElement3DInfo(body.element.header, &info) != NoError) return false;
    API_Component3D c;
    for (Int32 b = info.firstBody; b <= info.lastBody; ++b) {
        if (ReadComponent(API_BodyID, b, &c) != NoError) return false;
        const Int32 vertexCount = c.body.vertexCount;
        const Int32 first = body.vertices.Count();
        if (vertexCount > 0 && !body.vertices.Resize(first + vertexCount, true)) return false;
        for (Int32 v = 1; v <= vertexCount; ++v) {
            if (ReadComponent(API_VertID, v, &c) != NoError) return false;
            body.vertices[first + v - 1] = {c.vert.x, c.vert.y, c.vert.z};
        }
        // The body's last vertex is one of its base; it is left out.
        if (body.vertices.Count() > 0) body.vertices.Resize(body.vertices.Count() - 1, true);
    }
    return true;
}

void DropProbeBase(ElementBody3D& body, double& minZ, double& maxZ)
{
    const Int32 n = body.vertices.Count();
    double lowest = 0.0;
    for (Int32 i = 0; i < n; ++i)
        if (i == 0 || body.vertices[i].z < lowest) lowest = body.vertices[i].z;
    Int32 kept = 0;
    for (Int32 i = 0; i < n; ++i) {
        const API_Coord3D v = body.vertices[i];
        if (std::fabs(v.z - lowest) < kCoincide) continue;
        minZ = kept == 0 ? v.z : std::fmin(minZ, v.z);
        maxZ = kept == 0 ? v.z : std::fmax(maxZ, v.z);
        body.vertices[kept++] = v;
    }
    body.vertices.Resize(kept, true);
    if (kept == 0) minZ = maxZ = 0.0;
}

bool AssignProbeHeights(ElementBody3D& body, TQ_List<TQ_Coord3DLong>& probe, double fallbackZ)
{
    const Int32 n = probe.Count();
    bool firstMatched = false;
    for (Int32 i = 0; i + 1 < n; ++i) {
        bool matched = false;
        double highest = fallbackZ;
        for (Int32 k = 0; k < body.vertices.Count(); ++k) {
            const API_Coord3D& v = body.vertices[k];
            if (std::fabs(v.x - probe[i].x) >= kCoincide ||
                std::fabs(v.y - probe[i].y) >= kCoincide)
                continue;
            highest = matched ? std::fmax(highest, v.z) : v.z;
            matched = true;
        }
        probe[i].z = highest;
        if (i == 0) firstMatched = matched;
    }
    if (n > 0) probe[n - 1].z = probe[0].z;
    return body.vertices.Count() > 0 && firstMatched;
}

namespace {

// Steps 1 to 3 of the probe: the slab made and linked. False with created
// telling whether there is a slab to delete.
bool CutTerrain(ElementBody3D& body, const API_Element& terrain,
                const TQ_List<TQ_Coord3DLong>& probe, bool& created)
{
    body.element = terrain;
    std::memset(&body.probe, 0, sizeof body.probe);
    if (!CreateProbeSlab(body, probe, created)) return false;
    const GSErrCode err =
        HostCreateSolidLink(terrain.header.guid, body.probe.header.guid, APISolid_SubstDown, 1);
    return err == NoError || err == APIERR_LINKEXISTS;
}

// The slab's deletion also ends its link.
void DeleteProbeSlab(ElementBody3D& body, bool created)
{
    if (!created) return;
    GS::Array<API_Guid> slab;
    slab.Push(body.probe.header.guid);
    HostDeleteElements(slab);
}

}  // namespace

bool ProbeMeshHeights(ElementBody3D& body, const API_Element& terrain,
                      TQ_List<TQ_Coord3DLong>& probe, double& minZ, double& maxZ)
{
    bool created = false;
    bool result = false;
    if (CutTerrain(body, terrain, probe, created) && ReadElementVertices(body)) {
        DropProbeBase(body, minZ, maxZ);
        result = AssignProbeHeights(body, probe, minZ);
    }
    DeleteProbeSlab(body, created);
    return result;
}

bool ProbeMeshVertices(ElementBody3D& body, const API_Element& terrain,
                       const TQ_List<TQ_Coord3DLong>& probe)
{
    bool created = false;
    const bool result = CutTerrain(body, terrain, probe, created) && ReadElementVertices(body);
    DeleteProbeSlab(body, created);
    return result;
}

Int32 KeepOutlineHeights(TQ_List<TQ_Coord3DLong>& points, const TerrainHeights& heights)
{
    Int32 off = 0;
    for (Int32 k = 0; k < heights.unanswered.Count(); ++k) {
        const Int32 i = heights.unanswered[k];
        if (i < 0 || i >= points.Count()) continue;
        double z = 0.0;
        if (InterpolateZNearPoint({points[i].x, points[i].y}, z))
            points[i].z = z;
        else
            ++off;
    }
    return off;
}

void WarnPointsOffTerrain(Int32 count)
{
    if (count <= 0) return;
    constexpr UInt16 kPointsOffTerrain = 290;
    ShowErrorAlert(TQ_ErrAltitudes, TQ_AlertWarning,
                   ConcatStrings(LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex),
                                                     kPointsOffTerrain),
                                 ConcatAnsiString(" ", FormatLong(count))));
}
