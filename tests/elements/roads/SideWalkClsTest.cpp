// Sidewalks along a drawn line or from a fill, level across, and their
// regeneration on a copy of the terrain without their own earthworks.

#include "elements/roads/SideWalkCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "Model3D.h"
#include "RoadFixture.h"
#include "SideArrow.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "dialogs/settings/SidewalkSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

using roadfixture::PlaneZ;
using roadfixture::Reread;
using roadfixture::Stored;
using roadfixture::ToPlan;

// These two items are addressed by number, the others through ItemNamed, so the numbers have to
// follow the dialog's layout.
enum : Int16 { kItemWidth = 9, kItemId = 33 };

class SideWalkClsTest : public RoadFixture {
protected:
    // A confirmed dialog that sets the width.
    void ExpectDialog(double width)
    {
        // The width is captured by value because the handler runs later, when the command opens
        // the dialog and this method has already returned.
        host.UI().ExpectDialog(kSidewalkSettingsDialogId, [width](sim::DialogDriver& d) {
            d.Type(kItemWidth, width);
            d.Click(ItemNamed(d, "ok"));
        });
    }

    // The tests tell the objects of a sidewalk apart by operatorName: "result" carries the edges,
    // "fill" the earthworks.
    std::vector<Stored> SideWalks() { return Objects(int(TagKind::Sidewalk), true); }

    // The result object's edges in the plan.
    struct PlanEdges {
        std::vector<API_Coord3D> a, b;
    };
    // Reads the edges from the "result" object and moves x and y into the plan, while z is taken
    // over as stored. If there is no such object, the failure is recorded and empty edges come
    // back, which the callers' size checks then stop at. ASSERT_NE cannot be used here, as the
    // method returns a value.
    PlanEdges Result()
    {
        PlanEdges edges;
        const std::vector<Stored> objects = SideWalks();
        const Stored* result = Find(objects, "result");
        EXPECT_NE(result, nullptr);
        if (result == nullptr) return edges;
        const API_Element object = Reread(result->element);
        for (const TQ_Coord3DLong& p : result->edgeA) {
            const API_Coord c = ToPlan(object, p.x, p.y);
            edges.a.push_back({c.x, c.y, p.z});
        }
        for (const TQ_Coord3DLong& p : result->edgeB) {
            const API_Coord c = ToPlan(object, p.x, p.y);
            edges.b.push_back({c.x, c.y, p.z});
        }
        return edges;
    }

    // A fresh SideWalkCls is used each time, so the update can draw only on what is stored with
    // the elements, not on state left from the creation. Without a result object it gives -1,
    // which fails the callers' check for 0.
    Int32 Regenerate()
    {
        const std::vector<Stored> objects = SideWalks();
        const Stored* result = Find(objects, "result");
        if (result == nullptr) return -1;
        SideWalkCls sideWalk;
        return sideWalk.RegenerateObject(Reread(result->element));
    }
};

