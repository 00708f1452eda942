// The cut and fill surfaces of the earthwork bodies, point by point against
// figures worked out by hand from the bodies' definitions.

#include "PartBodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

using sim::PartBody;

constexpr double kInf = PartBody::kNone;

struct Probe {
    const char* what;
    double x, y;
    double cut;   // kInf: none
    double fill;  // -kInf: none
};

void ExpectProbes(const PartBody& body, const std::vector<Probe>& probes)
{
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        // Caps far off: the surfaces themselves.
        const double cut = body.Cut(p.x, p.y, 1e6);
        const double fill = body.Fill(p.x, p.y, -1e6);
        if (p.cut == kInf)
            EXPECT_GE(cut, 1e6);
        else
            EXPECT_NEAR(cut, p.cut, 1e-9);
        if (p.fill == -kInf)
            EXPECT_LE(fill, -1e6);
        else
            EXPECT_NEAR(fill, p.fill, 1e-9);
    }
}

TEST(PartBodiesTest, APlatformSlopesFromItsNearestBorder)
{
    // 10 x 10 m at 5 m, the cut at 45 degrees (tan 1), the fill at tan 0.5.
    const auto body =
        PartBody::Platform({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5.0, {0, 0}, {0, 0}, 1.0, 0.5);
    ASSERT_TRUE(body);
    ExpectProbes(*body, {
                            {"inside", 5, 5, 5, 5},
                            {"on the border", 10, 5, 5, 5},
                            {"beside a side", 13, 5, 8, 3.5},
                            {"beyond a corner", 13, 14, 10, 2.5},
                        });
    // Where a cut cannot reach below the cap, the answer stays at or above it.
    EXPECT_GE(body->Cut(30, 5, 20.0), 20.0);
    EXPECT_NEAR(body->Cut(30, 5, 30.0), 25.0, 1e-9);
    EXPECT_LE(body->Fill(30, 5, -4.0), -4.0);
}

TEST(PartBodiesTest, ASlopedPlatformRisesAlongItsDirection)
{
    // Rising 0.1 a metre along +y from (0, 0) at 5 m; slopes at tan 1.
    const auto body =
        PartBody::Platform({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5.0, {0, 0}, {0, 0.1}, 1.0, 1.0);
    ASSERT_TRUE(body);
    ExpectProbes(*body, {
                            {"inside", 5, 5, 5.5, 5.5},
                            {"beside the high side", 5, 12, 8, 4},
                            {"beside the right side", 12, 4, 5.4 + 2, 5.4 - 2},
                        });
}

TEST(PartBodiesTest, UprightSidesAndAStripsEndsHaveNoSlope)
{
    // A strip along x from 0 to 20, left edge y 2, right edge y 0, heights
    // rising 0.1 a metre along x; slopes only on the left side.
    std::vector<API_Coord3D> left, right;
    for (int i = 0; i <= 20; ++i) {
        left.push_back({double(i), 2, 0.1 * i});
        right.push_back({double(i), 0, 0.1 * i});
    }
    const auto body = PartBody::Strip(left, right, 1.0, 1.0, kInf, kInf);
    ASSERT_TRUE(body);
    ExpectProbes(*body, {
                            {"on the deck", 10.5, 1, 1.05, 1.05},
                            {"beside the left edge", 10, 5, 4, -2},
                            {"beside the right edge", 10, -3, kInf, -kInf},
                            {"beyond the end", 25, 1, kInf, -kInf},
                            // Nearest the corner (20, 2) but beyond the end line:
                            // the body ends in its upright plane.
                            {"beyond the corner", 23, 6, kInf, -kInf},
                            // Beside the last leg, short of the end line.
                            {"beside the corner", 19.5, 6, 1.95 + 4, 1.95 - 4},
                        });
    // A sidewalk: upright everywhere.
    const auto walk = PartBody::Strip(left, right, kInf, kInf, kInf, kInf);
    ASSERT_TRUE(walk);
    ExpectProbes(*walk, {{"on it", 4, 1, 0.4, 0.4}, {"off it", 4, 2.5, kInf, -kInf}});
}

TEST(PartBodiesTest, AChannelCutsItsProfileAlongItsPath)
{
    // A bottom along x at 10 m, 2 m deep, 1 m wide at the bottom and 3 m at
    // the top: its sides rise 2 m over 1 m.
    const auto body = PartBody::Channel({{0, 0, 10}, {50, 0, 10}}, 1.5, 0.5, 2.0);
    ASSERT_TRUE(body);
    EXPECT_FALSE(body->HasFill());
    ExpectProbes(*body, {
                            {"on the axis", 20, 0, 10, -kInf},
                            {"at the bottom's edge", 20, 0.5, 10, -kInf},
                            {"up the side", 20, -1.0, 11, -kInf},
                            {"beyond the top, running on", 20, 3, 15, -kInf},
                        });
    // A channel with upright sides ends at its bottom's width.
    const auto upright = PartBody::Channel({{0, 0, 10}, {50, 0, 10}}, 0.5, 0.5, 2.0);
    ASSERT_TRUE(upright);
    ExpectProbes(*upright, {{"inside", 20, 0.4, 10, -kInf}, {"outside", 20, 0.6, kInf, -kInf}});
    // What cannot be a channel is none.
    EXPECT_FALSE(PartBody::Channel({{0, 0, 10}}, 1, 1, 1));
    EXPECT_FALSE(PartBody::Channel({{0, 0, 10}, {1, 0, 10}}, 1, 1, 0));
    EXPECT_FALSE(PartBody::Channel({{0, 0, 10}, {1, 0, 10}}, NAN, 1, 1));
}

TEST(PartBodiesTest, ManyBorderPartsAreFoundAsAScanFindsThem)
{
    // A strip of 200 parts a side along an arc: the bucketed search against
    // the plain scan of the same parts, written here.
    std::vector<API_Coord3D> left, right;
    for (int i = 0; i <= 200; ++i) {
        const double a = 0.01 * i;
        left.push_back({60 * std::cos(a), 60 * std::sin(a), 100 + 0.05 * i});
        right.push_back({52 * std::cos(a), 52 * std::sin(a), 100 + 0.05 * i});
    }
    const auto body = PartBody::Strip(left, right, 0.7, 0.4, 0.9, 0.3);
    ASSERT_TRUE(body);
    for (int k = 0; k < 400; ++k) {
        const double x = -80 + 0.41 * k, y = -20 + 0.37 * ((k * 37) % 400);
        // The plain scan: the nearest of every border part.
        double best = kInf, cut = kInf, fill = -kInf;
        int leg = -1;
        const auto consider = [&](const API_Coord3D& a, const API_Coord3D& b, double tc, double tf,
                                  bool upright, int leg0) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
            t = std::clamp(t, 0.0, 1.0);
            const double d = std::hypot(x - a.x - t * dx, y - a.y - t * dy);
            if (d < best - 1e-9 || (!upright && d <= best + 1e-9 && cut == kInf)) {
                best = d;
                leg = leg0;
                const double z = a.z + t * (b.z - a.z);
                cut = upright ? kInf : z + d * tc;
                fill = upright ? -kInf : z - d * tf;
            }
        };
        for (int i = 0; i < 200; ++i) consider(left[i], left[i + 1], 0.7, 0.4, false, i);
        for (int i = 0; i < 200; ++i) consider(right[i], right[i + 1], 0.9, 0.3, false, i);
        consider(left[0], right[0], 0, 0, true, -1);
        consider(left[200], right[200], 0, 0, true, -1);
        // Beyond an end line, nearest its leg: no slope. The first end line
        // lies along y = 0 with the deck above it; the last runs out from
        // the centre at 2 rad with the deck clockwise of it.
        if ((leg == 0 && y < 0) || (leg == 199 && std::cos(2.0) * y - std::sin(2.0) * x > 0))
            cut = kInf, fill = -kInf;
        const double r = std::hypot(x, y), a = std::atan2(y, x);
        if (r > 51.99 && r < 60.01 && a > -0.001 && a < 2.001) continue;  // on the deck
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
        const double gotCut = body->Cut(x, y, 1e6), gotFill = body->Fill(x, y, -1e6);
        if (cut == kInf)
            EXPECT_GE(gotCut, 1e6);
        else
            EXPECT_NEAR(gotCut, cut, 1e-6);
        if (fill == -kInf)
            EXPECT_LE(gotFill, -1e6);
        else
            EXPECT_NEAR(gotFill, fill, 1e-6);
    }
}

TEST(PartBodiesTest, ALongThinRoadWithAHairpinIsSearchedAsAScanSearchesIt)
{
    // 1.5 km out at 35 degrees, round a hairpin and back 24 m beside
    // itself, 8 m wide, sampled every 5 m: the deck's triangles and the
    // nearest border part against a plain scan written here, at points
    // drawn on and beside it (between the legs the nearest part jumps from
    // one leg to the other). The cut object and the fill object are twins
    // sharing their searches, asked in turn with caps near and far.
    std::vector<API_Coord3D> centre;
    const double ux = std::cos(0.61), uy = std::sin(0.61);
    const auto at = [&](double along, double across, double z) {
        return API_Coord3D{1000 + along * ux - across * uy, 2000 + along * uy + across * ux, z};
    };
    std::vector<API_Coord3D> left, right;
    const auto add = [&](double along, double across, double nx, double ny, double s) {
        const double z = 100 + 0.01 * s + std::sin(s / 50);
        const API_Coord3D c = at(along, across, z);
        const double wx = nx * ux - ny * uy, wy = nx * uy + ny * ux;
        left.push_back({c.x + 4 * wx, c.y + 4 * wy, z});
        right.push_back({c.x - 4 * wx, c.y - 4 * wy, z});
    };
    double s = 0;
    for (int i = 0; i <= 300; ++i, s += 5) add(5.0 * i, 0, 0, 1, s);
    for (int k = 1; k < 12; ++k, s += 3) {
        const double a = 3.14159265358979 * k / 12;
        add(1500 + 12 * std::sin(a), 12 - 12 * std::cos(a), -std::sin(a), std::cos(a), s);
    }
    for (int i = 300; i >= 0; --i, s += 5) add(5.0 * i, 24, 0, -1, s);
    const size_t n = left.size();
    const double tans[4] = {0.7, 0.4, 0.9, 0.3};
    const auto cutBody = PartBody::Strip(left, right, tans[0], tans[1], tans[2], tans[3]);
    const auto fillBody = PartBody::Strip(left, right, tans[0], tans[1], tans[2], tans[3]);
    ASSERT_TRUE(cutBody && fillBody);
    EXPECT_TRUE(PartBody::ShareSearches(*cutBody, *fillBody));
    const auto other = PartBody::Strip(left, right, tans[0], tans[1], 0.8, tans[3]);
    EXPECT_FALSE(PartBody::ShareSearches(*cutBody, *other));

    // The scan: the first deck triangle holding the point, else the nearest
    // part (a sloped one before an upright one at a tie, then the first).
    const auto scan = [&](double x, double y, double* cut, double* fill) -> bool {
        for (size_t i = 0; i + 1 < n; ++i)
            for (const auto& t : {std::array{left[i], left[i + 1], right[i + 1]},
                                  std::array{left[i], right[i + 1], right[i]}}) {
                const auto cross = [](const API_Coord3D& a, const API_Coord3D& b, double px,
                                      double py) {
                    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                };
                const double area = cross(t[0], t[1], t[2].x, t[2].y);
                const double wa = cross(t[1], t[2], x, y) / area,
                             wb = cross(t[2], t[0], x, y) / area,
                             wc = cross(t[0], t[1], x, y) / area;
                if (wa < -1e-12 || wb < -1e-12 || wc < -1e-12) continue;
                *cut = *fill = wa * t[0].z + wb * t[1].z + wc * t[2].z;
                return true;
            }
        double best = kInf;
        bool bestUpright = true;
        const auto consider = [&](const API_Coord3D& a, const API_Coord3D& b, double tc,
                                  double tf) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double t =
                std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            const double d = std::hypot(x - a.x - t * dx, y - a.y - t * dy);
            const bool upright = tc == kInf;
            if (!(d < best - 1e-9 || (d <= best + 1e-9 && bestUpright && !upright))) return;
            best = d, bestUpright = upright;
            const double z = a.z + t * (b.z - a.z);
            *cut = upright ? kInf : z + d * tc;
            *fill = upright ? -kInf : z - d * tf;
        };
        for (size_t i = 0; i + 1 < n; ++i) consider(left[i], left[i + 1], tans[0], tans[1]);
        for (size_t i = 0; i + 1 < n; ++i) consider(right[i], right[i + 1], tans[2], tans[3]);
        consider(left[0], right[0], kInf, kInf);
        consider(left[n - 1], right[n - 1], kInf, kInf);
        return false;
    };
    double lowestDesign = kInf;
    for (const API_Coord3D& v : left) lowestDesign = std::min(lowestDesign, v.z);
    std::mt19937 random(96);
    std::uniform_real_distribution<double> along(60, 1560), across(-30, 54), coin(0, 1);
    int bounded = 0;
    for (int k = 0; k < 3000; ++k) {
        const double a = along(random), c = across(random);
        const API_Coord3D p = at(a, c, 0);
        SCOPED_TRACE(std::to_string(a) + " along, " + std::to_string(c) + " across");
        double cut = kInf, fill = -kInf;
        scan(p.x, p.y, &cut, &fill);
        // A cap just above the cut asks within a short reach; one below it
        // finds no cut there, one just above the road's lowest finds no
        // part near. The fill is asked next at the same point.
        const double pick = coin(random);
        const double cap = pick < 0.3 ? cut + 0.5 : pick < 0.6 ? cut - 0.5 : lowestDesign + 0.01;
        const double gotCut = cutBody->Cut(p.x, p.y, cap);
        if (cut < cap)
            EXPECT_NEAR(gotCut, cut, 1e-9);
        else
            EXPECT_GE(gotCut, cap);
        EXPECT_NEAR(fillBody->Fill(p.x, p.y, -1e6), fill, 1e-9);
        EXPECT_NEAR(fillBody->Cut(p.x, p.y, 1e6), cut, 1e-9);
        // A slope's bound over a piece lies at or below its cut anywhere on
        // it off the deck; the surfaces' bounds, where they give one, at or
        // below the cut (above the fill) anywhere on it, deck and all.
        if (k % 100 == 0) {
            double lowest = kInf, lowestAll = kInf, highestAll = -kInf;
            for (double dx = -2; dx <= 2; dx += 0.25)
                for (double dy = -2; dy <= 2; dy += 0.25) {
                    double c2 = kInf, f2 = -kInf;
                    if (!scan(p.x + dx, p.y + dy, &c2, &f2)) lowest = std::min(lowest, c2);
                    lowestAll = std::min(lowestAll, c2), highestAll = std::max(highestAll, f2);
                }
            EXPECT_LE(cutBody->SlopeBound(true, p.x, p.y, 3), lowest + 1e-9);
            const double cutBound = cutBody->SurfaceBound(true, p.x, p.y, 3);
            const double fillBound = fillBody->SurfaceBound(false, p.x, p.y, 3);
            EXPECT_LE(cutBound, lowestAll + 1e-9);
            EXPECT_GE(fillBound, highestAll - 1e-9);
            bounded += cutBound > -kInf && fillBound < kInf;
        }
        // Focused on a piece about the point, the searches there answer as
        // the scan does, as the whole search does.
        if (k % 20 == 0) {
            const double r = 0.5 + 6 * coin(random);
            cutBody->FocusOn(p.x, p.y, r);
            for (int j = 0; j < 40; ++j) {
                const double a2 = 2 * 3.14159265358979 * coin(random), d = r * coin(random);
                const double x = p.x + d * std::cos(a2), y = p.y + d * std::sin(a2);
                double c2 = kInf, f2 = -kInf;
                scan(x, y, &c2, &f2);
                EXPECT_NEAR(cutBody->Cut(x, y, 1e6), c2, 1e-9) << x << " " << y;
                EXPECT_NEAR(fillBody->Fill(x, y, -1e6), f2, 1e-9) << x << " " << y;
            }
            // A piece within it, as a split triangle's, may keep the focus.
            const double sx = p.x + r / 3, sy = p.y, sr = r / 2;
            fillBody->FocusOn(sx, sy, sr);
            for (int j = 0; j < 20; ++j) {
                const double a2 = 2 * 3.14159265358979 * coin(random), d = sr * coin(random);
                const double x = sx + d * std::cos(a2), y = sy + d * std::sin(a2);
                double c2 = kInf, f2 = -kInf;
                scan(x, y, &c2, &f2);
                EXPECT_NEAR(cutBody->Cut(x, y, 1e6), c2, 1e-9) << x << " " << y;
                EXPECT_NEAR(fillBody->Fill(x, y, -1e6), f2, 1e-9) << x << " " << y;
            }
            cutBody->Unfocus();
        }
    }
    // Beside the road, away from its deck, the surfaces have bounds.
    EXPECT_GT(bounded, 5);
}

