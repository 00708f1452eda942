// What the text point-file reader and the ASCII grid reader share: the
// reading of the file in pieces, their assembly into lines, the buckets of
// points read, the duplicate filter and the creation of the survey points.
// One code serves both readers; it works on their common base
// PointFileReader.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "import/SurveyFileBase.h"

// A point's text. It takes no memory until a text is set, as most points
// (every grid point) carry none, and its unset state is all zero bytes, so
// zeroed list slots are unset texts. Reads as the null TQ_String when unset.
class PointText {
public:
    PointText() = default;
    PointText(const PointText& other) { CopyFrom(other); }
    PointText(PointText&& other) noexcept : text(other.text) { other.text = nullptr; }
    ~PointText() { Clear(); }

    PointText& operator=(const PointText& other);
    PointText& operator=(PointText&& other) noexcept;
    PointText& operator=(const TQ_String& other);
    PointText& operator=(TQ_String&& other);

    operator const TQ_String&() const { return text != nullptr ? *text : NullText(); }

    bool IsNull() const { return text == nullptr || text->IsNull(); }
    // As TQ_String's: false when memory ran out, the text then being null.
    bool CopyFrom(const TQ_String& other);
    bool AssignEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding);
    void Clear();
    // Forgets the text without freeing it, for records moved as bytes.
    void InitEmpty() { text = nullptr; }

private:
    static const TQ_String& NullText();
    // The text to write into, made null when there is none yet.
    TQ_String* Make();

    TQ_String* text = nullptr;
};

// A point read: metres in the file's coordinates after unit scaling.
struct TextFilePoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    PointText code;
    PointText comment;
};

// Zeroed slots are unset points, so bucket lists skip building them.
template <>
struct TQ_ZeroIsDefault<TextFilePoint> : std::true_type {
};

// The points of one run of source rows; an entry whose keep flag is false is
// no point.
struct TextFilePtsCls {
    TQ_List<TextFilePoint> points;
    TQ_List<bool> keep;
};

// One line split into its fields.
struct TextFileDatas {
    TQ_List<TQ_String> tokens;
};

// The grid reader's records are the same.
namespace ASCFile {
using ASCFilePoint = TextFilePoint;
using ASCFilePtsCls = TextFilePtsCls;
using ASCFileDatas = TextFileDatas;
}  // namespace ASCFile

// A grid's points in their compact form: the placement of the cells and one
// height per cell read, so a large grid is held once, as numbers. The points
// are the cells with a height, row by row from the north, west to east; their
// positions are worked out as the grid reader works them out.
struct GridPoints {
    Int32 ncols = 1;
    Int32 nrows = 0;
    double xllcorner = 0.0;
    double yllcorner = 0.0;
    double cellsize = 0.0;
    double factor = 1.0;  // metres per unit of the file
    bool swapXY = false;
    // Metres, in the order read; NaN: a cell without a point (a parsed
    // number is never NaN).
    std::vector<double> heights;
    Int32 count = 0;  // cells with a height
    // The cells of each bucket of kBucketRows source lines: bucket q holds
    // the cells from bucketStarts[q] up to bucketStarts[q + 1]. Buckets
    // whose lines hold no cell are there too.
    std::vector<Int32> bucketStarts;

    Int32 BucketCount() const { return bucketStarts.empty() ? 0 : Int32(bucketStarts.size()) - 1; }
    Int32 BucketBegin(Int32 q) const { return bucketStarts[size_t(q)]; }

    // Cells are numbered in the order read; a file the pipeline takes holds
    // fewer than 2^31 values.
    double X(Int32 cell) const { return swapXY ? North(cell) : East(cell); }
    double Y(Int32 cell) const { return swapXY ? East(cell) : North(cell); }

private:
    double East(Int32 cell) const { return (double(cell % ncols) * cellsize + xllcorner) * factor; }
    double North(Int32 cell) const
    {
        const double rowY = double(nrows - 1 - cell / ncols) * cellsize + yllcorner;
        return rowY * factor;
    }
};

// The file is read in this many pieces, so the first phase shows progress.
constexpr Int32 kReadPieces = 20;
// Source rows per bucket: each bucket is filtered by itself first.
constexpr Int32 kBucketRows = 200000;
// Points per creation phase.
constexpr Int32 kCreationStep = 100000;

// The file's bytes while reading: the pieces end to end in one buffer, so a
// line or a CR LF that a piece boundary cuts is whole again without copying.
struct PointFileChunks {
    std::unique_ptr<char[]> bytes;  // not set to zero before the reads fill it
    size_t size = 0;                // bytes read
    size_t pieceEnds[kReadPieces] = {};
    size_t lineEnds = 0;  // LF, CR LF and lone CR in the bytes read
    void Clear();
};

// The lines a reader splits: the text from the first line kept on, which
// LineCursor walks, and how many lines it holds. Owns the file's bytes when
// made from the pieces; a view of the caller's bytes otherwise.
struct PointFileLines {
    std::unique_ptr<char[]> owned;
    const char* begin = nullptr;
    size_t size = 0;
    Int32 count = 0;
    void Clear();
};

// The line assembly both readers use on bytes in memory: counts the lines
// (CR LF, CR and LF each end one; no empty line after a closing line end)
// and drops the first with skipFirstRow. The result views the bytes.
PointFileLines AssembleLines(const char* bytes, size_t size, bool skipFirstRow);

