// A scenario's lines as the host program reads them.
#include "ScenarioText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace LV_TEST_UNIT {

namespace {

// Checks the three steps that turn raw scenario text into words: CleanLine accepts or refuses a
// line and strips it in place, WithoutComment returns what is left before a comment, and ReadPath
// takes a path from a stream and leaves the rest to be read on. Each test runs a table of cases,
// and the cases share no state.
TEST(ScenarioTextTest, LinesLoseTheMarkAndTheCrAndBinaryIsNoText)
{
    // The line is a std::string so that a case can hold a zero byte, which needs the explicit
    // length 3. The ELF literal is split because E is a hex digit and would otherwise be read as
    // part of the escape.
    const struct {
        std::string line;
        bool first;
        bool text;
        std::string clean;
    } cases[] = {
        {"\xEF\xBB\xBFhandover\r", true, true, "handover"},
        // The mark counts only at the start of the file.
        {"\xEF\xBB\xBFhandover", false, true, "\xEF\xBB\xBFhandover"},
        {"file C:\\Scenario\\Gr\xC3\xBCn.txt", false, true, "file C:\\Scenario\\Gr\xC3\xBCn.txt"},
        {"answer\t1 click 1\r", false, true, "answer\t1 click 1"},
        {"a\rb", false, false, ""},
        {std::string("a\0b", 3), false, false, ""},
        {"\x7f"
         "ELF",
         true, false, ""},
        {"\xC0\xAF", false, false, ""},          // an overlong '/'
        {"\xF4\x90\x80\x80", false, false, ""},  // past U+10FFFF
        {"\xE2\x82", false, false, ""},          // cut short
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(lvhost::CleanLine(line, c.first), c.text) << c.line;
        // For a refused line only the result is checked, not what CleanLine left in the string.
        if (c.text) {
            EXPECT_EQ(line, c.clean);
        }
    }
}

// A '#' that begins a word outside quotes ends the line; one inside a word
// or a quoted argument is the argument's.
TEST(ScenarioTextTest, ACommentBeginsAtAWordThatStartsWithHashOutsideQuotes)
{
    // The blanks before a comment go with it. In the row with "A #1" the first hash is inside
    // quotes and stays, while the one after the closing quote cuts the line.
    const struct {
        std::string line;
        std::string played;
    } cases[] = {
        {"# a note", ""},
        {"   \t# indented", ""},
        {"answer text-import click ok   # note", "answer text-import click ok"},
        {"answer text-import click ok\t#note # more", "answer text-import click ok"},
        {"save C:\\Output\\b#2.lvproj", "save C:\\Output\\b#2.lvproj"},
        {"save \"C:\\Output\\a #1.lvproj\"", "save \"C:\\Output\\a #1.lvproj\""},
        {"answer x type name \"A #1\" click ok # named", "answer x type name \"A #1\" click ok"},
        {"report", "report"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(lvhost::WithoutComment(c.line), c.played) << c.line;
}

TEST(ScenarioTextTest, PathsAreQuotedWordsOrTheRestOfTheLine)
{
    // With rest set, an unquoted path runs to the end of the line, less trailing blanks; without
    // it, the path ends at the first blank, so My Project.lvproj is split after My. Quotes keep
    // blanks in either mode, but with rest set a further word after the closing quote makes the
    // read fail, as do a missing closing quote, empty quotes and a blank line.
    const struct {
        std::string text;
        bool rest;
        bool found;
        std::string path;
        std::string after;  // what the line holds after the path
    } cases[] = {
        {" C:\\Output\\My Project.lvproj ", true, true, "C:\\Output\\My Project.lvproj", ""},
        {" C:\\Output\\My Project.lvproj", false, true, "C:\\Output\\My", "Project.lvproj"},
        {" \"C:\\Output\\My Project.lvproj\" DATA X", false, true, "C:\\Output\\My Project.lvproj",
         "DATA"},
        {" \"C:\\Output\\a b.svg\"  ", true, true, "C:\\Output\\a b.svg", ""},
        {" \"C:\\Output\\a b.svg\" x", true, false, "", ""},
        {" \"C:\\Output\\a b.svg", true, false, "", ""},
        {" \"\"", true, false, "", ""},
        {"   ", true, false, "", ""},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        std::string path;
        EXPECT_EQ(lvhost::ReadPath(in, &path, c.rest), c.found) << c.text;
        if (!c.found) continue;
        EXPECT_EQ(path, c.path);
        // Reads just the next word, so DATA X yields DATA. When nothing is left the extraction
        // fails and the string stays empty, as those rows expect.
        std::string after;
        in >> after;
        EXPECT_EQ(after, c.after);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
