// The volume the links make on one ground triangle against a plain sum of
// the test's own on a fine grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "API3D.h"
#include "APIOperations.h"
#include "DialogFixture.h"
#include "GradedSurface.h"
#include "MeshFixture.h"
#include "Model3D.h"
#include "SiteFixture.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "elements/site/DiggingCls.h"
#include "params/AppData.h"

namespace LV_TEST_UNIT {

namespace {

using sim::GradedOperation;
using sim::PartBody;

// A yard's fill is what the calculation reads between the terrain with its
// cut and fill and the terrain with its cut alone. Where the ground crosses
// the yard's level gently inside a wide triangle, the height bends along a
// line between the samples with all of them close to one plane; the fill
// must still be the ground's depth below the level, to the last litre.
TEST(MeshVolumesTest, AYardsFillWhereTheGroundCrossesItsLevelGentlyIsWhatLiesBelowIt)
{
    struct Case {
        double gx, gy;         // the ground: 100 + gx x + gy y
        double level, dx, dy;  // the yard: level + dx x + dy y
    };
    const Case cases[] = {
        {0.0005, 0, 100.0075, 0, 0},                // level along a side of the square
        {0.0004, 0.0003, 100.01, 0, 0},             // aslant
        {0.0006, 0.0001, 100.01, 0.0001, -0.0002},  // a sloped yard
        {-0.0003, 0.0005, 100.004, 0, 0},           // crossing both triangles
    };
    constexpr double kSide = 40.0;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "ground " << k.gx << " " << k.gy << ", yard " << k.level
                                        << " " << k.dx << " " << k.dy);
        const auto ground = [&](double x, double y) { return 100 + k.gx * x + k.gy * y; };
        // The yard reaches far beyond the square: no side of it bends there.
        const auto yard = PartBody::Platform({{-500, -500}, {500, -500}, {500, 500}, {-500, 500}},
                                             k.level, {0, 0}, {k.dx, k.dy}, 1.0, 1.0);
        ASSERT_TRUE(yard);
        std::vector<GradedOperation> both(2);
        both[0] = {yard, true, {}, 1};
        both[1] = {yard, false, {}, 2};
        sim::SetReaches(both, 90, 130);
        const std::vector<const GradedOperation*> cutAndFill{&both[0], &both[1]}, cut{&both[0]};

        const API_Coord3D a{0, 0, ground(0, 0)}, b{kSide, 0, ground(kSide, 0)},
            c{kSide, kSide, ground(kSide, kSide)}, d{0, kSide, ground(0, kSide)};
        const API_Coord3D first[3] = {a, b, c}, second[3] = {a, c, d};
        const auto read = [&](const std::vector<const GradedOperation*>& ops) {
            return sim::GradedDifference(first, ops) + sim::GradedDifference(second, ops);
        };
        const double fill = read(cutAndFill) - read(cut);

        // The ground below the yard's level, summed on cells of 2 cm.
        constexpr double kCell = 0.02;
        const int n = int(std::lround(kSide / kCell));
        double want = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double x = (i + 0.5) * kCell, y = (j + 0.5) * kCell;
                want += std::max(0.0, k.level + k.dx * x + k.dy * y - ground(x, y));
            }
        want *= kCell * kCell;
        ASSERT_GT(want, 1.0);
        EXPECT_NEAR(fill, want, 2e-4 * want);
    }
}

