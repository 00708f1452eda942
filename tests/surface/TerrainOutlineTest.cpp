// The outline tool: drawing a new outline through the real command with
// scripted input, the Keep and Substitute branches, guide checks, editing.

#include "surface/TerrainOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimReport.h"
#include "dialogs/settings/OutlineSettingsDialog.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

namespace LV_TEST_UNIT {

namespace {

// Items of the outline settings dialog the user acts on.
enum : Int16 { kOk = 1, kCancel = 2, kPolygonal = 8, kRectangular = 9, kCorridor = 13 };

// What the user does in the settings dialog before closing it.
struct DialogAnswer {
    // False clicks kCancel; a radio or corridor answer is still entered before that click.
    bool confirm = true;
    Int16 searchRadio = 0;       // 0: the search type left as shown
    double typedCorridor = 0.0;  // 0: the proposed corridor confirmed unchanged
};

// Fixture that scripts both sides of a command. Dialog answers, alert answers and pointer input
// are queued first, then the test calls the command, which consumes them, and the outcome is read
// back from the simulated project. Anything queued after the call would come too late for it.
class TerrainOutlineTest : public HostTest {
protected:
    // The outline settings are shared through gAppData and a test may change them, as the Keep
    // test does with the pen, so they are reset before each test body runs.
    TerrainOutlineTest() { gAppData->outlineSettings.SetDefaults(); }

    // The next settings dialog, answered by the user; what it showed is kept.
    void ExpectSettingsDialog(DialogAnswer answer = {})
    {
        // The handler runs later, while the command has its dialog open, so answer is captured by
        // value: the parameter is gone by then. The corridor is read before anything is chosen or
        // typed, which makes shownCorridor the command's own proposal rather than the user's
        // entry.
        host.UI().ExpectDialog(kOutlineSettingsDialogId, [this, answer](sim::DialogDriver& d) {
            shownCorridor = d.Real(kCorridor);
            if (answer.searchRadio != 0) d.Choose(answer.searchRadio);
            if (answer.typedCorridor > 0.0) d.Type(kCorridor, answer.typedCorridor);
            d.Click(answer.confirm ? kOk : kCancel);
        });
    }

    void Point(double x, double y) { PlaceSurveyPoint(x, y); }

    // Survey points on a 10 m square, two per side and the corners.
    void SquareOfPoints()
    {
        // Eight points: the four corners and one midpoint per side, 5 m apart, placed clockwise
        // from the origin. A drawn outline is expected to pass through the midpoints too.
        for (const API_Coord& p : std::vector<API_Coord>{
                 {0, 0}, {0, 5}, {0, 10}, {5, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}})
            Point(p.x, p.y);
    }

    // Creates a fill straight through CreateFillFromCoords, without any user input. The ring is
    // not closed here, so callers repeat the first point at the end of the list.
    API_Element Fill(const std::vector<API_Coord>& points, bool asOutline)
    {
        TQ_List<API_Coord> list;
        for (const API_Coord& p : points) list.Insert(p, list.Count());
        FillAttributes attributes{};
        attributes.layer = 1;
        API_Element fill;
        std::memset(&fill, 0, sizeof fill);
        EXPECT_EQ(CreateFillFromCoords(list, attributes, fill), 1);
        // The tag is what turns a plain fill into a terrain outline: CollectTaggedElements finds
        // it afterwards. Without it the fill serves as the user's own element for
        // CreateOutlineFromElement.
        if (asOutline) {
            ElementTag tag;
            EXPECT_TRUE(tag.Write(TagKind::TerrainOutline, fill));
        }
        HostDeselectAll();
        return fill;
    }

