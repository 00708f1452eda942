/*
 * Runs two modal dialogs: one for the levels, step, pens and display of contour lines, one for the
 * altitude, pens, line type and layer of contour input. Each has its own handler table, whose init
 * function shows the record, whose change and track functions keep pen edits and pickers equal,
 * and whose read-back collects the items through field tables. In the first dialog, fields that
 * several edited objects cannot share are shown but disabled and not written back.
 */
#include "dialogs/settings/ContourLineDialogs.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"
#include "params/AppData.h"

namespace {

// Used by both dialogs, which therefore carry the same title.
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
// The range must stay contiguous for the loop in EnableSecondary. kItemMainLines (33) lies outside
// it, so the switch that turns the group off remains usable to turn it on again.
constexpr Int16 kSecondaryLast = 31;

ContourLineDialogData& Contour(void* data)
{
    return *static_cast<ContourLineDialogData*>(data);
}

bool SeveralEdited()
{
    // Without application data this counts as a single edit. A count of 1 gives false, 2 or more
    // gives true.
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

// Shows the record and the altitude range. minZ, maxZ and useRange must be in the data by now,
// which RunContourLineSettingsDialog sees to.
void ContourInit(void* data, Int16 dialogId)
{
    const ContourLineDialogData& dialog = Contour(data);
    const ContourLineSettings& record = *dialog.settings;

    // The text resource is chosen by adding the language index to the base id; the result is the
    // start of the range line that is completed further down.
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

    // With useRange set, the terrain's limits replace the stored levels. For a record of 0 to 10
    // and a terrain of 2 to 14 the dialog opens with 2 and 14, otherwise with 0 and 10. The range
    // line shows the same two numbers.
    const double first = dialog.useRange != 0 ? dialog.minZ : record.minLevel;
    const double final = dialog.useRange != 0 ? dialog.maxZ : record.maxLevel;
    range.Append(FormatDoubleWidth(first, 0, 0));
    range.AppendAnsi("     max: ");
    range.Append(FormatDoubleWidth(final, 0, 0));
    DGSetItemText(dialogId, kItemRangeLine, range.ToUniString());

    // Without a terrain the range is 0 to 0; holding the altitudes to it would
    // pin both to 0.
    if (dialog.maxZ >= dialog.minZ && (dialog.useRange != 0 || dialog.maxZ > dialog.minZ)) {
        // Limits also apply to level ground when useRange is set: 5 to 5 holds both altitudes at
        // 5. Without useRange, equal limits count as no range, and a maximum below the minimum
        // sets none in either case.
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

    // Must run before the test for several objects. It may enable the step edit and its spin
    // control, which the loop below then disables again.
    EnableSecondary(dialogId, record.mainLines != 0);
    if (SeveralEdited()) {
        // The secondary pen is left out because several objects can share it. Disabling
        // kItemMainLines also keeps the user from switching the whole group back on through
        // ContourChange.
        for (Int16 item : {kItemFirst, kItemFinal, kItemStep, kItemMainLines, kItemEveryLabel,
                           kItemEvery, kItemEverySpin})
            DGDisableItem(dialogId, item);
    }
}

// The fields the read-back takes by item.
using C = ContourLineSettings;
// Fields that make sense for one object as well as for several, so they are read back in both
// cases. Each pen is taken from its number edit, not from its picker.
constexpr ItemField<C> kContourFields[] = {
    Item(kItemLayer, &C::layer, C::kLayer),    Item(kItemShow2D, &C::show2D, C::kShow2D),
    Item(kItemShow3D, &C::show3D, C::kShow3D), Item(kItemLineType, &C::lineType, C::kLineType),
    Item(kItemPen, &C::pen, C::kPen),          Item(kItemMainPen, &C::mainPen, C::kMainPen),
};
// The fields several objects cannot share: their items are disabled then,
// and what they show is no choice of the user's and is not written.
constexpr ItemField<C> kOwnFields[] = {
    Item(kItemFirst, &C::minLevel, C::kMinLevel),
    Item(kItemFinal, &C::maxLevel, C::kMaxLevel),
    Item(kItemStep, &C::step, C::kStep),
    Item(kItemMainLines, &C::mainLines, C::kMainLines),
    Item(kItemEvery, &C::mainEvery, C::kMainEvery),
};

// The object's own fields go through two separate calls, so that the second, which takes the
// values over, can be left out when several objects are edited. The shared fields need no such
// split.
void ContourReadBack(void* data, Int16 dialogId)
{
    ContourLineDialogData& dialog = Contour(data);
    ReadBackItems(dialog, dialogId, kContourFields);
    ReadItems(dialog, dialogId, kOwnFields);
    if (!SeveralEdited()) TakeItems(dialog, kOwnFields);
}

void ContourChange(void*, Int16 dialogId, Int16 item)
{
    switch (item) {
        case kItemFirst:
        case kItemFinal: {
            const double first = DGGetItemValDouble(dialogId, kItemFirst);
            const double final = DGGetItemValDouble(dialogId, kItemFinal);
            // Levels entered in the wrong order are exchanged rather than refused: 12 and 5 become
            // 5 and 12. Both were read before either is written, so neither is lost; equal levels
            // stay as they are.
            if (first > final) {
                DGSetItemValDouble(dialogId, kItemFirst, final);
                DGSetItemValDouble(dialogId, kItemFinal, first);
            }
            break;
        }
        case kItemPen:
            // Copies from edit to picker; ContourTrack does the reverse. Both are needed because
            // the read-back looks at the edit alone.
            DGSetItemValLong(dialogId, kItemPenPicker, DGGetItemValLong(dialogId, kItemPen));
            break;
        case kItemMainPen:
            DGSetItemValLong(dialogId, kItemMainPenPicker,
                             DGGetItemValLong(dialogId, kItemMainPen));
            break;
        case kItemMainLines:
            // The group follows the switch at once, in the same way ContourInit set it from the
            // record.
            EnableSecondary(dialogId, DGGetItemValLong(dialogId, kItemMainLines) != 0);
            break;
        default:
            break;
    }
}

// A picked pen has to be copied into its number edit, otherwise the read-back would miss the
// choice.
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
            // A layer that fails the check gives 0, which keeps the dialog open with the user's
            // entries in place.
            return CheckLayerVisibleUnlocked(Int16(DGGetItemValLong(dialogId, kItemLayer)))
                       ? kPenLayerOk
                       : 0;
        case kPenLayerCancel:
            // Clearing the flag marks the run as not confirmed before the dialog closes.
            Contour(data).header.resultFlag = 0;
            return kPenLayerCancel;
        default:
            return 0;
    }
}

// The dialog has two pairs of pen edit and picker, so it brings its own handlers and uses just the
// OK and Cancel ids of the shared pen and layer items. Nothing is owner-drawn, hence the null.
const DialogHandlers kContourHandlers = {360,          538,           ContourInit,  ContourReadBack,
                                         ContourClick, ContourChange, ContourTrack, nullptr};

// ---------------------------------------------------------------------------
// The altitude dialog.

enum : Int16 {
    // These ids belong to a different dialog and overlap with those above: 8 is the altitude edit
    // here and a label there. The two sets must not be mixed.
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

// Unlike ContourInit it sets no limits on the altitude and disables no items, so the record's
// values are shown as they are.
void AltitudeInit(void* data, Int16 dialogId)
{
    const ContourInputSettings& record = *Altitude(data).settings;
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
    // Both pens are written to edit and picker alike, so that each pair agrees before the first
    // change.
    DGSetItemValLong(dialogId, kAltItemPointPen, UInt16(record.pointPen));
    DGSetItemValLong(dialogId, kAltItemPointPenPicker, UInt16(record.pointPen));
    DGSetItemValLong(dialogId, kAltItemConstraintPen, UInt16(record.constraintPen));
    DGSetItemValLong(dialogId, kAltItemConstraintPenPicker, UInt16(record.constraintPen));
}

// The fields the altitude dialog's read-back takes by item.
constexpr ItemField<ContourInputSettings> kAltitudeFields[] = {
    Item(kAltItemAltitude, &ContourInputSettings::altitude, kContourInputAltitude),
    Item(kAltItemLayer, &ContourInputSettings::layer, kContourInputLayer),
    Item(kAltItemLineType, &ContourInputSettings::constraintLineType, kContourInputLineType),
    Item(kAltItemPointPen, &ContourInputSettings::pointPen, kContourInputPointPen),
    Item(kAltItemConstraintPen, &ContourInputSettings::constraintPen, kContourInputConstraintPen),
};

// Every field in the table is read back, with no exception for several edited objects.
void AltitudeReadBack(void* data, Int16 dialogId)
{
    ReadBackItems(Altitude(data), dialogId, kAltitudeFields);
}

// From number edit to picker, for the pens of the points and of the constraints. Other items need
// no reaction until the read-back.
void AltitudeChange(void*, Int16 dialogId, Int16 item)
{
    if (item == kAltItemPointPen)
        DGSetItemValLong(dialogId, kAltItemPointPenPicker,
                         DGGetItemValLong(dialogId, kAltItemPointPen));
    else if (item == kAltItemConstraintPen)
        DGSetItemValLong(dialogId, kAltItemConstraintPenPicker,
                         DGGetItemValLong(dialogId, kAltItemConstraintPen));
}

// From picker to number edit, the item that kAltitudeFields reads.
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
            // OK depends on the layer alone; the altitude and the pens are not checked here.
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

// Same slot order as the contour table: init, read-back, click, change, track and no owner
// drawing.
const DialogHandlers kAltitudeHandlers = {
    350,           334,    AltitudeInit, AltitudeReadBack, AltitudeClick, AltitudeChange,
    AltitudeTrack, nullptr};

}  // namespace

bool RunContourLineSettingsDialog(ContourLineDialogData& data, ContourLineSettings* settings,
                                  const double* minZ, const double* maxZ, UInt8 useRange)
{
    // Set before the dialog starts, because ContourInit reads them. A missing limit counts as 0,
    // so two null pointers give 0 to 0. That leaves the altitudes free while useRange is 0, but
    // with useRange set it would hold both at 0, so real limits belong with it.
    data.minZ = minZ != nullptr ? *minZ : 0.0;
    data.maxZ = maxZ != nullptr ? *maxZ : 0.0;
    data.useRange = useRange;
    return RunSettingsEdit<kContourHandlers>(kContourLineSettingsDialogId, data, settings);
}

bool RunContourLineAltitudeDialog(ContourLineAltitudeDialogData& data, ContourInputSettings* record)
{
    // Needs no preparation of the data beyond the record, since AltitudeInit reads nothing else
    // from it.
    return RunSettingsEdit<kAltitudeHandlers>(kContourLineAltitudeDialogId, data, record);
}
