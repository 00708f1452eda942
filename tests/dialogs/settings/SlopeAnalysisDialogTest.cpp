// The slope analysis dialog driven as a user would: the rising bounds, the
// colour pairs, the 3D height value and the fields written back on OK.

#include "dialogs/settings/SlopeAnalysisDialog.h"

#include <gtest/gtest.h>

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
#include "params/FontList.h"

namespace LV_TEST_UNIT {

namespace {

// Item ids of the dialog. Bounds, lower bound texts, colours and pickers are runs of consecutive
// ids, so the tests reach an entry by adding an offset to the first: kBound1 + 2 is 22, the third
// bound. The seventh bound, 26, continues the run of the six that can be edited.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kLowerBound2 = 8,  // 8 to 12
    kBound1 = 20,      // 20 to 25
    kBound7 = 26,
    kColour1 = 27,  // 27 to 33
    kPicker1 = 34,  // 34 to 40
    kShow2D = 44,
    kShow3D = 46,
    kRaise = 48,
    kTextA = 52,
    kTextB = 54,
    kTextC = 56,
    kFont = 58,
    kTextSize = 60,
    kTextPen = 63,
    kTextPenPicker = 64,
    kLayer = 67,
};

// Compared in full with the large text of the alerts, so a change in the dialog's wording has to
// be made here too.
const char kNotCongruent[] = "The intervals defined are not congruent";

class SlopeAnalysisDialogTest : public SettingsModeTest {
protected:
    // The base is given mode 1, under which the header reads "Default". The fonts are set up
    // before the tests so that the font popup has entries to match: the record's Arial is entry 1
    // and Times is entry 3.
    SlopeAnalysisDialogTest() : SettingsModeTest(1)
    {
        SetUpTextFonts(host);

        slopeLayer = CreateLayer("Slopes");

        record.SetDefaults(TQ_String("Arial"));
        record.textA.AssignAnsi("Slopes");
    }

    // Copies the flag array into a vector, so that one comparison covers the whole set and also
    // catches a flag that was set by mistake.
    std::vector<int> Flags() const
    {
        return std::vector<int>(data.changed, data.changed + kSlopeRangeFieldCount);
    }

    // Reads items 20 to 26. The seventh value is no field of the record: it repeats the sixth, so
    // a set ending in 30 reads as 30, 30.
    std::vector<int> Bounds(sim::DialogDriver& d) const
    {
        std::vector<int> bounds;
        for (Int16 k = 0; k < 7; ++k) bounds.push_back(d.Value(Int16(kBound1 + k)));
        return bounds;
    }

    // Reads the texts 8 to 12, where an interval's lower bound repeats the bound of the interval
    // before it. With the bounds 5, 10, 15, 20, 25, 30 they read 5 to 25; the sixth bound does not
    // show up here.
    std::vector<std::string> LowerBounds(sim::DialogDriver& d) const
    {
        std::vector<std::string> texts;
        for (Int16 k = 0; k < 5; ++k) texts.push_back(d.Text(Int16(kLowerBound2 + k)));
        return texts;
    }

