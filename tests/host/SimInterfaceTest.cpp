// The simulated user: scripted answers, and the faults that make a test fail
// when the add-on shows something the test did not expect.

#include "SimInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSim.h"

namespace LV_TEST_UNIT {

namespace {

// Drives the simulated user interface directly through its own methods, without the imported
// function table. Answers for alerts, dialogs and folder dialogs are queued beforehand, and a
// dialog's answer is a list of steps that ModalDialog plays while RecordingCallback logs the
// messages and decides which click closes. Missing, unfitting and unused answers are counted by
// Faults, and the tests read its total at points where new faults can be told from the earlier
// ones.
ResItem Item(Int32 kind)
{
    ResItem item{};
    item.kind = kind;
    return item;
}

const ResItem kItems[] = {Item(ResItem_Button), Item(ResItem_Button), Item(ResItem_List),
                          Item(ResItem_Text)};
// The item count is written by hand and must match kItems; item 3, the list, is the one the
// callback fills.
const ResDialog kDialogs[] = {{100, 0, 0, kItems, 4}};
const ResModuleData kModule = {nullptr, 0, kDialogs, 1};

// What the dialog's callback saw, and how it answers clicks.
struct Recorder {
    std::vector<std::string> messages;
    Int16 closeOnClick = 1;  // clicks on this item close the dialog
};

Int16 RecordingCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                        DGMessageData)
{
    Recorder& recorder = *reinterpret_cast<Recorder*>(userData);
    recorder.messages.push_back(std::to_string(message) + ":" + std::to_string(item));
    // The callback is handed no host, so it reaches the interface through the current one.
    sim::UserInterface& ui = sim::HostSim::Current()->UI();
    if (message == DG_MSG_INIT) {
        // Three rows make row 2 selectable and row 4 a fault.
        for (int row = 0; row < 3; ++row) ui.Item(dialogId, 3, true, "fill")->rows.emplace_back();
    }
    if (message == DG_MSG_CLICK) return item == recorder.closeOnClick ? item : Int16(0);
    if (message == DG_MSG_CLOSE) return item;
    return 0;
}

// Passes three buttons in every call; the recorded alert lists just those given a text, "Keep" and
// "Substitute" in the test below.
Int16 Alert(sim::UserInterface& ui, const char* b1, const char* b2 = "")
{
    const GS::UniString one(b1), two(b2), three;
    const GS::UniString* buttons[3] = {&one, &two, &three};
    return ui.Alert(-2, GS::UniString("Title"), GS::UniString("Text"), GS::UniString(), buttons);
}

TEST(SimInterfaceTest, AlertsTakeScriptedAnswersAndNeedOneWhereTheUserHasAChoice)
{
    sim::HostSim host;
    sim::UserInterface& ui = host.UI();
    EXPECT_EQ(Alert(ui, "OK"), 1);
    EXPECT_TRUE(ui.Faults().empty());

    ui.QueueAlertAnswer(2);
    EXPECT_EQ(Alert(ui, "Keep", "Substitute"), 2);
    EXPECT_TRUE(ui.Faults().empty());
    ASSERT_EQ(ui.Alerts().size(), 2u);
    EXPECT_EQ(ui.Alerts()[1].buttons, (std::vector<std::string>{"Keep", "Substitute"}));
    EXPECT_EQ(ui.Alerts()[1].answer, 2);
    EXPECT_EQ(ui.Alerts()[1].type, -2);

    // With two buttons and nothing queued the answer falls back to 1 and a fault is noted.
    EXPECT_EQ(Alert(ui, "Yes", "No"), 1);
    EXPECT_EQ(ui.Faults().size(), 1u);
    // 3 is no button of a two-button alert, so the fallback 1 comes back with another fault.
    ui.QueueAlertAnswer(3);
    EXPECT_EQ(Alert(ui, "Yes", "No"), 1);
    EXPECT_EQ(ui.Faults().size(), 2u);
    ui.QueueAlertAnswer(1);
    EXPECT_EQ(ui.Faults().size(), 3u);  // an answer never asked for
}

TEST(SimInterfaceTest, ModalDialogPlaysItsScript)
{
    sim::HostSim host;
    host.Log().Keep(true);
    sim::UserInterface& ui = host.UI();
    Recorder recorder;
    Int16 selectedAtInspect = 0;
    // Select sends 6:3, the click on 2 is answered with 0 and leaves the dialog open, Inspect
    // sends nothing, and the click on 1 closes with 4:1 and 3:1.
    ui.QueueDialog(100, {sim::DialogStep::Select(3, 2), sim::DialogStep::Click(2),
                         sim::DialogStep::Inspect([&](const sim::DialogState& dialog) {
                             selectedAtInspect = dialog.items.at(3).selected;
                         }),
                         sim::DialogStep::Click(1)});
    EXPECT_EQ(ui.ModalDialog(&kModule, 100, RecordingCallback, DGUserData(&recorder)), 1);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"1:0", "6:3", "4:2", "4:1", "3:1"}));
    EXPECT_EQ(selectedAtInspect, 2);
    EXPECT_TRUE(ui.Faults().empty());
    EXPECT_TRUE(host.Log().Contains("DGModalDialog 100 closed with 1"));
}

