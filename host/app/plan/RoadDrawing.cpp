#include "PlanDrawings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// A road's result object: the surface between its two edges. Its cut and
// fill objects lie on the hidden operator layer and draw nothing.
void DrawRoadSurface(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "road-edge", &edges);
    if (outline.empty()) return;
    svg << ObjectGroup(frame, "road", "#303030", 1.5)
        << ">\n<path class=\"road-surface\" fill=\"#a0a0a0\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    AddLegend(notes, "#a0a0a0", "road");
}

// A road's cross-section, drawn as a section reads at the cross-section's
// position: the section line across the road at the middle of its left
// edge ("road_SX"; the right edge's point nearest it, "road_DX", rows of x,
// y, z in the road's frame), the road's surface between its two edges at
// their heights, and on each side the cut slope rising and the fill slope
// falling away from the edge ("slope_SX_cut", "slope_SX_fill" and the right
// side's, in radians), each with its angle; the edges' heights above them
// and the surface's cross fall under it. Drawn magnified, as a detail is,
// so that an 8 m road reads beside the plan's kilometre.
void DrawRoadSection(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    size_t leftColumns = 1, rightColumns = 1;
    const std::vector<double> left = params.Cells("road_SX", &leftColumns);
    const std::vector<double> right = params.Cells("road_DX", &rightColumns);
    if (leftColumns < 3 || rightColumns < 3 || left.size() < 3 || right.size() < 3) return;
    const double* l = &left[(left.size() / leftColumns) / 2 * leftColumns];
    // Across from it, the nearest point of the right edge, its height taken
    // along its leg.
    double r[3] = {right[0], right[1], right[2]};
    double width = std::hypot(r[0] - l[0], r[1] - l[1]);
    for (size_t k = 0; k + 2 * rightColumns <= right.size(); k += rightColumns) {
        const double* a = &right[k];
        const double* b = &right[k + rightColumns];
        const double dx = b[0] - a[0], dy = b[1] - a[1], length = dx * dx + dy * dy;
        const double t =
            length > 0 ? std::clamp(((l[0] - a[0]) * dx + (l[1] - a[1]) * dy) / length, 0.0, 1.0)
                       : 0.0;
        const double x = a[0] + t * dx, y = a[1] + t * dy, d = std::hypot(x - l[0], y - l[1]);
        if (d < width) width = d, r[0] = x, r[1] = y, r[2] = a[2] + t * (b[2] - a[2]);
    }
    if (!(width > 0) || !std::isfinite(width)) return;
    // About 160 drawing units for the road and a half width of slope on each
    // side, never smaller than true size.
    const double k = std::max(1.0, 160.0 / (2 * width * frame.Scale()));
    const double base = std::min(l[2], r[2]);
    const API_Coord at = object.object.position;
    auto point = [&](double across, double z) {
        return frame.Local(at.x + k * (across - width), at.y + k * (z - base));
    };
    // Each slope a stub half the road's width long, at its angle.
    const double run = width / 2;
    auto angleOf = [&](const char* name) {
        return std::clamp(params.Number(name, 0.0), 0.0, std::numbers::pi / 2);
    };
    auto slope = [&](const char* name, double from, double z, double outward, double rising,
                     const char* cls) {
        const double a = angleOf(name);
        return "<polyline class=\"" + std::string(cls) + "\" fill=\"none\" points=\"" +
               point(from, z) + " " +
               point(from + outward * run * std::cos(a), z + rising * run * std::sin(a)) +
               "\" data-angle=\"" + Metres(params.Number(name, 0.0)) + "\"" +
               (rising < 0 ? " stroke-dasharray=\"" + frame.Stroke(4.0) + "\"" : "") + "/>\n";
    };
    const double xl = run, xr = run + width;
    // A white ground under the detail, with room for its texts.
    const double pad = 16.0 / frame.Scale();
    frame.Cover(at.x, at.y, k * width + pad);
    std::ostringstream detail;
    detail
        << ObjectGroup(frame, "road-section", "#206020", 1.5,
                       "data-magnified=\"" + Metres(k) + "\" ")
        << ">\n<rect class=\"section-panel\" fill=\"white\" fill-opacity=\"0.85\" stroke=\"none\" "
        << "x=\"" << Metres(at.x - frame.Left() - k * width - pad) << "\" y=\""
        << Metres(at.y - frame.Bottom() + k * (base - run - base) - pad) << "\" width=\""
        << Metres(2 * k * width + 2 * pad) << "\" height=\""
        << Metres(k * (std::max(l[2], r[2]) - base + 2 * run) + 2 * pad) << "\"/>\n"
        << "<polyline class=\"section-line\" fill=\"none\" points=\"" << point(0, base) << " "
        << point(2 * width, base) << "\"/>\n<polyline class=\"section-road\" fill=\"none\" "
        << "stroke-width=\"" << frame.Stroke(2.5) << "\" points=\"" << point(xl, l[2]) << " "
        << point(xr, r[2]) << "\" data-z=\"" << Metres(l[2]) << " " << Metres(r[2])
        << "\" data-width=\"" << Metres(width) << "\"/>\n"
        << slope("slope_SX_cut", xl, l[2], -1, 1, "section-cut-slope")
        << slope("slope_SX_fill", xl, l[2], -1, -1, "section-fill-slope")
        << slope("slope_DX_cut", xr, r[2], 1, 1, "section-cut-slope")
        << slope("slope_DX_fill", xr, r[2], 1, -1, "section-fill-slope") << "</g>\n";
    // The texts: each edge's height over it, the cross fall under the
    // surface, each slope's angle at its end.
    auto text = [&](double across, double z, double dy, const char* anchor,
                    const std::string& what) {
        const double x = at.x + k * (across - width), y = at.y + k * (z - base);
        frame.Cover(x, y, 0.0);
        return "<text class=\"section-label\" x=\"" + frame.X(x) + "\" y=\"" + frame.Y(y) +
               "\" dy=\"" + PlanFrame::Number(dy) + "\" text-anchor=\"" + anchor + "\">" +
               Escaped(what) + "</text>\n";
    };
    char fall[32];
    std::snprintf(fall, sizeof fall, "%.1f %%", std::fabs(r[2] - l[2]) / width * 100.0);
    auto angle = [&](const char* name, const char* kind) {
        char label[48];
        std::snprintf(label, sizeof label, "%s %.0f\u00b0", kind,
                      params.Number(name, 0.0) * 180.0 / std::numbers::pi);
        return std::string(label);
    };
    auto end = [&](const char* name, double z, double rising) {
        return z + rising * run * std::sin(angleOf(name));
    };
    detail << "<g class=\"road-section-labels\" font-size=\"9\" fill=\"#206020\">\n"
           << text(xl, l[2], -6, "middle", Level(l[2])) << text(xr, r[2], -6, "middle", Level(r[2]))
           << text((xl + xr) / 2, std::min(l[2], r[2]), 12, "middle", fall)
           << text(0, end("slope_SX_cut", l[2], 1), -3, "start", angle("slope_SX_cut", "cut"))
           << text(0, end("slope_SX_fill", l[2], -1), 10, "start", angle("slope_SX_fill", "fill"))
           << text(2 * width, end("slope_DX_cut", r[2], 1), -3, "end", angle("slope_DX_cut", "cut"))
           << text(2 * width, end("slope_DX_fill", r[2], -1), 10, "end",
                   angle("slope_DX_fill", "fill"))
           << "</g>\n";
    // Over the terrain, its contour lines and the survey points.
    notes.details += detail.str();
    char legend[64];
    std::snprintf(legend, sizeof legend, k > 1 ? "cross-section x%.0f" : "cross-section", k);
    AddLegend(notes, "#206020", legend);
}

}  // namespace

// A road's object: its cross-section, or its result object between its
// two edges.
void DrawRoad(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    if (ObjectParams(host, object.header.guid).Number("sezione", 0) != 0)
        DrawRoadSection(host, frame, object, notes);
    else
        DrawRoadSurface(host, frame, object, svg, notes);
}

}  // namespace lvhost::plan
