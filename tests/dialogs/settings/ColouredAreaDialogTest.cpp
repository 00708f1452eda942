// The coloured-area settings dialog driven as a user would: its values by
// mode, the area table and its editors, the delete marks, and what OK and
// Cancel hand back.

#include "dialogs/settings/ColouredAreaDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimAttributes.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Runs the coloured-area dialog under a simulated host, covering both the plain settings and the
// table of areas. Each test queues a script with ExpectDialog and then calls
// RunPaintSettingsDialog, which plays it and returns true on OK and false on Cancel. Plain
// settings come back in the PaintSettings record with one flag per field, while areas, delete
// marks and the last material and offset travel in PaintDialogData without raising those flags.
// The table is in use when areasEditable is set, and existingCount separates areas that can be
// marked for deletion from new ones.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kShow2D = 8,
    kShowId = 10,
    kResolution = 12,
    kDistance = 14,
    kLayer = 17,
    kIdLabel = 18,
    kId = 19,
    kMaterial = 27,
    kFill = 28,
    kPen = 29,
    kPenPicker = 30,
    kFillPen = 31,
    kFillPenPicker = 32,
    kBackgroundPen = 33,
    kBackgroundPenPicker = 34,
    kOffset = 35,
    kList = 36,
};

constexpr Int16 kMarkColumn = 580;  // inside the delete column (574-594)

PaintInfo Area(Int16 material, Int32 fill, Int16 pen, Int16 fillPen, Int16 background, double level)
{
    PaintInfo area;
    // A single contour point is enough to prove that the outline survives the dialog. Index -1
    // appends, here and in the lists below.
    area.contour.Insert({1.0, 2.0, -1}, -1);
    area.fill = fill;
    area.pen = pen;
    area.fillPen = fillPen;
    area.fillBackgroundPen = background;
    area.material = material;
    area.levelDifference = level;
    return area;
}

class ColouredAreaDialogTest : public SettingsModeTest {
protected:
    ColouredAreaDialogTest() : SettingsModeTest(2)
    {
        paintLayer = CreateLayer("Paint");
        // Materials 5 and 7 need names for the table's text cells, and the drawing test reads the
        // colour of 5 back from its sample cell.
        host.Attrs().SetMaterial(5, "Grass", 0.0, 0.5, 0.0);
        host.Attrs().SetMaterial(7, "Gravel", 0.5, 0.5, 0.5);
        record.SetDefaults();
    }

    // Copies the raw flag array into a vector so that it can be compared as a whole. The positions
    // stand for show 2D, layer, ID, distance, resolution and show ID, in that order.
    std::vector<int> Flags() const
    {
        return std::vector<int>(data.changed, data.changed + kPaintFieldCount);
    }
    // Turns the marks into 0 or 1, in row order, so they compare directly with a list of ints.
    std::vector<int> Marks() const
    {
        std::vector<int> marks;
        for (Int32 i = 0; i < data.marks.Count(); ++i) marks.push_back(data.marks[i] ? 1 : 0);
        return marks;
    }

    // Three areas, the first one marked; with existing 2 the third is new.
    void ThreeAreas()
    {
        // Without this the dialog disables the list and keeps the row editors hidden.
        data.areasEditable = 1;
        data.areas.Insert(Area(5, 2, 3, 4, 0, 0.25), -1);
        // This area has the distinct values 7, 3, 5, 6 and 8, so text taken from the wrong column
        // shows up.
        data.areas.Insert(Area(7, 3, 5, 6, 8, -1.5), -1);
        data.areas.Insert(Area(5, 1, 1, 1, 1, 0.0), -1);
        for (bool mark : {true, false, false}) data.marks.Insert(mark, -1);
        // 99 and 9.0 match none of the areas, which makes it plain whether OK has replaced them.
        data.lastMaterial = 99;
        data.lastOffset = 9.0;
    }

    static std::string Cell(sim::DialogDriver& d, Int16 row, Int16 tab)
    {
        const auto& texts = d.Item(kList).rows[size_t(row - 1)].texts;
        auto found = texts.find(tab);
        return found != texts.end() ? found->second : "<none>";
    }
    static Int32 Icon(sim::DialogDriver& d, Int16 row)
    {
        const auto& icons = d.Item(kList).rows[size_t(row - 1)].icons;
        // Column 17 is the delete column; a row without a picture there yields 0.
        auto found = icons.find(17);
        return found != icons.end() ? found->second : 0;
    }