TEST_F(SideWalkClsTest, TheClickChoosesTheSideAndTheStripIsLevelAcross)
{
    // Along y = 100 from x 20 to 120; the sidewalk 2.5 m wide takes the
    // heights of the drawn line on both of its edges.
    struct Case {
        const char* what;
        double clickY;
        double offsetY;
        Int16 leftSide;
    };
    // The line runs towards larger x, so its left is the side of larger y. With a width of 2.5 the
    // offset edge lies at 100 + 2.5 = 102.5 on the left and at 100 - 2.5 = 97.5 on the right.
    const Case cases[] = {{"left", 110, 102.5, 1}, {"right", 90, 97.5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const API_Element line = Polyline({{20, 100}, {120, 100}});
        ExpectDialog(2.5);
        host.Input().QueuePoint({50, c.clickY, 0});
        SideWalkCls sideWalk;
        ASSERT_EQ(sideWalk.CreateAlongPolyline(line.header, terrain), 0);
        EXPECT_EQ(gAppData->generalSettings.sideWalkWidth, 2.5);
        const std::vector<Stored> objects = SideWalks();
        // Asserted, not just expected, because the third object is indexed next.
        ASSERT_EQ(objects.size(), 3u);
        EXPECT_EQ(ParamNumber(objects[2].element, "latosinistro"), c.leftSide);
        const PlanEdges edges = Result();
        ASSERT_EQ(edges.a.size(), 2u);
        ASSERT_EQ(edges.b.size(), 2u);
        // Edge B runs with edge A; the offset edge is A on the left, B on
        // the right.
        const std::vector<API_Coord3D>& offset = c.leftSide != 0 ? edges.a : edges.b;
        const std::vector<API_Coord3D>& drawn = c.leftSide != 0 ? edges.b : edges.a;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(offset[i].y, c.offsetY, 1e-9);
            EXPECT_NEAR(drawn[i].y, 100.0, 1e-9);
            EXPECT_NEAR(offset[i].x, drawn[i].x, 1e-9);
            // The height is measured at y = 100 for both edges, although one of them lies 2.5 m to
            // the side. That is what makes the strip level across.
            EXPECT_NEAR(drawn[i].z, PlaneZ(drawn[i].x, 100.0), 1e-9);
            EXPECT_NEAR(offset[i].z, drawn[i].z, 1e-9);
        }
        EXPECT_EQ(contourUpdates.back(), terrain.header.guid);
        // The sidewalk goes before the next case, which otherwise would count six objects instead
        // of three and might measure the wrong result.
        GS::Array<API_Guid> all;
        for (const Stored& object : objects) all.Push(object.element.header.guid);
        // The layer's flags are reset first, because the host does not delete elements on a locked
        // layer.
        ASSERT_EQ(SetLayerFlagsByName(LayerFlags{}, TQ_String("LV_Operators")), NoError);
        ASSERT_EQ(HostDeleteElements(all), NoError);
    }
}

TEST_F(SideWalkClsTest, ASidewalkPartlyOffTheTerrainIsPlacedAndTheUserTold)
{
    // From x = 150 to 250 over the terrain's eastern outline at x = 200:
    // the points beyond it take the height of the outline's nearest point,
    // when laid and again when updated.
    const API_Element line = Polyline({{150, 100}, {250, 100}});
    ExpectDialog(2.5);
    host.Input().QueuePoint({180, 110, 0});
    SideWalkCls sideWalk;
    ASSERT_EQ(sideWalk.CreateAlongPolyline(line.header, terrain), 0);
    // The same checks run after the creation and after an update, so both have to treat the points
    // beyond the outline alike.
    for (const char* stage : {"laid", "updated"}) {
        SCOPED_TRACE(stage);
        if (std::string(stage) == "updated") {
            ASSERT_EQ(Regenerate(), 0);
        }
        const PlanEdges edges = Result();
        ASSERT_EQ(edges.a.size(), 2u);
        int off = 0;
        for (const auto* edge : {&edges.a, &edges.b})
            for (const API_Coord3D& p : *edge) {
                // The tolerance keeps a point lying on the outline itself from being counted as
                // beyond it.
                const bool beyond = p.x > 200 + 1e-9;
                off += beyond ? 1 : 0;
                // Level across: both edges at the drawn line's height.
                EXPECT_NEAR(p.z, PlaneZ(beyond ? 200 : p.x, 100.0), 1e-9) << p.x;
            }
        // Each edge has one point at x = 150 and one at x = 250. The latter is beyond the outline
        // on both edges, which makes 2, and both take the height at x = 200.
        EXPECT_EQ(off, 2);
        // The alerts add up over the two stages, so the update has to warn a second time.
        ASSERT_EQ(host.UI().Alerts().size(), std::string(stage) == "laid" ? 1u : 2u);
        const sim::AlertRecord& alert = host.UI().Alerts().back();
        EXPECT_EQ(alert.type, TQ_AlertWarning);
        EXPECT_EQ(alert.largeText,
                  "Points off the terrain, given the height of its nearest edge: 2");
    }
}

