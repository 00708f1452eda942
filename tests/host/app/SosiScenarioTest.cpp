// The bundled SOSI scenario played end to end by the host program against the
// real module: the height curves of the sample file, read here on their own,
// against the survey points and constraint lines the report counts and the
// terrain and contour lines the plan draws.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PlanContours.h"

#include "HostProgram.h"
#include "TextMatch.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

struct Curve {
    double height = 0.0;
    std::vector<std::pair<double, double>> points;  // east, north in metres
};

// The file's KURVE groups of one object type: their ..HØYDE and the
// coordinate lines after a ..NØ key (north east in hundredths), a point
// repeated right after itself counted once.
std::vector<Curve> HeightCurves(const fs::path& path, const std::string& type)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<Curve> curves;
    Curve current;
    bool inGroup = false, wanted = false, coordinates = false;
    const auto close = [&] {
        if (inGroup && wanted) curves.push_back(current);
        current = Curve();
    };
    const textmatch::Pattern point(R"(^(-?\d+) (-?\d+))");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(".", 0) == 0 && line.rfind("..", 0) != 0) {
            close();
            inGroup = line.rfind(".KURVE", 0) == 0;
            wanted = false;
            coordinates = false;
            continue;
        }
        if (!inGroup) continue;
        if (line.rfind("..", 0) == 0) {
            std::istringstream words(line);
            std::string key, value;
            words >> key >> value;
            coordinates = key == "..N\xC3\x98" || key == "..N\xC3\x98H";
            if (key == "..OBJTYPE") wanted = value == type;
            if (key == "..H\xC3\x98YDE") current.height = std::stod(value);
            continue;
        }
        textmatch::Groups m;
        if (coordinates && point.Search(line, &m)) {
            const std::pair<double, double> p{std::stod(m[2]) / 100.0, std::stod(m[1]) / 100.0};
            if (current.points.empty() || current.points.back() != p) current.points.push_back(p);
        }
    }
    close();
    return curves;
}

bool Closed(const Curve& curve)
{
    return curve.points.size() > 3 && curve.points.front() == curve.points.back();
}

class SosiScenarioTest : public hostprogram::ScenarioTest {
protected:
    SosiScenarioTest() : ScenarioTest("lvhost-sosi") {}
};

