// The bundled retaining wall scenario played end to end by the host program
// against the real module: the wall the plan shows is checked against the
// drawn line, the thickness given and the terrain's own triangles as the plan
// draws them, through the move, the edit, the update, undo and redo.
#include <gtest/gtest.h>

#include <cmath>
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
using Point = planreading::XY;

// One wall as the plan draws it, in metres from the plan's corner.
struct PlanWall {
    std::string group;  // the whole group, to compare plans
    double height = 0.0;
    std::vector<Point> sx, dx;
    std::vector<double> sxZ, dxZ;
};

// The plan's wall of the index given, in drawing order.
bool ReadWall(const std::string& svg, PlanWall* wall, size_t index = 0)
{
    const std::vector<textmatch::Groups> groups =
        textmatch::Pattern(
            R"re(<g class="retaining-wall"[^>]* data-height="([^"]*)"[\s\S]*?</g>)re")
            .All(svg);
    if (index >= groups.size()) return false;
    const textmatch::Groups& found = groups[index];
    wall->group = found[0];
    wall->height = std::stod(found[1]);
    for (
        const auto& face : planreading::Found(
            wall->group,
            R"re(<polyline class="wall-face" data-face="(SX|DX)" fill="none" points="([^"]*)" data-z="([^"]*)")re")) {
        const std::vector<Point> xy = planreading::Points(face[2]);
        std::vector<Point>& points = face[1] == "SX" ? wall->sx : wall->dx;
        points.insert(points.end(), xy.begin(), xy.end());
        (face[1] == "SX" ? wall->sxZ : wall->dxZ) = Numbers(face[3]);
    }
    return !wall->sx.empty() && wall->sx.size() == wall->sxZ.size() &&
           wall->dx.size() == wall->dxZ.size();
}

// The distance of p from the drawn line's offset by d (positive to the
// left), the nearest of its legs' offset lines.
double OffsetDistance(const std::vector<Point>& line, double d, Point p)
{
    double best = 1e300;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double length = std::hypot(dx, dy);
        const double nx = -dy / length, ny = dx / length;
        const double ax = line[i].x + nx * d, ay = line[i].y + ny * d;
        // Along the leg's line, a little beyond its ends for the mitres.
        const double t = ((p.x - ax) * dx + (p.y - ay) * dy) / (length * length);
        if (t < -0.01 || t > 1.01) continue;
        best = std::min(best, std::fabs((p.x - ax) * nx + (p.y - ay) * ny));
    }
    return best;
}

class RetainingWallScenarioTest : public hostprogram::ScenarioTest {
protected:
    RetainingWallScenarioTest() : ScenarioTest("lvhost-retaining-wall") {}
    Outcome Play(const fs::path& scenario)
    {
        return hostprogram::Play(work, scenario, {"--plan-triangles"});
    }

    // The wall of a plan, each face on its offset of the line (moved by dx)
    // and face A on the terrain; the plan's terrain is read as well.
    void CheckWall(const char* file, double dx, double height, PlanWall* wall)
    {
        SCOPED_TRACE(file);
        const std::string svg = ReadAll(work / "out" / file);
        ASSERT_TRUE(ReadWall(svg, wall)) << file;
        // Outlined at least 3 units wide, so that a wall of 0.6 m shows at
        // the plan's scale.
        const auto outline = planreading::Found(
            svg, R"re(<polygon class="wall-footprint" [^>]*stroke-width="([0-9.e]+)")re");
        ASSERT_FALSE(outline.empty());
        EXPECT_GE(std::stod(outline[0][1]) * planreading::ReadPicture(svg).scale, 3.0 - 1e-9);
        ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
        EXPECT_EQ(wall->height, height);
        std::vector<Point> line;
        for (const Point& p : drawn) line.push_back({p.x + dx - plan.originX, p.y - plan.originY});
        // Clicked on the line's left: face A (DX) 0.001 m right of the line,
        // face B (SX) the thickness further, on the left.
        for (const Point& p : wall->dx) EXPECT_LT(OffsetDistance(line, -0.001, p), 1e-6);
        for (const Point& p : wall->sx) EXPECT_LT(OffsetDistance(line, 0.599, p), 1e-6);
        // Both faces run from the line's start to its end.
        const double along = std::hypot(line[1].x - line[0].x, line[1].y - line[0].y);
        const Point left{-(line[1].y - line[0].y) / along, (line[1].x - line[0].x) / along};
        EXPECT_NEAR(wall->dx.front().x, line[0].x - left.x * 0.001, 1e-6);
        EXPECT_NEAR(wall->dx.front().y, line[0].y - left.y * 0.001, 1e-6);
        EXPECT_NEAR(wall->sx.front().x, line[0].x + left.x * 0.599, 1e-6);
        EXPECT_NEAR(wall->sx.front().y, line[0].y + left.y * 0.599, 1e-6);
        // Face B's first point takes face A's first height across the wall.
        EXPECT_EQ(wall->sxZ.front(), wall->dxZ.front());
    }
    void ExpectOnTerrain(const PlanWall& wall)
    {
        for (size_t i = 0; i < wall.dx.size(); ++i) {
            const double z = PlanTerrainZ(plan, wall.dx[i].x, wall.dx[i].y);
            ASSERT_FALSE(std::isnan(z));
            EXPECT_NEAR(wall.dxZ[i], z, 1e-6) << i;
        }
        ExpectEdgesOnTerrain(wall.dx, wall.dxZ);
        // Face B's points take the ground where the wall stands: under a
        // point of face A (its first points take face A's heights point for
        // point) or under their own.
        for (size_t i = 0; i < wall.sx.size(); ++i) {
            bool found =
                std::fabs(wall.sxZ[i] - PlanTerrainZ(plan, wall.sx[i].x, wall.sx[i].y)) < 1e-6;
            for (const Point& p : wall.dx)
                found = found || std::fabs(wall.sxZ[i] - PlanTerrainZ(plan, p.x, p.y)) < 1e-6;
            EXPECT_TRUE(found) << i << ": " << wall.sxZ[i];
        }
    }
    // Between its vertices too: the middle of each edge of the face lies on
    // the ground, the face keeping a vertex wherever it crosses a triangle's
    // edge.
    void ExpectEdgesOnTerrain(const std::vector<Point>& face, const std::vector<double>& z)
    {
        for (size_t i = 0; i + 1 < face.size(); ++i) {
            const double ground = PlanTerrainZ(plan, (face[i].x + face[i + 1].x) / 2,
                                               (face[i].y + face[i + 1].y) / 2);
            ASSERT_FALSE(std::isnan(ground)) << i;
            EXPECT_NEAR((z[i] + z[i + 1]) / 2, ground, 1e-6) << i;
        }
    }

    const std::vector<Point> drawn = {{441150, 3750400}, {441350, 3750420}, {441450, 3750600}};
    PlanContours plan;
    std::string problem;
};

TEST_F(RetainingWallScenarioTest, WallOnTheSurveyTerrainMovedEditedAndUpdated)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/retaining-wall.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The closing calculation: what the terrain cuts changes no volume,
    // gives no row and fails nothing.
    const std::string calculated =
        outcome.out.substr(outcome.out.rfind("Click calculation-palette calculate"));
    EXPECT_EQ(calculated.find("alert:"), std::string::npos) << calculated;
    EXPECT_EQ(calculated.find("volumes:"), std::string::npos) << calculated;
    const size_t placed = outcome.out.find("Click street-furniture-palette retaining-wall");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(outcome.out.find("alert", placed), std::string::npos) << outcome.out;

    // Edited and updated from the 3D window, the 3D window is in front again
    // and its database current each time.
    hostprogram::ExpectThe3DWindowKeptInFront(outcome.out, 2);
    // One wall, the drawn line beside it, the contour lines placed anew.
    size_t at = placed;
    for (int report = 0; report < 3; ++report) {
        at = outcome.out.find("Project report", at + 1);
        ASSERT_NE(at, std::string::npos);
        const std::string text = outcome.out.substr(at, outcome.out.find("\n  objects", at) - at);
        for (const char* line : {"polylines: 1", "terrains: 1"})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        const std::string objects = outcome.out.substr(at, 400);
        for (const char* line : {"objects: 2", "LV_RETAINING_WALL: 1", "LV_CONTOURLINES: 1"})
            EXPECT_NE(objects.find(line), std::string::npos) << line << "\n" << objects;
    }

    PlanWall created, moved, updated, undone, redone;
    CheckWall("retaining-wall.svg", 0.0, 2.0, &created);
    ExpectOnTerrain(created);
    // The faces hold a vertex wherever the terrain's triangles meet them:
    // more than the line's three.
    EXPECT_GT(created.dx.size(), 3u);

    // Moved: the same faces 10 m east with the heights they had.
    CheckWall("retaining-wall-moved.svg", 10.0, 2.0, &moved);
    ASSERT_EQ(moved.dx.size(), created.dx.size());
    for (size_t i = 0; i < moved.dx.size(); ++i) {
        EXPECT_NEAR(moved.dx[i].x, created.dx[i].x + 10.0, 1e-6);
        EXPECT_EQ(moved.dxZ[i], created.dxZ[i]);
    }
    EXPECT_EQ(moved.sxZ, created.sxZ);

    // Edited to 3 m and updated: the faces stand on the terrain where the
    // wall is now.
    CheckWall("retaining-wall-updated.svg", 10.0, 3.0, &updated);
    ExpectOnTerrain(updated);
    // Both faces: the ground here differs from where the wall stood.
    bool newHeights = false, newBackHeights = false;
    for (size_t i = 0; i < updated.dx.size(); ++i) {
        const double zBefore = PlanTerrainZ(plan, updated.dx[i].x - 10.0, updated.dx[i].y);
        newHeights = newHeights || std::fabs(updated.dxZ[i] - zBefore) > 0.01;
    }
    for (size_t i = 0; i < updated.sx.size(); ++i)
        newBackHeights = newBackHeights || std::fabs(updated.sxZ[i] - created.sxZ[i]) > 0.01;
    EXPECT_TRUE(newHeights);
    EXPECT_TRUE(newBackHeights);

    // Three steps back give the moved wall, three again the updated one.
    ASSERT_TRUE(ReadWall(ReadAll(work / "out" / "retaining-wall-undone.svg"), &undone));
    EXPECT_EQ(undone.group, moved.group);
    ASSERT_TRUE(ReadWall(ReadAll(work / "out" / "retaining-wall-redone.svg"), &redone));
    EXPECT_EQ(redone.group, updated.group);

    // A wall whose line passes 3 mm south of a survey point, clicked on its
    // right: face A (SX) 1 mm north of the line keeps both crossings of the
    // terrain's edges beside the point and follows the ground along every
    // edge.
    {
        const std::string svg = ReadAll(work / "out" / "retaining-wall-beside-point.svg");
        PlanWall beside;
        ASSERT_TRUE(ReadWall(svg, &beside, 1));
        ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
        EXPECT_EQ(beside.height, 2.0);
        for (const Point& p : beside.sx) {
            EXPECT_NEAR(p.y + plan.originY, 3750809.998, 1e-6);
            EXPECT_NEAR(beside.sxZ[&p - beside.sx.data()], PlanTerrainZ(plan, p.x, p.y), 1e-6);
        }
        EXPECT_GE(beside.sx.size(), 4u);
        ExpectEdgesOnTerrain(beside.sx, beside.sxZ);
    }
}

