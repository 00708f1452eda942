// The contour-lines and contour altitude dialogs driven as a user would.

#include "dialogs/settings/ContourLineDialogs.h"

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

namespace LV_TEST_UNIT {

namespace {

// Drives the contour-lines dialog and the contour altitude dialog through scripts and checks the
// texts, the limits on the altitudes, the links between items and the values written back. A test
// sets the mode globals and the record, queues its script with ExpectDialog and then runs the
// dialog, which plays the script before it returns. Each dialog reports changes through an array
// of flags, one per field, so tests compare the whole array and also notice a flag set by mistake.
// The terrain's range and the choice to propose it are passed in by the fixture's Run.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kRange = 7,
    kFirst = 11,
    kFinal = 13,
    kStep = 15,
    kLineType = 16,
    kPen = 18,
    kPenPicker = 19,
    kShow2D = 21,
    kShow3D = 23,
    kEveryLabel = 26,
    kEvery = 27,
    kEverySpin = 28,
    kMainPen = 30,
    kMainPenPicker = 31,
    kMainLines = 33,
    kLayer = 36,
};

// Copies the byte flags into ints, so that they compare directly with the lists built by Set. The
// caller must pass the true length of the array, as nothing here can check it.
std::vector<int> FlagsOf(const UInt8* flags, size_t count)
{
    return std::vector<int>(flags, flags + count);
}

// The flags with those of the ids given set.
std::vector<int> Set(std::initializer_list<int> ids, size_t count = kContourLineFlagCount)
{
    std::vector<int> flags(count, 0);
    // The ids index the vector unchecked, so each must lie below count. Set({0, 1}) gives ones in
    // the first two places and zeros in the rest.
    for (int id : ids) flags[size_t(id)] = 1;
    return flags;
}

class ContourLineDialogsTest : public HostTest {
protected:
    // Starts in mode 2, which the dialogs head with "Creation". The record's range of 105 to 120
    // lies strictly inside the 100 to 130 that Run passes by default, so a test can tell the
    // record's altitudes from the terrain's.
    ContourLineDialogsTest()
    {
        gSettingsMode = 2;
        gAppData->gEditedElementCount = 0;
        contourLayer = CreateLayer("Contours");
        record.SetDefaults();
        record.minLevel = 105.0;
        record.maxLevel = 120.0;
    }
    // googletest calls TearDown before the destructor, so the leak check runs while the fixture's
    // members still exist.
    void TearDown() override { ExpectNoLeaks(); }
    ~ContourLineDialogsTest() override
    {
        // These globals outlive the fixture, so a mode or count set by one test would otherwise
        // reach the next.
        gSettingsMode = 0;
        gAppData->gEditedElementCount = 0;
    }

    // Runs the dialog on the fixture's record and data. With useRange 1 the altitudes open with
    // the terrain's range, with 0 they open with the record's own; the limits on typed values come
    // from minZ and maxZ in both cases.
    bool Run(UInt8 useRange, double minZ = 100.0, double maxZ = 130.0)
    {
        return RunContourLineSettingsDialog(data, &record, &minZ, &maxZ, useRange);
    }
    std::vector<int> Flags() const { return FlagsOf(data.changed, kContourLineFlagCount); }

