#include "ProjectViews.h"

#include <algorithm>
#include <array>
#include <charconv>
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
#include "ScenarioText.h"
#include "SimAttributes.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"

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

// A length in metres with every digit needed to read the same value back, so
// that what the plan draws can be checked against the terrain it came from.
std::string Metres(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, std::isfinite(value) ? value : 0.0);
    return std::string(text, end.ptr);
}

// Plan coordinates onto the drawing: y up becomes y down, the box's corner
// at the origin, about 1000 units across. Geometry of the terrain and of the
// objects that draw on it is written in metres from the box's lower-left
// corner inside a group that MetreTransform() places.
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
    // The drawing area: the plan with its margin.
    double Width() const { return (xMax - xMin) * scale + 2 * margin; }
    double Height() const { return (yMax - yMin) * scale + 2 * margin; }
    double Scale() const { return scale; }
    double Extent() const { return std::max(xMax - xMin, yMax - yMin); }

    // A point in metres from the corner.
    std::string Local(double x, double y) const
    {
        return Metres(x - xMin) + "," + Metres(y - yMin);
    }
    std::string MetreTransform() const
    {
        return "matrix(" + Metres(scale) + " 0 0 " + Metres(-scale) + " " + Metres(margin) + " " +
               Metres((yMax - yMin) * scale + margin) + ")";
    }
    // A stroke of that many drawing units, in metres.
    std::string Stroke(double units) const { return Metres(units / scale); }
    std::string Origin() const { return Metres(xMin) + " " + Metres(yMin); }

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

std::string Hex(double r, double g, double b)
{
    auto byte = [](double v) {
        return int(std::lround(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0) * 255.0));
    };
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(r), byte(g), byte(b));
    return text;
}

// A hypsometric ramp: low ground dark green through pale yellow to brown,
// high ground near white, so that neighbouring heights stay apart.
std::string Shade(double t)
{
    static const double stops[][3] = {{0.10, 0.40, 0.20}, {0.45, 0.70, 0.35}, {0.93, 0.90, 0.55},
                                      {0.85, 0.60, 0.30}, {0.55, 0.33, 0.18}, {0.95, 0.93, 0.90}};
    constexpr int last = int(std::size(stops)) - 1;
    t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0) * last;
    const int k = std::min(int(t), last - 1);
    const double f = t - k;
    return Hex(stops[k][0] + f * (stops[k + 1][0] - stops[k][0]),
               stops[k][1] + f * (stops[k + 1][1] - stops[k][1]),
               stops[k][2] + f * (stops[k + 1][2] - stops[k][2]));
}

std::string PenColour(sim::HostSim& host, double pen)
{
    API_Attribute attribute;
    std::memset(static_cast<void*>(&attribute), 0, sizeof attribute);
    attribute.header.typeID = API_PenAttrID;
    attribute.header.index = std::isfinite(pen) ? Int32(std::clamp(pen, 0.0, 1e6)) : 0;
    if (attribute.header.index < 1 || host.Attrs().Get(&attribute) != NoError) return "#000000";
    return Hex(attribute.pen.rgb.f_red, attribute.pen.rgb.f_green, attribute.pen.rgb.f_blue);
}

std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        UInt32 c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18)), out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F)), out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// A placed object's parameters, by name.
class ObjectParams {
public:
    ObjectParams(sim::HostSim& host, const API_Guid& guid)
    {
        const std::vector<char>* bytes = host.Elements().StoredPart(guid, ElementDatabase::Params);
        if (bytes == nullptr || bytes->empty()) return;
        GSHandle handle = sim::InflateParamHandle(host.Mem(), *bytes);
        if (handle == nullptr) return;
        params = sim::ReadParamHandle(host.Mem(), handle);
        sim::KillParamHandle(host.Mem(), handle);
    }
    double Number(const char* name, double fallback) const
    {
        const sim::PartParam* p = Find(name);
        if (p == nullptr) return fallback;
        if (p->rows == 0 && p->columns == 0) return p->number;
        return p->numbers.empty() ? fallback : p->numbers[0];
    }
    // An array's cells in row-major order, with its column count; a scalar
    // is one cell.
    std::vector<double> Cells(const char* name, size_t* columns) const
    {
        *columns = 1;
        const sim::PartParam* p = Find(name);
        if (p == nullptr) return {};
        if (p->rows == 0 && p->columns == 0) return {p->number};
        *columns = size_t(std::max(p->columns, Int32(1)));
        return p->numbers;
    }
    std::string Text(const char* name) const
    {
        const sim::PartParam* p = Find(name);
        return p == nullptr ? std::string() : Utf8(p->text);
    }
    // An array's texts in row-major order, with its column count.
    std::vector<std::string> Texts(const char* name, size_t* columns) const
    {
        *columns = 1;
        const sim::PartParam* p = Find(name);
        if (p == nullptr) return {};
        *columns = size_t(std::max(p->columns, Int32(1)));
        std::vector<std::string> texts;
        for (const std::u16string& text : p->texts) texts.push_back(Utf8(text));
        return texts;
    }

private:
    const sim::PartParam* Find(const char* name) const
    {
        for (const sim::PartParam& p : params)
            if (p.name == name) return &p;
        return nullptr;
    }
    std::vector<sim::PartParam> params;
};

// The level of a basin's water or a building's top: its height above its
// base ("ZZYZX") plus the base's level.
double TopLevel(const ObjectParams& params)
{
    return params.Number("ZZYZX", 0.0) + params.Number("negative_level", 0.0);
}

// The section a part of that name holds, as bytes; false when no loaded part
// has that name or the part lacks the section.
bool PartSection(sim::HostSim& host, const std::string& name, UInt32 type, std::vector<char>* bytes)
{
    if (name.empty()) return false;
    Int32 count = 0;
    if (host.Libs().PartCount(&count) != NoError) return false;
    for (Int32 index = 1; index <= count; ++index) {
        sim::Libraries::PartRef part;
        if (!host.Libs().PartOfIndex(index, &part) || part.missing || part.name != name) continue;
        API_LibPartSection section{};
        section.sectType = type;
        GSHandle data = nullptr;
        if (host.Sections().GetSection(index, &section, &data, nullptr) != NoError) return false;
        const size_t size = data == nullptr ? 0 : size_t(host.Mem().HandleSize(data));
        bytes->assign(data == nullptr ? nullptr : *data, data == nullptr ? nullptr : *data + size);
        if (data != nullptr) host.Mem().KillHandle(data);
        return true;
    }
    return false;
}

// One face of a saved model that faces up, as its directed edges (all of its
// rings), with its normal.
struct UpFace {
    std::vector<std::pair<API_Coord3D, API_Coord3D>> edges;
    API_Coord3D normal;
    double low, high;
};

