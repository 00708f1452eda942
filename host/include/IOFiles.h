// Host file system: locations, names, folders and files. A location is a
// Windows-style path text ("C:\Users\...\x.cfg"); the add-on builds and reads
// such texts itself and never sees how the host stores the files. Every
// operation on the disk goes through the service table (HostFileTable).
#pragma once

#include "GSRoot.h"
#include "GSString.h"
#include "HostTable.h"

// Host file error codes the add-on tests by value.
constexpr GSErrCode IOERR_END_OF_DATA = GSErrCode(0x81000100);    // a read reached the end
constexpr GSErrCode IOERR_NOT_FOUND = GSErrCode(0x81010100);      // no such file or folder
constexpr GSErrCode IOERR_ACCESS_DENIED = GSErrCode(0x81010102);  // wrong kind of item or mode
constexpr GSErrCode IOERR_BAD_LOCATION = GSErrCode(0x81010103);   // not a usable path text

namespace IO {

// One name inside a folder; it never holds a separator.
class Name {
public:
    Name() = default;
    explicit Name(const GS::UniString& text) : text(text) {}
    const GS::UniString& ToString() const { return text; }

private:
    GS::UniString text;
};

class Location {
public:
    Location() = default;
    explicit Location(const GS::UniString& path) : path(path) {}

    bool IsEmpty() const { return path.IsEmpty(); }
    // The path text as built; an empty location has none.
    GSErrCode ToPath(GS::UniString* result) const;
    // Adds one name below the location, with a "\" between.
    GSErrCode AppendToLocal(const Name& name);

    // Locations made with new live in the host's memory, so the host can hand
    // one out (a library part's file) for the add-on to delete.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    // The path as the host stores it; for the host's side, which reads the
    // locations the add-on hands it.
    const GS::UniString& HostPath() const { return path; }

private:
    GS::UniString path;
};

class Folder {
public:
    enum ItemType : Int32 { Missing = 0, FileItem = 1, FolderItem = 2 };

    // The status is NoError only when a folder exists at the location.
    explicit Folder(const Location& location);
    GSErrCode GetStatus() const { return status; }
    // What the name inside the folder is; Missing when there is nothing.
    GSErrCode GetType(const Name& name, ItemType* type) const;

private:
    Location location;
    GSErrCode status;
};

class File {
public:
    // Fail: the status tells whether the file exists. Ignore: a missing file
    // is no error; opening it for writing creates it.
    enum OnNotFound : Int32 { Fail = 0, Ignore = 1 };
    enum OpenMode : Int32 {
        ReadMode = 0,
        WriteEmptyMode = 2,  // created when missing, emptied otherwise
        AppendMode = 4,      // created when missing, written at its end
    };

    explicit File(const Location& location, OnNotFound onNotFound = Fail);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // File objects made with new live in the host's memory; a failed
    // allocation makes the new-expression yield null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* pointer) noexcept;

    GSErrCode GetStatus() const { return status; }
    bool IsOpen() const { return fileId != 0; }

    // Other modes answer APIERR_GENERAL.
    GSErrCode Open(Int32 mode);
    // The file is closed afterwards even when the host reports an error.
    GSErrCode Close();
    GSErrCode GetDataLength(UInt64* length) const;
    GSErrCode SetDataPosition(UInt64 position);
    // A read that reaches the end answers IOERR_END_OF_DATA; read then holds
    // the bytes actually read.
    GSErrCode ReadBin(char* buffer, UInt64 count, UInt64* read);
    GSErrCode WriteBin(const char* bytes, UInt64 count);

private:
    Location location;
    GSErrCode status;
    Int32 fileId = 0;
};

namespace FileSystem {

// The folder of the maker's settings files.
constexpr Int32 UserSettingsFolder = 14;

GSErrCode GetSpecialLocation(Int32 which, Location* location);
// Makes one folder; its parent must exist. An existing folder is no error.
GSErrCode CreateFolder(const Location& location);

}  // namespace FileSystem

}  // namespace IO

// The location of the add-on's own module file.
GSErrCode HostGetOwnFileLocation(IO::Location* location);

// The file services of the host. Paths are Windows-style path texts; an open
// file is known by a non-zero id.
struct HostFileTable {
    GSErrCode (*getSpecialLocation)(Int32 which, GS::UniString* path);
    GSErrCode (*getOwnFileLocation)(GS::UniString* path);
    GSErrCode (*getItemType)(const GS::UniString& path, Int32* type);
    GSErrCode (*createFolder)(const GS::UniString& path);
    GSErrCode (*openFile)(const GS::UniString& path, Int32 mode, Int32* fileId);
    GSErrCode (*getLength)(Int32 fileId, UInt64* length);
    GSErrCode (*setPosition)(Int32 fileId, UInt64 position);
    GSErrCode (*read)(Int32 fileId, void* buffer, UInt64 count, UInt64* read);
    GSErrCode (*write)(Int32 fileId, const void* bytes, UInt64 count);
    GSErrCode (*close)(Int32 fileId);
};
