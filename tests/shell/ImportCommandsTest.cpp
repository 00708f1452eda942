#include "shell/ImportCommands.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "TextUnits.h"
#include "ToolRecorder.h"
#include "dialogs/import/AscImportDialog.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "foundation/Localization.h"
#include "import/dxf/DxfImport.h"
#include "import/text/AscImport.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81061234);

BaseFileCls& Reader(const ToolCallInfo& info)
{
    return *static_cast<BaseFileCls*>(info.subject);
}

ImportResultsDialogData& ResultsDialog(const ToolCallInfo& info)
{
    return *static_cast<ImportResultsDialogData*>(info.subject);
}

std::string ErrorText(Int32 code)
{
    return Utf8(LoadLocalizedString(TQ_StrErrors + gLanguageIndex, code));
}

class ImportCommandsTest : public HostTest {
protected:
    ImportCommandsTest() : observer(ToolRecorder::Observe, &tools)
    {
        gProjectOffsetX = -1.0;
        gProjectOffsetY = -2.0;
        // The application data lives as long as the module.
        host.Mem().SetAsideModuleState();
    }

    void TearDown() override { ExpectNoLeaks(); }

    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    void Select(const API_Element& element)
    {
        GS::Array<API_Neig> neigs;
        API_Neig neig{};
        neig.guid = element.header.guid;
        neigs.Push(neig);
        ASSERT_EQ(HostSelectElements(neigs, true), NoError);
    }

    // Whatever was read and the dialog confirmed.
    void PlayAnAcceptedImport()
    {
        tools.plays["ReadDxfFile"] = [](const ToolCallInfo&) { return kSurveyReadDone; };
        tools.plays["CreateDxfElements"] = [](const ToolCallInfo&) { return 1; };
        tools.plays["ReadAscFile"] = [](const ToolCallInfo&) { return kSurveyReadDone; };
        tools.plays["RunImportResultsDialog"] = [](const ToolCallInfo&) { return 1; };
        tools.plays["PlaceAscHotspots"] = [](const ToolCallInfo&) { return 1; };
    }

    AppData appData;
    ToolRecorder tools;
    ScopedToolObserver observer;
};

TEST_F(ImportCommandsTest, OnlyAFileWithTheKindsExtensionIsAccepted)
{
    const struct {
        void (*command)(AppData&);
        const char* path;
        Int32 rejectCode;  // 0: accepted
    } cases[] = {
        {RunDxfImportCommand, "C:\\Survey\\site.dxf", 0},
        {RunDxfImportCommand, "C:\\Survey\\SITE.DXF", 0},
        {RunDxfImportCommand, "C:\\Survey\\site", 3},
        {RunDxfImportCommand, "C:\\Survey.dxf\\site", 3},
        {RunDxfImportCommand, "C:\\Survey\\site.", 3},
        {RunDxfImportCommand, "C:\\Survey\\site.asc", 3},
        {RunAscImportCommand, "C:\\Survey\\grid.Asc", 0},
        {RunAscImportCommand, "C:\\Survey\\grid.dxf", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const bool dxf = c.command == RunDxfImportCommand;
        const std::string good = dxf ? "C:\\Survey\\good.dxf" : "C:\\Survey\\good.asc";
        host.UI().ClearAlerts();
        const size_t dialogsBefore = host.FileDialog().OpenDialogs().size();
        std::string readPath;
        Int16 readKind = -1;
        tools.calls.clear();
        tools.plays.clear();
        const auto read = [&](const ToolCallInfo& info) {
            readPath = Utf8(Reader(info).path);
            readKind = Reader(info).kind;
            return kSurveyReadCancelled;
        };
        tools.plays["ReadDxfFile"] = read;
        tools.plays["ReadAscFile"] = read;

        host.FileDialog().QueueOpenAnswer(c.path);
        if (c.rejectCode != 0) host.FileDialog().QueueOpenAnswer(good);
        c.command(appData);

        const std::vector<sim::FileDialogs::Shown>& shown = host.FileDialog().OpenDialogs();
        ASSERT_EQ(shown.size() - dialogsBefore, c.rejectCode != 0 ? 2u : 1u);
        EXPECT_EQ(shown.back().title, "Open...");
        EXPECT_EQ(shown.back().filterName, dxf ? "DXF Files" : "ASC Files");
        EXPECT_EQ(shown.back().extension, dxf ? "DXF" : "ASC");
        EXPECT_EQ(shown.back().fileType, HostRequestCode("TEXT"));
        EXPECT_EQ(readPath, c.rejectCode != 0 ? good : std::string(c.path));
        EXPECT_EQ(readKind, dxf ? kSurveyFileDxf : kSurveyFileAsc);
        if (c.rejectCode != 0)
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(c.rejectCode)});
        else
            EXPECT_TRUE(AlertTexts().empty());
    }
}

