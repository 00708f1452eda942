// The host's element database as the add-on reaches it: the creation order,
// user data, layers, databases, selection and stories.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"
#include "ElementFixture.h"

namespace LV_TEST_UNIT {

using ElementDatabaseTest = ElementDatabaseFixture;

// Setting the next stamp to 1000 makes the stamps predictable: the three creations take 1000, 1001
// and 1002. The line is made between two hotspots, so a list by type and a list of the whole order
// must differ.
TEST_F(ElementDatabaseTest, ElementsAreListedInCreationOrderWithNewGuidsAndStamps)
{
    host.Elements().SetNextStamp(1000);
    const API_Element first = Hotspot(1, 1);
    API_Element line = Zeroed(API_LineID);
    line.header.layer = 1;
    line.line.end = {5, 0};
    // The call writes the new GUID and stamp back into the record passed in, which is why the
    // checks below can read them from the line itself.
    ASSERT_EQ(HostCreateElement(&line, nullptr), NoError);
    const API_Element second = Hotspot(2, 2);

    EXPECT_FALSE(IsNullGuid(first.header.guid));
    EXPECT_NE(first.header.guid, second.header.guid);
    EXPECT_EQ(first.header.stamp, 1000u);
    EXPECT_EQ(line.header.stamp, 1001u);
    EXPECT_EQ(second.header.stamp, 1002u);
    EXPECT_EQ(Listed(API_HotspotID),
              (std::vector<API_Guid>{first.header.guid, second.header.guid}));
    // API_ZombieElemID stands for every type, so the line shows up between the two hotspots, in
    // the order of creation.
    EXPECT_EQ(Listed(API_ZombieElemID),
              (std::vector<API_Guid>{first.header.guid, line.header.guid, second.header.guid}));
    EXPECT_TRUE(Listed(API_MeshID).empty());

    // The type is left at 0: the GUID alone finds the element, and the read fills in the type with
    // the other fields.
    API_Element read = Zeroed(0);
    read.header.guid = second.header.guid;
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.header.type, API_HotspotID);
    EXPECT_EQ(read.hotspot.position.x, 2.0);
    read.header.guid = APINULLGuid;
    EXPECT_EQ(HostGetElement(&read), APIERR_BADID);

