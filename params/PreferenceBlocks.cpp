#include "params/PreferenceBlocks.h"

#include "params/ArrayTransfers.h"
#include "params/TransferSteps.h"

namespace {

// A block run in another mode than 0 or 1 reads without touching the record.
constexpr auto kCheck = TransferSteps::OtherModes::Check;

// The terrain parts show the triangles when the switch is on; the records
// keep 1 for "off" and another code for "on".
Int16 TriangleSwitch(Int16 code)
{
    return code != 1 ? 1 : 0;
}

Int16 Triangles2DCode(Int16 parameter)
{
    return parameter != 0 ? 2 : 1;
}

Int16 Triangles3DCode(Int16 parameter)
{
    return parameter == 0 ? 1 : 0;
}

// The bridge part counts its tracks; the record keeps a double-track flag.
Int16 BridgeTrackCount(Int16 doubleTrack)
{
    return doubleTrack == 1 ? 2 : 1;
}

Int16 BridgeDoubleTrack(Int16 trackCount)
{
    return trackCount == 2 ? 1 : 0;
}

// The obstacle display that the general block writes.
template <class Record>
void ReadObstacleDisplay(TransferSteps& t, Record& r)
{
    t.ReadShort(174, r.obstacleShow2D);
    t.ReadShort(175, r.obstaclePen);
    t.ReadShort(176, r.obstacleLineType);
}

}  // namespace

bool TransferPointPrefs(PrefsLP& view, PointSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(3, r.pen);
    t.Text(4, r.name);
    return t.Finish();
}

bool TransferConstraintPrefs(PrefsLP& view, ConstraintSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(5, r.pen);
    t.Int(6, r.lineType);
    return t.Finish();
}

bool TransferOutlinePrefs(PrefsLP& view, OutlineSettings& r, UInt16 mode)
{
    // The part's fill switch is never taken from the record.
    Int16 fill = 0;
    TransferSteps t(view, mode, kCheck);
    t.Short(9, r.pen);
    t.Short(10, r.fillPen);
    t.Short(11, r.fillBackgroundPen);
    t.Short(8, fill);
    t.Int(7, r.lineType);
    t.Text(12, r.name);
    return t.Finish();
}

bool TransferContourLinePrefs(PrefsLP& view, ContourLineSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Int(16, r.lineType);
    t.Short(15, r.pen);
    t.Short(17, r.show2D);
    t.Short(19, r.show3D);
    t.Short(18, r.showSection);
    t.Short(13, r.mainLines);
    t.Short(14, r.mainPen);
    t.Short(38, r.depthPen);
    t.Short(39, r.depthColourPen1);
    t.Short(40, r.depthColourPen2);
    t.Short(41, r.depthColourPen3);
    t.Short(42, r.depthColourPen4);
    t.Colours(TransferDepthColourPrefs, view, r.depthColour1, r.depthColour2, r.depthColour3,
              r.depthColour4);
    return t.Finish();
}

bool TransferTerrainPrefs(PrefsLP& view, TerrainSettingsHead& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Int(20, r.lineType);
    t.Short(21, r.contourPen);
    t.Short(22, r.ridgePen);
    t.Coded(27, r.show2DTriangles, TriangleSwitch, Triangles2DCode);
    t.Short(23, r.fill);
    t.Short(25, r.fillPen);
    t.Short(26, r.fillBackgroundPen);
    t.Short(24, r.fillContourPen);
    t.Int(29, r.topMaterial);
    t.Int(30, r.sideMaterial);
    t.Int(31, r.bottomMaterial);
    t.Coded(28, r.show3DTriangles, TriangleSwitch, Triangles3DCode);
    t.Int(34, r.terrainBM);
    t.Short(33, r.overrideMaterials);
    t.Short(35, r.overrideTop);
    t.Short(36, r.overrideSide);
    t.Short(37, r.overrideBottom);
    t.Text(32, r.name);
    return t.Finish();
}

bool TransferDiggingPrefs(PrefsLP& view, DiggingSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Double(44, r.level);
    t.Double(46, r.cutAngle);
    t.Double(47, r.fillAngle);
    t.Text(57, r.name);
    t.Short(51, r.topMaterial);
    t.Short(53, r.fillMaterial);
    t.Short(52, r.cutMaterial);
    t.Double(45, r.slope);
    t.Short(50, r.resolution);
    t.Short(54, r.show2D);
    t.Short(55, r.pen2D);
    t.Short(56, r.pen3D);
    t.Double(48, r.cutExtension);
    t.Double(49, r.fillExtension);
    ReadObstacleDisplay(t, r);
    return t.Finish();
}

