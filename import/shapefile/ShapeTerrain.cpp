/*
 * Turns converted shapes into survey point hotspots and constraint lines in the project.
 * CreateShapeTerrainElements drives the steps: positions are collected from the shapes, thinned in
 * 3D, shifted and clipped, then linked into segments, of which those crossing an earlier kept one
 * are dropped. The steps pass their results through meshCoords and constraints, and constraints
 * hold indices into meshCoords, so positions must not be moved or removed once segments are
 * linked. The order field carries the neighbourhood from before clipping to the linking, which is
 * why thinning renumbers it and clipping leaves it alone. Several steps use hash grids to compare
 * only nearby entries.
 */
#include "import/shapefile/ShapeTerrain.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "import/PointsThereAlready.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"

namespace {

// Also keeps the distance away from zero, by which MeshCoordsToKeep divides.
constexpr double kMinThinning = 0.001;
constexpr double kParallel = 1e-5;
// More columns than this would not make the grid any faster.
constexpr double kMaxCells = 1 << 30;

bool IsPointShape(const SHPEntityData& shape)
{
    return shape.shapeType == kShpPoint || shape.shapeType == kShpPointZ;
}

// Column in the upper half, row in the lower. The mask stops the sign bits of a negative row from
// spilling into the column: cell (0, -1) becomes 0x00000000FFFFFFFF. Keys are distinct as long as
// both numbers fit 32 bits.
UInt64 CellKey(Int64 cx, Int64 cy)
{
    return (UInt64(cx) << 32) ^ UInt64(cy & 0xFFFFFFFF);
}

// The first entry of each cell by its key, in one open-addressed table: a
// lookup reads one slot, where a node-based map reads a bucket and a node.
class CellHeads {
public:
    // The expected count only sets the first size; the table grows when more cells come.
    explicit CellHeads(size_t expected) { Rebuild(Capacity(expected)); }

    // The cell's head, or null for a cell without entries.
    Int32* Find(UInt64 key)
    {
        // Probes slot after slot until the key or an unused slot turns up. The search ends because
        // Take leaves at least half of the slots unused. The pointer holds only until the next
        // Take, which may rebuild the table.
        for (size_t at = Mix(key) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.head;
        }
    }
    // The cell's head, -1 when the cell is new.
    Int32& Take(UInt64 key)
    {
        // Growing comes before the search, so the slot returned is not moved by this call. With 16
        // slots, 8 cells fit; a Take after that doubles the table to 32. The reference returned is
        // good until the next Take.
        if (2 * (used + 1) > slots.size()) Rebuild(slots.size() * 2);
        size_t at = Mix(key) & mask;
        for (; slots[at].used; at = (at + 1) & mask)
            if (slots[at].key == key) return slots[at].head;
        slots[at] = Slot{key, -1, true};
        ++used;
        return slots[at].head;
    }

private:
    struct Slot {
        UInt64 key;
        Int32 head;
        // A flag of its own, since key 0 is a real key: that of cell (0, 0).
        bool used;
    };
    // A power of two, so that masking with size - 1 replaces a division, and at least twice the
    // expected count: 10 expected cells give 32 slots.
    static size_t Capacity(size_t expected)
    {
        size_t size = 16;
        while (size < 2 * expected) size *= 2;
        return size;
    }
    // The mask looks at the low bits only, while CellKey puts the column into the high ones.
    // Without mixing, cells of one row in different columns would all start at the same slot.
    static UInt64 Mix(UInt64 k)
    {
        k ^= k >> 31;
        k *= 0xBF58476D1CE4E5B9ULL;
        return k ^ (k >> 29);
    }
    void Rebuild(size_t size)
    {
        // The swap leaves the empty table in place and the former one in old. Entries must be
        // taken anew, since their slots depend on the mask. Doubling leaves room enough that these
        // calls do not rebuild again.
        std::vector<Slot> old(size, Slot{0, -1, false});
        old.swap(slots);
        mask = size - 1;
        used = 0;
        for (const Slot& slot : old)
            if (slot.used) Take(slot.key) = slot.head;
    }

