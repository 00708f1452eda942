/*
 * Finds parameters by name in a handle of fixed-size records and reads, writes, resizes or copies
 * their values. A numeric array is a handle of doubles addressed by a linear cell index, while a
 * text array packs zero-terminated texts of varying length one after another, so reaching a cell
 * means walking past those before it. Calls that look up through Select leave the index found in
 * list.lastIndex, and a null name in a later call addresses that record again. Bounds are checked
 * against both the stored dimensions and the real handle size. Errors go to list.status, and the
 * return value signals failure too.
 */
#include "foundation/TQ_ParamList.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr GSSize kRecordSize = GSSize(sizeof(API_AddParType));
constexpr UInt32 kNameBytes = UInt32(sizeof(API_AddParType::name));
// Larger arrays are refused like a failed allocation: no parameter needs
// them, and the byte counts stay far from overflow.
constexpr Int64 kMaxCells = Int64(1) << 27;

// Success is written only when resetStatus is set. Otherwise an error from an earlier call stays
// in status, so one check after a run of calls still sees it.
void Succeed(TQ_ParamList& list)
{
    if (list.resetStatus) list.status = TQ_ParamOk;
}

// Fail, Refuse and NoText differ only in the failure value they return (-1, false, null text),
// which lets a caller set the status and leave in one statement.
Int32 Fail(TQ_ParamList& list, Int32 status)
{
    list.status = status;
    return -1;
}

bool Refuse(TQ_ParamList& list, Int32 status)
{
    list.status = status;
    return false;
}

TQ_String NoText(TQ_ParamList& list, Int32 status)
{
    list.status = status;
    return TQ_String();
}

// Takes the smaller of the stated count and the records that fit in the handle, so a count larger
// than the handle cannot lead a lookup past its end. A null handle or null master pointer gives 0.
UInt32 AvailableRecords(const TQ_ParamList& list)
{
    if (list.handle == nullptr || *list.handle == nullptr) return 0;
    const GSSize inHandle = BMGetHandleSize(reinterpret_cast<GSHandle>(list.handle)) / kRecordSize;
    return UInt32(std::min<GSSize>(GSSize(list.count), inHandle));
}

// Both dimensions must be nonzero. Test this before touching value.array, because a scalar
// parameter keeps its value in value.real or value.uStr instead.
bool IsArray(const API_AddParType& param)
{
    return param.dim1 != 0 && param.dim2 != 0;
}

bool IsText(const API_AddParType& param)
{
    return param.typeID == APIParT_CString;
}

// The product is formed in 64 bits, so two large Int32 dimensions cannot overflow. A zero or
// negative dimension yields 0 cells.
Int64 CellCount(Int32 rows, Int32 columns)
{
    return rows > 0 && columns > 0 ? Int64(rows) * columns : 0;
}

Int64 CellCount(const API_AddParType& param)
{
    return CellCount(param.dim1, param.dim2);
}

// The linear cell index of (row, column), or -1 when outside the array.
Int64 CellIndex(const API_AddParType& param, Int32 row, Int32 column)
{
    // A negative column means that row is already a linear index. With dimensions 2 x 3, (1, 2)
    // gives 1 * 3 + 2 = 5, (5, -1) gives 5 as well, and (6, -1) gives -1.
    if (column >= 0) {
        if (row < 0 || row >= param.dim1 || column >= param.dim2) return -1;
        return Int64(row) * param.dim2 + column;
    }
    if (row < 0 || Int64(row) > CellCount(param) - 1) return -1;
    return row;
}

// Returning 0 for a null handle or null master pointer makes the bounds checks built on it fail
// before anything is dereferenced.
GSSize HandleBytes(GSHandle handle)
{
    return handle != nullptr && *handle != nullptr ? BMGetHandleSize(handle) : 0;
}

// The array's doubles that the handle really holds.
Int64 NumericCellsInHandle(const API_AddParType& param)
{
    return HandleBytes(param.value.array) / GSSize(sizeof(double));
}

// Dereferences the handle unchecked, so call it only once NumericCellsInHandle or a successful
// resize has shown that cells exist. The pointer is stale after the array handle is replaced or
// resized.
double* NumericCells(const API_AddParType& param)
{
    return reinterpret_cast<double*>(*param.value.array);
}

UInt64 TextUnits(GSHandle handle)
{
    return UInt64(HandleBytes(handle)) / sizeof(GSUniChar);
}

