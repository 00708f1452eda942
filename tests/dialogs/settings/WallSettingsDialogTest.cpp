// The wall settings dialog driven as a user would, and the record's 16-bit
// accessors by field id.

#include "dialogs/settings/WallSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimAttributes.h"
#include "SimInterface.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Plays scripted user steps through the wall settings dialog and checks the record's 16-bit
// accessors without any dialog. A dialog test queues its script with ExpectDialog, calls
// RunWallSettingsDialog, and then compares the record of the fixture and the flags in a
// WallDialogData. OK copies the items into the record and raises a flag for each changed field;
// Cancel leaves both alone. The constants are the item numbers the scripts pass to the driver.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kHeight = 9,
    kThickness = 11,
    kLeft = 12,
    kMiddle = 13,
    kRight = 14,
    kResolution = 16,
    kPen3D = 20,
    kPen3DPicker = 21,
    kMaterial = 22,
    kPen2D = 26,
    kPen2DPicker = 27,
    kFill = 29,
    kLayer = 32,
    kId = 34,
};

// Positions in the ucColors array of the fill control, which draws its sample with three separate
// colors.
constexpr size_t kFillCode = 0, kBackgroundCode = 1, kLineCode = 2;
const sim::Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

class WallSettingsDialogTest : public SettingsRecordTest<WallSettings> {
protected:
    // Gives the three pens used by the fill sample clearly different colors: 1 is red, 2 is green
    // and 19 is blue. SetPen takes components from 0 to 1, whereas the colors compared against run
    // from 0 to 255.
    WallSettingsDialogTest() : SettingsRecordTest(1, "Walls")
    {
        host.Attrs().SetPen(1, 1, 0, 0);
        host.Attrs().SetPen(2, 0, 1, 0);
        host.Attrs().SetPen(19, 0, 0, 1);
    }
};

TEST_F(WallSettingsDialogTest, ShortAccessorsOfTheRecordKnowTheirIdsOnly)
{
    // Pairs of field id and the value the fixture's record holds there. Each one is read,
    // overwritten with 200 and read again, so a getter and setter that disagree on an id would
    // show.
    const std::vector<std::pair<Int16, UInt16>> known{{0, 99}, {1, 18}, {4, 4},  {5, 2},
                                                      {6, 19}, {7, 1},  {11, 24}};
    for (const auto& [id, value] : known) {
        SCOPED_TRACE(id);
        EXPECT_EQ(record.GetShort(UInt16(id)), value);
        record.SetShort(UInt16(id), 200);
        EXPECT_EQ(record.GetShort(UInt16(id)), 200);
    }
    // Ids without a 16-bit field read as 0, and writing to them is ignored. The -1 becomes 65535
    // in the cast to UInt16 and so tests the far end of the range.
    for (const Int16 id :
         {Int16(2), Int16(3), Int16(8), Int16(9), Int16(10), Int16(12), Int16(-1)}) {
        SCOPED_TRACE(id);
        // The copy is taken after the loop above has put 200 into the known fields, so it is
        // compared with the record as it stands now, not with the fixture's start values.
        const WallSettings before = record;
        EXPECT_EQ(record.GetShort(UInt16(id)), 0);
        record.SetShort(UInt16(id), 7);
        EXPECT_EQ(record.thickness, before.thickness);
        EXPECT_EQ(record.layer, before.layer);
        EXPECT_EQ(record.height, before.height);
        EXPECT_EQ(record.position.ToUniString().ToUtf8(), "left");
    }
}

TEST_F(WallSettingsDialogTest, OpensWithTheRecordAndTheSideItNames)
{
    struct Case {
        const char* position;
        Int16 radio;
    };
    // Only the exact words "left" and "right" select their own button. The comparison minds upper
    // and lower case, so "Left" falls to the middle button.
    const Case cases[] = {
        {"left", kLeft}, {"right", kRight}, {"middle", kMiddle}, {"", kMiddle}, {"Left", kMiddle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        record.position.AssignAnsi(c.position);
        host.UI().ExpectDialog(kWallSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Wall settings", 390, 555);
            ExpectTexts(
                d,
                {{kHeader, "Default"}, {6, "Wall"}, {17, "3D view"}, {23, "2D view"}, {33, "ID:"}});
            EXPECT_EQ(d.Real(kHeight), 3.0);
            EXPECT_EQ(d.Real(kThickness), 0.45);
            EXPECT_EQ(d.Value(kResolution), 24);
            EXPECT_EQ(d.Value(kPen3D), 99);
            EXPECT_EQ(d.Value(kPen3DPicker), 99);
            EXPECT_EQ(d.Value(kMaterial), 18);
            EXPECT_EQ(d.Value(kPen2D), 1);
            EXPECT_EQ(d.Value(kPen2DPicker), 1);
            EXPECT_EQ(d.Value(kFill), 4);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Text(kId), "WALL");
            // Exactly one of the three buttons may be on; the streamed number tells which one
            // failed.
            for (const Int16 radio : {kLeft, kMiddle, kRight})
                EXPECT_EQ(d.Value(radio), radio == c.radio ? 1 : 0) << radio;
            ExpectControls(d, {{kPen3DPicker, APIUserControlType_Pen},
                               {kPen2DPicker, APIUserControlType_Pen},
                               {kMaterial, APIUserControlType_Material},
                               {kFill, APIUserControlType_Fill},
                               {kLayer, APIUserControlType_Layer}});
            // The sample line takes the 2D pen, here 1 and therefore red. The fill and its
            // background take the record's fillPen 2 and fillBackgroundPen 19, green and blue.
            EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kRed);
            EXPECT_EQ(d.Item(kFill).ucColors[kFillCode], kGreen);
            EXPECT_EQ(d.Item(kFill).ucColors[kBackgroundCode], kBlue);
            d.Click(kCancel);
        });
        WallDialogData data;
        EXPECT_FALSE(RunWallSettingsDialog(data, &record));
        EXPECT_TRUE(ChangedFields(data).empty());
        // Cancel keeps the side as it was spelled, even one the dialog could only show as middle.
        EXPECT_EQ(record.position.ToUniString().ToUtf8(), c.position);
    }
}

