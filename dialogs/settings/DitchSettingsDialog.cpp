/*
 * Edits a DitchSettings record: its place by a road or on a path of its own, its cross-section,
 * its lining and its drawing attributes. Init fills the items and then runs UpdateRoad,
 * UpdateGeometry and EditModeLiningRule, which set pictures and grey items from the radio buttons
 * and from the road and editing flags in the dialog data. Change repeats the update that fits the
 * button used. ReadBack reads into the working copy first, settles the fields that depend on
 * others, and then hands the values to the record with their flags.
 */
#include "dialogs/settings/DitchSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemAttached = 6,
    kItemOwnPath = 7,
    kItemDistanceLabel = 8,
    kItemRoadPicture = 10,
    kItemDistance = 11,
    kItemGeometryLabel = 12,
    kItemSimple = 14,
    kItemGeometryPicture = 16,
    kItemTopWidth = 17,
    kItemBottomWidth = 18,
    kItemDepth = 19,
    kItemLeftAngle = 20,
    kItemRightAngle = 21,
    kItemProfileRadio = 22,
    kItemProfile = 23,
    kItemDitchLabel = 24,
    kItemPlain = 26,
    kItemLined = 27,
    kItemPlainLabel = 28,
    kItemLinedLabel = 29,
    kItemLiningPicture = 30,
    kItemThickness = 31,
    kItemViewLabel = 32,
    kItemSurfaceMaterial = 35,
    kItemCutMaterial = 36,
    kItemPen = 38,
    kItemPenPicker = 39,
    kItemPen3D = 41,
    kItemPen3DPicker = 42,
    kItemResolution = 45,
    kItemLayer = 48,
    kItemIdLabel = 49,
    kItemId = 50,
};

// UpdateRoad and UpdateGeometry each choose between two of these by the selected radio button; the
// lining picture is the same in every state.
enum : Int16 {
    kPictureSimple = 32300,
    kPictureProfile = 32301,
    kPictureAttached = 32302,
    kPictureOwnPath = 32303,
    kPictureLining = 32601,
};

constexpr Int32 kTitleEntry = 34;

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

DitchDialogData& Data(void* data)
{
    return *static_cast<DitchDialogData*>(data);
}

void Enable(Int16 dialogId, Int16 item, bool on)
{
    if (on)
        DGEnableItem(dialogId, item);
    else
        DGDisableItem(dialogId, item);
}

bool Selected(Int16 dialogId, Int16 item)
{
    return DGGetItemValLong(dialogId, item) != 0;
}

// Without a road both buttons are greyed, and since Init has then selected the own path, the
// distance is greyed too.
void UpdateRoad(const DitchDialogData& dialog, Int16 dialogId)
{
    const bool road = dialog.roadAvailable != 0;
    Enable(dialogId, kItemAttached, road);
    Enable(dialogId, kItemOwnPath, road);
    // While selected ditches are edited this is false even with the attached button on, so the
    // own-path picture is shown and the distance cannot be changed.
    const bool attached = Selected(dialogId, kItemAttached) && dialog.editingSelected == 0;
    SetDialogItemImage(dialogId, kItemRoadPicture, attached ? kPictureAttached : kPictureOwnPath);
    Enable(dialogId, kItemDistance, attached);
}

// The wall thickness needs both a lined ditch and the simple cross-section. With lined on and a
// profile chosen it stays greyed, so this must run after a change of either choice.
void UpdateLining(Int16 dialogId)
{
    SetDialogItemImage(dialogId, kItemLiningPicture, kPictureLining);
    Enable(dialogId, kItemThickness,
           Selected(dialogId, kItemLined) && Selected(dialogId, kItemSimple));
}

// Sets the items of the cross-section from the simple button and the editing flag. While selected
// ditches are edited, the choice between simple and profile is locked, and so is the profile
// itself, but bottom width, depth and angles of a simple ditch stay open.
void UpdateGeometry(const DitchDialogData& dialog, Int16 dialogId)
{
    const bool editing = dialog.editingSelected != 0;
    const bool simple = Selected(dialogId, kItemSimple);
    SetDialogItemImage(dialogId, kItemGeometryPicture, simple ? kPictureSimple : kPictureProfile);
    for (Int16 item :
         {kItemTopWidth, kItemBottomWidth, kItemDepth, kItemLeftAngle, kItemRightAngle})
        Enable(dialogId, item, simple);
    for (Int16 item : {kItemSurfaceMaterial, kItemPen3D, kItemPen3DPicker})
        Enable(dialogId, item, simple);
    Enable(dialogId, kItemProfile, !simple && !editing);
    // Must come after the loop above, which has just enabled the top width with the other
    // measures.
    if (simple && editing) DGDisableItem(dialogId, kItemTopWidth);
    // The thickness depends on the simple button as well, so a change of geometry has to update
    // the lining items.
    UpdateLining(dialogId);
    Enable(dialogId, kItemSimple, !editing);
    Enable(dialogId, kItemProfileRadio, !editing);
}

