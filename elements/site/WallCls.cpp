/*
 * Places wall objects along an open polyline on a terrain, edits the settings of placed ones, and
 * refreshes or cuts their tie to the terrain. Creation reads the terrain and the polyline, runs
 * the dialog, gives the path its heights, then places, tags and links the object. The path is
 * stored relative to the object's position, so a regeneration carries it to the plan, takes new
 * heights there and writes back only z. The dialog works on the wall's own settings and change
 * flags; the defaults live in gAppData and are replaced only after a confirmed dialog.
 */
#include "elements/site/WallCls.h"

#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/WallSettingsDialog.h"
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

// Negative until the library part has been found; PlaceWallObject refuses to run before that.
Int32 gWallLibPartIndex = -1;

namespace {

enum : Int32 {
    kParamIdTerrain = 6,
};

enum : Int32 {
    kEventNew = 1,
    kEventCopied = 2,
};

// The wall's path takes the terrain's heights as the terrain is now; its
// stored x and y stay exactly as they were.
bool RegenerateLinked(WallCls& wall, const API_Element& object, const API_Element& terrain)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const MemoDisposal disposal(memo);
    if (GetElementMemo(&memo, object) != NoError) return false;
    WallLP view;
    view.Bind(memo.params);
    TQ_List<TQ_Coord3DLong> path;
    // An alias of the wall's own path, because SetPathHeightsKeepingOutline works on the wall;
    // path itself stays in the object's frame.
    TQ_List<TQ_Coord3DLong>& inPlan = wall.pathPoints3D;
    bool done = TransferBasePerimeter(view, path, 0) && path.Count() > 0 &&
                inPlan.Resize(path.Count(), false);
    if (done) {
        for (Int32 i = 0; i < path.Count(); ++i) inPlan[i] = path[i];
        TransformPointsToPlacement(object, inPlan);
        Int32 offTerrain = 0;
        done = SetPathHeightsKeepingOutline(wall, offTerrain);
    }
    if (done) {
        // Index i means the same point in both lists, so the height alone is carried over. Turning
        // x and y back from the plan would add rounding at each regeneration.
        for (Int32 i = 0; i < path.Count(); ++i) path[i].z = inPlan[i].z;
        done = TransferBasePerimeter(view, path, 1) &&
               SetOriginalMeshLevel(view, terrain.mesh.level, object.header.story, 1);
    }
    view.SetUnbound();
    return done && ChangeElementParameters(object, &memo) == NoError;
}

// A wall the user copied, or one that turned up without the add-on making
// it, stands on its own: no terrain in its parameters and tag, no link.
bool DetachCopiedWalls(const TQ_List<API_Elem_Head>& heads)
{
    if (heads.Count() == 0) return true;
    FloorPlanDatabaseScope floorPlan;
    if (floorPlan.Failed()) return false;
    for (Int32 i = 0; i < heads.Count(); ++i) {
        if (!HostFilterElement(heads[i].guid, 1, 0, APINULLGuid)) continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (HostGetElement(&element) != NoError) continue;
        ElementTag tag;
        // Objects whose wall tag cannot be read are passed over, while a failed write below ends
        // the whole batch.
        if (!tag.Read(TagKind::Wall, element)) continue;
        HostAttachElementObserver(element.header.guid, 0);
        WallLP view;
        if (!WriteTerrainIdParam(view, TagKind::Wall, element) || !RemoveElementSolidLinks(element))
            return false;
    }
    return true;
}

}  // namespace

WallCls::WallCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

WallCls::~WallCls() = default;

