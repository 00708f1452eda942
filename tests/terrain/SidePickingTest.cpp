// Picking the two end sides of a fill by clicks, with the refusals and
// their messages, and the split of the fill's outline into two edges.

#include "terrain/SidePicking.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInput.h"
#include "SimInterface.h"

namespace LV_TEST_UNIT {

namespace {

const char* const kOutermost = "Click on a segment of the outermost polygon of the fill selected.";
const char* const kArc = "You must click on a segment of the fill representing a line, not an arc.";
const char* const kSame = "You must click on a segment different from the previous one.";
const char* const kOnFill = "You must click on the selected fill.";
const char* const kAdjacent = "You must click on a segment not adjacent to the previous one.";

// A 10 x 10 square drawn clockwise from the origin: side 1 runs up the left,
// 2 along the top, 3 down the right, 4 back along the bottom.
const std::vector<API_Coord> kSquare = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};

// A hexagon drawn clockwise, sides 1 to 6.
const std::vector<API_Coord> kHexagon = {{0, 0},  {0, 10},   {10, 20}, {20, 10},
                                         {20, 0}, {10, -10}, {0, 0}};

class SidePickingTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    // A fill of one contour (repeating its first point), read as the road
    // tools read it.
    void ReadFill(BaseRSWCls& object, const std::vector<API_Coord>& contour,
                  const std::vector<API_PolyArc>& arcs = {})
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HatchID;
        element.header.layer = 1;
        element.hatch.poly.coordCount = Int32(contour.size());
        element.hatch.poly.contourCount = 1;
        element.hatch.poly.arcCount = Int32(arcs.size());
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        std::vector<API_Coord> coords{{0, 0}};
        coords.insert(coords.end(), contour.begin(), contour.end());
        memo.coords = NewHandle(coords);
        memo.contourEnds = NewHandle(std::vector<Int32>{0, Int32(contour.size())});
        memo.arcs = NewHandle(arcs);
        ASSERT_EQ(HostCreateElement(&element, &memo), NoError);
        HostDisposeElementMemo(&memo);
        object.inputHead = element.header;
        ASSERT_TRUE(object.ReadElementPrims(false, true, false, false, false));
    }

    // A click on side `segment` of the fill the object reads.
    void ClickOnFill(const BaseRSWCls& object, Int32 segment, Int32 subIndex = 0)
    {
        API_Neig neig{};
        neig.guid = object.inputHead.guid;
        neig.index = segment;
        neig.subIndex = subIndex;
        host.Input().QueuePoint({0, 0, 0}, {}, neig);
    }
    void ClickAt(double x, double y) { host.Input().QueuePoint({x, y, 0}); }

    std::vector<std::string> Alerts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    std::vector<std::pair<double, double>> Points(const TQ_List<TQ_Coord3DLong>& list)
    {
        std::vector<std::pair<double, double>> out;
        for (Int32 i = 0; i < list.Count(); ++i) out.push_back({list[i].x, list[i].y});
        return out;
    }
};

TEST_F(SidePickingTest, AdjacentSidesAreRefusedOnBothSidesOfTheWrap)
{
    {
        BaseRSWCls object;
        ReadFill(object, kSquare);
        ClickOnFill(object, 1);
        ClickOnFill(object, 2);  // next to 1
        ClickOnFill(object, 4);  // before 1, across the wrap
        ClickOnFill(object, 3);
        ASSERT_TRUE(object.PickFirstAndLastSide());
        EXPECT_EQ(object.firstSide, 1);
        EXPECT_EQ(object.lastSide, 3);
        EXPECT_EQ(Alerts(), (std::vector<std::string>{kAdjacent, kAdjacent}));
        // The prompts: first side once, last side three times.
        const auto& requests = host.Input().PointRequests();
        ASSERT_EQ(requests.size(), 4u);
        EXPECT_STREQ(requests[0].prompt, "Define the first side");
        EXPECT_STREQ(requests[3].prompt, "Define the last side");
    }
    host.UI().ClearAlerts();
    {
        // Clicks beside the fill, on the middle of sides 4, 3, 1 and 2.
        BaseRSWCls object;
        ReadFill(object, kSquare);
        ClickAt(5, 0);
        ClickAt(10, 5);
        ClickAt(0, 5);
        ClickAt(5, 10);
        ASSERT_TRUE(object.PickFirstAndLastSide());
        EXPECT_EQ(object.firstSide, 4);
        EXPECT_EQ(object.lastSide, 2);
        EXPECT_EQ(Alerts(), (std::vector<std::string>{kAdjacent, kAdjacent}));
    }
}