    // The guide as the user draws it: the first click, then the polygon.
    void DrawGuide(const std::vector<API_Coord>& nodes)
    {
        // The first node is queued twice, once as the opening click and once as the start of the
        // polygon. The list must not be empty, since nodes[0] is read unchecked.
        host.Input().QueuePoint({nodes[0].x, nodes[0].y, 0});
        std::vector<API_Coord3D> polygon;
        for (const API_Coord& p : nodes) polygon.push_back({p.x, p.y, 0});
        // The second argument is a single cursor position on the way; it is what makes the command
        // draw preview lines that a test can count.
        host.Input().QueuePolygon(polygon, {{12, 12, 0}});
    }

    // Returns the vertices of the project's single outline and leaves the collected elements in
    // the caller's list. With no outline, or with several, the result is empty, so a following
    // ExpectVertices fails on the size instead of comparing the wrong outline.
    static std::vector<API_Coord> OutlineVertices(TQ_List<API_Element>& outlines)
    {
        EXPECT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
        if (outlines.Count() != 1) return {};
        TQ_List<API_Coord> drawn;
        EXPECT_TRUE(ReadOutlinePoly(outlines[0].header, drawn));
        return std::vector<API_Coord>(&drawn[0], &drawn[0] + drawn.Count());
    }

    // Looks the element up by guid alone, because the API_Element held by a test is a copy that
    // stays filled in after the project has deleted the original.
    static bool Exists(const API_Element& e)
    {
        API_Element read;
        std::memset(&read, 0, sizeof read);
        read.header.guid = e.header.guid;
        return HostGetElement(&read) == NoError;
    }

    static void ExpectVertices(const std::vector<API_Coord>& got,
                               const std::vector<API_Coord>& expected)
    {
        // The assertion must come before the loop, which indexes both lists by the size of the
        // first. It ends this helper only; the calling test carries on.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << i;
        }
    }

    // A corridor width cannot be negative, so -1 shows that no settings dialog has been opened
    // yet.
    double shownCorridor = -1.0;
};

// Nine entries for eight points, because an outline read back repeats its first vertex as its
// last. With y pointing up, going from (0, 0) to (0, 10) first makes it clockwise.
const std::vector<API_Coord> kClockwiseSquare{{0, 0},  {0, 5},  {0, 10}, {5, 10}, {10, 10},
                                              {10, 5}, {10, 0}, {5, 0},  {0, 0}};

TEST_F(TerrainOutlineTest, ACounterClockwiseGuideIsReversedAndTheOutlineRunsClockwise)
{
    SquareOfPoints();
    // Counter-clockwise around the square, 0.3 m outside the points (the
    // corridor proposed is 0.57 m on each side).
    ExpectSettingsDialog();
    // Each survey point lies 0.3 m from the guide, inside the half width of hypot(10, 10) / 25 =
    // 0.566 m, so all eight are picked up. The guide's own corners at -0.3 and 10.3 must not
    // appear in the outline.
    DrawGuide({{-0.3, -0.3}, {10.3, -0.3}, {10.3, 10.3}, {-0.3, 10.3}});
    OutlineToolData tool;
    ASSERT_EQ(DrawNewOutline(tool), 0);
    TQ_List<API_Element> outlines;
    ExpectVertices(OutlineVertices(outlines), kClockwiseSquare);
    // The preview while the cursor moved: one line on each side.
    EXPECT_EQ(host.Input().RubberLines().size(), 2u);
    // Only the defaults' corridor: a 25th of the points' diagonal.
    EXPECT_NEAR(tool.corridorHalfWidth, std::hypot(10.0, 10.0) / 25.0 * 1.0, 1e-12);
}

TEST_F(TerrainOutlineTest, ARectangleSearchTakesTheBoxOfThePointsInsideIt)
{
    SquareOfPoints();
    // Lies in the project but not in the search area, so it may neither widen the box nor become a
    // vertex.
    Point(30, 30);  // outside the drawn rectangle
    ExpectSettingsDialog({.searchRadio = kRectangular});
    host.Input().QueuePoint({-1, -1, 0});
    host.Input().QueuePolygon({{-1, -1, 0}, {12, 12, 0}}, {{12, 12, 0}});
    OutlineToolData tool;
    ASSERT_EQ(DrawNewOutline(tool), 0);
    TQ_List<API_Element> outlines;
    ExpectVertices(OutlineVertices(outlines), kClockwiseSquare);
    // The grown and the shrunk rectangle, four lines each.
    EXPECT_EQ(host.Input().RubberLines().size(), 8u);
    // Progress: the search over the 9 points, then the build's two phases.
    std::vector<Int32> maxima;
    for (const auto& phase : host.Reports().Phases()) maxima.push_back(phase.maximum);
    EXPECT_EQ(maxima, (std::vector<Int32>{9, 9, 4}));

    // Fewer than two points in the rectangle: nothing, and the user is told
    // how many it held.
    host.Input().QueuePoint({20, 20, 0});
    // Of the nine points only (30, 30) lies between 20 and 40, which gives the count of 1 in the
    // message below.
    host.Input().QueuePolygon({{20, 20, 0}, {40, 40, 0}});
    OutlineToolData few;
    ExpectSettingsDialog({.searchRadio = kRectangular});
    // An outline exists from the first run, so two alerts come up in this order: the question
    // about it, answered with 2 for Substitute, then the message about too few points, closed with
    // 1.
    host.UI().ExpectAlert(2);
    host.UI().ExpectAlert(1);
    EXPECT_EQ(DrawNewOutline(few), 0);
    ASSERT_FALSE(host.UI().Alerts().empty());
    EXPECT_EQ(host.UI().Alerts().back().largeText,
              "The resulting outline has less than three nodes");
    EXPECT_EQ(host.UI().Alerts().back().smallText,
              "survey points in the drawn rectangle: 1, at least 3 are needed");
    TQ_List<API_Element> after;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, after));
    // Substitute was chosen, but no new outline came about, so the project must still hold one.
    EXPECT_EQ(after.Count(), 1);
}

