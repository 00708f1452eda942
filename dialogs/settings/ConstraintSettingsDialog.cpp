#include "dialogs/settings/ConstraintSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemForceLabel = 7,
    kItemLineType = 8,
    kItemPen = 10,
    kItemPenPicker = 11,
    kItemLayer = 15,
};

constexpr Int32 kTitleEntry = 9;
constexpr Int32 kEntryForceTriangulation = 1;

ConstraintDialogData& Data(void* data)
{
    return *static_cast<ConstraintDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    const ConstraintSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemForceLabel, TQ_StrDialogTexts, kEntryForceTriangulation);

    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValLong(dialogId, kItemPen, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemLineType, record.lineType);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
}

void ReadBack(void* data, Int16 dialogId)
{
    ConstraintDialogData& dialog = Data(data);
    ConstraintSettings& record = *dialog.settings;
    dialog.layer = DGGetItemValLong(dialogId, kItemLayer);
    dialog.pen = UInt16(DGGetItemValLong(dialogId, kItemPen));
    dialog.lineType = DGGetItemValLong(dialogId, kItemLineType);
    if (dialog.layer != record.layer) {
        record.layer = dialog.layer;
        dialog.changed[ConstraintSettings::kLayer] = 1;
    }
    if (dialog.pen != UInt16(record.pen)) {
        record.pen = Int16(dialog.pen);
        dialog.changed[ConstraintSettings::kPen] = 1;
    }
    if (dialog.lineType != record.lineType) {
        record.lineType = dialog.lineType;
        dialog.changed[ConstraintSettings::kLineType] = 1;
    }
}

constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {375,
                                  358,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<ConstraintDialogData, kPenLayer>,
                                  PenLayerChange<kPenLayer>,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

bool RunConstraintSettingsDialog(ConstraintDialogData& data, ConstraintSettings* settings)
{
    if (settings == nullptr) return false;
    data.settings = settings;
    for (UInt8& flag : data.changed) flag = 0;
    data.pen = UInt16(settings->pen);
    data.lineType = settings->lineType;
    data.layer = settings->layer;
    return RunModalDialog(kConstraintSettingsDialogId,
                          RecordDialogCallback<ConstraintDialogData, kHandlers>, &data);
}
