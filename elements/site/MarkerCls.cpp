/*
 * Places, edits and regenerates two kinds of marker object: one point marker object that lists all
 * terrain points of a story, and level markers that show terrain heights at a single spot or over
 * a grid. MarkerCommand chooses the path from the selection, and the dialog fills settings and
 * changeFlags, which the placing and editing methods then read. Level markers need FillTerrainData
 * first, then a clicked point on the terrain, then for a grid its size, its levels and the object,
 * each step leaving its result in members of MarkerCls for the next. A placed marker carries its
 * grid flag, steps and reference point in its own parameters, and RegenerateLevelMarker reads
 * these back to rebuild it when given a terrain. Parameters are reached through views bound to an
 * element memo, so the memo has to outlive the view's use.
 */
#include "elements/site/MarkerCls.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/SpotHeightSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/ProgressWindow.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/SiteTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

Int32 gPointMarkerLibPartIndex = -1;
Int32 gLevelMarkerLibPartIndex = -1;

namespace {

constexpr UInt16 kRead = 0;
constexpr UInt16 kWrite = 1;
constexpr double kTwoPi = 6.283185307179586;

// Parameter positions in the level marker part. Placement and regeneration share them: kParamGrid,
// kParamStepX and kParamStepY are written when a marker is placed and read back later, so a
// changed number would also change how markers already standing in a project are read.
enum : Int32 {
    kParamLevels = 8,
    kParamStepX = 9,
    kParamStepY = 10,
    kParamGrid = 11,
    kParamSingleLevel = 12,
    kParamCodes = 13,
    kParamComments = 14,
    kParamShowLevel = 15,
    kParamShowCode = 16,
    kParamShowComment = 17,
    kParamOffsetX = 22,
    kParamOffsetY = 23,
    kParamOffsetZ = 24,
};

TQ_String PointPrompt()
{
    return LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 5);
}

TQ_String General(Int32 entry)
{
    return LoadLocalizedString(UInt16(TQ_StrGeneral + gLanguageIndex), entry);
}

// Lets a caller release the memo and return in one statement. In Dispose(memo, CreateTagged(...))
// the argument is evaluated first, so the object is created before its memo is released.
bool Dispose(API_ElementMemo& memo, bool result)
{
    DisposeElementMemo(memo);
    return result;
}

// The object tool's defaults with the part's default parameters in the memo.
bool ObjectWithPartDefaults(API_Element& object, API_ElementMemo& memo, Int32 partIndex)
{
    std::memset(static_cast<void*>(&object), 0, sizeof object);
    std::memset(static_cast<void*>(&memo), 0, sizeof memo);
    object.header.type = API_ObjectID;
    if (HostGetElementDefaults(&object, &memo) != NoError) return false;
    API_AddParType** params = nullptr;
    if (!GetLibPartParams(partIndex, &params, nullptr, nullptr, nullptr))
        return Dispose(memo, false);
    // The memo has room for one parameter handle. The one that came with the tool defaults is
    // released before the part's own takes its place, or it would leak.
    if (memo.params != nullptr) HostDisposeLibPartParams(&memo.params);
    memo.params = params;
    object.object.libPartIndex = partIndex;
    // Size and angle are set outright, so a marker does not inherit whatever the object tool's
    // defaults hold.
    object.object.sizeA = 1.0;
    object.object.sizeB = 1.0;
    object.object.angle = 0.0;
    return true;
}

// Creates the object, attaches the observer and writes the tag, in that order, because the
// observer and the tag both need the element that creation yields. The memo stays with the caller,
// who disposes it on success and on failure alike.
bool CreateTagged(API_Element& object, API_ElementMemo& memo, TagKind kind)
{
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&object, &memo, false) != NoError) return false;
    HostAttachElementObserver(object.header.guid, 0);
    ElementTag tag;
    tag.Clear();
    if (tag.Write(kind, object)) return true;
    // An untagged marker could never be found again.
    DeletePlacedObject(object);
    return false;
}

// The terrain tag's three offsets; 0 when the tag cannot be read.
void TerrainOffsets(const BaseCls& marker, double offsets[3])
{
    ElementTag tag;
    const bool read = tag.Read(TagKind::TerrainMesh, marker.terrainElement);
    offsets[0] = read ? tag.meshNumber1 : 0.0;
    offsets[1] = read ? tag.meshNumber2 : 0.0;
    offsets[2] = read ? tag.meshNumber3 : 0.0;
}

