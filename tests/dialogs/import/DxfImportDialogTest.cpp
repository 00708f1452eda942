// The DXF import dialog driven as a user would, on a reader holding the
// layers the file named.

#include "dialogs/import/DxfImportDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "import/dxf/DxfImport.h"

namespace LV_TEST_UNIT {

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kImportHead = 5,
    kImportHeadMark = 6,
    kConstraintHead = 7,
    kConstraintHeadMark = 8,
    kGrouping = 9,
    kGroupingPicture = 10,
    kList = 11,
    kUnitFactor = 14,
    kMillimetre = 15,
    kInches = 16,
    kFilter = 20,
    kMinVertexDistance = 22,
    kCodeName = 26,
    kCodeNumber = 27,
    kPointPen = 29,
    kPointPenPicker = 30,
    kConstraintPen = 34,
    kConstraintPenPicker = 35,
    kLineType = 36,
};

// A constraint box is greyed as long as its layer is not imported, whatever constraint flag is
// stored for that layer.
constexpr Int32 kChecked = 32713;
constexpr Int32 kEmpty = 32714;
constexpr Int32 kGreyed = 32715;
// A click inside tab fields 1, 2 and 3 (the name).
constexpr Int16 kXImport = 10;
constexpr Int16 kXConstraint = 45;
// Lies within the name field, which starts at 63 and is 230 in its second bound, as the opening
// test checks.
constexpr Int16 kXName = 100;

// The icons of a row's two flag fields.
std::pair<Int32, Int32> Icons(const sim::DialogDriver& d, size_t row)
{
    // Rows count from 1 and the vector from 0. at() throws if the row or one of its two icons is
    // missing, rather than adding an empty entry.
    const sim::DialogRow& r = d.Item(kList).rows.at(row - 1);
    return {r.icons.at(1), r.icons.at(2)};
}

// The scripts click in the dialog while the reader stays within reach, so a test can check after
// each click both the flags stored in the reader and the icons drawn from them. List row n shows
// layer n - 1.
class DxfImportDialogTest : public HostTest {
protected:
    DxfImportDialogTest()
    {
        for (const char* name : {"Survey", "Breaklines", "Text"}) {
            // Inserting at -1 appends, so the layers keep the order of the names: Survey 0,
            // Breaklines 1, Text 2.
            DXFFileLayer layer;
            layer.name = TQ_String(name);
            reader.layers.Insert(layer, -1);
        }
        reader.pointSettings.pen = 4;
        reader.pointSettings.name = TQ_String("Pt");
        reader.pointSettings.counter = 12;
        // Differs from the point pen, so that mixing up the two pens would show.
        reader.constraintPen = 6;
        reader.constraintLineType = 2;
        reader.filterDistance = 0.1;
    }

    // Compares both flags at once, so a click that also changes the other column fails the check.
    // The index counts from 0.
    bool Flags(Int32 i, bool selected, bool constraints) const
    {
        return reader.layers[i].selected == selected &&
               reader.layers[i].makeConstraints == constraints;
    }

    DXFFileCls reader;
    DxfImportDialogData data;
};

TEST_F(DxfImportDialogTest, OpensWithTheReadersChoices)
{
    reader.unitIsMillimetre = false;
    reader.groupEntities = true;
    host.UI().ExpectDialog(kDxfImportDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "DXF File import", 350, 643);
        ExpectTexts(d, {{"layers-label", "Select the layers containing the survey only:"},
                        {kMillimetre, "mm"},
                        {kInches, "inches"}});
        const sim::DialogItem& list = d.Item(kList);
        ASSERT_EQ(list.rows.size(), 3u);
        EXPECT_EQ(list.rowHeight, 15);
        EXPECT_EQ(list.tabFields.at(3), (std::pair<Int16, Int16>(63, 230)));
        EXPECT_EQ(list.rows[1].texts.at(3), "Breaklines");
        // No layer is chosen at first: empty box, greyed constraint box.
        for (size_t row = 1; row <= 3; ++row)
            EXPECT_EQ(Icons(d, row), (std::pair<Int32, Int32>(kEmpty, kGreyed)));
        EXPECT_EQ(d.Value(kInches), 1);
        EXPECT_EQ(d.Value(kMillimetre), 0);
        EXPECT_EQ(d.Value(kGrouping), 1);
        // The test does not set the factor, so this is the value a new reader brings to the
        // dialog.
        EXPECT_EQ(d.Real(kUnitFactor), 1000.0);
        EXPECT_EQ(d.Real(kMinVertexDistance), 0.1);
        EXPECT_EQ(d.Text(kCodeName), "Pt");
        // The counter 12 is padded with zeros to five digits.
        EXPECT_EQ(d.Text(kCodeNumber), "00012");
        EXPECT_EQ(d.Value(kPointPenPicker), 4);
        EXPECT_EQ(d.Value(kConstraintPen), 6);
        ExpectControls(d, {{kPointPenPicker, APIUserControlType_Pen},
                           {kLineType, APIUserControlType_LineType}});
        EXPECT_EQ(d.Value(kLineType), 2);
        // OK with no layer chosen closes normally.
        d.Click(kOk);
        EXPECT_TRUE(d.Closed());
    });
    EXPECT_TRUE(RunDxfImportDialog(data, reader));
    // The header no longer holds a dialog number once the dialog has closed.
    EXPECT_EQ(data.header.dialogId, 0);
}

