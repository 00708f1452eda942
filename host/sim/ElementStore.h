// The host's element store: each element's record, memo parts and user
// data, in slots found by GUID, with the search by place beside them.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "APIElements.h"
#include "ElementPlaces.h"
#include "GuidIndex.h"

namespace sim {

// The parts of an element's memo the store keeps, each as bytes.
struct MemoParts {
    enum Part {
        Coords,
        ContourEnds,
        Arcs,
        VertexIds,
        Heights,
        LevelCoords,
        LevelLineEnds,
        Params,
        InfoString,
        BezierDirs,
        EdgeIds,
        ContourIds,
        EdgeSides,
        EdgeMaterials,  // a plain block, not a handle
        TextContent,
        TextLineStarts,
        MemoPartCount
    };
};

// The bytes of each memo part; the parts take room only once one is set,
// as most elements (points, texts) have no memo.
class PartBytes {
public:
    PartBytes() = default;
    PartBytes(const PartBytes& other) { *this = other; }
    PartBytes(PartBytes&&) noexcept = default;
    PartBytes& operator=(const PartBytes& other)
    {
        if (this != &other) parts = other.parts ? std::make_unique<Parts>(*other.parts) : nullptr;
        return *this;
    }
    PartBytes& operator=(PartBytes&&) noexcept = default;
    std::vector<char>& operator[](size_t part)
    {
        if (!parts) parts = std::make_unique<Parts>();
        return (*parts)[part];
    }
    const std::vector<char>& operator[](size_t part) const
    {
        static const std::vector<char> none;
        return parts ? (*parts)[part] : none;
    }

private:
    using Parts = std::array<std::vector<char>, MemoParts::MemoPartCount>;
    std::unique_ptr<Parts> parts;
};

// Bytes kept in place up to a few and on the heap beyond: the user data
// of some elements is a short tag, which then costs no allocation. Four-byte
// aligned, so that it packs with the element's other fields.
class ShortBytes {
public:
    ShortBytes() = default;
    ShortBytes(const ShortBytes& other) { assign(other.data(), other.data() + other.count); }
    ShortBytes(ShortBytes&& other) noexcept { Take(other); }
    ShortBytes& operator=(const ShortBytes& other)
    {
        if (this != &other) assign(other.data(), other.data() + other.count);
        return *this;
    }
    ShortBytes& operator=(ShortBytes&& other) noexcept
    {
        if (this != &other) {
            clear();
            Take(other);
        }
        return *this;
    }
    ~ShortBytes() { clear(); }
    void assign(const char* begin, const char* end);
    void clear();
    bool empty() const { return count == 0; }
    size_t size() const { return count; }
    const char* data() const { return count <= sizeof buffer ? buffer : Outside(); }

private:
    char* Outside() const
    {
        char* outside;
        std::memcpy(&outside, buffer, sizeof outside);
        return outside;
    }
    void Take(ShortBytes& other)
    {
        count = other.count;
        std::memcpy(buffer, other.buffer, sizeof buffer);
        other.count = 0;
    }
    UInt32 count = 0;
    char buffer[sizeof(char*)];  // the bytes, or where they are
};

// Which memo parts an element has, a bit each.
class PartSet {
public:
    bool operator[](size_t part) const { return (bits >> part & 1u) != 0; }
    void Set(size_t part, bool present)
    {
        bits = UInt16(present ? bits | 1u << part : bits & ~(1u << part));
    }

private:
    static_assert(MemoParts::MemoPartCount <= 16);
    UInt16 bits = 0;
};

struct StoredMemo {
    PartBytes bytes;
    PartSet present;
};

// A million of these make a survey: each fresh slot is memory the system
// clears first, so the fields are packed, the small ones into the memo's
// tail padding. The record is kept in the size its kind needs: a point or a
// line as it mostly comes (no variation, no group, every byte the kind does
// not use zero) in the slot, any other record whole on the heap. Either way
// Record() gives back the very bytes SetRecord() took.
class StoredElement {
public:
    StoredElement() = default;
    StoredElement(const StoredElement& other);
    StoredElement(StoredElement&& other) noexcept;
    StoredElement& operator=(const StoredElement& other);
    StoredElement& operator=(StoredElement&& other) noexcept;
    ~StoredElement() { DropWhole(); }

    API_Element Record() const
    {
        API_Element record;
        Record(&record);
        return record;
    }
    void Record(API_Element* record) const;
    void SetRecord(const API_Element& record);
    const API_Guid& Guid() const { return guid; }
    Int32 Type() const { return type; }
    Int32 Layer() const { return layer; }
    Int16 Story() const { return story; }
    UInt64 Stamp() const { return stamp; }
    // Where the record lies in plan (hotspots and lines); false for others.
    bool PlaceOf(API_Box3D& box) const;
    // Whether the record is kept in the slot, not whole on the heap.
    bool Packed() const { return form != Form::Whole; }

private:
    // Head: the record is its head's fields, zeros beyond.
    enum class Form : unsigned char { Whole, Head, Hotspot, Line };
    // A hotspot's position, height and pen; a line's ends, line type and pen.
    static constexpr size_t kHotspotBytes = sizeof(API_Coord) + sizeof(double) + sizeof(Int16);
    static constexpr size_t kLineBytes = 2 * sizeof(API_Coord) + sizeof(Int32) + sizeof(Int16);
    API_Element* Whole() const
    {
        API_Element* whole;
        std::memcpy(&whole, kind, sizeof whole);
        return whole;
    }
    void DropWhole();
    void CopyRecord(const StoredElement& other);
    // Fills the record from the slot's own fields alone.
    void Unpack(API_Element* record) const;

