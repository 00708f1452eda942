#include "HeightBands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

constexpr uint64_t kLevelBits = 127;

uint64_t CrossingKey(Int32 i, Int32 j, int level)
{
    const auto [a, b] = std::minmax(i, j);
    return kCrossing | (uint64_t(a) << 35) | (uint64_t(b) << 7) | uint64_t(level);
}

// The room a number of the path data takes at most.
constexpr size_t kNumberRoom = 40;

struct Corner {
    uint64_t key;
    double x, y, z;
};

using Edge = BandEdge;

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
    // edges, in order round it, after what the list holds.
    void Outline(const std::array<Int32, 3>& t, std::vector<Corner>* outline) const
    {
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
// outline sorts: pieces that cancel in pairs whatever else is there. An edge
// between two vertices strictly inside one band lies in that band's piece of
// every triangle that holds it, and in no other band's; where the triangles
// that name it in the surface's edge list run it as often one way as the
// other, those pieces cancel. An edge two triangles name, one each way, with
// no corner of either on a level, lies in each band's pieces of both alike:
// neither triangle has a piece of no area that runs the edge both ways. Most
// of a fine terrain's edges are such, and all three of most of its triangles
// are of the first kind: those add nothing to any band.
class TriangleBands {
public:
    explicit TriangleBands(const BandTracer& tracer) : surface(tracer.surface)
    {
        const size_t n = surface.triangles.size();
        reach.assign(n, {0, -1});
        left.assign(n, 0);
        const bool listed = surface.triangleEdges.size() == n;
        // Each listed edge's runs along its own direction less those against
        // it, by the triangles that name it for its own pair of vertices.
        struct Named {
            int32_t net = 0;
            uint16_t count = 0;  // how many triangles name it, up to 3
            bool level = false;  // one of them has a corner on a level
            bool mixed = false;  // one names it for another pair
        };
        std::vector<Named> named(listed ? surface.edges.size() : 0);
        std::vector<uint8_t> valid(n, 0);
        auto edgeOf = [&](size_t i, unsigned e) {
            // The stored triangle's edge from its corner k to k + 1.
            const size_t k = (left[i] & kTurned) != 0 ? 2 - e : e;
            const Int64 index = std::llabs(Int64(surface.triangleEdges[i][k])) - 1;
            return index >= 0 && size_t(index) < named.size() ? size_t(index) : named.size();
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
                    for (Int32 index : surface.triangleEdges[i + kAhead]) {
                        const size_t at = size_t(std::llabs(Int64(index))) - 1;
                        if (at >= named.size()) continue;
                        __builtin_prefetch(&named[at], 1);
                        __builtin_prefetch(&surface.edges[at]);
                    }
            }
            std::array<Int32, 3> t{};
            if (!tracer.Corners(surface.triangles[i], &t)) continue;
            valid[i] = 1;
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
            const bool level =
                !tracer.InsideAt(t[0]) || !tracer.InsideAt(t[1]) || !tracer.InsideAt(t[2]);
            for (unsigned e = 0; e < 3; ++e) {
                const size_t index = edgeOf(i, e);
                if (index == named.size()) continue;
                Named& edge = named[index];
                const std::array<Int32, 2>& ends = surface.edges[index];
                const Int32 p = t[e], q = t[(e + 1) % 3];
                if (ends[0] == p && ends[1] == q)
                    ++edge.net;
                else if (ends[0] == q && ends[1] == p)
                    --edge.net;
                else
                    edge.mixed = true;
                edge.count = uint16_t(std::min(edge.count + 1, 3));
                edge.level = edge.level || level;
            }
        }
        if (!listed) return;
        for (size_t i = 0; i < n; ++i) {
            if (valid[i] == 0) continue;
            const std::array<Int32, 3> t = Corners(i);
            for (unsigned e = 0; e < 3; ++e) {
                const size_t index = edgeOf(i, e);
                if (index == named.size()) continue;
                const Named& edge = named[index];
                if (edge.mixed || edge.net != 0) continue;
                const Int32 p = t[e], q = t[(e + 1) % 3];
                const bool oneBand = tracer.InsideAt(p) && tracer.InsideAt(q) &&
                                     tracer.BandAt(p) == tracer.BandAt(q);
                if (oneBand || (edge.count == 2 && !edge.level)) left[i] |= uint8_t(1u << e);
            }
            if (Left(i) == kAllEdges && reach[i].first == reach[i].second) reach[i] = {0, -1};
        }
    }

    // The bands the triangle reaches, first to last; none for one left out.
    std::pair<int, int> Reach(size_t triangle) const { return reach[triangle]; }
    // Bit e set: the pieces along the edge from the triangle's
    // counter-clockwise corner e to the next are left out.
    unsigned Left(size_t triangle) const { return left[triangle] & kAllEdges; }
    // The corners counter-clockwise of a triangle that reaches a band.
    std::array<Int32, 3> Corners(size_t triangle) const
    {
        const std::array<Int32, 3>& t = surface.triangles[triangle];
        return (left[triangle] & kTurned) != 0 ? std::array<Int32, 3>{t[0], t[2], t[1]} : t;
    }
    static constexpr size_t kAhead = 16;

private:
    static constexpr uint8_t kTurned = 8;
    const sim::MeshSurface& surface;
    std::vector<std::pair<int, int>> reach;
    std::vector<uint8_t> left;
};

