/*
 * Shows what a SOSI import read and lets the user set the offset and the import area, in two
 * dialogs that share one set of code. Run stores the file and its starting offset in the data, and
 * both callbacks pass on to Dispatch with their own size. Init fills the items; Click and Change
 * then work on the file's fields and call ShowValues after a new offset. Close with OK runs
 * ReadBack, which ends by offering the offset to the project. Items are named by their
 * terrain-dialog numbers, which Item turns into those of the open dialog.
 */
#include "dialogs/import/SosiResultsDialogs.h"

#include <cmath>

#include "dialogs/import/ImportResultsDialog.h"
#include "dialogs/import/SosiDialogParts.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/Localization.h"
#include "params/ProjectOffset.h"

namespace {

// Items of the terrain dialog; the import dialog has no item 5 and no KURVE
// group, so its items from 5 on are one lower.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemPicture = 5,
    kItemResultsGroup = 6,
    kItemReadText = 7,
    kItemRead = 8,
    kItemImportedText = 9,
    kItemImported = 10,
    kItemSkippedText = 11,
    kItemSkipped = 12,
    kItemImportAgain = 15,
    kItemPositionGroup = 16,
    kItemPreviousOffset = 17,
    kItemXMin = 20,
    kItemYMin = 21,
    kItemXMax = 24,
    kItemYMax = 25,
    kItemPictureLeft = 26,
    kItemPictureRight = 27,
    kItemLimitedGroup = 28,
    kItemLimited = 29,
    kItemAreaXMin = 31,
    kItemAreaYMin = 33,
    kItemAreaXMax = 35,
    kItemAreaYMax = 37,
    kItemUseLocator = 38,
    kItemLocators = 39,
    kItemKurveGroup = 40,
    kItemKurveFilter = 41,
    kItemFirstAltitude = 43,
    kItemFinalAltitude = 45,
    kItemEquidistance = 47,
};

// Change switches the left and right picture together: the Whole pair for an unlimited import, the
// Area pair for a limited one.
constexpr Int16 kPictureLeftWhole = 32535;
constexpr Int16 kPictureRightWhole = 32536;
constexpr Int16 kPictureLeftArea = 32537;
constexpr Int16 kPictureRightArea = 32538;
constexpr Int16 kLocalImage = 32524;
constexpr Int16 kPlainImage = 32501;

// Below this in magnitude a project offset counts as not set.
constexpr double kUnsetOffset = 0.00001;

SosiResultsDialogData& Data(DGUserData userData)
{
    return *reinterpret_cast<SosiResultsDialogData*>(userData);
}

// The item of the open dialog for a terrain-dialog item number.
Int16 Item(const SosiResultsDialogData& data, Int16 item)
{
    // For kItemImportAgain (15) the import dialog gives 14 and the terrain dialog 15; OK and
    // Cancel stay 1 and 2 in both. Map a number just once, or the import dialog's result is one
    // too low. kItemPicture has no counterpart in the import dialog, so do not pass it there.
    return data.terrain || item < 5 ? item : Int16(item - 1);
}

Int16 Id(const SosiResultsDialogData& data)
{
    return Int16(data.dialogId);
}

// Maps the terrain-dialog numbers itself, so callers pass them unmapped.
void SetEnabled(const SosiResultsDialogData& data, std::initializer_list<Int16> items, bool on)
{
    for (Int16 item : items) DGSetItemEnable(Id(data), Item(data, item), on);
}

// A missing list counts as empty, so callers need no null test of their own.
Int32 LocatorCount(const SosiResultsDialogData& data)
{
    return data.locators != nullptr ? data.locators->Count() : 0;
}

bool ShowsLocators(const SosiResultsDialogData& data)
{
    return data.file->mode != SosiMode_Worksheet;
}

