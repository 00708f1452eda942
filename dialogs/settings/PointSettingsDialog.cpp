/*
 * Edits the settings of survey points: zero level, code, comment, pen and layer. Most fields go
 * straight between items and record, but the code number and its name belong together and pass
 * through ExchangeCodeItems, called to fill in Init, to check in Change and to read in ReadBack.
 * The confirmed values gather in the working copy and are flagged against the caller's record.
 */
#include "dialogs/settings/PointSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog resource, which must match it.
enum : Int16 {
    kItemModeHeader = 4,
    kItemZeroLabel = 8,
    kItemZero = 9,
    kItemCodeLabel = 10,
    kItemCodeName = 11,
    kItemCodeNumber = 12,
    kItemCommentLabel = 13,
    kItemComment = 14,
    kItemPen = 17,
    kItemPenPicker = 18,
    kItemLayer = 20,
};

constexpr Int32 kTitleEntry = 3;
constexpr Int32 kEntryProjectZero = 47;
constexpr Int32 kEntryCode = 24;
constexpr Int32 kEntryComment = 210;

PointDialogData& Data(void* data)
{
    return *static_cast<PointDialogData*>(data);
}

// The record is not const because ExchangeCodeItems is also used to write into the record it is
// given, as ReadBack shows.
void Init(void* data, Int16 dialogId)
{
    PointSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemZeroLabel, TQ_StrGeneral, kEntryProjectZero);
    SetLocalizedItemText(dialogId, kItemCodeLabel, TQ_StrGeneral, kEntryCode);
    SetLocalizedItemText(dialogId, kItemCommentLabel, TQ_StrGeneral, kEntryComment);

    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kItemZero, record.value);
    DGSetItemText(dialogId, kItemCodeName, record.name.ToUniString());
    DGSetItemValLong(dialogId, kItemPen, UInt16(record.pen));
    // Number and picker start out equal; Change and the track handler keep them so afterwards.
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemComment, record.text.ToUniString());
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeFill, record);
}

// The fields the read-back takes by item; the code and its name come
// through the code items' exchange.
constexpr ItemField<PointSettings> kItemFields[] = {
    Item(kItemLayer, &PointSettings::layer, PointSettings::kLayer),
    Item(kItemPen, &PointSettings::pen, PointSettings::kPen),
    Item(kItemZero, &PointSettings::value, PointSettings::kValue),
    Item(kItemComment, &PointSettings::text, PointSettings::kText),
};

// Handles the plain fields first, then the code pair.
void ReadBack(void* data, Int16 dialogId)
{
    PointDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    PointSettings& record = *dialog.settings;
    PointSettings& working = dialog.working;
    // The code is read into a scratch record, from which just the number and name are copied.
    // Whatever else the exchange may leave in it cannot disturb the working fields read above.
    PointSettings code;
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeRead, code);
    working.counter = code.counter;
    working.name = code.name;
    // These two fields bypass the item list, so their change flags have to be set here by
    // comparing with the caller's record. The name is text and needs the text variant.
    TakeFlagged(dialog, record.counter, working.counter, PointSettings::kCounter);
    TakeFlaggedText(dialog, record.name, working.name, PointSettings::kName);
}

constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

// A change of the code number goes to the code check, which gets the caller's record and not the
// working copy. Anything else goes to the shared handler, which reacts to the pen number alone.
void Change(void* data, Int16 dialogId, Int16 item)
{
    if (item == kItemCodeNumber)
        ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeCheck,
                          *Data(data).settings);
    else
        PenLayerChange<kPenLayer>(data, dialogId, item);
}

// The click handler keeps the dialog open on OK when the chosen layer is hidden or locked.
const DialogHandlers kHandlers = {315,
                                  383,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<PointDialogData, kPenLayer>,
                                  Change,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

bool RunPointSettingsDialog(PointDialogData& data, PointSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kPointSettingsDialogId, data, settings);
}
