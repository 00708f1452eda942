// The point settings dialog driven as a user would.

#include "dialogs/settings/PointSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "UC.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers in the dialog, passed to the driver calls, so they have to match the dialog's
// layout. Labels have no constant here and are found by name with ItemNamed. The pen has two
// items, an edit field and a picker, which show the same number.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kZero = 9,
    kName = 11,
    kCode = 12,
    kComment = 14,
    kPen = 17,
    kPenPicker = 18,
    kLayer = 20,
};

// Holds what one run needs: a filled record, the dialog data and a second layer. A test first
// queues a script with ExpectDialog, then calls RunPointSettingsDialog, which plays the script
// while the dialog is open, and afterwards checks the return value, the record and the change
// flags.
class PointSettingsDialogTest : public SettingsModeTest {
protected:
    PointSettingsDialogTest() : SettingsModeTest(2)
    {
        // A layer other than the record's layer 1, so that picking it counts as a change.
        surveyLayer = CreateLayer("Survey");

        record.pen = 4;
        record.layer = 1;
        record.name = TQ_String("Point");
        record.counter = 7;
        record.value = 12.5;
        record.text = TQ_String("north corner");
    }

    // Compares the whole flag array at once, so the list needs kPointFieldCount entries in field
    // order: pen, layer, name and counter at 0 to 3, then the zero level and the comment at 4 and
    // 5.
    void ExpectFlags(std::initializer_list<int> expected)
    {
        std::vector<int> flags(data.changed, data.changed + kPointFieldCount);
        EXPECT_EQ(flags, std::vector<int>(expected));
    }

    PointSettings record;
    PointDialogData data;
    Int32 surveyLayer = 0;
};

TEST_F(PointSettingsDialogTest, OpensWithTheRecordAndItsTexts)
{
    host.UI().ExpectDialog(kPointSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Point settings", 315, 383);
        EXPECT_EQ(d.Text(kOk), "OK");
        EXPECT_EQ(d.Text(kCancel), "Cancel");
        EXPECT_EQ(d.Text(kHeader), "Creation");
        EXPECT_EQ(d.Text(ItemNamed(d, "zero-label")), "Project zero");
        EXPECT_EQ(d.Text(ItemNamed(d, "code-label")), "Code:");
        EXPECT_EQ(d.Text(ItemNamed(d, "comment-label")), "Comment:");
        EXPECT_EQ(d.Real(kZero), 12.5);
        EXPECT_EQ(d.Text(kName), "Point");
        // The counter 7 is shown padded with zeros to five digits.
        EXPECT_EQ(d.Text(kCode), "00007");
        EXPECT_EQ(d.Text(kComment), "north corner");
        EXPECT_EQ(d.Value(kPen), 4);
        EXPECT_EQ(d.Value(kPenPicker), 4);
        EXPECT_EQ(d.Value(kLayer), 1);
        ExpectControls(d,
                       {{kPenPicker, APIUserControlType_Pen}, {kLayer, APIUserControlType_Layer}});
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunPointSettingsDialog(data, &record));
}

