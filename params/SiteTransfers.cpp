/*
 * Each transfer runs one table of parameter indices against the fields of a settings record, and
 * the same chain of steps serves both directions. A write reaches the part step by step, while a
 * read is only staged until Finish stores it, so a transfer changes the record directly only after
 * Finish has succeeded. Building and basin heights pass through locals because their parts split a
 * height in two, and the two marker kinds share their opening rows through one helper.
 */
#include "params/SiteTransfers.h"

#include "params/ProjectOffset.h"
#include "params/TransferSteps.h"

namespace {

// The bridge part counts its tracks; the record keeps a double-track flag.
Int16 BridgeTrackCount(Int16 doubleTrack)
{
    // Every flag other than 1 counts as a single track: 0 gives 1 and 1 gives 2.
    return doubleTrack == 1 ? 2 : 1;
}

Int16 BridgeDoubleTrack(Int16 trackCount)
{
    if (trackCount == 2) return 1;
    if (trackCount == 1) return 0;
    // A count that matches neither flag value enters the record unchanged, so 3 stays 3; writing
    // that record later would give the part 1.
    return trackCount;
}

// The indices of the fields both marker parts carry.
struct MarkerIndices {
    Int32 markerPen;
    Int32 textAngle;
    Int32 textPen;
    Int32 italic;
};

// The rows up to the italic flag, which both parts share.
TransferSteps& MarkerHead(TransferSteps& steps, MarkerSettings& r, const MarkerIndices& at)
{
    // The same steps object is handed back, so the caller adds the rows of its own part to the
    // chain. Only the four indices in "at" differ between the parts; 3 to 6 are common.
    return steps.Short(3, r.type)
        .Double(4, r.size)
        .Short(at.markerPen, r.markerPen)
        .Double(at.textAngle, r.textAngle)
        .Short(at.textPen, r.textPen)
        .Font(5, r.font)
        .Double(6, r.textSize)
        .Short(at.italic, r.italic);
}

}  // namespace

bool TransferDiggingSettings(DiggingLP& view, DiggingSettings& r, unsigned char sloped, UInt16 mode)
{
    TransferSteps steps(view, mode);
    // The view's flag is not staged: it changes before the first parameter is read and keeps the
    // new value even when the read fails.
    if (steps.Reading()) view.sloped = sloped;
    // Exactly 1 selects the slope; with another value parameter 47 is not touched.
    const bool withSlope = sloped == 1;

    if (withSlope) steps.WriteDouble(47, r.slope);
    steps.Double(45, r.level).Double(43, r.cutAngle).Double(44, r.fillAngle);
    EarthworkLook(steps, r.topMaterial, r)
        .Short(35, r.obstacleLineType)
        .Double(19, r.cutExtension)
        .Double(18, r.fillExtension);
    if (withSlope) steps.ReadDouble(47, r.slope);
    if (!steps.Finish()) return false;
    // A write ends here, so it leaves the record as it was.
    if (steps.Writing()) return true;

    r.sloped = sloped;
    // No slope was read for a flat plateau, so a value left from an earlier sloped one is cleared.
    if (!withSlope) r.slope = 0.0;
    return true;
}

bool TransferBuildingSettings(BuildingLP& view, BuildingSettings& r, UInt16 mode)
{
    double partHeight = 0.0;
    double negativeLevel = 0.0;
    // For a write this gives the two values to send: 3 becomes 3 and 0, -1.5 becomes 0 and -1.5.
    // In a read both are overwritten. They must outlive Finish, because the steps keep pointers to
    // them.
    SplitHeight(r.height, partHeight, negativeLevel);

    TransferSteps steps(view, mode);
    steps.Short(8, r.pen3D)
        .Short(43, r.material)
        .Short(44, r.showRoof)
        .Double(45, r.roofAngle)
        .Short(46, r.roofMaterial)
        .Short(47, r.fill)
        .Short(31, r.fillPen)
        .Short(32, r.fillBackgroundPen)
        .Short(33, r.pen2D)
        .Double(2, partHeight)
        .Double(48, negativeLevel)
        .Short(34, r.resolution)
        .Double(49, r.buildingH);
    if (!steps.Finish()) return false;
    // Finish has filled the locals by now. The sum undoes the split, as one half is 0 after a
    // write: 0 + -1.5 gives -1.5.
    if (steps.Reading()) r.height = partHeight + negativeLevel;
    return true;
}

