/*
 * Runs the object-type dialogs that share SOSIDlg, with SOSI2DDlg adding the reference ID and name
 * of a worksheet. RunModal copies the file's types into rows and passes the object itself as user
 * data, which SosiDialogCallback uses to reach the handlers. Edits stay in rows and in the
 * controls until ReadBack writes them out when OK closes the dialog. The two functions at the end
 * find a free worksheet reference ID by counting its trailing digits upwards.
 */
#include "dialogs/import/SosiTypeDialogs.h"

#include "APIElements.h"
#include "UC.h"
#include "dialogs/import/SosiDialogParts.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/framework/ItemDrawing.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

// One set of numbers serves both layouts, so shared items must have the same number in each.
// Resize also reaches unnamed items: 3 by itself, and 18, 20 and 22 within ranges.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemPenPicker = 5,
    kItemPenEdit = 6,
    kItemLineTypePicker = 7,
    kItemDistanceEdit = 8,
    kItemChooseText = 9,
    kItemImportHeader = 10,
    kItemImportHeaderArrow = 11,
    kItemPenHeader = 12,
    kItemPenHeaderArrow = 13,
    kItemDistanceHeader = 14,
    kItemDistanceHeaderArrow = 15,
    kItemList = 16,
    kItemSettingsGroup = 17,
    kItemFilterDistance = 19,
    kItemSecondFilterDistance = 21,
    kItemDefaultPen = 23,
    kItemDefaultPenPicker = 24,
    // Worksheet dialog.
    kItemReferenceText = 25,
    kItemReferenceId = 26,
    kItemNameText = 27,
    kItemName = 28,
};

// Counted from 1, while the arrays of edges are indexed with tab - 1.
enum : Int16 {
    kTabImport = 1,
    kTabName = 2,
    kTabOwnPen = 3,
    kTabPenSample = 4,
    kTabPen = 5,
    kTabPenPicker = 6,
    kTabOwnDistance = 7,
    kTabDistance = 8,
};
// Starting edges as {left, right}. FillObjectTypeList copies them into tabs, which a resize then
// changes.
constexpr Int16 kTabs[8][2] = {{6, 26},    {37, 177},  {188, 208}, {214, 236},
                               {237, 269}, {270, 290}, {296, 316}, {322, 382}};

// The search gives up past any sensible count of worksheets.
constexpr Int32 kMaxReferenceSteps = 100000;

// RunModal passes its this pointer as a SOSIDlg pointer, so the user data has to be read back as
// that same type, not as a derived class.
SOSIDlg* Dialog(DGUserData userData)
{
    return reinterpret_cast<SOSIDlg*>(userData);
}

}  // namespace

// Both edges belong to the tab. At the starting widths x = 26 hits the import column, while x = 30
// falls in the gap before the name column and hits nothing.
bool SOSIDlg::InTab(Int16 x, Int16 tab) const
{
    return x >= tabs[tab - 1][0] && x <= tabs[tab - 1][1];
}

// Clears what a run fills in, so that an object can be run again. The file and memory are not
// owned and are just forgotten. The worksheet data is not touched, so values set before RunModal
// survive.
void SOSIDlg::Reset()
{
    file = nullptr;
    memory = nullptr;
    rows.Clear();
    importAll = 0;
    penAll = 0;
    distanceAll = 0;
}

bool SOSIDlg::RunModal(SOSIFileCls* fileData, TQ_List<SOSIOType>& remembered)
{
    Reset();
    file = fileData;
    memory = &remembered;
    // Without a file there are no types to list, and the caller sees the same result as after
    // Cancel.
    if (file == nullptr) return false;
    // The copy is made first and the remembered settings are then laid over it, so Cancel leaves
    // the file's types unchanged.
    rows = file->objectTypes;
    RestoreSosiObjectTypeSettings(remembered, rows);
    return RunModalDialog(LayoutId(), SosiDialogCallback, this);
}

