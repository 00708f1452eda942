#include "PlanDrawings.h"

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A building: its footprint, the outer contour and its holes (each
// contour's last row tagged -1), with the ground's height at each corner
// and the top level ("ZZYZX" plus "negative_level").
void DrawBuilding(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 3, &rows)) return;
    const double top = TopLevel(params);
    svg << ObjectGroup(frame, "building", "#802020", 1.5)
        << ">\n<path class=\"building-outline\" fill=\"#d08080\" "
        << "fill-opacity=\"0.6\" fill-rule=\"evenodd\" d=\""
        << PathThrough(rows.points, rows.closes, " ") << "\" data-z=\"" << Joined(rows.zs)
        << "\" data-top=\"" << Metres(top) << "\" data-height=\""
        << Metres(params.Number("acca_palazzo", 0.0)) << "\"/>\n</g>\n";
    // Its height and top level in its middle.
    const API_Coord middle = Middle(rows.plan);
    notes.texts += "<g class=\"building-labels\" font-size=\"10\" fill=\"#802020\">\n" +
                   Label(frame, "building-label", middle.x, middle.y,
                         "h " + Level(params.Number("acca_palazzo", 0.0)) + ", top " + Level(top)) +
                   "</g>\n";
    AddLegend(notes, "#d08080", "building");
}

}  // namespace lvhost::plan
