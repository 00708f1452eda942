/*
 * Gives the survey readers their bytes, lines, tokens and numbers, and sorts records for them. A
 * reader sees only a SurveyByteSource, behind which stands either a memory buffer or a holder that
 * owns the host file; the free functions around it turn a null object into an error code.
 * BaseFileCls reads lines through these functions and keeps its own position beside that of the
 * source, so the two must move together. The splitters count their pieces first and then fill a
 * list that is already large enough.
 */
#include "import/SurveyFileBase.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "IOFiles.h"
#include "foundation/Localization.h"
#include "foundation/TextEncoding.h"

Int32 SurveyBufferSource::Size(UInt64& result)
{
    result = size;
    return TQ_FileOk;
}

Int32 SurveyBufferSource::Seek(UInt64 newPosition)
{
    // A position past the end is accepted; Available then gives 0 and Read gives no bytes.
    position = newPosition;
    return TQ_FileOk;
}

Int32 SurveyBufferSource::Available(UInt64& count)
{
    count = position < size ? size - position : 0;
    return TQ_FileOk;
}

Int32 SurveyBufferSource::Read(char* buffer, UInt64 count, UInt64& read)
{
    const UInt64 left = position < size ? size - position : 0;
    // Only what is left is copied: with size 10, position 8 and count 4, read becomes 2 and the
    // answer is TQ_FileEndOfData. Asking for exactly the last 2 bytes still answers TQ_FileOk.
    read = count < left ? count : left;
    if (read > 0) std::memcpy(buffer, bytes + position, size_t(read));
    position += read;
    return read < count ? TQ_FileEndOfData : TQ_FileOk;
}

// The host file object. It keeps its own read position, since the host
// answers the length but not the position.
class SurveyFileHolder : public SurveyByteSource {
public:
    // Takes ownership of the file, which the destructor closes and deletes; copying is barred so
    // that this happens once.
    explicit SurveyFileHolder(IO::File* file) : file(file) {}
    ~SurveyFileHolder() override
    {
        if (file->IsOpen()) file->Close();
        delete file;
    }
    SurveyFileHolder(const SurveyFileHolder&) = delete;
    SurveyFileHolder& operator=(const SurveyFileHolder&) = delete;

    // Being noexcept, this may return null, and the new expression then skips the constructor and
    // yields null. The null test in OpenFileObject relies on that.
    static void* operator new(size_t size) noexcept { return GS_MemoryManager_Allocate(size); }
    static void operator delete(void* pointer) noexcept { GS_MemoryManager_Free(pointer); }

    Int32 Open(UInt32 mode)
    {
        position = 0;
        return FileResultCode(file->Open(Int32(mode)));
    }
    Int32 Close() { return FileResultCode(file->Close()); }
    Int32 Write(const char* bytes, UInt64 count)
    {
        return FileResultCode(file->WriteBin(bytes, count));
    }

    Int32 Size(UInt64& size) override
    {
        UInt64 length = 0;
        const Int32 code = FileResultCode(file->GetDataLength(&length));
        if (code == TQ_FileOk) size = length;
        return code;
    }
    Int32 Seek(UInt64 newPosition) override
    {
        const Int32 code = FileResultCode(file->SetDataPosition(newPosition));
        // A refused seek leaves the position where it was, in step with the host.
        if (code == TQ_FileOk) position = newPosition;
        return code;
    }
    Int32 Available(UInt64& count) override
    {
        UInt64 length = 0;
        const Int32 code = Size(length);
        if (code == TQ_FileOk) count = position < length ? length - position : 0;
        return code;
    }
    Int32 Read(char* buffer, UInt64 count, UInt64& read) override
    {
        read = 0;
        const Int32 code = FileResultCode(file->ReadBin(buffer, count, &read));
        // Advances by the bytes delivered whatever the code says, since a short read moves the
        // host's position too.
        position += read;
        return code;
    }

private:
    IO::File* file;
    UInt64 position = 0;
};

SurveyFileHolder* OpenFileObject(const TQ_String& path)
{
    const IO::Location location(path.IsNull() ? GS::UniString() : path.ToUniString());
    IO::File* file = new IO::File(location, IO::File::Ignore);
    if (file == nullptr) return nullptr;
    SurveyFileHolder* holder = new SurveyFileHolder(file);
    // Without a holder nobody else owns the file object.
    if (holder == nullptr) delete file;
    return holder;
}

