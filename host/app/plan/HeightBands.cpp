#include "HeightBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>

#include "PairTable.h"
#include "Triangulation.h"
#include "common/FixedToChars.h"

namespace lvhost::plan {

namespace {

// More bands than this are not told apart by their colours.
constexpr Int64 kMostBands = 60;

// A point of a band's outline is a terrain vertex, or where a level crosses
// a triangle edge, known by the edge's two vertices and the level: equal keys
// are one point, so the rings of neighbouring triangles meet exactly.
constexpr uint64_t kCrossing = uint64_t(1) << 63;
constexpr size_t kMostVertices = size_t(1) << 28;

uint64_t CrossingKey(Int32 i, Int32 j, int level)
{
    const auto [a, b] = std::minmax(i, j);
    return kCrossing | (uint64_t(a) << 35) | (uint64_t(b) << 7) | uint64_t(level);
}

struct Corner {
    uint64_t key;
    double x, y, z;
};

// A directed edge of a band's outline, with the point it starts from.
struct Edge {
    uint64_t from, to;
    double x, y;
};

class BandTracer {
public:
    BandTracer(const sim::MeshSurface& surface, double base, const HeightBands& bands)
        : surface(surface), base(base), bands(bands)
    {
        // Each vertex's band once: every triangle round it and every edge
        // from it asks again.
        places.reserve(surface.vertices.size());
        for (const API_Coord3D& v : surface.vertices) {
            const double z = base + v.z;
            const int k = BandOf(z);
            const bool inside = z > bands.Level(k) && z < bands.Level(k + 1);
            places.push_back(uint32_t(k) << 2 | uint32_t(inside) << 1 | uint32_t(std::isnan(z)));
        }
    }

    int BandOf(double z) const
    {
        const double n = std::floor(z / bands.step) - double(bands.first);
        int k = int(std::clamp(std::isfinite(n) ? n : 0.0, 0.0, double(bands.count - 1)));
        while (k + 1 < bands.count && z >= bands.Level(k + 1)) ++k;
        while (k > 0 && z < bands.Level(k)) --k;
        return k;
    }

    // The band of the vertex's height; whether it lies strictly between the
    // band's levels; whether it has one.
    int BandAt(Int32 v) const { return int(places[size_t(v)] >> 2); }
    bool InsideAt(Int32 v) const { return (places[size_t(v)] & 2) != 0; }
    bool HeightAt(Int32 v) const { return (places[size_t(v)] & 1) == 0; }
    void Prefetch(Int32 v) const { __builtin_prefetch(&places[size_t(v)]); }

    // The triangle's corners counter-clockwise, false for one of no area or
    // with a vertex out of range.
    bool Corners(const std::array<Int32, 3>& triangle, std::array<Int32, 3>* out) const
    {
        for (Int32 i : triangle)
            if (i < 0 || size_t(i) >= surface.vertices.size()) return false;
        const API_Coord3D& a = surface.vertices[size_t(triangle[0])];
        const API_Coord3D& b = surface.vertices[size_t(triangle[1])];
        const API_Coord3D& c = surface.vertices[size_t(triangle[2])];
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (!(area != 0.0)) return false;
        *out = area > 0 ? triangle : std::array<Int32, 3>{triangle[0], triangle[2], triangle[1]};
        return true;
    }

