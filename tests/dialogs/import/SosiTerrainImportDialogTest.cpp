// The SOSI terrain-survey type dialog driven as a user would: the two lists
// and their partner rows, the headers, the editors and the options.

#include "dialogs/import/SosiTerrainImportDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "params/AppData.h"

namespace LV_TEST_UNIT {

namespace {

// Items 10, 18 and 33 have no name here; the resize test uses them by number.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kPicture = 5,
    kPenPicker = 6,
    kPen = 7,
    kLineTypePicker = 8,
    kDistance = 9,
    kImportAll = 11,
    kOwnPenAll = 13,
    kOwnDistanceAll = 16,
    kList = 17,
    kFilter = 20,
    kLineFilter = 22,
    kDefaultPen = 24,
    kDefaultPenPicker = 25,
    kLineAll = 26,
    kOwnLineTypeAll = 29,
    kGrouping = 30,
    kGroupingIcon = 31,
    kDefaultLineType = 32,
    kShowAll = 34,
    kSkipHeights = 35,
};
// Columns 5 and 9 are left out because they hold the drawn pen and line type samples, which have
// no text or icon to read.
enum : Int16 {
    kTabImport = 1,
    kTabLine = 2,
    kTabName = 3,
    kTabOwnPen = 4,
    kTabPen = 6,
    kTabPenPicker = 7,
    kTabOwnLineType = 8,
    kTabLineTypePicker = 10,
    kTabOwnDistance = 11,
    kTabDistance = 12,
};
// Horizontal click positions inside the list, one for each column that toggles a flag. They hold
// for the dialog's opening width; once it is widened, the columns after the name need the extra
// width added.
constexpr Int16 kXImport = 16;
constexpr Int16 kXLine = 47;
constexpr Int16 kXOwnPen = 229;
constexpr Int16 kXOwnLineType = 342;
constexpr Int16 kXOwnDistance = 427;

// The greyed icons mark a cell that does not apply to its row at present. kGreyedTicked appears
// there even when the flag behind it is 0, so read the flag from the type and not from the icon.
constexpr Int32 kTicked = 32713;
constexpr Int32 kEmpty = 32714;
constexpr Int32 kGreyedTicked = 32715;
constexpr Int32 kGreyedEmpty = 32716;

// Sets just the name and the two flags. The rest keeps its defaults, among them pen 1, which
// several tests rely on.
SOSIOType Type(const char* name, UInt8 terrain, UInt8 import)
{
    SOSIOType type;
    type.name = TQ_String(name);
    type.terrainType = terrain;
    type.import = import;
    return type;
}

// Four types, two of them terrain, so that the two lists differ in length and row numbers:
// Hoydekurve is row 1 among the terrain types but row 2 among all, and Terrengpunkt is 2 and 4.
// Only Hoydekurve starts imported.
class SosiTerrainImportDialogTest : public HostTest {
protected:
    SosiTerrainImportDialogTest()
    {
        file.mode = SosiMode_Terrain;
        file.filterDistance = 0.5;
        file.lineFilterDistance = 0.2;
        // All types: DekTeig, Hoydekurve, Vegkant, Terrengpunkt; the terrain
        // list: Hoydekurve, Terrengpunkt.
        file.objectTypes.Insert(Type("DekTeig", 0, 0), -1);
        file.objectTypes.Insert(Type("Hoydekurve", 1, 1), -1);
        file.objectTypes.Insert(Type("Vegkant", 0, 0), -1);
        file.objectTypes.Insert(Type("Terrengpunkt", 1, 0), -1);
        // These global settings supply the default pen and line type the dialog opens with. They
        // are set for every test because OK writes them back.
        gAppData->generalSettings.sosiPen = 9;
        gAppData->generalSettings.sosiValue = 2;
    }