// The edges that bound a band: every edge two pieces share runs both ways
// and goes; what is left are whole rings. Most go, so they cancel in a table
// of the pairs of ends, kept from band to band and cleared where it was
// written.
class OutlineKeeper {
public:
    void Keep(const std::vector<Edge>& edges, std::vector<Edge>* kept)
    {
        kept->clear();
        int bits = 4;
        while ((size_t(1) << bits) < 2 * edges.size()) ++bits;
        const size_t capacity = size_t(1) << bits;
        if (pairs.size() < capacity) pairs.assign(capacity, Pair{});
        touched.clear();
        for (size_t i = 0; i < edges.size(); ++i) {
            const Edge& e = edges[i];
            const uint64_t low = std::min(e.from, e.to), high = std::max(e.from, e.to);
            // No edge starts where it ends, so no pair's high end is 0.
            size_t at = sim::SlotOf(low, high, 0, bits);
            while (pairs[at].high != 0 && (pairs[at].low != low || pairs[at].high != high))
                at = (at + 1) & (capacity - 1);
            Pair& pair = pairs[at];
            if (pair.high == 0) {
                pair.low = low, pair.high = high;
                touched.push_back(uint32_t(at));
            }
            if (e.from < e.to)
                ++pair.net, pair.forward = uint32_t(i);
            else
                --pair.net, pair.backward = uint32_t(i);
        }
        for (uint32_t at : touched) {
            Pair& pair = pairs[at];
            for (int32_t n = 0; n < std::abs(pair.net); ++n)
                kept->push_back(edges[pair.net > 0 ? pair.forward : pair.backward]);
            pair = Pair{};
        }
    }

private:
    struct Pair {
        uint64_t low = 0, high = 0;
        int32_t net = 0;                     // runs from low to high less those back
        uint32_t forward = 0, backward = 0;  // one edge each way
    };
    std::vector<Pair> pairs;
    std::vector<uint32_t> touched;
};

// Text written into a buffer of its own and handed to the stream in large
// pieces: the stream's call per piece costs more than the numbers.
class PathText {
public:
    explicit PathText(std::ostream& svg) : svg(svg), buffer(size_t(1) << 16) {}
    ~PathText() { Flush(); }
    // Room for that many characters at the returned place; Done() tells
    // where they end.
    char* Room(size_t n)
    {
        if (buffer.size() - used < n) {
            Flush();
            if (buffer.size() < n) buffer.resize(n);
        }
        return buffer.data() + used;
    }
    void Done(char* end) { used = size_t(end - buffer.data()); }
    void Append(const std::string& text)
    {
        char* at = Room(text.size());
        std::memcpy(at, text.data(), text.size());
        Done(at + text.size());
    }
    void Flush()
    {
        svg.write(buffer.data(), std::streamsize(used));
        used = 0;
    }

private:
    std::ostream& svg;
    std::vector<char> buffer;
    size_t used = 0;
};

// The number's text at `at`: at most 9 decimals of at most 10^15 fit the
// field; where it ends.
char* WriteNumber(char* at, double value, int decimals)
{
    const double v = std::isfinite(value) ? std::clamp(value, -1e15, 1e15) : 0.0;
    return FixedToChars(at, at + kNumberRoom, v, decimals).ptr;
}

