/*
 * Creates, edits and regenerates plateaus on a terrain, each made of three objects with the same
 * outline: cut, fill and result. Creation reads an outline, asks for the settings, measures the
 * ground and places the objects inside an undoable command, then ties them together by ids, tags
 * and terrain links. The members settings, pathPoints3D, slopeOrigin and slopeDirection carry the
 * data between these steps, and CreateOperatorObjects moves the points into the plateau's own
 * frame, so they must be read afresh for each plateau. Editing and regenerating change one
 * object's parameters through a memo and then bring its linked objects into line.
 */
#include "elements/site/DiggingCls.h"

#include <cmath>
#include <cstring>

#include "APIErrors.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/PlateauSettingsDialog.h"
#include "foundation/ErrorAlert.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "foundation/Tolerances.h"
#include "params/AppData.h"
#include "params/ArrayTransfers.h"
#include "params/ElementLPs.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/SiteTransfers.h"
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"
#include "terrain/LayerHelpers.h"
#include "terrain/OperatorObjects.h"
#include "terrain/TerrainWorkingCopy.h"

// Negative until the part is found; CreateOperatorObjects refuses a negative index. An object
// counts as sloped when its part index equals the second of these.
Int32 gPlateauLibPartIndex = -1;
Int32 gSlopedPlateauLibPartIndex = -1;

namespace {

// Parameter ids passed to the view's accessors. PlaceOperatorObject writes the last three for a
// sloped plateau only.
enum : Int32 {
    kParamIdTerrain = 6,
    kParamOperator = 7,
    kParamOriginalMeshLevel = 38,
    kParamSlopeDirection = 46,
    kParamOriginX = 48,
    kParamOriginY = 49,
};

constexpr Int16 kDiggingKind = Int16(TagKind::Digging);
constexpr double kTwoPi = 6.283185307179586;

// Both parts are required before the dialog opens, because the choice between flat and sloped is
// made there.
bool FindPlateauParts()
{
    return FindLibPartOrAskFolder(TQ_String("LV_PLATEAU"), &gPlateauLibPartIndex, true,
                                  TQ_String(""), APILib_ObjectID) &&
           FindLibPartOrAskFolder(TQ_String("LV_SLOPED_PLATEAU"), &gSlopedPlateauLibPartIndex, true,
                                  TQ_String(""), APILib_ObjectID);
}

void KeepAsDefaults(const DiggingSettings& settings)
{
    if (gAppData == nullptr) return;
    gAppData->diggingSettings = settings;
    gAppData->SetObstacleDisplay(settings.obstacleShow2D, settings.obstaclePen,
                                 settings.obstacleLineType);
}

void RegenerateContourLines(const API_Element& terrain)
{
    // The service is a function pointer that may be unset; the contour lines then stay as they
    // are.
    if (gPaintContourServices.updateContourLines != nullptr)
        gPaintContourServices.updateContourLines(terrain);
}

// Writes the plateau's parameters into the defaults and creates one object.
bool PlaceOperatorObject(DiggingCls& digging, API_Element& object, OperatorObjectDefaults& defaults,
                         bool sloped, Int32 layer, const char* operatorName)
{
    // The three calls for one plateau share the same defaults memo and overwrite its parameters
    // each time; what differs between them is the layer and the operator name.
    object.header.layer = layer;
    DiggingLP view;
    view.sloped = sloped ? 1 : 0;
    view.Bind(defaults.memo.params);
    TQ_String name(operatorName);
    // The parameter tells whether a terrain belongs to the plateau: -1 without one, 0 with one.
    Int32 idTerrain = digging.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    // The terrain's level counts from its story, so the story's level is added: 2.0 on a story at
    // 3.0 is written as 5.0.
    double meshLevel = digging.terrainElement.mesh.level + GetStoryLevel(object.header.story);
    // The final 1 in these calls means write; the same transfers read with 0. The chain stops at
    // the first transfer that fails.
    bool written = TransferBasePerimeter(view, digging.pathPoints3D, 1) &&
                   view.AccessString(name, kParamOperator, 1) &&
                   view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                   TransferDiggingSettings(view, digging.settings, view.sloped, 1) &&
                   view.AccessDouble(meshLevel, kParamOriginalMeshLevel, 1) &&
                   view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0 &&
                   WriteMeshParams(digging, view, kDiggingKind);
    if (written && sloped)
        written = view.AccessDouble(digging.slopeOrigin.x, kParamOriginX, 1) &&
                  view.AccessDouble(digging.slopeOrigin.y, kParamOriginY, 1) &&
                  view.AccessDouble(digging.slopeDirection, kParamSlopeDirection, 1);
    // The view lets go of the memo's parameters on success and failure alike, before the host gets
    // the memo.
    view.SetUnbound();
    if (!written) return false;
    if (CreateElementAndSelect(&object, &defaults.memo, false) != NoError) return false;
    HostAttachElementObserver(object.header.guid, 0);
    return true;
}

void DeletePlaced(std::initializer_list<const API_Element*> objects)
{
    GS::Array<API_Guid> guids;
    for (const API_Element* object : objects) guids.Push(object->header.guid);
    HostDeleteElements(guids);
}

// Heights and the three objects of the outline read, in one undoable
// command.
Int32 PlaceReadOutline(DiggingCls& digging, const API_Element& terrain)
{
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // Heights come first because CreateOperatorObjects writes the points into the parameters
        // and shifts them away from their place on the terrain. The outcome travels in the flag,
        // since the command itself reports NoError.
        failed = !ComputeTerrainHeights(digging).ok || !digging.CreateOperatorObjects();
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    return 0;
}

// The dialog on the defaults and, for a sloped plateau, the slope line;
// the confirmed values become the defaults. 0 to go on, else the command's
// result with nothing placed (0 for a cancel).
Int32 AskCreation(DiggingCls& digging, bool& goOn)
{
    // The flag is needed because 0 is returned both for going on and for a cancel.
    goOn = false;
    if (gAppData == nullptr) return TQ_ErrObject;
    // A flat plateau never asks for a slope line, so a direction from an earlier run must not
    // remain.
    digging.slopeDirection = 0.0;
    gSettingsMode = SettingsMode::Create;
    digging.settings = gAppData->diggingSettings;
    if (digging.ShowSettingsDialog(false, false) != 0) return 0;
    // Kept before the slope line is asked for: a cancel there places nothing, but the confirmed
    // settings remain the defaults.
    KeepAsDefaults(digging.settings);
    if (digging.settings.sloped == 1) {
        bool error = false;
        if (!digging.AskSlopeDirection(error)) return error ? TQ_ErrInsertingSegment : 0;
    }
    goOn = true;
    return 0;
}

}  // namespace

