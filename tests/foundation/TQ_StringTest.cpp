/*
 * Checks a string class and its free text helpers (joining, number parsing, number formatting,
 * byte conversion) mostly against tables of inputs and expected results. A row goes in through S,
 * which builds a string from ANSI text, and comes out through Show, so null and empty strings stay
 * distinguishable on both sides of a comparison. The fixture supplies a host with its own memory
 * manager and ends each of its tests with a leak check, so a test has to free the byte buffers it
 * is handed. The failure tests arm that same manager to refuse a chosen allocation and must disarm
 * it before going on. The last test runs without the fixture to see what happens when no host
 * memory is there.
 */
#include "foundation/TQ_String.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "TestData.h"

namespace LV_TEST_UNIT {

namespace {

// In the tables below this marks the null string, as opposed to "" for the empty one; S and Expect
// both accept it.
constexpr const char* kNull = nullptr;

// A string from an ANSI text; nullptr gives the null string.
TQ_String S(const char* text)
{
    return TQ_String(text, TQ_Enc_Ansi);
}

// The text as UTF-8, "<null>" for the null string.
std::string Show(const TQ_String& s)
{
    // The null test has to come first: a null string converts to an empty host string, so without
    // it null and empty would look alike.
    return s.IsNull() ? "<null>" : s.ToUniString().ToUtf8();
}

// The counterpart of Show for expected values: a nullptr in a table becomes the same "<null>"
// mark. It also keeps nullptr away from the std::string constructor, where it would be undefined
// behaviour.
std::string Expect(const char* text)
{
    return text == nullptr ? "<null>" : text;
}

std::string Bytes(const TQ_ByteText& text)
{
    // Built from the count and not up to the first zero, because UTF-16 and UTF-32 texts hold zero
    // bytes and the terminator is part of what the tests compare.
    return text.bytes == nullptr ? std::string() : std::string(text.bytes, text.count);
}

}  // namespace

class TQ_StringTest : public HostTest {
protected:
    // Runs after the test body has returned, when its local strings are already destroyed. What
    // can still be outstanding then are raw buffers that the body did not free, or blocks the
    // string code lost.
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(TQ_StringTest, NullStringAndEmptyTextAreDistinctStates)
{
    TQ_String none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.Capacity(), 0u);

    TQ_String empty = S("");
    ASSERT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Length(), 0u);
    // Capacity counts the terminator as well: 0 for the null string, 1 for the empty text, 4 for
    // "abc".
    EXPECT_EQ(empty.Capacity(), 1u);
    EXPECT_EQ(empty.Units()[0], 0);

    EXPECT_TRUE(S(nullptr).IsNull());
    // Null sorts before empty, so the two differ under Compare too, while two nulls count as
    // equal.
    EXPECT_EQ(none.Compare(empty), -1);
    EXPECT_EQ(empty.Compare(none), 1);
    EXPECT_EQ(none.Compare(none), 0);
    EXPECT_EQ(none.CompareNoCase(empty), -1);

    // Clear leaves a usable null string.
    empty.Clear();
    EXPECT_TRUE(empty.IsNull());
    EXPECT_TRUE(empty.AssignAnsi("again"));
    EXPECT_EQ(Show(empty), "again");
}

TEST_F(TQ_StringTest, CopiesAreDeepAndHostStringsCrossBothWays)
{
    TQ_String a = S("abc");
    TQ_String b(a);
    // Separate buffers are the precondition for the edit below; with a shared one, the 'x' written
    // into b would also show up in a.
    ASSERT_NE(a.Units(), b.Units());
    b.SetAnsiChar(0, 'x');
    EXPECT_EQ(Show(a), "abc");
    EXPECT_EQ(Show(b), "xbc");

    a = TQ_String();
    EXPECT_TRUE(a.IsNull());
    // The reference turns the next line into a self-assignment. An assignment that released its
    // old buffer before copying would lose "xbc" here.
    const TQ_String& same = b;
    b = same;
    EXPECT_EQ(Show(b), "xbc");

    TQ_String moved(std::move(b));
    EXPECT_EQ(Show(moved), "xbc");
    // A moved-from string is required to be null, which is a stronger promise than the usual valid
    // but unspecified state.
    EXPECT_TRUE(b.IsNull());

    TQ_String fromHost(GS::UniString(u"\u00e6\u00f8\u00e5 \u4e2d"));
    // Three letters, a blank and one Chinese character take one UTF-16 unit each, so the length is
    // 5 and the capacity 5 + 1 = 6.
    EXPECT_EQ(fromHost.Length(), 5u);
    EXPECT_EQ(fromHost.Capacity(), 6u);
    EXPECT_EQ(fromHost.ToUniString(), GS::UniString(u"\u00e6\u00f8\u00e5 \u4e2d"));
    // The two directions are not symmetric: an empty host string gives the empty string, but the
    // null string also gives an empty host string. A null therefore does not survive the round
    // trip.
    EXPECT_FALSE(TQ_String(GS::UniString()).IsNull());
    EXPECT_TRUE(TQ_String().ToUniString().IsEmpty());
}

