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

void UpdateRoad(const DitchDialogData& dialog, Int16 dialogId)
{
    const bool road = dialog.roadAvailable != 0;
    Enable(dialogId, kItemAttached, road);
    Enable(dialogId, kItemOwnPath, road);
    const bool attached = Selected(dialogId, kItemAttached) && dialog.editingSelected == 0;
    SetDialogItemImage(dialogId, kItemRoadPicture, attached ? kPictureAttached : kPictureOwnPath);
    Enable(dialogId, kItemDistance, attached);
}

void UpdateLining(Int16 dialogId)
{
    SetDialogItemImage(dialogId, kItemLiningPicture, kPictureLining);
    Enable(dialogId, kItemThickness,
           Selected(dialogId, kItemLined) && Selected(dialogId, kItemSimple));
}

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
    if (simple && editing) DGDisableItem(dialogId, kItemTopWidth);
    UpdateLining(dialogId);
    Enable(dialogId, kItemSimple, !editing);
    Enable(dialogId, kItemProfileRadio, !editing);
}

// While selected ditches are edited their lining kind stays; its label shows
// which one they have.
void EditModeLiningRule(const DitchDialogData& dialog, Int16 dialogId)
{
    if (gSettingsMode == SettingsMode::Edit) {
        DGDisableItem(dialogId, kItemPlain);
        DGDisableItem(dialogId, kItemLined);
        SetDialogItemImage(dialogId, kItemLiningPicture, kPictureLining);
        DGDisableItem(dialogId, kItemThickness);
        DGDisableItem(dialogId, kItemTopWidth);
        const bool lined = dialog.settings->sizeA == 1;
        Enable(dialogId, kItemLinedLabel, lined);
        Enable(dialogId, kItemPlainLabel, !lined);
        return;
    }
    for (Int16 item : {kItemPlain, kItemLined, kItemPlainLabel, kItemLinedLabel})
        DGEnableItem(dialogId, item);
    UpdateLining(dialogId);
}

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
    DGSetItemValDouble(dialogId, kItemLeftAngle, record.leftAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemRightAngle, record.rightAngle * kRadiansToDegrees);
    DGSetItemValLong(dialogId, kItemProfile, UInt16(record.profileIndex));
    DGSetItemValLong(dialogId, kItemSurfaceMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemCutMaterial, UInt16(record.cutMaterial));
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    UpdateRoad(dialog, dialogId);
    UpdateGeometry(dialog, dialogId);
    EditModeLiningRule(dialog, dialogId);
}

void ReadBack(void* data, Int16 dialogId)
{
    DitchDialogData& dialog = Data(data);
    DitchSettings& record = *dialog.settings;
    DitchSettings& work = dialog.working;
    // Greyed items are read as well.
    work.ditchKind = dialog.roadAvailable != 0 && Selected(dialogId, kItemAttached) ? 1 : 0;
    work.ditchValue = DGGetItemValDouble(dialogId, kItemDistance);
    work.profileFromUI = Selected(dialogId, kItemSimple) ? 1 : 0;
    work.sizeA = Selected(dialogId, kItemLined) ? 1 : 0;
    work.topWidth = DGGetItemValDouble(dialogId, kItemTopWidth);
    work.bottomWidth = DGGetItemValDouble(dialogId, kItemBottomWidth);
    work.depth = DGGetItemValDouble(dialogId, kItemDepth);
    work.leftAngle = DGGetItemValDouble(dialogId, kItemLeftAngle) * kDegreesToRadians;
    work.rightAngle = DGGetItemValDouble(dialogId, kItemRightAngle) * kDegreesToRadians;
    work.wallThickness = DGGetItemValDouble(dialogId, kItemThickness);
    work.profileIndex = Int16(DGGetItemValLong(dialogId, kItemProfile));
    work.curbPen = Int16(DGGetItemValLong(dialogId, kItemPen));
    work.pen3D = Int16(DGGetItemValLong(dialogId, kItemPen3D));
    work.surfaceMaterial = Int16(DGGetItemValLong(dialogId, kItemSurfaceMaterial));
    work.cutMaterial = Int16(DGGetItemValLong(dialogId, kItemCutMaterial));
    work.resolution = Int16(DGGetItemValLong(dialogId, kItemResolution));
    work.layer = DGGetItemValLong(dialogId, kItemLayer);
    work.name = GetItemString(dialogId, kItemId);
    // A resolution of its own is no longer the one taken from a road.
    if (work.resolution != record.resolution) work.ownArcResolution = 0;

    TakeFlagged(dialog, record.ditchKind, work.ditchKind, DitchSettings::kDitchKind);
    TakeFlaggedDouble(dialog, record.ditchValue, work.ditchValue, DitchSettings::kDitchValue);
    TakeFlagged(dialog, record.profileFromUI, work.profileFromUI, DitchSettings::kProfileFromUI);
    TakeFlaggedDouble(dialog, record.topWidth, work.topWidth, DitchSettings::kTopWidth);
    TakeFlaggedDouble(dialog, record.bottomWidth, work.bottomWidth, DitchSettings::kBottomWidth);
    TakeFlaggedDouble(dialog, record.depth, work.depth, DitchSettings::kDepth);
    TakeFlaggedDouble(dialog, record.leftAngle, work.leftAngle, DitchSettings::kLeftAngle);
    TakeFlaggedDouble(dialog, record.rightAngle, work.rightAngle, DitchSettings::kRightAngle);
    TakeFlagged(dialog, record.sizeA, work.sizeA, DitchSettings::kSizeA);
    TakeFlaggedDouble(dialog, record.wallThickness, work.wallThickness,
                      DitchSettings::kWallThickness);
    TakeFlagged(dialog, record.profileIndex, work.profileIndex, DitchSettings::kProfileIndex);
    TakeFlagged(dialog, record.curbPen, work.curbPen, DitchSettings::kCurbPen);
    TakeFlagged(dialog, record.pen3D, work.pen3D, DitchSettings::kPen3D);
    TakeFlagged(dialog, record.surfaceMaterial, work.surfaceMaterial,
                DitchSettings::kSurfaceMaterial);
    TakeFlagged(dialog, record.cutMaterial, work.cutMaterial, DitchSettings::kCutMaterial);
    TakeFlagged(dialog, record.resolution, work.resolution, DitchSettings::kResolution);
    record.ownArcResolution = work.ownArcResolution;
    TakeFlagged(dialog, record.layer, work.layer, DitchSettings::kLayer);
    TakeFlaggedText(dialog, record.name, work.name, DitchSettings::kName);
}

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
    data.roadAvailable = roadAvailable ? 1 : 0;
    data.editingSelected = editingSelected ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kDitchSettingsDialogId, data, settings);
}
