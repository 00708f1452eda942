/*
 * Runs the add-on's command entries against a simulated host and checks which tool each one picks,
 * what it hands over and what the user is shown afterwards. In the larger part an observer answers
 * for the tools: it records each call, can fill or empty the list passed along, and returns a
 * result the test set beforehand. Tables of scenes cover the entries that choose between editing,
 * creating and opening the defaults. The last tests leave the observer out and let the tools work
 * through scripted dialogs, which must be queued before the entry runs. Both kinds share the
 * globals gAppData, gCommandResult and gLanguageIndex.
 */
#include "shell/CommandEntries.h"

#include <cstring>
#include <iterator>
#include <map>
#include <ostream>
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
#include "SimReport.h"
#include "SimResources.h"
#include "SimSelection.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "dialogs/settings/TerrainSettingsDialog.h"
#include "foundation/Localization.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "surface/ContourLines.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

// The code that injected host failures answer with. The tests expect the entry's own code, 10 or
// 42, to reach the user instead of this one.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);
// Differs from 10, 17 and 42, the codes the entries here end with by themselves, so an alert for
// 43 shows that the tool's own result was passed on.
constexpr Int32 kToolFailure = 43;

// One recorded tool call. The suspension state is noted at the moment of the call because the
// contour entry restores it before the test can look.
struct Call {
    std::string tool;
    ToolCallInfo info;
    bool groupsSuspended;
};

// The text list is chosen by adding the language to the base of the error texts, and the code is
// the index in that list. It reads English whatever gLanguageIndex says, so tests that compare
// error texts must run the entry in English.
std::string ErrorText(Int32 code)
{
    return LoadLocalizedString(UInt16(TQ_StrErrors + TQ_LangEnglish), code).ToUniString().ToUtf8();
}

// Goes by the tool's name: "Default" is found in EditDefaultSettings as well as in
// EditPaintDefaults and EditTerrainDefaults. For these tools the tests expect no alert, even when
// the observer answers with a failure.
bool IsDefaults(const std::string& tool)
{
    return tool.find("Default") != std::string::npos;
}

// Keeps what the observer recorded and the answers it is to give. Both outlast a single Run, so a
// test with several phases clears calls, and the alerts where it counts them, between the phases.
class CommandEntriesTest : public HostTest {
protected:
    void SetUp() override
    {
        // Paired with ReleaseLanguageCodes in TearDown.
        ASSERT_TRUE(BuildLanguageCodes());
        gLanguageIndex = TQ_LangEnglish;
        ASSERT_NE(gAppData, nullptr);
        // Stale values the entries must clear.
        gCommandResult = 99;
        gAppData->gEditedElementCount = 99;
        gAppData->selectedObjectCount = 99;
    }

    void TearDown() override
    {
        // Released before the leak check, which would otherwise find the language codes still
        // held.
        ReleaseLanguageCodes();
        ExpectNoLeaks();
    }

    // The tools answer 0, or what results says; the selection steps answer
    // success unless results says otherwise.
    static Int32 Observe(void* context, const char* toolName, const ToolCallInfo& info)
    {
        // The context is the fixture that was given to ScopedToolObserver; a static function has
        // no other way to reach calls and results.
        auto* self = static_cast<CommandEntriesTest*>(context);
        const std::string tool = toolName;
        self->calls.push_back({tool, info, self->host.Tools().GroupsSuspended()});
        if (tool == "ConvertSelectionToPolylines" && self->segmentsOut > 0) {
            // The subject is an untyped pointer, so each cast holds for the tool just tested by
            // name and for no other.
            auto* segments = static_cast<TQ_List<TQ_Segment2D>*>(info.subject);
            for (int i = 0; i < self->segmentsOut; ++i)
                segments->Insert(TQ_Segment2D{0, double(i), 10, double(i)}, -1);
        }
        // Emptying the list while still answering success makes the filter look as if it had
        // worked and found no road section.
        if (tool == "FilterRoadSections" && self->filterDropsAll)
            static_cast<TQ_List<API_Element>*>(info.subject)->Clear();
        // An answer set by the test wins over the standard ones below, so a step can be made to
        // fail by entering 0 for it.
        const auto found = self->results.find(tool);
        if (found != self->results.end()) return found->second;
        // Steps and operations count in opposite ways: a step answers 1 for success and 0 for
        // failure, an operation answers 0 for success and an error code otherwise. A new step has
        // to be listed here, or its standard answer of 0 would read as a failure.
        const bool step = tool == "SelectOperatorObjectsOfKind" || tool == "FilterRoadSections" ||
                          tool == "ConvertSelectionToPolylines" ||
                          tool == "ContourLineCls::LoadLinkedSettings";
        return step ? 1 : 0;
    }

    // The observer is in place just for the length of the call, so tools used while a scene is
    // being built are not recorded.
    void Run(void (*entry)(AppData&))
    {
        const ScopedToolObserver observer(&Observe, this);
        entry(*gAppData);
    }

    // Names of the recorded calls in the order they were made; comparing the whole list also shows
    // that no further tool ran.
    std::vector<std::string> Tools() const
    {
        std::vector<std::string> names;
        for (const Call& call : calls) names.push_back(call.tool);
        return names;
    }

    // Refers to the host's own list, which grows until ClearAlerts is called. Tests that show an
    // alert in one phase must clear it before they count again.
    const std::vector<sim::AlertRecord>& Alerts() { return host.UI().Alerts(); }

