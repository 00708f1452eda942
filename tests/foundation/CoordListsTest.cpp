/*
 * Checks the conversion between lists of coordinate records and flat lists of doubles, in both
 * directions. The flat list runs either record by record or field by field, and for 3D records the
 * tag can stand before or after z. Whoever reads a flat list back must pass the same flags it was
 * written with, since the values carry no sign of their layout. The remaining tests cover leftover
 * values, tags that do not fit an integer, and failed allocations.
 */
#include "foundation/CoordLists.h"

#include <limits>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

TQ_List<double> Doubles(std::initializer_list<double> values)
{
    TQ_List<double> list;
    // Position -1 appends, which keeps the values in the order given.
    for (double v : values) list.Insert(v, -1);
    return list;
}

std::vector<double> Values(const TQ_List<double>& list)
{
    return std::vector<double>(list.Data(), list.Data() + list.Count());
}

}  // namespace

class CoordListsTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }
};

TEST_F(CoordListsTest, CoordLongsRoundTrip)
{
    struct Case {
        bool recordOrder;
        std::vector<double> flat;
    };
    // Two records (1, 2, 15) and (3, 4, -1): record order writes them one after the other, the
    // other layout writes all x, then all y, then all tags.
    const Case cases[] = {
        {true, {1, 2, 15, 3, 4, -1}},
        {false, {1, 3, 2, 4, 15, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recordOrder);
        TQ_List<TQ_CoordLong> records;
        records.Insert({1, 2, 15}, -1);
        records.Insert({3, 4, -1}, -1);
        TQ_List<double> flat = Doubles({99});  // appended to, not cleared
        EXPECT_TRUE(CoordLongsToDoubles(records, flat, c.recordOrder));
        std::vector<double> expected{99};
        expected.insert(expected.end(), c.flat.begin(), c.flat.end());
        EXPECT_EQ(Values(flat), expected);

        // Reading back needs a list without the leading 99, which would shift every value by one
        // place.
        TQ_List<double> only;
        CoordLongsToDoubles(records, only, c.recordOrder);
        TQ_List<TQ_CoordLong> back;
        EXPECT_TRUE(DoublesToCoordLongs(only, back, c.recordOrder));
        ASSERT_EQ(back.Count(), 2);
        EXPECT_EQ(back[0].x, 1);
        EXPECT_EQ(back[0].y, 2);
        EXPECT_EQ(back[0].tag, 15);
        EXPECT_EQ(back[1].x, 3);
        EXPECT_EQ(back[1].y, 4);
        EXPECT_EQ(back[1].tag, -1);
    }
}

TEST_F(CoordListsTest, Coord3DLongsLayouts)
{
    struct Case {
        bool recordOrder, tagBeforeZ;
        std::vector<double> flat;
    };
    // With both flags false the order is x, y, z, tag by field; tagBeforeZ swaps the last two
    // groups, so 3 6 7 8 becomes 7 8 3 6.
    const Case cases[] = {
        {true, false, {1, 2, 3, 7, 4, 5, 6, 8}},
        {true, true, {1, 2, 7, 3, 4, 5, 8, 6}},
        {false, false, {1, 4, 2, 5, 3, 6, 7, 8}},
        {false, true, {1, 4, 2, 5, 7, 8, 3, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.recordOrder << c.tagBeforeZ);
        TQ_List<TQ_Coord3DLong> records;
        records.Insert({1, 2, 3, 7}, -1);
        records.Insert({4, 5, 6, 8}, -1);
        TQ_List<double> flat;
        EXPECT_TRUE(Coord3DLongsToDoubles(records, flat, c.recordOrder, c.tagBeforeZ));
        EXPECT_EQ(Values(flat), c.flat);

        TQ_List<TQ_Coord3DLong> back;
        EXPECT_TRUE(DoublesToCoord3DLongs(flat, back, c.recordOrder, c.tagBeforeZ));
        ASSERT_EQ(back.Count(), 2);
        for (Int32 i = 0; i < 2; ++i) {
            EXPECT_EQ(back[i].x, records[i].x);
            EXPECT_EQ(back[i].y, records[i].y);
            EXPECT_EQ(back[i].z, records[i].z);
            EXPECT_EQ(back[i].tag, records[i].tag);
        }
    }
}

TEST_F(CoordListsTest, IncompleteRecordsAndTags)
{
    // Seven values make two records; the seventh is ignored.
    TQ_List<TQ_CoordLong> records;
    // Tags are cut toward zero: 2.9 gives 2 where rounding would give 3, and -1.5 gives -1 where
    // rounding down would give -2.
    EXPECT_TRUE(DoublesToCoordLongs(Doubles({1, 2, 2.9, 3, 4, -1.5, 5}), records, true));
    ASSERT_EQ(records.Count(), 2);
    EXPECT_EQ(records[0].tag, 2);
    EXPECT_EQ(records[1].tag, -1);

    // Fewer values than one record: nothing.
    TQ_List<TQ_Coord3DLong> none;
    // Too short an input is no error: the answer is true with an empty list.
    EXPECT_TRUE(DoublesToCoord3DLongs(Doubles({1, 2, 3}), none, true, false));
    EXPECT_EQ(none.Count(), 0);

    // Tags out of the 32-bit range saturate, NaN reads as 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TQ_List<TQ_CoordLong> odd;
    // Converting such doubles straight to an integer is undefined in C++, so the range and NaN
    // have to be handled before the cast.
    DoublesToCoordLongs(Doubles({0, 0, 1e20, 0, 0, -1e20, 0, 0, nan}), odd, true);
    ASSERT_EQ(odd.Count(), 3);
    EXPECT_EQ(odd[0].tag, INT32_MAX);
    EXPECT_EQ(odd[1].tag, INT32_MIN);
    EXPECT_EQ(odd[2].tag, 0);
}

TEST_F(CoordListsTest, FailedGrowthLeavesOutputAlone)
{
    TQ_List<TQ_CoordLong> records;
    records.Insert({1, 2, 15}, -1);
    TQ_List<double> flat = Doubles({42});
    // Armed only after both lists are filled, so the failure hits the growth inside the conversion
    // and not the setup.
    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(CoordLongsToDoubles(records, flat, true));
    EXPECT_EQ(Values(flat), std::vector<double>{42});

    TQ_List<TQ_CoordLong> back;
    // Built before the failure is armed; passing Doubles(...) directly in the call would use up
    // the failure on the input list.
    const TQ_List<double> source = Doubles({1, 2, 3});
    host.Mem().FailNthAllocation(1);
    EXPECT_FALSE(DoublesToCoordLongs(source, back, true));
    EXPECT_EQ(back.Count(), 0);
}

}  // namespace LV_TEST_UNIT
