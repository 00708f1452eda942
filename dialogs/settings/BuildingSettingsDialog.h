// The building settings dialog: the height above the lowest ground point,
// arc resolution and material, the sloped roof with its angle and material,
// the 2D and 3D pens, the fill, the layer and the ID text.
#pragma once

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "params/SettingsRecords.h"

constexpr Int32 kBuildingSettingsDialogId = 32561;

// Change flags by field id, one for each id of the kind's list.
constexpr UInt16 kBuildingFieldCount = BuildingSettings::kFieldCount;

struct BuildingDialogData {
    DialogDataHeader header;
    BuildingSettings* settings = nullptr;
    UInt8 changed[kBuildingFieldCount] = {};
    UInt8 heightFixed = 0;       // the height shows 0 and cannot be edited
    UInt8 editing = 0;           // placed buildings are edited
    UInt8 several = 0;           // more than one of them
    UInt8 noTerrainHeights = 0;  // no ground heights could be read for them
    double baseLevel = 0.0;      // the lowest ground point under the outline
    double terrainRise = 0.0;    // the highest ground point above it
    double height = 0.0;         // what the height item shows
    BuildingSettings working;
};

// Edits *settings; true when OK closed the dialog. Then the record holds the
// confirmed values and data.changed marks the fields that changed. While the
// height of placed buildings cannot be edited, the top level and the height
// (ids 11 and 13) are neither read back nor flagged; the defaults take the
// 0 their height shows.
bool RunBuildingSettingsDialog(BuildingDialogData& data, BuildingSettings* settings,
                               const double* baseLevel, const double* terrainRise,
                               UInt8 heightFixed, UInt8 editing, UInt8 several,
                               UInt8 noTerrainHeights);