// May return null, but TextUnits is then 0 and NextText stops before reading through it. Use the
// two together.
const GSUniChar* TextCells(GSHandle handle)
{
    return handle != nullptr ? reinterpret_cast<const GSUniChar*>(*handle) : nullptr;
}

// Where one text of a text array lies: its units, and the first unit after
// its terminator. A text cut off by the end of the handle ends there.
struct TextSpan {
    UInt64 start;
    UInt64 length;
    UInt64 next;
};

// Reads the text starting at pos; false when the handle ends first.
bool NextText(const GSUniChar* units, UInt64 unitCount, UInt64 pos, TextSpan* span)
{
    // An empty text at the end still needs its terminator to count as a cell; with pos at the end
    // of the handle there is no further text.
    if (pos >= unitCount) return false;
    UInt64 end = pos;
    while (end < unitCount && units[end] != 0) ++end;
    *span = {pos, end - pos, end < unitCount ? end + 1 : end};
    return true;
}

// Walks from the start, since texts have no fixed size. For the units a b c 0 0 d e 0, cell 0 is
// {0, 3, 4}, cell 1 is the empty text {4, 0, 5} and cell 2 is {5, 2, 8}; cell 3 starts at 8, the
// unit count, and fails. The cell must not be negative.
bool FindTextCell(const GSUniChar* units, UInt64 unitCount, Int64 cell, TextSpan* span)
{
    UInt64 pos = 0;
    for (Int64 i = 0;; ++i) {
        if (!NextText(units, unitCount, pos, span)) return false;
        if (i == cell) return true;
        pos = span->next;
    }
}

// Writes count texts of the array, from cell first on, each with its
// terminator, into out (null: only counts); cells the handle lacks come out
// empty. Returns the units written.
UInt64 CopyTextCells(GSHandle handle, Int64 first, Int64 count, GSUniChar* out)
{
    const GSUniChar* units = TextCells(handle);
    const UInt64 unitCount = TextUnits(handle);
    UInt64 pos = 0;
    TextSpan span{};
    for (Int64 i = 0; i < first; ++i) {
        // If the handle ends before the first wanted cell, pos is parked at the end, so each cell
        // copied below comes out as an empty text.
        if (!NextText(units, unitCount, pos, &span)) {
            pos = unitCount;
            break;
        }
        pos = span.next;
    }
    UInt64 written = 0;
    for (Int64 i = 0; i < count; ++i) {
        UInt64 length = 0;
        if (NextText(units, unitCount, pos, &span)) {
            length = span.length;
            if (out != nullptr && length > 0)
                std::memcpy(out + written, units + span.start, size_t(length) * sizeof(GSUniChar));
            pos = span.next;
        }
        // The terminator is written even for a missing or cut-off text, so the output holds
        // exactly count texts. The counting pass adds the same length + 1, which is why a buffer
        // sized by a null-out call fits the second call, provided the source handle did not change
        // in between.
        if (out != nullptr) out[written + length] = 0;
        written += length + 1;
    }
    return written;
}

GSHandle AllocateUnits(UInt64 units)
{
    return BMAllocateHandle(GSSize(units * sizeof(GSUniChar)), ALLOCATE_CLEAR, 0);
}

// The record owns its array handle, so the old one is freed here. Callers must have allocated and
// filled fresh already, because its contents are often copied from the old handle, and because a
// failed allocation must leave the old array in place. The dimensions are left for the caller to
// update.
void ReplaceArrayHandle(API_AddParType& param, GSHandle fresh)
{
    GSHandle old = param.value.array;
    if (old != nullptr) BMKillHandle(&old);
    param.value.array = fresh;
}

TQ_String MakeText(const GSUniChar* units, UInt64 length)
{
    TQ_String text;
    // The upper limit itself is refused because length + 1, the room for the terminator, would
    // wrap to 0 in UInt32. Callers take a null result for a memory failure.
    if (length >= std::numeric_limits<UInt32>::max() ||
        !text.SetCapacity(UInt32(length + 1), false))
        return TQ_String();
    if (!text.AppendChars(units, UInt32(length))) return TQ_String();
    return text;
}

