// Roads along a selected polyline or from a selected fill.
//
// A road is laid on a terrain as three objects of "LV_ROAD": a cut and a
// fill object on the operator layer, linked to the terrain mesh so that they
// shape it, and the result object the user sees, on the road's layer. All
// three carry the same parameters but "operatore" and the same tag.
#pragma once

#include "APIElements.h"
#include "GSArray.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"
#include "terrain/TerrainWorkingCopy.h"

// The "LV_ROAD" part's index once looked up; -1 before.
extern Int32 gRoadLibPartIndex;

constexpr UInt16 kRoadChangeFlagCount = RoadSettings::kFieldCount;

// libPartIndex holds the index of "LV_ROAD".
class RoadCls : public BaseRSWCls, public TerrainLinkState {
public:
    RoadCls();
    ~RoadCls() override;

    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
    // One selected road object, in one undoable command; 42 when the floor
    // plan cannot be made current.
    Int32 RegenerateObject(const API_Element& roadObject);

    // The road dialog on the road's settings: 0 when confirmed (the settings
    // and change flags are taken over), 1 when cancelled.
    Int32 ShowSettingsDialog(bool typeSelectable, bool forPolyline, bool editing);

    RoadSettings settings;
    UInt8 changeFlags[kRoadChangeFlagCount];
    // The densified edges with terrain heights ("road_SX", "road_DX").
    TQ_List<API_Coord3D> leftEdge;
    TQ_List<API_Coord3D> rightEdge;
};

// 45 for a closed polyline, before any dialog.
Int32 GenerateRoadFromLine(RoadCls& road, const API_Elem_Head& pathHead,
                           const API_Element& terrain);

// The steps of the creation, each answering false when it failed.
// The left and right edge lists from edge A and B, densified and given the
// terrain's heights; offTerrain, when given, receives the count of points
// off the terrain (given the height of its nearest edge).
bool SetRoadEdgeHeights(RoadCls& road, Int32* offTerrain = nullptr);
// Places, tags and links the three objects; writes its timing line.
bool BuildRoadObject(RoadCls& road);

// Editing selected roads, by the change flags of the last dialog.
// The settings of the first road: its parameters, layer, ID text and pen.
bool ReadFirstRoadSettings(RoadCls& road, const TQ_List<API_Element>& selected);
// Writes the changed fields into every road and its cut and fill objects;
// nothing at all when no field changed. The first failure stops.
bool RewriteSelectedRoads(RoadCls& road, TQ_List<API_Element>& selected);
// Copies the flagged fields of from into into; the layer, ID text and pen
// travel with the element and are left alone.
void MergeChangedRoadFields(const UInt8* flags, RoadSettings& into, const RoadSettings& from);

// The steps of the regeneration.
// Gives the road's cross-sections on the plan the road's new edges, in the
// road object's frame.
bool UpdateRoadSectionsOnPlan(RoadCls& road, const API_Element& roadObject);
// The same for the cross-sections in every section marker's section view;
// the floor plan is the current database again afterwards.
bool UpdateRoadSectionsInSectionViews(RoadCls& road, const API_Element& roadObject);
