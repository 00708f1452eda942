/*
 * Turns the selected lines, arcs, circles, polylines and splines into straight 2D segments, and
 * puts a segment list into head-to-tail order. ConvertSelectionToPolylines gathers the elements by
 * kind, has their chords collected in one candidate list and records each converted element's head
 * in sources. AppendUncrossedSegments then goes through the candidates in order and keeps those
 * that cross no segment kept before, using CrossingGrid to limit the pairs tested. ChainSegments
 * is a separate pass over a finished list, which the conversion does not run; it finds neighbours
 * through EndPointIndex and reorders them with Unplaced, reversing segments where needed.
 */
#include "terrain/SelectionSegments.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <queue>
#include <unordered_map>
#include <utility>

#include "APIOperations.h"
#include "Spline2D.h"
#include "foundation/PlaneGeometry.h"
#include "foundation/Tolerances.h"
#include "terrain/CurveUtils.h"
#include "terrain/ElementCollection.h"

namespace {

constexpr double Turn = 2.0 * std::numbers::pi;
constexpr double ChainTolerance = 5e-5;  // end points that chain
constexpr double CircleRatio = 1e-12;    // axis ratios this close to 1 are circles
// Beyond this many chords a curve is not cut: a step that small is a slip,
// and the chords would not fit in memory.
constexpr double MaxChords = 1e7;

// Compares each axis on its own, so the reach is a square around the point and not a circle. The
// limit itself does not count as near, and a NaN coordinate is near nothing.
bool Near(double x0, double y0, double x1, double y1, double tolerance)
{
    return std::fabs(x0 - x1) < tolerance && std::fabs(y0 - y1) < tolerance;
}

void AddChord(std::vector<TQ_Segment2D>& out, const API_Coord& a, const API_Coord& b)
{
    out.push_back(TQ_Segment2D{a.x, a.y, b.x, b.y});
}

// Memo parts the host hands over in handles; freed on every way out.
struct Memo {
    // Zeroed before the host fills it, because the destructor hands it back to the host even when
    // the fetch failed, and it must not hold stray pointers then.
    Memo() { std::memset(&memo, 0, sizeof memo); }
    ~Memo() { HostDisposeElementMemo(&memo); }
    // A copy would hold the same handles, and both destructors would dispose of them.
    Memo(const Memo&) = delete;
    Memo& operator=(const Memo&) = delete;

    // The entries of a handle of T.
    template <typename T>
    static Int64 Entries(T** handle)
    {
        // A null handle counts as 0 entries, so callers can compare counts before they read
        // through the handle.
        if (handle == nullptr) return 0;
        const GSSize size = BMGetHandleSize(reinterpret_cast<GSHandle>(handle));
        return size > 0 ? Int64(size) / Int64(sizeof(T)) : 0;
    }

    API_ElementMemo memo;
};

// --- Crossing test over a grid ---------------------------------------------

// Kept segments by the grid cells their boxes cover. A segment over too many
// cells, or with a coordinate that is not finite, is kept aside and tested
// against every query, and such a query tests every kept segment.
class CrossingGrid {
public:
    // Measures the kept segments and the candidates together, so that the bounds already cover
    // everything finite that Add and Crosses will bring later. Nothing is stored in the grid here;
    // the caller adds the segments itself.
    CrossingGrid(const TQ_List<TQ_Segment2D>& kept, const std::vector<TQ_Segment2D>& candidates)
    {
        double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
        double lengths = 0;
        Int64 count = 0;
        auto measure = [&](const TQ_Segment2D& s) {
            // One infinite coordinate would stretch the bounds, and so the cell size, beyond use.
            if (!Finite(s)) return;
            minX = std::min({minX, s.x0, s.x1});
            maxX = std::max({maxX, s.x0, s.x1});
            minY = std::min({minY, s.y0, s.y1});
            maxY = std::max({maxY, s.y0, s.y1});
            lengths += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
            ++count;
        };
        for (Int32 i = 0; i < kept.Count(); ++i) measure(kept[i]);
        for (const TQ_Segment2D& s : candidates) measure(s);
        // Leaves columns at 0, which makes Cells refuse every segment, so all of them go the slow
        // way through wide.
        if (count == 0) return;
        const double width = maxX - minX, height = maxY - minY;
        const double extent = std::max(width, height);
        // The largest of the mean length, the side of an even share of the area, and a millionth
        // of the extent. For 100 segments of length 1 in a 50 by 50 square these are 1, 5 and
        // 0.00005, so cells are 5 wide. The last term matters when the segments lie along one axis
        // and the area is 0.
        cell = std::max(
            {lengths / double(count), std::sqrt(width * height / double(count)), extent / 1e6});
        // Segments that are all points at one place give 0 here, and huge coordinates can
        // overflow; dividing by either would break the cell numbers.
        if (!(cell > 0) || !std::isfinite(cell)) cell = 1.0;
        // Rounding in the crossing test must not hide a pair in far cells.
        margin = 1e-6 * (extent + std::max(std::fabs(minX), std::fabs(minY)) + 1.0);
        // Two margins of room on each side, so that a box widened by one margin in Cells still
        // lies inside the grid.
        originX = minX - 2 * margin;
        originY = minY - 2 * margin;
        columns = Int64(std::floor((width + 4 * margin) / cell)) + 1;
        rows = Int64(std::floor((height + 4 * margin) / cell)) + 1;
    }

