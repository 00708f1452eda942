#include "PlanDrawings.h"

#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A basin: its outline ("perimetro_base", rows of x, y, tag in the
// object's frame, -1 closing each contour: the outer one, then the holes)
// filled in its fill pen's colour, and its level.
void DrawBasin(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
               std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 2, 3, &rows)) return;
    const double level = TopLevel(params);
    const std::string fill = PenColour(host, params.Number("penna_fill", 6));
    svg << ObjectGroup(frame, "basin", "#204080", 1.5) << ">\n<path class=\"basin-outline\" fill=\""
        << fill << "\" "
        << "fill-opacity=\"0.6\" fill-rule=\"evenodd\" d=\""
        << PathThrough(rows.points, rows.closes, "") << "\" data-level=\"" << Metres(level)
        << "\"/>\n</g>\n";
    AddLegend(notes, fill, "basin");
}

}  // namespace lvhost::plan
