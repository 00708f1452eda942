// Plateaus placed from a fill on a tilted plane terrain, z = 100 + 0.1 x +
// 0.05 y, checked through the objects and links the host holds afterwards.

#include "elements/site/DiggingCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"
#include "terrain/LayerHelpers.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double kPi = 3.141592653589793;

using sitefixture::PlaneZ;

// The tests place plateaus from fills, then edit or regenerate them and read the outcome back from
// the host: the objects' parameters, their links to the terrain, the terrain's skirt and surface,
// and the contour updates heard. A placed plateau consists of three tagged objects, named by their
// operators cut, fill and result. The dialog answers and slope line points must be queued before
// the command that consumes them.
class DiggingClsTest : public SiteFixture {
protected:
    // The digging settings are global and a confirmed dialog overwrites them, so they are reset
    // here to keep one test's level or slope out of the next. The base set-up comes first and
    // stops the test if it fails.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SiteFixture::SetUp());
        gAppData->diggingSettings.SetDefaults();
        HearContourUpdates();
    }

    // The sloping box is only ever ticked, never cleared. A plain plateau therefore relies on the
    // stored settings being plain already, which is why the tests that place both kinds place the
    // plain one first.
    void ExpectDialog(bool sloping, double level)
    {
        ExpectOk(kPlateauSettingsDialogId, [sloping, level](sim::DialogDriver& d) {
            if (sloping) d.Check(ItemNamed(d, "sloping"), true);
            d.Type(ItemNamed(d, "level"), level);
        });
    }
    // Returns the objects of every plateau in the host, three for each, so tests that count them
    // must allow for plateaus placed earlier.
    static std::vector<API_Element> Plateaus() { return sitefixture::Tagged(TagKind::Digging); }
    // The name is copied out inside the callback, while the parameter view is open. It stays empty
    // if the callback is not run.
    static std::string OperatorOf(const API_Element& element)
    {
        std::string name;
        sitefixture::ReadParams<DiggingLP>(
            element, [&](DiggingLP& view) { name = sitefixture::OperatorName(view); });
        return name;
    }
    static std::vector<TQ_Coord3DLong> Outline(const API_Element& element)
    {
        return sitefixture::BasePerimeter<DiggingLP>(element);
    }
};

TEST(DirectionAngleTest, QuadrantsAxesAndTolerance)
{
    struct Case {
        API_Coord to;
        double angle;
    };
    // The tolerance of 1e-7 decides the near-axis cases. (1e-8, 1e-8) counts as no distance and
    // gives 0, and (1e-8, -3) counts as straight down: left alone it would be off by about 3e-9,
    // far more than the check allows. (5, -1e-12) must stay just under a full turn, by 1e-12 / 5 =
    // 2e-13, and not drop to 0.
    const Case cases[] = {
        {{0, 5}, kPi / 2},
        {{0, -5}, 3 * kPi / 2},
        {{0, 0}, 0.0},
        {{1e-8, 1e-8}, 0.0},
        {{5, 0}, 0.0},
        {{-5, 0}, kPi},
        {{1, 1}, kPi / 4},
        {{-1, 1}, 3 * kPi / 4},
        {{-1, -1}, 5 * kPi / 4},
        {{1, -1}, 7 * kPi / 4},
        {{1e-8, -3}, 3 * kPi / 2},
        {{5, -1e-12}, 2 * kPi - 2e-13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.to.x) + " " + std::to_string(c.to.y));
        const double angle = DirectionAngle({10, 20}, {10 + c.to.x, 20 + c.to.y}, 1e-7);
        EXPECT_NEAR(angle, c.angle, 1e-12);
        EXPECT_GE(angle, 0.0);
        // The strict bound is needed beside the near check, which would accept exactly 2 * kPi for
        // the last case.
        EXPECT_LT(angle, 2 * kPi);
    }
}

