/*
 * Edits a SlopeRangeSettings record: six slope limits that divide the slopes into seven ranges, a
 * pen for each range, and the display and legend settings. Init shows the record, Change and Track
 * copy pens between number items and pickers in opposite directions, and ReadBack takes the values
 * on OK. After an edit of a limit, Change calls CheckSlopeIntervals, which accepts the six limits
 * only as a strictly rising set. The last accepted set lives in congruentBounds, which
 * RunSlopeAnalysisDialog fills from the record before the dialog opens.
 */
#include "dialogs/settings/SlopeAnalysisDialog.h"

#include "UC.h"
#include "dialogs/framework/FontPopup.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

namespace {

// The six slope limits and the seven range pens follow each other.
constexpr UInt16 Limit(UInt16 k)
{
    // k counts from 0, so Limit(5) is kRangeLimit6. This needs the six ids to stay consecutive,
    // and a larger k would name a field that is not a limit.
    return UInt16(SlopeRangeSettings::kRangeLimit1 + k);
}

constexpr UInt16 Colour(UInt16 k)
{
    // Here k runs from 0 to 6, one more than for the limits, because six limits make seven ranges.
    return UInt16(SlopeRangeSettings::kRangeColour1 + k);
}

// The runs of numbers noted below must stay unbroken, since the loops and the handlers reach a
// row's item by adding its index to the first one.
enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemModeHeader = 4,
    kItemIntervalsHeading = 6,
    kItemFirstLowerBound = 8,  // 8 to 12: the lower bounds of rows 2 to 6
    kItemFirstBound = 20,      // 20 to 25: the bounds of rows 1 to 6
    kItemLastBound = 25,
    kItemSeventhBound = 26,  // row 7 shows bound 6, never editable
    kItemFirstColour = 27,   // 27 to 33
    kItemLastColour = 33,
    kItemFirstPicker = 34,  // 34 to 40
    kItemLastPicker = 40,
    kItemViewHeading = 41,
    kItemShow2D = 44,
    kItemShow3D = 46,
    kItemRaise = 48,
    kItemLegendHeading = 49,
    kItemFirstHeaderLabel = 51,
    kItemTextA = 52,
    kItemTextB = 54,
    kItemTextC = 56,
    kItemFont = 58,
    kItemTextSize = 60,
    kItemUnit = 61,
    kItemTextPen = 63,
    kItemTextPenPicker = 64,
    kItemLayer = 67,
};

constexpr Int32 kTitleEntry = 31;
constexpr Int32 kEntryIntervals = 9;
constexpr Int32 kEntryLegend = 10;
constexpr Int32 kEntryView = 56;
constexpr Int32 kEntryFirstHeader = 199;
constexpr Int32 kErrorNotCongruent = 71;

SlopeAnalysisDialogData& Data(void* data)
{
    return *static_cast<SlopeAnalysisDialogData*>(data);
}

// Writes a number as text. It serves the lower bounds, which are shown but not read back.
void ShowNumber(Int16 dialogId, Int16 item, Int32 value)
{
    DGSetItemText(dialogId, item, FormatLong(value).ToUniString());
}

