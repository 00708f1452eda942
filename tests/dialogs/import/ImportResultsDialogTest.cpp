// The import results dialog driven as a user would, on a reader that read
// points in the box x 1000..1200, y 2000..2300.

#include "dialogs/import/ImportResultsDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "import/SurveyFileBase.h"
#include "params/AppData.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the results dialog, as the tests hand them to the driver. Static texts such as
// "x-min-label" are reached by name instead and have no constant here.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kRead = 7,
    kImported = 9,
    kSkipped = 11,
    kWarning = 12,
    kCalmLeft = 13,
    kCalmRight = 14,
    kImportAgain = 15,
    kPreviousOffset = 18,
    kArea = 19,
    kXMin = 21,
    kYMin = 23,
    kXMax = 25,
    kYMax = 27,
    kAreaPictureX = 28,
    kAreaXMin = 30,
    kAreaYMin = 31,
    kAreaXMax = 32,
    kAreaYMax = 33,
};

// A test registers a handler with ExpectDialog first, because the Run call opens the dialog and
// the handler then plays the user. Checks inside the handler look at the open dialog; checks after
// the Run call look at what was written back into reader. gtest builds a new fixture for each
// test, so edits to reader do not carry over from one test to the next.
class ImportResultsDialogTest : public HostTest {
protected:
    ImportResultsDialogTest()
    {
        // The project offset is global and outlives the fixture. The previous-offset test leaves
        // 900 and 1800 in it, while the last test expects 0, so it is set again before each test.
        gProjectOffsetX = 0.0;
        gProjectOffsetY = 0.0;
        reader.xMin = 1000.0;
        reader.yMin = 2000.0;
        reader.xMax = 1200.0;
        reader.yMax = 2300.0;
        // As the import sets it before every run.
        reader.areaXMin = reader.xMin;
        reader.areaYMin = reader.yMin;
        reader.areaXMax = reader.xMax;
        reader.areaYMax = reader.yMax;
        reader.pointsRead = 120;
        reader.pointsKept = 100;
        // Starting from true gives the later EXPECT_FALSE its force: it passes when the dialog run
        // has cleared the flag, not because the flag was never set.
        reader.readAgain = true;  // a run starts without it
    }

    BaseFileCls reader;
    ImportResultsDialogData data;
};

TEST_F(ImportResultsDialogTest, OpensWithTheCountsAndTheBoxLessTheOffset)
{
    // The skipped count is derived, not stored in the reader: 1234567 read less 1000 kept shows as
    // 1233567.
    reader.pointsRead = 1234567;
    reader.pointsKept = 1000;
    reader.offsetX = 1000.0;
    reader.offsetY = 1500.0;
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Import results", 510, 390);
        ExpectTexts(d, {{kImportAgain, "Import again..."},
                        {kArea, "Import area"},
                        {"x-min-label", "x min:"},
                        {"y-max-label", "y max:"}});
        // Whole numbers, not their first six characters.
        ExpectTexts(d, {{kRead, "1234567"}, {kImported, "1000"}, {kSkipped, "1233567"}});
        // An edit shows the stored coordinate less the reader's offset: 1000 - 1000 = 0 and 1200 -
        // 1000 = 200 for x, 2000 - 1500 = 500 and 2300 - 1500 = 800 for y.
        EXPECT_EQ(d.Real(kXMin), 0.0);
        EXPECT_EQ(d.Real(kYMin), 500.0);
        EXPECT_EQ(d.Real(kXMax), 200.0);
        EXPECT_EQ(d.Real(kYMax), 800.0);
        // The area edits are filled even while they are hidden, with the same offset taken off.
        EXPECT_EQ(d.Real(kAreaXMax), 200.0);
        // Import area off: the box shows, its max edits locked, the area hidden.
        EXPECT_EQ(d.Value(kArea), 0);
        EXPECT_TRUE(d.Visible(kXMin));
        // The box has a fixed size, so its maxima follow from the typed minima and take no input
        // of their own.
        EXPECT_FALSE(d.Enabled(kXMax));
        EXPECT_FALSE(d.Enabled(kYMax));
        EXPECT_FALSE(d.Visible(kAreaXMin));
        // The picture goes with the area switch: 32535 while it is off, 32537 once it is on.
        EXPECT_EQ(d.Item(kAreaPictureX).image, 32535);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunImportResultsDialog(data, reader));
}

