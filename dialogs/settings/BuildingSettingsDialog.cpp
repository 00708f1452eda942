/*
 * Shows one building record in a dialog and collects the confirmed values, with the height shown
 * relative to a base level while the record stores the absolute top. The caller's flags and levels
 * are put into the dialog data first, since Init, Change and ReadBack all depend on them.
 * HeightEditable decides whether the height can be typed, and Change raises an entry that would
 * leave the top below the terrain. The roof box controls the angle and roof material: switched
 * off, they are greyed and not read back.
 */
#include "dialogs/settings/BuildingSettingsDialog.h"

#include <algorithm>

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog's layout; they have to match it. The three roof pictures have numbers
// of their own because ShowRoof exchanges their images.
enum : Int16 {
    kItemModeHeader = 4,
    kItemBuildingsLabel = 6,
    kItemHeight = 9,
    kItemResolution = 11,
    kItemMaterial = 13,
    kItemRoofLabel = 14,
    kItemRoofPicture = 16,
    kItemRoof = 17,
    kItemAnglePicture = 18,
    kItemRoofAngle = 19,
    kItemRoofMaterialPicture = 20,
    kItemRoofMaterial = 21,
    kItemViewLabel = 22,
    kItemPen2D = 25,
    kItemPen2DPicker = 26,
    kItemPen3D = 28,
    kItemPen3DPicker = 29,
    kItemFill = 31,
    kItemLayer = 34,
    kItemIdLabel = 35,
    kItemId = 36,
};

constexpr Int32 kTitleEntry = 14;
// The top stays this far above the highest ground point under the outline.
constexpr double kClearance = 0.001;

// The pictures beside the roof items, with the roof off and on.
constexpr Int16 kRoofOffImages[3] = {32638, 32640, 32639};
// Both arrays run in the order roof, angle, roof material, which ShowRoof relies on. The ids do
// not rise in step: the angle picture is 32640 when off and 32592 when on.
constexpr Int16 kRoofOnImages[3] = {32591, 32592, 32594};

BuildingDialogData& Data(void* data)
{
    return *static_cast<BuildingDialogData*>(data);
}

// Switches the pictures and the two roof edits together, so that they agree with the roof box. The
// box itself is not touched; Init and Change read or set it.
void ShowRoof(Int16 dialogId, bool on)
{
    const Int16* images = on ? kRoofOnImages : kRoofOffImages;
    SetDialogItemImage(dialogId, kItemRoofPicture, images[0]);
    SetDialogItemImage(dialogId, kItemAnglePicture, images[1]);
    SetDialogItemImage(dialogId, kItemRoofMaterialPicture, images[2]);
    EnableItems(dialogId, {kItemRoofAngle, kItemRoofMaterial}, on);
}

// Whether the user may set the height; else it shows 0.
bool HeightEditable(const BuildingDialogData& dialog)
{
    // A fixed height rules out typing whatever the other flags say.
    if (dialog.heightFixed != 0) return false;
    // Outside editing the height is free, and several and noTerrainHeights do not count. When
    // editing, it takes a single building with terrain heights: editing 1 and several 1 gives
    // false.
    return dialog.editing == 0 || (dialog.several == 0 && dialog.noTerrainHeights == 0);
}

constexpr LinePenItems kLinePen = {{kItemPen2D, kItemPen2DPicker}, kItemFill};
constexpr PenItems kPen3D = {kItemPen3D, kItemPen3DPicker};

void Init(void* data, Int16 dialogId)
{
    BuildingDialogData& dialog = Data(data);
    const BuildingSettings& record = *dialog.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemBuildingsLabel, TQ_StrDialogTexts, 22);
    SetLocalizedItemText(dialogId, kItemRoofLabel, TQ_StrDialogTexts, 23);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 66);

    RegisterUserControl(dialogId, kItemFill, APIUserControlType_Fill);
    RegisterUserControl(dialogId, kItemPen2DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemPen3DPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemRoofMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemMaterial, UInt16(record.material));
    DGSetItemValLong(dialogId, kItemRoofMaterial, UInt16(record.roofMaterial));
    DGSetItemValLong(dialogId, kItemFill, UInt16(record.fill));
    DGSetItemValLong(dialogId, kItemResolution, UInt16(record.resolution));
    // The record holds the angle in radians and the item shows degrees, so 0.7854 appears as about
    // 45. The read-back uses AngleItem for this field, not Item.
    DGSetItemValDouble(dialogId, kItemRoofAngle, record.roofAngle * kRadiansToDegrees);
    SetLinePenItems(dialogId, kLinePen, UInt16(record.pen2D));
    SetPenItems(dialogId, kPen3D, UInt16(record.pen3D));
    SetPenColorSample(dialogId, kItemFill, record.fillPen, kPenSampleFill);
    SetPenColorSample(dialogId, kItemFill, record.fillBackgroundPen, kPenSampleBackground);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    DGSetItemValLong(dialogId, kItemRoof, record.showRoof != 0 ? 1 : 0);
    // Only the off case is set, so the dialog must open with the roof-on pictures and enabled
    // edits.
    if (record.showRoof == 0) ShowRoof(dialogId, false);

    // An absolute level: with base 100 and a terrain rise of 2.5 the top may not be lower than
    // 102.501.
    const double lowestTop = dialog.baseLevel + dialog.terrainRise + kClearance;
    if (!HeightEditable(dialog)) {
        // The 0 is only a display value here. ReadBack calls HeightEditable again to tell it from
        // a height the user entered.
        dialog.height = 0.0;
        DGSetItemValDouble(dialogId, kItemHeight, 0.0);
        DGDisableItem(dialogId, kItemHeight);
        return;
    }
    // An existing building keeps its top unless the terrain now reaches above it; a new one starts
    // at the lowest top. With base 100 and lowest top 102.501, a stored 108 shows 8, a stored 101
    // shows 2.501, and a new building shows 2.501.
    if (dialog.editing != 0)
        dialog.height = std::max(record.height, lowestTop) - dialog.baseLevel;
    else
        dialog.height = lowestTop - dialog.baseLevel;
    DGSetItemValDouble(dialogId, kItemHeight, dialog.height);
}