void SOSIDlg::Init()
{
    DGSetDialogTitle(dialogId, SosiText(1).ToUniString());
    SetLocalizedItemText(dialogId, kItemOk, TQ_StrCommon, 64);
    SetLocalizedItemText(dialogId, kItemCancel, TQ_StrCommon, 5);
    SetLocalizedItemText(dialogId, kItemChooseText, TQ_StrSosi, 6);
    SetLocalizedItemText(dialogId, kItemSettingsGroup, TQ_StrSosi, 11);
    // Fills the list from rows, which RunModal has prepared. The file pointer read further down is
    // not null, as RunModal returned early otherwise.
    FillObjectTypeList();
    RegisterUserControl(dialogId, kItemDefaultPenPicker, 0);
    DGSetItemValDouble(dialogId, kItemFilterDistance, file->filterDistance);
    DGSetItemValDouble(dialogId, kItemSecondFilterDistance, file->lineFilterDistance);
    // The edit and the picker start from the same setting. The rows keep their pens until the user
    // changes the default.
    const Int16 pen = gAppData->generalSettings.sosiPen;
    DGSetItemValLong(dialogId, kItemDefaultPen, pen);
    DGSetItemValLong(dialogId, kItemDefaultPenPicker, pen);
    DGRedrawItem(dialogId, kItemList);
}

void SOSIDlg::FillObjectTypeList()
{
    RegisterUserControl(dialogId, kItemPenPicker, 0);
    RegisterUserControl(dialogId, kItemLineTypePicker, 20);
    UC257SetStyle(dialogId, kItemPenPicker, 19);
    UC261SetStyle(dialogId, kItemLineTypePicker, 3);
    // Hidden until placed on a row. The line type picker has no tab in this list, so kEditors
    // leaves it out.
    for (Int16 item : {kItemPenPicker, kItemPenEdit, kItemLineTypePicker, kItemDistanceEdit})
        DGHideItem(dialogId, item);
    for (Int16 tab = 0; tab < 8; ++tab) {
        tabs[tab][0] = kTabs[tab][0];
        tabs[tab][1] = kTabs[tab][1];
    }
    SetSosiListTabs(dialogId, kItemList, tabs, 8);
    // DrawListItem paints the pen sample cells. The picker column is owner-drawn too, but gets
    // nothing painted there.
    DGListSetTabFieldOwnerDrawFlag(dialogId, kItemList, kTabPenSample, true);
    DGListSetTabFieldOwnerDrawFlag(dialogId, kItemList, kTabPenPicker, true);
    // Holds back drawing while the rows are rebuilt; DGEnableDraw after the loop ends it.
    DGDisableDraw(dialogId, kItemList);
    DGListDeleteAllRows(dialogId, kItemList);
    for (Int32 i = 0; i < rows.Count(); ++i) {
        const Int16 row = Int16(i + 1);
        // Rows are added at the end, so list row i + 1 stands for rows[i] throughout the class.
        DGListInsertRow(dialogId, kItemList, row);
        DGListSetRowText(dialogId, kItemList, row, kTabName, rows[i].name.ToUniString());
        DGListSetRowText(dialogId, kItemList, row, kTabPen, DGLongToString(rows[i].pen, 9));
        DGListSetRowText(dialogId, kItemList, row, kTabDistance,
                         DGDoubleToString(rows[i].distance, 6));
        UpdateRowIcons(i);
        DGListSetItemBackgroundColor(dialogId, kItemList, row,
                                     IsSosiWarningType(rows[i].name) ? kSosiRowRed : kSosiRowWhite);
    }
    DGEnableDraw(dialogId, kItemList);
}

// Shows the flags of rows[i] as boxes. The list row must exist by then, which is why the fill loop
// inserts it first.
void SOSIDlg::UpdateRowIcons(Int32 i)
{
    const SOSIOType& type = rows[i];
    const Int16 row = Int16(i + 1);
    // These are the icons of a type that is not imported: its own pen and own distance flags are
    // kept but not shown.
    Int16 import = kSosiIconGreyedEmpty;
    Int16 ownPen = kSosiIconGreyedEmpty;
    Int16 ownDistance = kSosiIconGreyedEmpty;
    if (type.import != 0) {
        import = kSosiIconTicked;
        ownPen = type.ownPen != 0 ? kSosiIconTicked : kSosiIconEmpty;
        ownDistance = type.ownDistance != 0 ? kSosiIconTicked : kSosiIconEmpty;
    }
    SetListTabItemIcon(dialogId, kItemList, row, kTabImport, import);
    SetListTabItemIcon(dialogId, kItemList, row, kTabOwnPen, ownPen);
    SetListTabItemIcon(dialogId, kItemList, row, kTabOwnDistance, ownDistance);
    // Called last because a flag that has just changed decides whether the selected row gets its
    // editors.
    ShowPenControls(i);
    ShowValueControl(i);
}

// Filled by position: the list, the three editor items, then the three tabs they belong on.
constexpr SosiRowEditors kEditors = {kItemList, kItemPenEdit,  kItemPenPicker, kItemDistanceEdit,
                                     kTabPen,   kTabPenPicker, kTabDistance};

