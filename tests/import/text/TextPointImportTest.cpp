/*
 * Follows survey points from text to placed hotspots, one layer at a time. The lowest tests read
 * single numbers, then rows from plain memory, where a callback gathers the points. Above them the
 * byte reader fills buckets and the coordinate box, and the distance filter turns the buckets into
 * the final list. The last tests run ReadTextFile or the whole command in a simulated host: files
 * and dialog answers are placed before the call, and alerts, report lines, progress phases and
 * created hotspots are read after it.
 */
#include "import/text/TextPointImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "GSArray.h"
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "TestData.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "dialogs/import/TextImportDialog.h"
#include "params/ProjectOffset.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// Owns its texts as plain strings, so that the points can be compared after the parse has ended,
// whatever became of the parser's own buffers.
struct Point {
    double x, y, z;
    std::string code, comment;
};

std::string Ansi(const TQ_String& text)
{
    std::string result;
    for (UInt32 i = 0; i < text.Length(); ++i) result += char(text.Units()[i]);
    return result;
}

// Cases fill this by position, so the order of the fields is part of their meaning:
// {TextLayout_XYZ, 1, '\t', 3, 2} sets layout, delimiter mode, delimiter character, least spaces
// and unit 2. Inserting a field in the middle could silently shift the values in the case tables.
struct Options {
    Int32 layout = TextLayout_XYZCode;
    Int32 delimiterMode = TextDelimiter_Tab;
    unsigned char delimiterChar = '\t';
    Int32 minSpaces = 3;
    Int16 unit = 0;
    bool swap = false;
    bool skipFirst = false;
};

class TextPointParseTest : public HostTest {
protected:
    std::vector<Point> Parse(const Options& options, const std::string& text,
                             TextParseCounts* countsOut = nullptr)
    {
        TextFileCls reader;
        reader.layout = options.layout;
        reader.delimiterMode = options.delimiterMode;
        reader.delimiterChar = options.delimiterChar;
        reader.minSpaces = options.minSpaces;
        reader.unitCode = options.unit;
        reader.swapXY = options.swap;
        reader.skipFirstRow = options.skipFirst;
        std::vector<Point> points;
        TextParseCounts counts;
        // The lambda captures nothing and reaches its vector through the context pointer passed as
        // the last argument, so that argument's type must match the cast inside it. It returns
        // true for each point, and the parse goes on to the end of the text.
        ParseTextPoints(
            reader, text.data(), text.size(), counts,
            [](void* context, TextFilePoint& p) {
                static_cast<std::vector<Point>*>(context)->push_back(
                    {p.x, p.y, p.z, Ansi(p.code), Ansi(p.comment)});
                return true;
            },
            &points);
        if (countsOut != nullptr) *countsOut = counts;
        return points;
    }
};

struct ParseCase {
    const char* name;
    Options options;
    const char* text;
    std::vector<Point> expected;
    // Counts only rows with enough fields and an unusable coordinate. A row that is too short
    // gives no point either, yet the cases below expect 0 for it.
    Int32 skipped;
};

