// The spot height settings dialog driven as a user would.

#include "dialogs/settings/SpotHeightSettingsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "params/PlacedObjectParams.h"

namespace LV_TEST_UNIT {

namespace {

// Item ids of the dialog. The eight symbols have consecutive ids, so type n is item 7 + n: type 3
// is item 10 and type 8 is item 15.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kSymbol1 = 8,
    kSymbol3 = 10,
    kSymbol8 = 15,
    kSize = 17,
    kTextPen = 19,
    kTextPenPicker = 20,
    kAngle = 22,
    kMarkerPen = 24,
    kMarkerPenPicker = 25,
    kActive = 26,
    kActivePicture = 27,
    kTextSize = 33,
    kItalic = 35,
    kShows = 36,
    kLayer = 39,
};

class SpotHeightSettingsDialogTest : public SettingsModeTest {
protected:
    // The record's font is the name GetDefaultFontName delivers, so the tests do not depend on a
    // fixed font.
    SpotHeightSettingsDialogTest() : SettingsModeTest(2)
    {
        TQ_String font;
        GetDefaultFontName(font);
        record.SetDefaults(font);
    }

    // Registers the steps and then opens the dialog, in that order, because the steps run during
    // the call and have to close the dialog. The defaults stand for placing point markers, the
    // mode in which the shown values can be chosen.
    bool Run(std::function<void(sim::DialogDriver&)> steps, bool level = false,
             bool editing = false, bool pointOnly = false)
    {
        host.UI().ExpectDialog(kSpotHeightSettingsDialogId, std::move(steps));
        return RunSpotHeightSettingsDialog(data, &record, level, editing, pointOnly);
    }

    MarkerSettings record;
    SpotHeightDialogData data;
};

TEST_F(SpotHeightSettingsDialogTest, ShowsTheRecordAndOkWithoutChangesChangesNothing)
{
    record.type = 3;
    record.textAngle = 0.5;
    record.showCode = 1;
    record.showLevel = 1;
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kSymbol3), 1);
        EXPECT_EQ(d.Value(kSymbol1), 0);
        EXPECT_DOUBLE_EQ(d.Real(kSize), 3.0);
        // The record holds the angle in radians and the dialog shows degrees: 0.5 * 180 / pi is
        // about 28.648.
        EXPECT_NEAR(d.Real(kAngle), 28.64788975654116, 1e-9);
        EXPECT_EQ(d.Value(kTextPen), 1);
        EXPECT_EQ(d.Value(kTextPenPicker), 1);
        EXPECT_EQ(d.Value(kActive), 1);
        EXPECT_EQ(d.Value(kShows), 4);  // altitude, code
        EXPECT_TRUE(d.Enabled(kShows));
        d.Click(kOk);
    }));
    // The angle went to degrees and back without being flagged, so rounding in the conversion must
    // not count as a change.
    EXPECT_TRUE(ChangedFields(data).empty());
}

TEST_F(SpotHeightSettingsDialogTest, EveryItemGoesBackIntoItsFieldWithItsFlag)
{
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        d.Choose(kSymbol8);
        d.Type(kSize, 4.5);
        d.Type(kTextPen, Int32(9));
        d.Type(kAngle, 90.0);
        d.Pick(kMarkerPenPicker, 12);
        d.Type(kTextSize, 3.5);
        d.Check(kItalic, true);
        // The marker starts as active, so one click on the picture turns it off.
        d.Click(kActivePicture);  // the picture toggles the check box
        // One popup entry stands for three fields. Entry 6 switches the code and the comment on
        // and the level off, so all three differ from the defaults and are flagged as 10, 11 and
        // 12.
        d.Select(kShows, 6);      // code, comment
        d.Click(kOk);
    }));
    EXPECT_EQ(record.type, 8);
    EXPECT_DOUBLE_EQ(record.size, 4.5);
    EXPECT_EQ(record.textPen, 9);
    // The typed degrees are stored as radians: 90 gives about 1.5708.
    EXPECT_DOUBLE_EQ(record.textAngle, 90.0 * 0.017453292519943295);
    EXPECT_EQ(record.markerPen, 12);
    EXPECT_DOUBLE_EQ(record.textSize, 3.5);
    EXPECT_EQ(record.italic, 1);
    EXPECT_EQ(record.active, 0);
    EXPECT_EQ(record.showLevel, 0);
    EXPECT_EQ(record.showCode, 1);
    EXPECT_EQ(record.showComment, 1);
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 15}));
}

TEST_F(SpotHeightSettingsDialogTest, TheShownValuesFollowTheMode)
{
    struct Case {
        const char* what;
        bool level, editing, pointOnly;
        bool enabled;
        // The popup entry expected at opening: 2 is the code alone, 1 the level alone.
        Int32 entry;
        // A record that shows nothing has no entry of its own, so OK may change it without any
        // edit. With the popup on "code", OK switches the code on and flags 11; for level markers
        // on a terrain it switches the level on and flags 10. While a level marker is edited,
        // nothing is written.
        std::vector<int> changed;  // after OK with nothing touched
    };
    // The record shows nothing: the popup starts on "code".
    const Case cases[] = {
        {"placing point markers", false, false, false, true, 2, {11}},
        {"level markers on a terrain", true, false, false, false, 1, {10}},
        {"editing a level marker", false, true, false, false, 2, {}},
        {"editing point markers", false, true, true, true, 2, {11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case, because the OK of the case before wrote its choice into the
        // record. The data is not reset: the empty list after the {10} of the second case shows
        // that the run clears old flags itself.
        record.showLevel = record.showCode = record.showComment = 0;
        EXPECT_TRUE(Run(
            [&c](sim::DialogDriver& d) {
                EXPECT_EQ(d.Enabled(kShows), c.enabled);
                EXPECT_EQ(d.Value(kShows), c.entry);
                d.Click(kOk);
            },
            c.level, c.editing, c.pointOnly));
        EXPECT_EQ(ChangedFields(data), c.changed);
    }
}

TEST_F(SpotHeightSettingsDialogTest, SymbolOutOfRangeShowsTheLastAndSmallAngleChangesStay)
{
    // The symbols run from 1 to 8. For 0 the dialog selects the eighth, and OK then writes 8 as a
    // change, which accounts for flag 2 below.
    record.type = 0;
    const double angle = record.textAngle;
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kSymbol8), 1);
        // 1e-7 degrees is about 1.7e-9 radians, too small a difference from the record's angle to
        // be written.
        d.Type(kAngle, 1e-7);
        d.Click(kOk);
    }));
    EXPECT_EQ(record.type, 8);
    EXPECT_DOUBLE_EQ(record.textAngle, angle);
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{2}));
}

TEST_F(SpotHeightSettingsDialogTest, CancelLeavesTheRecordAndEveryFlag)
{
    const MarkerSettings before = record;
    EXPECT_FALSE(Run([](sim::DialogDriver& d) {
        d.Type(kSize, 9.0);
        d.Type(kMarkerPen, Int32(4));
        // Typing the number moves the picker; the test of the items going back picks the marker
        // pen instead.
        EXPECT_EQ(d.Value(kMarkerPenPicker), 4);
        d.Click(kCancel);
    }));
    EXPECT_DOUBLE_EQ(record.size, before.size);
    EXPECT_EQ(record.markerPen, before.markerPen);
    EXPECT_TRUE(ChangedFields(data).empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
