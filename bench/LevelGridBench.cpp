// A level-marker grid over terrains of 10,000, 100,000 and 1,000,000 survey
// points (or the sizes asked for): the terrain's faces read once, then the
// height of every grid node, so that the cost per node shows whether it
// grows with the mesh. The grid is GRID x GRID nodes over the square site (300 by
// default; 1000 gives the million-node grid).
//
//   lv_bench_levelgrid [POINTS...] [grid=GRID]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_levelgrid
//   build-bench/bench/lv_bench_levelgrid
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "APIOperations.h"
#include "BenchSite.h"
#include "elements/site/MarkerCls.h"
#include "terrain/HeightEngine.h"

int main(int argc, char** argv)
{
    const std::vector<int> sizes = bench::Sizes(argc, argv, nullptr, {10000, 100000, 1000000});
    int grid = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("grid=", 0) == 0) grid = std::atoi(arg.c_str() + 5);
    }
    if (grid < 2) grid = 2;

    bench::Host host;
    std::printf("%10s %8s %12s %12s %12s %8s\n", "points", "nodes", "faces ms", "grid ms",
                "ns/node", "probed");
    for (int n : sizes) {
        const API_Element mesh = bench::Terrain(n);
        double facesMs = 0.0, gridMs = 0.0;
        long long nodes = 0;
        Int32 probed = 0;
        HostUndoableCommand(GS::UniString("bench"), [&]() -> GSErrCode {
            MarkerCls marker;
            if (!marker.FillTerrainData(mesh, true)) return NoError;
            TQ_Poly outline;
            outline.SetFromElement(mesh.header, 0);
            const auto t0 = std::chrono::steady_clock::now();
            BuildHeightPolys(mesh);
            const auto t1 = std::chrono::steady_clock::now();
            // The reference at the site's centre; steps so that the grid
            // spans the site with GRID nodes a side.
            marker.clicked = {bench::kSide / 2.0, bench::kSide / 2.0};
            marker.settings.markerStep1 = marker.settings.markerStep2 = bench::kSide / (grid - 3);
            if (!marker.ComputeGridSize() || !marker.ComputeGridLevels(outline)) return NoError;
            const auto t2 = std::chrono::steady_clock::now();
            facesMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
            gridMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
            nodes = (long long)marker.nx * marker.ny;
            probed = marker.probedNodes;
            return NoError;
        });
        std::printf("%10d %8lld %12.1f %12.1f %12.1f %8d\n", n, nodes, facesMs, gridMs,
                    nodes > 0 ? gridMs * 1e6 / double(nodes) : 0.0, probed);
        GS::Array<API_Guid> guid;
        guid.Push(mesh.header.guid);
        HostDeleteElements(guid);
        ReleaseHeightPolys();
    }
    return 0;
}
