// A mesh with its cut and fill links applied: the graded surface. Heights
// follow the links pointwise in link order ('SSUU' min with the operator's
// cut surface, 'SADD' max with its fill surface). The display surface is the
// ground's triangulation, re-triangulated only where a body changes it; the
// volume is integrated over the ground's own triangles.
#pragma once

#include <memory>
#include <vector>

#include "PartBodies.h"
#include "Triangulation.h"

namespace sim {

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

// The display surface: the ground's triangles the links leave alone, as
// they are; the others triangulated again with their edges kept, the lines
// where a body bends, fences where the change begins and the nodes of a grid
// of 250 lines across the mesh where the links change the ground (and the
// nodes next to them). So it is the ground wherever no body comes near.
// Heights above base, as the ground's. False when the triangulation fails.
bool GradeSurface(const MeshSurface& groundSurface, double base,
                  const std::vector<GradedOperation>& operations, MeshSurface* graded,
                  MeshWorkspace* workspace);

// The integral over the triangle (absolute heights, ground linear on it) of
// the graded height less the ground's. Cut in four until each piece is plane
// to 2 cm and, near where a body bends, no wider than a third of the body's
// narrowest part; a piece whose samples are all unchanged is cut while a
// body could still reach the ground on it. (MeshVolumes.cpp, beside the
// loop over a mesh's triangles.)
double GradedDifference(const API_Coord3D (&triangle)[3],
                        const std::vector<const GradedOperation*>& operations);

}  // namespace sim