// The limit is exclusive and counts the points kept: 5000 still shows the two calm items, 5001
// replaces them with the warning.
TEST_F(ImportResultsDialogTest, WarnsOfAComplexTerrainAbove5000Points)
{
    for (const auto& [kept, warned] : {std::pair{5000, false}, std::pair{5001, true}}) {
        reader.pointsRead = kept;
        reader.pointsKept = kept;
        // The init-capture copies warned because C++17 does not let a lambda capture a structured
        // binding by name.
        host.UI().ExpectDialog(kImportResultsDialogId, [warned = warned](sim::DialogDriver& d) {
            EXPECT_EQ(d.Visible(kWarning), warned);
            EXPECT_EQ(d.Visible(kCalmLeft), !warned);
            EXPECT_EQ(d.Visible(kCalmRight), !warned);
            EXPECT_EQ(d.Text(kSkipped), "0");
            d.Click(kOk);
        });
        EXPECT_TRUE(RunImportResultsDialog(data, reader)) << kept;
    }
}

// A typed minimum changes the offset, not the points: the new offset is the stored minimum less
// the typed value. Typing 0 for x gives 1000 - 0 = 1000, and 10 for y gives 2000 - 10 = 1990.
TEST_F(ImportResultsDialogTest, TypedMinimaMoveTheTerrainPosition)
{
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        d.Type(kXMin, 0.0);  // the points' min x lands on 0
        // The other edits are redrawn from the new offset at once, before OK: 1200 - 1000 = 200
        // here, and 2300 - 1990 = 310 for y below.
        EXPECT_EQ(d.Real(kXMax), 200.0);
        EXPECT_EQ(d.Real(kAreaXMin), 0.0);
        EXPECT_EQ(d.Real(kAreaXMax), 200.0);
        d.Type(kYMin, 10.0);
        EXPECT_EQ(d.Real(kYMax), 310.0);
        EXPECT_EQ(d.Real(kAreaYMin), 10.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunImportResultsDialog(data, reader));
    EXPECT_FALSE(reader.readAgain);
    EXPECT_EQ(reader.offsetX, 1000.0);
    EXPECT_EQ(reader.offsetY, 1990.0);
    // Import area off: OK still writes the area, which is the box.
    EXPECT_FALSE(reader.limitedImport);
    // The area is stored in the file's coordinates, so the offset is added back: a shown 0 plus
    // 1000 gives 1000, a shown 310 plus 1990 gives 2300.
    EXPECT_EQ(reader.areaXMin, 1000.0);
    EXPECT_EQ(reader.areaYMin, 2000.0);
    EXPECT_EQ(reader.areaXMax, 1200.0);
    EXPECT_EQ(reader.areaYMax, 2300.0);
}

