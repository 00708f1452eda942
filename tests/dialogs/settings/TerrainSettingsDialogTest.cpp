// The terrain settings dialog driven as a user would: what it shows in each
// mode, what OK, Cancel and the apply picture write back, and the check that
// the morphology levels fall.

#include "dialogs/settings/TerrainSettingsDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "UC.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Item ids of the dialog. Showing and hiding the triangles are two items of one choice, so the
// tests choose one and do not check or uncheck it. The levels count from the top: level 1 is the
// highest and level 4 the lowest.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeader = 4,
    kLineType = 8,
    kShow2D = 9,
    kHide2D = 10,
    kContourPen = 12,
    kContourPenPicker = 13,
    kRidgePen = 15,
    kTopMaterial = 21,
    kSideMaterial = 22,
    kShow3D = 23,
    kHide3D = 24,
    kLevel1 = 28,
    kColour1 = 29,
    kLevel2 = 31,
    kColour2 = 32,
    kLevel2On = 33,
    kLevel3 = 35,
    kColour3 = 36,
    kLevel3On = 37,
    kLevel4 = 39,
    kMorphology3D = 42,
    kLayer = 45,
    kId = 47,
    kApply = 48,
};

class TerrainSettingsDialogTest : public SettingsModeTest {
protected:
    TerrainSettingsDialogTest() : SettingsModeTest(2)
    {
        record.SetDefaults();
        contour.SetDefaults();
        // Both middle levels are in use and the altitudes fall from 40 to 10. Level 1 is maxDepth,
        // level 2 meanLevel2, level 3 meanLevel and level 4 minDepth, so the field with the 2 in
        // its name is the higher of the two means.
        contour.useMeanLevel = 1;
        contour.useMeanLevel2 = 1;
        contour.maxDepth = 40;
        contour.meanLevel2 = 30;
        contour.meanLevel = 20;
        contour.minDepth = 10;
    }

    // The dialog takes the terrain's range and the morphology flag by address. The parameters are
    // copies that live for the whole call, so their addresses stay valid while the dialog is open.
    bool Run(Int16 mode, double low = 100, double high = 130, UInt16 flag = 1)
    {
        return RunTerrainSettingsDialog(data, &record, &contour, mode, &low, &high, &flag);
    }

    // The lengths 19 here and 27 below are those of the two flag arrays, one for the terrain
    // record and one for the contour record. A field added to either has to be added to these
    // numbers too.
    std::vector<int> Flags() const { return std::vector<int>(data.changed, data.changed + 19); }
    std::vector<int> ContourFlags() const
    {
        return std::vector<int>(data.contourChanged, data.contourChanged + 27);
    }

    // The flags a confirmation of the defaults sets: the two material
    // override flags, always written as 1.
    static std::vector<int> OverrideFlags()
    {
        // The tests start from this set and add the flags of their own edits, so the two override
        // flags need not be repeated in each expectation.
        std::vector<int> flags(19, 0);
        flags[16] = flags[17] = 1;
        return flags;
    }

    TerrainSettingsHead record;
    ContourLineSettings contour;
    TerrainDialogData data;
};

TEST_F(TerrainSettingsDialogTest, OpensWithTheRecordAndTheTerrainRangeInCreation)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        ExpectFrame(d, "Terrain settings", 430, 698);
        ExpectTexts(d, {{kHeader, "Creation"},
                        {"plan-label", "Plan attributes"},
                        {kShow2D, "Show triangles"},
                        {kHide3D, "Hide triangles"},
                        {"model-label", "3D Model Attributes"},
                        {"morphology-label", "Show Morphology"},
                        {"id-label", "ID:"}});
        ExpectControls(d, {{kLineType, APIUserControlType_TerrainLineType},
                           {kTopMaterial, APIUserControlType_Material},
                           {kLayer, APIUserControlType_Layer}});
        EXPECT_EQ(d.Value(kLineType), 1);
        EXPECT_EQ(d.Value(kContourPen), 53);
        EXPECT_EQ(d.Value(kContourPenPicker), 53);
        EXPECT_EQ(d.Value(kRidgePen), 73);
        EXPECT_EQ(d.Value(kHide2D), 1);  // id 3 is 1: hidden
        EXPECT_EQ(d.Value(kHide3D), 1);
        EXPECT_EQ(d.Value(kTopMaterial), 95);
        EXPECT_EQ(d.Text(kId), "TERRAIN");
        // The range, split in thirds, not the contour record's altitudes.
        EXPECT_DOUBLE_EQ(d.Real(kLevel1), 130);
        // The range 100 to 130 gives steps of 10, so the four levels read 130, 120, 110 and 100.
        // The contour record's 40 to 10 would show up here if it were used.
        EXPECT_DOUBLE_EQ(d.Real(kLevel2), 120);
        EXPECT_DOUBLE_EQ(d.Real(kLevel3), 110);
        EXPECT_DOUBLE_EQ(d.Real(kLevel4), 100);
        // Run passes the morphology flag as 1, but in creation the item stays off.
        EXPECT_EQ(d.Value(kMorphology3D), 0);
        // A level outside the terrain's range is pulled to its nearest end instead of being
        // refused, so no alert is expected.
        d.Type(kLevel1, 500.0);  // held to the range
        EXPECT_DOUBLE_EQ(d.Real(kLevel1), 130);
        d.Click(kCancel);
    });
    EXPECT_FALSE(Run(TerrainDialogMode::Create));
}