// One SideWalkCls runs all four commands, so an early end must not spoil the next call. Cancelling
// gives 0, while a closed line and a failed click give error codes of their own.
TEST_F(SideWalkClsTest, CommandsThatEndEarly)
{
    // Closed by repeating the first point at the end.
    const API_Element closed = Polyline({{20, 100}, {120, 100}, {120, 150}, {20, 100}});
    const API_Element open = Polyline({{20, 100}, {120, 100}});
    SideWalkCls sideWalk;
    EXPECT_EQ(sideWalk.CreateAlongPolyline(closed.header, terrain), 45);
    // Cancelled dialog, cancelled click, failed click.
    host.UI().ExpectDialog(kSidewalkSettingsDialogId,
                           [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "cancel")); });
    EXPECT_EQ(sideWalk.CreateAlongPolyline(open.header, terrain), 0);
    ExpectDialog(2.0);
    host.Input().QueueCancel();
    EXPECT_EQ(sideWalk.CreateAlongPolyline(open.header, terrain), 0);
    ExpectDialog(2.0);
    host.Input().QueueError(APIERR_GENERAL);
    EXPECT_EQ(sideWalk.CreateAlongPolyline(open.header, terrain), 35);
    // Checked once after all four commands: none of them may leave an object behind.
    EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
}

TEST_F(SideWalkClsTest, AFillSidewalkKeepsItsCrossSlopeThroughTheUpdate)
{
    // A strip 100 x 2 m across the slope; its short sides are its ends.
    const API_Element fill = Fill({{20, 96}, {120, 96}, {120, 98}, {20, 98}});
    ExpectDialog(2.0);
    // The two clicks fall on the middles of the short sides, at y = 97 between 96 and 98, and so
    // name the ends of the strip.
    host.Input().QueuePoint({20, 97, 0});
    host.Input().QueuePoint({120, 97, 0});
    SideWalkCls sideWalk;
    ASSERT_EQ(sideWalk.CreateFromFill(fill.header, terrain), 0);
    const PlanEdges created = Result();
    // Empty edges would let every loop below pass without comparing anything.
    ASSERT_FALSE(created.a.empty());
    ASSERT_EQ(created.a.size(), created.b.size());
    // Level across: both edges carry one edge's terrain heights.
    for (size_t i = 0; i < created.a.size(); ++i) EXPECT_EQ(created.a[i].z, created.b[i].z);

    // The heights found at creation are the yardstick here: measuring again must bring the same
    // ones within 1e-9.
    ASSERT_EQ(Regenerate(), 0);
    const PlanEdges updated = Result();
    ASSERT_EQ(updated.a.size(), created.a.size());
    for (size_t i = 0; i < created.a.size(); ++i) {
        EXPECT_NEAR(updated.a[i].z, created.a[i].z, 1e-9) << i;
        EXPECT_NEAR(updated.b[i].z, created.b[i].z, 1e-9) << i;
    }
}

TEST_F(SideWalkClsTest, TheUpdateMeasuresWithoutTheSidewalksOwnEarthworks)
{
    const API_Element line = Polyline({{20, 100}, {120, 100}});
    ExpectDialog(2.0);
    host.Input().QueuePoint({50, 110, 0});
    SideWalkCls sideWalk;
    ASSERT_EQ(sideWalk.CreateAlongPolyline(line.header, terrain), 0);
    // The sidewalk's fill raises the terrain it is linked to.
    const std::vector<Stored> objects = SideWalks();
    const Stored* fillObject = Find(objects, "fill");
    ASSERT_NE(fillObject, nullptr);
    // The effect is tied to the fill object's guid and lifts every vertex of the affected model by
    // 0.15 m. An update that measured this terrain would put the edges 0.15 m above the plane.
    host.Models().SetOperatorEffect(fillObject->element.header.guid, [](sim::ElementModel& model) {
        for (sim::Body3D& body : model.bodies)
            for (API_Coord3D& v : body.vertices) v.z += 0.15;
    });
    // Run twice, so that an update starting from an updated sidewalk is covered as well.
    ASSERT_EQ(Regenerate(), 0);
    ASSERT_EQ(Regenerate(), 0);
    const PlanEdges edges = Result();
    ASSERT_EQ(edges.a.size(), 2u);
    for (const auto* edge : {&edges.a, &edges.b})
        for (const API_Coord3D& p : *edge) EXPECT_NEAR(p.z, PlaneZ(p.x, 100.0), 1e-9);
    // Only the terrain itself is left; a copy used for measuring must be gone after the updates.
    EXPECT_EQ(ElementsOfType(API_MeshID).size(), 1u);
}

