// The main palette's height readout ("Show Coordinates") on terrains of
// 10,000, 100,000 and 1,000,000 survey points, through the module's own
// calls: the first readout after the terrain's model was built (the terrain
// found and read, the first cut of its model) and the later ones, as the
// cursor moves on over the terrain. Before each first readout the terrain is
// changed and its model built again (not timed), as the terrain and contour
// steps build it before a user asks for the readout.
//
// The later calls run again in a project that also holds the survey points,
// as the user's project after an import does: each call makes and deletes
// its probe among them, and should not grow with them.
//
// Run from a Release build, pinned to one core:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_readout
//   taskset -c 7 build-bench/bench/lv_bench_readout
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "API3D.h"
#include "APIOperations.h"
#include "AddonEntry.h"
#include "BenchSite.h"
#include "ElementDatabase.h"
#include "params/ElementTag.h"
#include "shell/Globals.h"
#include "shell/MainPalette.h"

namespace {

sim::HostSim& Host()
{
    static sim::HostSim* host = [] {
        auto* made = new bench::Host();
        RegisterAddonMenu();
        InitializeAddon();
        return made;
    }();
    return *host;
}

// The readout takes the project's first terrain: one of n points is kept
// at a time.
const API_Element& Terrain(int n)
{
    static int size = 0;
    static API_Element terrain{};
    if (size == n) return terrain;
    Host();
    if (size != 0) {
        GS::Array<API_Guid> gone;
        gone.Push(terrain.header.guid);
        HostDeleteElements(gone);
    }
    size = n;
    return terrain = bench::Terrain(n);
}

// One height as the cursor's feedback asks for it, inside the pick's command.
bool HeightAt(const API_Coord& point, double& z)
{
    bool found = false;
    HostUndoableCommand(GS::UniString("pick"), [&]() -> GSErrCode {
        found = ProbeReadoutHeight(*gPalette, point, z);
        return NoError;
    });
    return found;
}

void BM_ReadoutFirstCall(benchmark::State& state)
{
    API_Element terrain = Terrain(int(state.range(0)));
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    mask.header.type = API_MeshID;
    mask.mesh.level = 1;
    Int64 found = 0;
    double z = 0;
    for (auto _ : state) {
        state.PauseTiming();
        terrain.mesh.level = terrain.mesh.level == 0 ? 1e-3 : 0;
        HostChangeElement(&terrain, &mask, nullptr, 0, true);
        API_Box3D box{};
        HostDatabase(APIDb_CalcBounds, &terrain.header, &box);
        Host().Log().Clear();
        state.ResumeTiming();
        FindTerrainForReadout(*gPalette);
        found += gPalette->readoutValid && HeightAt({bench::kSide / 2, bench::kSide / 2}, z);
    }
    state.counters["found"] = double(found);
    state.counters["z"] = z;
}

// The cursor crossing the site diagonally in steps of a metre.
void BM_ReadoutLaterCalls(benchmark::State& state)
{
    Terrain(int(state.range(0)));
    FindTerrainForReadout(*gPalette);
    double z = 0;
    HeightAt({bench::kSide / 2, bench::kSide / 2}, z);
    Int64 found = 0, next = 0;
    for (auto _ : state) {
        const double along = 10.0 + double(next++ % 2800);
        found += HeightAt({along, along * 0.9 + 100.0}, z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = double(found);
    Host().Log().Clear();
}

// Survey points scattered over the site, tagged as the import tags them,
// added up to n.
void SurveyPoints(int n)
{
    static int made = 0;
    static std::mt19937_64 random(7);
    std::uniform_real_distribution<double> along(1.0, bench::kSide - 1.0);
    for (; made < n; ++made) {
        API_Element point;
        std::memset(&point, 0, sizeof point);
        point.header.type = API_HotspotID;
        point.header.layer = 1;
        point.hotspot.position = {along(random), along(random)};
        HostCreateElement(&point, nullptr);
        ElementTag tag;
        tag.value = bench::Ground(point.hotspot.position.x, point.hotspot.position.y);
        tag.Write(TagKind::TerrainPoint, point);
    }
}

// The later calls in a project of n survey points beside the terrain.
void BM_ReadoutAmongSurveyPoints(benchmark::State& state)
{
    Terrain(int(state.range(0)));
    SurveyPoints(int(state.range(0)));
    FindTerrainForReadout(*gPalette);
    double z = 0;
    HeightAt({bench::kSide / 2, bench::kSide / 2}, z);
    Int64 found = 0, next = 0;
    for (auto _ : state) {
        const double along = 10.0 + double(next++ % 2800);
        found += HeightAt({along, along * 0.9 + 100.0}, z);
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = double(found);
    state.counters["elements"] = double(Host().Elements().ElementCount());
    Host().Log().Clear();
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadoutFirstCall)->Apply(Sizes)->Iterations(5);
BENCHMARK(BM_ReadoutLaterCalls)->Apply(Sizes);
BENCHMARK(BM_ReadoutAmongSurveyPoints)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
