/*
 * Runs the shell's tool commands against a simulated host and checks what they leave behind:
 * parameter values, undo steps, alerts, the current tool and the log. Elements are created and
 * tagged through the host, a command is run, and its calls to the tools are caught by a recorder
 * whose answers a test can script. Host failures are injected by call name to show what a failed
 * command leaves unchanged. The direction of the level switch sits in the global gXyzSwitch, so it
 * carries over from one run of the command to the next and has to be reset before each test. A
 * last test runs the settings command without a recorder, up to the real dialog.
 */
#include "shell/ToolCommands.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "ToolRecorder.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"

namespace LV_TEST_UNIT {

namespace {

// Returned by the host calls that a test makes fail. The alerts expected afterwards carry the
// commands' own message numbers, not this code.
constexpr GSErrCode kRefused = GSErrCode(0x81061234);

// Reads gLanguageIndex at the moment of the call, so the expected text is in the language the
// command itself would use.
std::string ErrorText(Int32 code)
{
    return LoadLocalizedString(TQ_StrErrors + gLanguageIndex, code).ToUniString().ToUtf8();
}

// Kinds as written into element tags by Create. The number alone does not settle how an element is
// treated: the scan test below expects kind 4 to be followed on a mesh but not on an object.
constexpr Int32 kTerrain = 4, kRoad = 6, kPlateau = 7, kBuilding = 9, kWall = 10, kSidewalk = 11,
                kRailway = 21;

// Fixture with scripted tools. The order of the last two members matters: the observer is given
// the address of the recorder, so the recorder must be built before it and destroyed after it.
class ToolCommandsTest : public HostTest {
protected:
    ToolCommandsTest() : observer(ToolRecorder::Observe, &tools)
    {
        // A global outlives a test, and an odd number of switches leaves it false. With true, the
        // first switch of a test writes 1.
        gXyzSwitch = true;
        // An answer of 1 means the linked objects could be read; a later test answers 0 to make
        // the command give up.
        tools.plays["AddLinkedOperatorObjects"] = [](const ToolCallInfo&) { return 1; };
        // The application data lives as long as the module.
        host.Mem().SetAsideModuleState();
    }

    void TearDown() override { ExpectNoLeaks(); }

    // Creates an element in the host and returns the local copy that later calls use to find it.
    // Objects start with change_level 5, which is neither of the values the switch writes, so an
    // untouched object can be told from a switched one. Kind 0 leaves the element untagged.
    API_Element Create(Int32 type, Int32 kind, Int32 libPartIndex = 0)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = 1;
        if (type == API_ObjectID) element.object.libPartIndex = libPartIndex;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (type == API_ObjectID)
            memo.params = ParamRecords().Number("change_level", 5, APIParT_Boolean).Build();
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns an element.
        EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
        // The parameter records stay the property of this function after the creation. For types
        // other than objects the pointer is still null from the memset.
        FreeParamRecords(memo.params);
        if (kind != 0) {
            ElementTag tag;
            EXPECT_TRUE(tag.Write(static_cast<TagKind>(kind), element));
        }
        return element;
    }

    double ChangeLevel(const API_Element& element) { return ParamNumber(element, "change_level"); }

    // Keeps the order of the input, so a test can compare a whole group with a single vector.
    std::vector<double> ChangeLevels(const std::vector<API_Element>& elements)
    {
        std::vector<double> values;
        for (const API_Element& element : elements) values.push_back(ChangeLevel(element));
        return values;
    }

    // Alerts pile up over the commands of a test. A test that checks several failures in turn
    // clears them in between, or the earlier texts would be found again.
    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    Int32 CurrentTool()
    {
        // Zeroed first, so a refused query yields type 0 rather than a stray value, besides the
        // failed expectation.
        API_ToolBoxItem item{};
        EXPECT_EQ(HostEnvironment(APIEnv_GetToolBoxMode, &item), NoError);
        return item.typeID;
    }

    const std::vector<std::string>& UndoSteps() { return host.Elements().UndoStepNames(); }