    SOSIFileCls file;
    TQ_List<SOSIOType> memory;
    SosiTerrainImportDialogData data;
};

TEST_F(SosiTerrainImportDialogTest, OpensOnTheTerrainTypesWithTheFileAndSettingsValues)
{
    file.groupCurves = 1;
    file.skipHeights = 1;
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "SOSI File Import", 675, 595);
        EXPECT_EQ(d.Item(kPicture).image, 32501);
        ExpectTexts(d, {{"import-label", "Import terrain data from SOSI file:"},
                        {kShowAll, "Show ALL Object Types"},
                        {kSkipHeights, "Skip HEIGHTS <= 0.0"}});
        EXPECT_EQ(d.Item(kList).tabFieldCount, 12);
        // Stops the handler if the count is wrong, since the rows are read by number below.
        ASSERT_EQ(d.Item(kList).rows.size(), 2u);
        EXPECT_EQ(ListRow(d, kList, 1).texts.at(kTabName), "Hoydekurve");
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabName), "Terrengpunkt");
        // The type's own pen, not the default of 9: opening the dialog does not spread the
        // defaults over the rows.
        EXPECT_EQ(ListRow(d, kList, 1).texts.at(kTabPen), "1");
        // Without show-all every row is white.
        EXPECT_EQ(ListRow(d, kList, 1).background.red, 65535);
        EXPECT_EQ(ListRow(d, kList, 1).background.green, 65535);
        // One icon per column listed in tabs. Hoydekurve is imported but has no line flag, so its
        // own line type is greyed. Terrengpunkt is not imported, which greys its whole row.
        const Int32 imported[] = {kTicked, kEmpty, kEmpty, kGreyedTicked, kEmpty};
        const Int32 left[] = {kGreyedEmpty, kGreyedTicked, kGreyedTicked, kGreyedTicked,
                              kGreyedTicked};
        const Int16 tabs[] = {kTabImport, kTabLine, kTabOwnPen, kTabOwnLineType, kTabOwnDistance};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(ListIcon(d, kList, 1, tabs[k]), imported[k]) << tabs[k];
            EXPECT_EQ(ListIcon(d, kList, 2, tabs[k]), left[k]) << tabs[k];
        }
        EXPECT_EQ(d.Real(kFilter), 0.5);
        EXPECT_EQ(d.Real(kLineFilter), 0.2);
        EXPECT_EQ(d.Value(kDefaultPen), 9);
        EXPECT_EQ(d.Value(kDefaultPenPicker), 9);
        EXPECT_EQ(d.Value(kDefaultLineType), 2);
        EXPECT_EQ(d.Value(kGrouping), 1);
        EXPECT_EQ(d.Value(kShowAll), 0);
        EXPECT_EQ(d.Value(kSkipHeights), 1);
        // With no row selected yet there is nothing for the editors to write to.
        for (Int16 editor : {kPenPicker, kPen, kLineTypePicker, kDistance})
            EXPECT_FALSE(d.Visible(editor)) << editor;
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainImportDialog(data, &file, memory));
    EXPECT_EQ(data.dialogId, 0);

    // The flag switches the dialog to its other picture, 32524 in place of 32501.
    data.localPicture = 1;
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Item(kPicture).image, 32524);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainImportDialog(data, &file, memory));
}

// The terrain list and the list of all types hold separate rows for the same type. Edits are made
// in one list and looked for in the other, first from all types to terrain and then back.
TEST_F(SosiTerrainImportDialogTest, ShowAllColoursRowsAndMirrorsTerrainRowsIntoTheirPartners)
{
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Check(kShowAll, true);
        ASSERT_EQ(d.Item(kList).rows.size(), 4u);
        EXPECT_EQ(ListRow(d, kList, 1).background.green, 0);      // DekTeig, red
        EXPECT_EQ(ListRow(d, kList, 2).background.green, 60000);  // terrain, grey
        EXPECT_EQ(ListRow(d, kList, 3).background.green, 65535);  // white
        // Vegkant has no row in the terrain list, so this choice can only show after OK.
        // Terrengpunkt is row 4 here and row 2 there.
        d.ClickRow(kList, 3, kXImport);                           // Vegkant
        d.ClickRow(kList, 4, kXImport);                           // Terrengpunkt
        d.ClickRow(kList, 4, kXOwnPen);
        // The pen goes to the row clicked last, Terrengpunkt.
        d.Type(kPen, Int32(12));
        d.Check(kShowAll, false);
        ASSERT_EQ(d.Item(kList).rows.size(), 2u);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabImport), kTicked);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kTicked);
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabPen), "12");
        // And back: an edit in the terrain list reaches the list of all types.
        d.ClickRow(kList, 1, kXLine);
        d.Check(kShowAll, true);
        // Row 1 of the terrain list is row 2 here, both Hoydekurve.
        EXPECT_EQ(ListIcon(d, kList, 2, kTabLine), kTicked);
        d.Check(kShowAll, false);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainImportDialog(data, &file, memory));
    // Without show-all only terrain types stay imported.
    EXPECT_EQ(file.showAll, 0);
    // Vegkant was ticked while all types were shown, but the box was cleared before OK, so its
    // import is dropped.
    EXPECT_EQ(file.objectTypes[2].import, 0);
    EXPECT_EQ(file.objectTypes[3].import, 1);
    EXPECT_EQ(file.objectTypes[3].ownPen, 1);
    EXPECT_EQ(file.objectTypes[3].pen, 12);
    EXPECT_EQ(file.objectTypes[1].line, 1);
    // Only terrain types are remembered.
    ASSERT_EQ(memory.Count(), 2);
    EXPECT_EQ(Narrow(memory[0].name), "Hoydekurve");
    EXPECT_EQ(Narrow(memory[1].name), "Terrengpunkt");

    // With show-all confirmed the other types keep their choice.
    ResetSosiTerrainImportDialogData(data);
    // The first run stored showAll as 0, so the box has to be ticked again before row 3 is
    // Vegkant.
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Check(kShowAll, true);
        d.ClickRow(kList, 3, kXImport);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainImportDialog(data, &file, memory));
    EXPECT_EQ(file.showAll, 1);
    EXPECT_EQ(file.objectTypes[2].import, 1);
    // The memory held two types from the first run and now holds four, not six: types already
    // remembered are not added twice.
    EXPECT_EQ(memory.Count(), 4);
}