    PaintSettings record;
    // Tests that loop over cases use a fresh PaintDialogData for each pass instead of this one.
    PaintDialogData data;
    Int32 paintLayer = 0;
    // This is a member because data.existingCount points at it, and the target has to stay alive
    // through the run.
    const Int32 existing = 2;
};

TEST_F(ColouredAreaDialogTest, OpensWithTheRecordAndTheModeHeader)
{
    const struct {
        Int16 mode;
        const char* header;
    } modes[] = {{1, "Default"}, {2, "Creation"}, {3, "Editing 4 entities"}};
    // Set for all three modes, but the header shows the count only in mode 3.
    gAppData->gEditedElementCount = 4;
    // Show ID, distance and layer are moved off their defaults, so the dialog can only have got
    // them from the record.
    record.showId = 1;
    record.distance = 0.35;
    record.resolution = 12;
    record.layer = paintLayer;
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.header);
        gSettingsMode = mode.mode;
        PaintDialogData run;
        host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
            ExpectFrame(d, "Coloured Area settings", 640, 519);
            EXPECT_EQ(d.Text(kHeader), mode.header);
            ExpectTexts(d, {{kOk, "OK"}, {kCancel, "Cancel"}, {kIdLabel, "ID:"}});
            EXPECT_EQ(d.Value(kShow2D), 1);
            EXPECT_EQ(d.Value(kShowId), 1);
            EXPECT_EQ(d.Value(kResolution), 12);
            EXPECT_EQ(d.Real(kDistance), 0.35);
            EXPECT_EQ(d.Value(kLayer), paintLayer);
            EXPECT_EQ(d.Item(kLayer).ucType, APIUserControlType_Layer);
            EXPECT_EQ(d.Text(kId), "COLOURED AREA");
            d.Click(kCancel);
        });
        EXPECT_FALSE(RunPaintSettingsDialog(run, &record));
    }
}

TEST_F(ColouredAreaDialogTest, WithoutTheTableOkHandsBackOnlyTheSettings)
{
    // There is a mark here but no area to go with it, and areasEditable is left unset. With the
    // table not in use, OK must neither rebuild the caller's marks nor touch the last material and
    // offset.
    data.marks.Insert(true, -1);
    data.lastMaterial = 12;
    data.lastOffset = 0.5;
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        // The editor ids run without a gap from kMaterial to kOffset, which lets one loop visit
        // them all.
        for (Int16 item = kMaterial; item <= kOffset; ++item) EXPECT_FALSE(d.Visible(item)) << item;
        EXPECT_FALSE(d.Enabled(kList));
        EXPECT_TRUE(d.Item(kList).rows.empty());
        d.Check(kShow2D, false);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPaintSettingsDialog(data, &record));
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(record.show2D, 0);
    EXPECT_EQ(Marks(), std::vector<int>{1});
    EXPECT_EQ(data.lastMaterial, 12);
    EXPECT_EQ(data.lastOffset, 0.5);
}

TEST_F(ColouredAreaDialogTest, TheTableShowsEveryAreaAndMarksOnlyTheExistingOnes)
{
    ThreeAreas();
    // With two existing areas the third counts as new: its number gets a star and its row has no
    // delete box.
    data.existingCount = &existing;
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        const sim::DialogItem& list = d.Item(kList);
        EXPECT_TRUE(list.enabled);
        // A wrong count ends the script here, because Cell and Icon index the rows directly.
        ASSERT_EQ(list.rows.size(), 3u);
        EXPECT_EQ(list.tabFieldCount, 17);
        EXPECT_EQ(list.rowHeight, 22);
        // The delete column spans 574 to 594. If it moves, kMarkColumn has to move with it, or the
        // clicks in the other tests miss the box.
        EXPECT_EQ(list.tabFields.at(17), (std::pair<Int16, Int16>{574, 594}));
        EXPECT_EQ(list.ownerDrawnTabs, (std::set<Int16>{2, 4, 5, 6, 7, 9, 10, 12, 13, 15}));
        EXPECT_EQ(Cell(d, 1, 1), "1");
        EXPECT_EQ(Cell(d, 3, 1), "3*");
        EXPECT_EQ(Cell(d, 1, 3), "Grass");
        EXPECT_EQ(Cell(d, 2, 3), "Gravel");
        EXPECT_EQ(Cell(d, 2, 8), "5");
        EXPECT_EQ(Cell(d, 2, 11), "6");
        EXPECT_EQ(Cell(d, 2, 14), "8");
        // Offsets are shown with two decimals, so -1.5 reads -1.50.
        EXPECT_EQ(Cell(d, 2, 16), "-1.50");
        // A marked row shows the ticked box, an unmarked one the empty box,
        // a new area none.
        EXPECT_EQ(Icon(d, 1), 32713);
        EXPECT_EQ(Icon(d, 2), 32714);
        EXPECT_EQ(Icon(d, 3), 0);
        // No row is selected yet, so the editors stay hidden even though the table is in use.
        for (Int16 item = kMaterial; item <= kOffset; ++item) EXPECT_FALSE(d.Visible(item)) << item;
        ExpectControls(d, {{kMaterial, APIUserControlType_Material},
                           {kFill, APIUserControlType_Fill},
                           {kPenPicker, APIUserControlType_Pen},
                           {kFillPenPicker, APIUserControlType_Pen},
                           {kBackgroundPenPicker, APIUserControlType_BackgroundPen}});
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunPaintSettingsDialog(data, &record));
}

