/*
 * Draws one terrain object's faces as filled SVG paths and adds a legend entry for each of seven
 * slope classes. The six bounds and seven pens come from the object's parameters; a face with at
 * least three usable corners is put in a class by its slope, and the same bounds then give the
 * legend's texts. An object whose 2D display is switched off leaves both the SVG and the legend
 * untouched.
 */
#include "PlanDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// The terrain's faces the object took when it was placed, each in the pen of
// its slope's class (bounds in percent).
void DrawSlopeRanges(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("mostra_2D", 1) == 0) return;
    size_t columns = 1, ignored = 1;
    const std::vector<double> mask = params.Cells("XYZ_mask", &columns);
    const std::vector<double> counts = params.Cells("indici", &ignored);
    const std::vector<double> slopes = params.Cells("slopes", &ignored);
    double bounds[6];
    std::string colours[7];
    for (int k = 0; k < 7; ++k) {
        const std::string index = std::to_string(k + 1);
        if (k < 6) bounds[k] = params.Number(("P_range_" + index).c_str(), 0);
        colours[k] = PenColour(host, params.Number(("color_" + index).c_str(), 1));
    }
    // A face takes three columns of the mask, so 12 columns hold 4 faces; the shortest of the
    // three lists limits how many are drawn.
    const size_t faceCount = std::min({columns / 3, counts.size(), slopes.size()});
    const size_t rows = mask.size() / std::max<size_t>(columns, 1);
    const API_Coord at = object.object.position;
    svg << "<g class=\"slope-ranges\" stroke=\"none\" fill-opacity=\"0.85\" " << MetreGroup(frame)
        << ">\n";
    for (size_t f = 0; f < faceCount; ++f) {
        // The clamp keeps a stored count from reading past the mask's last row.
        const size_t n = size_t(std::clamp(counts[f], 0.0, double(rows)));
        if (n < 3) continue;
        const double percent = std::tan(slopes[f]) * 100.0;
        // A slope equal to a bound goes to the class above: with bounds 5, 10 and 20, a slope of
        // 10 % passes two and gets k = 2.
        int k = 0;
        while (k < 6 && percent >= bounds[k]) ++k;
        svg << "<path fill=\"" << colours[k] << "\" d=\"";
        for (size_t j = 0; j < n; ++j) {
            const double* p = &mask[j * columns + 3 * f];
            svg << (j == 0 ? "M" : "L") << frame.Local(p[0] + at.x, p[1] + at.y);
        }
        svg << "Z\"/>\n";
    }
    svg << "</g>\n";
    for (int k = 0; k < 7; ++k) {
        char text[64];
        if (k == 0)
            std::snprintf(text, sizeof text, "slope below %g %%", bounds[0]);
        else if (k == 6)
            std::snprintf(text, sizeof text, "slope %g %% and more", bounds[5]);
        else
            std::snprintf(text, sizeof text, "slope %g to %g %%", bounds[k - 1], bounds[k]);
        notes.legend.push_back({colours[k], text, 0.0});
    }
}

}  // namespace lvhost::plan
