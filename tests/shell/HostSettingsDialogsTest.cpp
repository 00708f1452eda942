/*
 * Tests the functions that write a tool's defaults and open the host's settings dialogs, using a
 * simulated host with a small part library and queued dialog answers. The dialog functions save
 * the selection, put a preset into the tool defaults, show the dialog, hand the choice back and
 * then restore what they changed. The tests compare what the dialog showed, what the caller
 * received and what the tool holds afterwards. The last group covers the subtype lookup that
 * filters presets, and the selecting of elements by their heads.
 */
#include "shell/HostSettingsDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimHostDialogs.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSelection.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81061234);
// The variation that, together with API_ObjectID, names the tree tool whose defaults most tests
// examine.
const Int32 kTree = Int32(HostRequestCode("TRE1"));

const char kRoot[] =
    "{F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}";
const char kGis[] = "{11111111-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000001}";
// Shares its first half with the id above and differs only in the second, the revision, which the
// subtype lookup is expected to disregard.
const char kGisOtherRevision[] =
    "{11111111-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000009}";
const char kTreeA[] =
    "{22222222-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000001}";
const char kTreeB[] =
    "{33333333-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000001}";

sim::PartParam Number(const char* name, double value, Int32 type = APIParT_Length)
{
    sim::PartParam param;
    param.name = name;
    param.type = type;
    param.number = value;
    return param;
}

// The parameter's number in a list, NaN when it has none.
double NumberOf(const std::vector<sim::PartParam>& params, const std::string& name)
{
    // NaN equals nothing, itself included, so a missing parameter fails an EXPECT_EQ whatever
    // number was expected.
    for (const sim::PartParam& param : params)
        if (param.name == name) return param.number;
    return std::nan("");
}

// The same lookup for a host parameter handle. It reads the real member of the value, so it suits
// numeric parameters only, and the name must match in case.
double NumberIn(API_AddParType** params, const char* name)
{
    for (Int32 i = 0; i < ParamRecordCount(params); ++i)
        if (std::strcmp(ParamRecord(params, i).name, name) == 0)
            return ParamRecord(params, i).value.real;
    return std::nan("");
}

// Sets up two tree parts that differ in each value, so that any number seen in a test tells which
// part it came from: TREE_A has A 2, B 3 and height 5, TREE_B has 7, 8 and 12. The tree tool
// starts on TREE_B while most tests preset TREE_A, so a default that was not restored is noticed.
// Two elements are selected beforehand for the same reason.
class HostSettingsDialogsTest : public HostTest {
protected:
    HostSettingsDialogsTest()
    {
        for (const char* name : {"TREE_A", "TREE_B", "GIS_SUBTYPE", "ROOT_PART"})
            EXPECT_TRUE(
                host.Files().PutFile((std::string("C:\\Lib\\") + name + ".gsm").c_str(), "part"));
        host.Libs().SetLoaded({"C:\\Lib"});
        host.Params().SetPartParams("TREE_A",
                                    {Number("A", 2.0), Number("B", 3.0), Number("height", 5.0)});
        host.Params().SetPartParams("TREE_B",
                                    {Number("A", 7.0), Number("B", 8.0), Number("height", 12.0)});
        host.Libs().SetUniqueIds("ROOT_PART", kRoot, "");
        host.Libs().SetUniqueIds("GIS_SUBTYPE", kGis, kRoot);
        // TREE_A descends from another revision of GIS_SUBTYPE, while TREE_B hangs directly below
        // the root and is outside that subtype.
        host.Libs().SetUniqueIds("TREE_A", kTreeA, kGisOtherRevision);
        host.Libs().SetUniqueIds("TREE_B", kTreeB, kRoot);
        partA = IndexOf("TREE_A");
        partB = IndexOf("TREE_B");

        // The tree tool places TREE_B with pen 3 to begin with.
        API_Element defaults;
        // The record is zeroed as raw bytes so that fields not set here, such as the angle, are
        // known to be 0.
        std::memset(&defaults, 0, sizeof defaults);
        defaults.header.type = API_ObjectID;
        defaults.header.variation = kTree;
        defaults.object.libPartIndex = partB;
        defaults.object.sizeA = 7.0;
        defaults.object.pen = 3;
        host.Elements().SetToolDefaults(defaults, *host.Params().PartParams("TREE_B"));

        first = Create();
        second = Create();
        GS::Array<API_Neig> neigs;
        for (const API_Element* element : {&first, &second}) {
            API_Neig neig{};
            neig.guid = element->header.guid;
            neigs.Push(neig);
        }
        EXPECT_EQ(HostSelectElements(neigs, false), NoError);
        // Drops the calls made by the setup, so that tests can examine the journal from its start.
        host.Log().Clear();
    }

