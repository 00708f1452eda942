// The ditch settings dialog: whether the ditch follows a selected road (and
// at what distance) or the user's own path, a simple cross-section (top and
// bottom width, depth, two side angles) or a profile of the profile manager,
// a lining and its thickness, two materials, the ditch and 3D pens, the arc
// resolution, the layer and the identifier text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kDitchSettingsDialogId = 32650;

// Change flags by field id 0 to 18, 19 the layer, 20 the ID text.
constexpr UInt16 kDitchFieldCount = DitchSettings::kFieldCount;

struct DitchDialogData {
    DialogDataHeader header;
    DitchSettings* settings = nullptr;
    UInt8 changed[kDitchFieldCount] = {};
    UInt8 roadAvailable = 0;
    UInt8 editingSelected = 0;
    DitchSettings working;
};

// Edits *settings; true when OK closed the dialog, with data.changed marking
// the fields that changed. The ditch follows the road (field 0 = 1) only
// when a road is available and the user keeps "Attached to the road".
bool RunDitchSettingsDialog(DitchDialogData& data, DitchSettings* settings, bool roadAvailable,
                            bool editingSelected);
