/*
 * Exercises the parameter list functions against record handles built in memory: name lookup, cell
 * access, resizing, list synchronisation and copying between lists. The fixture binds records to a
 * list, a test drives the list by name or through its last index, and most results are read back
 * straight from the handle, so the functions are not their own witness. Failures show in the
 * return value and in the list's status. Strings used under an armed allocation failure are made
 * before arming it, since the failure counts the next allocations. Teardown frees the records and
 * then looks for leaks.
 */
#include "foundation/TQ_ParamList.h"

#include <string>
#include <vector>

#include "HostFixture.h"
#include "ParamRecords.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

TQ_String Name(const char* text)
{
    return TQ_String(text);
}

template <typename T>
std::vector<T> Values(const TQ_List<T>& list)
{
    // The pointer range copies the items in list order into a vector, which the test macros can
    // compare and print. An empty list gives an empty vector.
    return std::vector<T>(list.Data(), list.Data() + list.Count());
}

template <typename T>
void Fill(TQ_List<T>& list, const std::vector<T>& values)
{
    // Index -1 appends, so the values follow whatever the list held before, in the order given.
    for (const T& value : values) list.Insert(value, -1);
}

class ParamListTest : public HostTest {
protected:
    // The records have to be freed before the leak check, or both handles would count as leaks.
    // The list members are still alive while this body runs. A list that a test did not bind
    // passes its initial handle, which FreeParamRecords has to accept.
    ~ParamListTest() override
    {
        FreeParamRecords(list.handle);
        FreeParamRecords(other.handle);
        ExpectNoLeaks();
    }

    // Build makes a fresh handle that replaces the target's old one without freeing it, so bind a
    // list once per test. The count is read back from the handle, which keeps the two in step; a
    // test that wants them to disagree changes count afterwards.
    void Bind(TQ_ParamList& target, const ParamRecords& records)
    {
        target.handle = records.Build();
        target.count = UInt32(ParamRecordCount(target.handle));
        target.caseSensitive = true;
    }

    // Records 0..6: a scalar, a text, a 3 x 2 numeric array, a 2 x 2 text
    // array, a 2 x 3 numeric array, a 4-text array and a text scalar.
    void BindStandard()
    {
        // Two features of these records carry many checks. Each cell of grid holds its own linear
        // index, so row 2, column 1 of two columns holds 2 * 2 + 1 = 5. The names label and Label
        // differ by case alone and sit at indexes 1 and 6, which shows both exact matching and the
        // first-match rule.
        Bind(list, ParamRecords()
                       .Number("A", 1.5, APIParT_Length)
                       .Text("label", u"abc")
                       .Numbers("grid", 3, 2, {0, 1, 2, 3, 4, 5})
                       .Texts("names", 2, 2, {u"a", u"bb", u"", u"dddd"})
                       .Numbers("wide", 2, 3, {1.5, -2.9, 70000, 3, 4, 5})
                       .Texts("four", 4, 1, {u"one", u"two", u"three", u"four"})
                       .Text("Label", u"other"));
    }

    TQ_ParamList list;
    // Bound by the copy tests; elsewhere it keeps its initial handle until teardown.
    TQ_ParamList other;
};

TEST_F(ParamListTest, LookupByNameAndLastIndex)
{
    BindStandard();
    EXPECT_EQ(ParamListFindIndex(list, Name("grid")), 2);
    EXPECT_EQ(list.lastIndex, -1) << "the lookup does not store";
    EXPECT_EQ(ParamListFindIndex(list, Name("Label")), 6) << "names match with case";
    EXPECT_EQ(ParamListFindIndex(list, Name("GRID")), -1);
    EXPECT_EQ(list.status, TQ_ParamNotFound);

    list.caseSensitive = false;
    EXPECT_EQ(ParamListFindIndex(list, Name("GRID")), 2);
    EXPECT_EQ(ParamListFindIndex(list, Name("Label")), 1) << "the first match wins";
    EXPECT_EQ(ParamListFindIndex(list, Name("gri")), -1) << "whole names only";

    // A null name stands for the last index.
    EXPECT_EQ(ParamListFindIndex(list, TQ_String()), -1);
    // The last index starts at -1, so a null name has nothing to stand for and gets a status of
    // its own, not the one for an unknown name.
    EXPECT_EQ(list.status, TQ_ParamLastIndexOutOfRange);
    // ParamListSelect looks up the name as ParamListFindIndex does and also stores the result in
    // lastIndex, which the null name then resolves to.
    EXPECT_EQ(ParamListSelect(list, "wide"), 4);
    EXPECT_EQ(list.lastIndex, 4);
    EXPECT_EQ(list.status, TQ_ParamOk);
    EXPECT_EQ(ParamListFindIndex(list, TQ_String()), 4);
    // Seven records have the indexes 0 to 6, so 7 is the first value past the end.
    list.lastIndex = 7;
    EXPECT_EQ(ParamListSelect(list, nullptr), -1);
    EXPECT_EQ(list.status, TQ_ParamLastIndexOutOfRange);

    // A failed selection forgets the last index, so a null name cannot reach a stale parameter.
    EXPECT_EQ(ParamListSelect(list, "grid"), 2);
    EXPECT_EQ(ParamListSelect(list, "missing"), -1);
    EXPECT_EQ(list.lastIndex, -1);

    // An empty list has its own status, so a caller can tell it from a list that merely lacks the
    // name.
    TQ_ParamList empty;
    EXPECT_EQ(ParamListSelect(empty, "A"), -1);
    EXPECT_EQ(empty.status, TQ_ParamEmptyList);
}

