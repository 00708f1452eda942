// Gradient markers on the terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class GradientCls : public BaseRSWCls {
public:
    GradientCls();
    ~GradientCls() override;

    Int32 CreateOnTerrain(const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& markers, const API_Element& terrain);
    void EditDefaultSettings();
};

// The gradient markers' hook in the notification chain (edits only); false
// ends the chain of the batch.
bool RefreshGradientsOnElementEvent(void* context, TQ_List<API_Elem_Head>* heads);
