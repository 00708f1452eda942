/*
 * Edits the settings of coloured areas in a modal dialog, with a table of the areas that can be
 * changed in place. Init copies the areas into data.rows; Change and Track write the user's edits
 * into those rows, while a delete mark sits in the list row's user data. Selecting a row makes
 * PlaceEditors load its values into one shared set of editors and set them on the row's fields.
 * UserItem draws the samples from the same rows. ReadBack carries rows and marks back to the
 * caller's lists, which stay untouched until it runs.
 */
#include "dialogs/settings/ColouredAreaDialog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "APIOperations.h"
#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"

namespace {

// The ids from kItemMaterial (27) to kItemOffset (35) must stay contiguous and hold nothing but
// row editors, because Init and SetUpTable hide them with a loop over that range.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemModeHeader = 4,
    kItemShow2D = 8,
    kItemShowId = 10,
    kItemResolution = 12,
    kItemDistance = 14,
    kItemLayer = 17,
    kItemIdLabel = 18,
    kItemId = 19,
    kItemMaterial = 27,
    kItemFill = 28,
    kItemPen = 29,
    kItemPenPicker = 30,
    kItemFillPen = 31,
    kItemFillPenPicker = 32,
    kItemBackgroundPen = 33,
    kItemBackgroundPenPicker = 34,
    kItemOffset = 35,
    kItemList = 36,
};

// Tab fields count from 1, so arrays by tab are indexed with tab - 1. kTabCount repeats the last
// tab's number and sizes kTabFields, so a new tab needs a new count and a new pixel pair.
enum : Int16 {
    kTabNumber = 1,
    kTabMaterialSample = 2,
    kTabMaterialName = 3,
    kTabMaterialEditor = 4,
    kTabFillSample = 5,
    kTabFillEditor = 6,
    kTabPenSample = 7,
    kTabPen = 8,
    kTabPenPicker = 9,
    kTabFillPenSample = 10,
    kTabFillPen = 11,
    kTabFillPenPicker = 12,
    kTabBackgroundSample = 13,
    kTabBackgroundPen = 14,
    kTabBackgroundPicker = 15,
    kTabOffset = 16,
    kTabMark = 17,
    kTabCount = 17,
};

constexpr Int32 kTitleEntry = 12;
// A 16 pixel sample in a row of 22 pixels leaves 3 pixels above and below it.
constexpr Int16 kRowHeight = 22;
constexpr Int16 kIconMarked = 32713;
constexpr Int16 kIconUnmarked = 32714;
constexpr Int32 kEditorStyle = 19;

// Left and right pixel of each tab field, from tab 1.
constexpr Int16 kTabFields[kTabCount][2] = {
    {5, 30},    {36, 58},   {59, 149},  {165, 185}, {186, 232}, {233, 253},
    {259, 281}, {282, 314}, {315, 335}, {341, 363}, {364, 396}, {397, 417},
    {423, 445}, {446, 478}, {479, 499}, {504, 569}, {574, 594},
};
// Fields whose content is not list text. The sample fields are painted by UserItem; the editor and
// picker fields get no drawing there and leave their place to the controls that PlaceEditors puts
// on them.
constexpr Int16 kOwnerDrawnTabs[] = {kTabMaterialSample,  kTabMaterialEditor, kTabFillSample,
                                     kTabFillEditor,      kTabPenSample,      kTabPenPicker,
                                     kTabFillPenSample,   kTabFillPenPicker,  kTabBackgroundSample,
                                     kTabBackgroundPicker};

PaintDialogData& Data(void* data)
{
    return *static_cast<PaintDialogData*>(data);
}

// Rows after the existing areas are new ones.
bool IsNewRow(const PaintDialogData& data, Int32 row)
{
    // Rows count from 1 here: with an existing count of 3, row 3 is an existing area and row 4 is
    // a new one.
    return data.existingCount != nullptr && row > *data.existingCount;
}

// The list's first selected row as a 0-based index into the rows, or -1.
Int32 SelectedRow(const PaintDialogData& data, Int16 dialogId)
{
    // With nothing selected the list reports a row below 1, which becomes -1. The upper bound
    // keeps callers from indexing past data.rows, so a result of 0 or more can be used as it is.
    const Int32 row = DGListGetSelected(dialogId, kItemList);
    return row >= 1 && row <= data.rows.Count() ? row - 1 : -1;
}

