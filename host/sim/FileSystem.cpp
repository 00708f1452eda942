/*
 * Gives simulated code a Windows-style file system that lives in a sandbox folder on a POSIX disk,
 * so that a path such as C:\a\b becomes root/C/a/b, with names matched regardless of case. Paths
 * are split and checked first, then Locate decides whether one folder held in memory answers or
 * MapPath leads to the disk. Files opened for writing collect their data apart from the target, in
 * a temporary file or a buffer, and Close puts the result in place only if nothing failed. Changes
 * to the folder in memory reach the disk when LetGo runs. The calls of the function table go to
 * the current host's instance and can be made to fail through the injector.
 */
#include "FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "HostSim.h"

namespace sim {

namespace {

// The table entries take no object, so each call looks up the current host anew. The pointer is
// used unchecked: a host must be current before an entry of the table is called.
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

// Codes not listed here, such as ENOSPC, end as APIERR_GENERAL. ENOTDIR counts as not found
// because it means that a parent in the path is a file, so nothing can exist below it.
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
    // The backslash is not in the list because SplitPath has already cut the path at each one. A
    // slash let through would turn one name into two levels of the real path.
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

// Compares unit by unit, so names of different length never match, even where a full Unicode case
// folding would make them equal.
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
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing entry. If the status cannot be found out, the name is also returned as it is.
    std::error_code error;
    if (std::filesystem::symlink_status(folder / name, error).type() !=
        std::filesystem::file_type::not_found)
        return name;
    std::string found;
    // A directory is listed in no fixed order, so the whole of it is scanned and the smallest
    // match kept. With README and Readme on disk, a request for readme gives README, as E sorts
    // before e. A folder that does not exist sets error at once, and the name comes back
    // unchanged.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (SameNameNoCase(GS::UniString(entry.c_str()).Units(), units) &&
            (found.empty() || entry < found))
            found = std::move(entry);
    }
    return found.empty() ? name : found;
}

// The drive letter (upper case) and the names of a Windows-style path, or
// IOERR_BAD_LOCATION for a path that could leave the sandbox.
GSErrCode SplitPath(const GS::UniString& path, char16_t* drive, std::vector<std::u16string>* names)
{
    const std::u16string& units = path.Units();
    // "C:" alone or "C:\..."; "C:x" would be relative to a current folder.
    if (units.size() < 2 || !IsDriveLetter(units[0]) || units[1] != u':' ||
        (units.size() > 2 && units[2] != u'\\'))
        return IOERR_BAD_LOCATION;
    *drive = char16_t(units[0] & ~0x20);
    // Callers use drive and names only after NoError, since a bad name further along leaves them
    // partly filled.
    names->clear();
    // Skips the drive, the colon and the backslash. For C: alone the start lies past the end, so
    // the loop does not run and the empty list stands for the top of the drive.
    size_t start = 3;
    while (start < units.size()) {
        size_t end = units.find(u'\\', start);
        if (end == std::u16string::npos) end = units.size();
        std::u16string name = units.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == u".") continue;
        // A parent step is refused rather than resolved, because on the real disk it could climb
        // out of the root.
        if (name == u".." || !IsValidName(name)) return IOERR_BAD_LOCATION;
        names->push_back(std::move(name));
    }
    return NoError;
}

// The start of the host's own temporary names.
constexpr char kTemporaryPrefix[] = ".lvtmp-";

// A new empty file in the folder of real, under a name of its own that no
// library or file dialog takes for a real file: its descriptor, or -1 with
// errno set.
int MakeTemporaryBeside(const std::filesystem::path& real, std::filesystem::path* temporary)
{
    // The temporary must be in the target's own folder: rename replaces a file in one step only
    // within one file system.
    std::string pattern =
        (real.parent_path() / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    // mkostemp puts the chosen name into pattern itself and creates the file with access for its
    // owner only. The mode is widened afterwards because this same file becomes the target when it
    // is renamed.
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    ::fchmod(descriptor, 0644);
    *temporary = pattern;
    return descriptor;
}

}  // namespace

