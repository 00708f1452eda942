// The contour lines a contour-lines object draws out of its terrain part's
// saved model.
#include "PlanDrawings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ElementDatabase.h"
#include "Model3D.h"
#include "PlanCanvas.h"
#include "ProjectElements.h"
#include "SimLibraries.h"
#include "SimSections.h"

namespace lvhost::plan {

namespace {

// The bytes of the section written into the part of that name, read in
// place; null when no loaded part has that name or the part lacks the
// section.
std::shared_ptr<const std::vector<char>> PartSection(sim::HostSim& host, const std::string& name,
                                                     UInt32 type)
{
    if (name.empty()) return nullptr;
    Int32 count = 0;
    if (host.Libs().PartCount(&count) != NoError) return nullptr;
    for (Int32 index = 1; index <= count; ++index) {
        sim::Libraries::PartRef part;
        if (!host.Libs().PartOfIndex(index, &part) || part.missing || part.name != name) continue;
        return host.Sections().WrittenBytes(index, type);
    }
    return nullptr;
}

// One face of a saved model that faces up, as its directed edges (all of its
// rings), with the heights it spans. Millions of them make a terrain: the
// normal, needed only for faces of more than three corners, is worked out
// again there.
struct UpFace {
    UInt32 first, count;  // its edges in the faces' shared list
    double low, high;
};

// The faces that look up of the model a saved part carries ("MDL3", bodies
// of vertices, edges and faces). False, with nothing kept, for a model that
// does not read whole.
struct UpFaces {
    std::vector<API_Coord3D> vertices;         // of every body
    std::vector<std::array<UInt32, 2>> edges;  // directed, by vertex
    std::vector<UpFace> faces;
};

// Newell's normal of a face: exact zero in z for the vertical skirt.
API_Coord3D FaceNormal(const UpFaces& all, const UpFace& face)
{
    API_Coord3D normal{0, 0, 0};
    for (size_t e = face.first; e < size_t(face.first) + face.count; ++e) {
        const API_Coord3D& p = all.vertices[all.edges[e][0]];
        const API_Coord3D& q = all.vertices[all.edges[e][1]];
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    return normal;
}

// Without withFaces only the vertices are kept, the faces only checked: the
// plan's first pass asks only how far the model reaches.
bool ReadUpFaces(const std::vector<char>& bytes, UpFaces* all, bool withFaces)
{
    std::vector<UpFace>* faces = &all->faces;
    all->edges.clear();
    all->vertices.clear();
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
        if (all->vertices.size() + size_t(n) > std::numeric_limits<UInt32>::max())
            return faces->clear(), false;
        const size_t base = all->vertices.size();
        all->vertices.resize(base + size_t(n), API_Coord3D{});
        const API_Coord3D* vertices = all->vertices.data() + base;
        for (size_t i = base; i < all->vertices.size(); ++i) {
            API_Coord3D& v = all->vertices[i];
            get(&v.x), get(&v.y), get(&v.z);
        }
        const size_t vertexCount = size_t(n);
        if (!count(8, &n)) return faces->clear(), false;
        std::vector<std::array<Int32, 2>> edges(size_t(n), std::array<Int32, 2>{});
        for (auto& e : edges) {
            get(&e[0]), get(&e[1]);
            if (e[0] < 1 || e[1] < 1 || size_t(e[0]) > vertexCount || size_t(e[1]) > vertexCount)
                ok = false;
        }
        Int32 faceCount = 0;
        if (!ok || !count(4, &faceCount)) return faces->clear(), false;
        // Triangles mostly: room for the body's faces at once, not face by
        // face, and still doubling over many bodies.
        const auto room = [](auto& list, size_t more) {
            if (list.capacity() - list.size() < more)
                list.reserve(std::max(list.size() + more, 2 * list.capacity()));
        };
        if (withFaces) {
            room(*faces, size_t(faceCount));
            room(all->edges, 3 * size_t(faceCount));
        }
        for (Int32 f = 0; f < faceCount; ++f) {
            if (!count(4, &n)) return faces->clear(), false;
            if (all->edges.size() + size_t(n) > std::numeric_limits<UInt32>::max())
                return faces->clear(), false;
            UpFace face{UInt32(all->edges.size()), 0, std::numeric_limits<double>::max(),
                        std::numeric_limits<double>::lowest()};
            for (Int32 k = 0; k < n; ++k) {
                Int32 step = 0;
                get(&step);
                if (step == 0) continue;
                const size_t e = size_t(step > 0 ? step : -Int64(step)) - 1;
                if (e >= edges.size()) return faces->clear(), false;
                if (!withFaces) continue;
                const size_t from = size_t(edges[e][step > 0 ? 0 : 1] - 1);
                const size_t to = size_t(edges[e][step > 0 ? 1 : 0] - 1);
                const API_Coord3D& p = vertices[from];
                const API_Coord3D& q = vertices[to];
                all->edges.push_back({UInt32(base + from), UInt32(base + to)});
                ++face.count;
                face.low = std::min({face.low, p.z, q.z});
                face.high = std::max({face.high, p.z, q.z});
            }
            if (!withFaces) continue;
            const API_Coord3D normal = FaceNormal(*all, face);
            const double size = std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z);
            if (normal.z > 1e-9 * size)
                faces->push_back(face);
            else
                all->edges.resize(face.first);
        }
    }
    return ok;
}

struct Segment {
    API_Coord a, b;
};

// The face's line at the level. A vertex exactly at the level counts as
// above it, so each face whose vertices lie on both sides holds one segment
// and every other face none; a face that only touches the level from below
// at one vertex holds none either, as its segment would have no length.
// Each crossing is taken from the edge's lower end, so faces sharing an edge
// share the point. Coordinates are near the plan's corner: far from it, a
// crossing a fraction of a micrometre from a vertex would fall on the vertex.
void ContourFace(const UpFaces& all, const UpFace& face, double level,
                 std::vector<API_Coord>& crossings, std::vector<Segment>* out)
{
    crossings.clear();
    for (size_t e = face.first; e < face.first + face.count; ++e) {
        const API_Coord3D& p = all.vertices[all.edges[e][0]];
        const API_Coord3D& q = all.vertices[all.edges[e][1]];
        const bool pAbove = p.z >= level, qAbove = q.z >= level;
        if (pAbove == qAbove) continue;
        const API_Coord3D& low = pAbove ? q : p;
        const API_Coord3D& high = pAbove ? p : q;
        if (high.z == level) {
            crossings.push_back({high.x, high.y});  // the vertex itself, not near it
            continue;
        }
        const double t = (level - low.z) / (high.z - low.z);
        crossings.push_back({low.x + t * (high.x - low.x), low.y + t * (high.y - low.y)});
    }
    if (crossings.size() > 2) {
        // A face of more than three corners: pairs along the level's direction.
        const API_Coord3D normal = FaceNormal(all, face);
        const API_Coord along{-normal.y, normal.x};
        std::sort(crossings.begin(), crossings.end(),
                  [&along](const API_Coord& a, const API_Coord& b) {
                      return a.x * along.x + a.y * along.y < b.x * along.x + b.y * along.y;
                  });
    }
    for (size_t i = 0; i + 1 < crossings.size(); i += 2)
        if (crossings[i].x != crossings[i + 1].x || crossings[i].y != crossings[i + 1].y)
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
bool ContourLines(const UpFaces& all, double from, double to, double step,
                  std::map<Int64, std::vector<Segment>>* levels)
{
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || from > to) return true;
    const double first = std::ceil(from / step - 1e-9), last = std::floor(to / step + 1e-9);
    if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return false;
    size_t total = 0;
    std::vector<API_Coord> crossings;
    for (const UpFace& face : all.faces) {
        const double low = std::max(first, std::floor(face.low / step));
        const double high = std::min(last, std::ceil(face.high / step));
        if (high - low > double(kMaxContourSegments)) return false;
        for (Int64 n = Int64(low); n <= Int64(high); ++n) {
            std::vector<Segment>& segments = (*levels)[n];
            const size_t before = segments.size();
            ContourFace(all, face, double(n) * step, crossings, &segments);
            total += segments.size() - before;
            if (segments.empty()) levels->erase(n);
            if (total > kMaxContourSegments) return false;
        }
    }
    return true;
}

}  // namespace

