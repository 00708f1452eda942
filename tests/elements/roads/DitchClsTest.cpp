// Ditches on a tilted plane terrain, z = 100 + 0.1 x + 0.05 y, checked
// through the objects the host holds afterwards.

#include "elements/roads/DitchCls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "Model3D.h"
#include "SimAttributes.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/DitchSettingsDialog.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/CommandEntries.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

struct DitchObject {
    API_Element element;
    bool cut = false;
    std::vector<TQ_Coord3DLong> axis;  // in the plan
};

class DitchClsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        gAppData->ditchSettings.SetDefaults();
        std::memset(&noRoad, 0, sizeof noRoad);
    }

    // A ditch along the line from (20, 100) to (120, 100).
    Int32 Dig(const API_Element& road, bool withRoad, Int16 radio = 0)
    {
        const API_Element line = Polyline({{20, 100}, {120, 100}});
        ExpectChoiceOk(kDitchSettingsDialogId, radio);
        DitchCls ditch;
        return ditch.CreateAlongPolyline(line, terrain, road, withRoad);
    }

    static std::vector<DitchObject> Objects()
    {
        std::vector<DitchObject> objects;
        for (const API_Element& element : sitefixture::Tagged(TagKind::Ditch)) {
            DitchObject object;
            object.element = element;
            object.cut = ParamNumber(element, "onlyCut") != 0;
            object.axis = sitefixture::NodesInPlan<DitchLP>(element);
            objects.push_back(object);
        }
        return objects;
    }

    void RemoveAll()
    {
        GS::Array<API_Guid> all;
        for (const API_Element& e : ElementsOfType(API_ObjectID)) all.Push(e.header.guid);
        sitefixture::DeleteWithOperators(all);
    }

    API_Element noRoad;
};

TEST_F(DitchClsTest, SimpleDitchLiesAtTheLowerEdgeAndCutsTheTerrain)
{
    // 3.0 wide at the top, 1.0 deep: the edges lie 1.5 to each side of the
    // line (y 98.5 and 101.5), the lower one on this terrain is at 98.5.
    ASSERT_EQ(Dig(noRoad, false), 0);
    const std::vector<DitchObject> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    for (const DitchObject& object : objects) {
        SCOPED_TRACE(object.cut ? "cut" : "result");
        EXPECT_EQ(object.element.object.level, terrain.mesh.level - 1.0);
        ASSERT_EQ(object.axis.size(), 2u);
        EXPECT_NEAR(object.axis[0].x, 20, 1e-9);
        EXPECT_NEAR(object.axis[1].x, 120, 1e-9);
        for (const TQ_Coord3DLong& p : object.axis) {
            EXPECT_NEAR(p.y, 100, 1e-9);
            EXPECT_NEAR(p.z, PlaneZ(p.x, 98.5), 1e-9);
        }
        // A simple ditch's result object draws in the floor plan only.
        EXPECT_EQ(ParamNumber(object.element, "onlyFloorPlan"), object.cut ? 0 : 1);
    }
    // The cut object is the one the terrain subtracts.
    ASSERT_EQ(host.Models().Links().size(), 1u);
}

TEST_F(DitchClsTest, ALinedDitchIsDrawnIn3D)
{
    gAppData->ditchSettings.sizeA = 1;
    ASSERT_EQ(Dig(noRoad, false), 0);
    for (const DitchObject& object : Objects())
        EXPECT_EQ(ParamNumber(object.element, "onlyFloorPlan"), 0);
}