TEST_F(SosiScenarioTest, HeightCurvesBecomeATerrainWithTheirContours)
{
    const std::vector<Curve> curves =
        HeightCurves(fs::path(LV_SAMPLES_DIR) / "data" / "1001_Hoyde.sos", "H\xC3\xB8ydekurve");
    ASSERT_EQ(curves.size(), 98u);
    size_t points = 0, lines = 0;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    std::map<std::pair<long, long>, double> heights;  // centimetres from the corner
    for (const Curve& curve : curves) {
        points += curve.points.size() - (Closed(curve) ? 1 : 0);
        lines += curve.points.size() - 1;
        for (const auto& [x, y] : curve.points) {
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    for (const Curve& curve : curves)
        for (const auto& [x, y] : curve.points)
            heights[{std::lround((x - minX) * 100), std::lround((y - minY) * 100)}] = curve.height;

    const Outcome outcome = hostprogram::Play(work, std::string(LV_SAMPLES_DIR) + "/sosi.scenario",
                                              {"--plan-triangles"});
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The import cancelled while the file is read makes nothing and says so;
    // the one confirmed shows reading, parsing and interpretation to their
    // ends.
    const std::string bytes =
        std::to_string(fs::file_size(fs::path(LV_SAMPLES_DIR) / "data" / "1001_Hoyde.sos"));
    const std::string cancelled =
        "  progress: Reading... (" + bytes + " of " + bytes +
        ") cancelled\n"
        "  report: SOSI import: the reading was cancelled; nothing was created.\n"
        "Project report\n  survey points (hotspots): 0\n";
    const size_t cancel = outcome.out.find(cancelled);
    ASSERT_NE(cancel, std::string::npos) << outcome.out;
    const std::string shown = "  progress: Reading... (" + bytes + " of " + bytes +
                              ")\n"
                              "  progress: Interpretation... 15040 (15040 of 15040)\n"
                              "  progress: Interpretation... 98 (98 of 98)\n";
    EXPECT_NE(outcome.out.find(shown, cancel + cancelled.size()), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("sosi-terrain-results shows read 98, imported 98, skipped 0"),
              std::string::npos);

    // The report after the import, after its undo and at the end: the data's
    // lower left corner at the plan's origin.
    char extent[160];
    std::snprintf(extent, sizeof extent,
                  "survey points (hotspots): %zu, x 0.000 to %.3f, y 0.000 to %.3f", points,
                  maxX - minX, maxY - minY);
    const std::string constraint = "constraint lines (lines): " + std::to_string(lines);
    const size_t first = outcome.out.find(extent);
    ASSERT_NE(first, std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find(constraint, first), std::string::npos);
    EXPECT_NE(outcome.out.find("survey points (hotspots): 0", first), std::string::npos);
    EXPECT_NE(outcome.out.find(extent, first + 1), std::string::npos);
    EXPECT_NE(outcome.out.find("Undo \"External command\""), std::string::npos);
    EXPECT_NE(outcome.out.find("Redo \"External command\""), std::string::npos);
    // The dragged point back where it was.
    const size_t last = outcome.out.rfind("Project report");
    EXPECT_NE(outcome.out.find(extent, last), std::string::npos);
    // The survey points the terrain's 2505 vertices do not stand for.
    EXPECT_NE(outcome.out.find("terrain 1: 2505 vertices, 4985 triangles, heights 100.000 to "
                               "200.000, 457 of 2962 survey points left out of it\n",
                               last),
              std::string::npos)
        << outcome.out.substr(last);

    // The terrain's corners are survey points with their curve's height; the
    // contour lines every 20 m over its range follow its triangles.
    PlanContours plan;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(ReadAll(work / "out" / "sosi.svg"), &plan, &problem)) << problem;
    ASSERT_GT(plan.triangles.size(), 1000u);
    size_t strangers = 0, onPoints = 0;
    for (const PlanTriangle& t : plan.triangles)
        for (size_t k = 0; k < 3; ++k) {
            const auto found = heights.find({std::lround((plan.originX + t.x[k]) * 100),
                                             std::lround((plan.originY + t.y[k]) * 100)});
            if (found == heights.end()) {
                ++strangers;
                continue;
            }
            ++onPoints;
            EXPECT_EQ(found->second, t.z[k]);
        }
    EXPECT_EQ(strangers, 0u);
    EXPECT_GT(onPoints, 0u);
    const std::vector<double> levels = LevelsOver(plan, 20.0);
    EXPECT_EQ(levels, (std::vector<double>{120, 140, 160, 180, 200}));
    EXPECT_EQ(plan.levels.size(), levels.size());
    for (const std::string& fault : ContourFaults(plan, levels)) ADD_FAILURE() << fault;
}

// An import cancelled in any phase, or undone, takes back everything it
// made, the layers of its object types and its library entries too: the
// project saved after it holds what it held before any import, byte for
// byte. That project starts with the offset the import takes, and had the
// import's first question answered with Cancel: any dialog makes the
// palettes look up their disabled pictures.
TEST_F(SosiScenarioTest, ACancelledOrUndoneImportLeavesTheProjectAsItWas)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "1001_Hoyde.sos",
                  work / "data" / "1001_Hoyde.sos");
    const std::string import =
        "answer sosi-import click as-terrain\nfile C:\\Scenario\\data\\1001_Hoyde.sos\n";
    const std::string confirmed = import +
                                  "answer sosi-terrain-types click import-all click line-all "
                                  "click ok\nanswer sosi-terrain-results click ok\n";
    const std::string click = "click input-sosi-palette sosi-file-import\n";
    std::ofstream(work / "undo.scenario")
        << "host-version NOR\nhandover\nregister\ninitialize\n"
           "project-file C:\\Projects\\site.lvproj OFFSET DATA   X: 432337.000 Y: 6439898.970   "
           "SHAPE HEIGHT    H: *****\nopen C:\\Projects\\site.lvproj\n"
           "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
        << "answer sosi-import click cancel\n"
        << click << "save C:\\Output\\never.lvproj\n"
        << import << "cancel-progress 1 Reading\n"
        << click << "save C:\\Output\\reading.lvproj\n"
        << confirmed << "cancel-progress 10 Creation\n"
        << click << "save C:\\Output\\cancelled.lvproj\n"
        << confirmed << click << "report\nundo\nsave C:\\Output\\undone.lvproj\nrelease\n";
    const Outcome outcome = hostprogram::Play(work, work / "undo.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    // The import itself made its points.
    EXPECT_NE(outcome.out.find("survey points (hotspots): 2962"), std::string::npos) << outcome.out;
    hostprogram::ExpectSavedAsNeverMade(work / "out",
                                        {"reading.lvproj", "cancelled.lvproj", "undone.lvproj"});
}