    // Gathers the large text of the alerts raised so far in order, so a test can check their
    // number and wording at once.
    std::vector<std::string> Alerts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    SlopeRangeSettings record;
    SlopeAnalysisDialogData data;
    Int32 slopeLayer = 0;
};

TEST_F(SlopeAnalysisDialogTest, OpensWithTheRecordItsTextsAndTheRaiseGreyedWithout3D)
{
    // Capturing by reference works because the steps run inside RunSlopeAnalysisDialog, while the
    // test's locals and the fixture are still alive.
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        ExpectFrame(d, "Slope analysis", 700, 483);
        EXPECT_EQ(d.Text(kHeader), "Default");
        EXPECT_EQ(d.Text(ItemNamed(d, "intervals-label")), "Slope intervals");
        EXPECT_EQ(d.Text(ItemNamed(d, "view-label")), "View");
        EXPECT_EQ(d.Text(ItemNamed(d, "legend-label")), "Legend");
        EXPECT_EQ(d.Text(ItemNamed(d, "first-header-label")), "First header:");
        EXPECT_EQ(d.Text(ItemNamed(d, "third-header-label")), "Third header:");
        EXPECT_EQ(d.Text(ItemNamed(d, "millimetres")), "mm");
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 15, 20, 25, 30, 30}));
        EXPECT_EQ(LowerBounds(d), (std::vector<std::string>{"5", "10", "15", "20", "25"}));
        // The last bound is greyed because it mirrors the sixth and has nothing of its own to
        // write back.
        EXPECT_FALSE(d.Enabled(kBound7));
        // The default colours of the seven intervals; the number and the picker of an interval
        // must both show its colour.
        const std::vector<int> colours = {80, 104, 100, 117, 103, 3, 20};
        for (Int16 k = 0; k < 7; ++k) {
            EXPECT_EQ(d.Value(Int16(kColour1 + k)), colours[size_t(k)]);
            EXPECT_EQ(d.Value(Int16(kPicker1 + k)), colours[size_t(k)]);
            EXPECT_EQ(d.Item(Int16(kPicker1 + k)).ucType, APIUserControlType_Pen);
        }
        ExpectControls(
            d, {{kTextPenPicker, APIUserControlType_Pen}, {kLayer, APIUserControlType_Layer}});
        EXPECT_EQ(d.Value(kShow2D), 1);
        EXPECT_EQ(d.Value(kShow3D), 0);
        // With 3D off the height value is greyed, yet it still shows the record's 0.03.
        EXPECT_FALSE(d.Enabled(kRaise));
        EXPECT_EQ(d.Real(kRaise), 0.03);
        EXPECT_EQ(d.Text(kTextA), "Slopes");
        EXPECT_EQ(d.Text(kTextB), "");
        EXPECT_EQ(d.Value(kFont), 1);  // Arial
        EXPECT_EQ(d.Real(kTextSize), 2.5);
        EXPECT_EQ(d.Value(kTextPen), 1);
        EXPECT_EQ(d.Value(kTextPenPicker), 1);
        EXPECT_EQ(d.Value(kLayer), 1);
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSlopeAnalysisDialog(data, &record));
}

TEST_F(SlopeAnalysisDialogTest, BoundsMustRiseStrictly)
{
    // Each change is tested against the bounds as they stand after the
    // changes before it.
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        // Accepted, since 12 lies between its neighbours 10 and 20. The text for the fourth
        // interval's lower bound follows at once.
        d.Type(kBound1 + 2, 12);
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 12, 20, 25, 30, 30}));
        EXPECT_EQ(LowerBounds(d), (std::vector<std::string>{"5", "10", "12", "20", "25"}));
        EXPECT_TRUE(host.UI().Alerts().empty());

        // The answer must be registered before the typing, because the bounds are tested as soon
        // as an item changes and not on OK.
        host.UI().ExpectAlert(1);
        // The third bound is 12 by now, so 12 for the second gives 5, 12, 12 and is refused: equal
        // bounds would leave an empty interval. The old 10 comes back.
        d.Type(kBound1 + 1, 12);  // equal neighbours
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 12, 20, 25, 30, 30}));

        host.UI().ExpectAlert(1);
        // 11 is refused because the second bound went back to 10. Had the refused 12 stayed, 11
        // would have passed.
        d.Type(kBound1, 11);  // above the second
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 12, 20, 25, 30, 30}));

        // The sixth bound has no editable neighbour above it, so 40 passes and the seventh
        // follows. The lower bound texts stay, as they end with the fifth bound.
        d.Type(kBound1 + 5, 40);
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 12, 20, 25, 40, 40}));
        EXPECT_EQ(LowerBounds(d), (std::vector<std::string>{"5", "10", "12", "20", "25"}));

        host.UI().ExpectAlert(1);
        // 45 would have to stay below the sixth bound, now 40, so the fifth goes back to 25.
        d.Type(kBound1 + 4, 45);  // above the sixth
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 12, 20, 25, 40, 40}));
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSlopeAnalysisDialog(data, &record));
    // Three refusals give three alerts; the two accepted changes raised none.
    EXPECT_EQ(Alerts(), std::vector<std::string>(3, kNotCongruent));
    EXPECT_EQ(host.UI().Alerts()[0].title, "Error");
    EXPECT_EQ(host.UI().Alerts()[0].type, -1);
    EXPECT_EQ((std::vector<int>{record.rangeLimit1, record.rangeLimit2, record.rangeLimit3,
                                record.rangeLimit4, record.rangeLimit5, record.rangeLimit6}),
              (std::vector<int>{5, 10, 12, 20, 25, 40}));
    // Flags 2 and 5 stand for the third and sixth bounds. The bounds that were typed and refused
    // ended with their old values and so have no flag.
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SlopeAnalysisDialogTest, ARecordThatDoesNotRiseFallsBackToItselfAtTheFirstRefusal)
{
    // Breaks the rule before the dialog opens, which it must still do, showing the record as it
    // is.
    record.rangeLimit3 = 40;  // 5 10 40 20 25 30
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 40, 20, 25, 30, 30}));
        host.UI().ExpectAlert(1);
        // 6 would fit below the second bound, 10, but the test also meets 40 above 20 and refuses.
        // What comes back is the set before the change, which does not rise either.
        d.Type(kBound1, 6);  // the whole set is tested
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 40, 20, 25, 30, 30}));
        // This one change mends the set to 5, 10, 15, 20, 25, 30, so it is accepted although the
        // set before it was not valid.
        d.Type(kBound1 + 2, 15);
        EXPECT_EQ(Bounds(d), (std::vector<int>{5, 10, 15, 20, 25, 30, 30}));
        d.Click(kOk);
    });
    EXPECT_TRUE(RunSlopeAnalysisDialog(data, &record));
    EXPECT_EQ(record.rangeLimit3, 15);
    EXPECT_EQ(data.changed[2], 1);
}