// The direction from a to b in radians, at least 0 and below a full turn.
double DirectionAngle(const API_Coord& a, const API_Coord& b, double tolerance)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double pi = kTwoPi / 2.0;
    // Handled apart because dy / dx has no use for a vertical line; two points within the
    // tolerance on both axes give 0.
    if (std::fabs(dx) < tolerance) {
        if (std::fabs(dy) < tolerance) return 0.0;
        return dy > 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
    }
    // The arctangent covers only the right half plane, so the signs of dx and dy choose the turn
    // to add. Towards (-1,-1) it gives 0.785, and half a turn makes 3.927; towards (1,-1) it gives
    // -0.785, and a full turn makes 5.498.
    double angle = std::atan(dy / dx);
    if (dx < 0.0)
        angle += pi;
    else if (dy <= 0.0)
        angle += kTwoPi;
    // Straight along positive x, the branch above adds a full turn to 0, and this brings it back
    // to 0.
    if (angle >= kTwoPi)
        angle -= kTwoPi;
    else if (angle < 0.0)
        angle += kTwoPi;
    return angle;
}

bool TagOperatorObjects(ElementTag& tag, TagKind kind, const API_Element& cut,
                        const API_Element& fill, const API_Element& result,
                        const API_Element& terrain, bool clear)
{
    // One tag with all four references goes to each of the three objects, so any of them leads to
    // the other two and to the terrain.
    tag.Clear();
    tag.resultRef = GuidToTQString(result.header.guid);
    tag.fillRef = GuidToTQString(fill.header.guid);
    tag.cutRef = GuidToTQString(cut.header.guid);
    tag.terrainRef = GuidToTQString(terrain.header.guid);
    // Only the result's user data is cleared, and before the writes, or its new tag would be lost
    // too.
    if (clear && HostClearElementUserData(&result.header) != NoError) return false;
    for (const API_Element* object : {&cut, &fill, &result})
        if (!tag.Write(kind, *object)) return false;
    return true;
}

