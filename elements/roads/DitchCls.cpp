/*
 * Builds ditches along a polyline and edits existing ones. A ditch consists of two objects made
 * from the same parameters: a cut object that is subtracted from the terrain, and the ditch
 * itself; ids and tags tie them together. Creation shows the settings, derives offsets and arc
 * resolution, computes the axis with its heights and then builds both objects inside one undoable
 * command. The axis follows the drawn path or, beside a road, a parallel of it. Editing merges the
 * changed fields into each selected object and then synchronizes its linked partner.
 */
#include "elements/roads/DitchCls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "API3D.h"
#include "APIAttributes.h"
#include "APIOperations.h"
#include "APIParams.h"
#include "dialogs/settings/DitchSettingsDialog.h"
#include "elements/roads/LinearElements.h"
#include "elements/roads/RoadGeometry.h"
#include "foundation/ErrorAlert.h"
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
#include "terrain/HeightEngine.h"
#include "terrain/OperatorObjects.h"
#include "terrain/PolylineOffset.h"

Int32 gDitchLibPartIndex = -1;

namespace {

constexpr Int32 kParamIdTerrain = 6;
constexpr Int16 kDitchKind = Int16(TagKind::Ditch);
// Closer than this, the road's origin counts as lying on an end point of the line.
constexpr double kSamepoint = 1e-5;

// The axis points of the owner's path offset by distance to its left.
bool OffsetAxis(const DitchCls& ditch, double distance, TQ_List<TQ_Coord3DLong>& points)
{
    TQ_List<PrimPoly> offset;
    OffsetPolyline(ditch, false, distance, offset, true);
    return offset.Count() > 0 && BuildAxisPoints3D(offset, points);
}

bool WriteNumber(DitchLP& view, const char* name, double value)
{
    // The setter returns a negative value on failure, which ends the chains of writes that use
    // this helper.
    return view.SetDoubleByName(name, value) >= 0;
}

// Both objects receive the same tag with both guids, so either one leads to its partner and to the
// terrain. The ditch itself is also entered as the owner.
bool TagDitchObjects(const API_Element& cut, const API_Element& result, const API_Element& terrain)
{
    ElementTag tag;
    tag.Clear();
    const TQ_String resultText = GuidToTQString(result.header.guid);
    tag.resultRef = resultText;
    tag.cutRef = GuidToTQString(cut.header.guid);
    tag.terrainRef = GuidToTQString(terrain.header.guid);
    tag.ditchOwnerRef = resultText;
    return tag.Write(TagKind::Ditch, cut) && tag.Write(TagKind::Ditch, result);
}

// Layer and name are missing from the list because RewriteSelectedDitches passes them on through
// the element, its mask and the name argument.
void MergeChangedDitchFields(const UInt8* flags, DitchSettings& target, const DitchSettings& source)
{
    using D = DitchSettings;
    CopyFlaggedFields(
        flags, target, source,
        {D::kDitchKind, D::kDitchValue, D::kProfileFromUI, D::kTopWidth, D::kBottomWidth, D::kDepth,
         D::kLeftAngle, D::kRightAngle, D::kSizeA, D::kWallThickness, D::kProfileIndex, D::kOffset1,
         D::kOffset2, D::kOffset3, D::kCurbPen, D::kPen3D, D::kSurfaceMaterial, D::kCutMaterial,
         D::kResolution});
}

}  // namespace

DitchCls::DitchCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

DitchCls::~DitchCls() = default;

