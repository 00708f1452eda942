// The settings-dialog skeleton: mode header, message dispatch, saved
// position, alerts with buttons, the layer check and the point-code items.

#include "dialogs/framework/DialogFramework.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "HostResources.h"
#include "SimInterface.h"
#include "SimResources.h"
#include "TextUnits.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "shell/Globals.h"

namespace LV_TEST_UNIT {

namespace {

// Answers a click or a close with the item's own number, which ends the modal loop, and every
// other message with 0, which keeps the dialog open.
Int16 ClosingCallback(Int16 message, Int16, Int16 item, DGUserData, DGMessageData)
{
    return message == DG_MSG_CLICK || message == DG_MSG_CLOSE ? item : 0;
}

class DialogFrameworkTest : public HostTest {
protected:
    // The settings mode is a global that outlives the fixture, so it goes back to 0 here even when
    // a test stops early at a failed ASSERT.
    ~DialogFrameworkTest() override { gSettingsMode = 0; }

    // A new layer with these flags.
    Int32 Layer(const char* name, Int32 flags)
    {
        API_Attribute layer;
        // Clears the whole record first, so that no field left unset below reaches the host with
        // stray bytes.
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        std::strcpy(layer.header.name, name);
        // The new layer's index comes back in the header; the flag call and the return value below
        // both depend on it.
        EXPECT_EQ(HostCreateAttribute(&layer), NoError);
        host.Elements().SetLayerFlags(layer.header.index, flags);
        return layer.header.index;
    }

    // Reads the layer back from the host by its index, so a test sees what was really stored and
    // not a copy of its own.
    Int32 LayerFlags(Int32 index)
    {
        API_Attribute layer;
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        layer.header.index = index;
        EXPECT_EQ(HostGetAttribute(&layer), NoError);
        return layer.header.flags;
    }