    ContourLineSettings record;
    ContourLineDialogData data;
    Int32 contourLayer = 0;
};

TEST_F(ContourLineDialogsTest, CreationProposesTheTerrainsRangeAndHoldsTheAltitudesToIt)
{
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Contour line settings", 360, 538);
        ExpectTexts(d, {{kHeader, "Creation"},
                        {kRange, "Terrain min: 100     max: 130"},
                        {"primary-label", "Primary Contour lines"},
                        {"first-altitude-label", "First altitude:"},
                        {"final-altitude-label", "Final altitude:"},
                        {"equidistance-label", "Equidistance:"},
                        {"secondary-label", "Secondary Contour lines"},
                        {kEveryLabel, "Step"}});
        // The record holds 105 and 120, so 100 and 130 can only have come from the range passed to
        // Run.
        EXPECT_EQ(d.Real(kFirst), 100.0);
        EXPECT_EQ(d.Real(kFinal), 130.0);
        EXPECT_EQ(d.Real(kStep), 1.0);
        EXPECT_EQ(d.Value(kLineType), 1);
        EXPECT_EQ(d.Value(kPen), 8);
        EXPECT_EQ(d.Value(kPenPicker), 8);
        EXPECT_EQ(d.Value(kShow2D), 1);
        EXPECT_EQ(d.Value(kShow3D), 1);
        EXPECT_EQ(d.Value(kMainLines), 0);
        EXPECT_EQ(d.Value(kEvery), 5);
        EXPECT_EQ(d.Value(kMainPen), 54);
        EXPECT_EQ(d.Value(kMainPenPicker), 54);
        EXPECT_EQ(d.Value(kLayer), 1);
        ExpectControls(d, {{kLineType, APIUserControlType_LineType},
                           {kPenPicker, APIUserControlType_Pen},
                           {kMainPenPicker, APIUserControlType_Pen},
                           {kLayer, APIUserControlType_Layer}});
        // The secondary-line group follows its switch.
        for (Int16 item = 26; item <= 31; ++item) EXPECT_FALSE(d.Enabled(item)) << item;
        // Items 26 to 31 are the step between main lines and their pen. They must follow the
        // switch both ways at once, without waiting for OK.
        d.Check(kMainLines, true);
        for (Int16 item = 26; item <= 31; ++item) EXPECT_TRUE(d.Enabled(item)) << item;
        d.Check(kMainLines, false);
        EXPECT_FALSE(d.Enabled(kEvery));

        // A value outside the range is pulled to the nearest limit as soon as it is typed: 90
        // becomes 100, and 200 below becomes 130.
        d.Type(kFirst, 90.0);
        EXPECT_EQ(d.Real(kFirst), 100.0);
        d.Type(kFinal, 200.0);
        EXPECT_EQ(d.Real(kFinal), 130.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(1));
    // The proposal counts as the user's choice.
    EXPECT_EQ(Flags(), Set({0, 1}));
    EXPECT_EQ(record.minLevel, 100.0);
    EXPECT_EQ(record.maxLevel, 130.0);
}

TEST_F(ContourLineDialogsTest, AnExistingObjectShowsItsOwnAltitudesWithinTheTerrainsRange)
{
    gSettingsMode = 3;
    gAppData->gEditedElementCount = 1;
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kHeader), "Editing 1 entities");
        // The text shows the object's own 105 and 120, although the limits are still the 100 and
        // 130 of Run: typing 50 below gives 100, not 105.
        EXPECT_EQ(d.Text(kRange), "Terrain min: 105     max: 120");
        EXPECT_EQ(d.Real(kFirst), 105.0);
        EXPECT_EQ(d.Real(kFinal), 120.0);
        d.Type(kFirst, 50.0);
        EXPECT_EQ(d.Real(kFirst), 100.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(0));
    // Only the first altitude moved, from 105 to 100. The final one stayed at 120, so flag 1 is
    // clear.
    EXPECT_EQ(Flags(), Set({0}));
    EXPECT_EQ(record.minLevel, 100.0);
}

TEST_F(ContourLineDialogsTest, WithoutATerrainTheAltitudesAreFree)
{
    // The defaults are edited without a terrain: its range is 0 to 0.
    gSettingsMode = 1;
    record.SetDefaults();
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kHeader), "Default");
        // The range given is 0 to 0, so the 30 here is the record's default final altitude.
        EXPECT_EQ(d.Text(kRange), "Terrain min: 0     max: 30");
        EXPECT_EQ(d.Real(kFinal), 30.0);
        // An empty range sets no limits. If 0 to 0 were applied as one, both typed values would
        // end up as 0.
        d.Type(kFinal, 250.0);
        d.Type(kFirst, -12.5);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(0, 0.0, 0.0));
    EXPECT_EQ(Flags(), Set({0, 1}));
    EXPECT_EQ(record.minLevel, -12.5);
    EXPECT_EQ(record.maxLevel, 250.0);
}

TEST_F(ContourLineDialogsTest, AFirstAltitudeAboveTheFinalOneIsExchangedAtOnce)
{
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        // The record opens with 105 and 120. Typing 125 as the first altitude gives the pair 125
        // and 120, which is swapped to 120 and 125.
        d.Type(kFirst, 125.0);
        EXPECT_EQ(d.Real(kFirst), 120.0);
        EXPECT_EQ(d.Real(kFinal), 125.0);
        // The swap works from the other side too: 120 and 101 become 101 and 120.
        d.Type(kFinal, 101.0);
        EXPECT_EQ(d.Real(kFirst), 101.0);
        EXPECT_EQ(d.Real(kFinal), 120.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(0));
    EXPECT_EQ(record.minLevel, 101.0);
    EXPECT_EQ(record.maxLevel, 120.0);
    // Flags compare the end state with the record, so the final altitude, back at 120 after two
    // swaps, counts as unchanged.
    EXPECT_EQ(Flags(), Set({0}));
}

