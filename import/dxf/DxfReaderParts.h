// The DXF reader's own parts, shared by its files: the lookups over what it
// keeps, the progress it shows, and its tolerances. Not for other users.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "GSRoot.h"
#include "foundation/ProgressWindow.h"

namespace dxf {

constexpr double kSameVertex = 5e-5;

// The crossing lookup's cell edge in metres, and the most cells one segment
// is filed under before it goes to the list every query scans.
constexpr double kSegmentCell = 8.0;
constexpr Int64 kMostSegmentCells = 64;

inline double PlanDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

inline bool IsEntityKind(std::string_view value)
{
    return value == "POINT" || value == "LINE" || value == "POLYLINE" || value == "LWPOLYLINE" ||
           value == "SPLINE" || value == "3DFACE";
}

struct CellKey {
    Int64 x;
    Int64 y;
    bool operator==(const CellKey&) const = default;
};

// Cell to first entry, open addressing: the cells of a large drawing are
// many and a node per cell would cost more than the lookups themselves.
class CellTable {
public:
    void Clear()
    {
        slots.clear();
        used = 0;
    }
    const Int32* Find(const CellKey& key) const
    {
        if (slots.empty()) return nullptr;
        for (size_t i = Hash(key) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
            const Slot& slot = slots[i];
            if (slot.value < 0) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    // Room for count cells without growing.
    void Reserve(size_t count)
    {
        size_t wanted = 64;
        while (wanted < count * 2) wanted *= 2;
        if (wanted <= slots.size()) return;
        std::vector<Slot> old = std::move(slots);
        slots.assign(wanted, Slot{});
        used = 0;
        for (const Slot& slot : old) {
            if (slot.value < 0) continue;
            bool added = false;
            Insert(slot.key, slot.value, added);
        }
    }
    // The entry of the key, made with value when new (added then true).
    Int32& Insert(const CellKey& key, Int32 value, bool& added)
    {
        if ((used + 1) * 2 > slots.size()) Grow();
        size_t i = Hash(key) & (slots.size() - 1);
        for (; slots[i].value >= 0; i = (i + 1) & (slots.size() - 1))
            if (slots[i].key == key) {
                added = false;
                return slots[i].value;
            }
        slots[i] = {key, value};
        ++used;
        added = true;
        return slots[i].value;
    }

private:
    struct Slot {
        CellKey key{0, 0};
        Int32 value = -1;  // -1: empty
    };
    static size_t Hash(const CellKey& key)
    {
        UInt64 h = UInt64(key.x) * 0x9E3779B97F4A7C15ull + UInt64(key.y);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return size_t(h);
    }
    void Grow() { Reserve(std::max<size_t>(32, slots.size())); }
    std::vector<Slot> slots;
    size_t used = 0;
};

// Points filed by cell; each cell chains its entries newest first.
class PointGrid {
public:
    explicit PointGrid(double cell = 1.0) : cell(cell) {}
    void Reset(double newCell)
    {
        cell = newCell;
        heads.Clear();
        next.clear();
    }
    void Reserve(size_t count)
    {
        heads.Reserve(count);
        next.reserve(count);
    }
    CellKey KeyOf(double x, double y) const
    {
        return {Int64(std::floor(x / cell)), Int64(std::floor(y / cell))};
    }
    void Add(double x, double y, Int32 index)
    {
        if (size_t(index) >= next.size()) next.resize(size_t(index) + 1, -1);
        bool added = false;
        Int32& head = heads.Insert(KeyOf(x, y), index, added);
        if (!added) {
            next[size_t(index)] = head;
            head = index;
        }
    }
    // Calls visit(index) for every point filed in the nine cells around (x, y).
    template <class Visit>
    void Near(double x, double y, Visit&& visit) const
    {
        const CellKey key = KeyOf(x, y);
        for (Int64 dx = -1; dx <= 1; ++dx)
            for (Int64 dy = -1; dy <= 1; ++dy) {
                const Int32* head = heads.Find({key.x + dx, key.y + dy});
                if (head == nullptr) continue;
                for (Int32 i = *head; i >= 0; i = next[size_t(i)]) visit(i);
            }
    }

private:
    double cell;
    CellTable heads;
    std::vector<Int32> next;
};

// Segments filed under the cells their padded box covers.
class SegmentGrid {
public:
    void Reset()
    {
        heads.Clear();
        entries.clear();
        wide.clear();
        stamps.clear();
        query = 0;
    }
    void Add(double x1, double y1, double x2, double y2, Int32 index)
    {
        if (size_t(index) >= stamps.size()) stamps.resize(size_t(index) + 1, 0);
        CellKey low, high;
        if (!Cells(x1, y1, x2, y2, low, high)) {
            wide.push_back(index);
            return;
        }
        for (Int64 cx = low.x; cx <= high.x; ++cx)
            for (Int64 cy = low.y; cy <= high.y; ++cy) {
                bool added = false;
                Int32& head = heads.Insert({cx, cy}, Int32(entries.size()), added);
                entries.push_back({index, added ? -1 : head});
                if (!added) head = Int32(entries.size() - 1);
            }
    }
    // Calls visit(index) once for every segment whose box may meet the
    // segment's box; false from visit stops. all: the caller scans every
    // segment instead (the query box is too large).
    template <class Visit>
    bool Candidates(double x1, double y1, double x2, double y2, Visit&& visit)
    {
        CellKey low, high;
        if (!Cells(x1, y1, x2, y2, low, high)) return false;
        ++query;
        for (Int32 index : wide)
            if (!visit(index)) return true;
        for (Int64 cx = low.x; cx <= high.x; ++cx)
            for (Int64 cy = low.y; cy <= high.y; ++cy) {
                const Int32* head = heads.Find({cx, cy});
                if (head == nullptr) continue;
                for (Int32 e = *head; e >= 0; e = entries[size_t(e)].next) {
                    const Int32 index = entries[size_t(e)].segment;
                    if (stamps[size_t(index)] == query) continue;
                    stamps[size_t(index)] = query;
                    if (!visit(index)) return true;
                }
            }
        return true;
    }

private:
    struct Entry {
        Int32 segment;
        Int32 next;
    };
    // The cells of the box padded against rounding; false when too many.
    static bool Cells(double x1, double y1, double x2, double y2, CellKey& low, CellKey& high)
    {
        const double pad =
            1e-6 + 1e-9 * std::max({std::fabs(x1), std::fabs(y1), std::fabs(x2), std::fabs(y2)});
        low = {Int64(std::floor((std::min(x1, x2) - pad) / kSegmentCell)),
               Int64(std::floor((std::min(y1, y2) - pad) / kSegmentCell))};
        high = {Int64(std::floor((std::max(x1, x2) + pad) / kSegmentCell)),
                Int64(std::floor((std::max(y1, y2) + pad) / kSegmentCell))};
        return (high.x - low.x + 1) * (high.y - low.y + 1) <= kMostSegmentCells;
    }

    CellTable heads;
    std::vector<Entry> entries;
    std::vector<Int32> wide;
    std::vector<UInt32> stamps;
    UInt32 query = 0;
};

// Shown about a thousand times over a run, not at every pair.
class Progress {
public:
    Progress(UInt64 total) : step(std::max<UInt64>(total / 1000, 1))
    {
        window.NextPhase(Int32(std::min<UInt64>(total, INT32_MAX)));
    }
    void At(UInt64 value)
    {
        if (value < shown + step) return;
        shown = value;
        window.Set(Int32(std::min<UInt64>(value, INT32_MAX)));
    }

private:
    ProgressWindow window;
    UInt64 step;
    UInt64 shown = 0;
};

}  // namespace dxf

struct DxfIndexes {
    dxf::PointGrid survey;                          // surveyPoints, cell filterDistance
    dxf::PointGrid vertices{2 * dxf::kSameVertex};  // vertexPoints
    dxf::SegmentGrid segments;
    dxf::SegmentGrid lost;           // lostSegments
    std::vector<Int32> groupParent;  // merged groups point to the group they joined
    // The layers by their name in the host's lower case, the first of equal
    // names; layers[0, layersIndexed) are in it.
    std::unordered_map<std::u16string, Int32> layerByName;
    Int32 layersIndexed = 0;
    // Names as the file writes them that were found, so a name met again
    // is neither converted nor folded again.
    std::unordered_map<std::string, Int32> layerByBytes;
};
