/*
 * Shows the options of an ASCII grid import and previews the points it would create.
 * RunAscImportDialog ties the reader to the dialog data; Init then detects the separator, shows
 * the reader's options and builds both previews, and ReadBack takes the options from the items
 * into the reader. RefreshAscPreview is also handed to the shared point-option handlers, and on
 * each call it reads the header and the first lines again. The reader is the state all these steps
 * share.
 */
#include "dialogs/import/AscImportDialog.h"

#include <utility>

#include "UC.h"
#include "dialogs/import/TextImportPreview.h"
#include "dialogs/framework/PenLayerItems.h"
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
// The width of list 6 in its layout.
constexpr Int16 kListWidth = 450;

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
constexpr PointOptionItems kOptions = {
    kItemList,       {-1, -1},    kItemExchange,      kItemUnit,      kItemDecimalMark,
    kDelimiter,      kItemFilter, kItemOverwriteCode, kItemCodeLabel, kItemCodeName,
    kItemCodeNumber, kPen,        kItemLayer};

// The handlers receive the dialog data untyped; it has to be the record given to
// RunAscImportDialog.
AscImportDialogData& Data(void* data)
{
    return *static_cast<AscImportDialogData*>(data);
}

// The preview's row i (from 0) shows the point the import makes of the
// row's first value: the grid's west edge, at the row's own y.
TQ_String PointRow(const ASCFile::ASCFileCls& reader, Int32 i, const TQ_String& firstField,
                   bool exchange)
{
    const double factor = AscUnitFactor(reader);
    // The converted bytes belong to this function and are freed once the number has been read from
    // them.
    const TQ_ByteText bytes = firstField.ToBytes(TQ_Enc_Ansi);
    const double z = TextToDouble(bytes.bytes) * factor;
    GS_MemoryManager_Free(bytes.bytes);
    double x = reader.xllcorner * factor;
    // Rows run from north to south, so the first has the highest y. With 5 rows, cell size 10,
    // yllcorner 100 and factor 1, row 0 lies at 4 * 10 + 100 = 140 and row 4 at 100.
    double y = (double(reader.nrows - (i + 1)) * reader.cellsize + reader.yllcorner) * factor;
    // Only x and y trade places; z keeps the third column.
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
    // Tab is the starting value, so the tab entry below has nothing to set.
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
                // The minimum number of spaces goes into the reader at once, while the chosen
                // separator stays local to this preview.
                reader.minSpaces = DGGetItemValLong(dialogId, kItemMinSpaces);
                break;
            default:
                separator = TypedDelimiter(dialogId, kItemCharacter);
                break;
        }
    }
    // When no line contains the separator there is nothing to split, so the lines are shown raw in
    // a single column.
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
    // The raw branch sets other tabs on the same list, so the three columns are set again on every
    // fill. Their pixel ranges join without overlap and end at 400, inside the list's width of
    // 450.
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
    // Detection has to come before the preview at the end of Init, which takes its separator from
    // reader.delimiterChar.
    DetectSeparator(reader);

    SetLocalizedItemText(dialogId, kItemOk, TQ_StrCommon, 64);
    SetLocalizedItemText(dialogId, kItemCancel, TQ_StrCommon, 5);
    // The title's string list is chosen by adding the language index to the base number.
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

    ShowPointOptions(dialogId, kOptions, reader);
    RefreshAscPreview(dialog, true, true);
}

void ReadBack(void* data, Int16 dialogId)
{
    ReadPointOptions(dialogId, kOptions, *Data(data).reader);
}

const DialogHandlers kHandlers =
    PointOptionHandlers<AscImportDialogData, kOptions, RefreshAscPreview>(480, 582, Init, ReadBack);

}  // namespace

void RefreshAscPreview(AscImportDialogData& data, bool fromReader, bool withText)
{
    TQ_List<TQ_String> lines;
    // Reading comes first because the point rows need the grid's header values as well as the
    // lines.
    ReadAscHeaderAndPreview(*data.reader, lines);
    if (withText)
        DGSetItemText(Int16(data.header.dialogId), kItemText,
                      BuildMarkedPreviewText(lines).ToUniString());
    FillAscPointPreview(data, lines, fromReader);
}

bool RunAscImportDialog(AscImportDialogData& data, ASCFile::ASCFileCls& reader)
{
    // The member pointer tells the framework where to store the reader; Init and the preview use
    // it without a null check.
    return RunDialogOn<kHandlers, &AscImportDialogData::reader>(kAscImportDialogId, data, reader);
}
