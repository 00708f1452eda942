/*
 * Places gradient markers on a terrain and keeps their measured slope up to date. CreateOnTerrain
 * runs the dialog, asks for two points, measures the terrain between them and places one tagged
 * and linked marker at the first. Editing reads the settings of the first marker, lets the user
 * change them and hands the list to RegenerateGradientObjects, which measures each marker anew.
 * The notification hook uses the same function for one marker at a time, finding the terrain
 * through the reference in the tag. The stored direction is the offset to the second point, so
 * later measurements need no clicks.
 */
#include "elements/roads/GradientCls.h"

#include <cmath>
#include <cstring>

#include "APIInterface.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "dialogs/settings/GradientSettingsDialog.h"
#include "elements/roads/LinearElements.h"
#include "foundation/ErrorAlert.h"
#include "foundation/HostCallGuard.h"
#include "foundation/Input.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "params/ElementLPs.h"
#include "params/ElementTag.h"
#include "params/FlaggedFields.h"
#include "params/PlacedObjectParams.h"
#include "params/RoadTransfers.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/ElementOutline.h"
#include "terrain/HeightEngine.h"

// Stays -1 until FindMarkerPart has looked the part up; CreateOnTerrain then copies it into
// libPartIndex for the placement.
Int32 gGradientLibPartIndex = -1;

namespace {

constexpr Int32 kParamIdTerrain = 6;
// 180 divided by pi.
constexpr double kToDegrees = 57.29577951308232;
// Plan distances below this give no direction.
constexpr double kSamePoint = 1e-6;

// The first clicked point, which the feedback draws from.
API_Coord gFirstGradientPoint{};
// True only between the two clicks of CreateOnTerrain, so the feedback draws no line while the
// first point is still being asked for.
bool gHasFirstGradientPoint = false;

void GradientDirectionFeedback(const API_CursorPos* cursor)
{
    GuardHostCall([&] {
        if (cursor == nullptr || !gHasFirstGradientPoint) return;
        API_RubberLine line;
        std::memset(&line, 0, sizeof line);
        line.start = {gFirstGradientPoint.x, gFirstGradientPoint.y, 0.0};
        line.end = cursor->position;
        line.lineKind = 1;
        HostInterface(APIIo_DrawRubberLine, &line);
    });
}

// Serves both clicks with the same prompt. The clicked z is dropped because heights come from the
// terrain's triangles. After an error the point is still overwritten, so the returned code has to
// be checked before the point is used.
GSErrCode AskPoint(API_Coord& point)
{
    const TQ_String prompt = LoadLocalizedString(UInt16(TQ_StrPrompts + gLanguageIndex), 10);
    API_Coord3D clicked{};
    API_Neig neig{};
    const GSErrCode err =
        GetPointWithPrompt(clicked, neig, prompt, nullptr, nullptr, nullptr, nullptr,
                           TQ_NoSnapFilter, GradientDirectionFeedback, nullptr, true);
    point = {clicked.x, clicked.y};
    return err;
}

// The terrain's heights at the two points; false when either is missing.
bool HeightsAt(const API_Element& terrain, const API_Coord& p1, const API_Coord& p2, double& z1,
               double& z2)
{
    TQ_List<TQ_Coord3DLong> points;
    if (!points.Insert({p1.x, p1.y, 0.0, 0}, -1) || !points.Insert({p2.x, p2.y, 0.0, 0}, -1))
        return false;
    // Both points must be answered, since one height alone gives no slope. On failure z1 and z2
    // keep the caller's values.
    if (!CalcZOnTriangles(terrain, points).AllAnswered()) return false;
    z1 = points[0].z;
    z2 = points[1].z;
    return true;
}

bool FindMarkerPart()
{
    return FindLibPartOrAskFolder(TQ_String("LV_slope_marker"), &gGradientLibPartIndex, true,
                                  TQ_String(""), APILib_ObjectID);
}

// RegenerateGradientObjects returns at once when no flag is set, so a refresh without an edit has
// to raise them all.
void MarkGradientChanged(GradientCls& gradient)
{
    for (UInt8& flag : gradient.changeFlags) flag = 1;
}

// The terrain a marker was placed on, from its tag.
bool MarkerTerrain(const API_Element& marker, API_Element& terrain)
{
    ElementTag tag;
    if (!tag.ReadFields(TagKind::Gradient, marker, true)) return false;
    std::memset(&terrain, 0, sizeof terrain);
    // Only the guid is filled in as the key; HostGetElement loads the rest and fails if that
    // terrain can no longer be read.
    terrain.header.guid = GuidFromTQString(tag.terrainRef);
    return terrain.header.guid != APINULLGuid && HostGetElement(&terrain) == NoError;
}

// Wraps the marker in a list of one and uses its own settings as the edited ones. With every flag
// raised, the marker gets its own values back and only the slope is measured anew.
bool RefreshMarker(const API_Element& marker, const API_Element& terrain)
{
    GradientCls gradient;
    TQ_List<API_Element> one;
    if (!one.Insert(marker, -1) || !ReadFirstGradientSettings(gradient, one)) return false;
    MarkGradientChanged(gradient);
    return RegenerateGradientObjects(gradient, one, terrain);
}

}  // namespace

