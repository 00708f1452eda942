/*
 * Tests the import of shapefile shapes and their dBASE rows as placed GIS objects, from single
 * steps up to the whole command with its dialogs. The fixture loads library parts that fit or fail
 * to fit the fields in different ways, and offers helpers to fill fields, table and shapes in
 * memory. CreateGisObjects turns these into objects of one library part, and PlacedObjects reads
 * their parameters back from the simulated host. A shape finds its table row through its record
 * index, and a parameter its field mostly through its description.
 */
#include "import/gis/ShapefileGisImport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "FileSystem.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimFileDialog.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "dialogs/import/GisObjectDialogs.h"
#include "dialogs/import/ShapefileImportDialogs.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "import/gis/GisObjectPart.h"
#include "import/shapefile/DbaseReader.h"
#include "import/shapefile/ShapeData.h"
#include "import/shapefile/ShapefileImport.h"
#include "params/ProjectOffset.h"
#include "shell/ImportCommands.h"

namespace LV_TEST_UNIT {

namespace {

// Roads, Wrong and Short name this as their parent, and the settings service must be called with
// it.
constexpr char kSubtypeId[] =
    "{5AB0C0DE-0000-0000-0000-000000000001}-{00000000-0000-0000-0000-000000000001}";

// The description carries the field name that the import matches on. The flags follow what a newly
// created part has: 0 for the title and 1 for the others.
sim::PartParam Param(const char* name, Int32 type, const char16_t* description = u"")
{
    sim::PartParam param;
    param.name = name;
    param.type = type;
    param.description = description;
    param.flags = type == APIParT_Title ? 0 : 1;
    return param;
}

// The result points into the vector passed in, which must outlive it. A missing name is recorded
// as a failure, and a static empty parameter is returned so that the reference stays valid and the
// test can go on.
const sim::PartParam& Find(const std::vector<sim::PartParam>& params, const char* name)
{
    for (const sim::PartParam& param : params)
        if (param.name == name) return param;
    static const sim::PartParam none;
    ADD_FAILURE() << "no parameter " << name;
    return none;
}

API_Coord3D C(double x, double y, double z = 0.0)
{
    return API_Coord3D{x, y, z};
}

class ShapefileGisImportTest : public HostTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"GIS_SUBTYPE", "GIS_PROTOTYPE"})
            ASSERT_TRUE(host.Files().PutFile(
                (std::string("C:\\Addon\\VRN_Library\\") + name + ".gsm").c_str(),
                ShippedPart(name)));
        // With the fields added below, Roads fits in full, Wrong has HEIGHT in the wrong type,
        // Short lacks HEIGHT and COUNT, and NotGis has the right parameters but another parent.
        for (const char* name : {"Roads", "Wrong", "Short", "NotGis"})
            ASSERT_TRUE(host.Files().PutFile(
                (std::string("C:\\Project\\Embedded\\") + name + ".gsm").c_str(), "part"));
        host.Libs().SetLoaded({"C:\\Project\\Embedded", "C:\\Addon\\VRN_Library"});
        host.Libs().SetEmbeddedIndex(0);
        host.Libs().SetUniqueIds("GIS_SUBTYPE", kSubtypeId, "");
        host.Libs().SetUniqueIds("GIS_PROTOTYPE", "{P}-{1}", kSubtypeId);
        host.Libs().SetUniqueIds("Roads", "{R}-{1}", kSubtypeId);
        host.Libs().SetUniqueIds("Wrong", "{W}-{1}", kSubtypeId);
        host.Libs().SetUniqueIds("Short", "{S}-{1}", kSubtypeId);
        host.Libs().SetUniqueIds("NotGis", "{N}-{1}", "{other}-{1}");
        gGisSubtypeParamCount = 7;

        // Read from the shipped subtype, so the test parts begin with the real shared parameters
        // and not with a copy that could drift from them.
        const std::vector<sim::PartParam> shared = Shared();
        // Builds the layout of a created part: the shared parameters, the title, then one
        // parameter per field.
        auto object = [&](std::vector<sim::PartParam> own) {
            std::vector<sim::PartParam> all = shared;
            all.push_back(Param("C_1", APIParT_Title, u"Data imported from shapefile"));
            all.insert(all.end(), own.begin(), own.end());
            return all;
        };
        host.Params().SetPartParams("Roads", object({Param("T_1", APIParT_CString, u"NAME"),
                                                     Param("R_1", APIParT_RealNum, u"HEIGHT"),
                                                     Param("I_1", APIParT_Integer, u"COUNT")}));
        // HEIGHT as a text: it cannot take the numbers.
        host.Params().SetPartParams("Wrong", object({Param("T_1", APIParT_CString, u"NAME"),
                                                     Param("T_2", APIParT_CString, u"HEIGHT"),
                                                     Param("I_1", APIParT_Integer, u"COUNT")}));
        host.Params().SetPartParams("Short", object({Param("T_1", APIParT_CString, u"NAME")}));
        // The same parameters as Roads, so nothing but its parent can keep this part out of the
        // lists.
        host.Params().SetPartParams("NotGis", object({Param("T_1", APIParT_CString, u"NAME"),
                                                      Param("R_1", APIParT_RealNum, u"HEIGHT"),
                                                      Param("I_1", APIParT_Integer, u"COUNT")}));
        roads = IndexOf("Roads");

        // These match the three parameters of Roads by name and kind: a text, a number with two
        // decimals and an integer.
        AddField("NAME", 1);
        AddField("HEIGHT", -2);
        AddField("COUNT", 0);
    }
    void TearDown() override
    {
        gShpParamList->Clear();
        gGisSubtypeParamCount = 0;
        gShapeHeight = kNoShapeHeight;
        // Frees the fields, table and shapes before the leak check. The references to them dangle
        // from here on, so nothing after this line may use them.
        inputs.reset();
        ExpectNoLeaks();
    }

    std::vector<sim::PartParam> Shared()
    {
        sim::Libraries::PartRef part;
        std::vector<sim::PartParam> params;
        std::string error;
        EXPECT_TRUE(host.Libs().PartOfIndex(IndexOf("GIS_SUBTYPE"), &part));
        EXPECT_TRUE(host.Params().PartDefaults(part, &params, &error)) << error;
        return params;
    }

    // Gives -1 for an unknown part. The location comes back owned by the caller and is deleted.
    Int32 IndexOf(const char* name)
    {
        API_LibPart part;
        if (SearchLibPartRecord(TQ_String(name), APILib_ObjectID, &part) != NoError) return -1;
        delete part.location;
        return part.index;
    }

    void AddField(const char* name, Int16 kind)
    {
        DBFFieldData field;
        field.name = TQ_String(name);
        field.kind = kind;
        // Makes every test column wide enough for the short texts the rows use.
        field.length = 16;
        fields.Insert(field, -1);
    }

    // Adds one row at the end, so the first call fills record 0. The fields must be there first,
    // because the table takes its layout from them. Cells beyond the last field are ignored.
    void AddRow(std::vector<std::string> cells)
    {
        const Int32 row = table.Rows();
        ASSERT_TRUE(table.Resize(fields, row + 1));
        for (Int32 f = 0; f < Int32(cells.size()) && f < fields.Count(); ++f) {
            // The text must be shorter than the slot, so that strcpy still has room for the
            // closing zero.
            ASSERT_LT(cells[size_t(f)].size(), size_t(table.SlotSize(f)));
            std::strcpy(table.Cell(row, f), cells[size_t(f)].c_str());
        }
    }

    // The record is the index of the shape's row in the table. It may point past the last row, as
    // one test does on purpose.
    void AddShape(UInt32 type, std::vector<std::vector<API_Coord3D>> parts, Int32 record,
                  UInt16 state = 0)
    {
        SHPEntityData shape;
        shape.shapeType = type;
        shape.recordIndex = record;
        shape.state = state;
        for (const auto& points : parts) {
            SHPPolyData part;
            for (const API_Coord3D& point : points) part.points.Insert(point, -1);
            shape.parts.Insert(part, -1);
        }
        shapes.entities.Insert(shape, -1);
    }

    // Gives one parameter list per placed object, and the tests rely on these coming in the order
    // of creation. Each object must use the part in roads, so a test that imports into another
    // part has to change that member first.
    std::vector<std::vector<sim::PartParam>> PlacedObjects()
    {
        std::vector<std::vector<sim::PartParam>> objects;
        for (const API_Element& object : ElementsOfType(API_ObjectID)) {
            EXPECT_EQ(object.object.libPartIndex, roads);
            API_ElementMemo memo{};
            EXPECT_EQ(HostGetElementMemo(object.header.guid, &memo), NoError);
            objects.push_back(
                sim::ReadParamHandle(host.Mem(), reinterpret_cast<GSHandle>(memo.params)));
            // The values have been copied into the vector by now, so the host's memory can go.
            HostDisposeElementMemo(&memo);
        }
        return objects;
    }

    // Host memory, released before the leak check.
    struct Inputs {
        TQ_List<DBFFieldData> fields;
        DbfTable table;
        ShpShapeSet shapes;
    };
    // Must be declared before the references below, as members are initialised in the order of
    // their declaration.
    std::unique_ptr<Inputs> inputs = std::make_unique<Inputs>();
    TQ_List<DBFFieldData>& fields = inputs->fields;
    DbfTable& table = inputs->table;
    ShpShapeSet& shapes = inputs->shapes;
    Int32 roads = -1;
};

