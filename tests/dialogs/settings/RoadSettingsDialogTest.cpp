// The road settings dialog driven as a user would.

#include "dialogs/settings/RoadSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <numbers>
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

// Expected slopes are written as fractions of it, since the record keeps radians and the dialog
// shows degrees.
constexpr double Pi = std::numbers::pi;

// Item numbers of the road dialog, which have to match its layout; they differ from those of the
// railway dialog even where the items have the same names. The type radios stand for 1, 2 and 3 in
// the order right, centred, left.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kWidthPicture = 8,
    kWidth = 9,
    kResolution = 12,
    kLeftCut = 16,
    kRightCut = 18,
    kLeftFill = 19,
    kRightFill = 21,
    kCutExtension = 25,
    kFillExtension = 27,
    kSurface = 31,
    kCutMaterial = 32,
    kFillMaterial = 33,
    kLink = 34,
    kShow2D = 36,
    kPen = 38,
    kPenPicker = 39,
    kLayer = 42,
    kId = 44,
    kTypeRight = 46,
    kTypeCentred = 47,
    kTypeLeft = 48,
};

// The base class supplies the record and a second layer; Data adds what the calling command hands
// in. A run reads the slopes, materials, pen, layer and text from the record and returns them
// there, while width and road type go to the general settings. The flags in the dialog data tell
// which record fields changed.
class RoadSettingsDialogTest : public SettingsRecordTest<RoadSettings> {
protected:
    RoadSettingsDialogTest() : SettingsRecordTest(2, "Roads")
    {
        // The width starts at 6.0 and the type at 2 here; the Cancel test checks that both are
        // still so at the end.
        gAppData->generalSettings.SetDefaults();
        // The two copies of each extension differ; the depth is shown.
        record.cutExtension = 5.0;
        // With 5.0 and 6.0 here against depths of 2.0, a test can tell which copy the dialog shows
        // and whether OK writes both.
        record.fillExtension = 6.0;
    }

    // Unlike the railway data, this takes nothing from the record, so the order of changing the
    // record and calling it does not matter.
    RoadDialogData Data(double width, Int16 type, bool typeEditable)
    {
        RoadDialogData data;
        data.width = width;
        data.roadType = type;
        data.typeEditable = typeEditable ? 1 : 0;
        return data;
    }
};

TEST_F(RoadSettingsDialogTest, OpensWithTheRecord)
{
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Road settings", 630, 530);
        EXPECT_EQ(d.Text(kHeader), "Creation");
        EXPECT_EQ(d.Text(ItemNamed(d, "highway-label")), "Highway");
        EXPECT_EQ(d.Text(ItemNamed(d, "slope-label")), "Slope angles");
        EXPECT_EQ(d.Text(ItemNamed(d, "left-label")), "sx:");
        EXPECT_EQ(d.Text(ItemNamed(d, "extension-label")), "Slope extension");
        EXPECT_EQ(d.Text(ItemNamed(d, "view-label")), "2D/3D view");
        EXPECT_EQ(d.Text(ItemNamed(d, "id-label")), "ID:");
        EXPECT_EQ(d.Real(kWidth), 6.0);
        EXPECT_TRUE(d.Item(kWidth).enabled);
        EXPECT_EQ(d.Value(kResolution), 6);
        EXPECT_NEAR(d.Real(kLeftCut), 60.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightCut), 60.0, 1e-9);
        EXPECT_NEAR(d.Real(kLeftFill), 45.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightFill), 45.0, 1e-9);
        // Shows 2.0, the depth, and not the 5.0 the constructor put into the extension; the fill
        // item below does the same with its 6.0.
        EXPECT_EQ(d.Real(kCutExtension), 2.0);
        EXPECT_EQ(d.Real(kFillExtension), 2.0);
        EXPECT_EQ(d.Value(kSurface), 99);
        EXPECT_EQ(d.Value(kCutMaterial), 77);
        EXPECT_EQ(d.Value(kFillMaterial), 78);
        ExpectControls(d, {{kSurface, APIUserControlType_Material},
                           {kLayer, APIUserControlType_Layer},
                           {kPenPicker, APIUserControlType_Pen}});
        EXPECT_EQ(d.Value(kShow2D), 1);
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_TRUE(d.Item(kPen).enabled);
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "ROAD");
        EXPECT_EQ(d.Value(kTypeCentred), 1);
        // With the type 2 the centred radio is set and the left one is not.
        EXPECT_EQ(d.Value(kTypeLeft), 0);
        d.Click(kCancel);
    });
    RoadDialogData data = Data(6.0, 2, true);
    EXPECT_FALSE(RunRoadSettingsDialog(data, &record, true, false));
}

