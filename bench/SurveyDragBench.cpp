// One drag of a survey point in a project holding n constraint lines: the
// whole notification batch the host sends for it (the points' hooks, the
// constraint end check and the crossing clean-up of the lines it moved),
// which should cost the same at any n.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_surveydrag
//   build-bench/bench/lv_bench_surveydrag
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "APIOperations.h"
#include "HostSim.h"
#include "SimNotify.h"
#include "params/ElementTag.h"
#include "shell/ElementEvents.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

API_Element Create(const API_Element& record, TagKind kind)
{
    API_Element element = record;
    HostCreateElement(&element, nullptr);
    ElementTag tag;
    tag.Write(kind, element);
    HostAttachElementObserver(element.header.guid, 0);
    return element;
}

// Rows of 100 points, each row's neighbours joined by a line: n lines that
// never cross.
API_Guid BuildProject(int lines, std::vector<API_Guid>* points = nullptr)
{
    const int perRow = 100;
    const int rows = (lines + perRow - 2) / (perRow - 1);
    API_Guid dragged{};
    int made = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < perRow; ++c) {
            API_Element point;
            std::memset(&point, 0, sizeof point);
            point.header.type = API_HotspotID;
            point.header.layer = 1;
            point.hotspot.position = {double(c), double(r) * 2.0};
            const API_Element created = Create(point, TagKind::TerrainPoint);
            if (points != nullptr) points->push_back(created.header.guid);
            if (r == rows / 2 && c == perRow / 2) dragged = created.header.guid;
            if (c == 0 || made >= lines) continue;
            API_Element line;
            std::memset(&line, 0, sizeof line);
            line.header.type = API_LineID;
            line.header.layer = 1;
            line.line.begin = {double(c - 1), double(r) * 2.0};
            line.line.end = {double(c), double(r) * 2.0};
            Create(line, TagKind::ConstraintLine);
            ++made;
        }
    }
    return dragged;
}

void DragOneSurveyPoint(benchmark::State& state)
{
    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
    HostInstallElementObserver(ElementEventHandler);
    const API_Guid dragged = BuildProject(int(state.range(0)));
    double dy = 0.5;
    for (auto _ : state) {
        host->Notify().Edit({dragged}, sim::Notifications::Drag(0.0, dy));
        dy = -dy;
    }
    state.counters["lines"] = double(state.range(0));
    SetImportedFuncAddrs(nullptr);
}

// The whole survey moved at once: a drag of every point and its lines
// costs what it moves, not the points times the lines.
void DragEverySurveyPoint(benchmark::State& state)
{
    auto host = std::make_unique<sim::HostSim>();
    SetImportedFuncAddrs(&host->Table());
    HostCatchNewElements(API_ZombieElemID, ElementEventHandler);
    HostInstallElementObserver(ElementEventHandler);
    std::vector<API_Guid> points;
    BuildProject(int(state.range(0)), &points);
    double dy = 0.5;
    for (auto _ : state) {
        host->Notify().Edit(points, sim::Notifications::Drag(0.0, dy));
        dy = -dy;
    }
    state.counters["lines"] = double(state.range(0));
    SetImportedFuncAddrs(nullptr);
}

}  // namespace

BENCHMARK(DragEverySurveyPoint)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(DragOneSurveyPoint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