bool ReadMaterial(Int32 index, API_Attribute& attribute)
{
    // Type and index are the key of the lookup. The rest is zeroed first so that the request
    // carries no leftover stack contents.
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = API_MaterialAttrID;
    attribute.header.index = index;
    return HostGetAttribute(&attribute) == NoError;
}

void SetCellText(Int16 dialogId, Int16 row, Int16 tab, const GS::UniString& text)
{
    DGListSetRowText(dialogId, kItemList, row, tab, text);
}

void ShowMaterialName(Int16 dialogId, Int16 row, UInt16 material)
{
    API_Attribute attribute;
    TQ_String name;
    // When the material cannot be read, the name stays as constructed and replaces the old text,
    // so the cell does not keep the name of the previous material.
    if (ReadMaterial(material, attribute)) name.AssignAnsi(attribute.header.name);
    SetCellText(dialogId, row, kTabMaterialName, name.ToUniString());
}

GS::UniString PenText(UInt16 pen)
{
    return DGLongToString(pen, DG_NUMBER_INTEGER);
}

// Writes the text fields and the mark of one list row from its record. The row counts from 1, as
// in the list, and must already exist both there and in data.rows.
void ShowRow(const PaintDialogData& data, Int16 dialogId, Int16 row)
{
    const PaintAttrs& attrs = data.rows[row - 1];
    GS::UniString number = DGLongToString(attrs.number, DG_NUMBER_INTEGER);
    // A new area is told apart by a star after its number: with 3 existing areas, the fourth row
    // reads "4*".
    if (IsNewRow(data, row)) number += GS::UniString("*");
    SetCellText(dialogId, row, kTabNumber, number);
    ShowMaterialName(dialogId, row, attrs.material);
    SetCellText(dialogId, row, kTabPen, PenText(attrs.pen));
    SetCellText(dialogId, row, kTabFillPen, PenText(attrs.fillPen));
    SetCellText(dialogId, row, kTabBackgroundPen, PenText(attrs.backgroundPen));
    SetCellText(dialogId, row, kTabOffset,
                DGDoubleToString(attrs.levelDifference, DG_NUMBER_LENGTH));
    // New areas cannot be marked for deletion, so their rows get neither user data nor an icon,
    // and ClickList ignores them too.
    if (IsNewRow(data, row)) return;
    // The row's user data holds its mark, the icon shows it.
    const bool marked = row - 1 < data.marks.Count() && data.marks[row - 1];
    // The marks list may be shorter than the rows; a row beyond its end starts unmarked. From here
    // on the user data is the live state and data.marks stays as the caller filled it until
    // ReadBack.
    DGListSetItemUserData(dialogId, kItemList, row, marked ? 1 : 0);
    SetListTabItemIcon(dialogId, kItemList, row, kTabMark, marked ? kIconMarked : kIconUnmarked);
}

void SetUpTable(PaintDialogData& data, Int16 dialogId)
{
    // The editors belong to a selected row, and none has been chosen yet, so they start hidden.
    for (Int16 item = kItemMaterial; item <= kItemOffset; ++item) DGHideItem(dialogId, item);
    const struct {
        Int16 item;
        Int32 type;
    } editors[] = {{kItemMaterial, APIUserControlType_Material},
                   {kItemFill, APIUserControlType_Fill},
                   {kItemPenPicker, APIUserControlType_Pen},
                   {kItemFillPenPicker, APIUserControlType_Pen},
                   {kItemBackgroundPenPicker, APIUserControlType_BackgroundPen}};
    // Just the material, the fill and the three pickers are user controls and need registering.
    // The pen numbers and the offset are ordinary edit items.
    for (const auto& editor : editors) {
        RegisterUserControl(dialogId, editor.item, editor.type);
        UC257SetStyle(dialogId, editor.item, kEditorStyle);
    }

    DGListSetTabFieldCount(dialogId, kItemList, kTabCount);
    DGListSetRowHeight(dialogId, kItemList, kRowHeight);
    for (Int16 tab = 1; tab <= kTabCount; ++tab)
        DGListSetTabField(dialogId, kItemList, tab, kTabFields[tab - 1][0], kTabFields[tab - 1][1]);
    for (Int16 tab : kOwnerDrawnTabs)
        DGListSetTabFieldOwnerDrawFlag(dialogId, kItemList, tab, true);

    for (Int32 row = 1; row <= data.rows.Count(); ++row) {
        // Position 0 appends at the bottom, so the row added on pass n is list row n, the one
        // ShowRow fills next. List rows and data.rows therefore keep the same order.
        DGListInsertRow(dialogId, kItemList, 0);
        ShowRow(data, dialogId, Int16(row));
    }
}

