// Retaining walls.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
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

// The retaining walls' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshObstaclesOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
