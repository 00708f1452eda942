// The vertices of a closed outline (all but the closing one) sorted by x,
// to find those a point coincides with in a few steps instead of a walk.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "GSRoot.h"
#include "foundation/TQ_List.h"

class VertexColumn {
public:
    template <typename Point>
    VertexColumn(const TQ_List<Point>& outline, double tolerance) : tolerance(std::fabs(tolerance))
    {
        for (Int32 i = 0; i + 1 < outline.Count(); ++i)
            if (std::isfinite(outline[i].x) && std::isfinite(outline[i].y))
                byX.push_back({outline[i].x, outline[i].y, i});
        std::sort(byX.begin(), byX.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
    }

    // Hands visit() the index of every vertex whose x and y each differ from
    // the point's by less than the tolerance (non-finite points meet none).
    template <typename Visit>
    void ForEachCoinciding(double x, double y, Visit&& visit) const
    {
        // The x differences grow monotonically away from x along the sorted
        // column: the vertices within the tolerance in x form one run.
        auto at = std::partition_point(byX.begin(), byX.end(), [&](const Entry& e) {
            return e.x < x && !(std::fabs(e.x - x) < tolerance);
        });
        for (; at != byX.end() && std::fabs(at->x - x) < tolerance; ++at)
            if (std::fabs(at->y - y) < tolerance) visit(at->index);
    }

private:
    struct Entry {
        double x;
        double y;
        Int32 index;
    };
    double tolerance;
    std::vector<Entry> byX;
};
