/*
 * Lays roads on a terrain along an open polyline or from a fill, and writes timing lines to the
 * host's report for the polyline way. Both ways find the library part, read terrain and input into
 * the RoadCls object, have the settings confirmed and then, in one undoable step, compute the
 * heights, set them on the edges and build the road. From a polyline the edges and the outline
 * must first be derived from width and type, while a fill brings its outline along. Contour lines
 * are renewed only after the undoable step has succeeded.
 */
#include "elements/roads/RoadCls.h"
#include "elements/roads/LinearElements.h"

#include <cstring>

#include "APIOperations.h"
#include "APIReport.h"
#include "dialogs/settings/RoadSettingsDialog.h"
#include "elements/roads/RoadGeometry.h"
#include "foundation/ErrorAlert.h"
#include "foundation/LibPartLookup.h"
#include "foundation/Localization.h"
#include "params/AppData.h"
#include "surface/ColouredAreas.h"
#include "terrain/HeightEngine.h"
#include "terrain/PolylineOffset.h"

Int32 gRoadLibPartIndex = -1;

namespace {

// Writes the timing lines: each stage's label and the milliseconds since
// the command started, read off the host's performance counter.
class StageClock {
public:
    StageClock() : start(HostPerformanceCounter()) {}
    void Line(const char* label) const
    {
        // The counter is divided by 1,000,000 to give whole milliseconds, so a difference of
        // 2,500,000 prints 2. The start is never reset: a stage's own duration is its figure less
        // the one before.
        const UInt32 ms = UInt32((HostPerformanceCounter() - start) / 1000000u);
        HostWriteReport("%s: %u", false, label, ms);
    }

private:
    UInt64 start;
};

bool FindRoadPart(RoadCls& road)
{
    const bool found = FindLibPartOrAskFolder(TQ_String("LV_ROAD"), &gRoadLibPartIndex, true,
                                              TQ_String(""), APILib_ObjectID);
    // On failure the road gets -1 instead of whatever the global index holds, so no later step can
    // work with a part that was not found.
    road.libPartIndex = found ? gRoadLibPartIndex : -1;
    return found;
}

// Copies the defaults into the road, runs the dialog and keeps what was
// confirmed as the next defaults. False when the user cancelled.
bool AskSettings(RoadCls& road, bool forPolyline)
{
    if (gAppData == nullptr) return false;
    gSettingsMode = SettingsMode::Create;
    road.settings = gAppData->roadSettings;
    // Type and width are open together, for a polyline only. On cancel the stored defaults keep
    // their values, since just the road's copy was handed to the dialog.
    if (road.ShowSettingsDialog(forPolyline, forPolyline, false) != 0) return false;
    gAppData->roadSettings = road.settings;
    gAppData->SetObstacleDisplay(road.settings.obstacleShow2D, road.settings.obstaclePen,
                                 road.settings.obstacleLineType);
    return true;
}

void RegenerateContourLines(const API_Element& terrain)
{
    if (gPaintContourServices.updateContourLines != nullptr)
        gPaintContourServices.updateContourLines(terrain);
}

// The side lines and axis of the road type on the drawn path (the road's
// pathSegments): 2 centred on it, 1 on its right, any other value on its
// left. Edge B always runs against the drawing direction, as the outline
// goes round.
bool LayOutRoadType(RoadCls& road, Int16 type, double full, const StageClock& clock)
{
    // With a full width of 6, half is 3. Type 2 sets the edges 3 to either side; type 1 keeps the
    // drawn line as edge A, with the axis 3 and edge B 6 to its right; otherwise the drawn line
    // becomes edge B and the others lie to its left.
    const double half = full * 0.5;
    if (type == 2) {
        OffsetPolyline(road, false, half, road.sideLineA, true);
        OffsetPolyline(road, true, half, road.sideLineB, true);
        clock.Line("Type2");
        return true;
    }
    TQ_List<PrimPoly> drawn;
    if (!InsertPrimPolyList(drawn, road.pathSegments, -1)) return false;
    TQ_List<PrimPoly> axis;
    if (type == 1) {
        OffsetPolyline(road, true, full, road.sideLineB, true);
        OffsetPolyline(road, true, half, axis, true);
        // The right-hand offset runs backwards, as edge B needs it; the axis must follow the
        // drawing direction and is turned round again.
        ReversePrimPolyList(axis);
        road.sideLineA.Clear();
        if (!InsertPrimPolyList(road.sideLineA, drawn, -1)) return false;
    } else {
        OffsetPolyline(road, false, full, road.sideLineA, true);
        OffsetPolyline(road, false, half, axis, true);
        road.sideLineB.Clear();
        if (!InsertPrimPolyList(road.sideLineB, drawn, -1)) return false;
        // This edge is a plain copy of the drawn line, so it has to be reversed here, unlike an
        // edge B made by a right-hand offset.
        ReversePrimPolyList(road.sideLineB);
    }
    // From here on pathSegments means the road's axis, no longer the drawn line. The offsets must
    // be finished before this, and both point lists are rebuilt to match.
    road.pathSegments.Clear();
    if (!InsertPrimPolyList(road.pathSegments, axis, -1) ||
        !BuildAxisPoints(road.pathSegments, road.pathPoints) ||
        !BuildAxisPoints3D(road.pathSegments, road.pathPoints3D))
        return false;
    clock.Line(type == 1 ? "Type1" : "Type3");
    return true;
}

}  // namespace

