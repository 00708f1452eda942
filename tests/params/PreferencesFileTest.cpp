/*
 * Checks the preferences file code on a simulated host: parameters become a list, the list becomes
 * bytes, and the bytes become a list that is applied to parameters again. Small byte builders
 * assemble whole files by hand, so that a damaged file can claim sizes its content does not have.
 * Parameter handles come from ParamRecords and have to be freed by the test that built them,
 * because the fixture looks for leaks and open files after each test. The host's failure switches
 * make a chosen call or allocation fail, and the tests then check what the list, the file and the
 * parameters still hold.
 */
#include "params/PreferencesFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FileSystem.h"
#include "HostFixture.h"
#include "IOFiles.h"
#include "ParamRecords.h"
#include "TextUnits.h"

namespace LV_TEST_UNIT {

namespace {

using namespace std::string_literals;
using Elem = TQ_Preferences::TQ_Pref_Elem;

const char16_t kPrefsPath[] = u"C:\\Users\\User\\AppData\\Roaming\\Lomvandor_30.prf";

// Puts the lowest byte first, whatever the byte order of the machine. The shift works on the
// unsigned value, so a negative number keeps its two's complement bytes: -2 gives FE FF FF FF.
std::string Int32Bytes(Int32 value)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[size_t(i)] = char((UInt32(value) >> (8 * i)) & 0xFF);
    return bytes;
}

std::string DoubleBytes(double value)
{
    // The bits are copied rather than cast, since reading a double through an integer pointer is
    // undefined. 0.5 is 0x3FE0000000000000, so its bytes end in E0 3F.
    UInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[size_t(i)] = char((bits >> (8 * i)) & 0xFF);
    return bytes;
}

// Names and texts share this form: a four-byte length, then the characters without a terminator.
// An empty text is four zero bytes.
std::string Counted(const std::string& ansi)
{
    return Int32Bytes(Int32(ansi.size())) + ansi;
}

// The value has to arrive already encoded, because nothing here checks that it suits the type.
// That lets a test pair a type with too few bytes or with none.
std::string Record(char type, const std::string& name, const std::string& value)
{
    return std::string(1, type) + Counted(name) + value;
}

// The count is passed in rather than derived from the records, so a case can announce three
// records and supply two.
std::string File(Int32 count, const std::string& records)
{
    return "TQPF"s + Int32Bytes(count) + records;
}

// The parameters behind the sample file, as the host hands them out.
API_AddParType** SampleParams()
{
    // Gives seven parameters in a fixed order that the tests index by number. The caller owns the
    // handle and releases it with FreeParamRecords. Both the plain text and the one-cell text
    // array include an empty text, the value most easily confused with a missing one.
    return ParamRecords()
        .Number("paint_distance", 0.5, APIParT_Length)
        .Number("LVroad_pen", 3, APIParT_PenCol)
        .Text("punti_code", u"Kote \u00e6\u00f8\u00e5")
        .Text("worksheet_name", u"")
        .Numbers("show_depth_RGB", 2, 3, {0.25, 1, 2, -3.5, 4, 1e10})
        .Texts("legend", 1, 1, {u""})
        .Texts("codes", 2, 1, {u"A1", u"B\u00e9"})
        .Build();
}

// Sets the type and name alone. A text element made this way has no text at all, which is
// different from an empty text, and array sizes are left to the caller.
Elem Scalar(Int32 type, const char* name)
{
    Elem elem;
    elem.type = type;
    elem.name = TQ_String(name);
    return elem;
}

class PreferencesFileTest : public HostTest {
protected:
    void TearDown() override
    {
        // A read or write that gives up early still has to close its file, so this runs after the
        // failure tests too.
        EXPECT_EQ(host.Files().OpenFileCount(), 0u);
        ExpectNoLeaks();
    }

    void Put(const std::string& bytes)
    {
        // A fatal assertion in a helper leaves the helper only, so the calling test carries on
        // after a failed Put.
        ASSERT_TRUE(host.Files().PutFile(GS::UniString(kPrefsPath), bytes));
    }

