#include "params/SiteTransfers.h"

#include <utility>

#include "params/TransferSteps.h"
#include "shell/Globals.h"

namespace {

// The bridge part counts its tracks; the record keeps a double-track flag.
Int16 BridgeTrackCount(Int16 doubleTrack)
{
    return doubleTrack == 1 ? 2 : 1;
}

Int16 BridgeDoubleTrack(Int16 trackCount)
{
    if (trackCount == 2) return 1;
    if (trackCount == 1) return 0;
    return trackCount;
}

// The fields both marker parts carry, with the indices of one of them.
struct MarkerIndices {
    Int32 markerPen;
    Int32 textAngle;
    Int32 textPen;
    Int32 italic;
};

struct MarkerValues {
    explicit MarkerValues(const MarkerSettings& record)
        : type(record.type),
          size(record.size),
          markerPen(record.markerPen),
          textAngle(record.textAngle),
          textPen(record.textPen),
          textSize(record.textSize),
          italic(record.italic),
          showLevel(record.showLevel),
          showComment(record.showComment),
          showCode(record.showCode),
          active(record.active)
    {
    }

    Int16 type;
    double size;
    Int16 markerPen;
    double textAngle;
    Int16 textPen;
    TQ_String font;
    double textSize;
    Int16 italic;
    Int16 showLevel;
    Int16 showComment;
    Int16 showCode;
    Int16 active;
};

// The rows up to the italic flag, which both parts share.
void MarkerHead(TransferSteps& steps, MarkerSettings& record, MarkerValues& v,
                const MarkerIndices& at)
{
    steps.Short(3, v.type)
        .Double(4, v.size)
        .Short(at.markerPen, v.markerPen)
        .Double(at.textAngle, v.textAngle)
        .Short(at.textPen, v.textPen)
        .Text(5, record.font, v.font)
        .Double(6, v.textSize)
        .Short(at.italic, v.italic);
}

// Stores a completed read; showAll also takes the point marker's three
// display flags.
bool StoreMarker(MarkerSettings& record, MarkerValues& v, bool showAll)
{
    if (!ResolveFontName(v.font)) return false;
    record.type = v.type;
    record.size = v.size;
    record.markerPen = v.markerPen;
    record.textAngle = v.textAngle;
    record.textPen = v.textPen;
    record.font = std::move(v.font);
    record.textSize = v.textSize;
    record.italic = v.italic;
    if (showAll) {
        record.showLevel = v.showLevel;
        record.showComment = v.showComment;
        record.showCode = v.showCode;
    }
    record.active = v.active;
    return true;
}

}  // namespace

bool TransferDiggingSettings(DiggingLP& view, DiggingSettings& record, unsigned char sloped,
                             UInt16 mode)
{
    TransferSteps steps(view, mode);
    if (steps.Reading()) view.sloped = sloped;
    const bool withSlope = sloped == 1;

    double slope = record.slope;
    double level = record.level;
    double cutAngle = record.cutAngle;
    double fillAngle = record.fillAngle;
    Int16 topMaterial = record.topMaterial;
    Int16 fillMaterial = record.fillMaterial;
    Int16 cutMaterial = record.cutMaterial;
    Int16 resolution = record.resolution;
    Int16 show2D = record.show2D;
    Int16 pen2D = record.pen2D;
    Int16 obstacleShow2D = record.obstacleShow2D;
    Int16 obstaclePen = record.obstaclePen;
    Int16 obstacleLineType = record.obstacleLineType;
    double cutExtension = record.cutExtension;
    double fillExtension = record.fillExtension;

    if (withSlope) steps.WriteDouble(47, slope);
    steps.Double(45, level)
        .Double(43, cutAngle)
        .Double(44, fillAngle)
        .Short(23, topMaterial)
        .Short(25, fillMaterial)
        .Short(24, cutMaterial)
        .Short(34, resolution)
        .Short(26, show2D)
        .Short(33, pen2D)
        .Short(37, obstacleShow2D)
        .Short(36, obstaclePen)
        .Short(35, obstacleLineType)
        .Double(19, cutExtension)
        .Double(18, fillExtension);
    if (withSlope) steps.ReadDouble(47, slope);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.sloped = sloped;
    record.slope = withSlope ? slope : 0.0;
    record.level = level;
    record.cutAngle = cutAngle;
    record.fillAngle = fillAngle;
    record.topMaterial = topMaterial;
    record.fillMaterial = fillMaterial;
    record.cutMaterial = cutMaterial;
    record.resolution = resolution;
    record.show2D = show2D;
    record.pen2D = pen2D;
    record.obstacleShow2D = obstacleShow2D;
    record.obstaclePen = obstaclePen;
    record.obstacleLineType = obstacleLineType;
    record.cutExtension = cutExtension;
    record.fillExtension = fillExtension;
    return true;
}