TEST_F(TQ_StringTest, CapacityGrowsExactlyAndNeverShrinksOnAssignment)
{
    TQ_String s;
    // Appending allocates exactly what the text needs, with no slack: 3 + 1 = 4 units here, then 5
    // + 1 = 6 after "de". Assigning the shorter "x" keeps the 6.
    EXPECT_TRUE(s.AppendAnsi("abc"));
    EXPECT_EQ(s.Capacity(), 4u);
    EXPECT_TRUE(s.AppendAnsi("de"));
    EXPECT_EQ(s.Capacity(), 6u);
    EXPECT_TRUE(s.AssignAnsi("x"));
    EXPECT_EQ(s.Capacity(), 6u);
    EXPECT_EQ(Show(s), "x");
    for (const UInt32 encoding : {UInt32(TQ_Enc_Ansi), UInt32(TQ_Enc_Utf8)}) {
        // A length of 0 with a non-null pointer means reading up to the terminator, so this gives
        // the empty string in the existing buffer and not the null string.
        EXPECT_TRUE(s.AssignEncoded("", 0, encoding));
        EXPECT_FALSE(s.IsNull());
        EXPECT_EQ(s.Capacity(), 6u);
        EXPECT_EQ(Show(s), "");
        // Puts text back so that the next encoding also starts from a string that has something to
        // lose.
        EXPECT_TRUE(s.AssignAnsi("x"));
    }

    // Reserve keeps a sufficient buffer and its text; a larger one drops the
    // text unless asked to keep it.
    EXPECT_TRUE(s.Reserve(3, false));
    // 3 is below the capacity of 6, so nothing is reallocated and the text stays although keeping
    // it was not asked for.
    EXPECT_EQ(Show(s), "x");
    EXPECT_TRUE(s.Reserve(10, true));
    EXPECT_EQ(s.Capacity(), 10u);
    EXPECT_EQ(Show(s), "x");
    EXPECT_TRUE(s.Reserve(20, false));
    // 20 exceeds the capacity of 10, so the buffer is replaced and the text dropped. What remains
    // is an empty string, not a null one.
    EXPECT_EQ(Show(s), "");

    // SetCapacity always reallocates and cuts a kept text to fit.
    s.AssignAnsi("abcdef");
    // Four units hold three characters and the terminator, which cuts "abcdef" to "abc".
    EXPECT_TRUE(s.SetCapacity(4, true));
    EXPECT_EQ(s.Capacity(), 4u);
    EXPECT_EQ(Show(s), "abc");
    EXPECT_TRUE(s.SetCapacity(8, false));
    EXPECT_EQ(Show(s), "");
    // No room for the terminator: the null string rather than a write before the buffer.
    EXPECT_TRUE(s.SetCapacity(0, true));
    EXPECT_TRUE(s.IsNull());
}