    std::string FileBytes()
    {
        // Stays empty when the file is missing. The check below is non-fatal because a fatal one
        // cannot be used in a function that returns a value.
        std::string bytes;
        EXPECT_TRUE(host.Files().FileBytes(GS::UniString(kPrefsPath), &bytes));
        return bytes;
    }

    static TQ_String Path() { return TextOfUnits(kPrefsPath); }
};

TEST_F(PreferencesFileTest, PathIsTheOwnStemInTheSettingsFolder)
{
    TQ_String path;
    MakePrefsFilePath(path);
    EXPECT_EQ(UnitsOf(path), kPrefsPath);

    // The variable still holds the good path from above, so the checks after this call prove that
    // a failed lookup replaces it with an empty text instead of leaving it. Writing and reading
    // must then both refuse the empty path.
    host.Failures().FailNthCall("GetSpecialLocation", 1, APIERR_GENERAL);
    MakePrefsFilePath(path);
    EXPECT_FALSE(path.IsNull());
    EXPECT_EQ(path.Length(), 0u);
    TQ_PrefList list;
    EXPECT_FALSE(WritePrefsFile(list, path));
    EXPECT_FALSE(ReadPrefsFile(list, path, true));
}

TEST_F(PreferencesFileTest, WritesTheSampleFileByteForByteAndReadsItBack)
{
    API_AddParType** params = SampleParams();
    TQ_PrefList list;
    ASSERT_TRUE(ParamsToPrefList(list, params, true));
    // Types 1 and 4 never come from parameters, but the file carries them.
    Elem count = Scalar(TQ_Preferences::IntType, "count");
    count.intValue = -2;
    ASSERT_TRUE(list.Insert(count, -1));
    Elem ints = Scalar(TQ_Preferences::IntArrayType, "ints");
    ints.dim1 = 1;
    ints.dim2 = 2;
    // A 1 by 2 array needs exactly two cells. Inserting at -1 appends, so 7 comes first and -1
    // second.
    ASSERT_TRUE(ints.intValues.Insert(7, -1) && ints.intValues.Insert(-1, -1));
    ASSERT_TRUE(list.Insert(ints, -1));

    TQ_String path;
    MakePrefsFilePath(path);
    ASSERT_TRUE(WritePrefsFile(list, path));

    // Opened as binary so that no byte is translated as a line end on the way in.
    std::ifstream fixture(LV_TEST_DATA_DIR "/PreferencesFile_sample.prf", std::ios::binary);
    ASSERT_TRUE(fixture);
    const std::string expected{std::istreambuf_iterator<char>(fixture),
                               std::istreambuf_iterator<char>()};
    // The first record starts at offset 8, after four bytes of magic and four of count. It is 27
    // bytes long: 1 for the type, 4 for the name length, 14 for the name and 8 for the double.
    const std::string written = FileBytes();
    EXPECT_EQ(written, expected);
    // The record of "paint_distance" 0.5, byte for byte.
    EXPECT_EQ(written.substr(8, 27),
              "\x02\x0E\x00\x00\x00paint_distance\x00\x00\x00\x00\x00\x00\xE0\x3F"s);

    TQ_PrefList read;
    ASSERT_TRUE(ReadPrefsFile(read, path, true));
    ASSERT_EQ(read.Count(), 9);
    // Seven elements from the parameters in their own order, then the two inserted by hand. The
    // reader must keep that order.
    const std::vector<std::pair<Int32, std::string>> heads = {
        {2, "paint_distance"}, {2, "LVroad_pen"},     {3, "punti_code"},
        {3, "worksheet_name"}, {5, "show_depth_RGB"}, {6, "legend"},
        {6, "codes"},          {1, "count"},          {4, "ints"}};
    for (Int32 i = 0; i < read.Count(); ++i) {
        EXPECT_EQ(read[i].type, heads[size_t(i)].first) << i;
        EXPECT_EQ(Utf8(read[i].name), heads[size_t(i)].second) << i;
    }
    EXPECT_EQ(read[0].doubleValue, 0.5);
    EXPECT_EQ(read[1].doubleValue, 3.0);
    EXPECT_EQ(UnitsOf(read[2].textValue), u"Kote \u00e6\u00f8\u00e5");
    // The emptied text comes back as the empty text, not as "no text".
    EXPECT_FALSE(read[3].textValue.IsNull());
    EXPECT_EQ(read[3].textValue.Length(), 0u);
    EXPECT_EQ(read[4].dim1, 2);
    EXPECT_EQ(read[4].dim2, 3);
    ASSERT_EQ(read[4].doubleValues.Count(), 6);
    // The cells are one flat list. In this 2 by 3 array, index 3 is the fourth value given to
    // SampleParams.
    EXPECT_EQ(read[4].doubleValues[3], -3.5);
    EXPECT_EQ(read[4].doubleValues[5], 1e10);
    ASSERT_EQ(read[5].textValues.Count(), 1);
    EXPECT_FALSE(read[5].textValues[0].IsNull());
    EXPECT_EQ(read[5].textValues[0].Length(), 0u);
    ASSERT_EQ(read[6].textValues.Count(), 2);
    EXPECT_EQ(UnitsOf(read[6].textValues[1]), u"B\u00e9");
    EXPECT_EQ(read[7].intValue, -2);
    ASSERT_EQ(read[8].intValues.Count(), 2);
    EXPECT_EQ(read[8].intValues[1], -1);

    // Read without clearing: appended after what the list holds.
    ASSERT_TRUE(ReadPrefsFile(read, path, false));
    // Nine elements were there and the same nine are added, so names now occur twice. Reading does
    // not merge elements of equal name.
    EXPECT_EQ(read.Count(), 18);
    FreeParamRecords(params);
}

TEST_F(PreferencesFileTest, CapturedValuesComeBackIntoTheParameters)
{
    API_AddParType** captured = SampleParams();
    TQ_PrefList list;
    ASSERT_TRUE(ParamsToPrefList(list, captured, true));
    const TQ_String path = Path();
    ASSERT_TRUE(WritePrefsFile(list, path));
    // The list and the file have to stand on their own from here, without the handle they were
    // made from.
    FreeParamRecords(captured);

    // The part's defaults differ in every value, also where the user emptied a text.
    API_AddParType** defaults = ParamRecords()
                                    .Number("paint_distance", 0.01, APIParT_Length)
                                    .Number("LVroad_pen", 1, APIParT_PenCol)
                                    .Text("punti_code", u"P")
                                    .Text("worksheet_name", u"Default sheet")
                                    .Numbers("show_depth_RGB", 1, 1, {9})
                                    .Texts("legend", 1, 2, {u"x", u"y"})
                                    .Texts("codes", 1, 1, {u"z"})
                                    .Number("untouched", 42)
                                    .Build();
    TQ_PrefList read;
    ASSERT_TRUE(ReadPrefsFile(read, path, true));
    // The file has seven elements and the target eight parameters. Elements find their parameter
    // by name, and a parameter that no element names is no error.
    ASSERT_TRUE(ApplyPrefListToParams(read, defaults));

    EXPECT_EQ(ParamRecord(defaults, 0).value.real, 0.5);
    EXPECT_EQ(ParamRecord(defaults, 1).value.real, 3.0);
    EXPECT_EQ(ParamText(defaults, 2), u"Kote \u00e6\u00f8\u00e5");
    EXPECT_EQ(ParamText(defaults, 3), u"");
    // The array grows from 1 by 1 to 2 by 3, so applying must replace the sizes together with the
    // cells. "legend" goes the other way, from two cells to one.
    EXPECT_EQ(ParamRecord(defaults, 4).dim1, 2);
    EXPECT_EQ(ParamRecord(defaults, 4).dim2, 3);
    EXPECT_EQ(ParamNumbers(defaults, 4), (std::vector<double>{0.25, 1, 2, -3.5, 4, 1e10}));
    EXPECT_EQ(ParamRecord(defaults, 5).dim2, 1);
    EXPECT_EQ(ParamTexts(defaults, 5), std::vector<std::u16string>{u""});
    EXPECT_EQ(ParamTexts(defaults, 6), (std::vector<std::u16string>{u"A1", u"B\u00e9"}));
    EXPECT_EQ(ParamRecord(defaults, 7).value.real, 42.0);
    FreeParamRecords(defaults);
}

// The sizes multiply to 0x100000000, which becomes 0 in 32 bits. A check on a 32-bit product would
// take the array for an empty one, while the parameter really has one or two cells.
TEST_F(PreferencesFileTest, ArrayParameterLargerThanItsCellsIsNotCaptured)
{
    for (bool text : {false, true}) {
        API_AddParType** params =
            text ? ParamRecords().Number("a", 1).Texts("t", 0x10000, 0x10000, {u"x"}).Build()
                 : ParamRecords().Number("a", 1).Numbers("n", 0x10000, 0x10000, {1, 2}).Build();
        TQ_PrefList list;
        EXPECT_FALSE(ParamsToPrefList(list, params, true)) << text;
        // The number "a" comes before the bad array and stays in the list. The array itself adds
        // no element, not even a partial one.
        EXPECT_EQ(list.Count(), 1) << text;
        FreeParamRecords(params);
    }
}

TEST_F(PreferencesFileTest, EmptyListIsTheHeaderAloneAndReplacesALongerFile)
{
    API_AddParType** params = SampleParams();
    TQ_PrefList list;
    ASSERT_TRUE(ParamsToPrefList(list, params, true));
    FreeParamRecords(params);
    const TQ_String path = Path();
    ASSERT_TRUE(WritePrefsFile(list, path));

    list.Clear();
    ASSERT_TRUE(WritePrefsFile(list, path));
    // Eight bytes in all. Comparing the whole content also shows that nothing of the longer file
    // written before is left behind the header.
    EXPECT_EQ(FileBytes(), "TQPF\0\0\0\0"s);

    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::DoubleType, "old"), -1));
    // A file with no records is a valid one. Without clearing, the list keeps its element; with
    // clearing, the same read empties it.
    EXPECT_TRUE(ReadPrefsFile(list, path, false));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(ReadPrefsFile(list, path, true));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PreferencesFileTest, WriteFailuresAreReported)
{
    TQ_PrefList list;
    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::DoubleType, "a"), -1));
    // A failure on closing counts as well, although the bytes were handed over by then. Each round
    // resets the switches so that one operation fails at a time.
    for (const char* operation : {"OpenFile", "WriteFile", "CloseFile"}) {
        host.Failures().FailNthCall(operation, 1, IOERR_ACCESS_DENIED);
        EXPECT_FALSE(WritePrefsFile(list, Path())) << operation;
        host.Failures().Reset();
    }
    EXPECT_TRUE(WritePrefsFile(list, Path()));
}

