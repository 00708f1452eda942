// Export of terrain points to a text file.
#pragma once

class AppData;

void ExportTerrainToText(AppData& appData);
