#include "ElementStore.h"

#include <algorithm>
#include <new>
#include <utility>

namespace sim {

// The record and 56 bytes: memo, user data, undo and observer state.
static_assert(sizeof(StoredElement) <= sizeof(API_Element) + 56);

void ElementStore::ChunkMemory::operator()(Slot* slots) const
{
    ::operator delete(slots);
}

ElementStore::ElementStore(ElementStore&& other) noexcept
{
    *this = std::move(other);
}

ElementStore& ElementStore::operator=(ElementStore&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    chunks = std::exchange(other.chunks, {});
    used = std::exchange(other.used, 0);
    freeSlots = std::exchange(other.freeSlots, {});
    index = std::move(other.index);
    other.index.Clear();
    observedGone = std::move(other.observedGone);
    other.observedGone.Clear();
    places = std::move(other.places);
    other.places.Clear();
    hint = std::exchange(other.hint, 0);
    walk = std::exchange(other.walk, {});
    walkNext = std::exchange(other.walkNext, 0);
    return *this;
}

ElementStore::~ElementStore()
{
    Release();
}

void ElementStore::Release()
{
    for (UInt32 slot = 0; slot < used; ++slot) SlotAt(slot).~Slot();
    used = 0;
    chunks.clear();
    places.Clear();
}

UInt32 ElementStore::SlotOf(const API_Guid& guid) const
{
    for (UInt32 slot = hint; slot < used && slot <= hint + 1; ++slot)
        if (Holds(slot, guid)) {
            hint = slot;
            return slot;
        }
    // The list's next element, or its first: a caller may go through it
    // twice (a filter pass, then a read pass).
    for (size_t at : {walkNext, size_t(0)})
        if (at < walk.size() && Holds(walk[at], guid)) {
            walkNext = at + 1;
            hint = walk[at];
            return hint;
        }
    const UInt32 slot = index.Find(guid, KeyOf());
    if (slot != GuidIndex::kNone) hint = slot;
    return slot;
}

bool ElementStore::Holds(UInt32 slot, const API_Guid& guid) const
{
    const API_Elem_Head& head = SlotAt(slot).element.record.header;
    return head.type != API_ZombieElemID && GuidIndex::Same(head.guid, guid);
}

StoredElement* ElementStore::Find(const API_Guid& guid)
{
    const UInt32 slot = SlotOf(guid);
    return slot != GuidIndex::kNone ? &SlotAt(slot).element : nullptr;
}

const StoredElement* ElementStore::Find(const API_Guid& guid) const
{
    const UInt32 slot = SlotOf(guid);
    return slot != GuidIndex::kNone ? &SlotAt(slot).element : nullptr;
}

UInt32 ElementStore::Add(const API_Guid& guid, StoredElement&& element)
{
    UInt32 slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        if (used % kChunkSize == 0)
            chunks.emplace_back(static_cast<Slot*>(::operator new(kChunkSize * sizeof(Slot))));
        slot = used;
        new (&SlotAt(slot)) Slot{std::move(element)};
        ++used;
        StoredElement& stored = SlotAt(slot).element;
        if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
        index.Insert(guid, slot);
        places.File(slot, stored.record);
        return slot;
    }
    StoredElement& stored = SlotAt(slot).element;
    stored = std::move(element);
    if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
    index.Insert(guid, slot);
    places.File(slot, stored.record);
    return slot;
}

void ElementStore::Put(const API_Guid& guid, StoredElement&& element)
{
    if (StoredElement* stored = Find(guid)) {
        const bool observed = stored->observed;
        places.Unfile(SlotOf(guid), stored->record);
        *stored = std::move(element);
        stored->observed = stored->observed || observed;
        places.File(SlotOf(guid), stored->record);
    } else {
        Add(guid, std::move(element));
    }
}

bool ElementStore::Erase(const API_Guid& guid)
{
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return false;
    places.Unfile(slot, SlotAt(slot).element.record);
    index.Erase(guid, KeyOf());
    if (SlotAt(slot).element.observed) observedGone.Insert(guid);
    SlotAt(slot).element = StoredElement{};
    freeSlots.push_back(slot);
    return true;
}

bool ElementStore::IsObserved(const API_Guid& guid) const
{
    if (const StoredElement* stored = Find(guid)) return stored->observed;
    return observedGone.Contains(guid);
}

void ElementStore::Refile(const API_Guid& guid, const API_Element& before)
{
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return;
    places.Unfile(slot, before);
    places.File(slot, SlotAt(slot).element.record);
}

std::vector<UInt32> ElementStore::SlotsIn(const API_Box3D& box) const
{
    std::vector<UInt32> found;
    places.Candidates(box, [&](UInt32 slot) {
        const API_Element& record = SlotAt(slot).element.record;
        API_Box3D at;
        if (record.header.type == API_ZombieElemID || !ElementPlaces::PlaceOf(record, at)) return;
        if (at.xMax < box.xMin || at.xMin > box.xMax || at.yMax < box.yMin || at.yMin > box.yMax)
            return;
        found.push_back(slot);
    });
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ElementStore::Reserve(size_t n)
{
    index.Reserve(n);
    places.Reserve(n);
    chunks.reserve((n + kChunkSize - 1) / kChunkSize);
}

void ShortBytes::assign(const char* begin, const char* end)
{
    const size_t size = size_t(end - begin);
    // The old bytes go last: the new ones may be among them.
    char* old = count > sizeof buffer ? Outside() : nullptr;
    if (size <= sizeof buffer) {
        if (size != 0) std::memmove(buffer, begin, size);
    } else {
        char* outside = new char[size];
        std::memcpy(outside, begin, size);
        std::memcpy(buffer, &outside, sizeof outside);
    }
    count = UInt32(size);
    delete[] old;
}

void ShortBytes::clear()
{
    if (count > sizeof buffer) delete[] Outside();
    count = 0;
}

}  // namespace sim
