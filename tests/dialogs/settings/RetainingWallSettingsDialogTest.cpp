// The retaining wall settings dialog driven as a user would.

#include "dialogs/settings/RetainingWallSettingsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// The wall's angles are typed in degrees and kept in radians; 90 degrees is Pi / 2.
constexpr double Pi = std::numbers::pi;

// Item numbers of the retaining wall dialog, which have to match its layout. Both pens come as a
// pair of edit field and picker, and each pair shows one number.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kModeHeader = 4,
    kHeight = 9,
    kThickness = 11,
    kLeftAngle = 13,
    kRightAngle = 15,
    kResolution = 17,
    kPen3D = 22,
    kPen3DPicker = 23,
    kMaterial = 24,
    kPen2D = 28,
    kPen2DPicker = 29,
    kFill = 31,
    kLayer = 34,
    kId = 36,
};

// The record covers everything but the thickness, which lives in the general settings. The base
// class is started with mode 0, so each test sets gSettingsMode before it opens the dialog. Run
// then joins the two sources and starts the dialog with the script queued before.
class RetainingWallSettingsDialogTest : public SettingsRecordTest<ObstacleSettings> {
protected:
    RetainingWallSettingsDialogTest() : SettingsRecordTest(0)
    {
        // A known start for the thickness; the first test expects to see it in the dialog and to
        // find it unchanged after Cancel.
        gAppData->generalSettings.retainingThickness = 0.4;
    }

    // Fills in the thickness from the general settings just before the dialog opens, so a test can
    // pass fresh data. Whatever it had put into data.thickness is overwritten. Since OK stores the
    // thickness there, a second Run in the same test starts from the value the first one accepted.
    bool Run(RetainingWallDialogData& data, UInt8 editing)
    {
        data.thickness = gAppData->generalSettings.retainingThickness;
        return RunRetainingWallSettingsDialog(data, &record, editing);
    }
};

TEST_F(RetainingWallSettingsDialogTest, OpensWithTheRecordAndLocksWhatEditingKeeps)
{
    struct Case {
        Int16 mode;
        UInt8 editing;
        const char* header;
    };
    const Case cases[] = {{1, 0, "Default"}, {2, 0, "Creation"}, {3, 1, "Editing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        gSettingsMode = c.mode;
        host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Retainer wall settings", 390, 608);
            // Searching backwards from position 0 can only match at the start, so this is a test
            // for a prefix. The text after the mode word is left open and is printed if the check
            // fails.
            EXPECT_EQ(d.Text(kModeHeader).rfind(c.header, 0), 0u) << d.Text(kModeHeader);
            ExpectTexts(d, {{"wall-label", "Wall"},
                            {"view-3d-label", "3D view"},
                            {"view-2d-label", "2D view"},
                            {"id-label", "ID:"}});
            EXPECT_EQ(d.Real(kHeight), 0.5);
            EXPECT_EQ(d.Real(kThickness), 0.4);
            EXPECT_NEAR(d.Real(kLeftAngle), 90.0, 1e-12);
            EXPECT_NEAR(d.Real(kRightAngle), 90.0, 1e-12);
            EXPECT_EQ(d.Value(kResolution), 6);
            EXPECT_EQ(d.Value(kPen3D), 1);
            EXPECT_EQ(d.Value(kPen3DPicker), 1);
            EXPECT_EQ(d.Value(kMaterial), 53);
            EXPECT_EQ(d.Value(kPen2D), 1);
            EXPECT_EQ(d.Value(kPen2DPicker), 1);
            EXPECT_EQ(d.Value(kFill), 4);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Text(kId), "RETAINING WALL");
            ExpectControls(d, {{kMaterial, APIUserControlType_Material},
                               {kPen3DPicker, APIUserControlType_Pen},
                               {kPen2DPicker, APIUserControlType_Pen},
                               {kFill, APIUserControlType_Fill},
                               {kLayer, APIUserControlType_Layer}});
            // Editing locks the thickness and the resolution, while the height stays open in all
            // three modes.
            EXPECT_EQ(d.Enabled(kThickness), c.editing == 0);
            EXPECT_EQ(d.Enabled(kResolution), c.editing == 0);
            EXPECT_TRUE(d.Enabled(kHeight));
            d.Click(kCancel);
        });
        RetainingWallDialogData data;
        EXPECT_FALSE(Run(data, c.editing));
        EXPECT_TRUE(ChangedFields(data).empty());
        EXPECT_EQ(gAppData->generalSettings.retainingThickness, 0.4);
    }
}

