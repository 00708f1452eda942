/*
 * Drives the open, multi-open and save choosers and the file writer against a simulated host, so
 * no real window appears. A dialog test first queues the user's answer, then calls the chooser,
 * and afterwards checks two things: what the caller got back and the record the host kept of the
 * dialog it showed. The last test leaves dialogs aside and writes bytes to the simulated disk,
 * where a named host call can be made to fail.
 */
#include "import/FileChoice.h"

#include <optional>
#include <string>

#include "APIElements.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimFileDialog.h"
#include "foundation/SettingsStore.h"

namespace LV_TEST_UNIT {

namespace {

class FileChoiceTest : public HostTest {
protected:
    // Checks after each test of this class, so a leak is reported by the test that caused it.
    void TearDown() override { ExpectNoLeaks(); }

    static std::string Utf8(const TQ_String& text) { return text.ToUniString().ToUtf8(); }
};

TEST_F(FileChoiceTest, TheChosenFileComesBackAsItsPath)
{
    host.FileDialog().QueueOpenAnswer("C:\\Survey\\site.dxf");
    // Starts with a text of its own, so the check below shows that the answer replaced it.
    TQ_String path("unchanged");
    EXPECT_TRUE(ChooseFileToOpen(path, TQ_String("DXF Files"), TQ_String("DXF"),
                                 HostRequestCode("TEXT"), TQ_String("Open..."), nullptr));
    EXPECT_EQ(Utf8(path), "C:\\Survey\\site.dxf");

    // Stops the test here if no dialog was shown, since back() on an empty list is undefined.
    ASSERT_EQ(host.FileDialog().OpenDialogs().size(), 1u);
    const sim::FileDialogs::Shown& shown = host.FileDialog().OpenDialogs().back();
    EXPECT_EQ(shown.title, "Open...");
    EXPECT_EQ(shown.filterName, "DXF Files");
    EXPECT_EQ(shown.extension, "DXF");
    EXPECT_EQ(shown.fileType, HostRequestCode("TEXT"));
    EXPECT_EQ(shown.type, DG_OpenFile);
    EXPECT_FALSE(shown.folder.has_value());
    // The type is the file-type manager's, with the add-on's codes and icon.
    ASSERT_EQ(host.FileDialog().FileTypes().size(), 1u);
    const sim::FileDialogs::FileType& type = host.FileDialog().FileTypes()[0];
    EXPECT_EQ(type.manager, "Module");
    EXPECT_EQ(type.creator, HostRequestCode("GSAC"));
    EXPECT_EQ(type.icon, 145);
}

TEST_F(FileChoiceTest, ACancelledDialogLeavesThePathAlone)
{
    host.FileDialog().QueueOpenCancel();
    TQ_String path("C:\\before.txt");
    EXPECT_FALSE(ChooseFileToOpen(path, TQ_String("Text Files"), TQ_String("TXT"),
                                  HostRequestCode("TEXT"), TQ_String("Open..."), nullptr));
    EXPECT_EQ(Utf8(path), "C:\\before.txt");
}

TEST_F(FileChoiceTest, SeveralFilesComeBackInTheDialogsOrder)
{
    TQ_List<UInt32> types;
    ASSERT_TRUE(
        AddFileType(types, TQ_String("SOSI Files"), TQ_String("SOS"), HostRequestCode("TEXT")));
    ASSERT_TRUE(
        AddFileType(types, TQ_String("Text Files"), TQ_String("TXT"), HostRequestCode("TEXT")));
    TQ_List<TQ_String> paths;
    // This entry tells the two outcomes apart: the cancel leaves it as the only one, while the
    // answer replaces the list and gives 3 paths, not 4.
    paths.Insert(TQ_String("earlier"), -1);

    host.FileDialog().QueueOpenCancel();
    EXPECT_FALSE(ChooseFilesToOpen(paths, nullptr, TQ_String("Open..."), types, nullptr));
    ASSERT_EQ(paths.Count(), 1) << "a cancel leaves the list alone";

    // The queued 2 is the picked filter, which comes back through the chooser's last argument.
    host.FileDialog().QueueFilesAnswer({"C:\\S\\a.sos", "C:\\S\\b.sos", "C:\\S\\c.sos"}, 2);
    const TQ_String folder("C:\\S");
    Int32 filter = 0;
    EXPECT_TRUE(ChooseFilesToOpen(paths, &folder, TQ_String(""), types, &filter));
    ASSERT_EQ(paths.Count(), 3);
    EXPECT_EQ(Utf8(paths[0]), "C:\\S\\a.sos");
    EXPECT_EQ(Utf8(paths[2]), "C:\\S\\c.sos");
    EXPECT_EQ(filter, 2);
    const sim::FileDialogs::Shown& shown = host.FileDialog().OpenDialogs().back();
    EXPECT_EQ(shown.type, DG_OpenMultiFile);
    EXPECT_EQ(shown.folder, "C:\\S");
    ASSERT_EQ(shown.filters.size(), 2u);
    EXPECT_EQ(shown.filters[1].extension, "TXT");
}

TEST_F(FileChoiceTest, TheProposedSavePathGivesFolderAndName)
{
    struct Case {
        const char* proposed;
        std::optional<std::string> folder;
        std::optional<std::string> name;
    };
    // An empty optional means the dialog was given no such value. A backslash at the end is
    // dropped before the split, so both terrain.txt paths give the folder C:\Export and the name
    // terrain.txt. A text without a backslash is a name alone, and an empty one gives neither.
    const Case cases[] = {
        {"No Title", std::nullopt, "No Title"},
        {"C:\\Export\\terrain.txt\\", "C:\\Export", "terrain.txt"},
        {"C:\\Export\\terrain.txt", "C:\\Export", "terrain.txt"},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        host.FileDialog().QueueOpenAnswer("C:\\Export\\out.txt");
        TQ_String path;
        EXPECT_TRUE(ChooseFileToSave(path, TQ_String("Text Files"), TQ_String("TXT"),
                                     HostRequestCode("TEXT"), TQ_String("Save as..."),
                                     TQ_String(c.proposed)));
        EXPECT_EQ(Utf8(path), "C:\\Export\\out.txt");
        const sim::FileDialogs::Shown& shown = host.FileDialog().OpenDialogs().back();
        EXPECT_EQ(shown.type, DG_SaveFile);
        EXPECT_EQ(shown.folder, c.folder) << c.proposed;
        EXPECT_EQ(shown.fileName, c.name) << c.proposed;
    }
}

TEST_F(FileChoiceTest, WrittenFilesHoldExactlyTheBytes)
{
    // Puts a neighbour into C:\Export so that the folder exists while out.txt doesn't; the first
    // write then fails for want of the file, not of the folder.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\Export\\other.txt"), ""));
    const TQ_String path("C:\\Export\\out.txt");
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(WriteBufferToFile(path, "abc", 3, false, false), TQ_FileOtherError);
    EXPECT_FALSE(FileExists(path)) << "not made without the create flag";

    // The last two arguments are append and create. The second write replaces the ten bytes of the
    // first with abc, and the third appends de, which leaves abcde.
    EXPECT_EQ(WriteBufferToFile(path, "first text", 10, false, true), TQ_FileOk);
    EXPECT_EQ(WriteBufferToFile(path, "abc", 3, false, false), TQ_FileOk);
    EXPECT_EQ(WriteBufferToFile(path, "de", 2, true, true), TQ_FileOk);
    std::string bytes;
    ASSERT_TRUE(host.Files().FileBytes(path.ToUniString(), &bytes));
    EXPECT_EQ(bytes, "abcde");
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(TQ_String("C:\\Export")));

    // Counted from here, so 1 is the next WriteFile call.
    host.Failures().FailNthCall("WriteFile", 1, IOERR_ACCESS_DENIED);
    EXPECT_EQ(WriteBufferToFile(path, "x", 1, false, true), TQ_FileAccessDenied);
    host.Failures().FailNthCall("OpenFile", 1, IOERR_NOT_FOUND);
    EXPECT_EQ(WriteBufferToFile(path, "x", 1, false, true), TQ_FileNotFound);
    // The write that failed in WriteFile had already opened the file, so it must also close it on
    // the way out.
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
