// The host draws an element's 2D symbol into a callback, one primitive at a
// time: drawing primitives, control primitives that open and close hatch
// borders, hatch lines, hole-dimension lines and arrows, and references to
// nested elements.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"

// Primitive types (API_Prim_Head::typeID).
constexpr Int32 API_PrimPointID = 1;
constexpr Int32 API_PrimLineID = 2;
constexpr Int32 API_PrimArcID = 3;
constexpr Int32 API_PrimTextID = 4;
constexpr Int32 API_PrimPLineID = 5;
constexpr Int32 API_PrimTriID = 6;
constexpr Int32 API_PrimPolyID = 7;
constexpr Int32 API_PrimPictID = 8;
constexpr Int32 API_PrimCtrlID = 9;
constexpr Int32 API_PrimHatchBorderBegID = 10;
constexpr Int32 API_PrimHatchBorderEndID = 11;
constexpr Int32 API_PrimHatchLinesBegID = 12;
constexpr Int32 API_PrimHatchLinesEndID = 13;
constexpr Int32 API_PrimHoleDimLinesBegID = 14;
constexpr Int32 API_PrimHoleDimLinesEndID = 15;
constexpr Int32 API_PrimArrowBegID = 16;
constexpr Int32 API_PrimArrowEndID = 17;
constexpr Int32 API_PrimElemRefID = 18;

struct API_Prim_Head {
    Int32 typeID;
    Int32 layer;
    Int16 pen;
    Int16 drawIndex;
    Int32 lineType;
};

struct API_PrimPoint {
    API_Prim_Head head;
    API_Coord loc;
};

struct API_PrimLine {
    API_Prim_Head head;
    API_Coord c1;
    API_Coord c2;
};

// Angles in radians from the positive x axis; a reflected arc runs clockwise
// from begAng to endAng.
struct API_PrimArc {
    API_Prim_Head head;
    bool reflected;
    API_Coord orig;
    double r;
    double begAng;
    double endAng;
    double angle;  // of the main axis
    double ratio;  // of the axes; 1 for a circular arc
};

// The text's UTF-16 units, 0-terminated, come as the second extra data.
struct API_PrimText {
    API_Prim_Head head;
    API_Coord loc;
    double size;
    double angle;
    Int32 fontIndex;
    Int32 anchor;
};

// The points come as the first extra data: API_Coord 0..nCoords, entry 0
// unused.
struct API_PrimPLine {
    API_Prim_Head head;
    Int32 nCoords;
};

struct API_PrimTri {
    API_Prim_Head head;
    API_Coord c[3];
};

// Extra data: coordinates API_Coord 0..nCoords (entry 0 unused), contour
// ends Int32 0..nSubPolys (entry 0 is 0), and nArcs API_PolyArc.
struct API_PrimPoly {
    API_Prim_Head head;
    Int32 nCoords;
    Int32 nSubPolys;
    Int32 nArcs;
};

// What opens a hatch border (first extra data of its begin primitive; may
// be absent).
struct API_PrimHatch {
    bool contourDrawn;  // the border's edges are drawn
    Int16 fillPen;
    Int16 fillBackgroundPen;
    Int32 fillType;
    Int32 contourLineType;
    Int16 contourPen;
};

// First extra data of an element reference.
struct API_PrimElemRef {
    API_Guid guid;
    Int32 typeID;
};

// Answers NoError to go on; any other answer stops the drawing.
typedef GSErrCode (*API_ShapePrimsProc)(const API_Prim_Head* primitive, const void* par1,
                                        const void* par2, const void* par3);

// Draws the 2D symbol of the element named by head.guid into proc.
GSErrCode HostElementShapePrims(const API_Elem_Head& head, API_ShapePrimsProc proc);
