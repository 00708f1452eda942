// The SOSI object-type dialogs for GDL objects and worksheets driven as a
// user would.

#include "dialogs/import/SosiTypeDialogs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "params/AppData.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers within the two dialogs, passed as they stand to the driver calls. The list row
// editors kPenPicker, kPen and kDistance are items as well, moved into a column of the selected
// row while they are in use.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kPenPicker = 5,
    kPen = 6,
    kDistance = 8,
    kImportAll = 10,
    kImportAllArrow = 11,
    kOwnPenAll = 12,
    kOwnDistanceAll = 15,
    kList = 16,
    kFilter = 19,
    kLineFilter = 21,
    kDefaultPen = 23,
    kDefaultPenPicker = 24,
    kReferenceId = 26,
    kName = 28,
};
// Tab fields and an x inside each.
enum : Int16 { kTabImport = 1, kTabName = 2, kTabOwnPen = 3, kTabPen = 5, kTabOwnDistance = 7 };
// Horizontal click positions for ClickRow, which finds the column from x. They hold for the dialog
// at its opening size: once the dialog is widened by 40, the own-pen column has to be clicked at
// 198 + 40.
constexpr Int16 kXImport = 16;
constexpr Int16 kXOwnPen = 198;
constexpr Int16 kXOwnDistance = 306;
constexpr Int16 kXName = 100;

// Icon numbers of the check boxes in the list. In the import column a set flag shows kTicked and a
// cleared one kGreyed. In the own-pen and own-distance columns kEmpty means the row is imported
// but the flag is off, and kGreyed means the row is not imported at all.
constexpr Int32 kTicked = 32713;
constexpr Int32 kEmpty = 32714;
constexpr Int32 kGreyed = 32716;

// Fills in only the name, the import flag and the pen. The own-pen and own-distance flags stay as
// SOSIOType sets them, which the opening test sees as empty boxes on an imported row.
SOSIOType Type(const char* name, UInt8 import, Int16 pen = 1)
{
    SOSIOType type;
    type.name = TQ_String(name);
    type.import = import;
    type.pen = pen;
    return type;
}

// The worksheets that exist for the current test, as pairs of reference ID and name. FindWorksheet
// is a free function with no context argument, so the set has to live outside the fixture.
std::set<std::pair<std::string, std::string>> gWorksheets;

// Stands in for the host's worksheet lookup through worksheet.find. ID and name must both match
// exactly, so the same ID under another name returns 0.
Int32 FindWorksheet(const TQ_String& referenceId, const TQ_String& name)
{
    return gWorksheets.count({Narrow(referenceId), Narrow(name)}) != 0 ? 1 : 0;
}

// Each test registers a script with ExpectDialog first and then calls RunModal, which plays it.
// Checks inside the script see the items on screen; checks after RunModal see what was written to
// the file, the memory and the settings.
class SosiTypeDialogsTest : public HostTest {
protected:
    // Two types are imported and two are not, and every row has a pen of its own number, 3 to 6,
    // so a value can be traced to its row. DekTeig and dekteig differ only in case. The default
    // pen 9 equals none of the row pens. The worksheet set is emptied because it outlives the
    // fixture.
    SosiTypeDialogsTest()
    {
        file.mode = SosiMode_Objects;
        file.filterDistance = 0.5;
        file.lineFilterDistance = 0.2;
        file.objectTypes.Insert(Type("DekTeig", 1, 3), -1);
        file.objectTypes.Insert(Type("Hoydekurve", 1, 4), -1);
        file.objectTypes.Insert(Type("Vegkant", 0, 5), -1);
        file.objectTypes.Insert(Type("dekteig", 0, 6), -1);
        gAppData->generalSettings.sosiPen = 9;
        gWorksheets.clear();
    }

    // The types are indexed from 0 here but the list rows count from 1, so row 2 in a script is
    // objectTypes[1] afterwards.
    SOSIFileCls file;
    // Choices carried from one dialog run to the next. OK fills it, Cancel leaves it as it was.
    TQ_List<SOSIOType> memory;
};

