// Data update and the settings edit of each earthwork that measures its
// ground on a copy of the terrain, played by the host program with each kind
// of object that may stand on the same terrain: beside any of them the
// earthwork must come out as it does alone, and the object beside must stay
// as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "PlanReading.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

struct Earthwork {
    const char* name;
    const char* group;   // its group in the plan
    const char* button;  // of the earthmoving palette
    const char* lines;   // laid with no sub-palette open
    const char* edit;    // with the result object selected and the palette open
};

// All laid where no object beside reaches, so that alone and beside the
// ground under them is the same.
const Earthwork kEarthworks[] = {
    {"road", "road", "road", R"(click earthmoving-palette polygon
draw 441000 3750500 441060 3750510
shift-click mesh 1
answer road-settings type width 8 click road-centred type id ROAD click ok
click earthmoving-palette road
)",
     "answer road-settings type left-cut-angle 30 type id LANE click ok\n"},
    {"plateau", "plateau", "plateau", R"(click earthmoving-palette hatch
draw 441000 3750480 441040 3750480 441040 3750520 441000 3750520
shift-click mesh 1
answer plateau-settings type level 110 type id YARD click ok
click earthmoving-palette plateau
)",
     "answer plateau-settings type level 112 type cut-angle 30 click ok\n"},
    {"sloped plateau", "plateau", "plateau", R"(click earthmoving-palette hatch
draw 441000 3750480 441040 3750480 441040 3750520 441000 3750520
shift-click mesh 1
answer plateau-settings type level 110 click sloping type slope 5 type id RAMP click ok
point 441000 3750480
point 441000 3750520
click earthmoving-palette plateau
)",
     "answer plateau-settings type level 112 type slope 8 click ok\n"},
    {"sidewalk", "sidewalk", "sidewalk", R"(click earthmoving-palette polygon
draw 441000 3750500 441060 3750510
shift-click mesh 1
answer sidewalk-settings type width 2 type id WALK click ok
point 441030 3750490
click earthmoving-palette sidewalk
)",
     "answer sidewalk-settings type thickness 0.3 type id PATH click ok\n"},
};

struct Neighbour {
    const char* name;
    const char* group;  // its group in the plan
    int objects;        // placed before the earthwork's three
    const char* lines;  // from no sub-palette open back to none
};

// The objects the terrain cuts, a tree standing on it, and earlier
// earthworks that shape it.
const Neighbour kNeighbours[] = {
    {"wall", "wall", 1, R"(click main-palette street-furniture
click street-furniture-palette polygon
draw 441450 3750850 441550 3750850
shift-click mesh 1
answer wall-settings type height 2.5 type thickness 0.4 click wall-on-right type id FENCE click ok
click street-furniture-palette wall
click main-palette street-furniture
)"},
    {"building", "building", 1, R"(click main-palette street-furniture
click street-furniture-palette hatch
draw 441500 3750900 441540 3750900 441540 3750930 441500 3750930
select fill 2
shift-click mesh 1
answer building-settings type height 25 type id HOUSE click ok
click street-furniture-palette building
click main-palette street-furniture
)"},
    {"curb", "curb", 1, R"(click main-palette earthmoving
click earthmoving-palette polygon
draw 441500 3750400 441600 3750450
shift-click mesh 1
answer curb-settings type height 0.15 click ok
point 441540 3750440
click earthmoving-palette curb
click main-palette earthmoving
)"},
    {"basin", "basin", 1, R"(click main-palette street-furniture
select mesh 1
answer basin-settings type id POND click ok
point 441290 3750290
click street-furniture-palette basin
click main-palette street-furniture
)"},
    {"bridge", "bridge", 1, R"(click main-palette earthmoving
click earthmoving-palette polygon
draw 441200 3750300 441380 3750240
shift-click mesh 1
answer bridge-settings type width 8 type id CROSSING click ok
click earthmoving-palette bridge
click main-palette earthmoving
)"},
    {"retaining wall", "retaining-wall", 1, R"(click main-palette street-furniture
click street-furniture-palette polygon
draw 441150 3750650 441350 3750670
shift-click mesh 1
answer retaining-wall-settings type height 2 type thickness 0.6 type id BANK click ok
point 441250 3750700
click street-furniture-palette retaining-wall
click main-palette street-furniture
)"},
    {"tree", "tree", 1, R"(click main-palette street-furniture
deselect
answer tree-settings type height 10 click ok
point 441200 3750600
cancel-input
click street-furniture-palette trees
click main-palette street-furniture
)"},
    {"railway", "railway", 3, R"(click main-palette earthmoving
click earthmoving-palette polygon
draw 441300 3751000 441450 3751050
shift-click mesh 1
answer railway-settings type width 4 click railway-centred type id LINE click ok
click earthmoving-palette railway
click main-palette earthmoving
)"},
    {"ditch", "ditch", 2, R"(click main-palette earthmoving
click earthmoving-palette polygon
draw 441000 3750900 441300 3750950
shift-click mesh 1
answer ditch-settings type id DRAIN click ok
click earthmoving-palette ditch
click main-palette earthmoving
)"},
};

// The earthwork's result object as the transcript shows it after the line
// last marked, without its number.
std::string ResultAfter(const std::string& block, const std::string& marker)
{
    const size_t at = block.rfind(marker);
    if (at == std::string::npos) return "no " + marker;
    const size_t line = block.find("\n  object ", at);
    if (line == std::string::npos) return "no object after " + marker;
    const size_t from = block.find(' ', line + 10);
    return block.substr(from, block.find('\n', from) - from);
}