    // Runs after each test, so a test must dispose of every parameter list it is handed.
    void TearDown() override { ExpectNoLeaks(); }

    Int32 IndexOf(const char* name)
    {
        API_LibPart part;
        EXPECT_EQ(SearchLibPartRecord(TQ_String(name), 0, &part), NoError) << name;
        // The search allocates the location and leaves it to the caller.
        delete part.location;
        return part.index;
    }

    API_Element Create()
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HotspotID;
        element.header.layer = 1;
        // The call fills in the element's guid, which the selection in the constructor relies on.
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    struct Defaults {
        API_Element record;
        std::vector<sim::PartParam> params;
    };
    Defaults ToolDefaults(Int32 variation = kTree)
    {
        Defaults defaults;
        host.Elements().ToolDefaultsOf(API_ObjectID, variation, &defaults.record, &defaults.params);
        return defaults;
    }

    std::vector<API_Guid> Selected()
    {
        std::vector<API_Guid> guids;
        for (const API_Neig& neig : host.Elements().Selected()) guids.push_back(neig.guid);
        return guids;
    }

    // In the order in which the constructor selected them, since the comparison of the vectors
    // depends on order.
    std::vector<API_Guid> AllSelected() { return {first.header.guid, second.header.guid}; }

    bool Called(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    }

    Int32 partA = 0;
    Int32 partB = 0;
    API_Element first;
    API_Element second;
};

// --- Tool defaults -----------------------------------------------------------

TEST_F(HostSettingsDialogsTest, TheToolIsChosenOnlyWhenItIsNotCurrent)
{
    // The tree tool is already current, so a single query is made. Index -1 without list or
    // element means there is nothing to write, and comparing the whole journal rules out any other
    // call.
    host.Tools().SelectTool(API_ObjectID, kTree);
    EXPECT_EQ(SetLibPartToolDefaults(-1, nullptr, nullptr, nullptr, API_ObjectID, kTree), NoError);
    EXPECT_EQ(host.Log().Lines(), std::vector<std::string>{"HostEnvironment GTBX 6: ok"});

    host.Tools().SelectTool(API_ZombieElemID, 0);
    EXPECT_EQ(SetLibPartToolDefaults(-1, nullptr, nullptr, nullptr, API_ObjectID, kTree), NoError);
    EXPECT_EQ(host.Tools().Current().typeID, API_ObjectID);
    EXPECT_EQ(host.Tools().Current().variation, kTree);
    // Choosing the tool does not lead to reading its defaults when there is nothing to write.
    EXPECT_FALSE(Called("HostGetElementDefaults"));

    host.Tools().SelectTool(API_ZombieElemID, 0);
    // When the tool cannot be chosen, the refusal is returned before anything is written, so
    // TREE_B stays.
    host.Failures().FailNthCall("HostEnvironment STBX", 1, kRefused);
    EXPECT_EQ(SetLibPartToolDefaults(partA, nullptr, nullptr, nullptr, API_ObjectID, kTree),
              kRefused);
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB);
}

