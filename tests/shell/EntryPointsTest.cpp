/*
 * Drives the add-on's entry points against a simulated host, in the order a session uses them:
 * identify, register the menu, initialise, release. The tests read results from three places: the
 * returned code, the host's state and its journal of calls, which also shows the order of the
 * calls. Failures are injected by operation name and call number to show where an entry point
 * stops and which code it returns. Globals are often set to wrong values first, so that a reset
 * that did nothing would be noticed.
 */
#include "shell/EntryPoints.h"

#include <string>
#include <vector>

#include "AddonEntry.h"
#include "HostFixture.h"
#include "SimApplication.h"
#include "SimLibraries.h"
#include "SimMenus.h"
#include "foundation/Localization.h"
#include "foundation/SettingsStore.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "shell/ProjectEvents.h"

// Declared by hand so that the lifecycle test can call it with a null table, which takes the
// globals down.
extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace LV_TEST_UNIT {

namespace {

// The code given to injected failures; getting it back unchanged shows that the host's own answer
// was passed on.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);

class EntryPointsTest : public HostTest {
protected:
    // The journal lines of the given operations, in order.
    std::vector<std::string> Calls(const std::vector<std::string>& operations)
    {
        // The journal is the outer loop, so the result follows the order of the calls and not that
        // of the names given. Names match as prefixes: "HostCatch" picks up HostCatchNewElements,
        // HostCatchProjectEvents and HostCatchSelectionChange alike. A line that fits two of the
        // names would be listed twice.
        std::vector<std::string> calls;
        for (const std::string& line : host.Log().Lines())
            for (const std::string& operation : operations)
                if (line.rfind(operation, 0) == 0) calls.push_back(line);
        return calls;
    }

    std::vector<Int16> InstalledMenuLists()
    {
        std::vector<Int16> lists;
        for (const auto& [list, handler] : host.App().MenuHandlers()) lists.push_back(list);
        return lists;
    }
};

TEST_F(EntryPointsTest, IdentifyAnswersOnlyTheIdentifyRequest)
{
    // For any of these request kinds the answer is 0 and the record stays as it was; the preset
    // name shows that nothing is written.
    for (Int32 kind : {0, 2, 3, -1}) {
        API_EnvirParams envir;
        envir.requestKind = kind;
        envir.addOnInfo.name = "before";
        EXPECT_EQ(IdentifyAddon(&envir), 0) << kind;
        EXPECT_EQ(envir.addOnInfo.name.ToUtf8(), "before");
        EXPECT_TRUE(envir.addOnInfo.description.IsEmpty());
    }
    // A null record is answered with 0 as well.
    EXPECT_EQ(IdentifyAddon(nullptr), 0);

    API_EnvirParams envir;
    envir.requestKind = APIAddon_Identify;
    EXPECT_EQ(IdentifyAddon(&envir), APIAddon_Normal);
    EXPECT_EQ(envir.addOnInfo.name.ToUtf8(), "Lomvandor 3.1 (ACxxx)");
    EXPECT_EQ(envir.addOnInfo.description.ToUtf8(), "Lomvandor");
}

TEST_F(EntryPointsTest, HostFlavourFollowsTheLanguageVersion)
{
    // The comparison is case-sensitive, so "nor" sets neither flag. A refused request also leaves
    // both flags false, even when the version is "NOR".
    struct Case {
        const char* version;
        bool failRequest;
        bool nor;
        bool aut;
    };
    const Case cases[] = {{"NOR", false, true, false},
                          {"AUT", false, false, true},
                          {"INT", false, false, false},
                          {"nor", false, false, false},
                          {"NOR", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.failRequest ? " refused" : ""));
        host.App().SetLanguageVersion(c.version);
        // Both middle entry points set both flags, whatever they were.
        for (int entry = 0; entry < 2; ++entry) {
            // Both flags start as the opposite of what is expected, so an entry point that skipped
            // one of them would fail.
            gHostFlavourNor = !c.nor;
            gHostFlavourAut = !c.aut;
            // The first two requests are refused, so the outcome does not hang on a single request
            // failing. The refusal is not passed on: both entry points still return NoError.
            if (c.failRequest) {
                host.Failures().FailNthCall("HostEnvironment APPL", 1, kRefused);
                host.Failures().FailNthCall("HostEnvironment APPL", 2, kRefused);
            }
            if (entry == 0)
                EXPECT_EQ(RegisterAddonMenu(), NoError);
            else
                EXPECT_EQ(InitializeAddon(), NoError);
            EXPECT_EQ(gHostFlavourNor, c.nor);
            EXPECT_EQ(gHostFlavourAut, c.aut);
        }
    }
}

TEST_F(EntryPointsTest, RegisterAddonMenuRegistersTheStoredLanguagesMenu)
{
    ASSERT_TRUE(SettingSetAndSave(0, TQ_String("Language_str"), TQ_String("ger"), true));
    ReleaseSettingsStore();  // the entry point reads the file again

    EXPECT_EQ(RegisterAddonMenu(), NoError);
    EXPECT_EQ(gLanguageIndex, TQ_LangGerman);
    // The menu comes before the library, and the stored "ger" selects list 32503, where the test
    // without a stored language gets 32501.
    EXPECT_EQ(Calls({"HostRegisterMenu", "HostRegisterBuiltInLibrary"}),
              (std::vector<std::string>{"HostRegisterMenu 32503 0 0 0: ok",
                                        "HostRegisterBuiltInLibrary 0: ok"}));
    ASSERT_EQ(host.App().Menus().size(), 1u);
    EXPECT_EQ(host.App().MenuTexts(host.App().Menus()[0])[1], "Lomvandor");
    EXPECT_TRUE(host.Libs().BuiltInRegistered());
}

TEST_F(EntryPointsTest, RegisterAddonMenuWithoutStoredLanguageUsesEnglish)
{
    EXPECT_EQ(RegisterAddonMenu(), NoError);
    ASSERT_EQ(host.App().Menus().size(), 1u);
    EXPECT_EQ(host.App().Menus()[0].list, 32501);
}

// Registration stops at the first refusal. A refused menu leaves the library unregistered, while a
// refused library comes too late to take back the menu, so exactly one menu remains after both
// rounds.
TEST_F(EntryPointsTest, RegisterAddonMenuReturnsTheHostsRefusal)
{
    host.Failures().FailNthCall("HostRegisterMenu", 1, kRefused);
    EXPECT_EQ(RegisterAddonMenu(), kRefused);
    EXPECT_FALSE(host.Libs().BuiltInRegistered());

    host.Failures().FailNthCall("HostRegisterBuiltInLibrary", 1, kRefused);
    EXPECT_EQ(RegisterAddonMenu(), kRefused);
    EXPECT_EQ(host.App().Menus().size(), 1u);
}

TEST_F(EntryPointsTest, InitializeAddonResetsTheStateAndRegistersInOrder)
{
    // Each piece of state is moved away from its initial value first. Only one sub-palette slot is
    // changed, but the loop further down checks them all.
    gAskBeforeUpdate = false;
    gXyzSwitch = false;
    gSubPaletteStates[3] = {32404, 71, false, 2};
    gSosiObjectTypeMemory->Insert(SOSIOType(), -1);
    gConversionOptions->fillPen = 99;
    gConversionOptions->style.AssignAnsi("TEXT");

    EXPECT_EQ(InitializeAddon(), NoError);

    EXPECT_TRUE(gAskBeforeUpdate);
    EXPECT_TRUE(gXyzSwitch);
    EXPECT_TRUE(gCurveDivision.divideByCount);
    EXPECT_EQ(gCurveDivision.segmentLength, 1.0);
    EXPECT_EQ(gCurveDivision.segmentCount, 36);
    for (const SubPaletteState& state : gSubPaletteStates) {
        EXPECT_EQ(state.dialogId, 0);
        EXPECT_EQ(state.hostFlags, 0u);
        EXPECT_TRUE(state.enabled);
        EXPECT_EQ(state.activeItem, 0);
    }
    EXPECT_EQ(gSosiObjectTypeMemory->Count(), 0);
    EXPECT_EQ(gConversionOptions->fillPen, 4);
    EXPECT_TRUE(gConversionOptions->style.EqualsTextNoCase("POLYLINE"));

    // The journal pins the whole sequence: seven menu handlers, then new elements, element
    // observer, project events and selection change. The project event mask APINotify_All appears
    // in it as -1.
    EXPECT_EQ(Calls({"HostInstallMenuHandler", "HostCatch", "HostInstallElementObserver"}),
              (std::vector<std::string>{
                  "HostInstallMenuHandler 32500: ok", "HostInstallMenuHandler 32501: ok",
                  "HostInstallMenuHandler 32502: ok", "HostInstallMenuHandler 32503: ok",
                  "HostInstallMenuHandler 32504: ok", "HostInstallMenuHandler 32505: ok",
                  "HostInstallMenuHandler 32506: ok", "HostCatchNewElements 0: ok",
                  "HostInstallElementObserver: ok", "HostCatchProjectEvents -1: ok",
                  "HostCatchSelectionChange: ok"}));
    EXPECT_EQ(host.App().NewElementType(), API_ZombieElemID);
    // One handler serves both new elements and observed elements, so it is expected in both
    // places.
    EXPECT_EQ(host.App().NewElementHandler(), &ElementEventHandler);
    EXPECT_EQ(host.App().ElementObserver(), &ElementEventHandler);
    EXPECT_EQ(host.App().ProjectHandler(), &ProjectEventHandler);
    EXPECT_EQ(host.App().ProjectEventMask(), APINotify_All);
    EXPECT_EQ(host.App().SelectionHandler(), &SelectionChangeHandler);
}

// All seven menu handlers are tried even after a failure; what a failure stops is the notification
// installers. The two codes are combined bit by bit, 0x81060101 | 0x81060210 = 0x81060311, so
// returning just the first or the last would fail.
TEST_F(EntryPointsTest, FailingMenuHandlersStopTheRestAndReturnTheOrOfAllSeven)
{
    const GSErrCode third = GSErrCode(0x81060101);
    const GSErrCode fifth = GSErrCode(0x81060210);
    host.Failures().FailNthCall("HostInstallMenuHandler", 3, third);
    host.Failures().FailNthCall("HostInstallMenuHandler", 5, fifth);

    EXPECT_EQ(InitializeAddon(), third | fifth);
    // The third and fifth calls were refused, hence 32502 and 32504 are absent.
    EXPECT_EQ(InstalledMenuLists(), (std::vector<Int16>{32500, 32501, 32503, 32505, 32506}));
    EXPECT_EQ(host.App().NewElementHandler(), nullptr);
    EXPECT_EQ(host.App().ElementObserver(), nullptr);
    EXPECT_EQ(host.App().ProjectHandler(), nullptr);
    EXPECT_EQ(host.App().SelectionHandler(), nullptr);
}

TEST_F(EntryPointsTest, AFailingNotificationInstallerSkipsTheOnesAfterIt)
{
    const std::vector<std::string> installers = {
        "HostCatchNewElements", "HostInstallElementObserver", "HostCatchProjectEvents",
        "HostCatchSelectionChange"};
    for (size_t failing = 0; failing < installers.size(); ++failing) {
        SCOPED_TRACE(installers[failing]);
        // Without this, journal lines from the round before would be counted too.
        host.Log().Clear();
        host.Failures().FailNthCall(installers[failing], 1, kRefused);
        EXPECT_EQ(InitializeAddon(), kRefused);
        const std::vector<std::string> calls = Calls(installers);
        // The failing installer itself is in the journal, so with index 2 failing there are three
        // lines and the last one carries the error code.
        ASSERT_EQ(calls.size(), failing + 1);
        EXPECT_NE(calls.back().find(": 0x81060042"), std::string::npos);
    }
}

TEST_F(EntryPointsTest, ReleaseAddonClosesAPaletteThatWasNeverOpened)
{
    // The flag is true after loading, so it is cleared here to show that ReleaseAddon sets it. The
    // palette is closed although no dialog was opened before.
    gPaletteClosed = false;
    gSosiObjectTypeMemory->Insert(SOSIOType(), -1);
    gConversionOptions->shadow = 1;
    gConversionOptions->date.AssignAnsi("2023-02-28");

    EXPECT_EQ(ReleaseAddon(), NoError);
    EXPECT_TRUE(gPaletteClosed);
    EXPECT_FALSE(gPalette->IsOpen());
    EXPECT_TRUE(gPalette->IsClosed());
    EXPECT_EQ(gSosiObjectTypeMemory->Count(), 0);
    EXPECT_EQ(gConversionOptions->shadow, 0);
    EXPECT_EQ(gConversionOptions->date.Length(), 0u);
}

TEST_F(EntryPointsTest, TheWholeLifecycleLeavesNothingBehind)
{
    ASSERT_EQ(RegisterAddonMenu(), NoError);
    ASSERT_EQ(InitializeAddon(), NoError);
    ASSERT_EQ(ReleaseAddon(), NoError);
    // The globals hold host memory until the table is withdrawn, so the counters are read only
    // afterwards.
    SetImportedFuncAddrs(nullptr);
    EXPECT_EQ(host.Mem().LiveHandles(), 0u);
    EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