TEST_F(TQ_StringTest, AppendingAndJoiningTellNullFromEmpty)
{
    struct Case {
        const char* a;
        const char* b;
        // Null only if both operands are null. One empty operand is enough to make the result
        // empty, as in null + "" = "".
        const char* joined;
    };
    const Case cases[] = {
        {kNull, kNull, kNull}, {kNull, "", ""},   {"", kNull, ""},      {"", "", ""},
        {kNull, "b", "b"},     {"a", kNull, "a"}, {"ab", "cd", "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Expect(c.a) + " + " + Expect(c.b));
        const TQ_String a = S(c.a);
        const TQ_String b = S(c.b);
        TQ_String joined = ConcatStrings(a, b);
        EXPECT_EQ(Show(joined), Expect(c.joined));
        EXPECT_EQ(Show(ConcatStringAnsi(a, c.b)), Expect(c.joined));
        EXPECT_EQ(Show(ConcatAnsiString(c.a, b)), Expect(c.joined));
        // Starts with unrelated text, so a join that yields null must also clear what the target
        // held before.
        TQ_String assigned = S("old text");
        EXPECT_TRUE(assigned.AssignConcat(a, b));
        EXPECT_EQ(Show(assigned), Expect(c.joined));
    }

    // Appending nothing leaves the null string null.
    TQ_String none;
    EXPECT_TRUE(none.Append(S("")));
    // A null pointer counts as nothing to append whatever the count says, and that is reported as
    // success.
    EXPECT_TRUE(none.AppendChars(nullptr, 3));
    EXPECT_TRUE(none.AppendEncoded(nullptr, 0, TQ_Enc_Ansi));
    EXPECT_TRUE(none.IsNull());

    // A string joined with or appended to itself reads its own text safely.
    TQ_String self = S("ab");
    // Source and target are the same object and the result needs 5 units, more than "ab" with its
    // terminator. The old units must therefore stay readable until both copies are made.
    EXPECT_TRUE(self.AssignConcat(self, self));
    EXPECT_EQ(Show(self), "abab");
    EXPECT_TRUE(self.Append(self));
    EXPECT_EQ(Show(self), "abababab");
    // From index 2 of "abababab" the next three units are 'a', 'b', 'a'. Source and target ranges
    // lie in one buffer.
    EXPECT_TRUE(self.AssignMid(self, 2, 3));
    EXPECT_EQ(Show(self), "aba");

    TQ_String joined;
    // Each text is followed by its count: 0 takes the whole text, 3 takes "\fi" from "\file", and
    // 99 stops at the end of "tail".
    EXPECT_TRUE(joined.AssignJoinAnsi("folder", 0, "\\file", 3, "tail", 99));
    EXPECT_EQ(Show(joined), "folder\\fitail");
    // Unlike AssignConcat, an empty piece does not turn the result into an empty string here. With
    // nothing to join, the target becomes null and its earlier text is gone.
    EXPECT_TRUE(joined.AssignJoinAnsi(nullptr, 0, "", 0, nullptr, 0));
    EXPECT_TRUE(joined.IsNull());
}

TEST_F(TQ_StringTest, CompareAndLessOrderNullFirst)
{
    struct Case {
        const char* a;
        const char* b;
        // Start position in a, start position in b, and the largest number of units to compare,
        // where 0 means up to the end.
        UInt32 p, q, n;
        int compare;
        int noCase;
    };
    const Case cases[] = {
        {"abc", "abc", 0, 0, 0, 0, 0},
        {"abc", "abd", 0, 0, 0, -1, -1},
        {"abd", "abc", 0, 0, 0, 1, 1},
        {"ab", "abc", 0, 0, 0, -1, -1},
        {"abc", "ab", 0, 0, 0, 1, 1},
        {"ab", "abc", 0, 0, 2, 0, 0},
        {"ABC", "abc", 0, 0, 0, -1, 0},
        {"xABC", "abc", 1, 0, 0, -1, 0},
        {"xabcx", "yabcy", 1, 1, 3, 0, 0},
        {"abc", "", 0, 0, 0, 1, 1},
        {"", "", 0, 0, 0, 0, 0},
        {"\xC6", "\xE6", 0, 0, 0, -1, 0},  // Latin-1 letters map to lower case too
        // Positions past a text compare as its end instead of reading past it.
        {"abc", "abc", 3, 3, 0, 0, 0},
        {"abc", "abc", 9, 0, 0, -1, -1},
        {"abc", "abc", 0, 9, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const TQ_String a = S(c.a);
        const TQ_String b = S(c.b);
        // For {"xABC", "abc", 1, 0, 0} the comparison sees "ABC" and "abc": 'A' (0x41) is below
        // 'a' (0x61), so the result is -1, and 0 without case. For start 9 in a three-unit text it
        // sees an empty rest against "abc", hence -1.
        EXPECT_EQ(a.Compare(b, c.p, c.q, c.n), c.compare);
        EXPECT_EQ(a.CompareNoCase(b, c.p, c.q, c.n), c.noCase);
    }

    // Ordinal as unsigned units: a unit above 0x7FFF sorts after ASCII.
    EXPECT_EQ(TQ_String(GS::UniString(u"\u8000")).Compare(S("z")), 1);

    struct LessCase {
        const char* a;
        const char* b;
        bool less;
    };
    // Less is a strict order: equal texts and two nulls both give false, which sorting and ordered
    // containers depend on.
    const LessCase lessCases[] = {
        {kNull, kNull, false}, {kNull, "", true}, {"", kNull, false}, {"", "a", true},
        {"a", "b", true},      {"b", "a", false}, {"a", "a", false},
    };
    for (const LessCase& c : lessCases) {
        SCOPED_TRACE(Expect(c.a) + " < " + Expect(c.b));
        EXPECT_EQ(TQ_String::Less(S(c.a), S(c.b)), c.less);
    }

    EXPECT_TRUE(S("Terrain").EqualsTextNoCase("TERRAIN"));
    // A matching beginning is not enough; the lengths have to agree as well.
    EXPECT_FALSE(S("Terrain").EqualsTextNoCase("Terrai"));
    EXPECT_FALSE(S("").EqualsTextNoCase("a"));
}

TEST_F(TQ_StringTest, SearchesReturnMinusOneForNullAndEmptyOperands)
{
    struct Case {
        const char* text;
        const char* needle;
        // Applies to Find and FindNoCase alone. FindLast looks at the whole text, so "bc" from 5
        // is not found forwards while FindLast still reports 4.
        UInt32 start;
        Int32 find, findNoCase, findLast;
    };
    const Case cases[] = {
        {"abcabc", "bc", 0, 1, 1, 4},
        {"abcabc", "bc", 2, 4, 4, 4},
        {"abcabc", "BC", 0, -1, 1, -1},
        {"abcabc", "abc", 3, 3, 3, 3},
        {"abcabc", "bc", 5, -1, -1, 4},
        {"abcabc", "bc", 6, -1, -1, 4},  // start not below the length
        {"abcabc", "", 0, -1, -1, -1},
        {"abcabc", kNull, 0, -1, -1, -1},
        {kNull, "a", 0, -1, -1, -1},
        {"", "a", 0, -1, -1, -1},
        {"ab", "abc", 0, -1, -1, -1},
        {"aaa", "aa", 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Expect(c.text) + " / " + Expect(c.needle));
        const TQ_String text = S(c.text);
        const TQ_String needle = S(c.needle);
        EXPECT_EQ(text.Find(needle, c.start), c.find);
        EXPECT_EQ(text.FindNoCase(needle, c.start), c.findNoCase);
        // Overlapping matches count: in "aaa" the needle "aa" fits at 0 and at 1, so the last one
        // is 1.
        EXPECT_EQ(text.FindLast(needle), c.findLast);
    }

    struct CharCase {
        const char* text;
        char ch;
        UInt32 start;
        Int32 first, last;
    };
    // A zero character is never found, although the buffer ends in one. The byte 0xE9 has to match
    // as the ANSI letter it encodes, not as a sign-extended negative value.
    const CharCase charCases[] = {
        {"a\\b\\c", '\\', 0, 1, 3}, {"a\\b\\c", '\\', 2, 3, 3},   {"a\\b\\c", '\\', 5, -1, 3},
        {"abc", 'x', 0, -1, -1},    {"abc", 0, 0, -1, -1},        {"", 'a', 0, -1, -1},
        {kNull, 'a', 0, -1, -1},    {"caf\xE9", '\xE9', 0, 3, 3},
    };
    for (const CharCase& c : charCases) {
        SCOPED_TRACE(Expect(c.text) + " / " + std::string(1, c.ch));
        EXPECT_EQ(S(c.text).FindChar(c.ch, c.start), c.first);
        EXPECT_EQ(S(c.text).FindLastChar(c.ch), c.last);
    }

    struct MatchCase {
        const char* text;
        const char* other;
        // Used by MatchesAt only. With "txt" at index 4 of "file.txt" it compares ".tx" and fails,
        // while EndsWith looks at the last three units and succeeds.
        UInt32 index;
        bool matches, endsWith;
    };
    const MatchCase matchCases[] = {
        {"file.txt", ".txt", 4, true, true},
        {"file.txt", "file", 0, true, false},
        {"file.txt", "txt", 4, false, true},
        {"file.txt", ".txt", 8, false, true},  // index not below the length
        {"file.txt", "xt!", 6, false, false},  // runs past the end: no read beyond it
        {"file.txt", "", 0, false, false},
        {"file.txt", kNull, 0, false, false},
        {kNull, "a", 0, false, false},
        {"", "a", 0, false, false},
        {"txt", "a.txt", 0, false, false},
    };
    // An empty or null second text never matches, not even as an ending. A second text longer than
    // the first must fail before lengths are subtracted: 3 - 5 would wrap round in unsigned
    // arithmetic.
    for (const MatchCase& c : matchCases) {
        SCOPED_TRACE(Expect(c.text) + " / " + Expect(c.other));
        EXPECT_EQ(S(c.text).MatchesAt(S(c.other), c.index), c.matches);
        EXPECT_EQ(S(c.text).EndsWith(S(c.other)), c.endsWith);
    }
}

TEST_F(TQ_StringTest, SubstringsAtAndPastTheEnd)
{
    const TQ_String text = S("abcdef");
    struct Case {
        const char* what;
        TQ_String result;
        const char* expected;
    };
    // A start equal to the length (6) gives the empty string, and a start beyond it (7) gives
    // null. A count that runs over is clipped, so Mid(4,10) is "ef".
    const Case cases[] = {
        {"Mid(1,3)", text.Mid(1, 3), "bcd"},
        {"Mid(4,10)", text.Mid(4, 10), "ef"},
        {"Mid(6,1)", text.Mid(6, 1), ""},
        {"Mid(7,1)", text.Mid(7, 1), kNull},
        {"Mid(2,0)", text.Mid(2, 0), ""},
        {"MidToEnd(2)", text.MidToEnd(2), "cdef"},
        {"MidToEnd(6)", text.MidToEnd(6), ""},
        {"MidToEnd(7)", text.MidToEnd(7), kNull},
        {"Right(2)", text.Right(2), "ef"},
        {"Right(2,1)", text.Right(2, 1), "de"},
        {"Right(6)", text.Right(6), "abcdef"},
        {"Right(7)", text.Right(7), kNull},
        {"Right(0)", text.Right(0), ""},
        {"Right(1,0xFFFFFFFF)", text.Right(1, 0xFFFFFFFFu), kNull},  // no wrap-around
        {"null Mid", TQ_String().Mid(0, 1), kNull},
        {"null MidToEnd", TQ_String().MidToEnd(0), kNull},
        {"null Right", TQ_String().Right(0), kNull},
    };
    // Right takes a count and a number of units to skip at the end: Right(2,1) skips 'f' and gives
    // "de". If both together exceed the length the result is null and not a shorter text. In 32
    // bits 1 + 0xFFFFFFFF would wrap to 0 and slip through such a test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(c.result), Expect(c.expected));
    }

    EXPECT_EQ(text.GetChar(0), u'a');
    // Reading at or past the length gives 0, and so does reading from the null string; a caller
    // cannot tell the two apart by the result.
    EXPECT_EQ(text.GetChar(6), 0);
    EXPECT_EQ(TQ_String().GetChar(0), 0);
    EXPECT_EQ(text.GetAnsiChar(5), 'f');
    EXPECT_EQ(text.GetAnsiChar(6), 0);
    EXPECT_EQ(S("\xE9").GetAnsiChar(0), '\xE9');
    // A character that the ANSI code page lacks comes back as a question mark, not as a truncated
    // unit.
    EXPECT_EQ(TQ_String(GS::UniString(u"\u4e2d")).GetAnsiChar(0), '?');

    TQ_String edited = S("abc");
    edited.SetAnsiChar(1, '\xE9');
    // Index 3 is where the terminator stands, so this write has to be ignored or the text would
    // lose its end.
    edited.SetAnsiChar(3, 'x');
    edited.SetAnsiChar(0, 0);  // would cut the text for NUL-terminated readers
    EXPECT_EQ(Show(edited), "a\u00e9c");
}

TEST_F(TQ_StringTest, ReplaceAndTrim)
{
    struct ReplaceCase {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
    };
    const ReplaceCase replaceCases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaaa", "aa", "b", "bb"},
        {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},
        {"abc", "x", "y", "abc"},
        {"abcabc", "abc", "", ""},
        {"", "a", "b", ""},
        {kNull, "a", "b", kNull},
        {"abc", kNull, "b", kNull},
        {"abc", "a", kNull, kNull},
    };
    // Matches are taken from left to right without overlap: in "aaa" the first two units become
    // "b" and the single 'a' left over stays, giving "ba". An empty search text changes nothing,
    // an empty replacement deletes, and one null operand makes the result null.
    for (const ReplaceCase& c : replaceCases) {
        SCOPED_TRACE(Expect(c.text) + " " + Expect(c.what) + " " + Expect(c.with));
        EXPECT_EQ(Show(S(c.text).ReplaceAll(S(c.what), S(c.with))), Expect(c.expected));
    }
    EXPECT_EQ(Show(S("a,b,c").ReplaceChar(',', '.')), "a.b.c");
    EXPECT_TRUE(TQ_String().ReplaceChar(',', '.').IsNull());

    struct TrimCase {
        const char* text;
        bool left, right, tabs;
        const char* expected;
    };
    // Without the tabs flag a tab ends the trimming, so "\t a \t" stays whole although blanks lie
    // behind the tabs. With it, mixed runs of tabs and blanks go. A text of blanks only becomes
    // empty from either side, and null stays null.
    const TrimCase trimCases[] = {
        {"  a b  ", true, true, false, "a b"},    {"  a b  ", true, false, false, "a b  "},
        {"  a b  ", false, true, false, "  a b"}, {"   ", false, true, false, ""},
        {"   ", true, false, false, ""},          {"\t a \t", true, true, false, "\t a \t"},
        {"\t a \t", true, true, true, "a"},       {"", true, true, true, ""},
        {kNull, true, true, true, kNull},
    };
    for (const TrimCase& c : trimCases) {
        SCOPED_TRACE(Expect(c.text));
        EXPECT_EQ(Show(S(c.text).Trim(c.left, c.right, c.tabs)), Expect(c.expected));
    }
}

