/*
 * Decides what the kept lists take in and merges what coincides. Survey points are thinned by
 * distance, vertices snap to earlier ones, and segments that cross kept ones are set aside. Each
 * kept list has a lookup in indexes that stores positions in that list, so the two must grow and
 * be cleared together. Groups form a forest in groupParent: NewGroup adds a root, AddVertexPoint
 * links roots and ResolveGroup finds them. PublishLists copies the result out, and
 * DropPointsOnVertices works on those copies.
 */
#include "import/dxf/DxfImport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <queue>

#include "foundation/Tolerances.h"
#include "import/dxf/DxfReaderParts.h"

using dxf::kSameVertex;
using dxf::PlanDistance;

namespace {

constexpr double kParallel = 1e-5;

// True when the kept segment q keeps the new segment p out.
bool Crosses(const DXFFileConstraint& p, const DXFFileConstraint& q)
{
    auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= kCoincide && std::fabs(ay - by) <= kCoincide;
    };
    // Segments that share an end are neighbours in a line or face and do not count as crossing.
    if (same(q.x1, q.y1, p.x1, p.y1) || same(q.x1, q.y1, p.x2, p.y2) ||
        same(q.x2, q.y2, p.x1, p.y1) || same(q.x2, q.y2, p.x2, p.y2))
        return false;
    // The cross product of the two directions; near zero means parallel, and the divisions by d
    // below would fail.
    const double d = (q.y2 - q.y1) * (p.x2 - p.x1) - (q.x2 - q.x1) * (p.y2 - p.y1);
    if (std::fabs(d) < kParallel) return false;
    // u is the place of the meeting point along q, and t along p. For p from (0,0) to (2,2) and q
    // from (0,2) to (2,0), d is -8 and both u and t are 0.5, so they cross.
    const double u = ((p.y1 - q.y1) * (p.x2 - p.x1) + (q.x1 - p.x1) * (p.y2 - p.y1)) / d;
    double t;
    // For a p that runs almost straight up, the x difference is too small to divide by, so t is
    // taken from y.
    if (std::fabs(p.x2 - p.x1) < 1e-5)
        t = (u * (q.y2 - q.y1) + q.y1 - p.y1) / (p.y2 - p.y1);
    else
        t = (u * (q.x2 - q.x1) + q.x1 - p.x1) / (p.x2 - p.x1);
    // The limits are included: an end that touches the inside of the other segment counts as a
    // crossing.
    return t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0;
}

// Compares in plan only and in both directions, since two faces may run along their shared edge in
// opposite ways.
bool SameSegment(const DXFFileConstraint& p, const DXFFileConstraint& q)
{
    auto same = [](double ax, double ay, double bx, double by) {
        return std::fabs(ax - bx) <= kCoincide && std::fabs(ay - by) <= kCoincide;
    };
    return (same(p.x1, p.y1, q.x1, q.y1) && same(p.x2, p.y2, q.x2, q.y2)) ||
           (same(p.x1, p.y1, q.x2, q.y2) && same(p.x2, p.y2, q.x1, q.y1));
}

}  // namespace

void DXFFileCls::GrowBox(double x, double y)
{
    xMin = std::min(xMin, x);
    yMin = std::min(yMin, y);
    xMax = std::max(xMax, x);
    yMax = std::max(yMax, y);
}

// Follows the parents up to the root, then points each group on the way straight at it. With 3
// under 5 and 5 under 7, asking for 3 returns 7 and puts 3 directly under 7. Zero, negative and
// unknown numbers come back unchanged.
Int32 DXFFileCls::ResolveGroup(Int32 group)
{
    std::vector<Int32>& parent = indexes->groupParent;
    Int32 root = group;
    while (root > 0 && size_t(root) < parent.size() && parent[size_t(root)] != root)
        root = parent[size_t(root)];
    while (group > 0 && size_t(group) < parent.size() && parent[size_t(group)] != root) {
        const Int32 next = parent[size_t(group)];
        parent[size_t(group)] = root;
        group = next;
    }
    return root;
}

// Empties the lists together with their lookups. A lookup left filled would give positions in a
// list that no longer has them.
void DXFFileCls::ClearLists()
{
    surveyPoints.Clear();
    vertexPoints.Clear();
    constraints.Clear();
    keptSurvey.clear();
    keptVertices.clear();
    keptSegments.clear();
    indexes->survey.Reset(std::max(filterDistance, 1e-6));
    indexes->vertices.Reset(2 * kSameVertex);
    indexes->segments.Reset();
    indexes->lost.Reset();
    lostSegments.clear();
    indexes->groupParent.clear();
    groupCounter = 0;
    // The area offered next spans what the next reading finds.
    xMin = yMin = kEmptyBoxMin;
    xMax = yMax = kEmptyBoxMax;
}

