// The simulated host's file system. Windows-style paths ("C:\dir\x.cfg") map
// onto a sandbox folder on the real disk: drive C becomes <root>/C. A path
// that could leave the sandbox ("..", no drive, a POSIX path, a UNC path) is
// refused, never resolved. Names are found without regard to case, as on
// Windows: a name that is missing takes the case of an entry that differs only
// in case, and a new name keeps the case it is given.
//
// Whatever the host writes goes to a temporary name in the file's folder and
// is renamed over the file once complete, so a failed write leaves the file
// as it was and no part of a file behind.
//
// One folder's files may be kept in memory (the project's embedded library,
// which the project file holds): a command that writes, finds or removes
// one of them then waits on no disk, however slow the disk is.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "IOFiles.h"

namespace sim {

class Journal;
class FailureInjector;

class FileSystem {
public:
    FileSystem(Journal& journal, FailureInjector& failures);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // The sandbox on the real disk. Without SetRoot a temporary folder is
    // made on first use and removed with the file system; a root set by the
    // host program is kept.
    void SetRoot(const std::filesystem::path& root);
    const std::filesystem::path& Root();

    // Virtual paths; their folders are made in the sandbox.
    void SetSpecialLocation(Int32 which, const GS::UniString& path);
    void SetOwnFileLocation(const GS::UniString& path);

    // The real-disk path of a Windows-style path, or IOERR_BAD_LOCATION.
    GSErrCode MapPath(const GS::UniString& path, std::filesystem::path* real);

    // Put (as a whole, see WriteWholeFile) or take a whole file at a virtual path.
    bool PutFile(const GS::UniString& path, const std::string& bytes);
    bool FileBytes(const GS::UniString& path, std::string* bytes);
    size_t OpenFileCount() const { return openFiles.size(); }

    // The files directly in the folder (a virtual path; empty for none) are
    // kept in memory from now on: those on disk are read in now, and every
    // later look-up, read, write or removal of one touches no disk. Folders
    // in it stay on disk. The folder kept before is let go: what changed of
    // it is written back to disk, as it is when the host goes with a root
    // it was given.
    void KeepInMemory(const GS::UniString& folder);
    // A test's count: how often a path in the folder, or the folder itself,
    // is looked up on disk (every use of the disk starts with one) from now on.
    void CountDiskCallsIn(const GS::UniString& folder);
    size_t DiskCallsCounted() const { return counted ? counted->calls : 0; }

    // What the host asks for itself, past the failure injector: the kind of
    // item at a path (IO::Folder::Missing, FileItem, FolderItem), the names
    // of a folder's files in name order (none when it is missing; false
    // when it cannot be read), a file's size (false when it is no file), a
    // folder made with those it is in, and a file removed (false when there
    // was none or it stays).
    GSErrCode ItemAt(const GS::UniString& path, Int32* type);
    bool FileNames(const GS::UniString& folder, std::vector<std::string>* names);
    bool FileSize(const GS::UniString& path, std::uintmax_t* size);
    bool MakeFolders(const GS::UniString& path);
    bool RemoveFile(const GS::UniString& path);

    // The services behind the table. Each first asks the failure injector
    // under its own name ("OpenFile", "ReadFile" ...).
    GSErrCode GetSpecialLocation(Int32 which, GS::UniString* path);
    GSErrCode GetOwnFileLocation(GS::UniString* path);
    GSErrCode GetItemType(const GS::UniString& path, Int32* type);
    GSErrCode CreateFolder(const GS::UniString& path);
    GSErrCode OpenFile(const GS::UniString& path, Int32 mode, Int32* fileId);
    GSErrCode GetLength(Int32 fileId, UInt64* length);
    GSErrCode SetPosition(Int32 fileId, UInt64 position);
    GSErrCode Read(Int32 fileId, void* buffer, UInt64 count, UInt64* read);
    GSErrCode Write(Int32 fileId, const void* bytes, UInt64 count);
    GSErrCode Close(Int32 fileId);

    static const HostFileTable& Table();

private:
    // A file open for writing is written under a temporary name and renamed
    // over the file at a close after writes that all succeeded.
    // A file of the folder kept in memory has no descriptor: it is read
    // from, or written into, its bytes, which a close after writes that all
    // succeeded puts in place.
    struct OpenFileRecord {
        int descriptor = -1;
        Int32 mode = 0;
        std::string path;  // the virtual path, for the journal
        std::filesystem::path target;
        std::filesystem::path temporary;  // empty when reading
        GSErrCode failed = NoError;       // the first failed write
        bool inMemory = false;
        std::string name;       // the file's name in the folder kept in memory
        UInt64 generation = 0;  // of that folder
        std::string bytes;
        UInt64 position = 0;
    };

    // The folder kept in memory: its files by name and the names of its
    // folders (on disk), and the names written or removed since it was read.
    struct MemoryFolder {
        GS::UniString path;
        char16_t drive = 0;
        std::vector<std::u16string> names;
        UInt64 generation = 0;
        bool exists = false;
        std::map<std::string, std::string> files;
        std::set<std::string> folders;
        std::set<std::string> changed;
    };
    struct Counted {
        char16_t drive = 0;
        std::vector<std::u16string> names;
        size_t calls = 0;
    };
    // Where a virtual path lies: elsewhere, at the folder kept in memory or
    // directly in it; there with the kind of item it is and, in it, the
    // entry's name (the name given when none has it without regard to case).
    enum class Place { Disk, Folder, Child };
    GSErrCode Locate(const GS::UniString& path, Place* place, std::string* name, Int32* kind);
    // The folder's entry of that name, case aside: a file, a folder or none.
    Int32 MemoryEntry(const std::string& name, std::string* entry) const;
    // Writes what changed back to disk and forgets the folder.
    void LetGo();

    void MakeFolderOf(const GS::UniString& path, bool isFile);
    OpenFileRecord* Find(Int32 fileId);

    Journal& journal;
    FailureInjector& failures;
    std::filesystem::path root;
    bool ownsRoot = false;
    std::map<Int32, GS::UniString> specialLocations;
    GS::UniString ownFileLocation;
    std::map<Int32, OpenFileRecord> openFiles;
    Int32 nextFileId = 1;
    std::optional<MemoryFolder> memory;
    std::optional<Counted> counted;
    UInt64 nextGeneration = 1;
};

// Writes the whole file at the real path through a temporary name beside
// it: write fills the temporary (given its path), which replaces the file
// only when write answers true. False, with the file as it was and no
// temporary left, when anything fails.
bool WriteWholeFile(const std::filesystem::path& real,
                    const std::function<bool(const std::filesystem::path& temporary)>& write);
bool WriteWholeFile(const std::filesystem::path& real, std::string_view bytes);

}  // namespace sim
