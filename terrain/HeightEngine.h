// The terrain's height at points of the plan, found two ways:
// - face interpolation: the upward faces of the terrain mesh's 3D model are
//   read once into the module's face set, and each point takes the z of the
//   first face (in model order) that contains it;
// - the probe: a slab with a small hole is cut from the terrain, and the
//   terrain's cut model gives the heights at the hole's corners.
// The probe creates and deletes an element, so it runs inside an undoable
// command; face interpolation changes nothing in the project.
#pragma once

#include <unordered_set>
#include <vector>

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "terrain/BaseCls.h"
#include "terrain/Model3D.h"

// A ring of a face: each distinct vertex once, in edge order, without a
// closing vertex. It points into the list that holds it.
struct RingView {
    const API_Coord3D* items = nullptr;
    UInt32 size = 0;

    RingView() = default;
    RingView(const API_Coord3D* first, UInt32 count) : items(first), size(count) {}
    RingView(const GS::Array<API_Coord3D>& ring)  // NOLINT: a ring of its own reads as one
        : items(ring.IsEmpty() ? nullptr : &ring[0]), size(ring.GetSize())
    {
    }
    UInt32 GetSize() const { return size; }
    bool IsEmpty() const { return size == 0; }
    const API_Coord3D& operator[](UInt32 i) const { return items[i]; }
    const API_Coord3D* begin() const { return items; }
    const API_Coord3D* end() const { return items + size; }
};

// The upward faces of the terrain read last, bodies and polygons in model
// order (the tie-break between faces). The vertices of all rings lie in one
// list; each face's rings, its outer ring and then its holes, follow each
// other, so that reading a model allocates nothing per face.
class HeightFaces {
public:
    // A face's plan box, widened by the vertex tolerance; empty (xmax <
    // xmin) for a face without vertices.
    struct Box {
        double xmin, ymin, xmax, ymax;
    };

    HeightFaces() { Clear(); }
    UInt32 GetSize() const { return UInt32(boxes.size()); }
    bool IsEmpty() const { return boxes.empty(); }
    RingView Contour(UInt32 face) const { return Ring(faces[face]); }
    UInt32 HoleCount(UInt32 face) const { return faces[face + 1] - faces[face] - 1; }
    RingView Hole(UInt32 face, UInt32 k) const { return Ring(faces[face] + 1 + k); }
    const Box& BoxOf(UInt32 face) const { return boxes[face]; }
    // Whether every outer ring's x and y are finite.
    bool AllFinite() const { return allFinite; }
    // The box of all faces' boxes; false when every box is empty.
    bool Bounds(Box& box) const
    {
        box = all;
        return anyBox;
    }

    void Push(const GS::Array<API_Coord3D>& contour,
              const GS::Array<GS::Array<API_Coord3D>>& holes = {});
    void Clear();

    // Building a face in place: vertices go to the open ring, CloseRing ends
    // it, and CloseFace makes the rings since the last face its own (at
    // least one; the first is the outer ring). DropOpen forgets the rings
    // and vertices since the last face.
    void ReserveMore(size_t faceCount, size_t vertexCount);
    void AddVertex(const API_Coord3D& v) { vertices.push_back(v); }
    RingView OpenRing() const
    {
        return {vertices.data() + rings.back(), UInt32(vertices.size() - rings.back())};
    }
    void CloseRing() { rings.push_back(UInt32(vertices.size())); }
    void CloseFace();
    void DropOpen();

private:
    RingView Ring(UInt32 r) const { return {vertices.data() + rings[r], rings[r + 1] - rings[r]}; }

    std::vector<API_Coord3D> vertices;
    std::vector<UInt32> rings;  // where each ring starts in vertices; one more at the end
    std::vector<UInt32> faces;  // each face's first ring; one more at the end
    std::vector<Box> boxes;
    bool allFinite = true;
    bool anyBox = false;
    Box all{0, 0, 0, 0};
};

