/*
 * Turns fills into building objects, edits their settings and refits them to their terrain. A
 * footprint is read into pathPoints3D, its outer contour gets ground heights, ComputeHeightRange
 * derives the lowest point and the rise, and PlaceBuildingObject writes the outline flat into a
 * new object. The range has to be taken before placing, because placing zeroes the heights.
 * Creating one building or many goes through one routine and one dialog, with further fills
 * reusing the height chosen there. Regenerating a building, or editing a single linked one, starts
 * from the footprint stored in the object and brings it into the plan before heights are computed.
 */
#include "elements/site/BuildingCls.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/BuildingSettingsDialog.h"
#include "elements/site/SelectedSettings.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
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

// PlaceBuildingObject refuses to work while this is negative, so FindBuildingPart has to run
// before it.
Int32 gBuildingLibPartIndex = -1;

namespace {

enum : Int32 {
    kParamIdTerrain = 6,
};

// Later buildings of one run stand this far above their lowest ground point
// and the first one's height; a regenerated one as well.
constexpr double kClearance = 0.001;

bool FindBuildingPart()
{
    return FindLibPartOrAskFolder(TQ_String("LV_BUILDING"), &gBuildingLibPartIndex, true,
                                  TQ_String(""), APILib_ObjectID);
}

// The footprint of the fill named by inputHead, all contours, each closed
// and its last point tagged -1.
bool ReadFootprint(BuildingCls& building, const API_Element& terrain, bool onFloorPlan)
{
    // The terrain is loaded first, and the outline is not read if that fails. inputHead has to
    // name the fill before the call.
    return building.FillTerrainData(terrain, onFloorPlan) &&
           building.ReadElementPrims(false, false, true, true, true);
}

// The number of points of the outer contour: up to and including the first
// point tagged -1, all when none is.
Int32 OuterContourCount(const TQ_List<TQ_Coord3DLong>& points)
{
    // Tags of 0, 0, 0, -1, 0, 0, -1 give 4: the first end mark stops the search, and the hole
    // behind it is left out. An empty list gives 0.
    for (Int32 i = 0; i < points.Count(); ++i)
        if (points[i].tag == kPathContourEnd) return i + 1;
    return points.Count();
}

// The terrain's heights under the outer contour of the points, which the
// copy gives in the plan; the points keep their x and y.
bool OuterContourHeights(const API_Element& terrain, TQ_List<TQ_Coord3DLong>& points,
                         TQ_List<TQ_Coord3DLong>& inPlan)
{
    // Both lists must hold the same points in the same order, since the count is taken on one and
    // used to index the other.
    const Int32 outer = OuterContourCount(points);
    TQ_List<TQ_Coord3DLong> scratch;
    if (!scratch.Resize(outer, false)) return false;
    // The heights are computed on a separate copy of the outer contour, so a failure leaves both
    // lists unchanged and the holes are not touched.
    for (Int32 i = 0; i < outer; ++i) scratch[i] = inPlan[i];
    if (!CalcZOnTriangles(terrain, scratch).ok) return false;
    // The plan copy takes the height as well, because RegenerateLinked runs ComputeHeightRange on
    // that list afterwards.
    for (Int32 i = 0; i < outer; ++i) points[i].z = inPlan[i].z = scratch[i].z;
    return true;
}

// A building whose top follows the terrain now: its outer contour takes the
// terrain's heights and its top the lowest of them plus its height or the
// ground's rise, whichever is more.
bool RegenerateLinked(BuildingCls& building, const API_Element& object, const API_Element& terrain)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Releases the memo on every return below, also when reading it or a later step fails.
    const MemoDisposal disposal(memo);
    if (GetElementMemo(&memo, object) != NoError) return false;
    BuildingLP view;
    view.Bind(memo.params);
    TQ_List<TQ_Coord3DLong> footprint;
    // Direction 0 reads from the object and 1 writes to it. An object without a stored footprint
    // stops here, before its settings are read.
    bool done = TransferBasePerimeter(view, footprint, 0) && footprint.Count() > 0 &&
                TransferBuildingSettings(view, building.settings, 0);
    // An alias, not a copy: filling it fills the member that ComputeHeightRange reads.
    TQ_List<TQ_Coord3DLong>& inPlan = building.pathPoints3D;
    if (done) done = inPlan.Resize(footprint.Count(), false);
    if (done) {
        for (Int32 i = 0; i < footprint.Count(); ++i) inPlan[i] = footprint[i];
        TransformPointsToPlacement(object, inPlan);
        // Only z is carried back, so the plan position stays exactly.
        done = OuterContourHeights(terrain, footprint, inPlan);
    }
    if (done) {
        building.ComputeHeightRange();
        BuildingSettings& s = building.settings;
        // With the lowest ground at 2.0 and buildingH 3.0, a rise of 1.0 gives 2.0 + 0.001 + 3.0 =
        // 5.001. A rise of 4.5 exceeds buildingH and gives 6.501, which keeps the top just above
        // the highest ground point at 6.5.
        s.height = building.lowestHeight + kClearance + std::max(s.buildingH, building.heightRange);
        done = TransferBasePerimeter(view, footprint, 1) &&
               SetOriginalMeshLevel(view, terrain.mesh.level, object.header.story, 1) &&
               TransferBuildingSettings(view, s, 1);
    }
    // Done on success and failure alike. After a failed step the memo is dropped without being
    // sent to the object.
    view.SetUnbound();
    return done && ChangeElementParameters(object, &memo) == NoError;
}

}  // namespace