// Seven shapes go in and six objects come out: one for the ring, one for the line, three for the
// parts of Multi and one for Bow. Dot, Point and Flat give none.
TEST_F(ShapefileGisImportTest, OneObjectPerPartWithGeometryAndTableRow)
{
    // The comma is read as a decimal point: R_1 must become 12.5.
    AddRow({"Ring", "12,5", "7"});
    AddRow({"Line", "", ""});
    AddRow({"Multi", "3.25", "2"});
    AddRow({"Bow", "1", "1"});
    AddRow({"Dot", "1", "1"});
    AddRow({"Point", "1", "1"});
    AddRow({"Flat", "1", "1"});
    AddShape(kShpPolygonZ, {{C(0, 0, 1), C(10, 0, 2), C(10, 10, 3), C(0, 10, 4), C(0, 0, 1)}}, 0);
    AddShape(kShpPolyLine, {{C(0, 0), C(1, 0), C(2, 1), C(3, 1)}}, 1);
    AddShape(kShpPolyLineZ, {{C(0, 0), C(1, 1)}, {C(2, 2), C(3, 3)}, {C(4, 4), C(5, 5)}}, 2);
    // Crossing edges: the host splits the ring in two.
    AddShape(kShpPolygon, {{C(0, 0), C(10, 10), C(10, 0), C(0, 10), C(0, 0)}}, 3);
    // A ring of a single point is no outline.
    AddShape(kShpPolygon, {{C(5, 5)}}, 4);
    // A point shape has no parts, and objects are made from parts.
    SHPEntityData point;
    point.shapeType = kShpPoint;
    point.recordIndex = 5;
    shapes.entities.Insert(point, -1);
    // The points would still make a row of coordinates, but the mark set on the shape keeps it
    // out.
    AddShape(kShpPolygon, {{C(0, 0), C(1, 0), C(0, 0)}}, 6, kShpDegenerate);

    // The settings dialog's values of the shared parameters reach every
    // object, but not the ones the import writes itself.
    API_AddParType** settings = ParamRecords()
                                    .Number("A", 4.0, APIParT_Length)
                                    .Number("language", 9.0, APIParT_Integer)
                                    .Number("sbagliato", 5.0)
                                    .Build();
    const GisTable source{fields, table};
    EXPECT_EQ(CreateGisObjects(shapes, source, roads, settings), 6);
    // The import only reads the settings, so they are still the caller's to free.
    FreeParamRecords(settings);

    const auto objects = PlacedObjects();
    ASSERT_EQ(objects.size(), 6u);
    const sim::PartParam& ring = Find(objects[0], "XYZ");
    // The ring's five points, the repeated first one included, take five rows of x, y, z and a
    // code of 0. A sixth row repeats the start point with the code -1 and closes the outline.
    ASSERT_EQ(ring.rows, 6);
    ASSERT_EQ(ring.columns, 4);
    EXPECT_EQ(ring.numbers, (std::vector<double>{0, 0,  1, 0, 10, 0, 2, 0, 10, 10, 3, 0,
                                                 0, 10, 4, 0, 0,  0, 1, 0, 0,  0,  1, -1.0}));
    EXPECT_EQ(Find(objects[0], "sbagliato").number, 0.0);
    EXPECT_EQ(Find(objects[0], "T_1").text, u"Ring");
    EXPECT_EQ(Find(objects[0], "R_1").number, 12.5);
    EXPECT_EQ(Find(objects[0], "I_1").number, 7.0);

    const sim::PartParam& line = Find(objects[1], "XYZ");
    // An open line has one row per point and no closing row. This shape type carries no heights,
    // so z is 0.
    ASSERT_EQ(line.rows, 4);
    EXPECT_EQ(line.numbers, (std::vector<double>{0, 0, 0, 0, 1, 0, 0, 0, 2, 1, 0, 0, 3, 1, 0, 0}));
    EXPECT_EQ(Find(objects[1], "sbagliato").number, 0.0);
    EXPECT_EQ(Find(objects[1], "R_1").number, 0.0);  // empty numeric cells read as 0
    EXPECT_EQ(Find(objects[1], "I_1").number, 0.0);

    // The three parts of one record become three objects that share its table row but have their
    // own two points each.
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(Find(objects[i], "T_1").text, u"Multi");
        EXPECT_EQ(Find(objects[i], "R_1").number, 3.25);
        EXPECT_EQ(Find(objects[i], "XYZ").rows, 2);
    }
    EXPECT_EQ(Find(objects[5], "T_1").text, u"Bow");
    // This marks a ring that crosses itself; the clean ring and the line have 0 here.
    EXPECT_EQ(Find(objects[5], "sbagliato").number, 1.0);

    for (const auto& object : objects) {
        EXPECT_EQ(Find(object, "A").number, 4.0);
        EXPECT_EQ(Find(object, "language").number, 2.0);     // English
        EXPECT_EQ(Find(object, "quiota_base").number, 0.0);  // no shape height set
    }
}

