// Values by a pair of vertex numbers packed in 64 bits, as the grading looks
// its edges up: open addressing with linear probing in flat arrays at a load
// of at most a half, so that millions of edges cost no allocation each. No
// entry is erased; all go at once.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim {

// The slot among 2^bits of three words, for the small caches of what was
// asked last: the same words always land in the same slot.
inline size_t SlotOf(std::uint64_t a, std::uint64_t b, std::uint64_t c, int bits)
{
    std::uint64_t mix =
        a * 0x9e3779b97f4a7c15ull + b * 0xc2b2ae3d27d4eb4full + c * 0x165667b19e3779f9ull;
    mix ^= mix >> 29;
    return size_t((mix * 0x9e3779b97f4a7c15ull) >> (64 - bits));
}

template <typename T>
class PairTable {
public:
    // Room for n entries without growing.
    void Reserve(size_t n)
    {
        if (2 * n > keys.size()) Rehash(std::bit_ceil(std::max<size_t>(2 * n, 16)));
    }

    const T* Find(std::uint64_t key) const
    {
        if (count == 0) return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & mask) {
            if (keys[at] == key) return &values[at];
            if (keys[at] == kEmpty) return nullptr;
        }
    }

    // The value of key, and whether it is new (then value-initialised);
    // valid until the next entry is added.
    std::pair<T*, bool> Emplace(std::uint64_t key)
    {
        if ((count + 1) * 2 > keys.size()) Rehash(std::max<size_t>(16, keys.size() * 2));
        size_t at = Home(key);
        for (; keys[at] != kEmpty; at = (at + 1) & mask)
            if (keys[at] == key) return {&values[at], false};
        keys[at] = key;
        values[at] = T{};
        ++count;
        return {&values[at], true};
    }

    void Clear()
    {
        if (count == 0) return;
        std::fill(keys.begin(), keys.end(), kEmpty);
        count = 0;
    }

private:
    // No pair of vertex numbers packs to this: both would be -1.
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);

    size_t Home(std::uint64_t key) const { return size_t((key * 0x9e3779b97f4a7c15ull) >> shift); }

    void Rehash(size_t size)
    {
        std::vector<std::uint64_t> oldKeys(size, kEmpty);
        std::vector<T> oldValues(size);
        oldKeys.swap(keys);
        oldValues.swap(values);
        mask = size - 1;
        shift = 64 - std::countr_zero(size);
        count = 0;
        for (size_t i = 0; i < oldKeys.size(); ++i)
            if (oldKeys[i] != kEmpty) *Emplace(oldKeys[i]).first = std::move(oldValues[i]);
    }

    std::vector<std::uint64_t> keys;
    std::vector<T> values;
    size_t count = 0, mask = 0;
    int shift = 64;
};

// A set of such pairs as the grading keeps its fixed edges: the same
// probing, and an erased entry's followers moved back into its place, so
// that adding and removing edges while the triangles are split costs no
// allocation each.
class PairSet {
public:
    void reserve(size_t n)
    {
        if (2 * n > keys.size()) Rehash(std::bit_ceil(std::max<size_t>(2 * n, 16)));
    }
    size_t size() const { return count_; }
    size_t count(std::uint64_t key) const
    {
        if (count_ == 0) return 0;
        for (size_t at = Home(key);; at = (at + 1) & mask) {
            if (keys[at] == key) return 1;
            if (keys[at] == kEmpty) return 0;
        }
    }
    // Whether key was new.
    bool insert(std::uint64_t key)
    {
        if ((count_ + 1) * 2 > keys.size()) Rehash(std::max<size_t>(16, keys.size() * 2));
        size_t at = Home(key);
        for (; keys[at] != kEmpty; at = (at + 1) & mask)
            if (keys[at] == key) return false;
        keys[at] = key;
        ++count_;
        return true;
    }
    // How many were erased: 0 or 1.
    size_t erase(std::uint64_t key)
    {
        if (count_ == 0) return 0;
        size_t at = Home(key);
        for (; keys[at] != key; at = (at + 1) & mask)
            if (keys[at] == kEmpty) return 0;
        // Each later key of the run whose home lies cyclically at or before
        // the hole moves into it.
        for (size_t next = (at + 1) & mask; keys[next] != kEmpty; next = (next + 1) & mask) {
            const size_t home = Home(keys[next]);
            if (((next - home) & mask) >= ((next - at) & mask)) {
                keys[at] = keys[next];
                at = next;
            }
        }
        keys[at] = kEmpty;
        --count_;
        return 1;
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);

    size_t Home(std::uint64_t key) const { return size_t((key * 0x9e3779b97f4a7c15ull) >> shift); }

    void Rehash(size_t size)
    {
        std::vector<std::uint64_t> old(size, kEmpty);
        old.swap(keys);
        mask = size - 1;
        shift = 64 - std::countr_zero(size);
        count_ = 0;
        for (const std::uint64_t key : old)
            if (key != kEmpty) insert(key);
    }

    std::vector<std::uint64_t> keys;
    size_t count_ = 0, mask = 0;
    int shift = 64;
};

}  // namespace sim