TEST_F(TextPointParseTest, LayoutsDelimitersUnitsAndSwap)
{
    Options tab;
    Options semicolon;
    semicolon.delimiterMode = TextDelimiter_Semicolon;
    // The unit scales the coordinates before the bound of 1e8 is applied: with unit 3, 10 becomes
    // 10 * 0.3048 = 3.048, and 4e8 becomes 1.2192e8, which is refused. Layouts without a height
    // give z 0. Where the comma is the delimiter it no longer marks decimals, so 1,5,2,5,3 reads
    // as x 1, y 5, z 2 with the rest ignored.
    const std::vector<ParseCase> cases = {
        {"layout 1, extra fields ignored", tab, "1\t2\t3\tP1\textra\n", {{1, 2, 3, "P1", ""}}, 0},
        {"layout 1 needs four fields", tab, "1\t2\t3\n", {}, 0},
        {"layout 2, swap",
         {TextLayout_CodeXYZ, 1, '\t', 3, 0, true},
         "K\t10\t20\t30\n",
         {{20, 10, 30, "K", ""}},
         0},
        {"layout 3", {TextLayout_XYZ}, "1.5\t-2\t3e+2\n", {{1.5, -2, 300, "", ""}}, 0},
        {"layout 4: z 0 whatever the unit",
         {TextLayout_XYCodeComment, 1, '\t', 3, 1},
         "100\t200\tC\tnote\n",
         {{1, 2, 0, "C", "note"}},
         0},
        {"layout 5", {TextLayout_XYCommentCode}, "1\t2\tnote\tC\n", {{1, 2, 0, "C", "note"}}, 0},
        {"layout 6",
         {TextLayout_CodeXYZComment},
         "C\t1\t2\t3\tnote\n",
         {{1, 2, 3, "C", "note"}},
         0},
        {"layout 7",
         {TextLayout_XYZCodeComment},
         "1\t2\t3\tC\tnote\n",
         {{1, 2, 3, "C", "note"}},
         0},
        {"unknown layout gives nothing", {9}, "1\t2\t3\tC\tnote\n", {}, 0},
        {"semicolon, empty z is 0", semicolon, "10;20;;P1\n", {{10, 20, 0, "P1", ""}}, 0},
        {"millimetres",
         {TextLayout_XYZ, 1, '\t', 3, 2},
         "1000\t2000\t500\n",
         {{1, 2, 0.5, "", ""}},
         0},
        {"decimal feet",
         {TextLayout_XYZ, 1, '\t', 3, 3},
         "10\t0\t1\n",
         {{3.048, 0, 0.3048, "", ""}},
         0},
        {"decimal comma, labels and plus skipped",
         {TextLayout_XYZ},
         "X=1,5\t+2,25\t-0,5\n",
         {{1.5, 2.25, -0.5, "", ""}},
         0},
        {"comma delimiter splits decimal commas",
         {TextLayout_XYZ, 4, ',', 3},
         "1,5,2,5,3\n",
         {{1, 5, 2, "", ""}},
         0},
        {"spaces mode keeps a two-space code",
         {TextLayout_XYZCode, 3, '\t', 3},
         "  1   2    3   my  code\n",
         {{1, 2, 3, "my  code", ""}},
         0},
        {"spaces mode: a TAB separates too",
         {TextLayout_XYZ, 3, '\t', 1},
         "1 2\t3\n",
         {{1, 2, 3, "", ""}},
         0},
        {"trailing spaces stay in the last field",
         {TextLayout_XYZCode, 3, '\t', 1},
         "1 2 3 C  \n",
         {{1, 2, 3, "C  ", ""}},
         0},
        {"title line skipped and counted",
         {TextLayout_XYZ},
         "X\tY\tZ\n1\t2\t3\n",
         {{1, 2, 3, "", ""}},
         1},
        {"skip the first row",
         {TextLayout_XYZ, 1, '\t', 3, 0, false, true},
         "1\t1\t1\n2\t2\t2\n",
         {{2, 2, 2, "", ""}},
         0},
        {"short lines, CR, CRLF and a space before a digit",
         {TextLayout_XYZ, 3, '\t', 1},
         "7\r\n1 2 3\r4 5 6\n\n 8 9 1",
         {{1, 2, 3, "", ""}, {4, 5, 6, "", ""}, {8, 9, 1, "", ""}},
         0},
        {"a number beyond the double range is no number",
         {TextLayout_XYZ},
         "1e+999\t2\t3\n",
         {},
         1},
        {"a coordinate beyond any survey is a bad number, the bound itself is not",
         {TextLayout_XYZ},
         "1e8\t-1e8\t1e8\n2e8\t0\t0\n0\t-2e8\t0\n0\t0\t2e8\n",
         {{1e8, -1e8, 1e8, "", ""}},
         3},
        {"the bound holds after the unit", {TextLayout_XYZ, 1, '\t', 3, 3}, "4e8\t0\t0\n", {}, 1},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextParseCounts counts;
        const std::vector<Point> points = Parse(c.options, c.text, &counts);
        EXPECT_EQ(counts.rowsSkipped, c.skipped);
        // ASSERT stops here on a wrong count, because the loop indexes both lists with one
        // counter.
        ASSERT_EQ(points.size(), c.expected.size());
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.expected[i].x, 1e-9);
            EXPECT_NEAR(points[i].y, c.expected[i].y, 1e-9);
            EXPECT_NEAR(points[i].z, c.expected[i].z, 1e-9);
            EXPECT_EQ(points[i].code, c.expected[i].code);
            EXPECT_EQ(points[i].comment, c.expected[i].comment);
        }
    }
}