// The first alert of the transcript's block with its line, or nothing.
std::string FirstAlert(const std::string& block)
{
    const size_t at = block.find("alert");
    if (at == std::string::npos) return "";
    const size_t line = block.rfind('\n', block.rfind('\n', at) - 1);
    return block.substr(line + 1, block.find('\n', at) - line - 1);
}

// One play per earthwork on the survey job's terrain, built once and opened
// anew for each case: the earthwork alone, then beside each neighbour in
// turn. Laid, moved 10 m east, updated and edited through its settings.
std::string Scenario(const Earthwork& e)
{
    std::string text = surveyterrain::kLines + "save C:\\Output\\base.lvproj\n";
    const size_t neighbours = std::size(kNeighbours);
    for (size_t step = 0; step <= neighbours; ++step) {
        const size_t n = step == 0 ? neighbours : step - 1;
        const std::string plan =
            "plan C:\\Output\\" + (n < neighbours ? std::to_string(n) : std::string("alone"));
        const std::string result =
            "select object " + std::to_string((n < neighbours ? kNeighbours[n].objects : 0) + 3) +
            "\n";
        text += "open C:\\Output\\base.lvproj\nchoose lomvandor show-lomvandor-palette\n";
        if (n < neighbours) text += kNeighbours[n].lines + plan + "-beside.svg\n";
        text += "click main-palette earthmoving\n" + std::string(e.lines) + result + "drag 10 0\n";
        if (n == neighbours) text += plan + "-moved.svg\n";
        text += result + "click main-palette data-update\n" + result + plan + "-updated.svg\n" +
                result + "click main-palette earthmoving\n" + e.edit +
                "click earthmoving-palette " + e.button + "\n" + result + plan + "-edited.svg\n";
    }
    return text + "release\n";
}

class EarthworkNeighboursTest : public hostprogram::ScenarioTest {
protected:
    EarthworkNeighboursTest() : ScenarioTest("lvhost-earthwork-neighbours") {}
};

TEST_F(EarthworkNeighboursTest, DataUpdateAndTheSettingsEditGiveWhatTheyGiveAlone)
{
    const size_t kinds = std::size(kEarthworks), neighbours = std::size(kNeighbours);
    std::vector<hostprogram::Running> plays;
    for (size_t k = 0; k < kinds; ++k) {
        const fs::path folder = work / std::to_string(k);
        fs::create_directories(folder / "data");
        fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", folder / "data" / "data.txt");
        std::ofstream(folder / "neighbours.scenario") << Scenario(kEarthworks[k]);
        plays.push_back(hostprogram::Start(folder, folder / "neighbours.scenario"));
    }
    std::vector<Outcome> outcomes;
    for (const hostprogram::Running& play : plays) outcomes.push_back(hostprogram::Finish(play));

    for (size_t k = 0; k < kinds; ++k) {
        const Earthwork& e = kEarthworks[k];
        SCOPED_TRACE(e.name);
        const Outcome& outcome = outcomes[k];
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::vector<std::string> blocks;
        const std::string open = "Open C:\\Output\\base.lvproj";
        for (size_t at = outcome.out.find(open); at != std::string::npos;) {
            const size_t next = outcome.out.find(open, at + 1);
            blocks.push_back(outcome.out.substr(at, next - at));
            at = next;
        }
        ASSERT_EQ(blocks.size(), neighbours + 1);
        const fs::path out = work / std::to_string(k) / "out";
        const auto group = [&out](const std::string& plan, const char* cls) {
            std::string all;
            for (const std::string& g : planreading::Groups(ReadAll(out / (plan + ".svg")), cls))
                all += g;
            return all;
        };
        const std::string edited = "Click earthmoving-palette " + std::string(e.button);
        // Alone: the update measured the moved earthwork anew, the edit
        // changed it.
        const std::string updated = ResultAfter(blocks[0], "Click main-palette data-update");
        const std::string afterEdit = ResultAfter(blocks[0], edited);
        EXPECT_EQ(FirstAlert(blocks[0]), "");
        EXPECT_NE(updated.find("result object"), std::string::npos) << updated;
        EXPECT_NE(updated, afterEdit);
        const std::string updatedPlan = group("alone-updated", e.group);
        const std::string editedPlan = group("alone-edited", e.group);
        ASSERT_FALSE(updatedPlan.empty());
        EXPECT_NE(group("alone-moved", e.group), updatedPlan);
        for (size_t n = 0; n < neighbours; ++n) {
            const Neighbour& beside = kNeighbours[n];
            const std::string& block = blocks[n + 1];
            const std::string plan = std::to_string(n);
            SCOPED_TRACE(std::string("beside a ") + beside.name);
            EXPECT_EQ(FirstAlert(block), "");
            EXPECT_EQ(ResultAfter(block, "Click main-palette data-update"), updated);
            EXPECT_EQ(ResultAfter(block, edited), afterEdit);
            EXPECT_TRUE(group(plan + "-updated", e.group) == updatedPlan);
            EXPECT_TRUE(group(plan + "-edited", e.group) == editedPlan);
            // What stands beside is drawn as it was before the earthwork came.
            const std::string before = group(plan + "-beside", beside.group);
            EXPECT_FALSE(before.empty());
            EXPECT_TRUE(group(plan + "-edited", beside.group) == before);
        }
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