// The rings the edges close, as path data, to a thousandth of the drawing's
// unit and at least to the millimetre. The edges sorted by their ends, then
// by where they start: each ring from the first edge not yet written, on
// along the first edge not yet written from where the last one ends. Where
// every point starts one edge and ends one, the rings are whole and apart
// and that order needs no sort: each ring from its least start, the rings by
// their least starts.
class RingWriter {
public:
    void Write(std::vector<Edge>& edges, const PlanFrame& frame, PathText& text)
    {
        decimals = std::clamp(int(std::ceil(std::log10(frame.Scale() * 1000))), 3, 9);
        left = frame.Left(), bottom = frame.Bottom();
        if (!WriteApart(edges, text)) WriteSorted(edges, text);
    }

private:
    struct Start {
        uint64_t key = 0;
        uint32_t first = 0, end = 0;  // end 0: an empty slot
    };

    void Table(size_t n)
    {
        bits = 4;
        while ((size_t(1) << bits) < 2 * n) ++bits;
        starts.assign(size_t(1) << bits, Start{});
    }
    // The slot of the key, or the empty one where it would go.
    Start& Slot(uint64_t key)
    {
        const size_t mask = (size_t(1) << bits) - 1;
        size_t at = sim::SlotOf(key, 0, 0, bits);
        while (starts[at].end != 0 && starts[at].key != key) at = (at + 1) & mask;
        return starts[at];
    }

    void Point(const Edge& e, bool first, PathText& text)
    {
        char* at = text.Room(2 * kNumberRoom + 3);
        *at++ = first ? 'M' : ' ';
        at = WriteNumber(at, e.x - left, decimals);
        *at++ = ',';
        at = WriteNumber(at, e.y - bottom, decimals);
        text.Done(at);
    }
    void Close(PathText& text)
    {
        char* at = text.Room(1);
        *at++ = 'Z';
        text.Done(at);
    }

    // False, writing nothing, where a point starts or ends more than one edge
    // or where the edges leave a ring open.
    bool WriteApart(const std::vector<Edge>& edges, PathText& text)
    {
        const size_t n = edges.size();
        Table(n);
        for (size_t i = 0; i < n; ++i) {
            Start& slot = Slot(edges[i].from);
            if (slot.end != 0) return false;
            slot = {edges[i].from, uint32_t(i), 1};
        }
        next.assign(n, 0);
        rings.clear();
        for (size_t i = 0; i < n; ++i) {
            if (next[i] != 0) continue;
            size_t least = i;
            size_t e = i;
            do {
                const Start& slot = Slot(edges[e].to);
                if (slot.end == 0 || next[e] != 0) return false;
                next[e] = slot.first + 1;
                e = slot.first;
                if (edges[e].from < edges[least].from) least = e;
            } while (e != i && next[e] == 0);
            if (e != i) return false;
            rings.push_back({edges[least].from, uint32_t(least)});
        }
        std::sort(rings.begin(), rings.end());
        for (const auto& [key, first] : rings) {
            size_t e = first;
            do {
                Point(edges[e], e == first, text);
                e = next[e] - 1;
            } while (e != first);
            Close(text);
        }
        return true;
    }

