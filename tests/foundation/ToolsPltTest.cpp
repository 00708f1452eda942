/*
 * Drives a tool palette through its own methods and through messages from the simulated host, then
 * checks the host's dialog and window state, the global active palette pointer and the hooks that
 * ran. A recording subclass turns hook calls into lines of text in call order, and the tests
 * compare that list or clear it to leave out what opening caused. A palette needs Prepare before
 * OpenPalette, because closing clears the fields it fills. The fixture owns one palette per test
 * and closes it if a test leaves it open.
 */
#include "foundation/ToolsPlt.h"

#include <string>
#include <vector>

#include "APIErrors.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimPalettes.h"

namespace LV_TEST_UNIT {

namespace {

// A palette that records which hooks ran, with their arguments.
class RecordingPalette : public TQ_ToolsPlt {
public:
    // Closing sets resourceId and paletteFlags back to 0, so this has to run before every
    // OpenPalette and not just once per palette.
    void Prepare()
    {
        resourceId = 32400;
        width = 64;
        height = 395;
        paletteFlags = 71;
    }

    // The message number is dropped and the item kept, so an update and a track message for item 2
    // both read "message 2".
    void OnDialogMessage(Int16, Int16 item) override
    {
        calls.push_back("message " + std::to_string(item));
    }
    void OnClosed() override { calls.push_back("closed"); }
    void OnVisibilityChanged() override { calls.push_back("visibility"); }
    void Refresh() override { calls.push_back("refresh"); }
    // The result 7 differs from the 0 that other messages give, which lets a test see that the
    // hook's own result travels back to the host.
    Int16 ItemClick(Int16 item, DGMessageData) override
    {
        calls.push_back("click " + std::to_string(item));
        return 7;
    }
    void OnMessage6(Int16 item, DGMessageData data) override
    {
        calls.push_back("6 " + std::to_string(item) + " " + std::to_string(data));
    }
    void OnMessage0() override { calls.push_back("0"); }
    void OnMessage15(DGMessageData data) override { calls.push_back("15 " + std::to_string(data)); }
    void OnMessage16(Int16 item, DGMessageData) override
    {
        calls.push_back("16 " + std::to_string(item));
    }

    // The hooks without the OnDialogMessage that comes first for every
    // message, and without the drawing of the shown dialog's user items.
    std::vector<std::string> Hooks() const
    {
        std::vector<std::string> hooks;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The space in "16 " belongs to it: "16 2" is left out, while "15 9" and "6 8 42"
        // stay.
        for (const std::string& call : calls)
            if (call.rfind("message ", 0) != 0 && call.rfind("16 ", 0) != 0) hooks.push_back(call);
        return hooks;
    }

    std::vector<std::string> calls;
};

class ToolsPltTest : public HostTest {
protected:
    // This body runs before the palette member and the HostTest base are destroyed, so the base's
    // state can still be used while closing.
    ~ToolsPltTest() override
    {
        // A palette left open would outlive its dialog.
        if (palette.IsOpen()) palette.ClosePalette();
    }

    // Looks the dialog up anew by the palette's present id. Closing sets that id to 0, so a test
    // that asks about a closed dialog must save the id first.
    const sim::DialogState* Dialog() { return host.Pals().Dialog(palette.dialogId); }

    RecordingPalette palette;
};

TEST_F(ToolsPltTest, OpenRegistersSizesAndRebuildsThenCloseUndoesIt)
{
    EXPECT_EQ(palette.dialogId, 0);
    EXPECT_TRUE(palette.IsClosed());
    // A byte of 1 means allowed, so a new palette honours the control messages until a byte is
    // cleared.
    for (unsigned char byte : palette.stateBytes) EXPECT_EQ(byte, 1);
    EXPECT_EQ(gActivePalette, nullptr);

    palette.Prepare();
    palette.OpenPalette();
    ASSERT_NE(palette.dialogId, 0);
    EXPECT_FALSE(palette.IsClosed());
    EXPECT_EQ(gActivePalette, &palette);
    const sim::DialogState* dialog = Dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resourceId, 32400);
    EXPECT_TRUE(dialog->shown);
    EXPECT_EQ(dialog->width, 64);
    EXPECT_EQ(dialog->height, 395);
    const sim::PaletteWindow* window = host.Pals().Window(palette.dialogId);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->flags, 71u);
    EXPECT_EQ(window->callback, &TQ_ToolsPlt::GuardedPaletteControlCallback);
    // The palette is shown before it is refreshed; the hook order is part of what is checked.
    EXPECT_EQ(palette.Hooks(), (std::vector<std::string>{"visibility", "refresh"}));
    // Looking at the last line also checks that opening logs nothing after the rebuild request.
    EXPECT_EQ(host.Log().Lines().back(), "HostAutomate RBLD: ok");

