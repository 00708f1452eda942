// Constraint lines: the drawing input and the crossing clean-up, whose grid
// must delete exactly the lines the pairwise scan deletes.

#include "surface/ConstraintLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

class ConstraintLinesTest : public HostTest {
protected:
    ConstraintLinesTest()
    {
        gAppData->constraintSettings.SetDefaults();
        gAppData->constraintSettings.layer = 1;
    }
    ~ConstraintLinesTest() override { gOwnElementCreation = false; }

    API_Element Line(double x0, double y0, double x1, double y1)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_LineID;
        e.header.layer = 1;
        e.line.begin = {x0, y0};
        e.line.end = {x1, y1};
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::ConstraintLine, e));
        return e;
    }

    std::vector<std::string> AlertTexts()
    {
        std::vector<std::string> texts;
        for (const sim::AlertRecord& alert : host.UI().Alerts()) texts.push_back(alert.largeText);
        return texts;
    }

    static bool Exists(const API_Guid& guid)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = guid;
        return HostGetElement(&read) == NoError;
    }
};

TEST_F(ConstraintLinesTest, TheInputRefusesOtherHotspotsAndCrossingsAndEndsOnTheChainStart)
{
    const API_Element plain = CreateTagged(API_HotspotID, 0);
    PlaceSurveyPoint(0.0, 0.0);  // p1
    PlaceSurveyPoint(4.0, 0.0);  // p2
    PlaceSurveyPoint(2.0, -2.0);
    PlaceSurveyPoint(2.0, 2.0);
    PlaceSurveyPoint(4.0, 4.0);
    const API_Element existing = Line(2.0, -2.0, 2.0, 2.0);
    const API_Element sharing = Line(4.0, 0.0, 4.0, 4.0);

    host.UI().ExpectDialog(32545, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    API_Neig onPlain{};
    onPlain.kind = 50;
    onPlain.guid = plain.header.guid;
    host.Input().QueuePoint({9.0, 9.0, 0.0}, {}, onPlain);  // not a survey point: 32
    host.Input().QueuePoint({2.0, 2.0, 0.0});               // first end, exactly on a point
    host.Input().QueuePoint({2.0, -2.0, 0.0});              // along the existing line: touches
    host.Input().QueuePoint({4.0, 4.0, 0.0});               // end elsewhere: accepted
    host.Input().QueuePoint({4.0, 4.0, 0.0});               // the chain start: ends the tool

    ConstraintToolData tool;
    // (2,2) to (2,-2) shares both ends with the existing line and is taken.
    EXPECT_EQ(CreateConstraint(tool), 0);
    const std::vector<std::string> alerts = AlertTexts();
    ASSERT_GE(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "You must select a point.");
    EXPECT_TRUE(Exists(existing.header.guid));
    EXPECT_TRUE(Exists(sharing.header.guid));

    GS::Array<API_Guid> lines;
    ASSERT_EQ(HostGetElementList(API_LineID, &lines), NoError);
    EXPECT_EQ(lines.GetSize(), 4u);
    EXPECT_TRUE(gOwnElementCreation);
    // The drawn lines are watched like imported ones, so a drag is put back.
    for (UInt32 i = 0; i < lines.GetSize(); ++i) {
        if (!(lines[i] == existing.header.guid) && !(lines[i] == sharing.header.guid)) {
            EXPECT_TRUE(host.Elements().IsObserved(lines[i]));
        }
    }
}

TEST_F(ConstraintLinesTest, ACrossingEndIsRefusedWithItsMessageAndAskedAgain)
{
    PlaceSurveyPoint(0.0, 0.0);
    PlaceSurveyPoint(4.0, 0.0);
    PlaceSurveyPoint(2.0, -2.0);
    PlaceSurveyPoint(2.0, 2.0);
    Line(2.0, -2.0, 2.0, 2.0);

    host.UI().ExpectDialog(32545, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.Input().QueuePoint({0.0, 0.0, 0.0});
    host.Input().QueuePoint({4.0, 0.0, 0.0});  // crosses: 33, asked again
    host.Input().QueuePoint({0.0, 0.0, 0.0});  // the start again: ends
    ConstraintToolData tool;
    EXPECT_EQ(CreateConstraint(tool), 0);
    const std::vector<std::string> alerts = AlertTexts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The constraint inserted intersects other constraints! Re-enter.");
    EXPECT_EQ(host.Input().LineRequests().size(), 2u);
    EXPECT_FALSE(gOwnElementCreation);
}

TEST_F(ConstraintLinesTest, TheGridDeletesExactlyWhatThePairwiseScanDeletes)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(0.0, 50.0);
    struct Segment {
        double x0, y0, x1, y1;
    };
    std::vector<Segment> segments;
    std::vector<API_Guid> guids;
    for (int i = 0; i < 300; ++i) {
        Segment s{coordinate(random), coordinate(random), 0, 0};
        s.x1 = s.x0 + coordinate(random) / 10.0;
        s.y1 = s.y0 + coordinate(random) / 10.0 - 2.5;
        if (i % 50 == 0) s = Segment{s.x0, s.y0, s.x0, s.y0 + 3.0};  // vertical
        if (i % 50 == 1) s = Segment{s.x0, s.y0, s.x0 + 4.0, s.y0};  // horizontal
        // Long lines across many short ones' cells, one of them horizontal.
        if (i % 40 == 2) s = Segment{s.x0, -1.0, 50.0 - s.x0, 51.0};
        if (i == 3) s = Segment{-1.0, s.y0, 51.0, s.y0};
        if (i == 4) s = Segment{5.0, 5.0, 5.0, 5.0};  // a point
        // A far group of its own, where a crossing still counts.
        if (i >= 290)
            s = Segment{1e5 + s.x0 / 10.0, 2e5 + s.y0 / 10.0, 1e5 + s.x1 / 10.0, 2e5 + s.y1 / 10.0};
        segments.push_back(s);
        guids.push_back(Line(s.x0, s.y0, s.x1, s.y1).header.guid);
    }
    // The pairwise scan as the host's order gives it.
    auto crosses = [](const Segment& a, const Segment& b) {
        auto same = [](double ax, double ay, double bx, double by) {
            return std::fabs(ax - bx) < 1e-7 && std::fabs(ay - by) < 1e-7;
        };
        if (same(a.x0, a.y0, b.x0, b.y0) || same(a.x0, a.y0, b.x1, b.y1) ||
            same(a.x1, a.y1, b.x0, b.y0) || same(a.x1, a.y1, b.x1, b.y1))
            return false;
        const double d = (b.y1 - b.y0) * (a.x1 - a.x0) - (b.x1 - b.x0) * (a.y1 - a.y0);
        if (std::fabs(d) < 1e-5) return false;
        const double t = ((a.y0 - b.y0) * (a.x1 - a.x0) + (b.x0 - a.x0) * (a.y1 - a.y0)) / d;
        const double s = std::fabs(a.x1 - a.x0) >= 1e-5
                             ? (t * (b.x1 - b.x0) + b.x0 - a.x0) / (a.x1 - a.x0)
                             : (t * (b.y1 - b.y0) + b.y0 - a.y0) / (a.y1 - a.y0);
        return t >= 0 && t <= 1 && s >= 0 && s <= 1;
    };
    std::vector<bool> gone(segments.size(), false);
    int expected = 0;
    for (size_t a = 0; a < segments.size(); ++a) {
        if (gone[a]) continue;
        for (size_t b = a + 1; b < segments.size(); ++b)
            if (!gone[b] && crosses(segments[a], segments[b])) {
                gone[b] = true;
                ++expected;
            }
    }
    ASSERT_GT(expected, 10);
    host.Log().Keep(true);
    host.Log().Clear();
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), expected);
    // One host call deletes them all: each call costs the project's size.
    std::vector<std::string> deletions;
    for (const std::string& line : host.Log().Lines())
        if (line.rfind("HostDeleteElements", 0) == 0) deletions.push_back(line);
    EXPECT_EQ(deletions,
              std::vector<std::string>{"HostDeleteElements " + std::to_string(expected) + ": ok"});
    for (size_t i = 0; i < guids.size(); ++i) EXPECT_EQ(Exists(guids[i]), !gone[i]) << i;
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