TEST_F(ParamListTest, CountNeverReachesPastTheHandle)
{
    BindStandard();
    // The handle holds 7 records while count claims 100. The search for a missing name has to stop
    // after record 6, and index 7 has to give a null record although it would pass a check against
    // count.
    list.count = 100;
    EXPECT_EQ(ParamListSelect(list, "missing"), -1);
    EXPECT_EQ(list.status, TQ_ParamNotFound);
    EXPECT_EQ(ParamListRecord(list, 7), nullptr);
    // 50 lies below the claimed 100 but past the 7 records, so the last index is judged by the
    // handle too.
    list.lastIndex = 50;
    EXPECT_EQ(ParamListSelect(list, nullptr), -1);
    EXPECT_EQ(list.status, TQ_ParamLastIndexOutOfRange);
    list.count = 7;
}

TEST_F(ParamListTest, CellAddressing)
{
    BindStandard();
    struct Case {
        Int32 row;
        Int32 column;
        Int32 linear;  // -1: out of range
    };
    // The grid has 3 rows and 2 columns, and a cell's linear index is row * 2 + column. Column -1
    // switches to linear addressing, where the row is itself the index: {5, -1} is the last cell
    // and {6, -1} is out. {0, 2} would compute to cell 2, which exists, but is refused because
    // each coordinate is checked against its own dimension.
    const Case cases[] = {{0, 0, 0},   {2, 1, 5},  {1, 0, 2},  {3, 0, -1},  {0, 2, -1},
                          {-1, 0, -1}, {5, -1, 5}, {0, -1, 0}, {6, -1, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.column << ")");
        const double value = ParamListGetCell(list, "grid", c.row, c.column);
        if (c.linear < 0) {
            // Cell 0 holds 0 as well, so the returned 0.0 does not prove a failure; the status
            // does.
            EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
            EXPECT_EQ(value, 0.0);
            EXPECT_EQ(SetNumericArrayCell(list, "grid", c.row, c.column, 9.0), -1);
        } else {
            EXPECT_EQ(list.status, TQ_ParamOk);
            EXPECT_EQ(value, double(c.linear));
            // A successful write returns the record's index, 2. It goes by row and column and the
            // next read by linear index through the last index, so the two forms check each other:
            // for {2, 1} the write stores 15 and the read asks for cell 5. The old value is then
            // put back for the next case.
            EXPECT_EQ(SetNumericArrayCell(list, "grid", c.row, c.column, 10.0 + c.linear), 2);
            EXPECT_EQ(ParamListGetCell(list, nullptr, c.linear, -1), 10.0 + c.linear);
            SetNumericArrayCell(list, nullptr, c.linear, -1, c.linear);
        }
    }
    // The unchanged grid shows that no refused write landed in a neighbouring cell.
    EXPECT_EQ(ParamNumbers(list.handle, 2), (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

TEST_F(ParamListTest, CellsOfTheWrongKind)
{
    BindStandard();
    // A number, a text and a text array: the numeric cell functions take none of them, and report
    // it by 0.0 for a read and -1 for a write.
    for (const char* name : {"A", "label", "names"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ParamListGetCell(list, name, 0, 0), 0.0);
        EXPECT_EQ(list.status, TQ_ParamWrongType);
        EXPECT_EQ(SetNumericArrayCell(list, name, 0, 0, 1.0), -1);
        EXPECT_EQ(list.status, TQ_ParamWrongType);
    }
    // The text functions refuse a numeric array and also a text scalar, although the scalar does
    // hold text.
    EXPECT_TRUE(ParamListGetTextCell(list, Name("grid"), 0, 0).IsNull());
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_TRUE(ParamListGetTextCell(list, Name("label"), 0, 0).IsNull());
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_EQ(ParamListSetTextCell(list, Name("grid"), 0, 0, Name("x")), -1);
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_EQ(ParamListGetCell(list, "missing", 0, 0), 0.0);
    EXPECT_EQ(list.status, TQ_ParamNotFound);
}

TEST_F(ParamListTest, ShortCellHandlesAreNotOverrun)
{
    // Placed objects' parameters can disagree with their own dimensions.
    using namespace std::string_literals;
    // Three records claim more cells than they hold: short claims 6 and has 4, fewTexts claims 4
    // and has 2, noCells claims 4 and has none. In unended the second text lacks its terminator;
    // the s suffix keeps the terminator inside the literal, where a u16string made from a plain
    // literal would stop.
    Bind(list, ParamRecords()
                   .Numbers("short", 3, 2, {1, 2, 3, 4})
                   .Texts("fewTexts", 2, 2, {u"a", u"b"})
                   .RawTexts("unended", 1, 2, u"ab\0cd"s)
                   .Numbers("negative", -2, -3, {})
                   .Numbers("noCells", 2, 2, {}));

    // (1, 1) is linear 1 * 2 + 1 = 3, the last number stored. (2, 0) is linear 4, inside the 3 x 2
    // dimensions but past the stored numbers, so the dimensions alone must not decide.
    EXPECT_EQ(ParamListGetCell(list, "short", 1, 1), 4.0);
    EXPECT_EQ(ParamListGetCell(list, "short", 2, 0), 0.0);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(SetNumericArrayCell(list, "short", 5, -1, 1.0), -1);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    EXPECT_EQ(UnitsOf(ParamListGetTextCell(list, Name("fewTexts"), 0, 1)), u"b");
    // (1, 0) asks for the third of two texts, so a text cell has to be located within the handle's
    // size as well.
    EXPECT_TRUE(ParamListGetTextCell(list, Name("fewTexts"), 1, 0).IsNull());
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(ParamListSetTextCell(list, Name("fewTexts"), 1, 1, Name("x")), -1);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    // A last text without its terminator ends with the handle.
    EXPECT_EQ(UnitsOf(ParamListGetTextCell(list, Name("unended"), 0, 1)), u"cd");
    // The write also supplies the missing terminator: ab and xyz with one unit after each make 3 +
    // 4 = 7 units of 2 bytes.
    EXPECT_EQ(ParamListSetTextCell(list, Name("unended"), 0, 1, Name("xyz")), 2);
    EXPECT_EQ(ParamTexts(list.handle, 2), (std::vector<std::u16string>{u"ab", u"xyz"}));
    EXPECT_EQ(BMGetHandleSize(ParamRecord(list.handle, 2).value.array), GSSize(7 * 2));

    // Both dimensions negative multiply to a positive count, yet hold no cell.
    EXPECT_EQ(ParamListGetCell(list, "negative", 5, -1), 0.0);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(ParamListGetCell(list, "noCells", 0, 0), 0.0);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    TQ_List<double> values;
    Int32 rows = 0, columns = 0;
    // A read stops at the first cell it cannot give, returns false and keeps what it has added so
    // far. Here cells 0 to 3 arrive and cell 4 fails.
    EXPECT_FALSE(ParamListSyncArrayDouble(list, values, rows, columns, Name("short"), 0));
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(Values(values), (std::vector<double>{1, 2, 3, 4}));
    TQ_List<TQ_String> texts;
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("fewTexts"), 0));
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(texts.Count(), 2);

    // Resizing a damaged array gives exactly the cells asked for.
    EXPECT_EQ(ParamListResizeArrayByName(list, "short", 3, 3, false), 0);
    EXPECT_EQ(ParamNumbers(list.handle, 0), (std::vector<double>{1, 2, 3, 4, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ParamListResizeArray(list, Name("fewTexts"), 3, 1, false), 1);
    EXPECT_EQ(ParamTexts(list.handle, 1), (std::vector<std::u16string>{u"a", u"b", u""}));
}

TEST_F(ParamListTest, TextCells)
{
    BindStandard();
    EXPECT_EQ(UnitsOf(ParamListGetTextCell(list, Name("names"), 0, 1)), u"bb");
    // An empty cell comes back as a text of length 0 that is not null, because null is kept for
    // failures.
    const TQ_String empty = ParamListGetTextCell(list, Name("names"), 1, 0);
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(empty.Length(), 0u);
    // The null name resolves to the index left by the lookup of names, and linear cell 3 is its
    // (1, 1).
    EXPECT_EQ(UnitsOf(ParamListGetTextCell(list, TQ_String(), 3, -1)), u"dddd");
    EXPECT_TRUE(ParamListGetTextCell(list, TQ_String(), 2, 0).IsNull());
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    // Every length change leaves the other cells as they were.
    struct Case {
        Int32 row;
        Int32 column;
        std::u16string text;
        std::vector<std::u16string> after;
    };
    // The cases run on one array, each starting from the texts the one before left. The texts lie
    // one after another with their terminators, so a new length moves what follows: replacing a by
    // longer shifts the later ones by 5 units. The last case reaches cell 1 by linear index and
    // writes units outside ASCII.
    const Case cases[] = {
        {0, 1, u"xy", {u"a", u"xy", u"", u"dddd"}},           // same length, in place
        {0, 0, u"longer", {u"longer", u"xy", u"", u"dddd"}},  // first cell grows
        {1, 0, u"mid", {u"longer", u"xy", u"mid", u"dddd"}},  // empty cell filled
        {1, 1, u"", {u"longer", u"xy", u"mid", u""}},         // last cell emptied
        {1, -1, u"\u00e6\u00f8\u00e5", {u"longer", u"\u00e6\u00f8\u00e5", u"mid", u""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParamListSetTextCell(list, Name("names"), c.row, c.column, TextOfUnits(c.text)),
                  3);
        EXPECT_EQ(list.status, TQ_ParamOk);
        EXPECT_EQ(ParamTexts(list.handle, 3), c.after);
    }

    // A null text is no value to store and is refused, unlike the empty text that the table
    // writes.
    EXPECT_EQ(ParamListSetTextCell(list, Name("names"), 0, 0, TQ_String()), -1);
    EXPECT_EQ(list.status, TQ_ParamNoText);
    EXPECT_EQ(ParamListSetTextCell(list, Name("names"), 2, 0, Name("x")), -1);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    const TQ_String names = Name("names");
    const TQ_String longer = Name("again longer");
    host.Mem().FailNthAllocation(1);  // the new cell handle
    EXPECT_EQ(ParamListSetTextCell(list, names, 0, 0, longer), -1);
    EXPECT_EQ(list.status, TQ_ParamMemoryError);
    // The allocation has to fail before the old cells are given up, so they are still complete.
    EXPECT_EQ(ParamTexts(list.handle, 3),
              (std::vector<std::u16string>{u"longer", u"\u00e6\u00f8\u00e5", u"mid", u""}));
}

TEST_F(ParamListTest, ResizeNumericArrays)
{
    BindStandard();
    // Without clearing, the cells keep their linear order.
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 3, 2, false), 4);
    EXPECT_EQ(ParamRecord(list.handle, 4).dim1, 3);
    EXPECT_EQ(ParamRecord(list.handle, 4).dim2, 2);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{1.5, -2.9, 70000, 3, 4, 5}));
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 2, 4, false), 4);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{1.5, -2.9, 70000, 3, 4, 5, 0, 0}));
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 1, 2, false), 4);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{1.5, -2.9}));
    // Growing again shows no stale value.
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 2, 2, false), 4);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{1.5, -2.9, 0, 0}));

    // Unchanged dimensions keep the very handle.
    GSHandle before = ParamRecord(list.handle, 4).value.array;
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 2, 2, false), 4);
    EXPECT_EQ(ParamRecord(list.handle, 4).value.array, before);

    // Equal dimensions must not skip the clearing.
    EXPECT_EQ(ParamListResizeArray(list, Name("wide"), 2, 2, true), 4);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{0, 0, 0, 0}));
}

