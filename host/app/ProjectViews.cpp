#include "ProjectViews.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimLibraries.h"

namespace {

using sim::ElementDatabase;

template <class T>
std::vector<T> PartItems(const std::vector<char>* bytes)
{
    std::vector<T> items;
    if (bytes == nullptr) return items;
    items.resize(bytes->size() / sizeof(T));
    if (!items.empty()) std::memcpy(items.data(), bytes->data(), items.size() * sizeof(T));
    return items;
}

std::vector<const API_Element*> ElementsOf(sim::HostSim& host, Int32 type)
{
    std::vector<const API_Element*> records;
    GS::Array<API_Guid> guids;
    if (host.Elements().GetElementList(type, &guids) != NoError) return records;
    for (UInt32 i = 0; i < guids.GetSize(); ++i)
        if (const API_Element* record = host.Elements().StoredRecord(guids[i]))
            if (record->header.type == type) records.push_back(record);
    return records;
}

// The rings of a polygon memo: contour k ends at ends[k]; coordinates count
// from 1 and each ring repeats its first vertex at its end.
std::vector<std::vector<API_Coord>> Rings(const API_Polygon& poly,
                                          const std::vector<API_Coord>& coords,
                                          const std::vector<Int32>& ends)
{
    std::vector<std::vector<API_Coord>> rings;
    const Int32 n = std::min(poly.coordCount, Int32(coords.size()) - 1);
    std::vector<Int32> bounds{0};
    if (poly.contourCount < 1 || ends.size() < size_t(poly.contourCount) + 1)
        bounds.push_back(n);
    else
        for (Int32 k = 1; k <= poly.contourCount; ++k)
            bounds.push_back(std::clamp(ends[size_t(k)], bounds.back(), n));
    for (size_t k = 1; k < bounds.size(); ++k) {
        std::vector<API_Coord> ring;
        for (Int32 i = bounds[k - 1] + 1; i <= bounds[k]; ++i) ring.push_back(coords[size_t(i)]);
        if (!ring.empty()) rings.push_back(std::move(ring));
    }
    return rings;
}

std::string PartName(sim::HostSim& host, Int32 index)
{
    sim::Libraries::PartRef part;
    if (host.Libs().PartOfIndex(index, &part) && !part.missing) return part.name;
    return "part " + std::to_string(index);
}

// Text for an SVG attribute or element, with the five reserved characters
// escaped and control characters left out.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    return out;
}

struct Terrain {
    const API_Element* record;
    std::shared_ptr<const sim::MeshSurface> surface;
    double base;  // story level + mesh level
};

std::vector<Terrain> Terrains(sim::HostSim& host)
{
    std::vector<Terrain> terrains;
    for (const API_Element* mesh : ElementsOf(host, API_MeshID)) {
        double story = 0.0;
        host.Elements().StoryLevel(mesh->header.story, &story);
        terrains.push_back(
            {mesh, host.Models().SurfaceOf(mesh->header.guid), story + mesh->mesh.level});
    }
    return terrains;
}

// Plan coordinates onto the drawing: y up becomes y down, the box's corner
// at the origin, about 1000 units across.
class PlanFrame {
public:
    void Add(double x, double y)
    {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        yMin = std::min(yMin, y), yMax = std::max(yMax, y);
    }
    bool Empty() const { return xMin > xMax; }
    bool Holds(double x, double y) const
    {
        const double slack = 20.0 / scale;
        return x >= xMin - slack && x <= xMax + slack && y >= yMin - slack && y <= yMax + slack;
    }
    void Fix()
    {
        if (xMin > xMax) xMin = yMin = 0.0, xMax = yMax = 1.0;
        const double extent = std::max({xMax - xMin, yMax - yMin, 1e-9});
        scale = 1000.0 / extent;
        margin = 20.0;
    }
    std::string X(double x) const { return Number((x - xMin) * scale + margin); }
    std::string Y(double y) const { return Number((yMax - y) * scale + margin); }
    std::string Point(const API_Coord& c) const { return X(c.x) + "," + Y(c.y); }
    double Width() const { return (xMax - xMin) * scale + 2 * margin; }
    double Height() const { return (yMax - yMin) * scale + 2 * margin; }