// One good record of each fixed-size kind.
const std::string kAlpha = Record(2, "alpha", DoubleBytes(1.5));
const std::string kBeta = Record(1, "beta", Int32Bytes(7));

// One broken file with what must remain in the list after the refused read. The bytes are stored
// exactly as given, with no repair of the count or lengths.
struct DamagedFile {
    const char* what;
    std::string bytes;
    // -1: the list must be as it was before the read (one sentinel element).
    Int32 elementsLeft;
};

// Two stages are told apart. A fault in the header leaves the caller's list alone, even though
// clearing was asked for. A fault in a record comes after clearing, and the elements read so far
// stay, including the one being read when the fault was met.
TEST_F(PreferencesFileTest, DamagedFilesAreRefusedWithoutTrustingTheirSizes)
{
    // Some sizes are picked to slip past a careless check. Dimensions of -2 and -2 have the
    // harmless product 4, so each must be tested by itself. 100000 by 100000 gives 10000000000
    // cells, too many for 32 bits. In the last case the first text cell is good and the second
    // claims 99 bytes that are not there.
    const std::vector<DamagedFile> cases = {
        {"no bytes", "", -1},
        {"wrong magic", "TQPX"s + Int32Bytes(0), -1},
        {"magic only", "TQPF", -1},
        {"negative count", File(-1, kAlpha), -1},
        {"count beyond the file", File(0x7FFFFFFF, kAlpha), -1},
        // The file ends before its third record or inside it: two whole
        // elements and a partly filled one.
        {"file ends before the count", File(3, kAlpha + kBeta), 3},
        {"truncated third record", File(3, kAlpha + kBeta + "\x02\x05\0\0\0gamma\0\0\0"s), 3},
        {"unknown type", File(3, kAlpha + Record(9, "x", Int32Bytes(0)) + kBeta), 2},
        {"negative type", File(2, kAlpha + Record('\xFF', "x", Int32Bytes(0))), 2},
        {"negative name length", File(1, "\x02"s + Int32Bytes(-5) + DoubleBytes(0)), 1},
        {"name past the end", File(1, "\x02"s + Int32Bytes(1000) + DoubleBytes(0)), 1},
        {"negative text length", File(1, Record(3, "t", Int32Bytes(-1) + "abcdefgh")), 1},
        {"text past the end", File(1, Record(3, "t", Int32Bytes(0x7FFFFFF0) + "abcd")), 1},
        {"negative dimensions", File(1, Record(5, "a", Int32Bytes(-2) + Int32Bytes(-2))), 1},
        {"cells past the end",
         File(1, Record(5, "a", Int32Bytes(100000) + Int32Bytes(100000) + DoubleBytes(1))), 1},
        {"overflowing dimensions",
         File(1, Record(4, "a", Int32Bytes(0x7FFFFFFF) + Int32Bytes(0x7FFFFFFF))), 1},
        {"text cell past the end",
         File(1, Record(6, "a", Int32Bytes(1) + Int32Bytes(2) + Counted("x") + Int32Bytes(99))), 1},
    };
    for (const DamagedFile& file : cases) {
        Put(file.bytes);
        TQ_PrefList list;
        ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::TextType, "sentinel"), -1));
        EXPECT_FALSE(ReadPrefsFile(list, Path(), true)) << file.what;
        if (file.elementsLeft < 0) {
            ASSERT_EQ(list.Count(), 1) << file.what;
            EXPECT_EQ(Utf8(list[0].name), "sentinel") << file.what;
            continue;
        }
        ASSERT_EQ(list.Count(), file.elementsLeft) << file.what;
        // No more cells were made than the file could hold.
        const Elem& last = list[list.Count() - 1];
        // The smallest cell takes four bytes, an integer or the length of an empty text, so size
        // divided by four is the upper limit. The file of "cells past the end" has 30 bytes, which
        // allows 7 cells.
        EXPECT_LE(last.doubleValues.Count() + last.intValues.Count() + last.textValues.Count(),
                  Int32(file.bytes.size() / 4))
            << file.what;
    }

    // The third record has its type and full name but three of the eight value bytes, so the
    // element keeps the first two and its number remains 0.
    Put(File(3, kAlpha + kBeta + "\x02\x05\0\0\0gamma\0\0\0"s));
    TQ_PrefList list;
    EXPECT_FALSE(ReadPrefsFile(list, Path(), true));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0].doubleValue, 1.5);
    EXPECT_EQ(list[1].intValue, 7);
    EXPECT_EQ(list[2].type, 2);
    EXPECT_EQ(Utf8(list[2].name), "gamma");
    EXPECT_EQ(list[2].doubleValue, 0.0);

    // The unknown type ends the read even with nothing after the name. Its type is still kept in
    // the list, where a caller can see it.
    Put(File(2, kAlpha + Record(9, "x", "")));
    EXPECT_FALSE(ReadPrefsFile(list, Path(), true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[1].type, 9);

    // Bytes after the last record are never looked at.
    Put(File(1, kAlpha) + "junk");
    EXPECT_TRUE(ReadPrefsFile(list, Path(), true));
    EXPECT_EQ(list.Count(), 1);

    // One byte over the limit is refused, and the list keeps its single element.
    host.Files().PutFile(GS::UniString(kPrefsPath), std::string(kPrefsFileMaxBytes + 1, 'x'));
    EXPECT_FALSE(ReadPrefsFile(list, Path(), false));
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(PreferencesFileTest, MissingOrUnreadableFileIsRefused)
{
    TQ_PrefList list;
    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::DoubleType, "kept"), -1));
    // Clearing was requested, yet the element stays: the list is emptied only once the file has
    // been read and its header accepted.
    EXPECT_FALSE(ReadPrefsFile(list, Path(), true));
    EXPECT_EQ(list.Count(), 1);

    Put(File(1, kAlpha));
    host.Failures().FailNthCall("ReadFile", 1, IOERR_ACCESS_DENIED);
    EXPECT_FALSE(ReadPrefsFile(list, Path(), true));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(ReadPrefsFile(list, Path(), true));
}

