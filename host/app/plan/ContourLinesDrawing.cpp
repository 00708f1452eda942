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
#include "ContourLevel.h"
#include "Model3D.h"
#include "PlanCanvas.h"
#include "PairTable.h"
#include "ProjectElements.h"
#include "SimLibraries.h"
#include "SimSections.h"

namespace lvhost::plan {

namespace {

// The index of the loaded part of that name; 0 when there is none.
Int32 PartIndex(sim::HostSim& host, const std::string& name)
{
    if (name.empty()) return 0;
    Int32 count = 0;
    if (host.Libs().PartCount(&count) != NoError) return 0;
    const Int32 index = host.Libs().IndexOfPartNamed(name);
    return index <= count ? index : 0;
}

// The bytes of the section written into the part of that name, read in
// place; null when no loaded part has that name or the part lacks the
// section.
std::shared_ptr<const std::vector<char>> PartSection(sim::HostSim& host, const std::string& name,
                                                     UInt32 type)
{
    const Int32 index = PartIndex(host, name);
    return index != 0 ? host.Sections().WrittenBytes(index, type) : nullptr;
}

// A body of a saved model ("MDL3": bodies of vertices, edges and faces),
// read where it lies in the part's bytes: a terrain's model holds millions
// of faces, and lists of them would be the plan's largest fresh memory.
struct ModelBody {
    const char* vertices;  // x, y, z each
    size_t vertexCount;
    const char* edges;  // two vertex numbers from 1 each
    const char* faces;  // each its step count and steps: edge numbers from 1,
                        // negative run backwards, 0 between rings
    size_t faceCount;

    API_Coord3D Vertex(size_t i) const
    {
        API_Coord3D v;
        std::memcpy(&v.x, vertices + 24 * i, 8);
        std::memcpy(&v.y, vertices + 24 * i + 8, 8);
        std::memcpy(&v.z, vertices + 24 * i + 16, 8);
        return v;
    }
    // The step's edge's vertices from 0, in the step's direction.
    std::array<UInt32, 2> Edge(Int32 step) const
    {
        std::array<Int32, 2> ends;
        std::memcpy(ends.data(), edges + 8 * size_t((step > 0 ? step : -Int64(step)) - 1), 8);
        return step > 0 ? std::array<UInt32, 2>{UInt32(ends[0] - 1), UInt32(ends[1] - 1)}
                        : std::array<UInt32, 2>{UInt32(ends[1] - 1), UInt32(ends[0] - 1)};
    }
};

// The face record at `at`: its step count, and where its steps start.
Int32 FaceSteps(const char*& at)
{
    Int32 n = 0;
    std::memcpy(&n, at, 4);
    at += 4;
    return n;
}

Int32 StepAt(const char* steps, Int32 k)
{
    Int32 step = 0;
    std::memcpy(&step, steps + 4 * size_t(k), 4);
    return step;
}

// The model's bodies; false, with none, for a model that does not read whole.
bool ReadModel(const std::vector<char>& bytes, std::vector<ModelBody>* bodies)
{
    bodies->clear();
    size_t at = 0;
    auto get = [&](Int32* value) {
        if (bytes.size() - at < sizeof *value) return false;
        std::memcpy(value, bytes.data() + at, sizeof *value);
        at += sizeof *value;
        return true;
    };
    // A count whose items (of that size) fit in what is left.
    auto count = [&](size_t itemSize, Int32* n) {
        return get(n) && *n >= 0 && size_t(*n) <= (bytes.size() - at) / itemSize;
    };
    Int32 bodyCount = 0;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "MDL3", 4) != 0) return false;
    at = 4;
    if (!count(12, &bodyCount)) return false;
    size_t vertices = 0;
    for (Int32 b = 0; b < bodyCount; ++b) {
        ModelBody body{};
        Int32 n = 0;
        if (!count(24, &n)) return bodies->clear(), false;
        vertices += size_t(n);
        if (vertices > std::numeric_limits<UInt32>::max()) return bodies->clear(), false;
        body.vertices = bytes.data() + at;
        body.vertexCount = size_t(n);
        at += 24 * size_t(n);
        if (!count(8, &n)) return bodies->clear(), false;
        body.edges = bytes.data() + at;
        const size_t edgeCount = size_t(n);
        for (size_t e = 0; e < edgeCount; ++e) {
            Int32 from = 0, to = 0;
            get(&from), get(&to);
            if (from < 1 || to < 1 || size_t(from) > body.vertexCount ||
                size_t(to) > body.vertexCount)
                return bodies->clear(), false;
        }
        if (!count(4, &n)) return bodies->clear(), false;
        body.faces = bytes.data() + at;
        body.faceCount = size_t(n);
        for (size_t f = 0; f < body.faceCount; ++f) {
            if (!count(4, &n)) return bodies->clear(), false;
            for (Int32 k = 0; k < n; ++k) {
                Int32 step = 0;
                get(&step);
                if (step == 0) continue;
                if (size_t(step > 0 ? step : -Int64(step)) - 1 >= edgeCount)
                    return bodies->clear(), false;
            }
        }
        bodies->push_back(body);
    }
    return true;
}

