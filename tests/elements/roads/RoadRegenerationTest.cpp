// The update command on a road: heights measured on a copy of the terrain
// that carries only the earthworks placed before the road.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "RoadFixture.h"
#include "dialogs/settings/CrossSectionSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/SectionCls.h"
#include "params/ElementTag.h"

namespace LV_TEST_UNIT {

namespace {

using roadfixture::PlaneZ;
using roadfixture::Reread;
using roadfixture::Stored;
using roadfixture::ToPlan;

// While linked to a terrain, the operator raises it by rise.
void Raise(sim::HostSim& host, const API_Guid& guid, double rise)
{
    // The effect belongs to the operator's guid and not to one terrain. It adds rise to the height
    // of each vertex of each body and leaves x and y alone.
    host.Models().SetOperatorEffect(guid, [rise](sim::ElementModel& model) {
        for (sim::Body3D& body : model.bodies)
            for (API_Coord3D& v : body.vertices) v.z += rise;
    });
}

// The fixture adds earthworks with a known rise and a way to run the update as the command does.
// As the terrain is a plane, the expected height at any plan point is the plane's height plus the
// rises that count, so each test can tell from the numbers which earthworks were measured.
class RoadRegenerationTest : public RoadFixture {
protected:
    // Places an untagged object and links it to the terrain as an added solid. When it is called
    // matters: an earthwork made before MakeRoad counts for the road's heights, one made after
    // does not.
    API_Element Earthwork(double rise)
    {
        const API_Element object = CreateTagged(API_ObjectID, 0);
        EXPECT_EQ(HostCreateSolidLink(terrain.header.guid, object.header.guid, APISolid_Add, 0),
                  NoError);
        Raise(host, object.header.guid, rise);
        return object;
    }

    Int32 Regenerate(const API_Element& road)
    {
        // Each run starts from a fresh RoadCls that gets only the library part index, so nothing
        // carries over from an earlier run. The element is read again because the tests change it
        // between creating and updating.
        RoadCls regenerated;
        regenerated.libPartIndex = road.object.libPartIndex;
        return regenerated.RegenerateObject(Reread(road));
    }

    // Every point of the result's side edges lies rise above the plane.
    void ExpectEdgesRaisedBy(double rise)
    {
        const std::vector<Stored> objects = Objects(int(TagKind::Road), false);
        const Stored* result = Find(objects, "result");
        ASSERT_NE(result, nullptr);
        for (const auto* edge : {&result->left, &result->right}) {
            // One straight segment in eight steps gives nine points on each side.
            ASSERT_EQ(edge->size(), 9u);
            for (const API_Coord3D& p : *edge) {
                // Edge points are stored in the object's frame. They must go through its placement
                // before the plane can be asked for the height at that spot; their z is compared
                // as it stands.
                const API_Coord plan = ToPlan(result->element, p.x, p.y);
                EXPECT_NEAR(p.z, PlaneZ(plan.x, plan.y) + rise, 1e-9) << plan.x << " " << plan.y;
            }
        }
    }
};

TEST_F(RoadRegenerationTest, OnlyEarthworksPlacedBeforeTheRoadCountAndTheCopyGoes)
{
    // This one is linked before the road exists and is the only rise that should count.
    Earthwork(5.0);
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    ExpectEdgesRaisedBy(5.0);
    // The road's own cut and an earthwork placed after it shape the terrain
    // too, but not the road's heights.
    const std::vector<Stored> objects = Objects(int(TagKind::Road), false);
    const Stored* cut = Find(objects, "cut");
    ASSERT_NE(cut, nullptr);
    // The rises are chosen to tell mistakes apart: counting the road's own cut would give 55, the
    // later earthwork 25 and both 75, instead of 5.
    Raise(host, cut->element.header.guid, 50.0);
    Earthwork(20.0);
    // Links and contour updates are noted just before the update, so the checks below see only
    // what the update itself did.
    const size_t links = host.Models().Links().size();
    contourUpdates.clear();

    ASSERT_EQ(Regenerate(road), 0);
    ExpectEdgesRaisedBy(5.0);
    // Only the user's terrain is left, with as many links as before, and it alone had its contours
    // updated, once.
    EXPECT_EQ(ElementsOfType(API_MeshID).size(), 1u);
    EXPECT_EQ(host.Models().Links().size(), links);
    EXPECT_EQ(contourUpdates, std::vector<API_Guid>{terrain.header.guid});
}

TEST_F(RoadRegenerationTest, AMovedRoadTakesTheHeightsOfItsNewPlace)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    // Moved 30 m south and turned a quarter about its position: the plan
    // is read through the object's placement, the edges stay in its frame.
    API_Element moved = Reread(road);
    moved.object.position.y -= 30.0;
    moved.object.angle = std::acos(-1.0) / 2.0;
    API_Element mask;
    // In the mask, bytes of 0xFF mark the fields to change and zero bytes the fields to leave. The
    // position and the angle are therefore the only things this change writes.
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
    std::memset(&mask.object.angle, 0xFF, sizeof mask.object.angle);
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    ASSERT_EQ(Regenerate(moved), 0);
    // The plane has other heights at the new place, so edges that kept their old heights would
    // fail here.
    ExpectEdgesRaisedBy(0.0);
    const std::vector<Stored> objects = Objects(int(TagKind::Road), false);
    const Stored* result = Find(objects, "result");
    ASSERT_NE(result, nullptr);
    // The left edge still starts at the origin of the object's frame. The move lives in the
    // placement alone, and the update must not write it into the points a second time.
    EXPECT_NEAR(result->left.front().x, 0.0, 1e-9);
    EXPECT_NEAR(result->left.front().y, 0.0, 1e-9);
}

TEST_F(RoadRegenerationTest, ARoadMovedPartlyOffTheTerrainKeepsItsHeightsOnItAndTellsTheUser)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    // 92.5 m east, the edges' last but one points stand on the terrain's
    // eastern outline at x = 200 and their last ones beyond it.
    API_Element moved = Reread(road);
    // The points stand 12.5 m apart. After the move they run from x = 112.5 to 212.5, with the
    // eighth at exactly 200 and the ninth beyond it.
    moved.object.position.x += 92.5;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    // Earlier alerts are dropped, so the single one expected below comes from this update.
    host.UI().ClearAlerts();
    ASSERT_EQ(Regenerate(moved), 0);