bool TransferRoadPrefs(PrefsLP& view, RoadSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Double(69, r.leftCutAngle);
    t.Double(71, r.rightCutAngle);
    t.Double(70, r.leftFillAngle);
    t.Double(72, r.rightFillAngle);
    t.Text(82, r.name);
    t.Short(76, r.surfaceMaterial);
    t.Short(78, r.fillMaterial);
    t.Short(77, r.cutMaterial);
    t.Short(75, r.resolution);
    t.Short(79, r.show2D);
    t.Short(80, r.pen2D);
    t.Short(81, r.pen3D);
    // The extension parameters carry the depths, and give back both.
    t.Double(73, r.cutDepth, &r.cutExtension);
    t.Double(74, r.fillDepth, &r.fillExtension);
    ReadObstacleDisplay(t, r);
    return t.Finish();
}

bool TransferSectionPrefs(PrefsLP& view, SectionSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Double(83, r.bottomLevel);
    t.Short(84, r.straightPen);
    t.Short(85, r.curvePen);
    t.Short(86, r.terrainPen);
    t.Short(87, r.leaderLineType);
    t.Short(88, r.leaderPen);
    t.Short(89, r.gridLineType);
    t.Short(90, r.gridPen);
    t.Font(91, r.font);
    t.Double(92, r.textSize);
    t.Short(93, r.textPen);
    t.Short(94, r.showPlan);
    t.Short(95, r.showLeft);
    t.Short(96, r.flipLeft);
    t.Short(97, r.showRight);
    t.Short(98, r.flipRight);
    return t.Finish();
}

bool TransferSideWalkPrefs(PrefsLP& view, SideWalkSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Text(67, r.name);
    t.Short(61, r.surfaceMaterial);
    t.Short(63, r.fillMaterial);
    t.Short(62, r.cutMaterial);
    t.Short(60, r.resolution);
    t.Double(59, r.thickness);
    t.Short(64, r.show2D);
    t.Short(65, r.pen2D);
    t.Short(66, r.pen3D);
    return t.Finish();
}

bool TransferBasinPrefs(PrefsLP& view, BasinSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(100, r.pen3D);
    t.Short(99, r.material);
    t.Int(102, r.lineType);
    t.Short(103, r.fill);
    t.Short(104, r.fillPen);
    t.Short(105, r.fillBackgroundPen);
    t.Short(101, r.pen2D);
    t.Text(106, r.name);
    return t.Finish();
}

bool TransferBuildingPrefs(PrefsLP& view, BuildingSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(113, r.pen3D);
    t.Short(110, r.material);
    t.Short(107, r.showRoof);
    t.Double(108, r.roofAngle);
    t.Short(111, r.roofMaterial);
    t.Short(114, r.fill);
    t.Short(115, r.fillPen);
    t.Short(116, r.fillBackgroundPen);
    t.Short(112, r.pen2D);
    t.Text(117, r.name);
    t.Short(109, r.resolution);
    return t.Finish();
}

bool TransferPaintPrefs(PrefsLP& view, PaintSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(118, r.show2D);
    t.Text(122, r.name);
    t.Double(120, r.distance);
    t.Short(121, r.resolution);
    t.Short(119, r.showId);
    return t.Finish();
}

bool TransferWallPrefs(PrefsLP& view, WallSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(126, r.pen3D);
    t.Short(128, r.material);
    t.Double(125, r.thickness);
    t.Short(130, r.fill);
    t.Short(131, r.fillPen);
    t.Short(132, r.fillBackgroundPen);
    t.Short(129, r.pen2D);
    t.Text(133, r.name);
    t.Double(124, r.height);
    t.Short(127, r.resolution);
    return t.Finish();
}

bool TransferObstaclePrefs(PrefsLP& view, ObstacleSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Double(177, r.height);
    t.Double(179, r.leftAngle);
    t.Double(180, r.rightAngle);
    t.Short(181, r.pen3D);
    t.Short(182, r.resolution);
    t.Short(183, r.material);
    t.Short(184, r.pen2D);
    t.Short(185, r.fill);
    t.Short(186, r.fillPen);
    t.Short(187, r.fillBackgroundPen);
    t.Text(188, r.name);
    return t.Finish();
}

bool TransferMarkerPrefs(PrefsLP& view, MarkerSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(189, r.type);
    t.Double(190, r.size);
    t.Double(191, r.textAngle);
    t.Short(192, r.markerPen);
    t.Short(193, r.textPen);
    t.Font(194, r.font);
    t.Double(195, r.textSize);
    t.Short(196, r.italic);
    t.Short(197, r.showLevel);
    t.Short(199, r.showComment);
    t.Short(198, r.showCode);
    return t.Finish();
}

