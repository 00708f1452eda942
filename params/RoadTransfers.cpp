#include "params/RoadTransfers.h"

#include <utility>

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

bool TransferRoadSettings(RoadLP& view, RoadSettings& record, UInt16 mode)
{
    double leftCutAngle = record.leftCutAngle;
    double rightCutAngle = record.rightCutAngle;
    double leftFillAngle = record.leftFillAngle;
    double rightFillAngle = record.rightFillAngle;
    Int16 surfaceMaterial = record.surfaceMaterial;
    Int16 fillMaterial = record.fillMaterial;
    Int16 cutMaterial = record.cutMaterial;
    Int16 resolution = record.resolution;
    Int16 show2D = record.show2D;
    Int16 pen2D = record.pen2D;
    Int16 obstacleShow2D = record.obstacleShow2D;
    Int16 obstaclePen = record.obstaclePen;
    double cutExtension = record.cutExtension;
    double fillExtension = record.fillExtension;
    double cutDepth = record.cutDepth;
    double fillDepth = record.fillDepth;
    Int16 obstacleLineType = record.obstacleLineType;
    Int16 useNewSlope = 0;

    TransferSteps steps(view, mode);
    steps.Double(43, leftCutAngle)
        .Double(44, rightCutAngle)
        .Double(45, leftFillAngle)
        .Double(46, rightFillAngle)
        .Short(23, surfaceMaterial)
        .Short(25, fillMaterial)
        .Short(24, cutMaterial)
        .Short(34, resolution)
        .Short(26, show2D)
        .Short(33, pen2D)
        .Short(37, obstacleShow2D)
        .Short(36, obstaclePen)
        .Double(19, cutExtension)
        .Double(18, fillExtension)
        .Double(71, cutDepth)
        .Double(70, fillDepth)
        .Short(35, obstacleLineType)
        // A road part without "use_new_slope" is not one this reading knows.
        .ReadDouble(19, cutExtension)
        .ReadDouble(18, fillExtension)
        .ReadDouble(71, cutDepth)
        .ReadDouble(70, fillDepth)
        .ReadShort(69, useNewSlope);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.leftCutAngle = leftCutAngle;
    record.rightCutAngle = rightCutAngle;
    record.leftFillAngle = leftFillAngle;
    record.rightFillAngle = rightFillAngle;
    record.surfaceMaterial = surfaceMaterial;
    record.fillMaterial = fillMaterial;
    record.cutMaterial = cutMaterial;
    record.resolution = resolution;
    record.show2D = show2D;
    record.pen2D = pen2D;
    record.obstacleShow2D = obstacleShow2D;
    record.obstaclePen = obstaclePen;
    record.cutExtension = cutExtension;
    record.fillExtension = fillExtension;
    record.cutDepth = cutDepth;
    record.fillDepth = fillDepth;
    record.obstacleLineType = obstacleLineType;
    return true;
}

bool TransferSectionSettings(RoadLP& view, SectionSettings& record, UInt16 mode)
{
    double bottomLevel = record.bottomLevel;
    Int16 straightPen = record.straightPen;
    Int16 curvePen = record.curvePen;
    Int16 terrainPen = record.terrainPen;
    Int16 leaderLineType = record.leaderLineType;
    Int16 leaderPen = record.leaderPen;
    Int16 gridLineType = record.gridLineType;
    Int16 gridPen = record.gridPen;
    TQ_String font;
    double textSize = record.textSize;
    Int16 textPen = record.textPen;
    Int16 showPlan = record.showPlan;
    Int16 showLeft = record.showLeft;
    Int16 showRight = record.showRight;
    Int16 flipLeft = record.flipLeft;
    Int16 flipRight = record.flipRight;

    TransferSteps steps(view, mode);
    steps.Double(59, bottomLevel)
        .Short(52, straightPen)
        .Short(53, curvePen)
        .Short(55, terrainPen)
        .Short(60, leaderLineType)
        .Short(51, leaderPen)
        .Short(61, gridLineType)
        .Short(54, gridPen)
        .Text(56, record.font, font)
        .Double(57, textSize)
        .Short(58, textPen)
        .Short(62, showPlan)
        .Short(63, showLeft)
        .Short(64, showRight)
        .Short(65, flipLeft)
        .Short(66, flipRight);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;
    if (!ResolveFontName(font)) return false;

    record.bottomLevel = bottomLevel;
    record.straightPen = straightPen;
    record.curvePen = curvePen;
    record.terrainPen = terrainPen;
    record.leaderLineType = leaderLineType;
    record.leaderPen = leaderPen;
    record.gridLineType = gridLineType;
    record.gridPen = gridPen;
    record.font = std::move(font);
    record.textSize = textSize;
    record.textPen = textPen;
    record.showPlan = showPlan;
    record.showLeft = showLeft;
    record.showRight = showRight;
    record.flipLeft = flipLeft;
    record.flipRight = flipRight;
    return true;
}

