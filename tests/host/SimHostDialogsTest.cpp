// The host's own settings dialogs as the simulated user answers them: the
// strict script, and what a confirmation changes.

#include "SimHostDialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "APIErrors.h"
#include "APIInterface.h"
#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimParams.h"

namespace LV_TEST_UNIT {

namespace {

// Plays the settings dialog of the object tool against scripted answers and reads the stored
// defaults back. The constructor gives that tool library part 4 and one parameter, height 5.0; a
// test queues an expectation, ToolDialog opens the dialog through the host interface, and Height
// shows whether the defaults moved. Faults are collected by the host in the fixture, so each test
// starts its own count.
class SimHostDialogsTest : public ::testing::Test {
protected:
    SimHostDialogsTest()
    {
        API_Element defaults;
        std::memset(&defaults, 0, sizeof defaults);
        defaults.header.type = API_ObjectID;
        defaults.object.libPartIndex = 4;
        sim::PartParam height;
        height.name = "height";
        height.number = 5.0;
        host.Elements().SetToolDefaults(defaults, {height});
    }

    GSErrCode ToolDialog(Int32 type)
    {
        API_ToolBoxItem tool{};
        tool.typeID = type;
        return host.Interface(APIIo_SettingsDialogID, &tool, nullptr, nullptr, nullptr, nullptr);
    }

    // -1.0 stands for a tool without parameters, a value that neither test expects, so an emptied
    // list cannot pass for 5.0 or 9.0.
    double Height()
    {
        API_Element record;
        std::vector<sim::PartParam> params;
        host.Elements().ToolDefaultsOf(API_ObjectID, 0, &record, &params);
        return params.empty() ? -1.0 : params[0].number;
    }

    sim::HostSim host;
};

TEST_F(SimHostDialogsTest, AConfirmedToolDialogChangesTheDefaults)
{
    // The parameter is called "height" in the defaults: the name is matched without regard to
    // case.
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0,
                                              sim::SettingsAnswer::Confirm().Set("HEIGHT", 9.0));
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0, sim::SettingsAnswer::Cancel());
    EXPECT_EQ(ToolDialog(API_ObjectID), NoError);
    EXPECT_EQ(Height(), 9.0);
    EXPECT_EQ(ToolDialog(API_ObjectID), APIERR_CANCEL);
    EXPECT_EQ(Height(), 9.0);
    ASSERT_EQ(host.SettingsDialogs().Shown().size(), 2u);
    EXPECT_EQ(host.SettingsDialogs().Shown()[0].libPartIndex, 4);
    EXPECT_TRUE(host.SettingsDialogs().Faults().empty());
}

TEST_F(SimHostDialogsTest, AnythingTheScriptDidNotForeseeIsAFault)
{
    // Not expected at all, then expected for another tool.
    EXPECT_EQ(ToolDialog(API_ObjectID), APIERR_CANCEL);
    host.SettingsDialogs().ExpectObjectSettings(API_ObjectID, 0, sim::SettingsAnswer::Confirm());
    // The waiting answer is for the object settings of the same type, which does not answer a
    // request for the tool's settings.
    EXPECT_EQ(ToolDialog(API_ObjectID), APIERR_CANCEL);
    host.SettingsDialogs().ExpectToolSettings(API_ObjectID, 0,
                                              sim::SettingsAnswer::Confirm().Set("depth", 1.0));
    EXPECT_EQ(ToolDialog(API_ObjectID), APIERR_CANCEL);
    EXPECT_EQ(Height(), 5.0);
    // The object dialog's answer is still waiting.
    EXPECT_EQ(host.SettingsDialogs().Faults().size(), 4u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
