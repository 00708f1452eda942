/*
 * Pulls triangles, contour segments and height bands out of a plan's SVG text by plain string
 * search, then measures them in plan coordinates. ReadPlanContours has to succeed first: it fills
 * the PlanContours that ContourFaults, ShortPieces, LevelsOver and PlanTerrainZ take read-only, as
 * ReadPlanBands does for BandWinding and BandEdgeDistance. Spans, EdgesAt and SegmentLength pass a
 * triangle through AtLevel before they compare heights, so they agree on which vertices count as
 * below a level. ContourFaults finds the triangles near a segment through a grid, then pairs
 * segments and triangles one to one.
 */
#include "PlanContours.h"

#include "ContourLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <unordered_map>

namespace {

// Position and height tolerance, metres.
constexpr double kTolerance = 1e-6;

// An absent attribute, an empty one and one without its closing quote all come back as an empty
// string; callers notice by the count of numbers they then read.
std::string Attribute(const std::string& tag, const std::string& name)
{
    // The leading blank keeps a short name from matching the tail of a longer one: asking for "d"
    // must not stop at id="...".
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    const size_t begin = at + key.size();
    const size_t end = tag.find('"', begin);
    return end == std::string::npos ? std::string() : tag.substr(begin, end - begin);
}

// Numbers apart by blanks, commas or path letters.
std::vector<double> Numbers(const std::string& text, bool* ok)
{
    // "M1,2L3,4" gives 1, 2, 3, 4. Any other letter, a closing Z included, is an error, so ring
    // text has to be split at Z beforehand. The flag is only ever set to false, which lets a
    // caller share one across several calls and test it once; it must start true.
    std::vector<double> values;
    const char* p = text.c_str();
    while (*p != 0) {
        if (*p == ' ' || *p == ',' || *p == 'M' || *p == 'L') {
            ++p;
            continue;
        }
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        // strtod leaves end at p when it reads no number; without this exit the loop would never
        // advance. The list then ends in a meaningless 0.
        if (end == p) {
            *ok = false;
            return values;
        }
        p = end;
    }
    return values;
}

struct Point {
    double x, y;
};

// Where p lies on the segment a-b: the parameter along it, or -1 when it is
// farther from it than the tolerance.
double OnEdge(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    // An edge of no length takes parameter 0, which makes the test a plain distance to a. With a =
    // (0, 0) and b = (10, 0), p = (4, 0) gives 40 / 100 = 0.4; p = (12, 0) is clamped to 1, lies 2
    // m from b and gives -1.
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return ex * ex + ey * ey <= kTolerance * kTolerance ? t : -1.0;
}

// The triangle's edges that hold p at height level: bit k for the edge from
// vertex k to k + 1; with crossingOnly, only edges with one end below.
// The triangle's heights as a contour at the level reads them.
PlanTriangle AtLevel(PlanTriangle t, double level)
{
    for (double& z : t.z) z = sim::ContourHeight(z, level);
    return t;
}

unsigned EdgesAt(const PlanTriangle& original, Point p, double level, bool crossingOnly)
{
    // Heights 5, 5, 0 at level 5 with crossingOnly: edge 0 is skipped because neither end is
    // below, so a point on vertex 1 sets just bit 1 and one on vertex 0 just bit 2. Without
    // crossingOnly both points also set bit 0.
    const PlanTriangle t = AtLevel(original, level);
    unsigned edges = 0;
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        if (crossingOnly && (t.z[size_t(k)] < level) == (t.z[size_t(m)] < level)) continue;
        const double u =
            OnEdge(p, {t.x[size_t(k)], t.y[size_t(k)]}, {t.x[size_t(m)], t.y[size_t(m)]});
        if (u < 0) continue;
        // Lying on the edge in plan is not enough: the height interpolated at u must match the
        // level too.
        if (std::fabs(t.z[size_t(k)] + u * (t.z[size_t(m)] - t.z[size_t(k)]) - level) <= kTolerance)
            edges |= 1u << k;
    }
    return edges;
}