// The file's fields keep the file's coordinates; the items show them less the offset. With xMin
// 600000 and offsetX 599000 the item shows 1000. Call this after each change of the offset:
// ReadBack adds the current offset to the area items, so a stale display would give a wrong area.
void ShowValues(const SosiResultsDialogData& data)
{
    const SOSIFileCls& f = *data.file;
    const Int16 id = Id(data);
    const double x = f.offsetX;
    const double y = f.offsetY;
    DGSetItemValDouble(id, Item(data, kItemXMin), f.xMin - x);
    DGSetItemValDouble(id, Item(data, kItemYMin), f.yMin - y);
    DGSetItemValDouble(id, Item(data, kItemXMax), f.xMax - x);
    DGSetItemValDouble(id, Item(data, kItemYMax), f.yMax - y);
    DGSetItemValDouble(id, Item(data, kItemAreaXMin), f.areaXMin - x);
    DGSetItemValDouble(id, Item(data, kItemAreaYMin), f.areaYMin - y);
    DGSetItemValDouble(id, Item(data, kItemAreaXMax), f.areaXMax - x);
    DGSetItemValDouble(id, Item(data, kItemAreaYMax), f.areaYMax - y);
}

// The offset of the locator of that popup entry (from 1).
void TakeLocatorOffset(SosiResultsDialogData& data, Int32 entry)
{
    // Entry 1 is the first locator in the list. An entry outside the list, such as 0, sets the
    // offset to (0, 0).
    double x = 0.0;
    double y = 0.0;
    if (entry >= 1 && entry <= LocatorCount(data)) {
        x = (*data.locators)[entry - 1].offsetX;
        y = (*data.locators)[entry - 1].offsetY;
    }
    data.file->offsetX = x;
    data.file->offsetY = y;
}

// Reads the filter box from the dialog, so the box must be set first. The group and the box need
// at least one counted KURVE object; the altitudes, the equidistance and their labels 42, 44 and
// 46 also need the box ticked. These items exist in the terrain dialog alone.
void SetKurveItems(const SosiResultsDialogData& data)
{
    const bool offered = data.kurve != nullptr && data.kurve->count > 0;
    const bool on = offered && DGGetItemValLong(Id(data), kItemKurveFilter) != 0;
    SetEnabled(data, {kItemKurveGroup, kItemKurveFilter}, offered);
    SetEnabled(data, {42, kItemFirstAltitude, 44, kItemFinalAltitude, 46, kItemEquidistance}, on);
}

// With at least one locator the dialog opens with the first one in use, which replaces the file's
// offset at once. Run has saved the earlier offset by then, so clearing the box can bring it back.
void InitLocators(SosiResultsDialogData& data)
{
    const Int16 id = Id(data);
    const Int16 box = Item(data, kItemUseLocator);
    const Int16 popup = Item(data, kItemLocators);
    if (!ShowsLocators(data)) {
        DGHideItem(id, box);
        DGHideItem(id, popup);
        return;
    }
    DGSetItemValLong(id, box, 0);
    DGDisableItem(id, popup);
    if (LocatorCount(data) == 0) {
        DGDisableItem(id, box);
        return;
    }
    // Clear the popup first: TakeLocatorOffset takes entry n as element n - 1 of the list, so the
    // entries must match the list one for one.
    DGPopUpDeleteItem(id, popup, DG_ALL_ITEMS);
    for (Int32 i = 0; i < LocatorCount(data); ++i) {
        const SosiLocatorChoice& locator = (*data.locators)[i];
        TQ_String entry = ConcatStringAnsi(locator.referenceId, " - ");
        entry.Append(locator.name);
        DGPopUpInsertItem(id, popup, DG_LIST_BOTTOM);
        // The new entry is the last one, so the item count is its number.
        DGPopUpSetItemText(id, popup, DGPopUpGetItemCount(id, popup), entry.ToUniString());
    }
    DGPopUpSelectItem(id, popup, 1);
    DGEnableItem(id, box);
    DGSetItemValLong(id, box, 1);
    DGEnableItem(id, popup);
    // While a locator gives the offset, the items that would set another one are off.
    SetEnabled(data, {kItemPreviousOffset, kItemXMin, kItemYMin}, false);
    TakeLocatorOffset(data, 1);
    ShowValues(data);
}

