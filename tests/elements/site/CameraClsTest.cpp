// Cameras along paths over a tilted square terrain (0, 0)-(100, 100),
// z = 100 + 0.1 x + 0.05 y, checked through the cameras the host holds.
#include "elements/site/CameraCls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "SimInterface.h"
#include "SiteFixture.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "foundation/ErrorAlert.h"
#include "params/AppData.h"
#include "params/ElementTag.h"

namespace {

using sitefixture::PlaneZ;

class CameraClsTest : public SiteFixture {
protected:
    CameraClsTest() : SiteFixture({100.0, PlaneZ, false}) {}

    static API_Element Polyline(std::vector<API_Coord> points, bool closed = false)
    {
        if (closed) points.push_back(points.front());
        return SiteFixture::Polyline(points);
    }
    Int32 Run(const API_Element& line, double distance)
    {
        gAppData->generalSettings.cameraValue = distance;
        ExpectOk(kCameraSettingsDialogId);
        CameraCls camera;
        const Int32 result = camera.CreateAlongPath(line, terrain);
        shown = gAppData->generalSettings.cameraValue;
        return result;
    }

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
        EXPECT_EQ(c.prevCam, i == 0 ? APINULLGuid : cameras[i - 1].header.guid);
    }
    EXPECT_EQ(shown, 3.0);
}

TEST_F(CameraClsTest, ADistanceBeyondThePathIsLoweredToOneStep)
{
    EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 50.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_NEAR(cameras[0].camera.target.x, 20.0, 1e-9);
    EXPECT_EQ(shown, 10.0);
}

TEST_F(CameraClsTest, ACornerGetsNoCameraAndStepsKeepTheirSpacingAlongThePath)
{
    // 6 m east, then 6 m north, by 4: positions at 0, 4 (east), 8 (2 m
    // north of the corner), 12 (the end); the corner bounds the walk only.
    EXPECT_EQ(Run(Polyline({{10, 10}, {16, 10}, {16, 16}}), 4.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 3u);
    const API_Coord eyes[] = {{10, 10}, {14, 10}, {16, 12}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(cameras[i].camera.eye.x, eyes[i].x, 1e-9) << i;
        EXPECT_NEAR(cameras[i].camera.eye.y, eyes[i].y, 1e-9) << i;
    }
    EXPECT_NEAR(cameras[2].camera.target.y, 16.0, 1e-9);
}

TEST_F(CameraClsTest, PositionsOffTheTerrainStandAtZero)
{
    EXPECT_EQ(Run(Polyline({{90, 50}, {110, 50}}), 10.0), 0);
    const std::vector<API_Element> cameras = ElementsOfType(API_CameraID);
    ASSERT_EQ(cameras.size(), 2u);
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
        EXPECT_EQ(Run(Polyline(c.path), c.distance), TQ_ErrSettings);
        EXPECT_TRUE(ElementsOfType(API_CameraID).empty());
        EXPECT_TRUE(ElementsOfType(API_CamSetID).empty());
    }
}

TEST_F(CameraClsTest, AClosedPathIsRefusedAndAFailedCameraLeavesNoSet)
{
    CameraCls camera;
    EXPECT_EQ(camera.CreateAlongPath(Polyline({{10, 10}, {20, 10}, {20, 20}}, true), terrain),
              TQ_ErrPolygonNotOpen);
    host.Failures().FailNthCall("HostCreateElement", 3, APIERR_GENERAL);
    EXPECT_EQ(Run(Polyline({{10, 20}, {20, 20}}), 3.0), TQ_ErrObject);
    EXPECT_TRUE(ElementsOfType(API_CameraID).empty());
    EXPECT_TRUE(ElementsOfType(API_CamSetID).empty());
}

}  // namespace
