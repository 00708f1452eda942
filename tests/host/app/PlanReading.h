// What a plan drawing shows, read back for the end-to-end tests of this
// folder: elements by pattern, numbers out of attribute text, the drawn
// terrain and points in national coordinates.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "PlanContours.h"
#include "TextMatch.h"

namespace planreading {

struct XY {
    double x, y;
};

// The numbers of an attribute, apart by blanks, commas or path letters.
inline std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> numbers;
    std::string cleaned = text;
    for (char& c : cleaned)
        if (c == ',' || c == 'M' || c == 'L' || c == 'Z') c = ' ';
    std::istringstream in(cleaned);
    for (double v; in >> v;) numbers.push_back(v);
    return numbers;
}

// An attribute's numbers taken pairwise as points.
inline std::vector<XY> Points(const std::string& text)
{
    const std::vector<double> n = Numbers(text);
    std::vector<XY> points;
    for (size_t i = 0; i + 1 < n.size(); i += 2) points.push_back({n[i], n[i + 1]});
    return points;
}

// Every match of the pattern: the whole match, then each group.
inline std::vector<std::vector<std::string>> Found(const std::string& text,
                                                   const std::string& pattern)
{
    return textmatch::Pattern(pattern).All(text);
}

// Every match of the pattern's groups, as numbers.
inline std::vector<std::vector<std::vector<double>>> Matches(const std::string& svg,
                                                             const std::string& pattern)
{
    std::vector<std::vector<std::vector<double>>> matches;
    for (const std::vector<std::string>& match : Found(svg, pattern)) {
        std::vector<std::vector<double>> groups;
        for (size_t g = 1; g < match.size(); ++g) groups.push_back(Numbers(match[g]));
        matches.push_back(std::move(groups));
    }
    return matches;
}

// The groups of that class as drawn, each up to its end.
inline std::vector<std::string> Groups(const std::string& svg, const std::string& cls)
{
    std::vector<std::string> groups;
    size_t at = 0;
    const std::string open = "<g class=\"" + cls + "\"";
    while ((at = svg.find(open, at)) != std::string::npos) {
        const size_t end = svg.find("</g>", at);
        groups.push_back(svg.substr(at, end - at));
        at = end;
    }
    return groups;
}

// A group's origin (the plan's corner) in national coordinates.
inline std::pair<double, double> Origin(const std::string& group)
{
    textmatch::Groups m;
    const textmatch::Pattern origin(R"re(data-origin="([-0-9.e]+) ([-0-9.e]+)")re");
    if (!origin.Search(group, &m)) return {NAN, NAN};
    return {std::stod(m[1]), std::stod(m[2])};
}

// The picture of a plan: where its metre groups put a point in national
// coordinates, and the drawing area (the plan with its margin, without the
// legend beside it and the scale band below).
struct Picture {
    double scale = 0, offsetX = 0, offsetY = 0, originX = 0, originY = 0;
    double width = 0, height = 0;
    bool Holds(double x, double y) const
    {
        const double px = scale * (x - originX) + offsetX, py = offsetY - scale * (y - originY);
        return px >= -1e-6 && px <= width + 1e-6 && py >= -1e-6 && py <= height + 1e-6;
    }
};

inline Picture ReadPicture(const std::string& svg)
{
    Picture picture;
    textmatch::Groups m;
    const textmatch::Pattern size(R"re(<svg [^>]*width="([-0-9.e]+)" height="([-0-9.e]+)")re");
    const textmatch::Pattern matrix(
        R"re(transform="matrix\(([-0-9.e]+) 0 0 [-0-9.e]+ ([-0-9.e]+) ([-0-9.e]+)\)" data-origin="([-0-9.e]+) ([-0-9.e]+)")re");
    if (!size.Search(svg, &m)) return picture;
    // The legend, when there is one, starts 10 units right of the drawing
    // area; it is as wide as its longest entry needs.
    picture.width = std::stod(m[1]);
    const textmatch::Pattern legend(
        R"re(<g id="legend"[^>]*>\s*<(text x|line x1|rect x|circle cx)="([-0-9.e]+)")re");
    textmatch::Groups l;
    if (legend.Search(svg, &l))
        picture.width = std::stod(l[2]) - (l[1] == "circle cx" ? 22.0 : 10.0);
    picture.height = std::stod(m[2]) - 70.0;
    if (!matrix.Search(svg, &m)) return picture;
    picture.scale = std::stod(m[1]), picture.offsetX = std::stod(m[2]);
    picture.offsetY = std::stod(m[3]), picture.originX = std::stod(m[4]);
    picture.originY = std::stod(m[5]);
    return picture;
}