    // Each id stored by Add is used as an index into kept, so kept must be the list the ids were
    // given for. A query that gets no cell range is compared with everything; otherwise the wide
    // segments come first, then those in the cells its box covers.
    bool Crosses(const TQ_Segment2D& s, const std::vector<TQ_Segment2D>& kept)
    {
        ++query;
        Range range;
        if (!Cells(s, range)) {
            for (size_t i = 0; i < kept.size(); ++i)
                if (Cross(s, kept[i])) return true;
            return false;
        }
        for (Int32 id : wide)
            if (Cross(s, kept[size_t(id)])) return true;
        for (Int64 x = range.x0; x <= range.x1; ++x)
            for (Int64 y = range.y0; y <= range.y1; ++y) {
                // Since y is below rows, x * rows + y gives each cell a number of its own: with 11
                // rows, cell (2, 3) is 25.
                const auto found = grid.find(UInt64(x * rows + y));
                if (found == grid.end()) continue;
                for (Int32 id : found->second) {
                    if (seen.size() <= size_t(id)) seen.resize(size_t(id) + 1, 0);
                    // A segment is listed in every cell its box covers. Storing the query number
                    // lets it be tested once per query without clearing seen in between.
                    if (seen[size_t(id)] == query) continue;
                    seen[size_t(id)] = query;
                    if (Cross(s, kept[size_t(id)])) return true;
                }
            }
        return false;
    }

    // Files s under id without testing it. The id must be the index s has, or is about to get, in
    // the list later passed to Crosses.
    void Add(const TQ_Segment2D& s, Int32 id)
    {
        Range range;
        if (!Cells(s, range)) {
            wide.push_back(id);
            return;
        }
        for (Int64 x = range.x0; x <= range.x1; ++x)
            for (Int64 y = range.y0; y <= range.y1; ++y) grid[UInt64(x * rows + y)].push_back(id);
    }

    // The pair test of SegmentCrossesAny.
    static bool Cross(const TQ_Segment2D& s, const TQ_Segment2D& o)
    {
        // Segments that share an end point do not count as crossing; otherwise the second chord of
        // a curve would be refused because of the first. A repeat of a kept segment passes for the
        // same reason.
        if (Near(s.x0, s.y0, o.x0, o.y0, kCoincide) || Near(s.x0, s.y0, o.x1, o.y1, kCoincide) ||
            Near(s.x1, s.y1, o.x0, o.y0, kCoincide) || Near(s.x1, s.y1, o.x1, o.y1, kCoincide))
            return false;
        API_Coord point;
        return SegmentIntersection(s, o, point);
    }

private:
    struct Range {
        Int64 x0, y0, x1, y1;
    };
    // Bounds the work per segment: a box over 8 by 8 cells is still filed in the grid, one over 65
    // by 1 is kept in wide.
    static constexpr Int64 MaxCells = 64;

    static bool Finite(const TQ_Segment2D& s)
    {
        return std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.x1) &&
               std::isfinite(s.y1);
    }

    Int64 Column(double x, Int64 count) const
    {
        // The range is checked while the value is still a double, since converting one too large
        // for Int64 is undefined. With origin 0 and cell 5, x = 12.3 gives column 2; values
        // outside go to the first or last column.
        const double c = std::floor((x - originX) / cell);
        return c < 0 ? 0 : c >= double(count) ? count - 1 : Int64(c);
    }

    bool Cells(const TQ_Segment2D& s, Range& range) const
    {
        // False means that the segment has no usable range, and both callers then ignore what
        // range holds.
        if (columns == 0 || !Finite(s)) return false;
        range.x0 = Column(std::min(s.x0, s.x1) - margin, columns);
        range.x1 = Column(std::max(s.x0, s.x1) + margin, columns);
        range.y0 = Column(std::min(s.y0, s.y1) - margin, rows);
        range.y1 = Column(std::max(s.y0, s.y1) + margin, rows);
        return (range.x1 - range.x0 + 1) * (range.y1 - range.y0 + 1) <= MaxCells;
    }

