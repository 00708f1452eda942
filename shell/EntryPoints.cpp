/*
 * Answers the host's calls to identify the add-on, register its menu, initialise it and release
 * it, each as a plain function run through GuardHostCall. Registration settles the language and
 * registers one menu list. Initialisation resets the session state, installs the handlers for
 * menus, elements, project events and selection, and fills the service hooks through which other
 * modules call back. Initialise and release work on globals that AddonStartup builds, so both must
 * run between it and AddonShutdown.
 */
#include "shell/EntryPoints.h"

#include "APIAddon.h"
#include "APIOperations.h"
#include "AddonEntry.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Localization.h"
#include "import/gis/ShapefileGisImport.h"
#include "params/AppData.h"
#include "params/FontList.h"
#include "shell/CommandEntries.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "shell/HostSettingsDialogs.h"
#include "shell/IdConversion.h"
#include "shell/Menu.h"
#include "shell/ProjectEvents.h"
#include "surface/ColouredAreas.h"
#include "surface/ConstraintLines.h"
#include "surface/SurveyPoints.h"

namespace {

bool HostLanguageIs(const char* languageVersion)
{
    API_ApplicationInfo info{};
    if (HostEnvironment(APIEnv_ApplicationID, &info) != NoError) return false;
    return info.languageVersion == GS::UniString(languageVersion);
}

// Registration and initialisation both run this, because AddonStartup puts the two flags back to
// false.
void SetHostFlavour()
{
    gHostFlavourNor = HostLanguageIsNor();
    gHostFlavourAut = HostLanguageIsAut();
}

// One handler per language's menu list, so the dispatcher can tell which
// menu the host meant.
template <Int16 List>
GSErrCode LanguageMenuHandler(const API_MenuParams* event)
{
    return GuardHostCall(APIERR_MEMFULL, [event] {
        MenuCommandHandler(event, List);
        return NoError;
    });
}

// Initialize installs entry n for the list TQ_StrMenu + n, while each handler reports the list
// fixed in its template argument. The order must therefore follow the values of the TQ_Lang
// constants, or a command would be reported under another language's list.
constexpr APIMenuCommandProc kMenuHandlers[TQ_LanguageCount] = {
    LanguageMenuHandler<TQ_StrMenu + TQ_LangItalian>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangEnglish>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangFrench>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangGerman>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangSpanish>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangJapanese>,
    LanguageMenuHandler<TQ_StrMenu + TQ_LangRussian>,
};

}  // namespace

bool HostLanguageIsNor()
{
    return HostLanguageIs("NOR");
}

bool HostLanguageIsAut()
{
    return HostLanguageIs("AUT");
}

static Int32 Identify(API_EnvirParams* envir)
{
    if (envir == nullptr || envir->requestKind != APIAddon_Identify) return 0;
    envir->addOnInfo.name = "Lomvandor 3.1 (ACxxx)";
    envir->addOnInfo.description = "Lomvandor";
    return APIAddon_Normal;
}

Int32 IdentifyAddon(API_EnvirParams* envir)
{
    return GuardHostCall(Int32(0), [&] { return Identify(envir); });
}

static GSErrCode RegisterMenu()
{
    SetHostFlavour();
    // The menu list registered next is TQ_StrMenu plus gLanguageIndex, so the language has to be
    // loaded first.
    LoadLanguage(true);
    // Only the current language's menu is registered.
    if (GSErrCode err = HostRegisterMenu(Int16(TQ_StrMenu + gLanguageIndex), 0, 0, 0)) return err;
    return HostRegisterBuiltInLibrary(0);
}

GSErrCode RegisterAddonMenu()
{
    return GuardHostCall(APIERR_MEMFULL, RegisterMenu);
}

static GSErrCode Initialize()
{
    // The update prompt is shown again after every load.
    gAskBeforeUpdate = true;
    SetHostFlavour();
    BuildFontList();
    gPalette->ResetFields();
    for (SubPaletteState& state : gSubPaletteStates) ResetSubPaletteState(state);
    gXyzSwitch = true;
    // AddonStartup leaves this at {false, 0.0, 0}; these values hold from initialisation on.
    gCurveDivision = {true, 1.0, 36};
    gSosiObjectTypeMemory->Clear();
    ResetConversionOptions(*gConversionOptions);

    // Every language's handler is tried even after one fails; the OR keeps the result nonzero if
    // any did.
    GSErrCode menuResult = NoError;
    for (UInt16 language = 0; language < TQ_LanguageCount; ++language)
        menuResult |= HostInstallMenuHandler(Int16(TQ_StrMenu + language), kMenuHandlers[language]);
    if (menuResult != NoError) return menuResult;

    // New elements and changes to observed ones reach the same handler. The first refusal among
    // these four calls ends initialisation before the service hooks are filled.
    if (GSErrCode err = HostCatchNewElements(API_ZombieElemID, ElementEventHandler)) return err;
    if (GSErrCode err = HostInstallElementObserver(ElementEventHandler)) return err;
    if (GSErrCode err = HostCatchProjectEvents(APINotify_All, ProjectEventHandler)) return err;
    if (GSErrCode err = HostCatchSelectionChange(SelectionChangeHandler)) return err;

    // The lambdas capture nothing and reach gPalette and gAppData only when called, so the hooks
    // hold no pointer to either.
    gSurveyInputReadout = {[] { FindTerrainForReadout(*gPalette); },
                           [] { ResetInputInfoWindow(*gPalette); }, ReadoutFeedback};
    gPaintContourServices = {
        [](const API_Element& terrain) { return FindLinkedObject(*gAppData, terrain); },
        [](const API_Element& terrain) { UpdateTerrainContourLines(*gAppData, terrain); }};
    gGisImportServices = {[](Int32* index, API_AddParType*** params, const char* subtypeId,
                             Int32 type, Int32 variation) {
        return EditObjectSettingsInDialog(index, params, subtypeId, type, variation, true);
    }};

    // Constraint lines left without their survey points are tidied once.
    TQ_List<API_Elem_Head> noHeads;
    PointNotifyHandler(nullptr, APINotifyElement_Delete, &noHeads, nullptr);

    gPalette->OnVisibilityChanged();
    return NoError;
}

GSErrCode InitializeAddon()
{
    return GuardHostCall(APIERR_MEMFULL, Initialize);
}

static GSErrCode Release()
{
    // The globals are only closed or emptied here; AddonShutdown destroys them, so the palette
    // must still exist at this point.
    gPalette->ClosePalette();
    gPaletteClosed = true;
    gSosiObjectTypeMemory->Clear();
    ResetConversionOptions(*gConversionOptions);
    return NoError;
}

GSErrCode ReleaseAddon()
{
    return GuardHostCall(APIERR_MEMFULL, Release);
}
