#include "PlanDrawings.h"

#include <algorithm>
#include <string>
#include <vector>

#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// How wide a text is in the plan's sans-serif, in units of its size: its
// figures and most letters take about 0.64, a point or a comma half that.
double Ems(const std::string& text)
{
    double ems = 0.0;
    for (char c : text) ems += c == '.' || c == ',' || c == ' ' ? 0.32 : 0.64;
    return ems;
}

// The add-on lists a point without a code as "00000": no code to show.
bool NoCode(const std::string& code)
{
    return code.find_first_not_of("0 ") == std::string::npos;
}

}  // namespace

// A point marker: each listed point ("coordinates", rows of x, y, z) with
// its code ("codice"). Each point's height stands centred above its spot
// and its code below, at a size that keeps neighbouring labels apart at the
// plan's scale.
void DrawPointMarker(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    size_t columns = 1, codeColumns = 1;
    const std::vector<double> cells = params.Cells("coordinates", &columns);
    const std::vector<std::string> codes = params.Texts("codice", &codeColumns);
    if (columns < 3) return;
    const size_t rows = cells.size() / columns;
    std::vector<API_Coord> spots;
    double widest = 1.0;
    for (size_t row = 0; row < rows; ++row) {
        const double* cell = &cells[row * columns];
        spots.push_back({cell[0], cell[1]});
        widest = std::max(widest, Ems(Level(cell[2])));
        if (row < codes.size() && !NoCode(codes[row])) widest = std::max(widest, Ems(codes[row]));
    }
    // The widest label takes at most 0.85 of the spacing, a height and a
    // code at most 0.8 of it up and down; never larger than the plan's other
    // texts.
    const double spacing = TypicalSpacing(spots) * frame.Scale();
    const double size =
        spacing > 0 ? std::min({10.0, 0.85 * spacing / widest, 0.4 * spacing}) : 10.0;
    const double r = std::min(2.0, std::max(0.5, size / 5));
    std::string heights, names;
    svg << "<g class=\"point-marker\" fill=\"#600060\" " << MetreGroup(frame) << ">\n";
    for (size_t row = 0; row < rows; ++row) {
        const std::string code = row < codes.size() ? codes[row] : std::string();
        const double* cell = &cells[row * columns];
        frame.Cover(cell[0], cell[1], 0.0);
        const std::string x = frame.X(cell[0]), y = frame.Y(cell[1]);
        heights += "<text class=\"point-label\" x=\"" + x + "\" y=\"" + y + "\" dy=\"" +
                   PlanFrame::Number(-r - 0.25 * size) + "\">" + Level(cell[2]) + "</text>\n";
        if (!NoCode(code))
            names += "<text class=\"point-code\" x=\"" + x + "\" y=\"" + y + "\" dy=\"" +
                     PlanFrame::Number(r + 0.85 * size) + "\">" + Escaped(code) + "</text>\n";
        svg << "<circle class=\"spot\" " << Centre(frame, cell[0], cell[1]) << " r=\""
            << frame.Stroke(r) << "\" data-z=\"" << Metres(cell[2]) << "\" data-code=\""
            << Escaped(code) << "\"/>\n";
    }
    // White round each glyph so that the bands and lines under it do not
    // swallow it.
    svg << "</g>\n";
    notes.texts += "<g class=\"point-marker-labels\" font-size=\"" + PlanFrame::Number(size) +
                   "\" text-anchor=\"middle\" fill=\"#600060\" stroke=\"white\" stroke-width=\"" +
                   PlanFrame::Number(size / 5) +
                   "\" stroke-opacity=\"0.8\" paint-order=\"stroke\">\n" + heights + names +
                   "</g>\n";
    AddLegend(notes, "#600060", "spot height");
}

}  // namespace lvhost::plan