// The faces that look up of the model a saved part carries ("MDL3", bodies
// of vertices, edges and faces). False, with nothing kept, for a model that
// does not read whole.
bool ReadUpFaces(const std::vector<char>& bytes, std::vector<UpFace>* faces)
{
    size_t at = 0;
    bool ok = true;
    auto get = [&](auto* value) {
        if (!ok || bytes.size() - at < sizeof *value) return ok = false;
        std::memcpy(value, bytes.data() + at, sizeof *value);
        at += sizeof *value;
        return true;
    };
    // A count whose items (of that size) fit in what is left.
    auto count = [&](size_t itemSize, Int32* n) {
        return get(n) && *n >= 0 && size_t(*n) <= (bytes.size() - at) / itemSize;
    };
    faces->clear();
    Int32 bodies = 0;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "MDL3", 4) != 0) return false;
    at = 4;
    if (!count(12, &bodies)) return false;
    for (Int32 b = 0; b < bodies; ++b) {
        Int32 n = 0;
        if (!count(24, &n)) return faces->clear(), false;
        std::vector<API_Coord3D> vertices(size_t(n), API_Coord3D{});
        for (API_Coord3D& v : vertices) get(&v.x), get(&v.y), get(&v.z);
        if (!count(8, &n)) return faces->clear(), false;
        std::vector<std::array<Int32, 2>> edges(size_t(n), std::array<Int32, 2>{});
        for (auto& e : edges) {
            get(&e[0]), get(&e[1]);
            if (e[0] < 1 || e[1] < 1 || size_t(e[0]) > vertices.size() ||
                size_t(e[1]) > vertices.size())
                ok = false;
        }
        Int32 faceCount = 0;
        if (!ok || !count(4, &faceCount)) return faces->clear(), false;
        for (Int32 f = 0; f < faceCount; ++f) {
            if (!count(4, &n)) return faces->clear(), false;
            UpFace face{{},
                        {0, 0, 0},
                        std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::lowest()};
            for (Int32 k = 0; k < n; ++k) {
                Int32 step = 0;
                get(&step);
                if (step == 0) continue;
                const size_t e = size_t(step > 0 ? step : -Int64(step)) - 1;
                if (e >= edges.size()) return faces->clear(), false;
                const API_Coord3D& p = vertices[size_t(edges[e][step > 0 ? 0 : 1] - 1)];
                const API_Coord3D& q = vertices[size_t(edges[e][step > 0 ? 1 : 0] - 1)];
                face.edges.push_back({p, q});
                // Newell's normal: exact zero in z for the vertical skirt.
                face.normal.x += (p.y - q.y) * (p.z + q.z);
                face.normal.y += (p.z - q.z) * (p.x + q.x);
                face.normal.z += (p.x - q.x) * (p.y + q.y);
                face.low = std::min({face.low, p.z, q.z});
                face.high = std::max({face.high, p.z, q.z});
            }
            const double size =
                std::fabs(face.normal.x) + std::fabs(face.normal.y) + std::fabs(face.normal.z);
            if (face.normal.z > 1e-9 * size) faces->push_back(std::move(face));
        }
    }
    return ok;
}

struct Segment {
    API_Coord a, b;
};

// The face's line at the level. A vertex exactly at the level counts as
// above it, so each face whose vertices lie on both sides holds exactly one
// segment (a point, where only one vertex touches the level from below) and
// every other face none. Each crossing is taken from the edge's lower end,
// so faces sharing an edge share the point.
void ContourFace(const UpFace& face, double level, std::vector<Segment>* out)
{
    std::vector<API_Coord> crossings;
    for (const auto& [p, q] : face.edges) {
        const bool pAbove = p.z >= level, qAbove = q.z >= level;
        if (pAbove == qAbove) continue;
        const API_Coord3D& low = pAbove ? q : p;
        const API_Coord3D& high = pAbove ? p : q;
        const double t = (level - low.z) / (high.z - low.z);
        crossings.push_back({low.x + t * (high.x - low.x), low.y + t * (high.y - low.y)});
    }
    if (crossings.size() > 2) {
        // A face of more than three corners: pairs along the level's direction.
        const API_Coord along{-face.normal.y, face.normal.x};
        std::sort(crossings.begin(), crossings.end(),
                  [&along](const API_Coord& a, const API_Coord& b) {
                      return a.x * along.x + a.y * along.y < b.x * along.x + b.y * along.y;
                  });
    }
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        out->push_back({crossings[i], crossings[i + 1]});
}

// More lines than a plan can show are not drawn.
constexpr size_t kMaxContourSegments = 4000000;

struct ContourLevel {
    Int64 n;  // the level is n steps above 0
    std::vector<Segment> segments;
};

// The contour lines of the faces: every multiple of the step from the first
// to the final altitude. False when there are more than the plan can show.
bool ContourLines(const std::vector<UpFace>& faces, double from, double to, double step,
                  std::map<Int64, std::vector<Segment>>* levels)
{
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || from > to) return true;
    const double first = std::ceil(from / step - 1e-9), last = std::floor(to / step + 1e-9);
    if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return false;
    size_t total = 0;
    for (const UpFace& face : faces) {
        const double low = std::max(first, std::floor(face.low / step));
        const double high = std::min(last, std::ceil(face.high / step));
        if (high - low > double(kMaxContourSegments)) return false;
        for (Int64 n = Int64(low); n <= Int64(high); ++n) {
            std::vector<Segment>& segments = (*levels)[n];
            const size_t before = segments.size();
            ContourFace(face, double(n) * step, &segments);
            total += segments.size() - before;
            if (segments.empty()) levels->erase(n);
            if (total > kMaxContourSegments) return false;
        }
    }
    return true;
}

// A round number of 1, 2 or 5 times a power of ten, at most value.
double RoundDown125(double value)
{
    if (!(value > 0) || !std::isfinite(value)) return 1.0;
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double m : {5.0, 2.0, 1.0})
        if (m * power <= value) return m * power;
    return power;
}

std::string Height(double z, double step)
{
    char text[32];
    const int decimals = step >= 1 ? 0 : std::min(6, int(std::ceil(-std::log10(step) - 1e-9)));
    std::snprintf(text, sizeof text, "%.*f", decimals, z);
    return text;
}

// What the legend shows besides the heights.
struct LegendEntry {
    std::string colour;
    std::string text;
    double width;  // a line of that width; 0: a swatch
};

// What the drawing tells besides its geometry: lines of what it left out, and
// the legend's entries.
struct PlanNotes {
    std::vector<std::string> lines;
    std::vector<LegendEntry> legend;
};

std::string MetreGroup(const PlanFrame& frame)
{
    return "transform=\"" + frame.MetreTransform() + "\" data-origin=\"" + frame.Origin() + "\"";
}

