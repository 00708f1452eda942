#include "surface/TerrainMesh.h"
