/*
 * Runs five modal dialogs, each opened by a Run function that hands RunModalDialog a callback and
 * the caller's record. The camera, update and mesh callbacks switch over the messages themselves:
 * Init fills the items, Click decides whether the dialog ends, and Close clears the stored dialog
 * id. The segmentation and capture dialogs supply a table of handlers and leave the dispatch to
 * the dialog framework. Values travel only through the record, which the callback finds again in
 * userData.
 */
#include "dialogs/tools/SmallToolDialogs.h"

#include <algorithm>

#include "DG.h"
#include "foundation/Localization.h"
#include "params/Preferences.h"

namespace {

// These are item numbers and also the values the callbacks return from Click to end the dialog;
// returning 0 keeps it open.
constexpr Int16 kOk = 1;
constexpr Int16 kCancel = 2;

constexpr Int32 kCommonOk = 64;
constexpr Int32 kCommonCancel = 5;

void SetText(Int16 dialogId, Int16 item, UInt16 listBase, Int32 entry)
{
    SetLocalizedItemText(dialogId, item, listBase, entry);
}

// Each language has its own string list: with gLanguageIndex 2 the title is read from list
// listBase + 2, and entry picks the text inside that list.
void SetTitle(Int16 dialogId, UInt16 listBase, Int32 entry)
{
    DGSetDialogTitle(dialogId,
                     LoadLocalizedString(UInt16(listBase + gLanguageIndex), entry).ToUniString());
}

void SetOkCancel(Int16 dialogId)
{
    SetText(dialogId, kOk, TQ_StrCommon, kCommonOk);
    SetText(dialogId, kCancel, TQ_StrCommon, kCommonCancel);
}

// ---------------------------------------------------------------------------
// Camera settings

enum : Int16 { kCameraHeader = 3, kCameraDistanceLabel = 6, kCameraDistance = 8 };

Int16 CameraCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData, DGMessageData)
{
    auto* data = reinterpret_cast<CameraDialogData*>(userData);
    // Without a record there is nothing to fill or store, so every message is answered with 0.
    if (data == nullptr) return 0;
    switch (static_cast<DialogMessage>(message)) {
        case DialogMessage::Init:
            // The id stays in the header from Init until Close sets it back to 0, so a value other
            // than 0 marks an open dialog.
            data->header.dialogId = UInt16(dialogId);
            SetModeHeader(dialogId, kCameraHeader);
            SetTitle(dialogId, TQ_StrDialogTexts, 21);
            SetOkCancel(dialogId);
            SetText(dialogId, kCameraDistanceLabel, TQ_StrGeneral, 111);
            // The limit goes in before the value. RunCameraSettingsDialog has already cut distance
            // to maximum, so the value set next respects the limit.
            DGSetItemMaxDouble(dialogId, kCameraDistance, data->maximum);
            DGSetItemValDouble(dialogId, kCameraDistance, data->distance);
            DGSetFocus(dialogId, kCameraDistance);
            DGSetDialogClientSize(dialogId, 275, 148, 0, true);
            RestoreDialogPosition(data->header);
            return 0;
        case DialogMessage::Click:
            if (item == kOk) return kOk;
            if (item == kCancel) {
                // The entered distance is dropped on this path, because Close reads the edit for
                // OK only.
                data->header.resultFlag = 0;
                return kCancel;
            }
            return 0;
        case DialogMessage::Close:
            // The edit has to be read here, while the dialog's items still exist; once
            // RunModalDialog has returned they are gone.
            if (item == kOk) data->distance = DGGetItemValDouble(dialogId, kCameraDistance);
            data->header.dialogId = 0;
            return item;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Update prompt

enum : Int16 { kUpdateQuestion = 3, kUpdateDontAsk = 5 };

Int16 UpdateCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData, DGMessageData)
{
    auto* data = reinterpret_cast<UpdateProjectDialogData*>(userData);
    if (data == nullptr) return 0;
    switch (static_cast<DialogMessage>(message)) {
        case DialogMessage::Init:
            data->header.dialogId = UInt16(dialogId);
            SetText(dialogId, kOk, TQ_StrGeneral, 98);
            SetText(dialogId, kCancel, TQ_StrGeneral, 99);
            SetText(dialogId, kUpdateQuestion, TQ_StrDialogTexts, 35);
            SetText(dialogId, kUpdateDontAsk, TQ_StrDialogTexts, 36);
            // The box starts unticked at each opening, matching the 0 that RunUpdateProjectDialog
            // puts into the record.
            DGSetItemValLong(dialogId, kUpdateDontAsk, 0);
            DGSetDialogClientSize(dialogId, 380, 118, 0, true);
            DGSetFocus(dialogId, DG_NO_ITEM);
            return 0;
        case DialogMessage::Click:
            if (item == kOk) return kOk;
            if (item == kCancel) {
                // Cancel stands for "No" here, and its tick counts too. It is read at the click,
                // whereas the tick given with OK is read in Close.
                data->dontAskAgain = DGGetItemValLong(dialogId, kUpdateDontAsk) == 1 ? 1 : 0;
                return kCancel;
            }
            return 0;
        case DialogMessage::Close:
            if (item == kOk)
                data->dontAskAgain = DGGetItemValLong(dialogId, kUpdateDontAsk) == 1 ? 1 : 0;
            data->header.dialogId = 0;
            return item;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Mesh conversion

enum : Int16 { kMeshFirstText = 4, kMeshLastText = 10 };

Int16 MeshConversionCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                             DGMessageData)
{
    auto* data = reinterpret_cast<MeshConversionDialogData*>(userData);
    if (data == nullptr) return 0;
    switch (static_cast<DialogMessage>(message)) {
        case DialogMessage::Init:
            // This record has no DialogDataHeader, only its own dialogId, so there is neither a
            // result flag to clear nor a position to restore.
            data->dialogId = UInt16(dialogId);
            SetTitle(dialogId, TQ_StrDialogTitles, 26);
            SetText(dialogId, kOk, TQ_StrGeneral, 162);
            SetText(dialogId, kCancel, TQ_StrCommon, kCommonCancel);
            // Items and entries run in parallel: item 4 shows entry 129, item 7 entry 132 and item
            // 10 entry 135. A new text item in between needs its entry at the matching place.
            for (Int16 text = kMeshFirstText; text <= kMeshLastText; ++text)
                SetText(dialogId, text, TQ_StrGeneral, 129 + (text - kMeshFirstText));
            // This must follow the loop, since it replaces the texts that the loop has just given
            // items 5 and 6.
            if (data->otherWording != 0) {
                SetText(dialogId, 5, TQ_StrGeneral, 160);
                SetText(dialogId, 6, TQ_StrGeneral, 161);
            }
            DGSetDialogClientSize(dialogId, 450, 230, 0, true);
            DGSetFocus(dialogId, DG_NO_ITEM);
            return 0;
        case DialogMessage::Click:
            // Both buttons end the dialog with their own number; a click on another item changes
            // nothing in the record.
            return item == kOk || item == kCancel ? item : Int16(0);
        case DialogMessage::Close:
            data->dialogId = 0;
            return item;
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Curve segmentation

enum : Int16 { kSegAlongArc = 5, kSegCount = 6, kSegByLength = 8, kSegLength = 9 };

// Keeps just the edit of the chosen rule open for input. It runs at Init and after each change of
// rule, so the enabled edit and the chosen button agree.
void EnableSegmentationValue(Int16 dialogId, bool alongArc)
{
    if (alongArc) {
        DGEnableItem(dialogId, kSegCount);
        DGDisableItem(dialogId, kSegLength);
    } else {
        DGDisableItem(dialogId, kSegCount);
        DGEnableItem(dialogId, kSegLength);
    }
}

void SegmentationInit(void* data, Int16 dialogId)
{
    // The settings pointer is followed without a check; RunCurveSegmentationDialog refuses null
    // before the dialog can open.
    const CurveSegmentationSettings& settings =
        *static_cast<CurveSegmentationDialogData*>(data)->settings;
    SetDialogTitleAndButtons(dialogId, 30);
    SetText(dialogId, kSegAlongArc, TQ_StrGeneral, 194);
    SetText(dialogId, kSegByLength, TQ_StrGeneral, 195);
    // Any value other than 0 selects the rule with a fixed number per arc; reading back normalizes
    // it to 1 or 0.
    const bool alongArc = settings.segmentsAlongArc != 0;
    DGSetItemValLong(dialogId, alongArc ? kSegAlongArc : kSegByLength, 1);
    DGSetItemValDouble(dialogId, kSegLength, settings.segmentLength);
    DGSetItemValLong(dialogId, kSegCount, Int16(settings.segmentsPerArc & 0xFFFF));
    EnableSegmentationValue(dialogId, alongArc);
}

// The state is taken from the kSegAlongArc button and not from the item that changed, so a message
// from either button of the pair gives the same result.
void SegmentationChange(void*, Int16 dialogId, Int16 item)
{
    if (item == kSegAlongArc || item == kSegByLength)
        EnableSegmentationValue(dialogId, DGGetItemValLong(dialogId, kSegAlongArc) == 1);
}

Int16 SegmentationClick(void*, Int16, Int16 item)
{
    return item == kOk || item == kCancel ? item : Int16(0);
}

// Both values are stored, including the one in the disabled edit, so switching the rule later
// finds the other value again. The length is raised to the minimum if needed: 0.0005 becomes
// 0.001, while 2.0 stays.
void SegmentationReadBack(void* data, Int16 dialogId)
{
    CurveSegmentationSettings& settings =
        *static_cast<CurveSegmentationDialogData*>(data)->settings;
    settings.segmentsAlongArc = DGGetItemValLong(dialogId, kSegAlongArc) == 1 ? 1 : 0;
    // The edit holds a positive minimum; an older value read back stays usable.
    settings.segmentLength =
        std::max(DGGetItemValDouble(dialogId, kSegLength), kMinimumSegmentLength);
    settings.segmentsPerArc = DGGetItemValLong(dialogId, kSegCount);
}

// The position in the table gives each function its role: init, read-back, click, change. Slots
// with nullptr have no handler.
const DialogHandlers kSegmentationHandlers = {
    235,     185,    SegmentationInit, SegmentationReadBack, SegmentationClick, SegmentationChange,
    nullptr, nullptr};

// ---------------------------------------------------------------------------
// Settings capture and restore

enum : Int16 {
    kCaptureHeading = 3,
    kCaptureFirstLine = 5,
    kCaptureLastLine = 12,
    kCapture = 13,
    kRestore = 14,
};

void CaptureInit(void*, Int16 dialogId)
{
    SetDialogTitleAndButtons(dialogId, 15);
    SetText(dialogId, kCaptureHeading, TQ_StrGeneral, 100);
    // Items 5 to 12 take entries 103 to 110 in step, so item 8 shows entry 106.
    for (Int16 line = kCaptureFirstLine; line <= kCaptureLastLine; ++line)
        SetText(dialogId, line, TQ_StrGeneral, 103 + (line - kCaptureFirstLine));
    SetText(dialogId, kCapture, TQ_StrGeneral, 101);
    SetText(dialogId, kRestore, TQ_StrGeneral, 102);
    // Capture and restore act at once when clicked, so there is nothing left for OK to confirm.
    DGHideItem(dialogId, kOk);
}

// The data pointer is the header itself, because CaptureCallback passes the header in both roles.
// Giving this dialog a larger record means changing the cast here as well.
Int16 CaptureClick(void* data, Int16 dialogId, Int16 item)
{
    DialogDataHeader& header = *static_cast<DialogDataHeader*>(data);
    switch (item) {
        case kCapture:
        case kRestore:
            // Without application data nothing is saved or loaded, yet the dialog still closes
            // below.
            if (gAppData != nullptr) {
                if (item == kCapture)
                    SaveSettings(*gAppData);
                else
                    LoadSettings(*gAppData);
            }
            // Capture and restore leave the same flag as Cancel does. The dialog is ended by the
            // abort call, so the click itself returns 0.
            header.resultFlag = 0;
            DGAbortModalDialog(dialogId);
            return 0;
        case kCancel:
            header.resultFlag = 0;
            return kCancel;
        case kOk:
            return kOk;
        default:
            return 0;
    }
}

// The read-back slot is empty: the work is done in CaptureClick and no item holds a value to
// store.
const DialogHandlers kCaptureHandlers = {340,          263,     CaptureInit, nullptr,
                                         CaptureClick, nullptr, nullptr,     nullptr};

// The caller's record is a bare DialogDataHeader with no settings pointer in it, so this callback
// dispatches directly instead of using RecordDialogCallback.
Int16 CaptureCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                      DGMessageData messageData)
{
    auto* header = reinterpret_cast<DialogDataHeader*>(userData);
    if (header == nullptr) return 0;
    return DispatchDialogMessage(kCaptureHandlers, *header, header, message, dialogId, item,
                                 messageData);
}

}  // namespace

bool RunCameraSettingsDialog(CameraDialogData& data, const double* maximum)
{
    // A path shorter than the edit's minimum would put the edit's maximum
    // below its minimum; the minimum is then offered.
    data.maximum = std::max(maximum != nullptr ? *maximum : 0.0, kCameraMinimumDistance);
    // With a path of 0.04 the maximum becomes 0.1, and a stored distance of 5 is cut to 0.1 too.
    // The cut stays in the record even when the user cancels.
    if (data.distance > data.maximum) data.distance = data.maximum;
    return RunModalDialog(kCameraSettingsDialogId, CameraCallback, &data);
}

bool RunUpdateProjectDialog(UpdateProjectDialogData& data)
{
    // An answer from an earlier run must not survive in a reused record.
    data.dontAskAgain = 0;
    return RunModalDialog(kUpdateProjectDialogId, UpdateCallback, &data);
}

bool RunMeshConversionDialog(MeshConversionDialogData& data)
{
    return RunModalDialog(kMeshConversionDialogId, MeshConversionCallback, &data);
}

bool RunCurveSegmentationDialog(CurveSegmentationDialogData& data,
                                CurveSegmentationSettings* settings)
{
    // Nothing is opened without settings, and data is left untouched in that case.
    if (settings == nullptr) return false;
    data.settings = settings;
    return RunModalDialog(kCurveSegmentationDialogId,
                          RecordDialogCallback<CurveSegmentationDialogData, kSegmentationHandlers,
                                               &CurveSegmentationDialogData::settings>,
                          &data);
}

bool RunCaptureSettingsDialog(DialogDataHeader& data)
{
    return RunModalDialog(kCaptureSettingsDialogId, CaptureCallback, &data);
}
