// Every bundled scenario's project saved at its end and opened in a new run
// of the host program: the plan, the report of the floor plan and of each
// view, and the saved file come back as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.h"

namespace LV_TEST_UNIT {

namespace {

using namespace hostprogram;

// The lines of text, each without its line end.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool StartsWith(const std::string& line, const std::string& word)
{
    return line.rfind(word, 0) == 0;
}

// The "Project report" blocks of a transcript, in order.
std::vector<std::string> Reports(const std::string& out)
{
    std::vector<std::string> reports;
    bool in = false;
    for (const std::string& line : Lines(out)) {
        if (line == "Project report") {
            reports.emplace_back();
            in = true;
        } else if (in && !StartsWith(line, "  ")) {
            in = false;
        }
        if (in) reports.back() += line + "\n";
    }
    return reports;
}

// The lines of a report that give volumes.
std::string VolumeRows(const std::string& report)
{
    std::string rows;
    for (const std::string& line : Lines(report))
        if (line.find(" m3") != std::string::npos) rows += line + "\n";
    return rows;
}

// A bundled scenario and the two runs made of it: the scenario with the
// project saved at its end, and a new run that opens that project.
struct Reopened {
    std::string name;
    fs::path work;
    std::string first;   // the first run's lines after the scenario's own
    std::string second;  // the second run's whole scenario
    size_t reports = 0;  // the reports each of them prints
    bool computed = false;
    // Whether the add-on runs when the first run saves: the second run's
    // does, and what it loads goes into the file with the project.
    bool running = false;
};

// What both runs do at the end: the floor plan's report and plan, each
// view's report, the project saved as NAME-RUN.lvproj.
std::string Look(const std::string& name, int run, bool worksheet, int sections, size_t* reports)
{
    const bool views = worksheet || sections > 0;
    const std::string file = "C:\\Output\\" + name + "-" + std::to_string(run);
    std::string lines = std::string(views ? "window 1\n" : "") + "report\nplan " + file + ".svg\n";
    *reports = 1;
    if (worksheet) lines += "window 12\nreport\n", ++*reports;
    for (int k = 1; k <= sections; ++k)
        lines += "window 2 " + std::to_string(k) + "\nreport\n", ++*reports;
    return lines + "save " + file + ".lvproj\n";
}

Reopened Prepare(const fs::path& root, const std::string& name)
{
    Reopened r{name, root / name};
    fs::create_directories(r.work);
    fs::create_directory_symlink(fs::path(LV_SAMPLES_DIR) / "data", r.work / "data");
    const std::vector<std::string> lines =
        Lines(ReadAll(fs::path(LV_SAMPLES_DIR) / (name + ".scenario")));
    bool worksheet = false;
    int sections = 0;
    std::string start;           // the host's version and the language the add-on reads
    size_t last = lines.size();  // the last line that does something
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == '#') continue;
        last = i;
        worksheet = worksheet || StartsWith(line, "window 12");
        sections += StartsWith(line, "section ") ? 1 : 0;
        if (StartsWith(line, "host-version ") || StartsWith(line, "language "))
            start += line + "\n";
    }
    const bool released = last < lines.size() && lines[last] == "release";
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == "initialize" || (lines[i] == "release" && !(released && i == last)))
            r.running = lines[i] == "initialize";
    std::string first;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!(released && i == last)) first += lines[i] + "\n";
    const std::string look1 = Look(name, 1, worksheet, sections, &r.reports);
    first += look1 + "release\n";
    r.first = look1;
    std::ofstream(r.work / "first.scenario") << first;

    std::string second = start + "handover\nregister\ninitialize\nopen C:\\Output\\" + name +
                         "-1.lvproj\n" + Look(name, 2, worksheet, sections, &r.reports);
    // The railway's earthworks measured anew in the opened project.
    r.computed = name == "railway";
    if (r.computed)
        second +=
            "choose lomvandor show-lomvandor-palette\nclick main-palette parameters\n"
            "click calculation-palette calculate\nreport\n";
    r.second = second + "release\n";
    std::ofstream(r.work / "second.scenario") << r.second;
    return r;
}

