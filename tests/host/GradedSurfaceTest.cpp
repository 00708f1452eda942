// The graded surface's volume and display against plain computations of
// the test's own: the bodies written out here and summed on fine grids.

#include "GradedSurface.h"
#include "GradedSurfaceSteps.h"
#include "SurfaceCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace LV_TEST_UNIT {

namespace {

// The display follows the graded height to within this.
constexpr double kDrawn = 0.005;

using sim::GradedOperation;
using sim::PartBody;

// The ground: a plane rising east and north.
double Ground(double x, double y)
{
    return 100 + 0.08 * x + 0.03 * y;
}

// The integral of the graded height less the ground's over the square
// [0, side]^2, the square given to the code as two triangles.
double Integrated(const std::vector<GradedOperation>& operations, double side)
{
    std::vector<const GradedOperation*> all;
    for (const GradedOperation& op : operations) all.push_back(&op);
    const API_Coord3D a{0, 0, Ground(0, 0)}, b{side, 0, Ground(side, 0)},
        c{side, side, Ground(side, side)}, d{0, side, Ground(0, side)};
    const API_Coord3D first[3] = {a, b, c}, second[3] = {a, c, d};
    return sim::GradedDifference(first, all) + sim::GradedDifference(second, all);
}

// The same on a grid of cells of that size over [0, side] x [y0, y1],
// graded by the function given.
template <class Graded>
double Summed(double side, double y0, double y1, double cell, Graded graded)
{
    double sum = 0;
    const int n = int(std::lround(side / cell)), m = int(std::lround((y1 - y0) / cell));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double x = (i + 0.5) * cell, y = y0 + (j + 0.5) * cell;
            sum += (graded(x, y, Ground(x, y)) - Ground(x, y)) * cell * cell;
        }
    return sum;
}

std::vector<GradedOperation> CutThenFill(const std::shared_ptr<PartBody>& body)
{
    std::vector<GradedOperation> ops(2);
    ops[0].body = body, ops[0].cut = true, ops[0].identity = 1;
    ops[1].body = body, ops[1].cut = false, ops[1].identity = 2;
    sim::SetReaches(ops, 90, 130);
    return ops;
}

TEST(GradedSurfaceTest, APlateausCutAndFillIntegrateAsAFineGridSumsThem)
{
    // 60 x 40 m at 110 m amid a 200 m square; cut at 60, fill at 45 degrees.
    const double tanCut = std::tan(60 * M_PI / 180), tanFill = 1.0;
    const auto body = PartBody::Platform({{70, 80}, {130, 80}, {130, 120}, {70, 120}}, 110.0,
                                         {0, 0}, {0, 0}, tanCut, tanFill);
    ASSERT_TRUE(body);
    const auto graded = [&](double x, double y, double z) {
        const double dx = std::max({70 - x, 0.0, x - 130}), dy = std::max({80 - y, 0.0, y - 120});
        const double d = std::hypot(dx, dy);
        z = std::min(z, 110 + d * tanCut);
        return std::max(z, 110 - d * tanFill);
    };
    const double want = Summed(200, 0, 200, 0.05, graded);
    const double got = Integrated(CutThenFill(body), 200);
    // The yard's mean ground is 112.6: more cut than fill.
    EXPECT_LT(want, -1000.0);
    EXPECT_NEAR(got, want, 2e-3 * std::fabs(want));
}

TEST(GradedSurfaceTest, AnUprightStripAndAChannelIntegrateAsAFineGridSumsThem)
{
    // A strip 0.6 m wide and 0.15 m above the ground, 160 m long across the
    // square at 30 degrees: the sidewalk's upright sides are steps in the
    // surface. Its volume is its area times its height.
    const double ux = std::cos(M_PI / 6), uy = std::sin(M_PI / 6);
    std::vector<API_Coord3D> left, right;
    for (int i = 0; i <= 10; ++i) {
        const double x = 20 + 16 * i * ux, y = 40 + 16 * i * uy;
        left.push_back({x - 0.3 * uy, y + 0.3 * ux, 0});
        right.push_back({x + 0.3 * uy, y - 0.3 * ux, 0});
    }
    for (auto* edge : {&left, &right})
        for (API_Coord3D& p : *edge) p.z = Ground(p.x, p.y) + 0.15;
    const auto strip = PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(strip);
    const double wantStrip = 0.6 * 160 * 0.15;
    EXPECT_NEAR(Integrated(CutThenFill(strip), 200), wantStrip, 5e-3 * wantStrip);

    // A channel whose bottom runs along y = 100 2 m below the ground, 1 m
    // wide at the bottom and 5 m at the top.
    const auto channel = PartBody::Channel(
        {{10, 100, Ground(10, 100) - 2}, {190, 100, Ground(190, 100) - 2}}, 2.5, 0.5, 2.0);
    ASSERT_TRUE(channel);
    std::vector<GradedOperation> cut(1);
    cut[0].body = channel, cut[0].identity = 3;
    sim::SetReaches(cut, 90, 130);
    const double wantChannel = Summed(200, 90, 110, 0.02, [&](double x, double y, double z) {
        const double along = std::clamp(x, 10.0, 190.0);
        const double d = std::hypot(x - along, y - 100);
        const double bottom = Ground(along, 100) - 2;
        return std::min(z, bottom + std::max(0.0, d - 0.5));
    });
    EXPECT_LT(wantChannel, -300.0);
    EXPECT_NEAR(Integrated(cut, 200), wantChannel, 5e-3 * std::fabs(wantChannel));
}

TEST(GradedSurfaceTest, AnUprightStripsCutIntoAYardIsItsShareBelowTheYardsLevel)
{
    // A strip 2.3 m wide standing on the yard at 110 m, aslant its grid of
    // pieces, its top rising from 109.8 to 110.2 m along it, its cut alone
    // linked after the yard's links (as a calculation reads it): what it
    // takes off the yard is a wedge of its upright sides' height, 0 at the
    // middle, 0.2 m at the low end.
    const double tanCut = std::tan(60 * M_PI / 180), tanFill = 1.0;
    const auto yard = PartBody::Platform({{70, 80}, {130, 80}, {130, 120}, {70, 120}}, 110.0,
                                         {0, 0}, {0, 0}, tanCut, tanFill);
    ASSERT_TRUE(yard);
    const double length = std::hypot(50.0, 25.0), ux = 50 / length, uy = 25 / length;
    std::vector<API_Coord3D> left, right;
    for (const double f : {0.0, 1.0}) {
        const double x = 75 + 50 * f, y = 85 + 25 * f, z = 109.8 + 0.4 * f;
        left.push_back({x - 1.15 * uy, y + 1.15 * ux, z});
        right.push_back({x + 1.15 * uy, y - 1.15 * ux, z});
    }
    const auto strip = PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(strip);
    std::vector<GradedOperation> before = CutThenFill(yard);
    std::vector<GradedOperation> after = before;
    after.emplace_back();
    after.back().body = strip, after.back().identity = 3;
    sim::SetReaches(after, 90, 130);
    const double want = 2.3 * (length / 2) * 0.2 / 2;
    EXPECT_NEAR(Integrated(before, 200) - Integrated(after, 200), want, 1e-3 * want);
}

// The outline of the 200 m square on a ground.
std::vector<API_Coord3D> Square(double (*ground)(double, double))
{
    return {{0, 0, ground(0, 0)},
            {200, 0, ground(200, 0)},
            {200, 200, ground(200, 200)},
            {0, 200, ground(0, 200)}};
}

// The plane ground over the 200 m square on a few points.
sim::MeshSurface PlaneGround()
{
    sim::MeshPlan plan;
    plan.contours.push_back(Square(Ground));
    for (int i = 1; i < 10; ++i)
        plan.levelLines.push_back(
            {{20.0 * i + 3, 17.0 * i + 5, Ground(20.0 * i + 3, 17.0 * i + 5)}});
    sim::MeshSurface ground;
    EXPECT_TRUE(sim::TriangulateMesh(plan, &ground));
    return ground;
}

TEST(GradedSurfaceTest, TheDisplayedSurfaceIsLevelAllOverAPlateau)
{
    const sim::MeshSurface ground = PlaneGround();
    ASSERT_FALSE(ground.triangles.empty());
    const auto body = PartBody::Platform({{70.3, 80.1}, {130.2, 81}, {128.7, 119.4}, {71.1, 120.2}},
                                         110.0, {0, 0}, {0, 0}, 1.7, 1.0);
    ASSERT_TRUE(body);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(body), &graded);
    ASSERT_GT(graded.triangles.size(), ground.triangles.size());
    size_t inside = 0;
    for (const auto& t : graded.triangles) {
        const API_Coord3D& a = graded.vertices[size_t(t[0])];
        const API_Coord3D& b = graded.vertices[size_t(t[1])];
        const API_Coord3D& c = graded.vertices[size_t(t[2])];
        // A triangle whose middle is on the yard lies wholly at its level.
        const double x = (a.x + b.x + c.x) / 3, y = (a.y + b.y + c.y) / 3;
        if (body->Cut(x, y, 1e6) != 110.0 || body->Fill(x, y, -1e6) != 110.0) continue;
        ++inside;
        for (const API_Coord3D* v : {&a, &b, &c}) EXPECT_NEAR(v->z, 110.0, 1e-9) << x << " " << y;
    }
    EXPECT_GT(inside, 1u);
}

TEST(GradedSurfaceTest, AYardsLevelIsExactUpToWhereALaterYardsSlopeLeavesIt)
{
    // The first yard at 110 m; a later one at 107.3 m overlaps its east half
    // and cuts, its slope rising to 110 m 1.15 m inside its border. The
    // vertices where that slope meets the first yard's level read that
    // level exactly, base and height summed, as every vertex on the yard does:
    // else a contour at 110 m runs along the yard's inner edges.
    const double base = 0.37, level = 110.0;
    sim::MeshSurface ground = PlaneGround();
    for (API_Coord3D& v : ground.vertices) v.z -= base;
    const auto first =
        PartBody::Platform({{60.3, 60.1}, {140.2, 61}, {139.7, 139.4}, {61.1, 140.2}}, level,
                           {0, 0}, {0, 0}, 1.7, 1.0);
    const auto later =
        PartBody::Platform({{100.3, 70.1}, {150.2, 71}, {149.1, 130.4}, {101.1, 129.7}}, 107.3,
                           {0, 0}, {0, 0}, std::tan(67 * M_PI / 180), 1.2);
    ASSERT_TRUE(first && later);
    std::vector<GradedOperation> ops = CutThenFill(first);
    for (const GradedOperation& op : CutThenFill(later)) ops.push_back(op);
    for (size_t k = 0; k < ops.size(); ++k) ops[k].identity = k + 1;
    sim::SetReaches(ops, 90, 130);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, base, ops, &graded);
    size_t near = 0;
    for (const API_Coord3D& v : graded.vertices) {
        const double z = base + v.z;
        if (!(std::fabs(z - level) < 1e-6)) continue;
        ++near;
        EXPECT_EQ(z, level) << v.x << " " << v.y;
    }
    // The yard's corners and the line where the slope meets it.
    EXPECT_GT(near, 20u);
}

// A bumpy ground on few points: wide triangles that bend at their edges.
double Bumpy(double x, double y)
{
    return 100 + 6 * std::sin(x / 23) + 4 * std::cos(y / 17);
}

// The bumpy ground over the 200 m square on a skewed 7 x 7 lattice.
sim::MeshSurface BumpyGround()
{
    sim::MeshPlan plan;
    plan.contours.push_back(Square(Bumpy));
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) {
            const double x = 13 + 27 * i + 3 * j, y = 11 + 26 * j + 2 * i;
            plan.levelLines.push_back({{x, y, Bumpy(x, y)}});
        }
    sim::MeshSurface ground;
    EXPECT_TRUE(sim::TriangulateMesh(plan, &ground));
    return ground;
}

API_Box3D BoxOfVertices(const std::vector<API_Coord3D>& vertices)
{
    API_Box3D box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    for (const API_Coord3D& v : vertices) {
        box.xMin = std::min(box.xMin, v.x), box.xMax = std::max(box.xMax, v.x);
        box.yMin = std::min(box.yMin, v.y), box.yMax = std::max(box.yMax, v.y);
        box.zMin = std::min(box.zMin, v.z), box.zMax = std::max(box.zMax, v.z);
    }
    return box;
}

