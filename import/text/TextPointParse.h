// Lines and fields of a survey text held in memory, shared by the text point
// and the ASCII grid readers.
#pragma once

#include <cstddef>
#include <cstring>

#include "GSRoot.h"
#include "import/SurveyFileBase.h"

struct FieldSpan {
    const char* begin = nullptr;
    const char* end = nullptr;
};

// Fields a layout can use; later ones are counted but not kept.
constexpr Int32 kMaxFields = 8;

// Walks the lines of a text; CR LF, CR and LF each end a line. A text
// ending with a line end has no empty line after it.
class LineCursor {
public:
    LineCursor(const char* bytes, size_t size) : at(bytes), end(bytes + size) {}

    bool Next(FieldSpan& line)
    {
        if (at >= end) return false;
        const char* p = at;
        while (p < end && *p != '\n' && *p != '\r') ++p;
        line.begin = at;
        line.end = p;
        if (p < end) {
            if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
            ++p;
        }
        at = p;
        return true;
    }

    // Where the next line begins.
    const char* Position() const { return at; }

private:
    const char* at;
    const char* end;
};

// How a line splits: at one byte, or (spaces mode) at TABs and at runs of at
// least minSpaces spaces that some other character follows.
struct FieldRule {
    bool spaces;
    char separator;
    Int32 minSpaces;
};

inline FieldRule FieldRuleOf(Int32 delimiterMode, unsigned char delimiterChar, Int32 minSpaces)
{
    switch (delimiterMode) {
        case TextDelimiter_Tab:
            return {false, '\t', 1};
        case TextDelimiter_Semicolon:
            return {false, ';', 1};
        case TextDelimiter_Spaces:
            return {true, '\t', minSpaces < 1 ? 1 : minSpaces};
        default:
            return {false, char(delimiterChar), 1};
    }
}

// The first byte from p on that may end a field: the separator, or in
// spaces mode a space; end when there is none. Found apart from the fields'
// bookkeeping, so that the scan over the bytes stays a plain loop (or the
// library's search, for one byte).
inline const char* NextFieldBreak(const char* p, const char* end, const FieldRule& rule)
{
    if (!rule.spaces) {
        const void* found =
            std::memchr(p, static_cast<unsigned char>(rule.separator), size_t(end - p));
        return found != nullptr ? static_cast<const char*>(found) : end;
    }
    while (p < end && *p != rule.separator && *p != ' ') ++p;
    return p;
}

// Splits the line; every separator ends a field, so two in a row give an
// empty field and a closing one an empty last field. Returns the number of
// fields; the first kMaxFields go to fields.
inline Int32 SplitFields(const FieldSpan& line, const FieldRule& rule, FieldSpan* fields)
{
    Int32 count = 0;
    const char* start = line.begin;
    auto close = [&](const char* fieldEnd, const char* next) {
        if (count < kMaxFields) fields[count] = {start, fieldEnd};
        ++count;
        start = next;
    };
    for (const char* p = NextFieldBreak(line.begin, line.end, rule); p < line.end;
         p = NextFieldBreak(p, line.end, rule)) {
        if (*p == rule.separator) {
            close(p, p + 1);
            ++p;
            continue;
        }
        const char* run = p;
        while (p < line.end && *p == ' ') ++p;
        if (p < line.end && p - run >= rule.minSpaces) close(run, p);
    }
    close(line.end, line.end);
    return count;
}

class PointFileReader;
struct TextFilePoint;
struct TextFilePtsCls;

// Stores points into the reader's buckets (emptied first): the point of row
// r (from 0, rows left out counted) goes into bucket r / 200000, after the
// points stored there before. Buckets are sized no larger than the points
// still possible, so memory follows what the source holds. Counts
// pointsRead and the bounding box; Finish trims the last bucket and adds the
// buckets of rows left out at the end.
class PointBucketFiller {
public:
    PointBucketFiller(PointFileReader& reader, Int64 maxPoints);
    // Moves the point's texts. Nothing more is stored once memory ran out.
    void Add(TextFilePoint& point, Int64 row);
    // False when memory ran out.
    bool Finish(Int64 rows);

private:
    TextFilePoint* Next(Int64 row);
    bool Trim(TextFilePtsCls& bucket);

    PointFileReader& reader;
    Int64 maxPoints;
    bool failed = false;
};
