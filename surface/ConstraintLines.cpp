#include "surface/ConstraintLines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "APIErrors.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/settings/ConstraintSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/CurveUtils.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

SurveyInputReadout gSurveyInputReadout = {nullptr, nullptr, nullptr};

namespace {

constexpr Int32 kHotspotNeig = 50;
constexpr Int32 kSubElementType = 29;

enum : Int32 { kPromptFirst = 8, kPromptSecond = 9 };
constexpr Int32 kEntryCrossingRemoved = 63;

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

TQ_String Prompt(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), entry);
}

void PrepareReadout()
{
    if (gSurveyInputReadout.prepare != nullptr) gSurveyInputReadout.prepare();
}

void ResetReadout()
{
    if (gSurveyInputReadout.reset != nullptr) gSurveyInputReadout.reset();
}

bool LessByX(const API_Coord& a, const API_Coord& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

API_Coord Plan(const API_Coord3D& point)
{
    return API_Coord{point.x, point.y};
}

// Whether the click names a survey point: snapped to a hotspot tagged as
// one, or else lying on one; in the second case the point moves onto it.
bool AcceptSurveyPoint(API_Coord3D& point, const API_Neig& neig,
                       const TQ_List<API_Element>& elements, bool& snappedToHotspot)
{
    snappedToHotspot = false;
    if (neig.kind == kHotspotNeig) {
        API_Element element;
        if (GetElementAtNeig(neig, element, nullptr) == NoError) {
            snappedToHotspot = true;
            ElementTag tag;
            if (HasElementTag(tag, TagKind::TerrainPoint, element, true)) return true;
        }
    }
    for (Int32 i = 0; i < elements.Count(); ++i) {
        const API_Coord position = elements[i].hotspot.position;
        if (PointsCoincide(position, Plan(point), kCoincide)) {
            point = {position.x, position.y, 0.0};
            return true;
        }
    }
    return false;
}

// The user's input of one constraint: true with begin and end set, false
// when the input ends (result 0 when the user ended it).
bool ConstraintInputLoop(ConstraintToolData&, API_Coord3D& begin, API_Coord3D& end, bool chain,
                         Int32& result)
{
    result = 0;
    TQ_List<API_Element> elements;
    if (!CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, true, elements)) return false;
    API_InputOptions options;
    FillInputOptions(options, 28, 29, 30, 31, 32, 33, 34, 35);
    PrepareReadout();

    bool needFirst = !chain;
    for (;;) {
        if (needFirst) {
            API_Coord3D point{};
            API_Neig neig{};
            GSErrCode err = NoError;
            HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
                err = GetPointWithPrompt(point, neig, Prompt(kPromptFirst), &options, nullptr,
                                         nullptr, nullptr, TQ_NoSnapFilter,
                                         gSurveyInputReadout.feedback, nullptr, true);
                return NoError;
            });
            if (err != NoError) {
                if (err != APIERR_CANCEL) result = TQ_ErrPointInput;
                ResetReadout();
                return false;
            }
            bool snapped = false;
            if (!AcceptSurveyPoint(point, neig, elements, snapped)) {
                ShowErrorAlert(TQ_ErrSelectPoint);
                continue;
            }
            begin = point;
            needFirst = false;
        }

        API_LineInput record;
        PrepareLineInput(record, begin, Prompt(kPromptSecond), &options, 0, nullptr, nullptr,
                         TQ_NoSnapFilter);
        gLastInputState.startPoint = begin;
        gInputFeedback = gSurveyInputReadout.feedback;
        GSErrCode err = NoError;
        HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
            err = HostInterface(APIIo_LineInput, &record,
                                reinterpret_cast<void*>(&InputRubberLineCallback));
            return NoError;
        });
        if (err != NoError) {
            if (err != APIERR_CANCEL) result = TQ_ErrLineInput;
            ResetReadout();
            return false;
        }
        API_Coord3D clicked = record.endPoint;
        bool snapped = false;
        if (!AcceptSurveyPoint(clicked, record.neig, elements, snapped)) {
            ShowErrorAlert(TQ_ErrSelectPoint);
            if (snapped) needFirst = true;
            continue;
        }
        end = clicked;
        if (PointsCoincide(Plan(end), Plan(begin), kCoincide)) {
            ResetReadout();
            return false;
        }
        if (ConstraintCrossesOthers(Plan(begin), Plan(end), true)) {
            ShowErrorAlert(TQ_ErrConstraintCrosses);
            continue;
        }
        ResetReadout();
        return true;
    }
}

bool CreateConstraintLine(const ConstraintToolData& tool, const API_Coord3D& begin,
                          const API_Coord3D& end)
{
    API_Element line;
    std::memset(&line, 0, sizeof line);
    line.header.type = API_LineID;
    if (HostGetElementDefaults(&line, nullptr) != NoError) return false;
    line.header.story = Int16(GetCurrentStoryIndex());
    line.header.layer = tool.settings.layer;
    line.line.lineType = tool.settings.lineType;
    line.line.pen = tool.settings.pen;
    line.line.begin = Plan(begin);
    line.line.end = Plan(end);
    if (CreateElementAndSelect(&line, nullptr, false) != NoError) return false;
    // Watched as the imported lines are, so that a dragged line is put back.
    RegisterCreatedElement(line);
    API_Element created;
    if (GetElementByGuid(created, line.header.guid) != NoError) return false;
    ElementTag tag;
    tag.Clear();
    return tag.Write(TagKind::ConstraintLine, created);
}

bool PenIsWritten(Int32 type)
{
    return type >= API_HatchID && type <= API_SplineID;
}

