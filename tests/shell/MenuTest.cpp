/*
 * Drives the add-on's menu commands against a simulated host and checks what they leave behind in
 * globals, host log, stored settings, layers and library parts. The fixture puts the library parts
 * into the simulated file system and marks them loaded, because the first command reads and may
 * write such parts. Tests queue the dialog answers first, then send a menu event, since a modal
 * dialog runs to its end inside the handler. Language, palette and the first-command flag are
 * globals, so the fixture's teardown puts state back before it checks for open files and leaks.
 */
#include "shell/Menu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "AddonEntry.h"
#include "DialogFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimApplication.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimMenus.h"
#include "SimParams.h"
#include "SimResources.h"
#include "foundation/AboutBox.h"
#include "foundation/Localization.h"
#include "foundation/SettingsStore.h"
#include "import/shapefile/ShapefileImport.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Injected as a host failure and expected back with the same value, which shows that the code
// under test passes the host's own error on.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);
constexpr Int16 kEnglishMenu = 32501;
const char kOwnFile[] = "C:\\F\\Lomvandor.apx";
const char kLibrary[] = "C:\\F\\VRN_Library";
// Declares four parameters, A, B, ZZYZX and gis_id, which is where the expected
// gGisSubtypeParamCount of 4 comes from. Adding a parameter here changes that number in the tests.
const char kGisSubtype[] =
    "libpart \"GIS_SUBTYPE\" object\n"
    "param A length 1\nparam B length 1\nparam ZZYZX length 1\nparam gis_id string \"\"\nend\n";

// Reads in binary mode, so line ends and zero bytes arrive unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class MenuTest : public HostTest {
protected:
    void SetUp() override
    {
        gLanguageIndex = TQ_LangEnglish;
        host.Files().SetOwnFileLocation(kOwnFile);
        // The add-on's library, as installed beside it, and the GIS template.
        const std::filesystem::path source =
            std::filesystem::path(LV_TEST_DATA_DIR) / ".." / ".." / "resources" / "VRN_Library";
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            // Files of other kinds in the resource folder are passed over; the simulated library
            // gets library parts only.
            if (entry.path().extension() != ".gsm") continue;
            const std::string path =
                std::string(kLibrary) + "\\" + entry.path().filename().string();
            ASSERT_TRUE(host.Files().PutFile(GS::UniString(path.c_str()), FileText(entry.path())));
        }
        ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\F\\VRN_Library\\GIS_SUBTYPE.gsm"),
                                         kGisSubtype));
        host.Libs().SetLoaded({kLibrary});
    }

    // Palette, application data and settings store are given up before the two checks, because
    // what they still held could otherwise be counted as an open file or a leak.
    void TearDown() override
    {
        if (gPalette.IsBuilt()) gPalette->ClosePalette();
        // Opening the palette loads the settings into the application data.
        DestroyAppData();
        gLanguageIndex = TQ_LangEnglish;
        ReleaseSettingsStore();
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
        ExpectNoLeaks();
    }

    // The list in the event and the list the handler is called for are separate arguments, so that
    // a test can make them disagree; by default both are the English menu.
    void Choose(Int32 item, Int16 list = kEnglishMenu, Int16 handlerList = kEnglishMenu)
    {
        const API_MenuParams event{list, item};
        MenuCommandHandler(&event, handlerList);
    }

    // A line counts only when the prefix stands at its very start, since rfind with position 0
    // looks nowhere else. The result that follows the operation's name in the log may then be
    // anything.
    size_t Count(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    // The "language" default of "LV_Localizator" as the host holds it now;
    // -1 when the add-on never wrote the part.
    double LocalizatorLanguage()
    {
        const std::vector<sim::PartParam>* params = host.Params().PartParams("LV_Localizator");
        if (params == nullptr) return -1;
        for (const sim::PartParam& param : *params)
            if (param.name == "language") return param.number;
        // The part was written but has no "language" parameter, kept apart from -1 so that a
        // failing test shows which of the two happened.
        return -2;
    }

    std::string StoredLanguage()
    {
        // The store is released before reading, so the answer does not rest on a store object left
        // open by the command.
        ReleaseSettingsStore();
        TQ_String value;
        if (!SettingGet(0, TQ_String("Language_str"), &value, true)) return "(none)";
        return value.ToUniString().ToUtf8();
    }

    void ExpectAboutClosedWith(Int16 item)
    {
        host.UI().ExpectDialog(TQ_AboutDialogId,
                               [item](sim::DialogDriver& user) { user.Click(item); });
    }

    // Looks the layer up by name in a zeroed attribute and gives -1 when the host does not find
    // it, so a missing layer cannot pass for one with flags 0.
    Int32 LayerFlags(const char* name)
    {
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        std::strcpy(layer.header.name, name);
        return HostGetAttribute(&layer) == NoError ? layer.header.flags : -1;
    }
};

