// The actions on elements played end to end by the host program against the
// real module: the bundled editing scenarios, checked as a user checks them
// (where the elements are, the project's counts, the terrain's heights and
// the plan of each state), and the actions a scenario gets wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "HostProgram.h"
#include "TextMatch.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::Play;
using hostprogram::ReadAll;

// The nth output from a line that starts with the marker up to the next
// line that does not start with blanks (the next action); empty when there
// is none.
std::string Block(const std::string& out, const std::string& marker, size_t nth = 0)
{
    size_t at = out.find(marker);
    for (size_t seen = 0; at != std::string::npos; at = out.find(marker, at + 1))
        if ((at == 0 || out[at - 1] == '\n') && seen++ == nth) break;
    if (at == std::string::npos) return {};
    size_t end = out.find('\n', at + marker.size());
    while (end != std::string::npos && end + 1 < out.size() && out[end + 1] == ' ')
        end = out.find('\n', end + 1);
    return out.substr(at, end == std::string::npos ? end : end - at);
}

// The blocks of the action lines that start with the marker, in order.
std::vector<std::string> Blocks(const std::string& out, const std::string& marker)
{
    std::vector<std::string> blocks;
    for (size_t n = 0;; ++n) {
        std::string block = Block(out, marker, n);
        if (block.empty()) return blocks;
        blocks.push_back(std::move(block));
    }
}

long Count(const std::string& report, const std::string& label)
{
    const size_t at = report.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(report.c_str() + at + label.size(), nullptr, 10);
}

// What the readout showed, in order: "x y z" as the palette wrote them.
std::vector<std::string> Readouts(const std::string& out)
{
    std::vector<std::string> shown;
    const textmatch::Pattern line(R"re(main-palette reads X (\S+) Y (\S+) Z ?(\S*))re");
    for (const textmatch::Groups& m : line.All(out))
        shown.push_back(m[1] + " " + m[2] + " " + m[3]);
    return shown;
}

// The SVG elements of a kind ("circle", "polygon") in a plan, sorted.
std::vector<std::string> Shapes(const std::string& svg, const std::string& kind)
{
    std::vector<std::string> shapes;
    const std::string open = "<" + kind + " ";
    for (size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1))
        shapes.push_back(svg.substr(at, svg.find('>', at) - at));
    std::sort(shapes.begin(), shapes.end());
    return shapes;
}

// The survey points' dots of a plan ("Mx,yh0" each), sorted.
std::vector<std::string> Dots(const std::string& svg)
{
    std::vector<std::string> dots;
    const size_t path = svg.find("<path class=\"survey-points\"");
    if (path == std::string::npos) return dots;
    const size_t begin = svg.find(" d=\"", path) + 4, end = svg.find('"', begin);
    for (size_t at = begin; at < end;) {
        const size_t next = std::min(svg.find('M', at + 1), end);
        dots.push_back(svg.substr(at, next - at));
        at = next;
    }
    std::sort(dots.begin(), dots.end());
    return dots;
}

class ElementActionsTest : public hostprogram::ScenarioTest {
protected:
    ElementActionsTest() : ScenarioTest("lvhost-edit") {}

    Outcome PlaySample(const std::string& name)
    {
        Outcome outcome = Play(work, std::string(LV_SAMPLES_DIR) + "/" + name);
        EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
        EXPECT_TRUE(fs::is_empty(work / "tmp"));
        return outcome;
    }
    std::string Plan(const std::string& name) { return ReadAll(work / "out" / name); }
};

