#include "dialogs/import/AscImportDialog.h"

#include <utility>

#include "UC.h"
#include "dialogs/import/TextImportPreview.h"
#include "dialogs/settings/PenLayerItems.h"
#include "foundation/Localization.h"
#include "import/text/AscImport.h"
#include "import/text/TextFormatGuess.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemText = 4,
    kItemList = 6,
    kItemExchange = 9,
    kItemUnit = 11,
    kItemDecimalMark = 13,
    kItemDelimiter = 15,
    kItemMinSpaces = 16,
    kItemCharacter = 17,
    kItemFilter = 19,
    kItemOverwriteCode = 23,
    kItemCodeLabel = 24,
    kItemCodeName = 25,
    kItemCodeNumber = 26,
    kItemPen = 28,
    kItemPenPicker = 29,
    kItemLayer = 31,
};
constexpr DelimiterItems kDelimiter = {kItemDelimiter, kItemMinSpaces, kItemCharacter};

constexpr Int32 kTitleEntry = 1;
constexpr Int16 kListRowHeight = 15;
// The width of list 6 in its layout.
constexpr Int16 kListWidth = 450;

constexpr PenItems kPen = {kItemPen, kItemPenPicker};

AscImportDialogData& Data(void* data)
{
    return *static_cast<AscImportDialogData*>(data);
}

void EnableCodeItems(Int16 dialogId, bool enable)
{
    for (Int16 item : {kItemCodeLabel, kItemCodeName, kItemCodeNumber})
        DGSetItemEnable(dialogId, item, enable);
}

// The preview's row i (from 0) shows the point the import makes of the
// row's first value: the grid's west edge, at the row's own y.
TQ_String PointRow(const ASCFile::ASCFileCls& reader, Int32 i, const TQ_String& firstField,
                   bool exchange)
{
    const double factor = AscUnitFactor(reader);
    const TQ_ByteText bytes = firstField.ToBytes(TQ_Enc_Ansi);
    const double z = TextToDouble(bytes.bytes) * factor;
    GS_MemoryManager_Free(bytes.bytes);
    double x = reader.xllcorner * factor;
    double y = (double(reader.nrows - (i + 1)) * reader.cellsize + reader.yllcorner) * factor;
    if (exchange) std::swap(x, y);
    TQ_String row = FormatDoubleWidth(x, 0, 0);
    row.AppendAnsi("\t");
    row.Append(FormatDoubleWidth(y, 0, 0));
    row.AppendAnsi("\t");
    row.Append(FormatDoubleWidth(z, 0, 0));
    return row;
}

void FillAscPointPreview(AscImportDialogData& data, const TQ_List<TQ_String>& lines,
                         bool fromReader)
{
    ASCFile::ASCFileCls& reader = *data.reader;
    const Int16 dialogId = Int16(data.header.dialogId);
    unsigned char separator = '\t';
    if (fromReader) {
        separator = reader.delimiterChar;
    } else {
        switch (DGPopUpGetSelected(dialogId, kItemDelimiter)) {
            case kDelimiterEntryTab:
                break;
            case kDelimiterEntrySemicolon:
                separator = ';';
                break;
            case kDelimiterEntrySpaces:
                separator = ' ';
                reader.minSpaces = DGGetItemValLong(dialogId, kItemMinSpaces);
                break;
            default:
                separator = TypedDelimiter(dialogId, kItemCharacter);
                break;
        }
    }
    if (!AnyLineHolds(lines, char(separator))) {
        SetRawPreviewTabs(dialogId, kItemList, kListWidth);
        FillPreviewRows(dialogId, kItemList, lines, 1);
        return;
    }
    const bool exchange = DGGetItemValLong(dialogId, kItemExchange) != 0;
    TQ_List<TQ_String> rows;
    TQ_List<TQ_String> fields;
    for (Int32 i = 0; i < lines.Count(); ++i) {
        SplitLineAt(lines[i], char(separator), fields);
        rows.Insert(PointRow(reader, i, fields.Count() > 0 ? fields[0] : TQ_String(""), exchange),
                    -1);
    }
    DGListSetTabFieldCount(dialogId, kItemList, 3);
    DGListSetTabField(dialogId, kItemList, 1, 1, 130);
    DGListSetTabField(dialogId, kItemList, 2, 131, 260);
    DGListSetTabField(dialogId, kItemList, 3, 261, 400);
    FillPreviewRows(dialogId, kItemList, rows, 3);
}