TEST_F(ShapefileGisImportTest, ShapeHeightAndTableShorterThanTheFile)
{
    gShapeHeight = 3.5;
    AddRow({"Only", "1", "1"});
    AddShape(kShpPolyLine, {{C(0, 0), C(1, 0)}}, 0);
    // Its row is missing: the parameters keep their defaults.
    AddShape(kShpPolyLine, {{C(0, 0), C(1, 0)}}, 4);
    const GisTable source{fields, table};
    // Settings are optional: with null the objects start from the part's own defaults.
    EXPECT_EQ(CreateGisObjects(shapes, source, roads, nullptr), 2);
    const auto objects = PlacedObjects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(Find(objects[0], "quiota_base").number, 3.5);
    EXPECT_EQ(Find(objects[0], "T_1").text, u"Only");
    // Record 4 is past the one row in the table. The object is placed all the same, with the empty
    // text of the part.
    EXPECT_EQ(Find(objects[1], "T_1").text, u"");
}

TEST_F(ShapefileGisImportTest, ValuesGoOnlyWhereTheParameterTypeFits)
{
    // An existing object chosen without the compatibility test: HEIGHT is a
    // text parameter there and keeps its value.
    std::vector<sim::PartParam> params = Shared();
    params.push_back(Param("T_2", APIParT_CString, u"HEIGHT"));
    params.back().text = u"kept";
    params.push_back(Param("I_1", APIParT_Integer, u"NAME"));
    params.back().number = 42.0;
    GSHandle built = sim::BuildParamHandle(host.Mem(), params);
    // The list only borrows the handle. Values are written in place, so reading built again shows
    // them, and the handle is freed once at the end.
    TQ_ParamList list;
    list.handle = reinterpret_cast<API_AddParType**>(built);
    list.count = UInt32(params.size());
    AddRow({"Text", "12.5", "3"});
    ShpImportOptions options;
    // No association list is filled in yet, so the description is the only link between parameter
    // and field.
    options.objectMode = 2;
    WriteDbfValuesToParams(options, GisTable{fields, table}, list, 0);
    std::vector<sim::PartParam> after = sim::ReadParamHandle(host.Mem(), built);
    EXPECT_EQ(Find(after, "T_2").text, u"kept");
    EXPECT_EQ(Find(after, "I_1").number, 42.0);

    // Mode 3 with an association list shorter than the parameters: the
    // parameters without an entry keep their values.
    options.objectMode = 3;
    // The entry names no parameter, so it stands for the first one behind the seven shared ones,
    // T_2. I_1 would need a second entry.
    gShpParamList->Resize(1, false);
    (*gShpParamList)[0].fieldName = TQ_String("HEIGHT");
    WriteDbfValuesToParams(options, GisTable{fields, table}, list, 0);
    after = sim::ReadParamHandle(host.Mem(), built);
    EXPECT_EQ(Find(after, "T_2").text, u"kept");  // associated, but a text
    EXPECT_EQ(Find(after, "I_1").number, 42.0);   // no entry

    // Entries that name their parameter pair up by name.
    gShpParamList->Resize(2, false);
    (*gShpParamList)[0].paramName = TQ_String("I_1");
    (*gShpParamList)[0].fieldName = TQ_String("COUNT");
    (*gShpParamList)[1].paramName = TQ_String("T_2");
    (*gShpParamList)[1].fieldName = TQ_String("NAME");
    // The entries are in the opposite order to the parameters and contradict their descriptions,
    // so the right values prove that the parameter name decides: T_2 takes NAME and I_1 takes
    // COUNT.
    WriteDbfValuesToParams(options, GisTable{fields, table}, list, 0);
    after = sim::ReadParamHandle(host.Mem(), built);
    EXPECT_EQ(Find(after, "T_2").text, u"Text");
    EXPECT_EQ(Find(after, "I_1").number, 3.0);
    sim::KillParamHandle(host.Mem(), built);
}