TEST_F(ElementActionsTest, AMovedSurveyPointTakesItsLinesAlongAndTheTerrainWaits)
{
    const Outcome o = PlaySample("edit-survey.scenario");

    // The point and the end of its drawn constraint line move together.
    EXPECT_EQ(Block(o.out, "Drag 1 element by 20.000 10.000"),
              "Drag 1 element by 20.000 10.000\n  hotspot 131 at 441130.000 3750700.000 height "
              "123.000");
    const std::vector<std::string> lines = Blocks(o.out, "Selected 1 element\n  line 1");
    const std::string moved = "line 1 from 441130.000 3750700.000 to 441170.000 3750750.000";
    const std::string put = "line 1 from 441110.000 3750690.000 to 441170.000 3750750.000";
    ASSERT_EQ(lines.size(), 5u) << o.out;
    EXPECT_NE(lines[0].find(moved), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(put), std::string::npos) << lines[1];    // undone
    EXPECT_NE(lines[2].find(moved), std::string::npos) << lines[2];  // redone

    // Undo and redo give back each state exactly; the moved plan shows the
    // point at its new place and the terrain as it was built.
    const std::string built = Plan("edit-built.svg"), movedPlan = Plan("edit-moved.svg");
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(Plan("edit-moved-undone.svg"), built);
    EXPECT_EQ(Plan("edit-moved-redone.svg"), movedPlan);
    EXPECT_EQ(Shapes(movedPlan, "path class=\"band\""), Shapes(built, "path class=\"band\""));
    std::vector<std::string> before = Dots(built), after = Dots(movedPlan);
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::string> gone;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                        std::back_inserter(gone));
    EXPECT_EQ(gone.size(), 1u);

    // The terrain keeps the point's old height at its old place; at its new
    // place it reads between its points, until it is built anew.
    const std::vector<std::string> heights = Readouts(o.out);
    const std::vector<std::string> expected{"441110.00 3750690.00 123.00",
                                            "441130.00 3750700.00 117.67",
                                            "441130.00 3750700.00 123.00"};
    EXPECT_EQ(heights, expected) << o.out;
    const std::vector<std::string> reports = Blocks(o.out, "Project report");
    ASSERT_EQ(reports.size(), 11u) << o.out;
    EXPECT_NE(reports.back().find("terrain 1: 402 vertices"), std::string::npos) << reports.back();

    // The drawn line dragged is put back on its points in the same step, as
    // an imported one is, and the transcript says why; the drag undone
    // leaves it there.
    EXPECT_EQ(Block(o.out, "Drag 1 element by 5.000 5.000"),
              "Drag 1 element by 5.000 5.000\n  " + moved +
                  "\n  line 1 stays where it was: a constraint line lies on its survey points, and "
                  "the add-on puts it back on them (move the points to move it)");
    ASSERT_EQ(lines.size(), 5u) << o.out;
    EXPECT_NE(lines[3].find(moved), std::string::npos) << lines[3];  // selected to drag
    EXPECT_NE(lines[4].find(moved), std::string::npos) << lines[4];
}

// A point dragged so that its drawn line crosses another: the later line
// goes in the same step, the user is told how many went, and undo brings
// both lines back where they were: the saved project and its plan are those
// before the drag to the byte, and after a redo those after it.
TEST_F(ElementActionsTest, ADraggedPointsLineThatCrossesAnotherGoesWithTheDrag)
{
    std::string text = ReadAll(fs::path(LV_SAMPLES_DIR) / "edit-survey.scenario");
    const std::string built = "click 32401 6\n";
    text = text.substr(0, text.find(built) + built.size());
    // A second line from point 123 to point 122, west of the first (131 to
    // 143); point 122 dragged to 441200 3750720 takes it across the first.
    text +=
        "deselect\nanswer 32545 click 1\npick-element hotspot 123\npick-element hotspot 122\n"
        "cancel-input\nclick 32401 6\n";
    const auto keep = [&text](const std::string& name) {
        text += "save C:\\Output\\" + name + ".lvproj\nplan C:\\Output\\" + name + ".svg\n";
    };
    // The selection and the plan have the add-on look up library parts,
    // which no undo step takes back: the state before is the second.
    text += "select hotspot 122\n";
    keep("first");
    keep("before");
    text += "drag 90 -90\n";
    keep("dragged");
    text += "select-all line\nundo\n";
    keep("undone");
    text += "redo\n";
    keep("redone");
    text += "undo\nselect-all line\nrelease\n";
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    std::ofstream(work / "crossing.scenario") << text;
    const Outcome o = Play(work, work / "crossing.scenario");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string first = "line 1 from 441110.000 3750690.000 to 441170.000 3750750.000";
    const std::string second = "line 2 from 441110.000 3750750.000 to 441110.000 3750810.000";
    EXPECT_EQ(Block(o.out, "Drag 1 element by 90.000 -90.000"),
              "Drag 1 element by 90.000 -90.000\n  hotspot 122 at 441200.000 3750720.000 height "
              "115.000\n  alert: Constraint lines removed because they crossed other constraint "
              "lines: 1");
    const std::vector<std::string> lines = Blocks(o.out, "Selected ");
    ASSERT_GE(lines.size(), 2u) << o.out;
    EXPECT_EQ(lines[lines.size() - 2], "Selected 1 element\n  " + first);
    EXPECT_EQ(lines.back(), "Selected 2 elements\n  " + first + "\n  " + second);
    for (const char* kind : {".lvproj", ".svg"}) {
        const std::string before = Plan(std::string("before") + kind);
        const std::string dragged = Plan(std::string("dragged") + kind);
        ASSERT_FALSE(before.empty());
        EXPECT_NE(dragged, before) << kind;
        EXPECT_TRUE(Plan(std::string("undone") + kind) == before) << kind;
        EXPECT_TRUE(Plan(std::string("redone") + kind) == dragged) << kind;
    }
}

