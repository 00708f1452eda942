// Curbs along a polyline.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class CurbCls : public BaseRSWCls {
public:
    CurbCls();
    ~CurbCls() override;

    Int32 CreateAlongPolyline(const API_Element& polyline, const API_Element& terrain);
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};
