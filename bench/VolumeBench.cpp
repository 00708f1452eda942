// The placing and the volumes of a plateau on terrains of 10,000 and
// 100,000 survey points (and more when asked): the time of each, and the
// calculation's cut and fill against an independent figure, both surfaces
// sampled on a grid of 0.1 m over the yard (the terrain's own triangles,
// found through a bucket grid of their own, and the plateau's level).
//
//   lv_bench_volume [POINTS...] [ROUNDS]
//
// Run from a Release build:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLV_BUILD_BENCH=ON
//   cmake --build build-bench --target lv_bench_volume
//   build-bench/bench/lv_bench_volume 10000 100000
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "APIElements.h"
#include "APIOperations.h"
#include "FileSystem.h"
#include "HostSim.h"
#include "Model3D.h"
#include "SimInterface.h"
#include "SimLibraries.h"
#include "Triangulation.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/CalculationCls.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementOutline.h"

extern "C" void SetImportedFuncAddrs(const HostServiceTable* table);

namespace {

constexpr double kSide = 3000.0;
constexpr double kLevel = 105.0;
// The yard: 300 x 250 m amid the site's hills.
constexpr double kX0 = 1300.0, kY0 = 1400.0, kX1 = 1600.0, kY1 = 1650.0;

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

// The plateau through its command, as the user confirms its settings.
bool Plateau(sim::HostSim& host, const API_Element& terrain)
{
    TQ_List<API_Coord> points;
    const std::vector<API_Coord> corners{
        {kX0, kY0}, {kX1, kY0}, {kX1, kY1}, {kX0, kY1}, {kX0, kY0}};
    points.Reserve(Int32(corners.size()));
    for (const API_Coord& corner : corners) points.Insert(corner, -1);
    FillAttributes attributes{};
    attributes.layer = 1;
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    if (CreateFillFromCoords(points, attributes, fill) != 1) return false;
    host.UI().ExpectDialog(kPlateauSettingsDialogId, [](sim::DialogDriver& d) {
        d.Type(9, kLevel);
        d.Type(44, std::string("YARD"));
        d.Click(1);
    });
    DiggingCls digging;
    return digging.CreateFromFill(fill, terrain) == 0;
}

// The terrain's triangles under a point, found through buckets of 10 m.
class TriangleBuckets {
public:
    explicit TriangleBuckets(const sim::MeshSurface& surface) : surface(surface)
    {
        buckets.resize(size_t(kCells) * kCells);
        for (size_t t = 0; t < surface.triangles.size(); ++t) {
            double x0 = kSide, y0 = kSide, x1 = 0, y1 = 0;
            for (const Int32 v : surface.triangles[t]) {
                const API_Coord3D& p = surface.vertices[size_t(v)];
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            for (int i = Cell(x0); i <= Cell(x1); ++i)
                for (int j = Cell(y0); j <= Cell(y1); ++j)
                    buckets[size_t(i) * kCells + size_t(j)].push_back(Int32(t));
        }
    }

    // NaN off the terrain.
    double Z(double x, double y) const
    {
        for (const Int32 t : buckets[size_t(Cell(x)) * kCells + size_t(Cell(y))]) {
            const auto& tri = surface.triangles[size_t(t)];
            const API_Coord3D& a = surface.vertices[size_t(tri[0])];
            const API_Coord3D& b = surface.vertices[size_t(tri[1])];
            const API_Coord3D& c = surface.vertices[size_t(tri[2])];
            const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            const double wa = ((b.x - x) * (c.y - y) - (b.y - y) * (c.x - x)) / area;
            const double wb = ((c.x - x) * (a.y - y) - (c.y - y) * (a.x - x)) / area;
            const double wc = 1.0 - wa - wb;
            if (wa >= -1e-12 && wb >= -1e-12 && wc >= -1e-12) return wa * a.z + wb * b.z + wc * c.z;
        }
        return std::nan("");
    }

private:
    static constexpr int kCells = 300;
    static int Cell(double v) { return std::clamp(int(v / (kSide / kCells)), 0, kCells - 1); }

    const sim::MeshSurface& surface;
    std::vector<std::vector<Int32>> buckets;
};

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
    for (const auto& entry : std::filesystem::directory_iterator(LV_LIBRARY_DIR)) {
        if (entry.path().extension() != ".gsm") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string path = "C:\\Lib\\" + entry.path().filename().string();
        if (!host.Files().PutFile(GS::UniString(path.c_str()), bytes.str())) {
            std::fprintf(stderr, "cannot store %s\n", path.c_str());
            return 2;
        }
    }
    host.Libs().SetLoaded({"C:\\Lib"});
    gAppData->diggingSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%-10s %10s %10s %14s %14s %8s %8s\n", "points", "first ms", "median ms", "fill m3",
                "cut m3", "fill %", "cut %");
    double previous = 0.0;
    int status = 0;
    for (const int n : sizes) {
        const API_Element terrain = Terrain(n);
        const auto placing = std::chrono::steady_clock::now();
        const bool placed = Plateau(host, terrain);
        const double placeMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - placing)
                .count();
        if (!placed) {
            std::fprintf(stderr, "the plateau failed on %d points\n", n);
            return 1;
        }
        std::vector<double> times;
        double fill = 0.0, cut = 0.0;
        for (int r = 0; r < rounds; ++r) {
            CalculationCls calculation;
            const auto start = std::chrono::steady_clock::now();
            const Int32 result = calculation.CalculateVolumes(terrain);
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
            if (result != 0 || calculation.volumes.Count() != 1) {
                std::fprintf(stderr, "the calculation failed with %d\n", int(result));
                return 1;
            }
            fill = calculation.volumes[0].second;
            cut = -calculation.volumes[0].first;
        }

        // Grid sampling: the cell's centre, 0.1 m apart, over the yard.
        const std::shared_ptr<const sim::MeshSurface> surface =
            host.Models().SurfaceOf(terrain.header.guid);
        if (!surface) {
            std::fprintf(stderr, "no surface\n");
            return 1;
        }
        const TriangleBuckets buckets(*surface);
        const double base = terrain.mesh.level;
        const double step = 0.1;
        double wantFill = 0.0, wantCut = 0.0;
        const int nx = int(std::lround((kX1 - kX0) / step)),
                  ny = int(std::lround((kY1 - kY0) / step));
        for (int i = 0; i < nx; ++i) {
            for (int j = 0; j < ny; ++j) {
                const double z = base + buckets.Z(kX0 + (i + 0.5) * step, kY0 + (j + 0.5) * step);
                wantFill += std::max(0.0, kLevel - z);
                wantCut += std::max(0.0, z - kLevel);
            }
        }
        wantFill *= step * step;
        wantCut *= step * step;
        const double fillOff = 100.0 * (fill - wantFill) / wantFill;
        const double cutOff = 100.0 * (cut - wantCut) / wantCut;
        if (!(std::fabs(fillOff) <= 0.5 && std::fabs(cutOff) <= 0.5)) status = 1;

        const double first = times.front();
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("%-10d %10.1f %10.1f %14.3f %14.3f %8.4f %8.4f  growth x%.2f\n", n, first,
                    median, fill, cut, fillOff, cutOff, previous > 0 ? median / previous : 1.0);
        std::printf(
            "%-10s %10s %10s %14.3f %14.3f   (grid of 0.1 m; the plateau placed in %.1f ms)\n", "",
            "", "", wantFill, wantCut, placeMs);
        previous = median;
    }
    SetImportedFuncAddrs(nullptr);
    return status;
}
