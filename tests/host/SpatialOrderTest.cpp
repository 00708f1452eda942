#include "SpatialOrder.h"

#include <CGAL/spatial_sort.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

struct Item {
    double x;
    double y;
    int id;
};

struct ItemCoords {
    static double X(const Item& item) { return item.x; }
    static double Y(const Item& item) { return item.y; }
};

// The library's spatial sort over the same items, as the oracle.
struct LibraryTraits {
    using Point_2 = Item;
    struct Less_x_2 {
        bool operator()(const Item& a, const Item& b) const { return a.x < b.x; }
    };
    struct Less_y_2 {
        bool operator()(const Item& a, const Item& b) const { return a.y < b.y; }
    };
    Less_x_2 less_x_2_object() const { return {}; }
    Less_y_2 less_y_2_object() const { return {}; }
};

std::vector<int> Ids(const std::vector<Item>& items)
{
    std::vector<int> ids;
    for (const Item& item : items) ids.push_back(item.id);
    return ids;
}

enum class Layout { Random, Grid, FewValues, Line, Clustered };

std::vector<Item> Items(Layout layout, int n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> coord(-500.0, 500.0);
    std::vector<Item> items;
    const int side = std::max(1, int(std::sqrt(double(n))));
    for (int i = 0; i < n; ++i) {
        switch (layout) {
            case Layout::Random:
                items.push_back({coord(random), coord(random), i});
                break;
            // Rows and columns of equal coordinates, sorted as they come.
            case Layout::Grid:
                items.push_back({double(i % side), double(i / side), i});
                break;
            case Layout::FewValues:
                items.push_back({double(random() % 3), double(random() % 2), i});
                break;
            case Layout::Line:
                items.push_back({double(i), 7.0, i});
                break;
            // Points in a few tight heaps, -0 among the zeros.
            case Layout::Clustered: {
                const double base = double(random() % 4) * 100.0;
                const double jitter = double(int(random() % 5) - 2) * 1e-9;
                items.push_back({base + jitter, jitter == 0.0 ? -0.0 : base, i});
                break;
            }
        }
    }
    return items;
}

}  // namespace

// The triangulation's surfaces keep their triangles' order only if the
// points go in exactly as the library's spatial sort orders them: every
// layout that makes its splits meet equal keys, short ranges and the ends
// of a partition's blocks.
TEST(SpatialOrderTest, OrderIsTheLibrarysSpatialSort)
{
    const int sizes[] = {0, 1, 2, 3, 4, 5, 15, 16, 17, 31, 33, 127, 128, 129, 1000, 4099, 60000};
    const Layout layouts[] = {Layout::Random, Layout::Grid, Layout::FewValues, Layout::Line,
                              Layout::Clustered};
    for (const Layout layout : layouts)
        for (const int n : sizes) {
            std::vector<Item> ours = Items(layout, n, unsigned(n) * 31u + unsigned(layout));
            std::vector<Item> library = ours;
            sim::SpatialOrder<ItemCoords>(ours.data(), ours.data() + ours.size());
            CGAL::spatial_sort(library.begin(), library.end(), LibraryTraits());
            ASSERT_EQ(Ids(ours), Ids(library)) << "layout " << int(layout) << ", " << n << " items";
        }
}

}  // namespace LV_TEST_UNIT
