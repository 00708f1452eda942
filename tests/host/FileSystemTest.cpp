/*
 * Checks the simulated host's file system from three sides: the add-on's calls through IO::File,
 * IO::Folder and IO::Location, the host's own calls through host.Files(), and the real disk
 * through std::filesystem. Windows-style paths are mapped to folders under a sandbox root, one
 * folder for a drive, and the tests compare what the sides say about the same item. Written bytes
 * reach their file only at a successful close, so many tests look before the close, after it and
 * after a failure armed by operation name. Tests about the life of the sandbox itself build their
 * own HostSim in an inner block, so that its destructor runs before the last checks.
 */
#include "FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "IOFiles.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;

GS::UniString U(const char16_t* text)
{
    return GS::UniString(text);
}

class FileSystemTest : public HostTest {
protected:
    // A refused path is recorded as a failure, but the test goes on with an empty result.
    // ASSERT_EQ cannot stand here, because it returns without a value and this helper returns one.
    fs::path Real(const char16_t* path)
    {
        fs::path real;
        EXPECT_EQ(host.Files().MapPath(U(path), &real), NoError) << U(path).ToUtf8();
        return real;
    }

    // Writes a whole file through the add-on's side of the interface.
    GSErrCode WriteThroughHost(const char16_t* path, const std::string& bytes, Int32 mode)
    {
        // With Ignore the object can be made for a file that does not exist yet. Without it a
        // missing file already gives IOERR_NOT_FOUND as the status.
        IO::File file(IO::Location(U(path)), IO::File::Ignore);
        GSErrCode err = file.Open(mode);
        if (err != NoError) return err;
        err = file.WriteBin(bytes.data(), bytes.size());
        // The close runs even after a failed write, so no open file is left behind. The write's
        // error is the one answered, and the close's only if the write went well.
        GSErrCode closeErr = file.Close();
        return err != NoError ? err : closeErr;
    }
};

TEST_F(FileSystemTest, WindowsPathsMapIntoTheSandboxDriveFolders)
{
    const fs::path root = host.Files().Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Real(u"C:\\Users\\x.cfg"), root / "C" / "Users" / "x.cfg");
    // The drive letter becomes upper case, and the "." part and the trailing backslash both
    // vanish, which leaves D, Data and "a b".
    EXPECT_EQ(Real(u"d:\\Data\\.\\a b\\"), root / "D" / "Data" / "a b");
    EXPECT_EQ(Real(u"C:"), root / "C");
    EXPECT_EQ(Real(u"C:\\a\\\\b"), root / "C" / "a" / "b");
    // The real name is UTF-8: the three letters e6, f8 and e5 become the byte pairs c3 a6, c3 b8
    // and c3 a5.
    EXPECT_EQ(Real(u"C:\\\u00e6\u00f8\u00e5.txt"), root / "C" / "\xc3\xa6\xc3\xb8\xc3\xa5.txt");
}

TEST_F(FileSystemTest, PathsThatCouldLeaveTheSandboxAreRefused)
{
    // Each path breaks a rule of its own: no path at all, climbing with "..", an absolute path
    // without a drive, a network share, a drive without a backslash after it, forward slashes, a
    // second colon, a digit as the drive, and a control character.
    const char16_t* refused[] = {
        u"",
        u"C:\\a\\..\\..\\..\\etc\\passwd",
        u"C:\\..",
        u"/etc/passwd",
        u"\\\\server\\share\\x",
        u"\\Windows\\x",
        u"C:relative.txt",
        u"C:\\a/../../b",
        u"C:\\a\\b:stream",
        u"1:\\x",
        u"C:\\a\u0001b",
    };
    for (const char16_t* path : refused) {
        SCOPED_TRACE(U(path).ToUtf8());
        // No place for the result is given, so the refusal has to be answered without one. The
        // calls below go through the add-on's side and must refuse the same path, whatever code
        // they use.
        EXPECT_EQ(host.Files().MapPath(U(path), nullptr), IOERR_BAD_LOCATION);
        IO::File file(IO::Location(U(path)), IO::File::Ignore);
        EXPECT_NE(file.Open(IO::File::WriteEmptyMode), NoError);
        EXPECT_FALSE(file.IsOpen());
        EXPECT_NE(IO::FileSystem::CreateFolder(IO::Location(U(path))), NoError);
    }
    // Nothing was made beside the drive folders.
    for (const fs::directory_entry& entry : fs::directory_iterator(host.Files().Root()))
        EXPECT_EQ(entry.path().filename().string().size(), 1u) << entry.path();
}

