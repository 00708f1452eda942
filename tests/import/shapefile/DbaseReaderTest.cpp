/*
 * Tests reading dBASE tables into a field list and a block of cells, from byte strings built here,
 * from files on the simulated disk and from sample tables. DbfBytes builds a table whose header
 * can be made to disagree with its contents. Parse reads it into the fixture's fields, table and
 * info, and Cell looks up single values. These members live through a whole test, so a second
 * Parse shows what a refused table leaves behind.
 */
#include "import/shapefile/DbaseReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "TestData.h"
#include "import/SurveyFileBase.h"

namespace LV_TEST_UNIT {

namespace {

// One column as the header describes it. The name may take up to 11 bytes, and the length is the
// width of the cell in each record.
struct Field {
    std::string name;
    char type;
    int length;
    int decimals;
};

// A table as dBASE writes it: header, descriptors, 0x0D, the records, 0x1A.
std::string DbfBytes(const std::vector<Field>& fields, const std::vector<std::string>& records,
                     int recordLength = -1, int headerLength = -1, long recordCount = -1)
{
    // Starts at 1 for the deletion flag in front of each record. Fields of 3 and 2 bytes give a
    // record of 6.
    int sum = 1;
    for (const Field& f : fields) sum += f.length;
    if (recordLength < 0) recordLength = sum;
    // A negative argument means the value that fits the data. Two fields give a header of 32 + 2 *
    // 32 + 1 = 97 bytes.
    if (headerLength < 0) headerLength = int(32 + 32 * fields.size() + 1);
    if (recordCount < 0) recordCount = long(records.size());
    std::string out(32, '\0');
    out[0] = 3;
    // The header's numbers are stored with the low byte first: four bytes for the record count
    // here, then two each for the header length and the record length.
    for (int i = 0; i < 4; ++i) out[4 + i] = char((recordCount >> (8 * i)) & 0xff);
    out[8] = char(headerLength & 0xff);
    out[9] = char(headerLength >> 8);
    out[10] = char(recordLength & 0xff);
    out[11] = char(recordLength >> 8);
    for (const Field& f : fields) {
        std::string d(32, '\0');
        // Overwrites the first bytes and keeps the descriptor at 32. A name of 11 characters runs
        // right up to the type at byte 11, with no zero between.
        d.replace(0, f.name.size(), f.name);
        d[11] = f.type;
        d[16] = char(f.length);
        d[17] = char(f.decimals);
        out += d;
    }
    out += '\x0d';
    // Pads or cuts the header to the wanted length. With no fields and a length of 32 this drops
    // the 0x0D just added.
    out.resize(size_t(headerLength), '\0');
    for (const std::string& r : records) out += r;
    return out + '\x1a';
}

// Changes only the number in the header. Passing the length to DbfBytes would pad the bytes as
// well, and the two would agree again.
std::string WithHeaderLength(std::string bytes, int headerLength)
{
    bytes[8] = char(headerLength & 0xff);
    bytes[9] = char(headerLength >> 8);
    return bytes;
}

class DbaseReaderTest : public HostTest {
protected:
    DbfReadResult Parse(const std::string& bytes)
    {
        SurveyBufferSource source(bytes.data(), bytes.size());
        return ReadDbfTable(source, fields, table, info);
    }
    std::string Cell(Int32 row, Int32 field) const
    {
        const char* text = DbfCellText(fields, table, row, field);
        return text != nullptr ? text : "<none>";
    }

