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
