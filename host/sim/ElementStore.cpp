/*
 * Keeps elements in numbered slots spread over chunks of raw memory. A plain hotspot or line is
 * packed into its slot, while another record goes whole to the heap. Lookups by GUID go through
 * SlotOf, which tries remembered slots before it asks the index. A change to a stored record is
 * framed by Unfile and File, because an element's place is worked out from the record it holds at
 * that moment. Freed slots are reused, the last one freed first, and an erased element's observed
 * flag waits in observedGone until Add meets its GUID again.
 */
#include "ElementStore.h"

#include <algorithm>
#include <new>
#include <utility>

namespace sim {

// A packed point or line with its memo, user data, undo and observer state.
static_assert(sizeof(StoredElement) <= 128);

// The record's fields are left to CopyRecord, since a whole record needs a heap copy of its own.
// Form starts as Head by its default, so the DropWhole in there has nothing to free.
StoredElement::StoredElement(const StoredElement& other)
    : guid(other.guid),
      stamp(other.stamp),
      madeIn(other.madeIn),
      userSize(other.userSize),
      memo(other.memo),
      userPlatform(other.userPlatform),
      hasUserData(other.hasUserData),
      userVersion(other.userVersion),
      userFlags(other.userFlags),
      worksheet(other.worksheet),
      userBytes(other.userBytes),
      observed(other.observed)
{
    CopyRecord(other);
}

StoredElement::StoredElement(StoredElement&& other) noexcept
{
    *this = std::move(other);
}

StoredElement& StoredElement::operator=(const StoredElement& other)
{
    // The copy is built first and then moved in, so an allocation that throws leaves this element
    // as it was.
    if (this != &other) *this = StoredElement(other);
    return *this;
}

StoredElement& StoredElement::operator=(StoredElement&& other) noexcept
{
    if (this == &other) return *this;
    // Must come before kind is overwritten, as the address of this element's own heap record is
    // kept there.
    DropWhole();
    guid = other.guid;
    stamp = other.stamp;
    story = other.story;
    form = other.form;
    type = other.type;
    layer = other.layer;
    std::memcpy(kind, other.kind, sizeof kind);
    other.form = Form::Head;  // the whole record, if any, is this one's now
    madeIn = other.madeIn;
    userSize = other.userSize;
    memo = std::move(other.memo);
    userPlatform = other.userPlatform;
    hasUserData = other.hasUserData;
    userVersion = other.userVersion;
    userFlags = other.userFlags;
    worksheet = other.worksheet;
    userBytes = std::move(other.userBytes);
    observed = other.observed;
    return *this;
}

// Kind still holds the old address afterwards; setting form to Head is what keeps it from being
// read or deleted again.
void StoredElement::DropWhole()
{
    if (form == Form::Whole) delete Whole();
    form = Form::Head;
}

void StoredElement::CopyRecord(const StoredElement& other)
{
    DropWhole();
    guid = other.guid;
    stamp = other.stamp;
    story = other.story;
    type = other.type;
    layer = other.layer;
    if (other.form == Form::Whole) {
        // Form is set last: should this allocation throw, it still says Head from DropWhole, and
        // no pointer is deleted that was not stored.
        API_Element* whole = new API_Element(*other.Whole());
        std::memcpy(kind, &whole, sizeof whole);
    } else {
        std::memcpy(kind, other.kind, sizeof kind);
    }
    form = other.form;
}

void StoredElement::Unpack(API_Element* record) const
{
    // Zeroing first also clears the padding and the unused fields, which SetRecord relies on when
    // it compares bytes.
    std::memset(record, 0, sizeof(API_Element));
    record->header.type = type;
    record->header.guid = guid;
    record->header.stamp = stamp;
    record->header.story = story;
    record->header.layer = layer;
    // The fields come out in the order SetRecord put them in, without gaps, so the two lists must
    // change together. They are copied by memcpy because a packed field need not lie at an aligned
    // address.
    const unsigned char* at = kind;
    auto take = [&at](auto& field) {
        std::memcpy(&field, at, sizeof field);
        at += sizeof field;
    };
    if (form == Form::Hotspot) {
        take(record->hotspot.position);
        take(record->hotspot.height);
        take(record->hotspot.pen);
    } else if (form == Form::Line) {
        take(record->line.begin);
        take(record->line.end);
        take(record->line.lineType);
        take(record->line.pen);
    }
}

void StoredElement::Record(API_Element* record) const
{
    if (form == Form::Whole)
        *record = *Whole();
    else
        Unpack(record);
}

// Packs what it can, then unpacks it again and compares the bytes with the record given, so that a
// packed form is kept just where it loses nothing.
void StoredElement::SetRecord(const API_Element& record)
{
    DropWhole();
    guid = record.header.guid;
    stamp = record.header.stamp;
    story = record.header.story;
    type = record.header.type;
    layer = record.header.layer;
    std::memset(kind, 0, sizeof kind);
    unsigned char* at = kind;
    auto put = [&at](const auto& field) {
        std::memcpy(at, &field, sizeof field);
        at += sizeof field;
    };
    if (type == API_HotspotID) {
        put(record.hotspot.position);
        put(record.hotspot.height);
        put(record.hotspot.pen);
        form = Form::Hotspot;
    } else if (type == API_LineID) {
        put(record.line.begin);
        put(record.line.end);
        put(record.line.lineType);
        put(record.line.pen);
        form = Form::Line;
    }
    // What the packed fields cannot give back (a variation, a group, other
    // kinds' fields, bytes in the padding) keeps the record whole.
    API_Element unpacked;
    Unpack(&unpacked);
    // A record of another type than hotspot or line still has form Head here, so it passes only if
    // everything beyond the header fields is zero. On a mismatch the heap address replaces the
    // packed fields at the start of kind.
    if (std::memcmp(&unpacked, &record, sizeof record) == 0) return;
    API_Element* whole = new API_Element(record);
    std::memcpy(kind, &whole, sizeof whole);
    form = Form::Whole;
}

// Reads a packed element's coordinates straight from kind without building the record: a hotspot's
// position or a line's begin lies first, a line's end right after it. This depends on the packing
// order in SetRecord.
bool StoredElement::PlaceOf(API_Box3D& box) const
{
    if (form == Form::Whole) return ElementPlaces::PlaceOf(*Whole(), box);
    API_Coord a, b;
    if (form == Form::Hotspot) {
        std::memcpy(&a, kind, sizeof a);
        b = a;
    } else if (form == Form::Line) {
        std::memcpy(&a, kind, sizeof a);
        std::memcpy(&b, kind + sizeof a, sizeof b);
    } else {
        return false;
    }
    box = ElementPlaces::BoxOf(a, b);
    return true;
}

// Frees the memory without running destructors, as a chunk may hold slots not yet made; Release
// ends the made ones beforehand.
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
    // The source is left with no chunks and used at 0, so its destructor has no slots to end. Slot
    // numbers stay valid in the new owner, which is why hint and walk can come along.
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
    // Freed slots are ended too, since they hold an empty element; slots from used on were not
    // constructed.
    for (UInt32 slot = 0; slot < used; ++slot) SlotAt(slot).~Slot();
    used = 0;
    chunks.clear();
    places.Clear();
}

