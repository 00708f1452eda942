// Bridges along a two-vertex polyline.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class BridgeCls : public BaseCls {
public:
    BridgeCls();
    ~BridgeCls() override;

    Int32 CreateAlongPolyline(const API_Elem_Head& polylineHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};

// Runs inside the caller's undoable command; true on success.
bool RegenerateBridgeObject(BridgeCls& bridge, const API_Element& bridgeObject);

// The bridges' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBridgesOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
