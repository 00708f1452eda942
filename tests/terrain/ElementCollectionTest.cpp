/*
 * Checks the functions that gather tagged or selected elements into lists, read and write the
 * object tool's defaults, and bring a window to the front, all against a simulated host. A test
 * creates its elements through the fixture, makes the call, and compares the returned bool or
 * count, the guids in the list and often the host's journal. Refusals are armed by call name just
 * before the call that must meet them. Where a call moves the current database or the active tool,
 * the tests also look that it was put back.
 */
#include "terrain/ElementCollection.h"

#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"
#include "ParamRecords.h"
#include "SimSelection.h"

namespace LV_TEST_UNIT {

namespace {

// The value itself is not compared anywhere here; it only has to be an error, as the tests look at
// the bool or count that the tested function makes of it.
constexpr GSErrCode kRefused = GSErrCode(0x81061234);

class ElementCollectionTest : public HostTest {
protected:
    // Runs after the test body has returned, so the lists declared in the body are already
    // destroyed and only memory that nobody released is left to count.
    void TearDown() override { ExpectNoLeaks(); }

    // Asks the host directly instead of through CountSelectedElements, so the window test does not
    // lean on another function under test. It is itself a HostGetSelection call and would use up a
    // refusal armed for that name.
    size_t SelectedCount()
    {
        API_SelectionInfo info{};
        HostGetSelection(&info, nullptr, false);
        return size_t(info.count);
    }

    // The journal lines that start with one of the prefixes, in order.
    std::vector<std::string> Calls(const std::vector<std::string>& prefixes)
    {
        std::vector<std::string> found;
        // rfind with position 0 can match only at the start of the line, which makes it a
        // starts-with test. A line that matched two prefixes would be listed twice, so callers
        // pass prefixes that exclude each other.
        for (const std::string& line : host.Log().Lines())
            for (const std::string& prefix : prefixes)
                if (line.rfind(prefix, 0) == 0) found.push_back(line);
        return found;
    }
};

// Reduces a list to its guids, so that one comparison covers length, members and order. The three
// item types keep the guid at different depths; if constexpr drops the branches not taken, which
// would not compile for the other types. An item type not named here needs a header member.
template <typename T>
std::vector<API_Guid> Guids(const TQ_List<T>& list)
{
    std::vector<API_Guid> guids;
    for (Int32 i = 0; i < list.Count(); ++i) {
        if constexpr (std::is_same_v<T, API_Elem_Head>)
            guids.push_back(list[i].guid);
        else if constexpr (std::is_same_v<T, ElemData>)
            guids.push_back(list[i].element.header.guid);
        else
            guids.push_back(list[i].header.guid);
    }
    return guids;
}

// Tag values as CreateTagged takes them. The tests pair 1 with TagKind::TerrainPoint and 6 with
// TagKind::Road, and pass 0 for an element that must match neither.
constexpr Int32 kPoint = 1;
constexpr Int32 kRoad = 6;

// Kind and type must both match. The decoys each miss one: a hotspot tagged as road, a hotspot
// with tag 0, and an object tagged as point.
TEST_F(ElementCollectionTest, TaggedElementsOfTheKindAndTypeAreAppendedInProjectOrder)
{
    // An untagged line that no query here can find, so its place at the front of the results shows
    // that the list was appended to and not rebuilt.
    const API_Element old = CreateTagged(API_LineID, 0);
    const API_Element p1 = CreateTagged(API_HotspotID, kPoint);
    CreateTagged(API_HotspotID, kRoad);
    CreateTagged(API_HotspotID, 0);
    CreateTagged(API_ObjectID, kPoint);
    const API_Element p2 = CreateTagged(API_HotspotID, kPoint);
    const std::vector<API_Guid> expected{old.header.guid, p1.header.guid, p2.header.guid};

    TQ_List<API_Element> elements;
    elements.Insert(old, -1);
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, false, elements));
    EXPECT_EQ(Guids(elements), expected);

    TQ_List<API_Elem_Head> heads;
    heads.Insert(old.header, -1);
    ASSERT_TRUE(CollectTaggedElementHeads(TagKind::TerrainPoint, API_HotspotID, false, heads));
    EXPECT_EQ(Guids(heads), expected);

