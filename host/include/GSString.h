// Host runtime text: a UTF-16 string value.
#pragma once

#include <string>
#include <string_view>

#include "GSRoot.h"

namespace GS {

// Keeps text as UTF-16 and converts only at the edges: AssignUtf8 decodes UTF-8 input when a
// string is built, and ToUtf8 encodes a new copy on each call. Comparison and appending work on
// the stored units directly, without normalisation or case folding.
class UniString {
public:
    UniString() = default;
    // A null pointer gives an empty string, here and in the next constructor.
    UniString(const char* utf8) { AssignUtf8(utf8 ? std::string_view(utf8) : std::string_view()); }
    UniString(const GSUniChar* units) : text(units ? units : u"") {}
    UniString(const GSUniChar* units, size_t count) : text(units, count) {}
    explicit UniString(std::u16string units) : text(std::move(units)) {}

    // Counts UTF-16 units, so a character above U+FFFF adds two.
    UInt32 GetLength() const { return UInt32(text.size()); }
    bool IsEmpty() const { return text.empty(); }
    const GSUniChar* ToUStr() const { return text.c_str(); }
    const std::u16string& Units() const { return text; }
    std::string ToUtf8() const;

    bool operator==(const UniString& other) const { return text == other.text; }
    bool operator!=(const UniString& other) const { return text != other.text; }
    UniString& operator+=(const UniString& other)
    {
        text += other.text;
        return *this;
    }

private:
    void AssignUtf8(std::string_view utf8);

    std::u16string text;
};

inline void UniString::AssignUtf8(std::string_view utf8)
{
    text.clear();
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = utf8[i];
        char32_t cp = 0xFFFD;
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A bad lead byte or a sequence cut off by the end yields U+FFFD and skips one byte, so
        // the loop still advances: a trailing E2 82 gives two.
        if (n == 0 || i + n > utf8.size()) {
            ++i;
        } else {
            // The mask strips the length bits of the lead byte: E2 82 AC starts as 2, becomes
            // 0x82, then 0x20AC.
            cp = n == 1 ? c : c & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
            i += n;
        }
        // Needs a surrogate pair: U+1F600 leaves 0xF600, which splits into D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            text += char16_t(0xD800 + (cp >> 10));
            text += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            text += char16_t(cp);
        }
    }
}

inline std::string UniString::ToUtf8() const
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a surrogate pair into one code point; the ++i consumes the low half so that the
        // loop does not encode it again.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace GS
