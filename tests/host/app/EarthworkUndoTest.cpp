// Undo and redo of each earthwork kind played by the host program against the
// real module: every earthwork grades the terrain and has its contour lines
// placed anew, and undoing it must give back the plan as it was before, byte
// for byte, contour lines included; redo gives back the plan with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

// The survey job's terrain with its contour lines every 5 m, the
// earthmoving palette open.
const std::string kTerrain =
    std::string(surveyterrain::kLines) + "click main-palette earthmoving\n";

struct Kind {
    const char* name;
    const char* lines;  // with the earthmoving palette open
};

// Each kind apart from the others, so that each changes the contour lines.
const Kind kKinds[] = {
    {"plateau", R"(click earthmoving-palette hatch
draw 441500 3751000 441700 3751000 441700 3751150 441500 3751150
shift-click mesh 1
answer plateau-settings type level 150 type id YARD click ok
click earthmoving-palette plateau
)"},
    {"road", R"(click earthmoving-palette polygon
draw 440900 3750500 441200 3750560 441450 3750800
shift-click mesh 1
answer road-settings type width 8 click road-centred type id ROAD click ok
click earthmoving-palette road
)"},
    {"railway", R"(click earthmoving-palette polygon
draw 440950 3750300 441300 3750250
shift-click mesh 1
answer railway-settings type width 4 click railway-centred click second-track type id LINE click ok
click earthmoving-palette railway
)"},
    {"ditch", R"(click earthmoving-palette polygon
draw 441000 3750900 441300 3750950
shift-click mesh 1
answer ditch-settings type id DRAIN click ok
click earthmoving-palette ditch
)"},
    {"curb", R"(click earthmoving-palette polygon
draw 441500 3750400 441600 3750450 441700 3750420
shift-click mesh 1
answer curb-settings type height 0.15 click ok
point 441540 3750440
click earthmoving-palette curb
)"},
    {"sidewalk", R"(click earthmoving-palette polygon
draw 441550 3750650 441750 3750700
shift-click mesh 1
answer sidewalk-settings type width 2 type id WALK click ok
point 441650 3750640
click earthmoving-palette sidewalk
)"},
};

// The undo steps of the kinds: each kind's drawn line or outline one, the
// curb and the ditch one each, every other kind two (its own and its contour
// lines placed anew).
constexpr int kSteps = 16;

class EarthworkUndoTest : public hostprogram::ScenarioTest {
protected:
    EarthworkUndoTest() : ScenarioTest("lvhost-earthwork-undo") {}
};

TEST_F(EarthworkUndoTest, UndoAndRedoOfEachKindGiveThePlansBackByteForByte)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    // A plan before each kind's settings (its line or outline drawn) and one
    // after its button; then one after every single undo and redo.
    std::string text = kTerrain;
    const size_t kinds = std::size(kKinds);
    for (size_t k = 0; k < kinds; ++k) {
        std::string lines = kKinds[k].lines;
        const size_t button = lines.find("answer ");
        text += lines.substr(0, button) + "plan C:\\Output\\before-" + std::to_string(k) +
                ".svg\n" + lines.substr(button) + "plan C:\\Output\\after-" + std::to_string(k) +
                ".svg\n";
    }
    for (int i = 1; i <= kSteps; ++i)
        text += "undo\nplan C:\\Output\\undone-" + std::to_string(i) + ".svg\n";
    for (int i = 1; i <= kSteps; ++i)
        text += "redo\nplan C:\\Output\\redone-" + std::to_string(i) + ".svg\n";
    text += "release\n";
    const fs::path scenario = work / "undo.scenario";
    std::ofstream(scenario) << text;
    const Outcome outcome = hostprogram::Play(work, scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t placing = outcome.out.find("before-0.svg");
    ASSERT_NE(placing, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("alert:", placing), std::string::npos) << outcome.out;

    const auto plan = [this](const std::string& name) {
        return ReadAll(work / "out" / (name + ".svg"));
    };
    std::vector<std::string> before, after;
    for (size_t k = 0; k < kinds; ++k) {
        before.push_back(plan("before-" + std::to_string(k)));
        after.push_back(plan("after-" + std::to_string(k)));
        ASSERT_FALSE(before.back().empty() || after.back().empty()) << kKinds[k].name;
        // Each kind changed the plan: its contour lines follow it.
        EXPECT_NE(before[k], after[k]) << kKinds[k].name;
    }
    // Undoing passes through the plan before each kind, last kind first;
    // the plans between are a kind's own steps and its drawing's. Redo passes
    // through them again, first kind first, then the plan after the last.
    size_t met = 0;
    for (int i = 1; i <= kSteps && met < kinds; ++i)
        if (plan("undone-" + std::to_string(i)) == before[kinds - 1 - met]) ++met;
    EXPECT_EQ(met, kinds) << "the plan before " << kKinds[kinds - 1 - std::min(met, kinds - 1)].name
                          << " never came back";
    met = 0;
    for (int i = 1; i <= kSteps && met < kinds; ++i)
        if (plan("redone-" + std::to_string(i)) ==
            (met + 1 < kinds ? before[met + 1] : after.back()))
            ++met;
    EXPECT_EQ(met, kinds) << "the plan after " << kKinds[std::min(met, kinds - 1)].name
                          << " never came back";
    // The last undo takes back the first kind's drawing.
    EXPECT_EQ(plan("undone-" + std::to_string(kSteps - 1)), before[0]);
    EXPECT_EQ(plan("redone-" + std::to_string(kSteps)), after[kinds - 1]);
}