    // Runs the point settings layout with a callback that only closes, so the
    // test can call the helpers on its items while it is open.
    void WithPointLayout(const std::function<void(sim::DialogDriver&)>& body)
    {
        // The expectation must stand before the modal call below, because the driver runs inside
        // that call. The body therefore works on an open dialog, and the cancel click comes last,
        // since it ends the loop. Capturing body by reference holds because the call returns
        // before this method does.
        host.UI().ExpectDialog(32555, [&](sim::DialogDriver& d) {
            body(d);
            d.Click(ItemNamed(d, "cancel"));
        });
        const GSResModule module = HostGetOwnResModule();
        DGModalDialog(module, 32555, module, ClosingCallback, 0);
    }
};

TEST_F(DialogFrameworkTest, ModeHeaderForEverySettingsMode)
{
    gAppData->gEditedElementCount = 3;
    // Only modes 1 and 2 have a header of their own; 3 as well as the unlisted 0 and 5 give the
    // editing text with the element count.
    const std::pair<Int16, const char*> cases[] = {{1, "Default"},
                                                   {2, "Creation"},
                                                   {3, "Editing 3 entities"},
                                                   {0, "Editing 3 entities"},
                                                   {5, "Editing 3 entities"}};
    for (const auto& [mode, header] : cases) {
        gSettingsMode = mode;
        EXPECT_EQ(Utf8(ModeHeaderText()), header) << "mode " << mode;
    }

    // In another language the texts are that language's; "Default" never changes.
    host.Res().SetEntry(32583, 18, "Erstellen");
    host.Res().SetEntry(32583, 19, "Bearbeite\u00a0");
    gLanguageIndex = TQ_LangGerman;
    gSettingsMode = 2;
    EXPECT_EQ(Utf8(ModeHeaderText()), "Erstellen");
    gSettingsMode = 3;
    // A negative count is written as it is, neither hidden nor raised to 0.
    gAppData->gEditedElementCount = -1;
    EXPECT_EQ(Utf8(ModeHeaderText()), "Bearbeite\u00a0-1 entities");
    gSettingsMode = 1;
    EXPECT_EQ(Utf8(ModeHeaderText()), "Default");
    // The language is global too, and the fixture's destructor resets only the settings mode.
    gLanguageIndex = TQ_LangEnglish;
}

TEST_F(DialogFrameworkTest, LayerCheckOverVisibleHiddenLockedAndDeletedLayers)
{
    struct Case {
        const char* what;
        Int32 flags;
        Int16 answer;  // 0: no alert
        bool result;
        Int32 flagsAfter;
    };
    // Button 1 clears the hidden and locked bits and leaves the rest, button 2 changes nothing. In
    // the last case 3 | 8 is 11, and clearing the two low bits leaves 8.
    const Case cases[] = {
        {"visible and unlocked: no alert", 0, 0, true, 0},
        {"hidden, Show/Unlock", API_LayerFlag_Hidden, 1, true, 0},
        {"hidden, Cancel", API_LayerFlag_Hidden, 2, false, API_LayerFlag_Hidden},
        {"locked, Show/Unlock", API_LayerFlag_Locked, 1, true, 0},
        {"hidden and locked, Cancel", 3, 2, false, 3},
        {"other flags are kept", 3 | 8, 1, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the records of the case before, so that the count and Alerts()[0] below concern
        // this layer alone.
        host.UI().ClearAlerts();
        const Int32 layer = Layer(c.what, c.flags);
        // The visible layer gets no prepared answer, and the size check below then demands that no
        // alert was shown at all.
        if (c.answer != 0) host.UI().ExpectAlert(c.answer);
        EXPECT_EQ(CheckLayerVisibleUnlocked(layer), c.result);
        EXPECT_EQ(LayerFlags(layer), c.flagsAfter);
        ASSERT_EQ(host.UI().Alerts().size(), c.answer != 0 ? 1u : 0u);
        if (c.answer != 0) {
            const sim::AlertRecord& alert = host.UI().Alerts()[0];
            EXPECT_EQ(alert.type, -2);
            EXPECT_EQ(alert.title, "");
            EXPECT_EQ(alert.largeText, "The chosen layer is hidden and/or blocked.");
            EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Show/Unlock", "Cancel"}));
        }
    }

    // A deleted layer (and index 0) only tells the user.
    for (Int32 deleted : {99, 0}) {
        host.UI().ClearAlerts();
        host.UI().ExpectAlert(1);
        // Button 1 is pressed here as well, but this alert only has an OK to acknowledge, so the
        // answer is false and not true as after Show/Unlock.
        EXPECT_FALSE(CheckLayerVisibleUnlocked(deleted));
        ASSERT_EQ(host.UI().Alerts().size(), 1u);
        EXPECT_EQ(host.UI().Alerts()[0].type, -1);
        EXPECT_EQ(host.UI().Alerts()[0].largeText,
                  "The former layer of this tool has been deleted. Please choose another layer.");
        EXPECT_EQ(host.UI().Alerts()[0].buttons, (std::vector<std::string>{"OK"}));
    }

    // The unlocked layer cannot be written back: false, to try again.
    const Int32 layer = Layer("unwritable", API_LayerFlag_Locked);
    // The user picks Show/Unlock, but storing the changed layer fails. The result must then be
    // false, and the flags read back from the host must still say locked.
    host.Failures().FailNthCall("HostModifyAttribute", 1, APIERR_GENERAL);
    host.UI().ExpectAlert(1);
    EXPECT_FALSE(CheckLayerVisibleUnlocked(layer));
    EXPECT_EQ(LayerFlags(layer), API_LayerFlag_Locked);
}

TEST_F(DialogFrameworkTest, AlertWithButtonsAnswersThePressedButton)
{
    // The empty second label keeps its place in the button list, so pressing "Three" answers 3 and
    // not 2.
    host.UI().ExpectAlert(3);
    EXPECT_EQ(ShowAlertWithButtons(-3, TQ_String("T"), TQ_String("Large"), TQ_String(),
                                   TQ_String("One"), TQ_String(), TQ_String("Three")),
              3);
    const sim::AlertRecord& alert = host.UI().Alerts().back();
    EXPECT_EQ(alert.type, -3);
    EXPECT_EQ(alert.smallText, "");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"One", "", "Three"}));
}

