/*
 * Tests the views that give access to host parameter records through a table index or a name. An
 * index is first turned into a name by the view's table, the name is looked up among the bound
 * records, and the value is then converted and copied in the direction the mode asks for. The
 * outcome is kept in paramList: status tells why an access failed, and lastIndex remembers the
 * record found last, which a null name refers to. The tests write to and inspect the records
 * directly, so reads and writes are checked apart from each other.
 */
#include "params/BaseLP.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "ParamRecords.h"
#include "TextUnits.h"
#include "params/PrefsLP.h"

namespace LV_TEST_UNIT {

namespace {

using namespace std::string_literals;

TQ_String Name(const char* text)
{
    return TQ_String(text);
}

// A view whose own table maps indices 50 to 56 to the test part's names.
class TestLP : public BaseIDLP {
public:
    const char* GetParamName(Int32 index) override
    {
        // Names for 50 to 56 in order. "number" and "Number" differ only in case, and the records
        // contain just the first, which makes 56 the probe for exact matching.
        static const char* const names[] = {"number", "label", "grid",  "names",
                                            "empty",  "huge",  "Number"};
        if (index >= 50 && index <= 56) return names[index - 50];
        // Other indices go to the shared table, so 3 still means IDresult in this view.
        return BaseIDLP::GetParamName(index);
    }
};

class BaseLPTest : public HostTest {
protected:
    BaseLPTest()
    {
        // The tests address records by their position in this chain: A is 0, number 1, label 2,
        // grid 3, names 4, empty 5, huge 6 and IDresult 7. These are not table indices, as 50
        // leads to record 1. A record added in the middle shifts every later check.
        handle = ParamRecords()
                     .Number("A", 1.0, APIParT_Length)
                     .Number("number", 2.9)
                     .Text("label", u"abc")
                     .Numbers("grid", 2, 2, {1.9, -2.9, 70000, 3})
                     .Texts("names", 1, 2, {u"x", u"yy"})
                     .Text("empty", u"")
                     .Number("huge", 3e9)
                     .Number("IDresult", 17, APIParT_Integer)
                     .Build();
        view.Bind(handle);
    }

    // The view is a member and is destroyed only after this body, so it still exists, bound to
    // freed records, while the leak check runs.
    ~BaseLPTest() override
    {
        FreeParamRecords(handle);
        ExpectNoLeaks();
    }

