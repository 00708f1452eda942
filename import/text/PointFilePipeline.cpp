#include "import/text/PointFilePipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "APIElements.h"
#include "APIErrors.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "foundation/CoordinateBound.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "import/ImportReport.h"
#include "import/PointsThereAlready.h"
#include "import/text/TextPointParse.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "params/ProjectOffset.h"
#include "terrain/ElementAccess.h"

namespace {

// Of the general texts.
constexpr Int32 kPointCreationCancelled = 294;
constexpr Int32 kPointReadingCancelled = 295;
constexpr Int32 kPointsNotCreated = 300;

}  // namespace

namespace {

constexpr UInt16 kTextPoints = 51;
constexpr UInt16 kTextReading = 166;
constexpr UInt16 kTextCreation = 168;
// Points made between two asks whether the user cancelled the creation.
constexpr Int32 kCancelEvery = 256;
constexpr UInt16 kTextConverting = 224;
constexpr UInt16 kTextFilter = 228;
constexpr UInt16 kUndoExternalCommand = 2;

TQ_String GeneralText(UInt16 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), entry);
}

// "<text> <count> Points"
TQ_String CountedText(UInt16 entry, Int32 count)
{
    TQ_String text = ConcatStringAnsi(GeneralText(entry), " ");
    text = ConcatStrings(text, FormatLong(count));
    text = ConcatStringAnsi(text, " ");
    return ConcatStrings(text, GeneralText(kTextPoints));
}

// Line ends in [p, end) of a text that goes on to textEnd: LF, CR LF and a
// lone CR each end one line. Counted 16 bytes at a time, so the pass over a
// large file costs little beside its parsing.
size_t CountLineEnds(const char* p, const char* end, const char* textEnd)
{
    using Block = unsigned char __attribute__((vector_size(16)));
    const Block lfs = Block{} + '\n';
    const Block crs = Block{} + '\r';
    const Block ones = Block{} + 1;
    size_t lf = 0;
    size_t cr = 0;
    size_t pairs = 0;
    // Each lane counts at most 255 blocks before it is added up.
    while (end - p > 16) {
        Block lfCount{};
        Block crCount{};
        Block pairCount{};
        const size_t blocks = std::min<size_t>(size_t(end - p - 1) / 16, 255);
        for (const char* stop = p + blocks * 16; p < stop; p += 16) {
            Block block;
            Block next;
            std::memcpy(&block, p, sizeof block);
            std::memcpy(&next, p + 1, sizeof next);
            const Block isCr = (Block)(block == crs) & ones;
            lfCount += (Block)(block == lfs) & ones;
            crCount += isCr;
            pairCount += isCr & ((Block)(next == lfs) & ones);
        }
        for (int lane = 0; lane < 16; ++lane) {
            lf += lfCount[lane];
            cr += crCount[lane];
            pairs += pairCount[lane];
        }
    }
    for (; p < end; ++p) {
        if (*p == '\n') ++lf;
        if (*p == '\r') {
            ++cr;
            if (p + 1 < textEnd && p[1] == '\n') ++pairs;
        }
    }
    return lf + cr - pairs;
}

// The lines of bytes that hold the given line ends, the first dropped with
// skipFirstRow.
PointFileLines LinesOf(const char* bytes, size_t size, size_t ends, bool skipFirstRow)
{
    PointFileLines lines;
    if (bytes == nullptr) size = 0;
    const char* const textEnd = bytes + size;
    const bool open = size > 0 && textEnd[-1] != '\n' && textEnd[-1] != '\r';
    size_t count = ends + (open ? 1 : 0);
    lines.begin = bytes;
    lines.size = size;
    if (skipFirstRow && count > 0) {
        LineCursor cursor(bytes, size);
        FieldSpan first;
        cursor.Next(first);
        lines.begin = cursor.Position();
        lines.size = size_t(textEnd - lines.begin);
        --count;
    }
    lines.count = Int32(std::min<size_t>(count, INT32_MAX));
    return lines;
}

// The filter's order: by x, and by code where the x coincide.
template <class CodeLess>
bool LessByXThenCode(double ax, double bx, CodeLess codeLess)
{
    if (ax < bx) return true;
    if (std::fabs(ax - bx) < kCoincide) return codeLess();
    return false;
}

// A point as the filter's sort sees it: its place, the rank of its code
// among the codes in TQ_String::Less order (equal codes share one), and where
// it stands in the list sorted. Keys side by side spare the sort and the scan
// a read of the point's record at every step.
struct PointKey {
    double x;
    double y;
    UInt32 code;
    Int32 at;
};

// ComparePointsByX on keys.
inline bool KeyLess(const PointKey& a, const PointKey& b)
{
    return LessByXThenCode(a.x, b.x, [&] { return a.code < b.code; });
}

// The points a scan works on, in sorted order: records, or cells of a grid.
struct RecordPoints {
    const PointKey* keys;
    double X(Int32 k) const { return keys[k].x; }
    double Y(Int32 k) const { return keys[k].y; }
};

struct GridCellPoints {
    const GridPoints* grid;
    const Int32* cells;
    double X(Int32 k) const { return grid->X(cells[k]); }
    double Y(Int32 k) const { return grid->Y(cells[k]); }
};

// The near-point scan over points in sorted order: for each point not yet
// dropped, later points not yet dropped are dropped while they lie within d
// in x and y, and the scan for the point ends at the first later point left
// standing that lies more than d further in x. The plain scan is quadratic
// when many points share a column, so a scan that goes on past a few points
// finds its end with a max-tree over x and the near points in a grid of 2d
// cells; it drops exactly what the plain scan drops. The tree and the cells
// cover a window of the sorted points from the scanning one on, made anew
// where a scan reaches past it, so they take room for the scans' reach
// rather than for all points.
template <typename Points>
class NearPointScan {
public:
    NearPointScan(const Points& sorted, Int32 count, double d)
        : p(sorted), m(count), d(d), dropped(size_t(count), 0)
    {
    }