// Between the arms of a steep U-shaped yard the fill's slope jumps where
// the nearer arm changes: from the low arm's slope, well below the ground,
// to the high arm's, a little above it. A ground triangle whose samples all
// lie on the low side or where the high slope is below the ground again
// still holds that sliver of fill.
TEST(MeshVolumesTest, AFillWhereItsSlopeJumpsBetweenTheSamplesIsMeasured)
{
    // D = 100 + 2 x: the left arm's inner side (x = 20) at 140, the right
    // arm's (x = 40) at 180; fill slopes of 1 in 2.
    const auto yard = PartBody::Platform(
        {{0, 0}, {60, 0}, {60, 40}, {40, 40}, {40, 5}, {20, 5}, {20, 40}, {0, 40}}, 100, {0, 0},
        {2, 0}, 0.5, 0.5);
    ASSERT_TRUE(yard);
    std::vector<GradedOperation> fill(1);
    fill[0] = {yard, false, {}, 1};
    sim::SetReaches(fill, 90, 250);
    // The ground rises along x faster than either slope: 0.2 m under the
    // right arm's slope at x = 30, where the slope jumps, and above it
    // from x = 30.4 on.
    const auto ground = [](double x, double) { return 174.8 + (x - 30); };
    const API_Coord3D t[3] = {
        {24, 26, ground(24, 26)}, {30.45, 20, ground(30.45, 20)}, {30.45, 36, ground(30.45, 36)}};
    const double measured = sim::GradedDifference(t, {&fill[0]});

    // The slope of the nearer arm above the ground, on cells of 1 cm.
    constexpr double kCell = 0.01;
    const auto side = [](double px, double py, const API_Coord3D& a, const API_Coord3D& b) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    double want = 0;
    for (double x = 24 + kCell / 2; x < 30.45; x += kCell)
        for (double y = 20 + kCell / 2; y < 36; y += kCell) {
            if (side(x, y, t[0], t[1]) < 0 || side(x, y, t[1], t[2]) < 0 ||
                side(x, y, t[2], t[0]) < 0)
                continue;
            const double slope = x < 30 ? 140 - 0.5 * (x - 20) : 180 - 0.5 * (40 - x);
            want += std::max(0.0, slope - ground(x, y)) * kCell * kCell;
        }
    ASSERT_GT(want, 0.5);
    // Pieces of 5 cm across the jump are weighed at points, as across an
    // upright side.
    EXPECT_NEAR(measured, want, 1e-2 * want);
}

// A road laid on the ground lies on it to the rounding of its heights, but
// one vertex of its deck lies lower: the deck dips below the ground in a
// narrow fan about it. A ground triangle whose samples all miss the fan
// (changed by no more than that rounding) still holds the cut there.
TEST(MeshVolumesTest, ACutBetweenSamplesALinkChangesByAHairIsMeasured)
{
    const auto ground = [](double x, double y) { return 100 + 0.1 * x + 0.05 * y; };
    // The deck's left side along y = 0, its right along y = -6, a hair
    // below the ground but at (10, 0), 0.2 m below.
    constexpr double kHairBelow = 1e-12, kDip = 0.2;
    const double xs[] = {0, 9.8, 10, 10.2, 20};
    std::vector<API_Coord3D> left, right;
    for (const double x : xs) {
        left.push_back({x, 0, ground(x, 0) - (x == 10 ? kDip : kHairBelow)});
        right.push_back({x, -6, ground(x, -6) - kHairBelow});
    }
    const auto road = PartBody::Strip(left, right, 1.0, 1.0, 1.0, 1.0);
    ASSERT_TRUE(road);
    std::vector<GradedOperation> cut(1);
    cut[0] = {road, true, {}, 1};
    sim::SetReaches(cut, 90, 110);
    // No corner or middle of the triangle lies within 0.2 m of x = 10.
    const API_Coord3D t[3] = {{9.75, -0.5, ground(9.75, -0.5)},
                              {10.85, -1.0, ground(10.85, -1.0)},
                              {9.65, -1.5, ground(9.65, -1.5)}};
    const double measured = sim::GradedDifference(t, {&cut[0]});

    // The dip: the low vertex's weight in the deck's triangles about it,
    // (L1, L2, R2), (L2, L3, R3) and (L2, R3, R2), on cells of 2 mm.
    const auto weight = [](double x, double y, double ax, double ay, double bx, double by,
                           double cx, double cy) {
        const double area = (bx - ax) * (cy - ay) - (cx - ax) * (by - ay);
        const double wa = ((bx - x) * (cy - y) - (cx - x) * (by - y)) / area;
        const double wb = ((cx - x) * (ay - y) - (ax - x) * (cy - y)) / area;
        const double wc = 1 - wa - wb;
        return wa >= 0 && wb >= 0 && wc >= 0 ? wa : -1.0;
    };
    const auto side = [](double px, double py, const API_Coord3D& a, const API_Coord3D& b) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    constexpr double kCell = 0.002;
    double want = 0;
    for (double x = 9.8 + kCell / 2; x < 10.2; x += kCell)
        for (double y = -1.5 + kCell / 2; y < -0.5; y += kCell) {
            if ((side(x, y, t[0], t[1]) > 0) != (side(x, y, t[1], t[2]) > 0) ||
                (side(x, y, t[1], t[2]) > 0) != (side(x, y, t[2], t[0]) > 0))
                continue;
            double w = weight(x, y, 10, 0, 9.8, 0, 10, -6);  // L2 in (L1, L2, R2)
            if (w < 0) w = weight(x, y, 10, 0, 10.2, 0, 10.2, -6);
            if (w < 0) w = weight(x, y, 10, 0, 10.2, -6, 10, -6);
            if (w > 0) want -= kDip * w * kCell * kCell;
        }
    ASSERT_LT(want, -0.01);
    // Pieces of 5 cm across the deck's creases are weighed at their middles.
    EXPECT_NEAR(measured, want, 1e-2 * -want);
}

