// The bundled road editing scenario played end to end by the host program
// against the real module: the updated road, its cross-section and the
// sidewalk the plan shows are checked against the drawn lines, offset here
// by hand, and against the terrain's own triangles as the plan draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "PlanContours.h"
#include "PlanReading.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

using hostprogram::Outcome;
using hostprogram::ReadAll;
namespace fs = std::filesystem;
using planreading::Edges;
using planreading::OffsetAndDivide;
using planreading::PlanEdge;
using planreading::TerrainZ;
using planreading::XY;

// The height of the right edge (the second) straight across from the left
// edge's point i: at the foot of the perpendicular on the nearest leg.
double Across(const std::vector<PlanEdge>& edges, size_t i)
{
    const XY p = edges[0].points[i];
    const PlanEdge& right = edges[1];
    double best = INFINITY, z = NAN;
    for (size_t k = 0; k + 1 < right.points.size(); ++k) {
        const XY a = right.points[k], b = right.points[k + 1];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t =
            std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        const double d = std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
        if (d < best) best = d, z = right.z[k] + t * (right.z[k + 1] - right.z[k]);
    }
    return z;
}

class RoadEditScenarioTest : public hostprogram::ScenarioTest {
protected:
    RoadEditScenarioTest() : ScenarioTest("lvhost-road-edit") {}
};