    TQ_List<DBFFieldData> fields;
    DbfTable table;
    DbfReadInfo info;
};

const std::vector<Field> kFields = {
    {"NAME", 'C', 20, 0}, {"HEIGHT", 'N', 10, 2}, {"COUNT", 'N', 5, 0},      {"DATE", 'D', 8, 0},
    {"ON", 'L', 1, 0},    {"RATE", 'F', 6, 3},    {"ELEVATIONXY", 'N', 4, 1}};

// The deletion flag, then each cell padded with blanks to its field's width.
std::string Record(char flag, const std::vector<std::string>& cells)
{
    // No text may be longer than its field, as the width of the padding is an unsigned difference.
    std::string out(1, flag);
    for (size_t f = 0; f < cells.size(); ++f)
        out += cells[f] + std::string(size_t(kFields[f].length) - cells[f].size(), ' ');
    return out;
}

TEST_F(DbaseReaderTest, FieldsKindsCellsAndTrimming)
{
    const std::vector<std::string> rows = {
        Record(' ', {"North corner", "   12.50  ", "   17", "20130102", "T", " 1.250", "12.5"}),
        Record('*', {"Deleted", "         1", "    2", "20200101", "F", "     2", " 0.5"}),
        Record(' ', {"", "", "", "", "?", "", ""}),
        Record(' ', {"\tTabbed  \t", "     -0.25", "    0", "19991231", "Y", "3.5e-2", "-1.0"}),
    };
    ASSERT_EQ(Parse(DbfBytes(kFields, rows)), DbfReadResult::Ok);
    ASSERT_EQ(fields.Count(), 7);
    // Only N fields count as numbers: 0 without decimals, otherwise minus their number, so HEIGHT
    // with two gives -2. RATE is of type F and is treated as text in spite of its three decimals.
    const Int16 kinds[] = {1, -2, 0, 1, 1, 1, -1};
    const Int16 lengths[] = {20, 10, 5, 8, 1, 6, 4};
    for (Int32 f = 0; f < 7; ++f) {
        EXPECT_EQ(fields[f].kind, kinds[f]) << f;
        EXPECT_EQ(fields[f].length, lengths[f]) << f;
        EXPECT_FALSE(fields[f].selected);
    }
    EXPECT_EQ(fields[0].name.ToUniString().ToUtf8(), "NAME");
    EXPECT_EQ(fields[6].name.ToUniString().ToUtf8(),
              "ELEVATIONXY");  // 11 characters, no terminator
    ASSERT_EQ(table.Cells(), 4 * 7);
    // Each cell holds its own field's bytes and the zero, not the longest's.
    for (Int32 f = 0; f < 7; ++f) EXPECT_EQ(table.SlotSize(f), lengths[f] + 1) << f;
    EXPECT_EQ(info.rows, 4);
    EXPECT_EQ(info.rowsMissing, 0);

    // The blanks that pad a cell are gone on both sides, while the one inside the text stays.
    EXPECT_EQ(Cell(0, 0), "North corner");
    EXPECT_EQ(Cell(0, 1), "12.50");
    EXPECT_EQ(Cell(0, 2), "17");
    EXPECT_EQ(Cell(0, 3), "20130102");
    EXPECT_EQ(Cell(0, 4), "T");
    EXPECT_EQ(Cell(0, 5), "1.250");
    // The deleted row is a row like any other.
    EXPECT_EQ(Cell(1, 0), "Deleted");
    EXPECT_EQ(Cell(1, 2), "2");
    EXPECT_EQ(Cell(2, 0), "");
    EXPECT_EQ(Cell(2, 4), "?");
    // Only blanks are trimmed; the tabs belong to the value.
    EXPECT_EQ(Cell(3, 0), "\tTabbed  \t");
    EXPECT_EQ(Cell(3, 1), "-0.25");
    // Row 4 and field 7 are each one past the end.
    EXPECT_EQ(Cell(4, 0), "<none>");
    EXPECT_EQ(Cell(0, 7), "<none>");
}

TEST_F(DbaseReaderTest, ShortHeaderOrNoRecords)
{
    // A header of 32 bytes has neither descriptors nor an end mark. The two records of 3 bytes are
    // still counted, though they have no cells.
    ASSERT_EQ(Parse(DbfBytes({}, {" ab", " cd"}, 3, 32)), DbfReadResult::Ok);
    EXPECT_EQ(fields.Count(), 0);
    EXPECT_EQ(table.Cells(), 0);
    EXPECT_EQ(info.rows, 2);
    // Reading shows one progress phase, whose maximum is the number of records.
    ASSERT_EQ(host.Reports().Phases().size(), 1u);
    EXPECT_EQ(host.Reports().Phases()[0].text, "Please wait...");
    EXPECT_EQ(host.Reports().Phases()[0].maximum, 2);

    ASSERT_EQ(Parse(DbfBytes(kFields, {})), DbfReadResult::Ok);
    EXPECT_EQ(fields.Count(), 7);
    EXPECT_EQ(table.Cells(), 0);
}

// A table of many narrow cells beside a wide one lies in a few blocks,
// about its file's size, not in a buffer per cell of the widest field.
TEST_F(DbaseReaderTest, NarrowCellsTakeTheirOwnBytesInOneBlock)
{
    std::vector<Field> many = {{"WIDE", 'C', 254, 0}};
    for (int f = 0; f < 100; ++f) many.push_back({"F" + std::to_string(f), 'N', 1, 0});
    // The flag, 254 bytes for the wide field and 100 narrow ones make a record of 355 bytes.
    const std::string record = " wide" + std::string(250, ' ') + std::string(100, '7');
    const std::vector<std::string> records(500, record);
    // Counted before the read, so that only what the table itself needs is measured.
    const size_t handlesBefore = host.Mem().LiveHandles();
    ASSERT_EQ(Parse(DbfBytes(many, records)), DbfReadResult::Ok);
    EXPECT_EQ(table.Cells(), 500 * 101);
    // At most two handles may hold the data, and one more is allowed for each of the 101 names. A
    // handle per cell would come to 50,500.
    EXPECT_LE(host.Mem().LiveHandles() - handlesBefore, 2u + 101u);  // fields' names aside
    EXPECT_EQ(Cell(499, 0), "wide");
    EXPECT_EQ(Cell(499, 100), "7");
    EXPECT_EQ(Cell(500, 0), "<none>");
    EXPECT_EQ(Cell(0, 101), "<none>");
}

// Headers that do not fit the file or their own fields are refused and
// leave what the lists held; a file cut short keeps its whole rows.
TEST_F(DbaseReaderTest, BrokenHeadersAndShortFiles)
{
    const std::vector<Field> two = {{"A", 'C', 3, 0}, {"B", 'N', 2, 0}};
    const std::string row = " abc12";
    // The limits come from the two fields: the fixed header alone needs 32 bytes, so 20 are too
    // few, and a record needs 1 + 3 + 2 = 6 bytes, so 5 can't hold them.
    const struct {
        const char* name;
        std::string bytes;
    } broken[] = {
        {"a header cut short", DbfBytes(two, {row}).substr(0, 20)},
        {"a record length of 0", DbfBytes(two, {row}, 0)},
        {"a record shorter than its fields", DbfBytes(two, {row}, 5)},
        {"a header length beyond the file", WithHeaderLength(DbfBytes(two, {row}), 4000)},
        {"a field without bytes", DbfBytes({{"A", 'C', 0, 0}}, {" "}, 1)},
    };
    // A good table is read first, so that the loop can show it unchanged after each refusal.
    ASSERT_EQ(Parse(DbfBytes(two, {row})), DbfReadResult::Ok);
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), DbfReadResult::Broken);
        EXPECT_EQ(fields.Count(), 2);
        EXPECT_EQ(Cell(0, 0), "abc");
    }

    // The header takes 97 bytes and each record 6. Cutting at 97 + 12 + 3 leaves two whole records
    // and half of a third, which counts as missing. The huge count leaves more missing rows than
    // an Int32 can hold, so the number stops at INT32_MAX.
    const struct {
        const char* name;
        std::string bytes;
        Int32 rows;
        Int32 missing;
    } shortFiles[] = {
        {"a last record cut", DbfBytes(two, {row, row, row}).substr(0, 97 + 6 * 2 + 3), 2, 1},
        {"a huge record count", DbfBytes(two, {row}, -1, -1, 0xffffffffL), 1, INT32_MAX},
        {"records without the end mark", DbfBytes(two, {row, "*xyz34"}).substr(0, 97 + 12), 2, 0},
    };
    for (const auto& c : shortFiles) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Parse(c.bytes), DbfReadResult::Ok);
        EXPECT_EQ(info.rows, c.rows);
        EXPECT_EQ(info.rowsMissing, c.missing);
        EXPECT_EQ(table.Cells(), c.rows * 2);
        // Only the last case ends with the second record's "34"; in the others the last whole row
        // is a copy of the first.
        EXPECT_EQ(Cell(c.rows - 1, 1), c.rows == 2 && c.missing == 0 ? "34" : "12");
        EXPECT_EQ(Cell(c.rows, 0), "<none>");
    }
}

