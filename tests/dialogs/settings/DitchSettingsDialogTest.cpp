// The ditch settings dialog driven as a user would.

#include "dialogs/settings/DitchSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Drives the ditch dialog through queued user scripts and compares the record and the change flags
// afterwards. RunDitchSettingsDialog gets the fixture's record, a flag telling whether there is a
// road to attach to, and a last flag that the editing test turns on. The tests cover three things
// that decide which items are open: the road, the choice between simple geometry and a profile,
// and the lining. Expectations are queued before the run, since the dialog is played and closed
// inside that call. Angles are degrees on screen and radians in the record.
constexpr double Pi = std::numbers::pi;

// Item numbers of the ditch dialog, which have to follow any renumbering there. The lining radios
// have separate label items, so a label can be greyed on its own, as the editing test checks.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kAttached = 6,
    kOwnPath = 7,
    kRoadPicture = 10,
    kDistance = 11,
    kSimple = 14,
    kGeometryPicture = 16,
    kTopWidth = 17,
    kBottomWidth = 18,
    kDepth = 19,
    kLeftAngle = 20,
    kRightAngle = 21,
    kProfileRadio = 22,
    kProfile = 23,
    kPlain = 26,
    kLined = 27,
    kPlainLabel = 28,
    kLinedLabel = 29,
    kThickness = 31,
    kSurface = 35,
    kCutMaterial = 36,
    kPen = 38,
    kPenPicker = 39,
    kPen3D = 41,
    kPen3DPicker = 42,
    kResolution = 45,
    kLayer = 48,
    kId = 50,
};

class DitchSettingsDialogTest : public SettingsRecordTest<DitchSettings> {
protected:
    // Settings mode 2 gives the header "Creation".
    DitchSettingsDialogTest() : SettingsRecordTest(2, "Ditches") {}
};

TEST_F(DitchSettingsDialogTest, OpensWithTheRecordAndCancelKeepsIt)
{
    host.UI().ExpectDialog(kDitchSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Ditch settings", 630, 615);
        ExpectTexts(d, {{"mode-header", "Creation"},
                        {kAttached, "Attached to the road"},
                        {kOwnPath, "User defined path"},
                        {"road-distance-label", "Road distance"},
                        {"geometry-label", "Ditch geometry"},
                        {"ditch-label", "Ditch"},
                        {kPlainLabel, "Simple ditch"},
                        {kLinedLabel, "With lining"},
                        {"id-label", "ID:"}});
        EXPECT_EQ(d.Value(kAttached), 1);
        EXPECT_TRUE(d.Enabled(kDistance));
        // The picture goes with the path choice: 32302 while attached to the road, 32303 on the
        // user's own path.
        EXPECT_EQ(d.Item(kRoadPicture).image, 32302);
        EXPECT_EQ(d.Value(kSimple), 1);
        // This picture goes with the geometry choice: 32300 for simple geometry, 32301 for a
        // profile.
        EXPECT_EQ(d.Item(kGeometryPicture).image, 32300);
        EXPECT_EQ(d.Real(kTopWidth), 3.0);
        EXPECT_EQ(d.Real(kBottomWidth), 1.0);
        EXPECT_EQ(d.Real(kDepth), 1.0);
        EXPECT_NEAR(d.Real(kLeftAngle), 60.0, 1e-9);
        EXPECT_NEAR(d.Real(kRightAngle), 60.0, 1e-9);
        EXPECT_EQ(d.Value(kPlain), 1);
        // A plain ditch has no use for the thickness, so the edit is greyed, yet it still shows
        // the stored 0.05.
        EXPECT_FALSE(d.Enabled(kThickness));
        EXPECT_EQ(d.Real(kThickness), 0.05);
        EXPECT_FALSE(d.Enabled(kProfile));
        EXPECT_EQ(d.Item(kProfile).ucType, APIUserControlType_Profile);
        EXPECT_EQ(d.Value(kSurface), 6);
        EXPECT_EQ(d.Value(kCutMaterial), 77);
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPen3DPicker), 4);
        EXPECT_EQ(d.Value(kResolution), 6);
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "DITCH");
        d.Type(kDepth, 2.0);
        d.Click(kCancel);
    });
    DitchDialogData data;
    EXPECT_FALSE(RunDitchSettingsDialog(data, &record, true, false));
    EXPECT_EQ(record.depth, 1.0);
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kDitchFieldCount, 0));
}

