#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "HostSim.h"

namespace sim {

namespace {

FileSystem& Files()
{
    return HostSim::Current()->Files();
}

GSErrCode TableGetSpecialLocation(Int32 which, GS::UniString* path)
{
    return Files().GetSpecialLocation(which, path);
}
GSErrCode TableGetOwnFileLocation(GS::UniString* path)
{
    return Files().GetOwnFileLocation(path);
}
GSErrCode TableGetItemType(const GS::UniString& path, Int32* type)
{
    return Files().GetItemType(path, type);
}
GSErrCode TableCreateFolder(const GS::UniString& path)
{
    return Files().CreateFolder(path);
}
GSErrCode TableOpenFile(const GS::UniString& path, Int32 mode, Int32* fileId)
{
    return Files().OpenFile(path, mode, fileId);
}
GSErrCode TableGetLength(Int32 fileId, UInt64* length)
{
    return Files().GetLength(fileId, length);
}
GSErrCode TableSetPosition(Int32 fileId, UInt64 position)
{
    return Files().SetPosition(fileId, position);
}
GSErrCode TableRead(Int32 fileId, void* buffer, UInt64 count, UInt64* read)
{
    return Files().Read(fileId, buffer, count, read);
}
GSErrCode TableWrite(Int32 fileId, const void* bytes, UInt64 count)
{
    return Files().Write(fileId, bytes, count);
}
GSErrCode TableClose(Int32 fileId)
{
    return Files().Close(fileId);
}

// Where a fresh host keeps the maker's settings and the add-on's module.
const char16_t* const kDefaultSettingsFolder = u"C:\\Users\\User\\AppData\\Roaming";
const char16_t* const kDefaultOwnFile =
    u"C:\\Program Files\\Host\\Add-Ons\\Lomvandor\\Lomvandor.addon";

GSErrCode FromErrno(int error)
{
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return IOERR_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return IOERR_ACCESS_DENIED;
        default:
            return APIERR_GENERAL;
    }
}

// Characters Windows does not allow in a name; "/" would also be a POSIX
// separator here.
bool IsValidName(const std::u16string& name)
{
    for (char16_t unit : name)
        if (unit < 0x20 ||
            std::u16string_view(u"<>:\"/|?*").find(unit) != std::u16string_view::npos)
            return false;
    return true;
}

bool IsDriveLetter(char16_t unit)
{
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

bool SameNameNoCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (SimLowerChar(a[i]) != SimLowerChar(b[i])) return false;
    return true;
}

// The entry of the folder named name: the entry itself when it exists, else
// one whose name differs only in case (the first in name order), else name
// as it is, for a new entry.
std::string EntryName(const std::filesystem::path& folder, std::string name,
                      const std::u16string& units)
{
    std::error_code error;
    if (std::filesystem::symlink_status(folder / name, error).type() !=
        std::filesystem::file_type::not_found)
        return name;
    std::string found;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (SameNameNoCase(GS::UniString(entry.c_str()).Units(), units) &&
            (found.empty() || entry < found))
            found = std::move(entry);
    }
    return found.empty() ? name : found;
}

// A new empty file in the folder of real, under a name of its own that no
// library or file dialog takes for a real file: its descriptor, or -1 with
// errno set.
int MakeTemporaryBeside(const std::filesystem::path& real, std::filesystem::path* temporary)
{
    std::string pattern = (real.parent_path() / ".lvtmp-XXXXXX").string();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    ::fchmod(descriptor, 0644);
    *temporary = pattern;
    return descriptor;
}

}  // namespace

FileSystem::FileSystem(Journal& journal, FailureInjector& failures)
    : journal(journal), failures(failures), ownFileLocation(kDefaultOwnFile)
{
    specialLocations[IO::FileSystem::UserSettingsFolder] = GS::UniString(kDefaultSettingsFolder);
}

FileSystem::~FileSystem()
{
    for (auto& [id, file] : openFiles) {
        ::close(file.descriptor);
        if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    }
    if (ownsRoot) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
}

void FileSystem::SetRoot(const std::filesystem::path& newRoot)
{
    if (ownsRoot) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    root = newRoot;
    ownsRoot = false;
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    for (auto& [which, path] : specialLocations) MakeFolderOf(path, false);
    MakeFolderOf(ownFileLocation, true);
}