    // Only one hotspot carries the road tag, so the same elements now give a single entry, and the
    // entry has to bring its tag value along.
    TQ_List<ElemData> data;
    ASSERT_TRUE(CollectTaggedElementData(TagKind::Road, API_HotspotID, false, data));
    ASSERT_EQ(data.Count(), 1);
    EXPECT_EQ(data[0].kind, kRoad);

    // No element of the type: true, list unchanged.
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainPoint, API_MeshID, false, elements));
    EXPECT_EQ(Guids(elements), expected);
}

// The third argument asks for the floor plan database during the read. Without it, tags that
// cannot be read in 3D count as no match, and the call still returns true.
TEST_F(ElementCollectionTest, TaggedCollectionIn3DWindowReadsOnTheFloorPlan)
{
    const API_Element p = CreateTagged(API_HotspotID, kPoint);
    BringToFront(APIWind_3DModel);

    // The user data cannot be read on the 3D database.
    TQ_List<API_Element> elements;
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, false, elements));
    EXPECT_EQ(elements.Count(), 0);

    // Bringing the 3D window forward and the first collection leave journal lines of their own,
    // which must not enter the count below.
    host.Log().Clear();
    ASSERT_TRUE(CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, true, elements));
    EXPECT_EQ(Guids(elements), std::vector<API_Guid>{p.header.guid});
    const std::vector<std::string> calls = Calls({"HostDatabase CDAT", "HostGetElementUserData"});
    // With one hotspot in the project, three lines are the switch to the floor plan, a single user
    // data read and the switch back.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "HostDatabase CDAT 1: ok");
    EXPECT_EQ(calls.back(), "HostDatabase CDAT 4: ok");
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

    // When the switch is refused the call fails before it adds anything: the list keeps the one
    // guid from the successful call, neither emptied nor doubled.
    host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
    EXPECT_FALSE(CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, true, elements));
    EXPECT_EQ(Guids(elements), std::vector<API_Guid>{p.header.guid});
}

TEST_F(ElementCollectionTest, HasElementTagTellsTheKind)
{
    const API_Element road = CreateTagged(API_ObjectID, kRoad);
    const API_Element plain = CreateTagged(API_ObjectID, 0);
    ElementTag tag;
    EXPECT_TRUE(HasElementTag(tag, TagKind::Road, road, false));
    EXPECT_FALSE(HasElementTag(tag, TagKind::TerrainPoint, road, false));
    EXPECT_FALSE(HasElementTag(tag, TagKind::Road, plain, false));

    BringToFront(APIWind_3DModel);
    // The same element answered true on the floor plan. Without the switch its tag cannot be read,
    // and that looks the same as having no such tag.
    EXPECT_FALSE(HasElementTag(tag, TagKind::Road, road, false));
    EXPECT_TRUE(HasElementTag(tag, TagKind::Road, road, true));
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
}

// 0 means that nothing is selected and -1 that the selection could not be read, so callers must
// not treat the result as a plain count. A type of 0 counts every type: the hotspot and the line
// give 2, the line alone 1.
TEST_F(ElementCollectionTest, CountSelectedElementsTellsEmptyFromUnreadable)
{
    EXPECT_EQ(CountSelectedElements(true, 0, false, false, -1), 0);
    const API_Element a = CreateTagged(API_HotspotID, 0);
    const API_Element b = CreateTagged(API_LineID, 0);
    SelectElements({a, b});
    EXPECT_EQ(CountSelectedElements(true, 0, false, false, -1), 2);
    EXPECT_EQ(CountSelectedElements(true, API_LineID, false, false, -1), 1);
    // The 1 counts from this line on. The selection has been read several times already, and it is
    // the next read that is refused.
    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    EXPECT_EQ(CountSelectedElements(true, 0, false, false, -1), -1);
}

