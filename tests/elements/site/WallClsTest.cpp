// Walls along polylines on a terrain that rises 0.1 m a metre eastward,
// z = 0.1 x, checked through the objects and links the host holds.

#include "elements/site/WallCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "SiteFixture.h"
#include "dialogs/settings/WallSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"
#include "terrain/OperatorEngine.h"

namespace LV_TEST_UNIT {

namespace {

// Item numbers of the wall settings dialog, used by the scripted users below. kRight is one of a
// group of choices and is picked with Choose; confirming it stores "right" as the position.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeight = 9,
    kThickness = 11,
    kRight = 14,
    kMaterial = 22,
    kId = 34,
};

using sitefixture::LinkedTo;
using sitefixture::Reread;

class WallClsTest : public SiteFixture {
protected:
    // A terrain whose eastern outline is at x = 200, with heights from EastwardZ.
    WallClsTest() : SiteFixture({200.0, sitefixture::EastwardZ}) {}

    void SetUp() override
    {
        // A fatal assertion leaves just the function it stands in, so without this wrapper a
        // failed base set-up would run on into the lines below.
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // The settings are global and a confirmed dialog writes to them. The tests count on the
        // defaults, among them a height of 3 and the name "WALL".
        gAppData->wallSettings.SetDefaults();
        gOwnElementCreation = false;
    }
    void TearDown() override
    {
        SiteFixture::TearDown();
        gOwnElementCreation = false;
    }

    // Walls are found by their tag, so an object that the code placed but failed to tag would be
    // missing from the list.
    static std::vector<API_Element> Walls() { return sitefixture::Tagged(TagKind::Wall); }
    static std::vector<TQ_Coord3DLong> Path(const API_Element& element)
    {
        return sitefixture::BasePerimeter<WallLP>(element);
    }
    static std::string Name(const API_Element& element)
    {
        return GetElementInfoString(element).ToUniString().ToUtf8();
    }
    // One wall along a straight line of two legs, confirmed as it opens.
    API_Element PlaceWall(double y)
    {
        const API_Element line = Polyline({{20, y}, {60, y}, {60, y + 30}});
        ExpectOk(kWallSettingsDialogId);
        WallCls wall;
        EXPECT_EQ(wall.CreateAlongPolyline(line, terrain), 0);
        const std::vector<API_Element> walls = Walls();
        return walls.empty() ? API_Element{} : walls.back();
    }
};

TEST_F(WallClsTest, AWallFollowsAPolylineWithAnArcAndTheTerrainUnderIt)
{
    // Half a circle bulging south from (20, 100) to (60, 100), then north.
    const API_Element line = Polyline({{20, 100}, {60, 100}, {60, 130}}, {{1, std::acos(-1.0)}});
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Creation");
        d.Type(kHeight, 2.0);
        d.Type(kThickness, 0.3);
        d.Choose(kRight);
        d.Type(kId, "GARDEN WALL");
        d.Click(kOk);
    });
    WallCls wall;
    ASSERT_EQ(wall.CreateAlongPolyline(line, terrain), 0);
    // Confirming the dialog also keeps the values in the application's settings, not just in the
    // placed wall.
    EXPECT_EQ(gAppData->wallSettings.height, 2.0);
    EXPECT_EQ(gAppData->wallSettings.position.ToUniString().ToUtf8(), "right");

    const std::vector<API_Element> walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    const API_Element& w = walls[0];
    EXPECT_EQ(w.object.libPartIndex, gWallLibPartIndex);
    EXPECT_EQ(w.object.position.x, 20.0);
    EXPECT_EQ(w.object.position.y, 100.0);
    EXPECT_EQ(Name(w), "GARDEN WALL");
    EXPECT_EQ(ParamNumber(w, "ZZYZX"), 2.0);
    EXPECT_EQ(ParamNumber(w, "spessore"), 0.3);
    EXPECT_EQ(ParamNumber(w, "resol_arco"), 24.0);
    EXPECT_EQ(ParamNumber(w, "IDterrain"), 0.0);
    EXPECT_TRUE(LinkedToTerrain(w));
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::Wall, w));
    EXPECT_TRUE(GuidFromTQString(tag.terrainRef) == terrain.header.guid);

    // From the first vertex: the arc's middle 20 m south of the chord's
    // middle, tagged 2, each point with the ground's height.
    const std::vector<TQ_Coord3DLong> path = Path(w);
    ASSERT_EQ(path.size(), 4u);
    const double want[4][3] = {{0, 0, 0}, {20, -20, 2}, {40, 0, 0}, {40, 30, 0}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(path[i].x, want[i][0], 1e-9);
        EXPECT_NEAR(path[i].y, want[i][1], 1e-9);
        EXPECT_EQ(path[i].tag, Int32(want[i][2]));
        // The path is relative to the object's position at x = 20, which has to be added to find
        // the ground: the arc's middle at path x = 20 stands at 0.1 * 40 = 4.
        EXPECT_NEAR(path[i].z, 0.1 * (20 + path[i].x), 1e-9);
    }
}