    API_Guid guid{};
    UInt64 stamp = 0;

public:
    UInt64 madeIn = 0;  // the command that made it, 0 for none
    // The user data's whole size, and its bytes up to the last non-zero one.
    UInt64 userSize = 0;
    [[no_unique_address]] StoredMemo memo;
    // The user data's header, without its handle.
    UInt16 userPlatform = 0;

private:
    Int16 story = 0;
    Form form = Form::Head;

public:
    bool hasUserData = false;
    Int32 userVersion = 0;
    UInt32 userFlags = 0;
    Int32 worksheet = 0;  // the independent worksheet that holds it, 0: the floor plan
    ShortBytes userBytes;

private:
    Int32 type = 0;
    Int32 layer = 0;
    // The kind's fields, or where the whole record is.
    unsigned char kind[std::max(kLineBytes, sizeof(API_Element*))] = {};

public:
    bool observed = false;  // the element observer follows it
};

// The elements in slots that keep their place while others come and go,
// in creation order as far as freed slots allow, so that a walk in
// creation order reads memory in order. A GUID finds its slot through an
// index; the slot found last and the one after it are tried first, as
// callers mostly go through the creation order, often several calls on
// one element in a row.
class ElementStore {
public:
    ElementStore() = default;
    ElementStore(ElementStore&& other) noexcept;
    ElementStore& operator=(ElementStore&& other) noexcept;
    ElementStore(const ElementStore&) = delete;
    ElementStore& operator=(const ElementStore&) = delete;
    ~ElementStore();

    StoredElement* Find(const API_Guid& guid);
    const StoredElement* Find(const API_Guid& guid) const;
    UInt32 SlotOf(const API_Guid& guid) const;
    // Whether the slot holds the element of guid.
    bool Holds(UInt32 slot, const API_Guid& guid) const;
    StoredElement& At(UInt32 slot) { return SlotAt(slot).element; }
    const StoredElement& At(UInt32 slot) const { return SlotAt(slot).element; }
    // Keeps a new element under guid, its record's GUID, which the store
    // must not hold; its slot.
    UInt32 Add(const API_Guid& guid, StoredElement&& element);
    // Replaces the element of guid (its record's GUID), or adds it.
    void Put(const API_Guid& guid, StoredElement&& element);
    // False when the store does not hold guid.
    bool Erase(const API_Guid& guid);
    // An element once observed stays so, also while it is deleted and
    // when an undo brings back an earlier state of it.
    bool IsObserved(const API_Guid& guid) const;
    size_t Size() const { return index.Size(); }
    void Reserve(size_t n);
    // The slots of a list just handed out: a caller going through the
    // list, once or twice, then finds each element without the index,
    // whatever lies between them.
    void StartWalk(std::vector<UInt32>&& slots) const
    {
        walk = std::move(slots);
        walkNext = 0;
    }
    void Prefetch(const API_Guid& guid) const { index.Prefetch(guid); }
    // Replaces the record of the element of guid, which the store holds,
    // and files it where it now lies.
    void SetRecord(const API_Guid& guid, const API_Element& record);
    // The slots of the hotspots and lines whose place in plan meets the
    // box (x and y), each once, in slot order.
    std::vector<UInt32> SlotsIn(const API_Box3D& box) const;

private:
    static constexpr UInt32 kChunkBits = 10;
    static constexpr UInt32 kChunkSize = 1u << kChunkBits;
    // The slot's element is keyed by its record's GUID; a free slot's
    // record is zero, which no element's type is.
    struct Slot {
        StoredElement element;
    };
    // A chunk's memory is taken as it is: a slot is made when it is
    // first handed out, so the pages of slots not yet used stay
    // untouched and a step pays only for the elements it makes.
    struct ChunkMemory {
        void operator()(Slot* slots) const;
    };
    using Chunk = std::unique_ptr<Slot, ChunkMemory>;
    // Files the slot's element where it lies in plan, or takes it out.
    void File(UInt32 slot);
    void Unfile(UInt32 slot);
    // Ends the slots handed out and gives the chunks back.
    void Release();
    Slot& SlotAt(UInt32 slot) { return chunks[slot >> kChunkBits].get()[slot & (kChunkSize - 1)]; }
    const Slot& SlotAt(UInt32 slot) const
    {
        return chunks[slot >> kChunkBits].get()[slot & (kChunkSize - 1)];
    }
    auto KeyOf() const
    {
        return [this](UInt32 slot) -> const API_Guid& { return SlotAt(slot).element.Guid(); };
    }

    std::vector<Chunk> chunks;
    UInt32 used = 0;  // slots handed out, held or freed since
    std::vector<UInt32> freeSlots;
    GuidIndex index;
    GuidSet observedGone;  // observed elements the store no longer holds
    ElementPlaces places;
    mutable UInt32 hint = 0;
    mutable std::vector<UInt32> walk;
    mutable size_t walkNext = 0;
};

}  // namespace sim
