// The dBASE attribute table (.dbf) beside a shapefile, loaded whole as texts:
// one descriptor per field and one trimmed text per cell. The parsing takes a
// byte source, so the import, the tests and the fuzz target share it.
#pragma once

#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "foundation/TQ_String.h"

class SurveyByteSource;

struct DBFFieldData {
    TQ_String name;  // at most 11 characters
    // 1 text (every type but 'N'); 0 'N' without decimals; -d 'N' with d
    // decimals.
    Int16 kind = 1;
    Int16 length = 0;  // bytes in the record
    bool selected = false;
};

// The cells of a table in one block, row after row: each cell's trimmed text
// in the system ANSI code page and a zero byte, in a slot of its field's
// length plus one. One block instead of a handle per cell keeps a table of
// narrow fields near the size of its file.
class DbfTable {
public:
    // Lays the table out for the fields with rows rows; rows kept keep their
    // cells, new cells are empty. False without memory, the table unchanged.
    bool Resize(const TQ_List<DBFFieldData>& fields, Int32 rows);
    void Clear();
    void Swap(DbfTable& other) noexcept;

    Int32 Rows() const { return rows; }
    Int32 Fields() const { return starts.Count() > 0 ? starts.Count() - 1 : 0; }
    Int32 Cells() const { return rows * Fields(); }
    // The cell's slot, or null past the table.
    const char* Cell(Int32 row, Int32 field) const;
    char* Cell(Int32 row, Int32 field);
    // Bytes in the slot of the field, its zero byte included.
    Int32 SlotSize(Int32 field) const;

private:
    TQ_List<char> bytes;
    TQ_List<Int32> starts;  // each field's slot in a row, then the row's size
    Int32 rows = 0;
};

// How a table read ended.
struct DbfReadInfo {
    Int32 rows = 0;  // rows in the table
    // Rows the header promised beyond the end of the file: not in the table.
    Int32 rowsMissing = 0;
};

enum class DbfReadResult {
    Ok,
    Broken  // a header that does not fit the file or its fields, or a table too large
};

// Reads the table beside the shapefile at shpPath (its extension replaced by
// "dbf") into fields and table. False, after error 8 was shown, when there is
// no such file or its header is broken; fields and table are then unchanged.
bool ReadDbfFile(const TQ_String& shpPath, TQ_List<DBFFieldData>& fields, DbfTable& table,
                 DbfReadInfo* info = nullptr);
// The same on any bytes, without alerts.
DbfReadResult ReadDbfTable(SurveyByteSource& source, TQ_List<DBFFieldData>& fields, DbfTable& table,
                           DbfReadInfo& info);

// The text of row (from 0) and field, or null when the table has no such row
// (a table shorter than the shapefile) or field.
const char* DbfCellText(const TQ_List<DBFFieldData>& fields, const DbfTable& table, Int32 row,
                        Int32 field);
