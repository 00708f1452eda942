// Constraint lines: the drawing input and the crossing clean-up, whose grid
// must delete exactly the lines the pairwise scan deletes.

#include "surface/ConstraintLines.h"

#include <gtest/gtest.h>

#include <algorithm>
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
#include "SimProjectData.h"
#include "SimUserEdits.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "shell/ProjectEvents.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"

namespace LV_TEST_UNIT {

namespace {

struct Segment {
    double x0, y0, x1, y1;
};

// The crossing test the pruning is defined by: ends included, lines sharing
// an end and parallel lines never.
bool Crosses(const Segment& a, const Segment& b)
{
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
}

// The pairwise scan in the host's order: which segments go.
std::vector<bool> PairwiseScan(const std::vector<Segment>& segments)
{
    std::vector<bool> gone(segments.size(), false);
    for (size_t a = 0; a < segments.size(); ++a) {
        if (gone[a]) continue;
        for (size_t b = a + 1; b < segments.size(); ++b)
            if (!gone[b] && Crosses(segments[a], segments[b])) gone[b] = true;
    }
    return gone;
}

class ConstraintLinesTest : public HostTest {
protected:
    ConstraintLinesTest()
    {
        gAppData->constraintSettings.SetDefaults();
        gAppData->constraintSettings.layer = 1;
    }
    ~ConstraintLinesTest() override { gOwnElementCreation = false; }

    // A constraint line, or with tagged false a plain line of the user's.
    API_Element Line(double x0, double y0, double x1, double y1, bool tagged = true)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_LineID;
        e.header.layer = 1;
        e.line.begin = {x0, y0};
        e.line.end = {x1, y1};
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        if (tagged) {
            EXPECT_TRUE(tag.Write(TagKind::ConstraintLine, e));
        }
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
    // With a far group of its own, where a crossing still counts, the cells
    // across the lines' box outnumber the lines' pieces; without it they do
    // not, and the cells are counted in a table of them all.
    for (const bool farGroup : {true, false}) {
        SCOPED_TRACE(farGroup ? "a far group" : "one group");
        ForgetConstraintLineChanges();
        host.Elements().Restore({});
        std::mt19937 random(7);
        std::uniform_real_distribution<double> coordinate(0.0, 50.0);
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
            if (farGroup && i >= 290)
                s = Segment{1e5 + s.x0 / 10.0, 2e5 + s.y0 / 10.0, 1e5 + s.x1 / 10.0,
                            2e5 + s.y1 / 10.0};
            segments.push_back(s);
            guids.push_back(Line(s.x0, s.y0, s.x1, s.y1).header.guid);
        }
        std::vector<bool> gone = PairwiseScan(segments);
        const int expected = int(std::count(gone.begin(), gone.end(), true));
        ASSERT_GT(expected, 10);
        host.Log().Keep(true);
        host.Log().Clear();
        EXPECT_EQ(RemoveCrossingConstraints(nullptr), expected);
        // One host call deletes them all: each call costs the project's size.
        std::vector<std::string> deletions;
        for (const std::string& line : host.Log().Lines())
            if (line.rfind("HostDeleteElements", 0) == 0) deletions.push_back(line);
        EXPECT_EQ(deletions, std::vector<std::string>{"HostDeleteElements " +
                                                      std::to_string(expected) + ": ok"});
        for (size_t i = 0; i < guids.size(); ++i) EXPECT_EQ(Exists(guids[i]), !gone[i]) << i;
        EXPECT_EQ(RemoveCrossingConstraints(nullptr), 0);
    }
}

// Survey lines come end to end, and the first look keeps a line's begin
// only where it is not the end of the line before: chains of fifty lines
// run forward (each begins where the one before ends), backward (each ends
// where the one before begins) and turning each other line round, and a
// chain across them holds the only crossings; they are found as the
// pairwise scan finds them.
TEST_F(ConstraintLinesTest, LinesEndToEndShowTheCrossingsOfThePairwiseScan)
{
    ForgetConstraintLineChanges();
    std::vector<Segment> segments;
    std::vector<API_Guid> guids;
    enum class Order { Forward, Backward, Turning };
    const auto chain = [&](const std::vector<API_Coord>& points, Order order) {
        for (size_t i = 1; i < points.size(); ++i) {
            API_Coord a = points[i - 1], b = points[i];
            if (order == Order::Backward || (order == Order::Turning && i % 2 == 0))
                std::swap(a, b);
            const Segment s{a.x, a.y, b.x, b.y};
            segments.push_back(s);
            guids.push_back(Line(s.x0, s.y0, s.x1, s.y1).header.guid);
        }
    };
    const Order orders[] = {Order::Forward, Order::Backward, Order::Turning};
    for (int row = 0; row < 3; ++row) {
        std::vector<API_Coord> points;
        for (int i = 0; i <= 50; ++i) points.push_back({double(i), row * 2.0 + (i % 2) * 0.5});
        chain(points, orders[row]);
    }
    std::vector<API_Coord> across;
    for (int i = 0; i <= 24; ++i) across.push_back({37.3 + (i % 2) * 0.05, 0.1 + i * 0.2});
    chain(across, Order::Forward);
    const std::vector<bool> gone = PairwiseScan(segments);
    const int expected = int(std::count(gone.begin(), gone.end(), true));
    ASSERT_GE(expected, 1);
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), expected);
    for (size_t i = 0; i < guids.size(); ++i) EXPECT_EQ(Exists(guids[i]), !gone[i]) << i;
}

