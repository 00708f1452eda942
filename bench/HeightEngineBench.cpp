// Terrain meshes of n random level points inside a square outline: the
// substitute's triangulation, its 3D model, the height engine's reading of
// the upward faces, 100,000 random height queries against them, and single
// points by the probe.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_heightengine
//   build-bench/bench/lv_bench_heightengine
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "HostSim.h"
#include "SimReport.h"
#include "Triangulation.h"
#include "terrain/HeightEngine.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

constexpr double kSide = 1000.0;
constexpr int kQueries = 100000;

// The module's memory comes from the simulated host for the whole run.
sim::HostSim& Host()
{
    static sim::HostSim* host = [] {
        auto* created = new sim::HostSim();
        SetImportedFuncAddrs(&created->Table());
        return created;
    }();
    return *host;
}

sim::MeshPlan Plan(int n)
{
    std::mt19937 random{unsigned(n)};
    std::uniform_real_distribution<double> coord(0.0, kSide), height(0.0, 50.0);
    sim::MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}});
    plan.levelLines.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        plan.levelLines.push_back({{coord(random), coord(random), height(random)}});
    return plan;
}

template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

// The mesh of n points in the host's project, made once.
const API_Element& Mesh(int n)
{
    static std::map<int, API_Element> meshes;
    auto found = meshes.find(n);
    if (found != meshes.end()) return found->second;
    Host();
    const sim::MeshPlan plan = Plan(n);
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.type = API_MeshID;
    HostGetElementDefaults(&mesh, nullptr);
    mesh.mesh.skirtLevel = 1.0;
    std::vector<API_Coord> coords{{0, 0}};
    std::vector<double> heights{0};
    for (int i = 0; i <= 4; ++i) {
        coords.push_back({plan.contours[0][size_t(i % 4)].x, plan.contours[0][size_t(i % 4)].y});
        heights.push_back(0);
    }
    std::vector<Int32> ends{0, 5};
    std::vector<API_MeshLevelCoord> levels;
    std::vector<Int32> lineEnds;
    for (const auto& line : plan.levelLines) {
        levels.push_back({line[0], Int32(levels.size())});
        lineEnds.push_back(Int32(levels.size()));
    }
    mesh.mesh.poly = {5, 1, 0};
    mesh.mesh.levelCoordCount = Int32(levels.size());
    mesh.mesh.levelLineCount = Int32(lineEnds.size());
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(ends);
    memo.heights = HandleOf(heights);
    memo.levelCoords = HandleOf(levels);
    memo.levelLineEnds = HandleOf(lineEnds);
    HostCreateElement(&mesh, &memo);
    HostDisposeElementMemo(&memo);
    return meshes[n] = mesh;
}

std::vector<API_Coord> Queries()
{
    std::mt19937 random(99);
    std::uniform_real_distribution<double> coord(0.0, kSide);
    std::vector<API_Coord> points(kQueries);
    for (API_Coord& p : points) p = {coord(random), coord(random)};
    return points;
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
    state.counters["triangles"] = double(surface.triangles.size());
}

// Triangulation and the body with its skirt and bottom, as the host builds
// them when the model of a changed mesh is asked for.
void BM_MeshModel(benchmark::State& state)
{
    API_Element mesh = Mesh(int(state.range(0)));
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    mask.header.type = API_MeshID;
    mask.mesh.level = 1;
    API_ElemInfo3D info{};
    for (auto _ : state) {
        state.PauseTiming();
        mesh.mesh.level = mesh.mesh.level == 0 ? 1e-3 : 0;
        HostChangeElement(&mesh, &mask, nullptr, 0, true);
        Host().Log().Clear();
        state.ResumeTiming();
        HostGetElement3DInfo(mesh.header, &info);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadHeightFaces(benchmark::State& state)
{
    const API_Element& mesh = Mesh(int(state.range(0)));
    for (auto _ : state) {
        BuildHeightPolys(mesh);
        benchmark::DoNotOptimize(gHeightPolys.GetSize());
    }
    state.counters["faces"] = double(gHeightPolys.GetSize());
    Host().Log().Clear();
}

void BM_Interpolate(benchmark::State& state)
{
    const API_Element& mesh = Mesh(int(state.range(0)));
    BuildHeightPolys(mesh);
    const std::vector<API_Coord> queries = Queries();
    double z = 0;
    InterpolateZAtPoint(queries[0], z);  // the face grid is built on the first query
    Int64 answered = 0;
    for (auto _ : state) {
        answered = 0;
        for (const API_Coord& p : queries) answered += InterpolateZAtPoint(p, z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["answered"] = double(answered);
}

// The whole call: the model read, the face grid and the queries.
void BM_CalcZOnTriangles(benchmark::State& state)
{
    const API_Element& mesh = Mesh(int(state.range(0)));
    const std::vector<API_Coord> queries = Queries();
    TQ_List<TQ_Coord3DLong> points;
    points.Resize(kQueries, false);
    for (int i = 0; i < kQueries; ++i)
        points[i] = {queries[size_t(i)].x, queries[size_t(i)].y, 0, 0};
    Int32 unanswered = 0;
    for (auto _ : state) {
        CalcZOnTriangles(mesh, points, &unanswered);
        benchmark::DoNotOptimize(points[0].z);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["unanswered"] = double(unanswered);
    Host().Reports().ClearReport();
    Host().Log().Clear();
}

// Single points by the probe: a slab made, linked, read through and deleted.
void BM_Probe(benchmark::State& state)
{
    BaseCls element;
    element.terrainElement = Mesh(int(state.range(0)));
    const std::vector<API_Coord> queries = Queries();
    size_t next = 0;
    Int64 found = 0;
    for (auto _ : state) {
        double z = 0;
        found += ProbeTerrainHeight(element, queries[next++ % queries.size()], z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = double(found);
    Host().Log().Clear();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Triangulate)->Apply(Sizes);
BENCHMARK(BM_MeshModel)->Apply(Sizes);
BENCHMARK(BM_ReadHeightFaces)->Apply(Sizes);
BENCHMARK(BM_Interpolate)->Apply(Sizes);
BENCHMARK(BM_CalcZOnTriangles)->Apply(Sizes);
BENCHMARK(BM_Probe)->Apply(Sizes);

}  // namespace

// As in the other benchmarks: keep glibc from handing the heap back between calls.
int main(int argc, char** argv)
{
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
