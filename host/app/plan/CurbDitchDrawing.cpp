#include "PlanDrawings.h"

#include <algorithm>
#include <string>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// A curb or a ditch's result object: its path ("et_curb_node", rows of x,
// y, tag, z in the object's frame) with its heights; a ditch as wide as its
// top, or as the least band where that is narrower on paper. A ditch's cut
// object draws nothing.
void DrawNodePath(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes, bool ditch)
{
    const ObjectParams params(host, object.header.guid);
    if (ditch && params.Number("onlyCut", 0) != 0) return;
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "et_curb_node", 3, 2, &rows)) return;
    const char* kind = ditch ? "ditch" : "curb";
    const char* colour = ditch ? "#3070c0" : "#202020";
    const double top = params.Number("xTopGeom", 1.0);
    const std::string width =
        ditch ? Metres(std::max(top, kLeastBand / frame.Scale())) : frame.Stroke(2.0);
    svg << "<g class=\"" << kind << "\" " << MetreGroup(frame) << ">\n<polyline class=\"" << kind
        << "-path\" fill=\"none\" stroke=\"" << colour << "\" stroke-opacity=\"0.7\" "
        << "stroke-width=\"" << width << "\" points=\"" << Joined(rows.points) << "\" data-z=\""
        << Joined(rows.zs) << "\" data-level=\"" << Metres(object.object.level) << "\"";
    if (ditch) svg << " data-width=\"" << Metres(top) << "\"";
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