    // True when a point was dropped; Dropped() tells which.
    bool Run()
    {
        // A negative or undefined distance holds no point near another.
        if (!(d > 0.0) || m < 2) return false;
        bool any = false;
        for (Int32 i = 0; i < m; ++i) {
            if (dropped[size_t(i)] != 0 || !IsFinite(i)) continue;
            // Mostly the scan ends a few points on: those are tried in
            // order, with no lookup, and the cells and the tree are made
            // only once a scan goes further.
            const Int32 last = m - i > kNearby ? i + kNearby : m;
            const Int32 stop = ScanNearby(i, last, any);
            if (stop >= 0) continue;
            const Int32 end = ScanEnd(i, last);
            const CellKey home = KeyOf(i);
            // The three columns around the point's, each a run of cells
            // ordered by y.
            auto column = std::lower_bound(columns.begin(), columns.end() - 1, home.x - 1,
                                           [](const Column& c, Int64 x) { return c.x < x; });
            for (; column != columns.end() - 1 && column->x <= home.x + 1; ++column) {
                Cell* const cellsEnd = cells.data() + column[1].first;
                for (Cell* cell = FirstCellFrom(cells.data() + column->first, cellsEnd, home.y - 1);
                     cell != cellsEnd && cell->key.y <= home.y + 1; ++cell)
                    any |= DropNear(i, end, *cell);
            }
        }
        return any;
    }

    bool Dropped(Int32 k) const { return dropped[size_t(k)] != 0; }

private:
    struct CellKey {
        Int64 x;
        Int64 y;
        bool operator==(const CellKey& other) const { return x == other.x && y == other.y; }
        bool operator<(const CellKey& other) const
        {
            return x != other.x ? x < other.x : y < other.y;
        }
    };
    // A cell's points not yet dropped: members[begin, begin + count).
    struct Cell {
        CellKey key;
        Int32 begin;
        Int32 count;
    };
    // Where a column's cells begin; the last entry closes the last column.
    struct Column {
        Int64 x;
        Int32 first;
    };

    // Cells are 2d wide, and never so narrow that a coordinate the readers
    // take has a number beyond 2^46; two points within d then lie in the
    // same or neighbouring cells. The index is bounded where the quotient
    // still resolves a quarter cell, so the bound keeps that property; only
    // coordinates no reader takes share the outermost cells.
    Int64 CellOf(double value) const
    {
        constexpr double kBound = 1125899906842624.0;  // 2^50
        const double width = std::max(2.0 * d, kLargestSurveyCoordinate * 0x1p-46);
        double q = std::floor(value / width);
        if (!(q > -kBound)) q = -kBound;
        if (!(q < kBound)) q = kBound;
        return Int64(q);
    }
    CellKey KeyOf(Int32 k) const { return {CellOf(p.X(k)), CellOf(p.Y(k))}; }

    // std::lower_bound on a column's cells by y, without branches on the
    // comparisons: the y looked for are in no order, so a branch there is a
    // guess that fails half the time.
    static Cell* FirstCellFrom(Cell* first, Cell* end, Int64 y)
    {
        size_t count = size_t(end - first);
        if (count == 0) return first;
        while (count > 1) {
            const size_t half = count / 2;
            first = first[half].key.y < y ? first + half : first;
            count -= half;
        }
        return first + (first->key.y < y ? 1 : 0);
    }
    bool IsFinite(Int32 k) const { return std::isfinite(p.X(k)) && std::isfinite(p.Y(k)); }

    // Where point i's scan ends, its window made first to hold every point
    // from i on up to that end. A window is made at least kWindow points
    // long and twice the last scan's reach, so scans that reach far do not
    // make one window after another; one that falls short from i on is
    // made twice as long.
    Int32 ScanEnd(Int32 i, Int32 last)
    {
        Int64 length = std::max<Int64>(kWindow, 2 * Int64(reach));
        for (;;) {
            if (windowBegin <= i + 1 && last <= windowEnd) {
                Int32 end = FirstBeyond(i, last);
                if (end < 0 && windowEnd == m) end = m;
                if (end >= 0) {
                    reach = end - i;
                    return end;
                }
                if (windowBegin == i + 1) length = 2 * Int64(windowEnd - windowBegin);
            }
            windowBegin = i + 1;
            windowEnd = Int32(std::min<Int64>(m, windowBegin + length));
            // The cells first: their sort's keys are gone before the tree
            // comes.
            BuildCells();
            BuildTree();
        }
    }

    // The window's cells in key order, their points side by side: one sort
    // instead of a hash table of small lists. Points dropped are left out.
    void BuildCells()
    {
        cells.clear();
        columns.clear();
        std::vector<std::pair<CellKey, Int32>> keyed;
        keyed.reserve(size_t(windowEnd - windowBegin));
        for (Int32 k = windowBegin; k < windowEnd; ++k)
            if (dropped[size_t(k)] == 0 && IsFinite(k)) keyed.push_back({KeyOf(k), k});
        std::sort(keyed.begin(), keyed.end());
        // The cells at their count, not grown: with points spread out there
        // are nearly as many cells as points.
        size_t cellCount = 0;
        for (size_t at = 0; at < keyed.size(); ++at)
            if (at == 0 || !(keyed[at - 1].first == keyed[at].first)) ++cellCount;
        cells.reserve(cellCount);
        members.resize(keyed.size());
        for (size_t at = 0; at < keyed.size(); ++at) {
            members[at] = keyed[at].second;
            if (cells.empty() || !(cells.back().key == keyed[at].first))
                cells.push_back({keyed[at].first, Int32(at), 0});
            ++cells.back().count;
        }
        // The columns, so that a lookup searches a small table and then one
        // column rather than every cell.
        size_t columnCount = 0;
        for (size_t at = 0; at < cells.size(); ++at)
            if (at == 0 || cells[at - 1].key.x != cells[at].key.x) ++columnCount;
        columns.reserve(columnCount + 1);
        for (size_t at = 0; at < cells.size(); ++at)
            if (at == 0 || cells[at - 1].key.x != cells[at].key.x)
                columns.push_back({cells[at].key.x, Int32(at)});
        columns.push_back({0, Int32(cells.size())});
    }