TEST_F(DiggingClsTest, PlainAndSlopedPlateausWriteTheirOwnParameters)
{
    const std::vector<API_Coord> corners{{40, 40}, {90, 40}, {90, 80}, {40, 80}};
    // Plain comes first because the sloped round leaves the sloped setting on.
    for (const bool sloped : {false, true}) {
        SCOPED_TRACE(sloped ? "sloped" : "plain");
        const API_Element fill = Fill(corners);
        ExpectDialog(sloped, 104.0);
        // The slope line from (50, 50) straight up the y axis.
        if (sloped) {
            // The order of the two points matters: the first becomes the origin of the slope and
            // the second only gives the direction, here kPi / 2.
            host.Input().QueuePoint({50, 50, 0});
            host.Input().QueuePoint({50, 70, 0});
        }
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(fill, terrain), 0);
        EXPECT_EQ(gAppData->diggingSettings.sloped, sloped ? 1 : 0);
        EXPECT_EQ(gAppData->diggingSettings.level, 104.0);

        const std::vector<API_Element> objects = Plateaus();
        ASSERT_EQ(objects.size(), 3u);
        std::vector<std::string> operators;
        for (const API_Element& object : objects) {
            operators.push_back(OperatorOf(object));
            EXPECT_EQ(object.object.libPartIndex,
                      sloped ? gSlopedPlateauLibPartIndex : gPlateauLibPartIndex);
            EXPECT_EQ(object.object.position.x, 40.0);
            EXPECT_EQ(object.object.position.y, 40.0);
            EXPECT_EQ(ParamNumber(object, "livello"), 104.0);
            // The dialog script types only the level, so this angle of 60 degrees, like the slope
            // of 5 degrees below, comes from the defaults.
            EXPECT_NEAR(ParamNumber(object, "slope_angle_cut"), kPi / 3, 1e-12);
            EXPECT_EQ(ParamNumber(object, "IDterrain"), 0);
            EXPECT_EQ(ParamNumber(object, "IDresult"), 0);
            // The outline relative to the first corner, with the terrain's
            // heights and without the closing corner.
            const std::vector<TQ_Coord3DLong> outline = Outline(object);
            ASSERT_EQ(outline.size(), 4u);
            // x and y are relative to the object's position but z is not: the corner stored as
            // (50, 0) is (90, 40) on the terrain, with z = 100 + 9 + 2 = 111.
            for (const TQ_Coord3DLong& p : outline) {
                const double x = p.x + 40, y = p.y + 40;
                EXPECT_NEAR(p.z, PlaneZ(x, y), 1e-9);
            }
            EXPECT_EQ(outline[0].x, 0.0);
            EXPECT_EQ(outline[0].y, 0.0);
            if (sloped) {
                EXPECT_NEAR(ParamNumber(object, "slope_direction"), kPi / 2, 1e-12);
                // The slope origin is stored relative to the object as well: 50 - 40 = 10.
                EXPECT_EQ(ParamNumber(object, "X_origo"), 10.0);
                EXPECT_EQ(ParamNumber(object, "Y_origo"), 10.0);
                EXPECT_NEAR(ParamNumber(object, "slope"), 5 * kPi / 180, 1e-12);
            }
        }
        // This order is also what lets objects[0] and objects[1] stand for the cut and the fill in
        // the link checks. The result object has no link of its own.
        EXPECT_EQ(operators, (std::vector<std::string>{"cut", "fill", "result"}));
        // The cut link before the fill link, both on the terrain.
        const std::vector<sim::Model3D::Link> links = host.Models().Links();
        ASSERT_EQ(links.size(), 2u);
        EXPECT_EQ(links[0].operatorGuid, objects[0].header.guid);
        EXPECT_EQ(links[0].operation, APISolid_Substract);
        EXPECT_EQ(links[1].operatorGuid, objects[1].header.guid);
        EXPECT_EQ(links[1].operation, APISolid_Add);
        for (const auto& link : links) EXPECT_EQ(link.target, terrain.header.guid);
        // One placement reports one contour update, although it creates three objects and two
        // links. The list is cleared so that the second round counts from zero.
        EXPECT_EQ(contourUpdates.size(), 1u);
        contourUpdates.clear();

        // The next round expects exactly three objects and two links, so everything from this one
        // is removed, the fill included.
        GS::Array<API_Guid> all;
        for (const API_Element& object : objects) all.Push(object.header.guid);
        all.Push(fill.header.guid);
        ASSERT_NO_FATAL_FAILURE(sitefixture::DeleteWithOperators(all));
    }
}