// Checks the opening state, then changes several items and cancels, so that the lines after
// RunModal show that none of the changes reached the file, the memory or the settings.
TEST_F(SosiTypeDialogsTest, OpensWithTheFileTypesIconsColoursAndSettings)
{
    SOSIGDLDlg dialog;
    host.UI().ExpectDialog(kSosiObjectsTypeDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "SOSI File Import", 555, 535);
        ExpectTexts(d, {{kOk, "OK"},
                        {"object-types-label", "Select only the OBJEKTTYPE you want to import:"},
                        {"filter-label", "Filter Distance and Settings:"}});
        // Asserted rather than expected, because the lines below look up rows by number as far as
        // row 4.
        ASSERT_EQ(d.Item(kList).rows.size(), 4u);
        EXPECT_EQ(d.Item(kList).rowHeight, 22);
        EXPECT_EQ(d.Item(kList).tabFieldCount, 8);
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabName), "Hoydekurve");
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabPen), "4");
        // Imported rows show their own-pen and distance boxes; the others greyed.
        EXPECT_EQ(ListIcon(d, kList, 2, kTabImport), kTicked);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kEmpty);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnDistance), kEmpty);
        for (Int16 tab : {kTabImport, kTabOwnPen, kTabOwnDistance})
            EXPECT_EQ(ListIcon(d, kList, 3, tab), kGreyed) << tab;
        // Only the exact name is red.
        EXPECT_EQ(ListRow(d, kList, 1).background.green, 0);
        // Row 4 is dekteig, which differs from the red DekTeig of row 1 only in case. Full green,
        // 65535, rules out red for it, so the name comparison is case-sensitive.
        EXPECT_EQ(ListRow(d, kList, 4).background.green, 65535);
        EXPECT_EQ(d.Real(kFilter), 0.5);
        EXPECT_EQ(d.Real(kLineFilter), 0.2);
        EXPECT_EQ(d.Value(kDefaultPen), 9);
        EXPECT_EQ(d.Value(kDefaultPenPicker), 9);
        // With no row selected yet, none of the row editors may show. Item 7 belongs to the same
        // group but has no constant above.
        for (Int16 editor : {Int16(kPenPicker), Int16(kPen), Int16(7), Int16(kDistance)})
            EXPECT_FALSE(d.Visible(editor));
        // A row without the flag takes no editor; clicks in its columns do nothing.
        d.ClickRow(kList, 3, kXOwnPen);
        d.ClickRow(kList, 3, kXOwnDistance);
        EXPECT_EQ(ListIcon(d, kList, 3, kTabOwnPen), kGreyed);
        // PlacedOnTab gives the item number of the editor lying over a column, and 0 when there is
        // none.
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), 0);
        // These three edits exist to be thrown away: filter distance 2.0, default pen 20 and the
        // import flag of row 3 are all checked to be unchanged after Cancel.
        d.Type(kFilter, 2.0);
        d.Type(kDefaultPen, Int32(20));
        d.ClickRow(kList, 3, kXImport);
        d.Click(kCancel);
    });
    EXPECT_FALSE(dialog.RunModal(&file, memory));
    EXPECT_EQ(dialog.dialogId, 0);
    EXPECT_EQ(file.filterDistance, 0.5);
    EXPECT_EQ(file.objectTypes[2].import, 0);
    // A default pen reaches rows without their own pen while the dialog is open, so pen 3 here
    // shows that the dialog works on a copy of the types until OK.
    EXPECT_EQ(file.objectTypes[0].pen, 3);
    EXPECT_EQ(memory.Count(), 0);
    EXPECT_EQ(gAppData->generalSettings.sosiPen, 9);
}