TEST_F(MenuTest, AnotherLanguagesListDoesNothing)
{
    host.Log().Clear();
    // The event's list and the handler's list differ in both calls, once on each side. Each call
    // gets no further than resetting the dialog rectangles, hence exactly two log lines.
    Choose(3, 32500, kEnglishMenu);
    Choose(3, kEnglishMenu, 32503);
    EXPECT_EQ(host.Log().Lines(),
              (std::vector<std::string>{"DGResetDialogRectangles", "DGResetDialogRectangles"}));
    EXPECT_TRUE(gFirstMenuCommand);
    EXPECT_FALSE(host.App().KeptInMemory());
    // A missing event has to be survived; returning from the call is the whole check.
    MenuCommandHandler(nullptr, kEnglishMenu);
}

TEST_F(MenuTest, TheFirstCommandFinishesTheLanguageChangeOnce)
{
    ExpectAboutClosedWith(1);
    Choose(3);
    EXPECT_FALSE(gFirstMenuCommand);
    EXPECT_TRUE(host.App().KeptInMemory());
    EXPECT_EQ(gGisSubtypeParamCount, 4);
    EXPECT_EQ(Count("HostSearchLibPart GIS_SUBTYPE"), 1u);
    // The language loaded now is the one held before: the part is left alone.
    EXPECT_EQ(Count("HostUpdateLibPartSection"), 0u);

    // 99 is a value the count never gives. If the second command repeated the finishing work, it
    // would read the part again and put 4 back.
    gGisSubtypeParamCount = 99;
    ExpectAboutClosedWith(2);
    Choose(3);
    EXPECT_EQ(gGisSubtypeParamCount, 99);
    EXPECT_EQ(Count("HostSearchLibPart GIS_SUBTYPE"), 1u);
}

TEST_F(MenuTest, FinishingWritesALanguageThatChangedSinceLoading)
{
    // Changes only the stored setting while gLanguageIndex still says English, so finishing has a
    // difference to find and to write.
    ASSERT_TRUE(SettingSetAndSave(0, TQ_String("Language_str"), TQ_String("ger"), true));
    EXPECT_EQ(FinishLanguageChange(), NoError);
    EXPECT_EQ(gLanguageIndex, TQ_LangGerman);
    EXPECT_EQ(LocalizatorLanguage(), 4);
    EXPECT_TRUE(host.Log().Contains("HostUpdateLibPartSection LV_Localizator PARD: ok"));
    EXPECT_TRUE(host.Log().Contains("HostAutomate RBLD: ok"));
}

TEST_F(MenuTest, ChoosingAnotherLanguageWritesItIntoTheLocalizator)
{
    ASSERT_EQ(RegisterAddonMenu(), NoError);
    ASSERT_EQ(InitializeAddon(), NoError);
    // Entry 4 of this list supplies the text of menu item 3, which the loop below reads back from
    // all seven menus.
    host.Res().SetEntry(32513, 4, "Über...");
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 4), sim::DialogStep::Click(1)});
    Choose(2);
    EXPECT_EQ(gLanguageIndex, TQ_LangGerman);
    EXPECT_EQ(StoredLanguage(), "ger");
    EXPECT_EQ(LocalizatorLanguage(), 4);
    // Every language's menu takes the texts of the new language.
    for (Int16 list = 32500; list <= 32506; ++list)
        EXPECT_EQ(host.Menus().ItemText(list, 3), "Über...") << list;
    EXPECT_FALSE(gFirstMenuCommand);
    ReleaseAddon();
}

TEST_F(MenuTest, TheSameLanguageOrCancelLeavesTheLocalizatorAlone)
{
    host.UI().QueueDialog(TQ_LanguageDialogId, {sim::DialogStep::Click(1)});
    Choose(2);
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);

    // German's neighbour is picked in the list but the dialog is left with item 2, Cancel, so
    // neither the global, the store nor the part may change.
    host.UI().QueueDialog(TQ_LanguageDialogId,
                          {sim::DialogStep::Select(3, 3), sim::DialogStep::Click(2)});
    Choose(2);
    EXPECT_EQ(gLanguageIndex, TQ_LangEnglish);
    EXPECT_EQ(StoredLanguage(), "(none)");
    EXPECT_EQ(LocalizatorLanguage(), -1);
    EXPECT_EQ(Count("HostUpdateLibPartSection"), 0u);
}

