// A basin in a hollow and a bridge across it on terrains of 10,000 and
// 100,000 survey points (and more when asked): the basin's creation (the
// terrain's model saved, the builder drawn, the outline chosen), its update,
// and the bridge's creation, so that the growth with the terrain's size
// shows.
//
//   lv_bench_basin [POINTS...]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_basin
//   build-bench/bench/lv_bench_basin 10000 100000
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
#include "SimInput.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "SimReport.h"
#include "dialogs/settings/BasinSettingsDialog.h"
#include "dialogs/settings/BridgeSettingsDialog.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"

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

// A straight line across the hollow.
API_Element Line()
{
    std::vector<API_Coord> coords{{0, 0}, {100, 540}, {400, 540}};
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_PolyLineID;
    line.header.layer = 1;
    line.polyLine.poly = {2, 1, 0};
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = HandleOf(coords);
    memo.contourEnds = HandleOf(std::vector<Int32>{0, 2});
    memo.arcs = HandleOf(std::vector<API_PolyArc>{});
    HostCreateElement(&line, &memo);
    HostDisposeElementMemo(&memo);
    return line;
}

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool PutPart(sim::HostSim& host, const char* name)
{
    std::ifstream part(std::string(LV_LIBRARY_DIR "/") + name + ".gsm", std::ios::binary);
    std::stringstream bytes;
    bytes << part.rdbuf();
    const std::string path = std::string("C:\\Lib\\") + name + ".gsm";
    return host.Files().PutFile(GS::UniString(path.c_str()), bytes.str());
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (std::atoi(argv[i]) >= 1000) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};

    std::printf("%-10s %12s %12s %12s %8s\n", "points", "basin ms", "update ms", "bridge ms",
                "growth");
    double previous = 0.0;
    for (const int n : sizes) {
        sim::HostSim host;
        SetImportedFuncAddrs(&host.Table());
        if (!PutPart(host, "LV_BASIN") || !PutPart(host, "LV_BasinBuilder") ||
            !PutPart(host, "LV_BRIDGE") ||
            !host.Files().PutFile("C:\\Project\\Embedded\\readme.txt", "embedded")) {
            std::fprintf(stderr, "cannot store the parts\n");
            return 2;
        }
        host.Libs().SetLoaded({"C:\\Lib", "C:\\Project\\Embedded"});
        host.Libs().SetEmbeddedIndex(1);
        gAppData->basinSettings.SetDefaults();
        gAppData->bridgeSettings.SetDefaults();
        const API_Element terrain = Terrain(n);

        host.UI().ExpectDialog(kBasinSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
        host.Input().QueuePoint({250, 560, 0});
        auto start = std::chrono::steady_clock::now();
        Basin::BasinCls basin;
        Int32 result = basin.CreateOnTerrain(terrain);
        const double created = Since(start);
        if (result != 0) {
            std::fprintf(stderr, "the basin failed with %d\n", int(result));
            return 1;
        }
        GS::Array<API_Guid> objects;
        HostGetElementList(API_ObjectID, &objects);
        API_Element placed;
        std::memset(&placed, 0, sizeof placed);
        placed.header.guid = objects[objects.GetSize() - 1];
        HostGetElement(&placed);
        start = std::chrono::steady_clock::now();
        Basin::BasinCls again;
        result = RegenerateBasinObject(again, placed);
        const double updated = Since(start);
        if (result != 0) {
            std::fprintf(stderr, "the update failed with %d\n", int(result));
            return 1;
        }

        const API_Element line = Line();
        host.UI().ExpectDialog(kBridgeSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
        start = std::chrono::steady_clock::now();
        BridgeCls bridge;
        result = bridge.CreateAlongPolyline(line.header, terrain);
        const double laid = Since(start);
        if (result != 0) {
            std::fprintf(stderr, "the bridge failed with %d\n", int(result));
            return 1;
        }
        std::printf("%-10d %12.1f %12.1f %12.1f %7.2fx\n", n, created, updated, laid,
                    previous > 0 ? created / previous : 1.0);
        previous = created;
        SetImportedFuncAddrs(nullptr);
    }
    return 0;
}
