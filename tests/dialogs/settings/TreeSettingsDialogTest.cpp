// The tree settings dialogs driven as a user would.

#include "dialogs/settings/TreeSettingsDialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimDialog.h"
#include "SimInterface.h"
#include "params/FontList.h"

namespace LV_TEST_UNIT {

namespace {

// Plays scripted user steps through the tree settings dialog and the 2D dialog it opens, then
// checks what reaches the record. A test queues a script with ExpectDialog, calls
// RunTreeSettingsDialog, and afterwards reads the record r and the flags that ChangedFields takes
// from data. The script must be queued before the run, since it is played while the dialog is
// open. These constants are the item numbers handed to the driver; items of the 2D dialog are
// looked up by name, except OK and Cancel, which use the same numbers in both dialogs.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeight = 9,
    kAngle = 11,
    kDiameter = 13,
    kResolution = 14,
    kBranchesSlider = 20,
    kBranches = 21,
    kLevelsSlider = 26,
    kLevels = 27,
    kTrunkStyle = 32,
    kLeafStyle = 33,
    kTrunkPart = 34,
    kLeafPart = 35,
    kChooseTrunk = 36,
    kDouble = 38,
    kTrunkMaterial = 44,
    kLeafMaterial = 46,
    kSymbol = 49,
    k2D = 50,
    kLoad = 55,
    kSave = 56,
    kLayer = 59,
};

// GoogleTest builds a new fixture for each test, so edits never leak between tests. Within one
// test r and data persist, and a second run starts from what the first one left in them.
class TreeSettingsDialogTest : public SettingsModeTest {
protected:
    // Fields that come in pairs, such as branches and branches2 or shadowPen and shadowPenCopy,
    // start out equal. Keep these values different from the ones the tests type, because a flag is
    // expected only where a value really changed.
    TreeSettingsDialogTest() : SettingsModeTest(2)
    {
        r.branches = r.branches2 = 5;
        r.levels = r.levels2 = 3;
        r.trunkMaterial = 12;
        r.leafMaterial = 41;
        r.layer = 1;
        r.symbolType = 1;
        r.crownPen = r.crownPen2 = 3;
        r.borderPen = r.borderPen2 = 1;
        r.shadowPen = r.shadowPenCopy = 19;
        r.shadowPen2 = r.shadowPen2Copy = 20;
        r.textPen = r.textPen2 = 1;
        r.resolution = 8;
        r.trunkStyle = 3;
        r.leafStyle = 2;
        r.height = 8.0;
        r.branchAngle = 45.0;
        r.trunkDiameter = 0.3;
        r.shadowDirection = -45.0;
        r.textSize = 2.5;
        r.text.AssignAnsi("");
        r.font.AssignAnsi("Arial");
        r.customTrunk.AssignAnsi("");
        r.customLeaf.AssignAnsi("");
    }

    // Queues the steps first and then opens the dialog, so they run inside RunTreeSettingsDialog.
    // The result is true after OK and false after Cancel. Tests that also open the 2D dialog queue
    // by hand, because its script has to stand behind the tree dialog's.
    bool Run(std::function<void(sim::DialogDriver&)> steps)
    {
        host.UI().ExpectDialog(kTreeSettingsDialogId, std::move(steps));
        return RunTreeSettingsDialog(data, &r);
    }

    TreeSettings r;
    TreeDialogData data;
};

TEST_F(TreeSettingsDialogTest, ShowsTheRecordAndOkWithoutChangesChangesNothing)
{
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        EXPECT_DOUBLE_EQ(d.Real(kHeight), 8.0);
        EXPECT_DOUBLE_EQ(d.Real(kAngle), 45.0);
        EXPECT_DOUBLE_EQ(d.Real(kDiameter), 0.3);
        EXPECT_EQ(d.Value(kResolution), 8);
        EXPECT_EQ(d.Value(kBranches), 5);
        EXPECT_EQ(d.Value(kBranchesSlider), 5);
        EXPECT_EQ(d.Value(kLevels), 3);
        EXPECT_EQ(d.Value(kLevelsSlider), 3);
        EXPECT_EQ(d.Value(kTrunkStyle), 3);
        // The leaf popup is one ahead of the record here: leafStyle 2 appears as entry 3 with part
        // VT_Leaves_02. The trunk popup has no such shift, and trunkStyle 3 is entry 3.
        EXPECT_EQ(d.Value(kLeafStyle), 3);
        EXPECT_EQ(d.Text(kTrunkPart), "VT_Trunk_03");
        EXPECT_EQ(d.Text(kLeafPart), "VT_Leaves_02");
        // With trunk style 3 the part name is shown but locked, together with its choose button.
        // Selecting entry 4 in the next test unlocks the name.
        EXPECT_FALSE(d.Enabled(kTrunkPart));
        EXPECT_FALSE(d.Enabled(kChooseTrunk));
        EXPECT_TRUE(d.Enabled(kLoad));
        EXPECT_TRUE(d.Enabled(kSave));
        EXPECT_EQ(d.Value(kTrunkMaterial), 12);
        EXPECT_EQ(d.Value(kLayer), 1);
        // The preview picture follows the symbol type: type 1 gives 32661 here, and type 3 gives
        // 32663 in the 2D test.
        EXPECT_EQ(d.Item(kSymbol).image, 32661);
        d.Click(kOk);
    }));
    EXPECT_TRUE(ChangedFields(data).empty());
}

