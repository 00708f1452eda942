/*
 * Runs the import commands for survey text, ASC grid, DXF and shapefile data, the text export of a
 * terrain and the conversion of a selected mesh. An import checks the window, lets the user pick a
 * file, reads it, offers dialogs and then creates elements. One reader or ShpImportData object
 * carries the state through these steps, so the order counts: dialogs work on what reading filled
 * in, and creation uses what the dialogs left. Offsets confirmed in a dialog are copied to
 * gProjectOffsetX and gProjectOffsetY before elements are made. A cancelled dialog ends its
 * command without creating anything.
 */
#include "shell/ImportCommands.h"

#include <cstring>

#include "APIOperations.h"
#include "dialogs/import/AscImportDialog.h"
#include "dialogs/import/DxfImportDialog.h"
#include "dialogs/import/GisObjectDialogs.h"
#include "dialogs/import/ImportResultsDialog.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "dialogs/import/TextImportDialog.h"
#include "dialogs/tools/TextExportDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "import/FileChoice.h"
#include "import/PointsThereAlready.h"
#include "import/dxf/DxfImport.h"
#include "import/gis/GisObjectPart.h"
#include "import/gis/ShapefileGisImport.h"
#include "import/shapefile/ShapeTerrain.h"
#include "import/shapefile/ShapefileImport.h"
#include "import/text/AscImport.h"
#include "import/text/TextExport.h"
#include "import/text/TextPointImport.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "surface/MeshConversion.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