void Init(void* data, Int16 dialogId)
{
    const SlopeRangeSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemIntervalsHeading, TQ_StrDialogTexts, kEntryIntervals);
    SetLocalizedItemText(dialogId, kItemViewHeading, TQ_StrGeneral, kEntryView);
    SetLocalizedItemText(dialogId, kItemLegendHeading, TQ_StrDialogTexts, kEntryLegend);
    // The labels sit on every second item while their texts are consecutive: k = 2 puts entry 201
    // into item 55.
    for (Int16 k = 0; k < 3; ++k)
        SetLocalizedItemText(dialogId, Int16(kItemFirstHeaderLabel + 2 * k), TQ_StrGeneral,
                             kEntryFirstHeader + k);
    DGSetItemText(dialogId, kItemUnit, GS::UniString("mm"));

    for (Int16 item = kItemFirstPicker; item <= kItemLastPicker; ++item)
        RegisterUserControl(dialogId, item, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemTextPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    // A row starts where the one before it ends, so the lower bound of row k + 2 is limit k
    // counted from 0: item 8, in row 2, shows the first limit. The cast to Int16 keeps a negative
    // limit negative, so that 65531 reads as -5.
    for (UInt16 k = 0; k < 5; ++k)
        ShowNumber(dialogId, Int16(kItemFirstLowerBound + k), Int16(record.GetShort(Limit(k))));
    for (UInt16 k = 0; k < 6; ++k)
        DGSetItemValLong(dialogId, Int16(kItemFirstBound + k), Int16(record.GetShort(Limit(k))));
    DGSetItemValLong(dialogId, kItemSeventhBound, record.rangeLimit6);
    // The number item and the picker of a row start out with the same pen; Change and Track keep
    // them equal afterwards.
    for (UInt16 k = 0; k < 7; ++k) {
        const Int32 colour = record.GetShort(Colour(k));
        DGSetItemValLong(dialogId, Int16(kItemFirstColour + k), colour);
        DGSetItemValLong(dialogId, Int16(kItemFirstPicker + k), colour);
    }
    DGSetItemValLong(dialogId, kItemShow2D, record.GetShort(SlopeRangeSettings::kShow2D));
    DGSetItemValLong(dialogId, kItemShow3D, record.GetShort(SlopeRangeSettings::kShow3D));
    DGSetItemValDouble(dialogId, kItemRaise, record.raise);
    DGSetItemText(dialogId, kItemTextA, record.textA.ToUniString());
    DGSetItemText(dialogId, kItemTextB, record.textB.ToUniString());
    DGSetItemText(dialogId, kItemTextC, record.textC.ToUniString());
    FillFontPopup(dialogId, kItemFont, record.font);
    DGSetItemValDouble(dialogId, kItemTextSize, record.textSize);
    DGSetItemValLong(dialogId, kItemTextPen, record.GetShort(SlopeRangeSettings::kTextPen));
    DGSetItemValLong(dialogId, kItemTextPenPicker, record.GetShort(SlopeRangeSettings::kTextPen));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);

    DGDisableItem(dialogId, kItemSeventhBound);
    // The raise can be edited only with the 3D display on. Change repeats this choice whenever the
    // 3D item changes.
    if (record.show3D != 0)
        DGEnableItem(dialogId, kItemRaise);
    else
        DGDisableItem(dialogId, kItemRaise);
}

// The fields the read-back takes by item; the font is a popup of its own.
using S = SlopeRangeSettings;
// The limits and pens are read from the editable bounds and the number items; the lower bounds,
// the seventh bound and the pickers are copies and have no entry. The raise is read even while it
// is greyed.
constexpr ItemField<S> kItemFields[] = {
    Item(kItemFirstBound + 0, &S::rangeLimit1, S::kRangeLimit1),
    Item(kItemFirstBound + 1, &S::rangeLimit2, S::kRangeLimit2),
    Item(kItemFirstBound + 2, &S::rangeLimit3, S::kRangeLimit3),
    Item(kItemFirstBound + 3, &S::rangeLimit4, S::kRangeLimit4),
    Item(kItemFirstBound + 4, &S::rangeLimit5, S::kRangeLimit5),
    Item(kItemFirstBound + 5, &S::rangeLimit6, S::kRangeLimit6),
    Item(kItemFirstColour + 0, &S::rangeColour1, S::kRangeColour1),
    Item(kItemFirstColour + 1, &S::rangeColour2, S::kRangeColour2),
    Item(kItemFirstColour + 2, &S::rangeColour3, S::kRangeColour3),
    Item(kItemFirstColour + 3, &S::rangeColour4, S::kRangeColour4),
    Item(kItemFirstColour + 4, &S::rangeColour5, S::kRangeColour5),
    Item(kItemFirstColour + 5, &S::rangeColour6, S::kRangeColour6),
    Item(kItemFirstColour + 6, &S::rangeColour7, S::kRangeColour7),
    Item(kItemShow2D, &S::show2D, S::kShow2D),
    Item(kItemShow3D, &S::show3D, S::kShow3D),
    Item(kItemRaise, &S::raise, S::kRaise),
    Item(kItemTextA, &S::textA, S::kTextA),
    Item(kItemTextB, &S::textB, S::kTextB),
    Item(kItemTextC, &S::textC, S::kTextC),
    Item(kItemTextSize, &S::textSize, S::kTextSize),
    Item(kItemTextPen, &S::textPen, S::kTextPen),
    Item(kItemLayer, &S::layer, S::kLayer),
};

void ReadBack(void* data, Int16 dialogId)
{
    SlopeAnalysisDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    // The popup needs SelectedFont to turn its selection into a font, so the field is filled and
    // flagged here by hand, after the listed items.
    dialog.working.font = SelectedFont(dialogId, kItemFont, dialog.settings->font);
    TakeFlaggedText(dialog, dialog.settings->font, dialog.working.font, S::kFont);
}

