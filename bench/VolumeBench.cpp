// Earthworks on terrains of 10,000 and 100,000 survey points (and more when
// asked): the terrain's own model built first and timed apart (what the
// terrain costs once, whatever is placed on it), then ten plateaus of 150 x
// 120 m with their slopes placed through the plateau command (the first and
// the last placement timed apart), then the volume calculation over all of
// them, and once more after one more plateau is placed (what a calculation
// costs after a placement). A placement and a calculation should cost what
// the bodies reach: the growth columns compare each size with the one
// before. The number of
// plateaus is LV_BENCH_PLATEAUS (1 to 24, 10 when not set); with
// LV_BENCH_EACH set each placement's time is printed.
//
//   lv_bench_volume [POINTS...] [ROUNDS]
//
// Run from a Release build, pinned to one core:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_volume
//   taskset -c 3 build-bench/bench/lv_bench_volume 10000 100000 1000000
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "BenchSite.h"
#include "SimInterface.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/CalculationCls.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"

namespace {

using bench::kSide;

// The k-th plateau: on a five-by-five pattern over the site's middle, at a
// level near the ground there.
bool Plateau(sim::HostSim& host, const API_Element& terrain, int k)
{
    const double x0 = 600.0 + 380.0 * (k % 5), y0 = 700.0 + 340.0 * (k / 5);
    API_Element fill;
    if (!bench::RectangleFill(x0, y0, x0 + 150.0, y0 + 120.0, fill)) return false;
    const double level = 100.0 + 2.0 * k;
    host.UI().ExpectDialog(kPlateauSettingsDialogId, [level](sim::DialogDriver& d) {
        d.Type(9, level);
        d.Type(44, std::string("YARD"));
        d.Click(1);
    });
    DiggingCls digging;
    return digging.CreateFromFill(fill, terrain) == 0;
}

int Plateaus()
{
    const char* text = std::getenv("LV_BENCH_PLATEAUS");
    const int n = text != nullptr ? std::atoi(text) : 10;
    return std::clamp(n, 1, 24);
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    const std::vector<int> sizes = bench::Sizes(argc, argv, &rounds);
    const int plateaus = Plateaus();

    bench::Host host;
    if (!bench::LoadWholeLibrary(host)) return 2;
    gAppData->diggingSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%d plateaus\n%-10s %10s %12s %10s %10s %14s %14s %13s %16s  %s\n", plateaus,
                "points", "model ms", "place ms", "first ms", "last ms", "first calc ms",
                "median calc ms", "next calc ms", "net m3", "growth first/last/calc");
    double previousFirst = 0.0, previousLast = 0.0, previous = 0.0;
    const auto growth = [](double now, double before) { return before > 0 ? now / before : 1.0; };
    for (const int n : sizes) {
        API_Element terrain = bench::Terrain(n);
        const bench::Stopwatch modelling;
        API_Box3D bounds{};
        if (HostDatabase(APIDb_CalcBounds, &terrain.header, &bounds) != NoError) {
            std::fprintf(stderr, "the terrain of %d points has no model\n", n);
            return 1;
        }
        const double modelMs = modelling.Ms();
        double placeMs = 0.0, firstMs = 0.0, lastMs = 0.0;
        for (int k = 0; k < plateaus; ++k) {
            const bench::Stopwatch placing;
            if (!Plateau(host, terrain, k)) {
                std::fprintf(stderr, "plateau %d failed on %d points\n", k + 1, n);
                return 1;
            }
            lastMs = placing.Ms();
            if (std::getenv("LV_BENCH_EACH") != nullptr)
                std::printf("  plateau %d: %.1f ms\n", k + 1, lastMs);
            if (k == 0) firstMs = lastMs;
            placeMs += lastMs;
        }
        std::vector<double> times;
        double net = 0.0;
        for (int r = 0; r < rounds; ++r) {
            CalculationCls calculation;
            const bench::Stopwatch clock;
            const Int32 result = calculation.CalculateVolumes(terrain);
            times.push_back(clock.Ms());
            if (result != 0 || calculation.volumes.Count() != plateaus) {
                std::fprintf(stderr, "the calculation failed with %d\n", int(result));
                return 1;
            }
            net = 0.0;
            for (Int32 i = 0; i < calculation.volumes.Count(); ++i)
                net += calculation.volumes[i].third;
        }
        const double first = times.front();
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        // One more plateau, then the calculation again.
        if (!Plateau(host, terrain, plateaus)) {
            std::fprintf(stderr, "plateau %d failed on %d points\n", plateaus + 1, n);
            return 1;
        }
        CalculationCls again;
        const bench::Stopwatch clock;
        if (again.CalculateVolumes(terrain) != 0 || again.volumes.Count() != plateaus + 1) {
            std::fprintf(stderr, "the calculation after one more plateau failed\n");
            return 1;
        }
        const double next = clock.Ms();
        std::printf(
            "%-10d %10.1f %12.1f %10.1f %10.1f %14.1f %14.1f %13.1f %16.1f  "
            "x%.2f/x%.2f/x%.2f\n",
            n, modelMs, placeMs, firstMs, lastMs, first, median, next, net,
            growth(firstMs, previousFirst), growth(lastMs, previousLast), growth(median, previous));
        std::fflush(stdout);
        previousFirst = firstMs, previousLast = lastMs, previous = median;
    }
    return 0;
}
