// Code-page services of the simulated operating system, on top of iconv.
// Single-byte code pages run through 256-entry tables built once, from iconv
// but for the Latin-1 ones;
// UTF-8 and UTF-7 go through iconv directly.
#include <iconv.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "HostSim.h"

namespace sim {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

struct SingleByteTable {
    bool ready = false;
    std::array<char16_t, 256> decode{};
    std::unordered_map<char16_t, unsigned char> encode;
};

// Bytes iconv does not define decode to the unit of the same value, as the
// system's own tables do for the holes of Windows-1252. Where those holes are
// C1 controls they map back too, so any byte survives a round trip; US-ASCII's
// upper half does not, since U+0080..U+00FF are not ASCII.
SingleByteTable BuildTable(const char* name, bool holesRoundTrip)
{
    SingleByteTable table;
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return table;
    for (int byte = 0; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4];
        char* inPtr = &in;
        size_t inLeft = 1;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t outLeft = sizeof(out);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        const bool defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                             sizeof(out) - outLeft == 2;
        const char16_t unit = defined ? char16_t(out[0] | (out[1] << 8)) : char16_t(byte);
        table.decode[byte] = unit;
        if (defined || (holesRoundTrip && byte >= 0x80 && byte < 0xA0)) {
            table.encode.emplace(unit, static_cast<unsigned char>(byte));
        }
    }
    iconv_close(cd);
    table.ready = true;
    return table;
}

// Windows-1252 and ISO-8859-1 are Latin-1 but for Windows-1252's bytes
// 0x80..0x9F (0 marks a hole): built in, so the system's own code page does
// not load iconv's modules at every start.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

SingleByteTable Latin1Table(const std::array<char16_t, 32>* high)
{
    SingleByteTable table;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t mapped =
            high != nullptr && byte >= 0x80 && byte < 0xA0 ? (*high)[byte - 0x80] : char16_t(0);
        const char16_t unit = mapped != 0 ? mapped : char16_t(byte);
        table.decode[byte] = unit;
        table.encode.emplace(unit, static_cast<unsigned char>(byte));
    }
    table.ready = true;
    return table;
}

const SingleByteTable* SingleByte(UInt32 codePage)
{
    switch (codePage) {
        case 0:  // the system ANSI code page
        case 1252: {
            static const SingleByteTable table = Latin1Table(&kWindows1252High);
            return &table;
        }
        case 20127: {
            static const SingleByteTable table = BuildTable("US-ASCII", false);
            return &table;
        }
        case 10000: {
            static const SingleByteTable table = BuildTable("MACINTOSH", true);
            return &table;
        }
        case 28591: {
            static const SingleByteTable table = Latin1Table(nullptr);
            return &table;
        }
        default:
            return nullptr;
    }
}

const char* MultiByteName(UInt32 codePage)
{
    if (codePage == 65001) return "UTF-8";
    if (codePage == 65000) return "UTF-7";
    return nullptr;
}

// A double-byte system code page is reached only as the system's own.
bool SystemIsShiftJis(UInt32 codePage)
{
    const HostSim* host = HostSim::Current();
    return codePage == 0 && host != nullptr && host->AnsiCodePage() == 932;
}

bool IsHigh(char16_t unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLow(char16_t unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Length of the maximal ill-formed UTF-8 subpart at p, which becomes one
// U+FFFD (at least the byte itself). Its ranges of lead and continuation
// bytes are a twin of the add-on's (IsValidUtf8, foundation/TextEncoding.cpp),
// kept on purpose: the host's conversions are its own, as the real host's
// are.
size_t Utf8BadRun(const unsigned char* p, size_t left)
{
    const unsigned char lead = p[0];
    size_t trail = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    size_t run = 1;
    while (run <= trail && run < left) {
        const unsigned char c = p[run];
        const bool fits = run == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!fits) break;
        ++run;
    }
    return run;
}

void AppendLittleEndianUnits(const char* bytes, size_t count, std::vector<char16_t>& units)
{
    for (size_t i = 0; i + 1 < count; i += 2) {
        units.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    }
}

bool DecodeWithIconv(const char* name, const char* bytes, size_t count,
                     std::vector<char16_t>& units)
{
    iconv_t cd = iconv_open("UTF-16LE", name);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    const bool utf8 = std::strcmp(name, "UTF-8") == 0;
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    char chunk[4096];
    bool ok = true;
    for (;;) {
        char* out = chunk;
        size_t outLeft = sizeof(chunk);
        const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        AppendLittleEndianUnits(chunk, sizeof(chunk) - outLeft, units);
        if (result != size_t(-1)) break;
        if (error == E2BIG) continue;
        if (error != EILSEQ && error != EINVAL) {
            ok = false;
            break;
        }
        const size_t skip =
            utf8 ? Utf8BadRun(reinterpret_cast<const unsigned char*>(in), inLeft) : 1;
        units.push_back(kReplacement);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (inLeft == 0) break;
    }
    iconv_close(cd);
    return ok;
}

bool EncodeWithIconv(const char* name, const GSUniChar* units, size_t count,
                     std::vector<char>& bytes)
{
    // Unpaired surrogates become the default character before iconv sees them.
    std::vector<char> source;
    source.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        char16_t unit = units[i];
        if (IsHigh(unit) && i + 1 < count && IsLow(units[i + 1])) {
            source.push_back(static_cast<char>(unit & 0xFF));
            source.push_back(static_cast<char>(unit >> 8));
            unit = units[++i];
        } else if (IsHigh(unit) || IsLow(unit)) {
            unit = kDefaultChar;
        }
        source.push_back(static_cast<char>(unit & 0xFF));
        source.push_back(static_cast<char>(unit >> 8));
    }
    iconv_t cd = iconv_open(name, "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char* in = source.data();
    size_t inLeft = source.size();
    char chunk[4096];
    bool ok = true;
    for (bool flushing = false;;) {
        char* out = chunk;
        size_t outLeft = sizeof(chunk);
        // The final call with no input closes an open UTF-7 shift.
        const size_t result = flushing ? iconv(cd, nullptr, nullptr, &out, &outLeft)
                                       : iconv(cd, &in, &inLeft, &out, &outLeft);
        const int error = errno;
        bytes.insert(bytes.end(), chunk, out);
        if (result == size_t(-1)) {
            if (error == E2BIG) continue;
            if (error != EILSEQ || inLeft < 2) {
                ok = false;
                break;
            }
            // A character the code page lacks becomes the default character.
            const char16_t unit = char16_t(static_cast<unsigned char>(in[0]) |
                                           (static_cast<unsigned char>(in[1]) << 8));
            const size_t skip = IsHigh(unit) && inLeft >= 4 ? 4 : 2;
            bytes.push_back(kDefaultChar);
            in += skip;
            inLeft -= skip;
            continue;
        }
        if (flushing) break;
        flushing = true;
    }
    iconv_close(cd);
    return ok;
}

template <typename T>
int Deliver(const std::vector<T>& result, T* out, int capacity)
{
    if (result.empty() || result.size() > size_t(INT_MAX)) return 0;
    const int size = static_cast<int>(result.size());
    if (out == nullptr) return size;
    if (capacity < size) return 0;
    std::memcpy(out, result.data(), result.size() * sizeof(T));
    return size;
}

}  // namespace

