// Terrain creation from n survey points, a 100-vertex outline and 1,000
// constraint lines, in two parts: the add-on's own work (survey points and
// constraint lines matched to the outline, constraint ends snapped, the mesh
// element built and created) and the substitute host's triangulation of the
// new mesh when its 3D model is first asked for.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_terraincreation
//   build-bench/bench/lv_bench_terraincreation
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include "API3D.h"
#include "APIOperations.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "params/ElementTag.h"
#include "surface/TerrainMesh.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

constexpr int kOutlineVertices = 100;
constexpr int kConstraintLines = 1000;

void Create(API_Element& element, TagKind kind, double value)
{
    HostCreateElement(&element, nullptr);
    ElementTag tag;
    tag.value = value;
    tag.Write(kind, element);
}

void SurveyPoint(double x, double y, double z)
{
    API_Element point;
    std::memset(&point, 0, sizeof point);
    point.header.type = API_HotspotID;
    point.header.layer = 1;
    point.hotspot.position = {x, y};
    Create(point, TagKind::TerrainPoint, z);
}

double Height(double x, double y)
{
    return 50.0 + 10.0 * std::sin(x / 97.0) + 8.0 * std::cos(y / 61.0);
}

// A star of 100 corners between radii 1000 and 800 m, each corner on a
// survey point; the rest of the n points at random inside its box (those
// outside the star are passed over), among them the ends of 1,000 short
// constraint lines on a grid well inside.
TQ_List<API_Coord3D> BuildProject(int points)
{
    TQ_List<API_Coord3D> outline;
    for (int i = 0; i < kOutlineVertices; ++i) {
        const double angle = -2.0 * M_PI * i / kOutlineVertices;
        const double radius = i % 2 == 0 ? 1000.0 : 800.0;
        const double x = radius * std::cos(angle), y = radius * std::sin(angle);
        SurveyPoint(x, y, Height(x, y));
        outline.Insert(API_Coord3D{x, y, 0.0}, -1);
    }
    outline.Insert(API_Coord3D(outline[0]), -1);
    for (int i = 0; i < kConstraintLines; ++i) {
        const double x = -480.0 + 30.0 * (i % 32), y = -480.0 + 30.0 * (i / 32);
        SurveyPoint(x, y, Height(x, y));
        SurveyPoint(x + 10.0, y + 5.0, Height(x + 10.0, y + 5.0));
        API_Element line;
        std::memset(&line, 0, sizeof line);
        line.header.type = API_LineID;
        line.header.layer = 1;
        line.line.begin = {x, y};
        line.line.end = {x + 10.0, y + 5.0};
        Create(line, TagKind::ConstraintLine, 0.0);
    }
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    for (int i = kOutlineVertices + 2 * kConstraintLines; i < points; ++i) {
        const double x = coordinate(random), y = coordinate(random);
        SurveyPoint(x, y, Height(x, y));
    }
    return outline;
}

struct Project {
    explicit Project(int points) : host(std::make_unique<sim::HostSim>())
    {
        SetImportedFuncAddrs(&host->Table());
        outline = BuildProject(points);
    }
    ~Project() { SetImportedFuncAddrs(nullptr); }

    // The add-on's part of one creation; the mesh is left in the project.
    // steps, when given, receives the seconds of its four steps.
    API_Element Build(TerrainSettings& settings, double* steps = nullptr)
    {
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        const auto lap = [&](int step) {
            const Clock::time_point now = Clock::now();
            if (steps != nullptr) steps[step] += std::chrono::duration<double>(now - last).count();
            last = now;
        };
        settings.outlineVertices = outline;
        MatchOutlineWithSurveyPoints(settings, nullptr);
        lap(0);
        CollectConstraintSegments(settings);
        lap(1);
        SnapConstraintSegments(settings);
        lap(2);
        API_Element mesh;
        API_ElementMemo memo;
        CreateTerrainMeshElement(settings, mesh, memo);
        lap(3);
        return mesh;
    }

    void Delete(const API_Element& mesh)
    {
        GS::Array<API_Guid> one;
        one.Push(mesh.header.guid);
        HostDeleteElements(one);
        host->UI().ClearAlerts();
    }

    std::unique_ptr<sim::HostSim> host;
    TQ_List<API_Coord3D> outline;
};

void AddOnWork(benchmark::State& state)
{
    Project project(int(state.range(0)));
    Int64 levels = 0;
    double steps[4] = {};
    for (auto _ : state) {
        TerrainSettings settings;
        const API_Element mesh = project.Build(settings, steps);
        levels = mesh.mesh.levelCoordCount;
        state.PauseTiming();
        project.Delete(mesh);
        state.ResumeTiming();
    }
    state.counters["points"] = double(state.range(0));
    state.counters["levelCoords"] = double(levels);
    // Milliseconds per creation of each step: the survey points matched to
    // the outline, the constraint lines collected, their ends snapped, the
    // mesh built and created.
    const char* names[4] = {"pointsMs", "linesMs", "snapMs", "meshMs"};
    for (int i = 0; i < 4; ++i)
        state.counters[names[i]] = 1000.0 * steps[i] / double(state.iterations());
}

void Triangulation(benchmark::State& state)
{
    Project project(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        TerrainSettings settings;
        const API_Element mesh = project.Build(settings);
        state.ResumeTiming();
        API_ElemInfo3D info{};
        if (HostGetElement3DInfo(mesh.header, &info) != NoError || info.firstBody < 1) {
            state.SkipWithError("the mesh has no model");
            break;
        }
        benchmark::DoNotOptimize(info);
        state.PauseTiming();
        project.Delete(mesh);
        state.ResumeTiming();
    }
    state.counters["points"] = double(state.range(0));
}

}  // namespace

BENCHMARK(AddOnWork)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Triangulation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