    // The max-tree over the x of the window's points left standing, leaf 0
    // its first; a dropped point or an undefined x never ends a scan.
    void BuildTree()
    {
        const Int32 count = windowEnd - windowBegin;
        leaves = 1;
        while (leaves < count) leaves *= 2;
        tree.assign(size_t(2 * leaves), -std::numeric_limits<double>::infinity());
        for (Int32 k = windowBegin; k < windowEnd; ++k)
            if (dropped[size_t(k)] == 0 && !std::isnan(p.X(k)))
                tree[size_t(leaves + k - windowBegin)] = p.X(k);
        for (Int32 node = leaves - 1; node >= 1; --node)
            tree[size_t(node)] = std::max(tree[size_t(2 * node)], tree[size_t(2 * node + 1)]);
    }

    void Remove(Int32 k)
    {
        Int32 node = leaves + k;
        tree[size_t(node)] = -std::numeric_limits<double>::infinity();
        for (node /= 2; node >= 1; node /= 2)
            tree[size_t(node)] = std::max(tree[size_t(2 * node)], tree[size_t(2 * node + 1)]);
    }

    // The plain scan of point i over the points before last: drops the
    // points left standing within d, and gives the first one left standing
    // whose x lies more than d beyond point i's, or m when the scan reached
    // the end; -1 when the scan goes on past last. The test is the plain
    // scan's own expression.
    Int32 ScanNearby(Int32 i, Int32 last, bool& any)
    {
        const double xi = p.X(i);
        const double yi = p.Y(i);
        for (Int32 j = i + 1; j < last; ++j) {
            if (dropped[size_t(j)] != 0) continue;
            const double xj = p.X(j);
            if (xj - xi > d) return j;
            if (std::fabs(xi - xj) <= d && std::fabs(yi - p.Y(j)) <= d) {
                Drop(j);
                any = true;
            }
        }
        return last == m ? m : -1;
    }

    // The first point of the window from last on left standing whose x
    // lies more than d beyond point i's, or -1 when the window holds none;
    // the window holds last - 1. The test grows with x, so a subtree whose
    // largest x fails it holds no such point.
    Int32 FirstBeyond(Int32 i, Int32 last) const
    {
        const double xi = p.X(i);
        auto beyond = [&](double x) { return x - xi > d; };
        // Walk up from the leaf before last, looking at right siblings.
        Int32 node = leaves + last - 1 - windowBegin;
        while (node > 1) {
            if ((node & 1) == 0 && beyond(tree[size_t(node + 1)])) {
                node = node + 1;
                while (node < leaves)
                    node = beyond(tree[size_t(2 * node)]) ? 2 * node : 2 * node + 1;
                return windowBegin + node - leaves;
            }
            node /= 2;
        }
        return -1;
    }

    void Drop(Int32 j)
    {
        dropped[size_t(j)] = 1;
        if (j >= windowBegin && j < windowEnd) Remove(j - windowBegin);
    }

    bool DropNear(Int32 i, Int32 stop, Cell& cell)
    {
        bool any = false;
        const double centreX = p.X(i);
        const double centreY = p.Y(i);
        Int32* const list = members.data() + cell.begin;
        for (Int32 at = 0; at < cell.count;) {
            const Int32 j = list[at];
            if (dropped[size_t(j)] != 0) {
                list[at] = list[--cell.count];
                continue;
            }
            if (j > i && j < stop && std::fabs(centreX - p.X(j)) <= d &&
                std::fabs(centreY - p.Y(j)) <= d) {
                Drop(j);
                any = true;
                list[at] = list[--cell.count];
                continue;
            }
            ++at;
        }
        return any;
    }

    // Points a scan tries in order before it looks the rest up.
    static constexpr Int32 kNearby = 64;
    // The fewest points a window holds.
    static constexpr Int32 kWindow = 1 << 17;

    Points p;
    Int32 m;
    double d;
    std::vector<char> dropped;
    // The points the cells and the tree hold: none before a scan needs them.
    Int32 windowBegin = 0;
    Int32 windowEnd = 0;
    Int32 reach = 0;  // from the last point scanned with them to its scan's end
    Int32 leaves = 1;
    std::vector<double> tree;
    std::vector<Cell> cells;
    std::vector<Column> columns;
    std::vector<Int32> members;
};

// The keys of the points in the order the filter's sort leaves them: the
// steps of QuickSortRecords on the same comparisons as ComparePointsByX, so
// the same order as sorting the records.
void SortByX(const std::vector<TextFilePoint*>& points, std::vector<PointKey>& keys)
{
    keys.resize(points.size());
    bool coded = false;
    for (size_t k = 0; k < points.size(); ++k) {
        keys[k] = {points[k]->x, points[k]->y, 0, Int32(k)};
        coded = coded || !points[k]->code.IsNull();
    }
    if (coded) {
        std::vector<Int32> byCode(points.size());
        for (size_t k = 0; k < byCode.size(); ++k) byCode[k] = Int32(k);
        auto code = [&](Int32 k) -> const TQ_String& { return points[size_t(k)]->code; };
        std::sort(byCode.begin(), byCode.end(),
                  [&](Int32 a, Int32 b) { return TQ_String::Less(code(a), code(b)); });
        UInt32 rank = 0;
        for (size_t k = 0; k < byCode.size(); ++k) {
            if (k > 0 && TQ_String::Less(code(byCode[k - 1]), code(byCode[k]))) ++rank;
            keys[size_t(byCode[k])].code = rank;
        }
    }
    if (keys.size() < 2) return;
    struct Ops {
        PointKey* keys;
        PointKey pivot;
        void SetPivot(Int32 k) { pivot = keys[k - 1]; }
        bool BeforePivot(Int32 i) const { return KeyLess(keys[i - 1], pivot); }
        bool AfterPivot(Int32 j) const { return KeyLess(pivot, keys[j - 1]); }
        void Exchange(Int32 i, Int32 j) { std::swap(keys[i - 1], keys[j - 1]); }
    } ops{keys.data(), {}};
    QuickSortSteps(1, Int32(keys.size()), ops);
}

