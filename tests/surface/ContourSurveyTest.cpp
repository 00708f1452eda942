// Survey points and constraint lines from drawn contour lines, and the edit
// of a selected survey, on the simulated host with the altitude dialog
// answered as a user would.

#include "surface/ContourSurvey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "shell/CommandEntries.h"
#include "shell/Globals.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

// Checks how line segments become a survey: grouped constraint lines with tagged points at their
// ends, all at the altitude given in a dialog. Survey feeds segments straight to
// ModifyContourLines, while the last two tests go through the full command from a selection.
// Results are read from the whole element database, so a test that surveys more than once has to
// clear the earlier elements first. Point numbers come from a counter in gAppData that the fixture
// sets, and altitudes are read back from the points' tags. The constants are dialog item numbers.
constexpr Int16 kOk = 1;
constexpr Int16 kCancel = 2;
constexpr Int16 kAltitude = 8;
constexpr Int16 kPointPen = 12;

// A tag that cannot be read is reported as a test failure, but the tag is still returned, so the
// caller's comparisons go on with whatever it holds.
ElementTag TagOf(TagKind kind, const API_Element& element)
{
    ElementTag tag;
    EXPECT_TRUE(tag.ReadFields(kind, element, true));
    return tag;
}

class ContourSurveyTest : public HostTest {
protected:
    ContourSurveyTest()
    {
        gAppData->pointSettings.name = TQ_String("C");
        // The first point surveyed in a test gets number 7 unless the test sets another start; the
        // altitude edit below relies on it.
        gAppData->pointSettings.counter = 7;
        gAppData->contourLineSettings.editLayer = 1;
        gAppData->contourLineSettings.layer = 1;
    }
    ~ContourSurveyTest() override { gOwnElementCreation = false; }

    void AnswerAltitude(double altitude)
    {
        // The altitude is captured by value because the script runs later, inside the command,
        // when this function has already returned.
        host.UI().ExpectDialog(kContourLineAltitudeDialogId, [altitude](sim::DialogDriver& d) {
            d.Type(kAltitude, altitude);
            d.Click(kOk);
        });
    }

    // Runs the survey on the segments with the altitude dialog confirmed.
    Int32 Survey(const std::vector<TQ_Segment2D>& input, std::vector<API_Elem_Head> drawn = {})
    {
        TQ_List<TQ_Segment2D> segments;
        for (const TQ_Segment2D& s : input) segments.Insert(s, -1);
        TQ_List<API_Elem_Head> sources;
        for (const API_Elem_Head& head : drawn) sources.Insert(head, -1);
        AnswerAltitude(12.5);
        ContourLineCls contour;
        return ModifyContourLines(contour, segments, sources);
    }
};