Int32 OpenFile(SurveyFileHolder* holder, UInt32 mode)
{
    if (holder == nullptr) return TQ_FileNoObject;
    if (mode > 4) return TQ_FileOtherError;
    return holder->Open(mode);
}

Int32 CloseFile(SurveyFileHolder* holder)
{
    return holder != nullptr ? holder->Close() : TQ_FileNoObject;
}

Int32 WriteFileBytes(SurveyFileHolder* holder, const char* bytes, UInt64 count)
{
    return holder != nullptr ? holder->Write(bytes, count) : TQ_FileNoObject;
}

void ReleaseFileObject(SurveyFileHolder*& holder)
{
    delete holder;
    holder = nullptr;
}

SurveyByteSource* AsByteSource(SurveyFileHolder* holder)
{
    return holder;
}

Int32 GetFileSize(SurveyByteSource* source, UInt64& size)
{
    return source != nullptr ? source->Size(size) : TQ_FileNoObject;
}

Int32 SeekFile(SurveyByteSource* source, UInt64 position)
{
    return source != nullptr ? source->Seek(position) : TQ_FileNoObject;
}

Int32 GetAvailableBytes(SurveyByteSource* source, UInt64& count)
{
    return source != nullptr ? source->Available(count) : TQ_FileNoObject;
}

Int32 ReadFileBytes(SurveyByteSource* source, char* buffer, UInt64 count, UInt64& read)
{
    // Cleared even for a null source, so ReadLine can go by the count alone and ignore the code.
    read = 0;
    return source != nullptr ? source->Read(buffer, count, read) : TQ_FileNoObject;
}

BaseFileCls::BaseFileCls()
{
    // A virtual call in a constructor does not reach a derived class, so derived readers must set
    // their own members and any other kind themselves.
    BaseFileCls::Reset();
}

BaseFileCls::~BaseFileCls() = default;

// The box starts inside out, with the minimum at the largest value and the maximum at the lowest,
// so the first point replaces both. The source pointer is only dropped, not closed, because this
// class does not own it.
void BaseFileCls::Reset()
{
    kind = -1;
    file = nullptr;
    fileSize = 0;
    position = 0;
    pointSettings.Clear();
    filterDistance = 0.1;
    xMin = kEmptyBoxMin;
    yMin = kEmptyBoxMin;
    xMax = kEmptyBoxMax;
    yMax = kEmptyBoxMax;
    offsetX = 0.0;
    offsetY = 0.0;
    limitedImport = false;
    areaXMin = 0.0;
    areaYMin = 0.0;
    areaXMax = 0.0;
    areaYMax = 0.0;
    pointsRead = 0;
    pointsKept = 0;
    readAgain = false;
}

void BaseFileCls::SetPointSettings(const PointSettings& settings)
{
    pointSettings = settings;
}

// Needs file, fileSize and position set beforehand; after Reset fileSize is 0 and nothing is read.
// An empty line and the end of the source give the same text, so callers must compare position
// with fileSize to know whether more follows. The bytes are decoded together, which keeps
// characters of several bytes whole.
TQ_String BaseFileCls::ReadLine(TQ_String& line)
{
    std::string bytes;
    while (position < fileSize) {
        char byte = 0;
        UInt64 read = 0;
        ReadFileBytes(file, &byte, 1, read);
        // A source that gives nothing more ends the line and the reading,
        // rather than repeating a stale byte.
        if (read == 0) {
            position = fileSize;
            break;
        }
        ++position;
        if (byte == '\n') break;
        if (byte == '\r') {
            if (position < fileSize) {
                char next = 0;
                ReadFileBytes(file, &next, 1, read);
                if (read == 1) ++position;
                // A CR alone ends the line too. In "a\rb" the b has already been read, so both the
                // position and the source step back to let it open the next line.
                if (read == 1 && next != '\n') {
                    --position;
                    SeekFile(file, position);
                }
            }
            break;
        }
        bytes.push_back(byte);
    }
    TQ_String raw;
    raw.AssignEncoded(bytes.data(), UInt32(bytes.size()), TQ_Enc_Ansi);
    if (bytes.empty()) raw.AssignAnsi("");
    line = raw.Trim(true, true, false);
    return line;
}

