/*
 * Shows a modal dialog over a working copy of the file's object types and hands the result back
 * when OK closes it. RunSosiTerrainImportDialog copies the types, lays the remembered settings
 * over them and builds a second list holding the terrain types, linked both ways by partnerIndex.
 * The callback then passes each message to Init, Click, Change, Track, DrawCell or Resize, which
 * work on whichever list Shown picks. Single edits go through SetBoth so that the two lists stay
 * equal, and ReadBack can therefore take allTypes alone. List rows count from 1, while the type
 * lists count from 0.
 */
#include "dialogs/import/SosiTerrainImportDialog.h"

#include "APIElements.h"
#include "UC.h"
#include "dialogs/import/SosiDialogParts.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/framework/ItemDrawing.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

// The numbers must match the items of the dialog's layout. Resize moves items by ranges of
// consecutive numbers, so a renumbered item can slip into or out of a range. It also reaches items
// without a name here: 3 by its own number, and 19, 21 and 23 inside ranges.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemPicture = 5,
    kItemPenPicker = 6,
    kItemPenEdit = 7,
    kItemLineTypePicker = 8,
    kItemDistanceEdit = 9,
    kItemChooseText = 10,
    kItemImportHeader = 11,
    kItemImportHeaderArrow = 12,
    kItemPenHeader = 13,
    kItemPenHeaderArrow = 14,
    kItemDistanceHeader = 15,
    kItemDistanceHeaderArrow = 16,
    kItemList = 17,
    kItemSettingsGroup = 18,
    kItemFilterDistance = 20,
    kItemSecondFilterDistance = 22,
    kItemDefaultPen = 24,
    kItemDefaultPenPicker = 25,
    kItemLineHeader = 26,
    kItemLineHeaderArrow = 27,
    kItemLineTypeHeader = 28,
    kItemLineTypeHeaderArrow = 29,
    kItemGrouping = 30,
    kItemGroupingIcon = 31,
    kItemDefaultLineType = 32,
    kItemOptionsGroup = 33,
    kItemShowAll = 34,
    kItemSkipHeights = 35,
};

// Tab fields count from 1, so the arrays that hold their edges are indexed with tab - 1.
enum : Int16 {
    kTabImport = 1,
    kTabLine = 2,
    kTabName = 3,
    kTabOwnPen = 4,
    kTabPenSample = 5,
    kTabPen = 6,
    kTabPenPicker = 7,
    kTabOwnLineType = 8,
    kTabLineTypeSample = 9,
    kTabLineTypePicker = 10,
    kTabOwnDistance = 11,
    kTabDistance = 12,
};
// The {left, right} edges before any resize. Init copies them into data.tabs, and from then on the
// copy is what counts.
constexpr Int16 kTabs[12][2] = {{6, 26},    {37, 57},   {68, 208},  {219, 239},
                                {245, 267}, {268, 300}, {301, 321}, {332, 352},
                                {358, 390}, {391, 411}, {417, 437}, {443, 503}};

constexpr Int16 kLocalImage = 32524;
constexpr Int16 kPlainImage = 32501;

// The user data is the address RunSosiTerrainImportDialog gave to RunModalDialog, so the struct
// has to outlive the dialog.
SosiTerrainImportDialogData& Data(DGUserData userData)
{
    return *reinterpret_cast<SosiTerrainImportDialogData*>(userData);
}

// Both edges count as inside. The gaps between columns belong to no tab: at the starting widths x
// = 30 lies past the import column (6 to 26) and before the line column (37 to 57), so a click
// there changes nothing.
bool InTab(const SosiTerrainImportDialogData& data, Int16 x, Int16 tab)
{
    return x >= data.tabs[tab - 1][0] && x <= data.tabs[tab - 1][1];
}

// Since showAll picks the list, a row index is good only until showAll changes; the same index can
// then mean another type.
TQ_List<SOSIOType>& Shown(SosiTerrainImportDialogData& data)
{
    return data.showAll != 0 ? data.allTypes : data.terrainTypes;
}

