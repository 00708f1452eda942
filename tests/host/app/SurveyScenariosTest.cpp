// The bundled survey scenarios played end to end by the host program against
// the real module, checked as a user checks the result: the points imported,
// the terrain's heights at the file's points, the exported points and the
// plan drawing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "PlanContours.h"

#include "HostProgram.h"
#include "PlanReading.h"
#include "TextMatch.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

// Whether text is well-formed XML: one root element, every element closed in
// order, attributes quoted and unique, entities known, nothing after the root.
bool WellFormedXml(const std::string& text, std::string* root, std::string* problem)
{
    size_t i = 0;
    std::vector<std::string> open;
    bool rootSeen = false;
    auto fail = [&](const std::string& why) {
        *problem = why + " at byte " + std::to_string(i);
        return false;
    };
    auto isName = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' ||
               c == '.';
    };
    auto checkText = [&](const std::string& chunk) {
        for (size_t a = chunk.find('&'); a != std::string::npos; a = chunk.find('&', a + 1)) {
            const size_t end = chunk.find(';', a);
            if (end == std::string::npos) return false;
            const std::string name = chunk.substr(a + 1, end - a - 1);
            static const std::set<std::string> known{"amp", "lt", "gt", "quot", "apos"};
            if (!known.count(name) && (name.empty() || name[0] != '#')) return false;
        }
        return chunk.find('<') == std::string::npos;
    };
    while (i < text.size()) {
        const size_t lt = text.find('<', i);
        const std::string chunk = text.substr(i, lt == std::string::npos ? lt : lt - i);
        if (!checkText(chunk)) return fail("bad character data");
        if (open.empty() && chunk.find_first_not_of(" \t\r\n") != std::string::npos)
            return fail("text outside the root");
        if (lt == std::string::npos) break;
        i = lt;
        if (text.compare(i, 5, "<?xml") == 0) {
            if (i != 0) return fail("declaration not first");
            const size_t end = text.find("?>", i);
            if (end == std::string::npos) return fail("open declaration");
            i = end + 2;
            continue;
        }
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i);
            if (end == std::string::npos) return fail("open comment");
            i = end + 3;
            continue;
        }
        const bool closing = text.compare(i, 2, "</") == 0;
        i += closing ? 2 : 1;
        size_t nameEnd = i;
        while (nameEnd < text.size() && isName(text[nameEnd])) ++nameEnd;
        if (nameEnd == i) return fail("tag without a name");
        const std::string name = text.substr(i, nameEnd - i);
        i = nameEnd;
        if (closing) {
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i >= text.size() || text[i] != '>') return fail("bad end tag");
            if (open.empty() || open.back() != name)
                return fail("end tag " + name + " out of order");
            open.pop_back();
            ++i;
            continue;
        }
        if (open.empty()) {
            if (rootSeen) return fail("second root");
            rootSeen = true;
            *root = name;
        }
        std::set<std::string> attributes;
        for (;;) {
            const size_t before = i;
            while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
            if (i >= text.size()) return fail("open tag");
            if (text[i] == '>' || text.compare(i, 2, "/>") == 0) break;
            if (i == before) return fail("attributes not apart");
            size_t attrEnd = i;
            while (attrEnd < text.size() && isName(text[attrEnd])) ++attrEnd;
            if (attrEnd == i || attrEnd >= text.size() || text[attrEnd] != '=')
                return fail("bad attribute");
            if (!attributes.insert(text.substr(i, attrEnd - i)).second)
                return fail("attribute twice");
            i = attrEnd + 1;
            if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) return fail("unquoted");
            const size_t close = text.find(text[i], i + 1);
            if (close == std::string::npos) return fail("open attribute");
            if (!checkText(text.substr(i + 1, close - i - 1))) return fail("bad attribute value");
            i = close + 1;
        }
        if (text[i] == '/') {
            i += 2;
        } else {
            open.push_back(name);
            ++i;
        }
    }
    if (!open.empty()) return fail("unclosed " + open.back());
    if (!rootSeen) return fail("no root");
    return true;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

using Key = std::pair<long, long>;  // a position in centimetres

Key KeyOf(double x, double y)
{
    return {std::lround(x * 100), std::lround(y * 100)};
}

// What the readout showed at each cursor position: x y -> z.
std::map<Key, double> Readouts(const std::string& out)
{
    std::map<Key, double> shown;
    const textmatch::Pattern line(
        R"re(cursor at (\S+) (\S+), palette shows .* 32400:14 "([^"]+)")re");
    for (const textmatch::Groups& m : line.All(out))
        shown[KeyOf(std::stod(m[1]), std::stod(m[2]))] = std::stod(m[3]);
    return shown;
}

long ReportNumber(const std::string& out, const std::string& label)
{
    const size_t at = out.find(label);
    if (at == std::string::npos) return -1;
    return std::strtol(out.c_str() + at + label.size(), nullptr, 10);
}

class SurveyScenariosTest : public hostprogram::ScenarioTest {
protected:
    SurveyScenariosTest() : ScenarioTest("lvhost-survey") {}

    Outcome Play(const fs::path& scenario)
    {
        // The readouts by item, as the raw transcript shows them.
        Outcome outcome =
            hostprogram::Play(work, scenario, {"--raw", "--plan-triangles"}, fileSizeLimit);
        // The sandbox goes, the folders it showed the add-on stay.
        EXPECT_TRUE(fs::is_empty(work / "tmp"));
        EXPECT_TRUE(fs::exists(scenario));
        return outcome;
    }

    void ExpectWellFormedPlan(const fs::path& plan, size_t points, size_t triangles)
    {
        const std::string svg = ReadAll(plan);
        std::string root, problem;
        EXPECT_TRUE(WellFormedXml(svg, &root, &problem)) << problem;
        EXPECT_EQ(root, "svg");
        // A hotspot is a dot (a round cap in the survey points' path); a terrain
        // triangle, asked for, a polygon.
        EXPECT_EQ(Count(svg, "h0"), points);
        EXPECT_EQ(Count(svg, "<polygon "), triangles);
        // The legend says what the dots are: every survey point.
        EXPECT_NE(svg.find(">all " + std::to_string(points) + " survey points</text>"),
                  std::string::npos);
    }

    rlim_t fileSizeLimit = 0;  // bytes a file of the run may hold; 0 no limit
};

// The report blocks the run printed, each as its lines.
std::vector<std::string> Reports(const std::string& out)
{
    std::vector<std::string> reports;
    for (size_t at = out.find("Project report\n"); at != std::string::npos;
         at = out.find("Project report\n", at + 1)) {
        std::istringstream lines(out.substr(at + 15));
        std::string report;
        for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;)
            report += line + "\n";
        reports.push_back(report);
    }
    return reports;
}

// The plan shades the terrain in bands between the contour lines' levels:
// at points all over the plan, the one band whose rings hold the point is
// the band of the terrain's height there (read off its triangles), and off
// the terrain no band holds it. Without the option the plan holds no
// triangle.
TEST_F(SurveyScenariosTest, ThePlansHeightBandsHoldTheTerrainsHeights)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/survey.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string svg = ReadAll(work / "out" / "survey.svg");
    PlanContours plan;
    std::vector<PlanBand> bands;
    std::string problem;
    ASSERT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    ASSERT_TRUE(ReadPlanBands(svg, &bands, &problem)) << problem;
    // One band a step of the contour lines (5 m), consecutive.
    ASSERT_GT(bands.size(), 5u);
    for (size_t k = 0; k < bands.size(); ++k) {
        EXPECT_DOUBLE_EQ(bands[k].to - bands[k].from, 5.0);
        EXPECT_DOUBLE_EQ(std::fmod(bands[k].from, 5.0), 0.0);
        if (k > 0) {
            EXPECT_DOUBLE_EQ(bands[k].from, bands[k - 1].to);
        }
    }
    size_t checked = 0, off = 0;
    for (int i = 0; i <= 80; ++i)
        for (int j = 0; j <= 80; ++j) {
            // From before the survey's corner to beyond its far one.
            const double x = -20 + 1180.0 * i / 80 + 0.37, y = -20 + 1180.0 * j / 80 + 0.41;
            const double z = PlanTerrainZ(plan, x, y);
            bool nearEdge = false;
            for (const PlanBand& band : bands)
                nearEdge = nearEdge || BandEdgeDistance(band, x, y) < 0.01;
            if (nearEdge) continue;
            for (const PlanBand& band : bands) {
                const bool holds = std::isfinite(z) && band.from <= z && z < band.to;
                EXPECT_EQ(BandWinding(band, x, y), holds ? 1 : 0)
                    << x << " " << y << " height " << z << " band " << band.from;
            }
            ++(std::isfinite(z) ? checked : off);
        }
    EXPECT_GT(checked, 3000u);
    EXPECT_GT(off, 100u);

    const Outcome plain =
        hostprogram::Play(work, std::string(LV_SAMPLES_DIR) + "/survey.scenario", {"--raw"});
    ASSERT_EQ(plain.status, 0) << plain.out << plain.err;
    const std::string shaded = ReadAll(work / "out" / "survey.svg");
    EXPECT_EQ(shaded.find("terrain-triangles"), std::string::npos);
    EXPECT_EQ(Count(shaded, "<polygon "), 0u);
    EXPECT_EQ(Count(shaded, "<path class=\"band\""), bands.size());
}

