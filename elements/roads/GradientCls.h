// Gradient markers on the terrain: an object of "LV_slope_marker" at the
// first of two clicked points, carrying the direction to the second and the
// terrain's slope along it, measured again whenever the marker or its
// terrain is edited.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

extern Int32 gGradientLibPartIndex;

constexpr UInt16 kGradientChangeFlagCount = GradientSettings::kFieldCount;

class GradientCls : public BaseRSWCls {
public:
    GradientCls();
    ~GradientCls() override;

    // 43 when the terrain cannot be read or the marker cannot be placed, 35
    // when a point cannot be had, 26 when the terrain gives no heights.
    Int32 CreateOnTerrain(const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& markers, const API_Element& terrain);
    void EditDefaultSettings();

    // 0 when confirmed (settings and change flags taken over), 1 when
    // cancelled.
    Int32 ShowSettingsDialog();

    GradientSettings settings;
    UInt8 changeFlags[kGradientChangeFlagCount];
};

// The slope from p1 to p2 with their heights: degrees for unit 0, else
// percent. The points lie apart in the plan.
double GradientSlope(const API_Coord& p1, double z1, const API_Coord& p2, double z2, Int16 unit);
// Places, tags and links the marker at the point.
bool PlaceGradientObject(GradientCls& gradient, const API_Coord& at);
bool ReadFirstGradientSettings(GradientCls& gradient, const TQ_List<API_Element>& markers);
// Each marker measures its slope on the terrain along its own direction,
// and takes the flagged fields. False when the terrain cannot be read.
bool RegenerateGradientObjects(GradientCls& gradient, TQ_List<API_Element>& markers,
                               const API_Element& terrain);

// The gradient markers' hook in the notification chain (edits only): an
// edited terrain measures its markers again, edited markers measure
// themselves. False ends the chain of the batch.
bool RefreshGradientsOnElementEvent(void* context, TQ_List<API_Elem_Head>* heads);
