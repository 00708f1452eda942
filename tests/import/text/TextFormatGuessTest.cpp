#include "import/text/TextFormatGuess.h"

#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "TextMemoryReader.h"
#include "TextUnits.h"
#include "import/text/TextPointImport.h"

namespace LV_TEST_UNIT {

namespace {

class TextFormatGuessTest : public HostTest {};

TEST_F(TextFormatGuessTest, FormatIsGuessedFromTheSecondLine)
{
    const struct {
        const char* second;
        Int32 decimalMark, mode;
        char character;
        Int32 minSpaces, layout;
    } cases[] = {
        {"1.5;2.5;3.5", 1, 2, ';', 3, 3},
        {"A1 12,5 13,5 14,5", 2, 3, '\t', 1, 2},        // single blanks: N 1, a code first
        {"1.5  2.5  3.5   P", 1, 3, '\t', 2, 1},        // runs 2, 2, 3: N 2
        {"1    2    3     4     5", 1, 3, '\t', 3, 7},  // 4 and 5 twice: 4 wins, at most 3
        {"P1;1;2;3;north", 1, 2, ';', 3, 6},
        {"1\t2\t3;4;5;6", 1, 1, '\t', 3, 3},  // two TABs beat three ';'
        {"1\t2;3 4", 1, 1, '\t', 3, 3},       // one of each: TAB and x y z
        {"1.5 2,5 3", 1, 3, '\t', 1, 3},      // both marks: dot
        {"", 1, 1, '\t', 3, 3},               // no second line
    };
    for (const auto& c : cases) {
        MemoryReader file(std::string("title line\r\n") + c.second + "\r\nlast\r\n");
        TextFileCls& reader = file.reader;
        reader.unitCode = 2;
        reader.skipFirstRow = true;
        reader.filterDistance = 0.5;
        DetectTextFileFormat(reader);
        EXPECT_EQ(reader.decimalMark, c.decimalMark) << c.second;
        EXPECT_EQ(reader.delimiterMode, c.mode) << c.second;
        EXPECT_EQ(reader.delimiterChar, c.character) << c.second;
        EXPECT_EQ(reader.minSpaces, c.minSpaces) << c.second;
        EXPECT_EQ(reader.layout, c.layout) << c.second;
        EXPECT_FALSE(reader.detectPending);
        // The guess leaves what it does not guess.
        EXPECT_EQ(reader.unitCode, 2);
        EXPECT_TRUE(reader.skipFirstRow);
        EXPECT_EQ(reader.filterDistance, 0.5);
    }

    MemoryReader kept("a\n1;2;3\n");
    kept.reader.detectPending = false;
    kept.reader.layout = 5;
    DetectTextFileFormat(kept.reader);
    EXPECT_EQ(kept.reader.layout, 5);
    EXPECT_EQ(kept.reader.position, 0u);
}

TEST_F(TextFormatGuessTest, RunsOfAtLeastNBlanksBecomeOneTab)
{
    const struct {
        Int32 mode, n;
        const char* line;
        const char* collapsed;
    } cases[] = {
        {1, 1, "a  b", "a  b"},  // other modes: unchanged
        {3, 3, "a  b   c", "a  b\tc"}, {3, 2, "1 2  3", "1 2\t3"},
        {3, 3, "a   b   ", "a\tb   "},  // a run at the end stays
        {3, 3, "   a", "\ta"},         {3, 1, "a b  c", "a\tb\tc"},
    };
    for (const auto& c : cases) {
        TQ_String line(c.line);
        CollapseSpaceRunsToTab(c.mode, c.n, line);
        EXPECT_EQ(Utf8(line), c.collapsed) << c.line;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
