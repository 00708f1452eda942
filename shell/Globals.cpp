/*
 * Defines the shell's shared state and the two calls that bracket its life. AddonStartup first
 * puts the plain values back, then builds the ModuleGlobal objects one after another, so that a
 * later step may use what an earlier one made; AddonShutdown undoes the steps from the last to the
 * first. The reset functions keep the defaults of the import options and the sub-palettes in one
 * place, for start-up and the entry points alike.
 */
#include "shell/Globals.h"

#include "AddonEntry.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/import/GisObjectDialogs.h"
#include "elements/site/Trees.h"
#include "foundation/Localization.h"
#include "foundation/PolyBoolean.h"
#include "foundation/SettingsStore.h"
#include "import/gis/GisObjectPart.h"
#include "params/AppData.h"
#include "params/FontList.h"
#include "params/ProjectOffset.h"
#include "shell/ToolCommands.h"
#include "sosi/SosiPlacement.h"
#include "surface/ConstraintLines.h"
#include "terrain/HeightEngine.h"

ModuleGlobal<PendingElementEvents> gPendingElementEvents;
ModuleGlobal<TQ_List<TQ_String>> gOperatorLayerNames;
CurveDivision gCurveDivision = {false, 0.0, 0};
ModuleGlobal<std::array<TQ_List<API_Coord>, 3>> gOutlineFeedbackLists;
ModuleGlobal<TQ_List<SOSIOType>> gSosiObjectTypeMemory;
ModuleGlobal<SosiObjectOptions> gConversionOptions;
ModuleGlobal<CToolsPlt> gPalette;
ModuleGlobal<std::array<TQ_String, 4>> gTreeTexts;
ModuleGlobal<TQ_List<API_Attribute>> gSosi2DLayers;
ModuleGlobal<std::array<TQ_String, 7>> gVersionLanguageCodes;
ModuleGlobal<HeightFaceSet> gHeightFaceSet;
static_assert(TQ_LanguageCount == 7, "one version language code per language");

// The values from here to the sub-palette states are written a second time in
// ResetInitialisedData. The two places must agree, or a second handover would start differently
// from a fresh load.
bool gAskBeforeUpdate = true;
bool gPaletteClosed = true;
bool gXyzSwitch = true;
bool gFirstMenuCommand = true;
double gShapeHeight = kNoShapeHeight;
bool gHostFlavourNor = false;
bool gHostFlavourAut = false;
Int32 gCommandResult = 0;
// One row per sub-palette; a missing row would be filled with zeros and so start with enabled
// false.
SubPaletteState gSubPaletteStates[kSubPaletteCount] = {
    {0, 0, true, 0}, {0, 0, true, 0}, {0, 0, true, 0}, {0, 0, true, 0},
    {0, 0, true, 0}, {0, 0, true, 0}, {0, 0, true, 0}, {0, 0, true, 0}};

SosiObjectOptions::SosiObjectOptions()
{
    // The numeric members have no initialisers of their own, so without this call a newly built
    // object would hold undefined values.
    ResetConversionOptions(*this);
}

void ResetConversionOptions(SosiObjectOptions& options)
{
    options.style.AssignAnsi("POLYLINE");
    options.date.AssignAnsi("");
    options.objectType.AssignAnsi("");
    options.show2D = 1;
    options.contourPen = 4;
    options.fillPen = 4;
    options.backgroundPen = 19;
    options.fillType = 65;
    options.detail3D.AssignAnsi("Wireframe 3D model");
    options.topSurfaceStyle.AssignAnsi("All Ridges Sharp");
    options.pen3D = 1;
    options.topMaterial = 18;
    options.sideMaterial = 18;
    options.bottomMaterial = 18;
    options.shadow = 0;
    options.oneMaterial = 0;
}

void ResetSubPaletteState(SubPaletteState& state)
{
    state = {0, 0, true, 0};
}

// Appends without clearing first, so the list must come in empty; after a second call on the same
// list it would hold the name twice.
void InitOperatorLayerNames(TQ_List<TQ_String>& names)
{
    const TQ_String name("LV_Operators");
    names.Append(&name, 1);
}

namespace {

// A new handover starts the module as a fresh load would.
void ResetInitialisedData()
{
    // Values defined by other modules, such as the project offset and the language index, are
    // reset here too. Nothing in this function goes through a ModuleGlobal, so it can run before
    // the first one is built.
    gSosiArcSegmentation = SosiArcSegmentation{};
    gAskBeforeUpdate = true;
    gPaletteClosed = true;
    gXyzSwitch = true;
    gFirstMenuCommand = true;
    gShapeHeight = kNoShapeHeight;
    gProjectOffsetX = 0.0;
    gProjectOffsetY = 0.0;
    gHostFlavourNor = false;
    gHostFlavourAut = false;
    gCommandResult = 0;
    gSettingsMode = 0;
    gLanguageIndex = TQ_LangEnglish;
    for (SubPaletteState& state : gSubPaletteStates) ResetSubPaletteState(state);
}

}  // namespace

void AddonStartup()
{
    ResetInitialisedData();
    ForgetConstraintLineChanges();
    gPendingElementEvents.Build();
    gOperatorLayerNames.Build();
    InitOperatorLayerNames(*gOperatorLayerNames);
    gCurveDivision = {false, 0.0, 0};
    CreateAppData();
    // Later globals take their places in this order:
    gOutlineFeedbackLists.Build();
    gShpParamList.Build();
    gSosiObjectTypeMemory.Build();
    gConversionOptions.Build();
    gPalette.Build();
    gTreeTexts.Build();
    for (TQ_String& text : *gTreeTexts) text.AssignAnsi("");
    StartTrees();
    gHeightFaceSet.Build();
    BuildLanguageCodes();
    gSosi2DLayers.Build();
    StartXyzSwitchRuns();
    gFontList.Build();
    gVersionLanguageCodes.Build();
    // Copies from gLanguageCodes, so BuildLanguageCodes must have run. The index stays inside the
    // array because the assertion above ties TQ_LanguageCount to its 7 places.
    for (UInt16 i = 0; i < TQ_LanguageCount; ++i) (*gVersionLanguageCodes)[i] = gLanguageCodes[i];
    // The settings store makes its two scopes on first use.
}

void AddonShutdown()
{
    // The settings store comes into being on first use, outside the start-up sequence, so it is
    // released ahead of everything in that sequence.
    ReleaseSettingsStore();
    gVersionLanguageCodes.Destroy();
    gFontList.Destroy();
    StopXyzSwitchRuns();
    gSosi2DLayers.Destroy();
    ReleaseLanguageCodes();
    gHeightFaceSet.Destroy();
    ReleasePolyBooleanMemory();
    StopTrees();
    gTreeTexts.Destroy();
    gPalette.Destroy();
    gConversionOptions.Destroy();
    gSosiObjectTypeMemory.Destroy();
    gShpParamList.Destroy();
    gOutlineFeedbackLists.Destroy();
    DestroyAppData();
    gCurveDivision = {false, 0.0, 0};
    gOperatorLayerNames.Destroy();
    gPendingElementEvents.Destroy();
    ForgetConstraintLineChanges();
}
