/*
 * Decides from the selection and the project's contents whether a command edits existing elements,
 * creates new ones or opens a defaults dialog, then hands the work to the matching tool. Shared
 * helpers collect the elements, describe each tool call for CallTool and pass result codes to
 * Finish, which stores them in gCommandResult and shows the alert. Editing is tried before
 * creating, so a selected object of the command's own kind wins over a line or fill selected with
 * it. The counts in AppData are shared state: they are set before a ToolCall is built, because its
 * constructor copies the edit count.
 */
#include "shell/CommandEntries.h"

#include <cstring>

#include "APIOperations.h"
#include "APIReport.h"
#include "GSArray.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "elements/roads/CurbCls.h"
#include "elements/roads/DitchCls.h"
#include "elements/roads/GradientCls.h"
#include "elements/roads/RailwayCls.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/SectionCls.h"
#include "elements/roads/SideWalkCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/CalculationCls.h"
#include "elements/site/CameraCls.h"
#include "elements/site/DiggingCls.h"
#include "elements/site/GravityCls.h"
#include "elements/site/WallCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/TQ_String.h"
#include "params/ElementTag.h"
#include "params/PlacedObjectParams.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "surface/ColouredAreas.h"
#include "surface/ConstraintLines.h"
#include "surface/ContourLines.h"
#include "surface/ContourSurvey.h"
#include "surface/SlopeRanges.h"
#include "surface/SurveyPoints.h"
#include "surface/TerrainMesh.h"
#include "surface/TerrainOutline.h"
#include "terrain/ElementCollection.h"
#include "terrain/OperatorObjects.h"
#include "terrain/SelectionSegments.h"
#include "terrain/TerrainResultObject.h"

namespace {

// Entries of the dialog texts shown as plain alerts.
constexpr Int32 kNeedsTerrain = 7;
constexpr Int32 kNeedsTerrainAndPolyline = 8;
constexpr Int32 kTerrainExists = 34;
// Of the general texts.
constexpr Int32 kNoOutlineForTerrain = 291;

// Passed as an element type, in the argument where other calls give API_ObjectID.
constexpr Int32 kLampType = 7;
constexpr Int32 kLibPartTypeObject = 4;

// Clears what the previous command left behind. It has to run before the first ToolCall of a
// command, or the old edit count would be reported with the new call.
void BeginCommand(AppData& data)
{
    gCommandResult = 0;
    data.selectedObjectCount = 0;
    data.gEditedElementCount = 0;
}

// Shows the code with the error alert (nothing for 0) and keeps it as the
// command's result.
void Finish(Int32 code)
{
    // Stored before the alert opens, so the result is already in place while the user reads the
    // message.
    gCommandResult = code;
    ShowErrorAlert(code);
}

// Shows a message without touching gCommandResult, so a command that stops here after BeginCommand
// ends with result 0. The language index is added to the resource ids and not to the entry, so one
// entry number serves whichever language is set.
void ShowTextAlert(Int32 entry)
{
    ShowAlert(TQ_AlertError,
              LoadLocalizedString(UInt16(TQ_StrErrors + gLanguageIndex), TQ_ErrTitle),
              LoadLocalizedString(UInt16(TQ_StrDialogTexts + gLanguageIndex), entry), TQ_String());
}

// Looks up a library part by name, restricted to the object type, and writes its index for the
// caller. Callers end their command when this answers false, as the tools that follow need the
// part.
bool FindObjectPart(const char* name, Int32* index)
{
    return FindLibPartOrAskFolder(TQ_String(name), index, false, TQ_String(""), kLibPartTypeObject);
}

// Every terrain mesh of the project; the first is "the terrain".
bool CollectTerrains(TQ_List<API_Element>& terrains)
{
    return CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains);
}

// The selected elements of the type that carry a tag of the kind.
bool CollectOwnSelected(TagKind kind, Int32 type, TQ_List<API_Element>& own)
{
    return CollectSelectedTaggedElements(kind, type, true, true, own, true);
}

// Every selected element of the type, whoever made it.
bool CollectSelectedOfType(Int32 type, TQ_List<API_Element>& selected)
{
    return CollectSelectedElements(selected, true, type, true, false, -1);
}

// One call of a tool, described for CallTool's observers.
class ToolCall {
public:
    // The edit count is copied at construction. An entry that edits has to set gEditedElementCount
    // first; a later change does not reach this call's description.
    explicit ToolCall(const AppData& data) { info.editCount = data.gEditedElementCount; }

    template <class T>
    ToolCall& List(TQ_List<T>& list)
    {
        // The count is taken now, before the tool runs. A list that the tool itself fills, such as
        // the segments of ConvertSelectionToPolylines, is therefore described as empty.
        info.listCount = list.Count();
        // Keeps the address of the caller's list, not a copy, so the list has to stay alive until
        // Run has returned.
        info.subject = &list;
        return *this;
    }
    template <class T>
    ToolCall& Second(TQ_List<T>& list)
    {
        // Records the count alone; the subject remains the list given to List.
        info.secondCount = list.Count();
        return *this;
    }
    ToolCall& Element(const API_Elem_Head& head)
    {
        info.elementGuid = head.guid;
        return *this;
    }
    ToolCall& Terrain(const API_Element& terrain)
    {
        // Tells a call made against a terrain apart from one whose terrain guid was simply not
        // filled in.
        info.withTerrain = true;
        info.terrainGuid = terrain.header.guid;
        return *this;
    }
    ToolCall& Flag(bool flag)
    {
        info.flag = flag ? 1 : 0;
        return *this;
    }

