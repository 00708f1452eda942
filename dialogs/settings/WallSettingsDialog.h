// The wall settings dialog: height, thickness and the side of the drawn
// line the wall stands on, arc resolution, the 3D pen and material, the 2D
// pen and fill, the layer and the ID text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kWallSettingsDialogId = 32550;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kWallFieldCount = WallSettings::kFieldCount;

using WallDialogData = SettingsDialogData<WallSettings, kWallFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunWallSettingsDialog(WallDialogData& data, WallSettings* settings);