int SimMultiByteToWide(UInt32 codePage, const char* bytes, int byteCount, GSUniChar* units,
                       int unitCapacity)
{
    if (bytes == nullptr || byteCount <= 0) return 0;
    std::vector<char16_t> result;
    if (SystemIsShiftJis(codePage)) {
        if (!DecodeWithIconv("CP932", bytes, size_t(byteCount), result)) return 0;
    } else if (const SingleByteTable* table = SingleByte(codePage)) {
        if (!table->ready) return 0;
        result.reserve(size_t(byteCount));
        for (int i = 0; i < byteCount; ++i) {
            result.push_back(table->decode[static_cast<unsigned char>(bytes[i])]);
        }
    } else if (const char* name = MultiByteName(codePage)) {
        if (!DecodeWithIconv(name, bytes, size_t(byteCount), result)) return 0;
    } else {
        return 0;
    }
    return Deliver(result, units, unitCapacity);
}

int SimWideToMultiByte(UInt32 codePage, const GSUniChar* units, int unitCount, char* bytes,
                       int byteCapacity)
{
    if (units == nullptr || unitCount <= 0) return 0;
    std::vector<char> result;
    if (SystemIsShiftJis(codePage)) {
        if (!EncodeWithIconv("CP932", units, size_t(unitCount), result)) return 0;
    } else if (const SingleByteTable* table = SingleByte(codePage)) {
        if (!table->ready) return 0;
        result.reserve(size_t(unitCount));
        for (int i = 0; i < unitCount; ++i) {
            // A surrogate pair is one character the code page lacks.
            if (IsHigh(units[i]) && i + 1 < unitCount && IsLow(units[i + 1])) {
                result.push_back(kDefaultChar);
                ++i;
                continue;
            }
            const auto found = table->encode.find(units[i]);
            result.push_back(found != table->encode.end() ? static_cast<char>(found->second)
                                                          : kDefaultChar);
        }
    } else if (const char* name = MultiByteName(codePage)) {
        if (!EncodeWithIconv(name, units, size_t(unitCount), result)) return 0;
    } else {
        return 0;
    }
    return Deliver(result, bytes, byteCapacity);
}

// Simple lower-case mapping of the alphabets the add-on's texts use.
GSUniChar SimLowerChar(GSUniChar unit)
{
    const unsigned c = unit;
    auto evenToOdd = [&](unsigned first, unsigned last) {
        return c >= first && c <= last && (c - first) % 2 == 0;
    };
    if (c >= 'A' && c <= 'Z') return GSUniChar(c + 0x20);
    if (c < 0xC0) return unit;
    if (c <= 0xDE) return c == 0xD7 ? unit : GSUniChar(c + 0x20);  // Latin-1
    if (c == 0x130) return u'i';
    if (c == 0x178) return 0xFF;
    if (evenToOdd(0x100, 0x12F) || evenToOdd(0x132, 0x137) || evenToOdd(0x14A, 0x177)) {
        return GSUniChar(c + 1);
    }
    if (evenToOdd(0x139, 0x148) || evenToOdd(0x179, 0x17E)) return GSUniChar(c + 1);
    if (c == 0x386) return 0x3AC;  // Greek
    if (c >= 0x388 && c <= 0x38A) return GSUniChar(c + 0x25);
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return GSUniChar(c + 0x3F);
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return GSUniChar(c + 0x20);
    if (c >= 0x400 && c <= 0x40F) return GSUniChar(c + 0x50);  // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return GSUniChar(c + 0x20);
    if (evenToOdd(0x460, 0x480) || evenToOdd(0x48A, 0x4BE) || evenToOdd(0x4D0, 0x52E)) {
        return GSUniChar(c + 1);
    }
    if (c == 0x4C0) return 0x4CF;
    if (evenToOdd(0x4C1, 0x4CD)) return GSUniChar(c + 1);
    return unit;
}

}  // namespace sim