TEST_F(SlopeAnalysisDialogTest, OkWritesOnlyTheChangedFieldsWithTheirFlags)
{
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        d.Type(kColour1 + 1, 7);  // a typed colour moves the picker
        EXPECT_EQ(d.Value(kPicker1 + 1), 7);
        d.Pick(kPicker1 + 6, 9);  // a picked colour moves the number
        EXPECT_EQ(d.Value(kColour1 + 6), 9);
        // 3D is switched on so that the height can be typed, then off again below. The switch ends
        // where it began and gets no flag, but the height typed in between is kept.
        d.Check(kShow3D, true);
        EXPECT_TRUE(d.Enabled(kRaise));
        d.Type(kRaise, 0.5);
        d.Check(kShow3D, false);  // greyed, yet read back
        EXPECT_FALSE(d.Enabled(kRaise));
        d.Check(kShow2D, false);
        d.Type(kTextA, "slopes");  // a change of letter case
        d.Type(kTextC, "Third");
        // Entry 3 is Times, which the record stores by name and not by its place in the popup.
        d.Select(kFont, 3);
        // The difference of 1e-8 does not count as a change, so the record keeps exactly 2.5 and
        // flag 19 stays 0.
        d.Type(kTextSize, 2.50000001);  // below the rule's 1e-7
        d.Type(kTextPen, 12);
        EXPECT_EQ(d.Value(kTextPenPicker), 12);
        d.Pick(kLayer, slopeLayer);
        d.Click(kOk);
    });
    // Neither field has an item in this dialog. They are set before the run to show that OK leaves
    // alone what it does not edit.
    record.framePen = 6;
    record.showZeros = 1;
    EXPECT_TRUE(RunSlopeAnalysisDialog(data, &record));
    //                                      0  1  2  3  4  5  6  7  8  9 10 11 12
    EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                         // 13 14 15 16 17 18 19 20 21 22 23 24
                                         0, 1, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(record.rangeColour2, 7);
    EXPECT_EQ(record.rangeColour7, 9);
    EXPECT_EQ(record.show3D, 0);
    EXPECT_EQ(record.raise, 0.5);
    EXPECT_EQ(record.show2D, 0);
    EXPECT_EQ(Utf8(record.textA), "slopes");
    EXPECT_EQ(Utf8(record.textC), "Third");
    EXPECT_EQ(Utf8(record.font), "Times");
    EXPECT_EQ(record.textSize, 2.5);
    EXPECT_EQ(record.textPen, 12);
    EXPECT_EQ(record.layer, slopeLayer);
    // Carried through unchanged.
    EXPECT_EQ(record.framePen, 6);
    EXPECT_EQ(record.showZeros, 1);
    EXPECT_EQ(data.header.dialogId, 0);
}

