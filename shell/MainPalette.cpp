/*
 * Drives the main palette: its visibility, its picture buttons, the sub-palettes they open, and
 * the live coordinate readout. Refresh sets the button flags from the front window's type;
 * ItemClick obeys those flags and OnMessage16 picks the pictures by them. For the readout,
 * ShowCoordinatesCommand finds a terrain and starts a point input whose feedback shows cursor
 * coordinates, with the terrain's height where it can be probed; ResetInputInfoWindow ends it. The
 * terrain's outline is cached in readoutShape and lent to readoutOutline by swapping, so it must
 * be parked again before the next lending.
 */
#include "shell/MainPalette.h"

#include <cstring>
#include <utility>

#include "APIInterface.h"
#include "APIOperations.h"
#include "HostResources.h"
#include "foundation/AboutBox.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Input.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementCollection.h"
#include "shell/Globals.h"
#include "shell/SubPalettes.h"
#include "shell/ToolSeam.h"
#include "shell/UpdateAll.h"
#include "surface/ConstraintLines.h"
#include "terrain/HeightEngine.h"
#include "terrain/Model3D.h"
#include "terrain/LayerHelpers.h"

namespace {

// Close to the largest double. Used as the minimum, with its negative as the maximum, it makes a
// box whose minimum lies above its maximum, which no real box has.
constexpr double kEmptyBoxMin = 1.79769313486231e308;
// Loops run from the first button to this one, so the button item numbers must stay contiguous.
constexpr Int16 kLastButton = MainItem_Update;
// The readout frame and the three coordinate fields likewise have to form one unbroken run of item
// numbers ending here.
constexpr Int16 kLastReadoutItem = MainItem_Z;

// Common-message entries of the version line.
constexpr Int32 kEntryVersion = 26;
constexpr Int32 kEntryDate = 27;

// The sub-palettes that press a main button while they are shown.
constexpr SubPaletteKind kInputPalettes[] = {SubPalette_Input, SubPalette_InputSosi,
                                             SubPalette_Sosi, SubPalette_InputAsc};
constexpr SubPaletteKind kEarthPalettes[] = {SubPalette_Earth, SubPalette_RoadSection};

// The array length is deduced from the argument, so the list of four input palettes and the list
// of two earth palettes go through the same code.
template <size_t N>
bool AnyVisible(const SubPaletteKind (&kinds)[N])
{
    for (SubPaletteKind kind : kinds)
        if (IsSubPaletteVisible(SubPaletteStateOf(kind))) return true;
    return false;
}

// The front window's type; 0 when the host cannot tell.
Int32 FrontWindowType()
{
    API_WindowInfo window;
    std::memset(&window, 0, sizeof window);
    return HostDatabase(APIDb_GetWindow, &window) == NoError ? window.typeID : 0;
}

// A click on a main button toggles its sub-palette: a shown one is closed
// with the rest, another one opens in their place.
void ToggleSubPalette(SubPaletteKind kind, UInt32 hostFlags)
{
    SubPaletteState& state = SubPaletteStateOf(kind);
    // Has to be read before everything is closed. Afterwards it would be false for each palette,
    // and a second click would reopen the palette instead of closing it.
    const bool wasVisible = IsSubPaletteVisible(state);
    CloseAllSubPalettes();
    if (wasVisible) return;
    ResetSubPaletteState(state);
    OpenSubPalette(state, hostFlags);
}

// Minimum x, y, z stand at 0 to 2 and maximum x, y, z at 3 to 5, the same order in which
// StoreReadoutTerrain writes real bounds.
void ResetReadoutBox(CToolsPlt& palette)
{
    for (int axis = 0; axis < 3; ++axis) {
        palette.readoutBox[axis] = kEmptyBoxMin;
        palette.readoutBox[axis + 3] = -kEmptyBoxMin;
    }
}

// The operator layer exists after every click.
void KeepOperatorLayer()
{
    // Without built layer names there is nothing to look up; a nonzero answer from the next call
    // likewise ends the work before any layer flags are changed.
    if (!gOperatorLayerNames.IsBuilt()) return;
    if (FindOrCreateOperatorLayer(*gOperatorLayerNames, 0) != 0) return;
    const bool set = true;
    SwapLayerFlags(*gOperatorLayerNames, 0, &set, nullptr, nullptr, &set);
}

// The inside test of the readout: arcs count as their chords, the boundary
// is outside.
bool InsideOutline(const CToolsPlt::ReadoutShape& shape, const API_Coord& point)
{
    // The outline's own vertices and edges have a height too.
    return shape.lent && shape.closed && shape.stripes.Classify(shape.flat, point, kCoincide) >= 0;
}

// Exchanges the contents instead of copying vertex lists. All four members have to move together,
// or the direction flag and the arcs would describe the other polygon's vertices.
void SwapPolygons(TQ_Poly& a, TQ_Poly& b)
{
    a.vertices.Swap(b.vertices);
    a.arcs.Swap(b.arcs);
    a.edges.Swap(b.edges);
    std::swap(a.clockwise, b.clockwise);
}

// The readout's outline empty, the one read kept aside.
void ParkReadoutOutline(CToolsPlt& palette)
{
    CToolsPlt::ReadoutShape& shape = palette.readoutShape;
    // Swapped back only while it is lent. A swap at any other time would put the empty working
    // outline into the cache and the cached one into the working place, where it is cleared two
    // lines below.
    if (shape.lent) SwapPolygons(palette.readoutOutline, shape.outline);
    shape.lent = false;
    palette.readoutOutline.Clear();
}

// The terrain's outline in readoutOutline, read anew only when the terrain
// changed since; false when it cannot be read.
bool LendReadoutOutline(CToolsPlt& palette, const API_Elem_Head& terrain)
{
    // The caller must have parked the outline first. If it were still lent, the swap at the end
    // would hand it back to the cache instead of lending it.
    CToolsPlt::ReadoutShape& shape = palette.readoutShape;
    // The cache holds for one terrain in one state: another guid, or the same guid with another
    // stamp, forces a new reading.
    if (!shape.read || !(shape.guid == terrain.guid) || shape.stamp != terrain.stamp) {
        // Cleared before reading and set again only at the very end, so a failed reading leaves
        // the cache marked as unread and the next call tries again.
        shape.read = false;
        if (!shape.outline.SetFromElement(terrain, 0)) return false;
        shape.closed = shape.outline.IsClosed() && shape.outline.FlattenArcs(shape.flat, 36, 0.001);
        // Emptied even when the new outline is not closed, so that no stripes of the previous
        // terrain remain.
        shape.stripes.Clear();
        if (shape.closed) {
            const TQ_Box box = shape.flat.BoundingBox();
            // The stripes reach four tolerances beyond the outline, more than the one tolerance
            // InsideOutline uses. For an outline from y = 0 to y = 10 they run from -4 to 10 + 4
            // times kCoincide, so a point just outside the top or bottom edge still falls into a
            // stripe.
            constexpr double kWiden = 4 * kCoincide;
            shape.stripes.Build(shape.flat, box.ymin - kWiden, box.ymax + kWiden, 1, kWiden);
        }
        shape.guid = terrain.guid;
        shape.stamp = terrain.stamp;
        shape.read = true;
    }
    // Only the outline changes places. The flattened copy and the stripes stay in the cache, where
    // InsideOutline reads them while lent is set.
    SwapPolygons(palette.readoutOutline, shape.outline);
    shape.lent = true;
    return true;
}

// Formats zero just as ShowReadoutCoordinates formats live values, so the fields look alike when
// idle and in use.
void ShowZeroReadout(CToolsPlt& palette)
{
    const GS::UniString zero = DGDoubleToString(0.0, DG_NUMBER_LENGTH);
    for (Int16 item : {MainItem_X, MainItem_Y, MainItem_Z})
        DGSetItemText(palette.dialogId, item, zero);
}

}  // namespace