// Writes the parameters that grid and single markers have in common. The grid argument is the
// switch RegenerateLevelMarker reads later: 1.0 for a grid, 0.0 for a single marker, whose steps
// are then 0.0 as well. The chain stops at the first failed write, and the callers then drop the
// memo without creating anything.
bool WriteLevelMarkerCommon(MarkerLP& view, MarkerCls& marker, double stepX, double stepY,
                            double grid)
{
    // The access calls serve reading as well as writing and so take variables they could store
    // into; that is why constants such as the show flags are held in locals first.
    double offsets[3];
    TerrainOffsets(marker, offsets);
    double showLevel = 1.0, showCode = 0.0, showComment = 0.0;
    return TransferLevelMarkerSettings(view, marker.settings, kWrite) &&
           view.AccessDouble(stepX, kParamStepX, kWrite) &&
           view.AccessDouble(stepY, kParamStepY, kWrite) &&
           view.AccessDouble(grid, kParamGrid, kWrite) &&
           view.AccessDouble(showLevel, kParamShowLevel, kWrite) &&
           view.AccessDouble(showCode, kParamShowCode, kWrite) &&
           view.AccessDouble(showComment, kParamShowComment, kWrite) &&
           view.AccessDouble(offsets[0], kParamOffsetX, kWrite) &&
           view.AccessDouble(offsets[1], kParamOffsetY, kWrite) &&
           view.AccessDouble(offsets[2], kParamOffsetZ, kWrite);
}

bool ReadTerrainPolygon(const MarkerCls& marker, TQ_Poly& polygon)
{
    return polygon.SetFromElement(marker.terrainElement.header, 0);
}

// Asks a point; 0 with the point, else the command's result (0 for a cancel).
Int32 AskPoint(MarkerCls& marker, bool& got)
{
    got = false;
    API_Coord3D point{};
    API_Neig neig{};
    const GSErrCode input =
        GetPointWithPrompt(point, neig, PointPrompt(), nullptr, nullptr, nullptr, nullptr,
                           TQ_NoSnapFilter, nullptr, nullptr, true);
    if (input == APIERR_CANCEL) return 0;
    if (input != NoError) return TQ_ErrPointInput;
    // clicked changes only when a point was really given; after a cancel or an error it keeps its
    // earlier value.
    marker.clicked = {point.x, point.y};
    got = true;
    return 0;
}

// Asks points until one lies on the terrain, with an alert for each other.
Int32 AskPointOnTerrain(MarkerCls& marker, const TQ_Poly& polygon, bool& got)
{
    for (;;) {
        const Int32 asked = AskPoint(marker, got);
        // Without a point the loop ends at once and hands on the result of AskPoint, so got is
        // true on return only when clicked lies on the terrain.
        if (!got || marker.OnTerrain(polygon, marker.clicked)) return asked;
        ShowErrorAlert(TQ_ErrPointOutsideTerrain);
    }
}

double AngleOf(double dx, double dy)
{
    // Both offsets near zero give no usable direction, and 0 is returned. Otherwise atan2 answers
    // between -pi and pi, and negative angles are moved up by a full turn: (0, -1) gives -1.5708
    // and so 4.7124.
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5) return 0.0;
    double a = std::atan2(dy, dx);
    if (a < 0.0) a += kTwoPi;
    return a;
}

// Whether the angle lies on the arc from start to end, counter-clockwise,
// widened by slack at both ends.
bool AngleOnArc(double angle, double start, double end, double slack)
{
    auto norm = [](double a) {
        a = std::fmod(a, kTwoPi);
        return a < 0.0 ? a + kTwoPi : a;
    };
    // Everything is measured from the start of the arc shifted back by slack, which keeps arcs
    // that cross angle 0 in one piece. For an arc from 6.0 to 0.5, span is 0.783; angle 0.2 gives
    // 0.483 with no slack and lies on it, while angle 1.0 gives 1.283 and does not.
    const double span = norm(end - start);
    const double from = norm(angle - start + slack);
    return from <= span + 2.0 * slack;
}

// The one level marker the update names: the marker's own record and memo.
struct MarkerMemo {
    // Starts zeroed and is released by the destructor, so functions holding one may return early
    // at any point. Declared before a view bound to it, it is also destroyed after that view.
    API_ElementMemo memo{};
    ~MarkerMemo() { DisposeElementMemo(memo); }
};

}  // namespace

MarkerCls::MarkerCls()
    : changeFlags{},
      clicked{0.0, 0.0},
      clickedHeight(0.0),
      gridOrigin{0.0, 0.0},
      nx(0),
      ny(0),
      gridRefused(false),
      probedNodes(0)
{
    // The defaults need a font name, so it is fetched first. These settings stand whenever
    // gAppData is null and no stored marker settings can be loaded.
    TQ_String font;
    GetDefaultFontName(font);
    settings.SetDefaults(font);
}

MarkerCls::~MarkerCls() = default;