TEST_F(ContourSurveyTest, ClosedAndOpenLinesGiveTheirLinesAndPoints)
{
    // Each row gives the counts expected for its segments. A closed run of n lines has n points
    // and an open one n + 1, so the last row has (2 + 1) + (1 + 1) = 5 points for 3 lines.
    struct Row {
        const char* name;
        std::vector<TQ_Segment2D> segments;
        size_t lines, points;
    };
    const Row rows[] = {
        // Closed (and given out of order: the chaining joins it): n, n.
        {"closed", {{0, 0, 10, 0}, {10, 10, 0, 10}, {10, 0, 10, 10}, {0, 10, 0, 0}}, 4, 4},
        {"open", {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 20, 10}}, 3, 4},
        // Two separate open runs: each one ends on a point.
        {"two open runs", {{0, 0, 10, 0}, {10, 0, 20, 0}, {0, 50, 10, 50}}, 3, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Removes the elements of the row before, since the counts below take in every line and
        // hotspot of the project.
        for (Int32 type : {API_LineID, API_HotspotID}) {
            std::vector<API_Element> old = ElementsOfType(type);
            GS::Array<API_Guid> guids;
            for (const API_Element& e : old) guids.Push(e.header.guid);
            if (!guids.IsEmpty()) {
                ASSERT_EQ(HostDeleteElements(guids), NoError);
            }
        }
        ASSERT_EQ(Survey(row.segments), 0);
        const auto lines = ElementsOfType(API_LineID);
        const auto points = ElementsOfType(API_HotspotID);
        ASSERT_EQ(lines.size(), row.lines);
        ASSERT_EQ(points.size(), row.points);

        // Every line end stands on a point, and all are one group.
        std::set<std::pair<double, double>> at;
        // Positions are compared exactly. As many distinct positions as points means that no two
        // points share a place, so neighbouring lines use one common point.
        for (const API_Element& p : points) {
            at.insert({p.hotspot.position.x, p.hotspot.position.y});
            EXPECT_DOUBLE_EQ(TagOf(TagKind::TerrainPoint, p).value, 12.5);
            EXPECT_EQ(p.header.groupGuid, lines[0].header.groupGuid);
        }
        EXPECT_EQ(at.size(), points.size());
        for (const API_Element& l : lines) {
            EXPECT_TRUE(at.count({l.line.begin.x, l.line.begin.y}));
            EXPECT_TRUE(at.count({l.line.end.x, l.line.end.y}));
            ElementTag tag;
            EXPECT_TRUE(tag.Read(TagKind::ConstraintLine, l));
            // Needed beside the equality below, because ungrouped elements would all carry the
            // same empty group and pass it.
            EXPECT_FALSE(l.header.groupGuid == API_Guid{});
            EXPECT_EQ(l.header.groupGuid, lines[0].header.groupGuid);
        }
    }
    EXPECT_DOUBLE_EQ(gAppData->contourLineSettings.editElementInfo, 12.5);
}

// Two joined segments give three points. Starting at 99999 they take 99999, 0 and 1, which leaves
// the counter at 2. The numbers are gathered in a set, so the order of the points does not matter.
TEST_F(ContourSurveyTest, PointNumbersContinueAndWrapAfter99999)
{
    gAppData->pointSettings.counter = 99999;
    ASSERT_EQ(Survey({{0, 0, 10, 0}, {10, 0, 20, 0}}), 0);
    std::set<Int32> numbers;
    for (const API_Element& p : ElementsOfType(API_HotspotID))
        numbers.insert(TagOf(TagKind::TerrainPoint, p).number);
    EXPECT_EQ(numbers, (std::set<Int32>{99999, 0, 1}));
    EXPECT_EQ(gAppData->pointSettings.counter, 2);
}

TEST_F(ContourSurveyTest, AFailedStepUndoesTheWholeSurveyAndReports43)
{
    const API_Element drawn = [] {
        API_Element e = Blank(API_LineID);
        e.line.end = {10, 0};
        EXPECT_EQ(HostCreateElement(&e, nullptr), NoError);
        return e;
    }();
    // Grouping works on elements that already exist, so a refusal at this point shows whether
    // those made before it are taken back.
    host.Failures().FailNthCall("HostElementTool GRUP", 1, APIERR_GENERAL);
    ASSERT_EQ(Survey({{0, 0, 10, 0}, {10, 0, 20, 0}}, {drawn.header}), 43);
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
    ASSERT_EQ(ElementsOfType(API_LineID).size(), 1u);  // the drawing is still there

    // Cancelled: nothing at all.
    host.UI().ExpectDialog(kContourLineAltitudeDialogId,
                           [](sim::DialogDriver& d) { d.Click(kCancel); });
    TQ_List<TQ_Segment2D> segments;
    segments.Insert(TQ_Segment2D{0, 0, 1, 1}, -1);
    TQ_List<API_Elem_Head> sources;
    ContourLineCls contour;
    // Cancelling answers 0, as success does, so the missing hotspots are what shows that nothing
    // was made.
    EXPECT_EQ(ModifyContourLines(contour, segments, sources), 0);
    EXPECT_TRUE(ElementsOfType(API_HotspotID).empty());
}

