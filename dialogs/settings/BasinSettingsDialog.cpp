/*
 * Shows one basin record in a dialog and collects the confirmed values. Init fills the items from
 * the record, Change and Track keep a pen's number and its picker equal while the dialog is open,
 * and ReadBack goes through a field table to gather the result. Between Init and ReadBack the
 * edited pens live in the dialog items alone. The two halves of a pen must stay in step, because
 * the table names the number item and not the picker.
 */
#include "dialogs/settings/BasinSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog's layout; a renumbered item there must be renumbered here too. Each
// pen takes two entries, the number and its picker.
enum : Int16 {
    kItemModeHeader = 4,
    kItemBasinLabel = 6,
    kItemPen3D = 9,
    kItemPen3DPicker = 10,
    kItemMaterial = 12,
    kItemViewLabel = 13,
    kItemPen2D = 16,
    kItemPen2DPicker = 17,
    kItemLineType = 19,
    kItemFill = 21,
    kItemShowFill = 22,
    kItemBackgroundPen = 24,
    kItemBackgroundPicker = 25,
    kItemFillPen = 27,
    kItemFillPenPicker = 28,
    kItemLayer = 31,
    kItemIdLabel = 32,
    kItemId = 33,
};

constexpr Int32 kTitleEntry = 17;

BasinDialogData& Data(void* data)
{
    return *static_cast<BasinDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    // The record pointer is followed without a check, so it must be set by the time Init runs.
    const BasinSettings& record = *Data(data).settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemBasinLabel, TQ_StrGeneral, 77);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 73);

    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemFill, APIUserControlType_Fill);
    RegisterUserControl(dialogId, kItemBackgroundPicker, APIUserControlType_BackgroundPen);
    RegisterUserControl(dialogId, kItemFillPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    // The UInt16 casts hand an index over as 0 to 65535, so the bits of a 16-bit -1 would arrive
    // as 65535 and not as a negative number.
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.material));
    DGSetItemValLong(dialogId, kItemLineType, record.lineType);
    DGSetItemValLong(dialogId, kItemFill, UInt16(record.fill));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemShowFill, record.showFill != 0 ? 1 : 0);
    // Number and picker start from the same field, which gives Follow an equal pair to keep.
    for (Int16 item : {kItemPen3D, kItemPen3DPicker})
        DGSetItemValLong(dialogId, item, UInt16(record.pen3D));
    for (Int16 item : {kItemPen2D, kItemPen2DPicker})
        DGSetItemValLong(dialogId, item, UInt16(record.pen2D));
    for (Int16 item : {kItemFillPen, kItemFillPenPicker})
        DGSetItemValLong(dialogId, item, UInt16(record.fillPen));
    for (Int16 item : {kItemBackgroundPen, kItemBackgroundPicker})
        DGSetItemValLong(dialogId, item, UInt16(record.fillBackgroundPen));
    // The one fill item shows three pens, each in its own slot. Init colours all three; later
    // Follow recolours only the slot of the pen that changed.
    SetPenColorSample(dialogId, kItemFill, record.pen2D, kPenSampleLine);
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
}

// The fields the read-back takes by item.
constexpr ItemField<BasinSettings> kItemFields[] = {
    Item(kItemPen3D, &BasinSettings::pen3D, BasinSettings::kPen3D),
    Item(kItemMaterial, &BasinSettings::material, BasinSettings::kMaterial),
    Item(kItemPen2D, &BasinSettings::pen2D, BasinSettings::kPen2D),
    Item(kItemFill, &BasinSettings::fill, BasinSettings::kFill),
    Item(kItemFillPen, &BasinSettings::fillPen, BasinSettings::kFillPen),
    Item(kItemBackgroundPen, &BasinSettings::fillBackgroundPen, BasinSettings::kFillBackgroundPen),
    Item(kItemLayer, &BasinSettings::layer, BasinSettings::kLayer),
    Item(kItemLineType, &BasinSettings::lineType, BasinSettings::kLineType),
    CheckItem(kItemShowFill, &BasinSettings::showFill, BasinSettings::kShowFill),
    Item(kItemId, &BasinSettings::name, BasinSettings::kName),
};

void ReadBack(void* data, Int16 dialogId)
{
    // A colour picked in item 10 gets into pen3D only because Track has already copied it to item
    // 9, the one the table reads.
    ReadBackItems(Data(data), dialogId, kItemFields);
}

// A pen number and its picker, and the slot of the fill sample it colours
// (-1 none).
struct PenPair {
    Int16 number;
    Int16 picker;
    Int16 slot;
};
constexpr PenPair kPens[] = {{kItemPen3D, kItemPen3DPicker, -1},
                             {kItemPen2D, kItemPen2DPicker, kPenSampleLine},
                             {kItemBackgroundPen, kItemBackgroundPicker, kPenSampleBackground},
                             {kItemFillPen, kItemFillPenPicker, kPenSampleFill}};

// Copies the value of the changed item to its partner; fromNumber tells which side changed. With
// true, 5 entered in item 16 goes to picker 17 and recolours the line slot; with false, a pick in
// item 17 goes to item 16. An item outside kPens matches no pair, so nothing happens.
void Follow(Int16 dialogId, Int16 item, bool fromNumber)
{
    for (const PenPair& pair : kPens) {
        if (item != (fromNumber ? pair.number : pair.picker)) continue;
        const Int32 value = DGGetItemValLong(dialogId, item);
        DGSetItemValLong(dialogId, fromNumber ? pair.picker : pair.number, value);
        if (pair.slot >= 0) SetPenColorSample(dialogId, kItemFill, Int16(value), pair.slot);
    }
}

void Change(void*, Int16 dialogId, Int16 item)
{
    Follow(dialogId, item, true);
}

void Track(void*, Int16 dialogId, Int16 item)
{
    Follow(dialogId, item, false);
}

constexpr PenLayerItems kPenLayer = {kItemPen3D, kItemPen3DPicker, kItemLayer};

// Width and height come first, then the handlers by position: init, read back, click, change,
// track. Change and Track have the same signature, so swapping them would compile but make Follow
// look on the wrong side of each pair.
const DialogHandlers kHandlers = {
    350, 529, Init, ReadBack, PenLayerClick<BasinDialogData, kPenLayer>, Change, Track, nullptr};

}  // namespace

bool RunBasinSettingsDialog(BasinDialogData& data, BasinSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kBasinSettingsDialogId, data, settings);
}
