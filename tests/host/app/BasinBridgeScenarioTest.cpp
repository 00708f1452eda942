// The bundled basin and bridge scenario played end to end by the host
// program against the real module: the pond the plan shows is checked
// against the terrain's own triangles (its border at the level, its area the
// area of the terrain below it), the bridge against the drawn line and the
// terrain's heights under it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
using planreading::Found;
using planreading::Numbers;
using planreading::Points;
using Point = planreading::XY;

double Area(const std::vector<Point>& ring)
{
    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const Point& p = ring[i];
        const Point& q = ring[(i + 1) % ring.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return std::fabs(area) / 2.0;
}

// The plan area of the terrain's triangles below the level.
double AreaBelow(const PlanContours& plan, double level)
{
    double total = 0.0;
    for (const PlanTriangle& t : plan.triangles) {
        std::vector<Point> part;
        for (int k = 0; k < 3; ++k) {
            const int m = (k + 1) % 3;
            const bool in = t.z[k] < level, next = t.z[m] < level;
            if (in) part.push_back({t.x[k], t.y[k]});
            if (in != next) {
                const double f = (level - t.z[k]) / (t.z[m] - t.z[k]);
                part.push_back({t.x[k] + f * (t.x[m] - t.x[k]), t.y[k] + f * (t.y[m] - t.y[k])});
            }
        }
        if (part.size() >= 3) total += Area(part);
    }
    return total;
}

struct Basin {
    std::vector<Point> outline;
    double level;
    std::string fill;
};

std::vector<Basin> Basins(const std::string& svg)
{
    std::vector<Basin> found;
    for (
        const auto& path : Found(
            svg,
            R"re(<path class="basin-outline" fill="([^"]*)"[^>]* d="([^"]*)" data-level="([^"]*)")re"))
        found.push_back({Points(path[2]), std::stod(path[3]), path[1]});
    return found;
}

struct Bridge {
    std::vector<Point> deck;
    std::vector<Point> path;
    std::vector<double> z;
};

std::vector<Bridge> Bridges(const std::string& svg)
{
    std::vector<Bridge> found;
    for (
        const auto& group : Found(
            svg,
            R"re(<polygon class="bridge-deck"[^>]* points="([^"]*)"/>\n<polyline class="bridge-path"[^>]* points="([^"]*)" data-z="([^"]*)")re"))
        found.push_back({Points(group[1]), Points(group[2]), Numbers(group[3])});
    return found;
}

class BasinBridgeScenarioTest : public hostprogram::ScenarioTest {
protected:
    BasinBridgeScenarioTest() : ScenarioTest("lvhost-basin-bridge") {}

    // The pond: its border at its level on the terrain, its area the
    // terrain's below that level (the pit is the only place that low).
    void ExpectPond(const PlanContours& plan, const Basin& basin, double level)
    {
        EXPECT_NEAR(basin.level, level, 1e-9);
        ASSERT_GE(basin.outline.size(), 3u);
        for (const Point& p : basin.outline) {
            const double z = PlanTerrainZ(plan, p.x, p.y);
            ASSERT_FALSE(std::isnan(z));
            EXPECT_NEAR(z, level, 1e-6);
        }
        EXPECT_NEAR(Area(basin.outline), AreaBelow(plan, level), 1e-6);
    }

    // The bridge along the drawn line moved by dy: its deck 8 m wide
    // centred on it, the terrain's heights at its ends.
    void ExpectBridge(const PlanContours& plan, const Bridge& bridge, double dy)
    {
        const Point a{441200, 3750300 + dy}, b{441380, 3750240 + dy};
        ASSERT_EQ(bridge.path.size(), 2u);
        ASSERT_EQ(bridge.z.size(), 2u);
        const Point ends[] = {a, b};
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(plan.originX + bridge.path[i].x, ends[i].x, 1e-6);
            EXPECT_NEAR(plan.originY + bridge.path[i].y, ends[i].y, 1e-6);
            EXPECT_NEAR(bridge.z[i], PlanTerrainZ(plan, bridge.path[i].x, bridge.path[i].y), 1e-6);
        }
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const double nx = -(b.y - a.y) / length * 4.0, ny = (b.x - a.x) / length * 4.0;
        const Point corners[] = {
            {a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
        ASSERT_EQ(bridge.deck.size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(plan.originX + bridge.deck[i].x, corners[i].x, 1e-6);
            EXPECT_NEAR(plan.originY + bridge.deck[i].y, corners[i].y, 1e-6);
        }
    }
};

TEST_F(BasinBridgeScenarioTest, PondAndBridgeOnTheSurveyTerrain)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/basin-bridge.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: what the terrain cuts changes no volume,
    // gives no row and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_EQ(calculated.find("volumes:"), std::string::npos) << calculated;
    const size_t placed = outcome.out.find("Click street-furniture-palette basin");
    ASSERT_NE(placed, std::string::npos);
    // No notice but the warning of the bridge's end off the terrain (below).
    const size_t alert = outcome.out.find("alert:", placed);
    ASSERT_NE(alert, std::string::npos);
    EXPECT_EQ(outcome.out.find("alert:", alert + 1), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.substr(alert, outcome.out.find('\n', alert) - alert),
              "alert: Points off the terrain, given the height of its nearest edge: 1");

    // Edited and updated from the 3D window, the 3D window is in front again
    // and its database current each time.
    hostprogram::ExpectThe3DWindowKeptInFront(outcome.out, 3);

    // The reports: after placing, after the copy, after undo, after redo. The
    // pond and the bridge are linked to the terrain; the copy is not.
    std::vector<std::string> reports;
    for (size_t at = outcome.out.find("Project report"); at != std::string::npos;
         at = outcome.out.find("Project report", at + 1))
        reports.push_back(outcome.out.substr(at, outcome.out.find("  objects", at) + 80 - at));
    ASSERT_EQ(reports.size(), 5u);
    const char* bridges[] = {"LV_BRIDGE: 1", "LV_BRIDGE: 2", "LV_BRIDGE: 1", "LV_BRIDGE: 2"};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(reports[i].find("LV_BASIN: 1"), std::string::npos) << reports[i];
        EXPECT_NE(reports[i].find(bridges[i]), std::string::npos) << reports[i];
        EXPECT_NE(reports[i].find("solid links: 2\n"), std::string::npos) << reports[i];
    }

    const std::string first = ReadAll(work / "out" / "basin-bridge.svg");
    const PlanContours plan = planreading::ReadTerrain(first);
    // The picked point's height: the pond's level.
    const double level = planreading::TerrainZ(plan, 441290, 3750290);
    ASSERT_FALSE(std::isnan(level));
    EXPECT_LT(level, 90.0);  // below every survey point but the pit's
    const std::vector<Basin> basins = Basins(first);
    ASSERT_EQ(basins.size(), 1u);
    ExpectPond(plan, basins[0], level);
    // Selected, the pond reads where its outline lies (not at the object's
    // own position, the site's corner) and at its water's level.
    const size_t pond = outcome.out.find("  object 2 about ");
    ASSERT_NE(pond, std::string::npos) << outcome.out;
    double x = 0.0, y = 0.0, read = 0.0;
    ASSERT_EQ(std::sscanf(outcome.out.c_str() + pond, "  object 2 about %lf %lf level %lf", &x, &y,
                          &read),
              3);
    EXPECT_NEAR(read, level, 5e-4);
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Point& p : basins[0].outline) {
        x0 = std::min(x0, plan.originX + p.x), x1 = std::max(x1, plan.originX + p.x);
        y0 = std::min(y0, plan.originY + p.y), y1 = std::max(y1, plan.originY + p.y);
    }
    EXPECT_TRUE(x > x0 && x < x1 && y > y0 && y < y1) << x << " " << y;
    std::vector<Bridge> laid = Bridges(first);
    ASSERT_EQ(laid.size(), 1u);
    ExpectBridge(plan, laid[0], 0.0);

    // Moved, given another fill pen and updated: the pond lies round the pit
    // again at its level; the bridge lies 20 m north with the heights there.
    const std::string edited = ReadAll(work / "out" / "basin-bridge-edited.svg");
    const std::vector<Basin> updated = Basins(edited);
    ASSERT_EQ(updated.size(), 1u);
    ExpectPond(plan, updated[0], level);
    EXPECT_NE(updated[0].fill, basins[0].fill);
    // The two pens' colours, as the host's pen table gives them, are told
    // apart at a glance: far apart in colour, not two reds.
    auto channels = [](const std::string& hex) {
        return std::array<long, 3>{std::stol(hex.substr(1, 2), nullptr, 16),
                                   std::stol(hex.substr(3, 2), nullptr, 16),
                                   std::stol(hex.substr(5, 2), nullptr, 16)};
    };
    const auto a = channels(basins[0].fill), b = channels(updated[0].fill);
    EXPECT_GT(std::labs(a[0] - b[0]) + std::labs(a[1] - b[1]) + std::labs(a[2] - b[2]), 150)
        << basins[0].fill << " " << updated[0].fill;
    laid = Bridges(edited);
    ASSERT_EQ(laid.size(), 1u);
    ExpectBridge(plan, laid[0], 20.0);

    // Six undos take back the copy, the bridge's update and drag, the pond's
    // update (one step, its builder within it), its fill pen and its drag.
    const size_t undo = outcome.out.find("Undo");
    ASSERT_NE(undo, std::string::npos);
    const std::string steps =
        "Undo \"Copy\"\nUndo \"External command\"\nUndo \"Drag\"\n"
        "Undo \"External command\"\nUndo \"External command\"\nUndo \"Drag\"\n"
        "Plan written to C:\\Output\\basin-bridge-undone.svg\n";
    EXPECT_EQ(outcome.out.substr(undo, steps.size()), steps);

    // Undone, the plan is the first one; redone, the edited one with the
    // copy 100 m north of the bridge.
    const std::string undone = ReadAll(work / "out" / "basin-bridge-undone.svg");
    EXPECT_EQ(Basins(undone)[0].fill, basins[0].fill);
    ExpectPond(plan, Basins(undone)[0], level);
    ASSERT_EQ(Bridges(undone).size(), 1u);
    ExpectBridge(plan, Bridges(undone)[0], 0.0);
    const std::string redone = ReadAll(work / "out" / "basin-bridge-redone.svg");
    EXPECT_EQ(Basins(redone)[0].fill, updated[0].fill);
    laid = Bridges(redone);
    ASSERT_EQ(laid.size(), 2u);
    ExpectBridge(plan, laid[0], 20.0);
    ASSERT_EQ(laid[1].path.size(), 2u);
    EXPECT_NEAR(plan.originY + laid[1].path[0].y, 3750420.0, 1e-6);

    // Dragged 600 m north, away from its pit, the pond is not updated: the
    // user is told, the pond stays where it was dragged, and the one undo
    // left takes back the drag.
    const size_t far = outcome.out.find("Drag 1 element by 0.000 600.000");
    ASSERT_NE(far, std::string::npos);
    const std::string farSteps = outcome.out.substr(far, outcome.out.find("Selected", far) - far);
    EXPECT_NE(farSteps.find("Click main-palette data-update\n  alert \"Error\": Error while "
                            "modifying/creating the object.\n"),
              std::string::npos)
        << farSteps;
    EXPECT_NE(farSteps.find("basin-bridge-far.svg\nUndo \"Drag\"\n"), std::string::npos)
        << farSteps;
    const std::string farSvg = ReadAll(work / "out" / "basin-bridge-far.svg");
    const PlanContours farPlan = planreading::ReadTerrain(farSvg);
    const PlanContours redonePlan = planreading::ReadTerrain(redone);
    const std::vector<Basin> farBasins = Basins(farSvg);
    const std::vector<Basin> before = Basins(redone);
    ASSERT_EQ(farBasins.size(), 1u);
    ASSERT_EQ(farBasins[0].outline.size(), before[0].outline.size());
    for (size_t i = 0; i < before[0].outline.size(); ++i) {
        EXPECT_NEAR(farPlan.originX + farBasins[0].outline[i].x,
                    redonePlan.originX + before[0].outline[i].x, 1e-6);
        EXPECT_NEAR(farPlan.originY + farBasins[0].outline[i].y,
                    redonePlan.originY + before[0].outline[i].y + 600.0, 1e-6);
    }

    // Dragged 600 m east, the bridge's far end lies beyond the terrain: the
    // update warns the user of the one point given the height of the
    // terrain's nearest edge.
    const size_t east = outcome.out.find("Drag 1 element by 600.000 0.000");
    ASSERT_NE(east, std::string::npos);
    EXPECT_NE(outcome.out.find("Click main-palette data-update\n  alert: Points off the terrain, "
                               "given the height of its nearest edge: 1\nUndo \"External "
                               "command\"\nUndo \"Drag\"\n",
                               east),
              std::string::npos)
        << outcome.out.substr(east);
}

}  // namespace

}  // namespace LV_TEST_UNIT