    const Int16 id = palette.dialogId;
    palette.calls.clear();
    palette.ClosePalette();
    // The visibility hook comes before the closed hook.
    EXPECT_EQ(palette.Hooks(), (std::vector<std::string>{"visibility", "closed"}));
    EXPECT_EQ(host.Pals().Dialog(id), nullptr);
    EXPECT_EQ(host.Pals().Window(id), nullptr);
    EXPECT_EQ(palette.dialogId, 0);
    EXPECT_TRUE(palette.IsClosed());
    EXPECT_EQ(palette.resourceId, 0);
    EXPECT_EQ(palette.paletteFlags, 0u);
    EXPECT_EQ(gActivePalette, nullptr);
}

TEST_F(ToolsPltTest, AFailedCreationCallsNoHookButClearsTheClosedFlag)
{
    palette.Prepare();
    host.Failures().FailNthCall("DGModelessInit", 1, APIERR_GENERAL);
    palette.OpenPalette();
    EXPECT_EQ(palette.dialogId, 0);
    // The closed flag and the dialog id are separate: here IsClosed is false although the id is 0.
    // Code that needs a dialog must not rely on the flag alone.
    EXPECT_FALSE(palette.IsClosed());
    EXPECT_TRUE(palette.calls.empty());
    EXPECT_FALSE(host.Log().Contains("HostAutomate RBLD: ok"));
    EXPECT_EQ(gActivePalette, nullptr);
}

TEST_F(ToolsPltTest, ControlMessagesAreHonouredOnlyAsTheStateBytesAllow)
{
    // The three expected results apply to the run where the message is allowed. The refused run is
    // compared with a snapshot taken just before the message.
    struct Case {
        Int32 message;
        int stateByte;  // the byte cleared in the second run
        bool shownAfter;
        bool enabledAfter;
        bool openAfter;
    };
    // From a shown, enabled palette (hidden first for the show message).
    const Case cases[] = {
        {APIPalMsg_HidePalette, TQ_ToolsPlt::HideShowAllowed, false, true, true},
        {APIPalMsg_ShowPalette, TQ_ToolsPlt::HideShowAllowed, true, true, true},
        {APIPalMsg_DisableItems, TQ_ToolsPlt::EnableAllowed, true, false, true},
        {APIPalMsg_EnableItems, TQ_ToolsPlt::EnableAllowed, true, true, true},
        {APIPalMsg_ClosePalette, TQ_ToolsPlt::CloseAllowed, false, true, false},
    };
    for (const Case& c : cases) {
        for (bool allowed : {true, false}) {
            SCOPED_TRACE(std::to_string(c.message) + (allowed ? " allowed" : " refused"));
            palette.Prepare();
            palette.OpenPalette();
            const Int16 id = palette.dialogId;
            // Showing a shown palette or enabling an enabled one would look the same whether
            // honoured or refused, so these two cases start from the opposite state.
            if (c.message == APIPalMsg_ShowPalette) palette.Hide();
            if (c.message == APIPalMsg_EnableItems) palette.Enable(false);
            palette.stateBytes[c.stateByte] = allowed ? 1 : 0;
            // Copied by value, because a pointer to the host's state could not tell before from
            // after.
            const sim::DialogState before = *Dialog();

            // Sending succeeds in the refused run too; a refusal shows in the unchanged state, not
            // in this result.
            EXPECT_TRUE(host.Pals().SendControl(id, c.message));
            const sim::DialogState* after = host.Pals().Dialog(id);
            if (!allowed) {
                ASSERT_NE(after, nullptr);
                EXPECT_EQ(after->shown, before.shown);
                EXPECT_EQ(after->enabled, before.enabled);
            } else if (!c.openAfter) {
                EXPECT_EQ(after, nullptr);
                EXPECT_EQ(gActivePalette, nullptr);
            } else {
                ASSERT_NE(after, nullptr);
                EXPECT_EQ(after->shown, c.shownAfter);
                EXPECT_EQ(after->enabled, c.enabledAfter);
            }
            // Every run but the allowed close leaves the palette open, and the next run has to
            // start from a fresh one.
            if (palette.IsOpen()) palette.ClosePalette();
        }
    }
}

