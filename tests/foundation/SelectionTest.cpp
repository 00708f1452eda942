/*
 * Checks how the host's current selection is read into two parallel lists, one of element heads
 * and one of full elements, and how elements are turned into the neig records used for selecting.
 * The fixture-based tests create elements in a test host, select them, call the code under test
 * and compare guids in selection order. The host object also serves as the instrument: its journal
 * shows which calls were made and in what order, and it can be told to fail a chosen call or
 * allocation. The MakeNeigForElement tests at the end work on plain structures and need no host.
 */
#include "foundation/Selection.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementFixture.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

// Error code handed to injected host failures. The tests check only that the read fails or skips
// an element, so the value itself is not compared.
constexpr GSErrCode kRefused = GSErrCode(0x81061234);

class SelectionTest : public HostTest {
protected:
    // Runs after the test body has ended, when its local lists are already destroyed, so whatever
    // is still allocated counts as a leak.
    void TearDown() override { ExpectNoLeaks(); }

    // Builds a zeroed element, puts the library part index into the member that belongs to the
    // type, and registers it with the host. For types outside the three checks, such as lines and
    // hotspots, libPartIndex is silently ignored. The returned copy carries the guid that later
    // comparisons rely on.
    API_Element Create(Int32 type, Int32 libPartIndex = 0, Int32 layer = 1)
    {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.type = type;
        element.header.layer = layer;
        if (type == API_ObjectID || type == API_LampID) element.object.libPartIndex = libPartIndex;
        if (type == API_WindowID || type == API_DoorID) element.window.libPartIndex = libPartIndex;
        if (type == API_ZoneID) element.zone.libPartIndex = libPartIndex;
        // EXPECT is used because ASSERT macros return without a value and so cannot stand in a
        // function that returns an element.
        EXPECT_EQ(HostCreateElement(&element, nullptr), NoError);
        return element;
    }

    // Position of the first journal line starting with prefix after from.
    size_t Find(const std::string& prefix, size_t from = 0)
    {
        const auto& lines = host.Log().Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return i;
        // The line count stands for "not found". A search that starts there returns it again, so
        // chained searches need only their last result checked.
        return lines.size();
    }
};

// Returns the guids in list order and checks on the way that heads and elements describe the same
// element at each index. The loop runs over elements, so heads must hold at least as many entries.
std::vector<API_Guid> Guids(const SelectionLists& selection)
{
    std::vector<API_Guid> guids;
    for (Int32 i = 0; i < selection.elements.Count(); ++i) {
        EXPECT_EQ(selection.heads[i].guid, selection.elements[i].header.guid);
        guids.push_back(selection.elements[i].header.guid);
    }
    return guids;
}

TEST_F(SelectionTest, NothingSelectedIsSuccessAndClearEmptiesBothLists)
{
    // Created but not selected, so it can get into the lists only through the two inserts below.
    // It plays the stale entry left by an earlier read.
    const API_Element old = Create(API_HotspotID);
    SelectionLists selection;
    selection.heads.Insert(old.header, -1);
    selection.elements.Insert(old, -1);

    // The arguments after the lists are: clear first, element type (0 for any), only editable,
    // read on the floor plan, and library part index (-1 for no filter).
    EXPECT_TRUE(GetSelectionElements(selection, true, 0, false, false, -1));
    EXPECT_EQ(selection.heads.Count(), 0);
    EXPECT_EQ(selection.elements.Count(), 0);
}

TEST_F(SelectionTest, WithoutClearTheSelectionIsAppended)
{
    const API_Element old = Create(API_HotspotID);
    const API_Element a = Create(API_LineID);
    const API_Element b = Create(API_HotspotID);
    SelectElements({a, b});
    SelectionLists selection;
    selection.heads.Insert(old.header, -1);
    selection.elements.Insert(old, -1);

    // With clear off, the old entry must stay in front and the selected elements follow in the
    // order they were selected.
    ASSERT_TRUE(GetSelectionElements(selection, false, 0, false, false, -1));
    EXPECT_EQ(Guids(selection),
              (std::vector<API_Guid>{old.header.guid, a.header.guid, b.header.guid}));
}

