// Point and level markers on a tilted square terrain (0, 0)-(10, 10),
// z = 100 + 0.1 x + 0.05 y, checked through the objects the host holds.
#include "elements/site/MarkerCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/SpotHeightSettingsDialog.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;
using sitefixture::Tagged;

// Holds an element's memo for one scope. The destructor releases it even when a fatal assertion
// leaves the test early. A view bound to its params must be unbound before the scope ends.
struct Memo {
    API_ElementMemo memo{};
    explicit Memo(const API_Element& element)
    {
        EXPECT_EQ(GetElementMemo(&memo, element), NoError);
    }
    ~Memo() { DisposeElementMemo(memo); }
};

class MarkerClsTest : public SiteFixture {
protected:
    MarkerClsTest() : SiteFixture({10.0}) {}

    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone. The wrapper
        // stops this one too, so no test goes on without its terrain.
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        host.Elements().SetStories(0, {0.0, 3.5});
        TQ_String font;
        GetDefaultFontName(font);
        // The settings live in the global application data and outlast a test, so they go back to
        // their defaults here.
        gAppData->markerSettings.SetDefaults(font);
    }

    // The height z goes into the tag and need not match the terrain: the plane gives 100.35 at (2,
    // 3), while a test stores 104.5 there. That lets a test tell which of the two a marker shows.
    static API_Element SurveyPoint(double x, double y, const char* name, Int32 number, double z,
                                   const char* comment, Int16 story)
    {
        ElementTag tag;
        tag.name.AssignAnsi(name);
        tag.number = number;
        tag.value = z;
        tag.comment.AssignAnsi(comment);
        tag.joinNumber = true;
        return PlaceTerrainPoint(x, y, story, tag);
    }
    // A bare object of the marker's part, created without a memo. Its tag and its story are what
    // the tests rely on to have the command find it as an earlier marker.
    static API_Element OldPointMarker(Int16 story)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_ObjectID;
        e.header.layer = 1;
        e.header.story = story;
        e.object.libPartIndex = LoadedObjectPart("LV_POINT_MARKER");
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::MarkerPoint, e));
        return e;
    }
    // Reads the marker's level matrix row by row and returns its size through rows and columns.
    // The closing 0 of the transfer call reads from the parameters into the list; 1 writes the
    // other way.
    static std::vector<double> Levels(const API_Element& marker, Int32& rows, Int32& columns)
    {
        TQ_List<double> levels;
        sitefixture::ReadParams<MarkerLP>(marker, [&](MarkerLP& view) {
            EXPECT_TRUE(TransferMarkerLevels(view, levels, rows, columns, 0));
        });
        return sitefixture::Items(levels);
    }
    void AnswerDialogOk() { ExpectOk(kSpotHeightSettingsDialogId); }
    void SelectTerrain() { SelectElements({terrain}); }
    // Returns the number of alerts the host has shown, not a result of the command, so 0 means
    // that it ran without a message.
    Int32 Run()
    {
        RunMarkerCommand(*gAppData);
        const auto& alerts = host.UI().Alerts();
        return alerts.empty() ? 0 : Int32(alerts.size());
    }
};

