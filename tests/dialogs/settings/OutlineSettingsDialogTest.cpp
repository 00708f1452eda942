// The outline settings dialog driven as a user would, and its values as the
// outline tool takes them back.

#include "dialogs/settings/OutlineSettingsDialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Tests the outline dialog, which edits a settings record together with two search values, the
// corridor width and an angle, that the caller passes by pointer. The record is written back after
// OK, but the search type, corridor and angle come back in OutlineDialogData and the caller's own
// values stay as they were. The angle goes in as radians and comes back as degrees. Two flags,
// choice and lock, decide whether the search type and the search values can be edited. Each script
// is queued before the run because the dialog opens and closes inside that call.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kPolygonal = 8,
    kRectangular = 9,
    kCorridor = 13,
    kAngle = 15,
    kPen = 19,
    kPenPicker = 20,
    kLayer = 23,
    kId = 25,
};

// The outline tool's conversion of the confirmed degrees.
constexpr double kDegreesToRadians = 0.017453292519943295;

// Builds on the plain mode fixture and keeps its own record, because the outline dialog also needs
// the corridor and the angle. GoogleTest makes a new fixture for each test, so changes to these
// members do not carry over.
class OutlineSettingsDialogTest : public SettingsModeTest {
protected:
    OutlineSettingsDialogTest() : SettingsModeTest(2)
    {
        // A second layer, so that a pick can differ from the record's layer 1.
        outlineLayer = CreateLayer("Outline");
        record.SetDefaults();
    }

    // Copies the flag array into a vector so that a whole set can be compared at once.
    std::vector<int> Flags() const
    {
        return std::vector<int>(data.changed, data.changed + kOutlineFieldCount);
    }

    // Runs the dialog on the fixture's members and returns true for OK, false for Cancel. Tests
    // that loop over cases call RunOutlineSettingsDialog directly, with a fresh data block per
    // case.
    bool Run(UInt8 choice, UInt8 lock, UInt8 searchType)
    {
        return RunOutlineSettingsDialog(data, choice, lock, &record, &corridor, &angle, searchType);
    }

    OutlineSettings record;
    OutlineDialogData data;
    double corridor = 4.0;
    double angle = M_PI / 6;
    Int32 outlineLayer = 0;
};

TEST_F(OutlineSettingsDialogTest, OpensWithTheRecordTheSearchValuesAndItsTexts)
{
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Outline settings", 350, 488);
        EXPECT_EQ(d.Text(kOk), "OK");
        EXPECT_EQ(d.Text(kCancel), "Cancel");
        EXPECT_EQ(d.Text(kHeader), "Creation");
        EXPECT_EQ(d.Text(ItemNamed(d, "search-type-label")), "Search Type");
        EXPECT_EQ(d.Text(ItemNamed(d, "corridor-label")), "Search corridor settings");
        EXPECT_EQ(d.Text(ItemNamed(d, "showing-label")), "Outline Showing");
        EXPECT_EQ(d.Text(ItemNamed(d, "id-label")), "ID:");
        EXPECT_EQ(d.Item(kPolygonal).image, 32503);
        EXPECT_EQ(d.Item(kRectangular).image, 32504);
        // The search type passed in is rectangular, so that radio is the one set.
        EXPECT_EQ(d.Value(kPolygonal), 0);
        EXPECT_EQ(d.Value(kRectangular), 1);
        EXPECT_EQ(d.Real(kCorridor), 4.0);
        // M_PI / 6 turned into degrees in double precision lands just below 30. The dialog has to
        // hand on this exact value, since rounding it to 30 could change the angle of an outline
        // nobody edited.
        EXPECT_EQ(d.Real(kAngle), 29.999999999999996);
        EXPECT_EQ(d.Value(kPen), 13);
        EXPECT_EQ(d.Value(kPenPicker), 13);
        EXPECT_EQ(d.Value(kLayer), 1);
        EXPECT_EQ(d.Text(kId), "OUTLINE");
        ExpectControls(d,
                       {{kPenPicker, APIUserControlType_Pen}, {kLayer, APIUserControlType_Layer}});
        d.Click(kCancel);
    });
    EXPECT_FALSE(Run(1, 0, kOutlineSearchRectangular));
}