TEST_F(FileSystemTest, LocationsJoinNamesWithOneBackslash)
{
    struct Case {
        const char16_t* folder;
        const char16_t* name;
        const char16_t* expected;
    };
    // A folder that already ends in a backslash gets no second one, and an empty folder gives the
    // bare name with no backslash before it.
    const Case cases[] = {
        {u"C:\\a", u"b.cfg", u"C:\\a\\b.cfg"},
        {u"C:\\", u"b.cfg", u"C:\\b.cfg"},
        {u"", u"b.cfg", u"b.cfg"},
    };
    for (const Case& c : cases) {
        IO::Location location{U(c.folder)};
        ASSERT_EQ(location.AppendToLocal(IO::Name(U(c.name))), NoError);
        GS::UniString path;
        ASSERT_EQ(location.ToPath(&path), NoError);
        EXPECT_EQ(path, U(c.expected));
    }
    IO::Location location{U(u"C:\\a")};
    // A name is one path part only. One that holds a backslash could lead elsewhere, and an empty
    // one names nothing, so both are refused.
    EXPECT_EQ(location.AppendToLocal(IO::Name(U(u"..\\b"))), IOERR_BAD_LOCATION);
    EXPECT_EQ(location.AppendToLocal(IO::Name()), IOERR_BAD_LOCATION);
    GS::UniString path;
    EXPECT_EQ(IO::Location().ToPath(&path), IOERR_BAD_LOCATION);
}

TEST_F(FileSystemTest, FilesAreWrittenReadAndPositioned)
{
    const char16_t* path = u"C:\\Work\\data.bin";
    // Opening a file for writing does not make its folder, so the folder has to exist before the
    // first write.
    ASSERT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Work"))), NoError);
    ASSERT_EQ(WriteThroughHost(path, "0123456789", IO::File::WriteEmptyMode), NoError);
    ASSERT_EQ(WriteThroughHost(path, "AB", IO::File::AppendMode), NoError);
    std::string stored;
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "0123456789AB");

    // Made without Ignore, so the status already tells whether the file is there before anything
    // is opened.
    IO::File file(IO::Location(U(path)));
    ASSERT_EQ(file.GetStatus(), NoError);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    UInt64 length = 0;
    ASSERT_EQ(file.GetDataLength(&length), NoError);
    EXPECT_EQ(length, 12u);
    // From position 8 of the 12 bytes "89AB" is left. Reading 3 gives "89A", asking for 10 more
    // gives only "B", and the next read gives nothing.
    ASSERT_EQ(file.SetDataPosition(8), NoError);
    char buffer[16] = {};
    // Starts at a value that no read here can give, so the call itself must set the count.
    UInt64 read = 99;
    EXPECT_EQ(file.ReadBin(buffer, 3, &read), NoError);
    EXPECT_EQ(std::string(buffer, read), "89A");
    // A read past the end answers end-of-data with what it did read.
    EXPECT_EQ(file.ReadBin(buffer, 10, &read), IOERR_END_OF_DATA);
    EXPECT_EQ(std::string(buffer, read), "B");
    EXPECT_EQ(file.ReadBin(buffer, 1, &read), IOERR_END_OF_DATA);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(file.WriteBin("x", 1), IOERR_ACCESS_DENIED);
    EXPECT_EQ(file.Close(), NoError);
    // A closed file answers another code than one at its end, so the two cases can be told apart.
    EXPECT_EQ(file.ReadBin(buffer, 1, &read), APIERR_GENERAL);

    // Writing anew replaces the whole content.
    ASSERT_EQ(WriteThroughHost(path, "new", IO::File::WriteEmptyMode), NoError);
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "new");
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    // The log names the mode by its number, so this text depends on the value of the mode
    // constant.
    EXPECT_TRUE(host.Log().Contains("OpenFile C:\\Work\\data.bin mode 2"));
    EXPECT_TRUE(host.Log().Contains("CloseFile C:\\Work\\data.bin"));
}