// OK stores the side of the button that is on. A side the dialog does not know is therefore
// rewritten as "middle" and flag 3 goes up, although the user touched nothing.
TEST_F(WallSettingsDialogTest, AnUnknownSideIsStoredAsMiddle)
{
    record.position.AssignAnsi("");
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
    WallDialogData data;
    ASSERT_TRUE(RunWallSettingsDialog(data, &record));
    EXPECT_EQ(record.position.ToUniString().ToUtf8(), "middle");
    EXPECT_EQ(ChangedFields(data), std::vector<int>{3});
}

// A pen number and its picker stay in step whichever of them is edited. The sample line follows
// the 2D pen only: 19 turns it blue, picking 2 turns it green, and typing 19 as the 3D pen leaves
// it green.
TEST_F(WallSettingsDialogTest, ThePensFollowEachOtherAndTheSampleLine)
{
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kPen2D, 19);
        EXPECT_EQ(d.Value(kPen2DPicker), 19);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kBlue);
        d.Pick(kPen2DPicker, 2);
        EXPECT_EQ(d.Value(kPen2D), 2);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kGreen);
        d.Type(kPen3D, 19);
        EXPECT_EQ(d.Value(kPen3DPicker), 19);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineCode], kGreen);
        d.Pick(kPen3DPicker, 5);
        EXPECT_EQ(d.Value(kPen3D), 5);
        d.Click(kCancel);
    });
    WallDialogData data;
    EXPECT_FALSE(RunWallSettingsDialog(data, &record));
}

// Edits ten items in one run, then reuses the same record and data for two more runs to show that
// flags do not pile up.
TEST_F(WallSettingsDialogTest, EveryItemGoesBackIntoItsField)
{
    const Int32 layer = otherLayer;
    host.UI().ExpectDialog(kWallSettingsDialogId, [layer](sim::DialogDriver& d) {
        d.Type(kHeight, 2.2);
        d.Type(kThickness, 0.3);
        d.Choose(kRight);
        d.Type(kResolution, 12);
        d.Type(kPen3D, 5);
        d.Pick(kMaterial, 6);
        d.Type(kPen2D, 7);
        d.Pick(kFill, 8);
        d.Pick(kLayer, layer);
        d.Type(kId, "GARDEN WALL");
        d.Click(kOk);
    });
    WallDialogData data;
    ASSERT_TRUE(RunWallSettingsDialog(data, &record));
    EXPECT_EQ(record.height, 2.2);
    EXPECT_EQ(record.thickness, 0.3);
    EXPECT_EQ(record.position.ToUniString().ToUtf8(), "right");
    EXPECT_EQ(record.resolution, 12);
    EXPECT_EQ(record.pen3D, 5);
    EXPECT_EQ(record.material, 6);
    EXPECT_EQ(record.pen2D, 7);
    EXPECT_EQ(record.fill, 8);
    EXPECT_EQ(record.layer, layer);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "GARDEN WALL");
    // No step in the script touches the two fill pens, so they must come through OK with their old
    // values.
    EXPECT_EQ(record.fillPen, 2);
    EXPECT_EQ(record.fillBackgroundPen, 19);
    // Ten edited items, ten flags. Numbers 5 and 6 are missing from the list.
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{0, 1, 2, 3, 4, 7, 8, 9, 10, 11}));

    // The same values again change nothing; Cancel keeps what was typed out.
    record.position.AssignAnsi("left");
    // Everything except the side still holds what the first OK stored, so flag 3 alone is
    // expected. The nine other flags raised before must be gone, although data is the same object.
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Choose(kMiddle);
        d.Click(kOk);
    });
    ASSERT_TRUE(RunWallSettingsDialog(data, &record));
    EXPECT_EQ(ChangedFields(data), std::vector<int>{3});
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 9.0);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunWallSettingsDialog(data, &record));
    // The cancelled run also clears flag 3 from the run before, so the flags describe the latest
    // run only.
    EXPECT_TRUE(ChangedFields(data).empty());
    EXPECT_EQ(record.height, 2.2);
}

TEST_F(WallSettingsDialogTest, OkNeedsAUsableLayer)
{
    // Queues the script for the run below, so it has to come first. The run must end without OK,
    // and the record keeps layer 1.
    ExpectHiddenLayerRefused(host, kWallSettingsDialogId, kLayer, otherLayer);
    WallDialogData data;
    EXPECT_FALSE(RunWallSettingsDialog(data, &record));
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