TEST_F(TerrainOutlineTest, TheProposedCorridorConfirmedUnchangedIsKept)
{
    SquareOfPoints();
    ExpectSettingsDialog();
    DrawGuide({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    OutlineToolData tool;
    ASSERT_EQ(DrawNewOutline(tool), 0);
    const double proposed = std::hypot(10.0, 10.0) / 25.0;
    // The dialog works with the full width and the tool with half of it: 1.131 m is shown for a
    // half width of 0.566 m. Confirming without typing must not halve or double the value.
    EXPECT_NEAR(shownCorridor, 2 * proposed, 1e-12);  // the full width is shown
    EXPECT_NEAR(tool.corridorHalfWidth, proposed, 1e-12);
    EXPECT_NEAR(gOutlineCorridorHalfWidth, proposed, 1e-12);

    // A typed corridor is the full width.
    ExpectSettingsDialog({.typedCorridor = 3.0});
    host.UI().ExpectAlert(2);  // substitute
    DrawGuide({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    OutlineToolData again;
    ASSERT_EQ(DrawNewOutline(again), 0);
    EXPECT_NEAR(again.corridorHalfWidth, 1.5, 1e-12);
}

// The guide is checked before any building: a polygon that crosses, touches or retraces itself
// returns 15 and leaves the project without an outline.
TEST_F(TerrainOutlineTest, BadGuidesAreRefusedWith15)
{
    struct Case {
        const char* name;
        std::vector<API_Coord> nodes;
    };
    // The first guide crosses itself at (5, 5). The second comes back to (0, 10) after visiting
    // (10, 10). In the third, the edge from (0, 10) to (0, 5) runs back over the one before it.
    const Case cases[] = {
        {"figure eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
        {"repeated vertex", {{0, 0}, {0, 10}, {10, 10}, {0, 10}, {10, 0}}},
        {"overlapping edges", {{0, 0}, {0, 10}, {0, 5}, {10, 5}}},
    };
    SquareOfPoints();
    // No alert is scripted because a refused guide leaves no outline behind, so the next round has
    // nothing to keep or substitute.
    for (const Case& c : cases) {
        ExpectSettingsDialog();
        DrawGuide(c.nodes);
        OutlineToolData tool;
        EXPECT_EQ(DrawNewOutline(tool), 15) << c.name;
    }
    TQ_List<API_Element> outlines;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
    EXPECT_EQ(outlines.Count(), 0);
}

TEST_F(TerrainOutlineTest, KeepLeavesTheProjectUnchangedAndStoresTheDefaults)
{
    SquareOfPoints();
    const API_Element old = Fill({{0, 0}, {0, 10}, {10, 10}, {0, 0}}, true);
    ExpectSettingsDialog();
    // No guide is queued: Keep has to end the command before it asks for a polygon, which the
    // empty PolyRequests confirms.
    host.UI().ExpectAlert(1);  // keep
    OutlineToolData tool;
    tool.settings.SetDefaults();
    // Pen 7 goes into gAppData but not into the tool's own settings, so the last check tells
    // whether the tool's earlier copy overwrote the stored one.
    gAppData->outlineSettings.pen = 7;
    ASSERT_EQ(DrawNewOutline(tool), 0);
    EXPECT_TRUE(host.Input().PolyRequests().empty());
    TQ_List<API_Element> outlines;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
    ASSERT_EQ(outlines.Count(), 1);
    EXPECT_EQ(outlines[0].header.guid, old.header.guid);
    // The guid alone would also match an outline that had been modified in place, so the stamp is
    // compared too.
    EXPECT_EQ(outlines[0].header.stamp, old.header.stamp);
    EXPECT_EQ(gAppData->outlineSettings.pen, 7);
}

TEST_F(TerrainOutlineTest, AFailedBuildKeepsTheOldOutlineAndSubstituteReplacesIt)
{
    // Only two points in the corridor: 16, and the old outline stays.
    Point(0, 0);
    Point(0, 10);
    const API_Element old = Fill({{0, 0}, {0, 10}, {10, 10}, {0, 0}}, true);
    ExpectSettingsDialog();
    host.UI().ExpectAlert(2);
    DrawGuide({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    OutlineToolData tool;
    EXPECT_EQ(DrawNewOutline(tool), 16);
    // Substitute was answered, yet the old outline may go only once the new one can be built; a
    // failed build must not leave the user with neither.
    EXPECT_TRUE(Exists(old));

    // With enough points the new outline replaces the old one.
    for (const API_Coord& p :
         std::vector<API_Coord>{{5, 10}, {10, 10}, {10, 5}, {10, 0}, {5, 0}, {0, 5}})
        Point(p.x, p.y);
    ExpectSettingsDialog();
    host.UI().ExpectAlert(2);
    DrawGuide({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    OutlineToolData again;
    ASSERT_EQ(DrawNewOutline(again), 0);
    EXPECT_FALSE(Exists(old));
    TQ_List<API_Element> outlines;
    // Called for its side effect of filling outlines; the returned vertices are not needed here.
    OutlineVertices(outlines);
    EXPECT_EQ(outlines.Count(), 1);
}

TEST_F(TerrainOutlineTest, ASelectedFillBecomesTheOutlineAndIsDeleted)
{
    SquareOfPoints();
    // Drawn counter-clockwise.
    const API_Element fill =
        Fill({{-0.3, -0.3}, {10.3, -0.3}, {10.3, 10.3}, {-0.3, 10.3}, {-0.3, -0.3}}, false);
    ExpectSettingsDialog();
    OutlineToolData tool;
    // The fill takes the place of the drawn guide, so no pointer input is queued. It is used up:
    // the finished outline remains and the fill is deleted.
    ASSERT_EQ(CreateOutlineFromElement(tool, fill.header), 0);
    EXPECT_FALSE(Exists(fill));
    TQ_List<API_Element> outlines;
    ExpectVertices(OutlineVertices(outlines), kClockwiseSquare);
}

TEST_F(TerrainOutlineTest, KeepAfterSelectingAFillDeletesTheFillOnly)
{
    SquareOfPoints();
    const API_Element old = Fill({{0, 0}, {0, 10}, {10, 10}, {0, 0}}, true);
    const API_Element fill = Fill({{-1, -1}, {-1, 11}, {11, 11}, {11, -1}, {-1, -1}}, false);
    ExpectSettingsDialog();
    host.UI().ExpectAlert(1);
    OutlineToolData tool;
    // Keep still counts as success and returns 0. The selected fill goes although no outline was
    // made from it, while the tagged outline stays.
    ASSERT_EQ(CreateOutlineFromElement(tool, fill.header), 0);
    EXPECT_FALSE(Exists(fill));
    EXPECT_TRUE(Exists(old));
}

TEST_F(TerrainOutlineTest, EditingDropsVerticesOffThePointsAndTooFewGive16)
{
    SquareOfPoints();
    // All vertices but (3, 7) coincide with a survey point. Editing filters the vertices it is
    // given and does not search for more, so the midpoints such as (0, 5) are missing from the
    // expected result.
    const API_Element outline = Fill({{0, 0}, {0, 10}, {3, 7}, {10, 10}, {10, 0}, {0, 0}}, true);
    ExpectSettingsDialog();
    OutlineToolData tool;
    ASSERT_EQ(EditSelectedOutline(tool, outline.header), 0);
    EXPECT_FALSE(Exists(outline));
    TQ_List<API_Element> outlines;
    ExpectVertices(OutlineVertices(outlines), {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});

    // Just (0, 0) and (10, 10) lie on survey points; two vertices are too few for an outline.
    const API_Element few = Fill({{0, 0}, {3, 7}, {10, 10}, {4, 1}, {0, 0}}, true);
    ExpectSettingsDialog();
    OutlineToolData edit;
    EXPECT_EQ(EditSelectedOutline(edit, few.header), 16);
    // Unlike a failed DrawNewOutline, an edit ending in 16 does remove the outline it was given.
    EXPECT_FALSE(Exists(few));
}

TEST_F(TerrainOutlineTest, AnEditWhoseNewOutlineCannotBeMadeRollsBackTheDeletion)
{
    SquareOfPoints();
    const API_Element outline = Fill({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, true);
    // Set after Fill so that the failure meets the creation of the new outline and not the setup.
    // By then the edit has deleted the old outline, and only undoing that step brings it back.
    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    ExpectSettingsDialog();
    OutlineToolData tool;
    EXPECT_EQ(EditSelectedOutline(tool, outline.header), 43);
    EXPECT_TRUE(Exists(outline));
}

TEST_F(TerrainOutlineTest, ACancelledDialogOrInputBuildsNothing)
{
    SquareOfPoints();
    ExpectSettingsDialog({.confirm = false});
    OutlineToolData tool;
    EXPECT_EQ(DrawNewOutline(tool), 0);
    EXPECT_TRUE(host.Input().PolyRequests().empty());
    ExpectSettingsDialog();
    // Here the dialog is confirmed and the user backs out at the first click. That also returns 0,
    // so the return value alone does not tell a caller that an outline was drawn.
    host.Input().QueueCancel();
    OutlineToolData again;
    EXPECT_EQ(DrawNewOutline(again), 0);
    EXPECT_TRUE(host.Log().Contains("HostAutomate RDRW: ok"));
    ExpectSettingsDialog();
    host.Input().QueueError(APIERR_BADVIEW);
    OutlineToolData view;
    // An input error is kept apart from a cancel: it returns 11 where cancelling returned 0.
    EXPECT_EQ(DrawNewOutline(view), 11);
    TQ_List<API_Element> outlines;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines));
    EXPECT_EQ(outlines.Count(), 0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