// The contour lines the object draws from the terrain part it names, main
// lines heavier; the object's position moves them.
void DrawContourLines(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                      std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("flag_2d", 1) == 0 || params.Number("contour_line", 1) == 0) return;
    const std::string part = "LV_CONTOURLINES";
    const std::string macro = params.Text("macro_name");
    std::vector<char> model;
    std::vector<UpFace> faces;
    if (!PartSection(host, macro, HostRequestCode("3DBN"), &model) || !ReadUpFaces(model, &faces)) {
        notes.lines.push_back(part + ": no terrain model in part \"" + macro + "\", no lines");
        return;
    }
    const API_Coord at = object.object.position;
    for (UpFace& face : faces)
        for (auto& [p, q] : face.edges) p.x += at.x, p.y += at.y, q.x += at.x, q.y += at.y;
    const double step = params.Number("passo", 1);
    const Int64 every = Int64(std::clamp(params.Number("passo_main", 5), 0.0, 1e9));
    const bool mains = params.Number("main_secondary", 0) != 0 && every > 0;
    std::map<Int64, std::vector<Segment>> levels;
    if (!ContourLines(faces, params.Number("quota_minima", 0), params.Number("quota_massima", 0),
                      step, &levels)) {
        notes.lines.push_back(part + ": more contour lines than the plan can show, none drawn");
        return;
    }
    const std::string pen = PenColour(host, params.Number("penna_2", 1));
    const std::string mainPen = PenColour(host, params.Number("penna_1", 1));
    svg << "<g class=\"contour-lines\" fill=\"none\" stroke-linecap=\"round\" " << MetreGroup(frame)
        << " data-step=\"" << Metres(step) << "\">\n";
    for (const auto& [n, segments] : levels) {
        const bool main = mains && n % every == 0;
        svg << "<path class=\"" << (main ? "contour main" : "contour") << "\" data-level=\""
            << Metres(double(n) * step) << "\" stroke=\"" << (main ? mainPen : pen)
            << "\" stroke-width=\"" << frame.Stroke(main ? 1.8 : 0.7) << "\" d=\"";
        for (const Segment& s : segments)
            svg << "M" << frame.Local(s.a.x, s.a.y) << "L" << frame.Local(s.b.x, s.b.y);
        svg << "\"/>\n";
    }
    svg << "</g>\n";
    notes.legend.push_back({pen, "contour line, every " + Metres(step) + " m", 0.7});
    if (mains)
        notes.legend.push_back(
            {mainPen, "main line, every " + Metres(step * double(every)) + " m", 1.8});
}

// The terrain's faces the object took when it was placed, each in the pen of
// its slope's class (bounds in percent).
void DrawSlopeRanges(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("mostra_2D", 1) == 0) return;
    size_t columns = 1, ignored = 1;
    const std::vector<double> mask = params.Cells("XYZ_mask", &columns);
    const std::vector<double> counts = params.Cells("indici", &ignored);
    const std::vector<double> slopes = params.Cells("slopes", &ignored);
    double bounds[6];
    std::string colours[7];
    for (int k = 0; k < 7; ++k) {
        const std::string index = std::to_string(k + 1);
        if (k < 6) bounds[k] = params.Number(("P_range_" + index).c_str(), 0);
        colours[k] = PenColour(host, params.Number(("color_" + index).c_str(), 1));
    }
    const size_t faceCount = std::min({columns / 3, counts.size(), slopes.size()});
    const size_t rows = mask.size() / std::max<size_t>(columns, 1);
    const API_Coord at = object.object.position;
    svg << "<g class=\"slope-ranges\" stroke=\"none\" fill-opacity=\"0.85\" " << MetreGroup(frame)
        << ">\n";
    for (size_t f = 0; f < faceCount; ++f) {
        const size_t n = size_t(std::clamp(counts[f], 0.0, double(rows)));
        if (n < 3) continue;
        const double percent = std::tan(slopes[f]) * 100.0;
        int k = 0;
        while (k < 6 && percent >= bounds[k]) ++k;
        svg << "<path fill=\"" << colours[k] << "\" d=\"";
        for (size_t j = 0; j < n; ++j) {
            const double* p = &mask[j * columns + 3 * f];
            svg << (j == 0 ? "M" : "L") << frame.Local(p[0] + at.x, p[1] + at.y);
        }
        svg << "Z\"/>\n";
    }
    svg << "</g>\n";
    for (int k = 0; k < 7; ++k) {
        char text[64];
        if (k == 0)
            std::snprintf(text, sizeof text, "slope below %g %%", bounds[0]);
        else if (k == 6)
            std::snprintf(text, sizeof text, "slope %g %% and more", bounds[5]);
        else
            std::snprintf(text, sizeof text, "slope %g to %g %%", bounds[k - 1], bounds[k]);
        notes.legend.push_back({colours[k], text, 0.0});
    }
}

// A point in an object's frame placed in the plan: mirrored, turned and
// moved to the object's position.
API_Coord ObjectPoint(const API_Element& object, double x, double y)
{
    if (object.object.mirrored) x = -x;
    const double c = std::cos(object.object.angle), s = std::sin(object.object.angle);
    return {object.object.position.x + c * x - s * y, object.object.position.y + s * x + c * y};
}

// An object's point list (rows of x, y and more in the object's frame)
// placed in the plan: as plan points, as drawn, their heights and whether
// each closes a contour (tagged -1 in column 2).
struct PlacedRows {
    std::vector<API_Coord> plan;
    std::vector<std::string> points, zs;
    std::vector<bool> closes;
};

// The list of that name with its heights in column zColumn (2 or more);
// false, with nothing placed, when it lacks that column or has fewer rows
// than minRows.
bool PlacedList(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                const char* name, size_t zColumn, size_t minRows, PlacedRows* rows)
{
    size_t columns = 1;
    const std::vector<double> cells = params.Cells(name, &columns);
    if (columns <= zColumn || cells.size() < minRows * columns) return false;
    for (size_t row = 0; row < cells.size() / columns; ++row) {
        const double* cell = &cells[row * columns];
        rows->plan.push_back(ObjectPoint(object, cell[0], cell[1]));
        rows->points.push_back(frame.Local(rows->plan.back().x, rows->plan.back().y));
        rows->zs.push_back(Metres(cell[zColumn]));
        rows->closes.push_back(cell[2] == -1.0);
    }
    return true;
}

// Whether the object is the one of a cut, fill and result set that shows,
// shown in the plan: the others lie on the hidden operator layer.
bool ShownResult(const ObjectParams& params)
{
    return params.Text("operatore") == "result" && params.Number("show_2d", 1) != 0;
}

// The opening of an object's group, drawn in metres with its outline's pen;
// more holds attributes of its own.
std::string ObjectGroup(const PlanFrame& frame, const char* cls, const char* stroke, double width,
                        const std::string& more = "")
{
    return std::string("<g class=\"") + cls + "\" stroke=\"" + stroke + "\" stroke-width=\"" +
           frame.Stroke(width) + "\" " + more + MetreGroup(frame);
}

