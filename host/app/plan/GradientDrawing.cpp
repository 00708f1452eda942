/*
 * Turns one marker object's parameters into two outputs: the arrow goes straight to the SVG stream
 * in the frame's local coordinates, while its slope text and legend entry are gathered in the
 * notes.
 */
#include "PlanDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A gradient marker: an arrow from its position along its direction, with
// the slope it shows written beside it in its unit.
void DrawGradient(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    const API_Coord at = object.object.position;
    const double dx = params.Number("lv_direction_X", 0), dy = params.Number("lv_direction_Y", 0);
    const double length = std::hypot(dx, dy);
    // Written so that a NaN length returns too; a marker without direction leaves no arrow, label
    // or legend entry, and the divisions below never see zero.
    if (!(length > 0)) return;
    const API_Coord tip{at.x + dx, at.y + dy};
    // The head takes 30% of the arrow, at most 3: a length of 5 gives 1.5, a length of 10 or more
    // gives 3.
    const double ux = dx / length, uy = dy / length, head = std::min(length * 0.3, 3.0);
    // Each barb ends one head length back from the tip and half that to its side: for direction
    // (10, 0), 3 back and 1.5 across.
    const API_Coord left{tip.x - head * (ux - 0.5 * uy), tip.y - head * (uy + 0.5 * ux)};
    const API_Coord right{tip.x - head * (ux + 0.5 * uy), tip.y - head * (uy - 0.5 * ux)};
    // The unit only picks the suffix and data-unit; lv_slope is written unconverted either way, so
    // 2.5 reads "2.50 %" or "2.50°".
    const bool percent = params.Number("lv_text_formatUnit", 0) != 0;
    svg << "<g class=\"gradient\" stroke=\"#c02020\" fill=\"none\" stroke-width=\""
        << frame.Stroke(1.5) << "\" " << MetreGroup(frame) << " data-slope=\""
        << Metres(params.Number("lv_slope", 0)) << "\" data-unit=\""
        << (percent ? "percent" : "degrees") << "\">\n<polyline points=\""
        << frame.Local(at.x, at.y) << " " << frame.Local(tip.x, tip.y)
        << "\"/>\n<polyline points=\"" << frame.Local(left.x, left.y) << " "
        << frame.Local(tip.x, tip.y) << " " << frame.Local(right.x, right.y) << "\"/>\n</g>\n";
    // The slope in its unit beside the arrow's middle.
    char slope[48];
    std::snprintf(slope, sizeof slope, percent ? "%.2f %%" : "%.2f\u00b0",
                  params.Number("lv_slope", 0));
    // With paint-order the white stroke is painted before the fill, so it forms a halo that keeps
    // the digits legible over other lines.
    notes.texts +=
        "<g class=\"gradient-labels\" font-size=\"11\" font-weight=\"bold\" fill=\"#c02020\" "
        "stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">\n" +
        Label(frame, "gradient-label", at.x + dx / 2, at.y + dy / 2, slope) + "</g>\n";
    AddLegend(notes, "#c02020", "gradient");
}

}  // namespace lvhost::plan
