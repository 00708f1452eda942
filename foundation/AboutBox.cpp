/*
 * Shows the About box and splits version descriptors into words. RunAboutDialog works on its own
 * copy of the caller's data and passes that copy's address through the modal call as user data, so
 * the callback can fill the title and version line at the start and leave a click code in the
 * result field. The return value is then made from the closing item and that code. The word
 * splitting touches no dialog; ParseVersionInfo picks its words by position.
 */
#include "foundation/AboutBox.h"

#include "HostResources.h"
#include "foundation/HostCallGuard.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"

namespace {

// About box items.
constexpr Int16 kItemOk = 1;
constexpr Int16 kItemCancel = 2;
constexpr Int16 kItemGuide = 3;
constexpr Int16 kFirstHiddenItem = 4;
constexpr Int16 kLastHiddenItem = 6;
constexpr Int16 kItemPicture = 7;
constexpr Int16 kItemVersion = 8;

// Common-message entries.
constexpr Int32 kEntryHelp = 7;

bool IsSeparator(GSUniChar unit)
{
    return unit == u' ' || unit == u'\t';
}

void InitAboutDialog(Int16 dialogId, const AboutDialogData& data)
{
    TQ_String title = LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), kEntryHelp);
    // An empty product name leaves the localized text alone, without a trailing blank.
    if (data.productName.Length() > 0) {
        title.AppendAnsi(" ");
        title.Append(data.productName);
    }
    DGSetDialogTitle(dialogId, title.ToUniString());
    for (Int16 item = kFirstHiddenItem; item <= kLastHiddenItem; ++item) DGHideItem(dialogId, item);
    DGSetItemImage(dialogId, kItemPicture, DG::Image(HostGetOwnResModule(), TQ_AboutImageId));
    DGSetDialogClientSize(dialogId, 400, 436, 0, true);
    DGSetItemText(dialogId, kItemVersion, data.versionLine.ToUniString());
}

// A click on the picture with modifier keys held ends the dialog with their
// code; a plain one does nothing.
Int16 OnPictureClick(Int16 dialogId, AboutDialogData& data)
{
    DGMousePosData mouse{};
    DGGetMousePosition(dialogId, &mouse);
    // Other modifier bits are masked off, so a click with only those held counts as a plain one.
    const UInt32 held = mouse.modifiers & (DG_MOD_SHIFT | DG_MOD_CTRL | DG_MOD_ALT);
    if (held == 0) return 0;
    // Alt wins over Ctrl, and Ctrl over Shift: Ctrl+Shift gives 11, Alt with either gives 10.
    data.result = (held & DG_MOD_ALT)    ? TQ_AboutAltClick
                  : (held & DG_MOD_CTRL) ? TQ_AboutCtrlClick
                                         : TQ_AboutShiftClick;
    return kItemPicture;
}

}  // namespace

Int16 ShowAboutDialog(const TQ_String& productName, const TQ_String& versionLine)
{
    AboutDialogData data;
    data.productName = productName;
    data.versionLine = versionLine;
    return RunAboutDialog(data);
}

Int16 RunAboutDialog(const AboutDialogData& data)
{
    AboutDialogData shown;
    if (data.productName.IsNull() || data.productName.Length() == 0)
        shown.productName.AssignAnsi("");
    else
        shown.productName = data.productName;
    shown.versionLine = data.versionLine;
    // A code left in the caller's data must not pass for a click in this run.
    shown.result = 0;
    const GSResModule resources = HostGetOwnResModule();
    const Int16 closedWith = GuardedModalDialog(resources, TQ_AboutDialogId, resources,
                                                AboutDialogHandler, DGUserData(&shown));
    // A picture click closes with item 7, not OK, so its code is read from the result field
    // instead.
    if (closedWith == kItemOk) return 1;
    if (shown.result != 0) return shown.result;
    return 2;
}

void SplitWords(const TQ_String& text, TQ_List<TQ_String>& words)
{
    words.Clear();
    if (text.IsNull()) {
        words.Insert(TQ_String(), -1);
        return;
    }
    const GSUniChar* units = text.Units();
    const UInt32 length = text.Length();
    UInt32 start = 0;
    UInt32 i = 0;
    // Example: "A 1.0 " stops at index 1 and inserts "A", start becomes 2; it stops at 5 and
    // inserts "1.0", start becomes 6. The insert after the loop then adds the empty last word.
    while (i < length) {
        if (!IsSeparator(units[i])) {
            ++i;
            continue;
        }
        words.Insert(text.Mid(start, i - start), -1);
        while (i < length && IsSeparator(units[i])) ++i;
        start = i;
    }
    words.Insert(text.Mid(start, length - start), -1);
}

void ParseVersionInfo(const TQ_String& descriptor, VersionInfo& info)
{
    info.product.AssignAnsi("");
    info.version.AssignAnsi("");
    info.date.AssignAnsi("");
    if (descriptor.IsNull() || descriptor.Length() == 0) return;
    TQ_List<TQ_String> words;
    SplitWords(descriptor, words);
    // Word 2, the host generation, is skipped. Words count by position, so a leading blank shifts
    // them: " Lom 3.1" gives an empty product and the version "Lom".
    if (words.Count() > 0 && !words[0].IsNull()) info.product = words[0];
    if (words.Count() > 1) info.version = words[1];
    if (words.Count() > 3) info.date = words[3];
}

Int16 AboutDialogHandler(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                         DGMessageData)
{
    // Tested before the cast, because the reference below needs a real object; RunAboutDialog
    // keeps it alive on its stack for the whole modal call.
    if (dialogId != TQ_AboutDialogId || userData == 0) return 0;
    AboutDialogData& data = *reinterpret_cast<AboutDialogData*>(userData);
    switch (message) {
        case DG_MSG_INIT:
            InitAboutDialog(dialogId, data);
            return 0;
        case DG_MSG_CLOSE:
            return item;
        case DG_MSG_CLICK:
            switch (item) {
                case kItemOk:
                    return kItemOk;
                case kItemCancel:
                    return kItemCancel;
                case kItemGuide:
                    OpenWithShell(TQ_String(gUserGuideAddress));
                    // Zero keeps the box open after the guide is launched.
                    return 0;
                case kItemPicture:
                    return OnPictureClick(dialogId, data);
                default:
                    return 0;
            }
        default:
            return 0;
    }
}
