/*
 * Checks the forms in which library part parameters travel: lists of PartParam, the add-on's
 * handles of API_AddParType records, flat bytes, and the packed bytes kept in the element store.
 * Small builders make the lists, BuildParamHandle turns them into handles, and ExpectSame compares
 * them with what ReadParamHandle gives back. An array parameter has a handle of its own inside its
 * record, so the tests also watch that each reader gets separate arrays. The fixture's destructor
 * looks for leaks after each of its tests.
 */
#include "SimParams.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"

namespace LV_TEST_UNIT {

namespace {

using sim::PartParam;

// A parameter with no value yet; rows and columns 0 make a scalar.
PartParam Param(const char* name, Int32 type, Int32 rows = 0, Int32 columns = 0)
{
    PartParam param;
    param.name = name;
    param.type = type;
    param.rows = rows;
    param.columns = columns;
    return param;
}

// A scalar, a length unless told otherwise; it must match the type that the code under test
// reports, as ExpectSame compares types too.
PartParam Number(const char* name, double value, Int32 type = APIParT_Length)
{
    PartParam param = Param(name, type);
    param.number = value;
    return param;
}

PartParam Text(const char* name, std::u16string text)
{
    PartParam param = Param(name, APIParT_CString);
    param.text = std::move(text);
    return param;
}

// Callers pass rows times columns cells, such as four numbers for 2 by 2.
PartParam Numbers(const char* name, Int32 rows, Int32 columns, std::vector<double> cells)
{
    PartParam param = Param(name, APIParT_RealNum, rows, columns);
    param.numbers = std::move(cells);
    return param;
}

// The strings may differ in length and may be empty.
PartParam Texts(const char* name, Int32 rows, Int32 columns, std::vector<std::u16string> cells)
{
    PartParam param = Param(name, APIParT_CString, rows, columns);
    param.texts = std::move(cells);
    return param;
}

// Covers each kind of value: two numbers, a text with a letter outside ASCII, an array of numbers
// and an array of strings with an empty one in the middle. Tests rely on the order, with "label"
// at index 2, "grid" at 3 and "names" at 4.
std::vector<PartParam> SampleParams()
{
    return {Number("A", 1.5), Number("B", 2.5), Text("label", u"\u00e6bc"),
            Numbers("grid", 2, 2, {1, 2, 3, 4}), Texts("names", 1, 3, {u"x", u"", u"zz"})};
}

void ExpectSame(const std::vector<PartParam>& actual, const std::vector<PartParam>& expected)
{
    // Stops here on a difference in length, so that the loop does not index past the shorter list.
    // The caller still runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(actual[i].name, expected[i].name);
        EXPECT_EQ(actual[i].type, expected[i].type);
        EXPECT_EQ(actual[i].rows, expected[i].rows);
        EXPECT_EQ(actual[i].columns, expected[i].columns);
        // Compared exactly and without a tolerance, because storing and reading must not change a
        // value.
        EXPECT_EQ(actual[i].number, expected[i].number);
        EXPECT_EQ(actual[i].text, expected[i].text);
        EXPECT_EQ(actual[i].numbers, expected[i].numbers);
        EXPECT_EQ(actual[i].texts, expected[i].texts);
    }
}

class SimParamsTest : public HostTest {
protected:
    // Runs after the test body while the base fixture is still whole. A test that forgets to free
    // a handle or a location therefore fails here, including on its error paths.
    ~SimParamsTest() override { ExpectNoLeaks(); }

