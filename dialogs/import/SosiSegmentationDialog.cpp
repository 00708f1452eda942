/*
 * Asks for the arc segmentation values: a segment number, a second one that goes with a small
 * radius, and whether to use the answer for all. The data's address goes through RunModalDialog to
 * the callback, which stores the dialog id, fills the items at Init and copies them back at Close
 * with OK. Cancel leaves the values as they were.
 */
#include "dialogs/import/SosiSegmentationDialog.h"

#include "dialogs/framework/DialogFramework.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kGroup = 3,
    kSegmentsText = 4,
    kSegments = 6,
    kSmallText = 8,
    kSmallRadius = 10,
    kSmallSegments = 12,
    kUseForAll = 13,
};

// The language index is added to this base. Init does so itself for the title, which needs a
// finished string; the item texts pass the base as it is.
constexpr UInt16 kTexts = 32710;

void Init(SosiArcSegmentationData& data, Int16 dialogId)
{
    DGSetDialogTitle(dialogId,
                     LoadLocalizedString(UInt16(kTexts + gLanguageIndex), 43).ToUniString());
    SetLocalizedItemText(dialogId, kOk, kTexts, 64);
    SetLocalizedItemText(dialogId, kCancel, kTexts, 5);
    SetLocalizedItemText(dialogId, kGroup, kTexts, 40);
    SetLocalizedItemText(dialogId, kSegmentsText, kTexts, 41);
    SetLocalizedItemText(dialogId, kSmallText, kTexts, 42);
    SetLocalizedItemText(dialogId, kUseForAll, kTexts, 44);
    DGSetItemValLong(dialogId, kSegments, data.segments);
    DGSetItemValLong(dialogId, kSmallSegments, data.smallSegments);
    DGSetItemValDouble(dialogId, kSmallRadius, data.smallRadius);
    // A hidden box still carries a value: the caller's useForAll goes in here and ReadBack takes
    // it out again on OK, so the caller's choice survives a dialog that does not offer it.
    if (data.useForAllShown == 0) {
        DGHideItem(dialogId, kUseForAll);
        DGSetItemValLong(dialogId, kUseForAll, data.useForAll);
    }
    DGSetDialogClientSize(dialogId, 343, 233, 0, true);
}

void ReadBack(SosiArcSegmentationData& data, Int16 dialogId)
{
    data.segments = DGGetItemValLong(dialogId, kSegments);
    data.smallSegments = DGGetItemValLong(dialogId, kSmallSegments);
    data.smallRadius = DGGetItemValDouble(dialogId, kSmallRadius);
    data.useForAll = DGGetItemValLong(dialogId, kUseForAll) != 0 ? 1 : 0;
}

}  // namespace

Int16 SosiArcSegmentationDlgCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                                     DGMessageData)
{
    auto* data = reinterpret_cast<SosiArcSegmentationData*>(userData);
    if (data == nullptr) return 0;
    switch (static_cast<DialogMessage>(message)) {
        case DialogMessage::Init:
            data->dialogId = UInt16(dialogId);
            Init(*data, dialogId);
            return 0;
        case DialogMessage::Click:
            // Other clicks return 0, which keeps the dialog open.
            return item == kOk || item == kCancel ? item : Int16(0);
        case DialogMessage::Close:
            if (item == kOk) ReadBack(*data, dialogId);
            data->dialogId = 0;
            return item;
        default:
            return 0;
    }
}

bool RunSosiArcSegmentationDialog(SosiArcSegmentationData& data)
{
    return RunModalDialog(kSosiSegmentationDialogId, SosiArcSegmentationDlgCallback, &data);
}
