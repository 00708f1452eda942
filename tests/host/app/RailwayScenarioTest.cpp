// The bundled railway scenario played end to end by the host program against
// the real module: the railway, ditch, curb and gradient marker the plan
// shows are checked against their drawn lines and clicked points, offset and
// measured here on the terrain's own triangles as the plan draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "PlanContours.h"
#include "PlanReading.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;
using planreading::Matches;
using planreading::OffsetAndDivide;
using planreading::XY;

struct Plan {
    PlanContours contours;
    std::string svg;
    XY At(const std::vector<double>& xy, size_t i) const
    {
        return {contours.originX + xy[2 * i], contours.originY + xy[2 * i + 1]};
    }
    double Z(const XY& p) const { return planreading::TerrainZ(contours, p); }
};

Plan ReadPlan(const fs::path& path)
{
    Plan plan;
    plan.svg = ReadAll(path);
    plan.contours = planreading::ReadTerrain(plan.svg);
    return plan;
}

constexpr double kToDegrees = 180.0 / std::numbers::pi;

class RailwayScenarioTest : public hostprogram::ScenarioTest {
protected:
    RailwayScenarioTest() : ScenarioTest("lvhost-railway") {}
};

TEST_F(RailwayScenarioTest, LinearElementsOnTheSurveyTerrain)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/railway.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: a row of each earthwork, a ditch's as a cut
    // alone; what the terrain cuts gives none and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("LINE 1 on TERRAIN: fill "), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("LINE 2 on TERRAIN: fill "), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("DRAIN on TERRAIN: fill 0.000 m3, cut "), std::string::npos)
        << calculated;
    EXPECT_EQ(outcome.out.find("alert:", outcome.out.find("Click earthmoving-palette railway")),
              std::string::npos)
        << outcome.out;
    // Cut, fill and result of the railway, cut and result of the ditch, the
    // curb, the marker and the contour lines placed anew; the three drawn
    // lines stay.
    for (const char* line : {"objects: 8\n    LV_CONTOURLINES: 1\n    LV_CURB: 1\n    LV_DITCH: "
                             "2\n    LV_RAILWAY: 3\n    LV_slope_marker: 1",
                             "polylines: 3", "terrain 1: 400 vertices"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
    // The ditch and the curb leave the contour lines as they were; the update
    // before the plan places them anew: the plan's lines follow its terrain,
    // and the report calls them current.
    const size_t written = outcome.out.find("Plan written to C:\\Output\\railway.svg");
    ASSERT_NE(written, std::string::npos);
    const std::string report = outcome.out.substr(written, outcome.out.find("\nDrag ") - written);
    EXPECT_NE(report.find("Project report"), std::string::npos) << report;
    EXPECT_EQ(report.find("stale"), std::string::npos) << report;

    const Plan plan = ReadPlan(work / "out" / "railway.svg");
    for (const std::string& fault : ContourFaults(plan.contours, LevelsOver(plan.contours, 5.0)))
        ADD_FAILURE() << fault;
    // The texts are written over every line and dot: the railway's ID and
    // the marker's slope after the last contour line and survey point.
    for (const char* path : {"railway.svg", "railway-both.svg"}) {
        const std::string svg = ReadAll(work / "out" / path);
        const size_t lines = svg.rfind("class=\"contour"), dots = svg.rfind("survey-points");
        ASSERT_NE(lines, std::string::npos) << path;
        ASSERT_NE(dots, std::string::npos) << path;
        for (const char* text : {"<g class=\"railway-labels\"", "<g class=\"gradient-labels\""}) {
            const size_t at = svg.find(text);
            ASSERT_NE(at, std::string::npos) << path << " " << text;
            EXPECT_GT(at, std::max(lines, dots)) << path << " " << text;
        }
    }

    // The railway, 4 m wide centred on its two legs, two tracks: its edges
    // run 2 m to each side, the right one back, eight parts a leg, at the
    // terrain's heights.
    const std::vector<XY> line = {{440900, 3750500}, {441200, 3750560}, {441450, 3750800}};
    EXPECT_EQ(Matches(plan.svg, R"re(<g class="railway"[^>]* data-tracks="(2)")re").size(), 1u);
    const auto edges = Matches(
        plan.svg, R"re(<polyline class="railway-edge"[^>]* points="([^"]*)" data-z="([^"]*)")re");
    ASSERT_EQ(edges.size(), 2u);
    std::vector<XY> right = OffsetAndDivide(line, -2.0);
    std::reverse(right.begin(), right.end());
    const std::vector<XY> want[] = {OffsetAndDivide(line, 2.0), right};
    for (size_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e == 0 ? "left edge" : "right edge");
        ASSERT_EQ(edges[e][0].size(), 34u);
        ASSERT_EQ(edges[e][1].size(), 17u);
        for (size_t i = 0; i < 17; ++i) {
            SCOPED_TRACE(i);
            const XY p = plan.At(edges[e][0], i);
            EXPECT_NEAR(p.x, want[e][i].x, 1e-6);
            EXPECT_NEAR(p.y, want[e][i].y, 1e-6);
            EXPECT_NEAR(edges[e][1][i], plan.Z(p), 1e-6);
        }
    }
    // Selected, the railway reads with the lowest and highest heights of
    // those edges, not the level 0 of its object.
    double low = edges[0][1][0], high = low;
    for (const auto& edge : edges)
        for (const double z : edge[1]) low = std::min(low, z), high = std::max(high, z);
    char heights[96];
    std::snprintf(heights, sizeof heights, " heights %.3f to %.3f, LV_RAILWAY, ID \"LINE 1\"", low,
                  high);
    EXPECT_NE(outcome.out.find(std::string("  object 3 at 440899.608 3750501.961") + heights),
              std::string::npos)
        << heights << "\n"
        << outcome.out;

    // The ditch, 3 m wide at the top and 1 m deep, on its own line: at each
    // vertex the lower of the ground's heights at its two edges, 1.5 m to
    // each side (the terrain drawn before any earthwork: the railway's
    // slopes do not reach there); it lies 1 m below the terrain's level.
    // Its 3 m are less than 3 units on this plan: it is drawn 3 units wide,
    // as a wall's band is, to be seen at all.
    const Plan ground = ReadPlan(work / "out" / "railway-ground.svg");
    const auto ditches = Matches(
        plan.svg,
        R"re(<polyline class="ditch-path"[^>]* stroke-width="([^"]*)" points="([^"]*)" data-z="([^"]*)" data-level="([^"]*)" data-width="([^"]*)")re");
    ASSERT_EQ(ditches.size(), 1u);
    const double scale = planreading::ReadPicture(plan.svg).scale;
    ASSERT_LT(3.0 * scale, 3.0);
    EXPECT_NEAR(ditches[0][0].at(0) * scale, 3.0, 1e-6);
    EXPECT_EQ(ditches[0][4], std::vector<double>{3});
    EXPECT_EQ(ditches[0][3], std::vector<double>{-1});
    const std::vector<XY> ditchLine = {{441000, 3750900}, {441300, 3750950}};
    const double length = std::hypot(300, 50);
    const XY n{-50 / length * 1.5, 300 / length * 1.5};
    ASSERT_EQ(ditches[0][2].size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const XY p = plan.At(ditches[0][1], i);
        EXPECT_NEAR(p.x, ditchLine[i].x, 1e-6);
        EXPECT_NEAR(p.y, ditchLine[i].y, 1e-6);
        const double low =
            std::min(ground.Z({p.x + n.x, p.y + n.y}), ground.Z({p.x - n.x, p.y - n.y}));
        EXPECT_NEAR(ditches[0][2][i], low, 1e-6) << i;
    }

    // The curb, pointed at on the left of its first leg, runs as drawn, at
    // the terrain's heights, 3 units wide: wider than the drawn line over
    // it (1 unit), so that it is seen.
    const auto curbs = Matches(
        plan.svg,
        R"re(<polyline class="curb-path"[^>]* stroke-width="([^"]*)" points="([^"]*)" data-z="([^"]*)")re");
    ASSERT_EQ(curbs.size(), 1u);
    EXPECT_NEAR(curbs[0][0].at(0) * scale, 3.0, 1e-6);
    EXPECT_NE(plan.svg.find("<g id=\"polylines\" fill=\"none\" stroke=\"#804000\" "
                            "stroke-width=\"1\">"),
              std::string::npos);
    const std::vector<XY> curbLine = {{441500, 3750400}, {441600, 3750450}, {441700, 3750420}};
    ASSERT_EQ(curbs[0][2].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const XY p = plan.At(curbs[0][1], i);
        EXPECT_NEAR(p.x, curbLine[i].x, 1e-6);
        EXPECT_NEAR(p.y, curbLine[i].y, 1e-6);
        EXPECT_NEAR(curbs[0][2][i], plan.Z(p), 1e-6);
    }

    // The marker: 40 m north of where it stands, the slope in degrees; moved
    // 20 m east it measures there; in percent after the edit.
    auto slope = [](const Plan& p, const XY& at, bool percent) {
        const double s = (p.Z({at.x, at.y + 40}) - p.Z(at)) / 40.0;
        return percent ? s * 100.0 : std::atan(s) * kToDegrees;
    };
    auto shown = [](const Plan& p) {
        const auto found = Matches(
            p.svg,
            R"re(<g class="gradient"[^>]* data-slope="([^"]*)" data-unit="[a-z]*">\n<polyline points="([^"]*)")re");
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? std::vector<double>{} : found[0][0];
    };
    EXPECT_NEAR(shown(plan).at(0), slope(plan, {441100, 3750300}, false), 1e-9);
    const size_t drag = outcome.out.find("Drag 1 element by 20.000 0.000");
    ASSERT_NE(drag, std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.rfind("object 8 at 441100.000 3750300.000 level", drag),
              std::string::npos);
    EXPECT_NE(outcome.out.find("object 8 at 441120.000 3750300.000 level", drag),
              std::string::npos);
    const Plan moved = ReadPlan(work / "out" / "railway-moved.svg");
    EXPECT_NEAR(shown(moved).at(0), slope(moved, {441120, 3750300}, false), 1e-9);
    EXPECT_NE(shown(moved).at(0), shown(plan).at(0));
    const Plan edited = ReadPlan(work / "out" / "railway-edited.svg");
    EXPECT_NEAR(shown(edited).at(0), slope(edited, {441120, 3750300}, true), 1e-9);
    EXPECT_NE(edited.svg.find("data-unit=\"percent\""), std::string::npos);

    // Three undos take back the update, the unit and the move; three redos
    // give them back.
    const size_t undo = outcome.out.find("Undo");
    ASSERT_NE(undo, std::string::npos);
    const std::string steps =
        "Undo \"External command\"\nUndo \"External command\"\nUndo \"Drag\"\n"
        "Plan written to C:\\Output\\railway-undone.svg\n";
    EXPECT_EQ(outcome.out.substr(undo, steps.size()), steps);
    // The first plan again, its contour lines too: the update saved the
    // terrain's model anew with the ditch into the embedded library, and the
    // undo takes that back with the update.
    EXPECT_EQ(ReadAll(work / "out" / "railway-undone.svg"), plan.svg);
    EXPECT_EQ(ReadAll(work / "out" / "railway-redone.svg"), edited.svg);

    // A second railway, "LINE 2"; both edited together, only the cut's slope
    // extension changed: each keeps its own ID.
    EXPECT_NE(outcome.out.find("LV_RAILWAY: 6"), std::string::npos) << outcome.out;
    std::vector<std::string> ids;
    for (const auto& found : planreading::Found(ReadAll(work / "out" / "railway-both.svg"),
                                                R"re(<g class="railway"[^>]* data-id="([^"]*)")re"))
        ids.push_back(found[1]);
    EXPECT_EQ(ids, (std::vector<std::string>{"LINE 1", "LINE 2"}));
    // Each railway writes its ID on the plan, and the marker its slope in
    // its unit.
    const std::string both = ReadAll(work / "out" / "railway-both.svg");
    for (const char* id : {">LINE 1</text>", ">LINE 2</text>"})
        EXPECT_NE(both.find(id), std::string::npos) << id;
    char degrees[32], percent[32];
    std::snprintf(degrees, sizeof degrees, ">%.2f\u00b0</text>", shown(plan).at(0));
    std::snprintf(percent, sizeof percent, ">%.2f %%</text>", shown(edited).at(0));
    EXPECT_NE(planreading::Groups(plan.svg, "gradient-labels").at(0).find(degrees),
              std::string::npos)
        << degrees;
    EXPECT_NE(planreading::Groups(edited.svg, "gradient-labels").at(0).find(percent),
              std::string::npos)
        << percent;
}

// The channel of the bundled job takes its profile from the profile
// manager: the transcript names the profile made and picked, the plan draws
// the channel as wide as the profile spans (-1.5 m to 2.5 m across, to the
// line's left positive), off its line, and the calculation measures its cut.
TEST_F(RailwayScenarioTest, TheChannelTakesItsProfileFromTheManager)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/railway.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("Profile 1 \"FIELD DRAIN\" made: 4 points, x -1.500 to 2.500, y "
                               "-1.200 to 0.000\n"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("  ditch-settings picks profile 1 \"FIELD DRAIN\"\n"),
              std::string::npos);
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    const auto row = planreading::Found(
        calculated, R"re(CHANNEL on TERRAIN: fill 0.000 m3, cut ([0-9.]+) m3)re");
    ASSERT_EQ(row.size(), 1u) << calculated;
    // The cut measured by hand on the terrain before the channel: the
    // profile hangs at each vertex from the lower of the ground's heights
    // at its two top edges (2.5 m left, 1.5 m right of the line), straight
    // from vertex to vertex; the ground above it between the edges is cut,
    // upright there and at the ends.
    {
        const Plan before = ReadPlan(work / "out" / "railway-both.svg");
        const XY from{441500, 3750700}, to{441700, 3750730};
        const double length = std::hypot(to.x - from.x, to.y - from.y);
        const XY u{(to.x - from.x) / length, (to.y - from.y) / length}, left{-u.y, u.x};
        const auto across = [&](const XY& p, double s) {
            return before.Z({p.x + s * left.x, p.y + s * left.y});
        };
        const double tops[] = {std::min(across(from, 2.5), across(from, -1.5)),
                               std::min(across(to, 2.5), across(to, -1.5))};
        const auto profile = [](double s) {  // -1.5 0, -0.5 -1.2, 0.5 -1.2, 2.5 0
            return s < -0.5 ? -1.2 * (s + 1.5) : s < 0.5 ? -1.2 : -1.2 * (2.5 - s) / 2.0;
        };
        constexpr int kAlong = 400, kAcross = 80;
        double cut = 0.0;
        for (int i = 0; i < kAlong; ++i) {
            const double t = (i + 0.5) / kAlong;
            const XY p{from.x + t * (to.x - from.x), from.y + t * (to.y - from.y)};
            const double top = tops[0] + t * (tops[1] - tops[0]);
            for (int j = 0; j < kAcross; ++j) {
                const double s = -1.5 + (j + 0.5) * 4.0 / kAcross;
                cut += std::max(0.0, across(p, s) - (top + profile(s)));
            }
        }
        cut *= length / kAlong * 4.0 / kAcross;
        EXPECT_NEAR(std::stod(row[0][1]), cut, 0.1);
    }

    const Plan plan = ReadPlan(work / "out" / "railway-channel.svg");
    // The update after the channel placed the contour lines anew round it.
    for (const std::string& fault : ContourFaults(plan.contours, LevelsOver(plan.contours, 5.0)))
        ADD_FAILURE() << fault;
    const auto ditches =
        Matches(plan.svg,
                R"re(<polyline class="ditch-path"[^>]* stroke-width="([^"]*)" points="([^"]*)")re");
    ASSERT_EQ(ditches.size(), 2u);
    // The first ditch as before (3 m, drawn at least the least band wide);
    // the channel 4 m wide, its middle 0.5 m left of its line.
    const auto widths =
        Matches(plan.svg, R"re(<polyline class="ditch-path"[^>]* data-width="([^"]*)")re");
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0][0], std::vector<double>{3});
    EXPECT_EQ(widths[1][0], std::vector<double>{4});
    EXPECT_GE(ditches[0][0].at(0), 3.0);
    EXPECT_EQ(ditches[1][0], std::vector<double>{4});
    const std::vector<XY> middle = OffsetAndDivide({{441500, 3750700}, {441700, 3750730}}, 0.5, 1);
    ASSERT_EQ(ditches[1][1].size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const XY p = plan.At(ditches[1][1], i);
        EXPECT_NEAR(p.x, middle[i].x, 1e-6) << i;
        EXPECT_NEAR(p.y, middle[i].y, 1e-6) << i;
    }
}

// A ditch is two objects, its cut on the hidden operator layer: with either
// selected, the Ditch button edits that ditch, both objects taking what the
// user typed, and the defaults stay as they were.
TEST_F(RailwayScenarioTest, TheDitchButtonEditsTheDitchEitherObjectBelongsTo)
{
    const fs::path samples = LV_SAMPLES_DIR;
    std::string text = ReadAll(samples / "railway.scenario");
    // The bundled job up to the ditch.
    const std::string ditch = "click earthmoving-palette ditch\n";
    text = text.substr(0, text.find(ditch) + ditch.size());
    for (const int object : {5, 6})
        text += "select object " + std::to_string(object) +
                "\nanswer ditch-settings type id EDITED" + std::to_string(object) +
                " click ok\nclick earthmoving-palette ditch\n"
                "select object 5\nselect object 6\n";
    // A ditch laid afterwards with the defaults as they stand.
    text +=
        "click earthmoving-palette polygon\ndraw 441000 3751000 441300 3751050\n"
        "shift-click mesh 1\nanswer ditch-settings click ok\n"
        "click earthmoving-palette ditch\nselect-all object\nrelease\n";
    fs::create_directories(work / "data");
    fs::copy_file(samples / "data" / "data.txt", work / "data" / "data.txt");
    std::ofstream(work / "ditch.scenario") << text;
    const Outcome outcome = hostprogram::Play(work, work / "ditch.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string edits =
        outcome.out.substr(outcome.out.find("Click earthmoving-palette ditch"));
    EXPECT_EQ(edits.find("alert"), std::string::npos) << edits;
    const std::vector<textmatch::Groups> ids =
        textmatch::Pattern(R"re(object (5|6) at [^\n]*LV_DITCH, ID "([^"]*)")re")
            .All(outcome.out.substr(0, outcome.out.rfind("Click earthmoving-palette polygon")));
    // Each object as selected to edit, then both after the edit.
    const std::vector<std::string> expected = {"DRAIN",   "EDITED5", "EDITED5",
                                               "EDITED5", "EDITED6", "EDITED6"};
    ASSERT_EQ(ids.size(), expected.size()) << outcome.out;
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i][2], expected[i]) << i;
    // Each with its role, as the other earthworks' objects: the cut alone on
    // the operator layer, the result object the one the plan draws.
    for (const char* role :
         {"LV_DITCH, ID \"EDITED6\", cut object\n",
          "LV_DITCH, ID \"EDITED6\", result object (the one to select and edit)\n"})
        EXPECT_NE(outcome.out.find(role), std::string::npos) << role << outcome.out;
    // The edits left the defaults alone: a ditch laid with them afterwards
    // takes the ID the first was laid with, not an edit's.
    const std::vector<textmatch::Groups> laid =
        textmatch::Pattern(R"re(at 441000.000 3751000.000 level [^,]*, LV_DITCH, ID "([^"]*)")re")
            .All(outcome.out);
    ASSERT_EQ(laid.size(), 2u) << outcome.out;
    for (const textmatch::Groups& g : laid) EXPECT_EQ(g[1], "DRAIN");
}

// A ditch must lie wholly on the terrain: one whose line runs off it is
// refused with an alert, and nothing is made (no ditch, no step to undo).
TEST_F(RailwayScenarioTest, ADitchThatLeavesTheTerrainIsRefused)
{
    const fs::path samples = LV_SAMPLES_DIR;
    std::string text = ReadAll(samples / "railway.scenario");
    text = text.substr(0, text.find("# The railway's line"));
    text +=
        "click main-palette earthmoving\nclick earthmoving-palette polygon\n"
        "draw 441000 3750900 441300 3750950 442300 3750950\nshift-click mesh 1\n"
        "answer ditch-settings type id DRAIN click ok\nclick earthmoving-palette ditch\n"
        "report\nundo\nreport\nrelease\n";
    fs::create_directories(work / "data");
    fs::copy_file(samples / "data" / "data.txt", work / "data" / "data.txt");
    std::ofstream(work / "off.scenario") << text;
    const Outcome outcome = hostprogram::Play(work, work / "off.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string placed =
        outcome.out.substr(outcome.out.find("Click earthmoving-palette ditch"));
    EXPECT_NE(placed.find("\n  alert"), std::string::npos) << placed;
    EXPECT_EQ(placed.find("LV_DITCH"), std::string::npos) << placed;
    // The drawn line is the last step: the ditch left none.
    EXPECT_NE(placed.find("Undo \"draw polyline\""), std::string::npos) << placed;
}

}  // namespace

}  // namespace LV_TEST_UNIT