std::string Joined(const std::vector<std::string>& items, const char* gap = " ")
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        // Appended piece by piece: "text" + string trips a false overlap
        // warning of the compiler.
        if (i > 0) text += gap;
        text += items[i];
    }
    return text;
}

// Path data through the points, a contour closing after each point that
// closes one; its steps apart by the gap.
std::string PathThrough(const std::vector<std::string>& points, const std::vector<bool>& closes,
                        const char* gap)
{
    std::vector<std::string> steps;
    bool starting = true;
    for (size_t i = 0; i < points.size(); ++i) {
        std::string step = starting ? "M" : "L";
        step += points[i];
        starting = i < closes.size() && closes[i];
        if (starting) step += gap, step += 'Z';
        steps.push_back(std::move(step));
    }
    return Joined(steps, gap);
}

// The outline between two lines running the same way: along the first and
// back along the second.
std::vector<std::string> Between(std::vector<std::string> first,
                                 const std::vector<std::string>& second)
{
    first.insert(first.end(), second.rbegin(), second.rend());
    return first;
}

// A line through placed rows with their heights; head holds its class and
// any attribute of its own.
std::string HeightLine(const std::string& head, const PlacedRows& rows)
{
    return "<polyline " + head + " fill=\"none\" points=\"" + Joined(rows.points) + "\" data-z=\"" +
           Joined(rows.zs) + "\"/>\n";
}

// The centre of a circle at a plan point.
std::string Centre(const PlanFrame& frame, double x, double y)
{
    const std::string xy = frame.Local(x, y);
    const size_t comma = xy.find(',');
    return "cx=\"" + xy.substr(0, comma) + "\" cy=\"" + xy.substr(comma + 1) + "\"";
}

// A legend entry of a swatch, once however many objects show it.
void AddLegend(PlanNotes& notes, const std::string& colour, const std::string& text)
{
    for (const LegendEntry& entry : notes.legend)
        if (entry.text == text) return;
    notes.legend.push_back({colour, text, 0.0});
}

// The areas painted on the terrain, out of the object's frame.
void DrawColouredAreas(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                       std::ostream& svg)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("show_2d", 1) == 0) return;
    size_t columns = 1, ignored = 1;
    const std::vector<double> counts = params.Cells("nodes", &ignored);
    const std::vector<double> points = params.Cells("coordinates", &columns);
    const std::vector<double> fillPens = params.Cells("penna_retino", &ignored);
    const std::vector<double> pens = params.Cells("penna", &ignored);
    const size_t rows = points.size() / std::max<size_t>(columns, 1);
    svg << "<g class=\"coloured-areas\" fill-opacity=\"0.6\" " << MetreGroup(frame) << ">\n";
    for (size_t a = 0; a < std::min(counts.size(), rows); ++a) {
        const size_t n = size_t(std::clamp(counts[a], 0.0, double(columns / 3)));
        if (n < 3) continue;
        std::vector<std::string> corners;
        for (size_t j = 0; j < n; ++j) {
            const double* cell = &points[a * columns + 3 * j];
            const API_Coord p = ObjectPoint(object, cell[0], cell[1]);
            corners.push_back(frame.Local(p.x, p.y));
        }
        svg << "<path fill=\"" << PenColour(host, a < fillPens.size() ? fillPens[a] : 1.0)
            << "\" stroke=\"" << PenColour(host, a < pens.size() ? pens[a] : 1.0)
            << "\" stroke-width=\"" << frame.Stroke(1.0) << "\" d=\""
            << PathThrough(corners, {}, "") << "Z\"/>\n";
    }
    svg << "</g>\n";
}

// The two densified edges of a road or a railway's result object
// ("road_SX", "road_DX", rows of x, y, z in the object's frame, the right
// edge running back), each a line of that class with its heights; returns
// the outline of the surface between them, empty when there is none.
std::string RoadEdges(const PlanFrame& frame, const API_Element& object, const ObjectParams& params,
                      const char* edgeClass, std::string* edges)
{
    std::vector<std::string> outline;
    for (const char* name : {"road_SX", "road_DX"}) {
        PlacedRows rows;
        if (!PlacedList(frame, object, params, name, 2, 0, &rows)) continue;
        outline.insert(outline.end(), rows.points.begin(), rows.points.end());
        *edges += HeightLine(std::string("class=\"") + edgeClass + "\"", rows);
    }
    return PathThrough(outline, {}, "");
}

// A road's result object: the surface between its two edges. Its cut and
// fill objects lie on the hidden operator layer and draw nothing.
void DrawRoad(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    if (params.Number("sezione", 0) != 0) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "road-edge", &edges);
    if (outline.empty()) return;
    svg << ObjectGroup(frame, "road", "#303030", 1.5)
        << ">\n<path class=\"road-surface\" fill=\"#a0a0a0\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    AddLegend(notes, "#a0a0a0", "road");
}

// A road's cross-section: the road's two edges as the cross-section holds
// them ("road_SX", "road_DX", in the road's frame), laid out from the
// cross-section's own position, each with its heights.
void DrawRoadSection(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    std::string edges;
    for (const char* name : {"road_SX", "road_DX"}) {
        PlacedRows rows;
        if (PlacedList(frame, object, params, name, 2, 1, &rows))
            edges += HeightLine("class=\"road-section-edge\"", rows);
    }
    if (edges.empty()) return;
    svg << ObjectGroup(frame, "road-section", "#206020", 1.0) << ">\n" << edges << "</g>\n";
    AddLegend(notes, "#206020", "cross-section");
}

// A sidewalk's result object: the strip between its edges
// ("perimetro_base_SX", "perimetro_base_DX", rows of x, y, tag, z in the
// object's frame, both running the same way), each edge with its heights.
void DrawSideWalk(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    PlacedRows sides[2];
    const char* names[] = {"perimetro_base_SX", "perimetro_base_DX"};
    for (int e = 0; e < 2; ++e) PlacedList(frame, object, params, names[e], 3, 0, &sides[e]);
    if (sides[0].points.empty() || sides[1].points.empty()) return;
    svg << ObjectGroup(frame, "sidewalk", "#605040", 1.0)
        << ">\n<polygon class=\"sidewalk-surface\" fill=\"#d0c0a0\" points=\""
        << Joined(Between(sides[0].points, sides[1].points)) << "\"/>\n";
    for (const PlacedRows& side : sides) svg << HeightLine("class=\"sidewalk-edge\"", side);
    svg << "</g>\n";
    AddLegend(notes, "#d0c0a0", "sidewalk");
}