TEST_F(ContourLineDialogsTest, OkWritesEachChangedFieldWithItsFlag)
{
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Type(kStep, 0.5);
        d.Pick(kLineType, 4);
        d.Pick(kPenPicker, 12);
        EXPECT_EQ(d.Value(kPen), 12);
        d.Check(kShow2D, false);
        // The switch goes on first, because kEvery and kMainPen belong to the group that is
        // disabled while it is off.
        d.Check(kMainLines, true);
        d.Type(kEvery, 10);
        d.Type(kMainPen, 33);
        EXPECT_EQ(d.Value(kMainPenPicker), 33);
        d.Pick(kLayer, contourLayer);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(0));
    // Eight fields were edited and eight flags are set. The altitudes, 0 and 1, were left alone,
    // and so was flag 7, which belongs to show3D.
    EXPECT_EQ(Flags(), Set({2, 3, 4, 5, 6, 9, 10, 11}));
    EXPECT_EQ(record.step, 0.5);
    EXPECT_EQ(record.lineType, 4);
    EXPECT_EQ(record.pen, 12);
    EXPECT_EQ(record.show2D, 0);
    EXPECT_EQ(record.mainLines, 1);
    EXPECT_EQ(record.mainEvery, 10);
    EXPECT_EQ(record.mainPen, 33);
    EXPECT_EQ(record.layer, contourLayer);
    // What the dialog does not show stays.
    EXPECT_EQ(record.show3D, 1);
    EXPECT_EQ(record.depthPen, 4);
    EXPECT_EQ(record.meanLevel, 20.0);
    EXPECT_EQ(data.header.dialogId, 0);
}

TEST_F(ContourLineDialogsTest, OkWithoutChangesSetsNoFlag)
{
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [](sim::DialogDriver& d) {
        // The step really changes to 2 before it returns to within 0.00000001 of 1, so the test
        // covers the comparison at OK and not just an untouched item.
        d.Type(kStep, 2.0);
        d.Type(kStep, 1.00000001);  // closer than the tolerance
        d.Type(kPen, 9);
        d.Type(kPen, 8);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(0));
    EXPECT_EQ(Flags(), Set({}));
    // An exact comparison: a difference below the tolerance leaves the stored value as it was
    // instead of replacing it with 1.00000001.
    EXPECT_EQ(record.step, 1.0);
}

TEST_F(ContourLineDialogsTest, CancelChangesNothing)
{
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Type(kFirst, 110.0);
        d.Type(kStep, 3.0);
        d.Pick(kLayer, contourLayer);
        d.Check(kMainLines, true);
        d.Click(kCancel);
    });
    // Set beforehand to show that a cancelled run clears the flag itself and does not merely leave
    // it at its initial value.
    data.header.resultFlag = 1;
    EXPECT_FALSE(Run(1));
    EXPECT_EQ(Flags(), Set({}));
    EXPECT_EQ(data.header.resultFlag, 0);
    // Neither the typed 110 nor the 100 proposed through Run(1) may reach the record.
    EXPECT_EQ(record.minLevel, 105.0);
    EXPECT_EQ(record.step, 1.0);
    EXPECT_EQ(record.layer, 1);
    EXPECT_EQ(record.mainLines, 0);
}

TEST_F(ContourLineDialogsTest, SeveralObjectsShareOnlyWhatTheyCan)
{
    gSettingsMode = 3;
    gAppData->gEditedElementCount = 2;
    // With the switch on, the secondary group would normally be enabled. This shows that kEvery
    // and its neighbours are disabled because two objects are edited, while the main pen stays
    // available.
    record.mainLines = 1;
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [&](sim::DialogDriver& d) {
        for (Int16 item : {kFirst, kFinal, kStep, kMainLines, kEveryLabel, kEvery, kEverySpin})
            EXPECT_FALSE(d.Enabled(item)) << item;
        for (Int16 item :
             {kLineType, kPen, kPenPicker, kShow2D, kShow3D, kMainPen, kMainPenPicker, kLayer})
            EXPECT_TRUE(d.Enabled(item)) << item;
        d.Check(kShow3D, false);
        d.Click(kOk);
    });
    // The range proposed in the disabled items is no choice of the user's.
    EXPECT_TRUE(Run(1));
    // Run(1) proposes 100 and 130 against the record's 105 and 120, yet only show3D is flagged:
    // values in disabled items are not taken back.
    EXPECT_EQ(Flags(), Set({7}));
    EXPECT_EQ(record.minLevel, 105.0);
    EXPECT_EQ(record.maxLevel, 120.0);
}

TEST_F(ContourLineDialogsTest, ALockedLayerRefusedKeepsTheDialogOpen)
{
    host.Elements().SetLayerFlags(contourLayer, API_LayerFlag_Locked);
    host.UI().ExpectDialog(kContourLineSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, contourLayer);
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Pick(kLayer, 1);
        d.Click(kOk);
    });
    // The answer must be waiting before the run, since the alert appears during the script's first
    // OK. Only that OK raises it; the second finds layer 1 chosen again.
    host.UI().ExpectAlert(2);
    EXPECT_TRUE(Run(0));
    EXPECT_EQ(Flags(), Set({}));
}