    std::vector<Slot> slots;
    size_t mask = 0;
    size_t used = 0;
};

// Scales an offset of 0 to width onto cell numbers. For a width of 100 and a distance of 30 there
// are 3 cells of 33.3 each: offset 50 gives 1.5 and so cell 1, and offset 100 falls into an extra
// cell 3. The negated comparisons send NaN to cell 0 as well as zero.
Int32 CellNumber(double offset, double cells, double width)
{
    if (!(width > 0.0)) return 0;
    const double c = std::floor(offset * cells / width);
    if (!(c > 0.0)) return 0;
    return Int32(std::min(c, kMaxCells));
}

// The cell of a plan position at the tolerance's scale, by its numbers' bits:
// a far coordinate has more cells than an integer holds.
UInt64 PositionKey(double cx, double cy)
{
    // Different cells may end up with the same key, so whoever looks up a key must still compare
    // the coordinates.
    return std::bit_cast<UInt64>(cx) * 0x9E3779B97F4A7C15ULL ^ std::bit_cast<UInt64>(cy);
}

ShapeSegment SegmentOf(const ShpShapeSet& data, const SHPConstraintData& entry)
{
    const SHPMeshCoord& a = data.meshCoords[entry.from];
    const SHPMeshCoord& b = data.meshCoords[entry.to];
    return {a.x, a.y, b.x, b.y};
}

}  // namespace

// Works in two passes, first counting, then filling, so the list grows once. Both passes must skip
// the same shapes, or the filling would not match the size. Positions are added behind those
// already there. A point shape followed by a line with parts of 3 and 2 vertices gives 6 positions
// with partIndex 0, 0, 0, 0, 1, 1.
void CollectShapeMeshCoords(ShpShapeSet& data)
{
    Int32 count = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        const SHPEntityData& shape = data.entities[i];
        // The mark comes from CheckPolygonParts, which has to run before. Shapes marked for
        // correction are still collected.
        if (shape.state == kShpDegenerate) continue;
        if (IsPointShape(shape)) {
            ++count;
            continue;
        }
        for (Int32 p = 0; p < shape.parts.Count(); ++p) count += shape.parts[p].points.Count();
    }
    TQ_List<SHPMeshCoord>& coords = data.meshCoords;
    Int32 at = coords.Count();
    if (!coords.Resize(at + count, true)) return;
    auto append = [&](double x, double y, double z, Int32 shape, Int32 part) {
        SHPMeshCoord& coord = coords[at++];
        coord.x = x;
        coord.y = y;
        coord.z = z;
        coord.shapeIndex = shape;
        coord.partIndex = part;
        // The index was already advanced above, hence the minus 1.
        coord.order = at - 1;
    };
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        const SHPEntityData& shape = data.entities[i];
        if (shape.state == kShpDegenerate) continue;
        if (IsPointShape(shape)) {
            append(shape.x, shape.y, shape.z, i, 0);
            continue;
        }
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            const TQ_List<API_Coord3D>& points = shape.parts[p].points;
            for (Int32 k = 0; k < points.Count(); ++k)
                append(points[k].x, points[k].y, points[k].z, i, p);
        }
    }
}

