// The settings dialog of the terrain mesh: its plan and 3D attributes, layer
// and ID text, and the terrain's morphology colouring (four altitude levels
// with a colour each) kept in the contour-line settings.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kTerrainSettingsDialogId = 32547;

constexpr UInt16 kTerrainDialogFieldCount = TerrainSettingsHead::kFieldCount;
constexpr UInt16 kTerrainDialogContourFieldCount = ContourLineSettings::kFieldCount;

// What the dialog edits: 0 default settings, 1 creating a terrain, 2 editing
// a terrain without survey data, 3 editing one with survey data.
namespace TerrainDialogMode {
enum : Int16 { Defaults = 0, Create = 1, EditPlain = 2, EditSurvey = 3 };
}

struct TerrainDialogData {
    DialogDataHeader header;
    TerrainSettingsHead* settings = nullptr;
    UInt8 changed[kTerrainDialogFieldCount] = {};
    Int16 mode = -1;
    TerrainSettingsHead working;
    ContourLineSettings* contour = nullptr;
    UInt8 contourChanged[kTerrainDialogContourFieldCount] = {};
    ColourTriple colours[4] = {};  // levels 1 to 4 (contour ids 18 to 21)
    double minAltitude = 0.0;
    double maxAltitude = 0.0;
    UInt16 morphology3D = 0;
    ContourLineSettings contourWorking;
};

// Edits *settings and the morphology fields of *contour; true when OK
// closed the dialog, the changed fields then written with their flags. The
// altitudes are read in modes 1 and above, the 3D flag in mode 3. False with
// header.resultFlag 1: the apply-and-close picture confirmed the values,
// which are then written as OK writes them.
bool RunTerrainSettingsDialog(TerrainDialogData& data, TerrainSettingsHead* settings,
                              ContourLineSettings* contour, Int16 mode, const double* minAltitude,
                              const double* maxAltitude, const UInt16* morphology3D);
