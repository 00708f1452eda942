// The field copies by mask: a change sets the marked fields only, on every
// listed element or on none.
#include <cstring>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"

namespace LV_TEST_UNIT {

using ElementFieldsTest = ElementDatabaseFixture;

TEST_F(ElementFieldsTest, ChangesApplyOnlyTheMaskedFields)
{
    API_Element point = Hotspot(1, 2);
    const UInt64 stamp = point.header.stamp;

    API_Element values = point;
    values.hotspot.position = {5, 6};
    // The pen is changed in the values but not marked in the mask below, so the stored 3 must
    // survive.
    values.hotspot.pen = 9;
    values.hotspot.height = 4;
    values.header.guid = point.header.guid;
    API_Element mask = ZeroMask();
    // Marking the whole position covers both coordinates at once.
    std::memset(&mask.hotspot.position, 0xFF, sizeof mask.hotspot.position);
    reinterpret_cast<char*>(&mask.hotspot.height)[0] = 1;  // one byte marks the field
    ASSERT_EQ(HostChangeElement(&values, &mask, nullptr, 0, true), NoError);
    EXPECT_EQ(values.hotspot.pen, 3);  // the record comes back as stored
    // A change gives the element a new, higher stamp, even though it stays the same element.
    EXPECT_GT(values.header.stamp, stamp);

    API_Element read = Zeroed(0);
    read.header.guid = point.header.guid;
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.hotspot.position.x, 5.0);
    EXPECT_EQ(read.hotspot.position.y, 6.0);
    // The height was marked by a single byte, yet the field is copied whole.
    EXPECT_EQ(read.hotspot.height, 4.0);
    EXPECT_EQ(read.hotspot.pen, 3);

    // Type and GUID are the host's, whatever the mask says.
    API_Element full;
    // With all bytes set, the mask marks every field, the type and the GUID included.
    std::memset(&full, 0xFF, sizeof full);
    API_Element retype = read;
    retype.header.type = API_LineID;
    ASSERT_EQ(HostChangeElement(&retype, &full, nullptr, 0, true), NoError);
    EXPECT_EQ(retype.header.type, API_HotspotID);
    EXPECT_EQ(retype.header.guid, point.header.guid);

    // A polygon memo brings its own counts: the arcs can be dropped.
    API_Element fill = Zeroed(API_HatchID);
    fill.header.layer = 1;
    // The polygon has three points, one contour and one arc. Coordinates are counted from 1, so
    // the handle below needs 3 + 1 = 4 places, and the contour ends at index 3.
    fill.hatch.poly = {3, 1, 1};
    API_ElementMemo memo{};
    memo.coords = reinterpret_cast<API_Coord**>(HandleOf(std::vector<API_Coord>(4)));
    memo.contourEnds = reinterpret_cast<Int32**>(HandleOf(std::vector<Int32>{0, 3}));
    memo.arcs = reinterpret_cast<API_PolyArc**>(HandleOf(std::vector<API_PolyArc>{{1, 2, 1.0}}));
    ASSERT_EQ(HostCreateElement(&fill, &memo), NoError);
    // The arcs are freed here and the count is set to 0 below, so that record and memo agree
    // again.
    BMKillHandle(reinterpret_cast<GSHandle*>(&memo.arcs));
    fill.hatch.poly.arcCount = 0;
    API_Element none = ZeroMask();
    // The field mask marks nothing, so the arc count of 0 can only reach the element together with
    // the polygon parts of the memo.
    ASSERT_EQ(HostChangeElement(&fill, &none, &memo, APIMemoMask_Polygon, true), NoError);
    EXPECT_EQ(fill.hatch.poly.arcCount, 0);
    HostDisposeElementMemo(&memo);
    ASSERT_EQ(HostGetElementMemo(fill.header.guid, &memo), NoError);
    EXPECT_EQ(memo.arcs, nullptr);
    EXPECT_NE(memo.coords, nullptr);
    HostDisposeElementMemo(&memo);
    ExpectNoLeaks();
}

TEST_F(ElementFieldsTest, ParameterChangesReachEveryListedElementOrNone)
{
    // Two objects are needed to show that a change reaches each listed element and not just the
    // first.
    std::vector<API_Element> objects;
    for (int i = 0; i < 2; ++i) {
        API_Element object = Zeroed(API_ObjectID);
        ASSERT_EQ(HostGetElementDefaults(&object, nullptr), NoError);
        ASSERT_EQ(HostCreateElement(&object, nullptr), NoError);
        objects.push_back(object);
    }
    GS::Array<API_Guid> guids;
    for (const API_Element& object : objects) guids.Push(object.header.guid);

    API_Element values = Zeroed(API_ObjectID);
    values.object.level = 2.5;
    // The pen is set but not marked, so both objects must keep their pen of 0.
    values.object.pen = 7;
    API_Element mask = ZeroMask();
    // As a floating-point number, -1 has only some nonzero bytes, which is enough to mark the
    // field.
    mask.object.level = -1;
    API_ElementMemo memo{};
    // The string is copied with its closing zero (3 + 1 = 4 characters), because it is read back
    // below as a zero-terminated string.
    const std::u16string info = u"new";
    memo.infoString = reinterpret_cast<GSUniChar**>(
        HandleOf(std::vector<GSUniChar>(info.c_str(), info.c_str() + info.size() + 1)));
    ASSERT_EQ(HostChangeElementParameters(guids, &values, &memo, &mask), NoError);
    for (const API_Element& object : objects) {
        API_Element read = object;
        ASSERT_EQ(HostGetElement(&read), NoError);
        EXPECT_EQ(read.object.level, 2.5);
        EXPECT_EQ(read.object.pen, 0);
        API_ElementMemo stored{};
        ASSERT_EQ(HostGetElementMemo(object.header.guid, &stored), NoError);
        EXPECT_EQ(std::u16string(*stored.infoString), info);
        HostDisposeElementMemo(&stored);
    }

    // One missing element: nothing changes.
    guids.Push(APINULLGuid);
    values.object.level = 9;
    // The bad GUID is last in the list. A call that changed elements as it went would have set the
    // first two to 9 before failing; the level of 2.5 shows that it did not.
    EXPECT_EQ(HostChangeElementParameters(guids, &values, nullptr, &mask), APIERR_BADID);
    API_Element read = objects[0];
    ASSERT_EQ(HostGetElement(&read), NoError);
    EXPECT_EQ(read.object.level, 2.5);
    // The memo stays the caller's after the change, so it has to be freed here.
    HostDisposeElementMemo(&memo);
    ExpectNoLeaks();
}

}  // namespace LV_TEST_UNIT
