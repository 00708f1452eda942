/*
 * Creates and edits the terrain outline, a fill tagged as such and built from survey points along
 * a guide. The guide comes from the user's polygon input, from the points in a drawn rectangle or
 * from a selected fill; it is checked, turned clockwise and handed to BuildOutlineFromCorridor
 * inside one undoable step. OutlineToolData carries the settings, guide and vertices through a
 * command, and confirmed settings for a new outline become the stored defaults. The host's input
 * callbacks receive no tool, so they share globals with the commands: half width, first point,
 * search type and feedback lists must be set before the input starts.
 */
#include "surface/TerrainOutline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "APIErrors.h"
#include "APIInput.h"
#include "APIInterface.h"
#include "APIOperations.h"
#include "APIReport.h"
#include "GSArray.h"
#include "dialogs/framework/DialogFramework.h"
#include "dialogs/settings/OutlineSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Input.h"
#include "foundation/Localization.h"
#include "foundation/TQ_Poly.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "surface/ConstraintLines.h"
#include "surface/OutlineCorridor.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"

// Half the corridor width for the rubber callbacks, which get just the cursor; DrawNewOutline sets
// it after the dialog and before the input.
double gOutlineCorridorHalfWidth = 0.0;
// The first node of the input, which is also the fixed corner of the rubber rectangle.
API_Coord gOutlineFirstPoint{};

namespace {

enum : Int32 { kPromptFirstNode = 1, kPromptNextNode = 2 };
enum : Int32 { kTextOutlineExists = 29, kTextKeep = 30, kTextSubstitute = 31 };

// The nodes the host's polygon input answered, in order.
std::vector<API_Coord> gPolygonNodes;
// The tool's search type, copied for the node callback. With 1 the user draws the guide itself,
// otherwise a rectangle around the points.
UInt8 gInputSearchType = 1;

template <typename T>
void Append(TQ_List<T>& list, const T& value)
{
    list.Insert(value, list.Count());
}

// The tolerance holds for each axis on its own, so two points are the same within a small square,
// not a circle.
bool Same(const API_Coord& p, const API_Coord& q)
{
    return std::fabs(p.x - q.x) < kCoincide && std::fabs(p.y - q.y) < kCoincide;
}

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

TQ_String DialogText(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrDialogTexts + gLanguageIndex), entry);
}

// True when the user keeps the existing outline.
bool AskKeepExisting()
{
    return ShowAlertWithButtons(TQ_AlertWarning, TQ_String(), DialogText(kTextOutlineExists),
                                TQ_String(), DialogText(kTextKeep), DialogText(kTextSubstitute),
                                TQ_String()) == 1;
}

// No elements is a success without a call to the host, so a first outline needs no case of its own
// in BuildReplacing.
GSErrCode DeleteAll(const TQ_List<API_Element>& elements)
{
    if (elements.Count() == 0) return NoError;
    GS::Array<API_Guid> guids;
    for (Int32 i = 0; i < elements.Count(); ++i) guids.Push(elements[i].header.guid);
    return HostDeleteElements(guids);
}

// True when cancelled. The dialog shows and answers the full corridor width.
bool RunOutlineDialog(OutlineToolData& tool, bool searchTypeEnabled, bool searchValuesDisabled)
{
    OutlineDialogData dialog;
    // The tool keeps half the width: 2.0 goes into the dialog as 4.0, and an answer of 5.0 comes
    // back as 2.5.
    const double corridor = 2.0 * tool.corridorHalfWidth;
    const double angle = tool.searchAngle;
    if (!RunOutlineSettingsDialog(dialog, searchTypeEnabled ? 1 : 0, searchValuesDisabled ? 1 : 0,
                                  &tool.settings, &corridor, &angle, tool.searchType))
        return true;
    // Reached only when the dialog was confirmed; after a cancel the search type, width and angle
    // of the tool keep their values.
    tool.searchType = dialog.searchType;
    tool.corridorHalfWidth = dialog.corridor / 2.0;
    // The dialog answers in degrees and the tool keeps radians: 45 becomes about 0.785.
    tool.searchAngle = dialog.angle * 0.017453292519943295;
    return false;
}