bool TransferBasinSettings(BasinLP& view, BasinSettings& r, UInt16 mode)
{
    double partHeight = 0.0;
    double negativeLevel = 0.0;
    // The split works as for the building, but the depth goes to parameter 46 here instead of 48.
    SplitHeight(r.height, partHeight, negativeLevel);

    TransferSteps steps(view, mode);
    steps.Double(2, partHeight)
        .Double(46, negativeLevel)
        .Short(8, r.pen3D)
        .Short(23, r.material)
        .Short(45, r.fill)
        .Short(31, r.fillPen)
        .Short(32, r.fillBackgroundPen)
        .Short(33, r.pen2D)
        .Short(44, r.showFill);
    if (!steps.Finish()) return false;
    if (steps.Reading()) r.height = partHeight + negativeLevel;
    return true;
}

bool TransferWallSettings(WallLP& view, WallSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Short(8, r.pen3D)
        .Short(43, r.material)
        .Double(44, r.thickness)
        .Text(45, r.position)
        .Short(46, r.fill)
        .Short(31, r.fillPen)
        .Short(32, r.fillBackgroundPen)
        .Short(33, r.pen2D)
        .Double(2, r.height)
        .Short(34, r.resolution);
    return steps.Finish();
}

bool TransferBridgeSettings(BridgeLP& view, BridgeSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    // The double-track flag is the one row that is converted on its way: parameter 59 holds 1 or 2
    // for the flag's 0 or 1.
    steps.Short(8, r.pen3D)
        .Short(43, r.material)
        .Short(54, r.roadMaterial)
        .Short(55, r.sideWalkMaterial)
        .Double(44, r.roadWidth)
        .Text(45, r.position)
        .Short(46, r.fill)
        .Double(47, r.thickness)
        .Short(31, r.fillPen)
        .Short(32, r.fillBackgroundPen)
        .Short(33, r.pen2D)
        .Short(48, r.sideWalkLeft)
        .Short(49, r.sideWalkRight)
        .Double(50, r.sideWalkWidthLeft)
        .Double(51, r.sideWalkThickLeft)
        .Double(52, r.sideWalkWidthRight)
        .Double(53, r.sideWalkThickRight)
        .Short(56, r.railingLeft)
        .Short(57, r.railingRight)
        .Short(58, r.railway)
        .Coded(59, r.doubleTrack, BridgeTrackCount, BridgeDoubleTrack)
        .Double(60, r.tieDistance)
        .Double(61, r.trackGauge);
    return steps.Finish();
}

bool TransferObstacleSettings(ObstacleLP& view, ObstacleSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Double(2, r.height)
        .Double(43, r.leftAngle)
        .Double(44, r.rightAngle)
        .Short(34, r.resolution)
        .Short(46, r.material)
        .Short(33, r.pen2D)
        .Short(45, r.fill)
        .Short(31, r.fillPen)
        .Short(32, r.fillBackgroundPen);
    return steps.Finish();
}

bool TransferLevelMarkerSettings(MarkerLP& view, MarkerSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    // The braces fill markerPen, textAngle, textPen and italic in that order, so the pen is at 18
    // and the angle at 20.
    MarkerHead(steps, r, {18, 20, 19, 7}).Short(25, r.active);
    return steps.Finish();
}

bool TransferPointMarkerSettings(MarkerPtLP& view, MarkerSettings& r, UInt16 mode)
{
    // WriteDouble needs a variable to refer to, hence the locals. With a project offset of 1000
    // the part receives -1000; a read skips both rows and leaves the offset alone.
    double offsetX = -gProjectOffsetX;
    double offsetY = -gProjectOffsetY;
    TransferSteps steps(view, mode);
    MarkerHead(steps, r, {13, 15, 14, 16})
        .Short(10, r.showLevel)
        .Short(12, r.showComment)
        .Short(11, r.showCode)
        .Short(19, r.active)
        .WriteDouble(17, offsetX)
        .WriteDouble(18, offsetY);
    return steps.Finish();
}
