// Plateaus and sloped plateaus with their cut, fill and result objects.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "terrain/BaseCls.h"

class DiggingCls : public BaseCls {
public:
    DiggingCls();
    ~DiggingCls() override;

    Int32 CreateFromFill(const API_Element& fill, const API_Element& terrain);
    Int32 CreateFromFills(TQ_List<API_Element>& fills, const API_Element& terrain);
    // selected holds the result objects.
    Int32 EditSelected(TQ_List<API_Element>& selected);
    void EditDefaultSettings();
};

Int32 RegenerateDiggingObject(DiggingCls& digging, const API_Element& plateauObject);
