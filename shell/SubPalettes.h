// The eight sub-palettes that the main palette's buttons open: narrow
// modeless dialogs with one column of picture buttons, one per command, the
// last one opening the user guide. Each has its state record in
// gSubPaletteStates; the main palette opens, closes and places them. A click
// disables both palettes, shows the button pressed, runs its command with
// gAppData and enables everything again.
#pragma once

#include "APIInterface.h"
#include "DG.h"
#include "GSRoot.h"
#include "shell/Globals.h"

class AppData;

// The sub-palettes by their index in gSubPaletteStates.
enum SubPaletteKind : Int32 {
    SubPalette_Input = 0,
    SubPalette_InputSosi = 1,  // Input with the SOSI import
    SubPalette_InputAsc = 2,   // Input with the ASC import
    SubPalette_Earth = 3,
    SubPalette_Urban = 4,
    SubPalette_Calculation = 5,
    SubPalette_RoadSection = 6,
    SubPalette_Sosi = 7,
};

// How a button's pictures are named.
enum SubPaletteButtonStyle : Int32 {
    ButtonStyle_Normal = 0,  // "Pal_" + word + ".jpg", "_Dis.jpg", "_Press.jpg"
    ButtonStyle_Single = 1,  // "Pal_" + word + ".jpg" in every state
    ButtonStyle_Switch = 2,  // word or word + "1" as gXyzSwitch is 1 or 0; pressed = normal
};

// One button: the word of its pictures, the name of its command and how the
// click runs it.
struct SubPaletteButton {
    const char* word;
    SubPaletteButtonStyle style;
    const char* command;
    void (*run)(AppData& appData);
};

struct SubPaletteInfo {
    Int32 layout;
    UInt16 width;
    UInt16 height;
    Int16 buttonCount;  // the guide button included
    bool besideMain;    // placed beside the main palette, else at its edge
    const SubPaletteButton* buttons;
};

const SubPaletteInfo& SubPaletteInfoOf(SubPaletteKind kind);
SubPaletteState& SubPaletteStateOf(SubPaletteKind kind);
// The kind of a record of gSubPaletteStates; -1 for any other record.
Int32 SubPaletteKindOf(const SubPaletteState& state);

// Stores the flags; opens the dialog unless it is open already (created,
// placed, shown); sets the tooltips.
void OpenSubPalette(SubPaletteState& state, UInt32 hostFlags);
Int16 SubPaletteCallback(Int16 message, Int16 dialog, Int16 item, DGUserData userData,
                         DGMessageData data);
// The host's close request closes the sub-palette; other requests are
// ignored. Always 0.
GSErrCode SubPaletteControlCallback(Int32 referenceId, Int32 message, intptr_t param);
void SubPaletteClick(SubPaletteState& state, Int16 item);
void EnableSubPalette(SubPaletteState& state, bool enable);
void SetSubPaletteTooltips(SubPaletteState& state);
void DrawSubPaletteButton(SubPaletteState& state, Int16 item, const DGUserUpdateData* data);
// Redraws the switch buttons of the open sub-palettes, once gXyzSwitch
// changed outside their click.
void RedrawSwitchButtons();

// The picture names of a button (empty for an item without a button). The
// buffer takes at least kPictureNameSize bytes.
constexpr size_t kPictureNameSize = 40;
void SubPaletteNormalName(SubPaletteKind kind, Int16 item, char* name);
void SubPaletteDisabledName(SubPaletteKind kind, Int16 item, char* name);
void SubPalettePressedName(SubPaletteKind kind, Int16 item, char* name);

// Open and shown.
bool IsSubPaletteVisible(const SubPaletteState& state);
// Closes every open sub-palette and resets all eight records.
void CloseAllSubPalettes();
// Beside the main palette (66 right, 23 down of its client area) or at its
// right edge; nothing for a closed record.
void PlaceSubPaletteBeside(SubPaletteState& state);
void PlaceSubPaletteAtEdge(SubPaletteState& state);

// Draws a picture of the add-on's library ("name.ext" is looked up as
// "name") stretched into the item; an empty name draws nothing.
void DrawPalettePicture(const char* name, const DGUserUpdateData* data);
