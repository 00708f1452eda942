// Sidewalks along a polyline or from a fill.
//
// A sidewalk is a strip of constant width laid on the terrain, placed like a
// road as three objects of "LV_SIDEWALK": cut and fill on the operator
// layer, linked to the terrain, and the result object on the sidewalk's
// layer. The strip is level across: the edge away from the reference edge
// takes the reference edge's heights point by point.
#pragma once

#include "APIElements.h"
#include "APIInput.h"
#include "GSRoot.h"
#include "elements/roads/RoadCls.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The "LV_SIDEWALK" part's index once looked up; -1 before.
extern Int32 gSideWalkLibPartIndex;

constexpr UInt16 kSideWalkChangeFlagCount = SideWalkSettings::kFieldCount;

class SideWalkCls : public BaseRSWCls, public TerrainLinkState {
public:
    SideWalkCls();
    ~SideWalkCls() override;

    Int32 CreateAlongPolyline(const API_Elem_Head& pathHead, const API_Element& terrain);
    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
    // One selected sidewalk object: its heights measured anew on a copy of
    // the terrain that carries only the earthworks placed before it.
    Int32 RegenerateObject(const API_Element& sideWalkObject);

    // The sidewalk dialog on the settings: 0 when confirmed (the settings
    // and change flags are taken over), 1 when cancelled.
    Int32 ShowSettingsDialog(bool forPolyline, bool editing);
    // A sidewalk from a fill lies on the left: true.
    bool SetSideFromFill();

    SideWalkSettings settings;
    UInt8 changeFlags[kSideWalkChangeFlagCount];
    // 1 when the strip lies on the left of the drawn line.
    UInt8 leftSide;
};

// The user clicks on the side of the drawn line the sidewalk goes; false
// without a click, inputFailed set when the input failed rather than was
// cancelled.
bool AskSideWalkSide(SideWalkCls& sideWalk, bool& inputFailed);
// The cursor feedback of that input: the side arrow at the axis's first
// segment.
void DrawSideWalkArrowFeedback(const API_CursorPos* cursor);
// Level across, edge B running with edge A: on the left, edge A takes edge
// B's heights, on the right edge B takes edge A's.
void LevelSideWalkAcross(SideWalkCls& sideWalk);
// Both edges on the terrain's heights, those off it at the outline's;
// offTerrain receives the count of points off the terrain.
bool SetSideWalkEdgeHeights(SideWalkCls& sideWalk, Int32& offTerrain);
// Places, tags and links the three objects.
bool BuildSideWalkObjects(SideWalkCls& sideWalk);

bool ReadFirstSideWalkSettings(SideWalkCls& sideWalk, const TQ_List<API_Element>& selected);
bool RewriteSelectedSideWalks(SideWalkCls& sideWalk, TQ_List<API_Element>& selected);