    // Exactly one error alert with the message of the code.
    void ExpectErrorShown(Int32 code)
    {
        // Guards the index below. A fatal check in a helper leaves the helper alone, so the
        // calling test goes on.
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0].title, "Error");
        EXPECT_EQ(Alerts()[0].largeText, ErrorText(code));
        // The code shown to the user and the one left in the global have to agree.
        EXPECT_EQ(gCommandResult, code);
    }

    // For alerts with a fixed text instead of an error code. The type is -1 here, and
    // gCommandResult is not looked at; a test that cares checks it separately.
    void ExpectTextAlert(const char* text)
    {
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(Alerts()[0].type, -1);
        EXPECT_EQ(Alerts()[0].title, "Error");
        EXPECT_EQ(Alerts()[0].largeText, text);
    }

    // Elements of the project.

    API_Element Tagged(API_Element element, TagKind kind)
    {
        ElementTag tag;
        if (kind == TagKind::TerrainMesh) {
            // The tag of a terrain names the mesh it belongs to by guid and stamp; tags of other
            // kinds are written without them.
            tag.meshGuid = element.header.guid;
            tag.meshStamp = element.header.stamp;
        }
        // The tag is written on the local copy and that copy is returned, so the caller gets the
        // element as it stands after tagging.
        EXPECT_TRUE(tag.Write(kind, element));
        return element;
    }

    // Every terrain has the same outline, so two of them lie on top of each other; the tests tell
    // them apart by guid.
    API_Element Terrain()
    {
        MeshShape shape;
        shape.contours = {Square(0, 0, 20, 20, 1.0)};
        const API_Element mesh = CreateMesh(shape);
        EXPECT_EQ(mesh.header.type, API_MeshID);
        return Tagged(mesh, TagKind::TerrainMesh);
    }

    // An element of the given type without a tag. Tagged turns it into one of the add-on's own;
    // left as it is, it shows that the type alone does not make an element count as one.
    API_Element Plain(Int32 type, Int32 layer = 1)
    {
        API_Element element;
        // The header is all that gets filled in, so the rest must be zero and not stack garbage
        // when the host reads it.
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = layer;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    // A fill or polyline through n points.
    API_Element Polygonal(Int32 type, Int32 n)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = 1;
        // Fill and polyline keep their polygon in different members of the element, so the right
        // one is picked before the counts are set.
        API_Polygon& poly = type == API_HatchID ? element.hatch.poly : element.polyLine.poly;
        poly.coordCount = n;
        poly.contourCount = 1;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // Coordinates count from 1, so n points need n + 1 places: a fill of 5 points gets 6, and
        // place 0 stays zero.
        memo.coords = reinterpret_cast<API_Coord**>(
            BMAllocateHandle(GSSize((n + 1) * sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
        // Gives points whose x grows by one each time, so no two coincide: for n = 5 they are
        // (1,1), (2,4), (3,2), (4,2) and (5,4).
        for (Int32 i = 1; i <= n; ++i) (*memo.coords)[i] = {double(i), double(i * i % 7)};
        // Contour ends count from 1 as well: entry 0 stays zero and entry 1 holds n, the index of
        // the last point of the single contour.
        memo.contourEnds =
            reinterpret_cast<Int32**>(BMAllocateHandle(2 * sizeof(Int32), ALLOCATE_CLEAR, 0));
        (*memo.contourEnds)[1] = n;
        EXPECT_EQ(HostCreateElement(&element, &memo), NoError);
        // The memo's handles still belong to this function after the element is made, so they are
        // freed here.
        HostDisposeElementMemo(&memo);
        return element;
    }

    API_Element Fill() { return Polygonal(API_HatchID, 5); }
    // Two vertices by default, because the bridge entry takes a polyline of two and turns to its
    // defaults for one of three.
    API_Element Polyline(Int32 vertices = 2) { return Polygonal(API_PolyLineID, vertices); }
    // An object that carries the tag of the given kind, which is what the entries look for when
    // they decide whether to edit.
    API_Element Own(TagKind kind) { return Tagged(Plain(API_ObjectID), kind); }

    // Asks the host afresh, so a test can see whether an entry has dropped the selection it found.
    size_t SelectedCount()
    {
        API_SelectionInfo info{};
        GS::Array<API_Neig> neigs;
        HostGetSelection(&info, &neigs, false);
        return neigs.GetSize();
    }

    // Puts a small file for each name into C:\Lib and loads that folder. The content is just the
    // word "part", so this serves entries that look for the part by name and whose tools are
    // answered by the observer.
    void LoadLibrary(const std::vector<std::string>& parts)
    {
        for (const std::string& part : parts)
            ASSERT_TRUE(host.Files().PutFile(("C:\\Lib\\" + part + ".gsm").c_str(), "part"));
        host.Libs().SetLoaded({"C:\\Lib"});
    }

    size_t LogCount(const std::string& prefix)
    {
        size_t n = 0;
        // rfind with position 0 can match at the start of the line and nowhere else, which makes
        // it a test for the prefix.
        for (const std::string& line : host.Log().Lines())
            if (line.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    std::vector<Call> calls;
    // Answers by tool name. They stay in force for later runs of the same test until they are
    // overwritten.
    std::map<std::string, Int32> results;
    // How many segments the observed conversion adds to the list; 0 leaves the list as the entry
    // passed it, although the step still succeeds.
    int segmentsOut = 0;
    bool filterDropsAll = false;
};

// ---------------------------------------------------------------------------
// The three-way entries: edit the selected own objects, create on the
// terrain, or the defaults.

struct Scene {
    // Terrains are made in the project but not selected; the counts below are what gets selected.
    int terrains = 0;
    int own = 0;        // selected objects tagged with the entry's kind
    int fills = 0;      // selected fills
    int polylines = 0;  // selected polylines
    int vertices = 2;   // of each polyline
    int roads = 0;      // selected roads (ditch)
};

// What the last recorded call must look like. A listCount or flag of -1 stands for a call that
// passes no list or no flag, so a row names just the values that matter to it.
struct Expected {
    const char* tool;
    Int32 listCount = -1;
    bool withTerrain = false;
    // Rows that do not edit expect 0, although SetUp starts the counts at 99. The exception is
    // GradientMarkersWithoutTerrain, which expects 99 when a marker is selected and there is no
    // terrain.
    Int32 editCount = 0;
    // Resolved to an element by the test, from its place in the selection.
    char element = 0;  // 'f': the one fill, 'p': the one polyline
    Int32 flag = -1;
};

// One case of the table. prepared marks the entries that run SelectOperatorObjectsOfKind before
// they edit; the kind is the tag given to the scene's own objects.
struct ThreeWayRow {
    const char* label;
    void (*entry)(AppData&);
    TagKind kind;
    bool prepared;
    Scene scene;
    Expected expected;
};

// The rows spell out the order of choice. Own objects in the selection are edited, whatever else
// is selected; the gradient entry needs a terrain for that as well. Otherwise a terrain and a
// fitting selection lead to creation, and all the rest opens the defaults. What fits differs: a
// bridge wants one polyline of two vertices, a road or railway one fill or one polyline but not
// both, a building takes several fills, a basin or gradient asks for nothing but the terrain. A
// ditch gets flag 1 when exactly one road is selected with the polyline.
const ThreeWayRow kThreeWayRows[] = {
    {"BasinEdit",
     RunBasinCommand,
     TagKind::Basin,
     false,
     {.terrains = 1, .own = 2},
     {.tool = "Basin::BasinCls::EditSelected", .listCount = 2, .editCount = 2}},
    {"BasinCreate",
     RunBasinCommand,
     TagKind::Basin,
     false,
     {.terrains = 2, .fills = 1},
     {.tool = "Basin::BasinCls::CreateOnTerrain", .withTerrain = true}},
    {"BasinDefaults",
     RunBasinCommand,
     TagKind::Basin,
     false,
     {.fills = 1, .polylines = 1},
     {"Basin::BasinCls::EditDefaultSettings"}},

    {"BridgeEdit",
     RunBridgeCommand,
     TagKind::Bridge,
     false,
     {.terrains = 1, .own = 1, .polylines = 1},
     {.tool = "BridgeCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"BridgeCreate",
     RunBridgeCommand,
     TagKind::Bridge,
     false,
     {.terrains = 1, .polylines = 1},
     {.tool = "BridgeCls::CreateAlongPolyline", .withTerrain = true, .element = 'p'}},
    {"BridgeThreeVertices",
     RunBridgeCommand,
     TagKind::Bridge,
     false,
     {.terrains = 1, .polylines = 1, .vertices = 3},
     {"BridgeCls::EditDefaultSettings"}},
    {"BridgeTwoPolylines",
     RunBridgeCommand,
     TagKind::Bridge,
     false,
     {.terrains = 1, .polylines = 2},
     {"BridgeCls::EditDefaultSettings"}},
    {"BridgeNoTerrain",
     RunBridgeCommand,
     TagKind::Bridge,
     false,
     {.polylines = 1},
     {"BridgeCls::EditDefaultSettings"}},

    {"BuildingEdit",
     RunBuildingCommand,
     TagKind::Building,
     false,
     {.own = 1, .fills = 1},
     {.tool = "BuildingCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"BuildingOneFill",
     RunBuildingCommand,
     TagKind::Building,
     false,
     {.terrains = 1, .fills = 1},
     {.tool = "BuildingCls::CreateFromFill", .withTerrain = true, .element = 'f'}},
    {"BuildingFills",
     RunBuildingCommand,
     TagKind::Building,
     false,
     {.terrains = 1, .fills = 3},
     {.tool = "BuildingCls::CreateFromFills", .listCount = 3, .withTerrain = true}},
    {"BuildingNoTerrain",
     RunBuildingCommand,
     TagKind::Building,
     false,
     {.fills = 2},
     {"BuildingCls::EditDefaultSettings"}},

    {"DiggingEdit",
     RunDiggingCommand,
     TagKind::Digging,
     true,
     {.terrains = 1, .own = 1},
     {.tool = "DiggingCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"DiggingOneFill",
     RunDiggingCommand,
     TagKind::Digging,
     true,
     {.terrains = 1, .fills = 1},
     {.tool = "DiggingCls::CreateFromFill", .withTerrain = true, .element = 'f'}},
    {"DiggingFills",
     RunDiggingCommand,
     TagKind::Digging,
     true,
     {.terrains = 1, .fills = 2},
     {.tool = "DiggingCls::CreateFromFills", .listCount = 2, .withTerrain = true}},
    {"DiggingNoFill",
     RunDiggingCommand,
     TagKind::Digging,
     true,
     {.terrains = 1, .polylines = 1},
     {"DiggingCls::EditDefaultSettings"}},

    {"CurbEdit",
     RunCurbCommand,
     TagKind::Curb,
     true,
     {.own = 2, .polylines = 1},
     {.tool = "CurbCls::EditSelected", .listCount = 2, .editCount = 2}},
    {"CurbCreate",
     RunCurbCommand,
     TagKind::Curb,
     true,
     {.terrains = 1, .polylines = 1, .vertices = 4},
     {.tool = "CurbCls::CreateAlongPolyline", .withTerrain = true, .element = 'p'}},
    {"CurbNoTerrain",
     RunCurbCommand,
     TagKind::Curb,
     true,
     {.polylines = 1},
     {"CurbCls::EditDefaultSettings"}},

    {"DitchEdit",
     RunDitchCommand,
     TagKind::Ditch,
     true,
     {.terrains = 1, .own = 1, .roads = 1},
     {.tool = "DitchCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"DitchBesideRoad",
     RunDitchCommand,
     TagKind::Ditch,
     true,
     {.terrains = 1, .polylines = 1, .roads = 1},
     {.tool = "DitchCls::CreateAlongPolyline", .withTerrain = true, .element = 'p', .flag = 1}},
    {"DitchTwoRoads",
     RunDitchCommand,
     TagKind::Ditch,
     true,
     {.terrains = 1, .polylines = 1, .roads = 2},
     {.tool = "DitchCls::CreateAlongPolyline", .withTerrain = true, .element = 'p', .flag = 0}},
    {"DitchAlone",
     RunDitchCommand,
     TagKind::Ditch,
     true,
     {.terrains = 1, .polylines = 1},
     {.tool = "DitchCls::CreateAlongPolyline", .withTerrain = true, .element = 'p', .flag = 0}},
    {"DitchNoTerrain",
     RunDitchCommand,
     TagKind::Ditch,
     true,
     {.polylines = 1, .roads = 1},
     {"DitchCls::EditDefaultSettings"}},

    {"RoadEditWinsOverPolyline",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.terrains = 1, .own = 1, .polylines = 1},
     {.tool = "RoadCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"RoadFromFill",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.terrains = 1, .fills = 1},
     {.tool = "RoadCls::CreateFromFill", .withTerrain = true, .element = 'f'}},
    {"RoadFromLine",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.terrains = 1, .polylines = 1},
     {.tool = "GenerateRoadFromLine", .withTerrain = true, .element = 'p'}},
    {"RoadFillAndLine",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.terrains = 1, .fills = 1, .polylines = 1},
     {"RoadCls::EditDefaultSettings"}},
    {"RoadTwoFills",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.terrains = 1, .fills = 2},
     {"RoadCls::EditDefaultSettings"}},
    {"RoadNoTerrain",
     RunRoadCommand,
     TagKind::Road,
     true,
     {.fills = 1},
     {"RoadCls::EditDefaultSettings"}},

    {"RailwayEdit",
     RunRailwayCommand,
     TagKind::Railway,
     false,
     {.own = 1},
     {.tool = "RailwayCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"RailwayFromFill",
     RunRailwayCommand,
     TagKind::Railway,
     false,
     {.terrains = 1, .fills = 1},
     {.tool = "RailwayCls::CreateFromFill", .withTerrain = true, .element = 'f'}},
    {"RailwayFromLine",
     RunRailwayCommand,
     TagKind::Railway,
     false,
     {.terrains = 1, .polylines = 1},
     {.tool = "RailwayCls::CreateAlongPolyline", .withTerrain = true, .element = 'p'}},
    {"RailwayFillAndLine",
     RunRailwayCommand,
     TagKind::Railway,
     false,
     {.terrains = 1, .fills = 1, .polylines = 1},
     {"RailwayCls::EditDefaultSettings"}},

    {"SideWalkEdit",
     RunSideWalkCommand,
     TagKind::Sidewalk,
     true,
     {.terrains = 1, .own = 3},
     {.tool = "SideWalkCls::EditSelected", .listCount = 3, .editCount = 3}},
    {"SideWalkFromFill",
     RunSideWalkCommand,
     TagKind::Sidewalk,
     true,
     {.terrains = 1, .fills = 1},
     {.tool = "SideWalkCls::CreateFromFill", .withTerrain = true, .element = 'f'}},
    {"SideWalkFromLine",
     RunSideWalkCommand,
     TagKind::Sidewalk,
     true,
     {.terrains = 1, .polylines = 1},
     {.tool = "SideWalkCls::CreateAlongPolyline", .withTerrain = true, .element = 'p'}},
    {"SideWalkNoTerrain",
     RunSideWalkCommand,
     TagKind::Sidewalk,
     true,
     {.polylines = 1},
     {"SideWalkCls::EditDefaultSettings"}},

    {"WallEdit",
     RunWallCommand,
     TagKind::Wall,
     false,
     {.own = 1},
     {.tool = "WallCls::EditSelected", .listCount = 1, .editCount = 1}},
    {"WallCreate",
     RunWallCommand,
     TagKind::Wall,
     false,
     {.terrains = 1, .polylines = 1},
     {.tool = "WallCls::CreateAlongPolyline", .withTerrain = true, .element = 'p'}},
    {"WallFill",
     RunWallCommand,
     TagKind::Wall,
     false,
     {.terrains = 1, .fills = 1},
     {"WallCls::EditDefaultSettings"}},

    {"PaintEdit",
     RunPaintCommand,
     TagKind::Paint,
     false,
     {.terrains = 1, .own = 2, .fills = 1},
     {.tool = "ModifySelectedPaint", .listCount = 2, .editCount = 2}},
    {"PaintCreate",
     RunPaintCommand,
     TagKind::Paint,
     false,
     {.terrains = 1, .fills = 2},
     {.tool = "CreatePaint", .listCount = 2, .withTerrain = true}},
    {"PaintNoTerrain", RunPaintCommand, TagKind::Paint, false, {.fills = 1}, {"EditPaintDefaults"}},

    {"GradientEdit",
     RunGradientCommand,
     TagKind::Gradient,
     false,
     {.terrains = 1, .own = 2},
     {.tool = "GradientCls::EditSelected", .listCount = 2, .withTerrain = true, .editCount = 2}},
    {"GradientCreate",
     RunGradientCommand,
     TagKind::Gradient,
     false,
     {.terrains = 1},
     {.tool = "GradientCls::CreateOnTerrain", .withTerrain = true}},
    {"GradientMarkersWithoutTerrain",
     RunGradientCommand,
     TagKind::Gradient,
     false,
     {.own = 1},
     {.tool = "GradientCls::EditDefaultSettings", .editCount = 99}},
};

// GoogleTest finds this function by the argument's type and prints the label in place of the bytes
// of the row.
void PrintTo(const ThreeWayRow& row, std::ostream* out)
{
    *out << row.label;
}

class ThreeWayEntries : public CommandEntriesTest,
                        public ::testing::WithParamInterface<ThreeWayRow> {};

// Builds the scene of the row, lets the expected tool fail and compares the recorded calls. The
// failing answer proves two things at once: which tool ran and whether its result reaches the
// user.
TEST_P(ThreeWayEntries, ChooseTheirOperationAndShowItsResult)
{
    const ThreeWayRow& row = GetParam();
    const Scene& scene = row.scene;
    // The paint entry looks for its library part before anything else; without it the command
    // would end with 10 and no tool would be called.
    if (row.entry == RunPaintCommand) LoadLibrary({"LV_PAINTER"});
    std::vector<API_Element> terrains;
    // With several terrains the entry is expected to use the first one made, which is terrains[0]
    // in the check below.
    for (int i = 0; i < scene.terrains; ++i) terrains.push_back(Terrain());
    // The order of filling matters: own objects, fills, polylines, then roads. The lookup of the
    // expected element further down counts on it.
    std::vector<API_Element> selected;
    for (int i = 0; i < scene.own; ++i) selected.push_back(Own(row.kind));
    for (int i = 0; i < scene.fills; ++i) selected.push_back(Fill());
    for (int i = 0; i < scene.polylines; ++i) selected.push_back(Polyline(scene.vertices));
    for (int i = 0; i < scene.roads; ++i) selected.push_back(Own(TagKind::Road));
    // Elements of the kind that are not selected do not count.
    Own(row.kind);
    SelectElements(selected);

    const Expected& expected = row.expected;
    // Set under the expected name alone. If the entry picks another tool, that one gets the
    // standard answer and the comparison of names fails.
    results[expected.tool] = kToolFailure;
    Run(row.entry);

    std::vector<std::string> tools;
    // The preparing step belongs to the edit branch, so it is expected when the scene has own
    // objects and not for creation or defaults.
    if (row.prepared && scene.own > 0) tools.push_back("SelectOperatorObjectsOfKind");
    tools.push_back(expected.tool);
    // Fatal, because calls.back() below needs at least one call.
    ASSERT_EQ(Tools(), tools);
    const ToolCallInfo& info = calls.back().info;
    EXPECT_EQ(info.listCount, expected.listCount);
    EXPECT_EQ(info.withTerrain, expected.withTerrain);
    EXPECT_EQ(info.editCount, expected.editCount);
    EXPECT_EQ(info.flag, expected.flag);
    if (expected.withTerrain) {
        EXPECT_EQ(info.terrainGuid, terrains[0].header.guid);
    }
    if (expected.element != 0) {
        // Fills start right after the own objects and polylines after the fills. In
        // DitchBesideRoad, with no own object and no fill, 'p' gives index 0; the road comes later
        // and does not shift it.
        const API_Element& one =
            selected[size_t(scene.own) + (expected.element == 'f' ? 0 : size_t(scene.fills))];
        EXPECT_EQ(info.elementGuid, one.header.guid);
    }
    // The operation's failure is shown; the defaults show nothing.
    if (IsDefaults(expected.tool)) {
        EXPECT_TRUE(Alerts().empty());
    } else {
        ExpectErrorShown(kToolFailure);
    }
}

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ThreeWayEntries, ::testing::ValuesIn(kThreeWayRows),
                         [](const auto& info) { return std::string(info.param.label); });

// An own object on a locked layer is not the user's to edit: with a line
// (a fill for the plateau) selected beside it on a terrain, each entry lays
// a new object along the line and leaves the locked one alone.
TEST_F(CommandEntriesTest, OwnObjectsOnALockedLayerAreNotEditedButANewOneIsLaid)
{
    // The kinds whose entries can lay a new object from one drawn element; fromFill tells whether
    // that element is a fill or a polyline.
    const struct {
        void (*entry)(AppData&);
        TagKind kind;
        bool fromFill;
        const char* create;
    } rows[] = {
        {RunRoadCommand, TagKind::Road, false, "GenerateRoadFromLine"},
        {RunDiggingCommand, TagKind::Digging, true, "DiggingCls::CreateFromFill"},
        {RunCurbCommand, TagKind::Curb, false, "CurbCls::CreateAlongPolyline"},
        {RunDitchCommand, TagKind::Ditch, false, "DitchCls::CreateAlongPolyline"},
        {RunSideWalkCommand, TagKind::Sidewalk, false, "SideWalkCls::CreateAlongPolyline"},
        {RunRailwayCommand, TagKind::Railway, false, "RailwayCls::CreateAlongPolyline"},
        {RunWallCommand, TagKind::Wall, false, "WallCls::CreateAlongPolyline"},
    };
    // Creating the attribute fills in the index of the new layer, which places the objects on it
    // and later switches its lock.
    API_Attribute layer{};
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Locked");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    // One terrain serves all rows. Creation needs it; without it each entry would open its
    // defaults.
    const API_Element terrain = Terrain();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.create);
        calls.clear();
        // A new object for every row, tagged with the row's kind, so the layer is the only thing
        // that can keep it from being edited.
        const API_Element locked = Tagged(Plain(API_ObjectID, layer.header.index), row.kind);
        const API_Element drawn = row.fromFill ? Fill() : Polyline();
        SelectElements({locked, drawn});
        // Locked after the object is made, tagged and selected. Each row ends with the layer
        // unlocked again, so the next row can build its object the same way.
        ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, API_LayerFlag_Locked));
        Run(row.entry);
        // Each kind is checked to the end, whichever fails before it.
        EXPECT_EQ(Tools(), std::vector<std::string>{row.create});
        // The check above does not stop the test, so an entry that called nothing must not lead to
        // reading calls[0].
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].info.elementGuid, drawn.header.guid);
            EXPECT_EQ(calls[0].info.terrainGuid, terrain.header.guid);
        }
        // Zero shows that the locked object was not counted as edited, and that the 99 from SetUp
        // is gone.
        EXPECT_EQ(gAppData->gEditedElementCount, 0);
        // Unlocked, the same selection edits the object.
        calls.clear();
        // The selection is not touched in between, so the lock is the one difference between the
        // two runs.
        ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, 0));
        Run(row.entry);
        EXPECT_FALSE(Tools().empty());
        if (!Tools().empty()) {
            // The last tool is looked at because the entries with a preparing step record
            // SelectOperatorObjectsOfKind before the edit.
            EXPECT_NE(Tools().back().find("EditSelected"), std::string::npos) << Tools().back();
        }
    }
}