// The editors sit on the selected row only; a row without the flag takes
// them off, so they never edit a row they do not belong to.
void SOSIDlg::ShowPenControls(Int32 i)
{
    // Lets UpdateRowIcons call this for any row; rows that are not selected leave the editors
    // where they are.
    if (DGListGetSelected(dialogId, kItemList) != i + 1) return;
    PlaceSosiPenEditors(dialogId, kEditors, rows[i]);
}

void SOSIDlg::ShowValueControl(Int32 i)
{
    if (DGListGetSelected(dialogId, kItemList) != i + 1) return;
    PlaceSosiDistanceEditor(dialogId, kEditors, rows[i]);
}

void SOSIDlg::RemoveEditors()
{
    // Item 0 detaches the editor from its tab field.
    for (Int16 tab : {kTabPen, kTabPenPicker, kTabDistance})
        DGListSetDialItemOnTabField(dialogId, kItemList, tab, 0);
}

// Rows with an own pen keep it. With a default of 5, a row whose ownPen is 0 gets pen 5, while one
// with ownPen 1 and pen 9 stays at 9.
void SOSIDlg::ApplyDefaultPen()
{
    const Int16 pen = Int16(DGGetItemValLong(dialogId, kItemDefaultPen));
    for (Int32 i = 0; i < rows.Count(); ++i) {
        if (rows[i].ownPen == 0) rows[i].pen = pen;
        DGListSetRowText(dialogId, kItemList, Int16(i + 1), kTabPen,
                         DGLongToString(rows[i].pen, 9));
    }
    // The text is already set; the redraw is for the sample cells, which are painted from the pen.
    DGRedrawItem(dialogId, kItemList);
}

// OK, Cancel and clicks in the list are finished inside the switch. A header case just picks the
// flag and its state and then leaves the switch for the shared code below, so a new case that
// breaks must set both pointers.
Int16 SOSIDlg::Click(Int16 item, DGMessageData messageData)
{
    UInt8 SOSIOType::*flag = nullptr;
    UInt8* state = nullptr;
    bool importedOnly = true;
    switch (item) {
        case kItemOk:
        case kItemCancel:
            return item;
        case kItemImportHeader:
        case kItemImportHeaderArrow:
            flag = &SOSIOType::import;
            state = &importAll;
            // The import header has to reach types that are not imported, or it could not switch
            // them on.
            importedOnly = false;
            break;
        case kItemPenHeader:
        case kItemPenHeaderArrow:
            flag = &SOSIOType::ownPen;
            state = &penAll;
            break;
        case kItemDistanceHeader:
        case kItemDistanceHeaderArrow:
            flag = &SOSIOType::ownDistance;
            state = &distanceAll;
            break;
        case kItemList: {
            const auto* click = reinterpret_cast<const DGListClickData*>(messageData);
            // Rejects clicks without data or outside the rows, so that row - 1 is a valid index.
            if (click == nullptr || click->row < 1 || click->row > rows.Count()) return 0;
            const Int32 i = click->row - 1;
            SOSIOType& type = rows[i];
            // A ticked box clears, any other sets.
            if (InTab(click->x, kTabImport)) {
                // Clearing import keeps ownPen and ownDistance, so ticking it again brings back
                // the earlier choices.
                type.import = type.import != 0 ? 0 : 1;
            } else if (InTab(click->x, kTabOwnPen) && type.import != 0) {
                type.ownPen = type.ownPen != 0 ? 0 : 1;
            } else if (InTab(click->x, kTabOwnDistance) && type.import != 0) {
                type.ownDistance = type.ownDistance != 0 ? 0 : 1;
            } else {
                // A click on the name, the pen or a gap, or on a greyed box, changes no flag, so
                // no icon needs an update.
                return 0;
            }
            UpdateRowIcons(i);
            return 0;
        }
        default:
            return 0;
    }
    *state = *state != 0 ? 0 : 1;
    // With the selection cleared, the editor calls inside UpdateRowIcons return early, and the
    // editors removed next stay off while the rows change.
    DGListSelectRow(dialogId, kItemList, 0);
    RemoveEditors();
    for (Int32 i = 0; i < rows.Count(); ++i) {
        // Types that are not imported keep their own pen or distance flag when one of those
        // headers is clicked.
        if (importedOnly && rows[i].import == 0) continue;
        rows[i].*flag = *state;
        UpdateRowIcons(i);
    }
    return 0;
}

