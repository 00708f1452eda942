/*
 * Tests a list template that keeps its elements in one block behind a host handle. Plain numbers
 * show order and size, while Owned, which holds a buffer of its own, shows whether elements are
 * copied, moved or destroyed correctly. Most tests follow one pattern: build lists inside an inner
 * block, act on them, let the block end, then ask the host for leaks. Allocation failures are
 * injected to check that growing leaves the list intact, while a failed copy gives an empty list
 * with a null handle.
 */
#include "foundation/TQ_List.h"

#include <cstring>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "foundation/TQ_String.h"

namespace LV_TEST_UNIT {

namespace {

// An element that owns a buffer from the host memory manager, so leaks and
// shallow copies show up in the host's counts.
struct Owned {
    explicit Owned(const char* text) : text(Duplicate(text)) {}
    // A copy gets its own buffer. Sharing the pointer would make two destructors free the same
    // block.
    Owned(const Owned& other) : text(Duplicate(other.text)) {}
    // Deleted, so list code that assigned elements instead of copy-constructing or moving their
    // bytes would not compile.
    Owned& operator=(const Owned&) = delete;
    ~Owned() { GS_MemoryManager_Free(text); }

    // Returns null for a null source and also when the host has no memory. Texts shows such an
    // element as "<null>", so a failed copy is visible in a comparison.
    static char* Duplicate(const char* source)
    {
        if (source == nullptr) return nullptr;
        // One more than the length, for the terminating zero.
        size_t size = std::strlen(source) + 1;
        char* copy = static_cast<char*>(GS_MemoryManager_Allocate(size));
        if (copy != nullptr) std::memcpy(copy, source, size);
        return copy;
    }

    char* text;
};

// Copies the elements as one contiguous range. An empty list gives an empty vector, even when
// Data() is null.
template <typename T>
std::vector<T> Values(const TQ_List<T>& list)
{
    return std::vector<T>(list.Data(), list.Data() + list.Count());
}

std::vector<std::string> Texts(const TQ_List<Owned>& list)
{
    std::vector<std::string> texts;
    for (Int32 i = 0; i < list.Count(); ++i)
        texts.push_back(list[i].text != nullptr ? list[i].text : "<null>");
    return texts;
}

// Appends each text through a temporary that dies right after the insert, so the list must have
// made its own copy. A failed ASSERT ends only this helper.
void Fill(TQ_List<Owned>& list, std::initializer_list<const char*> texts)
{
    for (const char* text : texts) ASSERT_TRUE(list.Insert(Owned(text), -1));
}

}  // namespace

// Has no leak check in TearDown. Tests with owning elements therefore close an inner block first,
// which destroys the lists, and then call ExpectNoLeaks themselves.
class TQ_ListTest : public HostTest {};

// A new list already has a handle, of size 0. A null handle is reserved for a list whose
// allocation failed.
TEST_F(TQ_ListTest, FreshListHasAnEmptyHandle)
{
    TQ_List<int> list;
    ASSERT_NE(list.Handle(), nullptr);
    EXPECT_EQ(BMGetHandleSize(list.Handle()), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TQ_ListTest, InsertPlacesBeforeIndexOrAppends)
{
    struct Case {
        // Position handed to Insert; one outside 0 to 3 appends, since the list holds three
        // elements.
        Int32 index;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, {9, 1, 2, 3}},    {1, {1, 9, 2, 3}},  {2, {1, 2, 9, 3}},
        {3, {1, 2, 3, 9}},    {-1, {1, 2, 3, 9}}, {4, {1, 2, 3, 9}},
        {1000, {1, 2, 3, 9}}, {-7, {1, 2, 3, 9}},  // any negative index reads as a huge one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TQ_List<int> list;
        for (int value : {1, 2, 3}) ASSERT_TRUE(list.Insert(value, -1));
        EXPECT_TRUE(list.Insert(9, c.index));
        EXPECT_EQ(Values(list), c.expected);
        // Exactly four elements long: at this size growing leaves no spare room.
        EXPECT_EQ(BMGetHandleSize(list.Handle()), GSSize(4 * sizeof(int)));
    }
}

TEST_F(TQ_ListTest, InsertShiftsOwningElementsWithoutCopyingThem)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b", "c"});
        // Remembered to prove that the element was shifted as bytes. A copy followed by a destroy
        // would leave the same text in a different buffer.
        char* bufferOfA = list[0].text;
        EXPECT_TRUE(list.Insert(Owned("z"), 0));
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"z", "a", "b", "c"}));
        EXPECT_EQ(list[1].text, bufferOfA);
        EXPECT_EQ(BMGetHandleSize(list.Handle()), GSSize(4 * sizeof(Owned)));
    }
    ExpectNoLeaks();
}