void Init(void* raw, Int16 dialogId)
{
    PaintDialogData& data = Data(raw);
    // Requires data.settings to be set, which RunPaintSettingsDialog does before it opens the
    // dialog.
    const PaintSettings& record = *data.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValLong(dialogId, kItemShow2D, record.show2D);
    DGSetItemValLong(dialogId, kItemShowId, record.showId);
    DGSetItemValDouble(dialogId, kItemDistance, record.distance);
    DGSetItemValLong(dialogId, kItemResolution, record.resolution);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    // The data may come from an earlier run, and rows left over from it would shift the match
    // between rows and areas.
    data.rows.Clear();
    // Without editable areas the rows stay empty, so SelectedRow gives -1 and no handler can store
    // a row edit. ReadBack tests the same flag and leaves areas and marks alone.
    if (data.areasEditable == 0) {
        for (Int16 item = kItemMaterial; item <= kItemOffset; ++item) DGHideItem(dialogId, item);
        DGDisableItem(dialogId, kItemList);
        return;
    }
    // List rows are numbered in 16 bits; areas past that get no row and
    // pass through unchanged.
    const Int32 shown = std::min(data.areas.Count(), Int32(INT16_MAX));
    for (Int32 i = 0; i < shown; ++i) {
        const PaintInfo& area = data.areas[i];
        PaintAttrs row;
        // Row i always belongs to area i; ReadBack relies on this shared index, so rows must not
        // be sorted or removed. The casts to UInt16 are reversed there with casts to Int16.
        row.number = i + 1;
        row.material = UInt16(area.material);
        row.fill = area.fill;
        row.pen = UInt16(area.pen);
        row.fillPen = UInt16(area.fillPen);
        row.backgroundPen = UInt16(area.fillBackgroundPen);
        row.levelDifference = area.levelDifference;
        // If a row cannot be added, the loop stops instead of skipping it, because a gap would
        // pair later rows with the wrong areas. The areas left over simply have no row.
        if (!data.rows.Insert(row, -1)) break;
    }
    // Comes after the copy, since it inserts one list row for each entry of data.rows.
    SetUpTable(data, dialogId);
}

void RedrawList(Int16 dialogId)
{
    // Samples are painted from data.rows, not from cell text, so a changed material, fill or pen
    // needs a fresh drawing of the list to show.
    DGRedrawItem(dialogId, kItemList);
}

// A pen typed into an edit: the picker follows, and so does the selected row.
void TakePen(PaintDialogData& data, Int16 dialogId, Int16 from, Int16 to, UInt16 PaintAttrs::*pen,
             Int16 tab)
{
    // Serves both directions: Change passes the edit as source and the picker as target, Track the
    // reverse. The member pointer names the pen of the row to store and tab the text field that
    // shows it.
    const Int32 value = DGGetItemValLong(dialogId, from);
    DGSetItemValLong(dialogId, to, value);
    const Int32 row = SelectedRow(data, dialogId);
    // With no row selected the edit and its picker still agree; there is just no record to change.
    if (row < 0) return;
    data.rows[row].*pen = UInt16(value);
    SetCellText(dialogId, Int16(row + 1), tab, PenText(UInt16(value)));
    RedrawList(dialogId);
}