TEST_F(RoadEditScenarioTest, EditUpdateCrossSectionAndSidewalk)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/road-edit.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: a row of each earthwork, a ditch's as a cut
    // alone; what the terrain cuts gives none and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("RING ROAD on TERRAIN: fill "), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("SIDEWALK on TERRAIN: fill "), std::string::npos) << calculated;
    EXPECT_EQ(outcome.out.find("alert:", outcome.out.find("Click earthmoving-palette road")),
              std::string::npos)
        << outcome.out;
    // The road's settings changed since the contour lines were placed: the
    // report after the edit calls them stale.
    const size_t edited = outcome.out.find("Project report");
    ASSERT_NE(edited, std::string::npos);
    EXPECT_NE(outcome.out.find("  contour lines (stale: ", edited), std::string::npos)
        << outcome.out;
    EXPECT_LT(outcome.out.find("  contour lines (stale: ", edited),
              outcome.out.find("Drag ", edited));

    // The road's line moved 10 m east; 8 m wide, centred; the right edge
    // runs back. The update measured the terrain under the moved edges.
    std::vector<XY> line = {
        {440900, 3750500}, {441200, 3750560}, {441450, 3750800}, {441700, 3750850}};
    for (XY& p : line) p.x += 10.0;
    std::vector<XY> right = OffsetAndDivide(line, -4.0, 8);
    std::reverse(right.begin(), right.end());
    const std::vector<XY> want[] = {OffsetAndDivide(line, 4.0, 8), right};

    const std::string updatedSvg = ReadAll(work / "out" / "road-updated.svg");
    const PlanContours updatedPlan = planreading::ReadTerrain(updatedSvg);
    const std::vector<PlanEdge> road = Edges(updatedSvg, "road-edge", updatedPlan);
    planreading::ExpectEdgesOnTerrain(road, want, updatedPlan);
    if (HasFatalFailure()) return;

    // The cross-section reads as one where the user placed it: the section
    // line across the road at the middle of its left edge, the road's
    // surface 8 m wide between its two edges at their updated heights,
    // magnified and centred on the placed point, with the edges' heights,
    // the cross fall and each side's slopes: the left cut slope the user
    // made gentler, 30 degrees, the right one at the default 60.
    const std::string svg = ReadAll(work / "out" / "road-edit.svg");
    const PlanContours plan = planreading::ReadTerrain(svg);
    const std::vector<std::string> detail = planreading::Groups(svg, "road-section");
    ASSERT_EQ(detail.size(), 1u);
    const auto magnified = planreading::Found(detail[0], R"re(data-magnified="([0-9.e]+)")re");
    ASSERT_EQ(magnified.size(), 1u);
    const double k = std::stod(magnified[0][1]);
    EXPECT_GT(k * 8.0 * planreading::ReadPicture(svg).scale, 50.0);
    char magnifiedText[48];
    std::snprintf(magnifiedText, sizeof magnifiedText, ">cross-section x%.0f</text>", k);
    EXPECT_NE(svg.find(magnifiedText), std::string::npos) << magnifiedText;
    const std::vector<PlanEdge> surface = Edges(detail[0], "section-road", plan);
    ASSERT_EQ(surface.size(), 1u);
    ASSERT_EQ(surface[0].points.size(), 2u);
    const double zl = road[0].z[12], zr = Across(road, 12);
    EXPECT_NEAR(surface[0].z[0], zl, 1e-6);
    EXPECT_NEAR(surface[0].z[1], zr, 1e-6);
    EXPECT_NEAR(surface[0].points[0].x, 441000 - 4 * k, 1e-6);
    EXPECT_NEAR(surface[0].points[1].x, 441000 + 4 * k, 1e-6);
    EXPECT_NEAR(surface[0].points[1].y - surface[0].points[0].y, k * (zr - zl), 1e-6);
    EXPECT_NEAR(std::min(surface[0].points[0].y, surface[0].points[1].y), 3750300, 1e-6);
    const auto angles = planreading::Found(
        detail[0],
        R"re(<polyline class="section-(cut|fill)-slope"[^>]* data-angle="([0-9.e]+)")re");
    ASSERT_EQ(angles.size(), 4u);
    EXPECT_EQ(angles[0][1], "cut");
    EXPECT_NEAR(std::stod(angles[0][2]), std::numbers::pi / 6, 1e-9);
    EXPECT_EQ(angles[2][1], "cut");
    EXPECT_NEAR(std::stod(angles[2][2]), std::numbers::pi / 3, 1e-9);
    const std::string labels = planreading::Groups(svg, "road-section-labels").at(0);
    char fall[32];
    std::snprintf(fall, sizeof fall, ">%.1f %%<", std::abs(zr - zl) / 8.0 * 100.0);
    for (const std::string& text :
         {std::string(">cut 30\u00b0<"), std::string(">cut 60\u00b0<"), std::string(fall)})
        EXPECT_NE(labels.find(text), std::string::npos) << text << labels;
    for (const double z : {zl, zr}) {
        char height[32];
        std::snprintf(height, sizeof height, ">%.2f<", z);
        EXPECT_NE(labels.find(height), std::string::npos) << height;
    }
    // Not a second road: no edge of the road is drawn where the
    // cross-section stands.
    EXPECT_EQ(svg.find("road-section-edge"), std::string::npos);

    // The sidewalk: the drawn line and its offset 2 m to the right (the
    // user clicked south of it), both at the drawn line's heights, as laid
    // and after its update.
    const std::vector<XY> drawn = {{440950, 3750450}, {441150, 3750490}};
    const std::vector<PlanEdge> sidewalk = Edges(svg, "sidewalk-edge", plan);
    ASSERT_EQ(sidewalk.size(), 2u);
    const std::vector<XY> offset = OffsetAndDivide(drawn, -2.0, 1);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(sidewalk[0].points[i].x, drawn[i].x, 1e-6);
        EXPECT_NEAR(sidewalk[0].points[i].y, drawn[i].y, 1e-6);
        EXPECT_NEAR(sidewalk[1].points[i].x, offset[i].x, 1e-6);
        EXPECT_NEAR(sidewalk[1].points[i].y, offset[i].y, 1e-6);
        // The plan's terrain there is the sidewalk's top, its thickness
        // (0.15 m) above its edges.
        const double z = TerrainZ(plan, drawn[i]) - 0.15;
        ASSERT_FALSE(std::isnan(z));
        EXPECT_NEAR(sidewalk[0].z[i], z, 1e-6);
        EXPECT_NEAR(sidewalk[1].z[i], z, 1e-6);
    }

    // The reports: the road's three objects and its cross-section, counted as
    // a section, the sidewalk three objects; after the ten undos only the
    // first road is left.
    const size_t firstUndo = outcome.out.find("Undo ");
    const size_t firstRedo = outcome.out.find("Redo ");
    ASSERT_NE(firstUndo, std::string::npos);
    ASSERT_NE(firstRedo, std::string::npos);
    const std::string before = outcome.out.substr(0, firstUndo);
    const std::string undone = outcome.out.substr(firstUndo, firstRedo - firstUndo);
    const std::string redone = outcome.out.substr(firstRedo);
    for (const std::string* text : {&before, &redone}) {
        for (const char* line :
             {"objects: 8\n    LV_CONTOURLINES: 1\n    LV_ROAD: 3\n    LV_ROAD cross-sections: 1\n"
              "    LV_SIDEWALK: 3"})
            EXPECT_NE(text->rfind(line), std::string::npos) << *text;
    }
    EXPECT_NE(undone.find("objects: 4\n    LV_CONTOURLINES: 1\n    LV_ROAD: 3"), std::string::npos)
        << undone;
    size_t undos = 0;
    for (size_t at = undone.find("Undo "); at != std::string::npos;
         at = undone.find("Undo ", at + 1))
        ++undos;
    EXPECT_EQ(undos, 10u);
    // The road was edited before it moved: the report after the edit still
    // holds its three objects and no alert came.
    EXPECT_NE(before.find("Click earthmoving-palette road\nProject report"), std::string::npos);

    EXPECT_EQ(ReadAll(work / "out" / "road-edit-redone.svg"), svg);

    // While the user points at the sidewalk's side, the add-on draws an
    // arrow at the drawn line's first point, square to its first leg and
    // pointing south, where the cursor is: a shaft, then a head whose tip
    // lies 1.5 / 1.1 as far out as the shaft's end.
    const size_t laid = outcome.out.find("Click earthmoving-palette sidewalk");
    ASSERT_NE(laid, std::string::npos);
    const size_t feedback = outcome.out.find("  feedback: 4 lines ", laid);
    ASSERT_NE(feedback, std::string::npos) << outcome.out.substr(laid, 2000);
    std::string lineText =
        outcome.out.substr(feedback + 20, outcome.out.find('\n', feedback) - feedback - 20);
    for (char& c : lineText)
        if (c == ',') c = ' ';
    std::vector<double> n;
    {
        std::istringstream in(lineText);
        std::string word;
        while (in >> word)
            if (word != "to") n.push_back(std::stod(word));
    }
    ASSERT_EQ(n.size(), 16u) << lineText;
    const XY p0{440950, 3750450}, u{200, 40};
    EXPECT_NEAR(n[0], p0.x, 1e-3);
    EXPECT_NEAR(n[1], p0.y, 1e-3);
    const XY shaft{n[2] - p0.x, n[3] - p0.y}, tip{n[10] - p0.x, n[11] - p0.y};
    const double shaftLength = std::hypot(shaft.x, shaft.y);
    EXPECT_GT(shaftLength, 1.0);
    EXPECT_NEAR(shaft.x * u.x + shaft.y * u.y, 0.0, 1e-3 * std::hypot(u.x, u.y));
    EXPECT_LT(u.x * shaft.y - u.y * shaft.x, 0.0);  // south of the line
    EXPECT_NEAR(std::hypot(tip.x, tip.y) / shaftLength, 1.5 / 1.1, 1e-4);

    // The cross-section in the section view takes the road's edges as the
    // update after the move north gives them; before that it held the
    // heights of the road's earlier place.
    const std::string north = ReadAll(work / "out" / "road-edit-moved-north.svg");
    const std::vector<PlanEdge> moved = Edges(north, "road-edge", 0.0, 0.0);
    const std::string view = ReadAll(work / "out" / "road-section-view.svg");
    const std::vector<PlanEdge> inView = Edges(view, "section-road", 0.0, 0.0);
    ASSERT_EQ(moved.size(), 2u);
    ASSERT_EQ(inView.size(), 1u);
    ASSERT_EQ(inView[0].z.size(), 2u);
    bool anyChanged = false;
    for (size_t e = 0; e < 2; ++e) {
        ASSERT_EQ(moved[e].z.size(), 25u);
        const double want = e == 0 ? moved[0].z[12] : Across(moved, 12);
        EXPECT_NEAR(inView[0].z[e], want, 1e-6);
        anyChanged =
            anyChanged || std::abs(want - (e == 0 ? road[0].z[12] : Across(road, 12))) > 1e-3;
    }
    EXPECT_TRUE(anyChanged);

    // The road's slopes stop in the upright planes of its end lines: beyond
    // each end the plan draws the bare ground, as the calculation measures
    // it, out to 30 m to either side.
    const PlanContours northPlan = planreading::ReadTerrain(north);
    const std::string bareScenario = (work / "bare.scenario").string();
    std::filesystem::create_directories(work / "data");
    std::filesystem::copy_file(std::string(LV_SAMPLES_DIR) + "/data/data.txt", work / "data" / "data.txt",
                               std::filesystem::copy_options::overwrite_existing);
    {
        std::ofstream text(bareScenario);
        text << surveyterrain::kLines << "plan C:\\Output\\bare.svg\nrelease\n";
    }
    const Outcome bareOutcome = hostprogram::Play(work, bareScenario, {"--plan-triangles"});
    ASSERT_EQ(bareOutcome.status, 0) << bareOutcome.out;
    const PlanContours bare = planreading::ReadTerrain(ReadAll(work / "out" / "bare.svg"));
    const std::vector<PlanEdge> placed = Edges(north, "road-edge", northPlan);
    ASSERT_EQ(placed.size(), 2u);
    const std::vector<XY>& left = placed[0].points;
    const std::vector<XY>& back = placed[1].points;
    const struct {
        XY l, r, next;
    } ends[] = {{left.front(), back.back(), left[1]},
                {left.back(), back.front(), left[left.size() - 2]}};
    size_t beyond = 0;
    for (const auto& end : ends) {
        const XY mid{0.5 * (end.l.x + end.r.x), 0.5 * (end.l.y + end.r.y)};
        const double ex = end.l.x - end.r.x, ey = end.l.y - end.r.y, e = std::hypot(ex, ey);
        const double ox = end.l.x - end.next.x, oy = end.l.y - end.next.y, o = std::hypot(ox, oy);
        for (double along = 0.5; along <= 20; along += 1.5)
            for (double side = -30; side <= 30; side += 1.0) {
                const double x = mid.x + along * ox / o + side * ex / e;
                const double y = mid.y + along * oy / o + side * ey / e;
                const double want = TerrainZ(bare, x, y), drawn = TerrainZ(northPlan, x, y);
                if (std::isnan(want) || std::isnan(drawn)) continue;
                ++beyond;
                EXPECT_NEAR(drawn, want, 1e-3) << x << " " << y;
            }
    }
    EXPECT_GT(beyond, 500u);
}

