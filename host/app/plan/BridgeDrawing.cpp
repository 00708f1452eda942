#include "PlanDrawings.h"

#include <cmath>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A bridge: its path ("perimetro_base", rows of x, y, tag, z in the
// object's frame, an arc's middle point among them) with the heights, and
// its deck of the road width centred on the path.
void DrawBridge(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 2, &rows)) return;
    const std::vector<API_Coord>& points = rows.plan;
    const double half = params.Number("roadWidth", 0.0) / 2.0;
    std::vector<std::string> left, right;
    for (size_t i = 0; i < points.size(); ++i) {
        const API_Coord& a = points[i + 1 < points.size() ? i : i - 1];
        const API_Coord& b = points[i + 1 < points.size() ? i + 1 : i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0.0) continue;
        const double nx = -(b.y - a.y) / length * half, ny = (b.x - a.x) / length * half;
        left.push_back(frame.Local(points[i].x + nx, points[i].y + ny));
        right.push_back(frame.Local(points[i].x - nx, points[i].y - ny));
    }
    svg << ObjectGroup(frame, "bridge", "#404040", 1.5)
        << ">\n<polygon class=\"bridge-deck\" fill=\"#d0d0d0\" points=\""
        << Joined(Between(left, right)) << "\"/>\n"
        << HeightLine("class=\"bridge-path\"", rows) << "</g>\n";
    AddLegend(notes, "#d0d0d0", "bridge");
}

}  // namespace lvhost::plan