void ShowAboutBox()
{
    VersionInfo version;
    ParseVersionInfo(TQ_String(kVersionDescriptor), version);
    const UInt16 list = UInt16(TQ_StrCommon + gLanguageIndex);
    // The line is put together as text entry 26, a space, the version, two spaces, entry 27, a
    // space and the date; the entries come from the current language's list.
    TQ_String line = LoadLocalizedString(list, kEntryVersion);
    line.AppendAnsi(" ");
    line.Append(version.version);
    line.AppendAnsi("  ");
    line.Append(LoadLocalizedString(list, kEntryDate));
    line.AppendAnsi(" ");
    line.Append(version.date);
    // What a click on the picture with modifiers answers is of no use here.
    ShowAboutDialog(TQ_String(gProductName), line);
}

// All buttons start enabled until Refresh has looked at the front window. ClearReadoutTerrain then
// sets the readout's terrain, box and height range to their empty state.
CToolsPlt::CToolsPlt()
    : readoutValid(0),
      updateEnabled(1),
      paletteEnabled(1),
      inputEnabled(1),
      earthEnabled(1),
      urbanEnabled(1),
      calculationEnabled(1)
{
    ClearReadoutTerrain(*this);
}

CToolsPlt::~CToolsPlt() = default;

// Starts at Input because the About button has a single picture and cannot change its look.
void CToolsPlt::RedrawButtons()
{
    for (Int16 item = MainItem_Input; item <= kLastButton; ++item) DGRedrawItem(dialogId, item);
}

