/*
 * Checks the export of a terrain mesh as text, from a single formatted line up to the whole
 * palette command. The first tests call the formatter, the line builder and the file writer
 * directly and compare exact characters. The command tests work against a simulated host: mesh,
 * target file and the answers to dialogs and alerts are set up first, since the command asks for
 * them while it runs. Results are then read back from the alerts and from the bytes of the
 * simulated file.
 */
#include "import/text/TextExport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "dialogs/tools/TextExportDialog.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// Each unit is narrowed to one char, so the result is faithful only while every unit fits a byte,
// as the digits, tabs and line ends compared here do.
std::string Ansi(const TQ_String& text)
{
    std::string result;
    for (UInt32 i = 0; i < text.Length(); ++i) result += char(text.Units()[i]);
    return result;
}

class TextExportTest : public HostTest {
protected:
    // The lines of the mesh joined, as the file holds them.
    std::string Lines(const MeshShape& shape, Int16 decimals, bool xFirst = true)
    {
        TextExportData data;
        data.terrain = CreateMesh(shape);
        // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
        // so do not compile in a function that returns a string.
        EXPECT_EQ(data.terrain.header.type, API_MeshID);
        data.decimals = decimals;
        data.xFirst = xFirst;
        TQ_List<TQ_String> lines;
        EXPECT_TRUE(BuildTerrainPointLines(data, lines));
        std::string joined;
        for (Int32 i = 0; i < lines.Count(); ++i) joined += Ansi(lines[i]);
        return joined;
    }
};

TEST_F(TextExportTest, LineBytes)
{
    TextExportData data;
    data.decimals = 3;
    EXPECT_EQ(Ansi(FormatTerrainPointLine(data, 1, 2, 3)), "1.000\t2.000\t3.000\r\n");
    // Three numbers of 5 characters, two tabs and CR LF make 15 + 2 + 2 = 19, so no terminating
    // zero is part of the line.
    EXPECT_EQ(Ansi(FormatTerrainPointLine(data, 1, 2, 3)).size(), 19u);
    data.xFirst = false;
    EXPECT_EQ(Ansi(FormatTerrainPointLine(data, 1, 2, 3)), "2.000\t1.000\t3.000\r\n");
    // Without decimals every digit a coordinate needs is written.
    data.decimals = -1;
    data.xFirst = true;
    EXPECT_EQ(Ansi(FormatTerrainPointLine(data, 6543210.52, -1234567.125, 0.1)),
              "6543210.52\t-1234567.125\t0.1\r\n");
}

// Fixed decimals round as printf does, halves and negative zero included;
// a number longer than a line's field is cut where printf's text was.
TEST_F(TextExportTest, FixedDecimalsAsPrintf)
{
    // The values sit where rounding is easy to get wrong: 2.675 is stored slightly below its
    // decimal form and gives 2.67, -0.0004 with 3 decimals keeps its sign as -0.000, and 0.125 is
    // an exact half at 2 decimals.
    const struct {
        double value;
        Int16 decimals;
    } cases[] = {{2.675, 2},    {0.0005, 3},           {-0.0004, 3}, {0.125, 2},
                 {1e-7, 0},     {123456789.987654, 5}, {-1e300, 3},  {6543210.5, 0},
                 {1.0 / 3, 17}, {1e300, 200}};
    for (const auto& c : cases) {
        TextExportData data;
        data.decimals = c.decimals;
        char text[400];
        const int n = std::snprintf(text, sizeof text, "%.*f", int(c.decimals), c.value);
        // snprintf returns the length the full text would have, not what it stored. 1e300 with 200
        // decimals needs 301 + 1 + 200 = 502 characters while the buffer keeps 399, so the length
        // is capped before the string is built from it.
        const std::string number(text, size_t(std::min(n, int(sizeof text) - 1)));
        EXPECT_EQ(Ansi(FormatTerrainPointLine(data, c.value, 0, 0)),
                  number + "\t" + std::string(c.decimals > 0 ? "0." : "0") +
                      std::string(size_t(c.decimals), '0') + "\t" +
                      std::string(c.decimals > 0 ? "0." : "0") +
                      std::string(size_t(c.decimals), '0') + "\r\n")
            << c.value << " with " << c.decimals << " decimals";
    }
}