bool TransferSlopeRangePrefs(PrefsLP& view, SlopeRangeSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(200, r.rangeLimit1);
    t.Short(201, r.rangeLimit2);
    t.Short(202, r.rangeLimit3);
    t.Short(203, r.rangeLimit4);
    t.Short(204, r.rangeLimit5);
    t.Short(205, r.rangeLimit6);
    t.Short(206, r.rangeColour1);
    t.Short(207, r.rangeColour2);
    t.Short(208, r.rangeColour3);
    t.Short(209, r.rangeColour4);
    t.Short(210, r.rangeColour5);
    t.Short(211, r.rangeColour6);
    t.Short(212, r.rangeColour7);
    t.Text(213, r.textA);
    t.Text(214, r.textB);
    t.Text(215, r.textC);
    t.Font(216, r.font);
    t.Double(217, r.textSize);
    t.Short(218, r.textPen);
    t.Short(219, r.framePen);
    return t.Finish();
}

bool TransferBridgePrefs(PrefsLP& view, BridgeSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(136, r.pen3D);
    t.Short(137, r.material);
    t.Short(138, r.roadMaterial);
    t.Short(139, r.sideWalkMaterial);
    t.Double(135, r.roadWidth);
    t.Short(141, r.fill);
    t.Short(142, r.fillPen);
    t.Short(143, r.fillBackgroundPen);
    t.Short(140, r.pen2D);
    t.Text(144, r.name);
    t.Double(134, r.thickness);
    t.Short(145, r.sideWalkLeft);
    t.Short(146, r.sideWalkRight);
    t.Double(147, r.sideWalkWidthLeft);
    t.Double(148, r.sideWalkWidthRight);
    t.Double(149, r.sideWalkThickLeft);
    t.Double(150, r.sideWalkThickRight);
    t.Short(151, r.railingLeft);
    t.Short(152, r.railingRight);
    t.Short(153, r.railway);
    t.Coded(154, r.doubleTrack, BridgeTrackCount, BridgeDoubleTrack);
    t.Double(155, r.trackGauge);
    t.Double(156, r.tieDistance);
    return t.Finish();
}

bool TransferDitchPrefs(PrefsLP& view, DitchSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(220, r.profileFromUI);
    t.Short(221, r.profileIndex);
    t.Short(222, r.surfaceMaterial);
    t.Short(223, r.cutMaterial);
    t.Double(224, r.topWidth);
    t.Double(225, r.bottomWidth);
    t.Double(226, r.depth);
    t.Double(227, r.leftAngle);
    t.Double(228, r.rightAngle);
    t.Double(229, r.wallThickness);
    t.Short(230, r.curbPen);
    t.Short(231, r.pen3D);
    t.Short(232, r.resolution);
    t.Text(233, r.name);
    if (!t.Finish()) return false;
    if (mode == 0) r.sizeA = 0;
    return true;
}

bool TransferCurbPrefs(PrefsLP& view, CurbSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(234, r.profileFromUI);
    t.Short(235, r.profileIndex);
    t.Short(236, r.surfaceMaterial);
    t.Double(237, r.topWidth);
    t.Double(238, r.leftAngle);
    t.Double(239, r.rightAngle);
    t.Double(240, r.height);
    t.Short(241, r.curbPen);
    t.Short(242, r.pen3D);
    t.Short(243, r.resolution);
    t.Text(244, r.name);
    return t.Finish();
}

bool TransferRailwayPrefs(PrefsLP& view, RailwaySettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Double(158, r.leftCutAngle);
    t.Double(160, r.rightCutAngle);
    t.Double(159, r.leftFillAngle);
    t.Double(161, r.rightFillAngle);
    t.Text(173, r.name);
    t.Short(165, r.railMaterial);
    t.Short(166, r.tieMaterial);
    t.Short(167, r.surfaceMaterial);
    t.Short(169, r.fillMaterial);
    t.Short(168, r.cutMaterial);
    t.Short(164, r.resolution);
    t.Short(170, r.show2D);
    t.Short(171, r.pen2D);
    t.Short(172, r.pen3D);
    t.Double(162, r.cutExtension);
    t.Double(163, r.fillExtension);
    ReadObstacleDisplay(t, r);
    return t.Finish();
}

bool TransferGradientPrefs(PrefsLP& view, GradientSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(246, r.textColour);
    t.Short(248, r.bold);
    t.Short(249, r.italic);
    t.Short(250, r.underline);
    t.Short(247, r.fontSize);
    t.Short(245, r.lineColour);
    t.Short(251, r.formatUnit);
    t.Text(252, r.name);
    if (!t.Finish()) return false;
    if (mode == 0) r.gradientValue = 0;
    return true;
}

bool TransferGeneralPrefs(PrefsLP& view, GeneralSettings& r, UInt16 mode)
{
    TransferSteps t(view, mode, kCheck);
    t.Short(253, r.deleteFlag);
    t.Short(174, r.obstacleShow2D);
    t.Short(175, r.obstaclePen);
    t.Short(176, r.obstacleLineType);
    t.Double(58, r.sideWalkWidth);
    t.Double(68, r.roadWidth);
    t.Double(178, r.retainingThickness);
    t.Short(123, r.paintMaterial);
    t.Double(254, r.cameraValue);
    return t.Finish();
}
