// The bundled plateau scenario played end to end by the host program against
// the real module: the plateau the plan shows is checked against the drawn
// fill and against the terrain's own triangles as the plan draws them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PlanContours.h"

#include "HostProgram.h"
#include "PlanReading.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;
using planreading::Numbers;

struct DrawnPlateau {
    std::vector<double> xy, z;
    double level = 0.0;
};

// The one plateau a plan draws: the result object; cut and fill lie on the
// hidden operator layer.
bool ReadDrawnPlateau(const std::string& svg, DrawnPlateau* plateau)
{
    const auto found = planreading::Found(
        svg,
        R"re(<polygon class="plateau-outline"[^>]* points="([^"]*)" data-z="([^"]*)" data-level="([^"]*)")re");
    if (found.size() != 1) return false;
    plateau->xy = Numbers(found[0][1]);
    plateau->z = Numbers(found[0][2]);
    const std::vector<double> level = Numbers(found[0][3]);
    if (level.size() != 1) return false;
    plateau->level = level[0];
    // The plan writes the plateau's level, to the centimetre.
    char text[48];
    std::snprintf(text, sizeof text, "\">%.2f</text>", level[0]);
    const auto labels = planreading::Found(svg, "<text class=\"plateau-label\"[^>]*>[^<]*</text>");
    if (labels.size() != 1 || labels[0][0].find(text) == std::string::npos) return false;
    return true;
}

struct Volumes {
    double fill = 0.0, cut = 0.0;
};

// The volumes of the report after a given position of the transcript.
bool ReadVolumes(const std::string& out, size_t from, Volumes* volumes)
{
    const textmatch::Pattern printed(
        R"(YARD on TERRAIN: fill ([0-9.]+) m3, cut ([0-9.]+) m3, net (-?[0-9.]+) m3)");
    textmatch::Groups found;
    if (!printed.Search(out.substr(from), &found)) return false;
    volumes->fill = std::stod(found[1]);
    volumes->cut = std::stod(found[2]);
    return std::abs(std::stod(found[3]) - (volumes->fill - volumes->cut)) < 1e-3;
}

// Fill and cut of a level yard with its slopes (cut at 60, fill at 45
// degrees from the yard's border out to the ground) over the bare ground's
// triangles, summed in cells of 1 m.
Volumes YardVolumes(const PlanContours& ground, double x0, double y0, double x1, double y1,
                    double level)
{
    const double tanCut = std::sqrt(3.0), tanFill = 1.0;
    Volumes want;
    // The slopes reach no farther than 150 m on this ground.
    for (double x = x0 - 149.5; x < x1 + 150; x += 1.0) {
        for (double y = y0 - 149.5; y < y1 + 150; y += 1.0) {
            const double z = PlanTerrainZ(ground, x - ground.originX, y - ground.originY);
            if (std::isnan(z)) continue;
            const double d =
                std::hypot(std::max({x0 - x, 0.0, x - x1}), std::max({y0 - y, 0.0, y - y1}));
            const double graded = std::max(std::min(z, level + d * tanCut), level - d * tanFill);
            want.fill += std::max(0.0, graded - z);
            want.cut += std::max(0.0, z - graded);
        }
    }
    return want;
}

class PlateauScenarioTest : public hostprogram::ScenarioTest {
protected:
    PlateauScenarioTest() : ScenarioTest("lvhost-plateau") {}
    Outcome Play(const fs::path& scenario)
    {
        return hostprogram::Play(work, scenario, {"--plan-triangles"});
    }
    // The bundled job up to the plateau's settings (the survey terrain and
    // the drawn yard selected with it), its point file beside it.
    std::string BundledUpToSettings()
    {
        const fs::path samples = LV_SAMPLES_DIR;
        const std::string bundled = ReadAll(samples / "plateau.scenario");
        fs::create_directories(work / "data");
        fs::copy_file(samples / "data" / "data.txt", work / "data" / "data.txt");
        return bundled.substr(0, bundled.find("answer plateau-settings"));
    }
};

TEST_F(PlateauScenarioTest, PlateauOnTheSurveyTerrain)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/plateau.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placed = outcome.out.find("Click earthmoving-palette plateau");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(outcome.out.find("alert:", placed), std::string::npos) << outcome.out;
    // The plateau's three objects alike but for their role: the transcript
    // tells the cut and fill objects from the result object, the one to
    // select; each shows its library part, the ID the user typed and the
    // plateau's level the user typed (115 m), the contour lines' level
    // without a minus.
    EXPECT_NE(outcome.out.find("Selected 4 elements\n"
                               "  object 1 at 441100.000 3750500.000 level 115.000, LV_PLATEAU, ID "
                               "\"YARD\", cut object\n"
                               "  object 2 at 441100.000 3750500.000 level 115.000, LV_PLATEAU, ID "
                               "\"YARD\", fill object\n"
                               "  object 3 at 441100.000 3750500.000 level 115.000, LV_PLATEAU, ID "
                               "\"YARD\", result object (the one to select and edit)\n"
                               "  object 4 at 0.000 0.000 level 0.000, LV_CONTOURLINES, ID "
                               "\"Lomvand\"\n"),
              std::string::npos)
        << outcome.out;
    // The cut, fill and result objects; the drawn fill stays beside the
    // outline's; the contour lines were placed anew, still one object.
    const size_t undone = outcome.out.find("Undo", placed);
    const std::string afterPlacing = outcome.out.substr(placed, undone - placed);
    for (const char* line : {"LV_PLATEAU: 3", "fills: 2", "LV_CONTOURLINES: 1", "objects: 4"})
        EXPECT_NE(afterPlacing.find(line), std::string::npos) << line << "\n" << outcome.out;
    // The last undo steps take the volumes' and the plateau's steps back.
    const std::string afterUndo = outcome.out.substr(outcome.out.rfind("Undo"));
    EXPECT_EQ(afterUndo.find("LV_PLATEAU"), std::string::npos) << afterUndo;
    EXPECT_NE(afterUndo.find("objects: 1"), std::string::npos) << afterUndo;

    const std::string svg = ReadAll(work / "out" / "plateau.svg");
    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    // The terrain drawn before the plateau: the ground the slopes meet.
    PlanContours ground;
    ASSERT_TRUE(ReadPlanContours(ReadAll(work / "out" / "plateau-ground.svg"), &ground, &problem))
        << problem;
    DrawnPlateau first;
    ASSERT_TRUE(ReadDrawnPlateau(svg, &first));
    // The yard shows in its legend's colour: filled whole in the swatch's
    // colour, over the fill the user drew.
    const auto swatch =
        planreading::Found(svg, R"re(fill="(#[0-9a-f]{6})"/><text [^>]*>plateau<)re");
    ASSERT_EQ(swatch.size(), 1u);
    const auto yard = planreading::Found(
        svg, R"re(<polygon class="plateau-outline" fill="(#[0-9a-f]{6})" points)re");
    ASSERT_EQ(yard.size(), 1u);
    EXPECT_EQ(yard[0][1], swatch[0][1]);
    EXPECT_LT(svg.find("<g id=\"fills\""), svg.find("<g class=\"plateau\""));
    EXPECT_EQ(first.level, 115.0);
    // The drawn corners, each with the ground's height there.
    const double corners[][2] = {
        {441100, 3750500}, {441400, 3750500}, {441400, 3750750}, {441100, 3750750}};
    ASSERT_EQ(first.xy.size(), 8u);
    ASSERT_EQ(first.z.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(plan.originX + first.xy[2 * i], corners[i][0], 1e-6);
        EXPECT_NEAR(plan.originY + first.xy[2 * i + 1], corners[i][1], 1e-6);
        const double terrainZ =
            PlanTerrainZ(ground, plan.originX + first.xy[2 * i] - ground.originX,
                         plan.originY + first.xy[2 * i + 1] - ground.originY);
        ASSERT_FALSE(std::isnan(terrainZ));
        EXPECT_NEAR(first.z[i], terrainZ, 1e-6);
    }

    // The contour lines drawn anew follow the graded terrain: the contour
    // property holds on its triangles, and none runs inside the level yard
    // though 115 m is a drawn level.
    const std::vector<std::string> faults = ContourFaults(plan, LevelsOver(plan, 5.0));
    EXPECT_TRUE(faults.empty()) << faults.front();
    ASSERT_EQ(plan.levels.count(115.0), 1u);
    for (const auto& segment : plan.levels.at(115.0)) {
        const double x = plan.originX + 0.5 * (segment[0] + segment[2]);
        const double y = plan.originY + 0.5 * (segment[1] + segment[3]);
        EXPECT_FALSE(x > 441100.01 && x < 441399.99 && y > 3750500.01 && y < 3750749.99)
            << x << " " << y;
    }

    // The volumes printed after the calculation, against the bare ground's
    // triangles summed over the yard and its slopes in cells of 1 m.
    const size_t firstCalculation = outcome.out.find("Click calculation-palette calculate");
    ASSERT_NE(firstCalculation, std::string::npos);
    Volumes printed;
    ASSERT_TRUE(ReadVolumes(outcome.out, firstCalculation, &printed)) << outcome.out;
    const Volumes want = YardVolumes(ground, 441100, 3750500, 441400, 3750750, 115.0);
    EXPECT_NEAR(printed.fill, want.fill, 0.005 * want.fill);
    EXPECT_NEAR(printed.cut, want.cut, 0.005 * want.cut);

    // Moved 20 m east, raised to 116 m and updated: the outline keeps its
    // shape, its corners take the ground's heights where it now stands (as
    // a plateau laid there at once takes them), and the volumes are those of
    // the yard there.
    DrawnPlateau updated;
    ASSERT_TRUE(ReadDrawnPlateau(ReadAll(work / "out" / "plateau-updated.svg"), &updated));
    EXPECT_EQ(updated.level, 116.0);
    ASSERT_EQ(updated.xy.size(), 8u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(plan.originX + updated.xy[2 * i], corners[i][0] + 20.0, 1e-6);
        EXPECT_NEAR(plan.originY + updated.xy[2 * i + 1], corners[i][1], 1e-6);
        const double terrainZ = PlanTerrainZ(ground, corners[i][0] + 20.0 - ground.originX,
                                             corners[i][1] - ground.originY);
        ASSERT_EQ(updated.z.size(), 4u);
        EXPECT_NEAR(updated.z[i], terrainZ, 1e-6);
    }
    const size_t secondCalculation =
        outcome.out.find("Click calculation-palette calculate", firstCalculation + 1);
    ASSERT_NE(secondCalculation, std::string::npos);
    Volumes moved;
    ASSERT_TRUE(ReadVolumes(outcome.out, secondCalculation, &moved)) << outcome.out;
    const Volumes wantMoved = YardVolumes(ground, 441120, 3750500, 441420, 3750750, 116.0);
    EXPECT_NEAR(moved.fill, wantMoved.fill, 0.005 * wantMoved.fill);
    EXPECT_NEAR(moved.cut, wantMoved.cut, 0.005 * wantMoved.cut);

    // Five undo steps bring back the plateau as placed with its first
    // volumes (the calculation's copy of the terrain left no step of its
    // own); five redo steps the updated one with the second.
    const size_t firstUndo = outcome.out.find("Undo", secondCalculation);
    ASSERT_NE(firstUndo, std::string::npos);
    const std::string steps =
        "Undo \"External command\"\nUndo \"External command\"\n"
        "Undo \"External command\"\nUndo \"External command\"\n"
        "Undo \"Drag\"\nPlan written to C:\\Output\\plateau-undone.svg\n";
    EXPECT_EQ(outcome.out.substr(firstUndo, steps.size()), steps);
    // Undone, the first plan byte for byte, the contour lines of the graded
    // terrain as first placed; redone, the updated plan.
    EXPECT_EQ(ReadAll(work / "out" / "plateau-undone.svg"), svg);
    EXPECT_EQ(ReadAll(work / "out" / "plateau-redone.svg"),
              ReadAll(work / "out" / "plateau-updated.svg"));
    DrawnPlateau undoneDrawn, redoneDrawn;
    ASSERT_TRUE(ReadDrawnPlateau(ReadAll(work / "out" / "plateau-undone.svg"), &undoneDrawn));
    ASSERT_TRUE(ReadDrawnPlateau(ReadAll(work / "out" / "plateau-redone.svg"), &redoneDrawn));
    EXPECT_EQ(undoneDrawn.xy, first.xy);
    EXPECT_EQ(undoneDrawn.level, 115.0);
    EXPECT_EQ(redoneDrawn.xy, updated.xy);
    EXPECT_EQ(redoneDrawn.level, 116.0);
    const size_t undonePlan = outcome.out.find("plateau-undone.svg");
    const size_t redonePlan = outcome.out.find("plateau-redone.svg");
    ASSERT_NE(undonePlan, std::string::npos);
    ASSERT_NE(redonePlan, std::string::npos);
    Volumes afterUndoing, afterRedoing;
    ASSERT_TRUE(ReadVolumes(outcome.out, undonePlan, &afterUndoing));
    ASSERT_TRUE(ReadVolumes(outcome.out, redonePlan, &afterRedoing));
    EXPECT_EQ(afterUndoing.fill, printed.fill);
    EXPECT_EQ(afterUndoing.cut, printed.cut);
    EXPECT_EQ(afterRedoing.fill, moved.fill);
    EXPECT_EQ(afterRedoing.cut, moved.cut);
}

// The terrain raised 5 m takes the plateau's objects along: the plan's
// label and level give the 120 m the platform now stands at.
TEST_F(PlateauScenarioTest, TheLabelShowsTheLevelOfTheRaisedPlatform)
{
    const fs::path samples = LV_SAMPLES_DIR;
    std::string text = ReadAll(samples / "plateau.scenario");
    const std::string placed = "plan C:\\Output\\plateau.svg\n";
    text = text.substr(0, text.find(placed) + placed.size());
    text += "select mesh 1\nset-elevation 5\nplan C:\\Output\\raised.svg\nrelease\n";
    fs::create_directories(work / "data");
    fs::copy_file(samples / "data" / "data.txt", work / "data" / "data.txt");
    std::ofstream(work / "raised.scenario") << text;
    const Outcome outcome = hostprogram::Play(work, work / "raised.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    DrawnPlateau before, raised;
    ASSERT_TRUE(ReadDrawnPlateau(ReadAll(work / "out" / "plateau.svg"), &before));
    EXPECT_EQ(before.level, 115.0);
    ASSERT_TRUE(ReadDrawnPlateau(ReadAll(work / "out" / "raised.svg"), &raised));
    EXPECT_EQ(raised.level, 120.0);
}

// A sloped plateau as the README tells it: the sloping box and the slope in
// degrees, then two points answer "Define the point" and "Define the
// slope". The graded yard lies at its level along the line through the
// first point square to the direction, and rises by the slope towards the
// second: measured on the plan's terrain triangles against tan(5 degrees).
TEST_F(PlateauScenarioTest, ASlopedPlateauRisesFromTheFirstPointTowardsTheSecond)
{
    const std::string bundled = BundledUpToSettings();
    // The yard of the bundled job, 441100 to 441400 by 3750500 to 3750750.
    const struct {
        const char* name;
        planreading::XY first, second;
    } cases[] = {
        {"north", {441100, 3750500}, {441100, 3750750}},
        {"west", {441400, 3750600}, {441000, 3750600}},
    };
    const double rise = std::tan(5.0 * 3.14159265358979323846 / 180.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char answer[160];
        std::snprintf(answer, sizeof answer, "point %.0f %.0f\npoint %.0f %.0f\n", c.first.x,
                      c.first.y, c.second.x, c.second.y);
        std::ofstream(work / "sloped.scenario")
            << bundled
            << "answer plateau-settings type level 115 click sloping type slope 5 click ok\n"
            << answer << "click earthmoving-palette plateau\nplan C:\\Output\\sloped.svg\n"
            << "report\nrelease\n";
        const Outcome outcome =
            hostprogram::Play(work, work / "sloped.scenario", {"--plan-triangles"});
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_NE(outcome.out.find("LV_SLOPED_PLATEAU: 3"), std::string::npos) << outcome.out;
        const PlanContours plan = planreading::ReadTerrain(ReadAll(work / "out" / "sloped.svg"));
        const double length = std::hypot(c.second.x - c.first.x, c.second.y - c.first.y);
        const double ux = (c.second.x - c.first.x) / length, uy = (c.second.y - c.first.y) / length;
        // A grid inside the yard, kept off its border.
        for (double x = 441120; x <= 441380; x += 40)
            for (double y = 3750520; y <= 3750730; y += 35) {
                const double along = (x - c.first.x) * ux + (y - c.first.y) * uy;
                EXPECT_NEAR(planreading::TerrainZ(plan, x, y), 115.0 + rise * along, 1e-6)
                    << x << " " << y;
            }
    }
}

// A yard ten thousand kilometres above the ground, the level field's
// largest: its fill's slope buries
// the whole terrain, and grading it costs what the terrain holds, not how far
// the slope could run. The host shows the long grading's progress, and the
// user's Esc stops it.
TEST_F(PlateauScenarioTest, AYardFarAboveTheGroundIsGradedOverTheTerrainAndStopsOnEsc)
{
    const std::string bundled = BundledUpToSettings();
    const std::string place =
        "answer plateau-settings type level 9999999.99 type id YARD click ok\n"
        "click earthmoving-palette plateau\n";
    std::ofstream(work / "high.scenario")
        << bundled << place << "plan C:\\Output\\high.svg\nrelease\n";
    Outcome outcome =
        hostprogram::Play(work, work / "high.scenario", {"--times", "--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placed = outcome.out.find("Click earthmoving-palette plateau");
    ASSERT_NE(placed, std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("progress: Grading the terrain", placed), std::string::npos)
        << outcome.out;
    // The processor time of the placing line: far below the minutes each
    // ray probed over the slope's whole reach took.
    const textmatch::Pattern timed(R"(time line [0-9]+: [0-9.]+ s, peak [0-9.]+ MB, user ([0-9.]+) s)");
    textmatch::Groups found;
    ASSERT_TRUE(timed.Search(outcome.out.substr(placed), &found)) << outcome.out;
    EXPECT_LT(std::stod(found[1]), 8.0) << outcome.out;
    // The fill's slope at 45 degrees from the yard (441100 to 441400 by
    // 3750500 to 3750750) over every point of the terrain.
    const PlanContours plan = planreading::ReadTerrain(ReadAll(work / "out" / "high.svg"));
    for (const auto& [x, y] : {std::pair{441250.0, 3750600.0}, std::pair{441000.0, 3750600.0},
                               std::pair{441250.0, 3751000.0}, std::pair{441700.0, 3750300.0}}) {
        const double d = std::hypot(std::max({441100 - x, 0.0, x - 441400}),
                                    std::max({3750500 - y, 0.0, y - 3750750}));
        EXPECT_NEAR(planreading::TerrainZ(plan, x, y), 9999999.99 - d, 0.005) << x << " " << y;
    }

    // Esc in the grading's window: the placing stops there, and the run
    // goes on.
    std::ofstream(work / "stopped.scenario")
        << bundled << "cancel-progress 1 Grading\n" << place << "release\n";
    outcome = hostprogram::Play(work, work / "stopped.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const textmatch::Pattern cancelled(R"(progress: Grading the terrain \([0-9]+ of 100\) cancelled)");
    EXPECT_TRUE(cancelled.Search(outcome.out, &found)) << outcome.out;
    EXPECT_EQ(outcome.err.find("never used"), std::string::npos) << outcome.err;
}

}  // namespace

}  // namespace LV_TEST_UNIT
