// The dBASE table reader on any bytes: every cell it keeps is a terminated
// text of the table's cell size, one per row and field.
#include <cstring>

#include "FuzzHost.h"
#include "import/SurveyFileBase.h"
#include "import/shapefile/DbaseReader.h"

// Checks the table's shape first, then each cell against its field, and last the lookup by row and
// field.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("DbaseTable", data, size, [](const uint8_t* bytes, size_t length) {
        SurveyBufferSource source(bytes, length);
        TQ_List<DBFFieldData> fields;
        TQ_List<DBFData> table;
        DbfReadInfo info;
        if (ReadDbfTable(source, fields, table, info) != DbfReadResult::Ok) {
            // A refused file must leave nothing half-read in either list.
            if (fields.Count() != 0 || table.Count() != 0) __builtin_trap();
            return;
        }
        if (Int64(info.rows) * fields.Count() != table.Count()) __builtin_trap();
        Int32 longest = 0;
        Int64 fieldBytes = 0;
        for (Int32 f = 0; f < fields.Count(); ++f) {
            if (fields[f].length < 1 || fields[f].kind > 1) __builtin_trap();
            longest = fields[f].length > longest ? fields[f].length : longest;
            fieldBytes += fields[f].length;
        }
        // Each row takes one byte more than its fields: 10 rows with fields of 8 and 4 need 130
        // bytes, so a row count the input cannot hold is caught.
        if (Int64(info.rows) * (1 + fieldBytes) > Int64(length)) __builtin_trap();
        for (Int32 i = 0; i < table.Count(); ++i) {
            const DBFData& cell = table[i];
            if (cell.Count() != longest + 1) __builtin_trap();
            const size_t text = std::strlen(cell.Data());
            // Cells lie row after row, so with two fields cell 3 belongs to field 1. The modulo
            // never divides by zero, as a table without fields has no cells.
            if (text > size_t(fields[i % fields.Count()].length)) __builtin_trap();
            if (text > 0 && (cell[0] == ' ' || cell[Int32(text) - 1] == ' ')) __builtin_trap();
        }
        // Goes one row past the end on purpose: that lookup must return null.
        for (Int32 r = 0; r <= info.rows; ++r) {
            const char* text = DbfCellText(fields, table, r, 0);
            if ((text != nullptr) != (r < info.rows && fields.Count() > 0)) __builtin_trap();
        }
    });
}
