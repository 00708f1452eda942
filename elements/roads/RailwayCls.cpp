/*
 * Lays railways on a terrain, along an open polyline or from a fill, and edits railways already
 * placed. Both ways of creation find the library part, read terrain and input, have the settings
 * confirmed in the dialog and then share one undoable step that computes heights, puts them on the
 * two edges and places the objects. The working data travels in the RailwayCls object, so the
 * order of the steps matters. Editing starts from the first selected object's settings and writes
 * just the fields flagged as changed into the selected objects.
 */
#include "elements/roads/RailwayCls.h"

#include <cstring>

#include "APIOperations.h"
#include "APIParams.h"
#include "GSArray.h"
#include "dialogs/settings/RailwaySettingsDialog.h"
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
#include "surface/ColouredAreas.h"
#include "terrain/ElementAccess.h"
#include "terrain/ElementCollection.h"
#include "terrain/HeightEngine.h"
#include "terrain/OperatorObjects.h"
#include "terrain/PolylineOffset.h"

Int32 gRailwayLibPartIndex = -1;

namespace {

bool FindRailwayPart(RailwayCls& railway)
{
    // The lookup keeps its result in the global index. When it fails the railway gets -1, so an
    // index from an earlier run cannot be taken for a found part.
    const bool found = FindLibPartOrAskFolder(TQ_String("LV_RAILWAY"), &gRailwayLibPartIndex, true,
                                              TQ_String(""), APILib_ObjectID);
    railway.libPartIndex = found ? gRailwayLibPartIndex : -1;
    return found;
}

void HandOnObstacleDisplay(const RailwaySettings& settings)
{
    // The obstacle display is held by gAppData apart from the railway defaults, so storing the
    // settings record alone would not pass these three values on.
    gAppData->SetObstacleDisplay(settings.obstacleShow2D, settings.obstaclePen,
                                 settings.obstacleLineType);
}

// Copies the defaults into the railway, runs the dialog and keeps what was
// confirmed as the next defaults. False when the user cancelled.
bool AskSettings(RailwayCls& railway, UInt16 flags)
{
    if (gAppData == nullptr) return false;
    gSettingsMode = SettingsMode::Create;
    // The dialog works on the railway's own copy, so a cancel leaves the stored defaults as they
    // were. After a true answer the caller can read gAppData without checking it again.
    railway.settings = gAppData->railwaySettings;
    if (railway.ShowSettingsDialog(flags) != 0) return false;
    gAppData->railwaySettings = railway.settings;
    HandOnObstacleDisplay(railway.settings);
    return true;
}

void RegenerateContourLines(const API_Element& terrain)
{
    // The service is a function pointer that may be unset; the contour lines then stay as they are
    // and the creation still counts as done.
    if (gPaintContourServices.updateContourLines != nullptr)
        gPaintContourServices.updateContourLines(terrain);
}

// The side lines and axis of the railway type on the drawn path: 2 centred
// on it, 1 on its right, any other value on its left. Edge B runs against
// the drawing direction, as the outline goes round.
bool LayOutRailwayType(RailwayCls& railway, Int16 type, double full)
{
    // With a full width of 4, half is 2: type 2 puts edges A and B 2 to either side of the drawn
    // line. That line is then already the axis, so pathSegments and its point lists stay
    // untouched.
    const double half = full * 0.5;
    if (type == 2) {
        OffsetPolyline(railway, false, half, railway.sideLineA, true);
        OffsetPolyline(railway, true, half, railway.sideLineB, true);
        return true;
    }
    TQ_List<PrimPoly> drawn;
    if (!InsertPrimPolyList(drawn, railway.pathSegments, -1)) return false;
    TQ_List<PrimPoly> axis;
    // With a full width of 4, type 1 keeps the drawn line as edge A, with the axis 2 and edge B 4
    // to its right.
    if (type == 1) {
        OffsetPolyline(railway, true, full, railway.sideLineB, true);
        OffsetPolyline(railway, true, half, axis, true);
        // An offset to the right comes back running against the drawing direction. That suits edge
        // B, but the axis has to be turned round to run as the line was drawn.
        ReversePrimPolyList(axis);
        railway.sideLineA.Clear();
        if (!InsertPrimPolyList(railway.sideLineA, drawn, -1)) return false;
    } else {
        OffsetPolyline(railway, false, full, railway.sideLineA, true);
        OffsetPolyline(railway, false, half, axis, true);
        railway.sideLineB.Clear();
        if (!InsertPrimPolyList(railway.sideLineB, drawn, -1)) return false;
        // Here the drawn line itself serves as edge B. Its copy still runs in the drawing
        // direction and must be reversed; the axis, offset to the left, needs no turning.
        ReversePrimPolyList(railway.sideLineB);
    }
    // The axis replaces the drawn line only now that the offsets are done. Both point lists are
    // rebuilt with it, or they would still describe the drawn line instead of the centre.
    railway.pathSegments.Clear();
    return InsertPrimPolyList(railway.pathSegments, axis, -1) &&
           BuildAxisPoints(railway.pathSegments, railway.pathPoints) &&
           BuildAxisPoints3D(railway.pathSegments, railway.pathPoints3D);
}

// The dialog's values of the flagged fields into an object's own; layer,
// pen and ID text reach the object otherwise, gauge and tie distance cannot
// be changed while editing.
void MergeChangedRailwayFields(const UInt8* flags, RailwaySettings& target,
                               const RailwaySettings& source)
{
    using R = RailwaySettings;
    // A field whose flag is not set keeps the object's own value, so objects that differ in it
    // still differ after a common edit.
    CopyFlaggedFields(
        flags, target, source,
        {R::kLeftCutAngle, R::kRightCutAngle, R::kLeftFillAngle, R::kRightFillAngle,
         R::kRailMaterial, R::kTieMaterial, R::kSurfaceMaterial, R::kFillMaterial, R::kCutMaterial,
         R::kResolution, R::kShow2D, R::kPen2D, R::kObstacleShow2D, R::kObstaclePen,
         R::kObstacleLineType, R::kCutExtension, R::kFillExtension, R::kHasTrack, R::kDoubleTrack});
}

}  // namespace

