/*
 * Shows one bridge record in a dialog and collects the confirmed values. Init fills the items and
 * greys the border sizes of a side without a border, and Change repeats that greying whenever a
 * border box is switched. ReadBack works from three field tables: the general one goes first,
 * since it holds the border boxes that decide whether the two size tables are taken as well. The
 * pen helpers share the item groups kLinePen and kPen3D, so filling, typing and picking all
 * address the same items.
 */
#include "dialogs/settings/BridgeSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog's layout; they have to match it. Left and right sides have the same
// four items each, with the right ones nine higher: the left border is 19, the right one 28.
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

// The 2D pen is grouped with the fill item because its colour also shows in the fill sample; the
// 3D pen below has no such link and is a plain number and picker pair.
constexpr LinePenItems kLinePen = {{kItemPen2D, kItemPen2DPicker}, kItemFill};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

void Init(void* data, Int16 dialogId)
{
    // The record pointer is followed without a check, so it must be set by the time Init runs.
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
    // A check box takes 0 or 1, so any other nonzero flag in the record is shown as 1.
    DGSetItemValLong(dialogId, kItemBorderLeft, record.sideWalkLeft != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemBorderRight, record.sideWalkRight != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemRailingLeft, record.railingLeft != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemRailingRight, record.railingRight != 0 ? 1 : 0);
    // Tie distance and gauge are filled whether or not the railway box is on, and neither Init nor
    // Change greys them. ReadBack takes them in the same way, so they keep their values for a
    // bridge without a railway.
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
    // These two pens only colour the sample. They have no item of their own and no entry in the
    // field tables.
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    // Only the off case is handled. Nothing in Init enables the sizes of a side that has its
    // border, so the dialog must open with them enabled.
    if (record.sideWalkLeft == 0)
        EnableItems(dialogId, {kItemBorderWidthLeft, kItemBorderThickLeft}, false);
    if (record.sideWalkRight == 0)
        EnableItems(dialogId, {kItemBorderWidthRight, kItemBorderThickRight}, false);
}

// The fields the read-back takes by item.
using B = BridgeSettings;
// Fields taken on every read-back. The four border sizes are left out on purpose: listed here,
// they would be taken even for a side whose border is off.
constexpr ItemField<B> kItemFields[] = {
    Item(kItemThickness, &B::thickness, B::kThickness),
    Item(kItemWidth, &B::roadWidth, B::kRoadWidth),
    CheckItem(kItemBorderLeft, &B::sideWalkLeft, B::kSideWalkLeft),
    CheckItem(kItemBorderRight, &B::sideWalkRight, B::kSideWalkRight),
    CheckItem(kItemRailingLeft, &B::railingLeft, B::kRailingLeft),
    CheckItem(kItemRailingRight, &B::railingRight, B::kRailingRight),
    Item(kItemPen3D, &B::pen3D, B::kPen3D),
    Item(kItemMaterial, &B::material, B::kMaterial),
    Item(kItemRoadMaterial, &B::roadMaterial, B::kRoadMaterial),
    Item(kItemSidewalkMaterial, &B::sideWalkMaterial, B::kSideWalkMaterial),
    Item(kItemPen2D, &B::pen2D, B::kPen2D),
    Item(kItemFill, &B::fill, B::kFill),
    Item(kItemLayer, &B::layer, B::kLayer),
    Item(kItemId, &B::name, B::kName),
    CheckItem(kItemRailway, &B::railway, B::kRailway),
    CheckItem(kItemDoubleTrack, &B::doubleTrack, B::kDoubleTrack),
    Item(kItemTieDistance, &B::tieDistance, B::kTieDistance),
    Item(kItemGauge, &B::trackGauge, B::kTrackGauge),
};
// Each side's border sizes, taken only while the side has its border.
constexpr ItemField<B> kLeftBorderFields[] = {
    Item(kItemBorderWidthLeft, &B::sideWalkWidthLeft, B::kSideWalkWidthLeft),
    Item(kItemBorderThickLeft, &B::sideWalkThickLeft, B::kSideWalkThickLeft),
};
// Mirrors the left table; a size added to one side belongs in the other too, and in the matching
// EnableItems calls of Init and Change.
constexpr ItemField<B> kRightBorderFields[] = {
    Item(kItemBorderWidthRight, &B::sideWalkWidthRight, B::kSideWalkWidthRight),
    Item(kItemBorderThickRight, &B::sideWalkThickRight, B::kSideWalkThickRight),
};

// The general table has to come first, because the tests at the end look at the border flags in
// the working copy. Both size tables are then read in any case, but taken only for a side with a
// border. With the left box off and the right one on, the right sizes are taken and the left ones
// in the record stay as they were.
void ReadBack(void* data, Int16 dialogId)
{
    BridgeDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    ReadItems(dialog, dialogId, kLeftBorderFields);
    ReadItems(dialog, dialogId, kRightBorderFields);
    if (dialog.working.sideWalkLeft != 0) TakeItems(dialog, kLeftBorderFields);
    if (dialog.working.sideWalkRight != 0) TakeItems(dialog, kRightBorderFields);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    // A border box greys or frees its own side's two sizes and leaves the numbers in them, so
    // switching it off and on again brings the same sizes back.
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
            // The 3D pen is tried only when FollowLinePen reports that the item was not its own.
            if (!FollowLinePen(dialogId, item, kLinePen)) FollowPenNumber(dialogId, item, {kPen3D});
            break;
    }
}

// The click handler is given the 3D pen with the layer; the 2D pen is not part of this group.
constexpr PenLayerItems kPenLayer = {kItemPen3D, kItemPen3DPicker, kItemLayer};

// The track handler gets both pen groups as template arguments, so a pen added to the dialog must
// be added there as well as in Init and Change.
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
