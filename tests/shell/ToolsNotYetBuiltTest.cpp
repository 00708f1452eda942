#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "HostFixture.h"
#include "SimInterface.h"
#include "foundation/NotAvailable.h"
#include "import/text/AscImport.h"
#include "params/AppData.h"
#include "shell/Globals.h"
#include "sosi/SosiImport.h"
#include "sosi/SosiLocator.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "terrain/OperatorEngine.h"

// The tools that are not built yet, each with the answer it gives. A tool
// that lands leaves this table: its row then fails, and the work that
// builds it deletes the row.

namespace {

const char kNotAvailable[] = "This tool is not available in this version yet.";

API_Element Element()
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    return element;
}

enum class Answer {
    NotAvailable,  // the user is told; the result is a failure
    NothingToDo,   // a step of a built command: none found, success, no message
};

struct StandInRow {
    const char* name;
    Answer answer;
    bool (*call)();  // true when the stand-in gave its declared answer
};

const StandInRow kStandIns[] = {

    // Steps of built commands.
    // Hooks of the notification chain: nothing to do, the chain goes on.
    {"ChooseAndImportSosi", Answer::NotAvailable,
     +[] {
         ChooseAndImportSosi(*gAppData);
         return true;
     }},
    {"ImportSosiAsWorksheet", Answer::NotAvailable,
     +[] {
         ImportSosiAsWorksheet(*gAppData);
         return true;
     }},
    {"PlaceSosiCoordinateLocator", Answer::NotAvailable,
     +[] {
         PlaceSosiCoordinateLocator(*gAppData);
         return true;
     }},
};

void PrintTo(const StandInRow& row, std::ostream* out)
{
    *out << row.name;
}

class StandIns : public HostTest, public ::testing::WithParamInterface<StandInRow> {};

TEST_P(StandIns, AnswerAsDeclaredAndNoteTheirName)
{
    const StandInRow& row = GetParam();
    EXPECT_TRUE(row.call());
    EXPECT_TRUE(host.Log().Contains(std::string("HostWriteReport Not built yet: ") + row.name));
    const auto& alerts = host.UI().Alerts();
    if (row.answer == Answer::NotAvailable) {
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].largeText, kNotAvailable);
    } else {
        EXPECT_TRUE(alerts.empty());
    }
    ExpectNoLeaks();
}

INSTANTIATE_TEST_SUITE_P(NotBuiltYet, StandIns, ::testing::ValuesIn(kStandIns),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ':') c = '_';
                             return name;
                         });

}  // namespace