// The argument is a reference into the list's own block, which growing may move and inserting
// shifts. The list has to keep track of the source. The contents go from a b c to a a b c, then a
// c a b c, then a c a b c c.
TEST_F(TQ_ListTest, InsertingOwnElementSurvivesTheBlockMove)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b", "c"});
        EXPECT_TRUE(list.Insert(list[0], 0));   // source shifts up with the tail
        EXPECT_TRUE(list.Insert(list[3], 1));   // source stays below the slot
        EXPECT_TRUE(list.Insert(list[1], -1));  // append from inside
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c", "a", "b", "c", "c"}));

        TQ_List<int> numbers;
        ASSERT_TRUE(numbers.Insert(5, -1));
        ASSERT_TRUE(numbers.Insert(6, -1));
        // Slot 1 holds 6 before the insert. Reading it only after the shift would give 5, since
        // the old first element has moved there.
        EXPECT_TRUE(numbers.Insert(numbers[1], 0));
        EXPECT_EQ(Values(numbers), (std::vector<int>{6, 5, 6}));
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, NullHandleListStaysEmptyAndSoDoItsCopies)
{
    {
        // The next allocation is the one for the list's handle, so the constructor is left with
        // null.
        host.Mem().FailNthAllocation(1);
        TQ_List<Owned> broken;
        ASSERT_EQ(broken.Handle(), nullptr);
        EXPECT_FALSE(broken.Insert(Owned("x"), -1));
        EXPECT_EQ(broken.Count(), 0);
        EXPECT_EQ(broken.Data(), nullptr);
        // Clearing a list without a handle must do nothing and must not create one.
        broken.Clear();
        EXPECT_EQ(broken.Handle(), nullptr);

        TQ_List<Owned> copy(broken);
        EXPECT_EQ(copy.Handle(), nullptr);
        EXPECT_EQ(copy.Count(), 0);
        EXPECT_FALSE(copy.Insert(Owned("y"), 0));
        EXPECT_EQ(copy.Count(), 0);

        TQ_List<Owned> assigned;
        Fill(assigned, {"old"});
        // Assigning a null list destroys the old element and takes over the null state. The leak
        // check at the end confirms that "old" was freed.
        assigned = broken;
        EXPECT_EQ(assigned.Handle(), nullptr);
        EXPECT_EQ(assigned.Count(), 0);
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, ClearKeepsAnEmptyHandleForReuse)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b"});
        GSHandle before = list.Handle();
        list.Clear();
        // Clear empties the block but keeps the same handle, so the list can be filled again.
        EXPECT_EQ(list.Handle(), before);
        EXPECT_EQ(BMGetHandleSize(list.Handle()), 0);
        EXPECT_EQ(list.Count(), 0);
        // The list's handle still exists here, so it is not part of this count; only the string
        // buffers are.
        EXPECT_EQ(host.Mem().LiveBlocks(), 0u);  // the strings are gone
        Fill(list, {"c"});
        EXPECT_EQ(Texts(list), std::vector<std::string>{"c"});
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, ClearWhoseShrinkFailsStillEmptiesTheList)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b", "c"});
        // Hits the reallocation that would shrink the block. The elements must still be destroyed
        // and the count set to 0, whatever size the block keeps.
        host.Mem().FailNthAllocation(1);
        list.Clear();
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(host.Mem().LiveBlocks(), 0u);
        Fill(list, {"d"});
        EXPECT_EQ(Texts(list), std::vector<std::string>{"d"});
        TQ_List<Owned> copy(list);
        // A copy is sized by the number of elements, so room left over in the source is not
        // carried along.
        EXPECT_EQ(BMGetHandleSize(copy.Handle()), GSSize(sizeof(Owned)));
    }
    ExpectNoLeaks();
}

