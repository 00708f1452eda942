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
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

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
    struct OpenFileRecord {
        int descriptor;
        Int32 mode;
        std::string path;  // the virtual path, for the journal
        std::filesystem::path target;
        std::filesystem::path temporary;  // empty when reading
        GSErrCode failed = NoError;       // the first failed write
    };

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
};

// Writes the whole file at the real path through a temporary name beside
// it: write fills the temporary (given its path), which replaces the file
// only when write answers true. False, with the file as it was and no
// temporary left, when anything fails.
bool WriteWholeFile(const std::filesystem::path& real,
                    const std::function<bool(const std::filesystem::path& temporary)>& write);
bool WriteWholeFile(const std::filesystem::path& real, std::string_view bytes);

}  // namespace sim
