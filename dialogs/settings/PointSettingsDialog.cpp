#include "dialogs/settings/PointSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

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
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemComment, record.text.ToUniString());
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeFill, record);
}

void ReadBack(void* data, Int16 dialogId)
{
    PointDialogData& dialog = Data(data);
    PointSettings& record = *dialog.settings;
    PointSettings& working = dialog.working;

    PointSettings code;
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeRead, code);
    working.layer = DGGetItemValLong(dialogId, kItemLayer);
    working.pen = Int16(DGGetItemValLong(dialogId, kItemPen));
    working.value = DGGetItemValDouble(dialogId, kItemZero);
    working.counter = code.counter;
    working.name = code.name;
    working.text = GetItemString(dialogId, kItemComment);

    if (working.layer != record.layer) {
        record.layer = working.layer;
        dialog.changed[PointSettings::kLayer] = 1;
    }
    if (working.pen != record.pen) {
        record.pen = working.pen;
        dialog.changed[PointSettings::kPen] = 1;
    }
    if (DoublesDiffer(working.value, record.value)) {
        record.value = working.value;
        dialog.changed[PointSettings::kValue] = 1;
    }
    if (working.counter != record.counter) {
        record.counter = working.counter;
        dialog.changed[PointSettings::kCounter] = 1;
    }
    TakeFlaggedText(dialog, record.name, working.name, PointSettings::kName);
    TakeFlaggedText(dialog, record.text, working.text, PointSettings::kText);
}

constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

void Change(void* data, Int16 dialogId, Int16 item)
{
    if (item == kItemCodeNumber)
        ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeCheck,
                          *Data(data).settings);
    else
        PenLayerChange<kPenLayer>(data, dialogId, item);
}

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
