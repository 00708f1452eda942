// The road settings dialog: width and type, arc resolution, the four slope
// angles and two slope extensions, the three materials, the 2D display, the
// layer and the identifier text. Width and type are the general settings'
// (fields 5 and 14), which the dialog writes back itself on OK.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kRoadSettingsDialogId = 32554;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kRoadFieldCount = RoadSettings::kFieldCount;

struct RoadDialogData {
    DialogDataHeader header;
    RoadSettings* settings = nullptr;
    UInt8 changed[kRoadFieldCount] = {};
    double width = 0.0;
    UInt8 widthEditable = 0;
    UInt8 editingSelected = 0;
    Int16 roadType = 0;
    RoadSettings working;
    UInt8 typeEditable = 0;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values, data.changed marks the fields that changed, and the
// general settings hold the road type and, when editable, the width.
bool RunRoadSettingsDialog(RoadDialogData& data, RoadSettings* settings, bool widthEditable,
                           bool editingSelected);