TEST_F(SurveyScenariosTest, SurveyFileBecomesATerrainWithTheFilesHeights)
{
    // The file's points by position.
    std::map<Key, double> file;
    std::ifstream data(std::string(LV_SAMPLES_DIR) + "/data/data.txt");
    for (double x, y, z; data >> x >> y >> z;) file[KeyOf(x, y)] = z;
    ASSERT_EQ(file.size(), 400u);

    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/survey.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), long(file.size()));
    EXPECT_NE(outcome.out.find("terrain 1: 400 vertices"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("LV_CONTOURLINES: 1"), std::string::npos) << outcome.out;

    // The readout shows the file's height at each survey point asked.
    const std::map<Key, double> shown = Readouts(outcome.out);
    EXPECT_EQ(shown.size(), 3u) << outcome.out;
    for (const auto& [at, z] : shown) {
        ASSERT_TRUE(file.count(at)) << at.first << " " << at.second;
        EXPECT_NEAR(z, file[at], 0.005) << at.first << " " << at.second;
    }

    // The exported file holds the same points.
    std::map<Key, double> exported;
    std::ifstream points(work / "out" / "survey-points.txt");
    for (double x, y, z; points >> x >> y >> z;) exported[KeyOf(x, y)] = z;
    EXPECT_EQ(exported.size(), file.size());
    for (const auto& [at, z] : file) {
        ASSERT_TRUE(exported.count(at)) << at.first << " " << at.second;
        EXPECT_NEAR(exported[at], z, 0.005);
    }

    const textmatch::Pattern triangles(R"(terrain 1: \d+ vertices, (\d+) triangles)");
    textmatch::Groups match;
    ASSERT_TRUE(triangles.Search(outcome.out, &match));
    ExpectWellFormedPlan(work / "out" / "survey.svg", file.size(), std::stoul(match[1]));

    // The same job asking the height at every point of the file, before the
    // module is released: inside the outline and on it (the grid's outer
    // ring), the readout shows the file's height there.
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data", work / "data");
    std::ifstream bundled(std::string(LV_SAMPLES_DIR) + "/survey.scenario");
    // Then at the middle of every edge between neighbours of the 60 m grid,
    // inner and outline edges alike: every such edge is a triangle edge, so
    // the height there is the mean of its two points'.
    std::map<Key, double> expected = file;
    for (const auto& [at, z] : file)
        for (const Key& next : {Key{at.first + 6000, at.second}, Key{at.first, at.second + 6000}})
            if (file.count(next))
                expected[Key{(at.first + next.first) / 2, (at.second + next.second) / 2}] =
                    (z + file[next]) / 2;
    ASSERT_EQ(expected.size(), 400u + 2 * 19 * 20);
    std::ofstream everywhere(work / "everywhere.scenario");
    for (std::string line; std::getline(bundled, line);) {
        if (line == "release")
            for (const auto& [at, z] : expected)
                everywhere << "point " << at.first / 100.0 << " " << at.second / 100.0
                           << "\nclick 32400 8\n";
        everywhere << line << "\n";
    }
    everywhere.close();
    const Outcome all = Play(work / "everywhere.scenario");
    ASSERT_EQ(all.status, 0) << all.err;
    const std::map<Key, double> heights = Readouts(all.out);
    EXPECT_EQ(heights.size(), expected.size());
    for (const auto& [at, z] : heights) {
        ASSERT_TRUE(expected.count(at)) << at.first << " " << at.second;
        EXPECT_NEAR(z, expected[at], 0.005) << at.first << " " << at.second;
    }
}

// The sample grid's cells with data, by their lower-left corner.
std::map<Key, double> SampleGridCells()
{
    std::ifstream grid(std::string(LV_SAMPLES_DIR) + "/data/hugo_site.asc");
    std::map<std::string, double> header;
    std::string key;
    for (int i = 0; i < 6 && grid >> key; ++i) {
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        grid >> header[key];
    }
    const int columns = int(header["ncols"]), rows = int(header["nrows"]);
    const double cell = header["cellsize"];
    std::map<Key, double> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            double z = 0;
            if (!(grid >> z)) return {};
            if (z != header["nodata_value"])
                cells[KeyOf(header["xllcorner"] + c * cell,
                            header["yllcorner"] + (rows - 1 - r) * cell)] = z;
        }
    return cells;
}