void CToolsPlt::OpenMainPalette()
{
    // Comes first, since resetting later would undo the layout, size and flags set below, which
    // have to be in place when OpenPalette runs.
    ResetFields();
    resourceId = kMainPaletteLayout;
    width = 64;
    height = 395;
    paletteFlags = 71;
    stateBytes[CloseAllowed] = 1;
    stateBytes[HideShowAllowed] = 1;
    // The palette enables itself; the host's requests are ignored.
    stateBytes[EnableAllowed] = 0;
    OpenPalette();
    ResetInputInfoWindow(*this);
}

// Taking the focus also ends a running readout, because ResetInputInfoWindow cancels the host's
// input while the palette is visible. No single item receives the focus.
void CToolsPlt::SetFocus()
{
    if (dialogId == 0) return;
    DGEnableMessage(dialogId, 0, 0, false);
    ResetInputInfoWindow(*this);
    DGSetFocus(dialogId, DG_NO_ITEM);
}

void CToolsPlt::OnClosed()
{
    CloseAllSubPalettes();
    gPaletteClosed = true;
}

void CToolsPlt::ToggleVisible()
{
    if (dialogId == 0) return;
    if (DGIsModelessDialogVisible(dialogId)) {
        // The sub-palettes go before the main palette is hidden, and the buttons are redrawn so
        // that none still looks pressed when it is shown again.
        CloseAllSubPalettes();
        RedrawButtons();
        Hide();
    } else {
        Show();
    }
    // Must follow Hide or Show, because it chooses the menu text from the visibility it finds.
    OnVisibilityChanged();
}

void CToolsPlt::ClosePalette()
{
    CloseAllSubPalettes();
    TQ_ToolsPlt::ClosePalette();
}

// Switches the palette as a whole. The flags of the single buttons are left alone, so enabling it
// again brings back the state Refresh had given them.
void CToolsPlt::Enable(bool enable)
{
    if (dialogId == 0) return;
    // Set before the redraw at the end, since OnMessage16 reads it to choose the disabled
    // pictures.
    paletteEnabled = enable ? 1 : 0;
    for (Int16 item = MainItem_About; item <= kLastButton; ++item)
        DGSetItemEnable(dialogId, item, enable);
    for (Int16 item = MainItem_ReadoutFrame; item <= kLastReadoutItem; ++item)
        DGSetItemEnable(dialogId, item, enable);
    RedrawButtons();
}

void CToolsPlt::OnVisibilityChanged()
{
    const Int32 visible = IsVisible() ? 1 : 0;
    const UInt16 textList = UInt16(TQ_StrMenuItems + gLanguageIndex);
    // Only the first menu item depends on the visibility: it gets text 1 while the palette is
    // hidden and text 2 while it is shown. The other two items get texts 3 and 4 either way.
    const Int32 entries[3] = {1 + visible, 3, 4};
    // The menus of all languages are rewritten, but the words come from the current language's
    // list, so whichever menu the host shows agrees with the chosen language.
    for (UInt16 language = 0; language < TQ_LanguageCount; ++language) {
        for (Int32 item = 1; item <= 3; ++item) {
            API_MenuItemRef ref{Int16(TQ_StrMenu + language), item};
            GS::UniString text = LoadLocalizedString(textList, entries[item - 1]).ToUniString();
            HostInterface(APIIo_SetMenuItemTextID, &ref, &text);
        }
    }
    if (dialogId != 0) {
        for (Int16 item = MainItem_About; item <= kLastReadoutItem; ++item)
            DGSetItemHelpIndex(dialogId, item, Int16(gLanguageIndex + 1));
        SetFocus();
    }
    // Done even when the palette has no dialog, as the sub-palettes keep their own state.
    for (SubPaletteState& state : gSubPaletteStates) SetSubPaletteTooltips(state);
}

