// The cross section settings dialog driven as a user would.

#include "dialogs/settings/CrossSectionSettingsDialog.h"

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
#include "params/FontList.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Drives the cross section settings dialog through scripts and checks its contents in each mode,
// the transfer of its items into the record and the rule for what counts as a change. The fixture
// sets up fonts, text defaults and a record before a test queues its script and runs the dialog.
// The tables of pens and check boxes tie item ids to field numbers, so loops can check each item
// against its field and show up two that are mixed up. Change flags are read through ChangeFlags
// and compared as a whole.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kBottomLevel = 8,
    kLeaderLineType = 21,
    kGridLineType = 24,
    kFont = 28,
    kTextSize = 30,
    kLayer = 48,
};

// The pen number items, their pickers and their fields.
struct Pen {
    Int16 number, picker;
    // The field number by which GetShort reads the pen from the record.
    UInt16 field;
};
constexpr Pen kPens[] = {{10, 11, 2}, {13, 14, 3}, {19, 20, 4},
                         {22, 23, 6}, {25, 26, 8}, {33, 34, 11}};

// The check boxes, their fields and texts.
struct Check {
    Int16 item;
    // Serves twice: GetShort reads the value by it, and it is the index of the box's change flag.
    UInt16 field;
    const char* text;
};
const Check kChecks[] = {{37, 12, "Show road plan"},
                         {39, 13, "show left cross section"},
                         {41, 14, "show right cross section"},
                         {43, 15, "rotate left cross section"},
                         {45, 16, "rotate right cross section"}};

class CrossSectionSettingsDialogTest : public HostTest {
protected:
    CrossSectionSettingsDialogTest()
    {
        // The text tool writes in set 238; two fonts of it, one of another.
        for (const char* name : {"Arial", "Times"}) host.Elements().AddFont(name, 238);
        host.Elements().AddFont("Symbol", 2);
        API_Element text;
        // Clears the whole element first, so that the defaults carry no stray values beyond the
        // three fields set below.
        std::memset(&text, 0, sizeof text);
        text.header.type = API_TextID;
        text.text.fontIndex = 1;
        text.text.charCode = 238;
        host.Elements().SetElementDefaults(text);
        // Comes after the fonts and the text defaults, because the list is drawn from both. Of the
        // three fonts, Arial and Times remain; Symbol has set 2 and the text tool uses 238.
        EXPECT_TRUE(BuildFontList());
        record.SetDefaults(TQ_String("Times"));
        otherLayer = CreateLayer("Sections");
    }
    // The mode is a global and would otherwise carry over into the next test.
    ~CrossSectionSettingsDialogTest() override { gSettingsMode = 0; }

    SectionSettings record;
    Int32 otherLayer = 0;
};