TEST_F(SurveyScenariosTest, AsciiGridBecomesATerrainWithTheGridsHeights)
{
    const std::map<Key, double> cells = SampleGridCells();
    ASSERT_EQ(cells.size(), 2152u);

    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/grid.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), long(cells.size()));
    EXPECT_NE(outcome.out.find("terrains: 1"), std::string::npos) << outcome.out;
    const std::map<Key, double> shown = Readouts(outcome.out);
    EXPECT_EQ(shown.size(), 2u) << outcome.out;
    for (const auto& [at, z] : shown) {
        ASSERT_TRUE(cells.count(at)) << at.first << " " << at.second;
        EXPECT_NEAR(z, cells.at(at), 0.005);
    }
    const textmatch::Pattern triangles(R"(terrain 1: \d+ vertices, (\d+) triangles)");
    textmatch::Groups match;
    ASSERT_TRUE(triangles.Search(outcome.out, &match));
    ExpectWellFormedPlan(work / "out" / "grid.svg", cells.size(), std::stoul(match[1]));
}

std::map<Key, double> SurveyFilePoints()
{
    std::map<Key, double> file;
    std::ifstream data(std::string(LV_SAMPLES_DIR) + "/data/data.txt");
    for (double x, y, z; data >> x >> y >> z;) file[KeyOf(x, y)] = z;
    return file;
}

// The contour lines the two jobs' plans draw, checked against the terrain's
// own triangles (each corner a point of the job's file, at its height): see
// PlanContours.h for the rule at vertices exactly on a level.
TEST_F(SurveyScenariosTest, PlansDrawTheContourLinesOfTheTerrain)
{
    const struct {
        const char* scenario;
        const char* plan;
        std::map<Key, double> points;
        double step;
        int mainEvery;
    } jobs[] = {
        {"survey.scenario", "survey.svg", SurveyFilePoints(), 5.0, 5},
        {"grid.scenario", "grid.svg", SampleGridCells(), 1.0, 5},
    };
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.scenario);
        const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/" + job.scenario);
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        const textmatch::Pattern triangles(R"(terrain 1: \d+ vertices, (\d+) triangles)");
        textmatch::Groups match;
        ASSERT_TRUE(triangles.Search(outcome.out, &match));

        PlanContours plan;
        std::string problem;
        ASSERT_TRUE(ReadPlanContours(ReadAll(work / "out" / job.plan), &plan, &problem)) << problem;
        EXPECT_EQ(plan.triangles.size(), std::stoul(match[1]));
        size_t strangers = 0;
        for (const PlanTriangle& t : plan.triangles)
            for (int k = 0; k < 3; ++k) {
                const auto point = job.points.find(
                    KeyOf(plan.originX + t.x[size_t(k)], plan.originY + t.y[size_t(k)]));
                if (point == job.points.end() || point->second != t.z[size_t(k)]) ++strangers;
            }
        EXPECT_EQ(strangers, 0u);

        // Every level over the terrain's range is drawn, main lines on the
        // round multiples.
        const std::vector<double> levels = LevelsOver(plan, job.step);
        ASSERT_GT(levels.size(), 10u);
        EXPECT_EQ(plan.levels.size(), levels.size());
        for (const std::string& fault : ContourFaults(plan, levels)) ADD_FAILURE() << fault;
        for (const auto& [level, main] : plan.main) {
            const long n = std::lround(level / job.step);
            EXPECT_EQ(main, n % job.mainEvery == 0) << level;
        }
        // The substitute's own pens, as the README gives them: the survey
        // job's pen 189 draws magenta, its main lines' pen 203 dark green.
        if (std::string(job.scenario) != "survey.scenario") continue;
        std::set<std::string> pens[2];
        for (const auto& found :
             planreading::Found(ReadAll(work / "out" / job.plan),
                                R"re(<path class="contour( main)?" [^>]*stroke="([^"]*)")re"))
            pens[found[1].empty() ? 0 : 1].insert(found[2]);
        EXPECT_EQ(pens[0], std::set<std::string>{"#d324f2"});
        EXPECT_EQ(pens[1], std::set<std::string>{"#11735c"});
    }
}

// What the readout showed at each asked point of the file that lies on the
// terrain; each must be the file's height there, to the readout's two decimals.
void ExpectFileHeights(const std::map<Key, double>& shown, const std::map<Key, double>& file,
                       size_t expected)
{
    EXPECT_EQ(shown.size(), expected);
    for (const auto& [at, z] : shown) {
        ASSERT_TRUE(file.count(at)) << at.first << " " << at.second;
        EXPECT_NEAR(z, file.at(at), 0.005) << at.first << " " << at.second;
    }
}

struct DxfEntity {
    std::string kind;
    std::map<int, double> values;
};

// The POINT and LINE entities of a text DXF drawing, with their coordinates.
std::vector<DxfEntity> DxfEntities(const fs::path& path)
{
    std::ifstream in(path);
    std::vector<DxfEntity> entities;
    bool inEntities = false;
    for (std::string code, value; std::getline(in, code) && std::getline(in, value);) {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int group = std::stoi(code);
        if (group == 2 && value == "ENTITIES") inEntities = true;
        if (!inEntities) continue;
        if (group == 0) {
            entities.push_back({value, {}});
        } else if ((group >= 10 && group <= 31) && !entities.empty()) {
            entities.back().values[group] = std::stod(value);
        }
    }
    return entities;
}

TEST_F(SurveyScenariosTest, DxfDrawingBecomesATerrainWithTheDrawingsHeights)
{
    // The counts the import's own rules give (pinned by its command tests):
    // a line shorter than 0.1 m in plan gives its start point alone and no
    // constraint line; line ends at one position are one point; a POINT
    // within 0.1 m of a POINT kept before, or on a line's end, is dropped.
    const auto entities = DxfEntities(std::string(LV_SAMPLES_DIR) + "/data/Leica_Disto_S910.dxf");
    std::map<Key, double> heights;
    std::set<Key> vertices;
    std::vector<std::pair<double, double>> kept;
    long lines = 0, points = 0;
    for (const DxfEntity& e : entities) {
        auto v = [&e](int group) { return e.values.count(group) ? e.values.at(group) : 0.0; };
        if (e.kind == "LINE") {
            vertices.insert(KeyOf(v(10), v(20)));
            if (std::hypot(v(11) - v(10), v(21) - v(20)) < 0.1) continue;
            vertices.insert(KeyOf(v(11), v(21)));
            ++lines;
        } else if (e.kind == "POINT") {
            heights[KeyOf(v(10), v(20))] = v(30);
            bool near = false;
            for (const auto& [x, y] : kept) near = near || std::hypot(x - v(10), y - v(20)) < 0.1;
            if (!near) kept.push_back({v(10), v(20)});
        }
    }
    for (const auto& [x, y] : kept) points += vertices.count(KeyOf(x, y)) ? 0 : 1;
    ASSERT_EQ(heights.size(), 11u);
    EXPECT_EQ(lines, 4);

    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/dxf.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "),
              long(vertices.size()) + points);
    EXPECT_EQ(ReportNumber(outcome.out, "constraint lines (lines): "), lines);
    EXPECT_NE(outcome.out.find("LV_CONTOURLINES: 1"), std::string::npos) << outcome.out;

    // The terrain's lowest and highest vertex are points of the drawing.
    const textmatch::Pattern terrain(
        R"(terrain 1: \d+ vertices, (\d+) triangles, heights (\S+) to (\S+))");
    textmatch::Groups match;
    ASSERT_TRUE(terrain.Search(outcome.out, &match)) << outcome.out;
    for (const double z : {std::stod(match[2]), std::stod(match[3])}) {
        bool found = false;
        for (const auto& [at, height] : heights) found = found || std::fabs(height - z) < 0.0005;
        EXPECT_TRUE(found) << z;
    }
    // Of the three points asked, one lies inside the terrain's outline and
    // two on it: all three show the drawing's height there.
    std::map<Key, double> shown = Readouts(outcome.out);
    ExpectFileHeights(shown, heights, 3);
    ExpectWellFormedPlan(work / "out" / "dxf.svg", vertices.size() + points, std::stoul(match[1]));
}