TEST_F(FileSystemTest, MissingItemsAndWrongKindsAnswerTheirCodes)
{
    // PutFile makes the missing folder "C:\\Top" on its way. CreateFolder makes just the last part
    // of a path, which is why "C:\\None\\Sub" is not found further down.
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Top\\file.txt"), "x"));
    ASSERT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Top\\Sub"))), NoError);
    // Making a folder that is already there counts as success, while a file of that name is an
    // error.
    EXPECT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Top\\Sub"))), NoError);
    EXPECT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Top\\file.txt"))),
              IOERR_ACCESS_DENIED);
    EXPECT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\None\\Sub"))), IOERR_NOT_FOUND);

    IO::Folder folder(IO::Location(U(u"C:\\Top")));
    ASSERT_EQ(folder.GetStatus(), NoError);
    IO::Folder::ItemType type = IO::Folder::Missing;
    EXPECT_EQ(folder.GetType(IO::Name(U(u"Sub")), &type), NoError);
    EXPECT_EQ(type, IO::Folder::FolderItem);
    EXPECT_EQ(folder.GetType(IO::Name(U(u"file.txt")), &type), NoError);
    EXPECT_EQ(type, IO::Folder::FileItem);
    // A missing item is an answer and not an error. The type still holds FileItem from the call
    // before, so Missing must really have been written.
    EXPECT_EQ(folder.GetType(IO::Name(U(u"none")), &type), NoError);
    EXPECT_EQ(type, IO::Folder::Missing);
    EXPECT_EQ(IO::Folder(IO::Location(U(u"C:\\Top\\file.txt"))).GetStatus(), IOERR_NOT_FOUND);
    EXPECT_EQ(IO::Folder(IO::Location(U(u"C:\\Nowhere"))).GetStatus(), IOERR_NOT_FOUND);

    EXPECT_EQ(IO::File(IO::Location(U(u"C:\\Top\\none.txt"))).GetStatus(), IOERR_NOT_FOUND);
    // The two wrong kinds differ: a folder opened as a file is denied, while a file taken as a
    // folder is not found.
    EXPECT_EQ(IO::File(IO::Location(U(u"C:\\Top\\Sub"))).GetStatus(), IOERR_ACCESS_DENIED);
    IO::File missing(IO::Location(U(u"C:\\Top\\none.txt")), IO::File::Ignore);
    EXPECT_EQ(missing.GetStatus(), NoError);
    EXPECT_EQ(missing.Open(IO::File::ReadMode), IOERR_NOT_FOUND);
    // The file is missing too, yet the code is not IOERR_NOT_FOUND: an unknown mode is refused
    // ahead of the search for the file.
    EXPECT_EQ(missing.Open(3), APIERR_GENERAL);
    IO::File folderAsFile(IO::Location(U(u"C:\\Top\\Sub")), IO::File::Ignore);
    EXPECT_EQ(folderAsFile.Open(IO::File::WriteEmptyMode), IOERR_ACCESS_DENIED);
    EXPECT_EQ(WriteThroughHost(u"C:\\None\\x.txt", "x", IO::File::WriteEmptyMode), IOERR_NOT_FOUND);
}

TEST_F(FileSystemTest, OnlyFilesGiveTheirBytes)
{
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Top\\file.txt"), "bytes"));
    // Three refused reads follow, and the text must outlast them all: FileBytes touches its output
    // only when it succeeds.
    std::string bytes = "kept";
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top"), &bytes));  // a folder
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top\\none.txt"), &bytes));
    // A pipe would never end; it is no file either.
    ASSERT_EQ(mkfifo(Real(u"C:\\Top\\pipe").c_str(), 0600), 0);
    // Opening a pipe for reading waits until somebody opens it for writing. The kind must
    // therefore be checked before the open, or this test would hang.
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top\\pipe"), &bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(host.Files().FileBytes(U(u"C:\\Top\\file.txt"), &bytes));
    EXPECT_EQ(bytes, "bytes");
}