// The contour lines are placed anew by the tools and Data update only: after
// an earthwork is moved or deleted the report says they are stale, until
// they are placed anew.
TEST_F(EarthworkUndoTest, TheReportMarksTheContourLinesStaleAfterAMoveOrADelete)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    const std::string text = kTerrain + kKinds[0].lines +
                             "report\nselect object 3\ndrag 20 0\nreport\nselect object 3\n"
                             "click main-palette data-update\nreport\nselect object 3\ndelete\n"
                             "report\nrelease\n";
    const fs::path scenario = work / "stale.scenario";
    std::ofstream(scenario) << text;
    const Outcome outcome = hostprogram::Play(work, scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    std::vector<bool> stale;
    for (size_t at = outcome.out.find("Project report"); at != std::string::npos;
         at = outcome.out.find("Project report", at + 1)) {
        const size_t end = outcome.out.find("Project report", at + 1);
        stale.push_back(outcome.out.substr(at, end - at).find("  contour lines (stale: ") !=
                        std::string::npos);
    }
    EXPECT_EQ(stale, (std::vector<bool>{false, true, false, true})) << outcome.out;
    EXPECT_NE(outcome.out.find("LV_PLATEAU: 3"), std::string::npos) << outcome.out;
}

// Whether the report calls the contour lines stale is told from what the
// terrain's model and the saved one were made from where that tells it: it
// must give what comparing every vertex gives (--stale-by-vertices, kept as
// the reference) where the two could part: a settings edit that leaves the
// surface as it was (a road renamed; a cut slope of a plateau all in fill, or
// a fill slope of one all in cut, changed: the body changes, the surface
// does not) and one that changes it, undo back to the placed state and redo,
// a move, and a project saved and opened again (nothing is known then of
// what the saved model was made from).
TEST_F(EarthworkUndoTest, TheContourLinesAreStaleWhereComparingEveryVertexSaysSo)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    const std::string road = "select object 3\nanswer road-settings type id ";
    const std::string plateau = "select object 3\nanswer plateau-settings type ";
    const std::string plateauButton = " click ok\nclick earthmoving-palette plateau\nreport\n";
    const std::string reopen = "choose lomvandor show-lomvandor-palette\nreport\n";
    const struct {
        std::string lines;
        std::vector<bool> stale;  // report by report
    } cases[] = {
        {std::string(kKinds[1].lines) + "report\n" + road +
             "\"RING ROAD\" click ok\nclick earthmoving-palette road\nreport\n" + road +
             "\"RING ROAD\" type left-cut-angle 30 click ok\nclick earthmoving-palette road\n"
             "report\nundo\nreport\nundo\nreport\nredo\nredo\nreport\n"
             "select object 3\ndrag 20 0\nreport\nsave C:\\Output\\moved.lvproj\nclose\n"
             "open C:\\Output\\moved.lvproj\n" +
             reopen +
             "select object 3\nclick main-palette data-update\nreport\nundo\nreport\nredo\n"
             "save C:\\Output\\updated.lvproj\nclose\nopen C:\\Output\\updated.lvproj\n" +
             reopen,
         {false, false, true, false, false, true, true, true, false, true, false}},
        {std::string("click earthmoving-palette hatch\n"
                     "draw 441500 3751000 441700 3751000 441700 3751150 441500 3751150\n"
                     "shift-click mesh 1\n"
                     "answer plateau-settings type level 300 type id HIGH click ok\n"
                     "click earthmoving-palette plateau\n") +
             plateau + "cut-angle 30" + plateauButton + plateau + "fill-angle 30" +
             plateauButton + "undo\nreport\n" + plateau + "level 60" + plateauButton +
             "select object 3\nclick main-palette data-update\nreport\n"
             "click main-palette earthmoving\n" +
             plateau + "fill-angle 10" + plateauButton + plateau + "cut-angle 80" +
             plateauButton,
         {false, true, false, true, false, false, true}},
    };
    const auto staleOf = [](const std::string& out) {
        std::vector<bool> stale;
        for (size_t at = out.find("Project report"); at != std::string::npos;
             at = out.find("Project report", at + 1)) {
            const size_t end = out.find("Project report", at + 1);
            stale.push_back(out.substr(at, end - at).find("  contour lines (stale: ") !=
                            std::string::npos);
        }
        return stale;
    };
    for (const auto& c : cases) {
        const fs::path scenario = work / "stale.scenario";
        std::ofstream(scenario) << kTerrain << c.lines << "release\n";
        const Outcome outcome = hostprogram::Play(work, scenario);
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        EXPECT_EQ(staleOf(outcome.out), c.stale) << outcome.out;
        const Outcome reference = hostprogram::Play(work, scenario, {"--stale-by-vertices"});
        ASSERT_EQ(reference.status, 0) << reference.out << reference.err;
        EXPECT_EQ(staleOf(reference.out), c.stale) << reference.out;
        EXPECT_EQ(outcome.out, reference.out);
    }
}

