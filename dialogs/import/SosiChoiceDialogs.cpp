/*
 * Runs two modal dialogs: one asks which of three import steps to take, the other edits the
 * position and 2D symbol of a coordinate locator. Each Run function hands the address of the
 * caller's data to RunModalDialog, and the matching callback gets it back as userData. At Init the
 * callback stores the dialog id in the data before a helper runs, because the helpers address the
 * dialog through that id. The step choice is written on the click itself, the locator record at
 * Close with OK.
 */
#include "dialogs/import/SosiChoiceDialogs.h"

#include "dialogs/import/SosiDialogParts.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/framework/FontPopup.h"
#include "foundation/Localization.h"
#include "foundation/TQ_List.h"

namespace {

// Choice dialog.
enum : Int16 {
    kChoiceOk = 1,
    kChoiceCancel = 2,
    kChoiceStep1 = 4,
    kChoiceStep2 = 5,
    kChoiceStep3 = 6,
    kChoiceWorksheet = 7,
    kChoiceTerrain = 8,
    kChoiceObjects = 9,
};

// Locator dialog.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemCoordinatesGroup = 3,
    kItemXText = 4,
    kItemX = 5,
    kItemYText = 6,
    kItemY = 7,
    kItemZText = 8,
    kItemZ = 9,
    kItemSymbolGroup = 10,
    kItemMarkerSize = 12,
    kItemMarkerSizeUnit = 13,
    kItemMarkerPen = 15,
    kItemMarkerPenPicker = 16,
    kItemFont = 18,
    kItemFontSize = 20,
    kItemFontSizeUnit = 21,
    kItemTextPen = 23,
    kItemTextPenPicker = 24,
    kItemBold = 25,
    kItemItalic = 26,
};

// The style words as the locator record stores them, not localized. The index is a bit pattern: 1
// is bold and 2 is italic, so 3 is both. LocatorInit and LocatorReadBack rely on this order.
constexpr const char* kStyles[4] = {"normale", "grassetto", "corsivo", "grassetto e corsivo"};

// Both dialogs number OK as 1 and Cancel as 2, so one helper can label them; titleEntry picks the
// title from the SOSI texts.
void SetTitleAndButtons(Int16 dialogId, Int32 titleEntry)
{
    DGSetDialogTitle(dialogId, SosiText(titleEntry).ToUniString());
    SetLocalizedItemText(dialogId, 1, TQ_StrCommon, 64);
    SetLocalizedItemText(dialogId, 2, TQ_StrCommon, 5);
}

void ChoiceInit(SosiImportChoiceDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    SetTitleAndButtons(id, 1);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kChoiceStep1, 26},    {kChoiceStep2, 27},  {kChoiceStep3, 28},
                 {kChoiceWorksheet, 4}, {kChoiceTerrain, 2}, {kChoiceObjects, 3}};
    for (const auto& text : texts) SetLocalizedItemText(id, text.item, TQ_StrSosi, text.entry);
    // Only the three steps or Cancel end the dialog.
    DGHideItem(id, kChoiceOk);
}

// Returns the item that ends the dialog, or 0 to keep it open. A step button stores its choice and
// then returns the hidden OK item, so the three steps end like an OK: a click on kChoiceTerrain
// (8) sets choice 1 and returns 1.
Int16 ChoiceClick(SosiImportChoiceDialogData& data, Int16 item)
{
    switch (item) {
        case kChoiceOk:
        case kChoiceCancel:
            return item;
        case kChoiceWorksheet:
            data.choice = 3;
            return kChoiceOk;
        case kChoiceTerrain:
            data.choice = 1;
            return kChoiceOk;
        case kChoiceObjects:
            data.choice = 2;
            return kChoiceOk;
        default:
            return 0;
    }
}

// Loads the record into the items. Each pen goes into both its edit and its picker, so the two
// agree before MirrorPens first runs.
void LocatorInit(CoordinateLocatorDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    const SosiLocatorData& locator = *data.locator;
    SetTitleAndButtons(id, 22);
    const struct {
        Int16 item;
        const char* text;
    } plain[] = {{kItemXText, "X:"},
                 {kItemYText, "Y:"},
                 {kItemZText, "Z:"},
                 {kItemMarkerSizeUnit, "mm"},
                 {kItemFontSizeUnit, "mm"}};
    for (const auto& text : plain) DGSetItemText(id, text.item, TQ_String(text.text).ToUniString());
    SetLocalizedItemText(id, kItemCoordinatesGroup, TQ_StrSosi, 23);
    SetLocalizedItemText(id, kItemSymbolGroup, TQ_StrSosi, 19);
    SetLocalizedItemText(id, kItemBold, TQ_StrSosi, 20);
    SetLocalizedItemText(id, kItemItalic, TQ_StrSosi, 21);
    RegisterUserControl(id, kItemMarkerPenPicker, 0);
    RegisterUserControl(id, kItemTextPenPicker, 0);
    DGSetItemValDouble(id, kItemX, locator.x);
    DGSetItemValDouble(id, kItemY, locator.y);
    DGSetItemValDouble(id, kItemZ, locator.z);
    DGSetItemValDouble(id, kItemMarkerSize, locator.markerSize);
    DGSetItemValDouble(id, kItemFontSize, locator.fontSize);
    DGSetItemValLong(id, kItemMarkerPen, locator.markerPen);
    DGSetItemValLong(id, kItemMarkerPenPicker, locator.markerPen);
    DGSetItemValLong(id, kItemTextPen, locator.textPen);
    DGSetItemValLong(id, kItemTextPenPicker, locator.textPen);
    FillFontPopup(id, kItemFont, locator.font);
    // Starting at 3 covers a word the loop does not find. For "corsivo" the loop sets style 2: bit
    // 1 is clear, so bold is off, and bit 2 is set, so italic is on.
    Int32 style = 3;
    for (Int32 k = 0; k < 3; ++k)
        if (locator.style.Compare(TQ_String(kStyles[k])) == 0) style = k;
    DGSetItemValLong(id, kItemBold, (style & 1) != 0 ? 1 : 0);
    DGSetItemValLong(id, kItemItalic, (style & 2) != 0 ? 1 : 0);
}