// The box a grading keeps, told without grading, against the box of the
// graded surface written out: equal to the last digit wherever told. The
// layouts: yards, strips and channels cutting, filling or both, with their
// heights inside the ground's range or beyond it, set anywhere or beside
// the ground's lowest or highest vertex so that their reach takes it in.
TEST(GradedSurfaceTest, TheBoxAGradingKeepsIsTheGradedSurfacesToTheLastDigit)
{
    size_t kept = 0, keptNearExtreme = 0, refused = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const auto uniform = [&](double a, double b) {
            return std::uniform_real_distribution<double>(a, b)(random);
        };
        const double base = seed % 2 == 0 ? 0.0 : 0.37;
        sim::MeshPlan plan;
        plan.contours.push_back(Square(Bumpy));
        for (int i = 0; i < 120; ++i) {
            const double x = uniform(3, 197), y = uniform(3, 197);
            plan.levelLines.push_back({{x, y, Bumpy(x, y) + uniform(-1, 1)}});
        }
        for (auto& line : plan.levelLines)
            for (API_Coord3D& v : line) v.z -= base;
        for (API_Coord3D& v : plan.contours[0]) v.z -= base;
        auto ground = std::make_shared<sim::MeshSurface>();
        ASSERT_TRUE(sim::TriangulateMesh(plan, ground.get()));
        const sim::SurfaceCells cells(ground);
        const API_Box3D box = BoxOfVertices(ground->vertices);
        const API_Coord3D *lowest = &ground->vertices[0], *highest = lowest;
        for (const API_Coord3D& v : ground->vertices) {
            if (v.z < lowest->z) lowest = &v;
            if (v.z > highest->z) highest = &v;
        }
        const double low = base + box.zMin, high = base + box.zMax;

        // Each layout's level: inside the range, or a little beyond it.
        const int kind = int(seed % 3), where = int(seed / 3 % 3), beyond = int(seed / 9 % 4);
        const double level = beyond == 1   ? high + uniform(0.5, 3)
                             : beyond == 2 ? low - uniform(0.5, 3)
                                           : uniform(low + 1, high - 1);
        // Beside the lowest or highest vertex, clear of it, or anywhere.
        API_Coord at{uniform(40, 160), uniform(40, 160)};
        const API_Coord3D* extreme = where == 1 ? lowest : where == 2 ? highest : nullptr;
        if (extreme != nullptr) {
            const double turn = uniform(0, 2 * M_PI), away = uniform(12, 25);
            at = {extreme->x + away * std::cos(turn), extreme->y + away * std::sin(turn)};
        }
        std::shared_ptr<PartBody> body;
        const double w = uniform(4, 10), h = uniform(4, 10);
        if (kind == 0) {
            body = PartBody::Platform({{at.x - w, at.y - h},
                                       {at.x + w, at.y - h},
                                       {at.x + w, at.y + h},
                                       {at.x - w, at.y + h}},
                                      level, at, {uniform(-0.01, 0.01), uniform(-0.01, 0.01)},
                                      uniform(0.5, 2), uniform(0.5, 2));
        } else if (kind == 1) {
            const double turn = uniform(0, M_PI), ux = std::cos(turn), uy = std::sin(turn);
            std::vector<API_Coord3D> left, right;
            for (int i = -2; i <= 2; ++i) {
                const double x = at.x + 8 * i * ux, y = at.y + 8 * i * uy, z = level + 0.05 * i;
                left.push_back({x - 3 * uy, y + 3 * ux, z});
                right.push_back({x + 3 * uy, y - 3 * ux, z});
            }
            body = PartBody::Strip(left, right, uniform(0.5, 2), uniform(0.5, 2), uniform(0.5, 2),
                                   uniform(0.5, 2));
        } else {
            // The channel's design spans its bottom to its top.
            body = PartBody::Channel({{at.x - w, at.y, level}, {at.x + w, at.y + h, level + 0.4}},
                                     2.0, 0.5, 1.5);
        }
        ASSERT_TRUE(body);
        std::vector<GradedOperation> ops;
        const int links = kind == 2 ? 1 : int(seed / 36 % 3);  // both, the cut, the fill
        if (links != 2) ops.push_back({body, true, {}, 1});
        if (links != 1 && kind != 2) ops.push_back({body, false, {}, 2});
        sim::SetReaches(ops, low, high);

        const bool keeps =
            sim::GradingKeepsBox(*ground, base, ops, &cells,
                                 {box.xMin, box.yMin, box.xMax, box.yMax}, box.zMin, box.zMax);
        if (!keeps) {
            ++refused;
            continue;
        }
        ++kept;
        // Whether the extreme's vertex lies on a triangle the links reach.
        if (extreme != nullptr)
            for (size_t t = 0; t < ground->triangles.size(); ++t) {
                bool corner = false;
                for (Int32 v : ground->triangles[t])
                    corner = corner || &ground->vertices[size_t(v)] == extreme;
                const sim::PlanBox tb = sim::SurfaceCells::BoxOf(*ground, t);
                bool reached = false;
                for (const GradedOperation& op : ops) reached = reached || op.reach.Meets(tb);
                if (corner && reached) {
                    ++keptNearExtreme;
                    break;
                }
            }
        sim::MeshSurface graded;
        ASSERT_TRUE(sim::GradeSurface(*ground, base, ops, &graded, &cells));
        const API_Box3D got = BoxOfVertices(graded.vertices);
        EXPECT_EQ(got.xMin, box.xMin);
        EXPECT_EQ(got.yMin, box.yMin);
        EXPECT_EQ(got.xMax, box.xMax);
        EXPECT_EQ(got.yMax, box.yMax);
        EXPECT_EQ(got.zMin, box.zMin) << "kind " << kind << " where " << where;
        EXPECT_EQ(got.zMax, box.zMax) << "kind " << kind << " where " << where;
    }
    // The table holds layouts told and refused, and told ones whose reach
    // takes in the ground's extreme vertex.
    EXPECT_GT(kept, 0u);
    EXPECT_GT(keptNearExtreme, 0u);
    EXPECT_GT(refused, 0u);
}

// The surface's heights on the lattice x0 + (i + 0.5) cell, y0 + (j + 0.5)
// cell, i, j < n; NaN off it. Each point from the first triangle holding it.
std::vector<double> Sampled(const sim::MeshSurface& s, double cell, int n, double x0 = 0,
                            double y0 = 0)
{
    std::vector<double> z(size_t(n) * size_t(n), std::nan(""));
    for (const auto& t : s.triangles) {
        API_Coord3D a = s.vertices[size_t(t[0])], b = s.vertices[size_t(t[1])],
                    c = s.vertices[size_t(t[2])];
        for (API_Coord3D* v : {&a, &b, &c}) v->x -= x0, v->y -= y0;
        const auto cross = [](const API_Coord3D& p, const API_Coord3D& q, double x, double y) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const double area = cross(a, b, c.x, c.y);
        const int i0 = std::max(0, int(std::min({a.x, b.x, c.x}) / cell - 1));
        const int i1 = std::min(n - 1, int(std::max({a.x, b.x, c.x}) / cell + 1));
        const int j0 = std::max(0, int(std::min({a.y, b.y, c.y}) / cell - 1));
        const int j1 = std::min(n - 1, int(std::max({a.y, b.y, c.y}) / cell + 1));
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) {
                const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
                const double wa = cross(b, c, x, y), wb = cross(c, a, x, y), wc = cross(a, b, x, y);
                double& at = z[size_t(j) * size_t(n) + size_t(i)];
                if (wa < 0 || wb < 0 || wc < 0 || !std::isnan(at)) continue;
                at = (wa * a.z + wb * b.z + wc * c.z) / area;
            }
    }
    return z;
}

// How far a surface strays from want(x, y, k) on that lattice (k the
// point's index there), and where most; a point off it counts as a miss.
struct Miss {
    double worst = 0;
    std::string where;
};

template <class Want>
Miss Missed(const sim::MeshSurface& s, double cell, int n, double x0, double y0, Want want)
{
    const std::vector<double> at = Sampled(s, cell, n, x0, y0);
    Miss m;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = x0 + (i + 0.5) * cell, y = y0 + (j + 0.5) * cell;
            const size_t k = size_t(j) * size_t(n) + size_t(i);
            const double miss = std::fabs(at[k] - want(x, y, k));
            if (!(miss <= m.worst))
                m.worst = miss, m.where = std::to_string(x) + " " + std::to_string(y);
        }
    return m;
}

TEST(GradedSurfaceTest, TheDisplayedSurfaceIsTheGroundWhereNoBodyReaches)
{
    const sim::MeshSurface ground = BumpyGround();
    const auto raised = [](double x, double y, double by) {
        return API_Coord3D{x, y, Bumpy(x, y) + by};
    };
    const struct {
        const char* name;
        std::shared_ptr<PartBody> body;
    } cases[] = {
        {"plateau with slopes",
         PartBody::Platform({{70.3, 80.1}, {130.2, 81}, {128.7, 119.4}, {71.1, 120.2}}, 102.0,
                            {0, 0}, {0, 0}, 1.7, 0.6)},
        // Narrower than the grid the display is sampled on, upright sides.
        {"narrow raised strip",
         PartBody::Strip({raised(30, 150, 0.3), raised(170, 160, 0.3)},
                         {raised(30, 149.6, 0.3), raised(170, 159.6, 0.3)}, PartBody::kNone,
                         PartBody::kNone, PartBody::kNone, PartBody::kNone)},
        {"narrow channel",
         PartBody::Channel({raised(20, 40, -1), raised(180, 60, -1)}, 0.3, 0.1, 0.8)},
    };
    const double cell = 0.37;
    const int n = int(200 / cell);
    const std::vector<double> groundAt = Sampled(ground, cell, n);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.body);
        sim::MeshSurface graded;
        sim::GradeSurface(ground, 0.0, CutThenFill(c.body), &graded);
        // One surface: its border is the square's outline, every other edge
        // has a triangle on each side.
        double rim = 0;
        for (const auto& b : graded.border) {
            const API_Coord3D& p = graded.vertices[size_t(b[0])];
            const API_Coord3D& q = graded.vertices[size_t(b[1])];
            rim += std::hypot(q.x - p.x, q.y - p.y);
            EXPECT_TRUE((p.x == q.x && (p.x == 0 || p.x == 200)) ||
                        (p.y == q.y && (p.y == 0 || p.y == 200)));
        }
        EXPECT_NEAR(rim, 800, 1e-6);
        std::vector<int> sides(graded.edges.size(), 0);
        for (size_t t = 0; t < graded.triangles.size(); ++t)
            for (size_t k = 0; k < 3; ++k) {
                const Int32 e = graded.triangleEdges[t][k];
                const auto& ends = graded.edges[size_t(std::abs(e) - 1)];
                const Int32 from = graded.triangles[t][k], to = graded.triangles[t][(k + 1) % 3];
                EXPECT_TRUE(e > 0 ? ends[0] == from && ends[1] == to
                                  : ends[0] == to && ends[1] == from);
                ++sides[size_t(std::abs(e) - 1)];
            }
        EXPECT_EQ(size_t(std::count(sides.begin(), sides.end(), 1)), graded.border.size());
        EXPECT_EQ(std::count(sides.begin(), sides.end(), 0) +
                      std::count_if(sides.begin(), sides.end(), [](int k) { return k > 2; }),
                  0);
        const std::vector<double> gradedAt = Sampled(graded, cell, n);
        size_t checked = 0, moved = 0;
        std::string first;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
                const double g = groundAt[size_t(j) * size_t(n) + size_t(i)];
                // Where a body comes within 10 cm of the ground, the display
                // may bend towards it.
                if (c.body->Cut(x, y, g + 0.1) < g + 0.1 || c.body->Fill(x, y, g - 0.1) > g - 0.1)
                    continue;
                ++checked;
                const double z = gradedAt[size_t(j) * size_t(n) + size_t(i)];
                // Within the display's tolerance, where a slope's toe curves
                // round a corner nearby.
                if (std::fabs(z - g) < 0.005) continue;
                if (moved++ == 0)
                    first = std::to_string(x) + " " + std::to_string(y) + ": " + std::to_string(z) +
                            " for " + std::to_string(g);
            }
        EXPECT_GT(checked, size_t(n) * size_t(n) / 2);
        EXPECT_EQ(moved, 0u) << "first at " << first;
    }
}

TEST(GradedSurfaceTest, TheDisplayedSlopeMeetsABumpyGroundWhereTheSlopeDoes)
{
    // Wide ground triangles that bend at their edges: the line where the
    // slope meets the ground bends at each of them and at each ray of a
    // corner's cone.
    const sim::MeshSurface ground = BumpyGround();
    // A yard at 113 m over [70, 130] x [80, 120], above all the ground:
    // its fill slope falls at 0.6 until it meets the ground.
    const auto body = PartBody::Platform({{70, 80}, {130, 80}, {130, 120}, {70, 120}}, 113.0,
                                         {0, 0}, {0, 0}, 1.7, 0.6);
    ASSERT_TRUE(body);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(body), &graded);
    const double cell = 0.37;
    const int n = int(200 / cell);
    const std::vector<double> groundAt = Sampled(ground, cell, n);
    const Miss m = Missed(graded, cell, n, 0, 0, [&](double x, double y, size_t k) {
        const double dx = std::max({70 - x, 0.0, x - 130}), dy = std::max({80 - y, 0.0, y - 120});
        return std::max(groundAt[k], 113 - 0.6 * std::hypot(dx, dy));
    });
    EXPECT_LT(m.worst, 0.01) << "at " << m.where;
}

TEST(GradedSurfaceTest, TheDisplayedChannelBendsWhereItsBottomMeetsItsSides)
{
    // A channel narrower than the display's grid, with a flat bottom 1 m
    // wide: its surface bends along the path, at the bottom's edges, where
    // its sides meet the ground (round its ends and outside its turn) and
    // where its bottom comes out of the ground.
    const sim::MeshSurface ground = BumpyGround();
    const double bottom = 0.5, top = 0.75, depth = 0.5, rise = depth / (top - bottom);
    // Its bottom falls at 8 % to the turn from both sides, 1 to 6.6 m below
    // the ground: inside the turn the two sides then meet without a step.
    std::vector<API_Coord3D> turning{
        {40.3, 60.2, 0}, {110.1, 75.3, Bumpy(110.1, 75.3) - 2}, {150.2, 140.1, 0}};
    for (const size_t k : {0, 2})
        turning[k].z = turning[1].z +
                       0.08 * std::hypot(turning[k].x - turning[1].x, turning[k].y - turning[1].y);
    const struct {
        const char* name;
        std::vector<API_Coord3D> path;
    } cases[] = {
        {"turning below the ground", turning},
        // The ground runs from 90 to 103 m along it; it runs on past the
        // terrain's outline.
        {"level, in and out of the ground", {{-10.2, 147.1, 96}, {210.3, 168.2, 96}}},
    };
    const double cell = 0.37;
    const int n = int(200 / cell);
    const std::vector<double> groundAt = Sampled(ground, cell, n);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<API_Coord3D>& path = c.path;
        const auto body = PartBody::Channel(path, top, bottom, depth);
        ASSERT_TRUE(body);
        sim::MeshSurface graded;
        sim::GradeSurface(ground, 0.0, CutThenFill(body), &graded);
        const Miss m = Missed(graded, cell, n, 0, 0, [&](double x, double y, size_t at) {
            // The nearest path point, the first segment's where two tie.
            double d = 1e9, z = 0;
            for (size_t k = 0; k + 1 < path.size(); ++k) {
                const API_Coord3D &a = path[k], &b = path[k + 1];
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double f =
                    std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                const double e = std::hypot(a.x + f * dx - x, a.y + f * dy - y);
                if (e < d) d = e, z = a.z + f * (b.z - a.z);
            }
            return std::min(groundAt[at], z + rise * std::max(0.0, d - bottom));
        });
        EXPECT_LT(m.worst, 0.01) << "at " << m.where;
    }
}