TEST(SurveyNumberTest, ReadsWhatTheFilesWrite)
{
    struct Case {
        const char* text;
        SurveyNumber result;
        double value;
    } const cases[] = {
        {"", SurveyNumber::Empty, 0.0},
        {"1,5", SurveyNumber::Number, 1.5},
        {"1.5E+3", SurveyNumber::Number, 1500},
        {"1.5e3", SurveyNumber::Number, 1500},
        {".500E+02", SurveyNumber::Number, 50},
        {"-.25", SurveyNumber::Number, -0.25},
        {"N/A", SurveyNumber::NoNumber, 0},
        {"-", SurveyNumber::NoNumber, 0},
        {"abc", SurveyNumber::NoNumber, 0},
        {"6543210.52", SurveyNumber::Number, 6543210.52},
        // A label before the number, blanks after it.
        {"X=538623,5 \t", SurveyNumber::Number, 538623.5},
        // More than blanks after the number: no one number.
        {"12.5abc", SurveyNumber::RunsOn, 0},
        {"53 8623.5", SurveyNumber::RunsOn, 0},
        {"538623x.5", SurveyNumber::RunsOn, 0},
        {"1.5e", SurveyNumber::RunsOn, 0},
        {"1,5,", SurveyNumber::RunsOn, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at -1, a value no case expects, so the 0 expected for Empty, NoNumber and RunsOn
        // must have been written by the reader itself.
        double value = -1;
        const std::string text(c.text);
        EXPECT_EQ(ParseSurveyNumber(text.data(), text.data() + text.size(), value), c.result);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
    // A NUL inside the digits ends no field.
    const std::string northing("538623\0.57", 10);
    double value = -1;
    EXPECT_EQ(ParseSurveyNumber(northing.data(), northing.data() + northing.size(), value),
              SurveyNumber::RunsOn);
}

TEST(SurveyNumberTest, DecimalsReadToTheSameBitsAsTheStandardReader)
{
    // The seed is fixed, so every run meets the same 200000 numbers and a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        // 1 to 18 digits with the mark anywhere, so both the short and the
        // long path are met, with both marks and signs.
        const int digits = 1 + int(random() % 18);
        std::string text = random() % 2 ? "-" : "";
        // The mark falls before any digit or, when mark equals digits, nowhere: for 3 digits the
        // values 0 to 3 give forms such as .123, 1.23, 12.3 and 123.
        const int mark = int(random() % UInt64(digits + 1));
        for (int d = 0; d < digits; ++d) {
            if (d == mark) text += ".";
            text += char('0' + random() % 10);
        }
        double expected = 0.0;
        // The sign is left out of the text given to from_chars and applied afterwards, so a text
        // such as -0.0 expects negative zero.
        std::from_chars(text.data() + (text[0] == '-'), text.data() + text.size(), expected);
        if (text[0] == '-') expected = -expected;
        double value = 0.0;
        ASSERT_EQ(ParseSurveyNumber(text.data(), text.data() + text.size(), value),
                  SurveyNumber::Number)
            << text;
        // Comparing the bytes is stricter than comparing the values: -0.0 and 0.0 are equal as
        // doubles but differ in the sign bit.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        std::replace(text.begin(), text.end(), '.', ',');
        ASSERT_EQ(ParseSurveyNumber(text.data(), text.data() + text.size(), value),
                  SurveyNumber::Number);
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
    }
}

// Real point files, read as a user would set the options for each.
TEST_F(TextPointParseTest, SampleFiles)
{
    // One file appears twice: left in, its first row has no number and counts as skipped; with
    // skipFirst it is passed over uncounted. Both ways give 10 points and the same first one.
    struct Sample {
        const char* file;
        Options options;
        size_t points;
        Int32 skipped;
        Point first;
    } const samples[] = {
        {"xyz/data.xyz", {TextLayout_XYZ, 3, '\t', 1}, 400, 0, {440750, 3751290, 107, "", ""}},
        {"xyz/test_data.txt", {TextLayout_XYZ}, 15, 0, {1069209.0, 243400.0, 26.0, "", ""}},
        {"xyz/crlf_test.txt",
         {TextLayout_XYZ, 4, ','},
         10,
         1,
         {289814.15, 4320978.61, 170.76, "", ""}},
        {"xyz/crlf_test.txt",
         {TextLayout_XYZ, 4, ',', 3, 0, false, true},
         10,
         0,
         {289814.15, 4320978.61, 170.76, "", ""}},
        {"xyz/utm17_2.txt",
         {TextLayout_XYZ, 3, '\t', 2},
         10,
         1,
         {289814.15, 4320978.61, 170.76, "", ""}},
        {"xyz/samepnts_pnezd.csv",
         {TextLayout_CodeXYZComment, 4, ',', 3, 0, true},
         8,
         0,
         {0, 0, -1.73205, "1", "corner"}},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.file);
        TextParseCounts counts;
        const std::vector<Point> points = Parse(sample.options, ReadData(sample.file), &counts);
        EXPECT_EQ(counts.rowsSkipped, sample.skipped);
        ASSERT_EQ(points.size(), sample.points);
        EXPECT_DOUBLE_EQ(points[0].x, sample.first.x);
        EXPECT_DOUBLE_EQ(points[0].y, sample.first.y);
        EXPECT_DOUBLE_EQ(points[0].z, sample.first.z);
        EXPECT_EQ(points[0].code, sample.first.code);
        EXPECT_EQ(points[0].comment, sample.first.comment);
    }
}