// Guesses are tried before the index, and Holds confirms each guess, so an outdated hint or walk
// costs time but gives no wrong slot. Though const, this moves hint and walkNext, so lookups from
// several threads need a lock.
UInt32 ElementStore::SlotOf(const API_Guid& guid) const
{
    for (UInt32 slot = hint; slot < used && slot <= hint + 1; ++slot)
        if (Holds(slot, guid)) {
            hint = slot;
            // The list's next element found here is passed all the same, or
            // the walk would wait on it while every later one is searched.
            if (walkNext < walk.size() && walk[walkNext] == slot) ++walkNext;
            return slot;
        }
    // The list's next element, or its first: a caller may go through it
    // twice (a filter pass, then a read pass).
    for (size_t at : {walkNext, size_t(0)})
        if (at < walk.size() && Holds(walk[at], guid)) {
            // In a walk of slots 4, 90, 12 a hit on 90 makes 12 the next guess.
            walkNext = at + 1;
            hint = walk[at];
            return hint;
        }
    const UInt32 slot = index.Find(guid, KeyOf());
    if (slot != GuidIndex::kNone) hint = slot;
    return slot;
}

// The type is tested as well because a freed slot has a zero GUID, which a search for a zero GUID
// would otherwise match. The slot must be one already handed out.
bool ElementStore::Holds(UInt32 slot, const API_Guid& guid) const
{
    const StoredElement& element = SlotAt(slot).element;
    return element.Type() != API_ZombieElemID && GuidIndex::Same(element.Guid(), guid);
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

// A freed slot still holds a live, empty element and is assigned to; a fresh one is raw memory and
// needs placement new.
UInt32 ElementStore::Add(const API_Guid& guid, StoredElement&& element)
{
    UInt32 slot;
    if (!freeSlots.empty()) {
        slot = freeSlots.back();
        freeSlots.pop_back();
    } else {
        // At 0, 1024 and 2048 used slots there is no chunk yet or the last is full, so another is
        // taken.
        if (used % kChunkSize == 0)
            chunks.emplace_back(static_cast<Slot*>(::operator new(kChunkSize * sizeof(Slot))));
        slot = used;
        new (&SlotAt(slot)) Slot{std::move(element)};
        // Raised after the slot is constructed, so that Release does not end a slot that was not
        // made.
        ++used;
        StoredElement& stored = SlotAt(slot).element;
        if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
        index.Insert(guid, slot);
        File(slot);
        return slot;
    }
    StoredElement& stored = SlotAt(slot).element;
    stored = std::move(element);
    if (observedGone.Size() > 0 && observedGone.Contains(guid)) stored.observed = true;
    index.Insert(guid, slot);
    File(slot);
    return slot;
}

void ElementStore::Put(const API_Guid& guid, StoredElement&& element)
{
    const UInt32 slot = SlotOf(guid);
    if (slot != GuidIndex::kNone) {
        StoredElement& stored = SlotAt(slot).element;
        const bool observed = stored.observed;
        // Unfile works out the old place from the old record, so it comes before the assignment.
        // The index needs no change, as slot and GUID stay the same.
        Unfile(slot);
        stored = std::move(element);
        stored.observed = stored.observed || observed;
        File(slot);
    } else {
        Add(guid, std::move(element));
    }
}

bool ElementStore::Erase(const API_Guid& guid)
{
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return false;
    // Unfile reads the record and the index reads the GUID from the slot, so both come before the
    // element is emptied.
    Unfile(slot);
    index.Erase(guid, KeyOf());
    if (SlotAt(slot).element.observed) observedGone.Insert(guid);
    // Frees the heap record, memo and user data at once, and the zero type marks the slot as free
    // for Holds.
    SlotAt(slot).element = StoredElement{};
    freeSlots.push_back(slot);
    return true;
}

bool ElementStore::IsObserved(const API_Guid& guid) const
{
    if (const StoredElement* stored = Find(guid)) return stored->observed;
    return observedGone.Contains(guid);
}

void ElementStore::SetRecord(const API_Guid& guid, const API_Element& record)
{
    const UInt32 slot = SlotOf(guid);
    if (slot == GuidIndex::kNone) return;
    Unfile(slot);
    SlotAt(slot).element.SetRecord(record);
    File(slot);
}

void ElementStore::File(UInt32 slot)
{
    API_Box3D place;
    places.File(slot, SlotAt(slot).element.PlaceOf(place) ? &place : nullptr);
}

// Must see the same record File saw, or the place handed over is not the one the slot was filed
// under.
void ElementStore::Unfile(UInt32 slot)
{
    API_Box3D place;
    places.Unfile(slot, SlotAt(slot).element.PlaceOf(place) ? &place : nullptr);
}

std::vector<UInt32> ElementStore::SlotsIn(const API_Box3D& box) const
{
    std::vector<UInt32> found;
    places.Candidates(box, [&](UInt32 slot) {
        const StoredElement& element = SlotAt(slot).element;
        API_Box3D at;
        if (element.Type() == API_ZombieElemID || !element.PlaceOf(at)) return;
        // Boxes that just touch count as meeting: with box.xMax at 10, an element that starts at x
        // 10 is kept.
        if (at.xMax < box.xMin || at.xMin > box.xMax || at.yMax < box.yMin || at.yMin > box.yMax)
            return;
        found.push_back(slot);
    });
    // Sorting gives the slot order and also brings repeated slots together, which unique needs.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

void ElementStore::Reserve(size_t n)
{
    index.Reserve(n);
    places.Reserve(n);
    // Rounds up, so 1025 elements ask for room for 2 chunks. Just the list of pointers grows here;
    // Add still allocates the chunks.
    chunks.reserve((n + kChunkSize - 1) / kChunkSize);
}

void ShortBytes::assign(const char* begin, const char* end)
{
    const size_t size = size_t(end - begin);
    // The old bytes go last: the new ones may be among them.
    char* old = count > sizeof buffer ? Outside() : nullptr;
    if (size <= sizeof buffer) {
        // The source may lie in buffer itself, hence memmove; an empty range may come with null
        // pointers, hence the test.
        if (size != 0) std::memmove(buffer, begin, size);
    } else {
        // Buffer and count are untouched until this succeeds, so a throw leaves the old bytes in
        // place.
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
    // With count at 0 the buffer is not taken for an address, so a second clear or the destructor
    // frees nothing.
    count = 0;
}

}  // namespace sim
