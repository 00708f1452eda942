// The interpretation of the chosen groups into objects, the surface rings and
// the joins of the object mode.
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/CoordinateBound.h"
#include "foundation/ProgressWindow.h"
#include "foundation/TQ_String.h"
#include "foundation/Tolerances.h"
#include "import/sosi/SosiImport.h"
#include "import/sosi/SosiText.h"

using namespace sosi_text;

namespace {

using Points = std::vector<API_Coord3D>;

constexpr double kZero = kCoincide;
constexpr Int32 kInterpretationText = 167;  // "Interpretation...", general list
constexpr double kTouch = 0.001;

double Plan2(const API_Coord3D& a, const API_Coord3D& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return dx * dx + dy * dy;
}

bool Same3D(const API_Coord3D& a, const API_Coord3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance &&
           std::fabs(a.z - b.z) < tolerance;
}

bool SamePlan(const API_Coord3D& a, const API_Coord3D& b, double tolerance)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

bool IsSeparator(const API_Coord3D& p)
{
    return IsSosiRunBreak(p);
}

// Points hashed in square cells of the filter distance, so that a point's
// neighbours within that distance lie in the 3 x 3 cells around it.
class PointGrid {
public:
    explicit PointGrid(double cell) : cell(cell) {}

    double Cell() const { return cell; }

    void Add(const API_Coord3D& point, Int32 id)
    {
        cells[Key(Index(point.x), Index(point.y))].push_back(id);
    }

    // Calls near(id) for each id in the cells around the point until it
    // answers true; true then.
    template <typename Near>
    bool Any(const API_Coord3D& point, Near near) const
    {
        const Int64 ix = Index(point.x);
        const Int64 iy = Index(point.y);
        for (Int64 dx = -1; dx <= 1; ++dx)
            for (Int64 dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find(Key(ix + dx, iy + dy));
                if (found == cells.end()) continue;
                for (Int32 id : found->second)
                    if (near(id)) return true;
            }
        return false;
    }

    // Far coordinates share the outermost cells: slower, never wrong.
    static Int64 Index(double value, double cell)
    {
        const double index = std::floor(value / cell);
        if (!(index > -1e15)) return Int64(-1e15);
        if (!(index < 1e15)) return Int64(1e15);
        return Int64(index);
    }
    static UInt64 Key(Int64 ix, Int64 iy)
    {
        return UInt64(ix) * 0x9E3779B97F4A7C15ULL ^ UInt64(iy);
    }

private:
    Int64 Index(double value) const { return Index(value, cell); }

    double cell;
    std::unordered_map<UInt64, std::vector<Int32>> cells;
};

// Removes the start of the shortest segment (the first of equal ones) until
// none is shorter than the distance; a closed line keeps its first point.
// The segments wait in a heap, so a long dense line is not rescanned after
// every removal; the answer is that of the rescan.
struct ThinEntry {
    double length;
    Int32 start;
    UInt32 version;
};

// The thinning's working lists, kept from line to line so that each line does
// not take and touch fresh memory.
struct ThinScratch {
    std::vector<Int32> next;
    std::vector<Int32> previous;
    std::vector<UInt32> version;
    std::vector<char> alive;
    std::vector<ThinEntry> heap;
    Points kept;
};

void ThinPoints(Points& points, double distance, bool closed, ThinScratch& scratch)
{
    if (!(distance > 0.0) || points.size() < 3) return;
    const double limit = distance * distance;
    const Int32 n = Int32(points.size());
    // Only segments shorter than the distance ever leave the heap before the
    // thinning stops, so longer ones never enter it; most lines hold none.
    using Entry = ThinEntry;
    std::vector<Entry>& heap = scratch.heap;
    heap.clear();
    for (Int32 i = 0; i + 1 < n; ++i) {
        const double length = Plan2(points[size_t(i)], points[size_t(i + 1)]);
        if (length < limit) heap.push_back(Entry{length, i, 0});
    }
    if (heap.empty()) return;
    std::vector<Int32>& next = scratch.next;
    std::vector<Int32>& previous = scratch.previous;
    std::vector<UInt32>& version = scratch.version;
    std::vector<char>& alive = scratch.alive;
    next.resize(size_t(n));
    previous.resize(size_t(n));
    version.assign(size_t(n), 0);
    alive.assign(size_t(n), 1);
    for (Int32 i = 0; i < n; ++i) {
        next[size_t(i)] = i + 1 < n ? i + 1 : -1;
        previous[size_t(i)] = i - 1;
    }
    // The shortest on top, and of equal ones the first in the line.
    const auto later = [](const Entry& a, const Entry& b) {
        return a.length > b.length || (a.length == b.length && a.start > b.start);
    };
    std::make_heap(heap.begin(), heap.end(), later);
    Int32 remaining = n;
    while (remaining >= 3 && !heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), later);
        const Entry top = heap.back();
        heap.pop_back();
        const size_t i = size_t(top.start);
        if (alive[i] == 0 || next[i] < 0 || version[i] != top.version) continue;
        if (!(top.length < limit)) break;
        Int32 gone = top.start;
        if (closed && previous[i] < 0) gone = next[i];
        const Int32 before = previous[size_t(gone)];
        const Int32 after = next[size_t(gone)];
        alive[size_t(gone)] = 0;
        if (before >= 0) next[size_t(before)] = after;
        if (after >= 0) previous[size_t(after)] = before;
        --remaining;
        if (before >= 0 && after >= 0) {
            ++version[size_t(before)];
            const double length = Plan2(points[size_t(before)], points[size_t(after)]);
            if (length < limit) {
                heap.push_back(Entry{length, before, version[size_t(before)]});
                std::push_heap(heap.begin(), heap.end(), later);
            }
        } else if (before >= 0) {
            ++version[size_t(before)];
        }
    }
    Points& kept = scratch.kept;
    kept.clear();
    kept.reserve(size_t(remaining));
    for (Int32 i = 0; i < n; ++i)
        if (alive[size_t(i)] != 0) kept.push_back(points[size_t(i)]);
    points.swap(kept);
}