    // A loaded part of that name; its index.
    Int32 LoadPart(const std::string& name, const std::string& fileText = "part")
    {
        EXPECT_TRUE(host.Files().PutFile(("C:\\Lib\\" + name + ".gsm").c_str(), fileText));
        // Loads the folder again after each new file, so that a second part made in the same test
        // is found as well.
        host.Libs().SetLoaded({"C:\\Lib"});
        API_LibPart part{};
        part.typeId = APILib_ObjectID;
        // Widens one char at a time, which is right for ASCII names only. The zeroed record
        // supplies the terminator.
        for (size_t i = 0; i < name.size(); ++i) part.name[i] = GSUniChar(name[i]);
        EXPECT_EQ(HostSearchLibPart(&part), NoError);
        // The location belongs to the caller; without this block the leak check would fail in each
        // test that loads a part.
        if (part.location != nullptr) {
            part.location->~Location();
            GS_MemoryManager_Free(part.location);
        }
        return part.index;
    }
};

TEST_F(SimParamsTest, HandlesRoundTrip)
{
    GSHandle handle = sim::BuildParamHandle(host.Mem(), SampleParams());
    ASSERT_NE(handle, nullptr);
    // Five records of 1600 bytes. The cells of the arrays are not in this size, as they sit in
    // handles of their own.
    EXPECT_EQ(host.Mem().HandleSize(handle), GSSize(5 * 1600));
    const API_AddParType* records = reinterpret_cast<const API_AddParType*>(*handle);
    EXPECT_STREQ(records[3].name, "grid");
    EXPECT_EQ(records[3].index, 3);
    // "x", the empty string and "zz" each take their units and a terminator, 2 + 1 + 3 = 6 units
    // of two bytes, or 12 bytes in all.
    EXPECT_EQ(host.Mem().HandleSize(records[4].value.array), GSSize((2 + 1 + 3) * 2));
    ExpectSame(sim::ReadParamHandle(host.Mem(), handle), SampleParams());

    // Stored apart from the add-on's handles, and rebuilt with arrays of their own.
    const std::vector<char> bytes = sim::FlattenParamHandle(host.Mem(), handle);
    // The handles go before the bytes are used, so the rebuilt ones cannot lean on them.
    sim::KillParamHandle(host.Mem(), handle);
    GSHandle rebuilt = sim::InflateParamHandle(host.Mem(), bytes);
    ASSERT_NE(rebuilt, nullptr);
    ExpectSame(sim::ReadParamHandle(host.Mem(), rebuilt), SampleParams());
    sim::KillParamHandle(host.Mem(), rebuilt);

    // Damaged storage gives no handle or a partial one, never a read past the bytes.
    for (size_t cut : {size_t(0), size_t(4), size_t(8 + 1600), bytes.size() - 3}) {
        // The cuts leave nothing, half of the 8 bytes ahead of the records, those 8 bytes with one
        // record of five, and everything but the last 3 bytes.
        GSHandle partial = sim::InflateParamHandle(
            host.Mem(), std::vector<char>(bytes.begin(), bytes.begin() + GSSize(cut)));
        // Whatever a partial handle holds, arrays included, has to go here, or the leak check in
        // the destructor fails.
        sim::KillParamHandle(host.Mem(), partial);
    }
}

TEST_F(SimParamsTest, DefaultParametersOfALibraryPart)
{
    const Int32 index = LoadPart("LV_TEST");
    // Parameters set by name are used in place of the file's, whose text here is just "part".
    host.Params().SetPartParams("LV_TEST", SampleParams());

    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(index, &params), NoError);
    // The parameters named A and B are also given as a and b. They stay in the list, so the count
    // below is 5 and not 3.
    EXPECT_EQ(params.a, 1.5);
    EXPECT_EQ(params.b, 2.5);
    EXPECT_EQ(params.paramCount, 5);
    ExpectSame(sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(params.params)),
               SampleParams());
    // Frees the arrays along with the records and sets the caller's pointer to null.
    EXPECT_EQ(HostDisposeLibPartParams(&params.params), NoError);
    EXPECT_EQ(params.params, nullptr);

    EXPECT_EQ(HostGetLibPartParams(index + 100, &params), APIERR_BADINDEX);
    host.Failures().FailNthCall("HostGetLibPartParams", 1, APIERR_GENERAL);
    EXPECT_EQ(HostGetLibPartParams(index, &params), APIERR_GENERAL);
    // The first allocation succeeds and the second does not, so the call fails half way. It must
    // give back what it already had, which the destructor's leak check confirms.
    host.Mem().FailNthAllocation(2);  // an array handle
    EXPECT_EQ(HostGetLibPartParams(index, &params), APIERR_MEMFULL);
}