void Init(SosiResultsDialogData& data)
{
    const Int16 id = Id(data);
    SOSIFileCls& f = *data.file;
    if (data.terrain)
        SetDialogItemImage(id, kItemPicture, data.localPicture != 0 ? kLocalImage : kPlainImage);
    DGSetDialogTitle(id, SosiText(1).ToUniString());
    SetLocalizedItemText(id, kItemOk, TQ_StrCommon, 64);
    SetLocalizedItemText(id, kItemCancel, TQ_StrCommon, 5);
    SetLocalizedItemText(id, Item(data, kItemResultsGroup), TQ_StrDialogTitles, 5);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kItemReadText, 26},     {kItemImportedText, 27},  {kItemSkippedText, 28},
                 {kItemImportAgain, 29},  {kItemPositionGroup, 30}, {kItemPreviousOffset, 178},
                 {kItemLimitedGroup, 32}, {kItemLimited, 33}};
    for (const auto& text : texts)
        SetLocalizedItemText(id, Item(data, text.item), TQ_StrGeneral, text.entry);
    SetLocalizedItemText(id, Item(data, kItemUseLocator), TQ_StrSosi, 13);
    // Cancel and "Import again..." both make the Run functions return false. This flag alone tells
    // them apart, so a value left from an earlier dialog must go.
    f.readAgain = false;
    // Whole numbers: a count cut short reads as another count.
    DGSetItemText(id, Item(data, kItemRead), DGLongToString(f.pointsRead, 9));
    DGSetItemText(id, Item(data, kItemImported), DGLongToString(f.pointsKept, 9));
    // The skipped count is derived: 1200 read and 1150 kept show 50.
    DGSetItemText(id, Item(data, kItemSkipped), DGLongToString(f.pointsRead - f.pointsKept, 9));
    DGSetItemValLong(id, Item(data, kItemLimited), f.limitedImport ? 1 : 0);
    ShowValues(data);
    if (data.terrain) {
        SetLocalizedItemText(id, kItemKurveFilter, TQ_StrSosi, 33);
        SetLocalizedItemText(id, 42, TQ_StrSosi, 34);
        SetLocalizedItemText(id, 44, TQ_StrSosi, 35);
        SetLocalizedItemText(id, 46, TQ_StrSosi, 36);
        // Used when the caller gives no filter: the items then show zeros and SetKurveItems turns
        // them off.
        const SosiKurveFilter empty;
        const SosiKurveFilter& k = data.kurve != nullptr ? *data.kurve : empty;
        DGSetItemValDouble(id, kItemFirstAltitude, k.firstAltitude);
        DGSetItemValDouble(id, kItemFinalAltitude, k.finalAltitude);
        // The equidistance too, so OK keeps the one the filter had.
        DGSetItemValDouble(id, kItemEquidistance, k.equidistance);
        DGSetItemValLong(id, kItemKurveFilter, k.on);
        SetKurveItems(data);
    }
    // No later step enables the two maximum items; Change enables the area items when the box for
    // a limited import is ticked.
    SetEnabled(data,
               {kItemXMax, kItemYMax, kItemAreaXMin, kItemAreaYMin, kItemAreaXMax, kItemAreaYMax},
               false);
    // Comes after the first ShowValues, because it may replace the offset and then shows the
    // values again.
    InitLocators(data);
}

Int16 Click(SosiResultsDialogData& data, Int16 item)
{
    if (item == kItemOk || item == kItemCancel) return item;
    if (item == Item(data, kItemImportAgain)) {
        // Closing as Cancel skips ReadBack, so neither the area items nor the project offset are
        // taken over.
        data.file->readAgain = true;
        return kItemCancel;
    }
    if (item == Item(data, kItemPreviousOffset)) {
        data.file->offsetX = data.savedOffsetX = gProjectOffsetX;
        data.file->offsetY = data.savedOffsetY = gProjectOffsetY;
        ShowValues(data);
    }
    return 0;
}

