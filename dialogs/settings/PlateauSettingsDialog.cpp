/*
 * Edits the settings of a plateau, plain or sloping, with its cut and fill slopes, materials and
 * 2D display. Init fills the items from the record and turns off those that do not apply, Change
 * keeps dependent items in step while the user edits, and ReadBack collects the values into the
 * working copy. Two switches steer all three steps: sloping governs the slope field, and the 2D
 * display governs the pen. The caller can fix the kind, which takes the sloping switch out of the
 * user's hands.
 */
#include "dialogs/settings/PlateauSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog resource, which must match it.
enum : Int16 {
    kItemModeHeader = 4,
    kItemPlateauLabel = 6,
    kItemLevel = 9,
    kItemSloping = 10,
    kItemKindPicture = 11,
    kItemSlope = 12,
    kItemResolution = 15,
    kItemAnglesLabel = 16,
    kItemCutAngle = 19,
    kItemFillAngle = 21,
    kItemExtensionLabel = 22,
    kItemCutExtension = 25,
    kItemFillExtension = 27,
    kItemViewLabel = 28,
    kItemTopMaterial = 31,
    kItemCutMaterial = 32,
    kItemFillMaterial = 33,
    kItemMaterialLink = 34,
    kItemShow2D = 36,
    kItemPen = 38,
    kItemPenPicker = 39,
    kItemLayer = 42,
    kItemIdLabel = 43,
    kItemId = 44,
};

constexpr Int32 kTitleEntry = 10;
constexpr Int16 kSlopingImage = 32575;
constexpr Int16 kPlainImage = 32642;

PlateauDialogData& Data(void* data)
{
    return *static_cast<PlateauDialogData*>(data);
}

// Used by Init and Change to fill, enable and follow the pen number and picker as a unit.
constexpr PenItems kPen = {kItemPen, kItemPenPicker};
// The link item comes first, then the three materials it ties together; FollowLinkedMaterials in
// Change works from this list.
constexpr LinkedMaterialItems kMaterials = {
    kItemMaterialLink, {kItemTopMaterial, kItemCutMaterial, kItemFillMaterial}};

// Picture and slope field change together here, so the drawing agrees with whether a slope can be
// entered. Called from Init for the plain kind and from Change on each click of the switch.
void ShowKind(Int16 dialogId, bool sloping)
{
    SetDialogItemImage(dialogId, kItemKindPicture, sloping ? kSlopingImage : kPlainImage);
    EnableItems(dialogId, {kItemSlope}, sloping);
}

void Init(void* data, Int16 dialogId)
{
    PlateauDialogData& dialog = Data(data);
    const DiggingSettings& record = *dialog.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemPlateauLabel, TQ_StrGeneral, 61);
    SetLocalizedItemText(dialogId, kItemSloping, TQ_StrGeneral, 62);
    SetLocalizedItemText(dialogId, kItemAnglesLabel, TQ_StrGeneral, 63);
    SetLocalizedItemText(dialogId, kItemExtensionLabel, TQ_StrGeneral, 64);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);

    RegisterUserControl(dialogId, kItemTopMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemFillMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemCutMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);

    DGSetItemValDouble(dialogId, kItemLevel, record.level);
    // The record holds angles in radians and the dialog shows degrees: 0.7854 appears as about 45.
    // The read-back uses AngleItem for these fields, not Item.
    DGSetItemValDouble(dialogId, kItemCutAngle, record.cutAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemFillAngle, record.fillAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemSlope, record.slope * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemCutExtension, record.cutExtension);
    DGSetItemValDouble(dialogId, kItemFillExtension, record.fillExtension);
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemTopMaterial, UInt16(record.topMaterial));
    DGSetItemValLong(dialogId, kItemFillMaterial, UInt16(record.fillMaterial));
    DGSetItemValLong(dialogId, kItemCutMaterial, UInt16(record.cutMaterial));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    // Reduces any nonzero value to 1, the checked state of a check box.
    DGSetItemValLong(dialogId, kItemSloping, record.sloped != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemShow2D, record.show2D != 0 ? 1 : 0);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    SetPenItems(dialogId, kPen, UInt16(record.pen2D));

    // Only the off state needs action here; with the 2D display on, the pen items keep the state
    // they have in the dialog.
    if (record.show2D == 0) EnablePenItems(dialogId, kPen, false);
    // With a free kind, the record decides whether the slope field is open. With a fixed kind, the
    // switch is disabled and fixedSloping decides instead. The sloping cases do not set the
    // picture, so the one the dialog starts with stays.
    if (dialog.kindFixed == 0) {
        if (record.sloped != 0)
            DGEnableItem(dialogId, kItemSlope);
        else
            ShowKind(dialogId, false);
    } else {
        DGDisableItem(dialogId, kItemSloping);
        if (dialog.fixedSloping == 0) ShowKind(dialogId, false);
    }
}

