/*
 * Shows what a survey import has read and lets the user set the terrain position and the import
 * area. The reader holds its extents and area in full coordinates, while the edits show them less
 * the reader's offset, so values going out are reduced by it and values coming back get it added
 * again. Init fills the items, Change and Click write a new offset or area into the reader while
 * the dialog is still open, and ReadBack takes over the area switch and the area edits.
 * MoveDataEdge and ClampAreaRange work on passed item numbers, so they serve both axes and other
 * dialogs.
 */
#include "dialogs/import/ImportResultsDialog.h"

#include <utility>

#include "foundation/Localization.h"
#include "import/SurveyFileBase.h"
#include "params/ProjectOffset.h"

namespace {

// The odd items 21 to 27 hold the edges of the data, items 30 to 33 those of the import area. Both
// sets exist throughout; only their visibility changes.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemPointsLabel = 4,
    kItemReadLabel = 6,
    kItemRead = 7,
    kItemImportedLabel = 8,
    kItemImported = 9,
    kItemSkippedLabel = 10,
    kItemSkipped = 11,
    kItemWarning = 12,
    kItemCalmLeft = 13,
    kItemCalmRight = 14,
    kItemImportAgain = 15,
    kItemPositionLabel = 16,
    kItemPreviousOffset = 18,
    kItemArea = 19,
    kItemXMin = 21,
    kItemYMin = 23,
    kItemXMax = 25,
    kItemYMax = 27,
    kItemAreaPictureX = 28,
    kItemAreaPictureY = 29,
    kItemAreaXMin = 30,
    kItemAreaYMin = 31,
    kItemAreaXMax = 32,
    kItemAreaYMax = 33,
};

constexpr Int32 kTitleEntry = 5;
constexpr Int32 kEntryImportArea = 32;
// More points than this make a terrain the user should be warned about.
constexpr Int32 kComplexTerrainPoints = 5000;

constexpr Int16 kImageAreaOffX = 32535;
constexpr Int16 kImageAreaOffY = 32536;
constexpr Int16 kImageAreaOnX = 32537;
constexpr Int16 kImageAreaOnY = 32538;

ImportResultsDialogData& Data(void* data)
{
    // The cast is unchecked: the pointer has to be the ImportResultsDialogData the dialog was
    // started with.
    return *static_cast<ImportResultsDialogData*>(data);
}

void SetCount(Int16 dialogId, Int16 item, Int32 count)
{
    // The whole number: a count cut short would tell the user a wrong figure.
    DGSetItemText(dialogId, item, DGLongToString(count, DG_NUMBER_INTEGER));
}

void SetVisible(Int16 dialogId, Int16 item, bool visible)
{
    if (visible)
        DGShowItem(dialogId, item);
    else
        DGHideItem(dialogId, item);
}

// Shows one set of edits and hides the other. ClampAreaRange reads the hidden data edits as the
// limits of the area, so they must stay filled in while the area is on.
void ShowAreaItems(Int16 dialogId, bool areaOn)
{
    for (Int16 item : {kItemXMin, kItemYMin, kItemXMax, kItemYMax})
        SetVisible(dialogId, item, !areaOn);
    // Only the low edges can be typed. The size of the data is fixed, so MoveDataEdge works out
    // the high edges from the offset.
    if (!areaOn) {
        DGDisableItem(dialogId, kItemXMax);
        DGDisableItem(dialogId, kItemYMax);
    }
    for (Int16 item : {kItemAreaXMin, kItemAreaYMin, kItemAreaXMax, kItemAreaYMax})
        SetVisible(dialogId, item, areaOn);
    SetDialogItemImage(dialogId, kItemAreaPictureX, areaOn ? kImageAreaOnX : kImageAreaOffX);
    SetDialogItemImage(dialogId, kItemAreaPictureY, areaOn ? kImageAreaOnY : kImageAreaOffY);
}

