/*
 * Checks the search for library parts, which goes from the loaded libraries to the add-on's own
 * library and at last to a folder the user picks, along with helpers for paths, windows and the
 * shell. Tests lay out folders in the simulated file system, set which libraries are loaded and
 * queue the answer to the folder dialog. They then compare the returned index, the list of loaded
 * libraries, the dialogs and alerts shown and the host's log. An index of -1 is the sign of a
 * failed search.
 */
#include "foundation/LibPartLookup.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimApplication.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "TextUnits.h"
#include "foundation/Localization.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);
// The own library is the folder beside the add-on file whose location the fixture sets.
const char kOwnLibrary[] = "C:\\Addon\\VRN_Library";

class LibPartLookupTest : public HostTest {
protected:
    LibPartLookupTest() { host.Files().SetOwnFileLocation("C:\\Addon\\Lomvandor.apx"); }

    void TearDown() override { ExpectNoLeaks(); }

    // Creates an empty folder, for tests where a library exists but lacks the wanted part.
    void MakeFolder(const char* path)
    {
        std::filesystem::path real;
        ASSERT_EQ(host.Files().MapPath(path, &real), NoError);
        std::filesystem::create_directories(real);
    }

    void MakePart(const std::string& folder, const std::string& file)
    {
        ASSERT_TRUE(host.Files().PutFile((folder + "\\" + file).c_str(), "part"));
    }