    AppData appData;
    ToolRecorder tools;
    ScopedToolObserver observer;
};

TEST_F(ToolCommandsTest, ThePolyButtonSetsTheDrawingMethodAndBothButtonsChooseTheirTool)
{
    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.type = API_PolyLineID;
    // Pen 7 is the control value: the command must turn the drawing method from 3 to 1 and hand
    // the rest of the defaults back as they were.
    defaults.polyLine.pen = 7;
    defaults.polyLine.constructionMethod = 3;
    host.Elements().SetElementDefaults(defaults);

    SelectPolylineTool(appData);
    API_Element read;
    std::memset(&read, 0, sizeof read);
    // The type in the header selects which tool's defaults are read.
    read.header.type = API_PolyLineID;
    ASSERT_EQ(HostGetElementDefaults(&read, nullptr), NoError);
    EXPECT_EQ(read.polyLine.constructionMethod, 1);
    EXPECT_EQ(read.polyLine.pen, 7);
    EXPECT_EQ(CurrentTool(), API_PolyLineID);

    SelectHatchTool(appData);
    EXPECT_EQ(CurrentTool(), API_HatchID);

    // Host errors are ignored.
    host.Failures().FailNthCall("HostGetElementDefaults", 1, kRefused);
    SelectPolylineTool(appData);
    // The hatch tool was current before this call, so the result shows that the polyline tool was
    // chosen although its defaults could not be read.
    EXPECT_EQ(CurrentTool(), API_PolyLineID);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ToolCommandsTest, TheSwitchWithNothingToSwitchDoesNothing)
{
    Create(API_ObjectID, kWall);
    Create(API_ObjectID, 0);
    // A wall and an untagged object are both outside the switch. The work list stays empty, and
    // the command ends before it calls a tool, opens an undo step or flips the direction.
    RunXyzCommand(appData);
    EXPECT_TRUE(gXyzSwitch);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_TRUE(UndoSteps().empty());
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ToolCommandsTest, TheFirstSwitchWrites1AndTheSecond0)
{
    const std::vector<API_Element> objects{
        Create(API_ObjectID, kBuilding), Create(API_ObjectID, kRailway),
        Create(API_ObjectID, kRoad),     Create(API_ObjectID, kPlateau),
        Create(API_ObjectID, kSidewalk),
    };
    const API_Element wall = Create(API_ObjectID, kWall);

    RunXyzCommand(appData);
    EXPECT_EQ(ChangeLevels(objects), std::vector<double>(5, 1.0));
    // The wall still has its starting value, so the switch picks by kind and not simply by element
    // type.
    EXPECT_EQ(ChangeLevel(wall), 5.0);
    EXPECT_FALSE(gXyzSwitch);
    EXPECT_EQ(gCommandResult, 0);
    // Five objects, one undo step: the user takes the whole switch back at once.
    EXPECT_EQ(UndoSteps(), std::vector<std::string>{"External command"});
    EXPECT_EQ(tools.Names(), (std::vector<std::string>{"AddLinkedOperatorObjects",
                                                       "SaveAndOpenLayers", "RestoreLayerStates"}));
    // The linked objects and layers are those of the work list, without the buildings.
    EXPECT_EQ(tools.calls[0].info.listCount, 4);
    // Five objects were switched, one of them a building, which leaves 4 in the list handed to the
    // tools.
    EXPECT_EQ(tools.calls[1].info.listCount, 4);

    RunXyzCommand(appData);
    // The first run left gXyzSwitch false, so this one writes 0 and sets it back to true.
    EXPECT_EQ(ChangeLevels(objects), std::vector<double>(5, 0.0));
    EXPECT_TRUE(gXyzSwitch);
    EXPECT_EQ(UndoSteps().size(), 2u);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ToolCommandsTest, WithOnlyBuildingsNoLayerIsOpenedButTheStatesAreRestored)
{
    const API_Element building = Create(API_ObjectID, kBuilding);
    RunXyzCommand(appData);
    EXPECT_EQ(ChangeLevel(building), 1.0);
    EXPECT_FALSE(gXyzSwitch);
    // Fatal on a mismatch, since the next line indexes the second call. The list without buildings
    // is empty here, so there are no layers to open, yet the restoring call still comes.
    ASSERT_EQ(tools.Names(),
              (std::vector<std::string>{"AddLinkedOperatorObjects", "RestoreLayerStates"}));
    EXPECT_EQ(tools.calls[1].info.listCount, 0);
}

TEST_F(ToolCommandsTest, AFailedWriteChangesNoObjectAndLeavesTheSwitch)
{
    const std::vector<API_Element> objects{Create(API_ObjectID, kRoad), Create(API_ObjectID, kRoad),
                                           Create(API_ObjectID, kBuilding)};
    // The second write fails after a first one has gone through. All three objects must still read
    // 5 afterwards, so the first write has to be rolled back too.
    host.Failures().FailNthCall("HostChangeElementParameters", 2, kRefused);
    RunXyzCommand(appData);
    EXPECT_EQ(ChangeLevels(objects), std::vector<double>(3, 5.0));
    EXPECT_TRUE(gXyzSwitch);
    // The same number is the command's result and the number of the message shown.
    EXPECT_EQ(gCommandResult, 43);
    EXPECT_TRUE(UndoSteps().empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(43)});
    // Layers opened for the writes have to be put back on the failure path as well.
    EXPECT_EQ(tools.Names().back(), "RestoreLayerStates");

