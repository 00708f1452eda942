/*
 * Places curb objects along a polyline and edits curbs that already exist. Creation reads the
 * terrain and the path, shows the settings, asks for the side and then, inside one undoable
 * command, sets the heights and places, tags and links the object. Editing reads the first
 * selected curb into the settings, shows the same dialog and writes only the changed fields to
 * every selected object. The change flags filled by ShowSettingsDialog connect the dialog with the
 * rewriting, and gSideCurb connects the running point input with its cursor feedback.
 */
#include "elements/roads/CurbCls.h"

#include <cstring>

#include "APIOperations.h"
#include "APIParams.h"
#include "dialogs/settings/CurbSettingsDialog.h"
#include "elements/roads/LinearElements.h"
#include "elements/roads/RoadGeometry.h"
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
#include "terrain/ElementAccess.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

Int32 gCurbLibPartIndex = -1;

namespace {

constexpr Int32 kParamIdTerrain = 6;

// The user points at the curb's side of the line's first segment.
// The line whose side the user points at, while the input runs.
const CurbCls* gSideCurb = nullptr;

void DrawCurbSideArrow(const API_CursorPos* cursor)
{
    // The arrow needs a first segment, and the feedback may draw only while AskCurbSide has a curb
    // registered.
    if (cursor == nullptr || gSideCurb == nullptr || gSideCurb->pathPoints3D.Count() < 2) return;
    const TQ_Coord3DLong& p0 = gSideCurb->pathPoints3D[0];
    const TQ_Coord3DLong& p1 = gSideCurb->pathPoints3D[1];
    DrawSideArrow({p0.x, p0.y}, {p1.x, p1.y}, {cursor->position.x, cursor->position.y},
                  SideArrowSize());
}

// Returns 0 with leftSide set, -1 when the user cancels, or an error code. CreateAlongPolyline
// relies on the negative value to end quietly instead of reporting an error.
Int32 AskCurbSide(CurbCls& curb)
{
    if (curb.pathPoints3D.Count() < 2) return TQ_ErrObject;
    const TQ_String prompt = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 10);
    API_Coord3D point{};
    API_Neig neig{};
    // The feedback function receives nothing but the cursor, so the curb is handed over through
    // this pointer. It is reset right after the input, before any return, so that it never
    // outlives the call.
    gSideCurb = &curb;
    const GSErrCode input =
        GetPointWithPrompt(point, neig, prompt, nullptr, nullptr, nullptr, nullptr, TQ_NoSnapFilter,
                           CurbSideFeedback, nullptr, true);
    gSideCurb = nullptr;
    if (input == APIERR_CANCEL) return -1;
    if (input != NoError) return TQ_ErrInsertingDirection;
    const API_Coord p0{curb.pathPoints3D[0].x, curb.pathPoints3D[0].y};
    const API_Coord p1{curb.pathPoints3D[1].x, curb.pathPoints3D[1].y};
    curb.leftSide = CurbPointIsLeft(p0, p1, {point.x, point.y}) ? 1 : 0;
    return 0;
}

// Copies the fields whose flag is set and leaves the others in target alone. Layer and name are
// absent from the list because RewriteSelectedCurbs passes them on through the element, its mask
// and the name argument.
void MergeChangedCurbFields(const UInt8* flags, CurbSettings& target, const CurbSettings& source)
{
    using C = CurbSettings;
    CopyFlaggedFields(
        flags, target, source,
        {C::kProfileFromUI, C::kProfileIndex, C::kSurfaceMaterial, C::kTopWidth, C::kLeftAngle,
         C::kRightAngle, C::kHeight, C::kCurbPen, C::kPen3D, C::kResolution});
}

}  // namespace

CurbCls::CurbCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

CurbCls::~CurbCls() = default;

void CurbSideFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] { DrawCurbSideArrow(cursor); });
}

bool CurbPointIsLeft(const API_Coord& p0, const API_Coord& p1, const API_Coord& c)
{
    // The sign of the cross product gives the side. For a segment from (0,0) to (10,0), the point
    // (3,2) gives 10 * 2 - 0 * 3 = 20 and lies left, while (3,-2) gives -20 and lies right.
    return (p1.x - p0.x) * (c.y - p0.y) - (p1.y - p0.y) * (c.x - p0.x) > 0.0;
}

