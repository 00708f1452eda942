// A road along a line of ten legs laid on terrains of 10,000 and 100,000
// survey points (and more when asked): the whole creation along the line,
// with the time of each of its stages as its timing lines give them, so that
// the growth with the terrain's size shows. The contour lines that the shell
// places anew afterwards are not part of it.
//
//   lv_bench_road [POINTS...] [ROUNDS]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_road
//   build-bench/bench/lv_bench_road 10000 100000
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSite.h"
#include "SimInterface.h"
#include "SimReport.h"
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

    std::printf("%-10s %-6s %10s\n", "points", "round", "total ms");
    double previousFirst = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        std::vector<double> times;
        std::string stages, firstStages;
        for (int r = 0; r < rounds; ++r) {
            const API_Element line = bench::ZigZag(20.0 * r);
            bench::ConfirmDialog(host, kRoadSettingsDialogId);
            host.Reports().ClearReport();
            const bench::Stopwatch clock;
            RoadCls road;
            const Int32 result = GenerateRoadFromLine(road, line.header, terrain);
            const double ms = clock.Ms();
            if (result != 0) {
                std::fprintf(stderr, "the road failed with %d\n", int(result));
                return 1;
            }
            times.push_back(ms);
            stages.clear();
            for (const auto& entry : host.Reports().ReportLines())
                if (entry.text.rfind("---", 0) != 0 && entry.text.rfind("Inside", 0) != 0)
                    stages += " | " + entry.text;
            if (r == 0) firstStages = stages;
            std::printf("%-10d %-6d %10.1f\n", n, r + 1, ms);
        }
        // The first road on a terrain has the host build the terrain's model
        // and the height engine read and index its faces; later roads on the
        // same terrain find them read.
        const double first = times.front();
        const double later = bench::LaterMedian(times);
        std::printf(
            "%-10d first %10.1f  growth x%.2f   later (median) %.1f\n  first: %s\n  last:  %s\n", n,
            first, previousFirst > 0 ? first / previousFirst : 1.0, later, firstStages.c_str() + 3,
            stages.c_str() + 3);
        previousFirst = first;
    }
    return 0;
}
