// The group-code/value pairs of a text DXF file: two lines each, the code
// and its value, read from bytes the reader views but does not own.
#pragma once

#include <cstddef>
#include <string_view>

#include "GSRoot.h"

// Digits from the first digit or '-', saturated to Int32; no digit gives
// 2147483647.
Int32 ParseDxfInteger(std::string_view text);
// A real number; '.' and ',' both mark the decimals, an exponent may
// follow. NaN when there is no number or more than blanks follow it.
double ParseDxfReal(std::string_view text);

class DxfPairReader {
public:
    // The bytes are viewed, not copied: they must outlive the reading.
    void View(const char* bytes, size_t size);
    // The bytes begin with the binary form's sentinel.
    bool IsBinary() const;

    std::string_view Bytes() const { return {bytes, size}; }
    size_t Offset() const { return offset; }
    size_t Size() const { return size; }
    bool AtEnd() const { return offset >= size; }
    void Rewind()
    {
        offset = pairStart = valueStart = 0;
        value = {};
        damaged = false;
    }

    // The next line without its end (LF, CR LF or CR) and its outer blanks;
    // false when no byte was left.
    bool ReadTextLine(std::string_view& line);
    // False at the end of the bytes, the pair then incomplete. A code line
    // that is no integer, or code 0 with a value that names nothing, marks
    // the pair damaged.
    bool ReadPair();
    // From a damaged pair to the next line "0" that a line naming an entity
    // or a section's end follows, so that the next pair read is that one;
    // false, at the end, when none follows.
    bool SkipToNextEntity();
    // The line after the current pair, left unread.
    std::string_view PeekLine() const;
    // Where the current pair's code line starts.
    size_t PairStart() const { return pairStart; }

    // The 1-based line of the byte at offset; quick for rising offsets.
    Int64 LineAt(size_t at);
    // The line of the last byte (a final line end opens no line).
    Int64 LastLine();

    // The current pair. Every value is in value; the number of a real or
    // integer group code is in real or integer as well.
    Int32 code = 0;
    Int32 integer = 0;
    double real = 0.0;
    std::string_view value;
    bool damaged = false;

private:
    const char* bytes = nullptr;
    size_t size = 0;
    size_t offset = 0;
    size_t pairStart = 0;
    size_t valueStart = 0;      // the value line of the pair before the current one
    size_t linesCountedTo = 0;  // LineAt's last offset and the line ends before it
    Int64 linesCounted = 0;
};
