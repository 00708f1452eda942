// The operator engine's chain: which hooks run for which event code, in
// what order, what a false answer stops, and what happens after the chain
// whatever it answered. The batches come from the simulated user through
// the shell's element handler; the hooks are observed.

#include "terrain/OperatorEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "SimInterface.h"
#include "SimNotify.h"
#include "shell/ElementEvents.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "terrain/ElementAccess.h"

namespace LV_TEST_UNIT {

namespace {

// What the observed hooks saw; a hook named in failing answers false.
struct Spy {
    // Names in the order the hooks ran. The tests clear the list before each operation they
    // compare, since it otherwise grows over the whole test.
    std::vector<std::string> calls;
    std::string failing;
    bool setSkirt = false;
    // The heads the survey-point hook was handed, with their code, and the
    // earlier states beside them.
    std::vector<std::pair<Int32, std::vector<API_Guid>>> pointBatches;
    // Runs parallel to pointBatches: entry i holds the earlier states handed over with batch i.
    std::vector<std::vector<API_Guid>> pointBefore;
};
// The hooks carry no state of their own, so they reach the running test's spy through this
// pointer. It is set only while a fixture lives, and a hook that ran outside that time would go
// through null.
Spy* gSpy = nullptr;

// The name is recorded before the answer is given, so a hook that fails is itself the last entry
// of the chain it ends.
bool Note(const std::string& name)
{
    gSpy->calls.push_back(name);
    return name != gSpy->failing;
}

template <const char* Name>
bool Event(void*, Int32, TQ_List<API_Elem_Head>*)
{
    return Note(Name);
}
template <const char* Name>
bool Heads(void*, TQ_List<API_Elem_Head>*)
{
    return Note(Name);
}

// A template can take the address of a named static array but not a string literal, so each hook
// name needs an array of its own.
constexpr char kSections[] = "sections", kContours[] = "contours", kBuildings[] = "buildings",
               kBasins[] = "basins", kPaint[] = "paint", kWalls[] = "walls",
               kRetaining[] = "retaining", kBridges[] = "bridges", kGradients[] = "gradients",
               kNewEnds[] = "newEnds";

const EventHook kKindHooks[] = {Event<kBuildings>, Event<kBasins>,    Event<kPaint>,
                                Event<kWalls>,     Event<kRetaining>, Event<kBridges>};

// The operator objects of the kinds, with the road sections' hook among them.
const OperatorLink kOperatorLinks[] = {
    {TagKind::Road, nullptr},    {TagKind::RoadSection, Event<kSections>},
    {TagKind::Railway, nullptr}, {TagKind::Ditch, nullptr},
    {TagKind::Digging, nullptr}, {TagKind::Kind19, nullptr},
    {TagKind::Sidewalk, nullptr}};

// The module's own kinds, with every hook observed.
ElementEventHooks SpyHooks()
{
    // Starting from the module's own table keeps its element kinds and filters in force; only the
    // hooks assigned below are replaced.
    ElementEventHooks hooks = ModuleElementEventHooks();
    hooks.operatorObjects = [](TagKind kind, Int32, TQ_List<API_Elem_Head>&) {
        // The kind's number goes into the name, so the road's call is noted as "op6" and the
        // ditch's as "op22".
        return Note("op" + std::to_string(static_cast<Int32>(kind)));
    };
    // An entry with a hook of its own runs that hook, and one with nullptr goes to
    // operatorObjects. That is why "sections" stands between "op6" and "op21" in the expected
    // order.
    hooks.operatorLinks = kOperatorLinks;
    hooks.operatorLinkCount = Int32(sizeof kOperatorLinks / sizeof kOperatorLinks[0]);
    hooks.newContourObjects = Heads<kContours>;
    hooks.kindHooks = kKindHooks;
    hooks.kindHookCount = Int32(sizeof kKindHooks / sizeof kKindHooks[0]);
    hooks.gradients = Heads<kGradients>;
    hooks.terrain = [](void* context, Int32, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*) {
        // The cast relies on the engine handing its hooks the pending block as their context.
        // Setting the flag here stands in for a terrain hook that has made the skirt visible.
        if (gSpy->setSkirt) static_cast<PendingElementEvents*>(context)->skirtChanged = 1;
        return Note("terrain");
    };
    hooks.points = [](void*, Int32 code, TQ_List<API_Elem_Head>* heads,
                      TQ_List<API_Element>* before) {
        // GUIDs are copied out because the lists belong to the engine and are not ours after the
        // call.
        std::vector<API_Guid> guids, earlier;
        for (Int32 i = 0; i < heads->Count(); ++i) guids.push_back((*heads)[i].guid);
        for (Int32 i = 0; i < before->Count(); ++i) earlier.push_back((*before)[i].header.guid);
        gSpy->pointBatches.push_back({code, guids});
        gSpy->pointBefore.push_back(earlier);
        return Note("points");
    };
    hooks.newConstraintEnds = Heads<kNewEnds>;
    hooks.restoreConstraintEnds = [](void*, TQ_List<API_Elem_Head>*, TQ_List<API_Element>*) {
        return Note("restoreEnds");
    };
    hooks.crossingConstraints = [](void*) { return Note("crossing"); };
    return hooks;
}

// Runs the real engine on the shell's pending block, with the observed hooks in place of the
// module's. The events are thus collected and filtered as usual before a spy sees them.
Int32 RunWithSpies(void*, const char*, const ToolCallInfo&)
{
    ProcessElementEvents(*gPendingElementEvents, SpyHooks(), *gOperatorLayerNames);
    return 0;
}

const std::vector<std::string> kOperatorsAndSections = {"op6", "sections", "op21", "op22",
                                                        "op7", "op19",     "op11"};
const std::vector<std::string> kKinds = {"buildings", "basins",    "paint",
                                         "walls",     "retaining", "bridges"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class OperatorEngineTest : public HostTest {
protected:
    OperatorEngineTest() : observer(RunWithSpies, nullptr)
    {
        gSpy = &spy;
        // The pending block is global, so events left by an earlier test are dropped before the
        // handler is put in place.
        ResetPendingElementEvents(*gPendingElementEvents);
        HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
        HostInstallElementObserver(ElementEventHandler);
        gOwnElementCreation = false;
    }
    void TearDown() override
    {
        // Emptied before the leak count, so that whatever the block still holds is not taken for a
        // leak.
        ResetPendingElementEvents(*gPendingElementEvents);
        ExpectNoLeaks();
    }
    ~OperatorEngineTest() override
    {
        gOwnElementCreation = false;
        gSpy = nullptr;
    }

    // Changes, edits and deletions are reported only for elements with an observer. Elements that
    // are merely sent as new can come straight from CreateTagged.
    API_Element Observed(Int32 type, Int32 kind)
    {
        API_Element element = CreateTagged(type, kind);
        HostAttachElementObserver(element.header.guid, 0);
        return element;
    }

    // Counts over the whole test, since the alerts are not cleared between operations. Expected
    // figures therefore add up: a later 2 means one more message than the earlier 1.
    size_t AlertsWith(const std::string& text)
    {
        size_t n = 0;
        for (const sim::AlertRecord& alert : host.UI().Alerts())
            if (alert.largeText.find(text) != std::string::npos) ++n;
        return n;
    }

    bool OperatorLayerExists()
    {
        API_Attribute layer;
        // Zeroed first, so the layer is looked up by its type and name alone and no stray index
        // can steer the search.
        std::memset(&layer, 0, sizeof layer);
        layer.header.typeID = API_LayerAttrID;
        std::strcpy(layer.header.name, "LV_Operators");
        return HostGetAttribute(&layer) == NoError;
    }

    Spy spy;
    ScopedToolObserver observer;
};

const char kSkirtText[] = "To correctly manage the skirt";
const char kWallText[] = "Editing of the retaining walls";

// One tagged point goes through every event code. The user's new elements and copies add the
// contour and constraint-end hooks, and an edit adds the gradients and the restoring of ends. A
// change, a deletion and the add-on's own new element run just the common chain.
TEST_F(OperatorEngineTest, EachEventCodeRunsItsHooksInTheChainsOrder)
{
    const API_Element point = Observed(API_HotspotID, 1);
    struct Row {
        const char* what;
        bool ownCreation;
        std::function<void()> act;
        std::vector<std::string> hooks;
    };
    const std::vector<std::string> tail = {"terrain", "points"};
    const Row rows[] = {
        {"the user's new element", false, [&] { host.Notify().SendNew({point.header.guid}); },
         Join({kOperatorsAndSections, {"contours"}, kKinds, tail, {"newEnds", "crossing"}})},
        {"the add-on's own new element", true, [&] { host.Notify().SendNew({point.header.guid}); },
         Join({kOperatorsAndSections, kKinds, tail, {"crossing"}})},
        {"a copy", false, [&] { host.Notify().Copy({point.header.guid}, nullptr); },
         Join({kOperatorsAndSections, {"contours"}, kKinds, tail, {"newEnds", "crossing"}})},
        {"a change", false,
         [&] {
             host.Notify().Change({point.header.guid}, [](API_Element& e) { e.hotspot.pen = 3; });
         },
         Join({kOperatorsAndSections, kKinds, tail, {"crossing"}})},
        {"an edit", false,
         [&] { host.Notify().Edit({point.header.guid}, sim::Notifications::Drag(1, 0)); },
         Join({kOperatorsAndSections, kKinds, {"gradients"}, tail, {"restoreEnds", "crossing"}})},
    };
    for (const Row& row : rows) {
        spy.calls.clear();
        // Set again for every row, because handling a batch clears the flag.
        gOwnElementCreation = row.ownCreation;
        row.act();
        EXPECT_EQ(spy.calls, row.hooks) << row.what;
        EXPECT_FALSE(gOwnElementCreation) << row.what;
    }

    // Deletions are not filtered: the elements are gone, yet the chain runs.
    const API_Element other = CreateTagged(API_HotspotID, 0);
    HostAttachElementObserver(other.header.guid, 0);
    spy.calls.clear();
    host.Notify().Delete({other.header.guid});
    // The same chain as for a change: a deletion has no hook that runs for it alone.
    EXPECT_EQ(spy.calls, Join({kOperatorsAndSections, kKinds, tail, {"crossing"}}));
    EXPECT_EQ(host.UI().Alerts().size(), 0u);
}

TEST_F(OperatorEngineTest, AFalseAnswerEndsTheChainButTheBatchIsStillClosed)
{
    const API_Element point = Observed(API_HotspotID, 1);
    // The layer must be missing at the start. The first row stops at the very first hook, so
    // finding the layer afterwards shows that it is made outside the chain.
    ASSERT_FALSE(OperatorLayerExists());
    struct Row {
        const char* failing;
        std::vector<std::string> hooks;
    };
    const Row rows[] = {
        {"op6", {"op6"}},
        {"op22", {"op6", "sections", "op21", "op22"}},
        {"walls",
         Join({kOperatorsAndSections, {"contours", "buildings", "basins", "paint", "walls"}})},
        // A failing constraint check also skips the crossing check.
        {"newEnds",
         Join({kOperatorsAndSections, {"contours"}, kKinds, {"terrain", "points"}, {"newEnds"}})},
    };
    for (const Row& row : rows) {
        spy.calls.clear();
        spy.failing = row.failing;
        gOwnElementCreation = false;
        host.Notify().Copy({point.header.guid}, nullptr);
        // The failing hook is the last name in each list. With "op22", for example, four names are
        // noted and "op7" is not reached.
        EXPECT_EQ(spy.calls, row.hooks) << row.failing;
        EXPECT_TRUE(OperatorLayerExists()) << row.failing;
        EXPECT_FALSE(gOwnElementCreation) << row.failing;
        // The block must be empty even after a broken chain, or these heads would be handled again
        // with the next batch.
        EXPECT_EQ(gPendingElementEvents->elementHeads.Count(), 0);
    }

    // The skirt message still comes when the terrain hook set it and a later
    // hook failed.
    spy.setSkirt = true;
    spy.failing = "crossing";
    host.Notify().Copy({point.header.guid}, nullptr);
    EXPECT_EQ(AlertsWith(kSkirtText), 1u);
}

TEST_F(OperatorEngineTest, ABatchOfForeignElementsRunsNoHookAndOnlyKeepsTheOperatorLayer)
{
    const API_Element untagged = Observed(API_HotspotID, 0);
    // A kind counts only on the element type that belongs to it, so this tag does not make the
    // line one of the add-on's elements.
    const API_Element wrongKind = Observed(API_LineID, 1);  // a line tagged as a point
    host.Notify().Change({untagged.header.guid, wrongKind.header.guid},
                         [](API_Element& e) { e.header.layer = 1; });
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_TRUE(OperatorLayerExists());
    EXPECT_TRUE(host.UI().Alerts().empty());

    // An end marker without events: the block is reset, the layer made sure
    // of, and an own creation flag cleared.
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "LV_Operators");
    // Besides showing that the layer exists, the lookup fills in the index needed to delete it.
    ASSERT_EQ(HostGetAttribute(&layer), NoError);
    GS::Array<Int32> indices;
    indices.Push(layer.header.index);
    ASSERT_EQ(HostDeleteAttributes(API_LayerAttrID, indices), NoError);
    gOwnElementCreation = true;
    API_NotifyElementType event;
    std::memset(&event, 0, sizeof event);
    // A begin marker followed at once by an end marker makes a batch with no element in it.
    event.notifyCode = APINotifyElement_BeginEvents;
    ElementEventHandler(&event);
    event.notifyCode = APINotifyElement_EndEvents;
    ElementEventHandler(&event);
    EXPECT_TRUE(spy.calls.empty());
    EXPECT_TRUE(OperatorLayerExists());
    EXPECT_FALSE(gOwnElementCreation);
}

TEST_F(OperatorEngineTest, RetainingWallsAndTheSkirtShowOneMessagePerBatch)
{
    const API_Element wall = Observed(API_ObjectID, 15);
    ASSERT_TRUE(LoadAddonLibrary(host));

    host.Notify().Copy({wall.header.guid}, nullptr);
    EXPECT_EQ(AlertsWith(kWallText), 1u);

    // A wall the add-on itself has just placed shows nothing; the user's
    // new wall does.
    gOwnElementCreation = true;
    // The flag covers one batch only. This call uses it up, so the same call repeated below counts
    // as the user's and raises the total from 1 to 2.
    host.Notify().SendNew({wall.header.guid});
    EXPECT_EQ(AlertsWith(kWallText), 1u);
    host.Notify().SendNew({wall.header.guid});
    EXPECT_EQ(AlertsWith(kWallText), 2u);

    // Edits of walls are not collected.
    host.Notify().Edit({wall.header.guid}, sim::Notifications::Drag(1, 1));
    EXPECT_EQ(AlertsWith(kWallText), 2u);

    // A changed wall together with a skirt made visible: the skirt message
    // only.
    spy.setSkirt = true;
    host.Notify().Change({wall.header.guid}, [](API_Element& e) { e.object.pen = 2; });
    EXPECT_EQ(AlertsWith(kWallText), 2u);
    // The terrain hook sets the skirt flag during the chain, so the choice between the two
    // messages can only fall after the hooks have run.
    EXPECT_EQ(AlertsWith(kSkirtText), 1u);

    // A wall alone in a batch is kept for the hooks, being the add-on's own.
    spy.setSkirt = false;
    spy.calls.clear();
    host.Notify().Change({wall.header.guid}, [](API_Element& e) { e.object.pen = 3; });
    EXPECT_FALSE(spy.calls.empty());
    EXPECT_EQ(AlertsWith(kWallText), 3u);
}

TEST_F(OperatorEngineTest, TheAddonsOwnNewPlainElementsReachTheHooksAsTheFirstOfItsKinds)
{
    const API_Element untagged = CreateTagged(API_HotspotID, 0);
    const API_Element first = CreateTagged(API_HotspotID, 1);
    const API_Element second = CreateTagged(API_HotspotID, 1);
    const API_Element wall = CreateTagged(API_ObjectID, 15);
    const API_Element line = CreateTagged(API_LineID, 0);
    ASSERT_TRUE(LoadAddonLibrary(host));

    // Objects all go on; of the rest, only the first of the add-on's kinds.
    gOwnElementCreation = true;
    host.Notify().SendNew(
        {untagged.header.guid, first.header.guid, wall.header.guid, second.header.guid});
    ASSERT_EQ(spy.pointBatches.size(), 1u);
    // Of the four sent, the untagged point is dropped, the first tagged point passes, the wall
    // passes as an object, and the second tagged point is dropped because one has already gone
    // through. The order sent is kept.
    EXPECT_EQ(spy.pointBatches[0].second,
              (std::vector<API_Guid>{first.header.guid, wall.header.guid}));
    EXPECT_EQ(spy.calls.back(), "crossing");

    // Without one of its kinds, the chain does not run; the user's new
    // elements all go on.
    spy.calls.clear();
    gOwnElementCreation = true;
    // Neither element is of the add-on's kinds, so nothing is left to hand on. The batch still
    // clears the flag, which makes the next one the user's.
    host.Notify().SendNew({untagged.header.guid, line.header.guid});
    EXPECT_TRUE(spy.calls.empty());
    host.Notify().SendNew({first.header.guid, second.header.guid});
    // Clearing the calls leaves pointBatches as it was, so the new batch is the second entry.
    ASSERT_EQ(spy.pointBatches.size(), 2u);
    EXPECT_EQ(spy.pointBatches[1].second,
              (std::vector<API_Guid>{first.header.guid, second.header.guid}));
}

TEST_F(OperatorEngineTest, AMixedBatchHandsEachElementOnWithItsOwnCode)
{
    const API_Element placed = Observed(API_HotspotID, 1);
    const API_Element moved = Observed(API_HotspotID, 1);
    const API_Element removed = Observed(API_HotspotID, 1);
    const API_Element before = *host.Elements().StoredRecord(moved.header.guid);
    // The head is kept so that the delete event can still name an element that has left the
    // project by the time the batch is sent.
    const API_Elem_Head removedHead = removed.header;
    ASSERT_EQ(HostDeleteElements([&] {
                  GS::Array<API_Guid> guids;
                  guids.Push(removed.header.guid);
                  return guids;
              }()),
              NoError);
    const API_EditPars drag = sim::Notifications::Drag(2, 0);

    // Codes and heads go in pairs by position. The single earlier state belongs to the edit, the
    // only event here that has one.
    host.Notify().SendMixedBatch(
        {APINotifyElement_New, APINotifyElement_Edit, APINotifyElement_Delete},
        {placed.header, moved.header, removedHead}, {before}, &drag);

    // The chain runs once for each code, in the order of the events, and each run sees only the
    // elements of its own code.
    ASSERT_EQ(spy.pointBatches.size(), 3u);
    EXPECT_EQ(spy.pointBatches[0].first, APINotifyElement_New);
    EXPECT_EQ(spy.pointBatches[0].second, std::vector<API_Guid>{placed.header.guid});
    EXPECT_EQ(spy.pointBatches[1].first, APINotifyElement_Edit);
    EXPECT_EQ(spy.pointBatches[1].second, std::vector<API_Guid>{moved.header.guid});
    EXPECT_EQ(spy.pointBatches[2].first, APINotifyElement_Delete);
    EXPECT_EQ(spy.pointBatches[2].second, std::vector<API_Guid>{removedHead.guid});
    // The new and the deleted point come with an empty list; only the edited one has its earlier
    // state beside it.
    EXPECT_EQ(spy.pointBefore, (std::vector<std::vector<API_Guid>>{{}, {moved.header.guid}, {}}));
    // The new point's part ran the new-element links, the edit's part the
    // end restore.
    EXPECT_EQ(std::count(spy.calls.begin(), spy.calls.end(), "newEnds"), 1);
    EXPECT_EQ(std::count(spy.calls.begin(), spy.calls.end(), "restoreEnds"), 1);
}

}  // namespace

}  // namespace LV_TEST_UNIT