bool TransferSideWalkSettings(SideWalkLP& view, SideWalkSettings& record, UInt16 mode)
{
    Int16 surfaceMaterial = record.surfaceMaterial;
    Int16 fillMaterial = record.fillMaterial;
    Int16 cutMaterial = record.cutMaterial;
    Int16 resolution = record.resolution;
    double thickness = record.thickness;
    Int16 show2D = record.show2D;
    Int16 pen2D = record.pen2D;
    Int16 leftSide = record.leftSide;

    TransferSteps steps(view, mode);
    steps.Short(23, surfaceMaterial)
        .Short(25, fillMaterial)
        .Short(24, cutMaterial)
        .Short(34, resolution)
        .Double(43, thickness)
        .Short(26, show2D)
        .Short(33, pen2D)
        .Short(44, leftSide);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.surfaceMaterial = surfaceMaterial;
    record.fillMaterial = fillMaterial;
    record.cutMaterial = cutMaterial;
    record.resolution = resolution;
    record.thickness = thickness;
    record.show2D = show2D;
    record.pen2D = pen2D;
    record.leftSide = leftSide;
    return true;
}

bool TransferRailwaySettings(RailwayLP& view, RailwaySettings& record, UInt16 mode)
{
    double leftCutAngle = record.leftCutAngle;
    double rightCutAngle = record.rightCutAngle;
    double leftFillAngle = record.leftFillAngle;
    double rightFillAngle = record.rightFillAngle;
    Int16 railMaterial = record.railMaterial;
    Int16 tieMaterial = record.tieMaterial;
    Int16 surfaceMaterial = record.surfaceMaterial;
    Int16 fillMaterial = record.fillMaterial;
    Int16 cutMaterial = record.cutMaterial;
    Int16 resolution = record.resolution;
    Int16 show2D = record.show2D;
    Int16 pen2D = record.pen2D;
    Int16 obstacleShow2D = record.obstacleShow2D;
    Int16 obstaclePen = record.obstaclePen;
    double cutExtension = record.cutExtension;
    double fillExtension = record.fillExtension;
    Int16 obstacleLineType = record.obstacleLineType;
    Int16 trackCount = record.doubleTrack != 0 ? 2 : 1;
    double trackGauge = record.trackGauge;
    double tieDistance = record.tieDistance;
    Int16 levelCrossing = record.levelCrossing;
    double cutIncrement = 0.0;
    double fillIncrement = 0.0;
    Int16 useNewSlope = 0;

    // The extensions live in the depth parameters and are read back from
    // them; the railway part must still carry its increment parameters and
    // "use_new_slope".
    TransferSteps steps(view, mode);
    steps.Double(43, leftCutAngle)
        .Double(44, rightCutAngle)
        .Double(45, leftFillAngle)
        .Double(46, rightFillAngle)
        .Short(74, railMaterial)
        .Short(75, tieMaterial)
        .Short(23, surfaceMaterial)
        .Short(25, fillMaterial)
        .Short(24, cutMaterial)
        .Short(34, resolution)
        .Short(26, show2D)
        .Short(33, pen2D)
        .Short(37, obstacleShow2D)
        .Short(36, obstaclePen)
        .Double(71, cutExtension)
        .Double(70, fillExtension)
        .Short(35, obstacleLineType)
        .Short(72, trackCount)
        .Double(73, trackGauge)
        .Double(76, tieDistance)
        .Short(77, levelCrossing)
        .ReadDouble(19, cutIncrement)
        .ReadDouble(18, fillIncrement)
        .ReadShort(69, useNewSlope);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    const RailwayTracks tracks = RailwayTracksOf(trackCount);
    record.leftCutAngle = leftCutAngle;
    record.rightCutAngle = rightCutAngle;
    record.leftFillAngle = leftFillAngle;
    record.rightFillAngle = rightFillAngle;
    record.railMaterial = railMaterial;
    record.tieMaterial = tieMaterial;
    record.surfaceMaterial = surfaceMaterial;
    record.fillMaterial = fillMaterial;
    record.cutMaterial = cutMaterial;
    record.resolution = resolution;
    record.show2D = show2D;
    record.pen2D = pen2D;
    record.obstacleShow2D = obstacleShow2D;
    record.obstaclePen = obstaclePen;
    record.cutExtension = cutExtension;
    record.fillExtension = fillExtension;
    record.obstacleLineType = obstacleLineType;
    record.hasTrack = tracks.hasTrack;
    record.doubleTrack = tracks.doubleTrack;
    record.trackGauge = trackGauge;
    record.tieDistance = tieDistance;
    record.levelCrossing = levelCrossing;
    return true;
}