// Fails the first allocation of the read, then the second, and so on, until nth is larger than the
// number of allocations the read makes and it succeeds. Every possible point of failure is thereby
// visited once.
TEST_F(SelectionTest, AppendingKeepsWhatTheCallerHadWhenMemoryRunsOut)
{
    const API_Element old = Create(API_HotspotID);
    const API_Element a = Create(API_LineID);
    const API_Element b = Create(API_HotspotID);
    SelectElements({a, b});
    for (int nth = 1;; ++nth) {
        // Stops the otherwise endless loop if the read should keep failing for another reason.
        ASSERT_LT(nth, 1000);
        SelectionLists selection;
        ASSERT_TRUE(selection.heads.Insert(old.header, -1));
        ASSERT_TRUE(selection.elements.Insert(old, -1));
        // Armed only after the two inserts, so the count starts with the read itself, and disarmed
        // right after it so that the checks can allocate freely.
        host.Mem().FailNthAllocation(nth);
        const bool read = GetSelectionElements(selection, false, 0, false, false, -1);
        host.Mem().FailNthAllocation(0);
        if (read) {
            EXPECT_EQ(Guids(selection),
                      (std::vector<API_Guid>{old.header.guid, a.header.guid, b.header.guid}));
            break;
        }
        // A failed read must take back whatever it had already appended, in both lists, and leave
        // only the caller's entry.
        EXPECT_EQ(selection.heads.Count(), 1) << nth;
        EXPECT_EQ(Guids(selection), std::vector<API_Guid>{old.header.guid}) << nth;
    }
}