using RecordScan = NearPointScan<RecordPoints>;
using GridScan = NearPointScan<GridCellPoints>;

// A grid's cells in the order the filter's sort leaves them: the same steps
// on the same comparisons as SortByX, so the same order.
bool LessCellByX(const void* a, const void* b, void* grid)
{
    const GridPoints& g = *static_cast<const GridPoints*>(grid);
    return g.X(*static_cast<const Int32*>(a)) < g.X(*static_cast<const Int32*>(b));
}

void SortCellsByX(const GridPoints& grid, Int32* cells, size_t count)
{
    if (count < 2) return;
    Int32 swap = 0;
    SortContext context{&swap, LessCellByX, cells, Int32(sizeof(Int32))};
    QuickSortRecords(1, Int32(count), context, const_cast<GridPoints*>(&grid));
}

// Keeps the cells the scan left standing, in order.
void KeepSurvivors(std::vector<Int32>& cells, const GridScan& scan, size_t from = 0)
{
    size_t at = from;
    for (size_t k = from; k < cells.size(); ++k)
        if (!scan.Dropped(Int32(k - from))) cells[at++] = cells[k];
    cells.resize(at);
}

// Appends the points not dropped in the keys' order, taking their texts:
// the points come from a list that is dropped next. False without memory.
bool AppendSurvivors(TQ_List<TextFilePoint>& target, const std::vector<TextFilePoint*>& points,
                     const std::vector<PointKey>* keys, const RecordScan* scan)
{
    Int32 survivors = 0;
    for (size_t k = 0; k < points.size(); ++k)
        if (scan == nullptr || !scan->Dropped(Int32(k))) ++survivors;
    Int32 at = target.Count();
    if (!target.Resize(at + survivors, true)) return false;
    // In sorted order the points lie anywhere in their lists: each one and
    // the pointer to it are fetched a little ahead of their turn.
    constexpr size_t kPointAhead = 8;
    constexpr size_t kPointerAhead = 16;
    for (size_t k = 0; k < points.size(); ++k) {
        if (keys != nullptr && k + kPointerAhead < points.size()) {
            __builtin_prefetch(&points[size_t((*keys)[k + kPointerAhead].at)]);
            __builtin_prefetch(points[size_t((*keys)[k + kPointAhead].at)]);
        }
        if (scan != nullptr && scan->Dropped(Int32(k))) continue;
        TextFilePoint& copy = target[at++];
        TextFilePoint& source = *points[keys != nullptr ? size_t((*keys)[k].at) : k];
        copy.x = source.x;
        copy.y = source.y;
        copy.z = source.z;
        copy.code = std::move(source.code);
        copy.comment = std::move(source.comment);
    }
    return true;
}

void RecomputeBox(PointFileReader& reader)
{
    reader.xMin = reader.yMin = kEmptyBoxMin;
    reader.xMax = reader.yMax = kEmptyBoxMax;
    for (Int32 k = 0; k < reader.points.Count(); ++k) {
        const TextFilePoint& point = reader.points[k];
        reader.xMin = std::min(reader.xMin, point.x);
        reader.yMin = std::min(reader.yMin, point.y);
        reader.xMax = std::max(reader.xMax, point.x);
        reader.yMax = std::max(reader.yMax, point.y);
    }
}

// The keep-flagged entries of a bucket, in order.
void KeptEntries(TextFilePtsCls& bucket, std::vector<TextFilePoint*>& entries)
{
    entries.clear();
    const Int32 count = std::min(bucket.points.Count(), bucket.keep.Count());
    for (Int32 k = 0; k < count; ++k)
        if (bucket.keep[k]) entries.push_back(&bucket.points[k]);
}

// The points sorted by x, and which of them lie near one kept before.
RecordScan ScanByX(std::vector<TextFilePoint*>& points, std::vector<PointKey>& keys, double d,
                   bool& anyDropped)
{
    SortByX(points, keys);
    RecordScan scan(RecordPoints{keys.data()}, Int32(keys.size()), d);
    anyDropped |= scan.Run();
    return scan;
}

