/*
 * Checks the rings of converted shapes, works out their plan box, fills the dialog options and
 * thins the shapes by a minimum distance. The steps share one ShpShapeSet and leave their results
 * in it. CheckPolygonParts and ShapeBoundingBox must run before InitShpImportOptions, which copies
 * their counts and box into the options. FilterNearVertices and RemoveNearPoints read
 * options.minDistance, so they belong after the options are filled. RemoveNearPoints also reorders
 * the shapes: an index into entities taken before it no longer holds, while recordIndex travels
 * with its shape.
 */
#include "import/shapefile/ShapeData.h"

#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TQ_Poly.h"
#include "terrain/PolylineOffset.h"

// The field list is only pointed to, so clearing drops the pointer and leaves the list to its
// owner. A minDistance of 0 is below kMinThinning and so turns the thinning off.
void ShpImportOptions::Clear()
{
    existingObjects.Clear();
    compatibleObjects.Clear();
    fieldList = nullptr;
    objectIndex = 0;
    shapeCount = 0;
    importableCount = 0;
    toCorrectCount = 0;
    dataXMin = dataYMin = dataXMax = dataYMax = 0.0;
    limitedImport = false;
    areaXMin = areaYMin = areaXMax = areaYMax = 0.0;
    minDistance = 0.0;
    heightFromTable = false;
    heightColumn = -1;
    objectMode = 1;
    withContours = false;
    verticalThinning = false;
    offsetX = offsetY = 0.0;
}

void ShpShapeSet::ClearShapes()
{
    entities.Clear();
    options.Clear();
    meshCoords.Clear();
    constraints.Clear();
    // -1 stands for segments not built yet, as against 0 for built with none.
    constraintCount = -1;
    // The box is left inside out, its minimum above its maximum, so that the first point widened
    // into it sets all four sides.
    xMin = yMin = kShpEmptyBoxMin;
    xMax = yMax = kShpEmptyBoxMax;
    importableCount = degenerateCount = crossingCount = 0;
    thinnedPoints = thinnedVertices = thinnedPositions = 0;
}

namespace {

constexpr double kMinThinning = 0.001;
// Compared with the ring's area, so in squared units of the file.
constexpr double kMinRingArea = 0.001;
constexpr double kSameEnd = 1e-5;

bool IsPointShape(const SHPEntityData& shape)
{
    return shape.shapeType == kShpPoint || shape.shapeType == kShpPointZ;
}

bool IsPolygonShape(const SHPEntityData& shape)
{
    return shape.shapeType == kShpPolygon || shape.shapeType == kShpPolygonZ;
}

bool IsLineShape(const SHPEntityData& shape)
{
    return shape.shapeType == kShpPolyLine || shape.shapeType == kShpPolyLineZ;
}

// Both sides of an axis are tested without an else: in an empty box the first point has to become
// minimum and maximum at once.
void Widen(ShpShapeSet& data, double x, double y)
{
    if (x < data.xMin) data.xMin = x;
    if (x > data.xMax) data.xMax = x;
    if (y < data.yMin) data.yMin = y;
    if (y > data.yMax) data.yMax = y;
}

// The square of the distance; callers compare it with a squared limit and save the root.
double PlanDistance2(double ax, double ay, double bx, double by)
{
    const double dx = ax - bx;
    const double dy = ay - by;
    return dx * dx + dy * dy;
}

}  // namespace

// A ring can count as degenerate and as crossing at once, but the shape's state keeps only one
// mark, and degenerate wins whichever ring comes first. States are set here and not reset, so a
// shape keeps a mark it already had.
void CheckPolygonParts(ShpShapeSet& data)
{
    data.degenerateCount = 0;
    data.crossingCount = 0;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        SHPEntityData& shape = data.entities[i];
        if (!IsPolygonShape(shape)) continue;
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            TQ_Poly ring;
            ring.SetFromCoords3D(shape.parts[p].points, true);
            // The sign of the area is ignored, so the direction of a ring does not matter.
            if (std::fabs(ring.Area()) < kMinRingArea) {
                ++data.degenerateCount;
                shape.state = kShpDegenerate;
            }
            if (CheckOffsetPolygonCrossing(ring)) {
                ++data.crossingCount;
                // Marked for the correction the GIS import draws.
                if (shape.state != kShpDegenerate) shape.state = kShpToCorrect;
            }
        }
    }
    const UInt32 shapes = UInt32(data.entities.Count());
    // Rings are subtracted from shapes, and one shape may hold several such rings. With 1 shape
    // and 2 degenerate rings the unsigned difference would wrap to a huge number; the test gives 0
    // instead.
    data.importableCount = shapes >= data.degenerateCount ? shapes - data.degenerateCount : 0;
}