TEST_F(RetainingWallSettingsDialogTest, EveryItemReadsBackWithItsFlag)
{
    // One session: what the user does, what the record must hold afterwards, and which field
    // numbers must be flagged. The click on OK is added by the loop, so the scripts leave it out.
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> user;
        std::function<void(const ObstacleSettings&)> check;
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"nothing changed",
         [](sim::DialogDriver&) {},
         [](const ObstacleSettings& r) { EXPECT_EQ(r.height, 0.5); },
         {}},
        {"angles in degrees, below 1e-7 rad unchanged",
         [](sim::DialogDriver& d) {
             d.Type(kLeftAngle, 45.0);
             // A millionth of a degree is about 1.7e-8 rad, less than the tolerance. The right
             // angle therefore stays exactly Pi / 2 and only field 1, the left angle, is flagged.
             d.Type(kRightAngle, 90.0 + 1e-6);
         },
         [](const ObstacleSettings& r) {
             EXPECT_NEAR(r.leftAngle, Pi / 4, 1e-15);
             EXPECT_EQ(r.rightAngle, Pi / 2);
         },
         {1}},
        {"numbers, pens, material, fill, layer and name",
         [](sim::DialogDriver& d) {
             d.Type(kHeight, 1.25);
             d.Type(kPen3D, 7);
             d.Type(kResolution, 12);
             d.Pick(kMaterial, 60);
             // Set through the picker and not the edit field; the record's 2D pen is taken all the
             // same.
             d.Pick(kPen2DPicker, 9);
             d.Pick(kFill, 11);
             d.Type(kId, "Kai");
         },
         [](const ObstacleSettings& r) {
             EXPECT_EQ(r.height, 1.25);
             EXPECT_EQ(r.pen3D, 7);
             EXPECT_EQ(r.resolution, 12);
             EXPECT_EQ(r.material, 60);
             EXPECT_EQ(r.pen2D, 9);
             EXPECT_EQ(r.fill, 11);
             EXPECT_EQ(r.name.ToUniString().ToUtf8(), "Kai");
             // Picking another fill leaves the fill's own two pens as they were.
             EXPECT_EQ(r.fillPen, 2);
             EXPECT_EQ(r.fillBackgroundPen, 19);
         },
         {0, 3, 4, 5, 6, 7, 10}},
    };
    gSettingsMode = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The record outlives a case, so without this the second case would start from the values
        // the first left behind and the flags would be measured against them.
        record.SetDefaults();
        host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [&c](sim::DialogDriver& d) {
            c.user(d);
            d.Click(kOk);
        });
        RetainingWallDialogData data;
        ASSERT_TRUE(Run(data, 0));
        c.check(record);
        EXPECT_EQ(ChangedFields(data), c.changed);
    }
}

TEST_F(RetainingWallSettingsDialogTest, PensFollowTheirPickersAndTheFillSample)
{
    gSettingsMode = 2;
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kPen3D, 12);
        EXPECT_EQ(d.Value(kPen3DPicker), 12);
        d.Pick(kPen3DPicker, 14);
        EXPECT_EQ(d.Value(kPen3D), 14);
        // The 2D pen colours the line of the fill's sample.
        const sim::Rgba before = d.Item(kFill).ucColors[2];
        d.Type(kPen2D, 20);
        EXPECT_EQ(d.Value(kPen2DPicker), 20);
        const sim::Rgba typed = d.Item(kFill).ucColors[2];
        EXPECT_NE(typed, before);
        // Back to the pen the record opened with, so the sample's line gets its first colour
        // again.
        d.Pick(kPen2DPicker, 1);
        EXPECT_EQ(d.Value(kPen2D), 1);
        EXPECT_EQ(d.Item(kFill).ucColors[2], before);
        d.Click(kOk);
    });
    RetainingWallDialogData data;
    ASSERT_TRUE(Run(data, 0));
    EXPECT_EQ(record.pen3D, 14);
    EXPECT_EQ(record.pen2D, 1);
    // Flags compare the final value with the one at opening. The 2D pen went from 1 to 20 and back
    // to 1 and is not flagged; the 3D pen ended at 14 and is, as field 3.
    EXPECT_EQ(ChangedFields(data), std::vector<int>({3}));
}

TEST_F(RetainingWallSettingsDialogTest, ThicknessGoesToTheGeneralSettingsAtOkOnly)
{
    gSettingsMode = 2;
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kThickness, 0.8);
        d.Click(kOk);
    });
    RetainingWallDialogData data;
    ASSERT_TRUE(Run(data, 0));
    EXPECT_EQ(gAppData->generalSettings.retainingThickness, 0.8);
    // The thickness is no field of the record, so even an accepted change of it sets no flag.
    EXPECT_TRUE(ChangedFields(data).empty());

    // Editing: the locked item is stored back as it stands.
    gSettingsMode = 3;
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(kOk); });
    // Fresh data for the second run; Run fills in the 0.8 accepted above, and OK stores that same
    // number again.
    RetainingWallDialogData editing;
    ASSERT_TRUE(Run(editing, 1));
    EXPECT_EQ(gAppData->generalSettings.retainingThickness, 0.8);

    // Cancel after a change stores nothing.
    host.UI().ExpectDialog(kRetainingWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 3.0);
        d.Type(kThickness, 0.2);
        d.Click(kCancel);
    });
    // Unlocked again, so the user can type 0.2, but Cancel drops it along with the height of 3.0.
    RetainingWallDialogData cancelled;
    EXPECT_FALSE(Run(cancelled, 0));
    EXPECT_EQ(gAppData->generalSettings.retainingThickness, 0.8);
    EXPECT_EQ(record.height, 0.5);
}

}  // namespace

}  // namespace LV_TEST_UNIT
