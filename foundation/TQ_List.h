// The module's growable array: elements lie one after another in a single
// host memory handle, so callers can read and write them in place through the
// handle. The handle holds room for at least count elements: appends grow it
// by half again, as the host may move the block on every reallocation and
// growth by one element would copy n appends O(n^2) bytes. Copies, Clear and
// shrinking leave no spare room; growth to a count known at once adds none to
// an empty list.
//
// Element types come in two kinds, told apart by std::is_trivially_copyable:
// - plain records are moved, copied and dropped byte-wise;
// - owning types (strings, nested lists, records holding them) are copy-
//   constructed into a zeroed slot and destroyed one by one, in index order,
//   before the handle is shrunk or freed.
// The host may move a handle's block when it reallocates it, and inserts shift
// elements with a block move, so an owning T must be relocatable by a byte
// move: it may hold pointers to separately allocated memory or handles, never
// a pointer into itself. No trait can check that, so every owning element type
// must be written to it (TQ_String and TQ_List are).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "GSRoot.h"

// An owning type whose default state is all zero bytes may say so; the list
// then takes its zeroed slots as built instead of building them one by one.
template <typename T>
struct TQ_ZeroIsDefault : std::false_type {
};

template <typename T>
class TQ_List {
public:
    TQ_List() : count(0), capacity(0), handle(BMAllocateHandle(0, ALLOCATE_CLEAR, 0)) {}

    // A failed allocation leaves the copy with a null handle and count 0.
    TQ_List(const TQ_List& other) : count(0), capacity(0), handle(nullptr) { CopyFrom(other); }

    // Takes the elements over without copying; the source is left empty
    // with a null handle, as a failed copy would be.
    TQ_List(TQ_List&& other) noexcept
        : count(other.count), capacity(other.capacity), handle(other.handle)
    {
        other.count = 0;
        other.capacity = 0;
        other.handle = nullptr;
    }

    // The old contents are released even when copying the source fails.
    TQ_List& operator=(const TQ_List& other)
    {
        if (this == &other) return *this;
        // Copy first: the source may live inside one of our own elements.
        TQ_List copy(other);
        Release();
        Swap(copy);
        return *this;
    }

    virtual ~TQ_List() { Release(); }

    // Lists created on the heap live in the host's memory; a failed
    // allocation makes the new-expression yield null.
    static void* operator new(size_t size) noexcept { return GS_MemoryManager_Allocate(size); }
    static void operator delete(void* pointer) noexcept { GS_MemoryManager_Free(pointer); }

    Int32 Count() const { return count; }
    // Exchanges the contents of two lists without copying an element.
    void Swap(TQ_List& other) noexcept
    {
        const Int32 otherCount = other.count;
        const Int32 otherCapacity = other.capacity;
        const GSHandle otherHandle = other.handle;
        other.count = count;
        other.capacity = capacity;
        other.handle = handle;
        count = otherCount;
        capacity = otherCapacity;
        handle = otherHandle;
    }
    GSHandle Handle() const { return handle; }

    // The first element, or null when the handle is null.
    T* Data() { return handle != nullptr ? reinterpret_cast<T*>(*handle) : nullptr; }
    const T* Data() const
    {
        return handle != nullptr ? reinterpret_cast<const T*>(*handle) : nullptr;
    }

    // No index check, as callers address elements in place anyway.
    T& operator[](Int32 index) { return Data()[index]; }
    const T& operator[](Int32 index) const { return Data()[index]; }