TEST_F(SurveyScenariosTest, ShapefileBecomesATerrainWithTheShapesHeights)
{
    // The PointZ records: big-endian record headers, little-endian contents.
    std::ifstream shp(std::string(LV_SAMPLES_DIR) + "/data/point_zm.shp", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(shp)), {});
    auto le = [&bytes](size_t at) {
        double d = 0;
        std::memcpy(&d, bytes.data() + at, sizeof d);
        return d;
    };
    std::map<Key, double> file;
    for (size_t at = 100; at + 8 <= bytes.size();) {
        const size_t words = (size_t(uint8_t(bytes[at + 4])) << 24) |
                             (size_t(uint8_t(bytes[at + 5])) << 16) |
                             (size_t(uint8_t(bytes[at + 6])) << 8) | size_t(uint8_t(bytes[at + 7]));
        ASSERT_EQ(bytes[at + 8], 11);  // PointZ
        file[KeyOf(le(at + 12), le(at + 20))] = le(at + 28);
        at += 8 + 2 * words;
    }
    // 500 m apart at least: the import's 25 m thinning keeps them all.
    ASSERT_EQ(file.size(), 16u);

    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/shapefile.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("fault:"), std::string::npos);
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), long(file.size()));
    EXPECT_EQ(ReportNumber(outcome.out, "constraint lines (lines): "), 0);
    EXPECT_NE(outcome.out.find("terrain 1: 16 vertices"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("LV_CONTOURLINES: 1"), std::string::npos) << outcome.out;
    ExpectFileHeights(Readouts(outcome.out), file, 3);
    const textmatch::Pattern triangles(R"(terrain 1: \d+ vertices, (\d+) triangles)");
    textmatch::Groups match;
    ASSERT_TRUE(triangles.Search(outcome.out, &match));
    ExpectWellFormedPlan(work / "out" / "shapefile.svg", file.size(), std::stoul(match[1]));
}

// The bundled shapefile with damage of its own: record 9's length reaching
// record 11's start (with the index beside it, without, with every record
// numbered 0), and record 5 a 2D point. Each costs the damaged record alone,
// told with its count and record; the other 15 points are made.
TEST_F(SurveyScenariosTest, ADamagedRecordOfTheShapefileIsToldAndCostsItselfAlone)
{
    std::ifstream shp(std::string(LV_SAMPLES_DIR) + "/data/point_zm.shp", std::ios::binary);
    const std::string bundled((std::istreambuf_iterator<char>(shp)), {});
    constexpr size_t kRecord = 44;  // a PointZ record with its header
    ASSERT_EQ(bundled.size(), 100 + 16 * kRecord);
    const auto start = [](size_t record) { return 100 + (record - 1) * kRecord; };
    std::string falseLength = bundled;
    falseLength[start(9) + 7] = char((36 + kRecord) / 2);  // its content and record 10
    std::string unnumbered = falseLength;
    for (size_t r = 1; r <= 16; ++r) unnumbered.replace(start(r), 4, std::string(4, '\0'));
    std::string flat = bundled;
    flat[start(5) + 8] = 1;  // a Point, read as x and y with padding behind
    const std::string index = "C:\\Scenario\\data\\point_zm.shp: record ";
    const std::string overruns =
        "its length runs over whole records behind its shape: the record is damaged, the records "
        "behind are read";
    const struct {
        const char* name;
        const std::string& bytes;
        bool withIndex;
        std::string told;
    } cases[] = {
        {"a false length, without the index", falseLength, false, index + "9: " + overruns},
        {"a false length, with the index", falseLength, true,
         index + "9: its header does not match the index: the record is damaged"},
        {"a false length, records numbered 0", unnumbered, false, index + "9: " + overruns},
        {"a 2D point", flat, false,
         index + "5: a shape of another type than the one the file's header gives"},
    };
    fs::create_directories(work / "data");
    std::ofstream(work / "damaged.scenario")
        << "handover\nregister\ninitialize\nchoose lomvandor show-lomvandor-palette\n"
           "click main-palette input\nanswer shapefile-import click as-terrain\n"
           "file C:\\Scenario\\data\\point_zm.shp\nanswer shapefile-terrain-results click ok\n"
           "click input-palette shape-file-import\nreport\nrelease\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* extension : {"dbf", "CPG", "shx"})
            fs::copy_file(
                fs::path(LV_SAMPLES_DIR) / "data" / (std::string("point_zm.") + extension),
                work / "data" / (std::string("point_zm.") + extension),
                fs::copy_options::overwrite_existing);
        if (!c.withIndex) fs::remove(work / "data" / "point_zm.shx");
        std::ofstream(work / "data" / "point_zm.shp", std::ios::binary) << c.bytes;
        const Outcome outcome = hostprogram::Play(work, work / "damaged.scenario");
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), 15) << outcome.out;
        EXPECT_EQ(
            Count(outcome.out, "Shapes left out, damaged or cut off by the end of the file: 1"), 1u)
            << outcome.out;
        EXPECT_EQ(Count(outcome.out, "  report: " + c.told + "\n"), 1u) << outcome.out;
    }
}

// The start of the survey job, for scenarios of its own beside their file.
const char kImportPoints[] =
    "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
    "file C:\\Scenario\\points.txt\nanswer 32568 click 1\nanswer 32569 click 1\n";

// The user cancels the progress window while the rows are read: the import
// ends there, no results are shown and nothing is made. The phase may be
// named in quotes. Read to its end, the phase shows its last value.
TEST_F(SurveyScenariosTest, CancelWhileReadingMakesNothing)
{
    std::ofstream points(work / "points.txt");
    for (int i = 0; i < 3000; ++i) points << i << " " << 2 * i << " 1\n";
    points.close();
    for (const char* phase : {"Interpretation", "\"Interpretation... 3000\""}) {
        SCOPED_TRACE(phase);
        std::ofstream(work / "cancel.scenario")
            << "handover\nregister\ninitialize\nchoose 32501 1\nclick 32400 2\n"
               "file C:\\Scenario\\points.txt\nanswer 32568 click 1\n"
            << "cancel-progress 2048 " << phase << "\nclick 32401 1\nreport\n";
        const Outcome outcome = Play(work / "cancel.scenario");
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_NE(
            outcome.out.find("  progress: Interpretation... 3000 Points (2048 of 3000) cancelled\n"
                             "  report: Survey points: the reading was cancelled; nothing was "
                             "created.\n"),
            std::string::npos)
            << outcome.out;
        EXPECT_EQ(outcome.out.find("  progress: Filter"), std::string::npos) << outcome.out;
        EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), 0);
    }
    std::ofstream(work / "read.scenario") << kImportPoints << "click 32401 1\nreport\n";
    const Outcome read = Play(work / "read.scenario");
    ASSERT_EQ(read.status, 0) << read.out << read.err;
    EXPECT_NE(read.out.find("  progress: Interpretation... 3000 Points (3000 of 3000)\n"),
              std::string::npos)
        << read.out;
    EXPECT_EQ(ReportNumber(read.out, "survey points (hotspots): "), 3000);
}