    const std::vector<Stored> objects = Objects(int(TagKind::Road), false);
    const Stored* result = Find(objects, "result");
    ASSERT_NE(result, nullptr);
    int off = 0, onOutline = 0;
    for (const auto* edge : {&result->left, &result->right})
        for (const API_Coord3D& p : *edge) {
            const API_Coord plan = ToPlan(result->element, p.x, p.y);
            SCOPED_TRACE(plan.x);
            // The tolerance keeps points on the outline out of this branch: they count as on the
            // terrain and take its height there.
            if (plan.x > 200.0 + 1e-9) {
                ++off;
                // The nearest spot on the outline is straight to the west, at x = 200 with the
                // same y, so the height is the plane's at that spot.
                EXPECT_NEAR(p.z, PlaneZ(200.0, plan.y), 1e-9);
                continue;
            }
            if (std::fabs(plan.x - 200.0) < 1e-9) ++onOutline;
            EXPECT_NEAR(p.z, PlaneZ(plan.x, plan.y), 1e-9);
        }
    // One point on each of the two edges lies beyond the outline and one on it. The message must
    // count the two beyond, and only those.
    EXPECT_EQ(off, 2);
    EXPECT_EQ(onOutline, 2);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Points off the terrain, given the height of its nearest edge: 2");
}

TEST_F(RoadRegenerationTest, NoCopyOfTheTerrainRemainsAfterAFailure)
{
    struct Case {
        const char* what;
        const char* operation;
    };
    const Case cases[] = {
        {"linking the copy", "HostCreateSolidLink"},
        {"storing the road", "HostChangeElementParameters"},
    };
    // The earthwork gives the copy a link to make, so the first case has a call that can fail.
    Earthwork(5.0);
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The failure is set only after the road is made, so it strikes the update and not the
        // preparation. It is reset before the meshes are counted and the next case begins.
        host.Failures().FailNthCall(c.operation, 1, APIERR_GENERAL);
        EXPECT_EQ(Regenerate(road), 43);
        host.Failures().Reset();
        // One mesh means the copy was removed on the failing path too. A copy left by the first
        // case would also upset the second.
        EXPECT_EQ(ElementsOfType(API_MeshID).size(), 1u);
    }
}

