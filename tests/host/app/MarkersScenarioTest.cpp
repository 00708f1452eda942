// The bundled markers scenario played end to end by the host program against
// the real module: the spot heights and trees the plans show are checked
// against the survey file and the terrain's own triangles as the plan draws
// them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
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
using planreading::Groups;
using planreading::Origin;
using planreading::TerrainZ;

struct Spot {
    double x, y, z;
};

struct Crown {
    double x, y, r, height;
};

std::vector<std::vector<Spot>> Spots(const std::string& svg, const std::string& cls)
{
    std::vector<std::vector<Spot>> all;
    for (const std::string& group : Groups(svg, cls)) {
        const auto [ox, oy] = Origin(group);
        std::vector<Spot> spots;
        for (
            const auto& spot : Found(
                group,
                R"re(<circle class="spot" cx="([-0-9.e]+)" cy="([-0-9.e]+)"[^>]* data-z="([-0-9.e]+)")re"))
            spots.push_back({ox + std::stod(spot[1]), oy + std::stod(spot[2]), std::stod(spot[3])});
        all.push_back(spots);
    }
    return all;
}

std::vector<Crown> Crowns(const std::string& svg)
{
    std::vector<Crown> crowns;
    const textmatch::Pattern crown(
        R"re(<circle class="crown" cx="([-0-9.e]+)" cy="([-0-9.e]+)" r="([-0-9.e]+)" data-height="([-0-9.e]+)")re");
    for (const std::string& group : Groups(svg, "tree")) {
        const auto [ox, oy] = Origin(group);
        textmatch::Groups m;
        if (crown.Search(group, &m))
            crowns.push_back(
                {ox + std::stod(m[1]), oy + std::stod(m[2]), std::stod(m[3]), std::stod(m[4])});
    }
    return crowns;
}

class MarkersScenarioTest : public hostprogram::ScenarioTest {
protected:
    MarkersScenarioTest() : ScenarioTest("lvhost-markers") {}
};