// A file imported twice would double every point: the second import tells
// how many of its points stand where survey points stood already, in the
// alert and the report window; a file that shares some places counts those.
TEST_F(SurveyScenariosTest, AFileImportedTwiceTellsThePointsAreThereAlready)
{
    std::ofstream(work / "points.txt") << "0 0 1\n10 0 2\n10 10 3\n0 10 4\n";
    std::ofstream(work / "more.txt") << "10 10 3\n20 10 5\n0 10 7\n20 20 6\n5 5 1\n";
    const std::string again =
        "file C:\\Scenario\\points.txt\nanswer 32568 click 1\nanswer 32569 click 1\n"
        "click 32401 1\n";
    const std::string more =
        "file C:\\Scenario\\more.txt\nanswer 32568 click 1\nanswer 32569 click 1\n"
        "click 32401 1\n";
    std::ofstream(work / "twice.scenario") << kImportPoints << "click 32401 1\nreport\n"
                                           << again << "report\n"
                                           << more << "report\n";
    const Outcome outcome = Play(work / "twice.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::vector<std::string> reports = Reports(outcome.out);
    ASSERT_EQ(reports.size(), 3u) << outcome.out;
    // The first import meets an empty project and tells nothing; the
    // second finds all four, the third the two places it shares (their
    // heights do not matter).
    const std::string first = outcome.out.substr(0, outcome.out.find("Project report"));
    EXPECT_EQ(first.find("in the project already"), std::string::npos) << first;
    for (const char* told :
         {"4 of the 4 points were in the project already, at the same place: they now stand "
          "twice.",
          "2 of the 5 points were in the project already, at the same place: they now stand "
          "twice."}) {
        EXPECT_EQ(Count(outcome.out,
                        std::string("  alert \"\": ") + told + " / Undo takes the import back.\n"),
                  1u)
            << outcome.out;
        EXPECT_EQ(Count(outcome.out, std::string("  report: Survey points: ") + told + "\n"), 1u);
    }
    EXPECT_EQ(Count(outcome.out, "were in the project already"), 4u);
    EXPECT_EQ(ReportNumber(reports[2], "survey points (hotspots): "), 13);
}

// The DXF, shapefile and SOSI imports tell it as the text import does: the
// second import of one file finds every point it makes there already.
TEST_F(SurveyScenariosTest, EveryImportOfAFileTwiceTellsThePointsAreThereAlready)
{
    std::ofstream dxf(work / "points.dxf");
    dxf << "0\nSECTION\n2\nENTITIES\n";
    for (const char* at : {"1\n20\n2", "5\n20\n2", "5\n20\n7", "1\n20\n7"})
        dxf << "0\nPOINT\n8\nSURVEY\n10\n" << at << "\n30\n3\n";
    dxf << "0\nENDSEC\n0\nEOF\n";
    dxf.close();
    // One height curve of three points.
    std::ofstream(work / "curve.sos", std::ios::binary)
        << ".HODE\r\n..TEGNSETT UTF-8\r\n...ORIGO-N\xC3\x98 0 0\r\n...ENHET 0.01\r\n"
           ".KURVE 1:\r\n..OBJTYPE H\xC3\xB8ydekurve\r\n..H\xC3\x98YDE 105\r\n..N\xC3\x98\r\n"
           "100000 200000\r\n100000 201000\r\n101000 201000\r\n.SLUTT\r\n";
    const std::string start =
        "handover\nregister\ninitialize\nchoose lomvandor "
        "show-lomvandor-palette\nclick main-palette input\n";
    const struct {
        const char* name;
        std::string scenario;  // the import once, with a report after it
        long points;           // the file's points, each at a place of its own
    } imports[] = {
        {"dxf",
         "file C:\\Scenario\\points.dxf\nanswer dxf-import click read-every-layer click "
         "constraints-from-every-layer click ok\nanswer import-results click ok\nclick "
         "input-palette dxf-file-import\nreport\n",
         4},
        // The sample's 16 PointZ records (see the shapefile's own test).
        {"shapefile",
         "answer shapefile-import click as-terrain\nfile "
         "C:\\Scenario\\data\\point_zm.shp\nanswer shapefile-terrain-results click ok\nclick "
         "input-palette shape-file-import\nreport\n",
         16},
        {"sosi",
         "answer sosi-import click as-terrain\nfile C:\\Scenario\\curve.sos\nanswer "
         "sosi-terrain-types click import-all click line-all click ok\nanswer "
         "sosi-terrain-results click ok\nclick input-sosi-palette sosi-file-import\nreport\n",
         3},
    };
    fs::create_directories(work / "data");
    for (const char* extension : {"shp", "shx", "dbf", "CPG"})
        fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / (std::string("point_zm.") + extension),
                      work / "data" / (std::string("point_zm.") + extension),
                      fs::copy_options::overwrite_existing);
    for (const auto& c : imports) {
        SCOPED_TRACE(c.name);
        const fs::path scenario = work / (std::string(c.name) + ".scenario");
        std::ofstream(scenario) << (std::string(c.name) == "sosi" ? "host-version NOR\n" : "")
                                << start << c.scenario << c.scenario << "release\n";
        const Outcome outcome = hostprogram::Play(work, scenario);
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        const std::vector<std::string> reports = Reports(outcome.out);
        ASSERT_EQ(reports.size(), 2u) << outcome.out;
        EXPECT_EQ(ReportNumber(reports[0], "survey points (hotspots): "), c.points);
        EXPECT_EQ(ReportNumber(reports[1], "survey points (hotspots): "), 2 * c.points);
        const std::string first = outcome.out.substr(0, outcome.out.find("Project report"));
        EXPECT_EQ(first.find("in the project already"), std::string::npos) << first;
        const std::string told = std::to_string(c.points) + " of the " + std::to_string(c.points) +
                                 " points were in the project already, at the same place: they "
                                 "now stand twice.";
        EXPECT_EQ(Count(outcome.out, "  alert: " + told + " / Undo takes the import back.\n"), 1u)
            << outcome.out;
        EXPECT_EQ(Count(outcome.out, "  report: Survey points: " + told + "\n"), 1u);
    }
}