TEST_F(RoadRegenerationTest, TheCopyCarriesNoTerrainTag)
{
    RoadCls road;
    bool created = false;
    // The flag reports whether a copy was made and is handed back to the deletion, so the two
    // calls belong together.
    ASSERT_TRUE(CreateTerrainWorkingCopy(road, terrain, created));
    ASSERT_TRUE(created);
    // The tools take it for nothing of theirs.
    ElementTag tag;
    EXPECT_FALSE(tag.Read(TagKind::TerrainMesh, Reread(road.workingCopy)));
    // The copy is a real mesh in the database for as long as it lives, which is why its missing
    // tag matters.
    EXPECT_EQ(ElementsOfType(API_MeshID).size(), 2u);
    DeleteTerrainWorkingCopy(road, created);
    EXPECT_EQ(ElementsOfType(API_MeshID).size(), 1u);
}

TEST_F(RoadRegenerationTest, ALinkToAnElementThatIsGoneIsRemoved)
{
    const API_Element kept = Earthwork(1.0);
    const API_Element gone = Earthwork(2.0);
    RoadCls road;
    // The links are read while both earthworks exist. Deleting one afterwards leaves its guid in
    // the road's list, and that is the state the pruning has to deal with.
    ASSERT_EQ(HostGetSolidLinkedElements(terrain.header.guid, &road.terrainLinks), NoError);
    ASSERT_EQ(road.terrainLinks.GetSize(), 2u);
    GS::Array<API_Guid> deleted;
    deleted.Push(gone.header.guid);
    ASSERT_EQ(HostDeleteElements(deleted), NoError);
    // Clearing the log here leaves only the calls made by the pruning itself.
    host.Log().Clear();

    ASSERT_TRUE(PruneTerrainLinks(road, terrain.header.guid));
    bool removed = false;
    // Searching backwards from position 0 finds the name only at the start of the line, so a line
    // that mentions it further on does not count.
    for (const std::string& line : host.Log().Lines())
        removed = removed || line.rfind("HostRemoveSolidLink", 0) == 0;
    EXPECT_TRUE(removed);
    ASSERT_EQ(road.terrainLinks.GetSize(), 1u);
    EXPECT_EQ(road.terrainLinks[0], kept.header.guid);

    // Nothing gone: nothing removed, the list as it was.
    host.Log().Clear();
    // The second run starts from the pruned list and must neither call for a removal nor drop the
    // remaining link.
    ASSERT_TRUE(PruneTerrainLinks(road, terrain.header.guid));
    for (const std::string& line : host.Log().Lines())
        EXPECT_EQ(line.rfind("HostRemoveSolidLink", 0), std::string::npos) << line;
    EXPECT_EQ(road.terrainLinks.GetSize(), 1u);
}

TEST_F(RoadRegenerationTest, LinkRecordsSortByTimeThenByOrder)
{
    RoadCls road;
    // Sorted by time, the record with -2 comes first, so times compare as signed numbers. The two
    // records with time 1 are settled by their order, 2 before 7, and the one with time 3 comes
    // last.
    const Int32 times[] = {3, 1, -2, 1};
    const UInt32 orders[] = {0, 7, 0, 2};
    ASSERT_TRUE(road.operData.Resize(4, false));
    // The index goes into the last field, which lets the test read off where each record ended up:
    // 2, 3, 1, 0.
    for (Int32 i = 0; i < 4; ++i)
        road.operData[i] = RoadOperData{APINULLGuid, times[i], orders[i], 0, 0, UInt8(i)};
    SortRoadOperData(road);
    std::vector<int> order;
    for (Int32 i = 0; i < 4; ++i) order.push_back(road.operData[i].own);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 0}));
}

TEST_F(RoadRegenerationTest, CrossSectionsGetTheEdgesInTheRoadsFrame)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element section = PlaceSection(road, 150, 150);
    // A cross-section of another road keeps what it has.
    const API_Element other = MakeRoad({{20, 50}, {120, 50}}, 4.0);
    const API_Element otherSection = PlaceSection(other, 150, 20);
    const std::vector<Stored> before = Objects(int(TagKind::RoadSection), false);

    ASSERT_EQ(Regenerate(road), 0);
    const std::vector<Stored> roads = Objects(int(TagKind::Road), false);
    const std::vector<Stored> sections = Objects(int(TagKind::RoadSection), false);
    const Stored* result = nullptr;
    // There are two roads now, so the result is looked up by its guid; a search by kind could
    // return the other road.
    for (const Stored& s : roads)
        if (s.element.header.guid == road.header.guid) result = &s;
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(sections.size(), 2u);
    for (const Stored& s : sections) {
        if (s.element.header.guid == section.header.guid) {
            ASSERT_EQ(s.edgeA.size(), result->edgeA.size());
            for (size_t i = 0; i < s.edgeA.size(); ++i) {
                // The points are compared exactly, because the cross-section takes over the road's
                // numbers without moving them to its own place.
                EXPECT_EQ(s.edgeA[i].x, result->edgeA[i].x);
                EXPECT_EQ(s.edgeA[i].y, result->edgeA[i].y);
            }
            // In the road's frame the edge starts at x = 0, although the road starts at x = 20 in
            // the plan.
            EXPECT_EQ(s.edgeA.front().x, 0.0);
            EXPECT_EQ(s.left.size(), result->left.size());
            EXPECT_EQ(ParamNumber(s.element, "flag_modificato"), 0.0);
        } else {
            EXPECT_EQ(s.element.header.guid, otherSection.header.guid);
            for (const Stored& b : before)
                if (b.element.header.guid == otherSection.header.guid) {
                    // An equal stamp shows that the other road's cross-section was not written at
                    // all, not even with the values it had.
                    EXPECT_EQ(s.element.header.stamp, b.element.header.stamp);
                }
        }
    }
}