// A face's directed edges, as their two ends.
struct FaceEdge {
    API_Coord3D p, q;
};

// Newell's normal of a face: exact zero in z for the vertical skirt.
API_Coord3D FaceNormal(const std::vector<FaceEdge>& face)
{
    API_Coord3D normal{0, 0, 0};
    for (const auto& [p, q] : face) {
        normal.x += (p.y - q.y) * (p.z + q.z);
        normal.y += (p.z - q.z) * (p.x + q.x);
        normal.z += (p.x - q.x) * (p.y + q.y);
    }
    return normal;
}

struct Segment {
    API_Coord a, b;
};

// The face's line at the level. A vertex at the level (sim::ContourHeight)
// counts as above it, so each face whose vertices lie on both sides holds one segment
// and every other face none; a face that only touches the level from below
// at one vertex holds none either, as its segment would have no length.
// Each crossing is taken from the edge's lower end, so faces sharing an edge
// share the point. Coordinates are near the plan's corner: far from it, a
// crossing a fraction of a micrometre from a vertex would fall on the vertex.
void ContourFace(const std::vector<FaceEdge>& face, double level, std::vector<API_Coord>& crossings,
                 std::vector<Segment>* out)
{
    crossings.clear();
    for (const auto& [p, q] : face) {
        const double pz = sim::ContourHeight(p.z, level), qz = sim::ContourHeight(q.z, level);
        const bool pAbove = pz >= level, qAbove = qz >= level;
        if (pAbove == qAbove) continue;
        const API_Coord3D& low = pAbove ? q : p;
        const API_Coord3D& high = pAbove ? p : q;
        const double lowZ = pAbove ? qz : pz, highZ = pAbove ? pz : qz;
        if (highZ == level) {
            crossings.push_back({high.x, high.y});  // the vertex itself, not near it
            continue;
        }
        const double t = (level - lowZ) / (highZ - lowZ);
        crossings.push_back({low.x + t * (high.x - low.x), low.y + t * (high.y - low.y)});
    }
    if (crossings.size() > 2) {
        // A face of more than three corners: pairs along the level's direction.
        const API_Coord3D normal = FaceNormal(face);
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

// The text of each point of a level's lines: most end two segments, of the
// faces on either side, and are written once.
class PointTexts {
public:
    void Clear(size_t segments)
    {
        bits = 4;
        while ((size_t(1) << bits) < 4 * segments) ++bits;
        slots.assign(size_t(1) << bits, Slot{});
        texts.clear();
    }
    // The point's text, x and y, at `out`; where it ends.
    char* Write(const API_Coord& p, char* out)
    {
        uint64_t x = 0, y = 0;
        std::memcpy(&x, &p.x, 8);
        std::memcpy(&y, &p.y, 8);
        const size_t mask = (size_t(1) << bits) - 1;
        size_t at = sim::SlotOf(x, y, 0, bits);
        while (slots[at].length != 0 && (slots[at].x != x || slots[at].y != y))
            at = (at + 1) & mask;
        Slot& slot = slots[at];
        if (slot.length == 0) {
            char* end = WriteMetres(p.x, out);
            *end++ = ',';
            end = WriteMetres(p.y, end);
            slot = {x, y, uint32_t(texts.size()), uint32_t(end - out)};
            texts.append(out, end);
            return end;
        }
        std::memcpy(out, texts.data() + slot.at, slot.length);
        return out + slot.length;
    }

private:
    struct Slot {
        uint64_t x = 0, y = 0;
        uint32_t at = 0, length = 0;  // length 0: an empty slot
    };
    int bits = 4;
    std::vector<Slot> slots;
    std::string texts;
};

// More lines than a plan can show are not drawn.
constexpr size_t kMaxContourSegments = 4000000;

// How many faces ahead the vertices are asked for: a terrain's faces lie
// side by side, its vertices in the order they were surveyed.
constexpr size_t kFacesAhead = 12;

// Asks early for the vertices of the face whose record is at `at`, and
// moves past it.
void PrefetchFace(const ModelBody& body, const char*& at)
{
    const Int32 n = FaceSteps(at);
    for (Int32 k = 0; k < n; ++k) {
        const Int32 step = StepAt(at, k);
        if (step != 0) __builtin_prefetch(body.vertices + 24 * size_t(body.Edge(step)[0]));
    }
    at += 4 * size_t(n);
}

// The contour lines of the model's faces that look up, placed by `shift`
// and counted from the plan's corner: every multiple of the step from the
// first to the final altitude. False when there are more than the plan can
// show.
bool ContourLines(const std::vector<ModelBody>& bodies, const API_Coord& shift,
                  const API_Coord& corner, double from, double to, double step,
                  std::map<Int64, std::vector<Segment>>* levels)
{
    if (!(step > 0) || !std::isfinite(from) || !std::isfinite(to) || from > to) return true;
    const double first = std::ceil(from / step - 1e-9), last = std::floor(to / step + 1e-9);
    if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return false;
    size_t total = 0;
    struct Recent {
        Int64 level = 0;
        std::vector<Segment>* segments = nullptr;
    };
    std::array<Recent, 64> recents{};
    std::vector<API_Coord> crossings;
    std::vector<FaceEdge> face, placed;
    for (const ModelBody& body : bodies) {
        const char* at = body.faces;
        const char* ahead = body.faces;
        for (size_t f = 0; f < body.faceCount + kFacesAhead; ++f) {
            if (f < body.faceCount) PrefetchFace(body, ahead);
            if (f < kFacesAhead) continue;
            const Int32 n = FaceSteps(at);
            face.clear();
            double low = std::numeric_limits<double>::max();
            double high = std::numeric_limits<double>::lowest();
            bool finite = true;
            for (Int32 k = 0; k < n; ++k) {
                const Int32 s = StepAt(at, k);
                if (s == 0) continue;
                const auto [p, q] = body.Edge(s);
                face.push_back({body.Vertex(p), body.Vertex(q)});
                const double zp = face.back().p.z, zq = face.back().q.z;
                low = std::min({low, zp, zq});
                high = std::max({high, zp, zq});
                finite = finite && !std::isnan(zp) && !std::isnan(zq);
            }
            at += 4 * size_t(n);
            // The skirt stands exactly upright and the bottom looks down; a
            // sliver of the top up an upright side is contoured however
            // steep, even where rounding turns it a hair past upright.
            const API_Coord3D normal = FaceNormal(face);
            const double size = std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z);
            if (normal.z == 0 || normal.z < -1e-9 * size) continue;
            const double lowest = std::max(first, std::floor(low / step));
            const double highest = std::min(last, std::ceil(high / step));
            if (highest - lowest > double(kMaxContourSegments)) return false;
            bool isPlaced = false;
            for (Int64 k = Int64(lowest); k <= Int64(highest); ++k) {
                // Only a level with corners on both sides crosses the face.
                const double level = double(k) * step;
                if (finite && !(sim::ContourHeight(low, level) < level &&
                                level <= sim::ContourHeight(high, level)))
                    continue;
                if (!isPlaced) {
                    placed = face;
                    for (auto& [p, q] : placed) {
                        p.x = (p.x + shift.x) - corner.x, p.y = (p.y + shift.y) - corner.y;
                        q.x = (q.x + shift.x) - corner.x, q.y = (q.y + shift.y) - corner.y;
                    }
                    isPlaced = true;
                }
                // Faces side by side cross the same levels: the lists of the
                // levels asked for last are at hand without the map.
                Recent& recent = recents[size_t(k) % recents.size()];
                if (recent.segments == nullptr || recent.level != k)
                    recent = {k, &(*levels)[k]};
                std::vector<Segment>& segments = *recent.segments;
                const size_t before = segments.size();
                ContourFace(placed, level, crossings, &segments);
                total += segments.size() - before;
                if (segments.empty()) {
                    levels->erase(k);
                    recent.segments = nullptr;
                }
                if (total > kMaxContourSegments) return false;
            }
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
    std::vector<ModelBody> bodies;
    if (!model || !ReadModel(*model, &bodies)) {
        notes.lines.push_back(part + ": no terrain model in part \"" + macro + "\", no lines");
        return;
    }
    const API_Coord at = object.object.position;
    // The first pass of the plan only asks how far the lines reach.
    if (frame.Recording()) {
        for (const ModelBody& body : bodies)
            for (size_t i = 0; i < body.vertexCount; ++i) {
                const API_Coord3D v = body.Vertex(i);
                frame.Cover(v.x + at.x, v.y + at.y, 0.0);
            }
        notes.legend.push_back({"", "contour lines", 0.7});
        return;
    }
    const double step = params.Number("passo", 1);
    const Int64 every = Int64(std::clamp(params.Number("passo_main", 5), 0.0, 1e9));
    const bool mains = params.Number("main_secondary", 0) != 0 && every > 0;
    std::map<Int64, std::vector<Segment>> levels;
    if (!ContourLines(bodies, at, {frame.Left(), frame.Bottom()}, params.Number("quota_minima", 0),
                      params.Number("quota_massima", 0), step, &levels)) {
        notes.lines.push_back(part + ": more contour lines than the plan can show, none drawn");
        return;
    }
    const std::string pen = PenColour(host, params.Number("penna_2", 1));
    const std::string mainPen = PenColour(host, params.Number("penna_1", 1));
    svg << "<g class=\"contour-lines\" fill=\"none\" stroke-linecap=\"round\" " << MetreGroup(frame)
        << " data-step=\"" << Metres(step) << "\">\n";
    // Each line's path data into a text of its own, written once: the
    // stream's call per piece costs more than the numbers.
    std::string data;
    PointTexts points;
    for (const auto& [n, segments] : levels) {
        const bool main = mains && n % every == 0;
        svg << "<path class=\"" << (main ? "contour main" : "contour") << "\" data-level=\""
            << Metres(double(n) * step) << "\" stroke=\"" << (main ? mainPen : pen)
            << "\" stroke-width=\"" << frame.Stroke(main ? 1.8 : 0.7) << "\" d=\"";
        data.clear();
        points.Clear(segments.size());
        for (const Segment& s : segments) {
            char text[4 * 32 + 4];
            char* at = text;
            *at++ = 'M';
            at = points.Write(s.a, at);
            *at++ = 'L';
            at = points.Write(s.b, at);
            data.append(text, at);
        }
        svg.write(data.data(), std::streamsize(data.size())) << "\"/>\n";
    }
    svg << "</g>\n";
    notes.legend.push_back({pen, "contour line, every " + Metres(step) + " m", 0.7});
    if (mains)
        notes.legend.push_back(
            {mainPen, "main line, every " + Metres(step * double(every)) + " m", 1.8});
}

bool ContourLinesStale(sim::HostSim& host, const API_Element& object, bool byVertices)
{
    const ObjectParams params(host, object.header.guid);
    const Int32 part = PartIndex(host, params.Text("macro_name"));
    const UInt32 section = HostRequestCode("3DBN");
    // Where the object stands: its level counts from its story, and it was
    // placed at the story's foot.
    const API_Coord at = object.object.position;
    double story = 0.0;
    host.Elements().StoryLevel(object.header.story, &story);
    const double dz = story + object.object.level;
    // Standing where it was saved, the models the saved one was made from
    // tell most meshes apart without their models read anew (a graded
    // terrain is graded again for it); the vertices are compared where they
    // cannot.
    std::shared_ptr<const sim::SectionService::MadeBytes> made;
    if (!byVertices && part != 0 && at.x == 0 && at.y == 0 && dz == 0)
        made = host.Sections().WrittenMaker(part, section);
    std::shared_ptr<const std::vector<char>> model;
    std::vector<ModelBody> bodies;
    size_t count = 0;
    const auto read = [&] {
        if (model) return true;
        model = part != 0 ? host.Sections().WrittenBytes(part, section) : nullptr;
        if (!model || !ReadModel(*model, &bodies)) return false;
        for (const ModelBody& body : bodies) count += body.vertexCount;
        return true;
    };
    if (!made && !read()) return false;
    for (const API_Element& mesh : ElementsOf(host, API_MeshID)) {
        if (made) {
            const auto match = host.Models().MatchSaved(mesh.header.guid, made->bodies);
            if (match == sim::Model3D::SavedMatch::Same) return false;
            if (match == sim::Model3D::SavedMatch::Differs) continue;
            if (!read()) return false;
        }
        API_ElemInfo3D info{};
        if (host.Models().GetElement3DInfo(&mesh.header, &info) != NoError) continue;
        size_t n = 0;
        bool same = true;
        // The saved vertices one after another, body by body.
        auto saved = bodies.begin();
        size_t i = 0;
        for (Int32 b = info.firstBody; same && b > 0 && b <= info.lastBody; ++b) {
            const sim::Body3D* body = host.Models().BodyAt(b);
            for (Int32 k = 1; same && body != nullptr && k <= body->VertexCount(); ++k, ++n) {
                const API_Coord3D v = body->Vertex(k);
                while (saved != bodies.end() && i == saved->vertexCount) ++saved, i = 0;
                same = n < count;
                if (!same) break;
                const API_Coord3D s = saved->Vertex(i++);
                same = std::fabs(s.x + at.x - v.x) < 1e-6 && std::fabs(s.y + at.y - v.y) < 1e-6 &&
                       std::fabs(s.z + dz - v.z) < 1e-6;
            }
        }
        if (same && n == count) return false;
    }
    return true;
}

}  // namespace lvhost::plan