// The stored volumes are stale once an earthwork moved since they were
// computed, and fresh again once the move is undone: the report tells it
// from what was measured, and says so the same way after a calculation of
// the terrain as it stands.
TEST_F(EarthworkUndoTest, TheReportMarksTheVolumesStaleAfterAMoveUntilItIsUndone)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    const std::string calculate =
        "deselect\nclick main-palette parameters\nclick calculation-palette calculate\n";
    const std::string text = kTerrain + kKinds[0].lines + calculate +
                             "report\nselect object 3\ndrag 20 0\nreport\nundo\nreport\n"
                             "redo\nreport\ndeselect\nclick calculation-palette calculate\n"
                             "report\nrelease\n";
    const fs::path scenario = work / "stale-volumes.scenario";
    std::ofstream(scenario) << text;
    const Outcome outcome = hostprogram::Play(work, scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    std::vector<std::string> tables;
    for (size_t at = outcome.out.find("  volumes"); at != std::string::npos;
         at = outcome.out.find("  volumes", at + 1))
        tables.push_back(outcome.out.substr(at, outcome.out.find(" m3\n", at) - at));
    ASSERT_EQ(tables.size(), 5u) << outcome.out;
    const std::string stale = "  volumes (stale: the terrain or its earthworks changed since):";
    const auto heading = [](const std::string& table) { return table.substr(0, table.find('\n')); };
    EXPECT_EQ(heading(tables[0]), "  volumes:");
    EXPECT_EQ(heading(tables[1]), stale);
    EXPECT_EQ(heading(tables[2]), "  volumes:");
    EXPECT_EQ(heading(tables[3]), stale);
    EXPECT_EQ(heading(tables[4]), "  volumes:");
    // The table stays the one computed until the calculation is made again,
    // on the moved yard.
    EXPECT_EQ(tables[1], stale + tables[0].substr(heading(tables[0]).size()));
    EXPECT_NE(tables[4], tables[0]);
}

// The survey job's four commands (the import, the outline, the terrain and
// its contour lines) leave one step each, all named as the host names every
// step of an add-on: four undos take the project back to empty, a fifth
// finds nothing to do.
TEST_F(EarthworkUndoTest, EachCommandOfTheSurveyJobLeavesOneStep)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    const fs::path scenario = work / "steps.scenario";
    std::ofstream(scenario) << surveyterrain::kLines << "undo\nundo\nundo\nundo\nreport\nundo\n";
    const Outcome outcome = hostprogram::Play(work, scenario);
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    const size_t undone = outcome.out.find("Undo ");
    ASSERT_NE(undone, std::string::npos) << outcome.out;
    const std::string steps = "Undo \"External command\"\n";
    EXPECT_EQ(outcome.out.substr(undone, 4 * steps.size() + 15),
              steps + steps + steps + steps + "Project report\n");
    for (const char* empty : {"survey points (hotspots): 0\n", "terrains: 0\n", "objects: 0\n"})
        EXPECT_NE(outcome.out.find(empty, undone), std::string::npos) << empty;
    EXPECT_NE(outcome.err.find("undo finds nothing to do"), std::string::npos) << outcome.err;
}

}  // namespace

}  // namespace LV_TEST_UNIT