namespace {

// The label and the extension handed to the file dialog. The extension is written without its dot,
// because MatchesExtension compares it with text that starts after the dot.
struct SurveyFileKind {
    const char* typeName;
    const char* extension;
};

// Indexed directly by the kSurveyFile constants: kSurveyFileDxf is 2 and finds the third entry. A
// new kind needs its entry at the position of its constant.
constexpr SurveyFileKind kSurveyFileKinds[] = {
    {"Text Files", "TXT"}, {"ASC Files", "ASC"}, {"DXF Files", "DXF"}, {"SOSI Files", "SOS"}};

constexpr UInt32 kTextFileType = HostRequestCode("TEXT");
// Entry in the list of undo names; both shapefile imports use it to name their undoable step.
constexpr UInt16 kUndoExternalCommand = 2;
constexpr Int32 kTextOpen = 2;
// Entry in the error texts, shown when the chosen file does not end in .shp.
constexpr Int32 kErrorShpExtension = 69;

// The text after the last '.' of the path when that '.' stands after the
// last '\' and is not the last character; else the empty text.
TQ_String PathExtension(const TQ_String& path)
{
    const Int32 dot = path.FindLastChar('.');
    const Int32 separator = path.FindLastChar('\\');
    // Three cases have no extension: no dot at all, a dot that belongs to a folder, and a dot at
    // the very end. In "C:\a.b\file" the dot is at 4 and the separator at 6, so nothing is
    // returned. In "C:\d\x.shp" the dot is at 6 and the separator at 4, so the text from position
    // 7 on, "shp", is returned.
    if (dot < 0 || dot < separator || UInt32(dot) + 1 >= path.Length()) return TQ_String("");
    return path.MidToEnd(UInt32(dot) + 1);
}

// The comparison ignores case, so "points.TXT" and "points.txt" both match "TXT". The length test
// makes a path without an extension fail whatever was asked for.
bool MatchesExtension(const TQ_String& path, const char* extension)
{
    const TQ_String found = PathExtension(path);
    return found.Length() > 0 && found.EqualsTextNoCase(extension);
}

// Folds the reader's two answers, its return value and the cancelled flag, into one number that
// can pass through CallTool. The flag matters only when ReadAscFile returned false: it then
// separates a user's cancel from a failed read.
SurveyReadOutcome ReadAsc(ASCFile::ASCFileCls& reader)
{
    ToolCallInfo info;
    info.subject = &reader;
    return SurveyReadOutcome(CallTool("ReadAscFile", info, [&reader] {
        bool cancelled = false;
        if (ReadAscFile(reader, cancelled, AskAscImportOptions)) return kSurveyReadDone;
        return cancelled ? kSurveyReadCancelled : kSurveyReadFailed;
    }));
}

// The DXF command's reading: the layer dialog, then the entities of the
// chosen layers and the results dialog until the user goes on. False:
// nothing to create, resultCode telling why (0: nothing worth a message).
// True with cancelled set: the user cancelled a dialog.
bool ReadDxfFile(DXFFileCls& reader, bool& cancelled, Int32& resultCode)
{
    cancelled = false;
    if (!OpenDxfFile(reader, resultCode)) return false;
    DxfImportDialogData layers;
    if (!RunDxfImportDialog(layers, reader)) {
        cancelled = true;
        return true;
    }
    // Each round reads the chosen layers and shows the results. The file is opened once, before
    // the loop, so "read again" means another choice of layers from the same opened reader.
    for (;;) {
        if (!ReadDxfLayers(reader, resultCode)) return false;
        ImportResultsDialogData data;
        if (!RunImportResultsDialog(data, reader)) {
            cancelled = true;
            return true;
        }
        // Taken over in each confirmed round, before readAgain is looked at. An offset confirmed
        // in the first round therefore stays in the globals even when the user cancels in a later
        // one.
        gProjectOffsetX = reader.offsetX;
        gProjectOffsetY = reader.offsetY;
        if (!reader.readAgain) return true;
        // The request is used up here, and the counts and lists are emptied with it, so that the
        // next round does not start from the previous round's flag, totals and entities.
        reader.readAgain = false;
        reader.pointsRead = 0;
        reader.pointsKept = 0;
        reader.ClearLists();
        DxfImportDialogData again;
        if (!RunDxfImportDialog(again, reader)) {
            cancelled = true;
            return true;
        }
    }
}

// True when the import is to stop.
bool AskTerrainImportSettings(ShpImportData& data)
{
    ShapefileResultsDialogData dialog;
    // The dialog answers true for "go on", and the callers want true for "stop", hence the
    // negation.
    return !RunShapefileTerrainResultsDialog(dialog, data.options);
}

// Answers like AskTerrainImportSettings, true meaning stop, but runs the dialog for GIS objects.
// Both dialogs write the user's choices into data.options.
bool AskGisImportSettings(ShpImportData& data)
{
    ShapefileResultsDialogData dialog;
    return !RunShapefileGisResultsDialog(dialog, data.options);
}

// Asks for the new object's name, fills gShpParamList from the picked fields
// and creates the part from the prototype. False when cancelled, or after
// error 63 when the part cannot be created.
bool CreateNewGisObject(ShpImportData& data, TQ_String& name, Int32 prototypeIndex)
{
    NameNewObjectDialogData dialog;
    if (!RunNameNewObjectDialog(dialog)) return false;
    name = dialog.name;
    // The parameter list has to be built before the part is created. When building fails, the
    // second call is skipped and the same message is shown.
    if (!BuildNewGisParamList(data.fields) || !CreateGisLibPart(name, prototypeIndex, true)) {
        ShowErrorAlert(TQ_ErrCreatingObject);
        return false;
    }
    return true;
}

// The body of the GIS import's undoable step: the prototype's lookup, every
// dialog, the new object and the placed objects. NoError when the objects
// are placed; otherwise an error (after its message when a step failed), so
// that the host takes back whatever the step made, its lookups too.
GSErrCode RunGisObjectImport(GisImportContext& context)
{
    if (!FindLibPartOrAskFolder(TQ_String(kGisPrototypeName), &context.prototypeIndex, false,
                                TQ_String(""), APILib_ObjectID))
        return APIERR_CANCEL;
    ShpImportData& data = *context.data;
    // The first of two collecting steps. The compatible objects are collected further down,
    // because that call takes the table's fields, which ReadDbfFile has yet to fill.
    CollectGisObjects(data.options);
    if (!EnsureFloorPlanWindow(false)) return APIERR_GENERAL;
    if (!ChooseShapeFile(data.shpFile)) return APIERR_CANCEL;
    if (!ReadDbfFile(data.shpFile.path, data.fields, data.table)) return APIERR_CANCEL;
    if (!data.shpFile.Read()) return APIERR_CANCEL;
    // The false given to this and the other shape steps selects the GIS handling;
    // ImportShapeAsTerrain passes true to the same functions.
    ConvertShapeRecords(data, false);
    TellUnconvertedShapes(data, false);
    CheckPolygonParts(data);
    ShapeBoundingBox(data, false);
    CollectCompatibleGisObjects(data.options, data.fields);
    InitShpImportOptions(data, &data.fields);
    if (AskGisImportSettings(data)) return APIERR_CANCEL;
    gProjectOffsetX = data.options.offsetX;
    gProjectOffsetY = data.options.offsetY;
    // The table supplies heights only when the option is on and a column is chosen; a negative
    // column means none is.
    if (data.options.heightFromTable && data.options.heightColumn >= 0)
        ElevationFromDbfColumn(data);

    // A reference, not a copy: the selection dialog below writes to data.options, and its new
    // objectMode and objectIndex are read through this name.
    const ShpImportOptions& options = data.options;
    // Index 0 does not count as a choice here. With three compatible objects, 1 and 2 name an
    // object directly, while 0, 3 and negative values lead to the selection dialog.
    if (options.objectIndex > 0 && options.objectIndex < options.compatibleObjects.Count()) {
        context.objectName = options.compatibleObjects[options.objectIndex];
    } else {
        GisObjectSelectionDialogData selection;
        if (!RunGisObjectSelectionDialog(selection, data.options)) return APIERR_CANCEL;
        // Mode 1 makes a new object. Otherwise the index now refers to existingObjects, a
        // different list from the one tested above, and here 0 is a valid entry.
        if (options.objectMode == 1) {
            if (!CreateNewGisObject(data, context.objectName, context.prototypeIndex))
                return APIERR_CANCEL;
        } else if (options.objectIndex >= 0 &&
                   options.objectIndex < options.existingObjects.Count()) {
            context.objectName = options.existingObjects[options.objectIndex];
        }
    }
    return PlaceGisObjects(context);
}

// 0 when the settings dialog was confirmed.
Int32 AskTextExportSettings(TextExportData& data)
{
    TextExportDialogData dialog;
    return RunTextExportSettingsDialog(dialog, data) ? 0 : 1;
}

// The save dialog; false when the name does not end with .TXT.
bool ChooseTextExportFile(TextExportData& data, bool& cancelled)
{
    cancelled = false;
    TQ_String path;
    if (!ChooseFileToSave(path, TQ_String("Text Files"), TQ_String("TXT"), kTextFileType,
                          LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 3),
                          LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 4))) {
        // A cancel returns true so that the caller's loop, which repeats on false, comes to an
        // end. The caller has to test cancelled before it uses the path.
        cancelled = true;
        return true;
    }
    data.path = path;
    return MatchesExtension(path, "TXT");
}