    // Unknown types, layers and stories are refused.
    API_Element column = Zeroed(2);  // a type the substitute does not hold
    column.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&column, nullptr), APIERR_BADPARS);
    API_Element stray = Zeroed(API_HotspotID);
    stray.header.layer = 99;
    EXPECT_EQ(HostCreateElement(&stray, nullptr), APIERR_BADINDEX);
    // The layer is put right before the story is set wrong, so this second APIERR_BADINDEX can
    // only come from the story.
    stray.header.layer = 1;
    stray.header.story = 3;
    EXPECT_EQ(HostCreateElement(&stray, nullptr), APIERR_BADINDEX);

    // The count starts when the failure is planned: 1 means the next creation, although several
    // calls were made before. The record itself is valid, so the error can only be the planned
    // one.
    host.Failures().FailNthCall("HostCreateElement", 1, APIERR_GENERAL);
    API_Element failed = Zeroed(API_HotspotID);
    failed.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&failed, nullptr), APIERR_GENERAL);
    // Three elements remain: none of the four refused or failed creations left anything in the
    // database.
    EXPECT_EQ(host.Elements().ElementCount(), 3u);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, UserDataTravelsWithCopiesAndGoesWithDeletedElements)
{
    const API_Element original = Hotspot(0, 0);
    const API_Element plain = Hotspot(1, 1);
    EXPECT_EQ(UserBytes(plain.header.guid), "<none>");
    SetUserBytes(original, "tag bytes");

    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(original.header.guid, &copy), NoError);
    EXPECT_EQ(UserBytes(copy), "tag bytes");
    // A copy is a new element in the creation order and goes to its end, not next to its original.
    EXPECT_EQ(Listed(API_HotspotID).back(), copy);

    GS::Array<API_Guid> doomed;
    doomed.Push(original.header.guid);
    ASSERT_EQ(HostDeleteElements(doomed), NoError);
    EXPECT_FALSE(host.Elements().HasUserData(original.header.guid));
    EXPECT_EQ(UserBytes(original.header.guid), "<error>");
    EXPECT_EQ(UserBytes(copy), "tag bytes");

    // A head with nothing but the GUID set is enough to clear the data.
    API_Elem_Head head{};
    head.guid = copy;
    ASSERT_EQ(HostClearElementUserData(&head), NoError);
    EXPECT_EQ(UserBytes(copy), "<none>");

    // Deleting a missing element deletes nothing.
    doomed.Push(copy);
    // The list now holds the original, already deleted, and the copy, which still exists. The
    // missing one refuses the whole call, so the copy and the plain hotspot both stay: two
    // elements.
    EXPECT_EQ(HostDeleteElements(doomed), APIERR_BADID);
    EXPECT_EQ(host.Elements().ElementCount(), 2u);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, HiddenAndLockedLayersProtectTheirElements)
{
    API_Attribute layer = LayerAttribute("Site");
    ASSERT_EQ(HostCreateAttribute(&layer), NoError);
    const Int32 index = layer.header.index;
    EXPECT_GT(index, 1);
    API_Attribute duplicate = LayerAttribute("Site");
    EXPECT_EQ(HostCreateAttribute(&duplicate), APIERR_NAMEEXISTS);
    // Reading by name gives the index; the read after the loop goes the other way, from the index
    // to the name.
    API_Attribute byName = LayerAttribute("Site");
    ASSERT_EQ(HostGetAttribute(&byName), NoError);
    EXPECT_EQ(byName.header.index, index);

    // The hotspot has to be made while the layer is still open, because the first case locks the
    // layer and creation is refused there.
    API_Element point = Hotspot(0, 0, index);
    API_Element mask = ZeroMask();
    mask.hotspot.pen = 1;
    GS::Array<API_Guid> guids;
    guids.Push(point.header.guid);

    // One row holds the layer's flags, the answers expected from creating, changing and deleting,
    // and what the two filters say about the hotspot already on the layer.
    struct Case {
        Int32 flags;
        GSErrCode create, change, remove;
        bool editable, visible;
    };
    // The row without flags has to come last: it opens the layer again, which the deletion after
    // the loop needs. A hidden layer is the mixed case: it takes new elements and the filter calls
    // its elements editable, yet changing or deleting them is refused.
    const Case cases[] = {
        {API_LayerFlag_Locked, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, false,
         true},
        {API_LayerFlag_Hidden, NoError, APIERR_NOTEDITABLE, APIERR_NOTEDITABLE, true, false},
        {0, NoError, NoError, NoError, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The extra 16 goes in with each row, so the last row stores 0 | 16 = 16, the value read
        // back after the loop.
        API_Attribute flags = LayerAttribute("Site", c.flags | 16);  // other bits survive
        ASSERT_EQ(HostModifyAttribute(&flags), NoError);
        API_Element created = Zeroed(API_HotspotID);
        created.header.layer = index;
        EXPECT_EQ(HostCreateElement(&created, nullptr), c.create);
        EXPECT_EQ(HostChangeElement(&point, &mask, nullptr, 0, true), c.change);
        EXPECT_EQ(HostFilterElement(point.header.guid, API_Filter_Editable), c.editable);
        EXPECT_EQ(HostFilterElement(point.header.guid, API_Filter_OnVisibleLayer), c.visible);
        // Deletion is tried only where it should be refused, since the later rows still need this
        // hotspot. The deletion that succeeds follows after the loop.
        if (c.remove != NoError) {
            EXPECT_EQ(HostDeleteElements(guids), c.remove);
        }
    }
    API_Attribute read = LayerAttribute("");
    read.header.index = index;
    ASSERT_EQ(HostGetAttribute(&read), NoError);
    EXPECT_EQ(read.header.flags, 16);
    EXPECT_STREQ(read.header.name, "Site");
    EXPECT_EQ(HostDeleteElements(guids), NoError);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, The3DDatabaseRefusesCreationAndUserData)
{
    const API_Element point = Hotspot(0, 0);
    // Changing the window moves the current database with it, so both questions below answer with
    // the 3D model.
    SetWindow(APIDo_ChangeWindow, APIWind_3DModel);
    API_WindowInfo info{};
    ASSERT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);
    ASSERT_EQ(HostDatabase(APIDb_GetDatabase, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);

    API_Element created = Zeroed(API_HotspotID);
    // The layer is a valid one, so the refusal can only come from the current database.
    created.header.layer = 1;
    EXPECT_EQ(HostCreateElement(&created, nullptr), APIERR_BADDATABASE);
    // The hotspot still exists, but its user data cannot even be read while the 3D database is
    // current.
    EXPECT_EQ(UserBytes(point.header.guid), "<error>");
    API_ElementUserData record{};
    EXPECT_EQ(HostSetElementUserData(&point.header, &record), APIERR_BADDATABASE);
    EXPECT_EQ(HostClearElementUserData(&point.header), APIERR_BADDATABASE);

    // The floor-plan database behind the 3D window.
    SetWindow(APIDb_ChangeDatabase, APIWind_FloorPlan);
    // Changing the database leaves the window alone: the window is still the 3D model, while
    // creation and user data work again on the floor plan.
    ASSERT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);
    // This is the same record that was refused above; only the current database has changed.
    EXPECT_EQ(HostCreateElement(&created, nullptr), NoError);
    EXPECT_EQ(UserBytes(point.header.guid), "<none>");

    // The call's name is made for a planned failure also while no line is
    // kept, and the window is answered without one.
    host.Log().Keep(false);
    // The name joins the function and its request code, so the plan concerns this one request.
    // Counted from here, the first call passes and the second fails; after the reset the third
    // passes again.
    host.Failures().FailNthCall("HostDatabase GWIN", 2, APIERR_GENERAL);
    EXPECT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    EXPECT_EQ(info.typeID, APIWind_3DModel);
    EXPECT_EQ(HostDatabase(APIDb_GetWindow, &info), APIERR_GENERAL);
    host.Failures().Reset();
    EXPECT_EQ(HostDatabase(APIDb_GetWindow, &info), NoError);
    host.Log().Keep(true);

    // A known request with an unusable window type answers APIERR_BADPARS, whereas an unknown
    // request code answers APIERR_BADREQUEST.
    info.typeID = 77;
    EXPECT_EQ(HostDatabase(APIDb_ChangeDatabase, &info), APIERR_BADPARS);
    EXPECT_EQ(HostDatabase(HostRequestCode("XXXX"), &info), APIERR_BADREQUEST);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, TheAddOnsCreationsAreHandedOutOnce)
{
    const API_Element first = Hotspot(0, 0);
    const API_Element second = Hotspot(1, 0);
    API_Guid copy{};
    // Copying through the database acts as the user's own copy, unlike a creation through
    // HostCreateElement, and so must stay out of the list.
    ASSERT_EQ(host.Elements().CopyElement(first.header.guid, &copy), NoError);
    GS::Array<API_Guid> gone;
    gone.Push(first.header.guid);
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    // The user's copy is not the add-on's, and a deleted element is gone.
    EXPECT_EQ(host.Elements().TakeAddonCreations(), std::vector<API_Guid>{second.header.guid});
    // Taking the creations also empties the list, so a second call finds nothing.
    EXPECT_TRUE(host.Elements().TakeAddonCreations().empty());
}