// Thins a LINJE or KURVE; true when it keeps more than one point.
bool ThinLine(Points& points, double distance, ThinScratch& scratch)
{
    if (points.size() < 2) return false;
    const bool closed = Same3D(points.front(), points.back(), kZero);
    API_Coord3D last{};
    if (!closed) {
        last = points.back();
        points.pop_back();
    }
    ThinPoints(points, distance, closed, scratch);
    if (closed && points.size() == 2 && Plan2(points[0], points[1]) < distance * distance)
        points.pop_back();
    if (!closed) points.push_back(last);
    return points.size() > 1;
}

// Anchor, control, control, anchor, ...: drops the anchors of the shortest
// anchor pairs with their controls; true when a curve is left.
bool ThinBezier(Points& points, double distance)
{
    if (points.empty()) return false;
    Points padded;
    padded.reserve(points.size() + 2);
    padded.push_back(points.front());
    padded.insert(padded.end(), points.begin(), points.end());
    padded.push_back(points.back());
    const double limit = distance * distance;
    while (padded.size() >= 9) {
        const size_t lastAnchor = padded.size() - 2;
        size_t best = 0;
        double bestLength = std::numeric_limits<double>::infinity();
        for (size_t a = 1; a + 3 <= lastAnchor; a += 3) {
            const double length = Plan2(padded[a], padded[a + 3]);
            if (length < bestLength) {
                bestLength = length;
                best = a;
            }
        }
        if (best == 0 || !(bestLength < limit)) break;
        padded.erase(padded.begin() + std::ptrdiff_t(best - 1),
                     padded.begin() + std::ptrdiff_t(best + 2));
    }
    padded.pop_back();
    padded.erase(padded.begin());
    points.swap(padded);
    return points.size() >= 4;
}

struct GroupReading {
    bool useGroupUnit = false;
    bool badValue = false;
    Int32 badCoordinateLines = 0;
    Int32 farCoordinateLines = 0;
    Int32 splitCoordinateLines = 0;
};

// A kept line that a stray CR cut from the rest of its line: after, the
// line goes on behind its end; before, it began on the line before, which
// was too short to keep when shortBefore.
struct SplitPiece {
    bool after = false;
    bool before = false;
    bool shortBefore = false;
};

// The units of the raw line from start up to its CR or LF, once trimmed.
UInt32 TrimmedLength(const GSUniChar* units, UInt32 start, UInt32 end)
{
    UInt32 a = start;
    UInt32 b = start;
    while (b < end && units[b] != '\r' && units[b] != '\n') ++b;
    while (a < b && units[a] == ' ') ++a;
    while (b > a && units[b - 1] == ' ') --b;
    return b - a;
}

// A CR that no LF follows ends a line only in a file whose lines end in CR
// alone; where the first line ends in LF or CR LF, it is a stray one.
bool LinesEndInLf(const SOSIFileData& file)
{
    const GSUniChar* units = file.text.Units();
    const UInt32 length = file.text.Length();
    const UInt32 end = LineEnd(units, 0, length);
    return end < length && (units[end] == '\n' || (end + 1 < length && units[end + 1] == '\n'));
}

SplitPiece SplitAt(const SOSIFileData& file, Span line)
{
    SplitPiece piece;
    const GSUniChar* units = file.text.Units();
    const UInt32 length = file.text.Length();
    UInt32 end = UInt32(line.p - units) + line.n;
    while (end < length && units[end] == ' ') ++end;
    if (end < length && units[end] == '\r' && (end + 1 >= length || units[end + 1] != '\n'))
        piece.after = TrimmedLength(units, end + 1, length) > 0;
    UInt32 start = UInt32(line.p - units);
    while (start > 0 && units[start - 1] == ' ') --start;
    if (start > 0 && units[start - 1] == '\r') {
        UInt32 from = start - 1;
        while (from > 0 && units[from - 1] != '\r' && units[from - 1] != '\n') --from;
        const UInt32 kept = TrimmedLength(units, from, start - 1);
        piece.before = kept > 0;
        piece.shortBefore = kept == 1;
    }
    return piece;
}

// Serial numbers for the reference removal, -1 for a serial that is none.
Int64 SerialNumber(Span serial)
{
    if (serial.n > 0 && (serial.p[0] == '-' || serial.p[0] == '+')) {
        ++serial.p;
        --serial.n;
    }
    if (serial.n == 0 || serial.n > 18) return -1;
    Int64 value = 0;
    for (UInt32 i = 0; i < serial.n; ++i) {
        if (serial.p[i] < '0' || serial.p[i] > '9') return -1;
        value = value * 10 + (serial.p[i] - '0');
    }
    return value;
}

class Interpreter {
public:
    explicit Interpreter(SOSIFileCls& import) : import(import) {}

