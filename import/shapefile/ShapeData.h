// The shapes of a shapefile as both shapefile imports use them: the converted
// shapes, the options of the results dialogs, and the positions and segments
// the terrain import makes of them. Nothing here reads a file.
#pragma once

#include <vector>

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/SettingsRecords.h"

struct DBFFieldData;

// Shape types of the records the imports convert.
constexpr UInt32 kShpPoint = 1;
constexpr UInt32 kShpPolyLine = 3;
constexpr UInt32 kShpPolygon = 5;
constexpr UInt32 kShpPointZ = 11;
constexpr UInt32 kShpPolyLineZ = 13;
constexpr UInt32 kShpPolygonZ = 15;

// areaMark of a shape or part outside the import area.
constexpr UInt16 kShpOutsideArea = 3;
// state of a shape with a ring of (almost) no area: it makes nothing.
constexpr UInt16 kShpDegenerate = 1;
// state of a shape with a ring whose edges cross.
constexpr UInt16 kShpToCorrect = 2;

// One part of a line or polygon shape.
struct SHPPolyData {
    TQ_List<API_Coord3D> points;  // file order, the file's units
    UInt16 areaMark = 0;
};

// One converted shape.
struct SHPEntityData {
    TQ_List<SHPPolyData> parts;  // empty for a point shape
    double x = 0.0;              // a point shape's position
    double y = 0.0;
    double z = 0.0;
    UInt16 areaMark = 0;
    UInt32 shapeType = 0;
    UInt16 state = 0;
    // The record's place among all records of the file, counted from 0: its
    // row of the attribute table. -1 when not known.
    Int32 recordIndex = -1;
};

// The choices of the shapefile results dialogs.
struct ShpImportOptions {
    ShpImportOptions() { Clear(); }
    void Clear();

    TQ_List<TQ_String> existingObjects;
    TQ_List<TQ_String> compatibleObjects;
    TQ_List<DBFFieldData>* fieldList = nullptr;
    Int32 objectIndex = 0;
    UInt32 shapeCount = 0;
    UInt32 importableCount = 0;
    UInt32 toCorrectCount = 0;
    double dataXMin = 0.0;
    double dataYMin = 0.0;
    double dataXMax = 0.0;
    double dataYMax = 0.0;
    bool limitedImport = false;
    double areaXMin = 0.0;
    double areaYMin = 0.0;
    double areaXMax = 0.0;
    double areaYMax = 0.0;
    double minDistance = 0.0;
    bool heightFromTable = false;
    Int32 heightColumn = -1;
    Int32 objectMode = 1;  // 1 new, 2 existing, 3 existing with field association
    bool withContours = false;
    bool verticalThinning = false;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

// One future survey point.
struct SHPMeshCoord {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    // Grid cell of the 3D thinning; 32 bits, so large grids do not wrap.
    Int32 cellX = 0;
    Int32 cellY = 0;
    Int32 shapeIndex = 0;
    // Place in the list before clipping; segments join only neighbours there.
    Int32 order = 0;
    // Part of the shape, counted from 0; each part is a chain of its own.
    Int32 partIndex = 0;
};

// One future constraint line between two positions.
struct SHPConstraintData {
    Int32 from = 0;
    Int32 to = 0;
    bool valid = false;
};

constexpr double kShpEmptyBoxMin = 1.79769313486231e308;
constexpr double kShpEmptyBoxMax = -1.79769313486231e308;

// What the steps on converted shapes work on; the import data adds the file
// and its table.
struct ShpShapeSet {
    ShpShapeSet() { ClearShapes(); }
    // Empties the shapes, options, positions and segments; the point
    // settings and constraint attributes stay.
    void ClearShapes();

    TQ_List<SHPEntityData> entities;
    ShpImportOptions options;
    double xMin = kShpEmptyBoxMin;
    double yMin = kShpEmptyBoxMin;
    double xMax = kShpEmptyBoxMax;
    double yMax = kShpEmptyBoxMax;
    UInt32 importableCount = 0;
    UInt32 degenerateCount = 0;
    UInt32 crossingCount = 0;
    TQ_List<SHPMeshCoord> meshCoords;
    TQ_List<SHPConstraintData> constraints;
    Int32 constraintCount = -1;
    // What the thinning at options.minDistance left out: point shapes, line
    // vertices and survey positions (the 3D thinning).
    Int64 thinnedPoints = 0;
    Int64 thinnedVertices = 0;
    Int64 thinnedPositions = 0;
    PointSettings pointSettings;
    Int16 constraintPen = 0;
    Int32 constraintLineType = 0;
    Int32 constraintLayer = 0;
};

// Rings: counts degenerate rings (state 1) and rings whose edges cross
// (state 2 unless degenerate); importableCount = shapes - degenerate rings.
void CheckPolygonParts(ShpShapeSet& data);
// The plan box of the shapes; with pointsAsShapes point shapes count too.
void ShapeBoundingBox(ShpShapeSet& data, bool pointsAsShapes);
// The options for the results dialog from the counts and the box; fields is
// the table's field list.
void InitShpImportOptions(ShpShapeSet& data, TQ_List<DBFFieldData>* fields);
// Drops line vertices nearer than minDistance to the last one kept; polygon
// rings stay whole.
void FilterNearVertices(ShpShapeSet& data);
// Drops point shapes nearer than minDistance to an earlier one kept and moves
// the point shapes behind the others.
void RemoveNearPoints(ShpShapeSet& data);

// Which plan points stay when each must lie at least minDistance from every
// earlier point kept; the first always stays.
std::vector<char> NearPointsToKeep(const std::vector<API_Coord>& points, double minDistance);