// The same type's row in the list not shown, for a terrain type.
SOSIOType* Partner(SosiTerrainImportDialogData& data, const SOSIOType& row)
{
    // A type that is not terrain has a row in allTypes alone, so its partnerIndex is not looked
    // at.
    if (row.terrainType == 0) return nullptr;
    TQ_List<SOSIOType>& other = data.showAll != 0 ? data.terrainTypes : data.allTypes;
    // The range check keeps a partnerIndex that fits no row from reaching outside the other list.
    if (row.partnerIndex < 0 || row.partnerIndex >= other.Count()) return nullptr;
    return &other[row.partnerIndex];
}

// T is deduced from the field and from the value, and the two must agree exactly. That is why
// callers cast first, as in Int16(pen) for the pen field.
template <class T>
void SetBoth(SosiTerrainImportDialogData& data, SOSIOType& row, T SOSIOType::*field, T value)
{
    row.*field = value;
    if (SOSIOType* partner = Partner(data, row)) partner->*field = value;
}

// The order of the members matters, because IconsOf fills them by position.
struct RowIcons {
    Int16 import, line, ownPen, ownLineType, ownDistance;
};

// Turns a row's flags into its five box icons. UpdateRowIcons shows them and ClickRow decides from
// them what a click does, so a change here alters the clicks as well as the look.
RowIcons IconsOf(const SOSIOType& type)
{
    // A type that is not imported greys its whole row, whatever its other flags hold; those flags
    // stay stored and show again once the type is imported.
    if (type.import == 0)
        return {kSosiIconGreyedEmpty, kSosiIconGreyedTicked, kSosiIconGreyedTicked,
                kSosiIconGreyedTicked, kSosiIconGreyedTicked};
    auto box = [](UInt8 flag) { return flag != 0 ? kSosiIconTicked : kSosiIconEmpty; };
    // The line type box depends on the line flag too: with line = 0 it is greyed even if
    // ownLineType is 1.
    return {kSosiIconTicked, box(type.line), box(type.ownPen),
            type.line != 0 ? box(type.ownLineType) : kSosiIconGreyedTicked, box(type.ownDistance)};
}

// Gives the list row counted from 1. Callers treat a value below 1 as no selection and subtract 1
// to index the shown list.
Int16 Selected(const SosiTerrainImportDialogData& data)
{
    return DGListGetSelected(Int16(data.dialogId), kItemList);
}

// The editors sit on the selected row only; a row without the flags takes
// them off, so they never edit a row they do not belong to.
void PlaceEditors(SosiTerrainImportDialogData& data, Int32 i)
{
    const Int16 id = Int16(data.dialogId);
    // Leaving here for other rows lets UpdateRowIcons call this for any row without moving the
    // editors away from the selected one.
    if (Selected(data) != i + 1) return;
    const SOSIOType& type = Shown(data)[i];
    // The helper gets the pen and distance items with their tabs. The line type picker is not
    // among them and is placed below.
    PlaceSosiRowEditors(id,
                        {kItemList, kItemPenEdit, kItemPenPicker, kItemDistanceEdit, kTabPen,
                         kTabPenPicker, kTabDistance},
                        type);
    // The picker needs all three flags. With import = 1, line = 1 and ownLineType = 0, for
    // example, the row follows the default line type and the picker comes off.
    if (type.import != 0 && type.line != 0 && type.ownLineType != 0) {
        DGSetItemValLong(id, kItemLineTypePicker, type.lineType);
        DGListSetDialItemOnTabField(id, kItemList, kTabLineTypePicker, kItemLineTypePicker);
    } else {
        // Item 0 in place of a dialog item detaches whatever sits on the tab field.
        DGListSetDialItemOnTabField(id, kItemList, kTabLineTypePicker, 0);
    }
}

// Detaches the four editors whatever row is selected. FillList and ToggleColumn call it before
// they change many rows at once.
void RemoveEditors(const SosiTerrainImportDialogData& data)
{
    for (Int16 tab : {kTabPen, kTabPenPicker, kTabDistance, kTabLineTypePicker})
        DGListSetDialItemOnTabField(Int16(data.dialogId), kItemList, tab, 0);
}