// No folder is made on disk yet. Root creates a temporary one on first need, unless SetRoot names
// one before that.
FileSystem::FileSystem(Journal& journal, FailureInjector& failures)
    : journal(journal), failures(failures), ownFileLocation(kDefaultOwnFile)
{
    specialLocations[IO::FileSystem::UserSettingsFolder] = GS::UniString(kDefaultSettingsFolder);
}

// A root made by Root is deleted here, so changes in memory are written back only for a root given
// by SetRoot. Files still open are dropped: their temporaries are unlinked and their targets stay
// as they were.
FileSystem::~FileSystem()
{
    if (!ownsRoot) LetGo();
    for (auto& [id, file] : openFiles) {
        if (file.inMemory) continue;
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
    // The folder kept in memory is read anew from the new root.
    std::optional<GS::UniString> kept;
    // Only the path is remembered, because the contents belong to the old root.
    if (memory) kept = memory->path;
    // This must come before root changes, since LetGo maps its paths through root. For an owned
    // root the changes are thrown away, as its whole tree is removed next.
    if (ownsRoot)
        memory.reset();
    else
        LetGo();
    if (ownsRoot) {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    root = newRoot;
    ownsRoot = false;
    std::error_code ignored;
    std::filesystem::create_directories(root, ignored);
    // The known locations are made again under the new root, so that code asking for them finds
    // real folders there.
    for (auto& [which, path] : specialLocations) MakeFolderOf(path, false);
    MakeFolderOf(ownFileLocation, true);
    // Comes last because it reads through the new root and notes whether the folder exists there.
    if (kept) KeepInMemory(*kept);
}

// Returns the root and creates a temporary one if none is set. If that fails the returned path is
// empty, which MapPath reports as APIERR_GENERAL.
const std::filesystem::path& FileSystem::Root()
{
    if (!root.empty()) return root;
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) return root;
    std::string pattern = (temp / "lvhost-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return root;
    // root has to be set before the folders are made: MakeFolderOf goes through MapPath back into
    // this method, which would otherwise start creating another root.
    root = pattern;
    ownsRoot = true;
    for (auto& [which, path] : specialLocations) MakeFolderOf(path, false);
    MakeFolderOf(ownFileLocation, true);
    return root;
}

void FileSystem::SetSpecialLocation(Int32 which, const GS::UniString& path)
{
    specialLocations[which] = path;
    // Without a root there is nowhere to create the folder yet. Root and SetRoot make the folders
    // of all stored locations when they set one.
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
    // A location that cannot be mapped is still stored by the setters; it just gets no folder.
    if (MapPath(path, &real) != NoError) return;
    std::error_code ignored;
    std::filesystem::create_directories(isFile ? real.parent_path() : real, ignored);
}

// Turns a Windows-style path into the real one below the root. Nothing has to exist: missing names
// are appended as given. real may be null when only the check is wanted.
GSErrCode FileSystem::MapPath(const GS::UniString& path, std::filesystem::path* real)
{
    char16_t drive = 0;
    std::vector<std::u16string> names;
    if (GSErrCode err = SplitPath(path, &drive, &names)) return err;
    if (Root().empty()) return APIERR_GENERAL;
    // Counts the path if it is the counted folder or lies anywhere below it. Whole names are
    // compared, so with C:\Lib counted, C:\lib\a.txt adds one and C:\Library does not. The size
    // test comes first because std::equal would otherwise read past the end of names. Locate does
    // not come through here, so a path answered from memory alone adds nothing.
    if (counted && drive == counted->drive && names.size() >= counted->names.size() &&
        std::equal(counted->names.begin(), counted->names.end(), names.begin(), SameNameNoCase))
        ++counted->calls;
    std::filesystem::path result = root / std::string(1, char(drive));
    // Each name is looked up in the folder already resolved, so a corrected case carries on
    // downwards: with Users on disk, C:\USERS\x becomes root/C/Users/x.
    for (const std::u16string& name : names)
        result /= EntryName(result, GS::UniString(name).ToUtf8(), name);
    if (real != nullptr) *real = result;
    return NoError;
}

// Decides who answers for a path. name is filled in only for Child, and kind only for Folder and
// Child; for Disk both stay as the caller set them, and the caller goes on to MapPath.
GSErrCode FileSystem::Locate(const GS::UniString& path, Place* place, std::string* name,
                             Int32* kind)
{
    char16_t drive = 0;
    std::vector<std::u16string> names;
    if (GSErrCode err = SplitPath(path, &drive, &names)) return err;
    *place = Place::Disk;
    // Only the kept folder and its direct children are answered from memory. With C:\Lib kept,
    // C:\lib is Folder, C:\Lib\a.txt is Child, and C:\Lib\sub\b.txt is two levels down and
    // therefore Disk.
    if (!memory || drive != memory->drive || names.size() < memory->names.size() ||
        names.size() > memory->names.size() + 1 ||
        !std::equal(memory->names.begin(), memory->names.end(), names.begin(), SameNameNoCase))
        return NoError;
    if (names.size() == memory->names.size()) {
        *place = Place::Folder;
        *kind = memory->exists ? Int32(IO::Folder::FolderItem) : Int32(IO::Folder::Missing);
        return NoError;
    }
    *place = Place::Child;
    const std::string given = GS::UniString(names.back()).ToUtf8();
    *kind = MemoryEntry(given, name);
    if (*kind == IO::Folder::Missing) *name = given;
    return NoError;
}

// Looks up a child of the kept folder by the same rule as EntryName: an exact name wins, then one
// that differs only in case. entry receives the spelling under which it is stored, which callers
// must use as the key, or a second entry would appear beside the first.
Int32 FileSystem::MemoryEntry(const std::string& name, std::string* entry) const
{
    *entry = name;
    if (memory->files.count(name) != 0) return IO::Folder::FileItem;
    if (memory->folders.count(name) != 0) return IO::Folder::FolderItem;
    const std::u16string units = GS::UniString(name.c_str()).Units();
    const auto same = [&](const std::string& known) {
        return SameNameNoCase(GS::UniString(known.c_str()).Units(), units);
    };
    std::optional<std::string> file, folder;
    // Each search stops at its first match, which is the first in name order only while the
    // container is iterated in sorted order.
    for (const auto& [known, bytes] : memory->files)
        if (same(known)) {
            file = known;
            break;
        }
    for (const std::string& known : memory->folders)
        if (same(known)) {
            folder = known;
            break;
        }
    // If a file and a folder both match, the smaller name wins. For data, with a file Data and a
    // folder DATA, the folder is chosen.
    if (file && (!folder || *file < *folder)) {
        *entry = *file;
        return IO::Folder::FileItem;
    }
    if (folder) {
        *entry = *folder;
        return IO::Folder::FolderItem;
    }
    return IO::Folder::Missing;
}

// Loads the files directly inside a folder into memory and answers for them from then on. An empty
// or unusable path just lets the present folder go, leaving everything on disk.
void FileSystem::KeepInMemory(const GS::UniString& folder)
{
    char16_t drive = 0;
    std::vector<std::u16string> names;
    const bool valid = !folder.IsEmpty() && SplitPath(folder, &drive, &names) == NoError;
    // The same folder named again, in whatever case, is left alone, so changes not yet written
    // back are neither flushed nor reread.
    if (memory && valid && drive == memory->drive && names.size() == memory->names.size() &&
        std::equal(names.begin(), names.end(), memory->names.begin(), SameNameNoCase))
        return;
    // The old folder is written back before the new one is read, so the read sees a disk that is
    // up to date.
    LetGo();
    std::filesystem::path real;
    if (!valid || MapPath(folder, &real) != NoError) return;
    MemoryFolder kept;
    kept.path = folder;
    kept.drive = drive;
    kept.names = std::move(names);
    // The number tells this load from later ones, even of the same folder. A file opened in memory
    // remembers it, and Close compares the two.
    kept.generation = nextGeneration++;
    std::error_code error;
    kept.exists = std::filesystem::is_directory(real, error);
    size_t unread = 0;
    // For a missing folder the iterator gets an empty path and the loop is not entered. The error
    // this sets is ignored below, where error counts only if the folder exists.
    for (std::filesystem::directory_iterator
             it(kept.exists ? real : std::filesystem::path(), error),
         end;
         kept.exists && !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code kind;
        // Of a subfolder only the name is kept; what lies inside it is still read and written on
        // disk.
        if (it->is_directory(kind)) {
            kept.folders.insert(name);
        } else if (name.rfind(kTemporaryPrefix, 0) != 0 && it->is_regular_file(kind)) {
            std::ifstream in(it->path(), std::ios::binary);
            std::string bytes(std::istreambuf_iterator<char>(in), {});
            if (!in.is_open() || in.bad())
                ++unread;
            else
                kept.files.emplace(name, std::move(bytes));
        }
    }
    // What cannot be read stays on disk, out of sight, and is not written over.
    if (unread != 0 || (kept.exists && error))
        journal.Add("KeepInMemory " + folder.ToUtf8() + ": " + std::to_string(unread) +
                    " files cannot be read" + (error ? ", nor the whole folder" : ""));
    memory = std::move(kept);
}

// Replaces any earlier count with a new record. A path that cannot be split, the empty one
// included, ends the counting.
void FileSystem::CountDiskCallsIn(const GS::UniString& folder)
{
    Counted count;
    if (SplitPath(folder, &count.drive, &count.names) == NoError)
        counted = std::move(count);
    else
        counted.reset();
}

void FileSystem::LetGo()
{
    if (!memory) return;
    // The folder is taken out and memory cleared before anything is written, so Locate sends its
    // paths to disk from here on, also when nothing had changed and the method returns early.
    const MemoryFolder folder = std::move(*memory);
    memory.reset();
    std::filesystem::path real;
    if (folder.changed.empty() || MapPath(folder.path, &real) != NoError) return;
    std::error_code error;
    std::filesystem::create_directories(real, error);
    size_t lost = 0;
    // changed holds the names that were written as well as those removed. A name still found in
    // files is written out; one that is not was removed, so its copy on disk goes too, unless a
    // directory bears that name.
    for (const std::string& name : folder.changed) {
        const auto file = folder.files.find(name);
        if (file != folder.files.end())
            lost += WriteWholeFile(real / name, file->second) ? 0 : 1;
        else if (!std::filesystem::is_directory(real / name, error))
            std::filesystem::remove(real / name, error);
    }
    if (lost != 0)
        journal.Add("LetGo " + folder.path.ToUtf8() + ": " + std::to_string(lost) +
                    " files cannot be written back");
}

bool FileSystem::PutFile(const GS::UniString& path, const std::string& bytes)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(path, &place, &name, &kind) != NoError) return false;
    if (place == Place::Child) {
        // The folder itself must exist before it can hold a file, so MakeFolders creates it on
        // disk if needed. The bytes stay in memory until LetGo.
        if (kind == IO::Folder::FolderItem || !MakeFolders(memory->path)) return false;
        memory->files[name] = bytes;
        // Without this entry LetGo would not know that the file has to be written back.
        memory->changed.insert(name);
        return true;
    }
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return false;
    std::error_code ignored;
    std::filesystem::create_directories(real.parent_path(), ignored);
    return WriteWholeFile(real, bytes);
}

