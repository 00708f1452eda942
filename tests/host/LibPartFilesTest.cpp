#include "LibPartFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "APIAddon.h"
#include "FileSystem.h"
#include "GSString.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "params/ElementLPs.h"
#include "params/PrefsLP.h"

namespace LV_TEST_UNIT {

namespace {

using sim::LibPartFile;
using sim::ParseLibPartFile;
using sim::PartParam;

TEST(LibPartFilesTest, ReadsEveryKindOfParameter)
{
    const std::string text =
        "# comment\r\n"
        "\r\n"
        "libpart \"SOSI OBJECT\" object\r\n"
        "  # indented comment with a \" quote\n"
        "param A        length      -1.5\n"
        "param n        integer     +3\n"
        "param flag     boolean     1\n"
        "param title    title\n"
        "param label    string      \"say \\\"hi\\\" \\\\ \xC3\xA9\xF0\x9D\x84\x9E\"\n"
        "param grid     real[2,3]   1 2 3 4 5 6.25e-1\n"
        "param names    string[1,2] \"\" \"b c\"\n"
        "end\n"
        "# trailing comment\n";
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile(text, &part, &error)) << error;
    EXPECT_EQ(part.name, "SOSI OBJECT");
    EXPECT_EQ(part.typeId, APILib_ObjectID);
    ASSERT_EQ(part.params.size(), 7u);

    const PartParam& a = part.params[0];
    EXPECT_EQ(a.name, "A");
    EXPECT_EQ(a.type, APIParT_Length);
    EXPECT_EQ(a.rows, 0);
    EXPECT_EQ(a.columns, 0);
    EXPECT_EQ(a.number, -1.5);
    EXPECT_EQ(part.params[1].type, APIParT_Integer);
    EXPECT_EQ(part.params[1].number, 3.0);
    EXPECT_EQ(part.params[2].type, APIParT_Boolean);
    EXPECT_EQ(part.params[2].number, 1.0);
    EXPECT_EQ(part.params[3].type, APIParT_Title);

    const PartParam& label = part.params[4];
    EXPECT_EQ(label.type, APIParT_CString);
    EXPECT_EQ(label.text, u"say \"hi\" \\ \u00e9\U0001D11E");
    EXPECT_TRUE(label.texts.empty());

    const PartParam& grid = part.params[5];
    EXPECT_EQ(grid.type, APIParT_RealNum);
    EXPECT_EQ(grid.rows, 2);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.numbers, (std::vector<double>{1, 2, 3, 4, 5, 0.625}));

    const PartParam& names = part.params[6];
    EXPECT_EQ(names.rows, 1);
    EXPECT_EQ(names.columns, 2);
    EXPECT_EQ(names.texts, (std::vector<std::u16string>{u"", u"b c"}));
}

TEST(LibPartFilesTest, PicturesAndPartsWithoutParameters)
{
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile("libpart \"Pal_Road\" picture\nend", &part, &error)) << error;
    EXPECT_EQ(part.typeId, APILib_PictureID);
    EXPECT_TRUE(part.params.empty());
}

TEST(LibPartFilesTest, DescriptionsFollowTheirParameter)
{
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(
        ParseLibPartFile("libpart \"P\" object\nparam A length 1\nparam d real 0\n"
                         "desc \"Depth \\\"m\\\"\"\nend\n",
                         &part, &error))
        << error;
    ASSERT_EQ(part.params.size(), 2u);
    EXPECT_TRUE(part.params[0].description.empty());
    EXPECT_EQ(part.params[1].description, u"Depth \"m\"");
    const std::string head = "libpart \"P\" object\n";
    for (const std::string& bad :
         {head + "desc \"x\"\nend\n", head + "param A length 1\ndesc x\nend\n",
          head + "param A length 1\ndesc \"x\" \"y\"\nend\n"}) {
        EXPECT_FALSE(ParseLibPartFile(bad, &part, &error)) << bad;
        EXPECT_NE(error.find("\"desc\" takes one quoted text"), std::string::npos) << error;
    }
}

TEST(LibPartFilesTest, IdentifiersOfThePartAndItsParent)
{
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(
        ParseLibPartFile("libpart \"P\" object\nids \"{1}-{2}\" \"\"\nend\n", &part, &error))
        << error;
    EXPECT_EQ(part.ownId, "{1}-{2}");
    EXPECT_EQ(part.parentId, "");
    const std::string head = "libpart \"P\" object\n";
    for (const std::string& bad : {head + "ids \"x\"\nend\n", head + "ids x y\nend\n",
                                   head + "ids \"" + std::string(128, 'x') + "\" \"\"\nend\n"}) {
        EXPECT_FALSE(ParseLibPartFile(bad, &part, &error)) << bad;
        EXPECT_NE(error.find("\"ids\" takes"), std::string::npos) << error;
    }
}

