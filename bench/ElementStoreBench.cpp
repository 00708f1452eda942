// The host's element store at 10,000, 100,000 and 1,000,000 elements: making
// them, then the lookups an add-on makes on each (the record, the filter and
// the user data), in creation order as the add-on walks them, over every
// other element, and in random order. Every row should grow as n.
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_elementstore
//   build-bench/bench/lv_bench_elementstore
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "ElementDatabase.h"
#include "HostSim.h"

namespace {

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(10000)->Arg(100000)->Arg(1000000);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

// A host with n survey points, each with a few bytes of user data.
class Site {
public:
    explicit Site(size_t n) : host(std::make_unique<sim::HostSim>()) { Add(n); }
    // n survey points more.
    void Add(size_t n)
    {
        sim::ElementDatabase& db = host->Elements();
        char bytes[24] = "survey point tag";
        GSHandle data = host->Mem().AllocateHandle(sizeof bytes, ALLOCATE_CLEAR);
        std::memcpy(*data, bytes, sizeof bytes);
        API_ElementUserData user{};
        user.dataVersion = 1;
        user.dataHdl = data;
        guids.reserve(guids.size() + n);
        for (size_t i = 0; i < n; ++i) {
            API_Element element{};
            element.header.type = API_HotspotID;
            element.header.layer = 1;
            element.hotspot.position = {double(i % 1000), double(i / 1000)};
            db.CreateElement(&element, nullptr);
            db.SetUserData(&element.header, &user);
            guids.push_back(element.header.guid);
        }
        host->Mem().KillHandle(data);
    }
    sim::HostSim& Sim() { return *host; }
    std::vector<API_Guid> guids;

private:
    std::unique_ptr<sim::HostSim> host;
};

// What an add-on asks of one element; a sum, so that nothing is left out.
double Visit(sim::HostSim& host, const API_Guid& guid)
{
    sim::ElementDatabase& db = host.Elements();
    API_Element element{};
    element.header.guid = guid;
    db.GetElement(&element);
    double sum = element.hotspot.position.x;
    sum += db.FilterElement(&guid, API_Filter_OnVisibleLayer) ? 1 : 0;
    API_ElementUserData user{};
    db.GetUserData(&element.header, &user);
    if (user.dataHdl != nullptr) {
        sum += double((*user.dataHdl)[0]);
        host.Mem().KillHandle(user.dataHdl);
    }
    return sum;
}

void ElementCreation(benchmark::State& state)
{
    for (auto _ : state) {
        Site site(size_t(state.range(0)));
        benchmark::DoNotOptimize(site.guids.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ElementCreation)->Apply(Sizes);

// The same n points made after n others in the same host: a step costs what
// it makes, whatever the store held before it.
void ElementCreationAfterAnother(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto site = std::make_unique<Site>(n);
        state.ResumeTiming();
        site->Add(n);
        benchmark::DoNotOptimize(site->guids.data());
        state.PauseTiming();
        site.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(ElementCreationAfterAnother)->Apply(Sizes);

void LookupsInCreationOrder(benchmark::State& state)
{
    Site site(size_t(state.range(0)));
    for (auto _ : state) {
        GS::Array<API_Guid> listed;
        site.Sim().Elements().GetElementList(API_HotspotID, &listed);
        double sum = 0;
        for (const API_Guid& guid : listed) sum += Visit(site.Sim(), guid);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LookupsInCreationOrder)->Apply(Sizes);

// A survey's points with a line after each, the first point looked at just
// before the points are listed (as a reader of one element, then of all,
// does): the walk through the list must go on from that first point.
void EveryOtherListedAfterItsFirst(benchmark::State& state)
{
    Site site(0);
    sim::ElementDatabase& db = site.Sim().Elements();
    for (Int32 i = 0; i < Int32(state.range(0)); ++i)
        for (const Int32 type : {API_HotspotID, API_LineID}) {
            API_Element element{};
            element.header.type = type;
            element.header.layer = 1;
            element.line.end = {1.0, double(i)};
            db.CreateElement(&element, nullptr);
            if (type == API_HotspotID) site.guids.push_back(element.header.guid);
        }
    for (auto _ : state) {
        double sum = Visit(site.Sim(), site.guids.front());
        GS::Array<API_Guid> listed;
        db.GetElementList(API_HotspotID, &listed);
        for (const API_Guid& guid : listed) sum += Visit(site.Sim(), guid);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EveryOtherListedAfterItsFirst)->Apply(Sizes);

void LookupsInRandomOrder(benchmark::State& state)
{
    Site site(size_t(state.range(0)));
    std::vector<API_Guid> shuffled = site.guids;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937_64(5));
    for (auto _ : state) {
        double sum = 0;
        for (const API_Guid& guid : shuffled) sum += Visit(site.Sim(), guid);
        benchmark::DoNotOptimize(sum);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(LookupsInRandomOrder)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
