// The ASC import dialog driven as a user would, on a grid held in memory.

#include "dialogs/import/AscImportDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "UC.h"
#include "import/text/AscImport.h"

namespace LV_TEST_UNIT {

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kText = 4,
    kList = 6,
    kExchange = 9,
    kUnit = 11,
    kDecimalMark = 13,
    kDelimiter = 15,
    kMinSpaces = 16,
    kCharacter = 17,
    kFilter = 19,
    kOverwriteCode = 23,
    kCodeName = 25,
    kCodeNumber = 26,
    kPen = 28,
    kPenPicker = 29,
    kLayer = 31,
};

using Row = std::vector<std::string>;

// Rows count from 1 as in the dialog calls, so 1 is taken off for the vector. A missing row makes
// at() throw, which fails the test.
std::vector<std::string> Cells(const sim::DialogDriver& d, size_t row)
{
    std::vector<std::string> cells;
    for (const auto& [tab, text] : d.Item(kList).rows.at(row - 1).texts) cells.push_back(text);
    return cells;
}

// Each test queues a script with ExpectDialog and then runs the dialog, which plays the script.
// What the dialog wrote is afterwards read from the reader, the one object that both sides share.
class AscImportDialogTest : public HostTest {
protected:
    AscImportDialogTest()
        : bytes(
              "ncols 3\r\nnrows 2\r\nxllcorner 1000\r\nyllcorner 2000\r\ncellsize 10\r\n"
              "NODATA_value -9999\r\n1.5 2.5 3.5\r\n4.5 5.5 6.5\r\n"),
          source(bytes.data(), bytes.size())
    {
        // As the import leaves the reader before the dialog.
        reader.file = &source;
        reader.fileSize = bytes.size();
        reader.position = 0;
        // Together with position 0 this makes the dialog examine the text from its start. A second
        // run in the same test has to set both again.
        reader.detectPending = true;
        reader.pointSettings.pen = 4;
        reader.pointSettings.layer = 1;
        reader.pointSettings.name = TQ_String("Grid");
        reader.pointSettings.counter = 12;

        surveyLayer = CreateLayer("Survey");
    }

    // Has to stay ahead of source: members are built in this order, and source is given the buffer
    // of bytes. The reader in turn points to source, so the text must not be changed afterwards.
    std::string bytes;
    SurveyBufferSource source;
    ASCFile::ASCFileCls reader;
    AscImportDialogData data;
    Int32 surveyLayer = 0;
};

TEST_F(AscImportDialogTest, OpensWithTheGuessAndPointsOfTheFirstRows)
{
    reader.swapXY = true;
    reader.unitCode = 1;
    reader.filterDistance = 2.5;
    host.UI().ExpectDialog(kAscImportDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "ASC File Import", 480, 582);
        EXPECT_EQ(d.Text(kOk), "OK");
        EXPECT_EQ(d.Text(ItemNamed(d, "preview-label")), "Text file preview");
        EXPECT_EQ(d.Value(kExchange), 1);
        // The unit code is not simply the popup position less one: item 1 stands for code 0 and
        // item 2 for 1, but item 5 for 3.
        EXPECT_EQ(d.Value(kUnit), 2);
        EXPECT_EQ(d.Value(kDecimalMark), 1);
        EXPECT_EQ(d.Value(kDelimiter), 3);
        EXPECT_TRUE(d.Visible(kMinSpaces));
        EXPECT_EQ(d.Value(kMinSpaces), 1);
        EXPECT_FALSE(d.Visible(kCharacter));
        EXPECT_EQ(d.Real(kFilter), 2.5);
        EXPECT_FALSE(d.Enabled(kCodeName));
        EXPECT_EQ(d.Text(kCodeNumber), "00012");
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_EQ(d.Item(kLayer).ucType, APIUserControlType_Layer);
        // The preview shows a bullet for each space and leaves out the six header lines.
        EXPECT_EQ(d.Text(kText), "1.5\u20222.5\u20223.5\r\n4.5\u20225.5\u20226.5\r\n");
        EXPECT_EQ(d.Item(kList).tabFieldCount, 3);
        // Each row's first value where the import puts it, in centimetres,
        // x and y exchanged.
        EXPECT_EQ(Cells(d, 1), (Row{"20.1", "10", "0.015"}));
        // Rows run from the top down: with a corner at 2000 and cells of 10, row 1 lies at y =
        // 2010 and row 2 at 2000. Taken as centimetres, row 2 gives 20 for y, 10 for x and 0.045
        // for the value 4.5.
        EXPECT_EQ(Cells(d, 2), (Row{"20", "10", "0.045"}));
        d.Check(kExchange, false);
        d.Select(kUnit, 1);
        // With the first unit the numbers come through unscaled, and without the exchange x stands
        // first again.
        EXPECT_EQ(Cells(d, 1), (Row{"1000", "2010", "1.5"}));
        d.Select(kDecimalMark, 2);  // no effect until OK
        EXPECT_EQ(Cells(d, 1), (Row{"1000", "2010", "1.5"}));
        d.Select(kDelimiter, 1);  // no TAB in the rows: raw lines
        EXPECT_EQ(d.Item(kList).tabFieldCount, 1);
        EXPECT_EQ(d.Item(kList).tabFields.at(1), (std::pair<Int16, Int16>(0, 420)));
        EXPECT_EQ(Cells(d, 1), (Row{"1.5 2.5 3.5"}));
        d.Click(kCancel);
    });
    // Set beforehand, so that the 0 found after Cancel must have been written by the run.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunAscImportDialog(data, reader));
    EXPECT_EQ(data.header.resultFlag, 0);
    // Only the unit was written while the dialog was open.
    EXPECT_EQ(reader.unitCode, 0);
    // The box was cleared in the dialog and the list followed it, but the reader gets this option
    // only on OK.
    EXPECT_TRUE(reader.swapXY);
    EXPECT_EQ(reader.decimalMark, 1);
    EXPECT_EQ(reader.delimiterMode, 3);
    EXPECT_EQ(reader.filterDistance, 2.5);
}

