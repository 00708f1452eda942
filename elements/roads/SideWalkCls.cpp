/*
 * Lays sidewalks on a terrain along a polyline or from a fill, edits their settings and
 * regenerates them. A sidewalk is three objects, cut, fill and result, sharing the same two edges
 * and joined by stored ids and tags. Both creation paths bring the outline into edgePointsA and
 * edgePointsB, take heights from the terrain, level the two edges and place the objects within one
 * undoable command. Edge B runs against edge A while heights are taken and is reversed before the
 * edges are paired by index. Regeneration repeats this on the stored edges, measuring on a working
 * copy of the terrain.
 */
#include "elements/roads/SideWalkCls.h"
#include "elements/roads/LinearElements.h"

#include <cmath>
#include <cstring>

#include "APIOperations.h"
#include "dialogs/settings/SidewalkSettingsDialog.h"
#include "elements/roads/RoadGeometry.h"
#include "elements/site/DiggingCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorObjects.h"
#include "terrain/PolylineOffset.h"

// Stays at -1 until the lookup in FindSideWalkPart fills it.
Int32 gSideWalkLibPartIndex = -1;

namespace {

// Indexes for the view's Access calls; they have to agree with the parameters of the sidewalk's
// library part.
enum : Int32 {
    kParamIdTerrain = 6,
    kParamOperator = 7,
    kParamSkirt = 10,
};

constexpr Int16 kSideWalkKind = Int16(TagKind::Sidewalk);

// On failure the sidewalk's index becomes -1, and both creation methods end with 0, without an
// error code.
bool FindSideWalkPart(SideWalkCls& sideWalk)
{
    const bool found = FindLibPartOrAskFolder(TQ_String("LV_SIDEWALK"), &gSideWalkLibPartIndex,
                                              true, TQ_String(""), APILib_ObjectID);
    sideWalk.libPartIndex = found ? gSideWalkLibPartIndex : -1;
    return found;
}

void RegenerateContourLines(const API_Element& terrain)
{
    // The service is a function pointer that may be unset; the contour lines are then left as they
    // are.
    if (gPaintContourServices.updateContourLines != nullptr)
        gPaintContourServices.updateContourLines(terrain);
}

// The defaults into the sidewalk, the dialog, and what was confirmed back
// as the next defaults; the width typed is the width laid.
bool AskSettings(SideWalkCls& sideWalk, bool forPolyline)
{
    if (gAppData == nullptr) return false;
    gSettingsMode = SettingsMode::Create;
    sideWalk.settings = gAppData->sideWalkSettings;
    if (sideWalk.ShowSettingsDialog(forPolyline, false) != 0) return false;
    // Reached only after the dialog was confirmed, so cancelling leaves the stored defaults alone.
    gAppData->sideWalkSettings = sideWalk.settings;
    // CreateAlongPolyline reads its offset distance from this general setting and not from the
    // sidewalk's own settings.
    gAppData->generalSettings.sideWalkWidth = sideWalk.settings.length2;
    return true;
}

// Called once for each of the three objects with the same defaults memo. The geometry and settings
// written are equal; the operator name and the layer tell the objects apart.
bool PlaceSideWalkObject(SideWalkCls& sideWalk, API_Element& object,
                         OperatorObjectDefaults& defaults, Int32 layer, const char* operatorName)
{
    object.header.layer = layer;
    SideWalkLP view;
    view.Bind(defaults.memo.params);
    TQ_String name(operatorName);
    // A marker for the terrain: -1 when there is none, 0 when there is one.
    Int32 idTerrain = sideWalk.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    const bool written = TransferLeftPerimeter(view, sideWalk.edgePointsA, 1) &&
                         TransferRightPerimeter(view, sideWalk.edgePointsB, 1) &&
                         view.AccessString(name, kParamOperator, 1) &&
                         view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                         TransferSideWalkSettings(view, sideWalk.settings, 1) &&
                         SetOriginalMeshLevel(view, sideWalk.terrainElement.mesh.level,
                                              sideWalk.terrainElement.header.story, 1) &&
                         WriteMeshParams(sideWalk, view, kSideWalkKind);
    // The view is released before the memo is handed on to create the element.
    view.SetUnbound();
    if (!written) return false;
    if (CreateElementAndSelect(&object, &defaults.memo, false) != NoError) return false;
    RegisterCreatedElement(object);
    return true;
}

void DeletePlaced(std::initializer_list<const API_Element*> objects)
{
    GS::Array<API_Guid> guids;
    for (const API_Element* object : objects) guids.Push(object->header.guid);
    HostDeleteElements(guids);
}

// Places cut, fill and result, then writes their ids, tags and terrain links. It expects edge B
// still running against edge A, as the height step leaves it.
bool BuildObjects(SideWalkCls& sideWalk)
{
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    OperatorObjectDefaults defaults;
    if (!GetObjectDefaultsOfPart(sideWalk.libPartIndex, object, defaults.memo)) return false;

    // A named object, so it lasts until the function returns and spans the placing, tagging and
    // linking below.
    const OpenOperatorLayer operatorLayer;
    object.object.libPartIndex = sideWalk.libPartIndex;
    object.object.pen = sideWalk.settings.pen3D;
    if (!SetMemoInfoText(defaults.memo, sideWalk.settings.name)) return false;

    // Turns edge B round so that equal indexes on A and B lie opposite each other, which
    // LevelSideWalkAcross relies on.
    ReversePoints(sideWalk.edgePointsB);
    if (sideWalk.edgePointsA.Count() == 0) return false;
    // Copied before the shift, because the shift moves the very point it is taken from. It becomes
    // the position of all three objects.
    const API_Coord origin{sideWalk.edgePointsA[0].x, sideWalk.edgePointsA[0].y};
    sideWalk.BaseRSWCls::ShiftByOffset(origin);
    // Goes into the settings so that it is written with the parameters; regeneration reads it back
    // to know which edge gives the heights.
    sideWalk.settings.leftSide = sideWalk.leftSide;
    LevelSideWalkAcross(sideWalk);

    const Int16 story = sideWalk.terrainElement.header.story;
    const double storyLevel = GetStoryLevel(story);
    if (storyLevel == kNoStoryLevel) return false;
    object.header.story = story;
    object.object.position = origin;
    // Cancels the height of the story, so the edge heights count from zero level. On a story at
    // 3.0 the object gets a level of -3.0.
    object.object.level = 0.0 - storyLevel;
    // The three copies are made after position, level, story and pen were set, so they start out
    // identical.
    API_Element cut = object;
    API_Element fill = object;
    API_Element result = object;

    gOwnElementCreation = true;
    if (!PlaceSideWalkObject(sideWalk, cut, defaults, operatorLayer.index, "cut")) {
        gOwnElementCreation = false;
        return false;
    }
    if (!PlaceSideWalkObject(sideWalk, fill, defaults, operatorLayer.index, "fill")) {
        gOwnElementCreation = false;
        // If a later object cannot be placed, those already placed are deleted, so that no
        // incomplete set stays behind.
        DeletePlaced({&cut});
        return false;
    }
    if (!PlaceSideWalkObject(sideWalk, result, defaults, sideWalk.settings.layer, "result")) {
        gOwnElementCreation = false;
        DeletePlaced({&cut, &fill});
        return false;
    }
    // Has to wait until the three objects exist, since each one stores the GUIDs of the whole set.
    for (const API_Element* placed : {&cut, &fill, &result})
        if (!WriteOperatorIdParams(sideWalk, *placed, result.header.guid, cut.header.guid,
                                   fill.header.guid, kSideWalkKind))
            return false;
    ElementTag tag;
    if (!TagOperatorObjects(tag, TagKind::Sidewalk, cut, fill, result, sideWalk.terrainElement,
                            false))
        return false;
    return LinkCutAndFillToTerrain(sideWalk, cut.header.guid, fill.header.guid);
}

}  // namespace

