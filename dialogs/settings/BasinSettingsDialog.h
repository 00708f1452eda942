// The basin settings dialog: the 3D pen and material, the 2D pen, line
// type and fill with its fill and background pens and whether it shows,
// the layer and the ID text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kBasinSettingsDialogId = 32559;

// Change flags by field id 0 to 10 (the level, 10, is never edited here).
constexpr UInt16 kBasinFieldCount = BasinSettings::kFieldCount;

using BasinDialogData = SettingsDialogData<BasinSettings, kBasinFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunBasinSettingsDialog(BasinDialogData& data, BasinSettings* settings);
