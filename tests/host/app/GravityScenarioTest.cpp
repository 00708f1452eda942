// The bundled gravity scenario played end to end by the host program against
// the real module: each object's level the transcript prints is checked
// against the terrain's own triangles as the plan draws them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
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

struct PrintedObject {
    int number = 0;
    double x = 0.0, y = 0.0, level = 0.0;
};

// The objects printed in the block of lines that follows the first line at
// or after a position (a selection, an elevation, a move).
std::vector<PrintedObject> ObjectsAfter(const std::string& out, size_t from)
{
    std::vector<PrintedObject> objects;
    const size_t start = out.find('\n', from);
    if (start == std::string::npos) return objects;
    std::istringstream lines(out.substr(start + 1));
    const textmatch::Pattern printed(R"(  object (\d+) at (\S+) (\S+) level ([^, ]+)(, .*)?)");
    std::string line;
    textmatch::Groups found;
    while (std::getline(lines, line) && printed.Match(line, &found))
        objects.push_back(
            {std::stoi(found[1]), std::stod(found[2]), std::stod(found[3]), std::stod(found[4])});
    return objects;
}

// Position of the nth (from 0) occurrence of a text, npos when missing.
size_t Nth(const std::string& out, const std::string& text, int n, size_t from = 0)
{
    size_t at = out.find(text, from);
    for (; n > 0 && at != std::string::npos; --n) at = out.find(text, at + 1);
    return at;
}

// Where an object stands and the point whose terrain height is its level;
// without that point, at level 0.
struct Expected {
    double x, y;
    bool onTerrain = true;
    double levelX = x, levelY = y;
};

class GravityScenarioTest : public hostprogram::ScenarioTest {
protected:
    GravityScenarioTest() : ScenarioTest("lvhost-gravity") {}

    // The printed objects are objects 2 to 4 where expected, each on the
    // plan's terrain or at level 0; the transcript prints levels in mm.
    void ExpectObjects(const PlanContours& plan, const std::vector<PrintedObject>& objects,
                       const std::vector<Expected>& want, const char* where)
    {
        SCOPED_TRACE(where);
        ASSERT_EQ(objects.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(objects[i].number, int(i) + 2);
            EXPECT_NEAR(objects[i].x, want[i].x, 1e-3);
            EXPECT_NEAR(objects[i].y, want[i].y, 1e-3);
            const double terrainZ = planreading::TerrainZ(plan, want[i].levelX, want[i].levelY);
            ASSERT_FALSE(std::isnan(terrainZ));
            EXPECT_NEAR(objects[i].level, want[i].onTerrain ? terrainZ : 0.0, 6e-4);
        }
    }
};

