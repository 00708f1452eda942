#include "PlanDrawings.h"

#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// A road's result object: the surface between its two edges. Its cut and
// fill objects lie on the hidden operator layer and draw nothing.
void DrawRoadSurface(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "road-edge", &edges);
    if (outline.empty()) return;
    svg << ObjectGroup(frame, "road", "#303030", 1.5)
        << ">\n<path class=\"road-surface\" fill=\"#a0a0a0\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    AddLegend(notes, "#a0a0a0", "road");
}

// A road's cross-section: the road's two edges as the cross-section holds
// them ("road_SX", "road_DX", in the road's frame), laid out from the
// cross-section's own position, each with its heights.
void DrawRoadSection(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    std::string edges;
    for (const char* name : {"road_SX", "road_DX"}) {
        PlacedRows rows;
        if (PlacedList(frame, object, params, name, 2, 1, &rows))
            edges += HeightLine("class=\"road-section-edge\"", rows);
    }
    if (edges.empty()) return;
    svg << ObjectGroup(frame, "road-section", "#206020", 1.0) << ">\n" << edges << "</g>\n";
    AddLegend(notes, "#206020", "cross-section");
}

}  // namespace

// A road's object: its cross-section, or its result object between its
// two edges.
void DrawRoad(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    if (ObjectParams(host, object.header.guid).Number("sezione", 0) != 0)
        DrawRoadSection(host, frame, object, svg, notes);
    else
        DrawRoadSurface(host, frame, object, svg, notes);
}

}  // namespace lvhost::plan
