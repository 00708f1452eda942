/*
 * Converts text between numbered encodings by way of UTF-16: ConvertText settles the source
 * length, Decode turns the bytes into a UnitBuffer, and one of three encoders sizes and writes the
 * result. UTF-16 and UTF-32 are handled by hand, the other encodings through the Windows code-page
 * calls. The encoders share one contract: work out the full size, answer a null target with it,
 * and refuse a target that is too small before writing a byte. GuessEncoding picks an encoding for
 * unlabelled bytes, from a byte-order mark first and from the content only on request. Nothing is
 * kept between calls.
 */
#include "TextEncoding.h"

#include <bit>
#include <cstring>

#include "WinText.h"

// The string's own form (encoding 12) is read and written as native units.
static_assert(std::endian::native == std::endian::little);

namespace {

// Sizes are returned as Int32 with the negative values kept for errors, so no size may pass the
// largest positive Int32. The checks against it are made in 64 bits, before the narrowing casts.
constexpr UInt64 kMaxResult = 0x7FFFFFFF;
constexpr GSUniChar kReplacement = 0xFFFD;

bool IsUtf16(UInt32 encoding)
{
    return encoding == TQ_Enc_Utf16LE || encoding == TQ_Enc_Utf16BE;
}

bool IsUtf32(UInt32 encoding)
{
    return encoding == TQ_Enc_Utf32LE || encoding == TQ_Enc_Utf32BE;
}

// Also the width of the terminator that ConvertText looks for in the source and adds to the
// target. Everything but UTF-16 and UTF-32 counts as single bytes.
UInt32 UnitWidth(UInt32 encoding)
{
    if (IsUtf16(encoding)) return 2;
    if (IsUtf32(encoding)) return 4;
    return 1;
}

bool IsHighSurrogate(UInt32 unit)
{
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(UInt32 unit)
{
    return unit >= 0xDC00 && unit < 0xE000;
}

// Put together byte by byte, so the source needs no alignment. The casts come before the shifts
// because a byte of 0x80 or more, shifted by 24 as an int, would land in the sign bit.
UInt32 ReadUtf32(const unsigned char* p, bool bigEndian)
{
    if (bigEndian) {
        return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | p[3];
    }
    return (UInt32(p[3]) << 24) | (UInt32(p[2]) << 16) | (UInt32(p[1]) << 8) | p[0];
}

void WriteUtf32(unsigned char* p, UInt32 value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i) {
        // U+1F600 is written as 00 01 F6 00 in big-endian order and as 00 F6 01 00 in
        // little-endian order.
        const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
        p[i] = static_cast<unsigned char>(value >> shift);
    }
}

GSUniChar Swap(GSUniChar unit)
{
    return static_cast<GSUniChar>((unit >> 8) | (unit << 8));
}

// Bytes before the terminator of a terminated source, read in the source's
// unit width.
UInt32 TerminatedLength(const unsigned char* bytes, UInt32 width)
{
    UInt32 length = 0;
    // The scan moves by whole units and needs every byte of one to be zero: in UTF-16 LE the
    // letter A is 41 00, and its zero byte must not end the text. There is no upper bound, so the
    // caller has to supply a terminator.
    for (;;) {
        bool zero = true;
        for (UInt32 i = 0; i < width; ++i) zero = zero && bytes[length + i] == 0;
        if (zero) return length;
        length += width;
    }
}

// The temporary UTF-16 copy of a source, released on every way out.
class UnitBuffer {
public:
    UnitBuffer() = default;
    // A copy would free the same block a second time.
    UnitBuffer(const UnitBuffer&) = delete;
    UnitBuffer& operator=(const UnitBuffer&) = delete;
    ~UnitBuffer()
    {
        if (owned != nullptr) GS_MemoryManager_Free(owned);
    }

    // A count of 0 succeeds with both pointers still null, so code that reads the units must check
    // the field count first. That field is left to the caller. Call this at most once per buffer,
    // as a second block would replace the first without freeing it.
    bool Allocate(UInt64 count)
    {
        if (count == 0) return true;
        if (count > kMaxResult) return false;
        owned = static_cast<GSUniChar*>(GS_MemoryManager_Allocate(count * sizeof(GSUniChar)));
        units = owned;
        return owned != nullptr;
    }

