/*
 * Shows one marker record in a modal dialog and, once confirmed, writes back the values that
 * differ while flagging each by field id. Init fills the items from the record. ReadBack collects
 * them into the working copy and passes each on to the record with its flag. What the text shows
 * is kept as three separate switches but offered as one popup, and the three mode flags set before
 * the dialog runs decide whether that popup can be used and read.
 */
#include "dialogs/settings/SpotHeightSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/FontPopup.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// The eight symbol items must stay consecutive, because the symbol type is computed from the
// distance to the first one.
enum : Int16 {
    kItemModeHeader = 4,
    kItemViewLabel = 6,
    kItemFirstSymbol = 8,
    kItemLastSymbol = 15,
    kItemSize = 17,
    kItemTextPen = 19,
    kItemTextPenPicker = 20,
    kItemTextAngle = 22,
    kItemMarkerPen = 24,
    kItemMarkerPenPicker = 25,
    kItemActive = 26,
    kItemActivePicture = 27,
    kItemTextLabel = 28,
    kItemFont = 31,
    kItemTextSize = 33,
    kItemUnit = 34,
    kItemItalic = 35,
    kItemShows = 36,
    kItemLayer = 39,
};

constexpr Int32 kTitleEntry = 19;

// The entries of the "shows" popup: altitude, code, comment.
struct Shows {
    Int16 level, code, comment;
};
// The position in this table plus one is the popup entry, so both Init and ReadBack depend on its
// order.
constexpr Shows kShows[7] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                             {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
// Runs parallel to kShows: text i names combination i, so the two tables must be reordered
// together.
constexpr Int32 kShowsTexts[7] = {81, 82, 211, 83, 212, 213, 214};

constexpr PenItems kTextPen = {kItemTextPen, kItemTextPenPicker};
constexpr PenItems kMarkerPen = {kItemMarkerPen, kItemMarkerPenPicker};

SpotHeightDialogData& Data(void* data)
{
    return *static_cast<SpotHeightDialogData*>(data);
}

// Turns the three switches into a popup entry by looking for the row that matches all of them.
// Only the value 1 counts as on. Level and comment on with code off, for example, match row 4 and
// give entry 5.
Int16 ShowsEntry(const MarkerSettings& record)
{
    const Shows on = {Int16(record.showLevel == 1), Int16(record.showCode == 1),
                      Int16(record.showComment == 1)};
    for (Int16 i = 0; i < 7; ++i)
        if (kShows[i].level == on.level && kShows[i].code == on.code &&
            kShows[i].comment == on.comment)
            return Int16(i + 1);
    return 2;  // none on
}

// The popup is open to the user when no selection is edited, or when the selection holds point
// markers alone. Init and ReadBack both ask here, so a popup that was closed for this reason is
// also not read back.
bool ShowsEditable(const SpotHeightDialogData& dialog)
{
    return dialog.editingSelection == 0 || dialog.pointMarkersOnly != 0;
}

void Init(void* data, Int16 dialogId)
{
    SpotHeightDialogData& dialog = Data(data);
    const MarkerSettings& record = *dialog.settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemViewLabel, TQ_StrGeneral, 56);
    SetLocalizedItemText(dialogId, kItemTextLabel, TQ_StrGeneral, 78);
    DGSetItemText(dialogId, kItemUnit, GS::UniString("mm"));
    const UInt16 general = UInt16(TQ_StrGeneral + gLanguageIndex);
    // Popup entries count from 1 and each new one goes to the bottom, so entry i + 1 gets the text
    // of row i.
    for (Int16 i = 0; i < 7; ++i) {
        DGPopUpInsertItem(dialogId, kItemShows, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemShows, Int16(i + 1),
                           LoadLocalizedString(general, kShowsTexts[i]).ToUniString());
    }
    RegisterUserControl(dialogId, kItemTextPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMarkerPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    FillFontPopup(dialogId, kItemFont, record.font);

    // Types 1 to 7 map to items 8 to 14, so type 3 selects item 10. Every other value, 8 included,
    // selects the last symbol.
    const Int16 symbol = record.type >= 1 && record.type <= 7
                             ? Int16(kItemFirstSymbol + record.type - 1)
                             : Int16(kItemLastSymbol);
    DGSetItemValLong(dialogId, symbol, 1);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemItalic, record.italic);
    DGSetItemValDouble(dialogId, kItemSize, record.size);
    // The record keeps the angle in radians while the item shows degrees.
    DGSetItemValDouble(dialogId, kItemTextAngle, record.textAngle * kRadiansToDegrees);
    DGSetItemValDouble(dialogId, kItemTextSize, record.textSize);
    DGSetItemValLong(dialogId, kItemActive, record.active);
    SetPenItems(dialogId, kTextPen, record.textPen);
    SetPenItems(dialogId, kMarkerPen, record.markerPen);
    DGPopUpSelectItem(dialogId, kItemShows, ShowsEntry(record));

    if (!ShowsEditable(dialog)) {
        DGDisableItem(dialogId, kItemShows);
    } else if (dialog.altitudeOnly != 0) {
        // Level markers show the altitude alone: the one choice left.
        DGPopUpSelectItem(dialogId, kItemShows, 1);
        // ReadBack still reads the disabled popup here, so the selected first entry is what makes
        // the record show the altitude alone.
        DGDisableItem(dialogId, kItemShows);
    }
}

