// The simulated host's file system. Windows-style paths ("C:\dir\x.cfg") map
// onto a sandbox folder on the real disk: drive C becomes <root>/C. A path
// that could leave the sandbox ("..", no drive, a POSIX path, a UNC path) is
// refused, never resolved. Names keep their case, unlike on Windows.
#pragma once

#include <filesystem>
#include <map>
#include <string>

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

    // For tests: put or take a whole file at a virtual path.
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
    struct OpenFileRecord {
        int descriptor;
        Int32 mode;
        std::string path;  // the virtual path, for the journal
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

}  // namespace sim