// The contour lines the object draws from the terrain part it names, main
// lines heavier; the object's position moves them.
void DrawContourLines(sim::HostSim& host, const PlanFrame& frame, const API_Element& object,
                      std::ostream& svg, PlanNotes& notes)
{
    const ObjectParams params(host, object.header.guid);
    if (params.Number("flag_2d", 1) == 0 || params.Number("contour_line", 1) == 0) return;
    const std::string part = "LV_CONTOURLINES";
    const std::string macro = params.Text("macro_name");
    const auto model = PartSection(host, macro, HostRequestCode("3DBN"));
    UpFaces faces;
    if (!model || !ReadUpFaces(*model, &faces, !frame.Recording())) {
        notes.lines.push_back(part + ": no terrain model in part \"" + macro + "\", no lines");
        return;
    }
    const API_Coord at = object.object.position;
    for (API_Coord3D& v : faces.vertices) {
        v.x += at.x, v.y += at.y;
        frame.Cover(v.x, v.y, 0.0);
    }
    // The first pass of the plan only asks how far the lines reach.
    if (frame.Recording()) {
        notes.legend.push_back({"", "contour lines", 0.7});
        return;
    }
    for (API_Coord3D& v : faces.vertices) v.x -= frame.Left(), v.y -= frame.Bottom();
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
            svg << "M" << Metres(s.a.x) << "," << Metres(s.a.y) << "L" << Metres(s.b.x) << ","
                << Metres(s.b.y);
        svg << "\"/>\n";
    }
    svg << "</g>\n";
    notes.legend.push_back({pen, "contour line, every " + Metres(step) + " m", 0.7});
    if (mains)
        notes.legend.push_back(
            {mainPen, "main line, every " + Metres(step * double(every)) + " m", 1.8});
}

