/*
 * Runs the sub-palettes from constant tables and the records in gSubPaletteStates. The tables give
 * a kind its layout, size and buttons; the record holds what changes: dialog id, host flags,
 * active item and enabled state. OpenSubPalette hands the record to the dialog as user data, so
 * SubPaletteCallback gets it back with a message and finds the kind by the record's address.
 * Clicks go on to SubPaletteClick and updates to DrawSubPaletteButton; the two work together
 * through the record, since the click sets activeItem and enabled and the drawing picks a picture
 * name from them. A dialog id of 0 stands for a closed palette.
 */
#include "shell/SubPalettes.h"

#include <array>
#include <cstdio>
#include <iterator>

#include "APIAddon.h"
#include "HostResources.h"
#include "elements/site/MarkerCls.h"
#include "elements/site/ObstacleCls.h"
#include "foundation/HostCallGuard.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartPicture.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "shell/CommandEntries.h"
#include "shell/ImportCommands.h"
#include "shell/MainPalette.h"
#include "shell/SosiCommands.h"
#include "shell/ToolCommands.h"
#include "shell/ToolSeam.h"
#include "surface/ConstraintLines.h"

namespace {

// Takes an AppData it does not use because SubPaletteButton::run has one signature for every
// button.
void OpenUserGuide(AppData&)
{
    OpenWithShell(TQ_String(gUserGuideAddress));
}

// Bridges the button signature to an import that wants just the point settings; they are taken
// from appData at the click, not bound into the table.
void ImportTextPoints(AppData& appData)
{
    ImportTextPointFile(appData.pointSettings);
}

void ImportShapes(AppData&)
{
    ImportShapefile();
}

// A button named after its command.
constexpr SubPaletteButton Button(const char* word, const char* command,
                                  void (*run)(AppData& appData))
{
    return {word, ButtonStyle_Normal, command, run};
}

// These four buttons stand in more than one palette, so a change to a word or command here shows
// in each palette that lists the constant.
constexpr SubPaletteButton kGuide = Button("Manual", "OpenUserGuide", OpenUserGuide);
constexpr SubPaletteButton kPolyline = Button("Poly", "SelectPolylineTool", SelectPolylineTool);
constexpr SubPaletteButton kHatch = Button("Hatch", "SelectHatchTool", SelectHatchTool);
constexpr SubPaletteButton kRoadSection =
    Button("RoadSect", "RunSectionCommand", RunSectionCommand);

// The order is the item order: ButtonOf reads entry item - 1, so item 2 is DXF. Moving an entry
// moves its command to another dialog item.
constexpr SubPaletteButton kInputButtons[] = {
    {"TXT", ButtonStyle_Normal, "ImportTextPointFile", ImportTextPoints},
    Button("DXF", "RunDxfImportCommand", RunDxfImportCommand),
    {"SHP", ButtonStyle_Normal, "ImportShapefile", ImportShapes},
    Button("MeshAC", "RunMeshAcCommand", RunMeshAcCommand),
    Button("Point", "RunPointCommand", RunPointCommand),
    Button("Constr", "RunConstraintCommand", RunConstraintCommand),
    Button("Outline", "RunOutlineCommand", RunOutlineCommand),
    Button("Mesh", "RunMeshCommand", RunMeshCommand),
    Button("CL", "RunContourLineCommand", RunContourLineCommand),
    Button("Slopes", "RunSlopeRangeCommand", RunSlopeRangeCommand),
    Button("ExpTxt", "ExportTerrainToText", ExportTerrainToText),
    kGuide,
};

// The two 13-button variants insert their import at position 5.
using InputVariant = std::array<SubPaletteButton, std::size(kInputButtons) + 1>;

// Copies the 12 common buttons around the inserted one. from advances only when a common button is
// taken, so at i = 4 it stays at 4: item 4 is still MeshAC, item 5 is the inserted button, and
// Point, formerly item 5, becomes item 6. The guide remains last, as item 13.
constexpr InputVariant InputButtonsWith(SubPaletteButton inserted)
{
    InputVariant buttons{};
    for (size_t i = 0, from = 0; i < buttons.size(); ++i)
        buttons[i] = i == 4 ? inserted : kInputButtons[from++];
    return buttons;
}

constexpr auto kInputSosiButtons =
    InputButtonsWith(Button("SOSI", "ChooseAndImportSosi", ChooseAndImportSosi));
constexpr auto kInputAscButtons =
    InputButtonsWith(Button("ASC", "RunAscImportCommand", RunAscImportCommand));

constexpr SubPaletteButton kEarthButtons[] = {
    kPolyline,
    kHatch,
    Button("Plateau", "RunDiggingCommand", RunDiggingCommand),
    Button("Road", "RunRoadCommand", RunRoadCommand),
    kRoadSection,
    Button("Bridge", "RunBridgeCommand", RunBridgeCommand),
    Button("Sidewalk", "RunSideWalkCommand", RunSideWalkCommand),
    Button("Ditch", "RunDitchCommand", RunDitchCommand),
    Button("Curb", "RunCurbCommand", RunCurbCommand),
    Button("Railway", "RunRailwayCommand", RunRailwayCommand),
    Button("Gradient", "RunGradientCommand", RunGradientCommand),
    kGuide,
};

constexpr SubPaletteButton kUrbanButtons[] = {
    kPolyline,
    kHatch,
    Button("Tree", "RunTreeCommand", RunTreeCommand),
    Button("Basin", "RunBasinCommand", RunBasinCommand),
    Button("Building", "RunBuildingCommand", RunBuildingCommand),
    Button("Wall", "RunWallCommand", RunWallCommand),
    Button("Obstacle", "RunRetainingWallCommand", RunRetainingWallCommand),
    Button("Paint", "RunPaintCommand", RunPaintCommand),
    {"XYZ", ButtonStyle_Switch, "RunXyzCommand", RunXyzCommand},
    kGuide,
};

constexpr SubPaletteButton kCalculationButtons[] = {
    Button("Compute", "RunCalculationCommand", RunCalculationCommand),
    Button("Gravity", "RunGravityCommand", RunGravityCommand),
    Button("Marker", "RunMarkerCommand", RunMarkerCommand),
    Button("Camera", "RunCameraCommand", RunCameraCommand),
    Button("Setts", "RunSettingsCommand", RunSettingsCommand),
    kGuide,
};

constexpr SubPaletteButton kRoadSectionButtons[] = {
    kRoadSection,
    kGuide,
};

constexpr SubPaletteButton kSosiButtons[] = {
    {"SOSI_XYZ", ButtonStyle_Single, "PlaceSosiCoordinateLocator", PlaceSosiCoordinateLocator},
    {"SOSI_Imp", ButtonStyle_Single, "ImportSosiAsWorksheet", ImportSosiAsWorksheet},
    kGuide,
};

// Taking the count from the array itself keeps buttonCount in step with the table, which the range
// check in ButtonOf relies on.
template <class Buttons>
constexpr Int16 Count(const Buttons& buttons)
{
    return Int16(std::size(buttons));
}

// Indexed by SubPaletteKind, so the rows must keep the order of that enum and of
// gSubPaletteStates. The heights follow the button count at 50 per button less 1: 12 buttons give
// 599, 13 give 649, 3 give 149. A row that gains a button needs a new height as well.
const SubPaletteInfo kSubPalettes[kSubPaletteCount] = {
    {32401, 49, 599, Count(kInputButtons), true, kInputButtons},
    {32407, 49, 649, Count(kInputSosiButtons), true, kInputSosiButtons.data()},
    {32575, 49, 649, Count(kInputAscButtons), true, kInputAscButtons.data()},
    {32402, 49, 599, Count(kEarthButtons), true, kEarthButtons},
    {32403, 49, 499, Count(kUrbanButtons), true, kUrbanButtons},
    {32404, 49, 299, Count(kCalculationButtons), true, kCalculationButtons},
    {32405, 49, 99, Count(kRoadSectionButtons), false, kRoadSectionButtons},
    {32406, 49, 149, Count(kSosiButtons), false, kSosiButtons},
};

// Items count from 1 while the table counts from 0. An item outside 1 to buttonCount gives null,
// which callers use to tell buttons from other items.
const SubPaletteButton* ButtonOf(SubPaletteKind kind, Int16 item)
{
    const SubPaletteInfo& info = SubPaletteInfoOf(kind);
    return item >= 1 && item <= info.buttonCount ? &info.buttons[item - 1] : nullptr;
}

enum class ButtonState { Normal, Disabled, Pressed };

// Builds "Pal_" + word + switch mark + state suffix + ".jpg". Item 3 of the Urban palette gives
// "Pal_Tree_Dis.jpg" when disabled. The XYZ button with gXyzSwitch off gives "Pal_XYZ1.jpg" both
// normal and pressed, and "Pal_XYZ1_Dis.jpg" disabled. The name is emptied first, so an item
// without a button leaves a valid empty string.
void PictureName(SubPaletteKind kind, Int16 item, ButtonState state, char* name)
{
    name[0] = '\0';
    const SubPaletteButton* button = ButtonOf(kind, item);
    if (button == nullptr) return;
    const char* variant = state == ButtonState::Disabled  ? "_Dis"
                          : state == ButtonState::Pressed ? "_Press"
                                                          : "";
    const char* switched = "";
    if (button->style == ButtonStyle_Single) variant = "";
    if (button->style == ButtonStyle_Switch) {
        if (state == ButtonState::Pressed) variant = "";
        if (!gXyzSwitch) switched = "1";
    }
    std::snprintf(name, kPictureNameSize, "Pal_%s%s%s.jpg", button->word, switched, variant);
}

bool MainPaletteOpen()
{
    return gPalette.IsBuilt() && gPalette->dialogId != 0;
}

}  // namespace