TEST_F(MarkerClsTest, PointMarkersListTheStorysPointsWithCodesAndReplaceItsOldMarker)
{
    SurveyPoint(2, 3, "P", 12, 104.5, "well", 0);
    SurveyPoint(6, 7, "", 7, 101.0, "", 0);
    SurveyPoint(5, 5, "Q", 1, 90.0, "upstairs", 1);
    // One old marker on each story. Just the one on story 0 may be replaced, and the point
    // upstairs must not appear in the new list.
    const API_Element oldHere = OldPointMarker(0);
    const API_Element oldAbove = OldPointMarker(1);
    AnswerDialogOk();
    EXPECT_EQ(Run(), 0);

    const std::vector<API_Element> markers = Tagged(TagKind::MarkerPoint);
    ASSERT_EQ(markers.size(), 2u);
    // The marker upstairs is older than the new one and so comes first. The other must have a new
    // guid: the command places a new object and does not rewrite the old one.
    EXPECT_EQ(markers[0].header.guid, oldAbove.header.guid);
    const API_Element& placed = markers[1];
    EXPECT_NE(placed.header.guid, oldHere.header.guid);
    EXPECT_EQ(placed.header.story, 0);
    Memo held(placed);
    MarkerPtLP view;
    view.Bind(held.memo.params);
    TQ_List<TQ_String> codes, comments;
    TQ_List<API_Coord3D> coords;
    ASSERT_TRUE(TransferPointMarkerCodes(view, codes, 0));
    ASSERT_TRUE(TransferPointMarkerComments(view, comments, 0));
    ASSERT_TRUE(TransferPointMarkerCoords(view, coords, 0));
    // The view points into the memo that held releases at the end of the test, so it lets go
    // first.
    view.SetUnbound();
    ASSERT_EQ(codes.Count(), 2);
    // The number is padded to five digits and follows the name after a space. Without a name
    // neither the name nor the space is written, so number 7 gives 00007.
    EXPECT_EQ(codes[0].ToUniString().ToUtf8(), "P 00012");
    EXPECT_EQ(codes[1].ToUniString().ToUtf8(), "00007");
    EXPECT_EQ(comments[0].ToUniString().ToUtf8(), "well");
    ASSERT_EQ(coords.Count(), 2);
    EXPECT_DOUBLE_EQ(coords[0].x, 2.0);
    EXPECT_DOUBLE_EQ(coords[0].y, 3.0);
    // The height comes from the survey point's tag, 104.5, and not from the plane, which has
    // 100.35 at this place.
    EXPECT_DOUBLE_EQ(coords[0].z, 104.5);
    EXPECT_DOUBLE_EQ(coords[1].z, 101.0);
}

TEST_F(MarkerClsTest, OldPointMarkersStayWhenTheNewOneCannotBePlaced)
{
    SurveyPoint(2, 3, "P", 12, 104.5, "", 0);
    const API_Element old = OldPointMarker(0);
    // Armed after the old marker is placed, because that goes through the same host call. The old
    // marker can survive only if the command creates the new one before it deletes.
    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    AnswerDialogOk();
    Run();
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    const std::vector<API_Element> markers = Tagged(TagKind::MarkerPoint);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].header.guid, old.header.guid);
}

TEST_F(MarkerClsTest, NoPointOnTheStoryDeletesItsMarkersAndPlacesNone)
{
    OldPointMarker(0);
    AnswerDialogOk();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(Tagged(TagKind::MarkerPoint).empty());
}