// Takes the index in the shown list, not the list row. The row must already be in the list
// control, as its icons are set by row number.
void UpdateRowIcons(SosiTerrainImportDialogData& data, Int32 i)
{
    const Int16 id = Int16(data.dialogId);
    const Int16 row = Int16(i + 1);
    const RowIcons icons = IconsOf(Shown(data)[i]);
    SetListTabItemIcon(id, kItemList, row, kTabImport, icons.import);
    SetListTabItemIcon(id, kItemList, row, kTabLine, icons.line);
    SetListTabItemIcon(id, kItemList, row, kTabOwnPen, icons.ownPen);
    SetListTabItemIcon(id, kItemList, row, kTabOwnLineType, icons.ownLineType);
    SetListTabItemIcon(id, kItemList, row, kTabOwnDistance, icons.ownDistance);
    // A changed flag can give the selected row an editor or take one away, so the editors are
    // placed anew after the icons.
    PlaceEditors(data, i);
}

// Builds the list control from the shown list, at the start and again when an option changes. It
// reads data.tabs, so Init has to fill those edges first; a later call keeps the widths that a
// resize left.
void FillList(SosiTerrainImportDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    RegisterUserControl(id, kItemPenPicker, 0);
    RegisterUserControl(id, kItemLineTypePicker, 20);
    UC257SetStyle(id, kItemPenPicker, 19);
    UC261SetStyle(id, kItemLineTypePicker, 3);
    SetSosiListTabs(id, kItemList, data.tabs, 12);
    // The editors come off before the rows they sit on are deleted.
    RemoveEditors(data);
    // Hidden here, the editors come into view only by being placed on a row's tab fields.
    for (Int16 item : {kItemPenPicker, kItemPenEdit, kItemLineTypePicker, kItemDistanceEdit})
        DGHideItem(id, item);
    // The two sample columns are painted by DrawCell. The two picker columns are owner-drawn as
    // well, but DrawCell paints nothing in them.
    for (Int16 tab : {kTabPenSample, kTabPenPicker, kTabLineTypeSample, kTabLineTypePicker})
        DGListSetTabFieldOwnerDrawFlag(id, kItemList, tab, true);
    // Drawing stays off while the rows are replaced, and DGEnableDraw at the end must pair with
    // this call.
    DGDisableDraw(id, kItemList);
    DGListDeleteAllRows(id, kItemList);
    TQ_List<SOSIOType>& shown = Shown(data);
    for (Int32 i = 0; i < shown.Count(); ++i) {
        const SOSIOType& type = shown[i];
        const Int16 row = Int16(i + 1);
        // Each row goes in at the end, which keeps list row i + 1 in step with index i of the
        // shown list. The other functions rely on that.
        DGListInsertRow(id, kItemList, row);
        DGListSetRowText(id, kItemList, row, kTabName, type.name.ToUniString());
        DGListSetRowText(id, kItemList, row, kTabPen, DGLongToString(type.pen, 9));
        DGListSetRowText(id, kItemList, row, kTabDistance, DGDoubleToString(type.distance, 6));
        UpdateRowIcons(data, i);
        // Colours matter only with the full list shown, where red is tested before grey: a terrain
        // type that is also a warning type turns red. In the terrain list each row is white.
        GS_RGBColor colour = kSosiRowWhite;
        if (data.showAll != 0 && IsSosiWarningType(type.name))
            colour = kSosiRowRed;
        else if (data.showAll != 0 && type.terrainType != 0)
            colour = kSosiRowGrey;
        DGListSetItemBackgroundColor(id, kItemList, row, colour);
    }
    DGEnableDraw(id, kItemList);
}

// Rewrites the pen numbers of the shown rows from the data. The redraw at the end is for the
// sample cells, which DrawCell paints from the same pen values.
void ShowPens(SosiTerrainImportDialogData& data)
{
    TQ_List<SOSIOType>& shown = Shown(data);
    for (Int32 i = 0; i < shown.Count(); ++i)
        DGListSetRowText(Int16(data.dialogId), kItemList, Int16(i + 1), kTabPen,
                         DGLongToString(shown[i].pen, 9));
    DGRedrawItem(Int16(data.dialogId), kItemList);
}