// The change flags start at zero, so a rewrite before any confirmed dialog finds nothing to do.
RailwayCls::RailwayCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

RailwayCls::~RailwayCls() = default;

Int32 RailwayCls::ShowSettingsDialog(UInt16 flags)
{
    RailwayDialogData data;
    const bool widthEditable = (flags & kRailwayWidthEditable) != 0;
    // Creation along a line passes 1 + 2 = 3, so type and width are open; editing passes 2 + 4 =
    // 6, so the type is fixed. Without the width bit the dialog gets 0.1 as its width.
    data.width = widthEditable && gAppData != nullptr ? gAppData->generalSettings.roadWidth : 0.1;
    data.gauge = settings.trackGauge;
    data.tieDistance = settings.tieDistance;
    data.railwayType = gAppData != nullptr ? gAppData->generalSettings.railwayDialogChoice : 0;
    data.typeEditable = (flags & kRailwayTypeChoice) != 0 ? 1 : 0;
    if (!RunRailwaySettingsDialog(data, &settings, widthEditable, (flags & kRailwayEditing) != 0))
        return 1;
    // The flags are taken over only on confirmation; a cancelled dialog leaves those of the last
    // confirmed one in place.
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool SetRailwayEdgeHeights(RailwayCls& railway, Int32* offTerrain)
{
    // The count goes through a local because the caller may pass no pointer. It is handed out even
    // when the heights failed, so the result must be checked first.
    Int32 off = 0;
    const bool done = SetDensifiedEdgeHeights(railway, railway.leftEdge, railway.rightEdge, off);
    if (offTerrain != nullptr) *offTerrain = off;
    return done;
}

bool BuildRailwayObjects(RailwayCls& railway)
{
    RailwayLP view;
    CutFillResultPlacement placement;
    placement.libPartIndex = railway.libPartIndex;
    placement.infoText = railway.settings.name;
    placement.pen = railway.settings.pen3D;
    placement.resultLayer = railway.settings.layer;
    placement.kind = TagKind::Railway;
    placement.resultCopy = &ElementTag::extraRef;
    // The placement calls this while it has view bound to an object's parameters, hence the
    // captures by reference. The last argument 1 writes, where 0 reads; the original ID is written
    // as a null GUID.
    placement.writeOwn = [&] {
        API_Guid original = APINULLGuid;
        return TransferRailwayOriginalId(view, original, 1) &&
               TransferRailwaySettings(view, railway.settings, 1);
    };
    if (!PlaceCutFillResult(railway, railway.leftEdge, railway.rightEdge, view, placement))
        return false;
    bool full = false;
    HostAutomate(APIDo_Rebuild, &full);
    return true;
}

namespace {

// After prepare, the railway's heights and objects in one undoable step;
// then the terrain's contour lines anew and a word on points off it.
Int32 BuildInOneStep(RailwayCls& railway, const API_Element& terrain,
                     const std::function<bool()>& prepare)
{
    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // The chain stops at the first failure, and its order is fixed: the placement needs the
        // edges that SetRailwayEdgeHeights has filled. The outcome leaves through failed, not
        // through the command's return code.
        failed = !prepare() || !HeightsNew(railway).ok ||
                 !SetRailwayEdgeHeights(railway, &offTerrain) || !BuildRailwayObjects(railway);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    WarnPointsOffTerrain(offTerrain);
    return 0;
}

}  // namespace

Int32 RailwayCls::CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain)
{
    // A part that is not found ends the command with 0, just as a cancelled dialog does, so 0 does
    // not prove that a railway was placed.
    if (!FindRailwayPart(*this)) return 0;
    inputHead = polyline.header;
    if (!FillTerrainData(terrain, true) || !ReadPolylineSegments()) return TQ_ErrObject;
    // The ends of a closed line would meet in a degenerate outline.
    if (pathClosed) return TQ_ErrPolygonNotOpen;
    if (!AskSettings(*this, kRailwayTypeChoice | kRailwayWidthEditable)) return 0;
    // Width and type are not part of the railway settings; they are read from the general settings
    // after the dialog has been confirmed.
    const double full = gAppData->generalSettings.roadWidth;
    const Int16 type = gAppData->generalSettings.railwayDialogChoice;
    if (!LayOutRailwayType(*this, type, full) || !BuildOffsetOutline(*this)) return TQ_ErrObject;

    // The hatch is made from the outline on the terrain's story inside the undoable step, so one
    // undo covers it together with the objects.
    return BuildInOneStep(*this, terrain, [&] {
        return CreateHatchFromPrims(terrainElement.header.story) && SplitPrimsAtSides();
    });
}