    // The linked objects cannot be read: nothing is written either.
    host.UI().ClearAlerts();
    tools.plays["AddLinkedOperatorObjects"] = [](const ToolCallInfo&) { return 0; };
    RunXyzCommand(appData);
    EXPECT_EQ(ChangeLevels(objects), std::vector<double>(3, 5.0));
    EXPECT_TRUE(gXyzSwitch);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(43)});

    // The collection cannot switch to the floor plan.
    host.UI().ClearAlerts();
    // From the 3D window the command must change database before it can collect, and a refusal
    // there has its own message, 10 instead of 43.
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
    RunXyzCommand(appData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(10)});

    // Once the writes go through, all objects change at once.
    host.UI().ClearAlerts();
    BringToFront(APIWind_FloorPlan);
    tools.plays["AddLinkedOperatorObjects"] = [](const ToolCallInfo&) { return 1; };
    RunXyzCommand(appData);
    // The three failed runs left the switch at true, so the first successful one writes 1, not 0.
    EXPECT_EQ(ChangeLevels(objects), std::vector<double>(3, 1.0));
    EXPECT_FALSE(gXyzSwitch);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(ToolCommandsTest, ASwitchBegunIn3DEndsIn3DRebuilt)
{
    const API_Element road = Create(API_ObjectID, kRoad);
    BringToFront(APIWind_3DModel);
    // Drops the lines of the setup. The rebuild must be the last thing the command does, after the
    // return to the 3D database.
    host.Log().Clear();
    RunXyzCommand(appData);
    EXPECT_EQ(host.Log().Lines().back(), "HostAutomate RBLD: ok");
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    EXPECT_EQ(ChangeLevel(road), 1.0);
}