TEST_F(ShapefileGisImportTest, CompatibleObjectsTakeEveryFieldByDescriptionAndType)
{
    ShpImportOptions options;
    CollectCompatibleGisObjects(options, fields);
    // The first entry is the choice of no object and is there in any case; Roads is the only real
    // match.
    ASSERT_EQ(options.compatibleObjects.Count(), 2);
    EXPECT_EQ(options.compatibleObjects[0].Compare(TQ_String("none of these")), 0);
    EXPECT_EQ(options.compatibleObjects[1].Compare(TQ_String("Roads")), 0);

    ASSERT_TRUE(CollectGisObjects(options));
    std::vector<std::string> names;
    for (Int32 i = 0; i < options.existingObjects.Count(); ++i)
        names.push_back(options.existingObjects[i].ToUniString().ToUtf8());
    // This list asks for the parent alone, so Short and Wrong are in it although they don't fit
    // the fields. NotGis and the prototype are absent.
    EXPECT_EQ(names, (std::vector<std::string>{"Roads", "Short", "Wrong"}));

    // No object fits a field none of them describes.
    AddField("EXTRA", 1);
    CollectCompatibleGisObjects(options, fields);
    // Only the choice of no object is left. The list is rebuilt on each call, or Roads would still
    // be in it.
    EXPECT_EQ(options.compatibleObjects.Count(), 1);
}