bool ApplyConstraintSettings(ConstraintToolData& tool, TQ_List<API_Element>& selected)
{
    const bool penChanged = tool.changeFlags[ConstraintSettings::kPen] != 0;
    const bool lineTypeChanged = tool.changeFlags[ConstraintSettings::kLineType] != 0;
    const bool layerChanged = tool.changeFlags[ConstraintSettings::kLayer] != 0;
    if (!penChanged && !lineTypeChanged && !layerChanged) return true;
    HostDeselectAll();
    bool ok = true;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        for (Int32 i = 0; i < selected.Count() && ok; ++i) {
            API_Element element = selected[i];
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            if (layerChanged) {
                element.header.layer = tool.settings.layer;
                std::memset(&mask.header.layer, 0xff, sizeof mask.header.layer);
            }
            const Int32 type = element.header.type;
            // The pen and line type sit at the same place in lines only;
            // other types take what their record has.
            if (type == API_LineID) {
                if (penChanged) {
                    element.line.pen = tool.settings.pen;
                    std::memset(&mask.line.pen, 0xff, sizeof mask.line.pen);
                }
                if (lineTypeChanged) {
                    element.line.lineType = tool.settings.lineType;
                    std::memset(&mask.line.lineType, 0xff, sizeof mask.line.lineType);
                }
            } else if (type == API_PolyLineID) {
                if (penChanged) {
                    element.polyLine.pen = tool.settings.pen;
                    std::memset(&mask.polyLine.pen, 0xff, sizeof mask.polyLine.pen);
                }
                if (lineTypeChanged) {
                    element.polyLine.lineType = tool.settings.lineType;
                    std::memset(&mask.polyLine.lineType, 0xff, sizeof mask.polyLine.lineType);
                }
            } else if (type == API_HatchID) {
                if (penChanged && PenIsWritten(type)) {
                    element.hatch.contourPen = tool.settings.pen;
                    std::memset(&mask.hatch.contourPen, 0xff, sizeof mask.hatch.contourPen);
                }
                if (lineTypeChanged) {
                    element.hatch.lineType = tool.settings.lineType;
                    std::memset(&mask.hatch.lineType, 0xff, sizeof mask.hatch.lineType);
                }
            }
            GS::Array<API_Guid> one;
            one.Push(element.header.guid);
            if (HostChangeElementParameters(one, &element, nullptr, &mask) != NoError) ok = false;
        }
        return NoError;
    });
    return ok;
}

// A line's ends, all the crossing test reads.
struct PlanEnds {
    API_Coord begin;
    API_Coord end;
};

// A constraint line as the crossing clean-up reads it.
struct PlanLine : PlanEnds {
    API_Guid guid;
};

bool Finite(const PlanEnds& l)
{
    return std::isfinite(l.begin.x) && std::isfinite(l.begin.y) && std::isfinite(l.end.x) &&
           std::isfinite(l.end.y);
}

bool GuidLess(const API_Guid& a, const API_Guid& b)
{
    return std::memcmp(&a, &b, sizeof a) < 0;
}

void SortUnique(std::vector<API_Guid>& guids)
{
    std::sort(guids.begin(), guids.end(), GuidLess);
    guids.erase(std::unique(guids.begin(), guids.end()), guids.end());
}

// A list of lines noted again and again while no clean-up runs (the 3D
// window): kept unique whenever it has doubled.
class NotedLines {
public:
    void Note(const API_Guid& guid)
    {
        guids.push_back(guid);
        if (guids.size() < 2 * uniqueSize + 64) return;
        SortUnique(guids);
        uniqueSize = guids.size();
    }
    void Clear()
    {
        guids.clear();
        uniqueSize = 0;
    }
    const std::vector<API_Guid>& Guids() const { return guids; }

private:
    std::vector<API_Guid> guids;
    size_t uniqueSize = 0;
};

// The lines a clean-up must read, with their neighbours, to delete what a
// scan of every line deletes. Once a whole scan has run, every crossing pair
// of the project holds one of them: a line the host reported new, copied,
// changed, edited, undone or redone since the last clean-up, one a hook
// moved, or one a clean-up could not delete. Copies stay for good: the host
// reports none of their later changes.
struct CrossingRecord {
    bool complete = false;
    NotedLines changed;
    NotedLines copies;

    void Note(const API_Guid& guid, bool copy)
    {
        try {
            // Until a whole scan has run, the next clean-up reads every line.
            if (complete) changed.Note(guid);
            if (copy) copies.Note(guid);
        } catch (...) {
            // A line left out would hide its crossings: read every line
            // next time.
            complete = false;
            throw;
        }
    }
};
CrossingRecord gCrossingRecord;

struct GuidHash {
    size_t operator()(const API_Guid& guid) const
    {
        UInt64 half[2];
        std::memcpy(half, &guid, sizeof half);
        return size_t(half[0] ^ (half[1] * 0x9e3779b97f4a7c15ull));
    }
};