    GSUniChar* owned = nullptr;
    // What the encoders read: either the owned block or, for aligned UTF-16 LE, the caller's own
    // bytes, which are never freed here.
    const GSUniChar* units = nullptr;
    UInt32 count = 0;
};

bool DecodeUtf32(const unsigned char* bytes, UInt32 byteCount, bool bigEndian, UnitBuffer& out)
{
    // One to three bytes left over at the end are dropped.
    const UInt32 codePoints = byteCount / 4;
    UInt64 needed = 0;
    for (UInt32 i = 0; i < codePoints; ++i) {
        const UInt32 value = ReadUtf32(bytes + 4 * i, bigEndian);
        // This pass must count exactly what the second one writes: two units for a value from
        // 0x10000 to 0x10FFFF, one for anything else, replacements included.
        needed += (value >= 0x10000 && value <= 0x10FFFF) ? 2 : 1;
    }
    if (!out.Allocate(needed)) return false;
    UInt32 n = 0;
    for (UInt32 i = 0; i < codePoints; ++i) {
        const UInt32 value = ReadUtf32(bytes + 4 * i, bigEndian);
        if (value < 0x10000) {
            out.owned[n++] = (value >= 0xD800 && value <= 0xDFFF) ? kReplacement : GSUniChar(value);
        } else if (value <= 0x10FFFF) {
            // For U+1F600 the offset is 0xF600: its upper bits 0x3D give D83D and its lower ten
            // bits 0x200 give DE00.
            out.owned[n++] = GSUniChar(0xD800 + ((value - 0x10000) >> 10));
            out.owned[n++] = GSUniChar(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            out.owned[n++] = kReplacement;
        }
    }
    out.count = n;
    return true;
}

// Decodes the source to UTF-16; false when the conversion fails.
bool Decode(UInt32 encoding, const unsigned char* bytes, UInt32 byteCount, UnitBuffer& out)
{
    if (encoding == TQ_Enc_Utf16LE) {
        out.count = byteCount / 2;
        // Aligned native units are borrowed without a copy, so the source must stay unchanged
        // until the encoder is done. Unaligned bytes are copied, because they may not be read
        // through a GSUniChar pointer.
        if (reinterpret_cast<uintptr_t>(bytes) % alignof(GSUniChar) == 0) {
            out.units = reinterpret_cast<const GSUniChar*>(bytes);
            return true;
        }
        if (!out.Allocate(out.count)) return false;
        if (out.count > 0) std::memcpy(out.owned, bytes, out.count * sizeof(GSUniChar));
        return true;
    }
    if (encoding == TQ_Enc_Utf16BE) {
        out.count = byteCount / 2;
        if (!out.Allocate(out.count)) return false;
        for (UInt32 i = 0; i < out.count; ++i) {
            out.owned[i] = GSUniChar((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        }
        return true;
    }
    if (IsUtf32(encoding)) return DecodeUtf32(bytes, byteCount, encoding == TQ_Enc_Utf32BE, out);

    // The code-page calls take the length as an int, so a longer source has to fail before the
    // cast.
    if (byteCount > kMaxResult) return false;
    const UInt32 codePage = EncodingToCodePage(encoding);
    const char* text = reinterpret_cast<const char*>(bytes);
    const int needed = MultiByteToWideChar(codePage, text, int(byteCount), nullptr, 0);
    // The first call only measures, the second fills a block of that size. A result of 0 is a
    // failure, which is why ConvertText answers an empty terminated source before it gets here.
    if (needed <= 0 || !out.Allocate(UInt32(needed))) return false;
    const int written = MultiByteToWideChar(codePage, text, int(byteCount), out.owned, needed);
    if (written <= 0) return false;
    out.count = UInt32(written);
    return true;
}

Int32 EncodeUtf16(const UnitBuffer& in, bool bigEndian, unsigned char* target, UInt32 targetSize,
                  bool terminate)
{
    // Three units with a terminator need 8 bytes. The sum is widened first, so a large count
    // cannot wrap around.
    const UInt64 needed = (UInt64(in.count) + (terminate ? 1 : 0)) * 2;
    if (needed > kMaxResult) return TQ_ConvFailed;
    if (target == nullptr) return Int32(needed);
    if (targetSize < needed) return TQ_ConvTargetTooSmall;
    if (bigEndian) {
        for (UInt32 i = 0; i < in.count; ++i) {
            const GSUniChar unit = Swap(in.units[i]);
            // Copied as bytes because the target may be unaligned. The swapped unit lands in
            // big-endian order on the little-endian host: 20AC becomes AC20 and is stored as 20
            // AC.
            std::memcpy(target + 2 * i, &unit, 2);
        }
    } else if (in.count > 0) {
        std::memcpy(target, in.units, in.count * sizeof(GSUniChar));
    }
    if (terminate) std::memset(target + 2 * UInt64(in.count), 0, 2);
    return Int32(needed);
}

// Walks the units as code points. A high surrogate that ends the run fails;
// any other unpaired surrogate becomes U+FFFD rather than an invalid UTF-32
// value.
template <typename Sink>
bool ForEachCodePoint(const UnitBuffer& in, Sink sink)
{
    for (UInt32 i = 0; i < in.count; ++i) {
        const UInt32 unit = in.units[i];
        if (IsHighSurrogate(unit)) {
            // The low half may have been cut off here, so the text counts as incomplete instead of
            // being patched with U+FFFD.
            if (i + 1 == in.count) return false;
            const UInt32 next = in.units[i + 1];
            if (IsLowSurrogate(next)) {
                // D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600. The extra increment
                // skips the low half, which would otherwise be reported again as unpaired.
                sink((unit - 0xD800) * 0x400 + (next - 0xDC00) + 0x10000);
                ++i;
            } else {
                // Only the high surrogate is replaced; the unit after it is looked at afresh in
                // the next round.
                sink(kReplacement);
            }
        } else if (IsLowSurrogate(unit)) {
            sink(kReplacement);
        } else {
            sink(unit);
        }
    }
    return true;
}

Int32 EncodeUtf32(const UnitBuffer& in, bool bigEndian, unsigned char* target, UInt32 targetSize,
                  bool terminate)
{
    UInt64 codePoints = 0;
    // This pass counts and also finds a cut-off pair, so the writing pass below cannot fail and
    // its result is not tested.
    if (!ForEachCodePoint(in, [&](UInt32) { ++codePoints; })) return TQ_ConvFailed;
    const UInt64 needed = (codePoints + (terminate ? 1 : 0)) * 4;
    if (needed > kMaxResult) return TQ_ConvFailed;
    if (target == nullptr) return Int32(needed);
    if (targetSize < needed) return TQ_ConvTargetTooSmall;
    unsigned char* out = target;
    ForEachCodePoint(in, [&](UInt32 value) {
        WriteUtf32(out, value, bigEndian);
        out += 4;
    });
    if (terminate) std::memset(out, 0, 4);
    return Int32(needed);
}

Int32 EncodeMultiByte(const UnitBuffer& in, UInt32 encoding, unsigned char* target,
                      UInt32 targetSize, bool terminate)
{
    if (in.count > kMaxResult) return TQ_ConvFailed;
    const UInt32 codePage = EncodingToCodePage(encoding);
    int byteCount = 0;
    // An empty run skips the call, whose result of 0 would read as a failure. It can still produce
    // a terminator.
    if (in.count > 0) {
        byteCount = WideCharToMultiByte(codePage, in.units, int(in.count), nullptr, 0);
        if (byteCount <= 0) return TQ_ConvFailed;
    }
    const UInt64 needed = UInt64(byteCount) + (terminate ? 1 : 0);
    if (needed > kMaxResult) return TQ_ConvFailed;
    if (target == nullptr) return Int32(needed);
    if (targetSize < needed) return TQ_ConvTargetTooSmall;
    if (byteCount > 0) {
        char* out = reinterpret_cast<char*>(target);
        // The capacity passed is the measured size, not targetSize, which keeps the conversion out
        // of the terminator's byte. A different size on this second call is treated as a failure.
        if (WideCharToMultiByte(codePage, in.units, int(in.count), out, byteCount) != byteCount) {
            return TQ_ConvFailed;
        }
    }
    if (terminate) target[byteCount] = 0;
    return Int32(needed);
}

}  // namespace

Int32 ConvertText(UInt32 sourceEncoding, const void* source, UInt32 sourceLength,
                  UInt32 targetEncoding, void* target, UInt32 targetSize, bool terminate)
{
    auto* out = static_cast<unsigned char*>(target);
    if (source == nullptr) {
        // A single zero byte is written whatever the target encoding, since the encodings have not
        // been checked yet.
        if (out != nullptr && targetSize > 0) out[0] = 0;
        return TQ_ConvNullSource;
    }
    // Ids 0 and 1 are refused, 1 being the mark-only TQ_Enc_Other. Other unknown ids are let
    // through and convert as the system ANSI code page.
    if (sourceEncoding < 2) return TQ_ConvBadSource;
    if (targetEncoding < 2) return TQ_ConvBadTarget;

    const UInt32 terminatorWidth = UnitWidth(targetEncoding);
    const auto* bytes = static_cast<const unsigned char*>(source);
    UInt32 byteCount = sourceLength;
    // Only a length of 0 looks for a terminator. With a length given, zero bytes inside the run
    // are converted like any other text.
    if (sourceLength == 0) {
        byteCount = TerminatedLength(bytes, UnitWidth(sourceEncoding));
        if (byteCount == 0) {
            if (!terminate) return 0;
            if (out == nullptr) return Int32(terminatorWidth);
            if (targetSize < terminatorWidth) return TQ_ConvTargetTooSmall;
            std::memset(out, 0, terminatorWidth);
            return Int32(terminatorWidth);
        }
    }

    UnitBuffer units;
    if (!Decode(sourceEncoding, bytes, byteCount, units)) return TQ_ConvFailed;
    // UTF-16 and UTF-32 must branch off here, so that EncodeMultiByte gets only encodings meant
    // for the code-page calls.
    if (IsUtf16(targetEncoding)) {
        return EncodeUtf16(units, targetEncoding == TQ_Enc_Utf16BE, out, targetSize, terminate);
    }
    if (IsUtf32(targetEncoding)) {
        return EncodeUtf32(units, targetEncoding == TQ_Enc_Utf32BE, out, targetSize, terminate);
    }
    return EncodeMultiByte(units, targetEncoding, out, targetSize, terminate);
}

UInt32 EncodingToCodePage(UInt32 encoding)
{
    switch (encoding) {
        case TQ_Enc_Utf7:
            return 65000;
        case TQ_Enc_Utf8:
            return 65001;
        case TQ_Enc_Utf16LE:
            return 1200;
        case TQ_Enc_Utf16BE:
            return 1201;
        case TQ_Enc_Utf32LE:
            return 12000;
        case TQ_Enc_Utf32BE:
            return 12001;
        case TQ_Enc_UsAscii:
            return 20127;
        case TQ_Enc_MacRoman:
            return 10000;
        case TQ_Enc_Windows1252:
            return 1252;
        case TQ_Enc_Latin1:
            return 28591;
        // Code page 0 is the Windows name for the system ANSI code page, so TQ_Enc_Ansi needs no
        // case of its own.
        default:
            return 0;
    }
}

UInt32 DetectByteOrderMark(const void* bytes, UInt32 count, UInt32* encoding)
{
    struct Mark {
        unsigned char lead[4];
        UInt32 length;
        UInt32 encoding;
    };
    // In order of precedence; FF FE 00 00 must be tried before FF FE.
    static const Mark kMarks[] = {
        {{0xFE, 0xFF}, 2, TQ_Enc_Utf16BE},           {{0xFF, 0xFE, 0x00, 0x00}, 4, TQ_Enc_Utf32LE},
        {{0xFF, 0xFE}, 2, TQ_Enc_Utf16LE},           {{0xEF, 0xBB, 0xBF}, 3, TQ_Enc_Utf8},
        {{0xF7, 0x64, 0x4C}, 3, TQ_Enc_Other},       {{0x0E, 0xFE, 0xFF}, 3, TQ_Enc_Other},
        {{0xFB, 0xEE, 0x28}, 3, TQ_Enc_Other},       {{0x2B, 0x2F, 0x76, 0x38}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x39}, 4, TQ_Enc_Utf7},  {{0x2B, 0x2F, 0x76, 0x2B}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x2F}, 4, TQ_Enc_Utf7},  {{0x00, 0x00, 0xFE, 0xFF}, 4, TQ_Enc_Utf32BE},
        {{0xDD, 0x73, 0x66, 0x73}, 4, TQ_Enc_Other}, {{0x84, 0x31, 0x95, 0x33}, 4, TQ_Enc_Other},
    };
    UInt32 found = 0;
    UInt32 length = 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (p != nullptr && count >= 2) {
        for (const Mark& mark : kMarks) {
            // Only the mark's own length is compared, as shorter marks are padded with zeros. FF
            // FE 00 with a count of 3 is too short for the four-byte mark and is found as UTF-16
            // LE.
            if (count >= mark.length && std::memcmp(p, mark.lead, mark.length) == 0) {
                found = mark.encoding;
                length = mark.length;
                // "+/v8-" is the UTF-7 mark with its closing shift.
                if (found == TQ_Enc_Utf7 && p[3] == 0x38 && count >= 5 && p[4] == 0x2D) length = 5;
                break;
            }
        }
    }
    if (encoding != nullptr) *encoding = found;
    return length;
}

// The simulated host keeps a twin of these byte ranges (Utf8BadRun,
// host/sim/CodePages.cpp) on purpose: its conversions are its own, as the
// real host's are.
bool IsValidUtf8(const void* bytes, UInt32 count, bool requireMultibyte)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (p == nullptr) return false;
    bool sawMultibyte = false;
    UInt32 i = 0;
    while (i < count) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        UInt32 trail = 0;
        unsigned char low = 0x80;  // range of the first continuation byte
        unsigned char high = 0xBF;
        // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF. Like a
        // stray continuation byte, they fall through to the final else.
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            // The narrowed ranges shut out what the lead byte alone cannot: E0 9F BF would be an
            // overlong U+07FF, ED A0 80 the surrogate U+D800 and F4 90 80 80 the value 0x110000.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // Checked before any trail byte is read. Since i is below count, the subtraction cannot
        // wrap.
        if (count - i - 1 < trail) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (UInt32 k = 2; k <= trail; ++k) {
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        }
        sawMultibyte = true;
        i += trail + 1;
    }
    return !requireMultibyte || sawMultibyte;
}

