// The railway settings dialog driven as a user would.

#include "dialogs/settings/RailwaySettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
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

// Turns the degrees typed into the dialog into the radians the record holds.
constexpr double Pi = std::numbers::pi;

// Item numbers of the railway dialog, which have to match its layout. The three type radios stand
// for the values 1, 2 and 3 in the order right, centred, left. The five material items run from 35
// to 39 without a gap, but the link item covers just the last three.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kWidthPicture = 8,
    kWidth = 9,
    kGauge = 11,
    kTieDistance = 13,
    kResolution = 16,
    kLeftCut = 20,
    kRightCut = 22,
    kLeftFill = 23,
    kRightFill = 25,
    kCutExtension = 29,
    kFillExtension = 31,
    kRailMaterial = 35,
    kTieMaterial = 36,
    kSurface = 37,
    kCutMaterial = 38,
    kFillMaterial = 39,
    kLink = 40,
    kShow2D = 42,
    kPen = 44,
    kPenPicker = 45,
    kLayer = 48,
    kId = 50,
    kTypeRight = 52,
    kTypeCentred = 53,
    kTypeLeft = 54,
    kFirstTrack = 57,
    kSecondTrack = 59,
    kLevelCrossing = 61,
};

// The base class supplies the record and a second layer, and Data builds what a command would hand
// in. The results of a run end up in three places: most fields in the record, the width and the
// railway type in the general settings, and the change flags in the dialog data. A test therefore
// queues its script, runs the dialog and then looks at whichever of the three it concerns.
class RailwaySettingsDialogTest : public SettingsRecordTest<RailwaySettings> {
protected:
    RailwaySettingsDialogTest() : SettingsRecordTest(2, "Railways")
    {
        // Width and type are written to these shared settings, so they need a known start. The
        // linked materials test relies on the default width of 6.0 to show that nothing was
        // written.
        gAppData->generalSettings.SetDefaults();
    }

    // As the railway commands fill it: the record's own gauge and tie
    // distance.
    RailwayDialogData Data(double width, Int16 type, bool typeEditable)
    {
        RailwayDialogData data;
        data.width = width;
        // Gauge and tie distance are read from the record at the time of this call, so a test that
        // changes them in the record has to do so before it calls Data.
        data.gauge = record.trackGauge;
        data.tieDistance = record.tieDistance;
        data.railwayType = type;
        data.typeEditable = typeEditable ? 1 : 0;
        return data;
    }
};