TEST(GradedSurfaceTest, TheDisplayedChannelRisesRoundItsEndsAsACone)
{
    // A channel 1 m wide at the bottom, its sides rising at 1:1, 3 m below
    // the plane ground: round each end its sides are a cone out to where
    // they meet the ground, some 3.3 m from the path's end.
    const sim::MeshSurface ground = PlaneGround();
    const API_Coord3D a{60.3, 100.2, Ground(60.3, 100.2) - 3};
    const API_Coord3D b{140.1, 110.3, Ground(140.1, 110.3) - 3};
    const double bottom = 0.5, top = 1.5, depth = 1.0;
    const auto body = PartBody::Channel({a, b}, top, bottom, depth);
    ASSERT_TRUE(body);
    std::vector<GradedOperation> cut(1);
    cut[0].body = body, cut[0].identity = 1;
    sim::SetReaches(cut, 90, 130);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, cut, &graded);
    for (const API_Coord3D& end : {a, b}) {
        SCOPED_TRACE(std::to_string(end.x));
        const double half = 5, cell = 0.05;
        const int n = int(2 * half / cell);
        const Miss m =
            Missed(graded, cell, n, end.x - half, end.y - half, [&](double x, double y, size_t) {
                const double dx = b.x - a.x, dy = b.y - a.y;
                const double f =
                    std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
                const double d = std::hypot(a.x + f * dx - x, a.y + f * dy - y);
                return std::min(Ground(x, y), a.z + f * (b.z - a.z) + std::max(0.0, d - bottom));
            });
        EXPECT_LT(m.worst, 0.01) << "at " << m.where;
        // Faceted within the tolerance, not as finely as a fan of rays a
        // centimetre apart at the bottom's edge would split it.
        size_t near = 0;
        for (const API_Coord3D& v : graded.vertices)
            near += std::hypot(v.x - end.x, v.y - end.y) < 1;
        EXPECT_LT(near, 1000u);
    }
}

TEST(GradedSurfaceTest, WhereAChannelsBottomLeavesTheGroundAslantItsSidesEndThere)
{
    // A level channel narrower than the display's grid, 1 m wide at the
    // bottom, its sides rising at 2:1, across the plane ground's fall: its
    // bottom leaves the ground along the ground's level line, aslant the
    // path, each edge at its own spot.
    const double bottom = 0.5, top = 0.75, depth = 0.5, rise = depth / (top - bottom);
    const API_Coord3D a{140.3, 80.2, 0}, b{60.1, 126.3, 0};
    const double mx = 0.5 * (a.x + b.x), my = 0.5 * (a.y + b.y), level = Ground(mx, my);
    const auto body = PartBody::Channel({{a.x, a.y, level}, {b.x, b.y, level}}, top, bottom, depth);
    ASSERT_TRUE(body);
    std::vector<GradedOperation> cut(1);
    cut[0].body = body, cut[0].identity = 1;
    sim::SetReaches(cut, level - 20, level + 20);
    sim::MeshSurface graded;
    sim::GradeSurface(PlaneGround(), 0.0, cut, &graded);
    const double half = 6, cell = 0.02;
    const int n = int(2 * half / cell);
    const Miss m = Missed(graded, cell, n, mx - half, my - half, [&](double x, double y, size_t) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double f = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
        const double d = std::hypot(a.x + f * dx - x, a.y + f * dy - y);
        return std::min(Ground(x, y), level + rise * std::max(0.0, d - bottom));
    });
    EXPECT_LT(m.worst, 0.01) << "at " << m.where;
}

// ---- Where the graded height bends or steps on a ground it meets.

// A yard on the plane ground: level at 110 m over [x0, x1] x [80, 120],
// cut at 60 and fill at 45 degrees; its graded height written out here.
struct Yard {
    double x0 = 70, x1 = 130;
    double tanCut = std::tan(60 * M_PI / 180), tanFill = 1.0;
    std::shared_ptr<PartBody> Body() const
    {
        return PartBody::Platform({{x0, 80}, {x1, 80}, {x1, 120}, {x0, 120}}, 110.0, {0, 0}, {0, 0},
                                  tanCut, tanFill);
    }
    double Graded(double x, double y) const
    {
        const double dx = std::max({x0 - x, 0.0, x - x1}), dy = std::max({80 - y, 0.0, y - 120});
        const double d = std::hypot(dx, dy);
        return std::max(std::min(Ground(x, y), 110 + d * tanCut), 110 - d * tanFill);
    }
};

TEST(GradedSurfaceTest, WhereAYardsSideCrossesTheGroundAtItsLevelBothSlopesStartThere)
{
    // The plane ground passes 110 m on the yard's south side at x = 95 and
    // on its north side at x = 80: the cut slope's toe and the fill slope's
    // start there, a wedge of untouched ground between them.
    const sim::MeshSurface ground = PlaneGround();
    const Yard yard;
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(yard.Body()), &graded);
    for (const auto& [x, y] : {std::pair{95.0, 80.0}, std::pair{80.0, 120.0}}) {
        SCOPED_TRACE(std::to_string(x) + " " + std::to_string(y));
        ASSERT_NEAR(Ground(x, y), 110.0, 1e-9);
        const double cell = 0.05, half = 6;
        const int n = int(2 * half / cell);
        const Miss m = Missed(graded, cell, n, x - half, y - half,
                              [&](double px, double py, size_t) { return yard.Graded(px, py); });
        EXPECT_LT(m.worst, kDrawn) << "at " << m.where;
    }
}

TEST(GradedSurfaceTest, WhereANarrowStripsEdgeCrossesTheGroundAtItsLevelBothSlopesStartThere)
{
    // A level strip 1 m wide at 110 m along y = 100, slopes at 1:1: the
    // plane ground passes 110 m on its edges near x = 87.5.
    const sim::MeshSurface ground = PlaneGround();
    const auto level = [](double x, double y) { return API_Coord3D{x, y, 110.0}; };
    const auto strip = PartBody::Strip({level(60, 100.5), level(140, 100.5)},
                                       {level(60, 99.5), level(140, 99.5)}, 1.0, 1.0, 1.0, 1.0);
    ASSERT_TRUE(strip);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(strip), &graded);
    const double x0 = 81.5, y0 = 94, cell = 0.05;
    const int n = int(12 / cell);
    const Miss m = Missed(graded, cell, n, x0, y0, [](double x, double y, size_t) {
        const double d = std::max(0.0, std::fabs(y - 100) - 0.5);
        return std::max(std::min(Ground(x, y), 110 + d), 110 - d);
    });
    EXPECT_LT(m.worst, kDrawn) << "at " << m.where;
}

// A ridge along x = 100 falling at 1:2 to either side: two planes that
// meet on a ground edge.
double Ridge(double x, double)
{
    return 112 - 0.5 * std::fabs(x - 100);
}

sim::MeshSurface RidgeGround()
{
    sim::MeshPlan plan;
    plan.contours.push_back({{0, 0, Ridge(0, 0)},
                             {100, 0, Ridge(100, 0)},
                             {200, 0, Ridge(200, 0)},
                             {200, 200, Ridge(200, 200)},
                             {100, 200, Ridge(100, 200)},
                             {0, 200, Ridge(0, 200)}});
    plan.levelLines.push_back({{100, 0, Ridge(100, 0)}, {100, 200, Ridge(100, 200)}});
    sim::MeshSurface ground;
    EXPECT_TRUE(sim::TriangulateMesh(plan, &ground));
    return ground;
}

TEST(GradedSurfaceTest, WhereANarrowStripsEdgeMeetsABendingGroundBothSlopesStartThere)
{
    // Strips 1 m wide along y = 100 across the ridge, slopes at 1:1, their
    // edges the same on both sides; each with the heights along its edges.
    const auto edges = [](const std::vector<std::array<double, 2>>& heights) {
        std::vector<API_Coord3D> left, right;
        for (const auto& [x, z] : heights) {
            left.push_back({x, 100.5, z});
            right.push_back({x, 99.5, z});
        }
        return PartBody::Strip(left, right, 1.0, 1.0, 1.0, 1.0);
    };
    const struct {
        const char* name;
        std::shared_ptr<PartBody> strip;
        double (*design)(double x);
    } cases[] = {
        // Level at 111.9 m: its edge points next to the ridge are above
        // the ground, and under the ridge between them it cuts.
        {"edge under the ridge between its points",
         edges({{60, 111.9}, {99.75, 111.9}, {100.25, 111.9}, {140, 111.9}}),
         [](double) { return 111.9; }},
    };
    const sim::MeshSurface ground = RidgeGround();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.strip);
        sim::MeshSurface graded;
        sim::GradeSurface(ground, 0.0, CutThenFill(c.strip), &graded);
        const double x0 = 97, y0 = 97, cell = 0.05;
        const int n = int(6 / cell);
        const Miss m = Missed(graded, cell, n, x0, y0, [&](double x, double y, size_t) {
            const double d = std::max(0.0, std::fabs(y - 100) - 0.5);
            const double z = c.design(x);
            return std::max(std::min(Ridge(x, y), z + d), z - d);
        });
        EXPECT_LT(m.worst, 1e-6) << "at " << m.where;
    }
}

// A plane ground whose heights are exact in binary at every half metre.
double Exact(double x, double y)
{
    return 100 + x / 8 + y / 16;
}

TEST(GradedSurfaceTest, WhereANarrowStripsEdgeTouchesTheGroundAtAVertexBothSlopesStartThere)
{
    // A strip 1 m wide along y = 100, slopes at 1:1, its edges taking the
    // ground's heights at x = 100 (as a road's edges do at their points),
    // 1 m above it at x = 96 and 1 m below at x = 104: the edges cross the
    // ground at their vertex, where the fill slope ends and the cut begins.
    sim::MeshPlan plan;
    plan.contours.push_back(Square(Exact));
    for (int i = 1; i < 10; ++i)
        plan.levelLines.push_back(
            {{20.0 * i + 3, 17.0 * i + 5, Exact(20.0 * i + 3, 17.0 * i + 5)}});
    sim::MeshSurface ground;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &ground));
    // How far the edges stand above the ground along x.
    const auto above = [](double x) { return (100 - x) / 4; };
    const auto edge = [&](double x, double y) { return API_Coord3D{x, y, Exact(x, y) + above(x)}; };
    const auto strip =
        PartBody::Strip({edge(96, 100.5), edge(100, 100.5), edge(104, 100.5)},
                        {edge(96, 99.5), edge(100, 99.5), edge(104, 99.5)}, 1.0, 1.0, 1.0, 1.0);
    ASSERT_TRUE(strip);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(strip), &graded);
    const double x0 = 97, y0 = 97, cell = 0.02;
    const int n = int(6 / cell);
    const Miss m = Missed(graded, cell, n, x0, y0, [&](double x, double y, size_t) {
        // The deck, or the slope from the nearer edge's point across x.
        const double d = std::max(0.0, std::fabs(y - 100) - 0.5);
        const double design = Exact(x, y > 100 ? 100.5 : 99.5) + above(x);
        return d == 0 ? Exact(x, y) + above(x)
                      : std::max(std::min(Exact(x, y), design + d), design - d);
    });
    EXPECT_LT(m.worst, kDrawn) << "at " << m.where;
}

TEST(GradedSurfaceTest, WhereAYardsSideDipsIntoAGroundValleyBetweenItsSamplesBothSlopesStartThere)
{
    // Level ground 0.5 m above the yard but for a valley 1 m wide across
    // its south side at x = 100, 0.4 m below the yard at the side: between
    // two of the side's samples (every 0.8 m from x = 70) the side crosses
    // the ground twice, at the valley's slopes, not at the samples.
    const auto level = [](double, double) { return 110.5; };
    sim::MeshPlan plan;
    plan.contours.push_back(Square(level));
    for (const double x : {99.5, 100.0, 100.5})
        for (const double y : {78.0, 79.0, 81.0, 82.0}) {
            const bool valley = x == 100.0 && (y == 79.0 || y == 81.0);
            plan.levelLines.push_back({{x, y, valley ? 109.6 : 110.5}});
        }
    sim::MeshSurface ground;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &ground));
    const Yard yard;
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(yard.Body()), &graded);
    const double x0 = 98, y0 = 78, cell = 0.02;
    const int n = int(4 / cell);
    const std::vector<double> groundAt = Sampled(ground, cell, n, x0, y0);
    const Miss m = Missed(graded, cell, n, x0, y0, [&](double, double y, size_t k) {
        const double d = std::max(0.0, 80 - y);
        return std::max(std::min(groundAt[k], 110 + d * yard.tanCut), 110 - d * yard.tanFill);
    });
    EXPECT_LT(m.worst, 1e-3) << "at " << m.where;
}