TEST_F(DiggingClsTest, OnlyADeepPlateauLowersTheSkirt)
{
    struct Case {
        double level;
        double skirtBefore;
        double skirtAfter;
    };
    // The skirt ends at the lower of the two values. -5 is below -2 and pulls it down, while -1 is
    // negative but still above -2 and leaves it alone.
    const Case cases[] = {{-5.0, -2.0, -5.0}, {5.0, -2.0, -2.0}, {-1.0, -2.0, -2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        API_Element values = terrain;
        values.mesh.skirtLevel = c.skirtBefore;
        // In the mask a zeroed field is left untouched and a field filled with 0xFF is written, so
        // only the skirt changes and the other values in the copy are ignored.
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
        GS::Array<API_Guid> one;
        one.Push(terrain.header.guid);
        ASSERT_EQ(HostChangeElementParameters(one, &values, nullptr, &mask), NoError);
        // The fixture's copy is what CreateFromFill receives, so it has to agree with the host
        // before the command compares levels.
        terrain.mesh.skirtLevel = c.skirtBefore;
        const API_Element fill = Fill({{40, 40}, {90, 40}, {90, 80}});
        ExpectDialog(false, c.level);
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(fill, terrain), 0);
        // The mesh is read again from the host by its guid, because the fixture's copy still holds
        // the skirt from before the command.
        API_Element mesh;
        std::memset(&mesh, 0, sizeof mesh);
        mesh.header.guid = terrain.header.guid;
        ASSERT_EQ(HostGetElement(&mesh), NoError);
        EXPECT_EQ(mesh.mesh.skirtLevel, c.skirtAfter);
    }
}