void FilterNearPoints(PointFileReader& reader)
{
    const Int32 bucketCount = reader.buckets.Count();
    const Int32 steps = bucketCount + (bucketCount > 1 ? 1 : 0);
    StartReadingPhase(reader, kTextFilter, steps);
    const double d = reader.filterDistance;
    const bool filtering = !(std::fabs(d) < kCoincide);
    bool anyDropped = false;

    Int64 total = reader.points.Count();
    for (Int32 q = 0; q < bucketCount; ++q) total += reader.buckets[q].points.Count();
    std::vector<TextFilePoint*> sorted;
    std::vector<PointKey> keys;
    if (filtering && bucketCount > 1) {
        // A bucket's survivors stay where they were read until the pass over
        // all points takes them, in the order the list of them would have:
        // the points are made once, not once for the buckets and again for
        // the whole.
        std::vector<TextFilePoint*> all;
        all.reserve(size_t(std::min<Int64>(total, INT32_MAX)));
        for (Int32 k = 0; k < reader.points.Count(); ++k) all.push_back(&reader.points[k]);
        for (Int32 q = 0; q < bucketCount; ++q) {
            KeptEntries(reader.buckets[q], sorted);
            const RecordScan scan = ScanByX(sorted, keys, d, anyDropped);
            for (size_t k = 0; k < keys.size(); ++k)
                if (!scan.Dropped(Int32(k))) all.push_back(sorted[size_t(keys[k].at)]);
            SetReadingProgress(reader, q + 1);
            if (StopRequested(reader)) break;
        }
        if (!reader.stoppedByUser) {
            std::vector<TextFilePoint*>().swap(sorted);
            const RecordScan scan = ScanByX(all, keys, d, anyDropped);
            TQ_List<TextFilePoint> merged;
            if (!AppendSurvivors(merged, all, &keys, &scan)) merged.Clear();
            // Swapped, not assigned: the list has no move assignment, and a
            // copy would take the points' room once more.
            reader.points.Swap(merged);
            SetReadingProgress(reader, steps);
        }
    } else {
        // The points at most once in memory: room for all at once, and each
        // bucket released once its points are taken.
        if (total <= INT32_MAX) reader.points.Reserve(Int32(total));
        for (Int32 q = 0; q < bucketCount; ++q) {
            TextFilePtsCls& bucket = reader.buckets[q];
            KeptEntries(bucket, sorted);
            if (filtering) {
                const RecordScan scan = ScanByX(sorted, keys, d, anyDropped);
                if (!AppendSurvivors(reader.points, sorted, &keys, &scan)) reader.points.Clear();
                SetReadingProgress(reader, q + 1);
            } else if (!AppendSurvivors(reader.points, sorted, nullptr, nullptr)) {
                reader.points.Clear();
            }
            bucket.points.Clear();
            bucket.keep.Clear();
            if (StopRequested(reader)) break;
        }
    }
    reader.buckets.Clear();
    if (reader.stoppedByUser) {
        reader.points.Clear();
        return;
    }
    reader.pointsKept = reader.points.Count();
    if (anyDropped) RecomputeBox(reader);
}

// The heights of the cells a pass kept, by cell number: a bit per cell and
// the heights of the cells kept in cell order, so the grid's own heights can
// go before the last scan.
class KeptHeights {
public:
    void Take(std::vector<double>& all, const std::vector<Int32>& cells)
    {
        bits.assign((all.size() + 63) / 64, 0);
        for (const Int32 cell : cells) bits[size_t(cell) >> 6] |= UInt64(1) << (cell & 63);
        before.resize(bits.size());
        Int32 count = 0;
        for (size_t word = 0; word < bits.size(); ++word) {
            before[word] = count;
            count += Int32(__builtin_popcountll(bits[word]));
        }
        heights.resize(size_t(count));
        size_t at = 0;
        for (size_t word = 0; word < bits.size(); ++word)
            for (UInt64 left = bits[word]; left != 0; left &= left - 1)
                heights[at++] = all[word * 64 + size_t(__builtin_ctzll(left))];
        std::vector<double>().swap(all);
    }

    double At(Int32 cell) const
    {
        const size_t word = size_t(cell) >> 6;
        const UInt64 lower = bits[word] & ((UInt64(1) << (cell & 63)) - 1);
        return heights[size_t(before[word]) + size_t(__builtin_popcountll(lower))];
    }

private:
    std::vector<UInt64> bits;
    std::vector<Int32> before;
    std::vector<double> heights;
};

// FilterNearPoints on a grid's cells: the cells of each bucket of source
// rows in the order read, sorted and scanned, then, with more than one
// bucket, all survivors once more; only the points kept become records.
void FilterNearGrid(PointFileReader& reader, GridPoints& grid)
{
    const Int32 total = grid.count;
    const Int32 bucketCount = grid.BucketCount();
    const Int32 steps = bucketCount + (bucketCount > 1 ? 1 : 0);
    StartReadingPhase(reader, kTextFilter, steps);
    const double d = reader.filterDistance;
    const bool filtering = !(std::fabs(d) < kCoincide);
    bool anyDropped = false;
    reader.points.Clear();

    std::vector<Int32> kept;
    KeptHeights keptHeights;
    bool sparse = false;  // the heights in keptHeights
    bool failed = false;
    try {
        kept.reserve(size_t(total));
        for (Int32 q = 0; q < bucketCount; ++q) {
            const size_t from = kept.size();
            for (Int32 cell = grid.BucketBegin(q); cell < grid.BucketBegin(q + 1); ++cell)
                if (!std::isnan(grid.heights[size_t(cell)])) kept.push_back(cell);
            if (!filtering) continue;
            SortCellsByX(grid, kept.data() + from, kept.size() - from);
            GridScan scan(GridCellPoints{&grid, kept.data() + from}, Int32(kept.size() - from), d);
            anyDropped |= scan.Run();
            KeepSurvivors(kept, scan, from);
            SetReadingProgress(reader, q + 1);
            if (StopRequested(reader)) break;
        }
        if (reader.stoppedByUser) failed = true;
        if (!failed && filtering) {
            // Only the survivors' heights are wanted from here on: the
            // grid's own go before the pass over all and the records.
            keptHeights.Take(grid.heights, kept);
            kept.shrink_to_fit();
            sparse = true;
        }
        if (!failed && filtering && bucketCount > 1) {
            SortCellsByX(grid, kept.data(), kept.size());
            GridScan scan(GridCellPoints{&grid, kept.data()}, Int32(kept.size()), d);
            anyDropped |= scan.Run();
            KeepSurvivors(kept, scan);
            SetReadingProgress(reader, steps);
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (!failed && reader.points.Resize(Int32(kept.size()), true)) {
        for (size_t k = 0; k < kept.size(); ++k) {
            TextFilePoint& point = reader.points[Int32(k)];
            point.x = grid.X(kept[k]);
            point.y = grid.Y(kept[k]);
            point.z = sparse ? keptHeights.At(kept[k]) : grid.heights[size_t(kept[k])];
        }
    } else {
        reader.points.Clear();
    }
    reader.pointsKept = reader.points.Count();
    if (anyDropped) RecomputeBox(reader);
}

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), kUndoExternalCommand)
        .ToUniString();
}