// Measures on whatever terrainElement currently is, which lets regeneration put its working copy
// there. offTerrain is the count that WarnPointsOffTerrain receives after the command.
bool SetSideWalkEdgeHeights(SideWalkCls& sideWalk, Int32& offTerrain)
{
    offTerrain = 0;
    const EdgeHeights heights = HeightsNew(sideWalk);
    if (!heights.ok) return false;
    offTerrain = KeepEdgeOutlineHeights(sideWalk, heights);
    return true;
}

// Makes the sidewalk level across by copying heights from one edge to the other. For a sidewalk on
// the left edge B leads, on the right edge A; along a polyline that is the drawn line in both
// cases. On the left, heights of 2.0 on A and 2.3 on B become 2.3 on both. Points beyond the
// shorter edge keep their heights.
void LevelSideWalkAcross(SideWalkCls& sideWalk)
{
    TQ_List<TQ_Coord3DLong>& a = sideWalk.edgePointsA;
    TQ_List<TQ_Coord3DLong>& b = sideWalk.edgePointsB;
    for (Int32 i = 0; i < a.Count() && i < b.Count(); ++i) {
        if (sideWalk.leftSide != 0)
            a[i].z = b[i].z;
        else
            b[i].z = a[i].z;
    }
}

// Rebuilds the view once the objects are complete; after a failure the rebuild is skipped.
bool BuildSideWalkObjects(SideWalkCls& sideWalk)
{
    const bool built = BuildObjects(sideWalk);
    if (built) {
        bool full = false;
        HostAutomate(APIDo_Rebuild, &full);
    }
    return built;
}

