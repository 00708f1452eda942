// What becomes of the objects on a terrain when the user copies, changes,
// moves and deletes the terrain mesh. The user's operations send their
// batches through the shell's element handler to the real operator engine.

#include "surface/TerrainNotifications.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "params/ArrayTransfers.h"
#include "params/BaseLP.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"
#include "terrain/OperatorObjects.h"

namespace LV_TEST_UNIT {

namespace {

// Just the start of the message. AlertsWith searches for it inside the alert text, so the rest of
// the wording can change.
const char kSkirtText[] = "To correctly manage the skirt";

// Sets up two terrains and sends both new and observed elements to the shell's handler. Terrain A
// covers x from 0 to 100 and B from 200 to 300, so the objects of one are clear of the other.
class TerrainNotificationsTest : public HostTest {
protected:
    TerrainNotificationsTest()
    {
        EXPECT_TRUE(LoadAddonLibrary(host));
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        // Cleared before the terrains are made, because the flag is global and changes how a new
        // element is treated.
        gOwnElementCreation = false;
        terrainA = Terrain(0);
        terrainB = Terrain(200);
    }
    void TearDown() override
    {
        // Emptied before the leak check, so that events still pending at the end of a test are not
        // counted as leaks.
        ResetPendingElementEvents(*gPendingElementEvents);
        ExpectNoLeaks();
    }
    ~TerrainNotificationsTest() override { gOwnElementCreation = false; }

    // A terrain mesh as the terrain tool leaves it: tagged and observed.
    API_Element Terrain(double x)
    {
        MeshShape shape;
        shape.contours = {Square(x, 0, x + 100, 100, 0.0)};
        API_Element mesh = CreateTaggedTerrain(shape);
        EXPECT_EQ(mesh.header.type, API_MeshID);
        // Only for an observed element do later changes reach the handler, so the fixture attaches
        // the observer as the terrain tool would.
        HostAttachElementObserver(mesh.header.guid, 0);
        return mesh;
    }

    // An observed object of the part at x, tagged as the kind and naming the
    // terrain (none when null); role, when given, is its "operatore".
    API_Element Object(const char* part, TagKind kind, const API_Guid& terrain, double x,
                       const char* role = nullptr)
    {
        Int32 index = LoadedObjectPart(part);
        API_AddParType** params = nullptr;
        EXPECT_TRUE(GetLibPartParams(index, &params, nullptr, nullptr, nullptr));
        // The role is written into the parameter list before the object is placed, so the object
        // has it from the start.
        if (role != nullptr) {
            BaseIDLP view(static_cast<Int32>(kind));
            view.Bind(params);
            TQ_String text;
            text.AssignAnsi(role);
            EXPECT_TRUE(view.AccessString(text, 7, 1));
        }
        API_Element element = PlaceObjectOfPart(index, x, params);
        // Placing the object does not take over the parameter list; it is still released here.
        HostDisposeLibPartParams(&params);
        HostAttachElementObserver(element.header.guid, 0);
        ElementTag tag;
        if (!(terrain == APINULLGuid)) tag.terrainRef = GuidToTQString(terrain);
        EXPECT_TRUE(tag.Write(kind, element));
        return element;
    }

    // A road's result, cut and fill objects on the terrain.
    std::vector<API_Element> Road(const API_Guid& terrain, double x)
    {
        // Works in two passes. The tags refer to all three guids, which exist only once the
        // objects are placed, so the objects are made first and each then gets the same complete
        // tag. The order result, cut, fill fixes which index goes into which reference.
        std::vector<API_Element> set;
        for (const char* role : {"result", "cut", "fill"})
            set.push_back(Object("LV_ROAD", TagKind::Road, terrain, x, role));
        ElementTag tag;
        tag.resultRef = GuidToTQString(set[0].header.guid);
        tag.cutRef = GuidToTQString(set[1].header.guid);
        tag.fillRef = GuidToTQString(set[2].header.guid);
        tag.terrainRef = GuidToTQString(terrain);
        for (const API_Element& member : set) EXPECT_TRUE(tag.Write(TagKind::Road, member));
        return set;
    }

