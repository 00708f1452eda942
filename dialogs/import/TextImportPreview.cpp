/*
 * Shows the first lines of a point file as marked text and as a table of values, and holds the
 * option items that survey import dialogs have in common. A refresh rewinds the file, reads a few
 * lines, puts them out as text, then turns space runs into tabs, splits the lines at the delimiter
 * and orders the fields by the chosen layout. Most options are taken from the dialog items while
 * it is open, but the unit and the least number of spaces pass through the reader. A refresh
 * therefore moves the reader's file position and may change its space count.
 */
#include "dialogs/import/TextImportPreview.h"

#include <cstring>
#include <utility>

#include "DG.h"
#include "UC.h"
#include "dialogs/import/TextImportDialog.h"
#include "foundation/Localization.h"
#include "import/SurveyFileBase.h"
#include "import/text/TextFormatGuess.h"
#include "import/text/TextPointImport.h"

namespace {

// Items of the text import dialog that the previews read or fill.
enum : Int16 {
    kItemText = 6,
    kItemList = 8,
    kItemSkipFirstRow = 11,
    kItemExchange = 12,
    kItemLayout = 16,
};
// Popup, least number of spaces and free character, in that order. They must stay the same items
// as kDelimiter in the dialog's own source.
constexpr DelimiterItems kDelimiter = {20, 21, 22};
// The width of list 8 in its layout.
constexpr Int16 kListWidth = 560;

// Counts places, not lines shown: an empty line takes a place without giving a row.
constexpr Int32 kPreviewLines = 5;
constexpr UInt32 kPreviewTextReserve = 1000;

constexpr char kTab = '\t';

// What a column of the value list shows, and from which field (from 0).
enum class Column { X, Y, ZNumber, ZText, Code, Comment };
struct ColumnField {
    Column column;
    Int32 field;
};
// Only the first count columns are valid. The rest are zero-filled and would read as X from field
// 0, so loops have to stop at count.
struct LayoutColumns {
    Int32 count;
    ColumnField columns[5];
};

// By layout code 1 to 7.
const LayoutColumns kLayouts[7] = {
    {4, {{Column::X, 0}, {Column::Y, 1}, {Column::ZNumber, 2}, {Column::Code, 3}}},
    {4, {{Column::Code, 0}, {Column::X, 1}, {Column::Y, 2}, {Column::ZNumber, 3}}},
    {3, {{Column::X, 0}, {Column::Y, 1}, {Column::ZNumber, 2}}},
    {4, {{Column::X, 0}, {Column::Y, 1}, {Column::Code, 2}, {Column::Comment, 3}}},
    {4, {{Column::X, 0}, {Column::Y, 1}, {Column::Comment, 2}, {Column::Code, 3}}},
    {5,
     {{Column::Code, 0}, {Column::X, 1}, {Column::Y, 2}, {Column::ZText, 3}, {Column::Comment, 4}}},
    {5,
     {{Column::X, 0}, {Column::Y, 1}, {Column::ZText, 2}, {Column::Code, 3}, {Column::Comment, 4}}},
};

// Converts through ANSI bytes because the parser takes a char string. The byte buffer belongs to
// this function and is freed once the number is read. A field 12.5 with factor 2 gives the text of
// 25.
TQ_String Number(const TQ_String& field, double factor)
{
    const TQ_ByteText bytes = field.ToBytes(TQ_Enc_Ansi);
    const double value = TextToDouble(bytes.bytes) * factor;
    GS_MemoryManager_Free(bytes.bytes);
    return FormatDoubleWidth(value, 0, 0);
}

// Builds one table row with tabs between the cells. The layout must be 1 to 7, as it indexes the
// table unchecked; FillTextPointPreview tests this first. For example, the fields A, 10, 20, 5 in
// the CodeXYZ layout with exchange and factor 1 take X from field 2 and Y from field 1, giving A,
// 20, 10, 5.
TQ_String PreviewRow(const TQ_List<TQ_String>& fields, Int32 layout, bool exchange, double factor)
{
    const LayoutColumns& columns = kLayouts[layout - 1];
    // The exchange swaps the fields the two coordinates come from.
    Int32 xField = 0, yField = 0;
    for (Int32 c = 0; c < columns.count; ++c) {
        if (columns.columns[c].column == Column::X) xField = columns.columns[c].field;
        if (columns.columns[c].column == Column::Y) yField = columns.columns[c].field;
    }
    if (exchange) std::swap(xField, yField);

    TQ_String row("");
    for (Int32 c = 0; c < columns.count; ++c) {
        const Column column = columns.columns[c].column;
        Int32 field = columns.columns[c].field;
        if (column == Column::X) field = xField;
        if (column == Column::Y) field = yField;
        const bool present = field < fields.Count();
        const bool coordinate = column == Column::X || column == Column::Y ||
                                column == Column::ZNumber || column == Column::ZText;
        // A line with too few fields still gets its full number of cells, so later columns do not
        // move to the left.
        const TQ_String value = present ? fields[field] : TQ_String(coordinate ? "0.0" : " ");
        if (c > 0) row.AppendAnsi("\t");
        // The unit factor applies to these three columns; the others show the text of the field as
        // it stands.
        if (column == Column::X || column == Column::Y || column == Column::ZNumber)
            row.Append(Number(value, factor));
        else
            row.Append(value);
    }
    return row;
}

bool HoldsByte(const TQ_String& line, char separator)
{
    // Zero means that no delimiter was typed. Without this test strchr would find the terminating
    // zero and report a hit in a line that holds no delimiter.
    if (separator == 0 || line.Length() == 0) return false;
    const TQ_ByteText bytes = line.ToBytes(TQ_Enc_Ansi);
    const bool found = bytes.bytes != nullptr && std::strchr(bytes.bytes, separator) != nullptr;
    GS_MemoryManager_Free(bytes.bytes);
    return found;
}

void SetVisible(Int16 dialogId, Int16 item, bool visible)
{
    if (visible)
        DGShowItem(dialogId, item);
    else
        DGHideItem(dialogId, item);
}

}  // namespace

