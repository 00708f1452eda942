// The add-on's side of the host interface: the two exported functions, the
// entry-point wrappers, and the forwarding of every platform call through the
// service table the host handed over.

#include <cstring>

#include "AddonEntry.h"
#include "HostAPI.h"

namespace {

const HostServiceTable* gTable = nullptr;

Int32 IdentifyWrapper(API_EnvirParams* envir)
{
    return gTable != nullptr ? IdentifyAddon(envir) : 0;
}

GSErrCode RegisterMenuWrapper()
{
    return gTable != nullptr ? RegisterAddonMenu() : APIERR_GENERAL;
}

GSErrCode InitializeWrapper()
{
    return gTable != nullptr ? InitializeAddon() : APIERR_GENERAL;
}

GSErrCode ReleaseWrapper()
{
    return gTable != nullptr ? ReleaseAddon() : APIERR_GENERAL;
}

}  // namespace

const HostServiceTable* HostTableOrNull()
{
    return gTable;
}

extern "C" __attribute__((visibility("default"))) void GetExportedFuncAddrs(
    AddonEntryPoints* entryPoints)
{
    if (entryPoints == nullptr) return;
    entryPoints->identifyAddon = IdentifyWrapper;
    entryPoints->registerAddonMenu = RegisterMenuWrapper;
    entryPoints->initializeAddon = InitializeWrapper;
    entryPoints->releaseAddon = ReleaseWrapper;
}

// The module's globals need the host's memory, so they are built when the
// table arrives and destroyed before it is withdrawn (the host withdraws it
// right before unloading the module).
extern "C" __attribute__((visibility("default"))) void SetImportedFuncAddrs(
    const HostServiceTable* table)
{
    if (table == gTable) return;
    if (gTable != nullptr) AddonShutdown();
    gTable = table;
    if (gTable == nullptr) return;
    // No exception crosses the host. Globals that could not be built leave
    // the module as if it had no table: it identifies itself to no one.
    try {
        AddonStartup();
    } catch (...) {
        AddonShutdown();
        gTable = nullptr;
    }
}

// Memory manager. Without a table every allocation fails, as it would on a
// host that refused memory; nothing is ever allocated behind the host's back.

GSHandle BMAllocateHandle(GSSize size, int flags, short)
{
    return gTable != nullptr ? gTable->memory->allocateHandle(size, flags) : nullptr;
}

GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, int flags, short)
{
    return gTable != nullptr ? gTable->memory->reallocHandle(handle, newSize, flags) : nullptr;
}

GSSize BMGetHandleSize(GSHandle handle)
{
    return gTable != nullptr && handle != nullptr ? gTable->memory->getHandleSize(handle) : 0;
}

GSErrCode BMKillHandle(GSHandle* handle)
{
    if (handle == nullptr || *handle == nullptr) return NoError;
    GSErrCode err = gTable != nullptr ? gTable->memory->killHandle(*handle) : APIERR_GENERAL;
    *handle = nullptr;
    return err;
}

void* GS_MemoryManager_Allocate(size_t size)
{
    return gTable != nullptr ? gTable->memory->allocate(size) : nullptr;
}

void GS_MemoryManager_Free(void* pointer)
{
    if (pointer != nullptr && gTable != nullptr) gTable->memory->free(pointer);
}

GSPtr BMAllocatePtr(GSSize size, int flags, short)
{
    if (size < 0) return nullptr;
    GSPtr pointer = static_cast<GSPtr>(GS_MemoryManager_Allocate(size_t(size)));
    if (pointer != nullptr && (flags & ALLOCATE_CLEAR)) std::memset(pointer, 0, size_t(size));
    return pointer;
}

GSSize BMGetPtrSize(GSPtr pointer)
{
    return gTable != nullptr && pointer != nullptr ? gTable->memory->blockSize(pointer) : 0;
}

GSErrCode BMKillPtr(GSPtr* pointer)
{
    if (pointer == nullptr || *pointer == nullptr) return NoError;
    GS_MemoryManager_Free(*pointer);
    *pointer = nullptr;
    return NoError;
}
