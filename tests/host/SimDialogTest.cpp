// The simulated dialog manager as the user drives it: which messages each
// action sends, how items hold their values, what is drawn, and the faults
// that make a test fail.

#include "SimDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "APIInterface.h"
#include "DGDrawing.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "UC.h"

// Runs a small dialog, described by constant resource tables, through the simulated host and
// checks what the program's side receives. A test queues a script with ExpectDialog and then calls
// Run; ModalDialog plays the script through a DialogDriver while RecordingCallback logs each
// message into the Recorder handed over as user data. The script runs inside ModalDialog, so item
// state is checked within the lambda, while the return value and the message log are checked after
// Run. Faults add up for the lifetime of one host, which is why several tests compare running
// totals.
extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace LV_TEST_UNIT {

namespace {

// Each value is the item's 1-based position in kItems, so a new entry in the middle of that table
// shifts the numbers here and in the expected message strings, where "6:9" means a change of
// kPopup.
enum : Int16 {
    kOk = 1,
    kCancel = 2,
    kText = 3,
    kInt = 4,
    kReal = 5,
    kCheck = 6,
    kRadioA = 7,
    kRadioB = 8,
    kPopup = 9,
    kPicker = 10,
    kDisabled = 11,
    kHidden = 12,
    kUserItem = 13,
    kList = 14,
    kTab = 15,
};

ResItem Item(Int32 kind)
{
    ResItem item{};
    item.kind = kind;
    return item;
}

// Sets both limit flags together with the bounds. With 0 and 255, a typed 300 is held at 255 and a
// program-set -4 at 0.
ResItem Limited(Int32 kind, double low, double high)
{
    ResItem item = Item(kind);
    item.flags = ResItemFlag_HasMin | ResItemFlag_HasMax;
    item.minValue = low;
    item.maxValue = high;
    return item;
}

ResItem Flagged(Int32 kind, UInt32 flags)
{
    ResItem item = Item(kind);
    item.flags = flags;
    return item;
}

// The length limits typing alone: with 5, a typed "abcdefg" is kept as "abcde", while seven
// characters set by the program stay whole.
ResItem TextEdit(Int32 maxLength)
{
    ResItem item = Item(ResItem_TextEdit);
    item.maxLength = maxLength;
    return item;
}

ResItem Radio(Int32 group, double value)
{
    ResItem item = Item(ResItem_Radio);
    item.group = group;
    item.value = value;
    return item;
}

ResItem UserItem()
{
    ResItem item = Item(ResItem_UserItem);
    item.left = 10;
    item.top = 20;
    item.width = 40;
    item.height = 16;
    return item;
}

ResItem Tab(Int32 page)
{
    ResItem item = Item(ResItem_Tab);
    item.page = page;
    return item;
}

const ResItem kItems[] = {Item(ResItem_Button),
                          Item(ResItem_Button),
                          TextEdit(5),
                          Limited(ResItem_IntEdit, 0, 255),
                          Limited(ResItem_RealEdit, -10, 10),
                          Item(ResItem_Check),
                          Radio(1, 1),
                          Radio(1, 0),
                          Item(ResItem_Popup),
                          Item(ResItem_UserControl),
                          Flagged(ResItem_Button, ResItemFlag_Disabled),
                          Flagged(ResItem_Text, ResItemFlag_Hidden),
                          UserItem(),
                          Item(ResItem_List),
                          Tab(201)};
// Numbering starts again at 1 on a page, so item 1 here is the check box and not kOk of dialog
// 200; the dialog id in a message tells them apart.
const ResItem kPageItems[] = {Item(ResItem_Check)};
// Id, width, height, items and item count. The size 300 by 150 is the base for the resize case,
// which adds 10 and 20 and expects 310 by 170.
const ResDialog kDialogs[] = {{200, 300, 150, kItems, std::size(kItems)},
                              {201, 100, 50, kPageItems, 1}};
const ResModuleData kModule = {nullptr, 0, kDialogs, 2};

// The dialog under test: records every message and answers clicks on OK and
// Cancel with themselves. Init fills the popup and the list and registers the
// picker; a change of the integer edit is copied into the picker by the
// program, which sends nothing.
struct Recorder {
    // Entries read "message:item" in order of arrival, with "@id" appended for a dialog other than
    // 200, as in "6:1@201" for the page.
    std::vector<std::string> messages;
    std::function<void(Int16 dialogId, Int16 item, DGMessageData data)> draw;
    std::function<void(Int16 item)> onClick;
    DGListClickData listClick{};  // the last click on the list
};

// The answer decides whether the dialog stays open: 0 to a click keeps it, the item's own number
// closes it. A click on OK is logged as "4:1" and answered with 1, the close message "3:1" follows
// and is also answered with 1, and ModalDialog returns 1.
Int16 RecordingCallback(Int16 message, Int16 dialogId, Int16 item, DGUserData userData,
                        DGMessageData data)
{
    // The user data is the address of the caller's Recorder, put there by Run, so the Recorder has
    // to be alive until ModalDialog returns.
    Recorder& recorder = *reinterpret_cast<Recorder*>(userData);
    recorder.messages.push_back(std::to_string(message) + ":" + std::to_string(item) +
                                (dialogId != 200 ? "@" + std::to_string(dialogId) : ""));
    switch (message) {
        case DG_MSG_INIT:
            // Three entries result: an item, a separator and an item. Entry 2 can therefore not be
            // chosen, and entry 3 carries the text.
            DGPopUpInsertItem(dialogId, kPopup, DG_LIST_BOTTOM);
            DGPopUpInsertSeparator(dialogId, kPopup, DG_LIST_BOTTOM);
            DGPopUpInsertItem(dialogId, kPopup, DG_LIST_BOTTOM);
            DGPopUpSetItemText(dialogId, kPopup, 3, GS::UniString("third"));
            DGPopUpSelectItem(dialogId, kPopup, 1);
            DGListSetTabFieldCount(dialogId, kList, 2);
            // The fields span 0 to 30 and 30 to 80, so a click at 25 falls into the first and one
            // at 35 into the second.
            DGListSetTabField(dialogId, kList, 1, 0, 30);
            DGListSetTabField(dialogId, kList, 2, 30, 80);
            DGListSetTabFieldOwnerDrawFlag(dialogId, kList, 2, true);
            DGListSetRowHeight(dialogId, kList, 12);
            DGListInsertRow(dialogId, kList, DG_LIST_BOTTOM);
            DGListInsertRow(dialogId, kList, DG_LIST_BOTTOM);
            {
                // The braces around this local are needed because a later case label may not jump
                // past its initialisation.
                API_UCCallbackType registration{APIUserControlType_Pen, dialogId, kPicker};
                HostInterface(APIIo_SetUserControlCallbackID, &registration);
            }
            return 0;
        case DG_MSG_CHANGE:
            // The integer edit is already held within its limits when the change arrives: after
            // typing 300 the picker receives 255.
            if (item == kInt) DGSetItemValLong(dialogId, kPicker, DGGetItemValLong(dialogId, kInt));
            return 0;
        case DG_MSG_CLICK:
            // The data is read as a list click for the list alone, and the record is copied so
            // that a test can read it once the callback has returned.
            if (item == kList && data != 0)
                recorder.listClick = *reinterpret_cast<const DGListClickData*>(data);
            if (recorder.onClick) recorder.onClick(item);
            return item == kOk || item == kCancel ? item : Int16(0);
        case DG_MSG_UPDATE:
            if (recorder.draw) recorder.draw(dialogId, item, data);
            return 0;
        case DG_MSG_CLOSE:
            return item;
        default:
            return 0;
    }
}

class SimDialogTest : public ::testing::Test {
protected:
    SimDialogTest() { SetImportedFuncAddrs(&host.Table()); }
    // The body runs before the host member is destroyed, so null replaces the table's address
    // while the table still exists.
    ~SimDialogTest() override { SetImportedFuncAddrs(nullptr); }

    // A script must be queued first: without a matching one the dialog does not open and the
    // result is 0.
    Int16 Run(Recorder& recorder)
    {
        return host.UI().ModalDialog(&kModule, 200, RecordingCallback, DGUserData(&recorder));
    }

    sim::HostSim host;
};

// Each case is one full run: act, optional check, Cancel, then a comparison of the whole log, so
// an extra message fails as surely as a missing one. For the picker the log is 1:0, 7:10, 6:10,
// 4:2, 3:2.
TEST_F(SimDialogTest, EachUserActionSendsTheMessagesOfARealDialogManager)
{
    using Act = std::function<void(sim::DialogDriver&)>;
    struct Case {
        const char* what;
        Act act;
        std::vector<std::string> messages;  // between Init and Close
        std::function<void(const sim::DialogDriver&)> check;
    };
    const Case cases[] = {
        {"typing text is cut at the item's length",
         [](sim::DialogDriver& d) { d.Type(kText, "abcdefg"); },
         {"6:3"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Text(kText), "abcde"); }},
        {"typing a whole number is held within the limits; the copy into the picker sends "
         "nothing",
         [](sim::DialogDriver& d) { d.Type(kInt, 300); },
         {"6:4"},
         [](const sim::DialogDriver& d) {
             EXPECT_EQ(d.Value(kInt), 255);
             EXPECT_EQ(d.Value(kPicker), 255);
         }},
        {"typing a real number",
         [](sim::DialogDriver& d) { d.Type(kReal, -12.5); },
         {"6:5"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Real(kReal), -10.0); }},
        {"checking a box",
         [](sim::DialogDriver& d) { d.Check(kCheck, true); },
         {"6:6"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Value(kCheck), 1); }},
        {"checking a box already checked sends nothing",
         [](sim::DialogDriver& d) {
             d.Check(kCheck, true);
             d.Check(kCheck, true);
         },
         {"6:6"},
         nullptr},
        {"choosing a radio clears its group",
         [](sim::DialogDriver& d) {
             d.Choose(kRadioB);
             d.Choose(kRadioB);
         },
         {"6:8"},
         [](const sim::DialogDriver& d) {
             // The item that loses its value sends no message of its own; only the chosen one
             // reports a change.
             EXPECT_EQ(d.Value(kRadioA), 0);
             EXPECT_EQ(d.Value(kRadioB), 1);
         }},
        {"selecting a popup entry",
         [](sim::DialogDriver& d) { d.Select(kPopup, 3); },
         {"6:9"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Value(kPopup), 3); }},
        {"picking with a user control sends Track then Change",
         [](sim::DialogDriver& d) { d.Pick(kPicker, 7); },
         {"7:10", "6:10"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Value(kPicker), 7); }},
        {"selecting a list row",
         [](sim::DialogDriver& d) { d.SelectRow(kList, 2); },
         {"6:14"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Item(kList).selected, 2); }},
        {"a click on a list row selects the row first",
         [](sim::DialogDriver& d) { d.ClickRow(kList, 2, 25); },
         {"6:14", "4:14"},
         [](const sim::DialogDriver& d) { EXPECT_EQ(d.Item(kList).selected, 2); }},
        {"a click the dialog answers with 0 keeps it open",
         [](sim::DialogDriver& d) { d.Click(kUserItem); },
         {"4:13"},
         [](const sim::DialogDriver& d) { EXPECT_FALSE(d.Closed()); }},
        {"resizing",
         [](sim::DialogDriver& d) { d.Resize(10, 20); },
         {"13:0"},
         [](const sim::DialogDriver& d) {
             EXPECT_EQ(d.State().width, 310);
             EXPECT_EQ(d.State().height, 170);
         }},
        {"a page's items answer with the page's dialog id",
         [](sim::DialogDriver& d) { d.Page(kTab).Check(1, true); },
         {"6:1@201"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
            c.act(d);
            // Checked before Cancel, while the items still hold the open dialog's state and Closed
            // can be false.
            if (c.check) c.check(d);
            d.Click(kCancel);
        });
        EXPECT_EQ(Run(recorder), kCancel);
        std::vector<std::string> expected = {"1:0"};
        expected.insert(expected.end(), c.messages.begin(), c.messages.end());
        expected.insert(expected.end(), {"4:2", "3:2"});
        EXPECT_EQ(recorder.messages, expected);
        // One host serves all the cases, so a fault in one case also fails this line in those
        // after it.
        EXPECT_TRUE(host.UI().Faults().empty());
    }
}

