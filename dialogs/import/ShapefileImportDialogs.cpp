/*
 * Runs the shapefile import's choice dialog and its two results dialogs, which differ in their
 * handler tables and share the rest. RunResults prepares the data and opens the dialog, and
 * ResultsCallback receives the messages of both the dialog and its tab page, telling them apart by
 * tabPageId. Page messages change the offset and area in the options at once, while the dialog's
 * own items are read only when OK closes it. The init functions need tabPageId before they fill
 * the page, and the read-back needs it until the page has been read.
 */
#include "dialogs/import/ShapefileImportDialogs.h"

#include <utility>

#include "dialogs/import/ImportResultsDialog.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Localization.h"
#include "params/ProjectOffset.h"

namespace {

// Choice dialog.
enum : Int16 {
    kChoiceOk = 1,
    kChoiceCancel = 2,
    kChoiceTerrain = 5,
    kChoiceGis = 6,
};

// Both results dialogs.
enum : Int16 {
    // Items 1 to 4, 10 and 11 mean the same in both results dialogs, which lets the shared
    // functions use them without knowing which dialog is open.
    kItemOk = 1,
    kItemCancel = 2,
    kItemTab = 3,
    kItemGroupText = 4,
    kItemElevationFromDbf = 10,
    kItemElevationColumn = 11,
};
// GIS results dialog.
enum : Int16 {
    // Items 6 to 9 differ between the two results dialogs: 7 is the object popup here and the
    // minimum distance edit in the terrain dialog.
    kGisObjectText = 6,
    kGisObjectPopup = 7,
    kGisMinDistanceText = 8,
    kGisMinDistance = 9,
};
// Terrain results dialog.
enum : Int16 {
    kTerrainMinDistanceText = 6,
    kTerrainMinDistance = 7,
    kTerrainWithContours = 8,
    kTerrainVerticalThinning = 9,
};
// The shared tab page.
enum : Int16 {
    // The page has its own numbering, which overlaps that of the dialogs around it: 11 is a button
    // here and the elevation column popup there. An item number therefore means nothing without
    // the dialog id.
    kPageResultsText = 1,
    kPageIdentified = 4,
    kPageImportable = 6,
    kPageToCorrect = 8,
    kPagePositionText = 9,
    kPagePreviousOffset = 11,
    kPageLimited = 12,
    kPagePictureLeft = 13,
    kPagePictureRight = 14,
    kPageDataXMin = 16,
    kPageAreaXMin = 17,
    kPageDataYMin = 19,
    kPageAreaYMin = 20,
    kPageDataXMax = 22,
    kPageAreaXMax = 23,
    kPageDataYMax = 25,
    kPageAreaYMax = 26,
};

constexpr Int16 kPictureLeftWhole = 32535;
constexpr Int16 kPictureRightWhole = 32536;
constexpr Int16 kPictureLeftArea = 32537;
constexpr Int16 kPictureRightArea = 32538;

constexpr Int32 kResultsTitleEntry = 5;
constexpr const char* kNoField = "----";

TQ_String General(Int32 entry)
{
    // The language index is added to the base id of the list, while the entry number is the same
    // for each language.
    return LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), entry);
}

ShapefileResultsDialogData& Data(void* data)
{
    return *static_cast<ShapefileResultsDialogData*>(data);
}

void SetLongText(Int16 dialogId, Int16 item, UInt32 value)
{
    DGSetItemText(dialogId, item, FormatLong(Int32(value)).ToUniString());
}

// Replaces the popup's content with the entries in list order, so popup entry n is entries[n - 1].
// ReadElevationColumn and GisReadBack rely on that shift by one.
void FillPopup(Int16 dialogId, Int16 item, const TQ_List<TQ_String>& entries)
{
    DGPopUpDeleteItem(dialogId, item, DG_ALL_ITEMS);
    for (Int32 i = 0; i < entries.Count(); ++i) {
        // The new entry goes to the bottom, so the item count just after the insertion is its
        // number.
        DGPopUpInsertItem(dialogId, item, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, item, DGPopUpGetItemCount(dialogId, item),
                           entries[i].ToUniString());
    }
    // An empty list leaves the popup without a selection; otherwise it opens on the first entry.
    if (entries.Count() > 0) DGPopUpSelectItem(dialogId, item, 1);
}

