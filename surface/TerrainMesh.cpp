#include "surface/TerrainMesh.h"

TerrainSettings::TerrainSettings()
{
    head.SetDefaults();
}

TerrainSettings::~TerrainSettings() = default;
