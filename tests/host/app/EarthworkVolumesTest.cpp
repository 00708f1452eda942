// Every earthwork's volumes, built with the user's tools through the host
// program and the real module, against a figure worked out here apart from
// the code: the ground read from a plan of the bare terrain, each body
// written again from its parameters' meaning, both sampled on a fine grid.
// The links are replayed in the order they were made and taken off newest
// first, as the calculation does, so earthworks that reach each other are
// measured as the calculation measures them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "PlanContours.h"

#include "GridTerrain.h"
#include "HostProgram.h"
#include "PlanReading.h"
#include "SurveyTerrain.h"

namespace LV_TEST_UNIT {

namespace {

namespace fs = std::filesystem;
using hostprogram::Outcome;
using hostprogram::ReadAll;
using planreading::OffsetAndDivide;
using planreading::XY;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.14159265358979323846;

double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

// ---- The ground: the bare terrain's triangles as its plan draws them.

class Ground {
public:
    explicit Ground(const PlanContours& plan) : plan(plan)
    {
        for (const PlanTriangle& t : plan.triangles)
            for (int k = 0; k < 3; ++k) {
                x0 = std::min(x0, t.x[k]), x1 = std::max(x1, t.x[k]);
                y0 = std::min(y0, t.y[k]), y1 = std::max(y1, t.y[k]);
            }
        const double n = std::max<double>(1.0, double(plan.triangles.size()));
        cell = std::max(std::sqrt((x1 - x0) * (y1 - y0) / n), 1e-3);
        columns = size_t((x1 - x0) / cell) + 1;
        rows = size_t((y1 - y0) / cell) + 1;
        cells.resize(columns * rows);
        for (size_t i = 0; i < plan.triangles.size(); ++i) {
            const PlanTriangle& t = plan.triangles[i];
            const auto [ax, bx] = std::minmax({t.x[0], t.x[1], t.x[2]});
            const auto [ay, by] = std::minmax({t.y[0], t.y[1], t.y[2]});
            for (size_t cx = Column(ax); cx <= Column(bx); ++cx)
                for (size_t cy = Row(ay); cy <= Row(by); ++cy)
                    cells[cy * columns + cx].push_back(i);
        }
    }

    // The height under a point in national coordinates; NaN off the terrain.
    double Z(double x, double y) const
    {
        x -= plan.originX, y -= plan.originY;
        if (x < x0 || x > x1 || y < y0 || y > y1) return NAN;
        // The grids walk point by point: the last triangle mostly holds the next.
        double z = NAN;
        if (last < plan.triangles.size() && In(last, x, y, &z)) return z;
        for (size_t i : cells[Row(y) * columns + Column(x)])
            if (In(i, x, y, &z)) return last = i, z;
        return NAN;
    }
    double Z(const XY& p) const { return Z(p.x, p.y); }

private:
    bool In(size_t i, double x, double y, double* z) const
    {
        const PlanTriangle& t = plan.triangles[i];
        const double ax = t.x[0], bx = t.x[1], cx = t.x[2], ay = t.y[0], by = t.y[1], cy = t.y[2];
        const double d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
        const double a = ((by - cy) * (x - cx) + (cx - bx) * (y - cy)) / d;
        if (a < -1e-9) return false;
        const double b = ((cy - ay) * (x - cx) + (ax - cx) * (y - cy)) / d;
        const double c = 1 - a - b;
        if (b < -1e-9 || c < -1e-9) return false;
        *z = a * t.z[0] + b * t.z[1] + c * t.z[2];
        return true;
    }
    size_t Column(double x) const
    {
        return std::min(columns - 1, size_t(std::max(0.0, (x - x0) / cell)));
    }
    size_t Row(double y) const
    {
        return std::min(rows - 1, size_t(std::max(0.0, (y - y0) / cell)));
    }

