/*
 * Creates, edits and regenerates bridge objects whose path carries terrain heights. On creation
 * the polyline is read into pathPoints3D, the dialog settles the settings, heights are computed on
 * the plan points, and PlaceBridgeObject shifts the points into the object's frame, writes them
 * with the settings and links the result to the terrain. Editing reads settings from the
 * selection, runs the same dialog and writes back the fields marked in changeFlags. Regeneration
 * takes the path stored in the object into the plan, finds new heights and returns it to the
 * object's frame. These steps share pathPoints3D, so its coordinate frame changes as they run.
 */
#include "elements/site/BridgeCls.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/BridgeSettingsDialog.h"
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
#include "terrain/OperatorObjects.h"

// PlaceBridgeObject uses this both to fetch the part's default parameters and as the part of a new
// object, so FindBridgePart has to succeed first.
Int32 gBridgeLibPartIndex = -1;

namespace {

enum : Int32 {
    kParamIdTerrain = 6,
    kParamMeshSkirt = 10,
    kParamPath = 27,
};

bool FindBridgePart()
{
    return FindLibPartOrAskFolder(TQ_String("LV_BRIDGE"), &gBridgeLibPartIndex, true, TQ_String(""),
                                  APILib_ObjectID);
}

}  // namespace

BridgeCls::BridgeCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

BridgeCls::~BridgeCls() = default;

Int32 BridgeCls::RunSettingsDialog(bool)
{
    BridgeDialogData data;
    if (!RunBridgeSettingsDialog(data, &settings)) return data.header.resultFlag != 0 ? 0 : 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

// Moves pathPoints3D into the object's frame on the way, so the path has to be read anew before
// another call. The parameters start from the part's defaults even when an existing record is
// given; the layer and name from the settings are then not applied, while position, story and
// level are set in both cases.
bool BridgeCls::PlaceBridgeObject(const API_Element* existing)
{
    if (pathPoints3D.Count() < 2) return false;
    ElementTag tag;
    tag.Clear();
    tag.terrainRef = GuidToTQString(terrainElement.header.guid);

    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    OperatorObjectDefaults defaults;
    if (!GetObjectDefaultsOfPart(gBridgeLibPartIndex, object, defaults.memo)) return false;
    if (existing != nullptr) {
        object = *existing;
    } else {
        object.header.layer = settings.layer;
        object.object.libPartIndex = gBridgeLibPartIndex;
        object.object.sizeA = object.object.sizeB = 1.0;
        object.object.angle = 0.0;
        if (!SetMemoInfoText(defaults.memo, settings.name)) return false;
    }
    // The path starts at the object's origin.
    const API_Coord origin{pathPoints3D[0].x, pathPoints3D[0].y};
    // With a first point at (10, 5) and a second at (13, 9), the object stands at (10, 5) and the
    // path becomes (0, 0), (3, 4). origin is a copy, so it keeps its value when the first point
    // turns to zero. The heights are not shifted.
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) {
        pathPoints3D[i].x -= origin.x;
        pathPoints3D[i].y -= origin.y;
    }
    object.object.position = origin;
    object.header.story = terrainElement.header.story;
    object.object.level = terrainElement.mesh.level;

    BridgeLP view;
    view.Bind(defaults.memo.params);
    // The parameter says whether there is a terrain, 0, or none, -1; the GUID itself travels in
    // the tag.
    Int32 idTerrain = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    double skirt = skirtLevel;
    // The chain stops at the first transfer that fails, and the view is unbound before the result
    // is looked at, so neither outcome leaves it bound to the memo.
    const bool written =
        TransferBasePerimeter(view, pathPoints3D, 1) &&
        view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
        SetOriginalMeshLevel(view, terrainElement.mesh.level, terrainElement.header.story, 1) &&
        view.AccessDouble(skirt, kParamMeshSkirt, 1) && TransferBridgeSettings(view, settings, 1);
    view.SetUnbound();
    if (!written) return false;
    if (!CreateOwnElement(object, defaults.memo)) return false;
    // User data that came with an existing record is cleared before the new tag is written, not
    // after it.
    if (existing != nullptr && HostClearElementUserData(&object.header) != NoError) return false;
    return tag.Write(TagKind::Bridge, object) && LinkObjectToTerrain(terrainElement, object);
}

