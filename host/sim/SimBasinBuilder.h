// The 2D symbol of the basin builder part "LV_BasinBuilder": the areas of
// the terrain model it carries (the part its "macro_name" names) that lie
// below its level ("livello"), each drawn as a filled polygon, an outer
// contour followed by its holes, between the hatch-border controls.
#pragma once

#include <optional>
#include <vector>

#include "APIElements.h"
#include "SimPrimitives.h"

namespace sim {

class HostSim;

// The builder's stream; none when the element is no basin builder.
std::optional<std::vector<ShapePrim>> BasinBuilderStream(HostSim& host, const API_Guid& element);

// The plan areas below the level of faces given as rings of 3D points
// (faces that look down are left out): outer contours counter-clockwise,
// each with the holes inside it. A vertex exactly at the level counts as
// above it.
struct LevelArea {
    std::vector<API_Coord> outer;
    std::vector<std::vector<API_Coord>> holes;
};
// The signed area of a plan ring, positive when it runs counter-clockwise;
// not finite for a point that is not.
double SignedArea(const std::vector<API_Coord>& ring);

std::vector<LevelArea> AreasBelowLevel(const std::vector<std::vector<API_Coord3D>>& faces,
                                       double level);

}  // namespace sim
