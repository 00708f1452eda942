/*
 * Checks how an interpreted SOSI import becomes elements in the project, in terrain, object and
 * worksheet mode. Interpret() feeds lines of SOSI text through the reader and the interpreter; a
 * test then adjusts the types or the import settings, calls PlaceSosiImport and looks at the
 * elements, layers, worksheets and undo steps on the simulated host. The settings have to come
 * after Interpret(), because it resets the import and switches each type on. Two helpers of the
 * placement, the rows of an object and the joined text lines, are also tested directly.
 */
#include "sosi/SosiPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimAttributes.h"
#include "SimReport.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

// Ends each line with a newline, the last one too, as in a file.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

class SosiPlacementTest : public HostTest {
protected:
    // The offset is a pair of module globals. Clearing them before and after keeps the offset set
    // in ObjectRows out of other tests.
    SosiPlacementTest() { gProjectOffsetX = gProjectOffsetY = 0.0; }
    ~SosiPlacementTest() override { gProjectOffsetX = gProjectOffsetY = 0.0; }

    // Reads the lines as one file and interprets every type in the mode.
    void Interpret(Int32 mode, const std::vector<std::string>& lines)
    {
        import.Reset();
        import.mode = mode;
        import.files.Resize(1, false);
        // Kept in a named variable because the source below gets just a pointer and a length into
        // it.
        const std::string bytes = Lines(lines);
        SurveyBufferSource source(bytes.data(), bytes.size());
        // Reading collects the object types; a failure leaves this helper only and not the test
        // that called it.
        ASSERT_EQ(ReadSosiFile(import, import.files[0], source), 0);
        // The types exist only after the reading and are consulted by the interpretation, so the
        // flags are set between the two.
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i) import.objectTypes[i].import = 1;
        InterpretSosiFile(import);
    }

    // Finds a type by its UTF-8 name. The result points into the import's own list and is valid
    // until the next Interpret(). An unknown name gives nullptr, which the callers do not check,
    // so the name must occur in the lines read.
    SOSIOType* Type(const char* name)
    {
        for (Int32 i = 0; i < import.objectTypes.Count(); ++i)
            if (import.objectTypes[i].name.Compare(TQ_String(name, TQ_Enc_Utf8)) == 0)
                return &import.objectTypes[i];
        return nullptr;
    }

    // Narrows the elements of one type to those that carry a tag of the given kind.
    static std::vector<API_Element> Tagged(Int32 type, TagKind kind)
    {
        std::vector<API_Element> found;
        for (const API_Element& element : ElementsOfType(type)) {
            ElementTag tag;
            if (tag.Read(kind, element)) found.push_back(element);
        }
        return found;
    }

    // The object tool's defaults become the part with its own parameters.
    static void UseObjectToolPart(Int32 part)
    {
        API_AddParType** params = nullptr;
        Int32 index = part;
        ASSERT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        API_Element defaults{};
        defaults.header.type = API_ObjectID;
        defaults.object.libPartIndex = part;
        API_Element mask;
        // All bits set, so every field of the defaults is taken over.
        std::memset(&mask, 0xFF, sizeof mask);
        API_ElementMemo memo{};
        // The memo borrows the handle; it is released once, through params below.
        memo.params = params;
        EXPECT_EQ(HostChangeElementDefaults(&defaults, &memo, &mask), NoError);
        HostDisposeLibPartParams(&params);
    }

    SOSIFileCls import;
};

// Coordinates are written north first, then east, then height, so "0 10 11" is x 10, y 0. The
// fifth row repeats the first and closes the curve.
const std::vector<std::string> kClosedCurve = {
    ".HODE",   "...ENHET 1", ".KURVE 1:", "..OBJTYPE Terrenglinje",
    "..NØH",   "0 0 10",     "0 10 11",   "10 10 12",
    "10 0 13", "0 0 10",     ".SLUTT"};

