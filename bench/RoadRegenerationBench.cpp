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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimReport.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementAccess.h"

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

// Ten legs zig-zagging across the site.
API_Element Line(double shift)
{
    std::vector<API_Coord> coords{{0, 0}};
    for (int i = 0; i <= 10; ++i)
        coords.push_back({300.0 + 240.0 * i, 1200.0 + shift + (i % 2 == 0 ? 0.0 : 150.0)});
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_PolyLineID;
    line.header.layer = 1;
    line.polyLine.poly = {11, 1, 0};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(std::vector<Int32>{0, 11});
    memo.arcs = HandleOf(std::vector<API_PolyArc>{});
    HostCreateElement(&line, &memo);
    HostDisposeElementMemo(&memo);
    return line;
}

// The road's result object: the newest object.
API_Element NewestObject()
{
    GS::Array<API_Guid> guids;
    HostGetElementList(API_ObjectID, &guids);
    API_Element object;
    std::memset(&object, 0, sizeof object);
    if (guids.IsEmpty()) return object;
    object.header.guid = guids[guids.GetSize() - 1];
    HostGetElement(&object);
    return object;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const int value = std::atoi(argv[i]);
        if (value >= 1000)
            sizes.push_back(value);
        else if (value > 0)
            rounds = value;
    }
    if (sizes.empty()) sizes = {10000, 100000};

    sim::HostSim host;
    SetImportedFuncAddrs(&host.Table());
    std::ifstream part(LV_LIBRARY_DIR "/LV_ROAD.gsm", std::ios::binary);
    std::stringstream bytes;
    bytes << part.rdbuf();
    if (!host.Files().PutFile("C:\\Lib\\LV_ROAD.gsm", bytes.str())) {
        std::fprintf(stderr, "cannot store LV_ROAD\n");
        return 2;
    }
    host.Libs().SetLoaded({"C:\\Lib"});
    gAppData->roadSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%-10s %-6s %10s\n", "points", "round", "ms");
    double previous = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = Terrain(n);
        const API_Element line = Line(0.0);
        host.UI().ExpectDialog(kRoadSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
        RoadCls made;
        if (GenerateRoadFromLine(made, line.header, terrain) != 0) {
            std::fprintf(stderr, "the road failed\n");
            return 1;
        }
        const API_Element road = NewestObject();
        std::vector<double> times;
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            RoadCls regenerated;
            regenerated.libPartIndex = road.object.libPartIndex;
            const Int32 result = regenerated.RegenerateObject(road);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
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
    SetImportedFuncAddrs(nullptr);
    return 0;
}