// The first point to arrive wins, and later ones are measured only against kept points. With a
// filter of 1 and points at x = 0, 0.6 and 1.2, the second is dropped and the third stays. A
// filter of 0 keeps even equal points, as no distance is below it.
void DXFFileCls::KeepSurveyPoint(const DXFFilePoint& point)
{
    bool near = false;
    const double filter = filterDistance;
    indexes->survey.Near(point.x, point.y, [&](Int32 i) {
        const DXFFilePoint& kept = keptSurvey[size_t(i)];
        if (PlanDistance(kept.x, kept.y, point.x, point.y) < filter) near = true;
    });
    if (near) return;
    keptSurvey.push_back(point);
    indexes->survey.Add(point.x, point.y, Int32(keptSurvey.size() - 1));
    GrowBox(point.x, point.y);
    ++pointsKept;
}

// Returns true when the point was added as a new vertex. Otherwise the caller's point is moved
// onto the kept vertex, height included, so that segments made from it later meet that vertex
// exactly.
bool DXFFileCls::AddVertexPoint(DXFFilePoint& point)
{
    Int32 found = -1;
    indexes->vertices.Near(point.x, point.y, [&](Int32 i) {
        // The lowest position wins, so the result does not depend on the order in which Near
        // offers the candidates.
        if (found >= 0 && i > found) return;
        const DXFFilePoint& kept = keptVertices[size_t(i)];
        if (std::fabs(kept.x - point.x) < kSameVertex && std::fabs(kept.y - point.y) < kSameVertex)
            found = i;
    });
    if (found >= 0) {
        DXFFilePoint& kept = keptVertices[size_t(found)];
        point.x = kept.x;
        point.y = kept.y;
        point.z = kept.z;
        // Entities that share a vertex become one group. If the kept vertex is in group 3 and the
        // new point in 5, root 3 is put under 5; the entries already numbered 3 are changed only
        // when ReadEntities resolves them at the end. Only roots may be linked, hence the two
        // lookups first.
        if (groupEntities && point.group != 0) {
            const Int32 keptGroup = ResolveGroup(kept.group);
            const Int32 newGroup = ResolveGroup(point.group);
            // A lone point (group 0) joins the entity alone: the other lone
            // points of the drawing are no part of it.
            if (keptGroup == 0)
                kept.group = newGroup;
            else if (keptGroup != newGroup)
                indexes->groupParent[size_t(keptGroup)] = newGroup;
        }
        return false;
    }
    keptVertices.push_back(point);
    indexes->vertices.Add(point.x, point.y, Int32(keptVertices.size() - 1));
    GrowBox(point.x, point.y);
    ++pointsKept;
    return true;
}

bool DXFFileCls::AddConstraint(const DXFFileConstraint& segment)
{
    // Every candidate is asked, so that the outcome does not hang on their
    // order: a segment equal to a kept one is that line (the edge two faces
    // or polylines share), kept once and nothing lost; one crossing a kept
    // segment otherwise is lost.
    bool same = false;
    bool crossing = false;
    auto test = [&](Int32 i) {
        const DXFFileConstraint& kept = keptSegments[size_t(i)];
        // Overwritten by each candidate, so the search has to stop at the first match; the
        // returned false does that.
        same = SameSegment(segment, kept);
        crossing = crossing || Crosses(segment, kept);
        return !same;
    };
    // When Candidates returns false, the kept segments are tested one after the other instead.
    if (!indexes->segments.Candidates(segment.x1, segment.y1, segment.x2, segment.y2, test))
        for (Int32 i = 0; i < Int32(keptSegments.size()) && test(i); ++i) {
        }
    // Asked before crossing, so a segment that is already kept is not reported lost, even if an
    // earlier candidate crossed it.
    if (same) return false;
    if (crossing) {
        // A line lost once is told once, however many entities repeat it.
        bool told = false;
        auto repeat = [&](Int32 i) {
            told = SameSegment(segment, lostSegments[size_t(i)]);
            return !told;
        };
        if (!indexes->lost.Candidates(segment.x1, segment.y1, segment.x2, segment.y2, repeat))
            for (Int32 i = 0; i < Int32(lostSegments.size()) && repeat(i); ++i) {
            }
        if (!told) {
            ++crossingSegments;
            lostSegments.push_back(segment);
            indexes->lost.Add(segment.x1, segment.y1, segment.x2, segment.y2,
                              Int32(lostSegments.size()) - 1);
        }
        return false;
    }
    // The position given to the lookup is that of the entry just added, so the push comes first.
    keptSegments.push_back(segment);
    indexes->segments.Add(segment.x1, segment.y1, segment.x2, segment.y2,
                          Int32(keptSegments.size()) - 1);
    GrowBox(segment.x1, segment.y1);
    GrowBox(segment.x2, segment.y2);
    return true;
}

// Numbers start at 1, since 0 stands for no group. A new group is its own parent, which marks it
// as a root.
Int32 DXFFileCls::NewGroup()
{
    std::vector<Int32>& parent = indexes->groupParent;
    ++groupCounter;
    if (parent.size() <= size_t(groupCounter)) parent.resize(size_t(groupCounter) + 1);
    parent[size_t(groupCounter)] = groupCounter;
    return groupCounter;
}