Int32 MarkerCls::ShowSettingsDialog(bool level, bool editing, bool pointOnly)
{
    SpotHeightDialogData data;
    // The dialog works on a copy, so settings and changeFlags stay untouched unless it is
    // confirmed.
    MarkerSettings edited = settings;
    if (!RunSpotHeightSettingsDialog(data, &edited, level, editing, pointOnly))
        return data.header.resultFlag == 0 ? 1 : 0;
    settings = edited;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

// Point markers

Int32 MarkerCls::PlacePointMarkers()
{
    // Replaces the point marker of the current story: the terrain points of that story are
    // gathered into three parallel lists, one new object is made from them, and the story's
    // earlier markers are deleted. Markers and points on other stories are left out of both lists.
    const Int32 story = GetCurrentStoryIndex();
    if (!EnsureFloorPlanWindow(true)) return TQ_ErrDatabase;
    if (!FindLibPartOrAskFolder(TQ_String("LV_POINT_MARKER"), &gPointMarkerLibPartIndex, true,
                                TQ_String(""), APILib_ObjectID))
        return 0;
    gSettingsMode = SettingsMode::Create;
    if (gAppData != nullptr) settings = gAppData->markerSettings;
    if (ShowSettingsDialog(false, false, false) != 0) return 0;
    // The confirmed settings become the starting values for the next marker command, for point and
    // level markers alike.
    if (gAppData != nullptr) gAppData->markerSettings = settings;

    TQ_List<API_Element> oldMarkers, points;
    if (!CollectTaggedElements(TagKind::MarkerPoint, API_ObjectID, false, oldMarkers) ||
        !CollectTaggedElements(TagKind::TerrainPoint, API_HotspotID, false, points))
        return TQ_ErrFindingData;
    TQ_List<API_Element> storyMarkers;
    Int32 kept = 0;
    // Counted first and copied in a second pass, so the list is sized once to exactly the markers
    // of this story.
    for (Int32 i = 0; i < oldMarkers.Count(); ++i)
        if (oldMarkers[i].header.story == story) ++kept;
    if (!storyMarkers.Resize(kept, false)) return TQ_ErrMemory;
    kept = 0;
    for (Int32 i = 0; i < oldMarkers.Count(); ++i)
        if (oldMarkers[i].header.story == story) storyMarkers[kept++] = oldMarkers[i];

    Int32 onStory = 0;
    for (Int32 i = 0; i < points.Count(); ++i)
        if (points[i].header.story == story) ++onStory;
    pointCoords.Clear();
    pointCodes.Clear();
    pointComments.Clear();
    if (!pointCoords.Resize(onStory, false) || !pointCodes.Resize(onStory, true) ||
        !pointComments.Resize(onStory, true))
        return TQ_ErrMemory;
    // n runs behind i: it moves on only for points on the story whose tag was read, which keeps
    // row n of the coordinates, codes and comments about the same point.
    Int32 n = 0;
    for (Int32 i = 0; i < points.Count(); ++i) {
        const API_Element& point = points[i];
        if (point.header.story != story) continue;
        ElementTag tag;
        if (!tag.ReadFields(TagKind::TerrainPoint, point, true)) continue;
        TQ_String code = tag.name;
        // The space separates a name from its number and is left out when there is no name, so
        // such a code is the padded number alone.
        if (code.Length() > 0) code.AppendAnsi(" ");
        TQ_String digits;
        code.Append(ZeroPaddedNumberText(digits, tag.number));
        pointCodes[n] = code;
        pointComments[n] = tag.comment;
        // The third coordinate is the height stored in the tag; the hotspot itself supplies only
        // the plan position.
        pointCoords[n] = {point.hotspot.position.x, point.hotspot.position.y, tag.value};
        ++n;
    }
    // Points whose tag could not be read leave their rows unused.
    if (!pointCoords.Resize(n, true) || !pointCodes.Resize(n, true) ||
        !pointComments.Resize(n, true))
        return TQ_ErrMemory;

    // Starts as true, so a command whose body never runs is reported as a failure.
    bool failed = true;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !PlacePointMarkerObject();
        // The story's old markers go only once their successor stands: a
        // marker that could not be placed leaves nothing to take back.
        if (failed) return NoError;
        if (DeleteElementList(storyMarkers) == NoError) return NoError;
        // Here the new marker already stands beside the old ones, so the command ends with an
        // error code, unlike the failed placement above, which has nothing to undo.
        failed = true;
        return APIERR_GENERAL;
    });
    return failed ? TQ_ErrObject : 0;
}

