#include "shell/ToolCommands.h"

#include <cstring>
#include <initializer_list>

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "elements/site/Trees.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/PlacedObjectParams.h"
#include "foundation/Localization.h"
#include "shell/ElementKinds.h"
#include "shell/Globals.h"
#include "shell/ToolSeam.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorObjects.h"

namespace {

constexpr Int32 kObjectPartType = 4;

void ChooseTool(Int32 type)
{
    API_ToolBoxItem item;
    std::memset(&item, 0, sizeof item);
    item.typeID = type;
    HostEnvironment(APIEnv_SetToolBoxMode, &item);
}

void AppendAll(TQ_List<ElemData>& to, const TQ_List<ElemData>& from)
{
    for (Int32 i = 0; i < from.Count(); ++i) to.Insert(from[i], -1);
}

// The body of the switch's command. A failed write answers an error, so
// that the host takes back the writes made before it.
GSErrCode WriteChangeLevel(TQ_List<ElemData>& objects, bool newSwitch)
{
    BaseIDLP view;
    for (Int32 i = 0; i < objects.Count(); ++i)
        if (!SetChangeLevelFlag(view, objects[i].element, newSwitch)) return APIERR_GENERAL;
    return NoError;
}

}  // namespace

void SelectPolylineTool(AppData&)
{
    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.type = API_PolyLineID;
    HostGetElementDefaults(&defaults, nullptr);
    defaults.polyLine.constructionMethod = 1;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.polyLine.constructionMethod, 0xFF, sizeof mask.polyLine.constructionMethod);
    HostChangeElementDefaults(&defaults, nullptr, &mask);
    ChooseTool(API_PolyLineID);
}

void SelectHatchTool(AppData&)
{
    ChooseTool(API_HatchID);
}

void RunTreeCommand(AppData& appData)
{
    gCommandResult = 0;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;
    if (!EnsureFloorPlanWindow(true)) {
        gCommandResult = TQ_ErrDatabase;
        ShowErrorAlert(gCommandResult);
        return;
    }
    Int32 treeIndex = -1;
    if (!FindLibPartOrAskFolder(TQ_String("VT_TREE"), &treeIndex, false, TQ_String(""),
                                kObjectPartType))
        return;

    TQ_List<API_Element> trees;
    if (!CollectSelectedElements(trees, true, API_ObjectID, true, true, treeIndex)) {
        gCommandResult = TQ_ErrFindingData;
        ShowErrorAlert(gCommandResult);
        return;
    }
    if (trees.Count() == 0) {
        TQ_List<API_Element> terrains;
        if (!CollectTaggedElements(TagKind::TerrainMesh, API_MeshID, true, terrains)) {
            gCommandResult = TQ_ErrFindingData;
            ShowErrorAlert(gCommandResult);
            return;
        }
        const API_Element* terrain = terrains.Count() > 0 ? &terrains[0] : nullptr;
        ToolCallInfo info;
        info.withTerrain = terrain != nullptr;
        // The tree tool reports its own failures.
        HostUndoableCommand(ExternalCommandName(), [&] {
            CallTool("PlaceTrees", info, [terrain] {
                PlaceTrees(terrain);
                return 0;
            });
            return NoError;
        });
        return;
    }
    appData.gEditedElementCount = trees.Count();
    ToolCallInfo info;
    info.listCount = trees.Count();
    info.editCount = appData.gEditedElementCount;
    info.subject = &trees;
    HostUndoableCommand(ExternalCommandName(), [&] {
        CallTool("RegenerateTrees", info, [&trees] {
            RegenerateTrees(trees);
            return 0;
        });
        return NoError;
    });
}

void RunXyzCommand(AppData& appData)
{
    gCommandResult = TQ_ErrObject;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;
    const bool began3D = IsCurrentWindow3D();

    TQ_List<ElemData> buildings, work, diggings, roads, railways;
    if (!CollectTaggedElementData(TagKind::Building, API_ObjectID, true, buildings) ||
        !CollectTaggedElementData(TagKind::Sidewalk, API_ObjectID, true, work) ||
        !CollectTaggedElementData(TagKind::Digging, API_ObjectID, true, diggings) ||
        !CollectTaggedElementData(TagKind::Road, API_ObjectID, true, roads) ||
        !CollectTaggedElementData(TagKind::Railway, API_ObjectID, true, railways)) {
        gCommandResult = TQ_ErrFindingData;
        ShowErrorAlert(gCommandResult);
        return;
    }
    AppendAll(work, diggings);
    AppendAll(work, roads);
    AppendAll(work, railways);
    if (buildings.Count() == 0 && work.Count() == 0) return;

    if (began3D) {
        API_DatabaseInfo database;
        std::memset(&database, 0, sizeof database);
        database.typeID = APIWind_FloorPlan;
        if (HostDatabase(APIDb_ChangeDatabase, &database) != NoError) {
            ShowErrorAlert(gCommandResult);
            return;
        }
    }
    ToolCallInfo linkInfo;
    linkInfo.listCount = work.Count();
    linkInfo.subject = &work;
    if (CallTool("AddLinkedOperatorObjects", linkInfo,
                 [&work] { return AddLinkedOperatorObjects(work) ? 1 : 0; }) == 0) {
        ShowErrorAlert(gCommandResult);
        return;
    }

    TQ_List<LayerState> layerStates;
    if (work.Count() > 0) {
        ToolCallInfo info;
        info.listCount = work.Count();
        info.subject = &layerStates;
        CallTool("SaveAndOpenLayers", info, [&] {
            SaveAndOpenLayers(*gOperatorLayerNames, work, layerStates, true);
            return 0;
        });
    }
    AppendAll(work, buildings);

    const bool newSwitch = !gXyzSwitch;
    if (HostUndoableCommand(ExternalCommandName(),
                            [&] { return WriteChangeLevel(work, newSwitch); }) == NoError) {
        gXyzSwitch = newSwitch;
        gCommandResult = 0;
    }

    // With only buildings no layer was opened: the state list is empty.
    if (work.Count() > 0) {
        ToolCallInfo info;
        info.listCount = layerStates.Count();
        info.subject = &layerStates;
        CallTool("RestoreLayerStates", info, [&] {
            RestoreLayerStates(*gOperatorLayerNames, layerStates);
            return 0;
        });
    }
    SwitchTo3DAndRebuild(began3D, true, 0);
    ShowErrorAlert(gCommandResult);
}

void RunSettingsCommand(AppData&)
{
    if (!EnsureFloorPlanWindow(true)) {
        ShowErrorAlert(TQ_ErrDatabase);
        return;
    }
    DialogDataHeader data;
    ToolCallInfo info;
    info.subject = &data;
    CallTool("RunCaptureSettingsDialog", info,
             [&data] { return RunCaptureSettingsDialog(data) ? 1 : 0; });
}

void ScanTaggedElements()
{
    // The host types in the order they are scanned.
    for (const Int32 type : {API_HotspotID, API_LineID, API_MeshID, API_ObjectID})
        ForEachElementByUserData(
            type,
            [type](const API_Element&, const API_ElementUserData& data) {
                ElementTag tag;
                for (Int32 i = 0; i < ElementKindRowCount(); ++i) {
                    const ElementKindRow& row = ElementKindRows()[i];
                    if (row.observed && row.hostType == type && tag.Parse(row.kind, data))
                        return true;
                }
                return false;
            },
            [](const API_Element& element) { HostAttachElementObserver(element.header.guid, 0); });
}
