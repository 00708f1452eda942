// The floor plan's drawings, one row a library part: the part's name, the
// layer it draws on and its drawing. A new kind of object adds its drawing
// and its row here.
#pragma once

#include <ostream>
#include <string>

#include "PlanCanvas.h"

namespace lvhost::plan {

// Draws the object on the plan; what it leaves out goes to the notes, what it
// shows to the legend.
using Drawing = void (*)(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                         std::ostream& svg, PlanNotes& notes);

enum class PlanLayer {
    Ground,  // over the terrain, under everything else
    Over,    // over the ground layer, in the order of the objects
};

struct PartDrawing {
    const char* part;  // the library part's name
    PlanLayer layer;
    Drawing draw;
};

// The row of the library part of that name; null for a part the plan only
// marks by its position.
const PartDrawing* DrawingOf(const std::string& part);

void DrawContourLines(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                      PlanNotes&);
// Whether a contour-lines object's lines are stale: the model its part holds,
// moved by where the object stands, is no terrain's model now (an earthwork
// was deleted or moved since the lines were placed). False without a model.
// byVertices compares every vertex even where what the models were made
// from tells.
bool ContourLinesStale(sim::HostSim& host, const API_Element& object, bool byVertices = false);
void DrawSlopeRanges(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                     PlanNotes&);
void DrawColouredAreas(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                       PlanNotes&);
void DrawRoad(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawSideWalk(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawPlateau(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawRailway(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawCurb(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawDitch(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawGradient(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawRetainingWall(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                       PlanNotes&);
void DrawBasin(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawBridge(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawBuilding(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawWall(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);
void DrawLevelMarker(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                     PlanNotes&);
void DrawPointMarker(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&,
                     PlanNotes&);
void DrawTree(sim::HostSim&, const PlanFrame&, const API_Element&, std::ostream&, PlanNotes&);

}  // namespace lvhost::plan
