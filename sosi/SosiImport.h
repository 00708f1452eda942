// The SOSI import commands.
#pragma once

class AppData;

// The choice of terrain survey, GDL objects or worksheet, then the import.
void ChooseAndImportSosi(AppData& appData);
void ImportSosiAsWorksheet(AppData& appData);
