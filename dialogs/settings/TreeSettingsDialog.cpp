/*
 * Runs two nested dialogs that edit one tree record, the main one with geometry, styles, materials
 * and layer, the second with the 2D symbol. Controls are filled from the record, edits gather in a
 * working copy, and the read-back step hands the confirmed values and their change flags to the
 * record. The 2D dialog opened from the main one treats the main dialog's working copy as its
 * record, so its result reaches the real settings through the main read-back. Branch and level
 * counts limit one another while the user types, and a negative branch angle switches to a
 * drooping tree with fixed counts.
 */
#include "dialogs/settings/TreeSettingsDialog.h"

#include <cstring>

#include "APIErrors.h"
#include "APIParams.h"
#include "UC.h"
#include "dialogs/framework/FontPopup.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartPicture.h"
#include "foundation/Localization.h"
#include "params/TreeLibraryPart.h"

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kItemModeHeader = 4,
    kItemGeometryLabel = 6,
    kItemHeight = 9,
    kItemAngle = 11,
    kItemDiameterLabel = 12,
    kItemDiameter = 13,
    kItemResolution = 14,
    kItemBranchesLabel = 16,
    kItemBranchesSlider = 20,
    kItemBranches = 21,
    kItemLevelsLabel = 22,
    kItemLevelsSlider = 26,
    kItemLevels = 27,
    kItemStylesLabel = 28,
    kItemTrunkLabel = 30,
    kItemLeavesLabel = 31,
    kItemTrunkStyle = 32,
    kItemLeafStyle = 33,
    kItemTrunkPart = 34,
    kItemLeafPart = 35,
    kItemChooseTrunk = 36,
    kItemChooseLeaf = 37,
    kItemDouble = 38,
    kItemTrunkPreview = 39,
    kItemLeafPreview = 40,
    kItemMaterialsLabel = 41,
    kItemTrunkMaterialLabel = 43,
    kItemTrunkMaterial = 44,
    kItemLeafMaterialLabel = 45,
    kItemLeafMaterial = 46,
    kItemSymbolLabel = 47,
    kItemSymbolPicture = 49,
    kItem2D = 50,
    kItemPresetLabel = 51,
    kItemLoad = 55,
    kItemSave = 56,
    kItemLayer = 59,
};

// The radio items 4 to 9 stand for symbol types 1 to 6, so item minus 3 is the type. Init2D and
// ReadBack2D both rely on this run having no gaps.
enum : Int16 {
    k2DFirstRadio = 4,
    k2DLastRadio = 9,
    k2DPensLabel = 10,
    k2DCrownPen = 12,
    k2DCrownPicker = 13,
    k2DBorderPen = 15,
    k2DBorderPicker = 16,
    k2DShadowPen = 17,
    k2DShadowPicker = 18,
    k2DShadow2Pen = 19,
    k2DShadow2Picker = 20,
    k2DShadowsLabel = 21,
    k2DSun = 24,
    k2DDirection = 26,
    k2DTextLabel = 27,
    k2DShowText = 29,
    k2DText = 30,
    k2DFont = 31,
    k2DTextSize = 33,
    k2DTextPen = 36,
    k2DTextPicker = 37,
};

// The symbol type is added to this base to get the image id: type 1 shows 32661 and type 6 shows
// 32666, which still fits an Int16.
constexpr Int16 kSymbolImageBase = 32660;

TreeDialogData& Data(void* data)
{
    return *static_cast<TreeDialogData*>(data);
}

void SetGeneral(Int16 dialogId, Int16 item, Int32 entry)
{
    SetLocalizedItemText(dialogId, item, TQ_StrGeneral, entry);
}

// Adds the language index to the string list id itself, because the popups and the title need the
// text as a value and not placed in an item.
TQ_String General(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), entry);
}

// Writes the same number to the edit field and its slider, so the two controls of one quantity
// never show different values after a correction.
void ShowPair(Int16 dialogId, Int16 edit, Int16 slider, Int32 value)
{
    DGSetItemValLong(dialogId, edit, value);
    DGSetItemValLong(dialogId, slider, value);
}

// Turns the stored leaf style into a popup position: 0 to 3 become entries 1 to 4, and -1, the
// custom part, becomes entry 5. ReadTreeItems does the reverse, so the two must change together.
Int16 LeafEntry(Int16 leafStyle)
{
    return leafStyle == -1 ? 5 : Int16(leafStyle + 1);
}

