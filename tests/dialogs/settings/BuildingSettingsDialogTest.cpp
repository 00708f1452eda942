// The building settings dialog driven as a user would.

#include "dialogs/settings/BuildingSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimAttributes.h"
#include "SimInterface.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Runs the building settings dialog under a simulated host, with most attention to the height,
// which depends on how a command opens the dialog. An Opening describes the ground and the mode
// flags; Run turns it into the arguments of RunBuildingSettingsDialog, leaves the change flags in
// data and lets saved values land in the shared record. A script has to be queued before Run,
// which plays it and returns true for OK and false for Cancel. The user edits a height above the
// lowest ground point, but the record stores both that height, in buildingH, and the resulting
// top, in height.
constexpr double Pi = std::numbers::pi;

// The driver reaches items by these numbers, so they must match the dialog's own numbering. Plain
// labels have no name here and appear in the tests as literals, such as 6 or 22.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kHeight = 9,
    kResolution = 11,
    kMaterial = 13,
    kRoofPicture = 16,
    kRoof = 17,
    kAnglePicture = 18,
    kRoofAngle = 19,
    kRoofMaterialPicture = 20,
    kRoofMaterial = 21,
    kPen2D = 25,
    kPen2DPicker = 26,
    kPen3D = 28,
    kPen3DPicker = 29,
    kFill = 31,
    kLayer = 34,
    kId = 36,
};

// The sample control's colour codes: fill pen 0, background 1, line 2.
constexpr size_t kFillCode = 0, kBackgroundCode = 1, kLineCode = 2;

// The pens set up by the fixture use these colours: 1 is red, 2 is green, 19 and 40 are blue.
const sim::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// How a command opens the dialog.
struct Opening {
    // Base is the level of the lowest ground point and rise is how far the ground climbs above it.
    // Left empty, they reach the dialog as null pointers, which is not the same as 0.0.
    std::optional<double> base, rise;
    // The tables fill these by position: {2.5, 1.0, 0, 1} is base 2.5, rise 1.0, not fixed,
    // editing.
    UInt8 fixed = 0, editing = 0, several = 0, noTerrain = 0;
};

class BuildingSettingsDialogTest : public SettingsRecordTest<BuildingSettings> {
protected:
    BuildingSettingsDialogTest() : SettingsRecordTest(2, "Houses")
    {
        // Pens 1, 2 and 19 are the record's line, fill and background pens. Three different
        // colours show which pen reached which slot of the sample.
        host.Attrs().SetPen(1, 1, 0, 0);
        host.Attrs().SetPen(2, 0, 1, 0);
        host.Attrs().SetPen(19, 0, 0, 1);
        host.Attrs().SetPen(40, 0, 0, 1);
    }

    bool Run(const Opening& o)
    {
        // Some tests call Run more than once, and flags from an earlier run must not count for
        // this one.
        data = BuildingDialogData();
        // These locals give the pointers below something to point at for the length of the call.
        // An empty optional becomes 0 here but is still passed as null.
        const double base = o.base.value_or(0), rise = o.rise.value_or(0);
        return RunBuildingSettingsDialog(data, &record, o.base ? &base : nullptr,
                                         o.rise ? &rise : nullptr, o.fixed, o.editing, o.several,
                                         o.noTerrain);
    }

    // Holds the outcome of the latest Run and is replaced by the next one, so it has to be checked
    // in between.
    BuildingDialogData data;
};