// Fills the settings from the source element. If it cannot be read they stay as they were; pens,
// fill and line type are taken from a fill alone, layer and name from any element.
void LoadOutlineSettingsFromElement(OutlineToolData& tool)
{
    API_Element element;
    if (GetElementByGuid(element, tool.source.guid) != NoError) return;
    OutlineSettings& s = tool.settings;
    s.layer = element.header.layer;
    if (element.header.type == API_HatchID) {
        s.pen = element.hatch.contourPen;
        s.fillPen = element.hatch.fillPen;
        s.fillBackgroundPen = element.hatch.fillBackgroundPen;
        s.fill = element.hatch.fillType;
        s.lineType = element.hatch.lineType;
    }
    s.name = GetElementInfoString(element);
}

void StoreOutlineDefaults(OutlineToolData& tool)
{
    gAppData->outlineSettings = tool.settings;
}

void ClearFeedbackLists()
{
    // Nodes of an earlier input would otherwise show up in the rubber and in the new guide.
    for (TQ_List<API_Coord>& list : *gOutlineFeedbackLists) list.Clear();
    gPolygonNodes.clear();
}

// False covers two endings that result tells apart: 0 when the user cancelled, an error code when
// the input failed. On true the guide is closed and has no repeated neighbours, but is not yet
// checked for crossings.
bool InputOutlineGuide(OutlineToolData& tool, Int32& result)
{
    result = 0;
    ClearFeedbackLists();
    gInputSearchType = tool.searchType;
    const UInt16 prompts = UInt16(TQ_StrPrompts + gLanguageIndex);
    API_Coord3D first{};
    API_Neig neig{};
    GSErrCode err =
        GetPointWithPrompt(first, neig, LoadLocalizedString(prompts, kPromptFirstNode), nullptr,
                           nullptr, nullptr, nullptr, TQ_NoSnapFilter, nullptr, nullptr, true);
    // The code to report follows the stage reached: point input until the first node is there,
    // polygon input after it.
    Int32 failure = TQ_ErrPointInput;
    if (err == NoError) {
        gOutlineFirstPoint = {first.x, first.y};
        // The first node comes from a separate input, so it is put in here for the corridor
        // preview to start from it.
        if (tool.searchType == 1) Append((*gOutlineFeedbackLists)[0], gOutlineFirstPoint);
        API_PolyInput poly;
        std::memset(&poly, 0, sizeof poly);
        PreparePolyInput(poly, first, tool.searchType == 1 ? 3 : 1,
                         LoadLocalizedString(prompts, kPromptNextNode), nullptr, 0, nullptr);
        API_CursorCallback drawing =
            tool.searchType == 1 ? CorridorRubberFeedback : RectangleCorridorFeedback;
        err = HostInterface(APIIo_PolyInput, &poly, reinterpret_cast<void*>(drawing),
                            reinterpret_cast<void*>(&CorridorNodeAdded));
        failure = TQ_ErrPolygonInput;
    }
    // A cancel at the first point and one during the polygon both end here, with result still 0.
    if (err == APIERR_CANCEL) {
        HostAutomate(APIDo_Redraw);
        return false;
    }
    if (err != NoError) {
        result = err == APIERR_BADVIEW ? TQ_ErrPointOfView : failure;
        return false;
    }
    // Repeated neighbours are dropped and the ring is closed: a first point A followed by the
    // nodes A, B, C, C gives A, B, C, A.
    tool.guide.Clear();
    Append(tool.guide, gOutlineFirstPoint);
    for (const API_Coord& node : gPolygonNodes)
        if (!Same(node, tool.guide[tool.guide.Count() - 1])) Append(tool.guide, node);
    // A user who ended on the first point has already closed the ring. The explicit copy keeps the
    // value valid should the insertion move the list's own storage.
    if (!Same(tool.guide[tool.guide.Count() - 1], tool.guide[0]))
        Append(tool.guide, API_Coord(tool.guide[0]));
    return true;
}