bool InsideArea(const PointFileReader& reader, const TextFilePoint& p)
{
    return reader.areaXMin <= p.x && p.x <= reader.areaXMax && reader.areaYMin <= p.y &&
           p.y <= reader.areaYMax;
}

// How many of the points to be made land on a survey point the project
// holds already.
Int32 PointsThereAlready(const PointFileReader& reader)
{
    const SurveyPointsThere there;
    Int32 count = 0;
    for (Int32 i = 0; i < reader.points.Count(); ++i) {
        const TextFilePoint& point = reader.points[i];
        if (reader.limitedImport && !InsideArea(reader, point)) continue;
        if (there.Holds(point.x - gProjectOffsetX, point.y - gProjectOffsetY)) ++count;
    }
    return count;
}

bool PlaceHotspots(PointFileReader& reader)
{
    reader.pointsCreated = 0;
    reader.stoppedByUser = false;
    reader.pointsFailed = 0;
    ElementTag tag;
    tag.Clear();

    API_Element hotspot;
    std::memset(&hotspot, 0, sizeof hotspot);
    hotspot.header.type = API_HotspotID;
    hotspot.header.variation = 0;
    if (HostGetElementDefaults(&hotspot, nullptr) != NoError) return false;
    hotspot.header.groupGuid = API_Guid{};
    hotspot.header.story = Int16(GetCurrentStoryIndex());
    hotspot.header.layer = reader.pointSettings.layer;
    hotspot.hotspot.pen = reader.pointSettings.pen;
    hotspot.hotspot.height = 0.0;

    const Int32 thereAlready = PointsThereAlready(reader);
    gOwnElementCreation = true;
    const Int32 total = reader.points.Count();
    const Int32 remainder = total % kCreationStep;
    const Int32 steps = total / kCreationStep + (remainder > 0 ? 1 : 0);
    const Int32 firstNumber = reader.pointSettings.counter;

    // Nothing below brings a window forward: asked once, not twice for each
    // of a million points.
    const bool no3DWindow = !IsCurrentWindow3D();
    TagWriter writer;
    if (no3DWindow) writer.KnowNo3DWindow();

    const GSErrCode result = HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        ProgressWindow progress(Int16(std::min<Int32>(steps, INT16_MAX)));
        Int32 index = 0;
        for (Int32 step = 1; step <= steps; ++step) {
            const Int32 inStep = step == steps && remainder > 0 ? remainder : kCreationStep;
            progress.NextPhase(CountedText(kTextCreation, inStep).ToUniString(), inStep);
            for (Int32 value = 1; value <= inStep; ++value) {
                progress.Set(value);
                if (value % kCancelEvery == 0 && progress.Cancelled()) {
                    reader.stoppedByUser = true;
                    return kErrNotDone;
                }
                const TextFilePoint& point = reader.points[index++];
                if (reader.limitedImport && !InsideArea(reader, point)) continue;
                API_Element element = hotspot;
                element.hotspot.position = {point.x - gProjectOffsetX, point.y - gProjectOffsetY};
                // A point that fails does not end the step: the rest are
                // still made, and the count tells the user what was lost.
                if (CreateElementAndSelect(&element, nullptr, false, !no3DWindow) != NoError) {
                    ++reader.pointsFailed;
                    continue;
                }
                RegisterCreatedElement(element);
                // Each field a survey point's tag holds is set here; the
                // others stay as cleared before the loop.
                tag.name = reader.overwriteCode ? reader.pointSettings.name : point.code;
                tag.value = point.z;
                tag.joinNumber = reader.overwriteCode;
                tag.number = reader.pointSettings.counter;
                tag.comment = point.comment;
                if (!writer.Write(tag, TagKind::TerrainPoint, element)) {
                    ++reader.pointsFailed;
                    continue;
                }
                ++reader.pointsCreated;
                if (reader.overwriteCode)
                    reader.pointSettings.counter =
                        (reader.pointSettings.counter + 1) % kPointNumberModulus;
            }
        }
        progress.Close();
        // A half-made import is undone as a whole.
        return reader.pointsFailed > 0 ? kErrNotDone : NoError;
    });

    const bool success = result == NoError && reader.pointsFailed == 0;
    if (!success) {
        // A cancel undoes the import whole: nothing was made, nothing failed.
        if (reader.stoppedByUser)
            WriteLocalizedReport(TQ_StrGeneral, kPointCreationCancelled, true);
        else if (reader.pointsFailed > 0)
            WriteLocalizedReport(TQ_StrGeneral, kPointsNotCreated, true,
                                 {std::to_string(reader.pointsFailed), std::to_string(total)});
        reader.pointsCreated = 0;
        reader.pointSettings.counter = firstNumber;
    }
    if (reader.pointsCreated == 0) gOwnElementCreation = false;
    if (success) TellPointsThereAlready(thereAlready, reader.pointsCreated);

    if (gAppData != nullptr) {
        PointSettings& settings = gAppData->pointSettings;
        settings.pen = reader.pointSettings.pen;
        settings.layer = reader.pointSettings.layer;
        if (reader.overwriteCode) {
            if (settings.name.Compare(reader.pointSettings.name) != 0)
                settings.name = reader.pointSettings.name;
            settings.counter = reader.pointSettings.counter;
        }
    }
    HostAutomate(APIDo_Rebuild);
    HostAutomate(APIDo_Zoom);
    return success || reader.stoppedByUser;
}

}  // namespace

const TQ_String& PointText::NullText()
{
    static const TQ_String none;
    return none;
}

