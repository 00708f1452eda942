#include "dialogs/settings/ContourLineDialogs.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

constexpr Int32 kTitleEntry = 8;

// ---------------------------------------------------------------------------
// The contour-lines dialog.

enum : Int16 {
    kItemModeHeader = 4,
    kItemRangeLine = 7,
    kItemPrimaryLabel = 8,
    kItemFirstLabel = 10,
    kItemFirst = 11,
    kItemFinalLabel = 12,
    kItemFinal = 13,
    kItemStepLabel = 14,
    kItemStep = 15,
    kItemLineType = 16,
    kItemPen = 18,
    kItemPenPicker = 19,
    kItemShow2D = 21,
    kItemShow3D = 23,
    kItemSecondaryLabel = 24,
    kItemEveryLabel = 26,
    kItemEvery = 27,
    kItemEverySpin = 28,
    kItemMainPen = 30,
    kItemMainPenPicker = 31,
    kItemMainLines = 33,
    kItemLayer = 36,
};

// The secondary-line group: label, step edit, spin control, pen icon, pen
// edit and pen picker.
constexpr Int16 kSecondaryFirst = 26;
constexpr Int16 kSecondaryLast = 31;

ContourLineDialogData& Contour(void* data)
{
    return *static_cast<ContourLineDialogData*>(data);
}

bool SeveralEdited()
{
    return gAppData != nullptr && gAppData->gEditedElementCount > 1;
}

void EnableSecondary(Int16 dialogId, bool on)
{
    for (Int16 item = kSecondaryFirst; item <= kSecondaryLast; ++item) {
        if (on)
            DGEnableItem(dialogId, item);
        else
            DGDisableItem(dialogId, item);
    }
}

void ContourInit(void* data, Int16 dialogId)
{
    const ContourLineDialogData& dialog = Contour(data);
    const ContourLineSettings& record = *dialog.settings;

    TQ_String range = LoadLocalizedString(UInt16(TQ_StrDialogTexts + gLanguageIndex), 13);
    range.AppendAnsi(" min: ");

    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemPrimaryLabel, TQ_StrDialogTexts, 11);
    SetLocalizedItemText(dialogId, kItemFirstLabel, TQ_StrGeneral, 41);
    SetLocalizedItemText(dialogId, kItemFinalLabel, TQ_StrGeneral, 42);
    SetLocalizedItemText(dialogId, kItemStepLabel, TQ_StrGeneral, 44);
    SetLocalizedItemText(dialogId, kItemSecondaryLabel, TQ_StrDialogTexts, 12);
    SetLocalizedItemText(dialogId, kItemEveryLabel, TQ_StrGeneral, 46);

    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemMainPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    const double first = dialog.useRange != 0 ? dialog.minZ : record.minLevel;
    const double final = dialog.useRange != 0 ? dialog.maxZ : record.maxLevel;
    range.Append(FormatDoubleWidth(first, 0, 0));
    range.AppendAnsi("     max: ");
    range.Append(FormatDoubleWidth(final, 0, 0));
    DGSetItemText(dialogId, kItemRangeLine, range.ToUniString());

    // Without a terrain the range is 0 to 0; holding the altitudes to it would
    // pin both to 0.
    if (dialog.maxZ >= dialog.minZ && (dialog.useRange != 0 || dialog.maxZ > dialog.minZ)) {
        for (Int16 item : {kItemFirst, kItemFinal}) {
            DGSetItemMinDouble(dialogId, item, dialog.minZ);
            DGSetItemMaxDouble(dialogId, item, dialog.maxZ);
        }
    }
    DGSetItemValDouble(dialogId, kItemFirst, first);
    DGSetItemValDouble(dialogId, kItemFinal, final);

    DGSetItemValDouble(dialogId, kItemStep, record.step);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemValLong(dialogId, kItemShow2D, record.show2D);
    DGSetItemValLong(dialogId, kItemShow3D, record.show3D);
    DGSetItemValLong(dialogId, kItemLineType, record.lineType);
    DGSetItemValLong(dialogId, kItemMainLines, record.mainLines);
    DGSetItemValLong(dialogId, kItemEvery, record.mainEvery);
    DGSetItemValLong(dialogId, kItemPen, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemMainPen, UInt16(record.mainPen));
    DGSetItemValLong(dialogId, kItemMainPenPicker, UInt16(record.mainPen));

    EnableSecondary(dialogId, record.mainLines != 0);
    if (SeveralEdited()) {
        for (Int16 item : {kItemFirst, kItemFinal, kItemStep, kItemMainLines, kItemEveryLabel,
                           kItemEvery, kItemEverySpin})
            DGDisableItem(dialogId, item);
    }
}

template <class T>
void TakeIfDiffers(T& target, const T& value, UInt8& flag)
{
    if (target != value) {
        target = value;
        flag = 1;
    }
}

void TakeDoubleIfDiffers(double& target, double value, UInt8& flag)
{
    if (DoublesDiffer(target, value)) {
        target = value;
        flag = 1;
    }
}