// The extents shown while the import area is off, the area while it is on.
void ShowAreaItems(Int16 pageId, bool limited)
{
    for (Int16 item : {kPageDataXMin, kPageDataYMin, kPageDataXMax, kPageDataYMax})
        limited ? DGHideItem(pageId, item) : DGShowItem(pageId, item);
    for (Int16 item : {kPageAreaXMin, kPageAreaYMin, kPageAreaXMax, kPageAreaYMax})
        limited ? DGShowItem(pageId, item) : DGHideItem(pageId, item);
    // The high edges follow from the low ones through MoveDataEdge, so they are shown but cannot
    // be typed.
    if (!limited) {
        DGDisableItem(pageId, kPageDataXMax);
        DGDisableItem(pageId, kPageDataYMax);
    }
    SetDialogItemImage(pageId, kPagePictureLeft, limited ? kPictureLeftArea : kPictureLeftWhole);
    SetDialogItemImage(pageId, kPagePictureRight, limited ? kPictureRightArea : kPictureRightWhole);
}

// Handles edits on the tab page. The offset and the area go straight into the options here,
// without waiting for OK.
void PageChange(ShapefileResultsDialogData& data, Int16 pageId, Int16 item)
{
    ShpImportOptions& o = *data.pageOptions;
    switch (item) {
        case kPageLimited:
            // Only switches the visible edits; limitedImport itself is set in
            // ReadShpResultsTabPage.
            ShowAreaItems(pageId, DGGetItemValLong(pageId, kPageLimited) == 1);
            break;
        case kPageDataXMin:
            // Typing a low edge moves the offset and leaves the stored extents alone: a low edge
            // of 2000 typed as 500 gives an offset of 1500.
            MoveDataEdge(pageId, kPageDataXMin, kPageDataXMax, kPageAreaXMin, kPageAreaXMax,
                         o.dataXMin, o.dataXMax, o.areaXMin, o.areaXMax, o.offsetX);
            break;
        case kPageDataYMin:
            MoveDataEdge(pageId, kPageDataYMin, kPageDataYMax, kPageAreaYMin, kPageAreaYMax,
                         o.dataYMin, o.dataYMax, o.areaYMin, o.areaYMax, o.offsetY);
            break;
        case kPageAreaXMin:
        case kPageAreaXMax:
            // The data edits serve as limits although they are hidden while the area is on, so
            // they have to hold values for the current offset.
            ClampAreaRange(pageId, kPageAreaXMin, kPageAreaXMax, kPageDataXMin, kPageDataXMax,
                           o.offsetX, o.areaXMin, o.areaXMax);
            break;
        case kPageAreaYMin:
        case kPageAreaYMax:
            ClampAreaRange(pageId, kPageAreaYMin, kPageAreaYMax, kPageDataYMin, kPageDataYMax,
                           o.offsetY, o.areaYMin, o.areaYMax);
            break;
        default:
            break;
    }
}

void PageClick(ShapefileResultsDialogData& data, Int16 item)
{
    // The previous offset button is the only item of the page that acts on a click; the others
    // work through PageChange.
    if (item != kPagePreviousOffset) return;
    data.pageOptions->offsetX = gProjectOffsetX;
    data.pageOptions->offsetY = gProjectOffsetY;
    // The edits still show the old offset at this point. They are refilled at once because
    // ReadShpResultsTabPage later adds the new one to whatever they show.
    SetShpExtentItems(data);
}

// The elevation column from the chosen entry of popup 11, when asked for.
void ReadElevationColumn(ShapefileResultsDialogData& data, Int16 dialogId)
{
    ShpImportOptions& o = *data.options;
    o.heightFromTable = DGGetItemValLong(dialogId, kItemElevationFromDbf) == 1;
    // With the box off, heightColumn keeps its earlier value, so heightFromTable has to be checked
    // before it is used.
    if (!o.heightFromTable) return;
    // Set before the early returns below, so -1 stands for "no column" when nothing was chosen,
    // the placeholder was chosen or the name is not found.
    o.heightColumn = -1;
    const Int32 entry = DGPopUpGetSelected(dialogId, kItemElevationColumn);
    if (entry < 1 || entry > data.offeredFields.Count()) return;
    const TQ_String& name = data.offeredFields[entry - 1];
    if (name.Compare(TQ_String(kNoField)) == 0 || o.fieldList == nullptr) return;
    // The popup offers only some of the fields, so its position is no column index and the name is
    // looked up in the full list. With fields A, B and C of which B and C are offered, entry 2 is
    // C, and heightColumn becomes 2. The first field of that name is taken.
    for (Int32 i = 0; i < o.fieldList->Count(); ++i) {
        if ((*o.fieldList)[i].name.Compare(name) == 0) {
            o.heightColumn = i;
            return;
        }
    }
}

