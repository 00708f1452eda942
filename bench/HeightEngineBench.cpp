// Terrain meshes of the first n points of the shared performance inputs
// (pts_1m.xyz) and their 12 breaklines as level lines, inside the square
// outline of the site: the substitute's triangulation, its 3D model, the
// height engine's reading of the upward faces, the 100,000 query points of
// query_100k.xy against them (in file order and sorted along a space-filling
// curve), the whole CalcZOnTriangles call, and single points by the probe.
// The zsum counters compare with the peer's locate figures.
//
// Inputs: LV_PERF_DATA (default /tmp/lvperf/data). Pin to one core:
//   taskset -c 7 build-bench/bench/lv_bench_heightengine
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_heightengine
//   build-bench/bench/lv_bench_heightengine
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "BenchSite.h"
#include "HostSim.h"
#include "MeshFixture.h"
#include "SimReport.h"
#include "Triangulation.h"
#include "terrain/HeightEngine.h"

namespace {

using bench::kSide;
// The site's local origin, as the peer uses it.
constexpr double kOx = 598000.0, kOy = 6642000.0;

std::string DataDir()
{
    const char* dir = std::getenv("LV_PERF_DATA");
    return dir != nullptr ? dir : "/tmp/lvperf/data";
}

// Rows of numbers, the first columns of each.
std::vector<std::vector<double>> ReadRows(const std::string& name, size_t most, int columns)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(DataDir() + "/" + name);
    std::string line;
    while (rows.size() < most && std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<double> row;
        const char* at = line.data();
        const char* end = at + line.size();
        while (int(row.size()) < columns && at < end) {
            while (at < end && *at == ' ') ++at;
            double v = 0;
            auto parsed = std::from_chars(at, end, v);
            if (parsed.ec != std::errc()) break;
            row.push_back(v);
            at = parsed.ptr;
        }
        if (int(row.size()) == columns)
            rows.push_back(row);
        else if (line[0] == 'L')
            rows.push_back({});  // a breakline starts
    }
    return rows;
}

// The module's memory comes from the simulated host for the whole run.
sim::HostSim& Host()
{
    static sim::HostSim* host = new bench::Host();
    return *host;
}

sim::MeshPlan Plan(int n)
{
    sim::MeshPlan plan;
    plan.contours.push_back({{0, 0, 0}, {kSide, 0, 0}, {kSide, kSide, 0}, {0, kSide, 0}});
    plan.levelLines.reserve(size_t(n));
    for (const auto& row : ReadRows("pts_1m.xyz", size_t(n), 3))
        plan.levelLines.push_back({{row[0] - kOx, row[1] - kOy, row[2]}});
    for (const auto& row : ReadRows("breaklines.txt", size_t(-1), 3)) {
        if (row.empty())
            plan.levelLines.emplace_back();
        else
            plan.levelLines.back().push_back({row[0] - kOx, row[1] - kOy, row[2]});
    }
    return plan;
}

// The mesh of n points in the host's project, made once.
const API_Element& Mesh(int n)
{
    static std::map<int, API_Element> meshes;
    auto found = meshes.find(n);
    if (found != meshes.end()) return found->second;
    Host();
    MeshShape shape;
    sim::MeshPlan plan = Plan(n);
    shape.contours = std::move(plan.contours);
    shape.levelLines = std::move(plan.levelLines);
    return meshes[n] = CreateMesh(shape);
}

// The query file's points; sorted, along a Morton curve of 2^16 cells a side.
std::vector<API_Coord> Queries(bool sorted = false)
{
    std::vector<API_Coord> points;
    for (const auto& row : ReadRows("query_100k.xy", size_t(-1), 2))
        points.push_back({row[0] - kOx, row[1] - kOy});
    if (sorted) {
        auto key = [](const API_Coord& p) {
            auto spread = [](UInt64 v) {
                v &= 0xFFFF;
                v = (v | (v << 8)) & 0x00FF00FFull;
                v = (v | (v << 4)) & 0x0F0F0F0Full;
                v = (v | (v << 2)) & 0x33333333ull;
                v = (v | (v << 1)) & 0x55555555ull;
                return v;
            };
            const double scale = 65535.0 / kSide;
            return spread(UInt64(std::clamp(p.x * scale, 0.0, 65535.0))) |
                   spread(UInt64(std::clamp(p.y * scale, 0.0, 65535.0))) << 1;
        };
        std::stable_sort(points.begin(), points.end(),
                         [&](const API_Coord& a, const API_Coord& b) { return key(a) < key(b); });
    }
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
        benchmark::DoNotOptimize(gHeightFaceSet->Faces().GetSize());
    }
    state.counters["faces"] = double(gHeightFaceSet->Faces().GetSize());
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
    double zsum = 0;
    for (auto _ : state) {
        answered = 0;
        zsum = 0;
        for (const API_Coord& p : queries) {
            const bool found = InterpolateZAtPoint(p, z);
            answered += found;
            zsum += found ? z : 0.0;
        }
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations() * Int64(queries.size()));
    state.counters["answered"] = double(answered);
    state.counters["zsum"] = zsum;
}