TEST_F(CrossSectionSettingsDialogTest, OpensWithTheRecordInEachMode)
{
    struct Case {
        Int16 mode;
        const char* header;
    };
    const Case cases[] = {{1, "Default"}, {2, "Creation"}, {3, "Editing 2 entities"}};
    // Set for all three cases, though only mode 3 shows the number in its header.
    gAppData->gEditedElementCount = 2;
    // Left and right differ in both pairs, so that a swap shows.
    record.showPlan = 1;
    record.showRight = 0;
    record.flipRight = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        gSettingsMode = c.mode;
        host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [&c](sim::DialogDriver& d) {
            ExpectFrame(d, "Cross section settings", 565, 593);
            EXPECT_EQ(d.Text(kHeader), c.header);
            EXPECT_EQ(d.Text(ItemNamed(d, "graphic-label")), "Graphic definition");
            EXPECT_EQ(d.Text(ItemNamed(d, "millimetres")), "mm");
            EXPECT_EQ(d.Real(kBottomLevel), 0.0);
            EXPECT_EQ(d.Real(kTextSize), 2.0);
            // In the order of kPens: item 10 shows 7, item 13 shows 20, and so on. Number and
            // picker must agree from the start, before any edit links them.
            const int pens[] = {7, 20, 4, 63, 1, 1};
            for (size_t i = 0; i < 6; ++i) {
                EXPECT_EQ(d.Value(kPens[i].number), pens[i]);
                EXPECT_EQ(d.Value(kPens[i].picker), pens[i]);
                EXPECT_EQ(d.Item(kPens[i].picker).ucType, APIUserControlType_Pen);
            }
            EXPECT_EQ(d.Value(kLeaderLineType), 4);
            EXPECT_EQ(d.Value(kGridLineType), 1);
            EXPECT_EQ(d.Item(kGridLineType).ucType, APIUserControlType_LineType);
            EXPECT_EQ(d.Value(kLayer), 1);
            EXPECT_EQ(d.Item(kLayer).ucType, APIUserControlType_Layer);
            // The text tool's fonts, the record's selected.
            std::vector<std::string> fonts;
            for (const sim::PopupEntry& entry : d.Item(kFont).entries) fonts.push_back(entry.text);
            EXPECT_EQ(fonts, (std::vector<std::string>{"Arial", "Times"}));
            // Popup entries count from 1, so 2 selects "Times", the font given to the record in
            // the fixture.
            EXPECT_EQ(d.Value(kFont), 2);
            // In the order of kChecks: plan, show left, show right, rotate left, rotate right. The
            // first, third and fifth were set above; the other two are defaults.
            const int checks[] = {1, 1, 0, 0, 1};
            for (size_t i = 0; i < 5; ++i) {
                EXPECT_EQ(d.Text(kChecks[i].item), kChecks[i].text);
                EXPECT_EQ(d.Value(kChecks[i].item), checks[i]);
            }
            d.Click(kCancel);
        });
        CrossSectionDialogData data;
        EXPECT_FALSE(RunCrossSectionSettingsDialog(data, &record));
    }
}

TEST_F(CrossSectionSettingsDialogTest, OkTakesEveryItemBack)
{
    const Int32 layer = otherLayer;
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [layer](sim::DialogDriver& d) {
        // A large negative level with decimals must come back exactly, without being limited or
        // rounded by the item.
        d.Type(kBottomLevel, -9999999.99);
        d.Type(kTextSize, 3.5);
        d.Select(kFont, 1);
        d.Pick(kLeaderLineType, 6);
        d.Pick(kGridLineType, 7);
        d.Pick(kLayer, layer);
        // Typed numbers move their pickers, picked pens their numbers.
        for (size_t i = 0; i < 6; ++i) {
            if (i % 2 == 0) {
                // Each pen gets its own value, 30 to 35, so one stored in another's field would
                // show. For i = 1, picker 14 gets 31, item 13 must show it, and field 3 must hold
                // it at the end.
                d.Type(kPens[i].number, 30 + int(i));
                EXPECT_EQ(d.Value(kPens[i].picker), 30 + int(i));
            } else {
                d.Pick(kPens[i].picker, 30 + int(i));
                EXPECT_EQ(d.Value(kPens[i].number), 30 + int(i));
            }
        }
        d.Click(kOk);
    });
    CrossSectionDialogData data;
    ASSERT_TRUE(RunCrossSectionSettingsDialog(data, &record));
    EXPECT_EQ(record.bottomLevel, -9999999.99);
    EXPECT_EQ(record.textSize, 3.5);
    EXPECT_EQ(record.font.ToUniString().ToUtf8(), "Arial");
    EXPECT_EQ(record.leaderLineType, 6);
    EXPECT_EQ(record.gridLineType, 7);
    EXPECT_EQ(record.layer, otherLayer);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(record.GetShort(kPens[i].field), 30 + i);
    // Every field flagged but the check boxes', untouched.
    std::vector<int> flagged(kSectionFieldCount, 1);
    for (const Check& check : kChecks) flagged[check.field] = 0;
    EXPECT_EQ(ChangeFlags(data), flagged);

    // Each check box alone turns its own field over and flags it: a swap of
    // the two "show" or the two "rotate" boxes shows.
    for (const Check& check : kChecks) {
        SCOPED_TRACE(check.text);
        // The record carries over from run to run, so each turn is measured against its state just
        // before it, not against the defaults.
        const SectionSettings before = record;
        host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [&check](sim::DialogDriver& d) {
            // Inverts whatever the box shows, so the test does not depend on its default.
            d.Check(check.item, d.Value(check.item) == 0);
            d.Click(kOk);
        });
        CrossSectionDialogData one;
        ASSERT_TRUE(RunCrossSectionSettingsDialog(one, &record));
        // Both sides are truth values: the field must differ from before exactly when it belongs
        // to the box that was clicked.
        for (const Check& other : kChecks)
            EXPECT_EQ(record.GetShort(other.field) != before.GetShort(other.field),
                      other.field == check.field)
                << other.text;
        std::vector<int> own(kSectionFieldCount, 0);
        own[check.field] = 1;
        EXPECT_EQ(ChangeFlags(one), own);
    }
}