// Shared by the survey import dialogs.

Int16 UnitEntryOfCode(Int32 unitCode)
{
    // Entry 4 of the popup is the separator line, so code 3 is entry 5. Codes outside 0 to 3 share
    // the last entry.
    switch (unitCode) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 3;
        case 3:
            return 5;
        default:
            return 6;
    }
}

Int16 UnitCodeOfEntry(Int32 entry)
{
    // The reverse of UnitEntryOfCode. Whatever is not a listed entry, the separator included,
    // gives code 4, so a code such as 7 comes back as 4 after a trip through the popup.
    switch (entry) {
        case 1:
            return 0;
        case 2:
            return 1;
        case 3:
            return 2;
        case 5:
            return 3;
        default:
            return 4;
    }
}

void FillUnitPopup(Int16 dialogId, Int16 popup, Int32 unitCode)
{
    // Zero stands for the separator line. It takes a position like a text does, which is why the
    // position also advances for it and the next text lands on 5.
    const Int32 entries[] = {219, 220, 221, 0, 222, 223};
    const UInt16 list = UInt16(TQ_StrGeneral + gLanguageIndex);
    Int16 position = 1;
    for (Int32 entry : entries) {
        if (entry == 0) {
            DGPopUpInsertSeparator(dialogId, popup, DG_LIST_BOTTOM);
        } else {
            DGPopUpInsertItem(dialogId, popup, DG_LIST_BOTTOM);
            DGPopUpSetItemText(dialogId, popup, position,
                               LoadLocalizedString(list, entry).ToUniString());
        }
        ++position;
    }
    DGPopUpSelectItem(dialogId, popup, UnitEntryOfCode(unitCode));
}

void FillDecimalMarkPopup(Int16 dialogId, Int16 popup, Int32 decimalMark)
{
    const UInt16 list = UInt16(TQ_StrGeneral + gLanguageIndex);
    for (Int16 position = 1; position <= 2; ++position) {
        DGPopUpInsertItem(dialogId, popup, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, popup, position,
                           LoadLocalizedString(list, 12 + position).ToUniString());
    }
    // Another value leaves the popup without a choice made here; ReadPointOptions reads whatever
    // is not entry 1 as mark 2.
    if (decimalMark == 1 || decimalMark == 2)
        DGPopUpSelectItem(dialogId, popup, Int16(decimalMark));
}

