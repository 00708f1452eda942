// Bridges along a polyline: one "LV_BRIDGE" object whose path (arcs kept)
// carries the terrain's height under every point, tagged and linked to the
// terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

// The index of "LV_BRIDGE" once looked up; -1 before.
extern Int32 gBridgeLibPartIndex;

constexpr UInt16 kBridgeChangeFlagCount = BridgeSettings::kFieldCount;

class BridgeCls : public BaseCls {
public:
    BridgeCls();
    ~BridgeCls() override;

    Int32 CreateAlongPolyline(const API_Elem_Head& polylineHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();

    // 0 when confirmed (the change flags are taken over), 1 when cancelled.
    Int32 RunSettingsDialog(bool editing);
    // Places, tags and links the bridge along pathPoints3D (plan
    // coordinates, heights set); none: a new object.
    bool PlaceBridgeObject(const API_Element* existing);
    bool ReadSelectedSettings(const TQ_List<API_Element>& selected);
    bool ApplySettingsToSelected(TQ_List<API_Element>& selected);

    BridgeSettings settings;
    UInt8 changeFlags[kBridgeChangeFlagCount];
};

// Runs inside the caller's undoable command; true on success. The path's
// points on the terrain's outline take the ground's height; those off the
// terrain the height of its nearest edge, and on success their count is
// added to offTerrain when given.
bool RegenerateBridgeObject(BridgeCls& bridge, const API_Element& bridgeObject,
                            Int32* offTerrain = nullptr);

// The bridges' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBridgesOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
