/*
 * Edits railway settings on top of the item handling shared with road-like dialogs. Init shows
 * width, gauge, tie distance and type from the dialog data and the rest from the record, then
 * disables items according to the caller's flags. ReadBack takes the shared items first, then the
 * railway's own, and skips gauge and tie distance when they were disabled. The flags must not
 * change while the dialog is open, since Init and ReadBack both derive from them which items are
 * editable.
 */
#include "dialogs/settings/RailwaySettingsDialog.h"

#include "UC.h"
#include "dialogs/settings/RoadLikeDialog.h"

namespace {

// Item numbers of the dialog resource, which must match it.
enum : Int16 {
    kItemModeHeader = 4,
    kItemRailwayLabel = 6,
    kItemWidthPicture = 8,
    kItemWidth = 9,
    kItemGauge = 11,
    kItemTieDistance = 13,
    kItemResolution = 16,
    kItemSlopeLabel = 17,
    kItemLeftLabel = 19,
    kItemLeftCut = 20,
    kItemRightCut = 22,
    kItemLeftFill = 23,
    kItemRightFill = 25,
    kItemExtensionLabel = 26,
    kItemCutExtension = 29,
    kItemFillExtension = 31,
    kItemViewLabel = 32,
    kItemRailMaterial = 35,
    kItemTieMaterial = 36,
    kItemSurfaceMaterial = 37,
    kItemCutMaterial = 38,
    kItemFillMaterial = 39,
    kItemMaterialLink = 40,
    kItemShow2D = 42,
    kItemPen = 44,
    kItemPenPicker = 45,
    kItemLayer = 48,
    kItemIdLabel = 49,
    kItemId = 50,
    kItemType1 = 52,
    kItemType2 = 53,
    kItemType3 = 54,
    kItemFirstTrack = 57,
    kItemSecondTrack = 59,
    kItemLevelCrossing = 61,
};

constexpr Int32 kTitleEntry = 33;
constexpr Int16 kGreyWidthImage = 32723;

RailwayDialogData& Data(void* data)
{
    return *static_cast<RailwayDialogData*>(data);
}

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
// Left cut, right cut, left fill, right fill: the order is positional, and a swap would still
// compile because the entries share one integer type.
constexpr SlopeAngleItems kSlopeAngles = {kItemLeftCut, kItemRightCut, kItemLeftFill,
                                          kItemRightFill};
// The rail and tie materials stay outside the link, so they keep their own values when the linked
// ones change together.
constexpr LinkedMaterialItems kMaterials = {
    kItemMaterialLink, {kItemSurfaceMaterial, kItemCutMaterial, kItemFillMaterial}};
// Tells the shared road-like functions which items play which part. The list is positional as
// well, so a new entry has to follow the field order of RoadLikeItems.
constexpr RoadLikeItems kItems = {
    kItemModeHeader, kItemRailwayLabel,   kItemWidth,     kItemResolution, kItemSlopeLabel,
    kItemLeftLabel,  kItemExtensionLabel, kItemViewLabel, kItemIdLabel,    kItemId,
    kItemShow2D,     kItemLayer,          kSlopeAngles,   kMaterials,      kPen};

// True under the same conditions in which Init enables the gauge. Editing a selected railway wins:
// with both flags set to 1 the gauge is closed.
bool GaugeEditable(const RailwayDialogData& dialog)
{
    return dialog.editingSelected == 0 && dialog.widthEditable != 0;
}

void Init(void* data, Int16 dialogId)
{
    RailwayDialogData& dialog = Data(data);
    const RailwaySettings& record = *dialog.settings;
    SetRoadLikeTexts(dialogId, kItems, kTitleEntry, 39);

    for (Int16 item : {kItemRailMaterial, kItemTieMaterial, kItemSurfaceMaterial, kItemFillMaterial,
                       kItemCutMaterial})
        RegisterUserControl(dialogId, item, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);

    // These three come from the dialog data and not from the record, so the caller has to fill
    // them in before opening the dialog.
    DGSetItemValDouble(dialogId, kItemWidth, dialog.width);
    DGSetItemValDouble(dialogId, kItemGauge, dialog.gauge);
    DGSetItemValDouble(dialogId, kItemTieDistance, dialog.tieDistance);
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    SetSlopeAngleItems(dialogId, kSlopeAngles, record);
    DGSetItemValDouble(dialogId, kItemCutExtension, record.cutExtension);
    DGSetItemValDouble(dialogId, kItemFillExtension, record.fillExtension);
    DGSetItemValLong(dialogId, kItemRailMaterial, UInt16(record.railMaterial));
    DGSetItemValLong(dialogId, kItemTieMaterial, UInt16(record.tieMaterial));
    DGSetItemValLong(dialogId, kItemSurfaceMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemCutMaterial, UInt16(record.cutMaterial));
    DGSetItemValLong(dialogId, kItemFillMaterial, UInt16(record.fillMaterial));
    DGSetItemValLong(dialogId, kItemShow2D, record.show2D != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemFirstTrack, record.hasTrack != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemSecondTrack, record.doubleTrack != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemLevelCrossing, record.levelCrossing != 0 ? 1 : 0);
    SetPenItems(dialogId, kPen, UInt16(record.pen2D));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    // The order of the three radios defines the type value; ReadBack passes the same list, so a
    // type shown and confirmed comes back unchanged.
    SetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3}, dialog.railwayType);
    // The user can never change the first track, whatever the flags say. ReadBack still reads the
    // item, which returns the state shown here.
    DGDisableItem(dialogId, kItemFirstTrack);
    if (dialog.typeEditable == 0)
        for (Int16 item : {kItemType1, kItemType2, kItemType3}) DGDisableItem(dialogId, item);

    // Sets both states outright, so the pen is open exactly when the 2D display is on.
    EnablePenItems(dialogId, kPen, record.show2D != 0);

    // A selected railway is tested first and closes the most items. Otherwise widthEditable
    // decides on width and gauge alone: with editingSelected 0 and widthEditable 0, those two are
    // disabled while tie distance, second track and level crossing stay open.
    if (dialog.editingSelected != 0) {
        SetDialogItemImage(dialogId, kItemWidthPicture, kGreyWidthImage);
        for (Int16 item : {kItemWidth, kItemGauge, kItemRailMaterial, kItemTieMaterial,
                           kItemSecondTrack, kItemTieDistance, kItemLevelCrossing})
            DGDisableItem(dialogId, item);
    } else if (dialog.widthEditable != 0) {
        DGEnableItem(dialogId, kItemWidth);
        DGEnableItem(dialogId, kItemGauge);
    } else {
        SetDialogItemImage(dialogId, kItemWidthPicture, kGreyWidthImage);
        DGDisableItem(dialogId, kItemWidth);
        DGDisableItem(dialogId, kItemGauge);
    }
}