TEST_F(ImportCommandsTest, TheRangeLoopReadsAgainAndWritesTheOffsetAfterEveryPass)
{
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\grid.asc");
    appData.pointSettings.layer = 7;
    int reads = 0;
    tools.plays["ReadAscFile"] = [&](const ToolCallInfo& info) {
        auto& reader = static_cast<ASCFile::ASCFileCls&>(Reader(info));
        ++reads;
        // A read again starts from empty lists.
        EXPECT_EQ(reader.points.Count(), 0);
        reader.points.Insert(ASCFile::ASCFilePoint(), -1);
        reader.xMin = 10.0 * reads;
        reader.yMin = 20.0 * reads;
        reader.xMax = 100.0 * reads;
        reader.yMax = 200.0 * reads;
        return kSurveyReadDone;
    };
    int passes = 0;
    tools.plays["RunImportResultsDialog"] = [&](const ToolCallInfo& info) {
        BaseFileCls& reader = *ResultsDialog(info).reader;
        ++passes;
        EXPECT_EQ(reader.areaXMin, 10.0 * passes);
        EXPECT_EQ(reader.areaYMin, 20.0 * passes);
        EXPECT_EQ(reader.areaXMax, 100.0 * passes);
        EXPECT_EQ(reader.areaYMax, 200.0 * passes);
        reader.offsetX = 5.0 * passes;
        reader.offsetY = 6.0 * passes;
        reader.readAgain = passes == 1;
        return 1;
    };
    tools.plays["PlaceAscHotspots"] = [&](const ToolCallInfo&) {
        EXPECT_EQ(gProjectOffsetX, 10.0);
        EXPECT_EQ(gProjectOffsetY, 12.0);
        return 1;
    };
    tools.plays["ReadAscFile"] = [&, read = tools.plays["ReadAscFile"]](const ToolCallInfo& info) {
        // The offset of the first pass is written before the second read.
        if (reads == 1) {
            EXPECT_EQ(gProjectOffsetX, 5.0);
            EXPECT_EQ(gProjectOffsetY, 6.0);
        }
        return read(info);
    };

    RunAscImportCommand(appData);

    EXPECT_EQ(tools.Names(),
              (std::vector<std::string>{"ReadAscFile", "RunImportResultsDialog", "ReadAscFile",
                                        "RunImportResultsDialog", "PlaceAscHotspots"}));
    EXPECT_EQ(gProjectOffsetX, 10.0);
    EXPECT_EQ(gProjectOffsetY, 12.0);
    EXPECT_TRUE(AlertTexts().empty());
    EXPECT_EQ(gCommandResult, 0);
}