DiggingCls::DiggingCls() : changeFlags{}, slopeOrigin{0.0, 0.0}, slopeDirection(0.0)
{
    settings.Clear();
    settings.SetDefaults();
}

DiggingCls::~DiggingCls() = default;

Int32 DiggingCls::ShowSettingsDialog(bool editing, bool allSloped)
{
    // The dialog works directly on settings. Returns 1 for a cancel and 0 when confirmed; the
    // change flags are taken over only when confirmed, and ApplySettingsToObjects relies on them.
    PlateauDialogData data;
    if (!RunPlateauSettingsDialog(data, &settings, editing ? 1 : 0, allSloped ? 1 : 0)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool DiggingCls::AskSlopeDirection(bool& error)
{
    error = false;
    API_Coord3D first{}, second{};
    API_Neig firstNeig{}, secondNeig{};
    const UInt16 prompts = UInt16(TQ_StrPrompts + gLanguageIndex);
    const GSErrCode err = GetLineWithPrompt(
        first, second, firstNeig, secondNeig, LoadLocalizedString(prompts, 5), nullptr, nullptr,
        nullptr, nullptr, TQ_NoSnapFilter, nullptr, nullptr, LoadLocalizedString(prompts, 6),
        nullptr, 1, nullptr, nullptr, TQ_NoSnapFilter, nullptr, nullptr, true);
    // A cancel returns false with error still false, so the caller can end quietly instead of
    // reporting a failure.
    if (err != NoError) {
        error = err != APIERR_CANCEL;
        return false;
    }
    // The first point is the slope's origin and the second only gives its direction; their heights
    // are dropped.
    slopeOrigin = {first.x, first.y};
    slopeDirection = DirectionAngle({first.x, first.y}, {second.x, second.y}, kCoincide);
    return true;
}

bool DiggingCls::CreateOperatorObjects()
{
    const bool sloped = settings.sloped == 1;
    Int32 partIndex = sloped ? gSlopedPlateauLibPartIndex : gPlateauLibPartIndex;
    // At least two points are needed because the closing one is removed below.
    if (partIndex < 0 || pathPoints3D.Count() < 2) return false;

    API_Element object;
    std::memset(&object, 0, sizeof object);
    object.header.type = API_ObjectID;
    object.header.variation = 0;
    OperatorObjectDefaults defaults;
    if (!GetObjectDefaultsOfPart(partIndex, object, defaults.memo)) return false;

    const OpenOperatorLayer operatorLayer;
    const Int16 story = terrainElement.header.story;
    const double storyLevel = GetStoryLevel(story);
    // Without a known story level the object's level below could not be worked out.
    if (storyLevel == kNoStoryLevel) return false;
    const API_Coord origin{pathPoints3D[0].x, pathPoints3D[0].y};
    object.object.libPartIndex = partIndex;
    object.object.pen = settings.pen3D;
    object.object.sizeA = object.object.sizeB = 1.0;
    object.header.story = story;
    object.object.position = origin;
    // On a story at 3.0 the level becomes -3.0.
    object.object.level = 0.0 - storyLevel;  // the origin stands at absolute 0
    if (!SetMemoInfoText(defaults.memo, settings.name)) return false;

    // The base class data, the outline and the slope origin must all move by the same offset, or
    // the parameters would mix two frames.
    BaseCls::ShiftByOffset(origin);
    // The offset is a copy, because the first pass turns pathPoints3D[0] into zero. With a first
    // corner at (10,20), the corner (13,24) becomes (3,4); heights are not shifted.
    for (Int32 i = 0; i < pathPoints3D.Count(); ++i) {
        pathPoints3D[i].x -= origin.x;
        pathPoints3D[i].y -= origin.y;
    }
    if (sloped) {
        slopeOrigin.x -= origin.x;
        slopeOrigin.y -= origin.y;
    }
    // The outline's closing point repeats its first one.
    if (!pathPoints3D.Resize(pathPoints3D.Count() - 1, true)) return false;

    // Three copies of one prepared object; each receives its own guid when it is created.
    API_Element cut = object;
    API_Element fill = object;
    API_Element result = object;
    // The last step that can fail before the first object is placed.
    if (!LowerMeshSkirtLevel(*this, settings.level)) return false;

    gOwnElementCreation = true;
    if (!PlaceOperatorObject(*this, cut, defaults, sloped, operatorLayer.index, "cut")) {
        gOwnElementCreation = false;
        return false;
    }
    if (!PlaceOperatorObject(*this, fill, defaults, sloped, operatorLayer.index, "fill")) {
        gOwnElementCreation = false;
        // A cut without its fill and result would be an incomplete plateau, so what was placed
        // before is deleted; the next branch does the same for two.
        DeletePlaced({&cut});
        return false;
    }
    if (!PlaceOperatorObject(*this, result, defaults, sloped, settings.layer, "result")) {
        gOwnElementCreation = false;
        DeletePlaced({&cut, &fill});
        return false;
    }

    // The guids exist only now that all three objects are created, so the references between them
    // need this second pass over the objects.
    const API_Guid resultGuid = result.header.guid;
    for (const API_Element* placed : {&cut, &fill, &result})
        if (!WriteOperatorIdParams(*this, *placed, resultGuid, cut.header.guid, fill.header.guid,
                                   kDiggingKind))
            return false;
    ElementTag tag;
    if (!TagOperatorObjects(tag, TagKind::Digging, cut, fill, result, terrainElement, false))
        return false;
    // Linking comes after the ids and tags, which the cut and fill already carry when the terrain
    // takes them.
    if (!LinkCutAndFillToTerrain(*this, cut.header.guid, fill.header.guid)) return false;
    bool full = false;
    HostAutomate(APIDo_Rebuild, &full);
    return true;
}

Int32 DiggingCls::CreateFromFill(const API_Element& fill, const API_Element& terrain)
{
    // Without the parts the command ends with 0 and nothing placed.
    if (!FindPlateauParts()) return 0;
    inputHead = fill.header;
    // The outline is read before the dialog, so a fill that cannot be used is refused before the
    // user is asked anything.
    if (!FillTerrainData(terrain, true) || !ReadElementPrims(false, true, false, false, false))
        return TQ_ErrObject;
    bool goOn = false;
    const Int32 asked = AskCreation(*this, goOn);
    if (!goOn) return asked;
    return PlaceReadOutline(*this, terrain);
}

Int32 DiggingCls::CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain)
{
    if (!FindPlateauParts()) return 0;
    // Tests the terrain before the dialog opens; the loop reads it again for each fill.
    if (!FillTerrainData(terrain, true)) return TQ_ErrObject;
    bool goOn = false;
    const Int32 asked = AskCreation(*this, goOn);
    if (!goOn) return asked;
    // Each plateau shifts the slope origin into its own frame.
    const API_Coord origin = slopeOrigin;
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // One dialog and one undoable command serve all the fills, and the loop stops at the first
        // that fails.
        for (Int32 i = 0; i < fills.Count() && !failed; ++i) {
            inputHead = fills[i].header;
            slopeOrigin = origin;
            // The terrain data is read anew each time because CreateOperatorObjects shifted it
            // into the previous plateau's frame.
            failed = !FillTerrainData(terrain, true) ||
                     !ReadElementPrims(false, true, false, false, false) ||
                     !ComputeTerrainHeights(*this).ok || !CreateOperatorObjects();
        }
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    // Once after the last plateau, not once for each.
    RegenerateContourLines(terrain);
    return 0;
}

void DiggingCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    settings = gAppData->diggingSettings;
    slopeDirection = 0.0;
    gSettingsMode = SettingsMode::Default;
    if (ShowSettingsDialog(false, false) == 0) KeepAsDefaults(settings);
}