// ---------------------------------------------------------------------------
// The altitude dialog.

enum : Int16 {
    // These ids hold for the altitude dialog alone. The same numbers name other items in the
    // contour-lines dialog: 13 is a pen picker here and the final altitude there.
    kAltHeader = 3,
    kAltitude = 8,
    kPointPen = 12,
    kPointPenPicker = 13,
    kConstraintPen = 17,
    kConstraintPenPicker = 18,
    kConstraintLineType = 19,
    kAltLayer = 22,
};

TEST_F(ContourLineDialogsTest, AltitudeDialogShowsAndWritesBackItsRecord)
{
    // One record passes through all three runs below, so each run starts from what the one before
    // it wrote.
    ContourInputSettings input;
    input.altitude = 12.5;
    input.pointPen = 4;
    input.constraintPen = 64;
    input.constraintLineType = 1;
    input.layer = 1;
    ContourLineAltitudeDialogData altitude;
    host.UI().ExpectDialog(kContourLineAltitudeDialogId, [&](sim::DialogDriver& d) {
        ExpectFrame(d, "Contour line settings", 350, 334);
        ExpectTexts(d, {{kAltHeader, "Creation"},
                        {"altitudes-label", "Contour Line altitudes"},
                        {"altitude-label", "Altitude:"},
                        {"points-label", "Points"},
                        {"constraints-label", "Constraints"}});
        EXPECT_EQ(d.Real(kAltitude), 12.5);
        EXPECT_EQ(d.Value(kPointPen), 4);
        EXPECT_EQ(d.Value(kPointPenPicker), 4);
        EXPECT_EQ(d.Value(kConstraintPen), 64);
        EXPECT_EQ(d.Value(kConstraintPenPicker), 64);
        EXPECT_EQ(d.Value(kConstraintLineType), 1);
        EXPECT_EQ(d.Value(kAltLayer), 1);
        ExpectControls(d, {{kConstraintLineType, APIUserControlType_LineType},
                           {kAltLayer, APIUserControlType_Layer}});

        // The difference of 0.00000001 counts as no change, so the altitude is neither flagged nor
        // rewritten and the record still holds exactly 12.5.
        d.Type(kAltitude, 12.50000001);  // within the tolerance
        d.Type(kPointPen, 7);
        EXPECT_EQ(d.Value(kPointPenPicker), 7);
        d.Pick(kConstraintPenPicker, 20);
        EXPECT_EQ(d.Value(kConstraintPen), 20);
        d.Pick(kAltLayer, contourLayer);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunContourLineAltitudeDialog(altitude, &input));
    EXPECT_EQ(FlagsOf(altitude.changed, kContourInputFlagCount),
              Set({kContourInputPointPen, kContourInputConstraintPen, kContourInputLayer},
                  kContourInputFlagCount));
    EXPECT_EQ(input.altitude, 12.5);
    EXPECT_EQ(input.pointPen, 7);
    EXPECT_EQ(input.constraintPen, 20);
    EXPECT_EQ(input.constraintLineType, 1);
    EXPECT_EQ(input.layer, contourLayer);

    // The altitude and the line type with their flags; then Cancel.
    ContourLineAltitudeDialogData second;
    // The second run edits just the two fields the first left unflagged. Together the runs cover
    // all five fields, and the fresh data keeps the first run's flags out of the result.
    host.UI().ExpectDialog(kContourLineAltitudeDialogId, [](sim::DialogDriver& d) {
        d.Type(kAltitude, 13.0);
        d.Pick(kConstraintLineType, 3);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunContourLineAltitudeDialog(second, &input));
    EXPECT_EQ(FlagsOf(second.changed, kContourInputFlagCount),
              Set({kContourInputAltitude, kContourInputLineType}, kContourInputFlagCount));
    EXPECT_EQ(input.altitude, 13.0);
    EXPECT_EQ(input.constraintLineType, 3);

    ContourLineAltitudeDialogData cancelled;
    host.UI().ExpectDialog(kContourLineAltitudeDialogId, [](sim::DialogDriver& d) {
        d.Type(kAltitude, 99.0);
        d.Type(kPointPen, 1);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunContourLineAltitudeDialog(cancelled, &input));
    EXPECT_EQ(FlagsOf(cancelled.changed, kContourInputFlagCount), Set({}, kContourInputFlagCount));
    // The record keeps the second run's 13 and the first run's pen 7, not the 99 and 1 typed
    // before Cancel.
    EXPECT_EQ(input.altitude, 13.0);
    EXPECT_EQ(input.pointPen, 7);
}

}  // namespace

}  // namespace LV_TEST_UNIT
