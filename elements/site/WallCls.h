// Walls along a polyline.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class WallCls : public BaseCls {
public:
    WallCls();
    ~WallCls() override;

    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};

// Runs inside the caller's undoable command; true on success.
bool RegenerateWallObject(WallCls& wall, const API_Element& wallObject);

// The walls' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshWallsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
