// A basin in a hollow and a bridge across it on terrains of 10,000, 100,000
// and 1,000,000 survey points (or the sizes asked for): the basin's creation
// (the terrain's model saved, the builder drawn, the outline chosen), its
// update, and the bridge's creation, so that the growth with the terrain's
// size shows.
//
//   lv_bench_basin [POINTS...]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_basin
//   build-bench/bench/lv_bench_basin
#include <cstdio>
#include <vector>

#include "BenchSite.h"
#include "FileSystem.h"
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "dialogs/settings/BasinSettingsDialog.h"
#include "dialogs/settings/BridgeSettingsDialog.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "params/AppData.h"

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::Sizes(argc, argv, nullptr, {10000, 100000, 1000000});

    std::printf("%-10s %12s %12s %12s %8s\n", "points", "basin ms", "update ms", "bridge ms",
                "growth");
    double previous = 0.0;
    for (const int n : sizes) {
        bench::Host host;
        if (!bench::PutParts(host, {"LV_BASIN", "LV_BasinBuilder", "LV_BRIDGE"})) return 2;
        if (!host.Files().PutFile("C:\\Project\\Embedded\\readme.txt", "embedded")) {
            std::fprintf(stderr, "cannot store the embedded library\n");
            return 2;
        }
        host.Libs().SetLoaded({"C:\\Lib", "C:\\Project\\Embedded"});
        host.Libs().SetEmbeddedIndex(1);
        gAppData->basinSettings.SetDefaults();
        gAppData->bridgeSettings.SetDefaults();
        const API_Element terrain = bench::Terrain(n);

        bench::ConfirmDialog(host, kBasinSettingsDialogId);
        host.Input().QueuePoint({250, 560, 0});
        const bench::Stopwatch creating;
        Basin::BasinCls basin;
        Int32 result = basin.CreateOnTerrain(terrain);
        const double created = creating.Ms();
        if (result != 0) {
            std::fprintf(stderr, "the basin failed with %d\n", int(result));
            return 1;
        }
        const API_Element placed = bench::NewestObject();
        const bench::Stopwatch updating;
        Basin::BasinCls again;
        result = RegenerateBasinObject(again, placed);
        const double updated = updating.Ms();
        if (result != 0) {
            std::fprintf(stderr, "the update failed with %d\n", int(result));
            return 1;
        }

        // A straight line across the hollow.
        const API_Element line = bench::Polyline({{100, 540}, {400, 540}});
        bench::ConfirmDialog(host, kBridgeSettingsDialogId);
        const bench::Stopwatch laying;
        BridgeCls bridge;
        result = bridge.CreateAlongPolyline(line.header, terrain);
        const double laid = laying.Ms();
        if (result != 0) {
            std::fprintf(stderr, "the bridge failed with %d\n", int(result));
            return 1;
        }
        std::printf("%-10d %12.1f %12.1f %12.1f %7.2fx\n", n, created, updated, laid,
                    previous > 0 ? created / previous : 1.0);
        previous = created;
    }
    return 0;
}
