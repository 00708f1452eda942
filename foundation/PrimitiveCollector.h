// Collecting an element's 2D drawing as plain geometry: the host draws the
// element's symbol primitive by primitive into ExplodeCollect, which files
// each primitive in the typed lists of the collector, with the element type
// it came from and the drawing context it came in, follows references into
// nested elements, and on request breaks every polygon into line and arc
// records.
#pragma once

#include "APIElements.h"
#include "APIPrimitives.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// Drawing contexts, by precedence.
constexpr Int32 TQ_ExplodeContext_None = 0;
constexpr Int32 TQ_ExplodeContext_HatchBorder = 1;
constexpr Int32 TQ_ExplodeContext_HatchLines = 2;
constexpr Int32 TQ_ExplodeContext_Arrow = 3;
constexpr Int32 TQ_ExplodeContext_HoleDimLines = 4;

// Kind codes: the host primitive type the record came from, plus one.
constexpr Int32 TQ_ExplodeKind_Point = 2;
constexpr Int32 TQ_ExplodeKind_Line = 3;
constexpr Int32 TQ_ExplodeKind_Arc = 4;
constexpr Int32 TQ_ExplodeKind_Text = 5;
constexpr Int32 TQ_ExplodeKind_PLine = 6;
constexpr Int32 TQ_ExplodeKind_Triangle = 7;  // its edges
constexpr Int32 TQ_ExplodeKind_Polygon = 8;   // the polygon and its edges

// Every record starts with the element type, the kind code and the drawing
// context; the host's primitive follows as it came. The flag byte is 1 for
// what the host drew directly; for the edges of a polygon it is the first
// byte of the hatch record current then (whether the border is drawn).
struct TQ_Explode_Hotspot {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_Coord loc;
};

struct TQ_Explode_Point {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimPoint prim;
};

struct TQ_Explode_Line {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimLine prim;
    UInt8 flag;
};

// Angles always run counter-clockwise from begAng to endAng.
struct TQ_Explode_Arc {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimArc prim;
    UInt8 flag;
};

struct TQ_Explode_Text {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimText prim;
    TQ_String text;
};

// Its points are the prim.nCoords entries of the polyline coordinate list
// from firstCoord.
struct TQ_Explode_PLine {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimPLine prim;
    UInt8 flag;
    Int32 firstCoord;
};

// Its data blocks keep the host's numbering: coordinates firstCoord + 0 ..
// + nCoords (slot 0 unused), ends firstEnd + 0 .. + nSubPolys, and nArcs arcs
// from firstArc.
struct TQ_Explode_Poly {
    Int32 elemType;
    Int32 kind;
    Int32 context;
    API_PrimPoly prim;
    API_PrimHatch hatch;
    Int32 firstCoord;
    Int32 firstEnd;
    Int32 firstArc;
};

class ExplodeCollector {
public:
    // The new collector is the one ExplodeCollect fills.
    ExplodeCollector();
    ~ExplodeCollector();
    ExplodeCollector(const ExplodeCollector&) = delete;
    ExplodeCollector& operator=(const ExplodeCollector&) = delete;

    // Empties every list, forgets the element type and hatch record, and
    // turns every option on except polygon explosion. The context flags stay.
    void Clear();

    Int32 elemType = 0;  // of the primitives arriving
    UInt8 inHatchBorder = 0;
    UInt8 inHatchLines = 0;
    UInt8 inHoleDimLines = 0;
    UInt8 inArrow = 0;
    API_PrimHatch hatch{};  // of the hatch border being drawn

    // Options: which kinds are collected; explodePolygons also files each
    // polygon's edges as line and arc records. Hotspots are never drawn.
    UInt8 explodePolygons = 0;
    UInt8 hotspots = 1;
    UInt8 points = 1;
    UInt8 lines = 1;
    UInt8 arcs = 1;
    UInt8 texts = 1;
    UInt8 polylines = 1;
    UInt8 triangles = 1;
    UInt8 polygons = 1;

    TQ_List<TQ_Explode_Hotspot> hotspotList;
    TQ_List<TQ_Explode_Point> pointList;
    TQ_List<TQ_Explode_Line> lineList;
    TQ_List<TQ_Explode_Arc> arcList;
    TQ_List<TQ_Explode_Text> textList;
    TQ_List<TQ_Explode_PLine> plineList;
    TQ_List<TQ_Explode_Poly> polyList;
    TQ_List<API_Coord> polyCoords;
    TQ_List<Int32> polyEnds;
    TQ_List<API_PolyArc> polyArcs;
    TQ_List<API_Coord> plineCoords;

    // The elements being drawn, outermost first: a reference to one of them
    // would draw it inside itself for ever.
    TQ_List<API_Guid> drawing;
};

// The collector the host's callback fills; null when none is alive.
extern ExplodeCollector* gExplodeCollector;

// Collects the element's primitives (the lists accumulate over calls). The
// context flags and hatch record start cleared. Answers the host's error.
GSErrCode ExplodeElement(ExplodeCollector& collector, const API_Elem_Head& head);

// The host's callback; always answers 0 so that the host goes on.
GSErrCode ExplodeCollect(const API_Prim_Head* primitive, const void* par1, const void* par2,
                         const void* par3);
