/*
 * Draws constraint lines and altitude-tagged survey points from 2D segments, and edits the pens,
 * line type, layer and altitude of ones already placed. Both paths fill the ContourLineCls record,
 * let RunContourAltitudeStep show it in a dialog, and then change the drawing inside one undoable
 * command. Creation chains the segments, places lines, then points, and groups the result; editing
 * writes just the fields whose change flags the dialog raised. The record therefore has to be
 * filled before the dialog runs, and its flags are read after it.
 */
#include "surface/ContourSurvey.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "APIOperations.h"
#include "GSArray.h"
#include "dialogs/settings/ContourLineDialogs.h"
#include "dialogs/framework/DialogFramework.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ElementTag.h"
#include "terrain/ElementAccess.h"
#include "terrain/SelectionSegments.h"

namespace {

constexpr double kRunJoin = 5e-5;  // as the chaining joins segments

GS::UniString UndoName()
{
    return LoadLocalizedString(UInt16(TQ_StrUndoNames + gLanguageIndex), 2).ToUniString();
}

bool Near(const API_Coord& a, const API_Coord& b, double tolerance)
{
    // Each axis is tested on its own, so this is a square around b, not a circle, and a difference
    // equal to the tolerance does not count as near.
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance;
}

// The contour survey's defaults, kept in the contour settings record.
void LoadAltitudeDefaults(ContourLineCls& contour)
{
    const ContourLineSettings& defaults = gAppData->contourLineSettings;
    // The altitude is kept in editElementInfo; StoreAltitudeDefaults writes the same five pairs
    // back, so the two must change together.
    contour.contourAltitude = defaults.editElementInfo;
    contour.pointPen = defaults.editPointPen;
    contour.constraintPen = defaults.editConstraintPen;
    contour.constraintLineType = defaults.editConstraintLineType;
    contour.polylineLayer = defaults.editLayer;
}

void StoreAltitudeDefaults(const ContourLineCls& contour)
{
    ContourLineSettings& defaults = gAppData->contourLineSettings;
    defaults.editElementInfo = contour.contourAltitude;
    defaults.editPointPen = contour.pointPen;
    defaults.editConstraintPen = contour.constraintPen;
    defaults.editConstraintLineType = contour.constraintLineType;
    defaults.editLayer = contour.polylineLayer;
}

template <typename Field>
void Mark(Field& field)
{
    // Sets every byte of a mask field, whatever its type. The masks start zeroed, so a field left
    // unmarked keeps its present value in the element.
    std::memset(&field, 0xff, sizeof field);
}

}  // namespace

Int32 RunContourAltitudeStep(ContourLineCls& contour)
{
    // The dialog works on this copy, so a cancel leaves the caller's values as they were. Returns
    // 0 to go on and 1 when cancelled.
    ContourInputSettings record;
    record.altitude = contour.contourAltitude;
    record.pointPen = contour.pointPen;
    record.constraintPen = contour.constraintPen;
    record.constraintLineType = contour.constraintLineType;
    record.layer = contour.polylineLayer;
    ContourLineAltitudeDialogData dialog;
    if (!RunContourLineAltitudeDialog(dialog, &record))
        return dialog.header.resultFlag == 0 ? 1 : 0;
    contour.contourAltitude = record.altitude;
    contour.pointPen = record.pointPen;
    contour.constraintPen = record.constraintPen;
    contour.constraintLineType = record.constraintLineType;
    contour.polylineLayer = record.layer;
    TakeChangeFlags(contour.altitudeChangeFlags, dialog.changed);
    return 0;
}

// Takes the hotspot by reference so that the caller can read its guid afterwards. False can mean
// that no hotspot was made, or that one was placed but its tag could not be written.
bool CreateSurveyPointAt(ContourLineCls& contour, API_Element& hotspot, const API_Coord& point)
{
    hotspot.hotspot.position = point;
    if (CreateElementAndSelect(&hotspot, nullptr, false) != NoError) return false;
    RegisterCreatedElement(hotspot);
    PointSettings& settings = gAppData->pointSettings;
    ElementTag tag;
    tag.Clear();
    tag.name = settings.name;
    tag.number = settings.counter;
    tag.value = contour.contourAltitude;
    tag.joinNumber = true;
    tag.comment = settings.text;
    if (!tag.Write(TagKind::TerrainPoint, hotspot)) return false;
    // Moves on after the tag is written, so a failed point uses up no number. The sum is done in
    // 64 bits to avoid overflow, and kPointNumberModulus - 1 is followed by 0.
    settings.counter = Int32((Int64(settings.counter) + 1) % kPointNumberModulus);
    return true;
}

Int32 FinishSurveyCreation(bool createdAny, Int32 code)
{
    // The flag stays raised once an element exists and is lowered here when none was made. Each
    // exit of BuildSurveyFromSegments after raising it must pass through here.
    if (!createdAny) gOwnElementCreation = false;
    return code;
}

