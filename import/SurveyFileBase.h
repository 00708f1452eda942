// The common base of the survey-file readers: the chosen file, the
// attributes of the survey points an import creates, the duplicate filter
// distance, the bounding box of what was read, and the offset and import
// area chosen in the import-range dialog. Beside it, the file operations and
// text helpers the readers share.
//
// Readers take their bytes from a SurveyByteSource: the open host file
// while an import runs, or a buffer in memory, so that the same parsing
// serves the import, the tests and the fuzz targets.
#pragma once

#include <cstddef>
#include <string>

#include "GSRoot.h"
#include "foundation/SettingsStore.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"
#include "params/SettingsRecords.h"

// Column layouts of a point line.
enum TextLayout : Int32 {
    TextLayout_XYZCode = 1,
    TextLayout_CodeXYZ = 2,
    TextLayout_XYZ = 3,
    TextLayout_XYCodeComment = 4,
    TextLayout_XYCommentCode = 5,
    TextLayout_CodeXYZComment = 6,
    TextLayout_XYZCodeComment = 7,
};

enum TextDelimiterMode : Int32 {
    TextDelimiter_Tab = 1,
    TextDelimiter_Semicolon = 2,
    TextDelimiter_Spaces = 3,  // runs of minSpaces or more spaces, and TABs
    TextDelimiter_Other = 4,   // delimiterChar
};

// The file operations answer the small file codes of the settings store
// (TQ_FileOk ... TQ_FileOtherError), shared by every file helper.

// Where a reader's bytes come from. Every operation answers a file-operation
// code.
class SurveyByteSource {
public:
    virtual ~SurveyByteSource() = default;
    virtual Int32 Size(UInt64& size) = 0;
    virtual Int32 Seek(UInt64 position) = 0;
    // Bytes from the read position to the end.
    virtual Int32 Available(UInt64& count) = 0;
    // read holds the bytes actually read, also when the end came first
    // (TQ_FileEndOfData).
    virtual Int32 Read(char* buffer, UInt64 count, UInt64& read) = 0;
};

// Bytes in memory, not copied: they must outlive the source.
class SurveyBufferSource : public SurveyByteSource {
public:
    SurveyBufferSource(const void* bytes, UInt64 size)
        : bytes(static_cast<const char*>(bytes)), size(size)
    {
    }
    Int32 Size(UInt64& result) override;
    Int32 Seek(UInt64 newPosition) override;
    Int32 Available(UInt64& count) override;
    Int32 Read(char* buffer, UInt64 count, UInt64& read) override;

private:
    const char* bytes;
    UInt64 size;
    UInt64 position = 0;
};

// The host file object of one read. Made by OpenFileObject, freed by
// ReleaseFileObject.
class SurveyFileHolder;

SurveyFileHolder* OpenFileObject(const TQ_String& path);
// Modes 0 to 4 go to the host unchanged (0 reads); any other mode gives 6.
Int32 OpenFile(SurveyFileHolder* holder, UInt32 mode);
Int32 CloseFile(SurveyFileHolder* holder);
// Writes the whole buffer into the file opened for writing.
Int32 WriteFileBytes(SurveyFileHolder* holder, const char* bytes, UInt64 count);
// Closes the file when it is open, deletes the object, and nulls the holder.
void ReleaseFileObject(SurveyFileHolder*& holder);
// The holder as the readers' byte source; null for a null holder.
SurveyByteSource* AsByteSource(SurveyFileHolder* holder);

// On a byte source (the open holder or a buffer); a null source gives 1.
// The outputs are written only on success.
Int32 GetFileSize(SurveyByteSource* source, UInt64& size);
Int32 SeekFile(SurveyByteSource* source, UInt64 position);
Int32 GetAvailableBytes(SurveyByteSource* source, UInt64& count);
Int32 ReadFileBytes(SurveyByteSource* source, char* buffer, UInt64 count, UInt64& read);

class BaseFileCls {
public:
    BaseFileCls();
    virtual ~BaseFileCls();
    BaseFileCls(const BaseFileCls&) = delete;
    BaseFileCls& operator=(const BaseFileCls&) = delete;

    // Every member back to its value before a read; the path stays.
    virtual void Reset();