// Asks for the settings, builds and writes the lines of the terrain.
TextExportResult ExportTerrainPoints(TextExportData& data, const API_Element& terrain,
                                     bool& cancelled)
{
    data.terrain = terrain;
    cancelled = false;
    if (AskTextExportSettings(data) != 0) {
        // Written is returned for a cancel as well, so the result alone does not prove that a file
        // exists; cancelled has to be tested before success is reported.
        cancelled = true;
        return TextExportResult::Written;
    }
    return WriteTerrainPoints(data);
}

}  // namespace

// Handed to ReadTextFile, which calls it back with its reader. The static_cast is unchecked, so
// this function may be used only with a reader that really is a TextFileCls.
bool AskTextImportOptions(PointFileReader& base)
{
    TextFileCls& reader = static_cast<TextFileCls&>(base);
    reader.detectPending = true;
    TextImportDialogData data;
    // Reading goes on in two cases: the dialog was confirmed, or it closed unconfirmed with a
    // nonzero resultFlag. Only an unconfirmed dialog with flag 0 counts as a cancel.
    if (RunTextImportDialog(data, reader)) return false;
    return data.header.resultFlag == 0;
}

// The counterpart for grids, given to ReadAscFile by ReadAsc. Its cast needs an ASCFileCls in the
// same way, and the two dialog answers are combined by the same rule.
bool AskAscImportOptions(PointFileReader& base)
{
    ASCFile::ASCFileCls& reader = static_cast<ASCFile::ASCFileCls&>(base);
    reader.detectPending = true;
    AscImportDialogData data;
    if (RunAscImportDialog(data, reader)) return false;
    return data.header.resultFlag == 0;
}

