/*
 * Turns an ESRI ASCII grid into survey points: header words give the grid's size, origin and cell
 * size, and the values after them fill the cells row by row from the north. The header has to be
 * parsed first, because the walk over the cells takes its counts, origin and line number from the
 * reader. One walk serves both the callback form and the compact grid, which keeps one height per
 * cell with NaN for a hole. That grid then either fills the reader's buckets or goes to the
 * near-point filter. The counts of what was left out gather in the reader and are reported once
 * the import has ended.
 */
#include "import/text/AscImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "import/text/TextPointImport.h"
#include "import/text/TextPointParse.h"

namespace ASCFile {

ASCFileCls::ASCFileCls()
    : ncols(0),
      nrows(0),
      xllcorner(0.0),
      yllcorner(0.0),
      cellsize(0.0),
      hasNodata(false),
      nodataValue(0.0),
      cellsSkipped(0),
      valuesBeyondGrid(0),
      cellsMissing(0),
      dataLine(1)
{
    kind = 1;
    filterDistance = 1.0;
    delimiterMode = TextDelimiter_Spaces;
    minSpaces = 1;
}

ASCFileCls::~ASCFileCls() = default;

}  // namespace ASCFile

namespace {

using ASCFile::ASCFileCls;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// ASCII letters only, whatever the locale. ParseAscHeader uses this to end the header: a first
// word starting with a digit, a sign or a point begins the cell values.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Only the file's word is folded to lower case, so keyword must be given in lower case. The whole
// word has to match: "NCols" is ncols, "ncols2" is not.
bool KeywordIs(const FieldSpan& word, const char* keyword)
{
    const size_t length = std::strlen(keyword);
    if (size_t(word.end - word.begin) != length) return false;
    for (size_t i = 0; i < length; ++i) {
        char c = word.begin[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != keyword[i]) return false;
    }
    return true;
}

// The next run of characters other than blanks from p on.
FieldSpan NextWord(const char*& p, const char* end)
{
    while (p < end && IsBlank(*p)) ++p;
    // p is left behind the word, so a second call on the same line gives the next one: for "ncols
    // 120" first ncols, then 120. With only blanks left the word is empty, begin equal to end.
    FieldSpan word{p, p};
    while (p < end && !IsBlank(*p)) ++p;
    word.end = p;
    return word;
}

// The order matters: the keys a header must give stand before KeyNodata, and the check for missing
// ones stops there. kKeyNames follows the same order.
enum HeaderKey { KeyCols, KeyRows, KeyX, KeyY, KeyCell, KeyNodata, KeyCount };

constexpr const char* kKeyNames[KeyCount] = {"NCOLS",     "NROWS",    "XLLCORNER",
                                             "YLLCORNER", "CELLSIZE", "NODATA_VALUE"};

// A word of the file fit for a message: printable ASCII in capitals, as the
// keywords are written, at most 24 characters.
std::string Printable(const FieldSpan& word)
{
    std::string text;
    for (const char* c = word.begin; c < word.end && text.size() < 24; ++c)
        text += *c >= 'a' && *c <= 'z' ? char(*c - 'a' + 'A') : *c >= 0x20 && *c < 0x7f ? *c : '?';
    // The loop stops at 24 characters, so a word of 30 is shown as its first 24 and three dots.
    if (word.end - word.begin > 24) text += "...";
    return text;
}

AscHeaderResult Refuse(ASCFileCls& reader, Int64 line, std::string reason)
{
    reader.refusal = std::move(reason);
    reader.refusalLine = line;
    return AscHeaderResult::Bad;
}

// A header count: a whole number from 1 to 2147483647.
bool ReadCount(double value, Int32& count)
{
    // The range is checked before the conversion, since converting a double outside Int32 is
    // undefined. The negated form turns NaN away too, and floor refuses 2.5.
    if (!(value >= 1.0 && value <= 2147483647.0) || std::floor(value) != value) return false;
    count = Int32(value);
    return true;
}

// Cell values are separated by blanks, line ends and the chosen delimiter.
bool IsCellSeparator(char c, char delimiter)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == delimiter;
}

