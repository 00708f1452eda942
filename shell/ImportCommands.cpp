#include "shell/ImportCommands.h"

#include "dialogs/settings/ImportResultsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "import/AscImport.h"
#include "import/DxfImport.h"
#include "import/FileChoice.h"
#include "params/AppData.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementCollection.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "surface/MeshConversion.h"

namespace {

struct SurveyFileKind {
    const char* typeName;
    const char* extension;
};

constexpr SurveyFileKind kSurveyFileKinds[] = {
    {"Text Files", "TXT"}, {"ASC Files", "ASC"}, {"DXF Files", "DXF"}, {"SOSI Files", "SOS"}};

constexpr UInt32 kTextFileType = HostRequestCode("TEXT");

// The text after the last '.' of the path when that '.' stands after the
// last '\' and is not the last character; else the empty text.
TQ_String PathExtension(const TQ_String& path)
{
    const Int32 dot = path.FindLastChar('.');
    const Int32 separator = path.FindLastChar('\\');
    if (dot < 0 || dot < separator || UInt32(dot) + 1 >= path.Length()) return TQ_String("");
    return path.MidToEnd(UInt32(dot) + 1);
}

bool MatchesExtension(const TQ_String& path, const char* extension)
{
    const TQ_String found = PathExtension(path);
    return found.Length() > 0 && found.EqualsTextNoCase(extension);
}

SurveyReadOutcome ReadAsc(ASCFile::ASCFileCls& reader)
{
    ToolCallInfo info;
    info.subject = &reader;
    return SurveyReadOutcome(CallTool("ReadAscFile", info, [&reader] {
        bool cancelled = false;
        ReadAscFile(reader, cancelled);
        return cancelled ? kSurveyReadCancelled : kSurveyReadDone;
    }));
}

}  // namespace

bool ChooseSurveyFile(BaseFileCls& reader, Int16 kind)
{
    const bool known = kind >= 0 && kind < Int16(std::size(kSurveyFileKinds));
    const TQ_String typeName(known ? kSurveyFileKinds[kind].typeName : "");
    const char* extension = known ? kSurveyFileKinds[kind].extension : "";
    const TQ_String extensionText(extension);
    reader.kind = kind;
    for (;;) {
        TQ_String path;
        if (!ChooseFileToOpen(path, typeName, extensionText, kTextFileType,
                              LoadLocalizedString(TQ_StrGeneral + gLanguageIndex, 2), nullptr))
            return false;
        reader.path = path;
        if (MatchesExtension(path, extension)) return true;
        ShowErrorAlert(kind == kSurveyFileDxf ? 3 : 2);
    }
}

Int32 RunImportRangeDialog(AppData&, BaseFileCls& reader)
{
    ImportResultsDialogData data;
    data.reader = &reader;
    ToolCallInfo info;
    info.subject = &data;
    const bool confirmed = CallTool("RunImportResultsDialog", info, [&data, &reader] {
                               return RunImportResultsDialog(data, reader) ? 1 : 0;
                           }) != 0;
    if (confirmed) return 0;
    return 1 - Int32(data.header.resultFlag);
}

void RunDxfImportCommand(AppData& appData)
{
    DXFFileCls reader;
    gCommandResult = 0;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    if (!ChooseSurveyFile(reader, kSurveyFileDxf)) return;

    reader.SetPointSettings(appData.pointSettings);
    reader.constraintPen = appData.constraintSettings.pen;
    reader.constraintLineType = appData.constraintSettings.lineType;

    ToolCallInfo info;
    info.subject = &reader;
    const Int32 outcome = CallTool("ReadDxfFile", info, [&reader] {
        bool cancelled = false;
        if (!ReadDxfFile(reader, cancelled, gCommandResult)) return kSurveyReadFailed;
        return cancelled ? kSurveyReadCancelled : kSurveyReadDone;
    });
    if (outcome == kSurveyReadFailed) {
        // The reader stores a code only for failures worth telling; a host
        // layer it could not make is an object error, the rest read errors.
        if (gCommandResult != 0) ShowErrorAlert(gCommandResult == 43 ? 43 : 8);
        return;
    }
    if (outcome == kSurveyReadCancelled) return;

    if (CallTool("CreateDxfElements", info,
                 [&reader] { return CreateDxfElements(reader) ? 1 : 0; }) == 0) {
        gCommandResult = 43;
        ShowErrorAlert(gCommandResult);
    }
}

void RunAscImportCommand(AppData& appData)
{
    ASCFile::ASCFileCls reader;
    gCommandResult = 0;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    if (!ChooseSurveyFile(reader, kSurveyFileAsc)) return;

    reader.SetPointSettings(appData.pointSettings);
    if (ReadAsc(reader) == kSurveyReadCancelled) return;

    for (;;) {
        reader.areaXMin = reader.xMin;
        reader.areaYMin = reader.yMin;
        reader.areaXMax = reader.xMax;
        reader.areaYMax = reader.yMax;
        if (RunImportRangeDialog(appData, reader) != 0) return;
        gProjectOffsetX = reader.offsetX;
        gProjectOffsetY = reader.offsetY;
        if (!reader.readAgain) break;

        reader.points.Clear();
        reader.buckets.Clear();
        reader.rows.Clear();
        reader.chunks.Clear();
        reader.lines.Clear();
        if (ReadAsc(reader) == kSurveyReadCancelled) return;
    }

    ToolCallInfo info;
    info.subject = &reader;
    if (CallTool("PlaceAscHotspots", info,
                 [&reader] { return PlaceAscHotspots(reader) ? 1 : 0; }) == 0) {
        gCommandResult = 43;
        ShowErrorAlert(gCommandResult);
    }
}

void RunMeshAcCommand(AppData& appData)
{
    TerrainSettings settings;
    gCommandResult = 0;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;

    TQ_List<API_Element> terrains;
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    if (terrains.Count() > 0) return;

    TQ_List<API_Element> meshes;
    if (!CollectSelectedElements(meshes, true, API_MeshID, true, false, -1)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    if (meshes.Count() != 1) return;

    ToolCallInfo info;
    info.listCount = meshes.Count();
    info.subject = &meshes;
    gCommandResult = CallTool("ConvertTerrainToMesh", info, [&settings, &meshes] {
        return ConvertTerrainToMesh(settings, meshes[0], false, true);
    });
    ShowErrorAlert(gCommandResult);
}
