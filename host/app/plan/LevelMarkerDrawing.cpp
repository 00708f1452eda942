#include "PlanDrawings.h"

#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// Level markers: a grid marker's nodes ("livello", rows from the lowest y,
// steps "passo_X" and "passo_Y" from the object's position) that have a
// level, or a single marker's spot at its position with "livello_singolo".
void DrawLevelMarker(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    const API_Coord at = object.object.position;
    std::string spots, labels;
    const std::string r = frame.Stroke(4.0);
    auto spot = [&](double x, double y, double z) {
        spots += "<circle class=\"spot\" " + Centre(frame, x, y) + " r=\"" + r + "\" data-z=\"" +
                 Metres(z) + "\"/>\n";
        frame.Cover(x, y, 0.0);
        labels += "<text class=\"level-label\" x=\"" + frame.X(x) + "\" y=\"" + frame.Y(y) +
                  "\" dx=\"7\" dy=\"4\">" + Level(z) + "</text>\n";
    };
    if (params.Number("matrice", 0.0) != 0.0) {
        size_t columns = 1;
        const std::vector<double> levels = params.Cells("livello", &columns);
        const double sx = params.Number("passo_X", 0.0), sy = params.Number("passo_Y", 0.0);
        for (size_t k = 0; k < levels.size(); ++k) {
            if (levels[k] <= -9999999999.0) continue;
            spot(at.x + double(k % columns) * sx, at.y + double(k / columns) * sy, levels[k]);
        }
    } else {
        spot(at.x, at.y, params.Number("livello_singolo", 0.0));
    }
    // A ring and a bold level with a white ground: it stands out from the
    // spot heights of a point marker round it.
    svg << "<g class=\"level-marker\" fill=\"white\" stroke=\"#006000\" stroke-width=\""
        << frame.Stroke(2.0) << "\" " << MetreGroup(frame) << ">\n"
        << spots << "</g>\n";
    notes.texts +=
        "<g class=\"level-marker-labels\" font-size=\"12\" font-weight=\"bold\" "
        "fill=\"#006000\" stroke=\"white\" stroke-width=\"3\" paint-order=\"stroke\">\n" +
        labels + "</g>\n";
    AddLegend(notes, "#006000", "level marker");
}

}  // namespace lvhost::plan