TEST_F(SideWalkClsTest, EditingKeepsEachSidewalksNameAndSide)
{
    const char* names[] = {"EAST", "WEST"};
    // Click heights as for a line at y = 100, shifted below to the actual line. The first line
    // lies at 60 with its click at 70, on the left; the second lies at 120 with its click at 110,
    // on the right.
    const double clicks[] = {110, 90};
    for (int i = 0; i < 2; ++i) {
        // The name is set in the defaults before each creation, as the dialog handler types only
        // the width.
        gAppData->sideWalkSettings.name.AssignAnsi(names[i]);
        const double y = 60.0 + 60.0 * i;
        const API_Element line = Polyline({{20, y}, {120, y}});
        ExpectDialog(2.0);
        host.Input().QueuePoint({50, y + clicks[i] - 100, 0});
        SideWalkCls sideWalk;
        ASSERT_EQ(sideWalk.CreateAlongPolyline(line.header, terrain), 0);
    }
    TQ_List<API_Element> selected;
    for (const Stored& object : SideWalks())
        if (object.operatorName == "result") selected.Insert(Reread(object.element), -1);
    // The checks after the edit pair the selected objects with the names by index, so both must be
    // there and in the order of creation.
    ASSERT_EQ(selected.Count(), 2);
    host.UI().ExpectDialog(kSidewalkSettingsDialogId, [](sim::DialogDriver& d) {
        // The dialog shows the first sidewalk's name. Since only the thickness is typed, "EAST"
        // must not be written into the second one.
        EXPECT_EQ(d.Text(kItemId), "EAST");
        d.Type(ItemNamed(d, "thickness"), 0.3);
        d.Click(ItemNamed(d, "ok"));
    });
    SideWalkCls sideWalk;
    ASSERT_EQ(sideWalk.EditSelected(selected), 0);
    for (int i = 0; i < 2; ++i) {
        const API_Element object = Reread(selected[i]);
        EXPECT_EQ(ParamNumber(object, "thck"), 0.3);
        EXPECT_EQ(ParamNumber(object, "latosinistro"), i == 0 ? 1.0 : 0.0);
        EXPECT_EQ(GetElementInfoString(object).ToUniString().ToUtf8(), names[i]);
    }
}

TEST_F(SideWalkClsTest, TheSideArrowFollowsTheCursor)
{
    for (const ArrowCase& c : kArrowCases) {
        SCOPED_TRACE(c.what);
        // The box spans 250 m in y, from 0 to 250. The source can also report that the zoom is
        // unknown, in which case the box must not be relied on.
        host.Elements().SetZoomSource([&c](API_Box3D& box) {
            box = {-50, 0, 0, 350, 250, 0};
            return c.zoomKnown;
        });
        const API_Element line = Polyline({{20, 100}, {120, 100}});
        ExpectDialog(2.5);
        host.Input().QueuePoint({50, c.cursorY, 0}, {{50, c.cursorY, 0}});
        // The rubber lines pile up over the cases, so only those drawn after this count belong to
        // the current one.
        const size_t before = host.Input().RubberLines().size();
        SideWalkCls sideWalk;
        ASSERT_EQ(sideWalk.CreateAlongPolyline(line.header, terrain), 0);
        const std::vector<API_RubberLine>& all = host.Input().RubberLines();
        // Sized from the view's height, 250 m.
        ExpectArrow({all.begin() + std::ptrdiff_t(before), all.end()}, c, 6.25);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