TEST(GradedSurfaceTest, WhereTheToeOfASlopePassesAGroundVertexTheDisplayBendsThere)
{
    // Level ground 5 m below the yard but for a dip to a vertex just where
    // the yard's fill slope meets it: the line where the slope meets the
    // ground bends at that vertex, between the grid's lines, and the grid's
    // chord from cell side to cell side passes it on the slope's side.
    const double toe = 5.1, x = 130 + toe, y = 100.3;
    const auto level = [](double, double) { return 105.0; };
    sim::MeshPlan plan;
    plan.contours.push_back(Square(level));
    plan.levelLines.push_back({{x, y, 110 - toe}});
    for (const double dx : {-1.0, 1.0})
        for (const double dy : {-1.0, 1.0}) plan.levelLines.push_back({{x + dx, y + dy, 105.0}});
    sim::MeshSurface ground;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &ground));
    const Yard yard;
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(yard.Body()), &graded);
    const double x0 = 133, y0 = 98.5, cell = 0.02;
    const int n = int(4 / cell);
    const std::vector<double> groundAt = Sampled(ground, cell, n, x0, y0);
    const Miss m = Missed(graded, cell, n, x0, y0, [&](double px, double, size_t k) {
        return std::max(groundAt[k], 110 - (px - 130));
    });
    EXPECT_LT(m.worst, 1e-3) << "at " << m.where;
}

TEST(GradedSurfaceTest, AYardAcrossTheOutlineIsGradedAlongIt)
{
    // The yard runs 20 m past the square's west side.
    const sim::MeshSurface ground = PlaneGround();
    Yard yard;
    yard.x0 = -20, yard.x1 = 40;
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(yard.Body()), &graded);
    const double cell = 0.25;
    const int n = int(200 / cell);
    const std::vector<double> at = Sampled(graded, cell, n);
    double worst = 0;
    std::string where;
    // The samples within 2 m of the outline, the first 12.5 cm inside it.
    for (int i = 0; i < int(2 / cell); ++i)
        for (int j = 0; j < n; ++j) {
            const double x = (i + 0.5) * cell, y = (j + 0.5) * cell;
            const double miss =
                std::fabs(at[size_t(j) * size_t(n) + size_t(i)] - yard.Graded(x, y));
            if (miss > worst) worst = miss, where = std::to_string(x) + " " + std::to_string(y);
        }
    EXPECT_LT(worst, 0.01) << where;
}

// A graded surface shares its ground: read by index (as a body reads its
// top) it is the surface written out in order, and every triangle's edges
// join its corners, the border's its ends.
TEST(GradedSurfaceTest, AGradedLayerReadsByIndexAsItsSurfaceWrittenOut)
{
    const auto ground = std::make_shared<const sim::MeshSurface>(BumpyGround());
    Yard across;
    across.x0 = -20, across.x1 = 40;
    const struct {
        const char* name;
        std::shared_ptr<PartBody> body;
    } cases[] = {
        {"plateau", PartBody::Platform({{70.3, 80.1}, {130.2, 81}, {128.7, 119.4}, {71.1, 120.2}},
                                       102.0, {0, 0}, {0, 0}, 1.7, 0.6)},
        {"yard across the outline", across.Body()},
        {"nothing reached", PartBody::Platform({{500, 500}, {510, 500}, {510, 510}, {500, 510}},
                                               102.0, {0, 0}, {0, 0}, 1.7, 0.6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.body);
        std::shared_ptr<const sim::MeshSurface> layered;
        ASSERT_TRUE(sim::GradeSurface(ground, 0.0, CutThenFill(c.body), &layered));
        ASSERT_TRUE(layered->layer);
        EXPECT_EQ(layered->layer->ground, ground);
        EXPECT_TRUE(layered->vertices.empty() && layered->triangles.empty());
        const sim::MeshSurface whole = sim::WholeSurface(*layered);
        ASSERT_EQ(layered->VertexCount(), whole.vertices.size());
        for (size_t v = 0; v < whole.vertices.size(); ++v) {
            const API_Coord3D a = layered->Vertex(v), &b = whole.vertices[v];
            ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << v;
        }
        ASSERT_EQ(layered->EdgeCount(), whole.edges.size());
        for (size_t e = 0; e < whole.edges.size(); ++e)
            ASSERT_EQ(layered->Edge(e), whole.edges[e]) << e;
        ASSERT_EQ(layered->TriangleCount(), whole.triangles.size());
        for (size_t t = 0; t < whole.triangles.size(); ++t) {
            const std::array<Int32, 3> corners = layered->Triangle(t);
            const std::array<Int32, 3> edges = layered->TriangleEdges(t);
            ASSERT_EQ(corners, whole.triangles[t]) << t;
            ASSERT_EQ(edges, whole.triangleEdges[t]) << t;
            for (size_t k = 0; k < 3; ++k) {
                const Int32 e = edges[k];
                ASSERT_TRUE(e != 0 && size_t(std::abs(e)) <= whole.edges.size()) << t;
                const auto& ends = whole.edges[size_t(std::abs(e) - 1)];
                const std::array<Int32, 2> run =
                    e > 0 ? ends : std::array<Int32, 2>{ends[1], ends[0]};
                EXPECT_EQ(run, (std::array<Int32, 2>{corners[k], corners[(k + 1) % 3]})) << t;
            }
        }
        EXPECT_EQ(layered->Border(), whole.border);
        for (const auto& b : whole.border)
            EXPECT_EQ(whole.edges[size_t(b[2] - 1)], (std::array<Int32, 2>{b[0], b[1]}));
    }
}

TEST(GradedSurfaceTest, AVertexOnAYardsSideWhereAGroundEdgeRunsAlongItIsAtTheYardsLevel)
{
    // The ground has an edge along the yard's east side, and meets the
    // yard's level near its north-east corner: the change begins right at
    // the corner, and the grid's fences cut across the side near it.
    const double east = 130.3, north = 120.3;
    sim::MeshPlan plan;
    plan.contours.push_back(Square(Ground));
    plan.levelLines.push_back({{east, 60, Ground(east, 60)}, {east, 140, Ground(east, 140)}});
    for (int i = 1; i < 10; ++i)
        plan.levelLines.push_back(
            {{20.0 * i + 3, 17.0 * i + 5, Ground(20.0 * i + 3, 17.0 * i + 5)}});
    sim::MeshSurface ground;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &ground));
    size_t checked = 0;
    for (const double d : {-1.0, -0.5, -0.25}) {
        const double level = Ground(east, north + d);
        const auto body = PartBody::Platform({{70, 80}, {east, 80}, {east, north}, {70, north}},
                                             level, {0, 0}, {0, 0}, std::tan(60 * M_PI / 180), 1.0);
        ASSERT_TRUE(body);
        sim::MeshSurface graded;
        sim::GradeSurface(ground, 0.0, CutThenFill(body), &graded);
        for (const API_Coord3D& v : graded.vertices) {
            if (v.x != east || v.y < 80 || v.y > north) continue;
            ++checked;
            EXPECT_NEAR(v.z, level, 1e-9) << d << ": " << v.x << " " << v.y;
        }
    }
    EXPECT_GT(checked, 3u);
}

TEST(GradedSurfaceTest, ANarrowStripOverAYardsSideIsDrawnAsItBendsThere)
{
    // A strip 1 m wide, level at 110.5 m with fill slopes at 45 degrees,
    // linked after the yard and running aslant across its east side: on
    // the yard its slopes end 0.5 m off its edges, and along the side the
    // surface bends at those ends and at its edges, between the side's
    // samples.
    const sim::MeshSurface ground = PlaneGround();
    const Yard yard;
    const double deck = 110.5, rise = 0.3, norm = std::hypot(1.0, rise);
    // Its middle line crosses the side at (130, 100.3).
    const auto middle = [rise](double x) { return 100.3 + rise * (x - 130); };
    const auto side = [&](double x, double by) {
        return API_Coord3D{x - by * rise / norm, middle(x) + by / norm, deck};
    };
    const auto strip =
        PartBody::Strip({side(120, 0.5), side(140, 0.5)}, {side(120, -0.5), side(140, -0.5)},
                        PartBody::kNone, 1.0, PartBody::kNone, 1.0);
    ASSERT_TRUE(strip);
    std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    for (const GradedOperation& op : CutThenFill(strip)) ops.push_back(op);
    ops[2].identity = 3, ops[3].identity = 4;
    sim::SetReaches(ops, 90, 130);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, ops, &graded);
    // On the yard within 8 m of its side: the yard's level, or the strip's
    // slope or deck above it.
    const double cell = 0.05;
    const int n = int(8 / cell);
    const Miss m = Missed(graded, cell, n, 122, 97, [&](double x, double y, size_t) {
        const double off = std::fabs(y - middle(x)) / norm;
        return std::max(110.0, deck - std::max(0.0, off - 0.5));
    });
    EXPECT_LT(m.worst, 1e-3) << m.where;
}

// The surface's height under a plan point: the first triangle holding it.
double DrawnAt(const sim::MeshSurface& s, double x, double y)
{
    for (const auto& t : s.triangles) {
        const API_Coord3D& a = s.vertices[size_t(t[0])];
        const API_Coord3D& b = s.vertices[size_t(t[1])];
        const API_Coord3D& c = s.vertices[size_t(t[2])];
        const auto cross = [x, y](const API_Coord3D& p, const API_Coord3D& q) {
            return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
        };
        const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        const double wa = cross(b, c) / area, wb = cross(c, a) / area, wc = cross(a, b) / area;
        if (area > 0 && wa >= -1e-9 && wb >= -1e-9 && wc >= -1e-9)
            return wa * a.z + wb * b.z + wc * c.z;
    }
    return std::nan("");
}

TEST(GradedSurfaceTest, AnUprightStripKeepsItsHeightIntoItsCorners)
{
    // A strip 0.3 m above the ground with upright sides, its ends square
    // and aslant: at each corner the drawn surface is the strip's top, and
    // a few millimetres outside it the ground.
    const sim::MeshSurface ground = PlaneGround();
    const auto raised = [](double x, double y) { return API_Coord3D{x, y, Ground(x, y) + 0.3}; };
    const std::vector<API_Coord3D> left{raised(30, 150.3), raised(170, 160.3)},
        right{raised(30.4, 149.7), raised(170, 159.7)};
    const auto strip = PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(strip);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(strip), &graded);
    const double mx = 100, my = 155;
    // Each corner with its neighbours along the side and along the end.
    const std::array<std::array<API_Coord3D, 3>, 4> corners{{{left[0], left[1], right[0]},
                                                             {left[1], left[0], right[1]},
                                                             {right[0], right[1], left[0]},
                                                             {right[1], right[0], left[1]}}};
    for (const auto& [c, side, end] : corners) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        EXPECT_NEAR(DrawnAt(graded, c.x, c.y), c.z, 1e-6);
        // Away from the strip's middle, along the line from it.
        const double d = std::hypot(c.x - mx, c.y - my), ux = (c.x - mx) / d, uy = (c.y - my) / d;
        const double out = 0.005;
        EXPECT_NEAR(DrawnAt(graded, c.x + out * ux, c.y + out * uy),
                    Ground(c.x + out * ux, c.y + out * uy), 1e-6);
        // 2 mm in from the corner along both its sides.
        const double in = 0.002, ls = std::hypot(side.x - c.x, side.y - c.y),
                     le = std::hypot(end.x - c.x, end.y - c.y);
        const double x = c.x + in * ((side.x - c.x) / ls + (end.x - c.x) / le),
                     y = c.y + in * ((side.y - c.y) / ls + (end.y - c.y) / le);
        EXPECT_NEAR(DrawnAt(graded, x, y), Ground(x, y) + 0.3, 1e-6);
    }
}

// The volume between two surfaces over the same outline: each one's
// triangles as prisms down to 0.
double PrismsBetween(const sim::MeshSurface& top, const sim::MeshSurface& bottom)
{
    const auto prisms = [](const sim::MeshSurface& s) {
        double sum = 0;
        for (const auto& t : s.triangles) {
            const API_Coord3D& a = s.vertices[size_t(t[0])];
            const API_Coord3D& b = s.vertices[size_t(t[1])];
            const API_Coord3D& c = s.vertices[size_t(t[2])];
            const double area = 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
            sum += area * (a.z + b.z + c.z) / 3;
        }
        return sum;
    };
    return prisms(top) - prisms(bottom);
}

TEST(GradedSurfaceTest, TheDrawnSurfaceHoldsATallNarrowStripsVolume)
{
    // A strip 0.6 m wide standing 3 m above the ground with upright sides:
    // its long, tall steps make the drawn triangles up them weigh, and
    // what they add beside the strip must be what they take off it.
    const double ux = std::cos(M_PI / 6), uy = std::sin(M_PI / 6);
    std::vector<API_Coord3D> left, right;
    for (int i = 0; i <= 4; ++i) {
        const double x = 20 + 40 * i * ux, y = 40 + 40 * i * uy;
        left.push_back({x - 0.3 * uy, y + 0.3 * ux, Ground(x - 0.3 * uy, y + 0.3 * ux) + 3});
        right.push_back({x + 0.3 * uy, y - 0.3 * ux, Ground(x + 0.3 * uy, y - 0.3 * ux) + 3});
    }
    const auto strip = PartBody::Strip(left, right, PartBody::kNone, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(strip);
    const sim::MeshSurface ground = PlaneGround();
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(strip), &graded);
    const double want = 0.6 * 160 * 3;
    EXPECT_NEAR(PrismsBetween(graded, ground), want, 1e-4 * want);
}

