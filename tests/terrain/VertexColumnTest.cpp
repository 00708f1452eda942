#include "terrain/VertexColumn.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "HostFixture.h"

namespace LV_TEST_UNIT {

namespace {

constexpr double kTolerance = 1e-7;

class VertexColumnTest : public HostTest {
protected:
    void TearDown() override { ExpectNoLeaks(); }

    // Closed as the callers' outlines are: the last vertex repeats the first.
    static TQ_List<API_Coord> Closed(const std::vector<API_Coord>& vertices)
    {
        TQ_List<API_Coord> outline;
        for (const API_Coord& v : vertices) outline.Insert(v, -1);
        if (!vertices.empty()) outline.Insert(vertices.front(), -1);
        return outline;
    }

    // Every query against a walk over all vertices but the closing one.
    static void ExpectSameAsWalk(const std::vector<API_Coord>& vertices,
                                 const std::vector<API_Coord>& queries)
    {
        const TQ_List<API_Coord> outline = Closed(vertices);
        const VertexColumn column(outline, kTolerance);
        for (const API_Coord& q : queries) {
            std::vector<Int32> walked;
            for (Int32 i = 0; i + 1 < outline.Count(); ++i)
                if (std::fabs(outline[i].x - q.x) < kTolerance &&
                    std::fabs(outline[i].y - q.y) < kTolerance)
                    walked.push_back(i);
            std::vector<Int32> found;
            column.ForEachCoinciding(q.x, q.y, [&](Int32 i) { found.push_back(i); });
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, walked) << "at " << q.x << ", " << q.y;
        }
    }

    // Each vertex, a hair to either side within and beyond the tolerance,
    // and points across and past the outline's range.
    static std::vector<API_Coord> QueriesFor(const std::vector<API_Coord>& vertices,
                                             std::mt19937_64& random)
    {
        std::vector<API_Coord> queries;
        for (const API_Coord& v : vertices)
            for (double d :
                 {0.0, 0.6 * kTolerance, -0.6 * kTolerance, 1.5 * kTolerance, -1.5 * kTolerance})
                queries.push_back({v.x + d, v.y - d});
        double low = vertices.front().x, high = low;
        for (const API_Coord& v : vertices) {
            low = std::min(low, v.x);
            high = std::max(high, v.x);
        }
        const double span = std::max(high - low, 1.0);
        std::uniform_real_distribution<double> across(low - span, high + span);
        for (int i = 0; i < 200; ++i) queries.push_back({across(random), vertices[0].y});
        const double inf = std::numeric_limits<double>::infinity();
        for (double x : {std::nan(""), inf, -inf}) queries.push_back({x, vertices[0].y});
        return queries;
    }
};

TEST_F(VertexColumnTest, FindsWhatAWalkOverEveryVertexFinds)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> plan(0.0, 3000.0);
    std::uniform_real_distribution<double> hair(0.0, 1e-4);
    struct Case {
        const char* name;
        std::vector<API_Coord> vertices;
    };
    std::vector<Case> cases;
    // Survey coordinates, a vertex apart far wider than the tolerance.
    Case scattered{"scattered", {}};
    for (int i = 0; i < 2000; ++i)
        scattered.vertices.push_back({598000.0 + plan(random), 6642000.0 + plan(random)});
    cases.push_back(scattered);
    // Runs of vertices on one x, and vertices closer than the tolerance.
    Case columns{"columns", {}};
    for (int i = 0; i < 600; ++i)
        columns.vertices.push_back(
            {double(i / 20) * 10.0 + (i % 7 == 0 ? 3e-8 : 0.0), double(i % 20)});
    cases.push_back(columns);
    // Most vertices within a hair of each other, one far off.
    Case clustered{"clustered", {}};
    for (int i = 0; i < 500; ++i)
        clustered.vertices.push_back({100.0 + hair(random), hair(random)});
    clustered.vertices.push_back({1e6, 0.0});
    cases.push_back(clustered);
    // Vertices just below the lines that split the range into as many equal
    // parts as there are vertices: the queries a hair above them cross a
    // line.
    Case lines{"lines", {{0.0, 0.0}, {1000.0, 0.0}}};
    for (int k = 1; k < 99; ++k) lines.vertices.push_back({k * 10.0 - 0.5 * kTolerance, 0.0});
    cases.push_back(lines);
    // Too few for buckets.
    cases.push_back({"few", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsWalk(c.vertices, QueriesFor(c.vertices, random));
    }
}

}  // namespace

}  // namespace LV_TEST_UNIT
