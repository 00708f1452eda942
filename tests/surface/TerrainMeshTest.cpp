// The terrain mesh: creation from the outline, the survey points and the
// constraint lines through the real command with a scripted settings
// dialog, the codes of bad outlines, rollback of a failed build, and the
// edit that writes only the flagged fields.

#include "surface/TerrainMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "ParamRecords.h"
#include "SimInterface.h"
#include "dialogs/settings/TerrainSettingsDialog.h"
#include "foundation/TQ_Poly.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

namespace LV_TEST_UNIT {

namespace {

// The digits stop short of the largest double, so this is slightly below DBL_MAX and does not
// compare equal to it. The z range test compares with EXPECT_EQ, so the literal has to stay digit
// for digit what the range search starts from.
constexpr double kNoValue = 1.79769313486231e308;

// Draws a line on layer 1 and then tags it as a constraint line. It returns void because ASSERT_EQ
// needs that; a failed assertion leaves this helper but not the test that called it.
void ConstraintLine(double x0, double y0, double x1, double y1)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.type = API_LineID;
    element.header.layer = 1;
    element.line.begin = {x0, y0};
    element.line.end = {x1, y1};
    ASSERT_EQ(HostCreateElement(&element, nullptr), NoError);
    ElementTag tag;
    EXPECT_TRUE(tag.Write(TagKind::ConstraintLine, element));
}

// Takes the corners open and closes the ring itself by appending the first one again, so three
// corners become a list of four coordinates. The points must not be empty because points[0] is
// read. With tagged false the result is a plain fill, which the command has to refuse as no
// outline.
API_Element Outline(const std::vector<API_Coord>& points, bool tagged = true)
{
    TQ_List<API_Coord> list;
    for (const API_Coord& p : points) list.Insert(p, list.Count());
    list.Insert(points[0], list.Count());
    FillAttributes attributes{};
    attributes.layer = 1;
    // An unusual pen that the creation test looks for again on the replacement outline, to show
    // that attributes are carried over.
    attributes.contourPen = 7;
    attributes.elementId.AssignAnsi("MY OUTLINE");
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    EXPECT_EQ(CreateFillFromCoords(list, attributes, fill), 1);
    if (tagged) {
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::TerrainOutline, fill));
    }
    // Clears the selection, so the commands under test start with nothing selected and get the
    // outline through their argument.
    HostDeselectAll();
    return fill;
}

// Copies a host handle into a vector. The element count comes from the handle's size in bytes, and
// a null handle gives an empty vector. The copy stays valid after the memo that owned the handle
// has been disposed of.
template <typename T>
std::vector<T> Items(T** handle)
{
    if (handle == nullptr) return {};
    const size_t n = size_t(BMGetHandleSize(reinterpret_cast<GSHandle>(handle))) / sizeof(T);
    return std::vector<T>(*handle, *handle + n);
}

// A mesh level point reduced to what the tests compare. The defaulted equality is exact and
// includes the id, so a vector of these checks position, height, numbering and order at once.
struct Level {
    double x, y, z;
    Int32 id;
    bool operator==(const Level&) const = default;
};

// Lets a failed comparison print coordinates and id instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Level& l)
{
    return out << "(" << l.x << ", " << l.y << ", " << l.z << " #" << l.id << ")";
}

// Starts each test from default terrain and contour line settings, which live in global data and
// would otherwise carry over what an earlier test's dialog confirmed.
class TerrainMeshTest : public HostTest {
protected:
    TerrainMeshTest()
    {
        gAppData->terrainSettings.SetDefaults();
        gAppData->contourLineSettings.SetDefaults();
        // Two different nonzero offsets, so that the mesh tag's first two numbers can be told from
        // zero and from each other.
        gProjectOffsetX = 100.0;
        gProjectOffsetY = 200.0;
        EXPECT_TRUE(LoadAddonLibrary(host));
    }
    // The offsets are globals that outlive the fixture, so they are put back to zero for the tests
    // that follow.
    ~TerrainMeshTest() override { gProjectOffsetX = gProjectOffsetY = 0.0; }

    // The settings dialog answered with OK, or Cancel.
    void ExpectSettings(bool confirm = true)
    {
        // The answer is queued before the command runs and is used when the dialog opens. The
        // lambda captures confirm by value because this function has returned by then. Each call
        // answers one dialog, so a test that runs the command twice needs two calls.
        host.UI().ExpectDialog(kTerrainSettingsDialogId, [confirm](sim::DialogDriver& d) {
            d.Click(ItemNamed(d, confirm ? "ok" : "cancel"));
        });
    }

