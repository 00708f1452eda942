/*
 * Checks how the add-on finds the library folder beside its own file, adds it to the host's loaded
 * libraries and puts it in place of other copies. The fixture gives the simulated host a fixed
 * add-on location, from which the library path C:\F\VRN_Library follows. The library tests then
 * arrange folders, a loaded list or a failing host call, and judge the outcome by the list left
 * behind and by the host calls in the log.
 */
#include "foundation/AddonLibrary.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

constexpr GSErrCode kRefused = GSErrCode(0x81060042);
const char kOwnFile[] = "C:\\F\\Lomvandor.apx";
const char kOwnLibrary[] = "C:\\F\\VRN_Library";

class AddonLibraryTest : public HostTest {
protected:
    AddonLibraryTest() { host.Files().SetOwnFileLocation(kOwnFile); }

    void TearDown() override { ExpectNoLeaks(); }

    void MakeFolder(const char* path)
    {
        // Host paths are mapped to a real directory on disk, so the folder has to be created there
        // for the host to see it.
        std::filesystem::path real;
        ASSERT_EQ(host.Files().MapPath(path, &real), NoError);
        std::filesystem::create_directories(real);
    }

    size_t CountCalls(const std::string& prefix)
    {
        const auto& lines = host.Log().Lines();
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            // Matches at position 0 only, so a logged call counts whatever arguments follow the
            // prefix.
            return line.rfind(prefix, 0) == 0;
        }));
    }

    using Folders = std::vector<std::string>;
};

TEST_F(AddonLibraryTest, TheOwnLibraryIsAddedOnceWhenChecked)
{
    MakeFolder(kOwnLibrary);
    EXPECT_TRUE(LocateAddonLibrary(true));
    EXPECT_EQ(host.Libs().Loaded(), Folders{kOwnLibrary});
    EXPECT_TRUE(LocateAddonLibrary(true));
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 1u);

    // Without the check it is added again, whatever is loaded.
    EXPECT_TRUE(LocateAddonLibrary(false));
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 2u);
}

TEST_F(AddonLibraryTest, AnyLoadedLibraryNamedLikeTheOwnOneCountsAsLoaded)
{
    MakeFolder(kOwnLibrary);
    // The same path in other case, another parent folder and a trailing backslash: the check looks
    // at the last path part only and ignores case.
    for (const char* loaded : {"c:\\f\\vrn_library", "D:\\Old\\Vrn_Library", "D:\\VRN_LIBRARY\\"}) {
        host.Libs().SetLoaded({"C:\\L1", loaded, "C:\\L2"});
        EXPECT_TRUE(LocateAddonLibrary(true)) << loaded;
    }
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 0u);

    // An unreadable library list is no proof: the folder is added.
    host.Failures().FailNthCall("HostEnvironment GLIB", 1, kRefused);
    EXPECT_TRUE(LocateAddonLibrary(true));
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 1u);
}

TEST_F(AddonLibraryTest, LocatingAMissingOwnLibraryAddsNothing)
{
    // A missing folder still answers true, so true does not mean the library is loaded. False
    // comes below, when the folder exists and the host refuses to add it.
    EXPECT_TRUE(LocateAddonLibrary(true));
    EXPECT_TRUE(LocateAddonLibrary(false));
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 0u);
    EXPECT_TRUE(host.Libs().Loaded().empty());

    MakeFolder(kOwnLibrary);
    host.Failures().FailNthCall("HostEnvironment ALIB", 1, kRefused);
    EXPECT_FALSE(LocateAddonLibrary(false));
}

TEST_F(AddonLibraryTest, RelocationReplacesEveryLoadedCopyByTheOwnOne)
{
    MakeFolder(kOwnLibrary);
    host.Libs().SetLoaded({"C:\\L1", "C:\\X\\VRN_Library", "C:\\L2"});
    RelocateAddonLibrary();
    EXPECT_EQ(host.Libs().Loaded(), (Folders{"C:\\L1", "C:\\L2", kOwnLibrary}));

    // Only the exact name is replaced; the own folder moves to the end.
    host.Libs().SetLoaded({"C:\\X\\vrn_library", kOwnLibrary, "C:\\L1"});
    RelocateAddonLibrary();
    // Unlike the check in LocateAddonLibrary, the name comparison here is case-sensitive, so the
    // lower-case folder stays.
    EXPECT_EQ(host.Libs().Loaded(), (Folders{"C:\\X\\vrn_library", "C:\\L1", kOwnLibrary}));
}

TEST_F(AddonLibraryTest, RelocationKeepsTheLibrariesWhenItCannotRelocate)
{
    const Folders before = {"C:\\L1", "C:\\X\\VRN_Library", "C:\\L2"};
    host.Libs().SetLoaded(before);
    RelocateAddonLibrary();  // the own folder does not exist
    EXPECT_EQ(host.Libs().Loaded(), before);

    MakeFolder(kOwnLibrary);
    host.Failures().FailNthCall("HostEnvironment GLIB", 1, kRefused);
    RelocateAddonLibrary();
    EXPECT_EQ(host.Libs().Loaded(), before);
    // The count spans both attempts: neither the missing folder nor the unreadable list got as far
    // as writing a list.
    EXPECT_EQ(CountCalls("HostEnvironment SLIB"), 0u);
}

TEST_F(AddonLibraryTest, AnAddonPathWithoutFolderGivesABareLibraryPath)
{
    // With no backslash to cut at, the folder part is empty and only the separator and library
    // name remain.
    host.Files().SetOwnFileLocation("Lomvandor.apx");
    TQ_String path;
    OwnLibraryPath(&path);
    EXPECT_EQ(Utf8(path), "\\VRN_Library");
    EXPECT_FALSE(FolderExists(path));

    host.Libs().SetLoaded({"C:\\X\\VRN_Library"});
    EXPECT_TRUE(LocateAddonLibrary(false));
    RelocateAddonLibrary();
    EXPECT_EQ(host.Libs().Loaded(), Folders{"C:\\X\\VRN_Library"});
    EXPECT_EQ(CountCalls("HostEnvironment ALIB"), 0u);
}

TEST_F(AddonLibraryTest, AddonFolderPath)
{
    TQ_String path;
    AddonFolderPath(&path, false);
    EXPECT_EQ(Utf8(path), kOwnFile);
    AddonFolderPath(&path, true);
    EXPECT_EQ(Utf8(path), "C:\\F");

    host.Failures().FailNthCall("GetOwnFileLocation", 1, kRefused);
    // The path still holds C:\F from the call before; a failure must empty it, not leave the old
    // value.
    AddonFolderPath(&path, true);
    EXPECT_FALSE(path.IsNull());
    EXPECT_EQ(path.Length(), 0u);
}

TEST_F(AddonLibraryTest, FolderExistsOnlyForFolders)
{
    MakeFolder(kOwnLibrary);
    ASSERT_TRUE(host.Files().PutFile("C:\\F\\notes.txt", "x"));
    // A trailing backslash makes even an existing folder answer false, so callers have to pass the
    // path without one.
    const struct {
        const char* path;
        bool exists;
    } cases[] = {{kOwnLibrary, true},
                 {"C:\\F", true},
                 {"C:\\F\\notes.txt", false},
                 {"C:\\F\\Missing", false},
                 {"C:\\F\\VRN_Library\\", false},
                 {"VRN_Library", false},
                 {"C:\\..\\F", false}};
    for (const auto& c : cases) EXPECT_EQ(FolderExists(TQ_String(c.path)), c.exists) << c.path;
}

}  // namespace

}  // namespace LV_TEST_UNIT
