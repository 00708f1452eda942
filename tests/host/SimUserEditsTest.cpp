/*
 * Drives simulated user commands against the host model and checks what the add-on hears, what the
 * model holds and which undo steps remain. The fixture registers handlers that log to globals and
 * can answer an edit by moving or deleting elements. Tests place elements, select them, run a
 * command through the fixture's user-edit object, then compare the returned count, the logged
 * codes and the stored records. Because the log outlives a command, tests clear it where they want
 * one command's codes alone.
 */
#include "SimUserEdits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "HostFixture.h"
#include "SimNotify.h"

namespace LV_TEST_UNIT {

namespace {

// What the add-on's handlers heard, and what its observer does in answer.
std::vector<Int32> gCodes;  // element codes, begin -1 and end -2 included
// One guid for each report; an emptied selection is reported with a null guid.
std::vector<API_Guid> gSelectionHeard;
API_Guid gFollower{};        // moved along when an element is edited
bool gDeleteCopies = false;  // the add-on removes what the user copies

// Answers from inside the notification, so its changes fall within the command still running. Undo
// and redo arrive under their own codes, so they do not push the follower along a second time.
GSErrCode Observe(const API_NotifyElementType* event)
{
    gCodes.push_back(event->notifyCode);
    if (event->notifyCode == APINotifyElement_Edit && !(gFollower == API_Guid{})) {
        API_Element follower;
        std::memset(&follower, 0, sizeof follower);
        follower.header.guid = gFollower;
        HostGetElement(&follower);
        follower.hotspot.position.x += 1.0;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        // All-ones bytes mark the position as the part to change; the rest of the mask stays zero,
        // so other fields of the follower are left as they are.
        std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
        HostChangeElement(&follower, &mask, nullptr, 0, true);
    }
    if (event->notifyCode == APINotifyElement_Copy && gDeleteCopies) {
        GS::Array<API_Guid> guids;
        guids.Push(event->elemHead.guid);
        HostDeleteElements(guids);
    }
    return NoError;
}

GSErrCode HearSelection(const API_Neig* neig)
{
    gSelectionHeard.push_back(neig->guid);
    return NoError;
}

class SimUserEditsTest : public HostTest {
protected:
    // The globals outlive each test's fixture, so they are reset here before the handlers are
    // installed; otherwise one test's codes or follower would leak into the next.
    SimUserEditsTest() : edits(host)
    {
        gCodes.clear();
        gSelectionHeard.clear();
        gFollower = {};
        gDeleteCopies = false;
        HostCatchNewElements(API_ZombieElemID, Observe);
        HostInstallElementObserver(Observe);
        HostCatchSelectionChange(HearSelection);
    }

    // Creates an element at (x, 0) and has the observer watch it. Creation itself logs no code,
    // which lets tests compare the log without clearing it first.
    API_Guid Element(Int32 type, double x, Int32 layer = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        EXPECT_EQ(HostGetElementDefaults(&element, nullptr), NoError);
        element.header.layer = layer;
        // The type-specific records share storage, so for a line this sets its begin point; a line
        // at x = 2 runs from (2, 0) to (2, 1).
        element.hotspot.position = {x, 0.0};
        if (type == API_LineID) element.line.end = {x, 1.0};
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        HostAttachElementObserver(element.header.guid, 0);
        return element.header.guid;
    }

    // A failed assertion here leaves only this helper, so the calling test carries on.
    void Select(std::initializer_list<API_Guid> guids)
    {
        ASSERT_EQ(edits.Select(ElementPicks(guids)), NoError);
    }

    // Returns a copy of the current record, so call it again after an edit. The guid must name an
    // existing element, since the lookup's result is dereferenced unchecked.
    API_Element Record(const API_Guid& guid) { return *host.Elements().StoredRecord(guid); }

    std::vector<API_Guid> Selected()
    {
        std::vector<API_Guid> guids;
        for (const API_Neig& neig : host.Elements().Selected()) guids.push_back(neig.guid);
        return guids;
    }

