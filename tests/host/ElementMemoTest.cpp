// The memo parts of an element: stored as given and handed out in new
// handles.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "ElementDatabase.h"
#include "ElementDatabaseFixture.h"
#include "ElementFixture.h"

namespace LV_TEST_UNIT {

using ElementMemoTest = ElementDatabaseFixture;

TEST_F(ElementMemoTest, MemoPartsAreStoredAndHandedOutInNewHandles)
{
    API_Element polyline = Zeroed(API_PolyLineID);
    polyline.header.layer = 1;
    polyline.polyLine.poly = {3, 1, 1};
    API_ElementMemo memo{};
    // Place 0 is a filler, since the points count from 1: three points take four places, and the
    // contour ends at index 3. The arc runs from point 2 to point 3.
    memo.coords = reinterpret_cast<API_Coord**>(
        HandleOf(std::vector<API_Coord>{{0, 0}, {0, 0}, {1, 0}, {1, 1}}));
    memo.contourEnds = reinterpret_cast<Int32**>(HandleOf(std::vector<Int32>{0, 3}));
    memo.arcs = reinterpret_cast<API_PolyArc**>(HandleOf(std::vector<API_PolyArc>{{2, 3, 0.5}}));
    const std::u16string info = u"ID-7";
    memo.infoString = reinterpret_cast<GSUniChar**>(
        HandleOf(std::vector<GSUniChar>(info.c_str(), info.c_str() + info.size() + 1)));
    ASSERT_EQ(HostCreateElement(&polyline, &memo), NoError);
    // The caller's handles are freed before the element is read, so whatever comes back must be
    // from the host's own copy.
    ASSERT_EQ(HostDisposeElementMemo(&memo), NoError);
    EXPECT_EQ(memo.coords, nullptr);

    API_ElementMemo read{};
    ASSERT_EQ(HostGetElementMemo(polyline.header.guid, &read, APIMemoMask_All), NoError);
    ASSERT_NE(read.coords, nullptr);
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(read.coords)),
              GSSize(4 * sizeof(API_Coord)));
    EXPECT_EQ((*read.coords)[3].y, 1.0);
    EXPECT_EQ((*read.arcs)[0].arcAngle, 0.5);
    EXPECT_EQ(std::u16string(*read.infoString), info);
    // A part that was never given stays null even when all parts are asked for.
    EXPECT_EQ(read.params, nullptr);
    HostDisposeElementMemo(&read);

    // The mask picks the parts.
    ASSERT_EQ(HostGetElementMemo(polyline.header.guid, &read, APIMemoMask_InfoString), NoError);
    EXPECT_EQ(read.coords, nullptr);
    // The same element also has coordinates, arcs and contour ends, but only the marked part is
    // handed out.
    EXPECT_NE(read.infoString, nullptr);
    HostDisposeElementMemo(&read);

    // Counts the memo cannot back are refused.
    API_Element tooMany = polyline;
    // The record claims 9 coordinates while the handle below has room for 4. Without a memo there
    // is nothing at all behind the counts, so that is refused too.
    tooMany.polyLine.poly.coordCount = 9;
    memo.coords = reinterpret_cast<API_Coord**>(HandleOf(std::vector<API_Coord>(4)));
    EXPECT_EQ(HostCreateElement(&tooMany, &memo), APIERR_BADPARS);
    EXPECT_EQ(HostCreateElement(&tooMany, nullptr), APIERR_BADPARS);
    HostDisposeElementMemo(&memo);

    // A memo the host cannot allocate is an error, and nothing is handed out.
    host.Mem().FailNthAllocation(2);
    EXPECT_EQ(HostGetElementMemo(polyline.header.guid, &read), APIERR_MEMFULL);
    EXPECT_EQ(read.coords, nullptr);
    ExpectNoLeaks();
}

}  // namespace LV_TEST_UNIT
