// Union, intersection and difference of two overlapping outlines of n
// vertices each, by PolyBoolean and, when built with it, by the Clipper
// library on the same outlines (scaled to its integer coordinates). Both
// build regions with their holes and use the even-odd rule.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_polyboolean
//   build-bench/bench/lv_bench_polyboolean
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "HostSim.h"
#include "foundation/PolyBoolean.h"

#ifdef LV_BENCH_CLIPPER
#include <polyclipping/clipper.hpp>
#endif

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

struct Point {
    double x;
    double y;
};

// A digitised outline: a lobed closed curve with small random noise of about
// the vertex spacing, as traced boundaries have. The two outlines overlap by
// about half and cross each other at a few dozen places.
std::vector<Point> Outline(int n, double cx, double cy, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    const double radius = 1000.0;
    const double phase = unit(random) * std::numbers::pi;
    const double noise = 0.5 * 2 * std::numbers::pi * radius / n;
    std::vector<Point> points;
    points.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        const double r =
            radius * (1.0 + 0.1 * std::sin(5 * a + phase) + 0.04 * std::sin(17 * a + 2 * phase)) +
            noise * unit(random);
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return points;
}

struct Inputs {
    std::vector<Point> subject;
    std::vector<Point> clip;
};

const Inputs& InputsOf(int n)
{
    static Inputs small{Outline(1000, 0, 0, 1), Outline(1000, 900, 300, 2)};
    static Inputs large{Outline(100000, 0, 0, 1), Outline(100000, 900, 300, 2)};
    return n == 1000 ? small : large;
}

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

void Fill(TQ_HPoly& shape, const std::vector<Point>& points)
{
    TQ_List<API_Coord> coords;
    coords.Resize(Int32(points.size()), false);
    for (size_t i = 0; i < points.size(); ++i) coords[Int32(i)] = {points[i].x, points[i].y};
    TQ_Poly polygon;
    polygon.SetFromCoords(coords, true);
    shape.Insert(polygon, -1);
}

void PolyBooleanRun(benchmark::State& state, int operation)
{
    Host();
    const Inputs& inputs = InputsOf(int(state.range(0)));
    {
        TQ_HPoly subject;
        TQ_HPoly clip;
        Fill(subject, inputs.subject);
        Fill(clip, inputs.clip);
        TQ_List<TQ_HPoly> result;
        Int64 vertices = 0;
        for (auto _ : state) {
            PolyBoolean(subject, operation, clip, result);
            benchmark::DoNotOptimize(result.Count());
        }
        for (Int32 r = 0; r < result.Count(); ++r) {
            for (Int32 c = 0; c < result[r].Count(); ++c) vertices += result[r][c].vertices.Count();
        }
        state.counters["regions"] = double(result.Count());
        state.counters["out_vertices"] = double(vertices);
    }
}

void BM_PolyBoolean_Union(benchmark::State& state)
{
    PolyBooleanRun(state, PolyBooleanUnion);
}
void BM_PolyBoolean_Intersection(benchmark::State& state)
{
    PolyBooleanRun(state, PolyBooleanIntersection);
}
void BM_PolyBoolean_Difference(benchmark::State& state)
{
    PolyBooleanRun(state, PolyBooleanDifference);
}

BENCHMARK(BM_PolyBoolean_Union)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyBoolean_Intersection)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolyBoolean_Difference)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

#ifdef LV_BENCH_CLIPPER

// Micrometre steps keep the outlines' precision in Clipper's integers.
ClipperLib::Path ToClipper(const std::vector<Point>& points)
{
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const Point& p : points)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * 1e6)),
                          ClipperLib::cInt(std::llround(p.y * 1e6)));
    return path;
}

void ClipperRun(benchmark::State& state, ClipperLib::ClipType operation)
{
    const Inputs& inputs = InputsOf(int(state.range(0)));
    const ClipperLib::Path subject = ToClipper(inputs.subject);
    const ClipperLib::Path clip = ToClipper(inputs.clip);
    ClipperLib::PolyTree result;
    for (auto _ : state) {
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(clip, ClipperLib::ptClip, true);
        clipper.Execute(operation, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
        benchmark::DoNotOptimize(result.Total());
    }
    Int64 vertices = 0;
    for (ClipperLib::PolyNode* node = result.GetFirst(); node != nullptr; node = node->GetNext())
        vertices += Int64(node->Contour.size());
    state.counters["regions"] = double(result.ChildCount());
    state.counters["out_vertices"] = double(vertices);
}

void BM_Clipper_Union(benchmark::State& state)
{
    ClipperRun(state, ClipperLib::ctUnion);
}
void BM_Clipper_Intersection(benchmark::State& state)
{
    ClipperRun(state, ClipperLib::ctIntersection);
}
void BM_Clipper_Difference(benchmark::State& state)
{
    ClipperRun(state, ClipperLib::ctDifference);
}

BENCHMARK(BM_Clipper_Union)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clipper_Intersection)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Clipper_Difference)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

#endif

}  // namespace

// The simulated host hands out memory straight from malloc. Left to itself,
// glibc gives the top of the heap back to the system after each call and
// takes it again in the next, and the page faults of that would outweigh the
// clipping of small outlines for both libraries alike.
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
