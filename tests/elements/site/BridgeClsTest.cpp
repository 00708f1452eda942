// Bridges laid along polylines on a tilted plane terrain, z = 100 + 0.1 x +
// 0.05 y, checked through the objects and links the host holds afterwards.

#include "elements/site/BridgeCls.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "dialogs/settings/BridgeSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/UpdateAll.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

// Lays, edits, updates and regenerates bridges against a simulated host, then reads the stored
// objects back to check their paths, parameters and links. A typical test scripts the settings
// dialog first and then calls BridgeCls, because the dialog opens inside that call; Lay bundles
// the two steps. Results are fetched afresh through Bridges and Path, as element copies taken
// before a change would be stale. The tests share the global bridge settings, which SetUp resets,
// and the fixture's terrain, whose plane gives the expected height at a point.
class BridgeClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base SetUp returns from that function alone; the macro returns
        // from this one too, before gAppData is used.
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        // Confirming the default settings dialog changes this global object, so without the reset
        // one test's width could become another's starting value.
        gAppData->bridgeSettings.SetDefaults();
    }

    Int32 Lay(const API_Element& line, const char* name, double width = 6.0,
              bool doubleTrack = false)
    {
        // The script has to be queued before CreateAlongPolyline runs, since that call opens the
        // dialog and takes the ID and width from it.
        ExpectOk(kBridgeSettingsDialogId, [=](sim::DialogDriver& d) {
            d.Type(ItemNamed(d, "id"), name);
            d.Type(ItemNamed(d, "width"), width);
            if (doubleTrack) d.Check(ItemNamed(d, "double-track"), true);
        });
        BridgeCls bridge;
        // The result is an error code with 0 for success, so callers compare it with 0 and then
        // look at the host's objects.
        return bridge.CreateAlongPolyline(line.header, terrain);
    }

    static std::vector<API_Element> Bridges() { return sitefixture::OfPart("LV_BRIDGE"); }

    static std::vector<TQ_Coord3DLong> Path(const API_Element& bridge)
    {
        return sitefixture::BasePerimeter<BridgeLP>(bridge);
    }

    bool Linked(const API_Element& object)
    {
        // True if the terrain's guid is among those linked to the object; other links do not
        // disturb the answer.
        const std::vector<API_Guid> linked = sitefixture::LinkedTo(object.header.guid);
        return std::find(linked.begin(), linked.end(), terrain.header.guid) != linked.end();
    }
};

TEST_F(BridgeClsTest, ThePathKeepsItsArcsAndTakesTheTerrainsHeights)
{
    // The half circle from (20, 100) to (120, 100) through its middle point.
    const API_Element line = Polyline({{20, 100}, {120, 100}, {150, 130}}, {{1, std::acos(-1.0)}});
    ASSERT_EQ(Lay(line, "ARCH", 6.0, true), 0);
    const std::vector<API_Element> bridges = Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    const API_Element& bridge = bridges[0];
    EXPECT_EQ(bridge.object.position.x, 20.0);
    EXPECT_EQ(bridge.object.position.y, 100.0);
    const std::vector<TQ_Coord3DLong> path = Path(bridge);
    // Three corners give four path points, because the arc contributes its middle point, the one
    // tagged 2 at index 1.
    ASSERT_EQ(path.size(), 4u);
    const Int32 tags[] = {0, 2, 0, 0};
    for (size_t i = 0; i < path.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(path[i].tag, tags[i]);
        // Path x and y are offsets from the object's position, while z is the absolute terrain
        // height. The last point, offset (130, 30), lies at (150, 130), so its z is 100 + 15 + 6.5
        // = 121.5.
        const double x = path[i].x + 20.0, y = path[i].y + 100.0;
        EXPECT_NEAR(path[i].z, PlaneZ(x, y), 1e-6);
    }
    EXPECT_EQ(path[0].x, 0.0);
    EXPECT_EQ(path[0].y, 0.0);
    EXPECT_NEAR(path[1].x, 50.0, 1e-9);
    // The middle of the half circle is one radius, 50 m, from the chord. The absolute value
    // accepts either side, and the height check above follows whichever y was stored.
    EXPECT_NEAR(std::fabs(path[1].y), 50.0, 1e-9);
    EXPECT_EQ(path[3].x, 130.0);
    EXPECT_EQ(ParamNumber(bridge, "num_track"), 2.0);
    // The terrain reference is checked in the element tag below, as a guid; this parameter stays
    // 0.
    EXPECT_EQ(ParamNumber(bridge, "IDterrain"), 0.0);
    EXPECT_EQ(GetElementInfoString(bridge).ToUniString().ToUtf8(), "ARCH");
    ElementTag tag;
    ASSERT_TRUE(tag.Read(TagKind::Bridge, bridge));
    EXPECT_EQ(GuidFromTQString(tag.terrainRef), terrain.header.guid);
    EXPECT_TRUE(Linked(bridge));
}

