// Large arrays of the substitute's models and sections ask for large pages
// before their first use: on the machines it runs on, faulting fresh memory
// in page by page costs more than filling it.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

inline void AdviseLargePages(void* block, size_t size)
{
    constexpr size_t kLargeBlock = size_t(4) << 20;
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    if (block == nullptr || size < kLargeBlock) return;
    const uintptr_t begin = (uintptr_t(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(block) + size) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE);
}

// Room for count items, on large pages where it is new and large.
template <typename T, typename A>
void ReserveLarge(std::vector<T, A>& items, size_t count)
{
    if (items.capacity() >= count) return;
    items.reserve(count);
    AdviseLargePages(items.data(), items.capacity() * sizeof(T));
}

}  // namespace sim