namespace {

// The sidewalk's axis while the user points at its side.
const TQ_List<TQ_CoordLong>* gSideWalkAxis = nullptr;

void DrawSideWalkArrow(const API_CursorPos* cursor)
{
    // Feedback may come without a cursor or outside the input, when the axis is null. Two points
    // are needed because the arrow follows the first segment.
    if (cursor == nullptr || gSideWalkAxis == nullptr || gSideWalkAxis->Count() < 2) return;
    const TQ_CoordLong& p0 = (*gSideWalkAxis)[0];
    const TQ_CoordLong& p1 = (*gSideWalkAxis)[1];
    DrawSideArrow({p0.x, p0.y}, {p1.x, p1.y}, {cursor->position.x, cursor->position.y},
                  SideArrowSize(true));
}

}  // namespace

// Handed to the point input as its feedback function, so the drawing runs inside GuardHostCall.
void DrawSideWalkArrowFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawSideWalkArrow(cursor); });
}

// A false result with inputFailed unset means that the user cancelled or the path has fewer than
// two points; callers treat this as a quiet end.
bool AskSideWalkSide(SideWalkCls& sideWalk, bool& inputFailed)
{
    inputFailed = false;
    if (sideWalk.pathPoints.Count() < 2) return false;
    API_Coord3D click{};
    API_Neig neig{};
    const TQ_String prompt = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 10);
    gSideWalkAxis = &sideWalk.pathPoints;
    const GSErrCode err =
        GetPointWithPrompt(click, neig, prompt, nullptr, nullptr, nullptr, nullptr, TQ_NoSnapFilter,
                           DrawSideWalkArrowFeedback, nullptr, true);
    // Cleared before the result is examined, so that no return leaves a pointer into this
    // sidewalk's path.
    gSideWalkAxis = nullptr;
    if (err != NoError) {
        inputFailed = err != APIERR_CANCEL;
        return false;
    }
    const TQ_CoordLong& p0 = sideWalk.pathPoints[0];
    const TQ_CoordLong& p1 = sideWalk.pathPoints[1];
    // The sign of the cross product tells the side of the first segment. From (0,0) to (10,0), a
    // click at (5,3) gives 10*3 - 0*5 = 30, so left; (5,-3) gives -30, so right. A click exactly
    // on the line gives 0 and counts as right.
    const double cross = (p1.x - p0.x) * (click.y - p0.y) - (p1.y - p0.y) * (click.x - p0.x);
    sideWalk.leftSide = cross > 0.0 ? 1 : 0;
    return true;
}

SideWalkCls::SideWalkCls() : changeFlags{}, leftSide(1)
{
    settings.SetDefaults();
}

SideWalkCls::~SideWalkCls() = default;

