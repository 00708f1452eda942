// The shapefile import command (as terrain survey or as GIS objects).
#pragma once

#include "GSRoot.h"

void ImportShapefile();

// Parameters of the library part "GIS_SUBTYPE"; the shell refreshes it after
// the first menu command.
extern Int32 gGisSubtypeParamCount;
