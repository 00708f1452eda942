// The spot height settings dialog of the point and level markers: symbol,
// size and pen, the text's pen, angle, font, size and italic style, what
// the text shows, whether the marker is active, and the layer.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kSpotHeightSettingsDialogId = 32551;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kMarkerFieldCount = MarkerSettings::kFieldCount;

struct SpotHeightDialogData {
    DialogDataHeader header;
    MarkerSettings* settings = nullptr;
    UInt8 changed[kMarkerFieldCount] = {};
    UInt8 altitudeOnly = 0;      // level markers on a terrain: the text shows the altitude
    UInt8 editingSelection = 0;  // selected markers are edited
    UInt8 pointMarkersOnly = 0;  // ... and none of them is a level marker
    MarkerSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed.
bool RunSpotHeightSettingsDialog(SpotHeightDialogData& data, MarkerSettings* settings,
                                 bool altitudeOnly, bool editingSelection, bool pointMarkersOnly);