    const PlanContours& plan;
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf, cell = 1.0;
    size_t columns = 1, rows = 1;
    std::vector<std::vector<size_t>> cells;
    mutable size_t last = std::numeric_limits<size_t>::max();
};

// ---- Plain plane geometry.

struct XYZ {
    double x, y, z;
};

// The nearest point of a polyline: its distance and its height there.
struct Nearest {
    double distance = kInf, z = 0.0;
    size_t segment = 0;
};

Nearest NearestOn(const std::vector<XYZ>& line, double x, double y)
{
    Nearest best;
    // Plain pointers: the tests are built unoptimised, and this runs for
    // every sample of every slope.
    const XYZ* p = line.data();
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const XYZ& a = p[i];
        const XYZ& b = p[i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0;
        t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
        const double ex = x - a.x - t * dx, ey = y - a.y - t * dy, d2 = ex * ex + ey * ey;
        // Squared until the end.
        if (d2 < best.distance) best = {d2, a.z + t * (b.z - a.z), i};
    }
    best.distance = std::sqrt(best.distance);
    return best;
}

bool InsidePolygon(const std::vector<XY>& ring, double x, double y)
{
    bool inside = false;
    const XY* p = ring.data();
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        if ((p[i].y > y) != (p[j].y > y) &&
            x < p[j].x + (y - p[j].y) / (p[i].y - p[j].y) * (p[i].x - p[j].x))
            inside = !inside;
    return inside;
}

// ---- Bodies. A body gives a cut surface C (the underside of its cut
// body, +inf where it has none) and a fill surface F (the top of its fill
// body, -inf where it has none). Its cut link ('SSUU') takes the terrain
// down to C, its fill link ('SADD') up to F; an earthwork links its cut,
// then its fill.

struct Box {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;
    void Add(double x, double y)
    {
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    Box Grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
    bool Holds(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct Surfaces {
    double cut = kInf, fill = -kInf;
};

struct Body {
    bool cuts = true, fills = true;
    Box box;
    // The finest cell its shape asks for.
    double cell = 0.5;
    // Upright sides: a step in the volume, so its cells are never skipped.
    bool upright = false;
    std::function<Surfaces(double, double)> at;
    // Whether it may reach a square of that side round a point; none:
    // anywhere in its box.
    std::function<bool(double, double, double)> near;
    // Where its core is level, if anywhere: no contour line runs there.
    std::function<bool(double, double)> level;
};

// The terrain's height at a point, NaN off it.
using Heights = std::function<double(double, double)>;

// The volumes the calculation prints: per earthwork the volume its fill
// link adds and its cut link takes, each measured with the links before it
// in place, as taking the links off newest first measures them; and the
// whole change of the terrain.
struct Replay {
    std::vector<double> fill, cut;
    double change = 0.0;
};

Replay ReplayLinks(const Ground& ground, const std::vector<Body>& bodies)
{
    Replay replay;
    replay.fill.assign(bodies.size(), 0.0);
    replay.cut.assign(bodies.size(), 0.0);
    Box all;
    for (const Body& b : bodies) all.Add(b.box.x0, b.box.y0), all.Add(b.box.x1, b.box.y1);
    // Cells on whole multiples of the coarse size, so that a border on
    // whole metres falls between samples.
    constexpr double kCoarse = 2.0;
    all.x0 = std::floor(all.x0 / kCoarse) * kCoarse,
    all.y0 = std::floor(all.y0 / kCoarse) * kCoarse;
    std::vector<size_t> reaching;
    reaching.reserve(bodies.size());
    // The links applied at a point, each one's change counted over the area
    // (none at a probe); whether a body comes within the margin of the
    // ground there.
    auto sample = [&](double x, double y, double margin, double area) {
        const double g = ground.Z(x, y);
        if (std::isnan(g)) return false;  // nothing to cut or fill off the terrain
        bool active = false;
        double z = g;
        for (size_t k : reaching) {
            const Body& body = bodies[k];
            if (!body.box.Holds(x, y)) continue;
            const Surfaces s = body.at(x, y);
            active = active || s.cut < g + margin || s.fill > g - margin;
            if (area == 0.0) continue;
            if (body.cuts && s.cut < z) replay.cut[k] += (z - s.cut) * area, z = s.cut;
            if (body.fills && s.fill > z) replay.fill[k] += (s.fill - z) * area, z = s.fill;
        }
        replay.change += (z - g) * area;
        return active;
    };
    for (double cx = all.x0; cx < all.x1; cx += kCoarse) {
        for (double cy = all.y0; cy < all.y1; cy += kCoarse) {
            reaching.clear();
            double cell = kCoarse;
            bool upright = false;
            for (size_t i = 0; i < bodies.size(); ++i) {
                const Body& b = bodies[i];
                if (cx + kCoarse < b.box.x0 || cx > b.box.x1 || cy + kCoarse < b.box.y0 ||
                    cy > b.box.y1)
                    continue;
                if (b.near && !b.near(cx + kCoarse / 2, cy + kCoarse / 2, kCoarse)) continue;
                reaching.push_back(i);
                cell = std::min(cell, b.cell);
                upright = upright || b.upright;
            }
            if (reaching.empty()) continue;
            // A cell where no body comes within 3 m of the ground at its
            // corners, sides and middle is one no slope reaches: no slope
            // parts from the ground by 3 m over the metre to a probe.
            bool active = upright;
            for (int i = 0; i < 3 && !active; ++i)
                for (int j = 0; j < 3 && !active; ++j)
                    active = sample(cx + i * kCoarse / 2, cy + j * kCoarse / 2, 3.0, 0.0);
            if (!active) continue;
            const int parts = int(std::ceil(kCoarse / cell - 1e-9));
            const double h = kCoarse / parts;
            for (int i = 0; i < parts; ++i)
                for (int j = 0; j < parts; ++j)
                    sample(cx + (i + 0.5) * h, cy + (j + 0.5) * h, 0.0, h * h);
        }
    }
    return replay;
}

// What the calculation prints for one earthwork.
struct Row {
    std::string id;
    double fill = 0.0, cut = 0.0;
};

// A surface of 3D triangles: the height of the first one holding a point,
// NaN off them.
struct Triangles {
    std::vector<std::array<XYZ, 3>> faces;
    std::vector<Box> boxes;
    Box all;
    void Add(const XYZ& a, const XYZ& b, const XYZ& c)
    {
        faces.push_back({a, b, c});
        boxes.emplace_back();
        for (const XYZ& p : {a, b, c}) boxes.back().Add(p.x, p.y), all.Add(p.x, p.y);
    }
    double Z(double x, double y) const
    {
        if (!all.Holds(x, y)) return NAN;
        for (size_t i = 0; i < faces.size(); ++i) {
            if (!boxes[i].Holds(x, y)) continue;
            const auto& t = faces[i];
            const double d =
                (t[1].y - t[2].y) * (t[0].x - t[2].x) + (t[2].x - t[1].x) * (t[0].y - t[2].y);
            if (d == 0) continue;
            const double a =
                ((t[1].y - t[2].y) * (x - t[2].x) + (t[2].x - t[1].x) * (y - t[2].y)) / d;
            const double b =
                ((t[2].y - t[0].y) * (x - t[2].x) + (t[0].x - t[2].x) * (y - t[2].y)) / d;
            const double c = 1 - a - b;
            if (a >= -1e-12 && b >= -1e-12 && c >= -1e-12)
                return a * t[0].z + b * t[1].z + c * t[2].z;
        }
        return NAN;
    }
};

// How far a slope from heights between low and high reaches before it
// meets the ground round the box: grown until the ground it covers cannot
// take it farther.
double SlopeReach(const Heights& terrain, Box box, double low, double high, double cutTan,
                  double fillTan)
{
    double reach = 0.0;
    for (int pass = 0; pass < 6; ++pass) {
        const Box grown = box.Grown(reach);
        double top = -kInf, bottom = kInf;
        for (double x = grown.x0; x <= grown.x1; x += 2.0)
            for (double y = grown.y0; y <= grown.y1; y += 2.0) {
                const double z = terrain(x, y);
                if (std::isnan(z)) continue;
                top = std::max(top, z), bottom = std::min(bottom, z);
            }
        const double next = std::max({cutTan > 0 ? (top - low) / cutTan : 0.0,
                                      fillTan > 0 ? (high - bottom) / fillTan : 0.0, 0.0}) +
                            2.0;
        if (next <= reach) break;
        reach = next;
    }
    return reach;
}

// ---- The earthworks, each as the user makes it and as its body stands.

struct Earthwork {
    std::string id;
    // The scenario's lines that make it, the terrain already standing.
    std::string lines;
    // Its body, laid on the terrain as it is when it is made.
    std::function<Body(const Heights&)> body;
};

std::string Coordinates(const std::vector<XY>& points)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    for (const XY& p : points) text << " " << p.x << " " << p.y;
    return text.str();
}

std::string Text(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The terrain's heights under points.
std::vector<XYZ> OnGround(const Heights& terrain, const std::vector<XY>& points, double raise = 0.0)
{
    std::vector<XYZ> placed;
    placed.reserve(points.size());
    for (const XY& p : points) placed.push_back({p.x, p.y, terrain(p.x, p.y) + raise});
    return placed;
}

// A cut link's surface and its fill link's: the design height over the
// core; outside it the slope from the nearest border point, rising for the
// cut and falling for the fill at the tangent of that border part's angle
// (none where the part stands upright).
using Design = std::function<double(double, double)>;
struct Border {
    std::vector<XYZ> line;
    double cutTan = 0.0, fillTan = 0.0;  // 0: upright
};

Body CutAndFill(const Design& core, const std::vector<Border>& border, const Box& box, double reach,
                double cell)
{
    Body body;
    body.box = box.Grown(reach);
    body.cell = cell;
    body.upright = true;
    for (const Border& part : border) body.upright = body.upright && part.cutTan <= 0.0;
    body.at = [core, border](double x, double y) {
        const double d = core(x, y);
        if (!std::isnan(d)) return Surfaces{d, d};
        Nearest best;
        const Border* nearest = nullptr;
        for (const Border& part : border) {
            const Nearest n = NearestOn(part.line, x, y);
            if (n.distance < best.distance) best = n, nearest = &part;
        }
        Surfaces s;
        if (nearest != nullptr && nearest->cutTan > 0.0)
            s.cut = best.z + nearest->cutTan * best.distance;
        if (nearest != nullptr && nearest->fillTan > 0.0)
            s.fill = best.z - nearest->fillTan * best.distance;
        return s;
    };
    body.near = [core, border, reach](double x, double y, double side) {
        for (const Border& part : border)
            if (NearestOn(part.line, x, y).distance <= reach + side) return true;
        return border.empty() || !std::isnan(core(x, y));
    };
    return body;
}

double Tangent(double degrees)
{
    return std::tan(Radians(degrees));
}

// A plateau: the platform over the drawn outline, level or rising at its
// slope from the slope line's first point towards its second; its cut
// slope at 60 degrees and its fill slope at 45 out to the ground.
Earthwork Plateau(const std::string& id, const std::vector<XY>& outline, double level,
                  double slope = 0.0, XY from = {0, 0}, XY towards = {1, 0})
{
    Earthwork e;
    e.id = id;
    e.lines =
        "click earthmoving-palette hatch\ndraw" + Coordinates(outline) +
        "\nshift-click mesh 1\nanswer plateau-settings " +
        (slope != 0.0 ? "click sloping type slope " + Text(slope) + " " : "") + "type level " +
        Text(level) + " type id \"" + id + "\" click ok\n" +
        (slope != 0.0 ? "point" + Coordinates({from}) + "\npoint" + Coordinates({towards}) + "\n"
                      : "") +
        "click earthmoving-palette plateau\n";
    e.body = [=](const Heights& terrain) {
        const double length = std::hypot(towards.x - from.x, towards.y - from.y);
        const XY u{(towards.x - from.x) / length, (towards.y - from.y) / length};
        const double rise = std::tan(Radians(slope));
        auto design = [=](double x, double y) {
            return level + rise * ((x - from.x) * u.x + (y - from.y) * u.y);
        };
        Border ring{{}, Tangent(60), Tangent(45)};
        Box box;
        double low = kInf, high = -kInf;
        for (const XY& p : outline) {
            ring.line.push_back({p.x, p.y, design(p.x, p.y)});
            box.Add(p.x, p.y);
            low = std::min(low, ring.line.back().z), high = std::max(high, ring.line.back().z);
        }
        ring.line.push_back(ring.line.front());
        const Design core = [outline, design](double x, double y) {
            return InsidePolygon(outline, x, y) ? design(x, y) : NAN;
        };
        Body body = CutAndFill(core, {ring}, box,
                               SlopeReach(terrain, box, low, high, Tangent(60), Tangent(45)), 0.25);
        if (slope == 0.0)
            body.level = [outline](double x, double y) {
                std::vector<XYZ> ring;
                for (const XY& p : outline) ring.push_back({p.x, p.y, 0.0});
                ring.push_back(ring.front());
                return InsidePolygon(outline, x, y) && NearestOn(ring, x, y).distance > 0.05;
            };
        return body;
    };
    return e;
}

// The deck between two edges running the same way, on the triangles
// (L[i], L[i+1], R[i+1]) and (L[i], R[i+1], R[i]).
Design Deck(const std::vector<XYZ>& left, const std::vector<XYZ>& right, double raise = 0.0)
{
    Triangles deck;
    for (size_t i = 0; i + 1 < std::min(left.size(), right.size()); ++i) {
        deck.Add(left[i], left[i + 1], right[i + 1]);
        deck.Add(left[i], right[i + 1], right[i]);
    }
    return [deck, raise](double x, double y) { return deck.Z(x, y) + raise; };
}

Box BoxOf(const std::vector<XYZ>& a, const std::vector<XYZ>& b, double* low, double* high)
{
    Box box;
    *low = kInf, *high = -kInf;
    for (const auto* line : {&a, &b})
        for (const XYZ& p : *line) {
            box.Add(p.x, p.y);
            *low = std::min(*low, p.z), *high = std::max(*high, p.z);
        }
    return box;
}

// A road or a railway: the deck between its edges, half its width to each
// side of the drawn line, eight parts a leg, each edge point at the ground's
// height; cut slopes at 60 degrees and fill slopes at 45 from both edges,
// upright at the ends.
std::function<Body(const Heights&)> RoadBody(const std::vector<XY>& line, double width)
{
    return [=](const Heights& terrain) {
        const std::vector<XYZ> left = OnGround(terrain, OffsetAndDivide(line, width / 2));
        const std::vector<XYZ> right = OnGround(terrain, OffsetAndDivide(line, -width / 2));
        double low = 0, high = 0;
        const Box box = BoxOf(left, right, &low, &high);
        const double reach = SlopeReach(terrain, box, low, high, Tangent(60), Tangent(45));
        Body body = CutAndFill(Deck(left, right),
                               {{left, Tangent(60), Tangent(45)},
                                {right, Tangent(60), Tangent(45)},
                                {{left.front(), right.front()}},
                                {{left.back(), right.back()}}},
                               box, reach, 0.25);
        // The body ends in the upright planes of its end lines: a point
        // nearest to an edge's first (last) leg and beyond the first (last)
        // end line, away from the deck, has no slope.
        const auto core = body.at;
        body.at = [core, left, right](double x, double y) {
            const Surfaces s = core(x, y);
            if (s.cut == s.fill) return s;
            const Nearest l = NearestOn(left, x, y), r = NearestOn(right, x, y);
            const Nearest& n = r.distance < l.distance ? r : l;
            const size_t last = left.size() - 2;
            const auto beyond = [x, y](const XYZ& a, const XYZ& b, const XYZ& c, const XYZ& d) {
                const auto side = [&](double px, double py) {
                    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
                };
                const double deck = side(0.5 * (c.x + d.x), 0.5 * (c.y + d.y)), here = side(x, y);
                return (deck > 0 && here < 0) || (deck < 0 && here > 0);
            };
            if ((n.segment == 0 && beyond(left[0], right[0], left[1], right[1])) ||
                (n.segment == last &&
                 beyond(left[last + 1], right[last + 1], left[last], right[last])))
                return Surfaces{};
            return s;
        };
        return body;
    };
}

Earthwork Road(const std::string& id, const std::vector<XY>& line)
{
    return {id,
            "click earthmoving-palette polygon\ndraw" + Coordinates(line) +
                "\nshift-click mesh 1\nanswer road-settings type width 8 click road-centred type "
                "id \"" +
                id + "\" click ok\nclick earthmoving-palette road\n",
            RoadBody(line, 8)};
}

Earthwork Railway(const std::string& id, const std::vector<XY>& line)
{
    return {id,
            "click earthmoving-palette polygon\ndraw" + Coordinates(line) +
                "\nshift-click mesh 1\nanswer railway-settings type width 4 click railway-centred "
                "click second-track type id \"" +
                id + "\" click ok\nclick earthmoving-palette railway\n",
            RoadBody(line, 4)};
}

// A sidewalk of 2 m on the left of a drawn line of two points: the strip
// level across at the drawn line's heights, its top 0.15 m above them,
// upright all round. Its line runs at no simple slope, so that the samples
// meet its upright sides at evenly spread places: on a slope of 1 in 5 they
// would meet them at five places only, always on one side of the border.
Earthwork Sidewalk(const std::string& id, const std::vector<XY>& line)
{
    const XY a = line[0], b = line[1];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const XY left{(a.x + b.x) / 2 - (b.y - a.y) / length, (a.y + b.y) / 2 + (b.x - a.x) / length};
    Earthwork e;
    e.id = id;
    e.lines = "click earthmoving-palette polygon\ndraw" + Coordinates(line) +
              "\nshift-click mesh 1\nanswer sidewalk-settings type width 2 type id \"" + id +
              "\" click ok\npoint" + Coordinates({left}) + "\nclick earthmoving-palette sidewalk\n";
    e.body = [line](const Heights& terrain) {
        const std::vector<XYZ> drawn = OnGround(terrain, line);
        std::vector<XYZ> offset = OnGround(terrain, OffsetAndDivide(line, 2.0, 1));
        for (size_t i = 0; i < offset.size(); ++i) offset[i].z = drawn[i].z;
        double low = 0, high = 0;
        return CutAndFill(Deck(offset, drawn, 0.15), {}, BoxOf(offset, drawn, &low, &high), 1.0,
                          0.1);
    };
    return e;
}

// A ditch on its own along a drawn line: 3 m wide at the top, 1 m at the
// bottom, 1 m deep. Each vertex of its axis takes the lower of the ground's
// heights 1.5 m to either side, the bottom lies the depth below that, and
// the sides rise at the profile's slope until they meet the ground.
Earthwork Ditch(const std::string& id, const std::vector<XY>& line)
{
    Earthwork e;
    e.id = id;
    e.lines = "click earthmoving-palette polygon\ndraw" + Coordinates(line) +
              "\nshift-click mesh 1\nanswer ditch-settings type id \"" + id +
              "\" click ok\nclick earthmoving-palette ditch\n";
    e.body = [line](const Heights& terrain) {
        const double top = 1.5, bottom = 0.5, depth = 1.0;
        const std::vector<XY> sides[] = {OffsetAndDivide(line, top, 1),
                                         OffsetAndDivide(line, -top, 1)};
        std::vector<XYZ> axis;
        Box box;
        double low = kInf, high = -kInf;
        for (size_t i = 0; i < line.size(); ++i) {
            const double z = std::min(terrain(sides[0][i].x, sides[0][i].y),
                                      terrain(sides[1][i].x, sides[1][i].y)) -
                             depth;
            axis.push_back({line[i].x, line[i].y, z});
            box.Add(line[i].x, line[i].y);
            low = std::min(low, z), high = std::max(high, z);
        }
        const double rise = depth / (top - bottom);
        const double reach = SlopeReach(terrain, box, low, high, rise, 0.0) + bottom;
        Body body;
        body.fills = false;
        body.box = box.Grown(reach);
        body.cell = 0.1;
        body.at = [axis, bottom, rise](double x, double y) {
            const Nearest n = NearestOn(axis, x, y);
            return Surfaces{n.z + rise * std::max(0.0, n.distance - bottom), -kInf};
        };
        body.near = [axis, reach](double x, double y, double side) {
            return NearestOn(axis, x, y).distance <= reach + side;
        };
        return body;
    };
    return e;
}

// A ditch whose profile comes from the profile manager: the polygon across
// its line (x to the line's left, y up from the profile's origin), drawn
// with the `profile` action as the scenario's first profile. Each vertex
// of its axis takes the lower of the ground's heights at the profile's two
// sides across; the profile hangs from there. At a point beside the line
// the cut lies at the axis height plus the lowest point of the polygon at
// that offset (the lowest crossing of its edges); beyond the line's ends
// nothing is cut.
Earthwork ProfileDitch(const std::string& id, const std::vector<XY>& line,
                       const std::vector<XY>& profile)
{
    double left = -kInf, right = kInf;
    std::string points;
    for (const XY& p : profile) {
        left = std::max(left, p.x), right = std::min(right, p.x);
        points += " " + Text(p.x) + " " + Text(p.y);
    }
    Earthwork e;
    e.id = id;
    e.lines = "profile \"" + id + " PROFILE\"" + points +
              "\nclick earthmoving-palette polygon\ndraw" + Coordinates(line) +
              "\nshift-click mesh 1\nanswer ditch-settings click profile-from-manager pick profile "
              "1 type id \"" +
              id + "\" click ok\nclick earthmoving-palette ditch\n";
    e.body = [=](const Heights& terrain) {
        const std::vector<XY> sides[] = {OffsetAndDivide(line, left, 1),
                                         OffsetAndDivide(line, right, 1)};
        std::vector<XYZ> axis;
        Box box;
        for (size_t i = 0; i < line.size(); ++i) {
            axis.push_back({line[i].x, line[i].y,
                            std::min(terrain(sides[0][i].x, sides[0][i].y),
                                     terrain(sides[1][i].x, sides[1][i].y))});
            box.Add(line[i].x, line[i].y);
        }
        const double reach = std::max(left, -right);
        const auto under = [profile](double s, double* y) {
            bool found = false;
            for (size_t i = 0; i < profile.size(); ++i) {
                const XY& a = profile[i];
                const XY& b = profile[(i + 1) % profile.size()];
                if (a.x == b.x || s < std::min(a.x, b.x) || s > std::max(a.x, b.x)) continue;
                const double at = a.y + (s - a.x) * (b.y - a.y) / (b.x - a.x);
                *y = found ? std::min(*y, at) : at;
                found = true;
            }
            return found;
        };
        Body body;
        body.fills = false;
        body.upright = true;
        body.box = box.Grown(reach);
        body.cell = 0.1;
        body.at = [axis, under](double x, double y) {
            // The nearest point of the axis, its side and whether it lies
            // beyond an end.
            double best = kInf, z = 0, side = 0;
            bool beyond = false;
            for (size_t i = 0; i + 1 < axis.size(); ++i) {
                const XYZ& a = axis[i];
                const XYZ& b = axis[i + 1];
                const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
                const double t = ((x - a.x) * dx + (y - a.y) * dy) / length2;
                const double c = std::clamp(t, 0.0, 1.0);
                const double d = std::hypot(x - a.x - c * dx, y - a.y - c * dy);
                if (d >= best) continue;
                best = d, z = a.z + c * (b.z - a.z);
                side = dx * (y - a.y) - dy * (x - a.x) > 0 ? 1.0 : -1.0;
                beyond = (i == 0 && t < 0) || (i + 2 == axis.size() && t > 1);
            }
            double below = 0;
            if (beyond || !under(side * best, &below)) return Surfaces{kInf, -kInf};
            return Surfaces{z + below, -kInf};
        };
        body.near = [axis, reach](double x, double y, double side) {
            return NearestOn(axis, x, y).distance <= reach + side;
        };
        return body;
    };
    return e;
}

// ---- The terrains and the scenario the test writes.

struct Terrain {
    const char* name;
    // The data file the scenario reads, from the samples.
    const char* file;
    // The lines that build the terrain and its contour-lines object.
    const char* lines;
};

const Terrain kSurvey{"survey", "data.txt", surveyterrain::kLines.c_str()};

const Terrain kGrid{"grid", "hugo_site.asc", gridterrain::kLines};

// The terrain, a plan of the bare ground, the objects that only stand on
// it, the earthworks, then the calculation and the report; with standing
// objects also a plan of the graded terrain.
std::string ScenarioText(const Terrain& terrain, const std::string& standing,
                         const std::vector<Earthwork>& earthworks)
{
    std::string text = terrain.lines;
    text += "plan C:\\Output\\ground.svg\n";
    // The standing objects end with the earthmoving palette open.
    text += standing.empty() ? "click main-palette earthmoving\n" : standing;
    for (const Earthwork& e : earthworks) text += e.lines;
    text +=
        "deselect\nclick main-palette parameters\nclick calculation-palette calculate\nreport\n";
    // The graded terrain's plan, with every earthwork and standing object.
    return text + "plan C:\\Output\\graded.svg\nrelease\n";
}

// The volume rows of the last report: "ID on TERRAIN: fill F m3, cut C m3,
// net N m3".
std::vector<Row> PrintedRows(const std::string& out, std::string* problem)
{
    std::vector<Row> rows;
    const size_t table = out.rfind("  volumes:\n");
    if (table == std::string::npos) return *problem = "no volume table", rows;
    std::istringstream in(out.substr(table + 11));
    for (std::string line; std::getline(in, line) && line.rfind("    ", 0) == 0;) {
        const size_t on = line.find(" on "), fill = line.find(": fill "),
                     cut = line.find(" m3, cut ");
        const size_t net = line.find(" m3, net ");
        if (on == std::string::npos || fill == std::string::npos || cut == std::string::npos ||
            net == std::string::npos)
            return *problem = "unread row: " + line, rows;
        Row row{line.substr(4, on - 4), std::stod(line.substr(fill + 7)),
                std::stod(line.substr(cut + 9))};
        const double printedNet = std::stod(line.substr(net + 9));
        if (std::abs(printedNet - (row.fill - row.cut)) > 2e-3)
            return *problem = "net is not fill less cut: " + line, rows;
        rows.push_back(row);
    }
    return rows;
}

// ---- The graded plan against the bodies and the ground.

// The oracle's graded height: the ground with each body's links applied in
// order; NaN off the terrain.
double Graded(const Ground& ground, const std::vector<Body>& bodies, double x, double y)
{
    double z = ground.Z(x, y);
    if (std::isnan(z)) return z;
    for (const Body& body : bodies) {
        if (!body.box.Holds(x, y)) continue;
        const Surfaces s = body.at(x, y);
        if (body.cuts) z = std::min(z, s.cut);
        if (body.fills) z = std::max(z, s.fill);
    }
    return z;
}

// How far the graded plan's triangles lie from the oracle, on a 0.25 m
// grid over every body's reach (this file is built optimised for it) and
// every 2 m elsewhere. Within
// 1.5 cm of a step (an upright side, where the plan's triangles stand steep
// beside it) the plan may take any height the step spans there.
struct PlanMiss {
    // The worst miss on a core, on a slope, on the ground, and where.
    double worst[3] = {0, 0, 0};
    std::string place[3];
    // Contour segments inside a level platform; what breaks the contour rule.
    size_t inside = 0;
    std::string contours;
};

PlanMiss ComparePlan(const Ground& ground, const Ground& graded, const std::vector<Body>& bodies,
                     const PlanContours& plan)
{
    constexpr double kTolerance = 0.01, kNearStep = 0.015;
    size_t checked = 0, off = 0;
    double worst = 0.0;
    std::string first;
    // Per kind of place: on a core, on a slope, on the ground.
    double worstOf[3] = {0, 0, 0};
    std::string placeOf[3];
    const auto check = [&](double x, double y) {
        const double want = Graded(ground, bodies, x, y);
        const double z = graded.Z(x, y);
        if (std::isnan(want) && std::isnan(z)) return;
        ++checked;
        // The steps' probes only widen what the plan may take.
        if (!std::isnan(z) && !std::isnan(want) && std::abs(z - want) <= kTolerance) return;
        // A step is a jump between points 2 mm apart that no slope makes,
        // however low (a sidewalk's 10 cm).
        double low = want, high = want;
        for (const auto& [dx, dy] :
             {std::array<double, 2>{1, 0}, {0, 1}, {0.7071, 0.7071}, {0.7071, -0.7071}}) {
            double before = NAN;
            for (double s = -kNearStep; s <= kNearStep + 1e-9; s += 0.002) {
                const double near = Graded(ground, bodies, x + s * dx, y + s * dy);
                if (std::abs(near - before) > 0.012)
                    low = std::min({low, near, before}), high = std::max({high, near, before});
                before = near;
            }
        }
        const double miss =
            std::isnan(z) || std::isnan(want) ? kInf : std::max({0.0, low - z, z - high});
        if (!(miss > kTolerance)) return;
        int kind = want == ground.Z(x, y) ? 2 : 1;
        for (const Body& b : bodies)
            if (b.box.Holds(x, y)) {
                const Surfaces s = b.at(x, y);
                if (s.cut == s.fill) kind = 0;
            }
        if (miss > worstOf[kind]) {
            char text[160];
            std::snprintf(text, sizeof text, "%.3f %.3f: plan %.3f, oracle %.3f", x, y, z, want);
            placeOf[kind] = text;
        }
        worstOf[kind] = std::max(worstOf[kind], miss);
        if (off++ == 0 || miss > worst) {
            char text[160];
            std::snprintf(text, sizeof text, "%.3f %.3f: plan %.3f, oracle %.3f", x, y, z, want);
            first = text;
        }
        worst = std::max(worst, miss);
    };
    Box terrain;
    for (const PlanTriangle& t : plan.triangles)
        for (int k = 0; k < 3; ++k) terrain.Add(plan.originX + t.x[k], plan.originY + t.y[k]);
    const auto inBody = [&](double x, double y) {
        for (const Body& b : bodies)
            if (b.box.Holds(x, y)) return true;
        return false;
    };
    for (double x = std::floor(terrain.x0); x <= terrain.x1; x += 2.0)
        for (double y = std::floor(terrain.y0); y <= terrain.y1; y += 2.0)
            if (!inBody(x, y)) check(x, y);
    constexpr double kBlock = 2.0, kStep = 0.25;
    for (const Body& body : bodies)
        for (double bx = std::floor(body.box.x0); bx < body.box.x1; bx += kBlock)
            for (double by = std::floor(body.box.y0); by < body.box.y1; by += kBlock) {
                if (body.near && !body.near(bx + kBlock / 2, by + kBlock / 2, kBlock)) continue;
                for (double x = bx; x < bx + kBlock; x += kStep)
                    for (double y = by; y < by + kBlock; y += kStep) check(x, y);
            }
    std::printf("plan: %zu points, %zu off; worst on cores %.3f m, slopes %.3f m, ground %.3f m\n",
                checked, off, worstOf[0], worstOf[1], worstOf[2]);
    PlanMiss result;
    for (int k = 0; k < 3; ++k) result.worst[k] = worstOf[k], result.place[k] = placeOf[k];

    // No contour line inside a level platform, where no later body lies
    // over it (a road across a yard).
    size_t inside = 0;
    std::string where;
    for (const auto& [level, segments] : plan.levels)
        for (const auto& s : segments) {
            const double x = plan.originX + 0.5 * (s[0] + s[2]),
                         y = plan.originY + 0.5 * (s[1] + s[3]);
            for (const Body& body : bodies)
                if (body.level && body.level(x, y) &&
                    Graded(ground, bodies, x, y) == body.at(x, y).cut && inside++ == 0)
                    where = std::to_string(level) + " at " + std::to_string(x) + " " +
                            std::to_string(y);
        }
    result.inside = inside;
    result.place[0] += where.empty() ? "" : "; contour inside a platform: " + where;
    return result;
}

// ---- The checks.

class EarthworkVolumesTest : public hostprogram::ScenarioTest {
protected:
    EarthworkVolumesTest() : ScenarioTest("lvhost-earthwork") {}

    // How the last checked plan missed the oracle.
    PlanMiss planMiss;

    // Plays one earthwork alone on the terrain: the row the calculation
    // prints for it, and the bare terrain's plan.
    void PlayAlone(const Terrain& terrain, const Earthwork& earthwork, Row* row, PlanContours* plan)
    {
        fs::create_directories(work / "data");
        fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / terrain.file,
                      work / "data" / terrain.file, fs::copy_options::overwrite_existing);
        const fs::path scenario = work / "alone.scenario";
        std::ofstream(scenario) << ScenarioText(terrain, "", {earthwork});
        const Outcome outcome = hostprogram::Play(work, scenario, {"--plan-triangles"});
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        std::string problem;
        const std::vector<Row> printed = PrintedRows(outcome.out, &problem);
        ASSERT_TRUE(problem.empty()) << problem;
        ASSERT_EQ(printed.size(), 1u);
        *row = printed[0];
        *plan = planreading::ReadTerrain(ReadAll(work / "out" / "ground.svg"));
    }

    // Plays the terrain with the earthworks (and the standing objects) and
    // checks each printed row against the replay of their links on the
    // ground the plan of the bare terrain draws.
    void Check(const Terrain& terrain, const std::string& standing,
               const std::vector<Earthwork>& earthworks, bool comparePlan = false)
    {
        fs::create_directories(work / "data");
        fs::copy_file(fs::path(LV_SAMPLES_DIR) / "data" / terrain.file,
                      work / "data" / terrain.file, fs::copy_options::overwrite_existing);
        const fs::path scenario = work / "earthworks.scenario";
        std::ofstream(scenario) << ScenarioText(terrain, standing, earthworks);
        const Outcome outcome = hostprogram::Play(work, scenario, {"--plan-triangles"});
        ASSERT_EQ(outcome.status, 0) << outcome.out << outcome.err;
        const size_t built = outcome.out.find("ground.svg");
        ASSERT_NE(built, std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.out.find("alert:", built), std::string::npos)
            << outcome.out.substr(built);
        EXPECT_EQ(outcome.out.find("Calculation error"), std::string::npos)
            << outcome.out.substr(built);

        const PlanContours plan = planreading::ReadTerrain(ReadAll(work / "out" / "ground.svg"));
        ASSERT_FALSE(plan.triangles.empty());
        const Ground ground(plan);
        std::vector<Body> bodies;
        bodies.reserve(earthworks.size());
        // Each earthwork takes its heights from the terrain as the ones
        // before it left it.
        for (const Earthwork& e : earthworks) {
            bodies.push_back(e.body([&ground, &bodies](double x, double y) {
                double z = ground.Z(x, y);
                for (const Body& before : bodies) {
                    if (!before.box.Holds(x, y)) continue;
                    const Surfaces s = before.at(x, y);
                    if (before.cuts) z = std::min(z, s.cut);
                    if (before.fills) z = std::max(z, s.fill);
                }
                return z;
            }));
        }
        const Replay replay = ReplayLinks(ground, bodies);

        std::string problem;
        const std::vector<Row> printed = PrintedRows(outcome.out, &problem);
        ASSERT_TRUE(problem.empty()) << problem << "\n" << outcome.out.substr(built);
        ASSERT_EQ(printed.size(), earthworks.size())
            << outcome.out.substr(outcome.out.rfind("volumes:"));
        double printedChange = 0.0;
        for (size_t group = 0; group < earthworks.size(); ++group) {
            const std::string& id = earthworks[group].id;
            SCOPED_TRACE(id);
            // Newest first, as the calculation takes the links off.
            const Row& row = printed[earthworks.size() - 1 - group];
            EXPECT_EQ(row.id, id);
            EXPECT_NEAR(row.fill, replay.fill[group], 0.005 * replay.fill[group] + 0.5);
            EXPECT_NEAR(row.cut, replay.cut[group], 0.005 * replay.cut[group] + 0.5);
            printedChange += row.fill - row.cut;
            std::printf("%s %s: fill %.2f / %.2f, cut %.2f / %.2f\n", terrain.name, id.c_str(),
                        row.fill, replay.fill[group], row.cut, replay.cut[group]);
        }
        // The rows add up to the whole change of the terrain.
        EXPECT_NEAR(printedChange, replay.change,
                    0.005 * (std::abs(replay.change) + 1.0) + 0.5 * double(earthworks.size()));

        // The contour lines follow the graded terrain's model.
        const PlanContours gradedPlan =
            planreading::ReadTerrain(ReadAll(work / "out" / "graded.svg"));
        const std::vector<std::string> faults =
            ContourFaults(gradedPlan, LevelsOver(gradedPlan, 5.0));
        // The plan's own triangles hold the change the rows print: their
        // prisms less the bare ground's.
        const auto prisms = [](const PlanContours& p) {
            double v = 0;
            for (const PlanTriangle& t : p.triangles)
                v += 0.5 *
                     std::abs((t.x[1] - t.x[0]) * (t.y[2] - t.y[0]) -
                              (t.x[2] - t.x[0]) * (t.y[1] - t.y[0])) *
                     (t.z[0] + t.z[1] + t.z[2]) / 3;
            return v;
        };
        double printedMoved = 0;
        for (const Row& row : printed) printedMoved += row.fill + row.cut;
        EXPECT_NEAR(prisms(gradedPlan) - prisms(plan), printedChange,
                    std::max(0.5, 5e-4 * printedMoved));
        if (comparePlan) {
            planMiss = ComparePlan(ground, Ground(gradedPlan), bodies, gradedPlan);
            if (!faults.empty()) planMiss.contours = faults.front();
        } else {
            EXPECT_TRUE(faults.empty()) << faults.front();
        }

        // Where no body comes within a metre of the ground, the terrain's
        // model is the ground: every 10 m over the terrain.
        if (standing.empty()) return;
        const Ground graded(gradedPlan);
        size_t checked = 0, moved = 0;
        std::string first;
        for (double x = plan.originX; x < plan.originX + 2000; x += 10.0)
            for (double y = plan.originY; y < plan.originY + 2000; y += 10.0) {
                const double g = ground.Z(x, y);
                if (std::isnan(g)) continue;
                bool reached = false;
                for (const Body& body : bodies) {
                    const Surfaces at = body.box.Holds(x, y) ? body.at(x, y) : Surfaces{};
                    reached = reached || at.cut < g + 1.0 || at.fill > g - 1.0;
                }
                if (reached) continue;
                ++checked;
                const double z = graded.Z(x, y);
                if (std::abs(z - g) < 1e-3) continue;
                if (moved++ == 0)
                    first = std::to_string(x) + " " + std::to_string(y) + ": " + std::to_string(z) +
                            " for " + std::to_string(g);
            }
        EXPECT_GT(checked, 100u);
        EXPECT_EQ(moved, 0u) << "first at " << first;
    }
};

std::vector<XY> Rectangle(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The six earthworks and the objects that only stand on a terrain, laid
// apart from each other.
struct Layout {
    std::vector<Earthwork> earthworks;
    std::string standing;
};

Layout SurveyLayout()
{
    return {{Plateau("YARD", Rectangle(441100, 3750500, 441400, 3750750), 115),
             Plateau("TILTED", Rectangle(441500, 3750250, 441750, 3750450), 130, 5,
                     {441500, 3750250}, {441750, 3750250}),
             Road("MAIN ROAD",
                  {{440850, 3750900}, {441100, 3750960}, {441300, 3751150}, {441500, 3751180}}),
             Railway("LINE 1", {{440900, 3750300}, {441000, 3750330}, {441050, 3750450}}),
             Ditch("DRAIN", {{441500, 3750900},
                             {441560, 3750912},
                             {441620, 3750925},
                             {441690, 3750938},
                             {441750, 3750950}}),
             Sidewalk("WALK", {{441500, 3751050}, {441750, 3751098.7}})},
            R"(click main-palette street-furniture
click street-furniture-palette hatch
draw 441600 3750600 441640 3750600 441640 3750640 441600 3750640
shift-click mesh 1
answer building-settings type height 25 type id HOUSE click ok
click street-furniture-palette building
click street-furniture-palette polygon
draw 441450 3750800 441800 3750800
shift-click mesh 1
answer wall-settings type height 2.5 type thickness 0.4 click wall-on-right type id "GARDEN WALL" click ok
click street-furniture-palette wall
click street-furniture-palette polygon
draw 440900 3750600 441000 3750620 441050 3750700
shift-click mesh 1
answer retaining-wall-settings type height 2 type thickness 0.6 type id "YARD WALL" click ok
point 440950 3750660
click street-furniture-palette retaining-wall
select mesh 1
answer basin-settings type id POND click ok
point 441290 3750290
click street-furniture-palette basin
click main-palette earthmoving
click earthmoving-palette polygon
draw 441200 3750300 441380 3750240
shift-click mesh 1
answer bridge-settings type width 8 type id CROSSING click ok
click earthmoving-palette bridge
)"};
}

Layout GridLayout()
{
    return {{Plateau("YARD", Rectangle(280, 330, 380, 420), 1692),
             Plateau("TILTED", Rectangle(420, 300, 540, 400), 1675, 5, {420, 300}, {420, 400}),
             Road("MAIN ROAD", {{270, 250}, {360, 270}, {450, 230}, {560, 250}}),
             Railway("LINE 1", {{580, 300}, {640, 340}, {690, 330}}),
             Ditch("DRAIN", {{300, 150}, {330, 157}, {360, 162}, {400, 170}}),
             Sidewalk("WALK", {{580, 200}, {660, 218.3}})},
            R"(click main-palette street-furniture
click street-furniture-palette hatch
draw 600 380 630 380 630 410 600 410
shift-click mesh 1
answer building-settings type height 25 type id HOUSE click ok
click street-furniture-palette building
click street-furniture-palette polygon
draw 450 150 550 150
shift-click mesh 1
answer wall-settings type height 2.5 type thickness 0.4 click wall-on-right type id "GARDEN WALL" click ok
click street-furniture-palette wall
click street-furniture-palette polygon
draw 280 440 340 445
shift-click mesh 1
answer retaining-wall-settings type height 2 type thickness 0.6 type id "YARD WALL" click ok
point 310 460
click street-furniture-palette retaining-wall
select mesh 1
answer basin-settings type id POND click ok
point 540 270
click street-furniture-palette basin
click main-palette earthmoving
click earthmoving-palette polygon
draw 600 160 660 140
shift-click mesh 1
answer bridge-settings type width 8 type id CROSSING click ok
click earthmoving-palette bridge
)"};
}

// Each earthwork alone, then all six with the standing objects.
TEST_F(EarthworkVolumesTest, EachAndAllOnTheSurveyTerrain)
{
    const Layout layout = SurveyLayout();
    for (const Earthwork& e : layout.earthworks) {
        SCOPED_TRACE(e.id);
        Check(kSurvey, "", {e});
    }
    SCOPED_TRACE("all");
    Check(kSurvey, layout.standing, layout.earthworks);
}

TEST_F(EarthworkVolumesTest, EachAndAllOnTheGridTerrain)
{
    const Layout layout = GridLayout();
    for (const Earthwork& e : layout.earthworks) {
        SCOPED_TRACE(e.id);
        Check(kGrid, "", {e});
    }
    SCOPED_TRACE("all");
    Check(kGrid, layout.standing, layout.earthworks);
}

// The bundled yard at six places on the survey terrain, so that its sides
// and slopes meet the ground's triangles each time differently: its printed
// fill and cut within 0.02 % of the oracle's. The oracle on cells of 0.25 m
// and of 0.125 m shows its own convergence.
TEST_F(EarthworkVolumesTest, YardVolumesHoldWhereverTheYardStands)
{
    const XY shifts[] = {{0, 0},       {20, 0},        {11.3, -23.9},  {7.77, 53.3},
                         {29.9, -7.1}, {-33.3, -33.3}, {55, 55},       {-61.2, 5.5},
                         {-18, -41},   {3.1, 17.9},    {-37.5, 12.25}, {43.7, 31.1}};
    for (const XY& shift : shifts) {
        const double x0 = 441100 + shift.x, y0 = 3750500 + shift.y;
        const Earthwork yard = Plateau("YARD", Rectangle(x0, y0, x0 + 300, y0 + 250), 115);
        SCOPED_TRACE(Coordinates({shift}));
        Row printed;
        PlanContours plan;
        ASSERT_NO_FATAL_FAILURE(PlayAlone(kSurvey, yard, &printed, &plan));
        const Ground ground(plan);
        Body body = yard.body([&ground](double x, double y) { return ground.Z(x, y); });
        const Replay coarse = ReplayLinks(ground, {body});
        body.cell = 0.125;
        const Replay fine = ReplayLinks(ground, {body});
        std::printf("yard at%s: fill %.2f / %.2f (%.2f), cut %.2f / %.2f (%.2f)\n",
                    Coordinates({shift}).c_str(), printed.fill, fine.fill[0], coarse.fill[0],
                    printed.cut, fine.cut[0], coarse.cut[0]);
        // The oracle has converged well below the bound it holds the rows to.
        EXPECT_NEAR(coarse.fill[0], fine.fill[0], 5e-5 * fine.fill[0]);
        EXPECT_NEAR(coarse.cut[0], fine.cut[0], 5e-5 * fine.cut[0]);
        EXPECT_NEAR(printed.fill, fine.fill[0], 2e-4 * fine.fill[0]);
        EXPECT_NEAR(printed.cut, fine.cut[0], 2e-4 * fine.cut[0]);
    }
}

// A road on the grid sample, whose ground triangles are small beside the
// road's slopes: pieces whose middles stray from their plane by less than
// a hand's breadth add up along the road's edges.
TEST_F(EarthworkVolumesTest, RoadVolumeHoldsOnTheGrid)
{
    const Earthwork road = GridLayout().earthworks[2];
    Row printed;
    PlanContours plan;
    ASSERT_NO_FATAL_FAILURE(PlayAlone(kGrid, road, &printed, &plan));
    const Ground ground(plan);
    Body body = road.body([&ground](double x, double y) { return ground.Z(x, y); });
    body.cell = 0.125;
    const Replay coarse = ReplayLinks(ground, {body});
    body.cell = 0.0625;
    const Replay fine = ReplayLinks(ground, {body});
    std::printf("road: fill %.3f / %.3f (%.3f), cut %.3f / %.3f (%.3f)\n", printed.fill,
                fine.fill[0], coarse.fill[0], printed.cut, fine.cut[0], coarse.cut[0]);
    EXPECT_NEAR(coarse.fill[0], fine.fill[0], 5e-5 * fine.fill[0]);
    EXPECT_NEAR(coarse.cut[0], fine.cut[0], 5e-5 * fine.cut[0]);
    EXPECT_NEAR(printed.fill, fine.fill[0], 2e-4 * fine.fill[0]);
    EXPECT_NEAR(printed.cut, fine.cut[0], 2e-4 * fine.cut[0]);
}

// A ditch of the user's own section, straight and bent, on the survey
// terrain: its printed cut against the section scanned across its line.
// The volumes only: the graded display's plan is held elsewhere.
TEST_F(EarthworkVolumesTest, AProfileDitchCutsItsDrawnSection)
{
    const std::vector<XY> drain = {{-1.5, 0}, {-0.5, -1.2}, {0.5, -1.2}, {2.5, 0}};
    Check(kSurvey, "", {ProfileDitch("CHANNEL", {{441500, 3750700}, {441700, 3750730}}, drain)},
          true);
    Check(kSurvey, "",
          {ProfileDitch("BENT", {{441500, 3750700}, {441600, 3750710}, {441650, 3750800}}, drain)},
          true);
}

// The graded terrain's plan, compared with the oracle on and off the
// bodies: the bundled samples' earthworks, an L-shaped yard whose corner
// lies on a ground edge (the survey points stand every 60 m), a yard across
// the terrain's outline, a road across a yard, and a yard and a road on the
// grid sample.
TEST_F(EarthworkVolumesTest, GradedPlanIsTheBodiesAndTheGround)
{
    const std::vector<XY> roadLine{
        {440900, 3750500}, {441200, 3750560}, {441450, 3750800}, {441700, 3750850}};
    const Layout grid = GridLayout();
    // The plan is held to the oracle on the cores (decks and platforms),
    // the slopes and the ground.
    const struct {
        const char* name;
        const Terrain& terrain;
        std::vector<Earthwork> earthworks;
    } cases[] = {
        {"plateau", kSurvey, {Plateau("YARD", Rectangle(441100, 3750500, 441400, 3750750), 115)}},
        {"road", kSurvey, {Road("MAIN ROAD", roadLine)}},
        {"railway",
         kSurvey,
         {Railway("LINE 1", {{440900, 3750500}, {441200, 3750560}, {441450, 3750800}}),
          Ditch("DRAIN", {{441000, 3750900}, {441300, 3750950}})}},
        {"road-edit",
         kSurvey,
         {Road("MAIN ROAD", roadLine), Sidewalk("WALK", {{440950, 3750440}, {441150, 3750480}})}},
        {"L-shaped yard",
         kSurvey,
         {Plateau("L YARD",
                  {{441050, 3750400},
                   {441200, 3750400},
                   {441200, 3750480},
                   {441110, 3750480},
                   {441110, 3750600},
                   {441050, 3750600}},
                  120)}},
        {"yard across the outline",
         kSurvey,
         {Plateau("EDGE YARD", Rectangle(440700, 3750700, 440800, 3750800), 115)}},
        {"road across a yard",
         kSurvey,
         {Plateau("YARD", Rectangle(441100, 3750500, 441400, 3750750), 115),
          Road("CROSSING", {{441000, 3750600}, {441500, 3750650}})}},
        {"yard and road on the grid", kGrid, {grid.earthworks[0], grid.earthworks[2]}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("%s\n", c.name);
        planMiss = PlanMiss{};
        Check(c.terrain, "", c.earthworks, true);
        for (const std::string& place : planMiss.place)
            if (!place.empty()) std::printf("  worst at %s\n", place.c_str());
        EXPECT_LE(planMiss.worst[0], 0.01) << planMiss.place[0];
        EXPECT_EQ(planMiss.inside, 0u) << planMiss.place[0];
        EXPECT_EQ(planMiss.contours, "");
        EXPECT_LE(planMiss.worst[1], 0.01) << planMiss.place[1];
        EXPECT_LE(planMiss.worst[2], 0.01) << planMiss.place[2];
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
