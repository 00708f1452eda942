#include "params/RoadTransfers.h"

#include "params/TransferSteps.h"

namespace {

// The railway part counts its tracks; the record keeps whether it has a track
// and whether that track is double.
struct RailwayTracks {
    Int16 hasTrack;
    Int16 doubleTrack;
};

RailwayTracks RailwayTracksOf(Int16 trackCount)
{
    if (trackCount == 1) return {1, 0};
    if (trackCount == 2) return {1, 1};
    return {0, trackCount};
}

}  // namespace

bool TransferRoadSettings(RoadLP& view, RoadSettings& r, UInt16 mode)
{
    Int16 useNewSlope = 0;
    TransferSteps steps(view, mode);
    steps.Double(43, r.leftCutAngle)
        .Double(44, r.rightCutAngle)
        .Double(45, r.leftFillAngle)
        .Double(46, r.rightFillAngle);
    EarthworkLook(steps, r.surfaceMaterial, r)
        .Double(19, r.cutExtension)
        .Double(18, r.fillExtension)
        .Double(71, r.cutDepth)
        .Double(70, r.fillDepth)
        .Short(35, r.obstacleLineType)
        // A road part without "use_new_slope" is not one this reading knows.
        .ReadDouble(19, r.cutExtension)
        .ReadDouble(18, r.fillExtension)
        .ReadDouble(71, r.cutDepth)
        .ReadDouble(70, r.fillDepth)
        .ReadShort(69, useNewSlope);
    return steps.Finish();
}

bool TransferSectionSettings(RoadLP& view, SectionSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Double(59, r.bottomLevel)
        .Short(52, r.straightPen)
        .Short(53, r.curvePen)
        .Short(55, r.terrainPen)
        .Short(60, r.leaderLineType)
        .Short(51, r.leaderPen)
        .Short(61, r.gridLineType)
        .Short(54, r.gridPen)
        .Font(56, r.font)
        .Double(57, r.textSize)
        .Short(58, r.textPen)
        .Short(62, r.showPlan)
        .Short(63, r.showLeft)
        .Short(64, r.showRight)
        .Short(65, r.flipLeft)
        .Short(66, r.flipRight);
    return steps.Finish();
}

bool TransferSideWalkSettings(SideWalkLP& view, SideWalkSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Short(23, r.surfaceMaterial)
        .Short(25, r.fillMaterial)
        .Short(24, r.cutMaterial)
        .Short(34, r.resolution)
        .Double(43, r.thickness)
        .Short(26, r.show2D)
        .Short(33, r.pen2D)
        .Short(44, r.leftSide);
    return steps.Finish();
}

bool TransferRailwaySettings(RailwayLP& view, RailwaySettings& r, UInt16 mode)
{
    Int16 trackCount = r.doubleTrack != 0 ? 2 : 1;
    double cutIncrement = 0.0;
    double fillIncrement = 0.0;
    Int16 useNewSlope = 0;

    // The extensions live in the depth parameters and are read back from
    // them; the railway part must still carry its increment parameters and
    // "use_new_slope".
    TransferSteps steps(view, mode);
    steps.Double(43, r.leftCutAngle)
        .Double(44, r.rightCutAngle)
        .Double(45, r.leftFillAngle)
        .Double(46, r.rightFillAngle)
        .Short(74, r.railMaterial)
        .Short(75, r.tieMaterial);
    EarthworkLook(steps, r.surfaceMaterial, r)
        .Double(71, r.cutExtension)
        .Double(70, r.fillExtension)
        .Short(35, r.obstacleLineType)
        .Short(72, trackCount)
        .Double(73, r.trackGauge)
        .Double(76, r.tieDistance)
        .Short(77, r.levelCrossing)
        .ReadDouble(19, cutIncrement)
        .ReadDouble(18, fillIncrement)
        .ReadShort(69, useNewSlope);
    if (!steps.Finish()) return false;
    if (steps.Writing()) return true;

    const RailwayTracks tracks = RailwayTracksOf(trackCount);
    r.hasTrack = tracks.hasTrack;
    r.doubleTrack = tracks.doubleTrack;
    return true;
}

bool TransferDitchSettings(DitchLP& view, DitchSettings& r, UInt16 mode)
{
    Int16 arcResolution = r.ownArcResolution != 0 ? r.arcResolution : r.resolution;

    // Each geometry value goes into the plain parameter and its cut
    // counterpart, and comes back from the cut one.
    TransferSteps steps(view, mode);
    steps.Short(43, r.profileFromUI)
        .WriteDouble(47, r.topWidth)
        .Double(50, r.topWidth)
        .WriteDouble(48, r.bottomWidth)
        .Double(51, r.bottomWidth)
        .WriteDouble(49, r.depth)
        .Double(52, r.depth)
        .Double(53, r.leftAngle)
        .Double(54, r.rightAngle)
        .Double(55, r.wallThickness)
        .Short(44, r.profileIndex)
        .Short(56, r.curbPen)
        .Short(57, r.pen3D)
        .Short(45, r.surfaceMaterial)
        .Short(46, r.cutMaterial)
        .Short(0, r.sizeA)
        .Short(59, r.resolution)
        .WriteShort(60, arcResolution)
        .ReadShort(60, r.arcResolution);
    return steps.Finish();
}

bool TransferCurbSettings(CurbLP& view, CurbSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Short(44, r.profileFromUI)
        .Short(45, r.profileIndex)
        .Short(46, r.surfaceMaterial)
        .Double(47, r.topWidth)
        .Double(48, r.leftAngle)
        .Double(49, r.rightAngle)
        .Double(50, r.height)
        .Short(51, r.curbPen)
        .Short(52, r.pen3D)
        .WriteShort(53, r.resolution)
        .Short(54, r.resolution);
    return steps.Finish();
}

bool TransferGradientSettings(GradientLP& view, GradientSettings& r, UInt16 mode)
{
    TransferSteps steps(view, mode);
    steps.Short(45, r.textColour)
        .Short(47, r.bold)
        .Short(48, r.italic)
        .Short(49, r.underline)
        .Short(46, r.fontSize)
        .Short(44, r.lineColour)
        .Short(50, r.formatUnit)
        .Double(51, r.directionX)
        .Double(52, r.directionY)
        .Double(43, r.slope);
    return steps.Finish();
}
