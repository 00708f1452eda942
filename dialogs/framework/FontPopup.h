// Font popups of the tool dialogs: the host's fonts that suit its default
// text, with the current font selected.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

// The names of gFontList whose family matches the character code of the
// text tool's defaults, in list order. A list that cannot grow ends empty.
void CollectFontNames(TQ_List<TQ_String>& names);

// Fills the popup with those names and selects the last one equal to the
// current name without case; else the last one equal to the default text
// font; else entry 1.
void FillFontPopup(Int16 dialogId, Int16 popupItem, const TQ_String& currentFont);

// The name of the font selected in such a popup; the current name when the
// selection is outside the list.
TQ_String SelectedFont(Int16 dialogId, Int16 popupItem, const TQ_String& current);