Int32 BuildSurveyFromSegments(ContourLineCls& contour, const TQ_List<TQ_Segment2D>& segments)
{
    API_Element line;
    API_Element hotspot;
    std::memset(&line, 0, sizeof line);
    std::memset(&hotspot, 0, sizeof hotspot);
    line.header.type = API_LineID;
    hotspot.header.type = API_HotspotID;
    if (HostGetElementDefaults(&line, nullptr) != NoError ||
        HostGetElementDefaults(&hotspot, nullptr) != NoError)
        return TQ_ErrObject;
    const Int16 story = Int16(GetCurrentStoryIndex());
    for (API_Element* element : {&line, &hotspot}) {
        element->header.story = story;
        element->header.layer = contour.polylineLayer;
        // The templates start outside any group; the new elements are grouped together at the end.
        element->header.groupGuid = API_Guid{};
    }
    hotspot.hotspot.pen = contour.pointPen;
    hotspot.hotspot.height = 0.0;
    line.line.pen = contour.constraintPen;
    line.line.lineType = contour.constraintLineType;

    gOwnElementCreation = true;
    GS::Array<API_Guid> created;
    const Int32 n = segments.Count();
    for (Int32 i = 0; i < n; ++i) {
        const TQ_Segment2D& s = segments[i];
        // A fresh copy per segment keeps the guid and coordinates of one line out of the next.
        API_Element made = line;
        made.line.begin = {s.x0, s.y0};
        made.line.end = {s.x1, s.y1};
        if (CreateElementAndSelect(&made, nullptr, false) != NoError)
            return FinishSurveyCreation(!created.IsEmpty(), TQ_ErrObject);
        created.Push(made.header.guid);
        RegisterCreatedElement(made);
        ElementTag tag;
        tag.Clear();
        if (!tag.Write(TagKind::ConstraintLine, made))
            return FinishSurveyCreation(true, TQ_ErrObject);
    }

    // A point at every segment's start and at the end of every run, so that
    // no line of an open run ends without one.
    std::vector<API_Coord> points;
    auto pointAt = [&](const API_Coord& at) {
        // Segments that meet share one point. The search covers points made in this call, not
        // hotspots already in the drawing, and a match counts as success.
        for (const API_Coord& p : points)
            if (Near(p, at, kCoincide)) return true;
        API_Element made = hotspot;
        if (!CreateSurveyPointAt(contour, made, at)) {
            // A guid shows that the hotspot was placed before its tag failed, so it is recorded
            // and the creation flag stays raised.
            if (!(made.header.guid == API_Guid{})) created.Push(made.header.guid);
            return false;
        }
        created.Push(made.header.guid);
        points.push_back(at);
        return true;
    };
    for (Int32 i = 0; i < n; ++i) {
        const TQ_Segment2D& s = segments[i];
        if (!pointAt({s.x0, s.y0})) return FinishSurveyCreation(!created.IsEmpty(), TQ_ErrObject);
        // Compares neighbours in the list, which is why the segments must be chained first. With
        // A-B, B-C and then D-E, points go to A, B, C, D and E. A gap of 0.00003 still continues
        // the run; 0.0001 ends it.
        const bool runEnds =
            i + 1 == n || !Near({s.x1, s.y1}, {segments[i + 1].x0, segments[i + 1].y0}, kRunJoin);
        if (runEnds && !pointAt({s.x1, s.y1}))
            return FinishSurveyCreation(!created.IsEmpty(), TQ_ErrObject);
    }

    if (!created.IsEmpty() && HostElementTool(created, APITool_Group) != NoError)
        return FinishSurveyCreation(true, TQ_ErrObject);
    return FinishSurveyCreation(!created.IsEmpty(), 0);
}

Int32 ModifyContourLines(ContourLineCls& contour, TQ_List<TQ_Segment2D>& segments,
                         TQ_List<API_Elem_Head>& sources)
{
    // Of these values just the altitude lasts; the pens, line type and layer are replaced below by
    // those of the point, constraint and contour settings.
    LoadAltitudeDefaults(contour);
    contour.pointPen = gAppData->pointSettings.pen;
    contour.constraintPen = gAppData->constraintSettings.pen;
    contour.constraintLineType = gAppData->constraintSettings.lineType;
    contour.polylineLayer = gAppData->contourLineSettings.layer;

    gSettingsMode = SettingsMode::Create;
    if (RunContourAltitudeStep(contour) != 0) return 0;

    // Confirmed values become the defaults before anything is built, so they remain even if the
    // build fails.
    StoreAltitudeDefaults(contour);
    gAppData->pointSettings.pen = contour.pointPen;
    gAppData->constraintSettings.pen = contour.constraintPen;
    gAppData->constraintSettings.lineType = contour.constraintLineType;
    gAppData->contourLineSettings.layer = contour.polylineLayer;

    ChainSegments(segments);

    // A failed build answers its error, so the host drops what it made.
    Int32 code = 0;
    const GSErrCode err = HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        code = BuildSurveyFromSegments(contour, segments);
        if (code != 0) return GSErrCode(code);
        // The source elements go last and in the same command, so a failed build leaves them in
        // place and one undo covers both steps.
        if (sources.Count() > 0) {
            GS::Array<API_Guid> guids;
            for (Int32 i = 0; i < sources.Count(); ++i) guids.Push(sources[i].guid);
            HostDeleteElements(guids);
        }
        return NoError;
    });
    // Covers a command that the host itself refused, where the build reported no error of its own.
    if (err != NoError && code == 0) code = TQ_ErrObject;
    HostAutomate(APIDo_Rebuild);
    return code;
}