TEST_F(FileSystemTest, SpecialAndOwnLocationsAreConfigurableFolders)
{
    IO::Location location;
    GS::UniString path;
    // Of the two numbers asked for here, 14 has a folder from the start and 3 has none.
    ASSERT_EQ(IO::FileSystem::GetSpecialLocation(14, &location), NoError);
    location.ToPath(&path);
    EXPECT_EQ(path, U(u"C:\\Users\\User\\AppData\\Roaming"));
    EXPECT_EQ(IO::Folder(location).GetStatus(), NoError);
    EXPECT_EQ(IO::FileSystem::GetSpecialLocation(3, &location), IOERR_NOT_FOUND);

    ASSERT_EQ(HostGetOwnFileLocation(&location), NoError);
    location.ToPath(&path);
    EXPECT_EQ(path, U(u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor\\Lomvandor.addon"));
    EXPECT_EQ(
        IO::Folder(IO::Location(U(u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor"))).GetStatus(),
        NoError);

    // Setting a location also makes its folder, as the checks below show: the special folder
    // itself, but for the own file only the folder around it.
    host.Files().SetSpecialLocation(14, U(u"E:\\Settings\\"));
    host.Files().SetOwnFileLocation(U(u"F:\\Addons\\Lv.addon"));
    ASSERT_EQ(IO::FileSystem::GetSpecialLocation(14, &location), NoError);
    location.ToPath(&path);
    // The path comes back exactly as it was set, with its trailing backslash, and still serves as
    // a folder.
    EXPECT_EQ(path, U(u"E:\\Settings\\"));
    EXPECT_EQ(IO::Folder(location).GetStatus(), NoError);
    ASSERT_EQ(HostGetOwnFileLocation(&location), NoError);
    location.ToPath(&path);
    EXPECT_EQ(path, U(u"F:\\Addons\\Lv.addon"));
    EXPECT_EQ(IO::Folder(IO::Location(U(u"F:\\Addons"))).GetStatus(), NoError);
}

TEST_F(FileSystemTest, InjectedFailuresAnswerTheGivenCode)
{
    const char16_t* path = u"C:\\f.txt";
    ASSERT_TRUE(host.Files().PutFile(U(path), "abc"));
    struct Case {
        const char* operation;
        GSErrCode code;
    };
    // Several codes are not what the operation would naturally answer, such as IOERR_NOT_FOUND for
    // a close. That shows the armed code is passed on unchanged.
    const Case cases[] = {
        {"OpenFile", IOERR_ACCESS_DENIED},      {"GetFileLength", IOERR_BAD_LOCATION},
        {"SetFilePosition", APIERR_GENERAL},    {"ReadFile", IOERR_END_OF_DATA},
        {"CloseFile", IOERR_NOT_FOUND},         {"GetItemType", IOERR_ACCESS_DENIED},
        {"GetSpecialLocation", APIERR_GENERAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // The count starts when the failure is armed, so 1 means the next call. CloseFile has
        // already run in earlier rounds when its own turn comes.
        host.Failures().FailNthCall(c.operation, 1, c.code);
        IO::Location location;
        if (std::string(c.operation) == "GetSpecialLocation") {
            EXPECT_EQ(IO::FileSystem::GetSpecialLocation(14, &location), c.code);
            continue;
        }
        // The constructor asks for the item's type, so a failing GetItemType shows in the status
        // before any open.
        IO::File file(IO::Location(U(path)));
        if (std::string(c.operation) == "GetItemType") {
            EXPECT_EQ(file.GetStatus(), c.code);
            continue;
        }
        // The first error sticks and the later steps are skipped, so err ends as the code of the
        // armed operation. For "ReadFile" the open, length and position succeed, the read fails
        // and the close here is left out.
        GSErrCode err = file.Open(IO::File::ReadMode);
        UInt64 length = 0;
        if (err == NoError) err = file.GetDataLength(&length);
        if (err == NoError) err = file.SetDataPosition(0);
        char buffer[4];
        // A failed read must set the count to 0 and not leave the 7 standing.
        UInt64 read = 7;
        if (err == NoError) err = file.ReadBin(buffer, 3, &read);
        if (err == NoError) err = file.Close();
        EXPECT_EQ(err, c.code);
        if (std::string(c.operation) == "ReadFile") {
            EXPECT_EQ(read, 0u);
        }
        // When the length, position or read failed, the chain skipped its close and the file is
        // still open. After a failed open or a failed close there is nothing left to close.
        if (file.IsOpen()) {
            EXPECT_EQ(file.Close(), NoError);
        }
        // A failed close still closes.
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    }

    // A failed write leaves the file as it was, and the close says so.
    host.Failures().FailNthCall("WriteFile", 2, IOERR_ACCESS_DENIED);
    IO::File file(IO::Location(U(path)));
    ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
    EXPECT_EQ(file.WriteBin("x", 1), NoError);
    // This is the second write since the failure was armed, so "x" goes through and "y" fails. The
    // close then repeats the write's code, though no failure was armed for CloseFile, and "abc"
    // stays although the file was opened to be emptied.
    EXPECT_EQ(file.WriteBin("y", 1), IOERR_ACCESS_DENIED);
    EXPECT_EQ(file.Close(), IOERR_ACCESS_DENIED);
    std::string stored;
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "abc");
}

// What a folder holds on the real disk, by name.
std::vector<std::string> Entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order. Sorting by bytes lets the tests
    // compare with written lists, in which capitals come before small letters.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(FileSystemTest, AFileAppearsOnlyWhenItsWritingIsComplete)
{
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Out\\kept.txt"), "old"));
    const fs::path folder = Real(u"C:\\Out");
    struct Case {
        const char* name;
        Int32 mode;
        const char* failing;  // the operation that fails, or none
        GSErrCode close;
        const char* stored;  // null: no file
    };
    // The rows depend on their order. "kept.txt" must still hold "old" in each row that uses it,
    // so the one append that succeeds and makes it "old12" comes last.
    const Case cases[] = {
        {"new.txt", IO::File::WriteEmptyMode, nullptr, NoError, "12"},
        {"new.txt", IO::File::WriteEmptyMode, "WriteFile", IOERR_ACCESS_DENIED, nullptr},
        {"new.txt", IO::File::WriteEmptyMode, "CloseFile", APIERR_GENERAL, nullptr},
        {"kept.txt", IO::File::WriteEmptyMode, "WriteFile", IOERR_ACCESS_DENIED, "old"},
        {"kept.txt", IO::File::AppendMode, "WriteFile", IOERR_ACCESS_DENIED, "old"},
        {"kept.txt", IO::File::AppendMode, nullptr, NoError, "old12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode) + " " +
                     (c.failing != nullptr ? c.failing : "no failure"));
        GS::UniString path = U(u"C:\\Out\\");
        path += GS::UniString(c.name);
        IO::File file{IO::Location(path), IO::File::Ignore};
        ASSERT_EQ(file.Open(c.mode), NoError);
        ASSERT_EQ(file.WriteBin("1", 1), NoError);
        // Until the close the file shows what it held before, if anything.
        std::string before;
        EXPECT_EQ(host.Files().FileBytes(path, &before), std::string(c.name) == "kept.txt");
        EXPECT_EQ(before, std::string(c.name) == "kept.txt" ? "old" : "");
        // Armed after the first write, so call 1 is the second write or the close, and a
        // half-written file exists when it fails.
        if (c.failing != nullptr) host.Failures().FailNthCall(c.failing, 1, c.close);
        const GSErrCode written = file.WriteBin("2", 1);
        EXPECT_EQ(written, std::string(c.failing == nullptr ? "" : c.failing) == "WriteFile"
                               ? c.close
                               : NoError);
        EXPECT_EQ(file.Close(), c.close);
        std::string stored;
        EXPECT_EQ(host.Files().FileBytes(path, &stored), c.stored != nullptr);
        if (c.stored != nullptr) {
            EXPECT_EQ(stored, c.stored);
        }
        // The whole listing is compared, so a temporary file left beside the real ones would show
        // as an extra name.
        const std::vector<std::string> expected =
            c.stored != nullptr && std::string(c.name) == "new.txt"
                ? std::vector<std::string>{"kept.txt", "new.txt"}
                : std::vector<std::string>{"kept.txt"};
        EXPECT_EQ(Entries(folder), expected);
        // Lets the next row for "new.txt" start without the file. Removing a file that never
        // appeared is no error.
        fs::remove(folder / "new.txt");
    }
}

TEST(FileSystemSandbox, AFileOpenWhenTheHostGoesLeavesNothing)
{
    fs::path root;
    {
        sim::HostSim other;
        ASSERT_TRUE(other.Files().PutFile(U(u"C:\\a.txt"), ""));
        Int32 id = 0;
        // Opened by number and not through an IO::File, whose destructor would close the file
        // before the host goes.
        ASSERT_EQ(other.Files().OpenFile(U(u"C:\\b.txt"), IO::File::WriteEmptyMode, &id), NoError);
        root = other.Files().Root();
        const std::vector<std::string> names = Entries(root / "C");
        // The unfinished file lies beside its target under a name that starts with a dot. "a.txt"
        // does not count, so exactly one such name is expected while "b.txt" is open.
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& name) { return name[0] == '.'; }),
                  1);  // the temporary
    }
    EXPECT_FALSE(fs::exists(root));
}

TEST(FileSystemWholeFiles, AFailedWriteKeepsTheFileAndLeavesNoTemporary)
{
    std::string pattern = (fs::temp_directory_path() / "lvhost-whole-file-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so the string must be changeable and the
    // folder path may be taken from it only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    fs::create_directories(folder / "sub");
    const fs::path file = folder / "plan.svg";
    ASSERT_TRUE(sim::WriteWholeFile(file, "first"));
    // This form hands the callback the temporary's path. Returning false after half the content is
    // written must drop the temporary and leave "first" in place.
    EXPECT_FALSE(sim::WriteWholeFile(file, [](const fs::path& temporary) {
        std::ofstream(temporary) << "half";
        return false;
    }));
    EXPECT_FALSE(sim::WriteWholeFile(folder / "sub", "a folder is no file"));
    EXPECT_FALSE(sim::WriteWholeFile(folder / "none" / "x", "no folder"));
    std::ifstream in(file);
    std::string stored((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(stored, "first");
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"plan.svg", "sub"}));
    // The refused write to "sub" must not have put its temporary inside that folder either.
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
    fs::remove_all(folder);
}

TEST_F(FileSystemTest, NamesAreFoundWithoutRegardToCase)
{
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Survey\\Data\\X.SHP"), "shapes"));
    // The first letter lies outside ASCII, so the search has to fold case for more than a to z.
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Survey\\Data\\\u00c6rend.dbf"), "table"));
    struct Case {
        const char16_t* path;
        const char* bytes;
    };
    const Case cases[] = {
        {u"C:\\Survey\\Data\\X.SHP", "shapes"},
        {u"c:\\survey\\data\\x.shp", "shapes"},
        {u"C:\\SURVEY\\data\\x.Shp", "shapes"},
        {u"C:\\Survey\\Data\\\u00e6REND.DBF", "table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U(c.path).ToUtf8());
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(U(c.path), &bytes));
        EXPECT_EQ(bytes, c.bytes);
        IO::File file(IO::Location(U(c.path)));
        EXPECT_EQ(file.GetStatus(), NoError);
    }
    // Writing under another case replaces the file, which keeps its name.
    ASSERT_EQ(WriteThroughHost(u"C:\\survey\\DATA\\x.shp", "new", IO::File::WriteEmptyMode),
              NoError);
    // The list shows one file and not two: the write under "x.shp" went into "X.SHP".
    EXPECT_EQ(Entries(Real(u"C:\\Survey\\Data")),
              (std::vector<std::string>{"X.SHP", "\xc3\x86rend.dbf"}));
    std::string bytes;
    ASSERT_TRUE(host.Files().FileBytes(U(u"C:\\Survey\\Data\\X.SHP"), &bytes));
    EXPECT_EQ(bytes, "new");
    // A new name keeps its own case. Where the real disk holds names that
    // differ only in case, an exact match comes first, else the first name.
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Survey\\Data\\x.shx"), "index"));
    // Written straight to the real disk, because PutFile would find "x.shx" without regard to case
    // and replace it.
    std::ofstream(Real(u"C:\\Survey\\Data") / "X.shx") << "other";
    EXPECT_EQ(Real(u"C:\\survey\\data\\x.shx").filename(), "x.shx");
    EXPECT_EQ(Real(u"C:\\survey\\data\\X.shx").filename(), "X.shx");
    // Neither name matches exactly here, so the first by bytes wins: "X.shx" comes before "x.shx".
    EXPECT_EQ(Real(u"C:\\survey\\data\\X.SHX").filename(), "X.shx");
}

TEST_F(FileSystemTest, FileObjectsLiveInHostMemory)
{
    host.Mem().FailNthAllocation(1);
    // Creating a file object with new answers null when host memory runs out, where the global
    // operator new would throw.
    EXPECT_EQ(new IO::File(IO::Location(U(u"C:\\x"))), nullptr);
    std::unique_ptr<IO::File> file(new IO::File(IO::Location(U(u"C:\\x")), IO::File::Ignore));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Open(IO::File::WriteEmptyMode), NoError);
    // The object itself is the one live block; opening the file has added no other.
    EXPECT_EQ(host.Mem().LiveBlocks(), 1u);
    // Destroying an open file closes it.
    file.reset();
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    ExpectNoLeaks();
}

// The answers of the steps a host and an add-on take on the files of a
// folder, one line each: a folder on disk is the oracle for one kept in
// memory.
std::vector<std::string> PlayInFolder(sim::HostSim& host, const std::u16string& folder)
{
    // No answer may hold the folder's own path, since the lists from two different folders are
    // compared as they stand.
    std::vector<std::string> answers;
    const auto at = [&](const char16_t* name) { return GS::UniString(folder + u"\\" + name); };
    const auto say = [&](const std::string& what, auto answer) {
        answers.push_back(what + " " + std::to_string(answer));
    };
    const auto type = [&](const GS::UniString& path) {
        // Starts at -1, so a call that leaves the type unset shows in the answer, next to its
        // code.
        Int32 kind = -1;
        const GSErrCode err = host.Files().GetItemType(path, &kind);
        return std::to_string(err) + "/" + std::to_string(kind);
    };
    const auto bytes = [&](const char16_t* name) {
        // FileBytes leaves its output alone when it fails, so this text stays for a file that
        // cannot be read and differs from an empty one.
        std::string read = "<none>";
        host.Files().FileBytes(at(name), &read);
        return read;
    };
    const auto write = [&](const char16_t* name, Int32 mode, UInt64 position,
                           const std::string& text) {
        IO::File file(IO::Location(at(name)), IO::File::Ignore);
        GSErrCode err = file.Open(mode);
        // Position 0 means that no position is set at all, which leaves an append where the open
        // put it.
        if (err == NoError && position != 0) err = file.SetDataPosition(position);
        if (err == NoError) err = file.WriteBin(text.data(), text.size());
        const GSErrCode closed = file.IsOpen() ? file.Close() : NoError;
        return err != NoError ? err : closed;
    };
    const auto names = [&] {
        std::vector<std::string> files;
        const bool read = host.Files().FileNames(GS::UniString(folder), &files);
        // Tells a folder that cannot be listed from one that holds no files.
        std::string all = read ? "" : "<unread>";
        for (const std::string& name : files) all += name + "|";
        return all;
    };

    answers.push_back("folder " + type(GS::UniString(folder)) + " names " + names());
    // The folder does not exist yet. A write through the add-on's side does not make it, but the
    // put that follows does, so the order of these steps matters.
    say("write in a missing folder", write(u"a.txt", IO::File::WriteEmptyMode, 0, "x"));
    say("put", host.Files().PutFile(at(u"a.gsm"), "one"));
    answers.push_back("folder " + type(GS::UniString(folder)));
    say("write", write(u"B.txt", IO::File::WriteEmptyMode, 0, "0123456789"));
    // Finds "B.txt" under another case, so the text becomes "0123456789AB" and no second file
    // appears.
    say("append", write(u"b.TXT", IO::File::AppendMode, 0, "AB"));
    answers.push_back("bytes " + bytes(u"B.TXT"));
    // Starts at 2 in an empty file, so whatever fills the two skipped bytes must be the same in
    // memory as on disk.
    say("write past the end", write(u"gap.bin", IO::File::WriteEmptyMode, 2, "xy"));
    answers.push_back("bytes " + bytes(u"gap.bin"));
    {
        IO::File file(IO::Location(at(u"b.txt")));
        say("read status", file.GetStatus());
        say("open", file.Open(IO::File::ReadMode));
        UInt64 length = 0;
        say("length", file.GetDataLength(&length));
        say("is", length);
        char buffer[16] = {};
        UInt64 read = 99;
        say("position", file.SetDataPosition(8));
        say("read 3", file.ReadBin(buffer, 3, &read));
        answers.push_back(std::string(buffer, read));
        say("read 10", file.ReadBin(buffer, 10, &read));
        answers.push_back(std::string(buffer, read));
        say("write while reading", file.WriteBin("x", 1));
        say("close", file.Close());
    }
    // A failed write keeps the file as it was.
    host.Failures().FailNthCall("WriteFile", 1, IOERR_ACCESS_DENIED);
    // This write uses up the armed failure, so the later steps run undisturbed.
    say("failed write", write(u"a.gsm", IO::File::WriteEmptyMode, 0, "two"));
    answers.push_back("bytes " + bytes(u"a.gsm"));
    say("folder", host.Files().CreateFolder(at(u"Sub")));
    say("folder again", host.Files().CreateFolder(at(u"sub")));
    say("folder over a file", host.Files().CreateFolder(at(u"A.GSM")));
    say("folder in a missing one", host.Files().CreateFolder(at(u"none\\x")));
    say("open a folder", write(u"SUB", IO::File::WriteEmptyMode, 0, "x"));
    say("put over a folder", host.Files().PutFile(at(u"sub"), "x"));
    say("open a missing file", IO::File(IO::Location(at(u"none.txt"))).GetStatus());
    {
        IO::File missing(IO::Location(at(u"none.txt")), IO::File::Ignore);
        say("read a missing file", missing.Open(IO::File::ReadMode));
    }
    for (const char16_t* name : {u"A.GSM", u"sub", u"none", u"sub\\deeper"})
        answers.push_back("type " + type(at(name)));
    std::uintmax_t size = 0;
    say("size", host.Files().FileSize(at(u"B.txt"), &size));
    say("is", size);
    say("size of a folder", host.Files().FileSize(at(u"sub"), &size));
    answers.push_back("names " + names());
    say("remove", host.Files().RemoveFile(at(u"A.gsm")));
    say("remove again", host.Files().RemoveFile(at(u"a.gsm")));
    say("remove a folder", host.Files().RemoveFile(at(u"Sub")));
    say("made", host.Files().MakeFolders(at(u"sub")));
    answers.push_back("names " + names() + " in the folder " + type(at(u"Sub")));
    say("open files", host.Files().OpenFileCount());
    return answers;
}

// A folder kept in memory answers every step as the same folder on disk
// does, without a look at the disk, and what changed reaches the disk when
// the folder is let go; what the disk held before it was kept stays.
TEST_F(FileSystemTest, AFolderKeptInMemoryAnswersAsOnDisk)
{
    // Played before any folder is kept in memory, so these answers come from the disk and serve as
    // the measure.
    const std::vector<std::string> onDisk = PlayInFolder(host, u"C:\\Disk\\Lib");
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Kept\\old.txt"), "old"));
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Kept\\gone.txt"), "gone"));
    host.Files().KeepInMemory(U(u"C:\\Kept\\Lib"));
    host.Files().CountDiskCallsIn(U(u"C:\\Kept\\Lib"));
    // The folder is named in another case than the one it was kept under, and must still be taken
    // from memory.
    EXPECT_EQ(PlayInFolder(host, u"c:\\kept\\LIB"), onDisk);
    // Only for its folders, which stay on disk: the folder and "Sub" made,
    // a folder and a type asked for in "sub".
    EXPECT_EQ(host.Files().DiskCallsCounted(), 4u);
    const fs::path real = Real(u"C:\\Kept\\Lib");
    EXPECT_EQ(Entries(real), std::vector<std::string>{"Sub"});

    // A folder kept with files already in it.
    host.Files().KeepInMemory(U(u"C:\\Kept"));
    EXPECT_EQ(Entries(real), (std::vector<std::string>{"B.txt", "Sub", "gap.bin"}));
    std::string stored;
    ASSERT_TRUE(host.Files().FileBytes(U(u"C:\\KEPT\\OLD.TXT"), &stored));
    EXPECT_EQ(stored, "old");
    ASSERT_TRUE(host.Files().RemoveFile(U(u"C:\\Kept\\gone.txt")));
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Kept\\new.txt"), "new"));
    EXPECT_TRUE(fs::exists(Real(u"C:\\Kept\\gone.txt")));
    // Lets the kept folder go without keeping another. Now "gone.txt" leaves the disk and
    // "new.txt" arrives, while "Lib" and "old.txt" stay.
    host.Files().KeepInMemory(GS::UniString());
    EXPECT_EQ(Entries(Real(u"C:\\Kept")), (std::vector<std::string>{"Lib", "new.txt", "old.txt"}));
}

TEST(FileSystemSandbox, TemporaryRootIsRemovedAndAGivenRootKept)
{
    fs::path temporary;
    const fs::path given = fs::temp_directory_path() / "lvhost-given-root-test";
    // The name is fixed, so files left by an interrupted run could otherwise satisfy the checks
    // below.
    fs::remove_all(given);
    {
        sim::HostSim host;
        temporary = host.Files().Root();
        ASSERT_TRUE(fs::is_directory(temporary));
        ASSERT_TRUE(host.Files().PutFile(U(u"C:\\x.txt"), "x"));
    }
    EXPECT_FALSE(fs::exists(temporary));
    {
        sim::HostSim host;
        host.Files().SetRoot(given);
        ASSERT_TRUE(host.Files().PutFile(U(u"C:\\x.txt"), "x"));
        // The default special folder is made under the given root as well, not only under a
        // temporary one.
        EXPECT_TRUE(fs::is_directory(given / "C" / "Users" / "User" / "AppData" / "Roaming"));
    }
    EXPECT_TRUE(fs::exists(given / "C" / "x.txt"));
    // A folder kept in memory reaches a given root when the host goes.
    {
        sim::HostSim host;
        host.Files().SetRoot(given);
        host.Files().KeepInMemory(U(u"C:\\Lib"));
        ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Lib\\part.gsm"), "part"));
        EXPECT_FALSE(fs::exists(given / "C" / "Lib" / "part.gsm"));
    }
    EXPECT_TRUE(fs::exists(given / "C" / "Lib" / "part.gsm"));
    // The host leaves a given root alone, so the test has to remove it.
    fs::remove_all(given);
}

}  // namespace

}  // namespace LV_TEST_UNIT
