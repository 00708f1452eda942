// Camera positions along a path over the terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "terrain/BaseCls.h"

class CameraCls : public BaseCls {
public:
    CameraCls();
    ~CameraCls() override;

    // 45 for a closed polyline, 46 for one with arcs.
    Int32 CreateAlongPath(const API_Element& polyline, const API_Element& terrain);
};
