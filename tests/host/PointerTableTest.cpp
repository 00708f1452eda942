/*
 * Runs sim::PointerTable beside a std::unordered_map through the same random puts and erases, and
 * compares size, presence and stored value for each key index. A second test marks entries through
 * ForEach, then grows and thins the table to see which marks remain.
 */
#include <random>
#include <unordered_map>
#include <vector>

#include "HostFixture.h"
#include "PointerTable.h"

namespace LV_TEST_UNIT {

namespace {

// Keys that look like the allocator's: aligned, mostly close together.
const void* KeyOf(size_t i)
{
    // Indexes 2048 apart can give the same key: 1 and 2049 both come to 3358 steps of 16 bytes.
    // That is harmless where table and reference share the key, but the marks test needs distinct
    // keys and so must stay below 2048 indexes.
    const uintptr_t spread = (i * 0x2545F4914F6CDD1DULL) % 4096;
    return reinterpret_cast<const void*>(uintptr_t(0x7f0000001000) + (i + spread) * 16);
}

void ExpectSame(const sim::PointerTable& table,
                const std::unordered_map<const void*, size_t>& reference, size_t keys)
{
    ASSERT_EQ(table.Size(), reference.size());
    for (size_t i = 0; i < keys; ++i) {
        const sim::PointerTable::Entry* found = table.Find(KeyOf(i));
        auto expected = reference.find(KeyOf(i));
        ASSERT_EQ(found != nullptr, expected != reference.end()) << i;
        if (found != nullptr) {
            EXPECT_EQ(found->size, expected->second);
        }
    }
}

}  // namespace

TEST(PointerTableTest, KeepsWhatLivesThroughGrowthAndReleasesInAnyOrder)
{
    // Sizes from a few entries, whose runs cross the table's end, to many.
    std::mt19937_64 random(3);
    for (size_t keys : {8u, 40u, 5000u}) {
        sim::PointerTable table;
        std::unordered_map<const void*, size_t> reference;
        EXPECT_EQ(table.Find(KeyOf(0)), nullptr);
        EXPECT_FALSE(table.Erase(KeyOf(0)));
        for (int round = 0; round < 200; ++round) {
            for (size_t n = 0; n < keys; ++n) {
                // Small tables are compared before each operation, the large one only after a
                // round, as a comparison walks all its keys.
                if (keys < 100) ExpectSame(table, reference, keys);
                const size_t i = random() % keys;
                if (random() % 3 == 0) {
                    EXPECT_EQ(table.Erase(KeyOf(i)), reference.erase(KeyOf(i)) == 1);
                } else {
                    // The round is part of the value, so a later put of the same key shows whether
                    // the size was replaced.
                    table.Put(KeyOf(i), i * 7 + size_t(round));
                    reference[KeyOf(i)] = i * 7 + size_t(round);
                }
            }
            ExpectSame(table, reference, keys);
            if (keys > 100 && round == 3) break;
        }
    }
}

TEST(PointerTableTest, MarksStayWithTheirEntriesAndEveryEntryIsVisited)
{
    sim::PointerTable table;
    EXPECT_EQ(table.Find(nullptr), nullptr);
    for (size_t i = 0; i < 100; ++i) table.Put(KeyOf(i), i);
    table.ForEach([](sim::PointerTable::Entry& entry) { entry.marked = true; });
    for (size_t i = 100; i < 1000; ++i) table.Put(KeyOf(i), i);
    for (size_t i = 0; i < 1000; i += 2) ASSERT_TRUE(table.Erase(KeyOf(i)));
    size_t marked = 0, visited = 0;
    table.ForEach([&](sim::PointerTable::Entry& entry) {
        ++visited;
        if (entry.marked) ++marked;
        // Each size is its key's index, so sizes below 100 are the entries put before the marking;
        // their odd half gives the 50 below.
        EXPECT_EQ(entry.marked, entry.size < 100);
    });
    EXPECT_EQ(visited, 500u);
    EXPECT_EQ(marked, 50u);
    // A key put again keeps its entry and mark, with the new size.
    table.Put(KeyOf(1), 77);
    EXPECT_TRUE(table.Find(KeyOf(1))->marked);
    EXPECT_EQ(table.Find(KeyOf(1))->size, 77u);
}

}  // namespace LV_TEST_UNIT
