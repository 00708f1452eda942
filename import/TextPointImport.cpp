/*
 * Turns the bytes of a delimited text file into survey points stored in buckets. ParseTextPoints
 * walks the lines, picks the fields by layout, converts and scales the coordinates, and hands each
 * good row to a callback. ReadTextPointsFromBytes collects those rows, then spreads them over the
 * buckets and widens the reader's bounding box. Lines that are too short and rows with unreadable
 * coordinates are counted separately.
 */
#include "import/TextPointImport.h"

#include <charconv>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "import/TextPointParse.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where each layout finds its fields (1-based; 0: none).
struct LayoutColumns {
    // A line with fewer fields than minimum is dropped as short, even if only its comment is
    // missing.
    Int32 x, y, z, code, comment, minimum;
};

constexpr LayoutColumns kLayouts[] = {
    {1, 2, 3, 4, 0, 4},  // x y z Code
    {2, 3, 4, 1, 0, 4},  // Code x y z
    {1, 2, 3, 0, 0, 3},  // x y z
    {1, 2, 0, 3, 4, 4},  // x y Code Comment
    {1, 2, 0, 4, 3, 4},  // x y Comment Code
    {2, 3, 4, 1, 5, 5},  // Code x y z Comment
    {1, 2, 3, 4, 5, 5},  // x y z Code Comment
};

void AssignField(TQ_String& text, const FieldSpan& field)
{
    if (field.end > field.begin)
        text.AssignEncoded(field.begin, UInt32(field.end - field.begin), TQ_Enc_Ansi);
}

}  // namespace

// Text before the number is skipped and text after it ignored, so "x=12,5m" gives 12.5. Only one
// decimal mark is read: "1.234,5" gives 1.234. An empty field is told apart from one without a
// number, and value is 0 in both cases.
SurveyNumber ParseSurveyNumber(const char* p, const char* end, double& value)
{
    value = 0.0;
    if (p >= end) return SurveyNumber::Empty;
    while (p < end && !IsDigit(*p) && *p != '-' && *p != '.' && *p != ',') ++p;
    if (p == end) return SurveyNumber::NoNumber;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    const char* start = p;
    const char* q = p;
    while (q < end && IsDigit(*q)) ++q;
    size_t digits = size_t(q - start);
    const char* comma = nullptr;
    if (q < end && (*q == '.' || *q == ',')) {
        if (*q == ',') comma = q;
        ++q;
        const char* fraction = q;
        while (q < end && IsDigit(*q)) ++q;
        digits += size_t(q - fraction);
    }
    if (digits == 0) return SurveyNumber::NoNumber;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        // An exponent needs at least one digit; otherwise the e is left as trailing text and
        // "12em" reads as 12.
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e)) ++e;
            q = e;
        }
    }
    std::from_chars_result result;
    if (comma == nullptr) {
        result = std::from_chars(start, q, value);
    } else {
        // from_chars knows only the point as decimal mark, whatever the locale, so a comma is
        // replaced in a copy.
        std::string copy(start, q);
        copy[size_t(comma - start)] = '.';
        result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    }
    // A number outside the range of double, such as 1e999, ends here as no number.
    if (result.ec != std::errc()) {
        value = 0.0;
        return SurveyNumber::NoNumber;
    }
    if (negative) value = -value;
    return SurveyNumber::Number;
}

// Coordinates are multiplied by this factor: under code 1, 250 becomes 2.5. Codes outside 1 to 4
// leave them unchanged.
double UnitFactorOf(Int32 unitCode)
{
    switch (unitCode) {
        case 1:
            return 0.01;
        case 2:
            return 0.001;
        case 3:
            return 0.3048;
        case 4:
            return 0.0254;
        default:
            return 1.0;
    }
}