bool NameMatches(const char* recordName, const TQ_String& name, bool caseSensitive)
{
    UInt32 length = 0;
    bool ascii = true;
    // A name may fill the whole field with no terminator, so the scan is bounded by the field size
    // as well.
    while (length < kNameBytes && recordName[length] != 0) {
        if (static_cast<unsigned char>(recordName[length]) >= 0x80) ascii = false;
        ++length;
    }
    // Most lookups compare plain ASCII names with case; they need no conversion.
    if (ascii && caseSensitive) {
        // Comparing lengths first rejects unequal names cheaply and keeps the loop below inside
        // both texts. ASCII bytes have the same values as UTF-16 units, so they compare directly.
        if (name.Length() != length) return false;
        const GSUniChar* units = name.Units();
        for (UInt32 i = 0; i < length; ++i)
            if (units[i] != GSUniChar(static_cast<unsigned char>(recordName[i]))) return false;
        return true;
    }
    const TQ_String converted(recordName, length, TQ_Enc_Ansi);
    // A record name that cannot be converted counts as no match, and the search goes on to the
    // next record. An empty record name is matched only by an empty name.
    if (length > 0 && converted.IsNull()) return false;
    if (length == 0) return name.Length() == 0;
    return caseSensitive ? converted.Compare(name) == 0 : converted.CompareNoCase(name) == 0;
}

// A byte-text name whose conversion failed must not turn into the null name,
// which would address the last parameter instead.
bool NameLost(TQ_ParamList& list, const char* name, const TQ_String& converted)
{
    if (name == nullptr || !converted.IsNull()) return false;
    list.status = TQ_ParamMemoryError;
    return true;
}

// Looks the name up and stores the result as the last index.
Int32 Select(TQ_ParamList& list, const TQ_String& name)
{
    const Int32 index = ParamListFindIndex(list, name);
    // A failed lookup stores -1 too, so a following call with a null name fails with
    // TQ_ParamLastIndexOutOfRange instead of silently reaching the record selected earlier.
    list.lastIndex = index;
    return index;
}

// No bounds check: the index must come from ParamListFindIndex or have been tested against
// AvailableRecords. The reference points straight into the list's handle.
API_AddParType& RecordAt(const TQ_ParamList& list, Int32 index)
{
    return (*list.handle)[index];
}

// The numeric cell (row, column) of the parameter, or null with the status set.
double* NumericCell(TQ_ParamList& list, Int32 index, Int32 row, Int32 column)
{
    API_AddParType& param = RecordAt(list, index);
    if (IsText(param) || !IsArray(param)) {
        Fail(list, TQ_ParamWrongType);
        return nullptr;
    }
    const Int64 cell = CellIndex(param, row, column);
    // The dimensions may promise more cells than the handle holds, so the index must pass both
    // limits. Success is not recorded here; the callers do that once they have the cell.
    if (cell < 0 || cell >= NumericCellsInHandle(param)) {
        Fail(list, TQ_ParamCellOutOfRange);
        return nullptr;
    }
    return NumericCells(param) + cell;
}