void FillElevationItems(ShapefileResultsDialogData& data, Int16 dialogId)
{
    FillPopup(dialogId, kItemElevationColumn, data.offeredFields);
    // The popup is filled even when hidden, so ShowColumnPopup only has to reveal it when the box
    // is checked.
    if (!data.options->heightFromTable) DGHideItem(dialogId, kItemElevationColumn);
}

void ShowColumnPopup(Int16 dialogId)
{
    if (DGGetItemValLong(dialogId, kItemElevationFromDbf) == 1)
        DGShowItem(dialogId, kItemElevationColumn);
    else
        DGHideItem(dialogId, kItemElevationColumn);
}

void InitResults(ShapefileResultsDialogData& data, Int16 dialogId)
{
    // Has to come before FillShpResultsTabPage, which does nothing while the id is 0. From here on
    // ResultsCallback can also recognise the messages of the page.
    data.tabPageId = UInt16(DGTabControlGetTabPageId(dialogId, kItemTab, 1));
    SetDialogTitleAndButtons(dialogId, kResultsTitleEntry);
    SetLocalizedItemText(dialogId, kItemElevationFromDbf, TQ_StrGeneral, 173);
}

void GisInit(void* raw, Int16 dialogId)
{
    ShapefileResultsDialogData& data = Data(raw);
    const ShpImportOptions& o = *data.options;
    // Comes first because it finds the tab page that the last call of this function fills.
    InitResults(data, dialogId);
    SetLocalizedItemText(dialogId, kItemGroupText, TQ_StrGeneral, 170);
    SetLocalizedItemText(dialogId, kGisObjectText, TQ_StrGeneral, 171);
    SetLocalizedItemText(dialogId, kGisMinDistanceText, TQ_StrGeneral, 172);
    // compatibleObjects goes in unchanged, so the chosen entry less one is the index GisReadBack
    // stores.
    FillPopup(dialogId, kGisObjectPopup, o.compatibleObjects);
    DGSetItemValDouble(dialogId, kGisMinDistance, o.minDistance);
    DGSetItemValLong(dialogId, kItemElevationFromDbf, o.heightFromTable ? 1 : 0);
    FillElevationItems(data, dialogId);
    FillShpResultsTabPage(data);
}

void TerrainInit(void* raw, Int16 dialogId)
{
    ShapefileResultsDialogData& data = Data(raw);
    const ShpImportOptions& o = *data.options;
    InitResults(data, dialogId);
    SetLocalizedItemText(dialogId, kItemGroupText, TQ_StrGeneral, 191);
    SetLocalizedItemText(dialogId, kTerrainMinDistanceText, TQ_StrGeneral, 172);
    SetLocalizedItemText(dialogId, kTerrainWithContours, TQ_StrGeneral, 192);
    SetLocalizedItemText(dialogId, kTerrainVerticalThinning, TQ_StrGeneral, 193);
    DGSetItemValDouble(dialogId, kTerrainMinDistance, o.minDistance);
    DGSetItemValLong(dialogId, kTerrainWithContours, o.withContours ? 1 : 0);
    DGSetItemValLong(dialogId, kTerrainVerticalThinning, o.verticalThinning ? 1 : 0);
    DGSetItemValLong(dialogId, kItemElevationFromDbf, o.heightFromTable ? 1 : 0);
    // Reads heightFromTable from the options and not from the check box, so it must agree with the
    // value set just above.
    FillElevationItems(data, dialogId);
    FillShpResultsTabPage(data);
}