// A railway's result object: the bed between its two densified edges, as a
// road's. Its cut and fill objects lie on the hidden operator layer.
void DrawRailway(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                 std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    std::string edges;
    const std::string outline = RoadEdges(frame, object, params, "railway-edge", &edges);
    if (outline.empty()) return;
    std::ostringstream tracks;
    tracks << "data-tracks=\"" << params.Number("et_num_track", 1) << "\" ";
    svg << ObjectGroup(frame, "railway", "#402010", 1.5, tracks.str())
        << ">\n<path class=\"railway-bed\" fill=\"#b09070\" d=\"" << outline << "Z\"/>\n"
        << edges << "</g>\n";
    AddLegend(notes, "#b09070", "railway");
}

// A curb or a ditch's result object: its path ("et_curb_node", rows of x,
// y, tag, z in the object's frame) with its heights; a ditch as wide as its
// top. A ditch's cut object draws nothing.
void DrawNodePath(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes, bool ditch)
{
    const ObjectParams params(host, object.header.guid);
    if (ditch && params.Number("onlyCut", 0) != 0) return;
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "et_curb_node", 3, 2, &rows)) return;
    const char* kind = ditch ? "ditch" : "curb";
    const char* colour = ditch ? "#3070c0" : "#202020";
    const std::string width = ditch ? Metres(params.Number("xTopGeom", 1.0)) : frame.Stroke(2.0);
    svg << "<g class=\"" << kind << "\" " << MetreGroup(frame) << ">\n<polyline class=\"" << kind
        << "-path\" fill=\"none\" stroke=\"" << colour << "\" stroke-opacity=\"0.7\" "
        << "stroke-width=\"" << width << "\" points=\"" << Joined(rows.points) << "\" data-z=\""
        << Joined(rows.zs) << "\" data-level=\"" << Metres(object.object.level) << "\"/>\n</g>\n";
    AddLegend(notes, colour, kind);
}

// A gradient marker: an arrow from its position along its direction, with
// the slope it shows and its unit.
void DrawGradient(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    const API_Coord at = object.object.position;
    const double dx = params.Number("lv_direction_X", 0), dy = params.Number("lv_direction_Y", 0);
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return;
    const API_Coord tip{at.x + dx, at.y + dy};
    const double ux = dx / length, uy = dy / length, head = std::min(length * 0.3, 3.0);
    const API_Coord left{tip.x - head * (ux - 0.5 * uy), tip.y - head * (uy + 0.5 * ux)};
    const API_Coord right{tip.x - head * (ux + 0.5 * uy), tip.y - head * (uy - 0.5 * ux)};
    const bool percent = params.Number("lv_text_formatUnit", 0) != 0;
    svg << "<g class=\"gradient\" stroke=\"#c02020\" fill=\"none\" stroke-width=\""
        << frame.Stroke(1.5) << "\" " << MetreGroup(frame) << " data-slope=\""
        << Metres(params.Number("lv_slope", 0)) << "\" data-unit=\""
        << (percent ? "percent" : "degrees") << "\">\n<polyline points=\""
        << frame.Local(at.x, at.y) << " " << frame.Local(tip.x, tip.y)
        << "\"/>\n<polyline points=\"" << frame.Local(left.x, left.y) << " "
        << frame.Local(tip.x, tip.y) << " " << frame.Local(right.x, right.y) << "\"/>\n</g>\n";
    AddLegend(notes, "#c02020", "gradient");
}

// A plateau's result object: its outline ("perimetro_base", rows of x, y,
// tag, z in the object's frame) with the terrain's height at each corner
// and the plateau's level. Its cut and fill objects lie on the hidden
// operator layer and draw nothing.
void DrawPlateau(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                 std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (!ShownResult(params)) return;
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 3, &rows)) return;
    svg << ObjectGroup(frame, "plateau", "#604020", 1.5)
        << ">\n<polygon class=\"plateau-outline\" fill=\"#c0a080\" "
        << "fill-opacity=\"0.5\" points=\"" << Joined(rows.points) << "\" data-z=\""
        << Joined(rows.zs) << "\" data-level=\"" << Metres(params.Number("livello", 0.0))
        << "\"/>\n</g>\n";
    AddLegend(notes, "#c0a080", "plateau");
}

// A retaining wall: its footprint between its two faces
// ("perimetro_base_SX", "perimetro_base_DX", rows of x, y, tag, z in the
// object's frame, both in the wall's direction), each face with its heights,
// and the wall's height.
void DrawRetainingWall(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                       std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows sides[2];
    std::string faces;
    const char* names[2] = {"perimetro_base_SX", "perimetro_base_DX"};
    for (int f = 0; f < 2; ++f) {
        if (!PlacedList(frame, object, params, names[f], 3, 2, &sides[f])) return;
        faces += HeightLine(
            std::string("class=\"wall-face\" data-face=\"") + (f == 0 ? "SX" : "DX") + "\"",
            sides[f]);
    }
    svg << ObjectGroup(frame, "retaining-wall", "#505050", 1.0,
                       "data-height=\"" + Metres(params.Number("ZZYZX", 0.0)) + "\" ")
        << ">\n<polygon class=\"wall-footprint\" fill=\"#909090\" points=\""
        << Joined(Between(sides[0].points, sides[1].points)) << "\"/>\n"
        << faces << "</g>\n";
    AddLegend(notes, "#909090", "retaining wall");
}

// A basin: its outline ("perimetro_base", rows of x, y, tag in the
// object's frame, -1 closing each contour: the outer one, then the holes)
// filled in its fill pen's colour, and its level.
void DrawBasin(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
               std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 2, 3, &rows)) return;
    const double level = TopLevel(params);
    const std::string fill = PenColour(host, params.Number("penna_fill", 6));
    svg << ObjectGroup(frame, "basin", "#204080", 1.5) << ">\n<path class=\"basin-outline\" fill=\""
        << fill << "\" "
        << "fill-opacity=\"0.6\" fill-rule=\"evenodd\" d=\""
        << PathThrough(rows.points, rows.closes, "") << "\" data-level=\"" << Metres(level)
        << "\"/>\n</g>\n";
    AddLegend(notes, fill, "basin");
}

// A bridge: its path ("perimetro_base", rows of x, y, tag, z in the
// object's frame, an arc's middle point among them) with the heights, and
// its deck of the road width centred on the path.
void DrawBridge(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 2, &rows)) return;
    const std::vector<API_Coord>& points = rows.plan;
    const double half = params.Number("roadWidth", 0.0) / 2.0;
    std::vector<std::string> left, right;
    for (size_t i = 0; i < points.size(); ++i) {
        const API_Coord& a = points[i + 1 < points.size() ? i : i - 1];
        const API_Coord& b = points[i + 1 < points.size() ? i + 1 : i];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length == 0.0) continue;
        const double nx = -(b.y - a.y) / length * half, ny = (b.x - a.x) / length * half;
        left.push_back(frame.Local(points[i].x + nx, points[i].y + ny));
        right.push_back(frame.Local(points[i].x - nx, points[i].y - ny));
    }
    svg << ObjectGroup(frame, "bridge", "#404040", 1.5)
        << ">\n<polygon class=\"bridge-deck\" fill=\"#d0d0d0\" points=\""
        << Joined(Between(left, right)) << "\"/>\n"
        << HeightLine("class=\"bridge-path\"", rows) << "</g>\n";
    AddLegend(notes, "#d0d0d0", "bridge");
}