TEST_F(BuildingSettingsDialogTest, OpensWithTheRecordAndTheHeightByMode)
{
    struct Case {
        const char* what;
        Int16 mode;
        Opening opening;
        // The top stored in the record before opening. It affects the height shown only in the two
        // cases that edit one building on a terrain.
        double recordTop;
        double height;
        bool heightEnabled;
        const char* header;
    };
    // The smallest height is the rise plus 0.001, so creation on a slope of 1.25 starts at 1.251,
    // whatever top the record holds. Editing one building starts at top minus base if that is
    // larger: 8.5 - 2.5 = 6.0 is kept, while 3.0 - 2.5 = 0.5 is below 1.001 and is lifted to it. A
    // height that cannot be edited shows 0.
    const Case cases[] = {
        {"defaults", 1, {{}, {}, 1}, 9.0, 0.0, false, "Default"},
        {"creation on a slope", 2, {2.5, 1.25}, 9.0, 1.251, true, "Creation"},
        {"creation on flat ground", 2, {7.0, 0.0}, 9.0, 0.001, true, "Creation"},
        {"editing one, stored top higher",
         3,
         {2.5, 1.0, 0, 1},
         8.5,
         6.0,
         true,
         "Editing 1 entities"},
        {"editing one, ground higher", 3, {2.5, 1.0, 0, 1}, 3.0, 1.001, true, "Editing 1 entities"},
        {"editing several", 3, {0.0, 0.0, 0, 1, 1, 1}, 8.5, 0.0, false, "Editing 2 entities"},
        {"editing one unlinked", 3, {0.0, 0.0, 0, 1, 0, 1}, 8.5, 0.0, false, "Editing 1 entities"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSettingsMode = c.mode;
        // The header takes its count from this global, while the dialog learns of several
        // buildings through an argument. The two have to agree.
        gAppData->gEditedElementCount = c.opening.several != 0 ? 2 : 1;
        record.height = c.recordTop;
        host.UI().ExpectDialog(kBuildingSettingsDialogId, [&](sim::DialogDriver& d) {
            ExpectFrame(d, "Building settings", 350, 654);
            EXPECT_EQ(d.Text(kHeader), c.header);
            ExpectTexts(d,
                        {{6, "Buildings"}, {14, "Sloped Roof"}, {22, "2D/3D view"}, {35, "ID:"}});
            // A tolerance is needed because sums such as 1.25 + 0.001 are not exact in binary.
            EXPECT_NEAR(d.Real(kHeight), c.height, 1e-12);
            EXPECT_EQ(d.Enabled(kHeight), c.heightEnabled);
            EXPECT_EQ(d.Value(kResolution), 6);
            EXPECT_EQ(d.Value(kMaterial), 18);
            EXPECT_EQ(d.Value(kRoofMaterial), 50);
            EXPECT_EQ(d.Value(kFill), 65);
            // The record holds the angle in radians and the dialog shows degrees, so the
            // conversion may leave a rounding error.
            EXPECT_NEAR(d.Real(kRoofAngle), 25.0, 1e-12);
            EXPECT_EQ(d.Value(kRoof), 0);
            EXPECT_EQ(d.Value(kPen2D), 1);
            EXPECT_EQ(d.Value(kPen2DPicker), 1);
            EXPECT_EQ(d.Value(kPen3D), 1);
            EXPECT_EQ(d.Value(kPen3DPicker), 1);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Text(kId), "BUILDING");
            ExpectControls(d, {{kFill, APIUserControlType_Fill},
                               {kPen2DPicker, APIUserControlType_Pen},
                               {kPen3DPicker, APIUserControlType_Pen},
                               {kMaterial, APIUserControlType_Material},
                               {kRoofMaterial, APIUserControlType_Material},
                               {kLayer, APIUserControlType_Layer}});
            // The sample: 2D pen 1 for the line, fill pen 2, background 19.
            EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kRed);
            EXPECT_EQ(d.Item(kFill).ucColors[kFillCode], kGreen);
            EXPECT_EQ(d.Item(kFill).ucColors[kBackgroundCode], kBlue);
            d.Click(kCancel);
        });
        EXPECT_FALSE(Run(c.opening));
        EXPECT_TRUE(ChangedFields(data).empty());
        EXPECT_EQ(record.height, c.recordTop);
    }
    // Puts the global count back so that it does not leak into a later test.
    gAppData->gEditedElementCount = 0;
}