// Measures the detour over p: on the segment the two distances add up to its length. The tolerance
// is on that detour, not on the distance from the line: 0.1 beside the middle of a segment of
// length 10 gives a detour of about 0.002.
bool OnSegment(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    return std::hypot(p.x - a.x, p.y - a.y) + std::hypot(p.x - b.x, p.y - b.y) -
               std::hypot(a.x - b.x, a.y - b.y) <
           kCoincide;
}

enum class GuideSearch { Found, TooFew, Cancelled };

// The survey points in the drawn rectangle; their clockwise bounding
// rectangle becomes the guide. TooFew with fewer than 2.
GuideSearch GuideFromPointsInRectangle(OutlineToolData& tool,
                                       const std::vector<SurveyHotspot>& hotspots)
{
    // Also keeps the access to the first node below from reading an empty list.
    if (tool.guide.Count() == 0) return GuideSearch::TooFew;
    double x0 = tool.guide[0].x, x1 = x0, y0 = tool.guide[0].y, y1 = y0;
    for (Int32 i = 1; i < tool.guide.Count(); ++i) {
        x0 = std::min(x0, tool.guide[i].x);
        x1 = std::max(x1, tool.guide[i].x);
        y0 = std::min(y0, tool.guide[i].y);
        y1 = std::max(y1, tool.guide[i].y);
    }
    // The hits go into the shared feedback list because DrawNewOutline reads their number from it
    // for its message.
    TQ_List<API_Coord>& found = (*gOutlineFeedbackLists)[0];
    found.Clear();
    {
        // The block ends the life of the progress window before the result is worked on.
        ProgressWindow progress(1);
        const bool searched =
            ForEachSurveyPointOnStory(progress, hotspots, [&](const API_Coord& p) {
                // Points on the border count as inside, with the tolerance added on each side.
                if (p.x >= x0 - kCoincide && p.x <= x1 + kCoincide && p.y >= y0 - kCoincide &&
                    p.y <= y1 + kCoincide)
                    Append(found, p);
            });
        if (!searched) {
            // A search broken off halfway leaves no partial hits behind.
            found.Clear();
            return GuideSearch::Cancelled;
        }
    }
    if (found.Count() < 2) return GuideSearch::TooFew;
    double a0 = found[0].x, a1 = a0, b0 = found[0].y, b1 = b0;
    for (Int32 i = 1; i < found.Count(); ++i) {
        a0 = std::min(a0, found[i].x);
        a1 = std::max(a1, found[i].x);
        b0 = std::min(b0, found[i].y);
        b1 = std::max(b1, found[i].y);
    }
    tool.guide.Clear();
    // From the lower left up, across, down and back: points spanning (0, 0) to (4, 3) give (0, 0),
    // (0, 3), (4, 3), (4, 0), (0, 0).
    for (const API_Coord& p : {API_Coord{a0, b0}, API_Coord{a0, b1}, API_Coord{a1, b1},
                               API_Coord{a1, b0}, API_Coord{a0, b0}})
        Append(tool.guide, p);
    return GuideSearch::Found;
}

void MakeGuideClockwise(OutlineToolData& tool)
{
    TQ_Poly polygon;
    polygon.SetFromCoords(tool.guide, true);
    // A positive area is taken as the wanted direction; otherwise the orientation is set. The
    // guide is then refilled from the polygon and closed again with its first vertex.
    if (polygon.Area() <= 0.0) polygon.SetOrientation(1);
    tool.guide.Clear();
    for (Int32 i = 0; i < polygon.vertices.Count(); ++i)
        Append(tool.guide, API_Coord(polygon.vertices[i]));
    if (tool.guide.Count() > 0) Append(tool.guide, API_Coord(tool.guide[0]));
}