// An unknown kind falls back to row 0, the Input palette, so the reference is valid for whatever
// is passed. Callers that must notice a foreign record therefore test SubPaletteKindOf for -1
// before they come here.
const SubPaletteInfo& SubPaletteInfoOf(SubPaletteKind kind)
{
    return kSubPalettes[kind >= 0 && kind < kSubPaletteCount ? kind : 0];
}

SubPaletteState& SubPaletteStateOf(SubPaletteKind kind)
{
    return gSubPaletteStates[kind >= 0 && kind < kSubPaletteCount ? kind : 0];
}

// Compares addresses, not contents: a copy of a record has no kind, so records must be passed on
// by reference.
Int32 SubPaletteKindOf(const SubPaletteState& state)
{
    for (Int32 kind = 0; kind < kSubPaletteCount; ++kind)
        if (&gSubPaletteStates[kind] == &state) return kind;
    return -1;
}

// The flags are stored before the dialog is created because DG_MSG_INIT reads them from the record
// to register the window. For a palette that is already open they are merely kept, and its
// tooltips are set again, which picks up a changed gLanguageIndex.
void OpenSubPalette(SubPaletteState& state, UInt32 hostFlags)
{
    const Int32 kind = SubPaletteKindOf(state);
    if (kind < 0) return;
    state.hostFlags = hostFlags;
    if (state.dialogId != 0 && DGIsDialogOpen(Int16(state.dialogId))) {
        SetSubPaletteTooltips(state);
        return;
    }
    const SubPaletteInfo& info = SubPaletteInfoOf(SubPaletteKind(kind));
    const Int16 dialog = DGModelessInit(HostGetOwnResModule(), info.layout, HostGetOwnResModule(),
                                        SubPaletteCallback, DGUserData(&state), 0);
    if (dialog == 0) return;
    // The placing functions return at once on id 0, so the id must be in the record before them.
    // Placing comes before showing, so the palette does not appear at one spot and then jump to
    // another.
    state.dialogId = UInt16(dialog);
    if (info.besideMain)
        PlaceSubPaletteBeside(state);
    else
        PlaceSubPaletteAtEdge(state);
    DGShowModelessDialog(dialog, DG_DO_NOT_ACTIVATE);
    SetSubPaletteTooltips(state);
}