// The scenario played again after `new` in the same run draws what it draws
// in a run of its own: the contour-lines object a new project places stands
// where the terrain does, not where the cross-section tool left the object
// tool's defaults in the project before.
TEST_F(RoadEditScenarioTest, PlayedAgainAfterNewItDrawsWhatAFreshRunDraws)
{
    const std::string scenario = ReadAll(fs::path(LV_SAMPLES_DIR) / "road-edit.scenario");
    for (const char* folder : {"once", "twice"}) {
        fs::create_directories(work / folder);
        fs::create_directory_symlink(fs::path(LV_SAMPLES_DIR) / "data", work / folder / "data");
    }
    std::ofstream(work / "once" / "play.scenario") << scenario;
    std::ofstream(work / "twice" / "play.scenario") << scenario << "new\n" << scenario;
    for (const char* folder : {"once", "twice"}) {
        const Outcome outcome = hostprogram::Play(work / folder, work / folder / "play.scenario");
        ASSERT_EQ(outcome.status, 0) << folder << ": " << outcome.err;
    }
    size_t plans = 0;
    for (const auto& entry : fs::directory_iterator(work / "once" / "out")) {
        if (entry.path().extension() != ".svg") continue;
        ++plans;
        EXPECT_TRUE(ReadAll(entry.path()) ==
                    ReadAll(work / "twice" / "out" / entry.path().filename()))
            << entry.path().filename();
    }
    EXPECT_EQ(plans, 5u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