bool TransferBuildingSettings(BuildingLP& view, BuildingSettings& record, UInt16 mode)
{
    Int16 pen3D = record.pen3D;
    Int16 material = record.material;
    Int16 showRoof = record.showRoof;
    double roofAngle = record.roofAngle;
    Int16 roofMaterial = record.roofMaterial;
    Int16 fill = record.fill;
    Int16 fillPen = record.fillPen;
    Int16 fillBackgroundPen = record.fillBackgroundPen;
    Int16 pen2D = record.pen2D;
    double partHeight = 0.0;
    double negativeLevel = 0.0;
    SplitHeight(record.height, partHeight, negativeLevel);
    Int16 resolution = record.resolution;
    double buildingH = record.buildingH;

    TransferSteps steps(view, mode);
    steps.Short(8, pen3D)
        .Short(43, material)
        .Short(44, showRoof)
        .Double(45, roofAngle)
        .Short(46, roofMaterial)
        .Short(47, fill)
        .Short(31, fillPen)
        .Short(32, fillBackgroundPen)
        .Short(33, pen2D)
        .Double(2, partHeight)
        .Double(48, negativeLevel)
        .Short(34, resolution)
        .Double(49, buildingH);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.pen3D = pen3D;
    record.material = material;
    record.showRoof = showRoof;
    record.roofAngle = roofAngle;
    record.roofMaterial = roofMaterial;
    record.fill = fill;
    record.fillPen = fillPen;
    record.fillBackgroundPen = fillBackgroundPen;
    record.pen2D = pen2D;
    record.height = partHeight + negativeLevel;
    record.resolution = resolution;
    record.buildingH = buildingH;
    return true;
}

bool TransferBasinSettings(BasinLP& view, BasinSettings& record, UInt16 mode)
{
    double partHeight = 0.0;
    double negativeLevel = 0.0;
    SplitHeight(record.height, partHeight, negativeLevel);
    Int16 pen3D = record.pen3D;
    Int16 material = record.material;
    Int16 fill = record.fill;
    Int16 fillPen = record.fillPen;
    Int16 fillBackgroundPen = record.fillBackgroundPen;
    Int16 pen2D = record.pen2D;
    Int16 showFill = record.showFill;

    TransferSteps steps(view, mode);
    steps.Double(2, partHeight)
        .Double(46, negativeLevel)
        .Short(8, pen3D)
        .Short(23, material)
        .Short(45, fill)
        .Short(31, fillPen)
        .Short(32, fillBackgroundPen)
        .Short(33, pen2D)
        .Short(44, showFill);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.height = partHeight + negativeLevel;
    record.pen3D = pen3D;
    record.material = material;
    record.fill = fill;
    record.fillPen = fillPen;
    record.fillBackgroundPen = fillBackgroundPen;
    record.pen2D = pen2D;
    record.showFill = showFill;
    return true;
}

bool TransferWallSettings(WallLP& view, WallSettings& record, UInt16 mode)
{
    Int16 pen3D = record.pen3D;
    Int16 material = record.material;
    double thickness = record.thickness;
    TQ_String position;
    Int16 fill = record.fill;
    Int16 fillPen = record.fillPen;
    Int16 fillBackgroundPen = record.fillBackgroundPen;
    Int16 pen2D = record.pen2D;
    double height = record.height;
    Int16 resolution = record.resolution;

    TransferSteps steps(view, mode);
    steps.Short(8, pen3D)
        .Short(43, material)
        .Double(44, thickness)
        .Text(45, record.position, position)
        .Short(46, fill)
        .Short(31, fillPen)
        .Short(32, fillBackgroundPen)
        .Short(33, pen2D)
        .Double(2, height)
        .Short(34, resolution);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.pen3D = pen3D;
    record.material = material;
    record.thickness = thickness;
    record.position = std::move(position);
    record.fill = fill;
    record.fillPen = fillPen;
    record.fillBackgroundPen = fillBackgroundPen;
    record.pen2D = pen2D;
    record.height = height;
    record.resolution = resolution;
    return true;
}