TEST_F(RoadSettingsDialogTest, WhatTheCallerLetsTheUserSet)
{
    struct Case {
        const char* what;
        bool widthEditable;
        bool editing;
        bool typeEditable;
        Int16 type;
        Int16 shownType;
    };
    // The last two columns are the type handed in and the radio that must be set for it. The 9 is
    // neither 1 nor 2 and so shows as the left radio.
    const Case cases[] = {
        {"along a polyline", true, false, true, 1, kTypeRight},
        {"from a fill", false, false, false, 2, kTypeCentred},
        {"editing roads", true, true, false, 9, kTypeLeft},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case stores 8.5, so the width is put back before each round; otherwise the
        // later cases would find 8.5 where they expect 6.0.
        gAppData->generalSettings.roadWidth = 6.0;
        host.UI().ExpectDialog(kRoadSettingsDialogId, [&c](sim::DialogDriver& d) {
            // The width can be set only if the caller allows it and no existing road is being
            // edited, so just the first case qualifies.
            const bool width = c.widthEditable && !c.editing;
            EXPECT_EQ(d.Item(kWidth).enabled, width);
            EXPECT_EQ(d.Item(kWidthPicture).image, width ? 32640 : 32641);
            for (Int16 radio : {kTypeRight, kTypeCentred, kTypeLeft})
                EXPECT_EQ(d.Item(radio).enabled, c.typeEditable);
            EXPECT_EQ(d.Value(c.shownType), 1);
            // Typed only where the item is open, which gives the check after the run a value to
            // tell apart from 6.0.
            if (width) d.Type(kWidth, 8.5);
            d.Click(kOk);
        });
        RoadDialogData data = Data(c.widthEditable ? 6.0 : 0.1, c.type, c.typeEditable);
        EXPECT_TRUE(RunRoadSettingsDialog(data, &record, c.widthEditable, c.editing));
        // The type goes back to the general settings whatever the radios'
        // state, another value as 3; the width only where it is editable.
        EXPECT_EQ(gAppData->generalSettings.roadDialogChoice, c.type == 1   ? 1
                                                              : c.type == 2 ? 2
                                                                            : 3);
        EXPECT_EQ(gAppData->generalSettings.roadWidth, c.widthEditable && !c.editing ? 8.5 : 6.0);
    }
}