// Expects a valid index and rows and columns of at least 1. The dimensions are stored only after
// the new memory is in place, so a failed allocation leaves the old array and its dimensions
// consistent. Cells keep their linear index, not their row and column: going from 2 x 3 to 2 x 4,
// the value at (1, 0), index 3, is afterwards found at (0, 3).
Int32 ResizeSelected(TQ_ParamList& list, Int32 index, Int32 rows, Int32 columns, bool clear)
{
    API_AddParType& param = RecordAt(list, index);
    if (!IsArray(param)) return Fail(list, TQ_ParamWrongType);
    const Int64 cells = CellCount(rows, columns);
    if (cells > kMaxCells) return Fail(list, TQ_ParamMemoryError);
    const bool text = IsText(param);

    // Clearing allocates anew even when the dimensions do not change. A zeroed text cell is one
    // 2-byte terminator, hence an empty text; a numeric cell is an 8-byte 0.0.
    if (clear) {
        GSHandle fresh = BMAllocateHandle(GSSize(cells) * (text ? 2 : 8), ALLOCATE_CLEAR, 0);
        if (fresh == nullptr) return Fail(list, TQ_ParamMemoryError);
        ReplaceArrayHandle(param, fresh);
    } else if (rows == param.dim1 && columns == param.dim2) {
        Succeed(list);
        return index;
    } else if (text) {
        // Each kept text needs its length plus a terminator, and each added cell one terminator.
        // Growing the two cells "ab" and "" to four takes 3 + 1 + 2 = 6 units. When shrinking,
        // cells - kept is 0 and the texts past the new count are dropped.
        const Int64 kept = std::min(CellCount(param), cells);
        const UInt64 units = CopyTextCells(param.value.array, 0, kept, nullptr) + (cells - kept);
        GSHandle fresh = AllocateUnits(units);
        if (fresh == nullptr) return Fail(list, TQ_ParamMemoryError);
        // The tail stays zero: one empty text per new cell.
        CopyTextCells(param.value.array, 0, kept, reinterpret_cast<GSUniChar*>(*fresh));
        ReplaceArrayHandle(param, fresh);
    } else {
        const GSSize newBytes = GSSize(cells) * GSSize(sizeof(double));
        const GSSize oldBytes = HandleBytes(param.value.array);
        // Bytes past the old cells may be stale, so they are cleared too.
        const GSSize validBytes =
            std::min(oldBytes, GSSize(CellCount(param)) * GSSize(sizeof(double)));
        // A record without an array handle gets a new one. Otherwise the result of the
        // reallocation must be stored back, since it need not be the handle passed in, and on
        // failure the record is left as it was.
        GSHandle resized = param.value.array == nullptr
                               ? BMAllocateHandle(newBytes, ALLOCATE_CLEAR, 0)
                               : BMReallocHandle(param.value.array, newBytes, REALLOC_CLEAR, 0);
        if (resized == nullptr) return Fail(list, TQ_ParamMemoryError);
        param.value.array = resized;
        if (validBytes < newBytes)
            std::memset(*resized + validBytes, 0, size_t(newBytes - validBytes));
    }
    param.dim1 = rows;
    param.dim2 = columns;
    Succeed(list);
    return index;
}

// Dimensions are checked before the lookup, so bad ones leave lastIndex unchanged.
Int32 Resize(TQ_ParamList& list, const TQ_String& name, Int32 rows, Int32 columns, bool clear)
{
    if (rows < 1 || columns < 1) return Fail(list, TQ_ParamBadDimensions);
    const Int32 index = Select(list, name);
    if (index < 0) return -1;
    return ResizeSelected(list, index, rows, columns, clear);
}

// Direction 0 reads the array into the list through fromCell, direction 1 writes the list into the
// array as doubles; any other value returns false without setting a status, though the lookup has
// already moved lastIndex. Only reading converts through fromCell.
template <typename T, typename FromCell>
bool SyncNumeric(TQ_ParamList& list, TQ_List<T>& values, Int32& rows, Int32& columns,
                 const TQ_String& name, UInt16 direction, FromCell fromCell)
{
    const Int32 index = Select(list, name);
    if (index < 0) return false;
    if (direction == 0) {
        const API_AddParType& param = RecordAt(list, index);
        if (!IsArray(param)) return Refuse(list, TQ_ParamWrongType);
        // The dimensions are handed out before the type check, so a caller receives them even when
        // a text array is then refused.
        rows = param.dim1;
        columns = param.dim2;
        if (IsText(param)) return Refuse(list, TQ_ParamWrongType);
        // The list grows once, not once per cell; a damaged array holds fewer
        // cells than its dimensions say, and fails at the first one missing.
        const Int64 cells = CellCount(param);
        const Int64 present = std::min(cells, NumericCellsInHandle(param));
        // Read cells are appended after what the list already holds: with 3 entries and a 2 x 2
        // array, the cells land at 3 to 6. Subtracting before from INT32_MAX tests the limit
        // without overflowing the sum.
        const Int32 before = values.Count();
        if (present > Int64(INT32_MAX - before) || !values.Resize(before + Int32(present), true))
            return Refuse(list, TQ_ParamMemoryError);
        const double* source = present > 0 ? NumericCells(param) : nullptr;
        for (Int64 cell = 0; cell < present; ++cell)
            values[before + Int32(cell)] = fromCell(source[cell]);
        // The cells that were present stay in the list although the call fails.
        if (present < cells) return Refuse(list, TQ_ParamCellOutOfRange);
        Succeed(list);
        return true;
    }
    if (direction != 1) return false;

    // A text array is refused before the resize would wipe its texts.
    if (IsText(RecordAt(list, index))) return Refuse(list, TQ_ParamWrongType);
    // An empty list has no cells to write, so the array shrinks to a single zero cell. The
    // caller's rows and columns are neither used nor changed here.
    if (values.Count() == 0) return ResizeSelected(list, index, 1, 1, true) >= 0;
    if (rows < 1 || columns < 1) return Refuse(list, TQ_ParamBadDimensions);
    // The callers pass the list's own dimensions; a shorter list is refused
    // rather than read past its end.
    const Int64 cells = CellCount(rows, columns);
    if (Int64(values.Count()) < cells) return Refuse(list, TQ_ParamCellOutOfRange);
    if (ResizeSelected(list, index, rows, columns, true) < 0) return false;
    // The cells must be fetched after the resize, which replaced the handle. Entries of the list
    // beyond rows * columns are ignored.
    double* target = NumericCells(RecordAt(list, index));
    for (Int64 cell = 0; cell < cells; ++cell) target[cell] = double(values[Int32(cell)]);
    Succeed(list);
    return true;
}

}  // namespace

