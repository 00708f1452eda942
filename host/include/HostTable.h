// The service table the host hands to the add-on through SetImportedFuncAddrs,
// and the table of entry points the add-on hands back through
// GetExportedFuncAddrs. Every platform service the add-on uses is a slot in
// one of the sub-tables; each area of the platform has its own.
#pragma once

#include "GSRoot.h"

// Host error codes the add-on tests by value.
constexpr GSErrCode APIERR_GENERAL = GSErrCode(0x81060001);

struct API_EnvirParams;

struct HostMemoryTable {
    GSHandle (*allocateHandle)(GSSize size, int flags);
    GSHandle (*reallocHandle)(GSHandle handle, GSSize newSize, int flags);
    GSSize (*getHandleSize)(GSHandle handle);
    GSErrCode (*killHandle)(GSHandle handle);
    void* (*allocate)(size_t size);
    void (*free)(void* pointer);
    GSSize (*blockSize)(const void* pointer);  // of an allocated block; 0 for others
};

// Operating-system text services: code-page conversion as the system's
// multi-byte/wide conversions do it (count of units or bytes written or
// needed, 0 on failure), and the single-character lower-case mapping.
struct HostTextTable {
    int (*multiByteToWide)(UInt32 codePage, const char* bytes, int byteCount, GSUniChar* units,
                           int unitCapacity);
    int (*wideToMultiByte)(UInt32 codePage, const GSUniChar* units, int unitCount, char* bytes,
                           int byteCapacity);
    GSUniChar (*lowerChar)(GSUniChar unit);
};

// Sub-tables of later areas are declared in their own headers.
struct HostElementTable;
struct HostFileTable;
struct HostResourceTable;
struct HostInterfaceTable;
struct HostAddonTable;
struct HostAttributeTable;
struct HostModelTable;
struct HostReportTable;
struct HostParamTable;
struct HostGdiTable;
struct HostPaletteTable;
struct HostProjectTable;

struct HostServiceTable {
    UInt32 size;  // sizeof (HostServiceTable) of the host that filled it
    const HostMemoryTable* memory;
    const HostTextTable* text;
    const HostElementTable* elements;
    const HostFileTable* files;
    const HostResourceTable* resources;
    const HostInterfaceTable* ui;
    const HostAddonTable* addon;
    const HostAttributeTable* attributes;  // pens, line types, fills, materials
    const HostModelTable* model;           // 3D model and solid links
    const HostReportTable* report;         // report window and its clock
    const HostParamTable* params;          // library-part parameters
    const HostGdiTable* gdi;               // bitmaps drawn into device contexts
    const HostPaletteTable* palettes;      // modeless dialogs and palette windows
    const HostProjectTable* project;       // notification context, project data
};

// The add-on's four entry points.
struct AddonEntryPoints {
    Int32 (*identifyAddon)(API_EnvirParams* envir);
    GSErrCode (*registerAddonMenu)();
    GSErrCode (*initializeAddon)();
    GSErrCode (*releaseAddon)();
};

// Exported by the module with C linkage.
extern "C" {
typedef void (*GetExportedFuncAddrsProc)(AddonEntryPoints* entryPoints);
typedef void (*SetImportedFuncAddrsProc)(const HostServiceTable* table);
}

// The table the add-on was handed, or null before the handover.
const HostServiceTable* HostTableOrNull();