// The railway's own fields the read-back takes by item.
using R = RailwaySettings;
// Surface, cut and fill materials are missing because they belong to kItems, as do the slope
// angles. The extensions are listed here since kItems carries just their label.
constexpr ItemField<R> kItemFields[] = {
    Item(kItemCutExtension, &R::cutExtension, R::kCutExtension),
    Item(kItemFillExtension, &R::fillExtension, R::kFillExtension),
    Item(kItemRailMaterial, &R::railMaterial, R::kRailMaterial),
    Item(kItemTieMaterial, &R::tieMaterial, R::kTieMaterial),
    Item(kItemFirstTrack, &R::hasTrack, R::kHasTrack),
    Item(kItemSecondTrack, &R::doubleTrack, R::kDoubleTrack),
    Item(kItemLevelCrossing, &R::levelCrossing, R::kLevelCrossing),
};
// A greyed gauge or tie distance never overwrites the record.
constexpr ItemField<R> kGaugeFields[] = {Item(kItemGauge, &R::trackGauge, R::kTrackGauge)};
// Separate from the gauge because the two close under different conditions: the tie distance
// depends on editingSelected alone.
constexpr ItemField<R> kTieFields[] = {Item(kItemTieDistance, &R::tieDistance, R::kTieDistance)};

// The conditions repeat those of Init, so a gauge or tie distance is taken only if the user could
// edit it.
void ReadBack(void* data, Int16 dialogId)
{
    RailwayDialogData& dialog = Data(data);
    ReadBackRoadLikeItems(dialog, dialogId, kItems);
    ReadBackItems(dialog, dialogId, kItemFields);
    if (GaugeEditable(dialog)) ReadBackItems(dialog, dialogId, kGaugeFields);
    if (dialog.editingSelected == 0) ReadBackItems(dialog, dialogId, kTieFields);
    // The type goes to the dialog data without a change flag and is read even when its radios were
    // disabled.
    dialog.railwayType = GetTypeRadio(dialogId, {kItemType1, kItemType2, kItemType3});
    // Also remembers the type in the application's general settings; this is skipped when no
    // application data exists.
    if (gAppData != nullptr) gAppData->generalSettings.railwayDialogChoice = dialog.railwayType;
}

// The shared function covers the reactions to the items in kItems; the railway's own items need no
// follow-up while the dialog is open.
void Change(void*, Int16 dialogId, Int16 item)
{
    FollowRoadLikeChange(dialogId, item, kItems);
}

// Repeats the pen pair and layer of kItems in the struct that the click and track templates
// expect.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  530,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<RailwayDialogData, kPenLayer>,
                                  Change,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

// Sets just the two flags. The type, typeEditable, width, gauge and tie distance are read from
// data by Init and have to be there before the call.
bool RunRailwaySettingsDialog(RailwayDialogData& data, RailwaySettings* settings,
                              bool widthEditable, bool editingSelected)
{
    data.widthEditable = widthEditable ? 1 : 0;
    data.editingSelected = editingSelected ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kRailwaySettingsDialogId, data, settings);
}
