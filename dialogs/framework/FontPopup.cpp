/*
 * Offers the host's fonts in a popup and turns the selected entry back into a name. Filling and
 * reading both rebuild the name list through CollectFontNames, and entry n stands for names[n -
 * 1]. The two agree only while the font list and the character code of the text defaults stay the
 * same between them.
 */
#include "dialogs/framework/FontPopup.h"

#include <cstring>

#include "APIElements.h"
#include "APIOperations.h"
#include "DG.h"
#include "params/FontList.h"
#include "params/PlacedObjectParams.h"

void CollectFontNames(TQ_List<TQ_String>& names)
{
    names.Clear();
    API_Element text;
    std::memset(&text, 0, sizeof text);
    text.header.type = API_TextID;
    text.header.variation = 0;
    // A failed read leaves the character code 0, as the host would.
    HostGetElementDefaults(&text, nullptr);
    // Without a built list the names stay empty, so the popup gets no entries and SelectedFont
    // returns the current name.
    if (!gFontList.IsBuilt()) return;
    const TQ_List<API_FontType>& fonts = *gFontList;
    for (Int32 i = 0; i < fonts.Count(); ++i) {
        if (fonts[i].charCode != text.text.charCode) continue;
        if (!names.Insert(FontEntryName(fonts[i]), -1)) {
            names.Clear();
            return;
        }
    }
}

void FillFontPopup(Int16 dialogId, Int16 popupItem, const TQ_String& currentFont)
{
    TQ_List<TQ_String> names;
    CollectFontNames(names);
    TQ_String defaultName;
    GetDefaultFontName(defaultName);
    const bool matchCurrent = !currentFont.IsNull() && currentFont.Length() > 0;
    Int16 current = 0;
    Int16 fallback = 1;
    // Entries count from 1 in an Int16, so the last index let through, 32766, gives entry 32767.
    for (Int32 i = 0; i < names.Count() && i < 32767; ++i) {
        const Int16 entry = Int16(i + 1);
        DGPopUpInsertItem(dialogId, popupItem, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, popupItem, entry, names[i].ToUniString());
        if (matchCurrent && names[i].CompareNoCase(currentFont) == 0) current = entry;
        if (!defaultName.IsNull() && names[i].CompareNoCase(defaultName) == 0) fallback = entry;
    }
    // An empty popup has no entry to select.
    if (names.Count() > 0)
        DGPopUpSelectItem(dialogId, popupItem, current != 0 ? current : fallback);
}

TQ_String SelectedFont(Int16 dialogId, Int16 popupItem, const TQ_String& current)
{
    const Int16 selected = DGPopUpGetSelected(dialogId, popupItem);
    TQ_List<TQ_String> names;
    CollectFontNames(names);
    // Also catches a list that came back shorter than the popup was filled with.
    if (selected < 1 || selected > names.Count()) return current;
    return names[selected - 1];
}