API_AddParType** ApplyTarget()
{
    return ParamRecords()
        .Number("number", 1)
        .Text("label", u"Default")
        .Numbers("grid", 1, 1, {9})
        .Texts("names", 1, 1, {u"n"})
        .Build();
}

// Types must suit the parameter, a scalar does not fit an array or the reverse, and names are
// matched with case, so "Number" does not find "number".
TEST_F(PreferencesFileTest, ApplyRefusesElementsThatDoNotFitTheirParameter)
{
    struct Mismatch {
        Int32 type;
        const char* name;
    };
    const std::vector<Mismatch> cases = {
        {TQ_Preferences::TextType, "number"},        {TQ_Preferences::DoubleType, "label"},
        {TQ_Preferences::IntType, "grid"},           {TQ_Preferences::TextType, "names"},
        {TQ_Preferences::DoubleArrayType, "number"}, {TQ_Preferences::IntArrayType, "names"},
        {TQ_Preferences::TextArrayType, "grid"},     {TQ_Preferences::DoubleType, "Number"},
        {TQ_Preferences::DoubleType, "missing"},
    };
    for (const Mismatch& mismatch : cases) {
        API_AddParType** params = ApplyTarget();
        TQ_PrefList list;
        Elem first = Scalar(TQ_Preferences::DoubleType, "number");
        first.doubleValue = 5;
        ASSERT_TRUE(list.Insert(first, -1));
        Elem bad = Scalar(mismatch.type, mismatch.name);
        // A missing text would leave the parameter alone, so the text cases need a real one to
        // have something to refuse.
        bad.textValue = TQ_String("t");
        ASSERT_TRUE(list.Insert(bad, -1));
        EXPECT_FALSE(ApplyPrefListToParams(list, params)) << mismatch.type << mismatch.name;
        // What came before the failing element stays applied.
        EXPECT_EQ(ParamRecord(params, 0).value.real, 5.0) << mismatch.type << mismatch.name;
        FreeParamRecords(params);
    }
}