TEST(LibPartFilesTest, RefusesMalformedFilesWithTheLine)
{
    const std::string head = "libpart \"P\" object\n";
    const std::string longName(32, 'n');
    const std::string longText(256, 'x');
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "empty file"},
        {"# only a comment\n", "empty file"},
        {head + "param A length 1\n", "no \"end\""},
        {"libpart P object\nend\n", "line 1: "},
        {"libpart \"\" object\nend\n", "line 1: bad library part name"},
        {"libpart \"P\" macro\nend\n", "line 1: unknown part type \"macro\""},
        {"libpart \"P\" object extra\nend\n", "line 1: "},
        {"param A length 1\nend\n", "line 1: "},
        {head + "param A length\nend\n", "line 2: "},
        {head + "param 2A length 1\nend\n", "line 2: bad parameter name \"2A\""},
        {head + "param a-b length 1\nend\n", "line 2: bad parameter name"},
        {head + "param " + longName + " length 1\nend\n", "line 2: bad parameter name"},
        {head + "param A lenght 1\nend\n", "line 2: unknown type \"lenght\""},
        {head + "param A real[0,3] 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2] 0 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2,2 0 0 0 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[-1,2] 0\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[300,300] 0\nend\n", "line 2: array too large"},
        {head + "param A title[1,1]\nend\n", "line 2: bad array dimensions"},
        {head + "param A real[2,2] 1 2 3\nend\n", "line 2: A: 4 values expected, 3 given"},
        {head + "param A real 1 2\nend\n", "line 2: A: 1 values expected, 2 given"},
        {head + "param A title 0\nend\n", "line 2: A: 0 values expected, 1 given"},
        {head + "param A integer 1.5\nend\n", "line 2: A: bad value \"1.5\""},
        {head + "param A boolean 2\nend\n", "line 2: A: bad value \"2\""},
        {head + "param A real nan\nend\n", "line 2: A: bad value"},
        {head + "param A real inf\nend\n", "line 2: A: bad value"},
        {head + "param A real 1e999\nend\n", "line 2: A: bad value"},
        {head + "param A real 1,5\nend\n", "line 2: A: bad value"},
        {head + "param A real \"1\"\nend\n", "line 2: A: bad value"},
        {head + "param A string abc\nend\n", "line 2: A: texts are written in quotes"},
        {head + "param A string \"abc\nend\n", "line 2: unterminated text"},
        {head + "param A string \"a\\qb\"\nend\n", "line 2: unknown escape"},
        {head + "param A string \"a\"b\nend\n", "line 2: no blank after a text"},
        {head + "param A string \"a\x01\"\nend\n", "line 2: control character"},
        {head + "param A string \"" + longText + "\"\nend\n", "line 2: A: text longer"},
        {head + "param A length 1\nparam a length 1\nend\n", "line 3: parameter \"a\" given twice"},
        {head + "size 1\nend\n", "line 2: expected \"param\" or \"end\""},
        {head + "end now\n", "line 2: \"end\" stands alone"},
        {head + "end\nparam A length 1\n", "line 3: text after \"end\""},
    };
    for (const auto& c : cases) {
        LibPartFile part;
        part.name = "stale";
        std::string error;
        EXPECT_FALSE(ParseLibPartFile(c.text, &part, &error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n  gave: " << error;
        EXPECT_TRUE(part.name.empty() && part.params.empty()) << c.text;
    }
}

TEST(LibPartFilesTest, TextsUpToTheValuePlaceAreKept)
{
    // 255 units fit the host's value place with its terminator; a character
    // outside the basic plane takes two of them.
    const std::string fits(253, 'x');
    LibPartFile part;
    std::string error;
    ASSERT_TRUE(ParseLibPartFile(
        "libpart \"P\" object\nparam t string \"" + fits + "\xF0\x9D\x84\x9E\"\nend\n", &part,
        &error))
        << error;
    EXPECT_EQ(part.params[0].text.size(), 255u);
    EXPECT_FALSE(ParseLibPartFile(
        "libpart \"P\" object\nparam t string \"" + fits + "x\xF0\x9D\x84\x9E\"\nend\n", &part,
        &error));
}

TEST(LibPartFilesTest, LoadsAFileNamedAfterItsPart)
{
    sim::HostSim host;
    ASSERT_TRUE(host.Files().PutFile("C:\\L\\Road.gsm", "libpart \"Road\" object\nend\n"));
    ASSERT_TRUE(host.Files().PutFile("C:\\L\\Other.gsm", "libpart \"Road\" object\nend\n"));
    ASSERT_TRUE(host.Files().PutFile("C:\\L\\Bad.gsm", "part"));
    LibPartFile part;
    std::string error;
    EXPECT_TRUE(sim::LoadLibPartFile(host.Files(), "C:\\L\\Road.gsm", &part, &error)) << error;
    EXPECT_EQ(part.name, "Road");

    const struct {
        const char* path;
        const char* error;
    } cases[] = {
        {"C:\\L\\Other.gsm", "the file holds the part \"Road\""},
        {"C:\\L\\Bad.gsm", "line 1: "},
        {"C:\\L\\None.gsm", "no such file"},
        {"C:\\L", "no such file"},
        {"C:\\..\\Road.gsm", "no such file"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(sim::LoadLibPartFile(host.Files(), c.path, &part, &error)) << c.path;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.path << "\n  gave: " << error;
        EXPECT_TRUE(part.name.empty()) << c.path;
    }
}

// The library parts the add-on ships, loaded by the simulated host from the
// files in resources/VRN_Library and checked against the add-on's tables.

constexpr const char* kLibrary = "C:\\Addon\\VRN_Library";

enum class Kind { Number, Text, Numbers, Texts };

// What each of the add-on's tables expects of a part: its parameter names in
// order, and the names that are not numeric scalars.
struct PartTable {
    std::vector<std::string> names;
    std::set<std::string> texts;
    std::set<std::string> numberArrays;
    std::set<std::string> textArrays;
};

// The names of indices 0 to last in index order, each once. Every index must
// name a parameter.
std::vector<std::string> ViewNames(BaseLP& view, Int32 last)
{
    std::vector<std::string> names;
    for (Int32 index = 0; index <= last; ++index) {
        const std::string name = view.GetParamName(index);
        EXPECT_NE(name, "???") << "index " << index;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

template <class View>
PartTable ViewTable(View view, Int32 last)
{
    return {ViewNames(view, last), {}, {}, {}};
}

// The element parts share the names of indices 3 to 42, with their texts and
// point arrays.
PartTable ElementTable(BaseIDLP&& view, Int32 last, std::set<std::string> texts = {},
                       std::set<std::string> numberArrays = {},
                       std::set<std::string> textArrays = {})
{
    texts.insert({"operatore", "macro_name"});
    numberArrays.insert({"nodi_ostacoli", "ostacolo", "cuts_enne", "cuts_node", "perimetro_base_SX",
                         "perimetro_base_DX", "perimetro_base", "et_curb_node"});
    return {ViewNames(view, last), texts, numberArrays, textArrays};
}

DiggingLP SlopedDigging()
{
    DiggingLP view;
    view.sloped = 1;
    return view;
}

std::map<std::string, PartTable> ExpectedParts()
{
    std::map<std::string, PartTable> parts;
    parts["LV_BasinBuilder"] = ElementTable(BasinBuilderLP(), 44);
    parts["LV_BASIN"] = ElementTable(BasinLP(), 47);
    parts["LV_BRIDGE"] = ElementTable(BridgeLP(), 61, {"posizione"});
    parts["LV_BUILDING"] = ElementTable(BuildingLP(), 49);
    parts["LV_CONTOURLINES"] = ElementTable(
        ContourLineLP(), 70, {}, {"rgb_colore", "BB_coor", "quantita"}, {"identificatori"});
    parts["LV_CURB"] = ElementTable(CurbLP(), 54);
    // The plateau lacks the slope parameters 46 to 49 of the sloped one.
    parts["LV_PLATEAU"] = ElementTable(DiggingLP(), 45);
    parts["LV_PLATEAU"].names.push_back(DiggingLP().GetParamName(50));
    parts["LV_SLOPED_PLATEAU"] = ElementTable(SlopedDigging(), 50);
    parts["LV_DITCH"] = ElementTable(DitchLP(), 60);
    parts["LV_slope_marker"] = ElementTable(GradientLP(), 52);
    parts["LV_RETAINING_WALL"] = ElementTable(ObstacleLP(), 48, {}, {"originale"});
    parts["LV_PAINTER"] = ElementTable(PaintLP(), 53, {},
                                       {"nodes", "coordinates", "mat", "retino", "penna_retino",
                                        "sfondo_retino", "penna", "origine", "dislivello"});
    parts["LV_RAILWAY"] = ElementTable(RailwayLP(), 77, {"font"}, {"road_SX", "road_DX"});
    parts["LV_ROAD"] = ElementTable(RoadLP(), 71, {"font"}, {"road_SX", "road_DX"});
    parts["LV_SIDEWALK"] = ElementTable(SideWalkLP(), 44);
    parts["LV_WALL"] = ElementTable(WallLP(), 46, {"posizione"});

    parts["LV_Localizator"] = ViewTable(LocalizatorLP(), 3);
    parts["LV_LEVEL_MARKER"] = ViewTable(MarkerLP(), 25);
    parts["LV_LEVEL_MARKER"].texts = {"font", "codice", "commenti"};
    parts["LV_LEVEL_MARKER"].numberArrays = {"livello", "point_ref"};
    parts["LV_POINT_MARKER"] = ViewTable(MarkerPtLP(), 19);
    parts["LV_POINT_MARKER"].texts = {"font"};
    parts["LV_POINT_MARKER"].numberArrays = {"coordinates"};
    parts["LV_POINT_MARKER"].textArrays = {"codice", "commenti"};
    parts["LV_SLOPE_RANGE"] = ViewTable(SlopeRangeLP(), 31);
    parts["LV_SLOPE_RANGE"].texts = {"text_A", "text_B", "text_C", "font_family"};
    parts["LV_SLOPE_RANGE"].numberArrays = {"XYZ_mask", "indici", "slopes"};

    parts["LV_PREFS"] = ViewTable(PrefsLP(), 254);
    parts["LV_PREFS"].texts = {"punti_code",
                               "outline_ID",
                               "terrain_ID",
                               "plateau_ID",
                               "sidewalk_ID",
                               "road_ID",
                               "road_sect_text",
                               "basin_ID",
                               "building_ID",
                               "paint_ID",
                               "LVwall_ID",
                               "LVbridge_ID",
                               "railway_ID",
                               "retaining_ID",
                               "level_font",
                               "slopeRange_text_A",
                               "slopeRange_text_B",
                               "slopeRange_text_C",
                               "slopeRange_font_family",
                               "ditch_ID",
                               "curb_ID",
                               "gradient_lv_ID"};
    parts["LV_PREFS"].numberArrays = {"show_depth_RGB"};

    // Parts without a view: their parameters as the import names them.
    parts["SOSI OBJECT"] = {{"A",
                             "B",
                             "OBJECTTYPE",
                             "XYZ",
                             "gs_cont_pen",
                             "used_by_Lomvand",
                             "sbagliato",
                             "stile",
                             "dato",
                             "show_2D",
                             "gs_fill_pen",
                             "gs_back_pen",
                             "gs_fill_type",
                             "gs_detlevel_3D",
                             "top_surface_style",
                             "penna_3D",
                             "top_material",
                             "side_material",
                             "bottom_material",
                             "gs_shadow",
                             "use_1_material"},
                            {"OBJECTTYPE", "stile", "dato", "gs_detlevel_3D", "top_surface_style"},
                            {"XYZ"},
                            {}};
    parts["SOSI_COORDINATE_LOCATOR"] = {
        {"A", "B", "X_origo_mondo", "Y_origo_mondo", "Z_origo_mondo", "used_by_Lomvand",
         "dim_marker", "font", "gs_cont_pen", "fontsize", "text_pen", "stile"},
        {"font", "stile"},
        {},
        {}};
    parts["GIS_PROTOTYPE"] = {
        {"A", "B", "ZZYZX", "XYZ", "quiota_base", "language", "sbagliato"}, {}, {"XYZ"}, {}};
    parts["GIS_SUBTYPE"] = parts["GIS_PROTOTYPE"];
    parts["VT_TREE"] = {{"A",
                         "B",
                         "ZZYZX",
                         "enne_rami",
                         "enne_cicli",
                         "angolo",
                         "max_height",
                         "XY_box",
                         "spostamento",
                         "lunghezza",
                         "alfa",
                         "beta",
                         "ciclo",
                         "tronco",
                         "mat",
                         "mat_foglie",
                         "doppio",
                         "stile",
                         "ramo_custom",
                         "tipo_foglia",
                         "foglia_custom",
                         "risoluzione",
                         "tipo_simbolo",
                         "penna_chioma",
                         "penna_bordo",
                         "penna_ombra",
                         "penna_ombra_2",
                         "sole",
                         "verso_ombra",
                         "D",
                         "nome",
                         "F",
                         "penna_font",
                         "E",
                         "VT_TREE_sp0",
                         "VT_TREE_sp1",
                         "VT_TREE_sp2",
                         "VT_TREE_sp3"},
                        {"ramo_custom", "foglia_custom", "nome", "E"},
                        {"XY_box", "spostamento", "lunghezza", "alfa", "beta", "ciclo"},
                        {}};
    parts["VT_Settings_SubType"] = parts["VT_TREE"];
    for (const char* style : {"VT_Trunk_01", "VT_Trunk_02", "VT_Trunk_03", "VT_Leaves_00",
                              "VT_Leaves_01", "VT_Leaves_02"})
        parts[style] = {{"A", "B", "ZZYZX"}, {}, {}, {}};
    return parts;
}

// Arrays whose shape the add-on fixes; 0 rows: any number of rows.
const std::map<std::string, std::pair<Int32, Int32>> kShapes = {
    {"rgb_colore", {4, 3}}, {"show_depth_RGB", {4, 3}}, {"BB_coor", {2, 2}},
    {"point_ref", {1, 2}},  {"origine", {1, 2}},        {"cuts_enne", {1, 2}},
    {"quantita", {0, 2}},   {"identificatori", {0, 2}}, {"XYZ", {0, 4}},
    {"XY_box", {2, 2}},
};

class LibraryFolderTest : public HostTest {
protected:
    void SetUp() override
    {
        const std::filesystem::path source =
            std::filesystem::path(LV_TEST_DATA_DIR) / ".." / ".." / "resources" / "VRN_Library";
        for (const auto& entry : std::filesystem::directory_iterator(source)) {
            if (entry.path().extension() != ".gsm") continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << file.rdbuf();
            const std::string name = entry.path().stem().string();
            files.push_back(name);
            ASSERT_TRUE(host.Files().PutFile((std::string(kLibrary) + "\\" + name + ".gsm").c_str(),
                                             bytes.str()));
        }
        host.Libs().SetLoaded({kLibrary});
    }

    void TearDown() override { ExpectNoLeaks(); }

    // The part's index as the add-on finds it, or 0.
    Int32 Search(const std::string& name)
    {
        API_LibPart part{};
        part.typeId = APILib_ObjectID;
        const std::u16string units = GS::UniString(name.c_str()).Units();
        std::copy(units.begin(), units.end(), part.name);
        if (HostSearchLibPart(&part) != NoError) return 0;
        delete part.location;
        return part.index;
    }

    std::vector<std::string> files;
};

TEST_F(LibraryFolderTest, HoldsExactlyTheExpectedParts)
{
    std::vector<std::string> expected;
    for (const auto& [name, table] : ExpectedParts()) expected.push_back(name);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, expected);
}

TEST_F(LibraryFolderTest, EveryPartLoadsWithTheParametersOfItsTable)
{
    for (const auto& [partName, table] : ExpectedParts()) {
        SCOPED_TRACE(partName);
        const Int32 index = Search(partName);
        ASSERT_GT(index, 0);
        API_LibPartParams params{};
        ASSERT_EQ(HostGetLibPartParams(index, &params), NoError);
        const Int32 count = ParamRecordCount(params.params);
        EXPECT_EQ(params.paramCount, count);

        std::vector<std::string> names;
        for (Int32 i = 0; i < count; ++i) {
            const API_AddParType& record = ParamRecord(params.params, i);
            const std::string name = record.name;
            names.push_back(name);
            const bool isArray = record.dim1 != 0 && record.dim2 != 0;
            const bool isText = record.typeID == APIParT_CString;
            const Kind kind = isArray ? (isText ? Kind::Texts : Kind::Numbers)
                                      : (isText ? Kind::Text : Kind::Number);
            const Kind expected = table.texts.count(name)          ? Kind::Text
                                  : table.numberArrays.count(name) ? Kind::Numbers
                                  : table.textArrays.count(name)   ? Kind::Texts
                                                                   : Kind::Number;
            EXPECT_EQ(kind, expected) << name;
            EXPECT_EQ(record.dim1 == 0, record.dim2 == 0) << name;
            if (isArray) {
                const auto shape = kShapes.find(name);
                if (shape != kShapes.end()) {
                    if (shape->second.first != 0) {
                        EXPECT_EQ(record.dim1, shape->second.first) << name;
                    }
                    EXPECT_EQ(record.dim2, shape->second.second) << name;
                }
                const size_t cells = size_t(record.dim1) * size_t(record.dim2);
                const size_t given = isText ? ParamTexts(params.params, i).size()
                                            : ParamNumbers(params.params, i).size();
                EXPECT_EQ(given, cells) << name;
            }
        }
        EXPECT_EQ(names, table.names);
        ASSERT_EQ(HostDisposeLibPartParams(&params.params), NoError);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