TEST_F(AscImportDialogTest, OkWritesTheOptionsAndTheCodeOnlyWhenOverwritten)
{
    host.UI().ExpectDialog(kAscImportDialogId, [&](sim::DialogDriver& d) {
        d.Check(kExchange, true);
        d.Select(kUnit, 5);
        d.Select(kDecimalMark, 2);
        d.Type(kMinSpaces, 2);
        d.Type(kFilter, 0.5);
        d.Type(kPen, 7);
        // The number field and the picker follow each other; the second run checks the other
        // direction.
        EXPECT_EQ(d.Value(kPenPicker), 7);
        d.Pick(kLayer, surveyLayer);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunAscImportDialog(data, reader));
    EXPECT_TRUE(reader.swapXY);
    EXPECT_EQ(reader.unitCode, 3);
    EXPECT_EQ(reader.decimalMark, 2);
    EXPECT_EQ(reader.delimiterMode, 3);
    EXPECT_EQ(reader.delimiterChar, '\t');  // the runs become TABs before the split
    EXPECT_EQ(reader.minSpaces, 2);
    EXPECT_EQ(reader.filterDistance, 0.5);
    EXPECT_FALSE(reader.overwriteCode);
    EXPECT_EQ(reader.pointSettings.pen, 7);
    EXPECT_EQ(reader.pointSettings.layer, surveyLayer);
    // With overwriting off the name stays as it was, while pen and layer are taken over all the
    // same.
    EXPECT_EQ(Utf8(reader.pointSettings.name), "Grid");

    reader.position = 0;
    reader.detectPending = true;
    host.UI().ExpectDialog(kAscImportDialogId, [](sim::DialogDriver& d) {
        d.Check(kOverwriteCode, true);
        d.Type(kCodeName, "Ground");
        d.Type(kCodeNumber, "x9");
        d.Pick(kPenPicker, 3);
        EXPECT_EQ(d.Value(kPen), 3);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunAscImportDialog(data, reader));
    EXPECT_TRUE(reader.overwriteCode);
    EXPECT_EQ(Utf8(reader.pointSettings.name), "Ground");
    // The letter in "x9" adds nothing to the number.
    EXPECT_EQ(reader.pointSettings.counter, 9);
    EXPECT_EQ(reader.pointSettings.pen, 3);
}

TEST_F(AscImportDialogTest, OtherDelimiterNeedsACharacterBeforeOk)
{
    host.UI().ExpectDialog(kAscImportDialogId, [](sim::DialogDriver& d) {
        d.Select(kDelimiter, 4);
        EXPECT_TRUE(d.Visible(kCharacter));
        EXPECT_EQ(d.Item(kList).tabFieldCount, 1);
        d.Click(kOk);
        // OK is refused while the character is empty, and the dialog stays open for the
        // correction.
        EXPECT_FALSE(d.Closed());
        d.Type(kCharacter, ".");
        EXPECT_EQ(d.Item(kList).tabFieldCount, 3);
        // Split at ".", the row "1.5 2.5 3.5" begins with "1", which becomes the value. The
        // coordinates come from the header and the row's place, so they do not depend on the
        // delimiter.
        EXPECT_EQ(Cells(d, 1), (Row{"1000", "2010", "1"}));
        d.SelectRow(kList, 1);
        // The list is for viewing only: a row that is selected is released at once.
        EXPECT_EQ(d.Item(kList).selected, 0);
        d.Click(kOk);
        EXPECT_TRUE(d.Closed());
    });
    EXPECT_TRUE(RunAscImportDialog(data, reader));
    EXPECT_EQ(reader.delimiterMode, 4);
    EXPECT_EQ(reader.delimiterChar, '.');
}

}  // namespace

}  // namespace LV_TEST_UNIT