// Truncates toward zero, so -2.9 becomes -2, and clamps at the Int32 limits; NaN becomes 0. The
// tests come first because converting a double outside the target range is undefined in C++.
Int32 ParamTruncateToInt32(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<Int32>::max();
    if (value <= -2147483648.0) return std::numeric_limits<Int32>::min();
    return Int32(value);
}

// Returns null for an index outside the available records and leaves status and lastIndex alone.
// The pointer refers to the record inside the list's handle, not to a copy.
API_AddParType* ParamListRecord(const TQ_ParamList& list, Int32 index)
{
    if (index < 0 || UInt32(index) >= AvailableRecords(list)) return nullptr;
    return &RecordAt(list, index);
}

// Changes status only on failure and never stores lastIndex; Select does that. With duplicate
// names the record with the lowest index wins.
Int32 ParamListFindIndex(TQ_ParamList& list, const TQ_String& name)
{
    const UInt32 available = AvailableRecords(list);
    if (available == 0) return Fail(list, TQ_ParamEmptyList);
    if (name.IsNull()) {
        // The remembered index is tested again on each use, because the list may have become
        // shorter since it was stored.
        if (list.lastIndex < 0 || UInt32(list.lastIndex) >= available)
            return Fail(list, TQ_ParamLastIndexOutOfRange);
        return list.lastIndex;
    }
    for (UInt32 i = 0; i < available; ++i)
        if (NameMatches(RecordAt(list, Int32(i)).name, name, list.caseSensitive)) return Int32(i);
    return Fail(list, TQ_ParamNotFound);
}

Int32 ParamListSelect(TQ_ParamList& list, const char* name)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return -1;
    const Int32 index = Select(list, key);
    if (index >= 0) Succeed(list);
    return index;
}

// Returns 0.0 on failure, which a cell may also hold, so the return value alone cannot tell the
// two apart; the failing step sets list.status.
double ParamListGetCell(TQ_ParamList& list, const char* name, Int32 row, Int32 column)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return 0.0;
    const Int32 index = Select(list, key);
    if (index < 0) return 0.0;
    const double* cell = NumericCell(list, index, row, column);
    if (cell == nullptr) return 0.0;
    Succeed(list);
    return *cell;
}

Int32 SetNumericArrayCell(TQ_ParamList& list, const char* name, Int32 row, Int32 column,
                          double value)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return -1;
    const Int32 index = Select(list, key);
    if (index < 0) return -1;
    double* cell = NumericCell(list, index, row, column);
    if (cell == nullptr) return -1;
    *cell = value;
    Succeed(list);
    return index;
}

TQ_String ParamListGetTextCell(TQ_ParamList& list, const TQ_String& name, Int32 row, Int32 column)
{
    const Int32 index = Select(list, name);
    if (index < 0) return TQ_String();
    const API_AddParType& param = RecordAt(list, index);
    if (!IsText(param) || !IsArray(param)) return NoText(list, TQ_ParamWrongType);
    const Int64 cell = CellIndex(param, row, column);
    // The dimensions alone do not prove that a text exists. If the handle ends before the cell is
    // reached, the cell is out of range just like one outside the dimensions.
    TextSpan span{};
    if (cell < 0 ||
        !FindTextCell(TextCells(param.value.array), TextUnits(param.value.array), cell, &span))
        return NoText(list, TQ_ParamCellOutOfRange);
    TQ_String text = MakeText(TextCells(param.value.array) + span.start, span.length);
    if (text.IsNull()) return NoText(list, TQ_ParamMemoryError);
    Succeed(list);
    return text;
}