TEST_F(MarkerClsTest, GridSizingStartsBelowTheBoxAndEndsBeyondIt)
{
    struct Case {
        double reference, step;
        Int32 columns;
        double first;
    };
    // The nodes lie at the reference plus whole steps, from one node below the box to one beyond
    // it. Reference 0 and step 4 give -4, 0, 4, 8, 12, so five columns; reference 5 and step 20
    // give -15, 5, 25, so three.
    const Case cases[] = {
        {5.0, 10.0, 3, -5.0},  // -5, 5, 15
        {5.0, 5.0, 5, -5.0},   // a node on either boundary
        {0.0, 4.0, 5, -4.0},   // the reference on the box's edge
        {5.0, 20.0, 3, -15.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        MarkerCls marker;
        // The box runs from (0, 0) to (10, 10), lower corner first. The fields are set by hand, so
        // the sizing runs without a terrain or a dialog.
        marker.terrainBox = {0, 0, 0, 10, 10, 0};
        marker.clicked = {c.reference, c.reference};
        marker.settings.markerStep1 = c.step;
        marker.settings.markerStep2 = c.step;
        ASSERT_TRUE(marker.ComputeGridSize());
        EXPECT_EQ(marker.nx, c.columns);
        EXPECT_EQ(marker.ny, c.columns);
        EXPECT_DOUBLE_EQ(marker.gridOrigin.x, c.first);
    }
}

TEST_F(MarkerClsTest, GridStepsOfZeroOrLessAndHugeGridsAreRefused)
{
    struct Case {
        double sx, sy;
    };
    // NaN has a case of its own because each ordered comparison with it is false, so a plain test
    // for zero or less would let it pass. A step of 0.0001 over 10 m gives about 100,000 nodes a
    // side, or 10^10 in all, more than an Int32 can count.
    const Case cases[] = {{0.0, 10.0}, {10.0, -1.0}, {NAN, 10.0}, {1e-4, 1e-4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        MarkerCls marker;
        marker.terrainBox = {0, 0, 0, 10, 10, 0};
        marker.clicked = {5, 5};
        marker.settings.markerStep1 = c.sx;
        marker.settings.markerStep2 = c.sy;
        EXPECT_FALSE(marker.ComputeGridSize());
        EXPECT_TRUE(marker.gridRefused);
    }
}

class LevelGridTest : public MarkerClsTest {
protected:
    // Runs the command in grid mode with (5, 5) as the reference point. Everything the user would
    // answer is queued first, as the command asks while it runs: the settings, the point, then the
    // question about the number of nodes, where button 1 accepts and 2 declines.
    void PlaceGrid(double step, Int16 button)
    {
        gAppData->markerSettings.markerFlag = 1;
        gAppData->markerSettings.markerStep1 = step;
        gAppData->markerSettings.markerStep2 = step;
        SelectTerrain();
        AnswerDialogOk();
        host.Input().QueuePoint({5, 5, 0});
        host.UI().ExpectAlert(button);
        RunMarkerCommand(*gAppData);
    }
};

TEST_F(LevelGridTest, NodesOffTheTerrainHoldTheNoTerrainLevelAndBoundaryNodesAHeight)
{
    PlaceGrid(5.0, 1);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);  // the question only
    // A step of 5 about the reference 5 gives -5, 0, 5, 10, 15 each way, so the question has to
    // name 5 x 5 = 25 nodes.
    EXPECT_NE(host.UI().Alerts()[0].largeText.find("25"), std::string::npos);
    const std::vector<API_Element> markers = Tagged(TagKind::Marker);
    ASSERT_EQ(markers.size(), 1u);
    // The object stands on the grid's first node, which lies outside the terrain, and not on the
    // point clicked.
    EXPECT_DOUBLE_EQ(markers[0].object.position.x, -5.0);
    EXPECT_DOUBLE_EQ(markers[0].object.position.y, -5.0);
    Int32 rows = 0, columns = 0;
    const std::vector<double> levels = Levels(markers[0], rows, columns);
    ASSERT_EQ(rows, 5);
    ASSERT_EQ(columns, 5);
    for (Int32 j = 0; j < 5; ++j) {
        for (Int32 i = 0; i < 5; ++i) {
            const double x = -5.0 + 5.0 * i, y = -5.0 + 5.0 * j;
            SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
            // The outline counts as terrain, so nodes at 0 and 10 need a height. That leaves 3 x 3
            // of the 25 nodes with one.
            const bool on = x >= 0 && x <= 10 && y >= 0 && y <= 10;
            const double want = on ? PlaneZ(x, y) : kNoTerrainLevel;
            // Rows run along y and columns along x. The node (5, 10) has i = 2 and j = 3, so it is
            // entry 17, with the level 100 + 0.5 + 0.5 = 101.
            EXPECT_NEAR(levels[size_t(j * 5 + i)], want, 1e-9);
        }
    }
    EXPECT_DOUBLE_EQ(ParamNumber(markers[0], "passo_X"), 5.0);
    EXPECT_DOUBLE_EQ(ParamNumber(markers[0], "matrice"), 1.0);
}

TEST_F(LevelGridTest, NoToTheQuestionPlacesNothingAndReportsTheFailure)
{
    PlaceGrid(10.0, 2);
    const auto& alerts = host.UI().Alerts();
    // Declining the question counts as a failed placement, so a second alert follows it. The first
    // names 3 x 3 = 9 nodes.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].largeText.find("amount to 9."), std::string::npos) << alerts[0].largeText;
    EXPECT_EQ(alerts[1].largeText, "Error while modifying/creating the object.");
    EXPECT_TRUE(Tagged(TagKind::Marker).empty());
}

TEST_F(LevelGridTest, RegeneratingKeepsTheGridAndDeletesAMarkerLeftOffTheTerrain)
{
    PlaceGrid(10.0, 1);
    std::vector<API_Element> markers = Tagged(TagKind::Marker);
    ASSERT_EQ(markers.size(), 1u);
    // The terrain keeps its shape and its grid: the same levels again.
    host.UI().ExpectAlert(1);
    MarkerCls again;
    EXPECT_EQ(RegenerateMarkerObjects(again, terrain, markers[0]), 0);
    markers = Tagged(TagKind::Marker);
    ASSERT_EQ(markers.size(), 1u);
    Int32 rows = 0, columns = 0;
    // Entry 4 of the 3 x 3 levels is the middle node, the reference (5, 5), where the plane gives
    // 100.75.
    EXPECT_NEAR(Levels(markers[0], rows, columns)[4], PlaneZ(5, 5), 1e-9);
    // A reference point the terrain no longer holds: the marker goes.
    {
        Memo held(markers[0]);
        MarkerLP view;
        view.Bind(held.memo.params);
        // The reference is moved straight in the stored parameters to (50, 50), outside the
        // terrain's 10 m square. The inner scope releases the memo before the marker is
        // regenerated.
        API_Coord away{50, 50};
        ASSERT_TRUE(TransferMarkerPointRef(view, away, 1));
        view.SetUnbound();
        GS::Array<API_Guid> guid;
        guid.Push(markers[0].header.guid);
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        ASSERT_EQ(HostChangeElementParameters(guid, &markers[0], &held.memo, &mask), NoError);
    }
    MarkerCls gone;
    // Deleting the marker is a regular outcome of regenerating, so the result is 0 as well.
    EXPECT_EQ(RegenerateMarkerObjects(gone, terrain, markers[0]), 0);
    EXPECT_TRUE(Tagged(TagKind::Marker).empty());
}

TEST_F(MarkerClsTest, SingleMarkersOnePerPointUntilEscape)
{
    gAppData->markerSettings.markerFlag = 0;
    SelectTerrain();
    AnswerDialogOk();
    host.Input().QueuePoint({2, 2, 0});
    host.Input().QueuePoint({20, 20, 0});  // off the terrain: told, asked again
    host.Input().QueuePoint({8, 4, 0});
    host.Input().QueuePoint({10, 10, 0});  // the corner still has a height
    host.Input().QueueCancel();
    RunMarkerCommand(*gAppData);
    const auto& alerts = host.UI().Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].largeText, "Click on a point inside the terrain selected.");
    const std::vector<API_Element> markers = Tagged(TagKind::Marker);
    // Four points were clicked and the one outside gave no marker. Cancelling ends the input
    // without a message, so the alert about that point stays the only one.
    ASSERT_EQ(markers.size(), 3u);
    const double where[][2] = {{2, 2}, {8, 4}, {10, 10}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(markers[i].object.position.x, where[i][0]);
        EXPECT_NEAR(ParamNumber(markers[i], "livello_singolo"), PlaneZ(where[i][0], where[i][1]),
                    1e-6);
        EXPECT_DOUBLE_EQ(ParamNumber(markers[i], "matrice"), 0.0);
    }
}