TEST_F(DiggingClsTest, CancelsAndFailuresPlaceNothing)
{
    // A cancel, in the dialog or while drawing the slope line, returns 0 like a success. Only real
    // failures give a non-zero result, so the checks on objects and links are what show that
    // nothing was placed.
    struct Case {
        const char* what;
        bool confirm;
        bool sloped;
        GSErrCode lineInput;  // the slope line's answer
        const char* failing;
        int nth;
        Int32 result;
    };
    // The cut object is the first element the command creates.
    const Case cases[] = {
        {"dialog cancelled", false, false, NoError, nullptr, 0, 0},
        {"slope line cancelled", true, true, APIERR_CANCEL, nullptr, 0, 0},
        {"slope line failed", true, true, APIERR_GENERAL, nullptr, 0, 28},
        {"fill object", true, false, NoError, "HostCreateElement", 2, 43},
        {"result object", true, false, NoError, "HostCreateElement", 3, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fill is made before any failure is armed, so that its own creation does not use up
        // one of the counted calls.
        const API_Element fill = Fill({{40, 40}, {90, 40}, {90, 80}});
        // The reset belongs inside the loop: confirmed cases store level 3.0 and may store the
        // slope, while the cancelled case expects the default 10.0.
        gAppData->diggingSettings.SetDefaults();
        host.UI().ExpectDialog(kPlateauSettingsDialogId, [c](sim::DialogDriver& d) {
            if (c.sloped) d.Check(ItemNamed(d, "sloping"), true);
            d.Type(ItemNamed(d, "level"), 3.0);
            d.Click(ItemNamed(d, c.confirm ? "ok" : "cancel"));
        });
        if (c.sloped) {
            if (c.lineInput == APIERR_CANCEL)
                host.Input().QueueCancel();
            else
                host.Input().QueueError(c.lineInput);
        }
        if (c.failing != nullptr) host.Failures().FailNthCall(c.failing, c.nth, APIERR_GENERAL);
        // Cleared beforehand so that the later check shows the command leaves it off on these
        // exits too.
        gOwnElementCreation = false;
        DiggingCls digging;
        EXPECT_EQ(digging.CreateFromFill(fill, terrain), c.result);
        // An armed failure that was not reached must not strike the reads below or the next case.
        host.Failures().Reset();
        EXPECT_TRUE(Plateaus().empty());
        // When the third creation fails the cut and fill objects already exist, so this also
        // checks that they were removed again.
        EXPECT_TRUE(host.Models().Links().empty());
        EXPECT_FALSE(gOwnElementCreation);
        EXPECT_TRUE(contourUpdates.empty());
        // A confirmed dialog's values are the defaults, whatever follows.
        EXPECT_EQ(gAppData->diggingSettings.level, c.confirm ? 3.0 : 10.0);
    }
}

TEST_F(DiggingClsTest, EditingWritesOnlyWhatChangedIntoEachPlateauAndItsPartners)
{
    const API_Element plainFill = Fill({{40, 40}, {90, 40}, {90, 80}, {40, 80}});
    ExpectDialog(false, 104.0);
    DiggingCls plain;
    ASSERT_EQ(plain.CreateFromFill(plainFill, terrain), 0);
    const API_Element slopedFill = Fill({{120, 120}, {160, 120}, {160, 160}});
    // The sloped plateau is placed second, so its 108.0 is the default level the test expects to
    // find untouched at the end.
    ExpectDialog(true, 108.0);
    host.Input().QueuePoint({130, 130, 0});
    host.Input().QueuePoint({130, 150, 0});
    DiggingCls sloped;
    ASSERT_EQ(sloped.CreateFromFill(slopedFill, terrain), 0);

    // Only the result objects are handed to EditSelected, one for each plateau. The edit has to
    // find the cut and fill partners itself, which turns two selected objects into six changed
    // ones.
    TQ_List<API_Element> results;
    for (const API_Element& object : Plateaus())
        if (OperatorOf(object) == "result") results.Insert(object, -1);
    ASSERT_EQ(results.Count(), 2);
    // The modification stamps serve as a write detector: equal lists before and after mean that no
    // object was written, even with identical values.
    auto stamps = [] {
        std::vector<UInt64> all;
        for (const API_Element& object : Plateaus()) all.push_back(object.header.stamp);
        return all;
    };

    // Confirmed unchanged: nothing is written.
    const std::vector<UInt64> before = stamps();
    host.UI().ExpectDialog(kPlateauSettingsDialogId, [](sim::DialogDriver& d) {
        // A mixed selection is edited as plain plateaus.
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "sloping")));
        EXPECT_FALSE(d.Enabled(ItemNamed(d, "slope")));
        // The dialog shows the level of the first selected plateau, 104.0, not the 108.0 of the
        // second or of the stored defaults.
        EXPECT_EQ(d.Real(ItemNamed(d, "level")), 104.0);
        d.Click(ItemNamed(d, "ok"));
    });
    DiggingCls unchanged;
    ASSERT_EQ(unchanged.EditSelected(results), 0);
    EXPECT_EQ(stamps(), before);

    host.UI().ExpectDialog(kPlateauSettingsDialogId, [](sim::DialogDriver& d) {
        // Only the level is typed, so only the level may be written. The other values shown come
        // from the plain plateau and must not spread to the sloped one.
        d.Type(ItemNamed(d, "level"), 120.0);
        d.Click(ItemNamed(d, "ok"));
    });
    DiggingCls editing;
    ASSERT_EQ(editing.EditSelected(results), 0);
    const std::vector<API_Element> objects = Plateaus();
    ASSERT_EQ(objects.size(), 6u);
    for (const API_Element& object : objects) {
        SCOPED_TRACE(OperatorOf(object));
        EXPECT_EQ(ParamNumber(object, "livello"), 120.0);
        EXPECT_NEAR(ParamNumber(object, "slope_angle_cut"), kPi / 3, 1e-12);
        // The sloped plateau keeps its slope and direction although it was edited through a dialog
        // with the slope fields disabled.
        if (object.object.libPartIndex == gSlopedPlateauLibPartIndex) {
            EXPECT_NEAR(ParamNumber(object, "slope"), 5 * kPi / 180, 1e-12);
            EXPECT_NEAR(ParamNumber(object, "slope_direction"), kPi / 2, 1e-12);
        }
    }
    // Editing leaves the defaults as they were.
    EXPECT_EQ(gAppData->diggingSettings.level, 108.0);
}

