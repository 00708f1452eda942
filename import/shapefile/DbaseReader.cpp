/*
 * Loads a dBASE attribute table into a list of fields and one flat buffer of zero-terminated cell
 * texts. ReadDbfFile finds the table beside the shapefile, opens it and passes it to ReadDbfTable,
 * which checks the header, reads the field descriptors and then copies the records block by block.
 * The results are built in local objects and swapped into the caller's only at the end, so a
 * failed read leaves the caller's fields and table as they were. DbfTable locates a cell by the
 * row size and field offsets that Resize computes from the field lengths, so it must be sized
 * before cells are stored.
 */
#include "import/shapefile/DbaseReader.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "APIInterface.h"
#include "APIReport.h"
#include "foundation/ErrorAlert.h"
#include "foundation/FilePaths.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "import/FileChoice.h"
#include "import/ImportReport.h"
#include "import/SurveyFileBase.h"

namespace {

constexpr UInt64 kTableHeaderSize = 32;
constexpr UInt64 kDescriptorSize = 32;
// Records read at once, at most this many bytes of them.
constexpr UInt64 kBlockBytes = UInt64(1) << 20;
constexpr Int32 kProgressSteps = 500;

// Each byte is widened before the shift, since a high byte of 0x80 or more shifted by 24 would
// overflow a signed int. The bytes 10 27 00 00 (hex) give 10000.
UInt32 LittleUInt32(const unsigned char* bytes)
{
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 |
           UInt32(bytes[3]) << 24;
}

UInt16 LittleUInt16(const unsigned char* bytes)
{
    return UInt16(bytes[0] | bytes[1] << 8);
}

// All of count bytes at offset, or false.
bool ReadExactly(SurveyByteSource& source, UInt64 offset, char* buffer, UInt64 count)
{
    if (source.Seek(offset) != TQ_FileOk) return false;
    UInt64 read = 0;
    const Int32 code = source.Read(buffer, count, read);
    // A read that reaches the end of the data is accepted too, since the last record may end
    // exactly there; the byte count decides.
    return (code == TQ_FileOk || code == TQ_FileEndOfData) && read == count;
}

// The field's bytes up to a zero byte, without the blanks around them. The
// system ANSI code page has one byte per character and only 0x20 is a blank,
// so this is the trim of the text.
void StoreCell(char* bytes, const char* field, Int32 length)
{
    // Fields follow each other in the record without a separator, so the search must stop at
    // length or it would run into the next field.
    const char* end = static_cast<const char*>(std::memchr(field, 0, size_t(length)));
    if (end == nullptr) end = field + length;
    while (field < end && *field == ' ') ++field;
    while (end > field && end[-1] == ' ') --end;
    const size_t size = size_t(end - field);
    // The target needs length + 1 bytes, the slot size DbfTable::Resize lays out. A field of five
    // bytes holding "  12 " is stored as "12" and a zero.
    std::memcpy(bytes, field, size);
    bytes[size] = 0;
}

}  // namespace

