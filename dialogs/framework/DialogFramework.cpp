/*
 * Turns the host's dialog messages into calls on a dialog's handler table, and gives those
 * handlers helpers to fill, read and link dialog items. The dispatcher keeps the open dialog's id
 * in its header from Init until Close, and the position helpers address the dialog through that
 * id. Displayed texts mostly come from string lists picked by gLanguageIndex, while gSettingsMode
 * decides what the mode header says. Layer checks and alerts go straight to the host and need no
 * open dialog.
 */
#include "dialogs/framework/DialogFramework.h"

#include <cstring>

#include "APIInterface.h"
#include "APIOperations.h"
#include "HostResources.h"
#include "UC.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

// ModeHeaderText reads this when a header is filled, so a later change does not alter a header
// already shown.
Int16 gSettingsMode = 0;

namespace {

// Dialog texts.
constexpr Int32 kEntryCreation = 18;
constexpr Int32 kEntryEditing = 19;
constexpr Int32 kEntryEntities = 20;
// Common messages.
constexpr Int32 kEntryCancel = 5;
constexpr Int32 kEntryShowUnlock = 9;
constexpr Int32 kEntryLayerHiddenOrLocked = 29;
constexpr Int32 kEntryLayerDeleted = 30;
constexpr Int32 kEntryOk = 64;

// The padding text in ExchangeCodeItems holds one zero fewer than this, since a code has at least
// one digit of its own; raising the limit needs a longer padding text too.
constexpr UInt32 kCodeDigits = 5;
constexpr UInt32 kCodeNameLength = 20;

TQ_String Common(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrCommon + gLanguageIndex), entry);
}

}  // namespace

// Handlers may be null, and a message without one yields 0. Only Close and Click can return
// anything else: Close the item that ended the dialog, Click whatever its handler answers.
Int16 DispatchDialogMessage(const DialogHandlers& handlers, DialogDataHeader& header, void* data,
                            Int16 message, Int16 dialogId, Int16 item, DGMessageData messageData)
{
    switch (static_cast<DialogMessage>(message)) {
        case DialogMessage::Init:
            // Stored before RestoreDialogPosition runs, because that finds the dialog through the
            // header and not through a parameter.
            header.dialogId = UInt16(dialogId);
            if (handlers.init != nullptr) handlers.init(data, dialogId);
            DGSetDialogClientSize(dialogId, handlers.width, handlers.height, 0, true);
            RestoreDialogPosition(header);
            DGSetFocus(dialogId, DG_NO_ITEM);
            return 0;
        case DialogMessage::Close:
            // Item 1 is the OK button, so leaving by any other item skips the read and the
            // handler's data keeps its values. The read comes before the id is cleared, so a
            // handler can still use the header.
            if (item == 1 && handlers.readBack != nullptr) handlers.readBack(data, dialogId);
            header.dialogId = 0;
            return item;
        case DialogMessage::Click:
            return handlers.click != nullptr ? handlers.click(data, dialogId, item) : Int16(0);
        case DialogMessage::Change:
            if (handlers.change != nullptr) handlers.change(data, dialogId, item);
            return 0;
        case DialogMessage::Track:
            if (handlers.track != nullptr) handlers.track(data, dialogId, item);
            return 0;
        case DialogMessage::UserItemUpdate:
            if (handlers.userItem != nullptr) handlers.userItem(data, dialogId, item, messageData);
            return 0;
        default:
            return 0;
    }
}

// True only when the dialog ended with item 1. The data pointer reaches the callback as it is, so
// what it points to has to outlive the call.
bool RunModalDialog(Int32 layoutId, DGDialogCallback callback, void* data)
{
    const GSResModule module = HostGetOwnResModule();
    return GuardedModalDialog(module, layoutId, module, callback, DGUserData(data)) == 1;
}

// Any mode other than Default and Create counts as editing: the text is then put together from the
// editing text, the number of edited elements and the entities text. Without gAppData the number
// is 0.
TQ_String ModeHeaderText()
{
    const UInt16 texts = UInt16(TQ_StrDialogTexts + gLanguageIndex);
    if (gSettingsMode == SettingsMode::Default) return TQ_String("Default");
    if (gSettingsMode == SettingsMode::Create) return LoadLocalizedString(texts, kEntryCreation);
    TQ_String header = LoadLocalizedString(texts, kEntryEditing);
    header.Append(FormatLong(gAppData != nullptr ? gAppData->gEditedElementCount : 0));
    header.Append(LoadLocalizedString(texts, kEntryEntities));
    return header;
}