class SavedProjectsTest : public ScenarioTest {
protected:
    SavedProjectsTest() : ScenarioTest("saved-projects-test") {}
};

TEST_F(SavedProjectsTest, EveryBundledProjectComesBackWholeInANewRun)
{
    // The slowest first, so that the runs end close together.
    std::vector<std::string> names = {"road-edit", "railway", "road", "plateau"};
    for (const auto& entry : fs::directory_iterator(LV_SAMPLES_DIR)) {
        const std::string name = entry.path().stem().string();
        if (entry.path().extension() == ".scenario" &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }

    std::vector<Reopened> runs;
    for (const std::string& name : names) runs.push_back(Prepare(work, name));
    std::map<size_t, Outcome> firsts;
    std::map<size_t, Outcome> seconds;
    // Three runs at a time; a project's second run follows its first.
    std::deque<std::pair<size_t, int>> waiting;
    for (size_t i = 0; i < runs.size(); ++i) waiting.push_back({i, 1});
    std::map<pid_t, std::pair<size_t, int>> running;
    while (!waiting.empty() || !running.empty()) {
        while (!waiting.empty() && running.size() < 3) {
            const auto [i, run] = waiting.front();
            waiting.pop_front();
            const fs::path scenario =
                runs[i].work / (run == 1 ? "first.scenario" : "second.scenario");
            running[Start(runs[i].work, scenario).child] = {i, run};
        }
        int wait = 0;
        const pid_t ended = waitpid(-1, &wait, 0);
        ASSERT_GT(ended, 0);
        const auto [i, run] = running.at(ended);
        running.erase(ended);
        if (run == 1) {
            firsts[i] = Finished(runs[i].work, wait);
            if (firsts[i].status == 0) waiting.push_front({i, 2});
        } else {
            seconds[i] = Finished(runs[i].work, wait);
        }
    }

    for (size_t i = 0; i < runs.size(); ++i) {
        const Reopened& r = runs[i];
        SCOPED_TRACE(r.name);
        const Outcome& first = firsts[i];
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_TRUE(seconds.count(i));
        const Outcome& second = seconds[i];
        ASSERT_EQ(second.status, 0) << second.err << "\n" << r.second;
        EXPECT_EQ(second.out.find("fault:"), std::string::npos) << second.out;

        const std::vector<std::string> before = Reports(first.out);
        const std::vector<std::string> after = Reports(second.out);
        ASSERT_GE(before.size(), r.reports);
        ASSERT_GE(after.size(), r.reports);
        for (size_t k = 0; k < r.reports; ++k)
            EXPECT_EQ(after[k], before[before.size() - r.reports + k]) << "report " << k + 1;

        const fs::path out = r.work / "out";
        const std::string plan = ReadAll(out / (r.name + "-1.svg"));
        EXPECT_FALSE(plan.empty());
        EXPECT_TRUE(ReadAll(out / (r.name + "-2.svg")) == plan) << "the plans differ";
        // Saved again, the opened project gives the same file.
        const std::string saved = ReadAll(out / (r.name + "-1.lvproj"));
        EXPECT_FALSE(saved.empty());
        if (r.running)
            EXPECT_TRUE(ReadAll(out / (r.name + "-2.lvproj")) == saved) << "the saved files differ";

        if (r.computed) {
            ASSERT_EQ(after.size(), r.reports + 1);
            const std::string rows = VolumeRows(before.back());
            EXPECT_NE(rows.find("CHANNEL on TERRAIN: fill 0.000 m3, cut 2299.779 m3"),
                      std::string::npos)
                << rows;
            EXPECT_EQ(VolumeRows(after.back()), rows);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