// Removes vertices until no segment is shorter than minSegmentLength or two vertices are left.
// Returns true when the line is a single point, which is then the only entry. With a minimum of
// 0.5, an open line at x = 0, 1, 1.2 and 3 loses the vertex at 1, and the new segment from 0 to
// 1.2 is long enough.
bool DXFFileCls::ThinVertices(std::vector<DXFFilePoint>& vertices, bool closed) const
{
    // The shortest segment first, the earlier on a tie: a heap of segments
    // by (length, start), stale entries skipped, over a linked list of the
    // vertices left.
    const size_t n = vertices.size();
    if (n > 2) {
        std::vector<Int32> next(n), prev(n);
        std::vector<bool> alive(n, true);
        for (size_t i = 0; i < n; ++i) {
            next[i] = i + 1 < n ? Int32(i + 1) : -1;
            prev[i] = Int32(i) - 1;
        }
        struct Segment {
            double length;
            Int32 start;
            Int32 end;
            bool operator>(const Segment& o) const
            {
                return length > o.length || (length == o.length && start > o.start);
            }
        };
        std::priority_queue<Segment, std::vector<Segment>, std::greater<Segment>> heap;
        auto push = [&](Int32 a, Int32 b) {
            const DXFFilePoint& p = vertices[size_t(a)];
            const DXFFilePoint& q = vertices[size_t(b)];
            heap.push({PlanDistance(p.x, p.y, q.x, q.y), a, b});
        };
        for (size_t i = 0; i + 1 < n; ++i) push(Int32(i), Int32(i + 1));
        size_t left = n;
        while (left > 2 && !heap.empty()) {
            const Segment s = heap.top();
            heap.pop();
            // Removing a vertex leaves its old segments in the heap. An entry counts only while
            // its start is alive and still followed by its end.
            if (!alive[size_t(s.start)] || next[size_t(s.start)] != s.end) continue;
            // The top is the shortest segment left, so once it is long enough all the others are
            // too.
            if (!(s.length < minSegmentLength)) break;
            // In a closed list the first vertex and its copy stay.
            const Int32 gone = closed && s.start == 0 ? s.end : s.start;
            const Int32 before = prev[size_t(gone)];
            const Int32 after = next[size_t(gone)];
            alive[size_t(gone)] = false;
            if (before >= 0) next[size_t(before)] = after;
            if (after >= 0) prev[size_t(after)] = before;
            --left;
            // The neighbours of the removed vertex are now joined, and their segment may itself be
            // too short. A removed first vertex has no neighbour before it and leaves no new
            // segment.
            if (before >= 0 && after >= 0) push(before, after);
        }
        // Moves the remaining vertices forward in their old order.
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i)
            if (alive[i]) vertices[kept++] = vertices[i];
        vertices.resize(kept);
    }
    if (!closed) return vertices.size() == 1;
    // A closed list of two entries is the first vertex and its copy. If they are too close to form
    // a segment, the copy goes and one point remains.
    if (vertices.size() == 2 && PlanDistance(vertices[0].x, vertices[0].y, vertices[1].x,
                                             vertices[1].y) < minSegmentLength) {
        vertices.pop_back();
        return true;
    }
    return false;
}

namespace {

template <class T>
void CopyInto(const std::vector<T>& from, TQ_List<T>& to)
{
    // A list that cannot grow is left empty.
    if (!to.Resize(Int32(from.size()), false)) {
        to.Clear();
        return;
    }
    // Copies the raw bytes, so T must stay a plain type without pointers or resources of its own.
    if (!from.empty()) std::memcpy(to.Data(), from.data(), from.size() * sizeof(T));
}

}  // namespace

void DXFFileCls::PublishLists()
{
    CopyInto(keptSurvey, surveyPoints);
    CopyInto(keptVertices, vertexPoints);
    CopyInto(keptSegments, constraints);
}

// Takes survey points that lie on a vertex out of the count. It needs the lists published and the
// vertex lookup unchanged since, because the positions from the lookup are used in vertexPoints,
// which has the same order as keptVertices.
void DXFFileCls::DropPointsOnVertices()
{
    dxf::Progress progress(UInt64(surveyPoints.Count()));
    for (Int32 i = 0; i < surveyPoints.Count(); ++i) {
        DXFFilePoint& point = surveyPoints[i];
        progress.At(UInt64(i + 1));
        // Points already marked are passed over, so a second call does not lower pointsKept again.
        if (point.group != 0) continue;
        bool onVertex = false;
        indexes->vertices.Near(point.x, point.y, [&](Int32 v) {
            const DXFFilePoint& vertex = vertexPoints[v];
            if (std::fabs(vertex.x - point.x) <= kSameVertex &&
                std::fabs(vertex.y - point.y) <= kSameVertex)
                onVertex = true;
        });
        if (!onVertex) continue;
        // The point is marked, not removed, so the positions of the others in surveyPoints stay as
        // they are.
        point.group = -1;
        --pointsKept;
    }
}