void SetModeHeader(Int16 dialogId, Int16 item)
{
    DGSetItemText(dialogId, item, ModeHeaderText().ToUniString());
}

// The list id is the base plus gLanguageIndex, so the lists of one kind must have consecutive ids
// in language order, with the same entry numbers in each.
void SetLocalizedItemText(Int16 dialogId, Int16 item, UInt16 listBase, Int32 entry)
{
    DGSetItemText(dialogId, item,
                  LoadLocalizedString(UInt16(listBase + gLanguageIndex), entry).ToUniString());
}

void SetDialogTitleAndButtons(Int16 dialogId, Int32 titleEntry)
{
    DGSetDialogTitle(
        dialogId,
        LoadLocalizedString(UInt16(TQ_StrDialogTitles + gLanguageIndex), titleEntry).ToUniString());
    DGSetItemText(dialogId, 1, Common(kEntryOk).ToUniString());
    DGSetItemText(dialogId, 2, Common(kEntryCancel).ToUniString());
}

void RegisterUserControl(Int16 dialogId, Int16 item, Int32 controlType)
{
    API_UCCallbackType registration{controlType, dialogId, item};
    HostInterface(APIIo_SetUserControlCallbackID, &registration, nullptr, nullptr, nullptr,
                  nullptr);
}

TQ_String GetItemString(Int16 dialogId, Int16 item)
{
    return TQ_String(DGGetItemText(dialogId, item));
}

void RestoreDialogPosition(const DialogDataHeader& header)
{
    // Both coordinates 0 stand for no stored position, and the dialog stays where the host opened
    // it. A zero in just one of them is still applied.
    if (header.savedX == 0 && header.savedY == 0) return;
    DGSetDialogClientPosition(Int16(header.dialogId), 1, header.savedX, header.savedY);
}

// Has to run while header.dialogId is still set, thus before the dispatcher has finished with
// Close.
void SaveDialogPosition(DialogDataHeader& header)
{
    Int32 x = 0, y = 0;
    DGGetDialogClientPosition(Int16(header.dialogId), 0, 1, &x, &y);
    header.savedX = Int16(x);
    header.savedY = Int16(y);
}

Int32 ShowAlertWithButtons(Int16 alertType, const TQ_String& title, const TQ_String& largeText,
                           const TQ_String& smallText, const TQ_String& button1,
                           const TQ_String& button2, const TQ_String& button3)
{
    const Int16 pressed =
        DGAlert(alertType, title.ToUniString(), largeText.ToUniString(), smallText.ToUniString(),
                button1.ToUniString(), button2.ToUniString(), button3.ToUniString());
    // Going through UInt16 keeps the widened value from being negative: -1 would come back as
    // 65535.
    return Int32(UInt16(pressed));
}

// True when the layer exists and is neither hidden nor locked, or when the user agrees to show and
// unlock it and the host accepts the change. A layer that can't be found only brings an alert.
bool CheckLayerVisibleUnlocked(Int32 layerIndex)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    layer.header.index = layerIndex;
    // Index 0 would look the layer up by its (empty) name: no layer has it.
    if (layerIndex == 0 || HostGetAttribute(&layer) != NoError) {
        ShowAlert(TQ_AlertError, TQ_String(), Common(kEntryLayerDeleted), TQ_String());
        return false;
    }
    const Int32 hiddenOrLocked = API_LayerFlag_Hidden | API_LayerFlag_Locked;
    if ((layer.header.flags & hiddenOrLocked) == 0) return true;
    const Int32 pressed = ShowAlertWithButtons(
        TQ_AlertWarning, TQ_String(), Common(kEntryLayerHiddenOrLocked), TQ_String(),
        Common(kEntryShowUnlock), Common(kEntryCancel), TQ_String());
    if (pressed == 2) return false;
    // Clears both flags together, whichever was set; the rest of the record goes back as the host
    // delivered it.
    layer.header.flags &= ~hiddenOrLocked;
    return HostModifyAttribute(&layer) == NoError;
}

void SetDialogItemImage(Int16 dialogId, Int16 item, Int16 imageId)
{
    DGSetItemImage(dialogId, item, DG::Image(HostGetOwnResModule(), imageId));
}

