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
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "dialogs/settings/WallSettingsDialog.h"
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

namespace {

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kHeight = 9,
    kThickness = 11,
    kRight = 14,
    kMaterial = 22,
    kId = 34,
};

class WallClsTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        gAppData->wallSettings.SetDefaults();
        gOwnElementCreation = false;
        MeshShape shape;
        shape.contours = {{{0, 0, 0}, {200, 0, 20}, {200, 200, 20}, {0, 200, 0}}};
        terrain = CreateMesh(shape);
        ASSERT_EQ(terrain.header.type, API_MeshID);
        ElementTag tag;
        tag.meshGuid = terrain.header.guid;
        tag.meshStamp = terrain.header.stamp;
        ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, terrain));
    }
    void TearDown() override
    {
        gSettingsMode = 0;
        gOwnElementCreation = false;
    }

    // A polyline through the points; arcs as (first point index from 1,
    // bulge angle).
    static API_Element Polyline(const std::vector<API_Coord>& points,
                                const std::vector<std::pair<Int32, double>>& arcs = {})
    {
        API_Element line;
        std::memset(&line, 0, sizeof line);
        line.header.type = API_PolyLineID;
        line.header.layer = 1;
        line.polyLine.poly = {Int32(points.size()), 1, Int32(arcs.size())};
        std::vector<API_Coord> coords{{0, 0}};
        coords.insert(coords.end(), points.begin(), points.end());
        std::vector<Int32> ends{0, Int32(points.size())};
        std::vector<API_PolyArc> polyArcs;
        for (const auto& [begin, angle] : arcs) polyArcs.push_back({begin, begin + 1, angle});
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        memo.coords = Handle(coords);
        memo.contourEnds = Handle(ends);
        memo.arcs = Handle(polyArcs);
        EXPECT_EQ(HostCreateElement(&line, &memo), NoError);
        HostDisposeElementMemo(&memo);
        return line;
    }
    template <typename T>
    static T** Handle(const std::vector<T>& items)
    {
        GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), ALLOCATE_CLEAR, 0);
        if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
        return reinterpret_cast<T**>(handle);
    }
    static std::vector<API_Element> Walls()
    {
        std::vector<API_Element> found;
        for (const API_Element& element : ElementsOfType(API_ObjectID)) {
            ElementTag tag;
            if (tag.Read(TagKind::Wall, element)) found.push_back(element);
        }
        return found;
    }
    static std::vector<TQ_Coord3DLong> Path(const API_Element& element)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(GetElementMemo(&memo, element), NoError);
        WallLP view;
        view.Bind(memo.params);
        TQ_List<TQ_Coord3DLong> list;
        EXPECT_TRUE(TransferBasePerimeter(view, list, 0));
        view.SetUnbound();
        DisposeElementMemo(memo);
        return {list.Data(), list.Data() + list.Count()};
    }
    std::vector<API_Guid> LinkedTo(const API_Guid& guid) const
    {
        GS::Array<API_Guid> linked;
        EXPECT_EQ(HostGetSolidLinkedElements(guid, &linked), NoError);
        return {linked.begin(), linked.end()};
    }
    bool Linked(const API_Element& element) const
    {
        return LinkedTo(element.header.guid) == std::vector<API_Guid>{terrain.header.guid};
    }
    static API_Element Stored(const API_Guid& guid)
    {
        API_Element stored;
        std::memset(&stored, 0, sizeof stored);
        stored.header.guid = guid;
        EXPECT_EQ(HostGetElement(&stored), NoError);
        return stored;
    }
    static std::string Name(const API_Element& element)
    {
        return GetElementInfoString(element).ToUniString().ToUtf8();
    }
    // One wall along a straight line of two legs, confirmed as it opens.
    API_Element PlaceWall(double y)
    {
        const API_Element line = Polyline({{20, y}, {60, y}, {60, y + 30}});
        host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) { d.Click(kOk); });
        WallCls wall;
        EXPECT_EQ(wall.CreateAlongPolyline(line, terrain), 0);
        const std::vector<API_Element> walls = Walls();
        return walls.empty() ? API_Element{} : walls.back();
    }

    API_Element terrain;
};

TEST_F(WallClsTest, AWallFollowsAPolylineWithAnArcAndTheTerrainUnderIt)
{
    // Half a circle bulging south from (20, 100) to (60, 100), then north.
    const API_Element line = Polyline({{20, 100}, {60, 100}, {60, 130}}, {{1, std::acos(-1.0)}});
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(4), "Creation");
        d.Type(kHeight, 2.0);
        d.Type(kThickness, 0.3);
        d.Choose(kRight);
        d.Type(kId, "GARDEN WALL");
        d.Click(kOk);
    });
    WallCls wall;
    ASSERT_EQ(wall.CreateAlongPolyline(line, terrain), 0);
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
    EXPECT_TRUE(Linked(w));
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
        EXPECT_NEAR(path[i].z, 0.1 * (20 + path[i].x), 1e-9);
    }
}