// Both arguments are ignored, so the dialog is the same for creating and editing. Returns 0 when
// confirmed and 1 when cancelled; cancelling leaves the change flags as they were.
Int32 SideWalkCls::ShowSettingsDialog(bool, bool)
{
    SidewalkDialogData data;
    if (!RunSidewalkSettingsDialog(data, &settings)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool SideWalkCls::SetSideFromFill()
{
    // A fill has no drawn axis to point beside, so the side is fixed here, and edge B therefore
    // gives the heights.
    leftSide = 1;
    return true;
}

// Returns 0 both on success and when the user cancels. Reading and checking the path come before
// the dialog, so an unsuitable polyline is refused before the user types anything.
Int32 SideWalkCls::CreateAlongPolyline(const API_Elem_Head& pathHead, const API_Element& terrain)
{
    if (!FindSideWalkPart(*this)) return 0;
    inputHead = pathHead;
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    // A closed path has no start and end to separate its two edges.
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (!AskSettings(*this, true)) return 0;
    // gAppData needs no check here, because AskSettings returns false when it is null.
    const double width = gAppData->generalSettings.sideWalkWidth;
    bool inputFailed = false;
    if (!AskSideWalkSide(*this, inputFailed)) return inputFailed ? TQ_ErrInsertingDirection : 0;

    TQ_List<PrimPoly> drawn;
    if (!InsertPrimPolyList(drawn, pathSegments, -1)) return TQ_ErrObject;
    // The drawn line becomes one edge and its offset copy the other. On the left the drawn line is
    // edge B and is reversed, as the outline runs out along A and back along B; on the right it is
    // edge A and keeps its direction.
    if (leftSide != 0) {
        OffsetPolyline(*this, false, width, sideLineA, true);
        sideLineB.Clear();
        if (!InsertPrimPolyList(sideLineB, drawn, -1)) return TQ_ErrObject;
        ReversePrimPolyList(sideLineB);
    } else {
        OffsetPolyline(*this, true, width, sideLineB, true);
        sideLineA.Clear();
        if (!InsertPrimPolyList(sideLineA, drawn, -1)) return TQ_ErrObject;
    }
    if (!BuildOffsetOutline(*this)) return TQ_ErrObject;

    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The steps depend on each other and stop at the first failure: the hatch from the
        // outline, the split into edges, the heights, then the objects. The host gets NoError
        // regardless, and failed carries the outcome.
        failed = !CreateHatchFromPrims(terrainElement.header.story) || !SplitPrimsAtSides() ||
                 !SetSideWalkEdgeHeights(*this, offTerrain) || !BuildSideWalkObjects(*this);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    // The contour lines and the warning follow after the undoable command has ended, and only when
    // it succeeded.
    RegenerateContourLines(terrain);
    WarnPointsOffTerrain(offTerrain);
    return 0;
}

// The outline comes from the fill, so the user picks the sides that separate the two edges instead
// of pointing at one side. The width from the dialog does not shape the outline here.
Int32 SideWalkCls::CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain)
{
    if (!FindSideWalkPart(*this)) return 0;
    inputHead = fillHead;
    if (!FillTerrainData(terrain, true) || !ReadElementPrims(false, true, false, false, false))
        return TQ_ErrObject;
    if (!AskSettings(*this, false)) return 0;
    // A pick that was given up ends with 0 like a cancelled dialog. The split uses the picked
    // sides, so the order matters.
    if (!PickFirstAndLastSide() || !SplitPrimsAtSides() || !SetSideFromFill()) return 0;
    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !SetSideWalkEdgeHeights(*this, offTerrain) || !BuildSideWalkObjects(*this);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    WarnPointsOffTerrain(offTerrain);
    return 0;
}

void SideWalkCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    // Edited on the member and stored back only when confirmed.
    settings = gAppData->sideWalkSettings;
    if (ShowSettingsDialog(false, false) == 0) gAppData->sideWalkSettings = settings;
}

bool ReadFirstSideWalkSettings(SideWalkCls& sideWalk, const TQ_List<API_Element>& selected)
{
    sideWalk.settings.Clear();
    const bool read = ReadFirstObjectParams(selected, [&](API_AddParType** params) {
        SideWalkLP view;
        view.Bind(params);
        const bool done = TransferSideWalkSettings(view, sideWalk.settings, 0);
        view.SetUnbound();
        return done;
    });
    if (!read) return false;
    // Layer, name and pen are not part of the transferred parameters, so they are taken from the
    // element itself. This is done only after the read succeeded.
    const API_Element& first = selected[0];
    sideWalk.settings.layer = first.header.layer;
    sideWalk.settings.name = GetElementInfoString(first);
    sideWalk.settings.pen3D = first.object.pen;
    return true;
}