    // Returns the Int32 that CallTool gives back, and its meaning depends on the tool. For those
    // whose result goes to Finish, 0 means that there is nothing to report. For helpers such as
    // SelectOperatorObjectsOfKind, FilterRoadSections or ConvertSelectionToPolylines, 0 means
    // failure. Check which sort a tool is before passing its result on.
    template <class Tool>
    Int32 Run(const char* toolName, Tool&& tool)
    {
        return CallTool(toolName, info, std::forward<Tool>(tool));
    }

private:
    ToolCallInfo info;
};

// A three-way entry (CommandEntries.h) tries three choices in order: edit
// the kind's own selected objects, else create on the terrain from what is
// selected, else edit the kind's defaults. The helpers below make these
// choices; each answers true when its choice took the entry.

// The kind's own selected objects (host objects), made ready for an edit.
enum class OwnSelection { None, Ready, Failed };

// Only objects the user may edit count: on a locked layer an object is
// left alone and the entry goes on to create. prepared: the list is first
// turned into the linked "result" objects, which become the host selection;
// a partner on the hidden operator layer (a ditch's cut object) thus stands
// for the element it belongs to, when that element is editable.
OwnSelection CollectOwnObjects(AppData& data, TagKind kind, bool prepared,
                               TQ_List<API_Element>& own)
{
    // The two ways of collecting differ in one flag: the prepared way passes false where
    // CollectOwnSelected passes true. The choice of editable objects is then left to
    // KeepEditableOperatorObjects, which needs the hidden partners still in the list to find the
    // elements they stand for.
    if (!prepared && !CollectOwnSelected(kind, API_ObjectID, own)) return OwnSelection::Failed;
    if (prepared && (!CollectSelectedTaggedElements(kind, API_ObjectID, false, true, own, true) ||
                     !KeepEditableOperatorObjects(own, kind)))
        return OwnSelection::Failed;
    // Tested after the filtering, so a selection made up of locked objects alone counts as None
    // and the entry goes on to its next choice, without an error.
    if (own.Count() == 0) return OwnSelection::None;
    if (prepared) {
        // This call still reports an edit count of 0, because the count is set only once the list
        // has its final contents.
        const Int32 ok = ToolCall(data).List(own).Run(
            "SelectOperatorObjectsOfKind", [&] { return SelectOperatorObjectsOfKind(own, kind); });
        if (ok == 0) return OwnSelection::Failed;
    }
    // Set last, since the preparation above may change the list. The ToolCall that the caller
    // builds next picks this number up.
    data.gEditedElementCount = own.Count();
    return OwnSelection::Ready;
}

// What a road-like entry creates from: one fill and no polyline, or one
// polyline and no fill. Else nothing is created.
enum class FillOrLine { Fill, Line, Neither, Failed };

FillOrLine ChooseFillOrLine(TQ_List<API_Element>& fills, TQ_List<API_Element>& polylines)
{
    // Both lists are filled before any choice is made, because each case depends on the other list
    // being empty. If either collection fails, the counts mean nothing and are not looked at.
    if (!CollectSelectedOfType(API_HatchID, fills) ||
        !CollectSelectedOfType(API_PolyLineID, polylines))
        return FillOrLine::Failed;
    // The selection has to be unambiguous. One fill with no polyline gives Fill, while one fill
    // with one polyline, or two fills, gives Neither and so leads to the defaults dialog.
    if (fills.Count() == 1 && polylines.Count() == 0) return FillOrLine::Fill;
    if (fills.Count() == 0 && polylines.Count() == 1) return FillOrLine::Line;
    return FillOrLine::Neither;
}

// The first choice: the kind's own selected objects, edited when there are
// any. True when the entry is done.
template <class Edit>
bool EditOwnObjects(AppData& data, TagKind kind, bool prepared, TQ_List<API_Element>& own,
                    const char* toolName, Edit&& edit)
{
    // A failed collection also answers true: its alert has been shown, and the caller must not go
    // on to create something on top of it. Only None lets the entry continue. The list is the
    // caller's own, filled here by reference and then handed to the edit.
    switch (CollectOwnObjects(data, kind, prepared, own)) {
        case OwnSelection::Failed:
            Finish(TQ_ErrFindingData);
            return true;
        case OwnSelection::Ready:
            Finish(ToolCall(data).List(own).Run(toolName, [&] { return edit(own); }));
            return true;
        case OwnSelection::None:
            break;
    }
    return false;
}

// The last choice, when the entry neither edited nor created: the defaults
// dialog, with no result.
template <class Edit>
void EditDefaults(AppData& data, const char* toolName, Edit&& edit)
{
    // The dialog yields no code, so the lambda supplies the 0 that CallTool needs and the answer
    // is dropped. Finish is not called, which leaves gCommandResult as it was, 0 in an entry that
    // began with BeginCommand.
    ToolCall(data).Run(toolName, [&] {
        edit();
        return 0;
    });
}

// Creates from one selected element on the terrain and keeps the result.
template <class Create>
void FinishOnElement(AppData& data, const API_Element& element, const API_Element& terrain,
                     const char* toolName, Create&& create)
{
    // The terrain is used here only to describe the call. The create lambda already holds its own
    // reference to it, so a caller has to pass the same terrain in both places.
    Finish(ToolCall(data).Element(element.header).Terrain(terrain).Run(toolName, [&] {
        return create(element);
    }));
}

// The second choice, creating along exactly one selected polyline. True when
// the entry is done.
template <class Create>
bool CreateAlongOnePolyline(AppData& data, const API_Element& terrain,
                            TQ_List<API_Element>& polylines, const char* toolName, Create&& create)
{
    if (!CollectSelectedOfType(API_PolyLineID, polylines)) {
        Finish(TQ_ErrFindingData);
        return true;
    }
    // No polyline, or several, is not an error: the entry stays undecided and its caller opens the
    // defaults. Only a selection that cannot be read ends the entry with an alert.
    if (polylines.Count() != 1) return false;
    FinishOnElement(data, polylines[0], terrain, toolName, create);
    return true;
}