bool DiggingCls::ReadSettingsFromObject(const API_Element& object)
{
    // Cleared first, so a failed read does not leave the settings of an earlier object.
    settings.Clear();
    const bool sloped = object.object.libPartIndex == gSlopedPlateauLibPartIndex;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    bool read = GetElementMemo(&memo, object) == NoError;
    if (read) {
        DiggingLP view;
        view.sloped = sloped ? 1 : 0;
        view.Bind(memo.params);
        read = TransferDiggingSettings(view, settings, view.sloped, 0);
        view.SetUnbound();
    }
    DisposeElementMemo(memo);
    if (!read) return false;
    // Layer, pen and name belong to the element and not to its parameters, so the transfer above
    // does not bring them.
    settings.layer = object.header.layer;
    settings.pen3D = object.object.pen;
    settings.name = GetElementInfoString(object);
    return true;
}

bool DiggingCls::AreAllSloped(const TQ_List<API_Element>& objects)
{
    for (Int32 i = 0; i < objects.Count(); ++i)
        if (objects[i].object.libPartIndex != gSlopedPlateauLibPartIndex) return false;
    // An empty list is not all sloped.
    return objects.Count() > 0;
}

bool DiggingCls::ApplySettingsToObjects(TQ_List<API_Element>& objects, bool allSloped)
{
    // No change in the dialog means success without touching an object.
    if (!AnyFlagSet(changeFlags, UInt16(sizeof changeFlags))) return true;
    API_Element mask;
    // In the mask, bytes set to 0xFF mark a field the host is to change and zero leaves it alone.
    std::memset(&mask, 0, sizeof mask);
    if (changeFlags[DiggingSettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (changeFlags[DiggingSettings::kPen3D] != 0)
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    const unsigned char sloped = allSloped ? 1 : 0;
    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element& object = objects[i];
        // Assigned to each object, but the mask decides whether they take effect, so an unchanged
        // layer or pen stays the object's own.
        object.header.layer = settings.layer;
        object.object.pen = settings.pen3D;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        bool done = GetElementMemo(&memo, object) == NoError;
        if (done) {
            DiggingLP view;
            view.sloped = sloped;
            view.Bind(memo.params);
            DiggingSettings scratch;
            // The object's own values are read first, the flagged fields are laid over them and
            // the whole is written back. If only the level was changed, plateaus with cut angles
            // of 45 and 60 keep them and share the new level.
            done = TransferDiggingSettings(view, scratch, sloped, 0);
            using D = DiggingSettings;
            CopyFlaggedFields(changeFlags, scratch, settings,
                              {D::kLevel, D::kCutAngle, D::kFillAngle, D::kTopMaterial,
                               D::kFillMaterial, D::kCutMaterial, D::kSlope, D::kResolution,
                               D::kShow2D, D::kPen2D, D::kObstacleShow2D, D::kObstaclePen,
                               D::kObstacleLineType, D::kCutExtension, D::kFillExtension});
            done = done && TransferDiggingSettings(view, scratch, sloped, 1) &&
                   view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
            view.SetUnbound();
        }
        if (done) done = ChangeSingleElement(object, &memo, &mask) == NoError;
        DisposeElementMemo(memo);
        // The linked objects follow each changed one at once; the first failure ends the loop.
        if (!done || !SyncLinkedResultObjects(object, TagKind::Digging, true)) return false;
    }
    return true;
}

Int32 DiggingCls::EditSelected(TQ_List<API_Element>& selected)
{
    if (selected.Count() == 0) return 0;
    // Objects are read and changed on the floor plan; the 3D window the
    // user worked in comes back afterwards, rebuilt, whatever the outcome.
    const bool was3D = IsCurrentWindow3D();
    if (was3D) {
        if (MakeDatabaseCurrent(APIWind_FloorPlan) != NoError) return 0;
        HostDeselectAll();
    }
    // From here on each return goes through this, so that the 3D window comes back.
    const auto done = [was3D](Int32 result) {
        SwitchTo3DAndRebuild(was3D, true, 0);
        return result;
    };
    FindLibPartOrAskFolder(TQ_String("LV_SLOPED_PLATEAU"), &gSlopedPlateauLibPartIndex, false,
                           TQ_String(""), APILib_ObjectID);
    // The dialog shows the first object's values for the whole selection; the change flags keep
    // the others from taking those that were not touched.
    if (!ReadSettingsFromObject(selected[0])) return done(TQ_ErrObject);
    const bool allSloped = AreAllSloped(selected);
    gSettingsMode = SettingsMode::Edit;
    if (ShowSettingsDialog(true, allSloped) != 0) return done(0);
    bool failed = false;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        failed = !ApplySettingsToObjects(selected, allSloped);
        return NoError;
    });
    return done(failed ? TQ_ErrObject : 0);
}