// Esc in the progress window of the outline's or the terrain's build stops
// it there: nothing is made, no undo step is left (the next undo takes back
// the step before, and an outline being replaced stays) and no "created"
// follows. The same steps without the cancel build.
// The shapefile's GIS import makes a new object part and looks its parts
// up: cancelled at the placed objects' settings, or undone, it takes back
// the part with its library entries, and the redo gives all of it back.
TEST_F(SurveyScenariosTest, ACancelledOrUndoneGisImportLeavesTheProjectAsItWas)
{
    for (const char* extension : {"shp", "dbf"})
        fs::copy_file(
            fs::path(LV_TEST_DATA_DIR) / "shp" / (std::string("polyline_zm.") + extension),
            work / (std::string("rivers.") + extension));
    const std::string click = "click input-palette shape-file-import\n";
    const std::string gis =
        "answer shapefile-import click as-gis-objects\nfile C:\\Scenario\\rivers.shp\n"
        "answer shapefile-gis-results click limited-import click results.12 click ok\n"
        "answer gis-object-selection mark fields 1 click ok\n"
        "answer gis-object-name type name Rivers click ok\n";
    std::ofstream(work / "undo.scenario")
        << "handover\nregister\ninitialize\nchoose lomvandor show-lomvandor-palette\n"
           "click main-palette input\nanswer shapefile-import click cancel\n"
        << click << "save C:\\Output\\never.lvproj\n"
        << gis << "answer-host object 6 GISS cancel\n"
        << click << "save C:\\Output\\cancelled.lvproj\n"
        << gis << "settings object object GISS ok\n"
        << click
        << "report\nsave C:\\Output\\done.lvproj\nundo\nsave C:\\Output\\undone.lvproj\n"
           "redo\nsave C:\\Output\\redone.lvproj\nrelease\n";
    const Outcome outcome = hostprogram::Play(work, work / "undo.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("    Rivers: 5\n"), std::string::npos) << outcome.out;
    hostprogram::ExpectUndoneAndRedone(work / "out");
}

TEST_F(SurveyScenariosTest, ACancelledOutlineOrTerrainMakesNothing)
{
    std::ofstream points(work / "points.txt");
    for (int i = 0; i < 6000; ++i)
        points << (i % 100) * 2 << " " << (i / 100) * 2 << " " << 100 + (i * 7) % 13 << "\n";
    points.close();
    const std::string import = std::string(kImportPoints) + "click 32401 1\n";
    const std::string rectangle =
        "answer outline-settings click rectangular-search click ok\npoint -1 -1\n"
        "polygon 199 119\nclick input-palette outline\n";
    // Drawn over an outline already there, which the user substitutes.
    const std::string corridor =
        "answer outline-settings click polygonal-search type corridor-width 4 click ok\n"
        "alert 2\npoint 0 0\npolygon 0 118 198 118 198 0 0 0\n";
    const std::string terrain = "click input-palette terrain\n";
    const std::string settings = "answer terrain-settings click ok\n";
    const char* const outlineCancelled =
        "report: Terrain outline: the build was cancelled; nothing was created.";
    const char* const terrainCancelled =
        "report: Terrain: the build was cancelled; nothing was created.";
    const struct {
        const char* name;
        std::string before;   // the steps before the one cancelled
        std::string cancel;   // queued before the step, with the user's cancel
        std::string answers;  // queued before the step when it is not cancelled
        std::string step;
        const char* message;
        const char* made;          // in the report when the step is not cancelled
        const char* cancelReport;  // after the cancelled step
        const char* undoneReport;  // after the undo that follows it
    } cases[] = {
        {"rectangle", import, "cancel-progress 2048\n", "", rectangle, outlineCancelled,
         "fills: 1\n", "survey points (hotspots): 6000,", "survey points (hotspots): 0\n"},
        {"corridor", import + rectangle, corridor + "cancel-progress 2048\n", corridor,
         "click input-palette outline\n", outlineCancelled, "fills: 1\n", "fills: 1\n",
         "fills: 0\n"},
        {"reading", import + rectangle, "cancel-progress 2048\n", settings, terrain,
         terrainCancelled, "terrains: 1\n", "fills: 1\n  terrains: 0\n", "fills: 0\n"},
        {"triangulation", import + rectangle, settings + "cancel-progress 0 Creation\n", settings,
         terrain, terrainCancelled, "terrains: 1\n", "fills: 1\n  terrains: 0\n", "fills: 0\n"},
    };
    const std::string head = "handover\nregister\ninitialize\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(work / "cancel.scenario")
            << head << c.before << c.cancel << c.step << "report\nundo\nreport\n";
        const Outcome cancelled = Play(work / "cancel.scenario");
        EXPECT_EQ(cancelled.status, 0) << cancelled.out << cancelled.err;
        EXPECT_EQ(Count(cancelled.out, c.message), 1u) << cancelled.out;
        EXPECT_EQ(cancelled.out.find("Terrain has been created!"), std::string::npos);
        EXPECT_NE(cancelled.out.find(") cancelled\n"), std::string::npos) << cancelled.out;
        const std::vector<std::string> reports = Reports(cancelled.out);
        EXPECT_EQ(reports.size(), 2u) << cancelled.out;
        if (reports.size() == 2) {
            EXPECT_NE(reports[0].find(c.cancelReport), std::string::npos) << reports[0];
            EXPECT_NE(reports[1].find(c.undoneReport), std::string::npos) << reports[1];
        }

        std::ofstream(work / "built.scenario")
            << head << c.before << c.answers << c.step << "report\n";
        const Outcome built = Play(work / "built.scenario");
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        EXPECT_EQ(built.out.find("the build was cancelled"), std::string::npos) << built.out;
        const std::vector<std::string> builtReports = Reports(built.out);
        ASSERT_EQ(builtReports.size(), 1u) << built.out;
        EXPECT_NE(builtReports[0].find(c.made), std::string::npos) << builtReports[0];
        EXPECT_EQ(Count(built.out, "Terrain has been created!"), c.step == terrain ? 1u : 0u);
    }
}