// User data that is null or not a record of gSubPaletteStates is answered with 0 before any
// message is handled.
static Int16 HandleSubPaletteMessage(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                                     DGMessageData data)
{
    SubPaletteState* state = reinterpret_cast<SubPaletteState*>(userData);
    const Int32 kind = state != nullptr ? SubPaletteKindOf(*state) : -1;
    if (kind < 0) return 0;
    switch (message) {
        case DG_MSG_INIT: {
            const SubPaletteInfo& info = SubPaletteInfoOf(SubPaletteKind(kind));
            // Registers under the dialog id, which is why SubPaletteControlCallback can look a
            // record up by the host's reference id.
            HostRegisterModelessWindow(dialog, SubPaletteControlCallback, state->hostFlags,
                                       APINULLGuid);
            state->dialogId = UInt16(dialog);
            DGSetDialogClientSize(dialog, info.width, info.height, 0, true);
            return 0;
        }
        // Whichever way the dialog is closed, the record is reset here, so its next opening starts
        // from a fresh one.
        case DG_MSG_CLOSE:
            HostUnregisterModelessWindow(dialog);
            ResetSubPaletteState(*state);
            return 0;
        case DG_MSG_CLICK:
            // 65535: the dialog manager's pseudo item.
            if (UInt16(item) == 65535) return -1;
            SubPaletteClick(*state, item);
            return 0;
        case DG_MSG_UPDATE:
            DrawSubPaletteButton(*state, item, reinterpret_cast<const DGUserUpdateData*>(data));
            return 0;
        default:
            return 0;
    }
}

