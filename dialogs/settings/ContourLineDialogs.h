// The two dialogs of the contour-line tools: the contour-lines dialog on the
// settings of a terrain's contour-lines object (altitudes, equidistance,
// primary and secondary lines, layer), and the altitude dialog on the record
// with which selected points and lines become contour input.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/ContourInputSettings.h"
#include "params/SettingsRecords.h"

constexpr Int32 kContourLineSettingsDialogId = 32549;
constexpr Int32 kContourLineAltitudeDialogId = 32566;

// One change flag per ContourLineSettings field id.
constexpr UInt16 kContourLineFlagCount = ContourLineSettings::kFieldCount;

struct ContourLineDialogData {
    DialogDataHeader header;
    ContourLineSettings* settings = nullptr;
    UInt8 changed[kContourLineFlagCount] = {};
    double minZ = 0.0;  // the terrain's lowest and highest altitude
    double maxZ = 0.0;
    UInt8 useRange = 0;  // propose the terrain's range as first and final altitude
    ContourLineSettings working;
};

// Edits *settings; minZ and maxZ (null: 0) are the terrain's range, which the
// dialog shows and to which it holds the first and final altitude when there
// is a range (useRange, or maxZ above minZ). With useRange the range is also
// proposed as the first and final altitude. True when OK closed the dialog;
// then the record holds every changed field with its flag in data.
bool RunContourLineSettingsDialog(ContourLineDialogData& data, ContourLineSettings* settings,
                                  const double* minZ, const double* maxZ, UInt8 useRange);

struct ContourLineAltitudeDialogData {
    DialogDataHeader header;
    ContourInputSettings* settings = nullptr;
    UInt8 changed[kContourInputFlagCount] = {};
    ContourInputSettings working;
};

// Edits *record; true when OK closed the dialog, with every changed field
// written and flagged.
bool RunContourLineAltitudeDialog(ContourLineAltitudeDialogData& data,
                                  ContourInputSettings* record);
