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
#include "SimInterface.h"
#include "SimLibraries.h"
#include "dialogs/settings/BuildingSettingsDialog.h"
#include "dialogs/settings/WallSettingsDialog.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/WallCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementOutline.h"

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

// A plot of 30 x 20 m.
API_Element Plot(double x, double y)
{
    TQ_List<API_Coord> points;
    for (const API_Coord& p : {API_Coord{x, y}, API_Coord{x + 30, y}, API_Coord{x + 30, y + 20},
                               API_Coord{x, y + 20}, API_Coord{x, y}})
        points.Insert(p, points.Count());
    FillAttributes attributes{};
    attributes.layer = 1;
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    CreateFillFromCoords(points, attributes, fill);
    return fill;
}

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
    const auto start = std::chrono::steady_clock::now();
    if (!step()) {
        std::fprintf(stderr, "a step failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

bool StorePart(sim::HostSim& host, const char* name)
{
    std::ifstream part(std::string(LV_LIBRARY_DIR "/") + name + ".gsm", std::ios::binary);
    std::stringstream bytes;
    bytes << part.rdbuf();
    const std::string path = std::string("C:\\Lib\\") + name + ".gsm";
    return host.Files().PutFile(path.c_str(), bytes.str());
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
    if (!StorePart(host, "LV_BUILDING") || !StorePart(host, "LV_WALL")) {
        std::fprintf(stderr, "cannot store the parts\n");
        return 2;
    }
    host.Libs().SetLoaded({"C:\\Lib"});
    gAppData->buildingSettings.SetDefaults();
    gAppData->wallSettings.SetDefaults();

    std::printf("%-10s %-6s %12s %12s %12s %12s\n", "points", "round", "building ms", "update ms",
                "wall ms", "update ms");
    for (const int n : sizes) {
        const API_Element terrain = Terrain(n);
        for (int r = 0; r < rounds; ++r) {
            const API_Element plot = Plot(400.0 + 60.0 * r, 600.0);
            const API_Element line = Line(20.0 * r);
            host.UI().ExpectDialog(kBuildingSettingsDialogId,
                                   [](sim::DialogDriver& d) { d.Click(1); });
            BuildingCls building;
            const double place =
                Milliseconds([&] { return building.CreateFromFill(plot.header, terrain) == 0; });
            BuildingCls regenerating;
            const double update = Milliseconds([&] {
                return RegenerateBuildingObject(regenerating, Newest(TagKind::Building)) == 0;
            });
            host.UI().ExpectDialog(kWallSettingsDialogId, [](sim::DialogDriver& d) { d.Click(1); });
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
    SetImportedFuncAddrs(nullptr);
    return 0;
}
