// Gradient markers on plane terrains, so that every slope can be worked out
// by hand; checked through the markers the host holds afterwards.

#include "elements/roads/GradientCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SiteFixture.h"
#include "dialogs/settings/GradientSettingsDialog.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

// 5.710593137499643 degrees: a rise of 1.0 over 10.0 in the plan.
constexpr double kTenthInDegrees = 5.710593137499643;

class GradientClsTest : public HostTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(LoadAddonLibrary(host));
        gAppData->gradientSettings.SetDefaults();
        terrain = Plane(0, 0.1, 0.0);
    }
    void TearDown() override { gSettingsMode = 0; }

    // A tagged square terrain 200 x 200 at x0, z = 100 + a x + b y.
    static API_Element Plane(double x0, double a, double b)
    {
        MeshShape shape;
        auto z = [&](double x, double y) { return 100.0 + a * x + b * y; };
        shape.contours = {{{x0, 0, z(x0, 0)},
                           {x0 + 200, 0, z(x0 + 200, 0)},
                           {x0 + 200, 200, z(x0 + 200, 200)},
                           {x0, 200, z(x0, 200)}}};
        API_Element mesh = CreateMesh(shape);
        EXPECT_TRUE(sitefixture::TagAsTerrain(mesh));
        return mesh;
    }

    // New heights for every vertex of the mesh: z = 100 + a x.
    static void Reshape(API_Element& mesh, double a)
    {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(GetElementMemo(&memo, mesh), NoError);
        const Int32 n = Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.heights)) /
                              GSSize(sizeof(double)));
        for (Int32 i = 0; i < n; ++i) (*memo.heights)[i] = 100.0 + a * (*memo.coords)[i].x;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        ASSERT_EQ(HostChangeElement(&mesh, &mask, &memo, APIMemoMask_MeshData, true), NoError);
        DisposeElementMemo(memo);
    }

    Int32 Mark(const API_Element& on, std::vector<API_Coord> clicks, Int16 unit = 0)
    {
        host.UI().ExpectDialog(kGradientSettingsDialogId, [unit](sim::DialogDriver& d) {
            d.Select(ItemNamed(d, "unit"), Int16(unit + 1));
            d.Click(ItemNamed(d, "ok"));
        });
        for (const API_Coord& c : clicks) host.Input().QueuePoint({c.x, c.y, 0});
        GradientCls gradient;
        return gradient.CreateOnTerrain(on);
    }

    static std::vector<API_Element> Markers()
    {
        std::vector<API_Element> markers;
        for (const API_Element& element : ElementsOfType(API_ObjectID)) {
            ElementTag tag;
            if (tag.Read(TagKind::Gradient, element)) markers.push_back(element);
        }
        return markers;
    }

    API_Element terrain;
};

TEST_F(GradientClsTest, SlopeValues)
{
    EXPECT_DOUBLE_EQ(GradientSlope({0, 0}, 1.0, {10, 0}, 2.0, 0), kTenthInDegrees);
    EXPECT_DOUBLE_EQ(GradientSlope({0, 0}, 1.0, {6, 8}, 2.0, 1), 10.0);
    EXPECT_DOUBLE_EQ(GradientSlope({0, 0}, 2.0, {10, 0}, 1.0, 0), -kTenthInDegrees);
    EXPECT_DOUBLE_EQ(GradientSlope({0, 0}, 2.0, {0, 10}, 1.0, 5), -10.0);

    // On the terrain: 10 m east rises 1.0 m; the marker stands at the first
    // point with the direction to the second.
    struct Case {
        Int16 unit;
        API_Coord first, second;
        double slope;
    };
    const Case cases[] = {
        {0, {20, 100}, {30, 100}, kTenthInDegrees},
        {1, {20, 100}, {30, 100}, 10.0},
        {0, {30, 100}, {20, 100}, -kTenthInDegrees},
        {1, {50, 50}, {50, 60}, 0.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Mark(terrain, {c.first, c.second}, c.unit), 0);
        const API_Element marker = Markers().back();
        EXPECT_EQ(marker.object.position.x, c.first.x);
        EXPECT_EQ(marker.object.position.y, c.first.y);
        EXPECT_NEAR(ParamNumber(marker, "lv_slope"), c.slope, 1e-12);
        EXPECT_EQ(ParamNumber(marker, "lv_direction_X"), c.second.x - c.first.x);
        EXPECT_EQ(ParamNumber(marker, "lv_direction_Y"), c.second.y - c.first.y);
        EXPECT_EQ(ParamNumber(marker, "lv_text_formatUnit"), c.unit);
        // The next marker's dialog starts from this one.
        EXPECT_NEAR(gAppData->gradientSettings.slope, c.slope, 1e-12);
    }
    EXPECT_EQ(host.Models().Links().size(), 4u);
}

TEST_F(GradientClsTest, ASecondClickOnTheFirstPointIsAskedAgain)
{
    // It used to divide by zero and write an endless slope.
    ASSERT_EQ(Mark(terrain, {{20, 100}, {20, 100}, {30, 100}}), 0);
    EXPECT_NEAR(ParamNumber(Markers().at(0), "lv_slope"), kTenthInDegrees, 1e-12);
}