bool ChooseSurveyFile(BaseFileCls& reader, Int16 kind)
{
    // The kind is an index into the table, so it is checked at both ends before any entry is read.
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
        // Stored before the extension is tested, so after a rejected choice followed by a cancel
        // the reader still holds the rejected path. Callers must go by the return value.
        reader.path = path;
        if (MatchesExtension(path, extension)) return true;
        ShowErrorAlert(kind == kSurveyFileDxf ? TQ_ErrExtensionNotDxf : TQ_ErrExtensionNotTxt);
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
    // Reached only when the dialog was not confirmed. A resultFlag of 1 gives 1 - 1 = 0, go on, as
    // for the buttons that close the dialog otherwise; a flag of 0 gives 1, cancelled.
    return 1 - Int32(data.header.resultFlag);
}

// Reads the points, lets the user adjust area and offset, and places the hotspots only once the
// loop has ended without another request to read. The settings must be in the reader before the
// first reading.
void ImportTextPointFile(PointSettings& settings)
{
    TextFileCls reader;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    if (!ChooseSurveyFile(reader, kSurveyFileText)) return;
    reader.SetPointSettings(settings);
    // A cancel ends the command silently, a failed read after its error.
    bool cancelled = false;
    if (!ReadTextFile(reader, cancelled, AskTextImportOptions)) return;
    for (;;) {
        // The import area starts out as the full extent of the points just read. This is repeated
        // in each round, since another reading may give other extents and the old area would no
        // longer fit.
        reader.areaXMin = reader.xMin;
        reader.areaYMin = reader.yMin;
        reader.areaXMax = reader.xMax;
        reader.areaYMax = reader.yMax;
        ImportResultsDialogData data;
        if (!RunImportResultsDialog(data, reader) && data.header.resultFlag == 0) return;
        gProjectOffsetX = reader.offsetX;
        gProjectOffsetY = reader.offsetY;
        if (!reader.readAgain) break;
        // The previous reading is dropped before the file is read again; ReadTextFile then asks
        // for the options once more through the same callback.
        reader.Reset();
        if (!ReadTextFile(reader, cancelled, AskTextImportOptions)) return;
    }
    if (!PlaceTextHotspots(reader)) ShowErrorAlert(TQ_ErrObject);
}