void CToolsPlt::Refresh()
{
    if (dialogId == 0) return;
    CloseAllSubPalettes();
    RedrawButtons();

    const Int32 window = FrontWindowType();
    bool readout = true;
    bool shown = true;
    if (window == APIWind_Section) {
        // These flags do not disable the dialog items themselves. ItemClick tests them and
        // OnMessage16 draws by them, so both have to respect any new flag.
        inputEnabled = 0;
        earthEnabled = 1;
        urbanEnabled = 0;
        calculationEnabled = 0;
        updateEnabled = 1;
        readout = false;
    } else if (window == APIWind_Worksheet) {
        // A worksheet leaves only Input working and asks for the palette to be hidden.
        inputEnabled = 1;
        earthEnabled = 0;
        urbanEnabled = 0;
        calculationEnabled = 0;
        updateEnabled = 0;
        readout = false;
        shown = false;
    } else {
        // Other window types, including the 0 that stands for an unknown one, have everything
        // enabled.
        inputEnabled = earthEnabled = urbanEnabled = calculationEnabled = updateEnabled = 1;
    }
    for (Int16 item = MainItem_ReadoutFrame; item <= kLastReadoutItem; ++item)
        DGSetItemEnable(dialogId, item, readout);

    // On a host of the Norwegian flavour the palette's visibility is the user's.
    if (!gHostFlavourNor && shown != DGIsModelessDialogVisible(dialogId)) ShowOrHide(!shown);

    // The second redraw is needed because the first one ran with the old flags.
    RedrawButtons();
    DGRedrawDialog(dialogId);
}

Int16 CToolsPlt::ItemClick(Int16 item, DGMessageData)
{
    // Starts true only for items outside the button range. A main button sets it when it acts, so
    // a click on a disabled button changes no picture.
    bool redraw = item < MainItem_About || item > kLastButton;
    switch (item) {
        case MainItem_About: {
            DGMousePosData mouse;
            std::memset(&mouse, 0, sizeof mouse);
            DGGetMousePosition(dialogId, &mouse);
            CloseAllSubPalettes();
            RedrawButtons();
            // An undocumented switch, not a safeguard: it only shows the
            // SOSI sub-palettes until the add-on is unloaded.
            if ((mouse.modifiers & kFlavourUnlockKeys) == kFlavourUnlockKeys && !gHostFlavourNor)
                gHostFlavourNor = true;
            else
                ShowAboutBox();
            break;
        }
        case MainItem_Input:
            if (!inputEnabled) break;
            redraw = true;
            // The worksheet is tested before the host flavour, so it gets the SOSI palette on each
            // flavour. Elsewhere the Norwegian flavour is tested before the Austrian one.
            if (FrontWindowType() == APIWind_Worksheet)
                ToggleSubPalette(SubPalette_Sosi, 64);
            else if (gHostFlavourNor)
                ToggleSubPalette(SubPalette_InputSosi, 71);
            else if (gHostFlavourAut)
                ToggleSubPalette(SubPalette_InputAsc, 71);
            else
                ToggleSubPalette(SubPalette_Input, 71);
            break;
        case MainItem_Earth:
            if (!earthEnabled) break;
            redraw = true;
            // One button serves two palettes: road sections in a section window, earth works in
            // the others. OnMessage16 shows it pressed for either.
            if (FrontWindowType() == APIWind_Section)
                ToggleSubPalette(SubPalette_RoadSection, 2);
            else
                ToggleSubPalette(SubPalette_Earth, 71);
            break;
        case MainItem_Urban:
            if (!urbanEnabled) break;
            redraw = true;
            ToggleSubPalette(SubPalette_Urban, 71);
            break;
        case MainItem_Calculation:
            if (!calculationEnabled) break;
            redraw = true;
            ToggleSubPalette(SubPalette_Calculation, 71);
            break;
        case MainItem_Update:
            if (!updateEnabled) break;
            // Closed and redrawn before the update starts, so the palette already looks right
            // while the elements are being worked on. The redraw flag can therefore stay false.
            CloseAllSubPalettes();
            RedrawButtons();
            CallTool("UpdateAllElements", ToolCallInfo{}, [] {
                UpdateAllElements(*gAppData);
                return 0;
            });
            break;
        default:
            break;
    }
    if (redraw) RedrawButtons();
    // Reached by a click on any item, even a disabled button, so each click ends a running readout
    // and clears its fields.
    ResetInputInfoWindow(*this);
    KeepOperatorLayer();
    return 0;
}