TEST_F(TreeSettingsDialogTest, EveryItemGoesBackIntoItsFieldWithItsFlag)
{
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        d.Type(kHeight, 12.5);
        d.Type(kAngle, 30.0);
        d.Type(kDiameter, 0.4);
        d.Type(kResolution, Int32(16));
        d.Type(kBranches, Int32(4));
        d.Check(kDouble, true);
        d.Pick(kTrunkMaterial, 7);
        d.Pick(kLeafMaterial, 8);
        d.Select(kTrunkStyle, 4);
        // The style has to be selected before the name is typed, since the part field is disabled
        // under the style the dialog opened with.
        EXPECT_TRUE(d.Enabled(kTrunkPart));
        d.Type(kTrunkPart, "MyTrunk");
        d.Select(kLeafStyle, 5);
        d.Type(kLeafPart, "MyLeaves");
        d.Click(kOk);
    }));
    EXPECT_DOUBLE_EQ(r.height, 12.5);
    EXPECT_DOUBLE_EQ(r.branchAngle, 30.0);
    EXPECT_DOUBLE_EQ(r.trunkDiameter, 0.4);
    EXPECT_EQ(r.resolution, 16);
    EXPECT_EQ(r.branches, 4);
    EXPECT_EQ(r.branches2, 4);
    EXPECT_EQ(r.doubled, 1);
    EXPECT_EQ(r.trunkMaterial, 7);
    EXPECT_EQ(r.leafMaterial, 8);
    EXPECT_EQ(r.trunkStyle, 4);
    // Leaf entry 5, the one that takes a typed part name, is stored as -1 and not as a number.
    // Trunk entry 4, its counterpart, is stored as plain 4.
    EXPECT_EQ(r.leafStyle, -1);
    EXPECT_EQ(r.customTrunk.ToUniString().ToUtf8(), "MyTrunk");
    EXPECT_EQ(r.customLeaf.ToUniString().ToUtf8(), "MyLeaves");
    // Twelve edited items give thirteen flags, because the branch count goes into both branches
    // and branches2. Flags 2 and 3, which belong to the level count, stay down: 4 branches still
    // fit the 3 levels.
    EXPECT_EQ(ChangedFields(data),
              (std::vector<int>{0, 1, 4, 5, 6, 21, 22, 23, 24, 25, 26, 31, 32}));
}

TEST_F(TreeSettingsDialogTest, TheAngleKeepsItsRangesAndADroopingTreeTwoLevels)
{
    struct Case {
        double typed, shown;
        Int32 branches, levels;
    };
    // Typed angles near zero are moved outwards: -5 becomes -15 and 10 becomes 20, while -18 and
    // 45 stand as typed. A negative angle also turns the 5 branches and 3 levels of the record
    // into 7 and 2.
    const Case cases[] = {
        {-5.0, -15.0, 7, 2}, {10.0, 20.0, 5, 3}, {-18.0, -18.0, 7, 2}, {45.0, 45.0, 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case ends with Cancel, so r still holds 45 degrees, 5 branches and 3 levels when
        // the next one opens.
        EXPECT_FALSE(Run([&c](sim::DialogDriver& d) {
            d.Type(kAngle, c.typed);
            EXPECT_DOUBLE_EQ(d.Real(kAngle), c.shown);
            EXPECT_EQ(d.Value(kBranches), c.branches);
            EXPECT_EQ(d.Value(kLevelsSlider), c.levels);
            if (c.typed < 0) {
                EXPECT_EQ(d.Value(kLeafStyle), 3);
                EXPECT_EQ(d.Text(kLeafPart), "VT_Leaves_02");
                d.Type(kLevels, Int32(4));  // any complexity stays 2
                EXPECT_EQ(d.Value(kLevels), 2);
            }
            d.Click(kCancel);
        }));
    }
    // Opened drooping: two levels shown, written at OK.
    r.branchAngle = -18.0;
    // The record now holds -18 degrees with 3 levels. Opening already shows 2, and OK stores that
    // although the user typed nothing. Only the level flags 2 and 3 come up, so the 7 branches
    // that a typed negative angle brings are not applied on opening.
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        EXPECT_EQ(d.Value(kLevels), 2);
        EXPECT_EQ(d.Value(kLevelsSlider), 2);
        d.Click(kOk);
    }));
    EXPECT_EQ(r.levels, 2);
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{2, 3}));
}

