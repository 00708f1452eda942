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
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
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
#include "dialogs/settings/CurbSettingsDialog.h"
#include "dialogs/settings/DitchSettingsDialog.h"
#include "dialogs/settings/GradientSettingsDialog.h"
#include "dialogs/settings/RailwaySettingsDialog.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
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

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (std::atoi(argv[i]) >= 1000) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};

    sim::HostSim host;
    SetImportedFuncAddrs(&host.Table());
    for (const char* name : {"LV_RAILWAY", "LV_DITCH", "LV_CURB", "LV_slope_marker"}) {
        std::ifstream part(std::string(LV_LIBRARY_DIR) + "/" + name + ".gsm", std::ios::binary);
        std::stringstream bytes;
        bytes << part.rdbuf();
        const std::string path = std::string("C:\\Lib\\") + name + ".gsm";
        if (!host.Files().PutFile(GS::UniString(path.c_str()), bytes.str())) {
            std::fprintf(stderr, "cannot store %s\n", name);
            return 2;
        }
    }
    host.Libs().SetLoaded({"C:\\Lib"});
    gAppData->railwaySettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();
    gAppData->generalSettings.roadWidth = 4.0;

    std::printf("%-10s %10s %10s %10s %10s %10s\n", "points", "railway", "ditch", "curb", "marker",
                "refresh");
    double previous = 0.0;
    for (const int n : sizes) {
        const API_Element terrain = Terrain(n);
        auto timed = [](const std::function<Int32()>& step) {
            const auto start = std::chrono::steady_clock::now();
            const Int32 result = step();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            if (result != 0) std::fprintf(stderr, "a step failed with %d\n", int(result));
            return ms;
        };
        auto confirm = [&host](Int32 dialog) {
            host.UI().ExpectDialog(dialog, [](sim::DialogDriver& d) { d.Click(1); });
        };
        const API_Element railwayLine = Line(0.0);
        confirm(kRailwaySettingsDialogId);
        const double railway = timed([&] {
            RailwayCls railwayTool;
            return railwayTool.CreateAlongPolyline(railwayLine, terrain);
        });
        const API_Element ditchLine = Line(60.0);
        confirm(kDitchSettingsDialogId);
        const double ditch = timed([&] {
            DitchCls ditchTool;
            API_Element noRoad;
            std::memset(&noRoad, 0, sizeof noRoad);
            return ditchTool.CreateAlongPolyline(ditchLine, terrain, noRoad, false);
        });
        const API_Element curbLine = Line(120.0);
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
        heads.Insert(terrain.header, -1);
        const double refresh =
            timed([&] { return RefreshGradientsOnElementEvent(nullptr, &heads) ? 0 : 1; });
        std::printf("%-10d %10.1f %10.1f %10.1f %10.1f %10.1f   railway growth x%.2f\n", n, railway,
                    ditch, curb, marker, refresh, previous > 0 ? railway / previous : 1.0);
        previous = railway;
    }
    SetImportedFuncAddrs(nullptr);
    return 0;
}