DbfReadResult ReadDbfTable(SurveyByteSource& source, TQ_List<DBFFieldData>& fields, DbfTable& table,
                           DbfReadInfo& info)
{
    info = DbfReadInfo();
    UInt64 fileSize = 0;
    if (source.Size(fileSize) != TQ_FileOk || fileSize < kTableHeaderSize)
        return DbfReadResult::Broken;
    unsigned char head[kTableHeaderSize];
    if (!ReadExactly(source, 0, reinterpret_cast<char*>(head), kTableHeaderSize))
        return DbfReadResult::Broken;
    const UInt32 recordCount = LittleUInt32(head + 4);
    const UInt16 headerLength = LittleUInt16(head + 8);
    const UInt16 recordLength = LittleUInt16(head + 10);
    // Both tests protect the row calculation below: a header longer than the file would wrap the
    // unsigned subtraction, and a record length of 0 would divide by zero.
    if (headerLength > fileSize || recordLength == 0) return DbfReadResult::Broken;

    // The descriptors, one read for the whole area.
    TQ_List<DBFFieldData> newFields;
    UInt64 fieldBytes = 0;
    if (headerLength > kTableHeaderSize) {
        const UInt64 areaSize = headerLength - kTableHeaderSize;
        std::unique_ptr<unsigned char[]> area(new (std::nothrow) unsigned char[areaSize]);
        if (area == nullptr ||
            !ReadExactly(source, kTableHeaderSize, reinterpret_cast<char*>(area.get()), areaSize))
            return DbfReadResult::Broken;
        // The byte 0x0D ends the list. With a header length of 97 the area has 65 bytes:
        // descriptors at 0 and 32, and the end mark at 64.
        for (UInt64 at = 0; at < areaSize && area[at] != 0x0D; at += kDescriptorSize) {
            // A descriptor cut by the header length ends the list.
            if (areaSize - at < kDescriptorSize) break;
            const unsigned char* d = area.get() + at;
            // One byte more than the 11 copied, so a name that fills all of them still ends in a
            // zero.
            char name[12] = {};
            std::memcpy(name, d, 11);
            DBFFieldData field;
            field.name = TQ_String(name, TQ_Enc_Ansi);
            // Numeric fields carry their decimals as a negative number: 0 for whole numbers, -2
            // for two decimals. Every other type letter gives 1.
            field.kind = d[11] == 'N' ? Int16(-Int16(d[17])) : Int16(1);
            field.length = Int16(d[16]);
            field.selected = false;
            // A field without bytes holds nothing and only multiplies cells.
            if (field.length == 0) return DbfReadResult::Broken;
            if (!newFields.Insert(field, newFields.Count())) return DbfReadResult::Broken;
            fieldBytes += UInt64(field.length);
        }
    }
    // Every field must lie inside the record, after the deletion flag.
    if (1 + fieldBytes > recordLength) return DbfReadResult::Broken;

    // Rows the file holds whole; a shorter file keeps those and counts the rest.
    const UInt64 fileRows = (fileSize - headerLength) / recordLength;
    // With a file of 1097 bytes, a header of 97 and records of 100, ten rows fit; if the header
    // announces 12, ten are read and two are counted as missing. A record cut off at the end is
    // dropped by the division.
    const UInt64 rows = std::min<UInt64>(recordCount, fileRows);
    const UInt64 fieldCount = UInt64(newFields.Count());
    // The Int32 casts of row numbers below rely on this limit. The rows are tested on their own
    // because without fields the product is 0.
    if (rows > UInt64(INT32_MAX) || rows * fieldCount > UInt64(INT32_MAX))
        return DbfReadResult::Broken;
    // Each cell holds its own field's bytes and the zero.
    DbfTable newTable;
    if (!newTable.Resize(newFields, Int32(rows))) return DbfReadResult::Broken;

    {
        ProgressWindow progress;
        progress.LimitUpdates(kProgressSteps);
        progress.NextPhase(TQ_StrDialogTitles, TQ_DialogTitlePleaseWait,
                           Int32(std::min<UInt64>(recordCount, INT32_MAX)));
        // Records of 100 bytes give blocks of 10485 records.
        const UInt64 perBlock = std::max<UInt64>(1, kBlockBytes / recordLength);
        std::unique_ptr<char[]> block(new (std::nothrow) char[size_t(perBlock * recordLength)]);
        if (block == nullptr) return DbfReadResult::Broken;
        UInt64 row = 0;
        while (row < rows) {
            const UInt64 count = std::min(perBlock, rows - row);
            if (!ReadExactly(source, headerLength + row * recordLength, block.get(),
                             count * recordLength))
                return DbfReadResult::Broken;
            // The inner loop advances row as well, which is what moves the outer loop on to the
            // next block.
            for (UInt64 r = 0; r < count; ++r, ++row) {
                progress.Set(Int32(row + 1));
                const char* record = block.get() + r * recordLength;
                // Skips the deletion flag, which is not evaluated: flagged records are loaded too,
                // so a row number stays equal to the record's position in the file.
                Int32 offset = 1;
                for (UInt64 f = 0; f < fieldCount; ++f) {
                    const Int32 length = newFields[Int32(f)].length;
                    StoreCell(newTable.Cell(Int32(row), Int32(f)), record + offset, length);
                    offset += length;
                }
            }
        }
    }

    // Nothing can fail from here on, so fields and table change together or not at all.
    fields.Swap(newFields);
    table.Swap(newTable);
    info.rows = Int32(rows);
    info.rowsMissing = Int32(std::min<UInt64>(recordCount - rows, INT32_MAX));
    return DbfReadResult::Ok;
}

