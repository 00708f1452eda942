/*
 * Turns a basin builder element into the 2D primitives that show which parts of its terrain model
 * lie below a level. BasinBuilderStream reads the level and the model's part name from the stored
 * parameters, fetches that part's 3D section and hands its bytes to ModelFaces, whose 3D rings go
 * on to AreasBelowLevel. That step cuts the faces at the level, cancels the edges that
 * neighbouring pieces share and chains what remains into outer contours and holes. Cancelling and
 * chaining compare coordinates exactly, without a tolerance, so a shared point must come out
 * identical from both faces.
 */
#include "SimBasinBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "ElementDatabase.h"
#include "HostSim.h"
#include "SimLibraries.h"
#include "SimParams.h"
#include "SimSections.h"
#include "SimWindow3D.h"

namespace sim {

namespace {

struct PointLess {
    bool operator()(const API_Coord& a, const API_Coord& b) const
    {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    }
};

// The crossing of the level on an edge, from the edge's lower end, so that
// the faces sharing the edge share the point exactly.
API_Coord Crossing(const API_Coord3D& a, const API_Coord3D& b, double level)
{
    // Sorting the ends by height makes the arithmetic the same whichever way a face walks the
    // edge. The caller asks only when one end is below the level and the other is not, so the
    // heights differ and the divisor is not zero. From (0, 0, 2) to (8, 4, 6) at level 3, t is
    // 0.25 and the point is (2, 1).
    const API_Coord3D& low = a.z < b.z ? a : b;
    const API_Coord3D& high = a.z < b.z ? b : a;
    const double t = (level - low.z) / (high.z - low.z);
    return {low.x + t * (high.x - low.x), low.y + t * (high.y - low.y)};
}

// Even-odd test: counts the ring's edges that a ray from p towards larger x crosses; an odd count
// means inside.
bool Inside(const std::vector<API_Coord>& ring, const API_Coord& p)
{
    bool in = false;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[j];
        // Comparing with > on both ends counts a vertex at p's own height on one side only, so a
        // ray through it is not counted twice. It also rules out horizontal edges, which would
        // divide by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}

// The up-facing faces of a saved model ("MDL3"), as rings of their first
// contour; nothing for a model that does not read whole.
std::vector<std::vector<API_Coord3D>> ModelFaces(const std::vector<char>& bytes)
{
    std::vector<std::vector<API_Coord3D>> faces;
    size_t at = 4;
    auto get = [&](auto* value) {
        // The first test keeps the unsigned subtraction from wrapping. The offset moves on only
        // after a full read.
        if (bytes.size() < at || bytes.size() - at < sizeof *value) return false;
        std::memcpy(value, bytes.data() + at, sizeof *value);
        at += sizeof *value;
        return true;
    };
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "MDL3", 4) != 0) return faces;
    Int32 bodies = 0;
    if (!get(&bodies) || bodies < 0) return {};
    for (Int32 b = 0; b < bodies; ++b) {
        Int32 n = 0;
        // A vertex takes 24 bytes, so a larger count cannot be met by the data; refusing it here
        // keeps a damaged count from asking for a huge block. The edge and step counts below are
        // bounded the same way, by 8 and 4 bytes.
        if (!get(&n) || n < 0 || size_t(n) > bytes.size() / 24) return {};
        std::vector<API_Coord3D> vertices(static_cast<size_t>(n));
        for (API_Coord3D& v : vertices)
            if (!get(&v.x) || !get(&v.y) || !get(&v.z)) return {};
        if (!get(&n) || n < 0 || size_t(n) > bytes.size() / 8) return {};
        std::vector<std::array<Int32, 2>> edges(static_cast<size_t>(n));
        for (auto& e : edges) {
            if (!get(&e[0]) || !get(&e[1]) || e[0] < 1 || e[1] < 1 ||
                size_t(e[0]) > vertices.size() || size_t(e[1]) > vertices.size())
                return {};
        }
        Int32 faceCount = 0;
        if (!get(&faceCount) || faceCount < 0) return {};
        for (Int32 f = 0; f < faceCount; ++f) {
            if (!get(&n) || n < 0 || size_t(n) > bytes.size() / 4) return {};
            std::vector<API_Coord3D> ring;
            ring.reserve(size_t(n));
            bool first = true;
            // Steps are signed edge numbers from 1, and 0 ends a contour. Steps after the first 0
            // are still read, because the next face starts behind them.
            for (Int32 k = 0; k < n; ++k) {
                Int32 step = 0;
                if (!get(&step)) return {};
                if (step == 0) first = false;
                if (step == 0 || !first) continue;
                // Widened before negation, since the smallest Int32 has no positive counterpart.
                const size_t e = size_t(step > 0 ? step : -Int64(step)) - 1;
                if (e >= edges.size()) return {};
                // The sign gives the direction of travel, and the edge's starting end is taken. If
                // edge 3 joins vertices 5 and 8, step 3 adds vertex 5 and step -3 adds vertex 8.
                ring.push_back(vertices[size_t(edges[e][step > 0 ? 0 : 1] - 1)]);
            }
            // Faces are kept here whichever way they look; AreasBelowLevel drops those that do not
            // look up.
            if (ring.size() >= 3) faces.push_back(std::move(ring));
        }
    }
    return faces;
}

}  // namespace

