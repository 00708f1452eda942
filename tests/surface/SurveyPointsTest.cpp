// Survey points: placing them, and the notification hooks that keep points
// and constraint lines consistent after the user's copies, moves and
// deletions.

#include "surface/SurveyPoints.h"

#include <gtest/gtest.h>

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

class SurveyPointsTest : public HostTest {
protected:
    SurveyPointsTest()
    {
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        SetDefaultPointSettings(gAppData->pointSettings);
        gOwnElementCreation = false;
    }
    ~SurveyPointsTest() override { gOwnElementCreation = false; }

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
        HostAttachElementObserver(e.header.guid, 0);
        return e;
    }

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

    static bool Exists(const API_Element& e)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = e.header.guid;
        return HostGetElement(&read) == NoError;
    }

    static API_Element Read(const API_Element& e)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = e.header.guid;
        EXPECT_EQ(HostGetElement(&read), NoError);
        return read;
    }

    static ElementTag Fields(const API_Element& e)
    {
        ElementTag tag;
        EXPECT_TRUE(tag.ReadFields(TagKind::TerrainPoint, Read(e), true));
        return tag;
    }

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
    gAppData->pointSettings.counter = 99999;
    host.UI().ExpectDialog(32555, [](sim::DialogDriver& d) { d.Click(ItemNamed(d, "ok")); });
    host.Input().QueuePoint({1.0, 1.0, 0.0});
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
    EXPECT_EQ(host.Input().PointRequests().size(), 5u);
    const std::vector<API_Element> hotspots = ElementsOfType(API_HotspotID);
    ASSERT_EQ(hotspots.size(), 3u);
    EXPECT_EQ(Fields(hotspots[1]).number, 99999);
    EXPECT_EQ(Fields(hotspots[2]).number, 0);
    EXPECT_EQ(hotspots[2].hotspot.position.x, 2.0);
    EXPECT_EQ(gAppData->pointSettings.counter, 1);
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
    gSurveyInputReadout.feedback = [](const API_CursorPos*) {};
    host.Input().WatchCursor([this](const API_Coord3D&) { host.Notify().ReportAddonCreations(); });
    for (double x : {1.0, 2.0, 3.0}) host.Input().QueuePoint({x, x, 0.0}, {{x, x, 0.0}});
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
        EXPECT_EQ(Fields(point).number, Int32(40 + i)) << i;
    }
    EXPECT_EQ(gAppData->pointSettings.counter, 43);
    gSurveyInputReadout = readout;
}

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
    ASSERT_EQ(host.Notify().Copy({original.header.guid}, &copies), NoError);
    ASSERT_EQ(copies.size(), 1u);
    API_Element copy;
    std::memset(&copy, 0, sizeof copy);
    copy.header.guid = copies[0];
    EXPECT_FALSE(Exists(copy));
    EXPECT_TRUE(Exists(original));

    const API_Element a = Point(9.0, 9.0);
    const API_Element b = Point(9.0, 9.0);
    host.Notify().SendBatch(APINotifyElement_Copy, {a.header, b.header});
    EXPECT_TRUE(Exists(a));
    EXPECT_FALSE(Exists(b));
}

TEST_F(SurveyPointsTest, MovesPutBackPointsDroppedOnPointsAndDragConstraintEnds)
{
    const API_Element p1 = Point(0.0, 0.0);
    const API_Element p2 = Point(4.0, 0.0);
    const API_Element line = Line(p1, p2);

    ASSERT_EQ(host.Notify().Edit({p2.header.guid}, sim::Notifications::Drag(-4.0, 0.0)), NoError);
    EXPECT_EQ(Read(p2).hotspot.position.x, 4.0);

    ASSERT_EQ(host.Notify().Edit({p2.header.guid}, sim::Notifications::Drag(0.0, 3.0)), NoError);
    const API_Element moved = Read(line);
    EXPECT_EQ(moved.line.begin.x, 0.0);
    EXPECT_EQ(moved.line.end.x, 4.0);
    EXPECT_EQ(moved.line.end.y, 3.0);
}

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
    const API_Element spare = Point(7.0, 7.0);
    const API_Element first = Line(a, b);
    const API_Element second = Line(c, d);
    const API_Element touching = Line(b, c);
    ASSERT_EQ(host.Notify().Delete({spare.header.guid}), NoError);
    EXPECT_TRUE(Exists(first));
    EXPECT_FALSE(Exists(second));
    EXPECT_TRUE(Exists(touching));
    EXPECT_EQ(AlertsWith("crossed other constraint lines: 1"), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
