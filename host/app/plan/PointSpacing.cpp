#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "PlanCanvas.h"

namespace lvhost::plan {

namespace {

// The points of each cell side by side, found by the cell's key in an open
// table: one allocation for a million points where a map of lists takes
// one a point.
class CellTable {
public:
    explicit CellTable(size_t points)
    {
        size_t capacity = 16;
        while (capacity < 2 * points) capacity *= 2;
        slots.resize(capacity);
        mask = capacity - 1;
    }

    // Counts a point of the cell.
    void Count(uint64_t key) { ++SlotOf(key)->count; }

    // After every point is counted: where each cell's points go.
    void Place(size_t total)
    {
        uint32_t start = 0;
        for (Slot& slot : slots) {
            slot.start = start;
            start += slot.count;
            slot.count = 0;
        }
        members.resize(total);
    }

    void Add(uint64_t key, uint32_t point)
    {
        Slot* slot = SlotOf(key);
        members[slot->start + slot->count++] = point;
    }

    // The cell's points: [*begin, *end) in members.
    bool Find(uint64_t key, const uint32_t** begin, const uint32_t** end) const
    {
        for (size_t at = Hash(key);; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (!slot.used) return false;
            if (slot.key == key) {
                *begin = members.data() + slot.start;
                *end = *begin + slot.count;
                return true;
            }
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        uint32_t start = 0;
        uint32_t count = 0;
        bool used = false;
    };

    size_t Hash(uint64_t key) const
    {
        key ^= key >> 31;
        key *= 0xBF58476D1CE4E5B9ull;
        key ^= key >> 29;
        return size_t(key) & mask;
    }

    Slot* SlotOf(uint64_t key)
    {
        for (size_t at = Hash(key);; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (!slot.used) {
                slot.used = true;
                slot.key = key;
                return &slot;
            }
            if (slot.key == key) return &slot;
        }
    }

    std::vector<Slot> slots;
    std::vector<uint32_t> members;
    size_t mask = 0;
};

// The points of a cell at least about as near to p as the nearest yet, as
// candidates for the nearest: the squares choose, and the distance itself is
// taken only where the squares cannot tell, of the candidates still that
// near, so that the least distance is the one every candidate's would give.
struct Candidate {
    double square, dx, dy;
};

template <typename Others>
void Nearer(const API_Coord& p, const Others& others, std::vector<Candidate>* candidates,
            double* bestSquare)
{
    for (const auto& [other, mine] : others) {
        const double dx = other.x - p.x, dy = other.y - p.y;
        if (mine || (dx == 0 && dy == 0)) continue;
        const double square = dx * dx + dy * dy;
        if (!(square <= *bestSquare * (1 + 1e-9)) && square > 1e-280) continue;
        *bestSquare = std::min(*bestSquare, square);
        candidates->push_back({square, dx, dy});
    }
}

// The least distance of the candidates: one left out was further than the
// nearest by far more than the distances' rounding.
double NearestOf(const std::vector<Candidate>& candidates, double bestSquare)
{
    double best = HUGE_VAL;
    for (const Candidate& c : candidates)
        if (c.square <= bestSquare * (1 + 1e-9) || !(c.square > 1e-280))
            best = std::min(best, std::hypot(c.dx, c.dy));
    return best;
}

// The points of a cell as Nearer reads them.
class CellPoints {
public:
    CellPoints(const API_Coord* begin, const API_Coord* end, const API_Coord* self)
        : from(begin), to(end), self(self)
    {
    }
    class Iterator {
    public:
        Iterator(const API_Coord* at, const API_Coord* self) : at(at), self(self) {}
        std::pair<const API_Coord&, bool> operator*() const { return {*at, at == self}; }
        Iterator& operator++()
        {
            ++at;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return at != other.at; }