TEST_F(DiggingClsTest, RegeneratingTakesTheTerrainAsItIsNow)
{
    const API_Element fill = Fill({{40, 40}, {90, 40}, {90, 80}, {40, 80}});
    ExpectDialog(false, 104.0);
    DiggingCls placing;
    ASSERT_EQ(placing.CreateFromFill(fill, terrain), 0);
    // Drops the update from the placement, so that the single one expected below belongs to the
    // regeneration.
    contourUpdates.clear();
    // The terrain's skirt goes down after the plateau was placed.
    API_Element values = terrain;
    // The change is written to the host only. The fixture's copy keeps the old skirt, so the new
    // value can reach the objects only if the regeneration reads the terrain again.
    values.mesh.skirtLevel = -7.0;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
    GS::Array<API_Guid> one;
    one.Push(terrain.header.guid);
    ASSERT_EQ(HostChangeElementParameters(one, &values, nullptr, &mask), NoError);

    API_Element result{};
    for (const API_Element& object : Plateaus())
        if (OperatorOf(object) == "result") result = object;
    DiggingCls digging;
    ASSERT_EQ(RegenerateDiggingObject(digging, result), 0);
    // Regenerating from the result object alone must refresh all three objects: they take the new
    // skirt and keep the level they were placed with.
    for (const API_Element& object : Plateaus()) {
        SCOPED_TRACE(OperatorOf(object));
        EXPECT_EQ(ParamNumber(object, "mesh_skirt"), -7.0);
        EXPECT_EQ(ParamNumber(object, "livello"), 104.0);
    }
    EXPECT_EQ(contourUpdates.size(), 1u);

    // An object whose memo cannot be read changes nothing.
    host.Failures().FailNthCall("HostGetElementMemo", 1, APIERR_GENERAL);
    DiggingCls failing;
    EXPECT_EQ(RegenerateDiggingObject(failing, result), 43);
    host.Failures().Reset();
    // The count still stands at one, so the failed attempt announced no contour change.
    EXPECT_EQ(contourUpdates.size(), 1u);
}

// An update that lays the plateau anew where it stood, as it was, changes
// its objects but not what they grade: the terrain takes the surface it had
// rather than grading again. Raised, it is graded anew.
TEST_F(DiggingClsTest, AnUpdateThatChangesNoBodyKeepsTheGradedSurface)
{
    const API_Element fill = Fill({{40, 40}, {90, 40}, {90, 80}, {40, 80}});
    ExpectDialog(false, 104.0);
    DiggingCls placing;
    ASSERT_EQ(placing.CreateFromFill(fill, terrain), 0);
    const auto graded = host.Models().SurfaceOf(terrain.header.guid);
    ASSERT_TRUE(graded);
    // Shows that the plateau really altered the ground. Otherwise an unchanged surface after the
    // update would prove nothing.
    ASSERT_NE(graded, host.Models().GroundOf(terrain.header.guid));
    API_Element result{};
    for (const API_Element& object : Plateaus())
        if (OperatorOf(object) == "result") result = object;
    const auto stamps = [] {
        std::vector<UInt64> all;
        for (const API_Element& object : Plateaus()) all.push_back(object.header.stamp);
        return all;
    };
    const std::vector<UInt64> before = stamps();
    DiggingCls updating;
    ASSERT_EQ(RegenerateDiggingObject(updating, result), 0);
    // The objects must have been written again, or keeping the surface would be no more than the
    // effect of an update that did nothing.
    ASSERT_NE(stamps(), before);
    EXPECT_TRUE(host.Models().SurfaceOf(terrain.header.guid) == graded) << "graded anew";

    TQ_List<API_Element> selected;
    selected.Insert(result, -1);
    ExpectOk(kPlateauSettingsDialogId,
             [](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), 105.0); });
    DiggingCls editing;
    ASSERT_EQ(editing.EditSelected(selected), 0);
    // Raising the level from 104 to 105 changes the bodies, so a different surface is due. This
    // also shows that the comparison can tell a new surface from the kept one.
    const auto raised = host.Models().SurfaceOf(terrain.header.guid);
    ASSERT_TRUE(raised);
    EXPECT_FALSE(raised == graded) << "the raised plateau took the old surface";
}

