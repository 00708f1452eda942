// Survey points: placing them, and the notification hooks that keep points
// and constraint lines consistent after the user's copies, moves and
// deletions.

#include "surface/SurveyPoints.h"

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
#include "SimInput.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "surface/ConstraintLines.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"

namespace LV_TEST_UNIT {

namespace {

// Fixture that installs the add-on's event handler in the simulated host and builds points and
// lines tagged as the add-on's own. Tests then act as the user, by copying, moving or deleting,
// and read the elements again to see what the handler did in response.
class SurveyPointsTest : public HostTest {
protected:
    SurveyPointsTest()
    {
        // Pending events are collected in a global, so leftovers of an earlier test would
        // otherwise be handled together with this test's first batch.
        ResetPendingElementEvents(*gPendingElementEvents);
        // The same handler receives both new elements and changes to observed ones.
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        SetDefaultPointSettings(gAppData->pointSettings);
        // While this flag is set, new elements count as the add-on's own and not as user copies.
        // Placing points leaves it set, so it is cleared before and after each test.
        gOwnElementCreation = false;
    }
    ~SurveyPointsTest() override { gOwnElementCreation = false; }

    // Makes a survey point by hand: the hotspot first, since the tag and the observer both need
    // the guid the host gives it. The settings' counter is not touched, so tests can choose the
    // number freely.
    API_Element Point(double x, double y, Int32 number = 1, double value = 0.0)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_HotspotID;
        e.header.layer = 1;
        e.hotspot.position = {x, y};
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        tag.name.AssignAnsi("P");
        tag.number = number;
        tag.value = value;
        tag.joinNumber = true;
        EXPECT_TRUE(tag.Write(TagKind::TerrainPoint, e));
        // The observer is what makes the host report later moves and deletions of this element to
        // the handler.
        HostAttachElementObserver(e.header.guid, 0);
        return e;
    }

    // Joins two points by a tagged line. The line copies their coordinates and its tag is given no
    // reference to them, so a point and a line end belong together only by lying at the same
    // place.
    API_Element Line(const API_Element& a, const API_Element& b)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_LineID;
        e.header.layer = 1;
        e.line.begin = a.hotspot.position;
        e.line.end = b.hotspot.position;
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        ElementTag tag;
        EXPECT_TRUE(tag.Write(TagKind::ConstraintLine, e));
        HostAttachElementObserver(e.header.guid, 0);
        return e;
    }