// A position that stays removes the later ones nearer than minDistance in space; one already
// removed removes nothing. Two positions one above the other with heights 0 and 30 both stay at a
// distance of 25. minDistance must be above 0. The cell numbers are written into coords on the
// way.
std::vector<char> MeshCoordsToKeep(TQ_List<SHPMeshCoord>& coords, double minDistance)
{
    const Int32 n = coords.Count();
    std::vector<char> keep(size_t(n), 1);
    if (n == 0) return keep;
    double xMin = coords[0].x, xMax = coords[0].x, yMin = coords[0].y, yMax = coords[0].y;
    for (Int32 i = 1; i < n; ++i) {
        xMin = std::min(xMin, coords[i].x);
        xMax = std::max(xMax, coords[i].x);
        yMin = std::min(yMin, coords[i].y);
        yMax = std::max(yMax, coords[i].y);
    }
    const double width = std::fabs(xMax - xMin);
    const double height = std::fabs(yMax - yMin);
    // Rounding the number of cells down makes each cell wider, not narrower, than minDistance. An
    // extent smaller than minDistance gives 0 cells, and CellNumber then puts everything into cell
    // 0.
    const double nx = std::min(std::floor(width / minDistance), kMaxCells);
    const double ny = std::min(std::floor(height / minDistance), kMaxCells);

    // Each cell is at least minDistance wide, so a position nearer than that
    // lies in the same or a neighbouring cell.
    std::unordered_map<UInt64, std::vector<Int32>> grid;
    grid.reserve(size_t(n));
    for (Int32 i = 0; i < n; ++i) {
        SHPMeshCoord& c = coords[i];
        c.cellX = CellNumber(c.x - xMin, nx, width);
        c.cellY = CellNumber(c.y - yMin, ny, height);
        grid[CellKey(c.cellX, c.cellY)].push_back(i);
    }
    const double limit2 = minDistance * minDistance;
    for (Int32 i = 0; i < n; ++i) {
        if (!keep[size_t(i)]) continue;
        const SHPMeshCoord& a = coords[i];
        for (Int64 gx = Int64(a.cellX) - 1; gx <= Int64(a.cellX) + 1; ++gx) {
            for (Int64 gy = Int64(a.cellY) - 1; gy <= Int64(a.cellY) + 1; ++gy) {
                const auto found = grid.find(CellKey(gx, gy));
                if (found == grid.end()) continue;
                for (const Int32 j : found->second) {
                    // Earlier positions have had their turn already, so looking only ahead tries
                    // each pair once.
                    if (j <= i || !keep[size_t(j)]) continue;
                    const SHPMeshCoord& b = coords[j];
                    // The grid is flat but the distance counts the height. That is enough, since a
                    // distance in space is at least the distance in plan.
                    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
                    if (dx * dx + dy * dy + dz * dz < limit2) keep[size_t(j)] = 0;
                }
            }
        }
    }
    return keep;
}

// Has to run before clipping, because it renumbers order and would hide the gaps that clipping
// leaves.
void ThinShapeMeshCoords(ShpShapeSet& data)
{
    data.thinnedPositions = 0;
    const double minDistance = data.options.minDistance;
    // Written as a negated comparison so that a NaN distance also skips the thinning.
    if (!data.options.verticalThinning || !(minDistance >= kMinThinning)) return;
    const std::vector<char> keep = MeshCoordsToKeep(data.meshCoords, minDistance);
    Int32 at = 0;
    for (Int32 i = 0; i < data.meshCoords.Count(); ++i)
        if (keep[size_t(i)]) {
            // Compacts in place; at does not pass i, so no unread position is overwritten. If the
            // middle one of three positions of a line goes, the third moves to place 1 with order
            // 1, and the line later runs straight from the first to the third.
            data.meshCoords[at] = data.meshCoords[i];
            // Thinned positions leave no gap in a chain.
            data.meshCoords[at].order = at;
            ++at;
        }
    data.thinnedPositions = data.meshCoords.Count() - at;
    data.meshCoords.Resize(at, true);
}

// The area is given in the coordinates before the shift, so its borders are shifted too: with
// areaXMin 1000 and offsetX 900 positions count from x = 100.
void ShiftAndClipMeshCoords(ShpShapeSet& data)
{
    const ShpImportOptions& options = data.options;
    TQ_List<SHPMeshCoord>& coords = data.meshCoords;
    const bool shift =
        std::fabs(options.offsetX) >= kCoincide || std::fabs(options.offsetY) >= kCoincide;
    if (shift) {
        for (Int32 i = 0; i < coords.Count(); ++i) {
            coords[i].x -= options.offsetX;
            coords[i].y -= options.offsetY;
        }
    }
    if (!options.limitedImport) return;
    // Widened by the tolerance so that positions on the border stay. This also covers an offset
    // too small to be applied above, which is still subtracted here.
    const double x0 = options.areaXMin - options.offsetX - kCoincide;
    const double x1 = options.areaXMax - options.offsetX + kCoincide;
    const double y0 = options.areaYMin - options.offsetY - kCoincide;
    const double y1 = options.areaYMax - options.offsetY + kCoincide;
    Int32 at = 0;
    for (Int32 i = 0; i < coords.Count(); ++i) {
        const SHPMeshCoord& c = coords[i];
        // order goes along unchanged, so a removed position leaves a gap that LinkShapeSegments
        // recognises. A segment that leaves the area is therefore left out whole, not cut at the
        // border.
        if (x0 <= c.x && c.x <= x1 && y0 <= c.y && c.y <= y1) coords[at++] = c;
    }
    coords.Resize(at, true);
}