TEST_F(TQ_StringTest, TextToDoubleReadsDecimalsAndExponents)
{
    struct Case {
        const char* text;
        double value;
    };
    // Text before the number is skipped, and comma and point both work as decimal sign. A point
    // after digits needs a digit behind it, so "7." is no number. Text without a number gives
    // TQ_NoDouble, but the empty text gives 0. An 'e' without digits after it is treated as
    // trailing text.
    const Case cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"  -3.25 m", -3.25},
        {"x=+4", 4.0},
        {".5", 0.5},
        {"-.5", -0.5},
        {"abc", TQ_NoDouble},
        {"7.", TQ_NoDouble},
        {"7.x", TQ_NoDouble},
        {"", 0.0},
        {"2e+3", 2000.0},
        {"2e-3", 0.002},
        {"2e3", 2000.0},  // an exponent without a sign is still an exponent
        {"1.5E+03", 1500.0},
        {"1.5E03", 1500.0},
        {"6.5e", 6.5},
        {"6.5e+", 6.5},
        {"3east", 3.0},
        {"1e400", INFINITY},
        {"-1e400", -INFINITY},
        {"1e-400", 0.0},
        {"0e999", 0.0},
        {"1e+999999999", INFINITY},
        {"1e-999999999", 0.0},
        {"1e99999999999999999999999", INFINITY},
        {"0.000001e310", 1e304},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The last row shows why the exponent must be combined with the decimals first: 10^310
        // alone is infinite, yet 1e-6 times it is 1e304. Likewise "0e999" must not become zero
        // times infinity, which is not a number. The comparison allows a few units in the last
        // place.
        EXPECT_DOUBLE_EQ(TextToDouble(c.text), c.value);
    }
    EXPECT_EQ(TextToDouble(nullptr), 0.0);
    const double minusZero = TextToDouble("-");
    // Negative zero compares equal to zero, so only the sign bit below shows that the lone minus
    // was taken into account.
    EXPECT_EQ(minusZero, 0.0);
    EXPECT_TRUE(std::signbit(minusZero));

    // A huge exponent costs no more than a small one.
    const auto started = std::chrono::steady_clock::now();
    // A parser that multiplied by ten once per exponent step would need about two thousand million
    // steps for one of these calls.
    for (int i = 0; i < 1000; ++i) TextToDouble("1e+2147483647");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1) * TimeFactor());
}

