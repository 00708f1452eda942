// What the host program shows of the project: the floor plan as an SVG
// drawing and a short report of what the project holds.
#pragma once

#include <filesystem>
#include <ostream>

#include "APIElements.h"

namespace sim {
class HostSim;
}

struct PlanOptions {
    // Also each terrain triangle with its corners' heights (hidden), so that
    // what the plan draws can be checked against the terrain.
    bool triangles = false;
};

// Writes the floor plan, framed round everything it draws: terrains in bands
// of height between contour levels with a legend of the bands; what each
// library part's object draws, in its pens' colours, with the texts its part
// shows; fills, polylines, lines, cameras, hotspots; other objects by their
// hotspot and part name; a scale bar and north. False when the file cannot
// be written.
bool WritePlan(sim::HostSim& host, const std::filesystem::path& file,
               const PlanOptions& options = {});

// The box of the floor plan the host program shows, as WritePlan frames it.
bool PlanViewBox(sim::HostSim& host, API_Box3D& box);

struct ReportOptions {
    // Contour lines told stale by every vertex of the terrains' models
    // compared with their saved one, without what the models were made from:
    // the reference the tests hold the quicker answer to.
    bool staleByVertices = false;
};

// A few lines a user can read: survey points, lines, terrains with their
// vertex and triangle counts and height range, objects by library part.
void PrintReport(sim::HostSim& host, std::ostream& out, const ReportOptions& options = {});