// The fields the read-back takes by item; the height is measured from the
// ground below.
constexpr ItemField<BuildingSettings> kItemFields[] = {
    Item(kItemPen3D, &BuildingSettings::pen3D, BuildingSettings::kPen3D),
    Item(kItemMaterial, &BuildingSettings::material, BuildingSettings::kMaterial),
    Item(kItemFill, &BuildingSettings::fill, BuildingSettings::kFill),
    Item(kItemPen2D, &BuildingSettings::pen2D, BuildingSettings::kPen2D),
    Item(kItemLayer, &BuildingSettings::layer, BuildingSettings::kLayer),
    Item(kItemResolution, &BuildingSettings::resolution, BuildingSettings::kResolution),
    CheckItem(kItemRoof, &BuildingSettings::showRoof, BuildingSettings::kShowRoof),
    Item(kItemId, &BuildingSettings::name, BuildingSettings::kName),
};
// A switched-off roof keeps the stored angle and material.
constexpr ItemField<BuildingSettings> kRoofFields[] = {
    AngleItem(kItemRoofAngle, &BuildingSettings::roofAngle, BuildingSettings::kRoofAngle),
    Item(kItemRoofMaterial, &BuildingSettings::roofMaterial, BuildingSettings::kRoofMaterial),
};

void ReadBack(void* data, Int16 dialogId)
{
    BuildingDialogData& dialog = Data(data);
    BuildingSettings& record = *dialog.settings;
    BuildingSettings& work = dialog.working;
    ReadBackItems(dialog, dialogId, kItemFields);
    // The roof box must have been read by the call above, as this test uses the working copy.
    if (work.showRoof != 0) ReadBackItems(dialog, dialogId, kRoofFields);
    // A height the user could not set says nothing about the placed
    // buildings; the defaults store the 0 they show.
    if (HeightEditable(dialog) || dialog.heightFixed != 0) {
        // Turns the shown height back into an absolute top: 8 over base 100 stores height 108 and
        // buildingH 8. With a fixed height the item shows 0, so the top becomes the base level
        // itself.
        work.height = DGGetItemValDouble(dialogId, kItemHeight) + dialog.baseLevel;
        work.buildingH = work.height - dialog.baseLevel;
        // The two fields describe the same top, one absolute and one above the base, so they are
        // taken together.
        TakeFlaggedDouble(dialog, record.height, work.height, BuildingSettings::kHeight);
        TakeFlaggedDouble(dialog, record.buildingH, work.buildingH, BuildingSettings::kBuildingH);
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    BuildingDialogData& dialog = Data(data);
    switch (item) {
        case kItemHeight: {
            // The item counts from the base level, so the base is left out here, unlike lowestTop
            // in Init. With a rise of 2.5, an entry of 2 becomes 2.501 and an entry of 6 stays.
            const double lowest = dialog.terrainRise + kClearance;
            const double value = DGGetItemValDouble(dialogId, kItemHeight);
            if (value > lowest) {
                dialog.height = value;
            } else {
                dialog.height = lowest;
                // The raised value has to go into the item as well, because ReadBack reads the
                // item and not dialog.height.
                DGSetItemValDouble(dialogId, kItemHeight, lowest);
            }
            DGSetFocus(dialogId, -1);
            break;
        }
        case kItemRoof:
            ShowRoof(dialogId, DGGetItemValLong(dialogId, kItemRoof) != 0);
            break;
        default:
            // The 3D pen is tried only when FollowLinePen reports that the item was not its own.
            if (!FollowLinePen(dialogId, item, kLinePen)) FollowPenNumber(dialogId, item, {kPen3D});
            break;
    }
}

// The click handler is given the 2D pen with the layer here, where the basin and bridge dialogs
// pair the layer with the 3D pen.
constexpr PenLayerItems kPenLayer = {kItemPen2D, kItemPen2DPicker, kItemLayer};

const DialogHandlers kHandlers = {350,
                                  654,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<BuildingDialogData, kPenLayer>,
                                  Change,
                                  LinePenItemsTrack<kLinePen, kPen3D>,
                                  nullptr};

}  // namespace

bool RunBuildingSettingsDialog(BuildingDialogData& data, BuildingSettings* settings,
                               const double* baseLevel, const double* terrainRise,
                               UInt8 heightFixed, UInt8 editing, UInt8 several,
                               UInt8 noTerrainHeights)
{
    // All of this must be in place before RunSettingsEdit, as Init already works out the height
    // from it.
    data.heightFixed = heightFixed;
    data.editing = editing;
    data.several = several;
    data.noTerrainHeights = noTerrainHeights;
    // Either pointer may be null and then counts as 0. With both null the lowest height is just
    // the clearance, 0.001.
    data.baseLevel = baseLevel != nullptr ? *baseLevel : 0.0;
    data.terrainRise = terrainRise != nullptr ? *terrainRise : 0.0;
    data.height = 0.0;
    return RunSettingsEdit<kHandlers>(kBuildingSettingsDialogId, data, settings);
}
