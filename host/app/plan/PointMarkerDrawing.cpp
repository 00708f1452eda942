#include "PlanDrawings.h"

#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

// A point marker: each listed point ("coordinates", rows of x, y, z) with
// its code ("codice").
void DrawPointMarker(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& /*notes*/)
{
    const ObjectParams params(host, object.header.guid);
    size_t columns = 1, codeColumns = 1;
    const std::vector<double> cells = params.Cells("coordinates", &columns);
    const std::vector<std::string> codes = params.Texts("codice", &codeColumns);
    if (columns < 3) return;
    std::string labels;
    svg << "<g class=\"point-marker\" fill=\"#600060\" " << MetreGroup(frame) << ">\n";
    for (size_t row = 0; row < cells.size() / columns; ++row) {
        const std::string code = row < codes.size() ? codes[row] : std::string();
        const double* cell = &cells[row * columns];
        labels += Label(frame, "point-label", cell[0], cell[1],
                        code.empty() ? Level(cell[2]) : code + " " + Level(cell[2]));
        svg << "<circle class=\"spot\" "
            << Centre(frame, cells[row * columns], cells[row * columns + 1]) << " r=\""
            << frame.Stroke(2.0) << "\" data-z=\"" << Metres(cells[row * columns + 2])
            << "\" data-code=\"" << Escaped(code) << "\"/>\n";
    }
    // Each point's code and height beside it.
    svg << "</g>\n<g class=\"point-marker-labels\" font-size=\"10\" fill=\"#600060\">\n"
        << labels << "</g>\n";
}

}  // namespace lvhost::plan
