// The bridge settings dialog driven as a user would.

#include "dialogs/settings/BridgeSettingsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Runs the bridge settings dialog under a simulated host and checks what it shows, how its items
// react and what it writes back. A test first queues a script with ExpectDialog, then calls
// RunBridgeSettingsDialog, which plays the script while the dialog is open and returns true on OK
// and false on Cancel. The script works on the dialog's items through the ids listed here. Results
// are read afterwards from the shared record and from the change flags in a BridgeDialogData made
// for that run.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kModeHeader = 4,
    kThickness = 10,
    kWidth = 12,
    kRailingLeft = 17,
    kBorderLeft = 19,
    kBorderThickLeft = 21,
    kBorderWidthLeft = 23,
    kRailingRight = 26,
    kBorderRight = 28,
    kBorderThickRight = 30,
    kBorderWidthRight = 32,
    kPen3D = 36,
    kPen3DPicker = 37,
    kMaterial = 40,
    kRoadMaterial = 42,
    kSidewalkMaterial = 44,
    kPen2D = 48,
    kPen2DPicker = 49,
    kFill = 51,
    kRailway = 55,
    kDoubleTrack = 57,
    kTieDistance = 59,
    kGauge = 61,
    kLayer = 64,
    kId = 66,
};

// Index into the fill sample's ucColors; this slot holds the line colour, which follows the 2D
// pen.
constexpr int kLineColour = 2;
const sim::Rgba kBlack{0, 0, 0, 255};

// The base class supplies the record and the host. Values saved by one OK are therefore still in
// the record at the next run within the same test.
class BridgeSettingsDialogTest : public SettingsRecordTest<BridgeSettings> {
protected:
    BridgeSettingsDialogTest() : SettingsRecordTest(0) {}
};

TEST_F(BridgeSettingsDialogTest, OpensWithTheRecordAndTheBordersItHas)
{
    struct Case {
        Int16 mode;
        const char* header;
        Int16 left, right;
    };
    // The first case has all four flags at 1 and cannot show a mix-up; the other two can. With
    // left 0 and right 1 the left border is off while the left railing is on.
    const Case cases[] = {{1, "Default", 1, 1}, {2, "Creation", 0, 1}, {2, "Creation", 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // The header is chosen by this global, so it has to be set before the dialog opens: 1
        // gives Default and 2 gives Creation.
        gSettingsMode = c.mode;
        record.sideWalkLeft = c.left;
        record.sideWalkRight = c.right;
        // The railings the other way round, so that a swap of any two shows.
        record.railingLeft = c.right;
        record.railingRight = c.left;
        // Capturing c by reference works because the script runs inside the
        // RunBridgeSettingsDialog call below, within the same pass of the loop.
        host.UI().ExpectDialog(kBridgeSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Bridge settings", 760, 610);
            EXPECT_EQ(d.Text(kModeHeader), c.header);
            ExpectTexts(d, {{"bridge-label", "Bridge"},
                            {"view-3d-label", "3D view"},
                            {"view-2d-label", "2D view"},
                            {"id-label", "ID:"}});
            EXPECT_EQ(d.Real(kThickness), 0.2);
            EXPECT_EQ(d.Real(kWidth), 6.0);
            EXPECT_EQ(d.Real(kBorderWidthLeft), 0.5);
            EXPECT_EQ(d.Real(kBorderThickLeft), 0.1);
            EXPECT_EQ(d.Real(kTieDistance), 0.9);
            EXPECT_EQ(d.Real(kGauge), 1.435);
            EXPECT_EQ(d.Value(kBorderLeft), c.left);
            EXPECT_EQ(d.Value(kBorderRight), c.right);
            EXPECT_EQ(d.Value(kRailingLeft), c.right);
            EXPECT_EQ(d.Value(kRailingRight), c.left);
            EXPECT_EQ(d.Value(kRailway), 0);
            EXPECT_EQ(d.Value(kDoubleTrack), 0);
            EXPECT_EQ(d.Value(kPen3D), 6);
            EXPECT_EQ(d.Value(kPen3DPicker), 6);
            EXPECT_EQ(d.Value(kMaterial), 4);
            EXPECT_EQ(d.Value(kRoadMaterial), 102);
            EXPECT_EQ(d.Value(kSidewalkMaterial), 53);
            EXPECT_EQ(d.Value(kPen2D), 1);
            EXPECT_EQ(d.Value(kFill), 24);
            ExpectControls(d,
                           {{kFill, APIUserControlType_Fill}, {kLayer, APIUserControlType_Layer}});
            EXPECT_EQ(d.Text(kId), "BRIDGE");
            // The size fields already match the border boxes at opening, without a click. For left
            // 0 and right 1, both left sizes are disabled and both right ones usable.
            EXPECT_EQ(d.Enabled(kBorderWidthLeft), c.left != 0);
            EXPECT_EQ(d.Enabled(kBorderThickLeft), c.left != 0);
            EXPECT_EQ(d.Enabled(kBorderWidthRight), c.right != 0);
            EXPECT_EQ(d.Enabled(kBorderThickRight), c.right != 0);
            // The railway's sizes stay usable without the railway.
            EXPECT_TRUE(d.Enabled(kTieDistance));
            EXPECT_TRUE(d.Enabled(kGauge));
            d.Click(kCancel);
        });
        BridgeDialogData data;
        EXPECT_FALSE(RunBridgeSettingsDialog(data, &record));
        EXPECT_TRUE(ChangedFields(data).empty());
    }
}