// Assignment normally destroys the target's elements before taking copies. Without a check for the
// same object that would destroy the source too.
TEST_F(TQ_ListTest, SelfAssignmentChangesNothing)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b"});
        GSHandle before = list.Handle();
        TQ_List<Owned>& alias = list;
        list = alias;
        EXPECT_EQ(list.Handle(), before);
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, CopiesOwnSeparateElements)
{
    {
        TQ_List<Owned> source;
        Fill(source, {"one", "two"});

        TQ_List<Owned> copy(source);
        TQ_List<Owned> assigned;
        // Starts with more elements than the source, so assignment has to free all three and end
        // up with a block for exactly two.
        Fill(assigned, {"old", "older", "oldest"});
        assigned = source;

        for (TQ_List<Owned>* list : {&copy, &assigned}) {
            EXPECT_NE(list->Handle(), source.Handle());
            EXPECT_EQ(BMGetHandleSize(list->Handle()), GSSize(2 * sizeof(Owned)));
            ASSERT_EQ(Texts(*list), (std::vector<std::string>{"one", "two"}));
            // Separate buffers. The write on the next line goes into the copies, and the source is
            // checked after the loop to be unchanged.
            EXPECT_NE((*list)[0].text, source[0].text);
            (*list)[0].text[0] = 'X';
        }
        EXPECT_EQ(Texts(source), (std::vector<std::string>{"one", "two"}));

        TQ_List<double> numbers;
        ASSERT_TRUE(numbers.Insert(1.5, -1));
        TQ_List<double> numbersCopy(numbers);
        numbersCopy[0] = 2.5;
        EXPECT_EQ(numbers[0], 1.5);
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, StringListCopyHasItsOwnBuffers)
{
    {
        TQ_List<TQ_String> source;
        ASSERT_TRUE(source.Insert(TQ_String("north"), -1));
        // Inserted in front, so the source order is south, north.
        ASSERT_TRUE(source.Insert(TQ_String("south"), 0));
        TQ_List<TQ_String> copy(source);
        ASSERT_EQ(copy.Count(), 2);
        // Equal text in different buffers; the change below must therefore not reach the source.
        EXPECT_NE(copy[0].Units(), source[0].Units());
        ASSERT_TRUE(copy[0].AssignAnsi("changed"));
        EXPECT_EQ(std::u16string(source[0].Units()), u"south");
        EXPECT_EQ(std::u16string(source[1].Units()), u"north");
        EXPECT_EQ(std::u16string(copy[0].Units()), u"changed");
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, NestedListsCopyAndReleaseDeeply)
{
    {
        TQ_List<TQ_List<int>> outer;
        TQ_List<int> inner;
        ASSERT_TRUE(inner.Insert(7, -1));
        // The same inner list is inserted twice, and each insert makes an element with its own
        // handle.
        ASSERT_TRUE(outer.Insert(inner, -1));
        ASSERT_TRUE(outer.Insert(inner, 0));
        TQ_List<TQ_List<int>> copy(outer);
        copy[1][0] = 8;
        EXPECT_EQ(outer[1][0], 7);
        EXPECT_NE(copy[1].Handle(), outer[1].Handle());
        // Destroys the inner lists of the original. The copy must remain readable, which it would
        // not if handles were shared.
        outer.Clear();
        EXPECT_EQ(copy[0][0], 7);
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, FailedGrowKeepsTheListIntact)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b", "c"});
        GSHandle handle = list.Handle();
        // Built before the failure is armed, so that its own buffer is not the allocation that
        // fails.
        Owned extra("z");

        host.Mem().FailNthAllocation(1);
        // A failed insert must leave handle, size and contents as they were; shifting elements
        // before the growth had succeeded would break this.
        EXPECT_FALSE(list.Insert(extra, 0));
        EXPECT_EQ(list.Handle(), handle);
        EXPECT_EQ(BMGetHandleSize(handle), GSSize(3 * sizeof(Owned)));
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));

        // The injected failure applies once, so the same insert now goes through.
        EXPECT_TRUE(list.Insert(extra, 0));
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"z", "a", "b", "c"}));

        TQ_List<int> numbers;
        ASSERT_TRUE(numbers.Insert(1, -1));
        host.Mem().FailNthAllocation(1);
        EXPECT_FALSE(numbers.Insert(2, -1));
        EXPECT_EQ(Values(numbers), std::vector<int>{1});
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, AppendAddsCopiesInOneExactGrowthOrNothing)
{
    {
        TQ_List<int> numbers;
        ASSERT_TRUE(numbers.Insert(1, -1));
        const int more[] = {2, 3, 4};
        EXPECT_TRUE(numbers.Append(more, 3));
        // Zero elements is a valid request that changes nothing, whereas a negative count is
        // refused below.
        EXPECT_TRUE(numbers.Append(more, 0));
        EXPECT_EQ(Values(numbers), (std::vector<int>{1, 2, 3, 4}));
        // One element plus three appended: the block grows once, to exactly the size needed.
        EXPECT_EQ(BMGetHandleSize(numbers.Handle()), GSSize(4 * sizeof(int)));
        EXPECT_FALSE(numbers.Append(more, -1));
        host.Mem().FailNthAllocation(1);
        EXPECT_FALSE(numbers.Append(more, 3));
        EXPECT_EQ(Values(numbers), (std::vector<int>{1, 2, 3, 4}));

        TQ_List<Owned> list;
        Fill(list, {"a"});
        const Owned items[] = {Owned("b"), Owned("c")};
        EXPECT_TRUE(list.Append(items, 2));
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b", "c"}));
        // The list holds copies, so the array and the list can each free their own buffers.
        EXPECT_NE(list[1].text, items[0].text);
        EXPECT_EQ(BMGetHandleSize(list.Handle()), GSSize(3 * sizeof(Owned)));
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, AMillionAppendsGrowTheHandleAFewDozenTimes)
{
    {
        // The host moves the block on every reallocation, so growth by one
        // element would copy the list a million times.
        constexpr Int32 kAppends = 1000000;
        // The host's counter covers earlier work too, so only the difference is compared.
        const size_t before = host.Mem().Reallocations();
        TQ_List<double> values;
        // ASSERT stops at the first failure instead of reporting up to a million of them.
        for (Int32 i = 0; i < kAppends; ++i) ASSERT_TRUE(values.Insert(double(i), -1));
        // Growing by half each time needs about 34 steps to reach a million, because 1.5 to the
        // 34th is roughly 970,000. The bound leaves a little room for the small first steps.
        EXPECT_LE(host.Mem().Reallocations() - before, 40u);
        ASSERT_EQ(values.Count(), kAppends);
        EXPECT_EQ(values[0], 0.0);
        EXPECT_EQ(values[kAppends - 1], double(kAppends - 1));
        // At most half as much again as needed: 1,500,000 doubles for 1,000,000 values.
        EXPECT_LE(BMGetHandleSize(values.Handle()), GSSize(kAppends / 2 * 3 * sizeof(double)));

        // Appends in small runs grow by half again as well.
        const size_t runsBefore = host.Mem().Reallocations();
        TQ_List<Owned> texts;
        const Owned run[] = {Owned("x"), Owned("y")};
        for (int i = 0; i < 5000; ++i) ASSERT_TRUE(texts.Append(run, 2));
        // 5000 runs of two make 10,000 elements, which takes about 23 steps of growth by half.
        EXPECT_LE(host.Mem().Reallocations() - runsBefore, 25u);
        // The last index is odd, so it holds the second element of a run.
        EXPECT_EQ(std::string(texts[9999].text), "y");
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, SwappedOwningElementsKeepTheirBuffers)
{
    {
        TQ_List<Owned> list;
        Fill(list, {"a", "b", "c"});
        char* bufferOfA = list[0].text;
        list.SwapElements(0, 2);
        // Swapping an element with itself must leave it untouched.
        list.SwapElements(1, 1);
        EXPECT_EQ(Texts(list), (std::vector<std::string>{"c", "b", "a"}));
        // The buffer travelled with its element from slot 0 to slot 2, so the swap moved bytes and
        // made no copies.
        EXPECT_EQ(list[2].text, bufferOfA);
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, SpareRoomReadsAsNewElementsAfterShrinkOrClear)
{
    // Room left by growth must hold zero bytes when later growth takes it as
    // new elements, also after a shrink or clear that could not give it back.
    for (bool failShrink : {false, true}) {
        SCOPED_TRACE(failShrink);
        TQ_List<int> numbers;
        for (int value : {1, 2, 3, 4, 5}) ASSERT_TRUE(numbers.Insert(value, -1));
        if (failShrink) host.Mem().FailNthAllocation(1);
        // Reducing the count succeeds even when the block cannot be made smaller.
        ASSERT_TRUE(numbers.Resize(2, true));
        ASSERT_TRUE(numbers.Resize(5, true));
        // The last three slots held 3, 4 and 5 before the shrink. They must read as zero now, so
        // the freed part has to be wiped even if it stayed in the block.
        EXPECT_EQ(Values(numbers), (std::vector<int>{1, 2, 0, 0, 0}));
        if (failShrink) host.Mem().FailNthAllocation(1);
        numbers.Clear();
        ASSERT_TRUE(numbers.Resize(3, true));
        EXPECT_EQ(Values(numbers), (std::vector<int>{0, 0, 0}));
    }

    {
        TQ_List<TQ_String> texts;
        // Makes room without adding elements, so the count stays 0.
        ASSERT_TRUE(texts.Reserve(8));
        EXPECT_EQ(texts.Count(), 0);
        ASSERT_TRUE(texts.Insert(TQ_String("kept"), -1));
        ASSERT_TRUE(texts.Resize(3, true));
        EXPECT_EQ(std::u16string(texts[0].Units()), u"kept");
        // A slot gained by Resize consists of zero bytes, and for TQ_String that is a valid null
        // string.
        EXPECT_TRUE(texts[2].IsNull());
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, FailedCopyAllocationGivesAnEmptyNullList)
{
    {
        TQ_List<Owned> source;
        Fill(source, {"a", "b"});

        host.Mem().FailNthAllocation(1);
        TQ_List<Owned> copy(source);
        EXPECT_EQ(copy.Handle(), nullptr);
        EXPECT_EQ(copy.Count(), 0);

        TQ_List<Owned> assigned;
        Fill(assigned, {"old"});
        // Armed after the list was filled, so the failure falls in the assignment. The target does
        // not keep its old contents: they are released and the list ends up empty with a null
        // handle.
        host.Mem().FailNthAllocation(1);
        assigned = source;
        EXPECT_EQ(assigned.Handle(), nullptr);
        EXPECT_EQ(assigned.Count(), 0);

        EXPECT_EQ(Texts(source), (std::vector<std::string>{"a", "b"}));
    }
    ExpectNoLeaks();
}

TEST_F(TQ_ListTest, HeapListLivesInHostMemoryAndDiesThroughBasePointer)
{
    // The label buffer is freed only if the derived destructor runs, so deleting through the base
    // pointer depends on a virtual destructor.
    struct Derived : TQ_List<Owned> {
        Owned label{"label"};
    };
    TQ_List<Owned>* list = new Derived;
    ASSERT_NE(list, nullptr);
    Fill(*list, {"a", "b"});
    // The handle of the list is again not counted among these blocks.
    EXPECT_EQ(host.Mem().LiveBlocks(), 4u);  // the object, its label, two elements
    delete list;
    ExpectNoLeaks();

    host.Mem().FailNthAllocation(1);
    // The class's own operator new returns null instead of throwing, and the constructor is then
    // skipped. Code that creates lists with new has to check the pointer.
    EXPECT_EQ(new TQ_List<int>, nullptr);
    ExpectNoLeaks();
}

}  // namespace LV_TEST_UNIT