// The pens are read from the edits alone, which is enough because MirrorPens carries a picker's
// change over to its edit.
void LocatorReadBack(CoordinateLocatorDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    SosiLocatorData& locator = *data.locator;
    locator.x = DGGetItemValDouble(id, kItemX);
    locator.y = DGGetItemValDouble(id, kItemY);
    locator.z = DGGetItemValDouble(id, kItemZ);
    locator.markerSize = DGGetItemValDouble(id, kItemMarkerSize);
    locator.fontSize = DGGetItemValDouble(id, kItemFontSize);
    locator.markerPen = Int16(DGGetItemValLong(id, kItemMarkerPen));
    locator.textPen = Int16(DGGetItemValLong(id, kItemTextPen));
    locator.font = SelectedFont(id, kItemFont, locator.font);
    // Rebuilds the index that LocatorInit took apart: bold alone gives 1, "grassetto", and both
    // boxes give 1 | 2 = 3. The result stays within 0 to 3, the bounds of kStyles.
    const Int32 style = (DGGetItemValLong(id, kItemBold) != 0 ? 1 : 0) |
                        (DGGetItemValLong(id, kItemItalic) != 0 ? 2 : 0);
    locator.style = TQ_String(kStyles[style]);
}

// The edit and the picker of one pen show the same pen.
void MirrorPens(Int16 dialogId, Int16 item)
{
    // Each pen is listed in both directions, so whichever of its two items changed is copied to
    // the other. An item that is no pen matches no pair, and nothing is written.
    const struct {
        Int16 from, to;
    } pairs[] = {{kItemMarkerPen, kItemMarkerPenPicker},
                 {kItemMarkerPenPicker, kItemMarkerPen},
                 {kItemTextPen, kItemTextPenPicker},
                 {kItemTextPenPicker, kItemTextPen}};
    for (const auto& pair : pairs)
        if (pair.from == item)
            DGSetItemValLong(dialogId, pair.to, DGGetItemValLong(dialogId, pair.from));
}

}  // namespace

bool RunSosiImportChoiceDialog(SosiImportChoiceDialogData& data)
{
    return RunModalDialog(kSosiImportChoiceDialogId, SosiImportChoiceDialogCallback, &data);
}

// The pointer must be in place before the dialog opens, since Init reads through it without a null
// test. The record stays the caller's.
bool RunCoordinateLocatorDialog(CoordinateLocatorDialogData& data, SosiLocatorData& locator)
{
    data.locator = &locator;
    return RunModalDialog(kSosiLocatorDialogId, CoordinateLocatorDialogCallback, &data);
}

Int16 SosiImportChoiceDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                     DGMessageData)
{
    if (userData == 0) return 0;
    auto& data = *reinterpret_cast<SosiImportChoiceDialogData*>(userData);
    switch (DialogMessage(message)) {
        case DialogMessage::Init:
            data.dialogId = UInt16(dialogId);
            ChoiceInit(data);
            DGSetDialogClientSize(dialogId, 500, 181, 0, false);
            DGSetFocus(dialogId, -1);
            return 0;
        case DialogMessage::Close:
            data.dialogId = 0;
            return item;
        case DialogMessage::Click:
            return ChoiceClick(data, item);
        default:
            return 0;
    }
}

Int16 CoordinateLocatorDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData)
{
    if (userData == 0) return 0;
    auto& data = *reinterpret_cast<CoordinateLocatorDialogData*>(userData);
    switch (DialogMessage(message)) {
        case DialogMessage::Init:
            data.dialogId = UInt16(dialogId);
            LocatorInit(data);
            DGSetDialogClientSize(dialogId, 420, 363, 0, false);
            DGSetFocus(dialogId, -1);
            return 0;
        case DialogMessage::Close:
            // Read the items before the id is cleared: LocatorReadBack finds the dialog through
            // data.dialogId.
            if (item == kItemOk) LocatorReadBack(data);
            data.dialogId = 0;
            return item;
        case DialogMessage::Click:
            return item == kItemOk || item == kItemCancel ? item : Int16(0);
        case DialogMessage::Change:
        case DialogMessage::Track:
            MirrorPens(dialogId, item);
            return 0;
        default:
            return 0;
    }
}