// The import header acts on all rows, whereas the own-pen and own-distance headers act only on
// rows whose import flag is set. Both the header button and its arrow item run the import toggle.
TEST_F(SosiTypeDialogsTest, HeadersToggleEveryRowOrOnlyTheImportedOnes)
{
    SOSIGDLDlg dialog;
    host.UI().ExpectDialog(kSosiObjectsTypeDialogId, [](sim::DialogDriver& d) {
        // The first import click imports every row, the second clears every row.
        d.Click(kImportAll);
        for (Int16 row = 1; row <= 4; ++row)
            EXPECT_EQ(ListIcon(d, kList, row, kTabImport), kTicked);
        // The arrow continues the toggle begun by the button: all four rows are imported at this
        // point, so this click clears them. At the start only rows 1 and 2 were imported, and that
        // mixed state counted as not all, so the first click set every row.
        d.Click(kImportAllArrow);
        for (Int16 row = 1; row <= 4; ++row)
            EXPECT_EQ(ListIcon(d, kList, row, kTabImport), kGreyed);
        // Row 2 alone imported: the own-pen and distance headers reach only it.
        d.ClickRow(kList, 2, kXImport);
        d.Click(kOwnPenAll);
        d.Click(kOwnDistanceAll);
        // Row 2 was clicked just before, yet the header clicks leave no row selected.
        EXPECT_EQ(d.Item(kList).selected, 0);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kTicked);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnDistance), kTicked);
        EXPECT_EQ(ListIcon(d, kList, 1, kTabOwnPen), kGreyed);
        d.Click(kOk);
    });
    EXPECT_TRUE(dialog.RunModal(&file, memory));
    // One line for each type in file order, with the columns import, ownPen and ownDistance. Only
    // Hoydekurve, index 1, has all three set.
    const UInt8 expected[4][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}};
    for (Int32 i = 0; i < 4; ++i) {
        EXPECT_EQ(file.objectTypes[i].import, expected[i][0]) << i;
        EXPECT_EQ(file.objectTypes[i].ownPen, expected[i][1]) << i;
        EXPECT_EQ(file.objectTypes[i].ownDistance, expected[i][2]) << i;
    }
}

// Follows one row's pen and distance from the editors through the list cells into the file on OK,
// then into the memory, and from there into a dialog for another file.
TEST_F(SosiTypeDialogsTest, RowEditorsRoundTripIntoTheFileTheMemoryAndTheSettings)
{
    SOSIGDLDlg dialog;
    host.UI().ExpectDialog(kSosiObjectsTypeDialogId, [](sim::DialogDriver& d) {
        // Clicking the own-pen box does three things at once: it selects the row, sets the flag
        // and lays the pen edit and its picker over the row's columns, loaded with the row's
        // current pen 4.
        d.ClickRow(kList, 2, kXOwnPen);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kTicked);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), kPen);
        EXPECT_EQ(PlacedOnTab(d, kList, 6), kPenPicker);
        EXPECT_EQ(d.Value(kPen), 4);
        // The edit and the picker keep each other in step, and the cell text follows too. Typing 7
        // moves the picker to 7; picking 11 puts 11 in the edit.
        d.Type(kPen, Int32(7));
        EXPECT_EQ(d.Value(kPenPicker), 7);
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabPen), "7");
        d.Pick(kPenPicker, 11);
        EXPECT_EQ(d.Value(kPen), 11);
        d.ClickRow(kList, 2, kXOwnDistance);
        EXPECT_EQ(PlacedOnTab(d, kList, 8), kDistance);
        d.Type(kDistance, 2.5);
        // Selecting a row without its own pen or distance takes the editors off.
        d.SelectRow(kList, 1);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), 0);
        EXPECT_EQ(PlacedOnTab(d, kList, 8), 0);
        EXPECT_FALSE(d.Visible(kPen));
        EXPECT_FALSE(d.Visible(kDistance));
        // The default pen reaches every row without its own pen, imported or not.
        d.Type(kDefaultPen, Int32(30));
        EXPECT_EQ(d.Value(kDefaultPenPicker), 30);
        d.Pick(kDefaultPenPicker, 31);
        EXPECT_EQ(d.Value(kDefaultPen), 31);
        // Row 3 is not imported and still takes 31. Row 2 keeps 11 because its own-pen flag is
        // set.
        EXPECT_EQ(ListRow(d, kList, 3).texts.at(kTabPen), "31");
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabPen), "11");
        // A click on the name leaves the flags alone.
        d.ClickRow(kList, 1, kXName);
        // Row 1 was imported at opening, so this click clears its flag. The name click before it
        // must not have toggled anything, otherwise import would not end at 0 below.
        d.ClickRow(kList, 1, kXImport);
        d.Type(kFilter, 1.5);
        d.Type(kLineFilter, 0.05);
        d.Click(kOk);
    });
    EXPECT_TRUE(dialog.RunModal(&file, memory));
    EXPECT_EQ(file.filterDistance, 1.5);
    EXPECT_EQ(file.lineFilterDistance, 0.1);  // the edit holds its minimum
    EXPECT_EQ(file.objectTypes[0].import, 0);
    EXPECT_EQ(file.objectTypes[0].pen, 31);
    EXPECT_EQ(file.objectTypes[1].ownPen, 1);
    EXPECT_EQ(file.objectTypes[1].pen, 11);
    EXPECT_EQ(file.objectTypes[1].ownDistance, 1);
    EXPECT_EQ(file.objectTypes[1].distance, 2.5);
    EXPECT_EQ(file.objectTypes[2].pen, 31);
    EXPECT_EQ(gAppData->generalSettings.sosiPen, 31);
    // All four types are remembered, not just the imported ones.
    ASSERT_EQ(memory.Count(), 4);
    EXPECT_EQ(Narrow(memory[1].name), "Hoydekurve");
    EXPECT_EQ(memory[1].pen, 11);

    // The next batch starts from the remembered choices.
    SOSIFileCls next;
    next.mode = SosiMode_Objects;
    next.objectTypes.Insert(Type("Hoydekurve", 0, 1), -1);
    SOSIGDLDlg again;
    host.UI().ExpectDialog(kSosiObjectsTypeDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(ListRow(d, kList, 1).texts.at(kTabPen), "11");
        EXPECT_EQ(ListIcon(d, kList, 1, kTabOwnDistance), kTicked);
        d.Click(kCancel);
    });
    EXPECT_FALSE(again.RunModal(&next, memory));
}