void RunDxfImportCommand(AppData& appData)
{
    DXFFileCls reader;
    // Cleared at the start, so that a code left by an earlier command is not taken for this one's
    // result.
    gCommandResult = 0;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    if (!ChooseSurveyFile(reader, kSurveyFileDxf)) return;

    // The reader carries the point and constraint settings from here on, because CreateDxfElements
    // receives nothing but the reader.
    reader.SetPointSettings(appData.pointSettings);
    reader.constraintPen = appData.constraintSettings.pen;
    reader.constraintLineType = appData.constraintSettings.lineType;

    ToolCallInfo info;
    info.subject = &reader;
    const Int32 outcome = CallTool("ReadDxfFile", info, [&reader] {
        bool cancelled = false;
        // gCommandResult is passed as the resultCode reference, so the reason for a failed read is
        // already in the global when the outcome is examined below. ReadDxfFile returns true for a
        // cancel too, which is why the flag is tested separately.
        if (!ReadDxfFile(reader, cancelled, gCommandResult)) return kSurveyReadFailed;
        return cancelled ? kSurveyReadCancelled : kSurveyReadDone;
    });
    if (outcome == kSurveyReadFailed) {
        // The reader stores a code only for failures worth telling; a host
        // layer it could not make is an object error, the rest read errors.
        if (gCommandResult != kDxfReadOk)
            ShowErrorAlert(gCommandResult == kDxfHostLayerFailed ? TQ_ErrObject
                                                                 : TQ_ErrReadingFile);
        return;
    }
    if (outcome == kSurveyReadCancelled) return;

    if (CallTool("CreateDxfElements", info,
                 [&reader] { return CreateDxfElements(reader) ? 1 : 0; }) == 0) {
        gCommandResult = TQ_ErrObject;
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
    // A cancel ends the command silently, a failed read after its error.
    if (ReadAsc(reader) != kSurveyReadDone) return;

    for (;;) {
        // The whole extent is offered as the import area in each round; the dialog may then narrow
        // it.
        reader.areaXMin = reader.xMin;
        reader.areaYMin = reader.yMin;
        reader.areaXMax = reader.xMax;
        reader.areaYMax = reader.yMax;
        if (RunImportRangeDialog(appData, reader) != 0) return;
        gProjectOffsetX = reader.offsetX;
        gProjectOffsetY = reader.offsetY;
        if (!reader.readAgain) break;

        // Only the read data is emptied. The reader is not reset, so its path and the point
        // settings given above still hold for the second reading.
        reader.points.Clear();
        reader.buckets.Clear();
        reader.rows.Clear();
        reader.chunks.Clear();
        reader.lines.Clear();
        if (ReadAsc(reader) != kSurveyReadDone) return;
    }

    ToolCallInfo info;
    info.subject = &reader;
    if (CallTool("PlaceAscHotspots", info,
                 [&reader] { return PlaceAscHotspots(reader) ? 1 : 0; }) == 0) {
        gCommandResult = TQ_ErrObject;
        ShowErrorAlert(gCommandResult);
    }
}

// Converts a single selected mesh. Finding a tagged terrain, or any number of meshes other than
// one, ends the command without a message; only a failed search reports an error at that stage.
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

bool ChooseShapeFile(ShpFileData& file)
{
    for (;;) {
        TQ_String path;
        if (!ChooseFileToOpen(
                path, TQ_String("SHAPE Files"), TQ_String("shp"), HostRequestCode("SHPF"),
                LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), kTextOpen), nullptr))
            return false;
        file.path = path;
        if (MatchesExtension(path, "shp")) return true;
        // The list of texts is the base number plus the language index: with index 2 it is the
        // list at TQ_StrErrors + 2. The entry number stays the same in each language, so
        // translated lists have to keep their order.
        const TQ_String title =
            LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), TQ_ErrTitle);
        const TQ_String text =
            LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), kErrorShpExtension);
        ShowAlert(TQ_AlertError, title, text, TQ_String());
    }
}

