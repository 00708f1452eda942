// The SOSI import results dialogs driven as a user would: counts, the
// offset, the import area, the locator choice, the KURVE filter, "Import
// again..." and the project offset taken at OK.

#include "dialogs/import/SosiResultsDialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "params/ProjectOffset.h"

namespace LV_TEST_UNIT {

namespace {

// Items of the terrain dialog; the import dialog's are one lower from 5 on.
enum : Int16 {
    // These are item numbers of the dialog resource, so a changed layout has to be followed here
    // by hand.
    kOk = 1,
    kCancel = 2,
    kPicture = 5,
    kRead = 8,
    kImported = 10,
    kSkipped = 12,
    kImportAgain = 15,
    kPreviousOffset = 17,
    kXMin = 20,
    kYMin = 21,
    kXMax = 24,
    kYMax = 25,
    kPictureLeft = 26,
    kPictureRight = 27,
    kLimited = 29,
    kAreaXMin = 31,
    // kKurveGroup to kEquidistance (40 to 47) is walked as one range by the test without KURVE
    // objects, so it takes in the unnamed 42, 44 and 46 as well.
    kAreaYMin = 33,
    kAreaXMax = 35,
    kAreaYMax = 37,
    kUseLocator = 38,
    kLocators = 39,
    kKurveGroup = 40,
    kKurveFilter = 41,
    kFirstAltitude = 43,
    kFinalAltitude = 45,
    kEquidistance = 47,
};

// Turns a terrain dialog item into the import dialog's: kOk stays 1, kRead goes from 8 to 7 and
// kUseLocator from 38 to 37. Items 4 and 5 would both give 4, and the import test looks its
// picture up by name instead.
Int16 Shifted(Int16 item)
{
    return item < 5 ? item : Int16(item - 1);
}

// Copies the popup's texts in order, so that one comparison covers their number, wording and
// sequence.
std::vector<std::string> Entries(const sim::DialogDriver& d, Int16 popup)
{
    std::vector<std::string> texts;
    for (const sim::PopupEntry& entry : d.Item(popup).entries) texts.push_back(entry.text);
    return texts;
}

// The id and the name end up joined in the popup as "A-1 - North"; x and y are the offset the
// import takes over when this locator is chosen.
SosiLocatorChoice Locator(const char* id, const char* name, double x, double y)
{
    SosiLocatorChoice locator;
    locator.referenceId = TQ_String(id);
    locator.name = TQ_String(name);
    locator.offsetX = x;
    locator.offsetY = y;
    return locator;
}

// Gives each test a file with a known extent, three KURVE objects and no locators. A test that
// wants locators fills the list and points data.locators at it. The dialog works on these members
// directly, which lets a handler look at file while the dialog is still open.
class SosiResultsDialogsTest : public HostTest {
protected:
    SosiResultsDialogsTest()
    {
        file.mode = SosiMode_Terrain;
        // The extent and the area are kept in the file's own coordinates. The dialog shows them
        // less the offset, so 1000 with an offset of -10 reads 1010.
        file.xMin = file.areaXMin = 1000.0;
        file.yMin = file.areaYMin = 5000.0;
        file.xMax = file.areaXMax = 1100.0;
        file.yMax = file.areaYMax = 5200.0;
        // Skipped is not stored but follows from these two: 1234567 - 1234000 = 567.
        file.pointsRead = 1234567;
        file.pointsKept = 1234000;
        kurve.count = 3;
        kurve.firstAltitude = 100.0;
        kurve.finalAltitude = 150.0;
        kurve.equidistance = 2.5;
        // data holds only a pointer, so a change confirmed in the dialog can be read from kurve
        // afterwards.
        data.kurve = &kurve;
        // The project offset is global. It is zeroed before and after each test, because a value
        // left behind would count as an offset already set and change what OK does.
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
    }
    ~SosiResultsDialogsTest() override
    {
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
    }