void SOSIDlg::Change(Int16 item)
{
    const Int16 selected = DGListGetSelected(dialogId, kItemList);
    switch (item) {
        case kItemPenEdit: {
            const Int32 pen = DGGetItemValLong(dialogId, kItemPenEdit);
            DGSetItemValLong(dialogId, kItemPenPicker, pen);
            // The picker follows the edit even without a selection, but then there is no row to
            // store the pen in.
            if (selected < 1) return;
            rows[selected - 1].pen = Int16(pen);
            DGListSetRowText(dialogId, kItemList, selected, kTabPen, DGLongToString(pen, 9));
            DGRedrawItem(dialogId, kItemList);
            return;
        }
        case kItemDistanceEdit: {
            if (selected < 1) return;
            const double distance = DGGetItemValDouble(dialogId, kItemDistanceEdit);
            rows[selected - 1].distance = distance;
            DGListSetRowText(dialogId, kItemList, selected, kTabDistance,
                             DGDoubleToString(distance, 6));
            return;
        }
        // Brings the editors to the newly selected row, or takes them off where its flags do not
        // allow them.
        case kItemList:
            if (selected < 1) return;
            ShowPenControls(selected - 1);
            ShowValueControl(selected - 1);
            return;
        case kItemDefaultPen:
            DGSetItemValLong(dialogId, kItemDefaultPenPicker,
                             DGGetItemValLong(dialogId, kItemDefaultPen));
            ApplyDefaultPen();
            return;
        default:
            return;
    }
}

// The reverse of Change for the pens: here the picker has moved and the edit is brought into line.
void SOSIDlg::Track(Int16 item)
{
    if (item == kItemPenPicker) {
        const Int32 pen = DGGetItemValLong(dialogId, kItemPenPicker);
        DGSetItemValLong(dialogId, kItemPenEdit, pen);
        const Int16 selected = DGListGetSelected(dialogId, kItemList);
        if (selected < 1) return;
        rows[selected - 1].pen = Int16(pen);
        DGListSetRowText(dialogId, kItemList, selected, kTabPen, DGLongToString(pen, 9));
        DGRedrawItem(dialogId, kItemList);
    } else if (item == kItemDefaultPenPicker) {
        DGSetItemValLong(dialogId, kItemDefaultPen,
                         DGGetItemValLong(dialogId, kItemDefaultPenPicker));
        ApplyDefaultPen();
    }
}

void SOSIDlg::DrawListItem(Int16 item, DGMessageData messageData)
{
    const auto* update = reinterpret_cast<const DGListUpdateData*>(messageData);
    // Only the pen sample column is painted here; updates for other cells or items end at this
    // test.
    if (item != kItemList || update == nullptr || update->tabFieldIndex != kTabPenSample) return;
    if (update->listItem < 1 || update->listItem > rows.Count()) return;
    DrawSosiCellSample(update, rows[update->listItem - 1].pen, API_PenAttrID, 16);
}

// The growth is added to the present positions, so it works for shrinking as well, where the
// values are negative.
void SOSIDlg::Resize(const DGResizeData& resize)
{
    const Int16 dh = resize.hGrow;
    const Int16 dv = resize.vGrow;
    for (Int16 item : {kItemOk, kItemCancel}) DGMoveItem(dialogId, item, dh, dv);
    DGGrowItem(dialogId, 3, 0, dv);
    DGGrowItem(dialogId, kItemChooseText, dh, 0);
    // The headers over the own pen and distance columns move along with them; the import header
    // stays left of the name column.
    for (Int16 item = kItemPenHeader; item <= kItemDistanceHeaderArrow; ++item)
        DGMoveItem(dialogId, item, dh, 0);
    DGGrowItem(dialogId, kItemList, dh, dv);
    DGMoveItem(dialogId, kItemSettingsGroup, 0, dv);
    DGGrowItem(dialogId, kItemSettingsGroup, dh, 0);
    for (Int16 item = 18; item <= kItemSecondFilterDistance; ++item)
        DGMoveItem(dialogId, item, 0, dv);
    for (Int16 item = 22; item <= kItemDefaultPenPicker; ++item) DGMoveItem(dialogId, item, dh, dv);
    // The name column takes the new width; the columns after it follow.
    tabs[kTabName - 1][1] = Int16(tabs[kTabName - 1][1] + dh);
    // With dh = 40 the name column goes from 37-177 to 37-217, and own pen from 188-208 to
    // 228-248. The stored edges must match the list, as InTab tests clicks against them.
    for (Int16 tab = kTabOwnPen; tab <= kTabDistance; ++tab) {
        tabs[tab - 1][0] = Int16(tabs[tab - 1][0] + dh);
        tabs[tab - 1][1] = Int16(tabs[tab - 1][1] + dh);
    }
    for (Int16 tab = kTabName; tab <= kTabDistance; ++tab)
        DGListSetTabField(dialogId, kItemList, tab, tabs[tab - 1][0], tabs[tab - 1][1]);
}