bool IsNodata(const ASCFileCls& reader, double value)
{
    if (!reader.hasNodata) return false;
    // The tolerance grows with the NODATA value: for -9999 it is about 0.001, so -9999.0005 still
    // counts as NODATA. Near zero the floor of 1e-9 applies.
    const double tolerance = std::max(1e-9, std::fabs(reader.nodataValue) * 1e-7);
    return std::fabs(value - reader.nodataValue) <= tolerance;
}

}  // namespace

// The header values gather in local arrays and reach the reader only after every check has passed.
// A refusal therefore leaves the earlier counts, origin and cell size in place, though dataLine
// may already have changed.
AscHeaderResult ParseAscHeader(ASCFileCls& reader, const char* bytes, size_t size,
                               size_t& dataOffset)
{
    bool seen[KeyCount] = {};
    bool xCentre = false;
    bool yCentre = false;
    double values[KeyCount] = {};
    Int64 keyLines[KeyCount] = {};
    LineCursor cursor(bytes, size);
    FieldSpan line;
    // Stays at the end when no line of cell values is found, which leaves the walk nothing to
    // read.
    dataOffset = size;
    // Wide text would be read as a header of unknown keywords.
    if (const char* wide = WideTextName(bytes, size))
        return Refuse(reader, 0, WideTextRefusal(wide));
    // The file's line numbers: the skipped first row is line 1.
    Int64 lineNumber = reader.skipFirstRow ? 1 : 0;
    while (cursor.Next(line)) {
        ++lineNumber;
        const char* p = line.begin;
        const FieldSpan word = NextWord(p, line.end);
        if (word.begin == word.end) continue;  // a blank line
        if (!IsLetter(*word.begin)) {
            // The offset is that of the line's start, so it belongs together with dataLine. The
            // header ends here for good: a keyword further down is read as a cell value.
            dataOffset = size_t(line.begin - bytes);
            reader.dataLine = lineNumber;
            break;
        }
        HeaderKey key;
        if (KeywordIs(word, "ncols"))
            key = KeyCols;
        else if (KeywordIs(word, "nrows"))
            key = KeyRows;
        else if (KeywordIs(word, "xllcorner") || KeywordIs(word, "xllcenter"))
            key = KeyX;
        else if (KeywordIs(word, "yllcorner") || KeywordIs(word, "yllcenter"))
            key = KeyY;
        else if (KeywordIs(word, "cellsize"))
            key = KeyCell;
        else if (KeywordIs(word, "nodata_value"))
            key = KeyNodata;
        else if (KeywordIs(word, "dx") || KeywordIs(word, "dy"))
            return Refuse(reader, lineNumber,
                          ReaderTextOf(ReaderText::GridCellsAsDxDy, {Printable(word)}));
        else
            return Refuse(reader, lineNumber,
                          ReaderTextOf(ReaderText::GridUnknownKeyword, {Printable(word)}));
        // Both spellings of an origin share one key, so xllcorner followed by xllcenter is refused
        // as given twice.
        if (seen[key])
            return Refuse(reader, lineNumber,
                          ReaderTextOf(ReaderText::GridGivenTwice, {Printable(word)}));
        // Only the word after the keyword is read; further words on the line are not looked at.
        const FieldSpan value = NextWord(p, line.end);
        if (ParseSurveyNumber(value.begin, value.end, values[key]) != SurveyNumber::Number ||
            !std::isfinite(values[key]))
            return Refuse(reader, lineNumber,
                          ReaderTextOf(ReaderText::GridNotANumber, {Printable(word)}));
        seen[key] = true;
        keyLines[key] = lineNumber;
        // Only the spelling is remembered here, because the half-cell shift needs the cell size,
        // which may come on a later line.
        if (key == KeyX) xCentre = KeywordIs(word, "xllcenter");
        if (key == KeyY) yCentre = KeywordIs(word, "yllcenter");
    }
    for (Int32 key = KeyCols; key < KeyNodata; ++key)
        if (!seen[key])
            return Refuse(reader, 0, ReaderTextOf(ReaderText::GridHeaderLacks, {kKeyNames[key]}));
    Int32 ncols = 0;
    Int32 nrows = 0;
    if (!ReadCount(values[KeyCols], ncols))
        return Refuse(reader, keyLines[KeyCols], ReaderTextOf(ReaderText::GridColumnsNotCount));
    if (!ReadCount(values[KeyRows], nrows))
        return Refuse(reader, keyLines[KeyRows], ReaderTextOf(ReaderText::GridRowsNotCount));
    if (!(values[KeyCell] > 0.0))
        return Refuse(reader, keyLines[KeyCell], ReaderTextOf(ReaderText::GridCellSizeNotAbove0));
    // Every cell position must lie within the bound the readers share.
    const bool xWithin =
        WithinSurveyBound(std::fabs(values[KeyX]) + double(ncols) * values[KeyCell]);
    // The origin's amount without its sign plus the full width is an upper limit, not the exact
    // reach: origin -500 with 100 columns of 10 counts as 1500. The refusal names the X line when
    // X fails, even if Y fails as well.
    if (!xWithin || !WithinSurveyBound(std::fabs(values[KeyY]) + double(nrows) * values[KeyCell]))
        return Refuse(reader, keyLines[xWithin ? KeyY : KeyX],
                      ReaderTextOf(ReaderText::GridBeyondSurvey,
                                   {std::to_string(Int64(kLargestSurveyCoordinate))}));
    reader.ncols = ncols;
    reader.nrows = nrows;
    reader.cellsize = values[KeyCell];
    // From here on only a corner origin exists: xllcenter 5 with cell size 10 becomes 0.
    reader.xllcorner = values[KeyX] - (xCentre ? reader.cellsize / 2 : 0.0);
    reader.yllcorner = values[KeyY] - (yCentre ? reader.cellsize / 2 : 0.0);
    reader.hasNodata = seen[KeyNodata];
    reader.nodataValue = seen[KeyNodata] ? values[KeyNodata] : 0.0;
    return AscHeaderResult::Ok;
}

