// The plan's height bands: each band's rings enclose the ground between its
// levels, and the rings of a terrain whose edge list lets the pieces inside a
// band cancel before the sort must be those of the same terrain without one,
// where every piece goes through the sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plan/HeightBands.h"

namespace LV_TEST_UNIT {

namespace {

using lvhost::Terrain;
using lvhost::plan::HeightBands;
using lvhost::plan::PlanFrame;

// The surface's edge list and each triangle's edges into it, as the
// triangulation gives them: each pair of vertices once, signed by the way
// the triangle runs along it.
void ListEdges(sim::MeshSurface* surface)
{
    std::map<std::pair<Int32, Int32>, Int32> index;
    surface->edges.clear();
    surface->triangleEdges.clear();
    for (const auto& t : surface->triangles) {
        std::array<Int32, 3>& named = surface->triangleEdges.emplace_back();
        for (size_t k = 0; k < 3; ++k) {
            const Int32 p = t[k], q = t[(k + 1) % 3];
            const auto key = std::minmax(p, q);
            auto [at, added] = index.insert({{key.first, key.second}, 0});
            if (added) {
                surface->edges.push_back({p, q});
                at->second = Int32(surface->edges.size());
            }
            const std::array<Int32, 2>& edge = surface->edges[size_t(at->second) - 1];
            named[k] = edge[0] == p ? at->second : -at->second;
        }
    }
}

// A 9 x 9 grid 10 m apart, two triangles a cell, some of them listed
// clockwise, with heights from a slope and a hill; the heights in `exact`
// are set exactly on a level of the 5 m bands. Terraced, it rises half a
// band a column instead: every other column lies on a level, with the band
// below on one side and the band above on the other.
sim::MeshSurface Grid(const std::vector<std::pair<int, double>>& exact, bool terraced = false)
{
    sim::MeshSurface surface;
    const int n = 9;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double dx = i - 4.3, dy = j - 3.7;
            surface.vertices.push_back(
                {10.0 * i, 10.0 * j, 101.3 + 1.7 * i + 0.9 * j + 9.0 / (1 + dx * dx + dy * dy)});
        }
    if (terraced)
        for (API_Coord3D& v : surface.vertices) v.z = 100.0 + v.x / 4;
    for (const auto& [v, z] : exact) surface.vertices[size_t(v)].z = z;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            const Int32 a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            if ((i + j) % 3 == 0) {
                surface.triangles.push_back({a, c, b});  // clockwise
                surface.triangles.push_back({b, d, c});
            } else {
                surface.triangles.push_back({a, b, d});
                surface.triangles.push_back({a, d, c});
            }
        }
    return surface;
}

std::string Bands(const sim::MeshSurface& surface)
{
    PlanFrame frame;
    for (const API_Coord3D& v : surface.vertices) frame.Add(v.x, v.y);
    frame.Fix();
    double low = 1e300, high = -1e300;
    for (const API_Coord3D& v : surface.vertices)
        low = std::min(low, v.z), high = std::max(high, v.z);
    const HeightBands bands = lvhost::plan::BandsOver(low, high, 5.0);
    std::ostringstream svg;
    lvhost::plan::WriteHeightBands(
        {Terrain{API_Element{}, std::make_shared<const sim::MeshSurface>(surface), 0.0, nullptr}},
        frame, bands, low, high, svg);
    return svg.str();
}

// The same rings with the edge list as without it.
void ExpectSameBands(sim::MeshSurface surface)
{
    const std::string listed = Bands(surface);
    surface.triangleEdges.clear();
    const std::string plain = Bands(surface);
    EXPECT_EQ(listed, plain);
    EXPECT_GT(std::count(plain.begin(), plain.end(), 'Z'), 3);
}

