#include "foundation/SettingsStore.h"

#include <cstring>
#include <memory>
#include <string>

#include "IOFiles.h"

TQ_SettingsScope gSettingsScope0 = {nullptr, false};
TQ_SettingsScope gSettingsScope1 = {nullptr, false};

TQ_Setting::TQ_Setting() : key(""), value("") {}

namespace {

constexpr char kSharedFileName[] = "Vornplugins";
constexpr char kFileExtension[] = ".cfg";

// Scope numbers other than 1 mean the shared scope, for the list and the
// file alike.
TQ_SettingsScope& Scope(Int32 scope)
{
    return scope == 1 ? gSettingsScope1 : gSettingsScope0;
}

// The scope's list, made when missing; null when memory ran out.
TQ_List<TQ_Setting>* Entries(TQ_SettingsScope& scope)
{
    if (scope.entries != nullptr && scope.entries->Handle() != nullptr) return scope.entries;
    delete scope.entries;
    scope.entries = new TQ_List<TQ_Setting>;
    if (scope.entries != nullptr && scope.entries->Handle() == nullptr) {
        delete scope.entries;
        scope.entries = nullptr;
    }
    return scope.entries;
}

TQ_Setting* FindEntry(TQ_SettingsScope& scope, const TQ_String& key)
{
    if (scope.entries == nullptr) return nullptr;
    TQ_List<TQ_Setting>& entries = *scope.entries;
    for (Int32 i = 0; i < entries.Count(); ++i)
        if (entries[i].key.Compare(key) == 0) return &entries[i];
    return nullptr;
}

// A host memory block released on every path.
struct Bytes {
    Bytes() = default;
    ~Bytes() { GS_MemoryManager_Free(data); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    bool Allocate(size_t size)
    {
        data = static_cast<char*>(GS_MemoryManager_Allocate(size));
        return data != nullptr;
    }

    char* data = nullptr;
};

// Appends a copy of the entry; false when the list could not grow or a text
// could not be copied (the copy then holds a null text).
bool AppendEntry(TQ_List<TQ_Setting>& entries, const TQ_Setting& entry)
{
    if (entry.key.IsNull() || entry.value.IsNull() || !entries.Insert(entry, -1)) return false;
    const TQ_Setting& placed = entries[entries.Count() - 1];
    return !placed.key.IsNull() && !placed.value.IsNull();
}

void ExchangeHalves(char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        bytes[i] = static_cast<char>((b << 4) | (b >> 4));
    }
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// A counted ANSI run as a string; an empty run gives the empty text.
bool AssignAnsiRun(TQ_String& target, const char* bytes, size_t count)
{
    if (count == 0) return target.AssignAnsi("");
    return target.AssignEncoded(bytes, UInt32(count), TQ_Enc_Ansi) && !target.IsNull();
}

enum class ParseResult { Complete, Fault };

// Parses count bytes of a decoded file into the list. A value's continuation
// lines are joined in place, so the data is changed.
ParseResult ParseEntries(char* data, size_t count, TQ_List<TQ_Setting>& entries)
{
    size_t pos = 0;
    while (pos < count) {
        if (data[pos] != '$') return ParseResult::Fault;
        const char* colon =
            static_cast<const char*>(std::memchr(data + pos + 1, ':', count - pos - 1));
        if (colon == nullptr || colon == data + pos + 1) return ParseResult::Fault;
        const size_t keyStart = pos + 1;
        const size_t keyEnd = size_t(colon - data);
        // The byte after ":" is the writer's blank and is not looked at.
        const size_t valueStart = keyEnd + 2;

        size_t write = valueStart;  // end of the value joined so far
        size_t segment = valueStart;
        size_t scan = valueStart;
        bool complete = false;
        while (scan < count) {
            if (!IsLineBreak(data[scan])) {
                ++scan;
                continue;
            }
            const size_t breakStart = scan;
            scan += (data[scan] == '\r' && scan + 1 < count && data[scan + 1] == '\n') ? 2 : 1;
            if (scan == count || data[scan] == '$') {
                std::memmove(data + write, data + segment, breakStart - segment);
                write += breakStart - segment;
                complete = true;
                break;
            }
            if (data[scan] != '#') return ParseResult::Fault;
            // The line break stays in the value, the "#" goes.
            std::memmove(data + write, data + segment, scan - segment);
            write += scan - segment;
            segment = ++scan;
        }
        // A last line without a line break is not an entry.
        if (!complete) return ParseResult::Complete;

        TQ_Setting entry;
        if (!AssignAnsiRun(entry.key, data + keyStart, keyEnd - keyStart) ||
            !AssignAnsiRun(entry.value, data + valueStart, write - valueStart) ||
            !AppendEntry(entries, entry))
            return ParseResult::Fault;
        pos = scan;
    }
    return ParseResult::Complete;
}

// Reads the whole file into a new host block with room for two bytes more.
// Returns a file result code; a missing file gives TQ_FileNotFound with no
// data. An over-long file gives TQ_FileOtherError without reading it.
int ReadWholeFile(const TQ_String& path, Bytes& data, size_t* count)
{
    std::unique_ptr<IO::File> file(new IO::File(IO::Location(path.ToUniString()), IO::File::Fail));
    if (file == nullptr) return TQ_FileNoObject;
    if (file->GetStatus() != NoError) return FileResultCode(file->GetStatus());
    GSErrCode err = file->Open(IO::File::ReadMode);
    if (err != NoError) return FileResultCode(err);

    UInt64 length = 0;
    err = file->GetDataLength(&length);
    if (err == NoError) err = file->SetDataPosition(0);
    int result = FileResultCode(err);
    if (result == TQ_FileOk && length > kSettingsFileMaxBytes) result = TQ_FileOtherError;
    if (result == TQ_FileOk) {
        if (!data.Allocate(size_t(length) + 2)) {
            result = TQ_FileOtherError;
        } else {
            UInt64 read = 0;
            result = FileResultCode(file->ReadBin(data.data, length, &read));
            *count = size_t(read);
        }
    }
    const int closeResult = FileResultCode(file->Close());
    // Only the host's file errors on closing make the data suspect.
    if (result == TQ_FileOk && closeResult != TQ_FileOtherError) result = closeResult;
    return result;
}

// Appends text's ANSI bytes to out (when given) and returns their count.
// With breaks set, a "#" follows every line break. -1 when converting fails.
long PutAnsi(const TQ_String& text, bool breaks, char* out)
{
    if (text.Length() == 0) return 0;
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    if (bytes.bytes == nullptr) return -1;
    long written = 0;
    const UInt32 count = bytes.count > 0 ? bytes.count - 1 : 0;
    for (UInt32 i = 0; i < count; ++i) {
        const char c = bytes.bytes[i];
        if (out != nullptr) out[written] = c;
        ++written;
        const bool endOfBreak =
            c == '\n' || (c == '\r' && (i + 1 == count || bytes.bytes[i + 1] != '\n'));
        if (breaks && endOfBreak) {
            if (out != nullptr) out[written] = '#';
            ++written;
        }
    }
    GS_MemoryManager_Free(bytes.bytes);
    return written;
}

// The file form of the entries (before the halves are exchanged); first
// measured with a null out, then written. -1 when converting fails.
long PutEntries(const TQ_List<TQ_Setting>& entries, char* out)
{
    long total = 0;
    for (Int32 i = 0; i < entries.Count(); ++i) {
        // An entry without a key could not be read back, and would make the
        // whole file unreadable.
        if (entries[i].key.Length() == 0) continue;
        if (out != nullptr) out[total] = '$';
        ++total;
        const long key = PutAnsi(entries[i].key, false, out != nullptr ? out + total : nullptr);
        if (key < 0) return -1;
        total += key;
        if (out != nullptr) std::memcpy(out + total, ": ", 2);
        total += 2;
        const long value = PutAnsi(entries[i].value, true, out != nullptr ? out + total : nullptr);
        if (value < 0) return -1;
        total += value;
        if (out != nullptr) std::memcpy(out + total, "\r\n", 2);
        total += 2;
        if (total > long(kSettingsFileMaxBytes)) return -1;
    }
    return total;
}

bool WriteWholeFile(const TQ_String& path, const char* bytes, size_t count)
{
    std::unique_ptr<IO::File> file(
        new IO::File(IO::Location(path.ToUniString()), IO::File::Ignore));
    if (file == nullptr || file->GetStatus() != NoError) return false;
    if (file->Open(IO::File::WriteEmptyMode) != NoError) return false;
    const GSErrCode err = file->WriteBin(bytes, count);
    const GSErrCode closeErr = file->Close();
    return err == NoError && closeErr == NoError;
}

}  // namespace

int FileResultCode(GSErrCode err)
{
    switch (err) {
        case NoError:
            return TQ_FileOk;
        case IOERR_ACCESS_DENIED:
            return TQ_FileAccessDenied;
        case IOERR_NOT_FOUND:
            return TQ_FileNotFound;
        case IOERR_BAD_LOCATION:
            return TQ_FileBadLocation;
        case IOERR_END_OF_DATA:
            return TQ_FileEndOfData;
        default:
            return TQ_FileOtherError;
    }
}

GSErrCode SettingsFilePath(Int32 scope, TQ_String* path)
{
    IO::Location folder;
    GSErrCode err = IO::FileSystem::GetSpecialLocation(IO::FileSystem::UserSettingsFolder, &folder);
    GS::UniString folderPath;
    if (err == NoError) err = folder.ToPath(&folderPath);
    if (err != NoError) return err;

    const std::u16string& units = folderPath.Units();
    const size_t kept = !units.empty() && units.back() == u'\\' ? units.size() - 1 : units.size();
    TQ_String result;
    if (!result.AppendChars(units.data(), UInt32(kept)) || !result.AppendAnsi("\\") ||
        !result.AppendAnsi(scope == 1 ? gSettingsFileStem : kSharedFileName) ||
        !result.AppendAnsi(kFileExtension))
        return APIERR_GENERAL;
    if (!path->CopyFrom(result)) return APIERR_GENERAL;
    return NoError;
}

bool SettingsLoad(Int32 scope, bool onlyIfNotLoaded)
{
    TQ_SettingsScope& target = Scope(scope);
    if (onlyIfNotLoaded && target.loaded) return true;
    target.loaded = false;
    TQ_List<TQ_Setting>* entries = Entries(target);
    if (entries == nullptr) return false;
    entries->Clear();

    TQ_String path;
    if (SettingsFilePath(scope, &path) != NoError) return false;

    Bytes data;
    size_t count = 0;
    const int result = ReadWholeFile(path, data, &count);
    if (result == TQ_FileNotFound && data.data == nullptr) {
        target.loaded = true;
        return true;
    }
    if (result != TQ_FileOk) return false;

    ExchangeHalves(data.data, count);
    data.data[count] = 0;
    data.data[count + 1] = 0;
    // Text never holds a 0 byte; such a file is not a settings file.
    if (std::memchr(data.data, 0, count) != nullptr) return false;
    if (ParseEntries(data.data, count, *entries) != ParseResult::Complete) return false;
    target.loaded = true;
    return true;
}

int SettingsSave(Int32 scope)
{
    TQ_SettingsScope& source = Scope(scope);
    // Writing a scope that was not read whole would drop the entries it
    // missed, and scope 0 holds the maker's other add-ons' settings too.
    if (!source.loaded) return 0;
    TQ_List<TQ_Setting>* entries = Entries(source);
    if (entries == nullptr) return 0;

    const long count = PutEntries(*entries, nullptr);
    if (count < 0) return 0;
    Bytes bytes;
    if (!bytes.Allocate(size_t(count) + 1) || PutEntries(*entries, bytes.data) != count) return 0;
    ExchangeHalves(bytes.data, size_t(count));

    TQ_String path;
    if (SettingsFilePath(scope, &path) != NoError) return 0;
    return WriteWholeFile(path, bytes.data, size_t(count)) ? 1 : 0;
}

bool SettingGet(Int32 scope, const TQ_String& key, TQ_String* value, bool loadIfNeeded)
{
    TQ_SettingsScope& source = Scope(scope);
    if (!source.loaded && loadIfNeeded && !SettingsLoad(scope, true)) return false;
    const TQ_Setting* entry = FindEntry(source, key);
    if (entry == nullptr) return false;
    if (value != nullptr) value->CopyFrom(entry->value);
    return true;
}

bool SettingSet(Int32 scope, const TQ_String& key, const TQ_String& value, bool add)
{
    if (key.Length() == 0 || key.FindChar(':') >= 0) return false;
    // A missing value is stored as the empty text, as the file would give it back.
    auto assignValue = [&value](TQ_String& target) {
        return value.IsNull() ? target.AssignAnsi("") : target.CopyFrom(value);
    };
    TQ_SettingsScope& target = Scope(scope);
    if (TQ_Setting* entry = FindEntry(target, key); entry != nullptr)
        return assignValue(entry->value);
    if (!add) return true;
    TQ_List<TQ_Setting>* entries = Entries(target);
    if (entries == nullptr) return false;
    TQ_Setting entry;
    return entry.key.CopyFrom(key) && assignValue(entry.value) && AppendEntry(*entries, entry);
}

bool SettingSetAndSave(Int32 scope, const TQ_String& key, const TQ_String& value, bool add)
{
    if (!SettingsLoad(scope, true)) return false;
    if (!SettingSet(scope, key, value, add)) return false;
    return SettingsSave(scope) == 1;
}

void ReleaseSettingsStore()
{
    for (TQ_SettingsScope* scope : {&gSettingsScope0, &gSettingsScope1}) {
        delete scope->entries;
        scope->entries = nullptr;
        scope->loaded = false;
    }
}