// Covers the five entries that prepare the selection before an edit. When that step answers 0, the
// edit tool must not be called and the user gets code 10.
TEST_F(CommandEntriesTest, AFailedPreparationEndsTheEditWithCode10)
{
    for (auto entry :
         {RunDiggingCommand, RunCurbCommand, RunDitchCommand, RunRoadCommand, RunSideWalkCommand}) {
        host.UI().ClearAlerts();
        calls.clear();
        results["SelectOperatorObjectsOfKind"] = 0;
        // The object has to carry the tag of the entry under test. Everything not named falls to
        // the sidewalk, so another entry in the list above needs a branch of its own here.
        const TagKind kind = entry == RunDiggingCommand ? TagKind::Digging
                             : entry == RunCurbCommand  ? TagKind::Curb
                             : entry == RunDitchCommand ? TagKind::Ditch
                             : entry == RunRoadCommand  ? TagKind::Road
                                                        : TagKind::Sidewalk;
        SelectElements({Own(kind)});
        Run(entry);
        EXPECT_EQ(Tools(), std::vector<std::string>{"SelectOperatorObjectsOfKind"});
        ExpectErrorShown(10);
    }
}

// A fill on a terrain makes the building entry create, so its result is 0 and both counts drop
// from 99 to 0.
TEST_F(CommandEntriesTest, ResultsAreClearedAndEditCountsSetOnlyForEdits)
{
    Terrain();
    SelectElements({Fill()});
    Run(RunBuildingCommand);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_EQ(gAppData->gEditedElementCount, 0);
    EXPECT_EQ(gAppData->selectedObjectCount, 0);
    EXPECT_TRUE(Alerts().empty());

    // The ditch entry keeps the previous result until it has one of its own.
    gCommandResult = 5;
    // The fill is still selected and does not serve a ditch, so the defaults open. The observer
    // answers 0 for them, yet the 5 must remain.
    Run(RunDitchCommand);
    EXPECT_EQ(Tools().back(), "DitchCls::EditDefaultSettings");
    EXPECT_EQ(gCommandResult, 5);
}