bool MarkerCls::PlacePointMarkerObject()
{
    // A story without readable points counts as success with nothing placed. PlacePointMarkers
    // then still deletes the old markers, so a story whose points are gone loses its marker too.
    if (pointCoords.Count() == 0) return true;
    API_Element object;
    API_ElementMemo memo;
    if (!ObjectWithPartDefaults(object, memo, gPointMarkerLibPartIndex)) return false;
    object.header.layer = settings.layer;
    const Int32 story = GetCurrentStoryIndex();
    object.header.story = Int16(story == kNoStoryIndex ? 0 : story);
    // The object sits at the origin because the coordinates passed in its parameters are the
    // points' own plan positions; any other position would be added to them.
    object.object.position = {0.0, 0.0};
    MarkerPtLP view;
    view.Bind(memo.params);
    const bool written = TransferPointMarkerSettings(view, settings, kWrite) &&
                         TransferPointMarkerCodes(view, pointCodes, kWrite) &&
                         TransferPointMarkerCoords(view, pointCoords, kWrite) &&
                         TransferPointMarkerComments(view, pointComments, kWrite);
    // The view lets go of the parameters before the memo is used for creation and then disposed.
    view.SetUnbound();
    if (!written) return Dispose(memo, false);
    return Dispose(memo, CreateTagged(object, memo, TagKind::MarkerPoint));
}

// Editing

Int32 MarkerCls::EditSelected(TQ_List<API_Element>& levelMarkers,
                              TQ_List<API_Element>& pointMarkers)
{
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    if (!ReadSettingsFromObject(levelMarkers, pointMarkers)) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Edit;
    const bool pointOnly = pointMarkers.Count() > 0 && levelMarkers.Count() == 0;
    if (ShowSettingsDialog(false, true, pointOnly) != 0) return 0;
    bool applied = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        applied = ApplySettingsToObjects(levelMarkers, pointMarkers);
        return applied ? NoError : APIERR_GENERAL;
    });
    return applied ? 0 : TQ_ErrObject;
}

bool MarkerCls::ReadSettingsFromObject(TQ_List<API_Element>& levelMarkers,
                                       TQ_List<API_Element>& pointMarkers)
{
    settings.Clear();
    const bool level = levelMarkers.Count() > 0;
    if (!level && pointMarkers.Count() == 0) return false;
    // The first level marker supplies the values if there is one, else the first point marker. The
    // lists may not both be empty; that case has already returned false.
    const API_Element& first = level ? levelMarkers[0] : pointMarkers[0];
    MarkerMemo held;
    if (GetElementMemo(&held.memo, first) != NoError) return false;
    bool read = false;
    if (level) {
        MarkerLP view;
        view.Bind(held.memo.params);
        read = TransferLevelMarkerSettings(view, settings, kRead);
    } else {
        MarkerPtLP view;
        view.Bind(held.memo.params);
        read = TransferPointMarkerSettings(view, settings, kRead);
    }
    // The layer belongs to the element header and not to the parameters, so the transfer does not
    // cover it.
    settings.layer = first.header.layer;
    return read;
}

namespace {

// Copies only flagged fields among those listed. The layer is missing from the list because
// ApplyTo sets it in the element header.
void CopyChangedFields(const UInt8 (&flags)[MarkerSettings::kFieldCount], MarkerSettings& target,
                       const MarkerSettings& source)
{
    using M = MarkerSettings;
    CopyFlaggedFields(flags, target, source,
                      {M::kMarkerFlag, M::kType, M::kSize, M::kMarkerPen, M::kTextAngle,
                       M::kTextPen, M::kFont, M::kTextSize, M::kItalic, M::kShowLevel, M::kShowCode,
                       M::kShowComment, M::kMarkerStep1, M::kMarkerStep2, M::kActive});
}

// Runs the same read, merge and write for both marker kinds; View and Transfer have to belong to
// the same kind, as they name its parameters. The first failure stops the loop, and EditSelected
// then ends the command with an error code.
template <class View, class Transfer>
bool ApplyTo(TQ_List<API_Element>& markers, MarkerCls& marker, const API_Element& mask,
             Transfer transfer)
{
    for (Int32 i = 0; i < markers.Count(); ++i) {
        API_Element& element = markers[i];
        if (marker.changeFlags[MarkerSettings::kLayer] != 0)
            element.header.layer = marker.settings.layer;
        MarkerMemo held;
        if (GetElementMemo(&held.memo, element) != NoError) return false;
        View view;
        view.Bind(held.memo.params);
        // Each marker's own values are read into scratch and only the flagged fields are laid over
        // them. If just the text size was changed, two markers with different pens keep their
        // pens.
        MarkerSettings scratch;
        if (!transfer(view, scratch, kRead)) return false;
        CopyChangedFields(marker.changeFlags, scratch, marker.settings);
        if (!transfer(view, scratch, kWrite)) return false;
        view.SetUnbound();
        GS::Array<API_Guid> guid;
        guid.Push(element.header.guid);
        if (HostChangeElementParameters(guid, &element, &held.memo, &mask) != NoError) return false;
    }
    return true;
}

}  // namespace

