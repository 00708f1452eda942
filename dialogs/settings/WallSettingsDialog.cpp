/*
 * Shows a wall record in a settings dialog and takes the confirmed values back with their change
 * flags. Most fields travel through one table that links dialog items to record members; the side
 * of the path is a radio group in the dialog but a word in the record, so it is converted by hand
 * in both directions. While the dialog is open, shared handlers keep the pen numbers and pen
 * pickers in step, and the 2D pen is tied to the fill item as well.
 */
#include "dialogs/settings/WallSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemWallLabel = 6,
    kItemHeight = 9,
    kItemThickness = 11,
    kItemLeft = 12,
    kItemMiddle = 13,
    kItemRight = 14,
    kItemResolution = 16,
    kItem3DLabel = 17,
    kItemPen3D = 20,
    kItemPen3DPicker = 21,
    kItemMaterial = 22,
    kItem2DLabel = 23,
    kItemPen2D = 26,
    kItemPen2DPicker = 27,
    kItemFill = 29,
    kItemLayer = 32,
    kItemIdLabel = 33,
    kItemId = 34,
};

constexpr Int32 kTitleEntry = 13;

WallDialogData& Data(void* data)
{
    return *static_cast<WallDialogData*>(data);
}

// The 2D pen is grouped with the fill item, while the 3D pen below is a plain pair of number and
// picker. This is why Change and the tracking handler treat the two pens differently.
constexpr LinePenItems kLinePen = {{kItemPen2D, kItemPen2DPicker}, kItemFill};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

void Init(void* data, Int16 dialogId)
{
    const WallSettings& record = *Data(data).settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemWallLabel, TQ_StrDialogTexts, 14);
    SetLocalizedItemText(dialogId, kItem3DLabel, TQ_StrGeneral, 72);
    SetLocalizedItemText(dialogId, kItem2DLabel, TQ_StrGeneral, 73);

    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemFill, APIUserControlType_Fill);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kItemHeight, record.height);
    DGSetItemValDouble(dialogId, kItemThickness, record.thickness);
    // The UInt16 conversion makes a stored negative value appear as its unsigned 16-bit
    // equivalent, so -1 would be passed on as 65535.
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.material));
    DGSetItemValLong(dialogId, kItemFill, UInt16(record.fill));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);

    // Middle is the fallback: an empty or unknown position selects it, and just the exact words
    // "left" and "right" choose another radio. TextsDiffer answers false for a match, hence the
    // negation.
    Int16 radio = kItemMiddle;
    if (!TextsDiffer(record.position, TQ_String("left")))
        radio = kItemLeft;
    else if (!TextsDiffer(record.position, TQ_String("right")))
        radio = kItemRight;
    DGSetItemValLong(dialogId, radio, 1);

    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    SetLinePenItems(dialogId, kLinePen, UInt16(record.pen2D));
    // Both samples belong to the fill item, one for the fill pen and one for its background pen.
    // Neither pen has an entry in kItemFields, so they are shown here but not read back by that
    // table.
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
}

// The fields the read-back takes by item; the side of the path is a radio
// group of its own.
constexpr ItemField<WallSettings> kItemFields[] = {
    Item(kItemHeight, &WallSettings::height, WallSettings::kHeight),
    Item(kItemThickness, &WallSettings::thickness, WallSettings::kThickness),
    Item(kItemResolution, &WallSettings::resolution, WallSettings::kResolution),
    Item(kItemPen3D, &WallSettings::pen3D, WallSettings::kPen3D),
    Item(kItemMaterial, &WallSettings::material, WallSettings::kMaterial),
    Item(kItemPen2D, &WallSettings::pen2D, WallSettings::kPen2D),
    Item(kItemFill, &WallSettings::fill, WallSettings::kFill),
    Item(kItemLayer, &WallSettings::layer, WallSettings::kLayer),
    Item(kItemId, &WallSettings::name, WallSettings::kName),
};

// The table covers the plain items, then the radio group is turned back into one of three words.
// These must stay spelled as Init compares them, or a saved side would reopen as middle. The
// position has its own transfer because it is not in the table.
void ReadBack(void* data, Int16 dialogId)
{
    WallDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    WallSettings& work = dialog.working;
    if (DGGetItemValLong(dialogId, kItemLeft) != 0)
        work.position.AssignAnsi("left");
    else if (DGGetItemValLong(dialogId, kItemRight) != 0)
        work.position.AssignAnsi("right");
    else
        work.position.AssignAnsi("middle");
    TakeFlaggedText(dialog, dialog.settings->position, work.position, WallSettings::kPosition);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    // The 2D pen with its fill is tried first; the 3D pen is looked at only if that call did not
    // handle the item.
    if (!FollowLinePenNumber(dialogId, item, kLinePen)) FollowPenNumber(dialogId, item, {kPen3D});
}

constexpr PenLayerItems kPenLayer = {kItemPen2D, kItemPen2DPicker, kItemLayer};

// Click and tracking come from shared templates set up with this dialog's item numbers. The last
// slot is null because no item is drawn by the dialog itself.
const DialogHandlers kHandlers = {390,
                                  555,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<WallDialogData, kPenLayer>,
                                  Change,
                                  LinePenItemsTrack<kLinePen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunWallSettingsDialog(WallDialogData& data, WallSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kWallSettingsDialogId, data, settings);
}