// Plays the list's drawing and looks at what each cell painted: column 4 holds the pen sample, and
// the other cells must add no drawing of their own.
TEST_F(SosiTypeDialogsTest, CellSamplesDrawTheRowPens)
{
    SOSIGDLDlg dialog;
    host.UI().ExpectDialog(kSosiObjectsTypeDialogId, [](sim::DialogDriver& d) {
        const auto cells = d.DrawList(kList);
        Int32 drawn = 0;
        for (const auto& cell : cells) {
            if (cell.tab == 4) {
                EXPECT_FALSE(cell.log.primitives.empty()) << cell.row;
                ++drawn;
            } else {
                EXPECT_TRUE(cell.log.primitives.empty()) << cell.tab;
            }
        }
        // One sample for each of the four rows. The count also keeps the loop from passing when no
        // cells come back.
        EXPECT_EQ(drawn, 4);
        d.Click(kCancel);
    });
    EXPECT_FALSE(dialog.RunModal(&file, memory));
}

// The digits at the end are counted up as a string: leading zeros keep the width, so A009 becomes
// A010, and a carry out of the first digit lengthens the number, so 999 becomes 1000. Text with no
// digits at its end gets -01 appended. The longest case has twenty nines, which would not fit a
// 64-bit integer either.
TEST_F(SosiTypeDialogsTest, WorksheetReferenceCountsItsTrailingNumberUpAsText)
{
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"LV-01", "LV-02"},
        {"X9", "X10"},
        {"A099", "A100"},
        {"A009", "A010"},
        {"ABC", "ABC-01"},
        {"007", "008"},
        {"999", "1000"},
        // Past the 32-bit integers.
        {"LV-9999999999", "LV-10000000000"},
        {"LV-99999999999999999999", "LV-100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Narrow(NextWorksheetReferenceId(TQ_String(c.from))), c.to) << c.from;
}