// Five rows give four points, since the closing row adds none, and four lines, the last leading
// back to the start. Switching the type's line flag off must leave the points as they are.
TEST_F(SosiPlacementTest, ClosedCurveGivesFourPointsAndFourConstraintLines)
{
    for (const bool constraints : {true, false}) {
        // Empties the project between the passes, so the second does not count the elements of the
        // first.
        host.Elements().Restore({});
        Interpret(SosiMode_Terrain, kClosedCurve);
        Type("Terrenglinje")->line = constraints ? 1 : 0;
        const SosiPlacementResult result = PlaceSosiImport(import);
        EXPECT_TRUE(result.ran);
        EXPECT_EQ(result.failedObjects, 0);
        const auto points = Tagged(API_HotspotID, TagKind::TerrainPoint);
        ASSERT_EQ(points.size(), 4u);
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::TerrainPoint, points[2]));
        // Points follow the rows: index 2 is "10 10 12", and its tag carries the height 12.
        EXPECT_EQ(tag.value, 12.0);
        EXPECT_EQ(points[2].hotspot.position.x, 10.0);  // east
        EXPECT_EQ(points[2].hotspot.position.y, 10.0);
        const auto lines = Tagged(API_LineID, TagKind::ConstraintLine);
        ASSERT_EQ(lines.size(), constraints ? 4u : 0u);
        if (constraints) {
            // North first: the last line runs from (0, 10) to the first point.
            EXPECT_EQ(lines[3].line.begin.y, 10.0);
            EXPECT_EQ(lines[3].line.end.x, 0.0);
            EXPECT_EQ(lines[3].line.end.y, 0.0);
        }
        // The last undo step is the import's.
        EXPECT_EQ(host.Elements().UndoStepNames().back(), "External command");
        // The type's layer.
        bool layer = false;
        for (const auto& l : host.Elements().Saved().layers)
            if (l.name == "Terrenglinje") layer = points[0].header.layer == l.index;
        EXPECT_TRUE(layer);
    }
}

TEST_F(SosiPlacementTest, GroupedCurvesMakeOneGroupEach)
{
    Interpret(SosiMode_Terrain, kClosedCurve);
    Type("Terrenglinje")->line = 1;
    import.groupCurves = 1;
    ASSERT_EQ(PlaceSosiImport(import).failedObjects, 0);
    const auto all = ElementsOfType(API_ZombieElemID);
    // Four points and four constraint lines, all from one curve.
    ASSERT_EQ(all.size(), 8u);
    // Needed besides the loop, which would also pass if no element had a group at all.
    EXPECT_NE(GS::Guid(all[0].header.groupGuid), GS::Guid(APINULLGuid));
    for (const API_Element& element : all)
        EXPECT_EQ(GS::Guid(element.header.groupGuid), GS::Guid(all[0].header.groupGuid));
}

TEST_F(SosiPlacementTest, ClippingKeepsTheBorderAndDropsWhatTouchesOutside)
{
    // In the curve the second number is x: the vertices lie at 0, 5, 20 and 6. The single point is
    // at x 10, right on the limit set below.
    Interpret(SosiMode_Terrain, {".HODE", ".PUNKT 1:", "..OBJTYPE Terrengpunkt", "..NØH", "5 10 1",
                                 ".KURVE 2:", "..OBJTYPE Terrenglinje", "..NØH", "0 0 1", "0 5 2",
                                 "0 20 3", "0 6 4", ".SLUTT"});
    Type("Terrenglinje")->line = 1;
    import.limitedImport = true;
    import.areaXMin = 0;
    import.areaYMin = 0;
    import.areaXMax = 10;
    import.areaYMax = 10;
    const SosiPlacementResult result = PlaceSosiImport(import);
    EXPECT_EQ(result.failedObjects, 0);
    // The point on the border stays; the vertex at x 20 and its two lines go.
    EXPECT_EQ(Tagged(API_HotspotID, TagKind::TerrainPoint).size(), 4u);
    const auto lines = Tagged(API_LineID, TagKind::ConstraintLine);
    // From 0 to 5 is the only pair of neighbours inside. The vertices at 5 and 6 are both kept,
    // but no line is drawn across the gap between them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].line.end.x, 5.0);
}