TEST_F(DitchClsTest, SideSignOfTheRoad)
{
    TQ_List<TQ_Coord3DLong> line;
    for (const TQ_Coord3DLong& p :
         {TQ_Coord3DLong{20, 100, 0, 0}, {70, 100, 0, 0}, {120, 100, 0, 0}})
        line.Insert(p, -1);
    struct Case {
        const char* what;
        API_Coord origin;
        bool mirrored;
        double sign;
    };
    const Case cases[] = {
        {"starts at the road", {20, 100}, false, 1},
        {"starts at a mirrored road", {20, 100}, true, -1},
        {"ends at the road", {120, 100}, false, -1},
        {"ends at a mirrored road", {120, 100}, true, 1},
        {"road left of the first segment", {30, 110}, false, -1},
        {"road right of the first segment", {30, 90}, false, 1},
        {"road left of the last segment", {110, 110}, false, -1},
        {"road on the line counts as right", {40, 100}, false, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DitchSideSign(c.origin, c.mirrored, line), c.sign) << c.what;
}

TEST_F(DitchClsTest, BesideTheRoadOrOnTheUsersPath)
{
    API_Element road = noRoad;
    road.object.position = {20, 100};
    gAppData->ditchSettings.ditchValue = 2.0;
    struct Case {
        const char* what;
        bool mirrored;
        Int16 radio;  // 7: "User defined path"
        double y;
        double zAt;  // y where the heights are measured
        Int16 stored;
    };
    const Case cases[] = {
        {"beside the road", false, 0, 103.5, 100, 1},
        {"beside a mirrored road", true, 0, 96.5, 100, 1},
        {"on the user's path", false, 7, 100, 98.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        road.object.mirrored = c.mirrored;
        gAppData->ditchSettings.ditchKind = 1;
        ASSERT_EQ(Dig(road, true, c.radio), 0);
        EXPECT_EQ(gAppData->ditchSettings.ditchKind, c.stored);
        for (const DitchObject& object : Objects()) {
            ASSERT_EQ(object.axis.size(), 2u);
            for (const TQ_Coord3DLong& p : object.axis) {
                EXPECT_NEAR(p.y, c.y, 1e-9);
                EXPECT_NEAR(p.z, PlaneZ(p.x, c.zAt), 1e-9);
            }
        }
        RemoveAll();
    }
}

TEST_F(DitchClsTest, ProfileExtent)
{
    host.Attrs().SetProfile(3, "Right only", {{APIProfile_Hatch, 0.5, -0.8, 2.0, 0.0}});
    host.Attrs().SetProfile(4, "Wide",
                            {{APIProfile_Hatch, -1.0, -0.5, 0.5, 0.0},
                             {2, -9, -9, 9, 9},
                             {APIProfile_Hatch, 0, -1.2, 1.4, 0}});
    host.Attrs().SetProfile(5, "Empty", {});
    struct Case {
        Int16 index;
        bool read;
        double left, right, lowest;
    };
    const Case cases[] = {
        {3, true, 0.0, 2.0, -0.8},
        {4, true, -1.0, 1.4, -1.2},
        {5, true, 0.0, 0.0, 0.0},
        {9, false, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        double left = 7, right = 7, lowest = 7;
        EXPECT_EQ(GetDitchProfileExtent(c.index, left, right, lowest), c.read);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
        EXPECT_EQ(lowest, c.lowest);
    }
    // A profile ditch takes its heights 1.0 and 1.4 to each side of the
    // line, from the profile's left and right x; the lower side is at 99.
    gAppData->ditchSettings.profileFromUI = 0;
    gAppData->ditchSettings.profileIndex = 4;
    ASSERT_EQ(Dig(noRoad, false), 0);
    for (const DitchObject& object : Objects())
        for (const TQ_Coord3DLong& p : object.axis) EXPECT_NEAR(p.z, PlaneZ(p.x, 99.0), 1e-9);
}

TEST_F(DitchClsTest, FailuresAnswerAndLeaveNothing)
{
    // A line leaving the terrain has no heights there: the ditch used to lie
    // at 0.
    const API_Element line = Polyline({{20, 100}, {260, 100}});
    ExpectOk(kDitchSettingsDialogId);
    DitchCls ditch;
    EXPECT_EQ(ditch.CreateAlongPolyline(line, terrain, noRoad, false), 26);
    // A failed result object used to leave its cut object cutting the
    // terrain, and a failed placement answered 0. (The line is the first
    // element created, the cut object the second.)
    for (int nth : {2, 3}) {
        SCOPED_TRACE(nth);
        host.Failures().FailNthCall("HostCreateElement", nth, APIERR_GENERAL);
        EXPECT_EQ(Dig(noRoad, false), 43);
        host.Failures().Reset();
    }
    const API_Element closed = Polyline({{20, 100}, {120, 100}, {120, 150}, {20, 100}});
    DitchCls refused;
    EXPECT_EQ(refused.CreateAlongPolyline(closed, terrain, noRoad, false), 45);
    EXPECT_TRUE(Objects().empty());
    EXPECT_TRUE(host.Models().Links().empty());
    EXPECT_FALSE(gOwnElementCreation);
}

TEST_F(DitchClsTest, EditingWritesOnlyFlaggedFieldsToBothObjects)
{
    gAppData->ditchSettings.name.AssignAnsi("DITCH A");
    ASSERT_EQ(Dig(noRoad, false), 0);
    gAppData->ditchSettings.surfaceMaterial = 40;
    gAppData->ditchSettings.name.AssignAnsi("DITCH B");
    ASSERT_EQ(Dig(noRoad, false), 0);
    TQ_List<API_Element> selected;
    for (const DitchObject& object : Objects())
        if (!object.cut) selected.Insert(object.element, -1);
    ASSERT_EQ(selected.Count(), 2);
    host.UI().ExpectDialog(kDitchSettingsDialogId, [](sim::DialogDriver& d) {
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "attached-to-road")));
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "top-width")));
        d.Type(ItemNamed(d, "depth"), 1.25);
        d.Pick(ItemNamed(d, "cut-material"), 12);
        d.Click(ItemNamed(d, "ok"));
    });
    DitchCls ditch;
    gSettingsMode = 3;
    ASSERT_EQ(ditch.EditSelected(selected), 0);
    std::vector<double> materials;
    std::vector<std::string> names;
    for (const DitchObject& object : Objects()) {
        EXPECT_EQ(ParamNumber(object.element, "yGeom"), 1.25);
        EXPECT_EQ(ParamNumber(object.element, "xTopGeom"), 3.0);
        EXPECT_EQ(ParamNumber(object.element, "material_cut"), 12.0);
        EXPECT_EQ(ParamNumber(object.element, "material_cut_surf"), 12.0);
        if (!object.cut) {
            materials.push_back(ParamNumber(object.element, "material_surf"));
            names.push_back(GetElementInfoString(object.element).ToUniString().ToUtf8());
        }
    }
    std::sort(materials.begin(), materials.end());
    EXPECT_EQ(materials, (std::vector<double>{6, 40}));
    // The ID was not touched: each ditch keeps its own.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DITCH A", "DITCH B"}));
}

