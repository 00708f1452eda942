// The add-on's own copy of the 3D model of one host element, read through
// the host's 3D component interface: the faces of a terrain mesh (for the
// slope ranges), its vertices (for the text export), and the work area of
// the height engine's probe.
#pragma once

#include "API3D.h"
#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"

// One body of a model: the host's body record and its vertex and edge
// records in body order (edges name their vertices from 1).
struct MeshBody {
    // Record zeroed, both lists emptied.
    void Clear();

    API_BodyType body{};
    TQ_List<API_VertType> vertices;
    TQ_List<API_EdgeType> edges;
};

class ElementBody3D {
public:
    ElementBody3D();
    ~ElementBody3D();
    ElementBody3D(const ElementBody3D&) = delete;
    ElementBody3D& operator=(const ElementBody3D&) = delete;

    // Zeroes both element records and empties every list (they keep their
    // handles).
    void Clear();

    // The faces of the element's model as closed rings, without the faces
    // that touch the model's lowest level (the underside and the skirt).
    // False on any host error; what was read stays.
    bool ReadTerrainModel(const API_Element& source);
    // One slope per polygon: the angle of its face against the horizontal.
    void ComputeFaceSlopes();

    API_Element element;  // the element whose model is read
    TQ_List<MeshBody> bodies;
    TQ_List<API_Coord3D> vertices;  // filled by the height engine's probe
    TQ_List<TQ_Poly3D> polygons;    // closed rings: the first point repeated at the end
    TQ_List<Int32> polygonPointCounts;
    TQ_List<double> slopes;  // radians
    API_Element probe;       // the height engine's probe slab
};

// The vertices of every body that belong to an edge and do not lie on the
// body's lowest level, into out (emptied first). False on any host error.
bool ReadModelForExport(ElementBody3D& model, const API_Element& source, TQ_List<API_Coord3D>& out);

// The two ends of edge |edgeIndex| of the current body; swapped for an
// index of 0 or less. False when the edge or a vertex cannot be read.
bool ReadEdgeEnds(Int32 edgeIndex, API_Coord3D& first, API_Coord3D& second);

// Drops the polygons with a point within 1e-7 of the lowest z of all of them.
void DropBaseFaces(ElementBody3D& model);
// Keeps the vertices some edge names, then empties the edges.
void DropLooseVertices(MeshBody& body);
// Drops the vertices within 1e-7 of the body's lowest z.
void DropLowestVertices(MeshBody& body);
