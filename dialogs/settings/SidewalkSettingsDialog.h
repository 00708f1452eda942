// The sidewalk settings dialog: width and thickness, arc resolution, the
// sidewalk material and the cut/fill material, the 2D and 3D pens, the layer
// and the identifier text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kSidewalkSettingsDialogId = 32552;

// Change flags by SideWalkSettings field id, the width as kLength2.
constexpr UInt16 kSidewalkFieldCount = SideWalkSettings::kFieldCount;

using SidewalkDialogData = SettingsDialogData<SideWalkSettings, kSidewalkFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed. After OK
// the cut material equals the fill material and the 2D display is on.
bool RunSidewalkSettingsDialog(SidewalkDialogData& data, SideWalkSettings* settings);