TEST_F(TextExportTest, OutlineCornersOnceEachThenLevelPoints)
{
    MeshShape shape;
    shape.contours = {{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}};
    shape.levelLines = {{{5, 5, 7}}};
    EXPECT_EQ(Lines(shape, 1),
              "0.0\t0.0\t1.0\r\n10.0\t0.0\t2.0\r\n10.0\t10.0\t3.0\r\n0.0\t10.0\t4.0\r\n"
              "5.0\t5.0\t7.0\r\n");
}

TEST_F(TextExportTest, HoleContoursWriteNoRepeatedPoint)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1), Square(4, 4, 6, 6, 2)};
    EXPECT_EQ(Lines(shape, 0, false),
              "0\t0\t1\r\n0\t10\t1\r\n10\t10\t1\r\n10\t0\t1\r\n"
              "4\t4\t2\r\n4\t6\t2\r\n6\t6\t2\r\n6\t4\t2\r\n");
}

TEST_F(TextExportTest, MeshLevelIsAddedToEveryHeight)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 1, 1, 2.5)};
    shape.level = 10.0;
    const std::string lines = Lines(shape, 2);
    EXPECT_EQ(lines.substr(0, lines.find("\r\n")), "0.00\t0.00\t12.50");
}

TEST_F(TextExportTest, WritesTheJoinedLines)
{
    TextExportData data;
    data.path = TQ_String("C:\\Export\\points.txt");
    TQ_List<TQ_String> lines;
    lines.Insert(TQ_String("1\t2\t3\r\n"), -1);
    lines.Insert(TQ_String("4\t5\t6\r\n"), -1);
    // The file already holds other text, so the check below also shows that writing replaces the
    // content instead of appending to it.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Export\\points.txt"), "old text"));
    ASSERT_TRUE(WriteTextLines(data, lines));
    std::string bytes;
    ASSERT_TRUE(host.Files().FileBytes(GS::UniString("C:\\Export\\points.txt"), &bytes));
    EXPECT_EQ(bytes, "1\t2\t3\r\n4\t5\t6\r\n");
}

// The palette command with its file dialog, settings dialog and alerts.
class ExportCommandTest : public TextExportTest {
protected:
    API_Element TaggedTerrain()
    {
        MeshShape shape;
        shape.contours = {Square(0, 0, 10, 10, 1)};
        shape.level = 2.0;
        API_Element mesh = CreateMesh(shape);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
        return mesh;
    }

    std::vector<std::string> alerts;
    sim::UserInterface::AlertAnswer Collect()
    {
        return [this](const sim::AlertRecord& alert) {
            alerts.push_back(alert.largeText);
            return Int16(1);
        };
    }
    AppData appData;
};

TEST_F(ExportCommandTest, WritesTheTerrainAfterARefusedNameInYXOrder)
{
    TaggedTerrain();
    host.Elements().lengthDecimals = 1;
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Export\\terrain.txt"), "old"));
    // The answers are used up in order: the .csv name is refused with an alert, the file dialog is
    // asked again, and the .txt name leads on to the settings dialog.
    host.FileDialog().QueueOpenAnswer("C:\\Export\\terrain.csv");
    host.UI().ExpectAlert(Collect());
    host.FileDialog().QueueOpenAnswer("C:\\Export\\terrain.txt");
    host.UI().ExpectDialog(kTextExportDialogId, [](sim::DialogDriver& d) {
        d.Choose(ItemNamed(d, "y-first"));  // Y - X - Z
        d.Click(ItemNamed(d, "ok"));
    });
    host.UI().ExpectAlert(Collect());
    ExportTerrainToText(appData);
    EXPECT_EQ(alerts, (std::vector<std::string>{
                          "The name of the source file must end with the extension .TXT",
                          "Export complete!"}));
    std::string bytes;
    ASSERT_TRUE(host.Files().FileBytes(GS::UniString("C:\\Export\\terrain.txt"), &bytes));
    EXPECT_EQ(bytes, "0.0\t0.0\t3.0\r\n0.0\t10.0\t3.0\r\n10.0\t10.0\t3.0\r\n10.0\t0.0\t3.0\r\n");
}

