#include "shell/UpdateAll.h"

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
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
#include "params/AppData.h"
#include "shell/CommandEntries.h"
#include "shell/CommandName.h"
#include "terrain/ElementCollection.h"
#include "shell/Globals.h"
#include "shell/IdConversion.h"
#include "shell/ToolSeam.h"
#include "surface/ColouredAreas.h"
#include "surface/TerrainMesh.h"

namespace {

constexpr Int32 kObjectPartType = 4;

ToolCallInfo ListInfo(TQ_List<API_Element>& list, bool withTerrain = false)
{
    ToolCallInfo info;
    info.listCount = list.Count();
    info.withTerrain = withTerrain;
    info.subject = &list;
    return info;
}

void UpdateTerrains(TQ_List<API_Element>& terrains)
{
    TerrainSettings settings;
    if (gAskBeforeUpdate) {
        UpdateProjectDialogData prompt;
        ToolCallInfo info;
        info.subject = &prompt;
        const bool yes = CallTool("RunUpdateProjectDialog", info, [&prompt] {
                             return RunUpdateProjectDialog(prompt) ? 1 : 0;
                         }) != 0;
        gAskBeforeUpdate = prompt.dontAskAgain == 0;
        if (!yes) return;
    }
    gCommandResult = CallTool("UpdateSelectedTerrains", ListInfo(terrains), [&] {
        // A terrain made without contour lines is not given any.
        return UpdateSelectedTerrains(settings, terrains, [](const API_Element& terrain) {
            if (FindLinkedObject(*gAppData, terrain)) UpdateTerrainContourLines(*gAppData, terrain);
        });
    });
    ShowErrorAlert(gCommandResult);
}

// Regenerates the elements one by one inside one undoable command.
template <class Body>
void RunInOneCommand(Body&& body)
{
    if (!EnsureFloorPlanWindow(true)) {
        gCommandResult = TQ_ErrDatabase;
        return;
    }
    // A command the host refused to run changed nothing.
    if (HostUndoableCommand(ExternalCommandName(), body) != NoError && gCommandResult == 0)
        gCommandResult = TQ_ErrModifyingObjects;
}

template <class Regenerate>
GSErrCode RegenerateEach(const char* toolName, TQ_List<API_Element>& elements,
                         Regenerate&& regenerate)
{
    for (Int32 i = 0; i < elements.Count(); ++i) {
        ToolCallInfo info;
        info.listCount = 1;
        info.subject = &elements[i];
        if (CallTool(toolName, info, [&] { return regenerate(elements[i]) ? 1 : 0; }) == 0)
            gCommandResult = TQ_ErrModifyingObjects;
    }
    return NoError;
}

}  // namespace

GSErrCode UpdateWallsBody(WallCls& wall, TQ_List<API_Element>& walls)
{
    return RegenerateEach("RegenerateWallObject", walls, [&wall](const API_Element& element) {
        return RegenerateWallObject(wall, element);
    });
}

GSErrCode UpdateBridgesBody(BridgeCls& bridge, TQ_List<API_Element>& bridges)
{
    return RegenerateEach("RegenerateBridgeObject", bridges, [&bridge](const API_Element& element) {
        return RegenerateBridgeObject(bridge, element);
    });
}

