/*
 * Drives ElementEventHandler with simulated host notifications and checks what the tool engine
 * receives when a batch ends. The handler gathers events in the shared gPendingElementEvents
 * block; an end marker runs the engine, and the block then goes back to its reset state. So the
 * fixture installs an observer that copies the block during each engine call, and the tests judge
 * those copies afterwards. Batches come either from host.Notify(), which acts on stored elements,
 * or from the fixture's own Notify(), which hands single codes straight to the handler.
 */
#include "shell/ElementEvents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "APIProject.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimNotify.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "terrain/ElementAccess.h"
#include "terrain/OperatorEngine.h"

namespace LV_TEST_UNIT {

namespace {

// Injected as the result of one host call; no assertion compares against its value.
constexpr GSErrCode kRefused = GSErrCode(0x81060042);

// What the engine was handed, as it saw the block.
struct EngineCall {
    std::string tool;
    Int32 code = 0;
    std::vector<API_Guid> heads;
    // Empty for new elements. For changes and edits, entry i is the earlier state of heads[i].
    std::vector<API_Element> previous;
    EditTransform transform{};
};

// The context is the fixture's calls vector. Everything is copied by value because the block is
// reset once the engine returns. The counts passed in info must agree with the lists in the block.
Int32 RecordEngineCall(void* context, const char* toolName, const ToolCallInfo& info)
{
    const PendingElementEvents& pending = *gPendingElementEvents;
    EngineCall call;
    call.tool = toolName;
    call.code = pending.lastEventCode;
    for (Int32 i = 0; i < pending.elementHeads.Count(); ++i)
        call.heads.push_back(pending.elementHeads[i].guid);
    for (Int32 i = 0; i < pending.previousElements.Count(); ++i)
        call.previous.push_back(pending.previousElements[i]);
    call.transform = PendingTransform(pending);
    EXPECT_EQ(info.listCount, pending.elementHeads.Count());
    EXPECT_EQ(info.secondCount, pending.previousElements.Count());
    static_cast<std::vector<EngineCall>*>(context)->push_back(call);
    return 0;
}

class ElementEventsTest : public HostTest {
protected:
    ElementEventsTest() : observer(RecordEngineCall, &calls)
    {
        // An earlier test may leave it set; the heads here are the user's.
        gOwnElementCreation = false;
        // The block is global, so heads left by an earlier test would otherwise join this test's
        // first batch.
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
    }

    void TearDown() override
    {
        // Emptied before the leak check, so that entries a test left in the lists do not outlive
        // it.
        ResetPendingElementEvents(*gPendingElementEvents);
        ExpectNoLeaks();
    }

    // Creating an element does not run the engine by itself; a test must still announce it, for
    // example with SendNew. The returned GUID is the one the host wrote into the header.
    API_Guid PlaceHotspot(double x, double y, Int16 pen = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = API_HotspotID;
        element.header.layer = 1;
        element.hotspot.position = {x, y};
        element.hotspot.pen = pen;
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element.header.guid;
    }

    // Element i sits at (i, 0) with pen i + 1, so three elements have pens 1, 2 and 3. Tests rely
    // on these values to recognise the earlier state, and on the first element starting at the
    // origin.
    std::vector<API_Guid> PlaceObserved(size_t count)
    {
        std::vector<API_Guid> guids;
        for (size_t i = 0; i < count; ++i) {
            guids.push_back(PlaceHotspot(double(i), 0.0, Int16(i + 1)));
            HostAttachElementObserver(guids.back(), 0);
        }
        return guids;
    }

    static void ExpectBlockReset()
    {
        // -5 is the code the block holds when no event has arrived since the last reset.
        EXPECT_EQ(gPendingElementEvents->lastEventCode, -5);
        EXPECT_EQ(gPendingElementEvents->elementHeads.Count(), 0);
        EXPECT_EQ(gPendingElementEvents->previousElements.Count(), 0);
        EXPECT_EQ(PendingTransform(*gPendingElementEvents).operation, 0u);
    }

    // Bypasses the simulator, so the GUID need not belong to a stored element. The default null
    // GUID suits the begin and end markers, and the handler must return NoError even for codes it
    // does not collect.
    static void Notify(Int32 code, const API_Guid& guid = APINULLGuid)
    {
        API_NotifyElementType event;
        std::memset(&event, 0, sizeof event);
        event.notifyCode = code;
        event.elemHead.guid = guid;
        EXPECT_EQ(ElementEventHandler(&event), NoError);
    }