namespace {

// The cell values in order: onPoint(column, rowY, value) for a cell that
// gives a point, onHole() for one that does not (NODATA, no number); onRow as
// ParseAscCells' addRow.
template <typename OnPoint, typename OnHole, typename OnRow>
void WalkAscCells(const ASCFileCls& reader, const char* bytes, size_t size, AscParseCounts& counts,
                  OnPoint&& onPoint, OnHole&& onHole, OnRow&& onRow)
{
    counts = AscParseCounts();
    // The tab and blank modes need no character of their own, because IsCellSeparator accepts both
    // in every mode.
    const char delimiter = reader.delimiterMode == TextDelimiter_Semicolon ? ';'
                           : reader.delimiterMode == TextDelimiter_Other
                               ? char(reader.delimiterChar)
                               : ' ';
    const Int64 columns = reader.ncols;
    // Widened before the multiplication: 50000 rows of 50000 columns are 2500000000 cells, more
    // than an Int32 holds.
    const Int64 cells = Int64(reader.nrows) * columns;
    Int64 row = 0;
    Int64 column = 0;
    double rowY = 0.0;
    Int64 line = reader.dataLine;
    const char* p = bytes;
    const char* end = bytes + size;
    // Values on the current line; -1 until the first line with values showed
    // whether each line holds one row.
    // A short line is a short row only when values follow it: the last one
    // is where the file ends.
    Int64 onLine = 0;
    Int64 rowPerLine = -1;
    Int64 shortLine = 0;
    // The first line with values decides for the whole grid. With 4 columns and 4 values on it, a
    // later line of 3 is remembered as short; with 10 values on it, lines mean nothing and none is
    // short. A line that fills the last cell is not short either. It must run before line is
    // raised, so that shortLine names the line just ended.
    const auto lineEnds = [&] {
        if (onLine == 0) return;
        if (rowPerLine < 0) rowPerLine = onLine == columns;
        if (rowPerLine == 1 && onLine < columns && counts.values < cells) shortLine = line;
        onLine = 0;
    };
    // Counts the remembered short line once another value of the grid turns up. Only the first
    // such line gets a place in the report.
    const auto valueFollows = [&] {
        if (shortLine == 0) return;
        if (counts.shortLines++ == 0) {
            counts.places.Note(shortLine, ReaderText::GridShortRow);
            counts.firstShortLine = shortLine;
        }
        shortLine = 0;
    };
    // Source rows are lines of two characters or more, as the buckets count
    // them.
    const char* lineStart = p;
    while (p < end) {
        // A run of separators counts as one, so "5;;7" gives two values and no empty cell. For a
        // line ending in CR and LF only the LF counts; a CR alone ends a line by itself.
        for (; p < end && IsCellSeparator(*p, delimiter); ++p)
            if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
                lineEnds();
                ++line;
                // The CR before an LF is not part of the text, so a line holding just "7" has
                // length 1 and is no source row under either line ending.
                const char* textEnd = *p == '\n' && p > lineStart && p[-1] == '\r' ? p - 1 : p;
                if (textEnd - lineStart >= 2) ++counts.sourceRows;
                lineStart = p + 1;
            }
        if (p == end) break;
        const char* start = p;
        while (p < end && !IsCellSeparator(*p, delimiter)) ++p;
        // With the grid full, the remaining values are only counted. The walk still goes on to the
        // end, because ReadAscGrid needs the complete sourceRows for its number of buckets.
        if (counts.values == cells) {
            if (counts.beyondGrid++ == 0) counts.places.Note(line, ReaderText::GridBeyondGrid);
            continue;
        }
        if (column == 0) {
            // Asked before the row's first value is counted, so a stop leaves whole rows behind:
            // in a grid of 3 rows of 4, stopping at row 1 gives 4 values and 8 missing.
            if (!onRow(row)) {
                counts.stopped = true;
                counts.missing = cells - counts.values;
                return;
            }
            ++counts.rowsRead;
            // The file's first row is the northernmost: with 3 rows, cell size 10 and yllcorner
            // 100, row 0 lies at 120 and row 2 at 100.
            rowY = double(reader.nrows - 1 - row) * reader.cellsize + reader.yllcorner;
        }
        valueFollows();
        // Each field takes its cell, readable or not. A field without a number thus becomes a hole
        // and does not shift the values after it.
        ++counts.values;
        ++onLine;
        double value = 0.0;
        const SurveyNumber read = ParseSurveyNumber(start, p, value);
        if (read != SurveyNumber::Number) {
            ++counts.noNumber;
            counts.places.Note(line, read == SurveyNumber::RunsOn ? ReaderText::GridNumberRunsOn
                                                                  : ReaderText::GridNoNumber);
            onHole();
        } else if (IsNodata(reader, value)) {
            // NODATA is tested before the bound, so a NODATA value outside the bound is not
            // reported as left out.
            ++counts.nodata;
            onHole();
        } else if (!WithinSurveyBound(value)) {
            ++counts.beyondBound;
            counts.places.Note(line, ReaderText::GridBeyondBound);
            onHole();
        } else {
            onPoint(column, rowY, value);
        }
        // Rows change by the count of values, not at line ends, so a row may run over several
        // lines.
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
    lineEnds();
    // A last line without a line end has not been counted by the loop. After a final line end
    // lineStart equals end and nothing is added.
    if (end - lineStart >= 2) ++counts.sourceRows;
    counts.missing = cells - counts.values;
}

}  // namespace

