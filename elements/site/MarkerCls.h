// Point markers and level markers.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "terrain/BaseCls.h"

class AppData;

class MarkerCls : public BaseCls {
public:
    MarkerCls();
    ~MarkerCls() override;
};

// The spot-height marker command; shows its own alerts.
void RunMarkerCommand(AppData& appData);
// The level marker against the terrain, in one undoable command.
Int32 RegenerateMarkerObjects(MarkerCls& marker, const API_Element& terrain,
                              const API_Element& levelMarker);
