/*
 * Checks the conversion between text encodings and the functions that recognise an encoding from
 * marks or content. Conversions mostly run through Convert, which asks for the size first, then
 * converts into a buffer of that size with guard bytes behind it and hands back the bytes. UTF-16
 * little-endian serves as the common form, with Utf16Bytes turning literals into it. Results are
 * byte counts when they are zero or more and error codes when negative, so tests look at the
 * number as well as the bytes. The detection tests copy their input into buffers of its own size,
 * so that reading too far can be noticed.
 */
#include "foundation/TextEncoding.h"

#include <cstring>
#include <string>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

using Bytes = std::vector<unsigned char>;

// Splits each unit low byte first whatever the byte order of the machine, so 0x20AC becomes AC 20,
// as TQ_Enc_Utf16LE lays it out.
Bytes Utf16Bytes(const std::u16string& text)
{
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// Converts the way the string type does: a size query, then into a buffer of
// exactly that size. Returns the bytes, or sets result to the error.
Bytes Convert(UInt32 from, const Bytes& source, UInt32 to, bool terminate, Int32* result)
{
    const UInt32 length = static_cast<UInt32>(source.size());
    // A null target makes this a size query: nothing is written and the bytes needed are returned,
    // with the terminator if one is asked for.
    const Int32 needed = ConvertText(from, source.data(), length, to, nullptr, 0, terminate);
    *result = needed;
    // An error and a conversion to nothing both return an empty vector; only the result, negative
    // or 0, tells them apart.
    if (needed < 0) return {};
    // The eight extra bytes catch writes past the end. They also keep the pointer non-null when 0
    // bytes are needed, which would otherwise turn the second call into another size query.
    Bytes target(static_cast<size_t>(needed) + 8, 0xCC);
    *result =
        ConvertText(from, source.data(), length, to, target.data(), UInt32(needed), terminate);
    EXPECT_EQ(*result, needed);
    EXPECT_EQ(target[needed], 0xCC) << "wrote past the size it asked for";
    // Drops the guard bytes so that callers compare converted bytes only.
    target.resize(static_cast<size_t>(needed));
    return target;
}

}  // namespace

class TextEncodingTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

// A pair that must convert without loss in both directions, so text may only hold characters that
// the encoding can represent.
struct EncodedText {
    UInt32 encoding;
    std::u16string text;
    Bytes bytes;
};