TEST_F(TextPointParseTest, BytesFillBucketsAndTheBox)
{
    TextFileCls reader;
    reader.layout = TextLayout_XYZ;
    const std::string text = "X\tY\tZ\n5\t-1\t2\n-3\t4\t1\n";
    ASSERT_TRUE(ReadTextPointsFromBytes(reader, text.data(), text.size()));
    EXPECT_EQ(reader.pointsRead, 2);
    EXPECT_EQ(reader.rowsSkipped, 1);
    ASSERT_EQ(reader.buckets.Count(), 1);
    EXPECT_EQ(reader.buckets[0].points.Count(), 2);
    // keep runs parallel to points, and here the second point is already marked as kept before any
    // filter has run; dropping is left to the filter.
    EXPECT_TRUE(reader.buckets[0].keep[1]);
    // The box covers only the two rows that gave points: x from -3 to 5, y from -1 to 4.
    EXPECT_EQ(reader.xMin, -3);
    EXPECT_EQ(reader.xMax, 5);
    EXPECT_EQ(reader.yMin, -1);
    EXPECT_EQ(reader.yMax, 4);
}

// A row left out keeps its place among the rows the filter's buckets hold:
// with a title row, the last of 200000 points is the first row of a second
// bucket. There it is no longer in the scan that lets B drop C, and in the
// pass over all points it drops B itself: C goes with B.
TEST_F(TextPointParseTest, ARowLeftOutKeepsItsPlaceInTheFiltersBuckets)
{
    std::string text = "X\tY\tZ\n0.8\t0\t1\n1.6\t0\t1\n";
    // The three points written outside this loop and its kBucketRows - 3 fillers make exactly
    // kBucketRows points; with the title that is one row more, which opens the second bucket. The
    // fillers stand 10 apart, beyond the filter distance of 1, so none of them is dropped.
    for (Int32 k = 0; k < kBucketRows - 3; ++k) text += std::to_string(10 + 10 * k) + "\t0\t1\n";
    text += "0\t0\t1\n";
    TextFileCls reader;
    reader.layout = TextLayout_XYZ;
    reader.filterDistance = 1.0;
    ASSERT_TRUE(ReadTextPointsFromBytes(reader, text.data(), text.size()));
    EXPECT_EQ(reader.pointsRead, kBucketRows);
    EXPECT_EQ(reader.rowsSkipped, 1);
    EXPECT_EQ(reader.buckets.Count(), 2);
    FilterNearTextPoints(reader);
    // B at 0.8 is nearer than 1 to both neighbours, 0.8 to the last row at 0 and 0.8 to C at 1.6;
    // C itself is 1.6 from that last row. B and C fall away, leaving kBucketRows - 2.
    ASSERT_EQ(reader.points.Count(), kBucketRows - 2);
    // The last row of the file now stands first, so the filter's result does not follow the order
    // of the file.
    EXPECT_EQ(reader.points[0].x, 0.0);
    EXPECT_EQ(reader.points[1].x, 10.0);
}

}  // namespace

