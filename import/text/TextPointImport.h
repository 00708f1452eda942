// The text point-file import: a delimited text file of survey points, one
// per line, read into survey points. The parsing works on a byte buffer, so
// the file, the tests and the fuzz targets share it.
#pragma once

#include <cstddef>

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/ImportReport.h"
#include "import/text/PointFilePipeline.h"
#include "import/text/TextPointParse.h"
#include "params/SettingsRecords.h"

class TextFileCls : public PointFileReader {
public:
    TextFileCls();
    ~TextFileCls() override;

    Int32 layout;  // TextLayout

    // Rows left out because a coordinate field holds no number, a number
    // with more after it (rowsRunOn of them) or one beyond the coordinate
    // bound (rowsBeyondBound), lines left out for fewer fields than the
    // layout needs, and the file lines of all.
    Int32 rowsSkipped;
    Int32 rowsRunOn = 0;
    Int32 rowsBeyondBound = 0;
    Int32 shortLines;
    LeftOutPlaces leftOutLines;
};

// The factor from a unit code to metres; 1.0 for unknown codes.
double UnitFactorOf(Int32 unitCode);

// Result of reading one number field.
enum class SurveyNumber {
    Number,    // value holds it
    Empty,     // no character at all: value 0.0
    NoNumber,  // characters but no digits, or beyond the double range
    RunsOn,    // a number with more than blanks after it: value 0.0
};

// Reads the number in [begin, end): characters before the first digit, '-',
// '.' or ',' are skipped (a label such as X=); '.' and ',' both mark
// decimals; an exponent is e or E with an optional sign. Only blanks may
// follow the number: a field such as 53 8623.5 or 672.99abc holds no one
// number, and reading its first digits would place a point far from where
// the file puts it.
SurveyNumber ParseSurveyNumber(const char* begin, const char* end, double& value);

// Counts of one parse of a point text.
struct TextParseCounts {
    Int32 lines = 0;            // lines split, after a skipped first row
    Int32 rowsKept = 0;         // rows that gave a point
    Int32 shortLines = 0;       // under 2 characters, or fewer fields than the layout needs;
                                // lines of blanks alone hold nothing and are not counted
    Int32 rowsSkipped = 0;      // a coordinate without a number, running on or beyond the bound
    Int32 rowsRunOn = 0;        // of rowsSkipped, a number with more after it
    Int32 rowsBeyondBound = 0;  // of rowsSkipped, beyond the bound
    LeftOutPlaces places;       // file line numbers of all
};

// Calls addPoint for every row of the lines that gives a point under the
// reader's options (layout, delimiter, unit, swap), in file order; its false
// ends the parse. Fields are taken as system ANSI text.
void ParseTextLines(const TextFileCls& options, const PointFileLines& lines,
                    TextParseCounts& counts, bool (*addPoint)(void* context, TextFilePoint& point),
                    void* context);
// The same on the bytes of a text, after the line assembly (skip the first
// row).
void ParseTextPoints(const TextFileCls& options, const char* bytes, size_t size,
                     TextParseCounts& counts, bool (*addPoint)(void* context, TextFilePoint& point),
                     void* context);

// The rows of the lines into the reader's buckets (200000 rows each, file
// order), counting pointsRead, rowsSkipped and the bounding box. Replaces
// what the buckets held. While the reading window is open, the progress
// shows the points read and a cancel there keeps the points before it.
bool ReadTextLines(TextFileCls& reader, const PointFileLines& lines);
// The same on the bytes of a file, after the line assembly.
bool ReadTextPointsFromBytes(TextFileCls& reader, const char* bytes, size_t size);

// Opens the file, asks for the options (askOptions answers true when the
// user cancelled, which sets cancelled) and reads the points, telling how
// many rows were left out and writing their lines to the report window, or
// that no line gave a point. False when cancelled or when the file could
// not be read (after its error).
bool ReadTextFile(TextFileCls& reader, bool& cancelled,
                  bool (*askOptions)(PointFileReader& reader));