TEST_F(ElementActionsTest, CopiedAndDeletedSurveyPointsAndTerrainComeAndGoWithUndo)
{
    const Outcome o = PlaySample("edit-survey.scenario");
    const std::vector<std::string> reports = Blocks(o.out, "Project report");
    ASSERT_EQ(reports.size(), 11u) << o.out;
    // Points, constraint lines, terrains and objects after each step: a copy
    // of two points, undone, redone; a copy onto a point there already (the
    // add-on removes it); the drawn line's end deleted (the line goes too),
    // undone, redone; the terrain deleted (its contour lines go too),
    // undone, redone.
    const std::vector<std::tuple<long, long, long, long>> counts{
        {402, 1, 1, 1}, {400, 1, 1, 1}, {402, 1, 1, 1}, {402, 1, 1, 1}, {401, 0, 1, 1},
        {402, 1, 1, 1}, {401, 0, 1, 1}, {402, 1, 0, 0}, {402, 1, 1, 1}, {402, 1, 0, 0},
    };
    for (size_t i = 0; i < counts.size(); ++i) {
        const std::string& r = reports[i];
        EXPECT_EQ(std::make_tuple(Count(r, "survey points (hotspots): "),
                                  Count(r, "constraint lines (lines): "), Count(r, "terrains: "),
                                  Count(r, "objects: ")),
                  counts[i])
            << "report " << i << "\n"
            << r;
    }
    EXPECT_EQ(Block(o.out, "Copy 2 elements"),
              "Copy 2 elements by 30.000 0.000: 2 elements kept\n"
              "  hotspot 401 at 441080.000 3750690.000 height 132.000\n"
              "  hotspot 402 at 441080.000 3750750.000 height 115.000");
    // Point 106 (441050 3750750) copied 60 m east lands on the data file's
    // point at 441110 3750750: the add-on removes the copy, and the
    // transcript says why.
    EXPECT_EQ(Block(o.out, "Copy 1 element"),
              "Copy 1 element by 60.000 0.000: 0 elements kept\n"
              "  the copy of hotspot 106 lands on hotspot 123, a survey point already there: the "
              "add-on keeps one point a place");
    // The terrain back is the terrain that was deleted.
    EXPECT_EQ(Plan("edit-terrain-back.svg"), Plan("edit-terrain.svg"));
    EXPECT_NE(Plan("edit-no-terrain.svg"), Plan("edit-terrain.svg"));
}

TEST_F(ElementActionsTest, ImportedLinesStayOnTheirPointsWhileThePointsTurn)
{
    const Outcome o = PlaySample("edit-dxf.scenario");

    // The imported line dragged is put back on its points in the same step,
    // and the transcript says why it stays.
    EXPECT_EQ(Block(o.out, "Drag 1 element by 0.200 0.100"),
              "Drag 1 element by 0.200 0.100\n  line 2 from 0.345 -0.277 to 0.819 -0.634\n"
              "  line 2 stays where it was: a constraint line lies on its survey points, and the "
              "add-on puts it back on them (move the points to move it)");
    EXPECT_EQ(Plan("edit-dxf-dragged-undone.svg"), Plan("edit-dxf-built.svg"));

    // The point where lines 1 and 2 meet, turned a quarter about the end of
    // line 2: both lines follow, and undo puts them back.
    EXPECT_NE(Block(o.out, "Rotate 1 element").find("hotspot 5 at 0.462 -1.108"), std::string::npos)
        << o.out;
    const std::vector<std::string> all = Blocks(o.out, "Selected 4 elements\n  line 1");
    ASSERT_EQ(all.size(), 4u) << o.out;
    EXPECT_NE(all[1].find("line 1 from -0.116 0.067 to 0.462 -1.108\n"
                          "  line 2 from 0.462 -1.108 to 0.819 -0.634"),
              std::string::npos)
        << all[1];
    EXPECT_EQ(all[2], all[0]);
    // The end of line 3 mirrored on x = 1.2.
    EXPECT_NE(Block(o.out, "Mirror 1 element").find("hotspot 9 at 1.320 -0.828"),
              std::string::npos);
    EXPECT_NE(all[3].find("line 3 from 0.767 -0.590 to 1.320 -0.828"), std::string::npos) << all[3];
}

