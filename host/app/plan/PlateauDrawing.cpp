#include "PlanDrawings.h"

#include "ElementDatabase.h"
#include "PartBodies.h"
#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A plateau's result object: its outline ("perimetro_base", rows of x, y,
// tag, z in the object's frame) with the terrain's height at each corner
// and the plateau's level, filled in the legend's colour: the graded terrain
// is level there. Its cut and fill objects lie on the hidden operator layer
// and draw nothing.
void DrawPlateau(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                 std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 3, &rows)) return;
    // The level the platform has: its "livello" above the object's own,
    // which goes up with the terrain.
    const double level = sim::PlacedHeight(host, object, params.Number("livello", 0.0));
    svg << ObjectGroup(frame, "plateau", "#604020", 1.5)
        << ">\n<polygon class=\"plateau-outline\" fill=\"#c0a080\" points=\"" << Joined(rows.points)
        << "\" data-z=\"" << Joined(rows.zs) << "\" data-level=\"" << Metres(level)
        << "\"/>\n</g>\n";
    // The plateau's level in its middle.
    const API_Coord middle = Middle(rows.plan);
    svg << "<g class=\"plateau-labels\" font-size=\"10\" fill=\"#604020\">\n"
        << Label(frame, "plateau-label", middle.x, middle.y, Level(level)) << "</g>\n";
    AddLegend(notes, "#c0a080", "plateau");
}

}  // namespace lvhost::plan
