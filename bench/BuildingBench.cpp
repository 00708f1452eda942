// A building on a fill and a wall along a line of ten legs placed on
// terrains of 10,000 and 100,000 survey points (and more when asked), each
// then regenerated: the creation with its dialog confirmed as it opens, and
// the update, so that the growth with the terrain's size shows. The first
// round on a terrain also has the height engine read the terrain's faces.
//
//   lv_bench_building [POINTS...] [ROUNDS]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_building
//   build-bench/bench/lv_bench_building 10000 100000
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "APIOperations.h"
#include "BenchSite.h"
#include "SimInterface.h"
#include "dialogs/settings/BuildingSettingsDialog.h"
#include "dialogs/settings/WallSettingsDialog.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/WallCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"

namespace {

// The newest object tagged as the kind.
API_Element Newest(TagKind kind)
{
    GS::Array<API_Guid> guids;
    HostGetElementList(API_ObjectID, &guids);
    for (UInt32 i = guids.GetSize(); i-- > 0;) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = guids[i];
        ElementTag tag;
        if (HostGetElement(&element) == NoError && tag.Read(kind, element)) return element;
    }
    return API_Element{};
}

double Milliseconds(const std::function<bool()>& step)
{
    const bench::Stopwatch clock;
    if (!step()) {
        std::fprintf(stderr, "a step failed\n");
        std::exit(1);
    }
    return clock.Ms();
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 3;
    const std::vector<int> sizes = bench::Sizes(argc, argv, &rounds);

    bench::Host host;
    if (!bench::LoadParts(host, {"LV_BUILDING", "LV_WALL"})) return 2;
    gAppData->buildingSettings.SetDefaults();
    gAppData->wallSettings.SetDefaults();

    std::printf("%-10s %-6s %12s %12s %12s %12s\n", "points", "round", "building ms", "update ms",
                "wall ms", "update ms");
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        for (int r = 0; r < rounds; ++r) {
            // A plot of 30 x 20 m.
            const double x = 400.0 + 60.0 * r;
            API_Element plot;
            if (!bench::RectangleFill(x, 600.0, x + 30.0, 620.0, plot)) {
                std::fprintf(stderr, "the plot failed\n");
                return 1;
            }
            const API_Element line = bench::ZigZag(20.0 * r);
            bench::ConfirmDialog(host, kBuildingSettingsDialogId);
            BuildingCls building;
            const double place =
                Milliseconds([&] { return building.CreateFromFill(plot.header, terrain) == 0; });
            BuildingCls regenerating;
            const double update = Milliseconds([&] {
                return RegenerateBuildingObject(regenerating, Newest(TagKind::Building)) == 0;
            });
            bench::ConfirmDialog(host, kWallSettingsDialogId);
            WallCls wall;
            const double wallPlace =
                Milliseconds([&] { return wall.CreateAlongPolyline(line, terrain) == 0; });
            WallCls wallRegenerating;
            const double wallUpdate = Milliseconds(
                [&] { return RegenerateWallObject(wallRegenerating, Newest(TagKind::Wall)); });
            std::printf("%-10d %-6d %12.1f %12.1f %12.1f %12.1f\n", n, r + 1, place, update,
                        wallPlace, wallUpdate);
        }
    }
    return 0;
}