void FillDelimiterItems(Int16 dialogId, const DelimiterItems& items, Int32 mode, Int32 minSpaces,
                        unsigned char character)
{
    // Both edits start hidden, and at most the one belonging to the mode is shown again below.
    DGHideItem(dialogId, items.character);
    DGHideItem(dialogId, items.minSpaces);
    const UInt16 list = UInt16(TQ_StrGeneral + gLanguageIndex);
    for (Int16 position = 1; position <= 4; ++position) {
        DGPopUpInsertItem(dialogId, items.popup, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, items.popup, position,
                           LoadLocalizedString(list, 15 + position).ToUniString());
    }
    // Mode numbers double as popup entries, so a mode outside 1 to 4 has no entry to select and
    // both edits stay hidden.
    if (mode < 1 || mode > 4) return;
    DGPopUpSelectItem(dialogId, items.popup, Int16(mode));
    if (mode == kDelimiterEntrySpaces) {
        DGSetItemValLong(dialogId, items.minSpaces, minSpaces);
        DGShowItem(dialogId, items.minSpaces);
    } else if (mode == kDelimiterEntryOther) {
        // The item takes a string, so the single character gets a terminating zero; character 0
        // becomes an empty text.
        const char text[2] = {char(character), 0};
        DGSetItemText(dialogId, items.character, TQ_String(text).ToUniString());
        DGShowItem(dialogId, items.character);
    }
}

// Keeps the two edits in step with the popup after the user changes it: one of them shows for
// spaces or for another character, neither for tab or semicolon.
void ShowDelimiterEdit(Int16 dialogId, const DelimiterItems& items)
{
    const Int16 entry = DGPopUpGetSelected(dialogId, items.popup);
    SetVisible(dialogId, items.minSpaces, entry == kDelimiterEntrySpaces);
    SetVisible(dialogId, items.character, entry == kDelimiterEntryOther);
}

// Takes the first ANSI character of the edit and ignores the rest. Callers treat 0 as no delimiter
// typed.
unsigned char TypedDelimiter(Int16 dialogId, Int16 characterItem)
{
    return static_cast<unsigned char>(GetItemString(dialogId, characterItem).GetAnsiChar(0));
}

void ReadDelimiterItems(Int16 dialogId, const DelimiterItems& items, Int32& mode, Int32& minSpaces,
                        unsigned char& character)
{
    // Tab is the delimiter for the spaces mode too, because runs of spaces are turned into tabs
    // before a line is split.
    character = '\t';
    switch (DGPopUpGetSelected(dialogId, items.popup)) {
        case kDelimiterEntryTab:
            mode = TextDelimiter_Tab;
            break;
        case kDelimiterEntrySemicolon:
            mode = TextDelimiter_Semicolon;
            character = ';';
            break;
        case kDelimiterEntrySpaces:
            mode = TextDelimiter_Spaces;
            // Read in this mode alone; with another delimiter the caller's count keeps its value.
            minSpaces = DGGetItemValLong(dialogId, items.minSpaces);
            break;
        default:
            mode = TextDelimiter_Other;
            character = TypedDelimiter(dialogId, items.character);
            break;
    }
}

// Only the entry for another character can fail, when nothing is typed. The focus then goes to the
// empty edit to show what is needed.
bool DelimiterUsable(Int16 dialogId, const DelimiterItems& items)
{
    if (DGPopUpGetSelected(dialogId, items.popup) != kDelimiterEntryOther) return true;
    if (TypedDelimiter(dialogId, items.character) != 0) return true;
    DGSetFocus(dialogId, items.character);
    return false;
}