// A building: its footprint, the outer contour and its holes (each
// contour's last row tagged -1), with the ground's height at each corner
// and the top level ("ZZYZX" plus "negative_level").
void DrawBuilding(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                  std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 3, &rows)) return;
    const double top = TopLevel(params);
    svg << ObjectGroup(frame, "building", "#802020", 1.5)
        << ">\n<path class=\"building-outline\" fill=\"#d08080\" "
        << "fill-opacity=\"0.6\" fill-rule=\"evenodd\" d=\""
        << PathThrough(rows.points, rows.closes, " ") << "\" data-z=\"" << Joined(rows.zs)
        << "\" data-top=\"" << Metres(top) << "\" data-height=\""
        << Metres(params.Number("acca_palazzo", 0.0)) << "\"/>\n</g>\n";
    AddLegend(notes, "#d08080", "building");
}

// A wall: its line ("perimetro_base"; an arc's middle row, tagged 2, is a
// vertex of the line here) with the ground's height at each vertex, and the
// band of its thickness on the side it stands ("posizione": left of the
// line's direction, centred on it or right of it), one quadrilateral a leg.
void DrawWall(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
              std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    PlacedRows rows;
    if (!PlacedList(frame, object, params, "perimetro_base", 3, 2, &rows)) return;
    const double thickness = params.Number("spessore", 0.0);
    const std::string side = params.Text("posizione");
    const double from = side == "left" ? 0.0 : side == "right" ? -thickness : -thickness / 2;
    const double to = from + thickness;
    const std::vector<API_Coord>& line = rows.plan;
    svg << ObjectGroup(frame, "wall", "#404040", 1.0) << " data-thickness=\"" << Metres(thickness)
        << "\" data-side=\"" << Escaped(side) << "\" data-height=\""
        << Metres(params.Number("ZZYZX", 0.0)) << "\">\n";
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const API_Coord a = line[i], b = line[i + 1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) continue;
        const double nx = -(b.y - a.y) / length, ny = (b.x - a.x) / length;
        svg << "<polygon class=\"wall-band\" fill=\"#606060\" points=\""
            << frame.Local(a.x + from * nx, a.y + from * ny) << " "
            << frame.Local(b.x + from * nx, b.y + from * ny) << " "
            << frame.Local(b.x + to * nx, b.y + to * ny) << " "
            << frame.Local(a.x + to * nx, a.y + to * ny) << "\"/>\n";
    }
    svg << HeightLine("class=\"wall-line\"", rows) << "</g>\n";
    AddLegend(notes, "#606060", "wall");
}

// Level markers: a grid marker's nodes ("livello", rows from the lowest y,
// steps "passo_X" and "passo_Y" from the object's position) that have a
// level, or a single marker's spot at its position with "livello_singolo".
void DrawLevelMarker(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg)
{
    const ObjectParams params(host, object.header.guid);
    const API_Coord at = object.object.position;
    std::string spots;
    const std::string r = frame.Stroke(2.0);
    auto spot = [&](double x, double y, double z) {
        spots += "<circle class=\"spot\" " + Centre(frame, x, y) + " r=\"" + r + "\" data-z=\"" +
                 Metres(z) + "\"/>\n";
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
    svg << "<g class=\"level-marker\" fill=\"#006000\" " << MetreGroup(frame) << ">\n"
        << spots << "</g>\n";
}

// A point marker: each listed point ("coordinates", rows of x, y, z) with
// its code ("codice").
void DrawPointMarker(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                     std::ostream& svg)
{
    const ObjectParams params(host, object.header.guid);
    size_t columns = 1, codeColumns = 1;
    const std::vector<double> cells = params.Cells("coordinates", &columns);
    const std::vector<std::string> codes = params.Texts("codice", &codeColumns);
    if (columns < 3) return;
    svg << "<g class=\"point-marker\" fill=\"#600060\" " << MetreGroup(frame) << ">\n";
    for (size_t row = 0; row < cells.size() / columns; ++row) {
        const std::string code = row < codes.size() ? codes[row] : std::string();
        svg << "<circle class=\"spot\" "
            << Centre(frame, cells[row * columns], cells[row * columns + 1]) << " r=\""
            << frame.Stroke(2.0) << "\" data-z=\"" << Metres(cells[row * columns + 2])
            << "\" data-code=\"" << Escaped(code) << "\"/>\n";
    }
    svg << "</g>\n";
}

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
    svg << "<g class=\"tree\" fill=\"#40a040\" fill-opacity=\"0.5\" stroke=\"#206020\" "
        << MetreGroup(frame) << ">\n<circle class=\"crown\" "
        << Centre(frame, object.object.position.x, object.object.position.y) << " r=\""
        << Metres(radius) << "\" data-height=\"" << Metres(height) << "\" data-branches=\""
        << Metres(params.Number("enne_rami", 0.0)) << "\"/>\n</g>\n";
    AddLegend(notes, "#40a040", "tree");
}