// Segments with a common end do not cross, or every chain would lose its second segment. An end
// that lies on the inside of the other segment does count. For a from (0,0) to (10,0) and b from
// (4,-2) to (4,2), d is 40, u is 0.5 along b, t is 0.4 along a, and the point is (4,0).
bool ShapeSegmentsCross(const ShapeSegment& a, const ShapeSegment& b, API_Coord& point)
{
    // Without a crossing the caller gets the origin, not a leftover value.
    point = {0.0, 0.0};
    auto same = [](double x1, double y1, double x2, double y2) {
        return std::fabs(x1 - x2) <= kCoincide && std::fabs(y1 - y2) <= kCoincide;
    };
    if (same(a.x1, a.y1, b.x1, b.y1) || same(a.x1, a.y1, b.x2, b.y2) ||
        same(a.x2, a.y2, b.x1, b.y1) || same(a.x2, a.y2, b.x2, b.y2))
        return false;
    const double adx = a.x2 - a.x1, ady = a.y2 - a.y1;
    const double bdx = b.x2 - b.x1, bdy = b.y2 - b.y1;
    const double d = bdy * adx - bdx * ady;
    // Near zero for parallel segments, and also when one has no length. Segments lying on top of
    // each other thus count as not crossing.
    if (std::fabs(d) < kParallel) return false;
    const double u = ((a.y1 - b.y1) * adx + (b.x1 - a.x1) * ady) / d;
    // t is taken from x unless a is nearly vertical, where that would divide by almost zero.
    const double t =
        std::fabs(adx) < kParallel ? (u * bdy + b.y1 - a.y1) / ady : (u * bdx + b.x1 - a.x1) / adx;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) return false;
    point = {a.x1 + t * adx, a.y1 + t * ady};
    return true;
}

