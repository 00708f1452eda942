/*
 * Fills and reads the options dialog of the text point import and ties it to the point-option
 * handling shared with other dialogs. At opening, the format of the file is guessed into the
 * reader and the items are filled from the reader; the read-back step carries the items into the
 * reader again. The reader is the state both directions share, so the dialog data must point to it
 * before the items are filled.
 */
#include "dialogs/import/TextImportDialog.h"

#include "UC.h"
#include "dialogs/import/TextImportPreview.h"
#include "dialogs/framework/PenLayerItems.h"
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

// Texts of the layout popup in entry order, and the layout code of each.
constexpr Int32 kLayoutTexts[7] = {10, 8, 9, 204, 205, 206, 209};
// Runs parallel to kLayoutTexts: entry 1 shows text 10 and stands for TextLayout_XYZ.
// GetSelectedTextLayout turns an entry back into its code with a switch of its own, so a new order
// here needs the same change there.
constexpr Int32 kLayoutOfEntry[7] = {TextLayout_XYZ,           TextLayout_XYZCode,
                                     TextLayout_CodeXYZ,       TextLayout_XYCodeComment,
                                     TextLayout_XYCommentCode, TextLayout_CodeXYZComment,
                                     TextLayout_XYZCodeComment};

constexpr PenItems kPen = {kItemPen, kItemPenPicker};
// The inner pair holds the items whose change does nothing but refresh the preview.
constexpr PointOptionItems kOptions = {kItemList,        {kItemSkipFirstRow, kItemLayout},
                                       kItemExchange,    kItemUnit,
                                       kItemDecimalMark, kDelimiter,
                                       kItemFilter,      kItemOverwriteCode,
                                       kItemCodeLabel,   kItemCodeName,
                                       kItemCodeNumber,  kPen,
                                       kItemLayer};

TextImportDialogData& Data(void* data)
{
    return *static_cast<TextImportDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    TextImportDialogData& dialog = Data(data);
    TextFileCls& reader = *dialog.reader;
    // Has to come before the items are filled, because they show what the reader holds after the
    // guess.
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

    ShowPointOptions(dialogId, kOptions, reader);
    DGSetItemValLong(dialogId, kItemSkipFirstRow, reader.skipFirstRow ? 1 : 0);

    const UInt16 list = UInt16(TQ_StrGeneral + gLanguageIndex);
    for (Int16 entry = 1; entry <= 7; ++entry) {
        DGPopUpInsertItem(dialogId, kItemLayout, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemLayout, entry,
                           LoadLocalizedString(list, kLayoutTexts[entry - 1]).ToUniString());
        // A layout code that is not in the table selects no entry here.
        if (kLayoutOfEntry[entry - 1] == reader.layout)
            DGPopUpSelectItem(dialogId, kItemLayout, entry);
    }
    // Comes last, since the preview reads the skip, exchange and layout items set above. The first
    // flag makes it take the delimiter from the reader instead of the popup.
    RefreshTextImportPreview(dialog, true, true);
}

// Skip toggle and layout belong to this dialog and are read here; the options shared with other
// point dialogs go through ReadPointOptions.
void ReadBack(void* data, Int16 dialogId)
{
    TextFileCls& reader = *Data(data).reader;
    reader.skipFirstRow = DGGetItemValLong(dialogId, kItemSkipFirstRow) != 0;
    reader.layout = GetSelectedTextLayout(Data(data));
    ReadPointOptions(dialogId, kOptions, reader);
}

const DialogHandlers kHandlers =
    PointOptionHandlers<TextImportDialogData, kOptions, RefreshTextImportPreview>(590, 612, Init,
                                                                                  ReadBack);

}  // namespace

bool RunTextImportDialog(TextImportDialogData& data, TextFileCls& reader)
{
    return RunDialogOn<kHandlers, &TextImportDialogData::reader>(kTextImportDialogId, data, reader);
}