// A vertex on the level counts as above it; a triangle that only touches
// the level from below at one vertex has no segment there.
bool Spans(const PlanTriangle& original, double level)
{
    const PlanTriangle t = AtLevel(original, level);
    const auto [low, high] = std::minmax({t.z[0], t.z[1], t.z[2]});
    // Exact equality, on heights that AtLevel has already passed through ContourHeight. At level
    // 5, heights 0, 5, 5 span (two on it, one below); 0, 0, 5 do not (one on it, none above); 5,
    // 5, 9 do not (none below), so an edge lying on the level belongs to the triangle below it.
    const int on = int(t.z[0] == level) + int(t.z[1] == level) + int(t.z[2] == level);
    return low < level && (high > level || on == 2);
}

// How long the triangle's segment at the level is: between the crossings of
// its edges with one end below the level and the other at it or above.
double SegmentLength(const PlanTriangle& original, double level)
{
    const PlanTriangle t = AtLevel(original, level);
    std::vector<Point> crossings;
    for (size_t k = 0; k < 3; ++k) {
        const size_t m = (k + 1) % 3;
        // The skipped edges include those of equal heights, so the division below cannot be by
        // zero. A triangle has either no such edge or two: heights 0, 10, 10 at level 5 cross
        // edges 0 and 2, both at u = 0.5.
        if ((t.z[k] < level) == (t.z[m] < level)) continue;
        const double u = (level - t.z[k]) / (t.z[m] - t.z[k]);
        crossings.push_back({t.x[k] + u * (t.x[m] - t.x[k]), t.y[k] + u * (t.y[m] - t.y[k])});
    }
    return crossings.size() == 2
               ? std::hypot(crossings[1].x - crossings[0].x, crossings[1].y - crossings[0].y)
               : 0.0;
}

// A segment shorter than this may be lost to the rounding of its ends.
constexpr double kShortest = 1e-9;

// Strictly inside, farther than the tolerance from every edge.
bool Inside(const PlanTriangle& t, Point p)
{
    // Twice the signed area; only its sign is used, to accept triangles of either winding.
    double area = 0;
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        area += t.x[size_t(k)] * t.y[size_t(m)] - t.x[size_t(m)] * t.y[size_t(k)];
    }
    for (int k = 0; k < 3; ++k) {
        const int m = (k + 1) % 3;
        const double dx = t.x[size_t(m)] - t.x[size_t(k)], dy = t.y[size_t(m)] - t.y[size_t(k)];
        const double cross = dx * (p.y - t.y[size_t(k)]) - dy * (p.x - t.x[size_t(k)]);
        const double length = std::hypot(dx, dy);
        // The cross product is the distance from the edge times its length, so scaling the
        // tolerance by the length avoids a division. An edge of no length gives 0 <= 0 and the
        // triangle counts as holding nothing.
        if ((area > 0 ? cross : -cross) <= kTolerance * length) return false;
    }
    return true;
}

// Triangles by the cells of a grid their boxes touch.
class TriangleGrid {
public:
    // Cells are sized to about one triangle each, and at least a millimetre: 100 triangles over
    // 200 m by 200 m give sqrt(40000 / 100) = 20 m.
    explicit TriangleGrid(const std::vector<PlanTriangle>& triangles)
    {
        for (const PlanTriangle& t : triangles) {
            x0 = std::min({x0, t.x[0], t.x[1], t.x[2]}),
            y0 = std::min({y0, t.y[0], t.y[1], t.y[2]});
            x1 = std::max({x1, t.x[0], t.x[1], t.x[2]}),
            y1 = std::max({y1, t.y[0], t.y[1], t.y[2]});
        }
        const double area = (x1 - x0) * (y1 - y0);
        cell = std::max(std::sqrt(area / std::max<double>(1.0, double(triangles.size()))), 1e-3);
        for (size_t i = 0; i < triangles.size(); ++i) {
            const PlanTriangle& t = triangles[i];
            // Near looks into a single cell, so a triangle has to be listed in every cell that a
            // point on it, or within the tolerance of it, can fall into; hence the widened box.
            const long ax = Cell(std::min({t.x[0], t.x[1], t.x[2]}) - kTolerance, x0);
            const long bx = Cell(std::max({t.x[0], t.x[1], t.x[2]}) + kTolerance, x0);
            const long ay = Cell(std::min({t.y[0], t.y[1], t.y[2]}) - kTolerance, y0);
            const long by = Cell(std::max({t.y[0], t.y[1], t.y[2]}) + kTolerance, y0);
            for (long cx = ax; cx <= bx; ++cx)
                for (long cy = ay; cy <= by; ++cy) cells[Key(cx, cy)].push_back(i);
        }
    }
    // Candidates only, since sharing a cell does not mean holding the point. The reference points
    // into the grid, or to a shared empty list, and must not outlive the grid.
    const std::vector<size_t>& Near(Point p) const
    {
        static const std::vector<size_t> none;
        const auto found = cells.find(Key(Cell(p.x, x0), Cell(p.y, y0)));
        return found == cells.end() ? none : found->second;
    }

private:
    // floor, not a bare cast: a box widened to just below the origin belongs to cell -1, while a
    // cast would round it towards 0.
    long Cell(double v, double origin) const { return long(std::floor((v - origin) / cell)); }
    // Keys are distinct while cy stays within 4000037 rows. A clash would merely add candidates,
    // which the geometric tests then turn down.
    static long long Key(long cx, long cy) { return (long long)(cx)*4000037LL + cy; }

    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300, cell = 1.0;
    std::unordered_map<long long, std::vector<size_t>> cells;
};

}  // namespace