bool ContourLinesStale(sim::HostSim& host, const API_Element& object)
{
    const ObjectParams params(host, object.header.guid);
    const auto model = PartSection(host, params.Text("macro_name"), HostRequestCode("3DBN"));
    UpFaces saved;
    if (!model || !ReadUpFaces(*model, &saved, false)) return false;
    // Where the object stands: its level counts from its story, and it was
    // placed at the story's foot.
    const API_Coord at = object.object.position;
    double story = 0.0;
    host.Elements().StoryLevel(object.header.story, &story);
    const double dz = story + object.object.level;
    for (const API_Element* mesh : ElementsOf(host, API_MeshID)) {
        API_ElemInfo3D info{};
        if (host.Models().GetElement3DInfo(&mesh->header, &info) != NoError) continue;
        size_t n = 0;
        bool same = true;
        for (Int32 b = info.firstBody; same && b > 0 && b <= info.lastBody; ++b) {
            const sim::Body3D* body = host.Models().BodyAt(b);
            for (Int32 i = 1; same && body != nullptr && i <= body->VertexCount(); ++i, ++n) {
                const API_Coord3D v = body->Vertex(i);
                same = n < saved.vertices.size() &&
                       std::fabs(saved.vertices[n].x + at.x - v.x) < 1e-6 &&
                       std::fabs(saved.vertices[n].y + at.y - v.y) < 1e-6 &&
                       std::fabs(saved.vertices[n].z + dz - v.z) < 1e-6;
            }
        }
        if (same && n == saved.vertices.size()) return false;
    }
    return true;
}

}  // namespace lvhost::plan
