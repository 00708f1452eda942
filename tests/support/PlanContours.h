// Reads the terrain triangles (a plan written with --plan-triangles holds
// them), the height bands and the contour lines of a plan drawing, and checks
// the lines against the triangles: every point of a line lies on a triangle
// edge at the line's level, every triangle that spans a level holds exactly
// one segment of it, and no segment crosses a triangle that does not.
//
// A vertex at a level (or a rounding off it, sim::ContourHeight) counts as
// above it: a triangle spans a level
// when one of its vertices lies below it and another above, or two on it and
// the third below (the segment is then the edge between them). One that
// sits on the level at one vertex with both others below holds no segment,
// and no segment has zero length; a triangle whose segment would be shorter
// than a nanometre may hold none.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

struct PlanTriangle {
    std::array<double, 3> x, y, z;
};

struct PlanContours {
    // Metres from the plan's corner; the corner itself in national
    // coordinates.
    double originX = 0.0, originY = 0.0;
    std::vector<PlanTriangle> triangles;
    // Per level its segments (x0, y0, x1, y1), and which levels are main lines.
    std::map<double, std::vector<std::array<double, 4>>> levels;
    std::map<double, bool> main;
};

// False, with the reason, when the drawing has no terrain group or a
// triangle or line does not read.
bool ReadPlanContours(const std::string& svg, PlanContours* plan, std::string* problem);

// What breaks the rule at those levels (and at every level drawn), at most
// a few lines; empty when it holds.
std::vector<std::string> ContourFaults(const PlanContours& plan, const std::vector<double>& levels);

// The contour pieces (segments joined where their ends meet) shorter than
// shortest, each as its level and the middle of its first segment: a piece
// far shorter than a pen's width shows as a dot.
std::vector<std::string> ShortPieces(const PlanContours& plan, double shortest);

// The multiples of step that some triangle spans: the levels a contour
// object over the whole range draws.
std::vector<double> LevelsOver(const PlanContours& plan, double step);

// The height of the plan's terrain triangle under (x, y), in plan
// coordinates from the plan's origin; NaN off the terrain.
double PlanTerrainZ(const PlanContours& plan, double x, double y);

// A height band as the plan draws it: the ground from one level up to the
// next, as rings in plan coordinates from the plan's origin.
struct PlanBand {
    double from = 0.0, to = 0.0;
    std::vector<std::vector<std::array<double, 2>>> rings;
};

// False, with the reason, when the drawing has no height bands or one does
// not read.
bool ReadPlanBands(const std::string& svg, std::vector<PlanBand>* bands, std::string* problem);

// How many times the band's rings wind round (x, y): 1 inside, 0 outside.
int BandWinding(const PlanBand& band, double x, double y);

// How far (x, y) lies from the nearest edge of the band's rings.
double BandEdgeDistance(const PlanBand& band, double x, double y);
