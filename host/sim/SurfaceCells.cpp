#include "SurfaceCells.h"

#include <algorithm>
#include <cmath>

namespace sim {

PlanBox SurfaceCells::BoxOf(const MeshSurface& surface, size_t triangle)
{
    PlanBox box;
    for (const Int32 v : surface.triangles[triangle])
        box.Add(surface.vertices[size_t(v)].x, surface.vertices[size_t(v)].y);
    return box;
}

BoxCells::BoxCells(const std::vector<PlanBox>& boxes)
{
    if (boxes.empty()) return;
    PlanBox over;
    for (const PlanBox& b : boxes) over.Add(b.x0, b.y0), over.Add(b.x1, b.y1);
    const double side = std::max(1.0, std::sqrt(double(boxes.size()) / 2));
    x0 = over.x0, y0 = over.y0;
    cell = std::max({(over.x1 - over.x0) / side, (over.y1 - over.y0) / side, 1e-3});
    columns = Int32((over.x1 - over.x0) / cell) + 1;
    rows = Int32((over.y1 - over.y0) / cell) + 1;
    std::vector<UInt32> counts(size_t(columns) * size_t(rows) + 1, 0);
    const auto each = [&](const PlanBox& b, auto&& visit) {
        const Int32 c0 = Column(b.x0), c1 = Column(b.x1), r0 = Row(b.y0), r1 = Row(b.y1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c) visit(size_t(r) * size_t(columns) + size_t(c));
    };
    for (const PlanBox& b : boxes) each(b, [&](size_t at) { ++counts[at]; });
    start.assign(counts.size(), 0);
    for (size_t i = 1; i < counts.size(); ++i) start[i] = start[i - 1] + counts[i - 1];
    items.assign(start.back(), 0);
    std::vector<UInt32> fill(start.begin(), start.end() - 1);
    for (size_t t = 0; t < boxes.size(); ++t)
        each(boxes[t], [&](size_t at) { items[fill[at]++] = UInt32(t); });
}

SurfaceCells::SurfaceCells(std::shared_ptr<const MeshSurface> from) : surface(std::move(from))
{
    for (const API_Coord3D& v : surface->vertices) extent.Add(v.x, v.y);
    const size_t count = surface->triangles.size();
    boxes.reserve(count);
    for (size_t t = 0; t < count; ++t) boxes.push_back(BoxOf(*surface, t));
    cells = BoxCells(boxes);
}

std::vector<UInt32> SurfaceCells::MeetingAny(const std::vector<PlanBox>& reaches) const
{
    // A box beyond the surface (or of NaN) meets no triangle: the test of
    // each box says so. A triangle met in several cells comes once.
    std::vector<UInt32> found;
    std::vector<char> taken(boxes.size(), 0);
    for (const PlanBox& box : reaches)
        cells.ForEachNear(box, [&](UInt32 t) {
            if (taken[t] || !box.Meets(boxes[t])) return;
            taken[t] = 1;
            found.push_back(t);
        });
    std::sort(found.begin(), found.end());
    return found;
}

std::vector<UInt32> ReachedByCells(const SurfaceCells* cells, size_t count,
                                   const std::vector<const GradedOperation*>& operations)
{
    if (cells == nullptr || cells->Surface().triangles.size() != count) {
        std::vector<UInt32> every(count);
        for (size_t t = 0; t < count; ++t) every[t] = UInt32(t);
        return every;
    }
    std::vector<PlanBox> reaches;
    reaches.reserve(operations.size());
    for (const GradedOperation* op : operations) reaches.push_back(op->reach);
    return cells->MeetingAny(reaches);
}

}  // namespace sim