TEST_F(RailwaySettingsDialogTest, OpensWithTheRecord)
{
    // Makes the second track's box open checked; the level crossing, left alone, opens unchecked.
    record.doubleTrack = 1;
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Railway settings", 630, 530);
        EXPECT_EQ(d.Text(kHeader), "Creation");
        EXPECT_EQ(d.Text(ItemNamed(d, "railway-label")), "Railway");
        EXPECT_EQ(d.Text(ItemNamed(d, "slope-label")), "Slope angles");
        EXPECT_EQ(d.Text(ItemNamed(d, "left-label")), "sx:");
        EXPECT_EQ(d.Text(ItemNamed(d, "extension-label")), "Slope extension");
        EXPECT_EQ(d.Text(ItemNamed(d, "view-label")), "2D/3D view");
        EXPECT_EQ(d.Text(ItemNamed(d, "id-label")), "ID:");
        EXPECT_EQ(d.Real(kWidth), 4.0);
        EXPECT_EQ(d.Real(kGauge), 1.435);
        EXPECT_EQ(d.Real(kTieDistance), 0.6);
        EXPECT_EQ(d.Value(kResolution), 6);
        // The record keeps angles in radians, so the degrees shown come out of a conversion and
        // are compared with a tolerance. Lengths such as the gauge are not converted and are
        // compared exactly.
        EXPECT_NEAR(d.Real(kLeftCut), 60.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightCut), 60.0, 1e-9);
        EXPECT_NEAR(d.Real(kLeftFill), 45.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightFill), 45.0, 1e-9);
        EXPECT_EQ(d.Real(kCutExtension), 2.0);
        EXPECT_EQ(d.Real(kFillExtension), 2.0);
        EXPECT_EQ(d.Value(kRailMaterial), 99);
        EXPECT_EQ(d.Value(kTieMaterial), 3);
        EXPECT_EQ(d.Value(kSurface), 76);
        EXPECT_EQ(d.Value(kCutMaterial), 77);
        EXPECT_EQ(d.Value(kFillMaterial), 78);
        for (Int16 item : {kRailMaterial, kTieMaterial, kSurface, kCutMaterial, kFillMaterial})
            EXPECT_EQ(d.Item(item).ucType, APIUserControlType_Material) << item;
        ExpectControls(d,
                       {{kLayer, APIUserControlType_Layer}, {kPenPicker, APIUserControlType_Pen}});
        EXPECT_EQ(d.Value(kShow2D), 1);
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "RAILWAY");
        EXPECT_EQ(d.Value(kFirstTrack), 1);
        // The first track shows as set but cannot be switched off, whatever the caller allows; the
        // next test checks this for its four flag sets as well.
        EXPECT_FALSE(d.Enabled(kFirstTrack));
        EXPECT_EQ(d.Value(kSecondTrack), 1);
        EXPECT_EQ(d.Value(kLevelCrossing), 0);
        EXPECT_EQ(d.Value(kTypeCentred), 1);
        d.Click(kCancel);
    });
    RailwayDialogData data = Data(4.0, 2, true);
    const RailwaySettings before = record;
    // The last two arguments are widthEditable and editing, the same order as in the Case table of
    // the next test.
    EXPECT_FALSE(RunRailwaySettingsDialog(data, &record, true, false));
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kRailwayFieldCount, 0));
    EXPECT_EQ(record.doubleTrack, 1);
    EXPECT_EQ(record.trackGauge, before.trackGauge);
}

TEST_F(RailwaySettingsDialogTest, WhatTheCallerLetsTheUserSet)
{
    // The commands' flag sets: defaults (type), from a fill (none), along a
    // line (type and width), editing (width and editing).
    struct Case {
        const char* what;
        bool widthEditable;
        bool editing;
        bool typeEditable;
        bool widthOn, tieOn, trackOn;
    };
    // Two rules produce the last three columns. Width and gauge are open when widthEditable is set
    // and editing is not, which holds for "along a line" alone. Tie distance and the track items
    // are open whenever editing is off. So "editing" has everything greyed although it passes
    // widthEditable as true.
    const Case cases[] = {
        {"defaults", false, false, true, false, true, true},
        {"from a fill", false, false, false, false, true, true},
        {"along a line", true, false, true, true, true, true},
        {"editing", true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The script refers to the loop's case, which is still alive because the dialog runs
        // within the same iteration.
        host.UI().ExpectDialog(kRailwaySettingsDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.Enabled(kWidth), c.widthOn);
            EXPECT_EQ(d.Enabled(kGauge), c.widthOn);
            // The picture beside the width is swapped together with the item's state: 32722 when
            // it can be set, 32723 when it is greyed.
            EXPECT_EQ(d.Item(kWidthPicture).image, c.widthOn ? 32722 : 32723);
            EXPECT_EQ(d.Enabled(kTieDistance), c.tieOn);
            for (Int16 item : {kRailMaterial, kTieMaterial, kSecondTrack, kLevelCrossing})
                EXPECT_EQ(d.Enabled(item), c.trackOn) << item;
            for (Int16 item : {kTypeRight, kTypeCentred, kTypeLeft})
                EXPECT_EQ(d.Enabled(item), c.typeEditable) << item;
            EXPECT_FALSE(d.Enabled(kFirstTrack));
            d.Click(kOk);
        });
        // Where the width is not the user's to set, a placeholder of 0.1 is handed in. The flags
        // checked after the run stay at 0 all the same.
        RailwayDialogData data = Data(c.widthEditable ? 4.0 : 0.1, 2, c.typeEditable);
        EXPECT_TRUE(RunRailwaySettingsDialog(data, &record, c.widthEditable, c.editing));
        EXPECT_EQ(ChangeFlags(data), std::vector<int>(kRailwayFieldCount, 0));
    }
}