    sim::UserEdits edits;
};

TEST_F(SimUserEditsTest, ACommandIsOneBatchAndOneStepWithTheAddOnsAnswer)
{
    const API_Guid point = Element(API_HotspotID, 1.0);
    gFollower = Element(API_HotspotID, 5.0);
    Select({point});
    EXPECT_EQ(gSelectionHeard, std::vector<API_Guid>{point});

    // The count covers the selected point only, not the follower the add-on moves.
    ASSERT_EQ(edits.Drag(10.0, 2.0), 1u);
    // A single edit code: the follower's change from within the handler raises no notification, so
    // the handler does not run again for it.
    EXPECT_EQ(gCodes, (std::vector<Int32>{-1, APINotifyElement_Edit, -2}));
    EXPECT_DOUBLE_EQ(Record(point).hotspot.position.x, 11.0);
    EXPECT_DOUBLE_EQ(Record(gFollower).hotspot.position.x, 6.0);
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Drag"});

    // Undo takes back the user's edit and the add-on's answer together, and
    // tells the observer of both in one batch; redo brings both again.
    gCodes.clear();
    ASSERT_TRUE(edits.Undo());
    EXPECT_DOUBLE_EQ(Record(point).hotspot.position.x, 1.0);
    EXPECT_DOUBLE_EQ(Record(gFollower).hotspot.position.x, 5.0);
    EXPECT_EQ(gCodes, (std::vector<Int32>{-1, APINotifyElement_Undo, APINotifyElement_Undo, -2}));
    gCodes.clear();
    ASSERT_TRUE(edits.Redo());
    EXPECT_DOUBLE_EQ(Record(point).hotspot.position.x, 11.0);
    EXPECT_DOUBLE_EQ(Record(gFollower).hotspot.position.x, 6.0);
    EXPECT_EQ(gCodes, (std::vector<Int32>{-1, APINotifyElement_Redo, APINotifyElement_Redo, -2}));
    gCodes.clear();
    EXPECT_FALSE(edits.Redo());
    EXPECT_TRUE(gCodes.empty());
}

TEST_F(SimUserEditsTest, EachCommandSendsItsCode)
{
    const API_Guid point = Element(API_HotspotID, 1.0);
    const API_Guid line = Element(API_LineID, 2.0);
    // The rows run in order on the same two elements, so Delete must stay last. Each name is also
    // the undo step's expected name, and the count is both the return value and the number of
    // codes in the batch.
    const struct {
        const char* name;
        std::function<size_t()> run;
        Int32 code;
        size_t taken;
    } cases[] = {
        {"Rotate", [&] { return edits.Rotate(0, 0, 1.0); }, APINotifyElement_Edit, 2},
        {"Mirror", [&] { return edits.Mirror(0, 0, 0, 1); }, APINotifyElement_Edit, 2},
        {"Copy", [&] { return edits.Copy(3, 0); }, APINotifyElement_Copy, 2},
        // The info box's elevation takes the point only.
        {"Elevation", [&] { return edits.SetElevation(4.5); }, APINotifyElement_Change, 1},
        {"Delete", [&] { return edits.Delete(); }, APINotifyElement_Delete, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting anew is needed because Copy leaves its copies selected.
        Select({point, line});
        gCodes.clear();
        EXPECT_EQ(c.run(), c.taken);
        // For Elevation, which takes one element, this gives -1, Change, -2; for Delete it gives
        // -1, Delete, Delete, -2.
        std::vector<Int32> batch{-1};
        batch.insert(batch.end(), c.taken, c.code);
        batch.push_back(-2);
        EXPECT_EQ(gCodes, batch);
        EXPECT_EQ(host.Elements().UndoStepNames().back(), c.name);
        // Converted to a string because comparing two char pointers would compare addresses.
        if (std::string(c.name) == "Elevation") {
            EXPECT_EQ(Record(point).hotspot.height, 4.5);
        }
    }
    // The deleted elements left the selection, and the add-on heard of it.
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(gSelectionHeard.back(), API_Guid{});
    EXPECT_EQ(host.Elements().ElementCount(), 2u);  // the copies
    ExpectNoLeaks();
}

TEST_F(SimUserEditsTest, CopiesTheAddOnKeepsBecomeTheSelection)
{
    const API_Guid a = Element(API_HotspotID, 1.0);
    const API_Guid b = Element(API_HotspotID, 2.0);
    Select({a, b});
    ASSERT_EQ(edits.Copy(0.0, 5.0), 2u);
    const std::vector<API_Guid> copies = Selected();
    ASSERT_EQ(copies.size(), 2u);
    // The copies are selected in the order of their originals, so the first stands at (1, 5) and
    // the second at (2, 5).
    EXPECT_DOUBLE_EQ(Record(copies[0]).hotspot.position.y, 5.0);
    EXPECT_DOUBLE_EQ(Record(copies[1]).hotspot.position.x, 2.0);
    EXPECT_EQ(host.Elements().Selected()[0].kind, 50);

    gDeleteCopies = true;
    // The copies from the first call are what is copied now. Both new ones still count as taken
    // though the handler deletes them, leaving two originals and two earlier copies, and the
    // selection does not fall back to its former elements.
    ASSERT_EQ(edits.Copy(0.0, 5.0), 2u);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(host.Elements().ElementCount(), 4u);
}

TEST_F(SimUserEditsTest, LockedElementsStayAndNothingToDoIsNoStep)
{
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Locked");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const API_Guid free = Element(API_HotspotID, 1.0);
    // Creating the attribute filled in the layer's index, which is used here.
    const API_Guid locked = Element(API_HotspotID, 2.0, layer.header.index);
    ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, API_LayerFlag_Locked));