Int32 RailwayCls::CreateFromFill(const API_Element& fill, const API_Element& terrain)
{
    if (!FindRailwayPart(*this)) return 0;
    inputHead = fill.header;
    if (!FillTerrainData(terrain, true) || !ReadElementPrims(false, true, false, false, false))
        return TQ_ErrObject;
    // No flag is passed: the fill's own outline gives the shape, so neither type nor width is open
    // in the dialog.
    if (!AskSettings(*this, 0)) return 0;
    if (!PickFirstAndLastSide() || !SplitPrimsAtSides()) return 0;

    // The sides are already picked and split before the undoable step begins, which leaves prepare
    // nothing to do.
    return BuildInOneStep(*this, terrain, [] { return true; });
}

void RailwayCls::EditDefaultSettings()
{
    if (gAppData == nullptr) return;
    settings = gAppData->railwaySettings;
    // The mode tells the dialog that defaults are edited. On cancel only this object's settings
    // have changed, not the stored ones.
    gSettingsMode = SettingsMode::Default;
    if (ShowSettingsDialog(kRailwayTypeChoice) != 0) return;
    gAppData->railwaySettings = settings;
    HandOnObstacleDisplay(settings);
}

bool ReadFirstRailwaySettings(RailwayCls& railway, const TQ_List<API_Element>& objects)
{
    if (objects.Count() == 0) return false;
    const API_Element& object = objects[0];
    railway.settings.Clear();
    if (!ReadElementParams<RailwayLP>(object, [&](RailwayLP& view) {
            return TransferRailwaySettings(view, railway.settings, 0);
        }))
        return false;
    // Layer, ID text and 3D pen live in the element itself rather than in its parameters, so they
    // are added after the transfer.
    railway.settings.layer = object.header.layer;
    railway.settings.name = GetElementInfoString(object);
    railway.settings.pen3D = object.object.pen;
    return true;
}

bool RewriteSelectedRailways(RailwayCls& railway, TQ_List<API_Element>& objects)
{
    // This test comes before the deselection, so a dialog confirmed without changes leaves the
    // selection standing too.
    if (!AnyFlagSet(railway.changeFlags, kRailwayChangeFlagCount)) return true;
    HostDeselectAll();
    API_Element mask;
    // The host writes only the fields whose mask bits are set. With just the layer flagged, the
    // pen assigned in the loop below stays out of the stored object because its mask is zero.
    std::memset(&mask, 0, sizeof mask);
    if (railway.changeFlags[RailwaySettings::kLayer] != 0)
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (railway.changeFlags[RailwaySettings::kPen3D] != 0)
        std::memset(&mask.object.pen, 0xFF, sizeof mask.object.pen);
    for (Int32 i = 0; i < objects.Count(); ++i) {
        API_Element& object = objects[i];
        object.header.layer = railway.settings.layer;
        object.object.pen = railway.settings.pen3D;
        const bool done = RewriteObjectParams(
            object, mask,
            railway.changeFlags[RailwaySettings::kName] != 0 ? &railway.settings.name : nullptr,
            [&](API_AddParType** params) {
                RailwayLP view;
                view.Bind(params);
                RailwaySettings own;
                bool ok = TransferRailwaySettings(view, own, 0);
                // The object's own settings are read first, merged and written back whole; writing
                // the dialog's record directly would give each object the first one's values.
                if (ok) {
                    MergeChangedRailwayFields(railway.changeFlags, own, railway.settings);
                    // The language parameter counts from 1, so index 0 is written as 1. A negative
                    // answer from SetDoubleByName makes the rewrite fail.
                    ok = TransferRailwaySettings(view, own, 1) &&
                         view.SetDoubleByName("language", double(gLanguageIndex + 1)) >= 0;
                }
                // The parameters belong to the memo held by RewriteObjectParams, so the view lets
                // go of them on success and failure alike before that memo is written back.
                view.SetUnbound();
                return ok;
            });
        // The objects linked to this one must follow it, or cut, fill and result would show
        // different settings. The first failure ends the loop.
        if (!done || !SyncLinkedResultObjects(object, TagKind::Railway, true)) return false;
    }
    return true;
}

Int32 RailwayCls::EditSelected(TQ_List<API_Element>& selected)
{
    // The order matters: the first object's settings fill the record that the dialog shows, and
    // the dialog sets the flags that the rewrite obeys.
    return EditSelectedLinearObjects(
        selected, [&] { return ReadFirstRailwaySettings(*this, selected); },
        [&] { return ShowSettingsDialog(kRailwayWidthEditable | kRailwayEditing) == 0; },
        [&] { return RewriteSelectedRailways(*this, selected); });
}
