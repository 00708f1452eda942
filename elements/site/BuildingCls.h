// Buildings from one or several fills.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class BuildingCls : public BaseCls {
public:
    BuildingCls();
    ~BuildingCls() override;

    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};

Int32 RegenerateBuildingObject(BuildingCls& building, const API_Element& buildingObject);

// The buildings' hook in the notification chain; false ends the chain of the
// batch.
bool RefreshBuildingsOnEvent(void* context, Int32 code, TQ_List<API_Elem_Head>* heads);
