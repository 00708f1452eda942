// Slope ranges: the slope analysis object placed on a terrain.
#pragma once

#include "APIElements.h"
#include "GSRoot.h"
#include "foundation/TQ_List.h"
#include "params/SettingsRecords.h"
#include "terrain/BaseCls.h"

class SlopeRangeCls : public BaseCls {
public:
    SlopeRangeCls();
    ~SlopeRangeCls() override;

    SlopeRangeSettings settings;
    unsigned char changeFlags[25];  // one per field id, set by the dialog
};

Int32 CreateSlopeRange(SlopeRangeCls& slope, TQ_List<API_Element>& terrains);
Int32 EditSelectedSlopeRanges(SlopeRangeCls& slope, TQ_List<API_Element>& objects);
void EditSlopeRangeDefaults(SlopeRangeCls& slope);
