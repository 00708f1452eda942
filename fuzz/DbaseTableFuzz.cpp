// The dBASE table reader on any bytes: every cell it keeps is a terminated
// text of the table's cell size, one per row and field.
#include <cstring>

#include "FuzzHost.h"
#include "import/SurveyFileBase.h"
#include "import/shapefile/DbaseReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz::Run("DbaseTable", data, size, [](const uint8_t* bytes, size_t length) {
        SurveyBufferSource source(bytes, length);
        TQ_List<DBFFieldData> fields;
        DbfTable table;
        DbfReadInfo info;
        if (ReadDbfTable(source, fields, table, info) != DbfReadResult::Ok) {
            if (fields.Count() != 0 || table.Cells() != 0) __builtin_trap();
            return;
        }
        if (Int64(info.rows) * fields.Count() != table.Cells()) __builtin_trap();
        Int64 fieldBytes = 0;
        for (Int32 f = 0; f < fields.Count(); ++f) {
            if (fields[f].length < 1 || fields[f].kind > 1) __builtin_trap();
            fieldBytes += fields[f].length;
        }
        if (Int64(info.rows) * (1 + fieldBytes) > Int64(length)) __builtin_trap();
        for (Int32 i = 0; i < table.Cells(); ++i) {
            const Int32 field = i % fields.Count();
            const char* cell = table.Cell(i / fields.Count(), field);
            if (cell == nullptr || table.SlotSize(field) != fields[field].length + 1)
                __builtin_trap();
            const size_t text = strnlen(cell, size_t(table.SlotSize(field)));
            if (text > size_t(fields[field].length)) __builtin_trap();
            if (text > 0 && (cell[0] == ' ' || cell[text - 1] == ' ')) __builtin_trap();
        }
        for (Int32 r = 0; r <= info.rows; ++r) {
            const char* text = DbfCellText(fields, table, r, 0);
            if ((text != nullptr) != (r < info.rows && fields.Count() > 0)) __builtin_trap();
        }
    });
}