// The legend beside the plan: the heights' ramp with round heights marked
// (none when low > high), then the lines and bands the objects draw.
void DrawLegend(const PlanFrame& frame, double low, double high, const PlanNotes& notes,
                std::ostream& svg)
{
    const bool heights = low <= high;
    const double left = frame.Width() + 10, top = 30, barHeight = 300, barWidth = 24;
    svg << "<g id=\"legend\" font-size=\"12\">\n";
    double y = 20;
    if (heights) {
        svg << "<text x=\"" << PlanFrame::Number(left)
            << "\" y=\"20\" font-weight=\"bold\">Height (m)</text>\n";
        const int bands = 60;
        for (int i = 0; i < bands; ++i)
            svg << "<rect x=\"" << PlanFrame::Number(left) << "\" y=\""
                << PlanFrame::Number(top + barHeight * (bands - 1 - i) / bands) << "\" width=\""
                << PlanFrame::Number(barWidth) << "\" height=\""
                << PlanFrame::Number(barHeight / bands + 0.5) << "\" fill=\""
                << Shade((i + 0.5) / bands) << "\"/>\n";
        svg << "<rect x=\"" << PlanFrame::Number(left) << "\" y=\"" << PlanFrame::Number(top)
            << "\" width=\"" << PlanFrame::Number(barWidth) << "\" height=\""
            << PlanFrame::Number(barHeight) << "\" fill=\"none\" stroke=\"black\"/>\n";
        const double span = high - low;
        const double tick = span > 0 ? RoundDown125(span / 5) : 1.0;
        std::vector<double> marks;
        if (span > 0)
            for (double z = std::ceil(low / tick) * tick; z <= high + tick * 1e-9; z += tick)
                marks.push_back(z);
        if (marks.empty()) marks.push_back(low);
        for (double z : marks) {
            const double mark = top + barHeight * (span > 0 ? (high - z) / span : 0.5);
            svg << "<line x1=\"" << PlanFrame::Number(left + barWidth) << "\" y1=\""
                << PlanFrame::Number(mark) << "\" x2=\"" << PlanFrame::Number(left + barWidth + 5)
                << "\" y2=\"" << PlanFrame::Number(mark) << "\" stroke=\"black\"/><text x=\""
                << PlanFrame::Number(left + barWidth + 8) << "\" y=\""
                << PlanFrame::Number(mark + 4) << "\">" << Height(z, tick) << "</text>\n";
        }
        y = top + barHeight + 30;
    }
    for (const LegendEntry& entry : notes.legend) {
        if (entry.width > 0)
            svg << "<line x1=\"" << PlanFrame::Number(left) << "\" y1=\""
                << PlanFrame::Number(y - 4) << "\" x2=\"" << PlanFrame::Number(left + barWidth)
                << "\" y2=\"" << PlanFrame::Number(y - 4) << "\" stroke=\"" << entry.colour
                << "\" stroke-width=\"" << PlanFrame::Number(entry.width) << "\"/>";
        else
            svg << "<rect x=\"" << PlanFrame::Number(left) << "\" y=\"" << PlanFrame::Number(y - 10)
                << "\" width=\"" << PlanFrame::Number(barWidth) << "\" height=\"12\" fill=\""
                << entry.colour << "\"/>";
        svg << "<text x=\"" << PlanFrame::Number(left + barWidth + 8) << "\" y=\""
            << PlanFrame::Number(y) << "\">" << Escaped(entry.text) << "</text>\n";
        y += 18;
    }
    svg << "</g>\n";
}

// A scale bar of a round length about a fifth of the plan, and north, in the
// band below the plan.
void DrawScaleAndNorth(const PlanFrame& frame, std::ostream& svg)
{
    const double length = RoundDown125(frame.Extent() / 5);
    const double units = length * frame.Scale();
    const double x0 = 20, y0 = frame.Height() + 30;  // in the band of 70 below
    svg << "<g id=\"scale\" font-size=\"12\">\n";
    for (int k = 0; k < 4; ++k)
        svg << "<rect x=\"" << PlanFrame::Number(x0 + units * k / 4) << "\" y=\""
            << PlanFrame::Number(y0) << "\" width=\"" << PlanFrame::Number(units / 4)
            << "\" height=\"8\" fill=\"" << (k % 2 == 0 ? "black" : "white")
            << "\" stroke=\"black\"/>\n";
    svg << "<text x=\"" << PlanFrame::Number(x0) << "\" y=\"" << PlanFrame::Number(y0 - 4)
        << "\" text-anchor=\"middle\">0</text><text x=\"" << PlanFrame::Number(x0 + units)
        << "\" y=\"" << PlanFrame::Number(y0 - 4) << "\" text-anchor=\"middle\">" << Metres(length)
        << " m</text>\n</g>\n";
    const double nx = frame.Width() - 30, ny = frame.Height() + 10;
    svg << "<g id=\"north\" font-size=\"14\" font-weight=\"bold\">\n<path d=\"M"
        << PlanFrame::Number(nx) << "," << PlanFrame::Number(ny + 18) << " L"
        << PlanFrame::Number(nx - 9) << "," << PlanFrame::Number(ny + 50) << " L"
        << PlanFrame::Number(nx) << "," << PlanFrame::Number(ny + 42) << " L"
        << PlanFrame::Number(nx + 9) << "," << PlanFrame::Number(ny + 50)
        << " Z\" fill=\"black\"/>\n<text x=\"" << PlanFrame::Number(nx) << "\" y=\""
        << PlanFrame::Number(ny + 14) << "\" text-anchor=\"middle\">N</text>\n</g>\n";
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
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    for (const Terrain& t : terrains)
        if (t.surface)
            for (const API_Coord3D& v : t.surface->vertices) {
                frame.Add(v.x, v.y);
                low = std::min(low, t.base + v.z), high = std::max(high, t.base + v.z);
            }
    // Objects that keep their drawing in their parameters stand at the origin,
    // far from a survey in national coordinates: they frame the plan only
    // when nothing else does, and are listed when they fall outside it.
    if (frame.Empty())
        for (const API_Element* e : objects) frame.Add(e->object.position.x, e->object.position.y);
    frame.Fix();

    const bool heights = low <= high;
    std::ostringstream svg;

    // Terrain and object geometry: metres from the plan's lower-left corner
    // (data-origin), heights absolute.
    svg << "<g id=\"meshes\" stroke=\"none\" " << MetreGroup(frame) << ">\n";
    for (const Terrain& t : terrains) {
        if (!t.surface) continue;
        for (const auto& triangle : t.surface->triangles) {
            double z = 0.0;
            std::vector<std::string> points, zs;
            for (int k = 0; k < 3; ++k) {
                const API_Coord3D& v = t.surface->vertices[size_t(triangle[size_t(k)])];
                points.push_back(frame.Local(v.x, v.y));
                zs.push_back(Metres(t.base + v.z));
                z += (t.base + v.z) / 3.0;
            }
            svg << "<polygon points=\"" << Joined(points) << "\" data-z=\"" << Joined(zs)
                << "\" fill=\"" << Shade(high > low ? (z - low) / (high - low) : 0.0) << "\"/>\n";
        }
    }
    svg << "</g>\n";

    // Objects that draw on the plan; the others are marked by their hotspot.
    PlanNotes notes;
    std::vector<const API_Element*> marked;
    std::ostringstream over;  // contour lines go over the areas
    for (const API_Element* e : objects) {
        const std::string part = PartName(host, e->object.libPartIndex);
        if (part == "LV_CONTOURLINES")
            DrawContourLines(host, frame, *e, over, notes);
        else if (part == "LV_SLOPE_RANGE")
            DrawSlopeRanges(host, frame, *e, svg, notes);
        else if (part == "LV_PAINTER")
            DrawColouredAreas(host, frame, *e, svg);
        else if (part == "LV_ROAD" && ObjectParams(host, e->header.guid).Number("sezione", 0) != 0)
            DrawRoadSection(host, frame, *e, over, notes);
        else if (part == "LV_ROAD")
            DrawRoad(host, frame, *e, over, notes);
        else if (part == "LV_SIDEWALK")
            DrawSideWalk(host, frame, *e, over, notes);
        else if (part == "LV_PLATEAU" || part == "LV_SLOPED_PLATEAU")
            DrawPlateau(host, frame, *e, over, notes);
        else if (part == "LV_RAILWAY")
            DrawRailway(host, frame, *e, over, notes);
        else if (part == "LV_CURB" || part == "LV_DITCH")
            DrawNodePath(host, frame, *e, over, notes, part == "LV_DITCH");
        else if (part == "LV_slope_marker")
            DrawGradient(host, frame, *e, over, notes);
        else if (part == "LV_RETAINING_WALL")
            DrawRetainingWall(host, frame, *e, over, notes);
        else if (part == "LV_BASIN")
            DrawBasin(host, frame, *e, over, notes);
        else if (part == "LV_BRIDGE")
            DrawBridge(host, frame, *e, over, notes);
        else if (part == "LV_BUILDING")
            DrawBuilding(host, frame, *e, over, notes);
        else if (part == "LV_WALL")
            DrawWall(host, frame, *e, over, notes);
        else if (part == "LV_LEVEL_MARKER")
            DrawLevelMarker(host, frame, *e, over);
        else if (part == "LV_POINT_MARKER")
            DrawPointMarker(host, frame, *e, over);
        else if (part == "VT_TREE")
            DrawTree(host, frame, *e, over, notes);
        else
            marked.push_back(e);
    }
    svg << over.str();

    svg << "<g id=\"fills\" fill=\"#8080ff\" fill-opacity=\"0.1\" stroke=\"#4040c0\" "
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
    // Each camera of a walk: from its eye towards the next one's, with the
    // eye's height.
    const std::vector<const API_Element*> cameras = ElementsOf(host, API_CameraID);
    if (!cameras.empty()) {
        svg << "</g>\n<g class=\"cameras\" stroke=\"#c06000\" " << MetreGroup(frame) << ">\n";
        for (const API_Element* e : cameras)
            svg << "<polyline class=\"camera\" fill=\"none\" points=\""
                << frame.Local(e->camera.eye.x, e->camera.eye.y) << " "
                << frame.Local(e->camera.target.x, e->camera.target.y) << "\" data-z=\""
                << Metres(e->camera.eyeHeight) << " " << Metres(e->camera.targetHeight)
                << "\" stroke-width=\"" << frame.Stroke(1.0) << "\"/>\n";
    }
    svg << "</g>\n<g id=\"hotspots\" fill=\"black\">\n";
    for (const API_Element* e : hotspots)
        svg << "<circle cx=\"" << frame.X(e->hotspot.position.x) << "\" cy=\""
            << frame.Y(e->hotspot.position.y) << "\" r=\"2\"/>\n";
    svg << "</g>\n<g id=\"objects\" font-size=\"12\">\n";
    int noteLine = 0;
    for (const std::string& note : notes.lines)
        svg << "<text x=\"4\" y=\"" << 14 * ++noteLine << "\" fill=\"blue\">" << Escaped(note)
            << "</text>\n";
    for (const API_Element* e : marked) {
        if (!frame.Holds(e->object.position.x, e->object.position.y)) {
            char where[96];
            std::snprintf(where, sizeof where, " at %.3f, %.3f, off the plan", e->object.position.x,
                          e->object.position.y);
            svg << "<text x=\"4\" y=\"" << 14 * ++noteLine << "\" fill=\"blue\">"
                << Escaped(PartName(host, e->object.libPartIndex)) << where << "</text>\n";
            continue;
        }
        const std::string x = frame.X(e->object.position.x), y = frame.Y(e->object.position.y);
        svg << "<circle cx=\"" << x << "\" cy=\"" << y
            << "\" r=\"4\" fill=\"none\" stroke=\"blue\"/>"
            << "<text x=\"" << x << "\" y=\"" << y << "\" dx=\"6\" fill=\"blue\">"
            << Escaped(PartName(host, e->object.libPartIndex)) << "</text>\n";
    }
    svg << "</g>\n";

    const double legendWidth = heights || !notes.legend.empty() ? 190.0 : 0.0;
    if (legendWidth > 0) DrawLegend(frame, heights ? low : 0.0, heights ? high : -1.0, notes, svg);
    DrawScaleAndNorth(frame, svg);
    svg << "</svg>\n";

    const double width = frame.Width() + legendWidth, height = frame.Height() + 70.0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << PlanFrame::Number(width)
        << "\" height=\"" << PlanFrame::Number(height) << "\" viewBox=\"0 0 "
        << PlanFrame::Number(width) << " " << PlanFrame::Number(height)
        << "\" font-family=\"sans-serif\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << svg.str();
    out.close();
    return bool(out);
}

