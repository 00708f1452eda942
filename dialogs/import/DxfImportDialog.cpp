/*
 * Lets the user pick which DXF layers are imported and which also make constraints, and set unit,
 * filter, code, pens and line type. RunDxfImportDialog stores the reader and resets the two
 * toggles before the modal dialog starts. The callback handles clicks itself and passes other
 * messages on through kHandlers. Layer flags change in the reader as soon as they are clicked, and
 * the list icons are redrawn from them, while ReadBack collects the remaining settings from the
 * items.
 */
#include "dialogs/import/DxfImportDialog.h"

#include <algorithm>

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"
#include "import/dxf/DxfImport.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemLayerText = 4,
    kItemImportHead = 5,
    kItemImportHeadMark = 6,
    kItemConstraintHead = 7,
    kItemConstraintHeadMark = 8,
    kItemGrouping = 9,
    kItemGroupingPicture = 10,
    kItemList = 11,
    kItemUnitText = 13,
    kItemUnitFactor = 14,
    kItemMillimetre = 15,
    kItemInches = 16,
    kItemFilterText = 17,
    kItemFilter = 20,
    kItemMinVertexDistance = 22,
    kItemPointsText = 23,
    kItemCodeText = 25,
    kItemCodeName = 26,
    kItemCodeNumber = 27,
    kItemPointPen = 29,
    kItemPointPenPicker = 30,
    kItemConstraintsText = 31,
    kItemConstraintPen = 34,
    kItemConstraintPenPicker = 35,
    kItemLineType = 36,
    // Must equal the highest item number, because the callback ignores clicks on anything above
    // it.
    kLastItem = 36,
};

constexpr Int16 kIconChecked = 32713;
constexpr Int16 kIconEmpty = 32714;
constexpr Int16 kIconGreyedChecked = 32715;

constexpr Int16 kTabImport = 1;
constexpr Int16 kTabConstraint = 2;
constexpr Int16 kTabName = 3;
// First and last pixel of each column, used both to lay out the list and to tell which column was
// clicked, so the two cannot drift apart.
constexpr Int16 kTabFields[3][2] = {{1, 31}, {32, 62}, {63, 230}};
constexpr Int16 kRowHeight = 15;

constexpr Int32 kTitleEntry = 2;

constexpr PenItems kPointPen = {kItemPointPen, kItemPointPenPicker};
constexpr PenItems kConstraintPen = {kItemConstraintPen, kItemConstraintPenPicker};

DxfImportDialogData& Data(void* data)
{
    return *static_cast<DxfImportDialogData*>(data);
}

// Tabs count from 1 and the table from 0. Both ends belong to the column: x 31 is still the import
// column, x 32 already the constraint column.
bool InTab(Int16 x, Int16 tab)
{
    return x >= kTabFields[tab - 1][0] && x <= kTabFields[tab - 1][1];
}

void FinishListChange(Int16 dialogId)
{
    DGListSelectRow(dialogId, kItemList, 0);
    DGRedrawItem(dialogId, kItemList);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

void Init(void* data, Int16 dialogId)
{
    DxfImportDialogData& dialog = Data(data);
    DXFFileCls& reader = *dialog.reader;

    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kItemLayerText, 48},      {kItemUnitText, 49},   {kItemInches, 50},
                 {kItemFilterText, 21},     {kItemPointsText, 22}, {kItemCodeText, 24},
                 {kItemConstraintsText, 53}};
    for (const auto& text : texts)
        SetLocalizedItemText(dialogId, text.item, TQ_StrGeneral, text.entry);
    DGSetItemText(dialogId, kItemMillimetre, GS::UniString("mm"));

    // The pickers are registered as pen and line-type controls before their values are set further
    // down.
    RegisterUserControl(dialogId, kItemPointPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemConstraintPenPicker, APIUserControlType_Pen);

    FillDxfLayerList(dialog);

    // Only the chosen unit is switched on. ReadBack looks at the millimetre item alone and takes
    // inches when it is off.
    DGSetItemValLong(dialogId, reader.unitIsMillimetre ? kItemMillimetre : kItemInches, 1);
    DGSetItemValLong(dialogId, kItemGrouping, reader.groupEntities ? 1 : 0);
    DGSetItemValDouble(dialogId, kItemUnitFactor, reader.unitFactor);
    DGSetItemValDouble(dialogId, kItemFilter, reader.filterDistance);
    DGSetItemValDouble(dialogId, kItemMinVertexDistance, reader.minSegmentLength);

    DGSetItemText(dialogId, kItemCodeName, reader.pointSettings.name.ToUniString());
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeFill, reader.pointSettings);

    // The cast stops the sign from being carried into the wider item value: -1 would be passed as
    // 65535, and the Int16 cast in ReadBack turns that back into -1.
    SetPenItems(dialogId, kPointPen, UInt16(reader.pointSettings.pen));
    SetPenItems(dialogId, kConstraintPen, UInt16(reader.constraintPen));
    DGSetItemValLong(dialogId, kItemLineType, reader.constraintLineType);
}