TEST_F(TerrainSettingsDialogTest, ModesDecideTheLevelsShownAndWhatCanBeEdited)
{
    // One row gives a mode, the two level switches of the record and what the dialog must then
    // show and enable.
    struct Case {
        Int16 mode;
        Int16 level3On;
        Int16 level2On;
        // The terrain reaches from 0 to 50 and the record's top level is 40. The plain edit mode
        // shows 50, the terrain's own range, while the survey mode shows 40 from the record. The 0
        // for the defaults is a filler that the steps skip.
        double shownLevel1;
        bool altitudes;      // level edits enabled (those in use)
        bool level2Enabled;  // the level 2 switch
        int morphology;
        bool morphologyEnabled;
    };
    const Case cases[] = {
        {TerrainDialogMode::Defaults, 1, 1, 0, false, true, 0, false},
        {TerrainDialogMode::EditPlain, 1, 1, 50, true, true, 0, true},
        {TerrainDialogMode::EditSurvey, 1, 1, 40, true, true, 1, true},
        {TerrainDialogMode::EditSurvey, 0, 1, 40, true, false, 1, true},
        {TerrainDialogMode::EditSurvey, 1, 0, 40, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " level3 " << c.level3On << " level2 " << c.level2On);
        contour.useMeanLevel = c.level3On;
        contour.useMeanLevel2 = c.level2On;
        // Fresh data for each row, and Cancel at the end of the steps, so the rows do not affect
        // one another.
        TerrainDialogData run;
        host.UI().ExpectDialog(kTerrainSettingsDialogId, [&](sim::DialogDriver& d) {
            if (c.mode != TerrainDialogMode::Defaults) {
                EXPECT_DOUBLE_EQ(d.Real(kLevel1), c.shownLevel1);
            }
            EXPECT_EQ(d.Enabled(kLevel1), c.altitudes);
            EXPECT_EQ(d.Enabled(kLevel4), c.altitudes);
            // An altitude needs both a mode that allows altitudes and its level switched on,
            // whereas a colour needs the switch alone. Under the defaults the colours can
            // therefore be edited while the altitudes are greyed.
            EXPECT_EQ(d.Enabled(kLevel3), c.altitudes && c.level3On != 0);
            EXPECT_EQ(d.Enabled(kColour3), c.level3On != 0);
            EXPECT_EQ(d.Enabled(kLevel2On), c.level2Enabled);
            // Level 2 depends on level 3: with level 3 off, its switch shows 0 even though the
            // record holds 1.
            EXPECT_EQ(d.Value(kLevel2On), c.level2On != 0 && c.level3On != 0 ? 1 : 0);
            const bool level2 = c.level2On != 0 && c.level3On != 0;
            EXPECT_EQ(d.Enabled(kLevel2), c.altitudes && level2);
            EXPECT_EQ(d.Enabled(kColour2), level2);
            // The flag passed in is 1 in every row, but it shows in the survey mode alone; the
            // plain edit mode opens with 0 and lets the user change it.
            EXPECT_EQ(d.Value(kMorphology3D), c.morphology);
            EXPECT_EQ(d.Enabled(kMorphology3D), c.morphologyEnabled);
            d.Click(kCancel);
        });
        const double low = 0, high = 50;
        const UInt16 flag = 1;
        EXPECT_FALSE(RunTerrainSettingsDialog(run, &record, &contour, c.mode, &low, &high, &flag));
    }
}

