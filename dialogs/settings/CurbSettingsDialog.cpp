/*
 * Edits a CurbSettings record whose cross-section is either simple, given by measures and angles,
 * or a profile. Init fills the items from the record and ends with UpdateMode, which greys the
 * items of the form not chosen; Change calls it again when one of the two radio buttons is used.
 * ReadBack takes the fields listed in kItemFields, and RunCurbSettingsDialog starts it all through
 * RunSettingsEdit. Angles are radians in the record and degrees in the dialog.
 */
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
// Picture items and picture ids run in step: item 9 shows 32306, item 11 shows 32307, and so on to
// item 17 with 32310. A new picture item also needs a higher bound in the loop of UpdateMode.
constexpr Int16 kPictureItems[] = {9, 11, 13, 15, 17};
constexpr Int16 kFirstPicture = 32306;

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

CurbDialogData& Data(void* data)
{
    return *static_cast<CurbDialogData*>(data);
}

// Derives the state of the items from the radio buttons alone, not from the record, so it can run
// at any time once one of the buttons is set.
void UpdateMode(Int16 dialogId)
{
    for (Int16 i = 0; i < 5; ++i)
        SetDialogItemImage(dialogId, kPictureItems[i], Int16(kFirstPicture + i));
    const bool simple = DGGetItemValLong(dialogId, kItemSimple) != 0;
    // The surface material and the 3D pen go with the simple form and are greyed for a profile,
    // the pen with both its number and its picker. The curb pen, resolution and layer are not
    // listed and stay usable in both forms.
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

    // The cast shows the signed field as an unsigned number, as for the pens and indices below.
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    RegisterUserControl(dialogId, kItemProfile, APIUserControlType_Profile);

    // Just the value 1 means simple; 0 or any other value selects the profile button.
    DGSetItemValLong(dialogId, record.profileFromUI == 1 ? kItemSimple : kItemProfileRadio, 1);

    SetPenItems(dialogId, kPen, UInt16(record.curbPen));
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.surfaceMaterial));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemProfile, UInt16(record.profileIndex));
    DGSetItemValDouble(dialogId, kItemHeight, record.height);
    DGSetItemValDouble(dialogId, kItemTopWidth, record.topWidth);
    // A stored angle of 1.5708 appears as about 90; AngleItem marks both angles in kItemFields for
    // the way back.
    DGSetItemValDouble(dialogId, kItemLeftAngle, record.leftAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemRightAngle, record.rightAngle * kRadiansToDegrees);
    // Must follow the setting of the radio buttons, since UpdateMode reads kItemSimple to decide
    // what to grey.
    UpdateMode(dialogId);
}

// The fields the read-back takes by item. Greyed items are read as well:
// the record keeps what they show.
constexpr ItemField<CurbSettings> kItemFields[] = {
    CheckItem(kItemSimple, &CurbSettings::profileFromUI, CurbSettings::kProfileFromUI),
    Item(kItemId, &CurbSettings::name, CurbSettings::kName),
    Item(kItemPen, &CurbSettings::curbPen, CurbSettings::kCurbPen),
    Item(kItemPen3D, &CurbSettings::pen3D, CurbSettings::kPen3D),
    Item(kItemMaterial, &CurbSettings::surfaceMaterial, CurbSettings::kSurfaceMaterial),
    Item(kItemLayer, &CurbSettings::layer, CurbSettings::kLayer),
    Item(kItemProfile, &CurbSettings::profileIndex, CurbSettings::kProfileIndex),
    Item(kItemResolution, &CurbSettings::resolution, CurbSettings::kResolution),
    Item(kItemHeight, &CurbSettings::height, CurbSettings::kHeight),
    Item(kItemTopWidth, &CurbSettings::topWidth, CurbSettings::kTopWidth),
    AngleItem(kItemLeftAngle, &CurbSettings::leftAngle, CurbSettings::kLeftAngle),
    AngleItem(kItemRightAngle, &CurbSettings::rightAngle, CurbSettings::kRightAngle),
};

// The pens are read from their number items here, not from the pickers, so a picked pen has to be
// carried to its number before OK.
void ReadBack(void* data, Int16 dialogId)
{
    ReadBackItems(Data(data), dialogId, kItemFields);
}

// Either radio button leads to the same update, which finds out for itself which one is on. Other
// items go to FollowPenNumber with the two pen pairs.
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

// The curb pen is the one tied to the layer; the 3D pen has no part in it.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

// The pen pairs are template arguments of PenItemsTrack, which is why kPen and kPen3D must be
// compile-time constants.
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
