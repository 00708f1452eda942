// An index from GUIDs to small numbers (slots in a store, places in a list)
// that keeps no GUIDs of its own: the owner tells it the GUID at a number.
// Open addressing with linear probing in one flat array of 8-byte entries
// at a load of at most a half, so that a lookup is about one cache miss in
// the index plus the read of the owner's entry; erasing shifts the entries
// behind back, so the probes never pass tombstones.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "GSGuid.h"

namespace sim {

class GuidIndex {
public:
    static constexpr UInt32 kNone = 0xFFFFFFFFu;

    static UInt32 Hash(const API_Guid& guid);
    static bool Same(const API_Guid& a, const API_Guid& b)
    {
        return std::memcmp(&a, &b, sizeof(API_Guid)) == 0;
    }

    size_t Size() const { return count; }
    bool Empty() const { return count == 0; }
    void Clear();
    // Room for n entries without growing.
    void Reserve(size_t n);

    // The number kept for guid, or kNone; keyOf(number) is the GUID at a
    // number the index holds.
    template <class KeyOf>
    UInt32 Find(const API_Guid& guid, KeyOf&& keyOf) const
    {
        if (count == 0) return kNone;
        const UInt32 hash = Hash(guid);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& entry = entries[at];
            if (entry.value == kNone) return kNone;
            if (entry.hash == hash && Same(keyOf(entry.value), guid)) return entry.value;
        }
    }

    // Brings the line where a lookup of guid starts into the cache.
    void Prefetch(const API_Guid& guid) const
    {
        if (!entries.empty()) __builtin_prefetch(&entries[Hash(guid) & mask]);
    }

    // Keeps value for guid, which the index must not hold yet.
    void Insert(const API_Guid& guid, UInt32 value)
    {
        if ((count + 1) * 2 > entries.size()) Grow(count + 1);
        Place({Hash(guid), value});
        ++count;
    }

    // Drops guid; false when the index does not hold it.
    template <class KeyOf>
    bool Erase(const API_Guid& guid, KeyOf&& keyOf)
    {
        if (count == 0) return false;
        const UInt32 hash = Hash(guid);
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& entry = entries[at];
            if (entry.value == kNone) return false;
            if (entry.hash == hash && Same(keyOf(entry.value), guid)) {
                RemoveAt(at);
                return true;
            }
        }
    }

private:
    struct Entry {
        UInt32 hash = 0;
        UInt32 value = kNone;
    };
    void Place(Entry entry);
    void RemoveAt(size_t at);
    void Grow(size_t least);

    std::vector<Entry> entries;
    size_t mask = 0;
    size_t count = 0;
};

// A set of GUIDs: the GUIDs in the order they came, and their index.
class GuidSet {
    auto KeyOf() const
    {
        return [this](UInt32 at) -> const API_Guid& { return guids[at]; };
    }

public:
    bool Contains(const API_Guid& guid) const
    {
        return index.Find(guid, KeyOf()) != GuidIndex::kNone;
    }
    // False when the set held guid already.
    bool Insert(const API_Guid& guid)
    {
        if (Contains(guid)) return false;
        index.Insert(guid, UInt32(guids.size()));
        guids.push_back(guid);
        return true;
    }
    void Reserve(size_t n)
    {
        guids.reserve(n);
        index.Reserve(n);
    }
    void Clear()
    {
        guids.clear();
        index.Clear();
    }
    size_t Size() const { return guids.size(); }

private:
    std::vector<API_Guid> guids;
    GuidIndex index;
};

}  // namespace sim
