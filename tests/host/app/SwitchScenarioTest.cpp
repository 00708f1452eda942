// The X-Y / Z switch of the street furniture palette played by the host
// program against the real module: its button and the objects' state
// through clicks, undo and redo, as the user sees and saves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostProgram.h"
#include "HostSim.h"
#include "ProjectElements.h"
#include "ProjectFile.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;

// A building on one plot of the survey job's terrain; the street furniture
// palette stays open.
constexpr char kBuilding[] = R"(click main-palette street-furniture
click street-furniture-palette hatch
draw 441500 3750900 441540 3750900 441540 3750930 441500 3750930
select fill 2
shift-click mesh 1
answer building-settings type height 25 type id HOUSE click ok
click street-furniture-palette building
)";

// The switch's picture each `palettes` line showed, in order.
std::vector<std::string> SwitchPictures(const std::string& out)
{
    std::vector<std::string> shown;
    const std::string line = "Palette street-furniture-palette shown";
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) {
        const std::string text = out.substr(at, out.find('\n', at) - at);
        const size_t picture = text.find("Pal_XYZ");
        shown.push_back(picture == std::string::npos
                            ? std::string()
                            : text.substr(picture, text.find(' ', picture) - picture));
    }
    return shown;
}

// The "change_level" of every object of a saved project, in creation order.
std::vector<double> ChangeLevels(const fs::path& file)
{
    sim::ProjectContents contents;
    std::string fault;
    EXPECT_TRUE(sim::ReadProjectFile(ReadAll(file), &contents, &fault)) << file << ": " << fault;
    sim::HostSim host;
    std::vector<API_Guid> objects;
    for (const sim::ElementDatabase::SavedElement& element : contents.elements.elements)
        if (element.record.header.type == API_ObjectID)
            objects.push_back(element.record.header.guid);
    host.Elements().Restore(std::move(contents.elements));
    std::vector<double> levels;
    for (const API_Guid& guid : objects)
        levels.push_back(lvhost::ObjectParams(host, guid).Number("change_level", -1.0));
    return levels;
}

class SwitchScenarioTest : public hostprogram::ScenarioTest {
protected:
    SwitchScenarioTest() : ScenarioTest("lvhost-switch") {}
};

// Undo takes the switch's button back with the objects' state, redo brings
// both again, and the next click writes from the state the undo left; an
// undo of another step leaves the button alone.
TEST_F(SwitchScenarioTest, UndoAndRedoTakeTheButtonWithTheObjects)
{
    fs::create_directories(work / "data");
    fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / "data.txt", work / "data" / "data.txt");
    const std::string text = std::string(surveyterrain::kTerrain) + kBuilding +
                             "palettes\nsave C:\\Output\\start.lvproj\n"
                             "click street-furniture-palette edit-x-y-edit-z\n"
                             "palettes\nsave C:\\Output\\switched.lvproj\n"
                             "select object 1\ndrag 5 0\nundo\npalettes\n"
                             "undo\npalettes\nsave C:\\Output\\undone.lvproj\n"
                             "redo\npalettes\nsave C:\\Output\\redone.lvproj\n"
                             "undo\nclick street-furniture-palette edit-x-y-edit-z\n"
                             "palettes\nsave C:\\Output\\again.lvproj\n"
                             "release\n";
    const fs::path scenario = work / "switch.scenario";
    std::ofstream(scenario) << text;
    const Outcome outcome = hostprogram::Play(work, scenario);
    ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
    const size_t clicked = outcome.out.find("edit-x-y-edit-z");
    ASSERT_NE(clicked, std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("alert", clicked), std::string::npos) << outcome.out;

    EXPECT_EQ(SwitchPictures(outcome.out),
              (std::vector<std::string>{"Pal_XYZ.jpg", "Pal_XYZ1.jpg", "Pal_XYZ1.jpg",
                                        "Pal_XYZ.jpg", "Pal_XYZ1.jpg", "Pal_XYZ1.jpg"}))
        << outcome.out;
    // The one object is the building.
    const fs::path out = work / "out";
    EXPECT_EQ(ChangeLevels(out / "start.lvproj"), std::vector<double>{0.0});
    EXPECT_EQ(ChangeLevels(out / "switched.lvproj"), std::vector<double>{1.0});
    EXPECT_EQ(ChangeLevels(out / "undone.lvproj"), std::vector<double>{0.0});
    EXPECT_EQ(ChangeLevels(out / "redone.lvproj"), std::vector<double>{1.0});
    EXPECT_EQ(ChangeLevels(out / "again.lvproj"), std::vector<double>{1.0});
}

}  // namespace

}  // namespace LV_TEST_UNIT