TEST_F(MarkerClsTest, SelectionsThatAreNeitherMarkersNorOneTerrainAreRefused)
{
    MeshShape shape;
    shape.contours = {Square(20, 20, 30, 30, 5.0)};
    const API_Element second = CreateMesh(shape);
    ElementTag tag;
    tag.meshGuid = second.header.guid;
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, second));
    // Both meshes carry the terrain tag, so the command cannot tell which one is meant. It must
    // refuse before it opens its dialog; none is expected here.
    SelectElements({terrain, second});
    RunMarkerCommand(*gAppData);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "The conditions do not exist to apply the command!!!");
}

TEST_F(MarkerClsTest, EditingWritesOnlyTheChangedFieldsIntoEveryMarker)
{
    // Prepares one marker of each kind: the first run lists the survey point, the second puts a
    // single level marker at (2, 2). The edits below work on both.
    SurveyPoint(2, 3, "P", 12, 104.5, "", 0);
    AnswerDialogOk();
    RunMarkerCommand(*gAppData);
    gAppData->markerSettings.markerFlag = 0;
    SelectTerrain();
    AnswerDialogOk();
    host.Input().QueuePoint({2, 2, 0});
    host.Input().QueueCancel();
    RunMarkerCommand(*gAppData);
    const API_Element point = Tagged(TagKind::MarkerPoint).at(0);
    const API_Element level = Tagged(TagKind::Marker).at(0);
    ASSERT_TRUE(host.UI().Alerts().empty());

    SelectElements({level, point});
    host.UI().ExpectDialog(kSpotHeightSettingsDialogId, [](sim::DialogDriver& d) {
        // The choice of what is shown belongs to point markers, so a mixed selection locks it.
        // Only the text pen is typed here; the marker pen and the size must keep 1 and 2.5 in both
        // objects.
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "shows")));  // a level marker is among them
        d.Type(ItemNamed(d, "text-pen"), Int32(7));
        d.Click(ItemNamed(d, "ok"));
    });
    RunMarkerCommand(*gAppData);
    EXPECT_TRUE(host.UI().Alerts().empty());
    for (const API_Element& marker : {level, point}) {
        API_Element stored = marker;
        ASSERT_EQ(HostGetElement(&stored), NoError);
        EXPECT_DOUBLE_EQ(ParamNumber(stored, "penna_testo"), 7.0);
        EXPECT_DOUBLE_EQ(ParamNumber(stored, "penna_marker"), 1.0);
        EXPECT_DOUBLE_EQ(ParamNumber(stored, "size"), 2.5);
    }
    // Only the code shown changes: the point marker alone takes it.
    SelectElements({point});
    host.UI().ExpectDialog(kSpotHeightSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_TRUE(d.Enabled(ItemNamed(d, "shows")));
        // The third choice turns the code on and the level off. The level marker is not selected
        // now, so its own show_code must stay 0.
        d.Select(ItemNamed(d, "shows"), 2);
        d.Click(ItemNamed(d, "ok"));
    });
    RunMarkerCommand(*gAppData);
    EXPECT_DOUBLE_EQ(ParamNumber(point, "show_code"), 1.0);
    EXPECT_DOUBLE_EQ(ParamNumber(point, "show_level"), 0.0);
    EXPECT_DOUBLE_EQ(ParamNumber(level, "show_code"), 0.0);
}