void GisReadBack(void* raw, Int16 dialogId)
{
    ShapefileResultsDialogData& data = Data(raw);
    ShpImportOptions& o = *data.options;
    o.minDistance = DGGetItemValDouble(dialogId, kGisMinDistance);
    // Popup entries count from 1 and objectIndex from 0. Without a selection the popup gives 0,
    // which turns into -1 here.
    o.objectIndex = DGPopUpGetSelected(dialogId, kGisObjectPopup) - 1;
    // No entry chosen counts as "none of these".
    if (o.objectIndex < 0) o.objectIndex = 0;
    ReadElevationColumn(data, dialogId);
    // Works through tabPageId, so ResultsCallback may clear that id only after this function has
    // returned.
    ReadShpResultsTabPage(data);
}

void TerrainReadBack(void* raw, Int16 dialogId)
{
    ShapefileResultsDialogData& data = Data(raw);
    ShpImportOptions& o = *data.options;
    o.minDistance = DGGetItemValDouble(dialogId, kTerrainMinDistance);
    // Both boxes are stored as they stand; TerrainChange has already cleared contours if vertical
    // thinning was checked.
    o.withContours = DGGetItemValLong(dialogId, kTerrainWithContours) == 1;
    o.verticalThinning = DGGetItemValLong(dialogId, kTerrainVerticalThinning) == 1;
    ReadElevationColumn(data, dialogId);
    ReadShpResultsTabPage(data);
}

Int16 ResultsClick(void* raw, Int16, Int16 item)
{
    // Nothing is read here. The returned item closes the dialog, and ResultsCallback reads the
    // items when the close message arrives.
    if (item == kItemOk) return kItemOk;
    if (item == kItemCancel) {
        Data(raw).header.resultFlag = 0;
        return kItemCancel;
    }
    return 0;
}

void GisChange(void*, Int16 dialogId, Int16 item)
{
    if (item == kItemElevationFromDbf) ShowColumnPopup(dialogId);
}

void TerrainChange(void*, Int16 dialogId, Int16 item)
{
    switch (item) {
        // Both boxes share one rule, so thinning wins whichever was clicked: checking it clears
        // contours, and checking contours while it is on clears them again.
        case kTerrainWithContours:
        case kTerrainVerticalThinning:
            // Vertical thinning excludes contours.
            if (DGGetItemValLong(dialogId, kTerrainVerticalThinning) == 1)
                DGSetItemValLong(dialogId, kTerrainWithContours, 0);
            break;
        case kItemElevationFromDbf:
            ShowColumnPopup(dialogId);
            break;
        default:
            break;
    }
}

// The two tables share ResultsClick and differ in init, read-back and change, which is all that
// separates the dialogs once they are open.
const DialogHandlers kGisHandlers = {400,          532,       GisInit, GisReadBack,
                                     ResultsClick, GisChange, nullptr, nullptr};
const DialogHandlers kTerrainHandlers = {400,          525,           TerrainInit, TerrainReadBack,
                                         ResultsClick, TerrainChange, nullptr,     nullptr};

// Common message handler of both results dialogs. It sorts out page messages first, then a close
// with an item, and leaves the rest to the dialog framework with the given handlers.
Int16 ResultsCallback(const DialogHandlers& handlers, Int16 message, Int16 dialogId, Int16 item,
                      DGUserData userData, DGMessageData messageData)
{
    auto* data = reinterpret_cast<ShapefileResultsDialogData*>(userData);
    // Messages without data or options are ignored, since the handlers use both without checking.
    if (data == nullptr || data->options == nullptr) return 0;
    // Has to come before the dispatch: because the numbers overlap, a click on page item 1 or 2
    // would otherwise count as OK or Cancel. A tabPageId of 0 means that no page is known yet.
    if (data->tabPageId != 0 && dialogId == Int16(data->tabPageId)) {
        if (message == DG_MSG_CLICK) PageClick(*data, item);
        if (message == DG_MSG_CHANGE) PageChange(*data, dialogId, item);
        return 0;
    }
    // OK reads the items into the options, any other item leaves them unread. The ids are cleared
    // only after that, because the read-back finds the tab page through tabPageId.
    if (message == DG_MSG_CLOSE && item != 0) {
        if (item == kItemOk) handlers.readBack(data, dialogId);
        data->tabPageId = 0;
        data->header.dialogId = 0;
        return item;
    }
    return DispatchDialogMessage(handlers, data->header, data, message, dialogId, item,
                                 messageData);
}

