// The bundled building scenario played end to end by the host program
// against the real module: the buildings' tops and the wall's heights the
// plan and the report show are checked against the terrain's own triangles
// as the plan draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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
using planreading::Found;
using planreading::Numbers;
using Point = planreading::XY;

struct Building {
    std::vector<double> xy, z;
    double top = 0;
};

struct Wall {
    std::vector<double> xy, z, bands;
    double height = 0, thickness = 0;
};

struct Plan {
    PlanContours terrain;
    std::vector<Building> buildings;
    std::vector<Wall> walls;
    std::string objects;  // the building and wall groups as drawn
};

Plan ReadPlan(const fs::path& file)
{
    Plan plan;
    const std::string svg = ReadAll(file);
    plan.terrain = planreading::ReadTerrain(svg);
    for (
        const auto& building : Found(
            svg,
            R"re(<path class="building-outline"[^>]* d="([^"]*)" data-z="([^"]*)" data-top="([^"]*)")re")) {
        plan.buildings.push_back(
            {Numbers(building[1]), Numbers(building[2]), std::stod(building[3])});
        plan.objects += building[0];
    }
    for (
        const auto& wall : Found(
            svg,
            R"re(<g class="wall"[^>]* data-thickness="([^"]*)" data-side="right" data-height="([^"]*)">\n((?:<polygon class="wall-band"[^\n]*\n)*)<polyline class="wall-line"[^>]* points="([^"]*)" data-z="([^"]*)")re")) {
        Wall w;
        w.thickness = std::stod(wall[1]);
        w.height = std::stod(wall[2]);
        for (const auto& band : Found(wall[3], R"re(points="([^"]*)")re"))
            for (double v : Numbers(band[1])) w.bands.push_back(v);
        w.xy = Numbers(wall[4]);
        w.z = Numbers(wall[5]);
        plan.walls.push_back(w);
        plan.objects += wall[0];
    }
    return plan;
}

double GroundZ(const Plan& plan, const Point& p)
{
    const double z = planreading::TerrainZ(plan.terrain, p);
    EXPECT_FALSE(std::isnan(z)) << p.x << " " << p.y;
    return z;
}

std::vector<Point> Rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The building's outline as drawn, its corners where the user drew them.
void ExpectOutline(const Plan& plan, const Building& b, const std::vector<Point>& corners)
{
    ASSERT_EQ(b.xy.size(), 2 * corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        EXPECT_NEAR(plan.terrain.originX + b.xy[2 * i], corners[i].x, 1e-6);
        EXPECT_NEAR(plan.terrain.originY + b.xy[2 * i + 1], corners[i].y, 1e-6);
    }
}

// The lowest and highest ground under the corners.
std::pair<double, double> GroundRange(const Plan& plan, const std::vector<Point>& corners)
{
    double low = 1e300, high = -1e300;
    for (const Point& p : corners) {
        const double z = GroundZ(plan, p);
        low = std::min(low, z), high = std::max(high, z);
    }
    return {low, high};
}

void ExpectWall(const Plan& plan, const Wall& w, const std::vector<Point>& line, double height)
{
    EXPECT_EQ(w.height, height);
    EXPECT_EQ(w.thickness, 0.4);
    ASSERT_EQ(w.xy.size(), 2 * line.size());
    ASSERT_EQ(w.z.size(), line.size());
    for (size_t i = 0; i < line.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(plan.terrain.originX + w.xy[2 * i], line[i].x, 1e-6);
        EXPECT_NEAR(plan.terrain.originY + w.xy[2 * i + 1], line[i].y, 1e-6);
        EXPECT_NEAR(w.z[i], GroundZ(plan, line[i]), 1e-6);
    }
    // Each leg's band lies 0.4 m right of it: the first leg runs east, so
    // its band lies south; the second runs north, its band lies east.
    ASSERT_EQ(w.bands.size(), 16u);
    const double ox = plan.terrain.originX, oy = plan.terrain.originY;
    EXPECT_NEAR(oy + w.bands[1], line[0].y - 0.4, 1e-6);
    EXPECT_NEAR(oy + w.bands[3], line[1].y - 0.4, 1e-6);
    EXPECT_NEAR(ox + w.bands[8], line[1].x + 0.4, 1e-6);
    EXPECT_NEAR(ox + w.bands[10], line[2].x + 0.4, 1e-6);
}

// The report's line of a building or wall at the position.
std::string ReportLine(const std::string& report, const std::string& at)
{
    const size_t found = report.find("    at " + at + ":");
    if (found == std::string::npos) return "";
    return report.substr(found + 4, report.find('\n', found) - found - 4);
}

std::string Fixed(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

class BuildingScenarioTest : public hostprogram::ScenarioTest {
protected:
    BuildingScenarioTest() : ScenarioTest("lvhost-building") {}
};

TEST_F(BuildingScenarioTest, BuildingsAndAWallOnTheSurveyTerrain)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/building.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: what the terrain cuts changes no volume,
    // gives no row and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_EQ(calculated.find("volumes:"), std::string::npos) << calculated;
    const std::string& out = outcome.out;
    const size_t placed = out.find("Click street-furniture-palette building");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(out.find("alert:", placed), std::string::npos) << out;
    // Four reports: placed, edited, undone, redone.
    std::vector<std::string> reports;
    for (size_t at = out.find("Project report"); at != std::string::npos;
         at = out.find("Project report", at + 1)) {
        // The report's lines are indented; the next line of the transcript
        // is not.
        size_t end = out.find('\n', at);
        while (end != std::string::npos && out.compare(end + 1, 2, "  ") == 0)
            end = out.find('\n', end + 1);
        reports.push_back(out.substr(at, end - at));
    }
    ASSERT_EQ(reports.size(), 5u);
    for (const std::string& report : reports)
        for (const char* line : {"objects: 4", "LV_BUILDING: 2", "LV_WALL: 1", "fills: 3"})
            EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;

    const std::vector<Point> plotA = Rectangle(441500, 3750900, 441540, 3750930);
    const std::vector<Point> plotB = Rectangle(441600, 3750950, 441630, 3750990);
    const std::vector<Point> movedA = Rectangle(441440, 3750900, 441480, 3750930);
    const std::vector<Point> line = {{441450, 3750850}, {441700, 3750850}, {441700, 3751000}};
    const std::vector<Point> movedLine = {{441450, 3750890}, {441700, 3750890}, {441700, 3751040}};

    // As placed: each top 25 m above the plot's lowest corner, the second
    // plot's a millimetre more; the wall on the ground along the line.
    const Plan first = ReadPlan(work / "out" / "building.svg");
    // The garden wall's band is outlined at least 3 units wide: a wall a
    // few decimetres thick shows at the plan's scale.
    {
        const std::string svg = ReadAll(work / "out" / "building.svg");
        const auto bands =
            Found(svg, R"re(<polygon class="wall-band" [^>]*stroke-width="([0-9.e]+)")re");
        ASSERT_FALSE(bands.empty());
        for (const auto& band : bands)
            EXPECT_GE(std::stod(band[1]) * planreading::ReadPicture(svg).scale, 3.0 - 1e-9);
    }
    ASSERT_EQ(first.buildings.size(), 2u);
    ASSERT_EQ(first.walls.size(), 1u);
    const double topA = GroundRange(first, plotA).first + 25.0;
    const double topB = GroundRange(first, plotB).first + 25.0 + 0.001;
    ExpectOutline(first, first.buildings[0], plotA);
    ExpectOutline(first, first.buildings[1], plotB);
    EXPECT_NEAR(first.buildings[0].top, topA, 1e-6);
    EXPECT_NEAR(first.buildings[1].top, topB, 1e-6);
    ExpectWall(first, first.walls[0], line, 2.5);
    EXPECT_EQ(ReportLine(reports[0], "441500.000 3750900.000"),
              "at 441500.000 3750900.000: top " + Fixed(topA) + " m, height 25.000 m, material 18");
    EXPECT_EQ(ReportLine(reports[0], "441600.000 3750950.000"),
              "at 441600.000 3750950.000: top " + Fixed(topB) + " m, height 25.000 m, material 18");
    EXPECT_EQ(ReportLine(reports[0], "441450.000 3750850.000"),
              "at 441450.000 3750850.000: 3 vertices, height 2.500 m, thickness 0.400 m, right");

    // Edited: the moved house on its new ground, its top a millimetre over
    // its height or over the ground's rise, whichever is more; the other
    // keeps its top; both take the new material; the wall moved, higher and
    // on its new ground.
    const Plan edited = ReadPlan(work / "out" / "building-edited.svg");
    ASSERT_EQ(edited.buildings.size(), 2u);
    ASSERT_EQ(edited.walls.size(), 1u);
    const auto [low, high] = GroundRange(edited, movedA);
    const double movedTop = low + 0.001 + std::max(25.0, high - low);
    ExpectOutline(edited, edited.buildings[0], movedA);
    EXPECT_NEAR(edited.buildings[0].top, movedTop, 1e-6);
    ASSERT_EQ(edited.buildings[0].z.size(), movedA.size());
    for (size_t i = 0; i < movedA.size(); ++i)
        EXPECT_NEAR(edited.buildings[0].z[i], GroundZ(edited, movedA[i]), 1e-6) << i;
    EXPECT_NEAR(edited.buildings[1].top, topB, 1e-6);
    ExpectWall(edited, edited.walls[0], movedLine, 3.5);
    EXPECT_EQ(
        ReportLine(reports[1], "441440.000 3750900.000"),
        "at 441440.000 3750900.000: top " + Fixed(movedTop) + " m, height 25.000 m, material 12");
    EXPECT_EQ(ReportLine(reports[1], "441600.000 3750950.000"),
              "at 441600.000 3750950.000: top " + Fixed(topB) + " m, height 25.000 m, material 12");

    // Six steps undone give the first plan and report; redone, the edited.
    EXPECT_EQ(ReadPlan(work / "out" / "building-undone.svg").objects, first.objects);
    EXPECT_EQ(ReadPlan(work / "out" / "building-redone.svg").objects, edited.objects);
    EXPECT_EQ(reports[2], reports[0]);
    EXPECT_EQ(reports[3], reports[1]);
}

}  // namespace

}  // namespace LV_TEST_UNIT
