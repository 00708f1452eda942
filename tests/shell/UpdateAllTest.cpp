/*
 * Checks which regeneration UpdateAllElements picks for a selection, and which alert, global
 * result and undo step it leaves behind, all on a simulated host. In the first fixture an observer
 * stands between the update and its tools: it records each call with the guids it got and answers
 * as a test scripted in tools.plays. A test there selects elements, runs the update and compares
 * tool names, guids and alert texts. The second fixture has no observer, so the update reaches its
 * real tools and the results are read from the project and the alerts.
 */
#include "shell/UpdateAll.h"

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "ToolRecorder.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "surface/ContourLines.h"
#include "terrain/ElementCollection.h"

namespace LV_TEST_UNIT {

namespace {

// The error the simulated host returns where a test makes a call fail. The alerts expected then
// carry the update's own codes, 10 and 42, and not this value.
constexpr GSErrCode kRefused = GSErrCode(0x81061234);
// Start of the log line written when an undoable command opens; counting these lines before and
// after an update tells how many commands it opened.
const std::string kCommandBegins = "HostUndoableCommand \"External command\": begin";

// Looks the code up in the string list of the current language, so the expected texts hold
// whichever language gLanguageIndex selects.
std::string ErrorText(Int32 code)
{
    return LoadLocalizedString(TQ_StrErrors + gLanguageIndex, code).ToUniString().ToUtf8();
}

// Kinds of the module's element tags.
constexpr Int32 kTerrain = 4, kRoad = 6, kPlateau = 7, kPaint = 8, kBuilding = 9, kWall = 10,
                kSidewalk = 11, kBasin = 12, kLevelMarker = 13, kRetainingWall = 15, kBridge = 20,
                kRailway = 21;

// Fixture with recorded tools. The update runs on the fixture's own appData, and scripted answers
// in tools.plays decide what each tool seems to return.
class UpdateAllTest : public HostTest {
protected:
    UpdateAllTest() : observer(Observe, this)
    {
        // Given turns a tool's raw arguments into the guids that the tests compare as
        // Call::elements.
        tools.readElements = Given;
        // A module global that a ticked box in the prompt switches off, so it is set again for
        // each test.
        gAskBeforeUpdate = true;
        // The update looks for this part before it calls a tool. Without it the run ends in a
        // library alert, as the last step of FailuresShowTheirCodes shows.
        EXPECT_TRUE(host.Files().PutFile("C:\\Lib\\LV_ROAD.gsm", "part"));
        host.Libs().SetLoaded({"C:\\Lib"});
        // The application data lives as long as the module.
        host.Mem().SetAsideModuleState();
    }

    void TearDown() override { ExpectNoLeaks(); }

    // The tools are recorded with the elements they got, except
    // FilterRoadSections: it keeps the elements listed as sections.
    static Int32 Observe(void* context, const char* toolName, const ToolCallInfo& info)
    {
        // The context is the `this` that the constructor handed to the observer, so the callback
        // can be a plain static function.
        auto* self = static_cast<UpdateAllTest*>(context);
        // Answered before the recorder sees it, which is why no expected list of tool names
        // contains FilterRoadSections.
        if (std::string(toolName) == "FilterRoadSections") return self->KeepSections(info);
        return ToolRecorder::Observe(&self->tools, toolName, info);
    }

    // Reads the subject according to the tool: the wall and bridge tools get one API_Element, the
    // others a list when listCount is not negative. A negative listCount gives an empty result, so
    // a subject that is no list, such as the prompt's data, must come with one.
    static std::vector<API_Guid> Given(const std::string& name, const ToolCallInfo& info)
    {
        std::vector<API_Guid> elements;
        // These two names have to be tested before listCount, because casting their single element
        // to a list would read the wrong type.
        if (name == "RegenerateWallObject" || name == "RegenerateBridgeObject")
            elements.push_back(static_cast<API_Element*>(info.subject)->header.guid);
        else if (info.listCount >= 0)
            for (Int32 i = 0; i < info.listCount; ++i)
                elements.push_back(
                    (*static_cast<TQ_List<API_Element>*>(info.subject))[i].header.guid);
        return elements;
    }

