/*
 * Holds one constant table that says how each kind of element takes part in Update All, in the
 * event chain and in the identifier conversion, together with the regeneration functions its rows
 * point to. Callers read the rows in table order, ask for the first row of a kind, or draw an
 * ordered list by one of the step fields. The regenerations share one signature; most build a tool
 * object for the call, run it through CallTool and leave its result in gCommandResult. Changing a
 * step number changes the order of work, and moving a row can change which one a lookup finds.
 */
#include "shell/ElementKinds.h"

#include "APIOperations.h"
#include "elements/roads/RoadCls.h"
#include "elements/roads/SectionCls.h"
#include "elements/roads/SideWalkCls.h"
#include "elements/site/BasinCls.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/BuildingCls.h"
#include "elements/site/DiggingCls.h"
#include "elements/site/MarkerCls.h"
#include "elements/site/ObstacleCls.h"
#include "elements/site/WallCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "shell/UpdateAll.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"

namespace {

// The info keeps the address of the list, not a copy, so the list must outlive the tool call. The
// count is taken now and does not follow later changes to the list.
ToolCallInfo ListInfo(TQ_List<API_Element>& list, bool withTerrain = false)
{
    ToolCallInfo info;
    info.listCount = list.Count();
    info.withTerrain = withTerrain;
    info.subject = &list;
    return info;
}

// Update All's regenerations, one per kind.

void UpdateWalls(TQ_List<API_Element>& walls, TQ_List<API_Element>&, Int32)
{
    // The whole list goes to UpdateWallsBody within a single command, whereas most of the
    // regenerations below handle only the first element of theirs.
    WallCls wall;
    RunUpdateInOneCommand([&] { return UpdateWallsBody(wall, walls); });
}

void UpdateBridges(TQ_List<API_Element>& bridges, TQ_List<API_Element>&, Int32)
{
    // The window must be asked for before the update, which may leave the floor plan in front.
    BridgeCls bridge;
    // The bridges are updated on the floor plan; the 3D window the user
    // worked in comes back to the front afterwards.
    const bool was3D = IsCurrentWindow3D();
    // Starts at 0 so that the warning gets a defined count even when the body returns without
    // writing one.
    Int32 offTerrain = 0;
    RunUpdateInOneCommand([&] { return UpdateBridgesBody(bridge, bridges, &offTerrain); });
    // Comes after the command has finished, when the count over all the bridges is complete.
    WarnPointsOffTerrain(offTerrain);
    if (was3D) EnsureWindow3D(false);
}

void UpdateMarker(TQ_List<API_Element>& markers, TQ_List<API_Element>& terrains, Int32)
{
    // Without the floor plan the marker is left untouched, and gCommandResult carries
    // TQ_ErrDatabase instead of a tool result.
    if (!EnsureFloorPlanWindow(true)) {
        gCommandResult = TQ_ErrDatabase;
        return;
    }
    MarkerCls marker;
    // Reads the first terrain and the first marker without a test, so both lists must hold at
    // least one element. This is the one regeneration here that uses the terrain list and reports
    // it in the call info.
    gCommandResult = CallTool("RegenerateMarkerObjects", ListInfo(markers, true), [&] {
        return RegenerateMarkerObjects(marker, terrains[0], markers[0]);
    });
}

// Regenerates basins[0] alone and does not test for an empty list, so the caller must pass at
// least one element. The other regenerations that index their list with 0 have the same
// precondition.
void UpdateBasin(TQ_List<API_Element>& basins, TQ_List<API_Element>&, Int32)
{
    Basin::BasinCls basin;
    gCommandResult = CallTool("RegenerateBasinObject", ListInfo(basins),
                              [&] { return RegenerateBasinObject(basin, basins[0]); });
}

void UpdateRoad(TQ_List<API_Element>& roads, TQ_List<API_Element>&, Int32 roadIndex)
{
    RoadCls road;
    // The tool object is new for this call, so the part index has to be handed over before
    // RegenerateObject runs. Of the regenerations, only those for roads and sections use this last
    // argument.
    road.libPartIndex = roadIndex;
    gCommandResult = CallTool("RoadCls::RegenerateObject", ListInfo(roads),
                              [&] { return road.RegenerateObject(roads[0]); });
}

// Takes the selected objects first and then lets FilterRoadSections reduce the same list in place,
// because sections share the road's library part. It answers false when either step does.
bool CollectSelectedSections(TQ_List<API_Element>& sections, Int32 roadIndex)
{
    if (!CollectSelectedElements(sections, true, API_ObjectID, true, true, -1)) return false;
    // CallTool passes a number back, so the filter's bool travels as 1 or 0 and is turned back by
    // the comparison. The info counts the list before filtering: 8 selected objects are reported
    // as 8 even if 3 sections remain.
    return CallTool("FilterRoadSections", ListInfo(sections),
                    [&] { return FilterRoadSections(sections, roadIndex) ? 1 : 0; }) != 0;
}

void UpdateSection(TQ_List<API_Element>& sections, TQ_List<API_Element>&, Int32 roadIndex)
{
    SectionCls section;
    // Must be the same road index that the collector filtered by, or the tool would look for a
    // different part than the one the sections belong to.
    section.libPartIndex = roadIndex;
    gCommandResult = CallTool("SectionCls::SyncWithRoad", ListInfo(sections),
                              [&] { return section.SyncWithRoad(sections[0]); });
}

void UpdateDigging(TQ_List<API_Element>& plateaus, TQ_List<API_Element>&, Int32)
{
    DiggingCls digging;
    gCommandResult = CallTool("RegenerateDiggingObject", ListInfo(plateaus),
                              [&] { return RegenerateDiggingObject(digging, plateaus[0]); });
}

void UpdateSideWalk(TQ_List<API_Element>& sidewalks, TQ_List<API_Element>&, Int32)
{
    SideWalkCls sidewalk;
    gCommandResult = CallTool("SideWalkCls::RegenerateObject", ListInfo(sidewalks),
                              [&] { return sidewalk.RegenerateObject(sidewalks[0]); });
}

void UpdateObstacle(TQ_List<API_Element>& retainingWalls, TQ_List<API_Element>&, Int32)
{
    ObstacleCls obstacle;
    gCommandResult = CallTool("RegenerateObstacleObject", ListInfo(retainingWalls), [&] {
        return RegenerateObstacleObject(obstacle, retainingWalls[0]);
    });
}

void UpdateBuilding(TQ_List<API_Element>& buildings, TQ_List<API_Element>&, Int32)
{
    BuildingCls building;
    gCommandResult = CallTool("RegenerateBuildingObject", ListInfo(buildings),
                              [&] { return RegenerateBuildingObject(building, buildings[0]); });
}

void UpdatePaint(TQ_List<API_Element>& paints, TQ_List<API_Element>&, Int32)
{
    PaintCls paint;
    // Paint goes through EditSelectedPaint here, not through a regeneration function of its own.
    gCommandResult = CallTool("EditSelectedPaint", ListInfo(paints),
                              [&] { return EditSelectedPaint(paint, paints[0]); });
}

// The identifier set shared by both Digging rows, Road and Sidewalk. It is a set of flags, so a
// row can add to it, as Road does with IdOriginal.
constexpr UInt32 kTerrainResult = IdTerrain | IdResult | IdFill | IdCut;
using W = UpdateWay;

// The kinds whose library parts the identifier conversion looks up come
// first, in its order.
constexpr ElementKindRow kRows[] = {
    {.kind = TagKind::Basin,
     .libPart = "LV_BASIN",
     .convertIds = true,
     .idParams = IdTerrain,
     .updateStep = 4,
     .updateWay = W::One,
     .update = UpdateBasin,
     .eventStep = 2,
     .eventHook = RefreshBasinsOnEvent,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::Building,
     .libPart = "LV_BUILDING",
     .convertIds = true,
     .idParams = IdTerrain,
     .updateStep = 11,
     .updateWay = W::One,
     .update = UpdateBuilding,
     .eventStep = 1,
     .eventHook = RefreshBuildingsOnEvent,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::ContourLine,
     .libPart = "LV_CONTOURLINES",
     .convertIds = true,
     .idParams = IdTerrain,
     .meshLink = &ElementTag::contourSourceRef,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::Digging,
     .libPart = "LV_PLATEAU",
     .convertIds = true,
     .idParams = kTerrainResult,
     .updateStep = 8,
     .updateWay = W::One,
     .update = UpdateDigging,
     .ownInEvents = true,
     .observed = true,
     .operatorStep = 5},
    {.kind = TagKind::Digging,
     .libPart = "LV_SLOPED_PLATEAU",
     .convertIds = true,
     .idParams = kTerrainResult},
    {.kind = TagKind::Obstacle,
     .libPart = "LV_RETAINING_WALL",
     .convertIds = true,
     .idParams = IdTerrain,
     .updateStep = 10,
     .updateWay = W::One,
     .update = UpdateObstacle,
     .eventStep = 5,
     .eventHook = RefreshObstaclesOnEvent,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::Paint,
     .libPart = "LV_PAINTER",
     .convertIds = true,
     .idParams = IdTerrain,
     .meshLink = &ElementTag::paintSourceRef,
     .updateStep = 12,
     .updateWay = W::One,
     .update = UpdatePaint,
     .eventStep = 3,
     .eventHook = PaintNotifyHandler,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::Road,
     .libPart = "LV_ROAD",
     .convertIds = true,
     .idParams = kTerrainResult | IdOriginal,
     .updateStep = 5,
     .updateWay = W::One,
     .update = UpdateRoad,
     .ownInEvents = true,
     .observed = true,
     .operatorStep = 1},
    {.kind = TagKind::Sidewalk,
     .libPart = "LV_SIDEWALK",
     .convertIds = true,
     .idParams = kTerrainResult,
     .updateStep = 9,
     .updateWay = W::One,
     .update = UpdateSideWalk,
     .ownInEvents = true,
     .observed = true,
     .operatorStep = 7},
    {.kind = TagKind::Wall,
     .libPart = "LV_WALL",
     .convertIds = true,
     .idParams = IdTerrain,
     .updateStep = 1,
     .updateWay = W::Each,
     .update = UpdateWalls,
     .eventStep = 4,
     .eventHook = RefreshWallsOnEvent,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::Marker,
     .libPart = "LV_LEVEL_MARKER",
     .convertIds = true,
     .updateStep = 3,
     .updateWay = W::WithTheTerrain,
     .update = UpdateMarker,
     .observed = true},
    {.kind = TagKind::MarkerPoint,
     .libPart = "LV_POINT_MARKER",
     .convertIds = true,
     .observed = true},
    {.kind = TagKind::SlopeRange,
     .libPart = "LV_SLOPE_RANGE",
     .convertIds = true,
     .observed = true},
    {.kind = TagKind::Bridge,
     .libPart = "LV_BRIDGE",
     .convertIds = true,
     .idParams = IdTerrain,
     .updateStep = 2,
     .updateWay = W::Each,
     .update = UpdateBridges,
     .eventStep = 6,
     .eventHook = RefreshBridgesOnEvent,
     .ownInEvents = true,
     .observed = true},
    // Railways are collected by Update All as the others, though no case
    // takes them.
    {.kind = TagKind::Railway,
     .libPart = "LV_RAILWAY",
     .updateStep = 6,
     .ownInEvents = true,
     .observed = true,
     .operatorStep = 3},
    // Road sections are objects of the road's part, told apart by their
    // parameters rather than their tags.
    {.kind = TagKind::RoadSection,
     .idParams = IdOriginal,
     .updateStep = 7,
     .updateWay = W::One,
     .collectSelected = CollectSelectedSections,
     .update = UpdateSection,
     .operatorStep = 2,
     .operatorHook = HandleRoadSectionNotification},
    {.kind = TagKind::Ditch, .libPart = "LV_DITCH", .ownInEvents = true, .operatorStep = 4},
    {.kind = TagKind::Kind19, .ownInEvents = true, .observed = true, .operatorStep = 6},
    {.kind = TagKind::Curb, .libPart = "LV_CURB"},
    {.kind = TagKind::Gradient, .ownInEvents = true},
    {.kind = TagKind::TerrainPoint,
     .hostType = API_HotspotID,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::ConstraintLine,
     .hostType = API_LineID,
     .ownInEvents = true,
     .observed = true},
    {.kind = TagKind::TerrainOutline, .hostType = API_HatchID},
    {.kind = TagKind::TerrainMesh, .hostType = API_MeshID, .ownInEvents = true, .observed = true},
};
// Taken from the array itself, so a new row is counted without a change here.
constexpr Int32 kRowCount = Int32(sizeof kRows / sizeof kRows[0]);
// Callers size fixed arrays with kMostElementKindRows and fill them unchecked. A table that
// outgrows the limit stops the build here; raise the constant along with it.
static_assert(kRowCount <= kMostElementKindRows);

}  // namespace