GSErrCode ChangeElementsWithMask(const TQ_List<API_Element>& elements, const API_Element& values,
                                 const API_Element& mask)
{
    GS::Array<API_Guid> guids;
    for (Int32 i = 0; i < elements.Count(); ++i) guids.Push(elements[i].header.guid);
    return HostChangeElementParameters(guids, &values, nullptr, &mask);
}

bool ApplyContourSurveyEdit(ContourLineCls& contour, TQ_List<API_Element>& points,
                            TQ_List<API_Element>& lines)
{
    const UInt8* changed = contour.altitudeChangeFlags;
    const bool layer = changed[kContourInputLayer] != 0;
    // Pen and layer are element fields, so one masked call changes all points. With just the
    // altitude flagged, this block and the one for lines are skipped.
    if (points.Count() > 0 && (changed[kContourInputPointPen] || layer)) {
        API_Element values, mask;
        std::memset(&values, 0, sizeof values);
        std::memset(&mask, 0, sizeof mask);
        values.header.type = API_HotspotID;
        values.hotspot.pen = contour.pointPen;
        values.header.layer = contour.polylineLayer;
        if (changed[kContourInputPointPen]) Mark(mask.hotspot.pen);
        if (layer) Mark(mask.header.layer);
        if (ChangeElementsWithMask(points, values, mask) != NoError) return false;
    }
    if (changed[kContourInputAltitude]) {
        for (Int32 i = 0; i < points.Count(); ++i) {
            ElementTag tag;
            // The altitude is in each point's tag, so tags are rewritten one by one; reading first
            // keeps the other fields, such as name and number.
            if (!tag.ReadFields(TagKind::TerrainPoint, points[i], true)) return false;
            tag.value = contour.contourAltitude;
            tag.joinNumber = true;
            if (!tag.Write(TagKind::TerrainPoint, points[i])) return false;
        }
    }
    if (lines.Count() > 0 &&
        (changed[kContourInputConstraintPen] || changed[kContourInputLineType] || layer)) {
        API_Element values, mask;
        std::memset(&values, 0, sizeof values);
        std::memset(&mask, 0, sizeof mask);
        values.header.type = API_LineID;
        values.line.pen = contour.constraintPen;
        values.line.lineType = contour.constraintLineType;
        values.header.layer = contour.polylineLayer;
        if (changed[kContourInputConstraintPen]) Mark(mask.line.pen);
        if (changed[kContourInputLineType]) Mark(mask.line.lineType);
        if (layer) Mark(mask.header.layer);
        if (ChangeElementsWithMask(lines, values, mask) != NoError) return false;
    }
    return true;
}

Int32 CreateContourLinesFromSelection(ContourLineCls& contour, TQ_List<API_Element>& points,
                                      TQ_List<API_Element>& lines)
{
    LoadAltitudeDefaults(contour);
    // The dialog opens with the first point's altitude and pen and the first line's layer, pen and
    // type. Differing values in the rest of the selection survive unless the user changes that
    // field.
    if (points.Count() > 0) {
        ElementTag tag;
        if (!tag.ReadFields(TagKind::TerrainPoint, points[0], true)) return TQ_ErrObject;
        contour.contourAltitude = tag.value;
        contour.pointPen = points[0].hotspot.pen;
    }
    if (lines.Count() > 0) {
        contour.polylineLayer = lines[0].header.layer;
        contour.constraintPen = lines[0].line.pen;
        contour.constraintLineType = lines[0].line.lineType;
    }
    gSettingsMode = SettingsMode::Edit;
    if (RunContourAltitudeStep(contour) != 0) return 0;

    HostDeselectAll();
    bool any = false;
    for (UInt8 flag : contour.altitudeChangeFlags) any = any || flag != 0;
    // With no field changed, no undoable command is opened.
    if (!any) return 0;
    bool applied = false;
    HostUndoableCommand(UndoName(), [&]() -> GSErrCode {
        applied = ApplyContourSurveyEdit(contour, points, lines);
        return applied ? NoError : GSErrCode(TQ_ErrObject);
    });
    return applied ? 0 : TQ_ErrObject;
}
