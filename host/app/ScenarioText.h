// A scenario file's text as the host program reads it: lines of UTF-8 text
// with Windows or Unix line ends and an optional byte-order mark, and the
// host paths on them, in double quotes when they hold blanks.
#pragma once

#include <istream>
#include <string>

namespace lvhost {

// Makes a line of the file ready to play: the byte-order mark goes from the
// first line, a CR from the end of any. False when the line is no text
// (NUL or other control bytes, or bytes that are no UTF-8): the file is no
// scenario.
bool CleanLine(std::string& line, bool first);

// The line without its comment: a '#' that begins a word, outside double
// quotes, and the rest of the line after it, with the blanks before it.
std::string WithoutComment(const std::string& line);

// The next path on the line: the text between double quotes, or else the
// next word, or with rest set the rest of the line without the blanks around
// it. False when there is none, a quote is not closed, or something follows
// a quoted path that should end the line.
bool ReadPath(std::istream& in, std::string* path, bool rest);

// A number as the transcript shows it: fixed, with that many decimals, and
// no minus before a value that shows as zero ("0.000", never "-0.000").
std::string Fixed(double value, int decimals = 3);

}  // namespace lvhost