    Select({free, locked});
    EXPECT_EQ(edits.Drag(1.0, 0.0), 1u);
    EXPECT_DOUBLE_EQ(Record(locked).hotspot.position.x, 2.0);

    Select({locked});
    EXPECT_EQ(edits.Drag(1.0, 0.0), 0u);
    EXPECT_EQ(edits.Delete(), 0u);
    edits.Deselect();
    EXPECT_EQ(edits.Drag(1.0, 0.0), 0u);
    EXPECT_EQ(host.Elements().UndoStepNames(), std::vector<std::string>{"Drag"});
    // The log was never cleared, so this one batch shows that the three commands with nothing to
    // do sent not even a begin and an end.
    EXPECT_EQ(gCodes, (std::vector<Int32>{-1, APINotifyElement_Edit, -2}));
}

// An edit that would take a point beyond the plan's limit (1e9 m), or to no
// number, is refused whole with the host's message: nothing moves, the
// add-on hears nothing and no step is left. Up to the limit it is made.
TEST_F(SimUserEditsTest, AnEditBeyondThePlansLimitIsRefusedWhole)
{
    const API_Guid point = Element(API_HotspotID, 9e8);
    const API_Guid line = Element(API_LineID, 1.0);
    const double degree = std::numbers::pi / 180.0;
    // From x = 9e8, dragging by 2e8 gives 1.1e9, mirroring about x = -6e8 gives -2.1e9, and a
    // quarter turn about (-5e8, 0) gives y = 1.4e9. In the 1e308 row the product with pi overflows
    // to infinity before the division, so the angle is not finite. The accepted drag comes last
    // because it moves the point the other rows start from.
    const struct {
        const char* name;
        std::function<size_t(sim::UserEdits&)> edit;
        bool refused;
    } cases[] = {
        {"drag 1e300", [](sim::UserEdits& e) { return e.Drag(1e300, 0.0); }, true},
        {"drag past the limit", [](sim::UserEdits& e) { return e.Drag(2e8, 0.0); }, true},
        {"drag to no number", [](sim::UserEdits& e) { return e.Drag(0.0, NAN); }, true},
        {"rotate 1e308 degrees",
         [](sim::UserEdits& e) { return e.Rotate(0.0, 0.0, 1e308 * std::numbers::pi / 180); },
         true},
        {"rotate out of the plan",
         [degree](sim::UserEdits& e) { return e.Rotate(-5e8, 0.0, 90 * degree); }, true},
        {"mirror far away", [](sim::UserEdits& e) { return e.Mirror(-6e8, 0.0, -6e8, 1.0); }, true},
        {"copy 1e300", [](sim::UserEdits& e) { return e.Copy(0.0, 1e300); }, true},
        {"drag to the limit", [](sim::UserEdits& e) { return e.Drag(1e8, 0.0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select({point, line});
        gCodes.clear();
        const size_t steps = host.Elements().UndoStepNames().size();
        const double x = Record(point).hotspot.position.x;
        const size_t taken = c.edit(edits);
        EXPECT_EQ(taken, c.refused ? 0u : 2u);
        // The accepted row follows refused ones, so it also shows that a successful edit leaves no
        // earlier message behind.
        EXPECT_EQ(edits.Refusal().empty(), !c.refused) << edits.Refusal();
        if (!c.refused) continue;
        EXPECT_EQ(edits.Refusal(),
                  "the elements would leave the plan; no point may lie farther than 1000000000 m "
                  "from the origin");
        EXPECT_TRUE(gCodes.empty());
        EXPECT_EQ(host.Elements().UndoStepNames().size(), steps);
        EXPECT_EQ(Record(point).hotspot.position.x, x);
        // The line alone would stay within the limit in a drag of 2e8, yet it must not move when
        // the point cannot.
        EXPECT_EQ(Record(line).line.begin.x, 1.0);
        EXPECT_EQ(Record(line).line.end.y, 1.0);
        EXPECT_EQ(host.Elements().ElementCount(), 2u);
    }
    // Exactly on the limit is accepted: 9e8 + 1e8 has no rounding in a double, so exact comparison
    // holds.
    EXPECT_EQ(Record(point).hotspot.position.x, 1e9);
}

}  // namespace

}  // namespace LV_TEST_UNIT