// The order of the input decides: if segment 1 crosses 0, and 2 crosses only 1, then 1 goes and 2
// stays.
std::vector<char> SegmentsToKeep(const std::vector<ShapeSegment>& segments)
{
    const size_t n = segments.size();
    std::vector<char> keep(n, 1);
    if (n < 2) return keep;

    // A segment is dropped only by an earlier segment that stays, so the
    // segments are decided in order against a grid of those kept so far.
    double xMin = 1e308, yMin = 1e308, xMax = -1e308, yMax = -1e308, extent = 0.0;
    for (const ShapeSegment& s : segments) {
        xMin = std::min({xMin, s.x1, s.x2});
        xMax = std::max({xMax, s.x1, s.x2});
        yMin = std::min({yMin, s.y1, s.y2});
        yMax = std::max({yMax, s.y1, s.y2});
        extent += std::max(std::fabs(s.x2 - s.x1), std::fabs(s.y2 - s.y1));
    }
    // The average segment extent, but at least 1/4096 of the box on each axis, which bounds the
    // number of columns and rows. If all segments lie in one point, this is 0 and the size becomes
    // 1.
    double cell = std::max({extent / double(n), (xMax - xMin) / 4096.0, (yMax - yMin) / 4096.0});
    if (!(cell > 0.0) || !std::isfinite(cell)) cell = 1.0;
    auto cellOf = [&](double v, double origin) {
        const double c = std::floor((v - origin) / cell);
        // The clamp keeps the cast to an integer within range.
        return Int64(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 8192.0));
    };
    // A segment whose box covers more cells than this is filed in the list
    // every query scans, and its own query scans every kept segment, so one
    // long oblique segment costs neither a cell per grid cell nor a lookup.
    constexpr Int64 kMostSegmentCells = 64;
    // A cell's segments are a chain through entries, newest first: no
    // allocation per cell.
    struct Entry {
        Int32 segment;
        Int32 next;
    };
    CellHeads heads(4 * n);
    std::vector<Entry> entries;
    entries.reserve(n);
    std::vector<Int32> wide;
    std::vector<Int32> kept;
    // Remembers for which query a segment was last tried. Since stamp is raised before each query,
    // the starting 0 means not tried, and nothing has to be reset in between.
    std::vector<UInt32> seen(n, 0);
    UInt32 stamp = 0;
    for (size_t j = 0; j < n; ++j) {
        const ShapeSegment& b = segments[j];
        const double bx0 = std::min(b.x1, b.x2), bx1 = std::max(b.x1, b.x2);
        const double by0 = std::min(b.y1, b.y2), by1 = std::max(b.y1, b.y2);
        const Int64 cx0 = cellOf(bx0, xMin), cx1 = cellOf(bx1, xMin);
        const Int64 cy0 = cellOf(by0, yMin), cy1 = cellOf(by1, yMin);
        // A box of 8 by 8 cells, 64 in all, still goes into the grid; 5 by 13, or 65, is wide.
        const bool isWide = (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMostSegmentCells;
        ++stamp;
        // Whether the kept segment i keeps b out; each is tried once.
        auto crosses = [&](Int32 i) {
            if (seen[size_t(i)] == stamp) return false;
            seen[size_t(i)] = stamp;
            const ShapeSegment& a = segments[size_t(i)];
            // A cheap test of the boxes before the exact one. Boxes that merely touch go on to it,
            // since touching can be a crossing.
            if (std::max(a.x1, a.x2) < bx0 || std::min(a.x1, a.x2) > bx1 ||
                std::max(a.y1, a.y2) < by0 || std::min(a.y1, a.y2) > by1)
                return false;
            API_Coord point;
            return ShapeSegmentsCross(a, b, point);
        };
        bool crossed = false;
        if (isWide) {
            crossed = std::any_of(kept.begin(), kept.end(), crosses);
        } else {
            crossed = std::any_of(wide.begin(), wide.end(), crosses);
            // The cells of the segment's own box suffice, without neighbours: boxes that overlap
            // share at least one cell.
            for (Int64 gx = cx0; gx <= cx1 && !crossed; ++gx) {
                for (Int64 gy = cy0; gy <= cy1 && !crossed; ++gy) {
                    const Int32* head = heads.Find(CellKey(gx, gy));
                    if (head == nullptr) continue;
                    for (Int32 e = *head; e >= 0 && !crossed; e = entries[size_t(e)].next)
                        crossed = crosses(entries[size_t(e)].segment);
                }
            }
        }
        if (crossed) {
            keep[j] = 0;
            continue;
        }
        // Filed only now that it stays, so a dropped segment cannot keep out a later one.
        kept.push_back(Int32(j));
        if (isWide) {
            wide.push_back(Int32(j));
            continue;
        }
        for (Int64 gx = cx0; gx <= cx1; ++gx)
            for (Int64 gy = cy0; gy <= cy1; ++gy) {
                // A new cell hands out -1, which becomes the end of the chain. The reference is
                // used up before the next Take can move the slots.
                Int32& head = heads.Take(CellKey(gx, gy));
                entries.push_back({Int32(j), head});
                head = Int32(entries.size() - 1);
            }
    }
    return keep;
}