    // Must stay declared before observer, which is given its address: members are built in this
    // order and destroyed in reverse.
    std::vector<EngineCall> calls;
    ScopedToolObserver observer;
};

TEST_F(ElementEventsTest, NewElementsReachTheEngineOnceWithTheirHeads)
{
    // Braced initialisers are evaluated left to right, so placed is in creation order, which the
    // heads must match.
    const std::vector<API_Guid> placed = {PlaceHotspot(0, 0), PlaceHotspot(1, 0),
                                          PlaceHotspot(2, 0)};
    host.Notify().SendNew(placed);

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].tool, "ProcessElementEvents");
    EXPECT_EQ(calls[0].code, APINotifyElement_New);
    EXPECT_EQ(calls[0].heads, placed);
    EXPECT_TRUE(calls[0].previous.empty());
    ExpectBlockReset();

    // A copy is reported the same way, with its own code.
    std::vector<API_Guid> copies;
    host.Notify().Copy({placed[1]}, &copies);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, APINotifyElement_Copy);
    // The heads name the new copies, not the source element placed[1].
    EXPECT_EQ(calls[1].heads, copies);
    ExpectBlockReset();
}

TEST_F(ElementEventsTest, AChangeBatchKeepsPreviousElementsBesideTheirHeads)
{
    const std::vector<API_Guid> guids = PlaceObserved(3);
    host.Notify().Change(guids, [](API_Element& element) { element.hotspot.pen = 9; });

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, APINotifyElement_Change);
    EXPECT_EQ(calls[0].heads, guids);
    ASSERT_EQ(calls[0].previous.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[0].previous[i].header.guid, guids[i]);
        EXPECT_EQ(calls[0].previous[i].hotspot.pen, Int16(i + 1));  // as it was before
    }

    // An unreadable earlier state still takes its place, marked by the null
    // GUID, so the lists stay side by side.
    host.Failures().FailNthCall("HostGetEventParentElement", 2, kRefused);
    // Of the three reads of an earlier state the second fails, so index 1 is blank while 0 and 2
    // survive.
    host.Notify().Change(guids, [](API_Element& element) { element.hotspot.pen = 3; });
    ASSERT_EQ(calls.size(), 2u);
    ASSERT_EQ(calls[1].previous.size(), 3u);
    EXPECT_EQ(calls[1].previous[0].header.guid, guids[0]);
    EXPECT_TRUE(IsNullGuid(calls[1].previous[1].header.guid));
    EXPECT_EQ(calls[1].previous[1].header.type, 0);
    EXPECT_EQ(calls[1].previous[2].header.guid, guids[2]);
    ExpectBlockReset();
}

