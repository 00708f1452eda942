/*
 * Tests how a new GIS library part is built from a dBASE field list and a prototype part, on a
 * simulated host. The fixture installs the subtype and the prototype in an add-on library next to
 * an empty embedded one. BuildNewGisParamList takes the fields and CreateGisLibPart only a name
 * and a prototype index, so the two must run in that order. The results are read back from the
 * host's files and part parameters. The parameter list and the count of subtype parameters are
 * globals, which each TearDown resets.
 */
#include "import/gis/GisObjectPart.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIParams.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "foundation/LibPartLookup.h"
#include "import/gis/ShapefileGisImport.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapeData.h"
#include "import/shapefile/ShapefileImport.h"

namespace LV_TEST_UNIT {

namespace {

// SetUp registers this as the subtype's own id and as the parent id of GIS_PROTOTYPE. The parent
// link decides what counts as a GIS object.
constexpr char kSubtypeId[] =
    "{5AB0C0DE-0000-0000-0000-000000000001}-{00000000-0000-0000-0000-000000000001}";
constexpr char kPrototypeId[] =
    "{5AB0C0DE-0000-0000-0000-000000000002}-{00000000-0000-0000-0000-000000000001}";

// The kind decides the type of the parameter made from the field: 1 gives a text, 0 an integer,
// and a negative number a real with that many decimals, so -2 stands for two.
DBFFieldData Field(const char* name, Int16 kind, bool selected = true)
{
    DBFFieldData field;
    field.name = TQ_String(name);
    field.kind = kind;
    field.selected = selected;
    return field;
}

class GisObjectPartTest : public HostTest {
protected:
    // The order matters: the part files must exist and the libraries be loaded before ids are set
    // by part name and the prototype's index is looked up.
    void SetUp() override
    {
        for (const char* name : {"GIS_SUBTYPE", "GIS_PROTOTYPE"})
            ASSERT_TRUE(host.Files().PutFile(
                (std::string("C:\\Addon\\VRN_Library\\") + name + ".gsm").c_str(),
                ShippedPart(name)));
        // The embedded folder starts with this file and no part, so a .gsm found there later was
        // made by the test.
        ASSERT_TRUE(host.Files().PutFile("C:\\Project\\Embedded\\keep.txt", ""));
        host.Libs().SetLoaded({"C:\\Project\\Embedded", "C:\\Addon\\VRN_Library"});
        // Index 0 picks the first folder of the loaded list, which is where new parts are expected
        // to land.
        host.Libs().SetEmbeddedIndex(0);
        host.Libs().SetUniqueIds("GIS_SUBTYPE", kSubtypeId, "");
        host.Libs().SetUniqueIds("GIS_PROTOTYPE", kPrototypeId, kSubtypeId);
        // The subtype brings seven parameters. Every new part must begin with them, so its own
        // parameters start at index 7.
        gGisSubtypeParamCount = 7;
        prototype = IndexOf("GIS_PROTOTYPE");
    }
    // The globals outlive the test. They are emptied before the leak check, which would otherwise
    // count what the list still holds.
    void TearDown() override
    {
        gShpParamList->Clear();
        gGisSubtypeParamCount = 0;
        ExpectNoLeaks();
    }

    // Gives -1 when the host knows no such part, so a failed lookup shows up in the caller's own
    // check.
    Int32 IndexOf(const char* name)
    {
        API_LibPart part;
        if (SearchLibPartRecord(TQ_String(name), APILib_ObjectID, &part) != NoError) return -1;
        // The search hands the location over to the caller, and only the index is needed here.
        delete part.location;
        return part.index;
    }

    bool Exists(const char* path)
    {
        std::string bytes;
        return host.Files().FileBytes(GS::UniString(path), &bytes);
    }

    // Reads the parameters a part starts with. The checks are EXPECT because ASSERT can't be used
    // in a function that returns a value; after a failure the caller goes on with whatever was
    // filled in.
    std::vector<sim::PartParam> Defaults(const char* name)
    {
        sim::Libraries::PartRef part;
        std::vector<sim::PartParam> params;
        std::string error;
        EXPECT_TRUE(host.Libs().PartOfIndex(IndexOf(name), &part));
        EXPECT_TRUE(host.Params().PartDefaults(part, &params, &error)) << error;
        return params;
    }