// Every entry ends with 10 when its first collection fails: here the floor
// plan, where the add-on reads its tags, cannot be made current.
TEST_F(CommandEntriesTest, AFailedCollectionEndsTheCommandWithCode10)
{
    // The paint and section entries check for their library part first. With both parts loaded
    // they get as far as the collection that is meant to fail.
    LoadLibrary({"LV_PAINTER", "LV_ROAD"});
    SelectElements({Plain(API_ObjectID)});
    // With the 3D window in front the floor plan has to be made current, and that is the call
    // refused below.
    BringToFront(APIWind_3DModel);
    for (auto entry :
         {RunBasinCommand,       RunBridgeCommand, RunBuildingCommand, RunDiggingCommand,
          RunCurbCommand,        RunDitchCommand,  RunRoadCommand,     RunRailwayCommand,
          RunSideWalkCommand,    RunWallCommand,   RunPaintCommand,    RunGradientCommand,
          RunSlopeRangeCommand,  RunMeshCommand,   RunPointCommand,    RunConstraintCommand,
          RunCalculationCommand, RunCameraCommand, RunGravityCommand,  RunSectionCommand}) {
        host.UI().ClearAlerts();
        calls.clear();
        // Set again for each entry, since the failure applies to the first call and is then used
        // up.
        host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
        Run(entry);
        // The section entry may run its filter before it collects anything by tag; no other tool
        // may have been called. An entry without any call passes this loop too.
        for (const std::string& tool : Tools()) EXPECT_EQ(tool, "FilterRoadSections");
        ExpectErrorShown(10);
    }
}

// ---------------------------------------------------------------------------
// Entries that edit every such object of the project.

TEST_F(CommandEntriesTest, SlopeRangesAreEditedWhereverTheyAre)
{
    // Not selected, still edited: all of them.
    Terrain();
    Tagged(Plain(API_ObjectID), TagKind::SlopeRange);
    Tagged(Plain(API_ObjectID), TagKind::SlopeRange);
    SelectElements({Fill()});
    // A terrain is there as well, so this also shows that existing objects win over creating a new
    // one.
    Run(RunSlopeRangeCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"EditSelectedSlopeRanges"});
    EXPECT_EQ(calls[0].info.listCount, 2);
    EXPECT_EQ(calls[0].info.editCount, 2);
}

// With nothing in the project the defaults open. With two terrains the tool gets both in its list,
// and the first one made is named as the terrain.
TEST_F(CommandEntriesTest, SlopeRangesAreCreatedOnTheTerrainsOrTheDefaultsOpen)
{
    Run(RunSlopeRangeCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"EditSlopeRangeDefaults"});

    calls.clear();
    const API_Element first = Terrain();
    Terrain();
    results["CreateSlopeRange"] = kToolFailure;
    Run(RunSlopeRangeCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"CreateSlopeRange"});
    EXPECT_EQ(calls[0].info.listCount, 2);
    EXPECT_EQ(calls[0].info.terrainGuid, first.header.guid);
    ExpectErrorShown(kToolFailure);
}