    double cell = 1.0;
    double margin = 0.0;
    double originX = 0.0;
    double originY = 0.0;
    Int64 columns = 0;
    Int64 rows = 0;
    std::unordered_map<UInt64, std::vector<Int32>> grid;
    std::vector<Int32> wide;
    // The number of the last query that tested each id, grown on demand; 0 stands for not yet
    // tested, as queries count from 1.
    std::vector<UInt32> seen;
    UInt32 query = 0;
};

bool AppendList(TQ_List<TQ_Segment2D>& list, const std::vector<TQ_Segment2D>& items, size_t from)
{
    // Writes items from index from onwards behind the present entries. When the list cannot grow,
    // false is returned before anything is written.
    const Int32 start = list.Count();
    if (!list.Resize(start + Int32(items.size() - from), true)) return false;
    for (size_t i = from; i < items.size(); ++i) list[start + Int32(i - from)] = items[i];
    return true;
}

// --- End points by hash ----------------------------------------------------

// The end points of a fixed set of segments by grid cell: ids sorted by
// cell in one array, and an open-addressed table from cell to its range.
// Cells are a little wider than twice the chaining tolerance, so the points
// within it of a point lie in at most two cells along each axis.
class EndPointIndex {
public:
    // Files each segment under both its ends, so one whose ends share a cell stands there twice.
    // The index keeps only ids and no coordinates, and a later reversal of a segment leaves it
    // valid because the two end points stay the same.
    explicit EndPointIndex(const std::vector<TQ_Segment2D>& segments)
    {
        std::vector<std::pair<UInt64, Int32>> entries;
        entries.reserve(segments.size() * 2);
        for (size_t i = 0; i < segments.size(); ++i) {
            const TQ_Segment2D& s = segments[i];
            // A point that is not finite meets nothing.
            if (std::isfinite(s.x0) && std::isfinite(s.y0))
                entries.push_back({Key(Cell(s.x0), Cell(s.y0)), Int32(i)});
            if (std::isfinite(s.x1) && std::isfinite(s.y1))
                entries.push_back({Key(Cell(s.x1), Cell(s.y1)), Int32(i)});
        }
        // Within a cell the later segments first.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            // CountLaterTouching relies on this descending order: at the first id that is too
            // small it can leave the cell.
            return a.first != b.first ? a.first < b.first : a.second > b.second;
        });
        ids.resize(entries.size());
        // A power of two, so that mask can replace a division, and at least twice the number of
        // entries, so that a probe always reaches an empty slot. 100 segments give up to 200
        // entries and 512 slots.
        size_t slots = 16;
        while (slots < entries.size() * 2) slots *= 2;
        table.assign(slots, Slot{0, 0, 0});
        mask = slots - 1;
        for (size_t i = 0; i < entries.size();) {
            size_t j = i;
            while (j < entries.size() && entries[j].first == entries[i].first) {
                ids[j] = entries[j].second;
                ++j;
            }
            size_t at = Mix(entries[i].first) & mask;
            while (table[at].end != 0) at = (at + 1) & mask;
            // j is past at least one entry and so never 0, which leaves an end of 0 free to mark
            // an empty slot.
            table[at] = Slot{entries[i].first, UInt32(i), UInt32(j)};
            i = j;
        }
    }

    // Calls visit(segment) for the segments with an end point in the cells
    // that a point within the tolerance of (x, y) can lie in, later
    // segments first within a cell; a segment may come twice. visit answers
    // false to stop, Skip to go on with the next cell.
    enum class Go { On, Stop, Skip };
    template <typename Visit>
    void Around(double x, double y, Visit visit) const
    {
        if (!std::isfinite(x) || !std::isfinite(y)) return;
        // Widened for the rounding of x +- tolerance.
        const double wx = ChainTolerance * 1.001 + std::fabs(x) * 1e-15;
        const double wy = ChainTolerance * 1.001 + std::fabs(y) * 1e-15;
        // The window is about 1.001e-4 wide and a cell 1.005e-4, so it touches at most two cells
        // along an axis. Around x = 0 these are cells -1 and 0.
        const Int64 x1 = Cell(x + wx), y0 = Cell(y - wy), y1 = Cell(y + wy);
        for (Int64 cx = Cell(x - wx); cx <= x1; ++cx)
            for (Int64 cy = y0; cy <= y1; ++cy) {
                const UInt64 key = Key(cx, cy);
                size_t at = Mix(key) & mask;
                while (table[at].end != 0 && table[at].key != key) at = (at + 1) & mask;
                // If the probe stopped at an empty slot, begin and end are both 0 and nothing is
                // visited.
                for (UInt32 k = table[at].begin; k < table[at].end; ++k) {
                    const Go go = visit(ids[k]);
                    if (go == Go::Stop) return;
                    if (go == Go::Skip) break;
                }
            }
    }