TEST_F(GradientClsTest, FailuresAnswer)
{
    // Cancelled or failed point input.
    for (const auto& [error, result] : {std::pair{APIERR_CANCEL, 0}, {APIERR_GENERAL, 35}}) {
        host.UI().ExpectDialog(kGradientSettingsDialogId,
                               [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
        host.Input().QueuePoint({20, 100, 0});
        host.Input().QueueError(error);
        GradientCls gradient;
        EXPECT_EQ(gradient.CreateOnTerrain(terrain), result);
    }
    // A point off the terrain has no height.
    EXPECT_EQ(Mark(terrain, {{20, 100}, {260, 100}}), 26);
    // A marker that cannot be placed used to be reported as done.
    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    EXPECT_EQ(Mark(terrain, {{20, 100}, {30, 100}}), 43);
    host.Failures().Reset();
    // Nor one that cannot be linked to its terrain.
    host.Failures().FailNthCall("HostCreateSolidLink", 1, APIERR_GENERAL);
    EXPECT_EQ(Mark(terrain, {{20, 100}, {30, 100}}), 43);
    host.Failures().Reset();
    EXPECT_TRUE(Markers().empty());
    EXPECT_FALSE(gOwnElementCreation);

    // Without its library part nothing can be placed: the user is told
    // before anything is asked, and the command fails.
    host.Libs().SetLoaded({});
    gGradientLibPartIndex = -1;
    host.UI().QueueFolderCancel();
    GradientCls missing;
    EXPECT_EQ(missing.CreateOnTerrain(terrain), 43);
}

TEST_F(GradientClsTest, MarkersFollowTheirOwnTerrain)
{
    // A flat terrain over the tilted one's eastern half: its marker stands
    // on both, so only its own terrain can leave it level.
    API_Element other = Plane(100, 0.0, 0.0);
    ASSERT_EQ(Mark(terrain, {{20, 100}, {30, 100}}), 0);
    ASSERT_EQ(Mark(other, {{120, 100}, {130, 100}}), 0);
    std::vector<API_Element> markers = Markers();
    ASSERT_EQ(markers.size(), 2u);

    // The first terrain tilts twice as steeply: only its marker measures
    // anew, on it, and keeps its place, direction and look. Every marker
    // used to be measured on the first changed mesh.
    Reshape(terrain, 0.2);
    TQ_List<API_Elem_Head> heads;
    heads.Insert(terrain.header, -1);
    EXPECT_TRUE(RefreshGradientsOnElementEvent(nullptr, &heads));
    markers = Markers();
    EXPECT_NEAR(ParamNumber(markers[0], "lv_slope"), std::atan(0.2) * 180 / std::acos(-1.0), 1e-9);
    EXPECT_EQ(ParamNumber(markers[0], "lv_direction_X"), 10);
    EXPECT_EQ(ParamNumber(markers[0], "lv_text_color"), 5);
    EXPECT_EQ(markers[0].object.position.x, 20);
    EXPECT_EQ(ParamNumber(markers[1], "lv_slope"), 0);

    // A moved marker measures where it stands, on its own terrain.
    API_Element moved = markers[1];
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    mask.object.position.x = 1;
    moved.object.position.x = 150;
    // Moved elsewhere over both terrains, it is still measured on its own
    // flat one.
    ASSERT_EQ(HostChangeElement(&moved, &mask, nullptr, 0, true), NoError);
    heads.Clear();
    heads.Insert(moved.header, -1);
    EXPECT_TRUE(RefreshGradientsOnElementEvent(nullptr, &heads));
    EXPECT_EQ(ParamNumber(Markers()[1], "lv_slope"), 0);
}

TEST_F(GradientClsTest, EditingMeasuresEachMarkerAlongItsOwnDirection)
{
    gAppData->gradientSettings.name.AssignAnsi("SLOPE A");
    ASSERT_EQ(Mark(terrain, {{20, 100}, {30, 100}}), 0);  // east: rising
    gAppData->gradientSettings.name.AssignAnsi("SLOPE B");
    ASSERT_EQ(Mark(terrain, {{60, 100}, {60, 110}}), 0);  // north: level
    TQ_List<API_Element> selected;
    for (const API_Element& e : Markers()) selected.Insert(e, -1);
    host.UI().ExpectDialog(kGradientSettingsDialogId, [](sim::DialogDriver& d) {
        d.Select(ItemNamed(d, "unit"), 2);  // percentage
        d.Click(ItemNamed(d, "ok"));
    });
    GradientCls gradient;
    ASSERT_EQ(gradient.EditSelected(selected, terrain), 0);
    const std::vector<API_Element> markers = Markers();
    EXPECT_NEAR(ParamNumber(markers[0], "lv_slope"), 10.0, 1e-9);
    EXPECT_NEAR(ParamNumber(markers[1], "lv_slope"), 0.0, 1e-9);
    EXPECT_EQ(ParamNumber(markers[1], "lv_direction_Y"), 10);
    EXPECT_EQ(ParamNumber(markers[1], "lv_text_formatUnit"), 1);
    // The ID was not touched: each marker keeps its own.
    EXPECT_EQ(GetElementInfoString(markers[0]).ToUniString().ToUtf8(), "SLOPE A");
    EXPECT_EQ(GetElementInfoString(markers[1]).ToUniString().ToUtf8(), "SLOPE B");

    // Without a readable terrain nothing is measured or written.
    API_Element untagged = terrain;
    ASSERT_EQ(HostClearElementUserData(&untagged.header), NoError);
    GradientCls blind;
    blind.changeFlags[5] = 1;
    TQ_List<API_Element> one;
    one.Insert(markers[0], -1);
    EXPECT_FALSE(RegenerateGradientObjects(blind, one, untagged));
}

}  // namespace

}  // namespace LV_TEST_UNIT
