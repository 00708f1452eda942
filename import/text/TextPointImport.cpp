#include "import/text/TextPointImport.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "APIInterface.h"
#include "APIReport.h"
#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "import/text/TextPointParse.h"

namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Where each layout finds its fields (1-based; 0: none).
struct LayoutColumns {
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

void AssignField(PointText& text, const FieldSpan& field)
{
    if (field.end > field.begin)
        text.AssignEncoded(field.begin, UInt32(field.end - field.begin), TQ_Enc_Ansi);
}

}  // namespace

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
    // The digits as a whole number, taken as they are passed; it only
    // counts where there are at most 15 of them.
    UInt64 whole = 0;
    for (; q < end && IsDigit(*q); ++q) whole = whole * 10 + UInt64(*q - '0');
    size_t digits = size_t(q - start);
    size_t fraction = 0;
    const char* comma = nullptr;
    if (q < end && (*q == '.' || *q == ',')) {
        if (*q == ',') comma = q;
        ++q;
        const char* fractionStart = q;
        for (; q < end && IsDigit(*q); ++q) whole = whole * 10 + UInt64(*q - '0');
        fraction = size_t(q - fractionStart);
        digits += fraction;
    }
    if (digits == 0) return SurveyNumber::NoNumber;
    bool exponent = false;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && IsDigit(*e)) {
            while (e < end && IsDigit(*e)) ++e;
            q = e;
            exponent = true;
        }
    }
    const char* const numberEnd = q;
    while (q < end && (*q == ' ' || *q == '\t')) ++q;
    if (q != end) return SurveyNumber::RunsOn;
    q = numberEnd;
    if (digits <= 15 && !exponent) {
        // The digits as a whole number and the power of ten of the fraction
        // are both exact doubles, so their quotient is the correctly rounded
        // value, the one from_chars gives.
        static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        value = double(whole) / kPowers[fraction];
        if (negative) value = -value;
        return SurveyNumber::Number;
    }
    std::from_chars_result result;
    if (comma == nullptr) {
        result = std::from_chars(start, q, value);
    } else {
        std::string copy(start, q);
        copy[size_t(comma - start)] = '.';
        result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    }
    if (result.ec != std::errc()) {
        value = 0.0;
        return SurveyNumber::NoNumber;
    }
    if (negative) value = -value;
    return SurveyNumber::Number;
}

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

namespace {

constexpr UInt16 kTextNoNumber = 262;     // general texts
constexpr UInt16 kTextBeyondBound = 265;  // general texts
constexpr UInt16 kTextRunsOn = 389;       // general texts

}  // namespace

void ParseTextLines(const TextFileCls& options, const PointFileLines& lines,
                    TextParseCounts& counts, bool (*addPoint)(void*, TextFilePoint&), void* context)
{
    counts = TextParseCounts();
    const bool knownLayout =
        options.layout >= TextLayout_XYZCode && options.layout <= TextLayout_XYZCodeComment;
    const LayoutColumns columns =
        knownLayout ? kLayouts[options.layout - 1] : LayoutColumns{0, 0, 0, 0, 0, 5};
    const FieldRule rule =
        FieldRuleOf(options.delimiterMode, options.delimiterChar, options.minSpaces);
    const double factor = UnitFactorOf(options.unitCode);
    const Int32 xColumn = options.swapXY ? columns.y : columns.x;
    const Int32 yColumn = options.swapXY ? columns.x : columns.y;

    LineCursor cursor(lines.begin, lines.size);
    FieldSpan fields[kMaxFields];
    FieldSpan line;
    // The file's line numbers: the skipped first row is line 1.
    const Int64 firstLine = options.skipFirstRow ? 2 : 1;
    while (cursor.Next(line)) {
        const Int64 lineNumber = firstLine + counts.lines;
        ++counts.lines;
        if (std::all_of(line.begin, line.end, [](char c) { return c == ' ' || c == '\t'; }))
            continue;
        if (line.end - line.begin < 2) {
            ++counts.shortLines;
            counts.places.Note(lineNumber, ReaderText::TextFewerFields);
            continue;
        }
        while (line.begin < line.end && *line.begin == ' ') ++line.begin;
        const Int32 fieldCount = SplitFields(line, rule, fields);
        if (fieldCount < columns.minimum) {
            ++counts.shortLines;
            counts.places.Note(lineNumber, ReaderText::TextFewerFields);
            continue;
        }
        if (!knownLayout) continue;

        TextFilePoint point;
        // The first coordinate that is no number tells why the row goes; an
        // empty field reads as 0.0.
        SurveyNumber read = ParseSurveyNumber(fields[xColumn - 1].begin,
                                              fields[xColumn - 1].end, point.x);
        if (read == SurveyNumber::Number || read == SurveyNumber::Empty)
            read = ParseSurveyNumber(fields[yColumn - 1].begin, fields[yColumn - 1].end, point.y);
        if (columns.z > 0 && (read == SurveyNumber::Number || read == SurveyNumber::Empty))
            read = ParseSurveyNumber(fields[columns.z - 1].begin, fields[columns.z - 1].end,
                                     point.z);
        if (read == SurveyNumber::NoNumber || read == SurveyNumber::RunsOn) {
            ++counts.rowsSkipped;
            const bool runsOn = read == SurveyNumber::RunsOn;
            if (runsOn) ++counts.rowsRunOn;
            counts.places.Note(lineNumber,
                               runsOn ? ReaderText::TextNumberRunsOn : ReaderText::TextNoNumber);
            continue;
        }
        point.x *= factor;
        point.y *= factor;
        if (columns.z > 0) point.z *= factor;
        // A coordinate no survey holds is a bad number, before any filter.
        if (!WithinSurveyBound(point.x) || !WithinSurveyBound(point.y) ||
            !WithinSurveyBound(point.z)) {
            ++counts.rowsSkipped;
            ++counts.rowsBeyondBound;
            counts.places.Note(lineNumber, ReaderText::TextBeyondBound);
            continue;
        }
        if (columns.code > 0) AssignField(point.code, fields[columns.code - 1]);
        if (columns.comment > 0) AssignField(point.comment, fields[columns.comment - 1]);
        ++counts.rowsKept;
        if (!addPoint(context, point)) return;
    }
}