TEST_F(TQ_StringTest, TextToIntWrapsExplicitlyInThirtyTwoBits)
{
    struct Case {
        const char* text;
        Int32 value;
    };
    // A sign must be followed directly by a digit, so "- 5" gives 0. A point is skipped like other
    // leading text, so ".5" is 5. No digits at all gives TQ_NoInt for "abc" but 0 for "" and "-".
    const Case cases[] = {
        {"42", 42},
        {"abc", TQ_NoInt},
        {"-", 0},
        {"- 5", 0},
        {"abc-12xyz", -12},
        {"+7", 7},
        {".5", 5},
        {"", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},                // wraps modulo 2^32
        {"4294967297", 1},                        // wraps modulo 2^32
        {"-4294967295", 1},                       // wraps modulo 2^32
        {"99999999999999999999999", -159383553},  // long runs wrap as they go
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 4294967297 is 2^32 + 1 and leaves 1; -4294967295 is 1 - 2^32 and leaves 1 as well.
        EXPECT_EQ(TextToInt(c.text), c.value);
    }
    EXPECT_EQ(TextToInt(nullptr), 0);
    // Far longer than any 64-bit accumulator could hold without wrapping.
    EXPECT_EQ(TextToInt(std::string(100000, '9').c_str()), -1);
}