// Feeds point lists straight to BuildSosiObjectRows and compares the rows. It covers joining runs,
// closing, dropping a near neighbour and snapping to an earlier row, which work together: a row
// that was moved is compared at its new place from then on.
TEST_F(SosiPlacementTest, ObjectRows)
{
    // The marker that separates two runs. It makes no row itself.
    const API_Coord3D gap = SosiRunBreak();
    const struct {
        const char* what;
        // In the snapping row with five points the third, at 0.0185, is 0.009 from the first and
        // moves to 0.0095. The fifth, at 0.0275, was 0.009 from the third's old place but is 0.018
        // from where it is now, so it stays.
        std::vector<API_Coord3D> points;
        // The last number is the tag. A −1 marks a row that ends a run with another run after it,
        // or the row that closes the shape on its first point; an open end at the very last row
        // keeps 0. With all heights equal the tags are 0 even across a break.
        std::vector<TQ_Coord3DLong> rows;
    } cases[] = {
        {"joined runs",
         {{0, 0, 1}, {1, 0, 2}, gap, {2, 0, 3}, {3, 0, 4}},
         {{0, 0, 1, 0}, {1, 0, 2, -1}, {2, 0, 3, 0}, {3, 0, 4, 0}}},
        {"closed",
         {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0.000001, 0, 1}},
         {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 1, 3, 0}, {0, 0, 1, -1}}},
        {"closed in plan, 2 m higher: the first point again",
         {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0, 3}},
         {{0, 0, 1, 0}, {1, 0, 2, 0}, {1, 1, 3, 0}, {0, 0, 3, 0}, {0, 0, 1, 0}}},
        {"a near neighbour goes",
         {{0, 0, 1}, {5, 5, 2}, {5.005, 5, 2.005}, {9, 9, 3}},
         {{0, 0, 1, 0}, {5.005, 5, 2.005, 0}, {9, 9, 3, 0}}},
        {"snapped to an earlier point",
         {{0, 0, 1}, {5, 0, 2}, {0.005, 0.005, 1.005}},
         {{0, 0, 1, 0}, {5, 0, 2, 0}, {0, 0, 1, 0}}},
        // The third lay near the second only where that was before it moved.
        {"snapped as the rows are by then",
         {{0.0095, 0, 1}, {5, 0, 2}, {0.0185, 0, 1}, {6, 0, 2}, {0.0275, 0, 1}},
         {{0.0095, 0, 1, 0}, {5, 0, 2, 0}, {0.0095, 0, 1, 0}, {6, 0, 2, 0}, {0.0275, 0, 1, 0}}},
        {"level: all tags 0",
         {{0, 0, 5}, {1, 0, 5}, gap, {2, 0, 5}, {3, 0, 5}},
         {{0, 0, 5, 0}, {1, 0, 5, 0}, {2, 0, 5, 0}, {3, 0, 5, 0}}},
        // A real point at 999 is a point, not a break.
        {"a point at 999",
         {{0, 0, 1}, {999, 999, 999}, {2, 0, 3}},
         {{0, 0, 1, 0}, {999, 999, 999, 0}, {2, 0, 3, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TQ_List<API_Coord3D> points;
        points.Append(c.points.data(), Int32(c.points.size()));
        TQ_List<TQ_Coord3DLong> rows;
        BuildSosiObjectRows(points, rows);
        ASSERT_EQ(rows.Count(), Int32(c.rows.size()));
        for (Int32 i = 0; i < rows.Count(); ++i) {
            // The tolerance is far below the 0.000001 by which the closed case misses its start,
            // so that point must really be moved onto the first one.
            EXPECT_NEAR(rows[i].x, c.rows[size_t(i)].x, 1e-12) << i;
            EXPECT_NEAR(rows[i].y, c.rows[size_t(i)].y, 1e-12) << i;
            EXPECT_NEAR(rows[i].z, c.rows[size_t(i)].z, 1e-12) << i;
            EXPECT_EQ(rows[i].tag, c.rows[size_t(i)].tag) << i;
        }
    }
    // The offset is subtracted.
    gProjectOffsetX = 100;
    gProjectOffsetY = 200;
    TQ_List<API_Coord3D> points;
    // With the offset (100, 200) the first point (150, 250) becomes (50, 50).
    const API_Coord3D p[2] = {{150, 250, 1}, {160, 250, 2}};
    points.Append(p, 2);
    TQ_List<TQ_Coord3DLong> rows;
    BuildSosiObjectRows(points, rows);
    EXPECT_EQ(rows[0].x, 50.0);
    EXPECT_EQ(rows[0].y, 50.0);
}

// Rows in clusters a few centimetres and half a metre wide, about the origin
// and far from it, every other row far off so that no neighbours drop out:
// each row takes the place of the first earlier one within a centimetre, as
// a scan of all earlier rows (as they are by then) finds it.
TEST_F(SosiPlacementTest, ObjectRowsSnapAsAScanOfAllEarlierRows)
{
    // The origins put clusters around zero, slightly beside it and at the size of real map
    // coordinates, where a double resolves less finely.
    for (const double origin : {0.0, -0.02, 6.6e6}) {
        SCOPED_TRACE(origin);
        // A fixed seed, so a failure can be repeated.
        std::mt19937 random(5);
        std::uniform_real_distribution<double> dense(-0.03, 0.03), sparse(-0.25, 0.25);
        std::vector<TQ_Coord3DLong> expected;
        TQ_List<API_Coord3D> points;
        for (int i = 0; i < 1000; ++i) {
            // Even rows fall in the cluster, alternating between the narrow and the wide spread;
            // odd rows stand 2 apart along x, far out of reach of each other.
            auto& spread = i % 4 == 0 ? dense : sparse;
            // The braces fix the order of evaluation, left to right, so the random numbers go to
            // x, y and z in the same order with any compiler.
            const API_Coord3D p = i % 2 == 0 ? API_Coord3D{origin + spread(random),
                                                           origin + spread(random), dense(random)}
                                             : API_Coord3D{origin + 100.0 + i, origin, 50.0 + i};
            points.Insert(p, -1);
            expected.push_back({p.x, p.y, p.z, 0});
        }
        // The plain reference: row i passes its place to each later row within a centimetre in all
        // three directions. Because this happens at once, a moved row acts from its new place when
        // its own turn as i comes.
        for (size_t i = 0; i < expected.size(); ++i)
            for (size_t j = i + 1; j < expected.size(); ++j)
                if (std::fabs(expected[j].x - expected[i].x) < 0.01 &&
                    std::fabs(expected[j].y - expected[i].y) < 0.01 &&
                    std::fabs(expected[j].z - expected[i].z) < 0.01)
                    expected[j] = expected[i];
        TQ_List<TQ_Coord3DLong> rows;
        BuildSosiObjectRows(points, rows);
        ASSERT_EQ(rows.Count(), Int32(expected.size()));
        int moved = 0;
        for (Int32 i = 0; i < rows.Count(); ++i) {
            // Compared exactly, since a snapped row copies the earlier one instead of being
            // calculated anew.
            EXPECT_EQ(rows[i].x, expected[size_t(i)].x) << i;
            EXPECT_EQ(rows[i].y, expected[size_t(i)].y) << i;
            EXPECT_EQ(rows[i].z, expected[size_t(i)].z) << i;
            moved += points[i].x != rows[i].x ? 1 : 0;
        }
        // Guards the test itself: without enough moved rows the comparison would prove nothing
        // about snapping.
        EXPECT_GT(moved, 20);
    }
}

// One point, one line and one arc go in; two objects come out. The pen, the coordinate rows and
// the undisturbed survey point are checked on them, and then the case of an unsuitable default
// part.
TEST_F(SosiPlacementTest, ObjectModePlacesSosiObjectsFromTheToolDefaults)
{
    ASSERT_TRUE(LoadAddonLibrary(host));
    const Int32 part = LoadedObjectPart("SOSI OBJECT");
    ASSERT_GT(part, 0);
    Interpret(SosiMode_Objects,
              {".HODE", ".PUNKT 1:", "..OBJTYPE P", "..NØH", "5 5 1", ".LINJE 2:", "..OBJTYPE Veg",
               "..NØH", "0 0 1", "0 10 2", "10 10 3", ".BUEP 3:", "..OBJTYPE Veg", "..NØ", "0 0",
               "1 1", "2 2", ".SLUTT"});
    import.objectPartIndex = part;
    UseObjectToolPart(part);
    // With ownPen set, pen 7 has to arrive in the object's gs_cont_pen parameter.
    Type("Veg")->ownPen = 1;
    Type("Veg")->pen = 7;
    // Objects are no survey points: the project's are not read, which would
    // cost a survey's million.
    const API_Element point = PlaceSurveyPoint(5.0, 5.0);
    // One char more than the text, for the terminating zero.
    char pointText[GS::Guid::TextLength + 1];
    GS::Guid(point.header.guid).ConvertToString(pointText, sizeof pointText);
    host.Log().Keep(true);
    // Cleared after the point was placed, so its guid can appear in the log only if the import
    // touches it.
    host.Log().Clear();
    SosiPlacementResult result = PlaceSosiImport(import);
    for (const std::string& line : host.Log().Lines())
        EXPECT_EQ(line.find(pointText), std::string::npos) << line;
    EXPECT_EQ(result.failedObjects, 0);
    // No point object; the collinear arc is its chord.
    EXPECT_EQ(result.straightArcs, 1);
    const auto objects = ElementsOfType(API_ObjectID);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0].object.libPartIndex, part);
    EXPECT_EQ(ParamNumber(objects[0], "used_by_Lomvand"), 1.0);
    EXPECT_EQ(ParamNumber(objects[0], "gs_cont_pen"), 7.0);
    API_ElementMemo memo{};
    ASSERT_EQ(HostGetElementMemo(objects[0].header.guid, &memo), NoError);
    TQ_List<TQ_Coord3DLong> rows;
    // Reads the coordinates back out of the object's parameters, which shows that the rows were
    // stored and not merely built.
    EXPECT_TRUE(TransferSosiObjectXYZ(memo.params, rows, 0));
    HostDisposeElementMemo(&memo);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows[2].x, 10.0);
    EXPECT_EQ(rows[2].z, 3.0);
    // The arc through (0, 0), (1, 1), (2, 2) has no centre; a position calculated from one would
    // not be finite.
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(std::isfinite(objects[i].object.position.x));

    // A tool default part without "sbagliato": nothing, and the failure counted.
    UseObjectToolPart(LoadedObjectPart("SOSI_COORDINATE_LOCATOR"));
    result = PlaceSosiImport(import);
    EXPECT_EQ(result.createdElements, 0);
    // Both the line and the arc fail, one count each, and nothing is left half made.
    EXPECT_EQ(result.failedObjects, 2);
}

