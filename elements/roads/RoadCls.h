// Roads along a selected polyline or from a selected fill.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

// libPartIndex holds the index of "LV_ROAD".
class RoadCls : public BaseRSWCls {
public:
    RoadCls();
    ~RoadCls() override;

    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
    // One selected road object, in one undoable command; 42 when the floor
    // plan cannot be made current.
    Int32 RegenerateObject(const API_Element& roadObject);
};

// 45 for a closed polyline.
Int32 GenerateRoadFromLine(RoadCls& road, const API_Elem_Head& pathHead,
                           const API_Element& terrain);
