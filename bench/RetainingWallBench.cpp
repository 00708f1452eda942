// A retaining wall along a line of ten legs raised on terrains of 10,000
// and 100,000 survey points (and more when asked): the whole creation along
// the line, its faces' heights, the probe of its footprint and the vertices
// put into its faces, so that the growth with the terrain's size shows. The
// contour lines that the shell places anew afterwards are not part of it.
//
//   lv_bench_retainingwall [POINTS...] [ROUNDS]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_retainingwall
//   build-bench/bench/lv_bench_retainingwall 10000 100000
#include <cstdio>
#include <vector>

#include "BenchSite.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "dialogs/settings/RetainingWallSettingsDialog.h"
#include "elements/site/ObstacleCls.h"
#include "params/AppData.h"

int main(int argc, char** argv)
{
    int rounds = 3;
    const std::vector<int> sizes = bench::Sizes(argc, argv, &rounds);

    bench::Host host;
    if (!bench::LoadParts(host, {"LV_RETAINING_WALL"})) return 2;
    gAppData->obstacleSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%-10s %-6s %10s\n", "points", "round", "total ms");
    double previousFirst = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            const API_Element line = bench::ZigZag(20.0 * r);
            bench::ConfirmDialog(host, kRetainingWallSettingsDialogId);
            host.Input().QueuePoint({300.0, 1000.0 + 20.0 * r, 0.0});
            const bench::Stopwatch clock;
            ObstacleCls wall;
            const Int32 result = wall.CreateAlongPolyline(line, terrain);
            const double ms = clock.Ms();
            if (result != 0) {
                std::fprintf(stderr, "the wall failed with %d\n", int(result));
                return 1;
            }
            times.push_back(ms);
            std::printf("%-10d %-6d %10.1f  face A %d points\n", n, r + 1, ms,
                        int(wall.pathPoints3D.Count()));
        }
        // The first wall on a terrain has the host build the terrain's model
        // and the height engine read and index its faces.
        const double first = times.front();
        const double later = bench::LaterMedian(times);
        std::printf("%-10d first %10.1f  growth x%.2f   later (median) %.1f\n", n, first,
                    previousFirst > 0 ? first / previousFirst : 1.0, later);
        previousFirst = first;
    }
    return 0;
}