class PointFileReader : public BaseFileCls {
public:
    PointFileReader();
    ~PointFileReader() override;

    // Empties the pipeline's lists only.
    void Reset() override;

    // Options, as the options dialog leaves them. Each reader sets its own
    // delimiter.
    bool detectPending = true;  // the dialog still has to propose delimiter and decimal mark
    Int16 unitCode = 0;         // 0 m, 1 cm, 2 mm, 3 decimal feet, 4 decimal inches
    bool swapXY = false;
    Int32 decimalMark = 1;  // 1 dot, 2 comma; detection and preview only
    Int32 delimiterMode = TextDelimiter_Tab;
    unsigned char delimiterChar = 9;
    Int32 minSpaces = 3;

    // Options the pipeline reads.
    bool overwriteCode = false;  // the points take code and running number from pointSettings
    bool skipFirstRow = false;

    // The pipeline.
    TQ_List<TextFilePoint> points;    // after the duplicate filter
    TQ_List<TextFilePtsCls> buckets;  // the points read, kBucketRows source rows each
    TQ_List<TextFileDatas> rows;      // the lines split into fields
    double unitFactor = 0.0;          // metres per unit of the file's numbers
    PointFileChunks chunks;           // the file's bytes in pieces while reading
    PointFileLines lines;             // the file's lines while reading
    TQ_String progressText;
    Int16 phaseCount = 0;
    std::optional<ProgressWindow> progress;  // the reading window while open
    Int32 rowNumber = 0;                     // 1-based, of the row being interpreted
    Int32 bucketIndex = 0;

    // Why the reader's rows refused the file, and the file line where (0:
    // none); empty when the refusal needs no more than the error.
    std::string refusal;
    Int64 refusalLine = 0;

    // A cancel in the progress window: the read keeps nothing, and a
    // creation is undone whole.
    bool stoppedByUser = false;

    // The last creation: survey points made and points that failed.
    Int32 pointsCreated = 0;
    Int32 pointsFailed = 0;
};

// The reading progress window. Each phase text is an entry of the general
// texts; a count, when given, is shown with " Points".
void StartReadingPhase(PointFileReader& reader, UInt16 textEntry, Int32 maximum, Int32 count = -1);
void SetReadingProgress(const PointFileReader& reader, Int32 value);
// True when the user asked to cancel in the progress window.
bool ReadingCancelled(const PointFileReader& reader);
// The same, and sets stoppedByUser: the read then keeps nothing.
bool StopRequested(PointFileReader& reader);
void CloseReadingProgress(PointFileReader& reader);

// Reads the open source (file, fileSize known) in kReadPieces pieces into
// chunks and opens the progress window; a piece that meets the end of the
// data holds the bytes actually read. False on a read error, a source gone, a
// file too large for the pipeline, or no memory: the reader shows error 8.
bool ReadFileInChunks(PointFileReader& reader);
// The line assembly on the pieces; lines takes over the bytes and chunks is
// emptied. False, with chunks emptied, when the user cancelled.
bool SplitChunksIntoLines(PointFileReader& reader);

// The read both readers make of their file: opened, its options asked
// (askOptions answers true when the user cancelled them), the pieces, the
// lines, then the reader's own rows and the duplicate filter (readRows, false
// when the rows cannot be read). True when the points are there; false when
// cancelled, or when the read failed: the reader is then emptied and error 8
// shown, with the reader's refusal under it and in the report window.
bool ReadPointFile(PointFileReader& reader, bool& cancelled,
                   bool (*askOptions)(PointFileReader& reader),
                   bool (*readRows)(PointFileReader& reader));
// After a read that gave no point (a delimiter no line holds, a layout that
// fits no line), a warning that says so: the run would else look as if it
// had worked.
void ShowNoPointRead(const PointFileReader& reader);

// Gives every bucket for rowCount rows: full buckets of kBucketRows entries,
// the last one lastBucketEntries (or the rest of the rows when negative);
// entries are zero points with cleared flags. False without memory.
bool MakeBuckets(PointFileReader& reader, Int32 rowCount, Int32 lastBucketEntries = -1);
// The entry at index becomes a copy of the point and its flag is set;
// false when index is outside the bucket or memory runs out.
bool StoreBucketPoint(TextFilePtsCls& bucket, const TextFilePoint& point, Int32 index);

// The filter's order: smaller x first; x within 1e-7: the smaller code.
bool ComparePointsByX(const TextFilePoint& a, const TextFilePoint& b);

// The duplicate filter and merge: buckets into points (Filter... phase).
void FilterNearTextPoints(PointFileReader& reader);
void FilterNearAscPoints(PointFileReader& reader);
// The same on a grid's compact form, as if its points filled the buckets in
// order: the same points, in the same order, into points. The grid's heights
// may be released on the way.
void FilterNearGridPoints(PointFileReader& reader, GridPoints& grid);

// Creates one survey point for every point in the import area, in one
// undoable step; false when the hotspot defaults cannot be read or a point
// could not be made, in which case the step is undone. pointsCreated and
// pointsFailed tell what happened.
bool PlaceTextHotspots(PointFileReader& reader);
bool PlaceAscHotspots(PointFileReader& reader);
