// Preset tree parts saved from the tree settings into the add-on's library.

#include "params/TreeLibraryPart.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "APIAddon.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimHostDialogs.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "dialogs/settings/TreeSettingsDialog.h"
#include "foundation/LibPartLookup.h"
#include "foundation/SaveAsLibraryPart.h"
#include "foundation/TQ_ParamList.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers in the save dialog. The tree settings dialog is cancelled with kCancel too, so item
// 2 has to be the cancel button in both.
constexpr Int16 kSave = 1, kCancel = 2, kName = 4;

class TreeLibraryPartTest : public HostTest {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can rely on the
        // library parts they look up by name.
        ASSERT_TRUE(LoadAddonLibrary(host));
        r.branches = 4;
        r.levels = 3;
        r.layer = 1;
        // Style 4 makes the trunk a custom one: customTrunk then names the part, and the settings
        // dialog enables its choose button.
        r.trunkStyle = 4;
        r.leafStyle = -1;
        r.height = 9.5;
        // The record holds angles in degrees and the saved part holds radians, so 45.0 is read
        // back as 45 * pi / 180 = 0.7853981633974483.
        r.branchAngle = 45.0;
        r.shadowDirection = -45.0;
        r.crownPen = 7;
        r.text.AssignAnsi("Oak");
        r.font.AssignAnsi("Arial");
        r.customTrunk.AssignAnsi("MyTrunk");
        r.customLeaf.AssignAnsi("MyLeaves");
    }
    // Queues the script for the save dialog, then runs CreateTreeLibraryPart, which opens it. The
    // lambda runs inside that last call, so name has to stay valid until then.
    void Save(const char* name, bool refused = false)
    {
        host.UI().ExpectDialog(kSaveAsLibraryPartDialogId,
                               [this, name, refused](sim::DialogDriver& d) {
                                   d.Select(ItemNamed(d, "library"), 1);
                                   d.Select(ItemNamed(d, "type"), 1);
                                   d.Type(kName, name);
                                   // The alert comes up during the click on save, so it has to be
                                   // expected before that click.
                                   if (refused) host.UI().ExpectAlert(1);
                                   d.Click(kSave);
                                   // A refused name leaves the dialog open; cancelling ends it so
                                   // that CreateTreeLibraryPart can return.
                                   if (!d.Closed()) d.Click(kCancel);
                               });
        CreateTreeLibraryPart(r);
    }
    // Looks an object part up by its name without the extension and gives its library index, or -1
    // when the search fails. The search hands out location on the heap, and deleting it is left to
    // the caller.
    Int32 IndexOf(const char* name)
    {
        API_LibPart part;
        if (SearchLibPartRecord(TQ_String(name), APILib_ObjectID, &part) != NoError) return -1;
        delete part.location;
        return part.index;
    }
    TreeSettings r;
};

TEST_F(TreeLibraryPartTest, TheSettingsBecomeThePresetsDefaults)
{
    Save("Pine.gsm");
    EXPECT_TRUE(host.UI().Alerts().empty());

    std::string bytes;
    EXPECT_TRUE(host.Files().FileBytes(GS::UniString("C:\\Lib\\Pine.gsm"), &bytes));
    const Int32 index = IndexOf("Pine");
    ASSERT_GT(index, 0);
    API_LibPartParams defaults{};
    ASSERT_EQ(HostGetLibPartParams(index, &defaults), NoError);
    BaseLP list;
    list.Bind(defaults.params);
    // Integers of the record are read back as reals: branches 4 becomes 4.0. ZZYZX is the
    // parameter that holds the height.
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("enne_rami"), 4.0);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("ZZYZX"), 9.5);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("angolo"), 0.7853981633974483);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("verso_ombra"), -0.7853981633974483);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("stile"), 4.0);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("tipo_foglia"), -1.0);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("penna_chioma"), 7.0);
    TQ_String text;
    ASSERT_TRUE(list.ExchangeStringByName(text, TQ_String("ramo_custom"), 0));
    EXPECT_EQ(text.ToUniString().ToUtf8(), "MyTrunk");
    for (const char* hidden : {"VT_TREE_sp0", "VT_TREE_sp3"}) {
        const Int32 at = list.FindParamIndex(TQ_String(hidden));
        EXPECT_NE(ParamListRecord(list.paramList, at)->flags & 0x80, 0) << hidden;
    }
    // The list is detached before the host frees the parameters it was bound to, so it holds no
    // pointer to them when it goes out of scope.
    list.SetUnbound();
    HostDisposeLibPartParams(&defaults.params);
    API_LibPart record;
    // The index alone picks the part, so the rest of the record is zeroed first.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = index;
    ASSERT_EQ(HostGetLibPart(&record), NoError);
    delete record.location;
    EXPECT_STREQ(record.parentId,
                 "{3C9E1F57-8A2B-4D6C-B0E4-7F15A9D2C863}-{00000000-0000-0000-0000-000000000000}");
}