TEST_F(ElementEventsTest, EditsCarryTheirTransform)
{
    const std::vector<API_Guid> guids = PlaceObserved(1);

    // The turn is described by two points one unit from the centre (10, 20): begin at angle 0
    // gives (11, 20), end at a quarter turn gives (10, 21). The cosine of pi / 2 is not exactly
    // zero in floating point, hence the tolerance on end.x.
    host.Notify().Edit(guids, sim::Notifications::Rotate(10.0, 20.0, std::numbers::pi / 2));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, APINotifyElement_Edit);
    ASSERT_EQ(calls[0].previous.size(), 1u);
    EXPECT_EQ(calls[0].previous[0].hotspot.position.x, 0.0);
    const EditTransform& rotation = calls[0].transform;
    EXPECT_EQ(rotation.operation, APIEdit_Rotate);
    EXPECT_EQ(rotation.flag, 1);
    EXPECT_DOUBLE_EQ(rotation.begin.x, 11.0);
    EXPECT_DOUBLE_EQ(rotation.begin.y, 20.0);
    EXPECT_NEAR(rotation.end.x, 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(rotation.end.y, 21.0);
    EXPECT_EQ(rotation.end.z, 0.0);

    struct Case {
        API_EditPars edit;
        UInt32 operation;
        API_Coord3D begin, end, secondEnd;
    };
    // Directions become second points: the mirror axis through (1, 2) along (0, 1) ends at (1, 3),
    // and the stretch from (1, 1) by (2, 0) ends at (3, 1). Resizing by 2 about (1, 1) puts end
    // one unit away at (2, 1) and secondEnd two units away at (3, 1).
    const Case cases[] = {
        {sim::Notifications::Drag(3, 4), APIEdit_Drag, {0, 0, 0}, {3, 4, 0}, {0, 0, 0}},
        {sim::Notifications::Mirror(1, 2, 0, 1), APIEdit_Mirror, {1, 2, 0}, {1, 3, 0}, {0, 0, 0}},
        {sim::Notifications::Elevate(2.5), APIEdit_Elevate, {0, 0, 0}, {0, 0, 2.5}, {0, 0, 0}},
        {sim::Notifications::Stretch(1, 1, 2, 0), APIEdit_Stretch, {1, 1, 0}, {3, 1, 0}, {0, 0, 0}},
        {sim::Notifications::Resize(1, 1, 2), APIEdit_Resize, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}},
    };
    for (const Case& c : cases) {
        // Keeps calls[0] the current case. It also invalidates the rotation reference above, which
        // must not be read from here on.
        calls.clear();
        host.Notify().Edit(guids, c.edit);
        ASSERT_EQ(calls.size(), 1u);
        const EditTransform& t = calls[0].transform;
        EXPECT_EQ(t.operation, c.operation);
        for (auto [got, want] : {std::pair{t.begin, c.begin}, std::pair{t.end, c.end},
                                 std::pair{t.secondEnd, c.secondEnd}}) {
            EXPECT_DOUBLE_EQ(got.x, want.x) << c.operation;
            EXPECT_DOUBLE_EQ(got.y, want.y) << c.operation;
            EXPECT_DOUBLE_EQ(got.z, want.z) << c.operation;
        }
    }
    // The edits were made: rotated to (10, 10), then dragged, mirrored...
    EXPECT_NE(host.Elements().StoredRecord(guids[0])->hotspot.position.x, 0.0);
    ExpectBlockReset();

    // An edit the add-on does not know is a generic one.
    API_EditPars other = sim::Notifications::Drag(1, 1);
    // Only the operation differs from a valid drag, so the generic result depends on that code
    // alone.
    other.operation = HostRequestCode("SKEW");
    calls.clear();
    host.Notify().Edit(guids, other);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].transform.operation, kTransformGeneric);
}

TEST_F(ElementEventsTest, DeletionsOfObservedElementsAreReported)
{
    const std::vector<API_Guid> guids = PlaceObserved(2);
    const API_Guid unobserved = PlaceHotspot(5, 5);
    host.Notify().Delete({guids[0], unobserved});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, APINotifyElement_Delete);
    EXPECT_EQ(calls[0].heads, std::vector<API_Guid>{guids[0]});
    // The unobserved element was really deleted, though its head was not reported.
    EXPECT_FALSE(host.Elements().StoredRecord(unobserved));

    // Changing only unobserved elements sends nothing at all.
    const API_Guid another = PlaceHotspot(6, 6);
    host.Notify().Change({another}, [](API_Element& element) { element.hotspot.pen = 2; });
    // Still the one call from the deletion above, as calls was not cleared.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ElementEventsTest, CodesOutsideTheBatchOnlyChangeTheLastCode)
{
    Notify(APINotifyElement_BeginEvents);
    Notify(APINotifyElement_New, {1, 0, 0, {}});
    // Sent inside an open batch: the code is overwritten, but the head from the New event stays
    // and no second one is added.
    for (Int32 code : {0, 6}) {
        Notify(code);
        EXPECT_EQ(gPendingElementEvents->lastEventCode, code);
        EXPECT_EQ(gPendingElementEvents->elementHeads.Count(), 1);
    }

    // An end without a begin still runs the engine on what the block holds.
    ResetPendingElementEvents(*gPendingElementEvents);
    Notify(APINotifyElement_Copy, {7, 0, 0, {}});
    Notify(APINotifyElement_EndEvents);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, APINotifyElement_Copy);
    ASSERT_EQ(calls[0].heads.size(), 1u);
    // The first GUID field serves as a marker, showing that this head came from the Copy event.
    EXPECT_EQ(calls[0].heads[0].time, 7u);
    ExpectBlockReset();

    // An empty batch reaches the engine with the begin marker's reset code.
    Notify(APINotifyElement_BeginEvents);
    Notify(APINotifyElement_EndEvents);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, -5);
    EXPECT_TRUE(calls[1].heads.empty());
}

}  // namespace

}  // namespace LV_TEST_UNIT
