/*
 * Turns result codes, identifiers and four-byte codes into text, and compares strings without
 * regard to case.
 */
#include "SimText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sim {

std::string ResultText(GSErrCode code)
{
    if (code == NoError) return "ok";
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

std::string GuidText(const API_Guid& guid)
{
    char text[GS::Guid::TextLength + 1];
    GS::Guid(guid).ConvertToString(text, sizeof text);
    return text;
}

std::string RequestText(UInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((code >> shift) & 0xFF);
        // Bytes outside printable ASCII become '?': 0x47540058 gives "GT?X".
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

std::string CodeName(UInt32 code)
{
    std::string name(4, ' ');
    // Highest byte first, as in RequestText, but unprintable bytes are kept, even a 0 byte.
    for (int i = 0; i < 4; ++i) name[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return name;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // Passing both ends makes strings of different length unequal; the casts matter because
    // tolower is undefined for negative chars.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace sim
