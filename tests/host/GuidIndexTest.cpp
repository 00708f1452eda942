#include <map>
#include <random>
#include <unordered_map>
#include <vector>

#include "GuidIndex.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

API_Guid GuidOf(UInt64 a, UInt64 b)
{
    API_Guid guid;
    std::memcpy(&guid, &a, 8);
    std::memcpy(reinterpret_cast<char*>(&guid) + 8, &b, 8);
    return guid;
}

struct Less {
    bool operator()(const API_Guid& a, const API_Guid& b) const
    {
        return std::memcmp(&a, &b, sizeof a) < 0;
    }
};

// An owner of numbered GUIDs, as the element store is, with a plain map to
// check the index against.
class Owner {
    auto KeyOf() const
    {
        return [this](UInt32 number) -> const API_Guid& { return keys[number]; };
    }

public:
    UInt32 Add(const API_Guid& guid)
    {
        const UInt32 number = UInt32(keys.size());
        keys.push_back(guid);
        index.Insert(guid, number);
        reference[guid] = number;
        return number;
    }
    void Erase(const API_Guid& guid)
    {
        EXPECT_EQ(index.Erase(guid, KeyOf()), reference.erase(guid) == 1);
    }
    UInt32 Find(const API_Guid& guid) const { return index.Find(guid, KeyOf()); }
    // Every GUID ever added is found exactly when the reference holds it.
    void Check() const
    {
        EXPECT_EQ(index.Size(), reference.size());
        for (const API_Guid& guid : keys) {
            auto found = reference.find(guid);
            ASSERT_EQ(Find(guid), found != reference.end() ? found->second : sim::GuidIndex::kNone);
        }
    }

    sim::GuidIndex index;

private:
    std::vector<API_Guid> keys;
    std::map<API_Guid, UInt32, Less> reference;
};

}  // namespace

TEST(GuidIndexTest, FindsWhatItHoldsThroughGrowthErasuresAndReinsertions)
{
    std::mt19937_64 random(7);
    Owner owner;
    EXPECT_EQ(owner.Find(GuidOf(1, 2)), sim::GuidIndex::kNone);
    EXPECT_FALSE(owner.index.Erase(GuidOf(1, 2), [](UInt32) -> const API_Guid& {
        static const API_Guid none{};
        return none;
    }));
    std::vector<API_Guid> held;
    // Growth from empty, then rounds of erasing and adding that move the
    // entries behind each gap back, across the end of the table too.
    for (int i = 0; i < 20000; ++i) held.push_back(GuidOf(random(), random()));
    for (const API_Guid& guid : held) owner.Add(guid);
    owner.Check();
    for (int round = 0; round < 4; ++round) {
        std::shuffle(held.begin(), held.end(), random);
        const size_t keep = held.size() / 3;
        for (size_t i = keep; i < held.size(); ++i) owner.Erase(held[i]);
        owner.Check();
        // Some come back under new numbers, some are new.
        for (size_t i = keep; i < held.size(); ++i)
            owner.Add(i % 2 == 0 ? held[i] : (held[i] = GuidOf(random(), random())));
        owner.Check();
    }
    owner.Erase(held[0]);
    owner.Erase(held[0]);  // twice: nothing left to erase
    owner.Check();
}

TEST(GuidIndexTest, SmallTablesWrapAroundTheirEnd)
{
    // Few entries in a table of 16: long runs that cross the end, emptied
    // in every order.
    std::mt19937_64 random(11);
    for (int round = 0; round < 300; ++round) {
        Owner owner;
        std::vector<API_Guid> held;
        for (int i = 0; i < 8; ++i) {
            held.push_back(GuidOf(random(), random()));
            owner.Add(held.back());
        }
        std::shuffle(held.begin(), held.end(), random);
        for (const API_Guid& guid : held) {
            owner.Erase(guid);
            owner.Check();
        }
    }
}

TEST(GuidIndexTest, GuidsWithTheSameHashStayApart)
{
    // Two GUIDs whose whole hash is the same: the owner's GUIDs tell them apart.
    std::unordered_map<UInt32, API_Guid> seen;
    API_Guid first{}, second{};
    for (UInt64 i = 1;; ++i) {
        const API_Guid guid = GuidOf(i, i * 31);
        auto [at, added] = seen.emplace(sim::GuidIndex::Hash(guid), guid);
        if (!added) {
            first = at->second;
            second = guid;
            break;
        }
    }
    Owner owner;
    for (UInt64 i = 0; i < 40; ++i) owner.Add(GuidOf(i, ~i));
    const UInt32 a = owner.Add(first);
    const UInt32 b = owner.Add(second);
    EXPECT_EQ(owner.Find(first), a);
    EXPECT_EQ(owner.Find(second), b);
    owner.Erase(first);
    EXPECT_EQ(owner.Find(first), sim::GuidIndex::kNone);
    EXPECT_EQ(owner.Find(second), b);
    owner.Check();
}

TEST(GuidIndexTest, SetsHoldEachGuidOnce)
{
    sim::GuidSet set;
    EXPECT_FALSE(set.Contains(GuidOf(1, 1)));
    EXPECT_TRUE(set.Insert(GuidOf(1, 1)));
    EXPECT_FALSE(set.Insert(GuidOf(1, 1)));
    for (UInt64 i = 2; i < 1000; ++i) EXPECT_TRUE(set.Insert(GuidOf(i, i)));
    EXPECT_EQ(set.Size(), 999u);
    EXPECT_TRUE(set.Contains(GuidOf(500, 500)));
    EXPECT_FALSE(set.Contains(GuidOf(500, 501)));
    set.Clear();
    EXPECT_FALSE(set.Contains(GuidOf(1, 1)));
    EXPECT_TRUE(set.Insert(GuidOf(1, 1)));
}

}  // namespace LV_TEST_UNIT
