// The bundled road scenario played end to end by the host program against the
// real module: the road the plan shows is checked against its line, worked
// out here by offsetting the drawn legs, and against the terrain's own
// triangles as the plan draws them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
using planreading::Edges;
using planreading::OffsetAndDivide;
using planreading::PlanEdge;
using planreading::XY;

class RoadScenarioTest : public hostprogram::ScenarioTest {
protected:
    RoadScenarioTest() : ScenarioTest("lvhost-road") {}
    Outcome Play(const fs::path& scenario)
    {
        return hostprogram::Play(work, scenario, {"--plan-triangles"});
    }
};

TEST_F(RoadScenarioTest, RoadOnTheSurveyTerrain)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/road.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: a row of each earthwork, a ditch's as a cut
    // alone; what the terrain cuts gives none and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_NE(calculated.find("MAIN ROAD on TERRAIN: fill "), std::string::npos) << calculated;
    EXPECT_EQ(outcome.out.find("alert:", outcome.out.find("Click earthmoving-palette road")),
              std::string::npos)
        << outcome.out;
    // The cut, fill and result objects; the drawn line stays; the contour
    // lines were placed anew, still one object.
    for (const char* line : {"LV_ROAD: 3", "polylines: 1", "LV_CONTOURLINES: 1",
                             "terrain 1: 400 vertices", "objects: 4"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;

    const std::string svg = ReadAll(work / "out" / "road.svg");
    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    // One road drawn: the result object; cut and fill lie on the hidden
    // operator layer.
    EXPECT_EQ(planreading::Found(svg, R"(<g class="road")").size(), 1u);
    const std::vector<PlanEdge> edges = Edges(svg, "road-edge", plan);
    ASSERT_EQ(edges.size(), 2u);

    // The scenario's line, 8 m wide centred on it: the left edge runs with
    // the line, the right one back; three legs of eight parts each.
    const std::vector<XY> line = {
        {440900, 3750500}, {441200, 3750560}, {441450, 3750800}, {441700, 3750850}};
    std::vector<XY> right = OffsetAndDivide(line, -4.0);
    std::reverse(right.begin(), right.end());
    const std::vector<XY> want[] = {OffsetAndDivide(line, 4.0), right};
    planreading::ExpectEdgesOnTerrain(edges, want, plan);
    if (HasFatalFailure()) return;

    // Moved 10 m east by its result object, the road takes its cut and fill
    // objects along and keeps its heights until it is updated; each object
    // reads with the lowest and highest height of the edges the plan draws.
    double low = edges[0].z[0], high = low;
    for (const PlanEdge& edge : edges)
        for (const double z : edge.z) low = std::min(low, z), high = std::max(high, z);
    auto at = [low, high](double x, double y) {
        char text[128];
        std::snprintf(text, sizeof text, "at %.3f %.3f heights %.3f to %.3f", x, y, low, high);
        return std::string(text);
    };
    const std::string start = at(want[0][0].x, want[0][0].y);
    const std::string moved = at(want[0][0].x + 10, want[0][0].y);
    const size_t drag = outcome.out.find("Drag 1 element by 10.000 0.000");
    ASSERT_NE(drag, std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.rfind("object 3 " + start, drag), std::string::npos) << start;
    const size_t three = outcome.out.find("Selected 3 elements", drag);
    ASSERT_NE(three, std::string::npos) << outcome.out;
    for (const char* object : {"object 1 ", "object 2 ", "object 3 "})
        EXPECT_NE(outcome.out.find(object + moved, three), std::string::npos) << object << moved;
    const std::string movedSvg = ReadAll(work / "out" / "road-moved.svg");
    PlanContours movedPlan;
    ASSERT_TRUE(ReadPlanContours(movedSvg, &movedPlan, &problem)) << problem;
    // The update after the move placed the contour lines anew: they follow
    // the terrain the moved road grades.
    for (const std::string& fault : ContourFaults(movedPlan, LevelsOver(movedPlan, 5.0)))
        ADD_FAILURE() << fault;
    const std::vector<PlanEdge> movedEdges = Edges(movedSvg, "road-edge", movedPlan);
    ASSERT_EQ(movedEdges.size(), 2u);
    for (size_t e = 0; e < 2; ++e) {
        ASSERT_EQ(movedEdges[e].points.size(), edges[e].points.size());
        for (size_t i = 0; i < edges[e].points.size(); ++i) {
            EXPECT_NEAR(movedEdges[e].points[i].x, edges[e].points[i].x + 10, 1e-6);
            EXPECT_NEAR(movedEdges[e].points[i].y, edges[e].points[i].y, 1e-6);
            EXPECT_NEAR(movedEdges[e].z[i], edges[e].z[i], 1e-9);
        }
    }

    // Inside the second bend the right side's fill slope (45 degrees) comes
    // from the leg before on one side of the line halving the bend and from
    // the leg after on the other, up to 0.5 m apart there: the plan steps on
    // that line, each side at its own leg's fill right up to it.
    {
        const PlanEdge& r = movedEdges[1];  // back to front: the bend's corner is its 9th point
        const auto p3 = [&](size_t i) {
            return std::array<double, 3>{r.points[i].x, r.points[i].y, r.z[i]};
        };
        const auto before = p3(9), corner = p3(8), after = p3(7);
        const auto unit = [](double x, double y) {
            const double l = std::hypot(x, y);
            return XY{x / l, y / l};
        };
        const XY in = unit(corner[0] - before[0], corner[1] - before[1]);
        const XY out = unit(after[0] - corner[0], after[1] - corner[1]);
        const XY u = unit(in.y + out.y, -in.x - out.x);  // between the right normals
        const auto fill = [](const std::array<double, 3>& a, const std::array<double, 3>& b,
                             double x, double y, double* d) {
            const double dx = b[0] - a[0], dy = b[1] - a[1];
            const double t =
                std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            *d = std::hypot(x - a[0] - t * dx, y - a[1] - t * dy);
            return a[2] + t * (b[2] - a[2]) - *d;
        };
        double widest = 0;
        for (const double along : {1.0, 2.0, 3.0, 4.0, 5.0}) {
            double sides[2] = {};
            for (const double across : {-0.002, 0.002}) {
                const double x = corner[0] + along * u.x - across * u.y,
                             y = corner[1] + along * u.y + across * u.x;
                double dIn = 0, dOut = 0;
                const double zIn = fill(before, corner, x, y, &dIn),
                             zOut = fill(corner, after, x, y, &dOut);
                const double want = dIn < dOut ? zIn : zOut;
                sides[across > 0] = want;
                EXPECT_NEAR(PlanTerrainZ(movedPlan, x - movedPlan.originX, y - movedPlan.originY),
                            want, 0.01)
                    << along << " m along the line halving the bend, " << across << " m across";
            }
            widest = std::max(widest, std::fabs(sides[1] - sides[0]));
        }
        EXPECT_GT(widest, 0.4);
    }

    // Four undos take back the update, the move, the contour lines placed
    // anew and the road: the project holds the terrain's first
    // contour-lines object only.
    EXPECT_NE(outcome.out.find("Undo \"External command\"\nUndo \"Drag\"\nUndo \"External "
                               "command\"\nUndo \"External command\"\nProject report"),
              std::string::npos)
        << outcome.out;
    const size_t undone = outcome.out.rfind("Undo \"External command\"");
    ASSERT_NE(undone, std::string::npos) << outcome.out;
    const size_t redone = outcome.out.find("Redo", undone);
    ASSERT_NE(redone, std::string::npos) << outcome.out;
    const std::string last = outcome.out.substr(undone, redone - undone);
    EXPECT_NE(last.find("objects: 1\n    LV_CONTOURLINES: 1"), std::string::npos) << last;
    EXPECT_EQ(last.find("LV_ROAD"), std::string::npos) << last;

    // Four redos give the moved road back exactly.
    EXPECT_EQ(ReadAll(work / "out" / "road-redone.svg"), movedSvg);
    EXPECT_NE(outcome.out.find("LV_ROAD", redone), std::string::npos);
}

TEST_F(RoadScenarioTest, DrawAndShiftClickRefuseWhatTheyCannotDo)
{
    struct Case {
        const char* lines;
        const char* message;
    };
    const Case cases[] = {
        {"draw 0 0 10 0\n", "draw needs the polyline, the fill or the object tool"},
        {"click main-palette earthmoving\nclick earthmoving-palette hatch\ndraw 0 0 10 0\n",
         "draw needs at least three points"},
        {"click main-palette earthmoving\nclick earthmoving-palette polygon\ndraw 0 0\n",
         "draw needs at least two points"},
        {"click main-palette earthmoving\nclick earthmoving-palette polygon\ndraw 0 0 10\n",
         "draw needs pairs of coordinates"},
        {"click main-palette earthmoving\nclick earthmoving-palette polygon\ndraw 0 0 1e400 0\n",
         "draw needs numbers"},
        {"shift-click mesh 1\n", "shift-click names an element the project does not have"},
        {"shift-click wall 1\n", "shift-click knows mesh, polyline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        std::ofstream(work / "refused.scenario")
            << "handover\nregister\ninitialize\nchoose lomvandor show-lomvandor-palette\n"
            << c.lines;
        const Outcome outcome = Play(work / "refused.scenario");
        EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

// A road from the grid terrain to 150 m beyond its eastern edge: its points
// off the terrain take the height of the terrain's nearest edge, the user is
// warned of them, and the volumes stay what a road on ground 1661 to 1711 m
// high can move: no more than its strip on the terrain times that range.
TEST_F(RoadScenarioTest, ARoadPartlyOffTheGridTerrainMovesOnlyTheGround)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "hugo_site.asc",
                  work / "data" / "hugo_site.asc");
    std::ofstream(work / "off.scenario")
        << "host-version AUT\nhandover\nregister\ninitialize\n"
           "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
           "file C:\\Scenario\\data\\hugo_site.asc\nanswer asc-import click ok\n"
           "answer import-results click ok\nclick input-asc-palette asc-file-import\n"
           "answer outline-settings click rectangular-search click ok\npoint 170 30\n"
           "polygon 760 530\nclick input-asc-palette outline\n"
           "answer terrain-settings click ok\nclick input-asc-palette terrain\n"
           "click main-palette earthmoving\nclick earthmoving-palette polygon\n"
           "draw 600 300 900 300\nshift-click mesh 1\n"
           "answer road-settings type width 8 click road-centred type id \"OFF\" click ok\n"
           "click earthmoving-palette road\ndeselect\nclick main-palette parameters\n"
           "click calculation-palette calculate\nreport\nrelease\n";
    const Outcome outcome = Play(work / "off.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placed = outcome.out.find("Click earthmoving-palette road\n");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(outcome.out.substr(placed + 31, outcome.out.find('\n', placed + 31) - placed - 31),
              "  alert: Points off the terrain, given the height of its nearest edge: 10");
    const size_t row = outcome.out.find("    OFF on TERRAIN: fill ");
    ASSERT_NE(row, std::string::npos) << outcome.out.substr(placed);
    const double fill = std::stod(outcome.out.substr(row + 25));
    const size_t cutAt = outcome.out.find(" m3, cut ", row);
    ASSERT_NE(cutAt, std::string::npos);
    const double cut = std::stod(outcome.out.substr(cutAt + 9));
    // The strip on the terrain: 8 m wide, at most 760 - 600 m long.
    const double bound = 8.0 * 160.0 * (1711.0 - 1661.0);
    EXPECT_LT(cut, bound);
    EXPECT_LT(fill, bound);
    EXPECT_GT(cut + fill, 0.0);
}

}  // namespace

}  // namespace LV_TEST_UNIT