void SOSIDlg::ReadBack()
{
    file->filterDistance = DGGetItemValDouble(dialogId, kItemFilterDistance);
    file->lineFilterDistance = DGGetItemValDouble(dialogId, kItemSecondFilterDistance);
    // Must come before StoreSosiObjectTypeSettings, which takes its settings from the file.
    file->objectTypes = rows;
    gAppData->generalSettings.sosiPen = Int16(DGGetItemValLong(dialogId, kItemDefaultPen));
    StoreSosiObjectTypeSettings(*file, *memory);
}

void SOSIGDLDlg::AfterInit()
{
    DGSetDialogClientSize(dialogId, 555, 535, 0, false);
}

void SOSI2DDlg::AfterInit()
{
    DGSetDialogClientSize(dialogId, 555, 540, 0, false);
}

void SOSI2DDlg::Init()
{
    // The base part goes first and fills the shared items; the worksheet items come on top of it.
    SOSIDlg::Init();
    SetLocalizedItemText(dialogId, kItemReferenceText, TQ_StrSosi, 7);
    SetLocalizedItemText(dialogId, kItemNameText, TQ_StrSosi, 8);
    TQ_String referenceId;
    TQ_String name;
    // Without a new worksheet the import goes to the current one, so its ID and name are shown but
    // cannot be edited.
    if (worksheet.newWorksheet == 0) {
        referenceId = worksheet.currentReferenceId;
        name = worksheet.currentName;
        DGDisableItem(dialogId, kItemReferenceId);
        DGDisableItem(dialogId, kItemName);
    } else {
        referenceId = gAppData->generalSettings.worksheetId;
        name = gAppData->generalSettings.worksheetName;
        // With readAgain set, the stored ID is offered as it is, even if a worksheet already has
        // it. Otherwise it is counted up to a free one.
        if (!file->readAgain) MakeWorksheetReferenceUnique(referenceId, name, worksheet.find);
    }
    DGSetItemText(dialogId, kItemReferenceId, referenceId.ToUniString());
    DGSetItemText(dialogId, kItemName, name.ToUniString());
}

Int16 SOSI2DDlg::Click(Int16 item, DGMessageData messageData)
{
    // Other items, the list and headers among them, behave as in the base class.
    if (item != kItemOk) return SOSIDlg::Click(item, messageData);
    if (worksheet.newWorksheet == 0) return kItemOk;
    const TQ_String referenceId = GetItemString(dialogId, kItemReferenceId);
    const TQ_String name = GetItemString(dialogId, kItemName);
    // The value kept when nothing is asked: without a finder, or when no worksheet matches the ID
    // and name typed in.
    worksheet.addToExisting = 1;
    if (worksheet.find != nullptr && worksheet.find(referenceId, name) == 1) {
        const Int32 pressed = ShowAlertWithButtons(-2, TQ_String(""), SosiText(12), TQ_String(""),
                                                   SosiText(24), SosiText(25), TQ_String(""));
        // The second button turns adding off. Either answer still closes the dialog with OK.
        if (pressed == 2) worksheet.addToExisting = 0;
    }
    return kItemOk;
}

void SOSI2DDlg::Resize(const DGResizeData& resize)
{
    SOSIDlg::Resize(resize);
    // The four worksheet items stand below the shared ones: they move down with the bottom edge
    // and take the added width.
    for (Int16 item = kItemReferenceText; item <= kItemName; ++item) {
        DGMoveItem(dialogId, item, 0, resize.vGrow);
        DGGrowItem(dialogId, item, resize.hGrow, 0);
    }
}