// A road climbing round a left turn after a fill: past the inner corner the
// cut slope jumps across the corner's ray, from the later leg's heights to
// the earlier's, lower ones. Where the fill's top lies just between them,
// the road cuts a strip along the ray into the fill. A ground triangle
// whose samples all lie on the fill, on either side of the strip, still
// holds that cut.
TEST(MeshVolumesTest, ACutStripAlongAJumpBetweenSamplesOnAFillIsMeasured)
{
    // The fill: 103.25 + 0.6 x + 1.5 y over flat ground at 100.
    const auto fill = PartBody::Platform({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}},
                                         103.25, {0, 0}, {0.6, 1.5}, 1.0, 1.0);
    // The deck east along y = 0, then north along x = 0, 0.1 up a metre;
    // cut slopes of 1 in 1.
    const auto road = PartBody::Strip({{-30, 0, 100}, {0, 0, 103}, {0, 30, 106}},
                                      {{-30, -6, 100}, {6, -6, 103}, {6, 30, 106}}, 1, 1, 1, 1);
    ASSERT_TRUE(fill && road);
    std::vector<GradedOperation> ops(2);
    ops[0] = {fill, false, {}, 1};
    ops[1] = {road, true, {}, 2};
    sim::SetReaches(ops, 90, 130);
    const API_Coord3D t[3] = {{-7.8, 7.3, 100}, {-6.45, 5.9, 100}, {-6.6, 7.3, 100}};
    const double measured = sim::GradedDifference(t, {&ops[0], &ops[1]});

    // Up to the fill, less the cut: beyond the ray y = -x the slope from
    // the leg along x = 0, below it from the leg along y = 0.
    const auto side = [](double px, double py, const API_Coord3D& a, const API_Coord3D& b) {
        return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
    };
    constexpr double kCell = 0.002;
    double want = 0;
    for (double x = -7.8 + kCell / 2; x < -6.45; x += kCell)
        for (double y = 5.9 + kCell / 2; y < 7.3; y += kCell) {
            if ((side(x, y, t[0], t[1]) > 0) != (side(x, y, t[1], t[2]) > 0) ||
                (side(x, y, t[1], t[2]) > 0) != (side(x, y, t[2], t[0]) > 0))
                continue;
            const double top = 103.25 + 0.6 * x + 1.5 * y;
            const double slope = y > -x ? 103 + 0.1 * y - x : 103 + 0.1 * x + y;
            want += (std::min(top, slope) - 100) * kCell * kCell;
        }
    ASSERT_GT(want, 5.0);
    EXPECT_NEAR(measured, want, 2e-4 * want);
}

