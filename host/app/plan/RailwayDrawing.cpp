#include "PlanDrawings.h"

#include <cstring>
#include <sstream>
#include <string>

#include "ElementDatabase.h"
#include "PlanCanvas.h"
#include "ProjectElements.h"

namespace lvhost::plan {

namespace {

// The element's ID text, as the user gave it.
std::string ElementId(sim::HostSim& host, const API_Guid& guid)
{
    const std::vector<char>* bytes =
        host.Elements().StoredPart(guid, sim::ElementDatabase::InfoString);
    if (bytes == nullptr) return "";
    std::u16string units(bytes->size() / sizeof(char16_t), u'\0');
    if (!units.empty()) std::memcpy(units.data(), bytes->data(), units.size() * sizeof(char16_t));
    units.resize(std::char_traits<char16_t>::length(units.c_str()));
    return Utf8(units);
}

}  // namespace

// A railway's result object: the bed between its two densified edges, as a
// road's, with its ID written beside it. Its cut and fill objects lie on
// the hidden operator layer.
void DrawRailway(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                 std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "railway-edge", &edges);
    if (outline.empty()) return;
    std::ostringstream tracks;
    tracks << "data-id=\"" << Escaped(ElementId(host, object.header.guid)) << "\" data-tracks=\""
           << params.Number("et_num_track", 1) << "\" ";
    svg << ObjectGroup(frame, "railway", "#402010", 1.5, tracks.str())
        << ">\n<path class=\"railway-bed\" fill=\"#b09070\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    // Its ID beside the middle of its left edge.
    PlacedRows left;
    const std::string id = ElementId(host, object.header.guid);
    if (!id.empty() && PlacedList(frame, object, params, "road_SX", 2, 1, &left)) {
        const API_Coord middle = left.plan[left.plan.size() / 2];
        notes.texts +=
            "<g class=\"railway-labels\" font-size=\"11\" font-weight=\"bold\" "
            "fill=\"#402010\" stroke=\"white\" stroke-width=\"3\" "
            "paint-order=\"stroke\">\n" +
            Label(frame, "railway-label", middle.x, middle.y, id) + "</g>\n";
    }
    AddLegend(notes, "#b09070", "railway");
}

}  // namespace lvhost::plan
