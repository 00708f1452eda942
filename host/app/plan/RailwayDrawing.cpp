#include "PlanDrawings.h"

#include <sstream>
#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A railway's result object: the bed between its two densified edges, as a
// road's. Its cut and fill objects lie on the hidden operator layer.
void DrawRailway(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                 std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "railway-edge", &edges);
    if (outline.empty()) return;
    std::ostringstream tracks;
    tracks << "data-tracks=\"" << params.Number("et_num_track", 1) << "\" ";
    svg << ObjectGroup(frame, "railway", "#402010", 1.5, tracks.str())
        << ">\n<path class=\"railway-bed\" fill=\"#b09070\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    AddLegend(notes, "#b09070", "railway");
}

}  // namespace lvhost::plan
