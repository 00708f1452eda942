// The SOSI import after parsing, on contour files of 10,000, 100,000 and
// 1,000,000 survey points, to show the growth: interpretation, extents and
// the placement of the terrain survey (a point per vertex, a constraint line
// per edge) in one step, and the same file as "SOSI OBJECT" objects (one
// object a curve).
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_sosiplacement
//   build-bench/bench/lv_bench_sosiplacement
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "APIOperations.h"
#include "APIParams.h"
#include "BenchSite.h"
#include "foundation/LibPartLookup.h"
#include "import/sosi/SosiImport.h"
#include "params/PlacedObjectParams.h"
#include "sosi/SosiGeometry.h"
#include "sosi/SosiPlacement.h"

namespace {

// The kernel's share of the process's time so far, in seconds: mostly the
// zeroing of fresh pages, which a shared machine makes slow at times.
double SystemSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_stime.tv_usec);
}

// Closed level curves of 100 points each round a hill, 1 m apart in height.
std::string ContourFile(int points)
{
    std::string text = ".HODE\n...ENHET 0.01\n";
    const int perCurve = 100;
    const int curves = points / perCurve;
    for (int c = 0; c < curves; ++c) {
        text += ".KURVE " + std::to_string(c + 1) + ":\n..OBJTYPE Terrenglinje\n..NØH\n";
        const double radius = 1000.0 + 200.0 * c;  // hundredths
        for (int k = 0; k < perCurve; ++k) {
            const double angle = 2.0 * 3.14159265358979323846 * k / perCurve;
            text += std::to_string(long(radius * std::sin(angle))) + " " +
                    std::to_string(long(radius * std::cos(angle))) + " " +
                    std::to_string(10000 + 100 * c) + "\n";
        }
    }
    return text + ".SLUTT\n";
}

// "SOSI OBJECT" loaded and made the object tool's default, as its settings
// step leaves it; its index.
Int32 UseSosiObjectPart(sim::HostSim& host)
{
    if (!bench::LoadParts(host, {"SOSI OBJECT"})) return -1;
    Int32 index = -1;
    if (!FindLibPartOrAskFolder(TQ_String("SOSI OBJECT"), &index, false, TQ_String(""), 4))
        return -1;
    API_AddParType** params = nullptr;
    Int32 part = index;
    if (!GetLibPartParams(part, &params, nullptr, nullptr, nullptr)) return -1;
    API_Element defaults{};
    defaults.header.type = API_ObjectID;
    defaults.object.libPartIndex = index;
    API_Element mask;
    std::memset(&mask, 0xFF, sizeof mask);
    API_ElementMemo memo{};
    memo.params = params;
    HostChangeElementDefaults(&defaults, &memo, &mask);
    HostDisposeLibPartParams(&params);
    return index;
}

void Import(benchmark::State& state, Int32 mode)
{
    const std::string bytes = ContourFile(int(state.range(0)));
    Int32 created = 0;
    double interpretSeconds = 0.0;
    double placeSeconds = 0.0;
    double interpretSystem = 0.0;
    double placeSystem = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<bench::Host>();
        {
            SOSIFileCls import;
            import.mode = mode;
            if (mode == SosiMode_Objects) import.objectPartIndex = UseSosiObjectPart(*host);
            import.files.Resize(1, true);
            SurveyBufferSource source(bytes.data(), bytes.size());
            ReadSosiFile(import, import.files[0], source);
            for (Int32 i = 0; i < import.objectTypes.Count(); ++i) {
                import.objectTypes[i].import = 1;
                import.objectTypes[i].line = 1;
            }
            state.ResumeTiming();
            const double systemStart = SystemSeconds();
            const auto start = std::chrono::steady_clock::now();
            InterpretSosiFile(import);
            ComputeSosiExtents(import);
            const auto placing = std::chrono::steady_clock::now();
            const double systemPlacing = SystemSeconds();
            created = PlaceSosiImport(import).createdElements;
            const auto end = std::chrono::steady_clock::now();
            const double systemEnd = SystemSeconds();
            state.PauseTiming();
            interpretSeconds += std::chrono::duration<double>(placing - start).count();
            placeSeconds += std::chrono::duration<double>(end - placing).count();
            interpretSystem += systemPlacing - systemStart;
            placeSystem += systemEnd - systemPlacing;
        }
        host.reset();
        state.ResumeTiming();
    }
    state.counters["points"] = double(state.range(0));
    state.counters["elements"] = double(created);
    // The two steps apart, in milliseconds a run, to see which one grows.
    state.counters["interpret_ms"] = 1000.0 * interpretSeconds / double(state.iterations());
    state.counters["place_ms"] = 1000.0 * placeSeconds / double(state.iterations());
    // Of which the kernel's.
    state.counters["interpret_sys_ms"] = 1000.0 * interpretSystem / double(state.iterations());
    state.counters["place_sys_ms"] = 1000.0 * placeSystem / double(state.iterations());
}

void TerrainSurvey(benchmark::State& state)
{
    Import(state, SosiMode_Terrain);
}

void SosiObjects(benchmark::State& state)
{
    Import(state, SosiMode_Objects);
}

}  // namespace

BENCHMARK(TerrainSurvey)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(SosiObjects)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_MAIN();