// While selected ditches are edited their lining kind stays; its label shows
// which one they have.
void EditModeLiningRule(const DitchDialogData& dialog, Int16 dialogId)
{
    // The test uses the global settings mode, not dialog.editingSelected, which UpdateRoad and
    // UpdateGeometry go by; the two are separate inputs.
    if (gSettingsMode == SettingsMode::Edit) {
        DGDisableItem(dialogId, kItemPlain);
        DGDisableItem(dialogId, kItemLined);
        SetDialogItemImage(dialogId, kItemLiningPicture, kPictureLining);
        // Takes back what UpdateGeometry may have enabled for a simple lined ditch, so this
        // function has to run after it.
        DGDisableItem(dialogId, kItemThickness);
        DGDisableItem(dialogId, kItemTopWidth);
        // Read from the record, not from the buttons: with sizeA 1 the lined label is enabled and
        // the plain one greyed, with any other value the reverse.
        const bool lined = dialog.settings->sizeA == 1;
        Enable(dialogId, kItemLinedLabel, lined);
        Enable(dialogId, kItemPlainLabel, !lined);
        return;
    }
    for (Int16 item : {kItemPlain, kItemLined, kItemPlainLabel, kItemLinedLabel})
        DGEnableItem(dialogId, item);
    UpdateLining(dialogId);
}

// Works in a fixed order: texts, radio buttons, values, then the three updates. The updates read
// the buttons, so these must be set before them.
void Init(void* data, Int16 dialogId)
{
    DitchDialogData& dialog = Data(data);
    const DitchSettings& record = *dialog.settings;
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetModeHeader(dialogId, kItemModeHeader);
    const std::pair<Int16, Int32> texts[] = {
        {kItemAttached, 51},      {kItemOwnPath, 52},    {kItemDistanceLabel, 41},
        {kItemGeometryLabel, 50}, {kItemDitchLabel, 56}, {kItemLinedLabel, 54},
        {kItemPlainLabel, 55},    {kItemSimple, 48},     {kItemProfileRadio, 49},
    };
    for (const auto& [item, entry] : texts)
        SetLocalizedItemText(dialogId, item, TQ_StrDialogTexts, entry);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);
    DGSetItemText(dialogId, kItemIdLabel, GS::UniString("ID:"));

    // A record with ditchKind 1 but no road at hand opens on the own path, and ReadBack then gives
    // it ditchKind 0.
    const bool attached = dialog.roadAvailable != 0 && record.ditchKind == 1;
    DGSetItemValLong(dialogId, attached ? kItemAttached : kItemOwnPath, 1);
    DGSetItemValLong(dialogId, record.profileFromUI == 1 ? kItemSimple : kItemProfileRadio, 1);
    DGSetItemValLong(dialogId, record.sizeA == 1 ? kItemLined : kItemPlain, 1);

    SetPenItems(dialogId, kPen, UInt16(record.curbPen));
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    RegisterUserControl(dialogId, kItemProfile, APIUserControlType_Profile);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemSurfaceMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemCutMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kItemDistance, record.ditchValue);
    DGSetItemValDouble(dialogId, kItemTopWidth, record.topWidth);
    DGSetItemValDouble(dialogId, kItemBottomWidth, record.bottomWidth);
    DGSetItemValDouble(dialogId, kItemDepth, record.depth);
    DGSetItemValDouble(dialogId, kItemThickness, record.wallThickness);
    // The record keeps radians: 0.7854 is shown as about 45 degrees.
    DGSetItemValDouble(dialogId, kItemLeftAngle, record.leftAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemRightAngle, record.rightAngle * kRadiansToDegrees);
    DGSetItemValLong(dialogId, kItemProfile, UInt16(record.profileIndex));
    DGSetItemValLong(dialogId, kItemSurfaceMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemCutMaterial, UInt16(record.cutMaterial));
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    // The order matters: UpdateGeometry can enable the top width and the thickness, and
    // EditModeLiningRule, coming last, greys them again in edit mode.
    UpdateRoad(dialog, dialogId);
    UpdateGeometry(dialog, dialogId);
    EditModeLiningRule(dialog, dialogId);
}