TEST_F(OutlineSettingsDialogTest, ChoiceAndLockFlagsDecideWhatCanBeEdited)
{
    struct Case {
        UInt8 choice;
        UInt8 lock;
        bool radios;
        bool values;
    };
    // The lock holds only while the search type cannot be chosen.
    const Case cases[] = {
        {1, 0, true, true},
        {1, 1, true, true},
        {0, 0, false, true},
        {0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "choice " << int(c.choice) << " lock " << int(c.lock));
        // New for each case, so that values left by the previous run cannot satisfy the checks.
        OutlineDialogData run;
        host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
            EXPECT_EQ(d.Enabled(kPolygonal), c.radios);
            EXPECT_EQ(d.Enabled(kRectangular), c.radios);
            EXPECT_EQ(d.Enabled(kCorridor), c.values);
            EXPECT_EQ(d.Enabled(kAngle), c.values);
            // Pen, layer and ID stay open in all four cases; the two flags concern the search part
            // alone.
            EXPECT_TRUE(d.Enabled(kPen));
            EXPECT_TRUE(d.Enabled(kLayer));
            EXPECT_TRUE(d.Enabled(kId));
            d.Click(kOk);
        });
        EXPECT_TRUE(RunOutlineSettingsDialog(run, c.choice, c.lock, &record, &corridor, &angle,
                                             kOutlineSearchPolygonal));
        EXPECT_EQ(run.choiceFlag, c.choice);
        EXPECT_EQ(run.lockFlag, c.lock);
        // Values that cannot be edited come back as they went in.
        EXPECT_EQ(run.searchType, kOutlineSearchPolygonal);
        EXPECT_EQ(run.corridor, 4.0);
        // Compared without a tolerance: the round trip from radians to degrees and back must not
        // move the angle by even one bit.
        EXPECT_EQ(run.angle * kDegreesToRadians, M_PI / 6);
    }
}

TEST_F(OutlineSettingsDialogTest, SearchTypeShownAndReturnedWhetherOrNotItCanBeChosen)
{
    // With choice 0 the radios are greyed, yet they must show the type passed in and return it.
    // All four combinations are run.
    for (UInt8 choice : {UInt8(0), UInt8(1)}) {
        for (UInt8 type : {kOutlineSearchRectangular, kOutlineSearchPolygonal}) {
            SCOPED_TRACE(testing::Message() << "choice " << int(choice) << " type " << int(type));
            OutlineDialogData run;
            host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
                EXPECT_EQ(d.Value(kPolygonal), type == kOutlineSearchPolygonal ? 1 : 0);
                EXPECT_EQ(d.Value(kRectangular), type == kOutlineSearchPolygonal ? 0 : 1);
                d.Click(kOk);
            });
            EXPECT_TRUE(RunOutlineSettingsDialog(run, choice, 0, &record, &corridor, &angle, type));
            EXPECT_EQ(run.searchType, type);
        }
    }
}

TEST_F(OutlineSettingsDialogTest, ChosenSearchTypeComesBack)
{
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [](sim::DialogDriver& d) {
        // The dialog opens as polygonal, so this also shows the two radios excluding each other.
        d.Choose(kRectangular);
        EXPECT_EQ(d.Value(kPolygonal), 0);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(1, 0, kOutlineSearchPolygonal));
    EXPECT_EQ(data.searchType, kOutlineSearchRectangular);
}

TEST_F(OutlineSettingsDialogTest, AngleComesBackInDegreesAndConvertsBackExactly)
{
    struct Case {
        double typed;  // NAN: left as shown
        double degrees;
        double radians;
    };
    // Typing 400 is held at 360, which converts to 2 * M_PI. The first row keeps the unrounded
    // degrees, while a typed 30 comes back as exactly 30.
    const Case cases[] = {
        {NAN, 29.999999999999996, M_PI / 6},
        {30.0, 30.0, M_PI / 6},
        {45.0, 45.0, M_PI / 4},
        {400.0, 360.0, 2 * M_PI},  // held within the edit's range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        OutlineDialogData run;
        host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
            // NAN compares unequal to everything, itself included, so the marker has to be tested
            // with isnan.
            if (!std::isnan(c.typed)) d.Type(kAngle, c.typed);
            d.Click(kOk);
        });
        EXPECT_TRUE(RunOutlineSettingsDialog(run, 1, 0, &record, &corridor, &angle,
                                             kOutlineSearchPolygonal));
        EXPECT_EQ(run.angle, c.degrees);
        // A few units in the last place are allowed here, because a typed number of degrees need
        // not convert to exactly the same double as the M_PI expression.
        EXPECT_DOUBLE_EQ(run.angle * kDegreesToRadians, c.radians);
    }
    EXPECT_EQ(angle, M_PI / 6);  // the caller's value is only read
}

TEST_F(OutlineSettingsDialogTest, CorridorWidthComesBackAsConfirmed)
{
    // The tool keeps a half width; it hands the dialog the whole width and
    // halves what comes back, so an unchanged proposal keeps the corridor.
    const double halfWidth = 2.75;
    struct Case {
        double typed;  // 0: left as shown
        double width;
    };
    // The opening width is 2 * 2.75 = 5.5. A typed 0.001 is raised to 0.01, the smallest width the
    // edit accepts.
    const Case cases[] = {{0, 5.5}, {8.0, 8.0}, {0.001, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const double width = 2 * halfWidth;
        OutlineDialogData run;
        host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
            EXPECT_EQ(d.Real(kCorridor), 5.5);
            if (c.typed != 0) d.Type(kCorridor, c.typed);
            d.Click(kOk);
        });
        // Choice 0 with lock 0 leaves the corridor open to typing although the search type is
        // fixed.
        EXPECT_TRUE(
            RunOutlineSettingsDialog(run, 0, 0, &record, &width, &angle, kOutlineSearchPolygonal));
        EXPECT_EQ(run.corridor, c.width);
        if (c.typed == 0) {
            // Doubling and halving are exact in binary floating point, so an untouched corridor
            // can be compared for equality.
            EXPECT_EQ(run.corridor / 2, halfWidth);
        }
    }
}