    static std::string Number(double value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", std::isfinite(value) ? value : 0.0);
        return text;
    }

private:
    double xMin = std::numeric_limits<double>::max(), xMax = std::numeric_limits<double>::lowest();
    double yMin = std::numeric_limits<double>::max(), yMax = std::numeric_limits<double>::lowest();
    double scale = 1.0;
    double margin = 0.0;
};

// Low ground green, high ground brown.
std::string Shade(double t)
{
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
    const int r = int(std::lround(90 + t * (170 - 90)));
    const int g = int(std::lround(170 + t * (120 - 170)));
    const int b = int(std::lround(90 + t * (60 - 90)));
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", r, g, b);
    return text;
}

}  // namespace

bool WritePlan(sim::HostSim& host, const std::filesystem::path& file)
{
    ElementDatabase& db = host.Elements();
    const auto hotspots = ElementsOf(host, API_HotspotID);
    const auto lines = ElementsOf(host, API_LineID);
    const auto polylines = ElementsOf(host, API_PolyLineID);
    const auto fills = ElementsOf(host, API_HatchID);
    const auto objects = ElementsOf(host, API_ObjectID);
    const std::vector<Terrain> terrains = Terrains(host);

    PlanFrame frame;
    for (const API_Element* e : hotspots) frame.Add(e->hotspot.position.x, e->hotspot.position.y);
    for (const API_Element* e : lines) {
        frame.Add(e->line.begin.x, e->line.begin.y);
        frame.Add(e->line.end.x, e->line.end.y);
    }
    for (const auto* group : {&polylines, &fills})
        for (const API_Element* e : *group)
            for (const auto& ring :
                 Rings(e->header.type == API_HatchID ? e->hatch.poly : e->polyLine.poly,
                       PartItems<API_Coord>(db.StoredPart(e->header.guid, ElementDatabase::Coords)),
                       {}))
                for (const API_Coord& c : ring) frame.Add(c.x, c.y);
    for (const Terrain& t : terrains)
        if (t.surface)
            for (const API_Coord3D& v : t.surface->vertices) frame.Add(v.x, v.y);
    // Objects that keep their drawing in their parameters stand at the origin,
    // far from a survey in national coordinates: they frame the plan only
    // when nothing else does, and are listed when they fall outside it.
    if (frame.Empty())
        for (const API_Element* e : objects) frame.Add(e->object.position.x, e->object.position.y);
    frame.Fix();

    std::ostringstream svg;
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << PlanFrame::Number(frame.Width())
        << "\" height=\"" << PlanFrame::Number(frame.Height()) << "\" viewBox=\"0 0 "
        << PlanFrame::Number(frame.Width()) << " " << PlanFrame::Number(frame.Height()) << "\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";

    svg << "<g id=\"meshes\" stroke=\"none\">\n";
    for (const Terrain& t : terrains) {
        if (!t.surface) continue;
        double low = std::numeric_limits<double>::max(),
               high = std::numeric_limits<double>::lowest();
        for (const API_Coord3D& v : t.surface->vertices)
            low = std::min(low, v.z), high = std::max(high, v.z);
        for (const auto& triangle : t.surface->triangles) {
            double z = 0.0;
            svg << "<polygon points=\"";
            for (int k = 0; k < 3; ++k) {
                const API_Coord3D& v = t.surface->vertices[size_t(triangle[size_t(k)])];
                svg << (k == 0 ? "" : " ") << frame.Point({v.x, v.y});
                z += v.z / 3.0;
            }
            svg << "\" fill=\"" << Shade(high > low ? (z - low) / (high - low) : 0.0) << "\"/>\n";
        }
    }
    svg << "</g>\n<g id=\"fills\" fill=\"#8080ff\" fill-opacity=\"0.2\" stroke=\"#4040c0\" "
           "stroke-width=\"1\">\n";
    for (const API_Element* e : fills) {
        const auto coords =
            PartItems<API_Coord>(db.StoredPart(e->header.guid, ElementDatabase::Coords));
        const auto ends =
            PartItems<Int32>(db.StoredPart(e->header.guid, ElementDatabase::ContourEnds));
        svg << "<path fill-rule=\"evenodd\" d=\"";
        for (const auto& ring : Rings(e->hatch.poly, coords, ends)) {
            for (size_t i = 0; i < ring.size(); ++i)
                svg << (i == 0 ? "M" : " L") << frame.Point(ring[i]);
            svg << " Z ";
        }
        svg << "\"/>\n";
    }
    svg << "</g>\n<g id=\"polylines\" fill=\"none\" stroke=\"#804000\" stroke-width=\"1\">\n";
    for (const API_Element* e : polylines) {
        const auto coords =
            PartItems<API_Coord>(db.StoredPart(e->header.guid, ElementDatabase::Coords));
        const Int32 n = std::min(e->polyLine.poly.coordCount, Int32(coords.size()) - 1);
        if (n < 1) continue;
        svg << "<polyline points=\"";
        for (Int32 i = 1; i <= n; ++i) svg << (i == 1 ? "" : " ") << frame.Point(coords[size_t(i)]);
        svg << "\"/>\n";
    }
    svg << "</g>\n<g id=\"lines\" stroke=\"#c00000\" stroke-width=\"1\">\n";
    for (const API_Element* e : lines)
        svg << "<line x1=\"" << frame.X(e->line.begin.x) << "\" y1=\"" << frame.Y(e->line.begin.y)
            << "\" x2=\"" << frame.X(e->line.end.x) << "\" y2=\"" << frame.Y(e->line.end.y)
            << "\"/>\n";
    svg << "</g>\n<g id=\"hotspots\" fill=\"black\">\n";
    for (const API_Element* e : hotspots)
        svg << "<circle cx=\"" << frame.X(e->hotspot.position.x) << "\" cy=\""
            << frame.Y(e->hotspot.position.y) << "\" r=\"2\"/>\n";
    svg << "</g>\n<g id=\"objects\" font-family=\"sans-serif\" font-size=\"12\">\n";
    int offPlan = 0;
    for (const API_Element* e : objects) {
        if (!frame.Holds(e->object.position.x, e->object.position.y)) {
            char where[96];
            std::snprintf(where, sizeof where, " at %.3f, %.3f, off the plan", e->object.position.x,
                          e->object.position.y);
            svg << "<text x=\"4\" y=\"" << 14 * ++offPlan << "\" fill=\"blue\">"
                << Escaped(PartName(host, e->object.libPartIndex)) << where << "</text>\n";
            continue;
        }
        const std::string x = frame.X(e->object.position.x), y = frame.Y(e->object.position.y);
        svg << "<circle cx=\"" << x << "\" cy=\"" << y
            << "\" r=\"4\" fill=\"none\" stroke=\"blue\"/>"
            << "<text x=\"" << x << "\" y=\"" << y << "\" dx=\"6\" fill=\"blue\">"
            << Escaped(PartName(host, e->object.libPartIndex)) << "</text>\n";
    }
    svg << "</g>\n</svg>\n";

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << svg.str();
    out.close();
    return bool(out);
}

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
    }
    std::map<std::string, int> parts;
    for (const API_Element* e : ElementsOf(host, API_ObjectID))
        ++parts[PartName(host, e->object.libPartIndex)];
    out << "  objects: " << ElementsOf(host, API_ObjectID).size() << "\n";
    for (const auto& [name, count] : parts) out << "    " << name << ": " << count << "\n";
}