// The area runs from 100 to 110 in x and 200 to 210 in y, in the coordinates of the file. The
// first line lies inside, the second reaches x = 150, and the point lies at x = 300.
TEST_F(ShapefileGisImportTest, OffsetAndLimitedImportArea)
{
    AddRow({"In", "1", "1"});
    AddRow({"Out", "1", "1"});
    AddShape(kShpPolyLine, {{C(100, 200), C(105, 205)}}, 0);
    AddShape(kShpPolyLine, {{C(100, 200), C(150, 205)}}, 1);
    SHPEntityData point;
    point.shapeType = kShpPoint;
    point.x = 300;
    point.y = 200;
    shapes.entities.Insert(point, -1);
    shapes.options.offsetX = 100.0;
    shapes.options.offsetY = 200.0;
    shapes.options.limitedImport = true;
    shapes.options.areaXMin = 100.0;
    shapes.options.areaYMin = 200.0;
    shapes.options.areaXMax = 110.0;
    shapes.options.areaYMax = 210.0;
    ShiftToProjectOrigin(shapes);
    // 105 - 100 = 5 and 205 - 200 = 5. The area is compared with the values before the shift,
    // since 5 would lie outside it.
    EXPECT_EQ(shapes.entities[0].parts[0].points[1].x, 5.0);
    EXPECT_EQ(shapes.entities[0].parts[0].points[1].y, 5.0);
    EXPECT_EQ(shapes.entities[0].parts[0].areaMark, 0);
    // Lines are marked on the part, points on the shape itself, as they have no parts.
    EXPECT_EQ(shapes.entities[1].parts[0].areaMark, kShpOutsideArea);
    EXPECT_EQ(shapes.entities[2].areaMark, kShpOutsideArea);
    // What lies outside is shifted as well: 300 - 100 = 200.
    EXPECT_EQ(shapes.entities[2].x, 200.0);

    // What reaches beyond the area is left out.
    EXPECT_EQ(CreateGisObjects(shapes, GisTable{fields, table}, roads, nullptr), 1);
}