// Goes through the choices of the mesh entry from the weakest to the strongest: defaults, outline,
// terrain. Each phase adds to the project of the one before, so their order cannot be changed.
TEST_F(CommandEntriesTest, TerrainsAreEditedOrMadeFromTheOutline)
{
    // Neither terrain nor outline.
    SelectElements({Fill()});
    Run(RunMeshCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"EditTerrainDefaults"});
    EXPECT_TRUE(host.Reports().ReportLines().empty());
    // With survey points, the user is told that a terrain needs an outline.
    calls.clear();
    // A point does not change which tool is called; it adds the message, which was absent in the
    // run before.
    PlaceSurveyPoint(1, 2, 3);
    Run(RunMeshCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"EditTerrainDefaults"});
    ASSERT_EQ(host.Reports().ReportLines().size(), 1u);
    EXPECT_EQ(host.Reports().ReportLines()[0].text,
              "Terrain: no terrain outline exists, and a terrain is built from one; the "
              "terrain settings open as the defaults.");
    // The line has to be put before the user and not just written to the report.
    EXPECT_TRUE(host.Reports().ReportLines()[0].shown);
    // In the user's language, from the general texts.
    host.Res().SetEntry(TQ_StrGeneral + TQ_LangGerman, 291, "Gelände: kein Umriss.");
    // Switched for this one run. It must be English again before ExpectErrorShown at the end,
    // which compares with the English error texts.
    gLanguageIndex = TQ_LangGerman;
    Run(RunMeshCommand);
    gLanguageIndex = TQ_LangEnglish;
    ASSERT_EQ(host.Reports().ReportLines().size(), 2u);
    EXPECT_EQ(host.Reports().ReportLines()[1].text, "Gelände: kein Umriss.");

    // An outline in the project, selected or not.
    calls.clear();
    // The selection is still the untagged fill from the start, so the outline is found by its tag
    // in the project.
    const API_Element outline = Tagged(Fill(), TagKind::TerrainOutline);
    Run(RunMeshCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"CreateTerrainFromOutline"});
    EXPECT_EQ(calls[0].info.elementGuid, outline.header.guid);

    // Terrains win over the outline; all of them are edited.
    calls.clear();
    Terrain();
    Terrain();
    results["EditSelectedTerrain"] = kToolFailure;
    Run(RunMeshCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"EditSelectedTerrain"});
    // Both terrains are edited although neither is selected.
    EXPECT_EQ(calls[0].info.listCount, 2);
    EXPECT_EQ(calls[0].info.editCount, 2);
    ExpectErrorShown(kToolFailure);
}

// ---------------------------------------------------------------------------
// Input entries.

TEST_F(CommandEntriesTest, PointsAndConstraintsAreEditedOrInputAfresh)
{
    // One input entry: the element type and tag it works on, the tool for editing and the tool for
    // new input.
    struct Row {
        void (*entry)(AppData&);
        Int32 type;
        TagKind kind;
        const char* edit;
        const char* input;
    };
    const Row rows[] = {
        {RunPointCommand, API_HotspotID, TagKind::TerrainPoint, "EditSelectedPoints",
         "PlacePointsLoop"},
        {RunConstraintCommand, API_LineID, TagKind::ConstraintLine, "EditSelectedConstraint",
         "CreateConstraint"},
    };
    for (const Row& row : rows) {
        // Own elements selected: they are edited.
        calls.clear();
        host.UI().ClearAlerts();
        // Three elements are selected and two carry the tag, so a count of 2 shows that the fill
        // was left out.
        SelectElements(
            {Tagged(Plain(row.type), row.kind), Tagged(Plain(row.type), row.kind), Fill()});
        results[row.edit] = kToolFailure;
        Run(row.entry);
        ASSERT_EQ(Tools(), std::vector<std::string>{row.edit});
        EXPECT_EQ(calls[0].info.listCount, 2);
        EXPECT_EQ(calls[0].info.editCount, 2);
        ExpectErrorShown(kToolFailure);

        // Other elements selected: the selection is dropped and input starts.
        calls.clear();
        host.UI().ClearAlerts();
        // The first element has the right type but no tag, so it must not be taken for one of the
        // add-on's own.
        SelectElements({Plain(row.type), Fill()});
        results[row.input] = kToolFailure;
        Run(row.entry);
        ASSERT_EQ(Tools(), std::vector<std::string>{row.input});
        EXPECT_EQ(calls[0].info.editCount, 0);
        // Input has to begin with nothing selected, and the entry itself clears the selection.
        EXPECT_EQ(SelectedCount(), 0u);
        ExpectErrorShown(kToolFailure);
    }
}

// The number of selected fills comes first, then the tag: no fill draws, one untagged fill is
// converted, one tagged fill is edited, two are refused.
TEST_F(CommandEntriesTest, TheOutlineEntryDecidesByTheSelectedFills)
{
    // No fill: a new outline is drawn.
    Run(RunOutlineCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"DrawNewOutline"});

    // One untagged fill becomes the outline.
    calls.clear();
    const API_Element fill = Fill();
    // The polyline beside the fill does not count; there is still exactly one fill.
    SelectElements({fill, Polyline()});
    Run(RunOutlineCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"CreateOutlineFromElement"});
    EXPECT_EQ(calls[0].info.elementGuid, fill.header.guid);
    EXPECT_EQ(calls[0].info.editCount, 0);

    // The add-on's outline is edited.
    calls.clear();
    const API_Element outline = Tagged(Fill(), TagKind::TerrainOutline);
    SelectElements({outline});
    results["EditSelectedOutline"] = kToolFailure;
    Run(RunOutlineCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"EditSelectedOutline"});
    EXPECT_EQ(calls[0].info.elementGuid, outline.header.guid);
    EXPECT_EQ(calls[0].info.editCount, 1);
    ExpectErrorShown(kToolFailure);

    // Two fills: 17.
    calls.clear();
    host.UI().ClearAlerts();
    // That one of the two is the outline makes no difference: the entry does not choose between
    // them.
    SelectElements({fill, outline});
    Run(RunOutlineCommand);
    EXPECT_TRUE(calls.empty());
    ExpectErrorShown(17);
}

TEST_F(CommandEntriesTest, TheOutlineEntryStopsAtATerrainOrOutsideTheFloorPlan)
{
    // The floor plan cannot be brought to the front: 42.
    BringToFront(APIWind_3DModel);
    // The 3D window in front forces the entry to switch windows, and the refused call is that
    // switch.
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    Run(RunOutlineCommand);
    EXPECT_TRUE(calls.empty());
    ExpectErrorShown(42);

    // A terrain exists: the alert, nothing else.
    host.UI().ClearAlerts();
    // The floor plan is brought back so that this phase gets past the window and reaches the check
    // for a terrain.
    BringToFront(APIWind_FloorPlan);
    Terrain();
    SelectElements({Fill()});
    Run(RunOutlineCommand);
    EXPECT_TRUE(calls.empty());
    ExpectTextAlert("A terrain still exist!");
    // The alert carries a text of its own and no code, so the result stays 0.
    EXPECT_EQ(gCommandResult, 0);
}

// ---------------------------------------------------------------------------
// Analysis and derived objects.

TEST_F(CommandEntriesTest, VolumesNeedExactlyOneTerrain)
{
    Run(RunCalculationCommand);
    EXPECT_TRUE(calls.empty());
    ExpectTextAlert("Command is applied when you have a terrain!");

    host.UI().ClearAlerts();
    const API_Element terrain = Terrain();
    results["CalculationCls::CalculateVolumes"] = kToolFailure;
    Run(RunCalculationCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"CalculationCls::CalculateVolumes"});
    EXPECT_EQ(calls[0].info.terrainGuid, terrain.header.guid);
    ExpectErrorShown(kToolFailure);

    calls.clear();
    host.UI().ClearAlerts();
    // The second terrain makes the choice ambiguous, so the tool that ran a moment ago is no
    // longer called.
    Terrain();
    Run(RunCalculationCommand);
    EXPECT_TRUE(calls.empty());
    ExpectTextAlert("Command is applied when you have a terrain!");
}

// Takes away one condition at a time: first the terrain, then the single polyline. The alert is
// the same for both.
TEST_F(CommandEntriesTest, TheCameraNeedsOneTerrainAndOnePolyline)
{
    const char* alert = "Command is applied when you have a terrain and a selected polyline!";
    const API_Element polyline = Polyline(4);
    SelectElements({polyline});
    Run(RunCameraCommand);
    EXPECT_TRUE(calls.empty());
    ExpectTextAlert(alert);

    host.UI().ClearAlerts();
    const API_Element terrain = Terrain();
    // Both polylines would do alone. Two of them are refused instead of the first being used.
    SelectElements({polyline, Polyline()});
    Run(RunCameraCommand);
    EXPECT_TRUE(calls.empty());
    ExpectTextAlert(alert);

    host.UI().ClearAlerts();
    // A fill in the selection does no harm, since polylines are what is counted.
    SelectElements({polyline, Fill()});
    Run(RunCameraCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"CameraCls::CreateAlongPath"});
    EXPECT_EQ(calls[0].info.elementGuid, polyline.header.guid);
    EXPECT_EQ(calls[0].info.terrainGuid, terrain.header.guid);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(CommandEntriesTest, GravityDropsTheSelectedObjectsOrPlacesNewOnes)
{
    // Nothing selected, no terrain: placing without one.
    Run(RunGravityCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"GravityCls::PlaceObjectsAtPoints"});
    EXPECT_FALSE(calls[0].info.withTerrain);

    calls.clear();
    const API_Element terrain = Terrain();
    // A fill is not an object, so there is nothing to drop and the entry goes on to placing, now
    // with the terrain.
    SelectElements({Fill()});
    Run(RunGravityCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"GravityCls::PlaceObjectsAtPoints"});
    EXPECT_EQ(calls[0].info.terrainGuid, terrain.header.guid);

    // Any objects, tagged or not.
    calls.clear();
    // Two of the three selected elements are objects, hence the counts of 2. One has a tag and one
    // has none, and both are taken.
    SelectElements({Plain(API_ObjectID), Own(TagKind::Road), Fill()});
    results["GravityCls::DropSelectedElements"] = kToolFailure;
    Run(RunGravityCommand);
    ASSERT_EQ(Tools(), std::vector<std::string>{"GravityCls::DropSelectedElements"});
    EXPECT_EQ(calls[0].info.listCount, 2);
    EXPECT_EQ(calls[0].info.editCount, 2);
    ExpectErrorShown(kToolFailure);
}