Int32 ParamListSetTextCell(TQ_ParamList& list, const TQ_String& name, Int32 row, Int32 column,
                           const TQ_String& text)
{
    const Int32 index = Select(list, name);
    if (index < 0) return -1;
    if (text.IsNull()) return Fail(list, TQ_ParamNoText);
    API_AddParType& param = RecordAt(list, index);
    if (!IsText(param) || !IsArray(param)) return Fail(list, TQ_ParamWrongType);
    const Int64 cell = CellIndex(param, row, column);
    const UInt64 unitCount = TextUnits(param.value.array);
    TextSpan span{};
    if (cell < 0 || !FindTextCell(TextCells(param.value.array), unitCount, cell, &span))
        return Fail(list, TQ_ParamCellOutOfRange);

    const UInt64 length = text.Length();
    // A text of equal length overwrites the old one in place, since no following text has to move.
    // Otherwise the whole handle is rebuilt.
    if (length == span.length) {
        GSUniChar* units = reinterpret_cast<GSUniChar*>(*param.value.array);
        if (length > 0) std::memcpy(units + span.start, text.Units(), length * sizeof(GSUniChar));
        Succeed(list);
        return index;
    }
    // Everything after the old terminator is kept. Replacing "ab" by "xyz" in the texts "ab", "cd"
    // (6 units) gives start 0, next 3 and tail 3, so the new handle needs 0 + 3 + 1 + 3 = 7 units.
    // If the old text was cut off by the end of the handle, tail is 0 and the new text gains a
    // terminator.
    const UInt64 tail = unitCount - span.next;
    GSHandle fresh = AllocateUnits(span.start + length + 1 + tail);
    if (fresh == nullptr) return Fail(list, TQ_ParamMemoryError);
    const GSUniChar* old = TextCells(param.value.array);
    GSUniChar* units = reinterpret_cast<GSUniChar*>(*fresh);
    std::memcpy(units, old, span.start * sizeof(GSUniChar));
    if (length > 0) std::memcpy(units + span.start, text.Units(), length * sizeof(GSUniChar));
    units[span.start + length] = 0;
    std::memcpy(units + span.start + length + 1, old + span.next, tail * sizeof(GSUniChar));
    ReplaceArrayHandle(param, fresh);
    Succeed(list);
    return index;
}

Int32 ParamListResizeArray(TQ_ParamList& list, const TQ_String& name, Int32 rows, Int32 columns,
                           bool clear)
{
    return Resize(list, name, rows, columns, clear);
}

Int32 ParamListResizeArrayByName(TQ_ParamList& list, const char* name, Int32 rows, Int32 columns,
                                 bool clear)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return -1;
    return Resize(list, key, rows, columns, clear);
}

bool ParamListSyncArrayDouble(TQ_ParamList& list, TQ_List<double>& values, Int32& rows,
                              Int32& columns, const TQ_String& name, UInt16 direction)
{
    return SyncNumeric(list, values, rows, columns, name, direction,
                       [](double cell) { return cell; });
}

bool ParamListSyncArrayLong(TQ_ParamList& list, TQ_List<Int32>& values, Int32& rows, Int32& columns,
                            const char* name, UInt16 direction)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return false;
    return SyncNumeric(list, values, rows, columns, key, direction,
                       [](double cell) { return ParamTruncateToInt32(cell); });
}

bool ParamListSyncArrayShort(TQ_ParamList& list, TQ_List<Int16>& values, Int32& rows,
                             Int32& columns, const char* name, UInt16 direction)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return false;
    return SyncNumeric(list, values, rows, columns, key, direction, [](double cell) {
        // Clamps to Int32 first, then keeps the low 16 bits: 70000 becomes 4464 and 40000 becomes
        // -25536, while 1e10 clamps to 2147483647 and ends as -1.
        return Int16(UInt16(UInt32(ParamTruncateToInt32(cell)) & 0xFFFF));
    });
}

bool ParamListSyncArrayInt16In32(TQ_ParamList& list, TQ_List<Int32>& values, Int32& rows,
                                 Int32& columns, const char* name, UInt16 direction)
{
    const TQ_String key(name);
    if (NameLost(list, name, key)) return false;
    return SyncNumeric(list, values, rows, columns, key, direction, [](double cell) {
        // Same 16-bit narrowing as in ParamListSyncArrayShort, then sign-extended into the Int32
        // list, so 40000 reads as -25536. Writing stores the full Int32 values.
        return Int32(Int16(UInt16(UInt32(ParamTruncateToInt32(cell)) & 0xFFFF)));
    });
}