Int32 BridgeCls::CreateAlongPolyline(const API_Elem_Head& polylineHead, const API_Element& terrain)
{
    if (!FindBridgePart()) return 0;
    // ReadPolylineSegments takes no argument and works on this object's state, so the head has to
    // be stored before the call.
    inputHead = polylineHead;
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    // The ends of a closed line would meet.
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (gAppData == nullptr) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->bridgeSettings;
    // The dialog comes before the undoable command, so cancelling returns 0 without opening one.
    // Confirmed settings become the stored defaults before anything is placed.
    if (RunSettingsDialog(false) != 0) return 0;
    gAppData->bridgeSettings = settings;
    // Starts as a failure. The callback returns NoError on every path, and the real outcome leaves
    // through this captured variable.
    Int32 result = TQ_ErrObject;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        const TerrainHeights heights = ComputeTerrainHeights(*this);
        if (!heights.ok) return NoError;
        offTerrain = KeepOutlineHeights(pathPoints3D, heights);
        if (PlaceBridgeObject(nullptr)) result = 0;
        return NoError;
    });
    // Points off the terrain do not stop the creation; the user hears of them once the bridge
    // stands.
    if (result == 0) WarnPointsOffTerrain(offTerrain);
    return result;
}

void BridgeCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->bridgeSettings;
    // The dialog works on this object's copy, so cancelling leaves the stored defaults untouched.
    if (RunSettingsDialog(false) == 0) gAppData->bridgeSettings = settings;
}

bool BridgeCls::ReadSelectedSettings(const TQ_List<API_Element>& selected)
{
    return ReadFirstSelectedSettings<BridgeLP>(selected, settings, TransferBridgeSettings);
}

bool BridgeCls::ApplySettingsToSelected(TQ_List<API_Element>& selected)
{
    return WriteFlaggedSettings<BridgeLP>(selected, changeFlags, settings, TransferBridgeSettings,
                                          LayerAndName(changeFlags, settings, true));
}

Int32 BridgeCls::EditSelected(TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return 0;
    // Bridges are read and changed on the floor plan; the 3D window the user
    // worked in comes back afterwards, rebuilt unless nothing could be read.
    bool was3D = false;
    if (!EnterFloorPlanForEdit(was3D)) return 0;
    if (!ReadSelectedSettings(selected)) {
        SwitchTo3DAndRebuild(was3D, false, 0);
        return TQ_ErrObject;
    }
    gSettingsMode = SettingsMode::Edit;
    // Cancelling is no error: the user's window comes back and the caller gets 0.
    if (RunSettingsDialog(true) != 0) {
        SwitchTo3DAndRebuild(was3D, true, 0);
        return 0;
    }
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !ApplySettingsToSelected(selected);
        return NoError;
    });
    SwitchTo3DAndRebuild(was3D, !failed, 0);
    return failed ? TQ_ErrObject : 0;
}

bool RegenerateBridgeObject(BridgeCls& bridge, const API_Element& bridgeObject, Int32* offTerrain)
{
    bridge.pathPoints3D.Clear();
    BridgeLP view;
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    // The order matters: OpenParamsOnElement puts the terrain's GUID into the zeroed record,
    // HostGetElement uses it to load the rest, and FillTerrainData needs the loaded terrain.
    if (!OpenParamsOnElement(view, TagKind::Bridge, bridgeObject, terrain.header.guid, false) ||
        HostGetElement(&terrain) != NoError || !bridge.FillTerrainData(terrain, false))
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Releases the memo on every return below, the early ones included.
    MemoDisposal disposal(memo);
    if (GetElementMemo(&memo, bridgeObject) != NoError) return false;
    view.Bind(memo.params);
    const bool read = TransferBasePerimeter(view, bridge.pathPoints3D, 0);
    view.SetUnbound();
    if (!read || bridge.pathPoints3D.Count() == 0) return false;
    // The heights are found before the link goes, so that a failure leaves
    // the bridge linked.
    TransformPointsToPlacement(bridgeObject, bridge.pathPoints3D);
    const TerrainHeights heights = ComputeTerrainHeights(bridge);
    if (!heights.ok) return false;
    // Kept aside until the end, so a bridge that fails adds nothing to the caller's total.
    const Int32 off = KeepOutlineHeights(bridge.pathPoints3D, heights);
    // The stored path is relative to the object, so the points leave the plan again before they
    // are written.
    TransformPointsFromPlacement(bridgeObject, bridge.pathPoints3D);

    if (!RemoveTerrainLink(bridgeObject, terrain)) return false;
    // The new path goes into the memo it was read from, so parameters not written here return to
    // the object as they were.
    view.Bind(memo.params);
    bool done = TransferBasePerimeter(view, bridge.pathPoints3D, 1) &&
                SetOriginalMeshLevel(view, terrain.mesh.level, bridgeObject.header.story, 1);
    view.SetUnbound();
    if (done) done = ChangeElementParameters(bridgeObject, &memo) == NoError;
    // Linked again in every case: a failure must not leave it cut loose.
    const bool linked = LinkObjectToTerrain(terrain, bridgeObject);
    if (done && linked && offTerrain != nullptr) *offTerrain += off;
    return done && linked;
}
