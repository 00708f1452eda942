// Cameras along paths over a tilted square terrain (0, 0)-(100, 100),
// z = 100 + 0.1 x + 0.05 y, checked through the cameras the host holds.
#include "elements/site/CameraCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "API3D.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "SimInterface.h"
#include "SimWindow3D.h"
#include "SiteFixture.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ElementTag.h"

namespace LV_TEST_UNIT {

namespace {

using sitefixture::PlaneZ;

// Each test lays a path over the terrain, runs CreateAlongPath and judges it by the camera sets
// and cameras found in the host, by the 3D window's walk settings and by the distance left in the
// application settings. Run is the usual way in. Only the closed path goes to the command
// directly.
class CameraClsTest : public SiteFixture {
protected:
    CameraClsTest() : SiteFixture({100.0, PlaneZ, false}) {}

    // The points come by value, so closing the path changes only this copy. Closing repeats the
    // first point at the end and therefore needs at least one point.
    static API_Element Polyline(std::vector<API_Coord> points, bool closed = false)
    {
        if (closed) points.push_back(points.front());
        return SiteFixture::Polyline(points);
    }
    // The distance goes in through the stored setting and the dialog is confirmed without typing.
    // The answer has to be queued before CreateAlongPath runs. The setting is read back afterwards
    // because the command may change it.
    Int32 Run(const API_Element& line, double distance)
    {
        gAppData->generalSettings.cameraValue = distance;
        ExpectOk(kCameraSettingsDialogId);
        CameraCls camera;
        const Int32 result = camera.CreateAlongPath(line, terrain);
        shown = gAppData->generalSettings.cameraValue;
        return result;
    }

    // The stored distance after the last Run, which is not the same as the step used: 3.0 stays
    // 3.0 although the cameras stand 3.33 m apart, while 50.0 on a 10 m path comes back as 10.0.
    double shown = 0.0;
};

TEST_F(CameraClsTest, TenMetresByThreeGiveThreeEvenStepsAndThreeCameras)
{
    EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 3.0), 0);
    const std::vector<API_Element> sets = ElementsOfType(API_CamSetID);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(std::u16string(sets[0].camset.name), u"Lomvandor Path");
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 3u);
    // Four positions serve three cameras, since camera i stands at xs[i] and looks at xs[i + 1].
    // The end of the path, x = 20, is a target and never an eye.
    const double xs[] = {10.0, 10.0 + 10.0 / 3.0, 10.0 + 20.0 / 3.0, 20.0};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& c = cameras[i].camera;
        EXPECT_NEAR(c.eye.x, xs[i], 1e-9);
        EXPECT_NEAR(c.target.x, xs[i + 1], 1e-9);
        EXPECT_NEAR(c.eyeHeight, PlaneZ(xs[i], 20), 1e-9);
        EXPECT_NEAR(c.targetHeight, PlaneZ(xs[i + 1], 20), 1e-9);
        EXPECT_NEAR(c.stepDistance, 10.0 / 3.0, 1e-12);
        EXPECT_EQ(c.camSetGuid, sets[0].header.guid);
        // The cameras form a chain in which the first has no predecessor and the others name the
        // one before. The check relies on ElementsOfType listing them in the order of the path.
        EXPECT_EQ(c.prevCam, i == 0 ? APINULLGuid : cameras[i - 1].header.guid);
    }
    EXPECT_EQ(shown, 3.0);
    // The 3D window walks along the camera path, its other walk settings
    // kept, and the model is rebuilt.
    EXPECT_EQ(host.View3D().Walk().walkMode, APIWalk_CameraPath);
    EXPECT_EQ(host.View3D().Walk().framesPerSecond, 25);
    EXPECT_TRUE(host.Log().Contains("HostEnvironment CDOP: ok"));
    EXPECT_TRUE(host.Log().Contains("HostAutomate RBLD: ok"));
}