    void Run();
    void BuildSurfaces();

private:
    // Reads the group's lines into the current fields and points. With
    // forRing (a surface's referenced group) only its coordinates count.
    void ReadGroup(SOSIFileData& file, Int32 fileIndex, const SOSIPrim& group, Points& points,
                   GroupReading& reading, bool forRing);
    void ReadReferences(SOSIFileData& file, Int32 fileIndex, Words& words, bool forRing);
    bool ReadCoordinate(SOSIFileData& file, Span line, bool useGroupUnit, API_Coord3D& point,
                        bool& bad, bool& far);
    double TypeValue(const TQ_String& objectType, bool& has) const;
    bool NearEarlierPoint(const API_Coord3D& point, double distance);
    void FilterSwarm(Points& points, double distance);
    void AddObject(const SOSIPrim& group, Int32 fileIndex, const Points& points);
    void JoinCurves();
    void AddOrigins();
    // Whether a CR alone is a stray one in the file (LinesEndInLf), found
    // once a file.
    bool StrayCrs(const SOSIFileData& file, Int32 fileIndex);

    SOSIFileCls& import;
    std::vector<char> removed;
    // Per file, the objects of each serial number in the order made.
    std::unordered_map<Int64, std::vector<Int32>> bySerial;
    std::vector<Int32> punktObjects;
    // One grid of the PUNKT objects' first points per filter distance met.
    std::vector<PointGrid> punktGrids;
    PointGrid& PunktGrid(double distance);
    ThinScratch thin;
    // The lines of the group being read.
    LineCursor groupLines;
    // Per file: 0 not yet known, 1 a lone CR is stray, -1 it ends lines.
    std::vector<signed char> strayCrs;
};

bool Interpreter::StrayCrs(const SOSIFileData& file, Int32 fileIndex)
{
    if (fileIndex < 0) return LinesEndInLf(file);
    if (strayCrs.size() <= size_t(fileIndex)) strayCrs.resize(size_t(fileIndex) + 1, 0);
    signed char& known = strayCrs[size_t(fileIndex)];
    if (known == 0) known = LinesEndInLf(file) ? 1 : -1;
    return known > 0;
}

double Interpreter::TypeValue(const TQ_String& objectType, bool& has) const
{
    has = false;
    for (Int32 i = 0; i < import.objectTypes.Count(); ++i) {
        const SOSIOType& type = import.objectTypes[i];
        if (type.name.Compare(objectType) != 0) continue;
        has = type.import != 0 && type.ownDistance != 0;
        return type.distance;
    }
    return 0.0;
}

// A word of at most 15 digits with an optional sign, which ParseNumber would
// read as this same whole number; moves p past it. False for anything else,
// which is left to ParseNumber.
bool PlainInteger(const GSUniChar*& p, const GSUniChar* end, double& value)
{
    const GSUniChar* q = p;
    const bool negative = q < end && *q == '-';
    if (q < end && (*q == '-' || *q == '+')) ++q;
    const GSUniChar* const digits = q;
    UInt64 mantissa = 0;
    while (q < end && UInt32(*q - '0') <= 9) mantissa = mantissa * 10 + UInt64(*q++ - '0');
    if (q == digits || q - digits > 15 || (q < end && *q != ' ')) return false;
    value = negative ? -double(mantissa) : double(mantissa);
    p = q;
    return true;
}

void SkipBlanks(const GSUniChar*& p, const GSUniChar* end)
{
    while (p < end && *p == ' ') ++p;
}

// The usual coordinate line: whole numbers only, as many as the layout needs.
bool ReadPlainCoordinate(Span line, bool withHeight, double& north, double& east, double& height)
{
    const GSUniChar* p = line.p;
    const GSUniChar* const end = line.p + line.n;
    if (!PlainInteger(p, end, north)) return false;
    SkipBlanks(p, end);
    if (p == end || !PlainInteger(p, end, east)) return false;
    if (!withHeight) return true;
    SkipBlanks(p, end);
    return p < end && PlainInteger(p, end, height);
}

bool Interpreter::ReadCoordinate(SOSIFileData& file, Span line, bool useGroupUnit,
                                 API_Coord3D& point, bool& bad, bool& far)
{
    bad = false;
    far = false;
    point = API_Coord3D{0.0, 0.0, 0.0};
    if (line.n == 0 || line.p[0] == '.') return false;
    const double unit = useGroupUnit ? file.groupUnit : file.unit;
    double north = 0.0;
    double east = 0.0;
    double height = 0.0;
    if (ReadPlainCoordinate(line, file.layout == 3, north, east, height)) {
        point.x = east * unit;
        point.y = north * unit;
        point.z = file.layout == 3 ? height * unit : import.currentHeight;
    } else {
        Words words;
        SplitWords(line, words);
        // A coordinate line of one word holds no point it can stand for.
        if (words.count < 2 || !ParseNumber(words.w[0], north) || !ParseNumber(words.w[1], east)) {
            bad = true;
            return false;
        }
        point.x = east * unit;
        point.y = north * unit;
        point.z = import.currentHeight;
        if (file.layout == 3) {
            if (words.count < 3 || !ParseNumber(words.w[2], height)) {
                bad = true;
                return false;
            }
            point.z = height * unit;
        }
    }
    // The origin is added at the end: the point must lie within the bound
    // where it will be.
    if (!WithinSurveyBound(point.x + file.originEast) ||
        !WithinSurveyBound(point.y + file.originNorth) || !WithinSurveyBound(point.z)) {
        far = true;
        return false;
    }
    if (import.skipHeights != 0 && !(point.z > kZero)) return false;
    return true;
}