    // The triangle's outline as its corners and every level crossing its
    // edges, in order round it.
    void Outline(const std::array<Int32, 3>& t, std::vector<Corner>* outline) const
    {
        outline->clear();
        for (int e = 0; e < 3; ++e) {
            const Int32 p = t[size_t(e)], q = t[size_t((e + 1) % 3)];
            const API_Coord3D& vp = surface.vertices[size_t(p)];
            const API_Coord3D& vq = surface.vertices[size_t(q)];
            const double zp = base + vp.z, zq = base + vq.z;
            outline->push_back({uint64_t(p), vp.x, vp.y, zp});
            if (zp == zq) continue;
            // Each crossing from the edge's lower end, whichever triangle asks.
            const bool up = zp < zq;
            const API_Coord3D& low = up ? vp : vq;
            const API_Coord3D& high = up ? vq : vp;
            const double zLow = up ? zp : zq, zHigh = up ? zq : zp;
            const int from = BandAt(up ? p : q) + 1, to = BandAt(up ? q : p);
            for (int n = 0; n <= to - from; ++n) {
                const int j = up ? from + n : to - n;
                const double level = bands.Level(j);
                if (!(level > zLow && level < zHigh)) continue;
                const double f = (level - zLow) / (zHigh - zLow);
                outline->push_back({CrossingKey(p, q, j), low.x + f * (high.x - low.x),
                                    low.y + f * (high.y - low.y), level});
            }
        }
    }

    const sim::MeshSurface& surface;
    const double base;
    const HeightBands& bands;

private:
    std::vector<uint32_t> places;
};

constexpr unsigned kAllEdges = 7;

// Each triangle's bands, and the edges its pieces can leave out before the
// outline sorts: an edge between two vertices strictly inside one band lies
// in that band's piece of every triangle that holds it, and in no other
// band's; where the triangles that name it in the surface's edge list run it
// as often one way as the other, those pieces cancel in the outline whatever
// else is there. Most of a fine terrain's edges are such, and so are all
// three of most of its triangles: those add nothing to any band.
class TriangleBands {
public:
    explicit TriangleBands(const BandTracer& tracer) : surface(tracer.surface)
    {
        const size_t n = surface.triangles.size();
        reach.assign(n, {0, -1});
        left.assign(n, 0);
        const bool listed = surface.triangleEdges.size() == n;
        // Each listed edge's runs along its own direction less those against
        // it; kMixed where a triangle names it for another pair of vertices.
        std::vector<int> net(listed ? surface.edges.size() : 0, 0);
        auto edgeOf = [&](size_t i, unsigned e) {
            // The stored triangle's edge from its corner k to k + 1.
            const size_t k = (left[i] & kTurned) != 0 ? 2 - e : e;
            const Int64 index = std::llabs(Int64(surface.triangleEdges[i][k])) - 1;
            return index >= 0 && size_t(index) < net.size() ? size_t(index) : net.size();
        };
        for (size_t i = 0; i < n; ++i) {
            // The vertices lie in the order they were read, the triangles
            // side by side, and an edge's second triangle comes long after
            // its first: ask early for those a few triangles on.
            if (i + kAhead < n) {
                for (Int32 v : surface.triangles[i + kAhead])
                    if (v >= 0 && size_t(v) < surface.vertices.size()) {
                        __builtin_prefetch(&surface.vertices[size_t(v)]);
                        tracer.Prefetch(v);
                    }
                if (listed)
                    for (Int32 named : surface.triangleEdges[i + kAhead]) {
                        const size_t index = size_t(std::llabs(Int64(named))) - 1;
                        if (index >= net.size()) continue;
                        __builtin_prefetch(&net[index], 1);
                        __builtin_prefetch(&surface.edges[index]);
                    }
            }
            std::array<Int32, 3> t{};
            if (!tracer.Corners(surface.triangles[i], &t)) continue;
            if (t[1] != surface.triangles[i][1]) left[i] = kTurned;
            // The bands of the lowest and highest height, as the corners'
            // bands rise with their heights; none known reaches none.
            int lo = std::numeric_limits<int>::max(), hi = -1;
            for (Int32 v : t)
                if (tracer.HeightAt(v))
                    lo = std::min(lo, tracer.BandAt(v)), hi = std::max(hi, tracer.BandAt(v));
            reach[i] = lo <= hi ? std::pair{lo, hi}
                                : std::pair{tracer.BandOf(std::numeric_limits<double>::max()),
                                            tracer.BandOf(std::numeric_limits<double>::lowest())};
            if (!listed) continue;
            for (unsigned e = 0; e < 3; ++e) {
                const size_t c = (e + 1) % 3;
                if (!tracer.InsideAt(t[e]) || !tracer.InsideAt(t[c]) ||
                    tracer.BandAt(t[e]) != tracer.BandAt(t[c]))
                    continue;
                const size_t index = edgeOf(i, e);
                if (index == net.size() || net[index] == kMixed) continue;
                left[i] |= uint8_t(1u << e);
                const std::array<Int32, 2>& ends = surface.edges[index];
                if (ends[0] == t[e] && ends[1] == t[c])
                    ++net[index];
                else if (ends[0] == t[c] && ends[1] == t[e])
                    --net[index];
                else
                    net[index] = kMixed;
            }
        }
        for (size_t i = 0; i < n; ++i) {
            for (unsigned e = 0; e < 3; ++e)
                if ((left[i] >> e & 1) != 0 && net[edgeOf(i, e)] != 0)
                    left[i] &= uint8_t(~(1u << e));
            if (Left(i) == kAllEdges) reach[i] = {0, -1};
        }
    }

