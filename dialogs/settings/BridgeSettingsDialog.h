// The bridge settings dialog: deck thickness and width, railing and border
// on either side with the border's thickness and width, the 3D pen and the
// bridge, road and sidewalk materials, the 2D pen and the fill, a railway
// on the deck (double track, tie distance, gauge), the layer and the ID text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kBridgeSettingsDialogId = 32579;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kBridgeFieldCount = BridgeSettings::kFieldCount;

using BridgeDialogData = SettingsDialogData<BridgeSettings, kBridgeFieldCount>;

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed. The
// position text and the fill's two pens are shown, never written.
bool RunBridgeSettingsDialog(BridgeDialogData& data, BridgeSettings* settings);