void Init(void* data, Int16 dialogId)
{
    BaseFileCls& reader = *Data(data).reader;
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kItemPointsLabel, 25},    {kItemReadLabel, 26},   {kItemSkippedLabel, 28},
                 {kItemImportedLabel, 27},  {kItemImportAgain, 29}, {kItemPositionLabel, 30},
                 {kItemPreviousOffset, 178}};
    for (const auto& text : texts)
        SetLocalizedItemText(dialogId, text.item, TQ_StrGeneral, text.entry);
    // Items 20, 22, 24 and 26 are the captions of the edits numbered one higher. Their text is
    // fixed and does not go through the localized lists.
    DGSetItemText(dialogId, 20, GS::UniString("x min:"));
    DGSetItemText(dialogId, 22, GS::UniString("y min:"));
    DGSetItemText(dialogId, 24, GS::UniString("x max:"));
    DGSetItemText(dialogId, 26, GS::UniString("y max:"));
    SetLocalizedItemText(dialogId, kItemArea, TQ_StrDialogTexts, kEntryImportArea);

    // Cleared at each opening, so that a set flag afterwards stems from a click on "Import
    // again..." in this run.
    reader.readAgain = false;
    SetCount(dialogId, kItemRead, reader.pointsRead);
    SetCount(dialogId, kItemImported, reader.pointsKept);
    // Derived here from the other two counts: 1200 points read and 1150 kept show 50 skipped.
    SetCount(dialogId, kItemSkipped, reader.pointsRead - reader.pointsKept);

    SetLocalizedItemText(dialogId, kItemWarning, TQ_StrGeneral, 169);
    // Exactly 5000 kept points give no warning, 5001 do. The warning and the two calm items
    // exclude each other.
    const bool complex = reader.pointsKept > kComplexTerrainPoints;
    SetVisible(dialogId, kItemWarning, complex);
    SetVisible(dialogId, kItemCalmLeft, !complex);
    SetVisible(dialogId, kItemCalmRight, !complex);

    DGSetItemValLong(dialogId, kItemArea, reader.limitedImport ? 1 : 0);
    // Takes the dialog id from the header in data, not from the parameter of Init, so the header
    // must be filled in before Init runs.
    ShowImportRangeValues(Data(data));
    ShowAreaItems(dialogId, reader.limitedImport);
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    BaseFileCls& reader = *Data(data).reader;
    switch (item) {
        case kItemArea:
            // Changes the view only; limitedImport keeps its value until ReadBack reads the check
            // box.
            ShowAreaItems(dialogId, DGGetItemValLong(dialogId, kItemArea) == 1);
            break;
        case kItemXMin:
            MoveDataEdge(dialogId, kItemXMin, kItemXMax, kItemAreaXMin, kItemAreaXMax, reader.xMin,
                         reader.xMax, reader.areaXMin, reader.areaXMax, reader.offsetX);
            break;
        case kItemYMin:
            MoveDataEdge(dialogId, kItemYMin, kItemYMax, kItemAreaYMin, kItemAreaYMax, reader.yMin,
                         reader.yMax, reader.areaYMin, reader.areaYMax, reader.offsetY);
            break;
        case kItemAreaXMin:
        case kItemAreaXMax:
            // Either end runs the same check, because a new low end can pass the high end and the
            // reverse.
            ClampAreaRange(dialogId, kItemAreaXMin, kItemAreaXMax, kItemXMin, kItemXMax,
                           reader.offsetX, reader.areaXMin, reader.areaXMax);
            break;
        case kItemAreaYMin:
        case kItemAreaYMax:
            ClampAreaRange(dialogId, kItemAreaYMin, kItemAreaYMax, kItemYMin, kItemYMax,
                           reader.offsetY, reader.areaYMin, reader.areaYMax);
            break;
        default:
            break;
    }
}

// A returned item number ends the dialog with that item; 0 keeps it open.
Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    ImportResultsDialogData& dialog = Data(data);
    switch (item) {
        case kItemOk:
            return kItemOk;
        case kItemCancel:
            dialog.header.resultFlag = 0;
            return kItemCancel;
        case kItemImportAgain:
            // Closes as OK does, so the read-back keeps what was set here.
            dialog.reader->readAgain = true;
            return kItemOk;
        case kItemPreviousOffset:
            // The reader's extents and area stay as they are, only their frame moves. The edits
            // must be refilled at once, or ReadBack would add the new offset to numbers shown with
            // the old one.
            dialog.reader->offsetX = gProjectOffsetX;
            dialog.reader->offsetY = gProjectOffsetY;
            ShowImportRangeValues(dialog);
            return 0;
        default:
            (void)dialogId;
            return 0;
    }
}

