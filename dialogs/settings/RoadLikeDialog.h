// What the road and railway settings dialogs share: the items both show
// (by their numbers in each layout) and the steps that show, read back and
// flag the record fields of the same names in RoadSettings and
// RailwaySettings.
#pragma once

#include <type_traits>

#include "DG.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

struct RoadLikeItems {
    Int16 modeHeader;
    Int16 kindLabel;  // "Highway" or "Railway"
    Int16 width;
    Int16 resolution;
    Int16 slopeLabel;
    Int16 leftLabel;
    Int16 extensionLabel;
    Int16 viewLabel;
    Int16 idLabel;
    Int16 id;
    Int16 show2D;
    Int16 layer;
    SlopeAngleItems slopeAngles;
    // The surface, cut and fill materials.
    LinkedMaterialItems materials;
    PenItems pen;
};

// The frame and the labels, the kind's label from entry kindEntry of the
// dialog texts.
inline void SetRoadLikeTexts(Int16 dialogId, const RoadLikeItems& items, Int32 titleEntry,
                             Int32 kindEntry)
{
    SetSettingsDialogFrame(dialogId, items.modeHeader, titleEntry, items.idLabel);
    SetLocalizedItemText(dialogId, items.kindLabel, TQ_StrDialogTexts, kindEntry);
    SetLocalizedItemText(dialogId, items.slopeLabel, TQ_StrGeneral, 63);
    SetLocalizedItemText(dialogId, items.leftLabel, TQ_StrDialogTexts, 17);
    SetLocalizedItemText(dialogId, items.extensionLabel, TQ_StrGeneral, 64);
    SetLocalizedItemText(dialogId, items.viewLabel, TQ_StrGeneral, 66);
}

// Reads the shared items into the working record; the width, when the user
// may change it, into the dialog and the general settings.
template <class Data>
void ReadRoadLikeItems(Data& dialog, Int16 dialogId, const RoadLikeItems& items)
{
    auto& work = dialog.working;
    if (dialog.widthEditable != 0 && gAppData != nullptr) {
        dialog.width = DGGetItemValDouble(dialogId, items.width);
        gAppData->generalSettings.roadWidth = dialog.width;
    }
    work.resolution = Int16(DGGetItemValLong(dialogId, items.resolution));
    GetSlopeAngleItems(dialogId, items.slopeAngles, work);
    work.surfaceMaterial = Int16(DGGetItemValLong(dialogId, items.materials.materials[0]));
    work.fillMaterial = Int16(DGGetItemValLong(dialogId, items.materials.materials[2]));
    work.cutMaterial = Int16(DGGetItemValLong(dialogId, items.materials.materials[1]));
    work.show2D = Int16(DGGetItemValLong(dialogId, items.show2D));
    work.layer = DGGetItemValLong(dialogId, items.layer);
    work.name = GetItemString(dialogId, items.id);
    if (work.show2D != 0) work.pen2D = Int16(DGGetItemValLong(dialogId, items.pen.number));
}

// Takes the shared fields that changed from the working record into the
// edited one and marks them; the pen only while it is shown.
template <class Data>
void TakeRoadLikeFields(Data& dialog)
{
    auto& record = *dialog.settings;
    const auto& work = dialog.working;
    using Record = std::remove_reference_t<decltype(record)>;
    TakeFlagged(dialog, record.resolution, work.resolution, Record::kResolution);
    TakeFlaggedDouble(dialog, record.leftCutAngle, work.leftCutAngle, Record::kLeftCutAngle);
    TakeFlaggedDouble(dialog, record.rightCutAngle, work.rightCutAngle, Record::kRightCutAngle);
    TakeFlaggedDouble(dialog, record.leftFillAngle, work.leftFillAngle, Record::kLeftFillAngle);
    TakeFlaggedDouble(dialog, record.rightFillAngle, work.rightFillAngle, Record::kRightFillAngle);
    TakeFlaggedDouble(dialog, record.cutExtension, work.cutExtension, Record::kCutExtension);
    TakeFlaggedDouble(dialog, record.fillExtension, work.fillExtension, Record::kFillExtension);
    TakeFlagged(dialog, record.surfaceMaterial, work.surfaceMaterial, Record::kSurfaceMaterial);
    TakeFlagged(dialog, record.fillMaterial, work.fillMaterial, Record::kFillMaterial);
    TakeFlagged(dialog, record.cutMaterial, work.cutMaterial, Record::kCutMaterial);
    TakeFlagged(dialog, record.show2D, work.show2D, Record::kShow2D);
    TakeFlagged(dialog, record.layer, work.layer, Record::kLayer);
    TakeFlaggedText(dialog, record.name, work.name, Record::kName);
    if (work.show2D != 0) TakeFlagged(dialog, record.pen2D, work.pen2D, Record::kPen2D);
}

// The change handler's part: linked materials, and the pen shown with the
// 2D display.
inline void FollowRoadLikeChange(Int16 dialogId, Int16 item, const RoadLikeItems& items)
{
    if (FollowLinkedMaterials(dialogId, item, items.materials)) return;
    if (item == items.show2D)
        EnablePenItems(dialogId, items.pen, DGGetItemValLong(dialogId, items.show2D) != 0);
    FollowPenNumber(dialogId, item, {items.pen});
}