TEST_F(ImportCommandsTest, CancelsEndSilentlyAndFailuresShowTheirCodes)
{
    const struct {
        const char* name;
        bool dxf;
        bool cancelFileDialog;
        const char* tool;  // played as given below
        std::function<Int32(const ToolCallInfo&)> play;
        std::vector<std::string> calls;
        Int32 shown;     // 0: nothing
        double offsetX;  // gProjectOffsetX afterwards; -1 as before
    } cases[] = {
        {"DXF file dialog cancelled", true, true, "", nullptr, {}, 0, -1.0},
        {"ASC file dialog cancelled", false, true, "", nullptr, {}, 0, -1.0},
        {"DXF read cancelled",
         true,
         false,
         "ReadDxfFile",
         [](const ToolCallInfo&) { return kSurveyReadCancelled; },
         {"ReadDxfFile"},
         0,
         -1.0},
        {"DXF read failed without a code",
         true,
         false,
         "ReadDxfFile",
         [](const ToolCallInfo&) { return kSurveyReadFailed; },
         {"ReadDxfFile"},
         0,
         -1.0},
        {"DXF read failed with a code",
         true,
         false,
         "ReadDxfFile",
         [](const ToolCallInfo&) {
             gCommandResult = kDxfNoLayerNamed;
             return kSurveyReadFailed;
         },
         {"ReadDxfFile"},
         TQ_ErrReadingFile,
         -1.0},
        {"DXF elements not created",
         true,
         false,
         "CreateDxfElements",
         [](const ToolCallInfo&) { return 0; },
         {"ReadDxfFile", "CreateDxfElements"},
         TQ_ErrObject,
         -1.0},
        {"ASC read cancelled",
         false,
         false,
         "ReadAscFile",
         [](const ToolCallInfo&) { return kSurveyReadCancelled; },
         {"ReadAscFile"},
         0,
         -1.0},
        {"ASC read failed: the reader showed its error",
         false,
         false,
         "ReadAscFile",
         [](const ToolCallInfo&) { return kSurveyReadFailed; },
         {"ReadAscFile"},
         0,
         -1.0},
        {"results dialog cancelled",
         false,
         false,
         "RunImportResultsDialog",
         [](const ToolCallInfo& info) {
             ResultsDialog(info).reader->offsetX = 99.0;
             return 0;
         },
         {"ReadAscFile", "RunImportResultsDialog"},
         0,
         -1.0},
        {"results dialog closed by its import-area button",
         false,
         false,
         "RunImportResultsDialog",
         [](const ToolCallInfo& info) {
             ResultsDialog(info).header.resultFlag = 1;
             ResultsDialog(info).reader->offsetX = 99.0;
             return 0;
         },
         {"ReadAscFile", "RunImportResultsDialog", "PlaceAscHotspots"},
         0,
         99.0},
        {"ASC points not placed",
         false,
         false,
         "PlaceAscHotspots",
         [](const ToolCallInfo&) { return 0; },
         {"ReadAscFile", "RunImportResultsDialog", "PlaceAscHotspots"},
         TQ_ErrObject,
         0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gProjectOffsetX = -1.0;
        gCommandResult = 0;
        host.UI().ClearAlerts();
        tools.calls.clear();
        tools.plays.clear();
        PlayAnAcceptedImport();
        if (c.play) tools.plays[c.tool] = c.play;
        if (c.cancelFileDialog)
            host.FileDialog().QueueOpenCancel();
        else
            host.FileDialog().QueueOpenAnswer(c.dxf ? "C:\\a.dxf" : "C:\\a.asc");

        (c.dxf ? RunDxfImportCommand : RunAscImportCommand)(appData);

        EXPECT_EQ(tools.Names(), c.calls);
        if (c.shown != 0)
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(c.shown)});
        else
            EXPECT_TRUE(AlertTexts().empty());
        EXPECT_EQ(gProjectOffsetX, c.offsetX);
    }
}

TEST_F(ImportCommandsTest, NoFloorPlanShows42BeforeAnyFileIsAskedFor)
{
    BringToFront(APIWind_3DModel);
    for (void (*command)(AppData&) : {RunDxfImportCommand, RunAscImportCommand}) {
        host.UI().ClearAlerts();
        host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
        command(appData);
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(42)});
    }
    EXPECT_TRUE(host.FileDialog().OpenDialogs().empty());
    EXPECT_TRUE(tools.calls.empty());
}