// Everything up to the thinning changes only the import data, so a cancel until then leaves no
// elements behind. Heights from the table are set before near vertices and points are removed, and
// the creating step works on what remains.
void ImportShapeAsTerrain(ShpImportData& data)
{
    if (!EnsureFloorPlanWindow(false)) return;
    if (!ChooseShapeFile(data.shpFile)) return;
    if (!ReadDbfFile(data.shpFile.path, data.fields, data.table)) return;
    if (!data.shpFile.Read()) return;
    ConvertShapeRecords(data, true);
    TellUnconvertedShapes(data, true);
    CheckPolygonParts(data);
    ShapeBoundingBox(data, true);
    InitShpImportOptions(data, &data.fields);
    if (AskTerrainImportSettings(data)) return;
    gProjectOffsetX = data.options.offsetX;
    gProjectOffsetY = data.options.offsetY;
    if (data.options.heightFromTable && data.options.heightColumn >= 0)
        ElevationFromDbfColumn(data);
    FilterNearVertices(data);
    RemoveNearPoints(data);
    // Without application data the import keeps the settings that ShpImportData already holds.
    if (gAppData != nullptr) {
        data.pointSettings = gAppData->pointSettings;
        data.constraintPen = gAppData->constraintSettings.pen;
        data.constraintLineType = gAppData->constraintSettings.lineType;
        data.constraintLayer = gAppData->constraintSettings.layer;
    }
    const GS::UniString name =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    // A half-made import is rolled back as a whole, its lowest height too.
    const double shapeHeight = gShapeHeight;
    // Constructed before the undoable step, ahead of the elements this import makes. The creating
    // function uses it to count thereAlready separately from made.
    const SurveyPointsThere there;
    Int32 made = 0, thereAlready = 0;
    const GSErrCode result = HostUndoableCommand(name, [&]() -> GSErrCode {
        return CreateShapeTerrainElements(data, &there, &made, &thereAlready) ? NoError
                                                                              : kErrNotDone;
    });
    // The host takes back elements, not this program's own globals, so the saved height is
    // restored by hand. gOwnElementCreation is cleared because a step that stopped halfway may
    // have left it on.
    if (result != NoError) {
        gShapeHeight = shapeHeight;
        gOwnElementCreation = false;
        ShowErrorAlert(TQ_ErrObject);
    } else {
        TellThinning(data);
        TellPointsThereAlready(thereAlready, made);
    }
    // Runs after a failure as well as after a success.
    HostAutomate(APIDo_Zoom);
}

// The context is declared outside the undoable step because it has to outlive it: what the step
// leaves in params is released afterwards.
void ImportShapeAsGisObjects(ShpImportData& data)
{
    GisImportContext context;
    context.data = &data;
    context.objectName = TQ_String("");
    context.prototypeIndex = -1;
    context.subtypeId = TQ_String("");
    const GS::UniString name =
        LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
            .ToUniString();
    HostUndoableCommand(name, [&]() -> GSErrCode { return RunGisObjectImport(context); });
    // Released in this one place because RunGisObjectImport has many early returns. The pointer is
    // still null when the step ended before any parameters were fetched.
    if (context.params != nullptr) HostDisposeLibPartParams(&context.params);
}

void ImportShapefile()
{
    ShapefileChoiceDialogData choice;
    // Terrain is the preset choice; any value other than 1 takes the GIS branch.
    choice.choice = 1;
    if (!RunShapefileImportChoiceDialog(choice)) return;
    ShpImportData data;
    if (choice.choice == 1)
        ImportShapeAsTerrain(data);
    else
        ImportShapeAsGisObjects(data);
}

void ExportTerrainToText(AppData& appData)
{
    appData.gEditedElementCount = 0;
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    TQ_List<API_Element> terrains;
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    // The export works on exactly one terrain; none and several give the same message.
    if (terrains.Count() != 1) {
        ShowErrorAlert(TQ_ErrNoConditions);
        return;
    }
    // The list holds element values of its own, so the selection can be dropped before the terrain
    // is used.
    HostDeselectAll();

    TextExportData data;
    bool cancelled = false;
    while (!ChooseTextExportFile(data, cancelled)) ShowErrorAlert(TQ_ErrExtensionMustBeTxt);
    if (cancelled) return;

    const TextExportResult result = ExportTerrainPoints(data, terrains[0], cancelled);
    if (result == TextExportResult::NoLines) {
        ShowErrorAlert(TQ_ErrCreatingFile);
        return;
    }
    if (result == TextExportResult::NotWritten) {
        // The user is told which file: it stays as it was before.
        ShowAlert(TQ_AlertError,
                  LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), TQ_ErrTitle),
                  LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), TQ_ErrCreatingFile),
                  data.path);
        return;
    }
    // This has to come before the success message, because ExportTerrainPoints returns Written for
    // a cancelled settings dialog too.
    if (cancelled) return;
    ShowAlert(-3, TQ_String(""), LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 231),
              TQ_String(""));
}
