// The removal of crossing constraint lines after a terrain import: n lines
// that each cross the first one, deleted in one host call, and for the
// smaller sizes the same lines deleted one call each, as before, for growth
// (at 100,000 that takes hours).
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_crossingconstraints
//   build-bench/bench/lv_bench_crossingconstraints
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "APIOperations.h"
#include "HostSim.h"
#include "params/ElementTag.h"
#include "surface/ConstraintLines.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

// A long line along y = 0 and n short ones across it.
GS::Array<API_Guid> PlaceCrossingLines(int n)
{
    GS::Array<API_Guid> crossing;
    for (int i = 0; i <= n; ++i) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_LineID;
        e.header.layer = 1;
        e.line.begin = i == 0 ? API_Coord{-1.0, 0.0} : API_Coord{i * 0.5, -1.0};
        e.line.end = i == 0 ? API_Coord{n * 0.5 + 1.0, 0.0} : API_Coord{i * 0.5, 1.0};
        HostCreateElement(&e, nullptr);
        ElementTag tag;
        tag.Write(TagKind::ConstraintLine, e);
        if (i > 0) crossing.Push(e.header.guid);
    }
    return crossing;
}

void RemoveCrossing(benchmark::State& state)
{
    const int n = int(state.range(0));
    Int32 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<sim::HostSim>();
        SetImportedFuncAddrs(&host->Table());
        PlaceCrossingLines(n);
        state.ResumeTiming();
        removed = RemoveCrossingConstraints(nullptr);
        state.PauseTiming();
        SetImportedFuncAddrs(nullptr);
        host.reset();
        state.ResumeTiming();
    }
    if (removed != n) state.SkipWithError("not every crossing line was removed");
    state.counters["removed"] = double(removed);
    state.SetComplexityN(n);
}

// The deletion alone, one host call per line.
void DeleteOneCallEach(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<sim::HostSim>();
        SetImportedFuncAddrs(&host->Table());
        const GS::Array<API_Guid> crossing = PlaceCrossingLines(n);
        state.ResumeTiming();
        for (UInt32 i = 0; i < crossing.GetSize(); ++i) {
            GS::Array<API_Guid> one;
            one.Push(crossing[i]);
            HostDeleteElements(one);
        }
        state.PauseTiming();
        SetImportedFuncAddrs(nullptr);
        host.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(RemoveCrossing)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oAuto);
BENCHMARK(DeleteOneCallEach)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oAuto);

BENCHMARK_MAIN();