TEST_F(TextEncodingTest, EveryEncodingConvertsBothWays)
{
    // One character for each UTF-8 length, 1 + 2 + 3 + 4 = 10 bytes. The last one takes two UTF-16
    // units, which also tests surrogate pairs.
    const std::u16string mixed = u"A\u00E9\u20AC\U0001F600";
    // The byte 0x80 tells the single-byte sets apart: it is the euro sign in Windows-1252 but the
    // control character U+0080 in Latin-1, while Mac Roman has the euro at 0xDB.
    const EncodedText cases[] = {
        {TQ_Enc_Ansi, u"A\u20AC\u00E9", {0x41, 0x80, 0xE9}},
        {50, u"A\u20AC\u00E9", {0x41, 0x80, 0xE9}},  // unknown ids convert as ANSI
        {TQ_Enc_Windows1252, u"A\u20AC\u00E9", {0x41, 0x80, 0xE9}},
        {TQ_Enc_Latin1, u"A\u00E9\u00FF\u0080", {0x41, 0xE9, 0xFF, 0x80}},
        {TQ_Enc_UsAscii, u"Az~", {0x41, 0x7A, 0x7E}},
        {TQ_Enc_MacRoman, u"A\u00E9\u20AC", {0x41, 0x8E, 0xDB}},
        {TQ_Enc_Utf7, mixed, Text("A+AOkgrNg93gA-")},
        {TQ_Enc_Utf8, mixed, {0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}},
        {TQ_Enc_Utf16LE, mixed, {0x41, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}},
        {TQ_Enc_Utf16BE, mixed, {0, 0x41, 0, 0xE9, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}},
        {TQ_Enc_Utf32LE,
         mixed,
         {0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0xAC, 0x20, 0, 0, 0x00, 0xF6, 0x01, 0}},
        {TQ_Enc_Utf32BE,
         mixed,
         {0, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0x20, 0xAC, 0, 0x01, 0xF6, 0x00}},
    };
    for (const EncodedText& c : cases) {
        SCOPED_TRACE(c.encoding);
        Int32 result = 0;
        EXPECT_EQ(Convert(c.encoding, c.bytes, TQ_Enc_Utf16LE, false, &result), Utf16Bytes(c.text));
        // The result counts bytes, not units: the five units of the mixed text give 10.
        EXPECT_EQ(result, Int32(c.text.size() * 2));
        EXPECT_EQ(Convert(TQ_Enc_Utf16LE, Utf16Bytes(c.text), c.encoding, false, &result), c.bytes);
        EXPECT_EQ(result, Int32(c.bytes.size()));

        // Terminated: the terminator is the target's unit width.
        const UInt32 width = c.encoding == 12 || c.encoding == 13   ? 2
                             : c.encoding == 14 || c.encoding == 15 ? 4
                                                                    : 1;
        Bytes terminated = c.bytes;
        terminated.insert(terminated.end(), width, 0);
        EXPECT_EQ(Convert(TQ_Enc_Utf16LE, Utf16Bytes(c.text), c.encoding, true, &result),
                  terminated);
        // And read back up to that terminator.
        Bytes text = Utf16Bytes(c.text);
        text.insert(text.end(), 2, 0);
        std::vector<unsigned char> out(text.size());
        // The source length 0 means up to the terminator, and the terminator counts in the result.
        // The mixed text in UTF-32 is 16 bytes and 4 zeros, and comes back as 10 + 2 = 12 bytes,
        // exactly the size of out.
        EXPECT_EQ(ConvertText(c.encoding, terminated.data(), 0, TQ_Enc_Utf16LE, out.data(),
                              UInt32(out.size()), true),
                  Int32(text.size()));
        EXPECT_EQ(out, text);
    }
}

TEST_F(TextEncodingTest, TargetTooSmallWritesNothing)
{
    const Bytes source = Text("abc");
    const UInt32 targets[] = {TQ_Enc_Utf8, TQ_Enc_Utf16LE, TQ_Enc_Utf16BE, TQ_Enc_Utf32LE,
                              TQ_Enc_Utf32BE};
    for (UInt32 target : targets) {
        SCOPED_TRACE(target);
        const Int32 needed = ConvertText(TQ_Enc_Utf8, source.data(), 3, target, nullptr, 0, true);
        ASSERT_GT(needed, 0);
        Bytes buffer(static_cast<size_t>(needed), 0xCC);
        // One byte short must be refused before anything is written; the 0xCC filling would show a
        // partly written text.
        EXPECT_EQ(ConvertText(TQ_Enc_Utf8, source.data(), 3, target, buffer.data(),
                              UInt32(needed - 1), true),
                  TQ_ConvTargetTooSmall);
        EXPECT_EQ(buffer, Bytes(static_cast<size_t>(needed), 0xCC));
        // Without the terminator the same buffer size is enough.
        EXPECT_GT(ConvertText(TQ_Enc_Utf8, source.data(), 3, target, buffer.data(),
                              UInt32(needed - 1), false),
                  0);
    }
}

TEST_F(TextEncodingTest, EmptyTerminatedSourceGivesOnlyTheTerminator)
{
    // Four zeros, because the widest source tried here reads a four-byte terminator.
    const unsigned char zeros[4] = {0, 0, 0, 0};
    struct Case {
        UInt32 target;
        Int32 width;
    };
    for (Case c : {Case{TQ_Enc_Utf16LE, 2}, Case{TQ_Enc_Utf32BE, 4}, Case{TQ_Enc_Utf8, 1}}) {
        SCOPED_TRACE(c.target);
        for (UInt32 source :
             {UInt32(TQ_Enc_Ansi), UInt32(TQ_Enc_Utf16BE), UInt32(TQ_Enc_Utf32LE)}) {
            // 0 is a valid result for an empty text and not an error; errors are negative.
            EXPECT_EQ(ConvertText(source, zeros, 0, c.target, nullptr, 0, false), 0);
            EXPECT_EQ(ConvertText(source, zeros, 0, c.target, nullptr, 0, true), c.width);
        }
        unsigned char out[4] = {1, 1, 1, 1};
        // For UTF-8 the size passed here is 0. With a non-null target this counts as a buffer that
        // is too small and not as a size query.
        EXPECT_EQ(ConvertText(TQ_Enc_Utf8, zeros, 0, c.target, out, UInt32(c.width - 1), true),
                  TQ_ConvTargetTooSmall);
        EXPECT_EQ(ConvertText(TQ_Enc_Utf8, zeros, 0, c.target, out, 4, true), c.width);
        // Bytes behind the terminator must still hold the 1 they began with, which also shows that
        // the refused call before wrote nothing.
        for (Int32 i = 0; i < 4; ++i) EXPECT_EQ(out[i], i < c.width ? 0 : 1);
    }
}