// The user selects a ditch's cut object, which lies on the hidden operator
// layer, and a drawn line, and presses the Ditch button. The cut stands for
// its ditch only while the ditch's result object may be edited: on a locked
// layer the result is left as it is and a new ditch is laid along the line.
TEST_F(DitchClsTest, ACutObjectStandsForItsDitchOnlyWhileTheResultMayBeEdited)
{
    ASSERT_EQ(Dig(noRoad, false), 0);
    API_Element cut{}, result{};
    for (const DitchObject& object : Objects()) (object.cut ? cut : result) = object.element;
    ASSERT_TRUE(GetLayerFlagsByName(TQ_String("LV_Operators")).hidden);
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Locked");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    API_Element moved = result, mask;
    std::memset(&mask, 0, sizeof mask);
    moved.header.layer = layer.header.index;
    std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, API_LayerFlag_Locked));
    const double depth = ParamNumber(result, "yGeom");

    const API_Element line = Polyline({{20, 150}, {120, 150}});
    SelectElements({sitefixture::Reread(cut), line});
    ExpectChoiceOk(kDitchSettingsDialogId, 0);
    RunDitchCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_TRUE(host.UI().Alerts().empty());
    std::vector<double> lines;
    for (const DitchObject& object : Objects()) {
        lines.push_back(object.axis.front().y);
        EXPECT_EQ(ParamNumber(object.element, "yGeom"), depth);
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<double>{100, 100, 150, 150}));
    EXPECT_EQ(sitefixture::Reread(result).header.layer, layer.header.index);

    // Unlocked, the same selection edits the ditch the cut belongs to.
    ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, 0));
    SelectElements({sitefixture::Reread(cut), Polyline({{20, 50}, {120, 50}})});
    host.UI().ExpectDialog(kDitchSettingsDialogId, [depth](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "depth"), depth + 0.25);
        d.Click(ItemNamed(d, "ok"));
    });
    RunDitchCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    const std::vector<DitchObject> after = Objects();
    ASSERT_EQ(after.size(), 4u);
    for (const DitchObject& object : after)
        EXPECT_EQ(ParamNumber(object.element, "yGeom"),
                  object.axis.front().y == 100 ? depth + 0.25 : depth);
}

}  // namespace

}  // namespace LV_TEST_UNIT
