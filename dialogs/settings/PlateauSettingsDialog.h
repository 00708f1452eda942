// The plateau settings dialog: level, plain or sloping with the slope, arc
// resolution, the cut and fill slope angles and extensions, the three
// materials, the 2D display with its pen, the layer and the ID text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kPlateauSettingsDialogId = 32553;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kDiggingFieldCount = DiggingSettings::kFieldCount;

struct PlateauDialogData {
    DialogDataHeader header;
    DiggingSettings* settings = nullptr;
    UInt8 changed[kDiggingFieldCount] = {};
    UInt8 kindFixed = 0;     // the user may not switch between plain and sloping
    UInt8 fixedSloping = 0;  // with the kind fixed: the plateau slopes
    DiggingSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunPlateauSettingsDialog(PlateauDialogData& data, DiggingSettings* settings, UInt8 kindFixed,
                              UInt8 fixedSloping);