TEST_F(PointSettingsDialogTest, OkWithoutChangesChangesNothing)
{
    host.UI().ExpectDialog(kPointSettingsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
    EXPECT_TRUE(RunPointSettingsDialog(data, &record));
    ExpectFlags({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Utf8(record.text), "north corner");
    EXPECT_EQ(data.header.dialogId, 0);
}

TEST_F(PointSettingsDialogTest, OkWritesBackOnlyTheChangedFieldsWithTheirFlags)
{
    host.UI().ExpectDialog(kPointSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Type(kPen, 7);
        EXPECT_EQ(d.Value(kPenPicker), 7);  // the edit drives the picker
        d.Pick(kPenPicker, 9);
        EXPECT_EQ(d.Value(kPen), 9);  // and the picker the edit
        d.Pick(kLayer, surveyLayer);
        // 12.5 becomes 12.50000005. The exact comparison after the run shows that the old number
        // is kept, not replaced by the nearly equal one.
        d.Type(kZero, 12.5 + 0.5e-7);  // below the tolerance: unchanged
        d.Type(kName, "point");        // a change of letter case
        // The letter turns into a 0 instead of being dropped, so the field reads 1204 and not 124.
        d.Type(kCode, "12a4");
        EXPECT_EQ(d.Text(kCode), "1204");
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPointSettingsDialog(data, &record));
    ExpectFlags({1, 1, 1, 1, 0, 0});
    EXPECT_EQ(record.pen, 9);
    EXPECT_EQ(record.layer, surveyLayer);
    EXPECT_EQ(Utf8(record.name), "point");
    EXPECT_EQ(record.counter, 1204);
    EXPECT_EQ(record.value, 12.5);
    EXPECT_EQ(Utf8(record.text), "north corner");
    // The working copy in the dialog data still holds the accepted name after the dialog has
    // closed.
    EXPECT_EQ(Utf8(data.working.name), "point");
}

TEST_F(PointSettingsDialogTest, ZeroLevelAndCommentChangesAreFlagged)
{
    host.UI().ExpectDialog(kPointSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kZero, 99999999.0);  // held within the layout's limit
        d.Type(kComment, "a comment longer than fifty characters is cut by the edit item");
        d.Type(kCode, "123456");  // five digits at most
        d.Click(kOk);
    });
    EXPECT_TRUE(RunPointSettingsDialog(data, &record));
    ExpectFlags({0, 0, 0, 1, 1, 1});
    // The 99999999.0 typed above is brought down to the limit and accepted, not refused.
    EXPECT_EQ(record.value, 9999999.9);
    EXPECT_EQ(Utf8(record.text), "a comment longer than fifty characters is cut by t");
    EXPECT_EQ(record.counter, 12345);
}

TEST_F(PointSettingsDialogTest, CancelChangesNothing)
{
    host.UI().ExpectDialog(kPointSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Type(kPen, 100);
        d.Pick(kLayer, surveyLayer);
        d.Type(kComment, "changed");
        d.Click(kCancel);
    });
    // Set beforehand, so that the 0 checked below must come from the run itself.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunPointSettingsDialog(data, &record));
    ExpectFlags({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(record.pen, 4);
    EXPECT_EQ(record.layer, 1);
    EXPECT_EQ(Utf8(record.text), "north corner");
}

TEST_F(PointSettingsDialogTest, HiddenLayerKeepsTheDialogOpenUntilShown)
{
    host.Elements().SetLayerFlags(surveyLayer, API_LayerFlag_Hidden);
    host.UI().ExpectDialog(kPointSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, surveyLayer);
        d.Type(kPen, 12);
        d.Click(kOk);  // Cancel in the alert: still open, values as entered
        EXPECT_FALSE(d.Closed());
        EXPECT_EQ(d.Value(kPen), 12);
        d.Click(kOk);  // Show/Unlock
        EXPECT_TRUE(d.Closed());
    });
    // The alert answers are used in the order they are queued: 2 for the first OK, 1 for the
    // second. Both must be in place before the dialog runs.
    host.UI().ExpectAlert(2);
    host.UI().ExpectAlert(1);
    EXPECT_TRUE(RunPointSettingsDialog(data, &record));
    EXPECT_EQ(record.layer, surveyLayer);
    EXPECT_EQ(record.pen, 12);
    ExpectFlags({1, 1, 0, 0, 0, 0});
    API_Attribute layer;
    // Cleared first, so that type and index alone say which layer to read.
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    layer.header.index = surveyLayer;
    ASSERT_EQ(HostGetAttribute(&layer), NoError);
    // Accepting the alert changed the layer itself, not just the record: its hidden flag is gone.
    EXPECT_EQ(layer.header.flags, 0);
}

TEST_F(PointSettingsDialogTest, DeletedLayerOfTheRecordAsksForAnother)
{
    // No layer was created with this index, so OK is refused even though the user touched nothing.
    record.layer = 55;
    // Mode 3 together with the element count of 2 gives the header "Editing 2 entities".
    gSettingsMode = 3;
    gAppData->gEditedElementCount = 2;
    host.UI().ExpectDialog(kPointSettingsDialogId, [&](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kHeader), "Editing 2 entities");
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Pick(kLayer, surveyLayer);
        d.Click(kOk);
    });
    // One answer is enough: the second OK finds the picked layer usable and raises no further
    // alert.
    host.UI().ExpectAlert(1);
    EXPECT_TRUE(RunPointSettingsDialog(data, &record));
    EXPECT_EQ(host.UI().Alerts().at(0).type, -1);
    ExpectFlags({0, 1, 0, 0, 0, 0});
}

}  // namespace

}  // namespace LV_TEST_UNIT