namespace {

constexpr Int16 kListRowHeight = 15;

void EnableCodeItems(Int16 dialogId, const PointOptionItems& items, bool enable)
{
    for (Int16 item : {items.codeLabel, items.codeName, items.codeNumber})
        DGSetItemEnable(dialogId, item, enable);
}

// The preview rows are there to be looked at, so a selection is taken back at once. Both the click
// and the change handler call this; the test at the start spares the redraw when nothing is
// selected.
void DeselectPreviewRow(Int16 dialogId, Int16 list)
{
    if (DGListGetSelected(dialogId, list) == 0) return;
    DGListSelectRow(dialogId, list, 0);
    DGRedrawItem(dialogId, list);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

}  // namespace

void ShowPointOptions(Int16 dialogId, const PointOptionItems& items, PointFileReader& reader)
{
    // The pen picker and the layer item are registered as user controls before values are put into
    // them further down.
    RegisterUserControl(dialogId, items.pen.picker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, items.layer, APIUserControlType_Layer);
    DGListSetRowHeight(dialogId, items.list, kListRowHeight);

    DGSetItemValLong(dialogId, items.exchange, reader.swapXY ? 1 : 0);
    FillUnitPopup(dialogId, items.unit, reader.unitCode);
    FillDecimalMarkPopup(dialogId, items.decimalMark, reader.decimalMark);
    FillDelimiterItems(dialogId, items.delimiter, reader.delimiterMode, reader.minSpaces,
                       reader.delimiterChar);
    DGSetItemValDouble(dialogId, items.filter, reader.filterDistance);

    PointSettings& points = reader.pointSettings;
    DGSetItemText(dialogId, items.codeName, points.name.ToUniString());
    SetPenItems(dialogId, items.pen, UInt16(points.pen));
    DGSetItemValLong(dialogId, items.layer, points.layer);
    ExchangeCodeItems(dialogId, items.codeNumber, items.codeName, kCodeFill, points);

    DGSetItemValLong(dialogId, items.overwriteCode, reader.overwriteCode ? 1 : 0);
    // The code items can be edited only while overwriting is on. ChangePointOption keeps to this
    // when the toggle changes.
    if (!reader.overwriteCode) EnableCodeItems(dialogId, items, false);
}

// Counterpart of ShowPointOptions. The reader's unit was already updated with each change of the
// popup; reading it again here gives the same value.
void ReadPointOptions(Int16 dialogId, const PointOptionItems& items, PointFileReader& reader)
{
    reader.swapXY = DGGetItemValLong(dialogId, items.exchange) != 0;
    reader.unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, items.unit));
    reader.decimalMark = DGPopUpGetSelected(dialogId, items.decimalMark) == 1 ? 1 : 2;
    ReadDelimiterItems(dialogId, items.delimiter, reader.delimiterMode, reader.minSpaces,
                       reader.delimiterChar);
    reader.filterDistance = DGGetItemValDouble(dialogId, items.filter);
    reader.overwriteCode = DGGetItemValLong(dialogId, items.overwriteCode) == 1;
    reader.pointSettings.layer = DGGetItemValLong(dialogId, items.layer);
    reader.pointSettings.pen = Int16(DGGetItemValLong(dialogId, items.pen.number));
    // With overwriting off the code items are disabled and not read, so the code settings in the
    // reader keep what they held. The toggle must be read before this test.
    if (reader.overwriteCode)
        ExchangeCodeItems(dialogId, items.codeNumber, items.codeName, kCodeRead,
                          reader.pointSettings);
}

Int16 ClickPointOptions(Int16 dialogId, const PointOptionItems& items, Int16 item,
                        DialogDataHeader& header)
{
    if (item == kPenLayerOk) {
        // A missing delimiter is reported before the layer is checked. Either failure answers 0
        // instead of OK.
        if (!DelimiterUsable(dialogId, items.delimiter)) return 0;
        return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, items.layer)) ? kPenLayerOk : 0;
    }
    if (item == kPenLayerCancel) {
        // Marks the dialog as cancelled in its header before the click is passed on.
        header.resultFlag = 0;
        return kPenLayerCancel;
    }
    if (item == items.list) DeselectPreviewRow(dialogId, items.list);
    return 0;
}

// Reacts to a changed item. The refresh function gets the data pointer untouched, so this code
// need not know which dialog it serves.
void ChangePointOption(Int16 dialogId, const PointOptionItems& items, Int16 item,
                       PointFileReader& reader, void (*refresh)(void* data), void* data)
{
    if (item == items.list) {
        DeselectPreviewRow(dialogId, items.list);
    } else if (item == items.exchange) {
        refresh(data);
        DGSetFocus(dialogId, DG_NO_ITEM);
    } else if (item == items.unit) {
        // Has to be stored before the refresh, since the preview takes its factor from the reader
        // and not from the popup.
        reader.unitCode = UnitCodeOfEntry(DGPopUpGetSelected(dialogId, items.unit));
        refresh(data);
    } else if (item == items.delimiter.popup) {
        ShowDelimiterEdit(dialogId, items.delimiter);
        refresh(data);
    } else if (item == items.delimiter.minSpaces || item == items.delimiter.character ||
               item == items.listRefresh[0] || item == items.listRefresh[1]) {
        refresh(data);
    } else if (item == items.overwriteCode) {
        EnableCodeItems(dialogId, items, DGGetItemValLong(dialogId, items.overwriteCode) == 1);
    } else if (item == items.codeNumber) {
        // Checks the number against the settings as it is typed; the values themselves are taken
        // over in ReadPointOptions.
        ExchangeCodeItems(dialogId, items.codeNumber, items.codeName, kCodeCheck,
                          reader.pointSettings);
    } else {
        // Items not handled above end here, where the pen number and its picker are kept together.
        FollowPenNumber(dialogId, item, {items.pen});
    }
}