void ReadBack(void* data, Int16 dialogId)
{
    DXFFileCls& reader = *Data(data).reader;
    // A factor of 0 would put every coordinate on the origin.
    reader.unitFactor = std::max(DGGetItemValDouble(dialogId, kItemUnitFactor), kDxfMinUnitFactor);
    reader.filterDistance = DGGetItemValDouble(dialogId, kItemFilter);
    reader.minSegmentLength = DGGetItemValDouble(dialogId, kItemMinVertexDistance);
    reader.groupEntities = DGGetItemValLong(dialogId, kItemGrouping) == 1;
    reader.unitIsMillimetre = DGGetItemValLong(dialogId, kItemMillimetre) == 1;
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeRead, reader.pointSettings);
    // Reading the number items is enough, since the change and track handlers keep the pickers in
    // step with them.
    reader.pointSettings.pen = Int16(DGGetItemValLong(dialogId, kItemPointPen));
    reader.constraintLineType = DGGetItemValLong(dialogId, kItemLineType);
    reader.constraintPen = Int16(DGGetItemValLong(dialogId, kItemConstraintPen));
}

// Every layer's import (or constraint) flag to the toggle, which then flips.
void SetAllLayers(DxfImportDialogData& dialog, bool constraints)
{
    // Each heading has its own toggle, which starts at 1: the first click switches all layers on,
    // the second all off. Clicks on single rows do not affect it.
    UInt8& toggle = constraints ? dialog.constraintsAllToggle : dialog.importAllToggle;
    TQ_List<DXFFileLayer>& layers = dialog.reader->layers;
    for (Int32 i = 0; i < layers.Count(); ++i)
        (constraints ? layers[i].makeConstraints : layers[i].selected) = toggle != 0;
    FillDxfLayerList(dialog);
    // Flipped only after the loop, which needs the same value for every layer.
    toggle = toggle != 0 ? 0 : 1;
}

void ClickList(DxfImportDialogData& dialog, Int16 dialogId, const DGListClickData* click)
{
    if (click == nullptr) return;
    TQ_List<DXFFileLayer>& layers = dialog.reader->layers;
    // List rows count from 1, so row 3 is layer 2. A click outside the filled rows fails the range
    // check and changes no flag.
    const Int32 index = click->row - 1;
    if (index >= 0 && index < layers.Count()) {
        DXFFileLayer& layer = layers[index];
        // The icons always show the flags, so the flag stands for the icon.
        bool changed = false;
        if (InTab(click->x, kTabImport)) {
            layer.selected = !layer.selected;
            changed = true;
        } else if (InTab(click->x, kTabConstraint) && layer.selected) {
            // The constraint flag can be clicked only on a selected layer. Deselecting a layer
            // leaves the flag alone, so its earlier choice shows again when the layer is selected
            // once more.
            layer.makeConstraints = !layer.makeConstraints;
            changed = true;
        }
        // Only the clicked row gets new icons; the list is not refilled as it is for the headings.
        if (changed) SetDxfLayerRowIcons(dialog, index, click->row);
    }
    FinishListChange(dialogId);
}

