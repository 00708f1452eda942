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

namespace {

// Faces in the set before the grid pays for itself.
constexpr UInt32 kIndexFrom = 64;
// Polygons in a model before heights in a box read only the faces near it.
constexpr Int64 kNearFrom = 2000;
// The side of the plan cells whose points' faces are asked for together.
constexpr double kNearCell = 5.0;

Int32 CellOf(double value, double origin, double cell, Int32 count)
{
    const double at = std::floor((value - origin) / cell);
    if (!(at >= 0)) return 0;
    return at >= double(count) ? count - 1 : Int32(at);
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

// Visits the grid cells a plan box covers.
template <typename Visit>
void ForCells(const HeightFaceSet::Grid& grid, const HeightFaces::Box& b, Visit&& visit)
{
    const Int32 ix0 = CellOf(b.xmin, grid.x0, grid.cell, grid.nx);
    const Int32 ix1 = CellOf(b.xmax, grid.x0, grid.cell, grid.nx);
    const Int32 iy0 = CellOf(b.ymin, grid.y0, grid.cell, grid.ny);
    const Int32 iy1 = CellOf(b.ymax, grid.y0, grid.cell, grid.ny);
    for (Int32 iy = iy0; iy <= iy1; ++iy)
        for (Int32 ix = ix0; ix <= ix1; ++ix) visit(iy * grid.nx + ix);
}

// The grid's frame over the faces: false when the faces are better walked
// (not all finite, no box, or too many cells for them).
bool FrameGrid(HeightFaceSet::Grid& grid, const HeightFaces& faces)
{
    const UInt32 n = faces.GetSize();
    HeightFaces::Box all{0, 0, 0, 0};
    if (!faces.AllFinite() || !faces.Bounds(all)) return false;
    const double width = all.xmax - all.xmin, height = all.ymax - all.ymin;
    // Some four faces to a cell.
    double cell = 2 * std::sqrt(width * height / double(n));
    if (!(cell > 0)) cell = std::fmax(width, height) / double(n);
    if (!(cell > 0) || !std::isfinite(cell)) return false;
    const double nx = std::ceil(width / cell), ny = std::ceil(height / cell);
    if (nx * ny > 4.0 * n + 16) return false;
    grid.x0 = all.xmin;
    grid.y0 = all.ymin;
    grid.cell = cell;
    grid.nx = std::max(Int32(1), Int32(nx));
    grid.ny = std::max(Int32(1), Int32(ny));
    return true;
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

// Neighbouring faces share their edges and vertices: each is read from the
// model once per body, when a face first needs it. Faces name them in no
// useful order, so the marks of what was read are bits, which stay in the
// cache, and an edge keeps only its ends.
class HeightFaceSet::BodyReader {
public:
    explicit BodyReader(HeightFaces& target) : faces(target) {}
    // False when a component of the body cannot be read.
    bool Read(Int32 body);
    // The body's counts, for reading some of its faces: a few faces' edges
    // and vertices are read as each face needs them, without the memo's
    // room for the whole body.
    bool Open(Int32 body);
    bool ReadFace(Int32 p);

private:
    struct EdgeEnds {
        Int32 vertex1, vertex2;
    };
    // A face's polygon edge, its ends in edge order.
    struct FaceEdge {
        Int32 edgeIndex;  // 0 between rings
        Int32 ends[2];    // into the memo, or (direct) into unmemoised
        bool direct[2];
    };

    void StartBody(bool memo);
    bool ReadFaceEdges(const API_PgonType& pgon);
    bool ReadVertex(Int32 index, Int32& ref, bool& direct);
    bool ReadEdge(Int32 index, EdgeEnds& e);
    void GatherEnds();
    bool AssembleFace(Int32 p, const API_Coord3D& normal, bool complete);

    static bool IsSet(const TQ_List<UInt64>& bits, Int32 i)
    {
        return ((bits[i >> 6] >> (i & 63)) & 1u) != 0;
    }
    static void Set(TQ_List<UInt64>& bits, Int32 i) { bits[i >> 6] |= UInt64(1) << (i & 63); }

    HeightFaces& faces;
    API_Component3D c;
    Int32 vertexCount = 0;
    Int32 edgeCount = 0;
    bool memoVertices = false;
    bool memoEdges = false;
    TQ_List<API_Coord3D> vertices;
    TQ_List<UInt64> vertexRead;
    TQ_List<EdgeEnds> edges;
    TQ_List<UInt64> edgeRead;
    // The edges of the face being read, the vertices read past the memo, and
    // the edges' end coordinates.
    std::vector<FaceEdge> faceEdges;
    std::vector<API_Coord3D> unmemoised;
    std::vector<API_Coord3D> ends;
};

bool HeightFaceSet::BodyReader::Read(Int32 body)
{
    if (ReadComponent(API_BodyID, body, &c) != NoError) return false;
    const Int32 polygonCount = c.body.polygonCount;
    // Room for every polygon as a triangle, taken once; what stays unused is
    // never touched.
    faces.ReserveMore(size_t(std::max(Int32(0), polygonCount)),
                      3 * size_t(std::max(Int32(0), polygonCount)));
    StartBody(true);
    for (Int32 p = 1; p <= polygonCount; ++p)
        if (!ReadFace(p)) return false;
    return true;
}

bool HeightFaceSet::BodyReader::Open(Int32 body)
{
    if (ReadComponent(API_BodyID, body, &c) != NoError) return false;
    StartBody(false);
    return true;
}

void HeightFaceSet::BodyReader::StartBody(bool memo)
{
    vertexCount = std::max(Int32(0), c.body.vertexCount);
    edgeCount = std::max(Int32(0), c.body.edgeCount);
    // Without room for the memo every read goes to the model.
    memoVertices = memo && vertices.Resize(vertexCount + 1, false) &&
                   vertexRead.Resize(vertexCount / 64 + 1, false);
    memoEdges =
        memo && edges.Resize(edgeCount + 1, false) && edgeRead.Resize(edgeCount / 64 + 1, false);
}

// False only when a component cannot be read; a face turned away from the
// sky is passed over.
bool HeightFaceSet::BodyReader::ReadFace(Int32 p)
{
    if (ReadComponent(API_PgonID, p, &c) != NoError) return false;
    const API_PgonType pgon = c.pgon;
    if (ReadComponent(API_VectID, Magnitude(pgon.normalIndex), &c) != NoError) return false;
    API_Coord3D normal{c.vect.x, c.vect.y, c.vect.z};
    if (pgon.normalIndex < 0) normal = {-normal.x, -normal.y, -normal.z};
    if (normal.z < 0 || std::fabs(normal.z) < kCoincide) return true;

    // The face's edges are read first and its rings built after, in the same
    // order; a face cut short by a failed read still gives the reports of
    // the edges read, and is dropped.
    const bool complete = ReadFaceEdges(pgon);
    AssembleFace(p, normal, complete);
    return complete;
}

bool HeightFaceSet::BodyReader::ReadFaceEdges(const API_PgonType& pgon)
{
    faceEdges.clear();
    unmemoised.clear();
    for (Int32 k = pgon.firstPedge; k <= pgon.lastPedge; ++k) {
        if (ReadComponent(API_PedgID, k, &c) != NoError) return false;
        // Filled in place: a copy from the stack would wait for its parts.
        faceEdges.push_back({c.pedg.edgeIndex, {0, 0}, {false, false}});
        FaceEdge& fe = faceEdges.back();
        if (fe.edgeIndex == 0) continue;
        EdgeEnds edge;
        if (!ReadEdge(Magnitude(fe.edgeIndex), edge)) {
            faceEdges.pop_back();
            return false;
        }
        const Int32 order[2] = {fe.edgeIndex > 0 ? edge.vertex1 : edge.vertex2,
                                fe.edgeIndex > 0 ? edge.vertex2 : edge.vertex1};
        // A vertex that cannot be read would put a false point in the face.
        for (int e = 0; e < 2; ++e)
            if (!ReadVertex(order[e], fe.ends[e], fe.direct[e])) {
                faceEdges.pop_back();
                return false;
            }
    }
    return true;
}

// Reads the vertex unless it is known; where it lies goes to ref.
bool HeightFaceSet::BodyReader::ReadVertex(Int32 index, Int32& ref, bool& direct)
{
    const bool memo = memoVertices && index > 0 && index <= vertexCount;
    direct = !memo;
    if (memo && IsSet(vertexRead, index)) {
        // Fetched while the face's other edges are read.
        __builtin_prefetch(&vertices[index]);
        ref = index;
        return true;
    }
    if (ReadComponent(API_VertID, index, &c) != NoError) return false;
    const API_Coord3D v{c.vert.x, c.vert.y, c.vert.z};
    if (memo) {
        vertices[index] = v;
        Set(vertexRead, index);
        ref = index;
    } else {
        ref = Int32(unmemoised.size());
        unmemoised.push_back(v);
    }
    return true;
}

bool HeightFaceSet::BodyReader::ReadEdge(Int32 index, EdgeEnds& e)
{
    const bool memo = memoEdges && index > 0 && index <= edgeCount;
    if (memo && IsSet(edgeRead, index)) {
        e = edges[index];
        return true;
    }
    if (ReadComponent(API_EdgeID, index, &c) != NoError) return false;
    e = {c.edge.vertex1, c.edge.vertex2};
    if (memo) {
        edges[index] = e;
        Set(edgeRead, index);
    }
    return true;
}

// All coordinates first: the look-ups do not wait for each other.
void HeightFaceSet::BodyReader::GatherEnds()
{
    ends.resize(2 * faceEdges.size());
    for (size_t k = 0; k < faceEdges.size(); ++k) {
        const FaceEdge& fe = faceEdges[k];
        if (fe.edgeIndex == 0) continue;
        for (int e = 0; e < 2; ++e)
            ends[2 * k + size_t(e)] =
                fe.direct[e] ? unmemoised[size_t(fe.ends[e])] : vertices[fe.ends[e]];
    }
}

// Builds the face from the edges read; false when it is dropped. A face cut
// short gives the reports of its edges only.
bool HeightFaceSet::BodyReader::AssembleFace(Int32 p, const API_Coord3D& normal, bool complete)
{
    GatherEnds();
    bool haveContour = false;
    for (size_t k = 0; k < faceEdges.size(); ++k) {
        const Int32 edgeIndex = faceEdges[k].edgeIndex;
        if (edgeIndex == 0) {
            faces.CloseRing();
            haveContour = true;
            continue;
        }
        if (!faces.OpenRing().IsEmpty() && !InRing(faces.OpenRing(), ends[2 * k]))
            HostWriteReport("Polygon %d: edge %d does not start in its ring", false, p, edgeIndex);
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
        HostWriteReport("Polygon %d dropped: normal %.6f %.6f %.6f, ring normal %.6f %.6f %.6f",
                        false, p, normal.x, normal.y, normal.z, newell.x, newell.y, newell.z);
        faces.DropOpen();
        return false;
    }
    faces.CloseRing();
    faces.CloseFace();
    return true;
}

void HeightFaceSet::Release()
{
    faces.Clear();
    ++generation;
    grid = Grid();
    source = Source();
    near = false;
    covered.clear();
    taken.clear();
    placeOf.clear();
    sequence.clear();
}

bool HeightFaceSet::IsReadFrom(const Source& model) const
{
    return source.valid && source.guid == model.guid && source.stamp == model.stamp &&
           source.firstBody == model.firstBody && source.lastBody == model.lastBody;
}

bool HeightFaceSet::Read(const API_Element& terrain)
{
    return ReadModel(terrain.header);
}

bool HeightFaceSet::ModelOf(const API_Elem_Head& element, Source* model)
{
    API_ElemInfo3D info{};
    if (HostGetElement3DInfo(element, &info) != NoError) {
        Release();
        return false;
    }
    *model = Source{true, element.guid, UInt64(element.stamp), info.firstBody, info.lastBody};
    return true;
}

bool HeightFaceSet::ReadModel(const API_Elem_Head& element)
{
    Source model;
    if (!ModelOf(element, &model)) return false;
    // The same model as last time: its faces are still in the set.
    if (IsReadFrom(model) && !near) return true;
    Release();
    BodyReader reader(faces);
    for (Int32 b = model.firstBody; b <= model.lastBody; ++b)
        if (!reader.Read(b)) return false;
    ++generation;
    source = model;
    return true;
}

bool HeightFaceSet::ReadRest()
{
    return !near || ReadModel(head);
}

bool HeightFaceSet::Covers(const HeightFaces::Box& box) const
{
    return std::any_of(covered.begin(), covered.end(), [&](const HeightFaces::Box& c) {
        return c.xmin <= box.xmin && c.ymin <= box.ymin && c.xmax >= box.xmax && c.ymax >= box.ymax;
    });
}

bool HeightFaceSet::ReadPolygons(Int32 body, UInt32 offset, const GS::Array<Int32>& polygons)
{
    BodyReader reader(faces);
    bool opened = false;
    for (UInt32 i = 0; i < polygons.GetSize(); ++i) {
        const UInt64 place = UInt64(offset) << 32 | UInt32(polygons[i]);
        if (taken.count(place) != 0) continue;
        if (!opened && !reader.Open(body)) return false;
        opened = true;
        const UInt32 before = faces.GetSize();
        if (!reader.ReadFace(polygons[i])) return false;
        taken.insert(place);
        if (faces.GetSize() > before) placeOf.push_back(place);
    }
    return true;
}

bool HeightFaceSet::ReadNear(const API_Element& terrain, const std::vector<HeightFaces::Box>& boxes)
{
    Source model;
    if (!ModelOf(terrain.header, &model)) return false;
    const bool same = IsReadFrom(model);
    if (same && !near) return true;
    if (boxes.empty()) return ReadModel(terrain.header);
    std::vector<HeightFaces::Box> fresh;
    for (const HeightFaces::Box& box : boxes)
        if (!same || !Covers(box)) fresh.push_back(box);
    if (fresh.empty()) return true;
    // Which faces may meet the boxes; a host that cannot tell, or a model
    // small enough, is read whole.
    const size_t bodies = size_t(std::max(Int32(0), model.lastBody - model.firstBody + 1));
    std::vector<GS::Array<Int32>> lists(bodies * fresh.size());
    Int64 total = 0;
    for (Int32 b = model.firstBody; b <= model.lastBody; ++b)
        for (size_t k = 0; k < fresh.size(); ++k) {
            const HeightFaces::Box& box = fresh[k];
            const API_Box3D plan{box.xmin, box.ymin, 0.0, box.xmax, box.ymax, 0.0};
            Int32 count = 0;
            if (HostGet3DPolygonsIn(b, plan, &lists[size_t(b - model.firstBody) * fresh.size() + k],
                                    &count) != NoError)
                return ReadModel(terrain.header);
            if (k == 0) total += count;
        }
    if (total < kNearFrom) return ReadModel(terrain.header);
    if (!same) {
        Release();
        near = true;
        head = terrain.header;
    }
    // A box's faces cut short would answer for none of the model's order.
    for (Int32 b = model.firstBody; b <= model.lastBody; ++b)
        for (size_t k = 0; k < fresh.size(); ++k)
            if (!ReadPolygons(b, UInt32(b - model.firstBody),
                              lists[size_t(b - model.firstBody) * fresh.size() + k])) {
                Release();
                return false;
            }
    covered.insert(covered.end(), fresh.begin(), fresh.end());
    sequence.resize(placeOf.size());
    for (UInt32 k = 0; k < sequence.size(); ++k) sequence[k] = k;
    std::sort(sequence.begin(), sequence.end(),
              [&](UInt32 l, UInt32 r) { return placeOf[l] < placeOf[r]; });
    ++generation;
    source = model;
    return true;
}

void HeightFaceSet::BuildGrid()
{
    grid = Grid();
    grid.generation = generation;
    grid.faceCount = faces.GetSize();
    grid.built = true;
    const UInt32 n = grid.faceCount;
    if (!FrameGrid(grid, faces)) return;  // walk the set instead

    const Int32 cells = grid.nx * grid.ny;
    std::vector<Int32> counts(size_t(cells) + 1, 0);
    UInt64 total = 0;
    for (UInt32 k = 0; k < n; ++k) {
        const HeightFaces::Box& b = faces.BoxOf(k);
        if (b.xmax < b.xmin) continue;
        ForCells(grid, b, [&](Int32 cell) {
            ++counts[UInt32(cell)];
            ++total;
        });
        // Long thin faces across the whole plan: the walk is as good.
        if (total > 64ull * n + 1024) return;
    }
    grid.start.assign(size_t(cells) + 1, 0);
    for (Int32 cell = 0; cell < cells; ++cell)
        grid.start[UInt32(cell + 1)] = grid.start[UInt32(cell)] + counts[UInt32(cell)];
    grid.faces.assign(size_t(total), 0);
    for (Int32 cell = 0; cell < cells; ++cell) counts[UInt32(cell)] = grid.start[UInt32(cell)];
    // Faces in model order within each cell: that order is the tie-break.
    for (UInt32 k = 0; k < n; ++k) {
        const UInt32 i = FaceAt(k);
        const HeightFaces::Box& b = faces.BoxOf(i);
        if (b.xmax < b.xmin) continue;
        ForCells(grid, b,
                 [&](Int32 cell) { grid.faces[UInt32(counts[UInt32(cell)]++)] = Int32(i); });
    }
    grid.usable = true;
}

bool HeightFaceSet::GridUpToDate() const
{
    return grid.built && grid.generation == generation && grid.faceCount == faces.GetSize();
}

// Whether the face answers for p, and its z.
bool HeightFaceSet::FaceAnswers(UInt32 face, const API_Coord& p, double& z)
{
    const RingView contour = faces.Contour(face);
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
    ++insideChecks;
    if (!PointInContour(contour, p)) return false;
    for (UInt32 h = 0, holes = faces.HoleCount(face); h < holes; ++h)
        if (PointInContour(faces.Hole(face, h), p)) return false;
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

bool HeightFaceSet::InterpolateAt(const API_Coord& p, double& z)
{
    const UInt32 n = faces.GetSize();
    if (n == 0) return false;
    if (n >= kIndexFrom && !GridUpToDate()) BuildGrid();
    if (n >= kIndexFrom && grid.usable) {
        const Int32 ix = CellOf(p.x, grid.x0, grid.cell, grid.nx);
        const Int32 iy = CellOf(p.y, grid.y0, grid.cell, grid.ny);
        const UInt32 cell = UInt32(iy * grid.nx + ix);
        for (Int32 k = grid.start[cell]; k < grid.start[cell + 1]; ++k) {
            const UInt32 face = UInt32(grid.faces[UInt32(k)]);
            const HeightFaces::Box& b = faces.BoxOf(face);
            if (p.x < b.xmin || p.x > b.xmax || p.y < b.ymin || p.y > b.ymax) continue;
            if (FaceAnswers(face, p, z)) {
                ++hits;
                return true;
            }
        }
        return false;
    }
    for (UInt32 k = 0; k < n; ++k)
        if (FaceAnswers(FaceAt(k), p, z)) {
            ++hits;
            return true;
        }
    return false;
}

bool BuildHeightPolys(const API_Element& terrain)
{
    return gHeightFaceSet.IsBuilt() && gHeightFaceSet->Read(terrain);
}

void ReleaseHeightPolys()
{
    if (gHeightFaceSet.IsBuilt()) gHeightFaceSet->Release();
}

bool InterpolateZAtPoint(const API_Coord& p, double& z)
{
    return gHeightFaceSet.IsBuilt() && gHeightFaceSet->InterpolateAt(p, z);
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

bool InterpolateZNearPoint(const API_Coord& p, double& z)
{
    if (InterpolateZAtPoint(p, z)) return true;
    // The face is a plane: two heights on the way in give the one at p.
    constexpr double d = kCoincide;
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
    // The faces that may answer the points, or just beside them (as
    // InterpolateZNearPoint asks), are read: near each point, its
    // neighbours within a cell taken together, rather than over the points'
    // box, so that an outline's heights cost what lies along it however
    // dense the terrain inside.
    const double margin = 8 * kCoincide;
    std::vector<std::pair<std::pair<double, double>, HeightFaces::Box>> cells;
    cells.reserve(size_t(points.Count()));
    for (Int32 i = 0; i < points.Count(); ++i) {
        const double x = points[i].x, y = points[i].y;
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        cells.push_back({{std::floor(x / kNearCell), std::floor(y / kNearCell)},
                         {x - margin, y - margin, x + margin, y + margin}});
    }
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<HeightFaces::Box> boxes;
    for (size_t i = 0; i < cells.size(); ++i) {
        const HeightFaces::Box& b = cells[i].second;
        if (i == 0 || cells[i].first != cells[i - 1].first) {
            boxes.push_back(b);
            continue;
        }
        HeightFaces::Box& box = boxes.back();
        box = {std::fmin(box.xmin, b.xmin), std::fmin(box.ymin, b.ymin),
               std::fmax(box.xmax, b.xmax), std::fmax(box.ymax, b.ymax)};
    }
    if (!gHeightFaceSet.IsBuilt() || !gHeightFaceSet->ReadNear(terrain, boxes)) return result;
    gHeightFaceSet->ResetCounters();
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
                    unsigned(gHeightFaceSet->InsideChecksPerHit()));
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

namespace {

struct OutlineEdge {
    API_Coord3D a, b;
};

// The terrain's outline: the edges of the faces read last that no other face
// shares, the rims of holes among them.
std::vector<OutlineEdge> OutlineEdges(const HeightFaces& faces)
{
    struct Keyed {
        double key[4];
        OutlineEdge edge;
    };
    std::vector<Keyed> edges;
    const auto addRing = [&](RingView ring) {
        for (UInt32 k = 0, n = ring.GetSize(); k < n; ++k) {
            const API_Coord3D& a = ring[k];
            const API_Coord3D& b = ring[(k + 1) % n];
            const bool aFirst = a.x < b.x || (a.x == b.x && a.y <= b.y);
            const API_Coord3D& lo = aFirst ? a : b;
            const API_Coord3D& hi = aFirst ? b : a;
            edges.push_back({{lo.x, lo.y, hi.x, hi.y}, {a, b}});
        }
    };
    for (UInt32 f = 0; f < faces.GetSize(); ++f) {
        addRing(faces.Contour(f));
        for (UInt32 h = 0; h < faces.HoleCount(f); ++h) addRing(faces.Hole(f, h));
    }
    const auto less = [](const Keyed& l, const Keyed& r) {
        return std::lexicographical_compare(l.key, l.key + 4, r.key, r.key + 4);
    };
    std::sort(edges.begin(), edges.end(), less);
    std::vector<OutlineEdge> outline;
    for (size_t i = 0; i < edges.size();) {
        size_t j = i + 1;
        while (j < edges.size() && !less(edges[i], edges[j])) ++j;
        if (j == i + 1) outline.push_back(edges[i].edge);
        i = j;
    }
    return outline;
}

// The height of the outline's point nearest p, along its edge; false
// without an outline.
bool NearestOutlineHeight(const std::vector<OutlineEdge>& outline, const API_Coord& p, double& z)
{
    double best = 0.0;
    bool found = false;
    for (const OutlineEdge& e : outline) {
        const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
        const double length2 = dx * dx + dy * dy;
        double t = length2 > 0.0 ? ((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / length2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = e.a.x + t * dx - p.x, ey = e.a.y + t * dy - p.y;
        const double d2 = ex * ex + ey * ey;
        if (found && d2 >= best) continue;
        best = d2;
        z = e.a.z + t * (e.b.z - e.a.z);
        found = true;
    }
    return found;
}

}  // namespace

Int32 KeepOutlineHeights(TQ_List<TQ_Coord3DLong>& points, const TerrainHeights& heights)
{
    Int32 off = 0;
    std::vector<OutlineEdge> outline;
    bool outlineRead = false;
    for (Int32 k = 0; k < heights.unanswered.Count(); ++k) {
        const Int32 i = heights.unanswered[k];
        if (i < 0 || i >= points.Count()) continue;
        double z = 0.0;
        if (InterpolateZNearPoint({points[i].x, points[i].y}, z)) {
            points[i].z = z;
            continue;
        }
        // Off the terrain: a height that is not the ground's would make
        // the element dive to 0 and cut or fill what was never there.
        ++off;
        // The outline is the whole model's: what a near read left is read.
        if (!outlineRead && gHeightFaceSet.IsBuilt() && gHeightFaceSet->ReadRest())
            outline = OutlineEdges(gHeightFaceSet->Faces());
        outlineRead = true;
        if (NearestOutlineHeight(outline, {points[i].x, points[i].y}, z)) points[i].z = z;
    }
    return off;
}

Int32 KeepEdgeOutlineHeights(BaseRSWCls& element, const EdgeHeights& heights)
{
    TerrainHeights a, b;
    a.ok = b.ok = heights.ok;
    a.unanswered = heights.unansweredA;
    b.unanswered = heights.unansweredB;
    return KeepOutlineHeights(element.edgePointsA, a) + KeepOutlineHeights(element.edgePointsB, b);
}

bool SetPathHeightsKeepingOutline(BaseCls& element, Int32& offTerrain)
{
    offTerrain = 0;
    const TerrainHeights heights = ComputeTerrainHeights(element);
    if (!heights.ok) return false;
    offTerrain = KeepOutlineHeights(element.pathPoints3D, heights);
    return true;
}

void WarnPointsOffTerrain(Int32 count)
{
    if (count <= 0) return;
    // The element is placed and kept: a warning, not an error.
    constexpr UInt16 kPointsOffTerrain = 290;
    ShowAlert(TQ_AlertWarning, TQ_String(""),
              ConcatStrings(
                  LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kPointsOffTerrain),
                  ConcatAnsiString(" ", FormatLong(count))),
              TQ_String(""));
}
