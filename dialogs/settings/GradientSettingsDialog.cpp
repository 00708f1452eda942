/*
 * Shows a slope marker's settings in a dialog and takes the confirmed values back. The run
 * function passes a handler table to the framework: Init copies the record into the items, the pen
 * handlers keep a pen number and its picker in step while the dialog is open, and ReadBack fills
 * the working copy and flags what differs from the record. The handlers share one dialog-data
 * object, so a field must use matching items and the same coding on the way in and out.
 */
#include "dialogs/settings/GradientSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

// Item numbers of the dialog resource; they must stay in step with it. Items 1 and 2, OK and
// Cancel, are handled by PenLayerClick.
enum : Int16 {
    kItemModeHeader = 4,
    kItemTextLabel = 6,
    kItemTextPen = 9,
    kItemTextPenPicker = 10,
    kItemBold = 11,
    kItemItalic = 12,
    kItemUnderline = 13,
    kItemHiddenStyle = 14,
    kItemFontSize = 16,
    kItemMillimetres = 17,
    kItemArrowLabel = 18,
    kItemArrowPen = 21,
    kItemArrowPenPicker = 22,
    kItemUnitLabel = 23,
    kItemUnit = 26,
    kItemLayer = 29,
    kItemIdLabel = 30,
    kItemId = 31,
};

constexpr Int32 kTitleEntry = 36;

// Number and picker of one pen, kept as constexpr pairs so that they can also serve as template
// arguments in the handler table.
constexpr PenItems kTextPen = {kItemTextPen, kItemTextPenPicker};
constexpr PenItems kArrowPen = {kItemArrowPen, kItemArrowPenPicker};

GradientDialogData& Data(void* data)
{
    return *static_cast<GradientDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    const GradientSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    // The item is hidden but still filled below and read back by ReadBack, so gradientValue passes
    // through the dialog without the user seeing it.
    DGHideItem(dialogId, kItemHiddenStyle);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemTextLabel, TQ_StrDialogTexts, 57);
    SetLocalizedItemText(dialogId, kItemArrowLabel, TQ_StrDialogTexts, 59);
    SetLocalizedItemText(dialogId, kItemUnitLabel, TQ_StrDialogTexts, 60);
    SetLocalizedItemText(dialogId, kItemMillimetres, TQ_StrDialogTexts, 58);

    // The UInt16 conversions in this function show a stored number as unsigned: -1 would appear as
    // 65535.
    DGSetItemValLong(dialogId, kItemFontSize, UInt16(record.fontSize));
    // Each language has its own string list, numbered from the base id: language index 2 reads
    // list TQ_StrDialogTexts + 2.
    const UInt16 list = UInt16(TQ_StrDialogTexts + gLanguageIndex);
    const Int32 texts[] = {62, 61};  // "degree", "percentage"
    // Popup entries count from 1 and the array from 0, hence entry - 1. Entry 1 gets text 62
    // (degrees) and entry 2 text 61 (percent); the selection below and ReadBack both rely on this
    // order.
    for (Int16 entry = 1; entry <= 2; ++entry) {
        DGPopUpInsertItem(dialogId, kItemUnit, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemUnit, entry,
                           LoadLocalizedString(list, texts[entry - 1]).ToUniString());
    }
    // Any unit but degrees writes the slope in percent.
    DGPopUpSelectItem(dialogId, kItemUnit, record.formatUnit == 0 ? 1 : 2);
    DGSetItemText(dialogId, kItemIdLabel, GS::UniString("ID:"));
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    RegisterUserControl(dialogId, kItemTextPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemArrowPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    SetPenItems(dialogId, kTextPen, UInt16(record.textColour));
    SetPenItems(dialogId, kArrowPen, UInt16(record.lineColour));
    DGSetItemValLong(dialogId, kItemBold, UInt16(record.bold));
    DGSetItemValLong(dialogId, kItemItalic, UInt16(record.italic));
    DGSetItemValLong(dialogId, kItemUnderline, UInt16(record.underline));
    DGSetItemValLong(dialogId, kItemHiddenStyle, UInt16(record.gradientValue));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
}

// The fields the read-back takes by item; the unit is a popup of its own.
constexpr ItemField<GradientSettings> kItemFields[] = {
    Item(kItemId, &GradientSettings::name, GradientSettings::kName),
    Item(kItemLayer, &GradientSettings::layer, GradientSettings::kLayer),
    Item(kItemTextPen, &GradientSettings::textColour, GradientSettings::kTextColour),
    Item(kItemBold, &GradientSettings::bold, GradientSettings::kBold),
    Item(kItemItalic, &GradientSettings::italic, GradientSettings::kItalic),
    Item(kItemUnderline, &GradientSettings::underline, GradientSettings::kUnderline),
    Item(kItemHiddenStyle, &GradientSettings::gradientValue, GradientSettings::kGradientValue),
    Item(kItemFontSize, &GradientSettings::fontSize, GradientSettings::kFontSize),
    Item(kItemArrowPen, &GradientSettings::lineColour, GradientSettings::kLineColour),
};

// Compares against the caller's record, which still holds the old values here, so the flags mark
// real differences.
void ReadBack(void* data, Int16 dialogId)
{
    GradientDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    GradientSettings& work = dialog.working;
    // Reverses the selection made in Init: entry 1 gives 0, anything else gives 1. A stored unit
    // of 3 is therefore shown as percent and comes back as 1.
    work.formatUnit = DGPopUpGetSelected(dialogId, kItemUnit) == 1 ? 0 : 1;
    TakeFlagged(dialog, dialog.settings->formatUnit, work.formatUnit,
                GradientSettings::kFormatUnit);
}

// Supplies the layer item for the check on OK. The two pen pairs are followed by the PenItems
// handlers below, since this struct has room for one pair.
constexpr PenLayerItems kPenLayer = {kItemTextPen, kItemTextPenPicker, kItemLayer};

const DialogHandlers kHandlers = {630,
                                  408,
                                  Init,
                                  ReadBack,
                                  PenLayerClick<GradientDialogData, kPenLayer>,
                                  PenItemsChange<kTextPen, kArrowPen>,
                                  PenItemsTrack<kTextPen, kArrowPen>,
                                  nullptr};

}  // namespace

bool RunGradientSettingsDialog(GradientDialogData& data, GradientSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kGradientSettingsDialogId, data, settings);
}
