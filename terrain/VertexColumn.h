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
        BuildBuckets();
    }

    // Hands visit() the index of every vertex whose x and y each differ from
    // the point's by less than the tolerance (non-finite points meet none).
    template <typename Visit>
    void ForEachCoinciding(double x, double y, Visit&& visit) const
    {
        // The x differences grow monotonically away from x along the sorted
        // column: the vertices within the tolerance in x form one run.
        const auto before = [&](const Entry& e) {
            return e.x < x && !(std::fabs(e.x - x) < tolerance);
        };
        auto low = byX.begin();
        auto high = byX.end();
        if (!bucketStart.empty() && std::isfinite(x)) {
            // The run starts after every vertex three buckets or more below
            // x's, which lie far below x, and before any above x's bucket.
            const Int32 b = Bucket(x);
            if (b > 2) low += bucketStart[size_t(b - 2)];
            if (b + 1 < buckets) high = byX.begin() + bucketStart[size_t(b + 1)];
        }
        auto at = std::partition_point(low, high, before);
        for (; at != byX.end() && std::fabs(at->x - x) < tolerance; ++at)
            if (std::fabs(at->y - y) < tolerance) visit(at->index);
    }

private:
    // Buckets of equal width over the column's x range, as many as vertices,
    // when they are far wider than the tolerance.
    void BuildBuckets()
    {
        if (byX.size() < 16) return;
        const double low = byX.front().x;
        const double width = (byX.back().x - low) / double(byX.size());
        if (!(width > 1e3 * tolerance) || !std::isfinite(width)) return;
        first = low;
        scale = 1.0 / width;
        buckets = Int32(byX.size());
        bucketStart.assign(size_t(buckets), 0);
        size_t i = 0;
        for (Int32 b = 0; b < buckets; ++b) {
            while (i < byX.size() && Bucket(byX[i].x) < b) ++i;
            bucketStart[size_t(b)] = UInt32(i);
        }
    }
    Int32 Bucket(double x) const
    {
        return Int32(std::clamp(std::floor((x - first) * scale), 0.0, double(buckets - 1)));
    }

    struct Entry {
        double x;
        double y;
        Int32 index;
    };
    double tolerance;
    std::vector<Entry> byX;
    double first = 0.0;
    double scale = 0.0;
    Int32 buckets = 0;
    std::vector<UInt32> bucketStart;  // by bucket, the first vertex in it or above
};
