// Drawn contour lines to segments: the conversion of a selection of
// polylines (memo reads, chords, the crossing test against every kept
// segment) and the chaining of the segments into runs, for n segments. The
// pairwise crossing scan runs beside, at the smaller sizes, for growth.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_selectionsegments
//   build-bench/bench/lv_bench_selectionsegments
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "APIOperations.h"
#include "HostSim.h"
#include "foundation/Tolerances.h"
#include "terrain/CurveUtils.h"
#include "terrain/SelectionSegments.h"

// Times turning drawn contour lines into segments, filtering out crossing ones and chaining the
// rest, on generated wavy lines. One vertex formula feeds both the polylines placed in a simulated
// host and the plain segment vectors, so the benchmarks work on the same geometry. Benchmarks that
// need the host create their own, install its function table before building input and clear the
// table at the end. The pairwise scan does without a host and gives the quadratic growth to
// compare with.
extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

constexpr int PerLine = 1000;  // vertices of each drawn contour line

// Wavy contour lines one above the other, PerLine - 1 segments each.
API_Coord At(int line, int i)
{
    return {i * 0.5, line * 3.0 + std::sin(i * 0.1 + line)};
}

// Gives exactly n segments, cutting the last line short: 10000 takes ten full lines of 999 and 10
// segments of an eleventh.
std::vector<TQ_Segment2D> ContourSegments(int n)
{
    std::vector<TQ_Segment2D> out;
    for (int line = 0; int(out.size()) < n; ++line)
        for (int i = 0; i + 1 < PerLine && int(out.size()) < n; ++i) {
            const API_Coord a = At(line, i), b = At(line, i + 1);
            out.push_back({a.x, a.y, b.x, b.y});
        }
    return out;
}

// Places whole polylines only, so the segment count is rounded up to a multiple of 999: for n =
// 10000 it draws 11 lines with 10989 segments.
void SelectPolylines(int n)
{
    GS::Array<API_Neig> neigs;
    for (int line = 0; line * (PerLine - 1) < n; ++line) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.type = API_PolyLineID;
        e.header.layer = 1;
        e.polyLine.poly = {PerLine, 1, 0};
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // Coordinates in a memo count from 1, hence one entry more than the vertices; entry 0
        // stays zeroed.
        memo.coords = reinterpret_cast<API_Coord**>(
            BMAllocateHandle(GSSize((PerLine + 1) * sizeof(API_Coord)), ALLOCATE_CLEAR, 0));
        for (int i = 0; i < PerLine; ++i) (*memo.coords)[i + 1] = At(line, i);
        memo.contourEnds = reinterpret_cast<Int32**>(
            BMAllocateHandle(GSSize(2 * sizeof(Int32)), ALLOCATE_CLEAR, 0));
        (*memo.contourEnds)[1] = PerLine;
        HostCreateElement(&e, &memo);
        HostDisposeElementMemo(&memo);
        API_Neig neig{};
        // The guid is read after the creation, as the element was zeroed before it.
        neig.guid = e.header.guid;
        neigs.Push(neig);
    }
    HostSelectElements(neigs, false);
}

void ConvertSelection(benchmark::State& state)
{
    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    SelectPolylines(int(state.range(0)));
    CurveDivision division{true, 1.0, 36};
    Int32 count = 0;
    for (auto _ : state) {
        TQ_List<TQ_Segment2D> segments;
        TQ_List<API_Elem_Head> sources;
        ConvertSelectionToPolylines(true, false, division, nullptr, segments, sources);
        count = segments.Count();
    }
    // Reports the real number of segments, which differs from the benchmark's argument because
    // whole lines are drawn.
    state.counters["segments"] = double(count);
    // Cleared while the host still exists, so that no pointer to its table outlives it.
    SetImportedFuncAddrs(nullptr);
}

void CrossingFilter(benchmark::State& state)
{
    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    const std::vector<TQ_Segment2D> candidates = ContourSegments(int(state.range(0)));
    for (auto _ : state) {
        // A new list each pass; otherwise candidates would be tested against the segments kept by
        // the pass before.
        TQ_List<TQ_Segment2D> kept;
        AppendUncrossedSegments(candidates, kept);
        benchmark::DoNotOptimize(kept.Count());
    }
    SetImportedFuncAddrs(nullptr);
}

// Every candidate against every kept segment, as without the grid.
bool SharesEnd(const TQ_Segment2D& a, const TQ_Segment2D& b)
{
    auto near = [](double x0, double y0, double x1, double y1) {
        return std::fabs(x0 - x1) < kCoincide && std::fabs(y0 - y1) < kCoincide;
    };
    return near(a.x0, a.y0, b.x0, b.y0) || near(a.x0, a.y0, b.x1, b.y1) ||
           near(a.x1, a.y1, b.x0, b.y0) || near(a.x1, a.y1, b.x1, b.y1);
}

// As these lines never cross, the inner loop finds no early exit and each candidate meets all
// those before it: n(n - 1)/2 pairs, 3,123,750 for n = 2500.
void CrossingFilterPairwise(benchmark::State& state)
{
    const std::vector<TQ_Segment2D> candidates = ContourSegments(int(state.range(0)));
    for (auto _ : state) {
        std::vector<TQ_Segment2D> kept;
        for (const TQ_Segment2D& s : candidates) {
            bool crosses = false;
            API_Coord at;
            for (const TQ_Segment2D& k : kept)
                if (!SharesEnd(s, k) && SegmentIntersection(s, k, at)) {
                    crosses = true;
                    break;
                }
            if (!crosses) kept.push_back(s);
        }
        benchmark::DoNotOptimize(kept.size());
    }
}

void Chain(benchmark::State& state)
{
    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    std::vector<TQ_Segment2D> input = ContourSegments(int(state.range(0)));
    std::mt19937 random(1);
    // Shuffling takes away the ready order along the lines, so the chaining has to find each
    // neighbour; the fixed seed repeats the same order in every run.
    std::shuffle(input.begin(), input.end(), random);
    // Turns every third segment round, swapping both coordinates so that its place stays the same
    // and only its direction changes.
    for (size_t i = 0; i < input.size(); i += 3) {
        std::swap(input[i].x0, input[i].x1);
        std::swap(input[i].y0, input[i].y1);
    }
    TQ_List<TQ_Segment2D> list;
    list.Resize(Int32(input.size()), false);
    for (auto _ : state) {
        state.PauseTiming();
        // Refilled outside the timing, so each pass starts from the same shuffled segments and not
        // from the list the last pass worked on.
        for (size_t i = 0; i < input.size(); ++i) list[Int32(i)] = input[i];
        state.ResumeTiming();
        ChainSegments(list);
    }
    SetImportedFuncAddrs(nullptr);
}

}  // namespace

BENCHMARK(ConvertSelection)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CrossingFilter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Four times the segments means about sixteen times the pairs; 10000 is also a size of
// CrossingFilter, for a direct comparison.
BENCHMARK(CrossingFilterPairwise)->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Chain)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
