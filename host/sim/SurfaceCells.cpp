#include "SurfaceCells.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// The share of the triangles (one in so many) above which the cells a
// search visits hold so many that a pass over all of them is faster.
constexpr size_t kScanShare = 8;

}  // namespace

PlanBox SurfaceCells::BoxOf(const MeshSurface& surface, size_t triangle)
{
    PlanBox box;
    if (surface.layer) {
        for (const Int32 v : surface.Triangle(triangle)) {
            const API_Coord3D c = surface.Vertex(size_t(v));
            box.Add(c.x, c.y);
        }
        return box;
    }
    for (const Int32 v : surface.triangles[triangle])
        box.Add(surface.vertices[size_t(v)].x, surface.vertices[size_t(v)].y);
    return box;
}

BoxCells::BoxCells(const std::vector<PlanBox>& boxes)
{
    if (boxes.empty()) return;
    PlanBox over;
    for (const PlanBox& b : boxes) over.Add(b.x0, b.y0), over.Add(b.x1, b.y1);
    Cover(over, boxes.size());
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

SurfaceCells::SurfaceCells(std::shared_ptr<const MeshSurface> from, bool index)
    : surface(std::move(from)), indexed(index)
{
    for (const API_Coord3D& v : surface->vertices) extent.Add(v.x, v.y);
    const size_t count = surface->triangles.size();
    if (!indexed || count == 0 || extent.Empty()) return;
    Cover(extent, count);
    const size_t cells = size_t(columns) * size_t(rows);
    // Per triangle, the cell it is filed in, or kLarge for one filed in
    // every cell it spans.
    constexpr UInt32 kLarge = ~UInt32(0);
    std::vector<UInt32> filed(count);
    std::vector<UInt32> counts(cells + 1, 0);
    // Each vertex's column and row, worked out once: the columns and rows
    // are monotone in x and y, so a triangle's box spans from its corners'
    // least to their greatest, read from a list a sixth the vertices' size.
    std::vector<std::array<Int32, 2>> places(surface->vertices.size());
    for (size_t v = 0; v < places.size(); ++v)
        places[v] = {Column(surface->vertices[v].x), Row(surface->vertices[v].y)};
    const auto span = [&](size_t t, Int32* c0, Int32* c1, Int32* r0, Int32* r1) {
        const auto& corners = surface->triangles[t];
        const auto& a = places[size_t(corners[0])];
        const auto& b = places[size_t(corners[1])];
        const auto& c = places[size_t(corners[2])];
        *c0 = std::min({a[0], b[0], c[0]}), *c1 = std::max({a[0], b[0], c[0]});
        *r0 = std::min({a[1], b[1], c[1]}), *r1 = std::max({a[1], b[1], c[1]});
    };
    for (size_t t = 0; t < count; ++t) {
        // The vertices lie in input order, which the triangles jump about in.
        if (t + 32 < count)
            for (const Int32 v : surface->triangles[t + 32]) __builtin_prefetch(&places[size_t(v)]);
        Int32 c0, c1, r0, r1;
        span(t, &c0, &c1, &r0, &r1);
        if (c1 - c0 <= 1 && r1 - r0 <= 1) {
            filed[t] = UInt32(size_t(r0) * size_t(columns) + size_t(c0));
            ++counts[filed[t]];
        } else {
            filed[t] = kLarge;
            for (Int32 r = r0; r <= r1; ++r)
                for (Int32 c = c0; c <= c1; ++c) ++counts[size_t(r) * size_t(columns) + size_t(c)];
        }
    }
    start.assign(cells + 1, 0);
    for (size_t i = 1; i <= cells; ++i) start[i] = start[i - 1] + counts[i - 1];
    items.assign(start.back(), 0);
    std::vector<UInt32>& fill = counts;
    std::copy(start.begin(), start.end() - 1, fill.begin());
    for (size_t t = 0; t < count; ++t) {
        if (filed[t] != kLarge) {
            items[fill[filed[t]]++] = UInt32(t);
            continue;
        }
        Int32 c0, c1, r0, r1;
        span(t, &c0, &c1, &r0, &r1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c)
                items[fill[size_t(r) * size_t(columns) + size_t(c)]++] = UInt32(t);
    }
}

std::vector<UInt32> SurfaceCells::MeetingAny(const std::vector<PlanBox>& reaches) const
{
    // A box beyond the surface (or of NaN) meets no triangle: the test of
    // each box says so. The columns and rows are monotone in x and y, so a
    // triangle filed by its low corner that meets the box lies at most one
    // cell below and left of the box's own.
    std::vector<UInt32> found;
    if (!indexed) return Scanned(reaches);
    if (columns == 0) return found;
    // Boxes whose cells hold many of the triangles are found faster by a
    // pass over all of them, which needs no sort and reads each corner's
    // place from a byte a vertex.
    size_t filed = 0;
    for (const PlanBox& box : reaches) {
        if (box.Empty()) continue;
        const Int32 c0 = std::max(Column(box.x0) - 1, 0), c1 = Column(box.x1);
        const Int32 r0 = std::max(Row(box.y0) - 1, 0), r1 = Row(box.y1);
        for (Int32 r = r0; r <= r1; ++r)
            filed += start[size_t(r) * size_t(columns) + size_t(c1) + 1] -
                     start[size_t(r) * size_t(columns) + size_t(c0)];
    }
    if (filed > items.size() / kScanShare) return Scanned(reaches);
    for (const PlanBox& box : reaches) {
        if (box.Empty()) continue;
        const Int32 c0 = std::max(Column(box.x0) - 1, 0), c1 = Column(box.x1);
        const Int32 r0 = std::max(Row(box.y0) - 1, 0), r1 = Row(box.y1);
        for (Int32 r = r0; r <= r1; ++r)
            for (Int32 c = c0; c <= c1; ++c) {
                const size_t at = size_t(r) * size_t(columns) + size_t(c);
                for (UInt32 k = start[at]; k < start[at + 1]; ++k)
                    if (box.Meets(BoxOf(*surface, items[k]))) found.push_back(items[k]);
            }
    }
    // A large triangle, or one several boxes meet, comes once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

std::vector<UInt32> SurfaceCells::Scanned(const std::vector<PlanBox>& reaches) const
{
    const auto same = [&] {
        return scannedFor.size() == reaches.size() &&
               std::equal(reaches.begin(), reaches.end(), scannedFor.begin(),
                          [](const PlanBox& a, const PlanBox& b) {
                              return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
                          });
    };
    {
        const std::lock_guard<std::mutex> lock(scannedLock);
        if (same()) return scanned;
    }
    std::vector<UInt32> found = Scan(reaches);
    const std::lock_guard<std::mutex> lock(scannedLock);
    scannedFor = reaches, scanned = found;
    return found;
}

std::vector<UInt32> SurfaceCells::Scan(const std::vector<PlanBox>& reaches) const
{
    std::vector<UInt32> found;
    std::vector<PlanBox> boxes;
    for (const PlanBox& box : reaches)
        if (!box.Empty()) boxes.push_back(box);
    if (boxes.empty()) return found;
    // Per vertex, the sides of each box it lies beyond, four bits a box: a
    // triangle whose corners all lie beyond one side of a box misses it,
    // and meets it where they do not. Beyond seven boxes, of the box of
    // them all, and the triangles that meet it are tested box by box. A
    // corner of NaN leaves the triangle to the test of its box.
    constexpr size_t kCoded = 7;
    constexpr UInt32 kNaN = UInt32(1) << 31;
    const bool coded = boxes.size() <= kCoded;
    std::vector<PlanBox> sides = boxes;
    if (!coded) {
        PlanBox over;
        for (const PlanBox& box : boxes) over.Add(box.x0, box.y0), over.Add(box.x1, box.y1);
        sides = {over};
    }
    const auto& vertices = surface->vertices;
    std::vector<UInt32> beyond(vertices.size());
    for (size_t v = 0; v < vertices.size(); ++v) {
        const double x = vertices[v].x, y = vertices[v].y;
        if (std::isnan(x) || std::isnan(y)) {
            beyond[v] = kNaN;
            continue;
        }
        UInt32 bits = 0;
        for (size_t b = 0; b < sides.size(); ++b) {
            const PlanBox& box = sides[b];
            bits |= UInt32((x < box.x0 ? 1 : 0) | (x > box.x1 ? 2 : 0) | (y < box.y0 ? 4 : 0) |
                           (y > box.y1 ? 8 : 0))
                    << (4 * b);
        }
        beyond[v] = bits;
    }
    const auto& triangles = surface->triangles;
    for (size_t t = 0; t < triangles.size(); ++t) {
        const auto& c = triangles[t];
        const UInt32 a = beyond[size_t(c[0])], b = beyond[size_t(c[1])], d = beyond[size_t(c[2])];
        const UInt32 all = a & b & d;
        bool meets = false;
        for (size_t k = 0; k < sides.size() && !meets; ++k) meets = ((all >> (4 * k)) & 15u) == 0;
        if (!meets) continue;
        if (!coded || ((a | b | d) & kNaN) != 0) {
            const PlanBox box = BoxOf(*surface, t);
            meets = std::any_of(boxes.begin(), boxes.end(),
                                [&](const PlanBox& reach) { return reach.Meets(box); });
        }
        if (meets) found.push_back(UInt32(t));
    }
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
