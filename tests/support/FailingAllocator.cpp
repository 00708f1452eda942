/*
 * Replaces the global operators new and delete with versions built on malloc and free, and can
 * make one chosen allocation fail. Each form of new goes through Allocate, which, while counting
 * is on, looks through the call stack to see who asks and refuses the block whose number matches
 * the planned one. Start resets the shared counters before it turns counting on; Stop only turns
 * it off, so the results can still be read afterwards.
 */
#include "FailingAllocator.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <new>
#include <string_view>

#include "HostSim.h"
#include "foundation/ErrorAlert.h"

namespace {

bool gCounting = false;
long gCounted = 0;
long gFailAt = 0;
bool gFailed = false;
bool gThrew = false;
// Set while the call stack is examined, so that an allocation made by that examination on the same
// thread goes straight to malloc instead of starting another one.
thread_local bool tInside = false;

// The base address serves only as the module's identity, to be compared with others; it is null
// when dladdr cannot place the address.
const void* ModuleOf(const void* address)
{
    Dl_info info{};
    return dladdr(address, &info) != 0 ? info.dli_fbase : nullptr;
}

// A standard-library template instantiated in both modules runs from
// whichever copy the loader bound first, so its frame says nothing of who
// allocates.
bool InSharedTemplate(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_sname == nullptr) return false;
    const std::string_view name(info.dli_sname);
    // These are the beginnings of mangled names in std and __gnu_cxx: a member of std::vector, for
    // example, starts with _ZNSt.
    for (const std::string_view prefix :
         {"_ZNSt", "_ZNKSt", "_ZSt", "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx"})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// Whether the allocation comes from the add-on: the first frame outside
// the allocator, the standard library's shared templates and the test that
// lies in the add-on or the substitute host decides.
bool FromAddon()
{
    static const void* const addon = ModuleOf(reinterpret_cast<const void*>(&ShowErrorAlert));
    static const void* const host = ModuleOf(reinterpret_cast<const void*>(&sim::HostSim::Current));
    void* frames[48];
    const int count = backtrace(frames, 48);
    // Frame 0 is the function that called backtrace. The walk goes from the innermost frame
    // outwards, so host code called by the add-on counts as the host's.
    for (int i = 1; i < count; ++i) {
        const void* module = ModuleOf(frames[i]);
        if ((module == addon || module == host) && InSharedTemplate(frames[i])) continue;
        if (module == addon) return true;
        if (module == host) return false;
    }
    return false;
}

void* Allocate(std::size_t size, std::size_t alignment, bool mayThrow)
{
    if (gCounting && !tInside) {
        tInside = true;
        const bool counted = FromAddon();
        tInside = false;
        // The count moves only for the add-on's allocations. With gFailAt at 3 the third fails and
        // the fourth succeeds again; with 0 none fails, as the first is already number 1.
        if (counted && ++gCounted == gFailAt) {
            gFailed = true;
            gThrew = mayThrow;
            if (mayThrow) throw std::bad_alloc();
            return nullptr;
        }
    }
    // malloc may answer null for zero bytes, which would look like a failed allocation.
    if (size == 0) size = 1;
    void* block = nullptr;
    if (alignment <= alignof(std::max_align_t))
        block = std::malloc(size);
    else if (posix_memalign(&block, alignment, size) != 0)
        block = nullptr;
    if (block == nullptr && mayThrow) throw std::bad_alloc();
    return block;
}

}  // namespace

namespace failing_allocator {

void Start(long k)
{
    gCounted = 0;
    gFailAt = k;
    gFailed = false;
    gThrew = false;
    gCounting = true;
}

void Stop()
{
    gCounting = false;
}

long Counted()
{
    return gCounted;
}

bool Failed()
{
    return gFailed;
}

bool Threw()
{
    return gThrew;
}

}  // namespace failing_allocator

// Every form, so that each block goes back the way it came.
void* operator new(std::size_t size)
{
    return Allocate(size, 0, true);
}
void* operator new[](std::size_t size)
{
    return Allocate(size, 0, true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0, false);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, std::size_t(alignment), true);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return Allocate(size, std::size_t(alignment), true);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(alignment), false);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, std::size_t(alignment), false);
}
// Blocks from malloc and posix_memalign both go back through free, so no form of delete needs the
// size or alignment.
void operator delete(void* block) noexcept
{
    std::free(block);
}
void operator delete[](void* block) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
    std::free(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept
{
    std::free(block);
}