void Interpreter::ReadReferences(SOSIFileData& file, Int32 fileIndex, Words& words, bool forRing)
{
    TQ_List<TQ_String> open;
    const auto close = [&] {
        if (open.Count() == 0) return;
        SOSIRefs refs;
        refs.serials = open;
        if (!forRing) import.currentReferences.Insert(refs, -1);
        open.Clear();
    };
    const auto word = [&](Span w) {
        if (w.n > 0 && w.p[0] == '(') {
            close();
            ++w.p;
            --w.n;
        }
        const bool closes = w.n > 0 && w.p[w.n - 1] == ')';
        if (closes) --w.n;
        if (w.n > 0 && w.p[0] == ':') {
            ++w.p;
            --w.n;
        }
        open.Insert(ToString(w), -1);
        if (closes) close();
    };
    // Every word of the line, not only the first few the splitter keeps.
    const auto allWords = [&](Span line, bool skipFirst) {
        UInt32 i = 0;
        bool first = true;
        while (i < line.n) {
            while (i < line.n && line.p[i] == ' ') ++i;
            if (i >= line.n) break;
            const UInt32 start = i;
            while (i < line.n && line.p[i] != ' ') ++i;
            if (!(first && skipFirst)) word(Span{line.p + start, i - start});
            first = false;
        }
    };
    (void)file;
    (void)words;
    allWords(groupLines.At(import.lineIndex), true);
    ++import.lineIndex;
    while (import.lineIndex <= import.groupEndIndex) {
        const Span line = groupLines.At(import.lineIndex);
        if (!(Begins(line, ":") || Begins(line, "(:"))) break;
        allWords(line, false);
        ++import.lineIndex;
    }
    if (open.Count() == 0) return;
    if (!forRing) {
        // Only objects of this file carry these serials.
        for (Int32 i = 0; i < open.Count(); ++i) {
            const Int64 number = SerialNumber(Span{open[i].Units(), open[i].Length()});
            auto found = bySerial.find(number);
            if (number < 0 || found == bySerial.end()) continue;
            std::vector<Int32>& list = found->second;
            while (!list.empty() && removed[size_t(list.front())] != 0) list.erase(list.begin());
            if (list.empty()) continue;
            removed[size_t(list.front())] = 1;
            list.erase(list.begin());
        }
    }
    (void)fileIndex;
    close();
}

void Interpreter::ReadGroup(SOSIFileData& file, Int32 fileIndex, const SOSIPrim& group,
                            Points& points, GroupReading& reading, bool forRing)
{
    points.clear();
    import.lineIndex = group.firstLine;
    import.groupEndIndex = std::min(group.lastLine, file.LineCount() - 1);
    groupLines = LineCursor(file, group.textStart, group.textEnd, group.firstLine);
    bool keyMet = false;
    bool afterKey = false;
    bool splitGoesOn = false;  // the coordinate line before goes on behind a stray CR
    while (import.lineIndex <= import.groupEndIndex) {
        const Span line = groupLines.At(import.lineIndex);
        if (!afterKey && line.n > 0 && line.p[0] == '.' && import.lineIndex != group.firstLine) {
            Words words;
            SplitWords(line, words);
            const Span key = words.w[0];
            if (words.count >= 2 && Is(key, "..OBJTYPE")) {
                import.currentObjectType = ToString(words.w[1]);
                ++import.lineIndex;
                continue;
            }
            if (Is(key, "..STRENG")) {
                if (!forRing) {
                    // The words joined by single blanks, the quotes and the
                    // blanks or tabs inside them dropped.
                    std::vector<GSUniChar> text;
                    UInt32 i = key.n + UInt32(key.p - line.p);
                    bool first = true;
                    while (i < line.n) {
                        while (i < line.n && line.p[i] == ' ') ++i;
                        if (i >= line.n) break;
                        if (!first) text.push_back(' ');
                        while (i < line.n && line.p[i] != ' ') text.push_back(line.p[i++]);
                        first = false;
                    }
                    size_t a = 0;
                    size_t b = text.size();
                    if (b > 0 && text[0] == '"') {
                        ++a;
                        while (a < b && (text[a] == ' ' || text[a] == '\t')) ++a;
                    }
                    if (b > a && text[b - 1] == '"') {
                        --b;
                        while (b > a && (text[b - 1] == ' ' || text[b - 1] == '\t')) --b;
                    }
                    TQ_String value("");
                    value.AppendChars(text.data() + a, UInt32(b - a));
                    import.currentTexts.Insert(value, -1);
                }
                ++import.lineIndex;
                continue;
            }
            if (Begins(line, "..REF")) {
                ReadReferences(file, fileIndex, words, forRing);
                continue;
            }
            if (words.count >= 2 && Is(key, "..RADIUS")) {
                double radius = 0.0;
                if (!ParseNumber(words.w[1], radius) || !WithinSurveyBound(radius))
                    reading.badValue = true;
                import.currentRadius = radius;
                ++import.lineIndex;
                continue;
            }
            if (words.count >= 2 && Begins(key, "..H") && Ends(key, "YDE")) {
                double height = 0.0;
                // A height beyond the bound drops the group, not its lines.
                if (!ParseNumber(words.w[1], height) || !WithinSurveyBound(height)) {
                    reading.badValue = true;
                    height = 0.0;
                }
                import.currentHeight = height;
                ++import.lineIndex;
                continue;
            }
            if (words.count >= 2 && Is(key, "...ENHET")) {
                double unit = 0.0;
                if (!ParseNumber(words.w[1], unit) || !(unit > 0.0))
                    reading.badValue = true;
                else
                    file.groupUnit = unit;
                reading.useGroupUnit = true;
                ++import.lineIndex;
                continue;
            }
            if (line.n <= 6 && Begins(line, "..N")) {
                file.layout = line.p[line.n - 1] == 'H' ? 3 : 1;
                keyMet = true;
                afterKey = true;
                ++import.lineIndex;
                continue;
            }
        }
        afterKey = false;
        if (keyMet && import.lineIndex != group.firstLine) {
            // The pieces of a coordinate line that a stray CR split are left
            // out, counted once: read alone, one of them lies far off.
            SplitPiece split;
            if (line.n > 0 && line.p[0] != '.') split = SplitAt(file, line);
            if ((split.after || split.before) && StrayCrs(file, fileIndex)) {
                if (!(split.before && !split.shortBefore && splitGoesOn))
                    ++reading.splitCoordinateLines;
                splitGoesOn = split.after;
                ++import.lineIndex;
                continue;
            }
            splitGoesOn = false;
            API_Coord3D point;
            bool bad = false;
            bool far = false;
            if (ReadCoordinate(file, line, reading.useGroupUnit, point, bad, far))
                points.push_back(point);
            else if (bad)
                ++reading.badCoordinateLines;
            else if (far)
                ++reading.farCoordinateLines;
        }
        ++import.lineIndex;
    }
    // The radius in metres, as the end points are.
    import.currentRadius *= reading.useGroupUnit ? file.groupUnit : file.unit;
}

