// Sidewalks along a polyline or from a fill.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class SideWalkCls : public BaseRSWCls {
public:
    SideWalkCls();
    ~SideWalkCls() override;

    Int32 CreateAlongPolyline(const API_Elem_Head& pathHead, const API_Element& terrain);
    Int32 CreateFromFill(const API_Elem_Head& fillHead, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
    Int32 RegenerateObject(const API_Element& sideWalkObject);
};