void Init(void* data, Int16 dialogId)
{
    AscImportDialogData& dialog = Data(data);
    ASCFile::ASCFileCls& reader = *dialog.reader;
    DetectSeparator(reader);

    SetLocalizedItemText(dialogId, kItemOk, TQ_StrCommon, 64);
    SetLocalizedItemText(dialogId, kItemCancel, TQ_StrCommon, 5);
    DGSetDialogTitle(dialogId,
                     LoadLocalizedString(UInt16(TQ_StrImportTitles + gLanguageIndex), kTitleEntry)
                         .ToUniString());
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {
        {3, 5},   {5, 208}, {7, 6},   {kItemExchange, 11},      {10, 218},           {12, 12},
        {14, 15}, {18, 21}, {20, 25}, {kItemOverwriteCode, 23}, {kItemCodeLabel, 24}};
    for (const auto& text : texts)
        SetLocalizedItemText(dialogId, text.item, TQ_StrGeneral, text.entry);

    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    DGListSetRowHeight(dialogId, kItemList, kListRowHeight);

    DGSetItemValLong(dialogId, kItemExchange, reader.swapXY ? 1 : 0);
    FillUnitPopup(dialogId, kItemUnit, reader.unitCode);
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

    RefreshAscPreview(dialog, true, true);
}

void ReadBack(void* data, Int16 dialogId)
{
    ASCFile::ASCFileCls& reader = *Data(data).reader;
    reader.swapXY = DGGetItemValLong(dialogId, kItemExchange) != 0;
    reader.unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, kItemUnit));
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

void DeselectPreviewRow(Int16 dialogId)
{
    if (DGListGetSelected(dialogId, kItemList) == 0) return;
    DGListSelectRow(dialogId, kItemList, 0);
    DGRedrawItem(dialogId, kItemList);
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
            DeselectPreviewRow(dialogId);
            return 0;
        default:
            return 0;
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    AscImportDialogData& dialog = Data(data);
    switch (item) {
        case kItemList:
            DeselectPreviewRow(dialogId);
            break;
        case kItemExchange:
            RefreshAscPreview(dialog, false, false);
            DGSetFocus(dialogId, DG_NO_ITEM);
            break;
        case kItemUnit:
            dialog.reader->unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, kItemUnit));
            RefreshAscPreview(dialog, false, false);
            break;
        case kItemDelimiter:
            ShowDelimiterEdit(dialogId, kDelimiter);
            RefreshAscPreview(dialog, false, false);
            break;
        case kItemMinSpaces:
        case kItemCharacter:
            RefreshAscPreview(dialog, false, false);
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

const DialogHandlers kHandlers = {480,    582, Init, ReadBack, Click, Change, PenItemsTrack<kPen>,
                                  nullptr};

}  // namespace

void RefreshAscPreview(AscImportDialogData& data, bool fromReader, bool withText)
{
    TQ_List<TQ_String> lines;
    ReadAscHeaderAndPreview(*data.reader, lines);
    if (withText)
        DGSetItemText(Int16(data.header.dialogId), kItemText,
                      BuildMarkedPreviewText(lines).ToUniString());
    FillAscPointPreview(data, lines, fromReader);
}

bool RunAscImportDialog(AscImportDialogData& data, ASCFile::ASCFileCls& reader)
{
    data.reader = &reader;
    return RunModalDialog(
        kAscImportDialogId,
        RecordDialogCallback<AscImportDialogData, kHandlers, &AscImportDialogData::reader>, &data);
}