bool FileSystem::FileBytes(const GS::UniString& path, std::string* bytes)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(path, &place, &name, &kind) != NoError) return false;
    if (place != Place::Disk) {
        // The kept folder itself, a subfolder and a missing name have no bytes to give.
        if (kind != IO::Folder::FileItem || place != Place::Child) return false;
        *bytes = memory->files[name];
        return true;
    }
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return false;
    // Only a file: a folder or a device would fail or never end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(real, error)) return false;
    std::ifstream in(real, std::ios::binary);
    if (!in) return false;
    // Read into a local string first, so the caller's string is unchanged if the read breaks off.
    std::string read(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return false;
    *bytes = std::move(read);
    return true;
}

GSErrCode FileSystem::GetSpecialLocation(Int32 which, GS::UniString* path)
{
    if (GSErrCode err = failures.Check("GetSpecialLocation"); err != NoError) return err;
    auto found = specialLocations.find(which);
    // A number that was never given a location is answered as not found.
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
    return ItemAt(path, type);
}

// The lookup behind GetItemType, without asking the injector. A missing item is a valid answer,
// not an error: type becomes Missing and the result is NoError.
GSErrCode FileSystem::ItemAt(const GS::UniString& path, Int32* type)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (GSErrCode err = Locate(path, &place, &name, &kind)) return err;
    if (place != Place::Disk) {
        *type = kind;
        return NoError;
    }
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(real, error);
    // status also sets error for some paths that are simply missing, so only an error of another
    // kind is passed on. What exists and is not a directory counts as a file.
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
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (GSErrCode err = Locate(path, &place, &name, &kind)) return err;
    // Memory already knows the answer for an existing child: a folder counts as created, while a
    // file of that name blocks it.
    if (place == Place::Child && kind != IO::Folder::Missing) {
        journal.Add("CreateFolder " + path.ToUtf8());
        return kind == IO::Folder::FolderItem ? NoError : IOERR_ACCESS_DENIED;
    }
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    journal.Add("CreateFolder " + path.ToUtf8());
    GSErrCode answer = NoError;
    // mkdir makes one level only, so a missing parent gives IOERR_NOT_FOUND. A folder that is
    // already there counts as success.
    if (::mkdir(real.c_str(), 0755) != 0) {
        // Saved at once, because the calls that follow may change errno.
        const int error = errno;
        answer = error != EEXIST                       ? FromErrno(error)
                 : std::filesystem::is_directory(real) ? NoError
                                                       : IOERR_ACCESS_DENIED;
    }
    // Folders of the folder kept in memory stay on disk.
    if (place == Place::Folder) memory->exists = answer == NoError;
    // A new subfolder has to be noted here, or Locate would go on reporting it as missing.
    if (place == Place::Child && answer == NoError) memory->folders.insert(name);
    return answer;
}

