// The bundled plateau scenario played end to end by the host program against
// the real module: the plateau the plan shows is checked against the drawn
// fill and against the terrain's own triangles as the plan draws them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PlanContours.h"

#include "HostProgram.h"

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> numbers;
    std::string cleaned = text;
    for (char& c : cleaned)
        if (c == ',') c = ' ';
    std::istringstream in(cleaned);
    for (double v; in >> v;) numbers.push_back(v);
    return numbers;
}

class PlateauScenarioTest : public hostprogram::ScenarioTest {
protected:
    PlateauScenarioTest() : ScenarioTest("lvhost-plateau") {}
    Outcome Play(const fs::path& scenario) { return hostprogram::Play(work, scenario); }
};

TEST_F(PlateauScenarioTest, PlateauOnTheSurveyTerrain)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/plateau.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placed = outcome.out.find("Click earthmoving-palette plateau");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(outcome.out.find("alert:", placed), std::string::npos) << outcome.out;
    // The cut, fill and result objects; the drawn fill stays beside the
    // outline's; the contour lines were placed anew, still one object.
    const size_t undone = outcome.out.find("Undo", placed);
    const std::string afterPlacing = outcome.out.substr(placed, undone - placed);
    for (const char* line : {"LV_PLATEAU: 3", "fills: 2", "LV_CONTOURLINES: 1", "objects: 4"})
        EXPECT_NE(afterPlacing.find(line), std::string::npos) << line << "\n" << outcome.out;
    // Four undo steps take the volumes' and the plateau's steps back.
    const std::string afterUndo = outcome.out.substr(outcome.out.rfind("Undo"));
    EXPECT_EQ(afterUndo.find("LV_PLATEAU"), std::string::npos) << afterUndo;
    EXPECT_NE(afterUndo.find("objects: 1"), std::string::npos) << afterUndo;

    const std::string svg = ReadAll(work / "out" / "plateau.svg");
    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    // One plateau drawn: the result object; cut and fill lie on the hidden
    // operator layer.
    const std::regex outline(
        R"re(<polygon class="plateau-outline"[^>]* points="([^"]*)" data-z="([^"]*)" data-level="([^"]*)")re");
    std::vector<std::smatch> found;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), outline);
         it != std::sregex_iterator(); ++it)
        found.push_back(*it);
    ASSERT_EQ(found.size(), 1u);
    const std::vector<double> xy = Numbers(found[0][1]);
    const std::vector<double> z = Numbers(found[0][2]);
    EXPECT_EQ(Numbers(found[0][3]), std::vector<double>{115.0});
    // The drawn corners, each with the terrain's height there.
    const double corners[][2] = {
        {441100, 3750500}, {441400, 3750500}, {441400, 3750750}, {441100, 3750750}};
    ASSERT_EQ(xy.size(), 8u);
    ASSERT_EQ(z.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(plan.originX + xy[2 * i], corners[i][0], 1e-6);
        EXPECT_NEAR(plan.originY + xy[2 * i + 1], corners[i][1], 1e-6);
        const double terrainZ = PlanTerrainZ(plan, xy[2 * i], xy[2 * i + 1]);
        ASSERT_FALSE(std::isnan(terrainZ));
        EXPECT_NEAR(z[i], terrainZ, 1e-6);
    }

    // The volumes printed after the calculation, against the terrain's
    // triangles summed over the yard in cells of 1 m.
    const std::regex volumes(
        R"(YARD on TERRAIN: fill ([0-9.]+) m3, cut ([0-9.]+) m3, net (-?[0-9.]+) m3)");
    std::smatch printed;
    ASSERT_TRUE(std::regex_search(outcome.out, printed, volumes)) << outcome.out;
    const double fill = std::stod(printed[1]), cut = std::stod(printed[2]);
    EXPECT_NEAR(std::stod(printed[3]), fill - cut, 1e-3);
    double wantFill = 0.0, wantCut = 0.0;
    for (double x = 441100.5; x < 441400; x += 1.0) {
        for (double y = 3750500.5; y < 3750750; y += 1.0) {
            const double terrainZ = PlanTerrainZ(plan, x - plan.originX, y - plan.originY);
            ASSERT_FALSE(std::isnan(terrainZ));
            wantFill += std::max(0.0, 115.0 - terrainZ);
            wantCut += std::max(0.0, terrainZ - 115.0);
        }
    }
    EXPECT_NEAR(fill, wantFill, 0.002 * wantFill);
    EXPECT_NEAR(cut, wantCut, 0.002 * wantCut);
}

}  // namespace