    // Reads the tagged meshes from the host anew at each call, so a result fetched before a
    // command does not show what the command did.
    static std::vector<API_Element> Terrains()
    {
        TQ_List<API_Element> list;
        EXPECT_TRUE(CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, list));
        return std::vector<API_Element>(list.Data(), list.Data() + list.Count());
    }
    static std::vector<API_Element> Outlines()
    {
        TQ_List<API_Element> list;
        EXPECT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, list));
        return std::vector<API_Element>(list.Data(), list.Data() + list.Count());
    }

    // A square 10 m outline (with a corner (12, 5) that has no survey
    // point), heights 1 to 4 at the corners, a second point on the first
    // corner, one on an edge, inner points and constraint lines.
    API_Element Survey()
    {
        // The order of placement matters. The first point at (0, 0) gives the corner its height 1;
        // the later one with height 9 finds the corner taken and becomes a loose level point.
        PlaceSurveyPoint(0, 0, 1);
        PlaceSurveyPoint(0, 10, 2);
        PlaceSurveyPoint(10, 10, 3);
        PlaceSurveyPoint(10, 0, 4);
        PlaceSurveyPoint(0, 0, 9);  // on a corner already taken
        PlaceSurveyPoint(5, 0, 5);  // on the edge (10, 0)-(0, 0)
        PlaceSurveyPoint(3, 3, 6);
        PlaceSurveyPoint(5, 5, 7);
        PlaceSurveyPoint(7, 7, 8);
        PlaceSurveyPoint(2, 8, 4.5);
        PlaceSurveyPoint(8, 2, -2);     // the lowest point, loose
        PlaceSurveyPoint(20, 20, 100);  // outside
        // Of these six lines four survive, as three level lines: (5, 5)-(7, 7), then (3, 3)-(5,
        // 5), then (7, 7)-(2, 8)-(5, 0). A line is joined to another when it starts where the line
        // just before it ended; sharing a point with an earlier line is not enough. Lines with an
        // end on no usable point are dropped.
        ConstraintLine(5, 5, 7, 7);
        ConstraintLine(3, 3, 5, 5);    // meets the line before, not in sequence
        ConstraintLine(3, 3, 20, 20);  // an end outside
        ConstraintLine(7, 7, 2, 8);
        ConstraintLine(2, 8, 5, 0);    // continues the line before
        ConstraintLine(3, 3, 6, 2.5);  // an end on no point
        // The corner (12, 5) makes the command replace the outline, since it has no survey point.
        // Tests that use this outline therefore also go through the replacement step.
        return Outline({{0, 0}, {0, 10}, {10, 10}, {12, 5}, {10, 0}});
    }
};