// The second choice, creating from one selected fill or from several. True
// when the entry is done.
template <class FromOne, class FromMany>
bool CreateFromSelectedFills(AppData& data, const API_Element& terrain, TQ_List<API_Element>& fills,
                             const char* oneTool, FromOne&& fromOne, const char* manyTool,
                             FromMany&& fromMany)
{
    if (!CollectSelectedOfType(API_HatchID, fills)) {
        Finish(TQ_ErrFindingData);
        return true;
    }
    // With exactly one fill the tool gets the element itself, and its guid goes into the call's
    // description.
    if (fills.Count() == 1) {
        FinishOnElement(data, fills[0], terrain, oneTool, fromOne);
        return true;
    }
    // Several fills go to one tool call as a whole list, so three fills give one result and at
    // most one alert from Finish, not three. An empty selection falls through to false.
    if (fills.Count() >= 2) {
        Finish(ToolCall(data).List(fills).Terrain(terrain).Run(manyTool,
                                                               [&] { return fromMany(fills); }));
        return true;
    }
    return false;
}

// The second choice of the road-like entries, creating from a fill or a line
// (see ChooseFillOrLine). True when the entry is done.
template <class FromFill, class FromLine>
bool CreateFromFillOrLine(AppData& data, const API_Element& terrain, TQ_List<API_Element>& fills,
                          TQ_List<API_Element>& polylines, const char* fillTool,
                          FromFill&& fromFill, const char* lineTool, FromLine&& fromLine)
{
    // The chosen case guarantees that its list holds exactly one element, which is why index 0 can
    // be read below without another check.
    switch (ChooseFillOrLine(fills, polylines)) {
        case FillOrLine::Failed:
            Finish(TQ_ErrFindingData);
            return true;
        case FillOrLine::Fill:
            FinishOnElement(data, fills[0], terrain, fillTool, fromFill);
            return true;
        case FillOrLine::Line:
            FinishOnElement(data, polylines[0], terrain, lineTool, fromLine);
            return true;
        case FillOrLine::Neither:
            break;
    }
    return false;
}

// The tool names of an entry whose class edits, creates along one polyline
// and edits its defaults.
struct PolylineEntryTools {
    // These names only label the calls for CallTool. Which method runs is fixed in
    // RunPolylineEntry, so changing a name here does not change the behaviour.
    const char* editSelected;
    const char* createAlongPolyline;
    const char* editDefaults;
};

