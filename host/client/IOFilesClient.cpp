// The add-on's side of the host file system: the IO classes keep path texts
// and file ids, and every question to the disk goes through the table.

#include "HostTable.h"
#include "IOFiles.h"

namespace {

// Turns path texts and file ids into calls on the host's file sub-table, fetched anew for each
// operation. Folder and File check their Location while being built and keep the outcome in
// status, which GetType and Open return before asking the host. Open stores the id the host gives,
// the length, position, read and write calls pass it on, and Close gives it up. Location and File
// objects themselves live in host memory.
const HostFileTable* Files()
{
    const HostServiceTable* table = HostTableOrNull();
    return table != nullptr ? table->files : nullptr;
}

// A name must stay inside its folder.
bool IsPlainName(const IO::Name& name)
{
    // A backslash would add another path level, so "a\b" is refused, as is an empty name.
    const std::u16string& units = name.ToString().Units();
    return !units.empty() && units.find(u'\\') == std::u16string::npos;
}

// Writes *type only on success, so a caller's preset value survives a failed question.
GSErrCode AskItemType(const GS::UniString& path, IO::Folder::ItemType* type)
{
    const HostFileTable* files = Files();
    if (files == nullptr) return APIERR_GENERAL;
    Int32 answer = IO::Folder::Missing;
    GSErrCode err = files->getItemType(path, &answer);
    if (err == NoError) *type = IO::Folder::ItemType(answer);
    return err;
}

}  // namespace