bool MarkerCls::ApplySettingsToObjects(TQ_List<API_Element>& levelMarkers,
                                       TQ_List<API_Element>& pointMarkers)
{
    // Confirming the dialog without a change counts as success and touches no element.
    if (!AnyFlagSet(changeFlags, UInt16(sizeof changeFlags))) return true;
    HostDeselectAll();
    API_Element mask;
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    // The mask names the layer only when it was changed; otherwise it stays empty and the call
    // changes parameters alone.
    if (changeFlags[MarkerSettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    return ApplyTo<MarkerLP>(levelMarkers, *this, mask, TransferLevelMarkerSettings) &&
           ApplyTo<MarkerPtLP>(pointMarkers, *this, mask, TransferPointMarkerSettings);
}

// Level markers

bool MarkerCls::OnTerrain(const TQ_Poly& terrainPolygon, const API_Coord& point) const
{
    // The edge test comes first, so a point on the outline within kCoincide counts as on the
    // terrain whatever the inside test would answer. FindOutlineEdgeAtPoint numbers edges from 1
    // and gives -1 for none, hence the comparison with 0.
    return FindOutlineEdgeAtPoint(terrainPolygon, point, kCoincide) > 0 ||
           IsPointInElementPolygon(terrainPolygon, point);
}

Int32 MarkerCls::PlaceLevelMarkers(const API_Element& terrain)
{
    if (IsCurrentWindow3D()) HostDeselectAll();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    if (!FindLibPartOrAskFolder(TQ_String("LV_LEVEL_MARKER"), &gLevelMarkerLibPartIndex, true,
                                TQ_String(""), APILib_ObjectID))
        return 0;
    // The view goes to the terrain's story before points are asked, so the user clicks on the plan
    // that shows the terrain. The markers take the same story later from terrainElement.
    API_StoryCmdType story{API_StoryCmd_GoTo, terrain.header.story};
    if (HostEnvironment(APIEnv_ChangeStory, &story) != NoError) return TQ_ErrDatabase;
    HostDeselectAll();
    // Must come before any placing: the grid size, the outline test and the heights all rest on
    // the terrain data loaded here. Done ahead of the dialog, it also reports an unreadable
    // terrain before the user has entered anything.
    if (!FillTerrainData(terrain, true)) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    if (gAppData != nullptr) settings = gAppData->markerSettings;
    if (ShowSettingsDialog(true, false, false) != 0) return 0;
    if (gAppData != nullptr) gAppData->markerSettings = settings;
    return settings.markerFlag != 0 ? PlaceLevelGridByInput() : PlaceSingleLevelMarkersByInput();
}

Int32 MarkerCls::PlaceLevelGridByInput()
{
    TQ_Poly polygon;
    if (!ReadTerrainPolygon(*this, polygon)) return TQ_ErrObject;
    bool got = false;
    const Int32 asked = AskPointOnTerrain(*this, polygon, got);
    if (!got) return asked;
    bool failed = true;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // PlaceLevelGrid relies on gridOrigin, nx and ny, so it runs only after SizeLevelGrid has
        // set them and the user has agreed to the number of nodes.
        if (SizeLevelGrid()) failed = !PlaceLevelGrid(polygon);
        return failed ? APIERR_GENERAL : NoError;
    });
    return failed ? TQ_ErrObject : 0;
}

// Lays a grid through the clicked point that covers the terrain's box. On false, gridOrigin, nx
// and ny keep their old values and gridRefused is true, which tells a refused size from a user who
// declined the question in SizeLevelGrid.
bool MarkerCls::ComputeGridSize()
{
    gridRefused = true;
    const double sx = settings.markerStep1;
    const double sy = settings.markerStep2;
    // A step of 0 or less would never leave the box; one too fine for the
    // box would hold more nodes than any grid may.
    if (!(sx > 0.0) || !(sy > 0.0) || !std::isfinite(sx) || !std::isfinite(sy)) return false;
    const TQ_Box box = {terrainBox.xMin, terrainBox.yMin, terrainBox.xMax, terrainBox.yMax};
    // An upper estimate made before the loops below, so their length is limited as well. The
    // distance to the click is added because the search for the origin starts there. With a box
    // from 0 to 10, a click at 4 and a step of 3, this gives 14 / 3 + 3, about 7.7, for the 6
    // columns really needed.
    const double spanX = std::fabs(box.xmax - box.xmin) + std::fabs(clicked.x - box.xmin);
    const double spanY = std::fabs(box.ymax - box.ymin) + std::fabs(clicked.y - box.ymin);
    const double roughX = spanX / sx + 3.0;
    const double roughY = spanY / sy + 3.0;
    // Written as a negated comparison so that a result that is not a number is refused too.
    if (!(roughX * roughY <= double(kMaxLevelGridNodes))) return false;

    // Whole steps back from the click keep the click on a grid node. With the box from 0 to 10, a
    // click at 4 and a step of 3, x0 goes 4, 1, -2 and stops just outside the box.
    double x0 = clicked.x;
    while (x0 >= box.xmin) x0 -= sx;
    double y0 = clicked.y;
    while (y0 >= box.ymin) y0 -= sy;
    // Starting at 1 adds a last node beyond the far side. From -2 in steps of 3 the nodes are -2,
    // 1, 4, 7, 10 and 13, so countX is 6 and the box is enclosed on both sides.
    Int32 countX = 1;
    for (double x = x0; box.xmax >= x; x += sx) ++countX;
    Int32 countY = 1;
    for (double y = y0; box.ymax >= y; y += sy) ++countY;
    if (Int64(countX) * Int64(countY) > kMaxLevelGridNodes) return false;
    gridOrigin = {x0, y0};
    nx = countX;
    ny = countY;
    gridRefused = false;
    return true;
}

