#include "dialogs/import/TextImportDialog.h"

#include "UC.h"
#include "dialogs/import/TextImportPreview.h"
#include "dialogs/settings/PenLayerItems.h"
#include "foundation/Localization.h"
#include "import/text/TextFormatGuess.h"
#include "import/text/TextPointImport.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemList = 8,
    kItemSkipFirstRow = 11,
    kItemExchange = 12,
    kItemUnit = 14,
    kItemLayout = 16,
    kItemDecimalMark = 18,
    kItemDelimiter = 20,
    kItemMinSpaces = 21,
    kItemCharacter = 22,
    kItemFilter = 24,
    kItemOverwriteCode = 28,
    kItemCodeLabel = 29,
    kItemCodeName = 30,
    kItemCodeNumber = 31,
    kItemPen = 33,
    kItemPenPicker = 34,
    kItemLayer = 36,
};
constexpr DelimiterItems kDelimiter = {kItemDelimiter, kItemMinSpaces, kItemCharacter};

constexpr Int32 kTitleEntry = 1;
constexpr Int16 kListRowHeight = 15;

// Texts of the layout popup in entry order, and the layout code of each.
constexpr Int32 kLayoutTexts[7] = {10, 8, 9, 204, 205, 206, 209};
constexpr Int32 kLayoutOfEntry[7] = {TextLayout_XYZ,           TextLayout_XYZCode,
                                     TextLayout_CodeXYZ,       TextLayout_XYCodeComment,
                                     TextLayout_XYCommentCode, TextLayout_CodeXYZComment,
                                     TextLayout_XYZCodeComment};

constexpr PenItems kPen = {kItemPen, kItemPenPicker};

TextImportDialogData& Data(void* data)
{
    return *static_cast<TextImportDialogData*>(data);
}

void EnableCodeItems(Int16 dialogId, bool enable)
{
    for (Int16 item : {kItemCodeLabel, kItemCodeName, kItemCodeNumber})
        DGSetItemEnable(dialogId, item, enable);
}

void Init(void* data, Int16 dialogId)
{
    TextImportDialogData& dialog = Data(data);
    TextFileCls& reader = *dialog.reader;
    DetectTextFileFormat(reader);

    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{5, 5},
                 {7, 208},
                 {9, 6},
                 {kItemSkipFirstRow, 20},
                 {kItemExchange, 11},
                 {13, 218},
                 {15, 7},
                 {17, 12},
                 {19, 15},
                 {23, 21},
                 {25, 25},
                 {kItemOverwriteCode, 23},
                 {kItemCodeLabel, 24}};
    for (const auto& text : texts)
        SetLocalizedItemText(dialogId, text.item, TQ_StrGeneral, text.entry);

    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    DGListSetRowHeight(dialogId, kItemList, kListRowHeight);

    DGSetItemValLong(dialogId, kItemSkipFirstRow, reader.skipFirstRow ? 1 : 0);
    DGSetItemValLong(dialogId, kItemExchange, reader.swapXY ? 1 : 0);
    FillUnitPopup(dialogId, kItemUnit, reader.unitCode);

    const UInt16 list = UInt16(TQ_StrGeneral + gLanguageIndex);
    for (Int16 entry = 1; entry <= 7; ++entry) {
        DGPopUpInsertItem(dialogId, kItemLayout, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemLayout, entry,
                           LoadLocalizedString(list, kLayoutTexts[entry - 1]).ToUniString());
        if (kLayoutOfEntry[entry - 1] == reader.layout)
            DGPopUpSelectItem(dialogId, kItemLayout, entry);
    }
    FillDecimalMarkPopup(dialogId, kItemDecimalMark, reader.decimalMark);
    FillDelimiterItems(dialogId, kDelimiter, reader.delimiterMode, reader.minSpaces,
                       reader.delimiterChar);
    DGSetItemValDouble(dialogId, kItemFilter, reader.filterDistance);

    PointSettings& points = reader.pointSettings;
    DGSetItemText(dialogId, kItemCodeName, points.name.ToUniString());
    SetPenItems(dialogId, kPen, UInt16(points.pen));
    DGSetItemValLong(dialogId, kItemLayer, points.layer);
    ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeFill, points);

    DGSetItemValLong(dialogId, kItemOverwriteCode, reader.overwriteCode ? 1 : 0);
    if (!reader.overwriteCode) EnableCodeItems(dialogId, false);

    RefreshTextImportPreview(dialog, true, true);
}