TEST_F(RoadRegenerationTest, CrossSectionsInSectionViewsGetTheNewEdges)
{
    const API_Element road = MakeRoad({{20, 100}, {120, 100}}, 6.0);
    const API_Element other = MakeRoad({{20, 50}, {120, 50}}, 4.0);
    // The marker runs at x = 70 from y = 20 to 140 and so crosses both roads, at y = 50 and y =
    // 100.
    ASSERT_TRUE(host.Elements().AddSectionMarker({70, 20}, {70, 140}));
    ASSERT_EQ(host.Elements().SectionViews().size(), 1u);
    API_DatabaseInfo view{};
    view.typeID = APIWind_Section;
    view.index = host.Elements().SectionViews()[0].index;
    // The user places a cross-section of each road in the section view.
    const auto placeInView = [&](const API_Element& of, double x) {
        ExpectOk(kCrossSectionSettingsDialogId);
        SectionCls section;
        section.libPartIndex = of.object.libPartIndex;
        EXPECT_EQ(section.CreateForRoad(of), 0);
        // The section view is made current only for placing the object. The floor plan is brought
        // back before returning, as the next calls expect to work there.
        EXPECT_EQ(HostDatabase(APIDb_ChangeDatabase, &view, nullptr), NoError);
        const API_Element placed = PlaceToolObject(x, 0);
        BringToFront(APIWind_FloorPlan);
        return placed;
    };
    const API_Element own = placeInView(road, 10);
    const API_Element foreign = placeInView(other, 40);
    // Objects are looked up in the current database, so reading the view means switching to it and
    // back again.
    const auto inView = [&] {
        EXPECT_EQ(HostDatabase(APIDb_ChangeDatabase, &view, nullptr), NoError);
        const std::vector<Stored> found = Objects(int(TagKind::RoadSection), false);
        BringToFront(APIWind_FloorPlan);
        return found;
    };
    ASSERT_EQ(inView().size(), 2u);
    // The floor plan holds no cross-section, so an update that looked only there would find
    // nothing to change.
    EXPECT_TRUE(Objects(int(TagKind::RoadSection), false).empty());
    // The state before the update, in the order of placing: the road's own cross-section first,
    // the other road's second.
    const std::vector<Stored> before = inView();

    // The terrain goes up by 2 m: the road's edges follow, and so does its
    // cross-section in the view; the other road's stays as it was.
    ASSERT_EQ(ChangeMeshLevel(terrain, terrain.mesh.level + 2.0), NoError);
    ASSERT_EQ(Regenerate(road), 0);
    // The update has to visit the section view and must return to the floor plan afterwards.
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_FloorPlan);

    const std::vector<Stored> roads = Objects(int(TagKind::Road), false);
    const Stored* result = nullptr;
    for (const Stored& s : roads)
        if (s.element.header.guid == road.header.guid) result = &s;
    ASSERT_NE(result, nullptr);
    for (const Stored& s : inView()) {
        if (s.element.header.guid == own.header.guid) {
            ASSERT_EQ(s.left.size(), result->left.size());
            for (size_t i = 0; i < s.left.size(); ++i) EXPECT_EQ(s.left[i].z, result->left[i].z);
            // Equal heights alone could also mean that nothing had changed anywhere. This check
            // makes sure the cross-section really took new ones.
            EXPECT_NE(s.left.front().z, before[0].left.front().z);
            EXPECT_EQ(ParamNumber(s.element, "flag_modificato"), 0.0);
        } else {
            EXPECT_EQ(s.element.header.guid, foreign.header.guid);
            EXPECT_EQ(s.element.header.stamp, before[1].element.header.stamp);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