double SignedArea(const std::vector<API_Coord>& ring)
{
    double area = 0.0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& p = ring[i];
        const API_Coord& q = ring[(i + 1) % ring.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return area / 2.0;
}

std::vector<LevelArea> AreasBelowLevel(const std::vector<std::vector<API_Coord3D>>& faces,
                                       double level)
{
    // Directed edges of every face's part below the level; an edge met both
    // ways lies between two such parts and cancels.
    std::map<std::pair<API_Coord, API_Coord>, int, decltype([](const auto& a, const auto& b) {
                 PointLess less;
                 if (less(a.first, b.first)) return true;
                 if (less(b.first, a.first)) return false;
                 return less(a.second, b.second);
             })>
        edges;
    auto add = [&](const API_Coord& a, const API_Coord& b) {
        // A corner lying at the level can yield the same crossing twice in a row; the edge between
        // the two has no length and would chain to itself.
        if (a.x == b.x && a.y == b.y) return;
        // An edge and its reverse are never both in the map: each arrival first uses up one
        // opposite edge. Three runs from a to b and one back leave a count of 2.
        auto back = edges.find({b, a});
        if (back != edges.end()) {
            if (--back->second == 0) edges.erase(back);
            return;
        }
        ++edges[{a, b}];
    };
    // Reused from face to face: a million faces would otherwise ask for two
    // blocks each.
    std::vector<API_Coord> plan;
    std::vector<API_Coord> part;
    for (const std::vector<API_Coord3D>& face : faces) {
        // Faces that look up run counter-clockwise in the plan; the skirt
        // and the bottom are left out.
        plan.clear();
        for (const API_Coord3D& p : face) plan.push_back({p.x, p.y});
        if (SignedArea(plan) <= 0.0) continue;
        part.clear();
        for (size_t i = 0; i < face.size(); ++i) {
            const API_Coord3D& p = face[i];
            const API_Coord3D& q = face[(i + 1) % face.size()];
            // Walks the face once, keeping corners below the level and adding a crossing wherever
            // the side changes. A triangle with heights 0, 0 and 10 cut at 5 becomes a
            // quadrilateral: two corners and two crossings.
            const bool pIn = p.z < level, qIn = q.z < level;
            if (pIn) part.push_back({p.x, p.y});
            if (pIn != qIn) part.push_back(Crossing(p, q, level));
        }
        if (part.size() < 3) continue;
        if (SignedArea(part) <= 0.0) continue;
        for (size_t i = 0; i < part.size(); ++i) add(part[i], part[(i + 1) % part.size()]);
    }
    // Chain the border edges into rings.
    std::multimap<API_Coord, API_Coord, PointLess> next;
    for (const auto& [edge, count] : edges)
        for (int k = 0; k < count; ++k) next.insert({edge.first, edge.second});
    std::vector<std::vector<API_Coord>> rings;
    while (!next.empty()) {
        auto it = next.begin();
        const API_Coord start = it->first;
        std::vector<API_Coord> ring{start};
        // Copied before the erase, which ends the iterator. Each edge is erased as it is followed,
        // so the walk must come to an end.
        API_Coord at = it->second;
        next.erase(it);
        while (!(at.x == start.x && at.y == start.y)) {
            ring.push_back(at);
            auto found = next.find(at);
            if (found == next.end()) break;
            at = found->second;
            next.erase(found);
        }
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    }
    std::vector<LevelArea> areas;
    std::vector<std::vector<API_Coord>> holes;
    for (auto& ring : rings) {
        // The kept faces run counter-clockwise and so lie to the left of their border edges; a
        // border around a gap therefore runs clockwise and has a negative area.
        if (SignedArea(ring) > 0.0)
            areas.push_back({std::move(ring), {}});
        else
            holes.push_back(std::move(ring));
    }
    for (auto& hole : holes) {
        LevelArea* owner = nullptr;
        double ownerArea = 0.0;
        for (LevelArea& area : areas) {
            const double size = SignedArea(area.outer);
            // The smallest contour around the hole's first point owns it: between contours of area
            // 100 and 9 that both hold the point, the one of 9 wins. A hole that no contour
            // surrounds is dropped.
            if (Inside(area.outer, hole[0]) && (owner == nullptr || size < ownerArea))
                owner = &area, ownerArea = size;
        }
        if (owner != nullptr) owner->holes.push_back(std::move(hole));
    }
    return areas;
}

std::optional<std::vector<ShapePrim>> BasinBuilderStream(HostSim& host, const API_Guid& element)
{
    const auto record = host.Elements().StoredRecord(element);
    if (!record || record->header.type != API_ObjectID) return std::nullopt;
    Libraries::PartRef part;
    if (!host.Libs().PartOfIndex(record->object.libPartIndex, &part) ||
        part.name != "LV_BasinBuilder")
        return std::nullopt;
    const std::vector<char>* bytes = host.Elements().StoredPart(element, ElementDatabase::Params);
    if (bytes == nullptr || bytes->empty()) return std::vector<ShapePrim>{};
    GSHandle handle = UnpackParamHandle(host.Mem(), *bytes);
    if (handle == nullptr) return std::vector<ShapePrim>{};
    const std::vector<PartParam> params = ReadParamHandle(host.Mem(), handle);
    KillParamHandle(host.Mem(), handle);
    // Without "livello" the cut is at 0; without "macro_name" no model is found and the stream
    // stays empty.
    double level = 0.0;
    std::string macro;
    for (const PartParam& p : params) {
        if (p.name == "livello") level = p.number;
        if (p.name == "macro_name") macro.assign(p.text.begin(), p.text.end());
    }
    // The model of the part the builder names.
    std::vector<char> model;
    Int32 count = 0;
    if (!macro.empty() && host.Libs().PartCount(&count) == NoError) {
        // Part indices start at 1. The first part present under that name ends the search, even if
        // it yields no 3D section.
        for (Int32 index = 1; index <= count; ++index) {
            Libraries::PartRef named;
            if (!host.Libs().PartOfIndex(index, &named) || named.missing || named.name != macro)
                continue;
            API_LibPartSection section{};
            section.sectType = kSectModel3D;
            GSHandle data = nullptr;
            if (host.Sections().GetSection(index, &section, &data, nullptr) == NoError &&
                data != nullptr) {
                model.assign(*data, *data + host.Mem().HandleSize(data));
                host.Mem().KillHandle(data);
            }
            break;
        }
    }
    std::vector<ShapePrim> stream;
    for (const LevelArea& area : AreasBelowLevel(ModelFaces(model), level)) {
        API_Prim_Head begin{};
        begin.typeID = API_PrimHatchBorderBegID;
        API_PrimHatch hatch{};
        hatch.contourDrawn = true;
        stream.push_back(ShapePrim::Of(begin).With(1, std::vector<API_PrimHatch>{hatch}));
        // Coordinates from 1, each contour closed by its first point.
        std::vector<API_Coord> coords{{0.0, 0.0}};
        // Each entry is the index of a contour's last point, with a filler at 0 to match coords.
        // An outer contour of 4 points and a hole of 3 give ends 0, 5, 9, hence 9 coordinates and
        // 2 contours.
        std::vector<Int32> ends{0};
        for (const std::vector<API_Coord>* ring = &area.outer;;) {
            coords.insert(coords.end(), ring->begin(), ring->end());
            coords.push_back(ring->front());
            ends.push_back(Int32(coords.size()) - 1);
            // Contours written so far, the outer one included, so the next hole is at done - 1.
            // With two holes the loop stops at 3.
            const size_t done = ends.size() - 1;
            if (done > area.holes.size()) break;
            ring = &area.holes[done - 1];
        }
        API_PrimPoly poly{};
        poly.head.typeID = API_PrimPolyID;
        poly.nCoords = Int32(coords.size()) - 1;
        poly.nSubPolys = Int32(ends.size()) - 1;
        stream.push_back(ShapePrim::Of(poly).With(1, coords).With(2, ends));
        API_Prim_Head end{};
        end.typeID = API_PrimHatchBorderEndID;
        stream.push_back(ShapePrim::Of(end));
    }
    return stream;
}

}  // namespace sim
