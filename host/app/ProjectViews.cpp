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

// Sorts words: dealt by their top 16 bits (those the words use) into
// buckets, each small and sorted where it lies, so a million places cost
// about two passes rather than a comparison sort's twenty.
static void SortWords(std::vector<UInt64>& words, std::vector<UInt64>& buffer)
{
    UInt64 all = 0;
    for (const UInt64 w : words) all |= w;
    const int width = all != 0 ? 64 - __builtin_clzll(all) : 0;
    const int shift = std::max(width - 16, 0);
    std::vector<size_t> start((size_t(1) << 16) + 1);
    for (const UInt64 w : words) ++start[size_t(w >> shift) + 1];
    for (size_t b = 1; b < start.size(); ++b) start[b] += start[b - 1];
    buffer.resize(words.size());
    std::vector<size_t> next(start.begin(), start.end() - 1);
    for (const UInt64 w : words) buffer[next[size_t(w >> shift)]++] = w;
    for (size_t b = 0; b + 1 < start.size(); ++b)
        if (start[b + 1] - start[b] > 1)
            std::sort(buffer.begin() + std::ptrdiff_t(start[b]),
                      buffer.begin() + std::ptrdiff_t(start[b + 1]));
    words.swap(buffer);
}

// std::llround without the library call: the nearest whole number, halves
// away from zero.
static long long Nearest(double v)
{
    if (!(std::fabs(v) < 1e18)) return std::llround(v);
    long long whole = static_cast<long long>(v);
    const double part = v - double(whole);
    if (part >= 0.5)
        ++whole;
    else if (part <= -0.5)
        --whole;
    return whole;
}

// How many of the sorted places beyond those of the sorted vertices each
// place holds, summed: one step through each.
template <typename Place>
static size_t Beyond(const std::vector<Place>& vertices, const std::vector<Place>& places)
{
    size_t out = 0;
    size_t v = 0;
    for (size_t p = 0; p < places.size();) {
        const Place& here = places[p];
        const size_t first = p;
        while (p < places.size() && places[p] == here) ++p;
        while (v < vertices.size() && vertices[v] < here) ++v;
        size_t standing = 0;
        for (; v < vertices.size() && vertices[v] == here; ++v) ++standing;
        if (p - first > standing) out += p - first - standing;
    }
    return out;
}

// The survey points the terrain leaves out: those none of its vertices
// stands for. A vertex is one survey point's copy (they coincide to the
// micrometre); of two points at one place, one is left out. Both sides
// sorted by place: at each place, the points beyond its vertices are out.
// A place is one word when the survey spans less than 2^32 micrometres each
// way (4 km), as most do, else a pair.
static size_t PointsLeftOut(const Terrain& terrain, const std::vector<API_Coord>& points)
{
    using Key = std::pair<long long, long long>;
    const auto key = [](double x, double y) { return Key{Nearest(x * 1e6), Nearest(y * 1e6)}; };
    const std::vector<API_Coord3D>& ground = terrain.ground->vertices;
    long long x0 = std::numeric_limits<long long>::max(), y0 = x0;
    long long x1 = std::numeric_limits<long long>::min(), y1 = x1;
    const auto extend = [&](double x, double y) {
        const Key k = key(x, y);
        x0 = std::min(x0, k.first), x1 = std::max(x1, k.first);
        y0 = std::min(y0, k.second), y1 = std::max(y1, k.second);
    };
    for (const API_Coord3D& v : ground) extend(v.x, v.y);
    for (const API_Coord& p : points) extend(p.x, p.y);
    constexpr UInt64 kSpan = (UInt64(1) << 32) - 1;
    if (x1 < x0 || (UInt64(x1) - UInt64(x0) <= kSpan && UInt64(y1) - UInt64(y0) <= kSpan)) {
        const auto word = [&](double x, double y) {
            const Key k = key(x, y);
            return (UInt64(k.first) - UInt64(x0)) << 32 | (UInt64(k.second) - UInt64(y0));
        };
        std::vector<UInt64> vertices, placed, buffer;
        vertices.reserve(ground.size());
        for (const API_Coord3D& v : ground) vertices.push_back(word(v.x, v.y));
        placed.reserve(points.size());
        for (const API_Coord& p : points) placed.push_back(word(p.x, p.y));
        SortWords(vertices, buffer);
        SortWords(placed, buffer);
        return Beyond(vertices, placed);
    }
    std::vector<Key> vertices, placed;
    vertices.reserve(ground.size());
    for (const API_Coord3D& v : ground) vertices.push_back(key(v.x, v.y));
    placed.reserve(points.size());
    for (const API_Coord& p : points) placed.push_back(key(p.x, p.y));
    std::sort(vertices.begin(), vertices.end());
    std::sort(placed.begin(), placed.end());
    return Beyond(vertices, placed);
}

void PrintReport(sim::HostSim& host, std::ostream& out, const ReportOptions& options)
{
    const auto F = [](double value) { return lvhost::Fixed(value); };
    out << "Project report\n";
    // The points' places are read once, for their extent and for each terrain.
    std::vector<API_Coord> hotspots;
    {
        const auto records = ElementsOf(host, API_HotspotID);
        hotspots.reserve(records.size());
        for (const API_Element& e : records) hotspots.push_back(e.hotspot.position);
    }
    out << "  survey points (hotspots): " << hotspots.size();
    if (!hotspots.empty()) {
        double x0 = std::numeric_limits<double>::max(), x1 = std::numeric_limits<double>::lowest();
        double y0 = x0, y1 = x1;
        for (const API_Coord& c : hotspots) {
            x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
            y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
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
    // Its heights alone are asked of the graded surface: a grading that
    // keeps the ground's lowest and highest need not be done for them.
    const std::vector<Terrain> terrains = Terrains(host, false);
    out << "  terrains: " << terrains.size() << "\n";
    for (size_t i = 0; i < terrains.size(); ++i) {
        const Terrain& t = terrains[i];
        out << "    terrain " << i + 1 << ": ";
        double low = 0.0, high = 0.0;
        if (!host.Models().SurfaceHeights(t.record.header.guid, &low, &high) || !t.ground) {
            out << "no surface\n";
            continue;
        }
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
            lvhost::plan::ContourLinesStale(host, e, options.staleByVertices))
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
        // What was measured in this session tells it without measuring
        // again: a terrain measured before on the same ground, but not
        // with its links and their objects as they stand, changed since.
        double stored = 0.0, now = 0.0;
        bool changed = false;
        for (size_t r = 0; r < rows; ++r)
            stored += numbers[r * numberColumns] + numbers[r * numberColumns + 1];
        for (const Terrain& t : terrains) {
            double change = 0.0;
            bool measured = false;
            if (host.Models().MeasuredChange(t.record.header.guid, &change, &measured))
                now += change;
            else if (measured)
                changed = true;
            else
                now += host.Models().GradedChange(t.record.header.guid);
        }
        const bool stale = changed || std::fabs(stored - now) > 1e-3 + 1e-6 * std::fabs(now);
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
