// The plateau settings dialog driven as a user would.

#include "dialogs/settings/PlateauSettingsDialog.h"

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

// Runs the plateau dialog over tables of cases, one for how it opens and one for what OK stores.
// In the second table each row brings its own user script, its own check of the record and the
// indexes of the fields expected to be flagged. The caller may fix the plateau as plain or
// sloping, which overrides the record's kind on screen. An item that is turned off when OK is
// clicked does not pass its value on, so the record keeps the old one. Angles and slope are
// degrees on screen and radians in the record.
constexpr double Pi = std::numbers::pi;

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kLevel = 9,
    kSloping = 10,
    kKindPicture = 11,
    kSlope = 12,
    kResolution = 15,
    kCutAngle = 19,
    kFillAngle = 21,
    kCutExtension = 25,
    kFillExtension = 27,
    kTop = 31,
    kCutMaterial = 32,
    kFillMaterial = 33,
    kLink = 34,
    kShow2D = 36,
    kPen = 38,
    kPenPicker = 39,
    kLayer = 42,
    kId = 44,
};

class PlateauSettingsDialogTest : public SettingsRecordTest<DiggingSettings> {
protected:
    PlateauSettingsDialogTest() : SettingsRecordTest(2) {}
};

TEST_F(PlateauSettingsDialogTest, OpensWithTheRecordAndTheKindTheCallerAllows)
{
    struct Case {
        const char* what;
        Int16 sloped;
        UInt8 kindFixed;
        UInt8 fixedSloping;
        bool checkEnabled;
        bool slopeEnabled;
        Int32 image;
    };
    // The fixed rows set the record against the caller on purpose: sloped 1 opens as plain and
    // sloped 0 as sloping. The kind check box is greyed in both, while the slope edit and the
    // picture follow the kind that is shown, 32642 for plain and 32575 for sloping.
    const Case cases[] = {
        {"free, plain", 0, 0, 0, true, false, 32642},
        {"free, sloping", 1, 0, 0, true, true, 32575},
        {"fixed plain", 1, 1, 0, false, false, 32642},
        {"fixed sloping", 0, 1, 1, false, true, 32575},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record.sloped = c.sloped;
        host.UI().ExpectDialog(kPlateauSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Plateau settings", 560, 593);
            EXPECT_EQ(d.Text(ItemNamed(d, "plateau-label")), "Plateau");
            EXPECT_EQ(d.Text(kSloping), "sloping plateau");
            EXPECT_EQ(d.Real(kLevel), 10.0);
            EXPECT_NEAR(d.Real(kCutAngle), 60.0, 1e-9);
            EXPECT_NEAR(d.Real(kFillAngle), 45.0, 1e-9);
            EXPECT_NEAR(d.Real(kSlope), 5.0, 1e-9);
            EXPECT_EQ(d.Value(kTop), 69);
            EXPECT_EQ(d.Value(kCutMaterial), 77);
            EXPECT_EQ(d.Value(kFillMaterial), 78);
            EXPECT_EQ(d.Item(kLayer).ucType, APIUserControlType_Layer);
            EXPECT_EQ(d.Text(kId), "PLATEAU");
            EXPECT_EQ(d.Item(kSloping).enabled, c.checkEnabled);
            EXPECT_EQ(d.Item(kSlope).enabled, c.slopeEnabled);
            EXPECT_EQ(d.Item(kKindPicture).image, c.image);
            d.Click(kCancel);
        });
        PlateauDialogData data;
        EXPECT_FALSE(RunPlateauSettingsDialog(data, &record, c.kindFixed, c.fixedSloping));
        // Holds for the fixed rows too: a kind that differs from the record is not flagged when
        // the user cancels.
        EXPECT_TRUE(ChangedFields(data).empty());
    }
}