TEST_F(PreferencesFileTest, ApplyWritesValuesWhereTheyFit)
{
    API_AddParType** params = ApplyTarget();
    TQ_PrefList list;

    Elem number = Scalar(TQ_Preferences::IntType, "number");
    number.intValue = -3;
    ASSERT_TRUE(list.Insert(number, -1));
    // No text at all leaves the part's text.
    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::TextType, "label"), -1));
    Elem grid = Scalar(TQ_Preferences::DoubleArrayType, "grid");
    grid.dim1 = 2;
    grid.dim2 = 2;
    // Five values for four cells: the surplus one is dropped. The text array below has the
    // opposite problem, three texts for four cells, and its last cell becomes empty.
    for (double value : {1.0, 2.0, 3.0, 4.0, 5.0}) ASSERT_TRUE(grid.doubleValues.Insert(value, -1));
    ASSERT_TRUE(list.Insert(grid, -1));
    Elem names = Scalar(TQ_Preferences::TextArrayType, "names");
    names.dim1 = 2;
    names.dim2 = 2;
    for (const char* text : {"a", "", "c"})
        ASSERT_TRUE(names.textValues.Insert(TQ_String(text), -1));
    ASSERT_TRUE(list.Insert(names, -1));
    // Unknown types are passed over.
    ASSERT_TRUE(list.Insert(Scalar(9, "number"), -1));

    // The integer is accepted for a number parameter and stored as -3.0. The element of type 9 is
    // skipped here without failing, while reading a file with that type is refused.
    ASSERT_TRUE(ApplyPrefListToParams(list, params));
    EXPECT_EQ(ParamRecord(params, 0).value.real, -3.0);
    EXPECT_EQ(ParamText(params, 1), u"Default");
    EXPECT_EQ(ParamRecord(params, 2).dim1, 2);
    EXPECT_EQ(ParamNumbers(params, 2), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(ParamRecord(params, 3).dim2, 2);
    EXPECT_EQ(ParamTexts(params, 3), (std::vector<std::u16string>{u"a", u"", u"c", u""}));

    // A nameless element means the parameter of the element before; a text
    // longer than the value place is cut to 255 units.
    list.Clear();
    // This element has no text and changes nothing itself. It is there to give the nameless one
    // after it a name to inherit.
    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::TextType, "label"), -1));
    Elem nameless;
    nameless.type = TQ_Preferences::TextType;
    nameless.textValue = TextOfUnits(std::u16string(300, u'w'));
    ASSERT_TRUE(list.Insert(nameless, -1));
    ASSERT_TRUE(ApplyPrefListToParams(list, params));
    EXPECT_EQ(ParamText(params, 1), std::u16string(255, u'w'));

    // An array whose sizes were read but none of its cells (a damaged file's
    // element, kept as read so far) changes nothing, however large it says it is.
    list.Clear();
    Elem damaged = Scalar(TQ_Preferences::TextArrayType, "names");
    damaged.dim1 = 2;
    damaged.dim2 = 4128769;
    ASSERT_TRUE(list.Insert(damaged, -1));
    EXPECT_FALSE(ApplyPrefListToParams(list, params));
    // Still the 2 by 2 array from the first part of this test, since the same handle is used
    // throughout. The refusal must come before the sizes are touched.
    EXPECT_EQ(ParamRecord(params, 3).dim2, 2);
    EXPECT_EQ(ParamTexts(params, 3), (std::vector<std::u16string>{u"a", u"", u"c", u""}));

    // With no element before it, a nameless element addresses nothing.
    list.Clear();
    ASSERT_TRUE(list.Insert(nameless, -1));
    EXPECT_FALSE(ApplyPrefListToParams(list, params));
    FreeParamRecords(params);

    // Nothing to apply succeeds even without parameters; anything else fails.
    list.Clear();
    EXPECT_TRUE(ApplyPrefListToParams(list, nullptr));
    ASSERT_TRUE(list.Insert(Scalar(TQ_Preferences::DoubleType, "number"), -1));
    EXPECT_FALSE(ApplyPrefListToParams(list, nullptr));
}