bool RunResults(ShapefileResultsDialogData& data, ShpImportOptions& options, Int32 layout,
                DGDialogCallback callback)
{
    // Old ids are cleared so that no message is taken for one of a page from an earlier run.
    data.header.dialogId = 0;
    data.tabPageId = 0;
    data.options = &options;
    // Dialog and page work on the same options object, so the offset set on the page is the one
    // used in the read-back. The object must live until the dialog is closed.
    data.pageOptions = &options;
    // Needs data.options, and has to run before the dialog opens because the init functions fill
    // the popup from this list.
    BuildOfferedFields(data);
    return RunModalDialog(layout, callback, &data);
}

}  // namespace

void BuildOfferedFields(ShapefileResultsDialogData& data)
{
    // The same data can be used for several runs, so names from an earlier table are dropped
    // first.
    data.offeredFields.Clear();
    const TQ_List<DBFFieldData>* fields =
        data.options != nullptr ? data.options->fieldList : nullptr;
    if (fields != nullptr)
        for (Int32 i = 0; i < fields->Count(); ++i)
            if ((*fields)[i].kind < 0) data.offeredFields.Insert((*fields)[i].name, -1);
    // Keeps the popup from being empty. ReadElevationColumn recognises the placeholder and leaves
    // heightColumn at -1.
    if (data.offeredFields.Count() == 0) data.offeredFields.Insert(TQ_String(kNoField), -1);
}

// Writes both sets of edits, visible or not, each value less the offset. It does not check the
// page id itself: FillShpResultsTabPage does so before the call, and PageClick runs only for an
// open page.
void SetShpExtentItems(ShapefileResultsDialogData& data)
{
    const Int16 pageId = Int16(data.tabPageId);
    const ShpImportOptions& o = *data.pageOptions;
    DGSetItemValDouble(pageId, kPageDataXMin, o.dataXMin - o.offsetX);
    DGSetItemValDouble(pageId, kPageDataYMin, o.dataYMin - o.offsetY);
    DGSetItemValDouble(pageId, kPageDataXMax, o.dataXMax - o.offsetX);
    DGSetItemValDouble(pageId, kPageDataYMax, o.dataYMax - o.offsetY);
    DGSetItemValDouble(pageId, kPageAreaXMin, o.areaXMin - o.offsetX);
    DGSetItemValDouble(pageId, kPageAreaYMin, o.areaYMin - o.offsetY);
    DGSetItemValDouble(pageId, kPageAreaXMax, o.areaXMax - o.offsetX);
    DGSetItemValDouble(pageId, kPageAreaYMax, o.areaYMax - o.offsetY);
}

void FillShpResultsTabPage(ShapefileResultsDialogData& data)
{
    const Int16 pageId = Int16(data.tabPageId);
    // Without an open page there is nothing to fill, and the options stay the only source of the
    // values.
    if (pageId == 0) return;
    const ShpImportOptions& o = *data.pageOptions;
    DGSetItemText(
        pageId, kPageResultsText,
        LoadLocalizedString(UInt16(TQ_StrDialogTitles + gLanguageIndex), kResultsTitleEntry)
            .ToUniString());
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {
        {3, 174}, {5, 175}, {7, 176}, {kPagePositionText, 177}, {kPagePreviousOffset, 178}};
    for (const auto& text : texts)
        SetLocalizedItemText(pageId, text.item, TQ_StrGeneral, text.entry);
    SetLocalizedItemText(pageId, kPageLimited, TQ_StrDialogTexts, 32);
    // Items 15, 18, 21 and 24 are captions; each is followed by the data edit and the area edit of
    // its edge, such as 16 and 17 after 15.
    const struct {
        Int16 item;
        const char* text;
    } labels[] = {{15, "x min:"}, {18, "y min:"}, {21, "x max:"}, {24, "y max:"}};
    for (const auto& label : labels) DGSetItemText(pageId, label.item, GS::UniString(label.text));

    SetLongText(pageId, kPageIdentified, o.shapeCount);
    SetLongText(pageId, kPageImportable, o.importableCount);
    SetLongText(pageId, kPageToCorrect, o.toCorrectCount);
    DGSetItemValLong(pageId, kPageLimited, o.limitedImport ? 1 : 0);
    SetShpExtentItems(data);
    // Sets visibility from the same flag as the check box above, so the two agree when the page
    // appears.
    ShowAreaItems(pageId, o.limitedImport);
}