TEST_F(BuildingSettingsDialogTest, TheRoofSwitchesItsItemsAndThePensFollowEachOther)
{
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_FALSE(d.Enabled(kRoofAngle));
        EXPECT_FALSE(d.Enabled(kRoofMaterial));
        // The three pictures depend on the roof box too, with one set for a roof that is off and
        // another for one that is on.
        EXPECT_EQ(d.Item(kRoofPicture).image, 32638);
        EXPECT_EQ(d.Item(kAnglePicture).image, 32640);
        EXPECT_EQ(d.Item(kRoofMaterialPicture).image, 32639);
        d.Check(kRoof, true);
        EXPECT_TRUE(d.Enabled(kRoofAngle));
        EXPECT_TRUE(d.Enabled(kRoofMaterial));
        EXPECT_EQ(d.Item(kRoofPicture).image, 32591);
        EXPECT_EQ(d.Item(kAnglePicture).image, 32592);
        EXPECT_EQ(d.Item(kRoofMaterialPicture).image, 32594);
        d.Check(kRoof, false);
        EXPECT_FALSE(d.Enabled(kRoofAngle));
        EXPECT_EQ(d.Item(kRoofPicture).image, 32638);

        // The 2D pen's number and picker move each other and the sample's
        // line; the 3D pen's only each other.
        d.Type(kPen2D, 2);
        EXPECT_EQ(d.Value(kPen2DPicker), 2);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kGreen);
        d.Pick(kPen2DPicker, 19);
        EXPECT_EQ(d.Value(kPen2D), 19);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kBlue);
        d.Type(kPen3D, 7);
        EXPECT_EQ(d.Value(kPen3DPicker), 7);
        d.Pick(kPen3DPicker, 8);
        EXPECT_EQ(d.Value(kPen3D), 8);
        // Neither edit of the 3D pen may reach the sample, whose line keeps the blue of pen 19.
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kBlue);
        d.Click(kCancel);
    });
    EXPECT_FALSE(Run({2.0, 1.0}));
}

TEST_F(BuildingSettingsDialogTest, AHeightBelowTheGroundRiseIsRaisedToIt)
{
    // With a rise of 1.2 the minimum is 1.201. The typed 0.5 is lifted as soon as it is entered,
    // before OK; 1.201 itself is accepted, and 6.0 passes unchanged.
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 0.5);
        EXPECT_NEAR(d.Real(kHeight), 1.201, 1e-12);
        d.Type(kHeight, 1.201);
        EXPECT_NEAR(d.Real(kHeight), 1.201, 1e-12);
        d.Type(kHeight, 6.0);
        EXPECT_EQ(d.Real(kHeight), 6.0);
        d.Click(kOk);
    });
    ASSERT_TRUE(Run({2.5, 1.2}));
    // The top is the height above the lowest ground point.
    EXPECT_EQ(record.height, 8.5);
    // One typed height fills two fields, with 2.5 + 6.0 = 8.5 as the top, which is why both 11 and
    // 13 are flagged.
    EXPECT_EQ(record.buildingH, 6.0);
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{11, 13}));
}

TEST_F(BuildingSettingsDialogTest, EveryItemGoesBackIntoItsField)
{
    // A local copy lets the script capture the layer by value without capturing the test object.
    const Int32 layer = otherLayer;
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [layer](sim::DialogDriver& d) {
        d.Type(kHeight, 12.0);
        d.Type(kResolution, 24);
        d.Pick(kMaterial, 3);
        d.Check(kRoof, true);
        d.Type(kRoofAngle, 30.0);
        d.Pick(kRoofMaterial, 4);
        d.Type(kPen2D, 40);
        d.Type(kPen3D, 41);
        d.Pick(kFill, 5);
        d.Pick(kLayer, layer);
        d.Type(kId, "TOWN HALL");
        d.Click(kOk);
    });
    ASSERT_TRUE(Run({3.0, 2.0}));
    // Base 3.0 plus the typed 12.0.
    EXPECT_EQ(record.height, 15.0);
    EXPECT_EQ(record.buildingH, 12.0);
    EXPECT_EQ(record.resolution, 24);
    EXPECT_EQ(record.material, 3);
    EXPECT_EQ(record.showRoof, 1);
    // The user types 30 degrees and the record receives Pi / 6 radians.
    EXPECT_NEAR(record.roofAngle, Pi / 6, 1e-15);
    EXPECT_EQ(record.roofMaterial, 4);
    EXPECT_EQ(record.pen2D, 40);
    EXPECT_EQ(record.pen3D, 41);
    EXPECT_EQ(record.fill, 5);
    EXPECT_EQ(record.layer, layer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "TOWN HALL");
    // The sample's pens are never edited here.
    EXPECT_EQ(record.fillPen, 2);
    EXPECT_EQ(record.fillBackgroundPen, 19);
    // Eleven edits give twelve indices, because the height accounts for two of them. Indices 6 and
    // 7 stay unset.
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13}));
}

