// The host's fonts, read once per initialisation, sorted by name without case
// and each name kept once. Settings dialogs list them, and stored font names
// are checked against them.
#pragma once

#include "APIElements.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

extern ModuleGlobal<TQ_List<API_FontType>> gFontList;

// Rebuilds gFontList from the host's font attributes. The scan stops at the
// first font whose flags word is positive. False only when the list does not
// exist (before the handover).
bool BuildFontList();

// The name a font entry is listed and matched by.
TQ_String FontEntryName(const API_FontType& font);

// Whether a's name sorts before b's, without case.
bool CompareFontNames(const API_FontType& a, const API_FontType& b);