// The returned item number ends the dialog, and 0 keeps it open. OK is therefore refused while the
// chosen layer fails the check for being visible and unlocked, and the user can pick another one.
Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemOk:
            return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer))
                       ? Int16(kItemOk)
                       : Int16(0);
        case kItemCancel:
            // Cleared before the dialog ends, so that the run does not count as confirmed.
            Data(data).header.resultFlag = 0;
            return kItemCancel;
        default:
            return 0;
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    if (item >= kItemFirstBound && item <= kItemLastBound) {
        // One edited bound can break the order with either neighbour, so the whole set is checked,
        // whichever of the six changed.
        CheckSlopeIntervals(Data(data));
    } else if (item >= kItemFirstColour && item <= kItemLastColour) {
        // The offset within the run carries over: item 30 is the fourth number, so picker 37 takes
        // its value.
        DGSetItemValLong(dialogId, Int16(kItemFirstPicker + (item - kItemFirstColour)),
                         DGGetItemValLong(dialogId, item));
    } else if (item == kItemShow3D) {
        if (DGGetItemValLong(dialogId, kItemShow3D) != 0)
            DGEnableItem(dialogId, kItemRaise);
        else
            DGDisableItem(dialogId, kItemRaise);
    } else if (item == kItemTextPen) {
        DGSetItemValLong(dialogId, kItemTextPenPicker, DGGetItemValLong(dialogId, kItemTextPen));
    }
}

// The reverse of Change: a pen chosen in a picker goes into its number item, picker 37 into item
// 30. ReadBack looks only at the number items, so without this copy the choice would be lost on
// OK.
void Track(void*, Int16 dialogId, Int16 item)
{
    if (item >= kItemFirstPicker && item <= kItemLastPicker)
        DGSetItemValLong(dialogId, Int16(kItemFirstColour + (item - kItemFirstPicker)),
                         DGGetItemValLong(dialogId, item));
    else if (item == kItemTextPenPicker)
        DGSetItemValLong(dialogId, kItemTextPen, DGGetItemValLong(dialogId, kItemTextPenPicker));
}

const DialogHandlers kHandlers = {700, 483, Init, ReadBack, Click, Change, Track, nullptr};

}  // namespace

// Works on the open dialog, whose id it takes from the data's header, so it can be called only
// while the dialog is up. On success it stores the bounds and refreshes the items that repeat
// them; on failure it puts the previous set back and shows an alert.
void CheckSlopeIntervals(SlopeAnalysisDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    Int16 bounds[6];
    for (Int16 k = 0; k < 6; ++k)
        bounds[k] = Int16(DGGetItemValLong(dialogId, Int16(kItemFirstBound + k)));
    bool rising = true;
    // Equal neighbours fail too: 5, 10, 15, 20, 30, 45 passes, but changing the 15 to 20 makes 20
    // < 20 false and the whole set is rejected.
    for (Int16 k = 1; k < 6; ++k) rising = rising && bounds[k - 1] < bounds[k];
    if (rising) {
        for (Int16 k = 0; k < 6; ++k) data.congruentBounds[k] = bounds[k];
        for (Int16 k = 0; k < 5; ++k)
            ShowNumber(dialogId, Int16(kItemFirstLowerBound + k), bounds[k]);
        DGSetItemValLong(dialogId, kItemSeventhBound, bounds[5]);
        return;
    }
    // All six bounds go back to the last accepted set, or to the record's own limits if none has
    // been accepted yet. The lower bounds need no refresh, as they change only together with
    // congruentBounds and still show that set.
    for (Int16 k = 0; k < 6; ++k)
        DGSetItemValLong(dialogId, Int16(kItemFirstBound + k), data.congruentBounds[k]);
    DGSetItemValLong(dialogId, kItemSeventhBound, data.congruentBounds[5]);
    // Each language has its own error list, found by adding the language index to the base id.
    const UInt16 errors = UInt16(TQ_StrErrors + gLanguageIndex);
    ShowAlert(TQ_AlertError, LoadLocalizedString(errors, TQ_ErrTitle),
              LoadLocalizedString(errors, kErrorNotCongruent), TQ_String());
}

// Returns false at once without a record, leaving data untouched.
bool RunSlopeAnalysisDialog(SlopeAnalysisDialogData& data, SlopeRangeSettings* settings)
{
    if (settings == nullptr) return false;
    BeginSettingsEdit(data, settings);
    // Has to come before the modal run, which returns only after the dialog has closed: the first
    // rejected edit already needs a set to go back to.
    for (UInt16 k = 0; k < 6; ++k) data.congruentBounds[k] = Int16(settings->GetShort(Limit(k)));
    return RunModalDialog(kSlopeAnalysisDialogId,
                          RecordDialogCallback<SlopeAnalysisDialogData, kHandlers,
                                               &SlopeAnalysisDialogData::settings>,
                          &data);
}
