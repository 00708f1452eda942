#include "PlanDrawings.h"

#include <cmath>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A wall: its line ("perimetro_base"; an arc's middle row, tagged 2, is a
// vertex of the line here) with the ground's height at each vertex, and the
// band of its thickness on the side it stands ("posizione": left of the
// line's direction, centred on it or right of it), one quadrilateral a leg,
// outlined wide enough to be seen at the plan's scale.
void DrawWall(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 2, &rows)) return;
    const double thickness = params.Number("spessore", 0.0);
    const std::string side = params.Text("posizione");
    const double from = side == "left" ? 0.0 : side == "right" ? -thickness : -thickness / 2;
    const double to = from + thickness;
    const std::vector<API_Coord>& line = rows.plan;
    svg << ObjectGroup(frame, "wall", "#404040", 1.0) << " data-thickness=\"" << Metres(thickness)
        << "\" data-side=\"" << Escaped(side) << "\" data-height=\""
        << Metres(params.Number("ZZYZX", 0.0)) << "\">\n";
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const API_Coord a = line[i], b = line[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) continue;
        const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
        svg << "<polygon class=\"wall-band\" fill=\"#606060\" stroke=\"#606060\" stroke-width=\""
            << frame.Stroke(kLeastBand) << "\" stroke-linejoin=\"round\" points=\""
            << frame.Local(a.x + from * nx, a.y + from * ny) << " "
            << frame.Local(b.x + from * nx, b.y + from * ny) << " "
            << frame.Local(b.x + to * nx, b.y + to * ny) << " "
            << frame.Local(a.x + to * nx, a.y + to * ny) << "\"/>\n";
    }
    svg << HeightLine("class=\"wall-line\"", rows) << "</g>\n";
    AddLegend(notes, "#606060", "wall");
}

}  // namespace lvhost::plan