TEST_F(DitchSettingsDialogTest, TheDitchFollowsTheRoadOnlyWhenTheUserKeepsIt)
{
    // "User defined path" used to be lost, and a ditch without any road was
    // stored as attached to one.
    struct Case {
        const char* what;
        bool road;
        Int16 radio;  // 0: as it opens
        Int16 stored;
    };
    // The record asks for an attached ditch in all three cases. Without a road it has to come back
    // as 0, beside one it stays 1, and the user's own choice of path turns it into 0 again.
    const Case cases[] = {
        {"without a road", false, 0, 0},
        {"beside a road", true, 0, 1},
        {"on the user's path beside a road", true, kOwnPath, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset on each pass because a confirmed dialog writes the kind back; the first case
        // leaves 0 behind, which would make the second one open on the user's path.
        record.ditchKind = 1;
        host.UI().ExpectDialog(kDitchSettingsDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.Enabled(kAttached), c.road);
            EXPECT_EQ(d.Enabled(kOwnPath), c.road);
            // Without a road the dialog opens on the user's path even though the record says
            // attached, and both radios are greyed so that it stays there.
            EXPECT_EQ(d.Value(c.road ? kAttached : kOwnPath), 1);
            if (c.radio != 0) {
                d.Choose(c.radio);
                EXPECT_FALSE(d.Enabled(kDistance));
                EXPECT_EQ(d.Item(kRoadPicture).image, 32303);
            }
            d.Click(kOk);
        });
        DitchDialogData data;
        ASSERT_TRUE(RunDitchSettingsDialog(data, &record, c.road, false));
        EXPECT_EQ(record.ditchKind, c.stored);
        // The kind went in as 1, so its flag is set exactly when 0 comes back.
        EXPECT_EQ(data.changed[0], c.stored == 1 ? 0 : 1);
    }
}

TEST_F(DitchSettingsDialogTest, ProfileAndLiningDecideWhatCanBeSet)
{
    host.UI().ExpectDialog(kDitchSettingsDialogId, [](sim::DialogDriver& d) {
        // Lining is chosen first to open the thickness, so that the profile radio can then be seen
        // to close it again.
        d.Choose(kLined);
        EXPECT_TRUE(d.Enabled(kThickness));
        d.Choose(kProfileRadio);
        EXPECT_EQ(d.Item(kGeometryPicture).image, 32301);
        // A profile replaces the simple cross section, and the surface material and 3D pen are
        // closed along with the sizes. The thickness is closed too, although the lined radio is
        // still chosen.
        for (Int16 item : {kTopWidth, kBottomWidth, kDepth, kLeftAngle, kRightAngle, kSurface,
                           kPen3D, kPen3DPicker, kThickness})
            EXPECT_FALSE(d.Enabled(item)) << item;
        EXPECT_TRUE(d.Enabled(kProfile));
        d.Pick(kProfile, 5);
        d.Click(kOk);
    });
    DitchDialogData data;
    ASSERT_TRUE(RunDitchSettingsDialog(data, &record, false, false));
    EXPECT_EQ(record.profileFromUI, 0);
    EXPECT_EQ(record.profileIndex, 5);
    // The lining choice is stored even though the profile greyed its thickness: 1 is lined, 0 is
    // plain.
    EXPECT_EQ(record.sizeA, 1);
}

TEST_F(DitchSettingsDialogTest, EditingKeepsKindAndCrossSection)
{
    // Mode 3 has to be in place before the dialog opens, and it goes together with the true passed
    // as the last argument below.
    gSettingsMode = 3;
    // Both linings are tried because the greyed radios leave the labels to tell which one the
    // ditch has: with 0 the plain label stays enabled, with 1 the lined one.
    for (Int16 lining : {0, 1}) {
        SCOPED_TRACE(lining);
        record.sizeA = lining;
        host.UI().ExpectDialog(kDitchSettingsDialogId, [lining](sim::DialogDriver& d) {
            for (Int16 item :
                 {kPlain, kLined, kThickness, kTopWidth, kSimple, kProfileRadio, kDistance})
                EXPECT_FALSE(d.Enabled(item)) << item;
            EXPECT_EQ(d.Item(kRoadPicture).image, 32303);
            EXPECT_EQ(d.Enabled(kLinedLabel), lining == 1);
            EXPECT_EQ(d.Enabled(kPlainLabel), lining == 0);
            // Unlike the top width, the depth can still be changed here.
            EXPECT_TRUE(d.Enabled(kDepth));
            d.Click(kOk);
        });
        DitchDialogData data;
        ASSERT_TRUE(RunDitchSettingsDialog(data, &record, false, true));
    }
}