// A build the user cancelled made nothing: the user is told so, and no
// error follows.
Int32 TellIfCancelled(Int32 result)
{
    // Other results pass through unchanged, so this can wrap the result of any build.
    if (result != kOutlineBuildCancelled) return result;
    constexpr Int32 kCancelledText = 293;
    WriteLocalizedReport(TQ_StrGeneral, kCancelledText, true);
    return 0;
}

// One undoable step: the build first, the old outlines deleted only once the
// new one exists. A failed or cancelled build answers an error so the step
// rolls back.
Int32 BuildReplacing(OutlineToolData& tool, const TQ_List<API_Element>& existing,
                     const API_Elem_Head* source, const std::vector<SurveyHotspot>& hotspots)
{
    // Carries the outline's own error code out of the step; the value the step returns serves to
    // make the host keep or roll back the changes.
    Int32 result = 0;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        result = BuildOutlineFromCorridor(tool, source, &hotspots);
        if (result == kOutlineBuildCancelled) return APIERR_CANCEL;
        if (result != 0) return APIERR_GENERAL;
        // If the old outlines cannot be deleted the step fails as a whole, so the new one does not
        // stay beside them.
        if (DeleteAll(existing) != NoError) {
            result = TQ_ErrObject;
            return APIERR_GENERAL;
        }
        return NoError;
    });
    return TellIfCancelled(result);
}

}  // namespace

OutlineToolData::OutlineToolData()
{
    settings.SetDefaults();
}

OutlineToolData::~OutlineToolData() = default;

void SetDefaultCorridorWidth(OutlineToolData& tool)
{
    std::vector<SurveyHotspot> hotspots;
    ReadSurveyHotspots(hotspots, false, nullptr);
    SetDefaultCorridorWidth(tool, hotspots);
}

void SetDefaultCorridorWidth(OutlineToolData& tool, const std::vector<SurveyHotspot>& hotspots)
{
    // The half width when the project has no survey points.
    tool.corridorHalfWidth = 2.0;
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const SurveyHotspot& hotspot : hotspots) {
        // Other hotspots would stretch the extent and with it the corridor.
        if (!hotspot.surveyPoint) continue;
        const API_Coord p{hotspot.point.x, hotspot.point.y};
        // The first survey point starts the box; starting from zero would pull the origin into it.
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // A twenty-fifth of the diagonal of all survey points: an extent of 30 by 40 has a diagonal of
    // 50 and gives 2.0, shown in the dialog as 4.0.
    if (any) tool.corridorHalfWidth = std::hypot(x1 - x0, y1 - y0) / 25.0;
}

bool CheckOutlineGuide(OutlineToolData& tool)
{
    // Only a guide drawn or selected as a polygon is checked; for a rectangle search this answers
    // true and leaves the guide as it is.
    if (tool.searchType != 1) return true;
    TQ_List<API_Coord>& g = tool.guide;
    Int32 n = g.Count();
    if (n > 1 && Same(g[n - 1], g[0])) --n;  // the closing vertex
    // The closing vertex is not counted, so a triangle is the smallest guide accepted.
    if (n < 3) return false;
    // A vertex met twice means that the guide touches itself, so it is refused. The edge test
    // below relies on this: two edges that share an end are then neighbours.
    for (Int32 i = 0; i < n; ++i)
        for (Int32 j = i + 1; j < n; ++j)
            if (Same(g[i], g[j])) {
                Append(g, API_Coord(g[0]));
                return false;
            }
    // The index wraps around: with 4 vertices, edge 3 runs from vertex 3 back to vertex 0, so the
    // closing edge is tested like the others.
    auto at = [&](Int32 k) { return g[k % n]; };
    for (Int32 i = 0; i < n; ++i) {
        for (Int32 j = i + 1; j < n; ++j) {
            const API_Coord a1 = at(i), a2 = at(i + 1), b1 = at(j), b2 = at(j + 1);
            const bool shareEnd = Same(a1, b1) || Same(a1, b2) || Same(a2, b1) || Same(a2, b2);
            // Catches a guide that folds back: after (0, 0) and (4, 0) a vertex at (2, 0) lies on
            // the first edge and is refused.
            if (shareEnd) {
                // Neighbours meet at their shared vertex; beyond it they must not lie on each
                // other.
                if ((!Same(a1, b1) && !Same(a1, b2) && OnSegment(a1, b1, b2)) ||
                    (!Same(a2, b1) && !Same(a2, b2) && OnSegment(a2, b1, b2)) ||
                    (!Same(b1, a1) && !Same(b1, a2) && OnSegment(b1, a1, a2)) ||
                    (!Same(b2, a1) && !Same(b2, a2) && OnSegment(b2, a1, a2)))
                    return false;
                continue;
            }
            API_Coord crossing;
            if (SegmentIntersection(a1, a2, b1, b2, crossing)) return false;
            // For edges that are not neighbours, an end resting on the other edge is refused as
            // well as a crossing.
            if (OnSegment(a1, b1, b2) || OnSegment(a2, b1, b2) || OnSegment(b1, a1, a2) ||
                OnSegment(b2, a1, a2))
                return false;
        }
    }
    // Just a guide that passed is turned; a refused one keeps the direction it was given.
    MakeGuideClockwise(tool);
    return true;
}