TEST_F(HostSettingsDialogsTest, ThePartIndexAndItsSizesAreWrittenAndTheCallersListKept)
{
    struct Case {
        const char* what;
        ParamRecords list;
        double a;
    };
    std::vector<Case> cases;
    // The sizes come from the parameters named A and B, whatever their case. The first A decides
    // even if it is not a plain number: a text "A" ahead of "a" = 1.5 gives 0, not 1.5. An array
    // or a missing A gives 0 too.
    cases.push_back({"lower-case a", ParamRecords().Number("a", 1.5).Number("B", 2.5), 1.5});
    cases.push_back({"first match wins",
                     ParamRecords().Text("A", u"x").Number("a", 1.5).Number("B", 2.5), 0.0});
    cases.push_back({"array A", ParamRecords().Numbers("A", 1, 2, {4, 5}).Number("B", 2.5), 0.0});
    cases.push_back({"no A", ParamRecords().Number("B", 2.5), 0.0});
    for (const Case& c : cases) {
        API_AddParType** list = c.list.Build();
        EXPECT_EQ(SetLibPartToolDefaults(partA, list, nullptr, nullptr, API_ObjectID, kTree),
                  NoError)
            << c.what;
        const Defaults now = ToolDefaults();
        EXPECT_EQ(now.record.object.libPartIndex, partA) << c.what;
        EXPECT_EQ(now.record.object.sizeA, c.a) << c.what;
        EXPECT_EQ(now.record.object.sizeB, 2.5) << c.what;
        EXPECT_EQ(now.record.object.pen, 3) << c.what << ": only the part's fields change";
        // The list passed in replaces the tool's parameters as a whole; it is not merged into
        // them.
        EXPECT_EQ(now.params.size(), size_t(ParamRecordCount(list))) << c.what;
        // The list still belongs to the caller. Had the function released it, this would be a
        // second release and would show in the BadReleases count below.
        FreeParamRecords(list);
    }
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

TEST_F(HostSettingsDialogsTest, WithoutAListTheToolsOwnParametersGiveTheSizes)
{
    // The tool still holds TREE_B's parameters, whose A is 7.
    EXPECT_EQ(SetLibPartToolDefaults(partA, nullptr, nullptr, nullptr, API_ObjectID, kTree),
              NoError);
    // Only the part index moves on. The parameters stay those of TREE_B, so A is 7 and height 12,
    // where TREE_A's own values would be 2 and 5.
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partA);
    EXPECT_EQ(ToolDefaults().record.object.sizeA, 7.0);
    EXPECT_EQ(NumberOf(ToolDefaults().params, "height"), 12.0);
}

TEST_F(HostSettingsDialogsTest, AnElementRecordIsTakenWhereItsMaskSays)
{
    API_Element element = ToolDefaults().record;
    element.object.pen = 9;
    element.object.angle = 1.0;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Setting all bits of one field in a zeroed mask marks just that field. The pen changes to 9,
    // while the angle of 1.0 in the same record is ignored.
    std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    EXPECT_EQ(SetLibPartToolDefaults(-1, nullptr, &element, &mask, API_ObjectID, kTree), NoError);
    EXPECT_EQ(ToolDefaults().record.object.pen, 9);
    EXPECT_EQ(ToolDefaults().record.object.angle, 0.0);

    // Without a mask the whole record is taken, so the angle now arrives as well.
    EXPECT_EQ(SetLibPartToolDefaults(-1, nullptr, &element, nullptr, API_ObjectID, kTree), NoError);
    EXPECT_EQ(ToolDefaults().record.object.angle, 1.0);
}

