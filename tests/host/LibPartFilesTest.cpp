#include "LibPartFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "APIAddon.h"

namespace {

using sim::LibPartFile;
using sim::ParseLibPartFile;
using sim::PartParam;

TEST(LibPartFilesTest, ReadsEveryKindOfParameter)
{
    const std::string text =
        "# comment\r\n"
        "\r\n"
        "libpart \"SOSI OBJECT\" object\r\n"
        "  # indented comment with a \" quote\n"
        "param A        length      -1.5\n"
        "param n        integer     +3\n"
        "param flag     boolean     1\n"
        "param title    title\n"
        "param label    string      \"say \\\"hi\\\" \\\\ \xC3\xA9\xF0\x9D\x84\x9E\"\n"
        "param grid     real[2,3]   1 2 3 4 5 6.25e-1\n"
        "param names    string[1,2] \"\" \"b c\"\n"
        "end\n"
        "# trailing comment\n";
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile(text, &part, &error)) << error;
    EXPECT_EQ(part.name, "SOSI OBJECT");
    EXPECT_EQ(part.typeId, APILib_ObjectID);
    ASSERT_EQ(part.params.size(), 7u);

    const PartParam& a = part.params[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.type, APIParT_Length);
    EXPECT_EQ(a.rows, 0);
    EXPECT_EQ(a.columns, 0);
    EXPECT_EQ(a.number, -1.5);
    EXPECT_EQ(part.params[1].type, APIParT_Integer);
    EXPECT_EQ(part.params[1].number, 3.0);
    EXPECT_EQ(part.params[2].type, APIParT_Boolean);
    EXPECT_EQ(part.params[2].number, 1.0);
    EXPECT_EQ(part.params[3].type, APIParT_Title);

    const PartParam& label = part.params[4];
    EXPECT_EQ(label.type, APIParT_CString);
    EXPECT_EQ(label.text, u"say \"hi\" \\ \u00e9\U0001D11E");
    EXPECT_TRUE(label.texts.empty());

    const PartParam& grid = part.params[5];
    EXPECT_EQ(grid.type, APIParT_RealNum);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.numbers, (std::vector<double>{1, 2, 3, 4, 5, 0.625}));

    const PartParam& names = part.params[6];
    EXPECT_EQ(names.rows, 1);
    EXPECT_EQ(names.columns, 2);
    EXPECT_EQ(names.texts, (std::vector<std::u16string>{u"", u"b c"}));
}

TEST(LibPartFilesTest, PicturesAndPartsWithoutParameters)
{
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile("libpart \"Pal_Road\" picture\nend", &part, &error)) << error;
    EXPECT_EQ(part.typeId, APILib_PictureID);
    EXPECT_TRUE(part.params.empty());
}

TEST(LibPartFilesTest, RefusesMalformedFilesWithTheLine)
{
    const std::string head = "libpart \"P\" object\n";
    const std::string longName(32, 'n');
    const std::string longText(256, 'x');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "empty file"},
        {"# only a comment\n", "empty file"},
        {head + "param A length 1\n", "no \"end\""},
        {"libpart P object\nend\n", "line 1: "},
        {"libpart \"\" object\nend\n", "line 1: bad library part name"},
        {"libpart \"P\" macro\nend\n", "line 1: unknown part type \"macro\""},
        {"libpart \"P\" object extra\nend\n", "line 1: "},
        {"param A length 1\nend\n", "line 1: "},
        {head + "param A length\nend\n", "line 2: "},
        {head + "param 2A length 1\nend\n", "line 2: bad parameter name \"2A\""},
        {head + "param a-b length 1\nend\n", "line 2: bad parameter name"},
        {head + "param " + longName + " length 1\nend\n", "line 2: bad parameter name"},
        {head + "param A lenght 1\nend\n", "line 2: unknown type \"lenght\""},
        {head + "param A real[0,3] 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2] 0 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2,2 0 0 0 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[-1,2] 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[300,300] 0\nend\n", "line 2: array too large"},
        {head + "param A title[1,1]\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2,2] 1 2 3\nend\n", "line 2: A: 4 values expected, 3 given"},
        {head + "param A real 1 2\nend\n", "line 2: A: 1 values expected, 2 given"},
        {head + "param A title 0\nend\n", "line 2: A: 0 values expected, 1 given"},
        {head + "param A integer 1.5\nend\n", "line 2: A: bad value \"1.5\""},
        {head + "param A boolean 2\nend\n", "line 2: A: bad value \"2\""},
        {head + "param A real nan\nend\n", "line 2: A: bad value"},
        {head + "param A real inf\nend\n", "line 2: A: bad value"},
        {head + "param A real 1e999\nend\n", "line 2: A: bad value"},
        {head + "param A real 1,5\nend\n", "line 2: A: bad value"},
        {head + "param A real \"1\"\nend\n", "line 2: A: bad value"},
        {head + "param A string abc\nend\n", "line 2: A: texts are written in quotes"},
        {head + "param A string \"abc\nend\n", "line 2: unterminated text"},
        {head + "param A string \"a\\qb\"\nend\n", "line 2: unknown escape"},
        {head + "param A string \"a\"b\nend\n", "line 2: no blank after a text"},
        {head + "param A string \"a\x01\"\nend\n", "line 2: control character"},
        {head + "param A string \"" + longText + "\"\nend\n", "line 2: A: text longer"},
        {head + "param A length 1\nparam a length 1\nend\n", "line 3: parameter \"a\" given twice"},
        {head + "size 1\nend\n", "line 2: expected \"param\" or \"end\""},
        {head + "end now\n", "line 2: \"end\" stands alone"},
        {head + "end\nparam A length 1\n", "line 3: text after \"end\""},
    };
    for (const auto& c : cases) {
        LibPartFile part;
        part.name = "stale";
        std::string error;
        EXPECT_FALSE(ParseLibPartFile(c.text, &part, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
        EXPECT_TRUE(part.name.empty() && part.params.empty()) << c.text;
    }
}

TEST(LibPartFilesTest, TextsUpToTheValuePlaceAreKept)
{
    // 255 units fit the host's value place with its terminator; a character
    // outside the basic plane takes two of them.
    const std::string fits(253, 'x');
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile(
        "libpart \"P\" object\nparam t string \"" + fits + "\xF0\x9D\x84\x9E\"\nend\n", &part,
        &error))
        << error;
    EXPECT_EQ(part.params[0].text.size(), 255u);
    EXPECT_FALSE(ParseLibPartFile(
        "libpart \"P\" object\nparam t string \"" + fits + "x\xF0\x9D\x84\x9E\"\nend\n", &part,
        &error));
}

}  // namespace
