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
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "shell/UpdateAll.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementCollection.h"

namespace {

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
    WallCls wall;
    RunUpdateInOneCommand([&] { return UpdateWallsBody(wall, walls); });
}

void UpdateBridges(TQ_List<API_Element>& bridges, TQ_List<API_Element>&, Int32)
{
    BridgeCls bridge;
    RunUpdateInOneCommand([&] { return UpdateBridgesBody(bridge, bridges); });
}

void UpdateMarker(TQ_List<API_Element>& markers, TQ_List<API_Element>& terrains, Int32)
{
    if (!EnsureFloorPlanWindow(true)) {
        gCommandResult = TQ_ErrDatabase;
        return;
    }
    MarkerCls marker;
    gCommandResult = CallTool("RegenerateMarkerObjects", ListInfo(markers, true), [&] {
        return RegenerateMarkerObjects(marker, terrains[0], markers[0]);
    });
}

void UpdateBasin(TQ_List<API_Element>& basins, TQ_List<API_Element>&, Int32)
{
    Basin::BasinCls basin;
    gCommandResult = CallTool("RegenerateBasinObject", ListInfo(basins),
                              [&] { return RegenerateBasinObject(basin, basins[0]); });
}

void UpdateRoad(TQ_List<API_Element>& roads, TQ_List<API_Element>&, Int32 roadIndex)
{
    RoadCls road;
    road.libPartIndex = roadIndex;
    gCommandResult = CallTool("RoadCls::RegenerateObject", ListInfo(roads),
                              [&] { return road.RegenerateObject(roads[0]); });
}

bool CollectSelectedSections(TQ_List<API_Element>& sections, Int32 roadIndex)
{
    if (!CollectSelectedElements(sections, true, API_ObjectID, true, true, -1)) return false;
    return CallTool("FilterRoadSections", ListInfo(sections),
                    [&] { return FilterRoadSections(sections, roadIndex) ? 1 : 0; }) != 0;
}

void UpdateSection(TQ_List<API_Element>& sections, TQ_List<API_Element>&, Int32 roadIndex)
{
    SectionCls section;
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
    gCommandResult = CallTool("EditSelectedPaint", ListInfo(paints),
                              [&] { return EditSelectedPaint(paint, paints[0]); });
}

constexpr UInt32 kTerrainResult = IdTerrain | IdResult | IdFill | IdCut;
constexpr Int32 kObject = API_ObjectID;
using W = UpdateWay;

// clang-format off
constexpr ElementKindRow kRows[] = {
//   kind                   host     library part          identifiers
//       update: step way                 collect                  regenerate      event: step hook
    {TagKind::Basin,        kObject, "LV_BASIN",           IdTerrain,
         4,  W::One,            nullptr,                 UpdateBasin,    2, RefreshBasinsOnEvent},
    {TagKind::Building,     kObject, "LV_BUILDING",        IdTerrain,
         11, W::One,            nullptr,                 UpdateBuilding, 1, RefreshBuildingsOnEvent},
    {TagKind::ContourLine,  kObject, "LV_CONTOURLINES",    IdTerrain,
         0,  W::None,           nullptr,                 nullptr,        0, nullptr},
    {TagKind::Digging,      kObject, "LV_PLATEAU",         kTerrainResult,
         8,  W::One,            nullptr,                 UpdateDigging,  0, nullptr},
    {TagKind::Digging,      kObject, "LV_SLOPED_PLATEAU",  kTerrainResult,
         0,  W::None,           nullptr,                 nullptr,        0, nullptr},
    {TagKind::Obstacle,     kObject, "LV_RETAINING_WALL",  IdTerrain,
         10, W::One,            nullptr,                 UpdateObstacle, 5, RefreshObstaclesOnEvent},
    {TagKind::Paint,        kObject, "LV_PAINTER",         IdTerrain,
         12, W::One,            nullptr,                 UpdatePaint,    3, PaintNotifyHandler},
    {TagKind::Road,         kObject, "LV_ROAD",            kTerrainResult | IdOriginal,
         5,  W::One,            nullptr,                 UpdateRoad,     0, nullptr},
    {TagKind::Sidewalk,     kObject, "LV_SIDEWALK",        kTerrainResult,
         9,  W::One,            nullptr,                 UpdateSideWalk, 0, nullptr},
    {TagKind::Wall,         kObject, "LV_WALL",            IdTerrain,
         1,  W::Each,           nullptr,                 UpdateWalls,    4, RefreshWallsOnEvent},
    {TagKind::Marker,       kObject, "LV_LEVEL_MARKER",    0,
         3,  W::WithTheTerrain, nullptr,                 UpdateMarker,   0, nullptr},
    {TagKind::MarkerPoint,  kObject, "LV_POINT_MARKER",    0,
         0,  W::None,           nullptr,                 nullptr,        0, nullptr},
    {TagKind::SlopeRange,   kObject, "LV_SLOPE_RANGE",     0,
         0,  W::None,           nullptr,                 nullptr,        0, nullptr},
    {TagKind::Bridge,       kObject, "LV_BRIDGE",          IdTerrain,
         2,  W::Each,           nullptr,                 UpdateBridges,  6, RefreshBridgesOnEvent},
    // Railways are collected as the others, though no case takes them.
    {TagKind::Railway,      kObject, nullptr,              0,
         6,  W::None,           nullptr,                 nullptr,        0, nullptr},
    // Road sections are objects of the road's part, told apart by their
    // parameters, not their tags.
    {TagKind::RoadSection,  kObject, nullptr,              IdOriginal,
         7,  W::One,            CollectSelectedSections, UpdateSection,  0, nullptr},
};
// clang-format on
constexpr Int32 kRowCount = Int32(sizeof kRows / sizeof kRows[0]);
static_assert(kRowCount <= kMostElementKindRows);

}  // namespace

const ElementKindRow* ElementKindRows()
{
    return kRows;
}

Int32 ElementKindRowCount()
{
    return kRowCount;
}

const ElementKindRow* FindElementKindRow(TagKind kind)
{
    for (const ElementKindRow& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

Int32 ElementKindRowsInSteps(Int32 ElementKindRow::*step, const ElementKindRow** rows,
                             Int32 capacity)
{
    Int32 last = 0;
    for (const ElementKindRow& row : kRows)
        if (row.*step > last) last = row.*step;
    Int32 count = 0;
    // Few rows: a pass per step keeps the order plain.
    for (Int32 wanted = 1; wanted <= last; ++wanted)
        for (const ElementKindRow& row : kRows)
            if (row.*step == wanted && count < capacity) rows[count++] = &row;
    return count;
}