TEST_F(SimParamsTest, OpenReadAndCloseTheParameterList)
{
    const Int32 index = LoadPart("LV_TEST");
    host.Params().SetPartParams("LV_TEST", SampleParams());

    API_GetParamsType request{};
    // Reading needs an open list, so the order is open, read, close.
    EXPECT_NE(HostUtility(APIAny_GetActParametersID, &request), NoError) << "nothing opened";

    API_ParamOwnerType owner{};
    owner.libInd = index + 100;
    // A failed open can be followed by a good one with the same owner record.
    EXPECT_EQ(HostUtility(APIAny_OpenParametersID, &owner), APIERR_BADINDEX);
    owner.libInd = index;
    ASSERT_EQ(HostUtility(APIAny_OpenParametersID, &owner), NoError);
    ASSERT_EQ(HostUtility(APIAny_GetActParametersID, &request), NoError);
    // Closed before the result is looked at: the parameters handed out stay valid after the list
    // is closed.
    EXPECT_EQ(HostUtility(APIAny_CloseParametersID), NoError);
    ASSERT_NE(request.params, nullptr);
    ExpectSame(sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(request.params)),
               SampleParams());

    // Each read is the caller's own copy.
    API_GetParamsType second{};
    HostUtility(APIAny_OpenParametersID, &owner);
    host.Failures().FailNthCall("HostUtility GPAR", 1, APIERR_GENERAL);
    // The failed read leaves the list open, and the next read succeeds without opening it again.
    EXPECT_EQ(HostUtility(APIAny_GetActParametersID, &second), APIERR_GENERAL);
    ASSERT_EQ(HostUtility(APIAny_GetActParametersID, &second), NoError);
    HostUtility(APIAny_CloseParametersID);
    // Index 3 is "grid". Equal array handles would mean that the two reads share their cells, and
    // the second dispose would free them again.
    EXPECT_NE((*second.params)[3].value.array, (*request.params)[3].value.array);
    HostDisposeLibPartParams(&request.params);
    HostDisposeLibPartParams(&second.params);

    EXPECT_EQ(HostUtility(HostRequestCode("XXXX")), APIERR_BADREQUEST);
}

TEST_F(SimParamsTest, PartsWithoutParametersSetReadTheirFile)
{
    // No SetPartParams here, so the values come from the file's text: "length" gives Number's
    // default type, and "real[1,2]" an array of one row and two columns.
    const Int32 index = LoadPart("LV_FILE",
                                 "libpart \"LV_FILE\" object\n"
                                 "param A length 2\n"
                                 "param B length 3\n"
                                 "param rgb real[1,2] 0.5 1\n"
                                 "end\n");
    API_LibPartParams params{};
    ASSERT_EQ(HostGetLibPartParams(index, &params), NoError);
    EXPECT_EQ(params.a, 2.0);
    EXPECT_EQ(params.paramCount, 3);
    ExpectSame(sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(params.params)),
               {Number("A", 2), Number("B", 3), Numbers("rgb", 1, 2, {0.5, 1})});
    HostDisposeLibPartParams(&params.params);

    // Loading and finding a part does not read its text as a description, so LoadPart succeeds and
    // the error comes only when the parameters are asked for.
    const Int32 broken = LoadPart("LV_BROKEN", "not a part");
    EXPECT_EQ(HostGetLibPartParams(broken, &params), APIERR_GENERAL);
}