// The lines cut into pieces in square cells about twice as wide as the
// median line is long, each piece in every cell its box touches: a line
// meets only the lines near it, however long it is or however far apart the
// lines lie, and the pieces stay a few per line.
// Lines' ends where each line's begin is kept only when it is not the end
// of the line before: a survey's lines run on from one another, and the
// clean-up reads a million of them when the elements fill the memory.
class ChainedEnds {
public:
    void Reserve(size_t n)
    {
        points.reserve(n + 1);
        breaks.reserve(n / 64 + 1);
        breaksBefore.reserve(n / 64 + 1);
    }
    void Push(const PlanEnds& line)
    {
        const size_t i = count++;
        if (i % 64 == 0) {
            breaksBefore.push_back(breaksBefore.empty() ? 0
                                                        : breaksBefore.back() +
                                                              UInt32(std::popcount(breaks.back())));
            breaks.push_back(0);
        }
        // The very bytes: a begin only equal to the end before is kept.
        if (points.empty() || std::memcmp(&points.back(), &line.begin, sizeof line.begin) != 0) {
            breaks.back() |= UInt64(1) << (i % 64);
            points.push_back(line.begin);
        }
        points.push_back(line.end);
    }
    size_t size() const { return count; }
    PlanEnds operator[](size_t i) const
    {
        // Line i begins at the end of line i - 1 moved on by the begins
        // kept up to and with its own.
        const UInt64 upTo = breaks[i / 64] & (~UInt64(0) >> (63 - i % 64));
        const size_t begin = i + breaksBefore[i / 64] + size_t(std::popcount(upTo)) - 1;
        return {points[begin], points[begin + 1]};
    }

private:
    std::vector<API_Coord> points;
    std::vector<UInt64> breaks;        // a bit for each line whose begin is kept
    std::vector<UInt32> breaksBefore;  // the bits set in the words before
    size_t count = 0;
};

template <typename Lines>
class CrossingCells {
public:
    explicit CrossingCells(const Lines& lines) : lines(lines)
    {
        const Int32 n = Int32(lines.size());
        seen.assign(size_t(n), -1);
        ChooseCells();
        size_t count = 0;
        for (Int32 i = 0; i < n; ++i) ForEachCell(i, [&](UInt64) { ++count; });

        // The cells' lines, cell by cell, and each line's cells.
        std::vector<Int32> perLine(size_t(n) + 1, 0);
        if (!FillFromTable(count, perLine)) FillFromSort(count, perLine);
        for (Int32 i = 0; i < n; ++i) perLine[size_t(i) + 1] += perLine[size_t(i)];
        // Each line's cells from its end back, the cells taken from the last:
        // they come out in order, and the counts become the starts one place
        // on, with no second list of a million lines.
        lineCells.resize(cellLines.size());
        for (size_t c = cellStart.size() - 1; c-- > 0;)
            for (Int32 k = cellStart[c]; k < cellStart[c + 1]; ++k)
                lineCells[size_t(--perLine[size_t(cellLines[size_t(k)]) + 1])] = Int32(c);
        std::copy(perLine.begin() + 1, perLine.end(), perLine.begin());
        perLine.back() = Int32(lineCells.size());
        lineStart = std::move(perLine);
    }

    // Calls visit(j) once for every later line j that shares a cell with
    // line i.
    template <typename Visit>
    void ForLaterNeighbours(Int32 i, Visit visit)
    {
        for (Int32 k = lineStart[size_t(i)]; k < lineStart[size_t(i) + 1]; ++k) {
            const Int32 cell = lineCells[size_t(k)];
            const auto first = cellLines.begin() + cellStart[size_t(cell)];
            const auto last = cellLines.begin() + cellStart[size_t(cell) + 1];
            for (auto j = std::upper_bound(first, last, i); j != last; ++j) {
                if (seen[size_t(*j)] == i) continue;
                seen[size_t(*j)] = i;
                visit(*j);
            }
        }
    }

private:
    struct Entry {
        UInt64 key;
        Int32 line;
        bool operator<(const Entry& o) const
        {
            return key < o.key || (key == o.key && line < o.line);
        }
        bool operator==(const Entry& o) const { return key == o.key && line == o.line; }
    };

    // The pieces of all lines stay below this many per line beside one each.
    static constexpr double kPiecesPerLine = 4.0;
    // Cell numbers along an axis fit in 32 bits with room to spare.
    static constexpr double kMostCellsAcross = 1073741824.0;

    // Each piece's cell and line, sorted and each pair once: the cells'
    // lines in cellLines and cellStart, and each line's count in perLine
    // (after its own place).
    void FillFromSort(size_t count, std::vector<Int32>& perLine)
    {
        const Int32 n = Int32(lines.size());
        std::vector<Entry> entries;
        entries.reserve(count);
        for (Int32 i = 0; i < n; ++i)
            ForEachCell(i, [&](UInt64 key) { entries.push_back({key, i}); });
        std::sort(entries.begin(), entries.end());
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        cellLines.reserve(entries.size());
        cellStart.reserve(entries.size() + 1);
        for (size_t e = 0; e < entries.size(); ++e) {
            if (e == 0 || entries[e].key != entries[e - 1].key)
                cellStart.push_back(Int32(cellLines.size()));
            cellLines.push_back(entries[e].line);
            ++perLine[size_t(entries[e].line) + 1];
        }
        cellStart.push_back(Int32(cellLines.size()));
    }