// Returning OK or Cancel closes the dialog, and 0 keeps it open.
Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    DxfImportDialogData& dialog = Data(data);
    switch (item) {
        case kItemOk:
            return kItemOk;
        case kItemCancel:
            dialog.header.resultFlag = 0;
            return kItemCancel;
        case kItemImportHead:
        case kItemImportHeadMark:
            SetAllLayers(dialog, false);
            return 0;
        case kItemConstraintHead:
        case kItemConstraintHeadMark:
            SetAllLayers(dialog, true);
            return 0;
        case kItemGroupingPicture:
            // A click on the picture acts like one on the check box beside it, so the value has to
            // be flipped by hand.
            DGSetItemValLong(dialogId, kItemGrouping,
                             DGGetItemValLong(dialogId, kItemGrouping) != 0 ? 0 : 1);
            return 0;
        default:
            return 0;
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemCodeNumber:
            // A changed code number is checked against the point settings; other items are tried
            // as pen numbers, and those that are not one are ignored.
            ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeCheck,
                              Data(data).reader->pointSettings);
            break;
        default:
            FollowPenNumber(dialogId, item, {kPointPen, kConstraintPen});
            break;
    }
}

// Click is not in this table because the callback calls it before dispatching.
const DialogHandlers kHandlers = {
    350, 643, Init, ReadBack, nullptr, Change, PenItemsTrack<kPointPen, kConstraintPen>, nullptr};

}  // namespace

void SetDxfLayerRowIcons(DxfImportDialogData& data, Int32 layerIndex, Int16 row)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    const DXFFileLayer& layer = data.reader->layers[layerIndex];
    // An unselected layer shows the greyed icon in the constraint column whatever its own flag
    // says; the flag itself is not changed.
    if (layer.selected) {
        SetListTabItemIcon(dialogId, kItemList, row, kTabImport, kIconChecked);
        SetListTabItemIcon(dialogId, kItemList, row, kTabConstraint,
                           layer.makeConstraints ? kIconChecked : kIconEmpty);
    } else {
        SetListTabItemIcon(dialogId, kItemList, row, kTabImport, kIconEmpty);
        SetListTabItemIcon(dialogId, kItemList, row, kTabConstraint, kIconGreyedChecked);
    }
}

void FillDxfLayerList(DxfImportDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    DGListSetRowHeight(dialogId, kItemList, kRowHeight);
    DGListSetTabFieldCount(dialogId, kItemList, 3);
    for (Int16 tab = 1; tab <= 3; ++tab)
        DGListSetTabField(dialogId, kItemList, tab, kTabFields[tab - 1][0], kTabFields[tab - 1][1]);
    // Drawing is off while the rows are replaced, so the list does not repaint for each one. It
    // must be switched on again before the final redraw.
    DGDisableDraw(dialogId, kItemList);
    DGListDeleteAllRows(dialogId, kItemList);
    const TQ_List<DXFFileLayer>& layers = data.reader->layers;
    for (Int32 i = 0; i < layers.Count(); ++i) {
        const Int16 row = Int16(i + 1);
        // The row has to exist before its icons and name can be set.
        DGListInsertRow(dialogId, kItemList, row);
        SetDxfLayerRowIcons(data, i, row);
        DGListSetRowText(dialogId, kItemList, row, kTabName, layers[i].name.ToUniString());
    }
    DGEnableDraw(dialogId, kItemList);
    DGRedrawItem(dialogId, kItemList);
}

bool RunDxfImportDialog(DxfImportDialogData& data, DXFFileCls& reader)
{
    // Set before the dialog starts, because the callback answers 0 to every message while there is
    // no reader.
    data.reader = &reader;
    data.importAllToggle = 1;
    data.constraintsAllToggle = 1;
    return RunModalDialog(kDxfImportDialogId, DxfImportDialogCallback, &data);
}

Int16 DxfImportDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                              DGMessageData messageData)
{
    // The user data is the address RunDxfImportDialog passed in, so the record has to outlive the
    // modal call.
    auto* data = reinterpret_cast<DxfImportDialogData*>(userData);
    if (data == nullptr || data->reader == nullptr) return 0;
    if (message == DG_MSG_CLICK) {
        if (item < 1 || item > kLastItem) return 0;
        // List clicks are taken out here because they need the row and x position from the message
        // data, which Click does not receive.
        if (item == kItemList) {
            ClickList(*data, dialogId, reinterpret_cast<const DGListClickData*>(messageData));
            return 0;
        }
        return Click(data, dialogId, item);
    }
    return DispatchDialogMessage(kHandlers, data->header, data, message, dialogId, item,
                                 messageData);
}