// The change flags start at zero, so nothing is rewritten until a dialog or MarkGradientChanged
// has set some.
GradientCls::GradientCls() : changeFlags{}
{
    settings.Clear();
    settings.layer = 1;
    settings.name.AssignAnsi("GRADIENT");
}

GradientCls::~GradientCls() = default;

double GradientSlope(const API_Coord& p1, double z1, const API_Coord& p2, double z2, Int16 unit)
{
    // Rise over plan distance, negative when the terrain falls towards p2. From (0,0) at 0 to
    // (3,4) at 0.5 the run is 5 and s is 0.1, which gives 10 percent or about 5.71 degrees.
    // Coinciding points would divide by zero, so callers check kSamePoint first.
    const double s = (z2 - z1) / std::hypot(p2.x - p1.x, p2.y - p1.y);
    return unit == 0 ? std::atan(s) * kToDegrees : s * 100.0;
}

// The dialog works on the settings member itself through the pointer, while the change flags are
// taken over only after a confirmation.
Int32 GradientCls::ShowSettingsDialog()
{
    GradientDialogData data;
    if (!RunGradientSettingsDialog(data, &settings)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool PlaceGradientObject(GradientCls& gradient, const API_Coord& at)
{
    API_Element object;
    OperatorObjectDefaults defaults;
    if (!PrepareLinearObject(gradient.libPartIndex, gradient.settings.name, object, defaults))
        return false;
    object.header.layer = gradient.settings.layer;
    object.header.story = gradient.terrainElement.header.story;
    object.object.position = at;
    // The marker takes the terrain's own level as its base, on the terrain's story.
    object.object.level = gradient.terrainElement.mesh.level;
    GradientLP view;
    view.Bind(defaults.memo.params);
    // -1 records that there is no terrain element behind the marker, 0 that there is one.
    Int32 idTerrain = gradient.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    const bool written = view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
                         TransferGradientSettings(view, gradient.settings, 1);
    // Unbound before the result is tested, so the view lets go of the memo's parameters on success
    // and failure alike.
    view.SetUnbound();
    if (!written) return false;
    if (!CreateOwnElement(object, defaults.memo)) return false;
    ElementTag tag;
    tag.Clear();
    tag.terrainRef = GuidToTQString(gradient.terrainElement.header.guid);
    // The tag is what MarkerTerrain later reads to find the terrain. If tagging or linking fails,
    // the marker is deleted again, because it could not be kept up to date.
    if (tag.Write(TagKind::Gradient, object) &&
        LinkObjectToTerrain(gradient.terrainElement, object))
        return true;
    gOwnElementCreation = false;
    DeletePlacedObject(object);
    return false;
}

Int32 GradientCls::CreateOnTerrain(const API_Element& terrain)
{
    if (!FillTerrainData(terrain, true)) return TQ_ErrObject;
    // Looked up before anything is asked: without it nothing can be placed.
    if (!FindMarkerPart()) return TQ_ErrObject;
    libPartIndex = gGradientLibPartIndex;
    // Without the application data there are no defaults to start from; this ends quietly with 0,
    // like a cancelled dialog.
    if (gAppData == nullptr) return 0;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->gradientSettings;
    if (ShowSettingsDialog() != 0) return 0;

    API_Coord p1{}, p2{};
    GSErrCode err = AskPoint(p1);
    gFirstGradientPoint = p1;
    // The feedback is switched on only if the first click succeeded, and off again once the loop
    // below is left, whatever its outcome.
    gHasFirstGradientPoint = err == NoError;
    // A second click on the first point gives no direction: ask again.
    while (err == NoError) {
        err = AskPoint(p2);
        if (err != NoError || std::hypot(p2.x - p1.x, p2.y - p1.y) >= kSamePoint) break;
    }
    gHasFirstGradientPoint = false;
    // Cancelling either click is no error; any other input failure is reported.
    if (err == APIERR_CANCEL) return 0;
    if (err != NoError) return TQ_ErrInsertingDirection;

    double z1 = 0.0, z2 = 0.0;
    if (!HeightsAt(terrainElement, p1, p2, z1, z2)) return TQ_ErrAltitudes;
    // The whole offset is stored, not a unit vector: clicks at (2,1) and (5,5) store (3,4).
    // RegenerateGradientObjects adds it to the marker's position to get the second point back.
    settings.directionX = p2.x - p1.x;
    settings.directionY = p2.y - p1.y;
    settings.slope = GradientSlope(p1, z1, p2, z2, settings.formatUnit);
    // The confirmed settings become the next defaults before the marker is placed, so they are
    // kept even if the placement fails.
    gAppData->gradientSettings = settings;

    bool placed = false;
    // The command's function reports NoError in either case; the real outcome leaves through the
    // captured flag.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        placed = PlaceGradientObject(*this, p1);
        return NoError;
    });
    return placed ? 0 : TQ_ErrObject;
}

void GradientCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->gradientSettings;
    // The dialog edits a copy, so cancelling leaves the stored defaults as they were.
    if (ShowSettingsDialog() == 0) gAppData->gradientSettings = settings;
}

// Only the first marker fills the settings. Its layer comes from the element header and its name
// from the info string, the other fields from its parameters. When the read fails, the previous
// settings have already been cleared.
bool ReadFirstGradientSettings(GradientCls& gradient, const TQ_List<API_Element>& markers)
{
    if (markers.Count() == 0) return false;
    const API_Element& marker = markers[0];
    gradient.settings.Clear();
    if (!ReadElementParams<GradientLP>(marker, [&](GradientLP& view) {
            return TransferGradientSettings(view, gradient.settings, 0);
        }))
        return false;
    gradient.settings.layer = marker.header.layer;
    gradient.settings.name = GetElementInfoString(marker);
    return true;
}

bool RegenerateGradientObjects(GradientCls& gradient, TQ_List<API_Element>& markers,
                               const API_Element& terrain)
{
    // Nothing was changed in the dialog, so the markers stay untouched and this counts as success.
    if (!AnyFlagSet(gradient.changeFlags, kGradientChangeFlagCount)) return true;
    // Without the terrain no slope can be measured.
    if (!gradient.FillTerrainData(terrain, true)) return false;
    HostDeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Bytes of 0xFF in the mask mark a header field as one to change. The layer is assigned to
    // each marker below, but without this mark the assignment is not meant to reach the element.
    if (gradient.changeFlags[GradientSettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    const GradientSettings& s = gradient.settings;
    const UInt8* flags = gradient.changeFlags;
    for (Int32 i = 0; i < markers.Count(); ++i) {
        API_Element& marker = markers[i];
        marker.header.layer = s.layer;
        const bool done = RewriteObjectParams(
            marker, mask, flags[GradientSettings::kName] != 0 ? &s.name : nullptr,
            [&](API_AddParType** params) {
                GradientLP view;
                view.Bind(params);
                // Each marker's own values are read first and only flagged fields replaced, so
                // markers that differ in an unflagged field keep their differences.
                GradientSettings own;
                bool ok = TransferGradientSettings(view, own, 0);
                if (ok) {
                    using G = GradientSettings;
                    CopyFlaggedFields(flags, own, s,
                                      {G::kTextColour, G::kBold, G::kItalic, G::kUnderline,
                                       G::kGradientValue, G::kFontSize, G::kLineColour,
                                       G::kFormatUnit, G::kDirectionX, G::kDirectionY});
                    // Each marker along its own direction, in its own unit.
                    const API_Coord p1 = marker.object.position;
                    const API_Coord p2{p1.x + own.directionX, p1.y + own.directionY};
                    double z1 = 0.0, z2 = 0.0;
                    // Runs after the flagged fields are copied, because direction and unit may
                    // just have changed. If the offset is too short or a height is missing, no new
                    // slope is computed, but the other fields are still written.
                    if (std::hypot(own.directionX, own.directionY) >= kSamePoint &&
                        HeightsAt(gradient.terrainElement, p1, p2, z1, z2))
                        own.slope = GradientSlope(p1, z1, p2, z2, own.formatUnit);
                    ok = TransferGradientSettings(view, own, 1);
                }
                view.SetUnbound();
                return ok;
            });
        // The first failure ends the loop; markers before it have already been rewritten.
        if (!done) return false;
    }
    return true;
}

// Supplies the three gradient-specific steps; EditSelectedLinearObjects decides their order, the
// window handling and the undo step.
Int32 GradientCls::EditSelected(TQ_List<API_Element>& markers, const API_Element& terrain)
{
    return EditSelectedLinearObjects(
        markers, [&] { return ReadFirstGradientSettings(*this, markers); },
        [&] { return ShowSettingsDialog() == 0; },
        [&] { return RegenerateGradientObjects(*this, markers, terrain); });
}

bool RefreshGradientsOnElementEvent(void*, TQ_List<API_Elem_Head>* heads)
{
    if (heads == nullptr || heads->Count() == 0) return true;
    // The first head decides for the whole batch: a mesh there means terrains were edited,
    // anything else is tried as a marker.
    if ((*heads)[0].type == API_MeshID) {
        TQ_List<API_Element> markers;
        if (!CollectTaggedElements(TagKind::Gradient, API_ObjectID, true, markers)) {
            ShowErrorAlert(TQ_ErrFindingData);
            return false;
        }
        for (Int32 i = 0; i < markers.Count(); ++i) {
            // Only the markers on a terrain of the batch, measured on it.
            API_Element terrain;
            if (!MarkerTerrain(markers[i], terrain)) continue;
            bool changed = false;
            for (Int32 h = 0; h < heads->Count() && !changed; ++h)
                changed = (*heads)[h].guid == terrain.header.guid;
            // The result is ignored so that one marker that cannot be refreshed does not keep the
            // others from being measured.
            if (changed) RefreshMarker(markers[i], terrain);
        }
        return true;
    }
    for (Int32 h = 0; h < heads->Count(); ++h) {
        API_Element marker;
        std::memset(&marker, 0, sizeof marker);
        marker.header.guid = (*heads)[h].guid;
        API_Element terrain;
        // Elements that cannot be loaded, or whose gradient tag leads to no terrain, are passed
        // over without an error.
        if (HostGetElement(&marker) != NoError || !MarkerTerrain(marker, terrain)) continue;
        RefreshMarker(marker, terrain);
    }
    return true;
}