    Int32 prototype = -1;
};

TEST_F(GisObjectPartTest, NewPartCarriesTitleAndOneParameterPerPickedField)
{
    // The prototype carries a section the new part must not inherit, and a
    // parameter of its own behind the subtype's.
    std::vector<sim::PartParam> params = Defaults("GIS_PROTOTYPE");
    sim::PartParam extra;
    extra.name = "old_extra";
    params.push_back(extra);
    host.Params().SetPartParams("GIS_PROTOTYPE", params);
    API_LibPartSection ancs{};
    // The same section type is looked for in the new part at the end of the test.
    ancs.sectType = HostRequestCode("ANCS");
    GSHandle bytes = BMAllocateHandle(4, ALLOCATE_CLEAR, 0);
    ASSERT_EQ(HostUpdateLibPartSection(prototype, &ancs, bytes, nullptr), NoError);
    BMKillHandle(&bytes);

    TQ_List<DBFFieldData> fields;
    // An index of -1 appends, so the fields keep this order, and the new parameters must follow
    // it. SKIP is not selected and must leave no trace.
    for (const DBFFieldData& field : {Field("NAME", 1), Field("HEIGHT", -2),
                                      Field("SKIP", 0, false), Field("COUNT", 0), Field("CODE", 1)})
        fields.Insert(field, -1);
    ASSERT_TRUE(BuildNewGisParamList(fields));
    ASSERT_TRUE(CreateGisLibPart(TQ_String("Roads"), prototype, true));

    EXPECT_TRUE(Exists("C:\\Project\\Embedded\\Roads.gsm"));
    const std::vector<sim::PartParam>* made = host.Params().PartParams("Roads");
    ASSERT_NE(made, nullptr);
    // Seven parameters of the subtype, one title and four picked fields make 12. The prototype's
    // old_extra would make it 13.
    ASSERT_EQ(made->size(), 12u);
    // Each type letter has its own counter: NAME and CODE are both texts and become T_1 and T_2,
    // although HEIGHT and COUNT lie between them. The field's name survives only as the
    // description, which is how an import finds the parameter again.
    const struct {
        const char* name;
        Int32 type;
        const char16_t* description;
        UInt16 flags;
    } expected[] = {
        {"C_1", APIParT_Title, u"Data imported from shapefile", 0},
        {"T_1", APIParT_CString, u"NAME", 1},
        {"R_1", APIParT_RealNum, u"HEIGHT", 1},
        {"I_1", APIParT_Integer, u"COUNT", 1},
        {"T_2", APIParT_CString, u"CODE", 1},
    };
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ((*made)[i].name, Defaults("GIS_SUBTYPE")[i].name);
    // Skips the seven shared parameters, so k = 0 is the title at index 7 and k = 4 is CODE at
    // index 11.
    for (size_t k = 0; k < 5; ++k) {
        const sim::PartParam& param = (*made)[7 + k];
        SCOPED_TRACE(expected[k].name);
        EXPECT_EQ(param.name, expected[k].name);
        EXPECT_EQ(param.type, expected[k].type);
        EXPECT_EQ(param.description, expected[k].description);
        EXPECT_EQ(param.flags, expected[k].flags);
        EXPECT_EQ(param.rows, 0);
        EXPECT_EQ(param.number, 0.0);
        EXPECT_TRUE(param.text.empty());
    }

    const Int32 roads = IndexOf("Roads");
    Int32 count = 0;
    API_LibPartSection** sections = nullptr;
    ASSERT_EQ(HostGetLibPartSectionList(roads, &count, &sections), NoError);
    // The section added to the prototype above must not have been copied.
    for (Int32 i = 0; i < count; ++i) EXPECT_NE((*sections)[i].sectType, ancs.sectType);
    BMKillHandle(reinterpret_cast<GSHandle*>(&sections));

    // The new part is a child of the subtype: it counts as a GIS object.
    ShpImportOptions options;
    ASSERT_TRUE(CollectGisObjects(options));
    // Only the new part is listed; the prototype has the same parent but is left out.
    ASSERT_EQ(options.existingObjects.Count(), 1);
    EXPECT_EQ(options.existingObjects[0].Compare(TQ_String("Roads")), 0);
}

// An unselected field counts as no field: seven shared parameters and the title make eight.
TEST_F(GisObjectPartTest, WithoutPickedFieldsOnlyTheTitle)
{
    TQ_List<DBFFieldData> fields;
    fields.Insert(Field("NAME", 1, false), -1);
    ASSERT_TRUE(BuildNewGisParamList(fields));
    ASSERT_TRUE(CreateGisLibPart(TQ_String("Bare"), prototype, true));
    const std::vector<sim::PartParam>& made = *host.Params().PartParams("Bare");
    ASSERT_EQ(made.size(), 8u);
    EXPECT_EQ(made[7].name, "C_1");
}

TEST_F(GisObjectPartTest, SameNameReplacesThePart)
{
    TQ_List<DBFFieldData> fields;
    fields.Insert(Field("A1", 0), -1);
    ASSERT_TRUE(BuildNewGisParamList(fields));
    ASSERT_TRUE(CreateGisLibPart(TQ_String("Twice"), prototype, true));
    // The same field changes from integer to text. Its parameter, at index 8 behind the title,
    // would still be I_1 if the first part had survived.
    fields[0].kind = 1;
    ASSERT_TRUE(BuildNewGisParamList(fields));
    ASSERT_TRUE(CreateGisLibPart(TQ_String("Twice"), prototype, true));
    EXPECT_EQ((*host.Params().PartParams("Twice"))[8].name, "T_1");
}

TEST_F(GisObjectPartTest, NameThatWouldLeaveTheLibraryFolderIsRefused)
{
    ASSERT_TRUE(BuildNewGisParamList(TQ_List<DBFFieldData>()));
    // Device names are refused in any case and even with an extension, as con and LPT1.txt show.
    // Two dots are refused without a separator too. The longest name allowed has 251 characters,
    // which with .gsm makes 255, the usual limit for a Windows file name.
    const struct {
        std::u16string name;
        bool safe;
    } cases[] = {
        {u"Roads 2026", true},
        {u"Vei\u00e6", true},
        {u"", false},
        {u"..\\escape", false},
        {u"a/b", false},
        {u"C:evil", false},
        {u"a..b", false},
        {u"tab\there", false},
        {u"con", false},
        {u"LPT1.txt", false},
        {u"trailing.", false},
        {u"what?", false},
        {std::u16string(251, u'x'), true},
        {std::u16string(252, u'x'), false},
    };
    for (const auto& c : cases) {
        const TQ_String name(GS::UniString(c.name.data(), c.name.size()));
        SCOPED_TRACE(name.ToUniString().ToUtf8());
        EXPECT_EQ(IsSafeLibPartFileName(name), c.safe);
        // Refused names also go through CreateGisLibPart, so the test covers the creation itself
        // and not just the name check.
        if (!c.safe) {
            EXPECT_FALSE(CreateGisLibPart(name, prototype, true));
        }
    }
    // Seen from the embedded folder, "..\escape" would have ended up here.
    EXPECT_FALSE(Exists("C:\\Project\\escape.gsm"));
}

TEST_F(GisObjectPartTest, UnreadablePrototypeMakesNoPart)
{
    ASSERT_TRUE(BuildNewGisParamList(TQ_List<DBFFieldData>()));
    // The first request for the section list fails, so the prototype can't be read in full. The
    // creation must report that and leave no half-made file behind.
    host.Failures().FailNthCall("HostGetLibPartSectionList", 1, APIERR_GENERAL);
    EXPECT_FALSE(CreateGisLibPart(TQ_String("Broken"), prototype, true));
    EXPECT_FALSE(Exists("C:\\Project\\Embedded\\Broken.gsm"));
}

// The add-on's own library files tell the host which part derives from
// which, so new parts are GIS objects with nothing set up by hand.
class ShippedGisLibraryTest : public HostTest {
protected:
    void TearDown() override
    {
        gShpParamList->Clear();
        gGisSubtypeParamCount = 0;
        ExpectNoLeaks();
    }
};

// Unlike the tests above, this one sets no ids, so the parent links must come from the shipped
// files themselves.
TEST_F(ShippedGisLibraryTest, NewPartIsAChildOfTheShippedSubtype)
{
    for (const char* name : {"GIS_SUBTYPE", "GIS_PROTOTYPE"})
        ASSERT_TRUE(host.Files().PutFile(
            (std::string("C:\\Addon\\VRN_Library\\") + name + ".gsm").c_str(), ShippedPart(name)));
    ASSERT_TRUE(host.Files().PutFile("C:\\Project\\Embedded\\keep.txt", ""));
    host.Libs().SetLoaded({"C:\\Project\\Embedded", "C:\\Addon\\VRN_Library"});
    host.Libs().SetEmbeddedIndex(0);
    gGisSubtypeParamCount = 7;
    API_LibPart prototype;
    ASSERT_EQ(SearchLibPartRecord(TQ_String("GIS_PROTOTYPE"), APILib_ObjectID, &prototype),
              NoError);
    delete prototype.location;

    ShpImportOptions options;
    ASSERT_TRUE(CollectGisObjects(options));
    EXPECT_EQ(options.existingObjects.Count(), 0);  // the prototype is no object to use

    // No fields are needed here, since what makes the part a GIS object is its parent and not its
    // parameters.
    ASSERT_TRUE(BuildNewGisParamList(TQ_List<DBFFieldData>()));
    ASSERT_TRUE(CreateGisLibPart(TQ_String("Pipes"), prototype.index, true));
    ASSERT_TRUE(CollectGisObjects(options));
    ASSERT_EQ(options.existingObjects.Count(), 1);
    EXPECT_EQ(options.existingObjects[0].Compare(TQ_String("Pipes")), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
