#include "PlanDrawings.h"

#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A retaining wall: its footprint between its two faces
// ("perimetro_base_SX", "perimetro_base_DX", rows of x, y, tag, z in the
// object's frame, both in the wall's direction), each face with its heights,
// and the wall's height. Outlined wide enough to be seen at the plan's
// scale, where its thickness is a fraction of a unit.
void DrawRetainingWall(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                       std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows sides[2];
    std::string faces;
    const char* names[2] = {"perimetro_base_SX", "perimetro_base_DX"};
    for (int f = 0; f < 2; ++f) {
        if (!PlacedList(frame, object, params, names[f], 3, 2, &sides[f])) return;
        faces += HeightLine(f == 0 ? "class=\"wall-face\" data-face=\"SX\""
                                   : "class=\"wall-face\" data-face=\"DX\"",
                            sides[f]);
    }
    svg << ObjectGroup(frame, "retaining-wall", "#505050", 1.0,
                       "data-height=\"" + Metres(params.Number("ZZYZX", 0.0)) + "\" ")
        << ">\n<polygon class=\"wall-footprint\" fill=\"#505050\" stroke-width=\""
        << frame.Stroke(kLeastBand) << "\" stroke-linejoin=\"round\" points=\""
        << Joined(Between(sides[0].points, sides[1].points)) << "\"/>\n"
        << faces << "</g>\n";
    AddLegend(notes, "#505050", "retaining wall");
}

}  // namespace lvhost::plan