// item is the number in the open dialog while the constants are terrain numbers, so the tests go
// through the lambda. The changed item is read with item as it comes; mapping it again would hit
// the item before it in the import dialog.
void Change(SosiResultsDialogData& data, Int16 item)
{
    SOSIFileCls& f = *data.file;
    const Int16 id = Id(data);
    auto is = [&data, item](Int16 terrainItem) { return item == Item(data, terrainItem); };
    if (is(kItemXMin)) {
        MoveDataEdge(id, Item(data, kItemXMin), Item(data, kItemXMax), Item(data, kItemAreaXMin),
                     Item(data, kItemAreaXMax), f.xMin, f.xMax, f.areaXMin, f.areaXMax, f.offsetX);
    } else if (is(kItemYMin)) {
        MoveDataEdge(id, Item(data, kItemYMin), Item(data, kItemYMax), Item(data, kItemAreaYMin),
                     Item(data, kItemAreaYMax), f.yMin, f.yMax, f.areaYMin, f.areaYMax, f.offsetY);
    } else if (is(kItemLimited)) {
        const bool limited = DGGetItemValLong(id, item) != 0;
        SetEnabled(data, {kItemAreaXMin, kItemAreaYMin, kItemAreaXMax, kItemAreaYMax}, limited);
        SetDialogItemImage(id, Item(data, kItemPictureLeft),
                           limited ? kPictureLeftArea : kPictureLeftWhole);
        SetDialogItemImage(id, Item(data, kItemPictureRight),
                           limited ? kPictureRightArea : kPictureRightWhole);
    } else if (is(kItemAreaXMin) || is(kItemAreaXMax)) {
        ClampAreaRange(id, Item(data, kItemAreaXMin), Item(data, kItemAreaXMax),
                       Item(data, kItemXMin), Item(data, kItemXMax), f.offsetX, f.areaXMin,
                       f.areaXMax);
    } else if (is(kItemAreaYMin) || is(kItemAreaYMax)) {
        ClampAreaRange(id, Item(data, kItemAreaYMin), Item(data, kItemAreaYMax),
                       Item(data, kItemYMin), Item(data, kItemYMax), f.offsetY, f.areaYMin,
                       f.areaYMax);
    } else if (is(kItemUseLocator)) {
        const bool use = DGGetItemValLong(id, item) != 0;
        SetEnabled(data, {kItemPreviousOffset, kItemXMin, kItemYMin}, !use);
        SetEnabled(data, {kItemLocators}, use);
        // Ticking the box selects entry 1 again, so that popup and offset agree; clearing it goes
        // back to the saved offset.
        if (use) {
            DGPopUpSelectItem(id, Item(data, kItemLocators), 1);
            TakeLocatorOffset(data, 1);
        } else {
            f.offsetX = data.savedOffsetX;
            f.offsetY = data.savedOffsetY;
        }
        ShowValues(data);
    } else if (is(kItemLocators)) {
        TakeLocatorOffset(data, DGPopUpGetSelected(id, item));
        ShowValues(data);
    } else if (data.terrain && item == kItemKurveFilter) {
        // The switch is stored here at once; ReadBack writes the altitudes and the equidistance
        // but not this field.
        if (data.kurve != nullptr) data.kurve->on = UInt8(DGGetItemValLong(id, item) != 0 ? 1 : 0);
        SetKurveItems(data);
    }
}