TEST_F(GravityScenarioTest, ObjectsStandOnTheSurveyTerrain)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/gravity.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string& out = outcome.out;
    const size_t placed = out.find("Click calculation-palette gravity-on-terrain");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(out.find("alert:", placed), std::string::npos) << out;

    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(ReadAll(work / "out" / "gravity.svg"), &plan, &problem))
        << problem;
    // The clicked points, and the second object's after its move.
    const Expected first{441010, 3750415, true}, second{441333, 3750687, true},
        third{441620, 3751048, true}, moved{441378, 3750657, true};
    const Expected sunk[] = {
        {first.x, first.y, false}, {second.x, second.y, false}, {third.x, third.y, false}};
    // The moved object keeps the level it had until the drop.
    const Expected movedAsItWas{moved.x, moved.y, true, second.x, second.y};

    // Placed on the terrain where clicked, three objects of one part.
    ExpectObjects(plan, ObjectsAfter(out, Nth(out, "Selected 3 elements", 0, placed)),
                  {first, second, third}, "placed");
    const size_t report = out.find("Project report", placed);
    ASSERT_NE(report, std::string::npos);
    EXPECT_NE(out.find("    VT_TREE: 3\n", report), std::string::npos) << out;
    // Sunk to 0 by the typed elevation, then dropped onto the terrain.
    const size_t typed = out.find("Elevation 0.000 on 3 elements", placed);
    ASSERT_NE(typed, std::string::npos) << out;
    ExpectObjects(plan, ObjectsAfter(out, typed), {sunk[0], sunk[1], sunk[2]}, "elevation typed");
    const size_t dropped = Nth(out, "Click calculation-palette gravity-on-terrain", 1);
    ASSERT_NE(dropped, std::string::npos);
    ExpectObjects(plan, ObjectsAfter(out, out.find("Selected 3 elements", dropped)),
                  {first, second, third}, "dropped");

    // The moved object keeps its level, then stands on the terrain at its
    // new place; the others stay.
    const size_t drag = out.find("Drag 1 element by 45.000 -30.000", dropped);
    ASSERT_NE(drag, std::string::npos) << out;
    const std::vector<PrintedObject> dragged = ObjectsAfter(out, drag);
    ASSERT_EQ(dragged.size(), 1u);
    EXPECT_EQ(dragged[0].number, 3);
    EXPECT_NEAR(dragged[0].x, moved.x, 1e-3);
    EXPECT_NEAR(dragged[0].y, moved.y, 1e-3);
    EXPECT_NEAR(dragged[0].level, planreading::TerrainZ(plan, second.x, second.y), 6e-4);
    const size_t droppedAgain = Nth(out, "Click calculation-palette gravity-on-terrain", 2);
    ASSERT_NE(droppedAgain, std::string::npos);
    const std::vector<PrintedObject> last =
        ObjectsAfter(out, out.find("Selected 3 elements", droppedAgain));
    ExpectObjects(plan, last, {first, moved, third}, "dropped after the move");
    // The terrain is steeper there: the drop is worth checking.
    EXPECT_GT(std::abs(last[1].level - dragged[0].level), 1.0);

    // Each undo, the selection printed after it.
    const char* undone[] = {"after undoing the second drop", "after undoing the move",
                            "after undoing the first drop", "after undoing the elevation"};
    const std::vector<std::vector<Expected>> wantUndone = {{first, movedAsItWas, third},
                                                           {first, second, third},
                                                           {sunk[0], sunk[1], sunk[2]},
                                                           {first, second, third}};
    size_t at = droppedAgain;
    for (size_t i = 0; i < wantUndone.size(); ++i) {
        at = out.find("Undo \"", at + 1);
        ASSERT_NE(at, std::string::npos) << out;
        const std::vector<PrintedObject> objects =
            ObjectsAfter(out, out.find("Selected 3 elements", at));
        ExpectObjects(plan, objects, wantUndone[i], undone[i]);
    }
    // The four redone: where the second drop left them.
    const size_t redone = out.rfind("Redo \"");
    ASSERT_NE(redone, std::string::npos);
    EXPECT_EQ(Nth(out, "Redo \"", 3), redone);
    ExpectObjects(plan, ObjectsAfter(out, out.find("Selected 3 elements", redone)),
                  {first, moved, third}, "redone");

    // The part the user chose in the object settings, by its name: both
    // plans draw the three trees' crowns where the drops left them.
    for (const char* name : {"gravity.svg", "gravity-redone.svg"}) {
        const std::string svg = ReadAll(work / "out" / name);
        const std::vector<std::string> trees = planreading::Groups(svg, "tree");
        ASSERT_EQ(trees.size(), 3u) << name;
        for (size_t i = 0; i < 3; ++i) {
            const Expected& want = i == 0 ? first : i == 1 ? moved : third;
            const auto [ox, oy] = planreading::Origin(trees[i]);
            const auto crown = planreading::Found(
                trees[i], R"re(<circle class="crown" cx="([-0-9.e]+)" cy="([-0-9.e]+)")re");
            ASSERT_EQ(crown.size(), 1u) << name;
            EXPECT_NEAR(ox + std::stod(crown[0][1]), want.x, 1e-6) << name;
            EXPECT_NEAR(oy + std::stod(crown[0][2]), want.y, 1e-6) << name;
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
