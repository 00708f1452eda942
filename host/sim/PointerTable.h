// The live allocations of the host's memory manager: pointer -> size, each
// with a mark. Open addressing with linear probing in one flat array at a
// load of at most a half, and erasing shifts the entries behind back, so
// that the add-on's allocation and release for every element it visits
// costs no allocation of the table's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class PointerTable {
public:
    struct Entry {
        const void* key = nullptr;
        size_t size = 0;
        bool marked = false;
    };

    size_t Size() const { return count; }

    Entry* Find(const void* key)
    {
        if (count == 0 || key == nullptr) return nullptr;
        for (size_t at = Home(key);; at = (at + 1) & mask) {
            if (entries[at].key == key) return &entries[at];
            if (entries[at].key == nullptr) return nullptr;
        }
    }
    const Entry* Find(const void* key) const { return const_cast<PointerTable*>(this)->Find(key); }

    // The entry of key, new and unmarked when the table held none; valid
    // until the next change of the table.
    Entry& Put(const void* key, size_t size)
    {
        if ((count + 1) * 2 > entries.size()) Grow();
        size_t at = Home(key);
        for (; entries[at].key != nullptr; at = (at + 1) & mask)
            if (entries[at].key == key) {
                entries[at].size = size;
                return entries[at];
            }
        entries[at] = {key, size, false};
        ++count;
        return entries[at];
    }

    // False when the table does not hold key.
    bool Erase(const void* key)
    {
        Entry* found = Find(key);
        if (found == nullptr) return false;
        EraseAt(found);
        return true;
    }
    // Erases the entry Find gave.
    void EraseAt(Entry* found)
    {
        size_t gap = size_t(found - entries.data());
        for (size_t next = (gap + 1) & mask; entries[next].key != nullptr;
             next = (next + 1) & mask) {
            const size_t home = Home(entries[next].key);
            // The entry stays when its home lies cyclically in (gap, next].
            if (gap <= next ? gap < home && home <= next : gap < home || home <= next) continue;
            entries[gap] = entries[next];
            gap = next;
        }
        entries[gap] = Entry{};
        --count;
    }

    template <class Visit>
    void ForEach(Visit&& visit)
    {
        for (Entry& entry : entries)
            if (entry.key != nullptr) visit(entry);
    }

private:
    size_t Home(const void* key) const
    {
        // Fibonacci hashing: the high bits of the product take in every bit
        // of the address, whose low bits are the allocator's alignment.
        return size_t((uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ULL) >>
                      shift);
    }
    void Grow()
    {
        std::vector<Entry> old(entries.empty() ? 16 : entries.size() * 2);
        old.swap(entries);
        mask = entries.size() - 1;
        shift = 64;
        for (size_t size = entries.size(); size > 1; size /= 2) --shift;
        for (const Entry& entry : old) {
            if (entry.key == nullptr) continue;
            size_t at = Home(entry.key);
            while (entries[at].key != nullptr) at = (at + 1) & mask;
            entries[at] = entry;
        }
    }

    std::vector<Entry> entries;
    size_t mask = 0;
    unsigned shift = 63;
    size_t count = 0;
};

}  // namespace sim