// Moves a point's code and name between the record and two dialog items. Fill writes the code item
// only, Check corrects it in place, and Read stores both in the record; any other mode does
// nothing.
void ExchangeCodeItems(Int16 dialogId, Int16 codeItem, Int16 nameItem, Int16 mode,
                       PointSettings& record)
{
    switch (mode) {
        case kCodeFill: {
            TQ_String code = FormatLong(record.counter);
            const UInt32 length = code.Length();
            // Counter 42 has length 2, so three zeros go in front and 00042 is shown. Five or more
            // characters are shown as they are.
            if (length >= 1 && length < kCodeDigits) {
                TQ_String padded("0000");
                padded = padded.Mid(0, kCodeDigits - length);
                padded.Append(code);
                code = padded;
            }
            DGSetItemText(dialogId, codeItem, code.ToUniString());
            break;
        }
        case kCodeCheck: {
            TQ_String code = GetItemString(dialogId, codeItem);
            // The check works on the cut text, so when a character is replaced the item receives
            // the cut form: 12a4567 becomes 12a45 and then 12045.
            if (code.Length() > kCodeDigits) code = code.Mid(0, kCodeDigits);
            bool replaced = false;
            for (UInt32 i = 0; i < code.Length(); ++i) {
                const GSUniChar c = code.GetChar(i);
                if (c < u'0' || c > u'9') {
                    code.SetAnsiChar(i, '0');
                    replaced = true;
                }
            }
            // A text that was only too long keeps showing; it is cut when read.
            if (replaced) DGSetItemText(dialogId, codeItem, code.ToUniString());
            break;
        }
        case kCodeRead: {
            TQ_String name = GetItemString(dialogId, nameItem);
            if (name.Length() > kCodeNameLength) name = name.Mid(0, kCodeNameLength);
            TQ_String code = GetItemString(dialogId, codeItem);
            if (code.Length() > kCodeDigits) code = code.Mid(0, kCodeDigits);
            // Adds the digits from the last one: 00042 gives 2 * 1 + 4 * 10 = 42, and an empty
            // code gives 0. Each character is taken for a digit, which the Check mode sees to.
            // Five digits stay far inside Int32.
            Int32 number = 0, weight = 1;
            for (UInt32 i = code.Length(); i > 0; --i, weight *= 10)
                number += (Int32(code.GetChar(i - 1)) - Int32(u'0')) * weight;
            record.counter = number;
            record.name = name;
            break;
        }
        default:
            break;
    }
}

void SetTypeRadio(Int16 dialogId, std::initializer_list<Int16> radios, Int32 type)
{
    const Int32 count = Int32(radios.size());
    // Types count from 1, and one outside the list falls to the last radio: with three radios,
    // type 2 picks index 1, while 0, 3 and 7 pick index 2. The list must not be empty.
    const Int32 index = type >= 1 && type < count ? type - 1 : count - 1;
    DGSetItemValLong(dialogId, radios.begin()[index], 1);
}

Int16 GetTypeRadio(Int16 dialogId, std::initializer_list<Int16> radios)
{
    Int16 type = 1;
    // Stops short of the last radio, whose type is the answer when no earlier one is set, matching
    // the fallback in SetTypeRadio.
    for (const Int16* radio = radios.begin(); radio + 1 < radios.end(); ++radio, ++type)
        if (DGGetItemValLong(dialogId, *radio) != 0) return type;
    return type;
}

void EnableItems(Int16 dialogId, std::initializer_list<Int16> items, bool on)
{
    for (Int16 item : items) {
        if (on)
            DGEnableItem(dialogId, item);
        else
            DGDisableItem(dialogId, item);
    }
}

// Tells whether the item belongs to the linked group, even when the link is off and nothing is
// copied. Switching the link on spreads the first material to the others; changing a material
// spreads that one.
bool FollowLinkedMaterials(Int16 dialogId, Int16 item, const LinkedMaterialItems& items)
{
    Int16 from = 0;
    if (item == items.link)
        from = items.materials[0];
    else
        for (Int16 material : items.materials)
            if (material == item) from = item;
    // 0 marks an item outside the group, so no material may have item number 0.
    if (from == 0) return false;
    if (DGGetItemValLong(dialogId, items.link) != 1) return true;
    const Int32 value = DGGetItemValLong(dialogId, from);
    for (Int16 material : items.materials)
        if (material != from) DGSetItemValLong(dialogId, material, value);
    return true;
}

// The layout must keep OK and Cancel as items 1 and 2, and gSettingsMode has to be set before the
// call.
void SetSettingsDialogFrame(Int16 dialogId, Int16 modeHeaderItem, Int32 titleEntry,
                            Int16 idLabelItem)
{
    SetModeHeader(dialogId, modeHeaderItem);
    SetDialogTitleAndButtons(dialogId, titleEntry);
    DGSetItemText(dialogId, idLabelItem, GS::UniString("ID:"));
}
