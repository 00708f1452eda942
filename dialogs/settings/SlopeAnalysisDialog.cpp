#include "dialogs/settings/SlopeAnalysisDialog.h"

#include "UC.h"
#include "dialogs/settings/FontPopup.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"

namespace {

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

enum : UInt16 {
    kFieldShow3D = 13,
    kFieldRaise = 14,
    kFieldTextA = 15,
    kFieldTextB = 16,
    kFieldTextC = 17,
    kFieldFont = 18,
    kFieldTextSize = 19,
    kFieldTextPen = 20,
    kFieldLayer = 23,
    kFieldShow2D = 24,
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
        ShowNumber(dialogId, Int16(kItemFirstLowerBound + k), Int16(record.GetShort(k)));
    for (UInt16 k = 0; k < 6; ++k)
        DGSetItemValLong(dialogId, Int16(kItemFirstBound + k), Int16(record.GetShort(k)));
    DGSetItemValLong(dialogId, kItemSeventhBound, Int16(record.GetShort(5)));
    for (UInt16 k = 0; k < 7; ++k) {
        const Int32 colour = record.GetShort(UInt16(6 + k));
        DGSetItemValLong(dialogId, Int16(kItemFirstColour + k), colour);
        DGSetItemValLong(dialogId, Int16(kItemFirstPicker + k), colour);
    }
    DGSetItemValLong(dialogId, kItemShow2D, record.GetShort(kFieldShow2D));
    DGSetItemValLong(dialogId, kItemShow3D, record.GetShort(kFieldShow3D));
    DGSetItemValDouble(dialogId, kItemRaise, record.raise);
    DGSetItemText(dialogId, kItemTextA, record.textA.ToUniString());
    DGSetItemText(dialogId, kItemTextB, record.textB.ToUniString());
    DGSetItemText(dialogId, kItemTextC, record.textC.ToUniString());
    FillFontPopup(dialogId, kItemFont, record.font);
    DGSetItemValDouble(dialogId, kItemTextSize, record.textSize);
    DGSetItemValLong(dialogId, kItemTextPen, record.GetShort(kFieldTextPen));
    DGSetItemValLong(dialogId, kItemTextPenPicker, record.GetShort(kFieldTextPen));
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
        working.SetShort(k, Int16(DGGetItemValLong(dialogId, Int16(kItemFirstBound + k))));
    for (UInt16 k = 0; k < 7; ++k)
        working.SetShort(UInt16(6 + k),
                         Int16(DGGetItemValLong(dialogId, Int16(kItemFirstColour + k))));
    working.SetShort(kFieldShow2D, Int16(DGGetItemValLong(dialogId, kItemShow2D)));
    working.SetShort(kFieldShow3D, Int16(DGGetItemValLong(dialogId, kItemShow3D)));
    working.raise = DGGetItemValDouble(dialogId, kItemRaise);
    working.textA = GetItemString(dialogId, kItemTextA);
    working.textB = GetItemString(dialogId, kItemTextB);
    working.textC = GetItemString(dialogId, kItemTextC);
    working.font = SelectedFont(dialogId, kItemFont, record.font);
    working.textSize = DGGetItemValDouble(dialogId, kItemTextSize);
    working.SetShort(kFieldTextPen, Int16(DGGetItemValLong(dialogId, kItemTextPen)));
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
    for (UInt16 id = 0; id <= 12; ++id) takeShort(id);
    takeShort(kFieldShow2D);
    takeShort(kFieldShow3D);
    takeDouble(kFieldRaise, record.raise, working.raise);
    takeText(kFieldTextA, record.textA, working.textA);
    takeText(kFieldTextB, record.textB, working.textB);
    takeText(kFieldTextC, record.textC, working.textC);
    takeText(kFieldFont, record.font, working.font);
    takeDouble(kFieldTextSize, record.textSize, working.textSize);
    takeShort(kFieldTextPen);
    if (working.layer != record.layer) {
        record.layer = working.layer;
        dialog.changed[kFieldLayer] = 1;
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
    for (UInt16 k = 0; k < 6; ++k) data.congruentBounds[k] = Int16(settings->GetShort(k));
    return RunModalDialog(kSlopeAnalysisDialogId, SlopeAnalysisDialogCallback, &data);
}

Int16 SlopeAnalysisDialogCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                  DGMessageData messageData)
{
    auto* data = reinterpret_cast<SlopeAnalysisDialogData*>(userData);
    if (data == nullptr || data->settings == nullptr) return 0;
    return DispatchDialogMessage(kHandlers, data->header, data, message, dialogId, item,
                                 messageData);
}