// The index of the loaded part of that name (cut before its last "."), or -1.
Int32 StylePartIndex(const TQ_String& name)
{
    API_LibPart record;
    if (name.Length() == 0 || !FindLibPartByName(name, APILib_ObjectID, &record)) return -1;
    // The location returned with the record belongs to the caller. Just the index is needed here,
    // so it is freed at once.
    delete record.location;
    return record.index;
}

// Brings everything that depends on a style popup in line with its current entry: the part name,
// the enabled state of the name and chooser, the part index and the preview. It reads the popup
// itself, so the entry has to be selected before the call.
void UpdateStylePart(TreeDialogData& dialog, Int16 dialogId, bool trunk)
{
    const Int16 popup = trunk ? kItemTrunkStyle : kItemLeafStyle;
    const Int16 chooser = trunk ? kItemChooseTrunk : kItemChooseLeaf;
    const Int16 nameItem = trunk ? kItemTrunkPart : kItemLeafPart;
    const Int16 entry = DGPopUpGetSelected(dialogId, popup);
    static const char* const kTrunks[] = {"VT_Trunk_01", "VT_Trunk_02", "VT_Trunk_03"};
    static const char* const kLeaves[] = {"VT_Leaves_00", "VT_Leaves_01", "VT_Leaves_02",
                                          "VT_Leaves_01"};
    TQ_String name;
    // The custom entry is the last one in each popup, after three trunk styles or four leaf
    // styles. A style added to a table moves this number as well as the conversions in LeafEntry
    // and ReadTreeItems.
    const Int16 custom = trunk ? 4 : 5;
    // The range check keeps entry - 1 inside the tables. Leaf entry 3, for example, gives
    // kLeaves[2], "VT_Leaves_02". Entries outside the range, including 0 for no selection, take
    // the custom name from the working copy.
    if (entry >= 1 && entry < custom)
        name = TQ_String(trunk ? kTrunks[entry - 1] : kLeaves[entry - 1]);
    else
        name = trunk ? dialog.working.customTrunk : dialog.working.customLeaf;
    DGSetItemText(dialogId, nameItem, name.ToUniString());
    // The name and the chooser can be used with the custom entry alone, since the built-in styles
    // have fixed part names.
    if (entry == custom) {
        DGEnableItem(dialogId, chooser);
        DGEnableItem(dialogId, nameItem);
    } else {
        DGDisableItem(dialogId, chooser);
        DGDisableItem(dialogId, nameItem);
    }
    (trunk ? dialog.trunkPart : dialog.leafPart) = StylePartIndex(name);
    // Redrawn after the new index is stored, because UserItem draws from that index. An index of
    // -1 leaves the preview without a picture.
    DGRedrawItem(dialogId, trunk ? kItemTrunkPreview : kItemLeafPreview);
}

// The part's name, or the empty text when the host cannot give it.
TQ_String GetLibPartNameByIndex(Int32 index)
{
    API_LibPart record;
    // Zeroing makes location null, so the delete below is harmless even when the host call fails
    // without filling the record.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    record.index = index;
    const GSErrCode err = HostGetLibPart(&record);
    delete record.location;
    if (err != NoError || record.missingDefinition) return TQ_String("");
    const std::u16string name(record.name);
    return TQ_String(GS::UniString(name));
}

// Lets the user pick the custom trunk or leaf part in the host's object settings, starting from
// the part named now, or from -1 if that name is not found. The choice goes into the working copy,
// its name item and the preview index, and not yet into the edited record.
void ChooseCustomPart(TreeDialogData& dialog, Int16 dialogId, bool trunk)
{
    TQ_String& name = trunk ? dialog.working.customTrunk : dialog.working.customLeaf;
    Int32 chosen = -1;
    const GSErrCode err = ChooseObjectPartInToolSettings(
        StylePartIndex(name), HostRequestCode(trunk ? "TRE3" : "TRE1"), &chosen);
    // Cancelling is no error, so it leaves name and preview as they were and shows no alert.
    if (err == APIERR_CANCEL) return;
    if (err != NoError || chosen < 1) {
        ShowErrorAlert(TQ_ErrObjectSettings);
        return;
    }
    name = GetLibPartNameByIndex(chosen);
    DGSetItemText(dialogId, trunk ? kItemTrunkPart : kItemLeafPart, name.ToUniString());
    (trunk ? dialog.trunkPart : dialog.leafPart) = chosen;
    DGRedrawItem(dialogId, trunk ? kItemTrunkPreview : kItemLeafPreview);
}

