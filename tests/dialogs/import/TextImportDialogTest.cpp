// The text import dialog driven as a user would, on a reader whose file is
// held in memory; and its format guess and space-run normaliser.

#include "dialogs/import/TextImportDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextMemoryReader.h"
#include "TextUnits.h"
#include "UC.h"
#include "dialogs/import/TextImportPreview.h"
#include "import/text/TextPointImport.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers within the text import dialog, passed as they stand to the driver calls.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kText = 6,
    kList = 8,
    kSkipFirstRow = 11,
    kExchange = 12,
    kUnit = 14,
    kLayout = 16,
    kDecimalMark = 18,
    kDelimiter = 20,
    kMinSpaces = 21,
    kCharacter = 22,
    kFilter = 24,
    kOverwriteCode = 28,
    kCodeLabel = 29,
    kCodeName = 30,
    kCodeNumber = 31,
    kPen = 33,
    kPenPicker = 34,
    kLayer = 36,
};

// Layout popup entries.
enum : Int16 {
    // OK stores the entry number itself in the reader's layout: choosing kEntryXYZCodeComment
    // leaves layout 7.
    kEntryXYZ = 1,
    kEntryXYZCode = 2,
    kEntryCodeXYZ = 3,
    kEntryXYCodeComment = 4,
    kEntryXYCommentCode = 5,
    kEntryCodeXYZComment = 6,
    kEntryXYZCodeComment = 7,
};

// The text cells of a list row.
std::vector<std::string> Cells(const sim::DialogDriver& d, Int16 list, size_t row)
{
    // The row counts from 1 as in the list, hence the subtraction. A row that does not exist
    // throws from at() instead of reading past the end.
    std::vector<std::string> cells;
    for (const auto& [tab, text] : d.Item(list).rows.at(row - 1).texts) cells.push_back(text);
    return cells;
}

using Row = std::vector<std::string>;

// Every test runs the dialog on a reader over the text below. The script plays inside
// RunTextImportDialog, and the lines after it check which options were written to the reader.
class TextImportDialogTest : public HostTest {
protected:
    // The lines are deliberately uneven: one is empty and P3 stops after its first coordinate. The
    // previews take five lines counting the empty one, so P5 lies just beyond them.
    TextImportDialogTest()
        : file(
              "P1;100.50;200.25;300.70;north side\r\n"
              "P2;110;210;310;east\r\n"
              "\r\n"
              "P3;120\r\n"
              "P4;130;230;330;x\r\n"
              "P5;140;240;340;y\r\n")
    {
        surveyLayer = CreateLayer("Survey");

        PointSettings& points = file.reader.pointSettings;
        points.pen = 4;
        points.layer = 1;
        points.name = TQ_String("Point");
        points.counter = 7;
    }

    // Must stay declared before reader, which is a reference into it: members are initialised in
    // the order of their declaration.
    MemoryReader file;
    TextFileCls& reader = file.reader;
    TextImportDialogData data;
    // Number of a second layer besides layer 1, given by the host when the fixture creates it.
    Int32 surveyLayer = 0;
};

