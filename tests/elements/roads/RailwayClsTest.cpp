// Railways laid on a tilted plane terrain, z = 100 + 0.1 x + 0.05 y, so that
// every height can be worked out by hand; checked through the objects the
// host holds afterwards.

#include "elements/roads/RailwayCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "APIParams.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "Model3D.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/RailwaySettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/CommandEntries.h"
#include "shell/Globals.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kCutExtension = 29,
    kLayer = 48,
    kTypeRight = 52,
    kTypeCentred = 53,
    kTypeLeft = 54,
};

struct RailwayObject {
    API_Element element;
    std::string operatorName;
    std::vector<API_Coord3D> left;  // road_SX, in the object's frame
    std::vector<API_Coord3D> right;
};

class RailwayClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        gAppData->railwaySettings.SetDefaults();
        gAppData->generalSettings.SetDefaults();
        gAppData->generalSettings.roadWidth = 4.0;
        HearContourUpdates();
    }

    void ExpectDialog(Int16 typeItem = 0) { ExpectChoiceOk(kRailwaySettingsDialogId, typeItem); }

    static std::vector<RailwayObject> Objects()
    {
        std::vector<RailwayObject> objects;
        for (const API_Element& element : sitefixture::Tagged(TagKind::Railway)) {
            RailwayObject object;
            object.element = element;
            sitefixture::ReadParams<RailwayLP>(element, [&](RailwayLP& view) {
                object.operatorName = sitefixture::OperatorName(view);
                sitefixture::ReadRoadEdges(view, object.left, object.right);
            });
            objects.push_back(object);
        }
        return objects;
    }

    static std::vector<API_Element> Results()
    {
        std::vector<API_Element> results;
        for (const RailwayObject& object : Objects())
            if (object.operatorName == "result") results.push_back(object.element);
        return results;
    }

    void RemoveAll()
    {
        GS::Array<API_Guid> all;
        for (const API_Element& e : ElementsOfType(API_ObjectID)) all.Push(e.header.guid);
        for (const API_Element& e : ElementsOfType(API_PolyLineID)) all.Push(e.header.guid);
        sitefixture::DeleteWithOperators(all);
    }

    // A railway along a straight line from (20, 100) to (120, 100).
    Int32 Lay(Int16 typeItem = 0)
    {
        const API_Element line = Polyline({{20, 100}, {120, 100}});
        ExpectDialog(typeItem);
        RailwayCls railway;
        return railway.CreateAlongPolyline(line, terrain);
    }
};

TEST_F(RailwayClsTest, AlignmentsWithWidthFour)
{
    // Edge A on the left of the drawing direction; the bed lies centred,
    // on the right or (any other value) on the left of the line.
    struct Case {
        const char* what;
        Int16 stored;
        Int16 clicked;
        double left, right;  // y of the edges
    };
    const Case cases[] = {
        {"centred", 2, kTypeCentred, 102, 98},
        {"on the right", 2, kTypeRight, 100, 96},
        {"on the left", 2, kTypeLeft, 104, 100},
        {"another value lies on the left", 7, 0, 104, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gAppData->generalSettings.railwayDialogChoice = c.stored;
        ASSERT_EQ(Lay(c.clicked), 0);
        const std::vector<RailwayObject> objects = Objects();
        ASSERT_EQ(objects.size(), 3u);
        const RailwayObject* result = nullptr;
        for (const RailwayObject& o : objects)
            if (o.operatorName == "result") result = &o;
        ASSERT_NE(result, nullptr);
        const API_Coord at = result->element.object.position;
        for (const auto& [edge, y] :
             {std::pair{&result->left, c.left}, {&result->right, c.right}}) {
            ASSERT_EQ(edge->size(), 9u);
            for (const API_Coord3D& p : *edge) {
                EXPECT_NEAR(p.y + at.y, y, 1e-9);
                EXPECT_NEAR(p.z, PlaneZ(p.x + at.x, p.y + at.y), 1e-9);
            }
        }
        // The left edge runs with the line, the right one back; the objects
        // stand at the left edge's first point.
        EXPECT_NEAR(result->left.front().x + at.x, 20, 1e-9);
        EXPECT_NEAR(result->right.front().x + at.x, 120, 1e-9);
        EXPECT_EQ(at.x, 20);
        EXPECT_EQ(at.y, c.left);
        RemoveAll();
    }
    EXPECT_EQ(contourUpdates.size(), 4u);
}

TEST_F(RailwayClsTest, ARailwayPartlyOffTheTerrainIsPlacedAndTheUserTold)
{
    // From x = 150 to 250 over the terrain's eastern outline at x = 200.
    const API_Element line = Polyline({{150, 100}, {250, 100}});
    ExpectDialog();
    RailwayCls railway;
    ASSERT_EQ(railway.CreateAlongPolyline(line, terrain), 0);
    const std::vector<API_Element> results = Results();
    ASSERT_EQ(results.size(), 1u);
    const API_Coord at = results[0].object.position;
    int off = 0;
    for (const RailwayObject& object : Objects()) {
        if (object.operatorName != "result") continue;
        for (const auto* edge : {&object.left, &object.right})
            for (const API_Coord3D& p : *edge) {
                const double x = p.x + at.x, y = p.y + at.y;
                // The point on the outline has the ground's height too;
                // those beyond it the height of the outline's nearest point.
                if (x > 200 + 1e-9) {
                    EXPECT_NEAR(p.z, PlaneZ(200, y), 1e-9) << x;
                    ++off;
                } else {
                    EXPECT_NEAR(p.z, PlaneZ(x, y), 1e-9) << x;
                }
            }
    }
    EXPECT_GT(off, 0);
    ASSERT_EQ(host.UI().Alerts().size(), 1u);
    const sim::AlertRecord& alert = host.UI().Alerts()[0];
    EXPECT_EQ(alert.type, TQ_AlertWarning);
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.largeText, "Points off the terrain, given the height of its nearest edge: " +
                                   std::to_string(off));
    EXPECT_EQ(alert.smallText, "");
}

