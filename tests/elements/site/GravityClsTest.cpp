// Objects and lamps dropped onto two overlapping terrains: A, the square
// (0, 0)-(100, 100) tilted as z = 100 + 0.1 x + 0.05 y, and B, the square
// (50, 50)-(150, 150) flat at 200, made after A.

#include "elements/site/GravityCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "SimHostDialogs.h"
#include "SimInput.h"
#include "SiteFixture.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

// Both terrains are made afresh for each test, and their order matters: where they overlap, the
// drop has to pick the earlier one. At (80, 90) A gives 100 + 8 + 4.5 = 112.5 and B gives 200, so
// the level found tells which terrain was used.
class GravityClsTest : public HostTest {
protected:
    void SetUp() override
    {
        // Story 0 lies at 0 and story 1 at 3.5. An object's level counts from its own story, so
        // the tests subtract 3.5 for objects upstairs.
        host.Elements().SetStories(0, {0.0, 3.5});
        MeshShape a;
        a.contours = {{{0, 0, PlaneZ(0, 0)},
                       {100, 0, PlaneZ(100, 0)},
                       {100, 100, PlaneZ(100, 100)},
                       {0, 100, PlaneZ(0, 100)}}};
        MeshShape b;
        b.contours = {Square(50, 50, 150, 150, 200.0)};
        for (const MeshShape* shape : {&a, &b}) {
            const API_Element mesh = CreateMesh(*shape);
            ASSERT_EQ(mesh.header.type, API_MeshID);
            ASSERT_TRUE(sitefixture::TagAsTerrain(mesh));
        }
    }

    // Creates an object or a lamp, both filled in through the object member. Level 7, pen 5 and
    // angle 0.25 are marks: A lies between 100 and 115 and B at 200, so a level still at 7 shows
    // that the drop left the element alone.
    static API_Element Place(Int32 type, double x, double y, Int16 story = 0)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = 1;
        element.header.story = story;
        element.object.position = {x, y};
        element.object.level = 7.0;
        element.object.pen = 5;
        element.object.angle = 0.25;
        // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }
    // Fetches the element again by its guid alone, so the checks see what the host holds and not
    // the copy in the caller's list.
    static API_Element Stored(const API_Element& element)
    {
        API_Element stored;
        std::memset(&stored, 0, sizeof stored);
        stored.header.guid = element.header.guid;
        EXPECT_EQ(HostGetElement(&stored), NoError);
        return stored;
    }
};

