// The words, keys and numbers of SOSI lines, shared by the parsing and the
// interpretation. Lines are spans of the file's decoded text.
#pragma once

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "import/sosi/SosiImport.h"

namespace sosi_text {

// ---------------------------------------------------------------------------
// Words of a line

struct Span {
    const GSUniChar* p = nullptr;
    UInt32 n = 0;
};

// Only the first words of a line are ever looked at; the count is of all.
constexpr Int32 kKeptWords = 4;

struct Words {
    Span w[kKeptWords];
    Int32 count = 0;
};

inline void SplitWords(Span line, Words& words)
{
    words.count = 0;
    UInt32 i = 0;
    while (i < line.n) {
        while (i < line.n && line.p[i] == ' ') ++i;
        if (i >= line.n) break;
        const UInt32 start = i;
        while (i < line.n && line.p[i] != ' ') ++i;
        if (words.count < kKeptWords) words.w[words.count] = Span{line.p + start, i - start};
        ++words.count;
    }
}

inline bool Is(Span s, const char* ascii)
{
    const UInt32 n = UInt32(std::strlen(ascii));
    if (s.n != n) return false;
    for (UInt32 i = 0; i < n; ++i)
        if (s.p[i] != GSUniChar(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

inline bool Begins(Span s, const char* ascii)
{
    const UInt32 n = UInt32(std::strlen(ascii));
    if (s.n < n) return false;
    for (UInt32 i = 0; i < n; ++i)
        if (s.p[i] != GSUniChar(static_cast<unsigned char>(ascii[i]))) return false;
    return true;
}

inline bool Ends(Span s, const char* ascii)
{
    const UInt32 n = UInt32(std::strlen(ascii));
    if (s.n < n) return false;
    return Begins(Span{s.p + s.n - n, n}, ascii);
}

inline TQ_String ToString(Span s)
{
    TQ_String text("");
    text.AppendChars(s.p, s.n);
    return text;
}

inline bool SameText(const TQ_String& text, Span s)
{
    return text.Length() == s.n &&
           (s.n == 0 || std::memcmp(text.Units(), s.p, s.n * sizeof(GSUniChar)) == 0);
}

// An optional sign, digits with at most one "." or "," that a digit follows;
// nothing else. Finite by construction except for absurd digit runs, which
// are refused.
inline bool ParseNumber(Span s, double& value)
{
    static const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    UInt32 i = 0;
    bool negative = false;
    if (i < s.n && (s.p[i] == '-' || s.p[i] == '+')) {
        negative = s.p[i] == '-';
        ++i;
    }
    UInt64 mantissa = 0;
    Int32 digits = 0;
    Int32 decimals = 0;
    bool separator = false;
    bool exact = true;
    for (; i < s.n; ++i) {
        const GSUniChar c = s.p[i];
        if (c >= '0' && c <= '9') {
            if (digits < 19) {
                mantissa = mantissa * 10 + UInt64(c - '0');
                if (mantissa != 0) ++digits;
                if (separator) ++decimals;
            } else {
                exact = false;
            }
        } else if ((c == '.' || c == ',') && !separator) {
            if (i + 1 >= s.n || s.p[i + 1] < '0' || s.p[i + 1] > '9') return false;
            separator = true;
        } else {
            return false;
        }
    }
    const UInt32 signLength = (s.n > 0 && (s.p[0] == '-' || s.p[0] == '+')) ? 1 : 0;
    if (s.n == signLength) return false;
    if (exact && mantissa < (UInt64(1) << 53) && decimals <= 22) {
        value = decimals == 0 ? double(mantissa) : double(mantissa) / kPow10[decimals];
    } else {
        // Long digit runs: the library's correctly rounded reading.
        if (s.n > 400) return false;
        char buffer[408];
        for (UInt32 k = 0; k < s.n; ++k) buffer[k] = s.p[k] == ',' ? '.' : char(s.p[k]);
        buffer[s.n] = 0;
        value = std::strtod(buffer, nullptr);
        if (!std::isfinite(value)) return false;
        return true;
    }
    if (negative) value = -value;
    return true;
}

// ---------------------------------------------------------------------------
// Lines

// The first CR or LF at or after start, else length. Four units are looked at
// together, and one by one only when one of them lies below CR + 1.
inline UInt32 LineEnd(const GSUniChar* units, UInt32 start, UInt32 length)
{
    constexpr UInt64 kOnes = 0x0001000100010001ULL;
    constexpr UInt64 kHighs = 0x8000800080008000ULL;
    UInt32 i = start;
    for (; i + 4 <= length; i += 4) {
        UInt64 word = 0;
        std::memcpy(&word, units + i, sizeof word);
        if (((word - ('\r' + 1) * kOnes) & ~word & kHighs) == 0) continue;
        for (UInt32 k = i; k < i + 4; ++k)
            if (units[k] == '\n' || units[k] == '\r') return k;
    }
    while (i < length && units[i] != '\n' && units[i] != '\r') ++i;
    return i;
}

// The kept lines of a stretch of the file's text, one after another: split
// at CR LF, CR or LF and trimmed of blanks, lines of fewer than two units
// left out. A stretch starts on a kept line and ends where one starts (or at
// the text's end), so its lines are the file's lines from that one on.
class LineCursor {
public:
    LineCursor() = default;
    LineCursor(const SOSIFileData& file, UInt32 start, UInt32 end, Int32 firstIndex)
        : units(file.text.Units()), position(start), end(end), index(firstIndex - 1)
    {
    }

    // The next kept line; false past the last.
    bool Next(Span& line)
    {
        while (position < end) {
            const UInt32 lineEnd = LineEnd(units, position, end);
            UInt32 a = position;
            UInt32 b = lineEnd;
            while (a < b && units[a] == ' ') ++a;
            while (b > a && units[b - 1] == ' ') --b;
            position = lineEnd + 1;
            if (lineEnd < end && units[lineEnd] == '\r' && position < end &&
                units[position] == '\n')
                ++position;
            if (b - a >= 2) {
                line = Span{units + a, b - a};
                return true;
            }
        }
        return false;
    }

    // The line of the given index, never one before the last asked; an
    // empty line past the stretch.
    Span At(Int32 wanted)
    {
        while (index < wanted) {
            if (!Next(current)) current = Span{};
            ++index;
        }
        return current;
    }

    // Where a line of the text starts, as an offset.
    UInt32 Offset(Span line) const { return UInt32(line.p - units); }

private:
    const GSUniChar* units = nullptr;
    UInt32 position = 0;
    UInt32 end = 0;
    Int32 index = -1;
    Span current;
};

inline bool IsGroupLine(Span line)
{
    return line.n >= 2 && line.p[0] == '.' && line.p[1] != '.';
}

}  // namespace sosi_text
