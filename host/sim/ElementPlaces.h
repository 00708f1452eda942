// Where hotspots and lines lie in plan, in square cells of a few metres:
// a search by place reads the elements near it only. The element store
// makes it at its first search, so that a project never asked pays nothing,
// and keeps it from then on with every element that comes, goes or moves.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "APIElements.h"

namespace sim {

class ElementPlaces {
public:
    bool Built() const { return built; }
    void Build() { built = true; }
    void Clear();
    void File(UInt32 slot, const API_Element& record);
    void Unfile(UInt32 slot, const API_Element& record);
    // Calls visit(slot) for every slot filed in a cell the box meets; a slot
    // may come more than once.
    template <class Visit>
    void Candidates(const API_Box3D& box, Visit&& visit) const;
    // False for a record without a place (other types).
    static bool PlaceOf(const API_Element& record, API_Box3D& box);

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
    static bool Indexed(Int32 type) { return type == API_HotspotID || type == API_LineID; }
    bool built = false;
    std::unordered_map<UInt64, std::vector<UInt32>> cells;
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
        for (const auto& [key, slots] : cells)
            for (UInt32 slot : slots) visit(slot);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            const auto cell = cells.find(Key(x, y));
            if (cell == cells.end()) continue;
            for (UInt32 slot : cell->second) visit(slot);
        }
}

}  // namespace sim