// The user's plain lines neither go nor count: crossing each other, the
// constraint lines, or lying far off, they leave the clean-up deleting what
// the pairwise scan of the constraint lines alone deletes. Where no two
// constraint lines cross, only lines that cross another have their user
// data read.
TEST_F(ConstraintLinesTest, PlainLinesNeitherGoNorHideACrossing)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0.0, 50.0);
    std::vector<Segment> tagged;
    std::vector<API_Guid> taggedGuids, plainGuids;
    for (int i = 0; i < 240; ++i) {
        Segment s{coordinate(random), coordinate(random), 0, 0};
        s.x1 = s.x0 + coordinate(random) / 10.0;
        s.y1 = s.y0 + coordinate(random) / 10.0 - 2.5;
        // A plain line far off widens the plain lines' reach and cells.
        if (i == 5) s = Segment{-3e5, 4e5, -3e5 + 900.0, 4e5 + 700.0};
        const bool plain = i % 3 == 0;
        const API_Guid guid = Line(s.x0, s.y0, s.x1, s.y1, !plain).header.guid;
        if (plain) {
            plainGuids.push_back(guid);
            continue;
        }
        tagged.push_back(s);
        taggedGuids.push_back(guid);
    }
    const std::vector<bool> gone = PairwiseScan(tagged);
    const int expected = int(std::count(gone.begin(), gone.end(), true));
    ASSERT_GT(expected, 10);
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), expected);
    for (size_t i = 0; i < taggedGuids.size(); ++i) EXPECT_EQ(Exists(taggedGuids[i]), !gone[i]);
    for (const API_Guid& guid : plainGuids) EXPECT_TRUE(Exists(guid));

    // A fresh project: constraint lines in a row, end to end, and plain
    // lines crossing them and each other.
    ForgetConstraintLineChanges();
    host.Elements().Restore({});
    std::vector<API_Guid> row;
    for (int i = 0; i < 20; ++i) row.push_back(Line(i, 0.0, i + 1.0, 0.0).header.guid);
    Line(0.5, -1.0, 0.5, 1.0, false);
    Line(0.0, -1.0, 1.0, 1.0, false);
    host.Log().Keep(true);
    host.Log().Clear();
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), 0);
    for (const API_Guid& guid : row) EXPECT_TRUE(Exists(guid));
    int userDataReads = 0;
    for (const std::string& line : host.Log().Lines())
        if (line.rfind("HostGetElementUserData", 0) == 0) ++userDataReads;
    EXPECT_LE(userDataReads, 4);
}

// A listed line the host fails to give is left out of the first look for a
// crossing; the lines after it still have their own user data read, so the
// constraint line crossing another still goes.
TEST_F(ConstraintLinesTest, ALineTheHostFailsToGiveShiftsNoOtherLinesTag)
{
    ForgetConstraintLineChanges();
    Line(20.0, 20.0, 21.0, 20.0, false);
    const API_Guid first = Line(0.0, 0.0, 2.0, 2.0).header.guid;
    const API_Guid later = Line(0.0, 2.0, 2.0, 0.0).header.guid;
    host.Failures().FailNthCall("HostGetElement", 1, APIERR_GENERAL);
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), 1);
    host.Failures().Reset();
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(later));
}

// The first look lets the lines' list go before it makes its cells and asks
// for it again for a pair; refused, it leaves the pair to the whole scan.
TEST_F(ConstraintLinesTest, AListRefusedForAPairLeavesItToTheWholeScan)
{
    ForgetConstraintLineChanges();
    const API_Guid first = Line(0.0, 0.0, 2.0, 2.0).header.guid;
    const API_Guid later = Line(0.0, 2.0, 2.0, 0.0).header.guid;
    host.Failures().FailNthCall("HostGetElementList", 2, APIERR_GENERAL);
    EXPECT_EQ(RemoveCrossingConstraints(nullptr), 1);
    host.Failures().Reset();
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(later));
}

