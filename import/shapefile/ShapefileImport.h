// What both shapefile imports (as terrain survey or as GIS objects) share:
// the working data, the conversion of the records and the heights from the
// attribute table.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapeData.h"
#include "import/shapefile/ShapefileReader.h"

// The working data of one import.
struct ShpImportData : ShpShapeSet {
    ShpImportData() = default;
    ~ShpImportData() { Clear(); }
    ShpImportData(const ShpImportData&) = delete;
    ShpImportData& operator=(const ShpImportData&) = delete;

    // Empties shapes, table, options, positions and segments and the reader;
    // the point settings and constraint attributes stay.
    void Clear();

    DbfTable table;
    TQ_List<DBFFieldData> fields;
    ShpFileData shpFile;
    // 3D shapes whose row the table does not have: their heights in the
    // file stay. 2D ones are left out, as they have no height.
    UInt32 missingRows = 0;
    UInt32 noRowShapes = 0;
    // Shapes left out as their height cell holds no number.
    UInt32 noNumberHeights = 0;
};

// Appends the converted records: lines and polygons, then with withPoints
// the point shapes. Each keeps its record's place in the file.
void ConvertShapeRecords(ShpImportData& data, bool withPoints);
// The shapes of types the import does not convert (without withPoints, the
// points too): their count told with the type names, and each type's count
// and first record written to the report window. Answers the count.
Int32 TellUnconvertedShapes(const ShpImportData& data, bool withPoints);
// The heights of the chosen column, read from each shape's own row; a
// shape whose cell holds no number, or a 2D shape without a row, is left
// out and counted.
void ElevationFromDbfColumn(ShpImportData& data);

// What the thinning left out, each kind with its count and the distance, as
// shown lines of the report window.
void TellThinning(const ShpImportData& data);

// Parameters of the library part "GIS_SUBTYPE"; the shell refreshes it after
// the first menu command.
extern Int32 gGisSubtypeParamCount;