void ReadShpResultsTabPage(ShapefileResultsDialogData& data)
{
    const Int16 pageId = Int16(data.tabPageId);
    // Leaves limitedImport and the area as they were when no page is open, instead of storing
    // values from items that do not exist.
    if (pageId == 0) return;
    ShpImportOptions& o = *data.pageOptions;
    o.limitedImport = DGGetItemValLong(pageId, kPageLimited) == 1;
    // Adds back the offset the edits are shown with: 250 in the edit and an offset of 1500 give
    // 1750.
    o.areaXMin = DGGetItemValDouble(pageId, kPageAreaXMin) + o.offsetX;
    o.areaYMin = DGGetItemValDouble(pageId, kPageAreaYMin) + o.offsetY;
    o.areaXMax = DGGetItemValDouble(pageId, kPageAreaXMax) + o.offsetX;
    o.areaYMax = DGGetItemValDouble(pageId, kPageAreaYMax) + o.offsetY;
}

bool RunShapefileGisResultsDialog(ShapefileResultsDialogData& data, ShpImportOptions& options)
{
    return RunResults(data, options, kShapefileGisResultsDialogId,
                      ShapefileGisResultsDialogCallback);
}

bool RunShapefileTerrainResultsDialog(ShapefileResultsDialogData& data, ShpImportOptions& options)
{
    return RunResults(data, options, kShapefileTerrainResultsDialogId,
                      ShapefileTerrainResultsDialogCallback);
}

Int16 ShapefileGisResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                        DGUserData userData, DGMessageData messageData)
{
    // The callback type has no room for a handler table, so each dialog gets its own small
    // function that passes its table on.
    return ResultsCallback(kGisHandlers, message, dialogId, item, userData, messageData);
}

Int16 ShapefileTerrainResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                            DGUserData userData, DGMessageData messageData)
{
    return ResultsCallback(kTerrainHandlers, message, dialogId, item, userData, messageData);
}

bool RunShapefileImportChoiceDialog(ShapefileChoiceDialogData& data)
{
    const GSResModule module = HostGetOwnResModule();
    // The modal result is the item that closed the dialog, and 1 is kChoiceOk. Cancel gives 2 and
    // so returns false.
    return GuardedModalDialog(module, kShapefileChoiceDialogId, module,
                              ShapefileChoiceDialogCallback, DGUserData(&data)) == 1;
}

Int16 ShapefileChoiceDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                    DGMessageData)
{
    auto* data = reinterpret_cast<ShapefileChoiceDialogData*>(userData);
    if (data == nullptr) return 0;
    switch (message) {
        case DG_MSG_INIT:
            data->dialogId = UInt16(dialogId);
            DGSetDialogTitle(dialogId, General(217).ToUniString());
            SetLocalizedItemText(dialogId, kChoiceOk, TQ_StrCommon, 64);
            SetLocalizedItemText(dialogId, kChoiceCancel, TQ_StrCommon, 5);
            SetLocalizedItemText(dialogId, kChoiceTerrain, TQ_StrGeneral, 215);
            SetLocalizedItemText(dialogId, kChoiceGis, TQ_StrGeneral, 216);
            // The two large buttons take the place of OK. The item remains in the dialog, and its
            // number serves as the result for both of them.
            DGHideItem(dialogId, kChoiceOk);
            DGSetDialogClientSize(dialogId, 390, 222, 0, true);
            DGSetFocus(dialogId, DG_NO_ITEM);
            return 0;
        case DG_MSG_CLICK:
            switch (item) {
                case kChoiceTerrain:
                    // The choice is stored before the dialog closes, since both buttons return the
                    // same item and the result cannot tell them apart.
                    data->choice = 1;
                    return kChoiceOk;
                case kChoiceGis:
                    data->choice = 2;
                    return kChoiceOk;
                // Neither item touches choice, so closing with OK itself keeps the value it had, 1
                // unless the caller set another.
                case kChoiceOk:
                case kChoiceCancel:
                    return item;
                default:
                    return 0;
            }
        case DG_MSG_CLOSE:
            // The window is going away, so its id is dropped. The returned item becomes the result
            // that RunShapefileImportChoiceDialog compares with 1.
            data->dialogId = 0;
            return item;
        default:
            return 0;
    }
}