TEST_F(TextEncodingTest, TerminatedSourcesStopAtTheirOwnUnitWidth)
{
    // "a" then a 0 byte that is no terminator in the wider encodings.
    const unsigned char utf16[] = {'a', 0, 0, 'b', 0, 0};
    // Taken four bytes at a time this is 0x61, 0x6200 and the terminator. The UTF-16 array gives
    // the same two characters in two-byte steps: 61 00, 00 62, 00 00.
    const unsigned char utf32[] = {'a', 0, 0, 0, 0, 'b', 0, 0, 0, 0, 0, 0};
    char16_t out[4] = {};
    EXPECT_EQ(ConvertText(TQ_Enc_Utf16LE, utf16, 0, TQ_Enc_Utf16LE, out, sizeof(out), false), 4);
    // The length is given because no terminator was requested, so out need not have one.
    EXPECT_EQ(std::u16string(out, 2), u"a\u6200");
    EXPECT_EQ(ConvertText(TQ_Enc_Utf32LE, utf32, 0, TQ_Enc_Utf16LE, out, sizeof(out), false), 4);
    EXPECT_EQ(std::u16string(out, 2), std::u16string(u"a\u6200"));
    // With one-byte units the same array ends at its second byte, leaving just "a", two bytes in
    // UTF-16.
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, utf16, 0, TQ_Enc_Utf16LE, out, sizeof(out), false), 2);
}

TEST_F(TextEncodingTest, CountedSourcesReadWholeUnitsOnly)
{
    // Trailing odd bytes are ignored rather than read past the run; zero units
    // inside a counted run are kept.
    const unsigned char utf16[] = {'a', 0, 0, 0, 'b'};
    Int32 result = 0;
    // Five bytes are two whole units, 'a' and a zero, and the fifth byte is dropped. The zero
    // stays because the length is given and no terminator is looked for.
    EXPECT_EQ(Convert(TQ_Enc_Utf16LE, Bytes(utf16, utf16 + 5), TQ_Enc_Utf8, false, &result),
              Bytes({'a', 0}));
    EXPECT_EQ(Convert(TQ_Enc_Utf16BE, Bytes(utf16, utf16 + 1), TQ_Enc_Utf8, false, &result),
              Bytes());
    EXPECT_EQ(result, 0);
    const Bytes utf32 = {'a', 0, 0, 0, 0, 0, 0, 0, 'b', 0, 0};
    EXPECT_EQ(Convert(TQ_Enc_Utf32LE, utf32, TQ_Enc_Utf8, false, &result), Bytes({'a', 0}));
    // Three bytes hold no complete UTF-32 unit, so the two zero bytes of the terminator are all
    // that comes out.
    EXPECT_EQ(Convert(TQ_Enc_Utf32LE, Bytes(3, 'x'), TQ_Enc_Utf16LE, true, &result), Bytes(2, 0));

    // A UTF-16 run at an odd address converts like an aligned one.
    unsigned char shifted[7] = {0xFF, 'h', 0, 'i', 0, 0, 0};
    char out[3] = {};
    EXPECT_EQ(ConvertText(TQ_Enc_Utf16LE, shifted + 1, 0, TQ_Enc_Utf8, out, 3, true), 3);
    EXPECT_STREQ(out, "hi");
}