// The reader keeps a position of its own beside that of the file, so both have to go back to the
// start together.
void RewindSurveyFile(BaseFileCls& reader)
{
    reader.position = 0;
    SeekFile(reader.file, 0);
}

TQ_String ReadSurveyLine(BaseFileCls& reader)
{
    TQ_String line;
    return reader.ReadLine(line);
}

TQ_String BuildMarkedPreviewText(const TQ_List<TQ_String>& lines)
{
    TQ_String text("");
    text.Reserve(kPreviewTextReserve, true);
    const TQ_String blank(" ");
    const TQ_String bullet("\xE2\x80\xA2", TQ_Enc_Utf8);
    const TQ_String tab("\t");
    const TQ_String tabMark("\xC2\xBB   ", TQ_Enc_Utf8);
    for (Int32 i = 0; i < lines.Count(); ++i) {
        // Blanks must be replaced before tabs: the tab mark itself contains three blanks, which
        // would otherwise turn into bullets.
        text.Append(lines[i].ReplaceAll(blank, bullet).ReplaceAll(tab, tabMark));
        text.AppendAnsi("\r\n");
    }
    return text;
}

// One line with the separator is enough, so a heading without it does not keep the other lines
// from being split.
bool AnyLineHolds(const TQ_List<TQ_String>& lines, char separator)
{
    for (Int32 i = 0; i < lines.Count(); ++i)
        if (HoldsByte(lines[i], separator)) return true;
    return false;
}

void SetRawPreviewTabs(Int16 dialogId, Int16 list, Int16 listWidth)
{
    DGListSetTabFieldCount(dialogId, list, 1);
    // Leaves 30 free at the right edge: a list 560 wide gets a field from 0 to 530.
    DGListSetTabField(dialogId, list, 1, 0, Int16(listWidth - 30));
}

// Replaces the rows of the list. With one tab field a row is shown as it is; with more, it is
// split at tabs, the same mark PreviewRow puts between cells.
void FillPreviewRows(Int16 dialogId, Int16 list, const TQ_List<TQ_String>& rows, Int16 tabCount)
{
    // Drawing is off while the rows are replaced, so the list is painted once at the end.
    DGDisableDraw(dialogId, list);
    DGListDeleteAllRows(dialogId, list);
    for (Int32 i = 0; i < rows.Count(); ++i) {
        const Int16 row = Int16(i + 1);
        DGListInsertRow(dialogId, list, row);
        if (tabCount <= 1) {
            DGListSetRowText(dialogId, list, row, 1, rows[i].ToUniString());
            continue;
        }
        TQ_List<TQ_String> cells;
        SplitLineAt(rows[i], kTab, cells);
        // Cells beyond the last tab field are dropped, and a short row leaves its remaining fields
        // unset.
        for (Int32 c = 0; c < cells.Count() && c < tabCount; ++c)
            DGListSetRowText(dialogId, list, row, Int16(c + 1), cells[c].ToUniString());
    }
    DGEnableDraw(dialogId, list);
    DGRedrawItem(dialogId, list);
}

// The text import dialog's previews.

Int32 GetSelectedTextLayout(const TextImportDialogData& data)
{
    // The first three entries stand in another order than the layout codes and are translated;
    // entries 4 to 7 equal their codes and are returned unchanged. With nothing selected the
    // result is no valid layout, and the preview then shows lines without arranging them.
    const Int16 entry = DGPopUpGetSelected(Int16(data.header.dialogId), kItemLayout);
    switch (entry) {
        case 1:
            return TextLayout_XYZ;
        case 2:
            return TextLayout_XYZCode;
        case 3:
            return TextLayout_CodeXYZ;
        default:
            return entry;
    }
}