bool MarkerCls::SizeLevelGrid()
{
    if (!ComputeGridSize()) {
        ShowErrorAlert(TQ_ErrSettings);
        return false;
    }
    // The user sees how many nodes the grid would hold and can still decline; the second button
    // returns false, with gridRefused left false.
    TQ_String question = General(96);
    question.Append(FormatLong(nx * ny));
    question.Append(General(97));
    const Int32 pressed = ShowAlertWithButtons(-2, TQ_String(""), question, TQ_String(""),
                                               General(98), General(99), TQ_String(""));
    return pressed != 2;
}

// Fills levels row by row, x running fastest: node i of row j is at j * nx + i, so with nx = 6 the
// node i = 2, j = 1 is entry 8. TransferMarkerLevels is given the same ny and nx. Nodes without a
// height hold kNoTerrainLevel.
bool MarkerCls::ComputeGridLevels(const TQ_Poly& terrainPolygon)
{
    levels.Clear();
    probedNodes = 0;
    const Int64 total = Int64(nx) * Int64(ny);
    if (total <= 0 || total > kMaxLevelGridNodes) return false;
    if (!levels.Resize(Int32(total), false)) return false;
    // The faces are read once and found by plan cell, so a node costs the
    // same on any mesh; the probe answers only on-terrain nodes no face
    // claims even from just inside.
    const bool faces = BuildHeightPolys(terrainElement);
    ProgressWindow progress(1);
    progress.NextPhase(Int32(total));
    progress.LimitUpdates(100);
    Int32 k = 0;
    for (Int32 j = 0; j < ny; ++j) {
        for (Int32 i = 0; i < nx; ++i, ++k) {
            progress.Set(k + 1);
            const API_Coord node = {gridOrigin.x + i * settings.markerStep1,
                                    gridOrigin.y + j * settings.markerStep2};
            double z = kNoTerrainLevel;
            // A face found directly settles the node without an outline test, which spares the
            // costlier checks for most nodes inside the mesh.
            if (faces && InterpolateZAtPoint(node, z)) {
                levels[k] = z;
                continue;
            }
            // Reset because the failed lookup was given z and may have written to it.
            z = kNoTerrainLevel;
            if (OnTerrain(terrainPolygon, node)) {
                double near = 0.0;
                if (faces && InterpolateZNearPoint(node, near)) {
                    z = near;
                } else {
                    ++probedNodes;
                    double probed = 0.0;
                    // A probe that fails does not fail the grid; the node keeps kNoTerrainLevel,
                    // like one outside the terrain.
                    if (TerrainHeightAt(*this, node, probed)) z = probed;
                }
            }
            levels[k] = z;
        }
    }
    return true;
}

bool MarkerCls::HeightAt(const API_Coord& point, double& z)
{
    // Tries the faces first and falls back to the probe, also when the faces could not be built.
    // The caller has already checked that the point lies on the terrain; nothing here tests it.
    if (BuildHeightPolys(terrainElement) && InterpolateZNearPoint(point, z)) return true;
    ++probedNodes;
    return TerrainHeightAt(*this, point, z);
}

bool MarkerCls::PlaceLevelGrid(const TQ_Poly& terrainPolygon)
{
    API_Element object;
    API_ElementMemo memo;
    if (!ObjectWithPartDefaults(object, memo, gLevelMarkerLibPartIndex)) return false;
    object.header.layer = settings.layer;
    object.header.story = terrainElement.header.story;
    // The object stands at the first node, and the levels count from there in steps.
    object.object.position = gridOrigin;
    if (!ComputeGridLevels(terrainPolygon)) return Dispose(memo, false);
    MarkerLP view;
    view.Bind(memo.params);
    Int32 rows = ny, columns = nx;
    // The click is stored beside the levels because the origin depends on the terrain's box.
    // RegenerateLevelMarker lays the grid anew from this point, so the nodes stay on the same
    // lattice even when the box has changed.
    API_Coord reference = clicked;
    const bool written =
        WriteLevelMarkerCommon(view, *this, settings.markerStep1, settings.markerStep2, 1.0) &&
        TransferMarkerLevels(view, levels, rows, columns, kWrite) &&
        TransferMarkerPointRef(view, reference, kWrite);
    view.SetUnbound();
    if (!written) return Dispose(memo, false);
    return Dispose(memo, CreateTagged(object, memo, TagKind::Marker));
}