TEST_F(BridgeSettingsDialogTest, BordersSwitchTheirSizesAndPensFollow)
{
    host.UI().ExpectDialog(kBridgeSettingsDialogId, [](sim::DialogDriver& d) {
        d.Check(kBorderLeft, false);
        EXPECT_FALSE(d.Enabled(kBorderWidthLeft));
        EXPECT_FALSE(d.Enabled(kBorderThickLeft));
        d.Check(kBorderLeft, true);
        EXPECT_TRUE(d.Enabled(kBorderWidthLeft));
        d.Check(kBorderRight, false);
        EXPECT_FALSE(d.Enabled(kBorderThickRight));
        // The number and the picker are two views of one pen. The 3D pair is driven from the
        // number here, the 2D pair from the picker.
        d.Type(kPen3D, 30);
        EXPECT_EQ(d.Value(kPen3DPicker), 30);
        // Pen 0 is accepted, and the sample's line must then turn black instead of keeping the
        // colour of pen 1, with which the dialog opened.
        d.Pick(kPen2DPicker, 0);
        EXPECT_EQ(d.Value(kPen2D), 0);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineColour], kBlack);
        d.Click(kCancel);
    });
    BridgeDialogData data;
    EXPECT_FALSE(RunBridgeSettingsDialog(data, &record));
}

TEST_F(BridgeSettingsDialogTest, OkWritesWhatChangedButABorderThatIsOff)
{
    // The user function makes the edits, check looks at the saved record, and changed lists the
    // indices of the flags that must be set, in rising order. An index too many fails just like a
    // missing one.
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> user;
        std::function<void(const BridgeSettings&)> check;
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"nothing changed", [](sim::DialogDriver&) {}, [](const BridgeSettings&) {}, {}},
        {"every item",
         [](sim::DialogDriver& d) {
             // Both borders are on in the defaults, so their size fields take input and OK stores
             // the sizes. The border boxes and the layer are left alone; the 19 items edited match
             // the 19 indices expected below.
             d.Type(kThickness, 0.5);
             d.Type(kWidth, 8.0);
             d.Check(kRailingLeft, false);
             d.Check(kRailingRight, false);
             d.Type(kBorderThickLeft, 0.2);
             d.Type(kBorderWidthLeft, 1.0);
             d.Type(kBorderThickRight, 0.3);
             d.Type(kBorderWidthRight, 1.5);
             d.Type(kPen3D, 7);
             d.Pick(kMaterial, 5);
             d.Pick(kRoadMaterial, 6);
             d.Pick(kSidewalkMaterial, 7);
             d.Type(kPen2D, 8);
             d.Pick(kFill, 9);
             d.Check(kRailway, true);
             d.Check(kDoubleTrack, true);
             d.Type(kTieDistance, 0.6);
             d.Type(kGauge, 1.0);
             d.Type(kId, "Crossing");
         },
         [](const BridgeSettings& r) {
             // Only some of the edited fields are read here. The index list covers the others,
             // such as railingRight and the road material.
             EXPECT_EQ(r.thickness, 0.5);
             EXPECT_EQ(r.roadWidth, 8.0);
             EXPECT_EQ(r.railingLeft, 0);
             EXPECT_EQ(r.sideWalkThickLeft, 0.2);
             EXPECT_EQ(r.sideWalkWidthRight, 1.5);
             EXPECT_EQ(r.sideWalkMaterial, 7);
             EXPECT_EQ(r.pen2D, 8);
             EXPECT_EQ(r.fill, 9);
             EXPECT_EQ(r.doubleTrack, 1);
             EXPECT_EQ(r.trackGauge, 1.0);
             EXPECT_EQ(r.name.ToUniString().ToUtf8(), "Crossing");
         },
         {0, 1, 2, 3, 4, 6, 9, 11, 12, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        // One railing alone: a swap of left and right shows.
        {"the left railing off",
         [](sim::DialogDriver& d) { d.Check(kRailingLeft, false); },
         [](const BridgeSettings& r) {
             EXPECT_EQ(r.railingLeft, 0);
             EXPECT_EQ(r.railingRight, 1);
         },
         {BridgeSettings::kRailingLeft}},
        {"the right railing off",
         [](sim::DialogDriver& d) { d.Check(kRailingRight, false); },
         [](const BridgeSettings& r) {
             EXPECT_EQ(r.railingLeft, 1);
             EXPECT_EQ(r.railingRight, 0);
         },
         {BridgeSettings::kRailingRight}},
        {"a border turned off keeps its sizes",
         [](sim::DialogDriver& d) {
             // The width is typed while the border is still on, then the box is cleared. OK drops
             // the 2.0 and keeps the stored 0.5, so just the border's own index 13 is flagged.
             d.Type(kBorderWidthLeft, 2.0);
             d.Check(kBorderLeft, false);
         },
         [](const BridgeSettings& r) {
             EXPECT_EQ(r.sideWalkLeft, 0);
             EXPECT_EQ(r.sideWalkWidthLeft, 0.5);
         },
         {13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK writes into the shared record, so every case starts from the defaults. Otherwise a
        // railing switched off in one case would no longer count as a change in a later one.
        record.SetDefaults();
        host.UI().ExpectDialog(kBridgeSettingsDialogId, [&c](sim::DialogDriver& d) {
            c.user(d);
            d.Click(kOk);
        });
        // New data for each case keeps flags from an earlier one out of the comparison.
        BridgeDialogData data;
        // Ends the whole test when OK is not reported, since the checks on the record mean nothing
        // without a save.
        ASSERT_TRUE(RunBridgeSettingsDialog(data, &record));
        c.check(record);
        EXPECT_EQ(ChangedFields(data), c.changed);
        // Shown, never written.
        EXPECT_EQ(record.position.ToUniString().ToUtf8(), "left");
        // One case changes the fill to 9, yet the two pens that go with the fill must still hold
        // these values.
        EXPECT_EQ(record.fillPen, 102);
        EXPECT_EQ(record.fillBackgroundPen, 24);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