// The save dialog's script is queued second but used while the first is still going, because the
// click on save-settings opens that dialog from within the settings dialog. The typed 11.0 has to
// reach the saved part even though the settings are cancelled afterwards.
TEST_F(TreeLibraryPartTest, SaveSettingsTakesTheItemsAsTheyStandAndKeepsTheDialogOpen)
{
    host.UI().ExpectDialog(kTreeSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "height"), 11.0);
        d.Click(ItemNamed(d, "save-settings"));
        EXPECT_FALSE(d.Closed());
        d.Click(kCancel);
    });
    host.UI().ExpectDialog(kSaveAsLibraryPartDialogId, [](sim::DialogDriver& d) {
        d.Select(ItemNamed(d, "library"), 1);
        d.Select(ItemNamed(d, "type"), 1);
        d.Type(kName, "Birch");
        d.Click(kSave);
    });
    TreeDialogData data;
    EXPECT_FALSE(RunTreeSettingsDialog(data, &r));
    EXPECT_DOUBLE_EQ(r.height, 9.5);  // cancelled: the record keeps its own
    const Int32 index = IndexOf("Birch");
    ASSERT_GT(index, 0);
    API_LibPartParams defaults{};
    ASSERT_EQ(HostGetLibPartParams(index, &defaults), NoError);
    BaseLP list;
    list.Bind(defaults.params);
    EXPECT_DOUBLE_EQ(list.GetDoubleByName("ZZYZX"), 11.0);
    list.SetUnbound();
    HostDisposeLibPartParams(&defaults.params);
}

// The part chosen in the host's object settings differs from SetUp: height 8.0 instead of 9.5,
// branches 5 instead of 4, trunk style 3 instead of 4. Loading changes the items shown, and r
// takes them over on OK.
TEST_F(TreeLibraryPartTest, LoadSettingsShowsAPartsDefaultsAndOkTakesThem)
{
    host.UI().ExpectDialog(kTreeSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_DOUBLE_EQ(d.Real(ItemNamed(d, "height")), 9.5);
        d.Click(ItemNamed(d, "load-settings"));
        EXPECT_DOUBLE_EQ(d.Real(ItemNamed(d, "height")), 8.0);
        EXPECT_EQ(d.Value(ItemNamed(d, "branches")), 5);
        EXPECT_EQ(d.Text(ItemNamed(d, "trunk-part")), "VT_Trunk_03");
        d.Click(ItemNamed(d, "ok"));
    });
    host.SettingsDialogs().ExpectObjectSettings(
        API_ObjectID, Int32(HostRequestCode("TRE2")),
        sim::SettingsAnswer::Confirm(IndexOf("VT_Settings_SubType")));
    TreeDialogData data;
    EXPECT_TRUE(RunTreeSettingsDialog(data, &r));
    EXPECT_DOUBLE_EQ(r.height, 8.0);
    EXPECT_EQ(r.trunkStyle, 3);
    EXPECT_EQ(r.layer, 1);
    EXPECT_EQ(data.changed[24], 1);
    EXPECT_EQ(data.changed[7], 0);
}