// Changes an option, a row and a default, then cancels. Neither the file, nor the memory, nor the
// global settings may show a trace of it.
TEST_F(SosiTerrainImportDialogTest, OptionsWaitForOk)
{
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Check(kShowAll, true);
        d.Check(kSkipHeights, true);
        d.ClickRow(kList, 3, kXImport);
        d.Type(kDefaultPen, Int32(40));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainImportDialog(data, &file, memory));
    EXPECT_EQ(file.showAll, 0);
    EXPECT_EQ(file.skipHeights, 0);
    EXPECT_EQ(file.objectTypes[2].import, 0);
    // The default pen of 40 was typed with all types on show, and still no type has taken it after
    // Cancel.
    EXPECT_EQ(file.objectTypes[0].pen, 1);
    EXPECT_EQ(memory.Count(), 0);
    EXPECT_EQ(gAppData->generalSettings.sosiPen, 9);
}

// The order of the clicks matters: own pen and line are clicked while one type is imported, own
// distance and own line type after the import header has turned on the rest.
TEST_F(SosiTerrainImportDialogTest, HeadersReachBothListsAndOnlyImportedRowsBeyondImport)
{
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Click(kOwnPenAll);  // Hoydekurve alone is imported
        d.Click(kLineAll);
        EXPECT_EQ(ListIcon(d, kList, 1, kTabOwnPen), kTicked);
        // The greyed tick only says that the column does not apply. The header skipped this type,
        // and its ownPen is still 0 after OK.
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kGreyedTicked);
        // The import header reaches the rows not shown too.
        d.Click(kImportAll);
        d.Check(kShowAll, true);
        for (Int16 row = 1; row <= 4; ++row)
            EXPECT_EQ(ListIcon(d, kList, row, kTabImport), kTicked);
        d.Click(kOwnDistanceAll);
        d.Click(kOwnLineTypeAll);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainImportDialog(data, &file, memory));
    // Import, own distance and own line type reached all four types. Own pen and line are set for
    // index 1 alone, because the later import of the others does not apply those headers to them
    // afterwards.
    for (Int32 i = 0; i < 4; ++i) {
        const SOSIOType& t = file.objectTypes[i];
        EXPECT_EQ(t.import, 1) << i;
        EXPECT_EQ(t.ownDistance, 1) << i;
        // Own line type is set even on types without the line flag, where the icon would merely be
        // greyed.
        EXPECT_EQ(t.ownLineType, 1) << i;
        EXPECT_EQ(t.ownPen, i == 1 ? 1 : 0) << i;
        EXPECT_EQ(t.line, i == 1 ? 1 : 0) << i;
    }
}