TEST_F(SimDialogTest, ListClicksCarryTheRowAndPositionAndEditorsSitOnTheSelectedRow)
{
    Recorder recorder;
    // The row is selected before the click message arrives, so the editor has a row to sit on by
    // the time this runs.
    recorder.onClick = [](Int16 item) {
        if (item == kList) DGListSetDialItemOnTabField(200, kList, 2, kHidden);
    };
    host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
        // Without a selected row an editor has nowhere to go: a fault.
        DGListSetDialItemOnTabField(200, kList, 2, kHidden);
        EXPECT_FALSE(d.Visible(kHidden));
        // 35 lies in the second field. The callback stores the click data and then places the
        // editor, all before ClickRow returns.
        d.ClickRow(kList, 2, 35);
        EXPECT_EQ(recorder.listClick.row, 2);
        EXPECT_EQ(recorder.listClick.x, 35);
        EXPECT_TRUE(d.Visible(kHidden));
        EXPECT_EQ(d.Item(kList).placedItems.at(2), kHidden);
        // Item 0 takes the editor off the field and hides it again.
        DGListSetDialItemOnTabField(200, kList, 2, 0);
        EXPECT_FALSE(d.Visible(kHidden));
        EXPECT_TRUE(d.Item(kList).placedItems.empty());
        d.Click(kCancel);
    });
    EXPECT_EQ(Run(recorder), kCancel);
    EXPECT_EQ(host.UI().Faults().size(), 1u);
}

