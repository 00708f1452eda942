#include "dialogs/settings/SlopeAnalysisDialog.h"

#include "UC.h"
#include "dialogs/framework/FontPopup.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

namespace {

// The six slope limits and the seven range pens follow each other.
constexpr UInt16 Limit(UInt16 k)
{
    return UInt16(SlopeRangeSettings::kRangeLimit1 + k);
}

constexpr UInt16 Colour(UInt16 k)
{
    return UInt16(SlopeRangeSettings::kRangeColour1 + k);
}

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
    for (Int16 k = 0; k < 3; ++k)
        SetLocalizedItemText(dialogId, Int16(kItemFirstHeaderLabel + 2 * k), TQ_StrGeneral,
                             kEntryFirstHeader + k);
    DGSetItemText(dialogId, kItemUnit, GS::UniString("mm"));

    for (Int16 item = kItemFirstPicker; item <= kItemLastPicker; ++item)
        RegisterUserControl(dialogId, item, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemTextPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    for (UInt16 k = 0; k < 5; ++k)
        ShowNumber(dialogId, Int16(kItemFirstLowerBound + k), Int16(record.GetShort(Limit(k))));
    for (UInt16 k = 0; k < 6; ++k)
        DGSetItemValLong(dialogId, Int16(kItemFirstBound + k), Int16(record.GetShort(Limit(k))));
    DGSetItemValLong(dialogId, kItemSeventhBound, record.rangeLimit6);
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
    if (record.show3D != 0)
        DGEnableItem(dialogId, kItemRaise);
    else
        DGDisableItem(dialogId, kItemRaise);
}

void ReadBack(void* data, Int16 dialogId)
{
    SlopeAnalysisDialogData& dialog = Data(data);
    SlopeRangeSettings& record = *dialog.settings;
    SlopeRangeSettings& working = dialog.working;

    for (UInt16 k = 0; k < 6; ++k)
        working.SetShort(Limit(k), Int16(DGGetItemValLong(dialogId, Int16(kItemFirstBound + k))));
    for (UInt16 k = 0; k < 7; ++k)
        working.SetShort(Colour(k), Int16(DGGetItemValLong(dialogId, Int16(kItemFirstColour + k))));
    working.SetShort(SlopeRangeSettings::kShow2D, Int16(DGGetItemValLong(dialogId, kItemShow2D)));
    working.SetShort(SlopeRangeSettings::kShow3D, Int16(DGGetItemValLong(dialogId, kItemShow3D)));
    working.raise = DGGetItemValDouble(dialogId, kItemRaise);
    working.textA = GetItemString(dialogId, kItemTextA);
    working.textB = GetItemString(dialogId, kItemTextB);
    working.textC = GetItemString(dialogId, kItemTextC);
    working.font = SelectedFont(dialogId, kItemFont, record.font);
    working.textSize = DGGetItemValDouble(dialogId, kItemTextSize);
    working.SetShort(SlopeRangeSettings::kTextPen, Int16(DGGetItemValLong(dialogId, kItemTextPen)));
    working.layer = DGGetItemValLong(dialogId, kItemLayer);

    auto takeShort = [&](UInt16 id) {
        if (working.GetShort(id) == record.GetShort(id)) return;
        record.SetShort(id, Int16(working.GetShort(id)));
        dialog.changed[id] = 1;
    };
    auto takeDouble = [&](UInt16 id, double& target, double value) {
        if (!DoublesDiffer(value, target)) return;
        target = value;
        dialog.changed[id] = 1;
    };
    auto takeText = [&](UInt16 id, TQ_String& target, const TQ_String& value) {
        if (!TextsDiffer(value, target)) return;
        target = value;
        dialog.changed[id] = 1;
    };
    for (UInt16 id = Limit(0); id <= Colour(6); ++id) takeShort(id);
    takeShort(SlopeRangeSettings::kShow2D);
    takeShort(SlopeRangeSettings::kShow3D);
    takeDouble(SlopeRangeSettings::kRaise, record.raise, working.raise);
    takeText(SlopeRangeSettings::kTextA, record.textA, working.textA);
    takeText(SlopeRangeSettings::kTextB, record.textB, working.textB);
    takeText(SlopeRangeSettings::kTextC, record.textC, working.textC);
    takeText(SlopeRangeSettings::kFont, record.font, working.font);
    takeDouble(SlopeRangeSettings::kTextSize, record.textSize, working.textSize);
    takeShort(SlopeRangeSettings::kTextPen);
    if (working.layer != record.layer) {
        record.layer = working.layer;
        dialog.changed[SlopeRangeSettings::kLayer] = 1;
    }
}

Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemOk:
            return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer))
                       ? Int16(kItemOk)
                       : Int16(0);
        case kItemCancel:
            Data(data).header.resultFlag = 0;
            return kItemCancel;
        default:
            return 0;
    }
}

void Change(void* data, Int16 dialogId, Int16 item)
{
    if (item >= kItemFirstBound && item <= kItemLastBound) {
        CheckSlopeIntervals(Data(data));
    } else if (item >= kItemFirstColour && item <= kItemLastColour) {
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

void CheckSlopeIntervals(SlopeAnalysisDialogData& data)
{
    const Int16 dialogId = Int16(data.header.dialogId);
    Int16 bounds[6];
    for (Int16 k = 0; k < 6; ++k)
        bounds[k] = Int16(DGGetItemValLong(dialogId, Int16(kItemFirstBound + k)));
    bool rising = true;
    for (Int16 k = 1; k < 6; ++k) rising = rising && bounds[k - 1] < bounds[k];
    if (rising) {
        for (Int16 k = 0; k < 6; ++k) data.congruentBounds[k] = bounds[k];
        for (Int16 k = 0; k < 5; ++k)
            ShowNumber(dialogId, Int16(kItemFirstLowerBound + k), bounds[k]);
        DGSetItemValLong(dialogId, kItemSeventhBound, bounds[5]);
        return;
    }
    for (Int16 k = 0; k < 6; ++k)
        DGSetItemValLong(dialogId, Int16(kItemFirstBound + k), data.congruentBounds[k]);
    DGSetItemValLong(dialogId, kItemSeventhBound, data.congruentBounds[5]);
    const UInt16 errors = UInt16(TQ_StrErrors + gLanguageIndex);
    ShowAlert(TQ_AlertError, LoadLocalizedString(errors, TQ_ErrTitle),
              LoadLocalizedString(errors, kErrorNotCongruent), TQ_String());
}

bool RunSlopeAnalysisDialog(SlopeAnalysisDialogData& data, SlopeRangeSettings* settings)
{
    if (settings == nullptr) return false;
    BeginSettingsEdit(data, settings);
    for (UInt16 k = 0; k < 6; ++k) data.congruentBounds[k] = Int16(settings->GetShort(Limit(k)));
    return RunModalDialog(kSlopeAnalysisDialogId,
                          RecordDialogCallback<SlopeAnalysisDialogData, kHandlers,
                                               &SlopeAnalysisDialogData::settings>,
                          &data);
}