BuildingCls::BuildingCls()
    : changeFlags{}, lowestHeight(0.0), highestHeight(0.0), heightRange(0.0), noTerrainData(false)
{
    settings.Clear();
    settings.SetDefaults();
}

BuildingCls::~BuildingCls() = default;

Int32 BuildingCls::RunSettingsDialog(const double* lowest, const double* range, bool defaults,
                                     bool editing, bool several, bool noTerrain)
{
    BuildingDialogData data;
    if (!RunBuildingSettingsDialog(data, &settings, lowest, range, defaults ? 1 : 0,
                                   editing ? 1 : 0, several ? 1 : 0, noTerrain ? 1 : 0))
        return data.header.resultFlag != 0 ? 0 : 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool BuildingCls::ComputeFootprintHeights(bool outerOnly)
{
    if (!outerOnly) return CalcZOnTriangles(terrainElement, pathPoints3D).ok;
    // pathPoints3D already lies in the plan here, so both lists have the same coordinates.
    // OuterContourHeights takes two because in RegenerateLinked the stored points and the plan
    // points differ.
    TQ_List<TQ_Coord3DLong> inPlan;
    if (!inPlan.Resize(pathPoints3D.Count(), false)) return false;
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) inPlan[i] = pathPoints3D[i];
    return OuterContourHeights(terrainElement, pathPoints3D, inPlan);
}

void BuildingCls::ComputeHeightRange()
{
    // Starting from the largest double and its negative lets the first point replace both. Heights
    // of 2.0, 3.5 and 2.5 give a lowest of 2.0, a highest of 3.5 and a range of 1.5. With no
    // points the start values stay and the range is 0.
    lowestHeight = 1.79769313486231e308;
    highestHeight = -1.79769313486231e308;
    heightRange = 0.0;
    // Holes are left out because an outer-only computation gives their points no ground height.
    const Int32 outer = OuterContourCount(pathPoints3D);
    for (Int32 i = 0; i < outer; ++i) {
        lowestHeight = std::min(lowestHeight, pathPoints3D[i].z);
        highestHeight = std::max(highestHeight, pathPoints3D[i].z);
    }
    if (outer > 0) heightRange = highestHeight - lowestHeight;
}