TEST_F(TerrainMeshTest, CreatesTheMeshFromOutlineSurveyPointsAndConstraintLines)
{
    const API_Element outline = Survey();
    ExpectSettings();
    TerrainSettings settings;
    const Int32 result = CreateTerrainFromOutline(settings, outline);
    EXPECT_EQ(result, 0);

    const std::vector<API_Element> terrains = Terrains();
    ASSERT_EQ(terrains.size(), 1u);
    const API_Element& mesh = terrains[0];
    // Four corners are left after (12, 5) is dropped, and the closing coordinate makes five.
    EXPECT_EQ(mesh.mesh.poly.coordCount, 5);
    EXPECT_EQ(mesh.mesh.poly.contourCount, 1);
    // Two points for each of the first two lines, three for the chained one and one for each of
    // the two loose points: 2 + 2 + 3 + 1 + 1 = 9. The count of five lines below includes the
    // loose points, each being a line of a single point.
    EXPECT_EQ(mesh.mesh.levelCoordCount, 9);
    EXPECT_EQ(mesh.mesh.levelLineCount, 5);
    EXPECT_EQ(mesh.mesh.skirtLevel, 3.0);  // 1 - the lowest z (-2)
    EXPECT_EQ(mesh.mesh.skirtDisplay, 1);
    EXPECT_EQ(mesh.mesh.contourPen, 53);
    EXPECT_EQ(mesh.mesh.levelLinePen, 73);
    EXPECT_EQ(mesh.mesh.ridgeDisplay, 2);
    EXPECT_EQ(mesh.mesh.topMaterial.index, 95);
    EXPECT_TRUE(mesh.mesh.topMaterial.overridden);  // the dialog's read-back sets it
    EXPECT_FALSE(mesh.mesh.bottomMaterial.overridden);
    EXPECT_TRUE(mesh.mesh.overrideFillPen);
    EXPECT_FALSE(mesh.mesh.overrideBackgroundPen);
    EXPECT_EQ(mesh.mesh.level, 0.0);

    API_ElementMemo memo;
    ASSERT_EQ(HostGetElementMemo(mesh.header.guid, &memo), NoError);
    const std::vector<API_Coord> coords = Items(memo.coords);
    // The handle has one entry more than coordCount because entry 0 is unused and the ring starts
    // at index 1. The assertion also keeps the loop below within expectedCoords.
    ASSERT_EQ(coords.size(), 6u);
    const std::vector<API_Coord> expectedCoords{{0, 0}, {0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
    for (size_t i = 0; i < coords.size(); ++i) {
        EXPECT_EQ(coords[i].x, expectedCoords[i].x) << i;
        EXPECT_EQ(coords[i].y, expectedCoords[i].y) << i;
    }
    // Heights follow the same layout as the coordinates: entry 0 is unused, then come the corner
    // heights 1 to 4, and the closing entry repeats the first corner's height.
    EXPECT_EQ(Items(memo.heights), (std::vector<double>{0, 1, 2, 3, 4, 1}));
    // Entry 0 holds the highest id in use, 4. The closing entry repeats id 1 because it is the
    // same vertex as the first corner.
    EXPECT_EQ(Items(memo.vertexIds), (std::vector<Int32>{4, 1, 2, 3, 4, 1}));
    // The contour's last index is 5, counted in the layout that starts at 1, with the unused 0 in
    // front.
    EXPECT_EQ(Items(memo.contourEnds), (std::vector<Int32>{0, 5}));
    std::vector<Level> levels;
    for (const API_MeshLevelCoord& c : Items(memo.levelCoords))
        levels.push_back({c.c.x, c.c.y, c.c.z, c.vertexId});
    // Ids run on from 0 across the lines, and a point used by two lines is listed twice with two
    // ids, as (5, 5, 7) is with 0 and 3. The outside point at (20, 20) does not appear.
    const std::vector<Level> expectedLevels{
        {5, 5, 7, 0}, {7, 7, 8, 1},                  // first line
        {3, 3, 6, 2}, {5, 5, 7, 3},                  // the line meeting it
        {7, 7, 8, 4}, {2, 8, 4.5, 5}, {5, 0, 5, 6},  // two chained segments
        {0, 0, 9, 7}, {8, 2, -2, 8},                 // loose points
    };
    EXPECT_EQ(levels, expectedLevels);
    // Each number is the end of a line, one past its last point, and unlike the contour ends there
    // is no leading 0. The third line covers entries 4 to 6 and so ends at 7; the loose points end
    // at 8 and 9.
    EXPECT_EQ(Items(memo.levelLineEnds), (std::vector<Int32>{2, 4, 7, 8, 9}));
    ASSERT_NE(memo.infoString, nullptr);
    EXPECT_EQ(GS::UniString(*memo.infoString).ToUtf8(), "TERRAIN");
    // Frees the handles in the memo. The vectors above are copies, and the checks that follow use
    // the mesh record and not the memo.
    HostDisposeElementMemo(&memo);

    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::TerrainMesh, mesh));
    const std::string guidText = GuidToTQString(mesh.header.guid).ToUniString().ToUtf8();
    // The reference is the mesh's own guid, an underscore and something more. Comparing one
    // character past the guid's length checks the separator too and leaves the rest open.
    EXPECT_EQ(tag.meshRef.ToUniString().ToUtf8().substr(0, guidText.size() + 1), guidText + "_");
    EXPECT_EQ(tag.meshNumber1, 100.0);
    EXPECT_EQ(tag.meshNumber2, 200.0);
    EXPECT_EQ(tag.meshNumber3, mesh.mesh.level);
    EXPECT_TRUE(host.Elements().IsObserved(mesh.header.guid));

    // The corner without a point is gone: the outline was replaced, keeping
    // its ID text, and the whole build is one undo step.
    const std::vector<API_Element> outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    // A new guid is how the test knows that the outline was replaced and not edited in place. The
    // rollback test expects the opposite.
    EXPECT_NE(outlines[0].header.guid, outline.header.guid);
    EXPECT_EQ(outlines[0].hatch.contourPen, 7);
    TQ_List<API_Coord> kept;
    ASSERT_TRUE(ReadOutlinePoly(outlines[0].header, kept));
    // Four corners and the closing point; the outline drawn by the test had six coordinates.
    EXPECT_EQ(kept.Count(), 5);
    // An assertion and not an expectation, because back() on an empty list would be undefined.
    ASSERT_FALSE(host.Elements().UndoStepNames().empty());
    EXPECT_EQ(host.Elements().UndoStepNames().back(), "External command");

    // The host's surface goes through the survey heights.
    ASSERT_TRUE(BuildHeightPolys(mesh));
    // The first two are survey points, one on a constraint line and one loose. The third lies
    // halfway along the line from (5, 5, 7) to (7, 7, 8), so it gives 7.5 when the line is an edge
    // of the surface.
    for (const API_Coord3D& p : std::vector<API_Coord3D>{{3, 3, 6}, {8, 2, -2}, {6, 6, 7.5}}) {
        double z = 0;
        EXPECT_TRUE(InterpolateZAtPoint({p.x, p.y}, z));
        EXPECT_NEAR(z, p.z, 1e-9) << p.x << ", " << p.y;
    }
    // Pairs with BuildHeightPolys, whose polygons the interpolation above reads.
    ReleaseHeightPolys();

    // The defaults keep what the dialog confirmed.
    EXPECT_EQ(gAppData->terrainSettings.overrideTop, 1);
    bool terrainCreated = false;
    // Searches through the alerts instead of taking the last one, so other messages before or
    // after it do not matter.
    for (const sim::AlertRecord& alert : host.UI().Alerts())
        terrainCreated = terrainCreated || alert.largeText == "Terrain has been created!";
    EXPECT_TRUE(terrainCreated);
}