// Shows a record in the controls, both when the dialog opens and after a preset is loaded. The
// custom part names come from dialog.working and not from the record passed in, so the working
// copy must already hold them.
void ShowValues(TreeDialogData& dialog, Int16 dialogId, const TreeSettings& record)
{
    DGSetItemValDouble(dialogId, kItemHeight, record.height);
    DGSetItemValDouble(dialogId, kItemAngle, record.branchAngle);
    DGSetItemValDouble(dialogId, kItemDiameter, record.trunkDiameter);
    DGSetItemValLong(dialogId, kItemResolution, record.resolution);
    ShowPair(dialogId, kItemBranches, kItemBranchesSlider, record.branches);
    // A drooping tree has two levels.
    ShowPair(dialogId, kItemLevels, kItemLevelsSlider,
             record.branchAngle < 0.0 ? 2 : record.levels);
    DGPopUpSelectItem(dialogId, kItemTrunkStyle, record.trunkStyle);
    DGSetItemValLong(dialogId, kItemDouble, record.doubled);
    DGPopUpSelectItem(dialogId, kItemLeafStyle, LeafEntry(record.leafStyle));
    DGSetItemValLong(dialogId, kItemTrunkMaterial, record.trunkMaterial);
    DGSetItemValLong(dialogId, kItemLeafMaterial, record.leafMaterial);
    SetDialogItemImage(dialogId, kItemSymbolPicture, Int16(kSymbolImageBase + record.symbolType));
    DGSetItemValLong(dialogId, kItemLayer, record.layer);
    // These calls come after the popups are set, because UpdateStylePart derives the part name and
    // preview from the selected entries.
    UpdateStylePart(dialog, dialogId, true);
    UpdateStylePart(dialog, dialogId, false);
}

void Init(void* data, Int16 dialogId)
{
    TreeDialogData& dialog = Data(data);
    SetModeHeader(dialogId, kItemModeHeader);
    SetDialogTitleAndButtons(dialogId, 0);
    DGSetDialogTitle(dialogId, General(157).ToUniString());
    // Pairs of item and text entry. Entries 155 and 156 appear twice because the style and the
    // material groups use the same trunk and leaf captions.
    const struct {
        Int16 item;
        Int32 entry;
    } texts[] = {{kItemGeometryLabel, 113},
                 {kItemDiameterLabel, 114},
                 {kItemBranchesLabel, 115},
                 {kItemLevelsLabel, 116},
                 {kItemStylesLabel, 145},
                 {kItemTrunkLabel, 155},
                 {kItemLeavesLabel, 156},
                 {kItemDouble, 154},
                 {kItemMaterialsLabel, 117},
                 {kItemTrunkMaterialLabel, 155},
                 {kItemLeafMaterialLabel, 156},
                 {kItemSymbolLabel, 118},
                 {kItemPresetLabel, 157},
                 {kItemLoad, 158},
                 {kItemSave, 159}};
    for (const auto& t : texts) SetGeneral(dialogId, t.item, t.entry);
    // Each new entry goes to the bottom, so the item count is its position. The order fixes the
    // meaning of the positions: these four become 1 to 4, with entry 149 as the custom trunk.
    for (Int32 entry : {146, 147, 148, 149}) {
        DGPopUpInsertItem(dialogId, kItemTrunkStyle, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemTrunkStyle,
                           DGPopUpGetItemCount(dialogId, kItemTrunkStyle),
                           General(entry).ToUniString());
    }
    // The leaf popup has five positions and ends with the same custom text, entry 149, at position
    // 5. That position is what the -1 leaf style maps to.
    for (Int32 entry : {150, 151, 152, 153, 149}) {
        DGPopUpInsertItem(dialogId, kItemLeafStyle, DG_LIST_BOTTOM);
        DGPopUpSetItemText(dialogId, kItemLeafStyle, DGPopUpGetItemCount(dialogId, kItemLeafStyle),
                           General(entry).ToUniString());
    }
    RegisterUserControl(dialogId, kItemTrunkMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLeafMaterial, APIUserControlType_Material);
    RegisterUserControl(dialogId, kItemLayer, APIUserControlType_Layer);
    // Has to follow the filling of the popups, since it selects entries in them.
    ShowValues(dialog, dialogId, *dialog.settings);
}