// A body with upright sides on plane ground: with its cut and fill the
// height is its design over its core and the ground elsewhere, with its cut
// alone the lower of the two over its core. Over seeded strips (a sidewalk
// of three legs) and sloped yards, and ground triangles lying partly over
// them, the integral is the test's own: each of the core's planes clipped
// to the triangle (and, for a cut alone, to where it lies below the
// ground), a linear height over each piece.
TEST(MeshVolumesTest, AnUprightSideIsMeasuredExactlyWhereItStands)
{
    struct Point {
        double x, y;
    };
    using Polygon = std::vector<Point>;
    // The part of polygon p where f >= 0, f linear.
    const auto keep = [](const Polygon& p, const auto& f) {
        Polygon out;
        for (size_t i = 0; i < p.size(); ++i) {
            const Point &u = p[i], &v = p[(i + 1) % p.size()];
            const double fu = f(u), fv = f(v);
            if (fu >= 0) out.push_back(u);
            if ((fu >= 0) != (fv >= 0)) {
                const double t = fu / (fu - fv);
                out.push_back({u.x + t * (v.x - u.x), u.y + t * (v.y - u.y)});
            }
        }
        return out;
    };
    // The integral of linear h over polygon p: its area times h at its
    // centroid, fan by fan.
    const auto integral = [](const Polygon& p, const auto& h) {
        double sum = 0;
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const Point &a = p[0], &b = p[i], &c = p[i + 1];
            const double area =
                0.5 * std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
            sum += area * h(Point{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3});
        }
        return sum;
    };
    // A plane through three points, as z at any point.
    struct Plane {
        double z0, gx, gy;
        double operator()(const Point& p) const { return z0 + gx * p.x + gy * p.y; }
    };
    const auto through = [](const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c) {
        const double det = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        const double gx = ((b.z - a.z) * (c.y - a.y) - (c.z - a.z) * (b.y - a.y)) / det;
        const double gy = ((b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z)) / det;
        return Plane{a.z - gx * a.x - gy * a.y, gx, gy};
    };

    std::mt19937 random(7);
    const auto draw = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int layout = 0; layout < 40; ++layout) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        const Plane ground{100, draw(-0.3, 0.3), draw(-0.3, 0.3)};
        // The core's pieces, each with its design plane.
        std::vector<std::pair<Polygon, Plane>> core;
        std::shared_ptr<const PartBody> body;
        if (layout % 2 == 0) {
            std::vector<API_Coord3D> left, right;
            double x = -25, y = draw(-5, 5), heading = draw(-0.4, 0.4);
            const double width = draw(1.5, 6);
            for (int i = 0; i < 4; ++i) {
                const double z = ground({x, y}) + draw(-3, 3);
                left.push_back({x, y, z});
                right.push_back({x + width * std::sin(heading), y - width * std::cos(heading),
                                 z + draw(-0.3, 0.3)});
                const double length = draw(12, 20);
                x += length * std::cos(heading), y += length * std::sin(heading);
                heading += draw(-0.4, 0.4);
            }
            body = PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone, PartBody::kNone,
                                   PartBody::kNone);
            const auto plan = [](const API_Coord3D& p) { return Point{p.x, p.y}; };
            for (size_t i = 0; i + 1 < left.size(); ++i) {
                core.push_back({{plan(left[i]), plan(left[i + 1]), plan(right[i + 1])},
                                through(left[i], left[i + 1], right[i + 1])});
                core.push_back({{plan(left[i]), plan(right[i + 1]), plan(right[i])},
                                through(left[i], right[i + 1], right[i])});
            }
        } else {
            const double w = draw(5, 20), h = draw(5, 20), turn = draw(0, 3.1);
            const double level = ground({0, 0}) + draw(-3, 3), dx = draw(-0.1, 0.1),
                         dy = draw(-0.1, 0.1);
            Polygon ring;
            std::vector<API_Coord> placed;
            for (const auto& [u, v] : {std::pair{-w, -h}, {w, -h}, {w, h}, {-w, h}}) {
                ring.push_back({u * std::cos(turn) - v * std::sin(turn),
                                u * std::sin(turn) + v * std::cos(turn)});
                placed.push_back({ring.back().x, ring.back().y});
            }
            body = PartBody::Platform(placed, level, {0, 0}, {dx, dy}, PartBody::kNone,
                                      PartBody::kNone);
            core.push_back({ring, Plane{level, dx, dy}});
        }
        ASSERT_TRUE(body);
        std::vector<GradedOperation> ops(2);
        ops[0] = {body, true, {}, 1};
        ops[1] = {body, false, {}, 2};
        sim::SetReaches(ops, 60, 140);
        const bool cutAlone = layout % 4 >= 2;
        std::vector<const GradedOperation*> order{&ops[0]};
        if (!cutAlone) order.push_back(&ops[1]);

        // A ground triangle lying over part of the core.
        Point t[3];
        API_Coord3D corners[3];
        for (int k = 0; k < 3; ++k) {
            t[k] = {draw(-30, 30), draw(-25, 25)};
            corners[k] = {t[k].x, t[k].y, ground(t[k])};
        }
        const double turning =
            (t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[2].x - t[0].x) * (t[1].y - t[0].y);
        if (std::fabs(turning) < 50) continue;
        double want = 0;
        for (const auto& entry : core) {
            const auto& design = entry.second;
            Polygon p = entry.first;
            for (int k = 0; k < 3 && p.size() >= 3; ++k) {
                const Point a = t[k], b = t[(k + 1) % 3];
                p = keep(p, [&](const Point& q) {
                    return (turning > 0 ? 1 : -1) *
                           ((b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x));
                });
            }
            const auto change = [&](const Point& q) { return design(q) - ground(q); };
            if (cutAlone) p = keep(p, [&](const Point& q) { return -change(q); });
            if (p.size() >= 3) want += integral(p, change);
        }
        const double measured = sim::GradedDifference(corners, order);
        EXPECT_NEAR(measured, want, 1e-7 * std::fabs(want) + 1e-6);
    }
}