TEST_F(TreeLibraryPartTest, ACustomPartIsChosenInTheHostsObjectSettings)
{
    host.UI().ExpectDialog(kTreeSettingsDialogId, [this](sim::DialogDriver& d) {
        EXPECT_TRUE(d.Enabled(ItemNamed(d, "choose-trunk")));  // trunk style 4: custom
        d.Click(ItemNamed(d, "choose-trunk"));
        EXPECT_EQ(d.Text(ItemNamed(d, "trunk-part")), "VT_Trunk_02");
        host.UI().ExpectAlert(1);
        d.Click(ItemNamed(d, "choose-trunk"));  // the host fails: told, nothing changes
        EXPECT_EQ(d.Text(ItemNamed(d, "trunk-part")), "VT_Trunk_02");
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].largeText, "Object settings error");
        d.Click(ItemNamed(d, "ok"));
    });
    // Two answers for the same request are used in the order they are queued: the first click gets
    // VT_Trunk_02, the second gets the error.
    host.SettingsDialogs().ExpectObjectSettings(
        API_ObjectID, Int32(HostRequestCode("TRE3")),
        sim::SettingsAnswer::Confirm(IndexOf("VT_Trunk_02")));
    host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, Int32(HostRequestCode("TRE3")),
                                                sim::SettingsAnswer::Error(APIERR_GENERAL));
    TreeDialogData data;
    EXPECT_TRUE(RunTreeSettingsDialog(data, &r));
    EXPECT_EQ(r.customTrunk.ToUniString().ToUtf8(), "VT_Trunk_02");
}

// Taken literally, the name would climb from C:\Lib to the root and give C:\Pine.gsm, so that
// place is checked as well as the library.
TEST_F(TreeLibraryPartTest, ANameThatWouldLeaveTheLibraryIsRefused)
{
    Save("..\\..\\Pine", true);
    EXPECT_EQ(IndexOf("Pine"), -1);
    std::string bytes;
    EXPECT_FALSE(host.Files().FileBytes(GS::UniString("C:\\Pine.gsm"), &bytes));
}

// The new library holds the tree part alone, so the subtype cannot be found. The alert comes
// without a dialog, which is why no dialog script is queued.
TEST_F(TreeLibraryPartTest, WithoutTheSubtypeNothingIsWritten)
{
    std::string tree;
    ASSERT_TRUE(host.Files().FileBytes(GS::UniString("C:\\Lib\\VT_TREE.gsm"), &tree));
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Trees\\VT_TREE.gsm"), tree));
    host.Libs().SetLoaded({"C:\\Trees"});
    CreateTreeLibraryPart(r);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Incorrect subtype");
}

// SetStringParamByName gives -1 and sets a status when the text is unassigned or the parameter is
// numeric, otherwise an index of 0 or more. A text of 300 characters is accepted and cut to 255.
TEST_F(TreeLibraryPartTest, TextsAreWrittenWholeUpToTheValuesRoomOnly)
{
    API_LibPartParams defaults{};
    ASSERT_EQ(HostGetLibPartParams(LoadedObjectPart("VT_TREE"), &defaults), NoError);
    BaseLP list;
    list.Bind(defaults.params);
    TQ_String unassigned;
    EXPECT_EQ(SetStringParamByName(list, "nome", unassigned), -1);
    EXPECT_EQ(list.paramList.status, TQ_ParamNoText);
    EXPECT_EQ(SetStringParamByName(list, "ZZYZX", TQ_String("x")), -1);
    EXPECT_EQ(list.paramList.status, TQ_ParamWrongType);
    const std::string longText(300, 'a');
    EXPECT_GE(SetStringParamByName(list, "nome", TQ_String(longText.c_str())), 0);
    TQ_String back;
    ASSERT_TRUE(list.ExchangeStringByName(back, TQ_String("nome"), 0));
    EXPECT_EQ(back.ToUniString().ToUtf8(), std::string(255, 'a'));
    list.SetUnbound();
    HostDisposeLibPartParams(&defaults.params);
    TQ_List<TQ_LibPartSection> none;
    EXPECT_FALSE(SetTreeLibPartParameters(r, none));
}

}  // namespace

}  // namespace LV_TEST_UNIT