// The fields the read-back takes by item.
using D = DiggingSettings;
// Neither the slope nor the pen number is listed here, because they are read only when their
// switches are on.
constexpr ItemField<D> kItemFields[] = {
    Item(kItemLevel, &D::level, D::kLevel),
    CheckItem(kItemSloping, &D::sloped, D::kSloped),
    AngleItem(kItemCutAngle, &D::cutAngle, D::kCutAngle),
    AngleItem(kItemFillAngle, &D::fillAngle, D::kFillAngle),
    Item(kItemCutExtension, &D::cutExtension, D::kCutExtension),
    Item(kItemFillExtension, &D::fillExtension, D::kFillExtension),
    Item(kItemResolution, &D::resolution, D::kResolution),
    Item(kItemTopMaterial, &D::topMaterial, D::kTopMaterial),
    Item(kItemFillMaterial, &D::fillMaterial, D::kFillMaterial),
    Item(kItemCutMaterial, &D::cutMaterial, D::kCutMaterial),
    Item(kItemLayer, &D::layer, D::kLayer),
    Item(kItemShow2D, &D::show2D, D::kShow2D),
    Item(kItemId, &D::name, D::kName),
};
// A turned-off item keeps the stored value: its display may be stale.
constexpr ItemField<D> kSlopeFields[] = {AngleItem(kItemSlope, &D::slope, D::kSlope)};
// Kept apart from the main list so that a disabled pen number leaves the stored pen alone.
constexpr ItemField<D> kPenFields[] = {Item(kItemPen, &D::pen2D, D::kPen2D)};

// The main list must be read first: it brings the current sloped and show2D into the working copy,
// and the two conditions test those. If the user turns the 2D display off after typing pen 7, the
// 7 is not read and the stored pen remains.
void ReadBack(void* data, Int16 dialogId)
{
    PlateauDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    if (dialog.working.sloped != 0) ReadBackItems(dialog, dialogId, kSlopeFields);
    if (dialog.working.show2D != 0) ReadBackItems(dialog, dialogId, kPenFields);
}

// Runs on each item change. A change that the material link has dealt with ends here; the other
// tests compare the item number, so an unrelated item passes through without effect.
void Change(void*, Int16 dialogId, Int16 item)
{
    if (FollowLinkedMaterials(dialogId, item, kMaterials)) return;
    if (item == kItemSloping) ShowKind(dialogId, DGGetItemValLong(dialogId, kItemSloping) != 0);
    // Matches the state Init sets up and the condition ReadBack applies, so the pen can be edited
    // exactly when it will be read.
    if (item == kItemShow2D)
        EnablePenItems(dialogId, kPen, DGGetItemValLong(dialogId, kItemShow2D) != 0);
    FollowPenNumber(dialogId, item, {kPen});
}

// The same pen pair as kPen plus the layer, in the form the click and track templates take.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

// Change is this dialog's own handler because it also serves the switches and linked materials;
// click and track need nothing beyond the shared templates.
const DialogHandlers kHandlers = {560,
                                  593,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<PlateauDialogData, kPenLayer>,
                                  Change,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

// Both flags must be in data before the dialog opens, as Init reads them. fixedSloping has no
// effect while kindFixed is 0.
bool RunPlateauSettingsDialog(PlateauDialogData& data, DiggingSettings* settings, UInt8 kindFixed,
                              UInt8 fixedSloping)
{
    data.kindFixed = kindFixed;
    data.fixedSloping = fixedSloping;
    return RunSettingsEdit<kHandlers>(kPlateauSettingsDialogId, data, settings);
}