private:
    struct Slot {
        UInt64 key;
        UInt32 begin;
        UInt32 end;  // 0: empty
    };
    static constexpr double Size = ChainTolerance * 2.01;

    static Int64 Cell(double v)
    {
        const double c = std::floor(v / Size);
        // Clamping also keeps the conversion to Int64 defined. Far points then share a cell, which
        // costs time but no accuracy, as the callers compare coordinates.
        constexpr double Limit = 1e15;  // beyond, neighbouring doubles differ by more
        return c < -Limit ? Int64(-Limit) : c > Limit ? Int64(Limit) : Int64(c);
    }
    // Different cells may share a key; the callers test the points.
    static UInt64 Key(Int64 x, Int64 y) { return UInt64(x) * 0x9E3779B97F4A7C15ULL ^ UInt64(y); }
    // Folds the high bits into the low ones, because only the low bits select the slot.
    static UInt64 Mix(UInt64 k)
    {
        k ^= k >> 31;
        k *= 0xBF58476D1CE4E5B9ULL;
        return k ^ (k >> 29);
    }

    std::vector<Int32> ids;
    std::vector<Slot> table;
    size_t mask = 0;
};

bool Same(double x0, double y0, double x1, double y1)
{
    return Near(x0, y0, x1, y1, ChainTolerance);
}

bool Touches(const TQ_Segment2D& s, double x, double y)
{
    return Same(s.x0, s.y0, x, y) || Same(s.x1, s.y1, x, y);
}

// Within ChainSegments this is done only while the segment is out of the Unplaced list, whose
// record of breaks depends on the direction of its members.
void Reverse(TQ_Segment2D& s)
{
    std::swap(s.x0, s.x1);
    std::swap(s.y0, s.y1);
}

// The segments not yet placed, in list order, with the breaks between
// neighbours that do not join.
class Unplaced {
public:
    // Keeps a reference to segments, so reversals made by the caller are seen here. The list is
    // doubly linked through index arrays, with -1 for no neighbour, and all links are set before
    // Refresh looks for breaks.
    explicit Unplaced(std::vector<TQ_Segment2D>& segments)
        : s(segments),
          prev(segments.size(), -1),
          next(segments.size(), -1),
          key(segments.size()),
          inList(segments.size(), true),
          breakKey(segments.size(), NoBreak)
    {
        const Int32 n = Int32(segments.size());
        for (Int32 i = 0; i < n; ++i) {
            key[size_t(i)] = i;
            prev[size_t(i)] = i - 1;
            next[size_t(i)] = i + 1 < n ? i + 1 : -1;
        }
        head = n > 0 ? 0 : -1;
        for (Int32 i = 0; i < n; ++i) Refresh(i);
    }

    Int32 Head() const { return head; }
    bool In(Int32 id) const { return inList[size_t(id)]; }
    Int64 Key(Int32 id) const { return key[size_t(id)]; }

    // The id must be in the list. Its two neighbours now meet, so the break after the former one
    // is worked out anew.
    void Remove(Int32 id)
    {
        const Int32 p = prev[size_t(id)], nx = next[size_t(id)];
        if (p >= 0)
            next[size_t(p)] = nx;
        else
            head = nx;
        if (nx >= 0) prev[size_t(nx)] = p;
        inList[size_t(id)] = false;
        prev[size_t(id)] = next[size_t(id)] = -1;
        Forget(id);
        if (p >= 0) Refresh(p);
    }

    // The id must be out of the list. Keys count down from -1 here, while the first ones ran from
    // 0 up, so keys always rise along the list and comparing two of them tells which comes first.
    // Only id needs a Refresh, as the old head keeps its successor.
    void PushFront(Int32 id)
    {
        key[size_t(id)] = --frontKey;
        prev[size_t(id)] = -1;
        next[size_t(id)] = head;
        if (head >= 0) prev[size_t(head)] = id;
        head = id;
        inList[size_t(id)] = true;
        Refresh(id);
    }

    // Whether current, then the list up to and including id, runs head to
    // tail.
    bool ConnectedUpTo(const TQ_Segment2D& current, Int32 id)
    {
        if (head < 0) return false;
        const TQ_Segment2D& first = s[size_t(head)];
        if (!Same(current.x1, current.y1, first.x0, first.y0)) return false;
        // Entries of breaks that were mended since are dropped here.
        while (!breaks.empty() && breakKey[size_t(breaks.top().second)] != breaks.top().first)
            breaks.pop();
        // A break is filed under the segment before it, so one at id itself lies behind the
        // stretch asked about and does no harm. With the smallest break at key 3, the run holds up
        // to the segment with key 3 and fails for key 4.
        return breaks.empty() || key[size_t(id)] <= breaks.top().first;
    }

private:
    // Cannot be mistaken for a real key, as keys start at 0 and move down one step per push.
    static constexpr Int64 NoBreak = INT64_MIN;