TEST_F(DialogFrameworkTest, CodeItems)
{
    WithPointLayout([](sim::DialogDriver& d) {
        const Int16 code = ItemNamed(d, "code");
        const Int16 name = ItemNamed(d, "name");
        PointSettings record;
        record.counter = 7;
        // Filling pads the counter with zeros to five digits, 7 becoming "00007". Five is a least
        // width and not a limit: 123456 below is shown with all six digits.
        ExchangeCodeItems(32555, code, name, kCodeFill, record);
        EXPECT_EQ(d.Text(code), "00007");
        record.counter = 123456;
        ExchangeCodeItems(32555, code, name, kCodeFill, record);
        EXPECT_EQ(d.Text(code), "123456");

        // The check puts a 0 in the place of a character that is no digit, so the digits after it
        // keep their positions: "12a4" becomes "1204".
        DGSetItemText(32555, code, GS::UniString("12a4"));
        ExchangeCodeItems(32555, code, name, kCodeCheck, record);
        EXPECT_EQ(d.Text(code), "1204");
        // Only too long: not written back, cut when read.
        DGSetItemText(32555, code, GS::UniString("1234567"));
        ExchangeCodeItems(32555, code, name, kCodeCheck, record);
        EXPECT_EQ(d.Text(code), "1234567");
        DGSetItemText(32555, name, GS::UniString("A name of more than twenty"));
        // Reading keeps the first five digits, 12345 of "1234567", and the first 20 characters of
        // the name, the trailing space included.
        ExchangeCodeItems(32555, code, name, kCodeRead, record);
        EXPECT_EQ(record.counter, 12345);
        EXPECT_EQ(Utf8(record.name), "A name of more than ");

        // An empty code item reads as 0 and replaces the 12345 left in the record by the read
        // before.
        DGSetItemText(32555, code, GS::UniString(""));
        ExchangeCodeItems(32555, code, name, kCodeRead, record);
        EXPECT_EQ(record.counter, 0);
        ExchangeCodeItems(32555, code, name, 3, record);  // no such mode: nothing
        EXPECT_EQ(record.counter, 0);
    });
}

// A dialog on the constraint layout run through the common dispatcher.
struct Probe {
    DialogDataHeader header;
    // The handlers' log in order of their calls, each entry with the item or dialog number where
    // the handler gets one; comparing it whole also reveals calls that should not have happened.
    std::vector<std::string> calls;
    // What the click handler answers for items other than 1 and 2; 0 leaves the dialog open.
    Int16 clickAnswer = 0;
};

// The members are filled by position: width and height, which the dispatch test reads back as 222
// and 111, then the handlers for init, read-back, click, change and track. The last handler is
// left null. Each handler gets the Probe back as an untyped pointer.
const DialogHandlers kProbeHandlers = {
    222,
    111,
    [](void* data, Int16 dialogId) {
        static_cast<Probe*>(data)->calls.push_back("init " + std::to_string(dialogId));
    },
    [](void* data, Int16) { static_cast<Probe*>(data)->calls.push_back("read-back"); },
    [](void* data, Int16, Int16 item) -> Int16 {
        static_cast<Probe*>(data)->calls.push_back("click " + std::to_string(item));
        return item == 1 || item == 2 ? item : static_cast<Probe*>(data)->clickAnswer;
    },
    [](void* data, Int16, Int16 item) {
        static_cast<Probe*>(data)->calls.push_back("change " + std::to_string(item));
    },
    [](void* data, Int16, Int16 item) {
        static_cast<Probe*>(data)->calls.push_back("track " + std::to_string(item));
    },
    nullptr,
};

// The user data is the address of the Probe handed to RunModalDialog. The dispatcher gets the
// header and the whole Probe separately: it works on the header itself and passes the Probe
// through to the handlers.
Int16 ProbeCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                    DGMessageData messageData)
{
    Probe& probe = *reinterpret_cast<Probe*>(userData);
    return DispatchDialogMessage(kProbeHandlers, probe.header, &probe, message, dialogId, item,
                                 messageData);
}

