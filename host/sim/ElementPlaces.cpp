/*
 * Files hotspots and lines by the plan cells their boxes meet, for searches by place. PlaceOf
 * gives an element's box, CellsOf turns it into a cell range, and File and Unfile walk that range
 * to link the slot into or out of each cell's chain. Cells live in a hash table with linear
 * probing; elements too spread out or too far off go to the wide list instead. A slot must be
 * unfiled with the box it was filed with, and before it is filed again, or old entries stay
 * behind.
 */
#include "ElementPlaces.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sim {

namespace {
// Survey points lie metres apart and their lines are short: a cell holds a
// few of each, so a search reads little, and a large survey makes a small
// table.
constexpr double kPlaceCell = 16.0;
// Beyond this far out, or across more cells than this, an element is wide.
constexpr double kPlaceReach = 1e9;
constexpr std::int64_t kMostPlaceCells = 256;
}  // namespace

void ElementPlaces::Clear()
{
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<Cell>().swap(table);
    usedCells = 0;
    shift = 64;
    std::vector<UInt32>().swap(slotNext);
    std::vector<Link>().swap(links);
    freeLinks = kNone;
    std::vector<UInt32>().swap(wide);
}

void ElementPlaces::Reserve(size_t slots)
{
    slotNext.reserve(slots);
}

void ElementPlaces::Grow(size_t cellsWanted)
{
    // For 9 cells the size doubles from 16 to 32, as at least 18 are needed; shift becomes 64 - 5
    // = 59, so Home yields the top 5 bits, 0 to 31.
    size_t size = 16;
    while (size < 2 * cellsWanted) size *= 2;
    if (size <= table.size()) return;
    std::vector<Cell> old(size);
    old.swap(table);
    shift = 64 - unsigned(std::countr_zero(size));
    for (const Cell& cell : old) {
        if (cell.x == kUnused) continue;
        size_t at = Home(cell.x, cell.y);
        while (table[at].x != kUnused) at = (at + 1) & (table.size() - 1);
        table[at] = cell;
    }
}

ElementPlaces::Cell& ElementPlaces::CellAt(std::int32_t x, std::int32_t y)
{
    // Done before Home, which would shift by 64, an undefined shift, while the table is empty.
    // Growing moves the cells, so a reference from an earlier call no longer holds.
    if (2 * (usedCells + 1) > table.size()) Grow(usedCells + 1);
    size_t at = Home(x, y);
    while (table[at].x != kUnused) {
        if (table[at].x == x && table[at].y == y) return table[at];
        at = (at + 1) & (table.size() - 1);
    }
    ++usedCells;
    table[at].x = x;
    table[at].y = y;
    return table[at];
}

const ElementPlaces::Cell* ElementPlaces::FindCell(std::int32_t x, std::int32_t y) const
{
    if (table.empty()) return nullptr;
    for (size_t at = Home(x, y); table[at].x != kUnused; at = (at + 1) & (table.size() - 1))
        if (table[at].x == x && table[at].y == y) return &table[at];
    return nullptr;
}

bool ElementPlaces::PlaceOf(const API_Element& record, API_Box3D& box)
{
    API_Coord a, b;
    if (record.header.type == API_HotspotID) {
        a = b = record.hotspot.position;
    } else if (record.header.type == API_LineID) {
        a = record.line.begin;
        b = record.line.end;
    } else {
        return false;
    }
    box = BoxOf(a, b);
    return true;
}

bool ElementPlaces::CellsOf(const API_Box3D& box, Cells& cells)
{
    // Written so that a coordinate that is not a number fails.
    if (!(box.xMin >= -kPlaceReach && box.xMax <= kPlaceReach && box.yMin >= -kPlaceReach &&
          box.yMax <= kPlaceReach))
        return false;
    // floor rounds down below zero too: a line from x = -1 to 17 gives columns -1 to 1, where
    // truncation would put -1 in column 0.
    cells.x0 = std::int64_t(std::floor(box.xMin / kPlaceCell));
    cells.x1 = std::int64_t(std::floor(box.xMax / kPlaceCell));
    cells.y0 = std::int64_t(std::floor(box.yMin / kPlaceCell));
    cells.y1 = std::int64_t(std::floor(box.yMax / kPlaceCell));
    return (cells.x1 - cells.x0 + 1) * (cells.y1 - cells.y0 + 1) <= kMostPlaceCells;
}

void ElementPlaces::File(UInt32 slot, const API_Box3D* place)
{
    if (place == nullptr) return;
    Cells at;
    // The top bit marks pool links in a chain, so a slot that has it set can't be an entry and
    // goes to the wide list.
    if ((slot & kPooled) != 0 || !CellsOf(*place, at)) {
        wide.push_back(slot);
        return;
    }
    if (slotNext.size() <= slot) slotNext.resize(size_t(slot) + 1, kNone);
    bool first = true;
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            Cell& cell = CellAt(std::int32_t(x), std::int32_t(y));
            UInt32 entry;
            // The first cell uses the slot number itself as its entry; further cells need links,
            // as slotNext holds one next entry per slot.
            if (first) {
                entry = slot;
                slotNext[slot] = cell.head;
                first = false;
            } else if (freeLinks != kNone) {
                entry = freeLinks | kPooled;
                freeLinks = links[freeLinks].next;
                links[entry & ~kPooled] = {slot, cell.head};
            } else {
                entry = UInt32(links.size()) | kPooled;
                links.push_back({slot, cell.head});
            }
            cell.head = entry;
        }
}

void ElementPlaces::Unfile(UInt32 slot, const API_Box3D* place)
{
    if (place == nullptr) return;
    Cells at;
    if ((slot & kPooled) != 0 || !CellsOf(*place, at)) {
        const auto found = std::find(wide.begin(), wide.end(), slot);
        if (found == wide.end()) return;
        *found = wide.back();
        wide.pop_back();
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            Cell* cell = const_cast<Cell*>(FindCell(std::int32_t(x), std::int32_t(y)));
            if (cell == nullptr) continue;
            // from points at the link that leads to the entry, be it the cell's head or an earlier
            // entry's next, so both are unlinked alike.
            for (UInt32* from = &cell->head; *from != kNone; from = &NextOf(*from)) {
                if (SlotOfEntry(*from) != slot) continue;
                const UInt32 gone = *from;
                *from = NextOf(gone);
                if ((gone & kPooled) != 0) {
                    links[gone & ~kPooled].next = freeLinks;
                    freeLinks = gone & ~kPooled;
                }
                break;
            }
        }
}

}  // namespace sim