TEST_F(ToolsPltTest, AControlMessageForAnotherWindowDoesNothing)
{
    palette.Prepare();
    palette.OpenPalette();
    palette.calls.clear();
    // The callback answers NoError for an id that is not the palette's, so the result proves
    // little and the checks below look for side effects.
    for (Int32 message = 1; message <= 5; ++message)
        EXPECT_EQ(TQ_ToolsPlt::PaletteControlCallback(palette.dialogId + 1, message, 0), NoError);
    EXPECT_TRUE(palette.calls.empty());
    EXPECT_TRUE(Dialog()->shown);
    EXPECT_TRUE(Dialog()->enabled);

    // Without an active palette nothing answers either.
    gActivePalette = nullptr;
    // The id is the right one this time; the missing active palette alone keeps the dialog open.
    TQ_ToolsPlt::PaletteControlCallback(palette.dialogId, APIPalMsg_ClosePalette, 0);
    EXPECT_NE(Dialog(), nullptr);
}

TEST_F(ToolsPltTest, VisibilityHooksFollowRealChangesOnly)
{
    // Without a dialog nothing happens at all.
    palette.ToggleVisible();
    // The argument reads as "hide": true hides the palette and false shows it.
    palette.ShowOrHide(true);
    palette.ShowOrHide(false);
    palette.Enable(false);
    EXPECT_TRUE(palette.calls.empty());
    EXPECT_TRUE(host.UI().Faults().empty());

    palette.Prepare();
    palette.OpenPalette();
    palette.calls.clear();
    palette.ToggleVisible();
    EXPECT_FALSE(Dialog()->shown);
    palette.ShowOrHide(true);  // already hidden: no hook
    EXPECT_EQ(palette.Hooks(), (std::vector<std::string>{"visibility"}));
    palette.ToggleVisible();
    EXPECT_TRUE(Dialog()->shown);
    palette.ShowOrHide(false);  // showing always tells
    palette.ShowOrHide(true);
    EXPECT_FALSE(Dialog()->shown);
    // Counted since the list was cleared: two toggles, one show while already shown and one hide
    // make four. The hide while already hidden adds none.
    EXPECT_EQ(palette.Hooks(), (std::vector<std::string>(4, "visibility")));
}

TEST_F(ToolsPltTest, DialogMessagesReachTheirHooksAfterOnDialogMessage)
{
    palette.Prepare();
    palette.OpenPalette();
    palette.calls.clear();
    sim::PaletteDriver driver = host.Pals().Driver(palette.dialogId);
    EXPECT_EQ(driver.Send(DG_MSG_CLICK, 3), 7);
    // As an Int16, 65535 is -1, hence "message -1". This item comes back as the result itself, and
    // ItemClick is not called for it.
    EXPECT_EQ(driver.Send(DG_MSG_CLICK, Int16(65535)), Int16(65535));
    EXPECT_EQ(driver.Send(DG_MSG_CHANGE, 8, 42), 0);
    EXPECT_EQ(driver.Send(DG_MSG_NULL, 0), 0);
    EXPECT_EQ(driver.Send(15, 0, 9), 0);
    EXPECT_EQ(driver.Send(DG_MSG_UPDATE, 2), 0);
    // A track message has no hook of its own, so the list ends with a bare "message 2".
    EXPECT_EQ(driver.Send(DG_MSG_TRACK, 2), 0);
    EXPECT_EQ(palette.calls,
              (std::vector<std::string>{"message 3", "click 3", "message -1", "message 8", "6 8 42",
                                        "message 0", "0", "message 0", "15 9", "message 2", "16 2",
                                        "message 2"}));
}

TEST_F(ToolsPltTest, TheUsersCloseResetsThePaletteAndADestructorForgetsIt)
{
    palette.Prepare();
    palette.OpenPalette();
    const Int16 id = palette.dialogId;
    // The dialog is closed from the host's side here, without ClosePalette, and must still end in
    // the same reset state.
    host.Pals().ModelessClose(id);
    EXPECT_EQ(palette.dialogId, 0);
    EXPECT_TRUE(palette.IsClosed());
    EXPECT_EQ(host.Pals().Window(id), nullptr);
    EXPECT_EQ(gActivePalette, nullptr);

    // Reopening needs the subclass's values again: ResetFields cleared them.
    EXPECT_EQ(palette.resourceId, 0);
    palette.Prepare();
    palette.OpenPalette();
    EXPECT_EQ(gActivePalette, &palette);
    palette.ClosePalette();

    {
        RecordingPalette other;
        // This palette was never opened, but its destructor must still clear the pointer, which
        // would otherwise dangle after the block.
        gActivePalette = &other;
    }
    EXPECT_EQ(gActivePalette, nullptr);
}

}  // namespace

}  // namespace LV_TEST_UNIT