TEST_F(MenuTest, TheLocalizatorIsLeftAsItWasWhenTheHostRefuses)
{
    // Each round refuses a different step of the update, always at its first call. The part must
    // still be unwritten whichever step fails.
    for (const char* operation : {"HostGetLibPartSectionList", "HostSetUpLibPartParamSection",
                                  "HostUpdateLibPartSection"}) {
        host.Failures().FailNthCall(operation, 1, kRefused);
        gLanguageIndex = TQ_LangFrench;
        UpdateLocalizatorLanguage(*gAppData, TQ_LangEnglish);
        EXPECT_EQ(LocalizatorLanguage(), -1) << operation;
    }
    EXPECT_EQ(Count("HostAutomate RBLD"), 0u);
    // The same call without a refusal writes 3, which shows that the -1 results above came from
    // the refusals and not from a call that had nothing to do.
    gLanguageIndex = TQ_LangFrench;
    UpdateLocalizatorLanguage(*gAppData, TQ_LangEnglish);
    EXPECT_EQ(LocalizatorLanguage(), 3);
}

TEST_F(MenuTest, AboutShowsTheVersionLineAndIgnoresTheClickCode)
{
    host.UI().ExpectDialog(TQ_AboutDialogId, [](sim::DialogDriver& user) {
        EXPECT_EQ(user.State().title, "Help Lomvandor");
        EXPECT_EQ(user.Text(ItemNamed(user, "version")), "Version: 3.1.1.2  Date: 28/02/2023");
        // An Alt-click on the picture closes the dialog with 7 instead of the 1 or 2 of the other
        // tests, and the command must count as done all the same.
        user.ClickWith(ItemNamed(user, "picture"), DG_MOD_ALT);
    });
    Choose(3);
    EXPECT_TRUE(host.Log().Contains("DGModalDialog 32730 closed with 7"));
    EXPECT_FALSE(gFirstMenuCommand);
}

TEST_F(MenuTest, TheFirstPaletteCommandOpensThePaletteThenTogglesIt)
{
    Choose(1);
    ASSERT_TRUE(gPalette->IsOpen());
    EXPECT_FALSE(gPalette->IsClosed());
    EXPECT_FALSE(gPaletteClosed);
    EXPECT_TRUE(gPalette->IsVisible());
    EXPECT_EQ(LayerFlags("LV_Operators"), 17);

    Choose(1);
    EXPECT_TRUE(gPalette->IsOpen());
    EXPECT_FALSE(gPalette->IsVisible());
    Choose(1);
    EXPECT_TRUE(gPalette->IsVisible());
    EXPECT_EQ(Count("HostCreateAttribute LV_Operators"), 1u);
}

TEST_F(MenuTest, AnExistingOperatorLayerGetsItsFlags)
{
    // Made beforehand with all flags zero, so the 17 found afterwards can only have been set by
    // the palette command.
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "LV_Operators");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    Choose(1);
    EXPECT_EQ(LayerFlags("LV_Operators"), 17);
}

TEST_F(MenuTest, WithoutThePreferencesPartTheMenuDoesNothing)
{
    // Neither beside the add-on nor among the loaded libraries is the part to be found, and the
    // folder question is cancelled. The first-command flag stays set, so the finishing work is
    // still due at the next command.
    host.Files().SetOwnFileLocation("C:\\Elsewhere\\Lomvandor.apx");
    host.Libs().SetLoaded({});
    host.UI().QueueFolderCancel();
    Choose(3);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Attention: Library not loaded.");
    EXPECT_TRUE(gFirstMenuCommand);
    EXPECT_FALSE(host.App().KeptInMemory());
}

TEST_F(MenuTest, GisSubtypeCountStaysZeroWhenItCannotBeRead)
{
    struct Case {
        const char* failing;
        GSErrCode code;
    };
    const Case cases[] = {{"HostGetLibPartParams", kRefused},
                          {"HostUtility OPAR", kRefused},
                          {"HostUtility GPAR", kRefused}};
    for (const Case& c : cases) {
        // Starts from 7 so that the 0 expected after a failure has to be written by the call
        // itself.
        gGisSubtypeParamCount = 7;
        host.Failures().FailNthCall(c.failing, 1, c.code);
        EXPECT_EQ(UpdateGisSubtype(), c.code) << c.failing;
        EXPECT_EQ(gGisSubtypeParamCount, 0) << c.failing;
    }
    EXPECT_EQ(UpdateGisSubtype(), NoError);
    EXPECT_EQ(gGisSubtypeParamCount, 4);

    host.Libs().SetLoaded({});
    EXPECT_NE(UpdateGisSubtype(), NoError);
    EXPECT_EQ(gGisSubtypeParamCount, 0);
}

TEST_F(MenuTest, TheInstalledHandlersLeadHere)
{
    // Goes through the handlers that initialization installed with the host, not by a direct call.
    // List 32520 is none of the add-on's menus, so the host refuses it.
    ASSERT_EQ(InitializeAddon(), NoError);
    ExpectAboutClosedWith(1);
    EXPECT_EQ(host.Menus().Choose(kEnglishMenu, 3), NoError);
    EXPECT_FALSE(gFirstMenuCommand);
    EXPECT_EQ(host.Menus().Choose(32520, 3), APIERR_BADPARS);
    ReleaseAddon();
}

}  // namespace

}  // namespace LV_TEST_UNIT
