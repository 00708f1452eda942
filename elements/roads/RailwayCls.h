// Railways along a polyline or from a fill.
//
// A railway is laid as a road is (RoadCls.h): three objects of "LV_RAILWAY",
// cut and fill on the operator layer linked to the terrain, and the result
// object on the railway's layer, one tag of the railway kind on all three.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The "LV_RAILWAY" part's index once looked up; -1 before.
extern Int32 gRailwayLibPartIndex;

constexpr UInt16 kRailwayChangeFlagCount = RailwaySettings::kFieldCount;

// The dialog's flag bits: the type may be chosen, the width and gauge may be
// set (creation along a line), existing objects are edited.
enum : UInt16 {
    kRailwayTypeChoice = 1,
    kRailwayWidthEditable = 2,
    kRailwayEditing = 4,
};

class RailwayCls : public BaseRSWCls {
public:
    RailwayCls();
    ~RailwayCls() override;

    Int32 CreateFromFill(const API_Element& fill, const API_Element& terrain);
    // 45 for a closed polyline, before any dialog.
    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // 0 when confirmed (settings and change flags taken over), 1 when
    // cancelled.
    Int32 ShowSettingsDialog(UInt16 flags);

    RailwaySettings settings;
    UInt8 changeFlags[kRailwayChangeFlagCount];
    // The densified edges with terrain heights ("road_SX", "road_DX").
    TQ_List<API_Coord3D> leftEdge;
    TQ_List<API_Coord3D> rightEdge;
};

// The steps of the creation, each answering false when it failed.
// The densified edges with the terrain's heights; offTerrain, when given,
// receives the count of points off the terrain (given the height of its
// nearest edge).
bool SetRailwayEdgeHeights(RailwayCls& railway, Int32* offTerrain = nullptr);
// Places, tags and links the three objects; a failed placement deletes the
// objects placed before it.
bool BuildRailwayObjects(RailwayCls& railway);
// The settings of the first object into the railway's record.
bool ReadFirstRailwaySettings(RailwayCls& railway, const TQ_List<API_Element>& objects);
// Writes the flagged fields into every listed object; true with nothing
// touched when no flag is set.
bool RewriteSelectedRailways(RailwayCls& railway, TQ_List<API_Element>& objects);