TEST_F(ParamListTest, ResizeFailures)
{
    BindStandard();
    struct Case {
        const char* name;
        Int32 rows;
        Int32 columns;
        Int32 status;
    };
    // 1 << 20 by 1 << 20 is 2^40 cells, a product that 32 bits would wrap to 0. It has to end as a
    // memory error and not as a tiny array.
    const Case cases[] = {
        {"grid", 0, 2, TQ_ParamBadDimensions}, {"grid", 2, -1, TQ_ParamBadDimensions},
        {"A", 2, 2, TQ_ParamWrongType},        {"label", 1, 1, TQ_ParamWrongType},
        {"missing", 1, 1, TQ_ParamNotFound},   {"grid", 1 << 20, 1 << 20, TQ_ParamMemoryError}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set to ok first, so the status compared below comes from this call.
        list.status = TQ_ParamOk;
        EXPECT_EQ(ParamListResizeArrayByName(list, c.name, c.rows, c.columns, false), -1);
        EXPECT_EQ(list.status, c.status);
    }
    EXPECT_EQ(ParamRecord(list.handle, 2).dim1, 3);

    const TQ_String four = Name("four");
    const TQ_String grid = Name("grid");
    // Clearing does not need the old cells, yet a failure must leave them in place in that mode
    // too. The failure is armed again before each call so that each one meets it.
    for (bool clear : {false, true}) {
        host.Mem().FailNthAllocation(1);  // the cells
        EXPECT_EQ(ParamListResizeArray(list, four, 2, 1, clear), -1);
        EXPECT_EQ(list.status, TQ_ParamMemoryError);
        host.Mem().FailNthAllocation(1);
        EXPECT_EQ(ParamListResizeArray(list, grid, 4, 2, clear), -1);
        EXPECT_EQ(list.status, TQ_ParamMemoryError);
    }
    EXPECT_EQ(ParamRecord(list.handle, 2).dim1, 3);
    EXPECT_EQ(ParamNumbers(list.handle, 2), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ParamTexts(list.handle, 5).size(), 4u);
}