TEST_F(RailwayClsTest, RefusalsAndCancel)
{
    // A closed line would meet itself in a degenerate outline.
    const API_Element closed = Polyline({{20, 100}, {120, 100}, {120, 150}, {20, 100}});
    RailwayCls railway;
    EXPECT_EQ(railway.CreateAlongPolyline(closed, terrain), 45);
    // A cancelled dialog places nothing and keeps the defaults.
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(kCutExtension, 9.0);
        d.Click(kCancel);
    });
    const API_Element open = Polyline({{20, 100}, {120, 100}});
    RailwayCls cancelled;
    EXPECT_EQ(cancelled.CreateAlongPolyline(open, terrain), 0);
    EXPECT_EQ(gAppData->railwaySettings.cutExtension, 2.0);
    EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
    EXPECT_EQ(contourUpdates.size(), 0u);
}

TEST_F(RailwayClsTest, FailedPlacementTakesBackWhatItPlaced)
{
    // The outline's temporary hatch is the first element created, the cut
    // object the second, the fill the third and the result the fourth.
    for (int nth : {3, 4}) {
        SCOPED_TRACE(nth);
        host.Failures().FailNthCall("HostCreateElement", nth, APIERR_GENERAL);
        EXPECT_EQ(Lay(), 43);
        host.Failures().Reset();
        EXPECT_TRUE(ElementsOfType(API_ObjectID).empty());
        EXPECT_TRUE(host.Models().Links().empty());
        EXPECT_FALSE(gOwnElementCreation);
    }
    EXPECT_EQ(contourUpdates.size(), 0u);
}

TEST_F(RailwayClsTest, DefaultsKeepTheirOwnGaugeAndTieDistance)
{
    // Confirming the defaults as they open used to write the greyed 0.1 and
    // 0.2 into the gauge and tie distance of every later railway.
    gAppData->railwaySettings.obstacleShow2D = 1;
    gAppData->railwaySettings.obstaclePen = 8;
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Click(kOk);
    });
    RailwayCls railway;
    railway.EditDefaultSettings();
    EXPECT_EQ(gAppData->railwaySettings.trackGauge, 1.435);
    EXPECT_EQ(gAppData->railwaySettings.tieDistance, 0.6);
    // The obstacle display goes to the other kinds.
    EXPECT_EQ(gAppData->roadSettings.obstacleShow2D, 1);
    EXPECT_EQ(gAppData->roadSettings.obstaclePen, 8);
}

