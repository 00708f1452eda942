// The host's element store: records and user data kept whole as elements
// come, go and come back, and the observer's marks.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"
#include "ElementStore.h"

namespace LV_TEST_UNIT {

using ElementStoreTest = ElementDatabaseFixture;

// The host keeps only what precedes a run of trailing zeros, yet hands out
// the data at its full size with every zero in place.
TEST_F(ElementStoreTest, UserDataComesBackAtItsSizeWithItsZeros)
{
    const API_Element point = Hotspot(0, 0);
    // Short tags stay in the element, longer ones not: both ways, and across.
    for (const std::string& bytes :
         {std::string("a\0b\0\0\0", 6), std::string(750, '\0'), std::string(),
          std::string(40, 'q') + std::string(3, '\0'), std::string(8, 'e'), std::string(9, 'n'),
          std::string(16, 's'), std::string(17, 't'), std::string("x") + std::string(20, '\0'),
          std::string("xyz")}) {
        SetUserBytes(point, bytes);
        EXPECT_EQ(UserBytes(point.header.guid), bytes);
    }
    // A copy keeps its own.
    SetUserBytes(point, std::string(30, 'L'));
    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(point.header.guid, &copy), NoError);
    SetUserBytes(point, "s");
    EXPECT_EQ(UserBytes(copy), std::string(30, 'L'));
    EXPECT_EQ(UserBytes(point.header.guid), "s");
    ExpectNoLeaks();
}

TEST_F(ElementStoreTest, ManyElementsKeepTheirRecordsAsOthersComeGoAndComeBack)
{
    // Enough elements that deleted ones leave room which new ones take, and
    // undo and redo bring elements back elsewhere: each GUID keeps its own
    // record, and the list keeps the creation order.
    auto positions = [&] {
        std::vector<double> xs;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            xs.push_back(element.hotspot.position.x);
        }
        return xs;
    };
    std::vector<API_Guid> guids;
    std::vector<double> expected;
    for (int i = 0; i < 3000; ++i) {
        guids.push_back(Hotspot(i, 0).header.guid);
        expected.push_back(i);
    }
    const std::vector<double> first = expected;
    ASSERT_EQ(HostUndoableCommand("Thin out",
                                  [&] {
                                      GS::Array<API_Guid> gone;
                                      for (size_t i = 0; i < guids.size(); i += 3)
                                          gone.Push(guids[i]);
                                      EXPECT_EQ(HostDeleteElements(gone), NoError);
                                      for (int i = 0; i < 1500; ++i) Hotspot(5000 + i, 0);
                                      return NoError;
                                  }),
              NoError);
    std::vector<double> after;
    for (size_t i = 0; i < first.size(); ++i)
        if (i % 3 != 0) after.push_back(first[i]);
    for (int i = 0; i < 1500; ++i) after.push_back(5000 + i);
    EXPECT_EQ(positions(), after);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(positions(), first);
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(positions(), after);
    }
    API_Element gone = Zeroed(0);
    gone.header.guid = guids[3];
    EXPECT_EQ(HostGetElement(&gone), APIERR_BADID);
    EXPECT_EQ(host.Elements().ElementCount(), after.size());
}

