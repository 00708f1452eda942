// The SOSI palette's worksheet scenario played end to end by the host program
// against the real module: the sample file's groups, counted here on their
// own, against the hotspots, polylines and fills the report counts, and the
// coordinate locator where the user clicked and dragged it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "HostProgram.h"
#include "TextMatch.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;

struct SosiGroups {
    std::map<std::string, size_t> count;            // by group key: ".PUNKT", ".KURVE" ...
    std::vector<std::pair<double, double>> points;  // east, north in metres of .PUNKT
    double minX = 1e300, minY = 1e300;              // over every group's coordinates
};

// The file's groups and the coordinate lines after a ..NØ key (north east in
// hundredths).
SosiGroups ReadGroups(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    SosiGroups groups;
    std::string group;
    bool coordinates = false;
    const textmatch::Pattern point(R"(^(-?\d+) (-?\d+))");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind(".", 0) == 0 && line.rfind("..", 0) != 0) {
            group = line.substr(0, line.find(' '));
            ++groups.count[group];
            coordinates = false;
            continue;
        }
        if (line.rfind("..", 0) == 0) {
            const std::string key = line.substr(0, line.find(' '));
            coordinates = key == "..N\xC3\x98" || key == "..N\xC3\x98H";
            continue;
        }
        textmatch::Groups m;
        if (!coordinates || !point.Search(line, &m)) continue;
        const double east = std::stod(m[2]) / 100.0, north = std::stod(m[1]) / 100.0;
        groups.minX = std::min(groups.minX, east);
        groups.minY = std::min(groups.minY, north);
        if (group == ".PUNKT") groups.points.emplace_back(east, north);
    }
    return groups;
}

std::string Report(size_t hotspots, const std::string& extent, size_t polylines, size_t fills,
                   size_t locators)
{
    std::string text = "  survey points (hotspots): " + std::to_string(hotspots) + extent +
                       "\n  constraint lines (lines): 0, polylines: " + std::to_string(polylines) +
                       ", fills: " + std::to_string(fills) +
                       "\n  terrains: 0\n  objects: " + std::to_string(locators) + "\n";
    if (locators > 0) text += "    SOSI_COORDINATE_LOCATOR: " + std::to_string(locators) + "\n";
    return text;
}

class SosiWorksheetScenarioTest : public hostprogram::ScenarioTest {
protected:
    SosiWorksheetScenarioTest() : ScenarioTest("lvhost-sosi-worksheet") {}
};

TEST_F(SosiWorksheetScenarioTest, GroupsBecomeWorksheetElementsAndTheLocatorFollowsTheUser)
{
    const SosiGroups groups = ReadGroups(fs::path(LV_SAMPLES_DIR) / "data" / "1001_Hoyde.sos");
    const size_t punkt = groups.count.at(".PUNKT"), kurve = groups.count.at(".KURVE"),
                 flate = groups.count.at(".FLATE");
    ASSERT_EQ(punkt, groups.points.size());
    ASSERT_EQ(punkt + kurve + flate, 398u);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& [x, y] : groups.points) {
        minX = std::min(minX, x - groups.minX);
        minY = std::min(minY, y - groups.minY);
        maxX = std::max(maxX, x - groups.minX);
        maxY = std::max(maxY, y - groups.minY);
    }
    char extent[120];
    std::snprintf(extent, sizeof extent, ", x %.3f to %.3f, y %.3f to %.3f", minX, maxX, minY,
                  maxY);

    const Outcome outcome =
        hostprogram::Play(work, std::string(LV_SAMPLES_DIR) + "/sosi-worksheet.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string& out = outcome.out;

    // Every group after the header read and kept: the closing .SLUTT takes the
    // type before it and counts as an object without points.
    size_t read = 0;
    for (const auto& [key, n] : groups.count) read += key == ".HODE" ? 0 : n;
    ASSERT_EQ(read, punkt + kurve + flate + 1);
    const std::string results = "sosi-results shows read " + std::to_string(read) + ", imported " +
                                std::to_string(read) + ", skipped 0";
    EXPECT_NE(out.find(results), std::string::npos) << out;

    // Each point, curve and area a hotspot, polyline and fill, the data's lower
    // left corner at the worksheet's origin; one undo step takes them all.
    const std::string imported = Report(punkt, extent, kurve, flate, 0);
    const std::string empty = Report(0, "", 0, 0, 0);
    const std::string placed = Report(punkt, extent, kurve, flate, 1);
    const size_t first = out.find(imported);
    ASSERT_NE(first, std::string::npos) << out;
    const size_t undone = out.find(empty, first);
    ASSERT_NE(undone, std::string::npos) << out;
    const size_t redone = out.find(imported, undone);
    ASSERT_NE(redone, std::string::npos) << out;

    // The locator on the grid node next to where the user clicked (the
    // grid's snap is on), dragged 50 m east and 25 m north, back and there
    // again.
    EXPECT_NE(out.find("Grid 5.000, snap on\n"), std::string::npos) << out;
    const size_t locator = out.find(placed, redone);
    ASSERT_NE(locator, std::string::npos) << out;
    const std::string at =
        "  object 1 at 100.000 200.000 level 0.000, SOSI_COORDINATE_LOCATOR, no ID\n";
    const std::string moved =
        "  object 1 at 150.000 225.000 level 0.000, SOSI_COORDINATE_LOCATOR, no ID\n";
    const size_t selected = out.find("Selected 1 element\n" + at, locator);
    ASSERT_NE(selected, std::string::npos) << out;
    const size_t dragged = out.find("Drag 1 element by 50.000 25.000\n" + moved, selected);
    ASSERT_NE(dragged, std::string::npos) << out;
    const size_t back = out.find("Undo \"Drag\"\nSelected 1 element\n" + at, dragged);
    ASSERT_NE(back, std::string::npos) << out;
    const size_t again = out.find("Redo \"Drag\"\nSelected 1 element\n" + moved, back);
    ASSERT_NE(again, std::string::npos) << out;

    // The move, the locator and the import taken back to nothing, then done
    // again: the locator where it was dragged.
    const size_t none = out.find(
        "Undo \"Drag\"\nUndo \"External command\"\nUndo \"External command\"\nProject report\n" +
            empty,
        again);
    ASSERT_NE(none, std::string::npos) << out;
    EXPECT_NE(out.find("Redo \"External command\"\nRedo \"External command\"\nRedo "
                       "\"Drag\"\nSelected 1 element\n" +
                           moved + "Project report\n" + placed,
                       none),
              std::string::npos)
        << out;
}

}  // namespace

}  // namespace LV_TEST_UNIT