// Follows the direction codes and the appending of SyncNumeric, but with texts, whose real number
// is known only after the walk.
bool ParamListSyncTextArray(TQ_ParamList& list, TQ_List<TQ_String>& values, Int32& rows,
                            Int32& columns, const TQ_String& name, UInt16 direction)
{
    const Int32 index = Select(list, name);
    if (index < 0) return false;
    if (direction == 0) {
        const API_AddParType& param = RecordAt(list, index);
        if (!IsArray(param)) return Refuse(list, TQ_ParamWrongType);
        rows = param.dim1;
        columns = param.dim2;
        if (!IsText(param)) return Refuse(list, TQ_ParamWrongType);
        // One walk over the handle, and the list grows once: every text
        // takes at least one unit, which bounds the cells present.
        const Int64 cells = CellCount(param);
        const Int64 room = std::min<Int64>(cells, Int64(TextUnits(param.value.array)));
        const Int32 before = values.Count();
        if (room > Int64(INT32_MAX - before) || !values.Resize(before + Int32(room), true))
            return Refuse(list, TQ_ParamMemoryError);
        UInt64 pos = 0;
        for (Int64 cell = 0; cell < cells; ++cell) {
            // The record and its units are fetched anew for each cell, so no raw pointer is
            // carried over the allocation made by MakeText in the previous pass.
            const API_AddParType& current = RecordAt(list, index);
            const GSUniChar* units = TextCells(current.value.array);
            TextSpan span{};
            if (cell >= room || !NextText(units, TextUnits(current.value.array), pos, &span)) {
                // Cuts off the entries reserved but not filled. For 4 cells and the 5 units a b 0
                // c 0, room is 4 but only two texts exist, so the list ends with those two added.
                values.Resize(before + Int32(cell), true);
                return Refuse(list, TQ_ParamCellOutOfRange);
            }
            pos = span.next;
            TQ_String text = MakeText(units + span.start, span.length);
            if (text.IsNull()) {
                values.Resize(before + Int32(cell), true);
                return Refuse(list, TQ_ParamMemoryError);
            }
            values[before + Int32(cell)] = std::move(text);
        }
        Succeed(list);
        return true;
    }
    if (direction != 1) return false;

    if (!IsText(RecordAt(list, index))) return Refuse(list, TQ_ParamWrongType);
    // As with numbers, an empty list leaves a 1 x 1 array, here holding one empty text.
    if (values.Count() == 0) return ResizeSelected(list, index, 1, 1, true) >= 0;
    if (rows < 1 || columns < 1) return Refuse(list, TQ_ParamBadDimensions);
    const Int64 cells = CellCount(rows, columns);
    if (Int64(values.Count()) < cells) return Refuse(list, TQ_ParamCellOutOfRange);
    if (cells > kMaxCells) return Refuse(list, TQ_ParamMemoryError);

    // Built in one handle rather than cell by cell, which would rebuild the
    // handle once per cell. A null text ends the run as a failed cell would:
    // the cells before it are written, the rest stay empty.
    Int64 written = 0;
    UInt64 units = 0;
    // For three cells with the values "ab", null and "c", the loop stops at written = 1 with 3
    // units; the two remaining cells add a terminator each, 5 units in all. The "c" after the null
    // is not stored.
    while (written < cells && !values[Int32(written)].IsNull()) {
        units += values[Int32(written)].Length() + 1;
        ++written;
    }
    units += UInt64(cells - written);
    GSHandle fresh = AllocateUnits(units);
    if (fresh == nullptr) return Refuse(list, TQ_ParamMemoryError);
    GSUniChar* out = reinterpret_cast<GSUniChar*>(*fresh);
    for (Int64 cell = 0; cell < written; ++cell) {
        const TQ_String& text = values[Int32(cell)];
        if (text.Length() > 0) std::memcpy(out, text.Units(), text.Length() * sizeof(GSUniChar));
        // Skips the terminator without writing it, relying on the cleared allocation for that zero
        // and for the empty cells at the end.
        out += text.Length() + 1;
    }
    API_AddParType& param = RecordAt(list, index);
    ReplaceArrayHandle(param, fresh);
    param.dim1 = rows;
    param.dim2 = columns;
    // By now the new array and dimensions are in place, so false with TQ_ParamNoText means partly
    // written, not unchanged.
    if (written < cells) return Refuse(list, TQ_ParamNoText);
    Succeed(list);
    return true;
}