    bool Exists(const API_Guid& guid) { return host.Elements().StoredRecord(guid).has_value(); }
    // Dereferences the record without a check, so the element must still exist. Use Exists first
    // where it may have been deleted.
    API_Element Stored(const API_Guid& guid) { return *host.Elements().StoredRecord(guid); }
    double X(const API_Element& e) { return Stored(e.header.guid).object.position.x; }
    double Level(const API_Element& e) { return Stored(e.header.guid).object.level; }

    // Whether the terrain tag of the mesh names that mesh.
    bool TagNames(const API_Guid& mesh, const API_Guid& named)
    {
        ElementTag tag;
        EXPECT_TRUE(tag.ReadFields(TagKind::TerrainMesh, Stored(mesh), true));
        const std::string ref = tag.meshRef.ToUniString().ToUtf8();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the reference has to begin with the guid and an underscore.
        return ref.rfind(GuidToTQString(named).ToUniString().ToUtf8() + "_", 0) == 0;
    }

    // Counts the alerts since the start of the test, so after a second operation an unchanged
    // number means that no new alert came.
    size_t AlertsWith(const std::string& text)
    {
        size_t n = 0;
        for (const sim::AlertRecord& alert : host.UI().Alerts())
            if (alert.largeText.find(text) != std::string::npos) ++n;
        return n;
    }

    API_Coord PaintOrigin(const API_Element& paint)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(HostGetElementMemo(paint.header.guid, &memo), NoError);
        PaintLP view;
        view.Bind(memo.params);
        // Starts at a value the tests do not expect, so an origin that was not read cannot pass
        // for (0, 0).
        API_Coord origin{-1, -1};
        EXPECT_TRUE(TransferPaintOrigin(view, origin, 0));
        // The view is detached before the memo that owns its parameters is disposed of.
        view.SetUnbound();
        HostDisposeElementMemo(&memo);
        return origin;
    }