// Round a yard's convex corner its slopes are cones: along each ray from
// the corner every surface is linear in the distance, the ground too.
// Over seeded yards on sloped ground, with ground triangles about a corner
// (its faces, its cones and their toes on the ground), the integral is a
// plain sum of the test's own over a fine grid of the triangle.
TEST(MeshVolumesTest, ACornersConesAreMeasuredAsAFineGridSumsThem)
{
    std::mt19937 random(11);
    const auto draw = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    for (int layout = 0; layout < 6; ++layout) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        const double gx = draw(-0.3, 0.3), gy = draw(-0.3, 0.3);
        const auto ground = [&](double x, double y) { return 100 + gx * x + gy * y; };
        const double w = draw(8, 15), h = draw(8, 15);
        const auto yard = PartBody::Platform(
            {{-w, -h}, {w, -h}, {w, h}, {-w, h}}, 100 + draw(-4, 4), {0, 0},
            {draw(-0.05, 0.05), draw(-0.05, 0.05)}, draw(0.4, 1.5), draw(0.4, 1.5));
        ASSERT_TRUE(yard);
        std::vector<GradedOperation> ops(2);
        ops[0] = {yard, true, {}, 1};
        ops[1] = {yard, false, {}, 2};
        sim::SetReaches(ops, 60, 140);
        const std::vector<const GradedOperation*> order{&ops[0], &ops[1]};
        // About the corner (w, h), reaching well out beyond it.
        API_Coord3D t[3];
        for (const auto& [k, x, y] :
             {std::tuple{0, w - 6, h - 6}, {1, w + 25, h - 4}, {2, w - 3, h + 25}})
            t[k] = {x + draw(-2, 2), y + draw(-2, 2), ground(x, y)};
        for (API_Coord3D& c : t) c.z = ground(c.x, c.y);
        const double measured = sim::GradedDifference(t, order);

        // The difference at each small triangle's centroid, 1,500 a side.
        constexpr int kSide = 1500;
        double want = 0;
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; i + j < kSide; ++j)
                for (const double at : {1.0 / 3, 2.0 / 3}) {
                    if (at > 0.5 && i + j + 2 > kSide) continue;
                    const double u = (i + at) / kSide, v = (j + at) / kSide;
                    const double x = t[0].x + u * (t[1].x - t[0].x) + v * (t[2].x - t[0].x);
                    const double y = t[0].y + u * (t[1].y - t[0].y) + v * (t[2].y - t[0].y);
                    want += sim::GradedHeight(order, x, y, ground(x, y)) - ground(x, y);
                }
        const double area = 0.5 * std::fabs((t[1].x - t[0].x) * (t[2].y - t[0].y) -
                                            (t[2].x - t[0].x) * (t[1].y - t[0].y));
        want *= area / (double(kSide) * kSide);
        EXPECT_NEAR(measured, want, 1e-6 * std::fabs(want) + 1e-4);
    }
}