// While the shown ID and name belong to an existing worksheet, the ID is counted up. ABC is taken,
// then ABC-01 is taken, so ABC-02 is shown. With both settings empty the dialog starts from LV-01
// and Kartunderlag, and as that pair exists here it shows LV-02.
TEST_F(SosiTypeDialogsTest, WorksheetIdIsMadeUniqueAmongWorksheetsOfThatName)
{
    const struct {
        const char* stored;
        const char* name;
        std::set<std::pair<std::string, std::string>> existing;
        const char* shown;
        const char* shownName;
    } cases[] = {
        {"", "", {{"LV-01", "Kartunderlag"}}, "LV-02", "Kartunderlag"},
        {"X9", "Map", {{"X9", "Map"}}, "X10", "Map"},
        {"A099", "Map", {{"A099", "Map"}}, "A100", "Map"},
        {"ABC", "Map", {{"ABC", "Map"}, {"ABC-01", "Map"}}, "ABC-02", "Map"},
        // Another name does not count.
        {"X9", "Map", {{"X9", "Other"}}, "X9", "Map"},
    };
    for (const auto& c : cases) {
        // Replaces the whole set, so worksheets of the previous case cannot make an ID count as
        // taken.
        gWorksheets = c.existing;
        gAppData->generalSettings.worksheetId = TQ_String(c.stored);
        gAppData->generalSettings.worksheetName = TQ_String(c.name);
        SOSI2DDlg dialog;
        dialog.worksheet.find = FindWorksheet;
        file.mode = SosiMode_Worksheet;
        host.UI().ExpectDialog(kSosiWorksheetTypeDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.State().height, 540);
            EXPECT_EQ(d.Text(ItemNamed(d, "reference-id-label")),
                      "Reference ID of the generated Independent Worksheet:");
            EXPECT_EQ(d.Text(kReferenceId), c.shown);
            EXPECT_EQ(d.Text(kName), c.shownName);
            EXPECT_TRUE(d.Enabled(kReferenceId));
            d.Click(kCancel);
        });
        EXPECT_FALSE(dialog.RunModal(&file, memory)) << c.stored;
        // The counted-up ID lives only in the dialog: after Cancel the setting still holds the
        // stored text, for example X9 although X10 was shown.
        EXPECT_EQ(Narrow(gAppData->generalSettings.worksheetId), c.stored);
    }
}

// An unused ID and name pair is accepted without a question and counts as adding. For an existing
// pair the alert decides: button 1 adds, button 2 overwrites. In all three cases the typed ID and
// name end up in both the dialog's worksheet data and the settings.
TEST_F(SosiTypeDialogsTest, WorksheetOkAsksAddOrOverwriteForAnExistingWorksheet)
{
    gWorksheets = {{"LV-07", "Base"}};
    const struct {
        Int16 answer;  // 0: no alert
        const char* id;
        UInt8 add;
    } cases[] = {{0, "LV-08", 1}, {1, "LV-07", 1}, {2, "LV-07", 0}};
    for (const auto& c : cases) {
        SOSI2DDlg dialog;
        dialog.worksheet.find = FindWorksheet;
        // Neither 0 nor 1, so the check below passes only if OK really wrote the flag.
        dialog.worksheet.addToExisting = 7;
        host.UI().ExpectDialog(kSosiWorksheetTypeDialogId, [&c](sim::DialogDriver& d) {
            d.Type(kReferenceId, c.id);
            d.Type(kName, "Base");
            d.Click(kOk);
        });
        // The answer has to be queued before RunModal, since the alert comes up while OK is being
        // handled. The case without an alert queues none.
        if (c.answer != 0) host.UI().ExpectAlert(c.answer);
        EXPECT_TRUE(dialog.RunModal(&file, memory)) << c.answer;
        EXPECT_EQ(dialog.worksheet.addToExisting, c.add) << c.answer;
        EXPECT_EQ(Narrow(dialog.worksheet.referenceId), c.id);
        EXPECT_EQ(Narrow(dialog.worksheet.name), "Base");
        EXPECT_EQ(Narrow(gAppData->generalSettings.worksheetId), c.id);
        EXPECT_EQ(Narrow(gAppData->generalSettings.worksheetName), "Base");
    }
    // Two of the three cases ask, so exactly two alerts are recorded. Asserted because the next
    // lines read the first one.
    ASSERT_EQ(host.UI().Alerts().size(), 2u);
    EXPECT_EQ(host.UI().Alerts()[0].type, -2);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "A Worksheet with the defined name already exists. Do you want to overwrite or add "
              "data to it?");
    EXPECT_EQ(host.UI().Alerts()[0].buttons, (std::vector<std::string>{"Add", "Overwrite"}));
}