const std::filesystem::path& FileSystem::Root()
{
    if (!root.empty()) return root;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return root;
    std::string pattern = (temp / "lvhost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return root;
    root = pattern;
    ownsRoot = true;
    for (auto& [which, path] : specialLocations) MakeFolderOf(path, false);
    MakeFolderOf(ownFileLocation, true);
    return root;
}

void FileSystem::SetSpecialLocation(Int32 which, const GS::UniString& path)
{
    specialLocations[which] = path;
    if (!root.empty()) MakeFolderOf(path, false);
}

void FileSystem::SetOwnFileLocation(const GS::UniString& path)
{
    ownFileLocation = path;
    if (!root.empty()) MakeFolderOf(path, true);
}

void FileSystem::MakeFolderOf(const GS::UniString& path, bool isFile)
{
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return;
    std::error_code ignored;
    std::filesystem::create_directories(isFile ? real.parent_path() : real, ignored);
}

GSErrCode FileSystem::MapPath(const GS::UniString& path, std::filesystem::path* real)
{
    const std::u16string& units = path.Units();
    // "C:" alone or "C:\..."; "C:x" would be relative to a current folder.
    if (units.size() < 2 || !IsDriveLetter(units[0]) || units[1] != u':' ||
        (units.size() > 2 && units[2] != u'\\'))
        return IOERR_BAD_LOCATION;
    if (Root().empty()) return APIERR_GENERAL;
    std::filesystem::path result = root / std::string(1, char(units[0] & ~0x20));
    size_t start = 3;
    while (start < units.size()) {
        size_t end = units.find(u'\\', start);
        if (end == std::u16string::npos) end = units.size();
        std::u16string name = units.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".") continue;
        if (name == u".." || !IsValidName(name)) return IOERR_BAD_LOCATION;
        result /= EntryName(result, GS::UniString(name).ToUtf8(), name);
    }
    if (real != nullptr) *real = result;
    return NoError;
}

bool FileSystem::PutFile(const GS::UniString& path, const std::string& bytes)
{
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return false;
    std::error_code ignored;
    std::filesystem::create_directories(real.parent_path(), ignored);
    return WriteWholeFile(real, bytes);
}