// Gives the default pen to shown rows without an own pen, imported or not, and to their partners.
// With the terrain list shown, the other types in allTypes keep the pen they had.
void ApplyDefaultPen(SosiTerrainImportDialogData& data)
{
    const Int16 pen = Int16(DGGetItemValLong(Int16(data.dialogId), kItemDefaultPen));
    TQ_List<SOSIOType>& shown = Shown(data);
    for (Int32 i = 0; i < shown.Count(); ++i)
        if (shown[i].ownPen == 0) SetBoth(data, shown[i], &SOSIOType::pen, pen);
    ShowPens(data);
}

// Works like ApplyDefaultPen, but the line type has no text column, so a redraw of the sample
// cells is enough.
void ApplyDefaultLineType(SosiTerrainImportDialogData& data)
{
    const Int16 lineType = Int16(DGGetItemValLong(Int16(data.dialogId), kItemDefaultLineType));
    TQ_List<SOSIOType>& shown = Shown(data);
    for (Int32 i = 0; i < shown.Count(); ++i)
        if (shown[i].ownLineType == 0) SetBoth(data, shown[i], &SOSIOType::lineType, lineType);
    DGRedrawItem(Int16(data.dialogId), kItemList);
}

void SetPenOfSelected(SosiTerrainImportDialogData& data, Int32 pen)
{
    const Int16 selected = Selected(data);
    // The pen edit and the pen picker both end up here; without a selected row there is no type to
    // change.
    if (selected < 1) return;
    SetBoth(data, Shown(data)[selected - 1], &SOSIOType::pen, Int16(pen));
    DGListSetRowText(Int16(data.dialogId), kItemList, selected, kTabPen, DGLongToString(pen, 9));
    DGRedrawItem(Int16(data.dialogId), kItemList);
}

void Init(SosiTerrainImportDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    // Must come before FillList, which sets the list's tab fields from data.tabs.
    for (Int16 tab = 0; tab < 12; ++tab) {
        data.tabs[tab][0] = kTabs[tab][0];
        data.tabs[tab][1] = kTabs[tab][1];
    }
    SetDialogItemImage(id, kItemPicture, data.localPicture != 0 ? kLocalImage : kPlainImage);
    DGSetDialogTitle(id, SosiText(1).ToUniString());
    SetLocalizedItemText(id, kItemOk, TQ_StrCommon, 64);
    SetLocalizedItemText(id, kItemCancel, TQ_StrCommon, 5);
    SetLocalizedItemText(id, kItemChooseText, TQ_StrSosi, 5);
    SetLocalizedItemText(id, kItemSettingsGroup, TQ_StrSosi, 11);
    SetLocalizedItemText(id, kItemOptionsGroup, TQ_StrSosi, 30);
    SetLocalizedItemText(id, kItemShowAll, TQ_StrSosi, 31);
    SetLocalizedItemText(id, kItemSkipHeights, TQ_StrSosi, 32);
    FillList(data);
    // These two are registered as user controls before they get their values below.
    RegisterUserControl(id, kItemDefaultPenPicker, 0);
    RegisterUserControl(id, kItemDefaultLineType, 20);
    // The pointer is not null here, because RunSosiTerrainImportDialog returns before the dialog
    // opens when there is no file.
    const SOSIFileCls& file = *data.file;
    DGSetItemValDouble(id, kItemFilterDistance, file.filterDistance);
    DGSetItemValDouble(id, kItemSecondFilterDistance, file.lineFilterDistance);
    // One setting fills both the edit and the picker. The rows are left alone: they take the
    // default when the user changes it, not when the dialog opens.
    const Int16 pen = gAppData->generalSettings.sosiPen;
    DGSetItemValLong(id, kItemDefaultPen, pen);
    DGSetItemValLong(id, kItemDefaultPenPicker, pen);
    DGSetItemValLong(id, kItemGrouping, file.groupCurves);
    DGSetItemValLong(id, kItemDefaultLineType, gAppData->generalSettings.sosiValue);
    DGSetItemValLong(id, kItemShowAll, data.showAll);
    DGSetItemValLong(id, kItemSkipHeights, data.skipHeights);
    DGRedrawItem(id, kItemList);
}