void ParseTextPoints(const TextFileCls& options, const char* bytes, size_t size,
                     TextParseCounts& counts, bool (*addPoint)(void*, TextFilePoint&),
                     void* context)
{
    ParseTextLines(options, AssembleLines(bytes, size, options.skipFirstRow), counts, addPoint,
                   context);
}

TextFileCls::TextFileCls() : layout(TextLayout_XYZCode), rowsSkipped(0), shortLines(0)
{
    kind = 0;
}

TextFileCls::~TextFileCls() = default;

PointBucketFiller::PointBucketFiller(PointFileReader& reader, Int64 maxPoints)
    : reader(reader), maxPoints(maxPoints)
{
    reader.buckets.Clear();
    reader.bucketIndex = 0;
}

bool PointBucketFiller::Trim(TextFilePtsCls& bucket)
{
    if (reader.bucketIndex < bucket.points.Count() &&
        (!bucket.points.Resize(reader.bucketIndex, true) ||
         !bucket.keep.Resize(reader.bucketIndex, true)))
        failed = true;
    return !failed;
}

TextFilePoint* PointBucketFiller::Next(Int64 row)
{
    if (failed) return nullptr;
    const Int64 q = row / kBucketRows;
    for (Int32 count = reader.buckets.Count(); count <= q; ++count) {
        if (count > 0 && !Trim(reader.buckets[count - 1])) return nullptr;
        // Only the row's own bucket takes points; those before it had rows
        // left out alone.
        const Int64 left = std::max<Int64>(1, maxPoints - reader.pointsRead);
        const Int32 entries = count == q ? Int32(std::min<Int64>(kBucketRows, left)) : 0;
        if (!reader.buckets.Resize(count + 1, true)) {
            failed = true;
            return nullptr;
        }
        TextFilePtsCls& bucket = reader.buckets[count];
        if (!bucket.points.Resize(entries, false) || !bucket.keep.Resize(entries, false)) {
            failed = true;
            return nullptr;
        }
        reader.bucketIndex = 0;
    }
    TextFilePtsCls& bucket = reader.buckets[reader.buckets.Count() - 1];
    if (reader.bucketIndex >= bucket.points.Count()) {
        failed = true;
        return nullptr;
    }
    bucket.keep[reader.bucketIndex] = true;
    return &bucket.points[reader.bucketIndex++];
}

void PointBucketFiller::Add(TextFilePoint& point, Int64 row)
{
    TextFilePoint* slot = Next(row);
    if (slot == nullptr) return;
    slot->x = point.x;
    slot->y = point.y;
    slot->z = point.z;
    if (!point.code.IsNull()) slot->code = std::move(point.code);
    if (!point.comment.IsNull()) slot->comment = std::move(point.comment);
    ++reader.pointsRead;
    if (point.x < reader.xMin) reader.xMin = point.x;
    if (point.x > reader.xMax) reader.xMax = point.x;
    if (point.y < reader.yMin) reader.yMin = point.y;
    if (point.y > reader.yMax) reader.yMax = point.y;
}

bool PointBucketFiller::Finish(Int64 rows)
{
    const Int32 count = reader.buckets.Count();
    if (count > 0 && !Trim(reader.buckets[count - 1])) return false;
    // Buckets whose rows were all left out still count: their number decides
    // whether the filter makes its pass over all points.
    const Int64 buckets = (rows + kBucketRows - 1) / kBucketRows;
    if (buckets > count && !reader.buckets.Resize(Int32(buckets), true)) failed = true;
    return !failed;
}

