// Retaining walls.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "terrain/BaseCls.h"

class AppData;

class ObstacleCls : public BaseCls {
public:
    ObstacleCls();
    ~ObstacleCls() override;
};

// The retaining-wall command; shows its own alerts.
void RunRetainingWallCommand(AppData& appData);
Int32 RegenerateObstacleObject(ObstacleCls& obstacle, const API_Element& wallObject);