bool RewriteSelectedSideWalks(SideWalkCls& sideWalk, TQ_List<API_Element>& selected)
{
    // Without a changed field the selection is left alone and nothing is written.
    if (!AnyFlagSet(sideWalk.changeFlags, kSideWalkChangeFlagCount)) return true;
    HostDeselectAll();
    const UInt8* flags = sideWalk.changeFlags;
    // Layer and 3D pen belong to the element and are changed through this mask; the remaining
    // fields go through the memo below.
    const API_Element mask =
        LayerPenMask(flags[SideWalkSettings::kLayer] != 0, flags[SideWalkSettings::kPen3D] != 0);
    const TagKind sync = TagKind::Sidewalk;
    return RewriteSelectedMemos(
        selected, mask, sideWalk.settings.layer, &sideWalk.settings.pen3D,
        [&](API_ElementMemo& memo) {
            SideWalkLP view;
            view.Bind(memo.params);
            bool done = true;
            // The name is the memo's info text and no parameter, so it is written directly and
            // only when flagged.
            if (flags[SideWalkSettings::kName] != 0)
                done = SetMemoInfoText(memo, sideWalk.settings.name);
            // The sidewalk's own values are read first, so that fields without a flag go back
            // unchanged. If only the thickness was edited, sidewalks of different widths keep
            // them.
            SideWalkSettings own;
            done = done && TransferSideWalkSettings(view, own, 0);
            if (done) {
                using S = SideWalkSettings;
                CopyFlaggedFields(flags, own, sideWalk.settings,
                                  {S::kSurfaceMaterial, S::kFillMaterial, S::kCutMaterial,
                                   S::kResolution, S::kShow2D, S::kPen2D});
                if (flags[S::kLength2] != 0) own.length2 = sideWalk.settings.length2;
                if (flags[S::kThickness] != 0) own.thickness = sideWalk.settings.thickness;
                // Each sidewalk keeps the side it was laid on.
                done = TransferSideWalkSettings(view, own, 1);
            }
            view.SetUnbound();
            return done;
        },
        &sync);
}

Int32 SideWalkCls::EditSelected(TQ_List<API_Element>& selected)
{
    return EditSelectedRoadObjects([&] { return ReadFirstSideWalkSettings(*this, selected); },
                                   [&] { return ShowSettingsDialog(false, true) == 0; },
                                   [&] { return RewriteSelectedSideWalks(*this, selected); });
}

namespace {

// Heights on the working copy, level across, back into the object's frame
// and into the objects; the result code.
Int32 RunRegenerationSteps(SideWalkCls& sideWalk, const API_Element& object,
                           const API_Element& terrain, SideWalkLP& view, API_ElementMemo& memo,
                           const API_Guid& result, const API_Guid& cut, const API_Guid& fill,
                           Int32& offTerrain)
{
    // Tells DeleteTerrainWorkingCopy whether a copy was made; it is passed on each way out,
    // including a failure before the copy existed.
    bool created = false;
    // The links are pruned before they are recorded, and recorded before the working copy is made.
    if (!PruneTerrainLinks(sideWalk, terrain.header.guid) ||
        !CollectTerrainLinkRecords(sideWalk, terrain.header.guid, result, cut, fill) ||
        !CreateTerrainWorkingCopy(sideWalk, terrain, created)) {
        DeleteTerrainWorkingCopy(sideWalk, created);
        return TQ_ErrObject;
    }
    // The heights are measured on the copy, and the real terrain is put back before the result is
    // tested, so neither path goes on with the copy as its terrain.
    sideWalk.terrainElement = sideWalk.workingCopy;
    const bool measured = SetSideWalkEdgeHeights(sideWalk, offTerrain);
    sideWalk.terrainElement = terrain;
    if (!measured) {
        DeleteTerrainWorkingCopy(sideWalk, created);
        return TQ_ErrAltitudes;
    }
    // RegenerateObject had turned edge B to run against A for the measuring; this restores the
    // stored order, in which equal indexes face each other.
    ReversePoints(sideWalk.edgePointsB);
    // RegenerateObject refuses an empty edge A, which is why its first point can be read here.
    const API_Coord origin{sideWalk.edgePointsA[0].x, sideWalk.edgePointsA[0].y};
    sideWalk.BaseCls::ShiftByOffset(origin);
    // The side comes from the stored parameters, as the user is not asked again; a value other
    // than 1 counts as right.
    sideWalk.leftSide = sideWalk.settings.leftSide == 1 ? 1 : 0;
    LevelSideWalkAcross(sideWalk);
    // The reverse of the transformation RegenerateObject applied before measuring; the parameters
    // hold the points in the object's own frame.
    TransformPointsFromPlacement(object, sideWalk.edgePointsA);
    TransformPointsFromPlacement(object, sideWalk.edgePointsB);
    double skirt = terrain.mesh.skirtLevel;
    bool done = TransferLeftPerimeter(view, sideWalk.edgePointsA, 1) &&
                TransferRightPerimeter(view, sideWalk.edgePointsB, 1) &&
                TransferCutNodes(view, sideWalk.cutOutlineA, sideWalk.cutOutlineB) &&
                view.AccessDouble(skirt, kParamSkirt, 1) &&
                SetOriginalMeshLevel(view, terrain.mesh.level, object.header.story, 1);
    view.SetUnbound();
    // The result object is changed first, then the objects linked to it are brought into line. A
    // failure above skips both.
    done = done && ChangeElementParameters(object, &memo) == NoError &&
           SyncLinkedResultObjects(object, TagKind::Sidewalk, true);
    // The copy is removed whether or not the objects could be updated.
    DeleteTerrainWorkingCopy(sideWalk, created);
    return done ? 0 : TQ_ErrObject;
}

}  // namespace