TEST_F(DialogFrameworkTest, DispatchRunsTheHandlersAndTheReadBackOnlyForOk)
{
    for (Int16 closing : {1, 2}) {
        Probe probe;
        // One coordinate other than 0 is enough to count as a saved position: with 40 and 0 the
        // dialog is still expected at x 40.
        probe.header.savedX = 40;
        probe.header.savedY = 0;
        host.UI().ExpectDialog(32545, [&](sim::DialogDriver& d) {
            // The header carries the dialog's number while the dialog is open and is back at 0
            // once RunModalDialog has returned.
            EXPECT_EQ(probe.header.dialogId, 32545);
            EXPECT_EQ(d.State().width, 222);
            EXPECT_EQ(d.State().height, 111);
            EXPECT_EQ(d.State().x, 40);  // a saved position is restored
            EXPECT_EQ(d.State().focus, DG_NO_ITEM);
            d.Type(ItemNamed(d, "pen"), 4);
            d.Click(closing);
        });
        EXPECT_EQ(RunModalDialog(32545, ProbeCallback, &probe), closing == 1);
        // Typing into the pen item, number 10, logs one change and no track. The read-back can
        // only follow the click, since the click's answer decides whether the dialog closes with
        // OK.
        std::vector<std::string> expected = {"init 32545", "change 10",
                                             "click " + std::to_string(closing)};
        if (closing == 1) expected.push_back("read-back");
        EXPECT_EQ(probe.calls, expected);
        EXPECT_EQ(probe.header.dialogId, 0);
    }

    // Messages the dialogs do not handle are answered with 0.
    Probe probe;
    // The callback is called directly here, with no dialog open, so a message that reached a
    // handler would show in the log.
    for (Int16 message : {2, 5, 13, 17, 0, -1})
        EXPECT_EQ(ProbeCallback(message, 32545, 1, DGUserData(&probe), 0), 0);
    EXPECT_TRUE(probe.calls.empty());
}

TEST_F(DialogFrameworkTest, PositionIsSavedIntoTheHeaderOnly)
{
    Probe probe;
    host.UI().ExpectDialog(32545, [&](sim::DialogDriver& d) {
        // Without a saved position the dialog stays where the host put it.
        EXPECT_EQ(d.State().x, 0);
        DGSetDialogClientPosition(32545, 1, 120, 80);
        // Must run while the dialog is open. The dialog is then cancelled, and the header still
        // keeps 120 and 80: the position does not depend on OK.
        SaveDialogPosition(probe.header);
        d.Click(ItemNamed(d, "cancel"));
    });
    RunModalDialog(32545, ProbeCallback, &probe);
    EXPECT_EQ(probe.header.savedX, 120);
    EXPECT_EQ(probe.header.savedY, 80);
}

TEST_F(DialogFrameworkTest, ItemImageComesFromTheModule)
{
    WithPointLayout([](sim::DialogDriver& d) {
        SetDialogItemImage(32555, 3, 32490);
        EXPECT_EQ(d.Item(3).image, 32490);
    });
}

TEST_F(DialogFrameworkTest, ChangeRules)
{
    // The two steps lie on either side of a tolerance of 1e-7.
    EXPECT_FALSE(DoublesDiffer(1.0, 1.0 + 0.9e-7));
    EXPECT_TRUE(DoublesDiffer(1.0, 1.0 + 1.1e-7));
    // NaN must count as a change, although a plain test of |a - b| > tolerance is false for it.
    EXPECT_TRUE(DoublesDiffer(0.0, std::nan("")));
    EXPECT_TRUE(TextsDiffer(TQ_String("Point"), TQ_String("point")));
    EXPECT_FALSE(TextsDiffer(TQ_String("Point"), TQ_String("Point")));
}

}  // namespace

}  // namespace LV_TEST_UNIT
