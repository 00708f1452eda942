// The removal of crossing constraint lines after a terrain import: n lines
// that each cross the first one, deleted in one host call; n short lines
// scattered over a square, of which about a third cross a line kept before
// them and go; n lines of a survey's contours, end to end in rows, of which
// none crosses another, as after a SOSI or DXF import; and
// for the smaller sizes the first case's lines deleted one call each, as
// before, for growth (at 100,000 that takes hours).
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_crossingconstraints
//   build-bench/bench/lv_bench_crossingconstraints
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "APIOperations.h"
#include "HostSim.h"
#include "params/ElementTag.h"
#include "surface/ConstraintLines.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

API_Guid PlaceLine(API_Coord begin, API_Coord end)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.type = API_LineID;
    e.header.layer = 1;
    e.line.begin = begin;
    e.line.end = end;
    HostCreateElement(&e, nullptr);
    ElementTag tag;
    tag.Write(TagKind::ConstraintLine, e);
    return e.header.guid;
}

// A long line along y = 0 and n short ones across it.
GS::Array<API_Guid> PlaceCrossingLines(int n)
{
    GS::Array<API_Guid> crossing;
    PlaceLine({-1.0, 0.0}, {n * 0.5 + 1.0, 0.0});
    for (int i = 1; i <= n; ++i) crossing.Push(PlaceLine({i * 0.5, -1.0}, {i * 0.5, 1.0}));
    return crossing;
}

// n lines of 1 to 3 m in any direction, on a square of 2 m a line.
void PlaceScatteredLines(int n)
{
    std::mt19937 random(11);
    const double side = std::sqrt(2.0 * n);
    std::uniform_real_distribution<double> at(0.0, side), length(1.0, 3.0), turn(0.0, 6.283185);
    for (int i = 0; i < n; ++i) {
        const API_Coord begin{at(random), at(random)};
        const double l = length(random), a = turn(random);
        PlaceLine(begin, {begin.x + l * std::cos(a), begin.y + l * std::sin(a)});
    }
}

// n lines of 2 m end to end in wavy rows 3 m apart, a square of them.
void PlaceContourLines(int n)
{
    const int perRow = std::max(1, int(std::sqrt(n * 1.5)));
    for (int i = 0; i < n; ++i) {
        const int row = i / perRow, at = i % perRow;
        const auto y = [row](int k) { return 3.0 * row + 0.8 * std::sin(0.7 * k + row); };
        PlaceLine({2.0 * at, y(at)}, {2.0 * (at + 1), y(at + 1)});
    }
}

template <typename Place>
Int32 TimeRemoval(benchmark::State& state, Place place)
{
    Int32 removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<sim::HostSim>();
        SetImportedFuncAddrs(&host->Table());
        place();
        state.ResumeTiming();
        removed = RemoveCrossingConstraints(nullptr);
        state.PauseTiming();
        SetImportedFuncAddrs(nullptr);
        host.reset();
        state.ResumeTiming();
    }
    state.counters["removed"] = double(removed);
    state.SetComplexityN(state.range(0));
    return removed;
}

void RemoveCrossing(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (TimeRemoval(state, [n] { PlaceCrossingLines(n); }) != n)
        state.SkipWithError("not every crossing line was removed");
}

void RemoveScattered(benchmark::State& state)
{
    const int n = int(state.range(0));
    TimeRemoval(state, [n] { PlaceScatteredLines(n); });
}

void RemoveNoneOfContours(benchmark::State& state)
{
    const int n = int(state.range(0));
    if (TimeRemoval(state, [n] { PlaceContourLines(n); }) != 0)
        state.SkipWithError("a contour line was removed");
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
BENCHMARK(RemoveScattered)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oAuto);
BENCHMARK(RemoveNoneOfContours)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Complexity(benchmark::oAuto);
BENCHMARK(DeleteOneCallEach)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity(benchmark::oAuto);

BENCHMARK_MAIN();
