#include "dialogs/settings/BridgeSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemBridgeLabel = 6,
    kItemThickness = 10,
    kItemWidth = 12,
    kItemRailingLeft = 17,
    kItemBorderLeft = 19,
    kItemBorderThickLeft = 21,
    kItemBorderWidthLeft = 23,
    kItemRailingRight = 26,
    kItemBorderRight = 28,
    kItemBorderThickRight = 30,
    kItemBorderWidthRight = 32,
    kItem3DLabel = 33,
    kItemPen3D = 36,
    kItemPen3DPicker = 37,
    kItemMaterial = 40,
    kItemRoadMaterial = 42,
    kItemSidewalkMaterial = 44,
    kItem2DLabel = 45,
    kItemPen2D = 48,
    kItemPen2DPicker = 49,
    kItemFill = 51,
    kItemRailway = 55,
    kItemDoubleTrack = 57,
    kItemTieDistance = 59,
    kItemGauge = 61,
    kItemLayer = 64,
    kItemIdLabel = 65,
    kItemId = 66,
};

constexpr Int32 kTitleEntry = 32;

BridgeDialogData& Data(void* data)
{
    return *static_cast<BridgeDialogData*>(data);
}

Int16 Value(Int16 dialogId, Int16 item)
{
    return Int16(DGGetItemValLong(dialogId, item));
}

constexpr LinePenItems kLinePen = {{kItemPen2D, kItemPen2DPicker}, kItemFill};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

void Init(void* data, Int16 dialogId)
{
    const BridgeSettings& record = *Data(data).settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemBridgeLabel, TQ_StrDialogTexts, 38);
    SetLocalizedItemText(dialogId, kItem3DLabel, TQ_StrGeneral, 72);
    SetLocalizedItemText(dialogId, kItem2DLabel, TQ_StrGeneral, 73);

    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemRoadMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemSidewalkMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemFill, APIUserControlType_Fill);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kItemThickness, record.thickness);
    DGSetItemValDouble(dialogId, kItemWidth, record.roadWidth);
    DGSetItemValDouble(dialogId, kItemBorderWidthLeft, record.sideWalkWidthLeft);
    DGSetItemValDouble(dialogId, kItemBorderThickLeft, record.sideWalkThickLeft);
    DGSetItemValDouble(dialogId, kItemBorderWidthRight, record.sideWalkWidthRight);
    DGSetItemValDouble(dialogId, kItemBorderThickRight, record.sideWalkThickRight);
    DGSetItemValLong(dialogId, kItemBorderLeft, record.sideWalkLeft != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemBorderRight, record.sideWalkRight != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemRailingLeft, record.railingLeft != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemRailingRight, record.railingRight != 0 ? 1 : 0);
    DGSetItemValDouble(dialogId, kItemTieDistance, record.tieDistance);
    DGSetItemValDouble(dialogId, kItemGauge, record.trackGauge);
    DGSetItemValLong(dialogId, kItemRailway, record.railway != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemDoubleTrack, record.doubleTrack != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.material));
    DGSetItemValLong(dialogId, kItemRoadMaterial, UInt16(record.roadMaterial));
    DGSetItemValLong(dialogId, kItemSidewalkMaterial, UInt16(record.sideWalkMaterial));
    DGSetItemValLong(dialogId, kItemFill, UInt16(record.fill));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    SetLinePenItems(dialogId, kLinePen, UInt16(record.pen2D));
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    if (record.sideWalkLeft == 0)
        EnableItems(dialogId, {kItemBorderWidthLeft, kItemBorderThickLeft}, false);
    if (record.sideWalkRight == 0)
        EnableItems(dialogId, {kItemBorderWidthRight, kItemBorderThickRight}, false);
}