// Unlike CreateFolder this makes all missing levels, and neither asks the injector nor writes to
// the journal.
bool FileSystem::MakeFolders(const GS::UniString& path)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(path, &place, &name, &kind) != NoError) return false;
    if (kind == IO::Folder::FolderItem && place != Place::Disk) return true;
    if (kind == IO::Folder::FileItem && place == Place::Child) return false;
    std::filesystem::path real;
    if (MapPath(path, &real) != NoError) return false;
    std::error_code error;
    std::filesystem::create_directories(real, error);
    // Success is judged by what is there afterwards, since create_directories also returns false
    // when the folder existed already.
    const bool made = std::filesystem::is_directory(real, error);
    if (place == Place::Folder) memory->exists = made;
    if (place == Place::Child && made) memory->folders.insert(name);
    return made;
}

bool FileSystem::FileNames(const GS::UniString& folder, std::vector<std::string>* names)
{
    names->clear();
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(folder, &place, &name, &kind) != NoError) return false;
    if (place == Place::Folder) {
        for (const auto& [file, bytes] : memory->files) names->push_back(file);
        return true;
    }
    // A child of the kept folder is listed from disk as well, because memory holds only its name.
    std::filesystem::path real;
    if (MapPath(folder, &real) != NoError) return false;
    std::error_code error;
    // A folder that does not exist gives an empty list and counts as success.
    if (!std::filesystem::exists(real, error)) return true;
    for (std::filesystem::directory_iterator it(real, error), end; !error && it != end;
         it.increment(error)) {
        std::string file = it->path().filename().string();
        std::error_code kindError;
        if (file.rfind(kTemporaryPrefix, 0) != 0 && it->is_regular_file(kindError))
            names->push_back(std::move(file));
    }
    // Sorted because directory order is not fixed. If the listing broke off, names holds what was
    // found so far and the result is false.
    std::sort(names->begin(), names->end());
    return !error;
}