// Holes make no call, so addPoint may be called fewer times than counts.values says. context is
// passed on to both functions as it is.
void ParseAscCells(const ASCFileCls& reader, const char* bytes, size_t size, AscParseCounts& counts,
                   void (*addPoint)(void*, double, double, double), bool (*addRow)(void*, Int64),
                   void* context)
{
    const double factor = AscUnitFactor(reader);
    WalkAscCells(
        reader, bytes, size, counts,
        [&](Int64 column, double rowY, double value) {
            // The position is formed in the file's units and scaled once: column 2, cell size 10,
            // origin 500 and factor 0.5 give (20 + 500) * 0.5 = 260. The swap comes last, on
            // scaled values.
            double x = (double(column) * reader.cellsize + reader.xllcorner) * factor;
            double y = rowY * factor;
            if (reader.swapXY) std::swap(x, y);
            addPoint(context, x, y, value * factor);
        },
        [] {}, [&](Int64 row) { return addRow == nullptr || addRow(context, row); });
}

double AscUnitFactor(const ASCFileCls& reader)
{
    return UnitFactorOf(reader.unitCode);
}

bool ReadAscGridFromBytes(ASCFileCls& reader, const char* bytes, size_t size)
{
    // skipFirstRow has to be set before this call: the line assembly gets it here, and
    // ParseAscHeader starts its line numbers from it.
    return ReadAscLines(reader, AssembleLines(bytes, size, reader.skipFirstRow));
}