TEST_F(ContourSurveyTest, AnAltitudeOnlyEditRewritesTagsAndNothingElse)
{
    ASSERT_EQ(Survey({{0, 0, 10, 0}, {10, 0, 20, 0}}), 0);
    // Copies from before the edit. They serve as the selection, while the checks collect the
    // elements again to see the new state.
    TQ_List<API_Element> points, lines;
    for (const API_Element& p : ElementsOfType(API_HotspotID)) points.Insert(p, -1);
    for (const API_Element& l : ElementsOfType(API_LineID)) lines.Insert(l, -1);
    // The stamp is compared after the edit to show that the lines were not rewritten at all, which
    // comparing their coordinates would not reveal.
    const UInt64 lineStamp = lines[0].header.stamp;
    const Int16 pen = points[0].hotspot.pen;

    AnswerAltitude(99.0);
    ContourLineCls contour;
    ASSERT_EQ(CreateContourLinesFromSelection(contour, points, lines), 0);
    for (const API_Element& p : ElementsOfType(API_HotspotID)) {
        const ElementTag tag = TagOf(TagKind::TerrainPoint, p);
        EXPECT_DOUBLE_EQ(tag.value, 99.0);
        EXPECT_EQ(p.hotspot.pen, pen);
    }
    // Names keep their numbers.
    EXPECT_EQ(TagOf(TagKind::TerrainPoint, ElementsOfType(API_HotspotID)[0]).number, 7);
    EXPECT_EQ(ElementsOfType(API_LineID)[0].header.stamp, lineStamp);

    // A pen edit changes the points' pen, and a failed change answers 43.
    host.UI().ExpectDialog(kContourLineAltitudeDialogId, [](sim::DialogDriver& d) {
        d.Type(kPointPen, Int32(9));
        d.Click(kOk);
    });
    // The refusal meets the pen change, so the pen must afterwards be the one read before the
    // first edit.
    host.Failures().FailNthCall("HostChangeElementParameters", 1, APIERR_GENERAL);
    EXPECT_EQ(CreateContourLinesFromSelection(contour, points, lines), 43);
    EXPECT_EQ(ElementsOfType(API_HotspotID)[0].hotspot.pen, pen);
}

TEST_F(ContourSurveyTest, TheContourCommandTurnsADrawnCircleIntoASurvey)
{
    // Starts with a count other than 12, so the 12 checked below must come from the dialog.
    gCurveDivision = {true, 1.0, 36};
    API_Element circle = Blank(API_CircleID);
    circle.arc.radius = 5;
    circle.arc.axisRatio = 1.0;
    ASSERT_EQ(HostCreateElement(&circle, nullptr), NoError);
    SelectElements({circle});
    // The curve dialog asks for 12 chords.
    host.UI().ExpectDialog(kCurveSegmentationDialogId, [](sim::DialogDriver& d) {
        d.Type(ItemNamed(d, "segments"), Int32(12));
        d.Click(kOk);
    });
    // The second of two queued answers: the curve is divided into chords first, and the altitude
    // is asked for the resulting segments.
    AnswerAltitude(3.0);
    RunContourLineCommand(*gAppData);
    // The command's outcome is read from this global, not from a return value.
    EXPECT_EQ(gCommandResult, 0);
    EXPECT_EQ(gCurveDivision.segmentCount, 12);
    // Twelve chords close the circle, so lines and points are equal in number, as for the closed
    // row above.
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 12u);
    EXPECT_EQ(ElementsOfType(API_HotspotID).size(), 12u);
    EXPECT_TRUE(ElementsOfType(API_CircleID).empty());  // the drawing is gone
}

TEST_F(ContourSurveyTest, TheContourCommandEditsASelectedSurvey)
{
    ASSERT_EQ(Survey({{0, 0, 10, 0}, {10, 0, 20, 0}}), 0);
    // Points and lines are selected together, which the command has to recognise as a survey to
    // edit and not as a drawing to convert.
    std::vector<API_Element> selected = ElementsOfType(API_HotspotID);
    for (const API_Element& l : ElementsOfType(API_LineID)) selected.push_back(l);
    SelectElements(selected);
    AnswerAltitude(-4.0);
    RunContourLineCommand(*gAppData);
    EXPECT_EQ(gCommandResult, 0);
    for (const API_Element& p : ElementsOfType(API_HotspotID))
        EXPECT_DOUBLE_EQ(TagOf(TagKind::TerrainPoint, p).value, -4.0);
    // Still two lines, so the survey was edited in place and not built a second time.
    EXPECT_EQ(ElementsOfType(API_LineID).size(), 2u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