void CToolsPlt::OnMessage6(Int16 item, DGMessageData)
{
    if (item != MainItem_ShowCoordinates) return;
    ShowCoordinatesCommand(*gAppData);
    // Takes the mark off the item once the command is over. The dialog is tested again because the
    // palette may have closed while the point input was running.
    if (dialogId != 0) DGSetItemValLong(dialogId, MainItem_ShowCoordinates, 0);
}

void CToolsPlt::OnMessage0()
{
    // Walks the kinds as plain numbers, so the kinds from Input to Sosi must stay contiguous.
    // Hidden sub-palettes are skipped; a visible one is placed anew, beside the main palette or at
    // the edge as its kind asks.
    for (Int32 kind = SubPalette_Input; kind <= SubPalette_Sosi; ++kind) {
        SubPaletteState& state = SubPaletteStateOf(SubPaletteKind(kind));
        if (!IsSubPaletteVisible(state)) continue;
        if (SubPaletteInfoOf(SubPaletteKind(kind)).besideMain)
            PlaceSubPaletteBeside(state);
        else
            PlaceSubPaletteAtEdge(state);
    }
}

void CToolsPlt::OnMessage16(Int16 item, DGMessageData data)
{
    struct ButtonPictures {
        const char* normal;
        const char* pressed;
        const char* disabled;
    };
    // One row for each button in item order, found by item - 1. A null entry means that the button
    // has no such picture and keeps the normal one.
    static const ButtonPictures kPictures[] = {
        {"Pal_About.jpg", nullptr, nullptr},
        {"Pal_Input.jpg", "Pal_Input_Press.jpg", "Pal_Input_Dis.jpg"},
        {"Pal_Earth.jpg", "Pal_Earth_Press.jpg", "Pal_Earth_Dis.jpg"},
        {"Pal_Urban.jpg", "Pal_Urban_Press.jpg", "Pal_Urban_Dis.jpg"},
        {"Pal_Settings.jpg", "Pal_Settings_Press.jpg", "Pal_Settings_Dis.jpg"},
        {"Pal_Update.jpg", nullptr, "Pal_Update_Dis.jpg"},
    };
    // Keeps the index into the two arrays below within their six entries.
    if (item < MainItem_About || item > kLastButton) return;
    // In the same order as the pictures; About has no flag of its own, so a fixed 1 stands in its
    // place.
    const unsigned char own[] = {
        1, inputEnabled, earthEnabled, urbanEnabled, calculationEnabled, updateEnabled};
    // Worked out anew at each drawing from the sub-palettes that are visible. No pressed state is
    // stored, which is why opening or closing a sub-palette has to be followed by a redraw.
    bool pressed = false;
    switch (item) {
        case MainItem_Input:
            pressed = AnyVisible(kInputPalettes);
            break;
        case MainItem_Earth:
            pressed = AnyVisible(kEarthPalettes);
            break;
        case MainItem_Urban:
            pressed = IsSubPaletteVisible(SubPaletteStateOf(SubPalette_Urban));
            break;
        case MainItem_Calculation:
            pressed = IsSubPaletteVisible(SubPaletteStateOf(SubPalette_Calculation));
            break;
        default:
            break;
    }
    const ButtonPictures& pictures = kPictures[item - 1];
    const char* name = pictures.normal;
    // Disabled wins over pressed: with earthEnabled at 0 and an earth palette still open, the
    // result is Pal_Earth_Dis.jpg.
    if (pictures.disabled != nullptr && (!paletteEnabled || !own[item - 1]))
        name = pictures.disabled;
    else if (pictures.pressed != nullptr && pressed)
        name = pictures.pressed;
    DrawPalettePicture(name, reinterpret_cast<const DGUserUpdateData*>(data));
}