// Moves the shared editors to the selected row. The values are loaded first, so that an editor
// does not arrive on the row showing what belonged to the previous one.
void PlaceEditors(PaintDialogData& data, Int16 dialogId)
{
    const Int32 row = SelectedRow(data, dialogId);
    if (row < 0) return;
    const PaintAttrs& attrs = data.rows[row];
    DGSetItemValLong(dialogId, kItemMaterial, attrs.material);
    DGSetItemValLong(dialogId, kItemFill, attrs.fill);
    DGSetItemValLong(dialogId, kItemPen, attrs.pen);
    // Each pen goes to two items, its number edit and its picker, which must start out equal
    // because TakePen later copies one to the other.
    DGSetItemValLong(dialogId, kItemPenPicker, attrs.pen);
    DGSetItemValLong(dialogId, kItemFillPen, attrs.fillPen);
    DGSetItemValLong(dialogId, kItemFillPenPicker, attrs.fillPen);
    DGSetItemValLong(dialogId, kItemBackgroundPen, attrs.backgroundPen);
    DGSetItemValLong(dialogId, kItemBackgroundPenPicker, attrs.backgroundPen);
    DGSetItemValDouble(dialogId, kItemOffset, attrs.levelDifference);
    const struct {
        Int16 tab;
        Int16 item;
    } places[] = {{kTabMaterialEditor, kItemMaterial},
                  {kTabFillEditor, kItemFill},
                  {kTabPen, kItemPen},
                  {kTabPenPicker, kItemPenPicker},
                  {kTabFillPen, kItemFillPen},
                  {kTabFillPenPicker, kItemFillPenPicker},
                  {kTabBackgroundPen, kItemBackgroundPen},
                  {kTabBackgroundPicker, kItemBackgroundPenPicker},
                  {kTabOffset, kItemOffset}};
    for (const auto& place : places)
        DGListSetDialItemOnTabField(dialogId, kItemList, place.tab, place.item);
}

// Takes finished edits. Row edits go straight into data.rows, which is the dialog's own copy, so
// they reach the areas only through ReadBack.
void Change(void* raw, Int16 dialogId, Int16 item)
{
    PaintDialogData& data = Data(raw);
    const Int32 row = SelectedRow(data, dialogId);
    switch (item) {
        case kItemMaterial:
            if (row < 0) return;
            data.rows[row].material = UInt16(DGGetItemValLong(dialogId, kItemMaterial));
            ShowMaterialName(dialogId, Int16(row + 1), data.rows[row].material);
            RedrawList(dialogId);
            return;
        // The fill has a sample but no text field, so the redraw alone shows the new choice.
        case kItemFill:
            if (row < 0) return;
            data.rows[row].fill = DGGetItemValLong(dialogId, kItemFill);
            RedrawList(dialogId);
            return;
        case kItemPen:
            return TakePen(data, dialogId, kItemPen, kItemPenPicker, &PaintAttrs::pen, kTabPen);
        case kItemFillPen:
            return TakePen(data, dialogId, kItemFillPen, kItemFillPenPicker, &PaintAttrs::fillPen,
                           kTabFillPen);
        case kItemBackgroundPen:
            return TakePen(data, dialogId, kItemBackgroundPen, kItemBackgroundPenPicker,
                           &PaintAttrs::backgroundPen, kTabBackgroundPen);
        // The offset is plain text with no sample, so setting the cell is enough and no redraw
        // follows.
        case kItemOffset:
            if (row < 0) return;
            data.rows[row].levelDifference = DGGetItemValDouble(dialogId, kItemOffset);
            SetCellText(dialogId, Int16(row + 1), kTabOffset,
                        DGDoubleToString(data.rows[row].levelDifference, DG_NUMBER_LENGTH));
            return;
        // The selection moved, so the editors have to follow it; otherwise they would show one row
        // while SelectedRow sends their values to another.
        case kItemList:
            PlaceEditors(data, dialogId);
            return;
        default:
            return;
    }
}

// Handles the pen pickers, which report here and not through Change. Source and target are swapped
// against the calls there, so a picked pen appears in the number edit.
void Track(void* raw, Int16 dialogId, Int16 item)
{
    PaintDialogData& data = Data(raw);
    switch (item) {
        case kItemPenPicker:
            return TakePen(data, dialogId, kItemPenPicker, kItemPen, &PaintAttrs::pen, kTabPen);
        case kItemFillPenPicker:
            return TakePen(data, dialogId, kItemFillPenPicker, kItemFillPen, &PaintAttrs::fillPen,
                           kTabFillPen);
        case kItemBackgroundPenPicker:
            return TakePen(data, dialogId, kItemBackgroundPenPicker, kItemBackgroundPen,
                           &PaintAttrs::backgroundPen, kTabBackgroundPen);
        default:
            return;
    }
}