    // Stands in for the section filter by editing the caller's list in place. While `sections` is
    // empty nothing passes, so a plain object then counts as no section.
    Int32 KeepSections(const ToolCallInfo& info)
    {
        auto& list = *static_cast<TQ_List<API_Element>*>(info.subject);
        TQ_List<API_Element> kept;
        // The list is the outer loop, so the kept elements stay in the order the caller had them.
        for (Int32 i = 0; i < list.Count(); ++i)
            for (const API_Guid& guid : sections)
                if (guid == list[i].header.guid) kept.Insert(list[i], -1);
        // `list` refers to the caller's own list; this assignment is what hands the filtered
        // result back.
        list = kept;
        return 1;
    }

    API_Element Terrain() { return CreateTagged(API_MeshID, kTerrain); }
    API_Element Object(Int32 kind) { return CreateTagged(API_ObjectID, kind); }

    // Replaces the selection instead of adding to it. An empty vector just leaves nothing
    // selected. A failed ASSERT leaves this helper only, not the calling test.
    void Select(const std::vector<API_Element>& elements)
    {
        ASSERT_EQ(HostDeselectAll(), NoError);
        if (!elements.empty()) SelectElements(elements);
    }

    // Scripts the prompt: the tick goes back through the dialog data, the answer through the
    // return value, 1 for yes and 0 for no. Both flags are captured by value because the lambda
    // runs after this method has returned.
    void PlayPrompt(bool yes, bool dontAskAgain)
    {
        tools.plays["RunUpdateProjectDialog"] = [yes, dontAskAgain](const ToolCallInfo& info) {
            static_cast<UpdateProjectDialogData*>(info.subject)->dontAskAgain = dontAskAgain;
            return yes ? 1 : 0;
        };
    }

    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    // Forgets recorded calls and alerts only. The selection, the scripted answers and
    // gAskBeforeUpdate carry over into the next step of a test, and several steps depend on that.
    void Reset()
    {
        tools.calls.clear();
        host.UI().ClearAlerts();
    }

    static std::vector<API_Guid> Guids(const std::vector<API_Element>& elements)
    {
        std::vector<API_Guid> guids;
        for (const API_Element& element : elements) guids.push_back(element.header.guid);
        return guids;
    }

    AppData appData;
    ToolRecorder tools;
    std::vector<API_Guid> sections;
    // Declared last on purpose of order: members are built in declaration order and destroyed in
    // reverse, so tools and sections exist for as long as the observer can call back into them.
    ScopedToolObserver observer;
};

TEST_F(UpdateAllTest, NothingSelectedRebuildsEveryTerrainAsThePromptSays)
{
    // No terrain at all: nothing to update.
    UpdateAllElements(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(52)});

    const std::vector<API_Element> terrains{Terrain(), Terrain()};
    // A mesh of kind 0 is no terrain to the update: the guids expected below are those of the two
    // tagged ones alone.
    CreateTagged(API_MeshID, 0);
    const struct {
        bool yes;
        bool dontAskAgain;
    } answers[] = {{true, false}, {false, false}, {true, true}, {false, true}};
    for (const auto& answer : answers) {
        SCOPED_TRACE(std::to_string(answer.yes) + std::to_string(answer.dontAskAgain));
        Reset();
        // A row that ticks the box turns the question off, so without this the {false, true} row
        // after {true, true} would never see the prompt.
        gAskBeforeUpdate = true;
        PlayPrompt(answer.yes, answer.dontAskAgain);
        UpdateAllElements(appData);
        // A no ends the run after the dialog, one call; a yes lets the rebuild follow, two calls.
        ASSERT_EQ(tools.calls.size(), answer.yes ? 2u : 1u);
        EXPECT_EQ(tools.calls[0].name, "RunUpdateProjectDialog");
        if (answer.yes) {
            EXPECT_EQ(tools.calls[1].name, "UpdateSelectedTerrains");
            EXPECT_EQ(tools.calls[1].elements, Guids(terrains));
        }
        // The tick counts whatever the answer was: {false, true} updates nothing and still
        // switches the question off.
        EXPECT_EQ(gAskBeforeUpdate, !answer.dontAskAgain);
        EXPECT_TRUE(AlertTexts().empty());
        EXPECT_EQ(appData.selectedObjectCount, 0);
    }