// The faces the interpolation reads, with the model they were read from, a
// grid over their plan boxes and the work counters. The module keeps one,
// gHeightFaceSet, from the handover to the withdrawal.
class HeightFaceSet {
public:
    // Reads the terrain's upward faces. False when a body, polygon, vector,
    // polygon edge, edge or vertex cannot be read; the faces stored so far
    // stay. The faces of the model read last are kept: the same element,
    // stamp and body range read nothing again.
    bool Read(const API_Element& terrain);
    // Reads the faces that may answer a point of the plan boxes (the whole
    // model when there is none). On a large model those alone are read,
    // asked of the host by their plan, so that heights in one place cost
    // what is there, not the whole terrain; they answer as a whole read's
    // faces would, in model order. Faces read for earlier boxes of the same
    // model stay. False when a component cannot be read; a box's faces cut
    // short are forgotten with the rest.
    bool ReadNear(const API_Element& terrain, const std::vector<HeightFaces::Box>& boxes);
    // Whether the faces are the whole model's rather than a box's.
    bool Complete() const { return !near; }
    // The rest of the model a near read left; false as Read.
    bool ReadRest();
    // Forgets the faces and the model they came from.
    void Release();
    // The z of the first face that answers for p; false, z untouched, when
    // none does.
    bool InterpolateAt(const API_Coord& p, double& z);

    HeightFaces& Faces() { return faces; }
    const HeightFaces& Faces() const { return faces; }
    void ResetCounters() { insideChecks = hits = 0; }
    UInt64 InsideChecksPerHit() const { return hits > 0 ? insideChecks / hits : 0; }

    // What the faces were read from. The host gives a regenerated model new
    // body indexes, so an element changed (or cut) since is read again.
    struct Source {
        bool valid = false;
        API_Guid guid{};
        UInt64 stamp = 0;
        Int32 firstBody = 0;
        Int32 lastBody = 0;
    };
    // A grid over the faces' plan boxes. A face can answer a point only when
    // the point lies in its box, so the faces of the point's cell, visited in
    // set order, give the same answer as a walk through the whole set.
    struct Grid {
        UInt64 generation = 0;
        UInt32 faceCount = 0;
        bool built = false;
        bool usable = false;
        double x0 = 0, y0 = 0, cell = 1;
        Int32 nx = 0, ny = 0;
        std::vector<Int32> start;  // per cell, into faces; one more entry at the end
        std::vector<Int32> faces;
    };

private:
    // Reads one body's upward faces into the set, each edge and vertex once.
    class BodyReader;

    bool IsReadFrom(const Source& model) const;
    // The model element shows now; false (the set released) when it has none.
    bool ModelOf(const API_Elem_Head& element, Source* model);
    bool ReadModel(const API_Elem_Head& head);
    // Reads the listed polygons of the body (offset in the model) not read
    // yet, in list order.
    bool ReadPolygons(Int32 body, UInt32 offset, const GS::Array<Int32>& polygons);
    bool Covers(const HeightFaces::Box& box) const;
    // The faces in model order.
    UInt32 FaceAt(UInt32 k) const { return near ? sequence[k] : k; }
    void BuildGrid();
    bool GridUpToDate() const;
    bool FaceAnswers(UInt32 face, const API_Coord& p, double& z);

    HeightFaces faces;
    Source source;
    // A near read: the element, the boxes read, the polygons read (body
    // offset and polygon), per face its place in the model, and the faces
    // in model order.
    bool near = false;
    API_Elem_Head head{};
    std::vector<HeightFaces::Box> covered;
    std::unordered_set<UInt64> taken;
    std::vector<UInt64> placeOf;
    std::vector<UInt32> sequence;
    Grid grid;
    UInt64 generation = 1;
    // Work of the interpolations since the counters were reset.
    UInt64 insideChecks = 0;
    UInt64 hits = 0;
};

// Built and destroyed with the module's other state (shell/Globals.cpp).
extern ModuleGlobal<HeightFaceSet> gHeightFaceSet;

// The module's set: gHeightFaceSet's Read, Release and InterpolateAt; while
// the set is not built, nothing is read and no face answers.
bool BuildHeightPolys(const API_Element& terrain);
void ReleaseHeightPolys();
bool InterpolateZAtPoint(const API_Coord& p, double& z);

// InterpolateZAtPoint, and where no face answers for p, the plane of a face
// that answers just beside it (1e-7 off): a face claims its edges from one
// side only, so a point on the terrain's far outline still gets the height
// of the face it bounds.
bool InterpolateZNearPoint(const API_Coord& p, double& z);

