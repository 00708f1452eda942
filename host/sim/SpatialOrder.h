// The order in which points go into the triangulation: the geometry
// library's spatial sort (a seeded shuffle, then Hilbert curve order by
// median splits, coarse points first), element for element, so that a
// surface keeps its triangles' order. Only faster: the splits partition a
// block at a time without a branch per element, which pairs the same
// elements as the library's one-by-one scan does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

namespace sim {

// The library's shuffle: the swap targets of its seeded generator.
class SpatialShuffle {
public:
    SpatialShuffle();
    ~SpatialShuffle();
    SpatialShuffle(const SpatialShuffle&) = delete;
    SpatialShuffle& operator=(const SpatialShuffle&) = delete;
    // A target in [0, n).
    std::ptrdiff_t Next(std::ptrdiff_t n);

private:
    struct Generator;
    std::unique_ptr<Generator> generator;
};

namespace spatial {

// Item's coordinates: Coords::X(item) and Coords::Y(item). Going up an axis
// is going down its negation, which is exact.
template <typename Coords, int axis, bool up, typename Item>
inline double Key(const Item& item)
{
    const double v = axis == 0 ? Coords::X(item) : Coords::Y(item);
    return up ? -v : v;
}

template <typename Coords, int axis, bool up, typename Item>
inline bool Less(const Item& a, const Item& b)
{
    return Key<Coords, axis, up>(a) < Key<Coords, axis, up>(b);
}

template <typename Coords, int axis, bool up, typename Item>
void MoveMedianToFirst(Item* result, Item* a, Item* b, Item* c)
{
    const auto less = [](const Item* x, const Item* y) { return Less<Coords, axis, up>(*x, *y); };
    if (less(a, b)) {
        if (less(b, c))
            std::iter_swap(result, b);
        else if (less(a, c))
            std::iter_swap(result, c);
        else
            std::iter_swap(result, a);
    } else if (less(a, c)) {
        std::iter_swap(result, a);
    } else if (less(b, c)) {
        std::iter_swap(result, c);
    } else {
        std::iter_swap(result, b);
    }
}

// The standard library's unguarded partition of [lo, hi) round the pivot:
// the k-th item from the left that is not less than the pivot swaps with
// the k-th from the right that the pivot is not less than, while the first
// lies left of the second. Those items are found a block at a time; the
// last few, where the two scans meet, one by one as the library does.
template <typename Coords, int axis, bool up, typename Item>
Item* Partition(Item* lo, Item* hi, double pivot)
{
    constexpr int kBlock = 64;
    unsigned char left[kBlock];
    unsigned char right[kBlock];
    int leftCount = 0, rightCount = 0, leftUsed = 0, rightUsed = 0;
    Item* leftBase = lo;
    Item* rightBase = hi;
    Item* leftScan = lo;
    Item* rightScan = hi;
    // Where the one-by-one scan stands after the swaps made so far.
    Item* l = lo;
    Item* r = hi;
    while (rightScan - leftScan >= 16) {
        const int size = int(std::min<std::ptrdiff_t>(kBlock, (rightScan - leftScan) / 2));
        if (leftUsed == leftCount) {
            leftUsed = leftCount = 0;
            leftBase = leftScan;
            for (int i = 0; i < size; ++i) {
                left[leftCount] = static_cast<unsigned char>(i);
                leftCount += !(Key<Coords, axis, up>(leftScan[i]) < pivot);
            }
            leftScan += size;
        }
        if (rightUsed == rightCount) {
            rightUsed = rightCount = 0;
            rightBase = rightScan;
            for (int i = 0; i < size; ++i) {
                right[rightCount] = static_cast<unsigned char>(i);
                rightCount += !(pivot < Key<Coords, axis, up>(rightScan[-1 - i]));
            }
            rightScan -= size;
        }
        const int pairs = std::min(leftCount - leftUsed, rightCount - rightUsed);
        for (int k = 0; k < pairs; ++k)
            std::iter_swap(leftBase + left[leftUsed + k], rightBase - 1 - right[rightUsed + k]);
        if (pairs > 0) {
            l = leftBase + left[leftUsed + pairs - 1] + 1;
            r = rightBase - 1 - right[rightUsed + pairs - 1];
        }
        leftUsed += pairs;
        rightUsed += pairs;
    }
    for (;;) {
        while (Key<Coords, axis, up>(*l) < pivot) ++l;
        --r;
        while (pivot < Key<Coords, axis, up>(*r)) --r;
        if (!(l < r)) return l;
        std::iter_swap(l, r);
        ++l;
    }
}

template <typename Coords, int axis, bool up, typename Item>
void InsertionSort(Item* first, Item* last)
{
    if (first == last) return;
    for (Item* i = first + 1; i != last; ++i) {
        Item value = *i;
        if (Less<Coords, axis, up>(value, *first)) {
            std::move_backward(first, i, i + 1);
            *first = value;
        } else {
            Item* hole = i;
            for (Item* next = i - 1; Less<Coords, axis, up>(value, *next); --next) {
                *hole = *next;
                hole = next;
            }
            *hole = value;
        }
    }
}

// std::nth_element as the standard library (GCC's) does it, step for step.
template <typename Coords, int axis, bool up, typename Item>
void NthElement(Item* first, Item* nth, Item* last)
{
    if (first == last || nth == last) return;
    std::ptrdiff_t depth = 0;
    for (auto n = last - first; n > 1; n /= 2) depth += 2;
    while (last - first > 3) {
        if (depth == 0) {
            // Met only by items ordered against the median of three: the
            // library's own fallback, which leaves them as its sort does.
#if defined(__GLIBCXX__)
            std::__heap_select(first, nth + 1, last,
                               __gnu_cxx::__ops::__iter_comp_iter(Less<Coords, axis, up, Item>));
            std::iter_swap(first, nth);
#else
            std::nth_element(first, nth, last, Less<Coords, axis, up, Item>);
#endif
            return;
        }
        --depth;
        Item* middle = first + (last - first) / 2;
        MoveMedianToFirst<Coords, axis, up>(first, first + 1, middle, last - 1);
        Item* cut = Partition<Coords, axis, up>(first + 1, last, Key<Coords, axis, up>(*first));
        if (cut <= nth)
            first = cut;
        else
            last = cut;
    }
    InsertionSort<Coords, axis, up>(first, last);
}

template <typename Coords, int axis, bool up, typename Item>
Item* Split(Item* begin, Item* end)
{
    if (begin >= end) return begin;
    Item* middle = begin + (end - begin) / 2;
    NthElement<Coords, axis, up>(begin, middle, end);
    return middle;
}

template <typename Coords, int x, bool upX, bool upY, typename Item>
void HilbertSort(Item* begin, Item* end)
{
    constexpr int y = (x + 1) % 2;
    if (end - begin <= 4) return;
    Item* m2 = Split<Coords, x, upX>(begin, end);
    Item* m1 = Split<Coords, y, upY>(begin, m2);
    Item* m3 = Split<Coords, y, !upY>(m2, end);
    HilbertSort<Coords, y, upY, upX>(begin, m1);
    HilbertSort<Coords, x, upX, upY>(m1, m2);
    HilbertSort<Coords, x, upX, upY>(m2, m3);
    HilbertSort<Coords, y, !upY, !upX>(m3, end);
}

// The first quarter again the same way, coarse to fine.
template <typename Coords, typename Item>
void MultiscaleSort(Item* begin, Item* end)
{
    Item* middle = begin;
    if (end - begin >= 16) {
        middle = begin + std::ptrdiff_t(double(end - begin) * 0.25);
        MultiscaleSort<Coords>(begin, middle);
    }
    HilbertSort<Coords, 0, false, false>(middle, end);
}

}  // namespace spatial

template <typename Coords, typename Item>
void SpatialOrder(Item* begin, Item* end)
{
    if (begin == end) return;
    SpatialShuffle shuffle;
    for (Item* at = begin + 1; at != end; ++at)
        std::iter_swap(at, begin + shuffle.Next((at - begin) + 1));
    spatial::MultiscaleSort<Coords>(begin, end);
}

}  // namespace sim
