#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "PlanCanvas.h"

namespace lvhost::plan {

double TypicalSpacing(const std::vector<API_Coord>& points)
{
    double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL;
    size_t finite = 0;
    for (const API_Coord& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        ++finite;
    }
    const double extent = std::max(xMax - xMin, yMax - yMin);
    if (finite < 2 || !(extent > 0)) return 0.0;
    // Cells about as wide as the spacing of points spread evenly: the
    // nearest neighbour of most points lies in the ring of cells round its own.
    const double area = std::max((xMax - xMin) * (yMax - yMin), extent * extent * 1e-6);
    const double cell = std::max(std::sqrt(area / double(finite)), extent * 1e-6);
    auto key = [](int64_t i, int64_t j) {
        return uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j);
    };
    auto index = [&](double v, double from) { return int64_t(std::floor((v - from) / cell)); };
    std::unordered_map<uint64_t, std::vector<size_t>> cells;
    cells.reserve(finite);
    for (size_t k = 0; k < points.size(); ++k)
        if (std::isfinite(points[k].x) && std::isfinite(points[k].y))
            cells[key(index(points[k].x, xMin), index(points[k].y, yMin))].push_back(k);
    std::vector<double> nearest;
    nearest.reserve(finite);
    for (size_t k = 0; k < points.size(); ++k) {
        const API_Coord& p = points[k];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const int64_t i = index(p.x, xMin), j = index(p.y, yMin);
        double best = HUGE_VAL;
        // Widen the ring until a neighbour is found and no nearer one can lie
        // beyond it; a point alone far out gives up after a few rings.
        for (int64_t ring = 1; ring <= 4; ++ring) {
            for (int64_t a = i - ring; a <= i + ring; ++a)
                for (int64_t b = j - ring; b <= j + ring; ++b) {
                    const int64_t away = std::max(std::abs(a - i), std::abs(b - j));
                    if (away != ring && !(ring == 1 && away == 0)) continue;
                    const auto found = cells.find(key(a, b));
                    if (found == cells.end()) continue;
                    for (size_t other : found->second) {
                        const double d = std::hypot(points[other].x - p.x, points[other].y - p.y);
                        if (other != k && d > 0) best = std::min(best, d);
                    }
                }
            if (best <= double(ring) * cell) break;
        }
        if (std::isfinite(best)) nearest.push_back(best);
    }
    if (nearest.empty()) return 0.0;
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    return nearest[nearest.size() / 2];
}

}  // namespace lvhost::plan
