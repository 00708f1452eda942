// Settings transfers of the road-like kinds, with the rules of the site
// kinds' transfers (SiteTransfers.h): mode 1 writes the record into the
// parameters behind the bound view, any other mode reads them; a read
// changes the record only when every parameter of the kind was read.
#pragma once

#include "GSRoot.h"
#include "params/ElementLPs.h"
#include "params/SettingsRecords.h"

bool TransferRoadSettings(RoadLP& view, RoadSettings& record, UInt16 mode);
// The cross-section settings, kept in the road object's parameters.
bool TransferSectionSettings(RoadLP& view, SectionSettings& record, UInt16 mode);
// The width is the general settings' and is not moved here.
bool TransferSideWalkSettings(SideWalkLP& view, SideWalkSettings& record, UInt16 mode);
bool TransferRailwaySettings(RailwayLP& view, RailwaySettings& record, UInt16 mode);
bool TransferDitchSettings(DitchLP& view, DitchSettings& record, UInt16 mode);
bool TransferCurbSettings(CurbLP& view, CurbSettings& record, UInt16 mode);
// The gradient marker.
bool TransferGradientSettings(GradientLP& view, GradientSettings& record, UInt16 mode);