TQ_String* PointText::Make()
{
    if (text != nullptr) return text;
    void* block = GS_MemoryManager_Allocate(sizeof(TQ_String));
    if (block != nullptr) text = ::new (block) TQ_String();
    return text;
}

void PointText::Clear()
{
    if (text == nullptr) return;
    text->~TQ_String();
    GS_MemoryManager_Free(text);
    text = nullptr;
}

bool PointText::CopyFrom(const TQ_String& other)
{
    if (text == &other) return true;
    if (other.IsNull()) {
        Clear();
        return true;
    }
    TQ_String* target = Make();
    if (target != nullptr && target->CopyFrom(other)) return true;
    Clear();
    return false;
}

bool PointText::AssignEncoded(const void* bytes, UInt32 byteLength, UInt32 encoding)
{
    TQ_String* target = Make();
    if (target == nullptr) return false;
    const bool done = target->AssignEncoded(bytes, byteLength, encoding);
    if (target->IsNull()) Clear();
    return done;
}

PointText& PointText::operator=(const PointText& other)
{
    if (this != &other) CopyFrom(other);
    return *this;
}

PointText& PointText::operator=(PointText&& other) noexcept
{
    if (this != &other) {
        Clear();
        text = other.text;
        other.text = nullptr;
    }
    return *this;
}

PointText& PointText::operator=(const TQ_String& other)
{
    CopyFrom(other);
    return *this;
}

PointText& PointText::operator=(TQ_String&& other)
{
    if (other.IsNull()) {
        Clear();
    } else if (TQ_String* target = Make()) {
        *target = std::move(other);
    }
    return *this;
}

PointFileReader::PointFileReader() = default;
PointFileReader::~PointFileReader() = default;

void PointFileChunks::Clear()
{
    bytes.reset();
    size = 0;
    lineEnds = 0;
    std::fill(std::begin(pieceEnds), std::end(pieceEnds), size_t(0));
}

void PointFileLines::Clear()
{
    *this = PointFileLines();
}

PointFileLines AssembleLines(const char* bytes, size_t size, bool skipFirstRow)
{
    if (bytes == nullptr) size = 0;
    return LinesOf(bytes, size, CountLineEnds(bytes, bytes + size, bytes + size), skipFirstRow);
}

void PointFileReader::Reset()
{
    points.Clear();
    buckets.Clear();
    rows.Clear();
    chunks.Clear();
    lines.Clear();
}

void StartReadingPhase(PointFileReader& reader, UInt16 textEntry, Int32 maximum, Int32 count)
{
    reader.progressText = count >= 0 ? CountedText(textEntry, count) : GeneralText(textEntry);
    if (reader.progress) reader.progress->NextPhase(reader.progressText.ToUniString(), maximum);
}

void SetReadingProgress(const PointFileReader& reader, Int32 value)
{
    if (reader.progress) reader.progress->Set(value);
}

bool ReadingCancelled(const PointFileReader& reader)
{
    return reader.progress && reader.progress->Cancelled();
}

bool StopRequested(PointFileReader& reader)
{
    if (!reader.stoppedByUser && ReadingCancelled(reader)) reader.stoppedByUser = true;
    return reader.stoppedByUser;
}

void CloseReadingProgress(PointFileReader& reader)
{
    reader.progress.reset();
}

bool ReadPointFile(PointFileReader& reader, bool& cancelled,
                   bool (*askOptions)(PointFileReader& reader),
                   bool (*readRows)(PointFileReader& reader))
{
    SurveyFileHolder* holder = OpenFileObject(reader.path);
    // Released on every way out, an exception included.
    std::unique_ptr<SurveyFileHolder, void (*)(SurveyFileHolder*)> owned(
        holder, [](SurveyFileHolder* object) { ReleaseFileObject(object); });
    reader.file = AsByteSource(holder);
    reader.progressText = TQ_String("");
    // Reading, converting, interpretation (which splits each line as it
    // reads it, so no extracting phase of its own) and the filter.
    reader.phaseCount = 4;
    reader.progress.reset();
    cancelled = false;
    reader.stoppedByUser = false;
    reader.refusal.clear();
    reader.refusalLine = 0;
    reader.pointsRead = 0;
    reader.pointsKept = 0;
    reader.xMin = reader.yMin = kEmptyBoxMin;
    reader.xMax = reader.yMax = kEmptyBoxMax;

    bool opened = false;
    bool read = false;
    UInt64 size = 0;
    if (OpenFile(holder, 0) == TQ_FileOk) {
        opened = true;
        if (GetFileSize(reader.file, size) == TQ_FileOk) {
            reader.fileSize = size;
            reader.position = 0;
            SeekFile(reader.file, 0);
            const bool declined = askOptions(reader);
            // The options dialog's preview may have met the same refusal.
            reader.refusal.clear();
            reader.refusalLine = 0;
            if (declined) {
                cancelled = true;
            } else if (ReadFileInChunks(reader)) {
                CloseFile(holder);
                opened = false;
                if (SplitChunksIntoLines(reader)) read = readRows(reader);
                reader.lines.Clear();
            }
        }
    }
    CloseReadingProgress(reader);
    if (opened) CloseFile(holder);
    reader.file = nullptr;
    owned.reset();
    // A cancel in any phase keeps nothing, as the options dialog's cancel
    // does.
    if (reader.stoppedByUser) {
        cancelled = true;
        reader.Reset();
        reader.pointsRead = 0;
        reader.pointsKept = 0;
        WriteLocalizedReport(TQ_StrGeneral, kPointReadingCancelled, true);
    }
    if (cancelled) return false;
    if (!read) {
        // What a failed read left is not the file.
        reader.Reset();
        reader.pointsRead = 0;
        reader.xMin = reader.yMin = kEmptyBoxMin;
        reader.xMax = reader.yMax = kEmptyBoxMax;
        if (reader.refusal.empty()) {
            ShowErrorAlert(TQ_ErrReadingFile);
            return false;
        }
        const std::string where = PlaceText(PlaceUnit::Line, reader.refusalLine, reader.refusal);
        ShowErrorAlert(TQ_ErrReadingFile, TQ_AlertError, TQ_String(where.c_str(), TQ_Enc_Utf8));
        ReportPlace(reader.path, PlaceUnit::Line, reader.refusalLine, reader.refusal);
        return false;
    }
    return true;
}