// The plan distance from (x, y) to the segment ab.
double ToSegment(const API_Coord3D& a, const API_Coord3D& b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - a.x - t * dx, y - a.y - t * dy);
}

double ToLines(const std::vector<std::vector<API_Coord3D>>& lines, double x, double y)
{
    double best = kInf;
    for (const auto& line : lines)
        for (size_t i = 0; i + 1 < line.size(); ++i)
            best = std::min(best, ToSegment(line[i], line[i + 1], x, y));
    return best;
}

TEST(PartBodiesTest, DividesLieWhereTheNearestBorderPartChangesBetweenPartsApart)
{
    // A road turning back on itself round two left corners, rising 2 m a
    // leg: its inner side's first and last legs lie 32 m apart, and between
    // them the cut steps from one leg's height to the other's along
    // y = 100, from its end lines (past them neither slopes) to where the
    // middle leg comes nearer.
    const std::vector<API_Coord3D> left{{60, 84, 90}, {116, 84, 92}, {116, 116, 94}, {60, 116, 96}};
    const std::vector<API_Coord3D> right{
        {60, 76, 90}, {124, 76, 92}, {124, 124, 94}, {60, 124, 96}};
    const sim::PlanBox reach{20, 36, 164, 164};
    struct Case {
        const char* what;
        std::shared_ptr<PartBody> body;
        double from, to;           // along y = 100
        std::vector<double> none;  // along y = 100, nowhere near one
        // The border's parts as the oracle takes them.
        std::vector<std::array<API_Coord3D, 2>> sides;
    };
    std::vector<std::array<API_Coord3D, 2>> road, path;
    for (size_t i = 0; i + 1 < left.size(); ++i) {
        road.push_back({left[i], left[i + 1]});
        road.push_back({right[i], right[i + 1]});
    }
    road.push_back({left[0], right[0]});
    road.push_back({left.back(), right.back()});
    const std::vector<API_Coord3D> centre{
        {60, 80, 90}, {120, 80, 92}, {120, 120, 94}, {60, 120, 96}};
    for (size_t i = 0; i + 1 < centre.size(); ++i) path.push_back({centre[i], centre[i + 1]});
    const std::vector<API_Coord3D> straightLeft{{0, 4, 90}, {50, 4, 91}, {100, 4, 90}};
    const std::vector<API_Coord3D> straightRight{{0, -4, 90}, {50, -4, 91}, {100, -4, 90}};
    const std::vector<Case> cases{
        {"hairpin road",
         PartBody::Strip(left, right, 0.5, 0.5, 0.5, 0.5),
         60,
         100,
         {57, 103},
         road},
        // A channel's ends are round: the divide runs on past them.
        {"hairpin channel", PartBody::Channel(centre, 3, 1, 2), 30, 100, {103}, path},
        {"straight road",
         PartBody::Strip(straightLeft, straightRight, 0.5, 0.5, 0.5, 0.5),
         0,
         0,
         {},
         {}},
        {"yard",
         PartBody::Platform({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 100, {0, 0}, {0, 0}, 0.5, 0.5),
         0,
         0,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.body);
        const auto divides = c.body->Divides(reach);
        if (c.sides.empty()) {
            EXPECT_TRUE(divides.empty());
            continue;
        }
        for (double x = c.from + 0.7; x < c.to - 0.5; x += 1.3)
            EXPECT_LT(ToLines(divides, x, 100), 1e-6) << x;
        // Off the expected stretch, none nearby.
        for (const double x : c.none) EXPECT_GT(ToLines(divides, x, 100), 1.0) << x;
        // Every point of them as far from two parts that meet at no corner
        // as from the nearest.
        for (const auto& line : divides)
            for (const API_Coord3D& p : line) {
                std::vector<std::pair<double, size_t>> d;
                for (size_t i = 0; i < c.sides.size(); ++i)
                    d.push_back({ToSegment(c.sides[i][0], c.sides[i][1], p.x, p.y), i});
                std::sort(d.begin(), d.end());
                EXPECT_NEAR(d[0].first, d[1].first, 1e-6) << p.x << " " << p.y;
            }
    }
}

TEST(PartBodiesTest, DividesKeptForOneReachAreNotGivenForAnother)
{
    // The hairpin's divide along y = 100 lies 16 m from its legs: out to
    // 40 m it is found, out to 10 m not; asked again, the same to the bit.
    const auto road = PartBody::Strip({{60, 84, 90}, {116, 84, 92}, {116, 116, 94}, {60, 116, 96}},
                                      {{60, 76, 90}, {124, 76, 92}, {124, 124, 94}, {60, 124, 96}},
                                      0.5, 0.5, 0.5, 0.5);
    ASSERT_TRUE(road);
    const sim::PlanBox wide{20, 36, 164, 164}, narrow{50, 66, 134, 134};
    const auto first = road->Divides(wide);
    EXPECT_LT(ToLines(first, 80, 100), 1e-6);
    EXPECT_GT(ToLines(road->Divides(narrow), 80, 100), 1.0);
    const auto again = road->Divides(wide);
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(again[i].size(), first[i].size());
        for (size_t k = 0; k < first[i].size(); ++k) {
            EXPECT_EQ(again[i][k].x, first[i][k].x);
            EXPECT_EQ(again[i][k].y, first[i][k].y);
        }
    }
}