TEST_F(TerrainMeshTest, BadOutlinesAreRefusedWithTheirCodes)
{
    host.Elements().SetStories(0, {0.0, 3.0});
    // One refused outline with the code expected for it. The dialog flag says how far the command
    // gets: codes 18 and 16 come before the settings are asked for, 19 only after they are
    // confirmed.
    struct Case {
        const char* name;
        Int32 code;
        bool tagged;
        bool dialog;
        std::vector<API_Coord> corners;
    };
    const Case cases[] = {
        {"not an outline", 18, false, false, {{0, 0}, {0, 10}, {10, 10}}},
        {"two corners on points", 16, true, false, {{0, 0}, {0, 10}, {30, 30}, {40, 40}}},
        // The point at (10, 10) lies on another story, so the filtered
        // search finds no height for that corner.
        {"corner on another story", 19, true, true, {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
    };
    // The points are placed once and serve all the cases. In the second case (30, 30) and (40, 40)
    // have none, which leaves two corners, too few for an area.
    PlaceSurveyPoint(0, 0, 1);
    PlaceSurveyPoint(0, 10, 2);
    PlaceSurveyPoint(10, 10, 3, 1);
    PlaceSurveyPoint(10, 0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const API_Element outline = Outline(c.corners, c.tagged);
        if (c.dialog) ExpectSettings();
        TerrainSettings settings;
        EXPECT_EQ(CreateTerrainFromOutline(settings, outline), c.code);
        EXPECT_TRUE(Terrains().empty());
        GS::Array<API_Guid> one;
        one.Push(outline.header.guid);
        // Deleting by the original guid works only if the refused command left that outline alone.
        // It also clears the drawing for the next case.
        EXPECT_EQ(HostDeleteElements(one), NoError);  // still there
    }
}

TEST_F(TerrainMeshTest, CancelledSettingsCreateNothing)
{
    const API_Element outline = Survey();
    // Counted after the survey is placed, so that the comparison below sees just what the command
    // adds. Cancelling returns 0 like success does, so the return value cannot tell the two apart.
    const size_t before = host.Elements().ElementCount();
    ExpectSettings(false);
    TerrainSettings settings;
    EXPECT_EQ(CreateTerrainFromOutline(settings, outline), 0);
    EXPECT_EQ(host.Elements().ElementCount(), before);
    EXPECT_TRUE(Terrains().empty());
}

TEST_F(TerrainMeshTest, AFailedMeshCreationRollsBackTheReplacedOutline)
{
    const API_Element outline = Survey();
    const size_t before = host.Elements().ElementCount();
    // The replacement outline is the first creation, the mesh the second.
    host.Failures().FailNthCall("HostCreateElement", 2, APIERR_GENERAL);
    ExpectSettings();
    TerrainSettings settings;
    EXPECT_EQ(CreateTerrainFromOutline(settings, outline), 43);
    EXPECT_TRUE(Terrains().empty());
    const std::vector<API_Element> outlines = Outlines();
    ASSERT_EQ(outlines.size(), 1u);
    // The original guid shows that the replacement was undone as well, not just the mesh left out.
    // With the element count unchanged, no half-built element remains either.
    EXPECT_EQ(outlines[0].header.guid, outline.header.guid);
    EXPECT_EQ(host.Elements().ElementCount(), before);
}

TEST_F(TerrainMeshTest, AStoryWithoutLevelCreatesNoMesh)
{
    {
        // The host cannot tell the story: the command fails and rolls back.
        const API_Element outline = Survey();
        // Makes the first twenty story queries fail, so the test need not know which of the
        // command's queries the mesh creation depends on.
        for (int call = 1; call <= 20; ++call)
            host.Failures().FailNthCall("HostEnvironment GSTO", call, APIERR_GENERAL);
        ExpectSettings();
        TerrainSettings settings;
        EXPECT_EQ(CreateTerrainFromOutline(settings, outline), 43);
        EXPECT_TRUE(Terrains().empty());
        ASSERT_EQ(Outlines().size(), 1u);
        EXPECT_EQ(Outlines()[0].header.guid, outline.header.guid);
        // Removes the failures that were not used up, which would otherwise hit the direct call
        // below at the wrong query.
        host.Failures().Reset();
    }

    // Calls the mesh creation directly, without outline or dialog, so that the second story query
    // can be picked out. The vertices form a triangle closed by repeating its first point.
    TerrainSettings settings;
    for (const API_Coord3D& c :
         std::vector<API_Coord3D>{{0, 0, 1}, {0, 10, 1}, {10, 10, 1}, {0, 0, 1}})
        settings.outlineVertices.Insert(c, -1);
    // The current story is read, then the story levels cannot be.
    host.Failures().FailNthCall("HostEnvironment GSTO", 2, APIERR_GENERAL);
    API_Element mesh;
    API_ElementMemo memo;
    EXPECT_FALSE(CreateTerrainMeshElement(settings, mesh, memo));
    EXPECT_TRUE(Terrains().empty());
}

TEST_F(TerrainMeshTest, ZRangeCoversTheOutlineAndInnerPoints)
{
    const API_Element outline = Survey();
    TQ_List<API_Coord3D> coords;
    ASSERT_TRUE(ReadOutlineCoords3D(outline.header, coords));
    CollectOutlineTerrainPoints(coords);
    TerrainSettings settings;
    double low = 0, high = 0;
    ComputeTerrainZRange(settings, coords, &low, &high);
    // The low end is the loose point at (8, 2). The high end is 9, from the second point on the
    // corner (0, 0), although that corner itself has height 1. The point of height 100 lies
    // outside and does not count.
    EXPECT_EQ(low, -2.0);
    EXPECT_EQ(high, 9.0);

    // A corner without a point leaves the start values.
    ASSERT_TRUE(ReadOutlineCoords3D(outline.header, coords));
    ComputeTerrainZRange(settings, coords, &low, &high);
    // The start values are the wrong way round, the low one huge and the high one hugely negative,
    // so a low above the high means that no range was found.
    EXPECT_EQ(low, kNoValue);
    EXPECT_EQ(high, -kNoValue);
}

TEST_F(TerrainMeshTest, DisplayChangeWritesOnlyTheFlaggedFields)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    const API_Element first = CreateMesh(shape);
    const API_Element second = CreateMesh(shape);
    ASSERT_NE(first.header.type, 0);
    TQ_List<API_Element> terrains;
    terrains.Insert(first, -1);
    terrains.Insert(second, -1);

    TerrainSettings settings;
    // Flags are addressed by number: 1 belongs to the contour pen and 17 to the override of the
    // side material. The values without a flag are there so that writing them by mistake would
    // show.
    settings.head.contourPen = 5;     // flagged
    settings.head.sideMaterial = 44;  // flagged through its override flag
    settings.head.overrideSide = 1;
    settings.head.ridgePen = 99;  // not flagged
    settings.head.lineType = 7;   // not flagged
    // No flag of its own is set for the name, yet both meshes are expected to carry it as their
    // info string afterwards.
    settings.head.name.AssignAnsi("HILL");
    settings.changeFlags[1] = 1;
    settings.changeFlags[17] = 1;
    ASSERT_TRUE(ApplyTerrainDisplayChanges(settings, terrains));

    for (const API_Element& before : {first, second}) {
        API_Element after;
        std::memset(&after, 0, sizeof after);
        // The guid alone identifies the element to fetch; the rest of the record is zeroed and
        // filled in by the host.
        after.header.guid = before.header.guid;
        ASSERT_EQ(HostGetElement(&after), NoError);
        EXPECT_EQ(after.mesh.contourPen, 5);
        EXPECT_EQ(after.mesh.sideMaterial.index, 44);
        EXPECT_TRUE(after.mesh.sideMaterial.overridden);
        EXPECT_EQ(after.mesh.levelLinePen, before.mesh.levelLinePen);
        EXPECT_EQ(after.mesh.lineType, before.mesh.lineType);
        EXPECT_EQ(after.mesh.topMaterial.index, before.mesh.topMaterial.index);
        EXPECT_EQ(after.header.layer, before.header.layer);
        EXPECT_EQ(GetElementInfoString(after).ToUniString().ToUtf8(), "HILL");
    }
    // Two meshes were changed, but the user undoes them in one step.
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);

    // A mesh the host refuses rolls the whole change back.
    TerrainSettings refused;
    refused.head.contourPen = 66;
    refused.changeFlags[1] = 1;
    // The first mesh has already taken pen 66 when the second is refused, so finding pen 5 on the
    // first one below proves the rollback.
    host.Failures().FailNthCall("HostChangeElementParameters", 2, APIERR_GENERAL);
    EXPECT_FALSE(ApplyTerrainDisplayChanges(refused, terrains));
    API_Element kept = first;
    ASSERT_EQ(HostGetElement(&kept), NoError);
    EXPECT_EQ(kept.mesh.contourPen, 5);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);

    // Nothing flagged: nothing written, no undo step.
    TerrainSettings unchanged;
    unchanged.head.contourPen = 77;
    ASSERT_TRUE(ApplyTerrainDisplayChanges(unchanged, terrains));
    EXPECT_EQ(host.Elements().UndoStepNames().size(), 1u);
}