TEST_F(WallClsTest, AClosedPolylineIsRefusedBeforeTheDialogAndCancelPlacesNothing)
{
    const API_Element closed = Polyline({{20, 100}, {60, 100}, {60, 130}, {20, 100}});
    WallCls wall;
    EXPECT_EQ(wall.CreateAlongPolyline(closed, terrain), 45);

    const API_Element open = Polyline({{20, 100}, {60, 100}});
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kHeight, 5.0);
        d.Click(kCancel);
    });
    EXPECT_EQ(wall.CreateAlongPolyline(open, terrain), 0);
    EXPECT_TRUE(Walls().empty());
    EXPECT_EQ(gAppData->wallSettings.height, 3.0);
}

TEST_F(WallClsTest, RegenerationTakesTheGroundAgainAndRelinks)
{
    const API_Element placed = PlaceWall(100);
    ASSERT_TRUE(Linked(placed));
    // The stored heights are spoilt and the link is gone.
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, placed), NoError);
        WallLP view;
        view.Bind(memo.params);
        TQ_List<TQ_Coord3DLong> path;
        ASSERT_TRUE(TransferBasePerimeter(view, path, 0));
        for (Int32 i = 0; i < path.Count(); ++i) path[i].z = -50;
        ASSERT_TRUE(TransferBasePerimeter(view, path, 1));
        view.SetUnbound();
        ASSERT_EQ(ChangeSingleElement(placed, &memo, nullptr), NoError);
        DisposeElementMemo(memo);
    }
    ASSERT_EQ(HostRemoveSolidLink(placed.header.guid, terrain.header.guid), NoError);

    WallCls wall;
    ASSERT_TRUE(RegenerateWallObject(wall, Stored(placed.header.guid)));
    EXPECT_TRUE(Linked(placed));
    const std::vector<TQ_Coord3DLong> path = Path(Stored(placed.header.guid));
    ASSERT_EQ(path.size(), 3u);
    const double xs[] = {0, 40, 40};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(path[i].x, xs[i]);
        EXPECT_NEAR(path[i].z, 0.1 * (20 + xs[i]), 1e-9);
    }

    // A regeneration that fails after the unlink links the wall again.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_FALSE(RegenerateWallObject(wall, Stored(placed.header.guid)));
    EXPECT_TRUE(Linked(placed));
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

    gAppData->gEditedElementCount = 2;
    host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) {
        // The first wall's settings.
        EXPECT_EQ(d.Real(kHeight), 3.0);
        EXPECT_EQ(d.Text(kId), "WALL");
        d.Pick(kMaterial, 9);
        d.Click(kOk);
    });
    TQ_List<API_Element> selected;
    for (const API_Element& w : walls) selected.Insert(Stored(w.header.guid), -1);
    WallCls wall;
    ASSERT_EQ(wall.EditSelected(selected), 0);
    gAppData->gEditedElementCount = 0;
    const double heights[] = {3.0, 4.0};
    const char* names[] = {"WALL", "FENCE"};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const API_Element w = Stored(walls[i].header.guid);
        EXPECT_EQ(ParamNumber(w, "mat"), 9.0);
        EXPECT_EQ(ParamNumber(w, "ZZYZX"), heights[i]);
        EXPECT_EQ(Name(w), names[i]);
    }
    EXPECT_EQ(first.header.guid, walls[0].header.guid);
}

// The chain the host runs on its notifications.
class WallEventsTest : public WallClsTest {
protected:
    void SetUp() override
    {
        WallClsTest::SetUp();
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
    }
    void TearDown() override
    {
        ResetPendingElementEvents(*gPendingElementEvents);
        WallClsTest::TearDown();
    }
    void ExpectDetached(const API_Guid& guid)
    {
        const API_Element copy = Stored(guid);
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
    EXPECT_TRUE(Linked(placed));
    EXPECT_EQ(ParamNumber(Stored(placed.header.guid), "IDterrain"), 0.0);

    std::vector<API_Guid> copies;
    ASSERT_EQ(host.Notify().Copy({placed.header.guid}, &copies), NoError);
    ASSERT_EQ(copies.size(), 1u);
    ExpectDetached(copies[0]);
    EXPECT_TRUE(Linked(placed));

    // A wall that turns up without the add-on making it (pasted) too.
    API_Guid pasted = APINULLGuid;
    ASSERT_EQ(host.Elements().CopyElement(placed.header.guid, &pasted), NoError);
    ASSERT_TRUE(LinkObjectToTerrain(terrain, Stored(pasted)));
    host.Notify().SendNew({pasted});
    ExpectDetached(pasted);
    EXPECT_TRUE(Linked(placed));
}

}  // namespace
