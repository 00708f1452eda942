// Curbs on a tilted plane terrain, z = 100 + 0.1 x + 0.05 y, checked through
// the objects the host holds afterwards.

#include "elements/roads/CurbCls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "Model3D.h"
#include "SideArrow.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/CurbSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

// Runs the curb command against a simulated host and judges it by the tagged objects, parameters,
// links and alerts left behind. A test queues the dialog answer and the pointed side first, since
// the command consumes both while it runs, and then rereads the curbs from the host. Settings live
// in the global gAppData and placed curbs stay in the host, so a second Lay in the same test sees
// what the first one left.
class CurbClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup returns from that function alone; the wrapper stops
        // this one too, so no test goes on without a terrain.
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // Tests write to these global settings, so each one has to start from the defaults; the
        // expected 6 and 0.1 in the editing test rest on them.
        gAppData->curbSettings.SetDefaults();
    }

    // A curb along (20, 100) (120, 100) (120, 150), the user pointing at c.
    Int32 Lay(const API_Coord& c)
    {
        // Every call creates a new line element before the curb, which matters when host creations
        // are counted to inject a failure.
        const API_Element line = Polyline({{20, 100}, {120, 100}, {120, 150}});
        ExpectOk(kCurbSettingsDialogId);
        // The click carries z = 0, so the node heights the tests expect must come from the
        // terrain.
        host.Input().QueuePoint({c.x, c.y, 0});
        CurbCls curb;
        return curb.CreateAlongPolyline(line, terrain);
    }

    static std::vector<API_Element> Curbs() { return sitefixture::Tagged(TagKind::Curb); }

    // The stored nodes in the plan.
    static std::vector<TQ_Coord3DLong> Nodes(const API_Element& curb)
    {
        return sitefixture::NodesInPlan<CurbLP>(curb);
    }
};

TEST_F(CurbClsTest, SideDecidesTheDirectionOfThePath)
{
    struct Case {
        const char* what;
        API_Coord pointed;
        bool reversed;
    };
    // The first segment runs east from (20, 100). For (60, 110) the cross product is 100 * 10 =
    // 1000, which is left and keeps the drawn order; (60, 90) gives -1000 and reverses it, so the
    // path starts at (120, 150). On the line it is 0 and falls to the right.
    const Case cases[] = {
        {"left", {60, 110}, false},
        {"right", {60, 90}, true},
        {"on the first segment counts as right", {60, 100}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Lay(c.pointed), 0);
        const std::vector<API_Element> curbs = Curbs();
        ASSERT_EQ(curbs.size(), 1u);
        std::vector<TQ_Coord3DLong> nodes = Nodes(curbs[0]);
        ASSERT_EQ(nodes.size(), 3u);
        const API_Coord first = c.reversed ? API_Coord{120, 150} : API_Coord{20, 100};
        const API_Coord last = c.reversed ? API_Coord{20, 100} : API_Coord{120, 150};
        EXPECT_NEAR(nodes.front().x, first.x, 1e-9);
        EXPECT_NEAR(nodes.front().y, first.y, 1e-9);
        EXPECT_NEAR(nodes.back().x, last.x, 1e-9);
        EXPECT_NEAR(nodes.back().y, last.y, 1e-9);
        // Worked heights are 107 at (20, 100), 117 at (120, 100) and 119.5 at (120, 150),
        // whichever way the path runs.
        for (const TQ_Coord3DLong& p : nodes) EXPECT_NEAR(p.z, PlaneZ(p.x, p.y), 1e-9);
        // The object stands at the path's first point on the terrain's level,
        // linked to the terrain.
        EXPECT_EQ(curbs[0].object.position.x, first.x);
        EXPECT_EQ(curbs[0].object.level, terrain.mesh.level);
        EXPECT_EQ(host.Models().Links().size(), 1u);
        GS::Array<API_Guid> all;
        all.Push(curbs[0].header.guid);
        // The next round again expects exactly one curb and one link, so both have to be gone by
        // then.
        ASSERT_EQ(HostDeleteElements(all), NoError);
    }
}

TEST_F(CurbClsTest, ACurbPartlyOffTheTerrainIsPlacedAndTheUserTold)
{
    // Over the terrain's eastern outline at x = 200: the nodes beyond it
    // take the height of the outline's nearest point.
    const API_Element line = Polyline({{150, 100}, {250, 100}});
    ExpectOk(kCurbSettingsDialogId);
    host.Input().QueuePoint({180, 110, 0});
    CurbCls curb;
    ASSERT_EQ(curb.CreateAlongPolyline(line, terrain), 0);
    const std::vector<API_Element> curbs = Curbs();
    ASSERT_EQ(curbs.size(), 1u);
    int off = 0;
    for (const TQ_Coord3DLong& p : Nodes(curbs[0])) {
        // The tolerance keeps a node lying on the outline itself from being counted as off the
        // terrain.
        const bool beyond = p.x > 200 + 1e-9;
        off += beyond ? 1 : 0;
        // Beyond the outline the expected height stays at 125, that of (200, 100); the plane
        // carried on to x = 250 would give 130.
        EXPECT_NEAR(p.z, PlaneZ(beyond ? 200 : p.x, p.y), 1e-9) << p.x;
    }
    // Without a node beyond the outline the clamped height would go untested.
    EXPECT_GT(off, 0);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    const sim::AlertRecord& alert = host.UI().Alerts()[0];
    EXPECT_EQ(alert.type, TQ_AlertWarning);
    EXPECT_EQ(alert.largeText, "Points off the terrain, given the height of its nearest edge: " +
                                   std::to_string(off));
}

