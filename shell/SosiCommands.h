// The SOSI commands: the import of SOSI files as terrain survey data, as
// "SOSI OBJECT" objects or into an independent worksheet, and the coordinate
// locator of a worksheet. They ask the SOSI dialogs between the reader's
// steps through SosiDialogSteps.
#pragma once

#include "GSRoot.h"
#include "import/sosi/SosiImport.h"
#include "sosi/SosiLocator.h"
#include "sosi/SosiPlacement.h"

class AppData;

// The SOSI dialogs as the commands ask them.
struct SosiDialogSteps {
    // 1 terrain survey, 2 GDL objects, 3 independent worksheet; false when
    // the user cancelled.
    bool (*chooseStep)(Int16& choice);
    // The object-type dialog of the import's mode; in the worksheet mode it
    // also leaves the worksheet's reference id and name in settings 10 and
    // 11 and Add or Overwrite in import.addToWorksheet. False on Cancel.
    bool (*chooseTypes)(SOSIFileCls& import);
    // The results dialog of the mode: true on OK; false on Cancel, and on
    // "Import again..." with import.readAgain set.
    bool (*showResults)(SOSIFileCls& import);
    bool (*editLocator)(SosiLocatorData& data);
    bool (*segmentation)(SosiArcSegmentation& settings);
};
extern SosiDialogSteps gSosiDialogSteps;

// The choice of output, then that import.
void ChooseAndImportSosi(AppData& appData);
// Mode 0 terrain survey, 1 GDL objects, 2 independent worksheet.
void ImportSosiFiles(AppData& appData, Int16 mode);
// Into the current worksheet.
void ImportSosiAsWorksheet(AppData& appData);
// Places the locator in the current worksheet, or edits the selected one.
void PlaceSosiCoordinateLocator(AppData& appData);

// The files of the import: one in the terrain and object modes, several in
// the worksheet mode; a name without ".SOS" is refused (67) and the dialog
// shown again. False when the user cancelled.
bool OpenSosiFiles(SOSIFileCls& import);
// Reads and parses every file, then asks the object types of the mode (with
// import.readAgain only the latter). False when a file cannot be read (the
// user is told) or the user cancelled.
bool ReadSosiFiles(SOSIFileCls& import);
// The segmentation settings, when the import holds an arc, circle or Bézier
// curve; false when the user cancelled.
bool RunSosiArcSegmentationStep(const SOSIFileCls& import);
// The object tool's settings dialog on "SOSI OBJECT" with the remembered
// parameters; what the user confirms is remembered. False on cancel or
// failure (the user told).
bool EditSosiObjectSettings(const SOSIFileCls& import);
