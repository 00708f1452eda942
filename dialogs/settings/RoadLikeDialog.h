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

// The read-back of the shared items: the width, when the user may change
// it, into the dialog and the general settings; the fields into the working
// record, and those that changed into the edited one with their flags; the
// pen only while it is shown.
template <class Data>
void ReadBackRoadLikeItems(Data& dialog, Int16 dialogId, const RoadLikeItems& items)
{
    using R = std::remove_reference_t<decltype(*dialog.settings)>;
    if (dialog.widthEditable != 0 && gAppData != nullptr) {
        dialog.width = DGGetItemValDouble(dialogId, items.width);
        gAppData->generalSettings.roadWidth = dialog.width;
    }
    const SlopeAngleItems& angles = items.slopeAngles;
    const Int16* materials = items.materials.materials;
    const ItemField<R> fields[] = {
        Item(items.resolution, &R::resolution, R::kResolution),
        AngleItem(angles.leftCut, &R::leftCutAngle, R::kLeftCutAngle),
        AngleItem(angles.rightCut, &R::rightCutAngle, R::kRightCutAngle),
        AngleItem(angles.leftFill, &R::leftFillAngle, R::kLeftFillAngle),
        AngleItem(angles.rightFill, &R::rightFillAngle, R::kRightFillAngle),
        Item(materials[0], &R::surfaceMaterial, R::kSurfaceMaterial),
        Item(materials[1], &R::cutMaterial, R::kCutMaterial),
        Item(materials[2], &R::fillMaterial, R::kFillMaterial),
        Item(items.show2D, &R::show2D, R::kShow2D),
        Item(items.layer, &R::layer, R::kLayer),
        Item(items.id, &R::name, R::kName),
    };
    ReadBackItems(dialog, dialogId, fields);
    if (dialog.working.show2D != 0) {
        const ItemField<R> pen[] = {Item(items.pen.number, &R::pen2D, R::kPen2D)};
        ReadBackItems(dialog, dialogId, pen);
    }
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
