#include "import/AscImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "import/TextPointImport.h"
#include "import/TextPointParse.h"

namespace ASCFile {

ASCFileCls::ASCFileCls()
    : detectPending(true),
      unitCode(0),
      swapXY(false),
      decimalMark(1),
      delimiterMode(3),
      delimiterChar(9),
      minSpaces(1),
      ncols(0),
      nrows(0),
      xllcorner(0.0),
      yllcorner(0.0),
      cellsize(0.0),
      hasNodata(false),
      nodataValue(0.0),
      cellsSkipped(0),
      valuesBeyondGrid(0)
{
    kind = 1;
    filterDistance = 1.0;
}

ASCFileCls::~ASCFileCls() = default;

}  // namespace ASCFile

namespace {

using ASCFile::ASCFileCls;
using ASCFile::ASCFilePoint;
using ASCFile::ASCFilePtsCls;

constexpr Int32 kBucketPoints = kBucketRows;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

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
    FieldSpan word{p, p};
    while (p < end && !IsBlank(*p)) ++p;
    word.end = p;
    return word;
}

enum HeaderKey { KeyCols, KeyRows, KeyX, KeyY, KeyCell, KeyNodata, KeyCount };

// A header count: a whole number from 1 to 2147483647.
bool ReadCount(double value, Int32& count)
{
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
    const double tolerance = std::max(1e-9, std::fabs(reader.nodataValue) * 1e-7);
    return std::fabs(value - reader.nodataValue) <= tolerance;
}

}  // namespace

