// The retaining wall settings dialog: height, thickness, the two side angles,
// arc resolution, the 3D pen and material, the 2D pen and fill, the layer and
// the ID text. The thickness is shared by every wall; the dialog stores it
// into the general settings itself at OK.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kRetainingWallSettingsDialogId = 32560;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kObstacleFieldCount = ObstacleSettings::kFieldCount;

struct RetainingWallDialogData {
    DialogDataHeader header;
    ObstacleSettings* settings = nullptr;
    UInt8 changed[kObstacleFieldCount] = {};
    double thickness = 0.0;  // metres; the caller fills it before the run
    UInt8 editing = 0;       // placed walls are edited: thickness and resolution stay
    ObstacleSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values, data.changed marks the fields that changed and the
// general settings hold the thickness shown.
bool RunRetainingWallSettingsDialog(RetainingWallDialogData& data, ObstacleSettings* settings,
                                    UInt8 editing);
