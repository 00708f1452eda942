// The settings dialog of the terrain outline tool: how the outline is
// searched (polygonal or rectangular, corridor width, angle) and how the
// outline is shown (2D pen, layer, ID text).
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kOutlineSettingsDialogId = 32546;

// Change flags by field id of the outline record; the dialog flags only the
// 2D pen (0), the layer (5) and the ID text (6).
constexpr UInt16 kOutlineFieldCount = OutlineSettings::kFieldCount;

// Search types.
enum : UInt8 {
    kOutlineSearchRectangular = 0,
    kOutlineSearchPolygonal = 1,
};

struct OutlineDialogData {
    DialogDataHeader header;
    UInt8 lockFlag = 0;    // with the choice flag clear: corridor and angle not editable
    UInt8 choiceFlag = 0;  // the search type may be chosen
    UInt8 searchType = kOutlineSearchPolygonal;
    // The whole corridor width, the same value in and out: the dialog shows
    // what it is given and hands back what the user confirms.
    double corridor = 0;
    double angle = 0;  // radians when the dialog opens, degrees after OK
    OutlineSettings* settings = nullptr;
    UInt8 changed[kOutlineFieldCount] = {};
    OutlineSettings working;
};

// Edits *settings, the search type, the corridor width (*corridor, the whole
// width) and the angle (*angle, radians); true when OK closed the dialog.
// Then the record holds the confirmed pen, layer and ID text with their
// change flags, and data holds the search type, the corridor width and the
// angle in degrees, for the caller to take. Null corridor or angle: 0.
bool RunOutlineSettingsDialog(OutlineDialogData& data, UInt8 choiceFlag, UInt8 lockFlag,
                              OutlineSettings* settings, const double* corridor,
                              const double* angle, UInt8 searchType);
