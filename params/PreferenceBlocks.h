// The preference blocks: each moves one settings record to or from the
// parameters of the preferences part "LV_PREFS", value by value, through a
// PrefsLP view bound to the part's parameter handle. A block walks its
// kind's field list (SettingsRecords.h) in member order, each field to the
// parameter its preference column names.
//
// Mode 1 writes the record into the parameters; mode 0 reads them into the
// record; any other mode reads without touching the record. A block answers
// true when every accessor call succeeded. It stops at the first call that
// fails: in mode 1 the parameters written before it keep their new values,
// in mode 0 the record is left entirely as it was. A successful read sets
// every field the block carries, after these rules:
// - "terrain_show_2d_triangle", "terrain_show_3d_triangle" and
//   "LVbridge_num_track" hold switches where the records hold codes;
// - "outline_fill" is written as 0 and read for nothing;
// - the road's "road_cut_extension" and "road_fill_extension" carry the cut
//   and fill depths, and read back into both depths and extensions;
// - the obstacle display (174 to 176) is written by the general block only,
//   and read back by the general, plateau, road and railway blocks alike;
// - font names read are cut to 255 ANSI bytes, and a font the host lacks is
//   replaced by the text tool's default font;
// - the ditch's sizeA and the gradient's gradientValue read as 0;
// - the contour lines' four depth colours are one array parameter, moved
//   after the fields.
#pragma once

#include "GSRoot.h"
#include "params/PrefsLP.h"
#include "params/SettingsRecords.h"

bool TransferPointPrefs(PrefsLP& view, PointSettings& record, UInt16 mode);
bool TransferConstraintPrefs(PrefsLP& view, ConstraintSettings& record, UInt16 mode);
bool TransferOutlinePrefs(PrefsLP& view, OutlineSettings& record, UInt16 mode);
bool TransferContourLinePrefs(PrefsLP& view, ContourLineSettings& record, UInt16 mode);
bool TransferTerrainPrefs(PrefsLP& view, TerrainSettingsHead& record, UInt16 mode);
bool TransferDiggingPrefs(PrefsLP& view, DiggingSettings& record, UInt16 mode);
bool TransferRoadPrefs(PrefsLP& view, RoadSettings& record, UInt16 mode);
bool TransferSectionPrefs(PrefsLP& view, SectionSettings& record, UInt16 mode);
bool TransferSideWalkPrefs(PrefsLP& view, SideWalkSettings& record, UInt16 mode);
bool TransferBasinPrefs(PrefsLP& view, BasinSettings& record, UInt16 mode);
bool TransferBuildingPrefs(PrefsLP& view, BuildingSettings& record, UInt16 mode);
bool TransferPaintPrefs(PrefsLP& view, PaintSettings& record, UInt16 mode);
bool TransferWallPrefs(PrefsLP& view, WallSettings& record, UInt16 mode);
bool TransferObstaclePrefs(PrefsLP& view, ObstacleSettings& record, UInt16 mode);
// The one record of the level and point markers.
bool TransferMarkerPrefs(PrefsLP& view, MarkerSettings& record, UInt16 mode);
bool TransferSlopeRangePrefs(PrefsLP& view, SlopeRangeSettings& record, UInt16 mode);
bool TransferBridgePrefs(PrefsLP& view, BridgeSettings& record, UInt16 mode);
bool TransferDitchPrefs(PrefsLP& view, DitchSettings& record, UInt16 mode);
bool TransferCurbPrefs(PrefsLP& view, CurbSettings& record, UInt16 mode);
bool TransferRailwayPrefs(PrefsLP& view, RailwaySettings& record, UInt16 mode);
bool TransferGradientPrefs(PrefsLP& view, GradientSettings& record, UInt16 mode);
bool TransferGeneralPrefs(PrefsLP& view, GeneralSettings& record, UInt16 mode);
