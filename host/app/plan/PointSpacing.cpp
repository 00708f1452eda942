#include <algorithm>
#include <cmath>
#include <cstdint>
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
// taken only at the end of a ring, of the candidates still that near, so
// that the least distance is the one every candidate's would give.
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
    std::vector<double> nearest;
    nearest.reserve(finite);
    // Widens the ring round cell (i, j) until a neighbour is found and no
    // nearer one can lie beyond it; a point alone far out gives up after a
    // few rings.
    std::vector<Candidate> candidates;
    auto search = [&](int64_t i, int64_t j, auto&& visit) {
        double best = HUGE_VAL, bestSquare = HUGE_VAL;
        candidates.clear();
        for (int64_t ring = 1; ring <= 4; ++ring) {
            for (int64_t a = i - ring; a <= i + ring; ++a)
                for (int64_t b = j - ring; b <= j + ring; ++b) {
                    const int64_t away = std::max(std::abs(a - i), std::abs(b - j));
                    if (away != ring && !(ring == 1 && away == 0)) continue;
                    visit(a, b, &candidates, &bestSquare);
                }
            best = NearestOf(candidates, bestSquare);
            if (best <= double(ring) * cell) break;
        }
        if (std::isfinite(best)) nearest.push_back(best);
    };
    const int64_t columns = index(xMax, xMin) + 1, rows = index(yMax, yMin) + 1;
    if (columns > 0 && rows > 0 && columns * rows <= int64_t(4 * finite + 64)) {
        // A plain grid, its cells one after another and each cell's points
        // side by side, walked cell by cell: the rings of neighbouring cells
        // overlap, so what one point reads the next finds in the cache.
        std::vector<uint32_t> starts(size_t(columns * rows) + 1, 0);
        auto cellOf = [&](const API_Coord& p) {
            return size_t(index(p.x, xMin) * rows + index(p.y, yMin));
        };
        for (size_t k = 0; k < points.size(); ++k)
            if (finiteAt(k)) ++starts[cellOf(points[k]) + 1];
        for (size_t c = 1; c < starts.size(); ++c) starts[c] += starts[c - 1];
        std::vector<API_Coord> byCell(finite);
        {
            std::vector<uint32_t> fill(starts.begin(), starts.end() - 1);
            for (size_t k = 0; k < points.size(); ++k)
                if (finiteAt(k)) byCell[fill[cellOf(points[k])]++] = points[k];
        }
        for (int64_t i = 0; i < columns; ++i)
            for (int64_t j = 0; j < rows; ++j) {
                const size_t home = size_t(i * rows + j);
                for (uint32_t at = starts[home]; at < starts[home + 1]; ++at)
                    search(i, j,
                           [&](int64_t a, int64_t b, std::vector<Candidate>* found,
                               double* bestSquare) {
                               if (a < 0 || a >= columns || b < 0 || b >= rows) return;
                               const size_t c = size_t(a * rows + b);
                               Nearer(byCell[at],
                                      CellPoints(byCell.data() + starts[c],
                                                 byCell.data() + starts[c + 1], byCell.data() + at),
                                      found, bestSquare);
                           });
            }
    } else {
        // Points spread thin over a wide box: only the cells that hold one.
        auto key = [](int64_t i, int64_t j) {
            return uint64_t(i) * 0x9E3779B97F4A7C15ull ^ uint64_t(j);
        };
        CellTable cells(finite);
        for (size_t k = 0; k < points.size(); ++k)
            if (finiteAt(k)) cells.Count(key(index(points[k].x, xMin), index(points[k].y, yMin)));
        cells.Place(finite);
        for (size_t k = 0; k < points.size(); ++k)
            if (finiteAt(k))
                cells.Add(key(index(points[k].x, xMin), index(points[k].y, yMin)), uint32_t(k));
        std::vector<std::pair<API_Coord, bool>> others;
        for (size_t k = 0; k < points.size(); ++k) {
            if (!finiteAt(k)) continue;
            search(index(points[k].x, xMin), index(points[k].y, yMin),
                   [&](int64_t a, int64_t b, std::vector<Candidate>* found, double* bestSquare) {
                       const uint32_t* member = nullptr;
                       const uint32_t* end = nullptr;
                       if (!cells.Find(key(a, b), &member, &end)) return;
                       others.clear();
                       for (; member != end; ++member)
                           others.push_back({points[*member], *member == k});
                       Nearer(points[k], others, found, bestSquare);
                   });
        }
    }
    if (nearest.empty()) return 0.0;
    // The median, whichever order the points were visited in.
    std::nth_element(nearest.begin(), nearest.begin() + nearest.size() / 2, nearest.end());
    return nearest[nearest.size() / 2];
}

}  // namespace lvhost::plan