TEST_F(ParamListTest, ResizeTextArrays)
{
    BindStandard();
    // Texts beyond the new cell count are cut off, and growing again adds empty texts, so three
    // and four do not come back.
    EXPECT_EQ(ParamListResizeArray(list, Name("four"), 2, 1, false), 5);
    EXPECT_EQ(ParamTexts(list.handle, 5), (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(ParamListResizeArray(list, Name("four"), 3, 2, false), 5);
    EXPECT_EQ(ParamTexts(list.handle, 5),
              (std::vector<std::u16string>{u"one", u"two", u"", u"", u"", u""}));
    // one and two take 4 units each with their terminators and the four empty texts take 1 each:
    // 12 units of 2 bytes, with no slack.
    EXPECT_EQ(BMGetHandleSize(ParamRecord(list.handle, 5).value.array), GSSize((4 + 4 + 4) * 2));
    EXPECT_EQ(ParamListResizeArray(list, Name("four"), 1, 3, true), 5);
    EXPECT_EQ(BMGetHandleSize(ParamRecord(list.handle, 5).value.array), GSSize(3 * 2));
    EXPECT_EQ(ParamTexts(list.handle, 5), (std::vector<std::u16string>{u"", u"", u""}));
}

TEST_F(ParamListTest, ReadSynchronisersConvertCells)
{
    BindStandard();
    Int32 rows = 0, columns = 0;

    TQ_List<double> doubles;
    // Four values are in the list beforehand and the 6 cells go after them, which makes 10 and
    // puts the first cell at index 4. Mode 0 reads from the parameter into the list and also sets
    // the dimensions and the last index.
    Fill(doubles, {9.0, 9.0, 9.0, 9.0});
    EXPECT_TRUE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("wide"), 0));
    EXPECT_EQ(doubles.Count(), 10) << "the list is not emptied first";
    EXPECT_EQ(doubles[4], 1.5);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(list.lastIndex, 4);

    TQ_List<Int32> longs;
    EXPECT_TRUE(ParamListSyncArrayLong(list, longs, rows, columns, "wide", 0));
    // The conversion drops the fraction toward zero, so -2.9 gives -2 and not -3.
    EXPECT_EQ(Values(longs), (std::vector<Int32>{1, -2, 70000, 3, 4, 5}));

    TQ_List<Int16> shorts;
    EXPECT_TRUE(ParamListSyncArrayShort(list, shorts, rows, columns, "wide", 0));
    // 70000 does not fit 16 bits and keeps its low half: 70000 - 65536 = 4464.
    EXPECT_EQ(Values(shorts), (std::vector<Int16>{1, -2, 4464, 3, 4, 5}));

    TQ_List<Int32> narrowed;
    SetNumericArrayCell(list, "wide", 1, 0, 40000);  // 16 bits read it as negative
    SetNumericArrayCell(list, "wide", 1, 1, 1e12);   // saturates rather than overflowing
    SetNumericArrayCell(list, "wide", 1, 2, -1e12);
    EXPECT_TRUE(ParamListSyncArrayInt16In32(list, narrowed, rows, columns, "wide", 0));
    // A number is first limited to 32 bits and then cut to its low 16, read as signed. 40000
    // becomes -25536; 1e12 stops at 0x7FFFFFFF, whose low half 0xFFFF reads as -1; -1e12 stops at
    // 0x80000000, whose low half is 0.
    EXPECT_EQ(Values(narrowed), (std::vector<Int32>{1, -2, 4464, 40000 - 65536, -1, 0}));
    // Emptied because a read appends; the new values would otherwise start at index 6.
    longs.Clear();
    EXPECT_TRUE(ParamListSyncArrayLong(list, longs, rows, columns, "wide", 0));
    EXPECT_EQ(longs[4], 2147483647);
    EXPECT_EQ(longs[5], -2147483647 - 1);

    TQ_List<TQ_String> texts;
    EXPECT_TRUE(ParamListSyncTextArray(list, texts, rows, columns, Name("names"), 0));
    ASSERT_EQ(texts.Count(), 4);
    EXPECT_EQ(UnitsOf(texts[1]), u"bb");
    EXPECT_FALSE(texts[2].IsNull());
    EXPECT_EQ(UnitsOf(texts[3]), u"dddd");
}

