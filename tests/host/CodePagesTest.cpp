/*
 * Checks the simulated host's text conversion between code pages and UTF-16, and its lower-casing
 * of single characters. Two helpers follow the usual pattern of a size query followed by the real
 * conversion, and fail the test when the two counts differ. The expected values come from
 * literals, from iconv for the Latin tables, and from round trips for long texts.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "HostSim.h"

namespace LV_TEST_UNIT {

namespace {

std::u16string Decode(UInt32 codePage, const std::string& bytes)
{
    const int size = int(bytes.size());
    // A null buffer of size 0 asks for the number of UTF-16 units needed, without writing any.
    const int needed = sim::SimMultiByteToWide(codePage, bytes.data(), size, nullptr, 0);
    // A failed query gives 0, which ends in an empty string rather than a huge allocation from a
    // negative size.
    std::u16string units(size_t(needed > 0 ? needed : 0), u'\0');
    EXPECT_EQ(sim::SimMultiByteToWide(codePage, bytes.data(), size, units.data(), needed), needed);
    return units;
}

std::string Encode(UInt32 codePage, const std::u16string& units)
{
    const int count = int(units.size());
    // The count is in UTF-16 units, so a surrogate pair counts as two, while the result is in
    // bytes.
    const int needed = sim::SimWideToMultiByte(codePage, units.data(), count, nullptr, 0);
    std::string bytes(size_t(needed > 0 ? needed : 0), '\0');
    EXPECT_EQ(sim::SimWideToMultiByte(codePage, units.data(), count, bytes.data(), needed), needed);
    return bytes;
}

}  // namespace

TEST(CodePagesTest, CharactersTheCodePageLacksBecomeTheDefaultCharacter)
{
    EXPECT_EQ(Encode(1252, u"A\u4E2D\u0100"), "A??");
    // Code page 0 acts as Windows-1252 here, where the euro sign is the byte 80.
    EXPECT_EQ(Encode(0, u"\u20AC\u4E2D"), "\x80?");
    EXPECT_EQ(Encode(20127, u"caf\u00E9"), "caf?");
    EXPECT_EQ(Encode(10000, u"\u00E9\u0101"), "\x8E?");
    EXPECT_EQ(Encode(28591, u"\u00FF\u20AC"), "\xFF?");
    // A surrogate pair is one character.
    EXPECT_EQ(Encode(1252, u"a\U0001F600b"), "a?b");
    // Unpaired surrogates cannot be written in any code page.
    EXPECT_EQ(Encode(65001,
                     u"a\xD800"
                     u"b\xDC00"),
              "a?b?");
    EXPECT_EQ(Encode(65001, u"\U0001F600"), "\xF0\x9F\x98\x80");
    // The lone surrogate turns into a plain question mark. U+00E9 is then written in UTF-7 as
    // base64 of its 16 bits: 000000 001110 100100 with two padding bits gives "AOk", between "+"
    // and "-".
    EXPECT_EQ(Encode(65000, u"\xDC00\u00E9"), "?+AOk-");
    EXPECT_EQ(Encode(1252, u"\xD800"), "?");
}

TEST(CodePagesTest, UndefinedSingleBytesKeepTheirValue)
{
    // Windows-1252 assigns no characters to these five bytes, so they map to the code points of
    // the same number and back.
    const std::string holes = "\x81\x8D\x8F\x90\x9D";
    const std::u16string units = u"\u0081\u008D\u008F\u0090\u009D";
    EXPECT_EQ(Decode(1252, holes), units);
    EXPECT_EQ(Encode(1252, units), holes);
    EXPECT_EQ(Decode(0, "\x80\x81\xE9"), u"\u20AC\u0081\u00E9");
    // US-ASCII reads its upper half the same way but cannot write it back.
    EXPECT_EQ(Decode(20127, "a\xE9"), u"a\u00E9");
    EXPECT_EQ(Encode(20127, u"\u0081"), "?");
}

// The built-in Latin-1 tables against iconv's: every byte decodes as iconv
// reads it (a byte iconv leaves undefined keeps its value) and encodes back.
TEST(CodePagesTest, LatinSingleBytesReadAsIconvReadsThem)
{
    const struct {
        UInt32 codePage;
        const char* name;
    } cases[] = {{1252, "WINDOWS-1252"}, {0, "WINDOWS-1252"}, {28591, "ISO-8859-1"}};
    for (const auto& c : cases) {
        // Naming the byte order keeps iconv from writing a byte order mark, so one character gives
        // exactly two bytes.
        iconv_t cd = iconv_open("UTF-16LE", c.name);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << c.name;
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            unsigned char out[4];
            char* inPtr = &in;
            size_t inLeft = 1;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t outLeft = sizeof out;
            // Resets the converter, so that a byte it rejected leaves no state behind for the next
            // one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
                                 sizeof out - outLeft == 2;
            // The low byte comes first: for the euro sign, AC and 20 join to 20AC.
            const char16_t expected = defined ? char16_t(out[0] | (out[1] << 8)) : char16_t(byte);
            const std::string bytes(1, in);
            EXPECT_EQ(Decode(c.codePage, bytes), std::u16string(1, expected))
                << c.codePage << " byte " << byte;
            EXPECT_EQ(Encode(c.codePage, std::u16string(1, expected)), bytes)
                << c.codePage << " byte " << byte;
        }
        iconv_close(cd);
    }
}

TEST(CodePagesTest, IllFormedUtf8BecomesReplacementCharacters)
{
    struct Case {
        std::string bytes;
        std::u16string units;
    };
    // A valid start that breaks off gives one replacement in all, while bytes that can never form
    // a sequence give one each. ED may not be followed by A0, so the encoded surrogate gives
    // three. Some literals are split because a hex escape would swallow a following "b" or similar
    // digit.
    const Case cases[] = {
        {"a\xE2\x82"
         "b",
         u"a\uFFFDb"},                            // cut sequence: one replacement
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"x\xF0\x9F\x98", u"x\uFFFD"},  // cut by the end
        {"\xFF"
         "\xC3\xA9",
         u"\uFFFD\u00E9"},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(65001, c.bytes), c.units);
}

TEST(CodePagesTest, SizesAndFailures)
{
    const char* text = "abc";
    char16_t units[3];
    EXPECT_EQ(sim::SimMultiByteToWide(65001, text, 3, nullptr, 0), 3);
    // A buffer that is too small gives 0, not the count of units that would fit.
    EXPECT_EQ(sim::SimMultiByteToWide(65001, text, 3, units, 2), 0);
    EXPECT_EQ(sim::SimMultiByteToWide(1252, text, 3, units, 2), 0);
    // An unsupported code page also gives 0, even for plain ASCII text.
    EXPECT_EQ(sim::SimMultiByteToWide(932, text, 3, nullptr, 0), 0);
    EXPECT_EQ(sim::SimMultiByteToWide(65001, text, 0, nullptr, 0), 0);
    EXPECT_EQ(sim::SimMultiByteToWide(65001, nullptr, 3, nullptr, 0), 0);
    char bytes[8];
    // The five bytes are "+AOk-", so the buffer of four below is one short.
    EXPECT_EQ(sim::SimWideToMultiByte(65000, u"\u00E9", 1, nullptr, 0), 5);
    EXPECT_EQ(sim::SimWideToMultiByte(65000, u"\u00E9", 1, bytes, 4), 0);
    EXPECT_EQ(sim::SimWideToMultiByte(1251, u"a", 1, bytes, 8), 0);
    EXPECT_EQ(sim::SimWideToMultiByte(65001, u"a", 0, bytes, 8), 0);
}

TEST(CodePagesTest, LongTextsRunThroughSeveralIconvRounds)
{
    std::u16string units;
    // Each round adds four units, one of them half of a pair at either side of any cut, so 20000
    // units come together. In UTF-8 a round takes 2 + 4 + 1 bytes, 35000 in total.
    for (int i = 0; i < 5000; ++i) units += u"\u00E9\U0001F600a";
    for (UInt32 codePage : {65001u, 65000u}) {
        SCOPED_TRACE(codePage);
        const std::string bytes = Encode(codePage, units);
        EXPECT_GT(bytes.size(), 20000u);
        EXPECT_EQ(Decode(codePage, bytes), units);
    }
}

TEST(CodePagesTest, LowerCase)
{
    // Besides plain letters the pairs hold the exceptions: U+00D7 is a sign among letters and
    // stays, U+03A2 is unassigned and stays, U+0130 becomes a plain i, and U+0178 and U+04C0 do
    // not follow the offset of their neighbours.
    const std::pair<char16_t, char16_t> cases[] = {
        {u'A', u'a'},           {u'Z', u'z'},           {u'a', u'a'},
        {u'@', u'@'},           {u'\u00C0', u'\u00E0'}, {u'\u00D7', u'\u00D7'},
        {u'\u00DE', u'\u00FE'}, {u'\u00DF', u'\u00DF'}, {u'\u0100', u'\u0101'},
        {u'\u0101', u'\u0101'}, {u'\u0130', u'i'},      {u'\u0139', u'\u013A'},
        {u'\u014A', u'\u014B'}, {u'\u0178', u'\u00FF'}, {u'\u017D', u'\u017E'},
        {u'\u0386', u'\u03AC'}, {u'\u0388', u'\u03AD'}, {u'\u038F', u'\u03CE'},
        {u'\u0391', u'\u03B1'}, {u'\u03A2', u'\u03A2'}, {u'\u03A3', u'\u03C3'},
        {u'\u0401', u'\u0451'}, {u'\u0410', u'\u0430'}, {u'\u042F', u'\u044F'},
        {u'\u0460', u'\u0461'}, {u'\u04C0', u'\u04CF'}, {u'\u04C1', u'\u04C2'},
        {u'\u04D0', u'\u04D1'}, {u'\u4E2D', u'\u4E2D'},
    };
    for (auto [upper, lower] : cases) EXPECT_EQ(sim::SimLowerChar(upper), lower) << int(upper);
}

}  // namespace LV_TEST_UNIT