TEST_F(ElementCollectionTest, SelectedElementsClearOrAppend)
{
    const API_Element old = CreateTagged(API_LineID, 0);
    const API_Element a = CreateTagged(API_HotspotID, 0);
    const API_Element b = CreateTagged(API_HotspotID, 0);
    SelectElements({a, b});

    TQ_List<API_Element> elements;
    elements.Insert(old, -1);
    // The second argument decides between the two modes: false keeps the old line in front of the
    // selection, true empties the list first. Without the emptying, the second call would leave
    // five entries instead of two.
    ASSERT_TRUE(CollectSelectedElements(elements, false, 0, false, false, -1));
    EXPECT_EQ(Guids(elements),
              (std::vector<API_Guid>{old.header.guid, a.header.guid, b.header.guid}));
    ASSERT_TRUE(CollectSelectedElements(elements, true, 0, false, false, -1));
    EXPECT_EQ(Guids(elements), (std::vector<API_Guid>{a.header.guid, b.header.guid}));

    TQ_List<API_Elem_Head> heads;
    heads.Insert(old.header, -1);
    ASSERT_TRUE(CollectSelectedElementHeads(heads, true, 0, false, false, -1));
    EXPECT_EQ(Guids(heads), (std::vector<API_Guid>{a.header.guid, b.header.guid}));

    // Refused in append mode, the call leaves the two earlier entries alone.
    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    EXPECT_FALSE(CollectSelectedElements(elements, false, 0, false, false, -1));
    EXPECT_EQ(elements.Count(), 2);
}

// The old object has the right kind and type but is not selected, so it can only come from the
// list passed in. Of the selected three, point has the wrong kind and spot the wrong type.
TEST_F(ElementCollectionTest, SelectedTaggedElementsAreAlwaysAppended)
{
    const API_Element old = CreateTagged(API_ObjectID, kRoad);
    const API_Element road = CreateTagged(API_ObjectID, kRoad);
    const API_Element point = CreateTagged(API_ObjectID, kPoint);
    const API_Element spot = CreateTagged(API_HotspotID, kRoad);
    SelectElements({point, road, spot});
    // The 3D window is in front, where tags cannot be read, so the call has to work on the floor
    // plan and then restore the database.
    BringToFront(APIWind_3DModel);

    TQ_List<API_Element> elements;
    elements.Insert(old, -1);
    ASSERT_TRUE(
        CollectSelectedTaggedElements(TagKind::Road, API_ObjectID, false, true, elements, true));
    EXPECT_EQ(Guids(elements), (std::vector<API_Guid>{old.header.guid, road.header.guid}));
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);

    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    EXPECT_FALSE(
        CollectSelectedTaggedElements(TagKind::Road, API_ObjectID, false, true, elements, true));
    EXPECT_EQ(elements.Count(), 2);
}

