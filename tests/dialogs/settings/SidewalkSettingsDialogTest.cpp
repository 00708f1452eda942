// The sidewalk settings dialog driven as a user would.

#include "dialogs/settings/SidewalkSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Item ids of the dialog, given as plain Int16 values so they go straight into the driver's calls.
// A pen has two items, a number and a picker, and the tests expect both to show the same value.
// Labels have no id here and are found by name.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kWidth = 9,
    kThickness = 11,
    kResolution = 13,
    kMaterial = 17,
    kFillMaterial = 19,
    kLink = 20,
    kPen2D = 24,
    kPen2DPicker = 25,
    kPen3D = 27,
    kPen3DPicker = 28,
    kLayer = 31,
    kId = 33,
};

// The tests use host, record and otherLayer without declaring them, so these come from the base
// class, which sets up the record that the expected values below refer to.
class SidewalkSettingsDialogTest : public SettingsRecordTest<SideWalkSettings> {
protected:
    SidewalkSettingsDialogTest() : SettingsRecordTest(0, "Walks") {}
};

TEST_F(SidewalkSettingsDialogTest, OpensWithTheRecordInEachMode)
{
    struct Case {
        Int16 mode;
        const char* header;
    };
    // The 4 in the third header comes from gEditedElementCount, set on the next line, so the two
    // have to change together.
    const Case cases[] = {{1, "Default"}, {2, "Creation"}, {3, "Editing 4 entities"}};
    gAppData->gEditedElementCount = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        gSettingsMode = c.mode;
        // The steps are registered first and run while RunSidewalkSettingsDialog has the dialog
        // open. They must therefore close it themselves, here with Cancel, which also leaves the
        // record as it was for the next mode.
        host.UI().ExpectDialog(kSidewalkSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Sidewalk settings", 630, 445);
            EXPECT_EQ(d.Text(kHeader), c.header);
            ExpectTexts(d, {{"sidewalk-label", "Sidewalk"},
                            {"view-label", "2D/3D view"},
                            {"id-label", "ID:"}});
            EXPECT_EQ(d.Real(kWidth), 0.6);
            EXPECT_EQ(d.Real(kThickness), 0.15);
            EXPECT_EQ(d.Value(kResolution), 6);
            EXPECT_EQ(d.Value(kMaterial), 4);
            EXPECT_EQ(d.Value(kFillMaterial), 7);
            EXPECT_EQ(d.Value(kPen2D), 4);
            EXPECT_EQ(d.Value(kPen2DPicker), 4);
            EXPECT_EQ(d.Value(kPen3D), 4);
            EXPECT_EQ(d.Value(kPen3DPicker), 4);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Text(kId), "SIDEWALK");
            ExpectControls(d, {{kMaterial, APIUserControlType_Material},
                               {kFillMaterial, APIUserControlType_Material},
                               {kLayer, APIUserControlType_Layer},
                               {kPen2DPicker, APIUserControlType_Pen},
                               {kPen3DPicker, APIUserControlType_Pen}});
            // The link is off when the dialog opens, so the fill material can be set apart from
            // the surface material: 7 beside 4.
            EXPECT_TRUE(d.Item(kFillMaterial).enabled);
            d.Click(kCancel);
        });
        SidewalkDialogData data;
        EXPECT_FALSE(RunSidewalkSettingsDialog(data, &record));
    }
}

TEST_F(SidewalkSettingsDialogTest, OkTakesEveryItemBack)
{
    // Start values that OK has to replace without an item of their own being touched: the cut
    // material 9 becomes the fill material 11, and the 2D display goes from 0 to 1. Both then
    // count as changes and get a flag.
    record.cutMaterial = 9;
    record.show2D = 0;
    // A local copy, because a lambda can't capture a member of the fixture by its name.
    const Int32 layer = otherLayer;
    host.UI().ExpectDialog(kSidewalkSettingsDialogId, [layer](sim::DialogDriver& d) {
        d.Type(kWidth, 2.25);
        d.Type(kThickness, 0.2);
        d.Type(kResolution, 12);
        d.Pick(kMaterial, 10);
        d.Pick(kFillMaterial, 11);
        // The 2D pen is typed and its picker must follow; the 3D pen is picked and its number must
        // follow. Together they cover both directions of the coupling.
        d.Type(kPen2D, 20);
        EXPECT_EQ(d.Value(kPen2DPicker), 20);
        d.Pick(kPen3DPicker, 30);
        EXPECT_EQ(d.Value(kPen3D), 30);
        d.Pick(kLayer, layer);
        // Differs from the stored "SIDEWALK" in letter case alone, which must still count as a
        // change.
        d.Type(kId, "sidewalk");
        d.Click(kOk);
    });
    SidewalkDialogData data;
    ASSERT_TRUE(RunSidewalkSettingsDialog(data, &record));
    EXPECT_EQ(record.length2, 2.25);
    EXPECT_EQ(record.thickness, 0.2);
    EXPECT_EQ(record.resolution, 12);
    EXPECT_EQ(record.surfaceMaterial, 10);
    // One material for fill and cut; the 2D display always on.
    EXPECT_EQ(record.fillMaterial, 11);
    EXPECT_EQ(record.cutMaterial, 11);
    EXPECT_EQ(record.show2D, 1);
    EXPECT_EQ(record.pen2D, 20);
    EXPECT_EQ(record.pen3D, 30);
    EXPECT_EQ(record.layer, otherLayer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "sidewalk");
    EXPECT_EQ(record.leftSide, 1);
    // The side is not the dialog's to flag.
    EXPECT_EQ(ChangeFlags(data), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}));
}