PointGrid& Interpreter::PunktGrid(double distance)
{
    for (PointGrid& grid : punktGrids)
        if (grid.Cell() == distance) return grid;
    punktGrids.emplace_back(distance);
    PointGrid& grid = punktGrids.back();
    for (Int32 index : punktObjects) grid.Add(import.objects[index].points[0], index);
    return grid;
}

bool Interpreter::NearEarlierPoint(const API_Coord3D& point, double distance)
{
    const double limit = distance * distance;
    return PunktGrid(std::fabs(distance)).Any(point, [&](Int32 index) {
        return removed[size_t(index)] == 0 && Plan2(import.objects[index].points[0], point) < limit;
    });
}

void Interpreter::FilterSwarm(Points& points, double distance)
{
    const double limit = distance * distance;
    Points kept;
    kept.reserve(points.size());
    PointGrid grid(std::fabs(distance));
    for (const API_Coord3D& p : points) {
        if (grid.Any(p, [&](Int32 k) { return Plan2(p, kept[size_t(k)]) < limit; })) continue;
        grid.Add(p, Int32(kept.size()));
        kept.push_back(p);
    }
    // Then the points an earlier PUNKT already holds.
    points.clear();
    for (const API_Coord3D& p : kept)
        if (!NearEarlierPoint(p, distance)) points.push_back(p);
}

void Interpreter::AddObject(const SOSIPrim& group, Int32 fileIndex, const Points& points)
{
    // Built in its slot: a copy into the list would take and clear fresh
    // memory for every point a second time.
    if (!import.objects.Insert(SOSIData(), -1)) return;
    SOSIData& data = import.objects[import.objects.Count() - 1];
    data.name.CopyFrom(group.name);
    data.serial.CopyFrom(group.serial);
    data.kind = group.kind;
    data.objectType.CopyFrom(group.objectType);
    if (!points.empty()) data.points.Append(points.data(), Int32(points.size()));
    data.texts = import.currentTexts;
    data.references = import.currentReferences;
    data.radius = import.currentRadius;
    data.fileIndex = fileIndex;
    removed.push_back(0);
    const Int32 index = import.objects.Count() - 1;
    const Int64 number = SerialNumber(Span{group.serial.Units(), group.serial.Length()});
    if (number >= 0) bySerial[number].push_back(index);
    if (group.kind == SosiKind_Punkt && !points.empty()) {
        punktObjects.push_back(index);
        for (PointGrid& grid : punktGrids) grid.Add(points.front(), index);
    }
    ++import.pointsKept;
}

// The fewest points a kind needs to be drawn at all.
size_t MinimumPoints(UInt16 kind)
{
    switch (kind) {
        case SosiKind_Punkt:
        case SosiKind_Sverm:
        case SosiKind_Sirkel:
        case SosiKind_Tekst:
            return 1;
        case SosiKind_Linje:
        case SosiKind_Kurve:
        case SosiKind_Bue:
            return 2;
        case SosiKind_BueP:
        case SosiKind_SirkelP:
            return 3;
        case SosiKind_Bezier:
            return 4;
        default:
            return 0;
    }
}

