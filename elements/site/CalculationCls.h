// Cut and fill volumes of a terrain's operator objects.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "terrain/BaseCls.h"

class CalculationCls : public BaseCls {
public:
    CalculationCls();
    ~CalculationCls() override;

    Int32 CalculateVolumes(const API_Element& terrain);
};
