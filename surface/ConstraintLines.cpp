#include "surface/ConstraintLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Each constraint line as a segment with its box, and a uniform grid over
// the boxes, so that a line meets only the lines near it.
class SegmentGrid {
public:
    void Build(const TQ_List<API_Element>& lines)
    {
        count = lines.Count();
        if (count == 0) return;
        double xMin = 1e308, yMin = 1e308, xMax = -1e308, yMax = -1e308;
        for (Int32 i = 0; i < count; ++i) {
            const API_LineType& l = lines[i].line;
            xMin = std::min({xMin, l.begin.x, l.end.x});
            xMax = std::max({xMax, l.begin.x, l.end.x});
            yMin = std::min({yMin, l.begin.y, l.end.y});
            yMax = std::max({yMax, l.begin.y, l.end.y});
        }
        const Int32 side = std::max<Int32>(1, Int32(std::sqrt(double(count))));
        originX = xMin;
        originY = yMin;
        cellsX = cellsY = side;
        cellW = std::max((xMax - xMin) / side, 1e-9);
        cellH = std::max((yMax - yMin) / side, 1e-9);
        // (cell, line) pairs sorted by cell; a line sits in every cell its
        // box touches, widened by the tolerance.
        for (Int32 i = 0; i < count; ++i) {
            Int32 x0, y0, x1, y1;
            CellRange(lines[i].line, x0, y0, x1, y1);
            for (Int32 cy = y0; cy <= y1; ++cy)
                for (Int32 cx = x0; cx <= x1; ++cx) entries.Insert(Entry{cy * cellsX + cx, i}, -1);
        }
        if (entries.Count() > 0)
            std::sort(&entries[0], &entries[0] + entries.Count(),
                      [](const Entry& a, const Entry& b) {
                          return a.cell < b.cell || (a.cell == b.cell && a.line < b.line);
                      });
        cellStart.Resize(cellsX * cellsY + 1, false);
        Int32 e = 0;
        for (Int32 cell = 0; cell <= cellsX * cellsY; ++cell) {
            while (e < entries.Count() && entries[e].cell < cell) ++e;
            cellStart[cell] = e;
        }
    }

    // Calls visit(j) for every line j sharing a cell with the line, possibly
    // more than once.
    template <typename Visit>
    void ForNeighbours(const API_LineType& line, Visit visit) const
    {
        Int32 x0, y0, x1, y1;
        CellRange(line, x0, y0, x1, y1);
        for (Int32 cy = y0; cy <= y1; ++cy)
            for (Int32 cx = x0; cx <= x1; ++cx) {
                const Int32 cell = cy * cellsX + cx;
                for (Int32 k = cellStart[cell]; k < cellStart[cell + 1]; ++k)
                    visit(entries[k].line);
            }
    }

private:
    struct Entry {
        Int32 cell;
        Int32 line;
    };

    Int32 Clamp(double v, Int32 n) const
    {
        if (!(v > 0)) return 0;
        return v >= n - 1 ? n - 1 : Int32(v);
    }

    void CellRange(const API_LineType& l, Int32& x0, Int32& y0, Int32& x1, Int32& y1) const
    {
        const double t = 1e-5;
        x0 = Clamp((std::min(l.begin.x, l.end.x) - t - originX) / cellW, cellsX);
        x1 = Clamp((std::max(l.begin.x, l.end.x) + t - originX) / cellW, cellsX);
        y0 = Clamp((std::min(l.begin.y, l.end.y) - t - originY) / cellH, cellsY);
        y1 = Clamp((std::max(l.begin.y, l.end.y) + t - originY) / cellH, cellsY);
    }

    Int32 count = 0;
    double originX = 0, originY = 0, cellW = 1, cellH = 1;
    Int32 cellsX = 1, cellsY = 1;
    TQ_List<Entry> entries;
    TQ_List<Int32> cellStart;
};

bool ShareEnd(const API_LineType& a, const API_LineType& b)
{
    return PointsCoincide(a.begin, b.begin, kCoincide) ||
           PointsCoincide(a.begin, b.end, kCoincide) || PointsCoincide(a.end, b.begin, kCoincide) ||
           PointsCoincide(a.end, b.end, kCoincide);
}

// The crossing test of the pruning: ends included, parallel lines never.
bool LinesCross(const API_LineType& a, const API_LineType& b)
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
    TQ_List<API_Element> points;
    if (!CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, true, points)) return false;
    for (Int32 i = 0; i < points.Count(); ++i) Add(points[i].hotspot.position);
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
        std::memcpy(tool.changeFlags, dialog.changed, sizeof tool.changeFlags);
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
    std::memcpy(tool.changeFlags, dialog.changed, sizeof tool.changeFlags);
    return ApplyConstraintSettings(tool, selected) ? 0 : TQ_ErrObject;
}

bool CheckNewConstraintEnds(void*, TQ_List<API_Elem_Head>& heads)
{
    if (!IsCurrentWindowFloorPlan() || heads.Count() == 0) return true;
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
    if (!IsCurrentWindowFloorPlan() || heads.Count() == 0) return true;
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

Int32 RemoveCrossingConstraints(void*)
{
    if (!IsCurrentWindowFloorPlan()) return 0;
    TQ_List<API_Element> lines;
    if (!CollectTaggedElements(TagKind::ConstraintLine, API_LineID, true, lines) ||
        lines.Count() < 2)
        return 0;
    SegmentGrid grid;
    grid.Build(lines);
    TQ_List<unsigned char> deleted;
    deleted.Resize(lines.Count(), false);
    for (Int32 i = 0; i < lines.Count(); ++i) deleted[i] = 0;
    // Every pair is decided alone, so going through A's neighbours in the
    // host's order deletes exactly the lines the pairwise scan deletes.
    GS::Array<API_Guid> doomed;
    for (Int32 a = 0; a < lines.Count(); ++a) {
        if (deleted[a]) continue;
        const API_LineType& lineA = lines[a].line;
        grid.ForNeighbours(lineA, [&](Int32 b) {
            if (b <= a || deleted[b]) return;
            const API_LineType& lineB = lines[b].line;
            if (ShareEnd(lineA, lineB) || !LinesCross(lineA, lineB)) return;
            deleted[b] = 1;
            doomed.Push(lines[b].header.guid);
        });
    }
    // One host call for all: each call costs as much as the project is large.
    // Only when the host refuses the whole list (a line it will not delete)
    // does each line go alone, so the count told stays the count deleted.
    Int32 removed = 0;
    if (doomed.GetSize() > 0 && HostDeleteElements(doomed) == NoError) {
        removed = Int32(doomed.GetSize());
    } else {
        for (UInt32 i = 0; i < doomed.GetSize(); ++i) {
            GS::Array<API_Guid> one;
            one.Push(doomed[i]);
            if (HostDeleteElements(one) == NoError) ++removed;
        }
    }
    if (removed > 0) ShowCrossingRemoved(removed);
    return removed;
}