TEST_F(PreferencesFileTest, MemoryShortageFailsCleanly)
{
    API_AddParType** params = SampleParams();
    const TQ_String path = Path();
    {
        TQ_PrefList list;
        ASSERT_TRUE(ParamsToPrefList(list, params, true));
        ASSERT_TRUE(WritePrefsFile(list, path));
    }
    const std::string original = FileBytes();
    // Every allocation of a capture and of a load in turn fails; each run
    // reports it or succeeds, releases all it took, and a failed capture
    // leaves the file as it was.
    for (int nth = 1; nth < 200; ++nth) {
        TQ_PrefList list;
        host.Mem().FailNthAllocation(nth);
        // A failed capture stops at the && and never reaches the file. A successful one writes the
        // same values again, so the bytes are expected to match the original in both cases.
        const bool captured = ParamsToPrefList(list, params, true) && WritePrefsFile(list, path);
        host.Mem().FailNthAllocation(0);
        if (captured) {
            EXPECT_EQ(list.Count(), 7);
        }
        EXPECT_EQ(FileBytes(), original) << nth;

        TQ_PrefList read;
        host.Mem().FailNthAllocation(nth);
        const bool loaded = ReadPrefsFile(read, path, true);
        host.Mem().FailNthAllocation(0);
        if (loaded) {
            ASSERT_EQ(read.Count(), 7);
            EXPECT_EQ(UnitsOf(read[2].textValue), u"Kote \u00e6\u00f8\u00e5");
            ASSERT_EQ(read[6].textValues.Count(), 2);
            // A load that reports success must not hide a text whose memory was refused; such a
            // cell would show up as missing.
            EXPECT_FALSE(read[6].textValues[1].IsNull());
        }
    }
    FreeParamRecords(params);
}

}  // namespace

}  // namespace LV_TEST_UNIT