TEST_F(TerrainMeshTest, SettingsReadFromTheMeshComeBackOnIt)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    API_Element mesh = CreateMesh(shape);
    TQ_List<API_Element> terrains;
    terrains.Insert(mesh, -1);
    TerrainSettings settings;
    settings.head.lineType = 3;
    settings.head.contourPen = 11;
    settings.head.ridgePen = 12;
    // The two triangle settings get different values, so a mix-up of the 2D and 3D fields on
    // writing or reading would be noticed.
    settings.head.show2DTriangles = 2;
    settings.head.show3DTriangles = 0;
    settings.head.overrideMaterials = 2;
    settings.head.topMaterial = 61;
    settings.head.overrideTop = 1;
    settings.head.name.AssignAnsi("T");
    for (UInt8& flag : settings.changeFlags) flag = 1;
    ASSERT_TRUE(ApplyTerrainDisplayChanges(settings, terrains));
    ASSERT_EQ(HostGetElement(&mesh), NoError);
    // The list still holds the record from before the change. Reading the settings takes this
    // list, so the fresh record has to replace the old one first.
    terrains[0] = mesh;

    TerrainSettings read;
    ReadTerrainSettingsFromMesh(read, terrains);
    EXPECT_EQ(read.head.lineType, 3);
    EXPECT_EQ(read.head.contourPen, 11);
    EXPECT_EQ(read.head.ridgePen, 12);
    EXPECT_EQ(read.head.show2DTriangles, 2);
    EXPECT_EQ(read.head.show3DTriangles, 0);
    EXPECT_EQ(read.head.overrideMaterials, 2);
    EXPECT_EQ(read.head.topMaterial, 61);
    EXPECT_EQ(read.head.overrideTop, 1);
    EXPECT_EQ(read.head.overrideSide, 0);
    EXPECT_EQ(read.head.name.ToUniString().ToUtf8(), "T");
}