// Picking a survey point where the point tool asks for a new one shows it
// is there already; the user then cancels the input.
TEST_F(SurveyScenariosTest, PickingASurveyPointShowsItIsThereAlready)
{
    std::ofstream(work / "points.txt") << "1 2 3\n4 5 6\n7 1 2\n";
    std::ofstream(work / "pick.scenario")
        << kImportPoints
        << "click 32401 1\nanswer 32555 click 1\npick-element hotspot 2\ncancel-input\n"
           "click 32401 5\nreport\n";
    const Outcome outcome = Play(work / "pick.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("The point is already present in the position indicated."),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), 3);
}

// A second outline asks whether to keep the first; the user keeps it.
TEST_F(SurveyScenariosTest, AnAlertThatAsksIsAnswered)
{
    std::ofstream(work / "points.txt") << "0 0 1\n10 0 2\n10 10 3\n0 10 4\n";
    const std::string outline = "answer 32546 click 9 click 1\npoint -1 -1\npolygon 11 11\n";
    std::ofstream(work / "keep.scenario")
        << kImportPoints << "click 32401 1\n"
        << outline << "click 32401 7\nanswer 32546 click 1\nalert 1\nclick 32401 7\nreport\n";
    const Outcome outcome = Play(work / "keep.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("Do you want to keep it or substitute it? [Keep]"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("fills: 1\n"), std::string::npos) << outcome.out;

    // Unanswered, the alert stops the run at the line that showed it.
    std::ofstream(work / "unanswered.scenario")
        << kImportPoints << "click 32401 1\n"
        << outline << "click 32401 7\nanswer 32546 click 1\nclick 32401 7\n";
    const Outcome unanswered = Play(work / "unanswered.scenario");
    EXPECT_EQ(unanswered.status, 1);
    EXPECT_NE(unanswered.err.find("line 15:"), std::string::npos) << unanswered.err;
}

TEST_F(SurveyScenariosTest, TheXmlCheckCatchesBrokenDrawings)
{
    const struct {
        const char* text;
        bool good;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<svg a=\"1\"><g><line x1=\"1\"/></g></svg>\n", true},
        {"<svg><g></svg></g>", false},
        {"<svg><text>a & b</text></svg>", false},
        {"<svg a=1/>", false},
        {"<svg a=\"1\" a=\"2\"/>", false},
        {"<svg/><svg/>", false},
        {"<svg><g>", false},
    };
    for (const auto& c : cases) {
        std::string root, problem;
        EXPECT_EQ(WellFormedXml(c.text, &root, &problem), c.good) << c.text;
    }
}

// Selected, a survey point shows the height the file gave it (read here from
// the file's own line), not the hotspot's own height, which stays 0.
TEST_F(SurveyScenariosTest, ASelectedSurveyPointShowsItsSurveyedHeight)
{
    fs::create_directories(work / "data");
    fs::copy(std::string(LV_SAMPLES_DIR) + "/data/data.txt", work / "data" / "data.txt");
    std::string height;
    std::istringstream file(ReadAll(work / "data" / "data.txt"));
    for (std::string line; std::getline(file, line);)
        if (line.rfind("441110 3750690 ", 0) == 0) height = line.substr(15);
    ASSERT_EQ(height, "123");
    std::ofstream(work / "select.scenario")
        << "handover\nregister\ninitialize\nchoose lomvandor show-lomvandor-palette\n"
           "click main-palette input\nfile C:\\Scenario\\data\\data.txt\n"
           "answer text-import click ok\nanswer import-results click ok\n"
           "click input-palette txt-file-import\nselect hotspot 131\nrelease\n";
    const Outcome outcome = Play(work / "select.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("Selected 1 element\n  hotspot 131 at 441110.000 3750690.000 "
                               "height 123.000\n"),
              std::string::npos)
        << outcome.out;
}

TEST_F(SurveyScenariosTest, ASavedTerrainOpensWithTheSameContents)
{
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/saved-terrain.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::vector<std::string> reports = Reports(outcome.out);
    ASSERT_EQ(reports.size(), 3u) << outcome.out;
    EXPECT_NE(reports[0].find("terrain 1: 2031 vertices"), std::string::npos) << reports[0];
    // Closed, the project is empty; opened again, it holds what it held.
    EXPECT_EQ(reports[1],
              "  survey points (hotspots): 0\n  constraint lines (lines): 0, polylines: 0, "
              "fills: 0\n  terrains: 0\n  objects: 0\n");
    EXPECT_EQ(reports[2], reports[0]);
    // The save tells what it kept of the add-on's: every element (2152 points,
    // the outline's fill, the terrain) with its tag, and no project data, as
    // there is no import offset.
    EXPECT_NE(outcome.out.find("  saved 2154 elements, 2154 with the add-on's tags\n"
                               "  no add-on project data"),
              std::string::npos)
        << outcome.out;
    ExpectWellFormedPlan(work / "out" / "hugo-site.svg", 2152, 3989);
    // The add-on reads the same height off the terrain before the save and
    // after the open.
    const std::string readout =
        "cursor at 380.000 270.000, palette shows 32400:10 \"380.00\" 32400:12 \"270.00\" "
        "32400:14 \"1695.00\"";
    EXPECT_EQ(Count(outcome.out, readout), 2u) << outcome.out;

    // Opened, with a height read off the palette, the project has no step
    // to undo: the readout's probe came and went within its command.
    fs::create_directory(work / "data");
    fs::copy_file(std::string(LV_SAMPLES_DIR) + "/data/hugo_site.asc",
                  work / "data" / "hugo_site.asc");
    std::ifstream bundled(std::string(LV_SAMPLES_DIR) + "/saved-terrain.scenario");
    std::ofstream undoing(work / "undo.scenario");
    int lines = 0;
    for (std::string line; std::getline(bundled, line);) {
        if (line == "release") {
            undoing << "undo\n";
            ++lines;
            break;
        }
        undoing << line << "\n";
        ++lines;
    }
    undoing.close();
    const Outcome undone = Play(work / "undo.scenario");
    EXPECT_EQ(undone.status, 1) << undone.out;
    EXPECT_NE(undone.err.find("line " + std::to_string(lines) + ": undo finds nothing to do"),
              std::string::npos)
        << undone.err;

    // A new run of the host opens the saved project with the same contents.
    std::ofstream(work / "reopen.scenario")
        << "handover\nregister\ninitialize\nopen C:\\Output\\hugo-site.lvproj\nreport\nrelease\n";
    const Outcome reopened = Play(work / "reopen.scenario");
    ASSERT_EQ(reopened.status, 0) << reopened.out << reopened.err;
    EXPECT_EQ(Reports(reopened.out), std::vector<std::string>{reports[0]});

    // A damaged copy is refused with the reason, and the run stops there.
    std::string bytes = ReadAll(work / "out" / "hugo-site.lvproj");
    bytes.resize(bytes.size() / 3);
    std::ofstream(work / "out" / "cut.lvproj", std::ios::binary) << bytes;
    std::ofstream(work / "cut.scenario")
        << "handover\nregister\ninitialize\nopen C:\\Output\\cut.lvproj\nrelease\n";
    const Outcome cut = Play(work / "cut.scenario");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(
        cut.err.find("line 4: cannot open C:\\Output\\cut.lvproj: it is damaged or cut short"),
        std::string::npos)
        << cut.err;
}

TEST_F(SurveyScenariosTest, APlanThatDoesNotFitLeavesNoPartOfAFile)
{
    fileSizeLimit = 64 * 1024;
    const Outcome outcome = Play(std::string(LV_SAMPLES_DIR) + "/grid.scenario");
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.err.find("cannot write the plan to \"C:\\Output\\grid.svg\""),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::is_empty(work / "out"));
}