    // The same lists through a table of every cell across the lines' box,
    // where there are no more cells than pieces, as in a survey: the lines
    // are counted into their cells and then placed, in line order, with no
    // list of pieces to sort, half the memory and most of the time. False,
    // with nothing filled, where the table would be larger.
    bool FillFromTable(size_t count, std::vector<Int32>& perLine)
    {
        const Int32 n = Int32(lines.size());
        const UInt64 across = Cell(xMax + 2.0 * reach, originX) + 1;
        const UInt64 down = Cell(yMax + 2.0 * reach, originY) + 1;
        if (across > std::min<UInt64>(count, INT32_MAX) / down) return false;
        const size_t cells = size_t(across * down);
        // At first the last line counted in the cell, then the cell's number
        // among those that hold a line.
        std::vector<Int32> number(cells, -1);
        // At first the cell's count of lines, then where its next one goes.
        std::vector<Int32> next(cells, 0);
        bool inside = true;
        const auto cellOf = [&](UInt64 key) {
            const UInt64 cx = key >> 32, cy = key & 0xffffffffu;
            if (cx >= across || cy >= down) inside = false;
            return inside ? size_t(cx * down + cy) : 0;
        };
        for (Int32 i = 0; i < n && inside; ++i)
            ForEachCell(i, [&](UInt64 key) {
                const size_t c = cellOf(key);
                if (!inside || number[c] == i) return;
                number[c] = i;
                ++next[c];
                ++perLine[size_t(i) + 1];
            });
        if (!inside) {
            std::fill(perLine.begin(), perLine.end(), 0);
            return false;
        }
        Int32 placed = 0;
        for (size_t c = 0; c < cells; ++c) {
            if (next[c] == 0) continue;
            number[c] = Int32(cellStart.size());
            cellStart.push_back(placed);
            const Int32 held = next[c];
            next[c] = placed;
            placed += held;
        }
        cellStart.push_back(placed);
        cellLines.resize(size_t(placed));
        // A line comes into a cell once: the cell's last line so far is it.
        for (Int32 i = 0; i < n; ++i)
            ForEachCell(i, [&](UInt64 key) {
                const size_t c = cellOf(key);
                Int32& at = next[c];
                if (at > cellStart[size_t(number[c])] && cellLines[size_t(at) - 1] == i) return;
                cellLines[size_t(at++)] = i;
            });
        return true;
    }

    static double Extent(const PlanEnds& l)
    {
        return std::max(std::fabs(l.end.x - l.begin.x), std::fabs(l.end.y - l.begin.y));
    }

    void ChooseCells()
    {
        std::vector<double> extents;
        extents.reserve(lines.size());
        double total = 0.0;
        double xMin = 0.0, yMin = 0.0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const PlanEnds& l = lines[i];
            if (!Finite(l)) continue;
            if (extents.empty()) {
                xMin = xMax = l.begin.x;
                yMin = yMax = l.begin.y;
            }
            xMin = std::min({xMin, l.begin.x, l.end.x});
            xMax = std::max({xMax, l.begin.x, l.end.x});
            yMin = std::min({yMin, l.begin.y, l.end.y});
            yMax = std::max({yMax, l.begin.y, l.end.y});
            extents.push_back(Extent(l));
            total += extents.back();
        }
        // A crossing the test finds lies on both lines but for rounding,
        // which grows with the coordinates' size: a piece reaches this far.
        reach = 1e-5 + 1e-9 * std::max({std::fabs(xMin), std::fabs(xMax), std::fabs(yMin),
                                        std::fabs(yMax)});
        originX = xMin - 2.0 * reach;
        originY = yMin - 2.0 * reach;
        double median = 0.0;
        if (!extents.empty()) {
            const auto middle = extents.begin() + std::ptrdiff_t(extents.size() / 2);
            std::nth_element(extents.begin(), middle, extents.end());
            median = *middle;
        }
        // A few very long lines widen the cells rather than flood them with
        // pieces; the cells stay wider than the reach and few enough across.
        const double span = std::max(xMax - xMin, yMax - yMin) + 4.0 * reach;
        cell = std::max({2.0 * median, total / (kPiecesPerLine * double(extents.size() + 1)),
                         4.0 * reach, span / kMostCellsAcross});
    }

    // Calls add(key) for every cell a piece of line i touches (a cell may
    // come more than once); none for a line with a coordinate that is not
    // a number, which crosses nothing.
    template <typename Add>
    void ForEachCell(Int32 i, Add add) const
    {
        const PlanEnds& l = lines[size_t(i)];
        if (!Finite(l)) return;
        const double pieces = std::max(1.0, std::ceil(Extent(l) / cell));
        const Int32 count = Int32(pieces);
        const double dx = l.end.x - l.begin.x, dy = l.end.y - l.begin.y;
        double x0 = l.begin.x, y0 = l.begin.y;
        for (Int32 k = 1; k <= count; ++k) {
            const double t = double(k) / pieces;
            const double x1 = k == count ? l.end.x : l.begin.x + t * dx;
            const double y1 = k == count ? l.end.y : l.begin.y + t * dy;
            const UInt64 cx0 = Cell(std::min(x0, x1) - reach, originX);
            const UInt64 cx1 = Cell(std::max(x0, x1) + reach, originX);
            const UInt64 cy0 = Cell(std::min(y0, y1) - reach, originY);
            const UInt64 cy1 = Cell(std::max(y0, y1) + reach, originY);
            for (UInt64 cx = cx0; cx <= cx1; ++cx)
                for (UInt64 cy = cy0; cy <= cy1; ++cy) add((cx << 32) | cy);
            x0 = x1;
            y0 = y1;
        }
    }

    UInt64 Cell(double v, double origin) const
    {
        const double c = std::floor((v - origin) / cell);
        return c > 0.0 ? UInt64(c) : 0;
    }

    const Lines& lines;
    double originX = 0.0, originY = 0.0, cell = 1.0, reach = 1e-5;
    double xMax = 0.0, yMax = 0.0;  // the far corner of the lines' box
    std::vector<Int32> cellLines;   // by cell, each cell's lines in order
    std::vector<Int32> cellStart;
    std::vector<Int32> lineCells;  // by line, the cells it touches
    std::vector<Int32> lineStart;
    std::vector<Int32> seen;  // the line whose neighbours last met it
};

bool ShareEnd(const PlanEnds& a, const PlanEnds& b)
{
    return PointsCoincide(a.begin, b.begin, kCoincide) ||
           PointsCoincide(a.begin, b.end, kCoincide) || PointsCoincide(a.end, b.begin, kCoincide) ||
           PointsCoincide(a.end, b.end, kCoincide);
}

