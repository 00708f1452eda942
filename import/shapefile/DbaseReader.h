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

// One cell: the trimmed text in the system ANSI code page and a zero byte,
// in a buffer of the longest field's length plus one.
using DBFData = TQ_List<char>;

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
bool ReadDbfFile(const TQ_String& shpPath, TQ_List<DBFFieldData>& fields, TQ_List<DBFData>& table,
                 DbfReadInfo* info = nullptr);
// The same on any bytes, without alerts.
DbfReadResult ReadDbfTable(SurveyByteSource& source, TQ_List<DBFFieldData>& fields,
                           TQ_List<DBFData>& table, DbfReadInfo& info);

// The text of row (from 0) and field, or null when the table has no such row
// (a table shorter than the shapefile) or field.
const char* DbfCellText(const TQ_List<DBFFieldData>& fields, const TQ_List<DBFData>& table,
                        Int32 row, Int32 field);
