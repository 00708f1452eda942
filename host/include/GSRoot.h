// Host runtime: basic types, memory handles and the memory manager.
// The add-on reaches the memory manager only through these functions; they
// forward to the service table the host hands over (see HostTable.h).
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t GSErrCode;
typedef uint8_t UInt8;
typedef int16_t Int16;
typedef uint16_t UInt16;
typedef int32_t Int32;
typedef uint32_t UInt32;
typedef int64_t Int64;
typedef uint64_t UInt64;
typedef char16_t GSUniChar;

typedef char* GSPtr;
typedef char** GSHandle;
typedef int64_t GSSize;

constexpr GSErrCode NoError = 0;

// Flags of the handle operations.
constexpr int ALLOCATE_CLEAR = 2;  // new bytes are zero-filled
constexpr int REALLOC_CLEAR = 2;

// A handle points to a pointer to its block; the block may move on
// reallocation, so callers dereference the handle anew after each one.
// On failure: allocate returns null; reallocate returns null and leaves the
// old handle and its block untouched.
GSHandle BMAllocateHandle(GSSize size, int flags, short reserved);
GSHandle BMReallocHandle(GSHandle handle, GSSize newSize, int flags, short reserved);
GSSize BMGetHandleSize(GSHandle handle);
GSErrCode BMKillHandle(GSHandle* handle);

void* GS_MemoryManager_Allocate(size_t size);
void GS_MemoryManager_Free(void* pointer);

// Plain blocks that know their size. Null on failure.
GSPtr BMAllocatePtr(GSSize size, int flags, short reserved);
GSSize BMGetPtrSize(GSPtr pointer);
GSErrCode BMKillPtr(GSPtr* pointer);
