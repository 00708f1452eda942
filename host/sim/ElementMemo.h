// The parts of an element's memo as the store keeps them: each part's
// handle in an API_ElementMemo, the size of its items and the memo mask bit
// that asks for it, and the copies between the handles and the stored bytes
// (parameters are kept packed, see PackParamHandle).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "APIElements.h"
#include "ElementFields.h"
#include "ElementStore.h"

namespace sim {

class Memory;

// The size of one item of each part.
inline constexpr size_t kPartItemSize[MemoParts::MemoPartCount] = {
    sizeof(API_Coord),
    sizeof(Int32),
    sizeof(API_PolyArc),
    sizeof(Int32),
    sizeof(double),
    sizeof(API_MeshLevelCoord),
    sizeof(Int32),
    1,  // parameter records are sized by their own header
    sizeof(GSUniChar),
    sizeof(API_SplineDir),
    sizeof(Int32),
    sizeof(Int32),
    sizeof(API_EdgeSide),
    sizeof(API_OverriddenMaterial),
    1,
    sizeof(Int32)};

GSHandle PartHandle(const API_ElementMemo& memo, int part);
void SetPartHandle(API_ElementMemo& memo, int part, GSHandle handle);

// Entry count of a stored part.
inline size_t PartCount(const std::vector<char>& bytes, int part)
{
    return bytes.size() / kPartItemSize[part];
}

// The memo must hold what the element's counts promise, so that readers that
// walk the counts stay inside the handles.
template <typename Present, typename Parts>
bool MemoFits(API_Element& element, const Present& present, const Parts& bytes)
{
    auto holds = [&](int part, Int32 count) {
        if (count < 0) return false;
        if (count == 0) return true;
        return present[part] && PartCount(bytes[part], part) >= size_t(count);
    };
    if (const API_Polygon* poly = PolygonOf(element)) {
        if (!holds(MemoParts::Coords, poly->coordCount > 0 ? poly->coordCount + 1 : 0) ||
            !holds(MemoParts::ContourEnds, poly->contourCount > 0 ? poly->contourCount + 1 : 0) ||
            !holds(MemoParts::Arcs, poly->arcCount))
            return false;
    }
    if (element.header.type == API_MeshID) {
        if (!holds(MemoParts::LevelCoords, element.mesh.levelCoordCount) ||
            !holds(MemoParts::LevelLineEnds, element.mesh.levelLineCount))
            return false;
    }
    return true;
}

// Sets the parts memoMask names from the memo's handles (a null handle
// leaves the part out).
void ApplyMemo(Memory& memory, StoredMemo& stored, const API_ElementMemo& memo, UInt64 memoMask);
// New handles in memo of the stored parts mask names; APIERR_MEMFULL, with
// the memo disposed of, when one cannot be had.
GSErrCode FillMemo(Memory& memory, const StoredMemo& stored, API_ElementMemo* memo, UInt64 mask);
// Frees the memo's handles, parameters first as the host does, and clears it.
void DisposeMemo(Memory& memory, API_ElementMemo* memo);

}  // namespace sim
