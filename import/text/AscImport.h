// The ESRI ASCII grid reader. The parsing works on a byte buffer, so the
// file, the tests and the fuzz targets share it.
#pragma once

#include <cstddef>

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/ImportReport.h"
#include "import/text/PointFilePipeline.h"

namespace ASCFile {

class ASCFileCls : public PointFileReader {
public:
    ASCFileCls();
    ~ASCFileCls() override;

    // The header, in the file's units; the origin is the lower-left corner
    // of the grid (a centre origin is moved by half a cell).
    Int32 ncols;
    Int32 nrows;
    double xllcorner;
    double yllcorner;
    double cellsize;
    bool hasNodata;
    double nodataValue;

    // Values left out: no number in the field, or beyond nrows x ncols;
    // cells the file ends before; the file lines of what was left out.
    Int64 cellsSkipped;
    Int64 valuesBeyondGrid;
    Int64 cellsMissing;
    Int64 firstShortLine = 0;  // of the first row with fewer values than NCOLS
    LeftOutPlaces leftOutPlaces;
    // The file line the cell values start on.
    Int64 dataLine;
};

}  // namespace ASCFile

// What a grid text holds besides its cells.
enum class AscHeaderResult { Ok, Bad };

// Reads the header lines by their keywords (any case): ncols, nrows,
// xllcorner or xllcenter, yllcorner or yllcenter, cellsize, and optionally
// nodata_value. Bad when one of the first five is missing, repeated or not a
// number, when a count is not a whole number from 1 to 2147483647, when the
// cell size is not above 0, when the grid reaches beyond the double range,
// or at an unknown keyword (DX and DY too: cells that are not square are not
// read); Bad sets the reader's refusal and its line. The bytes begin after a
// skipped first row (AssembleLines). dataOffset is where the cell values
// start, dataLine its file line.
AscHeaderResult ParseAscHeader(ASCFile::ASCFileCls& reader, const char* bytes, size_t size,
                               size_t& dataOffset);

// Counts of one parse of the cell values.
struct AscParseCounts {
    Int64 values = 0;       // cell values inside the grid
    Int64 nodata = 0;       // cells holding the NODATA value
    Int64 noNumber = 0;     // fields without a number, or with more after it
    Int64 beyondGrid = 0;   // values after nrows x ncols
    Int64 missing = 0;      // cells after the last value, when the parse ran to the end
    Int64 beyondBound = 0;  // values beyond the survey coordinate bound
    Int64 shortLines = 0;   // lines with fewer values than NCOLS, in a grid
                            // whose first line holds one row
    Int64 firstShortLine = 0;
    Int64 rowsRead = 0;    // rows begun before the parse ended
    Int64 sourceRows = 0;  // lines of two characters or more ended so far
    bool stopped = false;  // addRow ended the parse
    LeftOutPlaces places;  // file lines of the fields without a number and of
                           // the first value beyond the grid
};

// Calls addPoint for every cell that holds a value, row by row from the north,
// west to east; the values fill the grid in order whatever the lines.
// addRow (may be null) is called before each new row; false stops the parse.
void ParseAscCells(const ASCFile::ASCFileCls& reader, const char* bytes, size_t size,
                   AscParseCounts& counts,
                   void (*addPoint)(void* context, double x, double y, double z),
                   bool (*addRow)(void* context, Int64 row), void* context);

// The grid of the lines in its compact form, counting pointsRead, the values
// left out and the bounding box. False on a bad header or without memory.
// While the reading window is open, the progress shows the grid rows and a
// cancel there ends the read, stoppedByUser set.
bool ReadAscGrid(ASCFile::ASCFileCls& reader, const PointFileLines& lines, GridPoints& grid);
// The same, its points then in the reader's buckets.
bool ReadAscLines(ASCFile::ASCFileCls& reader, const PointFileLines& lines);
// The rows step of the import: the grid of the reader's lines, the lines
// released, then the duplicate filter on the compact form into points.
bool ReadAscGridPoints(ASCFile::ASCFileCls& reader);
// The same on the bytes of a file, after the line assembly.
bool ReadAscGridFromBytes(ASCFile::ASCFileCls& reader, const char* bytes, size_t size);

// For the options dialog: the header values and up to five lines after the
// header of the file at the reader's path; the separator proposal from the
// first grid line.
void ReadAscHeaderAndPreview(ASCFile::ASCFileCls& reader, TQ_List<TQ_String>& preview);
void DetectSeparator(ASCFile::ASCFileCls& reader);
double AscUnitFactor(const ASCFile::ASCFileCls& reader);

// Asks for the options (askOptions answers true when the user cancelled,
// which sets cancelled) and reads the grid, telling how many values were left
// out or missing and writing where to the report window, or that no line
// gave a point. False when cancelled or when the file could not be read
// (after its error).
bool ReadAscFile(ASCFile::ASCFileCls& reader, bool& cancelled,
                 bool (*askOptions)(PointFileReader& reader));