Int16 SubPaletteCallback(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                         DGMessageData data)
{
    return GuardHostCall(
        Int16(0), [&] { return HandleSubPaletteMessage(message, dialog, item, userData, data); });
}

// The host names the palette by its reference id. Id 0 is turned away first, because it would
// match the dialogId of a closed record and ask the dialog manager to close dialog 0.
static GSErrCode HandleSubPaletteControl(Int32 referenceId, Int32 message, intptr_t)
{
    if (message != APIPalMsg_ClosePalette || referenceId == 0) return NoError;
    for (SubPaletteState& state : gSubPaletteStates)
        if (state.dialogId == referenceId) {
            DGModelessClose(Int16(referenceId));
            break;
        }
    return NoError;
}

GSErrCode SubPaletteControlCallback(Int32 referenceId, Int32 message, intptr_t param)
{
    return GuardHostCall(APIERR_MEMFULL,
                         [&] { return HandleSubPaletteControl(referenceId, message, param); });
}

// Both palettes stay disabled while the command runs, so a second click cannot start another
// command inside it. An item without a button, or a missing gAppData, runs nothing but still
// passes through the disabling and enabling.
void SubPaletteClick(SubPaletteState& state, Int16 item)
{
    const Int32 kind = SubPaletteKindOf(state);
    if (kind < 0) return;
    if (gPalette.IsBuilt()) gPalette->Enable(false);
    EnableSubPalette(state, false);
    // Set after the palette was disabled: that redraw showed the disabled pictures, and the redraw
    // below changes this one button to its pressed picture.
    state.activeItem = UInt16(item);
    if (const SubPaletteButton* button = ButtonOf(SubPaletteKind(kind), item)) {
        // The button shows its pressed picture while its command runs.
        DGRedrawItem(Int16(state.dialogId), item);
        if (gAppData != nullptr)
            CallTool(button->command, ToolCallInfo{}, [button] {
                button->run(*gAppData);
                return 0;
            });
    }
    // The command may have closed the sub-palette; then its record is reset.
    state.activeItem = 0;
    // activeItem is cleared before this redraw, or the button would stay pressed. The redraw also
    // shows the new picture of the switch button when the command changed gXyzSwitch. If the
    // command closed the palette, the id is 0 and the call does nothing.
    EnableSubPalette(state, true);
    if (gPalette.IsBuilt()) {
        gPalette->Enable(true);
        ResetInputInfoWindow(*gPalette);
    }
}

// The buttons are redrawn because their look comes from state.enabled, which DrawSubPaletteButton
// reads; it must be set before the redraws. A closed palette keeps its flag unchanged.
void EnableSubPalette(SubPaletteState& state, bool enable)
{
    const Int32 kind = SubPaletteKindOf(state);
    if (kind < 0 || state.dialogId == 0) return;
    state.enabled = enable;
    const Int16 dialog = Int16(state.dialogId);
    DGSetItemEnable(dialog, 0, enable);
    const Int16 count = SubPaletteInfoOf(SubPaletteKind(kind)).buttonCount;
    for (Int16 item = 1; item <= count; ++item) DGRedrawItem(dialog, item);
}

// Goes by button style, not by a fixed palette or item, so a switch button added to another table
// is redrawn too. At present this finds item 9 of the Urban palette.
void RedrawSwitchButtons()
{
    for (Int32 kind = 0; kind < kSubPaletteCount; ++kind) {
        const SubPaletteState& state = gSubPaletteStates[kind];
        if (state.dialogId == 0 || !DGIsDialogOpen(Int16(state.dialogId))) continue;
        const SubPaletteInfo& info = SubPaletteInfoOf(SubPaletteKind(kind));
        for (Int16 item = 1; item <= info.buttonCount; ++item)
            if (info.buttons[item - 1].style == ButtonStyle_Switch)
                DGRedrawItem(Int16(state.dialogId), item);
    }
}