namespace {

// The outline's corners take the ground's heights where the plateau now
// stands, as a plateau laid there at once takes them, and are written back.
bool MeasureOutlineAnew(DiggingLP& view, const ElementTag& tag, const API_Element& terrain,
                        TQ_List<TQ_Coord3DLong>& placed, TQ_List<TQ_Coord3DLong>& outline)
{
    // The three references name the plateau's own objects, so that the heights are taken from the
    // ground before its own links.
    if (!HeightsBeforeOwnLinks(terrain, GuidFromTQString(tag.resultRef),
                               GuidFromTQString(tag.cutRef), GuidFromTQString(tag.fillRef), placed)
             .ok ||
        placed.Count() != outline.Count())
        return false;
    // The lists match by index, hence the equal counts. Only z is taken: placed stands in the
    // terrain's frame and outline in the object's.
    for (Int32 i = 0; i < outline.Count(); ++i) outline[i].z = placed[i].z;
    return TransferBasePerimeter(view, outline, 1);
}

Int32 RegenerateOnFloorPlan(DiggingCls& digging, const API_Element& plateauObject)
{
    bool failed = false;
    // Declared outside the command because the contour lines are updated from it afterwards.
    API_Element terrain;
    std::memset(&terrain, 0, sizeof terrain);
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        ElementTag tag;
        API_ElementMemo memo;
        // Zeroed before anything can fail, because the memo is disposed of even when the tag
        // cannot be read and the memo was never filled.
        std::memset(&memo, 0, sizeof memo);
        failed = !tag.ReadFields(TagKind::Digging, plateauObject, true) ||
                 GetElementMemo(&memo, plateauObject) != NoError;
        if (!failed) {
            terrain.header.guid = GuidFromTQString(tag.terrainRef);
            failed = HostGetElement(&terrain) != NoError || !digging.FillTerrainData(terrain, true);
        }
        if (!failed) {
            DiggingLP view;
            view.sloped = plateauObject.object.libPartIndex == gSlopedPlateauLibPartIndex ? 1 : 0;
            view.Bind(memo.params);
            TQ_List<TQ_Coord3DLong> outline;
            failed = !TransferBasePerimeter(view, outline, 0) || outline.Count() == 0;
            if (!failed) {
                // Height measuring needs the corners where the object now stands, while the
                // parameters need them in its own frame, so both lists are kept.
                TQ_List<TQ_Coord3DLong> placed = outline;
                TransformPointsToPlacement(plateauObject, placed);
                // The first corner is the offset, as in CreateOperatorObjects, but taken after the
                // transform so that a moved plateau gets its new place.
                digging.ShiftByOffset({placed[0].x, placed[0].y});
                failed = !MeasureOutlineAnew(view, tag, terrain, placed, outline);
            }
            if (!failed) {
                double skirt = digging.skirtLevel;
                // The same sum as at creation, with the level the terrain has now.
                double meshLevel = terrain.mesh.level + GetStoryLevel(plateauObject.header.story);
                failed = !TransferCutNodes(view, digging.cutOutlineA, digging.cutOutlineB) ||
                         !view.AccessDouble(skirt, 10, 1) ||
                         !view.AccessDouble(meshLevel, kParamOriginalMeshLevel, 1) ||
                         view.SetDoubleByName("language", double(gLanguageIndex + 1)) < 0;
            }
            view.SetUnbound();
        }
        if (!failed) {
            // Until here the new values exist only in the memo, so an earlier failure leaves the
            // object as it was. The linked objects are brought into line after it has changed.
            failed = ChangeElementParameters(plateauObject, &memo) != NoError ||
                     !SyncLinkedResultObjects(plateauObject, TagKind::Digging, true);
        }
        DisposeElementMemo(memo);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    return 0;
}

}  // namespace

Int32 RegenerateDiggingObject(DiggingCls& digging, const API_Element& plateauObject)
{
    // Noted before the switch to the floor plan, after which the answer would be lost. The 3D
    // window is then restored whether or not the work succeeded.
    const bool was3D = IsCurrentWindow3D();
    if (!EnsureFloorPlanWindow(false)) return TQ_ErrDatabase;
    const Int32 result = RegenerateOnFloorPlan(digging, plateauObject);
    if (was3D) EnsureWindow3D(false);
    return result;
}