TEST_F(SimParamsTest, PlacedObjectsKeepTheirArraysApartFromTheCallers)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_ObjectID;
    element.header.layer = 1;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params =
        reinterpret_cast<API_AddParType**>(sim::BuildParamHandle(host.Mem(), SampleParams()));
    // The store must copy the arrays too, not just the records with their handles, as the caller's
    // memo is disposed of next.
    ASSERT_EQ(HostCreateElement(&element, &memo), NoError);
    // The caller's handles go; the stored object must not lean on them.
    ASSERT_EQ(HostDisposeElementMemo(&memo), NoError);

    API_ElementMemo first{};
    API_ElementMemo second{};
    ASSERT_EQ(HostGetElementMemo(element.header.guid, &first, APIMemoMask_Params), NoError);
    ASSERT_EQ(HostGetElementMemo(element.header.guid, &second, APIMemoMask_Params), NoError);
    ExpectSame(sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(first.params)),
               SampleParams());
    EXPECT_NE((*first.params)[3].value.array, (*second.params)[3].value.array);
    // Writes into the first reader's grid. The second must still have 1, which shows that the
    // cells themselves are separate and not only the handles.
    reinterpret_cast<double*>(*(*first.params)[3].value.array)[0] = 42.0;
    EXPECT_EQ(reinterpret_cast<double*>(*(*second.params)[3].value.array)[0], 1.0);
    HostDisposeElementMemo(&first);
    HostDisposeElementMemo(&second);
}

TEST_F(SimParamsTest, TheStoreKeepsParametersSmallAndHandsThemBackExactly)
{
    // Eight rounds of five samples make 40 parameters. The round's number goes into the name, as
    // in "A0" and "A1", so no two are alike.
    std::vector<PartParam> params;
    for (int i = 0; i < 8; ++i) {
        // Taken by value, because the loop changes each parameter and then moves it into the list.
        for (PartParam param : SampleParams()) {
            param.name += std::to_string(i);
            param.description =
                u"The \u00e6 of " + std::u16string(param.name.begin(), param.name.end());
            params.push_back(std::move(param));
        }
    }
    GSHandle handle = sim::BuildParamHandle(host.Mem(), params);
    ASSERT_NE(handle, nullptr);
    // What the add-on may leave behind a terminator comes back as well.
    API_AddParType* records = reinterpret_cast<API_AddParType*>(*handle);
    // The last unit of the text field, far behind the end of "label0". Reading it as a string
    // would never show it, so only a store that keeps whole records brings it back.
    records[2].value.uStr[API_ParamTextUnits - 1] = u'!';
    records[5].uDescname[400] = u'?';
    records[7].reserved[3] = -1;
    // Taken before the memo is disposed of; these bytes are the reference for the comparisons
    // below.
    const std::vector<char> flattened = sim::FlattenParamHandle(host.Mem(), handle);

    API_Element element{};
    element.header.type = API_ObjectID;
    element.header.layer = 1;
    API_ElementMemo memo{};
    memo.params = reinterpret_cast<API_AddParType**>(handle);
    ASSERT_EQ(HostCreateElement(&element, &memo), NoError);
    ASSERT_EQ(HostDisposeElementMemo(&memo), NoError);

    const std::vector<char>* stored =
        host.Elements().StoredPart(element.header.guid, sim::ElementDatabase::Params);
    ASSERT_NE(stored, nullptr);
    const std::vector<char> packed = *stored;
    // 40 records of 1600 bytes are 64000, so the stored part has to stay below 12800 bytes.
    EXPECT_LT(packed.size(), params.size() * sizeof(API_AddParType) / 5);

    API_ElementMemo read{};
    ASSERT_EQ(HostGetElementMemo(element.header.guid, &read, APIMemoMask_Params), NoError);
    const GSHandle back = reinterpret_cast<GSHandle>(read.params);
    ASSERT_EQ(host.Mem().HandleSize(back), GSSize(params.size() * sizeof(API_AddParType)));
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(i);
        // A copy, as its array handle is blanked further down while the original is still needed
        // for reading and disposal.
        API_AddParType record = (*read.params)[i];
        const bool array = record.dim1 != 0 && record.dim2 != 0;
        if (array) {
            const GSHandle cells = record.value.array;
            const std::vector<char> bytes(*cells, *cells + host.Mem().HandleSize(cells));
            // Builds the cells by hand: each string with its terminator, one after the other, or
            // the numbers as plain doubles of 8 bytes.
            const std::vector<char> expected = [&] {
                const sim::PartParam& param = params[i];
                std::vector<char> raw;
                if (param.type == APIParT_CString) {
                    for (const std::u16string& text : param.texts) {
                        const char* units = reinterpret_cast<const char*>(text.c_str());
                        raw.insert(raw.end(), units, units + 2 * (text.size() + 1));
                    }
                } else {
                    const char* units = reinterpret_cast<const char*>(param.numbers.data());
                    raw.assign(units, units + 8 * param.numbers.size());
                }
                return raw;
            }();
            EXPECT_EQ(bytes, expected);
            // The handle is a new one on each read and cannot match the flattened bytes. With it
            // set to null, the rest of the record can be compared byte for byte.
            record.value.array = nullptr;
        }
        // The records follow 8 leading bytes and stand back to back, so record i starts at 8 +
        // 1600 * i.
        EXPECT_EQ(std::memcmp(&record, flattened.data() + 8 + i * sizeof record, sizeof record), 0);
    }
    EXPECT_EQ((*read.params)[2].value.uStr[API_ParamTextUnits - 1], u'!');
    EXPECT_EQ((*read.params)[5].uDescname[400], u'?');
    ExpectSame(sim::ReadParamHandle(host.Mem(), back), params);
    HostDisposeElementMemo(&read);

    // A project file keeps the flattened bytes, and reopened they are packed again.
    sim::ElementDatabase::Contents saved = host.Elements().Saved();
    ASSERT_EQ(saved.elements.size(), 1u);
    EXPECT_EQ(saved.elements[0].parts[sim::ElementDatabase::Params], flattened);
    host.Elements().Restore(std::move(saved));
    // Fetched again, because the earlier pointer led into the contents that Restore has replaced.
    stored = host.Elements().StoredPart(element.header.guid, sim::ElementDatabase::Params);
    ASSERT_NE(stored, nullptr);
    EXPECT_LT(stored->size(), params.size() * sizeof(API_AddParType) / 5);
    std::vector<char> unpacked;
    ASSERT_TRUE(sim::UnpackParamBytes(*stored, &unpacked));
    EXPECT_EQ(unpacked, flattened);
}

