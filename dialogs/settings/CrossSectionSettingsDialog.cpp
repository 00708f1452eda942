/*
 * Shows a SectionSettings record in a dialog and takes the edited values back from it.
 * RunCrossSectionSettingsDialog hands data, record and kHandlers to RunSettingsEdit; Init then
 * fills the items from the record and ReadBack collects them through the working copy. The tables
 * kPens and kChecks drive the loops, so a pen or check box needs a row there and one in
 * kItemFields. Each pen stands in two items, a number and a picker, which Change and Track keep
 * equal while the dialog is open.
 */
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
    kItemStraightPen = 10,
    kItemStraightPenPicker = 11,
    kItemCurvePen = 13,
    kItemCurvePenPicker = 14,
    kItemTerrainPen = 19,
    kItemTerrainPenPicker = 20,
    kItemLeaderPen = 22,
    kItemLeaderPenPicker = 23,
    kItemGridPen = 25,
    kItemGridPenPicker = 26,
    kItemTextPen = 33,
    kItemTextPenPicker = 34,
    kItemShowPlan = 37,
    kItemShowLeft = 39,
    kItemShowRight = 41,
    kItemFlipLeft = 43,
    kItemFlipRight = 45,
};

using S = SectionSettings;

// Each pen: its number item, its picker and its field.
struct PenPair {
    Int16 number;
    Int16 picker;
    Int16 S::*field;
};
// The straight pen must stay first: kLayer below takes kPens[0] as the pen that goes with the
// layer.
constexpr PenPair kPens[] = {
    {kItemStraightPen, kItemStraightPenPicker, &S::straightPen},
    {kItemCurvePen, kItemCurvePenPicker, &S::curvePen},
    {kItemTerrainPen, kItemTerrainPenPicker, &S::terrainPen},
    {kItemLeaderPen, kItemLeaderPenPicker, &S::leaderPen},
    {kItemGridPen, kItemGridPenPicker, &S::gridPen},
    {kItemTextPen, kItemTextPenPicker, &S::textPen},
};

// Each check box, its field and its text in the general texts.
struct Check {
    Int16 item;
    Int16 S::*field;
    Int32 entry;
};
// The entries do not follow the item numbers: item 43 (flip left) takes text 93, while item 41
// (show right) takes 94.
constexpr Check kChecks[] = {{kItemShowPlan, &S::showPlan, 91},
                             {kItemShowLeft, &S::showLeft, 92},
                             {kItemFlipLeft, &S::flipLeft, 93},
                             {kItemShowRight, &S::showRight, 94},
                             {kItemFlipRight, &S::flipRight, 95}};

constexpr Int32 kTitleEntry = 21;

// The cast checks nothing, so the pointer given to the handlers must be that of a
// CrossSectionDialogData.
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

    // The controls get their kind here, ahead of the calls further down that set their values.
    for (const PenPair& pen : kPens)
        RegisterUserControl(dialogId, pen.picker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemLeaderLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemGridLineType, APIUserControlType_LineType);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    FillFontPopup(dialogId, kItemFont, record.font);

    DGSetItemValDouble(dialogId, kItemBottomLevel, record.bottomLevel);
    DGSetItemValDouble(dialogId, kItemTextSize, record.textSize);
    for (const PenPair& pen : kPens) {
        // The cast keeps a pen stored in the signed field from turning negative: a field of -25536
        // is shown as 40000.
        DGSetItemValLong(dialogId, pen.number, UInt16(record.*pen.field));
        DGSetItemValLong(dialogId, pen.picker, UInt16(record.*pen.field));
    }
    DGSetItemValLong(dialogId, kItemLeaderLineType, record.leaderLineType);
    DGSetItemValLong(dialogId, kItemGridLineType, record.gridLineType);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    // Any nonzero field counts as checked, so a stored 2 sets the box to 1.
    for (const Check& check : kChecks)
        DGSetItemValLong(dialogId, check.item, record.*check.field != 0 ? 1 : 0);
}

// The fields the read-back takes by item: the pens from their pickers; the
// font is a popup of its own.
constexpr ItemField<S> kItemFields[] = {
    Item(kItemBottomLevel, &S::bottomLevel, S::kBottomLevel),
    Item(kItemTextSize, &S::textSize, S::kTextSize),
    Item(kItemLeaderLineType, &S::leaderLineType, S::kLeaderLineType),
    Item(kItemGridLineType, &S::gridLineType, S::kGridLineType),
    Item(kItemLayer, &S::layer, S::kLayer),
    Item(kItemStraightPenPicker, &S::straightPen, S::kStraightPen),
    Item(kItemCurvePenPicker, &S::curvePen, S::kCurvePen),
    Item(kItemTerrainPenPicker, &S::terrainPen, S::kTerrainPen),
    Item(kItemLeaderPenPicker, &S::leaderPen, S::kLeaderPen),
    Item(kItemGridPenPicker, &S::gridPen, S::kGridPen),
    Item(kItemTextPenPicker, &S::textPen, S::kTextPen),
    Item(kItemShowPlan, &S::showPlan, S::kShowPlan),
    Item(kItemShowLeft, &S::showLeft, S::kShowLeft),
    Item(kItemShowRight, &S::showRight, S::kShowRight),
    Item(kItemFlipLeft, &S::flipLeft, S::kFlipLeft),
    Item(kItemFlipRight, &S::flipRight, S::kFlipRight),
};

// The font has no row in kItemFields because it is chosen in a popup and kept as text. It must be
// in the working copy before TakeFlaggedText, which gets the old and the new font together with
// the flag id.
void ReadBack(void* data, Int16 dialogId)
{
    CrossSectionDialogData& dialog = Data(data);
    ReadBackItems(dialog, dialogId, kItemFields);
    dialog.working.font = SelectedFont(dialogId, kItemFont, dialog.settings->font);
    TakeFlaggedText(dialog, dialog.settings->font, dialog.working.font, S::kFont);
}

// Carries a typed pen number to its picker. ReadBack takes the pens from the pickers, so without
// this step a typed number would not reach the record.
void Change(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.number)
            DGSetItemValLong(dialogId, pen.picker, DGGetItemValLong(dialogId, pen.number));
}

// The opposite way of Change: a pen chosen in the picker appears in the number item. Items that
// are no picker pass through without effect.
void Track(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.picker)
            DGSetItemValLong(dialogId, pen.number, DGGetItemValLong(dialogId, pen.picker));
}

constexpr PenLayerItems kLayer = {kPens[0].number, kPens[0].picker, kItemLayer};

// Change and Track have the same signature, so swapping them would still compile, but typed and
// picked pens would no longer reach each other.
const DialogHandlers kHandlers = {
    565,    593,   Init,   ReadBack, PenLayerClick<CrossSectionDialogData, kLayer>,
    Change, Track, nullptr};

}  // namespace

bool RunCrossSectionSettingsDialog(CrossSectionDialogData& data, SectionSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kCrossSectionSettingsDialogId, data, settings);
}
