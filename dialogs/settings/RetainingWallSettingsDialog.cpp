/*
 * Shows an ObstacleSettings record in a dialog and takes the edited values back on OK.
 * RunRetainingWallSettingsDialog passes the dialog data to RunSettingsEdit together with
 * kHandlers; Init fills the items from the record, Change keeps the pen items in step, and
 * ReadBack collects the items listed in kItemFields. The thickness takes another path: it arrives
 * in the dialog data rather than in the record and leaves through gAppData.
 */
#include "dialogs/settings/RetainingWallSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

// Item numbers of the dialog's layout, so they must match it; the gaps are items this code does
// not address.
enum : Int16 {
    kItemModeHeader = 4,
    kItemWallLabel = 6,
    kItemHeight = 9,
    kItemThickness = 11,
    kItemLeftAngle = 13,
    kItemRightAngle = 15,
    kItemResolution = 17,
    kItem3DLabel = 19,
    kItemPen3D = 22,
    kItemPen3DPicker = 23,
    kItemMaterial = 24,
    kItem2DLabel = 25,
    kItemPen2D = 28,
    kItemPen2DPicker = 29,
    kItemFill = 31,
    kItemLayer = 34,
    kItemIdLabel = 35,
    kItemId = 36,
};

constexpr Int32 kTitleEntry = 18;

// The handlers get the dialog data as an untyped pointer. The cast holds because kHandlers is run
// with a RetainingWallDialogData only.
RetainingWallDialogData& Data(void* data)
{
    return *static_cast<RetainingWallDialogData*>(data);
}

constexpr LinePenItems kLinePen = {{kItemPen2D, kItemPen2DPicker}, kItemFill};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

void Init(void* data, Int16 dialogId)
{
    RetainingWallDialogData& dialog = Data(data);
    const ObstacleSettings& record = *dialog.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemWallLabel, TQ_StrGeneral, 69);
    SetLocalizedItemText(dialogId, kItem3DLabel, TQ_StrGeneral, 72);
    SetLocalizedItemText(dialogId, kItem2DLabel, TQ_StrGeneral, 73);

    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemFill, APIUserControlType_Fill);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kItemThickness, dialog.thickness);
    DGSetItemValDouble(dialogId, kItemHeight, record.height);
    // The record keeps angles in radians and the items show degrees, so 0.7854 appears as about
    // 45. The AngleItem entries in kItemFields mark the same two items for the way back.
    DGSetItemValDouble(dialogId, kItemLeftAngle, record.leftAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemRightAngle, record.rightAngle * kRadiansToDegrees);
    // The UInt16 casts keep these values in 0 to 65535, so a short with its top bit set is not
    // shown as a negative number.
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.material));
    DGSetItemValLong(dialogId, kItemFill, UInt16(record.fill));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    // The fill's sample shows the pens it is drawn with from the start.
    SetLinePenItems(dialogId, kLinePen, UInt16(record.pen2D));
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);

    // Greyed here, the thickness and the resolution keep the values set above, and ReadBack still
    // reads both items.
    if (dialog.editing != 0) {
        DGDisableItem(dialogId, kItemThickness);
        DGDisableItem(dialogId, kItemResolution);
    }
}

// The fields the read-back takes by item.
constexpr ItemField<ObstacleSettings> kItemFields[] = {
    Item(kItemHeight, &ObstacleSettings::height, ObstacleSettings::kHeight),
    AngleItem(kItemLeftAngle, &ObstacleSettings::leftAngle, ObstacleSettings::kLeftAngle),
    AngleItem(kItemRightAngle, &ObstacleSettings::rightAngle, ObstacleSettings::kRightAngle),
    Item(kItemPen3D, &ObstacleSettings::pen3D, ObstacleSettings::kPen3D),
    Item(kItemResolution, &ObstacleSettings::resolution, ObstacleSettings::kResolution),
    Item(kItemMaterial, &ObstacleSettings::material, ObstacleSettings::kMaterial),
    Item(kItemPen2D, &ObstacleSettings::pen2D, ObstacleSettings::kPen2D),
    Item(kItemFill, &ObstacleSettings::fill, ObstacleSettings::kFill),
    Item(kItemLayer, &ObstacleSettings::layer, ObstacleSettings::kLayer),
    Item(kItemId, &ObstacleSettings::name, ObstacleSettings::kName),
};

// ReadBackItems fills the working record and copies the fields that changed into the edited one
// with their flags. The thickness is not in kItemFields, so data.changed tells nothing about it,
// and without gAppData the value is dropped.
void ReadBack(void* data, Int16 dialogId)
{
    // The thickness has no change flag: it is every wall's, stored at once.
    if (gAppData != nullptr)
        gAppData->generalSettings.retainingThickness = DGGetItemValDouble(dialogId, kItemThickness);
    ReadBackItems(Data(data), dialogId, kItemFields);
}

// The 2D pen goes through SetLinePenItems because the fill belongs to the same group in kLinePen;
// the 3D pen has no such partner and needs its own pair only.
void Change(void*, Int16 dialogId, Int16 item)
{
    // The picker too follows the number here.
    if (item == kItemPen2D || item == kItemPen2DPicker)
        SetLinePenItems(dialogId, kLinePen, DGGetItemValLong(dialogId, kItemPen2D));
    else
        FollowPenNumber(dialogId, item, {kPen3D});
}

constexpr PenLayerItems kPenLayer = {kItemPen3D, kItemPen3DPicker, kItemLayer};

// Passed to RunSettingsEdit as a template argument, which needs an object of static storage, hence
// a constant at namespace scope.
const DialogHandlers kHandlers = {390,
                                  608,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<RetainingWallDialogData, kPenLayer>,
                                  Change,
                                  LinePenItemsTrack<kLinePen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunRetainingWallSettingsDialog(RetainingWallDialogData& data, ObstacleSettings* settings,
                                    UInt8 editing)
{
    // Must be set before the run, because Init reads it to decide which items to grey.
    data.editing = editing;
    return RunSettingsEdit<kHandlers>(kRetainingWallSettingsDialogId, data, settings);
}