// Even-odd crossing test in plan. A point on an edge belongs to the face on
// the edge's +x side, on a horizontal edge to the face above it.
bool PointInContour(RingView ring, const API_Coord& p);
// The z at p of the plane through a, b and c.
double PlaneZAt(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                const API_Coord& p);
API_Coord3D CrossProduct3D(const API_Coord3D& u, const API_Coord3D& v);
// Its z is twice the signed plan area, positive counter-clockwise from above.
API_Coord3D NewellNormal(RingView ring);

// What a height computation gave. ok is false when the terrain's model
// could not be read or the answer could not be held; no point was changed
// then. Otherwise every point has its z, and the points that no face
// answered (off the terrain or in a hole: z 0) are listed by their index,
// so that a z of 0 there is never taken for terrain at level 0.
struct [[nodiscard]] TerrainHeights {
    bool ok = false;
    TQ_List<Int32> unanswered;
    bool AllAnswered() const { return ok && unanswered.Count() == 0; }
};
// The same for the two edge lists of a road-like element.
struct [[nodiscard]] EdgeHeights {
    bool ok = false;
    TQ_List<Int32> unansweredA;
    TQ_List<Int32> unansweredB;
    bool AllAnswered() const { return ok && unansweredA.Count() == 0 && unansweredB.Count() == 0; }
};

// Reads the terrain's faces once and writes every point's z. Writes one
// summary line to the report window.
TerrainHeights CalcZOnTriangles(const API_Element& terrain, TQ_List<TQ_Coord3DLong>& points);
// The terrain heights of both edge point lists in one model read, with five
// timing lines to the report window.
EdgeHeights HeightsNew(BaseRSWCls& element);
// The terrain heights of the element's path points.
TerrainHeights ComputeTerrainHeights(BaseCls& element);
// The points of the list no face answered (indices of heights.unanswered):
// those on the terrain's outline take the height of the face they bound,
// those off the terrain the height of the outline's nearest point (0 when
// the terrain has no faces); the count of the points off the terrain.
Int32 KeepOutlineHeights(TQ_List<TQ_Coord3DLong>& points, const TerrainHeights& heights);
// The same for both edge lists of a road-like element.
Int32 KeepEdgeOutlineHeights(BaseRSWCls& element, const EdgeHeights& heights);
// The element's path points on the terrain's heights, those off it at the
// outline's; offTerrain receives the count of points off the terrain.
bool SetPathHeightsKeepingOutline(BaseCls& element, Int32& offTerrain);
// Warns the user that the element was placed with the count of its points
// off the terrain (nothing for 0).
void WarnPointsOffTerrain(Int32 count);

// The terrain height at p by the probe (BaseCls::TerrainHeightAt and
// BaseCls::ProbeTerrainHeight): true with z, or false with z 0 when the
// probe failed or the terrain has no surface at p. The element's terrain
// range is left as it is.
bool TerrainHeightAt(BaseCls& element, API_Coord p, double& z);
bool ProbeTerrainHeight(BaseCls& element, const API_Coord& p, double& z);

// Cuts the closed probe polygon from the terrain and writes the heights at
// its points; minZ and maxZ receive the z range of the terrain kept under
// it. False when the probe failed, when nothing of the terrain was under it,
// or when its first point found no terrain vertex.
bool ProbeMeshHeights(ElementBody3D& body, const API_Element& terrain,
                      TQ_List<TQ_Coord3DLong>& probe, double& minZ, double& maxZ);
// The same cut; every vertex of the cut model is left in body.vertices.
bool ProbeMeshVertices(ElementBody3D& body, const API_Element& terrain,
                       const TQ_List<TQ_Coord3DLong>& probe);

// The steps of the probe.
bool CreateProbeSlab(ElementBody3D& body, const TQ_List<TQ_Coord3DLong>& probe, bool& created);
bool ReadElementVertices(ElementBody3D& body);
void DropProbeBase(ElementBody3D& body, double& minZ, double& maxZ);
// Each point but the last takes the highest kept z at its x and y, else
// fallbackZ; the last takes the first's. False when nothing was kept or the
// first point matched no kept vertex.
bool AssignProbeHeights(ElementBody3D& body, TQ_List<TQ_Coord3DLong>& probe, double fallbackZ);

// The level of the element's story; kNoValue when it cannot be read.
double GetElementStoryLevel(const API_Element& element);
