#include "surface/TerrainMesh.h"

TerrainSettings::TerrainSettings() : changeFlags{}
{
    head.SetDefaults();
}

TerrainSettings::~TerrainSettings() = default;
