// The shapefile main-file (.shp) reader: one typed list of records per shape
// type, as the file holds them; nothing converted, no coordinate
// interpreted. The parsing takes a byte source, so the import, the tests and
// the fuzz target share it.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/ImportReport.h"

class SurveyByteSource;

struct GISBox {
    double xMin = 1.79769313486231e308;
    double yMin = 1.79769313486231e308;
    double xMax = -1.79769313486231e308;
    double yMax = -1.79769313486231e308;
};

// Laid out as the file's x, y pair, so point arrays are taken over whole.
struct GISPoint {
    double x = 0.0;
    double y = 0.0;
};

// recordIndex in every record below: the position of its record in the file,
// from 0, null and skipped records counted. Row recordIndex of the attribute
// table belongs to it.

struct GISPointZ {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double m = 0.0;
    Int32 recordIndex = 0;
};

struct GISPointM {
    double x = 0.0;
    double y = 0.0;
    double m = 0.0;
    Int32 recordIndex = 0;
};

// parts holds the index of each part's first point; the reader keeps only
// shapes with 0 = parts[0] <= parts[1] <= ... <= numPoints.
struct GISPoly {
    GISBox box;
    Int32 numParts = 0;
    Int32 numPoints = 0;
    TQ_List<int> parts;
    TQ_List<GISPoint> points;
    Int32 recordIndex = 0;

    void Clear();
};

// The measures are optional in the file: a record without them leaves mMin,
// mMax at 0.0 and mValues empty.
struct GISPolyM : GISPoly {
    double mMin = 0.0;
    double mMax = 0.0;
    TQ_List<double> mValues;

    void Clear();
};

struct GISPolyZ : GISPoly {
    double zMin = 0.0;
    double zMax = 0.0;
    TQ_List<double> zValues;
    double mMin = 0.0;
    double mMax = 0.0;
    TQ_List<double> mValues;

    void Clear();
};

struct GISMultiPoint {
    GISBox box;
    Int32 numPoints = 0;
    TQ_List<GISPoint> points;
    Int32 recordIndex = 0;

    void Clear();
};

struct GISMultiPointM : GISMultiPoint {
    double mMin = 0.0;
    double mMax = 0.0;
    TQ_List<double> mValues;

    void Clear();
};

struct GISMultiPointZ : GISMultiPoint {
    double zMin = 0.0;
    double zMax = 0.0;
    TQ_List<double> zValues;
    double mMin = 0.0;
    double mMax = 0.0;
    TQ_List<double> mValues;

    void Clear();
};

struct GISMultiPatch : GISPoly {
    TQ_List<int> partTypes;
    double zMin = 0.0;
    double zMax = 0.0;
    TQ_List<double> zValues;
    double mMin = 0.0;
    double mMax = 0.0;
    TQ_List<double> mValues;

    void Clear();
};

// The 100-byte main header, every field in native order.
struct ShpFileHeader {
    Int32 fileCode = 0;
    Int32 unused[5] = {};
    Int32 fileLength = 0;  // in 16-bit words
    Int32 version = 0;
    Int32 shapeType = 0;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
    double mMin = 0.0;
    double mMax = 0.0;
};

// How a read of the records ended.
enum class ShpReadResult {
    Ok,         // every record read (some may be skipped, see skippedShapes)
    Truncated,  // the file ends inside a record, or damage runs to its end:
                // the records before are kept
    Broken      // unreadable header, or damage from the first record to the
                // end: nothing kept
};

class ShpFileData {
public:
    ShpFileData() = default;
    ShpFileData(const ShpFileData&) = delete;
    ShpFileData& operator=(const ShpFileData&) = delete;

    // Reads the file at path. False, after error 8 was shown, when it cannot
    // be opened or sized or when the records cannot be walked (Broken); true
    // otherwise, also when the file ends inside a record. What was left out
    // is told with its count and written, by record, to the report window.
    bool Read();
    // The same on any bytes, without alerts. Past a damaged record the
    // reading goes on at the next whole record, and the records lost are
    // counted by its number. With an index (the .shx bytes) of this file,
    // each record is found through it: a damaged record is left out alone,
    // and the records the file's end cut off are counted by it; what the
    // file holds beyond the index's last record is read by the lengths.
    ShpReadResult ReadFrom(SurveyByteSource& source, SurveyByteSource* index = nullptr);

    // Empties every list and count; the path stays.
    void Clear();

    TQ_String path;
    SurveyByteSource* file = nullptr;  // while a read runs
    UInt64 fileSize = 0;
    UInt64 position = 0;  // start of the record being read
    ShpFileHeader header;
    UInt32 lastReadCount = 0;
    Int32 recordCount = 0;  // records accounted for: read, left out, lost
    Int32 recordNumber = 0;
    Int32 contentLength = 0;  // of the current record, in 16-bit words

    TQ_List<GISPoint> pointList;              // type 1
    TQ_List<Int32> pointRecords;              // the recordIndex of each entry of pointList
    TQ_List<GISPoly> polyLineList;            // 3
    TQ_List<GISPoly> polygonList;             // 5
    TQ_List<GISMultiPoint> multiPointList;    // 8
    TQ_List<GISPointZ> pointZList;            // 11
    TQ_List<GISPolyZ> polyLineZList;          // 13
    TQ_List<GISPolyZ> polygonZList;           // 15
    TQ_List<GISMultiPointZ> multiPointZList;  // 18
    TQ_List<GISPointM> pointMList;            // 21
    TQ_List<GISPolyM> polyLineMList;          // 23
    TQ_List<GISPolyM> polygonMList;           // 25
    TQ_List<GISMultiPointM> multiPointMList;  // 28
    TQ_List<GISMultiPatch> multiPatchList;    // 31

    // Records left out: counts or part starts that do not fit the record, a
    // coordinate beyond the survey bound, a shape type the format does not
    // define, a record header that disagrees with the index, or records
    // lost to damage before a whole record.
    Int32 skippedShapes = 0;
    // Null shapes passed over.
    Int32 nullShapes = 0;
    // Records lost to the end of the file: the one it ends inside and any
    // counted after it; cutRecord is the first of them (from 0), -1 when none.
    // Without an index the header's file length counts those after it when
    // the records read all had one size (as points have) or the record cut
    // is the last it counts. cutByDamage: not
    // the end but damage with no whole record behind it; cutAtRecordEnd:
    // the file ends between records, short of its header's length.
    Int32 cutShapes = 0;
    Int32 cutRecord = -1;
    bool cutByDamage = false;
    bool cutAtRecordEnd = false;
    // cutShapes is a floor: the records differ in size and the header's
    // length does not end the record cut.
    bool cutCountIsLeast = false;
    // Damage was passed over without a record number or one record size to
    // count its loss: skippedShapes is a floor, passedBytes the bytes passed
    // over, and the records from rowsUnknownFrom (from 0) on are not known
    // to stand at their place, so neither are their rows of the table (-1:
    // every place is known).
    bool skippedCountIsLeast = false;
    UInt64 passedBytes = 0;
    Int32 rowsUnknownFrom = -1;
    // The record numbers (from 1) of the skipped records, with the reasons.
    LeftOutPlaces skippedRecords;
    // Whether the last read went by the index.
    bool usedIndex = false;
};