TEST_F(SimDialogTest, OkClosesWithOneAndCancelWithTwo)
{
    for (Int16 button : {kOk, kCancel}) {
        Recorder recorder;
        // The driver is handed to the script alone, so its state is carried out through this flag.
        bool closedInside = false;
        host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
            d.Click(button);
            closedInside = d.Closed();
        });
        EXPECT_EQ(Run(recorder), button);
        EXPECT_TRUE(closedInside);
        EXPECT_EQ(recorder.messages.back(), "3:" + std::to_string(button));
        ASSERT_NE(host.UI().LastDialog(), nullptr);
        EXPECT_EQ(host.UI().LastDialog()->closedWith, button);
    }
    EXPECT_TRUE(host.UI().Faults().empty());
}

TEST_F(SimDialogTest, ActionsTheUserCannotDoAreFaultsAndSendNothing)
{
    struct Case {
        const char* what;
        std::function<void(sim::DialogDriver&)> act;
    };
    const Case cases[] = {
        {"a click on a disabled item", [](sim::DialogDriver& d) { d.Click(kDisabled); }},
        {"a click on a hidden item", [](sim::DialogDriver& d) { d.Click(kHidden); }},
        {"a click on an item the layout lacks", [](sim::DialogDriver& d) { d.Click(40); }},
        {"text typed into a number edit", [](sim::DialogDriver& d) { d.Type(kInt, "12"); }},
        {"a separator chosen in a popup", [](sim::DialogDriver& d) { d.Select(kPopup, 2); }},
        {"a row the list lacks", [](sim::DialogDriver& d) { d.SelectRow(kList, 3); }},
        {"an action after the dialog closed",
         [](sim::DialogDriver& d) {
             d.Click(kCancel);
             d.Check(kCheck, true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Faults are not cleared between cases, so the count is compared with the one at the start
        // of the case.
        const size_t before = host.UI().Faults().size();
        Recorder recorder;
        host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
            c.act(d);
            // After the case that closes the dialog itself, another click would be a second fault
            // and break the count.
            if (!d.Closed()) d.Click(kCancel);
        });
        Run(recorder);
        EXPECT_EQ(recorder.messages, (std::vector<std::string>{"1:0", "4:2", "3:2"}));
        EXPECT_EQ(host.UI().Faults().size(), before + 1);
    }
}

// One host takes four calls of Run, and the running fault total goes 1, 2, 2, 4.
TEST_F(SimDialogTest, ScriptFaults)
{
    Recorder recorder;
    // Left open by its answer: closed as cancelled.
    host.UI().ExpectDialog(200, [](sim::DialogDriver&) {});
    EXPECT_EQ(Run(recorder), kCancel);
    EXPECT_EQ(host.UI().Faults().size(), 1u);

    // An alert inside the dialog that the script did not expect, even with
    // one button; an expected one takes its answer.
    recorder.onClick = [](Int16) {
        // Sent while the click is being handled, so the alert comes up inside the open dialog and
        // is answered before OK closes it.
        DGAlert(-3, GS::UniString(), GS::UniString("Note"), GS::UniString(), GS::UniString("OK"));
    };
    host.UI().ExpectDialog(200, [](sim::DialogDriver& d) { d.Click(kOk); });
    EXPECT_EQ(Run(recorder), kOk);
    EXPECT_EQ(host.UI().Faults().size(), 2u);
    host.UI().ExpectDialog(200, [](sim::DialogDriver& d) { d.Click(kOk); });
    host.UI().ExpectAlert(1);
    EXPECT_EQ(Run(recorder), kOk);
    EXPECT_EQ(host.UI().Faults().size(), 2u);

    // Another dialog than the one expected does not open; the expectation stays.
    host.UI().ExpectAlert(1);
    // 0 is neither button's number: it tells a dialog that did not open from one that was closed.
    EXPECT_EQ(Run(recorder), 0);
    EXPECT_EQ(host.UI().Faults().size(), 4u);  // unexpected dialog, answer never asked for
}

TEST_F(SimDialogTest, ColourDialogTakesTheScriptedColourOrCancels)
{
    GS_RGBColor color{100, 200, 300};
    host.UI().ExpectColor({65535, 0, 0});
    host.UI().ExpectColorCancel();
    EXPECT_EQ(DGGetColor(GS::UniString(), &color), 1);
    EXPECT_EQ(color.red, 65535);
    EXPECT_EQ(color.blue, 0);
    EXPECT_EQ(DGGetColor(GS::UniString(), &color), 0);
    EXPECT_EQ(color.red, 65535);
    ASSERT_EQ(host.UI().ColorDialogs().size(), 2u);
    // The shown colour is the one the dialog opened with, green 200, and not the scripted answer,
    // whose green is 0.
    EXPECT_EQ(host.UI().ColorDialogs()[0].shown.green, 200);
    EXPECT_TRUE(host.UI().Faults().empty());
    // No answer is left in the script: the result is that of a cancel, plus a fault.
    EXPECT_EQ(DGGetColor(GS::UniString(), &color), 0);
    EXPECT_EQ(host.UI().Faults().size(), 1u);
}

TEST_F(SimDialogTest, NumbersShowInTheWorkingUnit)
{
    EXPECT_EQ(DGLongToString(-1234567, DG_NUMBER_INTEGER).ToUtf8(), "-1234567");
    EXPECT_EQ(DGDoubleToString(1.5, DG_NUMBER_LENGTH).ToUtf8(), "1.50");
    // Factor, decimals and decimal sign: 1.2346 times 100 is 123.46, which rounds to 123,5 with
    // one decimal. Before this call lengths show two decimals and a point.
    host.UI().SetLengthFormat(100.0, 1, ',');
    EXPECT_EQ(DGDoubleToString(1.2346, DG_NUMBER_LENGTH).ToUtf8(), "123,5");
}

TEST_F(SimDialogTest, DrawingIntoUserItemsAndListCellsIsRecorded)
{
    Recorder recorder;
    recorder.draw = [](Int16, Int16 item, DGMessageData data) {
        // Both kinds of item arrive with the same update message, so the item number decides which
        // record the data points to.
        void* context = item == kUserItem ? reinterpret_cast<DGUserUpdateData*>(data)->drawContext
                                          : reinterpret_cast<DGListUpdateData*>(data)->drawContext;
        // The list view context is used for the user item too, which is why its line is recorded
        // with DGContext_ListView.
        NewDisplay::ListViewUpdateEventContext native{DG::ItemUpdateEventArg(context)};
        native.SetForeColor(1, 2, 3);
        native.SetLineWidth(2.0f);
        // MoveTo records nothing by itself but sets the start point, so LineTo gives one line from
        // 1,1 to 5,6. With the frame that makes two primitives.
        native.MoveTo(1, 1);
        native.LineTo(5, 6);
        native.FrameRect(0, 0, 4, 4);
    };
    std::vector<DGUserUpdateData> userUpdates;
    host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
        const sim::DrawLog log = d.Draw(kUserItem);
        // ASSERT returns from the lambda only, which guards the indexing below; the rest of the
        // test goes on.
        ASSERT_EQ(log.primitives.size(), 2u);
        const sim::DrawPrimitive& line = log.primitives[0];
        EXPECT_EQ(line.kind, sim::DrawPrimitive::Kind::Line);
        EXPECT_EQ(line.context, DGContext_ListView);
        EXPECT_EQ(std::vector<float>({line.x1, line.y1, line.x2, line.y2}),
                  std::vector<float>({1, 1, 5, 6}));
        EXPECT_EQ(line.fore, (sim::Rgba{1, 2, 3, 255}));
        EXPECT_EQ(line.lineWidth, 2.0f);
        EXPECT_EQ(log.primitives[1].kind, sim::DrawPrimitive::Kind::FrameRect);

        const auto cells = d.DrawList(kList);
        ASSERT_EQ(cells.size(), 2u);  // one owner-drawn field on each of two rows
        EXPECT_EQ(cells[1].row, 2);
        EXPECT_EQ(cells[1].tab, 2);
        EXPECT_EQ(cells[1].log.primitives.size(), 2u);
        d.Click(kOk);
    });
    EXPECT_EQ(Run(recorder), kOk);
    EXPECT_TRUE(host.UI().Faults().empty());

    // A drawing context that is not one of an update message draws nothing.
    NewDisplay::UserItemUpdateNativeContext stale{DG::ItemUpdateEventArg(&recorder)};
    stale.LineTo(1, 1);
    // The total was zero before, so constructing the context and drawing with it count as one
    // fault together.
    EXPECT_EQ(host.UI().Faults().size(), 1u);
}