TEST_F(ToolCommandsTest, TheTreeCommandPlacesOrRegeneratesTreesInOneCommand)
{
    host.Log().Keep(true);
    // Without "VT_TREE" the command ends after the folder request.
    host.UI().QueueFolderCancel();
    RunTreeCommand(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_TRUE(AlertTexts().empty());

    ASSERT_TRUE(host.Files().PutFile("C:\\Lib\\VT_TREE.gsm", "part"));
    host.Libs().SetLoaded({"C:\\Lib"});
    Int32 treeIndex = -1;
    // Yields the index that marks an object as a tree below; without it the selection part of the
    // test would be meaningless, so a failure stops here.
    ASSERT_TRUE(FindLibPartOrAskFolder(TQ_String("VT_TREE"), &treeIndex, false, TQ_String(""), 4));

    RunTreeCommand(appData);
    Create(API_MeshID, kTerrain);
    RunTreeCommand(appData);
    ASSERT_EQ(tools.Names(), (std::vector<std::string>{"PlaceTrees", "PlaceTrees"}));
    EXPECT_FALSE(tools.calls[0].info.withTerrain);
    EXPECT_TRUE(tools.calls[1].info.withTerrain);

    tools.calls.clear();
    const API_Element tree1 = Create(API_ObjectID, 0, treeIndex);
    const API_Element tree2 = Create(API_ObjectID, 0, treeIndex);
    const API_Element other = Create(API_ObjectID, kRoad);
    // The selection decides between the two tools: with trees in it they are regenerated,
    // otherwise new ones are placed. The road between the trees must be filtered out, leaving 2.
    SelectElements({tree1, other, tree2});
    RunTreeCommand(appData);
    ASSERT_EQ(tools.Names(), std::vector<std::string>{"RegenerateTrees"});
    EXPECT_EQ(tools.calls[0].info.listCount, 2);
    EXPECT_EQ(tools.calls[0].info.editCount, 2);
    EXPECT_EQ(appData.gEditedElementCount, 2);
    // Four runs but three undoable commands: two placements and one regeneration. The run
    // cancelled at the folder request opened none.
    EXPECT_EQ(CountLogLines(host, "HostUndoableCommand \"External command\": begin"), 3u);

    tools.calls.clear();
    BringToFront(APIWind_3DModel);
    // The command has to leave the 3D window first; if that is refused, it reports message 42 and
    // no tool is called.
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    RunTreeCommand(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(42)});
}

TEST_F(ToolCommandsTest, TheSettingsCommandOpensTheCaptureDialogOnTheFloorPlan)
{
    RunSettingsCommand(appData);
    EXPECT_EQ(tools.Names(), std::vector<std::string>{"RunCaptureSettingsDialog"});

    tools.calls.clear();
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    RunSettingsCommand(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(42)});
}

TEST_F(ToolCommandsTest, TheScanObservesTheKindsFollowedForEachType)
{
    // Pairs of type and kind with the expected outcome. The same kind can differ by type: 1 is
    // followed on a hotspot but not on a line, and 2 the other way round.
    const struct {
        Int32 type;
        Int32 kind;
        bool observed;
    } cases[] = {
        {API_HotspotID, 1, true},  {API_HotspotID, 2, false}, {API_LineID, 2, true},
        {API_LineID, 1, false},    {API_MeshID, 4, true},     {API_MeshID, 0, false},
        {API_HatchID, 3, false},   {API_ObjectID, 6, true},   {API_ObjectID, 14, true},
        {API_ObjectID, 19, true},  {API_ObjectID, 21, true},  {API_ObjectID, 16, false},
        {API_ObjectID, 22, false}, {API_ObjectID, 23, false}, {API_ObjectID, 24, false},
        {API_ObjectID, 4, false},  {API_ObjectID, 0, false},
    };
    std::vector<API_Element> elements;
    for (const auto& c : cases) elements.push_back(Create(c.type, c.kind));
    // One scan over all elements together, so each outcome is checked in the presence of the
    // others.
    ScanTaggedElements();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(host.Elements().IsObserved(elements[i].header.guid), cases[i].observed)
            << "type " << cases[i].type << " kind " << cases[i].kind;
}

}  // namespace

namespace {

// The commands with the tools behind them as they are, no observer.
class ToolCommandsWithTheirToolsTest : public HostTest {
protected:
    ToolCommandsWithTheirToolsTest() { host.Mem().SetAsideModuleState(); }
    void TearDown() override { ExpectNoLeaks(); }

    std::vector<std::string> AlertTexts() { return TakeAlertTexts(host); }

    AppData appData;
};

TEST_F(ToolCommandsWithTheirToolsTest, SettingsCommandOpensTheCaptureDialog)
{
    // Registered before the command runs, because the driver has to be in place when the dialog
    // opens. Cancelling it is no error and must raise no alert.
    host.UI().ExpectDialog(32557, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
    RunSettingsCommand(appData);
    EXPECT_TRUE(AlertTexts().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