// A header: its state flips and goes into every row of both lists (the
// import header) or every imported row.
void ToggleColumn(SosiTerrainImportDialogData& data, UInt8& state, UInt8 SOSIOType::*flag,
                  bool importedOnly)
{
    // The header has its own state, which does not look at the rows. It starts at 0, so the first
    // click sets the flag even where each row is already ticked, and the second click clears it.
    state = state != 0 ? 0 : 1;
    // Row 0 clears the selection. PlaceEditors then returns early for each row updated below, so
    // the editors removed next stay off.
    DGListSelectRow(Int16(data.dialogId), kItemList, 0);
    RemoveEditors(data);
    // Both lists are written directly, so SetBoth is not needed. The import header thereby also
    // reaches types that the terrain list does not show; ReadBack clears their import flag if Show
    // ALL is off at OK.
    for (TQ_List<SOSIOType>* list : {&data.allTypes, &data.terrainTypes})
        for (Int32 i = 0; i < list->Count(); ++i)
            if (!importedOnly || (*list)[i].import != 0) (*list)[i].*flag = state;
    // Icons exist for the shown list alone, so the other list needs no update.
    TQ_List<SOSIOType>& shown = Shown(data);
    for (Int32 i = 0; i < shown.Count(); ++i)
        if (!importedOnly || shown[i].import != 0) UpdateRowIcons(data, i);
}

void ClickRow(SosiTerrainImportDialogData& data, const DGListClickData* click)
{
    TQ_List<SOSIOType>& shown = Shown(data);
    // A click below the last row or without data is ignored; past this test, row - 1 is a valid
    // index.
    if (click == nullptr || click->row < 1 || click->row > shown.Count()) return;
    const Int32 i = click->row - 1;
    SOSIOType& type = shown[i];
    // Taken before the change, since the new value follows from the icon seen. With line = 0 the
    // line type box is greyed, so a click sets ownLineType to 1 even if it was 1 already.
    const RowIcons icons = IconsOf(type);
    // A ticked box clears; any other, greyed ones included, sets.
    auto flip = [](Int16 icon) { return UInt8(icon == kSosiIconTicked ? 0 : 1); };
    // The import box answers on each row, as it is the way to bring a type back. The other four
    // boxes need the type to be imported.
    if (InTab(data, click->x, kTabImport))
        SetBoth(data, type, &SOSIOType::import, flip(icons.import));
    else if (InTab(data, click->x, kTabOwnPen) && type.import != 0)
        SetBoth(data, type, &SOSIOType::ownPen, flip(icons.ownPen));
    else if (InTab(data, click->x, kTabOwnDistance) && type.import != 0)
        SetBoth(data, type, &SOSIOType::ownDistance, flip(icons.ownDistance));
    else if (InTab(data, click->x, kTabLine) && type.import != 0)
        SetBoth(data, type, &SOSIOType::line, flip(icons.line));
    else if (InTab(data, click->x, kTabOwnLineType) && type.import != 0)
        SetBoth(data, type, &SOSIOType::ownLineType, flip(icons.ownLineType));
    else
        return;
    UpdateRowIcons(data, i);
}

// The return value goes back to the dialog manager: an item number ends the dialog with that item,
// 0 keeps it open.
Int16 Click(SosiTerrainImportDialogData& data, Int16 item, DGMessageData messageData)
{
    switch (item) {
        case kItemOk:
        case kItemCancel:
            return item;
        case kItemImportHeader:
        case kItemImportHeaderArrow:
            ToggleColumn(data, data.importAll, &SOSIOType::import, false);
            return 0;
        case kItemPenHeader:
        case kItemPenHeaderArrow:
            ToggleColumn(data, data.ownPenAll, &SOSIOType::ownPen, true);
            return 0;
        case kItemDistanceHeader:
        case kItemDistanceHeaderArrow:
            ToggleColumn(data, data.ownDistanceAll, &SOSIOType::ownDistance, true);
            return 0;
        case kItemLineHeader:
        case kItemLineHeaderArrow:
            ToggleColumn(data, data.lineAll, &SOSIOType::line, true);
            return 0;
        case kItemLineTypeHeader:
        case kItemLineTypeHeaderArrow:
            ToggleColumn(data, data.ownLineTypeAll, &SOSIOType::ownLineType, true);
            return 0;
        // The icon acts as a second switch for the grouping box. The value lives in that control
        // until ReadBack fetches it.
        case kItemGroupingIcon: {
            const Int16 id = Int16(data.dialogId);
            DGSetItemValLong(id, kItemGrouping, DGGetItemValLong(id, kItemGrouping) != 0 ? 0 : 1);
            return 0;
        }
        case kItemList:
            ClickRow(data, reinterpret_cast<const DGListClickData*>(messageData));
            return 0;
        default:
            return 0;
    }
}

