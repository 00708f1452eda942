// The growth of the paths that once grew a host list one element at a time or
// scanned a whole list per item: each at 10, 100 and 1000 times a small size,
// with the fitted order of growth. Every row should fit n or n log n.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_scaling
//   build-bench/bench/lv_bench_scaling
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "HostSim.h"
#include "dialogs/import/TextImportPreview.h"
#include "foundation/CoordinateBound.h"
#include "foundation/TQ_List.h"
#include "import/dxf/DxfImport.h"
#include "import/shapefile/ShapeData.h"
#include "import/shapefile/ShapeTerrain.h"
#include "import/shapefile/ShapefileImport.h"
#include "import/text/TextFormatGuess.h"
#include "import/text/TextPointImport.h"
#include "params/ElementTag.h"
#include "surface/OutlineCorridor.h"
#include "surface/TerrainOutline.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

// One simulated host per benchmark, its journal off as in a user's run.
class Host {
public:
    Host() : host(std::make_unique<sim::HostSim>()) { SetImportedFuncAddrs(&host->Table()); }
    ~Host() { SetImportedFuncAddrs(nullptr); }
    sim::HostSim& Sim() { return *host; }

private:
    std::unique_ptr<sim::HostSim> host;
};

void Sizes(benchmark::internal::Benchmark* b, int base)
{
    b->Arg(base * 10)->Arg(base * 100)->Arg(base * 1000);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
}

// n appends of one value each to a list in host memory: on purpose, since
// this measures the list's own growth for callers that cannot know the count.
void ListAppends(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    size_t moves = 0;
    for (auto _ : state) {
        const size_t before = host.Sim().Mem().Reallocations();
        TQ_List<double> values;
        for (Int32 i = 0; i < n; ++i) values.Insert(double(i), -1);
        benchmark::DoNotOptimize(values.Data());
        moves = host.Sim().Mem().Reallocations() - before;
    }
    state.counters["reallocations"] = double(moves);
    state.SetComplexityN(n);
}

// n PointZ records to shapes, then the near-point removal, as the shapefile
// import as terrain does them.
void ShapePointRecords(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(0.0, 3000.0);
    for (auto _ : state) {
        state.PauseTiming();
        auto data = std::make_unique<ShpImportData>();
        data->shpFile.pointZList.Resize(n, false);
        for (Int32 i = 0; i < n; ++i)
            data->shpFile.pointZList[i] = GISPointZ{at(random), at(random), 100.0, 0.0, i};
        data->options.minDistance = 1.0;
        state.ResumeTiming();
        ConvertShapeRecords(*data, true);
        RemoveNearPoints(*data);
        benchmark::DoNotOptimize(data->entities.Count());
    }
    state.SetComplexityN(n);
}

// The outline's rectangle search over n survey points of a grid: every
// survey point of the story read, those in the rectangle gathered.
void SurveyPointsInRectangle(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    const Int32 side = Int32(std::ceil(std::sqrt(double(n))));
    for (Int32 i = 0; i < n; ++i) {
        API_Element point;
        std::memset(&point, 0, sizeof point);
        point.header.type = API_HotspotID;
        point.header.layer = 1;
        point.hotspot.position = {double(i % side), double(i / side)};
        HostCreateElement(&point, nullptr);
        ElementTag tag;
        tag.Write(TagKind::TerrainPoint, point);
    }
    const double half = side * 0.75;
    for (auto _ : state) {
        std::vector<API_Coord> found;
        ProgressWindow progress(1);
        ForEachSurveyPointOnStory(progress, [&](const API_Coord& p) {
            if (p.x <= half && p.y <= half) found.push_back(p);
        });
        benchmark::DoNotOptimize(found.size());
    }
    state.SetComplexityN(n);
}

