#include "ElementPlaces.h"

#include <algorithm>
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

void ElementPlaces::Clear()
{
    built = false;
    cells.clear();
    wide.clear();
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
        for (std::int64_t y = at.y0; y <= at.y1; ++y) cells[Key(x, y)].push_back(slot);
}

void ElementPlaces::Unfile(UInt32 slot, const API_Element& record)
{
    if (!Indexed(record.header.type)) return;
    auto drop = [slot](std::vector<UInt32>& slots) {
        const auto found = std::find(slots.begin(), slots.end(), slot);
        if (found == slots.end()) return;
        *found = slots.back();
        slots.pop_back();
    };
    API_Box3D box;
    Cells at;
    if (!PlaceOf(record, box) || !CellsOf(box, at)) {
        drop(wide);
        return;
    }
    for (std::int64_t x = at.x0; x <= at.x1; ++x)
        for (std::int64_t y = at.y0; y <= at.y1; ++y) {
            const auto cell = cells.find(Key(x, y));
            if (cell == cells.end()) continue;
            drop(cell->second);
            if (cell->second.empty()) cells.erase(cell);
        }
}

}  // namespace sim