TEST_F(ShapefileGisImportTest, CrossingRingsAreCircled)
{
    // Only this shape carries the mark that asks for a correction; the triangle after it must get
    // no circle.
    AddShape(kShpPolygon, {{C(0, 0), C(10, 10), C(10, 0), C(0, 10), C(0, 0)}}, 0, kShpToCorrect);
    AddShape(kShpPolygon, {{C(0, 0), C(1, 0), C(1, 1), C(0, 0)}}, 1);
    EXPECT_EQ(MarkShapesToCorrect(shapes), 1);
    GS::Array<API_Guid> guids;
    ASSERT_EQ(HostGetElementList(API_ArcID, &guids), NoError);
    ASSERT_EQ(guids.GetSize(), 1u);
    API_Element arc{};
    arc.header.guid = guids[0];
    ASSERT_EQ(HostGetElement(&arc), NoError);
    // The circle goes round the ring's bounding box from 0 to 10 on both axes: its centre is (5,
    // 5), and its radius is half the diagonal, the root of 5² + 5² = 50.
    EXPECT_EQ(arc.arc.origin.x, 5.0);
    EXPECT_EQ(arc.arc.origin.y, 5.0);
    EXPECT_NEAR(arc.arc.radius, std::sqrt(50.0), 1e-12);
    // The host keeps a full circle as an arc of 2π.
    EXPECT_NEAR(arc.arc.endAngle - arc.arc.begAngle, 2.0 * M_PI, 1e-12);
}

