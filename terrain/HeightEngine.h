// The terrain's height at points of the plan, found two ways:
// - face interpolation: the upward faces of the terrain mesh's 3D model are
//   read once into gHeightPolys, and each point takes the z of the first face
//   (in model order) that contains it;
// - the probe: a slab with a small hole is cut from the terrain, and the
//   terrain's cut model gives the heights at the hole's corners.
// The probe creates and deletes an element, so it runs inside an undoable
// command; face interpolation changes nothing in the project.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "terrain/BaseCls.h"
#include "terrain/Model3D.h"

// One upward face: its outer ring and its holes, each distinct vertex once,
// in edge order, without a closing vertex.
struct Poly {
    GS::Array<API_Coord3D> contour;
    GS::Array<GS::Array<API_Coord3D>> holes;
};

// The upward faces of the terrain read last, bodies and polygons in model
// order (the tie-break between faces). Only BuildHeightPolys writes it.
extern GS::Array<Poly> gHeightPolys;

// Reads the terrain's upward faces into gHeightPolys. False when a body,
// polygon, vector, polygon edge, edge or vertex cannot be read; the faces
// stored so far stay. The faces of the model read last are kept: the same
// element, stamp and body range read nothing again.
bool BuildHeightPolys(const API_Element& terrain);
// Empties gHeightPolys (at unload).
void ReleaseHeightPolys();

// The z of the first face of gHeightPolys that answers for p; false, z
// untouched, when none does.
bool InterpolateZAtPoint(const API_Coord& p, double& z);

// InterpolateZAtPoint, and where no face answers for p, the plane of a face
// that answers just beside it (1e-7 off): a face claims its edges from one
// side only, so a point on the terrain's far outline still gets the height
// of the face it bounds.
bool InterpolateZNearPoint(const API_Coord& p, double& z);

// Even-odd crossing test in plan. A point on an edge belongs to the face on
// the edge's +x side, on a horizontal edge to the face above it.
bool PointInContour(const GS::Array<API_Coord3D>& ring, const API_Coord& p);
// The z at p of the plane through a, b and c.
double PlaneZAt(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c,
                const API_Coord& p);
API_Coord3D CrossProduct3D(const API_Coord3D& u, const API_Coord3D& v);
// Its z is twice the signed plan area, positive counter-clockwise from above.
API_Coord3D NewellNormal(const GS::Array<API_Coord3D>& ring);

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
