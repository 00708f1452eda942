/*
 * Checks and splits the lines of a scenario and formats numbers for the transcript. A line goes
 * through CleanLine first, then WithoutComment, and ReadPath takes paths from a stream over what
 * is left. The last two share one quoting rule, a plain pair of double quotes with no escape, so a
 * '#' inside a quoted path survives.
 */
#include "ScenarioText.h"

#include <cstdio>

namespace lvhost {

namespace {

// The length of the UTF-8 sequence at i, or 0 when it is none: overlong
// forms, surrogates and values past U+10FFFF included.
size_t Utf8Length(const std::string& text, size_t i)
{
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    unsigned long value = 0;
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads past 0xF4 only values past
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes.
    const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

bool CleanLine(std::string& line, bool first)
{
    if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
    // Must come before the loop, which refuses a CR as a control byte.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    for (size_t i = 0; i < line.size();) {
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7F) return false;
        const size_t length = Utf8Length(line, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string WithoutComment(const std::string& line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        // In "open a#1 # note" the first '#' is inside a word and stays; the result is "open a#1".
        if (line[i] != '#' || quoted || (i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t'))
            continue;
        const size_t end = line.find_last_not_of(" \t", i == 0 ? 0 : i - 1);
        return i == 0 || end == std::string::npos ? std::string() : line.substr(0, end + 1);
    }
    return line;
}

bool ReadPath(std::istream& in, std::string* path, bool rest)
{
    // A read at the end of the line can leave the string untouched, so an old path would pass for
    // a new one.
    path->clear();
    in >> std::ws;
    if (in.peek() == '"') {
        in.get();
        // Reaching the end of the stream means that no closing quote was found.
        if (!std::getline(in, *path, '"') || in.eof()) return false;
        if (rest) {
            std::string after;
            std::getline(in, after);
            if (after.find_first_not_of(" \t") != std::string::npos) return false;
        }
        return !path->empty();
    }
    if (rest) {
        std::getline(in, *path);
        const size_t end = path->find_last_not_of(" \t");
        path->erase(end == std::string::npos ? 0 : end + 1);
    } else {
        in >> *path;
    }
    return !path->empty();
}

std::string Fixed(double value, int decimals)
{
    char text[400];  // room for the largest double
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string shown = text;
    // -0.0004 prints as "-0.000", which holds no other digit than 0, and loses its minus; "-0.001"
    // keeps it.
    if (shown[0] == '-' && shown.find_first_not_of("-0.") == std::string::npos) shown.erase(0, 1);
    return shown;
}

}  // namespace lvhost