// The fields the read-back takes by item; the symbol is a radio group, the
// font and what the marker shows popups of their own.
using M = MarkerSettings;
constexpr ItemField<M> kItemFields[] = {
    Item(kItemSize, &M::size, M::kSize),
    Item(kItemTextPen, &M::textPen, M::kTextPen),
    AngleItem(kItemTextAngle, &M::textAngle, M::kTextAngle),
    Item(kItemMarkerPen, &M::markerPen, M::kMarkerPen),
    Item(kItemTextSize, &M::textSize, M::kTextSize),
    Item(kItemItalic, &M::italic, M::kItalic),
    Item(kItemLayer, &M::layer, M::kLayer),
    Item(kItemActive, &M::active, M::kActive),
};

// Gathers the item values in the working copy and takes them over field by field, so that a flag
// is tied to a difference from the record. The symbol, the font and the shown texts need their own
// steps because no single item holds their value.
void ReadBack(void* data, Int16 dialogId)
{
    SpotHeightDialogData& dialog = Data(data);
    MarkerSettings& record = *dialog.settings;
    MarkerSettings& work = dialog.working;
    ReadBackItems(dialog, dialogId, kItemFields);
    // Type 8 is the default, and the loop below looks only at the first seven symbols. If item 10
    // is on, the type becomes 10 - 8 + 1 = 3.
    work.type = 8;
    for (Int16 item = kItemFirstSymbol; item < kItemLastSymbol; ++item)
        if (DGGetItemValLong(dialogId, item) == 1) work.type = Int16(item - kItemFirstSymbol + 1);
    work.font = SelectedFont(dialogId, kItemFont, record.font);
    TakeFlagged(dialog, record.type, work.type, MarkerSettings::kType);
    TakeFlaggedText(dialog, record.font, work.font, MarkerSettings::kFont);
    // The three switches of the edited selection stay as they are, without flags, when the popup
    // was not open to the user.
    if (!ShowsEditable(dialog)) return;

    const Int16 entry = DGPopUpGetSelected(dialogId, kItemShows);
    // Entries 1 to 6 pick their own row. Entry 7, and also a popup without a selection, gives all
    // three switches on.
    const Shows shows = entry >= 1 && entry <= 6 ? kShows[entry - 1] : kShows[6];
    work.showLevel = shows.level;
    work.showCode = shows.code;
    work.showComment = shows.comment;
    TakeFlagged(dialog, record.showLevel, work.showLevel, MarkerSettings::kShowLevel);
    TakeFlagged(dialog, record.showCode, work.showCode, MarkerSettings::kShowCode);
    TakeFlagged(dialog, record.showComment, work.showComment, MarkerSettings::kShowComment);
}

Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    // A click on the picture flips the check box beside it, and returning 0 keeps the dialog open.
    if (item == kItemActivePicture) {
        const bool on = DGGetItemValLong(dialogId, kItemActive) == 1;
        DGSetItemValLong(dialogId, kItemActive, on ? 0 : 1);
        return 0;
    }
    constexpr PenLayerItems kLayer = {kItemTextPen, kItemTextPenPicker, kItemLayer};
    return PenLayerClick<SpotHeightDialogData, kLayer>(data, dialogId, item);
}

const DialogHandlers kHandlers = {350,
                                  483,
                                  Init,
                                  ReadBack,
                                  Click,
                                  PenItemsChange<kTextPen, kMarkerPen>,
                                  PenItemsTrack<kTextPen, kMarkerPen>,
                                  nullptr};

}  // namespace

// The mode flags must be in place before the dialog runs, since Init reads them to set up the
// popup.
bool RunSpotHeightSettingsDialog(SpotHeightDialogData& data, MarkerSettings* settings,
                                 bool altitudeOnly, bool editingSelection, bool pointMarkersOnly)
{
    data.altitudeOnly = altitudeOnly ? 1 : 0;
    data.editingSelection = editingSelection ? 1 : 0;
    data.pointMarkersOnly = pointMarkersOnly ? 1 : 0;
    return RunSettingsEdit<kHandlers>(kSpotHeightSettingsDialogId, data, settings);
}