// The command with the file dialog, the options dialog, the results dialog
// and the creation as they are.
class TextImportCommandTest : public HostTest {
protected:
    // layoutEntry is the place in the dialog's list, not a TextLayout value: entry 1 is x y z,
    // which the parse cases call layout 3. The expectation must be queued before the import
    // starts.
    void ExpectOptions(Int16 layoutEntry)
    {
        host.UI().ExpectDialog(kTextImportDialogId, [layoutEntry](sim::DialogDriver& d) {
            d.Select(ItemNamed(d, "column-layout"), layoutEntry);  // the column layout
            d.Click(ItemNamed(d, "ok"));
        });
    }

    // The command, its results dialog confirmed.
    void ImportConfirmed()
    {
        // Only the results dialog is queued here; the file dialog's answer, the options and any
        // alert must be queued by the test beforehand.
        host.UI().ExpectDialog(kImportResultsDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        PointSettings settings;
        SetDefaultPointSettings(settings);
        settings.layer = 1;
        ImportTextPointFile(settings);
    }

    // Gives the positions as the host stores them, relative to the project offset. A test with
    // large coordinates has to add gProjectOffsetX and gProjectOffsetY to get the values of the
    // file.
    std::vector<API_Coord> Hotspots()
    {
        std::vector<API_Coord> positions;
        for (const API_Element& element : ElementsOfType(API_HotspotID))
            positions.push_back(element.hotspot.position);
        return positions;
    }
};

TEST_F(TextImportCommandTest, TitleLineIsLeftOutAndCountedThenPointsAreCreated)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\points.txt"),
                                     "X\tY\tZ\r\n1\t2\t3\r\n4\t5\t6\r\n"));
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\points.txt");
    ExpectOptions(1);  // x y z
    std::string leftOut;
    host.UI().ExpectAlert([&leftOut](const sim::AlertRecord& alert) {
        leftOut = alert.largeText;
        return Int16(1);
    });
    ImportConfirmed();
    EXPECT_EQ(leftOut, "Lines left out, a coordinate without a number: 1");
    const std::vector<API_Coord> points = Hotspots();
    ASSERT_EQ(points.size(), 2u);
    // Sums do not depend on the order of creation: 1 + 4 = 5 and 2 + 5 = 7.
    EXPECT_DOUBLE_EQ(points[0].x + points[1].x, 5.0);
    EXPECT_DOUBLE_EQ(points[0].y + points[1].y, 7.0);
}

// A field whose number has more after it holds no one number: its line is
// left out and told, counted apart from the lines without a number, and no
// point stands where its first digits would put it. Labels before the
// number, either decimal mark and blanks after it still read.
TEST_F(TextImportCommandTest, NumbersWithMoreAfterThemAreLeftOutAndTold)
{
    const std::string file = "C:\\Survey\\points.txt";
    // The file text is pieced together around a one-character string, because a NUL inside the
    // literal would end it when it is turned into a std::string. Row 5 thus holds 538623, a NUL
    // and .57 in one field.
    ASSERT_TRUE(host.Files().PutFile(
        GS::UniString(file.c_str()),
        std::string("538623.5\t6543210.5\t101.5\n"
                    "53 8623.5\t6543211.5\t101.5\n"
                    "538623x.5\t6543212.5\t101.5\n"
                    "538624.5\t6543213.5\t672.99abc\n"
                    "538625.5\t538623") +
            std::string(1, '\0') +
            ".57\t101.5\n"
            "E\t6543215.5\t101.5\n"
            "X=538626,5\tY=6543216.5\t102 \n"));
    host.FileDialog().QueueOpenAnswer(file.c_str());
    ExpectOptions(1);  // x y z
    host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
    ImportConfirmed();
    // Both kinds of left-out row share one alert: the row starting with E fills the large text,
    // the four rows 2 to 5 the small one.
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Lines left out, a coordinate without a number: 1");
    EXPECT_EQ(host.UI().Alerts()[0].smallText,
              "Lines left out, a coordinate with more after its number: 4");
    std::vector<std::string> report;
    for (const auto& line : host.Reports().ReportLines())
        if (line.shown) report.push_back(line.text);
    const std::string runsOn = ": a coordinate with more after its number";
    EXPECT_EQ(report, (std::vector<std::string>{
                          file + ": line 2" + runsOn, file + ": line 3" + runsOn,
                          file + ": line 4" + runsOn, file + ": line 5" + runsOn,
                          file + ": line 6: a coordinate without a number"}));
    std::vector<std::vector<double>> points;
    // Survey coordinates this large are stored less the project offset, so it is added back before
    // the comparison; sorting makes the order of creation irrelevant.
    for (const API_Element& element : ElementsOfType(API_HotspotID))
        points.push_back({element.hotspot.position.x + gProjectOffsetX,
                          element.hotspot.position.y + gProjectOffsetY});
    std::sort(points.begin(), points.end());
    EXPECT_EQ(points,
              (std::vector<std::vector<double>>{{538623.5, 6543210.5}, {538626.5, 6543216.5}}));
}