// The whole call: the model read, the face grid and the queries. Faces read
// by an earlier call for the same model are kept; firstCall drops them before
// every call, so that each call reads the model.
void CalcZRun(benchmark::State& state, bool sorted, bool firstCall = false)
{
    const API_Element& mesh = Mesh(int(state.range(0)));
    const std::vector<API_Coord> queries = Queries(sorted);
    const Int32 count = Int32(queries.size());
    TQ_List<TQ_Coord3DLong> points;
    points.Resize(count, false);
    for (Int32 i = 0; i < count; ++i)
        points[i] = {queries[size_t(i)].x, queries[size_t(i)].y, 0, 0};
    // The host builds a changed element's model when it is first read; that
    // is the host's work, not the engine's, and is timed in BM_MeshModel.
    API_ElemInfo3D info{};
    HostGetElement3DInfo(mesh.header, &info);
    // A call that takes longer than the minimum time runs once: read the
    // faces and build their grid first, so that the later calls' row times
    // later calls only.
    if (!firstCall && BuildHeightPolys(mesh) && count > 0) {
        double z = 0;
        InterpolateZAtPoint(queries[0], z);
    }
    Int32 unanswered = 0;
    for (auto _ : state) {
        if (firstCall) {
            state.PauseTiming();
            ReleaseHeightPolys();
            state.ResumeTiming();
        }
        const TerrainHeights result = CalcZOnTriangles(mesh, points);
        unanswered = result.unanswered.Count();
        benchmark::DoNotOptimize(points[0].z);
    }
    double zsum = 0;
    for (Int32 i = 0; i < count; ++i) zsum += points[i].z;
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["unanswered"] = double(unanswered);
    state.counters["zsum"] = zsum;
    Host().Reports().ClearReport();
    Host().Log().Clear();
}

void BM_CalcZOnTriangles(benchmark::State& state)
{
    CalcZRun(state, false);
}
void BM_CalcZOnTrianglesSorted(benchmark::State& state)
{
    CalcZRun(state, true);
}
void BM_CalcZOnTrianglesFirstCall(benchmark::State& state)
{
    CalcZRun(state, false, true);
}
void BM_CalcZOnTrianglesSortedFirstCall(benchmark::State& state)
{
    CalcZRun(state, true, true);
}

// Single points by the probe: a slab made, linked, read through and deleted.
void BM_Probe(benchmark::State& state)
{
    BaseCls element;
    element.terrainElement = Mesh(int(state.range(0)));
    const std::vector<API_Coord> queries = Queries();
    size_t next = 0;
    Int64 found = 0;
    double warm = 0;
    // The first cut of a mesh indexes its triangles once.
    ProbeTerrainHeight(element, queries[next++], warm);
    for (auto _ : state) {
        double z = 0;
        found += ProbeTerrainHeight(element, queries[next++ % queries.size()], z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = double(found);
    Host().Log().Clear();
}

// A probe after n others on a mesh of 10,000 points: over a long run of the
// host program a probe must cost what the first ones did.
void BM_ProbeAfterMany(benchmark::State& state)
{
    BaseCls element;
    element.terrainElement = Mesh(10000);
    const std::vector<API_Coord> queries = Queries();
    size_t next = 0;
    double z = 0;
    for (Int64 i = 0; i <= state.range(0); ++i)
        ProbeTerrainHeight(element, queries[next++ % queries.size()], z);
    for (auto _ : state) {
        ProbeTerrainHeight(element, queries[next++ % queries.size()], z);
        benchmark::DoNotOptimize(z);
    }
    Host().Log().Clear();
}
BENCHMARK(BM_ProbeAfterMany)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(2000)
    ->Unit(benchmark::kMillisecond);

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Triangulate)->Apply(Sizes);
BENCHMARK(BM_MeshModel)->Apply(Sizes);
BENCHMARK(BM_ReadHeightFaces)->Apply(Sizes);
BENCHMARK(BM_Interpolate)->Apply(Sizes);
BENCHMARK(BM_CalcZOnTriangles)->Apply(Sizes);
BENCHMARK(BM_CalcZOnTrianglesSorted)->Apply(Sizes);
BENCHMARK(BM_CalcZOnTrianglesFirstCall)->Apply(Sizes);
BENCHMARK(BM_CalcZOnTrianglesSortedFirstCall)->Apply(Sizes);
BENCHMARK(BM_Probe)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