TEST_F(ElementStoreTest, ElementsDeletedFromTheEndOfTheOrderLeaveTheRestInPlace)
{
    // A probe made and deleted in one command, the newest elements deleted
    // in any order of their GUIDs (one twice), older ones with them: each
    // leaves the others in creation order, and undo and redo give back the
    // order as it was.
    auto xs = [&] {
        std::vector<double> positions;
        for (const API_Guid& guid : Listed(API_ZombieElemID)) {
            API_Element element = Zeroed(0);
            element.header.guid = guid;
            EXPECT_EQ(HostGetElement(&element), NoError);
            positions.push_back(element.hotspot.position.x);
        }
        return positions;
    };
    std::vector<API_Guid> guids;
    for (int i = 0; i < 6; ++i) guids.push_back(Hotspot(i, 0).header.guid);
    ASSERT_EQ(HostUndoableCommand("Probe",
                                  [&] {
                                      GS::Array<API_Guid> probe;
                                      probe.Push(Hotspot(99, 0).header.guid);
                                      EXPECT_EQ(HostDeleteElements(probe), NoError);
                                      return NoError;
                                  }),
              NoError);
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    struct Case {
        const char* what;
        std::vector<int> doomed;  // indices into guids
        std::vector<double> left;
    };
    const std::vector<Case> cases = {
        {"the newest", {5}, {0, 1, 2, 3, 4}},
        {"the two newest, older first", {4, 5}, {0, 1, 2, 3}},
        {"the two newest, newer first", {5, 4}, {0, 1, 2, 3}},
        {"one newest twice", {5, 5}, {0, 1, 2, 3, 4}},
        {"one newest and one older", {5, 2}, {0, 1, 3, 4}},
        {"an older one", {1}, {0, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(HostUndoableCommand("Delete",
                                      [&] {
                                          GS::Array<API_Guid> doomed;
                                          for (int i : c.doomed) doomed.Push(guids[size_t(i)]);
                                          EXPECT_EQ(HostDeleteElements(doomed), NoError);
                                          return NoError;
                                      }),
                  NoError);
        EXPECT_EQ(xs(), c.left);
        ASSERT_TRUE(host.Elements().UndoLastStep());
        EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
        ASSERT_TRUE(host.Elements().RedoLastStep());
        EXPECT_EQ(xs(), c.left);
        ASSERT_TRUE(host.Elements().UndoLastStep());
    }
    // Outside a command, as a host's own cleanup deletes.
    GS::Array<API_Guid> newest;
    newest.Push(guids[5]);
    ASSERT_EQ(HostDeleteElements(newest), NoError);
    EXPECT_EQ(xs(), (std::vector<double>{0, 1, 2, 3, 4}));
}

TEST_F(ElementStoreTest, AnObservedElementStaysObservedWhateverStateComesBack)
{
    const API_Element changed = Hotspot(0, 0);
    const API_Element deleted = Hotspot(1, 0);
    const API_Element plain = Hotspot(2, 0);
    // The state an undo brings back was kept before the observer came.
    ASSERT_EQ(HostUndoableCommand("Change",
                                  [&] {
                                      SetUserBytes(changed, "tag");
                                      return NoError;
                                  }),
              NoError);
    ASSERT_EQ(HostAttachElementObserver(changed.header.guid, 0), NoError);
    ASSERT_EQ(HostAttachElementObserver(deleted.header.guid, 0), NoError);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_TRUE(host.Elements().IsObserved(changed.header.guid));

    GS::Array<API_Guid> guids;
    guids.Push(deleted.header.guid);
    ASSERT_EQ(HostUndoableCommand("Delete", [&] { return HostDeleteElements(guids); }), NoError);
    EXPECT_TRUE(host.Elements().IsObserved(deleted.header.guid));
    ASSERT_TRUE(host.Elements().UndoLastStep());
    EXPECT_TRUE(host.Elements().IsObserved(deleted.header.guid));

    // A copy is an element of its own, and so is one never attached.
    API_Guid copy{};
    ASSERT_EQ(host.Elements().CopyElement(changed.header.guid, &copy), NoError);
    EXPECT_FALSE(host.Elements().IsObserved(copy));
    EXPECT_FALSE(host.Elements().IsObserved(plain.header.guid));
    EXPECT_EQ(HostAttachElementObserver(APINULLGuid, 0), APIERR_BADID);
}

// Points and lines are kept packed: every field of theirs comes back, and
// a record with anything the packed form does not hold (another kind's
// fields, a variation, a group, a byte of padding) is kept whole, also
// byte for byte. Each case sets its bytes to a pattern no field has by
// chance.
TEST(ElementStorePacking, EveryFieldComesBackAndWhatDoesNotPackKeepsTheRecordWhole)
{
    struct Case {
        const char* what;
        Int32 type;
        size_t offset, size;
        bool packs;
    };
    const size_t headPad = offsetof(API_Elem_Head, story) + sizeof(Int16);
    const size_t hotspotPad = offsetof(API_HotspotType, pen) + sizeof(Int16);
    const size_t linePad = offsetof(API_LineType, pen) + sizeof(Int16);
#define LV_AT(member) offsetof(API_Element, member), sizeof(API_Element::member)
    const std::vector<Case> cases = {
        {"hotspot guid", API_HotspotID, LV_AT(header.guid), true},
        {"hotspot stamp", API_HotspotID, LV_AT(header.stamp), true},
        {"hotspot story", API_HotspotID, LV_AT(header.story), true},
        {"hotspot layer", API_HotspotID, LV_AT(header.layer), true},
        {"hotspot position", API_HotspotID, LV_AT(hotspot.position), true},
        {"hotspot height", API_HotspotID, LV_AT(hotspot.height), true},
        {"hotspot pen", API_HotspotID, LV_AT(hotspot.pen), true},
        {"line guid", API_LineID, LV_AT(header.guid), true},
        {"line stamp", API_LineID, LV_AT(header.stamp), true},
        {"line story", API_LineID, LV_AT(header.story), true},
        {"line layer", API_LineID, LV_AT(header.layer), true},
        {"line begin", API_LineID, LV_AT(line.begin), true},
        {"line end", API_LineID, LV_AT(line.end), true},
        {"line pen", API_LineID, LV_AT(line.pen), true},
        {"line type", API_LineID, LV_AT(line.lineType), true},
        {"hotspot variation", API_HotspotID, LV_AT(header.variation), false},
        {"hotspot group", API_HotspotID, LV_AT(header.groupGuid), false},
        {"hotspot head padding", API_HotspotID, headPad, 2, false},
        {"hotspot padding after the pen", API_HotspotID, hotspotPad, 1, false},
        {"a line's field in a hotspot", API_HotspotID, LV_AT(line.lineType), false},
        {"the record's last byte of a hotspot", API_HotspotID, sizeof(API_Element) - 1, 1, false},
        {"line variation", API_LineID, LV_AT(header.variation), false},
        {"line group", API_LineID, LV_AT(header.groupGuid), false},
        {"line padding after the pen", API_LineID, linePad, 2, false},
        {"a camera's field in a line", API_LineID, LV_AT(camera.frameHeight), false},
        {"a mesh's level", API_MeshID, LV_AT(mesh.level), false},
        {"an object's position", API_ObjectID, LV_AT(object.position), false},
        {"a head alone", API_ObjectID, LV_AT(header.layer), true},
    };
#undef LV_AT
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        API_Element record;
        std::memset(&record, 0, sizeof record);
        record.header.type = c.type;
        auto* bytes = reinterpret_cast<unsigned char*>(&record);
        for (size_t i = 0; i < c.size; ++i)
            bytes[c.offset + i] = static_cast<unsigned char>(0xA5 + i);
        sim::StoredElement stored;
        stored.SetRecord(record);
        EXPECT_EQ(stored.Packed(), c.packs);
        // Copied, moved and written again over the other form.
        sim::StoredElement other;
        other.SetRecord(API_Element{});
        other = stored;
        sim::StoredElement moved(std::move(other));
        for (const sim::StoredElement* kept : {&stored, &moved}) {
            const API_Element back = kept->Record();
            EXPECT_EQ(std::memcmp(&back, &record, sizeof record), 0);
            EXPECT_EQ(kept->Type(), c.type);
        }
        API_Element plain{};
        plain.header.type = API_HotspotID;
        moved.SetRecord(plain);
        EXPECT_TRUE(moved.Packed());
        const API_Element back = moved.Record();
        EXPECT_EQ(std::memcmp(&plain, &back, sizeof plain), 0);
    }
}

// A point the packed form cannot hold is found by place and changes and
// comes back through undo as any other.
TEST_F(ElementStoreTest, AWholeKeptPointIsFoundByPlaceAndUndoneByteForByte)
{
    API_Element point = Zeroed(API_HotspotID);
    point.header.layer = 1;
    point.header.variation = 3;
    point.hotspot.position = {10.0, 20.0};
    point.hotspot.height = 4.5;
    ASSERT_EQ(HostCreateElement(&point, nullptr), NoError);
    const auto stored = [&] {
        API_Element element = Zeroed(0);
        element.header.guid = point.header.guid;
        EXPECT_EQ(HostGetElement(&element), NoError);
        return element;
    };
    const API_Element made = stored();
    EXPECT_EQ(std::memcmp(&point, &made, sizeof point), 0);
    const API_Box3D box{9.0, 19.0, 0.0, 11.0, 21.0, 0.0};
    GS::Array<API_Guid> found;
    ASSERT_EQ(HostGetElementListIn(API_HotspotID, box, &found), NoError);
    ASSERT_EQ(found.GetSize(), 1u);
    API_Element moved = point;
    moved.hotspot.position = {30.0, 40.0};
    API_Element mask = Zeroed(0);
    std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
    ASSERT_EQ(HostUndoableCommand(
                  "Move", [&] { return HostChangeElement(&moved, &mask, nullptr, 0, true); }),
              NoError);
    EXPECT_EQ(stored().hotspot.position.x, 30.0);
    EXPECT_EQ(stored().header.variation, 3);
    ASSERT_EQ(HostGetElementListIn(API_HotspotID, box, &found), NoError);
    EXPECT_EQ(found.GetSize(), 0u);
    ASSERT_TRUE(host.Elements().UndoLastStep());
    const API_Element undone = stored();
    EXPECT_EQ(std::memcmp(&point, &undone, sizeof point), 0);
    ASSERT_EQ(HostGetElementListIn(API_HotspotID, box, &found), NoError);
    EXPECT_EQ(found.GetSize(), 1u);
}

}  // namespace LV_TEST_UNIT