TEST_F(RoadSettingsDialogTest, OkTakesEveryItemBack)
{
    const Int32 layer = otherLayer;
    host.UI().ExpectDialog(kRoadSettingsDialogId, [layer](sim::DialogDriver& d) {
        d.Type(kResolution, 12);
        d.Type(kLeftCut, 30.0);
        d.Type(kRightCut, 35.0);
        d.Type(kLeftFill, 20.0);
        d.Type(kRightFill, 25.0);
        d.Type(kCutExtension, 3.5);
        // A negative extension is taken as it is; there is no lower limit at zero.
        d.Type(kFillExtension, -1.5);
        d.Pick(kSurface, 10);
        d.Pick(kCutMaterial, 11);
        d.Pick(kFillMaterial, 12);
        d.Type(kPen, 20);
        EXPECT_EQ(d.Value(kPenPicker), 20);
        d.Pick(kLayer, layer);
        d.Type(kId, "road");
        d.Choose(kTypeLeft);
        d.Click(kOk);
    });
    RoadDialogData data = Data(6.0, 2, true);
    ASSERT_TRUE(RunRoadSettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.resolution, 12);
    EXPECT_NEAR(record.leftCutAngle, Pi / 6, 1e-12);
    EXPECT_NEAR(record.rightCutAngle, 35 * Pi / 180, 1e-12);
    EXPECT_NEAR(record.leftFillAngle, Pi / 9, 1e-12);
    EXPECT_NEAR(record.rightFillAngle, 25 * Pi / 180, 1e-12);
    // One item feeds two fields: the 3.5 typed for the cut lands in the depth and in the
    // extension, and the fill's -1.5 likewise.
    EXPECT_EQ(record.cutDepth, 3.5);
    EXPECT_EQ(record.cutExtension, 3.5);
    EXPECT_EQ(record.fillDepth, -1.5);
    EXPECT_EQ(record.fillExtension, -1.5);
    EXPECT_EQ(record.surfaceMaterial, 10);
    EXPECT_EQ(record.cutMaterial, 11);
    EXPECT_EQ(record.fillMaterial, 12);
    EXPECT_EQ(record.pen2D, 20);
    EXPECT_EQ(record.layer, otherLayer);
    // Only the case of the text changed: a change all the same.
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "road");
    EXPECT_EQ(gAppData->generalSettings.roadDialogChoice, 3);
    // Every field the dialog shows is flagged; 12 to 15 are not its own.
    EXPECT_EQ(ChangeFlags(data),
              (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST_F(RoadSettingsDialogTest, UnchangedItemsLeaveTheirFieldsAndFlags)
{
    // The extensions show the depths: OK writes them into both copies, so
    // the increments, which differed, change; nothing else does.
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
    RoadDialogData data = Data(6.0, 2, true);
    ASSERT_TRUE(RunRoadSettingsDialog(data, &record, true, false));
    std::vector<int> want(kRoadFieldCount, 0);
    // 18 and 19 are the two extensions. They go from 5.0 and 6.0 to the 2.0 the items show, while
    // the depths already were 2.0 and stay unflagged.
    want[18] = want[19] = 1;
    EXPECT_EQ(ChangeFlags(data), want);
    EXPECT_EQ(record.cutExtension, 2.0);
    EXPECT_EQ(record.fillExtension, 2.0);
}

TEST_F(RoadSettingsDialogTest, TwoDDisplayAndMaterialLink)
{
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        // Linked, one material sets all three.
        d.Check(kLink, true);
        // Switching the link on is enough to copy the surface's 99 over the cut's 77 and the
        // fill's 78, before any material is picked.
        EXPECT_EQ(d.Value(kCutMaterial), 99);
        EXPECT_EQ(d.Value(kFillMaterial), 99);
        d.Pick(kFillMaterial, 7);
        EXPECT_EQ(d.Value(kSurface), 7);
        EXPECT_EQ(d.Value(kCutMaterial), 7);
        // Unlinking keeps the common 7 but lets the items part again: the cut goes to 8 alone. The
        // record ends with 7, 8 and 7 for surface, cut and fill.
        d.Check(kLink, false);
        d.Pick(kCutMaterial, 8);
        EXPECT_EQ(d.Value(kSurface), 7);
        // Without the 2D display its pen is neither shown nor read.
        d.Type(kPen, 30);
        // The 30 was typed while the pen was still open. Switching the display off before OK drops
        // it, so the record keeps pen 4 and flag 11 stays 0.
        d.Check(kShow2D, false);
        EXPECT_FALSE(d.Item(kPen).enabled);
        EXPECT_FALSE(d.Item(kPenPicker).enabled);
        d.Click(kOk);
    });
    RoadDialogData data = Data(6.0, 2, true);
    ASSERT_TRUE(RunRoadSettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.surfaceMaterial, 7);
    EXPECT_EQ(record.fillMaterial, 7);
    EXPECT_EQ(record.cutMaterial, 8);
    EXPECT_EQ(record.show2D, 0);
    EXPECT_EQ(record.pen2D, 4);
    EXPECT_EQ(data.changed[11], 0);
    // Flag 10 is the 2D display's own, which did change, from 1 to 0.
    EXPECT_EQ(data.changed[10], 1);
}

TEST_F(RoadSettingsDialogTest, CancelChangesNothing)
{
    // A copy from before the run to compare with, since the dialog is given the record itself.
    const RoadSettings before = record;
    host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) {
        // The changes are spread over both destinations: width and type would go to the general
        // settings, resolution and text to the record. The checks below cover the two of them.
        d.Type(kWidth, 12.0);
        d.Type(kResolution, 50);
        d.Choose(kTypeRight);
        d.Type(kId, "X");
        d.Click(kCancel);
    });
    RoadDialogData data = Data(6.0, 2, true);
    EXPECT_FALSE(RunRoadSettingsDialog(data, &record, true, false));
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kRoadFieldCount, 0));
    // The result flag is 0 after Cancel, in line with the false returned.
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(record.resolution, before.resolution);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "ROAD");
    EXPECT_EQ(gAppData->generalSettings.roadWidth, 6.0);
    EXPECT_EQ(gAppData->generalSettings.roadDialogChoice, 2);
}

TEST_F(RoadSettingsDialogTest, OkNeedsAUsableLayer)
{
    // Must come before the run, because it queues the script in which the hidden layer is picked.
    // The run returns false and the record stays on layer 1.
    ExpectHiddenLayerRefused(host, kRoadSettingsDialogId, kLayer, otherLayer);
    RoadDialogData data = Data(6.0, 2, true);
    EXPECT_FALSE(RunRoadSettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
