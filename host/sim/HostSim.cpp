#include "HostSim.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

// From this size on a block is taken on large pages, and cleared by calloc.
constexpr size_t kLargeBlock = size_t(4) << 20;

// Out of line, so that the compiler cannot fold an allocation and this
// clearing into one calloc.
[[gnu::noinline]] void ClearBlock(char* block, size_t size)
{
    std::memset(block, 0, size);
}

}  // namespace

void AdviseLargePages(void* block, size_t size)
{
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    if (block == nullptr || size < kLargeBlock) return;
    const uintptr_t begin = (uintptr_t(block) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(block) + size) & ~(kLargePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), size_t(end - begin), MADV_HUGEPAGE);
}

void Journal::Append(std::string_view a, std::string_view b, std::string_view c)
{
    constexpr size_t kChunk = size_t(1) << 20;
    const size_t length = a.size() + b.size() + c.size();
    if (chunks.empty() || chunks.back().capacity() - chunks.back().size() < length) {
        chunks.emplace_back();
        chunks.back().reserve(std::max(kChunk, length));
    }
    std::string& chunk = chunks.back();
    spans.push_back({chunks.size() - 1, chunk.size(), length});
    chunk.append(a).append(b).append(c);
}

std::string_view Journal::Text(const Span& span) const
{
    return std::string_view(chunks[span.chunk]).substr(span.begin, span.length);
}

const std::vector<std::string>& Journal::Lines() const
{
    lines.reserve(spans.size());
    for (size_t i = lines.size(); i < spans.size(); ++i) lines.emplace_back(Text(spans[i]));
    return lines;
}

bool Journal::Contains(const std::string& line) const
{
    for (const Span& span : spans)
        if (Text(span) == line) return true;
    return false;
}

void Journal::Clear()
{
    chunks.clear();
    spans.clear();
    lines.clear();
}

void FailureInjector::FailNthCall(const std::string& operation, int nth, GSErrCode code)
{
    if (nth >= 1) plans[operation].push_back({nth, code});
}

GSErrCode FailureInjector::CheckPlans(std::string_view operation)
{
    auto found = plans.find(operation);
    if (found == plans.end()) return NoError;
    GSErrCode result = NoError;
    for (Plan& plan : found->second)
        if (--plan.callsLeft == 0) result = plan.code;
    std::erase_if(found->second, [](const Plan& plan) { return plan.callsLeft <= 0; });
    return result;
}

Memory::~Memory()
{
    handles.ForEach([this](PointerTable::Entry& entry) {
        GSHandle handle = static_cast<GSHandle>(const_cast<void*>(entry.key));
        if (lent.count(handle) == 0) std::free(*handle);
        delete handle;
    });
    blocks.ForEach([](PointerTable::Entry& entry) { std::free(const_cast<void*>(entry.key)); });
}

bool Memory::ShouldFail()
{
    return failCountdown > 0 && --failCountdown == 0;
}

GSHandle Memory::AllocateHandle(GSSize size, int flags)
{
    if (size < 0 || ShouldFail()) return nullptr;
    // One spare byte keeps a 0-byte block a distinct, valid pointer. A small
    // block is zeroed apart from the allocation: a calloc would pass by the
    // allocator's cache of freed blocks, and the module allocates and frees
    // one block per element it makes. A large one comes from calloc, which
    // takes fresh pages as zero rather than writing every byte.
    const bool clear = (flags & ALLOCATE_CLEAR) != 0;
    const bool large = size_t(size) >= kLargeBlock;
    char* block = static_cast<char*>(clear && large ? std::calloc(size_t(size) + 1, 1)
                                                    : std::malloc(size_t(size) + 1));
    if (block == nullptr) return nullptr;
    if (clear && !large) ClearBlock(block, size_t(size) + 1);
    AdviseLargePages(block, size_t(size));
    GSHandle handle = new char*(block);
    handles.Put(handle, size_t(size));
    return handle;
}

GSHandle Memory::CopyHandle(const char* bytes, GSSize size)
{
    // Not cleared: every byte is written, and the spare one ends it.
    GSHandle handle = AllocateHandle(size, 0);
    if (handle == nullptr) return nullptr;
    if (size > 0) std::memcpy(*handle, bytes, size_t(size));
    (*handle)[size] = 0;
    return handle;
}

GSHandle Memory::ReallocHandle(GSHandle handle, GSSize newSize, int flags)
{
    PointerTable::Entry* found = handles.Find(handle);
    if (found == nullptr) {
        ++badReleases;
        return nullptr;
    }
    if (newSize < 0 || ShouldFail()) return nullptr;
    // Always move the block, as the host may: callers must not keep pointers.
    // A cleared block comes from calloc, which takes fresh pages as zero
    // rather than writing every byte.
    GSSize oldSize = GSSize(found->size);
    const bool clear = newSize > oldSize && (flags & REALLOC_CLEAR);
    char* block = static_cast<char*>(clear ? std::calloc(size_t(newSize) + 1, 1)
                                           : std::malloc(size_t(newSize) + 1));
    if (block == nullptr) return nullptr;
    AdviseLargePages(block, size_t(newSize));
    std::memcpy(block, *handle, size_t(std::min(oldSize, newSize)));
    if (lent.erase(handle) == 0) std::free(*handle);
    *handle = block;
    found->size = size_t(newSize);
    ++reallocations;
    return handle;
}

GSSize Memory::HandleSize(GSHandle handle) const
{
    const PointerTable::Entry* found = handles.Find(handle);
    return found != nullptr ? GSSize(found->size) : 0;
}

void Memory::SetAsideModuleState()
{
    handles.ForEach([](PointerTable::Entry& entry) { entry.marked = true; });
    blocks.ForEach([](PointerTable::Entry& entry) { entry.marked = true; });
    moduleHandles = handles.Size();
    moduleBlocks = blocks.Size();
}

GSErrCode Memory::KillHandle(GSHandle handle)
{
    PointerTable::Entry* found = handles.Find(handle);
    if (found == nullptr) {
        ++badReleases;
        return APIERR_GENERAL;
    }
    if (found->marked) --moduleHandles;
    handles.EraseAt(found);
    if (lent.erase(handle) == 0) std::free(*handle);
    delete handle;
    return NoError;
}

GSHandle Memory::LendHandle(std::shared_ptr<const std::vector<char>> bytes)
{
    if (!bytes || bytes->empty() || ShouldFail()) return nullptr;
    GSHandle handle = new char*(const_cast<char*>(bytes->data()));
    handles.Put(handle, bytes->size());
    lent.emplace(handle, std::move(bytes));
    return handle;
}

std::shared_ptr<const std::vector<char>> Memory::LentBytes(GSHandle handle) const
{
    const auto found = lent.find(handle);
    return found != lent.end() ? found->second : nullptr;
}

void* Memory::Allocate(size_t size)
{
    if (ShouldFail()) return nullptr;
    void* pointer = std::malloc(size + 1);
    AdviseLargePages(pointer, size);
    if (pointer != nullptr) blocks.Put(pointer, size);
    return pointer;
}

GSSize Memory::BlockSize(const void* pointer) const
{
    const PointerTable::Entry* found = blocks.Find(pointer);
    return found != nullptr ? GSSize(found->size) : 0;
}

void Memory::Free(void* pointer)
{
    PointerTable::Entry* found = blocks.Find(pointer);
    if (found == nullptr) {
        ++badReleases;
        return;
    }
    if (found->marked) --moduleBlocks;
    blocks.EraseAt(found);
    std::free(pointer);
}

}  // namespace sim