// The table has static storage and is constant, so pointers to its rows stay valid for the whole
// run and may be kept.
const ElementKindRow* ElementKindRows()
{
    return kRows;
}

Int32 ElementKindRowCount()
{
    return kRowCount;
}

// The first match in table order wins. TagKind::Digging has two rows, so the answer is the
// LV_PLATEAU row and never the LV_SLOPED_PLATEAU one; code that needs both must walk the table. A
// kind without a row gives null.
const ElementKindRow* FindElementKindRow(TagKind kind)
{
    for (const ElementKindRow& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

// The caller names the field to sort by, such as updateStep, which yields Wall, Bridge, Marker,
// Basin, Road, Railway, RoadSection, Digging, Sidewalk, Obstacle, Building, Paint. Rows whose step
// is 0 are left out.
Int32 ElementKindRowsInSteps(Int32 ElementKindRow::*step, const ElementKindRow** rows,
                             Int32 capacity)
{
    // Finding the highest step first lets the numbering have gaps: steps 1, 2 and 5 give three
    // rows, and the passes for 3 and 4 add nothing. If no row has a step above 0, the result is
    // empty.
    Int32 last = 0;
    for (const ElementKindRow& row : kRows)
        if (row.*step > last) last = row.*step;
    // Counts only what was written, so it never exceeds capacity; rows beyond that are dropped
    // without a sign to the caller. Rows with the same step keep their table order.
    Int32 count = 0;
    // Few rows: a pass per step keeps the order plain.
    for (Int32 wanted = 1; wanted <= last; ++wanted)
        for (const ElementKindRow& row : kRows)
            if (row.*step == wanted && count < capacity) rows[count++] = &row;
    return count;
}
