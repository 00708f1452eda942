// The shapefile import as GIS objects: every part of every line and polygon
// shape becomes one placed object of a GIS library part (a child of
// "GIS_SUBTYPE"), carrying the part's vertices in "XYZ" and the shape's row
// of the attribute table in the parameters behind the subtype's own.
#pragma once

#include "GSRoot.h"

struct ShpImportData;

// The import, called by the shapefile command with a fresh import data; all
// messages are shown by its steps.
void ImportShapeAsGisObjects(ShpImportData& data);