void ClearReadoutTerrain(CToolsPlt& palette)
{
    std::memset(&palette.readoutTerrain, 0, sizeof palette.readoutTerrain);
    ResetReadoutBox(palette);
    palette.readoutZRange[0] = 0.0;
    palette.readoutZRange[1] = 0.0;
    palette.readoutValid = 0;
    // The outline goes back to the cache instead of being thrown away, so the next readout on an
    // unchanged terrain need not read it again.
    ParkReadoutOutline(palette);
}

void ResetInputInfoWindow(CToolsPlt& palette)
{
    // Done even for a hidden palette, and before the input is cancelled: with readoutValid at 0,
    // feedback that still arrives shows only the plain cursor position.
    ClearReadoutTerrain(palette);
    if (!palette.IsVisible()) return;
    HostInterface(APIIo_CancelInput);
    DGSetItemValLong(palette.dialogId, MainItem_ShowCoordinates, 0);
    ShowZeroReadout(palette);
}

void ForgetReadoutShape(CToolsPlt& palette)
{
    // Guid and stamp stay as they are, but the next lending reads the outline anew even if both
    // match. An outline lent at this moment remains in use until it is parked.
    palette.readoutShape.read = false;
}

void FindTerrainForReadout(CToolsPlt& palette)
{
    palette.readoutValid = 0;
    ParkReadoutOutline(palette);
    // Only the floor plan has a terrain readout. In other windows readoutValid stays 0 and the
    // cursor's own coordinates are shown.
    if (FrontWindowType() != APIWind_FloorPlan) return;
    TQ_List<API_Element> terrains;
    CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, false, terrains);
    if (terrains.Count() < 1) return;
    // When several terrains are found, the readout follows the first one only.
    const API_Element& terrain = terrains[0];
    // Set first and taken back by whichever of the three steps fails; a failed step does not keep
    // the later ones from running.
    palette.readoutValid = 1;
    API_StoryCmdType story{API_StoryCmd_GoTo, terrain.header.story};
    if (HostEnvironment(APIEnv_ChangeStory, &story) != NoError) palette.readoutValid = 0;
    if (!StoreReadoutTerrain(palette, terrain)) palette.readoutValid = 0;
    if (!LendReadoutOutline(palette, terrain.header)) palette.readoutValid = 0;
}

bool StoreReadoutTerrain(CToolsPlt& palette, const API_Element& element)
{
    palette.readoutTerrain = element;
    ResetReadoutBox(palette);
    API_Box3D box;
    std::memset(&box, 0, sizeof box);
    if (HostDatabase(APIDb_CalcBounds, const_cast<API_Elem_Head*>(&element.header), &box) !=
        NoError)
        return false;
    // Written in the host's order of fields, minimum corner before maximum corner, to match the
    // layout of readoutBox.
    const double corners[6] = {box.xMin, box.yMin, box.zMin, box.xMax, box.yMax, box.zMax};
    std::memcpy(palette.readoutBox, corners, sizeof corners);
    ElementTag tag;
    // The tag's content is not used. Reading it only confirms that the element is tagged as a
    // terrain, and the height range is stored only after that.
    if (!tag.ReadFields(TagKind::TerrainMesh, element, true)) return false;
    palette.readoutZRange[0] = box.zMin;
    palette.readoutZRange[1] = box.zMax;
    return true;
}