TEST_F(ColouredAreaDialogTest, DeleteMarksStartFromTheCallerAndComeBackAsTheRowsShowThem)
{
    ThreeAreas();
    data.existingCount = &existing;
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        // Row 1 starts out marked and this click must not change that. The later click in the
        // delete column proves it, since it clears the mark instead of setting it.
        d.ClickRow(kList, 1, 100);          // outside the delete column
        d.ClickRow(kList, 2, kMarkColumn);  // ticked
        EXPECT_EQ(Icon(d, 2), 32713);
        d.ClickRow(kList, 1, kMarkColumn);  // was marked: now clear
        EXPECT_EQ(Icon(d, 1), 32714);
        d.ClickRow(kList, 3, kMarkColumn);  // a new area takes no mark
        EXPECT_EQ(Icon(d, 3), 0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPaintSettingsDialog(data, &record));
    // Row 1 went from 1 to 0, row 2 from 0 to 1, and the new area in row 3 stayed at 0.
    EXPECT_EQ(Marks(), (std::vector<int>{0, 1, 0}));

    // Untouched rows keep the caller's marks; twice clicked is unmarked.
    PaintDialogData again;
    again.areasEditable = 1;
    again.areas = data.areas;
    // One mark per area, in the same order as the copied areas.
    for (bool mark : {true, false, false}) again.marks.Insert(mark, -1);
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        d.ClickRow(kList, 3, kMarkColumn);
        d.ClickRow(kList, 3, kMarkColumn);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPaintSettingsDialog(again, &record));
    std::vector<int> marks;
    for (Int32 i = 0; i < again.marks.Count(); ++i) marks.push_back(again.marks[i] ? 1 : 0);
    EXPECT_EQ(marks, (std::vector<int>{1, 0, 0}));
}

TEST_F(ColouredAreaDialogTest, TheRowEditorsEditTheSelectedAreaOnly)
{
    ThreeAreas();
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        // Selecting a row brings up the editors and loads them with that row's values, here those
        // of the second area.
        d.SelectRow(kList, 2);
        for (Int16 item = kMaterial; item <= kOffset; ++item) EXPECT_TRUE(d.Visible(item)) << item;
        EXPECT_EQ(d.Value(kMaterial), 7);
        EXPECT_EQ(d.Value(kFill), 3);
        EXPECT_EQ(d.Value(kPen), 5);
        EXPECT_EQ(d.Value(kPenPicker), 5);
        EXPECT_EQ(d.Value(kBackgroundPenPicker), 8);
        EXPECT_EQ(d.Real(kOffset), -1.5);
        // The editors sit in the table's own columns: the pen number belongs to column 8 and the
        // offset to column 16, the columns whose text they change.
        EXPECT_EQ(d.Item(kList).placedItems.at(8), kPen);
        EXPECT_EQ(d.Item(kList).placedItems.at(16), kOffset);

        // An edit goes into the selected row at once, and the cell text changes with it before OK.
        d.Pick(kMaterial, 5);
        EXPECT_EQ(Cell(d, 2, 3), "Grass");
        d.Pick(kFill, 9);
        d.Type(kPen, 40);
        EXPECT_EQ(d.Value(kPenPicker), 40);
        EXPECT_EQ(Cell(d, 2, 8), "40");
        // The other direction: a pick updates the number field as well as the cell.
        d.Pick(kFillPenPicker, 41);
        EXPECT_EQ(d.Value(kFillPen), 41);
        EXPECT_EQ(Cell(d, 2, 11), "41");
        // 0 stands for no background pen and has to be accepted like any other number.
        d.Type(kBackgroundPen, 0);
        EXPECT_EQ(d.Value(kBackgroundPenPicker), 0);
        d.Type(kOffset, 2.75);
        EXPECT_EQ(Cell(d, 2, 16), "2.75");

        // Moving the selection must keep the edits made in row 2 and send the following ones to
        // row 3.
        d.SelectRow(kList, 3);
        d.Type(kOffset, -0.5);
        d.Pick(kMaterial, 7);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPaintSettingsDialog(data, &record));
    // The script does not select row 1, so this area must keep what ThreeAreas gave it.
    const PaintInfo& first = data.areas[0];
    EXPECT_EQ(first.material, 5);
    EXPECT_EQ(first.pen, 3);
    EXPECT_EQ(first.levelDifference, 0.25);
    const PaintInfo& second = data.areas[1];
    EXPECT_EQ(second.material, 5);
    EXPECT_EQ(second.fill, 9);
    EXPECT_EQ(second.pen, 40);
    EXPECT_EQ(second.fillPen, 41);
    EXPECT_EQ(second.fillBackgroundPen, 0);
    EXPECT_EQ(second.levelDifference, 2.75);
    EXPECT_EQ(second.contour.Count(), 1);  // the outline passes through
    // The last area's material and offset become the defaults for new ones.
    EXPECT_EQ(data.lastMaterial, 7);
    EXPECT_EQ(data.lastOffset, -0.5);
    // Edited areas are not reported through the flags, which cover the plain settings alone.
    EXPECT_EQ(Flags(), (std::vector<int>(kPaintFieldCount, 0)));
}

