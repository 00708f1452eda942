// The gradient settings dialog driven as a user would.

#include "dialogs/settings/GradientSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Checks the gradient dialog by playing user scripts against it and reading the record and the
// change flags once it has closed. The fixture's record is passed to RunGradientSettingsDialog,
// which fills the items from it and writes it back after OK, while Cancel leaves it alone. The
// unit popup counts its entries from 1 whereas the record stores 0 for degree and 1 for
// percentage. One item is hidden and only carries its value through.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kTextPen = 9,
    kTextPenPicker = 10,
    kBold = 11,
    kItalic = 12,
    kUnderline = 13,
    kHiddenStyle = 14,
    kFontSize = 16,
    kArrowPen = 21,
    kArrowPenPicker = 22,
    kUnit = 26,
    kLayer = 29,
    kId = 31,
};

class GradientSettingsDialogTest : public SettingsRecordTest<GradientSettings> {
protected:
    // Mode 2 again stands behind the header "Creation".
    GradientSettingsDialogTest() : SettingsRecordTest(2, "Markers") {}
};

TEST_F(GradientSettingsDialogTest, OpensWithTheRecordAndCancelKeepsIt)
{
    // Set by hand so that the hidden style item has a known value to show.
    record.gradientValue = 1;
    host.UI().ExpectDialog(kGradientSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Gradient settings", 630, 408);
        ExpectTexts(d, {{"mode-header", "Creation"},
                        {"text-label", "Text settings"},
                        {"mm-label", "mm"},
                        {"arrow-label", "Arrow settings"},
                        {"unit-label", "Unit settings"},
                        {"id-label", "ID:"}});
        EXPECT_EQ(d.Value(kTextPen), 5);
        EXPECT_EQ(d.Value(kTextPenPicker), 5);
        EXPECT_EQ(d.Value(kArrowPen), 5);
        EXPECT_EQ(d.Value(kFontSize), 3);
        EXPECT_EQ(d.Value(kBold), 0);
        // The style item cannot be seen, but it is still filled from gradientValue.
        EXPECT_FALSE(d.Visible(kHiddenStyle));
        EXPECT_EQ(d.Value(kHiddenStyle), 1);
        // Asserted because the entries are indexed next. A failure leaves just this script, not
        // the whole test.
        ASSERT_EQ(d.Item(kUnit).entries.size(), 2u);
        EXPECT_EQ(d.Item(kUnit).entries[0].text, "degree");
        EXPECT_EQ(d.Item(kUnit).entries[1].text, "percentage");
        // Entry 1 is "degree", so the record's unit is 0 at this point.
        EXPECT_EQ(d.Value(kUnit), 1);
        ExpectControls(
            d, {{kLayer, APIUserControlType_Layer}, {kArrowPenPicker, APIUserControlType_Pen}});
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "GRADIENT");
        d.Type(kFontSize, 5);
        d.Click(kCancel);
    });
    GradientDialogData data;
    EXPECT_FALSE(RunGradientSettingsDialog(data, &record));
    EXPECT_EQ(record.fontSize, 3);
    // The font size typed before Cancel must not set a flag either.
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kGradientFieldCount, 0));
}

TEST_F(GradientSettingsDialogTest, EveryItemRoundTripsWithItsFlag)
{
    record.gradientValue = 1;
    host.UI().ExpectDialog(kGradientSettingsDialogId, [this](sim::DialogDriver& d) {
        d.Type(kTextPen, 7);
        EXPECT_EQ(d.Value(kTextPenPicker), 7);
        d.Check(kBold, true);
        d.Check(kItalic, true);
        d.Check(kUnderline, true);
        d.Type(kFontSize, 4);
        // The text pen was typed and the arrow pen is picked, so the two directions of the link
        // between number and picker are both covered.
        d.Pick(kArrowPenPicker, 8);
        EXPECT_EQ(d.Value(kArrowPen), 8);
        d.Select(kUnit, 2);
        d.Pick(kLayer, otherLayer);
        d.Type(kId, "SLOPE");
        d.Click(kOk);
    });
    GradientDialogData data;
    ASSERT_TRUE(RunGradientSettingsDialog(data, &record));
    EXPECT_EQ(record.textColour, 7);
    EXPECT_EQ(record.bold, 1);
    EXPECT_EQ(record.italic, 1);
    EXPECT_EQ(record.underline, 1);
    EXPECT_EQ(record.fontSize, 4);
    EXPECT_EQ(record.lineColour, 8);
    // Popup entry 2, "percentage", is stored as 1.
    EXPECT_EQ(record.formatUnit, 1);
    EXPECT_EQ(record.layer, otherLayer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "SLOPE");
    // The hidden style keeps its value; direction and slope are never the
    // dialog's.
    EXPECT_EQ(record.gradientValue, 1);
    // Nine fields were edited and nine flags are set; the zero at index 4 is the hidden style. The
    // extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(ChangeFlags(data), (std::vector<int>{1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0}));

    // Back to degrees: entry 1 stores 0.
    host.UI().ExpectDialog(kGradientSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kUnit), 2);
        d.Select(kUnit, 1);
        d.Click(kOk);
    });
    // A fresh data block, so that flags from the first run cannot pass for results of the second.
    GradientDialogData again;
    ASSERT_TRUE(RunGradientSettingsDialog(again, &record));
    EXPECT_EQ(record.formatUnit, 0);
    // With the unit alone changed, this also pins its flag to index 7.
    EXPECT_EQ(ChangeFlags(again), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}));
}

}  // namespace

}  // namespace LV_TEST_UNIT