TEST_F(TerrainMeshTest, UpdateLowersASkirtAboveTheLowestPoint)
{
    MeshShape shape;
    // All points lie 4 below the base while the skirt reaches 1 below it. The skirt has to end 1
    // below the lowest point, which gives 1 - (-4) = 5.
    shape.contours = {Square(0, 0, 10, 10, -4.0)};
    shape.skirtLevel = 1.0;
    const API_Element mesh = CreateMesh(shape);
    TQ_List<API_Element> terrains;
    terrains.Insert(mesh, -1);
    // Road objects with their skirt parameter, on a terrain.
    const auto road = [](const API_Guid& terrain) {
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.header.type = API_ObjectID;
        object.header.layer = 1;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.params = ParamRecords().Number("mesh_skirt", 0.25, APIParT_Length).Build();
        EXPECT_EQ(HostCreateElement(&object, &memo), NoError);
        // The parameter records remain the caller's after the creation and are freed here.
        FreeParamRecords(memo.params);
        ElementTag tag;
        tag.terrainRef = GuidToTQString(terrain);
        EXPECT_TRUE(tag.Write(TagKind::Road, object));
        return object;
    };
    const API_Element onTerrain = road(mesh.header.guid);
    // Refers to the null guid, so this road belongs to no terrain in the drawing. Its skirt must
    // keep the starting value 0.25.
    const API_Element elsewhere = road(APINULLGuid);
    TerrainSettings settings;
    EXPECT_EQ(UpdateSelectedTerrains(settings, terrains), 0);
    API_Element after;
    std::memset(&after, 0, sizeof after);
    after.header.guid = mesh.header.guid;
    ASSERT_EQ(HostGetElement(&after), NoError);
    EXPECT_EQ(after.mesh.skirtLevel, 5.0);
    // A road on this terrain takes the new skirt; one on another terrain does not.
    EXPECT_EQ(ParamNumber(onTerrain, "mesh_skirt"), 5.0);
    EXPECT_EQ(ParamNumber(elsewhere, "mesh_skirt"), 0.25);

    // The floor plan cannot be brought to the front: 42.
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostAutomate CHWD", 1, APIERR_GENERAL);
    EXPECT_EQ(UpdateSelectedTerrains(settings, terrains), 42);
}

TEST_F(TerrainMeshTest, EditingWritesTheConfirmedChangesIntoTheTerrain)
{
    const API_Element outline = Survey();
    ExpectSettings();
    TerrainSettings created;
    ASSERT_EQ(CreateTerrainFromOutline(created, outline), 0);
    std::vector<API_Element> found = Terrains();
    ASSERT_EQ(found.size(), 1u);
    const API_Element before = found[0];
    TQ_List<API_Element> terrains;
    terrains.Insert(before, -1);

    // Cancelled from the 3D window: nothing changes, and the 3D window is
    // in front again.
    const size_t steps = host.Elements().UndoStepNames().size();
    BringToFront(APIWind_3DModel);
    ExpectSettings(false);
    TerrainSettings cancelled;
    EXPECT_EQ(EditSelectedTerrain(cancelled, terrains), 0);
    EXPECT_EQ(host.Elements().UndoStepNames().size(), steps);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    BringToFront(APIWind_FloorPlan);

    // The dialog's header takes its number from this global, which is why the test sets it before
    // expecting "Editing 1 entities".
    gAppData->gEditedElementCount = 1;
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Editing 1 entities");
        EXPECT_EQ(d.Value(ItemNamed(d, "contour-pen")), 53);  // read from the mesh
        EXPECT_EQ(d.Text(ItemNamed(d, "id")), "TERRAIN");
        d.Type(ItemNamed(d, "contour-pen"), 21);
        d.Type(ItemNamed(d, "id"), "GROUND");
        d.Click(ItemNamed(d, "ok"));
    });
    TerrainSettings edited;
    EXPECT_EQ(EditSelectedTerrain(edited, terrains), 0);
    // Typing into the pen field raised flag 1, while flag 2 stayed down. These flags decide what
    // is written, so the level line pen checked below keeps its value.
    EXPECT_EQ(edited.changeFlags[1], 1);
    EXPECT_EQ(edited.changeFlags[2], 0);
    API_Element after = before;
    ASSERT_EQ(HostGetElement(&after), NoError);
    EXPECT_EQ(after.mesh.contourPen, 21);
    EXPECT_EQ(after.mesh.levelLinePen, before.mesh.levelLinePen);
    EXPECT_EQ(after.mesh.skirtLevel, before.mesh.skirtLevel);
    EXPECT_EQ(GetElementInfoString(after).ToUniString().ToUtf8(), "GROUND");

    // The apply picture confirms too: the terrain takes the new values.
    host.UI().ExpectDialog(kTerrainSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "ridge-pen"), 44);
        d.Click(ItemNamed(d, "apply"));
    });
    // The list is not refreshed by the test between the two edits. The pen 21 from the first edit
    // must survive the second, which changes just the ridge pen; that pen is stored as the mesh's
    // level line pen.
    TerrainSettings applied;
    EXPECT_EQ(EditSelectedTerrain(applied, terrains), 0);
    ASSERT_EQ(HostGetElement(&after), NoError);
    EXPECT_EQ(after.mesh.levelLinePen, 44);
    EXPECT_EQ(after.mesh.contourPen, 21);
}