TEST_F(ExportCommandTest, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    TaggedTerrain();
    // A close can fail after the write went through, so both must leave the old content in place.
    const char* operations[] = {"WriteFile", "CloseFile"};
    for (const char* operation : operations) {
        SCOPED_TRACE(operation);
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Export\\terrain.txt"), "old\r\n"));
        host.FileDialog().QueueOpenAnswer("C:\\Export\\terrain.txt");
        host.UI().ExpectDialog(kTextExportDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        sim::AlertRecord shown;
        host.UI().ExpectAlert([&shown](const sim::AlertRecord& alert) {
            shown = alert;
            return Int16(1);
        });
        // Armed only after PutFile, so that the setup cannot use up the one failing call, and
        // cleared again before the file is read back.
        host.Failures().FailNthCall(operation, 1, APIERR_GENERAL);
        ExportTerrainToText(appData);
        host.Failures().Reset();
        EXPECT_EQ(shown.largeText, "Error while creating the file.");
        EXPECT_EQ(shown.smallText, "C:\\Export\\terrain.txt");
        std::string bytes;
        ASSERT_TRUE(host.Files().FileBytes(GS::UniString("C:\\Export\\terrain.txt"), &bytes));
        EXPECT_EQ(bytes, "old\r\n");
    }
}

// A survey's export takes more than one write: the whole text comes out,
// and a failure in a later write still keeps the old file.
TEST_F(ExportCommandTest, ALongExportWritesEveryChunkOrKeepsTheOldFile)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 1000, 1000, 1)};
    shape.level = 2.0;
    std::string expected;
    char line[64];
    const double corners[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (const auto& corner : corners) {
        std::snprintf(line, sizeof line, "%.2f\t%.2f\t%.2f\r\n", corner[0], corner[1], 3.0);
        expected += line;
    }
    for (int i = 0; i < 60000; ++i) {
        // 997 points to a row, 0.75 apart, the next row 9.5 higher. The largest x is 1 + 996 *
        // 0.75 = 748 and the largest y 1 + 60 * 9.5 = 571, so the points lie inside the 1000
        // square. Every value is a multiple of 0.25 and prints exactly with two decimals.
        const API_Coord3D p{1 + (i % 997) * 0.75, 1 + (i / 997) * 9.5, 100 + (i % 89) * 0.25};
        shape.levelLines.push_back({p});
        std::snprintf(line, sizeof line, "%.2f\t%.2f\t%.2f\r\n", p.x, p.y, p.z + 2.0);
        expected += line;
    }
    ASSERT_GT(expected.size(), size_t(1) << 20);
    ElementTag tag;
    API_Element mesh = CreateMesh(shape);
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
    host.Elements().lengthDecimals = 2;
    const GS::UniString path("C:\\Export\\survey.txt");
    // Round 0 arms no failure and expects the full text; round 2 fails the second WriteFile, after
    // the first has succeeded.
    for (const int failing : {0, 2}) {
        SCOPED_TRACE(failing);
        ASSERT_TRUE(host.Files().PutFile(path, "old\r\n"));
        host.FileDialog().QueueOpenAnswer("C:\\Export\\survey.txt");
        host.UI().ExpectDialog(kTextExportDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        host.UI().ExpectAlert(Collect());
        if (failing > 0) host.Failures().FailNthCall("WriteFile", failing, APIERR_GENERAL);
        ExportTerrainToText(appData);
        host.Failures().Reset();
        std::string bytes;
        ASSERT_TRUE(host.Files().FileBytes(path, &bytes));
        // The list is not emptied between rounds, so only its last entry belongs to this one.
        EXPECT_EQ(alerts.back(),
                  failing > 0 ? "Error while creating the file." : "Export complete!");
        // Compared as a bool, so that a mismatch does not print more than a megabyte of text.
        EXPECT_TRUE(bytes == (failing > 0 ? std::string("old\r\n") : expected));
    }
}

TEST_F(ExportCommandTest, TwoTerrainsOrNoVertexAreRefused)
{
    TaggedTerrain();
    TaggedTerrain();
    host.UI().ExpectAlert(Collect());
    ExportTerrainToText(appData);
    EXPECT_EQ(alerts,
              std::vector<std::string>{"The conditions do not exist to apply the command!!!"});

    // The model of a bare mesh in the substitute has no vertex to export.
    TextExportData data;
    data.withModifications = true;
    data.terrain = CreateMesh(MeshShape());
    TQ_List<TQ_String> lines;
    EXPECT_FALSE(BuildTerrainPointLines(data, lines));
}

}  // namespace

}  // namespace LV_TEST_UNIT