void ContourReadBack(void* data, Int16 dialogId)
{
    ContourLineDialogData& dialog = Contour(data);
    ContourLineSettings& record = *dialog.settings;
    ContourLineSettings& working = dialog.working;
    UInt8* flags = dialog.changed;
    // The items several objects cannot share are disabled then; what they
    // show is no choice of the user's and is not written.
    const bool several = SeveralEdited();

    working.minLevel = DGGetItemValDouble(dialogId, kItemFirst);
    working.maxLevel = DGGetItemValDouble(dialogId, kItemFinal);
    working.step = DGGetItemValDouble(dialogId, kItemStep);
    working.layer = DGGetItemValLong(dialogId, kItemLayer);
    working.show2D = Int16(DGGetItemValLong(dialogId, kItemShow2D));
    working.show3D = Int16(DGGetItemValLong(dialogId, kItemShow3D));
    working.lineType = DGGetItemValLong(dialogId, kItemLineType);
    working.mainLines = Int16(DGGetItemValLong(dialogId, kItemMainLines));
    working.pen = Int16(DGGetItemValLong(dialogId, kItemPen));
    working.mainPen = Int16(DGGetItemValLong(dialogId, kItemMainPen));
    working.mainEvery = DGGetItemValLong(dialogId, kItemEvery);

    if (!several) {
        TakeDoubleIfDiffers(record.minLevel, working.minLevel,
                            flags[ContourLineSettings::kMinLevel]);
        TakeDoubleIfDiffers(record.maxLevel, working.maxLevel,
                            flags[ContourLineSettings::kMaxLevel]);
        TakeDoubleIfDiffers(record.step, working.step, flags[ContourLineSettings::kStep]);
    }
    TakeIfDiffers(record.layer, working.layer, flags[ContourLineSettings::kLayer]);
    TakeIfDiffers(record.show2D, working.show2D, flags[ContourLineSettings::kShow2D]);
    TakeIfDiffers(record.show3D, working.show3D, flags[ContourLineSettings::kShow3D]);
    TakeIfDiffers(record.lineType, working.lineType, flags[ContourLineSettings::kLineType]);
    if (!several)
        TakeIfDiffers(record.mainLines, working.mainLines, flags[ContourLineSettings::kMainLines]);
    TakeIfDiffers(record.pen, working.pen, flags[ContourLineSettings::kPen]);
    TakeIfDiffers(record.mainPen, working.mainPen, flags[ContourLineSettings::kMainPen]);
    if (!several)
        TakeIfDiffers(record.mainEvery, working.mainEvery, flags[ContourLineSettings::kMainEvery]);
}

void ContourChange(void*, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemFirst:
        case kItemFinal: {
            const double first = DGGetItemValDouble(dialogId, kItemFirst);
            const double final = DGGetItemValDouble(dialogId, kItemFinal);
            if (first > final) {
                DGSetItemValDouble(dialogId, kItemFirst, final);
                DGSetItemValDouble(dialogId, kItemFinal, first);
            }
            break;
        }
        case kItemPen:
            DGSetItemValLong(dialogId, kItemPenPicker, DGGetItemValLong(dialogId, kItemPen));
            break;
        case kItemMainPen:
            DGSetItemValLong(dialogId, kItemMainPenPicker,
                             DGGetItemValLong(dialogId, kItemMainPen));
            break;
        case kItemMainLines:
            EnableSecondary(dialogId, DGGetItemValLong(dialogId, kItemMainLines) != 0);
            break;
        default:
            break;
    }
}

void ContourTrack(void*, Int16 dialogId, Int16 item)
{
    if (item == kItemPenPicker)
        DGSetItemValLong(dialogId, kItemPen, DGGetItemValLong(dialogId, kItemPenPicker));
    else if (item == kItemMainPenPicker)
        DGSetItemValLong(dialogId, kItemMainPen, DGGetItemValLong(dialogId, kItemMainPenPicker));
}

Int16 ContourClick(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kPenLayerOk:
            return CheckLayerVisibleUnlocked(Int16(DGGetItemValLong(dialogId, kItemLayer)))
                       ? kPenLayerOk
                       : 0;
        case kPenLayerCancel:
            Contour(data).header.resultFlag = 0;
            return kPenLayerCancel;
        default:
            return 0;
    }
}

const DialogHandlers kContourHandlers = {360,          538,           ContourInit,  ContourReadBack,
                                         ContourClick, ContourChange, ContourTrack, nullptr};

// ---------------------------------------------------------------------------
// The altitude dialog.

enum : Int16 {
    kAltItemModeHeader = 3,
    kAltItemTitle = 5,
    kAltItemAltitudeLabel = 7,
    kAltItemAltitude = 8,
    kAltItemPointsLabel = 9,
    kAltItemPointPen = 12,
    kAltItemPointPenPicker = 13,
    kAltItemConstraintsLabel = 14,
    kAltItemConstraintPen = 17,
    kAltItemConstraintPenPicker = 18,
    kAltItemLineType = 19,
    kAltItemLayer = 22,
};

ContourLineAltitudeDialogData& Altitude(void* data)
{
    return *static_cast<ContourLineAltitudeDialogData*>(data);
}

