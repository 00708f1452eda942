/*
 * Copies an element's memo between the caller's handles and the bytes the store keeps. ApplyMemo
 * and FillMemo walk the parts by number, with kPartMask telling which mask bit asks for each, and
 * reach the memo's fields through PartHandle and SetPartHandle. Two parts stand apart: parameters
 * are packed and unpacked, as their records hold handles of their own, and edge materials are a
 * plain block, not a handle. FillMemo leaves the new memory in the caller's memo, and DisposeMemo
 * gives it back.
 */
#include "ElementMemo.h"

#include <cstring>

#include "HostSim.h"
#include "SimParams.h"

namespace sim {

namespace {

// The memo mask bit that asks for each part.
constexpr UInt64 kPartMask[MemoParts::MemoPartCount] = {
    APIMemoMask_Polygon,    APIMemoMask_Polygon,  APIMemoMask_Polygon,     APIMemoMask_Polygon,
    APIMemoMask_MeshData,   APIMemoMask_MeshData, APIMemoMask_MeshData,    APIMemoMask_Params,
    APIMemoMask_InfoString, APIMemoMask_Spline,   APIMemoMask_Polygon,     APIMemoMask_Polygon,
    APIMemoMask_Polygon,    APIMemoMask_Polygon,  APIMemoMask_TextContent, APIMemoMask_TextContent};

}  // namespace

GSHandle PartHandle(const API_ElementMemo& memo, int part)
{
    switch (part) {
        case MemoParts::Coords:
            return reinterpret_cast<GSHandle>(memo.coords);
        case MemoParts::ContourEnds:
            return reinterpret_cast<GSHandle>(memo.contourEnds);
        case MemoParts::Arcs:
            return reinterpret_cast<GSHandle>(memo.arcs);
        case MemoParts::VertexIds:
            return reinterpret_cast<GSHandle>(memo.vertexIds);
        case MemoParts::Heights:
            return reinterpret_cast<GSHandle>(memo.heights);
        case MemoParts::LevelCoords:
            return reinterpret_cast<GSHandle>(memo.levelCoords);
        case MemoParts::LevelLineEnds:
            return reinterpret_cast<GSHandle>(memo.levelLineEnds);
        case MemoParts::Params:
            return reinterpret_cast<GSHandle>(memo.params);
        case MemoParts::InfoString:
            return reinterpret_cast<GSHandle>(memo.infoString);
        case MemoParts::BezierDirs:
            return reinterpret_cast<GSHandle>(memo.bezierDirs);
        case MemoParts::EdgeIds:
            return reinterpret_cast<GSHandle>(memo.edgeIds);
        case MemoParts::ContourIds:
            return reinterpret_cast<GSHandle>(memo.contourIds);
        case MemoParts::EdgeSides:
            return reinterpret_cast<GSHandle>(memo.edgeSides);
        case MemoParts::TextContent:
            return reinterpret_cast<GSHandle>(memo.textContent);
        case MemoParts::TextLineStarts:
            return reinterpret_cast<GSHandle>(memo.textLineStarts);
        // EdgeMaterials ends up here, as its field is a plain block and not a handle; the
        // functions that walk the parts deal with it on their own.
        default:
            return nullptr;
    }
}

// Overwrites the field without freeing what it held, so an old handle must be released first or be
// kept elsewhere.
void SetPartHandle(API_ElementMemo& memo, int part, GSHandle handle)
{
    switch (part) {
        case MemoParts::Coords:
            memo.coords = reinterpret_cast<API_Coord**>(handle);
            break;
        case MemoParts::ContourEnds:
            memo.contourEnds = reinterpret_cast<Int32**>(handle);
            break;
        case MemoParts::Arcs:
            memo.arcs = reinterpret_cast<API_PolyArc**>(handle);
            break;
        case MemoParts::VertexIds:
            memo.vertexIds = reinterpret_cast<Int32**>(handle);
            break;
        case MemoParts::Heights:
            memo.heights = reinterpret_cast<double**>(handle);
            break;
        case MemoParts::LevelCoords:
            memo.levelCoords = reinterpret_cast<API_MeshLevelCoord**>(handle);
            break;
        case MemoParts::LevelLineEnds:
            memo.levelLineEnds = reinterpret_cast<Int32**>(handle);
            break;
        case MemoParts::Params:
            memo.params = reinterpret_cast<API_AddParType**>(handle);
            break;
        case MemoParts::InfoString:
            memo.infoString = reinterpret_cast<GSUniChar**>(handle);
            break;
        case MemoParts::BezierDirs:
            memo.bezierDirs = reinterpret_cast<API_SplineDir**>(handle);
            break;
        case MemoParts::EdgeIds:
            memo.edgeIds = reinterpret_cast<Int32**>(handle);
            break;
        case MemoParts::ContourIds:
            memo.contourIds = reinterpret_cast<Int32**>(handle);
            break;
        case MemoParts::EdgeSides:
            memo.edgeSides = reinterpret_cast<API_EdgeSide**>(handle);
            break;
        case MemoParts::TextContent:
            memo.textContent = reinterpret_cast<char**>(handle);
            break;
        case MemoParts::TextLineStarts:
            memo.textLineStarts = reinterpret_cast<Int32**>(handle);
            break;
        default:
            break;
    }
}

// Replaces only the parts whose mask bit is set and leaves the rest as stored. APIMemoMask_Polygon
// alone stands for eight parts, so a memo sent with it must carry every one that is to be kept:
// those left null are dropped.
void ApplyMemo(Memory& memory, StoredMemo& stored, const API_ElementMemo& memo, UInt64 memoMask)
{
    for (int part = 0; part < MemoParts::MemoPartCount; ++part) {
        if ((memoMask & kPartMask[part]) == 0) continue;
        if (part == MemoParts::EdgeMaterials) {
            const char* block = reinterpret_cast<const char*>(memo.edgeMaterials);
            stored.present.Set(part, block != nullptr);
            stored.bytes[part].assign(block, block + memory.BlockSize(block));
            continue;
        }
        GSHandle handle = PartHandle(memo, part);
        stored.present.Set(part, handle != nullptr);
        // Cleared first, so that a part sent without a handle keeps no old bytes behind its absent
        // mark.
        stored.bytes[part].clear();
        if (handle != nullptr && part == MemoParts::Params) {
            // The records hold array handles of their own: kept by value.
            stored.bytes[part] = PackParamHandle(memory, handle);
        } else if (handle != nullptr) {
            // The size is in bytes, and *handle is the data itself, since a handle points to a
            // pointer. PartCount later divides by the item size, so 48 bytes of Int32 are 12
            // entries.
            const GSSize size = memory.HandleSize(handle);
            stored.bytes[part].assign(*handle, *handle + size);
        }
    }
}

// The memo must come in zeroed: when memory runs out, DisposeMemo frees every non-null part in it,
// and a part filled here overwrites the handle it finds.
GSErrCode FillMemo(Memory& memory, const StoredMemo& stored, API_ElementMemo* memo, UInt64 mask)
{
    for (int part = 0; part < MemoParts::MemoPartCount; ++part) {
        // A part asked for but not stored is no error: its field stays as it came in.
        if ((mask & kPartMask[part]) == 0 || !stored.present[part]) continue;
        const std::vector<char>& bytes = stored.bytes[part];
        if (part == MemoParts::EdgeMaterials) {
            void* block = memory.Allocate(bytes.size());
            if (block == nullptr) {
                DisposeMemo(memory, memo);
                return APIERR_MEMFULL;
            }
            // An empty vector may give a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
            memo->edgeMaterials = static_cast<API_OverriddenMaterial*>(block);
            continue;
        }
        GSHandle handle = part == MemoParts::Params
                              ? UnpackParamHandle(memory, bytes)
                              : memory.CopyHandle(bytes.data(), GSSize(bytes.size()));
        if (handle == nullptr) {
            DisposeMemo(memory, memo);
            return APIERR_MEMFULL;
        }
        // Set at once, so that a later failure finds this handle in the memo and frees it.
        SetPartHandle(*memo, part, handle);
    }
    return NoError;
}

void DisposeMemo(Memory& memory, API_ElementMemo* memo)
{
    if (memo == nullptr) return;
    // Parameters first, as the host does.
    GSHandle params = PartHandle(*memo, MemoParts::Params);
    // The memo still holds the freed pointer after this, so the loop below must skip Params or it
    // would be freed twice.
    if (params != nullptr) KillParamHandle(memory, params);
    for (int part = 0; part < MemoParts::MemoPartCount; ++part) {
        GSHandle handle = PartHandle(*memo, part);
        if (part != MemoParts::Params && handle != nullptr) memory.KillHandle(handle);
    }
    if (memo->edgeMaterials != nullptr) memory.Free(memo->edgeMaterials);
    // Clears the pointers just freed, so a second call on the same memo finds nothing to free. The
    // API_ElementMemo itself stays with the caller.
    std::memset(memo, 0, sizeof(API_ElementMemo));
}

}  // namespace sim
