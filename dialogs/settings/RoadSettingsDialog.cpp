/*
 * Shows a RoadSettings record in a dialog and takes the edited values back on OK. The items that
 * roads share with railways are described once in kItems and handled by the RoadLikeDialog.h
 * helpers; the code here adds the two extensions, the road type and the greying of items. Width
 * and type come in with the dialog data, not the record, and go out to the general settings.
 * RunRoadSettingsDialog sets the flags that Init and the shared read-back depend on, then starts
 * the run.
 */
#include "dialogs/settings/RoadSettingsDialog.h"

#include "UC.h"
#include "dialogs/settings/RoadLikeDialog.h"

namespace {

// Item numbers of the dialog's layout. The shared helpers know them only through kItems, so a
// renumbered item needs a change here alone.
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
// The order surface, cut, fill matters: ReadBackRoadLikeItems takes the materials by index 0, 1
// and 2.
constexpr LinkedMaterialItems kMaterials = {
    kItemMaterialLink, {kItemSurfaceMaterial, kItemCutMaterial, kItemFillMaterial}};
// Filled by position. The first twelve members are all Int16, so two swapped entries would still
// compile and the helpers would then read or label the wrong item.
constexpr RoadLikeItems kItems = {
    kItemModeHeader, kItemHighwayLabel,   kItemWidth,     kItemResolution, kItemSlopeLabel,
    kItemLeftLabel,  kItemExtensionLabel, kItemViewLabel, kItemIdLabel,    kItemId,
    kItemShow2D,     kItemLayer,          kSlopeAngles,   kMaterials,      kPen};

void Init(void* data, Int16 dialogId)
{
    RoadDialogData& dialog = Data(data);
    const RoadSettings& record = *dialog.settings;
    SetRoadLikeTexts(dialogId, kItems, kTitleEntry, 16);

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
    // Any nonzero value is shown as 1, the checked state.
    DGSetItemValLong(dialogId, kItemShow2D, UInt16(record.show2D) != 0 ? 1 : 0);
    SetPenItems(dialogId, kPen, UInt16(record.pen2D));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    // The type comes from the dialog data, since the record is not consulted for it.
    SetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3}, dialog.roadType);
    // RunRoadSettingsDialog does not fill typeEditable, so the caller sets it beforehand; left at
    // its default of 0, it greys all three radio buttons.
    if (dialog.typeEditable == 0)
        for (Int16 item : {kItemType1, kItemType2, kItemType3}) DGDisableItem(dialogId, item);

    // Sets the state that FollowRoadLikeChange later maintains. The read-back takes the pen only
    // while the 2D display is on, so a greyed pen leaves the record's pen alone.
    EnablePenItems(dialogId, kPen, record.show2D != 0);

    // Either condition is enough to grey the width, and the picture beside it changes along with
    // it.
    if (dialog.editingSelected != 0 || dialog.widthEditable == 0) {
        SetDialogItemImage(dialogId, kItemWidthPicture, kGreyWidthImage);
        DGDisableItem(dialogId, kItemWidth);
    } else {
        DGEnableItem(dialogId, kItemWidth);
    }
}

// The road's own fields the read-back takes by item: the items show the
// depths, and the extensions follow them.
constexpr ItemField<RoadSettings> kItemFields[] = {
    Item(kItemCutExtension, &RoadSettings::cutDepth, RoadSettings::kCutDepth),
    Item(kItemCutExtension, &RoadSettings::cutExtension, RoadSettings::kCutExtension),
    Item(kItemFillExtension, &RoadSettings::fillDepth, RoadSettings::kFillDepth),
    Item(kItemFillExtension, &RoadSettings::fillExtension, RoadSettings::kFillExtension),
};

// Each extension item is read twice, into the depth and into the extension. With a cut depth of
// 2.0 and a cut extension of 3.0 in the record, the item shows 2.0, and OK without an edit brings
// both to 2.0. The road type is kept in the dialog data even when there is no gAppData to store it
// in.
void ReadBack(void* data, Int16 dialogId)
{
    RoadDialogData& dialog = Data(data);
    ReadBackRoadLikeItems(dialog, dialogId, kItems);
    ReadBackItems(dialog, dialogId, kItemFields);
    dialog.roadType = GetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3});
    if (gAppData != nullptr) gAppData->generalSettings.roadDialogChoice = dialog.roadType;
}

// The shared helper looks at the linked materials first and stops there if they handled the item;
// otherwise it deals with the 2D display and the pen.
void Change(void*, Int16 dialogId, Int16 item)
{
    FollowRoadLikeChange(dialogId, item, kItems);
}

// Serves both the click and the track handler below, so the two work on the same pen and layer.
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
    // Both flags must stand before the run: Init greys the width by them, and the read-back stores
    // the width only when widthEditable is set.
    data.widthEditable = widthEditable ? 1 : 0;
    data.editingSelected = editingSelected ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kRoadSettingsDialogId, data, settings);
}