TEST_F(ElementActionsTest, TheTerrainMovesWholeAndTakesItsElevationToItsObjects)
{
    const Outcome o = PlaySample("edit-dxf.scenario");
    const std::vector<std::string> reports = Blocks(o.out, "Project report");
    ASSERT_EQ(reports.size(), 3u) << o.out;

    // Dragged, the terrain keeps its inner points and so its triangles; its
    // contour-lines object goes along.
    EXPECT_EQ(Block(o.out, "Drag 1 element by 10.000 0.000"),
              "Drag 1 element by 10.000 0.000\n  mesh 1: outline of 5 points from 9.884 0.067, 2 "
              "inner points about 10.395 -0.316, level 0.000");
    EXPECT_NE(reports[0].find("terrain 1: 5 vertices, 4 triangles, heights -1.062 to -0.274"),
              std::string::npos)
        << reports[0];
    const std::vector<std::string> objects = Blocks(o.out, "Selected 1 element\n  object 1");
    ASSERT_EQ(objects.size(), 3u) << o.out;
    EXPECT_NE(objects[0].find("object 1 at 10.000 0.000"), std::string::npos) << objects[0];

    // Its elevation raises its heights and its object; undo lowers both.
    EXPECT_NE(objects[1].find("level 2.000"), std::string::npos) << objects[1];
    EXPECT_NE(reports[1].find("heights 0.938 to 1.726"), std::string::npos) << reports[1];
    // A level that shows as zero shows no minus.
    EXPECT_NE(objects[2].find("object 1 at 0.000 0.000 level 0.000"), std::string::npos)
        << objects[2];
    EXPECT_NE(reports[2].find("heights -1.062 to -0.274"), std::string::npos) << reports[2];
}

// Each drawing with the host's tools is an undo step of its own: undo
// takes back the last line drawn and nothing before it.
TEST_F(ElementActionsTest, EachDrawingIsAnUndoStepOfItsOwn)
{
    const fs::path scenario = work / "draw.scenario";
    std::ofstream(scenario) << "handover\nregister\ninitialize\n"
                               "choose lomvandor show-lomvandor-palette\n"
                               "click main-palette street-furniture\n"
                               "click street-furniture-palette polygon\n"
                               "draw 0 0 10 0 10 10\n"
                               "drag 5 0\n"
                               "click street-furniture-palette hatch\n"
                               "draw 20 0 30 0 30 10\n"
                               "click street-furniture-palette polygon\n"
                               "draw 40 0 50 0\n"
                               "undo\nreport\nundo\nreport\nundo\nreport\nrelease\n";
    const Outcome o = Play(work, scenario);
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::vector<std::string> undone = Blocks(o.out, "Undo ");
    ASSERT_EQ(undone.size(), 3u) << o.out;
    EXPECT_EQ(undone[0], "Undo \"draw polyline\"");
    EXPECT_EQ(undone[1], "Undo \"draw fill\"");
    EXPECT_EQ(undone[2], "Undo \"Drag\"");
    const std::vector<std::string> reports = Blocks(o.out, "Project report");
    ASSERT_EQ(reports.size(), 3u) << o.out;
    const long expected[3][2] = {{1, 1}, {1, 0}, {1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Count(reports[i], "polylines: "), expected[i][0]) << reports[i];
        EXPECT_EQ(Count(reports[i], "fills: "), expected[i][1]) << reports[i];
    }
}

TEST_F(ElementActionsTest, AnActionWithoutWhatItNeedsStopsTheRun)
{
    const std::string dxf =
        "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
        "file C:\\Scenario\\Leica_Disto_S910.dxf\nanswer 32570 click 5 click 7 click 1\n"
        "answer 32569 click 1\nclick 32401 2\n";
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf",
             work / "Leica_Disto_S910.dxf");
    const struct {
        std::string lines;
        std::string message;
    } cases[] = {
        {"drag 1 1", "line 2: drag needs a selection"},
        {"delete", "line 2: delete needs a selection"},
        {"select hotspot 1", "line 2: select names an element the project does not have"},
        {"select tree 1",
         "line 2: select knows object, mesh, text, fill, line, polyline, arc, "
         "circle, spline and hotspot"},
        {"select-all mesh", "line 2: select-all finds none of the kind in the project"},
        {"undo", "line 2: undo finds nothing to do"},
        {"redo", "line 2: redo finds nothing to do"},
        {"rotate 1 2", "line 2: rotate needs 3 numbers"},
        {"drag 1 x", "line 2: drag takes numbers"},
        {"mirror 1 1 1 1", "line 2: mirror needs an axis of two points apart"},
        {"pick-element spline 1", "line 2: pick-element names an element the project does not"},
        {dxf + "select hotspot 0", "line 10: select needs element numbers from 1"},
        {dxf + "select hotspot 12", "line 10: select names an element the project does not"},
        {dxf + "select hotspot 1\ndeselect\ndrag 1 1", "line 12: drag needs a selection"},
        {dxf + "select line 1\nset-elevation 2",
         "line 11: set-elevation finds nothing in the selection it can change"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const fs::path scenario = work / ("s" + std::to_string(++n) + ".scenario");
        std::ofstream(scenario) << (c.lines.rfind("handover", 0) == 0 ? "" : "handover\n")
                                << c.lines << "\n";
        const Outcome o = Play(work, scenario);
        EXPECT_EQ(o.status, 1) << o.out;
        EXPECT_NE(o.err.find("lvhost: " + c.message), std::string::npos) << o.err;
    }
}