// A survey of 100,000 points on a grid of 2.5 m by 4 m over a kilometre: the
// plan draws every point, yet the dots leave at least half of the terrain's
// bands in sight (the area they cover is counted on a raster of the drawing
// at a quarter of a unit), and the legend says what the dots are.
TEST_F(SurveyScenariosTest, AHundredThousandSurveyPointsLeaveTheTerrainInSight)
{
    {
        std::ofstream points(work / "dense.txt");
        for (int i = 0; i < 100000; ++i) {
            const double x = (i % 400) * 2.5, y = (i / 400) * 4.0;
            points << x << " " << y << " " << 100 + 20 * std::sin(x / 90) + 15 * std::cos(y / 70)
                   << "\n";
        }
    }
    const fs::path scenario = work / "dense.scenario";
    std::ofstream(scenario)
        << "handover\nregister\ninitialize\nchoose lomvandor show-lomvandor-palette\n"
           "click main-palette input\nfile C:\\Scenario\\dense.txt\n"
           "answer text-import click ok\nanswer import-results click ok\n"
           "click input-palette txt-file-import\n"
           "answer outline-settings click rectangular-search click ok\n"
           "point -10 -10\npolygon 1010 1010\nclick input-palette outline\n"
           "answer terrain-settings click ok\nclick input-palette terrain\n"
           "plan C:\\Output\\dense.svg\n";
    const Outcome outcome = hostprogram::Play(work, scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const std::string svg = ReadAll(work / "out" / "dense.svg");
    EXPECT_NE(svg.find("class=\"band\""), std::string::npos);
    EXPECT_NE(svg.find(">all 100000 survey points</text>"), std::string::npos);

    const size_t first = svg.find("<path class=\"survey-points\"");
    ASSERT_NE(first, std::string::npos);
    const std::string head = svg.substr(first, svg.find(" d=\"", first) - first);
    const auto width = planreading::Found(head, R"re(stroke-width="([0-9.]+)")re");
    ASSERT_EQ(width.size(), 1u);
    const double r = std::stod(width[0][1]) / 2;
    const auto frame =
        planreading::Found(svg, R"re(<svg [^>]*width="([0-9.]+)" height="([0-9.]+)")re");
    ASSERT_EQ(frame.size(), 1u);
    // The plan beside its legend (from its first entry's left) and above the
    // scale band.
    const auto legend =
        planreading::Found(svg, R"re(<g id="legend"[^>]*>\s*<text x="([0-9.]+)")re");
    ASSERT_EQ(legend.size(), 1u);
    const double step = 0.25, planWidth = std::stod(legend[0][1]) - 10;
    const double planHeight = std::stod(frame[0][2]) - 70;
    const size_t columns = size_t(planWidth / step), rows = size_t(planHeight / step);
    std::vector<bool> covered(columns * rows, false);
    // The dots come in paths of their own, each of the same look and a size
    // far below the 10 MB a common XML reader takes in one attribute, so that
    // ten times the points still open; every point is drawn once.
    size_t dots = 0;
    std::set<std::string> places;
    for (size_t path = first; path != std::string::npos;
         path = svg.find("<path class=\"survey-points\"", path + 1)) {
        EXPECT_EQ(svg.substr(path, head.size()), head);
        const size_t data = svg.find(" d=\"", path) + 4;
        const std::string d = svg.substr(data, svg.find('"', data) - data);
        EXPECT_LT(d.size(), 256u * 1024u);
        for (size_t at = d.find('M'); at != std::string::npos; at = d.find('M', at + 1)) {
            const double x = std::strtod(d.c_str() + at + 1, nullptr);
            const double y = std::strtod(d.c_str() + d.find(',', at) + 1, nullptr);
            ++dots;
            places.insert(d.substr(at, d.find('h', at) - at));
            for (double py = std::floor((y - r) / step); py * step <= y + r; ++py)
                for (double px = std::floor((x - r) / step); px * step <= x + r; ++px) {
                    const double cx = (px + 0.5) * step, cy = (py + 0.5) * step;
                    if (px < 0 || py < 0 || size_t(px) >= columns || size_t(py) >= rows) continue;
                    if (std::hypot(cx - x, cy - y) <= r)
                        covered[size_t(py) * columns + size_t(px)] = true;
                }
        }
    }
    EXPECT_EQ(places.size(), 100000u);
    EXPECT_EQ(dots, 100000u);
    const double share =
        double(std::count(covered.begin(), covered.end(), true)) / double(covered.size());
    EXPECT_LT(share, 0.5) << "the survey points cover " << share << " of the plan";
}

// Data update with none of the add-on's objects selected asks first whether
// to update every terrain: the prompt must be answered before the click, as
// the README tells; answered, the run goes on.
TEST_F(SurveyScenariosTest, DataUpdateWithNothingSelectedAsksAPromptThatMustBeAnswered)
{
    std::string terrain;
    {
        std::ifstream in(std::string(LV_SAMPLES_DIR) + "/survey.scenario");
        for (std::string line; std::getline(in, line) && line.rfind("plan ", 0) != 0;)
            terrain += line + "\n";
    }
    fs::copy(fs::path(LV_SAMPLES_DIR) / "data", work / "data", fs::copy_options::recursive);
    const fs::path unanswered = work / "unanswered.scenario";
    std::ofstream(unanswered) << terrain << "deselect\nclick main-palette data-update\n";
    const Outcome stopped = hostprogram::Play(work, unanswered);
    EXPECT_EQ(stopped.status, 1) << stopped.out << stopped.err;
    EXPECT_NE(stopped.out.find("fault: dialog update-prompt was opened unexpectedly"),
              std::string::npos)
        << stopped.out;
    const fs::path answered = work / "answered.scenario";
    std::ofstream(answered) << terrain
                            << "deselect\nanswer update-prompt click yes\n"
                               "click main-palette data-update\nreport\n";
    const Outcome updated = hostprogram::Play(work, answered);
    EXPECT_EQ(updated.status, 0) << updated.out << updated.err;
    EXPECT_NE(updated.out.find("Click main-palette data-update\nProject report"), std::string::npos)
        << updated.out;
}

TEST_F(SurveyScenariosTest, AShapefileInCapitalsFindsItsTableInCapitals)
{
    // As a Windows host's users have them: names in capitals, and the add-on
    // asking for the table as "POINT_ZM.dbf".
    fs::create_directory(work / "data");
    for (const char* extension : {"shp", "shx", "dbf", "CPG"}) {
        std::string upper = extension;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        fs::copy_file(std::string(LV_SAMPLES_DIR) + "/data/point_zm." + extension,
                      work / "data" / ("POINT_ZM." + upper));
    }
    std::ifstream bundled(std::string(LV_SAMPLES_DIR) + "/shapefile.scenario");
    std::ofstream capitals(work / "capitals.scenario");
    for (std::string line; std::getline(bundled, line);)
        capitals << (line == "file C:\\Scenario\\data\\point_zm.shp"
                         ? "file C:\\Scenario\\data\\POINT_ZM.SHP"
                         : line)
                 << "\n";
    capitals.close();
    const Outcome outcome = Play(work / "capitals.scenario");
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("alert \"Error\""), std::string::npos) << outcome.out;
    EXPECT_EQ(ReportNumber(outcome.out, "survey points (hotspots): "), 16);
}

}  // namespace

}  // namespace LV_TEST_UNIT
