/*
 * Shows the text export settings in a modal dialog and writes the user's choices back into the
 * export record. RunDialogOn ties the record to the dialog data and drives the handler table: Init
 * fills the items, Click ends the dialog, ReadBack stores the two choices. The destination is only
 * displayed, shortened to its file name.
 */
#include "dialogs/tools/TextExportDialog.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "import/text/TextExport.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemDestinationLabel = 4,
    kItemFileName = 6,
    kItemOrderLabel = 7,
    kItemXFirst = 9,
    kItemYFirst = 10,
    kItemContentLabel = 11,
    kItemMeshOnly = 13,
    kItemWithModifications = 14,
};

constexpr Int32 kTitleEntry = 15;

TextExportDialogData& Data(void* data)
{
    return *static_cast<TextExportDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    // The handlers reach the record through exportData and follow it unchecked, so the pointer
    // must be set before Init.
    const TextExportData& record = *Data(data).exportData;
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemDestinationLabel, TQ_StrGeneral, 85);
    SetLocalizedItemText(dialogId, kItemOrderLabel, TQ_StrGeneral, 86);
    SetLocalizedItemText(dialogId, kItemContentLabel, TQ_StrGeneral, 87);
    DGSetItemText(dialogId, kItemXFirst, GS::UniString("X - Y - Z"));
    DGSetItemText(dialogId, kItemYFirst, GS::UniString("Y - X - Z"));
    SetLocalizedItemText(dialogId, kItemMeshOnly, TQ_StrGeneral, 89);
    SetLocalizedItemText(dialogId, kItemWithModifications, TQ_StrGeneral, 88);
    // One button of each pair is set to 1, so both choices are already made when the dialog opens.
    DGSetItemValLong(dialogId, record.xFirst ? kItemXFirst : kItemYFirst, 1);
    DGSetItemValLong(dialogId, record.withModifications ? kItemWithModifications : kItemMeshOnly,
                     1);
    DGSetItemText(dialogId, kItemFileName, DestinationFileName(record.path).ToUniString());
}

void ReadBack(void* data, Int16 dialogId)
{
    TextExportData& record = *Data(data).exportData;
    record.xFirst = DGGetItemValLong(dialogId, kItemXFirst) == 1;
    // Derived from the opposite button: the modifications are exported unless mesh only is chosen.
    record.withModifications = DGGetItemValLong(dialogId, kItemMeshOnly) != 1;
}

Int16 Click(void* data, Int16, Int16 item)
{
    if (item == kItemOk) return kItemOk;
    if (item == kItemCancel) {
        Data(data).header.resultFlag = 0;
        return kItemCancel;
    }
    return 0;
}

const DialogHandlers kHandlers = {415, 293, Init, ReadBack, Click, nullptr, nullptr, nullptr};

}  // namespace

// The later of the two separators counts: in "a/b\c.txt" they stand at 1 and 3, so the name starts
// at 4 and "c.txt" is returned.
TQ_String DestinationFileName(const TQ_String& path)
{
    if (path.IsNull()) return TQ_String("");
    // The host writes its paths with either separator.
    const Int32 last = std::max(path.FindLastChar('\\'), path.FindLastChar('/'));
    // No separator of either kind means that the path is already a bare name.
    if (last < 0) return path;
    return path.MidToEnd(UInt32(last + 1));
}

bool RunTextExportSettingsDialog(TextExportDialogData& data, TextExportData& exportData)
{
    return RunDialogOn<kHandlers, &TextExportDialogData::exportData>(kTextExportDialogId, data,
                                                                     exportData);
}
