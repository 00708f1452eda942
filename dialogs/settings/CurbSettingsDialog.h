// The curb settings dialog: a simple cross-section (height, top width, two
// side angles) or a profile of the profile manager, the material, the curb
// and 3D pens, the arc resolution, the layer and the identifier text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kCurbSettingsDialogId = 32651;

// Change flags: the short and double ids 0 to 9, 10 the ID text, 11 the
// layer.
constexpr UInt16 kCurbFieldCount = CurbSettings::kFieldCount;

using CurbDialogData = SettingsDialogData<CurbSettings, kCurbFieldCount>;

// Edits *settings; true when OK closed the dialog, with data.changed marking
// the fields that changed.
bool RunCurbSettingsDialog(CurbDialogData& data, CurbSettings* settings);