TEST_F(ParamListTest, ReadSynchronisersRefuse)
{
    BindStandard();
    Int32 rows = 0, columns = 0;
    TQ_List<double> doubles;

    // A text array gives its dimensions, then fails at its first cell.
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("names"), 0));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(doubles.Count(), 0);

    rows = columns = 7;
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("A"), 0));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_EQ(rows, 7) << "a scalar gives no dimensions";

    TQ_List<TQ_String> texts;
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("grid"), 0));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("label"), 0));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("missing"), 0));
    EXPECT_EQ(list.status, TQ_ParamNotFound);

    list.status = TQ_ParamOk;
    // Mode 0 reads and mode 1 writes. 2 is neither, so both calls return false although names and
    // types match.
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("grid"), 2));
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("names"), 2));
    EXPECT_EQ(doubles.Count(), 0);
}

TEST_F(ParamListTest, WriteSynchronisers)
{
    BindStandard();
    TQ_List<double> doubles;
    // Seven values for a 3 x 2 array: the first 6 are written and the seventh is ignored. The
    // array takes the dimensions passed in, so wide turns from 2 x 3 into 3 x 2.
    Fill(doubles, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0});
    Int32 rows = 3, columns = 2;
    EXPECT_TRUE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("wide"), 1));
    EXPECT_EQ(ParamRecord(list.handle, 4).dim1, 3);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{1, 2, 3, 4, 5, 6}));

    TQ_List<Int16> shorts;
    Fill<Int16>(shorts, {-5, 7});
    rows = 1;
    EXPECT_TRUE(ParamListSyncArrayShort(list, shorts, rows, columns, "wide", 1));
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{-5, 7}));

    TQ_List<Int32> longs;
    Fill<Int32>(longs, {100000, -3});
    EXPECT_TRUE(ParamListSyncArrayLong(list, longs, rows, columns, "wide", 1));
    // 100000 arrives whole in grid, so the variant that narrows to 16 bits on reading does not
    // narrow on writing.
    EXPECT_TRUE(ParamListSyncArrayInt16In32(list, longs, rows, columns, "grid", 1));
    EXPECT_EQ(ParamNumbers(list.handle, 2), (std::vector<double>{100000, -3}));

    // An empty list makes a 1 x 1 array of 0.
    TQ_List<double> none;
    EXPECT_TRUE(ParamListSyncArrayDouble(list, none, rows, columns, Name("wide"), 1));
    EXPECT_EQ(ParamRecord(list.handle, 4).dim1, 1);
    EXPECT_EQ(ParamRecord(list.handle, 4).dim2, 1);
    EXPECT_EQ(ParamNumbers(list.handle, 4), (std::vector<double>{0}));

    TQ_List<TQ_String> texts;
    texts.Insert(Name("first"), -1);
    // Empty but not null, because a null text would end the write.
    texts.Insert(TextOfUnits(u""), -1);
    texts.Insert(Name("third"), -1);
    rows = 3;
    columns = 1;
    EXPECT_TRUE(ParamListSyncTextArray(list, texts, rows, columns, Name("four"), 1));
    EXPECT_EQ(ParamRecord(list.handle, 5).dim1, 3);
    EXPECT_EQ(ParamTexts(list.handle, 5), (std::vector<std::u16string>{u"first", u"", u"third"}));
    TQ_List<TQ_String> back;
    // Read back through the same function to show that the empty text in the middle does not shift
    // the third.
    EXPECT_TRUE(ParamListSyncTextArray(list, back, rows, columns, Name("four"), 0));
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(UnitsOf(back[2]), u"third");

    TQ_List<TQ_String> noTexts;
    // Without texts the array shrinks to a single empty one, although 3 x 1 is passed.
    EXPECT_TRUE(ParamListSyncTextArray(list, noTexts, rows, columns, Name("four"), 1));
    EXPECT_EQ(ParamTexts(list.handle, 5), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(ParamRecord(list.handle, 5).dim1, 1);
}