// The crossing test of the pruning: ends included, parallel lines never.
bool LinesCross(const PlanEnds& a, const PlanEnds& b)
{
    const double xA1 = a.begin.x, yA1 = a.begin.y, xA2 = a.end.x, yA2 = a.end.y;
    const double xB1 = b.begin.x, yB1 = b.begin.y, xB2 = b.end.x, yB2 = b.end.y;
    const double d = (yB2 - yB1) * (xA2 - xA1) - (xB2 - xB1) * (yA2 - yA1);
    if (std::fabs(d) < 1e-5) return false;
    const double t = ((yA1 - yB1) * (xA2 - xA1) + (xB1 - xA1) * (yA2 - yA1)) / d;
    double s;
    if (std::fabs(xA2 - xA1) >= 1e-5)
        s = (t * (xB2 - xB1) + xB1 - xA1) / (xA2 - xA1);
    else
        s = (t * (yB2 - yB1) + yB1 - yA1) / (yA2 - yA1);
    return t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0;
}

// Only lines have ends to check: a batch of points and other elements asks
// nothing of the survey points. A head without its type may be a line.
bool HoldsLines(const TQ_List<API_Elem_Head>& heads)
{
    for (Int32 i = 0; i < heads.Count(); ++i)
        if (heads[i].type == API_LineID || heads[i].type == API_ZombieElemID) return true;
    return false;
}

void ShowCrossingRemoved(Int32 removed)
{
    TQ_String text =
        LoadLocalizedString(UInt16(TQ_StrDialogTexts + gLanguageIndex), kEntryCrossingRemoved);
    char number[16];
    std::snprintf(number, sizeof number, " %d", static_cast<int>(removed));
    text.AppendAnsi(number);
    TQ_String empty;
    empty.AssignAnsi("");
    ShowAlert(TQ_AlertWarning, empty, text, empty);
}

}  // namespace

bool SurveyPointIndex::Collect()
{
    positions.Clear();
    if (!ForEachTaggedElement(TagKind::TerrainPoint, API_HotspotID, true,
                              [&](const API_Element& point) { Add(point.hotspot.position); }))
        return false;
    Finish();
    return true;
}

void SurveyPointIndex::Add(const API_Coord& position)
{
    positions.Insert(position, -1);
}

void SurveyPointIndex::Finish()
{
    if (positions.Count() > 1) std::sort(&positions[0], &positions[0] + positions.Count(), LessByX);
}

bool SurveyPointIndex::Contains(const API_Coord& point) const
{
    if (positions.Count() == 0) return false;
    const API_Coord* first = &positions[0];
    const API_Coord* last = first + positions.Count();
    const API_Coord low{point.x - kCoincide, -1e308};
    for (const API_Coord* p = std::lower_bound(first, last, low, LessByX);
         p != last && p->x < point.x + kCoincide; ++p)
        if (PointsCoincide(*p, point, kCoincide)) return true;
    return false;
}

ConstraintToolData::ConstraintToolData() : changeFlags{} {}
ConstraintToolData::~ConstraintToolData() = default;

GSErrCode GetElementByGuid(API_Element& element, const API_Guid& guid)
{
    std::memset(&element, 0, sizeof element);
    element.header.guid = guid;
    return HostGetElement(&element);
}

bool IsCurrentWindowFloorPlan()
{
    API_WindowInfo window{};
    return HostDatabase(APIDb_GetWindow, &window) == NoError && window.typeID == APIWind_FloorPlan;
}

GSErrCode GetElementAtNeig(const API_Neig& neig, API_Element& element, API_ElementMemo* memo)
{
    API_DatabaseInfo current{};
    GSErrCode err = HostDatabase(APIDb_GetDatabase, &current);
    if (err != NoError) return err;
    API_WindowInfo window{};
    HostDatabase(APIDb_GetWindow, &window);
    const bool inView = window.typeID == APIWind_Section || window.typeID == APIWind_Elevation ||
                        window.typeID == APIWind_InteriorElevation;
    if (!inView) err = MakeDatabaseCurrent(APIWind_FloorPlan);
    if (err == NoError) err = GetElementByGuid(element, neig.guid);
    if (err == NoError && inView && element.header.type == kSubElementType) {
        // A picked part stands for its owner on the floor plan.
        err = MakeDatabaseCurrent(APIWind_FloorPlan);
        if (err == NoError) err = GetElementByGuid(element, element.header.groupGuid);
    }
    if (err == NoError && memo != nullptr) err = GetElementMemo(memo, element);
    const GSErrCode back = HostDatabase(APIDb_ChangeDatabase, &current);
    return err != NoError ? err : back;
}

Int32 CreateConstraint(ConstraintToolData& tool)
{
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    tool.settings = gAppData->constraintSettings;
    gSettingsMode = SettingsMode::Create;
    ConstraintDialogData dialog;
    if (RunConstraintSettingsDialog(dialog, &tool.settings)) {
        TakeChangeFlags(tool.changeFlags, dialog.changed);
    } else if (dialog.header.resultFlag == 0) {
        return 0;
    }
    gAppData->constraintSettings = tool.settings;
    gOwnElementCreation = true;

    bool first = true;
    bool created = false;
    API_Coord3D begin{};
    API_Coord3D end{};
    for (;;) {
        if (!first) begin = end;
        Int32 result = 0;
        if (!ConstraintInputLoop(tool, begin, end, !first, result)) {
            if (result != 0) return result;
            if (!created) gOwnElementCreation = false;
            return 0;
        }
        bool made = false;
        // Each command's batch uses up the mark: set it for every line.
        HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
            gOwnElementCreation = true;
            made = CreateConstraintLine(tool, begin, end);
            return NoError;
        });
        if (made) {
            first = false;
            created = true;
        } else {
            ShowErrorAlert(TQ_ErrObject);
        }
    }
}