// The count edited last wins and the other one gives way. Each count has a number field and a
// slider, and an edit in either one must show up in both.
TEST_F(TreeSettingsDialogTest, MoreBranchesMeanFewerLevelsAndTheOtherWayRound)
{
    EXPECT_TRUE(Run([](sim::DialogDriver& d) {
        d.Type(kLevels, Int32(4));
        EXPECT_EQ(d.Value(kBranches), 4);  // 4 levels hold at most 4 branches
        // This time the branches win: 9 of them push the levels from 4 down to 2.
        d.Type(kBranchesSlider, Int32(9));
        EXPECT_EQ(d.Value(kBranches), 9);
        EXPECT_EQ(d.Value(kLevels), 2);
        EXPECT_EQ(d.Value(kLevelsSlider), 2);
        d.Type(kBranches, Int32(6));
        // The slider of the levels is moved now, and 5 levels cut the 6 branches just typed to 3.
        // These last values, 3 and 5, are what OK stores.
        d.Type(kLevelsSlider, Int32(5));
        EXPECT_EQ(d.Value(kBranches), 3);
        EXPECT_EQ(d.Value(kBranchesSlider), 3);
        d.Select(kLeafStyle, 4);  // "Style 1+2"
        EXPECT_EQ(d.Text(kLeafPart), "VT_Leaves_01");
        d.Click(kOk);
    }));
    EXPECT_EQ(r.branches, 3);
    EXPECT_EQ(r.levels, 5);
}

TEST_F(TreeSettingsDialogTest, TheTwoDSettingsReachTheRecordOnlyThroughOk)
{
    // Queues one visit to the 2D dialog. The first three checks also prove that edits from an
    // earlier cancelled visit are gone, since each visit must open with symbol type 1 and crown
    // pen 3. The flag is captured by value because the script runs after this lambda has returned.
    auto twoD = [this](bool confirm) {
        host.UI().ExpectDialog(kTree2DSettingsDialogId, [confirm](sim::DialogDriver& d) {
            EXPECT_EQ(d.Value(ItemNamed(d, "symbol-1")), 1);  // symbol type 1
            EXPECT_EQ(d.Value(ItemNamed(d, "crown-pen-picker")), 3);
            EXPECT_EQ(d.Value(ItemNamed(d, "crown-pen")), 3);
            d.Choose(ItemNamed(d, "symbol-3"));  // type 3
            d.Type(ItemNamed(d, "crown-pen"), Int32(44));
            EXPECT_EQ(d.Value(ItemNamed(d, "crown-pen-picker")), 44);
            d.Type(ItemNamed(d, "shadow-direction"), 30.0);
            d.Type(ItemNamed(d, "text"), "Oak");
            d.Click(confirm ? kOk : kCancel);
        });
    };
    // Cancel in 2D: nothing; Cancel in the tree dialog after an OK in 2D:
    // nothing either. The dialogs answer in the order they open.
    host.UI().ExpectDialog(kTreeSettingsDialogId, [](sim::DialogDriver& d) {
        // Each click on the 2D button plays the next queued 2D script before the following line
        // runs. After the cancelled visit the picture is unchanged; after the confirmed one it
        // shows type 3, though r is not written yet.
        d.Click(k2D);
        EXPECT_EQ(d.Item(kSymbol).image, 32661);
        d.Click(k2D);
        EXPECT_EQ(d.Item(kSymbol).image, 32663);
        d.Click(kCancel);
    });
    twoD(false);
    twoD(true);
    EXPECT_FALSE(RunTreeSettingsDialog(data, &r));
    EXPECT_EQ(r.symbolType, 1);
    EXPECT_EQ(r.crownPen, 3);
    host.UI().ExpectDialog(kTreeSettingsDialogId, [](sim::DialogDriver& d) {
        d.Click(k2D);
        d.Click(kOk);
    });
    twoD(true);
    EXPECT_TRUE(RunTreeSettingsDialog(data, &r));
    EXPECT_EQ(r.symbolType, 3);
    EXPECT_EQ(r.crownPen, 44);
    EXPECT_EQ(r.crownPen2, 44);
    EXPECT_DOUBLE_EQ(r.shadowDirection, 30.0);
    EXPECT_EQ(r.text.ToUniString().ToUtf8(), "Oak");
    // Five flags for four edited items: the crown pen accounts for two, as it is stored in
    // crownPen and crownPen2.
    EXPECT_EQ(ChangedFields(data), (std::vector<int>{8, 9, 13, 27, 29}));
}