bool ReadAscGrid(ASCFileCls& reader, const PointFileLines& lines, GridPoints& grid)
{
    const char* const bytes = lines.begin;
    const size_t size = lines.size;
    size_t dataOffset = 0;
    grid = GridPoints();
    if (ParseAscHeader(reader, bytes, size, dataOffset) != AscHeaderResult::Ok) return false;
    reader.unitFactor = AscUnitFactor(reader);
    // The heights carry no positions, so the grid needs these values of its own to answer X and Y
    // for a cell index.
    grid.ncols = reader.ncols;
    grid.nrows = reader.nrows;
    grid.xllcorner = reader.xllcorner;
    grid.yllcorner = reader.yllcorner;
    grid.cellsize = reader.cellsize;
    grid.factor = reader.unitFactor;
    grid.swapXY = reader.swapXY;
    const double factor = grid.factor;
    // The header's lines are source rows too: bucket q holds the cells of
    // rows kBucketRows * q + 1 to kBucketRows * (q + 1), counted from the
    // first line.
    Int64 headerRows = 0;
    {
        LineCursor cursor(bytes, dataOffset);
        FieldSpan line;
        while (cursor.Next(line))
            if (line.end - line.begin >= 2) ++headerRows;
    }
    AscParseCounts counts;
    Int64 nextBucketRow = 0;  // the first row of the bucket after the last begun
    // Must run before a height is added, so that a bucket's start is the index of that very cell.
    // The rows ended so far decide: if a bucket had 100 rows, 6 header rows and 94 ended lines
    // would make 100 and begin the second bucket. The loop can begin several at once; those passed
    // over get the same start and stay empty.
    const auto bucketOfCell = [&] {
        while (headerRows + counts.sourceRows >= nextBucketRow) {
            grid.bucketStarts.push_back(Int32(grid.heights.size()));
            nextBucketRow += kBucketRows;
        }
    };
    try {
        // A value takes at least one character and a separator.
        grid.heights.reserve(size_t(
            std::min(Int64(reader.nrows) * reader.ncols, Int64((size - dataOffset) / 2 + 1))));
        WalkAscCells(
            reader, bytes + dataOffset, size - dataOffset, counts,
            [&](Int64 column, double rowY, double value) {
                // x and y serve only the bounding box here; the grid keeps the height alone.
                double x = (double(column) * reader.cellsize + reader.xllcorner) * factor;
                double y = rowY * factor;
                if (reader.swapXY) std::swap(x, y);
                bucketOfCell();
                grid.heights.push_back(value * factor);
                ++grid.count;
                ++reader.pointsRead;
                if (x < reader.xMin) reader.xMin = x;
                if (x > reader.xMax) reader.xMax = x;
                if (y < reader.yMin) reader.yMin = y;
                if (y > reader.yMax) reader.yMax = y;
            },
            [&] {
                bucketOfCell();
                // A hole keeps its place, because a cell's index in heights is row * ncols +
                // column. Without the NaN the cells after it would move one column along.
                grid.heights.push_back(std::numeric_limits<double>::quiet_NaN());
            },
            [&](Int64 row) {
                // While the reading window is open: progress by grid rows, and
                // a cancel ends the read with nothing kept.
                if (!reader.progress || row % 16 != 0) return true;
                SetReadingProgress(reader, Int32(std::min<Int64>(row, INT32_MAX)));
                // False makes the walk set stopped and return at once. The question is put at
                // every 16th row only, so a cancel takes effect at the next of these.
                return !StopRequested(reader);
            });
        // Every bucket the rows fill, those without a cell too: their
        // number decides whether the filter makes its pass over all points.
        const Int64 rows = headerRows + counts.sourceRows;
        // Rounded up, and at least 1: if a bucket had 100 rows, 250 rows would need 3.
        const size_t buckets = size_t(std::max<Int64>(1, (rows + kBucketRows - 1) / kBucketRows));
        while (grid.bucketStarts.size() < buckets)
            grid.bucketStarts.push_back(Int32(grid.heights.size()));
        // One entry more than there are buckets: it closes the last one, whose end is read as the
        // start of the next.
        grid.bucketStarts.push_back(Int32(grid.heights.size()));
    } catch (const std::bad_alloc&) {
        // Gives back the partly filled heights, so the caller gets an empty grid along with false.
        grid = GridPoints();
        return false;
    }
    // Cancelled: what was read goes, and nothing is counted.
    if (counts.stopped) return true;
    if (counts.shortLines > 0) reader.firstShortLine = counts.firstShortLine;
    // A header may give far more cells than an Int32 counts.
    reader.cellsSkipped += counts.noNumber + counts.beyondBound;
    reader.valuesBeyondGrid += counts.beyondGrid;
    reader.cellsMissing += counts.missing;
    for (Int32 i = 0; i < counts.places.kept; ++i)
        reader.leftOutPlaces.Note(counts.places.places[i], counts.places.reasons[i]);
    // The loop above hands over the kept places; those beyond them exist only as a number. With 50
    // noted and 20 kept, 30 are added here.
    reader.leftOutPlaces.total += counts.places.total - counts.places.kept;
    return true;
}