TEST_F(ParamListTest, WriteSynchronisersRefuseWithoutChanging)
{
    BindStandard();
    const std::vector<double> grid{0, 1, 2, 3, 4, 5};

    // Fewer values than cells: nothing is read past the list, nothing changes.
    TQ_List<double> doubles;
    // Three values cannot fill 2 x 2 cells. The count has to be checked before the resize, or the
    // grid would no longer be 3 x 2 at the end.
    Fill(doubles, {1.0, 2.0, 3.0});
    Int32 rows = 2, columns = 2;
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("grid"), 1));
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    TQ_List<TQ_String> texts;
    texts.Insert(Name("only"), -1);
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("names"), 1));
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);

    // The other kind of array is refused before its cells are wiped.
    rows = 1;
    columns = 1;
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("names"), 1));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    TQ_List<double> none;
    // An empty list would otherwise turn the array into a single cell, so the type check has to
    // come first.
    EXPECT_FALSE(ParamListSyncArrayDouble(list, none, rows, columns, Name("names"), 1));
    EXPECT_FALSE(ParamListSyncTextArray(list, texts, rows, columns, Name("grid"), 1));
    EXPECT_EQ(list.status, TQ_ParamWrongType);

    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("A"), 1));
    EXPECT_EQ(list.status, TQ_ParamWrongType);
    rows = 0;
    EXPECT_FALSE(ParamListSyncArrayDouble(list, doubles, rows, columns, Name("grid"), 1));
    EXPECT_EQ(list.status, TQ_ParamBadDimensions);

    EXPECT_EQ(ParamNumbers(list.handle, 2), grid);
    EXPECT_EQ(ParamRecord(list.handle, 2).dim1, 3);
    EXPECT_EQ(ParamTexts(list.handle, 3), (std::vector<std::u16string>{u"a", u"bb", u"", u"dddd"}));

    // A null text ends the run as a failing cell does: the cells before it are written.
    TQ_List<TQ_String> withNull;
    withNull.Insert(Name("x"), -1);
    withNull.Insert(TQ_String(), -1);
    withNull.Insert(Name("z"), -1);
    rows = 3;
    columns = 1;
    EXPECT_FALSE(ParamListSyncTextArray(list, withNull, rows, columns, Name("four"), 1));
    EXPECT_EQ(list.status, TQ_ParamNoText);
    // The resize has already happened when the null is met: the old text two is gone, and the
    // cells from the null on are empty.
    EXPECT_EQ(ParamTexts(list.handle, 5), (std::vector<std::u16string>{u"x", u"", u""}));
}