// Copies one parameter's value between records, of the same list or of two. Lookups bypass Select,
// so neither lastIndex moves. A failed destination lookup is reported in the destination's status;
// success and allocation failures go to the source's. Mismatched kinds, types or required
// dimensions just return false.
bool ParamListCopyValue(TQ_ParamList& source, TQ_ParamList& destination,
                        const TQ_String& sourceName, const TQ_String& destinationName,
                        bool sameDimensions, bool partial)
{
    const Int32 sourceIndex = ParamListFindIndex(source, sourceName);
    if (sourceIndex < 0) return false;
    const Int32 destinationIndex = ParamListFindIndex(destination, destinationName);
    if (destinationIndex < 0) return false;
    const API_AddParType& from = RecordAt(source, sourceIndex);
    API_AddParType& to = RecordAt(destination, destinationIndex);
    if (IsArray(from) != IsArray(to) || from.typeID != to.typeID) return false;
    if (sameDimensions && (from.dim1 != to.dim1 || from.dim2 != to.dim2)) return false;
    // Copying a record onto itself has nothing to do, and the memcpy of scalar text below must not
    // be given overlapping ranges.
    if (&from == &to) {
        Succeed(source);
        return true;
    }

    if (!IsArray(from)) {
        if (IsText(from)) {
            // Stops one unit short of the buffer, so the terminator written after the copy always
            // fits, even if the source text has none.
            UInt32 length = 0;
            while (length < API_ParamTextUnits - 1 && from.value.uStr[length] != 0) ++length;
            std::memcpy(to.value.uStr, from.value.uStr, length * sizeof(GSUniChar));
            to.value.uStr[length] = 0;
        } else {
            to.value.real = from.value.real;
        }
    } else if (partial) {
        // A partial copy keeps the destination's dimensions and overwrites only the leading cells
        // both arrays have, by linear index.
        const Int64 cells = std::min(CellCount(from), CellCount(to));
        if (IsText(from)) {
            const Int64 toCells = CellCount(to);
            // The new handle joins the source's leading texts with the destination's remaining
            // ones. Copying "a", "b" over "x", "y", "zz" gives "a", "b", "zz" and takes 4 + 3 = 7
            // units. The old destination handle must survive until both copies are done.
            const UInt64 units = CopyTextCells(from.value.array, 0, cells, nullptr) +
                                 CopyTextCells(to.value.array, cells, toCells - cells, nullptr);
            GSHandle fresh = AllocateUnits(units);
            if (fresh == nullptr) return Refuse(source, TQ_ParamMemoryError);
            GSUniChar* out = reinterpret_cast<GSUniChar*>(*fresh);
            out += CopyTextCells(from.value.array, 0, cells, out);
            CopyTextCells(to.value.array, cells, toCells - cells, out);
            ReplaceArrayHandle(to, fresh);
        } else {
            // Also limited by what each handle really holds; destination cells beyond that keep
            // their values.
            const Int64 copied =
                std::min({cells, NumericCellsInHandle(from), NumericCellsInHandle(to)});
            if (copied > 0)
                std::memmove(NumericCells(to), NumericCells(from), size_t(copied) * sizeof(double));
        }
    } else {
        // A full copy gives the destination its own duplicate of the handle, since each record
        // frees its array itself. A null source array makes the destination's null as well. The
        // dimensions follow the source, so the old destination size does not matter unless
        // sameDimensions was asked for.
        GSHandle fresh = nullptr;
        const GSSize bytes = HandleBytes(from.value.array);
        if (from.value.array != nullptr) {
            fresh = BMAllocateHandle(bytes, ALLOCATE_CLEAR, 0);
            if (fresh == nullptr) return Refuse(source, TQ_ParamMemoryError);
            if (bytes > 0) std::memcpy(*fresh, *from.value.array, size_t(bytes));
        }
        ReplaceArrayHandle(to, fresh);
        to.dim1 = from.dim1;
        to.dim2 = from.dim2;
    }
    Succeed(source);
    return true;
}