    API_AddParType** handle = nullptr;
    TestLP view;
};

TEST(BaseLPNames, BaseAndSharedTables)
{
    BaseLP base;
    BaseIDLP element(6);
    struct Case {
        Int32 index;
        const char* base;
        const char* element;
    };
    const Case cases[] = {{0, "A", "A"},          {1, "B", "B"},
                          {2, "ZZYZX", "ZZYZX"},  {3, "???", "IDresult"},
                          {-1, "???", "???"},     {9, "???", "mesh_skirt_material"},
                          {26, "???", "show_2d"}, {37, "???", "show_2D_obs"},
                          {42, "???", "onlyCut"}, {43, "???", "???"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(base.GetParamName(c.index), c.base) << c.index;
        EXPECT_STREQ(element.GetParamName(c.index), c.element) << c.index;
    }
    EXPECT_EQ(element.kind, 6);
}

TEST(BaseLPNames, PreferencesTable)
{
    PrefsLP prefs;
    struct Case {
        Int32 index;
        const char* name;
    };
    // The names are lookup keys, so they are compared as they stand, unusual spellings included.
    // The entries around 254 and 255 mark the end of the table, and 2 comes from the base names.
    const Case cases[] = {{2, "ZZYZX"},
                          {3, "punti_2D_pen"},
                          {43, "show_depth_RGB"},
                          {58, "sidewalk_width"},
                          {68, "road_width"},
                          {71, "road_rigth_cut_angle"},
                          {97, "road_sect_show_rigth"},
                          {123, "paint_mat"},
                          {124, "LVwall_heigth"},
                          {176, "obstacle_line_type"},
                          {178, "retaining_thickness"},
                          {229, "ditch_wallThicness"},
                          {253, "Lomvand30_delete"},
                          {254, "Lomvand30_camera"},
                          {255, "???"},
                          {-3, "???"}};
    for (const Case& c : cases) EXPECT_STREQ(prefs.GetParamName(c.index), c.name) << c.index;

    // Every own index has a name of its own, and the names fit the host's record.
    std::vector<std::string> seen;
    for (Int32 index = 3; index <= 254; ++index) {
        const std::string name = prefs.GetParamName(index);
        EXPECT_NE(name, "???") << index;
        // Strictly less, because the name field must also hold the terminator.
        EXPECT_LT(name.size(), sizeof(API_AddParType::name)) << name;
        seen.push_back(name);
    }
    // Sorting puts equal names side by side, which is what adjacent_find needs to detect a
    // duplicate.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

TEST(BaseLPState, UnboundAndBound)
{
    BaseLP view;
    EXPECT_EQ(view.paramList.handle, nullptr);
    EXPECT_EQ(view.paramList.count, 0u);
    // -1 stands for no last record, so a null name has nothing to refer to yet.
    EXPECT_EQ(view.paramList.lastIndex, -1);
    EXPECT_FALSE(view.paramList.caseSensitive);
    EXPECT_EQ(view.paramList.status, 0);
    EXPECT_TRUE(view.paramList.resetStatus);
}

TEST_F(BaseLPTest, BindingSetsTheBoundState)
{
    EXPECT_EQ(view.paramList.handle, handle);
    EXPECT_EQ(view.paramList.count, 8u);
    EXPECT_TRUE(view.paramList.caseSensitive);
    double value = 0;
    EXPECT_TRUE(view.AccessDouble(value, 50, 0));
    // Table index 50 gives "number", which is record 1. lastIndex holds the position of the
    // record, not the table index.
    EXPECT_EQ(view.paramList.lastIndex, 1);
    // Binding again resets the remembered record even when the handle is the same one.
    view.Bind(handle);
    EXPECT_EQ(view.paramList.lastIndex, -1);
    // Drops the view's pointer but does not free the records; the fixture still does that.
    view.SetUnbound();
    EXPECT_EQ(view.paramList.handle, nullptr);
    EXPECT_FALSE(view.paramList.caseSensitive);
    EXPECT_FALSE(view.AccessDouble(value, 51, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamEmptyList);
}

TEST_F(BaseLPTest, NumericReadsConvertByTruncation)
{
    struct Case {
        double stored;
        Int16 asShort;
        Int32 asInt;
    };
    // Reads cut towards zero, so -2.9 gives -2. Int32 results are held at the limits, so 3e9 gives
    // 2147483647. The Int16 result keeps the low 16 bits of that Int32: 70000 - 65536 = 4464,
    // 32768 wraps to -32768, the upper limit gives -1 and the lower limit 0.
    const Case cases[] = {{2.9, 2, 2},
                          {-2.9, -2, -2},
                          {70000.0, 4464, 70000},
                          {-70000.0, -4464, -70000},
                          {32768.0, -32768, 32768},
                          {0.0, 0, 0},
                          {3e9, -1, 2147483647},
                          {-3e9, 0, -2147483647 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored directly in the record, so that no write conversion comes before the reads under
        // test.
        ParamRecord(handle, 1).value.real = c.stored;
        Int16 asShort = 99;
        Int32 asInt = 99, asInt2 = 99, asLong = 99;
        double asDouble = 0;
        EXPECT_TRUE(view.AccessShort(asShort, 50, 0));
        EXPECT_TRUE(view.AccessInt(asInt, 50, 0));
        EXPECT_TRUE(view.AccessInt2(asInt2, 50, 0));
        EXPECT_TRUE(view.AccessLong(asLong, 50, 7));  // every mode but 1 reads
        EXPECT_TRUE(view.AccessDouble(asDouble, 50, 0));
        EXPECT_EQ(asShort, c.asShort);
        EXPECT_EQ(asInt, c.asInt);
        EXPECT_EQ(asInt2, c.asInt);
        EXPECT_EQ(asLong, c.asInt);
        EXPECT_EQ(asDouble, c.stored);
    }
}

TEST_F(BaseLPTest, NumericWrites)
{
    Int16 shortValue = -5;
    EXPECT_TRUE(view.AccessShort(shortValue, 50, 1));
    EXPECT_EQ(ParamRecord(handle, 1).value.real, -5.0);
    Int32 longValue = -1;
    // Index 3 comes from the shared table and leads to IDresult, record 7. Its type is integer,
    // yet the value is kept in the real member like the others.
    EXPECT_TRUE(view.AccessLong(longValue, 3, 1));
    EXPECT_EQ(ParamRecord(handle, 7).value.real, -1.0);
    double doubleValue = 0.25;
    EXPECT_TRUE(view.AccessDoubleByName(doubleValue, Name("number"), 1));
    EXPECT_EQ(ParamRecord(handle, 1).value.real, 0.25);
    EXPECT_EQ(view.paramList.lastIndex, 1);

    EXPECT_EQ(view.SetDoubleByName(nullptr, 4.5), 1) << "a null name is the last index";
    EXPECT_EQ(view.GetDoubleByName("number"), 4.5);
    // The setter returns the position of the record it wrote, or -1 on failure, with the reason in
    // status.
    EXPECT_EQ(view.SetDoubleByName("label", 1.0), -1);
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
    // The getter has no way to report failure in its result: 0.0 may be a stored value as well, so
    // a caller has to look at status.
    EXPECT_EQ(view.GetDoubleByName("grid"), 0.0);
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
}

TEST_F(BaseLPTest, FailedAccessesAndTheirStatus)
{
    struct Case {
        const char* what;
        Int32 index;
        Int32 status;
        // A parameter of the wrong type has been found, and a read then sets the caller's value to
        // zero. When the lookup itself fails, the value keeps its 7.
        bool valueTouched;
    };
    const Case cases[] = {{"text parameter", 51, TQ_ParamWrongType, true},
                          {"array parameter", 52, TQ_ParamWrongType, true},
                          {"no table entry", 60, TQ_ParamNotFound, false},
                          {"absent shared name", 4, TQ_ParamNotFound, false},
                          {"name differs in case", 56, TQ_ParamNotFound, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double value = 7.0;
        EXPECT_FALSE(view.AccessDouble(value, c.index, 0));
        EXPECT_EQ(view.paramList.status, c.status);
        EXPECT_EQ(value, c.valueTouched ? 0.0 : 7.0);
        Int32 integer = 7;
        EXPECT_FALSE(view.AccessInt(integer, c.index, 0));
        EXPECT_EQ(integer, c.valueTouched ? 0 : 7);
        Int16 shortValue = 7;
        // The write path has to fail for the same reasons and with the same status as the read.
        EXPECT_FALSE(view.AccessShort(shortValue, c.index, 1));
        EXPECT_EQ(view.paramList.status, c.status);
    }
    // Writing a number to the text parameter in the first case must have changed neither its type
    // nor its text.
    EXPECT_EQ(ParamRecord(handle, 2).typeID, APIParT_CString);
    EXPECT_EQ(ParamText(handle, 2), u"abc");
}

TEST_F(BaseLPTest, AFailedLookupForgetsTheLastIndex)
{
    double value = 0;
    EXPECT_TRUE(view.AccessDouble(value, 50, 0));
    // A default-constructed TQ_String asks for the last index, here record 1 from the access
    // above.
    EXPECT_EQ(view.FindParamIndex(TQ_String()), 1);
    EXPECT_FALSE(view.AccessDouble(value, 60, 0));
    // If the failed lookup left the old index in place, the null-name write below would go to
    // "number", a record its caller never meant.
    EXPECT_EQ(view.FindParamIndex(TQ_String()), -1);
    EXPECT_EQ(view.paramList.status, TQ_ParamLastIndexOutOfRange);
    EXPECT_EQ(view.SetDoubleByName(nullptr, 1.0), -1);
    EXPECT_EQ(ParamRecord(handle, 1).value.real, 2.9);
}

TEST_F(BaseLPTest, ResetFlagClearKeepsTheFirstFailure)
{
    // With the flag off, an access does not clear status first, so a run of accesses can be
    // checked once at its end.
    view.paramList.resetStatus = false;
    double value = 0;
    EXPECT_FALSE(view.AccessDouble(value, 51, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
    // This access works, but its result is derived from status, which still holds the earlier
    // failure.
    EXPECT_FALSE(view.AccessDouble(value, 50, 0));
    EXPECT_EQ(value, 2.9) << "the value is stored all the same";
    // While the flag is off, clearing the status is up to the caller.
    view.paramList.status = TQ_ParamOk;
    EXPECT_TRUE(view.AccessDouble(value, 50, 0));
}

TEST_F(BaseLPTest, EmptyListFailsEverywhere)
{
    // A real handle of zero bytes, so the list is bound but has no records. The null handle is
    // covered by the unbound test.
    GSHandle none = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    view.Bind(reinterpret_cast<API_AddParType**>(none));
    Int16 s = 0;
    Int32 i = 0;
    double d = 0;
    TQ_String text = Name("keep");
    TQ_List<Int32> ints;
    TQ_List<Int16> shorts;
    TQ_List<double> doubles;
    TQ_List<TQ_String> texts;
    Int32 rows = 1, columns = 1;
    // The initialisers run in order, so n in the loop below identifies the accessor, and the
    // status checked afterwards is that of the last call. Reads and writes are mixed to cover both
    // directions.
    const bool results[] = {
        view.AccessShort(s, 0, 0),
        view.AccessInt(i, 0, 0),
        view.AccessInt2(i, 0, 1),
        view.AccessLong(i, 0, 0),
        view.AccessDouble(d, 0, 0),
        view.AccessDoubleByName(d, Name("A"), 1),
        view.AccessString(text, 0, 1),
        view.AccessStringByName(text, Name("A"), 0),
        view.AccessIntArray(ints, rows, columns, 0, 0),
        view.AccessShortArray(shorts, rows, columns, 0, 1),
        view.AccessLongArray(ints, rows, columns, 0, 0),
        view.AccessDoubleArray(doubles, rows, columns, 0, 0),
        view.AccessDoubleArrayByName(doubles, rows, columns, Name("A"), 1),
        view.AccessStringArray(texts, rows, columns, 0, 0),
        view.AccessStringArrayByName(texts, rows, columns, Name("A"), 1),
    };
    for (size_t n = 0; n < std::size(results); ++n) EXPECT_FALSE(results[n]) << n;
    EXPECT_EQ(view.paramList.status, TQ_ParamEmptyList);
    // The fixture frees only its own handle, so this one has to be released here or its leak check
    // would fail.
    BMKillHandle(&none);
}

TEST_F(BaseLPTest, TextReads)
{
    // Starts longer than the stored text and with the same letters, so leftovers of the old
    // content would show.
    TQ_String text = Name("abc-old");
    EXPECT_TRUE(view.AccessString(text, 51, 0));
    EXPECT_EQ(UnitsOf(text), u"abc");
    EXPECT_TRUE(view.AccessStringByName(text, Name("empty"), 0));
    EXPECT_FALSE(text.IsNull()) << "an empty value is the empty text";
    EXPECT_EQ(text.Length(), 0u);

    text = Name("abc");
    EXPECT_FALSE(view.AccessString(text, 50, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
    EXPECT_TRUE(text.IsNull());
    text = Name("abc");
    // A text is set to null even when the parameter is not found, whereas a number keeps its old
    // value in that case.
    EXPECT_FALSE(view.AccessString(text, 60, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamNotFound);
    EXPECT_TRUE(text.IsNull());

    // A value place without its terminator reads only its own 256 units.
    std::u16string full(API_ParamTextUnits, u'q');
    // The size is in bytes, two for each unit. All 256 units are filled, so no zero is left to end
    // the text.
    std::memcpy(ParamRecord(handle, 2).value.uStr, full.data(), full.size() * 2);
    EXPECT_TRUE(view.AccessString(text, 51, 0));
    EXPECT_EQ(UnitsOf(text), full);
}

TEST_F(BaseLPTest, TextWrites)
{
    TQ_String text = TextOfUnits(u"\u00e6bc d");
    EXPECT_TRUE(view.AccessString(text, 51, 1));
    EXPECT_EQ(ParamText(handle, 2), u"\u00e6bc d");
    TQ_String empty = TextOfUnits(u"");
    EXPECT_TRUE(view.AccessStringByName(empty, Name("label"), 1));
    EXPECT_EQ(ParamText(handle, 2), u"");

    TQ_String none;
    // A null text is not the same as an empty one: the empty text is stored, the null one is
    // refused with a status of its own.
    EXPECT_FALSE(view.AccessString(none, 51, 1));
    EXPECT_EQ(view.paramList.status, TQ_ParamNoText);
    EXPECT_FALSE(view.AccessString(text, 50, 1));
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
    EXPECT_EQ(ParamRecord(handle, 1).value.real, 2.9);

    // Longer texts are cut to the value place, a surrogate pair kept whole.
    struct Case {
        std::u16string written;
        std::u16string stored;
    };
    const std::u16string fits(255, u'a');
    const std::u16string pairAtEdge = std::u16string(254, u'b') + u"\U0001F600" + u"zz";
    // The place holds 256 units, so 255 remain beside the terminator. In the last case 254 letters
    // and a two-unit pair make 256; a cut at 255 would split the pair, so the text ends at 254.
    const Case cases[] = {{fits, fits},
                          {fits + u"overflow", fits},
                          {std::u16string(5000, u'c'), std::u16string(255, u'c')},
                          {pairAtEdge, std::u16string(254, u'b')}};
    for (const Case& c : cases) {
        TQ_String value = TextOfUnits(c.written);
        EXPECT_TRUE(view.AccessString(value, 51, 1));
        EXPECT_EQ(ParamText(handle, 2), c.stored);
        // Record 3 lies directly behind the one being written, so a text that ran over its place
        // would damage these fields first.
        EXPECT_EQ(ParamRecord(handle, 3).dim1, 2) << "the next record is untouched";
        EXPECT_EQ(ParamRecord(handle, 3).value.array != nullptr, true);
    }
}

TEST_F(BaseLPTest, ArrayAccessors)
{
    Int32 rows = 0, columns = 0;
    TQ_List<Int32> ints;
    EXPECT_TRUE(view.AccessIntArray(ints, rows, columns, 52, 0));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 2);
    ASSERT_EQ(ints.Count(), 4);
    // The array form of AccessInt keeps only 16 bits, 70000 - 65536 = 4464, although its list
    // holds Int32. AccessLongArray returns 70000, and so does the single-value AccessInt.
    EXPECT_EQ(ints[2], 4464);
    TQ_List<Int32> longs;
    EXPECT_TRUE(view.AccessLongArray(longs, rows, columns, 52, 0));
    EXPECT_EQ(longs[2], 70000);
    EXPECT_EQ(longs[1], -2);
    TQ_List<Int16> shorts;
    EXPECT_TRUE(view.AccessShortArray(shorts, rows, columns, 52, 0));
    EXPECT_EQ(shorts[2], 4464);
    TQ_List<double> doubles;
    EXPECT_TRUE(view.AccessDoubleArrayByName(doubles, rows, columns, Name("grid"), 0));
    EXPECT_EQ(doubles[0], 1.9);

    rows = 1;
    columns = 3;
    // The list grows to six items while the dimensions say 1 by 3. Just the first three are
    // stored, as rows * columns sets the size and not the list.
    doubles.Insert(5.0, -1);
    doubles.Insert(6.0, -1);
    EXPECT_TRUE(view.AccessDoubleArray(doubles, rows, columns, 52, 1));
    EXPECT_EQ(ParamNumbers(handle, 3), (std::vector<double>{1.9, -2.9, 70000}));
    EXPECT_EQ(ParamRecord(handle, 3).dim2, 3);

    TQ_List<TQ_String> texts;
    EXPECT_TRUE(view.AccessStringArray(texts, rows, columns, 53, 0));
    ASSERT_EQ(texts.Count(), 2);
    EXPECT_EQ(UnitsOf(texts[1]), u"yy");
    // rows is still 1 from the read, so with three columns the dimensions match the three texts.
    texts.Insert(Name("zzz"), -1);
    columns = 3;
    EXPECT_TRUE(view.AccessStringArrayByName(texts, rows, columns, Name("names"), 1));
    EXPECT_EQ(ParamTexts(handle, 4), (std::vector<std::u16string>{u"x", u"yy", u"zzz"}));
    TQ_List<TQ_String> none;
    EXPECT_TRUE(view.AccessStringArray(none, rows, columns, 53, 1));
    // An empty list is accepted and leaves a single empty text cell, not a parameter without
    // cells.
    EXPECT_EQ(ParamTexts(handle, 4), (std::vector<std::u16string>{u""}));

    EXPECT_FALSE(view.AccessDoubleArray(doubles, rows, columns, 50, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamWrongType);
    // Array accessors refuse a mode other than 0 and 1, whereas the single-value accessors treat
    // it as a read.
    EXPECT_FALSE(view.AccessDoubleArray(doubles, rows, columns, 52, 2));
    EXPECT_FALSE(view.AccessStringArray(texts, rows, columns, 60, 0));
    EXPECT_EQ(view.paramList.status, TQ_ParamNotFound);
}

TEST_F(BaseLPTest, NamesThatCannotBeConvertedAreNotTheLastIndex)
{
    double value = 0;
    EXPECT_TRUE(view.AccessDouble(value, 50, 0));
    // The name's conversion fails; the view must not fall back to "number".
    host.Mem().FailNthAllocation(1);
    // A name that could not be converted would look like a null name, and a null name means the
    // last record. The failure therefore has to be noticed before the lookup.
    EXPECT_FALSE(view.AccessDouble(value, 52, 1));
    EXPECT_EQ(view.paramList.status, TQ_ParamMemoryError);
    EXPECT_EQ(ParamRecord(handle, 1).value.real, 2.9);
    host.Mem().FailNthAllocation(1);
    // Same check for the by-name setter. A fallback to the last record would replace 2.9 with 1.0.
    EXPECT_EQ(view.SetDoubleByName("grid", 1.0), -1);
    EXPECT_EQ(ParamRecord(handle, 1).value.real, 2.9);
}

}  // namespace

}  // namespace LV_TEST_UNIT