TEST(SimInterfaceTest, ModalDialogFaults)
{
    sim::HostSim host;
    sim::UserInterface& ui = host.UI();
    Recorder recorder;

    // Not in the module, and not scripted: neither opens.
    ui.QueueDialog(101, {sim::DialogStep::Click(1)});
    EXPECT_EQ(ui.ModalDialog(&kModule, 101, RecordingCallback, DGUserData(&recorder)), 0);
    // The script for 101 does not serve dialog 100, and stays queued to be counted as unused.
    EXPECT_EQ(ui.ModalDialog(&kModule, 100, RecordingCallback, DGUserData(&recorder)), 0);
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(ui.Faults().size(), 3u);  // two refusals, one script left over

    // A script that never closes the dialog, with steps on missing items and rows.
    sim::HostSim fresh;
    sim::UserInterface& freshUi = fresh.UI();
    // Four faults: item 9 does not exist, item 1 is a button without rows, the list has three rows
    // and not four, and the click on 2 leaves the dialog open at the end of the script. It is then
    // closed as cancelled, with 3:2.
    freshUi.QueueDialog(100, {sim::DialogStep::Click(9), sim::DialogStep::Select(1, 1),
                              sim::DialogStep::Select(3, 4), sim::DialogStep::Click(2)});
    EXPECT_EQ(freshUi.ModalDialog(&kModule, 100, RecordingCallback, DGUserData(&recorder)), 2);
    EXPECT_EQ(freshUi.Faults().size(), 4u);
    EXPECT_EQ(recorder.messages.back(), "3:2");
}

TEST(SimInterfaceTest, FolderDialogTakesScriptedFoldersOrCancels)
{
    sim::HostSim host;
    sim::UserInterface& ui = host.UI();
    GS::UniString folder("unchanged");
    ui.QueueFolderAnswer("C:\\Parts");
    ui.QueueFolderCancel();
    EXPECT_TRUE(ui.FolderDialog(GS::UniString("Pick"), &folder));
    EXPECT_EQ(folder.ToUtf8(), "C:\\Parts");
    // A cancel returns false and leaves the folder from the first answer in place.
    EXPECT_FALSE(ui.FolderDialog(GS::UniString("Again"), &folder));
    EXPECT_EQ(folder.ToUtf8(), "C:\\Parts");
    EXPECT_EQ(ui.FolderDialogTitles(), (std::vector<std::string>{"Pick", "Again"}));
    EXPECT_TRUE(ui.Faults().empty());

    EXPECT_FALSE(ui.FolderDialog(GS::UniString("Unscripted"), &folder));
    ui.QueueFolderCancel();
    EXPECT_EQ(ui.Faults().size(), 2u);  // unanswered, and an answer never asked for
}

}  // namespace

}  // namespace LV_TEST_UNIT