bool ReadAscLines(ASCFileCls& reader, const PointFileLines& lines)
{
    GridPoints grid;
    if (!ReadAscGrid(reader, lines, grid)) return false;
    reader.buckets.Clear();
    if (!reader.buckets.Resize(grid.BucketCount(), true)) return false;
    for (Int32 q = 0; q < grid.BucketCount(); ++q) {
        // A bucket's points one after another from its first place.
        TextFilePtsCls& bucket = reader.buckets[q];
        Int32 at = 0;
        // A first pass counts the cells with a height, so that points and keep are sized once and
        // exactly; the second pass fills them without the holes.
        for (Int32 cell = grid.BucketBegin(q); cell < grid.BucketBegin(q + 1); ++cell)
            if (!std::isnan(grid.heights[size_t(cell)])) ++at;
        if (!bucket.points.Resize(at, false) || !bucket.keep.Resize(at, false)) return false;
        at = 0;
        for (Int32 cell = grid.BucketBegin(q); cell < grid.BucketBegin(q + 1); ++cell) {
            const double z = grid.heights[size_t(cell)];
            if (std::isnan(z)) continue;
            TextFilePoint& point = bucket.points[at];
            point.x = grid.X(cell);
            point.y = grid.Y(cell);
            point.z = z;
            bucket.keep[at++] = true;
        }
    }
    return true;
}

