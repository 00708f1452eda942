// A mesh with its cut and fill links applied: the graded surface. Heights
// follow the links pointwise in link order ('SSUU' min with the operator's
// cut surface, 'SADD' max with its fill surface). The display surface is the
// ground's triangulation refined until it follows that height; the volume is
// the height integrated over the ground's own triangles.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "PartBodies.h"
#include "Triangulation.h"

namespace sim {

class SurfaceCells;

struct GradedOperation {
    std::shared_ptr<const PartBody> body;
    bool cut = true;  // 'SSUU'; else 'SADD'
    PlanBox reach;    // where it can change the surface
    UInt64 identity = 0;
};

// Sets each operation's reach for surfaces between low and high.
void SetReaches(std::vector<GradedOperation>& operations, double low, double high);

// The graded height at (x, y) over ground height z, all absolute.
double GradedHeight(const std::vector<const GradedOperation*>& operations, double x, double y,
                    double z);

// What a display surface changed of its ground, so that what is read of it
// elsewhere is the ground's own.
struct GradedChanges {
    // The ground triangles whose pieces come after the ground's others
    // (which keep their order), ascending.
    std::vector<UInt32> replaced;
    // The ground vertices whose height changed, ascending.
    std::vector<Int32> moved;
};

// The display surface: a triangulation of the graded height. The ground's
// triangles no link reaches or changes stay as they are; the others are
// split along the lines where a body bends or steps and then wherever a
// triangle strays from the graded height by more than 5 mm at its samples.
// Heights above base, as the ground's. With the ground's cells, only the
// triangles the links reach are visited. cancelled is asked now and then
// with the share of the work done; false, and graded left as it was, when
// it answered true.
bool GradeSurface(const MeshSurface& groundSurface, double base,
                  const std::vector<GradedOperation>& operations, MeshSurface* graded,
                  const SurfaceCells* cells = nullptr, GradedChanges* changes = nullptr,
                  std::function<bool(double)> cancelled = {});
// The same surface as a layer over the ground, which it shares: it costs
// what the links reach however large the ground.
bool GradeSurface(const std::shared_ptr<const MeshSurface>& groundSurface, double base,
                  const std::vector<GradedOperation>& operations,
                  std::shared_ptr<const MeshSurface>* graded, const SurfaceCells* cells = nullptr,
                  GradedChanges* changes = nullptr, std::function<bool(double)> cancelled = {});

// Whether grading leaves the ground's box (heights above base from low to
// high, plan within plan) as it is, so that it is known without grading:
// every body that meets the ground keeps its design heights inside that
// range, and every ground triangle the links reach keeps its corners inside
// it, so that no vertex at the lowest or highest moves and none moved or
// added passes them. Inside by a margin far above any rounding.
bool GradingKeepsBox(const MeshSurface& groundSurface, double base,
                     const std::vector<GradedOperation>& operations, const SurfaceCells* cells,
                     const PlanBox& plan, double low, double high);

// Whether a body may change the ground somewhere within r of (x, y) in
// plan: its surface, rising no steeper than its steepest, comes within
// reach of the ground there (height ground at the point, rising at most
// rise), a slope of a border part that can be nearest there does
// (`PartBody::SlopeBound`: across a divide the slope jumps), or one of its
// upright sides lies that near. The volume and the display both ask this.
bool BodyMayReach(const std::vector<const GradedOperation*>& operations, double x, double y,
                  double r, double ground, double rise);

// The integral over the triangle (absolute heights, ground linear on it) of
// the graded height less the ground's. Cut in four until each piece is plane
// to 2 cm and, near where a body bends, no wider than a third of the body's
// narrowest part; a piece whose samples are all unchanged is cut while a
// body could still reach the ground on it, unless every link's surface is a
// plane over it: then it is cut where the planes meet the height. A piece
// that would be cut in four is cut along the lines where a link's surfaces
// bend or step that cross it instead, where each link's surface is a plane
// or a corner's cone on every cell. Halving instead down to pieces of 5 cm (slower
// and coarser at a step or a bend, as it was measured before) is kept for
// comparison. (MeshVolumes.cpp, beside the loop over a mesh's
// triangles.)
double GradedDifference(const API_Coord3D (&triangle)[3],
                        const std::vector<const GradedOperation*>& operations,
                        bool halving = false);

}  // namespace sim
