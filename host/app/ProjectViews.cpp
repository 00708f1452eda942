#include "ProjectViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HostSim.h"
#include "Model3D.h"
#include "ProjectElements.h"
#include "ScenarioText.h"
#include "plan/PlanDrawings.h"

namespace {

using lvhost::ElementRecords;
using lvhost::ElementsOf;
using lvhost::ObjectParams;
using lvhost::PartName;
using lvhost::Terrain;
using lvhost::Terrains;
using lvhost::TopLevel;

}  // namespace

// The survey points the terrain leaves out: those none of its vertices
// stands for. A vertex is one survey point's copy (they coincide to the
// micrometre); of two points at one place, one is left out. Both sides
// sorted by place: at each place, the points beyond its vertices are out.
static size_t PointsLeftOut(const Terrain& terrain, const ElementRecords& points)
{
    using Key = std::pair<long long, long long>;
    const auto key = [](double x, double y) {
        return std::make_pair(std::llround(x * 1e6), std::llround(y * 1e6));
    };
    std::vector<Key> vertices, placed;
    vertices.reserve(terrain.ground->vertices.size());
    for (const API_Coord3D& v : terrain.ground->vertices) vertices.push_back(key(v.x, v.y));
    placed.reserve(points.size());
    for (const API_Element& e : points)
        placed.push_back(key(e.hotspot.position.x, e.hotspot.position.y));
    std::sort(vertices.begin(), vertices.end());
    std::sort(placed.begin(), placed.end());
    size_t out = 0;
    auto vertex = vertices.begin();
    for (auto point = placed.begin(); point != placed.end();) {
        const auto pointEnd = std::upper_bound(point, placed.end(), *point);
        vertex = std::lower_bound(vertex, vertices.end(), *point);
        const auto vertexEnd = std::upper_bound(vertex, vertices.end(), *point);
        const size_t here = size_t(pointEnd - point), standing = size_t(vertexEnd - vertex);
        if (here > standing) out += here - standing;
        point = pointEnd, vertex = vertexEnd;
    }
    return out;
}