// Adds the worksheet's id and name to the settings; the id decides which worksheet is used, the
// name is what it is called afterwards.
class SosiWorksheetTest : public SosiPlacementTest {
protected:
    void SetUp() override
    {
        gAppData->generalSettings.worksheetId = TQ_String("LV-01");
        gAppData->generalSettings.worksheetName = TQ_String("Kart");
    }
    // Widens char by char, which is right for ASCII text and for nothing beyond it.
    static std::u16string U(const char* ascii)
    {
        return std::u16string(ascii, ascii + std::strlen(ascii));
    }
};

TEST_F(SosiWorksheetTest, PlainElementsInANewWorksheet)
{
    // One object per kind of element. Object 3 comes back to its start at the fourth row and has
    // two more rows behind it, which must not become vertices.
    Interpret(SosiMode_Worksheet, {".HODE",
                                   ".LINJE 1:",
                                   "..OBJTYPE A",
                                   "..NØ",
                                   "0 0",
                                   "10 0",
                                   ".KURVE 2:",
                                   "..OBJTYPE A",
                                   "..NØ",
                                   "0 0",
                                   "0 10",
                                   ".LINJE 3:",
                                   "..OBJTYPE A",
                                   "..NØ",
                                   "0 0",
                                   "0 5",
                                   "5 5",
                                   "0 0",
                                   "9 9",
                                   "8 8",
                                   ".SIRKEL 4:",
                                   "..OBJTYPE A",
                                   "..RADIUS 2",
                                   "..NØ",
                                   "50 50",
                                   ".BUEP 5:",
                                   "..OBJTYPE A",
                                   "..NØ",
                                   "0 0",
                                   "1 1",
                                   "2 2",
                                   ".TEKST 6:",
                                   "..OBJTYPE T",
                                   "..STRENG \"Øy\"",
                                   "..STRENG \"BC\"",
                                   "..NØ",
                                   "0 0",
                                   "10 0",
                                   "0 10",
                                   ".SVERM 7:",
                                   "..OBJTYPE A",
                                   "..NØ",
                                   "1 1",
                                   "2 2",
                                   ".SLUTT"});
    const SosiPlacementResult result = PlaceSosiImport(import);
    ASSERT_TRUE(result.ran);
    EXPECT_EQ(result.failedObjects, 0);
    ASSERT_EQ(host.Elements().Worksheets().size(), 1u);
    EXPECT_EQ(host.Elements().Worksheets()[0].ref, U("LV-01"));
    EXPECT_EQ(host.Elements().Worksheets()[0].name, U("Kart"));
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_Worksheet);
    // The floor plan holds none of them.
    BringToFront(APIWind_FloorPlan);
    EXPECT_TRUE(ElementsOfType(API_ZombieElemID).empty());
    // The element queries answer for the window in front, so the worksheet is brought back before
    // its elements are counted.
    API_WindowInfo sheet{};
    sheet.typeID = APIWind_Worksheet;
    sheet.index = 1;
    ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &sheet), NoError);
    // A two-point line is a line, and so is the collinear arc's chord; a
    // two-point curve a polyline; the line that returns to its start closes
    // with three vertices.
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 2u);
    const auto polylines = ElementsOfType(API_PolyLineID);
    ASSERT_EQ(polylines.size(), 2u);
    EXPECT_EQ(polylines[0].polyLine.poly.coordCount, 2);
    EXPECT_EQ(polylines[1].polyLine.poly.coordCount, 4);  // three and the closing one
    const auto circles = ElementsOfType(API_CircleID);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0].circle.radius, 2.0);
    // The two positions of the swarm, one hotspot each.
    EXPECT_EQ(ElementsOfType(API_HotspotID).size(), 2u);
    const auto texts = ElementsOfType(API_TextID);
    ASSERT_EQ(texts.size(), 1u);
    // The three text positions are (0, 0), (0, 10) and (10, 0) in x and y. From the third to the
    // second is (−10, 10), which points to 135°.
    EXPECT_NEAR(texts[0].text.angle, 135 * 3.14159265358979323846 / 180, 1e-12);
    EXPECT_EQ(texts[0].text.nLine, 2);
    API_ElementMemo memo{};
    ASSERT_EQ(HostGetElementMemo(texts[0].header.guid, &memo), NoError);
    // "Øy" is three bytes of UTF-8.
    EXPECT_STREQ(*memo.textContent, "\xC3\x98y\r\nBC");
    EXPECT_EQ((*memo.textLineStarts)[1], 3);
    EXPECT_EQ((*memo.textLineStarts)[2], 5);
    HostDisposeElementMemo(&memo);
}