TEST_F(ParamListTest, CopyValues)
{
    BindStandard();
    Bind(other, ParamRecords()
                    .Number("size", 0.0, APIParT_Length)
                    .Text("caption", u"old")
                    .Numbers("column", 3, 1, {7, 8, 9})
                    .Texts("tags", 3, 1, {u"p", u"q", u"r"})
                    .Numbers("square", 2, 2, {1, 2, 3, 4})
                    .Texts("pair", 1, 2, {u"s", u"t"}));

    // Scalars.
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("A"), Name("size"), false, false));
    EXPECT_EQ(ParamRecord(other.handle, 0).value.real, 1.5);
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("label"), Name("caption"), false, false));
    EXPECT_EQ(ParamText(other.handle, 1), u"abc");

    // A 2 x 2 array into a 3 x 1 one: partly, three cells and the 3 x 1 kept.
    EXPECT_TRUE(ParamListCopyValue(other, other, Name("square"), Name("column"), false, true));
    EXPECT_EQ(ParamNumbers(other.handle, 2), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(ParamRecord(other.handle, 2).dim1, 3);
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("names"), Name("tags"), false, true));
    EXPECT_EQ(ParamTexts(other.handle, 3), (std::vector<std::u16string>{u"a", u"bb", u""}));
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("names"), Name("pair"), false, true));
    EXPECT_EQ(ParamTexts(other.handle, 5), (std::vector<std::u16string>{u"a", u"bb"}));
    // The shorter source fills the first 2 of 4 cells and leaves the rest as they were.
    EXPECT_TRUE(ParamListCopyValue(other, list, Name("pair"), Name("names"), false, true));
    EXPECT_EQ(ParamTexts(list.handle, 3), (std::vector<std::u16string>{u"a", u"bb", u"", u"dddd"}));

    // Wholly: the destination takes the source's cells and dimensions.
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("grid"), Name("column"), false, false));
    EXPECT_EQ(ParamRecord(other.handle, 2).dim1, 3);
    EXPECT_EQ(ParamRecord(other.handle, 2).dim2, 2);
    EXPECT_EQ(ParamNumbers(other.handle, 2), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    // The destination gets its own handle. A shared one would be freed twice in teardown, and a
    // write through one list would show in the other.
    EXPECT_NE(ParamRecord(other.handle, 2).value.array, ParamRecord(list.handle, 2).value.array);
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("four"), Name("tags"), false, false));
    EXPECT_EQ(ParamRecord(other.handle, 3).dim1, 4);
    EXPECT_EQ(ParamTexts(other.handle, 3),
              (std::vector<std::u16string>{u"one", u"two", u"three", u"four"}));
}