    // Inserts a copy of element before index; -1 or any index past the count
    // appends. Returns false, with the list unchanged, when the handle is
    // null or cannot grow.
    bool Insert(const T& element, Int32 index)
    {
        CheckElementType();
        if (handle == nullptr || count == INT32_MAX) return false;
        if (static_cast<UInt32>(index) > static_cast<UInt32>(count)) index = count;

        // The element may be one of ours, and the block moves on growth.
        const char* source = reinterpret_cast<const char*>(&element);
        const uintptr_t start = reinterpret_cast<uintptr_t>(*handle);
        const uintptr_t at = reinterpret_cast<uintptr_t>(source);
        const bool inside = at >= start && at < start + ByteSize(count);
        GSSize offset = inside ? GSSize(at - start) : 0;

        if (!Reserve(count + 1)) return false;

        char* block = *handle;
        char* slot = block + ByteSize(index);
        std::memmove(slot + sizeof(T), slot, size_t(ByteSize(count - index)));
        if (inside) {
            if (offset >= ByteSize(index)) offset += GSSize(sizeof(T));
            source = block + offset;
        }
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memmove(slot, source, sizeof(T));
        } else {
            std::memset(slot, 0, sizeof(T));
            ::new (static_cast<void*>(slot)) T(*reinterpret_cast<const T*>(source));
        }
        ++count;
        return true;
    }

    // Appends copies of n elements with at most one growth of the handle.
    // The items must not lie in this list. Returns false, with the list
    // unchanged, when the handle is null or cannot grow.
    bool Append(const T* items, Int32 n)
    {
        CheckElementType();
        if (handle == nullptr || n < 0 || n > INT32_MAX - count) return false;
        if (n == 0) return true;
        if (!Reserve(count + n)) return false;
        T* slots = reinterpret_cast<T*>(*handle) + count;
        if constexpr (std::is_trivially_copyable_v<T>) {
            std::memcpy(static_cast<void*>(slots), items, size_t(ByteSize(n)));
        } else {
            for (Int32 i = 0; i < n; ++i) ::new (static_cast<void*>(slots + i)) T(items[i]);
        }
        count += n;
        return true;
    }

    // Exchanges two elements by their bytes, which every element type allows
    // (see above), so owning elements swap without a copy.
    void SwapElements(Int32 a, Int32 b)
    {
        if (a == b) return;
        alignas(T) unsigned char buffer[sizeof(T)];
        T* elements = Data();
        std::memcpy(buffer, static_cast<void*>(elements + a), sizeof(T));
        std::memcpy(static_cast<void*>(elements + a), static_cast<void*>(elements + b), sizeof(T));
        std::memcpy(static_cast<void*>(elements + b), buffer, sizeof(T));
    }

    // Empties the list but keeps a 0-byte handle, so inserts work again.
    void Clear()
    {
        if (handle == nullptr) return;
        DestroyElements();
        // A failed shrink keeps the larger block as room, zeroed again.
        GSHandle shrunk = BMReallocHandle(handle, 0, REALLOC_CLEAR, 0);
        if (shrunk != nullptr) {
            handle = shrunk;
            capacity = 0;
        } else {
            std::memset(*handle, 0, size_t(ByteSize(count)));
        }
        count = 0;
    }

    // Makes room for n elements without changing the count, so that a
    // caller who knows how many it will insert grows the handle once.
    // Returns false, with the list unchanged, when the handle is null or
    // cannot grow.
    bool Reserve(Int32 n)
    {
        if (handle == nullptr) return false;
        if (n <= capacity) return true;
        // Half again as much, unless more is asked for at once.
        Int32 room = capacity <= INT32_MAX - capacity / 2 ? capacity + capacity / 2 : INT32_MAX;
        if (room < n) room = n;
        GSHandle grown = BMReallocHandle(handle, ByteSize(room), REALLOC_CLEAR, 0);
        if (grown == nullptr) return false;
        handle = grown;
        capacity = room;
        return true;
    }

    // Sets the count; a negative count reads as 0. With keep the elements
    // below the new count stay, otherwise all are reset; new or reset
    // elements are zero (plain records) or default-constructed (owning
    // types). Returns false, with the list unchanged, when the handle cannot
    // grow.
    bool Resize(Int32 newCount, bool keep)
    {
        CheckElementType();
        if (newCount < 0) newCount = 0;
        if (handle == nullptr) {
            handle = BMAllocateHandle(ByteSize(newCount), ALLOCATE_CLEAR, 0);
            if (handle == nullptr) return false;
            ConstructElements(0, newCount);
            count = newCount;
            capacity = newCount;
            return true;
        }
        if (newCount > count) {
            if (!Reserve(newCount)) return false;
            // Spare room of earlier growth is zero, or was cleared when its
            // elements were dropped.
            ConstructElements(count, newCount);
        } else if (newCount < count) {
            DestroyElements(newCount, count);
            // As in Clear, a failed shrink keeps the larger block, with its
            // dropped slots zeroed for later growth.
            GSHandle shrunk = BMReallocHandle(handle, ByteSize(newCount), REALLOC_CLEAR, 0);
            if (shrunk != nullptr) {
                handle = shrunk;
                capacity = newCount;
            } else {
                std::memset(*handle + ByteSize(newCount), 0, size_t(ByteSize(count - newCount)));
            }
        }
        const Int32 kept = count < newCount ? count : newCount;
        count = newCount;
        if (!keep) {
            DestroyElements(0, kept);
            std::memset(*handle, 0, size_t(ByteSize(kept)));
            ConstructElements(0, kept);
        }
        return true;
    }

private:
    static GSSize ByteSize(Int32 elements) { return GSSize(elements) * GSSize(sizeof(T)); }

    static void CheckElementType()
    {
        // Host blocks carry only the malloc alignment.
        static_assert(alignof(T) <= alignof(std::max_align_t),
                      "list elements must fit the host block alignment");
    }

    void CopyFrom(const TQ_List& other)
    {
        CheckElementType();
        if (other.handle == nullptr) return;
        handle = BMAllocateHandle(ByteSize(other.count), ALLOCATE_CLEAR, 0);
        if (handle == nullptr) return;
        capacity = other.count;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (other.count > 0) std::memcpy(*handle, *other.handle, size_t(ByteSize(other.count)));
        } else {
            T* target = reinterpret_cast<T*>(*handle);
            const T* source = reinterpret_cast<const T*>(*other.handle);
            for (Int32 i = 0; i < other.count; ++i)
                ::new (static_cast<void*>(target + i)) T(source[i]);
        }
        count = other.count;
    }

    void DestroyElements() { DestroyElements(0, count); }

    void DestroyElements(Int32 first, Int32 end)
    {
        if constexpr (!std::is_trivially_copyable_v<T>) {
            T* elements = reinterpret_cast<T*>(*handle);
            for (Int32 i = first; i < end; ++i) elements[i].~T();
        }
    }

    // The slots are zeroed already.
    void ConstructElements(Int32 first, Int32 end)
    {
        if constexpr (!std::is_trivially_copyable_v<T> && !TQ_ZeroIsDefault<T>::value) {
            T* elements = reinterpret_cast<T*>(*handle);
            for (Int32 i = first; i < end; ++i) ::new (static_cast<void*>(elements + i)) T();
        }
    }

    void Release()
    {
        if (handle != nullptr) {
            DestroyElements();
            BMKillHandle(&handle);
        }
        handle = nullptr;
        count = 0;
        capacity = 0;
    }

    Int32 count;
    // Elements the handle has room for; the room past count is zero bytes.
    Int32 capacity;
    GSHandle handle;
};