void Change(SosiTerrainImportDialogData& data, Int16 item)
{
    const Int16 id = Int16(data.dialogId);
    const Int16 selected = Selected(data);
    switch (item) {
        // The picker is brought into line first, then the pen goes to the selected row. Track does
        // the same in the other direction.
        case kItemPenEdit: {
            const Int32 pen = DGGetItemValLong(id, kItemPenEdit);
            DGSetItemValLong(id, kItemPenPicker, pen);
            SetPenOfSelected(data, pen);
            return;
        }
        case kItemDistanceEdit: {
            // Without a selection there is no row for the distance to belong to.
            if (selected < 1) return;
            const double distance = DGGetItemValDouble(id, kItemDistanceEdit);
            SetBoth(data, Shown(data)[selected - 1], &SOSIOType::distance, distance);
            DGListSetRowText(id, kItemList, selected, kTabDistance, DGDoubleToString(distance, 6));
            return;
        }
        // A new selection brings the editors to that row, or takes off those its flags do not
        // allow.
        case kItemList:
            if (selected >= 1) PlaceEditors(data, selected - 1);
            return;
        case kItemDefaultPen:
            DGSetItemValLong(id, kItemDefaultPenPicker, DGGetItemValLong(id, kItemDefaultPen));
            ApplyDefaultPen(data);
            return;
        // Nothing has to be copied between the lists on a switch, because earlier edits went to
        // both; the control is just rebuilt from the other one.
        case kItemShowAll:
            data.showAll = UInt8(DGGetItemValLong(id, kItemShowAll) != 0 ? 1 : 0);
            FillList(data);
            return;
        case kItemSkipHeights:
            data.skipHeights = UInt8(DGGetItemValLong(id, kItemSkipHeights) != 0 ? 1 : 0);
            FillList(data);
            return;
        default:
            return;
    }
}

// Handles the pickers, which report by tracking, and copies their value to the matching edit. The
// line type pickers have no edit beside them.
void Track(SosiTerrainImportDialogData& data, Int16 item)
{
    const Int16 id = Int16(data.dialogId);
    switch (item) {
        case kItemPenPicker: {
            const Int32 pen = DGGetItemValLong(id, kItemPenPicker);
            DGSetItemValLong(id, kItemPenEdit, pen);
            SetPenOfSelected(data, pen);
            return;
        }
        case kItemLineTypePicker: {
            const Int16 selected = Selected(data);
            if (selected < 1) return;
            SetBoth(data, Shown(data)[selected - 1], &SOSIOType::lineType,
                    Int16(DGGetItemValLong(id, kItemLineTypePicker)));
            DGRedrawItem(id, kItemList);
            return;
        }
        case kItemDefaultPenPicker:
            DGSetItemValLong(id, kItemDefaultPen, DGGetItemValLong(id, kItemDefaultPenPicker));
            ApplyDefaultPen(data);
            return;
        case kItemDefaultLineType:
            ApplyDefaultLineType(data);
            return;
        default:
            return;
    }
}

void DrawCell(SosiTerrainImportDialogData& data, Int16 item, DGMessageData messageData)
{
    const auto* update = reinterpret_cast<const DGListUpdateData*>(messageData);
    TQ_List<SOSIOType>& shown = Shown(data);
    // A missing update record or another item ends the drawing before the record is read.
    if (item != kItemList || update == nullptr) return;
    // Guards the index below: list items count from 1 and must lie within the shown list.
    if (update->listItem < 1 || update->listItem > shown.Count()) return;
    const SOSIOType& type = shown[update->listItem - 1];
    if (update->tabFieldIndex == kTabPenSample)
        DrawSosiCellSample(update, type.pen, API_PenAttrID, 16);
    else if (update->tabFieldIndex == kTabLineTypeSample)
        DrawSosiCellSample(update, type.lineType, API_LinetypeAttrID, 24);
}