    void Forget(Int32 id) { breakKey[size_t(id)] = NoBreak; }

    // Records whether id's end misses the start of its successor. Older queue entries for id are
    // not searched for; clearing or changing breakKey makes them stale, and ConnectedUpTo drops
    // them when they reach the top.
    void Refresh(Int32 id)
    {
        Forget(id);
        const Int32 nx = next[size_t(id)];
        if (nx < 0) return;
        const TQ_Segment2D& a = s[size_t(id)];
        const TQ_Segment2D& b = s[size_t(nx)];
        if (Same(a.x1, a.y1, b.x0, b.y0)) return;
        breakKey[size_t(id)] = key[size_t(id)];
        breaks.push({key[size_t(id)], id});
    }

    std::vector<TQ_Segment2D>& s;
    std::vector<Int32> prev;
    std::vector<Int32> next;
    std::vector<Int64> key;
    std::vector<bool> inList;
    std::vector<Int64> breakKey;
    // The neighbours that do not join, by key, smallest on top; an entry
    // counts while breakKey still holds its key.
    std::priority_queue<std::pair<Int64, Int32>, std::vector<std::pair<Int64, Int32>>,
                        std::greater<>>
        breaks;
    Int32 head = -1;
    Int64 frontKey = 0;
};

// The segments after `after` that touch (x, y), counted up to two.
Int32 CountLaterTouching(const EndPointIndex& index, const std::vector<TQ_Segment2D>& s,
                         Int32 after, double x, double y)
{
    using Go = EndPointIndex::Go;
    // Remembers ids because the index may deliver a segment twice, once for each end. Comparing
    // with the first is enough, as the search stops at the second.
    Int32 found[2] = {-1, -1};
    Int32 count = 0;
    index.Around(x, y, [&](Int32 j) {
        if (j <= after) return Go::Skip;  // the later ones come first
        if (j == found[0] || !Touches(s[size_t(j)], x, y)) return Go::On;
        found[count++] = j;
        return count < 2 ? Go::On : Go::Stop;
    });
    return count;
}

}  // namespace

// --- Converters ------------------------------------------------------------

void SegmentArc(const TQ_Arc& arc, const CurveDivision& division,
                std::vector<TQ_Segment2D>& candidates)
{
    const double sweep = arc.endAngle - arc.startAngle;
    if (!std::isfinite(sweep)) return;
    // Gives the steps the direction of the arc, so one with endAngle below startAngle is cut from
    // its start downwards.
    const double sign = arc.endAngle < arc.startAngle ? -1.0 : 1.0;
    if (division.divideByCount) {
        const Int32 n = division.segmentCount;
        if (n < 1 || n > MaxChords) return;
        const double step = sign * std::fabs(sweep) / n;
        API_Coord from = arc.PointAt(arc.startAngle);
        // Each angle is taken from the start and not from the last point, so rounding does not add
        // up. A quarter turn with n = 3 is cut at 30, 60 and 90 degrees.
        for (Int32 i = 1; i <= n; ++i) {
            const API_Coord to = arc.PointAt(arc.startAngle + i * step);
            AddChord(candidates, from, to);
            from = to;
        }
        return;
    }
    // A chord longer than the diameter is taken as the diameter; a length
    // of 0 or less cuts nothing.
    const double step = ChordStepAngle(division.segmentLength, arc.rx);
    if (!(step > 0) || std::fabs(sweep) / step > MaxChords) return;
    if (step >= std::fabs(sweep)) return;
    API_Coord from = arc.PointAt(arc.startAngle);
    // Full steps as long as they stay short of the end; the last chord takes the remainder and
    // ends exactly at endAngle. A sweep of 1.0 with step 0.3 is cut at 0.3, 0.6 and 0.9, giving
    // four chords.
    for (Int32 i = 1; i * step < std::fabs(sweep); ++i) {
        const API_Coord to = arc.PointAt(arc.startAngle + sign * i * step);
        AddChord(candidates, from, to);
        from = to;
    }
    AddChord(candidates, from, arc.PointAt(arc.endAngle));
}