Int32 WallCls::ShowSettingsDialog()
{
    WallDialogData data;
    if (!RunWallSettingsDialog(data, &settings)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

// Needs at least two points with their heights already set. It moves pathPoints3D into the
// object's frame, so a filled path serves for one call only.
bool WallCls::PlaceWallObject()
{
    if (gWallLibPartIndex < 0 || pathPoints3D.Count() < 2) return false;
    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const MemoDisposal disposal(memo);
    if (!GetObjectDefaultsOfPart(gWallLibPartIndex, object, memo)) return false;

    // The first point becomes the object's position: a path (10, 5), (13, 5) is stored as (0, 0),
    // (3, 0) at position (10, 5). Angle 0 and no mirroring below keep this a plain shift.
    const API_Coord origin{pathPoints3D[0].x, pathPoints3D[0].y};
    object.header.layer = settings.layer;
    object.header.story = terrainElement.header.story;
    object.object.libPartIndex = gWallLibPartIndex;
    object.object.position = origin;
    object.object.level = terrainElement.mesh.level;
    object.object.angle = 0.0;
    object.object.mirrored = false;
    object.object.sizeA = object.object.sizeB = 1.0;
    if (!SetMemoInfoText(memo, settings.name)) return false;
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) {
        pathPoints3D[i].x -= origin.x;
        pathPoints3D[i].y -= origin.y;
    }

    WallLP view;
    view.Bind(memo.params);
    // The parameter tells only whether there is a terrain, -1 for none and 0 for one; which
    // terrain it is goes into the tag as a guid.
    Int32 idTerrain = terrainElement.header.guid == APINULLGuid ? -1 : 0;
    const bool written =
        TransferBasePerimeter(view, pathPoints3D, 1) &&
        view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
        SetOriginalMeshLevel(view, terrainElement.mesh.level, terrainElement.header.story, 1) &&
        TransferWallSettings(view, settings, 1);
    view.SetUnbound();
    if (!written) return false;

    if (!CreateOwnElement(object, memo)) return false;
    ElementTag tag;
    tag.Clear();
    tag.terrainRef = GuidToTQString(terrainElement.header.guid);
    const bool linked =
        tag.Write(TagKind::Wall, object) && LinkObjectToTerrain(terrainElement, object);
    // The object already exists at this point, so a wall that could not be tagged or linked is
    // deleted again.
    if (!linked) DeletePlacedObject(object);
    return linked;
}

// A library part that is not found and a cancelled dialog return 0 just as success does; other
// failures return an error code.
Int32 WallCls::CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain)
{
    if (!FindLibPartOrAskFolder(TQ_String("LV_WALL"), &gWallLibPartIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return 0;
    inputHead = polyline.header;
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (gAppData == nullptr) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->wallSettings;
    if (ShowSettingsDialog() != 0) return 0;
    // Stored before placing, so the confirmed settings are the next defaults even when the
    // placement fails.
    gAppData->wallSettings = settings;
    bool placed = false;
    Int32 offTerrain = 0;
    // The command reports NoError in any case and the outcome comes out through placed. The
    // heights must come first, because they are looked up in plan coordinates and placing makes
    // the path relative.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        placed = SetPathHeightsKeepingOutline(*this, offTerrain) && PlaceWallObject();
        return NoError;
    });
    if (!placed) return TQ_ErrObject;
    WarnPointsOffTerrain(offTerrain);
    return 0;
}

void WallCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->wallSettings;
    if (ShowSettingsDialog() == 0) gAppData->wallSettings = settings;
}

bool WallCls::ReadSelectedSettings(const TQ_List<API_Element>& selected)
{
    return ReadFirstSelectedSettings<WallLP>(selected, settings, TransferWallSettings);
}

bool WallCls::ApplySettingsToSelected(TQ_List<API_Element>& selected)
{
    // The wall keeps the selection while it is rewritten.
    return WriteFlaggedSettings<WallLP>(selected, changeFlags, settings, TransferWallSettings,
                                        LayerAndName(changeFlags, settings, false));
}

Int32 WallCls::EditSelected(TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return 0;
    // Asked before the switch to the floor plan, as the answer afterwards would no longer tell
    // where the user was.
    const bool was3D = IsCurrentWindow3D();
    if (!EnsureFloorPlanWindow(true)) return 0;
    if (!ReadSelectedSettings(selected)) return TQ_ErrObject;
    gSettingsMode = SettingsMode::Edit;
    if (ShowSettingsDialog() != 0) {
        SwitchTo3DAndRebuild(was3D, true, 0);
        return 0;
    }
    bool applied = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        applied = ApplySettingsToSelected(selected);
        return NoError;
    });
    if (!applied) return TQ_ErrObject;
    SwitchTo3DAndRebuild(was3D, true, 0);
    return 0;
}

bool RegenerateWallObject(WallCls& wall, const API_Element& wallObject)
{
    // Points from an earlier use are dropped; RegenerateLinked refills the path from the object's
    // parameters.
    wall.pathPoints3D.Clear();
    WallLP view;
    return RegenerateOnLinkedTerrain(
        wall, view, TagKind::Wall, wallObject, true,
        [&](const API_Element& terrain) { return RegenerateLinked(wall, wallObject, terrain); });
}

bool RefreshWallsOnEvent(void*, Int32 code, TQ_List<API_Elem_Head>* heads)
{
    if (code != kEventNew && code != kEventCopied) return true;
    // Walls the add-on makes are linked by PlaceWallObject, and detaching them here would undo
    // that. Copies are detached whatever the flag says.
    if (code == kEventNew && gOwnElementCreation) return true;
    if (heads == nullptr) return true;
    return DetachCopiedWalls(*heads);
}