TEST_F(CommandEntriesTest, SectionsAreEditedOrMadeForOneRoad)
{
    LoadLibrary({"LV_ROAD"});
    const API_Element road = Own(TagKind::Road);

    // The selected objects that are road sections are edited.
    SelectElements({Plain(API_ObjectID), road});
    // The observed filter leaves the list as it is, so both selected objects pass for sections and
    // the counts are 2.
    results["SectionCls::EditSelected"] = kToolFailure;
    Run(RunSectionCommand);
    ASSERT_EQ(Tools(),
              (std::vector<std::string>{"FilterRoadSections", "SectionCls::EditSelected"}));
    EXPECT_EQ(calls[1].info.listCount, 2);
    EXPECT_EQ(calls[1].info.editCount, 2);
    ExpectErrorShown(kToolFailure);

    // No section among them: one selected road gets a section.
    calls.clear();
    host.UI().ClearAlerts();
    // The selection is unchanged, but the filter now leaves no section, so the entry looks for
    // roads and finds one. The flag stays set for the phases below.
    filterDropsAll = true;
    Run(RunSectionCommand);
    ASSERT_EQ(Tools(),
              (std::vector<std::string>{"FilterRoadSections", "SectionCls::CreateForRoad"}));
    EXPECT_EQ(calls[1].info.elementGuid, road.header.guid);
    EXPECT_FALSE(calls[1].info.withTerrain);

    // Two roads: the defaults.
    calls.clear();
    host.UI().ClearAlerts();
    // A section is made for one road, and with two the entry does not pick.
    SelectElements({road, Own(TagKind::Road)});
    Run(RunSectionCommand);
    EXPECT_EQ(Tools(),
              (std::vector<std::string>{"FilterRoadSections", "SectionCls::EditDefaultSettings"}));
    EXPECT_TRUE(Alerts().empty());

    // The filter fails: 10.
    calls.clear();
    // A filter that fails is not the same as one that finds nothing: here the command stops with
    // 10 and no defaults open.
    results["FilterRoadSections"] = 0;
    Run(RunSectionCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"FilterRoadSections"});
    ExpectErrorShown(10);
}

// No library is loaded, so each entry asks the user for a folder. Every run uses up one answer,
// which is why the cancel is queued twice.
TEST_F(CommandEntriesTest, MissingLibraryParts)
{
    // The user does not find the library either: the section entry does
    // nothing at all, the paint entry ends with 10.
    host.UI().QueueFolderCancel();
    SelectElements({Own(TagKind::Road)});
    Run(RunSectionCommand);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Alerts().empty());

    host.UI().QueueFolderCancel();
    Terrain();
    SelectElements({Fill()});
    Run(RunPaintCommand);
    EXPECT_TRUE(calls.empty());
    ExpectErrorShown(10);
}

// ---------------------------------------------------------------------------
// Contour lines.

struct ContourRow {
    const char* label;
    bool terrain;
    int points;    // selected survey points
    int lines;     // selected constraint lines
    int segments;  // what the selection converts to
    const char* tool;
    Int32 listCount;
    Int32 secondCount;
    Int32 editCount;
};

// With a terrain the selection does not matter. Without one, points and lines together give both
// counts and an edit count of their sum, 2 + 1 = 3. With neither points nor lines the drawn lines
// are modified, and listCount is then the 2 converted segments. Points without lines, or a
// conversion that yields nothing, open the defaults.
const ContourRow kContourRows[] = {
    {"Terrain", true, 1, 1, 3, "CreateContourLines", -1, -1, 0},
    {"PointsAndLines", false, 2, 1, 3, "CreateContourLinesFromSelection", 2, 1, 3},
    {"DrawnLinesOnly", false, 0, 0, 2, "ModifyContourLines", 2, 0, 0},
    {"PointsOnly", false, 2, 0, 2, "EditContourLineDefaults", -1, -1, 0},
    {"NothingConverted", false, 1, 1, 0, "EditContourLineDefaults", -1, -1, 0},
};

void PrintTo(const ContourRow& row, std::ostream* out)
{
    *out << row.label;
}

class ContourEntry : public CommandEntriesTest, public ::testing::WithParamInterface<ContourRow> {};

TEST_P(ContourEntry, ChoosesByTerrainAndSelectionWithGroupsSuspended)
{
    const ContourRow& row = GetParam();
    API_Element terrain{};
    if (row.terrain) terrain = Terrain();
    std::vector<API_Element> selected;
    for (int i = 0; i < row.points; ++i)
        selected.push_back(Tagged(Plain(API_HotspotID), TagKind::TerrainPoint));
    for (int i = 0; i < row.lines; ++i)
        selected.push_back(Tagged(Plain(API_LineID), TagKind::ConstraintLine));
    // An untagged line is part of every selection, so there is something to convert even in the
    // row without points and lines.
    selected.push_back(Plain(API_LineID));
    SelectElements(selected);
    segmentsOut = row.segments;
    // Given to the defaults too, where the failure must be neither shown nor kept as the result.
    results[row.tool] = kToolFailure;
    Run(RunContourLineCommand);

    ASSERT_FALSE(calls.empty());
    // The operation comes last. Without a terrain the conversion is recorded before it.
    const Call& call = calls.back();
    EXPECT_EQ(call.tool, row.tool);
    EXPECT_EQ(call.info.listCount, row.listCount);
    EXPECT_EQ(call.info.secondCount, row.secondCount);
    EXPECT_EQ(call.info.editCount, row.editCount);
    if (row.terrain) {
        EXPECT_EQ(call.info.terrainGuid, terrain.header.guid);
        // With a terrain the entry drops the selection and converts nothing, so the operation is
        // the single call.
        EXPECT_EQ(SelectedCount(), 0u);
        EXPECT_EQ(calls.size(), 1u);
    } else {
        EXPECT_EQ(calls.front().tool, "ConvertSelectionToPolylines");
    }
    // The groups were suspended for the work and are not afterwards.
    for (const Call& each : calls) EXPECT_TRUE(each.groupsSuspended) << each.tool;
    EXPECT_FALSE(host.Tools().GroupsSuspended());
    if (IsDefaults(row.tool)) {
        EXPECT_TRUE(Alerts().empty());
        EXPECT_EQ(gCommandResult, 0);
    } else {
        ExpectErrorShown(kToolFailure);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ContourEntry, ::testing::ValuesIn(kContourRows),
                         [](const auto& info) { return std::string(info.param.label); });

// Fails one step at a time, first reading the selection and then converting it, and checks that
// the suspension of groups is undone on the way out.
TEST_F(CommandEntriesTest, ContourSuspensionIsRestoredWhenAStepFails)
{
    struct Failure {
        const char* label;
        const char* hostCall;  // refused once, or null
        Int32 converted;       // what the conversion answers
    };
    const Failure failures[] = {
        {"selection", "HostGetSelection", 1},
        {"conversion", nullptr, 0},
    };
    for (const Failure& failure : failures) {
        calls.clear();
        host.UI().ClearAlerts();
        SelectElements({Plain(API_LineID)});
        // Set after SelectElements, so the refusal meets the entry's own reading of the selection
        // and not the preparation of the test.
        if (failure.hostCall != nullptr) host.Failures().FailNthCall(failure.hostCall, 1, kRefused);
        results["ConvertSelectionToPolylines"] = failure.converted;
        Run(RunContourLineCommand);
        // When the selection cannot be read there may be no call at all. In both cases no contour
        // tool may run.
        for (const Call& call : calls) EXPECT_EQ(call.tool, "ConvertSelectionToPolylines");
        ExpectErrorShown(10);
        EXPECT_FALSE(host.Tools().GroupsSuspended()) << failure.label;
        // The log runs on through both rounds, so equal totals mean that each suspension so far
        // was matched by its end.
        EXPECT_EQ(LogCount("HostElementTool SUSP on"), LogCount("HostElementTool SUSP off"));
    }
}

// Groups the user had suspended beforehand must stay so. The entry sees that and calls neither the
// suspending nor the resuming command, as the empty log shows.
TEST_F(CommandEntriesTest, ContourLinesLeaveSuspendedGroupsAlone)
{
    host.Tools().SetGroupsSuspended(true);
    Terrain();
    Run(RunContourLineCommand);
    EXPECT_EQ(Tools(), std::vector<std::string>{"CreateContourLines"});
    EXPECT_TRUE(host.Tools().GroupsSuspended());
    EXPECT_EQ(LogCount("HostElementTool"), 0u);
}

// The window is checked before the groups are suspended, so a refusal here leaves nothing to undo.
TEST_F(CommandEntriesTest, ContourLinesNeedTheFloorPlan)
{
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    Run(RunContourLineCommand);
    EXPECT_TRUE(calls.empty());
    ExpectErrorShown(42);
    EXPECT_EQ(LogCount("HostElementTool"), 0u);
}

// ---------------------------------------------------------------------------
// Services shared with the tools.

TEST_F(CommandEntriesTest, TheTerrainsContourLinesArePlacedAnew)
{
    LoadLibrary({"LV_CONTOURLINES"});
    const API_Element terrain = Terrain();
    // One entry is enough to tell a passed list, with listCount 1, from an absent one, with -1.
    TQ_List<CalculationVolume> volumes;
    volumes.Insert(CalculationVolume{}, -1);
    {
        // UpdateTerrainContourLines takes more arguments than an entry, so Run does not fit and
        // the observer is set by hand. Its scope ends before the checks.
        const ScopedToolObserver observer(&Observe, this);
        // The answer 1 means that a contour object exists already, and it comes back as flag 1 in
        // the call that places the object.
        results["ContourLineCls::FindLinkedObjects"] = 1;
        UpdateTerrainContourLines(*gAppData, terrain, &volumes);
    }
    ASSERT_EQ(Tools(),
              (std::vector<std::string>{"ContourLineCls::FindLinkedObjects",
                                        "ContourLineCls::LoadLinkedSettings", "PlaceTerrainObject",
                                        "ContourLineCls::SetLanguageParam"}));
    const ToolCallInfo& place = calls[2].info;
    EXPECT_EQ(place.terrainGuid, terrain.header.guid);
    EXPECT_EQ(place.flag, 1);
    EXPECT_EQ(place.listCount, 1);
    // The tool has to get the caller's own list, not a copy, so the addresses are compared.
    EXPECT_EQ(place.subject, &volumes);
    EXPECT_TRUE(Alerts().empty());

    // Without a list and without an existing object.
    calls.clear();
    {
        const ScopedToolObserver observer(&Observe, this);
        results["ContourLineCls::FindLinkedObjects"] = 0;
        UpdateTerrainContourLines(*gAppData, terrain);
    }
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[2].info.flag, 0);
    EXPECT_EQ(calls[2].info.listCount, -1);
    // With no object found there is none to replace, so the call carries the null guid.
    EXPECT_EQ(calls[2].info.elementGuid, APINULLGuid);
}

