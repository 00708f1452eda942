#include "dialogs/settings/CurbSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemGeometryLabel = 6,
    kItemSimple = 8,
    kItemHeight = 10,
    kItemTopWidth = 12,
    kItemLeftAngle = 14,
    kItemRightAngle = 16,
    kItemProfileRadio = 18,
    kItemProfile = 19,
    kItemViewLabel = 20,
    kItemMaterial = 23,
    kItemPen = 25,
    kItemPenPicker = 26,
    kItemPen3D = 28,
    kItemPen3DPicker = 29,
    kItemResolution = 32,
    kItemLayer = 35,
    kItemIdLabel = 36,
    kItemId = 37,
};

constexpr Int32 kTitleEntry = 35;
constexpr Int16 kPictureItems[] = {9, 11, 13, 15, 17};
constexpr Int16 kFirstPicture = 32306;

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

CurbDialogData& Data(void* data)
{
    return *static_cast<CurbDialogData*>(data);
}

void UpdateMode(Int16 dialogId)
{
    for (Int16 i = 0; i < 5; ++i)
        SetDialogItemImage(dialogId, kPictureItems[i], Int16(kFirstPicture + i));
    const bool simple = DGGetItemValLong(dialogId, kItemSimple) != 0;
    for (Int16 item : {kItemHeight, kItemTopWidth, kItemLeftAngle, kItemRightAngle, kItemMaterial,
                       kItemPen3D, kItemPen3DPicker}) {
        if (simple)
            DGEnableItem(dialogId, item);
        else
            DGDisableItem(dialogId, item);
    }
    if (simple)
        DGDisableItem(dialogId, kItemProfile);
    else
        DGEnableItem(dialogId, kItemProfile);
}

void Init(void* data, Int16 dialogId)
{
    const CurbSettings& record = *Data(data).settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemGeometryLabel, TQ_StrDialogTexts, 43);
    SetLocalizedItemText(dialogId, kItemSimple, TQ_StrDialogTexts, 48);
    SetLocalizedItemText(dialogId, kItemProfileRadio, TQ_StrDialogTexts, 49);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemProfile, APIUserControlType_Profile);

    DGSetItemValLong(dialogId, record.profileFromUI == 1 ? kItemSimple : kItemProfileRadio, 1);

    SetPenItems(dialogId, kPen, UInt16(record.curbPen));
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemProfile, UInt16(record.profileIndex));
    DGSetItemValDouble(dialogId, kItemHeight, record.height);
    DGSetItemValDouble(dialogId, kItemTopWidth, record.topWidth);
    DGSetItemValDouble(dialogId, kItemLeftAngle, record.leftAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemRightAngle, record.rightAngle * kRadiansToDegrees);
    UpdateMode(dialogId);
}

void ReadBack(void* data, Int16 dialogId)
{
    CurbDialogData& dialog = Data(data);
    CurbSettings& record = *dialog.settings;
    CurbSettings& work = dialog.working;
    // Greyed items are read as well: the record keeps what they show.
    work.profileFromUI = DGGetItemValLong(dialogId, kItemSimple) != 0 ? 1 : 0;
    work.name = GetItemString(dialogId, kItemId);
    work.curbPen = Int16(DGGetItemValLong(dialogId, kItemPen));
    work.pen3D = Int16(DGGetItemValLong(dialogId, kItemPen3D));
    work.surfaceMaterial = Int16(DGGetItemValLong(dialogId, kItemMaterial));
    work.layer = DGGetItemValLong(dialogId, kItemLayer);
    work.profileIndex = Int16(DGGetItemValLong(dialogId, kItemProfile));
    work.resolution = Int16(DGGetItemValLong(dialogId, kItemResolution));
    work.height = DGGetItemValDouble(dialogId, kItemHeight);
    work.topWidth = DGGetItemValDouble(dialogId, kItemTopWidth);
    work.leftAngle = DGGetItemValDouble(dialogId, kItemLeftAngle) * kDegreesToRadians;
    work.rightAngle = DGGetItemValDouble(dialogId, kItemRightAngle) * kDegreesToRadians;

    TakeFlagged(dialog, record.profileFromUI, work.profileFromUI, CurbSettings::kProfileFromUI);
    TakeFlaggedText(dialog, record.name, work.name, CurbSettings::kName);
    TakeFlagged(dialog, record.layer, work.layer, CurbSettings::kLayer);
    TakeFlagged(dialog, record.curbPen, work.curbPen, CurbSettings::kCurbPen);
    TakeFlagged(dialog, record.pen3D, work.pen3D, CurbSettings::kPen3D);
    TakeFlagged(dialog, record.surfaceMaterial, work.surfaceMaterial,
                CurbSettings::kSurfaceMaterial);
    TakeFlagged(dialog, record.profileIndex, work.profileIndex, CurbSettings::kProfileIndex);
    TakeFlagged(dialog, record.resolution, work.resolution, CurbSettings::kResolution);
    TakeFlaggedDouble(dialog, record.height, work.height, CurbSettings::kHeight);
    TakeFlaggedDouble(dialog, record.topWidth, work.topWidth, CurbSettings::kTopWidth);
    TakeFlaggedDouble(dialog, record.leftAngle, work.leftAngle, CurbSettings::kLeftAngle);
    TakeFlaggedDouble(dialog, record.rightAngle, work.rightAngle, CurbSettings::kRightAngle);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemSimple:
        case kItemProfileRadio:
            UpdateMode(dialogId);
            break;
        default:
            FollowPenNumber(dialogId, item, {kPen, kPen3D});
            break;
    }
}

constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  468,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<CurbDialogData, kPenLayer>,
                                  Change,
                                  PenItemsTrack<kPen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunCurbSettingsDialog(CurbDialogData& data, CurbSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kCurbSettingsDialogId, data, settings);
}