    void WriteSorted(std::vector<Edge>& edges, PathText& text)
    {
        // Sorted by their keys and places only, the edges moved once.
        ends.clear();
        for (size_t i = 0; i < edges.size(); ++i)
            ends.push_back({std::min(edges[i].from, edges[i].to),
                            std::max(edges[i].from, edges[i].to), uint32_t(i)});
        std::sort(ends.begin(), ends.end(), [](const Ends& a, const Ends& b) {
            return a.low != b.low ? a.low < b.low : a.high < b.high;
        });
        starting.clear();
        for (const Ends& e : ends) starting.push_back({edges[e.at].from, e.at});
        std::sort(starting.begin(), starting.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        sorted.clear();
        for (const auto& [from, at] : starting) sorted.push_back(edges[at]);
        edges.swap(sorted);
        const size_t n = edges.size();
        Table(n);
        for (size_t i = 0; i < n; ++i) {
            Start& slot = Slot(edges[i].from);
            if (slot.end == 0)
                slot = {edges[i].from, uint32_t(i), uint32_t(i + 1)};
            else
                ++slot.end;
        }
        next.assign(n, 0);  // here: whether the edge is written
        auto following = [&](uint64_t from) -> size_t {
            Start& slot = Slot(from);
            if (slot.end == 0) return n;
            while (slot.first < slot.end && next[slot.first] != 0) ++slot.first;
            return slot.first < slot.end ? slot.first : n;
        };
        for (size_t first = 0; first < n; ++first) {
            if (next[first] != 0) continue;
            for (size_t e = first; e < n; e = following(edges[e].to)) {
                next[e] = 1;
                Point(edges[e], e == first, text);
                if (edges[e].to == edges[first].from) break;
            }
            Close(text);
        }
    }

    int decimals = 3;
    double left = 0.0, bottom = 0.0;
    int bits = 4;
    std::vector<Start> starts;
    std::vector<uint32_t> next;  // the edge after each in its ring, from 1
    std::vector<std::pair<uint64_t, uint32_t>> rings;
    struct Ends {
        uint64_t low, high;
        uint32_t at;
    };
    std::vector<Ends> ends;
    std::vector<std::pair<uint64_t, uint32_t>> starting;
    std::vector<Edge> sorted;
};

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
        // Each triangle's pieces, one per band it reaches, from one pass
        // round its outline: a point lies in the band below its level and
        // the one above, or in its own band alone (one whose height is not
        // known, in every band the triangle reaches).
        std::vector<std::vector<Edge>> pieces(size_t(bands.count));
        std::vector<double> levels;
        for (int k = 0; k <= bands.count; ++k) levels.push_back(bands.Level(k));
        std::vector<Corner> outline;
        std::array<int, 2 * size_t(kMostBands) + 2> firsts{}, lasts{};
        for (size_t i = 0; i < surface.triangles.size(); ++i) {
            const auto [lo, hi] = triangles.Reach(i);
            if (lo > hi) continue;
            const std::array<Int32, 3> t = triangles.Corners(i);
            const unsigned left = triangles.Left(i);
            outline.clear();
            tracer.Outline(t, &outline);
            // A point on the edge from corner e: one of its ends or where a
            // level crosses it.
            auto on = [&](uint64_t key, unsigned e) {
                const Int32 p = t[e], q = t[(e + 1) % 3];
                return key == uint64_t(p) || key == uint64_t(q) ||
                       (key & ~kLevelBits) == CrossingKey(p, q, 0);
            };
            auto add = [&](int k, const Corner& a, const Corner& b) {
                for (unsigned e = 0; e < 3; ++e)
                    if ((left >> e & 1) != 0 && on(a.key, e) && on(b.key, e)) return;
                pieces[size_t(k)].push_back({a.key, b.key, a.x, a.y});
            };
            std::fill(firsts.begin(), firsts.begin() + (hi - lo + 1), -1);
            // The piece of the triangle within a band: the outline's points
            // at its heights, in order; where the band leaves the triangle's
            // edge it crosses along a level.
            for (size_t c = 0; c < outline.size(); ++c) {
                const Corner& corner = outline[c];
                int below = 0, above = 0;
                if ((corner.key & kCrossing) != 0) {
                    above = int(corner.key & kLevelBits), below = above - 1;
                } else {
                    const Int32 v = Int32(corner.key);
                    above = tracer.BandAt(v), below = above - 1;
                    if (!tracer.HeightAt(v)) below = lo, above = hi;
                }
                for (int k = std::max(below, lo); k <= std::min(above, hi); ++k) {
                    if (corner.z < levels[size_t(k)] || corner.z > levels[size_t(k) + 1]) continue;
                    const size_t at = size_t(k - lo);
                    if (firsts[at] < 0)
                        firsts[at] = int(c);
                    else if (outline[size_t(lasts[at])].key != corner.key)
                        add(k, outline[size_t(lasts[at])], corner);
                    lasts[at] = int(c);
                }
            }
            for (int k = lo; k <= hi; ++k) {
                const size_t at = size_t(k - lo);
                if (firsts[at] < 0) continue;
                const Corner& first = outline[size_t(firsts[at])];
                const Corner& last = outline[size_t(lasts[at])];
                if (last.key != first.key) add(k, last, first);
            }
        }

        std::vector<Edge> kept;
        OutlineKeeper keeper;
        RingWriter rings;
        PathText text(svg);
        for (int k = 0; k < bands.count; ++k) {
            const double from = bands.Level(k), to = bands.Level(k + 1);
            const std::vector<Edge>& edges = pieces[size_t(k)];
            keeper.Keep(edges, &kept);
            if (kept.empty()) continue;
            text.Append("<path class=\"band\" data-from=\"" + Metres(from) + "\" data-to=\"" +
                        Metres(to) + "\" fill=\"" + BandColour(bands, k, low, high) + "\" d=\"");
            rings.Write(kept, frame, text);
            text.Append("\"/>\n");
        }
    }
    svg << "</g>\n";
}

void WriteBandRings(std::vector<BandEdge>& edges, const PlanFrame& frame, std::ostream& svg)
{
    PathText text(svg);
    RingWriter().Write(edges, frame, text);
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