// Fewer levels for more branches, so that a tree stays drawable.
Int32 LevelsFor(Int32 branches, Int32 levels)
{
    // Caps the levels by branch count: 4 branches allow 4 levels, 5 to 7 allow 3, and 8 or more
    // allow 2. With 6 branches and 5 levels the result is 3. Three branches or fewer set no limit.
    if (branches == 4 && levels > 4) return 4;
    if (branches >= 5 && branches <= 7 && levels > 3) return 3;
    if (branches >= 8 && levels > 2) return 2;
    return levels;
}

// The counterpart of LevelsFor, used when the levels were edited: 3 levels allow 7 branches, 4
// allow 4, and 5 allow 3. Up to 5 levels both functions accept the same pairs, so a correction by
// one is not undone by the other.
Int32 BranchesFor(Int32 levels, Int32 branches)
{
    if (levels == 3 && branches > 7) return 7;
    if (levels == 4 && branches > 4) return 4;
    if (levels == 5 && branches > 3) return 3;
    return branches;
}

// Corrects dependent controls while the user edits. The value just changed is kept where possible
// and its partner gives way: editing branches may lower the levels, and editing levels may lower
// the branches.
void Change(void* data, Int16 dialogId, Int16 item)
{
    TreeDialogData& dialog = Data(data);
    TreeSettings& work = dialog.working;
    switch (item) {
        case kItemAngle: {
            const double v = DGGetItemValDouble(dialogId, kItemAngle);
            // A negative angle means a drooping tree, which starts with 7 branches and 2 levels.
            // Angles between -15 and 20 are not kept: -5 becomes -15, while 0 or 12 becomes 20.
            if (v < 0.0) {
                work.branches = work.branches2 = 7;
                work.levels = work.levels2 = 2;
                ShowPair(dialogId, kItemBranches, kItemBranchesSlider, 7);
                ShowPair(dialogId, kItemLevels, kItemLevelsSlider, 2);
                DGPopUpSelectItem(dialogId, kItemLeafStyle, 3);
                DGSetItemText(dialogId, kItemLeafPart, GS::UniString("VT_Leaves_02"));
                if (v > -15.0) DGSetItemValDouble(dialogId, kItemAngle, -15.0);
            } else if (v < 20.0) {
                DGSetItemValDouble(dialogId, kItemAngle, 20.0);
            }
            break;
        }
        case kItemBranches:
        case kItemBranchesSlider: {
            // The value is read from whichever of the two controls changed and then shown in both.
            // The record has a separate field for each control, so branches and branches2 are set
            // together.
            const Int32 b = DGGetItemValLong(dialogId, item);
            work.branches = work.branches2 = b;
            ShowPair(dialogId, kItemBranches, kItemBranchesSlider, b);
            // Moving to 8 branches with 4 levels showing, for example, lowers the levels to 2. The
            // controls are rewritten just when the cap changes something.
            const Int32 c = LevelsFor(b, DGGetItemValLong(dialogId, kItemLevels));
            if (c != DGGetItemValLong(dialogId, kItemLevels)) {
                work.levels = work.levels2 = c;
                ShowPair(dialogId, kItemLevels, kItemLevelsSlider, c);
            }
            break;
        }
        case kItemLevels:
        case kItemLevelsSlider: {
            // With a drooping angle the level count is pinned to 2, so any other input is put back
            // at once.
            if (DGGetItemValDouble(dialogId, kItemAngle) < 0.0) {
                work.levels = work.levels2 = 2;
                ShowPair(dialogId, kItemLevels, kItemLevelsSlider, 2);
                break;
            }
            const Int32 c = DGGetItemValLong(dialogId, item);
            work.levels = work.levels2 = c;
            ShowPair(dialogId, kItemLevels, kItemLevelsSlider, c);
            const Int32 b = BranchesFor(c, DGGetItemValLong(dialogId, kItemBranches));
            if (b != DGGetItemValLong(dialogId, kItemBranches)) {
                work.branches = work.branches2 = b;
                ShowPair(dialogId, kItemBranches, kItemBranchesSlider, b);
            }
            break;
        }
        case kItemTrunkStyle:
            UpdateStylePart(dialog, dialogId, true);
            break;
        case kItemLeafStyle:
            UpdateStylePart(dialog, dialogId, false);
            break;
        default:
            break;
    }
}