TEST_F(DiggingClsTest, EditingAndUpdatingFromThe3DWindowComeBackToIt)
{
    const API_Element fill = Fill({{40, 40}, {90, 40}, {90, 80}, {40, 80}});
    ExpectDialog(false, 104.0);
    DiggingCls placing;
    ASSERT_EQ(placing.CreateFromFill(fill, terrain), 0);
    API_Element result{};
    for (const API_Element& object : Plateaus())
        if (OperatorOf(object) == "result") result = object;
    TQ_List<API_Element> selected;
    selected.Insert(result, -1);
    // Rebuilds are counted from the log and compared as differences, since the log also holds
    // those from earlier steps.
    const auto rebuilds = [this] { return CountLogLines(host, "HostAutomate RBLD"); };

    // Confirmed, cancelled, or failing to read the object: each time the
    // objects were read on the floor plan and the 3D window is current and
    // rebuilt again.
    for (const WindowEdit& c : kWindowEdits) {
        SCOPED_TRACE(c.what);
        StartEditFrom3DWindow(c, kPlateauSettingsDialogId,
                              [](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), 111.0); });
        // Counted after the 3D window has been set up, so that a rebuild caused by the set-up is
        // not put down to the edit.
        const size_t before = rebuilds();
        DiggingCls editing;
        EXPECT_EQ(editing.EditSelected(selected), c.failRead ? TQ_ErrObject : 0);
        // Reset before the parameters are read below, so that a leftover failure cannot hit the
        // test's own reads.
        host.Failures().Reset();
        EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
        EXPECT_EQ(rebuilds(), before + 1);
        // The first, confirmed, edit's level stays.
        EXPECT_EQ(ParamNumber(result, "livello"), 111.0);
    }

    // The update works on the floor plan and leaves the 3D window in front.
    BringToFront(APIWind_3DModel);
    DiggingCls updating;
    EXPECT_EQ(RegenerateDiggingObject(updating, result), 0);
    // The front window and the current database are separate things: the command may switch the
    // database to work on the floor plan, but both must be the 3D model again at the end.
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_3DModel);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

    // Staying on the floor plan asks no rebuild.
    BringToFront(APIWind_FloorPlan);
    const size_t before = rebuilds();
    ExpectOk(kPlateauSettingsDialogId);
    DiggingCls onPlan;
    EXPECT_EQ(onPlan.EditSelected(selected), 0);
    EXPECT_EQ(rebuilds(), before);
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_FloorPlan);
}

// On a large terrain a placement reads the graded terrain near the plateau
// only, and its heights there are those a read of the whole model gives.
TEST_F(DiggingClsTest, HeightsNearAPlateauOnALargeTerrainAreTheWholeModelsOwn)
{
    // The fixed seed gives the same terrain and points on every run. A jitter of at most 0.3 keeps
    // neighbours of the 1 m grid at least 0.4 apart and all the points inside the square.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3), rise(0, 2);
    MeshShape shape;
    shape.contours = {Square(0, 0, 120, 120, 100)};
    for (int i = 1; i < 120; ++i)
        for (int j = 1; j < 120; ++j)
            shape.levelLines.push_back(
                {{i + jitter(random), j + jitter(random), 100 + 0.05 * i + rise(random)}});
    const API_Element big = CreateTaggedTerrain(shape);
    ASSERT_EQ(big.header.type, API_MeshID);
    const auto place = [&](double x0, double y0, double level) {
        const API_Element fill = Fill({{x0, y0}, {x0 + 20, y0}, {x0 + 20, y0 + 15}, {x0, y0 + 15}});
        ExpectDialog(false, level);
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(fill, big), 0);
    };
    // One plateau digs and the other fills. The ground points around the first lie between about
    // 101.5 and 104.5, above its level of 101, and those around the second between about 103.5 and
    // 106.5, below 110.
    place(30, 30, 101);
    place(70, 60, 110);
    // Across both plateaus, their slopes and the ground between.
    std::uniform_real_distribution<double> at(20, 100);
    std::vector<API_Coord> points;
    for (int i = 0; i < 2000; ++i) points.push_back({at(random), at(random)});
    // The copy in big dates from before the plateaus, so the terrain is read again to get its
    // graded state.
    const API_Element graded = sitefixture::Reread(big);
    // Faces kept from the placements would spoil the count below, so the partial read has to start
    // with none.
    ReleaseHeightPolys();
    TQ_List<TQ_Coord3DLong> near;
    for (const API_Coord& p : points) near.Insert({p.x, p.y, 0, 0}, -1);
    ASSERT_TRUE(CalcZOnTriangles(graded, near).AllAnswered());
    ASSERT_TRUE(gHeightFaceSet->Faces().GetSize() > 0);
    // The count is taken now because BuildHeightPolys loads the whole model into the same global
    // set.
    const UInt32 read = gHeightFaceSet->Faces().GetSize();
    ASSERT_TRUE(BuildHeightPolys(graded));
    EXPECT_LT(read, gHeightFaceSet->Faces().GetSize());
    for (Int32 i = 0; i < near.Count(); ++i) {
        double z = 0;
        ASSERT_TRUE(InterpolateZAtPoint({near[i].x, near[i].y}, z));
        // The heights are compared for exact equality, without a tolerance: the partial read must
        // answer just as the whole model does, not merely come close.
        EXPECT_EQ(near[i].z, z) << near[i].x << " " << near[i].y;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