TEST_F(TerrainSettingsDialogTest, LevelSwitchesEnableTheirItems)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        // Switching level 3 off takes level 2 with it: its switch is cleared and greyed, and its
        // altitude and colour are greyed as well.
        d.Check(kLevel3On, false);
        EXPECT_EQ(d.Value(kLevel2On), 0);
        EXPECT_FALSE(d.Enabled(kLevel2On));
        EXPECT_FALSE(d.Enabled(kLevel2));
        EXPECT_FALSE(d.Enabled(kColour2));
        // This differs from opening the dialog with level 3 off, where the altitude is greyed from
        // the start.
        EXPECT_TRUE(d.Enabled(kLevel3));  // keeps its state
        // Switching level 3 on again frees the switch of level 2 but does not set it; the user has
        // to turn level 2 on again.
        d.Check(kLevel3On, true);
        EXPECT_TRUE(d.Enabled(kLevel2On));
        EXPECT_FALSE(d.Enabled(kLevel2));  // level 2 is still off
        d.Check(kLevel2On, true);
        EXPECT_TRUE(d.Enabled(kLevel2));
        EXPECT_TRUE(d.Enabled(kColour2));
        d.Click(kCancel);
    });
    EXPECT_FALSE(Run(TerrainDialogMode::EditSurvey));
}

TEST_F(TerrainSettingsDialogTest, OkWritesOnlyChangedFieldsWithTheirFlags)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kContourPen, 7);
        EXPECT_EQ(d.Value(kContourPenPicker), 7);
        // The 3D choice is stored as 0 when the triangles are shown. The 2D choice stores 2 for
        // the same, so the two fields can't be read alike.
        d.Choose(kShow3D);
        d.Type(kId, "HILL");
        // 35 lies within the range 0 to 50 and between the levels 40 and 20, so it is neither held
        // back nor refused on OK.
        d.Type(kLevel2, 35.0);
        // The morphology switch belongs to neither record. It comes back in the dialog data, read
        // at the end of this test.
        d.Check(kMorphology3D, false);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(TerrainDialogMode::EditSurvey, 0, 50));
    std::vector<int> flags = OverrideFlags();
    // The contour pen, the 3D triangles and the name, on top of the two override flags that any
    // confirmation sets.
    flags[1] = flags[11] = flags[12] = 1;
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(record.contourPen, 7);
    EXPECT_EQ(record.show3DTriangles, 0);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "HILL");
    EXPECT_EQ(record.overrideTop, 1);
    EXPECT_EQ(record.ridgePen, 73);  // untouched
    std::vector<int> contourFlags(27, 0);
    // Flag 16 is the altitude of level 2. The other levels were read back too, but equal what the
    // record held.
    contourFlags[16] = 1;
    EXPECT_EQ(ContourFlags(), contourFlags);
    EXPECT_EQ(contour.meanLevel2, 35.0);
    EXPECT_EQ(contour.maxDepth, 40.0);
    EXPECT_EQ(data.morphology3D, 0);
}

TEST_F(TerrainSettingsDialogTest, EachItemGoesBackIntoItsOwnFieldWithItsFlag)
{
    using H = TerrainSettingsHead;
    // Created before the cases, as their lambdas capture its index by value.
    const Int32 layer = CreateLayer("Hills");
    // A case pairs the edit with a test of the field it must reach and with that field's flag id,
    // which is also its index in the flag array.
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> edit;
        std::function<bool(const H&)> written;
        UInt16 id;
    };
    const Case cases[] = {
        {"line type", [](sim::DialogDriver& d) { d.Pick(kLineType, 3); },
         [](const H& r) { return r.lineType == 3; }, H::kLineType},
        {"ridge pen", [](sim::DialogDriver& d) { d.Type(kRidgePen, 9); },
         [](const H& r) { return r.ridgePen == 9; }, H::kRidgePen},
        {"2D triangles shown", [](sim::DialogDriver& d) { d.Choose(kShow2D); },
         [](const H& r) { return r.show2DTriangles == 2; }, H::kShow2DTriangles},
        {"top material", [](sim::DialogDriver& d) { d.Pick(kTopMaterial, 12); },
         [](const H& r) { return r.topMaterial == 12; }, H::kTopMaterial},
        {"side material", [](sim::DialogDriver& d) { d.Pick(kSideMaterial, 13); },
         [](const H& r) { return r.sideMaterial == 13; }, H::kSideMaterial},
        {"layer", [layer](sim::DialogDriver& d) { d.Pick(kLayer, layer); },
         [layer](const H& r) { return r.layer == layer; }, H::kLayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the defaults for each case, so that an earlier edit can't pass for the present
        // one. The contour record is left alone because no case edits it.
        record.SetDefaults();
        data = TerrainDialogData();
        host.UI().ExpectDialog(kTerrainSettingsDialogId, [&c](sim::DialogDriver& d) {
            c.edit(d);
            d.Click(kOk);
        });
        ASSERT_TRUE(Run(TerrainDialogMode::EditSurvey, 0, 50));
        EXPECT_TRUE(c.written(record));
        // Besides the two override flags exactly one flag may be set, so an item that wrote into
        // the wrong field would be noticed.
        std::vector<int> flags = OverrideFlags();
        flags[c.id] = 1;
        EXPECT_EQ(Flags(), flags);
    }
}

