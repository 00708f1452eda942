// The search corridor: offsets, loop removal and chaining survey points into
// the outline.

#include "surface/OutlineCorridor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimReport.h"
#include "params/ElementTag.h"
#include "surface/TerrainOutline.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

class OutlineCorridorTest : public HostTest {
protected:
    void Point(double x, double y) { PlaceSurveyPoint(x, y); }

    static void SetList(TQ_List<API_Coord>& list, const std::vector<API_Coord>& points)
    {
        list.Clear();
        for (const API_Coord& p : points) list.Insert(p, list.Count());
    }

    static std::vector<API_Coord> Of(const TQ_List<API_Coord>& list)
    {
        return std::vector<API_Coord>(&list[0], &list[0] + list.Count());
    }
};

MATCHER_P(Near, expected, "")
{
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i].x - expected[i].x) > 1e-9 ||
            std::fabs(arg[i].y - expected[i].y) > 1e-9)
            return false;
    return true;
}

const std::vector<API_Coord> kSquare{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

// Points along a clockwise square, some off the edge direction, one outside
// the band and one in it but outside the search cone.
TEST_F(OutlineCorridorTest, PointsInTheBandAreChainedEdgeByEdgeIntoTheOutline)
{
    for (const API_Coord& p : std::vector<API_Coord>{{0, 0},
                                                     {0, 5},
                                                     {0.9, 6},  // in the band, 42 degrees off
                                                     {0, 10},
                                                     {3, 10.2},  // above the eastward edge
                                                     {5, 10},
                                                     {7, 9.8},  // below it
                                                     {10, 10},
                                                     {10, 5},
                                                     {10, 0},
                                                     {5, 0},
                                                     {5, 5},    // inside, outside the band
                                                     {-3, 5}})  // outside
        Point(p.x, p.y);
    OutlineToolData tool;
    tool.corridorHalfWidth = 1.0;
    SetList(tool.guide, kSquare);

    ASSERT_EQ(BuildOutlineFromCorridor(tool, nullptr), 0);

    const std::vector<API_Coord> expected{{0, 0},   {0, 5},  {0, 10}, {3, 10.2}, {5, 10}, {7, 9.8},
                                          {10, 10}, {10, 5}, {10, 0}, {5, 0},    {0, 0}};
    EXPECT_THAT(Of(tool.vertices), Near(expected));
    TQ_List<API_Element> outlines;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
    ASSERT_EQ(outlines.Count(), 1);
    TQ_List<API_Coord> drawn;
    ASSERT_TRUE(ReadOutlinePoly(outlines[0].header, drawn));
    EXPECT_THAT(Of(drawn), Near(expected));
    // One offset point per guide vertex, the mitres of a square's corners.
    EXPECT_THAT(Of(tool.outer),
                Near(std::vector<API_Coord>{{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}));
    EXPECT_THAT(Of(tool.inner),
                Near(std::vector<API_Coord>{{1, 1}, {1, 9}, {9, 9}, {9, 1}, {1, 1}}));
}

TEST_F(OutlineCorridorTest, FewerThanThreePointsInTheBandBuildNothing)
{
    Point(0, 5);
    Point(10, 5);
    Point(5, 5);  // outside the band
    OutlineToolData tool;
    tool.corridorHalfWidth = 1.0;
    SetList(tool.guide, kSquare);
    EXPECT_EQ(BuildOutlineFromCorridor(tool, nullptr), 16);
    TQ_List<API_Element> outlines;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
    EXPECT_EQ(outlines.Count(), 0);
}

TEST_F(OutlineCorridorTest, SharpCornersAreMitredNoFartherThanTwiceTheHalfWidth)
{
    // A 5 degree spike: an unlimited mitre would reach 23 half widths out.
    const API_Coord prev{0, 0}, cur{100, 0};
    const API_Coord next{100 - 100 * std::cos(0.0873), 100 * std::sin(0.0873)};
    for (CorridorSide side : {CorridorSide::Left, CorridorSide::Right}) {
        const API_Coord p = OffsetCorridorVertex(prev, cur, next, 1.0, side);
        EXPECT_LE(std::hypot(p.x - cur.x, p.y - cur.y), 2.0 + 1e-9);
    }
    // A right angle keeps its mitre.
    const API_Coord p = OffsetCorridorVertex({0, 0}, {0, 10}, {10, 10}, 1.0, CorridorSide::Left);
    EXPECT_NEAR(p.x, -1.0, 1e-9);
    EXPECT_NEAR(p.y, 11.0, 1e-9);
}

TEST_F(OutlineCorridorTest, TheBuildShowsItsTwoPhasesInTheProgressWindow)
{
    for (const API_Coord& p : std::vector<API_Coord>{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {5, 5}})
        Point(p.x, p.y);
    OutlineToolData tool;
    tool.corridorHalfWidth = 1.0;
    SetList(tool.guide, kSquare);
    host.Log().Clear();
    ASSERT_EQ(BuildOutlineFromCorridor(tool, nullptr), 0);
    std::vector<std::string> progress;
    for (const std::string& line : host.Log().Lines())
        if (line.rfind("HostInterface ", 0) == 0) progress.push_back(line);
    EXPECT_THAT(progress, testing::ElementsAre(
                              "HostInterface IPWD Lomvandor", "HostInterface SPRP No Title 5",
                              "HostInterface SPRP No Title 4", "HostInterface CPWD"));
    ASSERT_EQ(host.Reports().Phases().size(), 2u);
    EXPECT_EQ(host.Reports().Phases()[0].steps, 5);
    EXPECT_EQ(host.Reports().Phases()[1].steps, 4);
}

// Heading east, then back at about 11 degrees (sharp) or on at 45 degrees
// (gentle), both clockwise turns.
TEST_F(OutlineCorridorTest, ThePreviewSquaresOffOnlyTheOuterSideOfASharpTurn)
{
    const API_Coord prev{0, 0}, cur{10, 0}, sharp{0, -2}, gentle{20, -10};
    TQ_List<API_Coord> left, right;
    OffsetPreviewCorner(prev, cur, sharp, 1.0, CorridorSide::Left, left);
    OffsetPreviewCorner(prev, cur, sharp, 1.0, CorridorSide::Right, right);
    // Outside: the half width beyond the node along the bisector, where the
    // perpendicular there meets each edge's offset.
    const double ux = -1.0 - 10.0 / std::hypot(10.0, 2.0), uy = -2.0 / std::hypot(10.0, 2.0);
    const double nx = -ux / std::hypot(ux, uy), ny = -uy / std::hypot(ux, uy);
    const API_Coord tip{cur.x + nx, cur.y + ny};
    ASSERT_EQ(left.Count(), 2);
    EXPECT_NEAR(left[0].y, 1.0, 1e-6);
    EXPECT_NEAR(left[0].x, tip.x - (1.0 - tip.y) * ny / nx, 1e-6);
    for (const API_Coord& p : Of(left))
        EXPECT_NEAR((p.x - cur.x) * nx + (p.y - cur.y) * ny, 1.0, 1e-6);
    // The second lies one half width off the returning edge, on its left.
    const double ex = sharp.x - cur.x, ey = sharp.y - cur.y, el = std::hypot(ex, ey);
    EXPECT_NEAR(((left[1].x - cur.x) * -ey + (left[1].y - cur.y) * ex) / el, 1.0, 1e-6);
    // Inside: one mitre point, capped at twice the half width.
    ASSERT_EQ(right.Count(), 1);
    EXPECT_NEAR(std::hypot(right[0].x - cur.x, right[0].y - cur.y), 2.0, 1e-9);

    TQ_List<API_Coord> gentleLeft, gentleRight;
    OffsetPreviewCorner(prev, cur, gentle, 1.0, CorridorSide::Left, gentleLeft);
    OffsetPreviewCorner(prev, cur, gentle, 1.0, CorridorSide::Right, gentleRight);
    EXPECT_THAT(Of(gentleLeft), Near(std::vector<API_Coord>{{10 + std::sqrt(2.0) - 1, 1}}));
    EXPECT_THAT(Of(gentleRight), Near(std::vector<API_Coord>{{10 - std::sqrt(2.0) + 1, -1}}));

    // Segments without a shared end have no bisector.
    CorridorLine line;
    EXPECT_FALSE(CornerBisector({0, 0}, {1, 0}, {2, 0}, {3, 1}, line));
}

TEST_F(OutlineCorridorTest, ALoopCollapsesOntoItsCrossingAndKeepsThePointCount)
{
    TQ_List<API_Coord> boundary;
    for (const API_Coord& p :
         std::vector<API_Coord>{{0, 0}, {10, 0}, {8, 2}, {8, -2}, {0, -2}, {0, 0}})
        boundary.Insert(p, boundary.Count());
    RemoveOffsetLoops(boundary);
    const std::vector<API_Coord> expected{{0, 0}, {8, 0}, {8, 0}, {8, -2}, {0, -2}, {0, 0}};
    ASSERT_EQ(boundary.Count(), 6);
    for (Int32 i = 0; i < 6; ++i) {
        EXPECT_NEAR(boundary[i].x, expected[size_t(i)].x, 1e-9) << i;
        EXPECT_NEAR(boundary[i].y, expected[size_t(i)].y, 1e-9) << i;
    }
}

TEST_F(OutlineCorridorTest, SegmentsCrossOnlyWithinBothSegments)
{
    API_Coord at{};
    EXPECT_TRUE(SegmentIntersection({0, 0}, {2, 2}, {0, 2}, {2, 0}, at));
    EXPECT_NEAR(at.x, 1.0, 1e-12);
    EXPECT_NEAR(at.y, 1.0, 1e-12);
    EXPECT_FALSE(SegmentIntersection({0, 0}, {1, 1}, {0, 3}, {3, 0}, at));  // beyond A
    EXPECT_FALSE(SegmentIntersection({0, 0}, {2, 0}, {0, 1}, {2, 1}, at));  // parallel
    EXPECT_TRUE(SegmentIntersection({0, 0}, {0, 2}, {-1, 1}, {1, 1}, at));  // vertical A
}

}  // namespace

}  // namespace LV_TEST_UNIT