TEST_F(MarkersScenarioTest, SpotHeightsAndTreesOnTheSurveyTerrain)
{
    const Outcome outcome = hostprogram::Play(
        work, std::string(LV_SAMPLES_DIR) + "/markers.scenario", {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placed = outcome.out.find("Click calculation-palette spot-heights");
    ASSERT_NE(placed, std::string::npos);
    EXPECT_EQ(outcome.out.find("alert:", placed), std::string::npos) << outcome.out;
    for (const char* line : {"LV_LEVEL_MARKER: 2", "LV_POINT_MARKER: 1", "VT_TREE: 3"})
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line;

    const std::string svg = ReadAll(work / "out" / "markers.svg");
    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;

    // The point marker lists every line of the survey file, with its height.
    std::set<std::tuple<double, double, double>> survey;
    std::ifstream file(std::string(LV_SAMPLES_DIR) + "/data/data.txt");
    for (double x, y, z; file >> x >> y >> z;) survey.insert({x, y, z});
    ASSERT_EQ(survey.size(), 400u);
    const auto points = Spots(svg, "point-marker");
    ASSERT_EQ(points.size(), 1u);
    std::set<std::tuple<double, double, double>> listed;
    for (const Spot& s : points[0]) listed.insert({s.x, s.y, s.z});
    EXPECT_EQ(listed, survey);

    // A level marker at each clicked point, with the terrain's height there.
    const double clicked[][2] = {{441100, 3750500}, {441400, 3750750}};
    auto expectLevels = [&](const std::string& drawing, double firstX) {
        const auto levels = Spots(drawing, "level-marker");
        ASSERT_EQ(levels.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            ASSERT_EQ(levels[i].size(), 1u);
            const double x = i == 0 ? firstX : clicked[i][0], y = clicked[i][1];
            EXPECT_NEAR(levels[i][0].x, x, 1e-6);
            EXPECT_NEAR(levels[i][0].y, y, 1e-6);
            const double z = TerrainZ(plan, x, y);
            ASSERT_FALSE(std::isnan(z));
            EXPECT_NEAR(levels[i][0].z, z, 1e-6);
        }
    };
    expectLevels(svg, 441100);

    // Three trees where they were clicked, 10 m tall; the two on the terrain
    // stand on its surface.
    const double trees[][2] = {{441200, 3750600}, {441300, 3750700}, {442500, 3749000}};
    const std::vector<Crown> crowns = Crowns(svg);
    ASSERT_EQ(crowns.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(crowns[i].x, trees[i][0], 1e-6);
        EXPECT_NEAR(crowns[i].y, trees[i][1], 1e-6);
        EXPECT_EQ(crowns[i].height, 10.0);
        EXPECT_GT(crowns[i].r, 0.0);
    }
    // The plan is framed round every drawn object: the third tree, off the
    // terrain, lies whole inside the picture, as do the markers' spots.
    const planreading::Picture picture = planreading::ReadPicture(svg);
    ASSERT_GT(picture.scale, 0.0);
    for (const Crown& c : crowns)
        for (const auto& [dx, dy] : {std::pair{-c.r, -c.r}, std::pair{c.r, c.r}})
            EXPECT_TRUE(picture.Holds(c.x + dx, c.y + dy)) << c.x + dx << " " << c.y + dy;
    for (const char* cls : {"point-marker", "level-marker"})
        for (const auto& spots : Spots(svg, cls))
            for (const Spot& s : spots) EXPECT_TRUE(picture.Holds(s.x, s.y)) << cls;

    // The texts the parts show: each listed point's code and height, each
    // level marker's level, to the centimetre.
    const std::string pointLabels = Groups(svg, "point-marker-labels").at(0);
    EXPECT_EQ(Found(pointLabels, "<text class=\"point-label\"").size(), survey.size());
    for (const auto& [x, y, z] : survey) {
        char height[32];
        std::snprintf(height, sizeof height, "%.2f</text>", z);
        EXPECT_NE(pointLabels.find(height), std::string::npos) << height;
    }
    // The survey file has no codes: the add-on lists each as 00000, which
    // the plan does not draw as a code.
    EXPECT_EQ(pointLabels.find("00000"), std::string::npos);
    EXPECT_TRUE(Found(pointLabels, "point-code").empty());
    // Legible at the plan's scale: no two labels cover each other (a figure
    // of the sans-serif is about 0.64 of the size wide, a point half that;
    // the text the size high, centred on its x), and the size is one a
    // reader makes out.
    const auto sizeFound = Found(pointLabels, R"re(font-size="([0-9.]+)")re");
    ASSERT_EQ(sizeFound.size(), 1u);
    const double size = std::stod(sizeFound[0][1]);
    EXPECT_GE(size, 6.0);
    struct Box {
        double left, right, top, bottom;
    };
    std::vector<Box> boxes;
    for (
        const auto& label : Found(
            pointLabels,
            R"re(<text class="point-label" x="([-0-9.]+)" y="([-0-9.]+)" dy="([-0-9.]+)">([^<]*)<)re")) {
        double ems = 0;
        for (char c : label[4]) ems += c == '.' ? 0.32 : 0.64;
        const double half = 0.5 * size * ems;
        const double base = std::stod(label[2]) + std::stod(label[3]);
        boxes.push_back(
            {std::stod(label[1]) - half, std::stod(label[1]) + half, base - size, base});
    }
    ASSERT_EQ(boxes.size(), survey.size());
    // Each height centred above its spot: the label's x is the spot's, its
    // baseline above it.
    EXPECT_NE(Groups(svg, "point-marker-labels").at(0).find("text-anchor=\"middle\""),
              std::string::npos);
    const planreading::Picture drawn = planreading::ReadPicture(svg);
    size_t above = 0;
    for (
        const auto& label : Found(
            pointLabels,
            R"re(<text class="point-label" x="([-0-9.]+)" y="([-0-9.]+)" dy="(-[0-9.]+)">([^<]*)<)re"))
        for (const Spot& spot : points[0])
            if (std::abs(drawn.scale * (spot.x - drawn.originX) + drawn.offsetX -
                         std::stod(label[1])) < 0.01 &&
                std::abs(drawn.offsetY - drawn.scale * (spot.y - drawn.originY) -
                         std::stod(label[2])) < 0.01) {
                char height[32];
                std::snprintf(height, sizeof height, "%.2f", spot.z);
                above += label[4] == height;
                break;
            }
    EXPECT_EQ(above, survey.size());
    size_t overlaps = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j)
            if (boxes[i].left < boxes[j].right && boxes[j].left < boxes[i].right &&
                boxes[i].top < boxes[j].bottom && boxes[j].top < boxes[i].bottom)
                ++overlaps;
    EXPECT_EQ(overlaps, 0u);
    // The level markers' levels are larger and bold, drawn over the spot
    // heights: they are not lost among them.
    const size_t levelGroup = svg.find("<g class=\"level-marker-labels\"");
    ASSERT_NE(levelGroup, std::string::npos);
    EXPECT_GT(levelGroup, svg.find("<g class=\"point-marker-labels\""));
    const auto levelSize =
        Found(svg.substr(levelGroup, 200), R"re(font-size="([0-9.]+)" font-weight="bold")re");
    ASSERT_EQ(levelSize.size(), 1u);
    EXPECT_GT(std::stod(levelSize[0][1]), size);
    const auto levelLabels = Groups(svg, "level-marker-labels");
    ASSERT_EQ(levelLabels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        char level[32];
        std::snprintf(level, sizeof level, ">%.2f</text>",
                      TerrainZ(plan, clicked[i][0], clicked[i][1]));
        EXPECT_NE(levelLabels[i].find(level), std::string::npos) << level << levelLabels[i];
    }

    for (size_t i = 0; i < 2; ++i) {
        char where[64];
        std::snprintf(where, sizeof where, "object %zu at %.3f %.3f level %.3f", i + 5, trees[i][0],
                      trees[i][1], TerrainZ(plan, trees[i][0], trees[i][1]));
        EXPECT_NE(outcome.out.find(where), std::string::npos) << where;
    }

    // The walk: 652.49 m over two legs by about 100 m is 6 even steps; each
    // camera stands at the terrain's height (the camera tool's eye height is
    // 0 here) and looks at the next step's position.
    EXPECT_NE(outcome.out.find("camera sets: 1, cameras: 6"), std::string::npos);
    const double path[][2] = {{440900, 3750500}, {441200, 3750560}, {441450, 3750800}};
    const double leg1 = std::hypot(300.0, 60.0), leg2 = std::hypot(250.0, 240.0);
    const double step = (leg1 + leg2) / 6.0;
    auto along = [&](double s) {
        const int leg = s <= leg1 ? 0 : 1;
        const double t = leg == 0 ? s / leg1 : (s - leg1) / leg2;
        return std::pair<double, double>{path[leg][0] + t * (path[leg + 1][0] - path[leg][0]),
                                         path[leg][1] + t * (path[leg + 1][1] - path[leg][1])};
    };
    const std::vector<std::string> walks = Groups(svg, "cameras");
    ASSERT_EQ(walks.size(), 1u);
    const auto [cx, cy] = Origin(walks[0]);
    const auto cameras = Found(
        walks[0],
        R"re(<polyline class="camera" fill="none" points="([-0-9.e]+),([-0-9.e]+) ([-0-9.e]+),([-0-9.e]+)" data-z="([-0-9.e]+) ([-0-9.e]+)")re");
    for (size_t k = 0; k < cameras.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<std::string>& camera = cameras[k];
        const auto eye = along(double(k) * step), target = along(double(k + 1) * step);
        EXPECT_NEAR(cx + std::stod(camera[1]), eye.first, 1e-6);
        EXPECT_NEAR(cy + std::stod(camera[2]), eye.second, 1e-6);
        EXPECT_NEAR(cx + std::stod(camera[3]), target.first, 1e-6);
        EXPECT_NEAR(cy + std::stod(camera[4]), target.second, 1e-6);
        EXPECT_NEAR(std::stod(camera[5]), TerrainZ(plan, eye.first, eye.second), 1e-6);
        EXPECT_NEAR(std::stod(camera[6]), TerrainZ(plan, target.first, target.second), 1e-6);
    }
    EXPECT_EQ(cameras.size(), 6u);
    // Each camera reads as one: its eye, and a cone in front of it that
    // opens towards what it looks at.
    const auto eyes = Found(
        walks[0],
        R"re(<circle class="camera-eye" cx="([-0-9.e]+)" cy="([-0-9.e]+)" r="([-0-9.e]+)")re");
    const auto cones = Found(
        walks[0],
        R"re(<polygon class="camera-view" [^>]*points="([-0-9.e]+),([-0-9.e]+) ([-0-9.e]+),([-0-9.e]+) ([-0-9.e]+),([-0-9.e]+)")re");
    ASSERT_EQ(eyes.size(), cameras.size());
    ASSERT_EQ(cones.size(), cameras.size());
    for (size_t k = 0; k < cameras.size(); ++k) {
        SCOPED_TRACE(k);
        const auto eye = along(double(k) * step), target = along(double(k + 1) * step);
        EXPECT_NEAR(cx + std::stod(eyes[k][1]), eye.first, 1e-6);
        EXPECT_NEAR(cy + std::stod(eyes[k][2]), eye.second, 1e-6);
        EXPECT_GT(std::stod(eyes[k][3]), 0.0);
        const double ax = std::stod(cones[k][1]), ay = std::stod(cones[k][2]);
        EXPECT_NEAR(cx + ax, eye.first, 1e-6);
        EXPECT_NEAR(cy + ay, eye.second, 1e-6);
        const double mx = std::stod(cones[k][3]) + std::stod(cones[k][5]) - 2 * ax;
        const double my = std::stod(cones[k][4]) + std::stod(cones[k][6]) - 2 * ay;
        const double tx = target.first - eye.first, ty = target.second - eye.second;
        EXPECT_NEAR(std::atan2(my, mx), std::atan2(ty, tx), 1e-6);
    }

    // Dragged 50 m east and updated: the marker takes the height there. The
    // trees on the terrain grow to 14 m, their crowns with them.
    const std::string edited = ReadAll(work / "out" / "markers-edited.svg");
    expectLevels(edited, 441150);
    const std::vector<Crown> taller = Crowns(edited);
    ASSERT_EQ(taller.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const double height = i < 2 ? 14.0 : 10.0;
        EXPECT_EQ(taller[i].height, height);
        EXPECT_NEAR(taller[i].r, crowns[i].r * height / 10.0, 1e-9);
    }

    // Undone, the first plan's markers and trees; redone, the edited ones.
    const std::string undone = ReadAll(work / "out" / "markers-undone.svg");
    expectLevels(undone, 441100);
    EXPECT_EQ(Crowns(undone).at(0).height, 10.0);
    const std::string redone = ReadAll(work / "out" / "markers-redone.svg");
    expectLevels(redone, 441150);
    EXPECT_EQ(Crowns(redone).at(1).height, 14.0);

    // A walk of four legs, 400 m by 40 m: ten cameras, evenly along the
    // whole line up to its end, each at the terrain's height.
    EXPECT_NE(outcome.out.find("camera sets: 2, cameras: 16"), std::string::npos);
    const std::vector<std::pair<double, double>> fourLegs = {{441000, 3750300},
                                                             {441100, 3750300},
                                                             {441100, 3750375},
                                                             {441200, 3750375},
                                                             {441200, 3750500}};
    auto onFourLegs = [&](double s) {
        for (size_t i = 0; i + 1 < fourLegs.size(); ++i) {
            const double dx = fourLegs[i + 1].first - fourLegs[i].first;
            const double dy = fourLegs[i + 1].second - fourLegs[i].second;
            const double length = std::hypot(dx, dy);
            if (s <= length + 1e-9 || i + 2 == fourLegs.size())
                return std::pair<double, double>{fourLegs[i].first + dx * s / length,
                                                 fourLegs[i].second + dy * s / length};
            s -= length;
        }
        return fourLegs.back();
    };
    const std::string walkSvg = ReadAll(work / "out" / "markers-walk.svg");
    PlanContours walkPlan;
    ASSERT_TRUE(ReadPlanContours(walkSvg, &walkPlan, &problem)) << problem;
    // One group holds every camera, the first walk's six before these.
    const std::vector<std::string> walkGroups = Groups(walkSvg, "cameras");
    ASSERT_EQ(walkGroups.size(), 1u);
    const auto [wx, wy] = Origin(walkGroups[0]);
    auto walk = Found(
        walkGroups[0],
        R"re(<polyline class="camera" fill="none" points="([-0-9.e]+),([-0-9.e]+) ([-0-9.e]+),([-0-9.e]+)" data-z="([-0-9.e]+) ([-0-9.e]+)")re");
    ASSERT_EQ(walk.size(), 16u);
    walk.erase(walk.begin(), walk.begin() + 6);
    for (size_t k = 0; k < walk.size(); ++k) {
        SCOPED_TRACE(k);
        const auto eye = onFourLegs(40.0 * double(k)), target = onFourLegs(40.0 * double(k + 1));
        EXPECT_NEAR(wx + std::stod(walk[k][1]), eye.first, 1e-6);
        EXPECT_NEAR(wy + std::stod(walk[k][2]), eye.second, 1e-6);
        EXPECT_NEAR(wx + std::stod(walk[k][3]), target.first, 1e-6);
        EXPECT_NEAR(wy + std::stod(walk[k][4]), target.second, 1e-6);
        EXPECT_NEAR(std::stod(walk[k][5]), TerrainZ(walkPlan, eye.first, eye.second), 1e-6);
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