// The creations are read where the commands' undo steps list them: runs
// broken by the user's copies, a group's GUID made between two elements, a
// command rolled back or one that deleted what it made, creations outside
// commands and the host's own marker.
TEST_F(ElementDatabaseTest, TheAddOnsCreationsInCommandsComeInCreationOrder)
{
    std::vector<API_Guid> expected;
    // Each GUID made here is expected in the final list, in this order. Hotspots that must not be
    // listed are made with Hotspot directly and so never enter the vector.
    const auto made = [&](double x) {
        const API_Guid guid = Hotspot(x, 0).header.guid;
        expected.push_back(guid);
        return guid;
    };
    const API_Guid outside = made(0);
    ASSERT_EQ(HostUndoableCommand("two",
                                  [&] {
                                      // Grouping this hotspot makes a GUID for the group before
                                      // the next hotspot is made. That GUID must not be taken for
                                      // a creation.
                                      const API_Guid grouped = made(1);
                                      EXPECT_EQ(host.Elements().GroupElements(&grouped, 1),
                                                NoError);
                                      made(2);
                                      return NoError;
                                  }),
              NoError);
    std::vector<API_Guid> copies(2);
    // Copies and creations alternate inside one step: copy, 3, copy, 4. Only 3 and 4 are expected,
    // so the step cannot be treated as one unbroken run of the add-on's elements.
    ASSERT_TRUE(host.Elements().UserCommand("copy", [&] {
        ASSERT_EQ(host.Elements().CopyElement(outside, &copies[0]), NoError);
        made(3);
        ASSERT_EQ(host.Elements().CopyElement(outside, &copies[1]), NoError);
        made(4);
    }));
    API_Guid rolledBack{};
    EXPECT_EQ(HostUndoableCommand("rolled back",
                                  [&] {
                                      // The error returned below rolls the command back and
                                      // becomes its answer, so this hotspot must be missing both
                                      // from the database and from the creations.
                                      rolledBack = Hotspot(5, 0).header.guid;
                                      return APIERR_GENERAL;
                                  }),
              APIERR_GENERAL);
    EXPECT_FALSE(host.Elements().StoredRecord(rolledBack));
    made(6);
    ASSERT_TRUE(host.Elements().AddSectionMarker({0, 10}, {10, 10}));
    ASSERT_EQ(HostUndoableCommand("made and deleted",
                                  [&] {
                                      GS::Array<API_Guid> gone;
                                      // This hotspot is made and deleted within one command, so
                                      // only the one at x = 8 is left for the list.
                                      gone.Push(Hotspot(7, 0).header.guid);
                                      EXPECT_EQ(HostDeleteElements(gone), NoError);
                                      made(8);
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(host.Elements().TakeAddonCreations(), expected);
    EXPECT_TRUE(host.Elements().TakeAddonCreations().empty());

    // The undo steps still take back what they made, the user's copies too.
    for (int step = 0; step < 4; ++step) ASSERT_TRUE(host.Elements().UndoLastStep());
    // The expected hotspots lie at x = 0, 1, 2, 3, 4, 6 and 8. The range adds 1 to 4 to the
    // copies, and the next line adds 8. Those at 0 and 6 were made outside commands: the first
    // must survive the undos, the other is not checked.
    copies.insert(copies.end(), expected.begin() + 1, expected.end() - 2);
    copies.push_back(expected.back());
    for (const API_Guid& guid : copies) EXPECT_FALSE(host.Elements().StoredRecord(guid));
    EXPECT_TRUE(host.Elements().StoredRecord(outside));
}

// A list of one type against the whole order filtered by type, through
// makings in and out of commands, deletions from the end and from the middle,
// undos and redos drawn at random.
TEST_F(ElementDatabaseTest, AListOfOneTypeIsTheOrderFilteredByType)
{
    // The reference answer is built from the whole order and the type in each stored record, so it
    // does not depend on the list by type under test. Each listed GUID must have a record, since
    // the pointer is used unchecked.
    const auto filtered = [&](Int32 type) {
        std::vector<API_Guid> kept;
        for (const API_Guid& guid : Listed(API_ZombieElemID))
            if (host.Elements().StoredRecord(guid)->header.type == type) kept.push_back(guid);
        return kept;
    };
    const auto line = [] {
        API_Element made = Zeroed(API_LineID);
        made.header.layer = 1;
        made.line.end = {5, 0};
        EXPECT_EQ(HostCreateElement(&made, nullptr), NoError);
        return made.header.guid;
    };
    // The fixed seed gives the same run each time, so the round named in a failure can be reached
    // again.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        // The order is read before this round's change; the deletions below draw from it, so the
        // chosen element is sure to exist.
        const std::vector<API_Guid> all = Listed(API_ZombieElemID);
        // Of six equally likely draws, two make a single element, one makes a pair in a command,
        // two delete and one undoes or redoes.
        switch (random() % 6) {
        case 0: Hotspot(round, 0); break;
        case 1: line(); break;
        case 2:
            ASSERT_EQ(HostUndoableCommand("make",
                                          [&] {
                                              Hotspot(round, 1);
                                              line();
                                              return NoError;
                                          }),
                      NoError);
            break;
        case 3:
        case 4:
            if (!all.empty()) {
                // The last element (a probe's way out) or one drawn from the order.
                GS::Array<API_Guid> gone;
                // Half of the deletions take the end of the order, the other half any place in it,
                // because removing from the end and from the middle are different cases for a list
                // kept by type.
                gone.Push(random() % 2 == 0 ? all.back() : all[random() % all.size()]);
                ASSERT_EQ(HostDeleteElements(gone), NoError);
            }
            break;
        default:
            // The answers are ignored, since there may be no step to undo or redo at this point.
            if (random() % 2 == 0)
                host.Elements().UndoLastStep();
            else
                host.Elements().RedoLastStep();
        }
        // No mesh is ever made, so its list has to stay empty through all rounds.
        for (const Int32 type : {API_HotspotID, API_LineID, API_MeshID})
            ASSERT_EQ(Listed(type), filtered(type)) << "round " << round << ", type " << type;
    }
}

TEST_F(ElementDatabaseTest, SelectingAgainReplacesTheElementInItsPlace)
{
    const API_Guid a = Hotspot(0, 0).header.guid;
    const API_Guid b = Hotspot(1, 1).header.guid;
    const API_Guid c = Hotspot(2, 2).header.guid;
    // The kind serves as a label here: each selection uses new numbers, so the result shows which
    // call wrote an entry.
    auto select = [](std::vector<std::pair<API_Guid, Int32>> picks, bool add) {
        GS::Array<API_Neig> neigs;
        for (const auto& [guid, kind] : picks) {
            API_Neig neig{};
            neig.guid = guid;
            neig.kind = kind;
            neigs.Push(neig);
        }
        EXPECT_EQ(HostSelectElements(neigs, add), NoError);
    };
    auto selected = [this] {
        std::vector<std::pair<API_Guid, Int32>> pairs;
        for (const API_Neig& neig : host.Elements().Selected())
            pairs.emplace_back(neig.guid, neig.kind);
        return pairs;
    };
    using Picks = std::vector<std::pair<API_Guid, Int32>>;

    select({{a, 1}, {b, 1}, {c, 1}}, false);
    GS::Array<API_Guid> gone;
    gone.Push(a);
    // Deleting a moves b and c up from places 1 and 2 to 0 and 1. The next selection only comes
    // out right if it finds them at their new places.
    ASSERT_EQ(HostDeleteElements(gone), NoError);
    EXPECT_EQ(selected(), (Picks{{b, 1}, {c, 1}}));
    // Both elements are already selected, so they keep their order b, c and only the kinds change.
    // c is given twice, with 2 and then 4, and the later one stays.
    select({{c, 2}, {b, 3}, {c, 4}}, true);
    EXPECT_EQ(selected(), (Picks{{b, 3}, {c, 4}}));
    // Without adding, the old selection is dropped and the new order counts: c comes first now.
    select({{c, 5}, {b, 6}}, false);
    EXPECT_EQ(selected(), (Picks{{c, 5}, {b, 6}}));
    ASSERT_EQ(HostDeselectAll(), NoError);
    // After deselecting, b has no place left to be replaced in and must enter as a new entry.
    select({{b, 7}}, true);
    EXPECT_EQ(selected(), (Picks{{b, 7}}));
}

TEST_F(ElementDatabaseTest, SelectionFollowsTheElements)
{
    API_Attribute locked = LayerAttribute("Locked", API_LayerFlag_Locked);
    ASSERT_EQ(HostCreateAttribute(&locked), NoError);
    const API_Element open = Hotspot(0, 0);
    const API_Element fixed = Hotspot(1, 1);
    API_Element onLocked = fixed;
    API_Element mask = ZeroMask();
    // Setting all bits of the layer field marks it for the change; no other field is marked.
    mask.header.layer = -1;
    onLocked.header.layer = locked.header.index;
    // Moving onto a locked layer is refused; unlock, move, lock again.
    EXPECT_EQ(HostChangeElement(&onLocked, &mask, nullptr, 0, true), APIERR_NOTEDITABLE);
    // The layer is opened just long enough to move the element onto it. Locked again, it makes
    // this one element not editable, which the counts below rely on.
    host.Elements().SetLayerFlags(locked.header.index, 0);
    ASSERT_EQ(HostChangeElement(&onLocked, &mask, nullptr, 0, true), NoError);
    host.Elements().SetLayerFlags(locked.header.index, API_LayerFlag_Locked);

    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    EXPECT_EQ(HostGetSelection(&info, &neigs, false), APIERR_NOSELECTION);

    GS::Array<API_Neig> picks;
    for (const API_Element* element : {&open, &fixed}) {
        API_Neig neig{};
        neig.kind = 50;
        neig.guid = element->header.guid;
        picks.Push(neig);
    }
    ASSERT_EQ(HostSelectElements(picks, false), NoError);
    // With true, the list holds the editable elements only, while the info still counts the whole
    // selection: 2 selected, 1 editable, 1 in the list.
    ASSERT_EQ(HostGetSelection(&info, &neigs, true), NoError);
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.editableCount, 1);
    ASSERT_EQ(neigs.GetSize(), 1u);
    EXPECT_EQ(neigs[0].guid, open.header.guid);

    GS::Array<API_Guid> guids;
    guids.Push(open.header.guid);
    // Deletion takes the element out of the selection as well, leaving the one on the locked
    // layer.
    ASSERT_EQ(HostDeleteElements(guids), NoError);
    ASSERT_EQ(HostGetSelection(&info, &neigs, false), NoError);
    EXPECT_EQ(info.count, 1);

    // The list now holds a deleted element, an existing one and a null GUID, and is refused with
    // an error.
    picks.Push(API_Neig{});
    EXPECT_EQ(HostSelectElements(picks, true), APIERR_BADID);
    ASSERT_EQ(HostDeselectAll(), NoError);
    EXPECT_EQ(HostGetSelection(&info, &neigs, false), APIERR_NOSELECTION);
    ExpectNoLeaks();
}

TEST_F(ElementDatabaseTest, StoriesHaveLevelsAndOnlyKnownOnesCanBeEntered)
{
    // The first index is -1 and there are three levels, so the stories are -1, 0 and 1. The lowest
    // one becomes the current story.
    host.Elements().SetStories(-1, {-3.0, 0.0, 3.5});
    API_StoryInfo stories{};
    ASSERT_EQ(HostEnvironment(APIEnv_GetStories, &stories), NoError);
    EXPECT_EQ(stories.firstStory, -1);
    EXPECT_EQ(stories.lastStory, 1);
    EXPECT_EQ(stories.currentStory, -1);
    ASSERT_NE(stories.stories, nullptr);
    // Places count from 0 while stories count from the first index: place 2 is story -1 + 2 = 1.
    EXPECT_EQ((*stories.stories)[2].index, 1);
    EXPECT_EQ((*stories.stories)[2].level, 3.5);
    // The story list comes in a handle that belongs to the caller. Without freeing it, the leak
    // check at the end would fail.
    BMKillHandle(reinterpret_cast<GSHandle*>(&stories.stories));

    API_StoryCmdType command{};
    command.index = 5;
    EXPECT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), APIERR_BADINDEX);
    command.index = 1;
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), NoError);

    API_Element point = Zeroed(API_HotspotID);
    // The defaults carry the current story, so the new hotspot lands on story 1 without the test
    // setting it.
    ASSERT_EQ(HostGetElementDefaults(&point, nullptr), NoError);
    EXPECT_EQ(point.header.story, 1);
    ASSERT_EQ(HostCreateElement(&point, nullptr), NoError);
    EXPECT_TRUE(HostFilterElement(point.header.guid, API_Filter_OnCurrentStory));
    command.index = 0;
    ASSERT_EQ(HostEnvironment(APIEnv_ChangeStory, &command), NoError);
    // The hotspot stays on story 1; only the current story has moved to 0, and the filter compares
    // the two at the time of the call.
    EXPECT_FALSE(HostFilterElement(point.header.guid, API_Filter_OnCurrentStory));
    ExpectNoLeaks();
}

// A plain TEST is used because the fixture would set up a host. The calls must answer with an
// error instead of reaching for one, and the filter, which has no error code, answers false.
TEST(ElementDatabaseWithoutHost, EveryCallAnswersTheGeneralError)
{
    API_Element element = ElementDatabaseFixture::Zeroed(API_HotspotID);
    EXPECT_EQ(HostGetElement(&element), APIERR_GENERAL);
    EXPECT_EQ(HostCreateElement(&element, nullptr), APIERR_GENERAL);
    // The command itself returns NoError, so the general error can only come from the missing
    // host.
    EXPECT_EQ(HostUndoableCommand("External command", [] { return NoError; }), APIERR_GENERAL);
    EXPECT_FALSE(HostFilterElement(element.header.guid, 0));
}

}  // namespace LV_TEST_UNIT
