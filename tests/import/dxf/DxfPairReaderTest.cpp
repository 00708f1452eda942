/*
 * Checks how the DXF pair reader splits a buffer into group codes and values, converts numbers,
 * counts lines and recognises the binary form. Each test copies its text into a heap block, hands
 * pointer and size to View, and then queries the reader. ReadPair advances by one code line and
 * one value line, leaving its results in the reader's public fields, so those are read before the
 * next call.
 */
#include "import/dxf/DxfPairReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

// The bytes in a block of exactly their size, so that a read past the end
// is caught by the sanitizers.
struct Bytes {
    // An empty text still yields a non-null pointer with size 0, a different input from the null
    // pointer that some tests pass to View.
    explicit Bytes(const std::string& text) : size(text.size()), data(new char[text.size()])
    {
        std::copy(text.begin(), text.end(), data.get());
    }
    size_t size;
    std::unique_ptr<char[]> data;
};

struct Pair {
    Int32 code;
    std::string value;
    bool operator==(const Pair&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and prints failing pairs as, for
// example, 10:1.5.
std::ostream& operator<<(std::ostream& out, const Pair& p)
{
    return out << p.code << ":" << p.value;
}

// Collects pairs until ReadPair returns false. Each value is copied into its own string, so the
// result stays valid after the local block and reader are gone.
std::vector<Pair> AllPairs(const std::string& text)
{
    Bytes bytes(text);
    DxfPairReader reader;
    reader.View(bytes.data.get(), bytes.size);
    std::vector<Pair> pairs;
    while (reader.ReadPair()) pairs.push_back({reader.code, std::string(reader.value)});
    return pairs;
}

TEST(DxfPairReader, EveryLineEndAndOuterBlanksGiveTheSamePairs)
{
    const std::vector<Pair> expected = {{0, "SECTION"}, {2, "ENTITIES"}, {10, "1.5"}};
    for (const char* text :
         {"  0\nSECTION\n  2\nENTITIES\n 10\n1.5\n",
          "0\r\nSECTION\r\n2\r\nENTITIES\r\n10\r\n1.5\r\n", "0\rSECTION\r2\rENTITIES\r10\r1.5",
          "  0\n  SECTION  \n2\nENTITIES\n10\n1.5"})
        EXPECT_EQ(AllPairs(text), expected) << text;
    // A TAB is no blank, and a value may be empty.
    EXPECT_EQ(AllPairs("1\n\tx \n1\n\n"), (std::vector<Pair>{{1, "\tx"}, {1, ""}}));
}

TEST(DxfPairReader, ACodeWithoutItsValueEndsTheReading)
{
    // The text stops inside the second pair: code 8 is present, but no value line follows.
    Bytes bytes("  0\nPOINT\n  8");
    DxfPairReader reader;
    reader.View(bytes.data.get(), bytes.size);
    ASSERT_TRUE(reader.ReadPair());
    EXPECT_FALSE(reader.ReadPair());
    // The failed call still stores the code it parsed, and it clears the value instead of leaving
    // POINT there.
    EXPECT_EQ(reader.code, 8);
    EXPECT_TRUE(reader.value.empty());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.ReadPair());

    // A null pointer counts as an empty buffer even when the size given is 12.
    reader.View(nullptr, 12);
    EXPECT_EQ(reader.Size(), 0u);
    EXPECT_FALSE(reader.ReadPair());
}

TEST(DxfPairReader, NumbersFollowTheirGroupCode)
{
    struct Case {
        const char* text;
        Int32 code;
        double real;  // NaN: no number
        Int32 integer;
    };
    // Integers outside the 32-bit range clamp to the nearest limit. The upper limit also stands
    // for a missing number, so "none" and 99999999999 both give 2147483647.
    const Case cases[] = {
        {"10\n1.25\n", 10, 1.25, 0},
        {"20\n-3,5\n", 20, -3.5, 0},     // a comma marks the decimals
        {"30\n+2e3 \n", 30, 2000.0, 0},  // a sign and trailing blanks
        {"40\n1.5x\n", 40, NAN, 0},      // garbage after the number
        {"210\n\n", 210, NAN, 0},        // no number
        {"70\n 64\n", 70, 0.0, 64},      // integers
        {"60\nab-12c\n", 60, 0.0, -12},  // from the first digit or '-'
        {"90\n99999999999\n", 90, 0.0, 2147483647},
        {"90\n-99999999999\n", 90, 0.0, -2147483647 - 1},
        {"70\nnone\n", 70, 0.0, 2147483647},
        {"8\n12\n", 8, 0.0, 0},          // a text group reads no number
        {"x\n1\n", 2147483647, 0.0, 0},  // a code without digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes bytes(c.text);
        DxfPairReader reader;
        reader.View(bytes.data.get(), bytes.size);
        ASSERT_TRUE(reader.ReadPair());
        EXPECT_EQ(reader.code, c.code);
        // NaN compares unequal even to itself, so an equality check could not pass here.
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(reader.real));
        else
            EXPECT_EQ(reader.real, c.real);
        EXPECT_EQ(reader.integer, c.integer);
    }
}

TEST(DxfPairReader, LinesAreCountedWhateverTheirEnds)
{
    // Lines: 1 "a", 2 "b", 3 "c", 4 "", 5 "d".
    Bytes bytes("a\nb\r\nc\r\rd");
    DxfPairReader reader;
    reader.View(bytes.data.get(), bytes.size);
    // Offset 8, the final letter. Asking for it first makes the next query, at offset 0, go
    // backwards.
    const size_t d = bytes.size - 1;
    EXPECT_EQ(reader.LineAt(d), 5);
    EXPECT_EQ(reader.LineAt(0), 1);  // backwards counts afresh
    EXPECT_EQ(reader.LineAt(2), 2);
    EXPECT_EQ(reader.LineAt(5), 3);
    EXPECT_EQ(reader.LineAt(bytes.size + 10), 5);
    EXPECT_EQ(reader.LastLine(), 5);

    // A line end that closes the text opens no further line, so this counts 2, while an empty
    // buffer still counts 1.
    Bytes ended("a\nb\n");
    reader.View(ended.data.get(), ended.size);
    EXPECT_EQ(reader.LastLine(), 2);
    reader.View(nullptr, 0);
    EXPECT_EQ(reader.LastLine(), 1);
}

TEST(DxfPairReader, TheBinaryFormIsKnownByItsSentinel)
{
    // The explicit length 21 covers the text up to \x1a, and the zero byte is appended as a char
    // because a "\0" literal would add nothing. The whole sentinel is 22 bytes.
    const std::string sentinel = std::string("AutoCAD Binary DXF\r\n\x1a", 21) + '\0';
    struct Case {
        std::string bytes;
        bool binary;
    };
    const Case cases[] = {
        {sentinel, true},
        {sentinel + "\x01\x02", true},
        {sentinel.substr(0, 21), false},  // cut before its last byte
        {std::string("AutoCAD Binary DXF\r\n\x1a", 21) + 'x', false},
        {"  0\nSECTION\n  2\nHEADER\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        Bytes bytes(c.bytes);
        DxfPairReader reader;
        reader.View(bytes.data.get(), bytes.size);
        EXPECT_EQ(reader.IsBinary(), c.binary) << c.bytes.size();
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