// Delimiter and layout are guessed from the file's lines, while unit, filter distance and point
// settings come from the reader. Both previews must already be filled at opening.
TEST_F(TextImportDialogTest, OpensWithTheGuessTheReadersOptionsAndBothPreviews)
{
    reader.unitCode = 3;
    reader.filterDistance = 0.25;
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Text File import", 590, 612);
        EXPECT_EQ(d.Text(ItemNamed(d, "delimiter-label")), "Delimiter:");
        EXPECT_EQ(d.Item(kUnit).entries.size(), 6u);
        // Entries are indexed from 0 here, so the separator is popup entry 4. Unit codes 0 to 2
        // are therefore entries 1 to 3, and codes 3 and 4 are entries 5 and 6. That is why
        // unitCode 3 shows as 5.
        EXPECT_TRUE(d.Item(kUnit).entries[3].separator);
        EXPECT_EQ(d.Item(kLayout).entries[0].text, "x y z");
        EXPECT_EQ(d.Value(kUnit), 5);  // decimal feet
        EXPECT_EQ(d.Value(kLayout), kEntryCodeXYZComment);
        EXPECT_EQ(d.Value(kDecimalMark), 1);
        EXPECT_EQ(d.Value(kDelimiter), 2);
        EXPECT_FALSE(d.Visible(kMinSpaces));
        EXPECT_FALSE(d.Visible(kCharacter));
        EXPECT_EQ(d.Real(kFilter), 0.25);
        EXPECT_EQ(d.Value(kOverwriteCode), 0);
        EXPECT_FALSE(d.Enabled(kCodeLabel));
        EXPECT_FALSE(d.Enabled(kCodeName));
        EXPECT_FALSE(d.Enabled(kCodeNumber));
        EXPECT_EQ(d.Text(kCodeName), "Point");
        // The counter 7 is shown padded with zeros to five digits.
        EXPECT_EQ(d.Text(kCodeNumber), "00007");
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_EQ(d.Value(kLayer), 1);
        ExpectControls(d,
                       {{kPenPicker, APIUserControlType_Pen}, {kLayer, APIUserControlType_Layer}});

        // Spaces within the text are shown as bullets, and the empty line is left out.
        EXPECT_EQ(d.Text(kText),
                  "P1;100.50;200.25;300.70;north\u2022side\r\nP2;110;210;310;east\r\n"
                  "P3;120\r\nP4;130;230;330;x\r\n");
        // The empty third line takes one of the five places.
        ASSERT_EQ(d.Item(kList).rows.size(), 4u);
        EXPECT_EQ(d.Item(kList).rowHeight, 15);
        EXPECT_EQ(d.Item(kList).tabFieldCount, 5);
        EXPECT_EQ(d.Item(kList).tabFields.at(2), (std::pair<Int16, Int16>(81, 160)));
        // Code x y z Comment, the unit feet: z is shown as written.
        EXPECT_EQ(Cells(d, kList, 1), (Row{"P1", "30.6324", "61.0362", "300.70", "north side"}));
        // P3 has only one coordinate: 120 feet times 0.3048 is 36.576. The fields it lacks are
        // filled with 0, 0.0 and a blank, so the row still has five cells.
        EXPECT_EQ(Cells(d, kList, 3), (Row{"P3", "36.576", "0", "0.0", " "}));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunTextImportDialog(data, reader));
}

// The same first line is read under different layouts. Where the layout expects a coordinate, P1
// is read as the number 1, so in centimetres the first three fields become 0.01, 1.005 and 2.0025.
// Exchange swaps the first two coordinates and leaves code and comment in place.
TEST_F(TextImportDialogTest, PreviewRowsOfEveryLayoutWithExchangeAndUnit)
{
    const struct {
        Int16 entry;
        bool exchange;
        Int16 unitEntry;
        Row row;
    } cases[] = {
        {kEntryXYZCode, false, 1, {"1", "100.5", "200.25", "300.70"}},
        {kEntryCodeXYZ, false, 1, {"P1", "100.5", "200.25", "300.7"}},
        {kEntryCodeXYZ, true, 1, {"P1", "200.25", "100.5", "300.7"}},
        {kEntryXYZ, false, 2, {"0.01", "1.005", "2.0025"}},  // centimetres
        {kEntryXYCodeComment, false, 1, {"1", "100.5", "200.25", "300.70"}},
        {kEntryXYCommentCode, false, 3, {"0.001", "0.1005", "200.25", "300.70"}},  // mm
        {kEntryCodeXYZComment, false, 1, {"P1", "100.5", "200.25", "300.70", "north side"}},
        {kEntryXYZCodeComment, true, 1, {"100.5", "1", "200.25", "300.70", "north side"}},
    };
    for (const auto& c : cases) {
        host.UI().ExpectDialog(kTextImportDialogId, [&c](sim::DialogDriver& d) {
            // The unit is set in every case because a chosen unit stays in the reader even after
            // Cancel and would otherwise carry over from the case before.
            d.Select(kUnit, c.unitEntry);
            d.Check(kExchange, c.exchange);
            d.Select(kLayout, c.entry);
            EXPECT_EQ(Cells(d, kList, 1), c.row) << c.entry;
            d.Click(kCancel);
        });
        EXPECT_FALSE(RunTextImportDialog(data, reader));
        // The next case runs the dialog on the same reader, so the file has to be opened anew
        // first.
        file.Reopen();
    }
}