TEST_F(SidePickingTest, ClicksBesideTheFillFindTheSideTheyLieOn)
{
    BaseRSWCls object;
    ReadFill(object, kSquare);
    // The corner shared by sides 2 and 3 belongs to side 3, the corner where
    // side 4 ends to side 1.
    EXPECT_TRUE(object.FirstSideAtPoint({10, 10}));
    EXPECT_EQ(object.firstSide, 3);
    EXPECT_TRUE(object.FirstSideAtPoint({0, 0}));
    EXPECT_EQ(object.firstSide, 1);
    EXPECT_FALSE(object.LastSideAtPoint({0, 3}));  // side 1 again
    EXPECT_FALSE(object.LastSideAtPoint({5, 5}));  // inside, on no side
    EXPECT_FALSE(object.LastSideAtPoint({10 + 1e-6, 5}));
    EXPECT_TRUE(object.LastSideAtPoint({10, 5}));
    EXPECT_EQ(object.lastSide, 3);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{kSame, kOnFill, kOnFill}));

    // A fill without sides.
    BaseRSWCls empty;
    EXPECT_FALSE(empty.FirstSideAtPoint({0, 0}));
    EXPECT_EQ(Alerts().back(), kOnFill);
}

TEST_F(SidePickingTest, WrongClicksOnTheFillAreAskedAgain)
{
    // The square with its top side bulging up as a half circle.
    BaseRSWCls object;
    ReadFill(object, kSquare, {{2, 3, -std::numbers::pi}});
    ASSERT_EQ(object.pathSides[1].straight, 0);
    ClickOnFill(object, 1, 1);  // an inner contour
    ClickOnFill(object, 2);     // the arc
    ClickOnFill(object, 9);     // beyond the sides the fill has
    ClickOnFill(object, 0);
    ClickOnFill(object, 4);
    ClickOnFill(object, 4);  // the first side again
    ClickOnFill(object, 2);  // the arc
    ClickAt(5, 10);          // beside the fill, on the arc's chord: taken
    ASSERT_TRUE(object.PickFirstAndLastSide());
    EXPECT_EQ(object.firstSide, 4);
    EXPECT_EQ(object.lastSide, 2);
    EXPECT_EQ(Alerts(),
              (std::vector<std::string>{kOutermost, kArc, kOnFill, kOnFill, kSame, kArc}));
}

TEST_F(SidePickingTest, ACancelEndsThePickingWithoutAMessage)
{
    BaseRSWCls object;
    ReadFill(object, kSquare);
    host.Input().QueueCancel();
    EXPECT_FALSE(object.PickFirstAndLastSide());
    ClickOnFill(object, 1);
    host.Input().QueueCancel();
    EXPECT_FALSE(object.PickFirstAndLastSide());

    // Sides with no counterpart among the clockwise segments end the
    // picking the same way.
    object.pathPrims.Clear();
    ClickOnFill(object, 1);
    ClickOnFill(object, 3);
    EXPECT_FALSE(object.PickFirstAndLastSide());
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(SidePickingTest, SixSidesSplitIntoTheTwoEdgesBetweenThePickedSides)
{
    BaseRSWCls object;
    ReadFill(object, kHexagon);
    // Nothing picked yet: nothing to split.
    EXPECT_FALSE(object.SplitPrimsAtSides());
    EXPECT_EQ(object.pathPrims.Count(), 6);
    ClickOnFill(object, 3);
    ClickOnFill(object, 1);
    ASSERT_TRUE(object.PickFirstAndLastSide());
    ASSERT_EQ(object.firstSide, 3);
    ASSERT_EQ(object.lastSide, 1);
    ASSERT_TRUE(object.SplitPrimsAtSides());
    // From the end of side 3 to the start of side 1, and from the end of
    // side 1 to the start of side 3.
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Points(object.edgePointsA), (P{{20, 10}, {20, 0}, {10, -10}, {0, 0}}));
    EXPECT_EQ(Points(object.edgePointsB), (P{{0, 10}, {10, 20}}));
    EXPECT_EQ(object.firstSide, 1);
}

