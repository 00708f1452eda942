// The add-on's menu: show or hide the palette, choose the user-interface
// language, the About box. One handler per language's menu list leads to
// MenuCommandHandler; the first command after loading also finishes what a
// language change left to do.
#pragma once

#include "APIAddon.h"
#include "GSRoot.h"

class AppData;

// Runs the item of the menu event, but only for the handler's own list and
// with the add-on's library in reach (the user may be asked for it).
void MenuCommandHandler(const API_MenuParams* event, Int16 expectedList);

// Reloads the language and makes sure "LV_PREFS" is found, loading the
// add-on's library or asking the user for a folder; alerts when it stays
// missing.
bool HasPrefsLibPart();

// Shows or hides an open palette; a closed one is opened with the operator
// layer, the project brought up to date and the settings loaded.
void TogglePalette();

// The language change's follow-up, run by the first menu command: the
// localisation part, the library's location, the GIS template's count.
// Answers UpdateGisSubtype's result.
GSErrCode FinishLanguageChange();

// Writes the language (index + 1) into the "language" default of
// "LV_Localizator" and rebuilds, when it differs from previousLanguage.
// Failures are silent.
void UpdateLocalizatorLanguage(AppData& appData, UInt16 previousLanguage);

// Sets gGisSubtypeParamCount to the parameter count of "GIS_SUBTYPE"; 0, and
// the host's error, when the part or its parameters cannot be read.
GSErrCode UpdateGisSubtype();