    // Counts log lines that begin with the prefix, so "HostEnvironment" covers every call of that
    // function and "HostEnvironment ALIB" just the adding of libraries.
    size_t CountCalls(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    // Runs one of the two search variants with part type 4. The default alert text is empty, not
    // null, and the two are treated differently when an alert is shown.
    bool Find(const char* name, Int32* index, bool reAdd = false, bool alert = false,
              const TQ_String& alertText = TQ_String(""))
    {
        return reAdd ? FindLibPartOrAskFolderReAdd(TQ_String(name), index, alert, alertText, 4)
                     : FindLibPartOrAskFolder(TQ_String(name), index, alert, alertText, 4);
    }
};

TEST_F(LibPartLookupTest, APartOfALoadedLibraryIsFoundAtOnce)
{
    MakePart("C:\\L1", "LV_ROAD.gsm");
    host.Libs().SetLoaded({"C:\\L1"});
    Int32 index = -5;
    EXPECT_TRUE(Find("LV_ROAD", &index));
    EXPECT_GE(index, 1);
    // A part found at once leaves the library list alone, with no host call to read or change it.
    EXPECT_EQ(CountCalls("HostEnvironment"), 0u);
    EXPECT_TRUE(host.UI().FolderDialogTitles().empty());
}

TEST_F(LibPartLookupTest, ANameIsSearchedWithoutItsLastExtension)
{
    MakePart("C:\\L1", "LV_ROAD.gsm");
    // Has two dots, so cutting at the first one would search for "a" and miss the part.
    MakePart("C:\\L1", "a.b.gsm");
    host.Libs().SetLoaded({"C:\\L1"});
    const struct {
        const char* name;
        const char* searched;
    } cases[] = {{"LV_ROAD.gsm", "LV_ROAD"}, {"a.b.gsm", "a.b"}, {"LV_ROAD", "LV_ROAD"}};
    for (const auto& c : cases) {
        // Cleared so that the line found below comes from this name and not from an earlier one.
        host.Log().Clear();
        Int32 index = -1;
        EXPECT_TRUE(Find(c.name, &index)) << c.name;
        EXPECT_TRUE(host.Log().Contains("HostSearchLibPart " + std::string(c.searched) +
                                        " type 4 index " + std::to_string(index) + ": ok"))
            << c.name;
    }
}

TEST_F(LibPartLookupTest, TheOwnLibraryIsLoadedWhenThePartIsMissing)
{
    MakePart(kOwnLibrary, "LV_PREFS.gsm");
    MakePart("C:\\L1", "Other.gsm");
    host.Libs().SetLoaded({"C:\\L1"});
    Int32 index = -1;
    EXPECT_TRUE(Find("LV_PREFS", &index));
    EXPECT_GE(index, 1);
    // The own library is added behind those already loaded, which stay.
    EXPECT_EQ(host.Libs().Loaded(), (std::vector<std::string>{"C:\\L1", kOwnLibrary}));
    EXPECT_TRUE(host.UI().FolderDialogTitles().empty());
}

TEST_F(LibPartLookupTest, ALoadedOwnLibraryIsAddedAgainOnlyByTheReAddVariant)
{
    MakeFolder(kOwnLibrary);
    host.Libs().SetLoaded({kOwnLibrary});
    for (bool reAdd : {false, true}) {
        SCOPED_TRACE(reAdd ? "re-add" : "check");
        host.Log().Clear();
        // The part is in neither place, so both variants end at the dialog and need an answer.
        // They differ only in whether the loaded library is added once more.
        host.UI().QueueFolderCancel();
        Int32 index = 7;
        EXPECT_FALSE(Find("LV_PREFS", &index, reAdd));
        EXPECT_EQ(index, -1);
        EXPECT_EQ(CountCalls("HostEnvironment ALIB"), reAdd ? 1u : 0u);
        EXPECT_EQ(CountCalls("DGFolderDialog"), 1u);
    }
}

TEST_F(LibPartLookupTest, TheUsersFolderIsAddedAndSearched)
{
    MakePart("C:\\Parts", "LV_PREFS.gsm");
    // The trailing backslash is dropped before the folder is added, as the loaded list below
    // shows.
    host.UI().QueueFolderAnswer("C:\\Parts\\");
    Int32 index = -1;
    EXPECT_TRUE(Find("LV_PREFS", &index));
    EXPECT_GE(index, 1);
    EXPECT_EQ(host.UI().FolderDialogTitles(),
              std::vector<std::string>{"Lomvandor: Library Selection"});
    EXPECT_EQ(host.Libs().Loaded(), std::vector<std::string>{"C:\\Parts"});
}

TEST_F(LibPartLookupTest, TheUsersFolderStaysLoadedWhenThePartIsNotThere)
{
    MakeFolder("C:\\Other");
    host.UI().QueueFolderAnswer("C:\\Other");
    Int32 index = 3;
    EXPECT_FALSE(Find("LV_PREFS", &index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(host.Libs().Loaded(), std::vector<std::string>{"C:\\Other"});
    EXPECT_TRUE(host.UI().Alerts().empty());
}

TEST_F(LibPartLookupTest, AFailedLookupAlertsOnlyWhenAsked)
{
    // An empty text selects the built-in message and a text of its own replaces it, while a null
    // text still brings up an alert, but one with an empty message.
    const struct {
        bool alert;
        TQ_String text;
        bool shown;
        const char* message;
    } cases[] = {
        {true, TQ_String(""), true, "Attention: Library not loaded."},
        {true, TQ_String("The road part is missing."), true, "The road part is missing."},
        {true, TQ_String(), true, ""},
        {false, TQ_String(""), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host.UI().ClearAlerts();
        // With no own library in this test the search reaches the dialog, and the cancel makes it
        // fail.
        host.UI().QueueFolderCancel();
        Int32 index = 0;
        EXPECT_FALSE(Find("LV_ROAD", &index, false, c.alert, c.text));
        EXPECT_EQ(index, -1);
        ASSERT_EQ(host.UI().Alerts().size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        const sim::AlertRecord& alert = host.UI().Alerts()[0];
        EXPECT_EQ(alert.type, -1);
        EXPECT_EQ(alert.title, "");
        EXPECT_EQ(alert.largeText, c.message);
        EXPECT_EQ(alert.smallText, "");
    }
}

TEST_F(LibPartLookupTest, ARefusedFolderOrAMissingDefinitionIsNotFound)
{
    MakePart("C:\\Parts", "LV_ROAD.gsm");
    host.UI().QueueFolderAnswer("C:\\Parts");
    // No own library folder exists here, so the first ALIB call is the one for the user's folder.
    host.Failures().FailNthCall("HostEnvironment ALIB", 1, kRefused);
    Int32 index = 0;
    EXPECT_FALSE(Find("LV_ROAD", &index));
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(host.Libs().Loaded().empty());

    // The host knows the part, but no loaded library holds its definition.
    host.Libs().MarkMissing("LV_BRIDGE");
    host.UI().QueueFolderCancel();
    EXPECT_FALSE(Find("LV_BRIDGE", &index));
    EXPECT_EQ(index, -1);
    API_LibPart record;
    EXPECT_EQ(SearchLibPartRecord(TQ_String("LV_BRIDGE"), 4, &record), TQ_ErrUnreadable);
    // On failure the location is null, so there is nothing for the caller to delete.
    EXPECT_EQ(record.location, nullptr);
}

TEST_F(LibPartLookupTest, TheCurrentWindowIs3DOnlyWhenTheHostSaysSo)
{
    EXPECT_FALSE(IsCurrentWindow3D());
    API_WindowInfo window{};
    window.typeID = APIWind_3DModel;
    ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &window), NoError);
    EXPECT_TRUE(IsCurrentWindow3D());
    // The current window is still the 3D one; a host that refuses to say counts as not 3D.
    host.Failures().FailNthCall("HostDatabase GWIN", 1, kRefused);
    EXPECT_FALSE(IsCurrentWindow3D());
}

TEST_F(LibPartLookupTest, TheShellOpensOnlyTheUserGuide)
{
    // The user guide's address with something added is refused as well, so a matching beginning is
    // not enough.
    for (const char* text : {"C:\\Windows\\System32\\cmd.exe", "https://www.example.com/",
                             "https://www.kelvaro.example/lomvandor/guide/x", ""})
        EXPECT_FALSE(OpenWithShell(TQ_String(text))) << text;
    EXPECT_FALSE(OpenWithShell(TQ_String()));
    EXPECT_TRUE(host.App().ShellRequests().empty());

    EXPECT_TRUE(OpenWithShell(TQ_String(gUserGuideAddress)));
    EXPECT_EQ(host.App().ShellRequests(), std::vector<std::string>{gUserGuideAddress});
}

TEST_F(LibPartLookupTest, PathHelpers)
{
    TQ_String path;
    LocationToPath(&path, IO::Location(GS::UniString("C:\\Lib\\")));
    EXPECT_EQ(Utf8(path), "C:\\Lib");
    // An empty location gives a null string, not an empty one, and replaces the path from the call
    // before.
    LocationToPath(&path, IO::Location());
    EXPECT_TRUE(path.IsNull());

    // Everything from the last backslash on is cut. With no folder in front the result is empty
    // but not null, and a path ending in a backslash loses just that.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {{"C:\\Lib\\Addon\\module.apx", "C:\\Lib\\Addon"},
                 {"module.apx", ""},
                 {"\\module.apx", ""},
                 {"C:\\Lib\\", "C:\\Lib"}};
    for (const auto& c : cases) {
        path = TQ_String(c.path);
        CutPathToFolder(&path);
        EXPECT_FALSE(path.IsNull()) << c.path;
        EXPECT_EQ(Utf8(path), c.folder) << c.path;
    }
    path.Clear();
    CutPathToFolder(&path);
    EXPECT_TRUE(path.IsNull());
}

TEST_F(LibPartLookupTest, LibraryPathsPutTheEmbeddedLibraryFirst)
{
    host.Libs().SetLoaded({"C:\\L1", "C:\\L2\\", "C:\\L3"});
    // The index counts from 0, so 1 is the second library. It moves to the front, and the others
    // keep their order behind it.
    host.Libs().SetEmbeddedIndex(1);
    TQ_List<TQ_String> paths;
    ASSERT_TRUE(CollectLibraryPaths(&paths));
    ASSERT_EQ(paths.Count(), 3);
    EXPECT_EQ(Utf8(paths[0]), "C:\\L2");
    EXPECT_EQ(Utf8(paths[1]), "C:\\L1");
    EXPECT_EQ(Utf8(paths[2]), "C:\\L3");

    host.Failures().FailNthCall("HostEnvironment GLIB", 1, kRefused);
    EXPECT_FALSE(CollectLibraryPaths(&paths));
    // The list still held three paths from the first call, so a failure has to empty it.
    EXPECT_EQ(paths.Count(), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