bool PolylineToSegments(const API_Element& polyline, const CurveDivision& division,
                        std::vector<TQ_Segment2D>& candidates, TQ_List<API_Elem_Head>& sources)
{
    Memo m;
    if (HostGetElementMemo(polyline.header.guid, &m.memo, APIMemoMask_Polygon) != NoError)
        return false;
    const API_Polygon& poly = polyline.polyLine.poly;
    const Int32 coordCount = poly.coordCount;
    const Int32 contourCount = poly.contourCount;
    const Int32 arcCount = poly.arcCount;
    // The counts come from the element and the arrays from the memo, so they are compared before
    // any indexing. Coordinates and contour ends are read from entry 1, hence the one extra entry;
    // arcs are read from entry 0.
    if (coordCount < 0 || contourCount < 0 || arcCount < 0 ||
        Memo::Entries(m.memo.coords) < Int64(coordCount) + 1 ||
        Memo::Entries(m.memo.contourEnds) < (contourCount > 0 ? Int64(contourCount) + 1 : 0) ||
        Memo::Entries(m.memo.arcs) < arcCount)
        return false;
    if (!sources.Insert(polyline.header, -1)) return false;

    const API_Coord* c = *m.memo.coords;
    // The arc that begins at each coordinate (the first listed), from 1.
    std::vector<Int32> arcAt(size_t(coordCount) + 1, 0);
    // Runs backwards so that the first arc listed for a coordinate is written last and wins. A 0
    // left in arcAt means a straight edge.
    for (Int32 k = arcCount - 1; k >= 0; --k) {
        const Int32 begin = (*m.memo.arcs)[k].begIndex;
        if (begin >= 1 && begin <= coordCount) arcAt[size_t(begin)] = k + 1;
    }
    // A polyline without a contour list is one contour.
    std::vector<Int32> ends;
    for (Int32 k = 1; k <= contourCount; ++k) ends.push_back((*m.memo.contourEnds)[k]);
    if (ends.empty()) ends.push_back(coordCount);

    Int32 first = 1;
    for (Int32 end : ends) {
        end = std::min(end, coordCount);
        Int32 current = first;
        for (Int32 k = first + 1; k <= end; ++k) {
            // Skips an edge without length but moves on to its second point, so that an arc
            // beginning there is still found.
            if (Near(c[k].x, c[k].y, c[current].x, c[current].y, kCoincide)) {
                current = k;
                continue;
            }
            TQ_Arc arc = TQ_Arc::Zero();
            if (arcAt[size_t(current)] > 0)
                ArcFromChordAndAngle(arc, c[current], c[k],
                                     (*m.memo.arcs)[arcAt[size_t(current)] - 1].arcAngle);
            // The radius is still 0 when no arc begins at current, and the edge then becomes a
            // single chord.
            if (arc.rx > 0)
                SegmentArc(arc, division, candidates);
            else
                AddChord(candidates, c[current], c[k]);
            current = k;
        }
        // The next contour starts behind this one's end, so no chord joins the two. With ends 4
        // and 8, point 4 is not linked to point 5.
        first = end + 1;
        if (first > coordCount) break;
    }
    return true;
}

bool SplineToSegments(const API_Element& spline, const CurveDivision& division,
                      std::vector<TQ_Segment2D>& candidates, TQ_List<API_Elem_Head>& sources)
{
    Memo m;
    if (HostGetElementMemo(spline.header.guid, &m.memo, APIMemoMask_Polygon | APIMemoMask_Spline) !=
        NoError)
        return false;
    if (!sources.Insert(spline.header, -1)) return false;
    // The smaller of the two counts, so that neither array is read past its end. Fewer than two
    // nodes give no chord, yet the conversion goes on.
    const Int64 n = std::min(Memo::Entries(m.memo.coords), Memo::Entries(m.memo.bezierDirs));
    if (n < 2) return true;
    const API_Coord* nodes = *m.memo.coords;
    const bool closed = spline.spline.closed;
    const Geometry::BezierDetails details(Int32(n), nodes, *m.memo.bezierDirs, closed);
    // Stops just short of the last parameter: five nodes give 3.999 when open and 4.999 when
    // closed. The chord added after the loop covers the rest by going to the node itself.
    const double end = double(n) - (closed ? 0.001 : 1.001);
    const double length = Geometry::SplineLen(details, 0.0, end);
    const double step =
        division.divideByCount ? length / division.segmentCount : division.segmentLength;
    GS::Array<double> parameters;
    // A spline that cannot be divided adds no chords but does not end the whole conversion, unlike
    // a failed memo.
    if (Geometry::DivSplinePart(details, 0.0, end, step, parameters) != NoError) return true;

    API_Coord from = nodes[0];
    for (double t : parameters) {
        const API_Coord to = Geometry::GetSplineVal(details, t);
        AddChord(candidates, from, to);
        from = to;
    }
    AddChord(candidates, from, closed ? nodes[0] : nodes[n - 1]);
    return true;
}

