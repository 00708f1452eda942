// The substitute's mesh triangulation of the first n points of the shared
// performance inputs (pts_1m.xyz) and their 12 breaklines as level lines,
// inside the square outline of the site. The label carries the counts and a
// hash of every output array, so that a change to the triangulation can be
// checked to give the same surface bit for bit. Beside it, the peer: CGAL's
// constrained Delaunay triangulation of the same points (its range insert)
// and the same breaklines as constraints, as the shared peer program builds
// it, without an outline, merging or the surface's arrays.
//
// Inputs: LV_PERF_DATA (default /tmp/lvperf/data). Pin to one core:
//   taskset -c 7 build-bench/bench/lv_bench_triangulation
#include <benchmark/benchmark.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "Triangulation.h"

namespace {

constexpr double kSide = 3000.0;
// The site's local origin, as the peer uses it.
constexpr double kOx = 598000.0, kOy = 6642000.0;

std::string DataDir()
{
    const char* dir = std::getenv("LV_PERF_DATA");
    return dir != nullptr ? dir : "/tmp/lvperf/data";
}

// Rows of three numbers; an empty row where a breakline starts.
std::vector<std::vector<double>> ReadRows(const std::string& name, size_t most)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(DataDir() + "/" + name);
    std::string line;
    while (rows.size() < most && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        const char* at = line.data();
        const char* end = at + line.size();
        while (row.size() < 3 && at < end) {
            while (at < end && *at == ' ') ++at;
            double v = 0;
            auto parsed = std::from_chars(at, end, v);
            if (parsed.ec != std::errc()) break;
            row.push_back(v);
            at = parsed.ptr;
        }
        if (row.size() == 3)
            rows.push_back(row);
        else if (line[0] == 'L')
            rows.push_back({});
    }
    return rows;
}

sim::MeshPlan Plan(int n)
{
    sim::MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}});
    plan.levelLines.reserve(size_t(n));
    for (const auto& row : ReadRows("pts_1m.xyz", size_t(n)))
        plan.levelLines.push_back({{row[0] - kOx, row[1] - kOy, row[2]}});
    for (const auto& row : ReadRows("breaklines.txt", size_t(-1))) {
        if (row.empty())
            plan.levelLines.emplace_back();
        else if (!plan.levelLines.empty())
            plan.levelLines.back().push_back({row[0] - kOx, row[1] - kOy, row[2]});
    }
    return plan;
}

template <typename T>
void Mix(UInt64& h, const std::vector<T>& items)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(items.data());
    for (size_t i = 0; i < items.size() * sizeof(T); ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    h = (h ^ items.size()) * 0x100000001B3ull;
}

std::string Summary(const sim::MeshSurface& s)
{
    UInt64 h = 0xCBF29CE484222325ull;
    Mix(h, s.vertices);
    Mix(h, s.triangles);
    Mix(h, s.edges);
    Mix(h, s.triangleEdges);
    Mix(h, s.border);
    Mix(h, s.crossings);
    char text[160];
    std::snprintf(text, sizeof text, "V=%zu T=%zu E=%zu crossings=%zu hash=%016llx",
                  s.vertices.size(), s.triangles.size(), s.edges.size(), s.crossings.size(),
                  static_cast<unsigned long long>(h));
    return text;
}

void BM_Triangulate(benchmark::State& state)
{
    const sim::MeshPlan plan = Plan(int(state.range(0)));
    sim::MeshSurface surface;
    for (auto _ : state) {
        sim::TriangulateMesh(plan, &surface);
        benchmark::DoNotOptimize(surface.triangles.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(Summary(surface));
}

// Many long level lines crossing each other and the outline: the vertices
// added where they cross, and their heights.
void BM_TriangulateCrossings(benchmark::State& state)
{
    sim::MeshPlan plan = Plan(int(state.range(0)));
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coord(-100.0, kSide + 100.0);
    std::uniform_real_distribution<double> height(0.0, 50.0);
    for (int i = 0; i < 300; ++i)
        plan.levelLines.push_back({{coord(random), coord(random), height(random)},
                                   {coord(random), coord(random), height(random)},
                                   {coord(random), coord(random), height(random)}});
    sim::MeshSurface surface;
    for (auto _ : state) {
        sim::TriangulateMesh(plan, &surface);
        benchmark::DoNotOptimize(surface.triangles.size());
    }
    state.SetLabel(Summary(surface));
}

using PeerKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using PeerPoint = PeerKernel::Point_2;
using PeerCdt = CGAL::Constrained_Delaunay_triangulation_2<
    PeerKernel,
    CGAL::Triangulation_data_structure_2<
        CGAL::Triangulation_vertex_base_with_info_2<double, PeerKernel>,
        CGAL::Constrained_triangulation_face_base_2<PeerKernel>>,
    CGAL::Exact_predicates_tag>;

// The peer: the plan's loose points by range insert, then, unless the
// second argument is 0, each breakline's vertices and its segments as
// constraints. Without them it is the yardstick of the survey job's
// terrain step, which has points only.
void BM_Peer(benchmark::State& state)
{
    const sim::MeshPlan plan = Plan(int(state.range(0)));
    std::vector<std::pair<PeerPoint, double>> points;
    for (const auto& line : plan.levelLines)
        if (line.size() == 1) points.push_back({PeerPoint(line[0].x, line[0].y), line[0].z});
    size_t faces = 0;
    for (auto _ : state) {
        PeerCdt cdt;
        cdt.insert(points.begin(), points.end());
        for (const auto& line : plan.levelLines) {
            if (state.range(1) == 0) break;
            if (line.size() < 2) continue;
            PeerCdt::Vertex_handle previous;
            PeerCdt::Face_handle hint;
            for (const API_Coord3D& c : line) {
                const PeerCdt::Vertex_handle v = cdt.insert(PeerPoint(c.x, c.y), hint);
                v->info() = c.z;
                hint = v->face();
                if (previous != PeerCdt::Vertex_handle() && previous != v)
                    cdt.insert_constraint(previous, v);
                previous = v;
            }
        }
        faces = cdt.number_of_faces();
        benchmark::DoNotOptimize(faces);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel("F=" + std::to_string(faces));
}

BENCHMARK(BM_Peer)
    ->ArgsProduct({{10000, 100000, 1000000}, {1, 0}})
    ->ArgNames({"", "breaklines"})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

BENCHMARK(BM_TriangulateCrossings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Triangulate)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
