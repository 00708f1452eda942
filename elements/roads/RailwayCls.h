// Railways along a polyline or from a fill.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class RailwayCls : public BaseRSWCls {
public:
    RailwayCls();
    ~RailwayCls() override;

    Int32 CreateFromFill(const API_Element& fill, const API_Element& terrain);
    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};
