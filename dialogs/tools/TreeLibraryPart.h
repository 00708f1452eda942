// A preset tree part: the tree part "VT_TREE" saved with the tree settings
// as its defaults, a subtype of "VT_Settings_SubType", in a library the user
// picks.
#pragma once

#include "dialogs/tools/TreeSettingsDialog.h"
#include "foundation/LibPartSections.h"
#include "foundation/TQ_List.h"
#include "params/BaseLP.h"

// Creates and saves the part; tells the user of its own failures.
void CreateTreeLibraryPart(const TreeSettings& settings);
// The full path of the file to write; false when the user cancelled.
bool ChooseLibraryPartLocation(TQ_String& path);
// Writes the settings into the first parameter section; false without one.
bool SetTreeLibPartParameters(const TreeSettings& settings, TQ_List<TQ_LibPartSection>& sections);
// Writes a text into a text parameter that is not an array, cut to the
// value's 255 units; the parameter's index, or -1 (an unassigned text, a
// missing or mistyped parameter).
Int32 SetStringParamByName(BaseLP& list, const char* name, const TQ_String& value);