TEST(GradedSurfaceTest, TheDrawnSurfaceHoldsATallPlatformsConesVolume)
{
    // A 4 m square platform 10 m above the ground, its fill at 45 degrees:
    // round each corner a cone some 10 m across, which flat triangles
    // within the tolerance of it at their samples could all lie under.
    const double x0 = 98, x1 = 102, y0 = 98, y1 = 102, level = 121;
    const auto body = PartBody::Platform({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, level, {0, 0},
                                         {0, 0}, 1.0, 1.0);
    ASSERT_TRUE(body);
    const sim::MeshSurface ground = PlaneGround();
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(body), &graded);
    double want = 0;
    const double cell = 0.02;
    for (double x = 80 + cell / 2; x < 120; x += cell)
        for (double y = 80 + cell / 2; y < 120; y += cell) {
            const double d =
                std::hypot(std::max({x0 - x, 0.0, x - x1}), std::max({y0 - y, 0.0, y - y1}));
            want += std::max(0.0, level - d - Ground(x, y)) * cell * cell;
        }
    EXPECT_NEAR(PrismsBetween(graded, ground), want, 1e-4 * want);
}

// A grid ground of 10 m cells, each halved by its diagonal from north-west
// to south-east, heights by rows from the south.
sim::MeshSurface GridGround(const std::vector<std::vector<double>>& rows)
{
    const size_t n = rows.size(), m = rows[0].size();
    const auto at = [&](size_t i, size_t j) { return API_Coord3D{10.0 * i, 10.0 * j, rows[j][i]}; };
    sim::MeshPlan plan;
    std::vector<API_Coord3D> ring;
    for (size_t i = 0; i + 1 < m; ++i) ring.push_back(at(i, 0));
    for (size_t j = 0; j + 1 < n; ++j) ring.push_back(at(m - 1, j));
    for (size_t i = m - 1; i > 0; --i) ring.push_back(at(i, n - 1));
    for (size_t j = n - 1; j > 0; --j) ring.push_back(at(0, j));
    plan.contours.push_back(ring);
    for (size_t j = 0; j + 1 < n; ++j)
        for (size_t i = 0; i + 1 < m; ++i) plan.levelLines.push_back({at(i, j + 1), at(i + 1, j)});
    sim::MeshSurface ground;
    EXPECT_TRUE(sim::TriangulateMesh(plan, &ground));
    return ground;
}

TEST(GradedSurfaceTest, UpAnUprightSideTheDrawnSurfaceKeepsBetweenTheHeightsOnEitherSide)
{
    // A strip 2.3 m wide with upright sides, its top 0.15 m above the
    // ground at its ends, on a grid ground that rises faster along it: its
    // step changes sign along each side. The ground's big triangles beside
    // a side are split along it while the strip's top is not, so that a
    // vertex on the side faces many on the ground's line a hair outside it.
    // Up the step the drawn surface may take any height between the two
    // sides', no other; away from it, the side's own.
    const std::vector<std::vector<double>> rows{{1692, 1691, 1689, 1689, 1688},
                                                {1688, 1688, 1687, 1685, 1685},
                                                {1686, 1685, 1684, 1682, 1682},
                                                {1682, 1681, 1680, 1678, 1679},
                                                {1680, 1679, 1678, 1678, 1678}};
    const sim::MeshSurface ground = GridGround(rows);
    ASSERT_FALSE(ground.triangles.empty());
    const auto groundAt = [&](double x, double y) {
        const size_t i = size_t(std::min(3.0, std::floor(x / 10))),
                     j = size_t(std::min(3.0, std::floor(y / 10)));
        const double u = x / 10 - double(i), v = y / 10 - double(j);
        // The cell's south-east half below its diagonal, else the other.
        return u + v <= 1 ? rows[j][i] + u * (rows[j][i + 1] - rows[j][i]) +
                                v * (rows[j + 1][i] - rows[j][i])
                          : rows[j + 1][i + 1] + (1 - u) * (rows[j + 1][i] - rows[j + 1][i + 1]) +
                                (1 - v) * (rows[j][i + 1] - rows[j + 1][i + 1]);
    };
    const double x0 = 7.485, y0 = 36.327, x1 = 34.494, y1 = 5.534, width = 2.3;
    const double length = std::hypot(x1 - x0, y1 - y0);
    const double ux = (x1 - x0) / length, uy = (y1 - y0) / length;
    const double z0 = groundAt(x0, y0) + 0.15, z1 = groundAt(x1, y1) + 0.15;
    const auto top = [&](double x, double y) {
        return z0 + (z1 - z0) * ((x - x0) * ux + (y - y0) * uy) / length;
    };
    // The drawn line, and the strip's other side to its right.
    const std::vector<API_Coord3D> drawn{{x0, y0, z0}, {x1, y1, z1}},
        offset{{x0 + width * uy, y0 - width * ux, z0}, {x1 + width * uy, y1 - width * ux, z1}};
    const auto strip = PartBody::Strip(offset, drawn, PartBody::kNone, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(strip);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, CutThenFill(strip), &graded);
    double worst = 0;
    std::string where;
    for (const double side : {0.0, width})
        for (double along = 0.05; along < length; along += 0.0625)
            for (const double off :
                 {-0.02, -0.009, -0.003, -0.0008, -0.0002, 0.0002, 0.0008, 0.003, 0.009, 0.02}) {
                // Across from the drawn line to the right; off > 0 outside.
                const double across = side == 0 ? -off : side + off;
                const double x = x0 + along * ux + across * uy, y = y0 + along * uy - across * ux;
                const double g = groundAt(x, y), t = top(x, y);
                double low = off > 0 ? g : t, high = low;
                if (std::fabs(off) < 0.012) low = std::min(g, t), high = std::max(g, t);
                const double drawnZ = DrawnAt(graded, x, y);
                const double miss = std::max({0.0, low - drawnZ, drawnZ - high});
                if (!(miss <= worst))
                    worst = miss, where = std::to_string(x) + " " + std::to_string(y);
            }
    EXPECT_LT(worst, kDrawn) << where;
}

TEST(GradedSurfaceTest, InsideAnUprightSideTheDrawnSurfaceBendsWhereALaterFillCrossesIt)
{
    // A strip sunk 2 m into the plane ground along y = 100, upright on both
    // sides, then a yard 20 m north whose fill slope runs over it: inside
    // the strip the height is the slope's until the strip's bottom rises
    // above it, and the ground beside stays higher, so both sides step all
    // along. The bend meets each side between the ground's vertices; the
    // inside keeps its height up to a hair of the side.
    const sim::MeshSurface ground = PlaneGround();
    const auto sunk = [](double x, double y) { return API_Coord3D{x, y, Ground(x, y) - 2}; };
    const auto strip =
        PartBody::Strip({sunk(30, 100.5), sunk(170, 100.5)}, {sunk(30, 99.5), sunk(170, 99.5)},
                        PartBody::kNone, PartBody::kNone, PartBody::kNone, PartBody::kNone);
    const auto yard = PartBody::Platform({{70, 110}, {130, 110}, {130, 130}, {70, 130}}, 120.0,
                                         {0, 0}, {0, 0}, 3.0, 1.0);
    ASSERT_TRUE(strip && yard);
    std::vector<GradedOperation> ops = CutThenFill(strip);
    for (GradedOperation op : CutThenFill(yard)) ops.push_back(op);
    sim::SetReaches(ops, 90, 130);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, ops, &graded);
    const auto want = [](double x, double y) {
        const double inside = y >= 99.5 && y <= 100.5 ? Ground(x, y) - 2 : Ground(x, y);
        return std::max(inside, 120 - (110 - y));
    };
    double worst = 0;
    std::string where;
    for (double x = 90; x < 125; x += 0.125)
        for (const double y : {100.5 - 0.009, 100.5 - 0.004, 100.5 - 0.002, 99.5 + 0.002,
                               99.5 + 0.004, 99.5 + 0.009}) {
            const double miss = std::fabs(DrawnAt(graded, x, y) - want(x, y));
            if (!(miss <= worst)) worst = miss, where = std::to_string(x) + " " + std::to_string(y);
        }
    EXPECT_LT(worst, kDrawn) << where;
}

TEST(GradedSurfaceTest, ANarrowStripsChangeBendsWhereItCrossesAYardsToe)
{
    // A yard 13 m below the ground at its east side, whose cut slope meets
    // the ground near x = 138; a strip 1 m wide runs aslant out of the yard
    // over that toe, its deck rising slower than the yard's slope, so that
    // it cuts slopes of 2 in 1 into the yard's slope and then into the
    // ground. Where the strip's change begins it bends on the toe, between
    // the strip's probes.
    const sim::MeshSurface ground = PlaneGround();
    const double tanCut = std::tan(60 * M_PI / 180);
    const auto yard = PartBody::Platform({{70, 80}, {130, 80}, {130, 120}, {70, 120}}, 100.0,
                                         {0, 0}, {0, 0}, tanCut, 1.0);
    const double rise = 0.3, norm = std::hypot(1.0, rise);
    const auto deck = [](double x) { return 99 + 0.2 * (x - 120); };
    const auto side = [&](double x, double by) {
        return API_Coord3D{x - by * rise / norm, 100.3 + rise * (x - 130) + by / norm, deck(x)};
    };
    const auto strip = PartBody::Strip({side(120, 0.5), side(175, 0.5)},
                                       {side(120, -0.5), side(175, -0.5)}, 2.0, 1.0, 2.0, 1.0);
    ASSERT_TRUE(yard && strip);
    std::vector<GradedOperation> ops = CutThenFill(yard);
    for (const GradedOperation& op : CutThenFill(strip)) ops.push_back(op);
    ops[2].identity = 3, ops[3].identity = 4;
    sim::SetReaches(ops, 90, 130);
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, ops, &graded);
    // Around the toe's crossing: the yard's slope or the ground, cut by the
    // strip's slopes (its ends far off).
    const auto want = [&](double x, double y) {
        const double dx = std::max(0.0, x - 130), dy = std::max({80 - y, 0.0, y - 120});
        const double d = std::hypot(dx, dy);
        const double z = std::max(std::min(Ground(x, y), 100 + d * tanCut), 100 - d);
        const double along = 130 + ((x - 130) + rise * (y - 100.3)) / (norm * norm);
        const double off = std::max(0.0, std::fabs(y - 100.3 - rise * (x - 130)) / norm - 0.5);
        return std::max(std::min(z, deck(along) + 2 * off), deck(along) - off);
    };
    const double cell = 0.1, x0 = 126, y0 = 89;
    const int n = int(28 / cell);
    const Miss m =
        Missed(graded, cell, n, x0, y0, [&](double x, double y, size_t) { return want(x, y); });
    EXPECT_LT(m.worst, 1e-3) << m.where;
}

TEST(GradedSurfaceTest, WhereAStraightSidesHeightBendsItsSlopeBendsOnTheNormal)
{
    // A strip along y whose sides run straight through their point at
    // y = 20, where their height turns from falling at 1 in 1 to rising at
    // 1 in 10; its cut slope at 1:2 to the east has a crease along y = 20.
    // The ground there rises north at 1.1, steeper to the west of a long
    // edge along x = 61 than to the east, and passes the crease 0.44 m
    // above it: along that edge the graded height climbs the ground to
    // the slope 0.2 m south of the crease and falls down the slope to it,
    // a bump between any samples of the edge.
    const auto design = [](double y) { return y < 20 ? 120 - y : 100 + 0.1 * (y - 20); };
    const auto ground = [](double x, double y) {
        return 130.44 + 1.1 * (y - 20) + (x < 61 ? 1.1 : 0.133) * (x - 61);
    };
    sim::MeshPlan plan;
    plan.levelLines.push_back({{61, -20, ground(61, -20)}, {61, 60, ground(61, 60)}});
    plan.contours.push_back({{0, -20, ground(0, -20)},
                             {61, -20, ground(61, -20)},
                             {120, -20, ground(120, -20)},
                             {120, 60, ground(120, 60)},
                             {61, 60, ground(61, 60)},
                             {0, 60, ground(0, 60)}});
    sim::MeshSurface groundSurface;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &groundSurface));
    const auto side = [&](double x) {
        return std::vector<API_Coord3D>{
            {x, 0, design(0)}, {x, 20, design(20)}, {x, 40, design(40)}};
    };
    const auto strip =
        PartBody::Strip(side(-1), side(1), PartBody::kNone, PartBody::kNone, 0.5, PartBody::kNone);
    ASSERT_TRUE(strip);
    std::vector<GradedOperation> ops = CutThenFill(strip);
    sim::SetReaches(ops, 0, 250);
    sim::MeshSurface graded;
    sim::GradeSurface(groundSurface, 0.0, ops, &graded);
    const double cell = 0.02, x0 = 55, y0 = 14;
    const int n = int(12 / cell);
    const Miss m = Missed(graded, cell, n, x0, y0, [&](double x, double y, size_t) {
        return std::min(ground(x, y), design(y) + 0.5 * (x - 1));
    });
    EXPECT_LT(m.worst, kDrawn) << m.where;
}