void PrintReport(sim::HostSim& host, std::ostream& out)
{
    const auto F = [](double value) { return lvhost::Fixed(value); };
    out << "Project report\n";
    const auto hotspots = ElementsOf(host, API_HotspotID);
    out << "  survey points (hotspots): " << hotspots.size();
    if (!hotspots.empty()) {
        double x0 = std::numeric_limits<double>::max(), x1 = std::numeric_limits<double>::lowest();
        double y0 = x0, y1 = x1;
        for (const API_Element& e : hotspots) {
            x0 = std::min(x0, e.hotspot.position.x), x1 = std::max(x1, e.hotspot.position.x);
            y0 = std::min(y0, e.hotspot.position.y), y1 = std::max(y1, e.hotspot.position.y);
        }
        out << ", x " << F(x0) << " to " << F(x1) << ", y " << F(y0) << " to " << F(y1);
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
        if (!t.surface || t.surface->vertices.empty() || !t.ground) {
            out << "no surface\n";
            continue;
        }
        double low = std::numeric_limits<double>::max(),
               high = std::numeric_limits<double>::lowest();
        for (const API_Coord3D& v : t.surface->vertices)
            low = std::min(low, v.z), high = std::max(high, v.z);
        // Its own points counted, its heights as graded.
        out << t.ground->vertices.size() << " vertices, " << t.ground->triangles.size()
            << " triangles, heights " << F(t.base + low) << " to " << F(t.base + high);
        if (!hotspots.empty())
            out << ", " << PointsLeftOut(t, hotspots) << " of " << hotspots.size()
                << " survey points left out of it";
        out << "\n";
        size_t linked = 0;
        for (const sim::Model3D::Link& link : host.Models().Links())
            if (link.target == t.record.header.guid || link.operatorGuid == t.record.header.guid)
                ++linked;
        if (linked > 0) out << "      solid links: " << linked << "\n";
    }
    std::map<std::string, int> parts;
    // A road's cross-section is a road object that reads as a section.
    for (const API_Element& e : ElementsOf(host, API_ObjectID)) {
        const std::string part = PartName(host, e.object.libPartIndex);
        const bool section =
            part == "LV_ROAD" && ObjectParams(host, e.header.guid).Number("sezione", 0) != 0;
        ++parts[section ? part + " cross-sections" : part];
    }
    out << "  objects: " << ElementsOf(host, API_ObjectID).size() << "\n";
    for (const auto& [name, count] : parts) out << "    " << name << ": " << count << "\n";
    // The lines are placed anew only by the tools and Data update.
    for (const API_Element& e : ElementsOf(host, API_ObjectID))
        if (PartName(host, e.object.libPartIndex) == "LV_CONTOURLINES" &&
            lvhost::plan::ContourLinesStale(host, e))
            out << "  contour lines (stale: the terrain or its earthworks changed since they were "
                   "placed)\n";
    // Buildings and walls by their position, with what sets their size.
    for (const char* kind : {"LV_BUILDING", "LV_WALL"}) {
        bool first = true;
        for (const API_Element& e : ElementsOf(host, API_ObjectID)) {
            if (PartName(host, e.object.libPartIndex) != kind) continue;
            if (first) out << (kind[3] == 'B' ? "  buildings:\n" : "  walls:\n");
            first = false;
            const ObjectParams params(host, e.header.guid);
            out << "    at " << F(e.object.position.x) << " " << F(e.object.position.y) << ": ";
            if (kind[3] == 'B') {
                out << "top " << F(TopLevel(params)) << " m, height "
                    << F(params.Number("acca_palazzo", 0.0)) << " m, material "
                    << int(params.Number("mat_oggetto", 0.0));
            } else {
                size_t columns = 1;
                const size_t cells = params.Cells("perimetro_base", &columns).size();
                out << cells / columns << " vertices, height " << F(params.Number("ZZYZX", 0.0))
                    << " m, thickness " << F(params.Number("spessore", 0.0)) << " m, "
                    << params.Text("posizione");
            }
            out << "\n";
        }
    }
    // The volume table of a contour-lines object ("quantita": per row the
    // second and the first volume; "identificatori": object and terrain).
    for (const API_Element& e : ElementsOf(host, API_ObjectID)) {
        if (PartName(host, e.object.libPartIndex) != "LV_CONTOURLINES") continue;
        const ObjectParams params(host, e.header.guid);
        size_t numberColumns = 1, textColumns = 1;
        const std::vector<double> numbers = params.Cells("quantita", &numberColumns);
        const std::vector<std::string> texts = params.Texts("identificatori", &textColumns);
        if (numberColumns < 2 || textColumns < 2) continue;
        const size_t rows = std::min(numbers.size() / numberColumns, texts.size() / textColumns);
        bool any = false;
        for (size_t r = 0; r < rows; ++r) any = any || !texts[r * textColumns].empty();
        if (!any) continue;
        // The table holds what the earthworks changed when it was computed:
        // not what they change now, once the terrain or an earthwork moved.
        double stored = 0.0, now = 0.0;
        for (size_t r = 0; r < rows; ++r)
            stored += numbers[r * numberColumns] + numbers[r * numberColumns + 1];
        for (const Terrain& t : terrains) now += host.Models().GradedChange(t.record.header.guid);
        const bool stale = std::fabs(stored - now) > 1e-3 + 1e-6 * std::fabs(now);
        out << (stale ? "  volumes (stale: the terrain or its earthworks changed since):\n"
                      : "  volumes:\n");
        for (size_t r = 0; r < rows; ++r) {
            const double second = numbers[r * numberColumns];
            const double first = numbers[r * numberColumns + 1];
            // A group's removals add (its fill) or take away (its cut); a
            // ditch has a cut alone.
            const double fill = std::max(first, 0.0) + std::max(second, 0.0);
            const double cut = 0.0 - std::min(first, 0.0) - std::min(second, 0.0);
            out << "    " << texts[r * textColumns] << " on " << texts[r * textColumns + 1]
                << ": fill " << F(fill) << " m3, cut " << F(cut) << " m3, net " << F(first + second)
                << " m3\n";
        }
    }
}
