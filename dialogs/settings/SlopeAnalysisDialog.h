// The slope analysis dialog: the six slope bounds that cut the terrain's
// slopes into seven classes, a colour per class, the plan and 3D display,
// the legend and the layer of a slope-range object.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kSlopeAnalysisDialogId = 32548;

// Change flags by field id of the slope-range record.
constexpr UInt16 kSlopeRangeFieldCount = SlopeRangeSettings::kFieldCount;

struct SlopeAnalysisDialogData {
    DialogDataHeader header;
    SlopeRangeSettings* settings = nullptr;  // only the read-back on OK writes it
    UInt8 changed[kSlopeRangeFieldCount] = {};
    // The six bounds as last accepted: they must rise strictly.
    Int16 congruentBounds[6] = {};
    SlopeRangeSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds
// the confirmed fields, and changed flags those that differ from before.
bool RunSlopeAnalysisDialog(SlopeAnalysisDialogData& data, SlopeRangeSettings* settings);

// Takes the six bound items when they rise strictly; otherwise puts the
// last accepted bounds back and tells the user.
void CheckSlopeIntervals(SlopeAnalysisDialogData& data);