TEST_F(DitchSettingsDialogTest, EveryItemRoundTripsWithItsFlag)
{
    // Starts at 1 so that the reset to 0 checked at the end can be seen.
    record.ownArcResolution = 1;
    host.UI().ExpectDialog(kDitchSettingsDialogId, [this](sim::DialogDriver& d) {
        d.Type(kDistance, 2.5);
        d.Type(kTopWidth, 4.0);
        d.Type(kBottomWidth, 1.5);
        d.Type(kDepth, 1.2);
        d.Type(kLeftAngle, 30.0);
        d.Type(kRightAngle, 45.0);
        d.Choose(kLined);
        d.Type(kThickness, 0.1);
        d.Pick(kSurface, 21);
        d.Pick(kCutMaterial, 22);
        d.Type(kPen, 8);
        // The pen number and its picker mirror each other: typing 8 moves the picker, and picking
        // 9 below fills in the number.
        EXPECT_EQ(d.Value(kPenPicker), 8);
        d.Pick(kPen3DPicker, 9);
        EXPECT_EQ(d.Value(kPen3D), 9);
        d.Type(kResolution, 12);
        d.Pick(kLayer, otherLayer);
        d.Type(kId, "DRAIN");
        // Comes after the sizes, lining, surface and 3D pen, since it greys those items, and
        // before the profile pick, which needs it. The values entered earlier still reach the
        // record.
        d.Choose(kProfileRadio);
        d.Pick(kProfile, 2);
        d.Click(kOk);
    });
    DitchDialogData data;
    ASSERT_TRUE(RunDitchSettingsDialog(data, &record, true, false));
    // The road was left chosen, so the kind stays 1 and flag 0 stays clear in the list below.
    EXPECT_EQ(record.ditchKind, 1);
    EXPECT_EQ(record.ditchValue, 2.5);
    EXPECT_EQ(record.profileFromUI, 0);
    EXPECT_EQ(record.topWidth, 4.0);
    EXPECT_EQ(record.bottomWidth, 1.5);
    EXPECT_EQ(record.depth, 1.2);
    // 30 degrees typed is Pi / 6 stored, and 45 degrees is Pi / 4; the tolerance takes up the
    // rounding of the conversion.
    EXPECT_NEAR(record.leftAngle, Pi / 6, 1e-12);
    EXPECT_NEAR(record.rightAngle, Pi / 4, 1e-12);
    EXPECT_EQ(record.sizeA, 1);
    EXPECT_EQ(record.wallThickness, 0.1);
    EXPECT_EQ(record.profileIndex, 2);
    EXPECT_EQ(record.curbPen, 8);
    EXPECT_EQ(record.pen3D, 9);
    EXPECT_EQ(record.surfaceMaterial, 21);
    EXPECT_EQ(record.cutMaterial, 22);
    EXPECT_EQ(record.resolution, 12);
    EXPECT_EQ(record.layer, otherLayer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "DRAIN");
    // A changed resolution is the ditch's own again, without a flag.
    EXPECT_EQ(record.ownArcResolution, 0);
    // The arc resolution's two fields are not the dialog's to flag.
    std::vector<int> want(kDitchFieldCount, 1);
    // Starts from all flags set and clears the exceptions, so a new ditch field is expected to be
    // flagged unless it is added here. The casts give the braced list a single element type, which
    // the loop needs to deduce it.
    for (int id :
         {0, 11, 12, 13, int(DitchSettings::kOwnArcResolution), int(DitchSettings::kArcResolution)})
        want[size_t(id)] = 0;
    EXPECT_EQ(ChangeFlags(data), want);
}

}  // namespace

}  // namespace LV_TEST_UNIT