// Works on plain byte vectors, so it needs neither the fixture nor a host.
TEST(StoredParamBytes, PackingGivesBackEveryByteAndRefusesWhatIsNoPacking)
{
    const std::vector<std::vector<char>> cases = {
        {},
        {1},
        std::vector<char>(7, 0),
        std::vector<char>(8, 0),
        std::vector<char>(4000, 0),
        [] {
            // 4099 is 512 * 8 + 3, so the bytes do not end on a multiple of 8.
            std::vector<char> bytes(4099, 0);
            // Bytes at both ends, on either side of the boundary at 16, and alone among long runs
            // of zeros. The remainder plus 1 is never 0, for example 2048 % 251 + 1 = 41, so each
            // of them stands out.
            for (size_t at : {0, 9, 15, 16, 2048, 4090, 4098}) bytes[at] = char(at % 251 + 1);
            return bytes;
        }(),
    };
    for (const std::vector<char>& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        const std::vector<char> packed = sim::PackParamBytes(bytes);
        // Starts with a byte in it, so unpacking must replace what the vector held, even when the
        // result is empty.
        std::vector<char> back{'x'};
        ASSERT_TRUE(sim::UnpackParamBytes(packed, &back));
        EXPECT_EQ(back, bytes);
        // Cut short or with bytes after it, a packing is refused.
        for (size_t cut = 0; cut < packed.size(); ++cut)
            EXPECT_FALSE(sim::UnpackParamBytes(
                std::vector<char>(packed.begin(), packed.begin() + GSSize(cut)), &back));
        std::vector<char> longer = packed;
        // The extra byte is zero, so it must be refused for being there and not for its value.
        longer.push_back(0);
        EXPECT_FALSE(sim::UnpackParamBytes(longer, &back));
    }
    std::vector<char> back;
    // Runs beyond the size it gives, and an endless count.
    EXPECT_FALSE(sim::UnpackParamBytes({8, 0, 9}, &back));
    EXPECT_FALSE(sim::UnpackParamBytes({4, 0, 0}, &back));
    EXPECT_FALSE(sim::UnpackParamBytes(std::vector<char>(12, char(0xFF)), &back));
}

}  // namespace

}  // namespace LV_TEST_UNIT
