#include "FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "HostFixture.h"
#include "IOFiles.h"

namespace {

namespace fs = std::filesystem;

GS::UniString U(const char16_t* text)
{
    return GS::UniString(text);
}

class FileSystemTest : public HostTest {
protected:
    fs::path Real(const char16_t* path)
    {
        fs::path real;
        EXPECT_EQ(host.Files().MapPath(U(path), &real), NoError) << U(path).ToUtf8();
        return real;
    }

    // Writes a whole file through the add-on's side of the interface.
    GSErrCode WriteThroughHost(const char16_t* path, const std::string& bytes, Int32 mode)
    {
        IO::File file(IO::Location(U(path)), IO::File::Ignore);
        GSErrCode err = file.Open(mode);
        if (err != NoError) return err;
        err = file.WriteBin(bytes.data(), bytes.size());
        GSErrCode closeErr = file.Close();
        return err != NoError ? err : closeErr;
    }
};

TEST_F(FileSystemTest, WindowsPathsMapIntoTheSandboxDriveFolders)
{
    const fs::path root = host.Files().Root();
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(Real(u"C:\\Users\\x.cfg"), root / "C" / "Users" / "x.cfg");
    EXPECT_EQ(Real(u"d:\\Data\\.\\a b\\"), root / "D" / "Data" / "a b");
    EXPECT_EQ(Real(u"C:"), root / "C");
    EXPECT_EQ(Real(u"C:\\a\\\\b"), root / "C" / "a" / "b");
    EXPECT_EQ(Real(u"C:\\\u00e6\u00f8\u00e5.txt"), root / "C" / "\xc3\xa6\xc3\xb8\xc3\xa5.txt");
}

TEST_F(FileSystemTest, PathsThatCouldLeaveTheSandboxAreRefused)
{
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
    EXPECT_EQ(location.AppendToLocal(IO::Name(U(u"..\\b"))), IOERR_BAD_LOCATION);
    EXPECT_EQ(location.AppendToLocal(IO::Name()), IOERR_BAD_LOCATION);
    GS::UniString path;
    EXPECT_EQ(IO::Location().ToPath(&path), IOERR_BAD_LOCATION);
}

TEST_F(FileSystemTest, FilesAreWrittenReadAndPositioned)
{
    const char16_t* path = u"C:\\Work\\data.bin";
    ASSERT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Work"))), NoError);
    ASSERT_EQ(WriteThroughHost(path, "0123456789", IO::File::WriteEmptyMode), NoError);
    ASSERT_EQ(WriteThroughHost(path, "AB", IO::File::AppendMode), NoError);
    std::string stored;
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "0123456789AB");

    IO::File file(IO::Location(U(path)));
    ASSERT_EQ(file.GetStatus(), NoError);
    ASSERT_EQ(file.Open(IO::File::ReadMode), NoError);
    UInt64 length = 0;
    ASSERT_EQ(file.GetDataLength(&length), NoError);
    EXPECT_EQ(length, 12u);
    ASSERT_EQ(file.SetDataPosition(8), NoError);
    char buffer[16] = {};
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
    EXPECT_EQ(file.ReadBin(buffer, 1, &read), APIERR_GENERAL);

    // Writing anew replaces the whole content.
    ASSERT_EQ(WriteThroughHost(path, "new", IO::File::WriteEmptyMode), NoError);
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "new");
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    EXPECT_TRUE(host.Log().Contains("OpenFile C:\\Work\\data.bin mode 2"));
    EXPECT_TRUE(host.Log().Contains("CloseFile C:\\Work\\data.bin"));
}

TEST_F(FileSystemTest, MissingItemsAndWrongKindsAnswerTheirCodes)
{
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Top\\file.txt"), "x"));
    ASSERT_EQ(IO::FileSystem::CreateFolder(IO::Location(U(u"C:\\Top\\Sub"))), NoError);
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
    EXPECT_EQ(folder.GetType(IO::Name(U(u"none")), &type), NoError);
    EXPECT_EQ(type, IO::Folder::Missing);
    EXPECT_EQ(IO::Folder(IO::Location(U(u"C:\\Top\\file.txt"))).GetStatus(), IOERR_NOT_FOUND);
    EXPECT_EQ(IO::Folder(IO::Location(U(u"C:\\Nowhere"))).GetStatus(), IOERR_NOT_FOUND);

    EXPECT_EQ(IO::File(IO::Location(U(u"C:\\Top\\none.txt"))).GetStatus(), IOERR_NOT_FOUND);
    EXPECT_EQ(IO::File(IO::Location(U(u"C:\\Top\\Sub"))).GetStatus(), IOERR_ACCESS_DENIED);
    IO::File missing(IO::Location(U(u"C:\\Top\\none.txt")), IO::File::Ignore);
    EXPECT_EQ(missing.GetStatus(), NoError);
    EXPECT_EQ(missing.Open(IO::File::ReadMode), IOERR_NOT_FOUND);
    EXPECT_EQ(missing.Open(3), APIERR_GENERAL);
    IO::File folderAsFile(IO::Location(U(u"C:\\Top\\Sub")), IO::File::Ignore);
    EXPECT_EQ(folderAsFile.Open(IO::File::WriteEmptyMode), IOERR_ACCESS_DENIED);
    EXPECT_EQ(WriteThroughHost(u"C:\\None\\x.txt", "x", IO::File::WriteEmptyMode), IOERR_NOT_FOUND);
}