TEST_F(TerrainMeshTest, EditingFromThe3DWindowNeedsTheFloorPlan)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    TQ_List<API_Element> terrains;
    terrains.Insert(CreateMesh(shape), -1);
    BringToFront(APIWind_3DModel);
    host.Failures().FailNthCall("HostDatabase CDAT", 1, APIERR_GENERAL);
    TerrainSettings settings;
    // No dialog answer is queued because the command gives up before asking for settings.
    EXPECT_EQ(EditSelectedTerrain(settings, terrains), 42);
}

// The indexed point tests answer as a walk over every vertex and edge does.
// The point tests against a walk over every point and edge, on one ring.
void ExpectPointTestsAgreeWithTheWalk(const std::vector<API_Coord3D>& ring,
                                      const std::function<void(double, double, double)>& place,
                                      double width, double height)
{
    // The ring comes in open and is closed here, so n counts the first corner twice. Loops that
    // run while j + 1 < n therefore visit each corner, and each edge, exactly once. Neighbouring
    // corners must differ, or the edge length used as a divisor below would be zero.
    TerrainSettings settings;
    for (const API_Coord3D& c : ring) settings.outlineVertices.Insert(c, -1);
    settings.outlineVertices.Insert(ring[0], -1);
    const Int32 n = settings.outlineVertices.Count();

    std::vector<API_Coord3D> points;
    // The fixed seed gives the same points on each run. Random points spread 20 beyond the box on
    // every side, and each point's z is its index, so a height identifies the point it came from.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 1500; ++i)
        points.push_back(
            {-20 + (width + 40) * unit(random), -20 + (height + 40) * unit(random), double(i)});
    // Points just off every edge and past its ends, and on every corner twice.
    const double offsets[] = {0.0, 3e-8, 9e-8, 2e-7, 1e-5, 1e-3, -3e-8, -2e-7, -1e-3};
    for (Int32 e = 0; e + 1 < n; ++e) {
        const API_Coord3D a = settings.outlineVertices[e], b = settings.outlineVertices[e + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
        // The values of t past the ends are relative to the length: 1 + 1e-8 on an edge 1000 long
        // lies 1e-5 beyond its end, well outside the 1e-7 tolerance, but on an edge 5 long just
        // 5e-8, within it.
        for (double t : {0.0, 0.3, 1.0, 1.0 + 1e-8, -4e-8})
            for (double d : offsets)
                points.push_back({a.x + t * (b.x - a.x) + d * nx, a.y + t * (b.y - a.y) + d * ny,
                                  double(points.size())});
    }
    // Placed in list order, since the first point on a corner claims it and the inner points are
    // compared in sequence below.
    for (const API_Coord3D& p : points) place(p.x, p.y, p.z);

    ASSERT_TRUE(MatchOutlineWithSurveyPoints(settings, nullptr));

    // The walk.
    TQ_Poly polygon;
    TQ_List<API_Coord3D> closed;
    for (const API_Coord3D& c : ring) closed.Insert(c, -1);
    closed.Insert(ring[0], -1);
    polygon.SetFromCoords3D(closed, true);
    std::vector<bool> matched(size_t(n), false);
    std::vector<double> heights(size_t(n), 0.0);
    std::vector<API_Coord3D> inner;
    for (const API_Coord3D& p : points) {
        // A point is consumed by the first free corner within 1e-7 in both x and y. A second point
        // on the same corner finds it matched and goes on to the edge test, which makes it an
        // inner point.
        bool consumed = false;
        for (Int32 j = 0; j + 1 < n && !consumed; ++j) {
            if (matched[size_t(j)] || std::fabs(p.x - closed[j].x) >= 1e-7 ||
                std::fabs(p.y - closed[j].y) >= 1e-7)
                continue;
            matched[size_t(j)] = consumed = true;
            heights[size_t(j)] = p.z;
        }
        if (consumed) continue;
        bool onEdge = false;
        // The test compares the detour over the point with the edge length, so its reach sideways
        // depends on the position. On an edge 1000 long, a point 1e-3 off at t = 0.3 adds about
        // 2.4e-9 and counts as on the edge; the same offset at an end adds about 1e-3 and does
        // not.
        for (Int32 e = 0; e + 1 < n; ++e) {
            const API_Coord3D a = closed[e], b = closed[e + 1];
            onEdge = onEdge || std::hypot(p.x - a.x, p.y - a.y) + std::hypot(p.x - b.x, p.y - b.y) -
                                       std::hypot(b.x - a.x, b.y - a.y) <
                                   1e-7;
        }
        if (onEdge || polygon.ClassifyPoint({p.x, p.y}, nullptr, 1e-7) == 1) inner.push_back(p);
    }
    for (Int32 j = 0; j + 1 < n; ++j)
        EXPECT_EQ(settings.outlineVertices[j].z, heights[size_t(j)]) << j;
    // The counts must agree before the points are compared one by one. Since z is unique, equal
    // heights mean the same points in the same order.
    ASSERT_EQ(settings.innerPoints.Count(), Int32(inner.size()));
    for (size_t i = 0; i < inner.size(); ++i)
        EXPECT_EQ(settings.innerPoints[Int32(i)].z, inner[i].z);
}

TEST_F(TerrainMeshTest, PointTestsAgreeWithAWalkOverEveryEdge)
{
    const auto place = [](double x, double y, double z) { PlaceSurveyPoint(x, y, z); };
    // A saw-toothed outline with long and short edges.
    std::vector<API_Coord3D> ring;
    // 21 points across 1000, alternating between y = 400 and y = 437, which gives twenty teeth
    // edges about 62 long. The two corners added after them close the shape with edges of about
    // 400 to 1000.
    for (int i = 0; i <= 20; ++i) ring.push_back({i * 50.0, (i % 2) * 37.0 + 400.0, 0});
    ring.push_back({1000.0, -3.0, 0});
    ring.push_back({0.0, 0.0, 0});
    {
        SCOPED_TRACE("saw teeth");
        ExpectPointTestsAgreeWithTheWalk(ring, place, 1000, 437);
    }
    // A square ring whose hole opens by a slit far narrower than a cell of
    // the index: the hole's cells and the outer cells are apart.
    GS::Array<API_Guid> placed;
    // Removes the points of the previous ring. The matching reads survey points from the host,
    // while the walk knows just its own list, so leftovers would make the two disagree.
    ASSERT_TRUE(CollectElementsByType(placed, API_HotspotID, nullptr));
    ASSERT_EQ(HostDeleteElements(placed), NoError);
    // The slit is 0.2 wide, from x = 499.9 to 500.1, and leads to a hole from 300 to 700 both
    // ways. Points in the hole or the slit lie outside the polygon although the ring surrounds
    // them.
    const std::vector<API_Coord3D> slit = {{0, 0, 0},     {499.9, 0, 0},   {499.9, 300, 0},
                                           {300, 300, 0}, {300, 700, 0},   {700, 700, 0},
                                           {700, 300, 0}, {500.1, 300, 0}, {500.1, 0, 0},
                                           {1000, 0, 0},  {1000, 1000, 0}, {0, 1000, 0}};
    {
        SCOPED_TRACE("ring with a slit");
        ExpectPointTestsAgreeWithTheWalk(slit, place, 1000, 1000);
    }
    // A long jagged run sloping across many cell rows, as a survey's outline
    // has: the tests there read only the edges near their own height.
    ASSERT_TRUE(CollectElementsByType(placed, API_HotspotID, nullptr));
    ASSERT_EQ(HostDeleteElements(placed), NoError);
    std::vector<API_Coord3D> jagged = {{0, 0, 0}, {1000, 0, 0}};
    // 241 points run from x = 1000 back to 0 while y falls from 900 to 132. Each odd point is
    // raised by 1.7, so the steps drop by 1.5 and 4.9 in turn.
    for (int i = 0; i <= 240; ++i)
        jagged.push_back({1000.0 - i * 1000.0 / 240, 900.0 - i * 3.2 + (i % 2) * 1.7, 0});
    SCOPED_TRACE("jagged sloping run");
    ExpectPointTestsAgreeWithTheWalk(jagged, place, 1000, 900);
}

TEST_F(TerrainMeshTest, CreationLeavesNoMemoryBehind)
{
    const API_Element outline = Survey();
    // The loaded library keeps its own block.
    const size_t handles = host.Mem().LiveHandles(), blocks = host.Mem().LiveBlocks();
    {
        // The failed run comes first: the second run uses the same outline record, so it also
        // shows that the rollback left the outline usable. The enclosing block ends before the
        // counts are read, so the memory held by both settings objects has been released by then.
        host.Failures().FailNthCall("HostCreateElement", 2, APIERR_GENERAL);
        ExpectSettings();
        TerrainSettings failed;
        EXPECT_EQ(CreateTerrainFromOutline(failed, outline), 43);
        ExpectSettings();
        TerrainSettings created;
        EXPECT_EQ(CreateTerrainFromOutline(created, outline), 0);
    }
    EXPECT_EQ(host.Mem().LiveHandles(), handles);
    EXPECT_EQ(host.Mem().LiveBlocks(), blocks);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
