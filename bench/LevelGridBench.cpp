// A level-marker grid over terrains of 10,000 and 100,000 survey points
// (and more when asked): the terrain's faces read once, then the height of
// every grid node, so that the cost per node shows whether it grows with
// the mesh. The grid is GRID x GRID nodes over the square site (300 by
// default; 1000 gives the million-node grid).
//
//   lv_bench_levelgrid [POINTS...] [grid=GRID]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_levelgrid
//   build-bench/bench/lv_bench_levelgrid 10000 100000
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIOperations.h"
#include "HostSim.h"
#include "elements/site/MarkerCls.h"
#include "params/ElementTag.h"
#include "terrain/HeightEngine.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

constexpr double kSide = 3000.0;

double Ground(double x, double y)
{
    return 100.0 + 20.0 * std::sin(x / 150.0) * std::cos(y / 170.0) + 0.01 * x;
}

template <typename T>
T** HandleOf(const std::vector<T>& items)
{
    GSHandle handle = BMAllocateHandle(GSSize(items.size() * sizeof(T)), 0, 0);
    if (!items.empty()) std::memcpy(*handle, items.data(), items.size() * sizeof(T));
    return reinterpret_cast<T**>(handle);
}

// A terrain of n survey points scattered over the square site, tagged as the
// terrain tool tags it.
API_Element Terrain(int n)
{
    std::mt19937 random{static_cast<unsigned>(n)};
    std::uniform_real_distribution<double> along(1.0, kSide - 1.0);
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.type = API_MeshID;
    HostGetElementDefaults(&mesh, nullptr);
    mesh.mesh.skirtLevel = 1.0;
    const API_Coord corners[] = {{0, 0}, {kSide, 0}, {kSide, kSide}, {0, kSide}};
    std::vector<API_Coord> coords{{0, 0}};
    std::vector<double> heights{0};
    for (int i = 0; i <= 4; ++i) {
        coords.push_back(corners[i % 4]);
        heights.push_back(Ground(corners[i % 4].x, corners[i % 4].y));
    }
    std::vector<Int32> ends{0, 5};
    std::vector<API_MeshLevelCoord> levels;
    std::vector<Int32> lineEnds;
    for (int i = 0; i < n; ++i) {
        const double x = along(random), y = along(random);
        levels.push_back({{x, y, Ground(x, y)}, Int32(levels.size())});
        lineEnds.push_back(Int32(levels.size()));
    }
    mesh.mesh.poly = {5, 1, 0};
    mesh.mesh.levelCoordCount = Int32(levels.size());
    mesh.mesh.levelLineCount = Int32(lineEnds.size());
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(ends);
    memo.heights = HandleOf(heights);
    memo.levelCoords = HandleOf(levels);
    memo.levelLineEnds = HandleOf(lineEnds);
    HostCreateElement(&mesh, &memo);
    HostDisposeElementMemo(&memo);
    ElementTag tag;
    tag.meshGuid = mesh.header.guid;
    tag.meshStamp = mesh.header.stamp;
    tag.Write(TagKind::TerrainMesh, mesh);
    return mesh;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int grid = 300;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("grid=", 0) == 0)
            grid = std::atoi(arg.c_str() + 5);
        else if (std::atoi(argv[i]) >= 1000)
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {10000, 100000};
    if (grid < 2) grid = 2;

    sim::HostSim host;
    SetImportedFuncAddrs(&host.Table());
    std::printf("%10s %8s %12s %12s %12s %8s\n", "points", "nodes", "faces ms", "grid ms",
                "ns/node", "probed");
    for (int n : sizes) {
        const API_Element mesh = Terrain(n);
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
            marker.clicked = {kSide / 2.0, kSide / 2.0};
            marker.settings.markerStep1 = marker.settings.markerStep2 = kSide / (grid - 3);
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
    SetImportedFuncAddrs(nullptr);
    return 0;
}
