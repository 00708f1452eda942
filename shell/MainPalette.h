// The add-on's main palette: six picture buttons (About, Input, Earthmoving,
// Street furniture, Parameters, Data update) and a readout of the cursor's
// X, Y and the terrain height under it while a point is picked. One
// instance, gPalette; the menu opens, shows and hides it.
#pragma once

#include "APIElements.h"
#include "APIInput.h"
#include "GSRoot.h"
#include "foundation/TQ_Poly.h"
#include "foundation/ToolsPlt.h"

class AppData;

// Items of the main palette's layout.
enum MainPaletteItem : Int16 {
    MainItem_About = 1,
    MainItem_Input = 2,
    MainItem_Earth = 3,
    MainItem_Urban = 4,
    MainItem_Calculation = 5,
    MainItem_Update = 6,
    MainItem_ReadoutFrame = 7,
    MainItem_ShowCoordinates = 8,
    MainItem_X = 10,
    MainItem_Y = 12,
    MainItem_Z = 14,
    MainItem_Version = 15,
};

constexpr Int32 kMainPaletteLayout = 32400;
// The module's version descriptor: product, version, host generation, date.
inline constexpr char kVersionDescriptor[] = "Lomvandor 3.1.1.2 (ACxxx) 28/02/2023";
// Held on a click of About, these unlock the SOSI palettes until unload.
constexpr UInt32 kFlavourUnlockKeys = DG_MOD_CTRL | DG_MOD_ALT;

class CToolsPlt : public TQ_ToolsPlt {
public:
    CToolsPlt();
    ~CToolsPlt() override;

    void SetFocus() override;
    void OnClosed() override;
    void ToggleVisible() override;
    void Enable(bool enable) override;
    void ClosePalette() override;
    void OnVisibilityChanged() override;
    void Refresh() override;
    Int16 ItemClick(Int16 item, DGMessageData data) override;
    void OnMessage6(Int16 item, DGMessageData data) override;
    void OnMessage0() override;
    void OnMessage16(Int16 item, DGMessageData data) override;
    virtual void OpenMainPalette();

    // The readout's terrain: the element, its 3D box (min x, y, z, max x, y,
    // z; empty: min 1.79769313486231e308, max the negative), the box's z
    // range, whether one was found, and its plan polygon.
    API_Element readoutTerrain;
    double readoutBox[6];
    double readoutZRange[2];
    unsigned char readoutValid;
    TQ_Poly readoutOutline;
    // The outline as last read, with its inside test, kept while the
    // terrain stays as it was (its GUID and stamp): in a large survey the
    // outline has many vertices, which a click then neither reads again
    // nor walks all of. While found, the outline is readoutOutline's.
    struct ReadoutShape {
        API_Guid guid{};
        UInt64 stamp = 0;
        bool read = false;
        bool lent = false;    // its outline is in readoutOutline
        bool closed = false;  // the inside test has a polygon: flat
        TQ_Poly outline;
        TQ_Poly flat;  // arcs as chords
        TQ_PolyStripes stripes;
    } readoutShape;

    // Which buttons may be used; changed only by Refresh, except
    // paletteEnabled, which is the last value given to Enable.
    unsigned char updateEnabled;
    unsigned char paletteEnabled;
    unsigned char inputEnabled;
    unsigned char earthEnabled;
    unsigned char urbanEnabled;
    unsigned char calculationEnabled;

private:
    void RedrawButtons();
};

// The About box with the version line of kVersionDescriptor.
void ShowAboutBox();

// Empties the readout and, while the palette is shown, cancels the host's
// input and shows item 8 off and 0 in the readout.
void ResetInputInfoWindow(CToolsPlt& palette);
// Empties the readout's terrain record and box.
void ClearReadoutTerrain(CToolsPlt& palette);
// Another project's terrain may come with the GUID and stamp of this one's:
// the next readout reads its outline anew.
void ForgetReadoutShape(CToolsPlt& palette);
// Finds the first terrain of the floor plan for the readout.
void FindTerrainForReadout(CToolsPlt& palette);
// Stores the terrain, its box and z range; true when its tag was read.
bool StoreReadoutTerrain(CToolsPlt& palette, const API_Element& element);
// The terrain height at the point by the probe; false when there is none.
bool ProbeReadoutHeight(CToolsPlt& palette, const API_Coord& point, double& z);
// The feedback of the coordinate pick: shows the cursor with the terrain
// height in place of its z over the terrain.
void ReadoutFeedback(const API_CursorPos* cursor);
void ShowReadoutCoordinates(CToolsPlt& palette, const API_Coord3D& point);
// The pick behind item 8: one point, its coordinates shown as the cursor moves.
void ShowCoordinatesCommand(AppData& appData);
