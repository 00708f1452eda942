// The previews of the survey-file import dialogs: the first lines of the
// file as text (blanks and TABs made visible) and, as a list, the values the
// import would take from them under the options shown.
#pragma once

#include "GSRoot.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

class BaseFileCls;
class PointFileReader;
class TextFileCls;
struct TextImportDialogData;

// Rebuilds the value list of the text import dialog, and with withText the
// text preview too. fromReader: the delimiter comes from the reader, else
// from the dialog's items.
void RefreshTextImportPreview(TextImportDialogData& data, bool fromReader, bool withText);

// The non-empty ones of the first five lines of the file (after the first
// line when skipFirstRow); the read position is rewound first.
void ReadTextPreviewLines(TextFileCls& reader, bool skipFirstRow, TQ_List<TQ_String>& lines);

// Fills the value list from the lines, which it changes in place.
void FillTextPointPreview(TextImportDialogData& data, TQ_List<TQ_String>& lines, bool fromReader);

// The layout code of the entry selected in the layout popup.
Int32 GetSelectedTextLayout(const TextImportDialogData& data);

// What the survey import dialogs share.

// Unit codes and the unit popup's entries (the fourth is a separator).
Int16 UnitEntryOfCode(Int32 unitCode);
Int16 UnitCodeOfEntry(Int32 entry);
void FillUnitPopup(Int16 dialogId, Int16 popup, Int32 unitCode);
// The decimal mark popup: entry 1 dot, 2 comma; another code selects nothing.
void FillDecimalMarkPopup(Int16 dialogId, Int16 popup, Int32 decimalMark);

// The delimiter popup with its N edit and its character edit, of which only
// the one its entry needs is shown.
struct DelimiterItems {
    Int16 popup;
    Int16 minSpaces;
    Int16 character;
};
enum : Int16 {
    kDelimiterEntryTab = 1,
    kDelimiterEntrySemicolon = 2,
    kDelimiterEntrySpaces = 3,
    kDelimiterEntryOther = 4,
};
void FillDelimiterItems(Int16 dialogId, const DelimiterItems& items, Int32 mode, Int32 minSpaces,
                        unsigned char character);
void ShowDelimiterEdit(Int16 dialogId, const DelimiterItems& items);
// The first character of the character edit in the system code page; '?'
// when it has no form there, 0 when the edit is empty.
unsigned char TypedDelimiter(Int16 dialogId, Int16 characterItem);
// The delimiter items read back: mode 1 tab, 2 semicolon, 3 spaces (N read,
// the runs become TABs before the split), 4 the typed character.
void ReadDelimiterItems(Int16 dialogId, const DelimiterItems& items, Int32& mode, Int32& minSpaces,
                        unsigned char& character);
// True when OK may close: "other:" needs a character, since splitting at
// NUL would make each whole line one field.
bool DelimiterUsable(Int16 dialogId, const DelimiterItems& items);

// The items of the point options both dialogs show, with the preview list:
// exchange and unit, decimal mark, delimiter, filter distance, and the code,
// pen and layer the points take.
struct PointOptionItems {
    Int16 list;
    Int16 listRefresh[2];  // other items whose change only rebuilds the list (-1: none)
    Int16 exchange;
    Int16 unit;
    Int16 decimalMark;
    DelimiterItems delimiter;
    Int16 filter;
    Int16 overwriteCode;
    Int16 codeLabel;
    Int16 codeName;
    Int16 codeNumber;
    PenItems pen;
    Int16 layer;
};
// The pen picker and layer made pickers, the list's rows sized, and the
// options shown.
void ShowPointOptions(Int16 dialogId, const PointOptionItems& items, PointFileReader& reader);
void ReadPointOptions(Int16 dialogId, const PointOptionItems& items, PointFileReader& reader);
// OK closes only with a usable delimiter onto a visible, unlocked layer;
// Cancel closes with the result flag cleared; the list keeps no selection.
Int16 ClickPointOptions(Int16 dialogId, const PointOptionItems& items, Int16 item,
                        DialogDataHeader& header);
// A changed option; refresh(data) rebuilds the value list from the items.
void ChangePointOption(Int16 dialogId, const PointOptionItems& items, Int16 item,
                       PointFileReader& reader, void (*refresh)(void* data), void* data);

// The handlers of a dialog whose data record has a header and a reader;
// Refresh(data, false, false) rebuilds its value list from the items.
template <class Data, const PointOptionItems& Items>
Int16 PointOptionsClick(void* data, Int16 dialogId, Int16 item)
{
    return ClickPointOptions(dialogId, Items, item, static_cast<Data*>(data)->header);
}
template <class Data, const PointOptionItems& Items, void (*Refresh)(Data&, bool, bool)>
void PointOptionsChange(void* data, Int16 dialogId, Int16 item)
{
    ChangePointOption(
        dialogId, Items, item, *static_cast<Data*>(data)->reader,
        [](void* record) { Refresh(*static_cast<Data*>(record), false, false); }, data);
}
template <class Data, const PointOptionItems& Items, void (*Refresh)(Data&, bool, bool)>
constexpr DialogHandlers PointOptionHandlers(Int16 width, Int16 height,
                                             void (*init)(void* data, Int16 dialogId),
                                             void (*readBack)(void* data, Int16 dialogId))
{
    return {width,
            height,
            init,
            readBack,
            PointOptionsClick<Data, Items>,
            PointOptionsChange<Data, Items, Refresh>,
            PenItemsTrack<Items.pen>,
            nullptr};
}

// The rewound start of the file: its next line after position 0.
void RewindSurveyFile(BaseFileCls& reader);
TQ_String ReadSurveyLine(BaseFileCls& reader);

// The lines with blanks shown as U+2022 and TABs as U+00BB and three
// blanks, each ended by CR LF.
TQ_String BuildMarkedPreviewText(const TQ_List<TQ_String>& lines);

// Whether some line holds the separator; 0 matches nothing.
bool AnyLineHolds(const TQ_List<TQ_String>& lines, char separator);

// Refills the list with one row per entry: with one tab field each whole
// text, else each text cut at its TABs into the tab fields.
void FillPreviewRows(Int16 dialogId, Int16 list, const TQ_List<TQ_String>& rows, Int16 tabCount);
// One tab field as wide as the list less 30, for lines that cannot be split.
void SetRawPreviewTabs(Int16 dialogId, Int16 list, Int16 listWidth);
