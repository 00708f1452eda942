/*
 * Edits two records in one modal dialog: the terrain's own attributes, and the four altitude
 * levels and colours kept in the contour-line settings. The run function copies both records, the
 * colours and the altitude range into the dialog data, Init fills the items from there, and
 * ReadBack writes the differing fields to the records and flags them. Click refuses to confirm
 * until the layer and the levels pass their checks. The mode decides whether altitudes take part
 * at all, and the second level can be in use only together with the third.
 */
#include "dialogs/settings/TerrainSettingsDialog.h"

#include <cmath>

#include "UC.h"
#include "dialogs/framework/ItemDrawing.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"

namespace {

enum : Int16 {
    kItemOk = 1,
    kItemCancel = 2,
    kItemModeHeader = 4,
    kItemPlanLabel = 6,
    kItemLineType = 8,
    kItemShow2D = 9,
    kItemHide2D = 10,
    kItemContourPen = 12,
    kItemContourPenPicker = 13,
    kItemRidgePen = 15,
    kItemRidgePenPicker = 16,
    kItemModelLabel = 17,
    kItemTopMaterial = 21,
    kItemSideMaterial = 22,
    kItemShow3D = 23,
    kItemHide3D = 24,
    kItemMorphologyLabel = 25,
    kItemLevel1 = 28,
    kItemColour1 = 29,
    kItemLevel2 = 31,
    kItemColour2 = 32,
    kItemLevel2On = 33,
    kItemLevel3 = 35,
    kItemColour3 = 36,
    kItemLevel3On = 37,
    kItemLevel4 = 39,
    kItemColour4 = 40,
    kItemMorphologyGroup = 41,
    kItemMorphology3D = 42,
    kItemLayer = 45,
    kItemIdLabel = 46,
    kItemId = 47,
    kItemApply = 48,
};

constexpr Int32 kTitleEntry = 7;
constexpr Int32 kEntryPlan = 34;
constexpr Int32 kEntryShowTriangles = 35;
constexpr Int32 kEntryHideTriangles = 36;
constexpr Int32 kEntryModel = 4;
constexpr Int32 kEntryMorphology = 5;

// The position in this array is the level's index in dialog.colours, which drawing and colour
// picking both rely on.
const Int16 kColourItems[4] = {kItemColour1, kItemColour2, kItemColour3, kItemColour4};

TerrainDialogData& Data(void* data)
{
    return *static_cast<TerrainDialogData*>(data);
}

bool Checked(Int16 dialogId, Int16 item)
{
    return DGGetItemValLong(dialogId, item) != 0;
}

void Enable(Int16 dialogId, Int16 item, bool enable)
{
    if (enable)
        DGEnableItem(dialogId, item);
    else
        DGDisableItem(dialogId, item);
}

bool ColoursDiffer(const ColourTriple& a, const ColourTriple& b)
{
    return a.red != b.red || a.green != b.green || a.blue != b.blue;
}

// Fills the items, then restricts them by mode. The terrain attributes come from the record
// itself, the level switches and altitudes from the working copy of the contour settings. It
// returns early for default settings, which have no terrain and so no altitudes to show.
void Init(void* data, Int16 dialogId)
{
    TerrainDialogData& dialog = Data(data);
    const TerrainSettingsHead& record = *dialog.settings;
    const ContourLineSettings& contour = dialog.contourWorking;
    const UInt16 general = TQ_StrGeneral;
    SetSettingsDialogFrame(dialogId, kItemModeHeader, kTitleEntry, kItemIdLabel);
    SetLocalizedItemText(dialogId, kItemPlanLabel, general, kEntryPlan);
    for (Int16 item : {kItemShow2D, kItemShow3D})
        SetLocalizedItemText(dialogId, item, general, kEntryShowTriangles);
    for (Int16 item : {kItemHide2D, kItemHide3D})
        SetLocalizedItemText(dialogId, item, general, kEntryHideTriangles);
    SetLocalizedItemText(dialogId, kItemModelLabel, TQ_StrDialogTexts, kEntryModel);
    SetLocalizedItemText(dialogId, kItemMorphologyLabel, TQ_StrDialogTexts, kEntryMorphology);

    RegisterUserControl(dialogId, kItemLineType, APIUserControlType_TerrainLineType);
    RegisterUserControl(dialogId, kItemContourPenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemRidgePenPicker, APIUserControlType_Pen);
    RegisterUserControl(dialogId, kItemTopMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemSideMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);

    DGSetItemValLong(dialogId, kItemLineType, record.lineType);
    DGSetItemValLong(dialogId, kItemContourPen, UInt16(record.contourPen));
    DGSetItemValLong(dialogId, kItemContourPenPicker, UInt16(record.contourPen));
    DGSetItemValLong(dialogId, kItemRidgePen, UInt16(record.ridgePen));
    DGSetItemValLong(dialogId, kItemRidgePenPicker, UInt16(record.ridgePen));
    // The value 1 selects the hide button. Any other value selects show, which ReadBack stores as
    // 2.
    DGSetItemValLong(dialogId, record.show2DTriangles == 1 ? kItemHide2D : kItemShow2D, 1);
    DGSetItemValLong(dialogId, kItemTopMaterial, record.topMaterial);
    DGSetItemValLong(dialogId, kItemSideMaterial, record.sideMaterial);
    DGSetItemValLong(dialogId, record.show3DTriangles == 1 ? kItemHide3D : kItemShow3D, 1);
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    DGSetItemText(dialogId, kItemId, record.name.ToUniString());

    DGSetItemValLong(dialogId, kItemLevel2On, contour.useMeanLevel2 != 0 ? 1 : 0);
    DGSetItemValLong(dialogId, kItemLevel3On, contour.useMeanLevel != 0 ? 1 : 0);

    const bool level2 = contour.useMeanLevel2 != 0;
    const bool level3 = contour.useMeanLevel != 0;
    if (dialog.mode == TerrainDialogMode::Defaults) {
        // Default settings keep only the colours and the two level switches editable. The altitude
        // items stay unfilled, and ReadBack does not read them in this mode.
        for (Int16 item : {kItemLevel1, kItemLevel2, kItemLevel3, kItemLevel4})
            DGDisableItem(dialogId, item);
        if (!level2) DGDisableItem(dialogId, kItemColour2);
        if (!level3) {
            // The second level needs the third, so its check box is cleared as well as disabled.
            // Otherwise ReadBack would still find it checked and store the second level as in use.
            DGSetItemValLong(dialogId, kItemLevel2On, 0);
            for (Int16 item : {kItemLevel2On, kItemColour2, kItemColour3})
                DGDisableItem(dialogId, item);
        }
        DGSetItemValLong(dialogId, kItemMorphology3D, 0);
        DGDisableItem(dialogId, kItemMorphologyGroup);
        DGDisableItem(dialogId, kItemMorphology3D);
        return;
    }
    const double low = dialog.minAltitude;
    const double high = dialog.maxAltitude;
    if (dialog.mode == TerrainDialogMode::Create || dialog.mode == TerrainDialogMode::EditPlain) {
        DGSetItemValDouble(dialogId, kItemLevel1, high);
        // Splits the range into equal thirds between the highest and lowest altitude. With 100 and
        // 130 the four levels become 130, 120, 110 and 100.
        DGSetItemValDouble(dialogId, kItemLevel2, low + 2 * (high - low) / 3);
        DGSetItemValDouble(dialogId, kItemLevel3, low + (high - low) / 3);
        DGSetItemValDouble(dialogId, kItemLevel4, low);
    } else {
        // A terrain with survey data shows its stored levels instead of an even split.
        DGSetItemValDouble(dialogId, kItemLevel1, contour.maxDepth);
        DGSetItemValDouble(dialogId, kItemLevel2, contour.meanLevel2);
        DGSetItemValDouble(dialogId, kItemLevel3, contour.meanLevel);
        DGSetItemValDouble(dialogId, kItemLevel4, contour.minDepth);
    }
    // Without survey heights the range is empty and the layout's limits stay.
    if (low <= high)
        for (Int16 item : {kItemLevel1, kItemLevel2, kItemLevel3, kItemLevel4}) {
            // Both limits are the terrain's own lowest and highest altitude, so a level is meant
            // to lie within the surveyed range.
            DGSetItemMinDouble(dialogId, item, low);
            DGSetItemMaxDouble(dialogId, item, high);
        }
    if (!level2) {
        DGDisableItem(dialogId, kItemColour2);
        DGDisableItem(dialogId, kItemLevel2);
    }
    if (!level3) {
        // Same dependency as for default settings, but here the altitude items are open too and
        // have to be disabled along with the colours.
        DGSetItemValLong(dialogId, kItemLevel2On, 0);
        for (Int16 item : {kItemLevel2On, kItemColour2, kItemLevel2, kItemColour3, kItemLevel3})
            DGDisableItem(dialogId, item);
    }
    // The 3D state is taken over only when a terrain with survey data is edited. Creating a
    // terrain or editing a plain one starts with the box off.
    const bool morphology = dialog.mode != TerrainDialogMode::Create &&
                            dialog.mode != TerrainDialogMode::EditPlain && dialog.morphology3D != 0;
    DGSetItemValLong(dialogId, kItemMorphology3D, morphology ? 1 : 0);
}

// Keeps dependent items in step while the user edits: a typed pen number is copied to its picker,
// and the two level switches open or close the items that belong to them. Altitude items are
// touched only in the modes that have levels, since Init leaves them disabled for default
// settings.
void Change(void* data, Int16 dialogId, Int16 item)
{
    const Int16 mode = Data(data).mode;
    const bool withLevels =
        mode >= TerrainDialogMode::Create && mode <= TerrainDialogMode::EditSurvey;
    switch (item) {
        case kItemContourPen:
            DGSetItemValLong(dialogId, kItemContourPenPicker,
                             DGGetItemValLong(dialogId, kItemContourPen));
            break;
        case kItemRidgePen:
            DGSetItemValLong(dialogId, kItemRidgePenPicker,
                             DGGetItemValLong(dialogId, kItemRidgePen));
            break;
        case kItemLevel2On: {
            const bool on = Checked(dialogId, kItemLevel2On);
            if (mode == TerrainDialogMode::Defaults) {
                Enable(dialogId, kItemColour2, on);
            } else if (withLevels) {
                Enable(dialogId, kItemColour2, on);
                Enable(dialogId, kItemLevel2, on);
            }
            break;
        }
        // The third level's switch also governs the second level, whose check box can be used only
        // while the third is on.
        case kItemLevel3On: {
            const bool on = Checked(dialogId, kItemLevel3On);
            if (mode != TerrainDialogMode::Defaults && !withLevels) break;
            if (on) {
                if (withLevels) DGEnableItem(dialogId, kItemLevel3);
                DGEnableItem(dialogId, kItemColour3);
                DGEnableItem(dialogId, kItemLevel2On);
                // The second level's own items open only if its box is checked. Enabling them
                // along with the third level would offer an altitude that is not in use.
                if (Checked(dialogId, kItemLevel2On)) {
                    if (withLevels) DGEnableItem(dialogId, kItemLevel2);
                    DGEnableItem(dialogId, kItemColour2);
                }
            } else {
                // Clearing the box, not just disabling it, keeps the second level from being
                // checked and stored as in use without the third.
                DGSetItemValLong(dialogId, kItemLevel2On, 0);
                DGDisableItem(dialogId, kItemLevel2On);
                if (withLevels) DGDisableItem(dialogId, kItemLevel2);
                DGDisableItem(dialogId, kItemColour2);
            }
            break;
        }
        default:
            break;
    }
}

// The opposite direction to Change: a pen chosen in the picker goes to the number item. ReadBack
// reads only the number items, so without this copy the choice would be lost.
void Track(void*, Int16 dialogId, Int16 item)
{
    if (item == kItemContourPenPicker)
        DGSetItemValLong(dialogId, kItemContourPen,
                         DGGetItemValLong(dialogId, kItemContourPenPicker));
    else if (item == kItemRidgePenPicker)
        DGSetItemValLong(dialogId, kItemRidgePen, DGGetItemValLong(dialogId, kItemRidgePenPicker));
}

// Paints the colour samples of the four levels from dialog.colours, so a newly picked colour is
// visible before anything reaches the records. Other items are left undrawn.
void UserItem(void* data, Int16, Int16 item, DGMessageData messageData)
{
    const TerrainDialogData& dialog = Data(data);
    for (Int32 level = 0; level < 4; ++level) {
        if (kColourItems[level] != item) continue;
        const ColourTriple& c = dialog.colours[level];
        DrawColorSample(reinterpret_cast<const DGUserUpdateData*>(messageData),
                        API_RGBColor{c.red, c.green, c.blue});
    }
}

// Lets the user choose a colour and stores it in the dialog's own copy only; ReadBack takes it
// from there.
void PickColor(Int16 dialogId, Int16 item, ColourTriple& colour)
{
    // Colour parts are fractions from 0 to 1 in the settings and 16-bit numbers in the system's
    // picker. The conversion cuts off decimals, so 0.5 becomes 32767 and returns as slightly less
    // than 0.5.
    GS_RGBColor rgb{UInt16(colour.red * 65535), UInt16(colour.green * 65535),
                    UInt16(colour.blue * 65535)};
    // Leaving before the conversion back keeps the old fractions exact when the user cancels.
    if (DGGetColor(GS::UniString(), &rgb) != 1) return;
    colour = ColourTriple{rgb.red / 65535.0, rgb.green / 65535.0, rgb.blue / 65535.0};
    // The sample is drawn by UserItem, so it has to be redrawn to show the new colour.
    DGRedrawItem(dialogId, item);
}

// The levels in use fall strictly from the first to the fourth. A flat
// terrain pins all four to one value, so its levels are not checked.
bool CheckTerrainLevels(const TerrainDialogData& dialog, Int16 dialogId)
{
    // Default settings have no altitudes in their level items, so there is nothing to compare.
    if (dialog.mode < TerrainDialogMode::Create) return true;
    if (dialog.maxAltitude - dialog.minAltitude < kCoincide) return true;
    const double l1 = DGGetItemValDouble(dialogId, kItemLevel1);
    const double l2 = DGGetItemValDouble(dialogId, kItemLevel2);
    const double l3 = DGGetItemValDouble(dialogId, kItemLevel3);
    const double l4 = DGGetItemValDouble(dialogId, kItemLevel4);
    // Without the third level the second is off as well, and only the outer two have to fall. If
    // they do not, the tests below cannot succeed either, because both ways to pass imply that the
    // first level lies above the fourth.
    if (!Checked(dialogId, kItemLevel3On) && l1 > l4) return true;
    // With the second level off its altitude is ignored. The levels 130, 105, 110 and 100 pass
    // this way, but fail when the second level is in use, since 105 is not above 110.
    if (!Checked(dialogId, kItemLevel2On)) {
        if (!(l3 > l4)) return false;
        if (l1 > l3) return true;
    }
    return l3 > l4 && l2 > l3 && l1 > l2;
}

// The fields the read-back takes by item; the 2D triangles are hidden by
// 1 and shown by 2, and the materials always override.
using H = TerrainSettingsHead;
constexpr ItemField<H> kItemFields[] = {
    Item(kItemLineType, &H::lineType, H::kLineType),
    Item(kItemContourPen, &H::contourPen, H::kContourPen),
    Item(kItemRidgePen, &H::ridgePen, H::kRidgePen),
    Item(kItemTopMaterial, &H::topMaterial, H::kTopMaterial),
    Item(kItemSideMaterial, &H::sideMaterial, H::kSideMaterial),
    CheckItem(kItemHide3D, &H::show3DTriangles, H::kShow3DTriangles),
    Item(kItemLayer, &H::layer, H::kLayer),
    Item(kItemId, &H::name, H::kName),
};

// Takes all confirmed values into the two records. Each goes through a working copy first and is
// then compared with the record, so unchanged fields keep both their value and a clear flag. Click
// calls it directly for the apply picture, so it must not depend on the dialog being closed
// already.
void ReadBack(void* data, Int16 dialogId)
{
    TerrainDialogData& dialog = Data(data);
    TerrainSettingsHead& record = *dialog.settings;
    TerrainSettingsHead& w = dialog.working;
    ReadItems(dialog, dialogId, kItemFields);
    // These fields have no entry in the item table, so they are set by hand between reading the
    // items and taking over the table's fields.
    w.show2DTriangles = Checked(dialogId, kItemHide2D) ? 1 : 2;
    // A record whose materials did not override before therefore gets these two fields flagged as
    // changed, even if the user touched nothing.
    w.overrideTop = 1;
    w.overrideSide = 1;
    TakeItems(dialog, kItemFields);
    TakeFlagged(dialog, record.show2DTriangles, w.show2DTriangles, H::kShow2DTriangles);
    TakeFlagged(dialog, record.overrideTop, w.overrideTop, H::kOverrideTop);
    TakeFlagged(dialog, record.overrideSide, w.overrideSide, H::kOverrideSide);

    ContourLineSettings& cw = dialog.contourWorking;
    ContourLineSettings& target = *dialog.contour;
    const Int16 mode = dialog.mode;
    const bool level2 = Checked(dialogId, kItemLevel2On);
    const bool level3 = Checked(dialogId, kItemLevel3On);
    cw.useMeanLevel2 = level2 ? 1 : 0;
    cw.useMeanLevel = level3 ? 1 : 0;
    const bool withLevels =
        mode >= TerrainDialogMode::Create && mode <= TerrainDialogMode::EditSurvey;
    // Colours are taken in every known mode, altitudes only in those with a terrain. In default
    // settings the working copy keeps the altitudes it was opened with.
    if (withLevels || mode == TerrainDialogMode::Defaults) {
        const ColourTriple* colours = dialog.colours;
        if (withLevels) cw.maxDepth = DGGetItemValDouble(dialogId, kItemLevel1);
        cw.SetColor(ContourLineSettings::kDepthColour1, colours[0]);
        // A level that is off keeps the altitude and colour stored earlier, so they are still
        // there when it is switched on again.
        if (level2) {
            if (withLevels) cw.meanLevel2 = DGGetItemValDouble(dialogId, kItemLevel2);
            cw.SetColor(ContourLineSettings::kDepthColour2, colours[1]);
        }
        if (level3) {
            if (withLevels) cw.meanLevel = DGGetItemValDouble(dialogId, kItemLevel3);
            cw.SetColor(ContourLineSettings::kDepthColour3, colours[2]);
        }
        if (withLevels) {
            cw.minDepth = DGGetItemValDouble(dialogId, kItemLevel4);
            // This value is not part of either record and has no flag. The caller finds it in the
            // dialog data.
            dialog.morphology3D = Checked(dialogId, kItemMorphology3D) ? 1 : 0;
        }
        cw.SetColor(ContourLineSettings::kDepthColour4, colours[3]);
    }

    // The three helpers share one pattern: compare the working copy with the record, and on a
    // difference write the field and set the flag under the same id. They differ only in the
    // field's type, so the id passed must belong to a field of that type.
    const auto shortField = [&](UInt16 id) {
        if (cw.GetShort(id) == target.GetShort(id)) return;
        target.SetShort(id, Int16(cw.GetShort(id)));
        dialog.contourChanged[id] = 1;
    };
    const auto doubleField = [&](UInt16 id) {
        if (!DoublesDiffer(cw.GetDouble(id), target.GetDouble(id))) return;
        target.SetDouble(id, cw.GetDouble(id));
        dialog.contourChanged[id] = 1;
    };
    const auto colourField = [&](UInt16 id) {
        if (!ColoursDiffer(cw.GetColor(id), target.GetColor(id))) return;
        target.SetColor(id, cw.GetColor(id));
        dialog.contourChanged[id] = 1;
    };
    shortField(ContourLineSettings::kUseMeanLevel2);
    shortField(ContourLineSettings::kUseMeanLevel);
    // The altitudes of default settings are never compared, so they can be neither written nor
    // flagged.
    const bool altitudes = mode != TerrainDialogMode::Defaults;
    if (altitudes) doubleField(ContourLineSettings::kMaxDepth);
    colourField(ContourLineSettings::kDepthColour1);
    // The switches themselves were taken over above in any case. Only the altitude and colour of a
    // level not in use are passed by.
    if (cw.useMeanLevel2 != 0) {
        if (altitudes) doubleField(ContourLineSettings::kMeanLevel2);
        colourField(ContourLineSettings::kDepthColour2);
    }
    if (cw.useMeanLevel != 0) {
        if (altitudes) doubleField(ContourLineSettings::kMeanLevel);
        colourField(ContourLineSettings::kDepthColour3);
    }
    if (altitudes) doubleField(ContourLineSettings::kMinDepth);
    colourField(ContourLineSettings::kDepthColour4);
}

// Returning an item's number closes the dialog through that item, and returning 0 keeps it open.
// Clicks on a colour sample are handled first and never close it.
Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    TerrainDialogData& dialog = Data(data);
    for (Int32 level = 0; level < 4; ++level)
        if (kColourItems[level] == item) {
            PickColor(dialogId, item, dialog.colours[level]);
            return 0;
        }
    // Shared by OK and the apply picture, so both confirm under the same conditions. The layer is
    // checked first, and the alert about the levels appears only when the layer has passed.
    const auto confirmable = [&] {
        if (!CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer))) return false;
        if (CheckTerrainLevels(dialog, dialogId)) return true;
        ShowErrorAlert(TQ_ErrLevelsDoNotCorrespond);
        return false;
    };
    switch (item) {
        case kItemOk:
            return confirmable() ? kItemOk : 0;
        case kItemCancel:
            // A false result alone does not tell a cancel from an apply, so the flag is set to 0
            // here and to 1 by the apply picture.
            dialog.header.resultFlag = 0;
            return kItemCancel;
        case kItemApply:
            // Applies the values as OK does, then closes.
            if (!confirmable()) return 0;
            // The values have to be written here because the dialog then closes through the cancel
            // item, not through OK.
            ReadBack(data, dialogId);
            SaveDialogPosition(dialog.header);
            dialog.header.resultFlag = 1;
            return kItemCancel;
        default:
            return 0;
    }
}