TEST_F(RailwayClsTest, EditingWritesOnlyFlaggedFields)
{
    gAppData->railwaySettings.name.AssignAnsi("RAIL A");
    ASSERT_EQ(Lay(), 0);
    gAppData->railwaySettings.fillMaterial = 30;
    gAppData->railwaySettings.name.AssignAnsi("RAIL B");
    ASSERT_EQ(Lay(), 0);
    std::vector<API_Element> results = Results();
    ASSERT_EQ(results.size(), 2u);
    auto list = [&results] {
        TQ_List<API_Element> selected;
        for (const API_Element& e : results) selected.Insert(e, -1);
        return selected;
    };

    // Unchanged: nothing is rewritten (a rewrite would meet the failure).
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    ExpectDialog();
    RailwayCls unchanged;
    TQ_List<API_Element> selected = list();
    EXPECT_EQ(unchanged.EditSelected(selected), 0);
    host.Failures().Reset();

    // Only the cut extension and the layer: every object of both railways
    // takes them, each keeps its own fill material.
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Rails");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const Int32 rails = layer.header.index;
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [rails](sim::DialogDriver& d) {
        d.Type(kCutExtension, 3.5);
        d.Pick(kLayer, rails);
        d.Click(kOk);
    });
    RailwayCls railway;
    selected = list();
    ASSERT_EQ(railway.EditSelected(selected), 0);
    int results2 = 0;
    for (const RailwayObject& object : Objects()) {
        SCOPED_TRACE(object.operatorName);
        EXPECT_EQ(ParamNumber(object.element, "slope_depth_cut"), 3.5);
        if (object.operatorName == "result") {
            EXPECT_EQ(object.element.header.layer, rails);
            ++results2;
        }
    }
    EXPECT_EQ(results2, 2);
    std::vector<double> fills;
    std::vector<std::string> names;
    for (const API_Element& e : Results()) {
        fills.push_back(ParamNumber(e, "fill_material"));
        names.push_back(GetElementInfoString(e).ToUniString().ToUtf8());
    }
    std::sort(fills.begin(), fills.end());
    EXPECT_EQ(fills, (std::vector<double>{30, 78}));
    // The ID was not touched: each railway keeps its own.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"RAIL A", "RAIL B"}));
}

TEST_F(RailwayClsTest, RailwayFromAFillBetweenTwoPickedSides)
{
    API_Element fill;
    ASSERT_NO_FATAL_FAILURE(fill = Rectangle(20, 96, 120, 104));
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "width")));
        EXPECT_FALSE(d.Enabled(kTypeRight));
        EXPECT_EQ(d.Real(ItemNamed(d, "gauge")), 1.435);
        d.Click(kOk);
    });
    host.Input().QueuePoint({20, 100, 0});
    host.Input().QueuePoint({120, 100, 0});
    RailwayCls railway;
    ASSERT_EQ(railway.CreateFromFill(fill, terrain), 0);
    EXPECT_EQ(gAppData->railwaySettings.trackGauge, 1.435);
    std::vector<API_Element> results = Results();
    ASSERT_EQ(results.size(), 1u);
    for (const RailwayObject& object : Objects()) {
        if (object.operatorName != "result") continue;
        std::vector<double> ys;
        for (const auto* edge : {&object.left, &object.right}) {
            ASSERT_EQ(edge->size(), 9u);
            ys.push_back(edge->front().y + object.element.object.position.y);
        }
        std::sort(ys.begin(), ys.end());
        EXPECT_EQ(ys, (std::vector<double>{96, 104}));
    }
    EXPECT_EQ(contourUpdates.size(), 1u);
}

TEST_F(RailwayClsTest, TheButtonChoosesByTheSelection)
{
    // A fill and a line together: neither is laid, the defaults open.
    API_Element fill;
    ASSERT_NO_FATAL_FAILURE(fill = Rectangle(20, 96, 120, 104));
    const API_Element line = Polyline({{20, 100}, {120, 100}});
    SelectElements({fill, line, terrain});
    host.UI().ExpectDialog(kRailwaySettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_EQ(d.Text(ItemNamed(d, "mode-header")), "Default");
        d.Click(kOk);
    });
    RunRailwayCommand(*gAppData);
    EXPECT_TRUE(Objects().empty());

    // The line alone with the terrain: a railway along it.
    SelectElements({line, terrain});
    ExpectDialog();
    RunRailwayCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_EQ(Results().size(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