// Adds to the list without clearing it, so callers pass an empty one. The file is left behind the
// last line read.
void ReadTextPreviewLines(TextFileCls& reader, bool skipFirstRow, TQ_List<TQ_String>& lines)
{
    RewindSurveyFile(reader);
    TQ_String line = ReadSurveyLine(reader);
    // The second read overwrites the first line, which is how it is skipped.
    if (skipFirstRow) line = ReadSurveyLine(reader);
    // An empty line, or the end of the file, uses up one of the places.
    for (Int32 k = 0; k < kPreviewLines; ++k) {
        if (line.Length() > 0) lines.Insert(line, -1);
        if (k + 1 < kPreviewLines) line = ReadSurveyLine(reader);
    }
}

// Fills the value list and changes the given lines in place. With fromReader the delimiter comes
// from the reader, otherwise from the popup and its edits.
void FillTextPointPreview(TextImportDialogData& data, TQ_List<TQ_String>& lines, bool fromReader)
{
    TextFileCls& reader = *data.reader;
    const Int16 dialogId = Int16(data.header.dialogId);
    // The preset tab serves both the tab and the spaces entry, so those cases leave it alone.
    unsigned char separator = kTab;
    Int32 mode = TextDelimiter_Tab;
    if (fromReader) {
        separator = reader.delimiterChar;
        mode = reader.delimiterMode;
    } else {
        switch (DGPopUpGetSelected(dialogId, kDelimiter.popup)) {
            case kDelimiterEntryTab:
                break;
            case kDelimiterEntrySemicolon:
                separator = ';';
                mode = TextDelimiter_Semicolon;
                break;
            case kDelimiterEntrySpaces:
                mode = TextDelimiter_Spaces;
                // Stored in the reader because the collapse below takes the count from there.
                reader.minSpaces = DGGetItemValLong(dialogId, kDelimiter.minSpaces);
                break;
            default:
                separator = TypedDelimiter(dialogId, kDelimiter.character);
                mode = TextDelimiter_Other;
                break;
        }
    }
    // Must run before the search for the separator: in the spaces mode the tabs looked for come
    // from this step.
    for (Int32 i = 0; i < lines.Count(); ++i)
        CollapseSpaceRunsToTab(mode, reader.minSpaces, lines[i]);

    // No line can be split, or no delimiter is typed, so the lines appear whole in one wide
    // column.
    if (!AnyLineHolds(lines, char(separator))) {
        SetRawPreviewTabs(dialogId, kItemList, kListWidth);
        FillPreviewRows(dialogId, kItemList, lines, 1);
        return;
    }

    const bool exchange = DGGetItemValLong(dialogId, kItemExchange) != 0;
    const Int32 layout = GetSelectedTextLayout(data);
    const double factor = UnitFactorOf(reader.unitCode);
    TQ_List<TQ_String> rows;
    TQ_List<TQ_String> fields;
    for (Int32 i = 0; i < lines.Count(); ++i) {
        SplitLineAt(lines[i], char(separator), fields);
        // PreviewRow accepts the seven known layouts only; for another value the line goes into
        // the list as it is.
        rows.Insert(layout >= TextLayout_XYZCode && layout <= TextLayout_XYZCodeComment
                        ? PreviewRow(fields, layout, exchange, factor)
                        : lines[i],
                    -1);
    }
    DGListSetTabFieldCount(dialogId, kItemList, 5);
    // Five columns 80 wide without overlap: the first runs from 1 to 80, the second from 81 to
    // 160, the last from 321 to 400.
    for (Int16 tab = 1; tab <= 5; ++tab)
        DGListSetTabField(dialogId, kItemList, tab, Int16(80 * (tab - 1) + 1), Int16(80 * tab));
    FillPreviewRows(dialogId, kItemList, rows, 5);
}

void RefreshTextImportPreview(TextImportDialogData& data, bool fromReader, bool withText)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    TQ_List<TQ_String> lines;
    // The toggle is read from the item, since the reader gets it only when the dialog is read
    // back.
    ReadTextPreviewLines(*data.reader, DGGetItemValLong(dialogId, kItemSkipFirstRow) == 1, lines);
    // The text has to be built first, because the next call turns space runs in these same lines
    // into tabs.
    if (withText) DGSetItemText(dialogId, kItemText, BuildMarkedPreviewText(lines).ToUniString());
    FillTextPointPreview(data, lines, fromReader);
}