// The corrections happen as each value is typed, not on OK, so the order of the edits matters.
// With the offset at 0 the edits show file coordinates directly.
TEST_F(ImportResultsDialogTest, AreaEditsAreOrderedAndHeldInsideTheBox)
{
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kArea, true);
        EXPECT_FALSE(d.Visible(kXMin));
        EXPECT_FALSE(d.Visible(kXMax));
        EXPECT_TRUE(d.Visible(kAreaXMin));
        EXPECT_EQ(d.Item(kAreaPictureX).image, 32537);
        d.Type(kAreaXMax, 1050.0);
        // The maximum is already 1050 when 1100 arrives as the minimum, so the pair is swapped
        // rather than the new value refused.
        d.Type(kAreaXMin, 1100.0);  // above max: the two change places
        EXPECT_EQ(d.Real(kAreaXMin), 1050.0);
        EXPECT_EQ(d.Real(kAreaXMax), 1100.0);
        d.Type(kAreaYMin, 1500.0);  // below the box
        EXPECT_EQ(d.Real(kAreaYMin), 2000.0);
        d.Type(kAreaYMax, 9000.0);  // above the box
        EXPECT_EQ(d.Real(kAreaYMax), 2300.0);
        // This value lies inside 2000..2300, so it stays as typed and shows that the earlier limit
        // of 2300 was not final.
        d.Type(kAreaYMax, 2200.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunImportResultsDialog(data, reader));
    EXPECT_TRUE(reader.limitedImport);
    EXPECT_EQ(reader.areaXMin, 1050.0);
    EXPECT_EQ(reader.areaXMax, 1100.0);
    EXPECT_EQ(reader.areaYMin, 2000.0);
    EXPECT_EQ(reader.areaYMax, 2200.0);
}

// The button takes the project offset as the reader's offset: 1000 - 900 = 100 for the x minimum
// and 2300 - 1800 = 500 for the y maximum. Box and area edits both follow, including the box edits
// hidden behind the area.
TEST_F(ImportResultsDialogTest, PreviousOffsetReplacesThePositionAlsoWithTheAreaOn)
{
    gProjectOffsetX = 900.0;
    gProjectOffsetY = 1800.0;
    reader.limitedImport = true;
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        EXPECT_FALSE(d.Visible(kXMin));
        d.Click(kPreviousOffset);
        EXPECT_FALSE(d.Closed());
        EXPECT_EQ(d.Real(kXMin), 100.0);
        EXPECT_EQ(d.Real(kYMax), 500.0);
        EXPECT_EQ(d.Real(kAreaXMin), 100.0);
        EXPECT_EQ(d.Real(kAreaYMax), 500.0);
        d.Click(kOk);
    });
    EXPECT_TRUE(RunImportResultsDialog(data, reader));
    EXPECT_EQ(reader.offsetX, 900.0);
    EXPECT_EQ(reader.offsetY, 1800.0);
    // Moving the offset must not move the area in the file: the shown 100 plus 900 is again 1000.
    EXPECT_EQ(reader.areaXMin, 1000.0);
    EXPECT_EQ(reader.areaYMax, 2300.0);
}

// The import's caller: 0 goes on, 1 stops; "Import again..." goes on with
// the flag, so the import reads the file again.
TEST_F(ImportResultsDialogTest, ImportAgainAndCancelThroughTheImportRangeCaller)
{
    // "Import again..." closes the dialog and stores the edits as OK does, so the new area is in
    // the reader before the file is read again.
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kArea, true);
        d.Type(kAreaXMin, 1100.0);
        d.Click(kImportAgain);
        EXPECT_TRUE(d.Closed());
    });
    EXPECT_EQ(RunImportRangeDialog(*gAppData, reader), 0);
    EXPECT_TRUE(reader.readAgain);
    EXPECT_TRUE(reader.limitedImport);  // the read-back ran
    EXPECT_EQ(reader.areaXMin, 1100.0);

    // The reader is carried over from the first run, with readAgain and limitedImport both true.
    // The checks below depend on that starting state.
    host.UI().ExpectDialog(kImportResultsDialogId, [](sim::DialogDriver& d) {
        d.Check(kArea, false);
        d.Type(kXMin, 0.0);
        d.Click(kCancel);
    });
    EXPECT_EQ(RunImportRangeDialog(*gAppData, reader), 1);
    // The flag was still true from the first run, so a false here means that the second run
    // cleared it, even though it ended with Cancel.
    EXPECT_FALSE(reader.readAgain);
    EXPECT_TRUE(reader.limitedImport);  // no read-back
    // The minimum typed before Cancel shifted the position shown in the dialog, but the project's
    // own offset was not touched.
    EXPECT_EQ(gProjectOffsetX, 0.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
