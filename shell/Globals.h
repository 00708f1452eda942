// The shell's module-wide state: built at load in a fixed order, destroyed at
// unload in the reverse order.
//
// Globals that own host memory are built when the host hands over its
// service table (AddonStartup) and destroyed before it takes it back
// (AddonShutdown); they are held in ModuleGlobal and reached with -> or *.
// Plain values start as the module's initialised data, and every handover
// puts them back to those values, as a fresh load would.
#pragma once

#include <array>

#include "APIAddon.h"
#include "foundation/ModuleGlobal.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/ProjectOffset.h"
#include "shell/MainPalette.h"
#include "import/sosi/SosiObjectType.h"
#include "surface/TerrainOutline.h"
#include "terrain/OperatorEngine.h"
#include "terrain/SelectionSegments.h"

// The values last chosen for the parameters of the objects the SOSI import
// places; each goes into the parameter named beside it.
struct SosiObjectOptions {
    SosiObjectOptions();

    TQ_String style;            // "stile"
    TQ_String date;             // "dato"
    TQ_String objectType;       // "OBJECTTYPE"
    unsigned char show2D;       // "show_2D"
    Int16 contourPen;           // "gs_cont_pen"
    Int16 fillPen;              // "gs_fill_pen"
    Int16 backgroundPen;        // "gs_back_pen"
    Int16 fillType;             // "gs_fill_type"
    TQ_String detail3D;         // "gs_detlevel_3D"
    TQ_String topSurfaceStyle;  // "top_surface_style"
    Int16 pen3D;                // "penna_3D"
    Int16 topMaterial;          // "top_material"
    Int16 sideMaterial;         // "side_material"
    Int16 bottomMaterial;       // "bottom_material"
    unsigned char shadow;       // "gs_shadow"
    unsigned char oneMaterial;  // "use_1_material"
};

// Puts every field back to its default; the texts are reassigned in place.
void ResetConversionOptions(SosiObjectOptions& options);

// The state of one sub-palette.
struct SubPaletteState {
    UInt16 dialogId;    // the open modeless dialog, 0 when closed
    UInt32 hostFlags;   // given when the dialog registers with the host
    bool enabled;       // false while one of its commands runs
    UInt16 activeItem;  // the button whose command runs, 0 when none
};

constexpr Int32 kSubPaletteCount = 8;

// A closed sub-palette: {0, 0, enabled, 0}.
void ResetSubPaletteState(SubPaletteState& state);

// Fills the list with the names of the operator layers ("LV_Operators").
void InitOperatorLayerNames(TQ_List<TQ_String>& names);

// Built at start-up, in this order.
extern ModuleGlobal<PendingElementEvents> gPendingElementEvents;
extern ModuleGlobal<TQ_List<TQ_String>> gOperatorLayerNames;
extern CurveDivision gCurveDivision;
extern ModuleGlobal<TQ_List<SOSIOType>> gSosiObjectTypeMemory;
extern ModuleGlobal<SosiObjectOptions> gConversionOptions;
extern ModuleGlobal<CToolsPlt> gPalette;
extern ModuleGlobal<std::array<TQ_String, 4>> gTreeTexts;
extern ModuleGlobal<TQ_List<API_Attribute>> gSosi2DLayers;
// The version descriptor's own copy of the seven language codes (the texts of
// gLanguageCodes); never changed.
extern ModuleGlobal<std::array<TQ_String, 7>> gVersionLanguageCodes;

// Initialised data.
extern bool gAskBeforeUpdate;
extern bool gPaletteClosed;
extern bool gXyzSwitch;
extern bool gFirstMenuCommand;
extern bool gHostFlavourNor;
extern bool gHostFlavourAut;
extern Int32 gCommandResult;
extern SubPaletteState gSubPaletteStates[kSubPaletteCount];