// Zeroed flags mean that no field counts as changed until a dialog has been confirmed.
RoadCls::RoadCls() : changeFlags{}
{
    settings.Clear();
    settings.SetDefaults();
}

RoadCls::~RoadCls() = default;

Int32 RoadCls::ShowSettingsDialog(bool typeSelectable, bool forPolyline, bool editing)
{
    RoadDialogData data;
    // The stored road width is offered only for a polyline; a fill has its own shape, and the
    // dialog then gets 0.1.
    data.width = forPolyline && gAppData != nullptr ? gAppData->generalSettings.roadWidth : 0.1;
    data.roadType = gAppData != nullptr ? gAppData->generalSettings.roadDialogChoice : 0;
    data.typeEditable = typeSelectable ? 1 : 0;
    if (!RunRoadSettingsDialog(data, &settings, forPolyline, editing)) return 1;
    TakeChangeFlags(changeFlags, data.changed);
    return 0;
}

bool SetRoadEdgeHeights(RoadCls& road, Int32* offTerrain)
{
    Int32 off = 0;
    // A local takes the count since offTerrain may be null; the count is passed on even when the
    // result is false.
    const bool done = SetDensifiedEdgeHeights(road, road.leftEdge, road.rightEdge, off);
    if (offTerrain != nullptr) *offTerrain = off;
    return done;
}

Int32 GenerateRoadFromLine(RoadCls& road, const API_Elem_Head& pathHead, const API_Element& terrain)
{
    const StageClock clock;
    // A missing part returns 0 like a cancelled dialog, so the caller sees no error in either
    // case.
    if (!FindRoadPart(road)) return 0;
    clock.Line("GetLPIIdxFull");

    road.inputHead = pathHead;
    if (!road.FillTerrainData(terrain, true)) return TQ_ErrObject;
    clock.Line("FillTerrainData");

    if (!road.ReadPolylineSegments()) return TQ_ErrObject;
    // The ends of a closed line would meet in a degenerate outline.
    if (road.pathClosed) return TQ_ErrPolygonNotOpen;
    clock.Line("PolyData");

    if (!AskSettings(road, true)) return 0;
    // A true answer from AskSettings implies that gAppData is set, so it is used here unchecked.
    // Width and type come from the general settings, not from the road's record.
    const double full = gAppData->generalSettings.roadWidth;
    const Int16 type = gAppData->generalSettings.roadDialogChoice;
    clock.Line("GettingLotOfStuff");
    clock.Line("UpdateObstacle");

    if (!LayOutRoadType(road, type, full, clock)) return TQ_ErrObject;
    if (!BuildOffsetOutline(road)) return TQ_ErrObject;
    clock.Line("UnifyParallels");

    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // A step's arguments are evaluated before the call, so the work is done first and its
        // label is written only on success. Once failed is set it stays set, and the chain below
        // stops at that step.
        auto step = [&](bool ok, const char* label) {
            if (!ok) failed = true;
            if (!failed && label != nullptr) clock.Line(label);
            return !failed;
        };
        // The outline hatch comes first and the objects last, all within one undo. The last step
        // has no label because its time shows in the line written after the command.
        if (step(road.CreateHatchFromPrims(road.terrainElement.header.story), "Hatchcreated") &&
            step(road.SplitPrimsAtSides(), "Causeway") && step(HeightsNew(road).ok, "HeightsNew") &&
            step(SetRoadEdgeHeights(road, &offTerrain), "HeightsTerrain"))
            step(BuildRoadObject(road), nullptr);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    clock.Line("Undoable creation");
    RegenerateContourLines(terrain);
    WarnPointsOffTerrain(offTerrain);
    clock.Line("Generating road from line");
    return 0;
}

Int32 RoadCls::CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain)
{
    if (!FindRoadPart(*this)) return 0;
    inputHead = fillHead;
    if (!FillTerrainData(terrain, true) || !ReadElementPrims(false, true, false, false, false))
        return TQ_ErrObject;
    if (!AskSettings(*this, false)) return 0;
    // No undoable step is open yet, so stopping here with 0 leaves no undo entry behind.
    if (!PickFirstAndLastSide() || !SplitPrimsAtSides()) return 0;

    bool failed = false;
    Int32 offTerrain = 0;
    HostUndoableCommand(ExternalCommandName(), [&]() -> GSErrCode {
        // Heights, edge heights and building run in this order, and the first failure skips the
        // rest. The result is carried out in failed, as the command itself gets NoError.
        failed = !HeightsNew(*this).ok || !SetRoadEdgeHeights(*this, &offTerrain) ||
                 !BuildRoadObject(*this);
        return NoError;
    });
    if (failed) return TQ_ErrObject;
    RegenerateContourLines(terrain);
    // The warning waits until the road stands; points off the terrain do not make the creation
    // fail.
    WarnPointsOffTerrain(offTerrain);
    return 0;
}