// A level strip at 110 m along y = 100, cutting at 49 degrees and filling
// at 26, on a plane ground falling south at 1.11, steeper than the fill:
// its south edge lies 0.15 m under the ground at x = 60, less eastwards
// and on it at x = 110. South of that edge the cut's slope climbs to the
// ground, then the fill's falls away from it, a wedge of untouched ground
// a few centimetres wide between them that runs out at x = 110, near the
// edge and between any samples of a triangle reaching out from it. The
// ground's west side runs aslant from (50, 60) to (70, 140), across the
// strip and the wedge.
struct LittleCut {
    double tanCut = std::tan(49 * M_PI / 180), tanFill = std::tan(26 * M_PI / 180);
    static double Height(double x, double y)
    {
        return 110.15 - 0.003 * (x - 60) + 1.11 * (y - 99.5);
    }
    sim::MeshSurface Mesh() const
    {
        sim::MeshPlan plan;
        plan.contours.push_back({{50, 60, Height(50, 60)},
                                 {200, 60, Height(200, 60)},
                                 {200, 140, Height(200, 140)},
                                 {70, 140, Height(70, 140)}});
        sim::MeshSurface ground;
        EXPECT_TRUE(sim::TriangulateMesh(plan, &ground));
        return ground;
    }
    std::vector<GradedOperation> Operations() const
    {
        const auto level = [](double x, double y) { return API_Coord3D{x, y, 110.0}; };
        std::vector<GradedOperation> ops = CutThenFill(
            PartBody::Strip({level(40, 100.5), level(160, 100.5)},
                            {level(40, 99.5), level(160, 99.5)}, tanCut, tanFill, tanCut, tanFill));
        sim::SetReaches(ops, 0, 250);
        return ops;
    }
    // South of the strip.
    double Graded(double x, double y) const
    {
        const double d = std::max(0.0, 99.5 - y);
        return std::max(std::min(Height(x, y), 110 + d * tanCut), 110 - d * tanFill);
    }
};

TEST(GradedSurfaceTest, WhereASideCutsALittleTheGroundBetweenItsCutAndItsFillIsDrawn)
{
    const LittleCut cut;
    sim::MeshSurface graded;
    sim::GradeSurface(cut.Mesh(), 0.0, cut.Operations(), &graded);
    // South of the edge, in squares of 1 m.
    Miss worst;
    for (double x0 = 61; x0 < 115; x0 += 1) {
        const Miss m = Missed(graded, 0.01, 100, x0, 98.6,
                              [&](double x, double y, size_t) { return cut.Graded(x, y); });
        if (m.worst > worst.worst) worst = m;
    }
    EXPECT_LT(worst.worst, kDrawn) << worst.where;
}

// The plan distance from (x, y) to a convex ring, 0 inside it.
double ToRing(const std::vector<API_Coord>& ring, double x, double y)
{
    double d = std::numeric_limits<double>::infinity();
    bool inside = true;
    for (size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& a = ring[i];
        const API_Coord& b = ring[(i + 1) % ring.size()];
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double t =
            std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        d = std::min(d, std::hypot(x - a.x - t * dx, y - a.y - t * dy));
        inside = inside && dx * (y - a.y) - dy * (x - a.x) >= 0;
    }
    return inside ? 0.0 : d;
}

// A high yard at 112 m filling at 68 degrees and a low one at 107 m
// cutting at 56 degrees, on the plane ground, their sides 0.6 m apart at
// y = 60 and 4 m at y = 140: the cut's slope runs into the fill's and, past
// y = 123.5, meets the ground beyond the fill's toe. There the fill's slope
// stands between the cut's and the ground, in a wedge 10 to 30 cm wide that
// narrows to nothing where the three meet.
struct TwoYards {
    std::vector<API_Coord> high{{40, 60}, {100, 60}, {100, 140}, {40, 140}},
        low{{100.6, 60}, {160, 60}, {160, 140}, {104, 140}};
    double tanFill = std::tan(68 * M_PI / 180), tanCut = std::tan(56 * M_PI / 180);
    std::vector<GradedOperation> Operations() const
    {
        std::vector<GradedOperation> ops =
            CutThenFill(PartBody::Platform(high, 112.0, {0, 0}, {0, 0}, 1.0, tanFill));
        for (const GradedOperation& op :
             CutThenFill(PartBody::Platform(low, 107.0, {0, 0}, {0, 0}, tanCut, 1.0)))
            ops.push_back(op);
        ops[2].identity = 3, ops[3].identity = 4;
        sim::SetReaches(ops, 90, 130);
        return ops;
    }
    double Graded(double x, double y) const
    {
        const double dh = ToRing(high, x, y), dl = ToRing(low, x, y);
        const double z = std::max(std::min(Ground(x, y), 112 + dh), 112 - dh * tanFill);
        return std::max(std::min(z, 107 + dl * tanCut), 107 - dl);
    }
    // Where near the sides the fill's slope (0), the cut's (1) and the
    // ground (2) are z = c + ax x + ay y.
    std::array<std::array<double, 3>, 3> Planes() const
    {
        const double side = std::hypot(3.4, 80);
        return {{{112 + 100 * tanFill, -tanFill, 0},
                 {107 + 7844 * tanCut / side, -80 * tanCut / side, 3.4 * tanCut / side},
                 {100, 0.08, 0.03}}};
    }
    // Where planes i and j meet at y.
    double MeetAt(int i, int j, double y) const
    {
        const auto p = Planes();
        return -(p[size_t(i)][0] - p[size_t(j)][0] + (p[size_t(i)][2] - p[size_t(j)][2]) * y) /
               (p[size_t(i)][1] - p[size_t(j)][1]);
    }
};

TEST(GradedSurfaceTest, WhereAYardsFillMeetsANeighboursCutTheDisplayBendsOnTheirMeeting)
{
    // The wedge's crest and its sides lie between the samples of the
    // ground's wide triangles, and run out at one point.
    const sim::MeshSurface ground = PlaneGround();
    const TwoYards yards;
    sim::MeshSurface graded;
    sim::GradeSurface(ground, 0.0, yards.Operations(), &graded);
    // Along the sides, in squares of 8 m.
    for (double y0 = 60; y0 < 140; y0 += 8) {
        const Miss m = Missed(graded, 0.05, 160, 97, y0,
                              [&](double x, double y, size_t) { return yards.Graded(x, y); });
        EXPECT_LT(m.worst, kDrawn) << m.where;
    }
}

// ---- The steps of one grading, each run up to itself and read.

// Whether every neighbour link of the refinement's triangles is answered
// by the neighbour, across the same two corners.
bool Linked(const sim::grading::Refinement& r)
{
    const auto& tris = r.Triangles();
    for (size_t t = 0; t < tris.size(); ++t)
        for (size_t k = 0; k < 3; ++k) {
            const Int32 n = tris[t].n[k];
            if (n < 0) continue;
            const Int32 a = tris[t].v[k], b = tris[t].v[(k + 1) % 3];
            bool back = false;
            for (size_t j = 0; j < 3; ++j)
                back = back || (tris[size_t(n)].n[j] == Int32(t) && tris[size_t(n)].v[j] == b &&
                                tris[size_t(n)].v[(j + 1) % 3] == a);
            if (!back) return false;
        }
    return true;
}

// Whether the plan point lies on an edge of the refinement's triangles
// (or at a vertex), not inside one.
bool OnAnEdge(const sim::grading::Refinement& r, double x, double y)
{
    for (const auto& t : r.Triangles()) {
        const API_Coord3D& a = r.Points()[size_t(t.v[0])];
        const API_Coord3D& b = r.Points()[size_t(t.v[1])];
        const API_Coord3D& c = r.Points()[size_t(t.v[2])];
        const auto side = [&](const API_Coord3D& p, const API_Coord3D& q) {
            return ((q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x)) /
                   std::hypot(q.x - p.x, q.y - p.y);
        };
        if (side(a, b) > 1e-6 && side(b, c) > 1e-6 && side(c, a) > 1e-6) return false;
    }
    return true;
}

// A yard cut then filled into the ground, the reached triangles taken:
// where most steps of the refinement start.
struct YardRefinement {
    explicit YardRefinement(sim::MeshSurface surface)
        : ground(std::move(surface)), ops(CutThenFill(yard.Body())), r(ground, 0.0, ops)
    {
        r.TakeReached();
    }
    const sim::MeshSurface ground;
    const Yard yard;
    const std::vector<GradedOperation> ops;
    sim::grading::Refinement r;
};

TEST(GradedSurfaceStepsTest, TakingTheReachedTrianglesLinksThemAcrossTheGroundsEdges)
{
    const sim::MeshSurface ground = PlaneGround();
    const Yard yard;
    const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    sim::grading::Refinement r(ground, 0.0, ops);
    ASSERT_TRUE(r.Reaches());
    r.TakeReached();
    // Every ground triangle whose box meets a reach, and only those.
    size_t reached = 0;
    for (const auto& t : ground.triangles) {
        sim::PlanBox box;
        for (Int32 v : t) box.Add(ground.vertices[size_t(v)].x, ground.vertices[size_t(v)].y);
        reached += ops[0].reach.Meets(box) || ops[1].reach.Meets(box);
    }
    EXPECT_EQ(r.Triangles().size(), reached);
    EXPECT_TRUE(Linked(r));
    // Only their corners are taken, each once, where the ground has them.
    std::set<std::tuple<double, double, double>> corners;
    for (const auto& t : ground.triangles) {
        sim::PlanBox box;
        for (Int32 v : t) box.Add(ground.vertices[size_t(v)].x, ground.vertices[size_t(v)].y);
        if (ops[0].reach.Meets(box) || ops[1].reach.Meets(box))
            for (Int32 v : t)
                corners.emplace(ground.vertices[size_t(v)].x, ground.vertices[size_t(v)].y,
                                ground.vertices[size_t(v)].z);
    }
    std::set<std::tuple<double, double, double>> taken;
    for (const API_Coord3D& p : r.Points()) taken.emplace(p.x, p.y, p.z);
    EXPECT_EQ(r.Points().size(), corners.size());
    EXPECT_EQ(taken, corners);
    EXPECT_LT(r.Points().size(), ground.vertices.size());
    double z = 0;
    ASSERT_TRUE(r.GroundAt(100.3, 100.2, &z));
    EXPECT_NEAR(z, Ground(100.3, 100.2), 1e-9);
}

TEST(GradedSurfaceStepsTest, ASegmentGoesInAsAChainOfEdgesAcrossWhatItMeets)
{
    YardRefinement setup(BumpyGround());
    sim::grading::Refinement& r = setup.r;
    // Across several ground triangles, then back along part of itself and
    // through a vertex it made.
    r.InsertLine({{61.3, 72.1, 0}, {139.7, 127.9, 0}, {100.5, 100.0, 0}});
    r.InsertLine({{61.3, 127.9, 0}, {139.7, 72.1, 0}});
    EXPECT_TRUE(Linked(r));
    for (double f = 0; f <= 1; f += 0.01) {
        EXPECT_TRUE(OnAnEdge(r, 61.3 + f * 78.4, 72.1 + f * 55.8)) << f;
        EXPECT_TRUE(OnAnEdge(r, 61.3 + f * 78.4, 127.9 - f * 55.8)) << f;
    }
}

TEST(GradedSurfaceStepsTest, LinesOutOfOneCornerGoInWithoutSplittingOneAnother)
{
    // A fan of lines out of one point, as round a corner's cone: each goes
    // in along edges, and the vertices it adds are mostly its end and where
    // it crosses the ground's edges (counted here by a plain scan), not
    // where it crosses the edges each line before it left, which grow with
    // the square of the lines (3.5 times as many here). Where an edge across
    // its way cannot turn (its two triangles would not keep their way
    // round), it is split.
    YardRefinement setup(BumpyGround());
    sim::grading::Refinement& r = setup.r;
    const sim::MeshSurface& ground = setup.ground;
    const size_t before = r.Points().size();
    const API_Coord3D apex{101.3, 98.7, 0};
    const auto crosses = [](const API_Coord3D& p, const API_Coord3D& q, const API_Coord3D& a,
                            const API_Coord3D& b) {
        const auto side = [](const API_Coord3D& u, const API_Coord3D& v, const API_Coord3D& w) {
            return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
        };
        return side(p, q, a) * side(p, q, b) < 0 && side(a, b, p) * side(a, b, q) < 0;
    };
    std::set<std::pair<Int32, Int32>> groundEdges;
    for (const auto& t : ground.triangles)
        for (size_t k = 0; k < 3; ++k)
            groundEdges.emplace(std::min(t[k], t[(k + 1) % 3]), std::max(t[k], t[(k + 1) % 3]));
    size_t expected = 1;  // the apex
    const int rays = 60;
    std::vector<API_Coord3D> ends;
    for (int k = 0; k < rays; ++k) {
        const double a = 0.3 + 1.4 * k / (rays - 1), length = 9 + 3 * std::sin(5.0 * k);
        ends.push_back({apex.x + length * std::cos(a), apex.y + length * std::sin(a), 0});
        ++expected;
        for (const auto& [i, j] : groundEdges)
            expected += crosses(apex, ends.back(), ground.vertices[size_t(i)],
                                ground.vertices[size_t(j)]);
    }
    for (const API_Coord3D& end : ends) r.InsertLine({apex, end});
    EXPECT_TRUE(Linked(r));
    for (const API_Coord3D& end : ends)
        for (double f = 0.02; f < 1; f += 0.07)
            EXPECT_TRUE(OnAnEdge(r, apex.x + f * (end.x - apex.x), apex.y + f * (end.y - apex.y)))
                << f;
    EXPECT_LT(r.Points().size() - before, 2 * expected);
}

