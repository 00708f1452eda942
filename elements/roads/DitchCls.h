// Ditches along a polyline, optionally beside a selected road.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class DitchCls : public BaseRSWCls {
public:
    DitchCls();
    ~DitchCls() override;

    // road is read only when roadSelected is set.
    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain,
                              const API_Element& road, bool roadSelected);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};