TEST(PartBodiesTest, ASlopesBoundIsTheLowestItsSlopeComesWithinThePiece)
{
    // A road from x = 0 to 100 rising 1:2, its slopes cutting at 1:2: the
    // bound over a piece lies at or below the cut scanned there, and not
    // far below it; wholly past its end line no slope comes.
    const auto road = PartBody::Strip({{0, 4, 90}, {100, 4, 140}}, {{0, -4, 90}, {100, -4, 140}},
                                      0.5, PartBody::kNone, 0.5, PartBody::kNone);
    ASSERT_TRUE(road);
    for (const auto& [x, y, r] : {std::tuple{50.0, 30.0, 2.0}, {20.0, -15.0, 5.0}}) {
        SCOPED_TRACE(x);
        double lowest = kInf;
        for (double dx = -r; dx <= r; dx += r / 50)
            for (double dy = -r; dy <= r; dy += r / 50)
                if (std::hypot(dx, dy) <= r)
                    lowest = std::min(lowest, road->Cut(x + dx, y + dy, kInf));
        const double bound = road->SlopeBound(true, x, y, r);
        EXPECT_LE(bound, lowest + 1e-9);
        EXPECT_GT(bound, lowest - 2.0);
    }
    EXPECT_EQ(road->SlopeBound(true, 150, 0, 10), PartBody::kNone);
    EXPECT_LT(road->SlopeBound(true, 150, 0, 60), PartBody::kNone);
}