TEST_F(WallClsTest, AWallPartlyOffTheTerrainIsPlacedAndTheUserTold)
{
    // Over the terrain's eastern outline at x = 200: the point beyond it
    // takes the outline's height, not 0.
    const API_Element line = Polyline({{150, 100}, {250, 100}});
    ExpectOk(kWallSettingsDialogId);
    WallCls wall;
    // A point off the terrain is no failure: the call answers 0, the wall is placed and the user
    // gets one warning with the count.
    ASSERT_EQ(wall.CreateAlongPolyline(line, terrain), 0);
    const std::vector<API_Element> walls = Walls();
    ASSERT_EQ(walls.size(), 1u);
    const std::vector<TQ_Coord3DLong> path = Path(walls[0]);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_NEAR(path[0].z, 15.0, 1e-9);
    // The height of the outline, 0.1 * 200 = 20; carrying the slope on to x = 250 would give 25.
    EXPECT_NEAR(path[1].z, 20.0, 1e-9);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].type, TQ_AlertWarning);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Points off the terrain, given the height of its nearest edge: 1");
}

TEST_F(WallClsTest, AClosedPolylineIsRefusedBeforeTheDialogAndCancelPlacesNothing)
{
    // Closed because the last vertex repeats the first. No dialog is announced before this call,
    // as the refusal must come earlier.
    const API_Element closed = Polyline({{20, 100}, {60, 100}, {60, 130}, {20, 100}});
    WallCls wall;
    EXPECT_EQ(wall.CreateAlongPolyline(closed, terrain), 45);

    const API_Element open = Polyline({{20, 100}, {60, 100}});
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 5.0);
        d.Click(kCancel);
    });
    // Cancelling answers 0 like a success, so the caller sees no error. The typed height of 5 is
    // dropped and the settings keep their 3.
    EXPECT_EQ(wall.CreateAlongPolyline(open, terrain), 0);
    EXPECT_TRUE(Walls().empty());
    EXPECT_EQ(gAppData->wallSettings.height, 3.0);
}

TEST_F(WallClsTest, RegenerationTakesTheGroundAgainAndRelinks)
{
    const API_Element placed = PlaceWall(100);
    ASSERT_TRUE(LinkedToTerrain(placed));
    // The stored heights are spoilt and the link is gone.
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, placed), NoError);
        WallLP view;
        view.Bind(memo.params);
        TQ_List<TQ_Coord3DLong> path;
        // With 0 as the last argument the path is read from the parameters into the list, with 1
        // it is written back. The view is bound to the memo, so nothing reaches the wall until
        // ChangeSingleElement.
        ASSERT_TRUE(TransferBasePerimeter(view, path, 0));
        // A height far below the ground, so that a regeneration which kept the stored values could
        // not pass the check.
        for (Int32 i = 0; i < path.Count(); ++i) path[i].z = -50;
        ASSERT_TRUE(TransferBasePerimeter(view, path, 1));
        view.SetUnbound();
        ASSERT_EQ(ChangeSingleElement(placed, &memo, nullptr), NoError);
        DisposeElementMemo(memo);
    }
    ASSERT_EQ(HostRemoveSolidLink(placed.header.guid, terrain.header.guid), NoError);

    WallCls wall;
    // The wall is read again first, because the element held in placed dates from before its
    // parameters were changed.
    ASSERT_TRUE(RegenerateWallObject(wall, Reread(placed)));
    EXPECT_TRUE(LinkedToTerrain(placed));
    const std::vector<TQ_Coord3DLong> path = Path(Reread(placed));
    ASSERT_EQ(path.size(), 3u);
    const double xs[] = {0, 40, 40};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path[i].x, xs[i]);
        // Expected at 2, 6 and 6: x and y stay, the heights come from the terrain.
        EXPECT_NEAR(path[i].z, 0.1 * (20 + xs[i]), 1e-9);
    }

    // A regeneration that fails after the unlink links the wall again.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_FALSE(RegenerateWallObject(wall, Reread(placed)));
    EXPECT_TRUE(LinkedToTerrain(placed));
}

