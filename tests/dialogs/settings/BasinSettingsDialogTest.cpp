// The basin settings dialog driven as a user would.

#include "dialogs/settings/BasinSettingsDialog.h"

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

// Item numbers within the basin dialog. Each pen has an edit field and a picker, and the two are
// separate items.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kModeHeader = 4,
    kPen3D = 9,
    kPen3DPicker = 10,
    kMaterial = 12,
    kPen2D = 16,
    kPen2DPicker = 17,
    kLineType = 19,
    kFill = 21,
    kShowFill = 22,
    kBackgroundPen = 24,
    kBackgroundPicker = 25,
    kFillPen = 27,
    kFillPenPicker = 28,
    kLayer = 31,
    kId = 33,
};

// The fill sample's colours by the control's codes: fill 0, background 1,
// line 2.
constexpr int kLineColour = 2, kFillColour = 0, kBackgroundColour = 1;
// The colours the fill sample falls back to for pen 0: black for line and fill, white for the
// background.
const sim::Rgba kBlack{0, 0, 0, 255};
const sim::Rgba kWhite{255, 255, 255, 255};

// The base supplies the settings record that the dialog edits, and ChangedFields, which lists the
// numbers of the fields flagged in the dialog data.
class BasinSettingsDialogTest : public SettingsRecordTest<BasinSettings> {
protected:
    BasinSettingsDialogTest() : SettingsRecordTest(0) {}
};

// Runs the dialog on the same record in modes 1 and 2. Only the header text may differ between
// them; the values shown are the record's in both cases.
TEST_F(BasinSettingsDialogTest, OpensWithTheRecordInEveryMode)
{
    struct Case {
        Int16 mode;
        const char* header;
    };
    for (const Case& c : {Case{1, "Default"}, Case{2, "Creation"}}) {
        SCOPED_TRACE(c.header);
        // The mode is a global that the dialog reads, so it has to be set before the dialog runs.
        gSettingsMode = c.mode;
        host.UI().ExpectDialog(kBasinSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Basin settings", 350, 529);
            EXPECT_EQ(d.Text(kModeHeader), c.header);
            ExpectTexts(d,
                        {{"basin-label", "Basin"}, {"view-label", "2D view"}, {"id-label", "ID:"}});
            EXPECT_EQ(d.Value(kPen3D), 6);
            EXPECT_EQ(d.Value(kPen3DPicker), 6);
            EXPECT_EQ(d.Value(kMaterial), 28);
            EXPECT_EQ(d.Value(kPen2D), 6);
            EXPECT_EQ(d.Value(kLineType), 1);
            EXPECT_EQ(d.Value(kFill), 65);
            EXPECT_EQ(d.Value(kShowFill), 1);
            EXPECT_EQ(d.Value(kBackgroundPen), 105);
            EXPECT_EQ(d.Value(kBackgroundPicker), 105);
            EXPECT_EQ(d.Value(kFillPen), 6);
            EXPECT_EQ(d.Value(kFillPenPicker), 6);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Text(kId), "BASIN");
            ExpectControls(d, {{kBackgroundPicker, APIUserControlType_BackgroundPen},
                               {kLineType, APIUserControlType_LineType},
                               {kFill, APIUserControlType_Fill},
                               {kMaterial, APIUserControlType_Material},
                               {kLayer, APIUserControlType_Layer}});
            // Every item stays usable: none depends on another.
            for (Int16 item : {kPen3D, kPen2D, kFill, kFillPen, kBackgroundPen, kId})
                EXPECT_TRUE(d.Enabled(item)) << item;
            d.Click(kCancel);
        });
        BasinDialogData data;
        // A copy to compare with after Cancel, which must leave the record as it was, flag no
        // field and set the result to 0.
        const BasinSettings before = record;
        EXPECT_FALSE(RunBasinSettingsDialog(data, &record));
        EXPECT_EQ(data.header.resultFlag, 0);
        EXPECT_TRUE(ChangedFields(data).empty());
        EXPECT_EQ(record.fillPen, before.fillPen);
    }
}