TEST_F(ColouredAreaDialogTest, AnEmptyTableLeavesTheLastValuesAlone)
{
    // The table is in use but has no rows, so there is no last area to take a material and an
    // offset from, and OK must leave both as the caller set them.
    data.areasEditable = 1;
    data.lastMaterial = 12;
    data.lastOffset = 0.5;
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        EXPECT_TRUE(d.Item(kList).rows.empty());
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPaintSettingsDialog(data, &record));
    EXPECT_EQ(data.areas.Count(), 0);
    EXPECT_EQ(data.lastMaterial, 12);
    EXPECT_EQ(data.lastOffset, 0.5);
}

TEST_F(ColouredAreaDialogTest, OkWritesOnlyTheChangedFieldsWithTheirFlags)
{
    struct Case {
        const char* what;
        // This is a plain function pointer, so the lambdas cannot capture anything and receive the
        // layer as an argument.
        void (*act)(sim::DialogDriver&, Int32 layer);
        std::vector<int> flags;
    };
    // A distance counts as changed only beyond a small tolerance: 0.02 against the default 0.01 is
    // flagged, 0.01 + 5e-8 is not. The ID is compared with regard to case, so a name that differs
    // only in its capitals is flagged.
    const Case cases[] = {
        {"nothing", [](sim::DialogDriver&, Int32) {}, {0, 0, 0, 0, 0, 0}},
        {"show 2D",
         [](sim::DialogDriver& d, Int32) { d.Check(kShow2D, false); },
         {1, 0, 0, 0, 0, 0}},
        {"layer",
         [](sim::DialogDriver& d, Int32 layer) { d.Pick(kLayer, layer); },
         {0, 1, 0, 0, 0, 0}},
        {"ID case",
         [](sim::DialogDriver& d, Int32) { d.Type(kId, "Coloured Area"); },
         {0, 0, 1, 0, 0, 0}},
        {"distance",
         [](sim::DialogDriver& d, Int32) { d.Type(kDistance, 0.02); },
         {0, 0, 0, 1, 0, 0}},
        {"distance below the tolerance",
         [](sim::DialogDriver& d, Int32) { d.Type(kDistance, 0.01 + 5e-8); },
         {0, 0, 0, 0, 0, 0}},
        {"resolution",
         [](sim::DialogDriver& d, Int32) { d.Type(kResolution, 36); },
         {0, 0, 0, 0, 1, 0}},
        {"show ID",
         [](sim::DialogDriver& d, Int32) { d.Check(kShowId, true); },
         {0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Record and data are new for each case, because OK writes to both and a value saved in
        // one case could hide or add a change in the next.
        PaintSettings settings;
        settings.SetDefaults();
        PaintDialogData run;
        host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
            c.act(d, paintLayer);
            d.Click(kOk);
        });
        EXPECT_TRUE(RunPaintSettingsDialog(run, &settings));
        EXPECT_EQ(std::vector<int>(run.changed, run.changed + kPaintFieldCount), c.flags);
        // An untouched set of defaults serves as the reference for fields that must not have been
        // written.
        PaintSettings defaults;
        defaults.SetDefaults();
        // An unflagged field keeps the caller's value.
        if (c.flags[0] == 0) {
            EXPECT_EQ(settings.show2D, defaults.show2D);
        }
        if (c.flags[1] == 0) {
            EXPECT_EQ(settings.layer, defaults.layer);
        }
        if (c.flags[2] == 0) {
            EXPECT_EQ(Utf8(settings.name), Utf8(defaults.name));
        }
        // This matters for the case below the tolerance: the extra 5e-8 must not slip into the
        // record without a flag.
        if (c.flags[3] == 0) {
            EXPECT_EQ(settings.distance, defaults.distance);
        }
    }
}