// The ground between two levels as the sum of each triangle's part, each
// clipped on its own.
double PlainArea(const sim::MeshSurface& surface, double from, double to)
{
    double total = 0.0;
    for (const auto& t : surface.triangles) {
        std::vector<API_Coord3D> part;
        for (Int32 v : t) part.push_back(surface.vertices[size_t(v)]);
        for (const auto& [level, keepBelow] : {std::pair{from, false}, std::pair{to, true}}) {
            std::vector<API_Coord3D> kept;
            for (size_t k = 0; k < part.size(); ++k) {
                const API_Coord3D& a = part[k];
                const API_Coord3D& b = part[(k + 1) % part.size()];
                const bool aIn = keepBelow ? a.z <= level : a.z >= level;
                const bool bIn = keepBelow ? b.z <= level : b.z >= level;
                if (aIn) kept.push_back(a);
                if (aIn == bIn) continue;
                const double f = (level - a.z) / (b.z - a.z);
                kept.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), level});
            }
            part = kept;
        }
        double twice = 0.0;
        for (size_t k = 0; k < part.size(); ++k)
            twice += part[k].x * part[(k + 1) % part.size()].y -
                     part[(k + 1) % part.size()].x * part[k].y;
        total += std::fabs(twice) / 2;
    }
    return total;
}

// Each band path's lower level and the area its rings enclose, holes less.
std::map<double, double> RingAreas(const std::string& svg)
{
    std::map<double, double> areas;
    const std::string head = "<path class=\"band\" data-from=\"";
    for (size_t at = svg.find(head); at != std::string::npos; at = svg.find(head, at + 1)) {
        const double from = std::strtod(svg.c_str() + at + head.size(), nullptr);
        const char* p = svg.c_str() + svg.find(" d=\"", at) + 4;
        std::vector<API_Coord> ring;
        double twice = 0.0;
        while (*p != '"') {
            if (*p == 'Z') {
                for (size_t k = 0; k < ring.size(); ++k)
                    twice += ring[k].x * ring[(k + 1) % ring.size()].y -
                             ring[(k + 1) % ring.size()].x * ring[k].y;
                ring.clear();
                ++p;
                continue;
            }
            char* end = nullptr;
            const double x = std::strtod(p + 1, &end);    // after 'M' or ' '
            const double y = std::strtod(end + 1, &end);  // after ','
            ring.push_back({x, y});
            p = end;
        }
        areas[from] = twice / 2;
    }
    return areas;
}

// A band's rings as the plan first wrote them: the edges sorted by their
// ends, then by where they start, and each ring read from the first edge not
// yet written along the first one not yet written from where the last ends.
std::string PlainRings(std::vector<lvhost::plan::BandEdge> edges, const PlanFrame& frame)
{
    using lvhost::plan::BandEdge;
    auto low = [](const BandEdge& e) { return std::min(e.from, e.to); };
    auto high = [](const BandEdge& e) { return std::max(e.from, e.to); };
    std::sort(edges.begin(), edges.end(), [&](const BandEdge& a, const BandEdge& b) {
        return low(a) != low(b) ? low(a) < low(b) : high(a) < high(b);
    });
    std::sort(edges.begin(), edges.end(),
              [](const BandEdge& a, const BandEdge& b) { return a.from < b.from; });
    const int decimals = std::clamp(int(std::ceil(std::log10(frame.Scale() * 1000))), 3, 9);
    std::vector<bool> used(edges.size(), false);
    auto next = [&](uint64_t from) {
        for (size_t i = 0; i < edges.size(); ++i)
            if (edges[i].from == from && !used[i]) return i;
        return edges.size();
    };
    std::string data;
    char text[64];
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        data += 'M';
        for (size_t e = start; e < edges.size(); e = next(edges[e].to)) {
            used[e] = true;
            if (e != start) data += ' ';
            std::snprintf(text, sizeof text, "%.*f,%.*f", decimals, edges[e].x - frame.Left(),
                          decimals, edges[e].y - frame.Bottom());
            data += text;
            if (edges[e].to == edges[start].from) break;
        }
        data += 'Z';
    }
    return data;
}

// A grid with some vertices lifted onto levels.
struct GridCase {
    const char* what;
    std::vector<std::pair<int, double>> exact;  // vertex, height on a level
    bool terraced;
};

}  // namespace