// Windows, doors, lamps and zones name a library part as objects do; lamps
// take A and B too. Types without a part get nothing.
TEST_F(HostSettingsDialogsTest, EveryTypeThatPlacesAPartHasItsFieldsWrittenAndRead)
{
    // The flag names says that the type's record holds a library part index, and sizes that it
    // holds A and B as well. The slab has neither and shows that such types pass through without
    // an error.
    const struct {
        Int32 type;
        bool names;
        bool sizes;
    } cases[] = {{API_WindowID, true, false}, {API_DoorID, true, false},
                 {API_LampID, true, true},    {API_ZoneID, true, false},
                 {API_ObjectID, true, true},  {API_SlabID, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The index sits in a different member of the element record depending on the type.
        // Windows and doors share one, zones have their own, and lamps are read through the object
        // member.
        auto partOf = [&](const API_Element& record) {
            if (c.type == API_WindowID || c.type == API_DoorID) return record.window.libPartIndex;
            if (c.type == API_ZoneID) return record.zone.libPartIndex;
            return record.object.libPartIndex;
        };
        API_AddParType** list = ParamRecords().Number("A", 1.5).Number("B", 2.5).Build();
        EXPECT_EQ(SetLibPartToolDefaults(partA, list, nullptr, nullptr, c.type, 0), NoError);
        FreeParamRecords(list);
        API_Element record;
        std::vector<sim::PartParam> params;
        ASSERT_TRUE(host.Elements().ToolDefaultsOf(c.type, 0, &record, &params));
        EXPECT_EQ(partOf(record), c.names ? partA : 0);
        if (c.type == API_LampID) {
            EXPECT_EQ(record.lamp.sizeA, 1.5);
            EXPECT_EQ(record.lamp.sizeB, 2.5);
        }

        // The tool dialog hands back the part the user chose.
        host.SettingsDialogs().ExpectToolSettings(
            c.type, 0, sim::SettingsAnswer::Confirm(c.names ? partB : 0));
        // For a slab the dialog is confirmed but there is no part to report, so the index keeps
        // its -1.
        Int32 index = -1;
        EXPECT_EQ(EditLibPartDefaultsInDialog(&index, nullptr, c.type, 0, false), NoError);
        EXPECT_EQ(index, c.names ? partB : -1);

        // A preset part is shown in the tool and the object dialogs.
        host.SettingsDialogs().ExpectToolSettings(c.type, 0, sim::SettingsAnswer::Cancel());
        index = partA;
        EXPECT_EQ(EditLibPartDefaultsInDialog(&index, nullptr, c.type, 0, true), APIERR_CANCEL);
        EXPECT_EQ(host.SettingsDialogs().Shown().back().libPartIndex, c.names ? partA : 0);
        // No list was passed in, so A is that of the preset part TREE_A, 2.0. The 1.5 written
        // earlier in this round would mean that the old parameters were still in use.
        EXPECT_EQ(host.SettingsDialogs().Shown().back().a, c.sizes ? 2.0 : 0.0);

        host.SettingsDialogs().ExpectObjectSettings(c.type, 0, sim::SettingsAnswer::Confirm());
        // The index still holds the preset after a confirmation without a new part. For a slab it
        // is neither shown nor changed.
        index = partA;
        EXPECT_EQ(EditObjectSettingsInDialog(&index, nullptr, nullptr, c.type, 0, true), NoError);
        EXPECT_EQ(host.SettingsDialogs().Shown().back().libPartIndex, c.names ? partA : 0);
        EXPECT_EQ(index, partA);
    }
}

// --- The tool settings dialog -----------------------------------------------

TEST_F(HostSettingsDialogsTest, ConfirmedChoicesComeBackAndTheRestoreFlagPutsTheDefaultsBack)
{
    for (bool restore : {true, false}) {
        SCOPED_TRACE(restore ? "restore" : "keep");
        // The answer confirms the preset part but edits its height from 5 to 9, so the edited
        // value can be told from the part's own.
        host.SettingsDialogs().ExpectToolSettings(
            API_ObjectID, kTree, sim::SettingsAnswer::Confirm().Set("height", 9.0));
        Int32 index = partA;
        API_AddParType** params = nullptr;
        API_Element chosen{};
        EXPECT_EQ(EditLibPartDefaultsInDialogWithElement(&index, &params, API_ObjectID, kTree,
                                                         restore, &chosen),
                  NoError);

        const sim::SettingsShown& shown = host.SettingsDialogs().Shown().back();
        EXPECT_EQ(shown.libPartIndex, partA);
        EXPECT_EQ(shown.a, 2.0);
        EXPECT_EQ(NumberOf(shown.params, "height"), 5.0);
        // The selection is empty while the dialog is open and is back once the function returns.
        EXPECT_EQ(shown.selectedCount, 0u);

        EXPECT_EQ(index, partA);
        EXPECT_EQ(chosen.object.libPartIndex, partA);
        EXPECT_EQ(NumberIn(params, "height"), 9.0);
        // The list handed back belongs to the caller, and the check for live handles below counts
        // on this release.
        HostDisposeLibPartParams(&params);
        EXPECT_EQ(Selected(), AllSelected());
        const Defaults now = ToolDefaults();
        // With the flag, the choice goes only to the caller and the tool returns to TREE_B with
        // height 12. Without it, the tool keeps TREE_A with the edited height 9.
        EXPECT_EQ(now.record.object.libPartIndex, restore ? partB : partA);
        EXPECT_EQ(NumberOf(now.params, "height"), restore ? 12.0 : 9.0);
        EXPECT_EQ(now.record.object.pen, 3);
        EXPECT_EQ(host.Mem().LiveHandles(), 0u);

        // The next round starts from TREE_B again.
        API_Element reset = now.record;
        // The round without restoring leaves TREE_A in the tool, so the defaults are set back by
        // hand to keep the rounds independent of their order.
        reset.object.libPartIndex = partB;
        host.Elements().SetToolDefaults(reset, *host.Params().PartParams("TREE_B"));
    }
}

// After a cancel or an error the restore flag makes no difference: the defaults return to TREE_B
// either way. The object settings dialog differs here and follows the flag.
TEST_F(HostSettingsDialogsTest, ACancelledOrRefusedDialogPutsBackTheDefaultsAndTheSelection)
{
    const struct {
        const char* what;
        sim::SettingsAnswer answer;
        GSErrCode result;
    } cases[] = {{"cancel", sim::SettingsAnswer::Cancel(), APIERR_CANCEL},
                 {"error", sim::SettingsAnswer::Error(kRefused), kRefused}};
    for (const auto& c : cases)
        for (bool restore : {true, false}) {
            host.SettingsDialogs().ExpectToolSettings(API_ObjectID, kTree, c.answer);
            Int32 index = partA;
            // A list passed in is consumed whatever the dialog answers.
            API_AddParType** params = ParamRecords().Number("A", 4.0).Number("height", 1.0).Build();
            EXPECT_EQ(EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, kTree, restore),
                      c.result)
                << c.what;
            // A is 4.0 from the list passed in, not 2.0 from the part, so a given list takes
            // precedence over the part's own parameters.
            EXPECT_EQ(host.SettingsDialogs().Shown().back().a, 4.0) << c.what;
            EXPECT_EQ(index, partA) << c.what;
            // The handle is released and set to null, so the caller must neither use nor free it
            // afterwards.
            EXPECT_EQ(params, nullptr) << c.what;
            EXPECT_EQ(Selected(), AllSelected()) << c.what;
            EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB) << c.what;
            EXPECT_EQ(NumberOf(ToolDefaults().params, "height"), 12.0) << c.what;
        }
}

