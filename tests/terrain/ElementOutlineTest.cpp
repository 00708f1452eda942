// The outline readers and creators, the matching of outline vertices to
// survey points, and the small tests and texts.

#include "terrain/ElementOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "APIOperations.h"
#include "HostFixture.h"
#include "foundation/Tolerances.h"
#include "params/ElementTag.h"

namespace LV_TEST_UNIT {

namespace {

// Supplies survey points placed in the simulated project and a closed square outline. Survey
// points exist only in the tests that call SurveyPoint, so a test can also look at an empty
// project.
class ElementOutlineTest : public HostTest {
protected:
    // The height is not part of the hotspot, whose position is x and y only; it is kept in the
    // tag's value. The hotspot is created before the tag is written, since the tag is attached to
    // an existing element. An ASSERT that fails here leaves this helper only, not the calling
    // test.
    void SurveyPoint(double x, double y, double value)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_HotspotID;
        e.header.layer = 1;
        e.hotspot.position = {x, y};
        ASSERT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        tag.value = value;
        ASSERT_TRUE(tag.Write(TagKind::TerrainPoint, e));
    }

    // Four corners given clockwise plus the first one again, so the outline is closed explicitly
    // and has five points.
    static TQ_List<API_Coord> Square()
    {
        TQ_List<API_Coord> points;
        for (const API_Coord& c : {API_Coord{0, 0}, API_Coord{0, 4}, API_Coord{4, 4},
                                   API_Coord{4, 0}, API_Coord{0, 0}})
            points.Insert(c, -1);
        return points;
    }
};

TEST_F(ElementOutlineTest, AFillMadeFromPointsReadsBackClosedOnce)
{
    FillAttributes attributes{0, 1, 13, 13, 0, 65, 1, TQ_String("OUTLINE")};
    API_Element fill;
    ASSERT_EQ(CreateFillFromCoords(Square(), attributes, fill), 1);
    EXPECT_EQ(fill.hatch.contourPen, 13);
    TQ_List<API_Coord> read;
    ASSERT_TRUE(ReadOutlinePoly(fill.header, read));
    // Five and not six or four: the closing point is neither added a second time nor lost on the
    // way through the fill.
    ASSERT_EQ(read.Count(), 5);
    EXPECT_EQ(read[2].x, 4.0);
    EXPECT_EQ(read[4].x, read[0].x);
    EXPECT_EQ(read[4].y, read[0].y);
    TQ_List<API_Coord3D> read3D;
    ASSERT_TRUE(ReadOutlineCoords3D(fill.header, read3D));
    EXPECT_EQ(read3D.Count(), 5);

    API_Elem_Head missing = fill.header;
    // Flipping bits of the guid gives a header that is well formed but names no element.
    missing.guid.time ^= 0xffff;
    EXPECT_FALSE(ReadOutlinePoly(missing, read));
    // The list still held five points from the read above, so a failed read has to empty it. The
    // collectors of elements behave otherwise and leave their list as it was.
    EXPECT_EQ(read.Count(), 0);
}

TEST_F(ElementOutlineTest, OnlyVerticesOnSurveyPointsAreKeptWithTheirHeights)
{
    TQ_List<API_Coord3D> outline;
    for (const API_Coord3D& c : {API_Coord3D{0, 0, 0}, API_Coord3D{0, 4, 0},
                                 API_Coord3D{4, 4, 0}, API_Coord3D{4, 0, 0}, API_Coord3D{0, 0, 0}})
        outline.Insert(c, -1);
    // The function rewrites the list it is given, so the run without survey points works on a copy
    // and the outline stays whole for the second run.
    TQ_List<API_Coord3D> none = outline;
    CollectOutlineTerrainPoints(none);
    EXPECT_EQ(none.Count(), 0);

    SurveyPoint(0, 0, 1.5);
    SurveyPoint(0, 4, 2.5);
    SurveyPoint(4, 4 + 2e-7, 3.5);  // too far
    SurveyPoint(4, 0, 4.5);
    CollectOutlineTerrainPoints(outline);
    // Three vertices find a point, and the first of them is repeated to close the ring, which
    // makes four.
    ASSERT_EQ(outline.Count(), 4);
    EXPECT_EQ(outline[1].z, 2.5);
    // The vertex at 4, 4 was dropped, so the one at 4, 0 moves up to index 2.
    EXPECT_EQ(outline[2].x, 4.0);
    EXPECT_EQ(outline[2].z, 4.5);
    EXPECT_EQ(outline[3].z, 1.5);
}

// The walk over every point for every vertex that the matching replaces.
std::vector<API_Coord3D> MatchByWalk(const std::vector<API_Coord3D>& outline,
                                     const std::vector<SurveyHotspot>& hotspots)
{
    // Serves as the reference for the matching: slow, but simple enough to check by reading. The
    // last outline point is skipped, as it only repeats the first, and writing the bound as i + 1
    // keeps an empty outline from wrapping around.
    std::vector<API_Coord3D> kept;
    bool any = false;
    for (const SurveyHotspot& h : hotspots) any = any || h.surveyPoint;
    if (!any) return kept;
    for (size_t i = 0; i + 1 < outline.size(); ++i)
        for (const SurveyHotspot& h : hotspots) {
            if (!h.surveyPoint ||
                !PointsCoincide({outline[i].x, outline[i].y}, {h.point.x, h.point.y}, kCoincide))
                continue;
            // The survey point's own coordinates and height are kept, not the vertex's. The break
            // makes the first point in list order win, even if a later one is nearer.
            kept.push_back(h.point);
            break;
        }
    // Closes the ring with the first kept point, which need not belong to the first vertex of the
    // outline.
    if (!kept.empty()) kept.push_back(kept[0]);
    return kept;
}

TEST_F(ElementOutlineTest, TheMatchTakesTheFirstCoincidingPointAsTheWalkOverAllPointsDid)
{
    const double t = kCoincide;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto point = [](double x, double y, double z, bool survey = true) {
        SurveyHotspot h;
        h.point = {x, y, z};
        h.surveyPoint = survey;
        return h;
    };
    // A case holds input only; what it should give is worked out by MatchByWalk in the loop at the
    // end.
    struct Case {
        const char* name;
        std::vector<API_Coord3D> outline;
        std::vector<SurveyHotspot> hotspots;
    };
    // In the first case the vertex at 5, 0 meets the point 0.9 of the tolerance away before the
    // exact one, so it takes height 1 and not 2. The vertex at 0, 0 takes 3, and the ring reads 3,
    // 1, 3.
    std::vector<Case> cases = {
        {"the first in order, not the nearest",
         {{0, 0, 0}, {5, 0, 0}, {0, 0, 0}},
         {point(5 + 0.9 * t, 0, 1), point(5, 0, 2), point(0, 0, 3)}},
        {"one point for two equal vertices",
         {{1, 1, 0}, {1, 1, 0}, {2, 2, 0}, {1, 1, 0}},
         {point(2, 2, 1), point(1, 1, 2)}},
        {"the tolerance itself is too far",
         {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
         {point(t, 0, 1), point(1, -t, 2), point(1 - 0.999 * t, 0.999 * t, 3), point(0, 0, 4)}},
        {"points not tagged are passed over",
         {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}},
         {point(0, 0, 1, false), point(1, 1, 2, false), point(0, 0, 3)}},
        {"no survey point at all", {{0, 0, 0}, {1, 1, 0}, {0, 0, 0}}, {point(0, 0, 1, false)}},
        {"non-finite coordinates never coincide",
         {{nan, 0, 0}, {inf, 1, 0}, {2, nan, 0}, {3, 3, 0}, {nan, 0, 0}},
         {point(nan, 0, 1), point(inf, 1, 2), point(2, nan, 3), point(-inf, 3, 4), point(3, 3, 5)}},
        {"far coordinates, where neighbouring values lie beyond the tolerance",
         {{1e12, -1e12, 0}, {1e12 + 0.5, 0, 0}, {1e12, -1e12, 0}},
         {point(std::nextafter(1e12, 0.0), -1e12, 1), point(1e12, -1e12, 2),
          point(1e12 + 0.5, 0, 3)}},
        {"a column of vertices on one x",
         {{7, 0, 0}, {7, 1, 0}, {7, 2, 0}, {7, 3, 0}, {7, 0, 0}},
         {point(7, 3, 1), point(7 + 0.5 * t, 2, 2), point(7 - 0.5 * t, 1, 3), point(7, 0.5, 4),
          point(7, 0, 5), point(7, 1, 6)}},
    };
    // Points and vertices on a coarse grid, jittered by about the tolerance.
    std::mt19937 random(36);
    std::uniform_int_distribution<int> cell(0, 6);
    // Offsets are multiples of 0.4 of the tolerance. Within a cell, two values differ by 0.8 of it
    // or less and coincide, or by 1.2 or more and do not, so rounding never decides a match.
    std::uniform_int_distribution<int> jitter(-3, 3);
    for (int round = 0; round < 20; ++round) {
        Case c{"jittered grid", {}, {}};
        const auto at = [&] { return cell(random) + jitter(random) * 0.4 * t; };
        for (int v = 0; v < 12; ++v) c.outline.push_back({at(), at(), 0});
        c.outline.push_back(c.outline[0]);
        // With 200 points on 49 cells, several often compete for one vertex. The height is the
        // point's index, so it shows which point was taken. Indices divisible by 7 are not survey
        // points and must be passed over.
        for (int k = 0; k < 200; ++k) c.hotspots.push_back(point(at(), at(), k, k % 7 != 0));
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        TQ_List<API_Coord3D> outline;
        outline.Append(c.outline.data(), Int32(c.outline.size()));
        CollectOutlineTerrainPoints(outline, c.hotspots);
        const std::vector<API_Coord3D> expected = MatchByWalk(c.outline, c.hotspots);
        ASSERT_EQ(outline.Count(), Int32(expected.size())) << c.name;
        for (Int32 i = 0; i < outline.Count(); ++i) {
            // Compared exactly, because the result is a copy of a survey point. A tolerance would
            // hide that a neighbouring point was picked.
            EXPECT_EQ(outline[i].x, expected[size_t(i)].x) << c.name << " " << i;
            EXPECT_EQ(outline[i].y, expected[size_t(i)].y) << c.name << " " << i;
            EXPECT_EQ(outline[i].z, expected[size_t(i)].z) << c.name << " " << i;
        }
    }
}

TEST_F(ElementOutlineTest, SmallTestsAndTexts)
{
    TQ_Poly square;
    square.SetFromCoords(Square(), true);
    EXPECT_TRUE(TestPointInElementPolygon(square, {2, 2}));
    // This point lies on the right edge of the square, and the edge does not count as inside here.
    EXPECT_FALSE(TestPointInElementPolygon(square, {4, 2}));
    EXPECT_FALSE(IsPointInElementPolygon(square, {5, 2}));

    TQ_String text;
    EXPECT_EQ(ZeroPaddedNumberText(text, 7).ToUniString().ToUtf8(), "00007");
    EXPECT_EQ(ZeroPaddedNumberText(text, 12345).ToUniString().ToUtf8(), "12345");
    // Five digits is the least width, not a limit: a longer number is not cut.
    EXPECT_EQ(ZeroPaddedNumberText(text, 123456).ToUniString().ToUtf8(), "123456");

    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    // Starts as true, so that the false expected below must have been written by the call.
    bool changed = true;
    const double zmin = -3.0;
    mesh.mesh.skirtLevel = 3.5;
    EXPECT_TRUE(AdjustMeshSkirtLevel(mesh, &zmin, changed));
    EXPECT_FALSE(changed);
    // The lowest point is 3 below the base. A skirt of 3.5 reaches past it and stays, while 2.0
    // falls short and becomes 4.0, one more than the depth of 3.
    mesh.mesh.skirtLevel = 2.0;
    EXPECT_TRUE(AdjustMeshSkirtLevel(mesh, &zmin, changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(mesh.mesh.skirtLevel, 4.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