// Where a body may reach between a piece's samples, the piece is cut along
// the planes of the links' surfaces, and where a line of a body crosses it,
// along that line, instead of being halved down to pieces of 5 cm; the
// halving is kept as the reference. Over drawn layouts of yards, roads and
// channels on sloped ground, in drawn link orders, both measure the same to
// the halving's own error: it weighs a line between its samples no finer
// than its smallest pieces, and against a fine grid of these layouts it
// strays by up to 2e-4 of the size (where cutting along the lines keeps
// within the grid's own noise).
TEST(MeshVolumesTest, CuttingAlongPlanesMeasuresWhatHalvingMeasures)
{
    std::mt19937 random(20261218);
    const auto draw = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    // A slope's tangent, now and then upright.
    const auto slope = [&] { return draw(0, 1) < 0.2 ? PartBody::kNone : draw(0.3, 1.5); };
    for (int layout = 0; layout < 24; ++layout) {
        SCOPED_TRACE(testing::Message() << "layout " << layout);
        const double gx = draw(-0.3, 0.3), gy = draw(-0.3, 0.3);
        const auto ground = [&](double x, double y) { return 100 + gx * x + gy * y; };
        std::vector<std::shared_ptr<const PartBody>> bodies;
        const int count = 1 + int(draw(0, 3));
        for (int k = 0; k < count; ++k) {
            const double cx = draw(-10, 10), cy = draw(-10, 10);
            const int kind = int(draw(0, 3));
            std::shared_ptr<const PartBody> body;
            if (kind == 0) {
                const double w = draw(5, 15), h = draw(5, 15), turn = draw(0, 3.1);
                std::vector<API_Coord> ring;
                for (const auto& [u, v] : {std::pair{-w, -h}, {w, -h}, {w, h}, {-w, h}})
                    ring.push_back({cx + u * std::cos(turn) - v * std::sin(turn),
                                    cy + u * std::sin(turn) + v * std::cos(turn)});
                body = PartBody::Platform(ring, ground(cx, cy) + draw(-3, 3), {cx, cy},
                                          {draw(-0.1, 0.1), draw(-0.1, 0.1)}, slope(), slope());
            } else if (kind == 1) {
                std::vector<API_Coord3D> left, right;
                double x = cx - 30, y = cy + draw(-5, 5), z = ground(x, y) + draw(-2, 2);
                for (int i = 0; i < 4; ++i) {
                    left.push_back({x, y, z});
                    right.push_back({x, y - 6, z});
                    x += draw(12, 20);
                    y += draw(-6, 6);
                    z += draw(-1.5, 1.5);
                }
                body = PartBody::Strip(left, right, slope(), slope(), slope(), slope());
            } else {
                std::vector<API_Coord3D> path;
                double x = cx - 25, y = cy + draw(-5, 5);
                for (int i = 0; i < 3; ++i) {
                    path.push_back({x, y, ground(x, y) - draw(0.5, 2)});
                    x += draw(15, 25);
                    y += draw(-8, 8);
                }
                const double bottom = draw(0.5, 2);
                body = PartBody::Channel(path, bottom + draw(0, 3), bottom, draw(0.5, 2));
            }
            ASSERT_TRUE(body);
            bodies.push_back(body);
        }
        std::vector<GradedOperation> ops;
        for (size_t k = 0; k < bodies.size(); ++k) {
            if (bodies[k]->HasFill() && draw(0, 1) < 0.8)
                ops.push_back({bodies[k], false, {}, UInt64(ops.size() + 1)});
            if (bodies[k]->HasCut() && draw(0, 1) < 0.8)
                ops.push_back({bodies[k], true, {}, UInt64(ops.size() + 1)});
        }
        if (ops.empty()) continue;
        sim::SetReaches(ops, 60, 140);
        std::vector<const GradedOperation*> order;
        for (const GradedOperation& op : ops) order.push_back(&op);
        std::shuffle(order.begin(), order.end(), random);

        const API_Coord3D a{-40, -40, ground(-40, -40)}, b{40, -40, ground(40, -40)},
            c{40, 40, ground(40, 40)}, d{-40, 40, ground(-40, 40)};
        const API_Coord3D first[3] = {a, b, c}, second[3] = {a, c, d};
        double cut = 0, halved = 0, size = 0;
        for (const auto* t : {&first, &second}) {
            const double along = sim::GradedDifference(*t, order);
            const double reference = sim::GradedDifference(*t, order, true);
            cut += along;
            halved += reference;
            size += std::fabs(reference);
        }
        EXPECT_NEAR(cut, halved, 2.5e-4 * size + 1e-3);
    }
}

}  // namespace

// The calculation reads its copy of the terrain once per link removed, and
// a copy of the same plan takes the terrain's surface with what was
// integrated over it. Whatever was read before, on the copy or on the
// terrain, every read is the volume a mesh of its own surface measures with
// the same links, bit for bit.
class MeshVolumesSiteTest : public SiteFixture {
protected:
    struct Link {
        API_Guid operatorGuid;
        UInt32 operation, flags;
    };

    std::vector<Link> TerrainLinks() const
    {
        GS::Array<API_Guid> linked;
        EXPECT_EQ(HostGetSolidLinkedElements(terrain.header.guid, &linked), NoError);
        std::vector<Link> links;
        for (UInt32 i = 0; i < linked.GetSize(); ++i) {
            API_SolidLinkInfo info{};
            if (HostGetSolidLinkInfo(terrain.header.guid, linked[i], &info) == NoError)
                links.push_back({linked[i], info.operation, info.flags});
        }
        return links;
    }

    // A mesh of the terrain's plan with these links.
    API_Element Copy(const std::vector<Link>& links) const
    {
        API_Element copy = terrain;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        EXPECT_EQ(GetElementMemo(&memo, terrain), NoError);
        EXPECT_EQ(HostCreateElement(&copy, &memo), NoError);
        HostDisposeElementMemo(&memo);
        for (const Link& link : links)
            EXPECT_EQ(HostCreateSolidLink(copy.header.guid, link.operatorGuid, link.operation,
                                          link.flags),
                      NoError);
        return copy;
    }

    static double Volume(const API_Element& mesh)
    {
        double volume = -1.0;
        EXPECT_EQ(HostGetElementVolume(mesh.header.guid, 0.0, &volume), NoError);
        return volume;
    }