TEST(HeightBandsTest, EachBandsRingsEncloseItsGround)
{
    const std::vector<GridCase> cases = {
        {"no vertex on a level", {}, false},
        {"columns on levels", {{40, 111.0}}, true},
        {"vertices on levels", {{40, 115.0}, {41, 115.0}, {42, 115.0}, {12, 110.0}}, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        sim::MeshSurface surface = Grid(c.exact, c.terraced);
        ListEdges(&surface);
        const std::map<double, double> areas = RingAreas(Bands(surface));
        ASSERT_GT(areas.size(), 2u);
        for (const auto& [from, area] : areas) {
            SCOPED_TRACE(from);
            EXPECT_NEAR(area, PlainArea(surface, from, from + 5.0), 0.01);
        }
    }
}

TEST(HeightBandsTest, PiecesInsideABandCancelAsTheSortWouldHaveThem)
{
    const std::vector<GridCase> cases = {
        {"no vertex on a level", {}, false},
        {"columns on levels", {{40, 111.0}}, true},
        // A saddle vertex on a level pinches the band there; a row of them
        // makes a level line along edges that both bands hold.
        {"vertices on levels",
         {{40, 115.0}, {41, 115.0}, {42, 115.0}, {12, 110.0}, {70, 120.0}},
         false},
        {"a border vertex on a level", {{0, 105.0}, {1, 105.0}}, false},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.what);
        sim::MeshSurface surface = Grid(c.exact, c.terraced);
        ListEdges(&surface);
        ExpectSameBands(surface);
    }
}

TEST(HeightBandsTest, RingsAreReadInTheOrderTheSortGave)
{
    // Rings through points of random keys, some through a point another
    // ring or the ring itself passes again (two edges start there), some
    // an edge twice, some left open; the edges in any order.
    std::mt19937_64 random(20261218);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int pointCount = 3 + int(random() % 40);
        std::vector<uint64_t> keys;
        std::map<uint64_t, API_Coord> at;
        PlanFrame frame;
        while (int(keys.size()) < pointCount) {
            const uint64_t key = random() % 4 == 0 ? random() % 1000 : random() | (1ull << 63);
            if (!at.emplace(key, API_Coord{double(random() % 100000) / 7.0,
                                           double(random() % 100000) / 11.0})
                     .second)
                continue;
            keys.push_back(key);
            frame.Add(at[key].x, at[key].y);
        }
        frame.Fix();
        std::vector<lvhost::plan::BandEdge> edges;
        const int ringCount = 1 + int(random() % 6);
        const bool apart = round % 3 == 0;
        size_t next = 0;
        for (int r = 0; r < ringCount; ++r) {
            std::vector<uint64_t> ring;
            const size_t length = 2 + random() % 8;
            for (size_t k = 0; k < length; ++k) {
                // Points apart where the round asks for it, else drawn again.
                const size_t pick = apart ? next++ % keys.size() : random() % keys.size();
                if (ring.empty() || ring.back() != keys[pick]) ring.push_back(keys[pick]);
            }
            if (ring.size() < 2 || (apart && next > keys.size())) break;
            const bool open = !apart && random() % 5 == 0;
            for (size_t k = 0; k + (open ? 1 : 0) < ring.size(); ++k) {
                const uint64_t from = ring[k], to = ring[(k + 1) % ring.size()];
                if (from == to) continue;
                edges.push_back({from, to, at[from].x, at[from].y});
                if (!apart && random() % 10 == 0) edges.push_back(edges.back());
            }
        }
        std::shuffle(edges.begin(), edges.end(), random);
        std::ostringstream svg;
        std::vector<lvhost::plan::BandEdge> written = edges;
        lvhost::plan::WriteBandRings(written, frame, svg);
        EXPECT_EQ(svg.str(), PlainRings(edges, frame));
    }
}

TEST(HeightBandsTest, ATerrainWhoseEdgeListDisagreesKeepsItsRings)
{
    sim::MeshSurface surface = Grid({});
    // A triangle twice and one of no area, both named in the edge list.
    surface.triangles.push_back(surface.triangles[20]);
    surface.triangles.push_back({30, 31, 32});
    ListEdges(&surface);
    SCOPED_TRACE("a triangle twice, one of no area");
    ExpectSameBands(surface);

    // A triangle that names another pair's edge, and one whose edge index
    // lies outside the list.
    sim::MeshSurface wrong = Grid({});
    ListEdges(&wrong);
    std::swap(wrong.triangleEdges[50][0], wrong.triangleEdges[50][1]);
    wrong.triangleEdges[60][2] = Int32(wrong.edges.size()) + 5;
    SCOPED_TRACE("edges named wrongly");
    ExpectSameBands(wrong);
}

}  // namespace LV_TEST_UNIT