TEST_F(FileSystemTest, OnlyFilesGiveTheirBytes)
{
    ASSERT_TRUE(host.Files().PutFile(U(u"C:\\Top\\file.txt"), "bytes"));
    std::string bytes = "kept";
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top"), &bytes));  // a folder
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top\\none.txt"), &bytes));
    // A pipe would never end; it is no file either.
    ASSERT_EQ(mkfifo(Real(u"C:\\Top\\pipe").c_str(), 0600), 0);
    EXPECT_FALSE(host.Files().FileBytes(U(u"C:\\Top\\pipe"), &bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_TRUE(host.Files().FileBytes(U(u"C:\\Top\\file.txt"), &bytes));
    EXPECT_EQ(bytes, "bytes");
}

TEST_F(FileSystemTest, SpecialAndOwnLocationsAreConfigurableFolders)
{
    IO::Location location;
    GS::UniString path;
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

    host.Files().SetSpecialLocation(14, U(u"E:\\Settings\\"));
    host.Files().SetOwnFileLocation(U(u"F:\\Addons\\Lv.addon"));
    ASSERT_EQ(IO::FileSystem::GetSpecialLocation(14, &location), NoError);
    location.ToPath(&path);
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
    const Case cases[] = {
        {"OpenFile", IOERR_ACCESS_DENIED},      {"GetFileLength", IOERR_BAD_LOCATION},
        {"SetFilePosition", APIERR_GENERAL},    {"ReadFile", IOERR_END_OF_DATA},
        {"CloseFile", IOERR_NOT_FOUND},         {"GetItemType", IOERR_ACCESS_DENIED},
        {"GetSpecialLocation", APIERR_GENERAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        host.Failures().FailNthCall(c.operation, 1, c.code);
        IO::Location location;
        if (std::string(c.operation) == "GetSpecialLocation") {
            EXPECT_EQ(IO::FileSystem::GetSpecialLocation(14, &location), c.code);
            continue;
        }
        IO::File file(IO::Location(U(path)));
        if (std::string(c.operation) == "GetItemType") {
            EXPECT_EQ(file.GetStatus(), c.code);
            continue;
        }
        GSErrCode err = file.Open(IO::File::ReadMode);
        UInt64 length = 0;
        if (err == NoError) err = file.GetDataLength(&length);
        if (err == NoError) err = file.SetDataPosition(0);
        char buffer[4];
        UInt64 read = 7;
        if (err == NoError) err = file.ReadBin(buffer, 3, &read);
        if (err == NoError) err = file.Close();
        EXPECT_EQ(err, c.code);
        if (std::string(c.operation) == "ReadFile") {
            EXPECT_EQ(read, 0u);
        }
        if (file.IsOpen()) {
            EXPECT_EQ(file.Close(), NoError);
        }
        // A failed close still closes.
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    }

    host.Failures().FailNthCall("WriteFile", 2, IOERR_ACCESS_DENIED);
    IO::File file(IO::Location(U(path)));
    ASSERT_EQ(file.Open(IO::File::WriteEmptyMode), NoError);
    EXPECT_EQ(file.WriteBin("x", 1), NoError);
    EXPECT_EQ(file.WriteBin("y", 1), IOERR_ACCESS_DENIED);
    EXPECT_EQ(file.Close(), NoError);
    std::string stored;
    ASSERT_TRUE(host.Files().FileBytes(U(path), &stored));
    EXPECT_EQ(stored, "x");
}

TEST_F(FileSystemTest, FileObjectsLiveInHostMemory)
{
    host.Mem().FailNthAllocation(1);
    EXPECT_EQ(new IO::File(IO::Location(U(u"C:\\x"))), nullptr);
    std::unique_ptr<IO::File> file(new IO::File(IO::Location(U(u"C:\\x")), IO::File::Ignore));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Open(IO::File::WriteEmptyMode), NoError);
    EXPECT_EQ(host.Mem().LiveBlocks(), 1u);
    // Destroying an open file closes it.
    file.reset();
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
    ExpectNoLeaks();
}

TEST(FileSystemSandbox, TemporaryRootIsRemovedAndAGivenRootKept)
{
    fs::path temporary;
    const fs::path given = fs::temp_directory_path() / "lvhost-given-root-test";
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
        EXPECT_TRUE(fs::is_directory(given / "C" / "Users" / "User" / "AppData" / "Roaming"));
    }
    EXPECT_TRUE(fs::exists(given / "C" / "x.txt"));
    fs::remove_all(given);
}

}  // namespace