// The class has to offer EditSelected for a list, CreateAlongPolyline for a line and a terrain,
// and EditDefaultSettings. Entries with a further condition, such as the bridge's vertex count or
// the ditch's road, do not fit this pattern and are written out below.
template <class Cls>
void RunPolylineEntry(AppData& data, TagKind kind, bool prepared, const PolylineEntryTools& tools)
{
    Cls cls;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    if (EditOwnObjects(data, kind, prepared, own, tools.editSelected,
                       [&](TQ_List<API_Element>& list) { return cls.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // The count is tested first because the call reads terrains[0] for its arguments. Without a
    // terrain the polylines are not even collected and the defaults open.
    if (terrains.Count() > 0 &&
        CreateAlongOnePolyline(
            data, terrains[0], polylines, tools.createAlongPolyline,
            [&](const API_Element& line) { return cls.CreateAlongPolyline(line, terrains[0]); }))
        return;
    EditDefaults(data, tools.editDefaults, [&] { cls.EditDefaultSettings(); });
}

// Turns group suspension on for the length of a command when it is off, and
// off again on every way out.
class GroupSuspension {
public:
    GroupSuspension()
    {
        // Starts as true and is read before anything is switched, because APITool_SuspendGroups is
        // a toggle: calling it while suspension is on would turn it off. If the state cannot be
        // read, nothing is switched.
        bool suspended = true;
        if (HostEnvironment(APIEnv_IsSuspendGroupOn, &suspended) != NoError) return;
        if (suspended) return;
        // Remembers a successful switch only, so the destructor never toggles a state that this
        // object did not change.
        switchedOn = HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups) == NoError;
    }
    ~GroupSuspension()
    {
        // The same toggle brings the former state back. Suspension that the user had turned on
        // beforehand stays on, since switchedOn is false then.
        if (switchedOn) HostElementTool(GS::Array<API_Guid>(), APITool_SuspendGroups);
    }
    // A copy would toggle a second time at its own end and leave suspension on after the command.
    GroupSuspension(const GroupSuspension&) = delete;
    GroupSuspension& operator=(const GroupSuspension&) = delete;

private:
    bool switchedOn = false;
};

// The curve segmentation dialog on the module's curve division.
bool AskCurveDivision(CurveDivision& division)
{
    // The dialog works on its own settings structure, so the division is translated into it and
    // back. The bool becomes 1 or 0 on the way in, and anything other than 0 reads as true on the
    // way out.
    CurveSegmentationSettings settings;
    settings.segmentsAlongArc = division.divideByCount ? 1 : 0;
    settings.segmentLength = division.segmentLength;
    settings.segmentsPerArc = division.segmentCount;
    CurveSegmentationDialogData dialog;
    // Cancelling returns before the assignment below, so the caller's division keeps its former
    // values.
    if (!RunCurveSegmentationDialog(dialog, &settings)) return false;
    division = {settings.segmentsAlongArc != 0, settings.segmentLength, settings.segmentsPerArc};
    return true;
}

// The contour-line entry's work once the floor plan is current; the result
// code to show.
Int32 ContourLineWork(AppData& data, ContourLineCls& contour, TQ_List<API_Element>& terrains)
{
    // A terrain takes precedence over the selection. The selection is cleared and the first
    // terrain alone becomes the source; points, lines and polylines are looked at only when the
    // project has no terrain.
    if (terrains.Count() > 0) {
        HostDeselectAll();
        return ToolCall(data).Terrain(terrains[0]).Run("CreateContourLines", [&] {
            return CreateContourLines(contour, terrains[0]);
        });
    }
    TQ_List<API_Element> points;
    TQ_List<API_Element> lines;
    // Both lists are needed to tell the cases below apart, so a failure in either one ends the
    // work with an error code that the caller shows.
    if (!CollectOwnSelected(TagKind::TerrainPoint, API_HotspotID, points) ||
        !CollectOwnSelected(TagKind::ConstraintLine, API_LineID, lines))
        return TQ_ErrFindingData;
    TQ_List<TQ_Segment2D> segments;
    TQ_List<API_Elem_Head> sources;
    const Int32 converted =
        ToolCall(data).List(segments).Second(sources).Run("ConvertSelectionToPolylines", [&] {
            // The module-wide curve division is passed along with AskCurveDivision as a callback,
            // so the conversion can put the question to the user while it is running.
            return ConvertSelectionToPolylines(true, false, gCurveDivision, AskCurveDivision,
                                               segments, sources);
        });
    // Here 0 means failure. A conversion that succeeds but finds no segments is no error and ends
    // at the defaults further down.
    if (converted == 0) return TQ_ErrFindingData;
    if (segments.Count() > 0) {
        // Points and constraint lines together are the source for new contour lines. With neither
        // of them, the converted segments are taken as contour lines to modify. With only one
        // sort, say five points and no lines, neither case applies and the defaults open.
        if (points.Count() > 0 && lines.Count() > 0) {
            // Both sorts count as edited: five points and three lines are reported as 8.
            data.gEditedElementCount = points.Count() + lines.Count();
            return ToolCall(data).List(points).Second(lines).Run(
                "CreateContourLinesFromSelection",
                [&] { return CreateContourLinesFromSelection(contour, points, lines); });
        }
        if (points.Count() == 0 && lines.Count() == 0) {
            return ToolCall(data).List(segments).Second(sources).Run("ModifyContourLines", [&] {
                return ModifyContourLines(contour, segments, sources);
            });
        }
    }
    EditDefaults(data, "EditContourLineDefaults", [&] { EditContourLineDefaults(contour); });
    // The defaults give no result, so 0 is returned and the caller's Finish shows no alert.
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Three-way entries.

void RunBasinCommand(AppData& data)
{
    Basin::BasinCls basin;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    BeginCommand(data);
    if (EditOwnObjects(data, TagKind::Basin, false, own, "Basin::BasinCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return basin.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // A terrain is all that creating a basin needs, with no outline to select. The defaults
    // therefore open only when no basin was taken for editing and the project has no terrain.
    if (terrains.Count() > 0) {
        return Finish(
            ToolCall(data).Terrain(terrains[0]).Run("Basin::BasinCls::CreateOnTerrain", [&] {
                return basin.CreateOnTerrain(terrains[0]);
            }));
    }
    EditDefaults(data, "Basin::BasinCls::EditDefaultSettings",
                 [&] { basin.EditDefaultSettings(); });
}

void RunBridgeCommand(AppData& data)
{
    BridgeCls bridge;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    if (EditOwnObjects(data, TagKind::Bridge, false, own, "BridgeCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return bridge.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0) {
        if (!CollectSelectedOfType(API_PolyLineID, polylines)) return Finish(TQ_ErrFindingData);
        // A bridge spans a straight line of exactly two vertices.
        if (polylines.Count() == 1 && polylines[0].polyLine.poly.coordCount == 2) {
            return FinishOnElement(data, polylines[0], terrains[0],
                                   "BridgeCls::CreateAlongPolyline", [&](const API_Element& line) {
                                       return bridge.CreateAlongPolyline(line.header, terrains[0]);
                                   });
        }
    }
    // Also reached with a terrain when the selection does not fit: no polyline, several, or one
    // with three vertices opens the defaults and raises no error.
    EditDefaults(data, "BridgeCls::EditDefaultSettings", [&] { bridge.EditDefaultSettings(); });
}

void RunBuildingCommand(AppData& data)
{
    BuildingCls building;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    BeginCommand(data);
    if (EditOwnObjects(data, TagKind::Building, false, own, "BuildingCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return building.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // The terrain count guards terrains[0], which is read for the argument as well as inside both
    // lambdas. The list outlives the call, so capturing it by reference is enough.
    if (terrains.Count() > 0 && CreateFromSelectedFills(
                                    data, terrains[0], fills, "BuildingCls::CreateFromFill",
                                    [&](const API_Element& fill) {
                                        return building.CreateFromFill(fill.header, terrains[0]);
                                    },
                                    "BuildingCls::CreateFromFills",
                                    [&](TQ_List<API_Element>& list) {
                                        return building.CreateFromFills(list, terrains[0]);
                                    }))
        return;
    EditDefaults(data, "BuildingCls::EditDefaultSettings", [&] { building.EditDefaultSettings(); });
}

void RunDiggingCommand(AppData& data)
{
    DiggingCls digging;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    BeginCommand(data);
    // Prepared editing: the linked result objects replace the picked ones in the list, and in the
    // host selection, before EditSelected sees them.
    if (EditOwnObjects(data, TagKind::Digging, true, own, "DiggingCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return digging.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0 &&
        CreateFromSelectedFills(
            data, terrains[0], fills, "DiggingCls::CreateFromFill",
            [&](const API_Element& fill) { return digging.CreateFromFill(fill, terrains[0]); },
            "DiggingCls::CreateFromFills",
            [&](TQ_List<API_Element>& list) { return digging.CreateFromFills(list, terrains[0]); }))
        return;
    EditDefaults(data, "DiggingCls::EditDefaultSettings", [&] { digging.EditDefaultSettings(); });
}

void RunCurbCommand(AppData& data)
{
    // Curbs are prepared before editing, while walls, which share this pattern, pass false and are
    // edited just as they were selected.
    RunPolylineEntry<CurbCls>(
        data, TagKind::Curb, true,
        {"CurbCls::EditSelected", "CurbCls::CreateAlongPolyline", "CurbCls::EditDefaultSettings"});
}

void RunDitchCommand(AppData& data)
{
    DitchCls ditch;
    TQ_List<API_Element> own;
    TQ_List<API_Element> roads;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> polylines;
    // The ditch entry leaves gCommandResult alone until it has a result.
    data.selectedObjectCount = 0;
    data.gEditedElementCount = 0;
    if (EditOwnObjects(data, TagKind::Ditch, true, own, "DitchCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return ditch.EditSelected(list); }))
        return;
    // The road is only a companion to the polyline. It is collected up front but does not decide
    // anything alone: a selected road without a polyline still ends at the defaults.
    if (!CollectOwnSelected(TagKind::Road, API_ObjectID, roads)) return Finish(TQ_ErrFindingData);
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0) {
        if (!CollectSelectedOfType(API_PolyLineID, polylines)) return Finish(TQ_ErrFindingData);
        if (polylines.Count() == 1) {
            // A road is used only when exactly one is selected. With two selected, withRoad is
            // false and the ditch is created as if none had been picked.
            const bool withRoad = roads.Count() == 1;
            API_Element road;
            // The structure is passed by the call even when no road is used, so it is zeroed to
            // keep it from carrying undefined bytes. The tool has to go by withRoad, not by the
            // contents.
            std::memset(&road, 0, sizeof road);
            if (withRoad) road = roads[0];
            return Finish(ToolCall(data)
                              .Element(polylines[0].header)
                              .Terrain(terrains[0])
                              .Flag(withRoad)
                              .Run("DitchCls::CreateAlongPolyline", [&] {
                                  return ditch.CreateAlongPolyline(polylines[0], terrains[0], road,
                                                                   withRoad);
                              }));
        }
    }
    EditDefaults(data, "DitchCls::EditDefaultSettings", [&] { ditch.EditDefaultSettings(); });
}

void RunRoadCommand(AppData& data)
{
    RoadCls road;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    if (EditOwnObjects(data, TagKind::Road, true, own, "RoadCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return road.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // The road is created from one fill or from one line, and either way the same road object is
    // passed through. A mixed or multiple selection makes the helper answer false, and the
    // defaults follow.
    if (terrains.Count() > 0 &&
        CreateFromFillOrLine(
            data, terrains[0], fills, polylines, "RoadCls::CreateFromFill",
            [&](const API_Element& fill) { return road.CreateFromFill(fill.header, terrains[0]); },
            "GenerateRoadFromLine",
            [&](const API_Element& line) {
                return GenerateRoadFromLine(road, line.header, terrains[0]);
            }))
        return;
    EditDefaults(data, "RoadCls::EditDefaultSettings", [&] { road.EditDefaultSettings(); });
}

void RunRailwayCommand(AppData& data)
{
    RailwayCls railway;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    // Railways skip the preparation that roads and sidewalks go through, so the list edited here
    // is the selection itself, limited to editable railway objects.
    if (EditOwnObjects(data, TagKind::Railway, false, own, "RailwayCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return railway.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0 &&
        CreateFromFillOrLine(
            data, terrains[0], fills, polylines, "RailwayCls::CreateFromFill",
            [&](const API_Element& fill) { return railway.CreateFromFill(fill, terrains[0]); },
            "RailwayCls::CreateAlongPolyline",
            [&](const API_Element& line) {
                return railway.CreateAlongPolyline(line, terrains[0]);
            }))
        return;
    EditDefaults(data, "RailwayCls::EditDefaultSettings", [&] { railway.EditDefaultSettings(); });
}

void RunSideWalkCommand(AppData& data)
{
    SideWalkCls sideWalk;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    if (EditOwnObjects(data, TagKind::Sidewalk, true, own, "SideWalkCls::EditSelected",
                       [&](TQ_List<API_Element>& list) { return sideWalk.EditSelected(list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // If the helper answers true the entry is over, whether the sidewalk was created or an error
    // was shown; its result has already gone through Finish.
    if (terrains.Count() > 0 &&
        CreateFromFillOrLine(
            data, terrains[0], fills, polylines, "SideWalkCls::CreateFromFill",
            [&](const API_Element& fill) {
                return sideWalk.CreateFromFill(fill.header, terrains[0]);
            },
            "SideWalkCls::CreateAlongPolyline",
            [&](const API_Element& line) {
                return sideWalk.CreateAlongPolyline(line.header, terrains[0]);
            }))
        return;
    EditDefaults(data, "SideWalkCls::EditDefaultSettings", [&] { sideWalk.EditDefaultSettings(); });
}

void RunWallCommand(AppData& data)
{
    RunPolylineEntry<WallCls>(
        data, TagKind::Wall, false,
        {"WallCls::EditSelected", "WallCls::CreateAlongPolyline", "WallCls::EditDefaultSettings"});
}

void RunPaintCommand(AppData& data)
{
    PaintCls paint;
    TQ_List<API_Element> own;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> fills;
    BeginCommand(data);
    Int32 painterIndex = -1;
    // The part index travels inside paint to whichever choice runs, so it is settled before the
    // first of them. A missing part ends the command with an error even when only the defaults
    // would have opened.
    if (!FindObjectPart("LV_PAINTER", &painterIndex)) return Finish(TQ_ErrFindingData);
    paint.libPartIndex = painterIndex;
    if (EditOwnObjects(
            data, TagKind::Paint, false, own, "ModifySelectedPaint",
            [&](TQ_List<API_Element>& list) { return ModifySelectedPaint(paint, list); }))
        return;
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0) {
        if (!CollectSelectedOfType(API_HatchID, fills)) return Finish(TQ_ErrFindingData);
        // One fill and many fills take the same path: the whole list goes to CreatePaint in a
        // single call, so CreateFromSelectedFills with its two tools is not used here.
        if (fills.Count() > 0) {
            return Finish(ToolCall(data).List(fills).Terrain(terrains[0]).Run("CreatePaint", [&] {
                return CreatePaint(paint, fills, terrains[0]);
            }));
        }
    }
    EditDefaults(data, "EditPaintDefaults", [&] { EditPaintDefaults(paint); });
}

void RunGradientCommand(AppData& data)
{
    GradientCls gradient;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> own;
    // Markers are edited against a terrain only: without one the defaults
    // open at once.
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() == 0)
        return EditDefaults(data, "GradientCls::EditDefaultSettings",
                            [&] { gradient.EditDefaultSettings(); });
    BeginCommand(data);
    // Handled here and not through EditOwnObjects because the edit needs the terrain too, both as
    // an argument and in the call's description.
    switch (CollectOwnObjects(data, TagKind::Gradient, false, own)) {
        case OwnSelection::Failed:
            return Finish(TQ_ErrFindingData);
        case OwnSelection::Ready:
            return Finish(
                ToolCall(data).List(own).Terrain(terrains[0]).Run("GradientCls::EditSelected", [&] {
                    return gradient.EditSelected(own, terrains[0]);
                }));
        case OwnSelection::None:
            break;
    }
    // With a terrain present and no marker selected, creating always follows; the defaults dialog
    // belongs to the case without a terrain above.
    Finish(ToolCall(data).Terrain(terrains[0]).Run("GradientCls::CreateOnTerrain", [&] {
        return gradient.CreateOnTerrain(terrains[0]);
    }));
}

void RunSlopeRangeCommand(AppData& data)
{
    SlopeRangeCls slope;
    // The settings are filled before any choice is made, because the same object goes to the edit,
    // the create and the defaults tools.
    slope.settings.Clear();
    SetDefaultSlopeRangeSettings(slope.settings);
    TQ_List<API_Element> ranges;
    TQ_List<API_Element> terrains;
    BeginCommand(data);
    // Every slope-range object of the project is edited, selected or not.
    if (!CollectTaggedElements(TagKind::SlopeRange, API_ObjectID, true, ranges))
        return Finish(TQ_ErrFindingData);
    if (ranges.Count() > 0) {
        data.gEditedElementCount = ranges.Count();
        return Finish(ToolCall(data).List(ranges).Run(
            "EditSelectedSlopeRanges", [&] { return EditSelectedSlopeRanges(slope, ranges); }));
    }
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0) {
        // CreateSlopeRange receives the whole list of terrains, whereas the call's description
        // names only the first as its terrain.
        return Finish(
            ToolCall(data).List(terrains).Terrain(terrains[0]).Run("CreateSlopeRange", [&] {
                return CreateSlopeRange(slope, terrains);
            }));
    }
    EditDefaults(data, "EditSlopeRangeDefaults", [&] { EditSlopeRangeDefaults(slope); });
}

void RunMeshCommand(AppData& data)
{
    TerrainSettings settings;
    settings.askCoordinateLocator = gHostFlavourNor;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> outlines;
    BeginCommand(data);
    // Both lists are read before deciding. An existing terrain wins over an outline, so outlines
    // serve as a source only while the project has no terrain.
    if (!CollectTerrains(terrains) ||
        !CollectTaggedElements(TagKind::TerrainOutline, API_HatchID, true, outlines))
        return Finish(TQ_ErrFindingData);
    if (terrains.Count() > 0) {
        data.gEditedElementCount = terrains.Count();
        return Finish(
            ToolCall(data).List(terrains).Terrain(terrains[0]).Run("EditSelectedTerrain", [&] {
                return EditSelectedTerrain(settings, terrains);
            }));
    }
    // Only the first outline collected is used, even if the project holds several.
    if (outlines.Count() > 0) {
        return Finish(
            ToolCall(data).Element(outlines[0].header).Run("CreateTerrainFromOutline", [&] {
                return CreateTerrainFromOutline(settings, outlines[0]);
            }));
    }
    // Points but no outline, as after an outline step that made none: the
    // user is told why no terrain follows before the defaults open.
    GS::Array<API_Guid> hotspots;
    // The report depends on any hotspot in the project, not just on tagged ones. A failed query
    // counts as no points: the report is skipped and the defaults still open.
    if (HostGetElementList(API_HotspotID, &hotspots) == NoError && hotspots.GetSize() > 0)
        WriteLocalizedReport(TQ_StrGeneral, kNoOutlineForTerrain, true);
    EditDefaults(data, "EditTerrainDefaults", [&] { EditTerrainDefaults(settings); });
}

// ---------------------------------------------------------------------------
// Input entries.

void RunPointCommand(AppData& data)
{
    PointToolData tool;
    TQ_List<API_Element> own;
    BeginCommand(data);
    if (!CollectOwnSelected(TagKind::TerrainPoint, API_HotspotID, own))
        return Finish(TQ_ErrFindingData);
    if (own.Count() > 0) {
        data.gEditedElementCount = own.Count();
        return Finish(ToolCall(data).List(own).Run("EditSelectedPoints",
                                                   [&] { return EditSelectedPoints(tool, own); }));
    }
    // No own point is selected at this stage, but other elements may be, and they are deselected
    // before the input loop starts. This comes after the collection above, which needs the
    // selection intact.
    HostDeselectAll();
    // The edit count is still 0 from BeginCommand, which sets this call apart from the editing one
    // for the observers.
    Finish(ToolCall(data).Run("PlacePointsLoop", [&] { return PlacePointsLoop(tool); }));
}

void RunConstraintCommand(AppData& data)
{
    ConstraintToolData tool;
    TQ_List<API_Element> own;
    BeginCommand(data);
    if (!CollectOwnSelected(TagKind::ConstraintLine, API_LineID, own))
        return Finish(TQ_ErrFindingData);
    if (own.Count() > 0) {
        data.gEditedElementCount = own.Count();
        return Finish(ToolCall(data).List(own).Run(
            "EditSelectedConstraint", [&] { return EditSelectedConstraint(tool, own); }));
    }
    // As with points, the selection is cleared only once it is known to hold no constraint line to
    // edit.
    HostDeselectAll();
    Finish(ToolCall(data).Run("CreateConstraint", [&] { return CreateConstraint(tool); }));
}

void RunOutlineCommand(AppData& data)
{
    OutlineToolData tool;
    TQ_List<API_Elem_Head> terrains;
    TQ_List<API_Elem_Head> fills;
    BeginCommand(data);
    // Done before the terrains and the selected fills are collected, so that they are read with
    // the floor plan as the current window.
    if (!EnsureFloorPlanWindow(false)) return Finish(TQ_ErrDatabase);
    if (!CollectTaggedElementHeads(TagKind::TerrainMesh, API_MeshID, true, terrains))
        return Finish(TQ_ErrFindingData);
    // One outline per terrain, made before it.
    if (terrains.Count() > 0) return ShowTextAlert(kTerrainExists);
    if (!CollectSelectedElementHeads(fills, true, API_HatchID, true, false, -1))
        return Finish(TQ_ErrFindingData);
    // Several fills are an error here, since it would be unclear which one is meant. That differs
    // from the road-like entries, where an ambiguous selection opens the defaults.
    if (fills.Count() >= 2) return Finish(TQ_ErrSeveralOutlines);
    if (fills.Count() == 1) {
        const API_Elem_Head head = fills[0];
        API_Element fill;
        // Only the header is known at this point. The rest is zeroed so that the tag check is not
        // given undefined bytes.
        std::memset(&fill, 0, sizeof fill);
        fill.header = head;
        ElementTag tag;
        // The tag decides between the two uses of a fill: one that already carries the outline tag
        // is edited, while any other fill becomes the source of a new outline.
        if (HasElementTag(tag, TagKind::TerrainOutline, fill, false)) {
            data.gEditedElementCount = 1;
            return Finish(ToolCall(data).Element(head).Run(
                "EditSelectedOutline", [&] { return EditSelectedOutline(tool, head); }));
        }
        return Finish(ToolCall(data).Element(head).Run(
            "CreateOutlineFromElement", [&] { return CreateOutlineFromElement(tool, head); }));
    }
    // With no fill selected the user draws the outline; this entry has no defaults dialog to fall
    // back on.
    Finish(ToolCall(data).Run("DrawNewOutline", [&] { return DrawNewOutline(tool); }));
}

// ---------------------------------------------------------------------------
// Analysis and derived objects.

void RunCalculationCommand(AppData& data)
{
    CalculationCls calculation;
    TQ_List<API_Element> terrains;
    BeginCommand(data);
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // Exactly one terrain is required, so both none and two end with the same message and a result
    // of 0.
    if (terrains.Count() != 1) return ShowTextAlert(kNeedsTerrain);
    const Int32 result =
        ToolCall(data).Terrain(terrains[0]).Run("CalculationCls::CalculateVolumes", [&] {
            return calculation.CalculateVolumes(terrains[0]);
        });
    // The contour-lines object shows the volumes in its table.
    if (result == 0) UpdateTerrainContourLines(data, terrains[0], &calculation.volumes);
    Finish(result);
}

void RunCameraCommand(AppData& data)
{
    CameraCls camera;
    TQ_List<API_Element> terrains;
    TQ_List<API_Element> polylines;
    BeginCommand(data);
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // A wrong number of terrains and a wrong number of polylines share one message that names both
    // needs. There is no defaults dialog here, so the command stops.
    if (terrains.Count() != 1) return ShowTextAlert(kNeedsTerrainAndPolyline);
    if (!CollectSelectedOfType(API_PolyLineID, polylines)) return Finish(TQ_ErrFindingData);
    if (polylines.Count() != 1) return ShowTextAlert(kNeedsTerrainAndPolyline);
    Finish(ToolCall(data)
               .Element(polylines[0].header)
               .Terrain(terrains[0])
               .Run("CameraCls::CreateAlongPath",
                    [&] { return camera.CreateAlongPath(polylines[0], terrains[0]); }));
}

void RunGravityCommand(AppData& data)
{
    GravityCls gravity;
    TQ_List<API_Element> selected;
    TQ_List<API_Element> terrains;
    BeginCommand(data);
    // Two passes fill the one list, first with objects and then with elements of kLampType; the
    // second argument is true for the first pass only. No tag is asked for, so elements that the
    // add-on did not make are included as well.
    if (!CollectSelectedElements(selected, true, API_ObjectID, true, true, -1) ||
        !CollectSelectedElements(selected, false, kLampType, true, true, -1))
        return Finish(TQ_ErrFindingData);
    if (selected.Count() > 0) {
        data.gEditedElementCount = selected.Count();
        return Finish(ToolCall(data).List(selected).Run("GravityCls::DropSelectedElements", [&] {
            return gravity.DropSelectedElements(selected);
        }));
    }
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    // The terrain is optional here and null when the project has none. The pointer leads into the
    // local list, so that list must not change before the call below is over.
    const API_Element* terrain = terrains.Count() > 0 ? &terrains[0] : nullptr;
    ToolCall call(data);
    // The call is built in steps so that the terrain part of its description stays unset when
    // there is none.
    if (terrain != nullptr) call.Terrain(*terrain);
    Finish(call.Run("GravityCls::PlaceObjectsAtPoints",
                    [&] { return gravity.PlaceObjectsAtPoints(terrain); }));
}

void RunSectionCommand(AppData& data)
{
    // Sections belong to the road part; without it there is nothing to do.
    Int32 roadIndex = -1;
    if (!FindObjectPart("LV_ROAD", &roadIndex)) return;
    SectionCls section;
    TQ_List<API_Element> sections;
    TQ_List<API_Element> roads;
    BeginCommand(data);
    if (!CollectSelectedElements(sections, true, API_ObjectID, true, true, -1))
        return Finish(TQ_ErrFindingData);
    // The list is narrowed in place to the sections of the road part, so its count has to be read
    // again afterwards. A 0 from the filter is a failure, while an empty list is a normal outcome
    // that leads on to the road check.
    if (ToolCall(data).List(sections).Run(
            "FilterRoadSections", [&] { return FilterRoadSections(sections, roadIndex); }) == 0)
        return Finish(TQ_ErrFindingData);
    if (sections.Count() > 0) {
        data.gEditedElementCount = sections.Count();
        return Finish(ToolCall(data).List(sections).Run(
            "SectionCls::EditSelected", [&] { return section.EditSelected(sections); }));
    }
    if (!CollectOwnSelected(TagKind::Road, API_ObjectID, roads)) return Finish(TQ_ErrFindingData);
    // A section is created from the one selected road and needs no terrain. No road, or more than
    // one, opens the defaults.
    if (roads.Count() == 1) {
        return Finish(ToolCall(data).Element(roads[0].header).Run("SectionCls::CreateForRoad", [&] {
            return section.CreateForRoad(roads[0]);
        }));
    }
    EditDefaults(data, "SectionCls::EditDefaultSettings", [&] { section.EditDefaultSettings(); });
}

void RunContourLineCommand(AppData& data)
{
    ContourLineCls contour;
    TQ_List<API_Element> terrains;
    BeginCommand(data);
    if (!EnsureFloorPlanWindow(true)) return Finish(TQ_ErrDatabase);
    if (!CollectTerrains(terrains)) return Finish(TQ_ErrFindingData);
    Int32 result = 0;
    {
        // The inner block ends the suspension before Finish runs, so the former group state is
        // back by the time an alert opens. The result is declared outside for that reason.
        const GroupSuspension suspension;
        result = ContourLineWork(data, contour, terrains);
    }
    Finish(result);
}

// ---------------------------------------------------------------------------
// Services shared with the tools.

void UpdateTerrainContourLines(AppData& data, const API_Element& terrain,
                               TQ_List<CalculationVolume>* volumes)
{
    ContourLineCls contour;
    Int32 partIndex = -1;
    // The update is silent from here on: a missing part, or terrain data that cannot be filled,
    // just returns without an alert or a change to gCommandResult. That lets another command call
    // this without losing its own result.
    if (!FindObjectPart("LV_CONTOURLINES", &partIndex)) return;
    contour.libPartIndex = partIndex;
    if (!contour.FillTerrainData(terrain, true)) return;

    // The steps share the one contour object and build on each other: the terrain data comes
    // first, then the linked objects, then their settings, and only then the placing.
    const bool found =
        ToolCall(data).Terrain(terrain).Run("ContourLineCls::FindLinkedObjects", [&] {
            bool any = false;
            contour.FindLinkedObjects(&any);
            return any;
        }) != 0;
    bool hasContourLine = false;
    Int16 choice = 0;
    // Here 0 means that the settings could not be loaded, and nothing is placed in that case.
    if (ToolCall(data).Terrain(terrain).Run("ContourLineCls::LoadLinkedSettings", [&] {
            return contour.LoadLinkedSettings(&hasContourLine, false, &choice);
        }) == 0)
        return;

    // Points into the contour object's own list, at the first linked object, and is null when
    // there is none. The list has to stay unchanged until PlaceTerrainObject has returned.
    API_Element* existing = contour.linkedObjects.Count() > 0 ? &contour.linkedObjects[0] : nullptr;
    ToolCall place(data);
    place.Terrain(terrain).Flag(found);
    if (existing != nullptr) place.Element(existing->header);
    // A null volumes is allowed and leaves the list out of the description; the pointer itself is
    // still passed on to the placing.
    if (volumes != nullptr) place.List(*volumes);
    place.Run("PlaceTerrainObject", [&] {
        return PlaceTerrainObject(contour, Int32(TagKind::ContourLine), found, 2, 0, volumes,
                                  existing);
    });
    // Runs after the placing, whose result is not checked. The method gives no code, so the lambda
    // returns 0 for CallTool.
    ToolCall(data).Terrain(terrain).Run("ContourLineCls::SetLanguageParam", [&] {
        contour.SetLanguageParam();
        return 0;
    });
}

// Looks up the default font name and passes it to the overload that takes one, so callers such as
// RunSlopeRangeCommand need not know about the font.
void SetDefaultSlopeRangeSettings(SlopeRangeSettings& settings)
{
    TQ_String fontName;
    GetDefaultFontName(fontName);
    SetDefaultSlopeRangeSettings(settings, fontName);
}
