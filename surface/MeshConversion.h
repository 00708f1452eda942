// Conversion of a plain host mesh into a terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "surface/TerrainMesh.h"

// With undoable set the conversion runs inside one undoable command.
Int32 ConvertTerrainToMesh(TerrainSettings& settings, const API_Element& mesh, bool otherWording,
                           bool undoable);
