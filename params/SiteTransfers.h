// Settings transfers of the site kinds: each moves one settings record to the
// parameters behind a bound view (mode 1) or reads them into the record (any
// other mode). True when every parameter of the kind was written or read; a
// read that fails leaves the record unchanged, a write that fails keeps the
// parameters written before the failing one. Fields the parts do not carry
// (layer, name, tool-only values) are left alone in both directions.
#pragma once

#include "GSRoot.h"
#include "params/ElementLPs.h"
#include "params/SettingsRecords.h"

// sloped is 1 for the sloped plateau, whose "slope" is then written first and
// read last. A read sets the view's sloped flag and the record's to it first;
// a write keeps the view's flag.
bool TransferDiggingSettings(DiggingLP& view, DiggingSettings& record, unsigned char sloped,
                             UInt16 mode);
bool TransferBuildingSettings(BuildingLP& view, BuildingSettings& record, UInt16 mode);
bool TransferBasinSettings(BasinLP& view, BasinSettings& record, UInt16 mode);
bool TransferWallSettings(WallLP& view, WallSettings& record, UInt16 mode);
bool TransferBridgeSettings(BridgeLP& view, BridgeSettings& record, UInt16 mode);
// The retaining wall.
bool TransferObstacleSettings(ObstacleLP& view, ObstacleSettings& record, UInt16 mode);
bool TransferLevelMarkerSettings(MarkerLP& view, MarkerSettings& record, UInt16 mode);
// Writing also gives the part the negated project offset.
bool TransferPointMarkerSettings(MarkerPtLP& view, MarkerSettings& record, UInt16 mode);