// n survey points in the corridor round a square guide, chained into the
// outline's vertices edge by edge: each edge takes its points out of the
// candidates, which once moved the rest of the list for every point taken.
void SashChaining(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    OutlineToolData tool;
    const std::vector<API_Coord> guide{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};
    tool.guide.Append(guide.data(), Int32(guide.size()));
    tool.corridorHalfWidth = 50.0;
    std::mt19937 random(1);
    std::uniform_real_distribution<double> along(0.0, 1000.0), across(-45.0, 45.0);
    std::vector<API_Coord> points;
    for (Int32 i = 0; i < n; ++i) {
        const double t = along(random), d = across(random);
        switch (i % 4) {
            case 0:
                points.push_back({d, t});
                break;
            case 1:
                points.push_back({t, 1000.0 + d});
                break;
            case 2:
                points.push_back({1000.0 + d, t});
                break;
            default:
                points.push_back({t, d});
                break;
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        tool.vertices.Clear();
        BuildCorridorSide(tool, CorridorSide::Right);
        BuildCorridorSide(tool, CorridorSide::Left);
        tool.candidates.Clear();
        tool.candidates.Append(points.data(), Int32(points.size()));
        state.ResumeTiming();
        ChainSashPoints(tool);
        benchmark::DoNotOptimize(tool.vertices.Count());
    }
    state.SetComplexityN(n);
}

// One line of n values split at its tabs, as the text import's format
// guess and previews and the grid dialog's preview do.
void SplitLine(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::string text;
    for (Int32 i = 0; i < n; ++i) text += (i > 0 ? "\t" : "") + std::to_string(100.0 + i * 0.25);
    const TQ_String line(text.c_str());
    for (auto _ : state) {
        TQ_List<TQ_String> fields;
        SplitLineAt(line, '\t', fields);
        benchmark::DoNotOptimize(fields.Count());
    }
    state.SetComplexityN(n);
}

// The previews' work on one line of n values apart by spaces: the marked
// text, the runs of spaces made tabs, and the split.
void SpacedLinePreview(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::string text;
    for (Int32 i = 0; i < n; ++i) text += (i > 0 ? "   " : "") + std::to_string(100.0 + i * 0.25);
    TQ_List<TQ_String> lines;
    const TQ_String whole(text.c_str());
    lines.Append(&whole, 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildMarkedPreviewText(lines).Length());
        TQ_String line = lines[0];
        CollapseSpaceRunsToTab(3, 2, line);
        TQ_List<TQ_String> fields;
        SplitLineAt(line, '\t', fields);
        if (fields.Count() != n) state.SkipWithError("fields lost");
    }
    state.SetComplexityN(n);
}

// The DXF layer pass over n entities on n layers, each name met twice in
// another case.
void DxfLayers(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    for (Int32 round = 0; round < 2; ++round)
        for (Int32 i = 0; i < n; ++i)
            text += "  0\nPOINT\n  8\n" + std::string(round == 0 ? "Layer" : "LAYER") +
                    std::to_string(i) + "\n 10\n" + std::to_string(i) + "\n 20\n0\n 30\n0\n";
    text += "  0\nENDSEC\n  0\nEOF\n";
    for (auto _ : state) {
        DXFFileCls reader;
        reader.SetBytes(text.data(), text.size());
        reader.FindSection("ENTITIES");
        reader.CollectLayers();
        if (reader.layers.Count() != n) state.SkipWithError("layers lost");
    }
    state.SetComplexityN(n);
}

// The duplicate filter over n points spread to the coordinate bound with the
// smallest distance that filters, where its cells were once crowded.
void NearFilterAtBound(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> at(-kLargestSurveyCoordinate, kLargestSurveyCoordinate);
    for (auto _ : state) {
        state.PauseTiming();
        TextFileCls reader;
        reader.filterDistance = 1e-6;
        MakeBuckets(reader, n);
        for (Int32 i = 0; i < n; ++i) {
            TextFilePoint point;
            point.x = at(random);
            point.y = at(random);
            StoreBucketPoint(reader.buckets[i / kBucketRows], point, i % kBucketRows);
        }
        state.ResumeTiming();
        FilterNearTextPoints(reader);
        benchmark::DoNotOptimize(reader.points.Count());
    }
    state.SetComplexityN(n);
}

// The shapefile crossing filter on n short contour segments after one long
// oblique segment across the whole area.
void CrossingFilterWithALongSegment(benchmark::State& state)
{
    Host host;
    const Int32 n = Int32(state.range(0));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> at(0.0, 3000.0);
    std::uniform_real_distribution<double> step(-3.0, 3.0);
    std::vector<ShapeSegment> segments = {{0.0, 0.0, 3000.0, 2900.0}};
    for (Int32 i = 0; i < n; ++i) {
        const double x = at(random), y = at(random);
        segments.push_back({x, y, x + step(random), y + step(random)});
    }
    for (auto _ : state) benchmark::DoNotOptimize(SegmentsToKeep(segments));
    state.SetComplexityN(n);
}

}  // namespace

BENCHMARK(ListAppends)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 1000); });
BENCHMARK(SurveyPointsInRectangle)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 115); });
BENCHMARK(SashChaining)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 100); });
BENCHMARK(ShapePointRecords)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 100); });
BENCHMARK(SplitLine)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 60); });
BENCHMARK(SpacedLinePreview)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 60); });
BENCHMARK(DxfLayers)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 30); });
BENCHMARK(NearFilterAtBound)->Apply([](benchmark::internal::Benchmark* b) { Sizes(b, 200); });
BENCHMARK(CrossingFilterWithALongSegment)->Apply([](benchmark::internal::Benchmark* b) {
    Sizes(b, 100);
});
BENCHMARK_MAIN();