// Unlike a command, this service shows no alert when it cannot go on; it just stops at the step
// that failed.
TEST_F(CommandEntriesTest, TheContourUpdateEndsSilentlyAtEveryFailure)
{
    // Settings that cannot be loaded: nothing is placed.
    LoadLibrary({"LV_CONTOURLINES"});
    const API_Element terrain = Terrain();
    {
        const ScopedToolObserver observer(&Observe, this);
        results["ContourLineCls::LoadLinkedSettings"] = 0;
        UpdateTerrainContourLines(*gAppData, terrain);
    }
    EXPECT_EQ(Tools(), (std::vector<std::string>{"ContourLineCls::FindLinkedObjects",
                                                 "ContourLineCls::LoadLinkedSettings"}));

    // A mesh that is no terrain: nothing at all.
    calls.clear();
    {
        const ScopedToolObserver observer(&Observe, this);
        MeshShape shape;
        shape.contours = {Square(30, 0, 40, 10)};
        // The mesh is made without a tag, and that is why it does not count as a terrain.
        UpdateTerrainContourLines(*gAppData, CreateMesh(shape));
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Alerts().empty());
}

// The terrain is in order, so the part is all that is wanting. The user is asked for the folder,
// cancels, and nothing is called or shown.
TEST_F(CommandEntriesTest, TheContourUpdateNeedsItsLibraryPart)
{
    const API_Element terrain = Terrain();
    host.UI().QueueFolderCancel();
    {
        const ScopedToolObserver observer(&Observe, this);
        UpdateTerrainContourLines(*gAppData, terrain);
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Alerts().empty());
}

// Six limits separate seven ranges, so there is one colour more than there are limits.
TEST_F(CommandEntriesTest, SlopeRangeDefaults)
{
    SlopeRangeSettings settings;
    SetDefaultSlopeRangeSettings(settings);
    // Gathered into a list so that one comparison covers all limits and a failure prints the whole
    // row.
    const Int16 limits[] = {settings.rangeLimit1, settings.rangeLimit2, settings.rangeLimit3,
                            settings.rangeLimit4, settings.rangeLimit5, settings.rangeLimit6};
    EXPECT_EQ(std::vector<Int16>(std::begin(limits), std::end(limits)),
              (std::vector<Int16>{5, 10, 15, 20, 25, 30}));
    const Int16 colours[] = {settings.rangeColour1, settings.rangeColour2, settings.rangeColour3,
                             settings.rangeColour4, settings.rangeColour5, settings.rangeColour6,
                             settings.rangeColour7};
    EXPECT_EQ(std::vector<Int16>(std::begin(colours), std::end(colours)),
              (std::vector<Int16>{80, 104, 100, 117, 103, 3, 20}));
    EXPECT_EQ(settings.show3D, 0);
    EXPECT_DOUBLE_EQ(settings.raise, 0.03);
    EXPECT_DOUBLE_EQ(settings.textSize, 2.5);
    EXPECT_EQ(settings.textPen, 1);
    EXPECT_EQ(settings.framePen, 1);
    EXPECT_EQ(settings.showZeros, 0);
    EXPECT_EQ(settings.layer, 1);
    EXPECT_EQ(settings.show2D, 1);
    TQ_String font;
    // Compared with what GetDefaultFontName gives at the moment instead of a name written into the
    // test.
    GetDefaultFontName(font);
    EXPECT_EQ(settings.font.ToUniString().ToUtf8(), font.ToUniString().ToUtf8());
    EXPECT_EQ(settings.textA.ToUniString().ToUtf8(), "");
}

}  // namespace

// ---------------------------------------------------------------------------
// The entries with the tools behind them as they are, no observer: a tool
// not built yet tells the user so, and the built steps around it work.

namespace {

// Loads the add-on's real parts, since the tools now read them, and sets no observer. The dialogs
// that open have to be scripted in advance.
class EntriesWithTheirToolsTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        gLanguageIndex = TQ_LangEnglish;
    }

    // Hands out the alerts and empties the list, so each check covers what was shown since the one
    // before.
    std::vector<std::string> AlertTexts() { return TakeAlertTexts(host); }
};

TEST_F(EntriesWithTheirToolsTest, TheSectionEntryFindsTheSelectedCrossSections)
{
    // Each case opens the cross section dialog in its mode; the user cancels.
    auto expectDialog = [this](const char* header) {
        // The header is captured as a pointer, which is valid later on because the callers pass
        // literals.
        host.UI().ExpectDialog(32556, [header](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), header);
            d.Click(ItemNamed(d, "cancel"));
        });
    };
    // Nothing selected: the defaults, not "Error while finding data.".
    expectDialog("Default");
    RunSectionCommand(*gAppData);
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_EQ(gCommandResult, 0);

    // A cross-section among the selected objects is edited; this one holds
    // no section settings to show.
    const API_Element section = PlaceRoadObject(true, 0);
    const API_Element road = PlaceRoadObject(false, int(TagKind::Road));
    // Two objects are selected and one of them is a section, so the real filter has to bring the
    // edit count down to 1.
    SelectElements({section, road});
    // No dialog is expected this time: without settings to show, the edit ends in an alert.
    RunSectionCommand(*gAppData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Error while modifying/creating the object."});
    EXPECT_EQ(gAppData->gEditedElementCount, 1);

    // One road and no section: a section for the road.
    SelectElements({road});
    expectDialog("Creation");
    RunSectionCommand(*gAppData);
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_EQ(gCommandResult, 0);
}