// Adding the offset undoes ShowValues: 1000 shown with an offset of 599000 gives 600000 again.
// With the KURVE filter off, the caller's altitudes stay as they were.
void ReadBack(SosiResultsDialogData& data)
{
    SOSIFileCls& f = *data.file;
    const Int16 id = Id(data);
    f.limitedImport = DGGetItemValLong(id, Item(data, kItemLimited)) != 0;
    f.areaXMin = DGGetItemValDouble(id, Item(data, kItemAreaXMin)) + f.offsetX;
    f.areaYMin = DGGetItemValDouble(id, Item(data, kItemAreaYMin)) + f.offsetY;
    f.areaXMax = DGGetItemValDouble(id, Item(data, kItemAreaXMax)) + f.offsetX;
    f.areaYMax = DGGetItemValDouble(id, Item(data, kItemAreaYMax)) + f.offsetY;
    if (data.terrain && data.kurve != nullptr && DGGetItemValLong(id, kItemKurveFilter) != 0) {
        data.kurve->firstAltitude = DGGetItemValDouble(id, kItemFirstAltitude);
        data.kurve->finalAltitude = DGGetItemValDouble(id, kItemFinalAltitude);
        data.kurve->equidistance = DGGetItemValDouble(id, kItemEquidistance);
    }
    CommitSosiImportOffset(f, data.offsetAlways != 0);
}

// Init needs the id stored first, and Close must read back before clearing it, since the helpers
// find the dialog through data.dialogId.
Int16 Dispatch(Int16 message, Int16 dialogId, Int16 item, DGUserData userData, Int32 width,
               Int32 height)
{
    if (userData == 0) return 0;
    SosiResultsDialogData& data = Data(userData);
    switch (DialogMessage(message)) {
        case DialogMessage::Init:
            data.dialogId = UInt16(dialogId);
            Init(data);
            DGSetDialogClientSize(dialogId, width, height, 0, false);
            DGSetFocus(dialogId, -1);
            return 0;
        case DialogMessage::Close:
            if (item == kItemOk) ReadBack(data);
            data.dialogId = 0;
            return item;
        case DialogMessage::Click:
            return Click(data, item);
        case DialogMessage::Change:
            Change(data, item);
            return 0;
        default:
            return 0;
    }
}

// Returns false without opening a dialog when there is no file. The offsets are saved before the
// dialog opens, because InitLocators may overwrite the file's during Init.
bool Run(SosiResultsDialogData& data, SOSIFileCls* file, bool terrain)
{
    if (file == nullptr) return false;
    data.file = file;
    data.terrain = terrain;
    data.savedOffsetX = file->offsetX;
    data.savedOffsetY = file->offsetY;
    return terrain
               ? RunModalDialog(kSosiTerrainResultsDialogId, SosiTerrainResultsDialogCallback,
                                &data)
               : RunModalDialog(kSosiImportResultsDialogId, SosiImportResultsDialogCallback, &data);
}

}  // namespace

bool RunSosiTerrainResultsDialog(SosiResultsDialogData& data, SOSIFileCls* file)
{
    return Run(data, file, true);
}

bool RunSosiImportResultsDialog(SosiResultsDialogData& data, SOSIFileCls* file)
{
    return Run(data, file, false);
}

// One axis is enough for the project to count as having an offset: with (0, 250) the import's
// offset is dropped unless always is true. Both axes are written together, so the project does not
// mix two offsets.
void CommitSosiImportOffset(const BaseFileCls& file, bool always)
{
    if (!always &&
        !(std::fabs(gProjectOffsetX) < kUnsetOffset && std::fabs(gProjectOffsetY) < kUnsetOffset))
        return;
    gProjectOffsetX = file.offsetX;
    gProjectOffsetY = file.offsetY;
}

Int16 SosiTerrainResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                       DGUserData userData, DGMessageData)
{
    // The terrain dialog is 80 higher than the import dialog and alone has the KURVE group.
    return Dispatch(message, dialogId, item, userData, 510, 613);
}

Int16 SosiImportResultsDialogCallback(Int16 message, Int16 dialogId, Int16 item,
                                      DGUserData userData, DGMessageData)
{
    return Dispatch(message, dialogId, item, userData, 510, 533);
}