TEST_F(ElementCollectionTest, ObjectDefaultsSwitchTheToolboxOnlyWhenNeeded)
{
    // Each row holds the active tool and the exact toolbox switches expected. From the line tool
    // there are two, to the object tool and back; with the object tool already active there must
    // be none.
    struct Row {
        const char* name;
        Int32 tool;
        std::vector<std::string> switches;
    };
    const Row rows[] = {
        {"line tool",
         API_LineID,
         {"HostEnvironment STBX 6 0: ok", "HostEnvironment STBX 19 0: ok"}},
        {"object tool", API_ObjectID, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        host.Tools().SelectTool(row.tool, 0);
        // Selecting the tool for the row may be journalled too, so the journal is emptied after
        // it.
        host.Log().Clear();
        API_Element element;
        ASSERT_TRUE(GetObjectDefaults(&element, nullptr));
        EXPECT_EQ(element.header.type, API_ObjectID);
        EXPECT_EQ(Calls({"HostEnvironment STBX"}), row.switches);
        EXPECT_EQ(host.Tools().Current().typeID, row.tool);
    }
}

TEST_F(ElementCollectionTest, ObjectDefaultsRoundTripAndTheMemoIsAlwaysDisposed)
{
    host.Tools().SelectTool(API_LineID, 0);
    API_Element element;
    API_ElementMemo memo;
    ASSERT_TRUE(GetObjectDefaults(&element, &memo));
    element.object.libPartIndex = 12;
    element.object.sizeA = 2.5;
    // SetObjectDefaults takes over the memo: it releases the parameters and sets the pointer to
    // null, on success and on failure alike. The caller must not count on them after the call.
    memo.params = ParamRecords().Number("A", 2.5).Build();
    ASSERT_TRUE(SetObjectDefaults(element, &memo));
    EXPECT_EQ(memo.params, nullptr);
    EXPECT_EQ(host.Tools().Current().typeID, API_LineID);

    API_Element read;
    ASSERT_TRUE(GetObjectDefaults(&read, &memo));
    EXPECT_EQ(read.object.libPartIndex, 12);
    EXPECT_EQ(read.object.sizeA, 2.5);
    ASSERT_EQ(ParamRecordCount(memo.params), 1);
    EXPECT_STREQ(ParamRecord(memo.params, 0).name, "A");
    // A memo filled by GetObjectDefaults stays with the caller, unlike one handed to
    // SetObjectDefaults. Without this line the leak check in TearDown would fail.
    HostDisposeElementMemo(&memo);

    // A toolbox that cannot be read or switched: false, the memo still goes.
    for (const char* failing : {"HostEnvironment GTBX", "HostEnvironment STBX"}) {
        SCOPED_TRACE(failing);
        host.Failures().FailNthCall(failing, 1, kRefused);
        memo = API_ElementMemo{};
        // Each round needs new parameters, because the call before has released the last ones.
        memo.params = ParamRecords().Number("B", 1.0).Build();
        EXPECT_FALSE(SetObjectDefaults(element, &memo));
        EXPECT_EQ(memo.params, nullptr);
        // The first refusal was used up by SetObjectDefaults, so it is armed again for the read.
        host.Failures().FailNthCall(failing, 1, kRefused);
        EXPECT_FALSE(GetObjectDefaults(&read, nullptr));
    }
    EXPECT_EQ(host.Tools().Current().typeID, API_LineID);

    // The change itself failing is not part of the result.
    host.Failures().FailNthCall("HostChangeElementDefaults", 1, kRefused);
    // The result tells only whether the toolbox could be read and switched. A caller that must
    // know that the defaults were stored cannot learn it from this true.
    EXPECT_TRUE(SetObjectDefaults(element, nullptr));
}

TEST_F(ElementCollectionTest, EnsureWindowSwitchesAndDeselectsOnlyWhenNeeded)
{
    // A row names the window in front, the one wanted, and whether a switch is due. Each row runs
    // with and without deselect.
    struct Row {
        const char* name;
        bool (*ensure)(bool);
        Int32 front;
        Int32 wanted;
        bool switches;
    };
    const Row rows[] = {
        {"floor plan in front", EnsureFloorPlanWindow, APIWind_FloorPlan, APIWind_FloorPlan, false},
        {"floor plan from 3D", EnsureFloorPlanWindow, APIWind_3DModel, APIWind_FloorPlan, true},
        {"floor plan from a section", EnsureFloorPlanWindow, APIWind_Section, APIWind_FloorPlan,
         true},
        {"3D in front", EnsureWindow3D, APIWind_3DModel, APIWind_3DModel, false},
        {"3D from the floor plan", EnsureWindow3D, APIWind_FloorPlan, APIWind_3DModel, true},
    };
    const API_Element a = CreateTagged(API_HotspotID, 0);
    for (const Row& row : rows) {
        for (bool deselect : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (deselect ? ", deselect" : ""));
            // The window comes first, then the selection, then the clearing of the journal, so
            // that the selection belongs to the window in front and only switches made by the
            // tested call are counted.
            BringToFront(row.front);
            SelectElements({a});
            host.Log().Clear();
            EXPECT_TRUE(row.ensure(deselect));
            EXPECT_EQ(host.Elements().FrontWindow(), row.wanted);
            EXPECT_EQ(Calls({"HostAutomate CHWD"}).size(), row.switches ? 1u : 0u);
            // The selection goes only if the window really changed and deselect was asked for.
            // With the wanted window already in front, deselect has no effect.
            EXPECT_EQ(SelectedCount(), row.switches && deselect ? 0u : 1u);
        }
    }

    BringToFront(APIWind_3DModel);
    SelectElements({a});
    host.Failures().FailNthCall("HostAutomate CHWD", 1, kRefused);
    EXPECT_FALSE(EnsureFloorPlanWindow(true));
    // A refused switch must not cost the user the selection, even though deselect was asked for.
    EXPECT_EQ(SelectedCount(), 1u);
}

}  // namespace

}  // namespace LV_TEST_UNIT