void SOSI2DDlg::ReadBack()
{
    // The base writes the types, distances and default pen for both kinds of worksheet; what
    // follows concerns the worksheet's identity alone.
    SOSIDlg::ReadBack();
    // The current worksheet's ID and name are passed on, and the stored settings keep the values
    // last used for a new one.
    if (worksheet.newWorksheet == 0) {
        worksheet.referenceId = worksheet.currentReferenceId;
        worksheet.name = worksheet.currentName;
        return;
    }
    worksheet.referenceId = GetItemString(dialogId, kItemReferenceId);
    worksheet.name = GetItemString(dialogId, kItemName);
    gAppData->generalSettings.worksheetId = worksheet.referenceId;
    gAppData->generalSettings.worksheetName = worksheet.name;
}

Int16 SosiDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                         DGMessageData messageData)
{
    SOSIDlg* dialog = Dialog(userData);
    if (dialog == nullptr) return 0;
    switch (DialogMessage(message)) {
        case DialogMessage::Init:
            // Init and the other handlers address their controls through this member, so it is set
            // first.
            dialog->dialogId = UInt16(dialogId);
            dialog->Init();
            dialog->AfterInit();
            DGSetFocus(dialogId, -1);
            return 0;
        case DialogMessage::Close:
            // Has to run before dialogId is cleared, since it reads the controls. Closing by
            // another item writes nothing back.
            if (item == kItemOk) dialog->ReadBack();
            dialog->dialogId = 0;
            return item;
        case DialogMessage::Click:
            return dialog->Click(item, messageData);
        case DialogMessage::Change:
            dialog->Change(item);
            return 0;
        case DialogMessage::Track:
            dialog->Track(item);
            return 0;
        case DialogMessage::UserItemUpdate:
            dialog->DrawListItem(item, messageData);
            return 0;
        case DialogMessage::Resize: {
            const auto* resize = reinterpret_cast<const DGResizeData*>(messageData);
            if (resize != nullptr && resize->subMessage == DG_GROW_RESIZE &&
                resize->sizeChanged != 0)
                dialog->Resize(*resize);
            return 0;
        }
        default:
            return 0;
    }
}

TQ_String NextWorksheetReferenceId(const TQ_String& referenceId)
{
    // Walks back from the end to the first of the trailing digits; digits further forward, as the
    // 2 in "A2-B", are not touched.
    UInt32 digitsFrom = referenceId.Length();
    while (digitsFrom > 0) {
        const GSUniChar c = referenceId.GetChar(digitsFrom - 1);
        if (c < '0' || c > '9') break;
        --digitsFrom;
    }
    // No trailing digits, so a counter is started: "A" becomes "A-01", and the next call makes
    // that "A-02".
    if (digitsFrom == referenceId.Length()) return ConcatStringAnsi(referenceId, "-01");
    // Counted as text with carry: any number of digits, and the digits'
    // width kept ("A099" to "A100").
    TQ_String digits = referenceId.MidToEnd(digitsFrom);
    // Goes from the last digit to the left. A 9 turns into 0 and carries on; any other digit goes
    // up by one and ends the loop. "A-09" thus has its 9 set to 0 and its 0 raised to 1, giving
    // "A-10".
    UInt32 i = digits.Length();
    while (i > 0) {
        const char c = digits.GetAnsiChar(i - 1);
        if (c != '9') {
            digits.SetAnsiChar(i - 1, char(c + 1));
            break;
        }
        digits.SetAnsiChar(i - 1, '0');
        --i;
    }
    TQ_String next = referenceId.Mid(0, digitsFrom);
    // An ID made of digits alone has nothing before them, so next must be a real string before
    // anything is appended.
    if (next.IsNull()) next = TQ_String("");
    // i reaches 0 only when each digit was a 9 and the carry is left over: "99" has become "00"
    // and gets a 1 in front, giving "100".
    if (i == 0) next.AppendAnsi("1");
    next.Append(digits);
    return next;
}

void MakeWorksheetReferenceUnique(TQ_String& referenceId, TQ_String& name, SosiWorksheetFinder find)
{
    // Empty fields get default texts first, so the search starts from a usable ID and name.
    if (referenceId.IsNull() || referenceId.Length() == 0) referenceId = SosiText(9);
    if (name.IsNull() || name.Length() == 0) name = SosiText(29);
    // Without a finder nothing can be looked up, and the ID stays as it is after the defaults.
    if (find == nullptr) return;
    // The name stays the same while the ID counts up. The loop ends at the first pair the finder
    // does not report with 1, or at the step limit, in which case the last ID is kept though it
    // was not checked.
    for (Int32 step = 0; step < kMaxReferenceSteps && find(referenceId, name) == 1; ++step)
        referenceId = NextWorksheetReferenceId(referenceId);
}
