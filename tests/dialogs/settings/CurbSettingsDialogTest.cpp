// The curb settings dialog driven as a user would.

#include "dialogs/settings/CurbSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Plays a user against the simulated host and checks what the curb dialog shows, greys out and
// writes back. Each test first queues a script for the dialog, then calls RunCurbSettingsDialog,
// which plays the script while the dialog is open; the checks on the record and the change flags
// come after it returns. The fixture's record supplies the opening values and receives the
// confirmed ones, while CurbDialogData carries one change flag per field. Side angles are degrees
// on screen and radians in the record.
constexpr double Pi = std::numbers::pi;

// Item numbers as the dialog numbers them. Inserting an item in the dialog shifts those after it,
// so these have to move with it.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kSimple = 8,
    kHeight = 10,
    kTopWidth = 12,
    kLeftAngle = 14,
    kRightAngle = 16,
    kProfileRadio = 18,
    kProfile = 19,
    kMaterial = 23,
    kPen = 25,
    kPenPicker = 26,
    kPen3D = 28,
    kPen3DPicker = 29,
    kResolution = 32,
    kLayer = 35,
    kId = 37,
};

class CurbSettingsDialogTest : public SettingsRecordTest<CurbSettings> {
protected:
    // Settings mode 1 is what makes the header read "Default" in the first test.
    CurbSettingsDialogTest() : SettingsRecordTest(1, "Curbs") {}
};

TEST_F(CurbSettingsDialogTest, OpensWithTheRecordAndCancelKeepsIt)
{
    host.UI().ExpectDialog(kCurbSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Curb settings", 630, 468);
        ExpectTexts(d, {{"mode-header", "Default"},
                        {"geometry-label", "Curb geometry"},
                        {kSimple, "Simple geometry"},
                        {kProfileRadio, "Profile from Profile Manager"},
                        {"view-label", "2D/3D view"},
                        {"id-label", "ID:"}});
        EXPECT_EQ(d.Value(kSimple), 1);
        EXPECT_EQ(d.Real(kHeight), 0.2);
        EXPECT_EQ(d.Real(kTopWidth), 0.1);
        // The record holds radians, so the shown degrees have been through a conversion and are
        // compared with a tolerance.
        EXPECT_NEAR(d.Real(kLeftAngle), 90.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightAngle), 90.0, 1e-9);
        EXPECT_EQ(d.Value(kMaterial), 6);
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_EQ(d.Value(kPen3D), 4);
        EXPECT_EQ(d.Value(kResolution), 6);
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "CURB");
        ExpectControls(d, {{kProfile, APIUserControlType_Profile},
                           {kMaterial, APIUserControlType_Material},
                           {kPen3DPicker, APIUserControlType_Pen},
                           {kLayer, APIUserControlType_Layer}});
        // The five pictures sit on the odd items between the edits: item 0 gives dialog item 9
        // with image 32306, item 4 gives 17 with 32310.
        for (Int16 item = 0; item < 5; ++item)
            EXPECT_EQ(d.Item(Int16(9 + 2 * item)).image, 32306 + item);
        d.Type(kHeight, 0.5);
        d.Click(kCancel);
    });
    CurbDialogData data;
    EXPECT_FALSE(RunCurbSettingsDialog(data, &record));
    EXPECT_EQ(record.height, 0.2);
    // Cancel drops the typed 0.5, so neither the record nor a flag may show it.
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kCurbFieldCount, 0));
}

TEST_F(CurbSettingsDialogTest, ModeDecidesWhatCanBeSetButEverythingIsRead)
{
    // A mode other than 1 shows the profile radio and is written back as 0.
    record.profileFromUI = 7;
    host.UI().ExpectDialog(kCurbSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kProfileRadio), 1);
        for (Int16 item :
             {kHeight, kTopWidth, kLeftAngle, kRightAngle, kMaterial, kPen3D, kPen3DPicker})
            EXPECT_FALSE(d.Enabled(item)) << item;
        EXPECT_TRUE(d.Enabled(kProfile));
        // Switching to simple and back proves that the greying follows the radios live, not just
        // at opening.
        d.Choose(kSimple);
        EXPECT_TRUE(d.Enabled(kHeight));
        EXPECT_FALSE(d.Enabled(kProfile));
        d.Type(kHeight, 0.3);
        d.Choose(kProfileRadio);
        EXPECT_FALSE(d.Enabled(kHeight));
        d.Click(kOk);
    });
    CurbDialogData data;
    ASSERT_TRUE(RunCurbSettingsDialog(data, &record));
    EXPECT_EQ(record.profileFromUI, 0);
    // The greyed height is still read.
    EXPECT_EQ(record.height, 0.3);
    std::vector<int> want(kCurbFieldCount, 0);
    // Two fields differ from the opening record: the mode, 7 stored back as 0, and the height, 0.2
    // changed to 0.3.
    want[0] = want[6] = 1;
    EXPECT_EQ(ChangeFlags(data), want);
}

TEST_F(CurbSettingsDialogTest, EveryItemRoundTripsWithItsFlag)
{
    host.UI().ExpectDialog(kCurbSettingsDialogId, [this](sim::DialogDriver& d) {
        d.Type(kHeight, 0.25);
        d.Type(kTopWidth, 0.15);
        d.Type(kLeftAngle, 300.0);  // side angles go up to 360
        d.Type(kRightAngle, 80.0);
        d.Pick(kMaterial, 12);
        d.Type(kPen, 9);
        EXPECT_EQ(d.Value(kPenPicker), 9);
        d.Pick(kPen3DPicker, 11);
        EXPECT_EQ(d.Value(kPen3D), 11);
        d.Type(kResolution, 24);
        d.Pick(kLayer, otherLayer);
        d.Type(kId, "KERB");
        // Chosen last because it greys the simple geometry, material and 3D pen items filled in
        // above, and before the profile pick because the profile is greyed until then.
        d.Choose(kProfileRadio);
        d.Pick(kProfile, 3);
        d.Click(kOk);
    });
    CurbDialogData data;
    ASSERT_TRUE(RunCurbSettingsDialog(data, &record));
    EXPECT_EQ(record.profileFromUI, 0);
    EXPECT_EQ(record.profileIndex, 3);
    EXPECT_EQ(record.surfaceMaterial, 12);
    EXPECT_EQ(record.topWidth, 0.15);
    EXPECT_NEAR(record.leftAngle, 300 * Pi / 180, 1e-12);
    EXPECT_NEAR(record.rightAngle, 80 * Pi / 180, 1e-12);
    EXPECT_EQ(record.height, 0.25);
    EXPECT_EQ(record.curbPen, 9);
    EXPECT_EQ(record.pen3D, 11);
    EXPECT_EQ(record.resolution, 24);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "KERB");
    EXPECT_EQ(record.layer, otherLayer);
    // Every field was given a value unlike its default, so a field whose flag is not set would
    // show up here.
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kCurbFieldCount, 1));
}

}  // namespace

}  // namespace LV_TEST_UNIT