Int16 Click(void* raw, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemOk:
            // Returning an item number closes the dialog and 0 keeps it open. OK is therefore
            // refused while the layer check fails, and the user can pick another layer.
            return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer)) ? kItemOk : 0;
        case kItemCancel:
            Data(raw).header.resultFlag = 0;
            return kItemCancel;
        default:
            return 0;
    }
}

// A click in the delete column of an existing area toggles its mark.
void ClickList(PaintDialogData& data, Int16 dialogId, const DGListClickData* click)
{
    if (click == nullptr || data.areasEditable == 0) return;
    const Int16 row = click->row;
    if (row < 1 || row > data.rows.Count() || IsNewRow(data, row)) return;
    // The mark field spans pixels 574 to 594, both ends included; clicks elsewhere in the row
    // leave the mark alone.
    if (click->x < kTabFields[kTabMark - 1][0] || click->x > kTabFields[kTabMark - 1][1]) return;
    // This is the new state, not the old one: user data 0 means unmarked until now, so the click
    // marks the row. data.marks is not touched, which lets Cancel drop the change.
    const bool marked = DGListGetItemUserData(dialogId, kItemList, row) == 0;
    DGListSetItemUserData(dialogId, kItemList, row, marked ? 1 : 0);
    // Drawing is held back while the icon is swapped, and the redraw afterwards shows the row in
    // one go.
    DGDisableDraw(dialogId, kItemList);
    SetListTabItemIcon(dialogId, kItemList, row, kTabMark, marked ? kIconMarked : kIconUnmarked);
    DGEnableDraw(dialogId, kItemList);
    RedrawList(dialogId);
}

// Gives a rectangle relative to the cell's own top left corner, ordered top, left, bottom, right.
// For a 16 by 16 sample in a 22 by 22 cell, (22 - 16) / 2 = 3, so it runs from 3 to 19 both ways.
ItemRect Centred(const ItemDrawContext& cell, Int16 width, Int16 height)
{
    const Int16 left = Int16((cell.rect.right - cell.rect.left - width) / 2);
    const Int16 top = Int16((cell.rect.bottom - cell.rect.top - height) / 2);
    return {top, left, Int16(top + height), Int16(left + width)};
}

void UserItem(void* raw, Int16, Int16 item, DGMessageData messageData)
{
    const PaintDialogData& data = Data(raw);
    const auto* update = reinterpret_cast<const DGListUpdateData*>(messageData);
    // The message data is read as a list update only after the item is known to be the list.
    if (item != kItemList || update == nullptr) return;
    const Int32 row = update->listItem;
    if (row < 1 || row > data.rows.Count()) return;
    const PaintAttrs& attrs = data.rows[row - 1];
    const ItemDrawContext cell = ListCellDrawContext(*update, 0);
    const ItemRect square = Centred(cell, 16, 16);
    switch (update->tabFieldIndex) {
        case kTabMaterialSample: {
            API_Attribute material;
            // Starts as black, which is what the sample shows when the material cannot be read.
            API_RGBColor colour{};
            if (ReadMaterial(attrs.material, material)) colour = material.material.surfaceRGB;
            DrawListColorSample(update, colour, &square);
            return;
        }
        case kTabFillSample: {
            // The fill field is 46 pixels wide (186 to 232), so a 40 pixel sample leaves 3 pixels
            // on either side.
            const ItemRect wide = Centred(cell, 40, 16);
            DrawAttributeSample(update, attrs.fill, API_FilltypeAttrID, &wide);
            return;
        }
        case kTabPenSample:
            DrawAttributeSample(update, attrs.pen, API_PenAttrID, &square);
            return;
        case kTabFillPenSample:
            DrawAttributeSample(update, attrs.fillPen, API_PenAttrID, &square);
            return;
        case kTabBackgroundSample:
            // Pen 0 means no background and has no pen colour to show, so an empty black frame
            // stands in for the sample.
            if (attrs.backgroundPen == 0)
                DrawItemFrameRect(cell, square.left, square.top, square.right, square.bottom,
                                  DrawColor{0, 0, 0}, 1);
            else
                DrawAttributeSample(update, attrs.backgroundPen, API_PenAttrID, &square);
            return;
        default:
            return;
    }
}

