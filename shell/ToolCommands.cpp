/*
 * Runs the polyline, hatch, tree, XYZ and settings commands of the palettes and attaches observers
 * to tagged elements. The tree and XYZ commands collect their elements first, then do their
 * writing inside one undoable host command and report through gCommandResult. The XYZ command
 * flips gXyzSwitch and stores its run in gXyzSwitchRuns. When the host undoes or redoes,
 * NoteRestoredElement gathers the restored elements and FollowXyzSwitch then compares them with
 * the stored runs, so that the switch follows the objects. StartXyzSwitchRuns must come before
 * this tracking; until then the command works but undo does not move the switch.
 */
#include "shell/ToolCommands.h"

#include <cstring>
#include <initializer_list>

#include "APIOperations.h"
#include "dialogs/tools/SmallToolDialogs.h"
#include "elements/site/Trees.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/ModuleGlobal.h"
#include "params/AppData.h"
#include "params/BaseLP.h"
#include "params/PlacedObjectParams.h"
#include "shell/ElementKinds.h"
#include "shell/Globals.h"
#include "shell/SubPalettes.h"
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

// The objects of all runs lie in one list, cut up by firstObject. With firstObject 0, 3 and five
// objects, run 0 owns objects 0 to 2 and run 1 owns 3 and 4. states and firstObject must keep the
// same length, and done lies between 0 and that length.
struct XyzSwitchRuns {
    TQ_List<bool> states;        // each run's new state, oldest first
    TQ_List<Int32> firstObject;  // where each run's objects start in objects
    TQ_List<API_Guid> objects;
    Int32 done = 0;              // the runs not taken back; the rest can be redone
    TQ_List<API_Guid> restored;  // of the batch under way
};

ModuleGlobal<XyzSwitchRuns> gXyzSwitchRuns;

// The body of the switch's command. A failed write answers an error, so
// that the host takes back the writes made before it. changed receives the
// objects whose value the run changed.
GSErrCode WriteChangeLevel(TQ_List<ElemData>& objects, bool newSwitch, TQ_List<API_Guid>& changed)
{
    BaseIDLP view;
    const Int16 written = newSwitch ? 0 : 1;
    for (Int32 i = 0; i < objects.Count(); ++i) {
        // Starts equal to the value to be written, so an object counts as changed only if the call
        // reports a different former value. Turning the switch on writes 0: an object that had 1
        // is recorded, one that had 0 is not.
        Int16 previous = written;
        if (!SetChangeLevelFlag(view, objects[i].element, newSwitch, &previous))
            return APIERR_GENERAL;
        if (previous != written) changed.Insert(objects[i].element.header.guid, -1);
    }
    return NoError;
}

// A new run drops the runs taken back, as the host drops its redo steps.
void KeepXyzSwitchRun(bool state, const TQ_List<API_Guid>& changed)
{
    if (!gXyzSwitchRuns.IsBuilt()) return;
    XyzSwitchRuns& runs = *gXyzSwitchRuns;
    // With firstObject 0, 3, 5 and done = 1, the objects are cut to 3 and the other lists to 1,
    // and the new run starts at object 3. The objects go first, because their new length is read
    // from firstObject before that list is cut.
    if (runs.done < runs.states.Count()) {
        runs.objects.Resize(runs.firstObject[runs.done], true);
        runs.states.Resize(runs.done, true);
        runs.firstObject.Resize(runs.done, true);
    }
    runs.states.Insert(state, -1);
    runs.firstObject.Insert(runs.objects.Count(), -1);
    for (Int32 i = 0; i < changed.Count(); ++i) runs.objects.Insert(changed[i], -1);
    runs.done = runs.states.Count();
}