    // Once the box was ticked the update runs without asking; its result is shown.
    Reset();
    // The last row left gAskBeforeUpdate false, so the dialog is not called here. The 42 returned
    // by the tool has to reach both the alert and gCommandResult.
    tools.plays["UpdateSelectedTerrains"] = [](const ToolCallInfo&) { return 42; };
    UpdateAllElements(appData);
    EXPECT_EQ(tools.Names(), std::vector<std::string>{"UpdateSelectedTerrains"});
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(42)});
    EXPECT_EQ(gCommandResult, 42);
}

TEST_F(UpdateAllTest, OneSelectedTerrainAloneIsTheOnlyOneRebuilt)
{
    // A second terrain that is left unselected; it would turn up in the recorded guids if the
    // update took all terrains despite the selection.
    Terrain();
    const API_Element selected = Terrain();
    Select({selected});
    PlayPrompt(true, false);
    UpdateAllElements(appData);
    EXPECT_EQ(tools.Names(),
              (std::vector<std::string>{"RunUpdateProjectDialog", "UpdateSelectedTerrains"}));
    EXPECT_EQ(tools.calls.back().elements, Guids({selected}));
    EXPECT_EQ(appData.selectedObjectCount, 1);
}

TEST_F(UpdateAllTest, TheSelectionChoosesTheRegeneration)
{
    const API_Element terrain = Terrain();
    const API_Element wall1 = Object(kWall), wall2 = Object(kWall);
    const API_Element bridge1 = Object(kBridge), bridge2 = Object(kBridge);
    const API_Element marker = Object(kLevelMarker), basin = Object(kBasin);
    const API_Element road = Object(kRoad), railway = Object(kRailway);
    const API_Element section = Object(0), plateau = Object(kPlateau);
    const API_Element sidewalk = Object(kSidewalk), retainingWall = Object(kRetainingWall);
    const API_Element building = Object(kBuilding), paint = Object(kPaint);
    // The section has kind 0, like any plain object, so the scripted filter is the one thing that
    // makes the update take it for a road section.
    sections = {section.header.guid};
    // The wall and bridge tools report success as 1, and a 0 from them ends in alert 51. The list
    // tools return an error code instead, with 0 for no error.
    tools.plays["RegenerateWallObject"] = [](const ToolCallInfo&) { return 1; };
    tools.plays["RegenerateBridgeObject"] = [](const ToolCallInfo&) { return 1; };

    const struct {
        const char* name;
        std::vector<API_Element> selection;
        std::vector<std::string> tools;  // each given the selected element(s) but the terrain
        // Code of the alert expected after the run, 0 for none.
        Int32 shown;
    } cases[] = {
        {"level marker", {terrain, marker}, {"RegenerateMarkerObjects"}, 0},
        {"walls", {wall1, wall2}, {"RegenerateWallObject", "RegenerateWallObject"}, 0},
        {"bridges", {bridge2, bridge1}, {"RegenerateBridgeObject", "RegenerateBridgeObject"}, 0},
        {"basin", {basin}, {"RegenerateBasinObject"}, 0},
        {"road", {road}, {"RoadCls::RegenerateObject"}, 0},
        {"road section", {section}, {"SectionCls::SyncWithRoad"}, 0},
        {"plateau", {plateau}, {"RegenerateDiggingObject"}, 0},
        {"sidewalk", {sidewalk}, {"SideWalkCls::RegenerateObject"}, 0},
        {"retaining wall", {retainingWall}, {"RegenerateObstacleObject"}, 0},
        {"building", {building}, {"RegenerateBuildingObject"}, 0},
        {"paint", {paint}, {"EditSelectedPaint"}, 0},
        {"wall and bridge", {wall1, bridge1}, {}, 52},
        {"railway", {railway}, {}, 52},
        {"basin and road", {basin, road}, {}, 52},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(c.selection);
        Reset();
        host.Log().Keep(true);
        // The log keeps growing from case to case, so the count is taken before the run and only
        // the difference is judged.
        const size_t commands = CountLogLines(host, kCommandBegins);
        UpdateAllElements(appData);
        EXPECT_EQ(tools.Names(), c.tools);
        // Joins the guids of all calls. Two walls arrive as two calls with one guid each and still
        // compare as one list in selection order; the bridges are selected second first to show
        // that this order is kept.
        std::vector<API_Guid> given;
        for (const ToolRecorder::Call& call : tools.calls)
            given.insert(given.end(), call.elements.begin(), call.elements.end());
        // The terrain of the level marker row is left out because the tool does not get it as an
        // element, and a row without tools expects no guids at all.
        std::vector<API_Guid> expected;
        for (const API_Element& element : c.selection)
            if (element.header.type != API_MeshID && !c.tools.empty())
                expected.push_back(element.header.guid);
        EXPECT_EQ(given, expected);
        if (c.shown != 0)
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(c.shown)});
        else
            EXPECT_TRUE(AlertTexts().empty());
        // Counts everything selected, the terrain included: 2 for the level marker row, and 2 as
        // well for a mixed selection that is refused.
        EXPECT_EQ(appData.selectedObjectCount, Int32(c.selection.size()));
        // Walls and bridges are regenerated in one undoable command.
        const bool inCommand = c.tools.size() == 2;
        // Having two tools stands for "walls or bridges" here, since those are the rows with two
        // calls. A new row with two other tools would break this shortcut.
        EXPECT_EQ(CountLogLines(host, kCommandBegins), commands + (inCommand ? 1 : 0));
        if (!tools.calls.empty()) {
            EXPECT_EQ(tools.calls[0].info.withTerrain, c.tools[0] == "RegenerateMarkerObjects");
        }
    }

    // The level marker needs the project's only terrain.
    Terrain();
    // The same selection succeeded in the first row, when the project had one terrain; with a
    // second one it matches no case and ends in 52.
    Select({terrain, marker});
    Reset();
    UpdateAllElements(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(52)});
}

