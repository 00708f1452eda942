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
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSite.h"
#include "Model3D.h"
#include "SimInterface.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/CalculationCls.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"

namespace {

using bench::kSide;

constexpr double kLevel = 105.0;
// The yard: 300 x 250 m amid the site's hills.
constexpr double kX0 = 1300.0, kY0 = 1400.0, kX1 = 1600.0, kY1 = 1650.0;

// The plateau through its command, as the user confirms its settings.
bool Plateau(sim::HostSim& host, const API_Element& terrain)
{
    API_Element fill;
    if (!bench::RectangleFill(kX0, kY0, kX1, kY1, fill)) return false;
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
    int rounds = 3;
    const std::vector<int> sizes = bench::Sizes(argc, argv, &rounds);

    bench::Host host;
    if (!bench::LoadWholeLibrary(host)) return 2;
    gAppData->diggingSettings.SetDefaults();
    gAppData->generalSettings.SetDefaults();

    std::printf("%-10s %10s %10s %14s %14s %8s %8s\n", "points", "first ms", "median ms", "fill m3",
                "cut m3", "fill %", "cut %");
    double previous = 0.0;
    int status = 0;
    for (const int n : sizes) {
        const API_Element terrain = bench::Terrain(n);
        const bench::Stopwatch placing;
        const bool placed = Plateau(host, terrain);
        const double placeMs = placing.Ms();
        if (!placed) {
            std::fprintf(stderr, "the plateau failed on %d points\n", n);
            return 1;
        }
        std::vector<double> times;
        double fill = 0.0, cut = 0.0;
        for (int r = 0; r < rounds; ++r) {
            CalculationCls calculation;
            const bench::Stopwatch clock;
            const Int32 result = calculation.CalculateVolumes(terrain);
            times.push_back(clock.Ms());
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
    return status;
}
