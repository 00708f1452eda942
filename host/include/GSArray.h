// Host runtime array.
#pragma once

#include <vector>

#include "GSRoot.h"

namespace GS {

template <typename T>
class Array {
public:
    UInt32 GetSize() const { return UInt32(items.size()); }
    bool IsEmpty() const { return items.empty(); }
    void Push(const T& item) { items.push_back(item); }
    void Clear() { items.clear(); }
    // Room for that many items, so that filling the array moves none.
    void SetCapacity(UInt32 capacity) { items.reserve(capacity); }
    T& operator[](UInt32 index) { return items[index]; }
    const T& operator[](UInt32 index) const { return items[index]; }
    typename std::vector<T>::iterator begin() { return items.begin(); }
    typename std::vector<T>::iterator end() { return items.end(); }
    typename std::vector<T>::const_iterator begin() const { return items.begin(); }
    typename std::vector<T>::const_iterator end() const { return items.end(); }

private:
    std::vector<T> items;
};

}  // namespace GS