// The flags the other cases leave: the layer, and in 2D each pen as its
// field and its copy, the sun, the text's visibility, size, pen and font.
// With them every one of the 33 flags is seen raised by its item.
TEST_F(TreeSettingsDialogTest, TheLayerAndEveryTwoDItemRaiseTheirFlags)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Trees");
    // The script picks the layer by layer.header.index, so the layer must have been created before
    // the dialog runs.
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    // The text tool writes in set 238, of which two fonts.
    for (const char* name : {"Arial", "Times"}) host.Elements().AddFont(name, 238);
    API_Element text;
    std::memset(&text, 0, sizeof text);
    text.header.type = API_TextID;
    text.text.fontIndex = 1;
    text.text.charCode = 238;
    host.Elements().SetElementDefaults(text);
    // The list is built only after both fonts and the text defaults are in place, so that it can
    // take them into account.
    ASSERT_TRUE(BuildFontList());
    host.UI().ExpectDialog(kTreeSettingsDialogId, [&layer](sim::DialogDriver& d) {
        d.Pick(kLayer, layer.header.index);
        d.Click(k2D);
        d.Click(kOk);
    });
    std::string font;
    host.UI().ExpectDialog(kTree2DSettingsDialogId, [&font](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "border-pen"), Int32(7));
        d.Type(ItemNamed(d, "shadow-pen"), Int32(8));
        d.Type(ItemNamed(d, "shadow-pen-2"), Int32(9));
        d.Type(ItemNamed(d, "text-pen"), Int32(11));
        d.Check(ItemNamed(d, "sun"), true);
        d.Check(ItemNamed(d, "show-text"), true);
        d.Type(ItemNamed(d, "text-size"), 3.5);
        const Int16 fonts = ItemNamed(d, "font");
        const std::vector<sim::PopupEntry>& entries = d.Item(fonts).entries;
        // Takes the first real entry other than Arial, the font already in the record, as choosing
        // Arial again would raise no flag. Popup entries count from 1 and the vector from 0, hence
        // i + 1.
        for (size_t i = 0; i < entries.size() && font.empty(); ++i)
            if (!entries[i].separator && entries[i].text != "Arial") {
                font = entries[i].text;
                d.Select(fonts, Int16(i + 1));
            }
        d.Click(kOk);
    });
    EXPECT_TRUE(RunTreeSettingsDialog(data, &r));
    // An empty name means the popup offered no second font and nothing was selected, so the checks
    // below would be pointless.
    ASSERT_FALSE(font.empty());
    EXPECT_EQ(r.layer, layer.header.index);
    EXPECT_EQ(r.borderPen, 7);
    EXPECT_EQ(r.borderPen2, 7);
    EXPECT_EQ(r.shadowPen, 8);
    EXPECT_EQ(r.shadowPenCopy, 8);
    EXPECT_EQ(r.shadowPen2, 9);
    EXPECT_EQ(r.shadowPen2Copy, 9);
    EXPECT_EQ(r.textPen, 11);
    EXPECT_EQ(r.textPen2, 11);
    EXPECT_EQ(r.sun, 1);
    EXPECT_EQ(r.showText, 1);
    EXPECT_DOUBLE_EQ(r.textSize, 3.5);
    EXPECT_EQ(r.font.ToUniString().ToUtf8(), font);
    // Nine items give thirteen flags: each of the four pens raises two, and the layer, sun, text
    // visibility, size and font one each.
    EXPECT_EQ(ChangedFields(data),
              (std::vector<int>{7, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 28, 30}));
}

TEST_F(TreeSettingsDialogTest, AStylePartIsFoundWithoutItsExtension)
{
    ASSERT_TRUE(LoadAddonLibrary(host));
    r.trunkStyle = 4;
    r.customTrunk.AssignAnsi("VT_Trunk_02.gsm");
    EXPECT_TRUE(Run([this](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(kTrunkPart), "VT_Trunk_02.gsm");
        // The field keeps the name exactly as stored, extension included, while the lookup finds
        // the library part without it. The part is read from data while the dialog is still open,
        // and the library must be loaded beforehand.
        EXPECT_EQ(data.trunkPart, LoadedObjectPart("VT_Trunk_02"));
        d.Click(kOk);
    }));
}

}  // namespace

}  // namespace LV_TEST_UNIT