Int32 MarkerCls::PlaceSingleLevelMarkersByInput()
{
    TQ_Poly polygon;
    if (!ReadTerrainPolygon(*this, polygon)) return TQ_ErrObject;
    for (;;) {
        bool got = false;
        const Int32 asked = AskPointOnTerrain(*this, polygon, got);
        if (!got) return asked;
        bool failed = true;
        // Every click is a command of its own, so markers placed earlier remain when a later one
        // fails or the user cancels.
        HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
            if (HeightAt(clicked, clickedHeight)) failed = !PlaceSingleLevelMarker();
            return failed ? APIERR_GENERAL : NoError;
        });
        if (failed) return TQ_ErrObject;
    }
}

// Expects clicked and clickedHeight to belong together, as HeightAt leaves them. Zero steps and a
// zero grid flag mark the object as single, which sends RegenerateLevelMarker down its second
// path.
bool MarkerCls::PlaceSingleLevelMarker()
{
    API_Element object;
    API_ElementMemo memo;
    if (!ObjectWithPartDefaults(object, memo, gLevelMarkerLibPartIndex)) return false;
    object.header.layer = settings.layer;
    object.header.story = terrainElement.header.story;
    object.object.position = clicked;
    MarkerLP view;
    view.Bind(memo.params);
    TQ_String empty("");
    double height = clickedHeight;
    // Codes and comments are written as empty strings, so that no default text of the part remains
    // in the marker.
    const bool written = WriteLevelMarkerCommon(view, *this, 0.0, 0.0, 0.0) &&
                         view.AccessDouble(height, kParamSingleLevel, kWrite) &&
                         view.AccessString(empty, kParamCodes, kWrite) &&
                         view.AccessString(empty, kParamComments, kWrite);
    view.SetUnbound();
    if (!written) return Dispose(memo, false);
    return Dispose(memo, CreateTagged(object, memo, TagKind::Marker));
}

// The command

namespace {

Int32 MarkerCommand(AppData& appData)
{
    MarkerCls marker;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;
    // A negative count means the selection could not be read; zero means nothing is selected and
    // leads to the point markers of the current story.
    const Int32 n = CountSelectedElements(false, 0, true, true, -1);
    appData.selectedObjectCount = n;
    if (n < 0) return TQ_ErrFindingData;
    if (n == 0) return marker.PlacePointMarkers();
    TQ_List<API_Element> terrains, levelMarkers, pointMarkers;
    if (!CollectSelectedTaggedElements(TagKind::TerrainMesh, API_MeshID, true, true, terrains,
                                       true) ||
        !CollectSelectedTaggedElements(TagKind::Marker, API_ObjectID, true, true, levelMarkers,
                                       true) ||
        !CollectSelectedTaggedElements(TagKind::MarkerPoint, API_ObjectID, true, true, pointMarkers,
                                       true))
        return TQ_ErrFindingData;
    // Editing needs a selection made up of markers alone: two level markers and one point marker
    // out of three selected are edited. One terrain with one marker gives 1 against 2, fails the
    // next test as well and ends in TQ_ErrNoConditions.
    if (levelMarkers.Count() + pointMarkers.Count() == n) {
        appData.gEditedElementCount = n;
        return marker.EditSelected(levelMarkers, pointMarkers);
    }
    if (terrains.Count() == 1 && n == 1) return marker.PlaceLevelMarkers(terrains[0]);
    return TQ_ErrNoConditions;
}

}  // namespace

void RunMarkerCommand(AppData& appData)
{
    ShowErrorAlert(MarkerCommand(appData));
}

// Outline edges

Int32 FindOutlineEdgeAtPoint(const TQ_Poly& polygon, const API_Coord& point, double tolerance)
{
    const Int32 n = polygon.vertices.Count();
    const Int32 edges = polygon.edges.Count();
    for (Int32 k = 0; k < edges && k < n; ++k) {
        const API_Coord& a = polygon.vertices[k];
        const API_Coord& b = polygon.vertices[(k + 1) % n];
        const Int32 arc = polygon.edges[k];
        // An arc index that is out of range is treated as a straight edge.
        if (arc == TQ_Poly::Straight || arc < 0 || arc >= polygon.arcs.Count()) {
            const double pa = std::hypot(point.x - a.x, point.y - a.y);
            const double pb = std::hypot(point.x - b.x, point.y - b.y);
            const double ab = std::hypot(a.x - b.x, a.y - b.y);
            // The detour over the point is compared with the edge length, which also rules out
            // points beyond the ends. On an edge from (0, 0) to (10, 0), the point (4, 0) gives 4
            // + 6 - 10 = 0 and matches, while (11, 0) gives 11 + 1 - 10 = 2 and does not.
            if (pa + pb - ab < tolerance) return k + 1;
            continue;
        }
        const TQ_Arc& circle = polygon.arcs[arc];
        const double radius = circle.rx;
        if (!(radius > 0.0)) continue;
        const double distance = std::hypot(point.x - circle.cx, point.y - circle.cy);
        if (std::fabs(distance - radius) >= tolerance) continue;
        const double angle = AngleOf(point.x - circle.cx, point.y - circle.cy);
        // The tolerance is a length, and dividing it by the radius turns it into the matching
        // angle at the arc's ends.
        if (AngleOnArc(angle, circle.startAngle, circle.endAngle, tolerance / radius)) return k + 1;
    }
    return -1;
}