// A line the plan draws: its points (national coordinates) with heights.
struct PlanEdge {
    std::vector<XY> points;
    std::vector<double> z;
};

// The polylines of the class with their heights, their points moved from
// the plan's corner (originX, originY) to national coordinates.
inline std::vector<PlanEdge> Edges(const std::string& svg, const std::string& cls, double originX,
                                   double originY)
{
    std::vector<PlanEdge> edges;
    for (const auto& match : Found(
             svg, "<polyline class=\"" + cls + R"re("[^>]* points="([^"]*)" data-z="([^"]*)")re")) {
        PlanEdge e;
        for (const XY& p : Points(match[1])) e.points.push_back({originX + p.x, originY + p.y});
        e.z = Numbers(match[2]);
        edges.push_back(e);
    }
    return edges;
}

// The polylines of the class, from the corner of the plan of that terrain.
inline std::vector<PlanEdge> Edges(const std::string& svg, const std::string& cls,
                                   const PlanContours& plan)
{
    return Edges(svg, cls, plan.originX, plan.originY);
}

// The terrain the plan draws; one that does not read fails the test.
inline PlanContours ReadTerrain(const std::string& svg)
{
    PlanContours plan;
    std::string problem;
    EXPECT_TRUE(ReadPlanContours(svg, &plan, &problem)) << problem;
    return plan;
}

// The height of the plan's terrain triangle under a point in national
// coordinates; NaN off the terrain.
inline double TerrainZ(const PlanContours& plan, double x, double y)
{
    return PlanTerrainZ(plan, x - plan.originX, y - plan.originY);
}

inline double TerrainZ(const PlanContours& plan, const XY& p)
{
    return TerrainZ(plan, p.x, p.y);
}

// A road's two edges (left, then right) run through the points wanted, each
// at the height of the plan's terrain under it.
inline void ExpectEdgesOnTerrain(const std::vector<PlanEdge>& edges,
                                 const std::vector<XY> (&want)[2], const PlanContours& plan)
{
    ASSERT_EQ(edges.size(), 2u);
    for (size_t e = 0; e < 2; ++e) {
        SCOPED_TRACE(e == 0 ? "left edge" : "right edge");
        ASSERT_EQ(edges[e].points.size(), want[e].size());
        ASSERT_EQ(edges[e].z.size(), want[e].size());
        for (size_t i = 0; i < want[e].size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(edges[e].points[i].x, want[e][i].x, 1e-6);
            EXPECT_NEAR(edges[e].points[i].y, want[e][i].y, 1e-6);
            const double z = TerrainZ(plan, want[e][i]);
            ASSERT_FALSE(std::isnan(z));
            EXPECT_NEAR(edges[e].z[i], z, 1e-6);
        }
    }
}

// The line offset by d to the left of its direction, corners where the
// neighbouring legs' offsets meet, each leg cut into parts.
inline std::vector<XY> OffsetAndDivide(const std::vector<XY>& line, double d, int parts = 8)
{
    std::vector<XY> starts, ends;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x, dy = line[i + 1].y - line[i].y;
        const double length = std::hypot(dx, dy);
        const XY n{-dy / length * d, dx / length * d};
        starts.push_back({line[i].x + n.x, line[i].y + n.y});
        ends.push_back({line[i + 1].x + n.x, line[i + 1].y + n.y});
    }
    std::vector<XY> corners{starts.front()};
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const XY p = starts[i], r{ends[i].x - p.x, ends[i].y - p.y};
        const XY q = starts[i + 1], s{ends[i + 1].x - q.x, ends[i + 1].y - q.y};
        const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / (r.x * s.y - r.y * s.x);
        corners.push_back({p.x + t * r.x, p.y + t * r.y});
    }
    corners.push_back(ends.back());
    std::vector<XY> points;
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k < parts; ++k)
            points.push_back(
                {corners[i].x + k / double(parts) * (corners[i + 1].x - corners[i].x),
                 corners[i].y + k / double(parts) * (corners[i + 1].y - corners[i].y)});
    points.push_back(corners.back());
    return points;
}

}  // namespace planreading