// The fields the tree dialog reads by item; the styles are popups and the
// custom parts texts shown only with their style.
using T = TreeSettings;
// The same table drives both the reading into the working copy and the transfer to the record, so
// an entry added here takes part in both.
constexpr ItemField<T> kItemFields[] = {
    Item(kItemHeight, &T::height, T::kHeight),
    Item(kItemAngle, &T::branchAngle, T::kBranchAngle),
    Item(kItemDiameter, &T::trunkDiameter, T::kTrunkDiameter),
    Item(kItemBranches, &T::branches, T::kBranches),
    Item(kItemBranchesSlider, &T::branches2, T::kBranches2),
    Item(kItemLevels, &T::levels, T::kLevels),
    Item(kItemLevelsSlider, &T::levels2, T::kLevels2),
    Item(kItemDouble, &T::doubled, T::kDoubled),
    Item(kItemLayer, &T::layer, T::kLayer),
    Item(kItemTrunkMaterial, &T::trunkMaterial, T::kTrunkMaterial),
    Item(kItemLeafMaterial, &T::leafMaterial, T::kLeafMaterial),
    Item(kItemResolution, &T::resolution, T::kResolution),
};
// The fields the 2D dialog reads by item; the symbol is a radio group and
// the font a popup. The tree dialog takes them from its working copy.
constexpr ItemField<T> k2DFields[] = {
    Item(k2DCrownPicker, &T::crownPen, T::kCrownPen),
    Item(k2DBorderPicker, &T::borderPen, T::kBorderPen),
    Item(k2DShadowPicker, &T::shadowPen, T::kShadowPen),
    Item(k2DShadow2Picker, &T::shadowPen2, T::kShadowPen2),
    Item(k2DCrownPen, &T::crownPen2, T::kCrownPen2),
    Item(k2DBorderPen, &T::borderPen2, T::kBorderPen2),
    Item(k2DShadowPen, &T::shadowPenCopy, T::kShadowPenCopy),
    Item(k2DShadow2Pen, &T::shadowPen2Copy, T::kShadowPen2Copy),
    Item(k2DSun, &T::sun, T::kSun),
    Item(k2DDirection, &T::shadowDirection, T::kShadowDirection),
    Item(k2DShowText, &T::showText, T::kShowText),
    Item(k2DText, &T::text, T::kText),
    Item(k2DTextSize, &T::textSize, T::kTextSize),
    Item(k2DTextPicker, &T::textPen, T::kTextPen),
    Item(k2DTextPen, &T::textPen2, T::kTextPen2),
};

// Copies the controls into the working copy without touching the edited record. Both the confirmed
// read-back and the saving of a preset use it.
void ReadTreeItems(TreeDialogData& dialog, Int16 dialogId)
{
    TreeSettings& w = dialog.working;
    ReadItems(dialog, dialogId, kItemFields);
    w.trunkStyle = DGPopUpGetSelected(dialogId, kItemTrunkStyle);
    const Int16 leaf = DGPopUpGetSelected(dialogId, kItemLeafStyle);
    w.leafStyle = leaf == 5 ? Int16(-1) : Int16(leaf - 1);
    // A custom name is taken over just when the custom style is selected. Otherwise the item shows
    // a built-in part name, which would replace the user's own part.
    if (w.trunkStyle == 4) w.customTrunk = GetItemString(dialogId, kItemTrunkPart);
    if (w.leafStyle == -1) w.customLeaf = GetItemString(dialogId, kItemLeafPart);
}

// A template because the main and the 2D dialog have different data types. In both, w is the
// working copy and r the record that receives the values.
template <class Data>
void Take2D(Data& dialog, TreeSettings& r, const TreeSettings& w)
{
    TakeItems(dialog, k2DFields);
    TakeFlagged(dialog, r.symbolType, w.symbolType, TreeSettings::kSymbolType);
    TakeFlaggedText(dialog, r.font, w.font, TreeSettings::kFont);
}

