// The terrain mesh tool: creating the terrain from its outline, editing the
// terrains of the project and their defaults, and the repair run by the
// update command.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"

// The terrain tools' working record: the settings the application data keeps
// (the head), built with their defaults.
struct TerrainSettings {
    TerrainSettings();
    ~TerrainSettings();
    TerrainSettings(const TerrainSettings&) = delete;
    TerrainSettings& operator=(const TerrainSettings&) = delete;

    TerrainSettingsHead head;
};

Int32 CreateTerrainFromOutline(TerrainSettings& settings, const API_Element& outline);
void EditTerrainDefaults(TerrainSettings& settings);
Int32 EditSelectedTerrain(TerrainSettings& settings, TQ_List<API_Element>& terrains);
// Repairs the skirts of the listed terrains and refreshes their contour lines.
Int32 UpdateSelectedTerrains(TerrainSettings& settings, TQ_List<API_Element>& terrains);
