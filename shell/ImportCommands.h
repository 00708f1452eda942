// The import and export commands of the Input palette and the shapefile
// menu: text point files, ESRI ASCII grids, DXF drawings, shapefiles as
// terrain or as GIS objects, the text export and the conversion of a plain
// host mesh into a terrain. Each asks the dialogs and calls the readers; the
// file choice and the import-range dialog of the survey imports are shared.
#pragma once

#include "GSRoot.h"

class AppData;
class BaseFileCls;
class PointFileReader;
struct PointSettings;
class ShpFileData;
struct ShpImportData;

// Kinds of survey file.
constexpr Int16 kSurveyFileText = 0;
constexpr Int16 kSurveyFileAsc = 1;
constexpr Int16 kSurveyFileDxf = 2;
constexpr Int16 kSurveyFileSosi = 3;

// A reader's answer as it passes through CallTool; an observer that plays a
// reader answers the same.
enum SurveyReadOutcome : Int32 {
    kSurveyReadFailed = 0,
    kSurveyReadDone = 1,
    kSurveyReadCancelled = 2,
};

// Asks for a file of the kind until the user chooses one with the kind's
// extension; any other file shows its error (3 for DXF, 2 otherwise) and the
// dialog again. The kind and the chosen path go into the reader. False when
// the user cancelled.
bool ChooseSurveyFile(BaseFileCls& reader, Int16 kind);

// The import results dialog on the reader: 0 to go on (OK, "Import again..."
// or the import-area button), 1 when the user cancelled. The dialog may
// change the reader's offset, import area and readAgain.
Int32 RunImportRangeDialog(AppData& appData, BaseFileCls& reader);

// The options steps the commands hand to the point and grid readers: the
// options dialog with a fresh format guess; true when the user cancelled.
bool AskTextImportOptions(PointFileReader& reader);
bool AskAscImportOptions(PointFileReader& reader);

void ImportTextPointFile(PointSettings& settings);
void RunDxfImportCommand(AppData& appData);
void RunAscImportCommand(AppData& appData);
void RunMeshAcCommand(AppData& appData);

// The shapefile command: the choice of terrain or GIS objects, then that
// import with a fresh import data.
void ImportShapefile();
void ImportShapeAsTerrain(ShpImportData& data);
// All messages are shown by its steps.
void ImportShapeAsGisObjects(ShpImportData& data);
// Asks for the .shp file until one is chosen whose name ends in ".shp";
// false when cancelled.
bool ChooseShapeFile(ShpFileData& file);

// The text export of the terrain's points; shows its own messages.
void ExportTerrainToText(AppData& appData);
