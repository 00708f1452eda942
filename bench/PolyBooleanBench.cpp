// Union, intersection and difference of the polygon pairs of the shared
// performance inputs (star-shaped and rectilinear, 1k, 10k and 100k vertices
// each), by PolyBoolean and, when built with it, by the Clipper library on the
// same outlines. Both sides move the pair to the same local origin; Clipper
// works in integer millimetres, as its peer program does. Each result's area
// is a counter, so the two sides can be compared in the output.
//
// Inputs: LV_PERF_DATA (default /tmp/lvperf/data), files poly_{star,rect}_N.txt.
// Run from a Release build, pinned to one core:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_polyboolean
//   taskset -c 7 build-bench/bench/lv_bench_polyboolean --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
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

struct Pair {
    std::vector<Point> a;
    std::vector<Point> b;
    bool ok = false;
};

std::string DataDir()
{
    const char* dir = std::getenv("LV_PERF_DATA");
    return dir != nullptr ? dir : "/tmp/lvperf/data";
}

// 'A|B <count>' then 'E N' lines; moved to the floored minimum of both.
Pair ReadPair(const std::string& name)
{
    Pair pair;
    std::ifstream in(DataDir() + "/" + name);
    if (!in) return pair;
    std::string line;
    std::vector<Point>* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == 'A' || line[0] == 'B') {
            current = line[0] == 'A' ? &pair.a : &pair.b;
            continue;
        }
        if (current == nullptr) continue;
        Point p{};
        const char* at = line.data();
        const char* end = at + line.size();
        at = std::from_chars(at, end, p.x).ptr;
        while (at < end && *at == ' ') ++at;
        std::from_chars(at, end, p.y);
        current->push_back(p);
    }
    double ox = 1e300, oy = 1e300;
    for (auto* ring : {&pair.a, &pair.b})
        for (const Point& p : *ring) {
            ox = std::min(ox, p.x);
            oy = std::min(oy, p.y);
        }
    ox = std::floor(ox);
    oy = std::floor(oy);
    for (auto* ring : {&pair.a, &pair.b})
        for (Point& p : *ring) p = {p.x - ox, p.y - oy};
    pair.ok = !pair.a.empty() && !pair.b.empty();
    return pair;
}

const Pair& PairOf(const std::string& name)
{
    static std::map<std::string, Pair> pairs;
    auto found = pairs.find(name);
    if (found == pairs.end()) found = pairs.emplace(name, ReadPair(name)).first;
    return found->second;
}

const char* kFiles[] = {"poly_star_1k.txt",  "poly_rect_1k.txt",   "poly_star_10k.txt",
                        "poly_rect_10k.txt", "poly_star_100k.txt", "poly_rect_100k.txt"};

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

double RingArea(const TQ_Poly& ring)
{
    const API_Coord* v = ring.vertices.Data();
    const Int32 n = ring.vertices.Count();
    double area = 0;
    for (Int32 i = 0, j = n - 1; i < n; j = i++) area += v[j].x * v[i].y - v[i].x * v[j].y;
    return std::fabs(area) / 2;
}

// Outer contours count, holes take away.
double ResultArea(const TQ_List<TQ_HPoly>& result, Int64& vertices)
{
    double area = 0;
    vertices = 0;
    for (Int32 r = 0; r < result.Count(); ++r)
        for (Int32 c = 0; c < result[r].Count(); ++c) {
            area += (c == 0 ? 1 : -1) * RingArea(result[r][c]);
            vertices += result[r][c].vertices.Count();
        }
    return area;
}

// kept: the caller keeps one workspace for all its calls; otherwise each call
// takes its working memory afresh, as the plain call does.
void PolyBooleanRun(benchmark::State& state, const std::string& file, int operation, bool kept)
{
    Host();
    const Pair& pair = PairOf(file);
    if (!pair.ok) {
        state.SkipWithError(("missing input " + file).c_str());
        return;
    }
    {
        TQ_HPoly subject;
        TQ_HPoly clip;
        Fill(subject, pair.a);
        Fill(clip, pair.b);
        TQ_List<TQ_HPoly> result;
        PolyBooleanWorkspace workspace;
        for (auto _ : state) {
            if (kept)
                PolyBoolean(subject, operation, clip, result, workspace);
            else
                PolyBoolean(subject, operation, clip, result);
            benchmark::DoNotOptimize(result.Count());
        }
        Int64 vertices = 0;
        state.counters["area_m2"] = ResultArea(result, vertices);
        state.counters["regions"] = double(result.Count());
        state.counters["out_vertices"] = double(vertices);
    }
}

#ifdef LV_BENCH_CLIPPER

ClipperLib::Path ToClipper(const std::vector<Point>& points)
{
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const Point& p : points)
        path.emplace_back(ClipperLib::cInt(std::llround(p.x * 1000)),
                          ClipperLib::cInt(std::llround(p.y * 1000)));
    return path;
}

// As the peer program: a fresh Clipper per call, non-zero fill.
void ClipperRun(benchmark::State& state, const std::string& file, ClipperLib::ClipType operation)
{
    const Pair& pair = PairOf(file);
    if (!pair.ok) {
        state.SkipWithError(("missing input " + file).c_str());
        return;
    }
    const ClipperLib::Path subject = ToClipper(pair.a);
    const ClipperLib::Path clip = ToClipper(pair.b);
    ClipperLib::Paths result;
    for (auto _ : state) {
        result.clear();
        ClipperLib::Clipper clipper;
        clipper.AddPath(subject, ClipperLib::ptSubject, true);
        clipper.AddPath(clip, ClipperLib::ptClip, true);
        clipper.Execute(operation, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(result.size());
    }
    double area = 0;
    size_t vertices = 0;
    for (const ClipperLib::Path& path : result) {
        area += ClipperLib::Area(path);
        vertices += path.size();
    }
    state.counters["area_m2"] = area / 1e6;
    state.counters["rings"] = double(result.size());
    state.counters["out_vertices"] = double(vertices);
}

#endif

struct Operation {
    const char* name;
    int code;
#ifdef LV_BENCH_CLIPPER
    ClipperLib::ClipType clipper;
#endif
};

#ifdef LV_BENCH_CLIPPER
#define LV_OP(name, code, clipper) \
    {                              \
        name, code, clipper        \
    }
#else
#define LV_OP(name, code, clipper) \
    {                              \
        name, code                 \
    }
#endif

const Operation kOperations[] = {
    LV_OP("union", PolyBooleanUnion, ClipperLib::ctUnion),
    LV_OP("intersection", PolyBooleanIntersection, ClipperLib::ctIntersection),
    LV_OP("difference", PolyBooleanDifference, ClipperLib::ctDifference)};

void Register()
{
    for (const char* file : kFiles) {
        std::string input = file;
        input = input.substr(0, input.size() - 4);
        for (const Operation& op : kOperations) {
            const std::string suffix = std::string(op.name) + "/" + input;
            const int code = op.code;
            benchmark::RegisterBenchmark(("ours_kept/" + suffix).c_str(), [file, code](
                                                                              benchmark::State& s) {
                PolyBooleanRun(s, file, code, true);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(
                ("ours_plain/" + suffix).c_str(),
                [file, code](benchmark::State& s) { PolyBooleanRun(s, file, code, false); })
                ->Unit(benchmark::kMillisecond);
#ifdef LV_BENCH_CLIPPER
            const ClipperLib::ClipType type = op.clipper;
            benchmark::RegisterBenchmark(("clipper/" + suffix).c_str(), [file, type](
                                                                            benchmark::State& s) {
                ClipperRun(s, file, type);
            })->Unit(benchmark::kMillisecond);
#endif
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