// The settings' fields the read-back takes by item; the areas come from
// the table's rows.
constexpr ItemField<PaintSettings> kItemFields[] = {
    Item(kItemShow2D, &PaintSettings::show2D, PaintSettings::kShow2D),
    Item(kItemShowId, &PaintSettings::showId, PaintSettings::kShowId),
    Item(kItemResolution, &PaintSettings::resolution, PaintSettings::kResolution),
    Item(kItemLayer, &PaintSettings::layer, PaintSettings::kLayer),
    Item(kItemDistance, &PaintSettings::distance, PaintSettings::kDistance),
    Item(kItemId, &PaintSettings::name, PaintSettings::kName),
};

void ReadBack(void* raw, Int16 dialogId)
{
    PaintDialogData& data = Data(raw);
    ReadBackItems(data, dialogId, kItemFields);
    if (data.areasEditable != 0) {
        // Bounded by both lists: areas beyond the last row keep the values the caller gave them.
        for (Int32 i = 0; i < data.rows.Count() && i < data.areas.Count(); ++i) {
            const PaintAttrs& row = data.rows[i];
            PaintInfo& area = data.areas[i];
            area.material = Int16(row.material);
            area.fill = row.fill;
            area.pen = Int16(row.pen);
            area.fillPen = Int16(row.fillPen);
            area.fillBackgroundPen = Int16(row.backgroundPen);
            area.levelDifference = row.levelDifference;
        }
        // Taken after the loop, so the defaults for new areas reflect the edits just stored. With
        // no areas the previous defaults stay.
        const Int32 n = data.areas.Count();
        if (n > 0) {
            data.lastMaterial = UInt16(data.areas[n - 1].material);
            data.lastOffset = data.areas[n - 1].levelDifference;
        }
        // Each existing area's mark as its row shows it; new areas have none.
        if (data.marks.Resize(n, true)) {
            // The row count is tested before the cast. Init makes at most 32767 rows, so i + 1
            // fits Int16 whenever the user data is read; an area without a row ends up unmarked.
            for (Int32 i = 0; i < n; ++i)
                data.marks[i] = i < data.rows.Count() && !IsNewRow(data, i + 1) &&
                                DGListGetItemUserData(dialogId, kItemList, Int16(i + 1)) != 0;
        }
    }
}

// The click slot receives no message data, so list clicks, which need a position, are handled in
// PaintSettingsDialogCallback before this table is used.
const DialogHandlers kHandlers = {640, 519, Init, ReadBack, Click, Change, Track, UserItem};

}  // namespace

// The caller fills areas, marks, existingCount and areasEditable beforehand. A null record returns
// false without opening a dialog.
bool RunPaintSettingsDialog(PaintDialogData& data, PaintSettings* settings)
{
    if (settings == nullptr) return false;
    data.settings = settings;
    // Cleared for each run, so that flags from an earlier use of the same data do not pass for
    // changes made now.
    for (UInt8& flag : data.changed) flag = 0;
    return RunModalDialog(kPaintSettingsDialogId, PaintSettingsDialogCallback, &data);
}

Int16 PaintSettingsDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData messageData)
{
    auto* data = reinterpret_cast<PaintDialogData*>(userData);
    // Messages that arrive without user data have no dialog state to work on and are left
    // unhandled.
    if (data == nullptr) return 0;
    // Must come before the dispatch, because only here is the click's row and pixel position at
    // hand. The 0 keeps the dialog open.
    if (message == DG_MSG_CLICK && item == kItemList) {
        ClickList(*data, dialogId, reinterpret_cast<const DGListClickData*>(messageData));
        return 0;
    }
    return DispatchDialogMessage(kHandlers, data->header, data, message, dialogId, item,
                                 messageData);
}