TEST_F(TextEncodingTest, Utf32OutOfRangeValuesBecomeReplacementCharacters)
{
    // In little-endian order these are 0xD800, 0xDFFF, 0x110000, 0x10FFFF and 0x42. The first two
    // are surrogates and the third lies past the last code point, so they are replaced. 0x10FFFF
    // is the highest valid value and becomes a surrogate pair.
    const Bytes source = {0x00, 0xD8, 0,    0,    0xFF, 0xDF, 0,    0, 0x00, 0x00,
                          0x11, 0,    0xFF, 0xFF, 0x10, 0,    0x42, 0, 0,    0};
    Int32 result = 0;
    EXPECT_EQ(Convert(TQ_Enc_Utf32LE, source, TQ_Enc_Utf16LE, false, &result),
              Utf16Bytes(u"\uFFFD\uFFFD\uFFFD\U0010FFFFB"));
}

TEST_F(TextEncodingTest, UnpairedSurrogatesIntoUtf32)
{
    Int32 result = 0;
    // A high surrogate that ends the run cannot be completed.
    EXPECT_TRUE(
        Convert(TQ_Enc_Utf16LE, Utf16Bytes(u"a\xD83D"), TQ_Enc_Utf32LE, true, &result).empty());
    // The size query fails already, so Convert returns before it allocates a target.
    EXPECT_EQ(result, TQ_ConvFailed);
    // The zero behind the high surrogate is the end of the text and cannot serve as its second
    // half, so this fails like the counted run.
    const char16_t terminated[] = {u'a', 0xD83D, 0};
    EXPECT_EQ(ConvertText(TQ_Enc_Utf16LE, terminated, 0, TQ_Enc_Utf32BE, nullptr, 0, true),
              TQ_ConvFailed);
    // Elsewhere an unpaired surrogate becomes U+FFFD, never an invalid value.
    EXPECT_EQ(
        Convert(TQ_Enc_Utf16LE, Utf16Bytes(u"\xD83Dx\xDC00y"), TQ_Enc_Utf32LE, false, &result),
        Bytes({0xFD, 0xFF, 0, 0, 'x', 0, 0, 0, 0xFD, 0xFF, 0, 0, 'y', 0, 0, 0}));
}

TEST_F(TextEncodingTest, NegativeResults)
{
    unsigned char out[4] = {7, 7, 7, 7};
    // A null source still leaves a zero in the first byte if there is a target with room, so a
    // caller that ignores the error reads an empty byte string. Only that one byte is written,
    // even for a UTF-16 target.
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, nullptr, 3, TQ_Enc_Utf16LE, out, 4, true),
              TQ_ConvNullSource);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 7);
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, nullptr, 3, TQ_Enc_Utf16LE, nullptr, 0, true),
              TQ_ConvNullSource);
    out[0] = 7;
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, nullptr, 3, TQ_Enc_Utf16LE, out, 0, true),
              TQ_ConvNullSource);
    EXPECT_EQ(out[0], 7) << "a zero-sized target is not written";

    const char* text = "abc";
    // 0 is refused both as source and as target, unlike an unknown id such as 50, which converts
    // as ANSI.
    EXPECT_EQ(ConvertText(0, text, 3, TQ_Enc_Utf8, nullptr, 0, true), TQ_ConvBadSource);
    EXPECT_EQ(ConvertText(TQ_Enc_Other, text, 3, TQ_Enc_Utf8, nullptr, 0, true), TQ_ConvBadSource);
    // With both sides unusable the source is reported, so it is checked first.
    EXPECT_EQ(ConvertText(TQ_Enc_Other, text, 3, TQ_Enc_Other, nullptr, 0, true), TQ_ConvBadSource);
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, text, 3, TQ_Enc_Other, nullptr, 0, true), TQ_ConvBadTarget);
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, text, 3, 0, nullptr, 0, true), TQ_ConvBadTarget);
}

TEST_F(TextEncodingTest, FailedTemporaryCopyFailsTheConversion)
{
    const char* text = "abc";
    host.Mem().FailNthAllocation(1);
    // Even a size query takes a temporary block from the host, so it can fail for lack of memory
    // and its result has to be checked too.
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, text, 3, TQ_Enc_Utf16LE, nullptr, 0, false), TQ_ConvFailed);
    // The armed failure hits one allocation only; the same call now succeeds with three units, 6
    // bytes.
    EXPECT_EQ(ConvertText(TQ_Enc_Utf8, text, 3, TQ_Enc_Utf16LE, nullptr, 0, false), 6);
}