void Interpreter::Run()
{
    Int32 selected = 0;
    for (Int32 f = 0; f < import.files.Count(); ++f) {
        SOSIFileData& file = import.files[f];
        for (Int32 g = 0; g < file.groups.Count(); ++g) {
            SOSIPrim& group = file.groups[g];
            group.selected = 0;
            for (Int32 t = 0; t < import.objectTypes.Count(); ++t) {
                const SOSIOType& type = import.objectTypes[t];
                if (type.import != 0 && type.name.Compare(group.objectType) == 0) {
                    group.selected = 1;
                    ++selected;
                    break;
                }
            }
        }
    }
    if (selected == 0) return;

    ProgressWindow progress(1);
    progress.NextPhase(ConcatStrings(LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex),
                                                         kInterpretationText),
                                     ConcatAnsiString(" ", FormatLong(selected)))
                           .ToUniString(),
                       selected);
    progress.LimitUpdates(1000);
    // The host is asked for a cancel every so many groups.
    constexpr Int32 kCancelEvery = 256;
    Int32 running = 0;
    Points points;
    for (Int32 f = 0; f < import.files.Count(); ++f) {
        SOSIFileData& file = import.files[f];
        bySerial.clear();
        for (Int32 g = 0; g < file.groups.Count(); ++g) {
            const SOSIPrim& group = file.groups[g];
            if (group.selected == 0) continue;
            progress.Set(++running);
            if (running % kCancelEvery == 0 && progress.Cancelled()) {
                import.cancelled = true;
                import.objects.Clear();
                return;
            }
            import.ClearGroupState();
            ++import.pointsRead;
            GroupReading reading;
            ReadGroup(file, f, group, points, reading, false);
            import.badCoordinateLines += reading.badCoordinateLines;
            import.farCoordinateLines += reading.farCoordinateLines;
            import.splitCoordinateLines += reading.splitCoordinateLines;
            if (reading.badValue) {
                ++import.badValueGroups;
                continue;
            }
            bool own = false;
            const double value = TypeValue(group.objectType, own);
            const UInt16 kind = group.kind;
            size_t needed = MinimumPoints(kind);
            if (import.skipHeights != 0 && (kind == SosiKind_Linje || kind == SosiKind_Kurve) &&
                points.size() >= 2 && Same3D(points.front(), points.back(), kZero))
                needed = 3;
            if (points.size() < needed) {
                ++import.shortGroups;
                continue;
            }
            const double pointDistance = own ? value : import.filterDistance;
            const double lineDistance = own ? value : import.lineFilterDistance;
            bool keep = true;
            switch (kind) {
                case SosiKind_Punkt:
                    keep = !(std::fabs(pointDistance) >= kZero &&
                             NearEarlierPoint(points.front(), pointDistance));
                    break;
                case SosiKind_Sverm:
                    if (std::fabs(pointDistance) >= kZero) FilterSwarm(points, pointDistance);
                    break;
                case SosiKind_Linje:
                case SosiKind_Kurve:
                    keep = ThinLine(points, lineDistance, thin);
                    break;
                case SosiKind_Bezier:
                    keep = ThinBezier(points, lineDistance);
                    break;
                default:
                    break;
            }
            if (keep) AddObject(group, f, points);
        }
    }
    // The objects the references took away.
    Int32 write = 0;
    for (Int32 i = 0; i < import.objects.Count(); ++i) {
        if (removed[size_t(i)] != 0) continue;
        if (write != i) import.objects.SwapElements(write, i);
        ++write;
    }
    import.objects.Resize(write, true);
    removed.assign(size_t(write), 0);
    if (progress.Cancelled()) {
        import.cancelled = true;
        import.objects.Clear();
        return;
    }
    progress.Close();

    BuildSurfaces();
    if (import.mode == SosiMode_Objects) JoinCurves();
    AddOrigins();
}

void Interpreter::BuildSurfaces()
{
    std::vector<std::unordered_map<std::u16string, Int32>> serials(size_t(import.files.Count()));
    Points points;
    Points ring;
    for (Int32 o = 0; o < import.objects.Count(); ++o) {
        SOSIData& object = import.objects[o];
        if (object.kind != SosiKind_Flate) continue;
        object.rings.Clear();
        if (object.fileIndex < 0 || object.fileIndex >= import.files.Count()) continue;
        SOSIFileData& file = import.files[object.fileIndex];
        auto& index = serials[size_t(object.fileIndex)];
        if (index.empty())
            for (Int32 g = file.groups.Count() - 1; g >= 0; --g) {
                const TQ_String& serial = file.groups[g].serial;
                index[std::u16string(reinterpret_cast<const char16_t*>(serial.Units()),
                                     serial.Length())] = g;
            }
        for (Int32 r = 0; r < object.references.Count(); ++r) {
            const SOSIRefs& refs = object.references[r];
            ring.clear();
            double distance = import.lineFilterDistance;
            for (Int32 k = 0; k < refs.serials.Count(); ++k) {
                Span text{refs.serials[k].Units(), refs.serials[k].Length()};
                const bool reversed = text.n > 0 && text.p[0] == '-';
                if (reversed) {
                    ++text.p;
                    --text.n;
                }
                const auto found =
                    index.find(std::u16string(reinterpret_cast<const char16_t*>(text.p), text.n));
                if (found == index.end()) continue;
                const SOSIPrim& group = file.groups[found->second];
                GroupReading reading;
                ReadGroup(file, object.fileIndex, group, points, reading, true);
                if (reading.badValue) continue;
                if (reversed) std::reverse(points.begin(), points.end());
                size_t first = 0;
                if (!ring.empty() && !points.empty() &&
                    SamePlan(points.front(), ring.back(), kTouch))
                    first = 1;
                ring.insert(ring.end(),
                            points.begin() + std::ptrdiff_t(std::min(first, points.size())),
                            points.end());
                bool own = false;
                const double value = TypeValue(group.objectType, own);
                // A type's own value serves the ring of that group only.
                if (own) distance = value;
            }
            if (import.skipHeights != 0 &&
                (ring.size() <= 1 ||
                 (Same3D(ring.front(), ring.back(), kTouch) && ring.size() < 4))) {
                ++import.droppedRings;
                continue;
            }
            if (ring.size() >= 2 && Same3D(ring.front(), ring.back(), kZero))
                ThinPoints(ring, distance, true, thin);
            if (ring.size() < 4 || !SamePlan(ring.front(), ring.back(), kZero)) {
                ++import.droppedRings;
                continue;
            }
            API_Coord3D& start = ring.front();
            API_Coord3D& end = ring.back();
            if (end.z > start.z) {
                const API_Coord3D& before = ring[ring.size() - 2];
                end.x += (before.x - end.x) / 10000.0;
                end.y += (before.y - end.y) / 10000.0;
                end.z += (before.z - end.z) / 10000.0;
            } else {
                const API_Coord3D& second = ring[1];
                start.x += (second.x - start.x) / 10000.0;
                start.y += (second.y - start.y) / 10000.0;
                start.z += (second.z - start.z) / 10000.0;
            }
            ring.push_back(ring.front());
            SOSICos cos;
            cos.points.Append(ring.data(), Int32(ring.size()));
            object.rings.Insert(cos, -1);
            // The outer ring's zero heights take its lowest height above 0.
            SOSICos& outer = object.rings[0];
            if (outer.points.Count() > 0) {
                double lowest = outer.points[0].z;
                for (Int32 p = 1; p < outer.points.Count(); ++p)
                    if (outer.points[p].z > 0.0 && outer.points[p].z < lowest)
                        lowest = outer.points[p].z;
                if (lowest > 0.0)
                    for (Int32 p = 1; p < outer.points.Count(); ++p)
                        if (outer.points[p].z == 0.0) outer.points[p].z = lowest;
            }
        }
    }
}

