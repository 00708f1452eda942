// The constraint settings dialog driven as a user would.

#include "dialogs/settings/ConstraintSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Runs the constraint settings dialog against a simulated host and checks what it shows, what it
// writes back and which change flags it sets. Each test first queues a script with ExpectDialog,
// then calls RunConstraintSettingsDialog, during which the script acts as the user through the
// item ids below. After the return the test reads the result, the record and the flags. The
// fixture gives every test the same starting record: pen 3, line type 1, layer 1.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kLineType = 8,
    kPen = 10,
    kPenPicker = 11,
    kLayer = 15,
};

class ConstraintSettingsDialogTest : public SettingsModeTest {
protected:
    ConstraintSettingsDialogTest() : SettingsModeTest(1)
    {
        otherLayer = CreateLayer("Constraints");
        record.pen = 3;
        record.lineType = 1;
        record.layer = 1;
    }

    // Widens the flags to ints so that they compare with a plain list. Their order is pen, line
    // type, layer: {0, 1, 1} means that the last two changed.
    std::vector<int> Flags() const
    {
        return std::vector<int>(data.changed, data.changed + kConstraintFieldCount);
    }

    ConstraintSettings record;
    ConstraintDialogData data;
    Int32 otherLayer = 0;
};

TEST_F(ConstraintSettingsDialogTest, OpensWithTheRecordAndItsTexts)
{
    host.UI().ExpectDialog(kConstraintSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Constraint settings", 375, 358);
        EXPECT_EQ(d.Text(kHeader), "Default");
        EXPECT_EQ(d.Text(ItemNamed(d, "triangulation-label")), "Force Triangulation");
        EXPECT_EQ(d.Value(kPen), 3);
        EXPECT_EQ(d.Value(kPenPicker), 3);
        EXPECT_EQ(d.Value(kLineType), 1);
        EXPECT_EQ(d.Value(kLayer), 1);
        ExpectControls(d, {{kLineType, APIUserControlType_LineType},
                           {kPenPicker, APIUserControlType_Pen},
                           {kLayer, APIUserControlType_Layer}});
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunConstraintSettingsDialog(data, &record));
}

TEST_F(ConstraintSettingsDialogTest, OkWritesBackOnlyTheChangedFieldsWithTheirFlags)
{
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> edit;
        std::vector<int> flags;
        Int16 pen;
        Int32 lineType;
    };
    // A local copy, because a lambda can capture a local by value but not a data member by its
    // name alone.
    const Int32 layer = otherLayer;
    const Case cases[] = {
        {"nothing changed", [](sim::DialogDriver&) {}, {0, 0, 0}, 3, 1},
        {"pen typed, picker follows",
         [](sim::DialogDriver& d) {
             d.Type(kPen, 20);
             EXPECT_EQ(d.Value(kPenPicker), 20);
         },
         {1, 0, 0},
         20,
         1},
        {"pen picked, edit follows",
         [](sim::DialogDriver& d) {
             d.Pick(kPenPicker, 30);
             EXPECT_EQ(d.Value(kPen), 30);
         },
         {1, 0, 0},
         30,
         1},
        {"pen changed and changed back",
         [](sim::DialogDriver& d) {
             // The flag comes from comparing the final value with the record, not from counting
             // edits: 3 to 40 and back to 3 leaves it clear.
             d.Type(kPen, 40);
             d.Type(kPen, 3);
         },
         {0, 0, 0},
         3,
         1},
        {"line type and layer",
         [layer](sim::DialogDriver& d) {
             d.Pick(kLineType, 2);
             d.Pick(kLayer, layer);
         },
         {0, 1, 1},
         3,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case edits its own copy, so pen 20 left by one case is not the starting value of
        // the next.
        ConstraintSettings edited = record;
        ConstraintDialogData run;
        host.UI().ExpectDialog(kConstraintSettingsDialogId, [&](sim::DialogDriver& d) {
            c.edit(d);
            d.Click(kOk);
        });
        EXPECT_TRUE(RunConstraintSettingsDialog(run, &edited));
        EXPECT_EQ(std::vector<int>(run.changed, run.changed + kConstraintFieldCount), c.flags);
        EXPECT_EQ(edited.pen, c.pen);
        EXPECT_EQ(edited.lineType, c.lineType);
        // Flag 2 belongs to the layer, so the expected layer can be derived from it instead of
        // needing a column of its own.
        EXPECT_EQ(edited.layer, c.flags[2] ? layer : 1);
    }
}

TEST_F(ConstraintSettingsDialogTest, CancelChangesNothing)
{
    host.UI().ExpectDialog(kConstraintSettingsDialogId, [&](sim::DialogDriver& d) {
        // All three fields are edited before Cancel, so a write-back made while editing would show
        // in the record.
        d.Type(kPen, 200);
        d.Pick(kLineType, 5);
        d.Pick(kLayer, otherLayer);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunConstraintSettingsDialog(data, &record));
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(record.pen, 3);
    EXPECT_EQ(record.lineType, 1);
    EXPECT_EQ(record.layer, 1);
}

TEST_F(ConstraintSettingsDialogTest, LockedLayerCancelledKeepsTheDialogOpen)
{
    host.Elements().SetLayerFlags(otherLayer, API_LayerFlag_Locked);
    host.UI().ExpectDialog(kConstraintSettingsDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, otherLayer);
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Pick(kLayer, 1);
        d.Click(kOk);
    });
    // Queued before the run, because the alert comes up inside it, at the first OK. Answer 2
    // refuses the locked layer, which leaves the dialog open for the rest of the script.
    host.UI().ExpectAlert(2);
    EXPECT_TRUE(RunConstraintSettingsDialog(data, &record));
    // The layer went from 1 to the locked one and back to 1, so OK succeeds with nothing flagged.
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
