/*
 * Turns the viewed bytes of a text DXF file into group-code/value pairs and helps recover when a
 * lost or added line has shifted the pairing. View sets the bytes and clears the state; ReadPair
 * then takes two lines through ReadTextLine, parses the code and, by its range, converts the
 * value. A pair that looks shifted is marked damaged, and the caller may then use
 * SkipToNextEntity, which scans from an earlier line for a "0" followed by a name. The reading
 * methods share one offset, while LineAt and LastLine keep a separate running count for line
 * numbers.
 */
#include "import/dxf/DxfPairReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

enum class PairKind { Text, Real, Integer };

// Codes outside the listed ranges count as text, so ReadPair leaves integer and real at 0 for them
// and the caller has value alone: 62 gives Integer, 40 Real, 8 Text.
PairKind KindOfCode(Int32 code)
{
    if ((code >= 10 && code <= 59) || (code >= 140 && code <= 147) || (code >= 210 && code <= 239))
        return PairKind::Real;
    if ((code >= 60 && code <= 79) || (code >= 90 && code <= 99) || (code >= 170 && code <= 175) ||
        (code >= 280 && code <= 289))
        return PairKind::Integer;
    return PairKind::Text;
}

// A group code line: an integer and blanks alone.
bool CleanCode(std::string_view line)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '-') ++i;
    const size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    // At least one digit and at most 9, so an accepted code fits Int32 without saturation:
    // 999999999 is below 2147483647.
    if (i == digits || i - digits > 9) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i == line.size();
}

// The name of an entity or section mark: capitals, digits and '_', at
// least one capital.
bool EntityName(std::string_view line)
{
    bool letter = false;
    for (char c : line) {
        if (c >= 'A' && c <= 'Z')
            letter = true;
        else if (!(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return letter;
}

}  // namespace

Int32 ParseDxfInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && !(text[i] >= '0' && text[i] <= '9') && text[i] != '-') ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return INT32_MAX;
    Int64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at 2147483648 on each step, so a long run of digits cannot overflow Int64 and
        // "-2147483648" still converts exactly; a positive value is cut to 2147483647 below.
        if (value > Int64(INT32_MAX) + 1) value = Int64(INT32_MAX) + 1;
    }
    if (negative) return Int32(-value);
    return Int32(std::min<Int64>(value, INT32_MAX));
}

double ParseDxfReal(std::string_view text)
{
    char buffer[64];
    size_t n = 0;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    // std::from_chars takes no leading '+', so it is stepped over here.
    if (i < text.size() && text[i] == '+') ++i;
    for (; i < text.size() && n < sizeof buffer; ++i) buffer[n++] = text[i] == ',' ? '.' : text[i];
    double value = std::nan("");
    const auto result = std::from_chars(buffer, buffer + n, value);
    if (result.ec != std::errc()) return std::nan("");
    // A number followed by more than blanks is garbage, not that number.
    for (const char* rest = result.ptr; rest < buffer + n; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\r') return std::nan("");
    return value;
}

void DxfPairReader::View(const char* newBytes, size_t newSize)
{
    bytes = newBytes;
    size = newBytes != nullptr ? newSize : 0;
    offset = 0;
    pairStart = 0;
    valueStart = 0;
    damaged = false;
    linesCountedTo = 0;
    linesCounted = 0;
    code = 0;
    integer = 0;
    real = 0.0;
    value = {};
}

bool DxfPairReader::IsBinary() const
{
    static const char tail[] = "Binary DXF\r\n\x1a";
    const size_t length = sizeof tail - 1;
    // The sentinel is 22 bytes: the 13 of tail sit at 8 to 20 and a zero byte at 21. The first 8
    // bytes are not compared.
    return size >= 22 && std::memcmp(bytes + 22 - length - 1, tail, length) == 0 && bytes[21] == 0;
}

bool DxfPairReader::ReadTextLine(std::string_view& line)
{
    const size_t start = offset;
    size_t end = start;
    while (end < size && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    size_t after = end;
    if (after < size) {
        if (bytes[after] == '\r' && after + 1 < size && bytes[after + 1] == '\n') ++after;
        ++after;
    }
    offset = after;
    size_t first = start;
    while (first < end && bytes[first] == ' ') ++first;
    while (end > first && bytes[end - 1] == ' ') --end;
    line = std::string_view(bytes + first, end - first);
    return start < size;
}

bool DxfPairReader::ReadPair()
{
    // value still views the previous pair's value line, so its start is taken before value is
    // cleared.
    const size_t before = value.data() != nullptr ? size_t(value.data() - bytes) : pairStart;
    code = 0;
    integer = 0;
    real = 0.0;
    value = {};
    damaged = false;
    valueStart = before;
    pairStart = offset;
    std::string_view line;
    if (!ReadTextLine(line)) return false;
    code = ParseDxfInteger(line);
    damaged = !CleanCode(line);
    if (AtEnd()) return false;
    ReadTextLine(value);
    // Code 0 always names an entity or a mark: anything else is a pair
    // that a shift by a line made of two others.
    if (code == 0 && !EntityName(value)) damaged = true;
    switch (KindOfCode(code)) {
        case PairKind::Real:
            real = ParseDxfReal(value);
            break;
        case PairKind::Integer:
            integer = ParseDxfInteger(value);
            break;
        case PairKind::Text:
            break;
    }
    return true;
}

std::string_view DxfPairReader::PeekLine() const
{
    // The copy moves its own offset, so the current pair and the reading position stay as they
    // are.
    DxfPairReader ahead = *this;
    std::string_view line;
    ahead.ReadTextLine(line);
    return line;
}

bool DxfPairReader::SkipToNextEntity()
{
    // From the pair before's value line: a shift by one line may have read
    // the "0" before a name as that value.
    offset = std::min(valueStart, pairStart);
    std::string_view line;
    size_t zeroAt = size;
    bool zero = false;
    while (true) {
        const size_t start = offset;
        if (!ReadTextLine(line)) break;
        if (zero && EntityName(line)) {
            // Back to the start of the "0" line, so that the next ReadPair takes it as the code
            // and the name as the value.
            offset = zeroAt;
            damaged = false;
            return true;
        }
        zero = line == "0";
        zeroAt = start;
    }
    offset = size;
    return false;
}

Int64 DxfPairReader::LineAt(size_t at)
{
    at = std::min(at, size);
    if (at < linesCountedTo) {
        linesCountedTo = 0;
        linesCounted = 0;
    }
    // CR LF counts once, at its LF, even when one call stops between the two and the next goes on
    // from there.
    for (size_t i = linesCountedTo; i < at; ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == size || bytes[i + 1] != '\n')))
            ++linesCounted;
    linesCountedTo = at;
    return linesCounted + 1;
}

Int64 DxfPairReader::LastLine()
{
    const bool endsLine = size > 0 && (bytes[size - 1] == '\n' || bytes[size - 1] == '\r');
    // "a\nb" gives 2, "a\n" gives 2 - 1 = 1, and no bytes at all give 1.
    return std::max<Int64>(1, LineAt(size) - (endsLine ? 1 : 0));
}
