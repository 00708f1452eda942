#include "params/PreferencesFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "IOFiles.h"
#include "foundation/SettingsStore.h"
#include "foundation/TQ_ParamList.h"

namespace {

using Elem = TQ_Preferences::TQ_Pref_Elem;

constexpr char kMagic[4] = {'T', 'Q', 'P', 'F'};
constexpr char kFileExtension[] = ".prf";
// The smallest record the reader accepts: type, name length and a 4-byte value.
constexpr UInt64 kMinRecordBytes = 1 + 4 + 4;

// A host memory block released on every path.
struct Block {
    Block() = default;
    ~Block() { GS_MemoryManager_Free(data); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    char* data = nullptr;
};

// ---- Writing ----

// Collects the whole file in memory first, so that a text that cannot be
// converted or a shortage of memory leaves the old file as it was.
class Writer {
public:
    Writer() = default;
    ~Writer()
    {
        if (handle != nullptr) BMKillHandle(&handle);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    bool Failed() const { return failed; }
    const char* Bytes() const { return handle != nullptr ? *handle : nullptr; }
    UInt64 Size() const { return used; }

    void Put(const void* bytes, UInt64 count)
    {
        if (failed || count == 0) return;
        if (count > kPrefsFileMaxBytes - used) {
            failed = true;
            return;
        }
        if (used + count > capacity && !Grow(used + count)) {
            failed = true;
            return;
        }
        std::memcpy(*handle + used, bytes, size_t(count));
        used += count;
    }

    void PutInt8(Int32 value)
    {
        const char byte = static_cast<char>(value & 0xFF);
        Put(&byte, 1);
    }

    void PutInt32(Int32 value)
    {
        const UInt32 bits = UInt32(value);
        const unsigned char bytes[4] = {
            static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
        Put(bytes, 4);
    }

    void PutDouble(double value)
    {
        UInt64 bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        unsigned char bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
        Put(bytes, 8);
    }

    // The text's ANSI bytes after their length; trailing 0 bytes of the
    // conversion are not stored.
    void PutText(const TQ_String& text)
    {
        if (text.Length() == 0) {
            PutInt32(0);
            return;
        }
        TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
        if (bytes.bytes == nullptr) {
            failed = true;
            return;
        }
        UInt32 count = bytes.count;
        while (count > 0 && bytes.bytes[count - 1] == 0) --count;
        PutInt32(Int32(count));
        Put(bytes.bytes, count);
        GS_MemoryManager_Free(bytes.bytes);
    }

private:
    bool Grow(UInt64 needed)
    {
        const UInt64 size =
            std::min<UInt64>(std::max<UInt64>({needed, capacity * 2, 4096}), kPrefsFileMaxBytes);
        GSHandle grown = handle == nullptr ? BMAllocateHandle(GSSize(size), 0, 0)
                                           : BMReallocHandle(handle, GSSize(size), 0, 0);
        if (grown == nullptr) return false;
        handle = grown;
        capacity = size;
        return true;
    }

    GSHandle handle = nullptr;
    UInt64 used = 0;
    UInt64 capacity = 0;
    bool failed = false;
};

void WriteElem(Writer& out, const Elem& elem)
{
    out.PutInt8(elem.type);
    out.PutText(elem.name);
    switch (elem.type) {
        case TQ_Preferences::IntType:
            out.PutInt32(elem.intValue);
            break;
        case TQ_Preferences::DoubleType:
            out.PutDouble(elem.doubleValue);
            break;
        case TQ_Preferences::TextType:
            out.PutText(elem.textValue);
            break;
        case TQ_Preferences::IntArrayType:
        case TQ_Preferences::DoubleArrayType:
        case TQ_Preferences::TextArrayType:
            out.PutInt32(elem.dim1);
            out.PutInt32(elem.dim2);
            // The cells the element holds, whatever its dimensions say.
            if (elem.type == TQ_Preferences::IntArrayType) {
                for (Int32 i = 0; i < elem.intValues.Count(); ++i) out.PutInt32(elem.intValues[i]);
            } else if (elem.type == TQ_Preferences::DoubleArrayType) {
                for (Int32 i = 0; i < elem.doubleValues.Count(); ++i)
                    out.PutDouble(elem.doubleValues[i]);
            } else {
                for (Int32 i = 0; i < elem.textValues.Count(); ++i) out.PutText(elem.textValues[i]);
            }
            break;
        default:
            break;
    }
}

// ---- Reading ----

// Reads the file's bytes in memory; every read checks what is left first, so
// nothing is taken past the end.
class Reader {
public:
    Reader(const char* data, UInt64 size) : data(data), size(size) {}

    UInt64 Remaining() const { return size - pos; }

    bool Bytes(void* target, UInt64 count)
    {
        if (count > Remaining()) return false;
        if (count > 0) std::memcpy(target, data + pos, size_t(count));
        pos += count;
        return true;
    }

    const char* Take(UInt64 count)
    {
        if (count > Remaining()) return nullptr;
        const char* at = data + pos;
        pos += count;
        return at;
    }

    bool GetInt8(Int32* value)
    {
        signed char byte = 0;
        if (!Bytes(&byte, 1)) return false;
        *value = byte;
        return true;
    }

    bool GetInt32(Int32* value)
    {
        unsigned char bytes[4];
        if (!Bytes(bytes, 4)) return false;
        *value = Int32(UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 |
                       UInt32(bytes[3]) << 24);
        return true;
    }

    bool GetDouble(double* value)
    {
        unsigned char bytes[8];
        if (!Bytes(bytes, 8)) return false;
        UInt64 bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
        std::memcpy(value, &bits, sizeof(bits));
        return true;
    }

    // A length and that many ANSI bytes. A length of 0 gives the empty text,
    // or leaves the text null when emptyIsNull is set. A negative length or
    // one past the end of the file is refused before anything is allocated.
    bool GetText(TQ_String& text, bool emptyIsNull)
    {
        Int32 length = 0;
        if (!GetInt32(&length) || length < 0 || UInt64(length) > Remaining()) return false;
        if (length == 0) return emptyIsNull || text.AssignAnsi("");
        const char* bytes = Take(UInt64(length));
        return text.AssignEncoded(bytes, UInt32(length), TQ_Enc_Ansi) && !text.IsNull();
    }

private:
    const char* data;
    UInt64 size;
    UInt64 pos = 0;
};

bool ReadArray(Reader& in, Elem& elem)
{
    if (!in.GetInt32(&elem.dim1) || !in.GetInt32(&elem.dim2)) return false;
    if (elem.dim1 < 0 || elem.dim2 < 0) return false;
    const UInt64 cells = UInt64(elem.dim1) * UInt64(elem.dim2);
    if (cells == 0) return true;
    // Every cell takes at least its 4 or 8 bytes, so the file must hold them
    // all before the cells are made.
    const UInt64 cellBytes = elem.type == TQ_Preferences::DoubleArrayType ? 8 : 4;
    if (cells > in.Remaining() / cellBytes) return false;
    const Int32 count = Int32(cells);

    if (elem.type == TQ_Preferences::IntArrayType) {
        if (!elem.intValues.Resize(count, false)) return false;
        for (Int32 i = 0; i < count; ++i)
            if (!in.GetInt32(&elem.intValues[i])) return false;
    } else if (elem.type == TQ_Preferences::DoubleArrayType) {
        if (!elem.doubleValues.Resize(count, false)) return false;
        for (Int32 i = 0; i < count; ++i)
            if (!in.GetDouble(&elem.doubleValues[i])) return false;
    } else {
        if (!elem.textValues.Resize(count, false)) return false;
        for (Int32 i = 0; i < count; ++i)
            if (!in.GetText(elem.textValues[i], false)) return false;
    }
    return true;
}

bool ReadElem(Reader& in, Elem& elem)
{
    if (!in.GetInt8(&elem.type)) return false;
    // A name of length 0 stays null: it addresses the parameter of the
    // element before.
    if (!in.GetText(elem.name, true)) return false;
    switch (elem.type) {
        case TQ_Preferences::IntType:
            return in.GetInt32(&elem.intValue);
        case TQ_Preferences::DoubleType:
            return in.GetDouble(&elem.doubleValue);
        case TQ_Preferences::TextType:
            // An emptied text setting must come back empty, not as "no text",
            // which would leave the part's default in place.
            return in.GetText(elem.textValue, false);
        case TQ_Preferences::IntArrayType:
        case TQ_Preferences::DoubleArrayType:
        case TQ_Preferences::TextArrayType:
            return ReadArray(in, elem);
        default:
            return false;
    }
}

// The whole file in a new block of its own size; false when it cannot be
// opened or read, or is larger than a preferences file can be.
bool ReadWholeFile(const TQ_String& path, Block& data, UInt64* size)
{
    std::unique_ptr<IO::File> file(new IO::File(IO::Location(path.ToUniString()), IO::File::Fail));
    if (file == nullptr || file->GetStatus() != NoError) return false;
    if (file->Open(IO::File::ReadMode) != NoError) return false;

    UInt64 length = 0;
    int mask = FileResultCode(file->GetDataLength(&length));
    if (mask == TQ_FileOk && length > kPrefsFileMaxBytes) mask |= TQ_FileOtherError;
    if (mask == TQ_FileOk && length > 0) {
        data.data = static_cast<char*>(GS_MemoryManager_Allocate(size_t(length)));
        if (data.data == nullptr) {
            mask |= TQ_FileOtherError;
        } else {
            UInt64 read = 0;
            mask |= FileResultCode(file->ReadBin(data.data, length, &read));
            if (read != length) mask |= TQ_FileOtherError;
        }
    }
    // The bytes are in memory by now; closing cannot change them.
    file->Close();
    *size = length;
    return mask == TQ_FileOk;
}

// ---- Parameters ----

TQ_ParamList BindParams(API_AddParType** handle)
{
    TQ_ParamList params;
    params.handle = handle;
    params.count = handle != nullptr && *handle != nullptr
                       ? UInt32(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) /
                                GSSize(sizeof(API_AddParType)))
                       : 0;
    params.caseSensitive = true;
    return params;
}

bool IsArrayParam(const API_AddParType& param)
{
    return param.dim1 != 0 && param.dim2 != 0;
}

bool IsTextParam(const API_AddParType& param)
{
    return param.typeID == APIParT_CString;
}

bool FillFromParam(TQ_ParamList& params, Int32 index, Elem& elem)
{
    const API_AddParType& param = *ParamListRecord(params, index);
    UInt32 nameLength = 0;
    while (nameLength < sizeof(param.name) && param.name[nameLength] != 0) ++nameLength;
    if (nameLength > 0 &&
        (!elem.name.AssignEncoded(param.name, nameLength, TQ_Enc_Ansi) || elem.name.IsNull()))
        return false;
    if (nameLength == 0 && !elem.name.AssignAnsi("")) return false;

    if (!IsArrayParam(param)) {
        if (IsTextParam(param)) {
            elem.type = TQ_Preferences::TextType;
            UInt32 length = 0;
            while (length < UInt32(API_ParamTextUnits) && param.value.uStr[length] != 0) ++length;
            elem.textValue.Clear();
            return elem.textValue.SetCapacity(length + 1, false) &&
                   elem.textValue.AppendChars(param.value.uStr, length);
        }
        elem.type = TQ_Preferences::DoubleType;
        elem.doubleValue = param.value.real;
        return true;
    }

    elem.dim1 = param.dim1;
    elem.dim2 = param.dim2;
    const Int64 cells = param.dim1 > 0 && param.dim2 > 0 ? Int64(param.dim1) * param.dim2 : 0;
    const bool text = IsTextParam(param);
    elem.type = text ? TQ_Preferences::TextArrayType : TQ_Preferences::DoubleArrayType;
    // The parameter is the last one selected, so the cells address it by a
    // null name.
    params.lastIndex = index;
    if (cells == 0) return true;
    // Dimensions that the cell handle cannot back (8 bytes a number, at least
    // a terminator a text) belong to a damaged parameter.
    const GSHandle cellHandle = param.value.array;
    const Int64 handleBytes =
        cellHandle != nullptr && *cellHandle != nullptr ? BMGetHandleSize(cellHandle) : 0;
    if (cells > handleBytes / (text ? 2 : 8) || cells > INT32_MAX) return false;
    if (text) {
        if (!elem.textValues.Resize(Int32(cells), false)) return false;
        for (Int32 k = 0; k < Int32(cells); ++k) {
            elem.textValues[k] = ParamListGetTextCell(params, TQ_String(), k, -1);
            if (params.status == TQ_ParamMemoryError) return false;
        }
    } else {
        if (!elem.doubleValues.Resize(Int32(cells), false)) return false;
        for (Int32 k = 0; k < Int32(cells); ++k)
            elem.doubleValues[k] = ParamListGetCell(params, nullptr, k, -1);
    }
    return true;
}

// Writes up to 255 units and the terminator into the parameter's text place.
void SetParamText(API_AddParType& param, const TQ_String& text)
{
    const UInt32 length = std::min<UInt32>(text.Length(), API_ParamTextUnits - 1);
    if (length > 0) std::memcpy(param.value.uStr, text.Units(), length * sizeof(GSUniChar));
    param.value.uStr[length] = 0;
}

void ApplyNumbers(TQ_ParamList& params, const Elem& elem)
{
    ParamListResizeArray(params, TQ_String(), elem.dim1, elem.dim2, true);
    const bool ints = elem.type == TQ_Preferences::IntArrayType;
    const Int32 count = ints ? elem.intValues.Count() : elem.doubleValues.Count();
    for (Int32 k = 0; k < count; ++k) {
        const double value = ints ? double(elem.intValues[k]) : elem.doubleValues[k];
        // A cell outside the array is skipped.
        SetNumericArrayCell(params, nullptr, k, -1, value);
    }
}

void ApplyTexts(TQ_ParamList& params, const Elem& elem)
{
    const Int32 resized = ParamListResizeArray(params, TQ_String(), elem.dim1, elem.dim2, true);
    const API_AddParType* param = ParamListRecord(params, params.lastIndex);
    if (resized >= 0 && param != nullptr) {
        // All cells in one handle: writing them one by one would rebuild the
        // handle per cell, which a long array from a damaged file turns into
        // a hang.
        TQ_List<TQ_String> cells;
        const Int32 count = param->dim1 * param->dim2;
        bool complete = cells.Resize(count, false);
        for (Int32 k = 0; complete && k < count; ++k) {
            const bool stored = k < elem.textValues.Count() && !elem.textValues[k].IsNull();
            complete = stored ? cells[k].CopyFrom(elem.textValues[k]) : cells[k].AssignAnsi("");
            complete = complete && !cells[k].IsNull();
        }
        Int32 rows = param->dim1;
        Int32 columns = param->dim2;
        if (complete && ParamListSyncTextArray(params, cells, rows, columns, TQ_String(), 1))
            return;
    }
    // The array kept its size (or could not be built at once): the texts go
    // where they fit.
    for (Int32 k = 0; k < elem.textValues.Count(); ++k)
        ParamListSetTextCell(params, TQ_String(), k, -1, elem.textValues[k]);
}

// An array element kept as read so far from a damaged file: its sizes came
// from the file but none of its cells did. Sizes a file could not hold would
// otherwise build an array of millions of empty cells.
bool CellsNeverRead(const Elem& elem)
{
    if (elem.dim1 <= 0 || elem.dim2 <= 0) return false;
    switch (elem.type) {
        case TQ_Preferences::IntArrayType:
            return elem.intValues.Count() == 0;
        case TQ_Preferences::DoubleArrayType:
            return elem.doubleValues.Count() == 0;
        case TQ_Preferences::TextArrayType:
            return elem.textValues.Count() == 0;
        default:
            return false;
    }
}

bool ApplyElem(TQ_ParamList& params, const Elem& elem)
{
    if (CellsNeverRead(elem)) return false;
    const Int32 index = ParamListFindIndex(params, elem.name);
    if (index < 0) return false;
    params.lastIndex = index;
    API_AddParType& param = *ParamListRecord(params, index);
    const bool array = IsArrayParam(param);
    const bool text = IsTextParam(param);

    switch (elem.type) {
        case TQ_Preferences::IntType:
        case TQ_Preferences::DoubleType:
            if (array || text) return false;
            param.value.real =
                elem.type == TQ_Preferences::IntType ? double(elem.intValue) : elem.doubleValue;
            return true;
        case TQ_Preferences::TextType:
            if (array || !text) return false;
            // No text at all (never read from a file) keeps the part's text.
            if (!elem.textValue.IsNull()) SetParamText(param, elem.textValue);
            return true;
        case TQ_Preferences::IntArrayType:
        case TQ_Preferences::DoubleArrayType:
            if (!array || text) return false;
            ApplyNumbers(params, elem);
            return true;
        case TQ_Preferences::TextArrayType:
            if (!array || !text) return false;
            ApplyTexts(params, elem);
            return true;
        default:
            return true;
    }
}

}  // namespace

void MakePrefsFilePath(TQ_String& path)
{
    IO::Location folder;
    GS::UniString folderPath;
    GSErrCode err = IO::FileSystem::GetSpecialLocation(IO::FileSystem::UserSettingsFolder, &folder);
    if (err == NoError) err = folder.ToPath(&folderPath);
    const std::u16string& units = folderPath.Units();
    const size_t kept = !units.empty() && units.back() == u'\\' ? units.size() - 1 : units.size();
    TQ_String result;
    if (err != NoError || !result.AppendChars(units.data(), UInt32(kept)) ||
        !result.AppendAnsi("\\") || !result.AppendAnsi(gSettingsFileStem) ||
        !result.AppendAnsi(kFileExtension) || !path.CopyFrom(result))
        path.AssignAnsi("");
}

bool WritePrefsFile(const TQ_PrefList& list, const TQ_String& path)
{
    Writer out;
    out.Put(kMagic, sizeof(kMagic));
    out.PutInt32(list.Count());
    for (Int32 i = 0; i < list.Count() && !out.Failed(); ++i) WriteElem(out, list[i]);
    if (out.Failed()) return false;

    std::unique_ptr<IO::File> file(
        new IO::File(IO::Location(path.ToUniString()), IO::File::Ignore));
    if (file == nullptr || file->GetStatus() != NoError) return false;
    // An old file longer than the new one must not keep its tail.
    if (file->Open(IO::File::WriteEmptyMode) != NoError) return false;

    const int writeResult = FileResultCode(file->WriteBin(out.Bytes(), out.Size()));
    const int closeResult = FileResultCode(file->Close());
    return (writeResult | closeResult) == TQ_FileOk;
}

bool ReadPrefsFile(TQ_PrefList& list, const TQ_String& path, bool clear)
{
    Block data;
    UInt64 size = 0;
    if (!ReadWholeFile(path, data, &size)) return false;

    Reader in(data.data, size);
    char magic[4] = {};
    if (!in.Bytes(magic, sizeof(magic)) || std::memcmp(magic, kMagic, sizeof(magic)) != 0)
        return false;
    Int32 count = 0;
    if (!in.GetInt32(&count) || count < 0) return false;
    // A count the file cannot hold is refused before the list is touched.
    if (UInt64(count) > in.Remaining() / kMinRecordBytes) return false;

    if (clear) list.Clear();
    if (count == 0) return true;
    const Int32 first = list.Count();
    if (first > INT32_MAX - count || !list.Resize(first + count, true)) return false;
    for (Int32 i = 0; i < count; ++i) {
        if (!ReadElem(in, list[first + i])) {
            // The damaged element stays, as read so far; the unread ones go.
            list.Resize(first + i + 1, true);
            return false;
        }
    }
    return true;
}

bool ParamsToPrefList(TQ_PrefList& list, API_AddParType** handle, bool clear)
{
    TQ_ParamList params = BindParams(handle);
    if (clear) list.Clear();
    if (params.count == 0) return true;
    const Int32 first = list.Count();
    if (params.count > UInt32(INT32_MAX - first) || !list.Resize(first + Int32(params.count), true))
        return false;
    for (UInt32 i = 0; i < params.count; ++i) {
        if (!FillFromParam(params, Int32(i), list[first + Int32(i)])) {
            list.Resize(first + Int32(i), true);
            return false;
        }
    }
    return true;
}

bool ApplyPrefListToParams(const TQ_PrefList& list, API_AddParType** handle)
{
    TQ_ParamList params = BindParams(handle);
    for (Int32 i = 0; i < list.Count(); ++i) {
        if (params.count == 0) return false;
        if (!ApplyElem(params, list[i])) return false;
    }
    return true;
}