// The help index is the language, not the button: language 0 takes text 1 of each item, language 1
// takes text 2.
void SetSubPaletteTooltips(SubPaletteState& state)
{
    const Int32 kind = SubPaletteKindOf(state);
    if (kind < 0 || state.dialogId == 0) return;
    const Int16 count = SubPaletteInfoOf(SubPaletteKind(kind)).buttonCount;
    for (Int16 item = 1; item <= count; ++item)
        DGSetItemHelpIndex(Int16(state.dialogId), item, Int16(gLanguageIndex + 1));
}

// The pressed state is tested before the enabled one, since the palette is disabled while its
// command runs. Items without a button return first; otherwise item 0 would equal the idle
// activeItem of 0 and count as pressed.
void DrawSubPaletteButton(SubPaletteState& state, Int16 item, const DGUserUpdateData* data)
{
    const Int32 kind = SubPaletteKindOf(state);
    if (kind < 0 || ButtonOf(SubPaletteKind(kind), item) == nullptr) return;
    char name[kPictureNameSize];
    if (state.activeItem == UInt16(item))
        SubPalettePressedName(SubPaletteKind(kind), item, name);
    else if (state.enabled)
        SubPaletteNormalName(SubPaletteKind(kind), item, name);
    else
        SubPaletteDisabledName(SubPaletteKind(kind), item, name);
    DrawPalettePicture(name, data);
}

void SubPaletteNormalName(SubPaletteKind kind, Int16 item, char* name)
{
    PictureName(kind, item, ButtonState::Normal, name);
}

void SubPaletteDisabledName(SubPaletteKind kind, Int16 item, char* name)
{
    PictureName(kind, item, ButtonState::Disabled, name);
}

void SubPalettePressedName(SubPaletteKind kind, Int16 item, char* name)
{
    PictureName(kind, item, ButtonState::Pressed, name);
}

bool IsSubPaletteVisible(const SubPaletteState& state)
{
    return state.dialogId != 0 && DGIsModelessDialogVisible(Int16(state.dialogId));
}

// The first loop closes what is open; the second also clears records whose stored id no longer
// belongs to an open dialog.
void CloseAllSubPalettes()
{
    for (SubPaletteState& state : gSubPaletteStates)
        if (state.dialogId != 0 && DGIsDialogOpen(Int16(state.dialogId)))
            DGModelessClose(Int16(state.dialogId));
    for (SubPaletteState& state : gSubPaletteStates) ResetSubPaletteState(state);
}

void PlaceSubPaletteBeside(SubPaletteState& state)
{
    if (state.dialogId == 0 || !MainPaletteOpen()) return;
    Int32 x = 0, y = 0;
    DGGetDialogClientPosition(gPalette->dialogId, 0, 0, &x, &y);
    DGSetDialogFramePosition(Int16(state.dialogId), x + 66, y + 23);
}

// Used for the palettes whose besideMain is false. The left side overlaps the main palette's
// client area by 2: with x = 100 and width = 60 it lands at 158, not 160.
void PlaceSubPaletteAtEdge(SubPaletteState& state)
{
    if (state.dialogId == 0 || !MainPaletteOpen()) return;
    Int32 x = 0, y = 0, width = 0, height = 0;
    DGGetDialogClientPosition(gPalette->dialogId, 0, 0, &x, &y);
    DGGetDialogClientSize(gPalette->dialogId, 0, &width, &height);
    DGSetDialogFramePosition(Int16(state.dialogId), x + width - 2, y + 23);
}

// Runs on every update of a button, so the library part is looked up by name again each time; -1
// is handed on when there is none.
void DrawPalettePicture(const char* name, const DGUserUpdateData* data)
{
    if (name == nullptr || name[0] == '\0' || data == nullptr) return;
    Int32 index = -1;
    API_LibPart record;
    if (FindLibPartByName(TQ_String(name), APILib_PictureID, &record)) index = record.index;
    // The location that the lookup leaves in the record belongs to the caller, so it is freed on
    // each drawing.
    delete record.location;
    DrawHostPictureLibPart(data, index);
}