TEST_F(DbaseReaderTest, TableBesideTheShapefile)
{
    const std::string bytes = DbfBytes({{"ID", 'N', 4, 0}}, {"    7"});
    // The folder's name has a dot too, so only the extension of the file itself may be exchanged
    // for .dbf.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\survey\\lot.7\\parcels.dbf"), bytes));
    ASSERT_TRUE(ReadDbfFile(TQ_String("C:\\survey\\lot.7\\parcels.shp"), fields, table, &info));
    EXPECT_EQ(Cell(0, 0), "7");
    EXPECT_TRUE(host.UI().Alerts().empty());

    // No table beside the file, or a broken one: error 8, the lists as they were.
    ASSERT_TRUE(host.Files().PutFile(GS::UniString("C:\\survey\\bad.dbf"), bytes.substr(0, 10)));
    EXPECT_FALSE(ReadDbfFile(TQ_String("C:\\survey\\lot.7\\none.shp"), fields, table));
    EXPECT_FALSE(ReadDbfFile(TQ_String("C:\\survey\\bad.shp"), fields, table));
    // Both failed reads leave the value from the first table in place.
    EXPECT_EQ(Cell(0, 0), "7");
    ASSERT_EQ(host.UI().Alerts().size(), 2u);
    EXPECT_EQ(host.UI().Alerts()[1].largeText, "Error while reading the file.");
    // The broken file was opened before it was refused and must have been closed again.
    EXPECT_EQ(host.Files().OpenFileCount(), 0u);
}