TEST_F(RailwaySettingsDialogTest, GreyedGaugeAndTieDistanceNeverOverwriteTheRecord)
{
    // The defaults and a creation from a fill used to be handed 0.1 and 0.2
    // and write them back, so the next railway had a 0.1 m gauge.
    // Greyed, they show what the caller hands in (here the old placeholders)
    // and never come back into the record.
    record.trackGauge = 1.0;
    // Neither value equals the placeholder 0.1 or 0.2, so a write-back would show in the record.
    record.tieDistance = 0.65;
    // The loop variable is passed both as widthEditable and as editing. In the first round the
    // gauge is greyed because the width is not editable, in the second because editing locks it.
    for (bool editing : {false, true}) {
        SCOPED_TRACE(editing ? "editing" : "defaults");
        host.UI().ExpectDialog(kRailwaySettingsDialogId, [editing](sim::DialogDriver& d) {
            EXPECT_FALSE(d.Enabled(kGauge));
            EXPECT_EQ(d.Real(kGauge), 0.1);
            EXPECT_EQ(d.Enabled(kTieDistance), !editing);
            // In the first round the tie distance can be set and shows the record's 0.65, which
            // Data copied. In the second it is greyed and shows the 0.2 put into the data below.
            EXPECT_EQ(d.Real(kTieDistance), editing ? 0.2 : 0.65);
            d.Click(kOk);
        });
        RailwayDialogData data = Data(0.1, 2, false);
        data.gauge = 0.1;
        if (editing) data.tieDistance = 0.2;
        ASSERT_TRUE(RunRailwaySettingsDialog(data, &record, editing, editing));
        EXPECT_EQ(record.trackGauge, 1.0);
        EXPECT_EQ(record.tieDistance, 0.65);
        // Flag 22 belongs to the gauge and 23 to the tie distance; the second half of the test
        // expects both to be set.
        EXPECT_EQ(data.changed[22], 0);
        EXPECT_EQ(data.changed[23], 0);
    }
    // Where they may be set, what the user types is taken and flagged.
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kGauge, 1.5);
        d.Type(kTieDistance, 0.7);
        d.Click(kOk);
    });
    // With widthEditable true and editing false both items are open, so 1.0 becomes 1.5 and 0.65
    // becomes 0.7.
    RailwayDialogData data = Data(4.0, 2, true);
    ASSERT_TRUE(RunRailwaySettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.trackGauge, 1.5);
    EXPECT_EQ(record.tieDistance, 0.7);
    EXPECT_EQ(data.changed[22], 1);
    EXPECT_EQ(data.changed[23], 1);
}