// Without contours constraintCount stays as it was, and a value of -1 makes the later steps do
// nothing. No segment is added to close a ring: it ends closed only if its last vertex repeats the
// first.
void LinkShapeSegments(ShpShapeSet& data)
{
    if (!data.options.withContours || data.meshCoords.Count() == 0) return;
    data.constraintCount = 0;
    const TQ_List<SHPMeshCoord>& coords = data.meshCoords;
    // One entry per position is more than enough, as n positions have n - 1 neighbouring pairs.
    if (!data.constraints.Resize(coords.Count(), false)) {
        data.constraints.Clear();
        return;
    }
    // Neighbours of one part of one shape, and neighbours before clipping:
    // no chain jumps from a part to the next or across the area's border.
    Int32 at = 0;
    // After clipping to orders 0, 1, 4, 5 within one part, segments 0-1 and 2-3 are made, but none
    // from place 1 to 2. The indices stored are places in meshCoords, not values of order.
    for (Int32 k = 1; k < coords.Count(); ++k) {
        const SHPMeshCoord& a = coords[k - 1];
        const SHPMeshCoord& b = coords[k];
        if (a.shapeIndex != b.shapeIndex || a.partIndex != b.partIndex || b.order != a.order + 1)
            continue;
        data.constraints[at++] = SHPConstraintData{k - 1, k, true};
    }
    data.constraints.Resize(at, true);
    data.constraintCount = at;
}

// Of two crossing segments the one earlier in the list stays, so the order of the shapes decides.
void RemoveCrossingSegments(ShpShapeSet& data)
{
    if (data.constraintCount < 1) return;
    std::vector<ShapeSegment> segments(size_t(data.constraintCount));
    for (Int32 k = 0; k < data.constraintCount; ++k)
        segments[size_t(k)] = SegmentOf(data, data.constraints[k]);
    const std::vector<char> keep = SegmentsToKeep(segments);
    Int32 at = 0;
    for (Int32 k = 0; k < data.constraintCount; ++k)
        if (keep[size_t(k)]) data.constraints[at++] = data.constraints[k];
    data.constraints.Resize(at, true);
    data.constraintCount = at;
}

void BuildShapeConstraints(ShpShapeSet& data)
{
    LinkShapeSegments(data);
    RemoveCrossingSegments(data);
}

// Gives for each position the index of the first one it coincides with, or its own index. Only
// plan positions are compared. With positions at 0, 0.8 and 1.6 tolerances, the second maps to the
// first, but the third stands alone: it is too far from the first, and the second was not filed.
std::vector<Int32> FirstAtSamePosition(const TQ_List<SHPMeshCoord>& coords)
{
    const Int32 n = coords.Count();
    std::vector<Int32> first(static_cast<size_t>(n));
    // Cells as wide as the tolerance: a position that coincides with another
    // lies in its cell or a neighbouring one. Only first positions are filed.
    constexpr double kCell = 2.0 * kCoincide;
    struct Entry {
        Int32 coord;
        Int32 next;
    };
    CellHeads heads(static_cast<size_t>(n));
    std::vector<Entry> entries;
    entries.reserve(size_t(n));
    for (Int32 i = 0; i < n; ++i) {
        const SHPMeshCoord& c = coords[i];
        const double qx = std::floor(c.x / kCell), qy = std::floor(c.y / kCell);
        first[size_t(i)] = i;
        bool found = false;
        for (int gx = -1; gx <= 1 && !found; ++gx) {
            for (int gy = -1; gy <= 1 && !found; ++gy) {
                const Int32* head = heads.Find(PositionKey(qx + gx, qy + gy));
                for (Int32 e = head != nullptr ? *head : -1; e >= 0 && !found;
                     e = entries[size_t(e)].next) {
                    const SHPMeshCoord& o = coords[entries[size_t(e)].coord];
                    if (std::fabs(o.x - c.x) <= kCoincide && std::fabs(o.y - c.y) <= kCoincide) {
                        first[size_t(i)] = entries[size_t(e)].coord;
                        found = true;
                    }
                }
            }
        }
        if (found) continue;
        Int32& head = heads.Take(PositionKey(qx, qy));
        entries.push_back({i, head});
        head = Int32(entries.size() - 1);
    }
    return first;
}