TEST_F(ParamListTest, CopyValueRefusals)
{
    BindStandard();
    Bind(other,
         ParamRecords().Number("size", 0.0, APIParT_RealNum).Numbers("square", 2, 2, {1, 2, 3, 4}));
    struct Case {
        const char* source;
        const char* destination;
        bool sameDimensions;
    };
    // In the third row both are numeric arrays, 3 x 2 and 2 x 2, and the flag for equal dimensions
    // is what stops the copy.
    const Case cases[] = {{"A", "size", false},        // type codes differ
                          {"grid", "size", false},     // array into scalar
                          {"grid", "square", true},    // dimensions differ
                          {"names", "square", false},  // text into numeric
                          {"missing", "square", false}, {"grid", "missing", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_FALSE(ParamListCopyValue(list, other, Name(c.source), Name(c.destination),
                                        c.sameDimensions, false));
    }
    EXPECT_EQ(ParamNumbers(other.handle, 1), (std::vector<double>{1, 2, 3, 4}));

    // A marker: the failure and the later success both change the source list's status and must
    // leave this one.
    other.status = TQ_ParamNotFound;
    const TQ_String grid = Name("grid");
    const TQ_String square = Name("square");
    host.Mem().FailNthAllocation(1);  // the copied cells
    EXPECT_FALSE(ParamListCopyValue(list, other, grid, square, false, false));
    EXPECT_EQ(list.status, TQ_ParamMemoryError);
    EXPECT_TRUE(ParamListCopyValue(list, other, Name("wide"), Name("square"), false, true));
    EXPECT_EQ(list.status, TQ_ParamOk);
    EXPECT_EQ(other.status, TQ_ParamNotFound) << "the destination's status is not touched";
}

TEST_F(ParamListTest, StatusClearsOnlyWithTheResetFlag)
{
    BindStandard();
    // Without the reset flag a success does not clear an earlier failure, so one look after a run
    // of calls still shows it.
    list.resetStatus = false;
    EXPECT_EQ(ParamListGetCell(list, "grid", 9, 9), 0.0);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange);
    EXPECT_EQ(ParamListGetCell(list, "grid", 1, 1), 3.0);
    EXPECT_EQ(list.status, TQ_ParamCellOutOfRange) << "a success leaves the old status";
    list.resetStatus = true;
    EXPECT_EQ(ParamListGetCell(list, "grid", 1, 1), 3.0);
    EXPECT_EQ(list.status, TQ_ParamOk);
}

TEST_F(ParamListTest, EveryAllocationFailureIsReported)
{
    BindStandard();
    const TQ_String four = Name("four");
    const TQ_String names = Name("names");
    TQ_List<TQ_String> written;
    written.Insert(Name("long enough"), -1);
    written.Insert(Name("b"), -1);
    // The failing allocation moves on by one each round. A read that needs fewer than nth
    // allocations succeeds, so the status is checked after a false return and not in each round.
    for (int nth = 1; nth <= 8; ++nth) {
        SCOPED_TRACE(nth);
        TQ_List<TQ_String> texts;
        Int32 rows = 0, columns = 0;
        host.Mem().FailNthAllocation(nth);
        if (!ParamListSyncTextArray(list, texts, rows, columns, four, 0)) {
            EXPECT_EQ(list.status, TQ_ParamMemoryError);
        }
        // Texts that did reach the list must be whole: a failed allocation may not show up as a
        // null item.
        for (Int32 i = 0; i < texts.Count(); ++i) EXPECT_FALSE(texts[i].IsNull()) << i;
        // Disarms a failure this round did not reach; it would otherwise strike in later code.
        host.Mem().FailNthAllocation(0);
    }
    Int32 rows = 2, columns = 1;
    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(ParamListSyncTextArray(list, written, rows, columns, names, 1));
    EXPECT_EQ(list.status, TQ_ParamMemoryError);
    // The write asked for 2 x 1 and has to fail before the old cells and dimensions are touched.
    EXPECT_EQ(ParamTexts(list.handle, 3), (std::vector<std::u16string>{u"a", u"bb", u"", u"dddd"}));
    EXPECT_EQ(ParamRecord(list.handle, 3).dim1, 2);
    EXPECT_EQ(ParamRecord(list.handle, 3).dim2, 2);
}

}  // namespace

}  // namespace LV_TEST_UNIT