void ReadBack(void* data, Int16 dialogId)
{
    TextFileCls& reader = *Data(data).reader;
    reader.skipFirstRow = DGGetItemValLong(dialogId, kItemSkipFirstRow) != 0;
    reader.swapXY = DGGetItemValLong(dialogId, kItemExchange) != 0;
    reader.unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, kItemUnit));
    reader.layout = GetSelectedTextLayout(Data(data));
    reader.decimalMark = DGPopUpGetSelected(dialogId, kItemDecimalMark) == 1 ? 1 : 2;
    ReadDelimiterItems(dialogId, kDelimiter, reader.delimiterMode, reader.minSpaces,
                       reader.delimiterChar);
    reader.filterDistance = DGGetItemValDouble(dialogId, kItemFilter);
    reader.overwriteCode = DGGetItemValLong(dialogId, kItemOverwriteCode) == 1;
    reader.pointSettings.layer = DGGetItemValLong(dialogId, kItemLayer);
    reader.pointSettings.pen = Int16(DGGetItemValLong(dialogId, kItemPen));
    if (reader.overwriteCode)
        ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeRead,
                          reader.pointSettings);
}

// The preview list never keeps a selection.
void DeselectPreviewRow(Int16 dialogId, Int16 list)
{
    if (DGListGetSelected(dialogId, list) == 0) return;
    DGListSelectRow(dialogId, list, 0);
    DGRedrawItem(dialogId, list);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemOk:
            if (!DelimiterUsable(dialogId, kDelimiter)) return 0;
            return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer)) ? kItemOk : 0;
        case kItemCancel:
            Data(data).header.resultFlag = 0;
            return kItemCancel;
        case kItemList:
            DeselectPreviewRow(dialogId, kItemList);
            return 0;
        default:
            return 0;
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    TextImportDialogData& dialog = Data(data);
    switch (item) {
        case kItemList:
            DeselectPreviewRow(dialogId, kItemList);
            break;
        case kItemSkipFirstRow:
        case kItemLayout:
        case kItemMinSpaces:
        case kItemCharacter:
            RefreshTextImportPreview(dialog, false, false);
            break;
        case kItemExchange:
            RefreshTextImportPreview(dialog, false, false);
            DGSetFocus(dialogId, DG_NO_ITEM);
            break;
        case kItemUnit:
            dialog.reader->unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, kItemUnit));
            RefreshTextImportPreview(dialog, false, false);
            break;
        case kItemDelimiter:
            ShowDelimiterEdit(dialogId, kDelimiter);
            RefreshTextImportPreview(dialog, false, false);
            break;
        case kItemOverwriteCode:
            EnableCodeItems(dialogId, DGGetItemValLong(dialogId, kItemOverwriteCode) == 1);
            break;
        case kItemCodeNumber:
            ExchangeCodeItems(dialogId, kItemCodeNumber, kItemCodeName, kCodeCheck,
                              dialog.reader->pointSettings);
            break;
        default:
            FollowPenNumber(dialogId, item, {kPen});
            break;
    }
}

const DialogHandlers kHandlers = {590,    612, Init, ReadBack, Click, Change, PenItemsTrack<kPen>,
                                  nullptr};

}  // namespace

bool RunTextImportDialog(TextImportDialogData& data, TextFileCls& reader)
{
    data.reader = &reader;
    return RunModalDialog(
        kTextImportDialogId,
        RecordDialogCallback<TextImportDialogData, kHandlers, &TextImportDialogData::reader>,
        &data);
}