TEST_F(DbaseReaderTest, SampleTables)
{
    // Each sample checks its size, its first field and one cell. The row and field are counted
    // from 0, so row 8 of boolean-property.dbf is the last of nine. AREA has three decimals and so
    // the kind -3.
    const struct {
        const char* file;
        Int32 rows;
        Int32 fieldCount;
        const char* firstName;
        Int16 firstKind;
        Int32 row;
        Int32 field;
        const char* value;
    } samples[] = {
        {"MethowSubBasin.dbf", 29, 7, "GridID", 0, 0, 4, "1053.340000"},
        {"boolean-property.dbf", 9, 1, "foo", 1, 8, 0, "f"},
        {"date-property.dbf", 3, 1, "date", 1, 0, 0, "20130102"},
        {"multipoint.dbf", 2, 1, "Id", 0, 0, 0, "101"},
        {"point_zm.dbf", 16, 1, "Id", 0, 0, 0, "100"},
        {"polygon.dbf", 474, 29, "AREA", -3, 0, 0, "215229.266"},
        {"polyline_zm.dbf", 2, 1, "Id", 0, 0, 0, "1111"},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.file);
        const std::string bytes = ReadData(std::string("shp/") + s.file);
        ASSERT_FALSE(bytes.empty());
        ASSERT_EQ(Parse(bytes), DbfReadResult::Ok);
        EXPECT_EQ(info.rows, s.rows);
        EXPECT_EQ(info.rowsMissing, 0);
        ASSERT_EQ(fields.Count(), s.fieldCount);
        EXPECT_EQ(fields[0].name.ToUniString().ToUtf8(), s.firstName);
        EXPECT_EQ(fields[0].kind, s.firstKind);
        EXPECT_EQ(table.Cells(), s.rows * s.fieldCount);
        EXPECT_EQ(Cell(s.row, s.field), s.value);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