TEST_F(GravityClsTest, EachElementStandsOnTheFirstTerrainThatHoldsIt)
{
    struct Case {
        const char* what;
        Int32 type;
        API_Coord at;
        Int16 story;
        double level;  // afterwards
    };
    // Worked out on A: (20, 40) gives 100 + 2 + 2 = 104, (30, 10) gives 103.5 and (80, 90) gives
    // 112.5. On story 1 the same 104 is stored as 104 - 3.5 = 100.5.
    const Case cases[] = {
        {"on A", API_ObjectID, {20, 40}, 0, PlaneZ(20, 40)},
        {"a lamp on A", API_LampID, {30, 10}, 0, PlaneZ(30, 10)},
        {"on both: A comes first", API_ObjectID, {80, 90}, 0, PlaneZ(80, 90)},
        {"on B only", API_ObjectID, {120, 140}, 0, 200.0},
        {"outside both keeps its elevation", API_ObjectID, {300, 300}, 0, 7.0},
        {"on a raised story, counted from it", API_ObjectID, {20, 40}, 1, PlaneZ(20, 40) - 3.5},
    };
    TQ_List<API_Element> selected;
    for (const Case& c : cases) selected.Insert(Place(c.type, c.at.x, c.at.y, c.story), -1);
    // What the list holds beyond the elevation is not written back.
    for (Int32 i = 0; i < selected.Count(); ++i) selected[i].object.pen = 9;
    GravityCls gravity;
    // The element outside both terrains is no error: the result is still 0 and its level is left
    // as it was.
    ASSERT_EQ(gravity.DropSelectedElements(selected), 0);
    // The list was filled in the order of the cases, so one index serves both. The stored pen must
    // still be 5 although the list says 9.
    for (Int32 i = 0; i < selected.Count(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const API_Element stored = Stored(selected[i]);
        EXPECT_NEAR(stored.object.level, cases[i].level, 1e-9);
        EXPECT_EQ(stored.object.pen, 5);
        EXPECT_EQ(stored.object.angle, 0.25);
        EXPECT_EQ(stored.header.story, cases[i].story);
    }
}

TEST_F(GravityClsTest, AFailedChangeStopsAndTheEarlierOnesStay)
{
    TQ_List<API_Element> selected;
    selected.Insert(Place(API_ObjectID, 20, 40), -1);
    selected.Insert(Place(API_ObjectID, 30, 40), -1);
    // Armed after both objects exist. The first object takes call 1 and is moved to 104; the
    // second meets the failing call 2 and stays at 7.
    host.Failures().FailNthCall("HostChangeElement", 2, APIERR_GENERAL);
    GravityCls gravity;
    EXPECT_EQ(gravity.DropSelectedElements(selected), 43);
    host.Failures().Reset();
    EXPECT_NEAR(Stored(selected[0]).object.level, PlaneZ(20, 40), 1e-9);
    EXPECT_EQ(Stored(selected[1]).object.level, 7.0);
}

TEST_F(GravityClsTest, WithoutATerrainTheHeightIsZero)
{
    GravityCls gravity;
    // Starts at a value other than 0, to show that the call writes the height itself. The point
    // lies on A, yet A plays no part, since this instance was given no terrain.
    double z = 5.0;
    EXPECT_TRUE(gravity.HeightAtPoint({20, 40}, z, false));
    EXPECT_EQ(z, 0.0);
}

TEST_F(GravityClsTest, ObjectsPlacedAtClickedPointsStandOnTheTerrain)
{
    struct Case {
        const char* what;
        bool withTerrain;
        bool confirm;
        GSErrCode endOfInput;
        Int32 result;
        std::vector<double> levels;  // of the objects placed
        Int16 story;
    };
    // An error while clicking gives result 12 but leaves the two objects already placed, just as
    // the cancel that ends a normal run does. On story 1 without a terrain, a height of 0 is
    // stored as 0 - 3.5 = -3.5.
    const Case cases[] = {
        {"on the terrain", true, true, APIERR_CANCEL, 0, {PlaneZ(20, 40), PlaneZ(30, 10)}, 0},
        // The current story, raised by 3.5: the objects stand at 0.
        {"without a terrain", false, true, APIERR_CANCEL, 0, {-3.5, -3.5}, 1},
        {"a failed input", true, true, APIERR_GENERAL, 12, {PlaneZ(20, 40), PlaneZ(30, 10)}, 0},
        {"the settings cancelled", true, false, NoError, 0, {}, 0},
    };
    // Any object part the user chooses, on the object tool's layer.
    ASSERT_TRUE(LoadAddonLibrary(host));
    API_Element tool;
    std::memset(&tool, 0, sizeof tool);
    tool.header.type = API_ObjectID;
    tool.header.layer = 1;
    host.Elements().SetToolDefaults(tool, {});
    const Int32 part = LoadedObjectPart("LV_PLATEAU");
    ASSERT_GT(part, 0);
    TQ_List<API_Element> terrains;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, false, terrains));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StoryExists(c.withTerrain ? 0 : 1));
        host.SettingsDialogs().ExpectObjectSettings(
            API_ObjectID, 0,
            c.confirm ? sim::SettingsAnswer::Confirm(part) : sim::SettingsAnswer::Cancel());
        // Points are queued just for the cases that get as far as clicking. After cancelled
        // settings nothing would take them, and they would be left over for the next case.
        if (!c.levels.empty()) {
            host.Input().QueuePoint({20, 40, 0});
            host.Input().QueuePoint({30, 10, 0});
            if (c.endOfInput == APIERR_CANCEL) {
                host.Input().QueueCancel();
            } else {
                host.Input().QueueError(c.endOfInput);
            }
        }
        GravityCls gravity;
        EXPECT_EQ(gravity.PlaceObjectsAtPoints(c.withTerrain ? &terrains[0] : nullptr), c.result);
        const std::vector<API_Element> placed = ElementsOfType(API_ObjectID);
        ASSERT_EQ(placed.size(), c.levels.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            EXPECT_NEAR(placed[i].object.level, c.levels[i], 1e-9);
            EXPECT_EQ(placed[i].header.story, c.story);
        }
        // Objects are counted over the whole database, so this case's objects must go before the
        // next case counts its own.
        GS::Array<API_Guid> all;
        for (const API_Element& e : placed) all.Push(e.header.guid);
        if (!placed.empty()) {
            ASSERT_EQ(HostDeleteElements(all), NoError);
        }
    }
}

TEST_F(GravityClsTest, PlacingAtPointsMakesTheTerrainsStoryCurrent)
{
    TQ_List<API_Element> terrains;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, false, terrains));
    // Starts on story 1 while the terrain belongs to another story, so that the change of story
    // can be seen after the cancelled dialog.
    API_StoryCmdType upstairs{API_StoryCmd_GoTo, 1};
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &upstairs), NoError);
    // The user cancels the object settings: only the story has changed.
    host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, 0, sim::SettingsAnswer::Cancel());
    GravityCls gravity;
    EXPECT_EQ(gravity.PlaceObjectsAtPoints(&terrains[0]), 0);
    EXPECT_EQ(GetCurrentStoryIndex(), terrains[0].header.story);

    // A story the host cannot go to ends the command before any question.
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &upstairs), NoError);
    // Armed after the test's own change of story, which would otherwise use up the failure. No
    // dialog is expected here: the command must return 42 before it opens one, with story 1 still
    // current.
    host.Failures().FailNthCall("HostEnvironment CSTO", 1, APIERR_BADINDEX);
    EXPECT_EQ(gravity.PlaceObjectsAtPoints(&terrains[0]), 42);
    host.Failures().Reset();
    EXPECT_EQ(GetCurrentStoryIndex(), 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