void AppendUncrossedSegments(const std::vector<TQ_Segment2D>& candidates,
                             TQ_List<TQ_Segment2D>& segments)
{
    if (candidates.empty()) return;
    // Built from both lists before anything is added, since the grid's bounds are fixed from then
    // on.
    CrossingGrid grid(segments, candidates);
    std::vector<TQ_Segment2D> kept;
    kept.reserve(size_t(segments.Count()) + candidates.size());
    for (Int32 i = 0; i < segments.Count(); ++i) {
        kept.push_back(segments[i]);
        // Segments already in the list are taken over untested, even where they cross each other.
        grid.Add(segments[i], i);
    }
    const size_t existing = kept.size();
    for (const TQ_Segment2D& s : candidates) {
        // Tested against the candidates accepted so far as well, so of two that cross the earlier
        // one stays. A refused candidate is not filed and cannot block a later one.
        if (grid.Crosses(s, kept)) continue;
        grid.Add(s, Int32(kept.size()));
        kept.push_back(s);
    }
    AppendList(segments, kept, existing);
}

Int32 ConvertSelectionToPolylines(bool onlyEditable, bool leave3D, CurveDivision& division,
                                  CurveDivisionQuestion ask, TQ_List<TQ_Segment2D>& segments,
                                  TQ_List<API_Elem_Head>& sources)
{
    TQ_List<API_Element> lines, arcs, circles, polylines, splines;
    if (!CollectSelectedElements(lines, true, API_LineID, onlyEditable, leave3D, -1) ||
        !CollectSelectedElements(arcs, true, API_ArcID, onlyEditable, leave3D, -1) ||
        !CollectSelectedElements(circles, true, API_CircleID, onlyEditable, leave3D, -1) ||
        !CollectSelectedElements(polylines, true, API_PolyLineID, onlyEditable, leave3D, -1) ||
        !CollectSelectedElements(splines, true, API_SplineID, onlyEditable, leave3D, -1))
        return 0;
    // An empty selection counts as success, as does a declined question below; 0 is returned only
    // for failures.
    if (lines.Count() + arcs.Count() + circles.Count() + polylines.Count() + splines.Count() == 0)
        return 1;

    // Elliptic arcs and circles are left out.
    std::vector<API_Element> round;
    for (const TQ_List<API_Element>* list : {&arcs, &circles})
        for (Int32 i = 0; i < list->Count(); ++i)
            if (std::fabs((*list)[i].arc.axisRatio - 1.0) <= CircleRatio)
                round.push_back((*list)[i]);

    bool curved = !round.empty() || splines.Count() > 0;
    for (Int32 i = 0; i < polylines.Count(); ++i)
        if (polylines[i].polyLine.poly.arcCount > 0) curved = true;
    // Asked once for all curves, and only when there are any. With no callback, division is used
    // as it was passed in.
    if (curved && ask != nullptr && !ask(division)) return 1;

    // Candidates are gathered first and tested in their order at the end:
    // the same segments are kept as when each is tested on arrival.
    std::vector<TQ_Segment2D> candidates;
    // Every exit from here on goes through this, so the chords gathered before a failure still
    // reach segments.
    auto finish = [&](Int32 result) {
        AppendUncrossedSegments(candidates, segments);
        return result;
    };
    for (Int32 i = 0; i < lines.Count(); ++i) {
        const API_LineType& line = lines[i].line;
        if (!sources.Insert(line.head, -1)) return finish(0);
        AddChord(candidates, line.begin, line.end);
    }
    for (const API_Element& element : round) {
        const API_ArcType& a = element.arc;
        if (!sources.Insert(a.head, -1)) return finish(0);
        // A full circle is cut from angle 0 to a whole turn whatever angles it carries; the test
        // for meeting ends below must not drop it.
        const bool whole = a.head.type == API_CircleID || a.wholeCircle;
        // An arc whose ends meet has no sweep to cut.
        if (!whole && std::fabs(a.endAngle - a.begAngle) < 1e-5) continue;
        const TQ_Arc arc{a.origin.x,
                         a.origin.y,
                         whole ? 0.0 : a.begAngle,
                         whole ? Turn : a.endAngle,
                         a.radius,
                         a.radius,
                         1.0,
                         0.0};
        SegmentArc(arc, division, candidates);
    }
    for (Int32 i = 0; i < polylines.Count(); ++i)
        if (!PolylineToSegments(polylines[i], division, candidates, sources)) return finish(0);
    for (Int32 i = 0; i < splines.Count(); ++i)
        if (!SplineToSegments(splines[i], division, candidates, sources)) return finish(0);
    return finish(1);
}