// The object import looks its part up: cancelled while placing, or undone,
// it takes the part's library entry back with its objects and layers, and
// the redo gives all of it back. The user types the data's corner at the
// origin, an offset of its own, while the project holds another: the
// project keeps its offset through every step.
TEST_F(SosiScenarioTest, ACancelledOrUndoneObjectImportLeavesTheProjectAsItWas)
{
    {
        std::ofstream file(work / "roads.sos", std::ios::binary);
        file << ".HODE\r\n..TEGNSETT UTF-8\r\n...ORIGO-N\xC3\x98 0 0\r\n...ENHET 0.01\r\n";
        for (int i = 0; i < 20; ++i)
            file << ".LINJE " << i + 1 << ":\r\n..OBJTYPE Veg\r\n..N\xC3\x98\r\n"
                 << 100000 + 1000 * i << " 200000\r\n"
                 << 100000 + 1000 * i << " 201000\r\n";
        file << ".SLUTT\r\n";
    }
    const std::string click = "click input-sosi-palette sosi-file-import\n";
    const std::string confirmed =
        "answer sosi-import click as-gdl-objects\nfile C:\\Scenario\\roads.sos\n"
        "answer sosi-object-types click import-all click ok\n"
        "answer sosi-results type x-min 0 type y-min 0 click ok\nsettings tool object ok\n";
    const std::string offset = "OFFSET DATA   X: 1990.000 Y: 990.000   SHAPE HEIGHT    H: *****";
    std::ofstream(work / "undo.scenario")
        << "host-version NOR\nhandover\nregister\ninitialize\n"
           "project-file C:\\Projects\\site.lvproj "
        << offset
        << "\nopen C:\\Projects\\site.lvproj\n"
           "choose lomvandor show-lomvandor-palette\nclick main-palette input\n"
        << "answer sosi-import click cancel\n"
        << click << "save C:\\Output\\never.lvproj\n"
        << confirmed << "cancel-progress 10 Creation\n"
        << click << "save C:\\Output\\cancelled.lvproj\n"
        << confirmed << click
        << "report\nsave C:\\Output\\done.lvproj\nundo\nsave C:\\Output\\undone.lvproj\n"
           "redo\nsave C:\\Output\\redone.lvproj\nrelease\n";
    const Outcome outcome = hostprogram::Play(work, work / "undo.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("(10 of 21) cancelled\n"), std::string::npos) << outcome.out;
    // The import itself made one object a line.
    EXPECT_NE(outcome.out.find("  objects: 20\n"), std::string::npos) << outcome.out;
    hostprogram::ExpectUndoneAndRedone(work / "out");
    size_t saves = 0;
    for (size_t at = outcome.out.find("  add-on data \"" + offset + "\"\n");
         at != std::string::npos;
         at = outcome.out.find("  add-on data \"" + offset + "\"\n", at + 1))
        ++saves;
    EXPECT_EQ(saves, 5u) << outcome.out;
}

}  // namespace

}  // namespace LV_TEST_UNIT
