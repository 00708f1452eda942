#include <cstdint>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "HostFixture.h"
#include "PairTable.h"

namespace LV_TEST_UNIT {

namespace {

// An edge's key as the grading packs it: its corners' numbers, close
// together as a mesh numbers them.
std::uint64_t EdgeKey(std::uint32_t a, std::uint32_t b)
{
    return (std::uint64_t(a) << 32) | b;
}

}  // namespace

TEST(PairTableTest, KeepsTheFirstValueOfEachKeyThroughGrowthUntilCleared)
{
    std::mt19937 random(5);
    // From no room (its first entry grows it) to room made ahead, and past
    // the room made.
    for (const size_t room : {0u, 3u, 4000u}) {
        sim::PairTable<int> table;
        table.Reserve(room);
        std::unordered_map<std::uint64_t, int> reference;
        EXPECT_EQ(table.Find(EdgeKey(0, 1)), nullptr);
        for (int n = 0; n < 20000; ++n) {
            const std::uint32_t a = random() % 300, b = a + random() % 8;
            const auto [value, fresh] = table.Emplace(EdgeKey(a, b));
            const auto [expected, added] = reference.emplace(EdgeKey(a, b), n);
            ASSERT_EQ(fresh, added) << a << " " << b;
            if (fresh) {
                EXPECT_EQ(*value, 0);
                *value = n;
            }
            EXPECT_EQ(*value, expected->second);
        }
        for (std::uint32_t a = 0; a < 310; ++a)
            for (std::uint32_t b = a; b < a + 10; ++b) {
                const int* found = table.Find(EdgeKey(a, b));
                const auto expected = reference.find(EdgeKey(a, b));
                ASSERT_EQ(found != nullptr, expected != reference.end()) << a << " " << b;
                if (found != nullptr) {
                    EXPECT_EQ(*found, expected->second);
                }
            }
        table.Clear();
        for (const auto& [key, value] : reference) EXPECT_EQ(table.Find(key), nullptr);
        EXPECT_TRUE(table.Emplace(EdgeKey(7, 9)).second);
    }
}

TEST(PairTableTest, ASetKeepsWhatWasAddedAndNotErasedThroughGrowthAndErasures)
{
    // Edges added and erased in turns, as splits replace an edge by its two
    // halves: runs of keys close together collide and wrap round the table,
    // so that an erasure must move the run's later keys back.
    std::mt19937 random(9);
    for (const size_t room : {0u, 50u, 4000u}) {
        sim::PairSet set;
        set.reserve(room);
        std::unordered_set<std::uint64_t> reference;
        EXPECT_EQ(set.count(EdgeKey(0, 1)), 0u);
        EXPECT_EQ(set.erase(EdgeKey(0, 1)), 0u);
        for (int n = 0; n < 40000; ++n) {
            const std::uint32_t a = random() % 200, b = a + random() % 6;
            if (random() % 3 == 0) {
                ASSERT_EQ(set.erase(EdgeKey(a, b)), reference.erase(EdgeKey(a, b))) << a << " " << b;
            } else {
                ASSERT_EQ(set.insert(EdgeKey(a, b)), reference.insert(EdgeKey(a, b)).second)
                    << a << " " << b;
            }
            ASSERT_EQ(set.size(), reference.size());
        }
        for (std::uint32_t a = 0; a < 210; ++a)
            for (std::uint32_t b = a; b < a + 8; ++b)
                ASSERT_EQ(set.count(EdgeKey(a, b)), reference.count(EdgeKey(a, b))) << a << " " << b;
    }
}

}  // namespace LV_TEST_UNIT