namespace {

// Up to this many bytes from the start of the file serve the dialog's
// header, proposal and preview.
constexpr UInt64 kPreviewBytes = 1 << 16;

// Moves the file position, so both callers seek again afterwards. The result is empty when no file
// is open, its size cannot be had or the seek fails.
std::string ReadFileStart(ASCFileCls& reader)
{
    std::string bytes;
    UInt64 size = 0;
    if (reader.file == nullptr || GetFileSize(reader.file, size) != 0) return bytes;
    bytes.resize(size_t(std::min(size, kPreviewBytes)));
    UInt64 read = 0;
    if (SeekFile(reader.file, 0) != 0) return std::string();
    ReadFileBytes(reader.file, bytes.data(), bytes.size(), read);
    bytes.resize(size_t(std::min<UInt64>(read, bytes.size())));
    return bytes;
}

}  // namespace

void ReadAscHeaderAndPreview(ASCFileCls& reader, TQ_List<TQ_String>& preview)
{
    const std::string bytes = ReadFileStart(reader);
    const PointFileLines lines = AssembleLines(bytes.data(), bytes.size(), reader.skipFirstRow);
    size_t offset = 0;
    // Refused at a header line, offset is the end of the text and the preview stays empty. When
    // only a keyword is missing and cell values were reached, offset points at them and they are
    // still shown.
    if (ParseAscHeader(reader, lines.begin, lines.size, offset) != AscHeaderResult::Ok) {
        // ParseAscHeader leaves the old values standing when it refuses, so they are cleared here;
        // otherwise the dialog could show those of an earlier parse.
        reader.ncols = 0;
        reader.nrows = 0;
        reader.xllcorner = 0.0;
        reader.yllcorner = 0.0;
        reader.cellsize = 0.0;
        reader.hasNodata = false;
        reader.nodataValue = 0.0;
    }
    // Changes offset from the assembled lines to the whole buffer: with 20 bytes before
    // lines.begin, 100 becomes 120.
    offset += size_t(lines.begin - bytes.data());
    LineCursor cursor(bytes.data() + offset, bytes.size() - offset);
    FieldSpan line;
    for (Int32 shown = 0; shown < 5 && cursor.Next(line);) {
        while (line.begin < line.end && *line.begin == ' ') ++line.begin;
        if (line.begin == line.end) continue;
        TQ_String text;
        text.AssignEncoded(line.begin, UInt32(line.end - line.begin), TQ_Enc_Ansi);
        preview.Insert(text, -1);
        ++shown;
        offset = size_t(line.end - bytes.data());
    }
    // The position is the end of the last line shown, or the start of the cell values when none
    // was.
    reader.position = offset;
    SeekFile(reader.file, reader.position);
}

