#include "dialogs/settings/CrossSectionSettingsDialog.h"

#include "UC.h"
#include "dialogs/framework/FontPopup.h"
#include "dialogs/framework/PenLayerItems.h"
#include "foundation/Localization.h"

namespace {

enum : Int16 {
    kItemModeHeader = 4,
    kItemGraphicLabel = 6,
    kItemBottomLevel = 8,
    kItemLeaderLineType = 21,
    kItemGridLineType = 24,
    kItemFont = 28,
    kItemTextSize = 30,
    kItemMillimetres = 31,
    kItemLayer = 48,
};

// Each pen: its number item, its picker and its field.
struct PenPair {
    Int16 number;
    Int16 picker;
    UInt16 field;
};
constexpr PenPair kPens[] = {{10, 11, 2}, {13, 14, 3}, {19, 20, 4},
                             {22, 23, 6}, {25, 26, 8}, {33, 34, 11}};

// Each check box, its field and its text in the general texts.
struct Check {
    Int16 item;
    UInt16 field;
    Int32 entry;
};
constexpr Check kChecks[] = {{37, 12, 91}, {39, 13, 92}, {43, 15, 93}, {41, 14, 94}, {45, 16, 95}};

constexpr Int32 kTitleEntry = 21;

CrossSectionDialogData& Data(void* data)
{
    return *static_cast<CrossSectionDialogData*>(data);
}

void Init(void* data, Int16 dialogId)
{
    const SectionSettings& record = *Data(data).settings;
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, kTitleEntry);
    SetLocalizedItemText(dialogId, kItemGraphicLabel, TQ_StrGeneral, 90);
    for (const Check& check : kChecks)
        SetLocalizedItemText(dialogId, check.item, TQ_StrGeneral, check.entry);
    DGSetItemText(dialogId, kItemMillimetres, GS::UniString("mm"));

    for (const PenPair& pen : kPens)
        RegisterUserControl(dialogId, pen.picker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLeaderLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemGridLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    FillFontPopup(dialogId, kItemFont, record.font);

    DGSetItemValDouble(dialogId, kItemBottomLevel, record.bottomLevel);
    DGSetItemValDouble(dialogId, kItemTextSize, record.textSize);
    for (const PenPair& pen : kPens) {
        DGSetItemValLong(dialogId, pen.number, record.GetShort(pen.field));
        DGSetItemValLong(dialogId, pen.picker, record.GetShort(pen.field));
    }
    DGSetItemValLong(dialogId, kItemLeaderLineType, record.leaderLineType);
    DGSetItemValLong(dialogId, kItemGridLineType, record.gridLineType);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    for (const Check& check : kChecks)
        DGSetItemValLong(dialogId, check.item, record.GetShort(check.field) != 0 ? 1 : 0);
}

void TakeShort(CrossSectionDialogData& dialog, UInt16 id)
{
    const UInt16 value = dialog.working.GetShort(id);
    if (dialog.settings->GetShort(id) != value) {
        dialog.settings->SetShort(id, Int16(value));
        dialog.changed[id] = 1;
    }
}

void ReadBack(void* data, Int16 dialogId)
{
    CrossSectionDialogData& dialog = Data(data);
    SectionSettings& record = *dialog.settings;
    SectionSettings& work = dialog.working;
    work.font = SelectedFont(dialogId, kItemFont, record.font);
    work.bottomLevel = DGGetItemValDouble(dialogId, kItemBottomLevel);
    work.textSize = DGGetItemValDouble(dialogId, kItemTextSize);
    work.leaderLineType = Int16(DGGetItemValLong(dialogId, kItemLeaderLineType));
    work.gridLineType = Int16(DGGetItemValLong(dialogId, kItemGridLineType));
    work.layer = DGGetItemValLong(dialogId, kItemLayer);
    for (const PenPair& pen : kPens)
        work.SetShort(pen.field, Int16(DGGetItemValLong(dialogId, pen.picker)));
    for (const Check& check : kChecks)
        work.SetShort(check.field, Int16(DGGetItemValLong(dialogId, check.item)));

    TakeFlaggedText(dialog, record.font, work.font, SectionSettings::kFont);
    TakeFlaggedDouble(dialog, record.bottomLevel, work.bottomLevel, SectionSettings::kBottomLevel);
    TakeFlaggedDouble(dialog, record.textSize, work.textSize, SectionSettings::kTextSize);
    TakeShort(dialog, SectionSettings::kLeaderLineType);
    TakeShort(dialog, SectionSettings::kGridLineType);
    TakeFlagged(dialog, record.layer, work.layer, SectionSettings::kLayer);
    for (const PenPair& pen : kPens) TakeShort(dialog, pen.field);
    for (const Check& check : kChecks) TakeShort(dialog, check.field);
}

void Change(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.number)
            DGSetItemValLong(dialogId, pen.picker, DGGetItemValLong(dialogId, pen.number));
}

void Track(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.picker)
            DGSetItemValLong(dialogId, pen.number, DGGetItemValLong(dialogId, pen.picker));
}

constexpr PenLayerItems kLayer = {kPens[0].number, kPens[0].picker, kItemLayer};

const DialogHandlers kHandlers = {
    565,    593,   Init,   ReadBack, PenLayerClick<CrossSectionDialogData, kLayer>,
    Change, Track, nullptr};

}  // namespace

bool RunCrossSectionSettingsDialog(CrossSectionDialogData& data, SectionSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kCrossSectionSettingsDialogId, data, settings);
}
