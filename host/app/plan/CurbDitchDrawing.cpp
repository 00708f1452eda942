#include "PlanDrawings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "PartBodies.h"
#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// The points moved s to the left of the path, mitred at its corners.
void OffsetToTheLeft(const PlanFrame& frame, PlacedRows& rows, double s)
{
    const std::vector<API_Coord>& p = rows.plan;
    const auto left = [&](size_t i) {
        const double dx = p[i + 1].x - p[i].x, dy = p[i + 1].y - p[i].y;
        const double length = std::hypot(dx, dy);
        return length > 0 ? API_Coord{-dy / length, dx / length} : API_Coord{0, 0};
    };
    for (size_t i = 0; i < p.size(); ++i) {
        API_Coord n = left(i + 1 < p.size() ? i : i - 1);
        if (i > 0 && i + 1 < p.size()) {
            const API_Coord m = left(i - 1);
            const double dot = n.x * m.x + n.y * m.y;
            if (dot > -0.999) n = {(n.x + m.x) / (1 + dot), (n.y + m.y) / (1 + dot)};
        }
        rows.points[i] = frame.Local(p[i].x + s * n.x, p[i].y + s * n.y);
    }
}

// A curb or a ditch's result object: its path ("et_curb_node", rows of x,
// y, tag, z in the object's frame) with its heights; a curb the least band
// wide, a ditch as wide as its top or its body (DitchSpan), or as the least
// band where that is narrower on paper; nothing when its profile is
// missing. A ditch's cut object draws nothing.
void DrawNodePath(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes, bool ditch)
{
    const ObjectParams params(host, object.header.guid);
    if (ditch && params.Number("onlyCut", 0) != 0) return;
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "et_curb_node", 3, 2, &rows)) return;
    const char* kind = ditch ? "ditch" : "curb";
    const char* colour = ditch ? "#3070c0" : "#202020";
    // Wider than the user's polyline drawn over it, so that it is seen.
    std::string width = frame.Stroke(kLeastBand);
    double left = 0, right = 0;
    if (ditch) {
        // As wide as its body: a profile's span may lie off the path.
        if (!sim::DitchSpan(host, params.Number("bUIProfile", 1) == 0,
                            Int32(params.Number("myProfileIdx", 0)), params.Number("xTopGeom", 1.0),
                            &left, &right))
            return;
        width = Metres(std::max(right - left, kLeastBand / frame.Scale()));
        if (left + right != 0) OffsetToTheLeft(frame, rows, 0.5 * (left + right));
    }
    svg << "<g class=\"" << kind << "\" " << MetreGroup(frame) << ">\n<polyline class=\"" << kind
        << "-path\" fill=\"none\" stroke=\"" << colour << "\" stroke-opacity=\"0.7\" "
        << "stroke-width=\"" << width << "\" points=\"" << Joined(rows.points) << "\" data-z=\""
        << Joined(rows.zs) << "\" data-level=\"" << Metres(object.object.level) << "\"";
    if (ditch) svg << " data-width=\"" << Metres(right - left) << "\"";
    svg << "/>\n</g>\n";
    AddLegend(notes, colour, kind);
}

}  // namespace

void DrawCurb(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    DrawNodePath(host, frame, object, svg, notes, false);
}

void DrawDitch(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
               std::ostream& svg, PlanNotes& notes)
{
    DrawNodePath(host, frame, object, svg, notes, true);
}

}  // namespace lvhost::plan