bool FileSystem::FileBytes(const GS::UniString& path, std::string* bytes)
{
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return false;
    // Only a file: a folder or a device would fail or never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(real, error)) return false;
    std::ifstream in(real, std::ios::binary);
    if (!in) return false;
    std::string read(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return false;
    *bytes = std::move(read);
    return true;
}

GSErrCode FileSystem::GetSpecialLocation(Int32 which, GS::UniString* path)
{
    if (GSErrCode err = failures.Check("GetSpecialLocation"); err != NoError) return err;
    auto found = specialLocations.find(which);
    if (found == specialLocations.end()) return IOERR_NOT_FOUND;
    *path = found->second;
    return NoError;
}

GSErrCode FileSystem::GetOwnFileLocation(GS::UniString* path)
{
    if (GSErrCode err = failures.Check("GetOwnFileLocation"); err != NoError) return err;
    *path = ownFileLocation;
    return NoError;
}

GSErrCode FileSystem::GetItemType(const GS::UniString& path, Int32* type)
{
    if (GSErrCode err = failures.Check("GetItemType"); err != NoError) return err;
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(real, error);
    if (error && status.type() != std::filesystem::file_type::not_found)
        return FromErrno(error.value());
    *type = status.type() == std::filesystem::file_type::directory ? IO::Folder::FolderItem
            : std::filesystem::exists(status)                      ? IO::Folder::FileItem
                                                                   : IO::Folder::Missing;
    return NoError;
}

GSErrCode FileSystem::CreateFolder(const GS::UniString& path)
{
    if (GSErrCode err = failures.Check("CreateFolder"); err != NoError) return err;
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    journal.Add("CreateFolder " + path.ToUtf8());
    if (::mkdir(real.c_str(), 0755) == 0) return NoError;
    int error = errno;
    if (error == EEXIST) return std::filesystem::is_directory(real) ? NoError : IOERR_ACCESS_DENIED;
    return FromErrno(error);
}

GSErrCode FileSystem::OpenFile(const GS::UniString& path, Int32 mode, Int32* fileId)
{
    if (GSErrCode err = failures.Check("OpenFile"); err != NoError) return err;
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    if (mode != IO::File::ReadMode && mode != IO::File::WriteEmptyMode &&
        mode != IO::File::AppendMode)
        return APIERR_GENERAL;
    std::error_code error;
    if (std::filesystem::is_directory(real, error)) return IOERR_ACCESS_DENIED;
    OpenFileRecord record{-1, mode, path.ToUtf8(), real, {}, NoError};
    if (mode == IO::File::ReadMode) {
        record.descriptor = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        if (record.descriptor < 0) return FromErrno(errno);
    } else {
        const bool exists = std::filesystem::exists(real, error);
        if (exists && ::access(real.c_str(), W_OK) != 0) return FromErrno(errno);
        record.descriptor = MakeTemporaryBeside(real, &record.temporary);
        if (record.descriptor < 0) return FromErrno(errno);
        if (mode == IO::File::AppendMode) {
            // Appending writes after a copy of what the file holds.
            ::close(record.descriptor);
            if (exists)
                std::filesystem::copy_file(real, record.temporary,
                                           std::filesystem::copy_options::overwrite_existing,
                                           error);
            record.descriptor =
                error ? -1 : ::open(record.temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (record.descriptor < 0) {
                const GSErrCode err = error ? FromErrno(error.value()) : FromErrno(errno);
                ::unlink(record.temporary.c_str());
                return err;
            }
        }
    }
    journal.Add("OpenFile " + path.ToUtf8() + " mode " + std::to_string(mode));
    *fileId = nextFileId++;
    openFiles[*fileId] = std::move(record);
    return NoError;
}

FileSystem::OpenFileRecord* FileSystem::Find(Int32 fileId)
{
    auto found = openFiles.find(fileId);
    return found != openFiles.end() ? &found->second : nullptr;
}

GSErrCode FileSystem::GetLength(Int32 fileId, UInt64* length)
{
    if (GSErrCode err = failures.Check("GetFileLength"); err != NoError) return err;
    OpenFileRecord* file = Find(fileId);
    if (file == nullptr) return APIERR_GENERAL;
    struct stat info;
    if (::fstat(file->descriptor, &info) != 0) return FromErrno(errno);
    *length = UInt64(info.st_size);
    return NoError;
}

GSErrCode FileSystem::SetPosition(Int32 fileId, UInt64 position)
{
    if (GSErrCode err = failures.Check("SetFilePosition"); err != NoError) return err;
    OpenFileRecord* file = Find(fileId);
    if (file == nullptr || position > UInt64(INT64_MAX)) return APIERR_GENERAL;
    if (::lseek(file->descriptor, off_t(position), SEEK_SET) < 0) return FromErrno(errno);
    return NoError;
}

GSErrCode FileSystem::Read(Int32 fileId, void* buffer, UInt64 count, UInt64* read)
{
    *read = 0;
    if (GSErrCode err = failures.Check("ReadFile"); err != NoError) return err;
    OpenFileRecord* file = Find(fileId);
    if (file == nullptr) return APIERR_GENERAL;
    if (file->mode != IO::File::ReadMode) return IOERR_ACCESS_DENIED;
    char* target = static_cast<char*>(buffer);
    while (*read < count) {
        ssize_t got = ::read(file->descriptor, target + *read, size_t(count - *read));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return FromErrno(errno);
        if (got == 0) return IOERR_END_OF_DATA;
        *read += UInt64(got);
    }
    return NoError;
}

GSErrCode FileSystem::Write(Int32 fileId, const void* bytes, UInt64 count)
{
    OpenFileRecord* file = Find(fileId);
    // A failed write spoils the file: the close then keeps the file as it was.
    auto fail = [file](GSErrCode err) {
        if (file != nullptr && file->failed == NoError) file->failed = err;
        return err;
    };
    if (GSErrCode err = failures.Check("WriteFile"); err != NoError) return fail(err);
    if (file == nullptr) return APIERR_GENERAL;
    if (file->mode == IO::File::ReadMode) return IOERR_ACCESS_DENIED;
    journal.Add("WriteFile " + file->path + " " + std::to_string(count) + " bytes");
    const char* source = static_cast<const char*>(bytes);
    UInt64 done = 0;
    while (done < count) {
        ssize_t put = ::write(file->descriptor, source + done, size_t(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return fail(FromErrno(errno));
        if (put == 0) return fail(APIERR_GENERAL);
        done += UInt64(put);
    }
    return NoError;
}

GSErrCode FileSystem::Close(Int32 fileId)
{
    GSErrCode injected = failures.Check("CloseFile");
    auto found = openFiles.find(fileId);
    if (found == openFiles.end()) return APIERR_GENERAL;
    // The file is gone afterwards whatever the answer, as on the real host.
    journal.Add("CloseFile " + found->second.path);
    const OpenFileRecord file = std::move(found->second);
    openFiles.erase(found);
    const int result = ::close(file.descriptor);
    GSErrCode answer = injected != NoError      ? injected
                       : file.failed != NoError ? file.failed
                       : result == 0            ? NoError
                                                : FromErrno(errno);
    if (file.temporary.empty()) return answer;
    if (answer == NoError && ::rename(file.temporary.c_str(), file.target.c_str()) != 0)
        answer = FromErrno(errno);
    if (answer != NoError) ::unlink(file.temporary.c_str());
    return answer;
}

bool WriteWholeFile(const std::filesystem::path& real,
                    const std::function<bool(const std::filesystem::path& temporary)>& write)
{
    std::filesystem::path temporary;
    const int descriptor = MakeTemporaryBeside(real, &temporary);
    if (descriptor < 0) return false;
    ::close(descriptor);
    bool written = write(temporary);
    std::error_code error;
    if (written) std::filesystem::rename(temporary, real, error);
    if (written && !error) return true;
    std::filesystem::remove(temporary, error);
    return false;
}

bool WriteWholeFile(const std::filesystem::path& real, std::string_view bytes)
{
    return WriteWholeFile(real, [bytes](const std::filesystem::path& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.close();
        return bool(out);
    });
}

const HostFileTable& FileSystem::Table()
{
    static const HostFileTable table = {TableGetSpecialLocation,
                                        TableGetOwnFileLocation,
                                        TableGetItemType,
                                        TableCreateFolder,
                                        TableOpenFile,
                                        TableGetLength,
                                        TableSetPosition,
                                        TableRead,
                                        TableWrite,
                                        TableClose};
    return table;
}

}  // namespace sim