// Calls made by the program send no messages: the log of the first run holds only init, the click
// on OK and close.
TEST_F(SimDialogTest, ProgramCallsHoldValuesWithinTheLayoutAndRefuseWrongItems)
{
    Recorder recorder;
    host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
        DGSetItemValLong(200, kInt, -4);
        EXPECT_EQ(d.Value(kInt), 0);
        DGSetItemValDouble(200, kReal, 3.25);
        // Lowering the maximum also pulls the present value down, from 3.25 to 2.0.
        DGSetItemMaxDouble(200, kReal, 2.0);
        EXPECT_EQ(DGGetItemValDouble(200, kReal), 2.0);
        DGSetItemValLong(200, kRadioB, 1);
        EXPECT_EQ(d.Value(kRadioA), 0);
        // Program-set text is not cut; only the user's typing is.
        DGSetItemText(200, kText, GS::UniString("1234567"));
        EXPECT_EQ(DGGetItemText(200, kText).ToUtf8(), "1234567");
        DGDisableItem(200, kCheck);
        EXPECT_FALSE(d.Enabled(kCheck));
        UC257SetColor(200, kPicker, 2, 10, 20, 30);
        EXPECT_EQ(d.Item(kPicker).ucColors[2], (sim::Rgba{10, 20, 30, 255}));
        EXPECT_EQ(DGTabControlGetTabPageId(200, kTab, 1), 201);
        d.Click(kOk);
    });
    EXPECT_EQ(Run(recorder), kOk);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"1:0", "4:1", "3:1"}));
    EXPECT_TRUE(host.UI().Faults().empty());

    // Values of items that hold none, and item numbers the layout lacks.
    host.UI().ExpectDialog(200, [&](sim::DialogDriver& d) {
        // Four calls, one fault each: a button holds no value, a check box has no real number, 16
        // is one past the last item, and a text edit is not a user control.
        DGSetItemValLong(200, kOk, 1);
        DGGetItemValDouble(200, kCheck);
        DGSetItemText(200, 16, GS::UniString("x"));
        UC257SetColor(200, kText, 0, 0, 0, 0);
        d.Click(kOk);
    });
    Run(recorder);
    EXPECT_EQ(host.UI().Faults().size(), 4u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