// A surface's bound over a piece lies at or below the cut (at or above the
// fill) anywhere on the piece, its core and channel bottom too: a road
// falling across (its deck lower inside than at the border near the piece),
// a sloped yard and a channel, at pieces on, beside and across their
// borders. Where a piece lies wholly beside a body, a bound is given.
TEST(PartBodiesTest, ASurfacesBoundHoldsOverCoreAndSlopes)
{
    const std::vector<std::shared_ptr<PartBody>> bodies{
        PartBody::Strip({{0, 4, 102}, {50, 4, 104}, {100, 10, 103}},
                        {{0, -4, 100}, {50, -4, 101}, {100, 2, 99}}, 0.5, 0.7, 1.0, 0.4),
        PartBody::Platform({{0, 0}, {40, 0}, {40, 30}, {0, 30}}, 100, {0, 0}, {0.05, 0.02}, 0.6,
                           0.5),
        PartBody::Channel({{0, 0, 98}, {60, 0, 97}, {90, 30, 96}}, 3, 1, 1.5)};
    for (size_t b = 0; b < bodies.size(); ++b) {
        const PartBody& body = *bodies[b];
        int given = 0;
        for (double x = -10; x <= 110; x += 7.5)
            for (double y = -15; y <= 40; y += 5.5)
                for (const double r : {1.0, 3.0, 8.0}) {
                    double lowest = kInf, highest = -kInf;
                    for (double dx = -r; dx <= r; dx += r / 12)
                        for (double dy = -r; dy <= r; dy += r / 12)
                            if (std::hypot(dx, dy) <= r) {
                                lowest = std::min(lowest, body.Cut(x + dx, y + dy, kInf));
                                if (body.HasFill())
                                    highest = std::max(highest, body.Fill(x + dx, y + dy, -kInf));
                            }
                    const double cut = body.SurfaceBound(true, x, y, r);
                    EXPECT_LE(cut, lowest + 1e-9) << b << ": " << x << " " << y << " " << r;
                    const double fill = body.SurfaceBound(false, x, y, r);
                    EXPECT_GE(fill, highest - 1e-9) << b << ": " << x << " " << y << " " << r;
                    given += cut > -kInf;
                }
        EXPECT_GT(given, 20) << b;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