bool ProbeReadoutHeight(CToolsPlt& palette, const API_Coord& point, double& z)
{
    // The square is anchored at the cursor, not centred on it: right of and
    // below it first. On the outline's right or lower side that square lies
    // off the terrain, so the other three are tried, each drawn clockwise.
    constexpr double kSide = 0.5;
    // Signs of the offsets along x and y. At the cursor (10, 20) the first pair gives the corners
    // (10, 20), (10.5, 20), (10.5, 19.5) and (10, 19.5), which is clockwise.
    const double turns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
    for (const auto& turn : turns) {
        const double dx = kSide * turn[0];
        const double dy = kSide * turn[1];
        TQ_Coord3DLong across{point.x + dx, point.y, 0, 15};
        TQ_Coord3DLong down{point.x, point.y + dy, 0, 15};
        // When both signs are equal, the same sequence would run counterclockwise. For the pair
        // -1, -1 the swap gives (10, 20), (10, 19.5), (9.5, 19.5), (9.5, 20), clockwise again.
        if (turn[0] * turn[1] > 0) std::swap(across, down);
        // The fifth entry repeats the first to close the square and differs from the others in its
        // last value.
        const TQ_Coord3DLong corners[5] = {{point.x, point.y, 0, 15},
                                           across,
                                           {point.x + dx, point.y + dy, 0, 15},
                                           down,
                                           {point.x, point.y, 0, -1}};
        TQ_List<TQ_Coord3DLong> probe;
        if (!probe.Append(corners, 5)) return false;
        ElementBody3D body;
        // Copied anew for each attempt, so nothing done to them in one probe carries over to the
        // next or to the stored range.
        double minZ = palette.readoutZRange[0];
        double maxZ = palette.readoutZRange[1];
        if (ProbeMeshHeights(body, palette.readoutTerrain, probe, minZ, maxZ)) {
            // The first corner is the cursor itself, so its height is the answer; the other
            // corners only give the probe an area.
            z = probe[0].z;
            return true;
        }
    }
    return false;
}

void ShowReadoutCoordinates(CToolsPlt& palette, const API_Coord3D& point)
{
    if (palette.dialogId == 0) return;
    DGSetItemText(palette.dialogId, MainItem_X, DGDoubleToString(point.x, DG_NUMBER_LENGTH));
    DGSetItemText(palette.dialogId, MainItem_Y, DGDoubleToString(point.y, DG_NUMBER_LENGTH));
    DGSetItemText(palette.dialogId, MainItem_Z, DGDoubleToString(point.z, DG_NUMBER_LENGTH));
}

static void ShowReadout(const API_CursorPos* cursor)
{
    if (cursor == nullptr || !gPalette.IsBuilt()) return;
    CToolsPlt& palette = *gPalette;
    // A copy, so that putting in the terrain's height leaves the host's cursor data unchanged.
    API_Coord3D shown = cursor->position;
    const API_Coord plan{shown.x, shown.y};
    double z = 0.0;
    // The outline test comes first because this runs as the cursor moves; the mesh is probed only
    // for points it lets through.
    if (palette.readoutValid && InsideOutline(palette.readoutShape, plan)) {
        // Over the terrain the cursor's own z would be a made-up height.
        if (!ProbeReadoutHeight(palette, plan, z)) {
            // Writes all three fields and then blanks Z, so x and y still follow the cursor where
            // no height could be found.
            ShowReadoutCoordinates(palette, shown);
            if (palette.dialogId != 0) DGSetItemText(palette.dialogId, MainItem_Z, GS::UniString());
            return;
        }
        shown.z = z;
    }
    ShowReadoutCoordinates(palette, shown);
}

// The function the host's point input calls back. Its work runs inside GuardHostCall, and
// ShowReadout itself copes with a missing cursor or palette.
void ReadoutFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { ShowReadout(cursor); });
}

void ShowCoordinatesCommand(AppData&)
{
    CToolsPlt& palette = *gPalette;
    HostDeselectAll();
    // Before the input starts, because the feedback relies on the stored terrain and its lent
    // outline. The change to the terrain's story happens here too.
    FindTerrainForReadout(palette);
    HostUndoableCommand(ExternalCommandName(), []() -> GSErrCode {
        API_Coord3D point;
        API_Neig neig;
        // The point itself is not used: the readout is the command.
        GetPointWithPrompt(point, neig, TQ_String(""), nullptr, nullptr, nullptr, nullptr,
                           TQ_NoSnapFilter, ReadoutFeedback, nullptr, true);
        return NoError;
    });
    // Runs however the input ended, so the lent outline is parked and the fields return to zero
    // after each use.
    ResetInputInfoWindow(palette);
}