void ParseTextPoints(const TextFileCls& options, const char* bytes, size_t size,
                     TextParseCounts& counts, void (*addPoint)(void*, TextFilePoint&),
                     void* context)
{
    counts = TextParseCounts();
    const bool knownLayout = options.layout >= 1 && options.layout <= 7;
    // An unknown layout has no columns; its lines are still counted, but the test after the split
    // stops them before a column of 0 could be used as index -1.
    const LayoutColumns columns =
        knownLayout ? kLayouts[options.layout - 1] : LayoutColumns{0, 0, 0, 0, 0, 5};
    const FieldRule rule =
        FieldRuleOf(options.delimiterMode, options.delimiterChar, options.minSpaces);
    const double factor = UnitFactorOf(options.unitCode);
    // Under layout 2 with swapXY, x comes from field 3 and y from field 2.
    const Int32 xColumn = options.swapXY ? columns.y : columns.x;
    const Int32 yColumn = options.swapXY ? columns.x : columns.y;

    LineCursor cursor(bytes, size);
    FieldSpan fields[kMaxFields];
    FieldSpan line;
    while (cursor.Next(line)) {
        ++counts.lines;
        if (counts.lines == 1 && options.skipFirstRow) continue;
        if (line.end - line.begin < 2) {
            // A line of one byte counts as short, an empty line does not.
            if (line.end > line.begin) ++counts.shortLines;
            continue;
        }
        while (line.begin < line.end && *line.begin == ' ') ++line.begin;
        const Int32 fieldCount = SplitFields(line, rule, fields);
        if (fieldCount < columns.minimum) {
            ++counts.shortLines;
            continue;
        }
        if (!knownLayout) continue;

        TextFilePoint point;
        // Only NoNumber rejects the row; an empty coordinate field passes as 0.
        bool numbers = ParseSurveyNumber(fields[xColumn - 1].begin, fields[xColumn - 1].end,
                                         point.x) != SurveyNumber::NoNumber;
        numbers = numbers && ParseSurveyNumber(fields[yColumn - 1].begin, fields[yColumn - 1].end,
                                               point.y) != SurveyNumber::NoNumber;
        if (columns.z > 0)
            numbers =
                numbers && ParseSurveyNumber(fields[columns.z - 1].begin, fields[columns.z - 1].end,
                                             point.z) != SurveyNumber::NoNumber;
        if (!numbers) {
            ++counts.rowsSkipped;
            continue;
        }
        point.x *= factor;
        point.y *= factor;
        if (columns.z > 0) point.z *= factor;
        if (columns.code > 0) AssignField(point.code, fields[columns.code - 1]);
        if (columns.comment > 0) AssignField(point.comment, fields[columns.comment - 1]);
        ++counts.rowsKept;
        addPoint(context, point);
    }
}

TextFileCls::TextFileCls()
    : detectPending(true),
      unitCode(0),
      swapXY(false),
      layout(TextLayout_XYZCode),
      decimalMark(1),
      delimiterMode(TextDelimiter_Tab),
      delimiterChar(9),
      minSpaces(3),
      rowsSkipped(0)
{
    // Set in the body because the base constructor has already put -1 here.
    kind = 0;
}

TextFileCls::~TextFileCls() = default;

bool ReadTextPointsFromBytes(TextFileCls& reader, const char* bytes, size_t size)
{
    std::vector<TextFilePoint> read;
    TextParseCounts counts;
    ParseTextPoints(
        reader, bytes, size, counts,
        [](void* context, TextFilePoint& point) {
            static_cast<std::vector<TextFilePoint>*>(context)->push_back(std::move(point));
        },
        &read);

    reader.unitFactor = UnitFactorOf(reader.unitCode);
    // Adds to the earlier count, as pointsRead and the box do, while the buckets start afresh. A
    // new read therefore needs these members reset first.
    reader.rowsSkipped += counts.rowsSkipped;
    reader.buckets.Clear();
    const Int32 total = Int32(read.size());
    // Rounds up, so one point more than kBucketRows makes a second bucket holding just that point;
    // no points make no bucket.
    const Int32 bucketCount = (total + kBucketRows - 1) / kBucketRows;
    if (!reader.buckets.Resize(bucketCount, false)) return false;
    for (Int32 q = 0; q < bucketCount; ++q) {
        const Int32 first = q * kBucketRows;
        const Int32 count = std::min(kBucketRows, total - first);
        TextFilePtsCls& bucket = reader.buckets[q];
        if (!bucket.points.Resize(count, false) || !bucket.keep.Resize(count, false)) return false;
        for (Int32 i = 0; i < count; ++i) {
            TextFilePoint& point = read[size_t(first + i)];
            if (point.x < reader.xMin) reader.xMin = point.x;
            if (point.x > reader.xMax) reader.xMax = point.x;
            if (point.y < reader.yMin) reader.yMin = point.y;
            if (point.y > reader.yMax) reader.yMax = point.y;
            bucket.points[i] = std::move(point);
            bucket.keep[i] = true;
        }
        reader.pointsRead += count;
    }
    return true;
}
