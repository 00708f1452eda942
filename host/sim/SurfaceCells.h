// A surface's triangles by cells over their plan boxes, so that work on what
// a body reaches visits the triangles there rather than the whole terrain.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "GradedSurface.h"
#include "PartBodies.h"
#include "Triangulation.h"

namespace sim {

// Square cells over a plan box, about count / 2 of them; a point beyond
// the box falls in the nearest cell.
struct CellGrid {
    double x0 = 0, y0 = 0, cell = 1;
    Int32 columns = 0, rows = 0;

    void Cover(const PlanBox& over, size_t count)
    {
        const double side = std::max(1.0, std::sqrt(double(count) / 2));
        x0 = over.x0, y0 = over.y0;
        cell = std::max({(over.x1 - over.x0) / side, (over.y1 - over.y0) / side, 1e-3});
        columns = Int32((over.x1 - over.x0) / cell) + 1;
        rows = Int32((over.y1 - over.y0) / cell) + 1;
    }
    Int32 Column(double x) const
    {
        const double c = std::floor((x - x0) / cell);
        return !(c >= 0) ? 0 : c > columns - 1 ? columns - 1 : Int32(c);
    }
    Int32 Row(double y) const
    {
        const double r = std::floor((y - y0) / cell);
        return !(r >= 0) ? 0 : r > rows - 1 ? rows - 1 : Int32(r);
    }
};

// Items filed by cells over their plan boxes, about two items a cell, so that
// a search visits the items near a box rather than all of them.
class BoxCells : private CellGrid {
public:
    BoxCells() = default;
    explicit BoxCells(const std::vector<PlanBox>& boxes);

    // Visits the items filed in every cell the box meets: an item spanning
    // several of them comes once for each. A box beyond the cells (or of NaN)
    // meets the nearest ones.
    template <class Visit>
    void ForEachNear(const PlanBox& box, Visit visit) const
    {
        if (columns == 0 || box.Empty()) return;
        const Int32 c0 = Column(box.x0), c1 = Column(box.x1), r0 = Row(box.y0), r1 = Row(box.y1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c) {
                const size_t at = size_t(r) * size_t(columns) + size_t(c);
                for (UInt32 k = start[at]; k < start[at + 1]; ++k) visit(items[k]);
            }
    }

private:
    std::vector<UInt32> start;  // per cell, into items; one more at the end
    std::vector<UInt32> items;
};

class SurfaceCells : private CellGrid {
public:
    // Without the index, a search is a pass over every triangle: cheaper
    // than building the index until many small boxes are asked.
    explicit SurfaceCells(std::shared_ptr<const MeshSurface> surface, bool indexed = true);

    bool Indexed() const { return indexed; }

    const MeshSurface& Surface() const { return *surface; }
    // The plan box of the surface's vertices.
    const PlanBox& Extent() const { return extent; }
    // A triangle's plan box: its corners in order added to an empty box.
    static PlanBox BoxOf(const MeshSurface& surface, size_t triangle);
    // The triangles whose box meets any of the boxes, ascending, each once.
    std::vector<UInt32> MeetingAny(const std::vector<PlanBox>& boxes) const;

private:
    // The same as a pass over every triangle, each vertex's side of the
    // boxes worked out once; Scanned gives the last pass's answer again for
    // the same boxes.
    std::vector<UInt32> Scanned(const std::vector<PlanBox>& boxes) const;
    std::vector<UInt32> Scan(const std::vector<PlanBox>& boxes) const;

    std::shared_ptr<const MeshSurface> surface;
    PlanBox extent;
    bool indexed = false;
    // The pass's last answer: a grading asks it for its box before it
    // grades, then for the triangles it takes, with the same reaches.
    mutable std::mutex scannedLock;
    mutable std::vector<PlanBox> scannedFor;
    mutable std::vector<UInt32> scanned;
    // A triangle whose box spans at most two columns and two rows is filed
    // once, in the cell of its box's low corner, and a search looks one
    // cell further down and left; a larger one in every cell it spans. The
    // boxes are not kept: a search works out those of the triangles it
    // visits, so a million points' index costs a word a triangle.
    std::vector<UInt32> start;  // per cell, into items; one more at the end
    std::vector<UInt32> items;
};

// The triangles (of count) whose box may meet an operation's reach, ascending:
// by the cells where there are some, else every one.
std::vector<UInt32> ReachedByCells(const SurfaceCells* cells, size_t count,
                                   const std::vector<const GradedOperation*>& operations);

}  // namespace sim
