// Where hotspots and lines lie in plan, in square cells: a search by place
// reads the elements near it only. The element store files each element as
// it comes, while its record is at hand, and keeps the cells with every
// element that goes or moves, so that the first search after an import of
// a large survey reads no record besides those it finds.
//
// It is kept small, as every project carries it: a cell is 12 bytes of an
// open-addressed table, and an element filed in one cell (a point, a short
// line) costs the 4 bytes of its slot's link to the next in its cell; only
// its further cells take links from a pool.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "APIElements.h"

namespace sim {

class ElementPlaces {
public:
    void Clear();
    // Room for the slots below this count.
    void Reserve(size_t slots);
    // The slot's element lies in place in plan; none: it has no place
    // (types other than hotspots and lines), and is not filed.
    void File(UInt32 slot, const API_Box3D* place);
    void Unfile(UInt32 slot, const API_Box3D* place);
    // Calls visit(slot) for every slot filed in a cell the box meets; a slot
    // may come more than once.
    template <class Visit>
    void Candidates(const API_Box3D& box, Visit&& visit) const;
    // False for a record without a place (other types).
    static bool PlaceOf(const API_Element& record, API_Box3D& box);
    // The box of the points a and b.
    static API_Box3D BoxOf(const API_Coord& a, const API_Coord& b)
    {
        return API_Box3D{std::min(a.x, b.x), std::min(a.y, b.y), 0.0,
                         std::max(a.x, b.x), std::max(a.y, b.y), 0.0};
    }

private:
    struct Cells {
        std::int64_t x0, y0, x1, y1;
    };
    // False when the box has a coordinate that is not a number, lies too far
    // out or spans too many cells: its element is wide.
    static bool CellsOf(const API_Box3D& box, Cells& cells);
    static constexpr UInt32 kNone = 0xFFFFFFFFu;
    // An entry of a cell's chain is a slot filed there first, linked on
    // through slotNext, or, with this bit, a link of the pool.
    static constexpr UInt32 kPooled = 0x80000000u;
    // A cell of the table: its column, its row and its first entry; a cell
    // once used stays, empty or not, so that no search meets a gap.
    struct Cell {
        std::int32_t x = kUnused;
        std::int32_t y = 0;
        UInt32 head = kNone;
    };
    static constexpr std::int32_t kUnused = INT32_MIN;  // no cell lies that far out
    struct Link {
        UInt32 slot;
        UInt32 next;
    };
    // The cell at x, y, made when missing.
    Cell& CellAt(std::int32_t x, std::int32_t y);
    const Cell* FindCell(std::int32_t x, std::int32_t y) const;
    size_t Home(std::int32_t x, std::int32_t y) const
    {
        const UInt64 key = (UInt64(UInt32(x)) << 32) | UInt32(y);
        return size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
    }
    void Grow(size_t cellsWanted);
    UInt32 SlotOfEntry(UInt32 entry) const
    {
        return (entry & kPooled) != 0 ? links[entry & ~kPooled].slot : entry;
    }
    UInt32& NextOf(UInt32 entry)
    {
        return (entry & kPooled) != 0 ? links[entry & ~kPooled].next : slotNext[entry];
    }
    UInt32 NextOf(UInt32 entry) const
    {
        return (entry & kPooled) != 0 ? links[entry & ~kPooled].next : slotNext[entry];
    }
    void VisitCell(UInt32 head, auto&& visit) const
    {
        for (UInt32 at = head; at != kNone; at = NextOf(at)) visit(SlotOfEntry(at));
    }

    std::vector<Cell> table;  // a power of two long, at most half used
    size_t usedCells = 0;
    unsigned shift = 64;
    std::vector<UInt32> slotNext;  // by slot: the next entry in its first cell
    std::vector<Link> links;
    UInt32 freeLinks = kNone;
    std::vector<UInt32> wide;  // across too many cells, or without a place
};

template <class Visit>
void ElementPlaces::Candidates(const API_Box3D& box, Visit&& visit) const
{
    for (UInt32 slot : wide) visit(slot);
    Cells at;
    API_Box3D reach = box;
    if (!CellsOf(reach, at)) {
        // A box across many cells reads every filed slot.
        for (const Cell& cell : table)
            if (cell.x != kUnused) VisitCell(cell.head, visit);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y)
            if (const Cell* cell = FindCell(std::int32_t(x), std::int32_t(y)))
                VisitCell(cell->head, visit);
}

}  // namespace sim