    // The survey points of the import take these attributes.
    void SetPointSettings(const PointSettings& settings);

    // The next text line of the source from position; leading and trailing
    // spaces removed (TABs stay). At the end it gives the empty line.
    TQ_String ReadLine(TQ_String& line);

    Int16 kind;  // 0 text, 1 ASC, 2 DXF, 3 SOSI
    TQ_String path;
    SurveyByteSource* file;  // while a read runs
    UInt64 fileSize;
    UInt64 position;
    PointSettings pointSettings;
    double filterDistance;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    double offsetX;
    double offsetY;
    bool limitedImport;
    double areaXMin;
    double areaYMin;
    double areaXMax;
    double areaYMax;
    Int32 pointsRead;
    Int32 pointsKept;
    bool readAgain;
};

// The empty bounding box: the largest double written with 15 digits, as
// every reader writes it.
constexpr double kEmptyBoxMin = 1.79769313486231e308;
constexpr double kEmptyBoxMax = -1.79769313486231e308;

// Splits at every separator byte; the rest after the last one is always the
// last token, also when empty. Tokens are read as system ANSI. A null text
// leaves the list empty. False when the list could not be filled.
bool SplitTextAt(const char* text, char separator, TQ_List<TQ_String>& tokens);
// Splits at CR LF, CR or LF; the rest after the last line end is always
// appended as the last line, also when empty. With dropLineEnds the line
// ends are left out; with clearFirst the list is emptied first. False when
// the list could not be filled.
bool SplitLines(const TQ_String& text, TQ_List<TQ_String>& lines, bool dropLineEnds,
                bool clearFirst);
// The foundation's number readers on the text's system ANSI bytes.
double StringToDouble(const TQ_String& text);
Int32 StringToInt(const TQ_String& text);
// Delimiter mode 3 ("N or more spaces"): every run of at least minSpaces
// spaces followed by another character becomes one TAB. Other modes leave
// the line alone.
void NormalizeSpaceSeparators(TQ_String& line, Int32 delimiterMode, Int32 minSpaces);

// What QuickSortRecords needs of the caller's array.
struct SortContext {
    void* swapBuffer;  // one record, the caller's
    bool (*less)(const void* a, const void* b, void* userData);
    void* records;  // the first record
    Int32 recordSize;
};

// Sorts records first to last (1-based, both included) in place, moving
// them as bytes; not stable. Nothing happens when the pivot buffer cannot
// be allocated.
void QuickSortRecords(Int32 first, Int32 last, SortContext& context, void* userData);

// The steps of QuickSortRecords on records of any kind, so that a sort with
// the same comparisons leaves the same order: ops.SetPivot(k) keeps record k
// as the pivot, ops.BeforePivot(i) is less(record i, pivot),
// ops.AfterPivot(j) is less(pivot, record j), ops.Exchange(i, j) swaps two
// records. The pivot is only read while a range is split, so one serves
// every depth.
template <class Ops>
void QuickSortSteps(Int32 first, Int32 last, Ops& ops)
{
    // The smaller side is sorted by a call, the larger by the loop, so the
    // depth stays logarithmic; the sides do not overlap, so the order in which
    // they are sorted changes nothing.
    while (first < last) {
        ops.SetPivot(first + (last - first) / 2);
        Int32 i = first;
        Int32 j = last;
        do {
            while (i < last && ops.BeforePivot(i)) ++i;
            while (j > first && ops.AfterPivot(j)) --j;
            if (i > j) break;
            ops.Exchange(i, j);
            ++i;
            --j;
        } while (i <= j);
        if (j - first < last - i) {
            if (first < j) QuickSortSteps(first, j, ops);
            first = i;
        } else {
            if (i < last) QuickSortSteps(i, last, ops);
            last = j;
        }
    }
}

// "UTF-16" or "UTF-32" when the bytes are such text, which the text readers
// do not decode: by a byte-order mark, or without one by the zero bytes that
// digits and Latin letters have in it among the first bytes; null otherwise.
const char* WideTextName(const char* bytes, size_t size);
// The refusal of such a file, from the general texts, with the name.
std::string WideTextRefusal(const char* name);