const DialogHandlers kHandlers = {430, 698, Init, ReadBack, Click, Change, Track, UserItem};

}  // namespace

// Prepares all of the dialog data before the dialog opens, since Init reads only from there. Both
// record pointers must stay valid until the call returns, because ReadBack writes through them.
// The altitude and 3D pointers may be null.
bool RunTerrainSettingsDialog(TerrainDialogData& data, TerrainSettingsHead* settings,
                              ContourLineSettings* contour, Int16 mode, const double* minAltitude,
                              const double* maxAltitude, const UInt16* morphology3D)
{
    if (settings == nullptr || contour == nullptr) return false;
    data.settings = settings;
    data.contour = contour;
    data.mode = mode;
    // Clearing the flags first lets the same data be used for several runs without old changes
    // showing up again.
    for (UInt8& flag : data.changed) flag = 0;
    for (UInt8& flag : data.contourChanged) flag = 0;
    // A missing altitude stays 0. When both are missing the range is 0 to 0, which counts as flat,
    // so the levels are not checked.
    data.minAltitude = data.maxAltitude = 0.0;
    data.morphology3D = 0;
    data.working = *settings;
    if (mode >= TerrainDialogMode::Create) {
        if (minAltitude != nullptr) data.minAltitude = *minAltitude;
        if (maxAltitude != nullptr) data.maxAltitude = *maxAltitude;
    }
    if (mode == TerrainDialogMode::EditSurvey && morphology3D != nullptr)
        data.morphology3D = *morphology3D;
    // Relies on the four colour ids being consecutive: level index 2 reads the third colour's id.
    for (Int32 level = 0; level < 4; ++level)
        data.colours[level] = contour->GetColor(UInt16(ContourLineSettings::kDepthColour1 + level));
    // Init and ReadBack work on this copy, so the caller's contour settings stay untouched until
    // the values are confirmed.
    CopyContourLineSettings(data.contourWorking, *contour);
    return RunModalDialog(kTerrainSettingsDialogId,
                          RecordDialogCallback<TerrainDialogData, kHandlers>, &data);
}