// Reads the controls first and then passes the working values to the record. The 2D fields have no
// items in this dialog; they come from the working copy, where the 2D dialog or a loaded preset
// left them.
void ReadBack(void* data, Int16 dialogId)
{
    TreeDialogData& dialog = Data(data);
    ReadTreeItems(dialog, dialogId);
    TreeSettings& r = *dialog.settings;
    const TreeSettings& w = dialog.working;
    TakeItems(dialog, kItemFields);
    TakeFlagged(dialog, r.trunkStyle, w.trunkStyle, TreeSettings::kTrunkStyle);
    TakeFlagged(dialog, r.leafStyle, w.leafStyle, TreeSettings::kLeafStyle);
    TakeFlaggedText(dialog, r.customTrunk, w.customTrunk, TreeSettings::kCustomTrunk);
    TakeFlaggedText(dialog, r.customLeaf, w.customLeaf, TreeSettings::kCustomLeaf);
    Take2D(dialog, r, w);
}

Int16 Click(void* data, Int16 dialogId, Int16 item)
{
    TreeDialogData& dialog = Data(data);
    switch (item) {
        case kOk:
            // OK is answered with 0 if the chosen layer fails the check, so the confirmation does
            // not go through.
            return CheckLayerVisibleUnlocked(DGGetItemValLong(dialogId, kItemLayer)) ? kOk : 0;
        case kCancel:
            dialog.header.resultFlag = 0;
            return kCancel;
        case kItemChooseTrunk:
        case kItemChooseLeaf:
            ChooseCustomPart(dialog, dialogId, item == kItemChooseTrunk);
            return 0;
        case kItemLoad:
            // A preset is loaded into the working copy, and the controls are refilled only on
            // success. The edited record stays unchanged until the read-back.
            if (ReadTreeSettingsFromLibPart(dialog.working))
                ShowValues(dialog, dialogId, dialog.working);
            return 0;
        case kItemSave:
            // Not every edit is followed by Change, so the working copy can lag behind the
            // controls. They are read first so that the saved part matches what is shown.
            ReadTreeItems(dialog, dialogId);
            CreateTreeLibraryPart(dialog.working);
            return 0;
        case kItem2D:
            // The 2D dialog edits the working copy, so its changes still depend on the main dialog
            // being confirmed. The picture is then set from the symbol type, which is the same as
            // before if the 2D dialog was cancelled.
            EditTree2DSettings(dialog.working, dialog.changed);
            SetDialogItemImage(dialogId, kItemSymbolPicture,
                               Int16(kSymbolImageBase + dialog.working.symbolType));
            return 0;
        default:
            return 0;
    }
}

void UserItem(void* data, Int16, Int16 item, DGMessageData messageData)
{
    const TreeDialogData& dialog = Data(data);
    const auto* update = reinterpret_cast<const DGUserUpdateData*>(messageData);
    // The indices start at -1 and stay there for a part that is not found, so such a preview is
    // skipped.
    if (item == kItemTrunkPreview && dialog.trunkPart > 0)
        DrawLibPartPicture(update, dialog.trunkPart, true);
    if (item == kItemLeafPreview && dialog.leafPart > 0)
        DrawLibPartPicture(update, dialog.leafPart, true);
}

const DialogHandlers kHandlers = {595, 663, Init, ReadBack, Click, Change, nullptr, UserItem};

// "2D settings"

Tree2DDialogData& Data2D(void* data)
{
    return *static_cast<Tree2DDialogData*>(data);
}

// A pen's number field and its picker. Change2D copies from number to picker and Track2D the other
// way, so a pen added to kPens is kept in step in both directions.
struct PenPair {
    Int16 number;
    Int16 picker;
};
constexpr PenPair kPens[] = {{k2DCrownPen, k2DCrownPicker},
                             {k2DBorderPen, k2DBorderPicker},
                             {k2DShadowPen, k2DShadowPicker},
                             {k2DShadow2Pen, k2DShadow2Picker},
                             {k2DTextPen, k2DTextPicker}};