// Lines with fewer fields than the layout needs join the lines left out in
// the one alert, each kind with its count; lines of blanks hold nothing to
// leave out. The report window names every line left out.
TEST_F(TextImportCommandTest, ShortLinesAreToldWithTheirCountAndLines)
{
    const std::string file = "C:\\Survey\\points.txt";
    const struct {
        const char* name;
        std::string text;
        // When one kind of row was left out, its message is the large text and the small one stays
        // empty; with two kinds, no number comes first.
        const char* large;
        const char* small;
        std::vector<std::string> report;
    } cases[] = {
        {"with a title line",
         "X\tY\tZ\r\n1\t2\t3\r\n7\t8\r\n \t \r\nx\r\n4\t5\t6\r\n",
         "Lines left out, a coordinate without a number: 1",
         "Lines left out, fewer fields than the layout needs: 2",
         {file + ": line 1: a coordinate without a number",
          file + ": line 3: fewer fields than the layout needs",
          file + ": line 5: fewer fields than the layout needs"}},
        {"rows beyond the coordinate bound told as such",
         "1\t2\t3\n2e8\t0\t0\nx\t1\t1\n4\t5\t6\n",
         "Lines left out, a coordinate without a number: 1",
         "Lines left out, a coordinate beyond the coordinate bound: 1",
         {file + ": line 2: a coordinate beyond the coordinate bound",
          file + ": line 3: a coordinate without a number"}},
        {"rows beyond the bound alone",
         "1\t2\t3\n0\t-3e8\t0\n4\t5\t6\n",
         "Lines left out, a coordinate beyond the coordinate bound: 1",
         "",
         {file + ": line 2: a coordinate beyond the coordinate bound"}},
        {"short lines alone",
         "1\t2\t3\n7\t8\n4\t5\t6",
         "Lines left out, fewer fields than the layout needs: 1",
         "",
         {file + ": line 2: fewer fields than the layout needs"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts and report lines add up over the rounds, so both are emptied for the exact counts
        // checked below.
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(file.c_str()), c.text));
        ExpectOptions(1);  // x y z
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
        TextFileCls reader;
        reader.path = TQ_String(file.c_str());
        reader.pointSettings.layer = 1;
        reader.filterDistance = 0.0;
        bool cancelled = true;
        ReadTextFile(reader, cancelled, AskTextImportOptions);
        EXPECT_EQ(reader.points.Count(), 2);
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText, c.large);
        EXPECT_EQ(host.UI().Alerts()[0].smallText, c.small);
        std::vector<std::string> report;
        for (const auto& line : host.Reports().ReportLines())
            if (line.shown) report.push_back(line.text);
        EXPECT_EQ(report, c.report);
    }
}