void DetectSeparator(ASCFileCls& reader)
{
    if (!reader.detectPending) return;
    reader.decimalMark = 0;
    reader.delimiterMode = 0;
    reader.delimiterChar = 0;
    reader.minSpaces = 1;
    const UInt64 position = reader.position;
    const std::string bytes = ReadFileStart(reader);
    // A reader of its own takes the header, so the real one keeps its values and its refusal; only
    // offset is used.
    ASCFileCls header;
    size_t offset = 0;
    ParseAscHeader(header, bytes.data(), bytes.size(), offset);
    FieldSpan sample;
    LineCursor cursor(bytes.data() + offset, bytes.size() - offset);
    cursor.Next(sample);
    const auto holds = [&](char c) { return std::count(sample.begin, sample.end, c); };
    // A point wins over a comma, so a line holding both gets mark 1.
    if (holds('.') > 0)
        reader.decimalMark = 1;
    else if (holds(',') > 0)
        reader.decimalMark = 2;
    // A character has to occur at least twice, and the order decides between several.
    // "12,5;13,0;14,2" has no point and no tab, so it gives decimal mark 2 and the semicolon; a
    // line of two values has one separator and falls through to the tab.
    if (holds('\t') >= 2) {
        reader.delimiterMode = TextDelimiter_Tab;
        reader.delimiterChar = '\t';
    } else if (holds(';') >= 2) {
        reader.delimiterMode = TextDelimiter_Semicolon;
        reader.delimiterChar = ';';
    } else if (holds(' ') >= 2) {
        reader.delimiterMode = TextDelimiter_Spaces;
        reader.delimiterChar = ' ';
    } else {
        reader.delimiterMode = TextDelimiter_Tab;
        reader.delimiterChar = '\t';
    }
    if (reader.decimalMark == 0) reader.decimalMark = 1;
    reader.detectPending = false;
    // Puts back the position from before ReadFileStart, so the proposal leaves no trace in the
    // reading order.
    reader.position = position;
    SeekFile(reader.file, position);
}

bool ReadAscGridPoints(ASCFileCls& reader)
{
    GridPoints grid;
    if (!ReadAscGrid(reader, reader.lines, grid)) return false;
    // The file's bytes are not needed once the cells are read.
    reader.lines.Clear();
    // ReadAscGrid answers true for a cancel as well, so it has to be caught here, before the
    // filter runs on part of a grid.
    if (reader.stoppedByUser) return true;
    FilterNearGridPoints(reader, grid);
    return true;
}

bool ReadAscFile(ASCFileCls& reader, bool& cancelled, bool (*askOptions)(PointFileReader& reader))
{
    // ReadAscGrid adds to these counts, so without the reset a second import with the same reader
    // would report the first one's too.
    reader.cellsSkipped = 0;
    reader.valuesBeyondGrid = 0;
    reader.cellsMissing = 0;
    reader.firstShortLine = 0;
    reader.leftOutPlaces = LeftOutPlaces();
    const auto rows = [](PointFileReader& base) {
        ASCFileCls& grid = static_cast<ASCFileCls&>(base);
        // nrows comes from an earlier header parse, because ReadAscGridPoints reads the header
        // only after this call. The maximum keeps the range at 1 or more while nrows is 0.
        StartReadingPhase(grid, 167, std::max(1, grid.nrows), grid.nrows);
        return ReadAscGridPoints(grid);
    };
    if (!ReadPointFile(reader, cancelled, askOptions, rows)) return false;
    ShowLeftOutCount(263, reader.cellsSkipped + reader.valuesBeyondGrid + reader.cellsMissing);
    ReportLeftOut(reader.path, PlaceUnit::Line, reader.leftOutPlaces);
    // Only the first value beyond the grid has a place in the list, so their full number is
    // reported separately.
    if (reader.valuesBeyondGrid > 0)
        ReportPlace(reader.path, PlaceUnit::Line, 0,
                    ReaderTextOf(ReaderText::GridValuesBeyondGrid,
                                 {std::to_string(reader.valuesBeyondGrid)}));
    if (reader.cellsMissing > 0) {
        // A short row moves the values after it into the cells before, so
        // the grid's last cells stay empty; the first short row is the place.
        const std::string missing = std::to_string(reader.cellsMissing);
        ReportPlace(reader.path, PlaceUnit::Line, 0,
                    reader.firstShortLine > 0
                        ? ReaderTextOf(ReaderText::GridCellsMissingShort,
                                       {std::to_string(reader.firstShortLine), missing})
                        : ReaderTextOf(ReaderText::GridCellsMissingAtEnd, {missing}));
    }
    ShowNoPointRead(reader);
    return true;
}