    private:
        const API_Coord* at;
        const API_Coord* self;
    };
    Iterator begin() const { return {from, self}; }
    Iterator end() const { return {to, self}; }

private:
    const API_Coord* from;
    const API_Coord* to;
    const API_Coord* self;
};

// Where a point's search ended: the least square of the distances to its
// neighbours, and the least distance where it was taken (NaN where not, none
// where the point has no neighbour).
struct Nearest {
    double square = HUGE_VAL;
    double distance = NAN;
};

// The root of a square this far from under- and overflow lies within a few
// units in the last place of the distance it squares, far nearer than this.
constexpr double kRounding = 1e-12;
bool Plain(double square)
{
    return square > 1e-200 && square < 1e200;
}

// The median of the points' nearest distances, point n's found by
// measure(n, exact): as the roots of the least squares lie within rounding of
// the distances, they rank the points, and only those whose square lies
// about as near the median's as that need the distance itself.
template <typename Measure>
double MedianNearest(size_t count, Measure&& measure)
{
    std::vector<double> squares(count);
    bool plain = true;
    for (size_t n = 0; n < count; ++n) {
        const Nearest found = measure(n, false);
        const bool alone = !std::isnan(found.distance) && !std::isfinite(found.distance);
        squares[n] = alone ? NAN : found.square;
        plain = plain && (alone || Plain(found.square));
    }
    std::vector<double> nearest;
    if (!plain) {
        for (size_t n = 0; n < count; ++n)
            if (!std::isnan(squares[n])) nearest.push_back(measure(n, true).distance);
        if (nearest.empty()) return 0.0;
        std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
        return nearest[nearest.size() / 2];
    }
    std::vector<double> ranked;
    ranked.reserve(count);
    for (double square : squares)
        if (!std::isnan(square)) ranked.push_back(square);
    if (ranked.empty()) return 0.0;
    const size_t median = ranked.size() / 2;
    std::nth_element(ranked.begin(), ranked.begin() + median, ranked.end());
    const double low = ranked[median] * (1 - 1e-9), high = ranked[median] * (1 + 1e-9);
    size_t below = 0;
    for (size_t n = 0; n < count; ++n) {
        if (squares[n] < low)
            ++below;
        else if (squares[n] <= high)
            nearest.push_back(measure(n, true).distance);
    }
    std::nth_element(nearest.begin(), nearest.begin() + (median - below), nearest.end());
    return nearest[median - below];
}

}  // namespace

double TypicalSpacing(const std::vector<API_Coord>& points)
{
    double xMin = HUGE_VAL, yMin = HUGE_VAL, xMax = -HUGE_VAL, yMax = -HUGE_VAL;
    size_t finite = 0;
    for (const API_Coord& p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        ++finite;
    }
    const double extent = std::max(xMax - xMin, yMax - yMin);
    if (finite < 2 || !(extent > 0) || points.size() > UINT32_MAX / 2) return 0.0;
    // Cells about as wide as the spacing of points spread evenly: the
    // nearest neighbour of most points lies in the ring of cells round its own.
    const double area = std::max((xMax - xMin) * (yMax - yMin), extent * extent * 1e-6);
    const double cell = std::max(std::sqrt(area / double(finite)), extent * 1e-6);
    auto index = [&](double v, double from) { return int64_t(std::floor((v - from) / cell)); };
    auto finiteAt = [&](size_t k) {
        return std::isfinite(points[k].x) && std::isfinite(points[k].y);
    };
    // Widens the ring round cell (i, j) until a neighbour is found and no
    // nearer one can lie beyond it; a point alone far out gives up after a
    // few rings. Unless asked for the distance, the root of the least square
    // tells where it lies clear of the ring's reach.
    std::vector<Candidate> candidates;
    auto search = [&](int64_t i, int64_t j, bool exact, auto&& visit) {
        Nearest found;
        candidates.clear();
        for (int64_t ring = 1; ring <= 4; ++ring) {
            visit(i, j, ring, &found.square);
            const double reach = double(ring) * cell;
            found.distance = NAN;
            if (!exact && Plain(found.square)) {
                const double root = std::sqrt(found.square);
                if (root < reach * (1 - kRounding)) break;
                if (root > reach * (1 + kRounding)) continue;
            }
            found.distance = NearestOf(candidates, found.square);
            if (found.distance <= reach) break;
        }
        return found;
    };
    const int64_t columns = index(xMax, xMin) + 1, rows = index(yMax, yMin) + 1;
    if (columns > 0 && rows > 0 && columns * rows <= int64_t(4 * finite + 64)) {
        // A plain grid, its cells one after another and each cell's points
        // side by side, walked cell by cell: the rings of neighbouring cells
        // overlap, so what one point reads the next finds in the cache.
        std::vector<uint32_t> starts(size_t(columns * rows) + 1, 0);
        std::vector<uint32_t> cellOf(points.size());
        for (size_t k = 0; k < points.size(); ++k)
            if (finiteAt(k)) {
                cellOf[k] = uint32_t(index(points[k].x, xMin) * rows + index(points[k].y, yMin));
                ++starts[cellOf[k] + 1];
            }
        for (size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
        const std::unique_ptr<API_Coord[]> byCell(new API_Coord[finite]);
        {
            std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
            for (size_t k = 0; k < points.size(); ++k)
                if (finiteAt(k)) byCell[fill[cellOf[k]]++] = points[k];
        }
        // The points a ring away from the cell of the point at `at`; the
        // first ring's cells in a column lie side by side, as do their points.
        auto around = [&](size_t at) {
            return [&, at](int64_t i, int64_t j, int64_t ring, double* bestSquare) {
                auto near = [&](size_t from, size_t to) {
                    Nearer(byCell[at],
                           CellPoints(byCell.get() + starts[from], byCell.get() + starts[to],
                                      byCell.get() + at),
                           &candidates, bestSquare);
                };
                if (ring == 1) {
                    const int64_t low = std::max<int64_t>(j - 1, 0);
                    const int64_t high = std::min<int64_t>(j + 1, rows - 1);
                    for (int64_t a = std::max<int64_t>(i - 1, 0); a <= std::min(i + 1, columns - 1);
                         ++a)
                        near(size_t(a * rows + low), size_t(a * rows + high + 1));
                    return;
                }
                for (int64_t a = std::max(i - ring, int64_t(0));
                     a <= std::min(i + ring, columns - 1); ++a)
                    for (int64_t b = std::max(j - ring, int64_t(0));
                         b <= std::min(j + ring, rows - 1); ++b)
                        if (std::max(std::abs(a - i), std::abs(b - j)) == ring)
                            near(size_t(a * rows + b), size_t(a * rows + b + 1));
            };
        };
        // The points are measured in the order they lie, cell by cell.
        size_t c = 0;
        auto measure = [&](size_t at, bool exact) {
            if (at < starts[c]) c = 0;
            while (starts[c + 1] <= at) ++c;
            return search(int64_t(c) / rows, int64_t(c) % rows, exact, around(at));
        };
        return MedianNearest(finite, measure);
    }
    // Points spread thin over a wide box: only the cells that hold one.
    auto key = [](int64_t i, int64_t j) {
        return uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j);
    };
    CellTable cells(finite);
    std::vector<uint32_t> finites;
    finites.reserve(finite);
    for (size_t k = 0; k < points.size(); ++k)
        if (finiteAt(k)) {
            cells.Count(key(index(points[k].x, xMin), index(points[k].y, yMin)));
            finites.push_back(uint32_t(k));
        }
    cells.Place(finite);
    for (uint32_t k : finites)
        cells.Add(key(index(points[k].x, xMin), index(points[k].y, yMin)), k);
    std::vector<std::pair<API_Coord, bool>> others;
    auto measure = [&](size_t n, bool exact) {
        const uint32_t k = finites[n];
        auto around = [&](int64_t i, int64_t j, int64_t ring, double* bestSquare) {
            for (int64_t a = i - ring; a <= i + ring; ++a)
                for (int64_t b = j - ring; b <= j + ring; ++b) {
                    const int64_t away = std::max(std::abs(a - i), std::abs(b - j));
                    if (away != ring && !(ring == 1 && away == 0)) continue;
                    const uint32_t* member = nullptr;
                    const uint32_t* end = nullptr;
                    if (!cells.Find(key(a, b), &member, &end)) continue;
                    others.clear();
                    for (; member != end; ++member)
                        others.push_back({points[*member], *member == k});
                    Nearer(points[k], others, &candidates, bestSquare);
                }
        };
        return search(index(points[k].x, xMin), index(points[k].y, yMin), exact, around);
    };
    return MedianNearest(finite, measure);
}

}  // namespace lvhost::plan