// Whether a restored element of the run reads its written value (redo) or
// no longer does (undo).
bool RunFollowed(const XyzSwitchRuns& runs, Int32 run, bool undo)
{
    // The value tells an undo of the switch from an undo of something else on the same object. Say
    // the run wrote 0: after its own undo the object reads 1 and the run is followed, but after
    // the undo of a later move it still reads 0 and is not.
    const Int16 written = runs.states[run] ? 0 : 1;
    const Int32 end =
        run + 1 < runs.firstObject.Count() ? runs.firstObject[run + 1] : runs.objects.Count();
    // One object that fits is enough. Restored elements that are foreign to the run, cannot be
    // read or do not fit are passed over.
    BaseIDLP view;
    for (Int32 i = 0; i < runs.restored.Count(); ++i)
        for (Int32 k = runs.firstObject[run]; k < end; ++k) {
            if (runs.objects[k] != runs.restored[i]) continue;
            API_Element element;
            std::memset(&element, 0, sizeof element);
            element.header.guid = runs.restored[i];
            Int16 value = written;
            if (HostGetElement(&element) == NoError && ReadChangeLevel(view, element, value) &&
                (value == written) != undo)
                return true;
            break;
        }
    return false;
}

}  // namespace

// Changes one field of the polyline defaults: the mask is zero but for the bytes of
// constructionMethod, so the user's other defaults stay. This is done before the tool is chosen,
// so that it starts with the new method.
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

// Works on the selection: with selected VT_TREE objects it regenerates those, without any it
// places new trees. The library part is needed first, since its index filters the selection; if it
// is not found, the command ends without an alert here.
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
        // The first terrain mesh found is used. Without one the pointer is null and PlaceTrees is
        // still called, with withTerrain false.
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

// The result starts as TQ_ErrObject and becomes 0 only once the objects are written, so a step
// that fails without setting a code of its own is reported as that error.
void RunXyzCommand(AppData& appData)
{
    gCommandResult = TQ_ErrObject;
    appData.selectedObjectCount = 0;
    appData.gEditedElementCount = 0;
    const bool began3D = IsCurrentWindow3D();

    // Buildings are kept apart because the linked operator objects and the opened layers concern
    // only the sidewalks, diggings, roads and railways. They join work after both steps, just
    // before the writing.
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
    // Extends work itself, so the objects added here have their layers opened and their value
    // written with the rest.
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

    // The switch changes only after the write succeeded. On failure it keeps its state, which
    // matches the objects the host has taken back, and no run is stored; the layers are restored
    // either way.
    const bool newSwitch = !gXyzSwitch;
    TQ_List<API_Guid> changed;
    if (HostUndoableCommand(ExternalCommandName(), [&] {
            return WriteChangeLevel(work, newSwitch, changed);
        }) == NoError) {
        gXyzSwitch = newSwitch;
        gCommandResult = 0;
        KeepXyzSwitchRun(newSwitch, changed);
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

void StartXyzSwitchRuns()
{
    gXyzSwitchRuns.Build();
}

// Drops the stored runs; afterwards the tracking functions return without doing anything.
void StopXyzSwitchRuns()
{
    gXyzSwitchRuns.Destroy();
}

void NoteRestoredElement(const API_Elem_Head& head)
{
    // Without a run there is nothing to follow: an undone import's points
    // are not kept.
    if (gXyzSwitchRuns.IsBuilt() && gXyzSwitchRuns->states.Count() > 0)
        gXyzSwitchRuns->restored.Insert(head.guid, -1);
}

// Ends a batch of restored elements and moves by at most one run. With two runs and done = 2, an
// undo checks run 1, sets done to 1 and the switch to the opposite of that run's state; a redo
// then checks run 1 again and brings both back. At done = 0 an undo gives run -1 and is ignored.
void FollowXyzSwitch(Int32 code)
{
    if (!gXyzSwitchRuns.IsBuilt()) return;
    XyzSwitchRuns& runs = *gXyzSwitchRuns;
    const bool undo = code == APINotifyElement_Undo;
    const Int32 run = undo ? runs.done - 1 : runs.done;
    if ((undo || code == APINotifyElement_Redo) && run >= 0 && run < runs.states.Count() &&
        RunFollowed(runs, run, undo)) {
        runs.done += undo ? -1 : 1;
        gXyzSwitch = undo ? !runs.states[run] : runs.states[run];
        RedrawSwitchButtons();
    }
    // Cleared whether or not a run was followed, or elements of this batch would be taken for
    // restored ones in the next.
    runs.restored.Clear();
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

// An element qualifies by the first observed kind row of its host type whose tag parses from its
// user data. The search stops there, so an element that fits several rows still gets one attach
// call in the scan.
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
