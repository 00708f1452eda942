// The terrain as a surveyor's plan shades it: the ground between two
// neighbouring levels as one band of one colour, each band one set of
// merged rings.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// Band k holds the ground from Level(k) up to Level(k + 1); a height exactly
// at a level lies in the band above it.
struct HeightBands {
    double step = 1.0;
    Int64 first = 0;  // the lowest band starts at first * step
    int count = 0;
    double Level(int k) const { return double(first + k) * step; }
};

// The bands of the step over low..high; a step that would give more bands
// than a plan tells apart is widened to a multiple of itself.
HeightBands BandsOver(double low, double high, double step);

// The colour of band k over the heights low..high.
std::string BandColour(const HeightBands& bands, int k, double low, double high);

// Each terrain's ground of each band as one path of merged rings, in metres
// from the plan's corner.
void WriteHeightBands(const std::vector<Terrain>& terrains, const PlanFrame& frame,
                      const HeightBands& bands, double low, double high, std::ostream& svg);

// A directed edge of a band's outline: the keys of its ends (one key, one
// point) and the point it starts from, in plan metres.
struct BandEdge {
    uint64_t from, to;
    double x, y;
};

// The rings the edges close as a band's path data, in metres from the plan's
// corner: the edges sorted by their ends, then by where they start, each
// ring from the first edge not yet written, on along the first edge not yet
// written from where the last one ends. The edges are left in any order.
void WriteBandRings(std::vector<BandEdge>& edges, const PlanFrame& frame, std::ostream& svg);

// Each terrain triangle with its corners' heights, so that the plan can be
// checked against the surface it shows.
void WriteTerrainTriangles(const std::vector<Terrain>& terrains, const PlanFrame& frame,
                           std::ostream& svg);

}  // namespace lvhost::plan