TEST_F(BridgeClsTest, AnEndOffTheTerrainIsPlacedAndTheUserTold)
{
    // From x = 150 over the terrain's eastern outline at x = 200 to 250.
    const API_Element line = Polyline({{150, 100}, {200, 100}, {250, 100}});
    // Points beyond the outline do not make the call fail: it still returns 0 and reports them
    // through an alert.
    ASSERT_EQ(Lay(line, "OVER"), 0);
    const std::vector<API_Element> bridges = Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    const std::vector<TQ_Coord3DLong> path = Path(bridges[0]);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[0].z, PlaneZ(150, 100), 1e-6);
    // On the outline: the ground's height.
    EXPECT_NEAR(path[1].z, PlaneZ(200, 100), 1e-6);
    // Beyond it: the height of the outline's nearest point.
    EXPECT_NEAR(path[2].z, PlaneZ(200, 100), 1e-6);
    // One alert with a count of 1: the point exactly on the outline at x = 200 is not counted as
    // off the terrain, only the one at x = 250.
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].type, TQ_AlertWarning);
    EXPECT_EQ(host.UI().Alerts()[0].title, "");
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Points off the terrain, given the height of its nearest edge: 1");
}

TEST_F(BridgeClsTest, AClosedLineIsRefusedBeforeTheDialog)
{
    // The last corner repeats the first, which makes the line closed. No dialog is scripted, as
    // the refusal has to come before one would open.
    const API_Element line = Polyline({{20, 20}, {80, 20}, {80, 80}, {20, 20}});
    BridgeCls bridge;
    EXPECT_EQ(bridge.CreateAlongPolyline(line.header, terrain), TQ_ErrPolygonNotOpen);
    EXPECT_TRUE(Bridges().empty());
}

TEST_F(BridgeClsTest, EditingWritesOnlyWhatChangedAndKeepsEachName)
{
    ASSERT_EQ(Lay(Polyline({{20, 20}, {80, 20}}), "NORTH", 6.0), 0);
    ASSERT_EQ(Lay(Polyline({{20, 60}, {80, 60}}), "SOUTH", 9.0), 0);
    struct Case {
        const char* what;
        const char* box;  // turned off
        const char* name;
        const char* names[2];
    };
    const Case cases[] = {
        {"the left railing only", "left-railing", nullptr, {"NORTH", "SOUTH"}},
        {"a new name", nullptr, "BOTH", {"BOTH", "BOTH"}},
    };
    // The cases build on each other: the railing turned off in the first round is still off in the
    // second, so both rounds expect 0 for it, and the first leaves the names alone, so the dialog
    // shows NORTH again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.UI().ExpectDialog(kBridgeSettingsDialogId, [&c](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "id")), "NORTH");  // the first bridge's
            if (c.box != nullptr) d.Check(ItemNamed(d, c.box), false);
            if (c.name != nullptr) d.Type(ItemNamed(d, "id"), c.name);
            d.Click(ItemNamed(d, "ok"));
        });
        TQ_List<API_Element> selected;
        // The bridges are read again each round so that the selection holds what the previous
        // round wrote.
        for (const API_Element& e : Bridges()) selected.Insert(e, -1);
        BridgeCls bridge;
        ASSERT_EQ(bridge.EditSelected(selected), 0);
        const std::vector<API_Element> bridges = Bridges();
        ASSERT_EQ(bridges.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(GetElementInfoString(bridges[i]).ToUniString().ToUtf8(), c.names[i]);
            EXPECT_EQ(ParamNumber(bridges[i], "bRailingOnLeft"), 0.0);
        }
        // Each keeps its own width.
        EXPECT_EQ(ParamNumber(bridges[0], "roadWidth"), 6.0);
        // The widths were laid as 6 and 9 and the dialog's width is not touched. Writing every
        // dialog value to both bridges would make them equal.
        EXPECT_EQ(ParamNumber(bridges[1], "roadWidth"), 9.0);
    }
}