Int32 EditSelectedConstraint(ConstraintToolData& tool, TQ_List<API_Element>& selected)
{
    if (selected.Count() > 0) {
        const API_Element& first = selected[0];
        tool.settings.layer = first.header.layer;
        tool.settings.lineType = 0;
        tool.settings.pen = 0;
        if (first.header.type == API_LineID) {
            tool.settings.lineType = first.line.lineType;
            tool.settings.pen = first.line.pen;
        } else if (first.header.type == API_PolyLineID) {
            tool.settings.lineType = first.polyLine.lineType;
            tool.settings.pen = first.polyLine.pen;
        } else if (first.header.type == API_HatchID) {
            tool.settings.lineType = first.hatch.lineType;
            tool.settings.pen = first.hatch.contourPen;
        }
    }
    gSettingsMode = SettingsMode::Edit;
    ConstraintDialogData dialog;
    if (!RunConstraintSettingsDialog(dialog, &tool.settings)) return 0;
    TakeChangeFlags(tool.changeFlags, dialog.changed);
    return ApplyConstraintSettings(tool, selected) ? 0 : TQ_ErrObject;
}

bool CheckNewConstraintEnds(void*, TQ_List<API_Elem_Head>& heads)
{
    if (!IsCurrentWindowFloorPlan() || !HoldsLines(heads)) return true;
    SurveyPointIndex points;
    if (!points.Collect()) return false;
    GS::Array<API_Guid> detached;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        if (!HostFilterElement(heads[i].guid, API_Filter_Editable)) continue;
        API_Element line;
        if (GetElementByGuid(line, heads[i].guid) != NoError) continue;
        ElementTag tag;
        if (line.header.type != API_LineID || !tag.Read(TagKind::ConstraintLine, line)) continue;
        if (!points.Contains(line.line.begin) || !points.Contains(line.line.end))
            detached.Push(line.header.guid);
    }
    if (detached.GetSize() > 0 && HostDeleteElements(detached) != NoError) {
        for (UInt32 i = 0; i < detached.GetSize(); ++i) {
            GS::Array<API_Guid> one;
            one.Push(detached[i]);
            HostDeleteElements(one);
        }
    }
    return true;
}

bool RestoreConstraintEnds(void*, TQ_List<API_Elem_Head>& heads, TQ_List<API_Element>& before)
{
    if (!IsCurrentWindowFloorPlan() || !HoldsLines(heads)) return true;
    SurveyPointIndex points;
    if (!points.Collect()) return false;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        if (!HostFilterElement(heads[i].guid, API_Filter_Editable)) continue;
        API_Element line;
        if (GetElementByGuid(line, heads[i].guid) != NoError) continue;
        ElementTag tag;
        if (line.header.type != API_LineID || !tag.Read(TagKind::ConstraintLine, line)) continue;
        const bool beginOff = !points.Contains(line.line.begin);
        const bool endOff = !points.Contains(line.line.end);
        if ((!beginOff && !endOff) || i >= before.Count() || before[i].header.type != API_LineID)
            continue;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        if (beginOff) {
            line.line.begin = before[i].line.begin;
            std::memset(&mask.line.begin, 0xff, sizeof mask.line.begin);
        }
        if (endOff) {
            line.line.end = before[i].line.end;
            std::memset(&mask.line.end, 0xff, sizeof mask.line.end);
        }
        HostChangeElement(&line, &mask, nullptr, 0, true);
    }
    return true;
}