TEST_F(ShapefileGisImportTest, SampleFileBecomesANewObjectAndItsPlacedParts)
{
    // Two PolyLineZ records, of one and four parts, with their "Id" column.
    const std::filesystem::path samples = std::filesystem::path(LV_TEST_DATA_DIR) / "shp";
    for (const char* extension : {"shp", "dbf"}) {
        std::ifstream file(samples / (std::string("polyline_zm.") + extension), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        ASSERT_FALSE(bytes.str().empty()) << extension;
        // Both files get the same new base name, since the table is looked for beside the
        // shapefile.
        ASSERT_TRUE(host.Files().PutFile((std::string("C:\\Data\\rivers.") + extension).c_str(),
                                         bytes.str()));
    }
    // The settings dialog: the user confirms the part as preset.
    static Int32 settingsShown = 0;
    settingsShown = 0;
    // Stands in for the host's settings dialog, which the import reaches through this global.
    // Returning null parameters with NoError means that the part is used as it is.
    gGisImportServices = {[](Int32* index, API_AddParType*** params, const char* subtypeId,
                             Int32 type, Int32 variation) -> GSErrCode {
        ++settingsShown;
        EXPECT_STREQ(subtypeId, kSubtypeId);
        EXPECT_EQ(type, API_ObjectID);
        EXPECT_EQ(variation, Int32(HostRequestCode("GISS")));
        EXPECT_GT(*index, 0);
        *params = nullptr;
        return NoError;
    }};

    // All answers are prepared before the import starts, because the call below runs through every
    // dialog without coming back to the test.
    host.FileDialog().QueueOpenAnswer("C:\\Data\\rivers.shp");
    host.UI().ExpectDialog(kShapefileGisResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        d.Check(ItemNamed(d, "all-fields"), true);  // every column becomes a parameter
        d.Click(ItemNamed(d, "ok"));
    });
    host.UI().ExpectDialog(kNameNewObjectDialogId, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "name"), "Rivers");
        d.Click(ItemNamed(d, "ok"));
    });
    {
        ShpImportData data;
        ImportShapeAsGisObjects(data);
    }
    // The global would otherwise carry this test's service into the next one.
    gGisImportServices = {nullptr};
    EXPECT_EQ(host.UI().Faults(), std::vector<std::string>{});
    // The settings are asked for once per import, not once per object.
    EXPECT_EQ(settingsShown, 1);

    // PlacedObjects checks against this member, and the objects now belong to the part created
    // during the import.
    roads = IndexOf("Rivers");
    ASSERT_GT(roads, 0);
    const auto objects = PlacedObjects();
    // One part from the first record and four from the second make five objects. The second
    // record's Id therefore appears four times.
    ASSERT_EQ(objects.size(), 5u);
    const double ids[] = {1111, 2222, 2222, 2222, 2222};
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Find(objects[i], "C_1").type, APIParT_Title);
        EXPECT_EQ(Find(objects[i], "I_1").description, u"Id");
        EXPECT_EQ(Find(objects[i], "I_1").number, ids[i]);
        const sim::PartParam& xyz = Find(objects[i], "XYZ");
        EXPECT_EQ(xyz.columns, 4);
        EXPECT_GE(xyz.rows, 2);
        // Column 3 holds the code. These are lines, so no row may carry the closing -1.
        for (Int32 r = 0; r < xyz.rows; ++r) EXPECT_EQ(xyz.numbers[size_t(r) * 4 + 3], 0.0);
    }
}

TEST_F(ShapefileGisImportTest, FailedSettingsDialogShowsTheErrorAndPlacesNothing)
{
    for (const char* extension : {"shp", "dbf"}) {
        std::ifstream file(std::filesystem::path(LV_TEST_DATA_DIR) / "shp" /
                               (std::string("polyline_zm.") + extension),
                           std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        ASSERT_TRUE(host.Files().PutFile((std::string("C:\\Data\\rivers.") + extension).c_str(),
                                         bytes.str()));
    }
    // The service fails before any object is placed.
    gGisImportServices = {[](Int32*, API_AddParType***, const char*, Int32, Int32) {
        return GSErrCode(APIERR_GENERAL);
    }};
    host.FileDialog().QueueOpenAnswer("C:\\Data\\rivers.shp");
    host.UI().ExpectDialog(kShapefileGisResultsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.UI().ExpectDialog(kGisObjectSelectionDialogId, [](sim::DialogDriver& d) {
        // With an existing object there is no name to ask for, so no third dialog is prepared.
        d.Choose(ItemNamed(d, "use-existing"));  // an existing object
        d.Click(ItemNamed(d, "ok"));
    });
    {
        ShpImportData data;
        ImportShapeAsGisObjects(data);
    }
    gGisImportServices = {nullptr};
    EXPECT_EQ(host.UI().Faults(), std::vector<std::string>{});
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText, "Error while managing settings.");
    EXPECT_TRUE(PlacedObjects().empty());
}

// Cancelling is an ordinary end and no error: there is no alert and nothing is placed.
TEST_F(ShapefileGisImportTest, CancelledFileChoiceEndsSilently)
{
    host.FileDialog().QueueOpenCancel();
    {
        ShpImportData data;
        ImportShapeAsGisObjects(data);
    }
    EXPECT_EQ(host.UI().Faults(), std::vector<std::string>{});
    EXPECT_TRUE(host.UI().Alerts().empty());
    EXPECT_TRUE(PlacedObjects().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
