#include "GuidIndex.h"

namespace sim {

UInt32 GuidIndex::Hash(const API_Guid& guid)
{
    UInt64 words[2];
    std::memcpy(words, &guid, sizeof words);
    UInt64 z = words[0] ^ (words[1] * 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return UInt32(z ^ (z >> 32));
}

void GuidIndex::Clear()
{
    entries.clear();
    entries.shrink_to_fit();
    mask = 0;
    count = 0;
}

void GuidIndex::Reserve(size_t n)
{
    if (n * 2 > entries.size()) Grow(n);
}

void GuidIndex::Place(Entry entry)
{
    size_t at = entry.hash & mask;
    while (entries[at].value != kNone) at = (at + 1) & mask;
    entries[at] = entry;
}

void GuidIndex::RemoveAt(size_t at)
{
    // Each entry behind the gap that may stand in it moves back, so that
    // every entry stays reachable from its home without gaps.
    size_t gap = at;
    for (size_t next = (gap + 1) & mask; entries[next].value != kNone; next = (next + 1) & mask) {
        const size_t home = entries[next].hash & mask;
        // The entry stays when its home lies cyclically in (gap, next].
        const bool stays = gap <= next ? gap < home && home <= next : gap < home || home <= next;
        if (stays) continue;
        entries[gap] = entries[next];
        gap = next;
    }
    entries[gap] = Entry{};
    --count;
}

void GuidIndex::Grow(size_t least)
{
    size_t size = 16;
    while (size < least * 2) size *= 2;
    if (size <= entries.size()) return;
    std::vector<Entry> old(size);
    old.swap(entries);
    mask = size - 1;
    // The hash is kept whole, so the entries move without their GUIDs.
    for (const Entry& entry : old)
        if (entry.value != kNone) Place(entry);
}

}  // namespace sim
