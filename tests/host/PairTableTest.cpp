#include <cstdint>
#include <random>
#include <unordered_map>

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

}  // namespace LV_TEST_UNIT