// Without any point to count, the box stays inside out, which a caller can tell by xMin > xMax.
void ShapeBoundingBox(ShpShapeSet& data, bool pointsAsShapes)
{
    data.xMin = data.yMin = kShpEmptyBoxMin;
    data.xMax = data.yMax = kShpEmptyBoxMax;
    for (Int32 i = 0; i < data.entities.Count(); ++i) {
        const SHPEntityData& shape = data.entities[i];
        if (pointsAsShapes && IsPointShape(shape)) {
            Widen(data, shape.x, shape.y);
            continue;
        }
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            const TQ_List<API_Coord3D>& points = shape.parts[p].points;
            for (Int32 k = 0; k < points.Count(); ++k) Widen(data, points[k].x, points[k].y);
        }
    }
}

void InitShpImportOptions(ShpShapeSet& data, TQ_List<DBFFieldData>* fields)
{
    ShpImportOptions& options = data.options;
    options.fieldList = fields;
    options.shapeCount = UInt32(data.entities.Count());
    options.importableCount = data.importableCount;
    options.toCorrectCount = data.crossingCount;
    // The import area starts as the whole data box, so switching on the limited import cuts
    // nothing until the area is changed.
    options.dataXMin = options.areaXMin = data.xMin;
    options.dataYMin = options.areaYMin = data.yMin;
    options.dataXMax = options.areaXMax = data.xMax;
    options.dataYMax = options.areaYMax = data.yMax;
    options.minDistance = 25.0;
}

// Each line part is thinned on its own, in plan only. With minDistance 25 and vertices at x = 0,
// 10, 30 and 40, the loop keeps 0 and 30; 40 is only 10 from 30 but is put back as the end, so one
// vertex is counted as thinned.
void FilterNearVertices(ShpShapeSet& data)
{
    data.thinnedVertices = 0;
    const double minDistance = data.options.minDistance;
    if (minDistance < kMinThinning) return;
    const Int32 shapes = data.entities.Count();
    ProgressWindow progress(1);
    progress.NextPhase(shapes);
    const double limit2 = minDistance * minDistance;
    for (Int32 i = 0; i < shapes; ++i) {
        progress.Set(i + 1);
        SHPEntityData& shape = data.entities[i];
        if (!IsLineShape(shape)) continue;
        for (Int32 p = 0; p < shape.parts.Count(); ++p) {
            TQ_List<API_Coord3D>& points = shape.parts[p].points;
            // An empty part has no last point to keep.
            if (points.Count() == 0) continue;
            TQ_List<API_Coord3D> kept;
            // Sized for the case that every vertex stays. Without the memory the part simply
            // remains unthinned.
            if (!kept.Resize(points.Count(), false)) continue;
            Int32 at = 0;
            double lastX = -1.79769313486231e308;
            double lastY = -1.79769313486231e308;
            for (Int32 k = 0; k < points.Count(); ++k) {
                const API_Coord3D& point = points[k];
                const double dx = point.x - lastX;
                const double dy = point.y - lastY;
                // The first point's distance overflows to infinity: it is kept.
                if (dx * dx + dy * dy > limit2) {
                    kept[at++] = point;
                    lastX = point.x;
                    lastY = point.y;
                }
            }
            const API_Coord3D& end = points[points.Count() - 1];
            // The last vertex stays even when it is too near, or the line would end short. The
            // comparison avoids adding it twice when the loop has just kept it; this also bounds
            // the count by the size of kept.
            if (PlanDistance2(end.x, end.y, lastX, lastY) > kSameEnd * kSameEnd) kept[at++] = end;
            kept.Resize(at, true);
            data.thinnedVertices += points.Count() - at;
            points = std::move(kept);
        }
    }
}

