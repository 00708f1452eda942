// Where hotspots and lines lie in plan, in square cells of a few metres:
// a search by place reads the elements near it only. The element store
// makes it at its first search, so that a project never asked pays nothing,
// and keeps it from then on with every element that comes, goes or moves.
//
// The cells are one open-addressed table and their slots one pool of links,
// so that making it for a large survey allocates a few blocks, not one per
// cell and element: the first search after an import comes at once.
#pragma once

#include <cstdint>
#include <vector>

#include "APIElements.h"

namespace sim {

class ElementPlaces {
public:
    bool Built() const { return built; }
    // Starts filing, with room for about this many elements.
    void Build(size_t elements);
    void Clear();
    void File(UInt32 slot, const API_Element& record);
    // Asks for the cell File will read for the record: filing a whole store,
    // the cells of the next records are on their way meanwhile.
    void Prefetch(const API_Element& record) const;
    void Unfile(UInt32 slot, const API_Element& record);
    // Calls visit(slot) for every slot filed in a cell the box meets; a slot
    // may come more than once.
    template <class Visit>
    void Candidates(const API_Box3D& box, Visit&& visit) const;
    // False for a record without a place (other types).
    static bool PlaceOf(const API_Element& record, API_Box3D& box);
    static bool Indexed(Int32 type) { return type == API_HotspotID || type == API_LineID; }

private:
    struct Cells {
        std::int64_t x0, y0, x1, y1;
    };
    // False when the box has a coordinate that is not a number, lies too far
    // out or spans too many cells: its element is wide.
    static bool CellsOf(const API_Box3D& box, Cells& cells);
    static UInt64 Key(std::int64_t x, std::int64_t y)
    {
        return (UInt64(x) << 32) ^ (UInt64(y) & 0xFFFFFFFFu);
    }
    static constexpr UInt32 kNone = 0xFFFFFFFFu;
    // A cell of the table: its key and its first link; a cell once used
    // stays, empty or not, so that no search meets a gap.
    struct Cell {
        UInt64 key = 0;
        UInt32 head = kNone;
        bool used = false;
    };
    struct Link {
        UInt32 slot;
        UInt32 next;
    };
    // The cell of the key, made when missing.
    Cell& CellAt(UInt64 key);
    const Cell* FindCell(UInt64 key) const;
    size_t Home(UInt64 key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> shift); }
    void Grow(size_t cellsWanted);
    void VisitCell(UInt32 head, auto&& visit) const
    {
        for (UInt32 at = head; at != kNone; at = links[at].next) visit(links[at].slot);
    }

    bool built = false;
    std::vector<Cell> table;  // a power of two long, at most half used
    size_t usedCells = 0;
    unsigned shift = 64;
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
            if (cell.used) VisitCell(cell.head, visit);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y)
            if (const Cell* cell = FindCell(Key(x, y))) VisitCell(cell->head, visit);
}

}  // namespace sim