// Updating a placed level marker

bool MoveMarkerToGridOrigin(MarkerCls& marker, API_Element& markerElement)
{
    markerElement.object.position = marker.gridOrigin;
    API_Element mask;
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    std::memset(&mask.object.position, 0xFF, sizeof mask.object.position);
    return HostChangeElement(&markerElement, &mask, nullptr, 0, true) == NoError;
}

namespace {

bool DeleteMarker(const API_Element& levelMarker)
{
    GS::Array<API_Guid> guid;
    guid.Push(levelMarker.header.guid);
    return HostDeleteElements(guid) == NoError;
}

// Brings one placed marker into line with the terrain as it is now. Its own parameters decide the
// path: a grid is sized and filled again from the stored click and steps, a single marker only
// gets a new height. A marker whose reference point is no longer on the terrain is deleted, and
// that counts as success.
bool RegenerateLevelMarker(MarkerCls& marker, const API_Element& terrain,
                           const API_Element& levelMarker)
{
    MarkerMemo held;
    if (GetElementMemo(&held.memo, levelMarker) != NoError) return false;
    if (!marker.FillTerrainData(terrain, true)) return false;
    TQ_Poly polygon;
    if (!polygon.SetFromElement(terrain.header, 0)) return false;
    MarkerLP view;
    view.Bind(held.memo.params);
    double grid = 0.0;
    if (!view.AccessDouble(grid, kParamGrid, kRead)) return false;
    API_Element element = levelMarker;
    API_Element mask;
    // The mask stays empty, so the parameter changes below touch no other field; a grid's position
    // follows in a separate call.
    std::memset(static_cast<void*>(&mask), 0, sizeof mask);
    if (grid != 0.0) {
        marker.settings.Clear();
        API_Coord reference{0.0, 0.0};
        // Point and steps have to be read before SizeLevelGrid, which works from marker.clicked
        // and marker.settings and not from the view.
        if (!TransferMarkerPointRef(view, reference, kRead) ||
            !view.AccessDouble(marker.settings.markerStep1, kParamStepX, kRead) ||
            !view.AccessDouble(marker.settings.markerStep2, kParamStepY, kRead))
            return false;
        marker.clicked = reference;
        marker.clickedHeight = 0.0;
        if (!marker.OnTerrain(polygon, reference)) return DeleteMarker(levelMarker);
        // This goes through the same question about the number of nodes as placing does; declining
        // it returns false and leaves the marker's levels unwritten.
        if (!marker.SizeLevelGrid() || !marker.ComputeGridLevels(polygon)) return false;
        Int32 rows = marker.ny, columns = marker.nx;
        if (!TransferMarkerLevels(view, marker.levels, rows, columns, kWrite)) return false;
        view.SetUnbound();
        GS::Array<API_Guid> guid;
        guid.Push(element.header.guid);
        if (HostChangeElementParameters(guid, &element, &held.memo, &mask) != NoError) return false;
        return MoveMarkerToGridOrigin(marker, element);
    }
    // A single marker stands on its reference point, so its position serves as the click and does
    // not change.
    marker.clicked = levelMarker.object.position;
    marker.clickedHeight = 0.0;
    if (!marker.OnTerrain(polygon, marker.clicked)) return DeleteMarker(levelMarker);
    if (!marker.HeightAt(marker.clicked, marker.clickedHeight)) return false;
    if (!view.AccessDouble(marker.clickedHeight, kParamSingleLevel, kWrite)) return false;
    view.SetUnbound();
    return ChangeSingleElement(element, &held.memo, &mask) == NoError;
}

}  // namespace

Int32 RegenerateMarkerObjects(MarkerCls& marker, const API_Element& terrain,
                              const API_Element& levelMarker)
{
    HostDeselectAll();
    // Starts as true and is cleared only by a complete run. On failure the command ends with an
    // error code, as a grid's levels may have been written before its move failed.
    bool failed = true;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !RegenerateLevelMarker(marker, terrain, levelMarker);
        return failed ? APIERR_GENERAL : NoError;
    });
    return failed ? TQ_ErrObject : 0;
}