TEST(GradedSurfaceStepsTest, ASegmentGoesOnFromAVertexLyingOnAFarEdge)
{
    // A ground edge a-b, a line from b a hair off it towards a', and a
    // vertex v on a-b 10 um from b: v lies 0.1 um from b-a', in a triangle
    // of no area there. A segment out of v across b-a' still goes in.
    YardRefinement setup(PlaneGround());
    sim::grading::Refinement& r = setup.r;
    const sim::MeshSurface& ground = setup.ground;
    const std::vector<GradedOperation>& ops = setup.ops;
    size_t edge = 0;
    while (r.Triangles()[edge / 3].n[edge % 3] < 0) ++edge;
    const auto& t = r.Triangles()[edge / 3];
    const API_Coord3D a = r.Points()[size_t(t.v[edge % 3])];
    const API_Coord3D b = r.Points()[size_t(t.v[(edge + 1) % 3])];
    const double length = std::hypot(a.x - b.x, a.y - b.y);
    const double dx = (a.x - b.x) / length, dy = (a.y - b.y) / length, turn = 0.0136;
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        sim::grading::Refinement s(ground, 0.0, ops);
        s.TakeReached();
        const double ex = dx - side * turn * dy, ey = dy + side * turn * dx;
        s.InsertLine({b, {b.x + length / 2 * ex, b.y + length / 2 * ey, 0}});
        const API_Coord3D v{b.x + 1e-5 * dx, b.y + 1e-5 * dy, 0};
        const API_Coord3D to{b.x + length / 4 * (dx - side * dy),
                             b.y + length / 4 * (dy + side * dx), 0};
        s.InsertLine({v, to});
        EXPECT_TRUE(Linked(s));
        for (double f = 0.01; f < 1; f += 0.05)
            EXPECT_TRUE(OnAnEdge(s, v.x + f * (to.x - v.x), v.y + f * (to.y - v.y))) << f;
    }
}

TEST(GradedSurfaceStepsTest, ASegmentAcrossTheOutlineGoesInFromWhereItCrossesIt)
{
    // A survey's coordinates, where a point a hair beyond the outline lies
    // there only to rounding: segments entering across the east side at
    // many angles go in from the outline on, their first vertex a split of
    // the outline's edge.
    const double east = 441890, south = 3750150;
    const auto ground = [&](double x, double y) {
        return API_Coord3D{x, y, 100 + 0.08 * (x - east) + 0.03 * (y - south)};
    };
    sim::MeshPlan plan;
    plan.contours.push_back({ground(east - 120, south), ground(east, south),
                             ground(east, south + 120), ground(east - 120, south + 120)});
    for (int i = 1; i < 4; ++i)
        plan.levelLines.push_back({ground(east - 30.0 * i + 3, south + 27.0 * i + 5)});
    sim::MeshSurface surface;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &surface));
    const auto body = PartBody::Platform({{east - 100, south + 10},
                                          {east + 20, south + 10},
                                          {east + 20, south + 110},
                                          {east - 100, south + 110}},
                                         100.0, {0, 0}, {0, 0}, 1.0, 1.0);
    ASSERT_TRUE(body);
    const std::vector<GradedOperation> ops = CutThenFill(body);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        sim::grading::Refinement r(surface, 0.0, ops);
        r.TakeReached();
        // From outside to 40 m inside, crossing at 5 m to 115 m north.
        const double angle = (i - 11.5) * 0.06, cross = south + 5 + 4.7 * i;
        const double ux = -std::cos(angle), uy = std::sin(angle);
        const API_Coord3D from{east - 7.3 * ux, cross - 7.3 * uy, 0};
        const API_Coord3D to{east + 40 * ux, cross + 40 * uy, 0};
        r.InsertLine({from, to});
        EXPECT_TRUE(Linked(r));
        bool crossing = false;
        for (const API_Coord3D& v : r.Points())
            crossing = crossing || (v.x == east && std::fabs(v.y - cross) < 1e-6);
        EXPECT_TRUE(crossing);
        for (double f = 0.001; f < 1; f += 0.05)
            EXPECT_TRUE(OnAnEdge(r, east + f * (to.x - east), cross + f * (to.y - cross))) << f;
    }
}

TEST(GradedSurfaceStepsTest, TheLinesGoInAndAStepGoesInBesideTheBody)
{
    const sim::MeshSurface ground = PlaneGround();
    // The yard's border bends the height; a raised strip's sides step it.
    const Yard yard;
    const auto raised = [](double x, double y) { return API_Coord3D{x, y, Ground(x, y) + 0.3}; };
    const auto strip = PartBody::Strip({raised(30, 150.3), raised(170, 160.3)},
                                       {raised(30, 149.7), raised(170, 159.7)}, PartBody::kNone,
                                       PartBody::kNone, PartBody::kNone, PartBody::kNone);
    std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    for (GradedOperation op : CutThenFill(strip)) ops.push_back(op);
    sim::SetReaches(ops, 90, 130);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    for (double f = 0.01; f < 1; f += 0.02) {
        EXPECT_TRUE(OnAnEdge(r, 70 + 60 * f, 80)) << f;
        EXPECT_TRUE(OnAnEdge(r, 130, 80 + 40 * f)) << f;
        // The strip's north side steps: not the side itself but a line
        // half a millimetre to either side of it.
        const double x = 30 + 140 * f, y = 150.3 + 10 * f, nx = -10 / 140.36, ny = 140 / 140.36;
        EXPECT_TRUE(OnAnEdge(r, x + 0.0005 * nx, y + 0.0005 * ny)) << f;
        EXPECT_TRUE(OnAnEdge(r, x - 0.0005 * nx, y - 0.0005 * ny)) << f;
        EXPECT_FALSE(OnAnEdge(r, x - 0.004 * nx, y - 0.004 * ny)) << f;
        EXPECT_TRUE(r.NearStep(x, y));
    }
    EXPECT_FALSE(r.NearStep(100, 80));
    EXPECT_FALSE(r.Steps().empty());
}

TEST(GradedSurfaceStepsTest, ASampleIsNearAStepWhereAPlainScanOfTheStepsFindsIt)
{
    // A platform 0.5 m above the plane ground, upright all round a star of
    // 48 corners: its sides step, in many pieces of every heading. Points
    // drawn near the pieces and anywhere over the ground are near a step
    // exactly where one lies within 12 mm of them.
    const sim::MeshSurface ground = PlaneGround();
    std::vector<API_Coord> ring;
    for (int k = 0; k < 48; ++k) {
        const double a = 2 * 3.141592653589793 * k / 48, r = k % 2 == 0 ? 60 : 35;
        ring.push_back({100 + r * std::cos(a), 100 + r * std::sin(a)});
    }
    const auto star = PartBody::Platform(ring, Ground(0, 0) + 0.5, {0, 0}, {0.08, 0.03},
                                         PartBody::kNone, PartBody::kNone);
    ASSERT_TRUE(star);
    const std::vector<GradedOperation> ops = CutThenFill(star);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    const auto& steps = r.Steps();
    ASSERT_GE(steps.size(), 48u);
    const auto scanned = [&](double x, double y, bool* close) {
        bool near = false;
        *close = false;
        for (const auto& s : steps) {
            const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            const double t =
                std::clamp(((x - s.a.x) * dx + (y - s.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
            const double d = std::hypot(x - s.a.x - t * dx, y - s.a.y - t * dy);
            near = near || d < 0.012;
            *close = *close || std::fabs(d - 0.012) < 1e-9;
        }
        return near;
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1), across(-0.02, 0.02), plan(0, 200);
    size_t nearSeen = 0;
    for (int i = 0; i < 20000; ++i) {
        double x = plan(random), y = plan(random);
        if (i % 2 == 0) {
            const auto& s = steps[size_t(i / 2) % steps.size()];
            const double f = unit(random), dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            const double length = std::hypot(dx, dy), off = across(random);
            x = s.a.x + f * dx - off * dy / length, y = s.a.y + f * dy + off * dx / length;
        }
        bool close = false;
        const bool near = scanned(x, y, &close);
        if (close) continue;
        nearSeen += near ? 1 : 0;
        ASSERT_EQ(r.NearStep(x, y), near) << x << " " << y;
    }
    EXPECT_GT(nearSeen, 5000u);
}

TEST(GradedSurfaceStepsTest, WhereTwoBodiesMeetTheirLineGoesInAndTheToesFromWhereItEnds)
{
    const sim::MeshSurface ground = PlaneGround();
    const TwoYards yards;
    const std::vector<GradedOperation> ops = yards.Operations();
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    // The crest, from the high yard's side to where the fill's toe and the
    // cut's meet; from there both toes.
    double lo = 100, hi = 140;
    while (hi - lo > 1e-9) {
        const double mid = 0.5 * (lo + hi);
        (yards.MeetAt(0, 2, mid) < yards.MeetAt(1, 2, mid) ? hi : lo) = mid;
    }
    const double apex = lo, top = (100 - yards.MeetAt(0, 1, 0)) /
                                  (yards.MeetAt(0, 1, 1) - yards.MeetAt(0, 1, 0));
    ASSERT_GT(top - apex, 1.0);
    for (double f = 0.02; f < 1; f += 0.04) {
        const double y = apex + f * (top - apex);
        EXPECT_TRUE(OnAnEdge(r, yards.MeetAt(0, 1, y), y)) << y;
    }
    for (double y = apex + 0.01; y < apex + 0.2; y += 0.02) {
        EXPECT_TRUE(OnAnEdge(r, yards.MeetAt(0, 2, y), y)) << y;
        EXPECT_TRUE(OnAnEdge(r, yards.MeetAt(1, 2, y), y)) << y;
    }
}

TEST(GradedSurfaceStepsTest, WhereASlopeMeetsTheGroundAcrossTheOutlineItsLineEndsOnIt)
{
    const LittleCut cut;
    const sim::MeshSurface ground = cut.Mesh();
    const std::vector<GradedOperation> ops = cut.Operations();
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    // Signed distance from the west side, positive inside.
    const double side = std::hypot(20.0, 80.0);
    const auto inside = [&](double x, double y) { return (80 * (x - 50) - 20 * (y - 60)) / side; };
    // Each line, where the cut's face (climbing at tanCut) and the fill's
    // (falling at tanFill) meet the ground south of the strip, crosses
    // the west side: a vertex goes in there, on it.
    for (const double rate : {1.11 + cut.tanCut, 1.11 - cut.tanFill}) {
        SCOPED_TRACE(rate);
        double lo = 99, hi = 99.5;
        const auto westAt = [](double y) { return 50 + 20 * (y - 60) / 80; };
        const auto lineAt = [&](double x) { return 99.5 - (0.15 - 0.003 * (x - 60)) / rate; };
        while (hi - lo > 1e-12) {
            const double mid = 0.5 * (lo + hi);
            (lineAt(westAt(mid)) > mid ? lo : hi) = mid;
        }
        const double cx = westAt(lo), cy = lo;
        double nearest = 1;
        for (const API_Coord3D& p : r.Points())
            nearest = std::min(nearest, std::hypot(p.x - cx, p.y - cy));
        EXPECT_LT(nearest, 1e-6) << cx << " " << cy;
    }
    // No vertex a hair inside the outline: a sliver along it would hold the
    // outline's points only to its rounding.
    for (const API_Coord3D& p : r.Points()) {
        const double d = inside(p.x, p.y);
        EXPECT_FALSE(d > 1e-9 && d < 1e-3) << p.x << " " << p.y << " " << d;
    }
}

TEST(GradedSurfaceStepsTest, ASideStepsOnlyWhereItStandsUpright)
{
    // A level strip at 110 m along y = 60 whose sides fill at 1:1 and cut
    // upright: the ground passes 110 m at x = 102.5, west of which the
    // sides slope and go in as themselves, east of which they step.
    const sim::MeshSurface ground = PlaneGround();
    const auto strip =
        PartBody::Strip({{50, 60.5, 110}, {150, 60.5, 110}}, {{50, 59.5, 110}, {150, 59.5, 110}},
                        PartBody::kNone, 1.0, PartBody::kNone, 1.0);
    ASSERT_TRUE(strip);
    const std::vector<GradedOperation> ops = CutThenFill(strip);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    for (double x = 52; x < 100; x += 1.7) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(OnAnEdge(r, x, 60.5));
        EXPECT_FALSE(r.NearStep(x, 60.5));
    }
    for (double x = 105.1; x < 148; x += 1.7) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(r.NearStep(x, 60.5));
        EXPECT_TRUE(OnAnEdge(r, x, 60.4995));
        EXPECT_TRUE(OnAnEdge(r, x, 60.5005));
    }
}

TEST(GradedSurfaceStepsTest, InsideAChannelsTurnItsStepOrBendGoesInFromTheVertex)
{
    // A channel 2.5 m below the plane ground turning right by 1.2 radians:
    // inside the turn the nearest path point jumps from one leg to the
    // other on the line halving the turn, right from the vertex. Where its
    // bottom falls on through the turn, the height steps there (by 0.23 of
    // the distance from the vertex at a fall of 20 %); where it falls into
    // the turn from both sides, it bends there.
    const sim::MeshSurface ground = PlaneGround();
    const API_Coord3D turn{100.3, 100.2, Ground(100.3, 100.2) - 2.5};
    const double heading[2] = {0.35, -0.85};
    const auto path = [&](double before, double after) {
        std::vector<API_Coord3D> nodes;
        for (const double along : {-40.0, 0.0, 40.0}) {
            const double a = heading[along > 0];
            nodes.push_back({turn.x + along * std::cos(a), turn.y + along * std::sin(a),
                             turn.z + std::fabs(along) * (along < 0 ? before : after)});
        }
        return nodes;
    };
    // A flat bottom 1 m wide whose sides rise at 1:1, drawn or not.
    const std::vector<PartBody::SectionPiece> section{
        {-3.5, -0.5, 3.0, 0.0}, {-0.5, 0.5, 0.0, 0.0}, {0.5, 3.5, 0.0, 3.0}};
    const struct {
        const char* name;
        std::shared_ptr<PartBody> body;
        bool steps;
    } cases[] = {
        {"falling on", PartBody::Channel(path(0.2, -0.2), 1.5, 0.5, 1.0), true},
        {"falling on, drawn", PartBody::Profiled(path(0.2, -0.2), section), true},
        {"falling into the turn", PartBody::Channel(path(0.2, 0.2), 1.5, 0.5, 1.0), false},
    };
    // The line halving the turn, into it.
    const double hx = std::cos(heading[1]) - std::cos(heading[0]),
                 hy = std::sin(heading[1]) - std::sin(heading[0]), h = std::hypot(hx, hy);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.body);
        std::vector<GradedOperation> cut(1);
        cut[0].body = c.body, cut[0].identity = 1;
        sim::SetReaches(cut, 80, 130);
        sim::grading::Refinement r(ground, 0.0, cut);
        r.TakeReached();
        r.InsertLines();
        EXPECT_TRUE(Linked(r));
        // Out to where the sides meet the ground, some 3 m off.
        for (double d = 0.05; d < 2.9; d += 0.13) {
            SCOPED_TRACE(d);
            const double x = turn.x + d * hx / h, y = turn.y + d * hy / h;
            EXPECT_EQ(r.NearStep(x, y), c.steps);
            if (!c.steps) {
                EXPECT_TRUE(OnAnEdge(r, x, y));
            }
        }
    }
}