namespace {

// Grows the list once, so that long texts do not move it for every entry.
bool GrowBy(TQ_List<TQ_String>& list, Int32 more)
{
    if (more <= 0) return true;
    if (list.Count() > INT32_MAX - more) return false;
    return list.Resize(list.Count() + more, true);
}

}  // namespace

bool SplitTextAt(const char* text, char separator, TQ_List<TQ_String>& tokens)
{
    tokens.Clear();
    if (text == nullptr) return true;
    const size_t length = std::strlen(text);
    // One more token than separators: "a;;b" has two and gives "a", "" and "b".
    Int32 count = 1;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == separator) ++count;
    if (!GrowBy(tokens, count)) {
        tokens.Clear();
        return false;
    }
    size_t start = 0;
    Int32 index = 0;
    // Runs one step past the last byte, so that the end of the text closes the last token as a
    // separator would.
    for (size_t i = 0; i <= length; ++i) {
        if (i < length && text[i] != separator) continue;
        TQ_String& token = tokens[index++];
        if (i > start)
            token.AssignEncoded(text + start, UInt32(i - start), TQ_Enc_Ansi);
        else
            token.AssignAnsi("");
        start = i + 1;
    }
    return true;
}

bool SplitLines(const TQ_String& text, TQ_List<TQ_String>& lines, bool dropLineEnds,
                bool clearFirst)
{
    if (clearFirst) lines.Clear();
    const GSUniChar* units = text.Units();
    const UInt32 length = units != nullptr ? text.Length() : 0;
    // This count must follow the same rule as the splitting below, or index would leave the list.
    // CR LF counts once, at its LF: "a\r\nb\rc" gives 3 lines.
    Int32 count = 1;
    for (UInt32 i = 0; i < length; ++i) {
        if (units[i] == '\n' || (units[i] == '\r' && (i + 1 >= length || units[i + 1] != '\n')))
            ++count;
    }
    const Int32 first = lines.Count();
    if (!GrowBy(lines, count)) {
        // Lines from before the call are lost here as well, even when clearFirst is false.
        lines.Clear();
        return false;
    }
    Int32 index = first;
    UInt32 start = 0;
    auto append = [&](UInt32 end, UInt32 endLength) {
        TQ_String& line = lines[index++];
        const UInt32 take = end - start + (dropLineEnds ? 0 : endLength);
        if (take > 0)
            line.AppendChars(units + start, take);
        else
            line.AssignAnsi("");
    };
    for (UInt32 i = 0; i < length; ++i) {
        if (units[i] == '\r' && i + 1 < length && units[i + 1] == '\n') {
            append(i, 2);
            start = i + 2;
            ++i;
        } else if (units[i] == '\r' || units[i] == '\n') {
            append(i, 1);
            start = i + 1;
        }
    }
    append(length, 0);
    return true;
}

double StringToDouble(const TQ_String& text)
{
    // The byte copy belongs to the caller and has to be freed after the number is read.
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    const double value = TextToDouble(bytes.bytes != nullptr ? bytes.bytes : "");
    GS_MemoryManager_Free(bytes.bytes);
    return value;
}

Int32 StringToInt(const TQ_String& text)
{
    TQ_ByteText bytes = text.ToBytes(TQ_Enc_Ansi);
    const Int32 value = TextToInt(bytes.bytes != nullptr ? bytes.bytes : "");
    GS_MemoryManager_Free(bytes.bytes);
    return value;
}

void NormalizeSpaceSeparators(TQ_String& line, Int32 delimiterMode, Int32 minSpaces)
{
    if (delimiterMode != TextDelimiter_Spaces || line.IsNull()) return;
    const GSUniChar* units = line.Units();
    const UInt32 length = line.Length();
    std::u16string result;
    result.reserve(length);
    UInt32 i = 0;
    while (i < length) {
        if (units[i] != ' ') {
            result.push_back(units[i++]);
            continue;
        }
        // With minSpaces 3, "1 2   3    " becomes "1 2", a TAB, "3" and the four spaces at the
        // end: the single space is too short a run, and the last run has nothing after it to
        // separate.
        UInt32 end = i;
        while (end < length && units[end] == ' ') ++end;
        // A run at the very end of the line stays.
        if (end < length && Int64(end - i) >= Int64(minSpaces))
            result.push_back(u'\t');
        else
            result.append(units + i, units + end);
        i = end;
    }
    TQ_String rebuilt;
    if (result.empty())
        rebuilt.AssignAnsi("");
    else
        rebuilt.AppendChars(reinterpret_cast<const GSUniChar*>(result.data()),
                            UInt32(result.size()));
    // If the new text could not be built, the line keeps its old content.
    if (!rebuilt.IsNull()) line = std::move(rebuilt);
}