// The step positions a path of several legs gets, against a walk along the
// path measured apart: n even steps, one camera per step.
TEST_F(CameraClsTest, PathsOfOneToFiveLegsGetEvenStepsAlongThePath)
{
    struct Case {
        std::vector<API_Coord> path;  // 100 m long
        double distance;
        size_t steps;
    };
    // The legs add up to 100 m in every path, as the expected step counts require: the slanted one
    // is 50 + 30 + 20, the next 25 + 32 + 27 + 16.
    const std::vector<API_Coord> paths[] = {
        {{0, 50}, {100, 50}},
        {{10, 10}, {70, 10}, {70, 50}},
        {{10, 10}, {40, 50}, {70, 50}, {70, 70}},  // a slanted first leg
        {{10, 10}, {35, 10}, {35, 42}, {62, 42}, {62, 58}},
        {{5, 5}, {25, 5}, {25, 25}, {45, 25}, {45, 45}, {65, 45}},  // corners on steps
    };
    std::vector<Case> cases;
    for (const auto& path : paths) {
        cases.push_back({path, 10.0, 10});
        // 100 / 7 is 14.29, so 14 whole steps are expected, stretched to 100 / 14 m to end exactly
        // on the last point.
        cases.push_back({path, 7.0, 14});  // 7.142857... m
    }
    // The point at distance s along the path.
    auto along = [](const std::vector<API_Coord>& path, double s) {
        // Leg lengths are taken off s until the rest falls within a leg. On the second path s = 70
        // leaves 10 after the 60 m leg, which gives (70, 20).
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const double dx = path[i + 1].x - path[i].x, dy = path[i + 1].y - path[i].y;
            const double length = std::hypot(dx, dy);
            // The last leg takes whatever remains, so a distance that rounding pushes slightly
            // past the end is still placed on its line.
            if (s <= length || i + 2 == path.size())
                return API_Coord{path[i].x + dx * s / length, path[i].y + dy * s / length};
            s -= length;
        }
        return path.back();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path.size() - 1 << " legs by " << c.distance);
        ASSERT_EQ(Run(Polyline(c.path), c.distance), 0);
        const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
        EXPECT_EQ(cameras.size(), c.steps);
        const double step = 100.0 / double(c.steps);
        // The second bound keeps a run with too few cameras from reading past the list, as the
        // count check above does not stop the test.
        for (size_t i = 0; i < c.steps && i < cameras.size(); ++i) {
            SCOPED_TRACE(i);
            const API_Coord eye = along(c.path, step * double(i));
            const API_Coord target = along(c.path, step * double(i + 1));
            EXPECT_NEAR(cameras[i].camera.eye.x, eye.x, 1e-6);
            EXPECT_NEAR(cameras[i].camera.eye.y, eye.y, 1e-6);
            EXPECT_NEAR(cameras[i].camera.target.x, target.x, 1e-6);
            EXPECT_NEAR(cameras[i].camera.target.y, target.y, 1e-6);
            EXPECT_NEAR(cameras[i].camera.eyeHeight, PlaneZ(eye.x, eye.y), 1e-6);
        }
        // The cases share one host, so the cameras and their set must go before the next case
        // counts its own.
        GS::Array<API_Guid> all;
        for (const API_Element& e : ElementsOfType(API_CameraID)) all.Push(e.header.guid);
        for (const API_Element& e : ElementsOfType(API_CamSetID)) all.Push(e.header.guid);
        ASSERT_EQ(HostDeleteElements(all), NoError);
    }
}

TEST_F(CameraClsTest, ADistanceBeyondThePathIsLoweredToOneStep)
{
    EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 50.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_NEAR(cameras[0].camera.target.x, 20.0, 1e-9);
    // The lowered distance is written back to the setting, unlike the evened step of a path that
    // fits several.
    EXPECT_EQ(shown, 10.0);
}

