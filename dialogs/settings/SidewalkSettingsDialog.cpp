/*
 * Shows a SideWalkSettings record in a dialog and takes the edited values back on OK. Init fills
 * the items, Change keeps the linked materials and the pen pairs in step while the dialog is open,
 * and ReadBack collects the items through kItemFields. Two fields have no item of their own: the
 * cut material is taken from the fill material's item, and the 2D display is set to on.
 */
#include "dialogs/settings/SidewalkSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog's layout, which they must match.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemModeHeader = 4,
    kItemSidewalkLabel = 6,
    kItemWidth = 9,
    kItemThickness = 11,
    kItemResolution = 13,
    kItemViewLabel = 14,
    kItemSurfaceMaterial = 17,
    kItemFillMaterial = 19,
    kItemMaterialLink = 20,
    kItemPen2D = 24,
    kItemPen2DPicker = 25,
    kItemPen3D = 27,
    kItemPen3DPicker = 28,
    kItemLayer = 31,
    kItemIdLabel = 32,
    kItemId = 33,
};

constexpr Int32 kTitleEntry = 16;

constexpr PenItems kPen2D = {kItemPen2D, kItemPen2DPicker};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

SidewalkDialogData& Data(void* data)
{
    return *static_cast<SidewalkDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    // The items are filled from the edited record itself; the working copy comes into play at the
    // read-back.
    const SideWalkSettings& record = *Data(data).settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemSidewalkLabel, TQ_StrDialogTexts, 15);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);

    RegisterUserControl(dialogId, kItemSurfaceMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemFillMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);

    // The record holds the sidewalk's width in length2, and kItemFields writes it back there.
    DGSetItemValDouble(dialogId, kItemWidth, record.length2);
    DGSetItemValDouble(dialogId, kItemThickness, record.thickness);
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemSurfaceMaterial, UInt16(record.surfaceMaterial));
    // Only the fill material is shown. If the record holds 7 for fill and 9 for cut, the item
    // shows 7, and OK gives both fields 7.
    DGSetItemValLong(dialogId, kItemFillMaterial, UInt16(record.fillMaterial));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    SetPenItems(dialogId, kPen2D, UInt16(record.pen2D));
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
}

// The fields the read-back takes by item; one material for cut and fill.
using W = SideWalkSettings;
constexpr ItemField<W> kItemFields[] = {
    Item(kItemWidth, &W::length2, W::kLength2),
    Item(kItemThickness, &W::thickness, W::kThickness),
    Item(kItemResolution, &W::resolution, W::kResolution),
    Item(kItemSurfaceMaterial, &W::surfaceMaterial, W::kSurfaceMaterial),
    Item(kItemFillMaterial, &W::fillMaterial, W::kFillMaterial),
    Item(kItemFillMaterial, &W::cutMaterial, W::kCutMaterial),
    Item(kItemPen2D, &W::pen2D, W::kPen2D),
    Item(kItemPen3D, &W::pen3D, W::kPen3D),
    Item(kItemId, &W::name, W::kName),
    Item(kItemLayer, &W::layer, W::kLayer),
};

// The 2D display has no item, so it cannot go through kItemFields. It is set to 1 in the working
// record and passed to TakeFlagged by hand, which lets the change flags cover it like the other
// fields.
void ReadBack(void* data, Int16 dialogId)
{
    SidewalkDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    dialog.working.show2D = 1;
    TakeFlagged(dialog, dialog.settings->show2D, dialog.working.show2D, W::kShow2D);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    // A pen number typed by the user falls to the default case, which is given both pen pairs.
    switch (item) {
        case kItemSurfaceMaterial:
            // While the link is on, the fill material's item is greyed and has to follow the
            // surface material from here.
            if (DGGetItemValLong(dialogId, kItemMaterialLink) == 1)
                DGSetItemValLong(dialogId, kItemFillMaterial,
                                 DGGetItemValLong(dialogId, kItemSurfaceMaterial));
            break;
        case kItemMaterialLink:
            // Switching the link on copies the surface material at once, then greys the fill item.
            // With surface 12 and fill 30 the fill becomes 12; switching the link off enables the
            // item again but leaves 12 in it, as the 30 is not kept anywhere.
            if (DGGetItemValLong(dialogId, kItemMaterialLink) == 1) {
                DGSetItemValLong(dialogId, kItemFillMaterial,
                                 DGGetItemValLong(dialogId, kItemSurfaceMaterial));
                DGDisableItem(dialogId, kItemFillMaterial);
            } else {
                DGEnableItem(dialogId, kItemFillMaterial);
            }
            break;
        default:
            FollowPenNumber(dialogId, item, {kPen2D, kPen3D});
            break;
    }
}

// Just the 2D pen is paired with the layer for the click handler; the track handler below is given
// both pens.
constexpr PenLayerItems kPenLayer = {kItemPen2D, kItemPen2DPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  445,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<SidewalkDialogData, kPenLayer>,
                                  Change,
                                  PenItemsTrack<kPen2D, kPen3D>,
                                  nullptr};

}  // namespace

bool RunSidewalkSettingsDialog(SidewalkDialogData& data, SideWalkSettings* settings)
{
    // Nothing has to be prepared in data here, since the handlers use no fields beyond those of
    // SettingsDialogData.
    return RunSettingsEdit<kHandlers>(kSidewalkSettingsDialogId, data, settings);
}