TEST_F(SosiWorksheetTest, ExistingWorksheetAddOrOverwriteKeepsTheLocator)
{
    ASSERT_TRUE(LoadAddonLibrary(host));
    const Int32 locator = LoadedObjectPart("SOSI_COORDINATE_LOCATOR");
    host.Elements().AddWorksheet(U("LV-01"), U("Old name"));
    API_WindowInfo sheet{};
    sheet.typeID = APIWind_Worksheet;
    sheet.index = 1;
    // The worksheet has to be in front here, so that the locator and the old line land in it and
    // not on the floor plan.
    ASSERT_EQ(HostAutomate(APIDo_ChangeWindow, &sheet), NoError);
    PlaceObjectOfPart(locator, 0, nullptr);
    API_Element line{};
    line.header.type = API_LineID;
    line.header.layer = 1;
    ASSERT_EQ(HostCreateElement(&line, nullptr), NoError);
    BringToFront(APIWind_FloorPlan);

    // The order matters: adding first makes two lines, and overwriting then has to remove both and
    // leave its own one.
    for (const UInt8 add : {1, 0}) {
        Interpret(SosiMode_Worksheet,
                  {".HODE", ".LINJE 1:", "..OBJTYPE A", "..NØ", "0 0", "10 0", ".SLUTT"});
        import.addToWorksheet = add;
        ASSERT_TRUE(PlaceSosiImport(import).ran);
        ASSERT_EQ(host.Elements().Worksheets().size(), 1u);
        // The worksheet is found by its id, and its old name gives way to the one in the settings.
        EXPECT_EQ(host.Elements().Worksheets()[0].name, U("Kart"));
        // The locator object survives both ways, overwriting included.
        EXPECT_EQ(ElementsOfType(API_ObjectID).size(), 1u);
        // Add: the old line and the new; Overwrite: only the new.
        EXPECT_EQ(ElementsOfType(API_LineID).size(), add ? 2u : 1u);
    }
}