GSUniChar CharToUtf16(char byte, UInt32 encoding)
{
    // The length of 1 passed below makes a zero byte convert as a character instead of starting a
    // search for a terminator. A result that does not fit these two units comes back negative and
    // gives 0.
    GSUniChar units[2] = {0, 0};
    const Int32 written =
        ConvertText(encoding, &byte, 1, TQ_Enc_Utf16LE, units, sizeof(units), false);
    return written >= 2 ? units[0] : 0;
}

UInt32 GuessEncoding(const void* bytes, UInt32 count, bool sniff, UInt32 defaultEncoding,
                     UInt32* markLength)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (p == nullptr) count = 0;
    UInt32 encoding = 0;
    const UInt32 mark = DetectByteOrderMark(p, count, &encoding);
    if (markLength != nullptr) *markLength = mark;
    // A mark outranks both sniff and defaultEncoding, and may yield TQ_Enc_Other, which
    // ConvertText refuses.
    if (mark > 0) return encoding;
    if (!sniff) return defaultEncoding;

    // UTF-32 goes first as the strictest test: every group of four must stay below 0x110000.
    // UTF-16 LE "AB", 41 00 42 00, reads as 0x00420041 and fails it. An empty run has no group to
    // fail and gives UTF-32 LE.
    if (count % 4 == 0) {
        bool littleEndian = true;
        bool bigEndian = true;
        for (UInt32 i = 0; i < count; i += 4) {
            littleEndian = littleEndian && ReadUtf32(p + i, false) < 0x110000;
            bigEndian = bigEndian && p[i] == 0 && p[i + 1] <= 16;
        }
        if (littleEndian) return TQ_Enc_Utf32LE;
        if (bigEndian) return TQ_Enc_Utf32BE;
    }

    // Ratios of zero bytes at even and odd positions to the pairs in the run,
    // compared in integers: 2z/count < 0.2 is 10z < count, > 0.6 is 10z > 3count.
    UInt64 evenZeros = 0;
    UInt64 oddZeros = 0;
    for (UInt32 i = 0; i < count; ++i) {
        if (p[i] == 0) ++(i % 2 == 0 ? evenZeros : oddZeros);
    }
    const UInt64 n = count;
    // For 41 00 42 00, oddZeros is 2 and evenZeros 0: 0 < 4 and 20 > 12, so it is UTF-16 LE. This
    // has to come before the UTF-8 test, which accepts zero bytes and would claim the same run.
    if (10 * evenZeros < n && 10 * oddZeros > 3 * n) return TQ_Enc_Utf16LE;
    if (10 * oddZeros < n && 10 * evenZeros > 3 * n) return TQ_Enc_Utf16BE;

    if (IsValidUtf8(p, count, false)) return TQ_Enc_Utf8;
    return 0;
}