// The points a join reads and extends: a surface's outline, else its own.
template <typename Object>
auto& JoinedPoints(Object& object)
{
    return object.kind == SosiKind_Flate ? object.rings[0].points : object.points;
}

// A point of the joins with its cell of the touch distance (PointGrid's
// cells): the index'th point of an object, of its outline for a surface.
// Surfaces are the probes that ask; curves answer.
struct CellPoint {
    Int64 ix;
    Int64 iy;
    Int32 owner;
    Int32 index;
};

void AddCellPoints(std::vector<CellPoint>& items, const TQ_List<API_Coord3D>& points, Int32 owner)
{
    for (Int32 k = 0; k < points.Count(); ++k)
        items.push_back(CellPoint{PointGrid::Index(points[k].x, kTouch),
                                  PointGrid::Index(points[k].y, kTouch), owner, k});
}

// By column, then row: first moved in place into buckets of the columns'
// leading bits, then each bucket sorted on its own, small enough to stay in
// the cache. No second copy of a million points.
void SortByCell(std::vector<CellPoint>& items)
{
    const auto before = [](const CellPoint& a, const CellPoint& b) {
        return a.ix != b.ix ? a.ix < b.ix : a.iy < b.iy;
    };
    constexpr int kBits = 11;
    constexpr size_t kBuckets = size_t(1) << kBits;
    if (items.size() < 4 * kBuckets) {
        std::sort(items.begin(), items.end(), before);
        return;
    }
    Int64 minX = items[0].ix;
    for (const CellPoint& c : items) minX = std::min(minX, c.ix);
    UInt64 spanX = 0;
    for (const CellPoint& c : items) spanX = std::max(spanX, UInt64(c.ix - minX));
    const int shift = std::max(0, int(std::bit_width(spanX)) - kBits);
    const auto bucket = [&](const CellPoint& c) { return size_t(UInt64(c.ix - minX) >> shift); };
    std::vector<size_t> starts(kBuckets + 1, 0);
    for (const CellPoint& c : items) ++starts[bucket(c) + 1];
    for (size_t b = 0; b < kBuckets; ++b) starts[b + 1] += starts[b];
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (size_t b = 0; b < kBuckets; ++b)
        while (next[b] < starts[b + 1]) {
            CellPoint c = items[next[b]];
            for (size_t d = bucket(c); d != b; d = bucket(c)) std::swap(c, items[next[d]++]);
            items[next[b]++] = c;
        }
    for (size_t b = 0; b < kBuckets; ++b)
        std::sort(items.begin() + std::ptrdiff_t(starts[b]),
                  items.begin() + std::ptrdiff_t(starts[b + 1]), before);
}

