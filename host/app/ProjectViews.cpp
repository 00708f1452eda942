#include "ProjectViews.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "HostSim.h"
#include "Model3D.h"
#include "ProjectElements.h"

namespace {

using lvhost::ElementsOf;
using lvhost::ObjectParams;
using lvhost::PartName;
using lvhost::Terrain;
using lvhost::Terrains;
using lvhost::TopLevel;

}  // namespace

void PrintReport(sim::HostSim& host, std::ostream& out)
{
    out << "Project report\n";
    const auto hotspots = ElementsOf(host, API_HotspotID);
    out << "  survey points (hotspots): " << hotspots.size();
    if (!hotspots.empty()) {
        double x0 = std::numeric_limits<double>::max(), x1 = std::numeric_limits<double>::lowest();
        double y0 = x0, y1 = x1;
        for (const API_Element* e : hotspots) {
            x0 = std::min(x0, e->hotspot.position.x), x1 = std::max(x1, e->hotspot.position.x);
            y0 = std::min(y0, e->hotspot.position.y), y1 = std::max(y1, e->hotspot.position.y);
        }
        char box[160];
        std::snprintf(box, sizeof box, ", x %.3f to %.3f, y %.3f to %.3f", x0, x1, y0, y1);
        out << box;
    }
    out << "\n";
    out << "  constraint lines (lines): " << ElementsOf(host, API_LineID).size()
        << ", polylines: " << ElementsOf(host, API_PolyLineID).size()
        << ", fills: " << ElementsOf(host, API_HatchID).size() << "\n";
    if (const size_t sets = ElementsOf(host, API_CamSetID).size())
        out << "  camera sets: " << sets << ", cameras: " << ElementsOf(host, API_CameraID).size()
            << "\n";
    const std::vector<Terrain> terrains = Terrains(host);
    out << "  terrains: " << terrains.size() << "\n";
    for (size_t i = 0; i < terrains.size(); ++i) {
        const Terrain& t = terrains[i];
        out << "    terrain " << i + 1 << ": ";
        if (!t.surface || t.surface->vertices.empty()) {
            out << "no surface\n";
            continue;
        }
        double low = std::numeric_limits<double>::max(),
               high = std::numeric_limits<double>::lowest();
        for (const API_Coord3D& v : t.surface->vertices)
            low = std::min(low, v.z), high = std::max(high, v.z);
        char range[96];
        std::snprintf(range, sizeof range, "heights %.3f to %.3f", t.base + low, t.base + high);
        out << t.surface->vertices.size() << " vertices, " << t.surface->triangles.size()
            << " triangles, " << range << "\n";
        size_t linked = 0;
        for (const sim::Model3D::Link& link : host.Models().Links())
            if (link.target == t.record->header.guid || link.operatorGuid == t.record->header.guid)
                ++linked;
        if (linked > 0) out << "      solid links: " << linked << "\n";
    }
    std::map<std::string, int> parts;
    for (const API_Element* e : ElementsOf(host, API_ObjectID))
        ++parts[PartName(host, e->object.libPartIndex)];
    out << "  objects: " << ElementsOf(host, API_ObjectID).size() << "\n";
    for (const auto& [name, count] : parts) out << "    " << name << ": " << count << "\n";
    // Buildings and walls by their position, with what sets their size.
    for (const char* kind : {"LV_BUILDING", "LV_WALL"}) {
        bool first = true;
        for (const API_Element* e : ElementsOf(host, API_ObjectID)) {
            if (PartName(host, e->object.libPartIndex) != kind) continue;
            if (first) out << (kind[3] == 'B' ? "  buildings:\n" : "  walls:\n");
            first = false;
            const ObjectParams params(host, e->header.guid);
            char line[200];
            if (kind[3] == 'B') {
                std::snprintf(
                    line, sizeof line, "at %.3f %.3f: top %.3f m, height %.3f m, material %d",
                    e->object.position.x, e->object.position.y, TopLevel(params),
                    params.Number("acca_palazzo", 0.0), int(params.Number("mat_oggetto", 0.0)));
            } else {
                size_t columns = 1;
                const size_t cells = params.Cells("perimetro_base", &columns).size();
                const size_t rows = cells / columns;
                std::snprintf(line, sizeof line,
                              "at %.3f %.3f: %zu vertices, height %.3f m, thickness %.3f m, %s",
                              e->object.position.x, e->object.position.y, rows,
                              params.Number("ZZYZX", 0.0), params.Number("spessore", 0.0),
                              params.Text("posizione").c_str());
            }
            out << "    " << line << "\n";
        }
    }
    // The volume table of a contour-lines object ("quantita": per row the
    // second and the first volume; "identificatori": object and terrain).
    for (const API_Element* e : ElementsOf(host, API_ObjectID)) {
        if (PartName(host, e->object.libPartIndex) != "LV_CONTOURLINES") continue;
        const ObjectParams params(host, e->header.guid);
        size_t numberColumns = 1, textColumns = 1;
        const std::vector<double> numbers = params.Cells("quantita", &numberColumns);
        const std::vector<std::string> texts = params.Texts("identificatori", &textColumns);
        if (numberColumns < 2 || textColumns < 2) continue;
        const size_t rows = std::min(numbers.size() / numberColumns, texts.size() / textColumns);
        bool any = false;
        for (size_t r = 0; r < rows; ++r) any = any || !texts[r * textColumns].empty();
        if (!any) continue;
        out << "  volumes:\n";
        char line[160];
        for (size_t r = 0; r < rows; ++r) {
            const double second = numbers[r * numberColumns];
            const double first = numbers[r * numberColumns + 1];
            std::snprintf(line, sizeof line, "fill %.3f m3, cut %.3f m3, net %.3f m3", first,
                          -second, first + second);
            out << "    " << texts[r * textColumns] << " on " << texts[r * textColumns + 1] << ": "
                << line << "\n";
        }
    }
}