// Points are decided in order and measured only against those kept. With distance 25 and points at
// x = 0, 20 and 40, the second falls to the first, and the third stays because the dropped second
// no longer counts. minDistance must be above 0, as the cell size is divided by.
std::vector<char> NearPointsToKeep(const std::vector<API_Coord>& points, double minDistance)
{
    std::vector<char> keep(points.size(), 0);
    if (points.empty()) return keep;
    const double limit2 = minDistance * minDistance;
    // Cells a little wider than the distance: a point nearer than it lies in
    // the same or a neighbouring cell, whatever the rounding.
    const double cell = minDistance * (1.0 + 1e-6);
    // Far apart cells may share a key once a number needs more than 32 bits. That only adds
    // candidates, since the distance decides.
    auto key = [](Int64 cx, Int64 cy) { return (UInt64(cx) << 32) ^ UInt64(cy & 0xFFFFFFFF); };
    auto cellOf = [&](double v) {
        const double c = std::floor(v / cell);
        // Clamped before the cast, because converting a double beyond the integer's range is
        // undefined.
        return Int64(std::fmax(std::fmin(c, 1e15), -1e15));
    };
    std::unordered_map<UInt64, std::vector<Int32>> grid;
    grid.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const Int64 cx = cellOf(points[i].x);
        const Int64 cy = cellOf(points[i].y);
        bool near = false;
        for (Int64 gx = cx - 1; gx <= cx + 1 && !near; ++gx) {
            for (Int64 gy = cy - 1; gy <= cy + 1 && !near; ++gy) {
                const auto found = grid.find(key(gx, gy));
                if (found == grid.end()) continue;
                for (const Int32 j : found->second) {
                    if (PlanDistance2(points[i].x, points[i].y, points[size_t(j)].x,
                                      points[size_t(j)].y) < limit2) {
                        near = true;
                        break;
                    }
                }
            }
        }
        if (near) continue;
        keep[i] = 1;
        // Only kept points are filed, so a dropped point cannot push out a later one.
        grid[key(cx, cy)].push_back(Int32(i));
    }
    return keep;
}

// Point shapes are thinned in plan; their heights play no part. The step changes the order of
// entities even when no point is dropped.
void RemoveNearPoints(ShpShapeSet& data)
{
    data.thinnedPoints = 0;
    const double minDistance = data.options.minDistance;
    if (minDistance < kMinThinning) return;
    ProgressWindow progress(3);

    // The shapes end up in place: the others in their order, then the points
    // kept in theirs; the points dropped go last and are cut off. Shapes are
    // moved by their bytes, never copied.
    TQ_List<SHPEntityData>& entities = data.entities;
    const Int32 shapes = entities.Count();
    progress.NextPhase(shapes);
    std::vector<Int32> others;
    std::vector<Int32> pointShapes;
    for (Int32 i = 0; i < shapes; ++i) {
        progress.Set(i + 1);
        (IsPointShape(entities[i]) ? pointShapes : others).push_back(i);
    }

    const Int32 count = Int32(pointShapes.size());
    progress.NextPhase(count);
    std::vector<API_Coord> plan(static_cast<size_t>(count));
    for (Int32 i = 0; i < count; ++i) {
        const SHPEntityData& point = entities[pointShapes[size_t(i)]];
        plan[size_t(i)] = {point.x, point.y};
    }
    const std::vector<char> keep = NearPointsToKeep(plan, minDistance);

    progress.NextPhase(count);
    // order[k]: the shape that goes to place k.
    std::vector<Int32> order = std::move(others);
    order.reserve(size_t(shapes));
    for (Int32 i = 0; i < count; ++i) {
        progress.Set(i + 1);
        if (keep[size_t(i)]) order.push_back(pointShapes[size_t(i)]);
    }
    // At this moment order holds just the shapes that stay, so its size is the final count; the
    // dropped ones are appended after it.
    const Int32 kept = Int32(order.size());
    for (Int32 i = 0; i < count; ++i)
        if (!keep[size_t(i)]) order.push_back(pointShapes[size_t(i)]);
    // Each cycle of the permutation is walked once, a swap a step.
    std::vector<char> placed(size_t(shapes), 0);
    for (Int32 start = 0; start < shapes; ++start) {
        if (placed[size_t(start)]) continue;
        Int32 at = start;
        for (;;) {
            placed[size_t(at)] = 1;
            const Int32 from = order[size_t(at)];
            if (from == start) break;
            entities.SwapElements(at, from);
            at = from;
        }
    }
    data.thinnedPoints = shapes - kept;
    entities.Resize(kept, true);
}