Int32 SideWalkCls::RegenerateObject(const API_Element& sideWalkObject)
{
    // Noted before the switch to the floor plan, so that the 3D window can be brought back at the
    // end.
    const bool started3D = IsCurrentWindow3D();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid, terrainGuid = APINULLGuid;
    SideWalkLP view;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Finds the three objects and the terrain from the ids stored in the sidewalk; without them
    // there is nothing to measure on.
    bool read = ReadOperatorIds(view, sideWalkObject, &result, &cut, &fill, nullptr,
                                TagKind::Sidewalk, true) &&
                OpenParamsOnElement(view, TagKind::Sidewalk, sideWalkObject, terrainGuid, true);
    if (read) {
        terrain.header.guid = terrainGuid;
        read = HostGetElement(&terrain) == NoError && FillTerrainData(terrain, true) &&
               GetElementMemo(&memo, sideWalkObject) == NoError;
    }
    if (read) {
        // From here the view works on this function's own memo, which RunRegenerationSteps later
        // fills and writes back.
        view.Bind(memo.params);
        edgePointsA.Clear();
        edgePointsB.Clear();
        read = TransferLeftPerimeter(view, edgePointsA, 0) &&
               TransferRightPerimeter(view, edgePointsB, 0) &&
               TransferSideWalkSettings(view, settings, 0) && edgePointsA.Count() > 0;
    }
    if (read) {
        terrainLinks.Clear();
        const GSErrCode listed = HostGetSolidLinkedElements(terrainGuid, &terrainLinks);
        // APIERR_GENERAL is accepted as well, so that answer does not stop the regeneration.
        read = listed == NoError || listed == APIERR_GENERAL;
    }
    Int32 code = TQ_ErrObject;
    Int32 offTerrain = 0;
    if (read) {
        // Brings the stored edges into the form the height step expects: edge B against A, and
        // both placed in the plan instead of the object's frame.
        ReversePoints(edgePointsB);
        TransformPointsToPlacement(sideWalkObject, edgePointsA);
        TransformPointsToPlacement(sideWalkObject, edgePointsB);
        // NoError goes to the host even when a step fails; the real outcome is in code.
        HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
            code = RunRegenerationSteps(*this, sideWalkObject, terrain, view, memo, result, cut,
                                        fill, offTerrain);
            return NoError;
        });
        if (code == 0) RegenerateContourLines(terrain);
        if (code == 0) WarnPointsOffTerrain(offTerrain);
    }
    // Runs on failures too. RunRegenerationSteps may have returned early with the view still
    // bound, so it is released before the memo is disposed.
    view.SetUnbound();
    DisposeElementMemo(memo);
    if (started3D) EnsureWindow3D(false);
    return code;
}
