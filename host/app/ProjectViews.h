// What the host program shows of the project: the floor plan as an SVG
// drawing and a short report of what the project holds.
#pragma once

#include <filesystem>
#include <ostream>

#include "APIElements.h"

namespace sim {
class HostSim;
}

// Writes the floor plan: meshes as their triangles shaded by height with a
// legend of heights; what the contour-lines, slope-range and coloured-area
// objects draw, in their pens' colours; fills, polylines, lines, hotspots;
// other objects by their hotspot and part name; a scale bar and north. False
// when the file cannot be written.
bool WritePlan(sim::HostSim& host, const std::filesystem::path& file);

// The box of the floor plan the host program shows, as WritePlan frames it.
bool PlanViewBox(sim::HostSim& host, API_Box3D& box);

// A few lines a user can read: survey points, lines, terrains with their
// vertex and triangle counts and height range, objects by library part.
void PrintReport(sim::HostSim& host, std::ostream& out);