bool ReadDbfFile(const TQ_String& shpPath, TQ_List<DBFFieldData>& fields, DbfTable& table,
                 DbfReadInfo* info)
{
    TQ_String path = shpPath;
    ReplaceFileExtension(path, TQ_String("dbf"));
    DbfReadInfo read;
    DbfReadResult result = DbfReadResult::Broken;
    bool opened = false;
    if (FileExists(path)) {
        SurveyFileHolder* holder = OpenFileObject(path);
        // Only an opened file is closed, but the holder is released in either case.
        if (OpenFile(holder, 0) == TQ_FileOk) {
            opened = true;
            result = ReadDbfTable(*AsByteSource(holder), fields, table, read);
            CloseFile(holder);
        }
        ReleaseFileObject(holder);
    }
    // Handed over on failure as well; callers that don't need the counts pass null.
    if (info != nullptr) *info = read;
    if (result != DbfReadResult::Ok) {
        ReportPlace(path, PlaceUnit::Record, 0,
                    ReaderTextOf(opened ? ReaderText::DbfHeaderUnfit : ReaderText::DbfCannotOpen));
        ShowErrorAlert(TQ_ErrReadingFile);
        return false;
    }
    return true;
}

// Null when the field is outside the list or the table has no such cell. The pointer leads into
// the table's own buffer, so it must not be kept across a resize, swap or clear.
const char* DbfCellText(const TQ_List<DBFFieldData>& fields, const DbfTable& table, Int32 row,
                        Int32 field)
{
    if (field < 0 || field >= fields.Count()) return nullptr;
    return table.Cell(row, field);
}

// Computes where each field starts in a row, with one entry more for the row size: lengths 10 and
// 5 give 0, 11 and 17, so three rows take 51 bytes. When it returns false, the row count and the
// layout are unchanged.
bool DbfTable::Resize(const TQ_List<DBFFieldData>& fields, Int32 newRows)
{
    if (newRows < 0) newRows = 0;
    const Int32 fieldCount = fields.Count();
    // The layout of the fields; a table laid out for others starts anew.
    TQ_List<Int32> layout;
    if (!layout.Resize(fieldCount + 1, false)) return false;
    Int64 rowSize = 0;
    for (Int32 f = 0; f < fieldCount; ++f) {
        layout[f] = Int32(rowSize);
        rowSize += Int64(fields[f].length > 0 ? fields[f].length : 0) + 1;
        if (rowSize > INT32_MAX) return false;
    }
    layout[fieldCount] = Int32(rowSize);
    // The counts are compared first, so memcmp never reads past the shorter list. Equal offsets
    // mean that existing cells keep their places and can stay.
    const bool same =
        layout.Count() == starts.Count() &&
        std::memcmp(layout.Data(), starts.Data(), size_t(layout.Count()) * sizeof(Int32)) == 0;
    // The product is formed in 64 bits, so it can't overflow before it is compared.
    if (rowSize * newRows > INT32_MAX) return false;
    const Int32 size = Int32(rowSize * newRows);
    if (same) {
        // Cells of dropped rows are zeroed by the list, new ones start empty.
        if (!bytes.Resize(size, true)) return false;
    } else {
        TQ_List<char> fresh;
        if (!fresh.Resize(size, false)) return false;
        // The old cells are given up only once the new buffer exists.
        bytes.Swap(fresh);
        starts.Swap(layout);
    }
    rows = newRows;
    return true;
}

void DbfTable::Clear()
{
    bytes.Clear();
    starts.Clear();
    rows = 0;
}

// Buffer, offsets and row count must move together, because cells can be found only with the
// layout they were stored under.
void DbfTable::Swap(DbfTable& other) noexcept
{
    bytes.Swap(other.bytes);
    starts.Swap(other.starts);
    const Int32 otherRows = other.rows;
    other.rows = rows;
    rows = otherRows;
}

const char* DbfTable::Cell(Int32 row, Int32 field) const
{
    if (row < 0 || row >= rows || field < 0 || field >= Fields()) return nullptr;
    // The last entry of starts is the row size. With offsets 0, 11 and 17, row 2, field 1 begins
    // at 2 * 17 + 11 = 45.
    return bytes.Data() + Int64(row) * starts[Fields()] + starts[field];
}

char* DbfTable::Cell(Int32 row, Int32 field)
{
    // The cast to const selects the other overload; without it this method would call itself
    // forever. Dropping const afterwards is allowed because this object is not const.
    return const_cast<char*>(static_cast<const DbfTable&>(*this).Cell(row, field));
}

Int32 DbfTable::SlotSize(Int32 field) const
{
    if (field < 0 || field >= Fields()) return 0;
    // The field's length plus one for the closing zero; the extra entry in starts makes this work
    // for the last field too.
    return starts[field + 1] - starts[field];
}