// The editors are single items laid over the selected row's cells. PlacedOnTab gives the item
// lying on a column, or 0 when there is none.
TEST_F(SosiTerrainImportDialogTest, EditorsFollowTheSelectedRowAndLeaveRowsWithoutTheFlag)
{
    // Both terrain rows are imported, so a missing editor comes from the row's own flags and not
    // from its import.
    file.objectTypes[3].import = 1;
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.ClickRow(kList, 1, kXOwnPen);
        d.ClickRow(kList, 1, kXOwnDistance);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), kPen);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPenPicker), kPenPicker);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabDistance), kDistance);
        // The next row has neither: no editor may stay to write into it.
        d.SelectRow(kList, 2);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), 0);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabDistance), 0);
        EXPECT_FALSE(d.Visible(kPen));
        EXPECT_FALSE(d.Visible(kDistance));
        // Own line type on a row without the line flag: set, but no picker.
        d.ClickRow(kList, 2, kXOwnLineType);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnLineType), kGreyedTicked);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabLineTypePicker), 0);
        // Turning on the line flag brings out the own line type set before it: the icon loses its
        // grey and the picker appears without another click.
        d.ClickRow(kList, 2, kXLine);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnLineType), kTicked);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabLineTypePicker), kLineTypePicker);
        d.Pick(kLineTypePicker, 5);
        d.SelectRow(kList, 1);
        // Row 1 has no own line type, so the picker leaves when the selection moves, and the 5
        // picked for row 2 stays there.
        EXPECT_EQ(PlacedOnTab(d, kList, kTabLineTypePicker), 0);
        EXPECT_EQ(PlacedOnTab(d, kList, kTabPen), kPen);
        d.Type(kPen, Int32(3));
        // The number and the picker show the same pen, whichever of the two was changed.
        EXPECT_EQ(d.Value(kPenPicker), 3);
        d.Pick(kPenPicker, 4);
        EXPECT_EQ(d.Value(kPen), 4);
        d.Type(kDistance, 2.5);
        // The cell's text follows the last change, the 4 picked after the 3 was typed.
        EXPECT_EQ(ListRow(d, kList, 1).texts.at(kTabPen), "4");
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainImportDialog(data, &file, memory));
    const SOSIOType& curve = file.objectTypes[1];
    EXPECT_EQ(curve.pen, 4);
    EXPECT_EQ(curve.distance, 2.5);
    const SOSIOType& points = file.objectTypes[3];
    EXPECT_EQ(points.line, 1);
    EXPECT_EQ(points.ownLineType, 1);
    EXPECT_EQ(points.lineType, 5);
    // None of the pens entered for row 1 has spilled over to this type.
    EXPECT_EQ(points.pen, 1);
}

// A default goes to the types in the list shown, except where a type has a pen or line type of its
// own.
TEST_F(SosiTerrainImportDialogTest, DefaultsLeaveOwnPensAndLineTypesAlone)
{
    // Hoydekurve gets values of its own that differ from the defaults entered below, so an
    // overwrite would be seen.
    file.objectTypes[1].ownPen = 1;
    file.objectTypes[1].pen = 7;
    file.objectTypes[1].ownLineType = 1;
    file.objectTypes[1].lineType = 8;
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Type(kDefaultPen, Int32(20));
        EXPECT_EQ(d.Value(kDefaultPenPicker), 20);
        d.Pick(kDefaultPenPicker, 21);
        EXPECT_EQ(d.Value(kDefaultPen), 21);
        EXPECT_EQ(ListRow(d, kList, 1).texts.at(kTabPen), "7");
        // Terrengpunkt is not imported and takes the default all the same.
        EXPECT_EQ(ListRow(d, kList, 2).texts.at(kTabPen), "21");
        d.Pick(kDefaultLineType, 6);
        // The icon works as a second switch for the grouping box: the first click sets it and the
        // second clears it, so the Check that follows starts from 0.
        d.Click(kGroupingIcon);
        EXPECT_EQ(d.Value(kGrouping), 1);
        d.Click(kGroupingIcon);
        d.Check(kGrouping, true);
        d.Type(kFilter, 3.0);
        d.Type(kLineFilter, 4.0);
        d.Check(kSkipHeights, true);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainImportDialog(data, &file, memory));
    EXPECT_EQ(file.objectTypes[1].pen, 7);
    EXPECT_EQ(file.objectTypes[1].lineType, 8);
    EXPECT_EQ(file.objectTypes[3].pen, 21);
    EXPECT_EQ(file.objectTypes[3].lineType, 6);
    // A type shown only with show-all keeps what it had.
    EXPECT_EQ(file.objectTypes[2].pen, 1);
    // OK stores the defaults in the global settings as well, as the pen and line type for the next
    // time.
    EXPECT_EQ(gAppData->generalSettings.sosiPen, 21);
    EXPECT_EQ(gAppData->generalSettings.sosiValue, 6);
    EXPECT_EQ(file.groupCurves, 1);
    EXPECT_EQ(file.filterDistance, 3.0);
    EXPECT_EQ(file.lineFilterDistance, 4.0);
    EXPECT_EQ(file.skipHeights, 1);
}

