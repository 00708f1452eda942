/*
 * Lets the user set how a terrain outline is searched and how it is drawn. The run function loads
 * the search values into the dialog data, Init shows them beside the record's pen, layer and ID
 * text, and ReadBack collects both groups. The search values return in the dialog data without
 * change flags, while the record's fields go through the working copy with flags. The angle
 * changes its unit on the way: radians before Init, degrees after ReadBack.
 */
#include "dialogs/settings/OutlineSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog resource; a renumbered item there needs the same change here.
enum : Int16 {
    kItemModeHeader = 4,
    kItemSearchTypeLabel = 6,
    kItemPolygonal = 8,
    kItemRectangular = 9,
    kItemCorridorLabel = 10,
    kItemCorridor = 13,
    kItemAngle = 15,
    kItemShowingLabel = 16,
    kItemPen = 19,
    kItemPenPicker = 20,
    kItemLayer = 23,
    kItemIdLabel = 24,
    kItemId = 25,
};

constexpr Int32 kTitleEntry = 6;
constexpr Int32 kEntrySearchType = 2;
constexpr Int32 kEntryOutlineShowing = 3;
constexpr Int32 kEntryCorridorSettings = 57;

// Handlers receive their data as void*; the cast holds only for the OutlineDialogData passed to
// the run function.
OutlineDialogData& Data(void* data)
{
    return *static_cast<OutlineDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    const OutlineDialogData& dialog = Data(data);
    const OutlineSettings& record = *dialog.settings;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemSearchTypeLabel, TQ_StrDialogTexts, kEntrySearchType);
    SetLocalizedItemText(dialogId, kItemCorridorLabel, TQ_StrGeneral, kEntryCorridorSettings);
    SetLocalizedItemText(dialogId, kItemShowingLabel, TQ_StrDialogTexts, kEntryOutlineShowing);

    RegisterUserControl(dialogId, kItemPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    // The radios are read back whether or not they can be changed, so they
    // always show the search type handed in.
    DGSetItemValLong(
        dialogId, dialog.searchType == kOutlineSearchPolygonal ? kItemPolygonal : kItemRectangular,
        1);
    // The lock flag counts only while the choice flag is 0. With choice 1 and lock 1, the radios,
    // corridor and angle all stay editable; with 0 and 1, all four items are disabled.
    if (dialog.choiceFlag == 0) {
        DGDisableItem(dialogId, kItemPolygonal);
        DGDisableItem(dialogId, kItemRectangular);
        if (dialog.lockFlag != 0) {
            DGDisableItem(dialogId, kItemCorridor);
            DGDisableItem(dialogId, kItemAngle);
        }
    }

    DGSetItemValDouble(dialogId, kItemCorridor, dialog.corridor);
    // dialog.angle must still be in radians here: a right angle comes in as about 1.5708 and is
    // shown as 90.
    DGSetItemValDouble(dialogId, kItemAngle, dialog.angle * kRadiansToDegrees);
    DGSetItemValLong(dialogId, kItemPen, UInt16(record.pen));
    DGSetItemValLong(dialogId, kItemPenPicker, UInt16(record.pen));
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
}

// The record's fields the read-back takes by item; the search values go to
// the dialog data without a flag.
constexpr ItemField<OutlineSettings> kItemFields[] = {
    Item(kItemPenPicker, &OutlineSettings::pen, OutlineSettings::kPen),
    Item(kItemLayer, &OutlineSettings::layer, OutlineSettings::kLayer),
    Item(kItemId, &OutlineSettings::name, OutlineSettings::kName),
};

// Disabled items are read as well, so locked values return as they were shown.
void ReadBack(void* data, Int16 dialogId)
{
    OutlineDialogData& dialog = Data(data);
    // One radio is enough to decide, as the other is its opposite: polygonal off means
    // rectangular. Init uses the same rule, so a search type other than the two known ones comes
    // back as rectangular.
    dialog.searchType = DGGetItemValLong(dialogId, kItemPolygonal) != 0 ? kOutlineSearchPolygonal
                                                                        : kOutlineSearchRectangular;
    dialog.corridor = DGGetItemValDouble(dialogId, kItemCorridor);
    // Stored as displayed, without converting back: 90 on screen leaves 90 in dialog.angle, not
    // 1.5708.
    dialog.angle = DGGetItemValDouble(dialogId, kItemAngle);
    ReadBackItems(dialog, dialogId, kItemFields);
}

// The record's pen is read from the picker, so the change handler has to copy a typed number
// there; otherwise the typed pen would be lost on OK.
constexpr PenLayerItems kPenLayer = {kItemPen, kItemPenPicker, kItemLayer};

const DialogHandlers kHandlers = {350,
                                  488,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<OutlineDialogData, kPenLayer>,
                                  PenLayerChange<kPenLayer>,
                                  PenLayerTrack<kPenLayer>,
                                  nullptr};

}  // namespace

// Reloads the search values on every call, so degrees left in data by an earlier run are never
// taken for radians. The corridor and angle pointers are read only; results are taken from data.
bool RunOutlineSettingsDialog(OutlineDialogData& data, UInt8 choiceFlag, UInt8 lockFlag,
                              OutlineSettings* settings, const double* corridor,
                              const double* angle, UInt8 searchType)
{
    data.choiceFlag = choiceFlag;
    data.lockFlag = lockFlag;
    data.searchType = searchType;
    data.corridor = corridor != nullptr ? *corridor : 0.0;
    data.angle = angle != nullptr ? *angle : 0.0;
    return RunSettingsEdit<kHandlers>(kOutlineSettingsDialogId, data, settings);
}