TEST_F(TerrainSettingsDialogTest, AChosenColourIsWrittenWithItsFlag)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        // The click opens the colour chooser on top of the dialog, which must still be open after
        // it.
        d.Click(kColour1);
        EXPECT_FALSE(d.Closed());
        d.Click(kOk);
    });
    // The answer for the chooser has to be registered before the run, since the chooser comes up
    // during the steps.
    host.UI().ExpectColor({65535, 0, 32767});
    EXPECT_TRUE(Run(TerrainDialogMode::Defaults));
    std::vector<int> contourFlags(27, 0);
    // Flag 18 is the colour of level 1; no other contour field may be flagged.
    contourFlags[18] = 1;
    EXPECT_EQ(ContourFlags(), contourFlags);
    EXPECT_EQ(contour.depthColour1.red, 1.0);
    EXPECT_EQ(contour.depthColour1.green, 0.0);
    // The chooser gives 16-bit components and the record holds fractions of 1, so each is divided
    // by 65535: 32767 becomes just under 0.5.
    EXPECT_EQ(contour.depthColour1.blue, 32767 / 65535.0);
    EXPECT_EQ(contour.maxDepth, 40.0);  // mode 0 writes no altitude
}

TEST_F(TerrainSettingsDialogTest, CancelChangesNothing)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kContourPen, 100);
        d.Type(kId, "changed");
        // A valid level between 40 and 20, so it is Cancel that drops the value and not the check
        // of the levels.
        d.Type(kLevel2, 25.0);
        d.Click(kCancel);
    });
    data.header.resultFlag = 1;
    EXPECT_FALSE(Run(TerrainDialogMode::EditSurvey, 0, 50));
    EXPECT_EQ(data.header.resultFlag, 0);
    EXPECT_EQ(Flags(), std::vector<int>(19, 0));
    EXPECT_EQ(ContourFlags(), std::vector<int>(27, 0));
    EXPECT_EQ(record.contourPen, 53);
    EXPECT_EQ(record.name.ToUniString().ToUtf8(), "TERRAIN");
    EXPECT_EQ(contour.meanLevel2, 30.0);
}