// Leaves pathPoints3D relative to its first point and with zero heights, so lowestHeight and
// heightRange must be computed beforehand and the footprint read again for the next building.
bool BuildingCls::PlaceBuildingObject(const API_Element* existing)
{
    if (gBuildingLibPartIndex < 0 || pathPoints3D.Count() < 3) return false;
    ElementTag tag;
    tag.Clear();
    tag.terrainRef = GuidToTQString(terrainElement.header.guid);

    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const MemoDisposal disposal(memo);
    if (!GetObjectDefaultsOfPart(gBuildingLibPartIndex, object, memo)) return false;
    if (existing != nullptr) {
        object = *existing;
    } else {
        // These values are for a new object; an existing record keeps its own layer, size and
        // angle. Position, story and level are set further down for both.
        object.header.layer = settings.layer;
        object.object.libPartIndex = gBuildingLibPartIndex;
        object.object.sizeA = object.object.sizeB = 1.0;
        object.object.angle = 0.0;
        if (!SetMemoInfoText(memo, settings.name)) return false;
    }

    // The footprint stands in the object's frame, flat.
    const API_Coord origin{pathPoints3D[0].x, pathPoints3D[0].y};
    // With the first point at (20, 8), a corner at (24, 11) is stored as (4, 3) with height 0. The
    // origin was copied beforehand, so it survives the first round, which turns point 0 into (0,
    // 0).
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) {
        pathPoints3D[i].x -= origin.x;
        pathPoints3D[i].y -= origin.y;
        pathPoints3D[i].z = 0.0;
    }
    object.object.position = origin;
    object.header.story = terrainElement.header.story;
    object.object.level = terrainElement.mesh.level;

    BuildingLP view;
    view.Bind(memo.params);
    // Tells whether there is a terrain, 0, or none, -1; its GUID is kept in the tag.
    Int32 idTerrain = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    const bool written =
        TransferBasePerimeter(view, pathPoints3D, 1) &&
        view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
        TransferBuildingSettings(view, settings, 1) &&
        SetOriginalMeshLevel(view, terrainElement.mesh.level, terrainElement.header.story, 1);
    view.SetUnbound();
    if (!written) return false;

    if (!CreateOwnElement(object, memo)) return false;
    // User data of an existing record is cleared before the tag is written. The link comes last,
    // and the first failure skips what follows.
    const bool linked =
        (existing == nullptr || HostClearElementUserData(&object.header) == NoError) &&
        tag.Write(TagKind::Building, object) && LinkObjectToTerrain(terrainElement, object);
    if (!linked) DeletePlacedObject(object);
    return linked;
}

namespace {

// Reads the first footprint, asks for the settings and places the first
// building, then lets further place the rest, all in one undo step. 0, also
// when the user cancelled; 43 when a step failed.
Int32 CreateBuildings(BuildingCls& building, const API_Elem_Head& firstHead,
                      const API_Element& terrain, const std::function<bool()>& further)
{
    if (gAppData == nullptr) return TQ_ErrObject;
    // A part that is not found gives 0, the same result as a cancelled dialog, and nothing has
    // been read or placed by then.
    if (!FindBuildingPart()) return 0;
    building.inputHead = firstHead;
    if (!ReadFootprint(building, terrain, true)) return TQ_ErrObject;
    Int32 result = TQ_ErrObject;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The dialog is handed the lowest point and the rise, so both have to be ready before it
        // opens.
        if (!building.ComputeFootprintHeights(true)) return NoError;
        building.ComputeHeightRange();
        gSettingsMode = SettingsMode::Create;
        building.settings = gAppData->buildingSettings;
        if (building.RunSettingsDialog(&building.lowestHeight, &building.heightRange, false, false,
                                       false, false) != 0) {
            result = 0;
            return NoError;
        }
        gAppData->buildingSettings = building.settings;
        // further runs after the first building stands. By then the settings hold the confirmed
        // values, and pathPoints3D is free for the next footprint.
        if (building.PlaceBuildingObject(nullptr) && further()) result = 0;
        // The callback reports NoError whatever happened; success or failure travels in result.
        return NoError;
    });
    return result;
}

}  // namespace

Int32 BuildingCls::CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain)
{
    // A single fill needs no further work, so the follow-up just reports success.
    return CreateBuildings(*this, fillHead, terrain, [] { return true; });
}

Int32 BuildingCls::CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain)
{
    if (fills.Count() == 0) return 0;
    return CreateBuildings(*this, fills[0].header, terrain, [&] {
        // Every further building takes the first one's height above its own
        // lowest ground point.
        const double height = settings.buildingH;
        // CreateBuildings has already placed fills[0], so the loop begins with the second fill.
        for (Int32 i = 1; i < fills.Count(); ++i) {
            inputHead = fills[i].header;
            if (!ReadFootprint(*this, terrain, true) || !ComputeFootprintHeights(true))
                return false;
            ComputeHeightRange();
            // Set again in each round, so that every building starts from the height confirmed in
            // the dialog.
            settings.buildingH = height;
            // A lowest ground point of 1.2 and a chosen height of 6.0 give a top at 1.2 + 6.0 +
            // 0.001 = 7.201.
            settings.height = lowestHeight + height + kClearance;
            if (!PlaceBuildingObject(nullptr)) return false;
        }
        return true;
    });
}

void BuildingCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->buildingSettings;
    // No footprint stands behind the defaults, so the dialog gets null heights.
    if (RunSettingsDialog(nullptr, nullptr, true, false, false, false) == 0)
        gAppData->buildingSettings = settings;
}