    // The volume with these links on a surface triangulated anew: another
    // plan is triangulated first, so that the copy takes no surface.
    double Fresh(const std::vector<Link>& links)
    {
        MeshShape other;
        other.contours = {Square(0, 0, 10, 10, 1.0)};
        Volume(CreateMesh(other));
        const API_Element copy = Copy(links);
        EXPECT_NE(host.Models().GroundOf(copy.header.guid),
                  host.Models().GroundOf(terrain.header.guid));
        return Volume(copy);
    }
};

TEST_F(MeshVolumesSiteTest, EveryReadOfACopyIsTheVolumeMeasuredAnew)
{
    gAppData->diggingSettings.SetDefaults();
    // A terrain of many triangles, so that each link reaches some alone.
    MeshShape shape;
    shape.contours = {Square(0, 0, 200, 200, 100)};
    for (int i = 1; i < 40; ++i)
        for (int j = 1; j < 40; ++j) {
            const double x = 5 * i + 0.3 * (j % 3), y = 5 * j + 0.2 * (i % 4);
            shape.levelLines.push_back({{x, y, sitefixture::PlaneZ(x, y) + 0.4 * ((i * j) % 5)}});
        }
    terrain = CreateTaggedTerrain(shape);
    // Three plateaus, cut and fill each, reaching over each other in part.
    const double corners[][3] = {{20, 20, 103.0}, {130, 30, 117.0}, {140, 140, 125.0}};
    for (const auto& c : corners) {
        const double level = c[2];
        ExpectOk(kPlateauSettingsDialogId,
                 [level](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), level); });
        DiggingCls digging;
        ASSERT_EQ(digging.CreateFromFill(Rectangle(c[0], c[1], c[0] + 40, c[1] + 30), terrain), 0);
    }
    const std::vector<Link> all = TerrainLinks();
    ASSERT_EQ(all.size(), 6u);
    const auto without = [](std::vector<Link> links, std::vector<size_t> gone) {
        std::sort(gone.rbegin(), gone.rend());
        for (const size_t k : gone) links.erase(links.begin() + std::ptrdiff_t(k));
        return links;
    };

    const double terrainVolume = Volume(terrain);
    const API_Element copy = Copy(all);
    ASSERT_EQ(host.Models().GroundOf(copy.header.guid),
              host.Models().GroundOf(terrain.header.guid));
    EXPECT_EQ(Volume(copy), terrainVolume);
    EXPECT_EQ(terrainVolume, Fresh(all));

    // Links removed out of order, the terrain read between, one put back
    // (last now).
    ASSERT_EQ(HostRemoveSolidLink(copy.header.guid, all[3].operatorGuid), NoError);
    const double one = Volume(copy);
    EXPECT_EQ(one, Fresh(without(all, {3})));
    ASSERT_EQ(HostRemoveSolidLink(copy.header.guid, all[0].operatorGuid), NoError);
    EXPECT_EQ(Volume(copy), Fresh(without(all, {0, 3})));
    EXPECT_EQ(Volume(terrain), terrainVolume);
    ASSERT_EQ(
        HostCreateSolidLink(copy.header.guid, all[3].operatorGuid, all[3].operation, all[3].flags),
        NoError);
    std::vector<Link> back = without(all, {0, 3});
    back.push_back(all[3]);
    EXPECT_EQ(Volume(copy), Fresh(back));

    // A calculation's reads on a second copy: newest first, each read twice.
    const API_Element second = Copy(all);
    std::vector<Link> left = all;
    while (!left.empty()) {
        const double read = Volume(second);
        EXPECT_EQ(Volume(second), read);
        EXPECT_EQ(read, Fresh(left)) << left.size() << " links";
        ASSERT_EQ(HostRemoveSolidLink(second.header.guid, left.back().operatorGuid), NoError);
        left.pop_back();
    }
}