TEST_F(HostSettingsDialogsTest, WithoutAPresetTheDialogShowsTheDefaultsAndHandsOverTheChoice)
{
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, kTree,
                                              sim::SettingsAnswer::Confirm(partA));
    // Index -1 means no preset: the dialog opens on the tool's own TREE_B, and the user's choice
    // of TREE_A then comes back with that part's height 5.
    Int32 index = -1;
    API_AddParType** params = nullptr;
    EXPECT_EQ(EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, kTree, false), NoError);
    EXPECT_EQ(host.SettingsDialogs().Shown().back().libPartIndex, partB);
    EXPECT_EQ(index, partA);
    EXPECT_EQ(NumberIn(params, "height"), 5.0);
    HostDisposeLibPartParams(&params);
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partA);
    // With no preset there is no need to open a part's parameters.
    EXPECT_FALSE(Called("HostUtility OPAR"));
}

TEST_F(HostSettingsDialogsTest, WithoutAPresetAListPassedInIsConsumed)
{
    const struct {
        const char* what;
        sim::SettingsAnswer answer;
        GSErrCode result;
    } cases[] = {{"confirm", sim::SettingsAnswer::Confirm(partA), NoError},
                 {"cancel", sim::SettingsAnswer::Cancel(), APIERR_CANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.SettingsDialogs().ExpectToolSettings(API_ObjectID, kTree, c.answer);
        Int32 index = -1;
        // A list is of no use without a part, yet it is consumed all the same. On confirmation the
        // pointer is given a new list with TREE_A's height 5, which the caller then owns; on
        // cancel it ends as null.
        API_AddParType** params = ParamRecords().Number("A", 4.0).Number("height", 1.0).Build();
        EXPECT_EQ(EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, kTree, true),
                  c.result);
        EXPECT_NE(host.SettingsDialogs().Shown().back().a, 4.0);  // the list is not shown
        if (c.result == NoError) {
            EXPECT_EQ(NumberIn(params, "height"), 5.0);
            HostDisposeLibPartParams(&params);
        }
        EXPECT_EQ(params, nullptr);
        // Shows that the list passed in was released and not just overwritten by the new one.
        EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    }
}