// hGrow and vGrow are the change in size, not the new size, so they are added to positions; a
// negative value moves things back.
void Resize(SosiTerrainImportDialogData& data, const DGResizeData& resize)
{
    const Int16 id = Int16(data.dialogId);
    const Int16 dh = resize.hGrow;
    const Int16 dv = resize.vGrow;
    // Moves each item from first to last, both included, so kItemPenHeader to
    // kItemDistanceHeaderArrow covers items 13 to 16.
    auto move = [id](Int16 first, Int16 last, Int16 h, Int16 v) {
        for (Int16 item = first; item <= last; ++item) DGMoveItem(id, item, h, v);
    };
    move(kItemOk, kItemCancel, dh, dv);
    DGGrowItem(id, 3, 0, dv);
    move(kItemPicture, kItemPicture, 0, dv);
    DGGrowItem(id, kItemChooseText, dh, 0);
    // These headers stand over columns right of the name column and follow its new width. The
    // import and line headers stand left of it and stay where they are.
    move(kItemPenHeader, kItemDistanceHeaderArrow, dh, 0);
    DGGrowItem(id, kItemList, dh, dv);
    move(kItemSettingsGroup, kItemSettingsGroup, 0, dv);
    DGGrowItem(id, kItemSettingsGroup, dh, 0);
    move(19, kItemSecondFilterDistance, 0, dv);
    move(23, kItemDefaultPenPicker, dh, dv);
    move(kItemLineTypeHeader, kItemGroupingIcon, dh, 0);
    move(kItemDefaultLineType, kItemDefaultLineType, dh, dv);
    move(kItemOptionsGroup, kItemOptionsGroup, 0, dv);
    DGGrowItem(id, kItemOptionsGroup, dh, 0);
    move(kItemShowAll, kItemSkipHeights, 0, dv);
    // The name column takes the new width; the columns after it follow.
    data.tabs[kTabName - 1][1] = Int16(data.tabs[kTabName - 1][1] + dh);
    // The stored edges must follow the list, as InTab tests clicks against them. With dh = 50 the
    // name column goes from 68-208 to 68-258 and the own pen column from 219-239 to 269-289.
    for (Int16 tab = kTabOwnPen; tab <= kTabDistance; ++tab) {
        data.tabs[tab - 1][0] = Int16(data.tabs[tab - 1][0] + dh);
        data.tabs[tab - 1][1] = Int16(data.tabs[tab - 1][1] + dh);
    }
    for (Int16 tab = kTabName; tab <= kTabDistance; ++tab)
        DGListSetTabField(id, kItemList, tab, data.tabs[tab - 1][0], data.tabs[tab - 1][1]);
}

// Runs when OK closes the dialog, while the controls can still be read by dialogId.
void ReadBack(SosiTerrainImportDialogData& data)
{
    const Int16 id = Int16(data.dialogId);
    SOSIFileCls& file = *data.file;
    file.filterDistance = DGGetItemValDouble(id, kItemFilterDistance);
    file.lineFilterDistance = DGGetItemValDouble(id, kItemSecondFilterDistance);
    file.groupCurves = UInt8(DGGetItemValLong(id, kItemGrouping) != 0 ? 1 : 0);
    file.showAll = UInt8(DGGetItemValLong(id, kItemShowAll) != 0 ? 1 : 0);
    file.skipHeights = UInt8(DGGetItemValLong(id, kItemSkipHeights) != 0 ? 1 : 0);
    gAppData->generalSettings.sosiPen = Int16(DGGetItemValLong(id, kItemDefaultPen));
    gAppData->generalSettings.sosiValue = Int16(DGGetItemValLong(id, kItemDefaultLineType));
    // With the terrain list shown, types outside it must not be imported unseen, for instance
    // after being ticked while Show ALL was on.
    if (file.showAll == 0) {
        for (Int32 i = 0; i < data.allTypes.Count(); ++i)
            if (data.allTypes[i].terrainType == 0) data.allTypes[i].import = 0;
    }
    // allTypes is enough, because each edit of a terrain row was also written to its partner
    // there.
    file.objectTypes = data.allTypes;
    // The settings are taken from the file, so objectTypes has to be assigned first.
    StoreSosiObjectTypeSettings(file, *data.memory);
}

}  // namespace