void ReadBack(void* data, Int16 dialogId)
{
    BridgeDialogData& dialog = Data(data);
    BridgeSettings& record = *dialog.settings;
    BridgeSettings& work = dialog.working;
    work.thickness = DGGetItemValDouble(dialogId, kItemThickness);
    work.roadWidth = DGGetItemValDouble(dialogId, kItemWidth);
    work.sideWalkLeft = Int16(DGGetItemValLong(dialogId, kItemBorderLeft) != 0 ? 1 : 0);
    work.sideWalkRight = Int16(DGGetItemValLong(dialogId, kItemBorderRight) != 0 ? 1 : 0);
    work.railingLeft = Int16(DGGetItemValLong(dialogId, kItemRailingLeft) != 0 ? 1 : 0);
    work.railingRight = Int16(DGGetItemValLong(dialogId, kItemRailingRight) != 0 ? 1 : 0);
    work.pen3D = Value(dialogId, kItemPen3D);
    work.material = Value(dialogId, kItemMaterial);
    work.roadMaterial = Value(dialogId, kItemRoadMaterial);
    work.sideWalkMaterial = Value(dialogId, kItemSidewalkMaterial);
    work.pen2D = Value(dialogId, kItemPen2D);
    work.fill = Value(dialogId, kItemFill);
    work.layer = DGGetItemValLong(dialogId, kItemLayer);
    work.name = GetItemString(dialogId, kItemId);
    work.railway = Int16(DGGetItemValLong(dialogId, kItemRailway) != 0 ? 1 : 0);
    work.doubleTrack = Int16(DGGetItemValLong(dialogId, kItemDoubleTrack) != 0 ? 1 : 0);
    work.tieDistance = DGGetItemValDouble(dialogId, kItemTieDistance);
    work.trackGauge = DGGetItemValDouble(dialogId, kItemGauge);
    work.sideWalkWidthLeft = DGGetItemValDouble(dialogId, kItemBorderWidthLeft);
    work.sideWalkThickLeft = DGGetItemValDouble(dialogId, kItemBorderThickLeft);
    work.sideWalkWidthRight = DGGetItemValDouble(dialogId, kItemBorderWidthRight);
    work.sideWalkThickRight = DGGetItemValDouble(dialogId, kItemBorderThickRight);

    TakeFlaggedDouble(dialog, record.thickness, work.thickness, BridgeSettings::kThickness);
    TakeFlaggedDouble(dialog, record.roadWidth, work.roadWidth, BridgeSettings::kRoadWidth);
    TakeFlagged(dialog, record.pen3D, work.pen3D, BridgeSettings::kPen3D);
    TakeFlagged(dialog, record.material, work.material, BridgeSettings::kMaterial);
    TakeFlagged(dialog, record.roadMaterial, work.roadMaterial, BridgeSettings::kRoadMaterial);
    TakeFlagged(dialog, record.sideWalkMaterial, work.sideWalkMaterial,
                BridgeSettings::kSideWalkMaterial);
    TakeFlagged(dialog, record.pen2D, work.pen2D, BridgeSettings::kPen2D);
    TakeFlagged(dialog, record.fill, work.fill, BridgeSettings::kFill);
    TakeFlagged(dialog, record.layer, work.layer, BridgeSettings::kLayer);
    TakeFlaggedText(dialog, record.name, work.name, BridgeSettings::kName);
    TakeFlagged(dialog, record.sideWalkLeft, work.sideWalkLeft, BridgeSettings::kSideWalkLeft);
    TakeFlagged(dialog, record.sideWalkRight, work.sideWalkRight, BridgeSettings::kSideWalkRight);
    TakeFlagged(dialog, record.railingLeft, work.railingLeft, BridgeSettings::kRailingLeft);
    TakeFlagged(dialog, record.railingRight, work.railingRight, BridgeSettings::kRailingRight);
    TakeFlaggedDouble(dialog, record.tieDistance, work.tieDistance, BridgeSettings::kTieDistance);
    TakeFlaggedDouble(dialog, record.trackGauge, work.trackGauge, BridgeSettings::kTrackGauge);
    TakeFlagged(dialog, record.railway, work.railway, BridgeSettings::kRailway);
    TakeFlagged(dialog, record.doubleTrack, work.doubleTrack, BridgeSettings::kDoubleTrack);
    // A side without its border keeps the border's stored sizes.
    if (work.sideWalkLeft != 0) {
        TakeFlaggedDouble(dialog, record.sideWalkWidthLeft, work.sideWalkWidthLeft,
                          BridgeSettings::kSideWalkWidthLeft);
        TakeFlaggedDouble(dialog, record.sideWalkThickLeft, work.sideWalkThickLeft,
                          BridgeSettings::kSideWalkThickLeft);
    }
    if (work.sideWalkRight != 0) {
        TakeFlaggedDouble(dialog, record.sideWalkWidthRight, work.sideWalkWidthRight,
                          BridgeSettings::kSideWalkWidthRight);
        TakeFlaggedDouble(dialog, record.sideWalkThickRight, work.sideWalkThickRight,
                          BridgeSettings::kSideWalkThickRight);
    }
}

void Change(void*, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemBorderLeft:
            EnableItems(dialogId, {kItemBorderWidthLeft, kItemBorderThickLeft},
                        DGGetItemValLong(dialogId, kItemBorderLeft) != 0);
            break;
        case kItemBorderRight:
            EnableItems(dialogId, {kItemBorderWidthRight, kItemBorderThickRight},
                        DGGetItemValLong(dialogId, kItemBorderRight) != 0);
            break;
        default:
            if (!FollowLinePen(dialogId, item, kLinePen)) FollowPenNumber(dialogId, item, {kPen3D});
            break;
    }
}

constexpr PenLayerItems kPenLayer = {kItemPen3D, kItemPen3DPicker, kItemLayer};

const DialogHandlers kHandlers = {760,
                                  610,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<BridgeDialogData, kPenLayer>,
                                  Change,
                                  LinePenItemsTrack<kLinePen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunBridgeSettingsDialog(BridgeDialogData& data, BridgeSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kBridgeSettingsDialogId, data, settings);
}
