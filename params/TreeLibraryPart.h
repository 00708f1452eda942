// A preset tree part: the tree part "VT_TREE" saved with the tree settings
// as its defaults, a subtype of "VT_Settings_SubType", in a library the user
// picks.
#pragma once

#include "foundation/LibPartSections.h"
#include "foundation/TQ_List.h"
#include "params/BaseLP.h"
#include "params/TreeSettings.h"

// The settings a tree part's parameters hold, read by name (a missing or
// mistyped number reads 0, a text empty; numbers into whole fields are cut
// toward zero, both copies of a pair set). The paired counts' second fields
// and the layer are left alone.
void ReadTreeSettingsFromList(BaseLP& list, TreeSettings& settings);
// Lets the user choose a part in the host's object settings and reads its
// defaults into settings; false, with settings untouched, when cancelled or
// when the part cannot be read (after an alert).
bool ReadTreeSettingsFromLibPart(TreeSettings& settings);
// The host's object settings dialog offering the parts of the variation,
// starting from the part of startIndex when above 0: 0 with the chosen
// part's index, else the host's answer (APIERR_CANCEL when cancelled).
GSErrCode ChooseObjectPartInToolSettings(Int32 startIndex, UInt32 variation, Int32* chosen);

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