// Three runs of the same entry go through defaults, creation and editing as the project grows.
// Each header proves the mode the entry has chosen.
TEST_F(EntriesWithTheirToolsTest, TheSlopeRangeEntryPlacesThenEditsTheObjects)
{
    gAppData->slopeRangeSettings.layer = 1;
    // Without a terrain: the defaults.
    host.UI().ExpectDialog(32548, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Click(ItemNamed(d, "cancel"));
    });
    RunSlopeRangeCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);

    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 1.0)};
    API_Element mesh = CreateMesh(shape);
    ElementTag tag;
    tag.Clear();
    tag.meshGuid = mesh.header.guid;
    // The tag is what turns the mesh into a terrain; until it is written the entry would still
    // open the defaults.
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
    host.UI().ExpectDialog(32548, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation");
        d.Click(ItemNamed(d, "ok"));
    });
    RunSlopeRangeCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);

    // With the object placed the entry edits it.
    host.UI().ExpectDialog(32548, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 1 entities");
        d.Click(ItemNamed(d, "cancel"));
    });
    // The terrain is still there, so the object placed in the run before has to win over a second
    // creation.
    RunSlopeRangeCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_TRUE(AlertTexts().empty());
}

TEST_F(EntriesWithTheirToolsTest, TheMeshEntryBuildsTheTerrainThenItsContourLines)
{
    gAppData->terrainSettings.SetDefaults();
    gAppData->contourLineSettings.SetDefaults();
    // Every corner has its own height from 1 to 4, so a mix-up of points would show in the order
    // of the heights read back.
    const std::vector<API_Coord3D> corners{{0, 0, 1}, {0, 10, 2}, {10, 10, 3}, {10, 0, 4}};
    for (const API_Coord3D& p : corners) {
        API_Element point;
        std::memset(&point, 0, sizeof point);
        point.header.type = API_HotspotID;
        point.header.layer = 1;
        // The hotspot itself has just x and y; the height travels in the value of its tag.
        point.hotspot.position = {p.x, p.y};
        ASSERT_EQ(HostCreateElement(&point, nullptr), NoError);
        ElementTag tag;
        tag.name.AssignAnsi("P");
        tag.value = p.z;
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, point));
    }
    TQ_List<API_Coord> ring;
    for (const API_Coord3D& p : corners) ring.Insert(API_Coord{p.x, p.y}, ring.Count());
    // The ring is closed by repeating the first corner, so four corners make five coordinates.
    ring.Insert(API_Coord{0, 0}, ring.Count());
    FillAttributes attributes{};
    attributes.layer = 1;
    API_Element outline;
    std::memset(&outline, 0, sizeof outline);
    ASSERT_EQ(CreateFillFromCoords(ring, attributes, outline), 1);
    ElementTag outlineTag;
    ASSERT_TRUE(outlineTag.Write(TagKind::TerrainOutline, outline));
    // Nothing is left selected, so the entry has to find both outline and points in the project.
    HostDeselectAll();

    // The outline becomes the terrain, its corners at the points' heights.
    host.UI().ExpectDialog(kTerrainSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    RunMeshCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{"Terrain has been created!"});
    TQ_List<API_Element> terrains;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains));
    ASSERT_EQ(terrains.Count(), 1);
    API_ElementMemo memo;
    ASSERT_EQ(HostGetElementMemo(terrains[0].header.guid, &memo), NoError);
    ASSERT_NE(memo.heights, nullptr);
    // Heights count from 1 like the coordinates, so the range runs from entry 1 up to but not
    // including entry 5.
    EXPECT_EQ(std::vector<double>(*memo.heights + 1, *memo.heights + 5),
              (std::vector<double>{1, 2, 3, 4}));
    HostDisposeElementMemo(&memo);

    // With the terrain there the contour entry places its contour-lines
    // object, made in the project's embedded library.
    ASSERT_TRUE(AddEmbeddedLibrary(host, "tmpCL.gsm", kTemporaryContourPart));
    host.UI().ExpectDialog(kContourLineSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    RunContourLineCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    ContourLineCls contour;
    // The object is looked up through the terrain's data, which must be filled in before
    // FindLinkedObjects is called.
    ASSERT_TRUE(contour.FillTerrainData(terrains[0], true));
    bool found = false;
    contour.FindLinkedObjects(&found);
    EXPECT_TRUE(found);
    // Exactly one object: the entry has placed the contour lines once.
    EXPECT_EQ(contour.linkedObjects.Count(), 1);

    // A second run of the mesh entry edits the terrain.
    host.UI().ExpectDialog(kTerrainSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
    RunMeshCommand(*gAppData);
    // The same entry that created the terrain now counts it as the one element to edit, even
    // though the user cancels.
    EXPECT_EQ(gAppData->gEditedElementCount, 1);
    EXPECT_TRUE(AlertTexts().empty());
}

// The building and wall entries: create on the terrain from what is
// selected, then edit what they made, else their defaults.
TEST_F(EntriesWithTheirToolsTest, BuildingAndWallEntriesCreateThenEdit)
{
    gAppData->buildingSettings.SetDefaults();
    gAppData->wallSettings.SetDefaults();
    MeshShape shape;
    shape.contours = {Square(0, 0, 100, 100, 1.0)};
    const API_Element mesh = CreateMesh(shape);
    ElementTag tag;
    tag.Clear();
    tag.meshGuid = mesh.header.guid;
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, mesh));
    // Queues a dialog that checks its mode and is left by the given button. The tests use 1 where
    // the object is to be made and 2 where nothing is to change.
    const auto expectMode = [this](Int32 dialog, const char* mode, Int16 button) {
        host.UI().ExpectDialog(dialog, [mode, button](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), mode);
            d.Click(button);
        });
    };

    TQ_List<API_Coord> ring;
    // A rectangle of 20 by 10 inside the terrain of 100 by 100, closed by repeating its first
    // corner.
    for (const API_Coord& p : {API_Coord{10, 10}, API_Coord{30, 10}, API_Coord{30, 20},
                               API_Coord{10, 20}, API_Coord{10, 10}})
        ring.Insert(p, ring.Count());
    FillAttributes attributes{};
    attributes.layer = 1;
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    ASSERT_EQ(CreateFillFromCoords(ring, attributes, fill), 1);
    SelectElements({fill});
    expectMode(32561, "Creation", 1);
    RunBuildingCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    TQ_List<API_Element> buildings;
    // An entry returns nothing, so the object it made is found by its tag.
    ASSERT_TRUE(CollectTaggedElements(TagKind::Building, API_ObjectID, true, buildings));
    ASSERT_EQ(buildings.Count(), 1);
    // The building replaces the fill in the selection; the terrain is unchanged, and the entry
    // must now edit instead of create.
    SelectElements({buildings[0]});
    expectMode(32561, "Editing 1 entities", 2);
    RunBuildingCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);

    // Draws a level line from (10, y) to (60, y), so two calls with different y give two separate
    // polylines on the terrain.
    const auto polyline = [](double y) {
        API_Element line;
        std::memset(&line, 0, sizeof line);
        line.header.type = API_PolyLineID;
        line.header.layer = 1;
        line.polyLine.poly = {2, 1, 0};
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // Place 0 is a filler because the points count from 1; the polyline consists of the two
        // that follow.
        const API_Coord coords[] = {{0, 0}, {10, y}, {60, y}};
        memo.coords = reinterpret_cast<API_Coord**>(
            BMAllocateHandle(GSSize(sizeof coords), ALLOCATE_CLEAR, 0));
        std::memcpy(*memo.coords, coords, sizeof coords);
        // The single contour ends at point 2; entry 0 is unused here too.
        const Int32 ends[] = {0, 2};
        memo.contourEnds =
            reinterpret_cast<Int32**>(BMAllocateHandle(GSSize(sizeof ends), ALLOCATE_CLEAR, 0));
        std::memcpy(*memo.contourEnds, ends, sizeof ends);
        EXPECT_EQ(HostCreateElement(&line, &memo), NoError);
        HostDisposeElementMemo(&memo);
        return line;
    };
    const API_Element line = polyline(50);
    SelectElements({line});
    expectMode(32550, "Creation", 1);
    RunWallCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    TQ_List<API_Element> walls;
    ASSERT_TRUE(CollectTaggedElements(TagKind::Wall, API_ObjectID, true, walls));
    ASSERT_EQ(walls.Count(), 1);
    SelectElements({walls[0]});
    expectMode(32550, "Editing 1 entities", 2);
    RunWallCommand(*gAppData);
    // Two polylines: the defaults.
    SelectElements({line, polyline(70)});
    // The terrain exists and both lines would do alone, but a wall is laid along one polyline, so
    // two of them open the defaults.
    expectMode(32550, "Default", 2);
    RunWallCommand(*gAppData);
    EXPECT_TRUE(AlertTexts().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