// The pairs of objects with points within the touch distance whose cells are
// neighbours, as (surface, curve) when surfaces probe, else (lower, higher);
// sorted, each once. The points are sorted by cell and each cell meets its
// neighbours in one sweep, so a million points are not looked up one by one
// in scattered cells.
std::vector<std::pair<Int32, Int32>> TouchingPairs(const TQ_List<SOSIData>& objects,
                                                   std::vector<CellPoint>& items, bool surfaces)
{
    SortByCell(items);
    const auto probe = [&](const CellPoint& c) { return objects[c.owner].kind == SosiKind_Flate; };
    const auto point = [&](const CellPoint& c) -> const API_Coord3D& {
        return JoinedPoints(objects[c.owner])[c.index];
    };
    std::vector<std::pair<Int32, Int32>> pairs;
    const auto meet = [&](const CellPoint& a, const CellPoint& b) {
        if (a.owner == b.owner) return;
        const bool probeA = probe(a);
        if (surfaces && probeA == probe(b)) return;
        if (!Same3D(point(a), point(b), kTouch)) return;
        if (surfaces)
            pairs.emplace_back(probeA ? a.owner : b.owner, probeA ? b.owner : a.owner);
        else
            pairs.emplace_back(std::min(a.owner, b.owner), std::max(a.owner, b.owner));
    };
    const size_t n = items.size();
    // The first point of the next column at or past the row below.
    size_t right = 0;
    for (size_t a = 0; a < n;) {
        const Int64 ix = items[a].ix;
        const Int64 iy = items[a].iy;
        size_t end = a + 1;
        while (end < n && items[end].ix == ix && items[end].iy == iy) ++end;
        for (size_t i = a; i < end; ++i)
            for (size_t j = i + 1; j < end; ++j) meet(items[i], items[j]);
        for (size_t j = end; j < n && items[j].ix == ix && items[j].iy == iy + 1; ++j)
            for (size_t i = a; i < end; ++i) meet(items[i], items[j]);
        while (right < n && (items[right].ix < ix + 1 ||
                             (items[right].ix == ix + 1 && items[right].iy < iy - 1)))
            ++right;
        for (size_t j = right; j < n && items[j].ix == ix + 1 && items[j].iy <= iy + 1; ++j)
            for (size_t i = a; i < end; ++i) meet(items[i], items[j]);
        a = end;
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    return pairs;
}

// Appends each of the pieces after a run break, whole: a piece that starts
// on the point before keeps that point, or the run that follows would start
// at its second point and lose its first segment. The target is written once.
void AppendPieces(TQ_List<API_Coord3D>& target,
                  const std::vector<const TQ_List<API_Coord3D>*>& pieces)
{
    size_t total = size_t(target.Count());
    for (const TQ_List<API_Coord3D>* piece : pieces) total += size_t(piece->Count()) + 1;
    Points joined;
    joined.reserve(total);
    joined.assign(target.Data(), target.Data() + target.Count());
    for (const TQ_List<API_Coord3D>* piece : pieces) {
        joined.push_back(SosiRunBreak());
        joined.insert(joined.end(), piece->Data(), piece->Data() + piece->Count());
    }
    target.Clear();
    target.Append(joined.data(), Int32(joined.size()));
}

// Curves that touch become one object; so do a surface's outline and the
// curves (other than cut edges) that touch it. A curve takes the later curves
// that touch its own points (until its turn it holds no other), in order,
// unless an earlier one took them first.
void Interpreter::JoinCurves()
{
    const Int32 count = import.objects.Count();
    std::vector<char> gone(size_t(count), 0);
    std::vector<CellPoint> items;
    const auto gather = [&](auto chosen) {
        items.clear();
        size_t total = 0;
        for (Int32 i = 0; i < count; ++i)
            if (chosen(i)) total += size_t(JoinedPoints(import.objects[i]).Count());
        items.reserve(total);
        for (Int32 i = 0; i < count; ++i)
            if (chosen(i)) AddCellPoints(items, JoinedPoints(import.objects[i]), i);
    };
    std::vector<const TQ_List<API_Coord3D>*> pieces;
    const auto join = [&](bool surfaces) {
        const auto pairs = TouchingPairs(import.objects, items, surfaces);
        for (size_t p = 0; p < pairs.size();) {
            const Int32 taker = pairs[p].first;
            pieces.clear();
            for (; p < pairs.size() && pairs[p].first == taker; ++p) {
                const Int32 taken = pairs[p].second;
                if (gone[size_t(taker)] != 0 || gone[size_t(taken)] != 0) continue;
                pieces.push_back(&import.objects[taken].points);
                gone[size_t(taken)] = 1;
            }
            if (!pieces.empty()) AppendPieces(JoinedPoints(import.objects[taker]), pieces);
        }
    };
    const auto isCurve = [&](Int32 i) { return import.objects[i].kind == SosiKind_Kurve; };
    const auto isSurface = [&](Int32 i) {
        return import.objects[i].kind == SosiKind_Flate && import.objects[i].rings.Count() > 0;
    };
    gather(isCurve);
    join(false);
    // Without a surface the curves need no cells.
    bool surfaces = false;
    for (Int32 s = 0; s < count && !surfaces; ++s) surfaces = isSurface(s);
    if (surfaces) {
        const TQ_String cutEdge("KantUtsnitt");
        gather([&](Int32 i) {
            return isSurface(i) || (gone[size_t(i)] == 0 && isCurve(i) &&
                                    import.objects[i].objectType.Compare(cutEdge) != 0);
        });
        join(true);
    }
    Int32 write = 0;
    for (Int32 i = 0; i < count; ++i) {
        if (gone[size_t(i)] != 0) continue;
        if (write != i) import.objects.SwapElements(write, i);
        ++write;
    }
    import.objects.Resize(write, true);
}

void Interpreter::AddOrigins()
{
    const auto shift = [](TQ_List<API_Coord3D>& points, double east, double north) {
        for (Int32 i = 0; i < points.Count(); ++i) {
            if (IsSeparator(points[i])) continue;
            points[i].x += east;
            points[i].y += north;
        }
    };
    for (Int32 o = 0; o < import.objects.Count(); ++o) {
        SOSIData& object = import.objects[o];
        if (object.fileIndex < 0 || object.fileIndex >= import.files.Count()) continue;
        const SOSIFileData& file = import.files[object.fileIndex];
        if (std::fabs(file.originEast) < kZero && std::fabs(file.originNorth) < kZero) continue;
        shift(object.points, file.originEast, file.originNorth);
        for (Int32 r = 0; r < object.rings.Count(); ++r)
            shift(object.rings[r].points, file.originEast, file.originNorth);
    }
}

}  // namespace

void InterpretSosiFile(SOSIFileCls& import)
{
    Interpreter(import).Run();
}

void BuildSosiSurfaces(SOSIFileCls& import)
{
    Interpreter(import).BuildSurfaces();
}