bool BuildingCls::ReadSelectedSettings(const TQ_List<API_Element>& selected)
{
    // What an earlier selection left behind is dropped before the first check, so a failed read
    // does not show old settings.
    settings.Clear();
    pathPoints3D.Clear();
    noTerrainData = false;
    if (selected.Count() == 0) return false;
    const API_Element& object = selected[0];
    BuildingLP view;
    // Stays null unless OpenParamsOnElement fills it in; a null GUID leads to the branch without
    // heights.
    API_Guid meshGuid = APINULLGuid;
    if (!OpenParamsOnElement(view, TagKind::Building, object, meshGuid, true)) return false;

    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const MemoDisposal disposal(memo);
    if (GetElementMemo(&memo, object) != NoError) return false;
    view.Bind(memo.params);
    bool read = false;
    // Ground heights are worked out for one building, since several would each have a lowest point
    // of their own.
    if (meshGuid != APINULLGuid && selected.Count() == 1) {
        API_Element terrain;
        std::memset(&terrain, 0, sizeof terrain);
        terrain.header.guid = meshGuid;
        read = HostGetElement(&terrain) == NoError && FillTerrainData(terrain, false) &&
               TransferBasePerimeter(view, pathPoints3D, 0) && pathPoints3D.Count() > 0 &&
               TransferBuildingSettings(view, settings, 0);
        if (read) {
            // The stored footprint is relative to the object, while the terrain's heights are
            // found in the plan.
            TransformPointsToPlacement(object, pathPoints3D);
            read = ComputeFootprintHeights(true);
        }
        if (read) ComputeHeightRange();
    } else {
        // The zeros replace the values of an earlier run, and the flag lets EditSelected tell the
        // dialog that they are no measurement.
        lowestHeight = highestHeight = heightRange = 0.0;
        noTerrainData = true;
        read = TransferBuildingSettings(view, settings, 0);
    }
    view.SetUnbound();
    if (!read) return false;
    // Layer and name are taken from the element itself rather than through the parameter view.
    settings.layer = object.header.layer;
    settings.name = GetElementInfoString(object);
    return true;
}

bool BuildingCls::ApplySettingsToSelected(TQ_List<API_Element>& selected)
{
    return WriteFlaggedSettings<BuildingLP>(selected, changeFlags, settings,
                                            TransferBuildingSettings,
                                            LayerAndName(changeFlags, settings, true));
}

Int32 BuildingCls::EditSelected(TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return 0;
    const bool was3D = IsCurrentWindow3D();
    // The work below runs on the list passed in, so it does not depend on the selection.
    HostDeselectAll();
    if (was3D && !EnsureFloorPlanWindow(true)) return 0;
    Int32 result = TQ_ErrObject;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        if (!ReadSelectedSettings(selected)) return NoError;
        // The user sees the model while the dialog is open.
        SwitchTo3DAndRebuild(was3D, true, 0);
        gSettingsMode = SettingsMode::Edit;
        if (RunSettingsDialog(&lowestHeight, &heightRange, false, true, selected.Count() > 1,
                              noTerrainData) != 0) {
            result = 0;
            return NoError;
        }
        // The 3D window was restored for the dialog, so the floor plan has to come back before the
        // objects are written.
        if (was3D && !EnsureFloorPlanWindow(false)) return NoError;
        if (ApplySettingsToSelected(selected)) result = 0;
        return NoError;
    });
    // Reached after success, cancelling and failure inside the command, so the user's window
    // returns in each of these cases.
    SwitchTo3DAndRebuild(was3D, true, 0);
    return result;
}

Int32 RegenerateBuildingObject(BuildingCls& building, const API_Element& buildingObject)
{
    // Has to be noted before the floor plan is brought up, or the window to return to would be
    // lost.
    const bool was3D = IsCurrentWindow3D();
    building.pathPoints3D.Clear();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    Int32 result = TQ_ErrObject;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        BuildingLP view;
        // The helper supplies the linked terrain to the callback, and RegenerateLinked then does
        // the refitting.
        if (RegenerateOnLinkedTerrain(building, view, TagKind::Building, buildingObject, false,
                                      [&](const API_Element& terrain) {
                                          return RegenerateLinked(building, buildingObject,
                                                                  terrain);
                                      }))
            result = 0;
        return NoError;
    });
    if (was3D) EnsureWindow3D(false);
    return result;
}
