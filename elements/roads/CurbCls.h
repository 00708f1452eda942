// Curbs along a polyline, on the side of it the user points at: one object
// of "LV_CURB" following the terrain's heights, linked to the terrain.
#pragma once

#include "APIElements.h"
#include "APIInput.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

extern Int32 gCurbLibPartIndex;

constexpr UInt16 kCurbChangeFlagCount = CurbSettings::kFieldCount;

class CurbCls : public BaseRSWCls {
public:
    CurbCls();
    ~CurbCls() override;

    // 45 for a closed polyline before any dialog, 35 when the side cannot
    // be had, 43 when the terrain, the line or the placement fails.
    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // 0 when confirmed (settings and change flags taken over), 1 when
    // cancelled.
    Int32 ShowSettingsDialog();

    CurbSettings settings;
    UInt8 changeFlags[kCurbChangeFlagCount];
    // 1 when the curb lies on the left of the line's direction.
    Int32 leftSide = 1;
};

// Whether c lies left of the segment p0-p1 (on the line counts as right).
bool CurbPointIsLeft(const API_Coord& p0, const API_Coord& p1, const API_Coord& c);
// The cursor feedback while the user points at the curb's side: the side
// arrow at the line's first segment.
void CurbSideFeedback(const API_CursorPos* cursor);
// The curb always lies on the left of its path: a curb on the right runs
// its path backwards. Places, tags and links the object.
bool PlaceCurbObject(CurbCls& curb);
bool ReadFirstCurbSettings(CurbCls& curb, const TQ_List<API_Element>& objects);
bool RewriteSelectedCurbs(CurbCls& curb, TQ_List<API_Element>& objects);
