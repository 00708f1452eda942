// The settings dialog of the constraint lines: line type, 2D pen and layer.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kConstraintSettingsDialogId = 32545;

// Change flags by field id: 0 pen, 1 line type, 2 layer.
constexpr UInt16 kConstraintFieldCount = ConstraintSettings::kFieldCount;

using ConstraintDialogData = SettingsDialogData<ConstraintSettings, kConstraintFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunConstraintSettingsDialog(ConstraintDialogData& data, ConstraintSettings* settings);
