// The host geometry library's polygon record: closed contours of straight and
// arc edges with a few bytes of user information per vertex, edge and
// contour. The library is pure computation; its arrays live in host memory
// handles, which FreePolygon2DData releases.
//
// Layout, all arrays 1-based with an unused entry 0:
// - vertices 1..nVertices; vertices[0] is (0, 0). Each contour repeats its
//   first vertex as its last one.
// - contourEnds 0..nContours; entry 0 is 0, entry k the index of the last
//   vertex of contour k. Contour 1 is the outer one, the others its holes.
// - edge i runs from vertex i to vertex i + 1 of the same contour.
// - arcs 1..nArcs: an arc edge from begIndex to endIndex = begIndex + 1,
//   turning by arcAngle (radians, counter-clockwise positive, below a full
//   turn); a straight edge has no record.
// - vertex and edge information: nVertices + 1 entries each; contour
//   information: nContours + 1 entries; entries are infoSize bytes (at most
//   MaxInfoSize; 0 means no handle).
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"

namespace Geometry {

// Errors of the library.
constexpr GSErrCode ErrBadPolygon = GSErrCode(0x80020001);  // self-inconsistent data
constexpr GSErrCode ErrMemoryFull = GSErrCode(0x80020002);

constexpr GSSize MaxInfoSize = 8;

struct Box2DData {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

struct PolyArcRec {
    Int32 begIndex;
    Int32 endIndex;
    double arcAngle;
};

// Status flags: work already done on the data.
constexpr UInt32 Polygon2DData_BoxComputed = 1;  // boundBox is up to date
constexpr UInt32 Polygon2DData_Oriented = 2;     // OrientPolygon2DData has run

struct Polygon2DData {
    UInt32 status;
    Box2DData boundBox;
    Int32 nVertices;
    Int32 nArcs;
    Int32 nContours;
    API_Coord** vertices;
    PolyArcRec** arcs;
    Int32** contourEnds;
    GSSize vertexInfoSize;
    GSSize edgeInfoSize;
    GSSize contourInfoSize;
    char** vertexInfos;
    char** edgeInfos;
    char** contourInfos;
    // What information entries start with when the library adds entries.
    char defaultVertexInfo[MaxInfoSize];
    char defaultEdgeInfo[MaxInfoSize];
    char defaultContourInfo[MaxInfoSize];
};

// Makes an empty polygon with the given information sizes and defaults (null:
// zero bytes). Releases nothing: free a polygon that holds data first.
void InitPolygon2DData(Polygon2DData* polygon, GSSize vertexInfoSize, GSSize edgeInfoSize,
                       GSSize contourInfoSize, const void* defaultVertexInfo,
                       const void* defaultEdgeInfo, const void* defaultContourInfo);

// Releases every array and leaves an empty polygon with the same information
// sizes and defaults.
void FreePolygon2DData(Polygon2DData* polygon);

// Replaces target's contents by a copy of source; on an error target is left
// as it was.
GSErrCode CopyPolygon2DData(Polygon2DData* target, const Polygon2DData& source);

// The box of the vertices and of the arcs' bulges; all zero when empty.
GSErrCode GetPolygon2DDataBoundBox(const Polygon2DData& polygon, Box2DData* box);

// Runs contour 1 counter-clockwise (positive area with the y axis up) and
// every other contour clockwise, reversing contours as needed: their vertices,
// information entries and arcs (whose angles change sign). Contours without
// area stay as they are. Sets Polygon2DData_Oriented.
GSErrCode OrientPolygon2DData(Polygon2DData* polygon);

// ErrBadPolygon unless the arrays hold what the counts say and the layout
// above holds: increasing contour ends from 0 to nVertices, contours of at
// least 3 vertex entries ending on their first vertex (within 1e-7), finite
// coordinates, and at most one arc per edge, each inside one contour.
GSErrCode CheckPolygon2DDataIntegrity(const Polygon2DData& polygon);

}  // namespace Geometry

namespace Geometry {

// Splits a self-crossing ring at its crossings and touching points into
// simple rings, each a polygon of one contour run counter-clockwise; rings
// without area are dropped, so a simple ring comes back as itself. Provided
// for rings of straight edges, one contour, and hole handling 2 (the only
// form the add-on asks for); anything else answers ErrBadPolygon, and the
// callers keep their input then. With keepInfo the information entries go
// with their vertices and edges; new vertices take the defaults. The
// polygons are appended to result and belong to the caller
// (FreePolygon2DData each); on an error none is appended. breaker is unused.
GSErrCode RegularizePolygon2DData(const Polygon2DData& polygon, const void* breaker, bool keepInfo,
                                  Int32 holeHandling, GS::Array<Polygon2DData>* result);

}  // namespace Geometry