TEST_F(SelectionTest, TypeAndLibraryPartFilters)
{
    const API_Element line = Create(API_LineID);
    const API_Element tree = Create(API_ObjectID, 7);
    const API_Element road = Create(API_ObjectID, 9);
    const API_Element spot = Create(API_HotspotID);
    SelectElements({line, tree, road, spot});

    struct Row {
        const char* name;
        // Zero accepts any type.
        Int32 type;
        // Both -1 and 0 switch this filter off; a positive index keeps only elements placed from
        // that part.
        Int32 libPart;
        std::vector<API_Guid> kept;
    };
    const Row rows[] = {
        {"all", 0, -1, {line.header.guid, tree.header.guid, road.header.guid, spot.header.guid}},
        {"objects", API_ObjectID, -1, {tree.header.guid, road.header.guid}},
        {"objects of part 9", API_ObjectID, 9, {road.header.guid}},
        {"any type of part 7", 0, 7, {tree.header.guid}},
        {"lines of part 7", API_LineID, 7, {}},
        {"part index 0 is no filter", API_HotspotID, 0, {spot.header.guid}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SelectionLists selection;
        // An empty result is still success: the row for lines of part 7 keeps nothing and must
        // return true, because a line has no library part.
        ASSERT_TRUE(GetSelectionElements(selection, true, row.type, false, false, row.libPart));
        EXPECT_EQ(Guids(selection), row.kept);
    }
}

// Windows and doors keep their part in another field than objects and lamps;
// a zone's stamp part never passes the filter.
TEST_F(SelectionTest, TheLibraryPartFilterReadsWindowsDoorsAndLamps)
{
    const API_Element window = Create(API_WindowID, 7);
    const API_Element door = Create(API_DoorID, 7);
    const API_Element lamp = Create(API_LampID, 7);
    const API_Element zone = Create(API_ZoneID, 7);
    const API_Element object = Create(API_ObjectID, 9);
    const API_Element otherDoor = Create(API_DoorID, 9);
    // The order here fixes the order of the expected guids, which is why the object comes before
    // the second door in the part 9 row.
    SelectElements({window, door, lamp, zone, object, otherDoor});

    // The two zone rows belong together. With part 7 the zone is dropped although it was created
    // with that index, and with -1 it is kept, so the part filter and not the type filter removes
    // it.
    const struct {
        Int32 type;
        Int32 libPart;
        std::vector<API_Guid> kept;
    } rows[] = {
        {0, 7, {window.header.guid, door.header.guid, lamp.header.guid}},
        {0, 9, {object.header.guid, otherDoor.header.guid}},
        {API_DoorID, 9, {otherDoor.header.guid}},
        {API_LampID, 7, {lamp.header.guid}},
        {API_ZoneID, 7, {}},
        {API_ZoneID, -1, {zone.header.guid}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " part " + std::to_string(row.libPart));
        SelectionLists selection;
        ASSERT_TRUE(GetSelectionElements(selection, true, row.type, false, false, row.libPart));
        EXPECT_EQ(Guids(selection), row.kept);
    }
}

TEST_F(SelectionTest, OnlyEditableLeavesOutElementsOnLockedLayers)
{
    API_Attribute layer{};
    layer.header.typeID = API_LayerAttrID;
    std::strcpy(layer.header.name, "Locked");
    // The host receives the address because it fills in header.index, which is used below as the
    // layer of the locked element.
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const API_Element free = Create(API_HotspotID);
    const API_Element locked = Create(API_HotspotID, 0, layer.header.index);
    SelectElements({locked, free});
    // Locking comes last, so both elements are created and selected while the layer is still open.
    ASSERT_TRUE(host.Elements().SetLayerFlags(layer.header.index, API_LayerFlag_Locked));

    SelectionLists selection;
    ASSERT_TRUE(GetSelectionElements(selection, true, 0, true, false, -1));
    EXPECT_EQ(Guids(selection), std::vector<API_Guid>{free.header.guid});
    // The same selection read without the editable flag returns both elements, which proves that
    // the locked one was selected and only filtered out before.
    ASSERT_TRUE(GetSelectionElements(selection, true, 0, false, false, -1));
    EXPECT_EQ(Guids(selection), (std::vector<API_Guid>{locked.header.guid, free.header.guid}));
}

TEST_F(SelectionTest, LeavingThe3DWindowReadsOnTheFloorPlanAndComesBack)
{
    const API_Element a = Create(API_HotspotID);
    SelectElements({a});
    BringToFront(APIWind_3DModel);
    // Drops the lines logged during setup, so that the searches below see only what the read does.
    host.Log().Clear();

    SelectionLists selection;
    ASSERT_TRUE(GetSelectionElements(selection, true, 0, false, true, -1));
    EXPECT_EQ(Guids(selection), std::vector<API_Guid>{a.header.guid});
    // Each search starts where the previous one ended, so the three lines must appear in this
    // order: switch to the floor plan, element read, switch back. If one is missing, the last
    // result equals the line count and the check below fails.
    const size_t toPlan = Find("HostDatabase CDAT 1");
    const size_t read = Find("HostGetElement ", toPlan);
    const size_t back = Find("HostDatabase CDAT 4", read);
    EXPECT_LT(back, host.Log().Lines().size());
    // The caller must find the 3D model both as the current database and as the front window
    // afterwards.
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
    EXPECT_EQ(host.Elements().FrontWindow(), APIWind_3DModel);

    // Without the flag, or with the floor plan in front, nothing switches.
    host.Log().Clear();
    ASSERT_TRUE(GetSelectionElements(selection, true, 0, false, false, -1));
    BringToFront(APIWind_FloorPlan);
    ASSERT_TRUE(GetSelectionElements(selection, true, 0, false, true, -1));
    EXPECT_EQ(Find("HostDatabase CDAT"), host.Log().Lines().size());
}

TEST_F(SelectionTest, HostFailures)
{
    const API_Element a = Create(API_HotspotID);
    const API_Element b = Create(API_HotspotID);
    SelectElements({a, b});
    SelectionLists selection;

    // Losing the selection itself fails the whole read, unlike a single element that cannot be
    // fetched, which is tested next.
    host.Failures().FailNthCall("HostGetSelection", 1, kRefused);
    EXPECT_FALSE(GetSelectionElements(selection, true, 0, false, false, -1));

    // An element the host cannot return is left out.
    host.Failures().FailNthCall("HostGetElement", 1, kRefused);
    EXPECT_TRUE(GetSelectionElements(selection, true, 0, false, false, -1));
    EXPECT_EQ(Guids(selection), std::vector<API_Guid>{b.header.guid});

    // No room for the first record after its head: neither list keeps a part.
    SelectionLists fresh;
    // The list was constructed before this call, so its own handles do not shift the count:
    // allocation one is for the head, allocation two for the element.
    host.Mem().FailNthAllocation(2);
    EXPECT_FALSE(GetSelectionElements(fresh, false, 0, false, false, -1));
    EXPECT_EQ(fresh.heads.Count(), 0);
    EXPECT_EQ(fresh.elements.Count(), 0);

    BringToFront(APIWind_3DModel);
    // The first database switch is the one to the floor plan. When it is refused the read gives
    // up, and the 3D model must still be current.
    host.Failures().FailNthCall("HostDatabase CDAT", 1, kRefused);
    EXPECT_FALSE(GetSelectionElements(selection, true, 0, false, true, -1));
    EXPECT_EQ(host.Elements().CurrentDatabase(), APIWind_3DModel);
}

// An element type without a matching neig is skipped rather than reported as an error, so the
// calls succeed and hand nothing to the host.
TEST_F(SelectionTest, ElementsWithoutANeigSelectNothing)
{
    API_Elem_Head unknown{};
    unknown.type = 99;
    EXPECT_TRUE(SelectElementByGuid(unknown, true));

    TQ_List<API_Elem_Head> heads;
    heads.Insert(unknown, -1);
    GSHandle neigs = nullptr;
    ASSERT_TRUE(NeigListFromElementHeads(heads, &neigs));
    // No usable head still yields a real handle of size 0, which the caller owns and has to free.
    // The empty element list below gives the same result.
    ASSERT_NE(neigs, nullptr);
    EXPECT_EQ(BMGetHandleSize(neigs), 0);
    BMKillHandle(&neigs);

    TQ_List<API_Element> elements;
    ASSERT_TRUE(NeigListFromElements(elements, &neigs));
    EXPECT_EQ(BMGetHandleSize(neigs), 0);
    BMKillHandle(&neigs);
    EXPECT_EQ(Find("HostSelectElements"), host.Log().Lines().size());
}

// Head with only a type and a recognisable guid. The repeated non-zero byte lets the test tell a
// copied guid from a cleared one.
API_Elem_Head NeigHead(Int32 type)
{
    API_Elem_Head head;
    std::memset(&head, 0, sizeof head);
    head.type = type;
    std::memset(&head.guid, 0x5A, sizeof head.guid);
    return head;
}

TEST(MakeNeigForElementTest, KindAndInIndexFollowTheElementType)
{
    struct Row {
        Int32 type;
        Int32 kind;
        bool inIndex;
    };
    // Both ends of the table, the types without index and the gaps' neighbours.
    const Row rows[] = {{1, 1, true},   {2, 5, false},    {4, 10, false}, {5, 12, false},
                        {6, 13, true},  {18, 38, true},   {19, 40, true}, {24, 50, true},
                        {26, 53, true}, {29, 55, true},   {30, 77, true}, {35, 84, true},
                        {37, 97, true}, {44, 117, false}, {45, 122, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        const API_Elem_Head head = NeigHead(row.type);
        API_Neig neig;
        // Filled with set bits so that a field the function forgets to write cannot pass as zero
        // in the index checks below.
        std::memset(&neig, 0xFF, sizeof neig);
        ASSERT_TRUE(MakeNeigForElement(neig, head));
        EXPECT_EQ(neig.kind, row.kind);
        EXPECT_EQ(neig.inIndex, row.inIndex);
        EXPECT_EQ(std::memcmp(&neig.guid, &head.guid, sizeof head.guid), 0);
        EXPECT_EQ(neig.index, 0);
        EXPECT_EQ(neig.subIndex, 0);
    }
}

TEST(MakeNeigForElementTest, TypesWithoutANeigKindAreRefused)
{
    // 0 and 46 lie just outside the ends of the table, 27, 28 and 36 are its gaps, and -1 covers a
    // negative type that must not be used as an index.
    for (Int32 type : {0, 27, 28, 36, 46, -1}) {
        SCOPED_TRACE(type);
        API_Neig neig;
        std::memset(&neig, 0xFF, sizeof neig);
        EXPECT_FALSE(MakeNeigForElement(neig, NeigHead(type)));
        EXPECT_EQ(neig.kind, 0);  // cleared, not left as it was
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