namespace {

// Deletes the doomed lines in one host call: each call costs as much as the
// project is large. Only when the host refuses the whole list (a line it
// will not delete) does each line go alone, so the count told stays the
// count deleted; a line left keeps its crossing and is read again next time.
Int32 DeleteCrossingLines(const GS::Array<API_Guid>& doomed)
{
    Int32 removed = 0;
    if (doomed.GetSize() > 0 && HostDeleteElements(doomed) == NoError) {
        removed = Int32(doomed.GetSize());
    } else {
        for (UInt32 i = 0; i < doomed.GetSize(); ++i) {
            GS::Array<API_Guid> one;
            one.Push(doomed[i]);
            if (HostDeleteElements(one) == NoError)
                ++removed;
            else
                gCrossingRecord.Note(doomed[i], false);
        }
    }
    if (removed > 0) ShowCrossingRemoved(removed);
    return removed;
}

// Every line of the project in the host's order that passes the host's
// filter, as the clean-up reads it: its ends, and where its GUID is in
// listed. A survey's million lines come after the elements that fill the
// memory, so the ends are kept apart from the GUIDs the host's list holds
// already: a third of the memory fresh.
void ReadEveryLine(ChainedEnds& lines, std::vector<UInt32>& listedAt, GS::Array<API_Guid>& listed)
{
    if (HostGetElementList(API_LineID, &listed) != NoError) return;
    lines.Reserve(listed.GetSize());
    // Kept only once a listed line is left out: till then each line is the
    // listed one of its own place.
    for (UInt32 i = 0; i < listed.GetSize(); ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = listed[i];
        if (!HostFilterElement(listed[i], 0) || HostGetElement(&element) != NoError) {
            if (listedAt.empty()) {
                listedAt.resize(lines.size());
                for (size_t k = 0; k < lines.size(); ++k) listedAt[k] = UInt32(k);
            }
            continue;
        }
        lines.Push({element.line.begin, element.line.end});
        if (!listedAt.empty() || lines.size() != size_t(i) + 1) listedAt.push_back(i);
    }
}

// Whether the line's user data marks it as a constraint line.
bool IsConstraintLine(ElementTag& tag, const API_Guid& guid)
{
    API_Elem_Head head;
    std::memset(&head, 0, sizeof head);
    head.type = API_LineID;
    head.guid = guid;
    API_ElementUserData data;
    std::memset(&data, 0, sizeof data);
    if (HostGetElementUserData(&head, &data) != NoError) return false;
    const bool tagged = tag.Is(TagKind::ConstraintLine, data);
    if (data.dataHdl != nullptr) BMKillHandle(&data.dataHdl);
    return tagged;
}

// Whether two constraint lines may cross: every line's place is read, but
// the user data only of lines that cross another, of whatever kind. The
// cells of all lines reach at least as far as those of the constraint lines
// alone, so a crossing the scan of those would meet is among the pairs.
// Most projects, an import's above all, have none, and skip reading the
// user data of every line.
bool ConstraintLinesMayCross()
{
    ChainedEnds lines;
    std::vector<UInt32> listedAt;
    GS::Array<API_Guid> listed;
    ReadEveryLine(lines, listedAt, listed);
    if (lines.size() < 2) return false;
    // The GUIDs matter only for a pair that crosses, which an import mostly
    // has none of: the cells take their room, the last of the clean-up's
    // memory to be fresh, and the host lists the lines again for a pair.
    listed = GS::Array<API_Guid>();
    CrossingCells cells(lines);
    // 0: not read yet, 1: a constraint line, 2: another line.
    std::vector<unsigned char> kind(lines.size(), 0);
    ElementTag tag;
    bool asked = false, refused = false;
    const auto constraint = [&](Int32 i) {
        if (!asked) {
            asked = true;
            refused = HostGetElementList(API_LineID, &listed) != NoError;
        }
        // Unlisted, the pair is left to the whole scan.
        if (refused) return true;
        if (kind[size_t(i)] == 0)
            kind[size_t(i)] =
                IsConstraintLine(tag, listed[listedAt.empty() ? UInt32(i) : listedAt[size_t(i)]])
                    ? 1
                    : 2;
        return kind[size_t(i)] == 1;
    };
    bool found = false;
    for (Int32 a = 0; a < Int32(lines.size()) && !found; ++a) {
        const PlanEnds lineA = lines[size_t(a)];
        cells.ForLaterNeighbours(a, [&](Int32 b) {
            if (found || kind[size_t(a)] == 2 || kind[size_t(b)] == 2) return;
            const PlanEnds lineB = lines[size_t(b)];
            // Most neighbours cross nowhere: that test is the cheaper to fail.
            if (!LinesCross(lineA, lineB) || ShareEnd(lineA, lineB)) return;
            found = constraint(a) && constraint(b);
        });
    }
    return found;
}

Int32 RemoveEveryCrossing()
{
    if (!ConstraintLinesMayCross()) {
        gCrossingRecord.complete = true;
        gCrossingRecord.changed.Clear();
        return 0;
    }
    std::vector<PlanLine> lines;
    ElementTag tag;
    ForEachElementByUserData(
        API_LineID,
        [&](const API_Element&, const API_ElementUserData& data) {
            return tag.Is(TagKind::ConstraintLine, data);
        },
        [&](const API_Element& e) {
            lines.push_back({{e.line.begin, e.line.end}, e.header.guid});
        });
    if (lines.size() < 2) {
        gCrossingRecord.complete = true;
        gCrossingRecord.changed.Clear();
        return 0;
    }
    CrossingCells cells(lines);
    std::vector<unsigned char> deleted(lines.size(), 0);
    // Every pair is decided alone, so going through A's neighbours in the
    // host's order deletes exactly the lines the pairwise scan deletes.
    GS::Array<API_Guid> doomed;
    for (Int32 a = 0; a < Int32(lines.size()); ++a) {
        if (deleted[size_t(a)]) continue;
        const PlanLine& lineA = lines[size_t(a)];
        cells.ForLaterNeighbours(a, [&](Int32 b) {
            if (deleted[size_t(b)]) return;
            const PlanLine& lineB = lines[size_t(b)];
            if (!LinesCross(lineA, lineB) || ShareEnd(lineA, lineB)) return;
            deleted[size_t(b)] = 1;
            doomed.Push(lineB.guid);
        });
    }
    gCrossingRecord.complete = true;
    gCrossingRecord.changed.Clear();
    return DeleteCrossingLines(doomed);
}

// The boxes a line's crossings lie in, with room for the rounding of the
// crossing test: one for each piece of a long line, so that a diagonal
// across the survey reads the lines along it, not every line of its box.
std::vector<API_Box3D> CrossingReach(const PlanLine& l)
{
    constexpr double kPiece = 16.0;
    const double reach = 0.1 + 1e-8 * std::max({std::fabs(l.begin.x), std::fabs(l.begin.y),
                                                std::fabs(l.end.x), std::fabs(l.end.y)});
    const double dx = l.end.x - l.begin.x, dy = l.end.y - l.begin.y;
    const double pieces =
        std::min(1024.0, std::max(1.0, std::ceil(std::max(std::fabs(dx), std::fabs(dy)) / kPiece)));
    std::vector<API_Box3D> boxes;
    API_Coord from = l.begin;
    for (Int32 k = 1; k <= Int32(pieces); ++k) {
        const API_Coord to = k == Int32(pieces) ? l.end
                                                : API_Coord{l.begin.x + dx * (k / pieces),
                                                            l.begin.y + dy * (k / pieces)};
        boxes.push_back({std::min(from.x, to.x) - reach, std::min(from.y, to.y) - reach, 0.0,
                         std::max(from.x, to.x) + reach, std::max(from.y, to.y) + reach, 0.0});
        from = to;
    }
    return boxes;
}

// Past this share of the project's lines the noted ones are read with every
// other (an import's batch): one pass costs less than a search around each.
constexpr size_t kNotedPerWholeScan = 4;

// The clean-up of the noted lines: their neighbours by place, and the
// pairwise scan in the host's order over the crossing pairs they are in,
// which are all the project's.
Int32 RemoveCrossingsOfNotedLines()
{
    std::vector<API_Guid> noted = gCrossingRecord.changed.Guids();
    noted.insert(noted.end(), gCrossingRecord.copies.Guids().begin(),
                 gCrossingRecord.copies.Guids().end());
    SortUnique(noted);
    GS::Array<API_Guid> listed;
    bool haveList = false;
    if (noted.size() > 64) {
        haveList = HostGetElementList(API_LineID, &listed) == NoError;
        if (haveList && noted.size() * kNotedPerWholeScan > listed.GetSize())
            return RemoveEveryCrossing();
    }

    std::vector<PlanLine> lines;
    std::unordered_map<API_Guid, Int32, GuidHash> lineAt;
    const auto add = [&](const PlanLine& l) {
        const auto [at, fresh] = lineAt.try_emplace(l.guid, Int32(lines.size()));
        if (fresh) lines.push_back(l);
        return at->second;
    };
    std::vector<std::pair<Int32, Int32>> pairs;
    std::vector<PlanLine> near;
    for (const API_Guid& guid : noted) {
        API_Element element;
        if (GetElementByGuid(element, guid) != NoError || element.header.type != API_LineID)
            continue;
        const PlanLine line{{element.line.begin, element.line.end}, guid};
        if (!Finite(line)) continue;  // crosses nothing
        // A line counts only where the search finds it among the tagged
        // lines, as the whole scan reads it.
        bool found = false;
        near.clear();
        for (const API_Box3D& box : CrossingReach(line))
            if (!ForEachTaggedElementIn(
                    TagKind::ConstraintLine, API_LineID, box, false, [&](const API_Element& e) {
                        if (e.header.guid == guid)
                            found = true;
                        else
                            near.push_back({{e.line.begin, e.line.end}, e.header.guid});
                    }))
                return RemoveEveryCrossing();
        if (!found) continue;
        std::sort(near.begin(), near.end(),
                  [](const PlanLine& a, const PlanLine& b) { return GuidLess(a.guid, b.guid); });
        near.erase(
            std::unique(near.begin(), near.end(),
                        [](const PlanLine& a, const PlanLine& b) { return a.guid == b.guid; }),
            near.end());
        const Int32 at = add(line);
        for (const PlanLine& other : near)
            if (!ShareEnd(line, other) && (LinesCross(line, other) || LinesCross(other, line)))
                pairs.emplace_back(at, add(other));
    }
    if (pairs.empty()) {
        gCrossingRecord.changed.Clear();
        return 0;
    }

    // Which line of a pair comes first decides which goes: the host's order.
    if (!haveList && HostGetElementList(API_LineID, &listed) != NoError) return 0;
    // Nearly every listed line is none of these: a bit of its GUID's hash
    // tells most apart without a search.
    const auto bit = [](const API_Guid& guid) { return UInt64(1) << (GuidHash{}(guid) >> 58); };
    UInt64 some = 0;
    for (const PlanLine& line : lines) some |= bit(line.guid);
    std::vector<Int32> rank(lines.size(), -1);
    size_t ranked = 0;
    for (UInt32 i = 0; i < listed.GetSize() && ranked < lines.size(); ++i) {
        if ((some & bit(listed[i])) == 0) continue;
        const auto at = lineAt.find(listed[i]);
        if (at != lineAt.end() && rank[size_t(at->second)] < 0) {
            rank[size_t(at->second)] = Int32(i);
            ++ranked;
        }
    }
    // Each crossing as its earlier and later line, in the order the whole
    // scan meets them.
    struct Crossing {
        Int32 earlier, later;
    };
    std::vector<Crossing> crossings;
    for (auto [a, b] : pairs) {
        if (rank[size_t(a)] < 0 || rank[size_t(b)] < 0) continue;
        if (rank[size_t(a)] > rank[size_t(b)]) std::swap(a, b);
        if (LinesCross(lines[size_t(a)], lines[size_t(b)])) crossings.push_back({a, b});
    }
    std::sort(crossings.begin(), crossings.end(), [&](const Crossing& x, const Crossing& y) {
        return rank[size_t(x.earlier)] < rank[size_t(y.earlier)];
    });
    std::vector<unsigned char> deleted(lines.size(), 0);
    GS::Array<API_Guid> doomed;
    for (const Crossing& c : crossings) {
        if (deleted[size_t(c.earlier)] || deleted[size_t(c.later)]) continue;
        deleted[size_t(c.later)] = 1;
        doomed.Push(lines[size_t(c.later)].guid);
    }
    gCrossingRecord.changed.Clear();
    return DeleteCrossingLines(doomed);
}

}  // namespace

void NoteConstraintLineChange(const API_Elem_Head& head, bool copy)
{
    // A head without its type may be a line.
    if (head.type != API_LineID && head.type != API_ZombieElemID) return;
    gCrossingRecord.Note(head.guid, copy);
}

void ForgetConstraintLineChanges()
{
    gCrossingRecord.complete = false;
    gCrossingRecord.changed.Clear();
    gCrossingRecord.copies.Clear();
}

Int32 RemoveCrossingConstraints(void*)
{
    if (!IsCurrentWindowFloorPlan()) return 0;
    return gCrossingRecord.complete ? RemoveCrossingsOfNotedLines() : RemoveEveryCrossing();
}