TEST_F(ColouredAreaDialogTest, CancelChangesNothing)
{
    ThreeAreas();
    data.existingCount = &existing;
    // Starting at 1 makes the later check for 0 prove that the run itself clears the flag on
    // Cancel.
    data.header.resultFlag = 1;
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        // Settings, area values and delete marks come back by different routes, so the script
        // edits some of each and Cancel has to stop them all.
        d.Check(kShowId, true);
        d.Type(kId, "changed");
        d.Pick(kLayer, paintLayer);
        d.SelectRow(kList, 1);
        d.Type(kPen, 77);
        d.Type(kOffset, 4.0);
        d.ClickRow(kList, 2, kMarkColumn);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunPaintSettingsDialog(data, &record));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(Flags(), (std::vector<int>(kPaintFieldCount, 0)));
    EXPECT_EQ(record.showId, 0);
    EXPECT_EQ(record.layer, 1);
    EXPECT_EQ(Utf8(record.name), "COLOURED AREA");
    // Row 1 had its pen typed as 77 and its offset as 4.0. The dialog must hold such edits apart
    // from the caller's areas until OK.
    EXPECT_EQ(data.areas[0].pen, 3);
    EXPECT_EQ(data.areas[0].levelDifference, 0.25);
    EXPECT_EQ(Marks(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(data.lastMaterial, 99);
}

TEST_F(ColouredAreaDialogTest, ALockedLayerKeepsTheDialogOpen)
{
    host.Elements().SetLayerFlags(paintLayer, API_LayerFlag_Locked);
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, paintLayer);
        // This OK is refused with an alert and the script goes on in the open dialog. Once layer 1
        // is picked, the second OK closes it.
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Pick(kLayer, 1);
        d.Click(kOk);
    });
    // Queued before the run, like the script, because the alert comes up while the dialog is open.
    host.UI().ExpectAlert(2);
    EXPECT_TRUE(RunPaintSettingsDialog(data, &record));
    EXPECT_EQ(record.layer, 1);
}

TEST_F(ColouredAreaDialogTest, TheSampleCellsDrawTheRowsAttributes)
{
    ThreeAreas();
    host.UI().ExpectDialog(kPaintSettingsDialogId, [&](sim::DialogDriver& d) {
        const auto cells = d.DrawList(kList);
        // Finds the drawing log of one cell. The result refers into cells and is valid as long as
        // that list is. The static empty log gives a missing cell something to return after the
        // failure is recorded.
        const auto cell = [&](Int16 row, Int16 tab) -> const sim::DrawLog& {
            for (const auto& c : cells)
                if (c.row == row && c.tab == tab) return c.log;
            static const sim::DrawLog kNone;
            ADD_FAILURE() << "no cell " << row << "/" << tab;
            return kNone;
        };
        // Material: its surface colour in a 16 x 16 square.
        const auto fills = cell(1, 2).Of(sim::DrawPrimitive::Kind::FillRect);
        ASSERT_EQ(fills.size(), 1u);
        // Material 5 has a green of 0.5, and 0.5 x 255 = 127.5 is cut to 127.
        EXPECT_EQ(fills[0].fore, (sim::Rgba{0, 127, 0, 255}));
        EXPECT_EQ(fills[0].x2 - fills[0].x1, 16);
        // No background pen: an empty black frame.
        const auto frames = cell(1, 13).Of(sim::DrawPrimitive::Kind::FrameRect);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].fore, (sim::Rgba{0, 0, 0, 255}));
        // The first area has background pen 0 and must show its frame without a filling, while the
        // second has pen 8 and must be filled.
        EXPECT_TRUE(cell(1, 13).Of(sim::DrawPrimitive::Kind::FillRect).empty());
        EXPECT_FALSE(cell(2, 13).Of(sim::DrawPrimitive::Kind::FillRect).empty());
        // The editors' places stay empty.
        EXPECT_TRUE(cell(1, 4).primitives.empty());
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunPaintSettingsDialog(data, &record));
}

}  // namespace

}  // namespace LV_TEST_UNIT