TEST_F(HostSettingsDialogsTest, APresetWhoseParametersCannotBeReadIsAnError)
{
    // Each host call involved in reading the part's parameters is refused in turn. The caller gets
    // TQ_ErrUnreadable and not the host's own code. No dialog answer is queued, as the function
    // must give up before opening one.
    for (const char* operation : {"HostGetLibPartParams", "HostUtility OPAR", "HostUtility GPAR"}) {
        host.Failures().FailNthCall(operation, 1, kRefused);
        Int32 index = partA;
        API_AddParType** params = nullptr;
        EXPECT_EQ(EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, kTree, true),
                  TQ_ErrUnreadable)
            << operation;
        EXPECT_EQ(index, partA);
        EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB);
        EXPECT_EQ(Selected(), AllSelected());
    }
}

TEST_F(HostSettingsDialogsTest, ASelectionThatCannotBeSavedStopsBeforeTheDialog)
{
    // The selection has to be saved before it is emptied. If that fails, the function returns
    // before it touches the defaults or the selection.
    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    Int32 index = partA;
    API_AddParType** params = nullptr;
    EXPECT_EQ(EditLibPartDefaultsInDialog(&index, &params, API_ObjectID, kTree, true),
              TQ_ErrUnreadable);
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB);
    EXPECT_EQ(Selected(), AllSelected());
}

TEST_F(HostSettingsDialogsTest, AnElementPresetIsInForceWhileTheDialogIsOpen)
{
    API_Element preset = ToolDefaults().record;
    // Pen 11 marks the preset, since the tool itself has pen 3. The choice comes back with 11, and
    // the restore flag then returns the tool to 3.
    preset.object.pen = 11;
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, kTree, sim::SettingsAnswer::Confirm());
    API_Element chosen{};
    API_ElementMemo memo{};
    EXPECT_EQ(EditElementDefaultsInDialog(&chosen, &memo, API_ObjectID, kTree, &preset, nullptr,
                                          nullptr, true),
              NoError);
    EXPECT_EQ(chosen.object.pen, 11);
    // Only a record was preset and no parameter list, so the parameters are still those of the
    // tool's TREE_B.
    EXPECT_EQ(NumberIn(memo.params, "height"), 12.0);
    HostDisposeElementMemo(&memo);
    EXPECT_EQ(ToolDefaults().record.object.pen, 3);
}

// --- The object settings dialog ---------------------------------------------