// Wide text read byte by byte gives false points from its digits: a file
// that a byte-order mark or its zero bytes tell is UTF-16 or UTF-32 is
// refused by that name, and nothing is made of it.
TEST_F(TextImportCommandTest, AWideTextFileIsRefusedByItsEncoding)
{
    const std::string file = "C:\\Survey\\points.txt";
    const auto wide = [](const std::string& text, bool bigEndian, int width) {
        std::string out;
        for (char c : text) {
            // Each character becomes width bytes, zero but for one. For width 2 the digit 1 is 31
            // 00 in little-endian order and 00 31 in big-endian order.
            std::string unit(size_t(width), '\0');
            unit[bigEndian ? size_t(width - 1) : 0] = c;
            out += unit;
        }
        return out;
    };
    const std::string text = "1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n";
    const struct {
        // The UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 mark FF FE, so a reader
        // that tried the shorter one first would name the wrong encoding. Its length is given as 4
        // because the literal holds NUL bytes.
        std::string bytes;
        const char* name;
    } cases[] = {
        {std::string("\xff\xfe") + wide(text, false, 2), "UTF-16"},
        {std::string("\xfe\xff") + wide(text, true, 2), "UTF-16"},
        {std::string("\xff\xfe\0\0", 4) + wide(text, false, 4), "UTF-32"},
        // Without a mark, by the zero bytes of its characters.
        {wide(text, false, 2), "UTF-16"},
        {wide(text, true, 2), "UTF-16"},
        {wide(text, false, 4), "UTF-32"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(file.c_str()), c.bytes));
        ExpectOptions(1);  // x y z
        host.UI().ExpectAlert([](const sim::AlertRecord&) { return Int16(1); });
        TextFileCls reader;
        reader.path = TQ_String(file.c_str());
        reader.pointSettings.layer = 1;
        // Starts as true, so the false checked below shows that ReadTextFile sets it: a refused
        // file is an error, not a cancel by the user.
        bool cancelled = true;
        EXPECT_FALSE(ReadTextFile(reader, cancelled, AskTextImportOptions));
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(reader.pointsRead, 0);
        const std::string why = std::string("the file is ") + c.name +
                                " text, which this import does not read: save it as UTF-8 or "
                                "ANSI text";
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while reading the file.");
        EXPECT_EQ(host.UI().Alerts()[0].smallText, why);
        ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
        EXPECT_EQ(host.Reports().ReportLines()[0].text, file + ": " + why);
        EXPECT_TRUE(host.Reports().ReportLines()[0].shown);
    }
}

// The command ends at the error: no results dialog with nothing in it.
TEST_F(TextImportCommandTest, AMissingFileShowsTheReadErrorAndCreatesNothing)
{
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\missing.txt");
    std::string error;
    host.UI().ExpectAlert([&error](const sim::AlertRecord& alert) {
        error = alert.largeText;
        return Int16(1);
    });
    PointSettings settings;
    // Beyond the file dialog nothing is queued but one alert handler, since the command is
    // expected to end before the options or the results are asked for.
    ImportTextPointFile(settings);
    EXPECT_EQ(error, "Error while reading the file.");
    EXPECT_TRUE(Hotspots().empty());
}

// A delimiter that no line holds reads no point: the user is told so before
// the results dialog, where the import can be made again.
TEST_F(TextImportCommandTest, ADelimiterNoLineHoldsIsToldAsNoPoint)
{
    ASSERT_TRUE(
        host.Files().PutFile(GS::UniString("C:\\Survey\\points.txt"), "1,2,3\r\n4,5,6\r\n"));
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\points.txt");
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        d.Select(ItemNamed(d, "delimiter"), 4);  // "other"
        // The rows are separated by commas, so with # each one stays a single field and is too
        // short for the layout.
        d.Type(ItemNamed(d, "delimiter-character"), "#");
        d.Click(ItemNamed(d, "ok"));
    });
    std::vector<std::string> alerts;
    host.UI().ExpectAlert([&alerts](const sim::AlertRecord& alert) {
        alerts.push_back(alert.largeText);
        return Int16(1);
    });
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
    PointSettings settings;
    settings.layer = 1;
    ImportTextPointFile(settings);
    EXPECT_EQ(alerts, std::vector<std::string>{"No line of the file gave a point."});
    EXPECT_TRUE(Hotspots().empty());
}