namespace {

// QuickSortSteps on records of a size known only when running.
struct ByteRecords {
    SortContext& context;
    void* userData;
    // A copy, not a pointer into the array, because Exchange may move the record it was taken
    // from.
    void* pivot;

    char* At(Int32 index) const
    {
        // Indexes start at 1: record 3 of 16 bytes lies at byte 32. Widening before the
        // multiplication keeps large arrays from overflowing Int32.
        return static_cast<char*>(context.records) + size_t(index - 1) * size_t(context.recordSize);
    }
    void SetPivot(Int32 k) { std::memcpy(pivot, At(k), size_t(context.recordSize)); }
    bool BeforePivot(Int32 i) const { return context.less(At(i), pivot, userData); }
    bool AfterPivot(Int32 j) const { return context.less(pivot, At(j), userData); }
    void Exchange(Int32 i, Int32 j)
    {
        const size_t size = size_t(context.recordSize);
        std::memcpy(context.swapBuffer, At(i), size);
        std::memcpy(At(i), At(j), size);
        std::memcpy(At(j), context.swapBuffer, size);
    }
};

}  // namespace

// The range must lie within the array, and swapBuffer must hold recordSize bytes. The pivot buffer
// is allocated once and serves the whole recursion.
void QuickSortRecords(Int32 first, Int32 last, SortContext& context, void* userData)
{
    if (context.recordSize <= 0 || context.records == nullptr || context.less == nullptr) return;
    void* pivot = GS_MemoryManager_Allocate(size_t(context.recordSize));
    if (pivot == nullptr) return;
    ByteRecords records{context, userData, pivot};
    QuickSortSteps(first, last, records);
    GS_MemoryManager_Free(pivot);
}

const char* WideTextName(const char* bytes, size_t size)
{
    if (bytes == nullptr || size < 2) return nullptr;
    UInt32 marked = 0;
    // Any other mark, or none, goes on to the count of zero bytes.
    if (DetectByteOrderMark(bytes, UInt32(std::min<size_t>(size, 4)), &marked) > 0) {
        if (marked == TQ_Enc_Utf16LE || marked == TQ_Enc_Utf16BE) return "UTF-16";
        if (marked == TQ_Enc_Utf32LE || marked == TQ_Enc_Utf32BE) return "UTF-32";
    }
    // Zero bytes by their place in four; text in one byte a character has
    // none, or a few in damage, never in every second or fourth place.
    const size_t n = std::min<size_t>(size, 4096) & ~size_t(3);
    if (n < 4) return nullptr;
    size_t zeros[4] = {};
    for (size_t i = 0; i < n; ++i)
        if (bytes[i] == 0) ++zeros[i % 4];
    const size_t quarter = n / 4;
    // More than 60 percent of a place counts as most, less than 10 percent as few. With 4096 bytes
    // each place has 1024, so most starts at 615 zeros and few ends at 102. A digit in
    // little-endian UTF-16 has its zeros at places 1 and 3, in UTF-32 at 1, 2 and 3; place 2 tells
    // them apart.
    const auto most = [&](size_t z) { return 10 * z > 6 * quarter; };
    const auto few = [&](size_t z) { return 10 * z < quarter; };
    if ((few(zeros[0]) && most(zeros[1]) && most(zeros[2]) && most(zeros[3])) ||
        (most(zeros[0]) && most(zeros[1]) && most(zeros[2]) && few(zeros[3])))
        return "UTF-32";
    if ((few(zeros[0]) && few(zeros[2]) && most(zeros[1]) && most(zeros[3])) ||
        (most(zeros[0]) && most(zeros[2]) && few(zeros[1]) && few(zeros[3])))
        return "UTF-16";
    return nullptr;
}

std::string WideTextRefusal(const char* name)
{
    constexpr Int32 kTextWideFile = 296;  // general texts
    return LocalizedText(TQ_StrGeneral, kTextWideFile, {name});
}