SosiTerrainImportDialogData::~SosiTerrainImportDialogData()
{
    ResetSosiTerrainImportDialogData(*this);
}

// Leaves localPicture alone on purpose of its use: the caller sets it before the run, and the run
// starts with this reset. The file and memory pointers are borrowed, so they are dropped without
// freeing anything.
void ResetSosiTerrainImportDialogData(SosiTerrainImportDialogData& data)
{
    data.file = nullptr;
    data.memory = nullptr;
    data.allTypes.Clear();
    data.terrainTypes.Clear();
    data.importAll = 0;
    data.ownPenAll = 0;
    data.ownDistanceAll = 0;
    data.lineAll = 0;
    data.ownLineTypeAll = 0;
    data.showAll = 0;
    data.skipHeights = 0;
}

bool RunSosiTerrainImportDialog(SosiTerrainImportDialogData& data, SOSIFileCls* file,
                                TQ_List<SOSIOType>& memory)
{
    ResetSosiTerrainImportDialogData(data);
    // The result is then the same as for a cancelled dialog.
    if (file == nullptr) return false;
    data.file = file;
    data.memory = &memory;
    data.showAll = file->showAll;
    data.skipHeights = file->skipHeights;
    // The dialog edits this copy, so Cancel leaves the file's own list as it was.
    data.allTypes = file->objectTypes;
    RestoreSosiObjectTypeSettings(memory, data.allTypes);
    // Counted beforehand so that the terrain list can be reserved in one go.
    Int32 terrainCount = 0;
    for (Int32 i = 0; i < data.allTypes.Count(); ++i)
        if (data.allTypes[i].terrainType != 0) ++terrainCount;
    // A terrain list that cannot be had would lose the user's choices of
    // those types: no dialog then.
    if (!data.terrainTypes.Reserve(terrainCount)) return false;
    for (Int32 i = 0; i < data.allTypes.Count(); ++i) {
        SOSIOType& type = data.allTypes[i];
        if (type.terrainType == 0) continue;
        // Set before the insert, while Count() is still the index the copy will get. The copy's
        // own link is then pointed back at i. With terrain types at 1 and 3 of allTypes, these get
        // partners 0 and 1, and the copies get 1 and 3.
        type.partnerIndex = data.terrainTypes.Count();
        if (!data.terrainTypes.Insert(type, -1)) return false;
        data.terrainTypes[data.terrainTypes.Count() - 1].partnerIndex = i;
    }
    return RunModalDialog(kSosiTerrainTypeDialogId, SosiTerrainImportDialogCallback, &data);
}

Int16 SosiTerrainImportDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData messageData)
{
    if (userData == 0) return 0;
    SosiTerrainImportDialogData& data = Data(userData);
    switch (DialogMessage(message)) {
        case DialogMessage::Init:
            // Stored before Init, as the functions here address their controls through
            // data.dialogId.
            data.dialogId = UInt16(dialogId);
            Init(data);
            DGSetDialogClientSize(dialogId, 675, 595, 0, false);
            DGSetFocus(dialogId, -1);
            return 0;
        case DialogMessage::Close:
            // Must precede the clearing of dialogId, which ReadBack needs to read the controls.
            // Any other closing item leaves the file, memory and settings untouched.
            if (item == kItemOk) ReadBack(data);
            data.dialogId = 0;
            return item;
        case DialogMessage::Click:
            return Click(data, item, messageData);
        case DialogMessage::Change:
            Change(data, item);
            return 0;
        case DialogMessage::Track:
            Track(data, item);
            return 0;
        case DialogMessage::UserItemUpdate:
            DrawCell(data, item, messageData);
            return 0;
        case DialogMessage::Resize: {
            const auto* resize = reinterpret_cast<const DGResizeData*>(messageData);
            // Acts on a grow message that really changed the size; other resize messages would
            // shift items for nothing.
            if (resize != nullptr && resize->subMessage == DG_GROW_RESIZE &&
                resize->sizeChanged != 0)
                Resize(data, *resize);
            return 0;
        }
        default:
            return 0;
    }
}
