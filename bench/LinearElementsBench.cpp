// A railway, a ditch, a curb and a gradient marker laid on terrains of
// 10,000 and 100,000 survey points (and more when asked), each along the
// same line of ten legs (the marker across its first leg), then every
// marker measured again as after an edit of its terrain. Each creation reads
// the terrain's heights once through the height engine, so the growth with
// the terrain's size shows in the first creation on a terrain; the others
// find its faces read.
//
//   lv_bench_linear [POINTS...]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_linear
//   build-bench/bench/lv_bench_linear 10000 100000
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "BenchSite.h"
#include "SimInput.h"
#include "dialogs/settings/CurbSettingsDialog.h"
#include "dialogs/settings/DitchSettingsDialog.h"
#include "dialogs/settings/GradientSettingsDialog.h"
#include "dialogs/settings/RailwaySettingsDialog.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
#include "params/AppData.h"

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::Sizes(argc, argv);

    bench::Host host;
    if (!bench::LoadParts(host, {"LV_RAILWAY", "LV_DITCH", "LV_CURB", "LV_slope_marker"})) return 2;
    gAppData->railwaySettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();
    gAppData->generalSettings.roadWidth = 4.0;

    std::printf("%-10s %10s %10s %10s %10s %10s\n", "points", "railway", "ditch", "curb", "marker",
                "refresh");
    double previous = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        auto timed = [](const std::function<Int32()>& step) {
            const bench::Stopwatch clock;
            const Int32 result = step();
            const double ms = clock.Ms();
            if (result != 0) std::fprintf(stderr, "a step failed with %d\n", int(result));
            return ms;
        };
        auto confirm = [&host](Int32 dialog) { bench::ConfirmDialog(host, dialog); };
        const API_Element railwayLine = bench::ZigZag(0.0);
        confirm(kRailwaySettingsDialogId);
        const double railway = timed([&] {
            RailwayCls railwayTool;
            return railwayTool.CreateAlongPolyline(railwayLine, terrain);
        });
        const API_Element ditchLine = bench::ZigZag(60.0);
        confirm(kDitchSettingsDialogId);
        const double ditch = timed([&] {
            DitchCls ditchTool;
            API_Element noRoad;
            std::memset(&noRoad, 0, sizeof noRoad);
            return ditchTool.CreateAlongPolyline(ditchLine, terrain, noRoad, false);
        });
        const API_Element curbLine = bench::ZigZag(120.0);
        confirm(kCurbSettingsDialogId);
        host.Input().QueuePoint({400.0, 1400.0, 0.0});
        const double curb = timed([&] {
            CurbCls curbTool;
            return curbTool.CreateAlongPolyline(curbLine, terrain);
        });
        confirm(kGradientSettingsDialogId);
        host.Input().QueuePoint({500.0, 1000.0, 0.0});
        host.Input().QueuePoint({500.0, 1040.0, 0.0});
        const double marker = timed([&] {
            GradientCls gradientTool;
            return gradientTool.CreateOnTerrain(terrain);
        });
        TQ_List<API_Elem_Head> heads;
        heads.Append(&terrain.header, 1);
        const double refresh =
            timed([&] { return RefreshGradientsOnElementEvent(nullptr, &heads) ? 0 : 1; });
        std::printf("%-10d %10.1f %10.1f %10.1f %10.1f %10.1f   railway growth x%.2f\n", n, railway,
                    ditch, curb, marker, refresh, previous > 0 ? railway / previous : 1.0);
        previous = railway;
    }
    return 0;
}