TEST_F(SosiPlacementTest, LayersOneEncodingNeverChanged)
{
    // A layer the user made for the type, hidden and locked... well, hidden.
    API_Attribute layer{};
    layer.header.typeID = API_LayerAttrID;
    // The name as UTF-8 bytes. It must match the type name read from the file, or a second layer
    // would appear.
    std::strcpy(layer.header.name, "H\xC3\xB8ydekurve");
    layer.header.flags = API_LayerFlag_Hidden | 64;
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    // With the final "ø" the type name is longer than a layer name can be.
    const std::string longName(300, 'x');
    Interpret(SosiMode_Terrain,
              {".HODE", ".PUNKT 1:", "..OBJTYPE Høydekurve", "..NØH", "1 1 1",
               ".PUNKT 2:", ("..OBJTYPE " + longName + "ø").c_str(), "..NØH", "2 2 2", ".SLUTT"});
    EXPECT_TRUE(PlaceSosiImport(import).ran);
    const auto layers = host.Elements().Saved().layers;
    // The layer that was there before, the user's own and a new one for the long name.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1].flags, API_LayerFlag_Hidden | 64);
    // A name beyond the field is cut whole characters short of it.
    EXPECT_EQ(layers[2].name.size(), 255u);
    const auto points = ElementsOfType(API_HotspotID);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].header.layer, layers[1].index);
    EXPECT_EQ(points[1].header.layer, layers[2].index);
    // Again: the same layers.
    EXPECT_TRUE(PlaceSosiImport(import).ran);
    EXPECT_EQ(host.Elements().Saved().layers.size(), 3u);
}

