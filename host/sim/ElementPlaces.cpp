#include "ElementPlaces.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace sim {

namespace {
// Survey points lie metres apart: a cell holds a few and a short line
// touches one to four.
constexpr double kPlaceCell = 4.0;
// Beyond this far out, or across more cells than this, an element is wide.
constexpr double kPlaceReach = 1e9;
constexpr std::int64_t kMostPlaceCells = 256;
}  // namespace

void ElementPlaces::Build(size_t elements)
{
    Clear();
    built = true;
    // Survey points a few metres apart share cells, and their lines the
    // points' cells: fewer cells than elements.
    Grow(elements);
    links.reserve(elements + elements / 2);
}

void ElementPlaces::Clear()
{
    built = false;
    std::vector<Cell>().swap(table);
    usedCells = 0;
    shift = 64;
    std::vector<Link>().swap(links);
    freeLinks = kNone;
    std::vector<UInt32>().swap(wide);
}

void ElementPlaces::Grow(size_t cellsWanted)
{
    size_t size = 16;
    while (size < 2 * cellsWanted) size *= 2;
    if (size <= table.size()) return;
    std::vector<Cell> old(size);
    old.swap(table);
    shift = 64 - unsigned(std::countr_zero(size));
    for (const Cell& cell : old) {
        if (!cell.used) continue;
        size_t at = Home(cell.key);
        while (table[at].used) at = (at + 1) & (table.size() - 1);
        table[at] = cell;
    }
}

ElementPlaces::Cell& ElementPlaces::CellAt(UInt64 key)
{
    if (2 * (usedCells + 1) > table.size()) Grow(2 * (usedCells + 1));
    size_t at = Home(key);
    while (table[at].used) {
        if (table[at].key == key) return table[at];
        at = (at + 1) & (table.size() - 1);
    }
    ++usedCells;
    table[at].used = true;
    table[at].key = key;
    return table[at];
}

const ElementPlaces::Cell* ElementPlaces::FindCell(UInt64 key) const
{
    if (table.empty()) return nullptr;
    for (size_t at = Home(key); table[at].used; at = (at + 1) & (table.size() - 1))
        if (table[at].key == key) return &table[at];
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
    box = API_Box3D{std::min(a.x, b.x), std::min(a.y, b.y), 0.0,
                    std::max(a.x, b.x), std::max(a.y, b.y), 0.0};
    return true;
}

bool ElementPlaces::CellsOf(const API_Box3D& box, Cells& cells)
{
    // Written so that a coordinate that is not a number fails.
    if (!(box.xMin >= -kPlaceReach && box.xMax <= kPlaceReach && box.yMin >= -kPlaceReach &&
          box.yMax <= kPlaceReach))
        return false;
    cells.x0 = std::int64_t(std::floor(box.xMin / kPlaceCell));
    cells.x1 = std::int64_t(std::floor(box.xMax / kPlaceCell));
    cells.y0 = std::int64_t(std::floor(box.yMin / kPlaceCell));
    cells.y1 = std::int64_t(std::floor(box.yMax / kPlaceCell));
    return (cells.x1 - cells.x0 + 1) * (cells.y1 - cells.y0 + 1) <= kMostPlaceCells;
}

void ElementPlaces::Prefetch(const API_Element& record) const
{
    API_Box3D box;
    Cells at;
    if (table.empty() || !Indexed(record.header.type) || !PlaceOf(record, box) || !CellsOf(box, at))
        return;
    __builtin_prefetch(&table[Home(Key(at.x0, at.y0))]);
}

void ElementPlaces::File(UInt32 slot, const API_Element& record)
{
    if (!Indexed(record.header.type)) return;
    API_Box3D box;
    Cells at;
    if (!PlaceOf(record, box) || !CellsOf(box, at)) {
        wide.push_back(slot);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            Cell& cell = CellAt(Key(x, y));
            UInt32 link = freeLinks;
            if (link != kNone) {
                freeLinks = links[link].next;
                links[link] = {slot, cell.head};
            } else {
                link = UInt32(links.size());
                links.push_back({slot, cell.head});
            }
            cell.head = link;
        }
}

void ElementPlaces::Unfile(UInt32 slot, const API_Element& record)
{
    if (!Indexed(record.header.type)) return;
    API_Box3D box;
    Cells at;
    if (!PlaceOf(record, box) || !CellsOf(box, at)) {
        const auto found = std::find(wide.begin(), wide.end(), slot);
        if (found == wide.end()) return;
        *found = wide.back();
        wide.pop_back();
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            Cell* cell = const_cast<Cell*>(FindCell(Key(x, y)));
            if (cell == nullptr) continue;
            for (UInt32* from = &cell->head; *from != kNone; from = &links[*from].next) {
                if (links[*from].slot != slot) continue;
                const UInt32 gone = *from;
                *from = links[gone].next;
                links[gone].next = freeLinks;
                freeLinks = gone;
                break;
            }
        }
}

}  // namespace sim