// Makes the fill from tool.vertices, which must be filled before the call. Run it inside an
// undoable step that fails on a result other than 0, since a fill whose tag could not be written
// already exists by then.
Int32 CreateOutlineElement(OutlineToolData& tool)
{
    FillAttributes attributes{};
    // The fill goes onto the story that is current now, not onto that of a source element.
    attributes.story = Int16(GetCurrentStoryIndex());
    attributes.layer = tool.settings.layer;
    attributes.contourPen = tool.settings.pen;
    attributes.fillPen = tool.settings.fillPen;
    attributes.fillBackgroundPen = tool.settings.fillBackgroundPen;
    attributes.fillType = tool.settings.fill;
    attributes.lineType = tool.settings.lineType;
    attributes.elementId = tool.settings.name;
    API_Element fill;
    std::memset(&fill, 0, sizeof fill);
    if (CreateFillFromCoords(tool.vertices, attributes, fill) != 1) return TQ_ErrObject;
    // The tag is what makes the fill an outline: CollectTaggedElements finds existing outlines by
    // it.
    ElementTag tag;
    if (!tag.Write(TagKind::TerrainOutline, fill)) return TQ_ErrObject;
    return 0;
}

GSErrCode DeleteElementByHead(const API_Elem_Head& head)
{
    GS::Array<API_Guid> one;
    one.Push(head.guid);
    return HostDeleteElements(one);
}

Int32 DrawNewOutline(OutlineToolData& tool)
{
    TQ_List<API_Element> existing;
    // Collected before the build, so the list holds old outlines only and deleting it later cannot
    // hit the new one.
    if (!CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, existing))
        return TQ_ErrObject;
    HostDeselectAll();
    // The survey points are read once: the dialog and the guide's input
    // leave them as they are.
    std::vector<SurveyHotspot> hotspots;
    ReadSurveyHotspots(hotspots, false, nullptr);
    SetDefaultCorridorWidth(tool, hotspots);
    gSettingsMode = SettingsMode::Create;
    tool.settings = gAppData->outlineSettings;
    // Cancelling the dialog is not an error, so 0 is returned and nothing is stored.
    if (RunOutlineDialog(tool, true, false)) return 0;
    // Asked only after the dialog is confirmed. Keeping the old outline still stores the new
    // settings as defaults.
    if (existing.Count() > 0 && AskKeepExisting()) {
        StoreOutlineDefaults(tool);
        return 0;
    }
    StoreOutlineDefaults(tool);
    gOutlineCorridorHalfWidth = tool.corridorHalfWidth;
    Int32 result = 0;
    if (!InputOutlineGuide(tool, result)) return result;
    // A drawn polygon is used as it is once it passes the check. For the rectangle, the nodes only
    // bound the search and the guide is replaced by the box around the points found.
    if (tool.searchType == 1) {
        if (!CheckOutlineGuide(tool)) return TQ_ErrPolygonUnsuitable;
    } else {
        switch (GuideFromPointsInRectangle(tool, hotspots)) {
            case GuideSearch::Found:
                break;
            case GuideSearch::TooFew: {
                // Nothing is built, as for no rectangle at all, but the user
                // is told why.
                const std::string found = "survey points in the drawn rectangle: " +
                                          std::to_string((*gOutlineFeedbackLists)[0].Count()) +
                                          ", at least 3 are needed";
                ShowErrorAlert(TQ_ErrOutlineTooFewNodes, TQ_AlertWarning, TQ_String(found.c_str()));
                return 0;
            }
            case GuideSearch::Cancelled:
                // Tells the user and answers 0, as for a build cancelled later on.
                return TellIfCancelled(kOutlineBuildCancelled);
        }
    }
    return BuildReplacing(tool, existing, nullptr, hotspots);
}

