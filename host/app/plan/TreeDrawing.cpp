#include "PlanDrawings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A tree's crown: a circle round its position as wide as the branch tips
// reach ("XY_box", relative to the unit trunk, scaled by "ZZYZX" over
// "max_height"), with its height.
void DrawTree(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    size_t columns = 1;
    const std::vector<double> box = params.Cells("XY_box", &columns);
    const double top = params.Number("max_height", 0.0);
    const double height = params.Number("ZZYZX", 0.0);
    if (box.size() < 4 || !(top > 0.0)) return;
    double reach = 0.0;
    for (double v : box) reach = std::max(reach, std::fabs(v));
    const double radius = reach * height / top;
    frame.Cover(object.object.position.x, object.object.position.y, radius);
    svg << "<g class=\"tree\" fill=\"#40a040\" fill-opacity=\"0.5\" stroke=\"#206020\" "
        << MetreGroup(frame) << ">\n<circle class=\"crown\" "
        << Centre(frame, object.object.position.x, object.object.position.y) << " r=\""
        << Metres(radius) << "\" data-height=\"" << Metres(height) << "\" data-branches=\""
        << Metres(params.Number("enne_rami", 0.0)) << "\"/>\n</g>\n";
    AddLegend(notes, "#40a040", "tree");
}

}  // namespace lvhost::plan