// Typing in an edit field moves its picker, and picking writes back to the edit field. The 2D,
// background and fill pens also recolour the fill sample at once, each in its own colour slot.
TEST_F(BasinSettingsDialogTest, PensAndPickersFollowEachOtherAndColourTheSample)
{
    gSettingsMode = 3;
    host.UI().ExpectDialog(kBasinSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kPen2D, 0);
        EXPECT_EQ(d.Value(kPen2DPicker), 0);
        EXPECT_EQ(d.Item(kFill).ucColors[kLineColour], kBlack);
        // The background pen is changed through its picker while the line and fill pens are typed,
        // so recolouring is seen to work from either side.
        d.Pick(kBackgroundPicker, 0);
        EXPECT_EQ(d.Value(kBackgroundPen), 0);
        EXPECT_EQ(d.Item(kFill).ucColors[kBackgroundColour], kWhite);
        d.Type(kFillPen, 0);
        EXPECT_EQ(d.Value(kFillPenPicker), 0);
        EXPECT_EQ(d.Item(kFill).ucColors[kFillColour], kBlack);
        d.Pick(kPen3DPicker, 33);
        EXPECT_EQ(d.Value(kPen3D), 33);
        d.Click(kCancel);
    });
    BasinDialogData data;
    EXPECT_FALSE(RunBasinSettingsDialog(data, &record));
}

// OK compares the dialog with the record and flags only the fields that differ. Without a change
// it still returns true but flags nothing. The name comparison is case-sensitive, so basin in
// place of BASIN counts as a change.
TEST_F(BasinSettingsDialogTest, OkWritesEveryChangedFieldAndFlagsIt)
{
    // One run of the dialog: a label for failure messages, the user's actions before OK, and the
    // field numbers expected to be flagged, in rising order.
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> user;
        std::vector<int> changed;
    };
    const Case cases[] = {
        {"nothing changed", [](sim::DialogDriver&) {}, {}},
        {"every item",
         [](sim::DialogDriver& d) {
             d.Type(kPen3D, 7);
             d.Pick(kMaterial, 12);
             d.Type(kPen2D, 8);
             d.Pick(kLineType, 3);
             d.Pick(kFill, 9);
             d.Type(kFillPen, 10);
             d.Type(kBackgroundPen, 11);
             d.Check(kShowFill, false);
             d.Type(kId, "Pond");
         },
         {0, 1, 2, 3, 4, 5, 6, 7, 9}},
        {"the name's case alone", [](sim::DialogDriver& d) { d.Type(kId, "basin"); }, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // OK writes into the shared record, so the defaults are restored first. Otherwise the
        // values left by one case would change what the next one flags.
        record.SetDefaults();
        host.UI().ExpectDialog(kBasinSettingsDialogId, [&c](sim::DialogDriver& d) {
            c.user(d);
            d.Click(kOk);
        });
        BasinDialogData data;
        ASSERT_TRUE(RunBasinSettingsDialog(data, &record));
        EXPECT_EQ(ChangedFields(data), c.changed);
        // Picks out the case that changes every listed item, the only one with more than one
        // flagged field. In the other two cases these values would not hold.
        if (c.changed.size() > 1) {
            EXPECT_EQ(record.pen3D, 7);
            EXPECT_EQ(record.material, 12);
            EXPECT_EQ(record.pen2D, 8);
            EXPECT_EQ(record.lineType, 3);
            EXPECT_EQ(record.fill, 9);
            EXPECT_EQ(record.fillPen, 10);
            EXPECT_EQ(record.fillBackgroundPen, 11);
            EXPECT_EQ(record.showFill, 0);
            EXPECT_EQ(record.name.ToUniString().ToUtf8(), "Pond");
        }
        EXPECT_EQ(record.height, 1.0);  // never the dialog's
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