namespace IO {

// An empty path counts as no location; *result is then left as it was.
GSErrCode Location::ToPath(GS::UniString* result) const
{
    if (result == nullptr) return APIERR_GENERAL;
    if (path.IsEmpty()) return IOERR_BAD_LOCATION;
    *result = path;
    return NoError;
}

// Being noexcept, this makes a new expression yield null when the host gives no memory, without
// running the constructor or throwing. Callers must test the pointer.
void* Location::operator new(size_t size) noexcept
{
    return GS_MemoryManager_Allocate(size);
}

void Location::operator delete(void* pointer) noexcept
{
    GS_MemoryManager_Free(pointer);
}

// Adds a separator only where one is lacking: "C:\Work" plus "a.txt" gives "C:\Work\a.txt", while
// "C:\" gets no second backslash. An empty path becomes the bare name.
GSErrCode Location::AppendToLocal(const Name& name)
{
    if (!IsPlainName(name)) return IOERR_BAD_LOCATION;
    const std::u16string& units = path.Units();
    if (!units.empty() && units.back() != u'\\') path += GS::UniString(u"\\");
    path += name.ToString();
    return NoError;
}

// The folder must already exist. A file at that path gives IOERR_NOT_FOUND, just as an absent item
// does.
Folder::Folder(const Location& location) : location(location), status(NoError)
{
    GS::UniString path;
    status = location.ToPath(&path);
    if (status != NoError) return;
    ItemType type = Missing;
    status = AskItemType(path, &type);
    if (status == NoError && type != FolderItem) status = IOERR_NOT_FOUND;
}

GSErrCode Folder::GetType(const Name& name, ItemType* type) const
{
    if (type == nullptr) return APIERR_GENERAL;
    if (status != NoError) return status;
    if (!IsPlainName(name)) return IOERR_BAD_LOCATION;
    // Works on a copy, so the folder's own location stays put. The two results below can be
    // ignored: the name has passed IsPlainName, so the joined path is not empty.
    Location item = location;
    item.AppendToLocal(name);
    GS::UniString path;
    item.ToPath(&path);
    return AskItemType(path, type);
}

File::File(const Location& location, OnNotFound onNotFound) : location(location), status(NoError)
{
    GS::UniString path;
    status = location.ToPath(&path);
    // Only Fail asks the disk here; with another mode a missing file shows up no earlier than
    // Open.
    if (status != NoError || onNotFound != Fail) return;
    Folder::ItemType type = Folder::Missing;
    status = AskItemType(path, &type);
    if (status == NoError && type == Folder::Missing) status = IOERR_NOT_FOUND;
    if (status == NoError && type == Folder::FolderItem) status = IOERR_ACCESS_DENIED;
}

// Closes a file left open, dropping the result; callers who need the outcome of the close must
// call Close themselves.
File::~File()
{
    if (IsOpen()) Close();
}

void* File::operator new(size_t size) noexcept
{
    return GS_MemoryManager_Allocate(size);
}

void File::operator delete(void* pointer) noexcept
{
    GS_MemoryManager_Free(pointer);
}

GSErrCode File::Open(Int32 mode)
{
    if (status != NoError) return status;
    // A second open would overwrite fileId and lose the id the host still holds open.
    if (IsOpen()) return APIERR_GENERAL;
    const HostFileTable* files = Files();
    if (files == nullptr) return APIERR_GENERAL;
    GS::UniString path;
    location.ToPath(&path);
    Int32 id = 0;
    GSErrCode err = files->openFile(path, mode, &id);
    if (err == NoError) fileId = id;
    return err;
}

GSErrCode File::Close()
{
    if (!IsOpen()) return APIERR_GENERAL;
    const HostFileTable* files = Files();
    Int32 id = fileId;
    // The id is cleared before the host is asked, so a failed close is not tried again with the
    // same id, not even by the destructor.
    fileId = 0;
    return files != nullptr ? files->close(id) : APIERR_GENERAL;
}

GSErrCode File::GetDataLength(UInt64* length) const
{
    const HostFileTable* files = Files();
    if (!IsOpen() || files == nullptr || length == nullptr) return APIERR_GENERAL;
    return files->getLength(fileId, length);
}

GSErrCode File::SetDataPosition(UInt64 position)
{
    const HostFileTable* files = Files();
    if (!IsOpen() || files == nullptr) return APIERR_GENERAL;
    return files->setPosition(fileId, position);
}

// Stores the byte count in *read even on failure, 0 when the call was refused here. A null buffer
// is accepted only for a count of 0.
GSErrCode File::ReadBin(char* buffer, UInt64 count, UInt64* read)
{
    UInt64 done = 0;
    const HostFileTable* files = Files();
    GSErrCode err = !IsOpen() || files == nullptr || (buffer == nullptr && count > 0)
                        ? APIERR_GENERAL
                        : files->read(fileId, buffer, count, &done);
    if (read != nullptr) *read = done;
    return err;
}

GSErrCode File::WriteBin(const char* bytes, UInt64 count)
{
    const HostFileTable* files = Files();
    if (!IsOpen() || files == nullptr || (bytes == nullptr && count > 0)) return APIERR_GENERAL;
    return files->write(fileId, bytes, count);
}

namespace FileSystem {

// *location is replaced only when the host answers with NoError.
GSErrCode GetSpecialLocation(Int32 which, Location* location)
{
    const HostFileTable* files = Files();
    if (files == nullptr || location == nullptr) return APIERR_GENERAL;
    GS::UniString path;
    GSErrCode err = files->getSpecialLocation(which, &path);
    if (err == NoError) *location = Location(path);
    return err;
}

// A location without a path returns its own error and the host is not asked.
GSErrCode CreateFolder(const Location& location)
{
    const HostFileTable* files = Files();
    if (files == nullptr) return APIERR_GENERAL;
    GS::UniString path;
    GSErrCode err = location.ToPath(&path);
    return err != NoError ? err : files->createFolder(path);
}

}  // namespace FileSystem

}  // namespace IO

GSErrCode HostGetOwnFileLocation(IO::Location* location)
{
    const HostFileTable* files = Files();
    if (files == nullptr || location == nullptr) return APIERR_GENERAL;
    GS::UniString path;
    GSErrCode err = files->getOwnFileLocation(&path);
    if (err == NoError) *location = IO::Location(path);
    return err;
}
