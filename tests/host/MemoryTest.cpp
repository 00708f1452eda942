/*
 * Exercises handles that grow and are killed, raw blocks, and bytes lent to a handle by a shared
 * owner. The BM and GS_MemoryManager calls do the work, while host.Mem() arms a failure, lends
 * bytes and counts bad releases. The last test runs without the fixture and expects null from both
 * ways of allocating.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GSRoot.h"
#include "HostFixture.h"

namespace LV_TEST_UNIT {

class MemoryTest : public HostTest {};

TEST_F(MemoryTest, HandlesGrowZeroFilledAndKeepTheirBytes)
{
    GSHandle handle = BMAllocateHandle(0, ALLOCATE_CLEAR, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(BMGetHandleSize(handle), 0);
    ASSERT_NE(BMReallocHandle(handle, 4, REALLOC_CLEAR, 0), nullptr);
    // Four bytes take in the terminator, so the string check after the next grow stays within
    // written bytes.
    std::memcpy(*handle, "abc", 4);
    ASSERT_NE(BMReallocHandle(handle, 8, REALLOC_CLEAR, 0), nullptr);
    EXPECT_STREQ(*handle, "abc");
    EXPECT_EQ((*handle)[7], 0);
    EXPECT_EQ(BMGetHandleSize(handle), 8);
    EXPECT_EQ(BMKillHandle(&handle), NoError);
    EXPECT_EQ(handle, nullptr);
    ExpectNoLeaks();
}

TEST_F(MemoryTest, NthAllocationFailsAndLeavesTheHandleIntact)
{
    GSHandle handle = BMAllocateHandle(2, ALLOCATE_CLEAR, 0);
    (*handle)[0] = 'x';
    // The count starts here, so the handle's own two bytes are not in it: the raw block is
    // allocation 1, the first resize is 2 and fails, and the second resize is 3 and succeeds.
    host.Mem().FailNthAllocation(2);
    void* block = GS_MemoryManager_Allocate(10);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(BMReallocHandle(handle, 100, REALLOC_CLEAR, 0), nullptr);
    EXPECT_EQ(BMGetHandleSize(handle), 2);
    EXPECT_EQ((*handle)[0], 'x');
    EXPECT_NE(BMReallocHandle(handle, 100, REALLOC_CLEAR, 0), nullptr);
    GS_MemoryManager_Free(block);
    BMKillHandle(&handle);
    ExpectNoLeaks();
}

// A lent handle reads its owner's bytes, is copied before it is resized and
// leaves the bytes to their owner when killed.
TEST_F(MemoryTest, ALentHandleReadsItsOwnersBytesUntilResized)
{
    const auto bytes = std::make_shared<const std::vector<char>>(std::vector<char>{'a', 'b', 'c'});
    GSHandle handle = host.Mem().LendHandle(bytes);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(*handle, bytes->data());
    EXPECT_EQ(BMGetHandleSize(handle), 3);
    EXPECT_EQ(host.Mem().LentBytes(handle), bytes);
    ASSERT_NE(BMReallocHandle(handle, 4, REALLOC_CLEAR, 0), nullptr);
    EXPECT_NE(*handle, bytes->data());
    EXPECT_EQ(host.Mem().LentBytes(handle), nullptr);
    (*handle)[0] = 'x';
    // The length is given because the fourth byte, cleared by the grow from 3 to 4, is a zero that
    // would otherwise end the literal.
    EXPECT_EQ(std::string(*handle, 4), std::string("xbc\0", 4));
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "abc");
    EXPECT_EQ(BMKillHandle(&handle), NoError);

    GSHandle again = host.Mem().LendHandle(bytes);
    // One count is the test's own and one the new handle's, so the first handle, resized and
    // killed, holds none.
    EXPECT_EQ(bytes.use_count(), 2);
    EXPECT_EQ(BMKillHandle(&again), NoError);
    EXPECT_EQ(bytes.use_count(), 1);
    EXPECT_EQ(host.Mem().BadReleases(), 0);
    ExpectNoLeaks();
}

TEST_F(MemoryTest, DoubleReleaseIsCounted)
{
    void* block = GS_MemoryManager_Allocate(1);
    GS_MemoryManager_Free(block);
    GS_MemoryManager_Free(block);
    // The first release is valid; the second alone is counted.
    EXPECT_EQ(host.Mem().BadReleases(), 1);
}

// A plain TEST, so no HostTest is set up before these calls.
TEST(MemoryWithoutHost, EveryAllocationFailsBeforeTheHandover)
{
    EXPECT_EQ(BMAllocateHandle(0, ALLOCATE_CLEAR, 0), nullptr);
    EXPECT_EQ(GS_MemoryManager_Allocate(1), nullptr);
}

}  // namespace LV_TEST_UNIT