Int32 DitchCls::ShowSettingsDialog(bool roadSelected, bool editing)
{
    DitchDialogData data;
    if (!RunDitchSettingsDialog(data, &settings, roadSelected, editing)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

// Measures the hatches of a profile. False means the attribute could not be read and all three
// values are 0; a profile without hatches returns true, also with zeros.
bool GetDitchProfileExtent(Int16 profileIndex, double& left, double& right, double& lowest)
{
    left = right = lowest = 0.0;
    API_Attribute profile;
    std::memset(&profile, 0, sizeof profile);
    profile.header.typeID = API_ProfileAttrID;
    profile.header.index = profileIndex;
    if (HostGetAttribute(&profile) != NoError) return false;
    API_AttributeDef defs;
    std::memset(&defs, 0, sizeof defs);
    if (HostGetAttributeDefs(API_ProfileAttrID, profileIndex, &defs) != NoError) return false;
    // A profile without shapes counts as empty.
    const Int32 count =
        defs.profile_shapes == nullptr
            ? 0
            : Int32(BMGetHandleSize(reinterpret_cast<GSHandle>(defs.profile_shapes)) /
                    GSSize(sizeof(API_ProfileShape)));
    bool first = true;
    for (Int32 i = 0; i < count; ++i) {
        const API_ProfileShape& shape = (*defs.profile_shapes)[i];
        if (shape.recordType != APIProfile_Hatch) continue;
        // Both sides start at 0, so the extent always includes the profile's origin: a hatch from
        // 0.5 to 2 gives left 0 and right 2. The lowest value starts from the first hatch instead,
        // so a profile lying wholly above 0 keeps its positive yMin.
        left = std::min(left, shape.xMin);
        right = std::max(right, shape.xMax);
        lowest = first ? shape.yMin : std::min(lowest, shape.yMin);
        first = false;
    }
    HostDisposeAttributeDefs(&defs);
    return true;
}

// Gives the sign of the offset that leads away from the road: -1 when its origin o lies left of
// the line, otherwise 1. A line without a segment gives 1.
double DitchSideSign(const API_Coord& o, bool mirrored, const TQ_List<TQ_Coord3DLong>& line)
{
    const Int32 n = line.Count();
    if (n < 2) return 1.0;
    const double d0 = std::hypot(o.x - line[0].x, o.y - line[0].y);
    const double d1 = std::hypot(o.x - line[n - 1].x, o.y - line[n - 1].y);
    // An origin on an end point has no side, as the cross product would be about 0. The mirrored
    // flag decides instead: at the start 1, or -1 when mirrored; at the end the reverse.
    if (d0 < kSamepoint || d1 < kSamepoint) {
        const double s = d1 < kSamepoint ? -1.0 : 1.0;
        return mirrored ? -s : s;
    }
    // The side is judged at the end nearer to the road's origin, on the first or the last segment,
    // because a bent line may have the origin on another side elsewhere.
    const TQ_Coord3DLong& a = d1 > d0 ? line[0] : line[n - 2];
    const TQ_Coord3DLong& b = d1 > d0 ? line[1] : line[n - 1];
    // With a at (0,0), b at (10,0) and o at (3,4) the product is 10 * 4 - 0 * 3 = 40, so the
    // origin lies left and the sign is -1.
    const double cross = (b.x - a.x) * (o.y - a.y) - (b.y - a.y) * (o.x - a.x);
    return cross > 0.0 ? -1.0 : 1.0;
}

// Samples the terrain along both edges of the ditch and gives each axis point the lower of the two
// heights, so on a cross slope the ditch follows its lower edge. With edge heights 4.2 and 3.9 the
// axis lies at 3.9.
bool SetDitchAxisHeights(DitchCls& ditch)
{
    const DitchSettings& s = ditch.settings;
    // A simple profile is centred on the axis, so a top width of 2 gives edges at -1 and 1. Other
    // profiles use the offsets that CreateAlongPolyline took from the profile's extent.
    const bool simple = s.profileFromUI == 1;
    const double leftDistance = simple ? -s.topWidth * 0.5 : s.offset1;
    const double rightDistance = simple ? s.topWidth * 0.5 : s.offset2;
    TQ_List<TQ_Coord3DLong> left, right;
    if (!OffsetAxis(ditch, leftDistance, left) || !OffsetAxis(ditch, rightDistance, right))
        return false;
    // Without the terrain's heights the ditch would lie at 0.
    if (!CalcZOnTriangles(ditch.terrainElement, left).AllAnswered() ||
        !CalcZOnTriangles(ditch.terrainElement, right).AllAnswered())
        return false;
    TQ_List<TQ_Coord3DLong>& axis = ditch.pathPoints3D;
    // The offset lines may differ from the axis in their number of points; the smallest count
    // keeps all three indexes in range.
    const Int32 n = std::min({axis.Count(), left.Count(), right.Count()});
    for (Int32 i = 0; i < n; ++i) axis[i].z = std::min(left[i].z, right[i].z);
    return true;
}

// Moves the axis away from the road by the distance ditchValue plus half the width, so the ditch's
// edge and not its middle keeps that distance. With ditchValue 0.5 and a simple top width of 2 the
// axis shifts by 1.5.
bool SetDitchAxisBesideRoad(DitchCls& ditch, const API_Element& road)
{
    const DitchSettings& s = ditch.settings;
    const double half = s.profileFromUI == 1 ? s.topWidth * 0.5 : s.offset2;
    TQ_List<TQ_Coord3DLong> drawn;
    // The drawn line is copied because it is still needed for the side and the heights, while
    // pathPoints3D is replaced at the end.
    if (!drawn.Append(ditch.pathPoints3D.Data(), ditch.pathPoints3D.Count())) return false;
    const double sign = DitchSideSign(road.object.position, road.object.mirrored, drawn);
    TQ_List<TQ_Coord3DLong> axis;
    if (!OffsetAxis(ditch, (s.ditchValue + half) * sign, axis)) return false;
    // The heights are taken on the drawn line and not under the shifted axis, so the ditch follows
    // the terrain where the user drew.
    if (!CalcZOnTriangles(ditch.terrainElement, drawn).AllAnswered()) return false;
    const Int32 n = std::min(axis.Count(), drawn.Count());
    for (Int32 i = 0; i < n; ++i) axis[i].z = drawn[i].z;
    ditch.pathPoints3D.Clear();
    return ditch.pathPoints3D.Append(axis.Data(), axis.Count());
}

// Expects finished heights in pathPoints3D. The points are made relative to the first one in
// place, so the path has to be computed again before another call.
bool BuildDitchObjects(DitchCls& ditch)
{
    TQ_List<TQ_Coord3DLong>& axis = ditch.pathPoints3D;
    if (axis.Count() < 2) return false;
    API_Element result;
    OperatorObjectDefaults defaults;
    if (!PrepareLinearObject(ditch.libPartIndex, ditch.settings.name, result, defaults))
        return false;
    const DitchSettings& s = ditch.settings;
    result.header.layer = s.layer;
    result.object.pen = s.pen3D;
    const API_Coord origin{axis[0].x, axis[0].y};
    for (Int32 i = 0; i < axis.Count(); ++i) {
        axis[i].x -= origin.x;
        axis[i].y -= origin.y;
    }
    result.header.story = ditch.terrainElement.header.story;
    result.object.position = origin;
    // offset3 is the negative depth: a mesh level of 0.2 and a depth of 0.5 put the object at
    // -0.3.
    result.object.level = ditch.terrainElement.mesh.level + s.offset3;

    const OpenOperatorLayer operatorLayer;
    // The copy is taken once position, level, pen and story are set, so both objects coincide;
    // only the layer of the cut differs.
    API_Element cut = result;
    cut.header.layer = operatorLayer.index;

    DitchLP view;
    view.Bind(defaults.memo.params);
    Int32 idTerrain = ditch.terrainElement.header.guid == APINULLGuid ? -1 : 0;
    DitchSettings written = s;
    // Parameters are written with onlyCut set to 1 first, because the cut object is created first
    // from this memo.
    bool ok = WriteNumber(view, "material_cut_surf", s.cutMaterial) &&
              TransferCurbNodes(view, axis, 1) && view.AccessLong(idTerrain, kParamIdTerrain, 1) &&
              SetOriginalMeshLevel(view, ditch.terrainElement.mesh.level,
                                   ditch.terrainElement.header.story, 1) &&
              TransferDitchSettings(view, written, 1) && WriteNumber(view, "onlyCut", 1);
    view.SetUnbound();
    if (!ok) return false;

    // The flag goes up before the first creation, and every failure exit below takes it down
    // before deleting anything.
    gOwnElementCreation = true;
    if (CreateElementAndSelect(&cut, &defaults.memo, false) != NoError) {
        gOwnElementCreation = false;
        return false;
    }
    // An already existing link is accepted as well, since the terrain is then linked to the cut
    // object already.
    const GSErrCode link = HostCreateSolidLink(ditch.terrainElement.header.guid, cut.header.guid,
                                               APISolid_Substract, 1);
    // The same memo is used again for the ditch itself: onlyCut returns to 0, and with sizeA 0
    // onlyFloorPlan is set too. It is unbound again before the memo goes to the creation call.
    view.Bind(defaults.memo.params);
    ok = (link == NoError || link == APIERR_LINKEXISTS) && WriteNumber(view, "onlyCut", 0) &&
         (s.sizeA != 0 || WriteNumber(view, "onlyFloorPlan", 1));
    view.SetUnbound();
    if (ok) ok = CreateElementAndSelect(&result, &defaults.memo, false) == NoError;
    if (!ok) {
        // A cut object without its ditch would go on cutting the terrain.
        gOwnElementCreation = false;
        DeletePlacedObject(cut);
        return false;
    }
    HostAttachElementObserver(result.header.guid, 0);
    // The ids need the guids of both objects, so they are written only after both exist. If an id
    // or a tag fails, both objects are deleted, so no half-connected pair remains.
    if (WriteOperatorIdParams(ditch, cut, result.header.guid, cut.header.guid, APINULLGuid,
                              kDitchKind) &&
        WriteOperatorIdParams(ditch, result, result.header.guid, cut.header.guid, APINULLGuid,
                              kDitchKind) &&
        TagDitchObjects(cut, result, ditch.terrainElement))
        return true;
    gOwnElementCreation = false;
    DeletePlacedObject(cut);
    DeletePlacedObject(result);
    return false;
}

Int32 DitchCls::CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain,
                                    const API_Element& road, bool roadSelected)
{
    if (!FindLibPartOrAskFolder(TQ_String("LV_DITCH"), &gDitchLibPartIndex, true, TQ_String(""),
                                APILib_ObjectID))
        return 0;
    libPartIndex = gDitchLibPartIndex;
    inputHead = polyline.header;
    // The terrain and the path are checked before the dialog opens, so no settings are entered for
    // a line that cannot carry a ditch.
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (gAppData == nullptr) return 0;
    gSettingsMode = SettingsMode::Create;
    settings = gAppData->ditchSettings;
    if (ShowSettingsDialog(roadSelected, false) != 0) return 0;
    // Stored before the offsets and the arc resolution are derived below, so these values, which
    // belong to this one ditch, stay out of the defaults.
    gAppData->ditchSettings = settings;

    // For a profile taken from an attribute, its measured extent supplies the edge offsets. If it
    // cannot be read, the offsets keep the values they had in the settings.
    if (settings.profileFromUI == 0) {
        double left = 0.0, right = 0.0, lowest = 0.0;
        if (GetDitchProfileExtent(settings.profileIndex, left, right, lowest)) {
            settings.offset1 = left;
            settings.offset2 = right;
        }
    }
    settings.offset3 = -settings.depth;
    Int16 roadResolution = 0;
    RoadLP roadView;
    // A ditch drawn with a road selected takes over the road's arc resolution, so both divide
    // their curves alike. Without a road, or if the reading fails, the ditch's own resolution
    // applies.
    if (roadSelected && ReadArcResolution(roadView, road, roadResolution)) {
        settings.ownArcResolution = 1;
        settings.arcResolution = roadResolution;
    } else {
        settings.ownArcResolution = 0;
        settings.arcResolution = settings.resolution;
    }

    // A ditch on the user's own path takes the terrain's heights as one
    // drawn alone does.
    const bool besideRoad = roadSelected && settings.ditchKind == 1;
    Int32 result = 0;
    // The command always returns NoError; the outcome leaves through result, which tells failed
    // heights from a failed placement. Without an axis nothing is built.
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        const bool axis =
            besideRoad ? SetDitchAxisBesideRoad(*this, road) : SetDitchAxisHeights(*this);
        if (!axis)
            result = TQ_ErrAltitudes;
        else if (!BuildDitchObjects(*this))
            result = TQ_ErrObject;
        return NoError;
    });
    return result;
}

void DitchCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    gSettingsMode = SettingsMode::Default;
    settings = gAppData->ditchSettings;
    if (ShowSettingsDialog(false, false) == 0) gAppData->ditchSettings = settings;
}

bool ReadFirstDitchSettings(DitchCls& ditch, const TQ_List<API_Element>& objects)
{
    if (objects.Count() == 0) return false;
    const API_Element& object = objects[0];
    ditch.settings.Clear();
    if (!ReadElementParams<DitchLP>(
            object, [&](DitchLP& view) { return TransferDitchSettings(view, ditch.settings, 0); }))
        return false;
    // These three values belong to the element and not to its parameters, so they are added after
    // the transfer.
    ditch.settings.layer = object.header.layer;
    ditch.settings.name = GetElementInfoString(object);
    ditch.settings.pen3D = object.object.pen;
    return true;
}

// Returns true at once if nothing was changed. Otherwise it stops at the first object that fails,
// and the ones before it stay rewritten.
bool RewriteSelectedDitches(DitchCls& ditch, TQ_List<API_Element>& objects)
{
    if (!AnyFlagSet(ditch.changeFlags, kDitchChangeFlagCount)) return true;
    HostDeselectAll();
    // Only fields filled with 0xFF are marked as changed, so the mask starts as zeros. Either pen
    // flag marks the object's pen.
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    if (ditch.changeFlags[DitchSettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (ditch.changeFlags[DitchSettings::kCurbPen] != 0 ||
        ditch.changeFlags[DitchSettings::kPen3D] != 0)
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element& object = objects[i];
        object.header.layer = ditch.settings.layer;
        object.object.pen = ditch.settings.pen3D;
        const bool done = RewriteObjectParams(
            object, mask,
            ditch.changeFlags[DitchSettings::kName] != 0 ? &ditch.settings.name : nullptr,
            [&](API_AddParType** params) {
                DitchLP view;
                view.Bind(params);
                DitchSettings own;
                // Reading the object's own values first keeps the unchanged ones: after a change
                // of depth alone, ditches with different widths still differ in width.
                bool ok = TransferDitchSettings(view, own, 0);
                if (ok) {
                    MergeChangedDitchFields(ditch.changeFlags, own, ditch.settings);
                    ok = TransferDitchSettings(view, own, 1);
                    // The cut's surface shows the cut material as well.
                    if (ok && ditch.changeFlags[DitchSettings::kCutMaterial] != 0)
                        ok = WriteNumber(view, "material_cut_surf", own.cutMaterial);
                }
                view.SetUnbound();
                return ok;
            });
        // The partner is synchronized only after the object itself has been rewritten, and a
        // failure of either step ends the loop.
        if (!done || !SyncLinkedDitchObject(object, TagKind::Ditch, true, 0)) return false;
    }
    return true;
}

// The dialog is opened in editing mode and without a road. The three steps share this instance's
// settings and change flags, so their order matters: read, ask, rewrite.
Int32 DitchCls::EditSelected(TQ_List<API_Element>& selected)
{
    return EditSelectedLinearObjects(
        selected, [&] { return ReadFirstDitchSettings(*this, selected); },
        [&] { return ShowSettingsDialog(false, true) == 0; },
        [&] { return RewriteSelectedDitches(*this, selected); });
}
