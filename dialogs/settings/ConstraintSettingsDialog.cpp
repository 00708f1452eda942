/*
 * Edits the line type, pen and layer of constraint lines in a modal dialog. Init shows the
 * record's values, the shared pen and layer handlers take the clicks and edits, and ReadBack
 * collects the items through the kItemFields table.
 */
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
    // The record is read through data's settings pointer, so that must be set before the dialog
    // starts.
    const ConstraintSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemForceLabel, TQ_StrDialogTexts, kEntryForceTriangulation);

    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    // The pen number and its picker are two items for one value and must start out equal. The
    // read-back takes the number edit alone.
    DGSetItemValLong(dialogId, kItemPen, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemLineType, record.lineType);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
}

// The fields the read-back takes by item.
constexpr ItemField<ConstraintSettings> kItemFields[] = {
    Item(kItemLayer, &ConstraintSettings::layer, ConstraintSettings::kLayer),
    Item(kItemPen, &ConstraintSettings::pen, ConstraintSettings::kPen),
    Item(kItemLineType, &ConstraintSettings::lineType, ConstraintSettings::kLineType),
};

void ReadBack(void* data, Int16 dialogId)
{
    ReadBackItems(Data(data), dialogId, kItemFields);
}

// Constexpr because it is passed as a template argument below. The order is pen edit, pen picker,
// layer.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

// The null last slot is the one for owner-drawn items, which this dialog does not have.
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
    return RunSettingsEdit<kHandlers>(kConstraintSettingsDialogId, data, settings);
}