TEST_F(RailwaySettingsDialogTest, EveryItemRoundTripsWithItsFlag)
{
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [this](sim::DialogDriver& d) {
        d.Type(kWidth, 5.5);
        d.Type(kResolution, 12);
        d.Type(kLeftCut, 30.0);
        d.Type(kRightCut, 40.0);
        d.Type(kLeftFill, 20.0);
        d.Type(kRightFill, 25.0);
        d.Type(kCutExtension, 3.0);
        d.Type(kFillExtension, 4.0);
        d.Pick(kRailMaterial, 11);
        d.Pick(kTieMaterial, 12);
        d.Pick(kSurface, 13);
        d.Pick(kCutMaterial, 14);
        d.Pick(kFillMaterial, 15);
        d.Type(kPen, 7);
        EXPECT_EQ(d.Value(kPenPicker), 7);
        // The base class's second layer, not the record's layer 1, so the pick is a change.
        d.Pick(kLayer, otherLayer);
        d.Type(kId, "LINE 2");
        d.Check(kSecondTrack, true);
        d.Check(kLevelCrossing, true);
        d.Choose(kTypeLeft);
        d.Click(kOk);
    });
    RailwayDialogData data = Data(4.0, 2, true);
    ASSERT_TRUE(RunRailwaySettingsDialog(data, &record, true, false));
    // The width has no place in the record; OK stores it in the general settings, under the name
    // roadWidth.
    EXPECT_EQ(gAppData->generalSettings.roadWidth, 5.5);
    // The left radio is the third choice and is stored as 3.
    EXPECT_EQ(gAppData->generalSettings.railwayDialogChoice, 3);
    EXPECT_EQ(record.resolution, 12);
    // 30 degrees typed is Pi / 6 in the record; the 20 degrees of the left fill below become Pi /
    // 9.
    EXPECT_NEAR(record.leftCutAngle, Pi / 6, 1e-12);
    EXPECT_NEAR(record.rightCutAngle, 40 * Pi / 180, 1e-12);
    EXPECT_NEAR(record.leftFillAngle, Pi / 9, 1e-12);
    EXPECT_NEAR(record.rightFillAngle, 25 * Pi / 180, 1e-12);
    EXPECT_EQ(record.cutExtension, 3.0);
    EXPECT_EQ(record.fillExtension, 4.0);
    EXPECT_EQ(record.railMaterial, 11);
    EXPECT_EQ(record.tieMaterial, 12);
    EXPECT_EQ(record.surfaceMaterial, 13);
    EXPECT_EQ(record.cutMaterial, 14);
    EXPECT_EQ(record.fillMaterial, 15);
    EXPECT_EQ(record.pen2D, 7);
    EXPECT_EQ(record.layer, otherLayer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "LINE 2");
    EXPECT_EQ(record.doubleTrack, 1);
    EXPECT_EQ(record.levelCrossing, 1);
    EXPECT_EQ(record.hasTrack, 1);
    // Every field the user changed; the 2D display stayed on, the first
    // track cannot change, gauge and tie distance were kept (see above), and the
    // 3D pen and obstacle fields are never the dialog's.
    std::vector<int> want(kRailwayFieldCount, 1);
    // Starting from all ones and clearing the exceptions means that a field added to the record
    // fails here until someone decides whether the dialog changes it.
    for (int id : {12, 14, 15, 16, 17, 20, 22, 23}) want[size_t(id)] = 0;
    EXPECT_EQ(ChangeFlags(data), want);
}

TEST_F(RailwaySettingsDialogTest, LinkedMaterialsPenAndTypeRules)
{
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        // The link covers surface, cut and fill, never rail and tie.
        d.Check(kLink, true);
        // The pick is made on one of the linked items and the other two follow at once. Rail and
        // tie keep the 99 and 3 they opened with.
        d.Pick(kCutMaterial, 20);
        EXPECT_EQ(d.Value(kSurface), 20);
        EXPECT_EQ(d.Value(kFillMaterial), 20);
        EXPECT_EQ(d.Value(kRailMaterial), 99);
        EXPECT_EQ(d.Value(kTieMaterial), 3);
        // The 2D display off greys the pen; it is then neither read nor
        // compared.
        d.Check(kShow2D, false);
        EXPECT_FALSE(d.Enabled(kPen));
        EXPECT_FALSE(d.Enabled(kPenPicker));
        d.Click(kOk);
    });
    // Set after the script is queued but before the run, which is when the script is played. A 9
    // differs from the 4 the record starts with, so the check below is about this value.
    record.pen2D = 9;
    // The type 5 is neither 1 nor 2, and the radios are greyed, so the stored 3 cannot come from a
    // user's choice.
    RailwayDialogData data = Data(0.1, 5, false);
    ASSERT_TRUE(RunRailwaySettingsDialog(data, &record, false, false));
    EXPECT_EQ(record.pen2D, 9);
    // Flag 13 is the 2D pen's.
    EXPECT_EQ(data.changed[13], 0);
    EXPECT_EQ(record.show2D, 0);
    // A type other than 1 or 2 shows as the third and is written back as 3,
    // also with the radios greyed.
    EXPECT_EQ(gAppData->generalSettings.railwayDialogChoice, 3);
    // The width is not written where it is not the user's to set.
    EXPECT_EQ(gAppData->generalSettings.roadWidth, 6.0);
}

TEST_F(RailwaySettingsDialogTest, OkNeedsAUsableLayer)
{
    // The helper queues the whole session for a hidden layer. The run then returns false and the
    // record keeps its layer 1, so the refused pick is not stored.
    ExpectHiddenLayerRefused(host, kRailwaySettingsDialogId, kLayer, otherLayer);
    RailwayDialogData data = Data(4.0, 2, true);
    EXPECT_FALSE(RunRailwaySettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
