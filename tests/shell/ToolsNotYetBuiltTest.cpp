/*
 * Checks that tools which are still to be built answer in a uniform way instead of failing
 * silently. A table holds a name, a declared answer and a small function that calls the tool with
 * empty arguments. One parameterised test runs once per row: it makes the call, looks for the
 * tool's name in the host's report log, and then compares the alerts with the declared answer.
 * Since the rows share that test, a new row needs no further code, but its name must match the
 * reported one exactly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "HostFixture.h"
#include "SimInterface.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/CameraCls.h"
#include "elements/site/MarkerCls.h"
#include "elements/site/ObstacleCls.h"
#include "elements/site/Trees.h"
#include "elements/site/WallCls.h"
#include "foundation/NotAvailable.h"
#include "import/text/AscImport.h"
#include "params/AppData.h"
#include "shell/Globals.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "terrain/OperatorEngine.h"

// The tools that are not built yet, each with the answer it gives. A tool
// that lands leaves this table: its row then fails, and the work that
// builds it deletes the row.

namespace {

// Compared with the alert as a whole string, so a change in the wording or the punctuation of the
// message has to be made here too.
const char kNotAvailable[] = "This tool is not available in this version yet.";

// An element of zero bytes, with no type and no identity. It is enough here, because the tools
// have to give their answer without looking up an element in the host.
API_Element Element()
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    return element;
}

// Decides what the test expects of the alerts: exactly one for NotAvailable, none for NothingToDo.
// The report line in the log is required in both cases.
enum class Answer {
    NotAvailable,  // the user is told; the result is a failure
    NothingToDo,   // a step of a built command: none found, success, no message
};

// One row of the table. The name is used three times: it is searched for in the log, printed when
// a test fails, and turned into the name of the test case.
struct StandInRow {
    const char* name;
    Answer answer;
    // A plain function pointer, so the lambdas in the table cannot capture anything. What a call
    // needs it has to create itself or take from a global.
    bool (*call)();  // true when the stand-in gave its declared answer
};

// The hook rows pass null for the event data and hand the hook's own result on as the verdict, so
// a hook has to return true. In the other rows the result code is compared where there is one; a
// tool that returns nothing is judged by its message and its log line alone.
const StandInRow kStandIns[] = {

    // Steps of built commands.
    // Hooks of the notification chain: nothing to do, the chain goes on.
    {"RefreshGradientsOnElementEvent", Answer::NothingToDo,
     +[] { return RefreshGradientsOnElementEvent(nullptr, nullptr); }},
    {"RefreshBuildingsOnEvent", Answer::NothingToDo,
     +[] { return RefreshBuildingsOnEvent(nullptr, 1, nullptr); }},
    {"RefreshBasinsOnEvent", Answer::NothingToDo,
     +[] { return RefreshBasinsOnEvent(nullptr, 1, nullptr); }},
    {"RefreshWallsOnEvent", Answer::NothingToDo,
     +[] { return RefreshWallsOnEvent(nullptr, 1, nullptr); }},
    {"RefreshObstaclesOnEvent", Answer::NothingToDo,
     +[] { return RefreshObstaclesOnEvent(nullptr, 1, nullptr); }},
    {"RefreshBridgesOnEvent", Answer::NothingToDo,
     +[] { return RefreshBridgesOnEvent(nullptr, 1, nullptr); }},

    // Tools of the later subsystems.
    {"RailwayCls::CreateFromFill", Answer::NotAvailable,
     +[] {
         // Built inside the call, so no state passes from one row to another and the object is
         // gone before the test looks for leaks.
         RailwayCls object;
         return object.CreateFromFill(Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"RailwayCls::CreateAlongPolyline", Answer::NotAvailable,
     +[] {
         RailwayCls object;
         return object.CreateAlongPolyline(Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"RailwayCls::EditSelected", Answer::NotAvailable,
     +[] {
         RailwayCls object;
         // Left empty: the tool must say that it is not available even when there is nothing to
         // edit, and not end early with success.
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"RailwayCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         RailwayCls object;
         object.EditDefaultSettings();
         // There is no result to compare, so the function returns a fixed true. The row can still
         // fail on the alert or on the log line.
         return true;
     }},
    {"DitchCls::CreateAlongPolyline", Answer::NotAvailable,
     +[] {
         DitchCls object;
         // The last argument is a plain flag; the answer is checked for false only.
         return object.CreateAlongPolyline(Element(), Element(), Element(), false) ==
                TQ_ResultNotAvailable;
     }},
    {"DitchCls::EditSelected", Answer::NotAvailable,
     +[] {
         DitchCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"DitchCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         DitchCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"GradientCls::CreateOnTerrain", Answer::NotAvailable,
     +[] {
         GradientCls object;
         return object.CreateOnTerrain(Element()) == TQ_ResultNotAvailable;
     }},
    {"GradientCls::EditSelected", Answer::NotAvailable,
     +[] {
         GradientCls object;
         TQ_List<API_Element> list;
         // Takes an element besides the list, unlike the other EditSelected calls in the table.
         return object.EditSelected(list, Element()) == TQ_ResultNotAvailable;
     }},
    {"GradientCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         GradientCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"CurbCls::CreateAlongPolyline", Answer::NotAvailable,
     +[] {
         CurbCls object;
         return object.CreateAlongPolyline(Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"CurbCls::EditSelected", Answer::NotAvailable,
     +[] {
         CurbCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"CurbCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         CurbCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"Basin::BasinCls::CreateOnTerrain", Answer::NotAvailable,
     +[] {
         Basin::BasinCls object;
         return object.CreateOnTerrain(Element()) == TQ_ResultNotAvailable;
     }},
    {"Basin::BasinCls::EditSelected", Answer::NotAvailable,
     +[] {
         Basin::BasinCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"Basin::BasinCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         Basin::BasinCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"RegenerateBasinObject", Answer::NotAvailable,
     +[] {
         Basin::BasinCls basin;
         // A free function that works on an object passed in, so the row carries no class prefix;
         // the reported name has to lack it as well.
         return RegenerateBasinObject(basin, Element()) == TQ_ResultNotAvailable;
     }},
    {"BridgeCls::CreateAlongPolyline", Answer::NotAvailable,
     +[] {
         BridgeCls object;
         // Only the header is handed over for the first element. It belongs to a temporary, which
         // lives until the end of the full expression and so outlasts the call.
         return object.CreateAlongPolyline(Element().header, Element()) == TQ_ResultNotAvailable;
     }},
    {"BridgeCls::EditSelected", Answer::NotAvailable,
     +[] {
         BridgeCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"BridgeCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         BridgeCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"RegenerateBridgeObject", Answer::NotAvailable,
     +[] {
         BridgeCls bridge;
         // This function answers with a truth value instead of a result code. Failure is the
         // declared answer, so the verdict is negated: a false from the call makes the row pass.
         return !RegenerateBridgeObject(bridge, Element());
     }},
    {"BuildingCls::CreateFromFill", Answer::NotAvailable,
     +[] {
         BuildingCls object;
         return object.CreateFromFill(Element().header, Element()) == TQ_ResultNotAvailable;
     }},
    {"BuildingCls::CreateFromFills", Answer::NotAvailable,
     +[] {
         BuildingCls object;
         TQ_List<API_Element> list;
         // With an empty list of fills the result must still be the failure code, not a success
         // for having built nothing.
         return object.CreateFromFills(list, Element()) == TQ_ResultNotAvailable;
     }},
    {"BuildingCls::EditSelected", Answer::NotAvailable,
     +[] {
         BuildingCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"BuildingCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         BuildingCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"RegenerateBuildingObject", Answer::NotAvailable,
     +[] {
         BuildingCls building;
         // Unlike its bridge counterpart this one returns a result code, so it is compared and not
         // negated.
         return RegenerateBuildingObject(building, Element()) == TQ_ResultNotAvailable;
     }},
    {"WallCls::CreateAlongPolyline", Answer::NotAvailable,
     +[] {
         WallCls object;
         return object.CreateAlongPolyline(Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"WallCls::EditSelected", Answer::NotAvailable,
     +[] {
         WallCls object;
         TQ_List<API_Element> list;
         return object.EditSelected(list) == TQ_ResultNotAvailable;
     }},
    {"WallCls::EditDefaultSettings", Answer::NotAvailable,
     +[] {
         WallCls object;
         object.EditDefaultSettings();
         return true;
     }},
    {"RegenerateWallObject", Answer::NotAvailable,
     +[] {
         WallCls wall;
         // Negated for the same reason as the bridge: the call reports success as true, and here
         // it must not.
         return !RegenerateWallObject(wall, Element());
     }},
    {"CameraCls::CreateAlongPath", Answer::NotAvailable,
     +[] {
         CameraCls object;
         return object.CreateAlongPath(Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"RunMarkerCommand", Answer::NotAvailable,
     +[] {
         // Commands take the application data by reference, so the global pointer must already be
         // set when the row runs.
         RunMarkerCommand(*gAppData);
         return true;
     }},
    {"RegenerateMarkerObjects", Answer::NotAvailable,
     +[] {
         MarkerCls marker;
         // Two elements are passed, both empty; neither may keep the tool from giving its answer.
         return RegenerateMarkerObjects(marker, Element(), Element()) == TQ_ResultNotAvailable;
     }},
    {"RunRetainingWallCommand", Answer::NotAvailable,
     +[] {
         RunRetainingWallCommand(*gAppData);
         return true;
     }},
    {"RegenerateObstacleObject", Answer::NotAvailable,
     +[] {
         ObstacleCls obstacle;
         return RegenerateObstacleObject(obstacle, Element()) == TQ_ResultNotAvailable;
     }},
    {"PlaceTrees", Answer::NotAvailable,
     +[] {
         // Null is passed for the argument, so the tool must show its message without
         // dereferencing it.
         PlaceTrees(nullptr);
         return true;
     }},
    {"RegenerateTrees", Answer::NotAvailable,
     +[] {
         TQ_List<API_Element> list;
         // The list is empty, yet the message is still expected: the check that the tool is there
         // comes before the question whether there is work.
         RegenerateTrees(list);
         return true;
     }},
};

// Found by GoogleTest through argument-dependent lookup, which is why it stands in the same
// namespace as the row type. Without it a failing case would be printed as the raw bytes of the
// struct.
void PrintTo(const StandInRow& row, std::ostream* out)
{
    *out << row.name;
}

// Joins the simulated host with the table row as parameter. Each row gets a fixture of its own, so
// the alerts counted in the test come from one call.
class StandIns : public HostTest, public ::testing::WithParamInterface<StandInRow> {};

TEST_P(StandIns, AnswerAsDeclaredAndNoteTheirName)
{
    const StandInRow& row = GetParam();
    // Does not stop the test, so a wrong result still lets the log and the alerts be checked, and
    // one run shows all that is off in a row.
    EXPECT_TRUE(row.call());
    EXPECT_TRUE(host.Log().Contains(std::string("HostWriteReport Not built yet: ") + row.name));
    const auto& alerts = host.UI().Alerts();
    if (row.answer == Answer::NotAvailable) {
        // Has to be fatal, because the next line reads the first alert. The exact count also
        // catches a tool that shows its message twice.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].largeText, kNotAvailable);
    } else {
        EXPECT_TRUE(alerts.empty());
    }
    // Called in the body, since this fixture has no TearDown of its own. A failed fatal check
    // above returns before it.
    ExpectNoLeaks();
}

INSTANTIATE_TEST_SUITE_P(NotBuiltYet, StandIns, ::testing::ValuesIn(kStandIns),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, so colons are replaced: "Basin::BasinCls::EditSelected"
                             // becomes "Basin__BasinCls__EditSelected". The names must stay
                             // distinct after that, as duplicates are refused. The change is made
                             // on a copy, and the row keeps the name that is searched for in the
                             // log.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ':') c = '_';
                             return name;
                         });

}  // namespace