bool ReadTextLines(TextFileCls& reader, const PointFileLines& lines)
{
    reader.unitFactor = UnitFactorOf(reader.unitCode);
    // A row is a line of at least two characters, and all but the last end
    // with a line end.
    PointBucketFiller filler(reader, std::min(Int64(lines.size / 3 + 1), Int64(lines.count)));
    TextParseCounts counts;
    struct Context {
        TextFileCls& reader;
        PointBucketFiller& filler;
        const TextParseCounts& counts;
    } context{reader, filler, counts};
    ParseTextLines(
        reader, lines, counts,
        [](void* data, TextFilePoint& point) {
            Context& c = *static_cast<Context*>(data);
            // Rows left out keep their places: the point's row, counted from
            // 0 among the lines with the layout's fields.
            c.filler.Add(point, Int64(c.counts.rowsKept) + c.counts.rowsSkipped - 1);
            if (!c.reader.progress || c.reader.pointsRead % 1024 != 0) return true;
            SetReadingProgress(c.reader, c.reader.pointsRead);
            return !StopRequested(c.reader);
        },
        &context);
    // Every line interpreted: the phase ends at its last value, whatever the
    // count of points.
    if (!reader.stoppedByUser) SetReadingProgress(reader, lines.count);
    reader.rowsSkipped += counts.rowsSkipped;
    reader.rowsRunOn += counts.rowsRunOn;
    reader.rowsBeyondBound += counts.rowsBeyondBound;
    reader.shortLines += counts.shortLines;
    for (Int32 i = 0; i < counts.places.kept; ++i)
        reader.leftOutLines.Note(counts.places.places[i], counts.places.reasons[i]);
    reader.leftOutLines.total += counts.places.total - counts.places.kept;
    return filler.Finish(Int64(counts.rowsKept) + counts.rowsSkipped);
}

bool ReadTextPointsFromBytes(TextFileCls& reader, const char* bytes, size_t size)
{
    return ReadTextLines(reader, AssembleLines(bytes, size, reader.skipFirstRow));
}

bool ReadTextFile(TextFileCls& reader, bool& cancelled, bool (*askOptions)(PointFileReader& reader))
{
    reader.rowsSkipped = 0;
    reader.rowsRunOn = 0;
    reader.rowsBeyondBound = 0;
    reader.shortLines = 0;
    reader.leftOutLines = LeftOutPlaces();
    const auto rows = [](PointFileReader& base) {
        TextFileCls& text = static_cast<TextFileCls&>(base);
        // Wide text read byte by byte would give false points from its
        // digits: refused by its name, with a mark or without.
        const char* start = text.lines.owned.get();
        const size_t size = start != nullptr && text.lines.begin != nullptr
                                ? size_t(text.lines.begin - start) + text.lines.size
                                : 0;
        if (const char* wide = WideTextName(start, size)) {
            text.refusal = WideTextRefusal(wide);
            return false;
        }
        StartReadingPhase(text, 167, text.lines.count, text.lines.count);
        if (!ReadTextLines(text, text.lines)) return false;
        // The file's bytes are not needed once the rows are read.
        text.lines.Clear();
        if (text.stoppedByUser) return true;
        FilterNearTextPoints(text);
        return true;
    };
    if (!ReadPointFile(reader, cancelled, askOptions, rows)) return false;
    // Every kind of line left out in one alert, each with its count and
    // reason: the first kind above, the others under it.
    const auto counted = [](UInt16 entry, Int32 count) {
        return ConcatStrings(LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), entry),
                             ConcatAnsiString(" ", FormatLong(count)));
    };
    std::vector<TQ_String> kinds;
    const Int32 noNumber = reader.rowsSkipped - reader.rowsBeyondBound - reader.rowsRunOn;
    if (noNumber > 0) kinds.push_back(counted(kTextNoNumber, noNumber));
    if (reader.rowsRunOn > 0) kinds.push_back(counted(kTextRunsOn, reader.rowsRunOn));
    if (reader.rowsBeyondBound > 0)
        kinds.push_back(counted(kTextBeyondBound, reader.rowsBeyondBound));
    if (reader.shortLines > 0) kinds.push_back(counted(270, reader.shortLines));
    // When no line gave a point, that is what the user is told; the lines
    // left out are in the report window all the same.
    if (reader.pointsRead == 0) {
        ShowNoPointRead(reader);
    } else if (!kinds.empty()) {
        TQ_String under;
        for (size_t i = 1; i < kinds.size(); ++i)
            under =
                i == 1 ? kinds[i] : ConcatStrings(ConcatStrings(under, TQ_String("; ")), kinds[i]);
        ShowAlert(TQ_AlertWarning, TQ_String(""), kinds[0], under);
    }
    ReportLeftOut(reader.path, PlaceUnit::Line, reader.leftOutLines);
    return true;
}
