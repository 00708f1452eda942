// The settings dialog of the survey points: project zero level, point code
// (number and text), comment, 2D pen and layer.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kPointSettingsDialogId = 32555;

// Change flags by field id of the point record; id 3 is the code number.
constexpr UInt16 kPointFieldCount = PointSettings::kFieldCount;

using PointDialogData = SettingsDialogData<PointSettings, kPointFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunPointSettingsDialog(PointDialogData& data, PointSettings* settings);