TEST_F(SosiPlacementTest, HatchesTakeASolidFill)
{
    // Two fills are set up, 65 with a pattern and 70 solid, so the choice has something to pass
    // over.
    host.Attrs().SetFill(65, "Hatch", {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    host.Attrs().SetFill(70, "Solid 70", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                         APIFill_Solid);
    gAppData->generalSettings.worksheetId = TQ_String("S");
    Interpret(SosiMode_Worksheet,
              {".HODE", ".FLATE 1:", "..OBJTYPE F", "..REF :2", ".KURVE 2:", "..OBJTYPE K", "..NØ",
               "0 0", "0 10", "10 10", "10 0", "0 0", ".SLUTT"});
    // The curve serves as the border of the area, which refers to it by number; switched off, it
    // is not placed as an element of its own.
    Type("K")->import = 0;
    ASSERT_TRUE(PlaceSosiImport(import).ran);
    const auto hatches = ElementsOfType(API_HatchID);
    ASSERT_EQ(hatches.size(), 1u);
    // Fill 1 is the first solid one.
    EXPECT_EQ(hatches[0].hatch.fillType, 1);
    // The hatch takes over the ring's points one for one.
    EXPECT_EQ(hatches[0].hatch.poly.coordCount, import.objects[0].rings[0].points.Count());
}

// A cancel while the objects are placed takes the step back whole.
TEST_F(SosiPlacementTest, CancelInTheProgressWindowTakesTheStepBack)
{
    std::vector<std::string> lines = {".HODE"};
    for (int i = 1; i <= 5; ++i) {
        lines.push_back(".PUNKT " + std::to_string(i) + ":");
        lines.push_back("..OBJTYPE P");
        lines.push_back("..NØH");
        lines.push_back(std::to_string(i) + " 0 1");
    }
    lines.push_back(".SLUTT");
    Interpret(SosiMode_Terrain, lines);
    // The simulated user cancels at step 3 of 5.
    host.Reports().CancelProgressAt(3);
    const SosiPlacementResult result = PlaceSosiImport(import);
    EXPECT_TRUE(result.cancelled);
    // placedObjects still tells how far the run came, while createdElements is 0 because nothing
    // of it remains.
    EXPECT_EQ(result.placedObjects, 3);
    EXPECT_EQ(result.createdElements, 0);
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    EXPECT_TRUE(host.Elements().UndoStepNames().empty());
}

TEST_F(SosiPlacementTest, NoObjectsCreateNothing)
{
    Interpret(SosiMode_Worksheet, {".HODE", ".SLUTT"});
    const SosiPlacementResult result = PlaceSosiImport(import);
    EXPECT_TRUE(result.ran);
    EXPECT_EQ(result.createdElements, 0);
    // With nothing to place, no worksheet is made and the window in front does not change.
    EXPECT_TRUE(host.Elements().Worksheets().empty());
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_FloorPlan);
}

TEST_F(SosiPlacementTest, TextLineStartsCountUtf8)
{
    const struct {
        std::vector<const char*> lines;
        std::string content;
        // Counted in bytes of UTF-8 without the line breaks, with the total as a closing entry, so
        // there is one entry more than lines. For "Ø" and "B" that is 0, 2 and 3; no lines at all
        // still give a single 0.
        std::vector<Int32> starts;
    } cases[] = {
        {{"A", "BC"}, "A\r\nBC", {0, 1, 3}},
        {{"\xC3\x98", "B"}, "\xC3\x98\r\nB", {0, 2, 3}},
        {{"one"}, "one", {0, 3}},
        {{}, "", {0}},
    };
    for (const auto& c : cases) {
        TQ_List<TQ_String> texts;
        for (const char* line : c.lines) {
            TQ_String text(line, TQ_Enc_Utf8);
            texts.Insert(text, -1);
        }
        TQ_List<char> content;
        TQ_List<Int32> starts;
        JoinSosiTextLines(texts, content, starts);
        // Built from the exact count, so a terminating zero inside the content would make the
        // comparison fail.
        EXPECT_EQ(std::string(content.Data(), content.Data() + content.Count()), c.content);
        EXPECT_EQ(std::vector<Int32>(starts.Data(), starts.Data() + starts.Count()), c.starts);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