// OK returns true even when nothing changed, so a caller learns what to apply from the flags and
// not from the result. The zero flags also rely on a record whose cut material equals its fill
// material and whose 2D display is on, as OK would otherwise change and flag those two.
TEST_F(SidewalkSettingsDialogTest, UnchangedItemsLeaveTheirFieldsAndFlags)
{
    host.UI().ExpectDialog(kSidewalkSettingsDialogId, [](sim::DialogDriver& d) {
        // Less than the tolerance is no change.
        d.Type(kThickness, 0.15 + 5e-8);
        d.Click(kOk);
    });
    SidewalkDialogData data;
    ASSERT_TRUE(RunSidewalkSettingsDialog(data, &record));
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kSidewalkFieldCount, 0));
    // The stored 0.15 stays exactly as it was; the typed 0.15000005 is dropped rather than written
    // without a flag.
    EXPECT_EQ(record.thickness, 0.15);
}

TEST_F(SidewalkSettingsDialogTest, TheLinkMakesOneMaterialOfBoth)
{
    host.UI().ExpectDialog(kSidewalkSettingsDialogId, [](sim::DialogDriver& d) {
        // Setting the link copies the surface material 4 over the fill material 7 at once, before
        // any new material is picked.
        d.Check(kLink, true);
        EXPECT_EQ(d.Value(kFillMaterial), 4);
        EXPECT_FALSE(d.Item(kFillMaterial).enabled);
        d.Pick(kMaterial, 12);
        EXPECT_EQ(d.Value(kFillMaterial), 12);
        // Off again: enabled, its value kept, no longer following.
        d.Check(kLink, false);
        EXPECT_TRUE(d.Item(kFillMaterial).enabled);
        EXPECT_EQ(d.Value(kFillMaterial), 12);
        d.Pick(kMaterial, 13);
        EXPECT_EQ(d.Value(kFillMaterial), 12);
        d.Click(kOk);
    });
    SidewalkDialogData data;
    ASSERT_TRUE(RunSidewalkSettingsDialog(data, &record));
    EXPECT_EQ(record.surfaceMaterial, 13);
    EXPECT_EQ(record.fillMaterial, 12);
    // The cut material follows the fill material 12, not the surface material 13, even after the
    // link was used.
    EXPECT_EQ(record.cutMaterial, 12);
}

TEST_F(SidewalkSettingsDialogTest, CancelAndAnUnusableLayerChangeNothing)
{
    const SideWalkSettings before = record;
    // Hiding the layer makes it unusable: OK on it raises an alert and, if the user declines to
    // show it, must leave the dialog open.
    host.Elements().SetLayerFlags(otherLayer, API_LayerFlag_Hidden);
    const Int32 hidden = otherLayer;
    host.UI().ExpectDialog(kSidewalkSettingsDialogId, [hidden](sim::DialogDriver& d) {
        d.Type(kWidth, 5.0);
        d.Type(kId, "X");
        d.Pick(kLayer, hidden);
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Click(kCancel);
    });
    // Registered after the steps but before the run, which is early enough because the alert comes
    // up during the click on OK.
    host.UI().ExpectAlert(2);  // the user leaves the layer hidden
    SidewalkDialogData data;
    EXPECT_FALSE(RunSidewalkSettingsDialog(data, &record));
    // The refused OK must leave no trace either: had it written the width or the name before
    // testing the layer, the flags and fields checked here would show it.
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kSidewalkFieldCount, 0));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(record.length2, before.length2);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "SIDEWALK");
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
