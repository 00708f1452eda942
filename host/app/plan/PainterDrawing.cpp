/*
 * Draws the polygons held in an object's parameter tables as filled and outlined paths inside one
 * translucent group. A row of the corner table is one area, and the count and the two pens at the
 * same index belong to it. Corners go through ObjectPoint into the plan and through Local into
 * metres, so they need the transform that MetreGroup puts on the group.
 */
#include "PlanDrawings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// The areas painted on the terrain, out of the object's frame.
void DrawColouredAreas(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                       std::ostream& svg, PlanNotes& /*notes*/)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("show_2d", 1) == 0) return;
    size_t columns = 1, ignored = 1;
    const std::vector<double> counts = params.Cells("nodes", &ignored);
    const std::vector<double> points = params.Cells("coordinates", &columns);
    const std::vector<double> fillPens = params.Cells("penna_retino", &ignored);
    const std::vector<double> pens = params.Cells("penna", &ignored);
    const size_t rows = points.size() / std::max<size_t>(columns, 1);
    svg << "<g class=\"coloured-areas\" fill-opacity=\"0.6\" " << MetreGroup(frame) << ">\n";
    for (size_t a = 0; a < std::min(counts.size(), rows); ++a) {
        // A row holds three cells per corner, so the count is cut to what fits: with 12 columns a
        // count of 6 becomes 4.
        const size_t n = size_t(std::clamp(counts[a], 0.0, double(columns / 3)));
        if (n < 3) continue;
        std::vector<std::string> corners;
        for (size_t j = 0; j < n; ++j) {
            const double* cell = &points[a * columns + 3 * j];
            const API_Coord p = ObjectPoint(object, cell[0], cell[1]);
            corners.push_back(frame.Local(p.x, p.y));
        }
        // An area beyond the end of a pen list takes pen 1.
        svg << "<path fill=\"" << PenColour(host, a < fillPens.size() ? fillPens[a] : 1.0)
            << "\" stroke=\"" << PenColour(host, a < pens.size() ? pens[a] : 1.0)
            << "\" stroke-width=\"" << frame.Stroke(1.0) << "\" d=\""
            << PathThrough(corners, {}, "") << "Z\"/>\n";
    }
    svg << "</g>\n";
}

}  // namespace lvhost::plan