TEST_F(TQ_StringTest, NumberTestOnStringsAndBytes)
{
    struct Case {
        const char* text;
        int kind;
    };
    // Kind 1 is a whole number, 2 one with a decimal sign, 0 no number. The test is stricter than
    // the parsers about what follows, since "12 " and "1e5" fail, but it does accept the blank in
    // "+ 7" that TextToInt stops at.
    const Case cases[] = {
        {" -12", 1}, {"3,25", 2}, {"3.", 0},  {"1.2.3", 0}, {"12 ", 0}, {"+", 0},
        {"", 0},     {".5", 2},   {"+ 7", 1}, {"1e5", 0},   {"12a", 0}, {"  ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(S(c.text).IsNumber(), c.kind);
        EXPECT_EQ(TextIsNumber(c.text), c.kind);
    }
    EXPECT_EQ(TQ_String().IsNumber(), 0);
    EXPECT_EQ(TextIsNumber(nullptr), 0);

    EXPECT_TRUE(EqualText("abc", "abc"));
    EXPECT_FALSE(EqualText("abc", "abd"));
    // Null is not equal to null here, unlike Compare on two null strings, which gives 0.
    EXPECT_FALSE(EqualText(nullptr, nullptr));
    EXPECT_EQ(TextLength("abc"), 3u);
    EXPECT_EQ(TextLength(nullptr), 0u);
}

TEST_F(TQ_StringTest, FormattingNumbers)
{
    struct Case {
        const char* what;
        TQ_String text;
        const char* expected;
    };
    // A width is a minimum: shorter numbers are padded on the left and longer ones kept whole. In
    // FormatDouble 0 means no decimals, with the exact half 2.5 going to the even 2, and -1 means
    // the general form. In FormatDoubleWidth 0 decimals already selects the general form.
    const Case cases[] = {
        {"FormatLong(-42)", FormatLong(-42), "-42"},
        {"FormatLong(7,4)", FormatLong(7, 4), "   7"},
        {"FormatLong(12345,2)", FormatLong(12345, 2), "12345"},
        {"FormatLong(min)", FormatLong(INT32_MIN), "-2147483648"},
        {"FormatDouble(2.5,0)", FormatDouble(2.5, 0), "2"},
        {"FormatDouble(3.14159,2)", FormatDouble(3.14159, 2), "3.14"},
        {"FormatDouble(0.5,-1)", FormatDouble(0.5, -1), "0.5"},
        {"FormatDouble(1e20,-1)", FormatDouble(1e20, -1), "1e+20"},
        {"FormatDoubleWidth(1.5,8,2)", FormatDoubleWidth(1.5, 8, 2), "    1.50"},
        {"FormatDoubleWidth(1.5,0,3)", FormatDoubleWidth(1.5, 0, 3), "1.500"},
        {"FormatDoubleWidth(1.5,6,0)", FormatDoubleWidth(1.5, 6, 0), "   1.5"},
        {"FormatDoubleWidth(0.25,0,0)", FormatDoubleWidth(0.25, 0, 0), "0.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Show(c.text), Expect(c.expected));
    }

    // Texts longer than the stack buffer are printed whole.
    const TQ_String huge = FormatDouble(1e300, 2);
    // 1e300 has 301 digits before the point; the point and two decimals make 304.
    EXPECT_EQ(huge.Length(), 304u);
    EXPECT_EQ(Show(huge.Right(3)), ".00");
    EXPECT_EQ(Show(FormatLong(5, 200)), std::string(199, ' ') + "5");
    // Again 304: the minus sign, 301 digits, the point and one decimal.
    EXPECT_EQ(Show(FormatDoubleWidth(-1e300, 0, 1)).size(), 304u);
}

TEST_F(TQ_StringTest, ConversionsToAndFromBytes)
{
    const TQ_String text(GS::UniString(u"\u00e6\u00f8 \U0001F600"));  // æø, blank, a surrogate pair

    struct Case {
        UInt32 encoding;
        std::string bytes;  // terminator included
    };
    // The literals need explicit sizes because most of them contain zero bytes. The text is four
    // characters in five UTF-16 units: 2 + 2 + 1 + 4 bytes in UTF-8, 10 in UTF-16, 16 in UTF-32,
    // each plus one terminator unit.
    const Case cases[] = {
        {TQ_Enc_Utf8, std::string("\xC3\xA6\xC3\xB8 \xF0\x9F\x98\x80\0", 10)},
        {TQ_Enc_Utf16BE, std::string("\0\xE6\0\xF8\0 \xD8\x3D\xDE\x00\0\0", 12)},
        {TQ_Enc_Utf32LE, std::string("\xE6\0\0\0\xF8\0\0\0 \0\0\0\x00\xF6\x01\0\0\0\0\0", 20)},
        {TQ_Enc_Ansi, std::string("\xE6\xF8 ?\0", 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        TQ_ByteText bytes = text.ToBytes(c.encoding);
        EXPECT_EQ(bytes.encoding, c.encoding);
        EXPECT_EQ(Bytes(bytes), c.bytes);
        // The buffer from ToBytes belongs to the caller and goes back to the host's memory
        // manager. This stands before the continue below so that the ANSI row frees its buffer
        // too.
        GS_MemoryManager_Free(bytes.bytes);

        if (c.encoding == TQ_Enc_Ansi) continue;  // the emoji did not survive
        TQ_String back;
        // Leaving out one byte removes the whole terminator only in UTF-8. In UTF-16 the run is 10
        // text bytes and one odd byte, in UTF-32 16 and three, and these incomplete units have to
        // be ignored.
        EXPECT_TRUE(back.AssignEncoded(c.bytes.data(), UInt32(c.bytes.size() - 1), c.encoding));
        EXPECT_EQ(back.Compare(text), 0);
        EXPECT_EQ(back.Capacity(), text.Length() + 1);
        TQ_String counted(c.bytes.data(), UInt32(c.bytes.size() - 1), c.encoding);
        EXPECT_EQ(counted.Compare(text), 0);
        // With a count of 0 the text is read up to a terminator as wide as the encoding's unit,
        // which is why the table keeps it in the bytes.
        TQ_String terminated(c.bytes.data(), 0, c.encoding);
        EXPECT_EQ(terminated.Compare(text), 0);
    }

    // The null and the empty string give just the terminator, as wide as the encoding's unit.
    for (const TQ_String& s : {TQ_String(), S("")}) {
        TQ_ByteText utf32 = s.ToBytes(TQ_Enc_Utf32BE);
        EXPECT_EQ(Bytes(utf32), std::string(4, '\0'));
        GS_MemoryManager_Free(utf32.bytes);
        TQ_ByteText ansi = s.ToBytes(TQ_Enc_Ansi);
        EXPECT_EQ(Bytes(ansi), std::string(1, '\0'));
        GS_MemoryManager_Free(ansi.bytes);
    }
    TQ_ByteText failed = text.ToBytes(TQ_Enc_Other);
    // On failure there is no buffer at all, so nothing has to be freed.
    EXPECT_EQ(failed.bytes, nullptr);
    EXPECT_EQ(failed.count, 0u);

    // A failed conversion leaves the string as it was; appending converts after the text.
    TQ_String s = S("keep");
    EXPECT_FALSE(s.AssignEncoded("x", 0, TQ_Enc_Other));
    EXPECT_FALSE(s.AppendEncoded("x", 0, TQ_Enc_Other));
    EXPECT_EQ(Show(s), "keep");
    EXPECT_TRUE(s.AppendEncoded("\xC3\xA6", 0, TQ_Enc_Utf8));
    // Needs its count of 4, because the text begins with a zero byte. The capacity below adds up
    // as 4 + 1 + 2 units and the terminator, 8.
    EXPECT_TRUE(s.AppendEncoded("\0x\0y", 4, TQ_Enc_Utf16BE));
    EXPECT_EQ(Show(s), "keep\u00e6xy");
    EXPECT_EQ(s.Capacity(), 8u);
    // A null source is no failure: it succeeds and makes the string null, whereas an encoding that
    // cannot be converted keeps the old text.
    EXPECT_TRUE(s.AssignEncoded(nullptr, 0, TQ_Enc_Ansi));
    EXPECT_TRUE(s.IsNull());
    // A constructor cannot return false, so a failed conversion shows only as the null string.
    EXPECT_TRUE(TQ_String("x", TQ_Enc_Other).IsNull());
}

TEST_F(TQ_StringTest, AssignDetectSkipsTheMarkAndGuesses)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool sniff;
        UInt32 defaultEncoding;
        // 0 reports that sniffing found no encoding. The text is then read as ANSI and the default
        // is not used, as the last row shows with a UTF-8 default and the lone byte 0xE6.
        UInt32 decided;
        const char* expected;
    };
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA6z", false, TQ_Enc_Ansi, TQ_Enc_Utf8, "\u00e6z"},
        {"UTF-16 LE mark", std::string("\xFF\xFEh\0i\0", 6), false, TQ_Enc_Ansi, TQ_Enc_Utf16LE,
         "hi"},
        {"mark only", "\xEF\xBB\xBF", false, TQ_Enc_Ansi, TQ_Enc_Utf8, ""},
        {"default", "\xE6", false, TQ_Enc_Ansi, TQ_Enc_Ansi, "\u00e6"},
        {"sniffed UTF-16 LE", std::string("a\0b\0c\0", 6), true, TQ_Enc_Ansi, TQ_Enc_Utf16LE,
         "abc"},
        {"sniffed UTF-8", "\xC3\xA6x", true, TQ_Enc_Ansi, TQ_Enc_Utf8, "\u00e6x"},
        {"no guess: ANSI", "\xE6x", true, TQ_Enc_Utf8, 0, "\u00e6x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TQ_String s;
        EXPECT_EQ(
            s.AssignDetect(c.bytes.data(), UInt32(c.bytes.size()), c.sniff, c.defaultEncoding),
            c.decided);
        EXPECT_EQ(Show(s), Expect(c.expected));
    }
    TQ_String s = S("old");
    s.AssignDetect(nullptr, 0, false, TQ_Enc_Ansi);
    EXPECT_TRUE(s.IsNull());
    // Here a count of 0 really means no bytes, so "abc" is not read. In AssignEncoded the same 0
    // means up to the terminator.
    s.AssignDetect("abc", 0, false, TQ_Enc_Ansi);
    EXPECT_EQ(Show(s), "");
}

TEST_F(TQ_StringTest, FailedAllocationLeavesTheNullStringAndReportsFalse)
{
    struct Case {
        const char* what;
        std::function<bool(TQ_String&)> operation;
    };
    const TQ_String other = S("0123456789");
    // Each operation is chosen to need a new block for a string of capacity 4. One that fitted
    // into the old buffer would succeed at once and prove nothing; SetCapacity(2) qualifies
    // because it reallocates even to shrink.
    const Case cases[] = {
        {"Reserve", [](TQ_String& s) { return s.Reserve(50, true); }},
        {"SetCapacity", [](TQ_String& s) { return s.SetCapacity(2, true); }},
        {"AppendChars", [](TQ_String& s) { return s.AppendChars(u"xyz", 3); }},
        {"Append", [&](TQ_String& s) { return s.Append(other); }},
        {"AppendEncoded", [](TQ_String& s) { return s.AppendEncoded("xyz", 0, TQ_Enc_Utf8); }},
        {"AppendAnsi", [](TQ_String& s) { return s.AppendAnsi("xyz"); }},
        {"AssignConcat", [&](TQ_String& s) { return s.AssignConcat(other, other); }},
        {"AssignConcat self", [](TQ_String& s) { return s.AssignConcat(s, s); }},
        {"CopyFrom", [&](TQ_String& s) { return s.CopyFrom(other); }},
        {"AssignAnsi", [](TQ_String& s) { return s.AssignAnsi("a longer text"); }},
        {"AssignMid", [&](TQ_String& s) { return s.AssignMid(other, 1, 8); }},
        {"AssignJoinAnsi", [](TQ_String& s) { return s.AssignJoinAnsi("abc", 0, "def", 0); }},
    };
    // The conversion engine takes blocks of its own; when one of those fails the
    // string stays as it was. Failing each allocation in turn must reach ours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool sawNull = false;
        for (int k = 1; k < 10; ++k) {
            // Created before the failure is armed, so k counts only the allocations of the
            // operation itself.
            TQ_String s = S("abc");
            host.Mem().FailNthAllocation(k);
            const bool ok = c.operation(s);
            // Disarmed before the checks, which build strings of their own. Success means k lies
            // beyond the last allocation of the operation, and the loop can end.
            host.Mem().FailNthAllocation(0);
            if (ok) break;
            if (s.IsNull()) {
                sawNull = true;
                EXPECT_EQ(s.Length(), 0u);
                EXPECT_EQ(s.Capacity(), 0u);
            } else {
                EXPECT_EQ(Show(s), "abc");
            }
        }
        // Without this the test would also pass if the string's own allocation had never been the
        // one to fail.
        EXPECT_TRUE(sawNull);
    }

    // Operations that return a new string return the null string.
    const TQ_String text = S("a b c");
    // In the ReplaceAll entry the first allocation already belongs to one of the operands; it
    // becomes null, and a null operand makes the result null. The large FormatDouble value is
    // there because it does not fit the stack buffer.
    const std::function<TQ_String()> producers[] = {
        [&] { return text.Mid(1, 2); },
        [&] { return text.Trim(true, true, false); },
        [&] { return text.ReplaceAll(S("b"), S("x")); },
        [&] { return ConcatStrings(text, text); },
        [] { return S("abc"); },
        [] { return FormatLong(12); },
        [] { return FormatDouble(1e300, 2); },
        [] { return TQ_String(GS::UniString(u"abc")); },
    };
    for (const auto& produce : producers) {
        host.Mem().FailNthAllocation(1);
        EXPECT_TRUE(produce().IsNull());
        host.Mem().FailNthAllocation(0);
    }

    host.Mem().FailNthAllocation(1);
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Utf8);
    EXPECT_EQ(bytes.bytes, nullptr);
    EXPECT_EQ(bytes.count, 0u);
}

// Plain TEST leaves out the fixture and the host it sets up. Construction must then end in the
// null string and an append must return false, both without a crash.
TEST(TQ_StringWithoutHost, EveryAllocationFailsBeforeTheHandover)
{
    TQ_String s("abc", TQ_Enc_Ansi);
    EXPECT_TRUE(s.IsNull());
    EXPECT_FALSE(s.AppendChars(u"a", 1));
    EXPECT_TRUE(s.IsNull());
}

}  // namespace LV_TEST_UNIT
