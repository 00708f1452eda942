// The update command on one road laid on terrains of 10,000 and 100,000
// survey points (and more when asked): each round regenerates the road,
// which copies the terrain, measures the edges on the copy's model and
// deletes the copy, so the copy's model is built anew every round and the
// time grows with the terrain.
//
//   lv_bench_road_regeneration [POINTS...] [ROUNDS]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_road_regeneration
//   build-bench/bench/lv_bench_road_regeneration 10000 100000
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSite.h"
#include "SimInterface.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "params/AppData.h"

int main(int argc, char** argv)
{
    int rounds = 3;
    const std::vector<int> sizes = bench::Sizes(argc, argv, &rounds);

    bench::Host host;
    if (!bench::LoadParts(host, {"LV_ROAD"})) return 2;
    gAppData->roadSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%-10s %-6s %10s\n", "points", "round", "ms");
    double previous = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        const API_Element line = bench::ZigZag(0.0);
        bench::ConfirmDialog(host, kRoadSettingsDialogId);
        RoadCls made;
        if (GenerateRoadFromLine(made, line.header, terrain) != 0) {
            std::fprintf(stderr, "the road failed\n");
            return 1;
        }
        // The road's result object: the newest object.
        const API_Element road = bench::NewestObject();
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            const bench::Stopwatch clock;
            RoadCls regenerated;
            regenerated.libPartIndex = road.object.libPartIndex;
            const Int32 result = regenerated.RegenerateObject(road);
            const double ms = clock.Ms();
            if (result != 0) {
                std::fprintf(stderr, "the regeneration failed with %d\n", int(result));
                return 1;
            }
            times.push_back(ms);
            std::printf("%-10d %-6d %10.1f\n", n, r + 1, ms);
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%-10d median %8.1f  growth x%.2f\n", n, median,
                    previous > 0 ? median / previous : 1.0);
        previous = median;
    }
    return 0;
}