// Sides set as prim numbers, across the wrap, next to each other and the
// same side twice (whose last side is then the one before it); what follows
// the last side is all that stays of the path.
TEST_F(SidePickingTest, EveryPairOfSidesSplitsRoundTheOutline)
{
    using P = std::vector<std::pair<double, double>>;
    const struct {
        Int32 first, last;
        P a, b;
        Int32 lastAfter, primsLeft;
    } cases[] = {
        {1, 4, {{0, 10}, {10, 20}, {20, 10}}, {{20, 0}, {10, -10}, {0, 0}}, 3, 2},
        {5, 2, {{10, -10}, {0, 0}, {0, 10}}, {{10, 20}, {20, 10}, {20, 0}}, 3, 2},
        {2, 3, {{10, 20}}, {{20, 10}, {20, 0}, {10, -10}, {0, 0}, {0, 10}}, 1, 4},
        {4, 4, {{20, 0}, {10, -10}, {0, 0}, {0, 10}, {10, 20}}, {}, 5, 0},
    };
    for (const auto& c : cases) {
        BaseRSWCls object;
        ReadFill(object, kHexagon);
        object.firstSide = c.first;
        object.lastSide = c.last;
        ASSERT_TRUE(object.SplitPrimsAtSides()) << c.first << "," << c.last;
        EXPECT_EQ(Points(object.edgePointsA), c.a) << c.first << "," << c.last;
        EXPECT_EQ(Points(object.edgePointsB), c.b) << c.first << "," << c.last;
        EXPECT_EQ(object.firstSide, 1);
        EXPECT_EQ(object.lastSide, c.lastAfter) << c.first << "," << c.last;
        EXPECT_EQ(object.pathPrims.Count(), c.primsLeft) << c.first << "," << c.last;
    }
}

TEST_F(SidePickingTest, AFillDrawnTheOtherWayGivesTheSameEdges)
{
    // The hexagon drawn counter-clockwise, its bottom-right side an arc;
    // the same physical sides are clicked beside the fill.
    std::vector<API_Coord> reversed(kHexagon.rbegin(), kHexagon.rend());
    auto pick = [&](BaseRSWCls& object, const std::vector<API_Coord>& contour,
                    const std::vector<API_PolyArc>& arcs) {
        ReadFill(object, contour, arcs);
        ClickAt(15, 20 - 5);  // the side from (10, 20) to (20, 10)
        ClickAt(0, 5);        // the side from (0, 0) to (0, 10)
        ASSERT_TRUE(object.PickFirstAndLastSide());
        ASSERT_TRUE(object.SplitPrimsAtSides());
    };
    BaseRSWCls clockwise, counterClockwise;
    // Side 5 of the clockwise hexagon, (20, 0) to (10, -10), bulges out.
    pick(clockwise, kHexagon, {{5, 6, 1.0}});
    pick(counterClockwise, reversed, {{2, 3, -1.0}});
    EXPECT_EQ(Points(clockwise.edgePointsA), Points(counterClockwise.edgePointsA));
    EXPECT_EQ(Points(clockwise.edgePointsB), Points(counterClockwise.edgePointsB));
    ASSERT_EQ(clockwise.edgePointsA.Count(), 5);
    EXPECT_EQ(clockwise.edgePointsA[2].tag, 2);  // the arc's middle point
    EXPECT_TRUE(Alerts().empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