TEST_F(HostSettingsDialogsTest, TheObjectDialogIsPresetWithAPartOfTheSubtype)
{
    // TREE_A passes the subtype filter although its parent id names another revision of kGis. The
    // edited height 6.5 reaches the caller, while the restore flag keeps TREE_B in the tool.
    host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, kTree,
                                                sim::SettingsAnswer::Confirm().Set("height", 6.5));
    Int32 index = partA;
    API_AddParType** params = nullptr;
    EXPECT_EQ(EditObjectSettingsInDialog(&index, &params, kGis, API_ObjectID, kTree, true),
              NoError);
    const sim::SettingsShown& shown = host.SettingsDialogs().Shown().back();
    EXPECT_EQ(shown.libPartIndex, partA);
    EXPECT_EQ(shown.subtypeId, kGis);
    EXPECT_EQ(shown.selectedCount, 0u);
    EXPECT_EQ(index, partA);
    EXPECT_EQ(NumberIn(params, "height"), 6.5);
    HostDisposeLibPartParams(&params);
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB);
    EXPECT_EQ(Selected(), AllSelected());
}

// TREE_B is not below kGis, so the preset is discarded and the index becomes -1. The dialog still
// opens, here to be cancelled, and the tool defaults are not written at all.
TEST_F(HostSettingsDialogsTest, APresetOfAnotherSubtypeIsDroppedBeforeTheDialog)
{
    host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, kTree, sim::SettingsAnswer::Cancel());
    Int32 index = partB;
    API_AddParType** params = nullptr;
    EXPECT_EQ(EditObjectSettingsInDialog(&index, &params, kGis, API_ObjectID, kTree, true),
              APIERR_CANCEL);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(params, nullptr);
    EXPECT_FALSE(Called("HostChangeElementDefaults"));
    EXPECT_EQ(Selected(), AllSelected());
}

// A cancel follows the restore flag here: without it the preset TREE_A stays in the tool even
// though the user confirmed nothing. The selection comes back in both cases.
TEST_F(HostSettingsDialogsTest, ACancelledObjectDialogPutsBackTheDefaultsWithTheRestoreFlag)
{
    for (bool restore : {true, false}) {
        host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, kTree,
                                                    sim::SettingsAnswer::Cancel());
        Int32 index = partA;
        EXPECT_EQ(
            EditObjectSettingsInDialog(&index, nullptr, nullptr, API_ObjectID, kTree, restore),
            APIERR_CANCEL);
        EXPECT_EQ(host.SettingsDialogs().Shown().back().libPartIndex, partA);
        EXPECT_EQ(ToolDefaults().record.object.libPartIndex, restore ? partB : partA);
        EXPECT_EQ(Selected(), AllSelected());
    }
}

TEST_F(HostSettingsDialogsTest, AnObjectPresetWhoseParametersCannotBeReadIsAnError)
{
    // As with the tool dialog, a preset that cannot be read is reported before any dialog opens,
    // and the defaults stay on TREE_B.
    host.Failures().FailNthCall("HostUtility GPAR", 1, kRefused);
    Int32 index = partA;
    EXPECT_EQ(EditObjectSettingsInDialog(&index, nullptr, nullptr, API_ObjectID, kTree, true),
              TQ_ErrUnreadable);
    EXPECT_EQ(ToolDefaults().record.object.libPartIndex, partB);
}

// --- Subtypes ----------------------------------------------------------------

