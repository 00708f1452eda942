#include "dialogs/settings/RoadSettingsDialog.h"

#include "UC.h"
#include "dialogs/settings/PenLayerItems.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemHighwayLabel = 6,
    kItemWidthPicture = 8,
    kItemWidth = 9,
    kItemResolution = 12,
    kItemSlopeLabel = 13,
    kItemLeftLabel = 15,
    kItemLeftCut = 16,
    kItemRightCut = 18,
    kItemLeftFill = 19,
    kItemRightFill = 21,
    kItemExtensionLabel = 22,
    kItemCutExtension = 25,
    kItemFillExtension = 27,
    kItemViewLabel = 28,
    kItemSurfaceMaterial = 31,
    kItemCutMaterial = 32,
    kItemFillMaterial = 33,
    kItemMaterialLink = 34,
    kItemShow2D = 36,
    kItemPen = 38,
    kItemPenPicker = 39,
    kItemLayer = 42,
    kItemIdLabel = 43,
    kItemId = 44,
    kItemType1 = 46,
    kItemType2 = 47,
    kItemType3 = 48,
};

constexpr Int32 kTitleEntry = 11;
constexpr Int16 kGreyWidthImage = 32641;

RoadDialogData& Data(void* data)
{
    return *static_cast<RoadDialogData*>(data);
}

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
constexpr SlopeAngleItems kSlopeAngles = {kItemLeftCut, kItemRightCut, kItemLeftFill,
                                          kItemRightFill};
constexpr LinkedMaterialItems kMaterials = {
    kItemMaterialLink, {kItemSurfaceMaterial, kItemCutMaterial, kItemFillMaterial}};

void Init(void* data, Int16 dialogId)
{
    RoadDialogData& dialog = Data(data);
    const RoadSettings& record = *dialog.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemHighwayLabel, TQ_StrDialogTexts, 16);
    SetLocalizedItemText(dialogId, kItemSlopeLabel, TQ_StrGeneral, 63);
    SetLocalizedItemText(dialogId, kItemLeftLabel, TQ_StrDialogTexts, 17);
    SetLocalizedItemText(dialogId, kItemExtensionLabel, TQ_StrGeneral, 64);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);

    RegisterUserControl(dialogId, kItemSurfaceMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemFillMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemCutMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);

    DGSetItemValDouble(dialogId, kItemWidth, dialog.width);
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    SetSlopeAngleItems(dialogId, kSlopeAngles, record);
    // The depth is the value shown where the two copies differ.
    DGSetItemValDouble(dialogId, kItemCutExtension, record.cutDepth);
    DGSetItemValDouble(dialogId, kItemFillExtension, record.fillDepth);
    DGSetItemValLong(dialogId, kItemSurfaceMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemCutMaterial, UInt16(record.cutMaterial));
    DGSetItemValLong(dialogId, kItemFillMaterial, UInt16(record.fillMaterial));
    DGSetItemValLong(dialogId, kItemShow2D, UInt16(record.show2D) != 0 ? 1 : 0);
    SetPenItems(dialogId, kPen, UInt16(record.pen2D));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    SetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3}, dialog.roadType);
    if (dialog.typeEditable == 0)
        for (Int16 item : {kItemType1, kItemType2, kItemType3}) DGDisableItem(dialogId, item);

    EnablePenItems(dialogId, kPen, record.show2D != 0);

    if (dialog.editingSelected != 0 || dialog.widthEditable == 0) {
        SetDialogItemImage(dialogId, kItemWidthPicture, kGreyWidthImage);
        DGDisableItem(dialogId, kItemWidth);
    } else {
        DGEnableItem(dialogId, kItemWidth);
    }
}