    SOSIFileCls file;
    SosiKurveFilter kurve;
    TQ_List<SosiLocatorChoice> locators;
    SosiResultsDialogData data;
};

// Covers the state at opening and then cancels, so the edits made at the end must not reach kurve.
TEST_F(SosiResultsDialogsTest, TerrainResultsOpenWithWholeCountsTheExtentAndTheKurveFilter)
{
    file.limitedImport = true;
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "SOSI File Import", 510, 613);
        EXPECT_EQ(d.Item(kPicture).image, 32501);
        ExpectTexts(d, {{"results-label", "Import results"},
                        {"read-label", "read:"},
                        {kImportAgain, "Import again..."},
                        {kPreviousOffset, "Use previous offset"},
                        {kUseLocator, "Use offset from Coordinate Locator object"},
                        {kKurveFilter, "KURVE altitude filter"}});
        // Counts are shown whole.
        ExpectTexts(d, {{kRead, "1234567"}, {kImported, "1234000"}, {kSkipped, "567"}});
        EXPECT_EQ(d.Real(kXMin), 1000.0);
        EXPECT_EQ(d.Real(kYMin), 5000.0);
        EXPECT_EQ(d.Real(kXMax), 1100.0);
        EXPECT_EQ(d.Real(kYMax), 5200.0);
        EXPECT_FALSE(d.Enabled(kXMax));
        EXPECT_FALSE(d.Enabled(kYMax));
        // The area edits start disabled even with the limited import on.
        EXPECT_EQ(d.Value(kLimited), 1);
        for (Int16 item : {kAreaXMin, kAreaYMin, kAreaXMax, kAreaYMax})
            EXPECT_FALSE(d.Enabled(item)) << item;
        // No locator anywhere.
        EXPECT_TRUE(d.Visible(kUseLocator));
        EXPECT_FALSE(d.Enabled(kUseLocator));
        EXPECT_FALSE(d.Enabled(kLocators));
        EXPECT_TRUE(d.Enabled(kXMin));
        // The KURVE group is offered, its values shown, the equidistance too.
        EXPECT_TRUE(d.Enabled(kKurveGroup));
        EXPECT_TRUE(d.Enabled(kKurveFilter));
        EXPECT_EQ(d.Value(kKurveFilter), 0);
        EXPECT_EQ(d.Real(kFirstAltitude), 100.0);
        EXPECT_EQ(d.Real(kFinalAltitude), 150.0);
        EXPECT_EQ(d.Real(kEquidistance), 2.5);
        // Items 42, 44 and 46 have no name here but are enabled and disabled together with the
        // three edits.
        for (Int16 item : {42, 43, 44, 45, 46, 47}) EXPECT_FALSE(d.Enabled(item)) << item;
        d.Check(kKurveFilter, true);
        for (Int16 item : {42, 43, 44, 45, 46, 47}) EXPECT_TRUE(d.Enabled(item)) << item;
        d.Type(kFirstAltitude, 90.0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainResultsDialog(data, &file));
    // The id is back to zero once the dialog has ended, also after Cancel.
    EXPECT_EQ(data.dialogId, 0);
    EXPECT_FALSE(file.readAgain);
    // The 90 typed before Cancel is dropped: altitudes are written back at OK, not while typing.
    EXPECT_EQ(kurve.firstAltitude, 100.0);
}

// Runs the dialog twice on the same data. The first OK must leave the untouched 2.5 alone, and the
// second must store a typed equidistance.
TEST_F(SosiResultsDialogsTest, OkWithTheFilterOnKeepsTheEquidistanceItHad)
{
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kKurveFilter, true);
        d.Type(kFirstAltitude, 110.0);
        d.Type(kFinalAltitude, 140.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_EQ(kurve.on, 1);
    EXPECT_EQ(kurve.firstAltitude, 110.0);
    EXPECT_EQ(kurve.finalAltitude, 140.0);
    EXPECT_EQ(kurve.equidistance, 2.5);

    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        // The first OK stored kurve.on, so the filter opens ticked and the edit can be typed into
        // without checking the box again.
        EXPECT_EQ(d.Value(kKurveFilter), 1);
        d.Type(kEquidistance, 5.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_EQ(kurve.equidistance, 5.0);
}

TEST_F(SosiResultsDialogsTest, KurveGroupStaysOffWithoutKurveObjects)
{
    kurve.count = 0;
    // The stored flag is on, yet the group stays disabled: a count of zero outweighs it.
    kurve.on = 1;
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        for (Int16 item = kKurveGroup; item <= kEquidistance; ++item)
            EXPECT_FALSE(d.Enabled(item)) << item;
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainResultsDialog(data, &file));
}

// Typing a minimum does not move the data; it sets the offset to the file's minimum less the typed
// value, and the other shown coordinates follow. The area edits are then checked against the
// shifted extent.
TEST_F(SosiResultsDialogsTest, TypedMinimumMovesTheOffsetAndTheAreaIsHeldInsideAndInOrder)
{
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [this](sim::DialogDriver& d) {
        d.Type(kXMin, 1010.0);
        // 1000 - 1010 = -10, and the maximum becomes 1100 + 10 = 1110. The area moves along
        // because it still equals the extent.
        EXPECT_EQ(file.offsetX, -10.0);
        EXPECT_EQ(d.Real(kXMax), 1110.0);
        EXPECT_EQ(d.Real(kAreaXMin), 1010.0);
        EXPECT_EQ(d.Real(kAreaXMax), 1110.0);
        d.Type(kYMin, 4000.0);
        // 5000 - 4000 = 1000, which takes the maximum from 5200 to 4200.
        EXPECT_EQ(file.offsetY, 1000.0);
        EXPECT_EQ(d.Real(kYMax), 4200.0);
        EXPECT_EQ(d.Real(kAreaYMax), 4200.0);
        d.Check(kLimited, true);
        EXPECT_TRUE(d.Enabled(kAreaXMin));
        EXPECT_EQ(d.Item(kPictureLeft).image, 32537);
        EXPECT_EQ(d.Item(kPictureRight).image, 32538);
        // A minimum above the maximum: the two change places.
        d.Type(kAreaXMax, 1050.0);
        // 1080 is above the maximum of 1050 just typed, so the pair becomes 1050 to 1080 rather
        // than being refused.
        d.Type(kAreaXMin, 1080.0);
        EXPECT_EQ(d.Real(kAreaXMin), 1050.0);
        EXPECT_EQ(d.Real(kAreaXMax), 1080.0);
        // Below the data's minimum: the minimum comes back.
        d.Type(kAreaXMin, 900.0);
        EXPECT_EQ(d.Real(kAreaXMin), 1010.0);
        d.Type(kAreaYMax, 9000.0);
        // Above the data's maximum the value is held at that maximum, 5200 - 1000 = 4200.
        EXPECT_EQ(d.Real(kAreaYMax), 4200.0);
        d.Type(kAreaYMin, 4100.0);
        // The area goes back into file coordinates as soon as it is typed, 4100 + 1000 = 5100,
        // without waiting for OK.
        EXPECT_EQ(file.areaYMin, 5100.0);
        d.Check(kLimited, false);
        EXPECT_FALSE(d.Enabled(kAreaXMin));
        EXPECT_EQ(d.Item(kPictureLeft).image, 32535);
        // Ticked once more so that the limited import is on when OK is clicked.
        d.Check(kLimited, true);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_TRUE(file.limitedImport);
    // Shown 1010 with the offset of -10 is 1000 in the file, and shown 1080 is 1070. In Y the
    // offset of 1000 turns 4200 into 5200.
    EXPECT_EQ(file.areaXMin, 1000.0);
    EXPECT_EQ(file.areaXMax, 1070.0);
    EXPECT_EQ(file.areaYMin, 5100.0);
    EXPECT_EQ(file.areaYMax, 5200.0);
    // The project had no offset: it takes the import's.
    EXPECT_EQ(gProjectOffsetX, -10.0);
    EXPECT_EQ(gProjectOffsetY, 1000.0);
}

// Three offsets compete here: the locator's, the file's at opening (3, 4) and the project's (7,
// 8). They all differ, so each check tells which one was taken.
TEST_F(SosiResultsDialogsTest, LocatorOffsetsAndTheOffsetToGoBackTo)
{
    // Position -1 appends, so A-1 becomes popup entry 1 and B-2 entry 2.
    locators.Insert(Locator("A-1", "North", 500.0, 4000.0), -1);
    locators.Insert(Locator("B-2", "South", 600.0, 4100.0), -1);
    data.locators = &locators;
    file.offsetX = 3.0;
    file.offsetY = 4.0;
    gProjectOffsetX = 7.0;
    gProjectOffsetY = 8.0;
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [this](sim::DialogDriver& d) {
        EXPECT_EQ(Entries(d, kLocators), (std::vector<std::string>{"A-1 - North", "B-2 - South"}));
        EXPECT_EQ(d.Value(kLocators), 1);
        // With locators present the box opens ticked and the first one is applied at once,
        // replacing the file's 3 and 4. The minimum then reads 1000 - 500 = 500.
        EXPECT_EQ(d.Value(kUseLocator), 1);
        EXPECT_TRUE(d.Enabled(kUseLocator));
        EXPECT_TRUE(d.Enabled(kLocators));
        for (Int16 item : {kPreviousOffset, kXMin, kYMin}) EXPECT_FALSE(d.Enabled(item)) << item;
        EXPECT_EQ(file.offsetX, 500.0);
        EXPECT_EQ(d.Real(kXMin), 500.0);
        d.Select(kLocators, 2);
        EXPECT_EQ(file.offsetY, 4100.0);
        // South's 4100 taken from the file's 5200.
        EXPECT_EQ(d.Real(kYMax), 1100.0);
        // Cleared, the box gives back the offset the dialog opened with.
        d.Check(kUseLocator, false);
        EXPECT_EQ(file.offsetX, 3.0);
        EXPECT_EQ(file.offsetY, 4.0);
        EXPECT_FALSE(d.Enabled(kLocators));
        EXPECT_TRUE(d.Enabled(kXMin));
        // ... or the project's after "Use previous offset".
        d.Click(kPreviousOffset);
        EXPECT_EQ(file.offsetX, 7.0);
        // 1000 - 7 = 993, the project's offset applied to the file's minimum.
        EXPECT_EQ(d.Real(kXMin), 993.0);
        d.Check(kUseLocator, true);
        // The popup is on its first entry again, although South was the last one chosen.
        EXPECT_EQ(d.Value(kLocators), 1);
        EXPECT_EQ(file.offsetX, 500.0);
        // What clearing the box returns to has changed: "Use previous offset" replaced the opening
        // 3 and 4 by 7 and 8.
        d.Check(kUseLocator, false);
        EXPECT_EQ(file.offsetX, 7.0);
        EXPECT_EQ(file.offsetY, 8.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiTerrainResultsDialog(data, &file));
}

// Runs the import dialog first for objects and then for a worksheet on the same data, so only the
// mode can account for the locator items disappearing.
TEST_F(SosiResultsDialogsTest, ImportResultsDialogHasNoKurveGroupAndHidesLocatorsForWorksheets)
{
    locators.Insert(Locator("A-1", "North", 500.0, 4000.0), -1);
    data.locators = &locators;
    // This dialog has no KURVE items and must run without filter data.
    data.kurve = nullptr;
    file.mode = SosiMode_Objects;
    host.UI().ExpectDialog(kSosiImportResultsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.State().height, 533);
        EXPECT_EQ(d.Item(ItemNamed(d, "picture")).image, 32453);
        EXPECT_EQ(d.Text(Shifted(6)), "Import results");
        EXPECT_EQ(d.Text(Shifted(kRead)), "1234567");
        EXPECT_EQ(d.Text(Shifted(kSkipped)), "567");
        EXPECT_EQ(d.Value(Shifted(kUseLocator)), 1);
        EXPECT_EQ(d.Real(Shifted(kXMin)), 500.0);
        d.Check(Shifted(kUseLocator), false);
        // Typing needs the locator cleared first, since the minimum edits are disabled while it is
        // in use. The new offset is 1000 - 900 = 100, so the maximum shows 1100 - 100 = 1000.
        d.Type(Shifted(kXMin), 900.0);
        EXPECT_EQ(d.Real(Shifted(kXMax)), 1000.0);
        d.Check(Shifted(kLimited), true);
        d.Type(Shifted(kAreaXMax), 950.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSosiImportResultsDialog(data, &file));
    EXPECT_EQ(file.offsetX, 100.0);
    // 950 as shown plus the offset of 100.
    EXPECT_EQ(file.areaXMax, 1050.0);
    EXPECT_TRUE(file.limitedImport);

    file.mode = SosiMode_Worksheet;
    host.UI().ExpectDialog(kSosiImportResultsDialogId, [](sim::DialogDriver& d) {
        EXPECT_FALSE(d.Visible(Shifted(kUseLocator)));
        EXPECT_FALSE(d.Visible(Shifted(kLocators)));
        // The locator list is still attached, but with its items hidden it no longer locks the
        // offset edits.
        EXPECT_TRUE(d.Enabled(Shifted(kXMin)));
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiImportResultsDialog(data, &file));
}

// "Import again..." ends the dialog with false, as Cancel does; readAgain is what lets the caller
// tell the two apart.
TEST_F(SosiResultsDialogsTest, ImportAgainClosesWithoutOkKeepingTheOffsetOnly)
{
    gProjectOffsetX = 0.0;
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        d.Type(kXMin, 0.0);
        d.Check(kLimited, true);
        d.Check(kKurveFilter, true);
        d.Type(kFirstAltitude, 120.0);
        d.Click(kImportAgain);
        // The button closes the dialog by itself, with no OK or Cancel after it.
        EXPECT_TRUE(d.Closed());
    });
    EXPECT_FALSE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_TRUE(file.readAgain);
    // 1000 - 0 = 1000. The offset survives, while the limited import and the altitude entered
    // beside it are dropped.
    EXPECT_EQ(file.offsetX, 1000.0);
    EXPECT_FALSE(file.limitedImport);
    EXPECT_EQ(kurve.firstAltitude, 100.0);
    // Not confirmed: the project offset is not taken.
    EXPECT_EQ(gProjectOffsetX, 0.0);

    // Opening again clears the flag.
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) {
        // Opens on the kept offset: 1000 - 1000 = 0.
        EXPECT_EQ(d.Real(kXMin), 0.0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_FALSE(file.readAgain);
    EXPECT_EQ(gProjectOffsetX, 0.0);
}

// Checks the rule on the commit function directly, then once through the dialog.
TEST_F(SosiResultsDialogsTest, ProjectOffsetIsTakenOnlyWhenUnsetUnlessAlways)
{
    file.offsetX = 100.0;
    file.offsetY = 200.0;
    // x and y are the project's offset beforehand. A millionth either way still counts as unset,
    // while one coordinate clearly away from zero, as in 0 and 3, is enough to keep the whole
    // pair.
    const struct {
        double x, y;
        bool always;
        double expectX, expectY;
    } cases[] = {
        {0.0, 0.0, false, 100.0, 200.0},
        {0.000001, -0.000001, false, 100.0, 200.0},
        // A negative offset is an offset.
        {-5.0, -3.0, false, -5.0, -3.0},
        {-5.0, 3.0, false, -5.0, 3.0},
        {0.0, 3.0, false, 0.0, 3.0},
        {-5.0, -3.0, true, 100.0, 200.0},
    };
    for (const auto& c : cases) {
        // Set anew for each case, because the call before may have overwritten both globals.
        gProjectOffsetX = c.x;
        gProjectOffsetY = c.y;
        CommitSosiImportOffset(file, c.always);
        EXPECT_EQ(gProjectOffsetX, c.expectX) << c.x << " " << c.y;
        EXPECT_EQ(gProjectOffsetY, c.expectY) << c.x << " " << c.y;
    }

    // Through the dialog: OK of the worksheet import always takes it.
    gProjectOffsetX = -5.0;
    gProjectOffsetY = -3.0;
    // With this flag the -5 and -3 give way to the file's 100 and 200; the table above shows the
    // same pair being kept without it.
    data.offsetAlways = 1;
    host.UI().ExpectDialog(kSosiTerrainResultsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
    EXPECT_TRUE(RunSosiTerrainResultsDialog(data, &file));
    EXPECT_EQ(gProjectOffsetX, 100.0);
    EXPECT_EQ(gProjectOffsetY, 200.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