TEST_F(TextEncodingTest, ByteOrderMarks)
{
    struct Case {
        Bytes bytes;
        // Bytes to skip, 0 if there is no complete mark.
        UInt32 length;
        UInt32 encoding;
    };
    // The longest mark wins: FF FE 00 00 is UTF-32 and not UTF-16 followed by a zero unit, but
    // with only three bytes it can be no more than UTF-16. In the UTF-7 marks a following 0x2D
    // belongs to the mark after 0x38 and not after 0x39.
    const Case cases[] = {
        {{0xFE, 0xFF}, 2, TQ_Enc_Utf16BE},
        {{0xFE}, 0, 0},
        {{0xFF, 0xFE, 0x00, 0x00}, 4, TQ_Enc_Utf32LE},
        {{0xFF, 0xFE, 0x00, 0x00, 'x'}, 4, TQ_Enc_Utf32LE},
        {{0xFF, 0xFE, 0x00}, 2, TQ_Enc_Utf16LE},
        {{0xFF, 0xFE, 'a', 0x00}, 2, TQ_Enc_Utf16LE},
        {{0xEF, 0xBB, 0xBF, 'a'}, 3, TQ_Enc_Utf8},
        {{0xEF, 0xBB}, 0, 0},
        {{0xF7, 0x64, 0x4C}, 3, TQ_Enc_Other},
        {{0x0E, 0xFE, 0xFF}, 3, TQ_Enc_Other},
        {{0xFB, 0xEE, 0x28}, 3, TQ_Enc_Other},
        {{0x2B, 0x2F, 0x76, 0x38}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x38, 0x2D}, 5, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x39, 0x2D}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x2B}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x2F}, 4, TQ_Enc_Utf7},
        {{0x2B, 0x2F, 0x76, 0x41}, 0, 0},
        {{0x2B, 0x2F, 0x76}, 0, 0},
        {{0x00, 0x00, 0xFE, 0xFF}, 4, TQ_Enc_Utf32BE},
        {{0x00, 0x00, 0xFE}, 0, 0},
        {{0xDD, 0x73, 0x66, 0x73}, 4, TQ_Enc_Other},
        {{0x84, 0x31, 0x95, 0x33}, 4, TQ_Enc_Other},
        {{0x84, 0x31, 0x95}, 0, 0},
        {{'a', 'b', 'c'}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        // Copied to a buffer of exactly the count so a read past it shows.
        std::vector<unsigned char> exact(c.bytes);
        // A value no row expects, so the test notices if the function leaves it unset when it
        // finds no mark.
        UInt32 encoding = 99;
        EXPECT_EQ(DetectByteOrderMark(exact.data(), UInt32(exact.size()), &encoding), c.length);
        EXPECT_EQ(encoding, c.encoding);
    }
    UInt32 encoding = 99;
    // A null pointer is not read although the count says 4, and the encoding is still set to 0.
    EXPECT_EQ(DetectByteOrderMark(nullptr, 4, &encoding), 0u);
    EXPECT_EQ(encoding, 0u);
    const unsigned char mark[] = {0xFF, 0xFE, 0, 0};
    EXPECT_EQ(DetectByteOrderMark(mark, 4, nullptr), 4u);
}