AscHeaderResult ParseAscHeader(ASCFileCls& reader, const char* bytes, size_t size,
                               size_t& dataOffset)
{
    bool seen[KeyCount] = {};
    bool xCentre = false;
    bool yCentre = false;
    double values[KeyCount] = {};
    LineCursor cursor(bytes, size);
    FieldSpan line;
    dataOffset = size;
    bool firstLine = true;
    while (cursor.Next(line)) {
        if (firstLine && reader.skipFirstRow) {
            firstLine = false;
            continue;
        }
        firstLine = false;
        const char* p = line.begin;
        const FieldSpan word = NextWord(p, line.end);
        if (word.begin == word.end) continue;  // a blank line
        if (!IsLetter(*word.begin)) {
            dataOffset = size_t(line.begin - bytes);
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
        else
            return AscHeaderResult::Bad;
        if (seen[key]) return AscHeaderResult::Bad;
        const FieldSpan value = NextWord(p, line.end);
        if (ParseSurveyNumber(value.begin, value.end, values[key]) != SurveyNumber::Number ||
            !std::isfinite(values[key]))
            return AscHeaderResult::Bad;
        seen[key] = true;
        if (key == KeyX) xCentre = KeywordIs(word, "xllcenter");
        if (key == KeyY) yCentre = KeywordIs(word, "yllcenter");
    }
    for (Int32 key = KeyCols; key < KeyNodata; ++key)
        if (!seen[key]) return AscHeaderResult::Bad;
    Int32 ncols = 0;
    Int32 nrows = 0;
    if (!ReadCount(values[KeyCols], ncols) || !ReadCount(values[KeyRows], nrows) ||
        !(values[KeyCell] > 0.0))
        return AscHeaderResult::Bad;
    reader.ncols = ncols;
    reader.nrows = nrows;
    reader.cellsize = values[KeyCell];
    reader.xllcorner = values[KeyX] - (xCentre ? reader.cellsize / 2 : 0.0);
    reader.yllcorner = values[KeyY] - (yCentre ? reader.cellsize / 2 : 0.0);
    reader.hasNodata = seen[KeyNodata];
    reader.nodataValue = seen[KeyNodata] ? values[KeyNodata] : 0.0;
    return AscHeaderResult::Ok;
}

void ParseAscCells(const ASCFileCls& reader, const char* bytes, size_t size, AscParseCounts& counts,
                   void (*addPoint)(void*, double, double, double), bool (*addRow)(void*, Int64),
                   void* context)
{
    counts = AscParseCounts();
    const char delimiter = reader.delimiterMode == 2   ? ';'
                           : reader.delimiterMode == 4 ? char(reader.delimiterChar)
                                                       : ' ';
    const double factor = AscUnitFactor(reader);
    const Int64 columns = reader.ncols;
    const Int64 cells = Int64(reader.nrows) * columns;
    Int64 row = 0;
    Int64 column = 0;
    double rowY = 0.0;
    const char* p = bytes;
    const char* end = bytes + size;
    while (p < end) {
        while (p < end && IsCellSeparator(*p, delimiter)) ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !IsCellSeparator(*p, delimiter)) ++p;
        if (counts.values == cells) {
            ++counts.beyondGrid;
            continue;
        }
        if (column == 0) {
            if (addRow != nullptr && !addRow(context, row)) return;
            rowY = double(reader.nrows - 1 - row) * reader.cellsize + reader.yllcorner;
        }
        ++counts.values;
        double value = 0.0;
        if (ParseSurveyNumber(start, p, value) != SurveyNumber::Number) {
            ++counts.noNumber;
        } else if (IsNodata(reader, value)) {
            ++counts.nodata;
        } else {
            double x = (double(column) * reader.cellsize + reader.xllcorner) * factor;
            double y = rowY * factor;
            if (reader.swapXY) std::swap(x, y);
            addPoint(context, x, y, value * factor);
        }
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
}

double AscUnitFactor(const ASCFileCls& reader)
{
    return UnitFactorOf(reader.unitCode);
}

namespace {

// Fills the buckets one after another, 200000 points each, growing only by
// whole buckets, so the memory follows the values the file holds.
struct BucketFiller {
    ASCFileCls& reader;
    bool failed = false;

    void Add(double x, double y, double z)
    {
        if (failed) return;
        const Int32 count = reader.buckets.Count();
        if (count == 0 || reader.bucketIndex == kBucketPoints) {
            if (!reader.buckets.Resize(count + 1, true)) {
                failed = true;
                return;
            }
            ASCFilePtsCls& bucket = reader.buckets[count];
            if (!bucket.points.Resize(kBucketPoints, false) ||
                !bucket.keep.Resize(kBucketPoints, false)) {
                failed = true;
                return;
            }
            reader.bucketIndex = 0;
        }
        ASCFilePtsCls& bucket = reader.buckets[reader.buckets.Count() - 1];
        ASCFilePoint& point = bucket.points[reader.bucketIndex];
        point.x = x;
        point.y = y;
        point.z = z;
        bucket.keep[reader.bucketIndex] = true;
        ++reader.bucketIndex;
        ++reader.pointsRead;
        reader.xMin = std::min(reader.xMin, x);
        reader.xMax = std::max(reader.xMax, x);
        reader.yMin = std::min(reader.yMin, y);
        reader.yMax = std::max(reader.yMax, y);
    }
};

}  // namespace

bool ReadAscGridFromBytes(ASCFileCls& reader, const char* bytes, size_t size)
{
    size_t dataOffset = 0;
    if (ParseAscHeader(reader, bytes, size, dataOffset) != AscHeaderResult::Ok) return false;
    reader.unitFactor = AscUnitFactor(reader);
    reader.buckets.Clear();
    reader.bucketIndex = 0;
    BucketFiller filler{reader};
    AscParseCounts counts;
    ParseAscCells(
        reader, bytes + dataOffset, size - dataOffset, counts,
        [](void* context, double x, double y, double z) {
            static_cast<BucketFiller*>(context)->Add(x, y, z);
        },
        nullptr, &filler);
    // The last bucket ends at its last point.
    const Int32 count = reader.buckets.Count();
    if (count > 0) {
        ASCFilePtsCls& last = reader.buckets[count - 1];
        last.points.Resize(reader.bucketIndex, true);
        last.keep.Resize(reader.bucketIndex, true);
    }
    reader.cellsSkipped += Int32(std::min<Int64>(counts.noNumber, INT32_MAX));
    reader.valuesBeyondGrid += Int32(std::min<Int64>(counts.beyondGrid, INT32_MAX));
    return !filler.failed;
}