TEST_F(UpdateAllTest, ThreeWallsWithTheSecondFailingAreOneUndoStepAndShow51)
{
    const std::vector<API_Element> walls{Object(kWall), Object(kWall), Object(kWall)};
    Select(walls);
    const size_t elementsBefore = host.Elements().ElementCount();
    int regenerated = 0;
    // Calls 1 and 3 each create a hotspot and call 2 creates nothing, which makes the number of
    // completed regenerations visible in the element count.
    tools.plays["RegenerateWallObject"] = [&](const ToolCallInfo&) {
        // Each regeneration changes the project; the second one fails.
        if (++regenerated == 2) return 0;
        API_Element mark;
        std::memset(&mark, 0, sizeof mark);
        mark.header.type = API_HotspotID;
        mark.header.layer = 1;
        EXPECT_EQ(HostCreateElement(&mark, nullptr), NoError);
        return 1;
    };

    UpdateAllElements(appData);

    // All three walls are tried: the failure of the second does not stop the loop, it only decides
    // the code shown at the end.
    ASSERT_EQ(tools.calls.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(tools.calls[i].elements, std::vector<API_Guid>{walls[i].header.guid});
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(51)});
    EXPECT_EQ(gCommandResult, 51);
    // Two hotspots from three calls. They share one undo step, so a single undo must bring the
    // count back to elementsBefore.
    EXPECT_EQ(host.Elements().ElementCount(), elementsBefore + 2);
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"External command"});
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_EQ(host.Elements().ElementCount(), elementsBefore);
}

TEST_F(UpdateAllTest, FailuresShowTheirCodes)
{
    const API_Element wall = Object(kWall);
    const API_Element basin = Object(kBasin);

    // The selection cannot be read.
    Select({wall});
    // The refused read is reported as code 10 and the host's own error does not show.
    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    UpdateAllElements(appData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(10)});

    // The floor plan cannot be brought to the front for the walls.
    Reset();
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    UpdateAllElements(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(42)});
    // Puts the floor plan back in front so that the steps below start from the usual window.
    BringToFront(APIWind_FloorPlan);

    // A regeneration's own code is shown as it is.
    Reset();
    Select({basin});
    tools.plays["RegenerateBasinObject"] = [](const ToolCallInfo&) { return 43; };
    UpdateAllElements(appData);
    EXPECT_EQ(tools.Names(), std::vector<std::string>{"RegenerateBasinObject"});
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(43)});

    // Without "LV_ROAD" the lookup's alert is all the user sees.
    Reset();
    host.Libs().SetLoaded({});
    // The simulated user cancels the folder dialog. The basin is still selected and its tool still
    // scripted to return 43, so the empty call list shows that the run stopped before any tool.
    host.UI().QueueFolderCancel();
    UpdateAllElements(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Attention: Library not loaded."});
}

}  // namespace