void ShowNoPointRead(const PointFileReader& reader)
{
    if (reader.pointsRead > 0) return;
    ShowAlert(TQ_AlertWarning, TQ_String(""),
              LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), 264), TQ_String(""));
}

bool ReadFileInChunks(PointFileReader& reader)
{
    reader.position = 0;
    SeekFile(reader.file, 0);
    reader.chunks.Clear();
    if (reader.fileSize > kMaxSurveyFileBytes) return false;
    UInt64 pieceSize = reader.fileSize / kReadPieces;
    if (pieceSize * kReadPieces < reader.fileSize) ++pieceSize;
    // A source that tells no size may still give bytes: each piece then
    // takes what is there, up to this much.
    const UInt64 pieceRoom = pieceSize == 0 ? 10 : pieceSize;

    PointFileChunks& chunks = reader.chunks;
    chunks.bytes.reset(new (std::nothrow) char[size_t(pieceRoom * kReadPieces)]);
    if (chunks.bytes == nullptr) return false;

    reader.progress.emplace(reader.phaseCount);
    StartReadingPhase(reader, kTextReading, kReadPieces);
    for (Int32 piece = 0; piece < kReadPieces; ++piece) {
        if (reader.file == nullptr) {
            chunks.Clear();
            return false;
        }
        UInt64 wanted = pieceSize;
        if (pieceSize == 0) {
            const Int32 code = GetAvailableBytes(reader.file, wanted);
            if (code != TQ_FileOk && code != TQ_FileEndOfData) {
                chunks.Clear();
                return false;
            }
            wanted = std::min(wanted, pieceRoom);
        }
        // The end of the data before the piece is full is no error: the
        // piece holds what was actually read, and the next one follows it.
        UInt64 read = 0;
        const Int32 code =
            ReadFileBytes(reader.file, chunks.bytes.get() + chunks.size, wanted, read);
        if (code != TQ_FileOk && code != TQ_FileEndOfData) {
            chunks.Clear();
            return false;
        }
        read = std::min(read, wanted);
        // Line ends are counted while the piece is fresh in the cache; a CR
        // LF across the boundary is one.
        const char* const start = chunks.bytes.get() + chunks.size;
        chunks.lineEnds += CountLineEnds(start, start + read, start + read);
        if (read > 0 && chunks.size > 0 && start[-1] == '\r' && start[0] == '\n') --chunks.lineEnds;
        chunks.size += size_t(read);
        chunks.pieceEnds[piece] = chunks.size;
        reader.position += read;
        SetReadingProgress(reader, piece + 1);
        if (StopRequested(reader)) {
            chunks.Clear();
            return false;
        }
    }
    return true;
}

bool SplitChunksIntoLines(PointFileReader& reader)
{
    StartReadingPhase(reader, kTextConverting, kReadPieces);
    PointFileChunks& chunks = reader.chunks;
    for (Int32 piece = 1; piece <= kReadPieces; ++piece) {
        SetReadingProgress(reader, piece);
        if (StopRequested(reader)) {
            chunks.Clear();
            return false;
        }
    }
    reader.lines = LinesOf(chunks.bytes.get(), chunks.size, chunks.lineEnds, reader.skipFirstRow);
    reader.lines.owned = std::move(chunks.bytes);
    chunks.Clear();
    return true;
}

bool MakeBuckets(PointFileReader& reader, Int32 rowCount, Int32 lastBucketEntries)
{
    reader.buckets.Clear();
    if (rowCount <= 0) return true;
    const Int32 count = rowCount / kBucketRows + (rowCount % kBucketRows > 0 ? 1 : 0);
    if (!reader.buckets.Resize(count, false)) return false;
    for (Int32 q = 0; q < count; ++q) {
        Int32 entries = kBucketRows;
        if (q == count - 1)
            entries = lastBucketEntries >= 0 ? lastBucketEntries : rowCount - kBucketRows * q;
        TextFilePtsCls& bucket = reader.buckets[q];
        if (!bucket.points.Resize(entries, false) || !bucket.keep.Resize(entries, false)) {
            reader.buckets.Clear();
            return false;
        }
    }
    return true;
}

bool StoreBucketPoint(TextFilePtsCls& bucket, const TextFilePoint& point, Int32 index)
{
    if (index < 0 || index >= bucket.points.Count() || index >= bucket.keep.Count()) return false;
    TextFilePoint& entry = bucket.points[index];
    entry.x = point.x;
    entry.y = point.y;
    entry.z = point.z;
    if (!entry.code.CopyFrom(point.code) || !entry.comment.CopyFrom(point.comment)) return false;
    bucket.keep[index] = true;
    return true;
}

bool ComparePointsByX(const TextFilePoint& a, const TextFilePoint& b)
{
    return LessByXThenCode(a.x, b.x, [&] { return TQ_String::Less(a.code, b.code); });
}

void FilterNearTextPoints(PointFileReader& reader)
{
    FilterNearPoints(reader);
}

void FilterNearAscPoints(PointFileReader& reader)
{
    FilterNearPoints(reader);
}

void FilterNearGridPoints(PointFileReader& reader, GridPoints& grid)
{
    FilterNearGrid(reader, grid);
}

bool PlaceTextHotspots(PointFileReader& reader)
{
    return PlaceHotspots(reader);
}

bool PlaceAscHotspots(PointFileReader& reader)
{
    return PlaceHotspots(reader);
}