// A wall on the right of its line, 0.6 m thick, updated after a 3 m wall
// was built elsewhere (the thickness is shared): it stays on its line, its
// face B laid 3 m from it, and face A stands on the ground.
TEST_F(RetainingWallScenarioTest, AnUpdatedWallStaysOnItsLineWhenTheThicknessChanged)
{
    const std::string samples = LV_SAMPLES_DIR;
    std::string text = ReadAll(fs::path(samples) / "retaining-wall.scenario");
    // The survey terrain of the bundled scenario, up to the wall's line.
    text = text.substr(0, text.find("answer retaining-wall-settings"));
    text +=
        "answer retaining-wall-settings type height 2 type thickness 0.6 click ok\n"
        "point 441250 3750350\n"
        "click street-furniture-palette retaining-wall\n"
        "click street-furniture-palette polygon\n"
        "draw 441560 3750900 441620 3750900\n"
        "shift-click mesh 1\n"
        "answer retaining-wall-settings type height 2 type thickness 3 click ok\n"
        "point 441590 3750950\n"
        "click street-furniture-palette retaining-wall\n"
        "select object 1\n"
        "click main-palette data-update\n"
        "plan C:\\Output\\updated.svg\n"
        "release\n";
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(samples) / "data" / "data.txt", work / "data" / "data.txt");
    std::ofstream(work / "right.scenario") << text;
    const Outcome outcome = Play(work / "right.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string svg = ReadAll(work / "out" / "updated.svg");
    PlanWall wall;
    ASSERT_TRUE(ReadWall(svg, &wall));
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    std::vector<Point> line;
    for (const Point& p : drawn) line.push_back({p.x - plan.originX, p.y - plan.originY});
    // Clicked on the right: face A 1 mm left of the line, face B the new
    // thickness from it, on the right; updated, face A is DX.
    ASSERT_FALSE(wall.dx.empty());
    for (const Point& p : wall.dx) EXPECT_LT(OffsetDistance(line, 0.001, p), 1e-6);
    for (const Point& p : wall.sx) EXPECT_LT(OffsetDistance(line, -2.999, p), 1e-6);
    EXPECT_NEAR(wall.dx.front().x, line[0].x, 0.01);
    EXPECT_NEAR(wall.dx.front().y, line[0].y, 0.01);
    EXPECT_NEAR(wall.dx.back().x, line.back().x, 0.01);
    EXPECT_NEAR(wall.dx.back().y, line.back().y, 0.01);
    ExpectOnTerrain(wall);
}

}  // namespace

}  // namespace LV_TEST_UNIT