// Follows the list preview as the options change. With N at 2 only a run of two or more spaces
// separates fields, so the line "1 2  3" splits into "1 2" and "3", giving 1, 3 and 0 for the
// missing third.
TEST_F(TextImportDialogTest, PreviewFollowsSkipDelimiterAndNOnly)
{
    MemoryReader spaced("x y z\n1 2  3\n4  5  6\n");
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kDelimiter), 3);
        EXPECT_EQ(d.Value(kMinSpaces), 1);
        EXPECT_EQ(Cells(d, kList, 2), (Row{"1", "2", "3"}));
        // N 2: "1 2" is one field, read as its first number.
        d.Type(kMinSpaces, 2);
        EXPECT_EQ(Cells(d, kList, 2), (Row{"1", "3", "0"}));
        d.Check(kSkipFirstRow, true);
        // The heading line x y z drops out, leaving two rows, and the former row 2 becomes row 1.
        EXPECT_EQ(d.Item(kList).rows.size(), 2u);
        EXPECT_EQ(Cells(d, kList, 1), (Row{"1", "3", "0"}));
        // The text preview keeps what it showed at opening.
        EXPECT_EQ(d.Text(kText),
                  "x\u2022y\u2022z\r\n1\u20222\u2022\u20223\r\n4\u2022\u20225\u2022\u20226\r\n");
        // The decimal mark plays no part.
        d.Select(kDecimalMark, 2);
        EXPECT_EQ(Cells(d, kList, 1), (Row{"1", "3", "0"}));
        // A delimiter no line holds: the raw lines in one column.
        d.Select(kDelimiter, 2);
        EXPECT_EQ(d.Item(kList).tabFieldCount, 1);
        EXPECT_EQ(d.Item(kList).tabFields.at(1), (std::pair<Int16, Int16>(0, 530)));
        EXPECT_EQ(Cells(d, kList, 1), (Row{"1 2  3"}));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunTextImportDialog(data, spaced.reader));
    EXPECT_EQ(spaced.reader.minSpaces, 2);  // N is the reader's while the dialog is open
    // Unlike N, the decimal mark chosen in the dialog is dropped by Cancel.
    EXPECT_EQ(spaced.reader.decimalMark, 1);
}