TEST_F(TextEncodingTest, Utf8Validity)
{
    struct Case {
        Bytes bytes;
        bool valid;
        bool multibyte;  // valid even when a multi-byte sequence is required
    };
    // Some lead bytes narrow the range of the second byte. E0 9F 80 would be U+07C0, which fits in
    // two bytes; ED A0 80 would be the surrogate U+D800; F0 8F BF BF would be U+FFFF, which fits
    // in three; F4 90 80 80 would be U+110000.
    const Case cases[] = {
        {{'a', 0x7F, 0x00}, true, false},
        {{0xC2, 0x80}, true, true},
        {{0xDF, 0xBF}, true, true},
        {{0xC0, 0x80}, false, false},  // overlong
        {{0xC1, 0xBF}, false, false},
        {{0xC2, 0x7F}, false, false},
        {{0xC2, 0xC0}, false, false},
        {{0x80}, false, false},  // stray continuation
        {{0xE0, 0xA0, 0x80}, true, true},
        {{0xE0, 0x9F, 0x80}, false, false},
        {{0xE1, 0x80, 0x80}, true, true},
        {{0xEC, 0xBF, 0xBF}, true, true},
        {{0xED, 0x9F, 0xBF}, true, true},
        {{0xED, 0xA0, 0x80}, false, false},  // surrogate
        {{0xEE, 0x80, 0x80}, true, true},
        {{0xEF, 0xBF, 0xBF}, true, true},
        {{0xE1, 0x80, 0x7F}, false, false},
        {{0xF0, 0x90, 0x80, 0x80}, true, true},
        {{0xF0, 0x8F, 0xBF, 0xBF}, false, false},
        {{0xF1, 0x80, 0x80, 0x80}, true, true},
        {{0xF3, 0xBF, 0xBF, 0xBF}, true, true},
        {{0xF4, 0x8F, 0xBF, 0xBF}, true, true},
        {{0xF4, 0x90, 0x80, 0x80}, false, false},  // past U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, false, false},
        {{0xFF}, false, false},
        {{'a', 0xC3}, false, false},  // cut by the end of the run
        {{0xE2, 0x82}, false, false},
        {{0xF0, 0x9F, 0x98}, false, false},
        {{'a', 0xC3, 0xA9, 'b'}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        std::vector<unsigned char> exact(c.bytes);
        EXPECT_EQ(IsValidUtf8(exact.data(), UInt32(exact.size()), false), c.valid);
        // With the flag set, pure ASCII is rejected although it is valid UTF-8: a caller can so
        // demand positive evidence. Zero bytes count as ordinary ASCII.
        EXPECT_EQ(IsValidUtf8(exact.data(), UInt32(exact.size()), true), c.multibyte);
    }
    // No bytes are valid text but contain no multi-byte sequence, and a null pointer is invalid
    // even with a count of 0.
    EXPECT_TRUE(IsValidUtf8("", 0, false));
    EXPECT_FALSE(IsValidUtf8("", 0, true));
    EXPECT_FALSE(IsValidUtf8(nullptr, 0, false));
}

TEST_F(TextEncodingTest, GuessedEncodings)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool sniff;
        UInt32 encoding;
        UInt32 mark;
    };
    // A mark decides first, and without one and without sniffing the default is returned. UTF-32
    // needs each four-byte value to stay within U+10FFFF: 00 61 00 62 read big-endian is 0x610062,
    // far too large, so that row is UTF-16. Empty input contradicts nothing and so ends as UTF-32
    // LE.
    const Case cases[] = {
        {"mark decides over sniffing", {0xEF, 0xBB, 0xBF, 'a', 0}, true, TQ_Enc_Utf8, 3},
        {"mark of no convertible encoding", {0xDD, 0x73, 0x66, 0x73}, true, TQ_Enc_Other, 4},
        {"mark without sniffing", {0xFE, 0xFF, 0, 'a'}, false, TQ_Enc_Utf16BE, 2},
        {"no mark, no sniffing", {'a', 0, 'b', 0}, false, TQ_Enc_MacRoman, 0},
        {"empty", {}, true, TQ_Enc_Utf32LE, 0},
        {"UTF-32 LE", {'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0x00}, true, TQ_Enc_Utf32LE, 0},
        {"UTF-32 BE", {0, 0, 0, 'a', 0, 0x10, 0xFF, 0xFF}, true, TQ_Enc_Utf32BE, 0},
        {"UTF-16 BE in whole 4-byte groups", {0, 'a', 0, 'b'}, true, TQ_Enc_Utf16BE, 0},
        {"past the 16 planes, neither UTF-32", {0, 0, 0, 'a', 0, 0x11, 0, 0}, true, TQ_Enc_Utf8, 0},
        {"UTF-16 LE", {'a', 0, 'b', 0, 'c', 0, 'd', 0}, true, TQ_Enc_Utf16LE, 0},
        {"UTF-16 LE, odd count", {'a', 0, 'b', 0, 'c'}, true, TQ_Enc_Utf16LE, 0},
        {"UTF-16 BE", {0, 'a', 0, 'b', 0, 'c', 0xD8, 0x3D, 0}, true, TQ_Enc_Utf16BE, 0},
        {"too few zeros for UTF-16", {'a', 0, 'b', 0xE9, 'd', 0, 'e'}, true, 0, 0},
        {"UTF-8", {'a', 0xC3, 0xA9, 'b', 'c'}, true, TQ_Enc_Utf8, 0},
        {"ASCII", {'a', 'b', 'c'}, true, TQ_Enc_Utf8, 0},
        {"ANSI", {'a', 0xE9, 'b'}, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> exact(c.bytes);
        UInt32 mark = 99;
        EXPECT_EQ(
            GuessEncoding(exact.data(), UInt32(exact.size()), c.sniff, TQ_Enc_MacRoman, &mark),
            c.encoding);
        EXPECT_EQ(mark, c.mark);
    }
    UInt32 mark = 99;
    EXPECT_EQ(GuessEncoding(nullptr, 8, false, TQ_Enc_Utf8, &mark), UInt32(TQ_Enc_Utf8));
    EXPECT_EQ(mark, 0u);
    // Null is handled like empty input whatever the count, and the pointer for the mark length may
    // be left out.
    EXPECT_EQ(GuessEncoding(nullptr, 8, true, TQ_Enc_Utf8, nullptr), UInt32(TQ_Enc_Utf32LE));
}

TEST_F(TextEncodingTest, GuessedAnsiTextConvertsAsTheSystemCodePage)
{
    const Bytes bytes = {'c', 'a', 'f', 0xE9, 0x80};
    const UInt32 guess =
        GuessEncoding(bytes.data(), UInt32(bytes.size()), true, TQ_Enc_Utf8, nullptr);
    // 0xE9 announces two continuation bytes but only 0x80 follows, so this is not UTF-8. The 0
    // returned cannot be passed to ConvertText, which rejects it; the caller has to choose
    // TQ_Enc_Ansi itself, as below.
    ASSERT_EQ(guess, 0u);
    Int32 result = 0;
    EXPECT_EQ(Convert(TQ_Enc_Ansi, bytes, TQ_Enc_Utf16LE, false, &result),
              Utf16Bytes(u"caf\u00E9\u20AC"));
}

TEST_F(TextEncodingTest, CodePages)
{
    // Ids without a code page of their own give 0, and that includes the gaps just beside the
    // known ranges, such as 16 and 104.
    const std::pair<UInt32, UInt32> cases[] = {
        {0, 0},       {1, 0},       {2, 0},      {10, 65000},  {11, 65001},
        {12, 1200},   {13, 1201},   {14, 12000}, {15, 12001},  {16, 0},
        {100, 20127}, {101, 10000}, {102, 1252}, {103, 28591}, {104, 0},
    };
    for (auto [encoding, codePage] : cases) EXPECT_EQ(EncodingToCodePage(encoding), codePage);
}

TEST_F(TextEncodingTest, SingleBytesToUtf16)
{
    EXPECT_EQ(CharToUtf16('A', TQ_Enc_Utf8), u'A');
    // Where char is signed this value is negative; it has to be taken as the byte 0x80 and not
    // widened to 0xFF80.
    EXPECT_EQ(CharToUtf16(char(0x80), TQ_Enc_Ansi), u'\u20AC');
    EXPECT_EQ(CharToUtf16(char(0x80), TQ_Enc_Latin1), u'\u0080');
    EXPECT_EQ(CharToUtf16(char(0xDB), TQ_Enc_MacRoman), u'\u20AC');
    // Alone, 0xE9 is only the start of a UTF-8 sequence, so it gives the replacement character.
    // The 0 in the rows below means instead that the encoding has no single-byte characters or
    // cannot be converted.
    EXPECT_EQ(CharToUtf16(char(0xE9), TQ_Enc_Utf8), u'\uFFFD');
    EXPECT_EQ(CharToUtf16('A', TQ_Enc_Utf16LE), 0);  // half a unit
    EXPECT_EQ(CharToUtf16('A', TQ_Enc_Utf32BE), 0);
    EXPECT_EQ(CharToUtf16('A', TQ_Enc_Other), 0);
}

}  // namespace LV_TEST_UNIT