bool TransferDitchSettings(DitchLP& view, DitchSettings& record, UInt16 mode)
{
    Int16 profileFromUI = record.profileFromUI;
    double topWidth = record.topWidth;
    double bottomWidth = record.bottomWidth;
    double depth = record.depth;
    double leftAngle = record.leftAngle;
    double rightAngle = record.rightAngle;
    double wallThickness = record.wallThickness;
    Int16 profileIndex = record.profileIndex;
    Int16 curbPen = record.curbPen;
    Int16 pen3D = record.pen3D;
    Int16 surfaceMaterial = record.surfaceMaterial;
    Int16 cutMaterial = record.cutMaterial;
    Int16 sizeA = record.sizeA;
    Int16 resolution = record.resolution;
    Int16 arcResolution = record.ownArcResolution != 0 ? record.arcResolution : record.resolution;

    // Each geometry value goes into the plain parameter and its cut
    // counterpart, and comes back from the cut one.
    TransferSteps steps(view, mode);
    steps.Short(43, profileFromUI)
        .WriteDouble(47, topWidth)
        .Double(50, topWidth)
        .WriteDouble(48, bottomWidth)
        .Double(51, bottomWidth)
        .WriteDouble(49, depth)
        .Double(52, depth)
        .Double(53, leftAngle)
        .Double(54, rightAngle)
        .Double(55, wallThickness)
        .Short(44, profileIndex)
        .Short(56, curbPen)
        .Short(57, pen3D)
        .Short(45, surfaceMaterial)
        .Short(46, cutMaterial)
        .Short(0, sizeA)
        .Short(59, resolution)
        .Short(60, arcResolution);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.profileFromUI = profileFromUI;
    record.topWidth = topWidth;
    record.bottomWidth = bottomWidth;
    record.depth = depth;
    record.leftAngle = leftAngle;
    record.rightAngle = rightAngle;
    record.wallThickness = wallThickness;
    record.profileIndex = profileIndex;
    record.curbPen = curbPen;
    record.pen3D = pen3D;
    record.surfaceMaterial = surfaceMaterial;
    record.cutMaterial = cutMaterial;
    record.sizeA = sizeA;
    record.resolution = resolution;
    record.arcResolution = arcResolution;
    return true;
}

bool TransferCurbSettings(CurbLP& view, CurbSettings& record, UInt16 mode)
{
    Int16 profileFromUI = record.profileFromUI;
    Int16 profileIndex = record.profileIndex;
    Int16 surfaceMaterial = record.surfaceMaterial;
    double topWidth = record.topWidth;
    double leftAngle = record.leftAngle;
    double rightAngle = record.rightAngle;
    double height = record.height;
    Int16 curbPen = record.curbPen;
    Int16 pen3D = record.pen3D;
    Int16 resolution = record.resolution;

    TransferSteps steps(view, mode);
    steps.Short(44, profileFromUI)
        .Short(45, profileIndex)
        .Short(46, surfaceMaterial)
        .Double(47, topWidth)
        .Double(48, leftAngle)
        .Double(49, rightAngle)
        .Double(50, height)
        .Short(51, curbPen)
        .Short(52, pen3D)
        .WriteShort(53, resolution)
        .Short(54, resolution);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.profileFromUI = profileFromUI;
    record.profileIndex = profileIndex;
    record.surfaceMaterial = surfaceMaterial;
    record.topWidth = topWidth;
    record.leftAngle = leftAngle;
    record.rightAngle = rightAngle;
    record.height = height;
    record.curbPen = curbPen;
    record.pen3D = pen3D;
    record.resolution = resolution;
    return true;
}

bool TransferGradientSettings(GradientLP& view, GradientSettings& record, UInt16 mode)
{
    Int16 textColour = record.textColour;
    Int16 bold = record.bold;
    Int16 italic = record.italic;
    Int16 underline = record.underline;
    Int16 fontSize = record.fontSize;
    Int16 lineColour = record.lineColour;
    Int16 formatUnit = record.formatUnit;
    double directionX = record.directionX;
    double directionY = record.directionY;
    double slope = record.slope;

    TransferSteps steps(view, mode);
    steps.Short(45, textColour)
        .Short(47, bold)
        .Short(48, italic)
        .Short(49, underline)
        .Short(46, fontSize)
        .Short(44, lineColour)
        .Short(50, formatUnit)
        .Double(51, directionX)
        .Double(52, directionY)
        .Double(43, slope);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.textColour = textColour;
    record.bold = bold;
    record.italic = italic;
    record.underline = underline;
    record.fontSize = fontSize;
    record.lineColour = lineColour;
    record.formatUnit = formatUnit;
    record.directionX = directionX;
    record.directionY = directionY;
    record.slope = slope;
    return true;
}