// Runs the dialog twice on one reader: first with the overwrite box off, when name and counter
// must survive OK, then with it on, when they are replaced.
TEST_F(TextImportDialogTest, OkWritesTheOptionsAndTheCodeOnlyWhenOverwritten)
{
    host.UI().ExpectDialog(kTextImportDialogId, [&](sim::DialogDriver& d) {
        d.Check(kSkipFirstRow, true);
        d.Check(kExchange, true);
        // Entry 6 lies after the separator, so it is stored as unit code 4.
        d.Select(kUnit, 6);
        d.Select(kLayout, kEntryXYZCodeComment);
        d.Select(kDecimalMark, 2);
        d.Select(kDelimiter, 3);
        EXPECT_TRUE(d.Visible(kMinSpaces));
        d.Type(kMinSpaces, 4);
        d.Type(kFilter, 0.02);
        d.Type(kPen, 9);
        EXPECT_EQ(d.Value(kPenPicker), 9);
        d.Pick(kPenPicker, 11);
        EXPECT_EQ(d.Value(kPen), 11);
        d.Pick(kLayer, surveyLayer);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTextImportDialog(data, reader));
    EXPECT_TRUE(reader.skipFirstRow);
    EXPECT_TRUE(reader.swapXY);
    EXPECT_EQ(reader.unitCode, 4);
    EXPECT_EQ(reader.layout, 7);
    EXPECT_EQ(reader.decimalMark, 2);
    EXPECT_EQ(reader.delimiterMode, 3);
    // Delimiter mode 3, the one that shows the N field, also sets the reader's character to a tab.
    EXPECT_EQ(reader.delimiterChar, '\t');
    EXPECT_EQ(reader.minSpaces, 4);
    EXPECT_EQ(reader.filterDistance, 0.02);
    EXPECT_FALSE(reader.overwriteCode);
    EXPECT_EQ(reader.pointSettings.pen, 11);
    EXPECT_EQ(reader.pointSettings.layer, surveyLayer);
    EXPECT_EQ(Utf8(reader.pointSettings.name), "Point");
    EXPECT_EQ(reader.pointSettings.counter, 7);

    // With the box: the code is read back.
    file.Reopen();
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        d.Check(kOverwriteCode, true);
        EXPECT_TRUE(d.Enabled(kCodeName));
        d.Type(kCodeName, "Tree");
        // The letter is turned into a zero rather than removed, so 4a2 is read back as 402 and not
        // 42.
        d.Type(kCodeNumber, "4a2");
        EXPECT_EQ(d.Text(kCodeNumber), "402");
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTextImportDialog(data, reader));
    EXPECT_TRUE(reader.overwriteCode);
    EXPECT_EQ(Utf8(reader.pointSettings.name), "Tree");
    EXPECT_EQ(reader.pointSettings.counter, 402);
}

// The unit is written to the reader at the moment it is selected, so Cancel cannot take it back.
// The other options changed here are written only by OK and keep their former values.
TEST_F(TextImportDialogTest, CancelKeepsAllButTheUnitChosen)
{
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        d.Select(kUnit, 2);
        d.Check(kSkipFirstRow, true);
        d.Type(kFilter, 5.0);
        d.Type(kPen, 30);
        d.Click(kCancel);
    });
    // Set beforehand so that the 0 checked after the run shows that the dialog reset it.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunTextImportDialog(data, reader));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(reader.unitCode, 1);  // written when chosen
    EXPECT_FALSE(reader.skipFirstRow);
    EXPECT_EQ(reader.filterDistance, 0.1);
    EXPECT_EQ(reader.pointSettings.pen, 4);
}

// With mode 4 and an empty character field, OK is refused: the dialog stays open and puts the
// focus in the field. Once a comma is typed, the same click closes it.
TEST_F(TextImportDialogTest, OtherDelimiterNeedsACharacterBeforeOk)
{
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        d.Select(kDelimiter, 4);
        EXPECT_TRUE(d.Visible(kCharacter));
        EXPECT_FALSE(d.Visible(kMinSpaces));
        EXPECT_EQ(d.Item(kList).tabFieldCount, 1);  // nothing to split at
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        EXPECT_EQ(d.State().focus, kCharacter);
        d.Type(kCharacter, ",");
        d.Click(kOk);
        EXPECT_TRUE(d.Closed());
    });
    EXPECT_TRUE(RunTextImportDialog(data, reader));
    EXPECT_EQ(reader.delimiterMode, 4);
    EXPECT_EQ(reader.delimiterChar, ',');
}

// The list is only a preview, so a selection is taken off again at once.
TEST_F(TextImportDialogTest, PreviewRowsNeverStaySelected)
{
    host.UI().ExpectDialog(kTextImportDialogId, [](sim::DialogDriver& d) {
        d.SelectRow(kList, 2);
        EXPECT_EQ(d.Item(kList).selected, 0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunTextImportDialog(data, reader));
}

// The shared helper queues the script that picks the hidden layer, so it has to be called before
// the dialog runs. The reader must keep layer 1.
TEST_F(TextImportDialogTest, HiddenLayerKeepsTheDialogOpen)
{
    ExpectHiddenLayerRefused(host, kTextImportDialogId, kLayer, surveyLayer);
    EXPECT_FALSE(RunTextImportDialog(data, reader));
    EXPECT_EQ(reader.pointSettings.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