TEST_F(TerrainSettingsDialogTest, LevelsMustFallToConfirm)
{
    struct Case {
        double l1, l2, l3, l4;
        bool level3On, level2On;
        bool passes;
    };
    // The levels in use must fall strictly from level 1 to level 4. That is why 40, 20, 30, 10
    // fails, and so does 40, 40, 20, 10 with its equal pair. A level that is switched off is
    // passed over: 40, 45, 20, 10 passes without level 2, as 40 > 20 > 10 holds, while 40, 45, 10,
    // 20 fails because 10 is below 20.
    const Case cases[] = {
        {40, 30, 20, 10, true, true, true},
        {40, 20, 30, 10, true, true, false},
        {40, 40, 20, 10, true, true, false},
        {40, 10, 30, 20, false, true, true},  // level 3 off: only L1 > L4
        {40, 45, 20, 10, true, false, true},  // level 2 off: L1 > L3 > L4
        {40, 45, 10, 20, true, false, false},
        {10, 45, 30, 20, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.l1 << " " << c.l2 << " " << c.l3 << " " << c.l4);
        // Confirmed rows write into the shared contour record, so both switches are set again to
        // start each row with all four levels on.
        contour.useMeanLevel = 1;
        contour.useMeanLevel2 = 1;
        TerrainDialogData run;
        host.UI().ExpectDialog(kTerrainSettingsDialogId, [&](sim::DialogDriver& d) {
            // The altitudes are typed while all the levels are still on; the switches go off
            // afterwards, as that may grey the items. An order that is wrong for a moment does no
            // harm, because the check comes with OK.
            d.Type(kLevel1, c.l1);
            d.Type(kLevel2, c.l2);
            d.Type(kLevel3, c.l3);
            d.Type(kLevel4, c.l4);
            // Level 2 goes first because switching level 3 off would grey its switch.
            if (!c.level2On) d.Check(kLevel2On, false);
            if (!c.level3On) d.Check(kLevel3On, false);
            d.Click(kOk);
            EXPECT_EQ(d.Closed(), c.passes);
            // After a refusal the dialog is still open and has to be cancelled, or the run would
            // not end.
            if (!d.Closed()) d.Click(kCancel);
        });
        // An alert is expected just for the rows that fail, since the others have to close without
        // one.
        if (!c.passes) host.UI().ExpectAlert(1);
        // The range holds all the altitudes of the table, up to 45, so none is pulled to a limit
        // before the check sees it.
        const double low = 0, high = 50;
        // The plain edit mode accepts a null morphology flag, as it does not show the flag's
        // value. The result must match the row: true for a confirmed dialog, false for one refused
        // and then cancelled.
        EXPECT_EQ(RunTerrainSettingsDialog(run, &record, &contour, TerrainDialogMode::EditPlain,
                                           &low, &high, nullptr),
                  c.passes);
        if (!c.passes) {
            ASSERT_FALSE(host.UI().Alerts().empty());
            EXPECT_EQ(host.UI().Alerts().back().largeText,
                      "The levels inserted do not correspond.");
            EXPECT_EQ(host.UI().Alerts().back().type, -1);
        }
    }
}

// With equal ends the range puts the four levels at 100, which do not fall strictly. OK must
// accept them all the same, or a flat terrain could not be created.
TEST_F(TerrainSettingsDialogTest, AFlatTerrainCanBeConfirmed)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_DOUBLE_EQ(d.Real(kLevel1), 100);
        EXPECT_DOUBLE_EQ(d.Real(kLevel4), 100);
        d.Click(kOk);
    });
    EXPECT_TRUE(Run(TerrainDialogMode::Create, 100, 100));
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(TerrainSettingsDialogTest, TheApplyPictureWritesTheValuesAndCloses)
{
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kRidgePen, 9);
        // 15 lies between level 2 at 30 and level 4 at 10, so the levels still fall and the
        // picture may write them.
        d.Type(kLevel3, 15.0);
        d.Click(kApply);
    });
    // The picture returns false just as Cancel does, although it has written the values. The
    // result flag of the header tells them apart: 1 after the picture, 0 after Cancel. A caller
    // that looks at the return value alone would miss the changes.
    EXPECT_FALSE(Run(TerrainDialogMode::EditSurvey, 0, 50));
    EXPECT_EQ(data.header.resultFlag, 1);
    std::vector<int> flags = OverrideFlags();
    flags[2] = 1;
    EXPECT_EQ(Flags(), flags);
    EXPECT_EQ(record.ridgePen, 9);
    EXPECT_EQ(contour.meanLevel, 15.0);
    // Contour flag 15 is the altitude of level 3, next to flag 16 for level 2.
    EXPECT_EQ(data.contourChanged[15], 1);

    // It checks the levels as OK does.
    TerrainDialogData refused;
    // The second run starts with the values the first one wrote. 45 for level 3 is within the
    // range but above level 2 at 30, so the picture raises the alert and leaves the dialog open.
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kLevel3, 45.0);
        d.Click(kApply);
        EXPECT_FALSE(d.Closed());
        d.Click(kCancel);
    });
    host.UI().ExpectAlert(1);
    const double low = 0, high = 50;
    const UInt16 flag = 1;
    EXPECT_FALSE(RunTerrainSettingsDialog(refused, &record, &contour, TerrainDialogMode::EditSurvey,
                                          &low, &high, &flag));
    EXPECT_EQ(refused.header.resultFlag, 0);
    // Still the 15 of the first run: the refused 45 reached neither the record nor the result
    // flag.
    EXPECT_EQ(contour.meanLevel, 15.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