Int32 CreateOutlineFromElement(OutlineToolData& tool, const API_Elem_Head& selectedFill)
{
    TQ_List<API_Element> existing;
    if (!CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, existing))
        return TQ_ErrObject;
    // The source is remembered first: the settings are read from it, and keeping the old outline
    // deletes it.
    tool.source = selectedFill;
    if (!ReadOutlinePoly(selectedFill, tool.guide)) return TQ_ErrObject;
    if (!CheckOutlineGuide(tool)) return TQ_ErrPolygonUnsuitable;
    std::vector<SurveyHotspot> hotspots;
    ReadSurveyHotspots(hotspots, false, nullptr);
    SetDefaultCorridorWidth(tool, hotspots);
    // Takes layer, pens and name from the selected fill, so the dialog opens with those and not
    // with the stored defaults.
    LoadOutlineSettingsFromElement(tool);
    gSettingsMode = SettingsMode::Create;
    if (RunOutlineDialog(tool, false, false)) return 0;
    // Keeping the existing outline removes the selected fill instead, as an undoable step of its
    // own, and the defaults stay as they were.
    if (existing.Count() > 0 && AskKeepExisting()) {
        HostUndoableCommand(UndoName(),
                            [&]() -> GSErrCode { return DeleteElementByHead(tool.source); });
        HostAutomate(APIDo_Rebuild);
        return 0;
    }
    StoreOutlineDefaults(tool);
    // CheckOutlineGuide turns the guide only for search type 1, so it is done here for the other
    // types as well.
    MakeGuideClockwise(tool);
    HostDeselectAll();
    const Int32 result = BuildReplacing(tool, existing, &tool.source, hotspots);
    HostAutomate(APIDo_Rebuild);
    return result;
}

Int32 EditSelectedOutline(OutlineToolData& tool, const API_Elem_Head& selectedOutline)
{
    tool.source = selectedOutline;
    LoadOutlineSettingsFromElement(tool);
    gSettingsMode = SettingsMode::Edit;
    if (RunOutlineDialog(tool, false, true)) return 0;
    // Reads into vertices and not into guide: an edit searches no corridor but fits the present
    // outline to the terrain points.
    if (!ReadOutlinePoly(selectedOutline, tool.vertices)) return TQ_ErrObject;
    MatchOutlineToTerrainPoints(tool.vertices);
    // The list is closed, so a triangle has 4 entries; with fewer no area is left. The outline is
    // then deleted and the error tells why.
    if (tool.vertices.Count() < 4) {
        HostUndoableCommand(UndoName(),
                            [&]() -> GSErrCode { return DeleteElementByHead(tool.source); });
        return TQ_ErrOutlineTooFewNodes;
    }
    Int32 result = 0;
    // Deleting and creating share one step, so if the new fill cannot be made the error rolls the
    // deletion back too.
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        const GSErrCode err = DeleteElementByHead(tool.source);
        if (err != NoError) {
            result = TQ_ErrObject;
            return err;
        }
        result = CreateOutlineElement(tool);
        return result == 0 ? NoError : APIERR_GENERAL;
    });
    if (result == 0) HostAutomate(APIDo_Rebuild);
    return result;
}