TEST_F(CameraClsTest, ACornerGetsNoCameraAndStepsKeepTheirSpacingAlongThePath)
{
    // 6 m east, then 6 m north, by 4: positions at 0, 4 (east), 8 (2 m
    // north of the corner), 12 (the end); the corner bounds the walk only.
    EXPECT_EQ(Run(Polyline({{10, 10}, {16, 10}, {16, 16}}), 4.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 3u);
    // The eyes at 4 m and 8 m lie on different legs. A camera looks at the next position, not
    // along its leg, so the second one looks across the corner.
    const API_Coord eyes[] = {{10, 10}, {14, 10}, {16, 12}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(cameras[i].camera.eye.x, eyes[i].x, 1e-9) << i;
        EXPECT_NEAR(cameras[i].camera.eye.y, eyes[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(cameras[2].camera.target.y, 16.0, 1e-9);
}

TEST_F(CameraClsTest, PositionsOffTheTerrainStandAtZero)
{
    // The positions are x = 90, 100 and 110, and the terrain ends at 100.
    EXPECT_EQ(Run(Polyline({{90, 50}, {110, 50}}), 10.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 2u);
    // A point exactly on the edge still counts as terrain: 100 + 10 + 2.5 = 112.5. Only the target
    // at x = 110 falls to zero.
    EXPECT_NEAR(cameras[0].camera.targetHeight, PlaneZ(100, 50), 1e-9);
    EXPECT_EQ(cameras[1].camera.targetHeight, 0.0);
}

TEST_F(CameraClsTest, PathsWithNoStepOrTooManyStepsAreRefused)
{
    struct Case {
        std::vector<API_Coord> path;
        double distance;
    };
    // Shorter than the dialog's least distance; 40,000 steps of 0.1 m.
    const Case cases[] = {{{{10, 10}, {10.05, 10}}, 0.1}, {{{0, 0}, {4000, 0}}, 0.1}};
    for (const Case& c : cases) {
        // The first path is 0.05 m long and cannot hold one step of 0.1 m. Both refusals must
        // leave neither cameras nor an empty set behind.
        EXPECT_EQ(Run(Polyline(c.path), c.distance), TQ_ErrSettings);
        EXPECT_TRUE(ElementsOfType(API_CameraID).empty());
        EXPECT_TRUE(ElementsOfType(API_CamSetID).empty());
    }
}

TEST_F(CameraClsTest, AClosedPathIsRefusedAndAFailedCameraLeavesNoSet)
{
    CameraCls camera;
    // This call bypasses Run, so no dialog answer is queued: the closed path has to be refused
    // before any settings are asked for.
    EXPECT_EQ(camera.CreateAlongPath(Polyline({{10, 10}, {20, 10}, {20, 20}}, true), terrain),
              TQ_ErrPolygonNotOpen);
    // The failure strikes partway through the creations, so the command has to take back what it
    // had already placed.
    host.Failures().FailNthCall("HostCreateElement", 3, APIERR_GENERAL);
    EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 3.0), TQ_ErrObject);
    EXPECT_TRUE(ElementsOfType(API_CameraID).empty());
    EXPECT_TRUE(ElementsOfType(API_CamSetID).empty());
    // The walk goes back to what it was, and nothing is rebuilt.
    EXPECT_EQ(host.View3D().Walk().walkMode, APIWalk_Free);
    EXPECT_FALSE(host.Log().Contains("HostAutomate RBLD: ok"));

    // The walk settings cannot be read or written: nothing is placed.
    for (const char* line : {"HostEnvironment GDOP", "HostEnvironment CDOP"}) {
        SCOPED_TRACE(line);
        // The failure is armed anew for each line and hits the first matching call, once on
        // reading the walk settings and once on writing them.
        host.Failures().FailNthCall(line, 1, APIERR_GENERAL);
        EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 3.0), TQ_ErrObject);
        EXPECT_TRUE(ElementsOfType(API_CameraID).empty());
        EXPECT_TRUE(ElementsOfType(API_CamSetID).empty());
        EXPECT_EQ(host.View3D().Walk().walkMode, APIWalk_Free);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