TEST_F(HostSettingsDialogsTest, TheAncestryIsWalkedUpToTheRoot)
{
    // The chain is LEAF, MID, GIS_SUBTYPE, ROOT_PART. With directOnly just the parent is compared,
    // so kGis is not found for LEAF; without it the walk goes on up and finds it.
    const char kMid[] =
        "{44444444-0000-0000-0000-000000000000}-{00000000-0000-0000-0000-000000000001}";
    EXPECT_TRUE(host.Files().PutFile("C:\\Lib\\MID.gsm", "part"));
    host.Libs().SetUniqueIds("MID", kMid, kGis);
    host.Libs().SetUniqueIds("LEAF", "{55555555-0000-0000-0000-000000000000}-{0}", kMid);
    EXPECT_TRUE(host.Files().PutFile("C:\\Lib\\LEAF.gsm", "part"));
    const struct {
        const char* subtype;
        bool directOnly;
        bool result;
        bool isSubtype;
    } cases[] = {
        {kMid, true, true, true},   {kGis, true, true, false},    {kGis, false, true, true},
        {kRoot, false, true, true}, {kTreeB, false, true, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the function has to write it.
        bool isSubtype = !c.isSubtype;
        EXPECT_EQ(IsLibPartOfSubtype(c.subtype, TQ_String("LEAF"), &isSubtype, c.directOnly),
                  c.result)
            << c.subtype << " " << c.directOnly;
        EXPECT_EQ(isSubtype, c.isSubtype) << c.subtype << " " << c.directOnly;
    }
    // A revision of the subtype counts as the subtype.
    bool isSubtype = false;
    EXPECT_TRUE(IsLibPartOfSubtype(kGis, TQ_String("TREE_A"), &isSubtype, true));
    EXPECT_TRUE(isSubtype);
}

TEST_F(HostSettingsDialogsTest, AnAncestryThatCannotBeFollowedGivesFalse)
{
    // X and Y name each other as parent, so a walk with no guard against circles would not end.
    const char kX[] = "{66666666-0000-0000-0000-000000000000}-{0}";
    const char kY[] = "{77777777-0000-0000-0000-000000000000}-{0}";
    for (const char* name : {"X", "Y", "GONE"})
        EXPECT_TRUE(
            host.Files().PutFile((std::string("C:\\Lib\\") + name + ".gsm").c_str(), "part"));
    host.Libs().SetUniqueIds("X", kX, kY);
    host.Libs().SetUniqueIds("Y", kY, kX);  // a circle
    // The parent id belongs to no part in the library, so the walk breaks off at the first step.
    host.Libs().SetUniqueIds("ORPHAN", "{88888888-0000-0000-0000-000000000000}-{0}",
                             "{99999999-0000-0000-0000-000000000000}-{0}");
    EXPECT_TRUE(host.Files().PutFile("C:\\Lib\\ORPHAN.gsm", "part"));
    // The parent is known by its id, and its own parent is the root, but the part is marked
    // missing; the walk may not pass through it.
    host.Libs().MarkMissing("LOST");
    host.Libs().SetUniqueIds("LOST", "{AAAAAAAA-0000-0000-0000-000000000000}-{0}", kRoot);
    host.Libs().SetUniqueIds("CHILD_OF_LOST", "{BBBBBBBB-0000-0000-0000-000000000000}-{0}",
                             "{AAAAAAAA-0000-0000-0000-000000000000}-{0}");
    EXPECT_TRUE(host.Files().PutFile("C:\\Lib\\CHILD_OF_LOST.gsm", "part"));
    for (const char* name : {"X", "ORPHAN", "CHILD_OF_LOST", "NO_SUCH_PART"}) {
        // Starts as true, so the function must clear it even when it fails.
        bool isSubtype = true;
        EXPECT_FALSE(IsLibPartOfSubtype(kGis, TQ_String(name), &isSubtype, false)) << name;
        EXPECT_FALSE(isSubtype) << name;
    }
}

TEST_F(HostSettingsDialogsTest, AnEmptyListOfHeadsSelectsNothing)
{
    TQ_List<API_Elem_Head> heads;
    // The second argument chooses between adding to the selection and replacing it. Adding nothing
    // keeps both elements, while replacing with nothing clears the selection; an empty list counts
    // as success in both cases.
    EXPECT_TRUE(SelectElementHeads(heads, true));
    EXPECT_EQ(Selected(), AllSelected());
    EXPECT_TRUE(SelectElementHeads(heads, false));
    EXPECT_TRUE(Selected().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