// The shapes themselves are not changed. On an error the elements made so far are not removed here
// and false is returned. The two counts are written once the points are done, even after an error
// there, but are left untouched when the defaults cannot be read.
bool CreateShapeTerrainElements(ShpShapeSet& data, const SurveyPointsThere* there,
                                Int32* pointsMade, Int32* pointsThereAlready)
{
    Int32 pointsCounted = 0, thereAlready = 0;
    // CollectShapeMeshCoords appends, so the results of an earlier run must go first.
    data.meshCoords.Clear();
    data.constraints.Clear();
    data.constraintCount = -1;
    CollectShapeMeshCoords(data);
    ThinShapeMeshCoords(data);
    ShiftAndClipMeshCoords(data);
    BuildShapeConstraints(data);

    API_Element hotspot;
    API_Element line;
    if (!StoryHotspotLineDefaults(hotspot, line)) return false;
    hotspot.header.layer = data.pointSettings.layer;
    hotspot.hotspot.pen = data.pointSettings.pen;
    hotspot.hotspot.height = 0.0;
    line.header.layer = data.constraintLayer;
    line.line.pen = data.constraintPen;
    line.line.lineType = data.constraintLineType;

    // Shapes that share a vertex give it once: one survey point a position,
    // and a constraint line between two positions once.
    const std::vector<Int32> first = FirstAtSamePosition(data.meshCoords);

    gOwnElementCreation = true;
    Int32 created = 0;
    bool success = true;
    ProgressWindow progress(2);
    progress.NextPhase(TQ_StrDialogTitles, TQ_DialogTitlePleaseWait, data.meshCoords.Count());
    ElementTag tag;
    for (Int32 i = 0; i < data.meshCoords.Count() && success; ++i) {
        progress.Set(i + 1);
        // A repeated position gets no point of its own, and its height is not used; the height of
        // the first one stands.
        if (first[size_t(i)] != i) continue;
        const SHPMeshCoord& c = data.meshCoords[i];
        API_Element element = hotspot;
        element.hotspot.position = {c.x, c.y};
        if (CreateElementAndSelect(&element, nullptr, false) != NoError) {
            success = false;
            break;
        }
        ++created;
        ++pointsCounted;
        // Only counted: the point is made even where there already holds one.
        if (there != nullptr && there->Holds(c.x, c.y)) ++thereAlready;
        if (c.z < gShapeHeight) gShapeHeight = c.z;
        RegisterCreatedElement(element);
        tag.Clear();
        tag.number = data.pointSettings.counter;
        // The hotspot itself has height 0; the terrain height is kept in its tag.
        tag.value = c.z;
        tag.joinNumber = false;
        success = tag.Write(TagKind::TerrainPoint, element);
    }
    if (pointsMade != nullptr) *pointsMade = pointsCounted;
    if (pointsThereAlready != nullptr) *pointsThereAlready = thereAlready;
    // Turns the -1 of segments not built into 0, which would otherwise become a huge size in
    // reserve.
    const Int32 segments = std::max<Int32>(data.constraintCount, 0);
    if (success) progress.NextPhase(TQ_StrDialogTitles, TQ_DialogTitlePleaseWait, segments);
    std::unordered_set<UInt64> made;
    made.reserve(size_t(segments));
    for (Int32 k = 0; k < segments && success; ++k) {
        progress.Set(k + 1);
        const SHPConstraintData& entry = data.constraints[k];
        // Positions without a point are replaced by the first one there, so that a line ends
        // exactly on a survey point.
        const Int32 from = first[size_t(entry.from)], to = first[size_t(entry.to)];
        // Leaves out lines whose ends coincide and lines made before. The smaller index goes into
        // the upper half of the key, so 3 to 7 and 7 to 3 count as the same line.
        if (from == to ||
            !made.insert(UInt64(UInt32(std::min(from, to))) << 32 | UInt32(std::max(from, to)))
                 .second)
            continue;
        API_Element element = line;
        element.line.begin = {data.meshCoords[from].x, data.meshCoords[from].y};
        element.line.end = {data.meshCoords[to].x, data.meshCoords[to].y};
        if (CreateElementAndSelect(&element, nullptr, false) != NoError) {
            success = false;
            break;
        }
        ++created;
        RegisterCreatedElement(element);
        tag.Clear();
        success = tag.Write(TagKind::ConstraintLine, element);
    }
    // The flag is taken back here only when nothing was created; after even one element it stays
    // set.
    if (created == 0) gOwnElementCreation = false;
    return success;
}