TEST_F(ImportCommandsTest, TheMeshButtonConvertsOneSelectedMeshOnlyWithoutATerrain)
{
    const API_Element mesh = CreateTagged(API_MeshID, 0);
    const API_Element other = CreateTagged(API_MeshID, 0);
    tools.plays["ConvertTerrainToMesh"] = [&](const ToolCallInfo& info) {
        const auto& meshes = *static_cast<TQ_List<API_Element>*>(info.subject);
        EXPECT_EQ(meshes.Count(), 1);
        EXPECT_EQ(std::memcmp(&meshes[0].header.guid, &mesh.header.guid, sizeof(API_Guid)), 0);
        return 43;
    };

    // None, then two selected: nothing happens.
    RunMeshAcCommand(appData);
    Select(mesh);
    Select(other);
    RunMeshAcCommand(appData);
    EXPECT_TRUE(tools.calls.empty());

    ASSERT_EQ(HostDeselectAll(), NoError);
    Select(mesh);
    RunMeshAcCommand(appData);
    EXPECT_EQ(tools.Names(), std::vector<std::string>{"ConvertTerrainToMesh"});
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(43)});

    // With a terrain in the project the button does nothing and shows nothing.
    CreateTagged(API_MeshID, 4);
    tools.calls.clear();
    host.UI().ClearAlerts();
    RunMeshAcCommand(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_TRUE(AlertTexts().empty());

    // The terrains cannot be read on the floor plan.
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
    RunMeshAcCommand(appData);
    EXPECT_TRUE(tools.calls.empty());
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(10)});
}

}  // namespace

namespace {

// The commands with the tools behind them as they are, no observer.
class ImportWithItsToolsTest : public HostTest {
protected:
    ImportWithItsToolsTest() { host.Mem().SetAsideModuleState(); }
    void TearDown() override { ExpectNoLeaks(); }

    std::vector<std::string> AlertTexts() { return TakeAlertTexts(host); }

    AppData appData;
};

TEST_F(ImportWithItsToolsTest, ADxfFileThatCannotBeOpenedIsAReadError)
{
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\site.dxf");
    RunDxfImportCommand(appData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(8)});
}

TEST_F(ImportWithItsToolsTest, TheGridCommandMakesASurveyPointOfEveryCellWithAValue)
{
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Survey\\grid.asc"),
                                     "ncols 3\nnrows 2\nxllcorner 10\nyllcorner 20\n"
                                     "cellsize 2\nNODATA_value -9999\n1 2 3\n4 -9999 6\n"));
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\grid.asc");
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectDialog(kImportResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    appData.pointSettings.layer = 1;
    RunAscImportCommand(appData);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_TRUE(AlertTexts().empty());

    std::vector<std::vector<double>> points;
    for (const API_Element& element : ElementsOfType(API_HotspotID)) {
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, element));
        points.push_back({element.hotspot.position.x, element.hotspot.position.y, tag.value});
    }
    std::sort(points.begin(), points.end());
    // One point a cell corner, the file's first row on top; the NODATA cell
    // makes none.
    EXPECT_EQ(points, (std::vector<std::vector<double>>{
                          {10, 20, 4}, {10, 22, 1}, {12, 22, 2}, {14, 20, 6}, {14, 22, 3}}));
}

TEST_F(ImportWithItsToolsTest, AGridThatCannotBeReadEndsTheCommandAtItsError)
{
    ASSERT_TRUE(
        host.Files().PutFile(GS::UniString("C:\\Survey\\grid.asc"), "ncols x\nnrows\n1 2\n"));
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\grid.asc");
    host.UI().ExpectDialog(kAscImportDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    appData.pointSettings.layer = 1;
    RunAscImportCommand(appData);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{ErrorText(8)});
    GS::Array<API_Guid> guids;
    ASSERT_EQ(HostGetElementList(API_HotspotID, &guids), NoError);
    EXPECT_EQ(guids.GetSize(), 0u);
}

TEST_F(ImportWithItsToolsTest, MeshConversionMakesTheSelectedMeshTheTerrain)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 4, 4, 1.0)};
    const API_Element mesh = CreateMesh(shape);
    SelectElements({mesh});
    host.UI().ExpectDialog(32527, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
    RunMeshAcCommand(appData);
    EXPECT_EQ(gCommandResult, 0);

    host.UI().ExpectDialog(32527, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "convert")); });
    RunMeshAcCommand(appData);
    EXPECT_EQ(gCommandResult, 0);
    ElementTag tag;
    EXPECT_TRUE(tag.Read(TagKind::TerrainMesh, mesh));

    // While a terrain exists the command does nothing.
    SelectElements({mesh});
    RunMeshAcCommand(appData);
    EXPECT_TRUE(AlertTexts().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