    API_Element terrainA{};
    API_Element terrainB{};
};

TEST_F(TerrainNotificationsTest, ACopiedTerrainGetsATagOfItsOwn)
{
    // Copies in both windows, because the handler has to write the tag whichever is in front and
    // leave the user's window where it was.
    for (Int32 window : {APIWind_FloorPlan, APIWind_3DModel}) {
        SCOPED_TRACE(window);
        BringToFront(window);
        std::vector<API_Guid> copies;
        ASSERT_EQ(host.Notify().Copy({terrainA.header.guid}, &copies), NoError);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(host.Elements().FrontWindow(), window);
        BringToFront(APIWind_FloorPlan);
        EXPECT_TRUE(TagNames(copies[0], copies[0]));
        EXPECT_TRUE(TagNames(terrainA.header.guid, terrainA.header.guid));
        // The copy is observed: its own change reaches the hook.
        ASSERT_EQ(
            host.Notify().Change({copies[0]}, [](API_Element& e) { e.mesh.skirtDisplay = 0; }),
            NoError);
        // The change set the display to 0, and the handler put it back to 1. That can happen only
        // if the copy is observed.
        EXPECT_EQ(Stored(copies[0]).mesh.skirtDisplay, 1);
    }

    // The mesh the terrain tool has just made is no copy, whatever its tag.
    API_Element made = CreateMesh(MeshShape{{Square(0, 0, 10, 10)}, {}});
    ElementTag stale;
    // Gives the new mesh a tag naming terrain A, just what a copy of A would carry. The same
    // notification is then sent twice, and the flag alone decides whether the tag is left or
    // rewritten.
    stale.meshGuid = terrainA.header.guid;
    ASSERT_TRUE(stale.Write(TagKind::TerrainMesh, made));
    gOwnElementCreation = true;
    host.Notify().SendNew({made.header.guid});
    EXPECT_TRUE(TagNames(made.header.guid, terrainA.header.guid));
    gOwnElementCreation = false;
    host.Notify().SendNew({made.header.guid});
    EXPECT_TRUE(TagNames(made.header.guid, made.header.guid));
}

TEST_F(TerrainNotificationsTest, AChangedLevelRaisesTheLinkedObjectsAndTheSkirtIsShown)
{
    const std::vector<API_Element> road = Road(terrainA.header.guid, 10);
    const API_Element contour =
        Object("LV_CONTOURLINES", TagKind::ContourLine, terrainA.header.guid, 20);
    const API_Element wall =
        Object("LV_RETAINING_WALL", TagKind::Obstacle, terrainA.header.guid, 30);
    const std::vector<API_Element> other = Road(terrainB.header.guid, 210);
    // A mesh of the user's own, changed with the terrain: it leaves the
    // batch, its earlier state does not.
    MeshShape plain;
    plain.contours = {Square(400, 0, 410, 10)};
    // A level unlike the terrain's. If the earlier states were matched by position after this mesh
    // has left the batch, 5.0 would be taken for the terrain's old level and the objects would not
    // rise by exactly 2.
    plain.level = 5.0;
    const API_Element foreign = CreateMesh(plain);
    HostAttachElementObserver(foreign.header.guid, 0);

    const API_Guid changed = terrainA.header.guid;
    ASSERT_EQ(host.Notify().Change({foreign.header.guid, changed},
                                   [&changed](API_Element& e) {
                                       // The plain mesh is in the batch but stays as it was, first
                                       // in the list so that the terrain is not at index 0.
                                       if (!(e.header.guid == changed)) return;
                                       e.mesh.level += 2.0;
                                       e.mesh.sideMaterial.index = 7;
                                       e.mesh.skirtLevel = 3.0;
                                       e.mesh.skirtDisplay = 0;
                                   }),
              NoError);
    EXPECT_EQ(Stored(terrainA.header.guid).mesh.skirtDisplay, 1);
    EXPECT_EQ(AlertsWith(kSkirtText), 1u);
    for (const API_Element& member : road) {
        EXPECT_DOUBLE_EQ(Level(member), 2.0);
        EXPECT_DOUBLE_EQ(ParamNumber(member, "mesh_skirt_material"), 7.0);
        EXPECT_DOUBLE_EQ(ParamNumber(member, "mesh_skirt"), 3.0);
    }
    EXPECT_DOUBLE_EQ(Level(contour), 2.0);
    EXPECT_DOUBLE_EQ(Level(wall), 2.0);
    // A retaining wall keeps its own side material.
    EXPECT_DOUBLE_EQ(ParamNumber(wall, "mesh_skirt_material"), 0.0);
    // The objects on terrain B keep their starting values, which shows that objects are chosen by
    // the terrain they name.
    for (const API_Element& member : other) {
        EXPECT_DOUBLE_EQ(Level(member), 0.0);
        EXPECT_DOUBLE_EQ(ParamNumber(member, "mesh_skirt_material"), 0.0);
        EXPECT_DOUBLE_EQ(ParamNumber(member, "mesh_skirt"), 0.0);
    }

    // A change of nothing the objects take over leaves them, and the shown
    // skirt, alone.
    ASSERT_EQ(
        host.Notify().Change({terrainA.header.guid}, [](API_Element& e) { e.mesh.contourPen = 9; }),
        NoError);
    EXPECT_DOUBLE_EQ(Level(road[0]), 2.0);
    EXPECT_EQ(AlertsWith(kSkirtText), 1u);
}

TEST_F(TerrainNotificationsTest, AnEditMovesOnlyTheObjectsOfTheEditedTerrain)
{
    const std::vector<API_Element> road = Road(terrainA.header.guid, 10);
    const API_Element contourA =
        Object("LV_CONTOURLINES", TagKind::ContourLine, terrainA.header.guid, 20);
    const API_Element contourB =
        Object("LV_CONTOURLINES", TagKind::ContourLine, terrainB.header.guid, 220);
    const API_Element paint = Object("LV_PAINTER", TagKind::Paint, terrainA.header.guid, 30);
    const API_Element basin = Object("LV_BASIN", TagKind::Basin, terrainA.header.guid, 40);
    // Slope ranges name no terrain.
    const API_Element slopes = Object("LV_SLOPE_RANGE", TagKind::SlopeRange, APINULLGuid, 50);

    // The basin is dragged with the terrain: the host moved it already.
    ASSERT_EQ(host.Notify().Edit({terrainA.header.guid, basin.header.guid},
                                 sim::Notifications::Drag(5, 0)),
              NoError);
    // The host moves just what the batch contains, so the road's step from 10 to 15 is the
    // handler's doing.
    for (const API_Element& member : road) EXPECT_DOUBLE_EQ(X(member), 15.0);
    EXPECT_DOUBLE_EQ(X(contourA), 25.0);
    EXPECT_DOUBLE_EQ(X(contourB), 220.0);
    // 40 + 5 is the host's own move. Moving the basin again along with its terrain would give 50.
    EXPECT_DOUBLE_EQ(X(basin), 45.0);
    EXPECT_DOUBLE_EQ(X(paint), 35.0);
    // The coloured area keeps an origin among its parameters besides its position, and both have
    // to follow the terrain.
    const API_Coord origin = PaintOrigin(paint);
    EXPECT_DOUBLE_EQ(origin.x, 5.0);
    EXPECT_DOUBLE_EQ(origin.y, 0.0);
    // Two terrains: whose the slope range is cannot be told.
    EXPECT_DOUBLE_EQ(X(slopes), 50.0);

    // An edit the engine cannot follow moves nothing.
    API_EditPars other;
    std::memset(&other, 0, sizeof other);
    other.operation = HostRequestCode("XXXX");
    other.offset = {5, 0};
    // Sends the notification by itself, with no move by the host behind it, so any change in
    // position could come only from the handler.
    host.Notify().SendBatch(APINotifyElement_Edit, {Stored(terrainA.header.guid).header},
                            {Stored(terrainA.header.guid)}, &other);
    EXPECT_DOUBLE_EQ(X(road[0]), 15.0);
    EXPECT_DOUBLE_EQ(X(contourA), 25.0);

    // With one terrain left the slope range goes with it.
    GS::Array<API_Guid> gone;
    gone.Push(terrainB.header.guid);
    // Deleted directly in the host and not through the user's delete operation, so the contour
    // lines of terrain B remain and can be checked below.
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    ASSERT_EQ(host.Notify().Edit({terrainA.header.guid}, sim::Notifications::Drag(0, 3)), NoError);
    EXPECT_DOUBLE_EQ(Stored(slopes.header.guid).object.position.y, 3.0);
    EXPECT_DOUBLE_EQ(Stored(contourA.header.guid).object.position.y, 3.0);
    EXPECT_DOUBLE_EQ(Stored(contourB.header.guid).object.position.y, 0.0);
}

TEST_F(TerrainNotificationsTest, AnEditLowersATooShallowSkirtAndHandsItOn)
{
    // Points 3 below the base and a skirt reaching 1 below it: the bottom
    // must come 1 below the lowest point.
    MeshShape shape;
    // The skirt has to reach 1 below the lowest point: 1 - (-3) = 4. The drag by 1 merely triggers
    // the check, and the new depth is then handed to the road on this terrain.
    shape.contours = {Square(500, 0, 600, 100, -3.0)};
    shape.skirtLevel = 1.0;
    API_Element low = CreateMesh(shape);
    ElementTag tag;
    tag.meshGuid = low.header.guid;
    ASSERT_TRUE(tag.Write(TagKind::TerrainMesh, low));
    HostAttachElementObserver(low.header.guid, 0);
    const std::vector<API_Element> road = Road(low.header.guid, 510);
    const std::vector<API_Element> other = Road(terrainA.header.guid, 10);

    ASSERT_EQ(host.Notify().Edit({low.header.guid}, sim::Notifications::Drag(1, 0)), NoError);
    EXPECT_DOUBLE_EQ(Stored(low.header.guid).mesh.skirtLevel, 4.0);
    for (const API_Element& member : road) EXPECT_DOUBLE_EQ(ParamNumber(member, "mesh_skirt"), 4.0);
    EXPECT_DOUBLE_EQ(ParamNumber(other[0], "mesh_skirt"), 0.0);
}

TEST_F(TerrainNotificationsTest, AFailedSwitchToTheFloorPlanDeletesNothing)
{
    const std::vector<API_Element> road = Road(terrainA.header.guid, 10);
    GS::Array<API_Guid> gone;
    gone.Push(terrainA.header.guid);
    // The terrain goes without its objects being dealt with. Its header, kept from before, is then
    // passed to the handler by hand, so that the handler's return value can be seen.
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    BringToFront(APIWind_3DModel);
    TQ_List<API_Elem_Head> heads;
    heads.Insert(terrainA.header, -1);
    host.Failures().FailNthCall("HostDatabase CDAT", 1, APIERR_GENERAL);
    EXPECT_FALSE(TerrainNotifyHandler(nullptr, APINotifyElement_Delete, &heads, nullptr));
    BringToFront(APIWind_FloorPlan);
    EXPECT_TRUE(Exists(road[0].header.guid));
    // The same batch succeeds once the floor plan is in front, so the earlier failure left the
    // work undone but still possible.
    EXPECT_TRUE(TerrainNotifyHandler(nullptr, APINotifyElement_Delete, &heads, nullptr));
    EXPECT_FALSE(Exists(road[0].header.guid));
}

TEST_F(TerrainNotificationsTest, ADeletedTerrainTakesItsObjectsAndNothingElse)
{
    const std::vector<API_Element> road = Road(terrainA.header.guid, 10);
    const API_Element contour =
        Object("LV_CONTOURLINES", TagKind::ContourLine, terrainA.header.guid, 20);
    const API_Element paint = Object("LV_PAINTER", TagKind::Paint, terrainA.header.guid, 30);
    const std::vector<API_Element> other = Road(terrainB.header.guid, 210);
    // The user's copy of the coloured area is cut loose from the terrain.
    std::vector<API_Guid> copies;
    ASSERT_EQ(host.Notify().Copy({paint.header.guid}, &copies), NoError);
    ASSERT_EQ(copies.size(), 1u);
    // Starts as terrain A, so that the null guid expected below must have come from the copy's own
    // data.
    API_Guid named = terrainA.header.guid;
    PaintLP view;
    ASSERT_TRUE(OpenParamsOnElement(view, TagKind::Paint, Stored(copies[0]), named, true));
    ASSERT_EQ(named, APINULLGuid);
    // An object whose terrain went while the add-on was not looking.
    const API_Element lost = CreateTagged(API_LineID, 0);
    GS::Array<API_Guid> lostGuid;
    lostGuid.Push(lost.header.guid);
    ASSERT_EQ(HostDeleteElements(lostGuid), NoError);
    const API_Element stray = Object("LV_BASIN", TagKind::Basin, lost.header.guid, 40);
    const API_Element drawn = CreateTagged(API_LineID, 0);
    HostAttachElementObserver(drawn.header.guid, 0);

    // Deleting something else than a terrain leaves every object.
    ASSERT_EQ(host.Notify().Delete({drawn.header.guid}), NoError);
    // An object whose terrain is gone is not removed by just any deletion; it stays until a
    // terrain is deleted.
    EXPECT_TRUE(Exists(stray.header.guid));
    EXPECT_TRUE(Exists(paint.header.guid));

    ASSERT_EQ(host.Notify().Delete({terrainA.header.guid}), NoError);
    for (const API_Element& member : road) EXPECT_FALSE(Exists(member.header.guid));
    EXPECT_FALSE(Exists(contour.header.guid));
    EXPECT_FALSE(Exists(paint.header.guid));
    // This basin did not belong to terrain A. It goes because the terrain it names no longer
    // exists, while the copied area stays because it names none.
    EXPECT_FALSE(Exists(stray.header.guid));
    for (const API_Element& member : other) EXPECT_TRUE(Exists(member.header.guid));
    EXPECT_TRUE(Exists(copies[0]));
    EXPECT_TRUE(Exists(terrainB.header.guid));
}

}  // namespace

}  // namespace LV_TEST_UNIT
