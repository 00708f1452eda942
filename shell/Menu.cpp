/*
 * Answers the add-on's menu commands and carries a change of language through to the library parts
 * and the palette. MenuCommandHandler checks the event's list and the LV_PREFS part first, then
 * runs the palette, language or About action. Opening a closed palette also brings the project up
 * to date. The functions share gLanguageIndex: UpdateLocalizatorLanguage compares it with a value
 * its caller kept from before.
 */
#include "shell/Menu.h"

#include "APIOperations.h"
#include "DG.h"
#include "foundation/AddonLibrary.h"
#include "foundation/LibPartLookup.h"
#include "foundation/LibPartSections.h"
#include "foundation/Localization.h"
#include "import/shapefile/ShapefileImport.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/Preferences.h"
#include "shell/Globals.h"
#include "shell/MainPalette.h"
#include "shell/ProjectOpen.h"
#include "terrain/LayerHelpers.h"

namespace {

// Menu items.
constexpr Int32 kItemPalette = 1;
constexpr Int32 kItemLanguage = 2;
constexpr Int32 kItemAbout = 3;

// The "language" parameter of "LV_Localizator".
constexpr Int32 kLanguageParam = 3;

void ChangeLanguage()
{
    // Kept before the chooser runs, since UpdateLocalizatorLanguage compares it with
    // gLanguageIndex; taken afterwards, the two would agree and the part would not be updated.
    const UInt16 previous = gLanguageIndex;
    if (!ChooseLanguage()) return;
    LoadLanguage(true);
    if (gPalette.IsBuilt()) gPalette->OnVisibilityChanged();
    if (gAppData != nullptr) UpdateLocalizatorLanguage(*gAppData, previous);
}

// The part's index, -1 when it is not found.
Int32 FindObjectPart(const char* name)
{
    API_LibPart record;
    const bool found = FindLibPartByName(TQ_String(name), APILib_ObjectID, &record);
    delete record.location;
    return found ? record.index : -1;
}

}  // namespace

void MenuCommandHandler(const API_MenuParams* event, Int16 expectedList)
{
    DGResetDialogRectangles();
    // Another language's list is not this handler's: nothing at all happens.
    if (event == nullptr || event->menuList != expectedList || !HasPrefsLibPart()) return;
    HostKeepInMemory(true);
    if (gFirstMenuCommand) FinishLanguageChange();
    switch (event->itemIndex) {
        case kItemPalette:
            TogglePalette();
            break;
        case kItemLanguage:
            ChangeLanguage();
            break;
        case kItemAbout:
            ShowAboutBox();
            break;
        default:
            break;
    }
    // Cleared only here, so an event turned away above leaves the follow-up waiting for the next
    // accepted command.
    gFirstMenuCommand = false;
}

bool HasPrefsLibPart()
{
    LoadLanguage(true);
    Int32 index = -1;
    return FindLibPartOrAskFolder(TQ_String("LV_PREFS"), &index, true, TQ_String(""),
                                  APILib_ObjectID);
}

void TogglePalette()
{
    if (!gPalette.IsBuilt()) return;
    if (!gPalette->IsClosed()) {
        gPalette->ToggleVisible();
        return;
    }
    // The hidden layer comes before OnProjectNewOrOpen, whose conversion of old objects works with
    // the same list of operator layers.
    if (gOperatorLayerNames.IsBuilt()) CreateHiddenLayerFromList(*gOperatorLayerNames);
    if (gAppData != nullptr) OnProjectNewOrOpen(*gAppData);
    gPalette->OpenMainPalette();
    // From here on a change of window refreshes the palette; the project handler skips that while
    // the flag is true.
    gPaletteClosed = false;
    LocateAddonLibrary(true);
    if (gAppData != nullptr) LoadOrDefaultSettings(*gAppData);
}

GSErrCode FinishLanguageChange()
{
    const UInt16 remembered = gLanguageIndex;
    LoadLanguage(true);
    if (gAppData != nullptr) UpdateLocalizatorLanguage(*gAppData, remembered);
    LocateAddonLibrary(true);
    return UpdateGisSubtype();
}

void UpdateLocalizatorLanguage(AppData&, UInt16 previousLanguage)
{
    if (previousLanguage == gLanguageIndex) return;
    const Int32 index = FindObjectPart("LV_Localizator");
    if (index < 0) return;
    TQ_LibPartSection section;
    if (!GetLibPartSection(index, API_SectParamDef, section)) return;
    LocalizatorLP view;
    view.Bind(reinterpret_cast<API_AddParType**>(section.data));
    // The part counts languages one higher than the index: index 0 is written as 1, index 3 as 4.
    Int16 language = Int16(gLanguageIndex + 1);
    view.AccessShort(language, kLanguageParam, 1);
    if (UpdateLibPartSection(index, section)) HostAutomate(APIDo_Rebuild);
}

GSErrCode UpdateGisSubtype()
{
    // Zeroed first, so that each early return below leaves 0; the count taken from the part's
    // defaults is published only after the host has also opened and read the parameters.
    gGisSubtypeParamCount = 0;
    const Int32 index = FindObjectPart("GIS_SUBTYPE");
    API_LibPartParams defaults{};
    if (GSErrCode err = HostGetLibPartParams(index, &defaults)) return err;
    const Int32 count = defaults.paramCount;
    HostDisposeLibPartParams(&defaults.params);

    API_ParamOwnerType owner{};
    owner.libInd = index;
    if (GSErrCode err = HostUtility(APIAny_OpenParametersID, &owner)) return err;
    API_GetParamsType current{};
    const GSErrCode err = HostUtility(APIAny_GetActParametersID, &current);
    // The list is closed even when it could not be read, so the host holds
    // nothing open.
    HostUtility(APIAny_CloseParametersID);
    if (current.params != nullptr) HostDisposeLibPartParams(&current.params);
    if (err != NoError) return err;
    gGisSubtypeParamCount = count;
    return NoError;
}