TEST_F(CrossSectionSettingsDialogTest, WhatCountsAsAChange)
{
    struct Case {
        const char* what;
        double bottom, size;
        const char* font;
        std::vector<int> flags;
    };
    std::vector<int> none(kSectionFieldCount, 0);
    std::vector<int> level = none;
    // Flag 1 is the bottom level's and flag 9, set below, is the font's.
    level[1] = 1;
    std::vector<int> font = none;
    font[9] = 1;
    // The defaults are level 0 and size 2. A difference of 0.00000005 in both is ignored, while
    // 0.000001 in the level is flagged, so the tolerance lies between the two.
    const Case cases[] = {
        {"less than the tolerance", 5e-8, 2.0 + 5e-8, "Times", none},
        {"the bottom level", 1e-6, 2.0, "Times", level},
        {"the font in other letter case", 0.0, 2.0, "TIMES", font},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionSettings shown;
        // The script never touches the font popup. With "TIMES" the flag is still set, because the
        // list has no entry spelled that way and the text taken back therefore differs from the
        // record's.
        shown.SetDefaults(TQ_String(c.font));
        host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [&c](sim::DialogDriver& d) {
            d.Type(kBottomLevel, c.bottom);
            d.Type(kTextSize, c.size);
            d.Click(kOk);
        });
        CrossSectionDialogData data;
        ASSERT_TRUE(RunCrossSectionSettingsDialog(data, &shown));
        EXPECT_EQ(ChangeFlags(data), c.flags);
    }
}

TEST_F(CrossSectionSettingsDialogTest, CancelAndAnUnusableLayerChangeNothing)
{
    host.Elements().SetLayerFlags(otherLayer, API_LayerFlag_Locked);
    const Int32 locked = otherLayer;
    host.UI().ExpectDialog(kCrossSectionSettingsDialogId, [locked](sim::DialogDriver& d) {
        d.Type(kTextSize, 9.0);
        // Found by name instead of by id; this is the box for showPlan, which is checked after the
        // run.
        d.Check(ItemNamed(d, "show-road-plan"), true);
        d.Pick(kLayer, locked);
        d.Click(kOk);
        // The first OK has been refused, so the edits must still be pending in the dialog and not
        // yet in the record. Cancel then discards them.
        EXPECT_FALSE(d.Closed());
        d.Click(kCancel);
    });
    // Answers the alert raised by the locked layer. It is queued before the run because the alert
    // appears while the script is playing.
    host.UI().ExpectAlert(2);
    CrossSectionDialogData data;
    EXPECT_FALSE(RunCrossSectionSettingsDialog(data, &record));
    EXPECT_EQ(ChangeFlags(data), std::vector<int>(kSectionFieldCount, 0));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(record.textSize, 2.0);
    EXPECT_EQ(record.showPlan, 0);
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