    // The bands the triangle reaches, first to last; none for one left out.
    std::pair<int, int> Reach(size_t triangle) const { return reach[triangle]; }
    // Bit e set: the edge from the triangle's counter-clockwise corner e to
    // the next is left out.
    unsigned Left(size_t triangle) const { return left[triangle] & kAllEdges; }
    // The corners counter-clockwise of a triangle that reaches a band.
    std::array<Int32, 3> Corners(size_t triangle) const
    {
        const std::array<Int32, 3>& t = surface.triangles[triangle];
        return (left[triangle] & kTurned) != 0 ? std::array<Int32, 3>{t[0], t[2], t[1]} : t;
    }
    static constexpr size_t kAhead = 16;

private:
    static constexpr int kMixed = std::numeric_limits<int>::min();
    static constexpr uint8_t kTurned = 8;
    const sim::MeshSurface& surface;
    std::vector<std::pair<int, int>> reach;
    std::vector<uint8_t> left;
};

// The edges that bound the band: every edge two pieces share runs both ways
// and goes; what is left are whole rings, in the order of their ends. Most
// go, so they cancel in a table of the pairs of ends before the few left
// are sorted.
void KeepOutline(std::vector<Edge>* edges)
{
    struct Pair {
        uint64_t low, high;
        int32_t net;                 // runs from low to high less those back
        uint32_t forward, backward;  // one edge each way
        bool used;
    };
    int bits = 4;
    while ((size_t(1) << bits) < 2 * edges->size()) ++bits;
    const size_t capacity = size_t(1) << bits;
    std::vector<Pair> pairs(capacity, Pair{0, 0, 0, 0, 0, false});
    for (size_t i = 0; i < edges->size(); ++i) {
        const Edge& e = (*edges)[i];
        const uint64_t low = std::min(e.from, e.to), high = std::max(e.from, e.to);
        size_t at = sim::SlotOf(low, high, 0, bits);
        while (pairs[at].used && (pairs[at].low != low || pairs[at].high != high))
            at = (at + 1) & (capacity - 1);
        Pair& pair = pairs[at];
        pair.used = true, pair.low = low, pair.high = high;
        if (e.from < e.to)
            ++pair.net, pair.forward = uint32_t(i);
        else
            --pair.net, pair.backward = uint32_t(i);
    }
    std::vector<Edge> kept;
    for (const Pair& pair : pairs)
        for (int32_t n = 0; n < std::abs(pair.net); ++n)
            kept.push_back((*edges)[pair.net > 0 ? pair.forward : pair.backward]);
    // By their ends, which only copies of one edge share.
    auto low = [](const Edge& e) { return std::min(e.from, e.to); };
    auto high = [](const Edge& e) { return std::max(e.from, e.to); };
    std::sort(kept.begin(), kept.end(), [&](const Edge& a, const Edge& b) {
        return low(a) != low(b) ? low(a) < low(b) : high(a) < high(b);
    });
    edges->assign(kept.begin(), kept.end());
}

// The number's text onto the path data: at most 9 decimals of at most 10^15
// fit the field.
void WriteNumber(std::string& data, double value, int decimals)
{
    char text[40];
    const double v = std::isfinite(value) ? std::clamp(value, -1e15, 1e15) : 0.0;
    data.append(text, FixedToChars(text, text + sizeof text, v, decimals).ptr);
}

// The rings the edges close, as path data, to a thousandth of the drawing's
// unit and at least to the millimetre.
void WriteRings(std::vector<Edge>* edges, const PlanFrame& frame, std::ostream& svg)
{
    const int decimals = std::clamp(int(std::ceil(std::log10(frame.Scale() * 1000))), 3, 9);
    std::sort(edges->begin(), edges->end(),
              [](const Edge& a, const Edge& b) { return a.from < b.from; });
    std::vector<bool> used(edges->size(), false);
    auto next = [&](uint64_t from) {
        auto at = std::lower_bound(edges->begin(), edges->end(), from,
                                   [](const Edge& e, uint64_t key) { return e.from < key; });
        for (; at != edges->end() && at->from == from; ++at)
            if (!used[size_t(at - edges->begin())]) return size_t(at - edges->begin());
        return edges->size();
    };
    // Into a text of its own, written once: the stream's call per piece
    // costs more than the numbers.
    std::string data;
    for (size_t start = 0; start < edges->size(); ++start) {
        if (used[start]) continue;
        data += 'M';
        for (size_t e = start; e < edges->size(); e = next((*edges)[e].to)) {
            used[e] = true;
            if (e != start) data += ' ';
            WriteNumber(data, (*edges)[e].x - frame.Left(), decimals);
            data += ',';
            WriteNumber(data, (*edges)[e].y - frame.Bottom(), decimals);
            if ((*edges)[e].to == (*edges)[start].from) break;
        }
        data += 'Z';
    }
    svg.write(data.data(), std::streamsize(data.size()));
}

}  // namespace

HeightBands BandsOver(double low, double high, double step)
{
    HeightBands bands;
    if (!(low <= high) || !std::isfinite(low) || !std::isfinite(high)) return bands;
    if (!(step > 0) || !std::isfinite(step)) step = 1.0;
    for (;;) {
        const double first = std::floor(low / step), last = std::floor(high / step);
        if (!(std::fabs(first) < 1e15 && std::fabs(last) < 1e15)) return bands;
        const double count = last - first + 1;
        if (count <= double(kMostBands)) {
            bands.step = step, bands.first = Int64(first), bands.count = int(count);
            // A height at a level lies in the band above it, but the top band
            // does not start at the highest point.
            while (bands.count > 1 && high <= bands.Level(bands.count - 1)) --bands.count;
            while (low >= bands.Level(1) && bands.count > 1) ++bands.first, --bands.count;
            return bands;
        }
        step *= std::ceil(count / double(kMostBands));
    }
}

std::string BandColour(const HeightBands& bands, int k, double low, double high)
{
    const double middle = bands.Level(k) + bands.step / 2;
    return Shade(high > low ? (middle - low) / (high - low) : 0.0);
}

void WriteHeightBands(const std::vector<Terrain>& terrains, const PlanFrame& frame,
                      const HeightBands& bands, double low, double high, std::ostream& svg)
{
    svg << "<g id=\"height-bands\" stroke=\"none\" " << MetreGroup(frame) << " data-step=\""
        << Metres(bands.step) << "\">\n";
    for (const Terrain& terrain : terrains) {
        if (!terrain.surface || bands.count < 1) continue;
        const sim::MeshSurface& surface = *terrain.surface;
        if (surface.vertices.size() >= kMostVertices) continue;
        const BandTracer tracer(surface, terrain.base, bands);
        const TriangleBands triangles(tracer);
        // Each triangle under every band it reaches, counted first so that
        // the lists take one allocation.
        std::vector<size_t> starts(size_t(bands.count) + 1, 0);
        for (size_t i = 0; i < surface.triangles.size(); ++i)
            for (int k = triangles.Reach(i).first; k <= triangles.Reach(i).second; ++k)
                ++starts[size_t(k) + 1];
        for (size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
        std::vector<Int32> members(starts.back());
        std::vector<size_t> fill(starts.begin(), starts.end() - 1);
        for (size_t i = 0; i < surface.triangles.size(); ++i)
            for (int k = triangles.Reach(i).first; k <= triangles.Reach(i).second; ++k)
                members[fill[size_t(k)]++] = Int32(i);

        std::vector<Corner> outline;
        std::vector<Edge> edges;
        for (int k = 0; k < bands.count; ++k) {
            const double from = bands.Level(k), to = bands.Level(k + 1);
            edges.clear();
            for (size_t m = starts[size_t(k)]; m < starts[size_t(k) + 1]; ++m) {
                if (m + TriangleBands::kAhead < starts[size_t(k) + 1])
                    for (Int32 v : surface.triangles[size_t(members[m + TriangleBands::kAhead])])
                        __builtin_prefetch(&surface.vertices[size_t(v)]);
                const size_t i = size_t(members[m]);
                const std::array<Int32, 3> t = triangles.Corners(i);
                tracer.Outline(t, &outline);
                const unsigned left = triangles.Left(i);
                auto add = [&](const Corner& a, const Corner& b) {
                    for (unsigned e = 0; e < 3; ++e)
                        if ((left >> e & 1) != 0 && a.key == uint64_t(t[e]) &&
                            b.key == uint64_t(t[(e + 1) % 3]))
                            return;
                    edges.push_back({a.key, b.key, a.x, a.y});
                };
                // The piece of the triangle within the band: the outline's
                // points at its heights, in order; where the band leaves the
                // triangle's edge it crosses along a level.
                const Corner* first = nullptr;
                const Corner* last = nullptr;
                for (const Corner& c : outline) {
                    if (c.z < from || c.z > to) continue;
                    if (last != nullptr && last->key != c.key) add(*last, c);
                    if (first == nullptr) first = &c;
                    last = &c;
                }
                if (last != nullptr && last->key != first->key) add(*last, *first);
            }
            KeepOutline(&edges);
            if (edges.empty()) continue;
            svg << "<path class=\"band\" data-from=\"" << Metres(from) << "\" data-to=\""
                << Metres(to) << "\" fill=\"" << BandColour(bands, k, low, high) << "\" d=\"";
            WriteRings(&edges, frame, svg);
            svg << "\"/>\n";
        }
    }
    svg << "</g>\n";
}

void WriteTerrainTriangles(const std::vector<Terrain>& terrains, const PlanFrame& frame,
                           std::ostream& svg)
{
    svg << "<g id=\"terrain-triangles\" display=\"none\" " << MetreGroup(frame) << ">\n";
    for (const Terrain& t : terrains) {
        if (!t.surface) continue;
        for (const auto& triangle : t.surface->triangles) {
            svg << "<polygon points=\"";
            for (int k = 0; k < 3; ++k) {
                const API_Coord3D& v = t.surface->vertices[size_t(triangle[size_t(k)])];
                svg << (k == 0 ? "" : " ") << frame.Local(v.x, v.y);
            }
            svg << "\" data-z=\"";
            for (int k = 0; k < 3; ++k)
                svg << (k == 0 ? "" : " ")
                    << Metres(t.base + t.surface->vertices[size_t(triangle[size_t(k)])].z);
            svg << "\"/>\n";
        }
    }
    svg << "</g>\n";
}

}  // namespace lvhost::plan
