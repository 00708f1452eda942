// What the host program shows of the project: the floor plan as an SVG
// drawing and a short report of what the project holds.
#pragma once

#include <filesystem>
#include <ostream>

namespace sim {
class HostSim;
}

// Writes the floor plan: hotspots, lines, polylines, fills, meshes as their
// triangles shaded by height, objects by their hotspot and part name. False
// when the file cannot be written.
bool WritePlan(sim::HostSim& host, const std::filesystem::path& file);

// A few lines a user can read: survey points, lines, terrains with their
// vertex and triangle counts and height range, objects by library part.
void PrintReport(sim::HostSim& host, std::ostream& out);