// Far from a body the ground's triangles are passed over by blocks, where
// the bodies' surfaces keep clear of the ground's heights: heights above
// the mesh's level, the bodies' absolute. The same ground at another
// level (above or below), its points' heights moved the other way by as
// much, changes by as much.
TEST_F(MeshVolumesSiteTest, TheEarthworksOnAGroundRaisedByItsLevelAreThoseOnItsPoints)
{
    gAppData->diggingSettings.SetDefaults();
    // The cut links alone, or the fill links alone: a cut's block kept
    // clear of the ground is no fill's.
    const auto change = [&](double level, UInt32 kept) {
        MeshShape shape;
        shape.level = level;
        shape.contours = {Square(0, 0, 300, 300, 150 - level)};
        for (int i = 1; i < 150; ++i)
            for (int j = 1; j < 150; ++j) {
                const double x = 2 * i + 0.3 * (j % 3), y = 2 * j + 0.2 * (i % 4);
                shape.levelLines.push_back(
                    {{x, y, sitefixture::PlaneZ(x, y) + 50 - level + 0.4 * ((i * j) % 5)}});
            }
        terrain = CreateTaggedTerrain(shape);
        const double before = Volume(terrain);
        // A yard cutting deep in, one filling high: their slopes reach out
        // beyond the blocks round their cores.
        const double corners[][3] = {{60, 60, 125.0}, {200, 190, 205.0}};
        for (const auto& c : corners) {
            const double yard = c[2];
            ExpectOk(kPlateauSettingsDialogId,
                     [yard](sim::DialogDriver& d) { d.Type(ItemNamed(d, "level"), yard); });
            DiggingCls digging;
            EXPECT_EQ(digging.CreateFromFill(Rectangle(c[0], c[1], c[0] + 40, c[1] + 30), terrain),
                      0);
        }
        const std::vector<Link> links = TerrainLinks();
        EXPECT_EQ(links.size(), 4u);
        for (const Link& link : links)
            if (link.operation != kept)
                EXPECT_EQ(HostRemoveSolidLink(terrain.header.guid, link.operatorGuid), NoError);
        EXPECT_EQ(TerrainLinks().size(), 2u);
        return Volume(terrain) - before;
    };
    for (const UInt32 kept : {UInt32(APISolid_Substract), UInt32(APISolid_Add)}) {
        const double onPoints = change(0.0, kept);
        EXPECT_GT(std::fabs(onPoints), 1000.0);
        for (const double level : {120.0, -120.0})
            EXPECT_NEAR(change(level, kept), onPoints, 1e-6 * std::fabs(onPoints))
                << "level " << level << (kept == APISolid_Add ? " fill" : " cut");
    }
}

// Meshes whose volume is read and then left, as the calculation's copies
// are: their cache entries go in a sweep of the caches, which reading the
// bodies of a new mesh's operators may start. The mesh being read keeps its
// entry and measures as it should.
TEST_F(MeshVolumesSiteTest, AVolumeReadWhileTheCachesAreSweptIsMeasured)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    for (int k = 0; k < 40; ++k) {
        shape.contours[0][0].z = 1.0 + 0.01 * k;
        const API_Element mesh = CreateMesh(shape);
        Volume(mesh);
        GS::Array<API_Guid> gone;
        gone.Push(mesh.header.guid);
        ASSERT_EQ(HostDeleteElements(gone), NoError);
    }
    shape.contours[0][0].z = 1.0;
    const API_Element mesh = CreateMesh(shape);
    const double alone = Volume(mesh);
    // Read anew with a link whose operator (a fill: no body) no read met.
    const API_Element linked = CreateMesh(shape);
    const API_Element fill = Rectangle(2, 2, 4, 4);
    ASSERT_EQ(HostCreateSolidLink(linked.header.guid, fill.header.guid, APISolid_Add, 0), NoError);
    EXPECT_EQ(Volume(linked), alone);
    EXPECT_EQ(Volume(linked), alone);
}

// A mesh's surface made anew may lie where an earlier one lay, gone while
// other reads (its model) made the one between: its prisms are summed for
// it, not taken for the one gone.
TEST_F(MeshVolumesSiteTest, AMeshsPrismsFollowItsSurfaceWhateverReadItBetween)
{
    MeshShape shape;
    shape.contours = {Square(0, 0, 10, 10, 1.0)};
    const API_Element mesh = CreateMesh(shape);
    // The first corner (and the ring's closing copy of it) raised to z.
    const auto raise = [&](double z) {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        ASSERT_EQ(HostGetElementMemo(mesh.header.guid, &memo), NoError);
        (*memo.heights)[1] = (*memo.heights)[5] = z;
        API_Element changed = mesh, mask;
        std::memset(&mask, 0, sizeof mask);
        ASSERT_EQ(HostChangeElement(&changed, &mask, &memo, APIMemoMask_MeshData, true), NoError);
        HostDisposeElementMemo(&memo);
    };
    const auto model = [&] {
        API_ElemInfo3D info{};
        ASSERT_EQ(HostGetElement3DInfo(mesh.header, &info), NoError);
    };
    Volume(mesh);
    for (int k = 2; k <= 7; ++k) {
        raise(double(k));
        model();
        raise(double(k) + 0.5);
        model();
        const double measured = Volume(mesh);
        shape.contours[0][0].z = double(k) + 0.5;
        EXPECT_EQ(measured, Volume(CreateMesh(shape))) << k;
    }
}

}  // namespace LV_TEST_UNIT