TEST(GradedSurfaceStepsTest, WhereAHairpinsLegsDivideTheCutItsStepGoesIn)
{
    // A road 8 m wide sunk 10-20 m into the plane ground, turning back on
    // itself round two left corners and rising 2 m a leg: between its
    // inner side's first and last legs, 32 m apart, the cut from the one
    // (98.7 m at x = 80) steps to the other's (103.3 m) along y = 100, a
    // line no corner's ray gives, from its end lines to x = 100.
    const sim::MeshSurface ground = PlaneGround();
    const auto road = PartBody::Strip({{60, 84, 90}, {116, 84, 92}, {116, 116, 94}, {60, 116, 96}},
                                      {{60, 76, 90}, {124, 76, 92}, {124, 124, 94}, {60, 124, 96}},
                                      0.5, PartBody::kNone, 0.5, PartBody::kNone);
    ASSERT_TRUE(road);
    const std::vector<GradedOperation> ops = CutThenFill(road);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    for (double x = 61.3; x < 99.5; x += 1.7) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(r.NearStep(x, 100));
        EXPECT_TRUE(OnAnEdge(r, x, 100.004));
        EXPECT_TRUE(OnAnEdge(r, x, 99.996));
    }
}

TEST(GradedSurfaceStepsTest, RefiningFindsACutReachingTheGroundJustAcrossAHairpinsDivide)
{
    // A road cut only, turning back on itself: its first leg level at 90 m,
    // its last at 120 m, their inner sides 32 m apart, slopes 1:5. Between
    // them the cut steps by 30 m along y = 101.2, and the ground, rising
    // 0.3 a metre north, lies 3 cm above the first leg's slope there: the
    // cut takes a strip 30 cm wide south of that line, from the road's end
    // line (x = 60) to x = 100, where the middle leg comes nearer. The ground's
    // 10 m cells hold the strip where their samples (at y = 101.25, 102,
    // ...) see the last leg's slope far above. Refining alone must find it.
    const auto groundAt = [](double y) { return 62.87 + 0.3 * std::min(y, 110.0); };
    std::vector<std::vector<double>> rows(21);
    for (size_t j = 0; j < rows.size(); ++j) rows[j].assign(21, groundAt(10.0 * double(j)));
    const sim::MeshSurface ground = GridGround(rows);
    const auto road =
        PartBody::Strip({{60, 85.2, 90}, {116, 85.2, 90}, {116, 117.2, 120}, {60, 117.2, 120}},
                        {{60, 77.2, 90}, {124, 77.2, 90}, {124, 125.2, 120}, {60, 125.2, 120}}, 0.2,
                        PartBody::kNone, 0.2, PartBody::kNone);
    ASSERT_TRUE(road);
    std::vector<GradedOperation> ops(1);
    ops[0].body = road, ops[0].cut = true, ops[0].identity = 1;
    sim::SetReaches(ops, 60, 130);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.Refine();
    sim::MeshSurface graded;
    r.Emit(&graded);
    // South of the divide the first leg's slope, north of it the ground.
    const Miss m = Missed(graded, 0.05, 720, 62, 99, [&](double, double y, size_t) {
        return y < 101.2 ? std::min(groundAt(y), 90 + 0.2 * (y - 85.2)) : groundAt(y);
    });
    EXPECT_LT(m.worst, kDrawn) << m.where;
}

TEST(GradedSurfaceStepsTest, ARayGoesInWhereTheLinksChangeTheGroundAgainPastADip)
{
    // A level road at 100 m along y = 20 from x = 40, cutting at 1:1 into
    // a ground at 110 m, then 100 m from y = 40 to 60 (its slope passes
    // above that), then a hill at 200 m from y = 70: there its slope cuts
    // the hill again, and its end line's ray north from (40, 24) steps
    // from the hill to the slope from y = 64 on.
    std::vector<std::vector<double>> rows(11);
    for (size_t j = 0; j < rows.size(); ++j)
        rows[j].assign(11, j <= 3 ? 110.0 : j <= 6 ? 100.0 : 200.0);
    const sim::MeshSurface ground = GridGround(rows);
    const auto road =
        PartBody::Strip({{40, 24, 100}, {90, 24, 100}}, {{40, 16, 100}, {90, 16, 100}}, 1.0,
                        PartBody::kNone, 1.0, PartBody::kNone);
    ASSERT_TRUE(road);
    std::vector<GradedOperation> ops = CutThenFill(road);
    sim::SetReaches(ops, 90, 210);
    sim::grading::Refinement r(ground, 0.0, ops);
    r.TakeReached();
    r.InsertLines();
    EXPECT_TRUE(Linked(r));
    for (double y = 65.3; y < 99.5; y += 1.7) {
        SCOPED_TRACE(y);
        EXPECT_TRUE(r.NearStep(40, y));
    }
}

TEST(GradedSurfaceStepsTest, SliversBetweenTwoCloseLinesAreTurnedABoundedNumberOfTimes)
{
    // Two lines 2 cm apart with vertices every 0.2 mm, staggered: every
    // triangle between them is a sliver, and each turn leaves one a step
    // further along. Turned while that helps, each walks the whole line.
    YardRefinement setup(PlaneGround());
    sim::grading::Refinement& r = setup.r;
    r.InsertLines();
    for (const auto& [y, shift] : {std::pair{100.0, 0.0}, {100.02, 0.0001}}) {
        std::vector<API_Coord3D> line;
        for (int i = 0; i < 2000; ++i) line.push_back({90 + shift + 0.0002 * i, y, 0});
        r.InsertLine(line);
    }
    r.Refine();
    EXPECT_TRUE(Linked(r));
    EXPECT_LT(r.Turned(), 10 * r.Triangles().size());
}

TEST(GradedSurfaceStepsTest, RefiningLeavesEveryTriangleWithinTheToleranceAndEmittingJoinsTheGround)
{
    YardRefinement setup(BumpyGround());
    sim::grading::Refinement& r = setup.r;
    const sim::MeshSurface& ground = setup.ground;
    const Yard& yard = setup.yard;
    r.InsertLines();
    r.Refine();
    EXPECT_TRUE(Linked(r));
    // Every triangle at nine points inside, against the yard written out
    // here on the bumpy ground's own plane there.
    double worst = 0;
    std::string where;
    for (const auto& t : r.Triangles()) {
        const API_Coord3D* p[3];
        for (int k = 0; k < 3; ++k) p[k] = &r.Points()[size_t(t.v[size_t(k)])];
        // A triangle of no area shows nothing.
        const double area =
            (p[1]->x - p[0]->x) * (p[2]->y - p[0]->y) - (p[1]->y - p[0]->y) * (p[2]->x - p[0]->x);
        if (!(area > 1e-9)) continue;
        for (int i = 1; i < 4; ++i)
            for (int j = 1; i + j < 5; ++j) {
                const double wa = i / 5.0, wb = j / 5.0, wc = 1 - wa - wb;
                const double x = wa * p[0]->x + wb * p[1]->x + wc * p[2]->x;
                const double y = wa * p[0]->y + wb * p[1]->y + wc * p[2]->y;
                const double g = wa * p[0]->z + wb * p[1]->z + wc * p[2]->z;
                const double dx = std::max({70 - x, 0.0, x - 130}),
                             dy = std::max({80 - y, 0.0, y - 120});
                const double d = std::hypot(dx, dy);
                const double want =
                    std::max(std::min(g, 110 + d * yard.tanCut), 110 - d * yard.tanFill);
                const double drawn =
                    wa * r.Height(t.v[0]) + wb * r.Height(t.v[1]) + wc * r.Height(t.v[2]);
                if (std::fabs(drawn - want) > worst) {
                    worst = std::fabs(drawn - want),
                    where = std::to_string(x) + " " + std::to_string(y) + " drawn " +
                            std::to_string(drawn) + " for " + std::to_string(want);
                }
            }
    }
    EXPECT_LT(worst, kDrawn) << where;
    sim::MeshSurface graded;
    r.Emit(&graded);
    // The ground's triangles the yard does not reach come first, as they are.
    size_t kept = 0;
    while (kept < graded.triangles.size() && kept < ground.triangles.size() &&
           graded.triangles[kept] == ground.triangles[kept])
        ++kept;
    EXPECT_GT(kept, 0u);
    EXPECT_GT(graded.triangles.size(), ground.triangles.size());
}

TEST(GradedSurfaceStepsTest, AVertexAmongTrianglesOfNoAreaIsEmittedAtTheGradedHeight)
{
    // A vertex inside the yard's cut with a vertex 1.5 um off it in each of
    // its three wedges: every triangle round it has a corner within 2 um of
    // its longest side, no area to check. Drawn at the ground's height, it
    // would stand a metre above the yard, a spike a few um wide.
    YardRefinement setup(PlaneGround());
    sim::grading::Refinement& r = setup.r;
    const Yard& yard = setup.yard;
    r.InsertLines();
    const Int32 v = r.InsertPoint(100.3, 100.2);
    ASSERT_GE(v, 0);
    // Each off it along its wedge's bisector, so that it lands inside.
    const API_Coord3D at = r.Points()[size_t(v)];
    std::vector<API_Coord3D> near;
    for (const auto& t : r.Triangles())
        for (size_t k = 0; k < 3; ++k) {
            if (t.v[k] != v) continue;
            double dx = 0, dy = 0;
            for (const Int32 w : {t.v[(k + 1) % 3], t.v[(k + 2) % 3]}) {
                const API_Coord3D& p = r.Points()[size_t(w)];
                const double length = std::hypot(p.x - at.x, p.y - at.y);
                dx += (p.x - at.x) / length, dy += (p.y - at.y) / length;
            }
            const double length = std::hypot(dx, dy);
            near.push_back({at.x + 1.5e-6 * dx / length, at.y + 1.5e-6 * dy / length, 0});
        }
    ASSERT_EQ(near.size(), 3u);
    for (const API_Coord3D& p : near) ASSERT_GE(r.InsertPoint(p.x, p.y), 0);
    r.Refine();
    EXPECT_TRUE(Linked(r));
    sim::MeshSurface graded;
    r.Emit(&graded);
    double worst = 0;
    std::string where;
    for (const auto& t : graded.triangles)
        for (const Int32 v : t) {
            const API_Coord3D& p = graded.vertices[size_t(v)];
            const double miss = std::fabs(p.z - yard.Graded(p.x, p.y));
            if (!(miss <= worst))
                worst = miss, where = std::to_string(p.x) + " " + std::to_string(p.y);
        }
    EXPECT_LT(worst, 1e-6) << where;
}

TEST(GradedSurfaceStepsTest, RefiningTakesATriangleLyingFlatAlongTheOutlineOffIt)
{
    // A vertex a hair inside the west side, south of a yard across it,
    // leaves a triangle of no area along the outline's edge: no split
    // reaches the edge there, where the yard's fill slope meets the ground.
    // Points in the east the yard never reaches: the reached corners are
    // numbered apart from the ground's.
    sim::MeshPlan plan;
    plan.contours.push_back(Square(Ground));
    for (double x = 150; x < 200; x += 6)
        for (double y = 3; y < 200; y += 7) plan.levelLines.push_back({{x, y, Ground(x, y)}});
    sim::MeshSurface ground;
    ASSERT_TRUE(sim::TriangulateMesh(plan, &ground));
    Yard yard;
    yard.x0 = -20, yard.x1 = 40;
    const std::vector<GradedOperation> ops = CutThenFill(yard.Body());
    for (const auto& [inside, y] : {std::pair{2e-6, 40.0}, {1e-5, 76.0}, {3e-6, 150.0}}) {
        SCOPED_TRACE(y);
        sim::grading::Refinement r(ground, 0.0, ops);
        r.TakeReached();
        r.InsertLines();
        ASSERT_GE(r.InsertPoint(inside, y), 0);
        r.Refine();
        EXPECT_TRUE(Linked(r));
        sim::MeshSurface graded;
        r.Emit(&graded);
        double worst = 0;
        std::string where;
        for (double y = 0.0625; y < 200; y += 0.125)
            for (const double x : {0.0, 1e-4}) {
                const double miss = std::fabs(DrawnAt(graded, x, y) - yard.Graded(x, y));
                if (!(miss <= worst))
                    worst = miss, where = std::to_string(x) + " " + std::to_string(y);
            }
        EXPECT_LT(worst, 0.01) << where;
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