TEST_F(CurbClsTest, PensAndResolutionReachTheirParameters)
{
    // Three different values, so that a pen or resolution written to the wrong parameter shows up.
    gAppData->curbSettings.curbPen = 12;
    gAppData->curbSettings.pen3D = 13;
    gAppData->curbSettings.resolution = 16;
    ASSERT_EQ(Lay({60, 110}), 0);
    const API_Element curb = Curbs().at(0);
    EXPECT_EQ(ParamNumber(curb, "pen_curb"), 12);
    EXPECT_EQ(ParamNumber(curb, "pen_3d"), 13);
    // The 3D pen goes to two places, the library parameter and the object's own pen; the
    // resolution likewise fills two parameters.
    EXPECT_EQ(curb.object.pen, 13);
    EXPECT_EQ(ParamNumber(curb, "iResolution"), 16);
    EXPECT_EQ(ParamNumber(curb, "resol_arco"), 16);
    EXPECT_EQ(GetElementInfoString(curb).ToUniString().ToUtf8(), "CURB");
}

TEST_F(CurbClsTest, CommandsThatEndEarlyOrFail)
{
    // A closed line is refused before the dialog.
    const API_Element closed = Polyline({{20, 100}, {120, 100}, {120, 150}, {20, 100}});
    CurbCls curb;
    EXPECT_EQ(curb.CreateAlongPolyline(closed, terrain), 45);
    // A cancelled side input ends the command; another input error is 35.
    const API_Element line = Polyline({{20, 100}, {120, 100}});
    // Cancelling answers 0 like a finished command, so callers can't tell the two apart by the
    // result.
    for (const auto& [error, result] : {std::pair{APIERR_CANCEL, 0}, {APIERR_GENERAL, 35}}) {
        ExpectOk(kCurbSettingsDialogId);
        host.Input().QueueError(error);
        CurbCls cancelled;
        EXPECT_EQ(cancelled.CreateAlongPolyline(line, terrain), result);
    }
    // A placement that fails inside the step used to be reported as done.
    // (The line is the first element created, the curb the second.)
    host.Failures().FailNthCall("HostCreateElement", 2, APIERR_GENERAL);
    EXPECT_EQ(Lay({60, 110}), 43);
    host.Failures().Reset();
    // So did a curb whose link to the terrain failed; it is taken back.
    host.Failures().FailNthCall("HostCreateSolidLink", 1, APIERR_GENERAL);
    EXPECT_EQ(Lay({60, 110}), 43);
    host.Failures().Reset();
    // Covers every attempt above: the refused line, both input errors and both failed placements.
    EXPECT_TRUE(Curbs().empty());
    // The flag has to be cleared on the failing paths as well as after a success.
    EXPECT_FALSE(gOwnElementCreation);
}

TEST_F(CurbClsTest, EditingTheHeightRewritesOnlyTheHeight)
{
    gAppData->curbSettings.name.AssignAnsi("CURB A");
    ASSERT_EQ(Lay({60, 110}), 0);
    gAppData->curbSettings.surfaceMaterial = 20;
    gAppData->curbSettings.name.AssignAnsi("CURB B");
    ASSERT_EQ(Lay({60, 90}), 0);
    std::vector<API_Element> curbs = Curbs();
    ASSERT_EQ(curbs.size(), 2u);
    TQ_List<API_Element> selected;
    for (const API_Element& e : curbs) selected.Insert(e, -1);
    host.UI().ExpectDialog(kCurbSettingsDialogId, [](sim::DialogDriver& d) {
        // The settings hold 20 by now, so a 6 in the dialog must have been read from the selected
        // curb.
        EXPECT_EQ(d.Value(ItemNamed(d, "material")), 6);  // the first curb's own material
        d.Type(ItemNamed(d, "height"), 0.35);
        d.Click(ItemNamed(d, "ok"));
    });
    CurbCls curb;
    ASSERT_EQ(curb.EditSelected(selected), 0);
    std::vector<double> materials;
    std::vector<std::string> names;
    for (const API_Element& e : Curbs()) {
        EXPECT_EQ(ParamNumber(e, "yGeom"), 0.35);
        EXPECT_EQ(ParamNumber(e, "xTopGeom"), 0.1);
        materials.push_back(ParamNumber(e, "material_surf"));
        names.push_back(GetElementInfoString(e).ToUniString().ToUtf8());
    }
    // The second curb keeping 20 shows that the 6 displayed in the dialog was not written to the
    // whole selection. The comparison is unsorted and relies on Curbs() returning the curbs in the
    // order they were laid.
    EXPECT_EQ(materials, (std::vector<double>{6, 20}));
    // The ID was not touched: each curb keeps its own.
    EXPECT_EQ(names, (std::vector<std::string>{"CURB A", "CURB B"}));
}

TEST_F(CurbClsTest, TheSideArrowFollowsTheCursor)
{
    for (const ArrowCase& c : kArrowCases) {
        SCOPED_TRACE(c.what);
        // The box is filled in even when the zoom is reported as unknown, so the command has to
        // heed the return value and not the box.
        host.Elements().SetZoomSource([&c](API_Box3D& box) {
            box = {-50, 0, 0, 350, 250, 0};
            return c.zoomKnown;
        });
        const API_Element line = Polyline({{20, 100}, {120, 100}, {120, 150}});
        ExpectOk(kCurbSettingsDialogId);
        host.Input().QueuePoint({60, c.cursorY, 0}, {{60, c.cursorY, 0}});
        // Rubber lines pile up over the rounds; remembering the count lets ExpectArrow see just
        // those drawn by this command.
        const size_t before = host.Input().RubberLines().size();
        CurbCls curb;
        ASSERT_EQ(curb.CreateAlongPolyline(line, terrain), 0);
        const std::vector<API_RubberLine>& all = host.Input().RubberLines();
        ExpectArrow({all.begin() + std::ptrdiff_t(before), all.end()}, c);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