TEST_F(DxfImportDialogTest, HeaderClicksSetEveryLayerAndThenClearIt)
{
    host.UI().ExpectDialog(kDxfImportDialogId, [this](sim::DialogDriver& d) {
        // The header text and the mark beside it are two items that work one toggle, so a click on
        // either counts for the column. The columns have separate toggles.
        d.Click(kImportHead);
        for (Int32 i = 0; i < 3; ++i) EXPECT_TRUE(Flags(i, true, false));
        EXPECT_EQ(Icons(d, 2), (std::pair<Int32, Int32>(kChecked, kEmpty)));
        d.Click(kConstraintHeadMark);
        for (Int32 i = 0; i < 3; ++i) EXPECT_TRUE(Flags(i, true, true));
        EXPECT_EQ(Icons(d, 3), (std::pair<Int32, Int32>(kChecked, kChecked)));
        // The second click on the same header clears; the other column stays.
        d.Click(kImportHeadMark);
        for (Int32 i = 0; i < 3; ++i) EXPECT_TRUE(Flags(i, false, true));
        // The constraint flag is still true under the greyed icon. That is why the next import
        // click shows it checked without any click in the constraint column.
        EXPECT_EQ(Icons(d, 1), (std::pair<Int32, Int32>(kEmpty, kGreyed)));
        d.Click(kImportHead);
        EXPECT_EQ(Icons(d, 1), (std::pair<Int32, Int32>(kChecked, kChecked)));
        // The second click in this column, after the one on its mark, so it clears.
        d.Click(kConstraintHead);
        for (Int32 i = 0; i < 3; ++i) EXPECT_TRUE(Flags(i, true, false));
        d.Click(kCancel);
    });
    // Set to 1 first, so that the 0 after Cancel shows that the run reset it.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunDxfImportDialog(data, reader));
    EXPECT_EQ(data.header.resultFlag, 0);
    // The clicks were written at once; Cancel leaves them.
    EXPECT_TRUE(Flags(0, true, false));

    // Each run starts with both toggles setting.
    host.UI().ExpectDialog(kDxfImportDialogId, [this](sim::DialogDriver& d) {
        // The layers are still marked for import from the first run, so setting the constraints
        // gives true for both flags.
        d.Click(kConstraintHead);
        for (Int32 i = 0; i < 3; ++i) EXPECT_TRUE(Flags(i, true, true));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunDxfImportDialog(data, reader));
}

TEST_F(DxfImportDialogTest, RowClicksToggleFlagsAndLeaveNoSelection)
{
    host.UI().ExpectDialog(kDxfImportDialogId, [this](sim::DialogDriver& d) {
        // All steps run in one dialog and each starts from the state the one before left, so their
        // order matters. The row counts from 1 and the layer from 0: row 2 is layer 1.
        const struct {
            Int16 row;
            Int16 x;
            Int32 layer;
            bool selected;
            bool constraints;
            std::pair<Int32, Int32> icons;
        } steps[] = {
            // A constraint click on a layer that is not read changes nothing.
            {2, kXConstraint, 1, false, false, {kEmpty, kGreyed}},
            {2, kXImport, 1, true, false, {kChecked, kEmpty}},
            {2, kXConstraint, 1, true, true, {kChecked, kChecked}},
            // Clearing the import keeps the constraint flag, shown again later.
            {2, kXImport, 1, false, true, {kEmpty, kGreyed}},
            {2, kXConstraint, 1, false, true, {kEmpty, kGreyed}},
            {2, kXImport, 1, true, true, {kChecked, kChecked}},
            // The name is no switch.
            {3, kXName, 2, false, false, {kEmpty, kGreyed}},
        };
        for (const auto& step : steps) {
            d.ClickRow(kList, step.row, step.x);
            EXPECT_TRUE(Flags(step.layer, step.selected, step.constraints))
                << "row " << step.row << " x " << step.x;
            EXPECT_EQ(Icons(d, size_t(step.row)), step.icons);
            // A click works as a switch only; the row does not stay selected, so the same row can
            // be clicked again in the next step.
            EXPECT_EQ(d.Item(kList).selected, 0);
        }
        d.Click(kOk);
    });
    EXPECT_TRUE(RunDxfImportDialog(data, reader));
    // Row 1 was never clicked, so its flags show that the clicks did not reach a neighbouring
    // layer.
    EXPECT_TRUE(Flags(0, false, false));
    EXPECT_TRUE(Flags(1, true, true));
}

TEST_F(DxfImportDialogTest, OkReadsTheOptionsBack)
{
    host.UI().ExpectDialog(kDxfImportDialogId, [](sim::DialogDriver& d) {
        d.Type(kUnitFactor, 1.0);
        d.Choose(kInches);
        d.Type(kFilter, 0.25);
        d.Type(kMinVertexDistance, 0.5);
        // The picture acts for the check box beside it: one click turns the box on.
        d.Click(kGroupingPicture);
        EXPECT_EQ(d.Value(kGrouping), 1);
        d.Type(kCodeName, "Ground");
        d.Type(kCodeNumber, "4x");
        // The letter is turned into a 0 in the field itself, so "4x" shows as 40, and 40 is the
        // counter stored on OK.
        EXPECT_EQ(d.Text(kCodeNumber), "40");
        d.Type(kPointPen, 9);
        EXPECT_EQ(d.Value(kPointPenPicker), 9);
        d.Pick(kConstraintPenPicker, 11);
        EXPECT_EQ(d.Value(kConstraintPen), 11);
        // Each pen has a number field and a picker that follow each other, and the last entry
        // counts. The constraint pen is picked as 11 and then typed as 12; the point pen is typed
        // as 9 and then picked as 8.
        d.Type(kConstraintPen, 12);
        EXPECT_EQ(d.Value(kConstraintPenPicker), 12);
        d.Pick(kPointPenPicker, 8);
        EXPECT_EQ(d.Value(kPointPen), 8);
        d.Pick(kLineType, 3);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunDxfImportDialog(data, reader));
    EXPECT_EQ(reader.unitFactor, 1.0);
    EXPECT_FALSE(reader.unitIsMillimetre);
    EXPECT_EQ(reader.filterDistance, 0.25);
    EXPECT_EQ(reader.minSegmentLength, 0.5);
    EXPECT_TRUE(reader.groupEntities);
    // Compare returns 0 for equal strings.
    EXPECT_EQ(TQ_String("Ground").Compare(reader.pointSettings.name), 0);
    EXPECT_EQ(reader.pointSettings.counter, 40);
    EXPECT_EQ(reader.pointSettings.pen, 8);
    EXPECT_EQ(reader.constraintPen, 12);
    EXPECT_EQ(reader.constraintLineType, 3);
}

// The zero does not keep the dialog open: OK closes it, and the reader receives the minimum factor
// instead.
TEST_F(DxfImportDialogTest, AUnitFactorOfZeroIsRefused)
{
    host.UI().ExpectDialog(kDxfImportDialogId, [](sim::DialogDriver& d) {
        d.Type(kUnitFactor, 0.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunDxfImportDialog(data, reader));
    EXPECT_EQ(reader.unitFactor, kDxfMinUnitFactor);

    // A host edit that lets 0 through is held at the minimum all the same.
    host.UI().ExpectDialog(kDxfImportDialogId, [](sim::DialogDriver& d) {
        // Writes the field through the dialog call instead of typing, so the 0 is still there when
        // OK is clicked and the limit has to be applied as the value is read.
        DGSetItemValDouble(d.State().id, kUnitFactor, 0.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunDxfImportDialog(data, reader));
    EXPECT_GT(reader.unitFactor, 0.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