TEST_F(WallClsTest, EditingSeveralWritesOnlyWhatChangedAndKeepsEachName)
{
    const API_Element first = PlaceWall(100);
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 4.0);
        d.Type(kId, "FENCE");
        d.Click(kOk);
    });
    WallCls creator;
    const API_Element line = Polyline({{20, 150}, {60, 150}});
    ASSERT_EQ(creator.CreateAlongPolyline(line, terrain), 0);
    const std::vector<API_Element> walls = Walls();
    ASSERT_EQ(walls.size(), 2u);

    // EditSelected is called directly here, so the number of edited elements is set by hand, and
    // put back to 0 afterwards because it is shared.
    gAppData->gEditedElementCount = 2;
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        // The first wall's settings.
        EXPECT_EQ(d.Real(kHeight), 3.0);
        EXPECT_EQ(d.Text(kId), "WALL");
        // The material is the one field touched. The dialog shows the first wall's height and
        // name, and neither may be written over the second wall's 4 and "FENCE".
        d.Pick(kMaterial, 9);
        d.Click(kOk);
    });
    TQ_List<API_Element> selected;
    for (const API_Element& w : walls) selected.Insert(Reread(w), -1);
    WallCls wall;
    ASSERT_EQ(wall.EditSelected(selected), 0);
    gAppData->gEditedElementCount = 0;
    const double heights[] = {3.0, 4.0};
    const char* names[] = {"WALL", "FENCE"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const API_Element w = Reread(walls[i]);
        EXPECT_EQ(ParamNumber(w, "mat"), 9.0);
        EXPECT_EQ(ParamNumber(w, "ZZYZX"), heights[i]);
        EXPECT_EQ(Name(w), names[i]);
    }
    // The arrays above are indexed by the order of Walls(), so this confirms that the first wall
    // placed is also the first listed.
    EXPECT_EQ(first.header.guid, walls[0].header.guid);
}

// The chain the host runs on its notifications.
class WallEventsTest : public WallClsTest {
protected:
    void SetUp() override
    {
        WallClsTest::SetUp();
        // The pending events are global and are emptied before and after each test, so that none
        // is delivered to a wall of another test.
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
    }
    void TearDown() override
    {
        ResetPendingElementEvents(*gPendingElementEvents);
        WallClsTest::TearDown();
    }
    // Detachment shows in three places that must agree: the parameter, the tag and the host's
    // links. The geometry is left alone, hence the three points that PlaceWall gave the path.
    void ExpectDetached(const API_Guid& guid)
    {
        const API_Element copy = Reread(guid);
        EXPECT_EQ(ParamNumber(copy, "IDterrain"), -1.0);
        ElementTag tag;
        ASSERT_TRUE(tag.Read(TagKind::Wall, copy));
        EXPECT_TRUE(GuidFromTQString(tag.terrainRef) == APINULLGuid);
        EXPECT_TRUE(LinkedTo(guid).empty());
        // Its path stays as it was.
        EXPECT_EQ(Path(copy).size(), 3u);
    }
};

TEST_F(WallEventsTest, CopiesAreDetachedWhileTheAddonsOwnWallsStayLinked)
{
    const API_Element placed = PlaceWall(100);
    // The host reports the add-on's creation once its call returned.
    host.Notify().ReportAddonCreations();
    EXPECT_TRUE(LinkedToTerrain(placed));
    EXPECT_EQ(ParamNumber(Reread(placed), "IDterrain"), 0.0);

    std::vector<API_Guid> copies;
    ASSERT_EQ(host.Notify().Copy({placed.header.guid}, &copies), NoError);
    ASSERT_EQ(copies.size(), 1u);
    ExpectDetached(copies[0]);
    EXPECT_TRUE(LinkedToTerrain(placed));

    // A wall that turns up without the add-on making it (pasted) too.
    API_Guid pasted = APINULLGuid;
    ASSERT_EQ(host.Elements().CopyElement(placed.header.guid, &pasted), NoError);
    // The bare copy is linked by hand so that there is a link to cut. The handler hears of it
    // through SendNew, with no copy notification before it.
    ASSERT_TRUE(LinkObjectToTerrain(terrain, Reread(pasted)));
    host.Notify().SendNew({pasted});
    ExpectDetached(pasted);
    EXPECT_TRUE(LinkedToTerrain(placed));
}

}  // namespace

}  // namespace LV_TEST_UNIT
