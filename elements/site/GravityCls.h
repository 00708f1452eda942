// Dropping objects and lamps onto the terrain, and placing objects on it.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class GravityCls : public BaseCls {
public:
    GravityCls();
    ~GravityCls() override;

    Int32 DropSelectedElements(TQ_List<API_Element>& selected);
    // terrain null: the project has no terrain.
    Int32 PlaceObjectsAtPoints(const API_Element* terrain);
};