Int32 CurbCls::ShowSettingsDialog()
{
    CurbDialogData data;
    if (!RunCurbSettingsDialog(data, &settings)) return 1;
    // The flags are taken over only after OK; a cancelled dialog leaves the earlier ones in place.
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool PlaceCurbObject(CurbCls& curb)
{
    if (curb.pathPoints3D.Count() < 2) return false;
    // The path is reversed before the origin is taken, so the object's position is the first point
    // of the path as it finally runs.
    if (curb.leftSide == 0) ReversePoints(curb.pathPoints3D);
    API_Element object;
    OperatorObjectDefaults defaults;
    if (!PrepareLinearObject(curb.libPartIndex, curb.settings.name, object, defaults)) return false;
    object.header.layer = curb.settings.layer;
    object.object.pen = curb.settings.pen3D;
    // The nodes are stored relative to the first point: (5,5) and (8,9) become (0,0) and (3,4),
    // with position (5,5). The points are changed in place, so pathPoints3D no longer holds plan
    // coordinates afterwards; the heights keep their values.
    const API_Coord origin{curb.pathPoints3D[0].x, curb.pathPoints3D[0].y};
    for (Int32 i = 0; i < curb.pathPoints3D.Count(); ++i) {
        curb.pathPoints3D[i].x -= origin.x;
        curb.pathPoints3D[i].y -= origin.y;
    }
    object.header.story = curb.terrainElement.header.story;
    object.object.position = origin;
    object.object.level = curb.terrainElement.mesh.level;

    CurbLP view;
    view.Bind(defaults.memo.params);
    // The parameter gets -1 when there is no terrain element and 0 when there is one.
    Int32 idTerrain = curb.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    // The last argument 1 makes the transfers write, as 0 makes them read. The chain stops at the
    // first failure, and nothing has been placed by then.
    const bool written = TransferCurbNodes(view, curb.pathPoints3D, 1) &&
                         view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                         SetOriginalMeshLevel(view, curb.terrainElement.mesh.level,
                                              curb.terrainElement.header.story, 1) &&
                         TransferCurbSettings(view, curb.settings, 1);
    view.SetUnbound();
    if (!written) return false;

    if (!CreateOwnElement(object, defaults.memo)) return false;
    // The tag holds the curb's own guid, so it can be written only after the object has been
    // created.
    ElementTag tag;
    tag.Clear();
    tag.curbRef = GuidToTQString(object.header.guid);
    tag.terrainRef = GuidToTQString(curb.terrainElement.header.guid);
    if (tag.Write(TagKind::Curb, object) && LinkObjectToTerrain(curb.terrainElement, object))
        return true;
    // A curb without its tag or link would not follow the terrain.
    gOwnElementCreation = false;
    DeletePlacedObject(object);
    return false;
}

Int32 CurbCls::CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain)
{
    if (!FindLibPartOrAskFolder(TQ_String("LV_CURB"), &gCurbLibPartIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return 0;
    libPartIndex = gCurbLibPartIndex;
    inputHead = polyline.header;
    // The path is read before pathClosed is tested, and both checks come before the dialog, so the
    // user fills in no settings for a line that cannot be used.
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (gAppData == nullptr) return 0;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->curbSettings;
    if (ShowSettingsDialog() != 0) return 0;
    // The confirmed settings become the new defaults before the side is asked, so they are kept
    // even if the user cancels the pointing.
    gAppData->curbSettings = settings;
    const Int32 side = AskCurbSide(*this);
    if (side < 0) return 0;
    if (side != 0) return side;

    // The command itself always reports NoError; failure and the number of points off the terrain
    // come out through the captured variables. If the heights fail, nothing is placed.
    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !SetPathHeightsKeepingOutline(*this, offTerrain) || !PlaceCurbObject(*this);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    WarnPointsOffTerrain(offTerrain);
    return 0;
}

void CurbCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->curbSettings;
    if (ShowSettingsDialog() == 0) gAppData->curbSettings = settings;
}

bool ReadFirstCurbSettings(CurbCls& curb, const TQ_List<API_Element>& objects)
{
    if (objects.Count() == 0) return false;
    const API_Element& object = objects[0];
    // Layer, name and pen are taken from the element and not from the parameters, so they are
    // filled in after the transfer.
    curb.settings.Clear();
    if (!ReadElementParams<CurbLP>(
            object, [&](CurbLP& view) { return TransferCurbSettings(view, curb.settings, 0); }))
        return false;
    curb.settings.layer = object.header.layer;
    curb.settings.name = GetElementInfoString(object);
    curb.settings.pen3D = object.object.pen;
    return true;
}

bool RewriteSelectedCurbs(CurbCls& curb, TQ_List<API_Element>& objects)
{
    // Without a change the objects are left alone and the call still counts as a success.
    if (!AnyFlagSet(curb.changeFlags, kCurbChangeFlagCount)) return true;
    HostDeselectAll();
    API_Element mask;
    // The mask starts empty, and a field is marked by filling it with 0xFF bytes. Either of the
    // two pen flags marks the object's pen.
    std::memset(&mask, 0, sizeof mask);
    if (curb.changeFlags[CurbSettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (curb.changeFlags[CurbSettings::kCurbPen] != 0 ||
        curb.changeFlags[CurbSettings::kPen3D] != 0)
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element& object = objects[i];
        object.header.layer = curb.settings.layer;
        object.object.pen = curb.settings.pen3D;
        const bool done = RewriteObjectParams(
            object, mask,
            curb.changeFlags[CurbSettings::kName] != 0 ? &curb.settings.name : nullptr,
            [&](API_AddParType** params) {
                CurbLP view;
                view.Bind(params);
                CurbSettings own;
                // Each curb's own values are read first, then the changed ones are laid over them
                // and the whole is written back. If only the height was changed, two curbs with
                // different widths keep their widths.
                bool ok = TransferCurbSettings(view, own, 0);
                if (ok) {
                    MergeChangedCurbFields(curb.changeFlags, own, curb.settings);
                    ok = TransferCurbSettings(view, own, 1);
                }
                view.SetUnbound();
                return ok;
            });
        // Stops at the first failure; the objects before it have already been rewritten.
        if (!done) return false;
    }
    return true;
}

// The shared routine gets the three steps as callables: read the first object, show the dialog,
// rewrite the selection. They share the settings and flags of this instance.
Int32 CurbCls::EditSelected(TQ_List<API_Element>& selected)
{
    return EditSelectedLinearObjects(
        selected, [&] { return ReadFirstCurbSettings(*this, selected); },
        [&] { return ShowSettingsDialog() == 0; },
        [&] { return RewriteSelectedCurbs(*this, selected); });
}