TEST_F(MarkerClsTest, FindOutlineEdgeAtPointFindsTheFirstEdgeThatCarriesThePoint)
{
    TQ_Poly square;
    // The first vertex is not repeated at the end: the fourth edge runs from (0, 10) back to (0,
    // 0).
    for (const API_Coord& c :
         {API_Coord{0, 0}, API_Coord{10, 0}, API_Coord{10, 10}, API_Coord{0, 10}}) {
        square.vertices.Insert(c, -1);
        square.edges.Insert(TQ_Poly::Straight, -1);
    }
    struct Case {
        API_Coord p;
        Int32 edge;
    };
    // Edges count from 1, and -1 means that none holds the point. The corner (0, 0) lies on edges
    // 1 and 4 and gives 1. (11, 0) is in line with edge 1 but beyond its end, and (5, 0.001) is
    // farther off than the tolerance of 1e-7.
    const Case cases[] = {{{5, 0}, 1}, {{10, 5}, 2}, {{0, 0}, 1},     {{5, 10}, 3},
                          {{0, 5}, 4}, {{5, 5}, -1}, {{5, 1e-3}, -1}, {{11, 0}, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + " " + std::to_string(c.p.y));
        EXPECT_EQ(FindOutlineEdgeAtPoint(square, c.p, 1e-7), c.edge);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
