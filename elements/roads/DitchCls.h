// Ditches along a polyline, on their own or beside a selected road: a cut
// object of "LV_DITCH" that the terrain subtracts and the result object the
// user sees, one tag of the ditch kind on both.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

extern Int32 gDitchLibPartIndex;

constexpr UInt16 kDitchChangeFlagCount = DitchSettings::kFieldCount;

class DitchCls : public BaseRSWCls {
public:
    DitchCls();
    ~DitchCls() override;

    // road is read only when roadSelected is set. 45 for a closed polyline
    // before any dialog; 26 when the terrain gives no heights; 43 when the
    // terrain, the line or a placement fails.
    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain,
                              const API_Element& road, bool roadSelected);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // 0 when confirmed (settings and change flags taken over), 1 when
    // cancelled.
    Int32 ShowSettingsDialog(bool roadSelected, bool editing);

    DitchSettings settings;
    UInt8 changeFlags[kDitchChangeFlagCount];
};

// The left and right x and the lowest y of the shapes of a profile
// attribute; left and right start at 0. False when the profile cannot be
// read.
bool GetDitchProfileExtent(Int16 profileIndex, double& left, double& right, double& lowest);
// The side of the drawn line the ditch beside the road lies on: -1 or +1.
double DitchSideSign(const API_Coord& roadOrigin, bool roadMirrored,
                     const TQ_List<TQ_Coord3DLong>& line);
// The axis of a ditch on its own: at each vertex the lower of the terrain's
// heights at its two edges. False when the terrain gives no heights.
bool SetDitchAxisHeights(DitchCls& ditch);
// The axis beside the road, at the road distance and half the ditch's
// width, with the drawn line's terrain heights.
bool SetDitchAxisBesideRoad(DitchCls& ditch, const API_Element& road);
// Places, links and tags the cut and the result object; a failure takes
// back what it placed.
bool BuildDitchObjects(DitchCls& ditch);
bool ReadFirstDitchSettings(DitchCls& ditch, const TQ_List<API_Element>& objects);
bool RewriteSelectedDitches(DitchCls& ditch, TQ_List<API_Element>& objects);