// Adds the offset the edits are shown with: 150 in an edit and an offset of 4900 give 5050. The
// area is stored even when limitedImport is off, then from the hidden edits.
void ReadBack(void* data, Int16 dialogId)
{
    BaseFileCls& reader = *Data(data).reader;
    reader.limitedImport = DGGetItemValLong(dialogId, kItemArea) == 1;
    reader.areaXMin = DGGetItemValDouble(dialogId, kItemAreaXMin) + reader.offsetX;
    reader.areaYMin = DGGetItemValDouble(dialogId, kItemAreaYMin) + reader.offsetY;
    reader.areaXMax = DGGetItemValDouble(dialogId, kItemAreaXMax) + reader.offsetX;
    reader.areaYMax = DGGetItemValDouble(dialogId, kItemAreaYMax) + reader.offsetY;
}

// Init and ReadBack have the same signature, so swapping them here would still compile.
const DialogHandlers kHandlers = {510, 390, Init, ReadBack, Click, Change, nullptr, nullptr};

}  // namespace

void MoveDataEdge(Int16 dialogId, Int16 lowItem, Int16 highItem, Int16 areaLowItem,
                  Int16 areaHighItem, double dataMin, double dataMax, double areaMin,
                  double areaMax, double& offset)
{
    // With data from 5000 to 5200 and 100 typed, the offset becomes 4900 and the high edge shows
    // 300; an area starting at 5050 shows 150. Only the offset is written back, the extents and
    // the area come in by value.
    offset = dataMin - DGGetItemValDouble(dialogId, lowItem);
    DGSetItemValDouble(dialogId, highItem, dataMax - offset);
    DGSetItemValDouble(dialogId, areaLowItem, areaMin - offset);
    DGSetItemValDouble(dialogId, areaHighItem, areaMax - offset);
}

void ClampAreaRange(Int16 dialogId, Int16 lowItem, Int16 highItem, Int16 boxLowItem,
                    Int16 boxHighItem, double offset, double& areaMin, double& areaMax)
{
    double a = DGGetItemValDouble(dialogId, lowItem);
    double b = DGGetItemValDouble(dialogId, highItem);
    // Ends typed the wrong way round are exchanged in the edits too, so the user sees the range
    // that is used.
    if (a > b) {
        std::swap(a, b);
        DGSetItemValDouble(dialogId, lowItem, a);
        DGSetItemValDouble(dialogId, highItem, b);
    }
    const double boxLow = DGGetItemValDouble(dialogId, boxLowItem);
    const double boxHigh = DGGetItemValDouble(dialogId, boxHighItem);
    // The box edits are in the same frame as the area edits, so the values compare directly. A
    // range of 10 to 50 in a box of 20 to 40 becomes 20 to 40.
    if (boxLow > a) DGSetItemValDouble(dialogId, lowItem, boxLow);
    if (b > boxHigh) DGSetItemValDouble(dialogId, highItem, boxHigh);
    // Reads the edits again because the lines above may have replaced their values, which a and b
    // do not follow. With an offset of 1000, 20 to 40 is returned as 1020 to 1040.
    areaMin = DGGetItemValDouble(dialogId, lowItem) + offset;
    areaMax = DGGetItemValDouble(dialogId, highItem) + offset;
}

// Fills all eight edits whether visible or not, so ShowAreaItems can switch sets without computing
// values.
void ShowImportRangeValues(const ImportResultsDialogData& data)
{
    const BaseFileCls& reader = *data.reader;
    const Int16 dialogId = Int16(data.header.dialogId);
    const double x = reader.offsetX;
    const double y = reader.offsetY;
    DGSetItemValDouble(dialogId, kItemXMin, reader.xMin - x);
    DGSetItemValDouble(dialogId, kItemYMin, reader.yMin - y);
    DGSetItemValDouble(dialogId, kItemXMax, reader.xMax - x);
    DGSetItemValDouble(dialogId, kItemYMax, reader.yMax - y);
    DGSetItemValDouble(dialogId, kItemAreaXMin, reader.areaXMin - x);
    DGSetItemValDouble(dialogId, kItemAreaYMin, reader.areaYMin - y);
    DGSetItemValDouble(dialogId, kItemAreaXMax, reader.areaXMax - x);
    DGSetItemValDouble(dialogId, kItemAreaYMax, reader.areaYMax - y);
}

bool RunImportResultsDialog(ImportResultsDialogData& data, BaseFileCls& reader)
{
    return RunDialogOn<kHandlers, &ImportResultsDialogData::reader>(kImportResultsDialogId, data,
                                                                    reader);
}