// Two situations in which the stored ID is not counted up: importing the same file again, and
// importing into the worksheet that is already open.
TEST_F(SosiTypeDialogsTest, WorksheetShownAsStoredOnImportAgainAndFixedForTheCurrentOne)
{
    // Both the empty ID and LV-01 exist under the default name, so filling in defaults or counting
    // up would show in the fields. With readAgain set, the empty settings must appear unchanged.
    gWorksheets = {{"", "Kartunderlag"}, {"LV-01", "Kartunderlag"}};
    gAppData->generalSettings.worksheetId = TQ_String("");
    gAppData->generalSettings.worksheetName = TQ_String("");
    file.readAgain = true;
    SOSI2DDlg dialog;
    dialog.worksheet.find = FindWorksheet;
    host.UI().ExpectDialog(kSosiWorksheetTypeDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kReferenceId), "");
        EXPECT_EQ(d.Text(kName), "");
        d.Click(kCancel);
    });
    EXPECT_FALSE(dialog.RunModal(&file, memory));

    file.readAgain = false;
    SOSI2DDlg current;
    // With newWorksheet at 0, the ID and name come from the current worksheet and both fields are
    // locked.
    current.worksheet.newWorksheet = 0;
    current.worksheet.currentReferenceId = TQ_String("W-3");
    current.worksheet.currentName = TQ_String("Site");
    current.worksheet.find = FindWorksheet;
    host.UI().ExpectDialog(kSosiWorksheetTypeDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kReferenceId), "W-3");
        EXPECT_EQ(d.Text(kName), "Site");
        EXPECT_FALSE(d.Enabled(kReferenceId));
        EXPECT_FALSE(d.Enabled(kName));
        d.Click(kOk);
    });
    EXPECT_TRUE(current.RunModal(&file, memory));
    EXPECT_EQ(Narrow(current.worksheet.referenceId), "W-3");
    // The dialog hands back W-3 for the import, but the settings keep their empty ID, so an import
    // into the current worksheet does not change the one remembered for new worksheets.
    EXPECT_EQ(Narrow(gAppData->generalSettings.worksheetId), "");
}

// Grows the dialog by 40 in width and 30 in height. The extra width goes to the name column, and
// the columns after it move right by the same amount.
TEST_F(SosiTypeDialogsTest, ResizeMovesTheItemsAndShiftsTheColumnsAfterTheName)
{
    SOSI2DDlg dialog;
    host.UI().ExpectDialog(kSosiWorksheetTypeDialogId, [](sim::DialogDriver& d) {
        d.Resize(40, 30);
        // Expected positions after the resize. Items 3, 9 and 17 have no constants above.
        const struct {
            Int16 item;
            Int16 left, top, width, height;
        } rects[] = {
            {kOk, 495, 534, 90, 25},         {3, 0, 0, 110, 565},
            {9, 115, 10, 465, 16},           {kImportAll, 121, 30, 20, 20},
            {kOwnPenAll, 343, 30, 20, 20},   {kList, 115, 60, 465, 298},
            {17, 115, 367, 465, 65},         {kFilter, 150, 392, 70, 20},
            {kDefaultPen, 410, 392, 40, 20}, {kReferenceId, 115, 460, 465, 20},
        };
        for (const auto& r : rects) {
            const sim::DialogItem& item = d.Item(r.item);
            EXPECT_EQ(item.left, r.left) << r.item;
            EXPECT_EQ(item.top, r.top) << r.item;
            EXPECT_EQ(item.width, r.width) << r.item;
            EXPECT_EQ(item.height, r.height) << r.item;
        }
        // Each pair is the left and right edge of a column within the list. The import column
        // stays at 6 to 26, while the own-pen column now runs from 228 to 248.
        const auto& tabs = d.Item(kList).tabFields;
        EXPECT_EQ(tabs.at(1), std::make_pair(Int16(6), Int16(26)));
        EXPECT_EQ(tabs.at(2), std::make_pair(Int16(37), Int16(217)));
        EXPECT_EQ(tabs.at(3), std::make_pair(Int16(228), Int16(248)));
        EXPECT_EQ(tabs.at(8), std::make_pair(Int16(362), Int16(422)));
        // Clicks find the columns where they went.
        d.ClickRow(kList, 2, kXOwnPen + 40);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kTicked);
        d.Click(kCancel);
    });
    EXPECT_FALSE(dialog.RunModal(&file, memory));
}

}  // namespace

}  // namespace LV_TEST_UNIT
