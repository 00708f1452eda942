// Transfers between the module's lists and the array parameters of a bound
// parameter view, with the array layout each parameter uses.
//
// Mode 0 reads the parameter into the list, mode 1 writes the list into the
// parameter. What other modes do is said per group. Reads append to the
// caller's lists unless said otherwise. A transfer of several parameters
// stops at the first that fails, so earlier ones may already be written.
//
// Node counts and point arrays of placed objects are checked against each
// other on reading: a count is cut to the points its row or column holds, and
// arrays whose shapes disagree make the read fail.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_Poly.h"
#include "foundation/TQ_String.h"
#include "params/BaseLP.h"
#include "params/ElementLPs.h"
#include "params/PrefsLP.h"
#include "params/SettingsRecords.h"

// One coloured area of a paint object.
struct PaintInfo {
    TQ_List<TQ_CoordLong> contour;
    Int32 fill = 0;
    Int16 pen = 0;
    Int16 fillPen = 0;
    Int16 fillBackgroundPen = 0;
    Int16 material = 0;
    double levelDifference = 0.0;
};

// One volume of a contour-lines object's volume table.
struct CalculationVolume {
    double first = 0.0;
    double second = 0.0;
    double third = 0.0;
    char code[16] = {};  // system ANSI, terminated
    TQ_String name;
};

// Coordinate lists, one record per row; other modes do nothing and answer
// true.
bool TransferPointMarkerCoords(MarkerPtLP& view, TQ_List<API_Coord3D>& coords, Int16 mode);
// "road_SX" and "road_DX" of a road or railway view.
bool TransferRoadLeftEdge(BaseIDLP& view, TQ_List<API_Coord3D>& coords, Int16 mode);
bool TransferRoadRightEdge(BaseIDLP& view, TQ_List<API_Coord3D>& coords, Int16 mode);
bool TransferObstacleOriginal(ObstacleLP& view, TQ_List<TQ_CoordLong>& coords, Int16 mode);
bool TransferBasinArray(BasinLP& view, TQ_List<TQ_CoordLong>& coords, Int16 mode);
// Rows of x, y, tag, z.
bool TransferCurbNodes(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode);
bool TransferBasePerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode);
bool TransferRightPerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode);
bool TransferLeftPerimeter(BaseIDLP& view, TQ_List<TQ_Coord3DLong>& coords, Int16 mode);

// One point as a 1 x 2 array; other modes do nothing and answer true.
bool TransferPaintOrigin(PaintLP& view, API_Coord& point, Int16 mode);
bool TransferMarkerPointRef(MarkerLP& view, API_Coord& point, Int16 mode);

// One-column lists. The paint members hand other modes to the accessor,
// which refuses them; the marker members answer true; the slope-range
// members only write.
bool TransferPaintMaterials(PaintLP& view, TQ_List<Int16>& values, Int16 mode);
bool TransferPaintFills(PaintLP& view, TQ_List<Int32>& values, Int16 mode);
bool TransferPaintFillPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode);
bool TransferPaintFillBackgroundPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode);
bool TransferPaintPens(PaintLP& view, TQ_List<Int16>& values, Int16 mode);
bool TransferPaintLevelDifferences(PaintLP& view, TQ_List<double>& values, Int16 mode);
bool TransferPointMarkerCodes(MarkerPtLP& view, TQ_List<TQ_String>& values, Int16 mode);
bool TransferPointMarkerComments(MarkerPtLP& view, TQ_List<TQ_String>& values, Int16 mode);
bool TransferSlopeRangeIndices(SlopeRangeLP& view, TQ_List<Int32>& values);
bool TransferSlopeRangeSlopes(SlopeRangeLP& view, TQ_List<double>& values);

// "livello" with the dimensions given (writing) or found (reading); other
// modes answer true.
bool TransferMarkerLevels(MarkerLP& view, TQ_List<double>& values, Int32& rows, Int32& columns,
                          Int16 mode);
// Row j holds point j of every polyline, polyline after polyline; zeros where
// a polyline is shorter. Write only.
bool TransferSlopeRangeMask(SlopeRangeLP& view, TQ_List<TQ_Poly3D>& polylines);
// The point counts of the two cut outlines in "cuts_enne" and their points
// side by side in "cuts_node"; write only.
bool TransferCutNodes(BaseIDLP& view, const TQ_List<TQ_CoordLong>& first,
                      const TQ_List<TQ_CoordLong>& second);
// "nodes": one count per contour; "coordinates": one contour per row, padded
// with zero points. Mode 0 reads (the point list is emptied first), any other
// writes. Writing fails when the counts do not add up to the points.
bool TransferPaintNodes(PaintLP& view, TQ_List<Int32>& counts, TQ_List<TQ_CoordLong>& points,
                        Int16 mode);
// "nodi_ostacoli": one count per contour; "ostacolo": one contour per column
// of points, padded with zero points. Mode 1 writes, any other reads; a
// stored single count of 0 reads as no contours. Writing fails when the
// counts do not add up to the points.
bool TransferObstacleNodes(BaseIDLP& view, TQ_List<Int32>& counts, TQ_List<TQ_CoordLong>& points,
                           Int16 mode);
// "quantita" (first, second) and "identificatori" (name, code), one row per
// volume; an empty list is stored as one row of zeros and empty texts.
// Reading empties the list first and fails when the two arrays differ in
// shape. Other modes answer true.
bool TransferVolumeLists(ContourLineLP& view, TQ_List<CalculationVolume>& volumes, Int16 mode);
// Four colours as a 4 x 3 array; other modes answer true. Reading fails,
// with the colours unchanged, when the array holds fewer than 12 cells.
bool TransferContourLineColours(ContourLineLP& view, ColourTriple& colour1, ColourTriple& colour2,
                                ColourTriple& colour3, ColourTriple& colour4, Int16 mode);
bool TransferDepthColourPrefs(PrefsLP& view, ColourTriple& colour1, ColourTriple& colour2,
                              ColourTriple& colour3, ColourTriple& colour4, Int16 mode);
// Every paint array at once. Mode 0 reads (the list is emptied first and
// fails when the arrays disagree in length), any other writes.
bool TransferPaintArrays(PaintLP& view, TQ_List<PaintInfo>& areas, Int16 mode);
// Mode 1 stores 0 for a set GUID and -1 for the null one; any other mode
// sets the GUID to null and answers true without reading.
bool TransferRailwayOriginalId(RailwayLP& view, API_Guid& guid, Int16 mode);

// Appends rowCount rows of x, y, z of point j of every polyline (zeros where
// a polyline is shorter). False when the output cannot grow.
bool Poly3DListToRowArray(const TQ_List<TQ_Poly3D>& polylines, Int32 rowCount,
                          TQ_List<double>& out);
