// A stored path taken from an object's frame into the plan, and the mesh
// level the building and the wall write.

#include "elements/site/SiteObjectPath.h"

#include <gtest/gtest.h>

#include <cstring>

#include "HostFixture.h"
#include "params/ElementLPs.h"

namespace {

class SiteObjectPathTest : public HostTest {};

TEST_F(SiteObjectPathTest, MirrorThenTurnThenMove)
{
    struct Case {
        const char* what;
        bool mirrored;
        double angle;
        double x, y;  // where (3, 1) lands
    };
    const Case cases[] = {
        {"placed only", false, 0.0, 13, 21},
        {"mirrored", true, 0.0, 7, 21},
        {"turned a quarter", false, 1.5707963267948966, 9, 23},
        {"mirrored and turned", true, 1.5707963267948966, 9, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element object;
        std::memset(&object, 0, sizeof object);
        object.object.position = {10, 20};
        object.object.mirrored = c.mirrored;
        object.object.angle = c.angle;
        TQ_List<TQ_Coord3DLong> points;
        ASSERT_TRUE(points.Resize(1, false));
        points[0] = {3, 1, 4.5, 2};
        SitePathToPlan(object, points);
        EXPECT_NEAR(points[0].x, c.x, 1e-12);
        EXPECT_NEAR(points[0].y, c.y, 1e-12);
        EXPECT_EQ(points[0].z, 4.5);
        EXPECT_EQ(points[0].tag, 2);
    }
}

TEST_F(SiteObjectPathTest, AnUnknownStoryWritesNoMeshLevel)
{
    // Nothing is written, so the view needs no parameters.
    WallLP view;
    EXPECT_FALSE(WriteSiteMeshLevel(view, 2.0, 77));
}

}  // namespace