static void AddCorridorNode(const API_Coord3D* node)
{
    if (node == nullptr) return;
    const API_Coord p{node->x, node->y};
    // The guide needs each node, so repeats are kept here and dropped by InputOutlineGuide. The
    // feedback list takes nodes for the drawn polygon only, and without repeated neighbours.
    gPolygonNodes.push_back(p);
    TQ_List<API_Coord>& nodes = (*gOutlineFeedbackLists)[0];
    if (gInputSearchType == 1 && (nodes.Count() == 0 || !Same(nodes[nodes.Count() - 1], p)))
        Append(nodes, p);
}

void CorridorNodeAdded(const API_Coord3D* node)
{
    GuardHostCall([&] { AddCorridorNode(node); });
}

namespace {

void DrawRubberLine(const API_Coord& a, const API_Coord& b)
{
    API_RubberLine line;
    std::memset(&line, 0, sizeof line);
    line.start = {a.x, a.y, 0.0};
    line.end = {b.x, b.y, 0.0};
    HostInterface(APIIo_DrawRubberLine, &line);
}

void DrawChain(const TQ_List<API_Coord>& chain)
{
    // A chain of n points gives n - 1 lines; an empty chain or a single point draws nothing.
    for (Int32 i = 0; i + 1 < chain.Count(); ++i) DrawRubberLine(chain[i], chain[i + 1]);
}

void DrawBox(double x0, double y0, double x1, double y1)
{
    DrawRubberLine({x0, y0}, {x0, y1});
    DrawRubberLine({x0, y1}, {x1, y1});
    DrawRubberLine({x1, y1}, {x1, y0});
    DrawRubberLine({x1, y0}, {x0, y0});
}

}  // namespace

static void DrawCorridorRubber(const API_CursorPos* cursor)
{
    if (cursor == nullptr) return;
    TQ_List<API_Coord>& nodes = (*gOutlineFeedbackLists)[0];
    // The cursor serves as the last node while the two sides are worked out, so the preview
    // reaches up to it.
    Append(nodes, API_Coord{cursor->position.x, cursor->position.y});
    BuildCorridorPreviewSide(nodes, gOutlineCorridorHalfWidth, CorridorSide::Left,
                             (*gOutlineFeedbackLists)[1]);
    BuildCorridorPreviewSide(nodes, gOutlineCorridorHalfWidth, CorridorSide::Right,
                             (*gOutlineFeedbackLists)[2]);
    // Takes the cursor off again; otherwise each movement of the mouse would leave a node behind.
    nodes.Resize(nodes.Count() - 1, true);
    DrawChain((*gOutlineFeedbackLists)[2]);
    DrawChain((*gOutlineFeedbackLists)[1]);
}

void CorridorRubberFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawCorridorRubber(cursor); });
}

static void DrawRectangleCorridor(const API_CursorPos* cursor)
{
    if (cursor == nullptr) return;
    // Sorted, so that the rectangle can be drawn from any corner.
    const double x0 = std::min(gOutlineFirstPoint.x, cursor->position.x);
    const double x1 = std::max(gOutlineFirstPoint.x, cursor->position.x);
    const double y0 = std::min(gOutlineFirstPoint.y, cursor->position.y);
    const double y1 = std::max(gOutlineFirstPoint.y, cursor->position.y);
    // Nothing is drawn until the rectangle has some width and height.
    if (x1 - x0 < 1e-4 || y1 - y0 < 1e-4) return;
    const double d = gOutlineCorridorHalfWidth;
    // The corridor lies on both sides of the rectangle: (0, 0) to (10, 6) with a half width of 1
    // draws (-1, -1) to (11, 7) and (1, 1) to (9, 5).
    DrawBox(x0 - d, y0 - d, x1 + d, y1 + d);
    DrawBox(x0 + d, y0 + d, x1 - d, y1 - d);
}

void RectangleCorridorFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawRectangleCorridor(cursor); });
}