// A cancel in any phase ends the import in that phase with nothing made:
// the phases after it never start, no error and no results are shown, and
// the report window says so. Each file is large enough for the bar to move
// several times before the cancel: the filter's takes two buckets.
TEST_F(TextImportCommandTest, ACancelInAnyPhaseEndsThereAndCreatesNothing)
{
    const auto put = [this](const char* path, int rows) {
        std::string text;
        for (int i = 0; i < rows; ++i)
            text += std::to_string(i) + "\t" + std::to_string(2 * i) + "\t1\n";
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(path), text));
    };
    put("C:\\Survey\\many.txt", 3000);
    put("C:\\Survey\\buckets.txt", kBucketRows + 5000);
    const char* const reading = "Survey points: the reading was cancelled; nothing was created.";
    const struct {
        const char* phase;
        // The value of the progress bar at which the cancel comes. It has to lie below the phase's
        // maximum: 2048 and 512 fall within the 3000 rows, and the filter's 1 within its two
        // buckets.
        Int32 at;
        const char* path;
        bool resultsShown;
        const char* report;
    } cases[] = {
        {"Reading...", 3, "C:\\Survey\\many.txt", false, reading},
        {"Converting...", 10, "C:\\Survey\\many.txt", false, reading},
        {"Interpretation...", 2048, "C:\\Survey\\many.txt", false, reading},
        {"Filter...", 1, "C:\\Survey\\buckets.txt", false, reading},
        {"Creation...", 512, "C:\\Survey\\many.txt", true,
         "Survey points: the creation was cancelled; nothing was created."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phase);
        host.UI().ClearAlerts();
        host.Reports().ClearReport();
        host.Reports().ClearPhases();
        host.Reports().CancelProgressAt(c.at, c.phase);
        host.FileDialog().QueueOpenAnswer(c.path);
        ExpectOptions(1);
        bool resultsShown = false;
        // Queued only for the creation case, the one phase that starts after the results dialog;
        // for the others resultsShown must stay false.
        if (c.resultsShown)
            host.UI().ExpectDialog(kImportResultsDialogId, [&resultsShown](sim::DialogDriver& d) {
                resultsShown = true;
                d.Click(ItemNamed(d, "ok"));
            });
        PointSettings settings;
        SetDefaultPointSettings(settings);
        settings.layer = 1;
        ImportTextPointFile(settings);
        EXPECT_EQ(resultsShown, c.resultsShown);
        // The creation is cancelled with the bar at 512 of 3000, so any points already placed by
        // then must be taken back as well.
        EXPECT_TRUE(Hotspots().empty());
        EXPECT_TRUE(host.UI().Alerts().empty());
        EXPECT_FALSE(host.Reports().ProgressOpen());
        // Stopped in the middle of the phase cancelled, and nothing after it.
        const auto& phases = host.Reports().Phases();
        ASSERT_FALSE(phases.empty());
        // rfind with position 0 tests only the start of the text, because a phase may add a count
        // to its name, as in Interpretation... 2 Points.
        EXPECT_EQ(phases.back().text.rfind(c.phase, 0), 0u) << phases.back().text;
        EXPECT_TRUE(phases.back().cancelled);
        EXPECT_GE(phases.back().lastValue, c.at);
        // The bar may pass the value asked for before it stops, but must not reach the maximum,
        // which would mean the phase had run to its end.
        EXPECT_LT(phases.back().lastValue, phases.back().maximum);
        std::vector<std::string> report;
        // Unlike the other tests this takes lines that are not shown as well, so the one message
        // must be the whole report.
        for (const auto& line : host.Reports().ReportLines()) report.push_back(line.text);
        EXPECT_EQ(report, std::vector<std::string>{c.report});
    }
}

// The reader reads its file in pieces and assembles the lines like the grid
// reader: a title row skipped, CR LF across a piece boundary.
TEST_F(TextImportCommandTest, ReadsThroughThePiecesAndTheLineAssembly)
{
    const std::string text = "Easting\tNorthing\tHeight\r\n1\t2\t3\r\n4\t5\t6\r\n";
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\title.txt"), text));
    TextFileCls reader;
    reader.path = TQ_String("C:\\Survey\\title.txt");
    reader.pointSettings.layer = 1;
    reader.skipFirstRow = true;
    ExpectOptions(1);
    bool cancelled = true;
    ReadTextFile(reader, cancelled, AskTextImportOptions);
    EXPECT_FALSE(cancelled);
    // The title is skipped because of skipFirstRow, so it is not counted as a row without a
    // number; heights 3 and 6 add to 9 in either order.
    EXPECT_EQ(reader.rowsSkipped, 0);
    ASSERT_EQ(reader.points.Count(), 2);
    EXPECT_EQ(reader.points[0].z + reader.points[1].z, 9.0);
    std::vector<std::string> phases;
    for (const auto& phase : host.Reports().Phases())
        phases.push_back(phase.text + " " + std::to_string(phase.lastValue) + "/" +
                         std::to_string(phase.maximum));
    // Interpretation shows 2 points, as the title row is none, and the filter's bar counts its one
    // bucket.
    EXPECT_EQ(phases,
              (std::vector<std::string>{"Reading... 20/20", "Converting... 20/20",
                                        "Interpretation... 2 Points 2/2", "Filter... 1/1"}));
    // The window shows every phase it announced, no fewer.
    EXPECT_EQ(host.Reports().AnnouncedPhases(), Int32(phases.size()));
}

}  // namespace LV_TEST_UNIT