void ReadBack(void* data, Int16 dialogId)
{
    RoadDialogData& dialog = Data(data);
    RoadSettings& record = *dialog.settings;
    RoadSettings& work = dialog.working;
    if (dialog.widthEditable != 0 && gAppData != nullptr) {
        dialog.width = DGGetItemValDouble(dialogId, kItemWidth);
        gAppData->generalSettings.roadWidth = dialog.width;
    }
    work.resolution = Int16(DGGetItemValLong(dialogId, kItemResolution));
    GetSlopeAngleItems(dialogId, kSlopeAngles, work);
    work.cutExtension = work.cutDepth = DGGetItemValDouble(dialogId, kItemCutExtension);
    work.fillExtension = work.fillDepth = DGGetItemValDouble(dialogId, kItemFillExtension);
    work.surfaceMaterial = Int16(DGGetItemValLong(dialogId, kItemSurfaceMaterial));
    work.fillMaterial = Int16(DGGetItemValLong(dialogId, kItemFillMaterial));
    work.cutMaterial = Int16(DGGetItemValLong(dialogId, kItemCutMaterial));
    work.show2D = Int16(DGGetItemValLong(dialogId, kItemShow2D));
    work.layer = DGGetItemValLong(dialogId, kItemLayer);
    work.name = GetItemString(dialogId, kItemId);
    const bool penShown = work.show2D != 0;
    if (penShown) work.pen2D = Int16(DGGetItemValLong(dialogId, kItemPen));

    dialog.roadType = GetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3});
    if (gAppData != nullptr) gAppData->generalSettings.roadDialogChoice = dialog.roadType;

    TakeFlagged(dialog, record.resolution, work.resolution, RoadSettings::kResolution);
    TakeFlaggedDouble(dialog, record.leftCutAngle, work.leftCutAngle, RoadSettings::kLeftCutAngle);
    TakeFlaggedDouble(dialog, record.rightCutAngle, work.rightCutAngle,
                      RoadSettings::kRightCutAngle);
    TakeFlaggedDouble(dialog, record.leftFillAngle, work.leftFillAngle,
                      RoadSettings::kLeftFillAngle);
    TakeFlaggedDouble(dialog, record.rightFillAngle, work.rightFillAngle,
                      RoadSettings::kRightFillAngle);
    TakeFlaggedDouble(dialog, record.cutExtension, work.cutExtension, RoadSettings::kCutExtension);
    TakeFlaggedDouble(dialog, record.fillExtension, work.fillExtension,
                      RoadSettings::kFillExtension);
    TakeFlaggedDouble(dialog, record.cutDepth, work.cutDepth, RoadSettings::kCutDepth);
    TakeFlaggedDouble(dialog, record.fillDepth, work.fillDepth, RoadSettings::kFillDepth);
    TakeFlagged(dialog, record.surfaceMaterial, work.surfaceMaterial,
                RoadSettings::kSurfaceMaterial);
    TakeFlagged(dialog, record.fillMaterial, work.fillMaterial, RoadSettings::kFillMaterial);
    TakeFlagged(dialog, record.cutMaterial, work.cutMaterial, RoadSettings::kCutMaterial);
    TakeFlagged(dialog, record.show2D, work.show2D, RoadSettings::kShow2D);
    TakeFlagged(dialog, record.layer, work.layer, RoadSettings::kLayer);
    TakeFlaggedText(dialog, record.name, work.name, RoadSettings::kName);
    if (penShown) TakeFlagged(dialog, record.pen2D, work.pen2D, RoadSettings::kPen2D);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    if (FollowLinkedMaterials(dialogId, item, kMaterials)) return;
    if (item == kItemShow2D)
        EnablePenItems(dialogId, kPen, DGGetItemValLong(dialogId, kItemShow2D) != 0);
    FollowPenNumber(dialogId, item, {kPen});
}

constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  530,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<RoadDialogData, kPenLayer>,
                                  Change,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

bool RunRoadSettingsDialog(RoadDialogData& data, RoadSettings* settings, bool widthEditable,
                           bool editingSelected)
{
    data.widthEditable = widthEditable ? 1 : 0;
    data.editingSelected = editingSelected ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kRoadSettingsDialogId, data, settings);
}