bool TransferBridgeSettings(BridgeLP& view, BridgeSettings& record, UInt16 mode)
{
    Int16 pen3D = record.pen3D;
    Int16 material = record.material;
    Int16 roadMaterial = record.roadMaterial;
    Int16 sideWalkMaterial = record.sideWalkMaterial;
    double roadWidth = record.roadWidth;
    TQ_String position;
    Int16 fill = record.fill;
    double thickness = record.thickness;
    Int16 fillPen = record.fillPen;
    Int16 fillBackgroundPen = record.fillBackgroundPen;
    Int16 pen2D = record.pen2D;
    Int16 sideWalkLeft = record.sideWalkLeft;
    Int16 sideWalkRight = record.sideWalkRight;
    double sideWalkWidthLeft = record.sideWalkWidthLeft;
    double sideWalkThickLeft = record.sideWalkThickLeft;
    double sideWalkWidthRight = record.sideWalkWidthRight;
    double sideWalkThickRight = record.sideWalkThickRight;
    Int16 railingLeft = record.railingLeft;
    Int16 railingRight = record.railingRight;
    Int16 railway = record.railway;
    Int16 trackCount = BridgeTrackCount(record.doubleTrack);
    double tieDistance = record.tieDistance;
    double trackGauge = record.trackGauge;

    TransferSteps steps(view, mode);
    steps.Short(8, pen3D)
        .Short(43, material)
        .Short(54, roadMaterial)
        .Short(55, sideWalkMaterial)
        .Double(44, roadWidth)
        .Text(45, record.position, position)
        .Short(46, fill)
        .Double(47, thickness)
        .Short(31, fillPen)
        .Short(32, fillBackgroundPen)
        .Short(33, pen2D)
        .Short(48, sideWalkLeft)
        .Short(49, sideWalkRight)
        .Double(50, sideWalkWidthLeft)
        .Double(51, sideWalkThickLeft)
        .Double(52, sideWalkWidthRight)
        .Double(53, sideWalkThickRight)
        .Short(56, railingLeft)
        .Short(57, railingRight)
        .Short(58, railway)
        .Short(59, trackCount)
        .Double(60, tieDistance)
        .Double(61, trackGauge);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.pen3D = pen3D;
    record.material = material;
    record.roadMaterial = roadMaterial;
    record.sideWalkMaterial = sideWalkMaterial;
    record.roadWidth = roadWidth;
    record.position = std::move(position);
    record.fill = fill;
    record.thickness = thickness;
    record.fillPen = fillPen;
    record.fillBackgroundPen = fillBackgroundPen;
    record.pen2D = pen2D;
    record.sideWalkLeft = sideWalkLeft;
    record.sideWalkRight = sideWalkRight;
    record.sideWalkWidthLeft = sideWalkWidthLeft;
    record.sideWalkThickLeft = sideWalkThickLeft;
    record.sideWalkWidthRight = sideWalkWidthRight;
    record.sideWalkThickRight = sideWalkThickRight;
    record.railingLeft = railingLeft;
    record.railingRight = railingRight;
    record.railway = railway;
    record.doubleTrack = BridgeDoubleTrack(trackCount);
    record.tieDistance = tieDistance;
    record.trackGauge = trackGauge;
    return true;
}

bool TransferObstacleSettings(ObstacleLP& view, ObstacleSettings& record, UInt16 mode)
{
    double height = record.height;
    double leftAngle = record.leftAngle;
    double rightAngle = record.rightAngle;
    Int16 resolution = record.resolution;
    Int16 material = record.material;
    Int16 pen2D = record.pen2D;
    Int16 fill = record.fill;
    Int16 fillPen = record.fillPen;
    Int16 fillBackgroundPen = record.fillBackgroundPen;

    TransferSteps steps(view, mode);
    steps.Double(2, height)
        .Double(43, leftAngle)
        .Double(44, rightAngle)
        .Short(34, resolution)
        .Short(46, material)
        .Short(33, pen2D)
        .Short(45, fill)
        .Short(31, fillPen)
        .Short(32, fillBackgroundPen);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;

    record.height = height;
    record.leftAngle = leftAngle;
    record.rightAngle = rightAngle;
    record.resolution = resolution;
    record.material = material;
    record.pen2D = pen2D;
    record.fill = fill;
    record.fillPen = fillPen;
    record.fillBackgroundPen = fillBackgroundPen;
    return true;
}

bool TransferLevelMarkerSettings(MarkerLP& view, MarkerSettings& record, UInt16 mode)
{
    MarkerValues v(record);
    TransferSteps steps(view, mode);
    MarkerHead(steps, record, v, {18, 20, 19, 7});
    steps.Short(25, v.active);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;
    return StoreMarker(record, v, false);
}

bool TransferPointMarkerSettings(MarkerPtLP& view, MarkerSettings& record, UInt16 mode)
{
    MarkerValues v(record);
    double offsetX = -gProjectOffsetX;
    double offsetY = -gProjectOffsetY;
    TransferSteps steps(view, mode);
    MarkerHead(steps, record, v, {13, 15, 14, 16});
    steps.Short(10, v.showLevel)
        .Short(12, v.showComment)
        .Short(11, v.showCode)
        .Short(19, v.active)
        .WriteDouble(17, offsetX)
        .WriteDouble(18, offsetY);
    if (!steps.Ok()) return false;
    if (steps.Writing()) return true;
    return StoreMarker(record, v, true);
}