void UpdateAllElements(AppData& appData)
{
    gCommandResult = 0;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;

    TQ_List<API_Element> allTerrains;
    TQ_List<API_Element> selectedTerrains;
    if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, allTerrains) ||
        !CollectSelectedTaggedElements(TagKind::TerrainMesh, API_MeshID, true, true,
                                       selectedTerrains, true)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    const Int32 n = CountSelectedElements(true, 0, true, true, -1);
    appData.selectedObjectCount = n;
    if (n < 0) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }
    if (n == 0) {
        if (allTerrains.Count() == 0)
            ShowErrorAlert(TQ_ErrNoConditions);
        else
            UpdateTerrains(allTerrains);
        return;
    }
    if (n == 1 && selectedTerrains.Count() > 0) {
        UpdateTerrains(selectedTerrains);
        return;
    }

    Int32 roadIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("LV_ROAD"), &roadIndex, true, TQ_String(""),
                                kObjectPartType))
        return;

    TQ_List<API_Element> walls, bridges, levelMarkers, basins, roads, railways, sections;
    TQ_List<API_Element> plateaus, sidewalks, retainingWalls, buildings, paints;
    const auto collect = [](TagKind kind, TQ_List<API_Element>& list) {
        return CollectSelectedTaggedElements(kind, API_ObjectID, true, true, list, true);
    };
    const auto collectSections = [&] {
        if (!CollectSelectedElements(sections, true, API_ObjectID, true, true, -1)) return false;
        return CallTool("FilterRoadSections", ListInfo(sections),
                        [&] { return FilterRoadSections(sections, roadIndex) ? 1 : 0; }) != 0;
    };
    // Railways are collected as the others, though no case takes them.
    if (!collect(TagKind::Wall, walls) || !collect(TagKind::Bridge, bridges) ||
        !collect(TagKind::Marker, levelMarkers) || !collect(TagKind::Basin, basins) ||
        !collect(TagKind::Road, roads) || !collect(TagKind::Railway, railways) ||
        !collectSections() || !collect(TagKind::Digging, plateaus) ||
        !collect(TagKind::Sidewalk, sidewalks) || !collect(TagKind::Obstacle, retainingWalls) ||
        !collect(TagKind::Building, buildings) || !collect(TagKind::Paint, paints)) {
        ShowErrorAlert(TQ_ErrFindingData);
        return;
    }

    const auto one = [n](const TQ_List<API_Element>& list) { return n == 1 && list.Count() == 1; };
    if (allTerrains.Count() == 1 && levelMarkers.Count() == 1 && n == 2) {
        if (!EnsureFloorPlanWindow(true)) {
            gCommandResult = TQ_ErrDatabase;
        } else {
            MarkerCls marker;
            gCommandResult = CallTool("RegenerateMarkerObjects", ListInfo(levelMarkers, true), [&] {
                return RegenerateMarkerObjects(marker, allTerrains[0], levelMarkers[0]);
            });
        }
    } else if (walls.Count() == n) {
        WallCls wall;
        RunInOneCommand([&] { return UpdateWallsBody(wall, walls); });
    } else if (bridges.Count() == n) {
        BridgeCls bridge;
        RunInOneCommand([&] { return UpdateBridgesBody(bridge, bridges); });
    } else if (one(basins)) {
        Basin::BasinCls basin;
        gCommandResult = CallTool("RegenerateBasinObject", ListInfo(basins),
                                  [&] { return RegenerateBasinObject(basin, basins[0]); });
    } else if (one(roads)) {
        RoadCls road;
        road.libPartIndex = roadIndex;
        gCommandResult = CallTool("RoadCls::RegenerateObject", ListInfo(roads),
                                  [&] { return road.RegenerateObject(roads[0]); });
    } else if (one(sections)) {
        SectionCls section;
        section.libPartIndex = roadIndex;
        gCommandResult = CallTool("SectionCls::SyncWithRoad", ListInfo(sections),
                                  [&] { return section.SyncWithRoad(sections[0]); });
    } else if (one(plateaus)) {
        DiggingCls digging;
        gCommandResult = CallTool("RegenerateDiggingObject", ListInfo(plateaus),
                                  [&] { return RegenerateDiggingObject(digging, plateaus[0]); });
    } else if (one(sidewalks)) {
        SideWalkCls sidewalk;
        gCommandResult = CallTool("SideWalkCls::RegenerateObject", ListInfo(sidewalks),
                                  [&] { return sidewalk.RegenerateObject(sidewalks[0]); });
    } else if (one(retainingWalls)) {
        ObstacleCls obstacle;
        gCommandResult = CallTool("RegenerateObstacleObject", ListInfo(retainingWalls), [&] {
            return RegenerateObstacleObject(obstacle, retainingWalls[0]);
        });
    } else if (one(buildings)) {
        BuildingCls building;
        gCommandResult = CallTool("RegenerateBuildingObject", ListInfo(buildings),
                                  [&] { return RegenerateBuildingObject(building, buildings[0]); });
    } else if (one(paints)) {
        PaintCls paint;
        gCommandResult = CallTool("EditSelectedPaint", ListInfo(paints),
                                  [&] { return EditSelectedPaint(paint, paints[0]); });
    } else {
        gCommandResult = TQ_ErrNoConditions;
    }
    ShowErrorAlert(gCommandResult);
}