bool FileSystem::FileSize(const GS::UniString& path, std::uintmax_t* size)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(path, &place, &name, &kind) != NoError) return false;
    if (place != Place::Disk) {
        // The size comes from the bytes in memory, so it includes changes not yet on disk.
        if (place != Place::Child || kind != IO::Folder::FileItem) return false;
        *size = memory->files[name].size();
        return true;
    }
    std::filesystem::path real;
    std::error_code error;
    if (MapPath(path, &real) != NoError || !std::filesystem::is_regular_file(real, error))
        return false;
    *size = std::filesystem::file_size(real, error);
    return !error;
}

bool FileSystem::RemoveFile(const GS::UniString& path)
{
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (Locate(path, &place, &name, &kind) != NoError) return false;
    if (place != Place::Disk) {
        if (place != Place::Child || kind != IO::Folder::FileItem) return false;
        memory->files.erase(name);
        // The name stays in changed although the file is gone; that is how LetGo learns to delete
        // the copy on disk.
        memory->changed.insert(name);
        return true;
    }
    std::filesystem::path real;
    std::error_code error;
    // Looks at the entry itself and not at a link's target, so a link to a folder can be removed
    // while a folder is refused. Removing something that does not exist returns false.
    if (MapPath(path, &real) != NoError ||
        std::filesystem::is_directory(std::filesystem::symlink_status(real, error)))
        return false;
    return std::filesystem::remove(real, error);
}