// The plan is emptied first and, after a failure, keeps what was read before the bad tag, so use
// it only when the result is true.
bool ReadPlanContours(const std::string& svg, PlanContours* plan, std::string* problem)
{
    *plan = PlanContours{};
    const size_t meshes = svg.find("<g id=\"terrain-triangles\"");
    if (meshes == std::string::npos)
        return *problem = "no terrain triangles (the plan is written with --plan-triangles)", false;
    // Bounds the polygon loop to this group. A search without a hit returns npos, the largest
    // size_t, which ends the loop as well.
    const size_t meshesEnd = svg.find("</g>", meshes);
    const std::string groupTag = svg.substr(meshes, svg.find('>', meshes) - meshes);
    bool ok = true;
    const std::vector<double> origin = Numbers(Attribute(groupTag, "data-origin"), &ok);
    if (!ok || origin.size() != 2) return *problem = "no plan origin", false;
    plan->originX = origin[0], plan->originY = origin[1];
    for (size_t at = svg.find("<polygon ", meshes); at < meshesEnd;
         at = svg.find("<polygon ", at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        const std::vector<double> xy = Numbers(Attribute(tag, "points"), &ok);
        const std::vector<double> z = Numbers(Attribute(tag, "data-z"), &ok);
        if (!ok || xy.size() != 6 || z.size() != 3) return *problem = "bad triangle " + tag, false;
        // The points attribute runs x0 y0 x1 y1 x2 y2, so even places are x and odd ones y; data-z
        // holds one height per vertex in the same order.
        plan->triangles.push_back(
            {{xy[0], xy[2], xy[4]}, {xy[1], xy[3], xy[5]}, {z[0], z[1], z[2]}});
    }
    // Runs over the whole drawing, not just the group. The open-ended class prefix matches both
    // "contour" and "contour main".
    for (size_t at = svg.find("<path class=\"contour"); at != std::string::npos;
         at = svg.find("<path class=\"contour", at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        const std::vector<double> level = Numbers(Attribute(tag, "data-level"), &ok);
        const std::vector<double> d = Numbers(Attribute(tag, "d"), &ok);
        // Each segment is its own move and line, four numbers. A path with an empty d passes and
        // enters its level with no segments, which ContourFaults then checks like any other.
        if (!ok || level.size() != 1 || d.size() % 4 != 0)
            return *problem = "bad contour line " + tag.substr(0, 120), false;
        // Several paths at one level add to the same list. The key is the exact double read from
        // the text, so a level asked for elsewhere has to be the very same number to meet it.
        auto& segments = plan->levels[level[0]];
        for (size_t i = 0; i < d.size(); i += 4)
            segments.push_back({d[i], d[i + 1], d[i + 2], d[i + 3]});
        plan->main[level[0]] = Attribute(tag, "class") == "contour main";
    }
    return true;
}

std::vector<double> LevelsOver(const PlanContours& plan, double step)
{
    double low = 1e300, high = -1e300;
    for (const PlanTriangle& t : plan.triangles)
        for (double z : t.z) low = std::min(low, z), high = std::max(high, z);
    std::vector<double> levels;
    // Multiplying a whole number keeps rounding from piling up as repeated addition would. With
    // low 100.3 and step 0.5, n starts at 200; 100.0 is dropped for not being above low, and 100.5
    // is the first level considered. The step must be above zero.
    for (long long n = (long long)(std::floor(low / step)); double(n) * step <= high; ++n)
        if (const double level = double(n) * step;
            level > low && std::any_of(plan.triangles.begin(), plan.triangles.end(),
                                       [level](const PlanTriangle& t) {
                                           return Spans(t, level) &&
                                                  SegmentLength(t, level) >= kShortest;
                                       }))
            levels.push_back(level);
    return levels;
}

std::vector<std::string> ContourFaults(const PlanContours& plan, const std::vector<double>& asked)
{
    std::vector<std::string> faults;
    auto fault = [&faults](const std::string& text) {
        if (faults.size() < 12) faults.push_back(text);
    };
    // Both directions count: a level asked for but not drawn is checked against an empty list, and
    // one drawn but not asked for is checked too. The set keeps a level in both from being
    // reported twice.
    std::set<double> levels(asked.begin(), asked.end());
    for (const auto& [level, segments] : plan.levels) levels.insert(level);
    const TriangleGrid grid(plan.triangles);
    static const std::vector<std::array<double, 4>> none;

    for (const double level : levels) {
        const auto drawn = plan.levels.find(level);
        // Both branches are const lvalues, so this binds to the stored list or to none without
        // copying.
        const auto& segments = drawn == plan.levels.end() ? none : drawn->second;
        std::ostringstream at;
        at << "level " << level << ": ";

        // Which spanning triangles hold each segment.
        std::vector<std::vector<size_t>> holders(segments.size());
        for (size_t s = 0; s < segments.size(); ++s) {
            const Point a{segments[s][0], segments[s][1]}, b{segments[s][2], segments[s][3]};
            // The grid is asked at the middle because a triangle that holds both ends also holds
            // the point halfway, while each end may be shared by many neighbours.
            const Point middle{(a.x + b.x) / 2, (a.y + b.y) / 2};
            if (a.x == b.x && a.y == b.y) fault(at.str() + "a segment of no length");
            bool aOnEdge = false, bOnEdge = false;
            for (size_t i : grid.Near(middle)) {
                const PlanTriangle& t = plan.triangles[i];
                // Any edge at the level will do here, crossing or not, and of any nearby triangle,
                // spanning or not. This asks only whether the drawn point is right; the pairing
                // below asks whose segment it is.
                aOnEdge = aOnEdge || EdgesAt(t, a, level, false) != 0;
                bOnEdge = bOnEdge || EdgesAt(t, b, level, false) != 0;
                if (!Spans(t, level)) {
                    // Inside is strict, so a segment running along the edge shared with a triangle
                    // that does not span the level is no fault.
                    if (Inside(t, middle))
                        fault(at.str() + "a segment crosses a triangle that does not span it");
                    continue;
                }
                // Both ends on crossing edges, on two different ones.
                const unsigned ea = EdgesAt(t, a, level, true), eb = EdgesAt(t, b, level, true);
                // An end on a vertex can set two bits, so comparing the masks is not enough. Bits
                // 0 and 2 against bit 2 are apart, through edges 0 and 2; bit 0 against bit 0 is
                // not, as both ends then sit on one edge.
                bool apart = false;
                for (int k = 0; k < 3; ++k)
                    for (int m = 0; m < 3; ++m)
                        apart = apart || (k != m && (ea >> k & 1u) && (eb >> m & 1u));
                if (apart) holders[s].push_back(i);
            }
            if (!aOnEdge || !bOnEdge) {
                std::ostringstream where;
                where << at.str() << "a point off every triangle edge at its level near "
                      << middle.x << ", " << middle.y;
                fault(where.str());
            }
            if (holders[s].empty()) fault(at.str() + "a segment no spanning triangle holds");
        }

        // One segment to each spanning triangle: a matching that covers both;
        // a triangle whose segment is shorter than the ends' rounding may
        // have none (a sliver at a vertex a hair below the level).
        std::vector<size_t> spanning;
        size_t hairs = 0;
        for (size_t i = 0; i < plan.triangles.size(); ++i)
            if (Spans(plan.triangles[i], level)) {
                spanning.push_back(i);
                hairs += SegmentLength(plan.triangles[i], level) < kShortest;
            }
        // With 10 spanning triangles of which 2 are hairs, 8 to 10 segments pass. Outside that
        // range no pairing can work out, so the level is reported once and the matching skipped.
        if (segments.size() > spanning.size() || segments.size() + hairs < spanning.size()) {
            std::ostringstream text;
            text << at.str() << spanning.size() << " triangles span it, " << segments.size()
                 << " segments drawn";
            fault(text.str());
            continue;
        }
        std::unordered_map<size_t, size_t> owner;  // triangle -> segment
        // Stamped with the round instead of being cleared for each segment. A new entry reads 0
        // and rounds start at 1, so it counts as not yet visited.
        std::unordered_map<size_t, int> seen;
        int round = 0;
        // Finds an augmenting path: a segment takes a free triangle, or one whose owner can move
        // elsewhere. If segment 0 fits triangles 4 and 7 and segment 1 only 4, segment 0 first
        // takes 4; segment 1 then asks for it, segment 0 moves to 7 and both are placed. Greedy
        // placing would report a false fault here. A failed try changes no owner.
        std::function<bool(size_t)> place = [&](size_t s) {
            for (size_t t : holders[s]) {
                if (seen[t] == round) continue;
                seen[t] = round;
                const auto taken = owner.find(t);
                if (taken == owner.end() || place(taken->second)) {
                    owner[t] = s;
                    return true;
                }
            }
            return false;
        };
        size_t matched = 0;
        for (size_t s = 0; s < segments.size(); ++s) {
            ++round;
            matched += place(s) ? 1 : 0;
        }
        if (matched != segments.size()) {
            std::ostringstream text;
            text << at.str() << segments.size() - matched
                 << " segments left without a spanning triangle of their own";
            fault(text.str());
        }
        // Triangles may be left over even when every segment is placed; that is allowed only for
        // hairs.
        for (size_t i : spanning)
            if (owner.count(i) == 0 && SegmentLength(plan.triangles[i], level) >= kShortest)
                fault(at.str() + "a spanning triangle without its segment");
    }
    return faults;
}

std::vector<std::string> ShortPieces(const PlanContours& plan, double shortest)
{
    std::vector<std::string> pieces;
    for (const auto& [level, segments] : plan.levels) {
        // The segments joined at their ends, a piece each.
        std::map<std::pair<double, double>, size_t> ends;
        std::vector<size_t> parent(segments.size());
        // Union-find: follows parents to the segment that stands for the piece and shortens the
        // path on the way, so later lookups are quick.
        const std::function<size_t(size_t)> root = [&](size_t s) {
            return parent[s] == s ? s : parent[s] = root(parent[s]);
        };
        for (size_t s = 0; s < segments.size(); ++s) {
            parent[s] = s;
            // Places 0 and 2 are where the x of each end sits. Ends join only when their
            // coordinates are the very same doubles; there is no tolerance here.
            for (const size_t k : {0u, 2u}) {
                const auto [at, fresh] =
                    ends.emplace(std::pair{segments[s][k], segments[s][k + 1]}, s);
                // The first segment at a point keeps the entry and later ones merge into its
                // piece. Segments (0, 0)-(1, 0) and (1, 0)-(3, 0) meet at (1, 0) and become one
                // piece of 1 + 2 = 3 m.
                if (!fresh) parent[root(s)] = root(at->second);
            }
        }
        // Summed in a second pass because a root can still change while segments are being joined.
        std::map<size_t, double> lengths;
        for (size_t s = 0; s < segments.size(); ++s)
            lengths[root(s)] +=
                std::hypot(segments[s][2] - segments[s][0], segments[s][3] - segments[s][1]);
        for (const auto& [s, length] : lengths)
            if (length < shortest) {
                std::ostringstream text;
                text << "level " << level << ": a piece " << length << " m long near "
                     << (segments[s][0] + segments[s][2]) / 2 << ", "
                     << (segments[s][1] + segments[s][3]) / 2;
                pieces.push_back(text.str());
            }
    }
    return pieces;
}

double PlanTerrainZ(const PlanContours& plan, double x, double y)
{
    for (const PlanTriangle& t : plan.triangles) {
        // Twice the signed area. It divides both weights, so the winding cancels out. A triangle
        // of no area gives infinite or NaN weights, which fail the test below.
        const double d =
            (t.y[1] - t.y[2]) * (t.x[0] - t.x[2]) + (t.x[2] - t.x[1]) * (t.y[0] - t.y[2]);
        const double a = ((t.y[1] - t.y[2]) * (x - t.x[2]) + (t.x[2] - t.x[1]) * (y - t.y[2])) / d;
        const double b = ((t.y[2] - t.y[0]) * (x - t.x[2]) + (t.x[0] - t.x[2]) * (y - t.y[2])) / d;
        const double c = 1 - a - b;
        // The slack keeps a point on a shared edge from slipping between two triangles; the first
        // match wins. Equal weights of 1/3 on heights 100, 110, 100 give 103.33.
        if (a >= -1e-9 && b >= -1e-9 && c >= -1e-9) return a * t.z[0] + b * t.z[1] + c * t.z[2];
    }
    // NaN compares unequal even to itself, so callers have to test with std::isnan.
    return std::nan("");
}

// The list is emptied first; after a failure it holds the bands before the bad one.
bool ReadPlanBands(const std::string& svg, std::vector<PlanBand>* bands, std::string* problem)
{
    bands->clear();
    const size_t group = svg.find("<g id=\"height-bands\"");
    if (group == std::string::npos) return *problem = "no height bands", false;
    const size_t groupEnd = svg.find("</g>", group);
    for (size_t at = svg.find("<path ", group); at < groupEnd; at = svg.find("<path ", at + 1)) {
        const std::string tag = svg.substr(at, svg.find('>', at) - at);
        PlanBand band;
        bool ok = true;
        const std::vector<double> from = Numbers(Attribute(tag, "data-from"), &ok);
        const std::vector<double> to = Numbers(Attribute(tag, "data-to"), &ok);
        if (!ok || from.size() != 1 || to.size() != 1) return *problem = "bad band " + tag, false;
        band.from = from[0], band.to = to[0];
        std::istringstream rings(Attribute(tag, "d"));
        // Splitting at Z yields one ring per piece and takes away the letter Numbers would refuse.
        // Text left after the last Z, such as a blank, gives no numbers and is skipped below.
        for (std::string ring; std::getline(rings, ring, 'Z');) {
            const std::vector<double> xy = Numbers(ring, &ok);
            if (!ok || xy.size() % 2 != 0)
                return *problem = "bad ring " + ring.substr(0, 80), false;
            if (xy.empty()) continue;
            band.rings.emplace_back();
            for (size_t i = 0; i < xy.size(); i += 2)
                band.rings.back().push_back({xy[i], xy[i + 1]});
        }
        bands->push_back(std::move(band));
    }
    return true;
}

int BandWinding(const PlanBand& band, double x, double y)
{
    int winding = 0;
    for (const auto& ring : band.rings)
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& a = ring[i];
            // The modulo joins the last point back to the first, so rings need not repeat it.
            const auto& b = ring[(i + 1) % ring.size()];
            const double side = (b[0] - a[0]) * (y - a[1]) - (x - a[0]) * (b[1] - a[1]);
            // The half-open height range counts a vertex at y for one of its two edges only and
            // leaves out level edges. For the anticlockwise square (0, 0)-(10, 10) and the point
            // (5, 5), the rising right edge has side 50 and adds 1, while the falling left edge
            // has side 50 too and subtracts nothing: 1 in all. A clockwise hole inside it would
            // bring that back to 0.
            if (a[1] <= y && y < b[1] && side > 0) ++winding;
            if (b[1] <= y && y < a[1] && side < 0) --winding;
        }
    return winding;
}

double BandEdgeDistance(const PlanBand& band, double x, double y)
{
    // Stays at the largest double when the band has no rings. The distance has no sign;
    // BandWinding tells which side the point is on.
    double nearest = std::numeric_limits<double>::max();
    for (const auto& ring : band.rings)
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& a = ring[i];
            const auto& b = ring[(i + 1) % ring.size()];
            const double dx = b[0] - a[0], dy = b[1] - a[1], length2 = dx * dx + dy * dy;
            const double t =
                length2 > 0 ? std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / length2, 0.0, 1.0)
                            : 0.0;
            nearest = std::min(nearest, std::hypot(a[0] + t * dx - x, a[1] + t * dy - y));
        }
    return nearest;
}