TEST_F(SlopeAnalysisDialogTest, EachBoundAndColourGoesBackIntoItsOwnFieldWithItsFlag)
{
    using S = SlopeRangeSettings;
    // Ties an item to the field it must write and to that field's flag. The pointer to member lets
    // one loop read a different field per case, and the id is also the index into the flag array.
    struct Case {
        Int16 item;
        Int16 S::*field;
        UInt16 id;
        // For the bounds this is one more than the default: 6 still lies below 10, and 31 is above
        // the fifth bound, 25. No case raises an alert.
        Int16 value;  // the bounds still rise strictly
    };
    const Case cases[] = {
        {kBound1, &S::rangeLimit1, S::kRangeLimit1, 6},
        {kBound1 + 1, &S::rangeLimit2, S::kRangeLimit2, 11},
        {kBound1 + 2, &S::rangeLimit3, S::kRangeLimit3, 16},
        {kBound1 + 3, &S::rangeLimit4, S::kRangeLimit4, 21},
        {kBound1 + 4, &S::rangeLimit5, S::kRangeLimit5, 26},
        {kBound1 + 5, &S::rangeLimit6, S::kRangeLimit6, 31},
        {kColour1, &S::rangeColour1, S::kRangeColour1, 201},
        {kColour1 + 1, &S::rangeColour2, S::kRangeColour2, 202},
        {kColour1 + 2, &S::rangeColour3, S::kRangeColour3, 203},
        {kColour1 + 3, &S::rangeColour4, S::kRangeColour4, 204},
        {kColour1 + 4, &S::rangeColour5, S::kRangeColour5, 205},
        {kColour1 + 5, &S::rangeColour6, S::kRangeColour6, 206},
        {kColour1 + 6, &S::rangeColour7, S::kRangeColour7, 207},
    };
    // The record and the flags are put back before each case. Otherwise the bounds and flags of
    // earlier cases would blur which item caused a change.
    const SlopeRangeSettings before = record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        record = before;
        data = SlopeAnalysisDialogData();
        host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&c](sim::DialogDriver& d) {
            d.Type(c.item, c.value);
            d.Click(kOk);
        });
        ASSERT_TRUE(RunSlopeAnalysisDialog(data, &record));
        EXPECT_EQ(record.*c.field, c.value);
        // Expects exactly one flag, so an item that also wrote into a neighbouring field would be
        // caught.
        std::vector<int> flags(kSlopeRangeFieldCount, 0);
        flags[c.id] = 1;
        EXPECT_EQ(Flags(), flags);
    }
}

TEST_F(SlopeAnalysisDialogTest, CancelChangesNothing)
{
    const SlopeRangeSettings before = record;
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        // A valid bound, as 50 is above 25, so no alert is due and the edits are really in the
        // dialog when Cancel drops them.
        d.Type(kBound1 + 5, 50);
        d.Type(kColour1, 5);
        d.Type(kTextA, "other");
        d.Pick(kLayer, slopeLayer);
        d.Click(kCancel);
    });
    // Preset to 1 so that the 0 checked below must come from the run and not from the initial
    // value.
    data.header.resultFlag = 1;
    EXPECT_FALSE(RunSlopeAnalysisDialog(data, &record));
    EXPECT_EQ(Flags(), std::vector<int>(kSlopeRangeFieldCount, 0));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(record.rangeLimit6, before.rangeLimit6);
    EXPECT_EQ(record.rangeColour1, before.rangeColour1);
    EXPECT_EQ(Utf8(record.textA), "Slopes");
    EXPECT_EQ(record.layer, before.layer);
}

TEST_F(SlopeAnalysisDialogTest, OkStaysOpenOnAHiddenLayerTheUserWillNotShow)
{
    host.Elements().SetLayerFlags(slopeLayer, API_LayerFlag_Hidden);
    host.UI().ExpectDialog(kSlopeAnalysisDialogId, [&](sim::DialogDriver& d) {
        d.Pick(kLayer, slopeLayer);
        // The alert belongs to the click on OK, not to the pick: choosing a hidden layer is
        // allowed, confirming it is not.
        host.UI().ExpectAlert(2);  // refuses to show it
        d.Click(kOk);
        EXPECT_FALSE(d.Closed());
        d.Click(kCancel);
    });
    EXPECT_FALSE(RunSlopeAnalysisDialog(data, &record));
    // The record keeps layer 1, since the refused OK wrote nothing back before Cancel closed the
    // dialog.
    EXPECT_EQ(record.layer, 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
