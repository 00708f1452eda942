/*
 * Works out from the selection which single update applies and runs it. UpdateAllElements settles
 * the terrain-only cases through UpdateTerrains; otherwise it gathers the selection by kind from
 * the element kind table and lets the first row whose updateWay fits do the work. The wall and
 * bridge bodies regenerate element by element and suit RunUpdateInOneCommand. Failures travel in
 * gCommandResult, which is reset at the start.
 */
#include "shell/UpdateAll.h"

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "elements/site/BridgeCls.h"
#include "elements/site/WallCls.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "shell/CommandEntries.h"
#include "shell/ElementKinds.h"
#include "shell/Globals.h"
#include "shell/IdConversion.h"
#include "shell/ToolSeam.h"
#include "surface/TerrainMesh.h"
#include "terrain/ElementCollection.h"

namespace {

constexpr Int32 kObjectPartType = 4;

// The subject points at the caller's list, so the info must not outlive it.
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
        // Stored before the answer is looked at, so ticking the box counts on a No as well.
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

// The tool's bool becomes 1 or 0 because CallTool answers an Int32; 0 means failure, also when an
// observer returns it.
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

// A code already in gCommandResult is kept in favour of the general one, so the caller has to
// reset it to 0 before this call for a refusal by the host to show.
void RunUpdateInOneCommand(GSErrCode (*body)(void* context), void* context)
{
    if (!EnsureFloorPlanWindow(true)) {
        gCommandResult = TQ_ErrDatabase;
        return;
    }
    // A command the host refused to run changed nothing.
    if (HostUndoableCommand(ExternalCommandName(), [&] { return body(context); }) != NoError &&
        gCommandResult == 0)
        gCommandResult = TQ_ErrModifyingObjects;
}

GSErrCode UpdateWallsBody(WallCls& wall, TQ_List<API_Element>& walls)
{
    return RegenerateEach("RegenerateWallObject", walls, [&wall](const API_Element& element) {
        return RegenerateWallObject(wall, element);
    });
}

GSErrCode UpdateBridgesBody(BridgeCls& bridge, TQ_List<API_Element>& bridges, Int32* offTerrain)
{
    // Zeroed once before the loop, so an empty list answers 0 and the bridges share one counter.
    if (offTerrain != nullptr) *offTerrain = 0;
    return RegenerateEach("RegenerateBridgeObject", bridges, [&](const API_Element& element) {
        return RegenerateBridgeObject(bridge, element, offTerrain);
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
    // Negative means the count failed, 0 that nothing is selected.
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

    // Looked up before gathering because the rows' collectSelected and update both take the index.
    // Without the part the command ends here.
    Int32 roadIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("LV_ROAD"), &roadIndex, true, TQ_String(""),
                                kObjectPartType))
        return;

    // The selected elements of each kind Update All knows, gathered in its
    // order before one of them is chosen.
    const ElementKindRow* rows[kMostElementKindRows];
    const Int32 rowCount =
        ElementKindRowsInSteps(&ElementKindRow::updateStep, rows, kMostElementKindRows);
    TQ_List<API_Element> selected[kMostElementKindRows];
    // A row with its own collector uses it; the others are found by tag kind and host type.
    for (Int32 i = 0; i < rowCount; ++i) {
        const bool collected = rows[i]->collectSelected != nullptr
                                   ? rows[i]->collectSelected(selected[i], roadIndex)
                                   : CollectSelectedTaggedElements(rows[i]->kind, rows[i]->hostType,
                                                                   true, true, selected[i], true);
        if (!collected) {
            ShowErrorAlert(TQ_ErrFindingData);
            return;
        }
    }

    // Each wants the whole selection to be of one kind: three walls give count 3 and n 3, while
    // two walls and a bridge give 2 and 1 against 3, so no row fits. WithTheTerrain wants a
    // project with one terrain and two selected elements, one of them of the row's kind.
    const auto chosen = [&](Int32 i, bool withTheTerrain) {
        const Int32 count = selected[i].Count();
        switch (rows[i]->updateWay) {
            case UpdateWay::WithTheTerrain:
                return withTheTerrain && allTerrains.Count() == 1 && count == 1 && n == 2;
            case UpdateWay::Each:
                return !withTheTerrain && count == n;
            case UpdateWay::One:
                return !withTheTerrain && n == 1 && count == 1;
            case UpdateWay::None:
                break;
        }
        return false;
    };
    // The terrain pairing is tried on every row before the other ways, and done stops at the first
    // match, so row order decides between rows that both fit.
    bool done = false;
    for (const bool withTheTerrain : {true, false}) {
        for (Int32 i = 0; i < rowCount && !done; ++i) {
            if (!chosen(i, withTheTerrain)) continue;
            rows[i]->update(selected[i], allTerrains, roadIndex);
            done = true;
        }
    }
    if (!done) gCommandResult = TQ_ErrNoConditions;
    ShowErrorAlert(gCommandResult);
}