// Opens a file and gives it an id that Close must later release. A write mode does not touch the
// target: data gathers in a buffer or a temporary file until Close.
GSErrCode FileSystem::OpenFile(const GS::UniString& path, Int32 mode, Int32* fileId)
{
    if (GSErrCode err = failures.Check("OpenFile"); err != NoError) return err;
    Place place = Place::Disk;
    std::string name;
    Int32 kind = 0;
    if (GSErrCode err = Locate(path, &place, &name, &kind); err != NoError) return err;
    if (mode != IO::File::ReadMode && mode != IO::File::WriteEmptyMode &&
        mode != IO::File::AppendMode)
        return APIERR_GENERAL;
    if (place == Place::Child) {
        if (kind == IO::Folder::FolderItem) return IOERR_ACCESS_DENIED;
        // Opening for writing can create the file but not its folder; that has to exist already,
        // as it must on disk.
        if (!memory->exists || (kind == IO::Folder::Missing && mode == IO::File::ReadMode))
            return IOERR_NOT_FOUND;
        // The record gets its own copy of the bytes. A reader therefore keeps the contents from
        // the time of opening, and a writer's changes show to others only after Close.
        OpenFileRecord record;
        record.mode = mode;
        record.path = path.ToUtf8();
        record.inMemory = true;
        record.name = name;
        record.generation = memory->generation;
        if (kind == IO::Folder::FileItem && mode != IO::File::WriteEmptyMode)
            record.bytes = memory->files[name];
        journal.Add("OpenFile " + path.ToUtf8() + " mode " + std::to_string(mode));
        *fileId = nextFileId++;
        openFiles[*fileId] = std::move(record);
        return NoError;
    }
    std::filesystem::path real;
    if (GSErrCode err = MapPath(path, &real); err != NoError) return err;
    std::error_code error;
    // Tested explicitly because POSIX lets a directory be opened for reading, and the failure
    // would only show at the first read.
    if (std::filesystem::is_directory(real, error)) return IOERR_ACCESS_DENIED;
    OpenFileRecord record;
    record.mode = mode;
    record.path = path.ToUtf8();
    record.target = real;
    if (mode == IO::File::ReadMode) {
        record.descriptor = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
        if (record.descriptor < 0) return FromErrno(errno);
    } else {
        const bool exists = std::filesystem::exists(real, error);
        // Writing goes to a temporary, and the final rename needs rights on the folder only.
        // Without this test a read-only file would be replaced without complaint.
        if (exists && ::access(real.c_str(), W_OK) != 0) return FromErrno(errno);
        record.descriptor = MakeTemporaryBeside(real, &record.temporary);
        if (record.descriptor < 0) return FromErrno(errno);
        if (mode == IO::File::AppendMode) {
            // Appending writes after a copy of what the file holds.
            ::close(record.descriptor);
            // overwrite_existing is needed because MakeTemporaryBeside has already created the
            // temporary. A target that does not exist yet leaves it empty.
            if (exists)
                std::filesystem::copy_file(real, record.temporary,
                                           std::filesystem::copy_options::overwrite_existing,
                                           error);
            record.descriptor =
                error ? -1 : ::open(record.temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (record.descriptor < 0) {
                // Turned into a code before unlink is called, as that may change errno.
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

// Gives null for an id that was never handed out or has been closed; the callers answer that with
// APIERR_GENERAL.
FileSystem::OpenFileRecord* FileSystem::Find(Int32 fileId)
{
    auto found = openFiles.find(fileId);
    return found != openFiles.end() ? &found->second : nullptr;
}

// For a file open for writing this is the length of the temporary or buffer, thus including what
// was written so far, and not that of the target.
GSErrCode FileSystem::GetLength(Int32 fileId, UInt64* length)
{
    if (GSErrCode err = failures.Check("GetFileLength"); err != NoError) return err;
    OpenFileRecord* file = Find(fileId);
    if (file == nullptr) return APIERR_GENERAL;
    if (file->inMemory) {
        *length = file->bytes.size();
        return NoError;
    }
    struct stat info;
    if (::fstat(file->descriptor, &info) != 0) return FromErrno(errno);
    *length = UInt64(info.st_size);
    return NoError;
}

GSErrCode FileSystem::SetPosition(Int32 fileId, UInt64 position)
{
    if (GSErrCode err = failures.Check("SetFilePosition"); err != NoError) return err;
    OpenFileRecord* file = Find(fileId);
    // off_t is signed, so a larger position would turn negative in lseek. A position past the end
    // is allowed: reading there gives no data, and writing there fills the gap with zero bytes.
    if (file == nullptr || position > UInt64(INT64_MAX)) return APIERR_GENERAL;
    if (file->inMemory) {
        file->position = position;
        return NoError;
    }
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
    if (file->inMemory) {
        // The position may lie past the end, where size minus position would wrap around, so it is
        // compared first. With 10 bytes, position 8 and count 5, two bytes are copied and the
        // answer is IOERR_END_OF_DATA; at position 12 none are.
        const UInt64 size = file->bytes.size();
        *read = file->position < size ? std::min(count, size - file->position) : 0;
        if (*read != 0) std::memcpy(target, file->bytes.data() + file->position, size_t(*read));
        file->position += *read;
        return *read < count ? IOERR_END_OF_DATA : NoError;
    }
    // One read may return less than was asked for, so it is repeated until count is reached or the
    // file ends. If an error stops the loop, read still tells how many bytes arrived.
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
        // Only the first failure is kept, and Close reports that one. Later writes may succeed,
        // but they do not clear it.
        if (file != nullptr && file->failed == NoError) file->failed = err;
        return err;
    };
    if (GSErrCode err = failures.Check("WriteFile"); err != NoError) return fail(err);
    if (file == nullptr) return APIERR_GENERAL;
    // Returned without fail, since a refused write on a file opened for reading has spoilt
    // nothing.
    if (file->mode == IO::File::ReadMode) return IOERR_ACCESS_DENIED;
    journal.Add("WriteFile " + file->path + " " + std::to_string(count) + " bytes");
    const char* source = static_cast<const char*>(bytes);
    if (file->inMemory) {
        std::string& content = file->bytes;
        try {
            // Appending ignores the position, just as O_APPEND does for a file on disk.
            if (file->mode == IO::File::AppendMode) {
                content.append(source, size_t(count));
            } else {
                if (file->position > content.size()) content.resize(size_t(file->position));
                const size_t at = size_t(file->position);
                // Overwrites what lies under the new data and extends the rest. With 4 bytes,
                // position 2 and count 5, min(5, 2) = 2 bytes are replaced by 5, so both the
                // length and the position become 7.
                content.replace(at, std::min<size_t>(size_t(count), content.size() - at), source,
                                size_t(count));
                file->position += count;
            }
        } catch (const std::exception&) {
            // The string may throw when it cannot grow. The callers expect an error code, so the
            // exception must not leave this method.
            return fail(APIERR_GENERAL);
        }
        return NoError;
    }
    UInt64 done = 0;
    // write may accept only a part, so the rest is offered again, and a call interrupted by a
    // signal is repeated.
    while (done < count) {
        ssize_t put = ::write(file->descriptor, source + done, size_t(count - done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return fail(FromErrno(errno));
        if (put == 0) return fail(APIERR_GENERAL);
        done += UInt64(put);
    }
    return NoError;
}

// Ends an open file and, if it was written to, puts its contents in place. This is the only point
// at which written data becomes the file others see.
GSErrCode FileSystem::Close(Int32 fileId)
{
    // Asked before the id is looked up, but acted on later: an injected failure still closes the
    // file and discards what was written.
    GSErrCode injected = failures.Check("CloseFile");
    auto found = openFiles.find(fileId);
    if (found == openFiles.end()) return APIERR_GENERAL;
    // The file is gone afterwards whatever the answer, as on the real host.
    journal.Add("CloseFile " + found->second.path);
    OpenFileRecord file = std::move(found->second);
    openFiles.erase(found);
    const int result = file.inMemory ? 0 : ::close(file.descriptor);
    // The first cause wins: an injected error, then an earlier failed write, then the close
    // itself.
    GSErrCode answer = injected != NoError      ? injected
                       : file.failed != NoError ? file.failed
                       : result == 0            ? NoError
                                                : FromErrno(errno);
    if (file.inMemory) {
        if (file.mode == IO::File::ReadMode || answer != NoError) return answer;
        // The same number means that the folder this file was opened in is still loaded, so the
        // bytes go back into it. A folder loaded again since then has a new number and is not
        // changed from here.
        if (memory && memory->generation == file.generation) {
            memory->files[file.name] = std::move(file.bytes);
            memory->changed.insert(file.name);
            return NoError;
        }
        // The folder was let go while the file was open: it goes to disk.
        std::filesystem::path real;
        return MapPath(GS::UniString(file.path.c_str()), &real) == NoError &&
                       WriteWholeFile(real, file.bytes)
                   ? NoError
                   : APIERR_GENERAL;
    }
    // Only a file opened for writing has a temporary; for a reader the work is done.
    if (file.temporary.empty()) return answer;
    // rename swaps the whole file in one step, so others see either the old contents or the new.
    // After any failure the target is untouched and the temporary is deleted.
    if (answer == NoError && ::rename(file.temporary.c_str(), file.target.c_str()) != 0)
        answer = FromErrno(errno);
    if (answer != NoError) ::unlink(file.temporary.c_str());
    return answer;
}

// Lets write fill a temporary beside real and renames it only if write returns true, so a failure
// leaves the old file intact. write is given a path and must have finished with the file when it
// returns. The folder of real must already exist.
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
    // Reached both when write failed and when the rename did; without this the temporary would
    // stay behind.
    std::filesystem::remove(temporary, error);
    return false;
}

bool WriteWholeFile(const std::filesystem::path& real, std::string_view bytes)
{
    return WriteWholeFile(real, [bytes](const std::filesystem::path& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the stream is tested, because closing flushes the buffer and a full disk
        // may only show then.
        out.close();
        return bool(out);
    });
}

// The entries are matched to the fields of HostFileTable by position, so their order must follow
// that type. The table is built once and holds no state of an instance, so all hosts can share it.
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