namespace {

// The update with the tools behind it as they are, no observer.
class UpdateAllWithItsToolsTest : public HostTest {
protected:
    // Loads the real library the tools need and switches the prompt off, so an update runs
    // straight through unless a test turns the question on again.
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        gAskBeforeUpdate = false;
    }

    // Takes the alerts away as it returns them, so each check sees those raised since the check
    // before.
    std::vector<std::string> AlertTexts() { return TakeAlertTexts(host); }
};

TEST_F(UpdateAllWithItsToolsTest, ASelectionOfObjectsReachesItsRegeneration)
{
    // A wall tag on an object that names no terrain: its regeneration
    // fails, and the update says so.
    SelectElements({CreateTagged(API_ObjectID, kWall)});
    UpdateAllElements(*gAppData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(51)});

    // A road cross-section is kept by the section filter; without a tag
    // naming its road it cannot follow one, and stays.
    const API_Element section = PlaceRoadObject(true, 0);
    SelectElements({section});
    UpdateAllElements(*gAppData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(43)});
    // Only a copy is read back from the host; success means that the failed update did not delete
    // the section.
    API_Element kept = section;
    EXPECT_EQ(HostGetElement(&kept), NoError);

    // A terrain and a plain object: no case takes them.
    SelectElements({CreateTagged(API_MeshID, kTerrain), CreateTagged(API_ObjectID, 0)});
    UpdateAllElements(*gAppData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(52)});
}

TEST_F(UpdateAllWithItsToolsTest, OnlyTerrainsWithContourLinesGetThemRegenerated)
{
    // The project's embedded library, where the terrain's generated part is made.
    ASSERT_TRUE(AddEmbeddedLibrary(host, "tmpCL.gsm", kTemporaryContourPart));
    gAppData->contourLineSettings.SetDefaults();
    // Makes a sloping terrain of 20 by 10 with its left edge at x, corner heights 100 to 130. At x
    // 0 and 50 the two terrains span 0 to 20 and 50 to 70 and do not touch.
    const auto terrain = [](double x) {
        MeshShape shape;
        shape.contours = {{{x, 0, 100}, {x + 20, 0, 110}, {x + 20, 10, 130}, {x, 10, 120}}};
        return CreateTaggedTerrain(shape);
    };
    // Returns the terrain reference of each contour line object, so the size gives the number of
    // objects and the entries tell whose they are.
    const auto contourObjects = [] {
        TQ_List<API_Element> list;
        EXPECT_TRUE(CollectTaggedElements(TagKind::ContourLine, API_ObjectID, true, list));
        std::vector<TQ_String> terrains;
        for (Int32 i = 0; i < list.Count(); ++i) {
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::ContourLine, list[i]));
            terrains.push_back(tag.terrainRef);
        }
        return terrains;
    };
    const API_Element with = terrain(0);
    terrain(50);  // made without contour lines
    host.UI().ExpectDialog(kContourLineSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    ContourLineCls contour;
    ASSERT_EQ(CreateContourLines(contour, with), 0);
    ASSERT_EQ(contourObjects().size(), 1u);

    UpdateAllElements(*gAppData);
    EXPECT_TRUE(AlertTexts().empty());
    const std::vector<TQ_String> after = contourObjects();
    // Still one object: the old one was replaced, not joined by a second, and the terrain without
    // contour lines got none.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].Compare(GuidToTQString(with.header.guid)), 0);
}

TEST_F(UpdateAllWithItsToolsTest, TheBoxTickedWithNoStopsThisUpdateAndTheQuestion)
{
    // Overrides the false from SetUp, since this test is about the question itself.
    gAskBeforeUpdate = true;
    SelectElements({CreateTagged(API_MeshID, kTerrain)});
    host.UI().ExpectDialog(kUpdateProjectDialogId, [](sim::DialogDriver& d) {
        // The box is ticked before "no" is clicked, because the click closes the dialog.
        d.Check(ItemNamed(d, "dont-show-again"), true);
        d.Click(ItemNamed(d, "no"));
    });
    UpdateAllElements(*gAppData);
    EXPECT_FALSE(gAskBeforeUpdate);
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
