// The railway settings dialog: width and type (the general settings' fields
// 5 and 15, which the dialog writes back itself on OK), gauge and tie
// distance, arc resolution, the four slope angles and two slope extensions,
// five materials, the tracks and level crossing, the 2D display, the layer
// and the identifier text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kRailwaySettingsDialogId = 32580;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kRailwayFieldCount = RailwaySettings::kFieldCount;

struct RailwayDialogData {
    DialogDataHeader header;
    RailwaySettings* settings = nullptr;
    UInt8 changed[kRailwayFieldCount] = {};
    RailwaySettings working;
    double width = 0.0;
    // The record's own gauge and tie distance; an item the user cannot
    // change is not read back, so a greyed value never overwrites a field.
    double gauge = 0.0;
    double tieDistance = 0.0;
    UInt8 widthEditable = 0;
    UInt8 editingSelected = 0;
    Int16 railwayType = 0;
    UInt8 typeEditable = 0;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values, data.changed marks the fields that changed, and the
// general settings hold the railway type and, when editable, the width.
bool RunRailwaySettingsDialog(RailwayDialogData& data, RailwaySettings* settings,
                              bool widthEditable, bool editingSelected);