TEST_F(OutlineSettingsDialogTest, OkWritesBackOnlyPenLayerAndIdWithTheirFlags)
{
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
        // The pen is set twice, by number and then by picker, to cover both directions of the
        // link; the later 9 is what gets stored.
        d.Type(kPen, 7);
        EXPECT_EQ(d.Value(kPenPicker), 7);
        d.Pick(kPenPicker, 9);
        EXPECT_EQ(d.Value(kPen), 9);
        d.Pick(kLayer, outlineLayer);
        // Must count as a change, so names are compared with regard to case.
        d.Type(kId, "outline");  // a change of letter case
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(1, 0, kOutlineSearchPolygonal));
    // Three edited fields, three flags set. The four zeros between them match the four fields
    // checked below as untouched.
    EXPECT_EQ(Flags(), (std::vector<int>{1, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(record.pen, 9);
    EXPECT_EQ(record.layer, outlineLayer);
    EXPECT_EQ(Utf8(record.name), "outline");
    // Fields the dialog does not show stay as they were.
    EXPECT_EQ(record.fillPen, 13);
    EXPECT_EQ(record.fillBackgroundPen, 0);
    EXPECT_EQ(record.fill, 65);
    EXPECT_EQ(record.lineType, 1);
    EXPECT_EQ(data.header.dialogId, 0);
}

TEST_F(OutlineSettingsDialogTest, OkWithoutChangesSetsNoFlag)
{
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [](sim::DialogDriver& d) {
        // Goes to 40 and back to the stored 13. The flags tell whether the confirmed value differs
        // from the record, not whether an item was touched.
        d.Type(kPen, 40);
        d.Type(kPen, 13);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(1, 0, kOutlineSearchPolygonal));
    EXPECT_EQ(Flags(), (std::vector<int>(kOutlineFieldCount, 0)));
    EXPECT_EQ(Utf8(record.name), "OUTLINE");
}

TEST_F(OutlineSettingsDialogTest, CancelChangesNothing)
{
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Type(kPen, 100);
        d.Pick(kLayer, outlineLayer);
        d.Type(kId, "changed");
        d.Choose(kRectangular);
        d.Click(kCancel);
    });
    // Set beforehand so that the 0 checked after Cancel shows that the run itself cleared it.
    data.header.resultFlag = 1;
    EXPECT_FALSE(Run(1, 0, kOutlineSearchPolygonal));
    EXPECT_EQ(Flags(), (std::vector<int>(kOutlineFieldCount, 0)));
    EXPECT_EQ(data.header.resultFlag, 0);
    // The rectangular choice is dropped as well; the data still holds the type that was passed in.
    EXPECT_EQ(data.searchType, kOutlineSearchPolygonal);
    EXPECT_EQ(record.pen, 13);
    EXPECT_EQ(record.layer, 1);
    EXPECT_EQ(Utf8(record.name), "OUTLINE");
}

TEST_F(OutlineSettingsDialogTest, LockedLayerRefusedKeepsTheDialogOpen)
{
    // The layer has to be locked before the dialog runs, as the first OK is where it matters.
    host.Elements().SetLayerFlags(outlineLayer, API_LayerFlag_Locked);
    host.UI().ExpectDialog(kOutlineSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, outlineLayer);
        d.Click(kOk);
        // The first OK must not close the dialog. The user goes back to layer 1 and confirms
        // again, which is why the run still returns true.
        EXPECT_FALSE(d.Closed());
        d.Pick(kLayer, 1);
        d.Click(kOk);
    });
    // Queued before the run because the alert comes up while the dialog is open.
    host.UI().ExpectAlert(2);
    EXPECT_TRUE(Run(1, 0, kOutlineSearchPolygonal));
    // Layer 1 is what the record held at the start, so the detour over the locked layer leaves no
    // flag.
    EXPECT_EQ(Flags(), (std::vector<int>(kOutlineFieldCount, 0)));
    EXPECT_EQ(record.layer, 1);
}

TEST_F(OutlineSettingsDialogTest, NoRecordOpensNothing)
{
    // Without a record the call returns false before a dialog is opened, so no script is queued
    // here.
    EXPECT_FALSE(RunOutlineSettingsDialog(data, 1, 0, nullptr, &corridor, &angle, 1));
    EXPECT_EQ(host.UI().LastDialog(), nullptr);
}

}  // namespace

}  // namespace LV_TEST_UNIT