void AltitudeInit(void* data, Int16 dialogId)
{
    const ContourInputSettings& record = *Altitude(data).record;
    SetModeHeader(dialogId, kAltItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kAltItemTitle, TQ_StrGeneral, 40);
    SetLocalizedItemText(dialogId, kAltItemAltitudeLabel, TQ_StrGeneral, 43);
    SetLocalizedItemText(dialogId, kAltItemPointsLabel, TQ_StrGeneral, 51);
    SetLocalizedItemText(dialogId, kAltItemConstraintsLabel, TQ_StrGeneral, 52);

    RegisterUserControl(dialogId, kAltItemPointPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kAltItemConstraintPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kAltItemLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kAltItemLayer, APIUserControlType_Layer);

    DGSetItemValDouble(dialogId, kAltItemAltitude, record.altitude);
    DGSetItemValLong(dialogId, kAltItemLineType, record.constraintLineType);
    DGSetItemValLong(dialogId, kAltItemLayer, record.layer);
    DGSetItemValLong(dialogId, kAltItemPointPen, UInt16(record.pointPen));
    DGSetItemValLong(dialogId, kAltItemPointPenPicker, UInt16(record.pointPen));
    DGSetItemValLong(dialogId, kAltItemConstraintPen, UInt16(record.constraintPen));
    DGSetItemValLong(dialogId, kAltItemConstraintPenPicker, UInt16(record.constraintPen));
}

void AltitudeReadBack(void* data, Int16 dialogId)
{
    ContourLineAltitudeDialogData& dialog = Altitude(data);
    ContourInputSettings& record = *dialog.record;
    ContourInputSettings& working = dialog.working;
    UInt8* flags = dialog.changed;

    working.altitude = DGGetItemValDouble(dialogId, kAltItemAltitude);
    working.layer = DGGetItemValLong(dialogId, kAltItemLayer);
    working.constraintLineType = DGGetItemValLong(dialogId, kAltItemLineType);
    working.pointPen = Int16(DGGetItemValLong(dialogId, kAltItemPointPen));
    working.constraintPen = Int16(DGGetItemValLong(dialogId, kAltItemConstraintPen));

    TakeDoubleIfDiffers(record.altitude, working.altitude, flags[kContourInputAltitude]);
    TakeIfDiffers(record.layer, working.layer, flags[kContourInputLayer]);
    TakeIfDiffers(record.constraintLineType, working.constraintLineType,
                  flags[kContourInputLineType]);
    TakeIfDiffers(record.pointPen, working.pointPen, flags[kContourInputPointPen]);
    TakeIfDiffers(record.constraintPen, working.constraintPen, flags[kContourInputConstraintPen]);
}

void AltitudeChange(void*, Int16 dialogId, Int16 item)
{
    if (item == kAltItemPointPen)
        DGSetItemValLong(dialogId, kAltItemPointPenPicker,
                         DGGetItemValLong(dialogId, kAltItemPointPen));
    else if (item == kAltItemConstraintPen)
        DGSetItemValLong(dialogId, kAltItemConstraintPenPicker,
                         DGGetItemValLong(dialogId, kAltItemConstraintPen));
}

void AltitudeTrack(void*, Int16 dialogId, Int16 item)
{
    if (item == kAltItemPointPenPicker)
        DGSetItemValLong(dialogId, kAltItemPointPen,
                         DGGetItemValLong(dialogId, kAltItemPointPenPicker));
    else if (item == kAltItemConstraintPenPicker)
        DGSetItemValLong(dialogId, kAltItemConstraintPen,
                         DGGetItemValLong(dialogId, kAltItemConstraintPenPicker));
}

Int16 AltitudeClick(void* data, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kPenLayerOk:
            return CheckLayerVisibleUnlocked(Int16(DGGetItemValLong(dialogId, kAltItemLayer)))
                       ? kPenLayerOk
                       : 0;
        case kPenLayerCancel:
            Altitude(data).header.resultFlag = 0;
            return kPenLayerCancel;
        default:
            return 0;
    }
}

const DialogHandlers kAltitudeHandlers = {
    350,           334,    AltitudeInit, AltitudeReadBack, AltitudeClick, AltitudeChange,
    AltitudeTrack, nullptr};

}  // namespace

bool RunContourLineSettingsDialog(ContourLineDialogData& data, ContourLineSettings* settings,
                                  const double* minZ, const double* maxZ, UInt8 useRange)
{
    data.minZ = minZ != nullptr ? *minZ : 0.0;
    data.maxZ = maxZ != nullptr ? *maxZ : 0.0;
    data.useRange = useRange;
    return RunSettingsEdit<kContourHandlers>(kContourLineSettingsDialogId, data, settings);
}

bool RunContourLineAltitudeDialog(ContourLineAltitudeDialogData& data, ContourInputSettings* record)
{
    if (record == nullptr) return false;
    data.record = record;
    for (UInt8& flag : data.changed) flag = 0;
    data.working = *record;
    return RunModalDialog(kContourLineAltitudeDialogId,
                          RecordDialogCallback<ContourLineAltitudeDialogData, kAltitudeHandlers>,
                          &data);
}