// The survey points the terrain leaves out: those none of its vertices
// stands for. A vertex is one survey point's copy (they coincide to the
// micrometre); of two points at one place, one is left out.
size_t PointsLeftOut(const Terrain& terrain, const std::vector<const API_Element*>& points)
{
    const auto key = [](double x, double y) {
        return std::make_pair(std::llround(x * 1e6), std::llround(y * 1e6));
    };
    std::map<std::pair<long long, long long>, size_t> vertices;
    for (const API_Coord3D& v : terrain.surface->vertices) ++vertices[key(v.x, v.y)];
    size_t out = 0;
    for (const API_Element* e : points) {
        const auto found = vertices.find(key(e->hotspot.position.x, e->hotspot.position.y));
        if (found != vertices.end() && found->second > 0)
            --found->second;
        else
            ++out;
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
        for (const API_Element* e : hotspots) {
            x0 = std::min(x0, e->hotspot.position.x), x1 = std::max(x1, e->hotspot.position.x);
            y0 = std::min(y0, e->hotspot.position.y), y1 = std::max(y1, e->hotspot.position.y);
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
        if (!t.surface || t.surface->vertices.empty()) {
            out << "no surface\n";
            continue;
        }
        double low = std::numeric_limits<double>::max(),
               high = std::numeric_limits<double>::lowest();
        for (const API_Coord3D& v : t.surface->vertices)
            low = std::min(low, v.z), high = std::max(high, v.z);
        out << t.surface->vertices.size() << " vertices, " << t.surface->triangles.size()
            << " triangles, heights " << F(t.base + low) << " to " << F(t.base + high);
        if (!hotspots.empty())
            out << ", " << PointsLeftOut(t, hotspots) << " of " << hotspots.size()
                << " survey points left out of it";
        out << "\n";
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
            out << "    at " << F(e->object.position.x) << " " << F(e->object.position.y) << ": ";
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
        for (size_t r = 0; r < rows; ++r) {
            const double second = numbers[r * numberColumns];
            const double first = numbers[r * numberColumns + 1];
            out << "    " << texts[r * textColumns] << " on " << texts[r * textColumns + 1]
                << ": fill " << F(first) << " m3, cut " << F(-second) << " m3, net "
                << F(first + second) << " m3\n";
        }
    }
}