// Draws the list's cells and expects drawing in columns 5 and 9 and none in the others.
TEST_F(SosiTerrainImportDialogTest, CellsDrawThePenAndLineTypeSamples)
{
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        for (const auto& cell : d.DrawList(kList)) {
            const bool sample = cell.tab == 5 || cell.tab == 9;
            EXPECT_EQ(!cell.log.primitives.empty(), sample) << cell.row << " " << cell.tab;
        }
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainImportDialog(data, &file, memory));
}

// Compares the host's live handles and blocks before and after a complete run.
TEST_F(SosiTerrainImportDialogTest, DialogDataGivesBackWhatItHeld)
{
    const auto handles = host.Mem().LiveHandles();
    const auto blocks = host.Mem().LiveBlocks();
    {
        // The objects live in an inner scope so that their destructors have run before the counts
        // are compared. The fixture's own data and memory would still be holding theirs.
        SosiTerrainImportDialogData local;
        TQ_List<SOSIOType> localMemory;
        SOSIFileCls localFile;
        localFile.objectTypes = file.objectTypes;
        host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
            d.Check(kShowAll, true);
            d.Click(kImportAll);
            d.Click(kOk);
        });
        EXPECT_TRUE(RunSosiTerrainImportDialog(local, &localFile, localMemory));
        EXPECT_EQ(localMemory.Count(), 4);
    }
    EXPECT_EQ(host.Mem().LiveHandles(), handles);
    EXPECT_EQ(host.Mem().LiveBlocks(), blocks);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

// Widens the dialog by 50 and heightens it by 20, then compares item rectangles and column bounds
// with fixed values.
TEST_F(SosiTerrainImportDialogTest, ResizeMovesTheItemsAndShiftsTheColumnsAfterTheName)
{
    host.UI().ExpectDialog(kSosiTerrainTypeDialogId, [](sim::DialogDriver& d) {
        d.Resize(50, 20);
        // Left, top, width and height expected after the resize, not at opening.
        const struct {
            Int16 item;
            Int16 left, top, width, height;
        } rects[] = {
            {kOk, 625, 580, 90, 25},         {kPicture, 0, 440, 100, 100},
            {10, 115, 10, 595, 16},          {11, 121, 30, 20, 20},
            {kOwnPenAll, 384, 30, 20, 20},   {kList, 115, 60, 595, 400},
            {18, 115, 470, 380, 100},        {kFilter, 150, 495, 70, 20},
            {kDefaultPen, 200, 525, 40, 20}, {kLineAll, 152, 30, 20, 20},
            {kGrouping, 395, 505, 18, 18},   {kDefaultLineType, 285, 525, 100, 26},
            {33, 455, 470, 255, 100},        {kShowAll, 465, 495, 190, 20},
        };
        for (const auto& r : rects) {
            const sim::DialogItem& item = d.Item(r.item);
            EXPECT_EQ(item.left, r.left) << r.item;
            EXPECT_EQ(item.top, r.top) << r.item;
            EXPECT_EQ(item.width, r.width) << r.item;
            EXPECT_EQ(item.height, r.height) << r.item;
        }
        const auto& tabs = d.Item(kList).tabFields;
        // The line column lies before the name and stays where it was: its 37 to 57 still has the
        // click position 47 at its middle. The name column takes up the width, and those after it
        // move right.
        EXPECT_EQ(tabs.at(2), std::make_pair(Int16(37), Int16(57)));
        EXPECT_EQ(tabs.at(3), std::make_pair(Int16(68), Int16(258)));
        EXPECT_EQ(tabs.at(12), std::make_pair(Int16(493), Int16(553)));
        // The columns stay where they went when the list is filled again.
        d.Check(kShowAll, true);
        EXPECT_EQ(d.Item(kList).tabFields.at(4), std::make_pair(Int16(269), Int16(289)));
        // 229 + 50 = 279, the middle of the shifted own pen column at 269 to 289. The hit test
        // must use the moved columns for this click to tick the box.
        d.ClickRow(kList, 2, kXOwnPen + 50);
        EXPECT_EQ(ListIcon(d, kList, 2, kTabOwnPen), kTicked);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainImportDialog(data, &file, memory));
}

}  // namespace

}  // namespace LV_TEST_UNIT