// --- Chaining ----------------------------------------------------------------

void ChainSegments(TQ_List<TQ_Segment2D>& list)
{
    const Int32 n = list.Count();
    if (n < 2) return;
    std::vector<TQ_Segment2D> s(static_cast<size_t>(n));
    for (Int32 i = 0; i < n; ++i) s[size_t(i)] = list[i];

    // Segments with two or more later segments at one end go to the front.
    std::vector<bool> branch(size_t(n), false);
    {
        const EndPointIndex index(s);
        for (Int32 i = 0; i + 1 < n; ++i) {
            const TQ_Segment2D& seg = s[size_t(i)];
            // Only later segments count, so at a joint of three the first one listed is the
            // branch, and the second sees just one more behind it.
            branch[size_t(i)] = CountLaterTouching(index, s, i, seg.x0, seg.y0) >= 2 ||
                                CountLaterTouching(index, s, i, seg.x1, seg.y1) >= 2;
        }
    }
    std::vector<TQ_Segment2D> out;
    out.reserve(size_t(n));
    std::vector<TQ_Segment2D> rest;
    // Branches go straight to the output in list order and take no part in the chaining.
    for (Int32 i = 0; i < n; ++i) (branch[size_t(i)] ? out : rest).push_back(s[size_t(i)]);

    if (rest.size() >= 2) {
        const EndPointIndex ends(rest);
        Unplaced list(rest);
        std::vector<Int32> candidates;
        // Holds the pass that last gathered a segment, so one found at both ends or twice in a
        // cell becomes a candidate once.
        std::vector<UInt32> mark(rest.size(), 0);
        UInt32 pass = 0;
        // The current segment is always kept out of the list; it is either put back in front when
        // another takes its place or written to out.
        Int32 current = list.Head();
        list.Remove(current);
        while (current >= 0) {
            bool restart = true;
            while (restart) {
                restart = false;
                const TQ_Segment2D me = rest[size_t(current)];
                // Only a segment with an end at one of mine can match.
                candidates.clear();
                ++pass;
                auto gather = [&](Int32 j) {
                    if (mark[size_t(j)] != pass && list.In(j)) {
                        mark[size_t(j)] = pass;
                        candidates.push_back(j);
                    }
                    return EndPointIndex::Go::On;
                };
                ends.Around(me.x0, me.y0, gather);
                ends.Around(me.x1, me.y1, gather);
                // The index delivers by cell, but the outcome depends on which match is met first,
                // so list order is restored. The order stays fixed during the scan even though
                // moved segments get new keys.
                std::sort(candidates.begin(), candidates.end(),
                          [&](Int32 a, Int32 b) { return list.Key(a) < list.Key(b); });
                for (Int32 j : candidates) {
                    TQ_Segment2D& o = rest[size_t(j)];
                    // Both end at the same point: o is turned round and put in front, so that it
                    // follows me.
                    if (Same(o.x1, o.y1, me.x1, me.y1)) {
                        list.Remove(j);
                        Reverse(o);
                        list.PushFront(j);
                    } else if (Same(o.x0, o.y0, me.x0, me.y0)) {
                        // Both start at the same point: o is turned round to lead into me, which
                        // goes back to the front as its successor. From (1,0)-(2,0) and
                        // (1,0)-(0,0) comes (0,0)-(1,0), then (1,0)-(2,0).
                        list.Remove(j);
                        Reverse(o);
                        list.PushFront(current);
                        current = j;
                        restart = true;
                        break;
                    } else if (Same(o.x1, o.y1, me.x0, me.y0) && !list.ConnectedUpTo(me, j)) {
                        // This o leads into me and becomes the new start of the chain. The
                        // ConnectedUpTo test stops this on a closed loop: for a square already in
                        // order, the fourth side ends where the first starts, and stepping back
                        // would go round without end.
                        list.Remove(j);
                        list.PushFront(current);
                        current = j;
                        restart = true;
                        break;
                    } else if (j != list.Head() && Same(o.x0, o.y0, me.x1, me.y1)) {
                        // This o already follows on in the right direction and only has to move
                        // up; at the head it is in place.
                        list.Remove(j);
                        list.PushFront(j);
                    }
                }
            }
            // Nothing more leads into current, so its place is final. The head, where any
            // successor was put, is next.
            out.push_back(rest[size_t(current)]);
            current = list.Head();
            if (current >= 0) list.Remove(current);
        }
    } else {
        out.insert(out.end(), rest.begin(), rest.end());
    }
    // The count is unchanged, as each segment went to out exactly once, so the list is overwritten
    // in place.
    for (Int32 i = 0; i < n; ++i) list[i] = out[size_t(i)];
}