    // Asks the host by guid alone, so it works for a structure in which only the guid was filled
    // in.
    static bool Exists(const API_Element& e)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = e.header.guid;
        return HostGetElement(&read) == NoError;
    }

    // Fetches the element's present state. The structures returned by Point and Line are copies
    // from the time of creation and do not follow later moves.
    static API_Element Read(const API_Element& e)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = e.header.guid;
        EXPECT_EQ(HostGetElement(&read), NoError);
        return read;
    }

    // Reads the tag from the element as it is now and fails the test if it no longer carries a
    // point's tag.
    static ElementTag Fields(const API_Element& e)
    {
        ElementTag tag;
        EXPECT_TRUE(tag.ReadFields(TagKind::TerrainPoint, Read(e), true));
        return tag;
    }

    // Counts the alerts that contain the text, so a test can tell one message from a repeated one.
    size_t AlertsWith(const std::string& text)
    {
        size_t n = 0;
        for (const sim::AlertRecord& alert : host.UI().Alerts())
            if (alert.largeText.find(text) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(SurveyPointsTest, PlacedPointsAreNumberedModuloAndAClickOnAPointIsRefused)
{
    const API_Element existing = Point(5.0, 5.0);
    // The last number before the counter wraps: the first point gets 99999, the second 0, and the
    // counter ends at 1.
    gAppData->pointSettings.counter = 99999;
    host.UI().ExpectDialog(32555, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.Input().QueuePoint({1.0, 1.0, 0.0});
    // This click reports the existing point as the element under the cursor. The next one gives
    // only coordinates, so it has to be recognised by its place in plan, whatever its z.
    API_Neig onPoint{};
    onPoint.kind = 50;
    onPoint.guid = existing.header.guid;
    host.Input().QueuePoint({5.0, 5.0, 0.0}, {}, onPoint);
    // The same place clicked without the snap, with a z of its own.
    host.Input().QueuePoint({5.0, 5.0, 2.5});
    host.Input().QueuePoint({2.0, 2.0, 0.0});
    host.Input().QueueCancel();

    PointToolData tool;
    EXPECT_EQ(PlacePointsLoop(tool), 0);

    EXPECT_EQ(AlertsWith("The point is already present"), 2u);
    // Two placed points, two refusals and the cancel: a refused click does not end the loop, and
    // it uses up no number.
    EXPECT_EQ(host.Input().PointRequests().size(), 5u);
    const std::vector<API_Element> hotspots = ElementsOfType(API_HotspotID);
    ASSERT_EQ(hotspots.size(), 3u);
    EXPECT_EQ(Fields(hotspots[1]).number, 99999);
    EXPECT_EQ(Fields(hotspots[2]).number, 0);
    EXPECT_EQ(hotspots[2].hotspot.position.x, 2.0);
    EXPECT_EQ(gAppData->pointSettings.counter, 1);
    // The flag stays set after the loop, because the host may report the last points only later,
    // and they must not be renumbered then.
    EXPECT_TRUE(gOwnElementCreation);
}

// A host that reports each command's new elements in a batch of its own,
// as the next input starts: every placed point is the add-on's own and keeps
// its number.
TEST_F(SurveyPointsTest, EachPointKeepsItsNumberWhenEveryCommandIsReportedAlone)
{
    gAppData->pointSettings.counter = 40;
    host.UI().ExpectDialog(32555, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    // The host calls the input's cursor feedback, and reports, as the cursor moves.
    const SurveyInputReadout readout = gSurveyInputReadout;
    // An empty callback stands in for the real readout, so the host has feedback to call while the
    // cursor moves but nothing is drawn.
    gSurveyInputReadout.feedback = [](const API_CursorPos*) {};
    // Delivers the report of the previous command's point as soon as the cursor moves towards the
    // next click, that is, in the middle of the placing loop.
    host.Input().WatchCursor([this](const API_Coord3D&) { host.Notify().ReportAddonCreations(); });
    for (double x : {1.0, 2.0, 3.0}) host.Input().QueuePoint({x, x, 0.0}, {{x, x, 0.0}});
    // The cancel has a cursor move too, so the third point is reported before the loop ends.
    host.Input().QueueCancel({{9.0, 9.0, 0.0}});
    PointToolData tool;
    EXPECT_EQ(PlacePointsLoop(tool), 0);
    host.Notify().ReportAddonCreations();

    GS::Array<API_Guid> hotspots;
    ASSERT_EQ(HostGetElementList(API_HotspotID, &hotspots), NoError);
    ASSERT_EQ(hotspots.GetSize(), 3u);
    for (UInt32 i = 0; i < 3; ++i) {
        API_Element point;
        std::memset(&point, 0, sizeof point);
        point.header.guid = hotspots[i];
        // Numbers 40, 41 and 42 in order of placing. A point mistaken for a user's copy would be
        // given a new number here and would push the counter past 43.
        EXPECT_EQ(Fields(point).number, Int32(40 + i)) << i;
    }
    EXPECT_EQ(gAppData->pointSettings.counter, 43);
    // The readout is a global, so the original is put back for later tests.
    gSurveyInputReadout = readout;
}

// With no point placed there is nothing left for the host to report, so the flag must be clear;
// otherwise the user's next copy would be taken for the add-on's own element.
TEST_F(SurveyPointsTest, CancellingTheFirstClickPlacesNothingAndLeavesNoFlag)
{
    host.UI().ExpectDialog(32555, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.Input().QueueCancel();
    PointToolData tool;
    EXPECT_EQ(PlacePointsLoop(tool), 0);
    EXPECT_FALSE(gOwnElementCreation);
    EXPECT_EQ(host.Elements().ElementCount(), 0u);
}

TEST_F(SurveyPointsTest, ACopyElsewhereIsRenumberedWithTheDefaultsAndKeepsItsElevation)
{
    gAppData->pointSettings.counter = 41;
    // Stands for a pasted point that still has its original's tag: number 7, elevation 12.5. The
    // copy notification sent next replaces the number with the counter's 41 and leaves the
    // elevation.
    const API_Element pasted = Point(3.0, 4.0, 7, 12.5);
    host.Notify().SendBatch(APINotifyElement_Copy, {pasted.header});
    const ElementTag tag = Fields(pasted);
    EXPECT_EQ(tag.number, 41);
    EXPECT_EQ(tag.value, 12.5);
    EXPECT_EQ(gAppData->pointSettings.counter, 42);
}

TEST_F(SurveyPointsTest, ACopyOntoAPointIsDeletedAndOfTwoCoincidingCopiesTheFirstStays)
{
    const API_Element original = Point(0.0, 0.0);
    std::vector<API_Guid> copies;
    // The copy is not displaced, so it lands exactly on its original and the handler deletes it,
    // not the original.
    ASSERT_EQ(host.Notify().Copy({original.header.guid}, &copies), NoError);
    ASSERT_EQ(copies.size(), 1u);
    API_Element copy;
    std::memset(&copy, 0, sizeof copy);
    copy.header.guid = copies[0];
    EXPECT_FALSE(Exists(copy));
    EXPECT_TRUE(Exists(original));

    const API_Element a = Point(9.0, 9.0);
    const API_Element b = Point(9.0, 9.0);
    // Neither point was there before the batch, so the order within it decides: the first is kept
    // and the second then counts as lying on it.
    host.Notify().SendBatch(APINotifyElement_Copy, {a.header, b.header});
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST_F(SurveyPointsTest, MovesPutBackPointsDroppedOnPointsAndDragConstraintEnds)
{
    const API_Element p1 = Point(0.0, 0.0);
    const API_Element p2 = Point(4.0, 0.0);
    const API_Element line = Line(p1, p2);

    // Takes p2 from (4, 0) to (0, 0), where p1 lies, so the handler moves it back to x = 4.
    ASSERT_EQ(host.Notify().Edit({p2.header.guid}, sim::Notifications::Drag(-4.0, 0.0)), NoError);
    EXPECT_EQ(Read(p2).hotspot.position.x, 4.0);

    // The target (4, 3) is free, so the move stands and the line's end at p2's old place follows
    // it, while its beginning at p1 stays.
    ASSERT_EQ(host.Notify().Edit({p2.header.guid}, sim::Notifications::Drag(0.0, 3.0)), NoError);
    const API_Element moved = Read(line);
    EXPECT_EQ(moved.line.begin.x, 0.0);
    EXPECT_EQ(moved.line.end.x, 4.0);
    EXPECT_EQ(moved.line.end.y, 3.0);
}

// Only the line that ended at the deleted point goes. The other starts at the same p1 but runs to
// p3, so it still has a point at both ends.
TEST_F(SurveyPointsTest, DeletingAPointRemovesTheLinesThatLostAnEnd)
{
    const API_Element p1 = Point(0.0, 0.0);
    const API_Element p2 = Point(4.0, 0.0);
    const API_Element p3 = Point(4.0, 4.0);
    const API_Element kept = Line(p1, p3);
    const API_Element lost = Line(p1, p2);
    ASSERT_EQ(host.Notify().Delete({p2.header.guid}), NoError);
    EXPECT_FALSE(Exists(lost));
    EXPECT_TRUE(Exists(kept));
}

TEST_F(SurveyPointsTest, TheLaterOfTwoCrossingLinesIsDeletedAndTheUserIsTold)
{
    const API_Element a = Point(0.0, 0.0);
    const API_Element b = Point(2.0, 2.0);
    const API_Element c = Point(0.0, 2.0);
    const API_Element d = Point(2.0, 0.0);
    // Lies away from the lines. Its deletion serves only to set off the handler, which then checks
    // the constraint lines.
    const API_Element spare = Point(7.0, 7.0);
    const API_Element first = Line(a, b);
    // Crosses the first line at (1, 1), inside both, and was made later, so it is the one to go.
    const API_Element second = Line(c, d);
    // Shares an end with each of the two diagonals. Meeting at an end is not a crossing, so it
    // stays.
    const API_Element touching = Line(b, c);
    ASSERT_EQ(host.Notify().Delete({spare.header.guid}), NoError);
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(touching));
    EXPECT_EQ(AlertsWith("crossed other constraint lines: 1"), 1u);
}

// The drag reads only the points and lines near the moved point: after
// undo, redo, new and deleted elements and the lines the hooks moved, each
// drag is checked against a scan of the whole project made before it.
TEST_F(SurveyPointsTest, EachDragDoesWhatAScanOfTheWholeProjectSays)
{
    // Compares places in plan only, with a tolerance for the rounding left by repeated moves.
    auto coincide = [](const API_Coord& a, const API_Coord& b) {
        return std::fabs(a.x - b.x) < 1e-7 && std::fabs(a.y - b.y) < 1e-7;
    };
    auto tagged = [](const API_Element& e, TagKind kind) {
        ElementTag tag;
        return tag.Read(kind, e);
    };
    // Works out the expected result from a scan of the project, performs the drag as the user
    // would, and compares. The scan has to come first, since afterwards the line ends are no
    // longer at the old place.
    auto drag = [&](const API_Element& point, double dx, double dy) {
        // Read from the host each time, because earlier drags, undo and redo may have moved the
        // point since it was created.
        const API_Coord from = Read(point).hotspot.position;
        const API_Coord to{from.x + dx, from.y + dy};
        bool blocked = false;
        for (const API_Element& other : ElementsOfType(API_HotspotID))
            blocked = blocked || (!(other.header.guid == point.header.guid) &&
                                  tagged(other, TagKind::TerrainPoint) &&
                                  coincide(other.hotspot.position, to));
        std::vector<API_Element> lines = ElementsOfType(API_LineID);
        // Turns the copied lines into the expected state: ends at the old place move to the new
        // one, unless the drag is blocked by another point, in which case nothing may change.
        for (API_Element& line : lines) {
            if (blocked || !tagged(line, TagKind::ConstraintLine)) continue;
            if (coincide(line.line.begin, from)) line.line.begin = to;
            if (coincide(line.line.end, from)) line.line.end = to;
        }
        // Run as a user command, so the drag and the handler's changes to the lines can be taken
        // back with one undo.
        ASSERT_TRUE(host.Elements().UserCommand("drag", [&] {
            host.Notify().Edit({point.header.guid}, sim::Notifications::Drag(dx, dy));
        }));
        const API_Coord at = Read(point).hotspot.position;
        EXPECT_TRUE(coincide(at, blocked ? from : to)) << at.x << " " << at.y;
        const std::vector<API_Element> now = ElementsOfType(API_LineID);
        // The lines are paired by index, so a drag must neither add nor remove one; the moves
        // below are therefore chosen so that no lines cross.
        ASSERT_EQ(now.size(), lines.size());
        for (size_t i = 0; i < now.size(); ++i) {
            EXPECT_TRUE(coincide(now[i].line.begin, lines[i].line.begin)) << "line " << i;
            EXPECT_TRUE(coincide(now[i].line.end, lines[i].line.end)) << "line " << i;
        }
    };

    // Rows of points 10 m apart, 5 m between neighbours, each row's
    // neighbours joined by a line, and an untagged point and line that a
    // drag leaves alone. The drags go metres, from one neighbourhood of the
    // project to another.
    std::vector<std::vector<API_Element>> grid(5);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            grid[size_t(r)].push_back(Point(5.0 * c, 10.0 * r));
            if (c > 0) Line(grid[size_t(r)][size_t(c - 1)], grid[size_t(r)][size_t(c)]);
        }
    API_Element loose;
    std::memset(&loose, 0, sizeof loose);
    loose.header.type = API_LineID;
    loose.header.layer = 1;
    // Starts exactly at grid[2][2] but carries no tag, so it must stay when that point and the
    // tagged ends there move.
    loose.line.begin = {10.0, 20.0};
    loose.line.end = {10.0, 22.0};
    ASSERT_EQ(HostCreateElement(&loose, nullptr), NoError);

    drag(grid[2][2], 0.0, 5.0);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    drag(grid[2][2], 0.0, -5.0);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // After the redo the point is at (10, 15) again, not at its created place (10, 20), and the
    // drags that follow start from there.
    ASSERT_TRUE(host.Elements().RedoLastStep());
    drag(grid[2][3], 2.5, 0.0);
    drag(grid[2][2], 0.0, 2.5);
    drag(grid[3][2], 0.0, -2.5);

    // A point made after the first drag, points dragged onto others.
    const API_Element late = Point(50.0, 50.0);
    // From (5, 10) to (50, 50), onto the point just made, so it is blocked. The next drag, to (0,
    // 0), is blocked by a point of the grid.
    drag(grid[1][1], 45.0, 40.0);
    drag(grid[1][1], -5.0, -10.0);
    // From (50, 50) to (5, 20), which grid[2][1] occupies, so it is blocked. The next one goes to
    // (5, 15), which is free.
    drag(late, -45.0, -30.0);
    drag(late, -45.0, -35.0);

    // A point deleted with its lines, one made in its slot elsewhere.
    ASSERT_EQ(host.Notify().Delete({grid[4][5].header.guid}), NoError);
    const API_Element fresh = Point(100.0, 0.0);
    const API_Element freshLine = Line(grid[0][5], fresh);
    drag(fresh, 0.0, 5.0);
    // Two lines end at this point, its row's last and the new one, and both ends must go from (25,
    // 0) to (27.5, 2.5).
    drag(grid[0][5], 2.5, 2.5);

    // A line dragged alone is put back by its ends; a drag of an end then.
    ASSERT_EQ(host.Notify().Edit({freshLine.header.guid}, sim::Notifications::Drag(15.0, 15.0)),
              NoError);
    drag(fresh, 5.0, 0.0);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    // Brings the point back from (27.5, 2.5) to (25, 0), which finds both line ends only if the
    // handler knows where the earlier drags and the undo left them.
    drag(grid[0][5], -2.5, -2.5);
}

}  // namespace

}  // namespace LV_TEST_UNIT