TEST_F(BridgeClsTest, RegenerationTakesTheHeightsWhereTheBridgeLiesNow)
{
    ASSERT_EQ(Lay(Polyline({{20, 20}, {80, 50}}), "B"), 0);
    API_Element moved = Bridges()[0];
    // Only the position moves; the path's stored offset of (60, 30) to its end stays, so that end
    // now lies at (120, 150).
    moved.object.position = {60, 120};
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Set bits in the mask select the fields to change. With the rest zero, the host takes over
    // the position and leaves the other fields.
    std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    moved = Bridges()[0];

    // A failure after the path was read leaves the bridge as it was and
    // linked.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    BridgeCls failing;
    EXPECT_FALSE(RegenerateBridgeObject(failing, moved));
    EXPECT_TRUE(Linked(Bridges()[0]));
    // The old height, 100 + 8 + 2.5 = 110.5 at (80, 50), shows that the failed attempt wrote no
    // new path.
    EXPECT_NEAR(Path(Bridges()[0])[1].z, PlaneZ(80, 50), 1e-6);

    BridgeCls bridge;
    // The injected failure is spent on the first call, so this second attempt goes through without
    // a reset. The function returns true for success, unlike the calls that return 0.
    ASSERT_TRUE(RegenerateBridgeObject(bridge, moved));
    const std::vector<TQ_Coord3DLong> path = Path(Bridges()[0]);
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[1].x, 60.0);
    EXPECT_EQ(path[1].y, 30.0);
    EXPECT_NEAR(path[0].z, PlaneZ(60, 120), 1e-6);
    // At the moved end (120, 150) the plane gives 100 + 12 + 7.5 = 119.5.
    EXPECT_NEAR(path[1].z, PlaneZ(120, 150), 1e-6);
    EXPECT_TRUE(Linked(Bridges()[0]));
}

TEST_F(BridgeClsTest, AnUpdateCountsTheEndsOffTheTerrainAndKeepsTheOutlinesHeight)
{
    ASSERT_EQ(Lay(Polyline({{100, 100}, {150, 100}, {180, 100}}), "OVER"), 0);
    // Moved 50 m east: its middle point on the eastern outline at x = 200,
    // its end beyond it.
    API_Element moved = Bridges()[0];
    // The path's x values 100, 150 and 180 become 150, 200 and 230: inside, on the outline and
    // beyond it.
    moved.object.position.x += 50.0;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    SelectElements({Bridges()[0]});
    // Clearing the alerts first makes the count below stand for the update alone.
    host.UI().ClearAlerts();
    UpdateAllElements(*gAppData);

    const std::vector<TQ_Coord3DLong> path = Path(Bridges()[0]);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_NEAR(path[0].z, PlaneZ(150, 100), 1e-6);
    EXPECT_NEAR(path[1].z, PlaneZ(200, 100), 1e-6);
    // The end at x = 230 takes the height of the outline's nearest point, (200, 100): 100 + 20 + 5
    // = 125.
    EXPECT_NEAR(path[2].z, PlaneZ(200, 100), 1e-6);
    EXPECT_TRUE(Linked(Bridges()[0]));
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    EXPECT_EQ(host.UI().Alerts()[0].largeText,
              "Points off the terrain, given the height of its nearest edge: 1");
}

TEST_F(BridgeClsTest, TheDefaultsTakeWhatTheDialogConfirms)
{
    // Cancel has to come first: it expects the untouched 6.0, and the confirmed round leaves 12.5
    // in the shared settings.
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.UI().ExpectDialog(kBridgeSettingsDialogId, [confirm](sim::DialogDriver& d) {
            EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
            d.Type(ItemNamed(d, "width"), 12.5);
            d.Click(ItemNamed(d, confirm ? "ok" : "cancel"));
        });
        BridgeCls bridge;
        bridge.EditDefaultSettings();
        EXPECT_EQ(gAppData->bridgeSettings.roadWidth, confirm ? 12.5 : 6.0);
    }
}

TEST_F(BridgeClsTest, EditingAndUpdatingFromThe3DWindowComeBackToIt)
{
    ASSERT_EQ(Lay(Polyline({{20, 20}, {80, 50}}), "B"), 0);
    // Rebuilds of the 3D window are counted by the command lines the simulated host logs.
    const auto rebuilds = [this] { return CountLogLines(host, "HostAutomate RBLD"); };
    for (const WindowEdit& c : kWindowEdits) {
        SCOPED_TRACE(c.what);
        StartEditFrom3DWindow(c, kBridgeSettingsDialogId,
                              [](sim::DialogDriver& d) { d.Type(ItemNamed(d, "id"), "RENAMED"); });
        // Counted after the edit is set up, so that rebuilds caused by the preparation do not
        // enter the difference.
        const size_t before = rebuilds();
        TQ_List<API_Element> selected;
        selected.Insert(Bridges()[0], -1);
        BridgeCls bridge;
        EXPECT_EQ(bridge.EditSelected(selected), c.failRead ? TQ_ErrObject : 0);
        // The injected read failure must be gone before the checks below read the elements
        // themselves.
        host.Failures().Reset();
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        // A successful edit rebuilds the 3D window once; a failed read returns to that window
        // without a rebuild.
        EXPECT_EQ(rebuilds(), before + (c.failRead ? 0 : 1));
        // The first, confirmed, edit's name stays.
        EXPECT_EQ(GetElementInfoString(Bridges()[0]).ToUniString().ToUtf8(), "RENAMED");
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