void Init2D(void* data, Int16 dialogId)
{
    const TreeSettings& r = *Data2D(data).settings;
    SetDialogTitleAndButtons(dialogId, 25);
    SetGeneral(dialogId, k2DPensLabel, 124);
    SetGeneral(dialogId, k2DShadowsLabel, 125);
    SetGeneral(dialogId, k2DTextLabel, 126);
    SetGeneral(dialogId, k2DShowText, 127);
    for (Int16 picker :
         {k2DCrownPicker, k2DBorderPicker, k2DShadowPicker, k2DShadow2Picker, k2DTextPicker})
        RegisterUserControl(dialogId, picker, APIUserControlType_Pen);
    // Type 1 switches on item 4 and type 6 item 9. The check keeps any other type from addressing
    // an item outside the radio group, and then no radio is set.
    if (r.symbolType >= 1 && r.symbolType <= 6)
        DGSetItemValLong(dialogId, Int16(r.symbolType + 3), 1);
    // Picker and number field are filled from separate record fields, such as crownPen and
    // crownPen2, and are read back separately too.
    DGSetItemValLong(dialogId, k2DCrownPicker, r.crownPen);
    DGSetItemValLong(dialogId, k2DBorderPicker, r.borderPen);
    DGSetItemValLong(dialogId, k2DShadowPicker, r.shadowPen);
    DGSetItemValLong(dialogId, k2DShadow2Picker, r.shadowPen2);
    DGSetItemValLong(dialogId, k2DCrownPen, r.crownPen2);
    DGSetItemValLong(dialogId, k2DBorderPen, r.borderPen2);
    DGSetItemValLong(dialogId, k2DShadowPen, r.shadowPenCopy);
    DGSetItemValLong(dialogId, k2DShadow2Pen, r.shadowPen2Copy);
    DGSetItemValLong(dialogId, k2DSun, r.sun);
    DGSetItemValDouble(dialogId, k2DDirection, r.shadowDirection);
    DGSetItemValLong(dialogId, k2DShowText, r.showText);
    DGSetItemText(dialogId, k2DText, r.text.ToUniString());
    DGSetItemValDouble(dialogId, k2DTextSize, r.textSize);
    DGSetItemValLong(dialogId, k2DTextPicker, r.textPen);
    DGSetItemValLong(dialogId, k2DTextPen, r.textPen2);
    FillFontPopup(dialogId, k2DFont, r.font);
}

void ReadBack2D(void* data, Int16 dialogId)
{
    Tree2DDialogData& dialog = Data2D(data);
    TreeSettings& w = dialog.working;
    // Stays 0 if no radio is on; otherwise the loop sets it from the item, for example item 7 to
    // type 4.
    w.symbolType = 0;
    for (Int16 item = k2DFirstRadio; item <= k2DLastRadio; ++item)
        if (DGGetItemValLong(dialogId, item) == 1) w.symbolType = item - 3;
    ReadItems(dialog, dialogId, k2DFields);
    w.font = SelectedFont(dialogId, k2DFont, dialog.settings->font);
    Take2D(dialog, *dialog.settings, w);
}

Int16 Click2D(void* data, Int16, Int16 item)
{
    if (item == kOk) return kOk;
    if (item == kCancel) {
        Data2D(data).header.resultFlag = 0;
        return kCancel;
    }
    return 0;
}

void Change2D(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.number)
            DGSetItemValLong(dialogId, pen.picker, DGGetItemValLong(dialogId, pen.number));
}

void Track2D(void*, Int16 dialogId, Int16 item)
{
    for (const PenPair& pen : kPens)
        if (item == pen.picker)
            DGSetItemValLong(dialogId, pen.number, DGGetItemValLong(dialogId, pen.picker));
}

// Unlike the main dialog, this one has a tracking handler for the pen pickers and no user items to
// draw.
const DialogHandlers k2DHandlers = {350,     510,      Init2D,  ReadBack2D,
                                    Click2D, Change2D, Track2D, nullptr};

}  // namespace

bool RunTreeSettingsDialog(TreeDialogData& data, TreeSettings* settings)
{
    return RunSettingsEdit<kHandlers>(kTreeSettingsDialogId, data, settings);
}

Int32 EditTree2DSettings(TreeSettings& settings, UInt8 changed[kTreeFieldCount])
{
    Tree2DDialogData data;
    data.settings = &settings;
    // The dialog works on its own copy of the flags, starting from the caller's marks. The copy
    // goes back after OK, so a cancelled dialog leaves the caller's array as it was.
    for (UInt16 i = 0; i < kTreeFieldCount; ++i) data.changed[i] = changed[i];
    if (!RunTree2DSettingsDialog(data)) return 1;
    for (UInt16 i = 0; i < kTreeFieldCount; ++i) changed[i] = data.changed[i];
    return 0;
}

bool RunTree2DSettingsDialog(Tree2DDialogData& data)
{
    // Without a record there is nothing to edit and false is returned. The working copy must be
    // filled before the dialog runs, because the handlers read and write it.
    if (data.settings == nullptr) return false;
    data.working = *data.settings;
    return RunModalDialog(kTree2DSettingsDialogId,
                          RecordDialogCallback<Tree2DDialogData, k2DHandlers>, &data);
}