// After its first run the clean-up reads only the lines noted since: each
// batch must still delete what a pairwise scan of the whole project deletes,
// with a crossing the project held from the start, a line on a locked
// layer, lines moved in the 3D window, undo and redo, a copy whose later
// moves the host does not report, and a project opened from file.
TEST_F(ConstraintLinesTest, EachBatchDeletesWhatAPairwiseScanOfTheWholeProjectDeletes)
{
    ASSERT_TRUE(LoadAddonLibrary(host));
    ASSERT_EQ(HostCatchProjectEvents(APINotify_All, ProjectEventHandler), NoError);
    ResetPendingElementEvents(*gPendingElementEvents);
    ASSERT_EQ(HostCatchNewElements(API_ZombieElemID, ElementEventHandler), NoError);
    ASSERT_EQ(HostInstallElementObserver(ElementEventHandler), NoError);
    sim::UserEdits edits(host);
    API_Attribute attribute;
    std::memset(&attribute, 0, sizeof attribute);
    attribute.header.typeID = API_LayerAttrID;
    std::strncpy(attribute.header.name, "Locked", sizeof attribute.header.name - 1);
    ASSERT_EQ(HostCreateAttribute(&attribute), NoError);
    const Int32 lockable = attribute.header.index;
    bool locked = false;

    // As a saved project holds them, every one watched: survey points 5 m
    // apart in rows 10 m apart, each row's neighbours joined, a diagonal
    // line, a long line and a short one beside its middle, a line crossing
    // the first row and one on the lockable layer.
    auto watched = [](const API_Element& e) {
        EXPECT_EQ(HostAttachElementObserver(e.header.guid, 0), NoError);
        return e;
    };
    std::vector<std::vector<API_Element>> grid(4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c) {
            grid[size_t(r)].push_back(watched(PlaceSurveyPoint(5.0 * c, 10.0 * r)));
            if (c > 0) watched(Line(5.0 * (c - 1), 10.0 * r, 5.0 * c, 10.0 * r));
        }
    const API_Element diagonal = watched(Line(30.0, 0.0, 35.0, 10.0));
    watched(PlaceSurveyPoint(70.0, 0.0));
    const API_Element far = watched(PlaceSurveyPoint(130.0, 60.0));
    watched(Line(70.0, 0.0, 130.0, 60.0));
    watched(Line(100.0, 40.0, 104.0, 36.0));
    watched(Line(2.5, -2.0, 2.5, 2.0));
    API_Element onLockable = watched(Line(32.5, 32.0, 32.5, 38.0));
    onLockable.header.layer = lockable;
    API_Element layerMask;
    std::memset(&layerMask, 0, sizeof layerMask);
    std::memset(&layerMask.header.layer, 0xff, sizeof layerMask.header.layer);
    ASSERT_EQ(HostChangeElement(&onLockable, &layerMask, nullptr, 0, true), NoError);

    struct Held {
        API_Guid guid;
        Segment at;
        bool locked;
    };
    // The constraint lines in the host's order.
    auto held = [&] {
        std::vector<Held> lines;
        for (const API_Element& e : ElementsOfType(API_LineID)) {
            ElementTag tag;
            if (!tag.Read(TagKind::ConstraintLine, e)) continue;
            const Segment at{e.line.begin.x, e.line.begin.y, e.line.end.x, e.line.end.y};
            lines.push_back({e.header.guid, at, locked && e.header.layer == lockable});
        }
        return lines;
    };
    auto select = [&](const std::vector<API_Guid>& guids) {
        ASSERT_EQ(edits.Select(ElementPicks(guids)), NoError);
    };
    // Drags the point and expects the lines with an end where it was to go
    // with it; then, unless in the 3D window, the later line of every
    // crossing pair to go but for those on a locked layer.
    int step = 0;
    auto expectDrag = [&](const API_Element& point, double dx, double dy, bool inThreeD = false) {
        ++step;
        API_Element read;
        ASSERT_EQ(GetElementByGuid(read, point.header.guid), NoError);
        const API_Coord from = read.hotspot.position;
        auto at = [&](double x, double y) {
            return std::fabs(x - from.x) < 1e-7 && std::fabs(y - from.y) < 1e-7;
        };
        std::vector<Held> expected = held();
        std::vector<Segment> segments;
        for (Held& line : expected) {
            if (at(line.at.x0, line.at.y0))
                line.at = {from.x + dx, from.y + dy, line.at.x1, line.at.y1};
            if (at(line.at.x1, line.at.y1))
                line.at = {line.at.x0, line.at.y0, from.x + dx, from.y + dy};
            segments.push_back(line.at);
        }
        const std::vector<bool> gone =
            inThreeD ? std::vector<bool>(segments.size(), false) : PairwiseScan(segments);
        std::vector<Held> kept;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!gone[i] || expected[i].locked) kept.push_back(expected[i]);

        if (inThreeD) BringToFront(APIWind_3DModel);
        select({point.header.guid});
        ASSERT_EQ(edits.Drag(dx, dy), 1u) << "step " << step;
        if (inThreeD) BringToFront(APIWind_FloorPlan);
        const std::vector<Held> now = held();
        ASSERT_EQ(now.size(), kept.size()) << "step " << step;
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(now[i].guid == kept[i].guid) << "step " << step << ", line " << i;
            EXPECT_NEAR(now[i].at.x0, kept[i].at.x0, 1e-9) << "step " << step << ", line " << i;
            EXPECT_NEAR(now[i].at.y0, kept[i].at.y0, 1e-9) << "step " << step << ", line " << i;
            EXPECT_NEAR(now[i].at.x1, kept[i].at.x1, 1e-9) << "step " << step << ", line " << i;
            EXPECT_NEAR(now[i].at.y1, kept[i].at.y1, 1e-9) << "step " << step << ", line " << i;
        }
    };
    auto count = [&] { return held().size(); };

    // 1: the first clean-up finds the crossing the project held.
    const size_t all = count();
    expectDrag(grid[0][9], 1.0, 0.0);
    EXPECT_EQ(count(), all - 1);
    // 2: a drag across the next row takes two of its lines.
    expectDrag(grid[1][1], 0.0, 12.0);
    EXPECT_EQ(count(), all - 3);
    // 3, 4: a line on a locked layer stays crossed until the layer opens.
    ASSERT_TRUE(host.Elements().SetLayerFlags(lockable, API_LayerFlag_Locked));
    locked = true;
    expectDrag(grid[3][7], 0.0, 5.0);
    EXPECT_EQ(count(), all - 3);
    ASSERT_TRUE(host.Elements().SetLayerFlags(lockable, 0));
    locked = false;
    expectDrag(grid[0][8], 0.0, -1.0);
    EXPECT_EQ(count(), all - 4);
    // 5, 6: a crossing made in the 3D window goes at the next batch on the
    // floor plan.
    expectDrag(grid[1][4], 0.0, 12.0, true);
    expectDrag(grid[1][9], 1.0, 0.0);
    EXPECT_EQ(count(), all - 6);
    // 7: the undo brings the crossing back; the next batch takes it again.
    ASSERT_TRUE(edits.Undo());
    EXPECT_EQ(count(), all - 4);
    expectDrag(grid[2][9], 1.0, 0.0);
    EXPECT_EQ(count(), all - 6);
    // 8: undone and redone, nothing is left to take.
    ASSERT_TRUE(edits.Undo());
    ASSERT_TRUE(edits.Redo());
    expectDrag(grid[3][9], 1.0, 0.0);
    EXPECT_EQ(count(), all - 6);
    // 9: a copy of the diagonal with its points, moved where the host tells
    // nothing (a copy is not watched) across a row.
    select({grid[0][6].header.guid, grid[1][7].header.guid, diagonal.header.guid});
    ASSERT_EQ(edits.Copy(30.0, 0.0), 3u);
    EXPECT_EQ(count(), all - 5);
    ASSERT_EQ(edits.Drag(-33.0, 15.0), 3u);
    expectDrag(grid[0][0], -1.0, 0.0);
    EXPECT_EQ(count(), all - 6);
    // 10: a project opened from file, holding a crossing no batch reported.
    watched(Line(50.0, 50.0, 55.0, 55.0));
    watched(Line(50.0, 55.0, 55.0, 50.0));
    ASSERT_TRUE(host.Files().MakeFolders(GS::UniString(u"C:\\Projects")));
    ASSERT_EQ(host.Project().SaveProject("C:\\Projects\\crossing.lvproj"), NoError);
    ASSERT_EQ(host.Project().OpenProject("C:\\Projects\\crossing.lvproj"), NoError);
    expectDrag(grid[3][0], -1.0, 0.0);
    EXPECT_EQ(count(), all - 5);
    // 11: the long line swung across the short one by its far end.
    expectDrag(far, 0.0, 6.0);
    EXPECT_EQ(count(), all - 6);
}

}  // namespace

}  // namespace LV_TEST_UNIT