TEST_F(BuildingSettingsDialogTest, ARoofSwitchedOffKeepsItsAngleAndMaterial)
{
    // The roof must be on at opening; otherwise the angle and the material would be disabled and
    // could not be edited before the box is cleared.
    record.showRoof = 1;
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kRoofAngle, 40.0);
        d.Pick(kRoofMaterial, 9);
        d.Check(kRoof, false);
        d.Click(kOk);
    });
    ASSERT_TRUE(Run({0.0, 0.0}));
    EXPECT_EQ(record.showRoof, 0);
    // Still 25 degrees: the typed 40 is dropped because the roof is off at the moment of OK, and
    // material 9 goes the same way.
    EXPECT_NEAR(record.roofAngle, 25 * Pi / 180, 1e-15);
    EXPECT_EQ(record.roofMaterial, 50);
    // Index 2 is the roof box. 11 and 13 join it because OK also stores the height the dialog
    // opened with, though nobody typed one.
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{2, 11, 13}));
}

// A height the user cannot edit shows 0; it must not become the top of the
// buildings edited. The defaults store the 0 they show.
TEST_F(BuildingSettingsDialogTest, AHeightThatCannotBeEditedLeavesTopAndHeightAlone)
{
    struct Case {
        const char* what;
        Opening opening;
        double height, buildingH;
        std::vector<int> changed;
    };
    // In the first case the 0 on display replaces 14.0 and 5.0, so 11 and 13 are flagged. In the
    // other two the same 0 is ignored and both fields survive.
    const Case cases[] = {
        {"defaults", {{}, {}, 1}, 0.0, 0.0, {1, 11, 13}},
        {"several edited", {0.0, 0.0, 0, 1, 1, 1}, 14.0, 5.0, {1}},
        {"one edited without a terrain", {0.0, 0.0, 0, 1, 0, 1}, 14.0, 5.0, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.height = 14.0;
        record.buildingH = 5.0;
        host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
            EXPECT_EQ(d.Real(kHeight), 0.0);
            // A real edit gives OK something to write, so a height left alone cannot be explained
            // by a save that did nothing.
            d.Pick(kMaterial, 7);
            d.Click(kOk);
        });
        ASSERT_TRUE(Run(c.opening));
        EXPECT_EQ(record.height, c.height);
        EXPECT_EQ(record.buildingH, c.buildingH);
        EXPECT_EQ(record.material, 7);
        EXPECT_EQ(ChangedFields(data), c.changed);
        // Back to the starting material; otherwise picking 7 in the next case would be no change
        // and index 1 would stay unset.
        record.material = 18;
    }
}

TEST_F(BuildingSettingsDialogTest, OkUnchangedFlagsNothingAndCancelKeepsTheRecord)
{
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
    // The stored top 8.5 is base 2.5 plus the stored height 6.0, so OK writes back equal values.
    // Were the two out of step, OK could flag a change nobody made.
    record.height = 8.5;
    record.buildingH = 6.0;
    ASSERT_TRUE(Run({2.5, 1.0, 0, 1}));
    EXPECT_TRUE(ChangedFields(data).empty());

    // The same opening again, now with edits that Cancel has to throw away, among them a height
    // well above the minimum.
    host.UI().ExpectDialog(kBuildingSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kId, "GONE");
        d.Type(kHeight, 20.0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(Run({2.5, 1.0, 0, 1}));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_TRUE(ChangedFields(data).empty());
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "BUILDING");
    EXPECT_EQ(record.height, 8.5);
}

TEST_F(BuildingSettingsDialogTest, OkNeedsAUsableLayer)
{
    // The helper queues the script itself, which is why no ExpectDialog is seen here. The run ends
    // without a save and the record stays on layer 1.
    ExpectHiddenLayerRefused(host, kBuildingSettingsDialogId, kLayer, otherLayer);
    EXPECT_FALSE(Run({0.0, 0.0}));
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