TEST_F(PlateauSettingsDialogTest, ReadBackKeepsWhatTurnedOffItemsShow)
{
    // Pairs what the user does with what the record must hold afterwards. ChangedFields gives the
    // indexes of the set flags, so the expected list stays short.
    struct Case {
        const char* what;
        Int16 sloped;  // the record's kind before
        std::function<void(sim::DialogDriver&)> user;
        std::function<void(const DiggingSettings&)> check;
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"angles in degrees",
         1,
         [](sim::DialogDriver& d) {
             // 45 degrees has to arrive as Pi / 4, about 0.7854. The level may be negative and is
             // stored as typed.
             d.Type(kCutAngle, 45.0);
             d.Type(kLevel, -3.5);
         },
         [](const DiggingSettings& r) {
             EXPECT_EQ(r.cutAngle, 0.7853981633974483);
             EXPECT_EQ(r.level, -3.5);
         },
         {1, 3}},
        {"sloping off keeps the slope",
         1,
         [](sim::DialogDriver& d) {
             // Typed while the edit is still open, then turned off. The 12 is dropped and the
             // slope stays at 5 degrees, so index 0, the kind, is the lone change.
             d.Type(kSlope, 12.0);
             d.Check(kSloping, false);
             EXPECT_FALSE(d.Item(kSlope).enabled);
             EXPECT_EQ(d.Item(kKindPicture).image, 32642);
         },
         [](const DiggingSettings& r) {
             EXPECT_EQ(r.sloped, 0);
             EXPECT_NEAR(r.slope, 5 * Pi / 180, 1e-15);
         },
         {0}},
        {"2D off keeps the pen",
         1,
         [](sim::DialogDriver& d) {
             // The same rule for the pen: 20 is typed, 2D is turned off, and the record keeps its
             // 4 without a flag.
             d.Type(kPen, 20);
             d.Check(kShow2D, false);
             EXPECT_FALSE(d.Item(kPen).enabled);
             EXPECT_FALSE(d.Item(kPenPicker).enabled);
         },
         [](const DiggingSettings& r) {
             EXPECT_EQ(r.show2D, 0);
             EXPECT_EQ(r.pen2D, 4);
         },
         {11}},
        {"linked materials follow each other",
         1,
         [](sim::DialogDriver& d) {
             // Turning the link on spreads the top material at once, so the cut material goes from
             // 77 to 69.
             d.Check(kLink, true);
             EXPECT_EQ(d.Value(kCutMaterial), 69);
             // The link works from the other items as well: picking 12 for the fill sets top and
             // cut, and all three are flagged.
             d.Pick(kFillMaterial, 12);
             EXPECT_EQ(d.Value(kTop), 12);
             EXPECT_EQ(d.Value(kCutMaterial), 12);
         },
         [](const DiggingSettings& r) {
             EXPECT_EQ(r.topMaterial, 12);
             EXPECT_EQ(r.cutMaterial, 12);
             EXPECT_EQ(r.fillMaterial, 12);
         },
         {6, 7, 8}},
        {"the rest",
         0,
         [](sim::DialogDriver& d) {
             // This case starts as plain, so sloping has to be turned on for the slope to be read
             // back; a value left in a greyed edit would be ignored.
             d.Check(kSloping, true);
             d.Type(kSlope, 10.0);
             d.Type(kResolution, 12);
             d.Type(kCutExtension, 3.0);
             d.Type(kFillExtension, 4.0);
             d.Type(kPen, 9);
             d.Type(kId, "Yard");
         },
         [](const DiggingSettings& r) {
             // 10 degrees is Pi / 18, about 0.1745.
             EXPECT_NEAR(r.slope, Pi / 18, 1e-15);
             EXPECT_EQ(r.resolution, 12);
             EXPECT_EQ(r.cutExtension, 3.0);
             EXPECT_EQ(r.fillExtension, 4.0);
             EXPECT_EQ(r.pen2D, 9);
             EXPECT_EQ(r.name.ToUniString().ToUtf8(), "Yard");
         },
         {0, 5, 9, 10, 12, 17, 18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A confirmed run writes into the record, so each case starts again from the defaults. The
        // kind is set afterwards, as resetting later would undo it.
        record.SetDefaults();
        record.sloped = c.sloped;
        // Capturing the case by reference is enough, because the dialog is played within this same
        // pass of the loop.
        host.UI().ExpectDialog(kPlateauSettingsDialogId, [&c](sim::DialogDriver& d) {
            c.user(d);
            d.Click(kOk);
        });
        // One data block per case keeps the flags of an earlier case out of the comparison.
        PlateauDialogData data;
        ASSERT_TRUE(RunPlateauSettingsDialog(data, &record, 0, 0));
        c.check(record);
        EXPECT_EQ(ChangedFields(data), c.changed);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
