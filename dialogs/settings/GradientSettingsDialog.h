// The gradient settings dialog: the text pen, style and size, the arrow pen,
// the unit the slope is written in (degrees or percent), the layer and the
// identifier text of a slope marker.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kGradientSettingsDialogId = 32652;

// Change flags: the short ids 0 to 7, 8 the layer, 9 the ID text; 10 to 12
// (direction and slope) are the marker's own, never the dialog's.
constexpr UInt16 kGradientFieldCount = GradientSettings::kFieldCount;

using GradientDialogData = SettingsDialogData<GradientSettings, kGradientFieldCount>;

// Edits *settings; true when OK closed the dialog, with data.changed marking
// the fields that changed.
bool RunGradientSettingsDialog(GradientDialogData& data, GradientSettings* settings);