// An elevation typed for a survey point sets the hotspot's own height; the
// point keeps the height its record holds, and the transcript says so.
TEST_F(ElementActionsTest, ASurveyPointKeepsTheHeightOfItsRecord)
{
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf",
             work / "Leica_Disto_S910.dxf");
    std::ofstream(work / "height.scenario")
        << "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
           "file C:\\Scenario\\Leica_Disto_S910.dxf\nanswer 32570 click 5 click 7 click 1\n"
           "answer 32569 click 1\nclick 32401 2\nselect hotspot 5\nset-elevation 40\n";
    const Outcome o = Play(work, work / "height.scenario");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string selected = Block(o.out, "Selected 1 element");
    const std::string point = selected.substr(selected.find("  hotspot 5 "));
    EXPECT_EQ(Block(o.out, "Elevation 40.000"),
              "Elevation 40.000 on 1 element\n" + point +
                  "\n  a survey point's height lives in its record, not in the hotspot's "
                  "elevation: 1 survey point keeps its height");
}

// Each element of a selection is printed with its own place in the order of
// its kind, the number the user selected it by, however many are printed:
// the first few places are found one way, the rest another.
TEST_F(ElementActionsTest, ASelectionPrintsEachElementByItsOwnNumber)
{
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf",
             work / "Leica_Disto_S910.dxf");
    std::ofstream(work / "numbers.scenario")
        << "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
           "file C:\\Scenario\\Leica_Disto_S910.dxf\nanswer 32570 click 5 click 7 click 1\n"
           "answer 32569 click 1\nclick 32401 2\nselect hotspot 11 1 10 2 9 3 8 4 7 5 6\n"
           "select hotspot 1\nselect hotspot 6\nselect hotspot 11\n";
    const Outcome o = Play(work, work / "numbers.scenario");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string all = Block(o.out, "Selected 11 elements") + "\n";
    std::set<long> numbers;
    for (size_t at = all.find("  hotspot "); at != std::string::npos;
         at = all.find("  hotspot ", at + 1))
        numbers.insert(std::strtol(all.c_str() + at + 10, nullptr, 10));
    EXPECT_EQ(numbers, (std::set<long>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})) << all;
    // Alone, each is printed as in the whole selection.
    const std::vector<std::string> alone = Blocks(o.out, "Selected 1 element");
    ASSERT_EQ(alone.size(), 3u) << o.out;
    for (const std::string& block : alone) {
        const std::string line = block.substr(block.find('\n') + 1);
        EXPECT_NE(all.find("\n" + line + "\n"), std::string::npos) << line << "\n" << all;
    }
}

// The host refuses an edit that would take the survey points beyond its
// plan or to no number: its message, nothing moved, and the run goes on.
TEST_F(ElementActionsTest, TheHostRefusesAnEditBeyondItsPlan)
{
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf",
             work / "Leica_Disto_S910.dxf");
    std::ofstream(work / "far.scenario")
        << "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
           "file C:\\Scenario\\Leica_Disto_S910.dxf\nanswer 32570 click 5 click 7 click 1\n"
           "answer 32569 click 1\nclick 32401 2\nselect-all hotspot\n"
           "rotate 0 0 1e308\ndrag 1e300 0\ncopy 0 2e9\ndrag 1 0\n";
    const Outcome o = Play(work, work / "far.scenario");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string refused =
        " refused by the host: the elements would leave the plan; no point may lie farther than "
        "1000000000 m from the origin\n";
    for (const char* edit : {"Rotate", "Drag", "Copy"})
        EXPECT_NE(o.out.find(edit + refused), std::string::npos) << edit << "\n" << o.out;
    EXPECT_EQ(o.out.find("nan"), std::string::npos) << o.out;
    EXPECT_NE(o.out.find("Drag 11 elements by 1.000 0.000"), std::string::npos) << o.out;
}

}  // namespace

}  // namespace LV_TEST_UNIT