// The fields the read-back takes by item; greyed items are read as well.
using D = DitchSettings;
// ditchKind and ownArcResolution have no row here, because ReadBack derives them from more than
// one value.
constexpr ItemField<D> kItemFields[] = {
    Item(kItemDistance, &D::ditchValue, D::kDitchValue),
    CheckItem(kItemSimple, &D::profileFromUI, D::kProfileFromUI),
    CheckItem(kItemLined, &D::sizeA, D::kSizeA),
    Item(kItemTopWidth, &D::topWidth, D::kTopWidth),
    Item(kItemBottomWidth, &D::bottomWidth, D::kBottomWidth),
    Item(kItemDepth, &D::depth, D::kDepth),
    AngleItem(kItemLeftAngle, &D::leftAngle, D::kLeftAngle),
    AngleItem(kItemRightAngle, &D::rightAngle, D::kRightAngle),
    Item(kItemThickness, &D::wallThickness, D::kWallThickness),
    Item(kItemProfile, &D::profileIndex, D::kProfileIndex),
    Item(kItemPen, &D::curbPen, D::kCurbPen),
    Item(kItemPen3D, &D::pen3D, D::kPen3D),
    Item(kItemSurfaceMaterial, &D::surfaceMaterial, D::kSurfaceMaterial),
    Item(kItemCutMaterial, &D::cutMaterial, D::kCutMaterial),
    Item(kItemResolution, &D::resolution, D::kResolution),
    Item(kItemLayer, &D::layer, D::kLayer),
    Item(kItemId, &D::name, D::kName),
};

// Reading and taking are two steps here, not one as in the curb dialog, so that dependent fields
// can be settled in between. The resolution must be compared before TakeItems, while the record
// still holds the old value: going from 12 to 24 clears ownArcResolution, leaving it at 12 keeps
// the flag as it was in the working copy.
void ReadBack(void* data, Int16 dialogId)
{
    DitchDialogData& dialog = Data(data);
    DitchSettings& record = *dialog.settings;
    DitchSettings& work = dialog.working;
    ReadItems(dialog, dialogId, kItemFields);
    // The road flag is asked first, so the result is 0 without a road, whatever the button shows.
    work.ditchKind = dialog.roadAvailable != 0 && Selected(dialogId, kItemAttached) ? 1 : 0;
    // A resolution of its own is no longer the one taken from a road.
    if (work.resolution != record.resolution) work.ownArcResolution = 0;
    TakeItems(dialog, kItemFields);
    TakeFlagged(dialog, record.ditchKind, work.ditchKind, DitchSettings::kDitchKind);
    // Written straight to the record, with no change flag of its own; a caller who goes by the
    // flags sees just the changed resolution.
    record.ownArcResolution = work.ownArcResolution;
}

// The geometry buttons need no call of UpdateLining here, since UpdateGeometry ends up calling it.
// Items that are no radio button go to FollowPenNumber, which gets both pen pairs.
void Change(void* data, Int16 dialogId, Int16 item)
{
    const DitchDialogData& dialog = Data(data);
    switch (item) {
        case kItemAttached:
        case kItemOwnPath:
            UpdateRoad(dialog, dialogId);
            break;
        case kItemSimple:
        case kItemProfileRadio:
            UpdateGeometry(dialog, dialogId);
            break;
        case kItemPlain:
        case kItemLined:
            UpdateLining(dialogId);
            break;
        default:
            FollowPenNumber(dialogId, item, {kPen, kPen3D});
            break;
    }
}

// Ties the layer to the 2D pen pair, as in the curb dialog.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  615,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<DitchDialogData, kPenLayer>,
                                  Change,
                                  PenItemsTrack<kPen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunDitchSettingsDialog(DitchDialogData& data, DitchSettings* settings, bool roadAvailable,
                            bool editingSelected)
{
    // Both flags must be stored before the dialog starts, because Init already reads them to
    // choose the button and to grey items. roadAvailable is used once more in ReadBack, so data
    // has to keep it until the dialog has closed.
    data.roadAvailable = roadAvailable ? 1 : 0;
    data.editingSelected = editingSelected ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kDitchSettingsDialogId, data, settings);
}
