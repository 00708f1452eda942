#include "PlanDrawings.h"

#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A sidewalk's result object: the strip between its edges
// ("perimetro_base_SX", "perimetro_base_DX", rows of x, y, tag, z in the
// object's frame, both running the same way), each edge with its heights.
void DrawSideWalk(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    PlacedRows sides[2];
    const char* names[] = {"perimetro_base_SX", "perimetro_base_DX"};
    for (int e = 0; e < 2; ++e) PlacedList(frame, object, params, names[e], 3, 0, &sides[e]);
    if (sides[0].points.empty() || sides[1].points.empty()) return;
    svg << ObjectGroup(frame, "sidewalk", "#605040", 1.0)
        << ">\n<polygon class=\"sidewalk-surface\" fill=\"#d0c0a0\" points=\""
        << Joined(Between(sides[0].points, sides[1].points)) << "\"/>\n";
    for (const PlacedRows& side : sides) svg << HeightLine("class=\"sidewalk-edge\"", side);
    svg << "</g>\n";
    AddLegend(notes, "#d0c0a0", "sidewalk");
}

}  // namespace lvhost::plan
